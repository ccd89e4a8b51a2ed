/*
 * Implements files over a C stdio stream, over a growing byte vector and as lines of text,
 * together with the exceptions they raise. CFile::Open reports failure through its result and an
 * optional error object, while the constructor and the transfer calls throw, with the cause
 * derived from errno. CMemFile works on a vector and a position, and passes large buffers on
 * through one spare that the process shares under a mutex. CStdioFile sits on Read and Write and
 * converts between code page 1251 in the file and UTF-8 in memory.
 */
#include "platform/file.h"

#include "platform/codepage.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>


CArchiveException::CArchiveException(Cause cause, std::string detail) : m_cause(cause)
{
    // Indexed by the cause, so the order must match the Cause enum: badIndex is 5 and picks "bad
    // object index in archive".
    static const char* const names[] = {"no error", "generic archive error", "archive is read-only",
                                        "unexpected end of archive", "archive is write-only",
                                        "bad object index in archive", "unknown class in archive",
                                        "unsupported class schema in archive"};
    m_Message = names[cause];
    if (!detail.empty()) m_Message += ": " + detail;
}

CFileException::CFileException(Cause cause, long osError, std::string fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName))
{
    m_Message = m_strFileName.empty() ? "file error" : m_strFileName;
    // A positive system error supplies the text and wins over the cause. The default of -1 falls
    // through to the cause: accessDenied with the name "memory file" reads "memory file: access
    // denied".
    if (osError > 0) m_Message += std::string(": ") + std::strerror(static_cast<int>(osError));
    else if (cause == endOfFile) m_Message += ": unexpected end of file";
    else if (cause == accessDenied) m_Message += ": access denied";
}

CFileException::Cause CFileException::OsErrorToCause(int err)
{
    switch (err) {
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return accessDenied;
    case ENOSPC: return diskFull;
    case EIO: return hardIO;
    case ESPIPE:
    case EINVAL: return badSeek;
    default: return genericException;
    }
}

CFile::CFile(const char* fileName, UINT openFlags)
{
    CFileException error(CFileException::none);
    if (!Open(fileName, openFlags, &error)) throw error;
}

CFile::~CFile()
{
    // Calls fclose directly because Close can throw, which a destructor must not. A caller that
    // needs to know whether the last buffered bytes were written calls Close itself.
    if (m_File) std::fclose(m_File);
}

bool CFile::Open(const char* fileName, UINT openFlags, CFileException* error)
{
    if (m_File) Close();
    m_FilePath = fileName ? fileName : "";
    const bool create = openFlags & modeCreate;
    const bool keep = openFlags & modeNoTruncate;
    const UINT access = openFlags & 3;
    const char* mode;
    if (access == modeRead) {
        // Reading ignores the create flags: a missing file is an error.
        mode = "rb";
    } else if (create && !keep) {
        mode = access == modeWrite ? "wb" : "w+b";
    } else {
        // "r+b" keeps the contents but refuses a missing file, so an empty one is made first. If
        // that fails, the fopen below fails too and reports the reason.
        if (create && !Exists(m_FilePath)) {
            std::FILE* touch = std::fopen(m_FilePath, "wb");
            if (touch) std::fclose(touch);
        }
        mode = "r+b";
    }
    m_File = std::fopen(m_FilePath, mode);
    if (!m_File) {
        // Saved at once, before later calls can overwrite errno.
        int err = errno;
        if (error) *error = CFileException(CFileException::OsErrorToCause(err), err, m_FilePath.str());
        return false;
    }
    struct stat st;
    // fopen can succeed on a directory in read mode, and the trouble would then show only at the
    // first read. It is refused here with the cause EISDIR maps to.
    if (fstat(fileno(m_File), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(m_File);
        m_File = nullptr;
        if (error) *error = CFileException(CFileException::accessDenied, EISDIR, m_FilePath.str());
        return false;
    }
    return true;
}

void CFile::ThrowOsError(int err) const
{
    throw CFileException(CFileException::OsErrorToCause(err), err, m_FilePath.str());
}

UINT CFile::Read(void* buffer, UINT count)
{
    if (!m_File) throw CFileException(CFileException::genericException, -1, m_FilePath.str());
    size_t n = std::fread(buffer, 1, count, m_File);
    // A short count alone is no error: at the end of the file the caller gets fewer bytes, down to
    // 0. Only the stream's error flag makes it throw.
    if (n < count && std::ferror(m_File)) ThrowOsError(errno);
    return static_cast<UINT>(n);
}

void CFile::Write(const void* buffer, UINT count)
{
    if (!m_File) throw CFileException(CFileException::genericException, -1, m_FilePath.str());
    if (count == 0) return;
    // A short write that left errno at 0 is reported as a full disk.
    if (std::fwrite(buffer, 1, count, m_File) != count) ThrowOsError(errno ? errno : ENOSPC);
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    if (!m_File) throw CFileException(CFileException::genericException, -1, m_FilePath.str());
    // A value other than begin or current counts from the end.
    int whence = from == begin ? SEEK_SET : (from == current ? SEEK_CUR : SEEK_END);
    if (fseeko(m_File, static_cast<off_t>(offset), whence) != 0) ThrowOsError(errno);
    return GetPosition();
}

ULONGLONG CFile::GetPosition() const
{
    if (!m_File) return 0;
    off_t p = ftello(m_File);
    return p < 0 ? 0 : static_cast<ULONGLONG>(p);
}

ULONGLONG CFile::GetLength() const
{
    if (!m_File) return 0;
    // Written bytes may still sit in the stdio buffer, where fstat cannot see them.
    std::fflush(m_File);
    struct stat st;
    if (fstat(fileno(m_File), &st) != 0) return 0;
    return static_cast<ULONGLONG>(st.st_size);
}

void CFile::SetLength(ULONGLONG length)
{
    if (!m_File) throw CFileException(CFileException::genericException, -1, m_FilePath.str());
    // Bytes still buffered would otherwise be written after the cut and could lengthen the file
    // again.
    std::fflush(m_File);
    if (ftruncate(fileno(m_File), static_cast<off_t>(length)) != 0) ThrowOsError(errno);
}

void CFile::Flush()
{
    if (m_File && std::fflush(m_File) != 0) ThrowOsError(errno);
}

void CFile::Close()
{
    if (!m_File) return;
    std::FILE* f = m_File;
    // Cleared first, because fclose gives up the stream even when it fails; a throw then leaves
    // nothing for the destructor to close twice.
    m_File = nullptr;
    if (std::fclose(f) != 0) ThrowOsError(errno);
}

// Drops the result of fclose instead of throwing, which suits catch blocks, and may be called
// again without effect.
void CFile::Abort()
{
    if (m_File) std::fclose(m_File);
    m_File = nullptr;
}

CString CFile::GetFileName() const
{
    return CString(std::filesystem::path(m_FilePath.str()).filename().string());
}

bool CFile::Exists(const char* path)
{
    std::error_code ec;
    // The error_code form does not throw; a path that cannot be examined counts as absent.
    return path && std::filesystem::exists(path, ec);
}

void CFile::Remove(const char* path)
{
    if (std::remove(path) != 0) {
        int err = errno;
        throw CFileException(CFileException::OsErrorToCause(err), err, path);
    }
}

void CFile::Rename(const char* from, const char* to)
{
    if (std::rename(from, to) != 0) {
        int err = errno;
        // The exception names the source, even when the target caused the failure.
        throw CFileException(CFileException::OsErrorToCause(err), err, from);
    }
}

// ---------------------------------------------------------------- CMemFile

namespace {

// The storage of the last large memory file let go of, kept for the next one
// that grows large. A document stored into memory (the program's save now
// streams to the file instead, but a whole document can still be stored into
// a memory file) fills many megabytes, and fresh pages cost a fault each on
// their first touch: on a virtual machine that made touching the pages of a
// 30 MB store cost several times writing its bytes. Taking back the pages of
// the last one avoids it; the process keeps at most one such buffer, no
// larger than kSpareMost.
constexpr size_t kSpareLeast = size_t(1) << 20;
constexpr size_t kSpareMost = size_t(1) << 30;
std::mutex g_SpareMutex;
std::vector<BYTE> g_Spare;

// A kept buffer holding at least `bytes`, or an empty one.
std::vector<BYTE> TakeSpare(size_t bytes)
{
    std::vector<BYTE> out;
    // Small requests return before the lock, so small memory files never contend for it.
    if (bytes < kSpareLeast) return out;
    std::lock_guard<std::mutex> lock(g_SpareMutex);
    // The swap leaves the spare empty, so one buffer is never in two hands.
    if (g_Spare.capacity() >= bytes) out.swap(g_Spare);
    return out;
}

void KeepSpare(std::vector<BYTE>& data)
{
    if (data.capacity() < kSpareLeast || data.capacity() > kSpareMost) return;
    data.clear();
    std::lock_guard<std::mutex> lock(g_SpareMutex);
    // The larger buffer wins: with a 4 MB spare and 30 MB coming in, the 30 MB stay and the
    // caller's vector gets the 4 MB to free.
    if (data.capacity() > g_Spare.capacity()) g_Spare.swap(data);
}

}  // namespace

// Zero becomes 1024 because Write divides by the step.
CMemFile::CMemFile(UINT growBytes) : m_GrowBytes(growBytes ? growBytes : 1024) {}

// Copies the bytes, so the caller's buffer may go. Here a zero step means read-only, and Write
// throws before it would divide.
CMemFile::CMemFile(const BYTE* data, UINT size, UINT growBytes)
    : m_Data(data, data + size), m_GrowBytes(growBytes), m_ReadOnly(growBytes == 0)
{
}

CMemFile::~CMemFile()
{
    if (!m_ReadOnly) KeepSpare(m_Data);
}

UINT CMemFile::Read(void* buffer, UINT count)
{
    // Seek may leave the position past the end; the test keeps the unsigned subtraction from
    // wrapping.
    size_t avail = m_Position < m_Data.size() ? m_Data.size() - m_Position : 0;
    size_t n = std::min<size_t>(count, avail);
    if (n) std::memcpy(buffer, m_Data.data() + m_Position, n);
    m_Position += n;
    return static_cast<UINT>(n);
}

void CMemFile::Write(const void* buffer, UINT count)
{
    if (m_ReadOnly) throw CFileException(CFileException::accessDenied, -1, "memory file");
    if (count == 0) return;
    const BYTE* in = static_cast<const BYTE*>(buffer);
    size_t needed = m_Position + count;
    if (needed > m_Data.capacity()) {
        size_t step = m_GrowBytes;
        // At least doubling keeps repeated small writes from copying the data each time. With a
        // step of 1024, 1500 bytes into an empty file reserve 2048; another 1000 need 2500, and
        // doubling makes it 4096.
        size_t cap = std::max(needed, m_Data.capacity() * 2);
        cap = (cap + step - 1) / step * step;
        std::vector<BYTE> spare = TakeSpare(cap);
        if (spare.capacity() >= cap) {
            // Fits the spare's capacity, so nothing is allocated; after the swap the old storage
            // is freed with `spare`.
            spare.assign(m_Data.begin(), m_Data.end());
            m_Data.swap(spare);
        } else {
            m_Data.reserve(cap);
        }
    }
    // Bytes over the end are appended, not first cleared and then copied.
    if (m_Position > m_Data.size()) m_Data.resize(m_Position);
    // With size 10, position 6 and 8 bytes to write, 4 overwrite the tail and 4 are appended,
    // which gives size and position 14.
    const size_t over = std::min<size_t>(count, m_Data.size() - m_Position);
    if (over) std::memcpy(m_Data.data() + m_Position, in, over);
    m_Data.insert(m_Data.end(), in + over, in + count);
    m_Position = needed;
}

ULONGLONG CMemFile::Seek(LONGLONG offset, UINT from)
{
    LONGLONG base = from == begin ? 0 : (from == current ? static_cast<LONGLONG>(m_Position) : static_cast<LONGLONG>(m_Data.size()));
    LONGLONG target = base + offset;
    if (target < 0) throw CFileException(CFileException::badSeek, -1, "memory file");
    // A target past the end is allowed and leaves the size alone; the next Write fills the gap
    // with zeros.
    m_Position = static_cast<size_t>(target);
    return m_Position;
}

void CMemFile::SetLength(ULONGLONG length)
{
    if (m_ReadOnly) throw CFileException(CFileException::accessDenied, -1, "memory file");
    m_Data.resize(static_cast<size_t>(length));
    // Growing adds zero bytes; shrinking pulls a position beyond the new end back to it.
    m_Position = std::min(m_Position, m_Data.size());
}

void CMemFile::Close()
{
    // Must come before the storage is released. Afterwards m_Data may hold the smaller former
    // spare, which the next lines let go.
    if (!m_ReadOnly) KeepSpare(m_Data);
    m_Data.clear();
    m_Data.shrink_to_fit();
    m_Position = 0;
}

// Hands the buffer over without copying and leaves the file empty at position 0.
std::vector<BYTE> CMemFile::Detach()
{
    std::vector<BYTE> out;
    out.swap(m_Data);
    m_Position = 0;
    return out;
}

// -------------------------------------------------------------- CStdioFile

bool CStdioFile::ReadString(CString& line)
{
    std::string raw;
    char c;
    bool any = false;
    while (Read(&c, 1) == 1) {
        any = true;
        if (c == '\n') break;
        raw += c;
    }
    // Tells an empty line from the end of the file: "a\r\n\nb" gives "a", "", "b" and then false.
    if (!any) {
        line.Empty();
        return false;
    }
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    line = CString(Cp1251ToUtf8(raw));
    return true;
}

// Adds no line end; the caller includes it. The count is taken after conversion: six Cyrillic
// letters are 12 bytes in UTF-8 and 6 in the file.
void CStdioFile::WriteString(const char* text)
{
    std::string bytes = Utf8ToCp1251Nearest(text ? text : "");
    Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

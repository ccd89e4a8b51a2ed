#include "platform/atomic_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::atomic<long> g_FailAfter{-1};
std::mutex g_ProgressMutex;
std::function<void(size_t)> g_Progress;

// A temporary younger than this may belong to a writer that has created it
// but not yet locked it (on a folder shared with another machine, where its
// process number means nothing here); older ones are judged by their writer.
constexpr long kStaleAfterSeconds = 60;
// A temporary is named ".<file>.vexo-<pid>-XXXXXX": hidden, after the file it
// will replace, with the process that writes it and mkstemp's random part.
// No user names a file so, and the process number tells whether its writer
// is still at work.
constexpr const char* kTempMarker = ".vexo-";
constexpr size_t kTempSuffix = 6;  // the characters mkstemp fills in
// The file's name is cut to this many bytes inside the temporary's name, so
// that a long name still leaves room for the rest within NAME_MAX.
constexpr size_t kTempNameBytes = 200;

bool IsRandomPart(const char* s)
{
    for (size_t i = 0; i < kTempSuffix; ++i) {
        const char c = s[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// The writer's process number when the name is one of our temporaries,
// else 0.
pid_t TemporaryWriter(const char* name)
{
    const size_t len = std::strlen(name);
    const size_t marker = std::strlen(kTempMarker);
    // ".", at least one character of the file's name, the marker, a digit,
    // "-" and the random part.
    if (name[0] != '.' || len < 2 + marker + 1 + 1 + kTempSuffix) return 0;
    const char* tail = name + len - kTempSuffix;
    if (!IsRandomPart(tail) || tail[-1] != '-') return 0;
    const char* digitsEnd = tail - 1;
    const char* digits = digitsEnd;
    while (digits > name && digits[-1] >= '0' && digits[-1] <= '9') --digits;
    const size_t count = static_cast<size_t>(digitsEnd - digits);
    if (count == 0 || count > 9 || *digits == '0') return 0;
    if (static_cast<size_t>(digits - name) < 2 + marker) return 0;
    if (std::strncmp(digits - marker, kTempMarker, marker) != 0) return 0;
    long pid = 0;
    for (const char* c = digits; c < digitsEnd; ++c) pid = pid * 10 + (*c - '0');
    return static_cast<pid_t>(pid);
}

// Whether the process still runs (or at least its number is still taken:
// another user's process counts as running).
bool ProcessRuns(pid_t pid)
{
    if (pid <= 0) return true;
    if (pid == ::getpid()) return true;
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

// The temporary's name pattern for mkstemp: beside the target, hidden.
std::string TemporaryPattern(const std::string& target)
{
    const fs::path path(target);
    std::string name = path.filename().string();
    if (name.size() > kTempNameBytes) {
        size_t cut = kTempNameBytes;
        // Not inside a UTF-8 character.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    const std::string file = "." + name + kTempMarker + std::to_string(::getpid()) + "-XXXXXX";
    return (path.parent_path() / file).string();
}

// Follows symbolic links up to a sane depth; false for a loop.
bool FollowLinks(const std::string& path, std::string& out)
{
    fs::path cur(path);
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (::lstat(cur.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            out = cur.string();
            return true;
        }
        std::error_code ec;
        fs::path link = fs::read_symlink(cur, ec);
        if (ec) {
            out = cur.string();
            return true;
        }
        cur = link.is_absolute() ? link : (cur.parent_path() / link).lexically_normal();
    }
    out = cur.string();
    return false;
}

void SyncFolder(const std::string& folder)
{
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return;
    ::fsync(dfd);
    ::close(dfd);
}

}  // namespace

std::string ResolveWriteTarget(const std::string& path)
{
    std::string out;
    FollowLinks(path, out);
    return out;
}

bool IsReadOnlyFile(const std::string& path)
{
    const std::string target = ResolveWriteTarget(path);
    struct stat st;
    if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // The permission bits decide even for a process that could ignore them:
    // somebody made the file read-only on purpose.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return ::access(target.c_str(), W_OK) != 0 && errno == EACCES;
}

bool CanReplaceFile(const std::string& path)
{
    if (path.empty()) return false;
    std::string target;
    if (!FollowLinks(path, target)) return false;
    struct stat st;
    if (::stat(target.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || IsReadOnlyFile(target))) return false;
    fs::path folder = fs::path(target).parent_path();
    if (folder.empty()) folder = ".";
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

int RemoveStaleTemporaries(const std::string& folder, long minAgeSeconds)
{
    const std::string where = folder.empty() ? std::string(".") : folder;
    DIR* dir = ::opendir(where.c_str());
    if (!dir) return 0;
    const int dfd = ::dirfd(dir);
    const time_t now = std::time(nullptr);
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t writer = TemporaryWriter(entry->d_name);
        if (writer <= 0) continue;
        struct stat st;
        if (::fstatat(dfd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        if (now - st.st_mtime < minAgeSeconds) continue;
        // A writer that still runs may yet rename its temporary.
        if (ProcessRuns(writer)) continue;
        const int fd = ::openat(dfd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        // A writer holds its temporary locked until it is renamed or removed.
        struct stat held;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && held.st_ino == st.st_ino &&
            held.st_dev == st.st_dev && ::unlinkat(dfd, entry->d_name, 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

bool CAtomicFileWriter::Fail(const std::string& why)
{
    if (!m_Failed) {
        m_Failed = true;
        m_Error = "cannot write " + m_Path + ": " + why;
    }
    return false;
}

bool CAtomicFileWriter::Open(const std::string& path, std::string* error, ReadOnlyTarget readOnly)
{
    Abandon();
    m_Path = path;
    m_Written = 0;
    m_Failed = false;
    m_Error.clear();
    auto fail = [&](const std::string& why) {
        m_Failed = true;
        m_Error = why;
        if (error) *error = why;
        return false;
    };
    if (path.empty()) return fail("cannot write a file without a name");
    if (!FollowLinks(path, m_Target)) return fail("cannot write " + path + ": too many levels of symbolic links");
    struct stat old;
    m_Replacing = ::stat(m_Target.c_str(), &old) == 0;
    if (m_Replacing && S_ISDIR(old.st_mode)) return fail("cannot write " + path + ": it is a folder");
    if (m_Replacing && readOnly == ReadOnlyTarget::Refuse && IsReadOnlyFile(m_Target))
        return fail("cannot write " + path + ": the file is read-only");
    m_OldMode = m_Replacing ? (old.st_mode & 07777) : 0644;

    // A folder that is not there is an error like any other: a caller that
    // keeps its files in a folder of its own makes it first.
    RemoveStaleTemporaries(fs::path(m_Target).parent_path().string(), kStaleAfterSeconds);

    const std::string pattern = TemporaryPattern(m_Target);
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return fail("cannot create a temporary file beside " + path + ": " + std::strerror(errno));
    // The lock tells a later writer that this temporary is still in use.
    ::flock(fd, LOCK_EX);
    m_Fd = fd;
    m_Temp = name.data();
    {
        std::lock_guard lock(g_ProgressMutex);
        m_Progress = g_Progress;
    }
    m_FailAfter = g_FailAfter.load();
    return true;
}

bool CAtomicFileWriter::Write(const void* data, size_t size)
{
    if (m_Fd < 0 && !m_Failed) return Fail("the file is not open");
    if (m_Failed) return false;
    const char* bytes = static_cast<const char*>(data);
    size_t limit = size;
    if (m_FailAfter >= 0 && m_Written + size > static_cast<size_t>(m_FailAfter))
        limit = static_cast<size_t>(m_FailAfter) > m_Written ? static_cast<size_t>(m_FailAfter) - m_Written : 0;
    // A test watching the progress sees it in small steps.
    const size_t chunk = m_Progress ? size_t(64) << 10 : size_t(8) << 20;
    size_t done = 0;
    while (done < limit) {
        const ssize_t n = ::write(m_Fd, bytes + done, std::min(chunk, limit - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(std::strerror(errno));
        }
        if (n == 0) return Fail(std::strerror(ENOSPC));
        done += static_cast<size_t>(n);
        m_Written += static_cast<size_t>(n);
        if (m_Progress) m_Progress(m_Written);
    }
    if (done < size) return Fail("write interrupted");
    return true;
}

bool CAtomicFileWriter::Commit(std::string* error)
{
    auto fail = [&] {
        Abandon();
        if (error) *error = m_Error;
        return false;
    };
    if (m_Fd < 0 && !m_Failed) Fail("the file is not open");
    if (m_Failed) return fail();
    if (::fsync(m_Fd) != 0) {
        Fail(std::strerror(errno));
        return fail();
    }
    // Keep the permissions of the file being replaced.
    ::fchmod(m_Fd, m_OldMode);
    const int fd = m_Fd;
    m_Fd = -1;
    if (::close(fd) != 0) {
        Fail(std::strerror(errno));
        ::unlink(m_Temp.c_str());
        m_Temp.clear();
        return fail();
    }
    if (std::rename(m_Temp.c_str(), m_Target.c_str()) != 0) {
        Fail(std::strerror(errno));
        ::unlink(m_Temp.c_str());
        m_Temp.clear();
        return fail();
    }
    m_Temp.clear();
    const fs::path folder = fs::path(m_Target).parent_path();
    SyncFolder(folder.empty() ? std::string(".") : folder.string());
    return true;
}

void CAtomicFileWriter::Abandon()
{
    if (m_Fd >= 0) {
        ::close(m_Fd);
        m_Fd = -1;
    }
    if (!m_Temp.empty()) {
        ::unlink(m_Temp.c_str());
        m_Temp.clear();
    }
}

bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string* error,
                         ReadOnlyTarget readOnly)
{
    CAtomicFileWriter writer;
    if (!writer.Open(path, error, readOnly)) return false;
    writer.Write(data, size);
    return writer.Commit(error);
}

void vexo_testing::FailAtomicWritesAfter(long bytes) { g_FailAfter = bytes; }

void vexo_testing::SetAtomicWriteProgress(std::function<void(size_t)> hook)
{
    std::lock_guard lock(g_ProgressMutex);
    g_Progress = std::move(hook);
}

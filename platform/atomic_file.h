// The one way the program writes a whole file: the bytes go to a temporary
// file beside the target, are flushed to disk and then renamed over it, so a
// reader (or the user after a crash) finds either the old contents or the
// new ones, never a mixture and never nothing.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// What to do when the file being replaced is read-only.
enum class ReadOnlyTarget {
    Refuse,   // fail with a "read-only" error and leave the file alone
    Replace,  // the user agreed: replace it (it stays read-only)
};

// Writes a whole file atomically. A symbolic link is followed: its final
// target receives the bytes and the link stays a link. The permissions of
// the file being replaced are kept. Returns false (and removes the
// temporary) when anything fails; *error then holds the reason. Leftover
// temporaries of earlier writers that died are removed from the folder.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string* error = nullptr,
                         ReadOnlyTarget readOnly = ReadOnlyTarget::Refuse);
inline bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* error = nullptr,
                                ReadOnlyTarget readOnly = ReadOnlyTarget::Refuse)
{
    return WriteFileAtomically(path, bytes.data(), bytes.size(), error, readOnly);
}

// The same write for bytes made on the way, without holding them all: Open
// creates the temporary beside the target, Write appends to it, Commit
// flushes it to disk and renames it over the target. Nothing happens to the
// target before Commit; a writer destroyed or abandoned before it removes its
// temporary. A failed Write makes the writer fail for good: later writes are
// ignored and Commit reports the first failure.
class CAtomicFileWriter {
public:
    CAtomicFileWriter() = default;
    ~CAtomicFileWriter() { Abandon(); }
    CAtomicFileWriter(const CAtomicFileWriter&) = delete;
    CAtomicFileWriter& operator=(const CAtomicFileWriter&) = delete;

    // False (and *error set) when the target may not be written or the
    // temporary cannot be made; the same checks as WriteFileAtomically.
    bool Open(const std::string& path, std::string* error = nullptr,
              ReadOnlyTarget readOnly = ReadOnlyTarget::Refuse);
    // False once anything has failed (the reason in Error()).
    bool Write(const void* data, size_t size);
    // Flushes, keeps the old file's permissions and renames; false with
    // *error when anything failed, the temporary then removed.
    bool Commit(std::string* error = nullptr);
    // Removes the temporary; the target stays as it was.
    void Abandon();

    bool IsOpen() const { return m_Fd >= 0; }
    bool Failed() const { return m_Failed; }
    const std::string& Error() const { return m_Error; }
    size_t BytesWritten() const { return m_Written; }

private:
    bool Fail(const std::string& why);

    std::string m_Path;    // as the caller named it (for messages)
    std::string m_Target;  // after links
    std::string m_Temp;
    int m_Fd = -1;
    bool m_Replacing = false;
    unsigned m_OldMode = 0;
    size_t m_Written = 0;
    bool m_Failed = false;
    std::string m_Error;
    long m_FailAfter = -1;
    std::function<void(size_t)> m_Progress;
};

// The file a write to the path lands in: the path itself, or the final
// target of a chain of symbolic links (which need not exist yet).
std::string ResolveWriteTarget(const std::string& path);

// Whether the path (after links) names an existing file nobody may write:
// no write permission bit set, or no write access for this process. Such a
// file is replaced only after the user agrees.
bool IsReadOnlyFile(const std::string& path);

// Whether a write to the path may succeed, judged without touching it: the
// folder (of a link's target) exists and takes new files, and the file, if
// there is one, is not read-only. For asking before work that ends in a
// write; the write itself still reports its own failures.
bool CanReplaceFile(const std::string& path);

// Removes the temporaries (".<name>.vexo-<pid>-XXXXXX") that writers which
// died left in the folder: regular files of this user, older than the given
// age, whose writing process no longer runs and which nobody holds locked.
// Any other file, whatever its name, stays. Returns how many were removed.
int RemoveStaleTemporaries(const std::string& folder, long minAgeSeconds);

namespace vexo_testing {
// Makes the next atomic writes fail after the given number of bytes
// (-1: never), to show that a failed write leaves the old file intact.
void FailAtomicWritesAfter(long bytes);
// Called with the number of bytes written so far, between chunks of an
// atomic write (null: none), so that a test can stop the writer half-way.
void SetAtomicWriteProgress(std::function<void(size_t written)> hook);
}  // namespace vexo_testing

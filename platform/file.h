// Files of the class library: CFile on the operating system, CMemFile in
// memory, and CStdioFile for line-by-line Windows-1251 text.
#pragma once

#include "platform/cstring.h"
#include "platform/exceptions.h"
#include "platform/object.h"
#include "platform/types.h"

#include <cstdio>
#include <string>
#include <vector>

class CFile : public CObject {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    // Opens or throws CFileException.
    CFile(const char* fileName, UINT openFlags);
    ~CFile() override;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Returns false and fills *error (when given) instead of throwing.
    virtual bool Open(const char* fileName, UINT openFlags, CFileException* error = nullptr);
    virtual UINT Read(void* buffer, UINT count);
    virtual void Write(const void* buffer, UINT count);
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG length);
    virtual void Flush();
    virtual void Close();
    virtual void Abort();
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    void SeekToBegin() { Seek(0, begin); }

    bool IsOpen() const { return m_File != nullptr; }
    const CString& GetFilePath() const { return m_FilePath; }
    CString GetFileName() const;

    static bool Exists(const char* path);
    static void Remove(const char* path);
    static void Rename(const char* from, const char* to);

protected:
    [[noreturn]] void ThrowOsError(int err) const;

    std::FILE* m_File = nullptr;
    CString m_FilePath;
};

// A file in memory, growing by a fixed step.
class CMemFile : public CFile {
public:
    explicit CMemFile(UINT growBytes = 1024);
    CMemFile(const BYTE* data, UINT size, UINT growBytes = 0);
    ~CMemFile() override;

    bool Open(const char*, UINT, CFileException* = nullptr) override { return false; }
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override { return m_Position; }
    ULONGLONG GetLength() const override { return m_Data.size(); }
    void SetLength(ULONGLONG length) override;
    void Flush() override {}
    void Close() override;
    void Abort() override { Close(); }

    const std::vector<BYTE>& Data() const { return m_Data; }
    std::vector<BYTE> Detach();
    UINT GrowBytes() const { return m_GrowBytes; }

private:
    std::vector<BYTE> m_Data;
    size_t m_Position = 0;
    UINT m_GrowBytes;
    bool m_ReadOnly = false;
};

// Text file read and written a line at a time; the file holds Windows-1251,
// the strings are UTF-8. Line ends are LF or CR LF on reading.
class CStdioFile : public CFile {
public:
    CStdioFile() = default;
    CStdioFile(const char* fileName, UINT openFlags) : CFile(fileName, openFlags) {}

    // Reads the next line without its line end; false at end of file.
    bool ReadString(CString& line);
    // Writes the text as it stands (callers add "\n" or "\r\n" themselves).
    // A character with no Windows-1251 form is written as its nearest plain
    // letter or '?' and remembered for TellReplacedCharacters.
    void WriteString(const char* text);
};

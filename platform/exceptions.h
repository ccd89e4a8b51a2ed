// The exceptions the class library raises and the model code catches.
// They are thrown by value and caught by reference.
#pragma once

#include <exception>
#include <string>

class CException : public std::exception {
public:
    CException() = default;
    explicit CException(std::string message) : m_Message(std::move(message)) {}
    const char* what() const noexcept override { return m_Message.c_str(); }
    // Text of the failure for a message box.
    virtual std::string GetErrorMessage() const { return m_Message; }

protected:
    std::string m_Message;
};

class CMemoryException : public CException {
public:
    CMemoryException() : CException("out of memory") {}
};

class CArchiveException : public CException {
public:
    enum Cause {
        none,
        genericException,
        readOnly,
        endOfFile,
        writeOnly,
        badIndex,
        badClass,
        badSchema,
    };
    explicit CArchiveException(Cause cause, std::string detail = {});
    Cause m_cause;
    std::string m_strFileName;
};

class CFileException : public CException {
public:
    enum Cause {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };
    CFileException(Cause cause, long osError = -1, std::string fileName = {});
    Cause m_cause;
    long m_lOsError;
    std::string m_strFileName;

    // Maps an errno value to the cause the model code tests.
    static Cause OsErrorToCause(int err);
};

// A text that cannot be written in the 8-bit code page of the file format.
class CEncodingException : public CException {
public:
    explicit CEncodingException(std::string message) : CException(std::move(message)) {}
};

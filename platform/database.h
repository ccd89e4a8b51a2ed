// Databases through ODBC (unixODBC on these machines): a connection and a
// forward-reading record set whose columns are bound by a field exchange,
// in the shape the model code expects. Failures raise CDBException with
// the driver's own diagnostic text.
#pragma once

#include "platform/cstring.h"
#include "platform/exceptions.h"

#include <string>
#include <vector>

class CDBException : public CException {
public:
    explicit CDBException(std::string message) : CException(std::move(message)) {}
};

// A value for a connection string, braced ("{...}", a closing brace doubled)
// so that a path or name holding ";" or "=" cannot add attributes.
std::string BraceConnectValue(const std::string& value);
// A value for a connection string as it is when it holds nothing that could
// end it or start another attribute, braced otherwise. (Some drivers, the
// SQLite one among them, take braces as part of a value.)
std::string ConnectValue(const std::string& value);
// Whether the ODBC driver manager lists a driver of that name (letter case
// aside).
bool IsOdbcDriverInstalled(const std::string& name);

class CDatabase {
public:
    CDatabase() = default;
    CDatabase(const CDatabase&) = delete;
    CDatabase& operator=(const CDatabase&) = delete;
    virtual ~CDatabase();

    // Connects with a connection string ("ODBC;" in front is dropped);
    // CDBException on failure.
    void OpenEx(const char* connect);
    bool IsOpen() const { return m_Dbc != nullptr; }
    void Close();

    // Runs one statement that returns no rows; CDBException on failure.
    void ExecuteSQL(const char* sql);

    void* Handle() const { return m_Dbc; }

private:
    void* m_Env = nullptr;
    void* m_Dbc = nullptr;
};

class CRecordset;

// Binds the columns of a record set to its members: while the columns are
// listed it gathers their names; while a row is fetched it reads each in turn.
class CFieldExchange {
public:
    enum Mode { kListColumns, kFetch };
    CFieldExchange(Mode mode, void* statement) : m_Mode(mode), m_Statement(statement) {}

    Mode m_Mode;
    void* m_Statement;
    std::vector<std::string> m_Columns;
    int m_Next = 1;
};

void RFX_Long(CFieldExchange* fx, const char* column, long& value);
// Texts longer than maxLength characters are cut to maxLength characters
// (UTF-8 in memory; a text that is not UTF-8 is read as Windows-1251).
void RFX_Text(CFieldExchange* fx, const char* column, CString& value, int maxLength = 255);
void RFX_Single(CFieldExchange* fx, const char* column, float& value);

class CRecordset {
public:
    enum OpenType { dynaset, snapshot, forwardOnly };

    explicit CRecordset(CDatabase* database = nullptr) : m_pDatabase(database) {}
    CRecordset(const CRecordset&) = delete;
    CRecordset& operator=(const CRecordset&) = delete;
    virtual ~CRecordset();

    virtual CString GetDefaultConnect() { return "ODBC;"; }
    // A table name (bracketed or not) or a whole SELECT.
    virtual CString GetDefaultSQL() { return ""; }
    virtual void DoFieldExchange(CFieldExchange*) {}

    // Opens the database with the default connection when it is not open,
    // runs the query and reads the first row. CDBException on failure.
    void Open(OpenType type = dynaset, const char* sql = nullptr);
    bool IsOpen() const { return m_Statement != nullptr; }
    bool IsBOF() const { return m_BOF; }
    bool IsEOF() const { return m_EOF; }
    // Starts the query again from its first row.
    void MoveFirst();
    void MoveNext();
    void Close();

    CDatabase* m_pDatabase;

private:
    void Execute();
    void Fetch();

    void* m_Statement = nullptr;
    std::string m_Query;
    bool m_BOF = true;
    bool m_EOF = true;
};

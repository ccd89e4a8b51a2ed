// Work shared by every production order, kept in a database table outside
// the documents ("[OperationCommon]" of the data source "ERP_Data"), read
// and never written; and the order line that takes one of them.
#pragma once

#include "platform/cstring.h"
#include "platform/database.h"
#include "platform/object.h"

#include <vector>

class CArchive;

class COperationComRecord : public CRecordset {
public:
    explicit COperationComRecord(CDatabase* database = nullptr) : CRecordset(database) {}

    CString GetDefaultConnect() override { return "ODBC;DSN=ERP_Data"; }
    CString GetDefaultSQL() override { return "[OperationCommon]"; }
    void DoFieldExchange(CFieldExchange* fx) override;

    long m_ID = 0;
    CString m_Name;
    float m_Coast = 0.0f;
    float m_CoastService = 0.0f;
    CString m_Notes;
};

// One row of the table as the choice lists it.
struct CCommonOperationRow {
    long id = 0;
    CString name;
    float coast = 0.0f;
    float coastService = 0.0f;
};

// Every row of the table in its order. A database failure gives its text
// in `error` (the rows read before it stay); so does a cost that is not a
// finite number, which is read as 0.
std::vector<CCommonOperationRow> ReadCommonOperations(CString& error);
// The row with the id; false when it is not there or the table cannot be read.
bool FindCommonOperation(long id, CCommonOperationRow& row, CString& error);

// Why a row's costs cannot go into an order: empty when both are numbers
// of at least 0, else a message naming the row (id and name) and the
// column whose value is not a cost (not a number, infinite or negative).
CString BadCommonOperationCosts(const CCommonOperationRow& row);
// The same for a quantity and the total it gives with the row's costs.
CString BadCommonOperationQuantity(const CCommonOperationRow& row, double quantity);

// A common operation as a line of an order.
class COperationCommon : public CObject {
    DECLARE_SERIAL(COperationCommon)
public:
    COperationCommon() = default;
    COperationCommon(const char* name, float coast, float coastService, float quantity, float total);
    // The line for a chosen row and a quantity: coast x quantity + service.
    static COperationCommon* FromRow(const CCommonOperationRow& row, float quantity);

    // Takes the edited values and totals them again.
    void SetValues(const char* name, float coast, float quantity, float coastService);

    // DWORD 0 (a version, ignored when read), name, floats coast, quantity,
    // service and total.
    void Serialize(CArchive& ar) override;

    CString m_Name;
    float m_Coast = 0.0f;
    float m_Quantity = 0.0f;
    float m_CoastService = 0.0f;
    float m_Total = 0.0f;
};

#include "production/common_operations.h"

#include "platform/archive.h"

#include <cmath>

IMPLEMENT_SERIAL(COperationCommon, CObject, VERSIONABLE_SCHEMA | 1)

void COperationComRecord::DoFieldExchange(CFieldExchange* fx)
{
    RFX_Long(fx, "[ID]", m_ID);
    RFX_Text(fx, "[Name]", m_Name, 255);
    RFX_Single(fx, "[Coast]", m_Coast);
    RFX_Single(fx, "[CoastService]", m_CoastService);
    RFX_Text(fx, "[Notes]", m_Notes, 255);
}

std::vector<CCommonOperationRow> ReadCommonOperations(CString& error)
{
    std::vector<CCommonOperationRow> rows;
    error = "";
    CString unreadable;
    CDatabase db;
    COperationComRecord record(&db);
    try {
        record.Open(CRecordset::dynaset);
        for (; !record.IsEOF(); record.MoveNext()) {
            CCommonOperationRow row{record.m_ID, record.m_Name, record.m_Coast, record.m_CoastService};
            // A cost that is no number (or beyond a float) would make every
            // total it enters no number: it counts as 0, and the user is told.
            if (!std::isfinite(row.coast) || !std::isfinite(row.coastService)) {
                if (!std::isfinite(row.coast)) row.coast = 0.0f;
                if (!std::isfinite(row.coastService)) row.coastService = 0.0f;
                if (!unreadable.IsEmpty()) unreadable += ", ";
                unreadable += FormatString("%ld", row.id);
            }
            rows.push_back(row);
        }
    } catch (const CDBException& e) {
        error = e.GetErrorMessage().c_str();
    }
    if (!unreadable.IsEmpty()) {
        if (!error.IsEmpty()) error += "\n";
        error += "Стоимость общих операций с ID " + unreadable + " в таблице не число; взято 0.";
    }
    record.Close();
    db.Close();
    return rows;
}

bool FindCommonOperation(long id, CCommonOperationRow& row, CString& error)
{
    for (const CCommonOperationRow& r : ReadCommonOperations(error)) {
        if (r.id != id) continue;
        row = r;
        return true;
    }
    return false;
}

namespace {

bool IsCost(double v) { return std::isfinite(v) && v >= 0.0; }

}  // namespace

CString BadCommonOperationCosts(const CCommonOperationRow& row)
{
    const struct {
        const char* column;
        float value;
    } costs[] = {{"[Coast]", row.coast}, {"[CoastService]", row.coastService}};
    for (const auto& c : costs)
        if (!IsCost(c.value))
            return FormatString("Операция ID=%ld \"%s\": %s=%g не стоимость.\nСтрока в заказ не добавлена.", row.id,
                                row.name.GetString(), c.column, static_cast<double>(c.value));
    return {};
}

CString BadCommonOperationQuantity(const CCommonOperationRow& row, double quantity)
{
    const double total = static_cast<double>(row.coast) * quantity + row.coastService;
    // The line keeps them as floats.
    if (IsCost(static_cast<float>(quantity)) && IsCost(static_cast<float>(total))) return {};
    return FormatString("Операция ID=%ld \"%s\": количество %g не годится.\nСтрока в заказ не добавлена.", row.id,
                        row.name.GetString(), quantity);
}

COperationCommon::COperationCommon(const char* name, float coast, float coastService, float quantity, float total)
    : m_Name(name ? name : ""), m_Coast(coast), m_Quantity(quantity), m_CoastService(coastService), m_Total(total)
{
}

COperationCommon* COperationCommon::FromRow(const CCommonOperationRow& row, float quantity)
{
    return new COperationCommon(row.name, row.coast, row.coastService, quantity,
                                row.coast * quantity + row.coastService);
}

void COperationCommon::SetValues(const char* name, float coast, float quantity, float coastService)
{
    m_Name = name ? name : "";
    m_Coast = coast;
    m_Quantity = quantity;
    m_CoastService = coastService;
    m_Total = m_CoastService + m_Coast * m_Quantity;
}

void COperationCommon::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << DWORD{0} << m_Name << m_Coast << m_Quantity << m_CoastService << m_Total;
        return;
    }
    DWORD version = 0;
    ar >> version >> m_Name >> m_Coast >> m_Quantity >> m_CoastService >> m_Total;
}

#include "materials/technology.h"

#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/messages.h"

#include <new>

IMPLEMENT_SERIAL(COperation, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(COperationTemplate, COperation, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CTechnology, CObject, VERSIONABLE_SCHEMA | 1)

// ---- Operations ------------------------------------------------------------------

COperation::COperation(const char* name, const CMaterialSort* grade, const char* formula, WORD workGrade,
                       float complexity)
{
    if (!grade) {
        ErrorBox("Material==NULL");
        return;
    }
    m_Name = name ? name : "";
    m_Formula = formula ? formula : "";
    m_Grade = workGrade;
    m_Complexity = complexity;
}

void COperation::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_Flag << m_Value1 << m_Value2 << m_Text3 << m_Grade;
        ar << m_MainTime << m_AuxTime << m_SetupTime << m_Complexity << m_Flag2;
        ar << m_Text4 << m_Text5 << m_Text6 << m_Formula << m_Comment << m_Text2;
        ar << m_Norm << m_Cost << m_Name << static_cast<DWORD>(m_Profession);
        return;
    }
    DWORD profession = 0;
    ar >> m_Flag >> m_Value1 >> m_Value2 >> m_Text3 >> m_Grade;
    ar >> m_MainTime >> m_AuxTime >> m_SetupTime >> m_Complexity >> m_Flag2;
    ar >> m_Text4 >> m_Text5 >> m_Text6 >> m_Formula >> m_Comment >> m_Text2;
    ar >> m_Norm >> m_Cost >> m_Name >> profession;
    m_Profession = static_cast<int>(profession);
}

void COperationTemplate::Serialize(CArchive& ar)
{
    COperation::Serialize(ar);
    if (ar.IsStoring()) {
        ar << DWORD{0} << m_Reserved << static_cast<DWORD>(m_OperationIndex) << static_cast<DWORD>(m_VariantIndex)
           << m_P1 << m_P2;
        return;
    }
    DWORD version = 0, line = 0, variant = 0;
    ar >> version >> m_Reserved >> line >> variant >> m_P1 >> m_P2;
    m_OperationIndex = static_cast<int>(line);
    m_VariantIndex = static_cast<int>(variant);
}

// ---- The technology record ----------------------------------------------------------

CTechnology::~CTechnology() { ClearOperations(); }

void CTechnology::ClearOperations()
{
    for (COperation* o : m_Operations) delete o;
    m_Operations.clear();
}

void CTechnology::Copy(const CTechnology& other)
{
    if (&other == this) return;
    m_Kind = other.m_Kind;
    m_Sort = other.m_Sort;
    m_Area = other.m_Area;
    m_WireFactor = other.m_WireFactor;
    m_BlankCost = other.m_BlankCost;
    m_WorkCost = other.m_WorkCost;
    m_MaterialCost = other.m_MaterialCost;
    m_Length = other.m_Length;
    m_Bends = other.m_Bends;
    m_Reserved2 = other.m_Reserved2;
}

int CTechnology::AddOperation(COperation* operation)
{
    if (!operation) {
        ErrorBox("Operation==NULL!");
        return 1;
    }
    m_Operations.push_back(operation);
    return 0;
}

void CTechnology::Serialize(CArchive& ar)
{
    m_Reserved = 0;
    m_Sort.Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(m_Operations.size());
        for (const COperation* o : m_Operations) ar.WriteObject(o);
        ar << m_Reserved << static_cast<DWORD>(m_Kind);
        ar << m_Area << m_WireFactor << m_BlankCost << m_WorkCost << m_MaterialCost << m_Length;
        ar << static_cast<DWORD>(m_Bends) << static_cast<DWORD>(m_Reserved2);
        return;
    }
    ClearOperations();
    {
        // The record deletes its operations: none may be shared with another owner.
        CRejectSharedObjects owner(ar);
        const ULONGLONG n = ar.ReadCount();
        // Every stored object takes at least its two-byte tag.
        ar.CheckAvailable(n, 2);
        try {
            for (ULONGLONG i = 0; i < n; ++i)
                if (CObject* o = ar.ReadObject(RUNTIME_CLASS(COperation)))
                    m_Operations.push_back(static_cast<COperation*>(o));
        } catch (...) {
            ClearOperations();
            throw;
        }
    }
    DWORD kind = 0, bends = 0, reserved2 = 0;
    try {
        ar >> m_Reserved >> kind;
        ar >> m_Area >> m_WireFactor >> m_BlankCost >> m_WorkCost >> m_MaterialCost >> m_Length;
        ar >> bends >> reserved2;
    } catch (...) {
        // A record cut short keeps none of what it held.
        ClearOperations();
        throw;
    }
    m_Kind = static_cast<int>(kind);
    m_Bends = static_cast<int>(bends);
    m_Reserved2 = static_cast<int>(reserved2);
    m_Reserved = 0;
}

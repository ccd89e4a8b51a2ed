/*
 * Computes the costing figures of wire and sheet-profile parts and stores them with the part's
 * grade and work steps. SetupWire and SetupProfile set the kind first, because the unit price
 * depends on it, and then derive area and costs from lengths in millimetres. The record owns its
 * operations: AddOperation takes them over, and ClearOperations deletes them on destruction,
 * before a load and when a load fails.
 */
#include "materials/technology.h"

#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/messages.h"

#include <new>
#include <numbers>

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

// Both branches must list the fields in the same order, which differs from the order of
// declaration; the record carries no field tags.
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
    // The list is emptied after the deletes, so a repeated call, as from the destructor after a
    // failed load, finds nothing to delete.
    for (COperation* o : m_Operations) delete o;
    m_Operations.clear();
}

void CTechnology::Copy(const CTechnology& other)
{
    if (&other == this) return;
    m_Kind = other.m_Kind;
    // The grade's assignment skips m_Group, so this record keeps its own group.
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

double CTechnology::UnitPrice(int kind, double size)
{
    if (kind == kWire) {
        // Dividing by 100 turns millimetres into decimetres, 10 is a metre in decimetres and 7.8
        // is steel's kg per cubic decimetre. For d = 5 the mass is about 0.153 kg and the price
        // about 0.111.
        const double d = size;
        // The mass of a metre of steel wire at the price of steel per kg.
        return (d / 100) * (std::numbers::pi * d / 100) * 0.25 * 10 * 7.8 * 3.63 / 5;
    }
    if (kind == kProfile) {
        // Sheet prices by the stocked thicknesses, matched exactly.
        double base = 3.63;
        // The comparison is between doubles, so 1.2 widened from a float does not match and takes
        // the 3.63 base. Thickness 1.2 gives 3.7 x 1.4 = 5.18; an unlisted 2.0 gives 5.082.
        if (size == 0.8) base = 2.37;
        else if (size == 1.0) base = 3.19;
        else if (size == 1.2) base = 3.7;
        else if (size == 1.5) base = 4.38;
        return base * 1.4;
    }
    return 3.63 * 1.4;
}

void CTechnology::SetupWire(double guideLength, int bends, double diameter, int operation)
{
    m_Sort.m_Code = static_cast<short>(kWire);
    // Must come before GetUnitPrice, which picks its formula by m_Kind.
    m_Kind = kWire;
    // Rounded to float first, so the figures are computed from the same length that m_Length
    // stores.
    const double L = static_cast<float>(guideLength);
    m_Length = static_cast<float>(L);
    m_WireFactor = static_cast<float>(L * std::numbers::pi * diameter * 0.25 * 7.8);
    // Length in metres times the price of a metre, plus a tenth: 2000 mm of 5 mm wire costs about
    // 2 x 0.111 x 1.1 = 0.245.
    m_MaterialCost = static_cast<float>(L / 1000.0 * GetUnitPrice(diameter) * 1.1f);
    m_Area = static_cast<float>(diameter * std::numbers::pi * L / 1000000.0);
    m_BlankCost = 0.004f;
    m_Bends = bends;
    m_WorkCost = static_cast<float>(m_Bends * 0.004);
    // Without this return a rebuild would append a second pair of steps.
    if (operation != 0) return;
    AddOperation(new COperation("Рубка проволоки", &m_Sort, "", 2, 1.0f));
    AddOperation(new COperation("Гибка проволоки", &m_Sort, "", 3, 1.0f));
}

void CTechnology::SetupProfile(double guideLength, int bends, double thickness, double depth)
{
    m_Sort.m_Code = static_cast<short>(kProfile);
    m_Kind = kProfile;
    const double L = static_cast<float>(guideLength);
    m_Area = static_cast<float>(2.0 * L * depth / 1000000.0);
    // m_Area counts both faces, so half of it is the sheet itself. For a length of 1000, a depth
    // of 200 and a thickness of 1.2, the area is 0.4, and the cost 0.2 x 5.18 x 1.2 = 1.243.
    m_MaterialCost = static_cast<float>(m_Area * 0.5 * GetUnitPrice(thickness) * 1.2);
    m_BlankCost = 0.012f;
    m_WorkCost = static_cast<float>(bends * 0.008);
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
    // The loaded steps replace the present ones; without this they would be appended to them.
    ClearOperations();
    {
        // The record deletes its operations: none may be shared with another owner.
        CRejectSharedObjects owner(ar);
        const ULONGLONG n = ar.ReadCount();
        // Every stored object takes at least its two-byte tag.
        ar.CheckAvailable(n, 2);
        try {
            // Null entries are skipped, so the list can end up shorter than n. Steps of a derived
            // class are accepted too, and come back as that class.
            for (ULONGLONG i = 0; i < n; ++i)
                if (CObject* o = ar.ReadObject(RUNTIME_CLASS(COperation)))
                    m_Operations.push_back(static_cast<COperation*>(o));
        } catch (...) {
            ClearOperations();
            throw;
        }
    }
    // These three are read into locals and assigned after the last read, so a failed load leaves
    // the kind, the bends and m_Reserved2 as they were. The floats are read straight into the
    // record.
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
    // Whatever byte the archive held is dropped; storing also writes 0, as the member is reset on
    // entry.
    m_Reserved = 0;
}

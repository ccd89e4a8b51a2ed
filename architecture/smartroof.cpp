#include "architecture/smartroof.h"

#include "geometry/file_version.h"
#include "document/vexodoc.h"
#include "materials/technology.h"
#include "platform/archive.h"
#include "platform/cstring.h"

IMPLEMENT_SERIAL(CSmartRoof, CGroup, VERSIONABLE_SCHEMA | 1)

CSmartRoof::CSmartRoof() : m_Technology(new CTechnology)
{
    m_Name = FormatString("Smart Roof %d", static_cast<int>(m_ID));
}

CSmartRoof::~CSmartRoof()
{
    delete m_Technology;
    for (INT_PTR i = m_ExtraObjects.GetSize() - 1; i >= 0; --i) delete m_ExtraObjects[i];
    m_ExtraObjects.RemoveAll();
    m_Facets.clear();
}

CGroup* CSmartRoof::CreateNew() { return new CSmartRoof; }

RoofFacet* CSmartRoof::GetFacet(const CSelectPrim& prim)
{
    const int n = FacetNumberOf(prim);
    if (n < 0 || n >= GetFacetCount()) return nullptr;
    return &m_Facets[static_cast<size_t>(n)];
}

CSelectPrim CSmartRoof::FindFacetPrim(CFigure* solid, int faceId)
{
    for (size_t i = 0; i < m_Facets.size(); ++i) {
        const CSelectPrim& ref = m_Facets[i].m_FaceRef;
        if (!solid || ref.ID != solid->m_ID || !ref.PartID.IsEqual(solid->m_PartID) || ref.SubKind != faceId) continue;
        // A reference to the roof itself (a dormer looks the roof up by it)
        // carrying the facet number and the face id.
        CSelectPrim out(static_cast<const CFigure*>(this));
        out.SubKind = faceId;
        SetFacetNumber(out, static_cast<int>(i));
        return out;
    }
    return CSelectPrim(static_cast<const CFigure*>(this));
}

void CSmartRoof::Move(const CPoint3d& dir, double t)
{
    CGroup::Move(dir, t);
    const CPoint3d v = dir * t;
    for (RoofFacet& f : m_Facets) {
        f.m_Plane.Translate(dir, t);
        for (CPoint3d& c : f.m_Corners) c = c + v;
    }
}

void CSmartRoof::MoveTo(const CPoint3d& from, const CPoint3d& to)
{
    CPoint3d d = to - from;
    const double len = d.Length();
    if (len < 1e-12) return;
    Move(d * (1.0 / len), len);
}

void CSmartRoof::Serialize(CArchive& ar)
{
    if (GetArchiveFileVersion(ar) < 3) return;
    CGroup::Serialize(ar);
    m_ExtraObjects.Serialize(ar);
    m_Technology->Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_RoofType) << static_cast<DWORD>(0);
        ar << m_RoofFrame.m_Origin << m_RoofFrame.m_AxisX << m_RoofFrame.m_AxisY << m_RoofFrame.m_AxisZ;
        ar << static_cast<DWORD>(m_RoofType) << m_SlopeAngle << m_FacetThickness << 0.0;
        ar << static_cast<DWORD>(m_Facets.size());
        for (const RoofFacet& f : m_Facets) {
            ar << static_cast<WORD>(0) << static_cast<DWORD>(0) << f.m_Plane << f.m_Normal << static_cast<WORD>(0)
               << 0.0 << f.m_FaceRef << f.m_Thickness << static_cast<DWORD>(0);
            for (const CPoint3d& c : f.m_Corners) ar << c;
        }
        return;
    }
    DWORD type = 0, ignored = 0, count = 0;
    double reserved = 0;
    ar >> type >> ignored;
    ar >> m_RoofFrame.m_Origin >> m_RoofFrame.m_AxisX >> m_RoofFrame.m_AxisY >> m_RoofFrame.m_AxisZ;
    ar >> type >> m_SlopeAngle >> m_FacetThickness >> reserved;
    m_RoofType = static_cast<int>(type);
    ar >> count;
    // 228 bytes a facet: a lying count ends at the archive's end, not in memory.
    ar.CheckAvailable(count, 228);
    m_Facets.clear();
    for (DWORD i = 0; i < count; ++i) {
        RoofFacet f;
        WORD w = 0;
        DWORD d = 0;
        ar >> w >> d >> f.m_Plane >> f.m_Normal >> w >> reserved >> f.m_FaceRef >> f.m_Thickness >> d;
        for (CPoint3d& c : f.m_Corners) ar >> c;
        m_Facets.push_back(f);
    }
}

// The clone figure: its record, its rebuild from the source, and the
// solid's side of it (the clones of a moved, turned or rebuilt source
// follow it).
#include "solids/clone.h"

#include "document/vexodoc.h"
#include "platform/archive.h"
#include "platform/messages.h"
#include "surfaces/surfview.h"

#include <GL/gl.h>

#include <cmath>
#include <new>

// Keeps a solid that mirrors another one by copying its geometry and placing the copy with a
// frame. Drawing and bounding-box calls first compare a stamp of the source with the one taken at
// the last rebuild, and rebuild when they differ. Moves and coordinate changes are applied to both
// the geometry and the frame, so that a later rebuild lands in the same place. From the other
// side, a changed source walks the document and rebuilds the clones that refer to it. A global
// count of live clones lets it skip that walk when there are none.
IMPLEMENT_SERIAL(CClone, CSolid, VERSIONABLE_SCHEMA | 1)

namespace {

constexpr UINT kMemoryText = 323;
constexpr double kAxisLength = 100.0;

// Clones alive anywhere: while there are none, moving or rebuilding a solid
// does not look through the document for its clones.
int g_LiveClones = 0;

// Every clone of the document, its parts included.
template <class Fn>
void ForEachClone(CVexoDoc* doc, Fn&& fn)
{
    if (!doc) return;
    const int n = doc->GetNumFigure(0);
    for (int i = 0; i < n; ++i)
        if (auto* clone = dynamic_cast<CClone*>(doc->Get_Figure_by_index(i))) fn(clone);
}

}  // namespace

CClone::CClone()
{
    m_Version = 1;
    // Every constructor must add one here to match the destructor; a missed count could make
    // UpdateClones return early while clones exist.
    ++g_LiveClones;
}

CClone::CClone(const CSolid& source) : CSolid(source)
{
    ++g_LiveClones;
    // The array holds plain pointers, so the steps are deleted before the array is emptied.
    for (INT_PTR i = 0; i < m_ParamFunctions.GetSize(); ++i) delete m_ParamFunctions[i];
    m_ParamFunctions.RemoveAll();
    m_Name = "Clone";
    m_Source.SetFigure(&source);
    // The geometry copied by the base is not taken as current, so the first drawing or box request
    // rebuilds it.
    m_Built = 0;
}

// The stamp and the built-from pointer are not carried over; with m_Built at 0 the copy rebuilds
// itself before they are compared.
CClone::CClone(const CClone& other) : CSolid(other), m_Frame(other.m_Frame), m_Source(other.m_Source), m_Built(0)
{
    ++g_LiveClones;
}

CClone::~CClone() { --g_LiveClones; }

CVexoDoc* CClone::Document() const { return m_pDoc ? m_pDoc : GetActiveDocumentForFigures(); }

void CClone::Serialize(CArchive& ar)
{
    // The figure's part is called directly, passing over CSolid, because the geometry is derived
    // from the source and is not stored.
    CFigure::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<WORD>(0);
        ar << m_Source;
        ar << m_Frame.m_Origin << m_Frame.m_AxisX << m_Frame.m_AxisY << m_Frame.m_AxisZ;
        for (double v : m_CellFace.m_TexMatrix.m) ar << v;
        return;
    }
    WORD unused = 0;
    // The word has no use here but must be read, or every value after it would be taken from the
    // wrong place.
    ar >> unused;
    ar >> m_Source;
    ar >> m_Frame.m_Origin >> m_Frame.m_AxisX >> m_Frame.m_AxisY >> m_Frame.m_AxisZ;
    for (double& v : m_CellFace.m_TexMatrix.m) ar >> v;
    m_Built = 0;
}

CFigure* CClone::Clone(BOOL keepId)
{
    auto* copy = new (std::nothrow) CClone(*this);
    if (!copy) {
        ErrorBoxId(kMemoryText);
        return nullptr;
    }
    copy->TakeCloneIdentity(*this, keepId);
    return copy;
}

// Looks the source up afresh on each call, so no pointer to it has to stay valid between calls. A
// reference with ID 0, or one that leads back to the clone itself, counts as no source.
CSolid* CClone::FindSource() const
{
    CVexoDoc* doc = Document();
    if (!doc || m_Source.ID == 0) return nullptr;
    auto* source = dynamic_cast<CSolid*>(doc->GetFigureOfPrim(&m_Source));
    return source == this ? nullptr : source;
}

bool CClone::IsCloneOf(const CSolid* solid) const
{
    return solid && solid != this && m_Source == CSelectPrim(solid);
}

// Clearing comes first, so a clone whose source is gone ends up empty and marked as not built.
int CClone::Rebuild()
{
    ClearGeometry();
    m_Built = 0;
    CSolid* source = FindSource();
    if (!source) return 1;
    CopyGeometryFrom(*source);
    // The geometry only: the clone's own frame and label stay where they are.
    BodyFromCS(m_Frame.m_Origin, m_Frame.m_AxisX, m_Frame.m_AxisY, m_Frame.m_AxisZ);
    m_Built = 1;
    m_BuiltFrom = source;
    m_Stamp = StampOf(*source);
    return 0;
}

std::vector<double> CClone::StampOf(const CSolid& source)
{
    std::vector<double> stamp;
    // Two leading values, then seven for each face: its id and the coordinates of two opposite
    // corner nodes. Six faces make 2 + 6 * 7 = 44 values.
    stamp.reserve(2 + source.m_Surface.size() * 7);
    stamp.push_back(static_cast<double>(source.m_Surface.size()));
    stamp.push_back(source.m_NextOperation);
    for (const CSurface* f : source.m_Surface) {
        stamp.push_back(f->ID);
        for (const SSurfaceNode* n : {f->GetNodeAt(0, 0), f->GetNodeAt(f->m_np - 1, f->m_nl - 1)}) {
            // A missing node is entered as a default point, which keeps seven values per face.
            const CPoint3d p = n ? n->Point() : CPoint3d();
            stamp.insert(stamp.end(), {p.x, p.y, p.z});
        }
    }
    return stamp;
}

// The remembered pointer is only compared, never followed, so it may outlast the solid it pointed
// to. The cheap tests run before the stamp is computed.
bool CClone::IsCurrent() const
{
    if (!m_Built) return false;
    const CSolid* source = FindSource();
    return source && source == m_BuiltFrom && StampOf(*source) == m_Stamp;
}

void CClone::EnsureCurrent()
{
    // When the source is missing m_Built stays 0, so the search is repeated on every call and the
    // clone recovers once the source is back.
    if (!IsCurrent()) Rebuild();
}

void CClone::GetBoundBox(CBoundBox& box)
{
    EnsureCurrent();
    CSolid::GetBoundBox(box);
}

void CClone::GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box)
{
    EnsureCurrent();
    CSolid::GetBoundBoxCS(X, Y, Z, box);
}

void CClone::Draw3D(CView3d* view)
{
    EnsureCurrent();
    if (!m_Built) return;
    CSolid::Draw3D(view);
    if (!SurfaceIsLinePass()) return;
    const CPoint3d& o = m_Frame.m_Origin;
    const CPoint3d* axes[3] = {&m_Frame.m_AxisX, &m_Frame.m_AxisY, &m_Frame.m_AxisZ};
    // The axes are plain colours whatever the pass lights; the lighting is
    // left as the pass had it.
    const GLboolean lit = glIsEnabled(GL_LIGHTING);
    glDisable(GL_LIGHTING);
    glBegin(GL_LINES);
    for (int k = 0; k < 3; ++k) {
        // X is red, Y green and Z blue.
        glColor3ub(k == 0 ? 255 : 0, k == 1 ? 255 : 0, k == 2 ? 255 : 0);
        const CPoint3d end = o + *axes[k] * kAxisLength;
        glVertex3d(o.x, o.y, o.z);
        glVertex3d(end.x, end.y, end.z);
    }
    glEnd();
    if (lit) glEnable(GL_LIGHTING);
}

void CClone::GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CSolid::GeometryToCS(o, X, Y, Z);
    // The frame makes the same change of system as the geometry; otherwise the next rebuild would
    // put the body back in its old placement.
    m_Frame.ToLocal(CSystemCoord(o, X, Y, Z));
}

void CClone::GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CSolid::GeometryFromCS(o, X, Y, Z);
    m_Frame.ToWorld(CSystemCoord(o, X, Y, Z));
}

void CClone::Move(const CPoint3d& dir, double t)
{
    CSolid::Move(dir, t);
    // The offset is dir * t, so dir (0, 0, 1) with t = 5 raises the origin by 5.
    m_Frame.m_Origin += dir * t;
}

BOOL CClone::IsEmpty()
{
    // Without a document to ask the source cannot be looked for: a clone is
    // then kept rather than dropped.
    if (!Document() || m_SourceMissingOnLoad) return FALSE;
    return FindSource() ? FALSE : TRUE;
}

// Sets the flag that IsEmpty reads, so a clone that lacked its source at this check is not
// dropped. A later check that finds the source clears the flag again.
void CClone::CheckReferences(CVexoDoc* doc, std::vector<std::string>& told)
{
    CSolid::CheckReferences(doc, told);
    if (!doc) return;
    auto* source = dynamic_cast<CSolid*>(doc->GetFigureOfPrim(&m_Source));
    m_SourceMissingOnLoad = !source || source == this;
    if (m_SourceMissingOnLoad)
        told.push_back(FormatString("%s: its source solid %u is not in the document; the clone is kept empty",
                                    DescribeFigureForLog(*this).GetString(), static_cast<unsigned>(m_Source.ID))
                           .GetString());
}

// The source reference carries a part id of its own, which has to gain the same level as the
// clone's. TRUE means failure, and a failure in the base leaves the reference untouched.
BOOL CClone::PushPartLevel(WORD level)
{
    if (CSolid::PushPartLevel(level)) return TRUE;
    return m_Source.PartID.PushLevel(level) != 0 ? TRUE : FALSE;
}

int CClone::UpdateFunction(int* failingStep)
{
    if (failingStep) *failingStep = 0;
    return 0;
}

// ---- The source's side --------------------------------------------------------------------

int CSolid::UpdateClones()
{
    // Only the document's own solid has clones: a copy kept for undo, or a
    // solid being built, shares its identity but not its clones.
    if (g_LiveClones <= 0) return 0;
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    if (!doc || doc->GetFigure(m_PartID, m_ID) != this) return 0;
    int count = 0;
    ForEachClone(doc, [&](CClone* clone) {
        if (!clone->IsCloneOf(this)) return;
        clone->Rebuild();
        ++count;
    });
    return count;
}

// The move itself is not needed: the clones copy the source's geometry as it stands, so this has
// to be called after the source has moved.
int CSolid::MoveClones(const CPoint3d&, double) { return UpdateClones(); }

int CSolid::RotateClones(const CPoint3d&, const CPoint3d&, double)
{
    const int count = UpdateClones();
    if (count > 0) SetStatusText("Манипуляции с телом, имеющим клоны может иметь непредсказуемый результат");
    return count;
}

void CSolid::MoveSolid(CSolid* solid, const CPoint3d& dir, double t)
{
    // The qualified call bypasses the override: given a clone, it moves the body and leaves
    // m_Frame alone.
    if (solid) solid->CSolid::Move(dir, t);
}

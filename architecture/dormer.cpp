#include "architecture/dormer.h"

#include "architecture/paramdata.h"
#include "architecture/roof_gable.h"
#include "architecture/smartline.h"
#include "architecture/smartroof.h"
#include "architecture/smartwall.h"
#include "architecture/wall_solid.h"
#include "architecture/window.h"
#include "curves/pointlist/line.h"
#include "curves/pointlist/lineenv.h"
#include "curves/segments/linkline.h"
#include "document/paramfunc.h"
#include "document/vexodoc.h"
#include "furniture/fabric.h"
#include "geometry/quadcell.h"
#include "geometry/systemcoord.h"
#include "history/parametr.h"
#include "materials/technology.h"
#include "platform/archive.h"
#include "platform/messages.h"
#include "solids/paramdata.h"
#include "solids/profile_construction.h"
#include "solids/solid.h"
#include "surfaces/face.h"
#include "surfaces/surface.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

IMPLEMENT_SERIAL(CSmartDormer, CGroup, VERSIONABLE_SCHEMA | 1)

namespace {

constexpr double kDegree = 0.017453292519943295;
const char* const kNoRoof = "Not found CSmartRoof to Update ";
const char* const kOffTheSlope = "Невозможная геометрия\nЛюкарна выходит за пределы ската крыши";
CSmartDormer::Editor g_Editor = nullptr;
CSmartDormer::WindowAsker g_WindowAsker = nullptr;

// The middle of a closed outline's corners (its last point repeats the first).
CPoint3d CentreOf(const CLine& outline)
{
    const int n = outline.np() > 1 ? outline.np() - 1 : outline.np();
    CPoint3d c;
    for (int i = 0; i < n; ++i) c = c + *outline.GetPoint(i);
    return n > 0 ? c * (1.0 / n) : c;
}

CPoint3d Unit(const CPoint3d& v)
{
    CPoint3d u = v;
    if (u.Normalize()) return CPoint3d(0, 0, 0);
    return u;
}

// The faces of the dormer roof that look down: the shed roof's cap at the
// thickness distance, the gable roof's two slope undersides (which of the
// profile's two offsets lies below follows the way the profile runs).
std::vector<DWORD> UndersideFaces(CSolid& roof, int type)
{
    if (type == 2) return {0x10001u};
    std::vector<DWORD> ids;
    for (DWORD id : {0x10000u, 0x10001u, 0x10002u, 0x10003u}) {
        CSurface* f = roof.GetSurfaceById(id);
        if (!f) continue;
        if (f->GetFace().GetCellCount() == 0) roof.Tessellate(0.5, 1);
        const CQuadCell* cell = f->GetFace().GetCell(0);
        if (!cell) continue;
        CPoint3d n;
        cell->GetMeanNormal(n);
        if (n.Normalize() == 0 && n.z < -1e-3) ids.push_back(id);
    }
    return ids;
}

// How deep a hole through the solid's face must go: the distance to the
// nearest face parallel to it behind it (a slab's thickness), or 0 when the
// solid has none.
double DepthBehind(CSolid& solid, DWORD faceId)
{
    CSurface* face = solid.GetSurfaceById(faceId);
    CPlane outer;
    if (!face || face->GetMainPlane(outer) != 0) return 0.0;
    CPoint3d n = outer.Normal();
    if (n.Normalize()) return 0.0;
    const double d0 = outer.d / outer.Normal().Length();
    double depth = 0.0;
    for (int i = 0; i < solid.GetSurfaceCount(); ++i) {
        CSurface* f = solid.GetSurface(i);
        CPlane p;
        if (!f || f == face || f->GetMainPlane(p) != 0) continue;
        CPoint3d m = p.Normal();
        const double len = m.Length();
        if (len < 1e-12 || std::fabs(m.Dot(n)) < len * (1 - 1e-9)) continue;
        // Both planes as n.x + d = 0: their distance apart.
        const double d = m.Dot(n) > 0 ? p.d / len : -p.d / len;
        const double apart = std::fabs(d - d0);
        if (apart > 1e-3 && (depth == 0.0 || apart < depth)) depth = apart;
    }
    return depth;
}

// The hole: a prism on the closed line, square to its plane, taken away.
// It goes through the face's slab and no further (a prism through the whole
// roof would open the far slope under the ridge too); a solid without a
// parallel face behind is cut right through. A new hole (op 0) records the
// step with the line as its source and the face id as its kind.
int CutHole(CSolid& solid, CContour& line, DWORD faceId, int op)
{
    if (!line.IsClosed()) return ErrorBox("Указанный контур не замкнутый"), 1;
    double reach = DepthBehind(solid, faceId);
    if (reach > 0.0) {
        reach += 1.0;
    } else {
        CBoundBox box;
        solid.GetBoundBox(box);
        line.GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), box);
        reach = std::hypot(box.XMax - box.XMin, box.YMax - box.YMin, box.ZMax - box.ZMin) + 10.0;
    }
    CParametr from(0, "hole_from", -reach, FormatString("%g", -reach));
    CParametr to(0, "hole_to", reach, FormatString("%g", reach));
    // The prism stands on the line's frame. A smart line made straight from
    // its points keeps the world frame whatever plane the points lie in (a
    // contour above z = 0): the prism is then built on a copy framed in the
    // points' own plane, as a line made from a polyline is.
    std::unique_ptr<CSmartLine> framed;
    CContour* outline = &line;
    if (auto* smart = dynamic_cast<CSmartLine*>(&line)) {
        std::unique_ptr<CLine> points(smart->Approximate(0.1));
        CSystemCoord plane;
        if (points && points->np() > 3 && points->GetPlane(plane)) {
            const double off = std::fabs((*points->GetPoint(0) - smart->m_Origin).Dot(smart->m_AxisZ));
            const double across = std::fabs(std::fabs(plane.m_AxisZ.Dot(smart->m_AxisZ)) - 1.0);
            if (off > 1e-6 || across > 1e-9) {
                framed = std::make_unique<CSmartLine>(*smart);
                framed->m_Origin = plane.m_Origin;
                framed->m_AxisX = plane.m_AxisX;
                framed->m_AxisY = plane.m_AxisY;
                framed->m_AxisZ = plane.m_AxisZ;
                outline = framed.get();
            }
        }
    }
    CSolid tool;
    if (tool.ExtrudeContour(outline, 0, &from, &to, 1) != 0) return 1;
    const int number = op ? op : solid.GetNextOperation();
    if (solid.Subtract(&tool, number) != 0) return 1;
    if (op) return 0;
    auto record = std::make_unique<CParamData>();
    if (record->AddFigure(&line)) return 1;
    record->m_Kind = faceId;
    return AddStepWithRecord(solid, kStepHoleByContour, record.release());
}

int RebuildHoleByContour(CFigure* figure, CParamFunction* step)
{
    if (!CheckRebuildArguments(figure, step)) return 1;
    auto* solid = dynamic_cast<CSolid*>(figure);
    if (!solid) return ErrorBox("fig==NULL"), 1;
    // A line that is gone (its dormer was deleted) leaves no hole: the roof
    // closes again instead of refusing every later rebuild.
    auto* line = dynamic_cast<CContour*>(step->m_Data->GetFirstSourceFigure(solid->GetDocument()));
    if (!line) return 0;
    return CutHole(*solid, *line, step->m_Data->m_Kind, step->m_IdPf ? step->m_IdPf : 1);
}

const bool g_HoleRegistered = RegisterParamRebuild(kStepHoleByContour, &RebuildHoleByContour) == 0;

}  // namespace

int MakeHoleByContour(CSolid& solid, CContour& line, int faceId, int op)
{
    return CutHole(solid, line, static_cast<DWORD>(faceId), op);
}

CSmartDormer::CSmartDormer() : m_Technology(new CTechnology)
{
    m_Name = FormatString("Smart Dormer %d", static_cast<int>(m_ID));
}

CSmartDormer::~CSmartDormer()
{
    ClearOutline();
    delete m_TrimOutline;
    for (INT_PTR i = m_Objects.GetSize() - 1; i >= 0; --i) delete m_Objects[i];
    m_Objects.RemoveAll();
    delete m_Technology;
}

void CSmartDormer::SetEditor(Editor editor) { g_Editor = editor; }

void CSmartDormer::SetWindowAsker(WindowAsker asker) { g_WindowAsker = asker; }

void CSmartDormer::EditProperties()
{
    if (g_Editor) g_Editor(*this, true);
}

int CSmartDormer::EditParams()
{
    if (g_Editor) g_Editor(*this, false);
    return 0;
}

// ---- Record ---------------------------------------------------------------------------------------

void CSmartDormer::Serialize(CArchive& ar)
{
    CGroup::Serialize(ar);
    m_Objects.Serialize(ar);
    m_Technology->Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_Type) << static_cast<DWORD>(0);
        ar << m_Width << m_Height << m_SlopeAngle << m_ShedAngle;
        ar << m_RoofRef << m_FacetPlane;
        for (int i = 0; i < 5; ++i) ar << m_P[i];
        ar << static_cast<DWORD>(m_FaceId);
        ar << m_E1 << m_E2 << m_ThickWall << m_ThickRoof;
        ar << m_TrimRef << m_RoofGenRef << m_RoofSolidRef << m_WallGenRef << m_WallSolidRef << m_FasciaRef;
        return;
    }
    DWORD type = 0, ignored = 0, face = 0;
    ar >> type >> ignored;
    m_Type = static_cast<int>(type);
    ar >> m_Width >> m_Height >> m_SlopeAngle >> m_ShedAngle;
    ar >> m_RoofRef >> m_FacetPlane;
    for (int i = 0; i < 5; ++i) ar >> m_P[i];
    ar >> face;
    m_FaceId = static_cast<int>(face);
    ar >> m_E1 >> m_E2 >> m_ThickWall >> m_ThickRoof;
    ar >> m_TrimRef >> m_RoofGenRef >> m_RoofSolidRef >> m_WallGenRef >> m_WallSolidRef >> m_FasciaRef;
    for (int i = 5; i < 9; ++i) m_P[i] = CPoint3d();
    m_RoofGen = m_WallGen = nullptr;
    // A dormer that has its parts reopens as it was left when it was placed:
    // its outline lines were the placing preview's and stay neither drawn
    // nor picked. One never built still shows where it would stand.
    m_Shown = m_RoofSolidRef.ID != 0 ? 0 : 1;
    m_ListShown = 0;
    ClearOutline();
    // The points and outline are not stored: they are worked out when the
    // roof is there (the roof may come later in the file; the document's
    // load check runs the points again then).
}

void CSmartDormer::CheckReferences(CVexoDoc* doc, std::vector<std::string>& told)
{
    CGroup::CheckReferences(doc, told);
    if (!doc || !FindFacet(false)) return;
    BuildMainPoints();
    m_RoofGen = doc->GetFigureOfPrim(&m_RoofGenRef);
    m_WallGen = doc->GetFigureOfPrim(&m_WallGenRef);
}

// ---- Drawing and picking ---------------------------------------------------------------------------

void CSmartDormer::Draw3D(CView3d* view)
{
    if (!m_Shown) return;
    for (CLine* l : m_Outline) l->Draw3D(view);
}

double CSmartDormer::DistanceInView(const CPoint3d& p, CView3d* view)
{
    if (!m_Shown || m_Outline.empty()) return 1e15;
    const CViewProjection proj = CViewProjection::OfView(view);
    double best = 1e15;
    for (CLine* l : m_Outline) best = std::min(best, l->PickDistance(p, proj));
    return best;
}

void CSmartDormer::GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box)
{
    for (CLine* l : m_Outline) l->GetBoundBoxCS(X, Y, Z, box);
}

namespace {

// A copy taken while the figure is picked comes back unmarked, members too.
void ClearPickMark(CFigure* f)
{
    if (!f) return;
    f->m_Flags &= ~FIG_HIGHLIGHTED;
    if (auto* g = dynamic_cast<CGroup*>(f))
        for (INT_PTR i = 0; i < g->m_MemberCopies.GetSize(); ++i) ClearPickMark(dynamic_cast<CFigure*>(g->m_MemberCopies[i]));
}

}  // namespace

CFigure* CSmartDormer::Clone(BOOL keepId)
{
    auto* copy = new CSmartDormer;
    CopyMembersInto(copy, keepId);
    copy->CopyFrom(this);
    ClearPickMark(copy);
    copy->m_ID = m_ID;
    copy->m_Name = m_Name;
    copy->m_Type = m_Type;
    copy->m_Shown = m_Shown;
    copy->m_ListShown = m_ListShown;
    copy->m_Width = m_Width;
    copy->m_Height = m_Height;
    copy->m_SlopeAngle = m_SlopeAngle;
    copy->m_ShedAngle = m_ShedAngle;
    copy->m_RoofRef = m_RoofRef;
    copy->m_FacetPlane = m_FacetPlane;
    copy->m_E1 = m_E1;
    copy->m_E2 = m_E2;
    copy->m_ThickWall = m_ThickWall;
    copy->m_ThickRoof = m_ThickRoof;
    for (int i = 0; i < 9; ++i) copy->m_P[i] = m_P[i];
    for (CLine* l : m_Outline) copy->m_Outline.push_back(new CLine(*l));
    copy->m_Technology->Copy(*m_Technology);
    copy->m_TrimRef = m_TrimRef;
    if (m_TrimOutline) copy->m_TrimOutline = new CLine(*m_TrimOutline);
    copy->m_FaceId = m_FaceId;
    copy->m_RoofGenRef = m_RoofGenRef;
    copy->m_RoofSolidRef = m_RoofSolidRef;
    copy->m_WallGenRef = m_WallGenRef;
    copy->m_WallSolidRef = m_WallSolidRef;
    copy->m_FasciaRef = m_FasciaRef;
    return copy;
}

void CSmartDormer::CollectUndo()
{
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    if (!doc) return;
    doc->UndoCollectChanged(Clone(TRUE));
    if (CSolid* slab = FindRoofSlab(false)) doc->UndoCollectChanged(slab->Clone(TRUE));
}

bool CSmartDormer::Replace()
{
    // Where the opening is cut now: that part of the slope was the slope
    // before the dormer took it, and is where the dormer goes back to.
    std::unique_ptr<CLine> opening(m_TrimOutline ? new CLine(*m_TrimOutline) : nullptr);
    const CPoint3d before = m_P[0];
    ProjectAnchor();
    const CPoint3d shift = m_P[0] - before;
    const double d = shift.Length();
    // The anchor was moved with the dormer; the projection took it back
    // onto the facet: the rest follows it there.
    m_P[0] = before;
    if (d > 1e-9) Move(shift * (1.0 / d), d);
    ProjectAnchor();
    if (!BuildMainPoints()) return false;
    if (opening && m_TrimOutline && !FitsFacet(opening.get())) {
        // Off the slope: back where it stood, its opening unchanged.
        const CPoint3d back = CentreOf(*opening) - CentreOf(*m_TrimOutline);
        const double length = back.Length();
        if (length > 1e-9) Move(back * (1.0 / length), length);
        ProjectAnchor();
        BuildMainPoints();
        ErrorBox(kOffTheSlope);
        return false;
    }
    CSolid* slab = FindRoofSlab(false);
    if (!slab) return false;
    slab->Rebuild(1);
    return true;
}

void CSmartDormer::Move(const CPoint3d& dir, double t)
{
    CGroup::Move(dir, t);
    m_P[0] = m_P[0] + dir * t;
}

// ---- Points -----------------------------------------------------------------------------------------

CSmartRoof* CSmartDormer::FindRoof(bool report)
{
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    auto* roof = doc ? dynamic_cast<CSmartRoof*>(doc->GetFigureOfPrim(&m_RoofRef)) : nullptr;
    if (!roof && report) ErrorBox(kNoRoof);
    return roof;
}

RoofFacet* CSmartDormer::FindFacet(bool report)
{
    CSmartRoof* roof = FindRoof(report);
    return roof ? roof->GetFacet(m_RoofRef) : nullptr;
}

CSolid* CSmartDormer::FindRoofSlab(bool report)
{
    RoofFacet* facet = FindFacet(report);
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    return facet && doc ? dynamic_cast<CSolid*>(doc->GetFigureOfPrim(&facet->m_FaceRef)) : nullptr;
}

CSolid* CSmartDormer::GetWallSolid()
{
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    return doc ? dynamic_cast<CSolid*>(doc->GetFigureOfPrim(&m_WallSolidRef)) : nullptr;
}

CSolid* CSmartDormer::GetRoofSolid()
{
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    return doc ? dynamic_cast<CSolid*>(doc->GetFigureOfPrim(&m_RoofSolidRef)) : nullptr;
}

void CSmartDormer::ProjectAnchor()
{
    CPoint3d out;
    if (m_FacetPlane.IntersectLineDir(m_P[0], m_FacetPlane.Normal(), out) == 0) m_P[0] = out;
}

bool CSmartDormer::UpdateMainPoints()
{
    RoofFacet* facet = FindFacet(true);
    if (!facet) return false;
    m_FacetPlane = facet->m_Plane;
    CPoint3d out;
    if (m_FacetPlane.IntersectLineDir(m_P[0], facet->m_Normal, out) == 0) m_P[0] = out;
    CPoint3d R;
    R.MakeUnitCross(facet->m_Normal, CPoint3d(0, 0, 1));
    if (m_Width < kDelta) {
        ErrorBox("m_Width<DELTA\n CSmartDormer::UpdateMainPoints");
        return false;
    }
    const double hw = m_Width / 2.0;
    m_P[1] = m_P[0] + R * hw;
    m_P[2] = m_P[0] - R * hw;
    m_P[4] = m_P[0] + CPoint3d(0, 0, std::tan(m_SlopeAngle * kDegree) * hw);
    if (m_Type == 1) m_P[4] = m_P[4] + CPoint3d(0, 0, m_Height);
    if (m_Type == 2) m_P[4] = m_P[0] + CPoint3d(0, 0, m_Height);
    const CPoint3d across = Unit(m_P[2] - m_P[1]);
    const CPlane front(across.x, across.y, across.z, -across.Dot(m_P[0]));
    const CPlane level(0, 0, 1, -m_P[4].z);
    if (IntersectPlanes3(m_FacetPlane, front, level, m_P[3]) != 0) {
        ErrorBox("IDC_IMPOSIBLE_GEOMETRY");
        return false;
    }
    return true;
}

void CSmartDormer::ClearOutline()
{
    for (CLine* l : m_Outline) delete l;
    m_Outline.clear();
}

void CSmartDormer::AddOutline(int a, int b)
{
    const CPoint3d p[2] = {m_P[a], m_P[b]};
    auto* line = new CLine(p, 2);
    line->m_Color = kOutlineColour;
    m_Outline.push_back(line);
}

void CSmartDormer::SetTrimOutline(std::initializer_list<int> corners)
{
    std::vector<CPoint3d> p;
    for (int i : corners) p.push_back(m_P[i]);
    delete m_TrimOutline;
    m_TrimOutline = new CLine(p.data(), static_cast<int>(p.size()));
}

bool CSmartDormer::BuildMainPoints()
{
    if (m_Type < 0 || m_Type > 2) return true;
    if (!UpdateMainPoints()) return false;
    const CPoint3d up(0, 0, m_Height);
    if (m_Type == 0) {
        ClearOutline();
        for (auto [a, b] : {std::pair{1, 2}, {1, 4}, {2, 4}, {1, 3}, {2, 3}, {4, 3}}) AddOutline(a, b);
        SetTrimOutline({1, 2, 3, 1});
        return true;
    }
    if (m_Height < kDelta) {
        ErrorBox("m_Height<DELTA");
        return false;
    }
    m_P[5] = m_P[1] + up;
    m_P[6] = m_P[2] + up;
    if (m_Type == 1) {
        const CPoint3d F = Unit(m_P[3] - m_P[4]);
        CPoint3d out;
        if (m_FacetPlane.IntersectLineDir(m_P[5], F, out) == 0) m_P[7] = out;
        if (m_FacetPlane.IntersectLineDir(m_P[6], F, out) == 0) m_P[8] = out;
        ClearOutline();
        for (auto [a, b] : {std::pair{1, 2}, {1, 5}, {5, 4}, {4, 6}, {6, 2}, {1, 7}, {2, 8}, {5, 7}, {6, 8}, {7, 3},
                            {8, 3}, {4, 3}})
            AddOutline(a, b);
        SetTrimOutline({1, 2, 8, 3, 7, 1});
        return true;
    }
    const double d = m_P[3].DistanceTo(m_P[4]);
    const CPoint3d q = m_P[3] + CPoint3d(0, 0, std::tan(m_ShedAngle * kDegree) * d);
    CPoint3d top;
    if (m_FacetPlane.IntersectLineDir(q, Unit(m_P[4] - q), top) != 0) {
        ErrorBox("IDC_IMPOSIBLE_GEOMETRY");
        return false;
    }
    m_P[3] = top;
    const CPoint3d U = Unit(m_P[2] - m_P[1]);
    m_P[7] = m_P[3] - U * (m_Width / 2.0);
    m_P[8] = m_P[3] + U * (m_Width / 2.0);
    ClearOutline();
    for (auto [a, b] : {std::pair{1, 2}, {1, 5}, {5, 6}, {2, 6}, {1, 7}, {2, 8}, {5, 7}, {6, 8}, {7, 8}}) AddOutline(a, b);
    SetTrimOutline({1, 2, 8, 7, 1});
    return true;
}

namespace {

// Whether p, dropped square onto the plane of normal n, falls in one of the
// face's cells (each two triangles), read from the cells' corners alone.
bool OverFace(const CFace& face, const CPoint3d& p, const CPoint3d& n)
{
    CPoint3d u;
    u.MakeUnitCross(n, std::fabs(n.z) < 0.9 ? CPoint3d(0, 0, 1) : CPoint3d(1, 0, 0));
    const CPoint3d v = n.Cross(u);
    const auto at = [&](const CPoint3d& q) { return std::pair<double, double>{u.Dot(q - p), v.Dot(q - p)}; };
    // p is the origin of (u, v): inside a triangle when the three edges
    // see it on one side (an edge through it counts as inside).
    const auto inTriangle = [](std::pair<double, double> a, std::pair<double, double> b, std::pair<double, double> c) {
        const auto side = [](std::pair<double, double> e1, std::pair<double, double> e2) {
            return e1.first * e2.second - e1.second * e2.first;
        };
        const double s1 = side(a, b), s2 = side(b, c), s3 = side(c, a);
        const bool anyNeg = s1 < 0 || s2 < 0 || s3 < 0, anyPos = s1 > 0 || s2 > 0 || s3 > 0;
        return !(anyNeg && anyPos) && (anyNeg || anyPos);
    };
    for (int i = 0; i < face.GetCellCount(); ++i) {
        const CQuadCell* c = face.GetCell(i);
        if (!c) continue;
        const auto a = at(c->V0.P), b = at(c->V1.P), d = at(c->V2.P), e = at(c->V3.P);
        if (inTriangle(a, b, d) || inTriangle(a, d, e)) return true;
    }
    return false;
}

// Whether p, dropped square onto the plane of normal n, falls inside the
// closed outline (its last corner repeating the first), by the count of
// its edges crossing a ray from p.
bool InOutline(const CLine& outline, const CPoint3d& p, const CPoint3d& n)
{
    CPoint3d u;
    u.MakeUnitCross(n, std::fabs(n.z) < 0.9 ? CPoint3d(0, 0, 1) : CPoint3d(1, 0, 0));
    const CPoint3d v = n.Cross(u);
    bool inside = false;
    for (int i = 0; i + 1 < outline.np(); ++i) {
        const CPoint3d a = *outline.GetPoint(i) - p, b = *outline.GetPoint(i + 1) - p;
        const double ax = u.Dot(a), ay = v.Dot(a), bx = u.Dot(b), by = v.Dot(b);
        if ((ay > 0) != (by > 0) && ax + (bx - ax) * (0 - ay) / (by - ay) > 0) inside = !inside;
    }
    return inside;
}

}  // namespace

bool CSmartDormer::FitsFacet(const CLine* opening)
{
    CSolid* slab = FindRoofSlab(false);
    CSurface* face = slab ? slab->GetSurfaceById(static_cast<DWORD>(m_FaceId)) : nullptr;
    if (!face || face->GetFace().GetCellCount() == 0 || !m_TrimOutline || m_TrimOutline->np() < 3) return true;
    CPoint3d normal = m_FacetPlane.Normal();
    if (normal.Normalize()) return true;
    const int n = m_TrimOutline->np() - 1;  // the outline repeats its first corner
    CPoint3d centre;
    for (int i = 0; i < n; ++i) centre = centre + *m_TrimOutline->GetPoint(i);
    centre = centre * (1.0 / n);
    // The opening is cut square to the face through the whole slab, so the
    // footprint must lie over the slab's underside too: near a ridge the
    // underside ends short of the outer face, and a hole past it would cut
    // into the far slope. The underside is the face turned the other way.
    std::vector<const CFace*> undersides;
    CPoint3d outward = face->GetFace().GetFirstNormal();
    for (int i = 0; i < slab->GetSurfaceCount() && !outward.Normalize(); ++i) {
        CSurface* other = slab->GetSurface(i);
        if (!other || other == face || other->GetFace().GetCellCount() == 0) continue;
        CPoint3d m = other->GetFace().GetFirstNormal();
        if (!m.Normalize() && m.Dot(outward) < -0.9999) undersides.push_back(&other->GetFace());
    }
    const auto over = [&](const CFace& f, const CPoint3d& p) {
        // The face has the dormer's own opening cut in it: that part was
        // the slope before the dormer took it.
        return OverFace(f, p, normal) || (opening && InOutline(*opening, p, normal));
    };
    for (int i = 0; i < n; ++i) {
        // A corner on the face's edge itself counts as on it: the test is
        // made a millimetre in towards the footprint's middle.
        const CPoint3d corner = *m_TrimOutline->GetPoint(i);
        const CPoint3d in = centre - corner;
        const double length = in.Length();
        const CPoint3d p = length > 1.0 ? corner + in * (1.0 / length) : corner;
        if (!over(face->GetFace(), p)) return false;
        if (!undersides.empty() &&
            std::none_of(undersides.begin(), undersides.end(), [&](const CFace* f) { return over(*f, p); }))
            return false;
    }
    return true;
}

namespace {

// The values a dormer's dialog sets, kept to be put back after a refusal.
struct Values {
    int type;
    double width, height, slope, shed, e1, e2, wall, roof;
};

Values ValuesOf(const CSmartDormer& d)
{
    return {d.m_Type, d.m_Width, d.m_Height, d.m_SlopeAngle, d.m_ShedAngle, d.m_E1, d.m_E2, d.m_ThickWall,
            d.m_ThickRoof};
}

void PutValues(CSmartDormer& d, const Values& v)
{
    d.m_Type = v.type;
    d.m_Width = v.width;
    d.m_Height = v.height;
    d.m_SlopeAngle = v.slope;
    d.m_ShedAngle = v.shed;
    d.m_E1 = v.e1;
    d.m_E2 = v.e2;
    d.m_ThickWall = v.wall;
    d.m_ThickRoof = v.roof;
}

}  // namespace

bool CSmartDormer::ChangeValues(const CDormerValues& values)
{
    const Values before = ValuesOf(*this);
    std::unique_ptr<CLine> opening(m_TrimOutline ? new CLine(*m_TrimOutline) : nullptr);
    const auto refuse = [&] {
        PutValues(*this, before);
        BuildMainPoints();
        return false;
    };
    if (!ReadParams(values)) return refuse();
    if (!FitsFacet(opening.get())) {
        ErrorBox(kOffTheSlope);
        return refuse();
    }
    return true;
}

bool CSmartDormer::ReadParams(const CDormerValues& v)
{
    m_Type = v.m_Type;
    m_Width = LeadingNumber(v.m_Width);
    if (m_Width < kDelta) return ErrorBox("m_Width<DELTA"), false;
    m_Height = LeadingNumber(v.m_Height);
    if (m_Height < kDelta && m_Type != 0) return ErrorBox("m_Height<DELTA"), false;
    m_SlopeAngle = LeadingNumber(v.m_Angle);
    m_ShedAngle = LeadingNumber(v.m_ShedAngle);
    m_E1 = LeadingNumber(v.m_E1);
    m_E2 = LeadingNumber(v.m_E2);
    m_ThickWall = LeadingNumber(v.m_ThickWall);
    if (m_ThickWall < kDelta) return ErrorBox("m_ThickWall<DELTA"), false;
    m_ThickRoof = LeadingNumber(v.m_ThickRoof);
    if (m_ThickRoof < kDelta) return ErrorBox("m_ThickRoof<DELTA"), false;
    return BuildMainPoints();
}

bool CSmartDormer::Init(const CPoint3d& anchor, const CSelectPrim& roofRef, int faceId, const CDormerValues& values,
                        bool checkFit)
{
    m_P[0] = anchor;
    m_RoofRef = roofRef;
    m_FaceId = faceId;
    if (!ReadParams(values)) return false;
    // Checked where it is placed; an edit finds the face with its own
    // opening already cut.
    if (checkFit && !FitsFacet()) return ErrorBox(kOffTheSlope), false;
    return true;
}

void CSmartDormer::DragAnchor(const CPoint3d& from, const CPoint3d& to)
{
    if (from.DistanceTo(to) < 1e-6) return;
    const CPoint3d old = m_P[0];
    m_P[0] = m_P[0] + (to - from);
    ProjectAnchor();
    for (CLine* l : m_Outline) l->MoveTo(old, m_P[0]);
}

// ---- Parts ---------------------------------------------------------------------------------------------

namespace {

// Lays the line's segments through the points with its frame set to
// (o, X, Y, Z): the segments are made in the frame's plane and carried out,
// so the line's plane is the one the points lie in. A line left with the
// level frame would be offset in plan and swept upright by the wall
// builder, which is wrong for a profile standing in an upright plane.
void LayInFrame(CSmartLine& line, const std::vector<CPoint3d>& points, const CPoint3d& o, const CPoint3d& X,
                const CPoint3d& Y, const CPoint3d& Z)
{
    line.DeleteLinksAndFillets();
    line.m_Origin = CPoint3d(0, 0, 0);
    line.m_AxisX = CPoint3d(1, 0, 0);
    line.m_AxisY = CPoint3d(0, 1, 0);
    line.m_AxisZ = CPoint3d(0, 0, 1);
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        CPoint3d a = points[i], b = points[i + 1];
        a.ToLocalAxes(o, X, Y, Z);
        b.ToLocalAxes(o, X, Y, Z);
        CLinkLine* link = CSmartLine::MakeStraight(a, b);
        if (link && line.AddLink(link) != 0) delete link;
    }
    line.GeometryFromCS(o, X, Y, Z);
    line.FrameFromCS(o, X, Y, Z);
    line.AfterTransform();
    line.RefreshClosed();
}

}  // namespace

CSmartLine* CSmartDormer::UpdateGenerator(CSelectPrim& ref, const std::vector<CPoint3d>& points, const char* name,
                                          const CPoint3d* sweep, const CPoint3d* across)
{
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    if (!doc) return nullptr;
    // The frame of a line laid in its own plane: Z the given sweep
    // direction, X the given direction across it or else from the line's
    // first point to its last, Y = Z x X.
    CPoint3d X, Y, Z;
    if (sweep && points.size() > 1) {
        Z = Unit(*sweep);
        X = across ? Unit(*across) : Unit(points.back() - points.front());
        Y = Unit(Z.Cross(X));
    }
    auto* existing = dynamic_cast<CSmartLine*>(doc->GetFigureOfPrim(&ref));
    if (existing && ref.ID != 0) {
        // The line keeps its identity and its segments their ids: the steps
        // and members bound to them see the new shape.
        std::vector<int> ids;
        for (int i = 0; i < existing->GetLinkCount(); ++i)
            if (CLinkLine* l = existing->GetLink(i, 0)) ids.push_back(l->m_id);
        const int nextId = existing->m_NextLinkId;
        if (sweep) {
            LayInFrame(*existing, points, points.front(), X, Y, Z);
        } else {
            existing->DeleteLinksAndFillets();
            for (size_t i = 0; i + 1 < points.size(); ++i) {
                CLinkLine* link = CSmartLine::MakeStraight(points[i], points[i + 1]);
                if (link && existing->AddLink(link) != 0) delete link;
            }
            existing->RefreshClosed();
        }
        if (static_cast<int>(ids.size()) == existing->GetLinkCount()) {
            for (int i = 0; i < existing->GetLinkCount(); ++i)
                if (CLinkLine* l = existing->GetLink(i, 0)) l->m_id = ids[static_cast<size_t>(i)];
            existing->m_NextLinkId = nextId;
        }
        return existing;
    }
    CSmartLine* line = nullptr;
    if (sweep) {
        line = new CSmartLine;
        LayInFrame(*line, points, points.front(), X, Y, Z);
    } else {
        line = new CSmartLine(points.data(), static_cast<int>(points.size()));
    }
    if (doc->AddFigure(line, 1) != 0) {
        delete line;
        return nullptr;
    }
    line->m_Name = name;
    ref.SetFigure(static_cast<const CFigure*>(line));
    AddFigure(line);
    line->Hide();
    return line;
}

bool CSmartDormer::BuildRoof(bool rebuild)
{
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    CSolid* slab = FindRoofSlab(true);
    if (!doc || !slab) return false;
    CSmartLine* gen = nullptr;
    if (m_Type == 2) {
        std::vector<CPoint3d> p = {m_P[5], m_P[6], m_P[8], m_P[7], m_P[5]};
        const CPoint3d U = Unit(m_P[6] - m_P[5]), V = Unit(m_P[5] - m_P[7]);
        for (int i : {0, 3, 4}) p[static_cast<size_t>(i)] = p[static_cast<size_t>(i)] - U * m_E1;
        for (int i : {1, 2}) p[static_cast<size_t>(i)] = p[static_cast<size_t>(i)] + U * m_E1;
        for (int i : {0, 1, 4}) p[static_cast<size_t>(i)] = p[static_cast<size_t>(i)] + V * m_E2;
        // The outline lies in the sloping plane of the roof's top; the line
        // takes that plane as its own, so the slab is pushed square to it
        // (down, reversed) rather than upright.
        CPoint3d up = Unit((m_P[6] - m_P[5]).Cross(m_P[7] - m_P[5]));
        if (up.z < 0) up = up * -1.0;
        gen = UpdateGenerator(m_RoofGenRef, p, "Gener Dormer Roof", &up, &U);
    } else {
        // The gable profile stands in the dormer's front plane; the slab runs
        // level from the front back into the main roof, along the ridge.
        CPoint3d back = m_P[3] - m_P[4];
        back.z = 0.0;
        gen = UpdateGenerator(m_RoofGenRef, m_Type == 0 ? std::vector<CPoint3d>{m_P[1], m_P[4], m_P[2]}
                                                        : std::vector<CPoint3d>{m_P[5], m_P[4], m_P[6]},
                              "Gener Dormer Roof", &back);
        // The side overhang of the second kind, at every build: a rebuild
        // with the same values gives the same roof.
        if (gen && m_Type == 1) {
            gen->ExtendBy(m_E1, 0);
            gen->ExtendBy(m_E1, 1);
        }
    }
    m_RoofGen = gen;
    if (!gen) return false;
    if (CSolid* existing = GetRoofSolid(); existing && rebuild) {
        int failing = 0;
        return existing->UpdateFunction(&failing) == 0;
    }
    auto solid = std::make_unique<CSolid>();
    CParametr* thick = doc->AddParamAutoName(FormatString("%7.2f", m_ThickRoof), solid.get());
    int r = 0;
    if (m_Type == 2) {
        r = solid->ExtrudeContour(gen, 1, nullptr, thick, 0);
    } else {
        CParametr* length =
            doc->AddParamAutoName(FormatString("%7.2f", m_P[3].DistanceTo(m_P[4]) + 200.0 + m_E2), solid.get());
        r = CreateWallByLine(solid.get(), gen, -m_E2, thick, length, 2, 0, 0);
        for (DWORD id : {0x10000u, 0x10001u})
            if (CSurface* f = solid->GetSurfaceById(id)) f->EditTextureMatrix(0, 0, 1, 1, 90);
    }
    if (r != 0) return false;
    CSolid* s = solid.get();
    s->m_Name = "Lucarna Roof";
    if (doc->AddFigure(solid.release(), 1) != 0) return false;
    m_RoofSolidRef.SetFigure(static_cast<const CFigure*>(s));
    AddFigure(s);
    CSelectPrim face(static_cast<const CFigure*>(slab));
    face.SubKind = m_FaceId;
    s->TrimByFace(face, 1.0f, 0);
    CFurnitureFabric::ApplyMaterial(s, "Roof");
    return true;
}

bool CSmartDormer::BuildWall(bool rebuild)
{
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    CSolid* slab = FindRoofSlab(true);
    if (!doc || !slab) return false;
    std::vector<CPoint3d> p = m_Type == 0 ? std::vector<CPoint3d>{m_P[1], m_P[2]}
                                          : std::vector<CPoint3d>{m_P[7], m_P[1], m_P[2], m_P[8]};
    for (CPoint3d& q : p) q.z = 0.0;
    CSmartLine* gen = UpdateGenerator(m_WallGenRef, p, "Gener Dormer Wall");
    m_WallGen = gen;
    if (!gen) return false;
    if (CSolid* existing = GetWallSolid(); existing && rebuild) {
        int failing = 0;
        return existing->UpdateFunction(&failing) == 0;
    }
    auto solid = std::make_unique<CSolid>();
    const double top = (m_Type == 2 ? m_P[7].z : m_P[4].z) - m_P[0].z;
    CParametr* height = doc->AddParamAutoName(FormatString("%6.1f", top), solid.get());
    CParametr* thick = doc->AddParamAutoName(FormatString("%6.1f", m_ThickWall), solid.get());
    if (CreateWallByLine(solid.get(), gen, m_P[0].z, thick, height, 0, 0, 0) != 0) return false;
    CSolid* s = solid.get();
    s->m_Name = "Lucarna Wall";
    if (doc->AddFigure(solid.release(), 1) != 0) return false;
    m_WallSolidRef.SetFigure(static_cast<const CFigure*>(s));
    auto* wall = new CSmartWall(s);
    if (doc->AddFigure(wall, 0) != 0) {
        delete wall;
        return false;
    }
    AddFigure(wall);
    // The walls end under the dormer roof. The first kind's gable is cut
    // along the roof profile, which closes along its ends at the foot of
    // the wall. The second kind's profile starts at the top of its walls
    // and reaches out past them, so a cut along it would keep the gable
    // triangle alone: its walls end under both slopes' undersides instead.
    // The shed kind's end under the roof's underside (the cap at the
    // thickness distance).
    if (m_Type == 0) {
        auto* profile = dynamic_cast<CContour*>(m_RoofGen);
        if (!profile || s->CutBySketch(profile, 1, 0) != 0) return false;
    } else {
        CSolid* roofSolid = GetRoofSolid();
        if (!roofSolid) return false;
        for (DWORD id : UndersideFaces(*roofSolid, m_Type)) {
            CSelectPrim under(static_cast<const CFigure*>(roofSolid));
            under.SubKind = id;
            if (s->TrimByFace(under, 1.0f, 0) != 0) return false;
        }
    }
    CSelectPrim face(static_cast<const CFigure*>(slab));
    face.SubKind = m_FaceId;
    s->TrimByFace(face, 1.0f, 0);
    return true;
}

bool CSmartDormer::BuildOpening(bool rebuild)
{
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    if (!doc || !m_TrimOutline) return false;
    std::vector<CPoint3d> p(m_TrimOutline->GetPoint(0), m_TrimOutline->GetPoint(0) + m_TrimOutline->np());
    // The line lies in the facet's plane (its frame's Z the facet's
    // normal), so the hole is cut square through the slab.
    const CPoint3d normal = m_FacetPlane.Normal(), across = m_P[2] - m_P[1];
    CSmartLine* trim = UpdateGenerator(m_TrimRef, p, "Dormer Trimming Line", &normal, &across);
    CSolid* slab = FindRoofSlab(true);
    if (!trim || !slab) return false;
    doc->UndoCollectChanged(slab->Clone(TRUE));
    // A rebuild replays the slab's history, whose hole step takes the
    // trimming line's new shape; a first build adds that step.
    if (rebuild) return slab->Rebuild(1) == 0;
    return MakeHoleByContour(*slab, *trim, m_FaceId, 0) == 0;
}

bool CSmartDormer::BuildWindow(bool rebuild)
{
    if (rebuild || !g_WindowAsker) return true;
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    auto* gen = doc ? dynamic_cast<CSmartLine*>(doc->GetFigureOfPrim(&m_WallGenRef)) : nullptr;
    CSolid* solid = GetWallSolid();
    // The wall group whose solid it is, among the dormer's members.
    CSmartWall* wall = nullptr;
    for (int i = 0; solid && !wall && i < GetNumElements(); ++i)
        if (auto* w = dynamic_cast<CSmartWall*>(GetElement(i)); w && w->GetSolid() == solid) wall = w;
    if (!gen || !solid || !wall) return true;
    // The front segment: the only one of the first kind's wall, the middle
    // one of the others'.
    CLinkLine* front = gen->GetLink(m_Type == 0 ? 0 : 1, 1);
    if (!front) return true;
    CSelectPrim axis = m_WallGenRef;
    axis.SubIndex = front->m_id;
    CParamDataWindow record(wall, wall->GetThickness(), 0, 0, 1);
    record.m_Flip = 1;
    // The window is centred for the width the dialog offers: 600, or for
    // the first kind the narrowest window the builder takes, 500.
    const double opening = m_Type == 0 ? 500.0 : 600.0;
    CParametr* dist = doc->AddParamAutoName(FormatString("%6.2f", (front->GetLength() - opening) / 2.0), solid);
    if (!dist) return true;
    record.m_IdDist = dist->m_Id;
    if (!g_WindowAsker(*this, record, *solid)) return true;
    record.m_AxisSegment = axis;
    InsertWindowInWall(solid, &record, 0);
    return true;
}

void CSmartDormer::BuildFascia(bool rebuild)
{
    if (m_Type == 2) return;
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    if (!doc) return;
    if (rebuild) {
        if (auto* fascia = dynamic_cast<CProfileConstruction*>(doc->GetFigureOfPrim(&m_FasciaRef)))
            fascia->UpdateByParams();
        return;
    }
    auto* guide = dynamic_cast<CSmartLine*>(doc->GetFigureOfPrim(&m_RoofGenRef));
    if (!guide) return;
    // A 100 by 20 board along the roof's front edges, set off 70 across
    // the slope and E2 + 20 in front of the dormer's face.
    CParamDataProfileConstruction rec;
    rec.m_DeltaX = -70.0;
    rec.m_DeltaY = -(m_E2 + 20.0);
    rec.AddFigure(guide);
    CLine rectangle(CPoint3d(0, 0, 0), 100.0, 20.0);
    auto* board = new CSmartLine(&rectangle);
    if (doc->AddFigure(board, 1) != 0) {
        delete board;
        return;
    }
    doc->PutOnSketchLayer(board);
    rec.AddFigure(board);
    auto fascia = std::make_unique<CProfileConstruction>();
    if (fascia->Build(&rec, 0) != 0) return;
    if (doc->AddFigure(fascia.get(), 0) != 0) return;
    m_FasciaRef.SetFigure(static_cast<const CFigure*>(fascia.get()));
    AddFigure(fascia.release());
}

bool CSmartDormer::Build(bool rebuild)
{
    if (!BuildMainPoints()) return false;
    if (!BuildRoof(rebuild)) return false;
    if (!BuildWall(rebuild)) return false;
    if (!BuildOpening(rebuild)) return false;
    BuildWindow(rebuild);
    BuildFascia(rebuild);
    return true;
}

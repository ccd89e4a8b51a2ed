// The free surface figure: construction, its record, copies, and the figure
// operations, each the common figure work followed by the surface's own.
#include "surfaces/freesurf.h"

#include "curves/figures/contour.h"
#include "curves/figures/cubspline.h"
#include "curves/figures/curveview.h"
#include "curves/pointlist/line.h"
#include "document/vexodoc.h"
#include "geometry/selectprim.h"
#include "geometry/viewbridge.h"
#include "surfaces/surfrecords.h"
#include "platform/archive.h"
#include "platform/collections.h"
#include "platform/cstring.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "platform/resources.h"

#include <cmath>
#include <memory>
#include <new>

// Joins two bases into one document figure: the figure part holds name, layer and flags, the
// surface part the grid of nodes and what is derived from it. A figure call does the figure's
// share, then forwards to the surface part, so a change of place has to reach both. Picking calls
// put this figure into the caller's record first and let the surface search fill in the rest;
// GetLine and GetPoint later turn such a record back into coordinates. Cells, edges and outline
// depend on the nodes, so code that changes nodes directly must drop them afterwards.
IMPLEMENT_SERIAL(CFreeSurface, CFigure, VERSIONABLE_SCHEMA | 1)

namespace {

constexpr UINT kMemoryText = 323;
constexpr UINT kSurfaceText = 1123;  // "Поверхность"
constexpr UINT kLinesText = 1036;    // "Число линий"
constexpr UINT kExtentText = 339;    // "Габариты вдоль"

void Append(CMemFile* file, const CString& line)
{
    // Exactly the text's length is written, without a terminating zero, so successive pieces join
    // into one continuous text. A null file is ignored.
    if (file) file->Write(line.GetString(), static_cast<UINT>(line.GetLength()));
}

}  // namespace

CFreeSurface::CFreeSurface() : CFigure(FIG_TYPE_FREE_SURFACE, kNewColor), CSurface() { SetDefaultName(); }

CFreeSurface::CFreeSurface(const CSurface& surface)
    : CFigure(FIG_TYPE_FREE_SURFACE, kNewColor), CSurface(surface)
{
    SetDefaultName();
}

CFreeSurface::CFreeSurface(CCubSpline** sections, int count, int match)
    : CFigure(FIG_TYPE_FREE_SURFACE, kNewColor), CSurface(sections, count, match)
{
    SetDefaultName();
}

CFreeSurface::CFreeSurface(CSpline* profile, CPoint3d* axisPoint, CPoint3d* axisDir, double angle)
    : CFigure(FIG_TYPE_FREE_SURFACE, kNewColor), CSurface(profile, axisPoint, axisDir, angle)
{
    SetDefaultName();
}

// The figure base is built afresh with its type and the source's colour, and CopyFrom then brings
// over the rest; the surface base is copy-constructed. SetDefaultName is not called here, as it
// would replace the copied name.
CFreeSurface::CFreeSurface(const CFreeSurface& src)
    : CFigure(FIG_TYPE_FREE_SURFACE, src.CFigure::m_Color), CSurface(static_cast<const CSurface&>(src))
{
    CFigure::CopyFrom(&src);
    // Copying writes to the source although it is passed as const. Each further copy overwrites
    // the link, so it names the latest one only.
    const_cast<CFreeSurface&>(src).m_LastCopy = this;
}

CFreeSurface::~CFreeSurface() = default;

// The number is read from m_ID at the time of the call; a later change of m_ID does not alter the
// stored name.
void CFreeSurface::SetDefaultName() { m_Name = FormatString("Surface %d", static_cast<int>(m_ID)); }

void CFreeSurface::ClearGeometry() { FreeAll(); }

namespace {
// One recorder serves all free surfaces: a later installation replaces the earlier one, and null
// turns recording off.
FreeSurfaceConicRecorder g_ConicRecorder = nullptr;
}

void SetFreeSurfaceConicRecorder(FreeSurfaceConicRecorder recorder) { g_ConicRecorder = recorder; }

int CFreeSurface::MakeConic(CFigure* guideA, CFigure* guideB, CFigure* guideC, double f1, double f2, int rebuild)
{
    // A guide that is not a contour becomes null here. The recorder below still receives the
    // figures as they were given.
    auto* a = dynamic_cast<CContour*>(guideA);
    auto* b = dynamic_cast<CContour*>(guideB);
    auto* c = dynamic_cast<CContour*>(guideC);
    // The loft comes first, so a failed one leaves no construction step behind. During a rebuild
    // the step exists already, and recording it again would double it.
    if (CSurface::MakeConic(a, b, c, f1, f2)) return 1;
    if (rebuild || !g_ConicRecorder) return 0;
    return g_ConicRecorder(*this, guideA, guideB, guideC, f1, f2);
}

int CFreeSurface::GetCellCount() { return GetFace().GetCellCount(); }

int CFreeSurface::EditTextureMatrix(double offsetX, double offsetY, double scaleX, double scaleY, double angle)
{
    return CSurface::EditTextureMatrix(offsetX, offsetY, scaleX, scaleY, angle);
}

CFreeSurface* CFreeSurface::MakeOffset(double d)
{
    auto* copy = new (std::nothrow) CFreeSurface(*this);
    if (!copy) {
        ErrorBoxId(kMemoryText);
        return nullptr;
    }
    // The copy's grid has this one's size; the offset writes its nodes.
    if (Offset(d, *copy) != 0) {
        // The copy has not been handed to anyone yet, so it is freed here when the offset fails.
        delete copy;
        return nullptr;
    }
    // Derived data of the copy belongs to the old place.
    copy->ClearEdges();
    copy->ClearOutline();
    copy->m_Tessellated = 0;
    // The width of five pads short numbers: d = 2.5 gives "Offset", two spaces and "2.50", while d
    // = 12.5 gives a single space.
    copy->m_Name = FormatString("Offset %5.2f", d);
    copy->CSurface::m_Color = kNewColor;
    if (CVexoDoc* doc = GetDocument()) copy->SetLayer(doc->m_CurrentLayer);
    return copy;
}

double CFreeSurface::PickNodeInView(const double* point2d, const CView3d* view, CSelectPrim& prim) const
{
    prim.SetFigure(static_cast<const CFigure*>(this));
    return CSurface::PickNodeInView(point2d, view, prim);
}

// ---------------------------------------------------------------- record

void CFreeSurface::Serialize(CArchive& ar)
{
    // Figure first, surface second, in both directions: the archive is a plain sequence, so
    // swapping the two calls would make existing records unreadable.
    CFigure::Serialize(ar);
    CSurface::Serialize(ar);
    if (ar.IsLoading()) {
        // The figure's type is fixed by its class whatever the record says.
        CFigure::m_Type = FIG_TYPE_FREE_SURFACE;
    }
}

CFigure* CFreeSurface::Clone(BOOL keepId)
{
    CFreeSurface* copy = nullptr;
    try {
        // The nothrow form covers only the memory of the object itself; allocations made inside
        // the copy constructor can still throw, hence the catch as well. Both failures end in the
        // same message and a null result.
        copy = new (std::nothrow) CFreeSurface(*this);
    } catch (const std::bad_alloc&) {
        copy = nullptr;
    }
    if (!copy) {
        ErrorBoxId(kMemoryText);
        return nullptr;
    }
    copy->TakeCloneIdentity(*this, keepId);
    return copy;
}

// ---------------------------------------------------------------- drawing

void CFreeSurface::Draw3D(CView3d* view) { CSurface::Draw3D(view, (m_Flags & FIG_HIGHLIGHTED) ? 1 : 0); }

void CFreeSurface::Draw3DEdges(CView3d* view) { CSurface::DrawEdges(view, (m_Flags & FIG_HIGHLIGHTED) ? 1 : 0); }

void CFreeSurface::Draw3DDepth(CView3d* view) { CSurface::DrawDepth(view); }

void CFreeSurface::SetColor(COLORREF color)
{
    CFigure::m_Color = color;
    CSurface::m_Color = color;
}

BOOL CFreeSurface::IsShadedInView(CView3d* view) { return CSurface::IsShadedInView(view); }

int CFreeSurface::RefreshForView(CView3d* view)
{
    // A hidden surface is not brought up to date for the view and reports 0.
    if (IsHidden()) return 0;
    return CSurface::RefreshForView(view);
}

int CFreeSurface::RefineForView(CView3d* view) { return BuildSilhouette(view); }

// ---------------------------------------------------------------- placement

void CFreeSurface::GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CFigure::GeometryToCS(o, X, Y, Z);
    CSurface::ToLocalAxes(o, X, Y, Z);
}

void CFreeSurface::GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CFigure::GeometryFromCS(o, X, Y, Z);
    CSurface::ToWorldAxes(o, X, Y, Z);
}

void CFreeSurface::Move(const CPoint3d& dir, double t)
{
    // Both bases are moved by the same vector; moving one alone would part the figure's own data
    // from the grid.
    CFigure::Move(dir, t);
    CSurface::Move(dir, t);
}

void CFreeSurface::MoveTo(const CPoint3d& from, const CPoint3d& to)
{
    CPoint3d dir;
    const double d = dir.SetUnitDirectionLen(from, to);
    // Points closer than this give no dependable direction, so the figure stays put. Otherwise the
    // move is split into unit direction and length: from (0,0,0) to (3,4,0) gives (0.6, 0.8, 0)
    // and 5.
    if (d < 1e-6) return;
    Move(dir, d);
}

void CFreeSurface::Scale(const CPoint3d& c, double kx, double ky, double kz)
{
    CFigure::Scale(c, kx, ky, kz);
    CSurface::Scale(c, kx, ky, kz);
}

void CFreeSurface::MirrorLocalZ()
{
    CFigure::MirrorLocalZ();
    CSurface::MirrorZ();
}

void CFreeSurface::SetMaterial(CMaterial* material) { CSurface::SetMaterial(material); }

// ---------------------------------------------------------------- extent and picking

void CFreeSurface::GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box)
{
    // Without a grid the caller's box is left as it was, so an empty surface does not pull the
    // extent towards the origin.
    if (!m_Nodes) return;
    // A figure's extent takes each point to x X + y Y + z Z (the view's
    // axes are the columns of its matrix); the surface measures dot
    // products with the axes it is given, so it is given the rows.
    CBoundBox own;
    // Example: with X = (0,1,0), Y = (-1,0,0), Z = (0,0,1) the point (2,3,4) goes to (-3,2,4). The
    // first row handed over is (0,-1,0), whose dot product with the point is -3; the second is
    // (1,0,0) and gives 2.
    CSurface::GetBoundBoxCS(CPoint3d(0, 0, 0), CPoint3d(X.x, Y.x, Z.x), CPoint3d(X.y, Y.y, Z.y),
                            CPoint3d(X.z, Y.z, Z.z), own);
    if (own.IsEmpty()) return;
    // The caller's box may already hold other figures: widen it.
    box.AddPoint(CPoint3d(own.XMin, own.YMin, own.ZMin));
    // Two opposite corners are enough to widen a box along all three axes.
    box.AddPoint(CPoint3d(own.XMax, own.YMax, own.ZMax));
    box.UpdateCorners();
}

void CFreeSurface::GetBoundBox(CBoundBox& box)
{
    GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), box);
}

BOOL CFreeSurface::IntersectsBox(const CPoint3d& a, const CPoint3d& b)
{
    // The && binds tighter than the ?:, so the grid is checked before the surface is asked, and
    // the answer is exactly TRUE or FALSE.
    return m_Nodes && CSurface::IntersectsBox(a, b) ? TRUE : FALSE;
}

BOOL CFreeSurface::IsInsideRect(const CPoint3d& a, const CPoint3d& b, CView3d* view)
{
    return m_Nodes && CSurface::IsInViewRect(a, b, view) ? TRUE : FALSE;
}

double CFreeSurface::DistanceInView(const CPoint3d& p, CView3d* view)
{
    if (!m_Nodes) return NO_HIT;
    return CSurface::DistanceInView(p, view);
}

double CFreeSurface::DistanceToSurface(const CPoint3d& p, CView3d* view)
{
    if (!m_Nodes) return NO_HIT;
    // Despite the method's name the distance is taken to the outline; DistanceInView is the one
    // that asks for the surface itself.
    return CSurface::DistanceToOutline(p, view);
}

double CFreeSurface::PickLineInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim)
{
    if (!prim) return NO_HIT;
    // The record names this figure even when nothing is hit, so a caller has to judge by the
    // returned distance and not by the record.
    prim->SetFigure(static_cast<CFigure*>(this));
    if (!m_Nodes) return NO_HIT_FAR;
    int id = 0;
    const double d = PickStraightEdgeInView(p, view, id);
    // The index holds the edge's id, not its position in a list; GetLine looks the edge up by that
    // id.
    prim->Index = id;
    return d;
}

int CFreeSurface::GetLine(const CSelectPrim* prim, CPoint3d& a, CPoint3d& b)
{
    if (!prim) return 1;
    // Edge ids mean something only within their own surface, so a record made for another figure
    // is refused. On each failure a and b stay untouched.
    if (prim->ID != m_ID) {
        ErrorBox("line->ID!=m_ID!");
        return 1;
    }
    CTrimLine* edge = FindEdgeById(prim->Index);
    if (!edge || edge->GetCount() < 2) return 1;
    // Only the first two nodes are read, which describes the whole edge when it is straight, as
    // the edges found by PickLineInView are.
    const CTrimPoint* first = edge->GetNode(0);
    const CTrimPoint* second = edge->GetNode(1);
    a = CPoint3d(first->x, first->y, first->z);
    b = CPoint3d(second->x, second->y, second->z);
    return 0;
}

double CFreeSurface::PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim)
{
    if (!prim) return NO_HIT;
    prim->SetFigure(static_cast<CFigure*>(this));
    if (!m_Nodes) return NO_HIT;
    return PickEdgePointInView(p, view, *prim);
}

int CFreeSurface::GetPoint(const CSelectPrim* prim, CPoint3d& out)
{
    if (!prim) return 1;
    return GetPrimPoint(*prim, out);
}

double CFreeSurface::PickFaceInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim)
{
    // The record is optional here, since the distance can be wanted alone. A surface has a single
    // face, so the index is 0.
    if (prim) {
        prim->SetFigure(static_cast<CFigure*>(this));
        prim->Index = 0;
    }
    if (!m_Nodes) return NO_HIT;
    return CSurface::DistanceInView(p, view);
}

CFace* CFreeSurface::GetFaceOfPrim(CSelectPrim) { return &GetFace(); }

void CFreeSurface::CollectFaces(CPtrArray* faces)
{
    // The array receives a pointer to the surface's own face, not a copy; it must not be deleted
    // through the array or used after the surface is gone.
    if (faces) faces->Add(&GetFace());
}

// ---------------------------------------------------------------- the figure as such

BOOL CFreeSurface::IsEmpty() { return (m_nl < 2 || m_np < 2 || !m_Nodes) ? TRUE : FALSE; }

void CFreeSurface::GetPlane(CPlane& plane)
{
    // A nonzero result means the surface has no main plane to offer, and the figure's general
    // answer is used instead.
    if (GetMainPlane(plane)) CFigure::GetPlane(plane);
}

void CFreeSurface::EditProperties()
{
    SetStatusTextId(183);
    // Only surfaces with construction steps have parameters to edit; their
    // steps' dialog belongs to the history and is opened from there.
}

int CFreeSurface::MoveKnot(const CSelectPrim* prim, const CPoint3d& p, CView3d*)
{
    if (!prim || !m_Nodes) return 1;
    // Nodes are stored row after row, m_np to a row, so valid indices run from 0 to m_np * m_nl -
    // 1. With m_np = 5, index 12 is the third node of the third row.
    if (prim->SubIndex < 0 || prim->SubIndex >= m_np * m_nl) return 1;
    m_Nodes[prim->SubIndex].SetPoint(p);
    // The grid is rebuilt from the moved node first; then edges, outline and the tessellated mark
    // are dropped, because they still describe the old shape. With the mark left set, existing
    // cells would be taken as current.
    Rebuild(0);
    ClearEdges();
    ClearOutline();
    m_Tessellated = 0;
    return 0;
}

void CFreeSurface::CollectKnotsInRect(const CPoint3d& a, const CPoint3d& b, CView3d* view, CArray<CSelectPrim>* out)
{
    if (!out || !m_Nodes) return;
    for (int k = 0; k < m_np * m_nl; ++k) {
        if (!m_Nodes[k].Point().IsInViewRect3d(&a.x, &b.x, view)) continue;
        CSelectPrim knot(static_cast<CFigure*>(this));
        knot.SubIndex = k;
        knot.Kind = 0;
        bool known = false;
        // The list may arrive with entries in it and is only added to, so a knot selected earlier
        // is not entered twice. The whole list is searched for each knot inside the rectangle.
        for (INT_PTR i = 0; i < out->GetSize() && !known; ++i) known = (*out)[i] == knot;
        if (!known) out->Add(knot);
    }
}

BOOL CFreeSurface::PushPartLevel(WORD level)
{
    const BOOL failed = CFigure::PushPartLevel(level);
    // The face takes the new level even when the figure part reports failure; only the figure's
    // result is returned.
    m_Face.PushPartLevel(level);
    return failed;
}

int CFreeSurface::ExportGeometry(std::FILE* file) { return WriteSurf1(file); }

int CFreeSurface::AppendApproximation(CPtrArray* lines, double tolerance)
{
    if (!lines || !m_Nodes) return 0;
    // A surface that does not face up in plan adds nothing, and that counts as success.
    if (!FacesUpInPlan()) return 0;
    CTrimLineList outline;
    if (CollectOutlineLines(outline)) return 1;
    for (CTrimLine* line : outline) {
        CLine* polyline = line->ToPolyline(tolerance);
        // Polylines added before a failure stay in the caller's list, so a result of 1 can come
        // with a partly filled list.
        if (!polyline) return 1;
        lines->Add(polyline);
    }
    return 0;
}

void CFreeSurface::WriteInfo(CString, std::FILE* file)
{
    if (!file) return;
    CFigure::WriteInfo(LoadResString(kSurfaceText), file);
    // U counts the grid's rows and V the nodes in a row: a grid with m_np = 4 and m_nl = 3 is
    // reported as U=3, V=4.
    std::fprintf(file, "%s U=%d\n", LoadResString(kLinesText).GetString(), m_nl);
    std::fprintf(file, "%s V=%d\n", LoadResString(kLinesText).GetString(), m_np);
}

void CFreeSurface::AppendInfo(CMemFile* file)
{
    if (!file) return;
    const char* eol = "\r\n";
    Append(file, FormatString("%s.%s", LoadResString(kSurfaceText).GetString(), eol));
    CFigure::AppendInfo(file);
    const CString lines = LoadResString(kLinesText);
    Append(file, FormatString("%s U=%d%s", lines.GetString(), m_nl, eol));
    Append(file, FormatString("%s V=%d%s", lines.GetString(), m_np, eol));
    if (CSurface::m_Type == SURFACE_PLANE) Append(file, FormatString(" Type= SURFACE_PLANE%s", eol));
    CBoundBox box;
    GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), box);
    // A surface without a grid leaves the box empty, and the three extent lines are then left out.
    if (!box.IsEmpty()) {
        const CString along = LoadResString(kExtentText);
        Append(file, FormatString("%s X= %5.2f%s", along.GetString(), box.XMax - box.XMin, eol));
        Append(file, FormatString("%s Y= %5.2f%s", along.GetString(), box.YMax - box.YMin, eol));
        Append(file, FormatString("%s Z= %5.2f%s", along.GetString(), box.ZMax - box.ZMin, eol));
    }
    // Lengths are in millimetres, and 100 square millimetres make one square centimetre: an area
    // of 2500 prints as 25.00.
    Append(file, FormatString("Square = %5.2f cm2%s", GetArea() / 100.0, eol));
    if (CMaterial* material = m_Face.GetMaterial(0)) material->DumpAsSource(file);
}

CMaterial* FreeSurfaceMaterial(CFigure* figure)
{
    auto* surface = DynamicDowncast<CFreeSurface>(figure);
    return surface ? surface->m_Face.GetMaterial(0) : nullptr;
}

void CFreeSurface::MarkInView(CView3d* view)
{
    if (!view) return;
    CPoint3d p, ds, dt;
    // Grid parameters start at 1, so (1, 1) is the first node.
    if (EvaluateD1(1, 1, p, ds, dt, 3) == 0) {
        // Arrows of one length whatever the grid's spacing.
        if (!ds.Normalize()) CurveAddArrow(view, p, ds, 0x0000FF, false);
        if (!dt.Normalize()) CurveAddArrow(view, p, dt, 0xFF0000, false);
    }
    SSurfacePoint at;
    if (PickSurfacePoint(view, CurveCursorViewPoint(view), at) == 0) CurveAddArrow(view, at.P, at.N, 0x00FFFF, false);
}

// How a solid answers the figure interface for drawing, picking, distances,
// bounding boxes, transforms and collections, and the inside tests the
// construction operations ask. A mesh solid (cells in its cell face)
// answers through its cells, a solid of faces through each face; the
// contours and dimensions follow.
#include "solids/solid.h"
#include "solids/inside_test.h"

#include "curves/figures/contour.h"
#include "curves/figures/curveview.h"
#include "curves/pointlist/draftprojection.h"
#include "curves/pointlist/lineenv.h"
#include "document/vexodoc.h"
#include "geometry/geomfunc.h"
#include "geometry/line2p.h"
#include "geometry/quadcell.h"
#include "geometry/selectprim.h"
#include "geometry/systemcoord.h"
#include "geometry/viewbridge.h"
#include "platform/messages.h"
#include "sketch/dimens.h"
#include "surfaces/surfview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// Start value of most searches and their answer when nothing is found. A real distance must stay
// below it, as NearestPoint takes anything from kNoHit upwards as a miss.
constexpr double kNoHit = 1e15;
// Larger than kNoHit, so a search that starts here would accept a face that merely reports kNoHit.
// PickLineInView needs its extra edge test for that reason.
constexpr double kNoHitFar = 1e20;

// A null view or an unset isPerspective hook counts as a parallel view, so callers need not test
// either first.
bool IsPerspective(const CView3d* view)
{
    const ViewProjectionHooks& hooks = GetViewProjectionHooks();
    return view && hooks.isPerspective && hooks.isPerspective(view);
}

// Distance from a point to an edge's polyline in space.
double DistanceToEdge(const CTrimLine& edge, const CPoint3d& p)
{
    // The nearest of the distances to the segments. With A = (0,0,0), B = (10,0,0) and p =
    // (13,4,0), u is 1.3, clamped to 1, and the distance is 5, measured to B. An edge without
    // nodes gives kNoHit, one with a single node the distance to that node.
    double best = kNoHit;
    const int n = edge.GetCount();
    for (int k = 0; k < n; ++k) {
        const CTrimPoint* a = edge.GetNode(k);
        const CPoint3d A(a->x, a->y, a->z);
        if (n == 1) return p.DistanceTo(A);
        if (k + 1 >= n) break;
        const CTrimPoint* b = edge.GetNode(k + 1);
        const CPoint3d B(b->x, b->y, b->z);
        const CPoint3d ab = B - A;
        const double len2 = ab.Dot(ab);
        // Two coinciding nodes give len2 = 0. u then stays 0 and the segment is measured as the
        // point A, without a division by zero.
        double u = len2 > 0.0 ? (p - A).Dot(ab) / len2 : 0.0;
        u = std::clamp(u, 0.0, 1.0);
        best = std::min(best, p.DistanceTo(A + ab * u));
    }
    return best;
}

CPoint3d PointOf(const CTrimPoint* p) { return {p->x, p->y, p->z}; }

// The plan (sheet) distance from p to an edge as a drawing view places it.
double PlacedDistanceToEdge(const CTrimLine& edge, const CDraftProjection& frame, const CPoint3d& p)
{
    const int n = edge.GetCount();
    if (n <= 0) return kNoHit;
    // Each node is placed once and kept as the start of the next segment. Only x and y are
    // compared afterwards, since the placed point is read on the sheet.
    CPoint3d prev = frame.Place(PointOf(edge.GetNode(0)));
    if (n == 1) return std::hypot(p.x - prev.x, p.y - prev.y);
    double best = kNoHit;
    for (int k = 1; k < n; ++k) {
        const CPoint3d next = frame.Place(PointOf(edge.GetNode(k)));
        best = std::min(best, DistPointSegment2d(p.x, p.y, prev.x, prev.y, next.x, next.y));
        prev = next;
    }
    return best;
}

// The contours' own answer when nearer than `best`: the record names the
// contour (SubKind) and keeps its element; a line is kind 10, a point the
// contour's kind raised past 10.
template <class Pick>
void PickContours(const std::vector<CContour*>& contours, bool lines, double& best, CSelectPrim* prim, Pick pick)
{
    // `best` comes in holding the nearest distance the faces gave, and a contour must be strictly
    // nearer, so a tie stays with the face. SubKind is the position in m_Contours, not an ID, and
    // goes stale when that list is reordered. `prim` must not be null.
    for (size_t i = 0; i < contours.size(); ++i) {
        CSelectPrim cp;
        const double d = pick(contours[i], &cp);
        if (d < best) {
            best = d;
            // The raised kind keeps contour records apart from face records, which stay below 10.
            // A contour point of kind 2 is stored as 12, and GetPoint takes the 10 off again
            // before it asks the contour.
            prim->Kind = lines ? WORD(10) : static_cast<WORD>(cp.Kind < 10 ? cp.Kind + 10 : cp.Kind);
            prim->SubKind = static_cast<int>(i);
            prim->Index = cp.Index;
            prim->SubIndex = cp.SubIndex;
        }
    }
}

}  // namespace

// ---- Display -------------------------------------------------------------------------

BOOL CSolid::IsShadedInView(CView3d* view)
{
    // Modes 0 and 8 are the unshaded ones, mode 7 leaves the choice to the view, and the rest are
    // shaded whatever the view says. The picking methods depend on this answer to know how face
    // distances are to be compared.
    if (m_RenderMode == 0 || m_RenderMode == 8) return 0;
    if (m_RenderMode == 7) return SurfaceViewRenderMode(view) != 0 ? 1 : 0;
    return 1;
}

void CSolid::Draw3D(CView3d* view)
{
    // Mode 7 is replaced by the view's own mode before the test for 8, so the cell face is given
    // neither the "ask the view" value nor an 8.
    int mode = m_RenderMode == 7 ? SurfaceViewRenderMode(view) : m_RenderMode;
    if (mode == 8) mode = 0;
    const bool highlighted = (m_Flags & FIG_HIGHLIGHTED) != 0;
    COLORREF colour = m_Color;
    if (highlighted) {
        colour = g_HighlightColor;
        // Mode 0 is kept when highlighted, so an unshaded solid stays unshaded and changes only
        // its colour.
        if (mode != 0) mode = 4;
    }
    for (CContour* c : m_Contours) c->Draw3D(view);
    if (HasNoFaces()) {
        // The cell face draws in the pass its material belongs to, wire
        // outlines included.
        if (m_CellFace.GetCellCount() > 0) m_CellFace.Draw(view, colour, mode);
    } else {
        // The local colour and mode reach only the cell face. Faces get just the highlight flag
        // and draw from their own state, which is why SetColor has to copy the colour into them.
        for (CSurface* f : m_Surface) f->Draw3D(view, highlighted ? 1 : 0);
    }
    DrawDimensions(view);
}

void CSolid::DrawDimensions(CView3d* view)
{
    // Draw3D calls this on each of its runs, and the test confines the dimension lines to the line
    // pass. A dimension appears when the whole solid is marked or when it is itself set to be
    // shown.
    if (!SurfaceIsLinePass()) return;
    const COLORREF colour = (m_Flags & FIG_HIGHLIGHTED) ? g_HighlightColor : m_Color;
    for (CDimens3D* d : m_Dimensions)
        if (m_Marked || d->m_Shown) d->DrawLines3D(view, colour, m_pDoc, m_PartID);
}

void CSolid::Draw2D(CView2d* view, CDC* dc, double x0, double y0, double k, double k2)
{
    // The device wrapper may come back null. The contours draw through dc itself and still appear
    // then, while the cell face and the faces are left out.
    if (m_SmartWall || !dc) return;
    const bool highlighted = (m_Flags & FIG_HIGHLIGHTED) != 0;
    const COLORREF colour = highlighted ? g_HighlightColor : m_Color;
    const std::unique_ptr<CDrawDC> device = CurveOpenDC(dc);
    if (device && m_CellFace.GetCellCount() > 0) m_CellFace.Draw2D(device.get(), colour, x0, y0, k, k);
    for (CContour* c : m_Contours) c->Draw2D(view, dc, x0, y0, k, k2);
    if (device)
        for (CSurface* f : m_Surface) f->Draw2D(highlighted ? 1 : 0, device.get(), x0, y0, k);
}

void CSolid::Draw3DEdges(CView3d* view)
{
    const COLORREF colour = (m_Flags & FIG_HIGHLIGHTED) ? g_HighlightColor : m_Color;
    if (m_CellFace.GetCellCount() > 0) m_CellFace.DrawEdges(colour);
    for (CContour* c : m_Contours) c->Draw3D(view);
    for (CSurface* f : m_Surface) f->DrawEdges(view, (m_Flags & FIG_HIGHLIGHTED) ? 1 : 0);
}

void CSolid::Draw3DDepth(CView3d* view)
{
    for (CSurface* f : m_Surface) f->DrawDepth(view);
    if (m_CellFace.GetCellCount() > 0) m_CellFace.DrawPolygons();
}

void CSolid::MarkInView(CView3d* view)
{
    // The mark makes DrawDimensions and DrawName show all the dimensions, not just those with
    // m_Shown set. The redraw is needed to bring them up, and is left out when there is no view or
    // document.
    m_Marked = 1;
    if (view && m_pDoc) m_pDoc->RedrawActiveView();
}

// Clears the mark without a redraw, so the extra dimensions stay on the screen until something
// else draws the view again.
void CSolid::Unmark() { m_Marked = 0; }

void CSolid::DrawName(CWnd* window)
{
    // The base runs before the tests for a missing window or a hidden solid, so those cases are
    // its own to handle. Only the dimension labels are held back here.
    CFigure::DrawName(window);
    if (!window || IsHidden()) return;
    const COLORREF colour = (m_Flags & FIG_HIGHLIGHTED) ? g_HighlightColor : m_Color;
    for (CDimens3D* d : m_Dimensions)
        if (m_Marked || d->m_Shown) d->DrawLabel(window, colour, m_pDoc, m_PartID);
}

int CSolid::RefineForView(CView3d* view)
{
    // Stops at the first face that answers non-zero and leaves the later ones untouched. A result
    // of 0 therefore means that each face was asked and none had anything to report.
    for (CSurface* f : m_Surface)
        if (f->BuildSilhouette(view)) return 1;
    return 0;
}

void CSolid::Reverse()
{
    // Cells and faces are turned together, so a solid that holds both keeps its normals
    // consistent.
    m_CellFace.FlipNormals();
    for (CSurface* f : m_Surface) f->FlipNormals();
}

int CSolid::RefreshForView(CView3d* view)
{
    // A hidden solid answers 0 without asking its faces. Otherwise the first face that reports a
    // change ends the loop, as in RefineForView.
    if (IsHidden()) return 0;
    for (CSurface* f : m_Surface)
        if (f->RefreshForView(view)) return 1;
    return 0;
}

void CSolid::SetColor(COLORREF color)
{
    m_Color = color;
    // Faces and contours hold copies of the colour, so writing m_Color alone would leave them
    // drawn in the old one. The cell face needs no copy, since it is handed the colour at each
    // draw.
    for (CSurface* f : m_Surface) f->m_Color = color;
    for (CContour* c : m_Contours) c->SetColor(color);
}

void CSolid::SetLayer(DWORD layer)
{
    m_Layer = layer;
    for (CContour* c : m_Contours) c->m_Layer = layer;
}

void CSolid::SetMaterial(CMaterial* material)
{
    // A null material is ignored, so the parts keep the one they have.
    if (!material) return;
    m_CellFace.SetMaterial(material);
    for (CSurface* f : m_Surface) f->SetMaterial(material);
}

// ---- Picking and distances ---------------------------------------------------------------

int CSolid::ChooseFace(const CPoint3d& p, CView3d* view, double& value)
{
    // The view decides which face wins. In a shaded parallel view the largest value does,
    // otherwise the smallest: for faces answering 3 and 7 the first case chooses 7, the second 3.
    // `value` starts at the losing extreme, so without a winner it stays at -1e15 or 1e15 and the
    // result is -1. Equal values keep the earlier face.
    const bool shaded = IsShadedInView(view) != 0;
    const bool far = shaded && !IsPerspective(view);
    value = far ? -kNoHit : kNoHit;
    int chosen = -1;
    for (size_t i = 0; i < m_Surface.size(); ++i) {
        const double d = m_Surface[i]->DistanceInView(p, view);
        if (far ? d > value : d < value) {
            value = d;
            chosen = static_cast<int>(i);
        }
    }
    return chosen;
}

double CSolid::DistanceInView(const CPoint3d& p, CView3d* view)
{
    const int shaded = IsShadedInView(view);
    // A mesh solid is measured by its cells alone, and its contours are not asked.
    if (IsMeshSolid()) return m_CellFace.DistanceInView(p, view, shaded);
    double value = 0.0;
    ChooseFace(p, view, value);
    // Contours join only in the unshaded case, where the smallest value wins for faces too. In a
    // shaded parallel view ChooseFace keeps the largest value, and a minimum taken over it would
    // put a contour in place of the chosen face.
    if (!shaded)
        for (CContour* c : m_Contours) value = std::min(value, c->DistanceInView(p, view));
    return value;
}

double CSolid::DistanceToSurface(const CPoint3d& p, CView3d* view)
{
    // The shaded flag is passed as 0 whatever the render mode, so the answer does not change with
    // it. For the faces the same holds because their outline is measured instead of
    // DistanceInView.
    if (IsMeshSolid()) return m_CellFace.DistanceInView(p, view, 0);
    double best = kNoHit;
    for (CSurface* f : m_Surface) best = std::min(best, f->DistanceToOutline(p, view));
    for (CContour* c : m_Contours) best = std::min(best, c->DistanceInView(p, view));
    return best;
}

CSurface* CSolid::FindSurfaceInView(const CPoint3d& p, CView3d* view)
{
    double value = 0.0;
    const int i = ChooseFace(p, view, value);
    return i < 0 ? nullptr : m_Surface[static_cast<size_t>(i)];
}

CSurface* CSolid::PickSurface(CView3d* view)
{
    CSurface* face = FindSurfaceInView(CurveCursorViewPoint(view), view);
    // Selections made earlier are left standing, so repeated picks add up until ClearFaceSelection
    // resets them.
    if (face) face->m_Selected = 1;
    return face;
}

void CSolid::ClearFaceSelection()
{
    for (CSurface* f : m_Surface) f->m_Selected = 0;
    Unhighlight();
}

double CSolid::PickFaceInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim)
{
    // The local record stands in for a null `prim`, so a caller that wants only the distance can
    // pass none. The figure and both kinds are set before the search, and no stale value survives.
    CSelectPrim local;
    CSelectPrim& out = prim ? *prim : local;
    out.SetFigure(this);
    out.Kind = 0;
    out.SubKind = 0;
    if (IsMeshSolid()) {
        out.Kind = 1;
        return m_CellFace.DistanceInView(p, view, IsShadedInView(view));
    }
    double value = 0.0;
    const int i = ChooseFace(p, view, value);
    // When no face wins, the record still names the first face. The returned value, still 1e15 or
    // -1e15, is what tells a miss, not SubKind.
    if (!m_Surface.empty()) out.SubKind = static_cast<int>(m_Surface[static_cast<size_t>(i < 0 ? 0 : i)]->ID);
    return value;
}

double CSolid::PickLineInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim)
{
    double best = kNoHitFar;
    // Without a record nothing is searched, and the caller gets the far value, as it also does
    // when neither face nor contour offers a line.
    if (!prim) return best;
    prim->SetFigure(this);
    if (IsMeshSolid()) {
        prim->Kind = 1;
        return m_CellFace.PickEdgeInView(p, view, *prim);
    }
    prim->Kind = 2;
    for (CSurface* f : m_Surface) {
        double d = kNoHit;
        const int index = f->NearestEdge(p, view, d);
        // A face without a usable edge may leave d at kNoHit, which is still below the starting
        // kNoHitFar. The GetEdge test keeps such a face out and guards the access to the edge's ID
        // below.
        if (d < best && f->GetEdge(index)) {
            best = d;
            prim->Kind = 2;
            // Face and edge are recorded by ID, not by position, because GetLine looks both up by
            // ID.
            prim->SubKind = static_cast<int>(f->ID);
            prim->Index = f->GetEdge(index)->ID;
            prim->SubIndex = 0;
        }
    }
    PickContours(m_Contours, true, best, prim,
                 [&](CContour* c, CSelectPrim* cp) { return c->PickLineInView(p, view, cp); });
    return best;
}

double CSolid::DistanceInDraftView(const CPoint3d& p, const CDraftProjection* frame)
{
    if (!frame) return kNoHit;
    double best = kNoHit;
    for (CSurface* f : m_Surface) {
        // Edges are made on demand. Without this a solid that has not been drawn yet would seem to
        // have none and would be missed.
        if (f->GetEdgeCount() == 0) f->BuildEdges();
        for (int k = 0; k < f->GetEdgeCount(); ++k)
            if (const CTrimLine* e = f->GetEdge(k)) best = std::min(best, PlacedDistanceToEdge(*e, *frame, p));
    }
    for (CContour* c : m_Contours) best = std::min(best, c->DistanceInDraftView(p, frame));
    return best;
}

double CSolid::PickLineInDraftView(const CPoint3d& p, const CDraftProjection* frame, CSelectPrim* prim)
{
    double best = kNoHitFar;
    if (!prim || !frame) return best;
    prim->SetFigure(this);
    // Kind 2 stands for a face edge and is set before the search, so on a miss the record names
    // the solid but no new edge.
    prim->Kind = 2;
    for (CSurface* f : m_Surface) {
        if (f->GetEdgeCount() == 0) f->BuildEdges();
        for (int k = 0; k < f->GetEdgeCount(); ++k) {
            const CTrimLine* e = f->GetEdge(k);
            // Only edges of exactly two nodes count as straight lines here. Longer polylines are
            // passed over, though DistanceInDraftView does measure them.
            if (!e || e->GetCount() != 2) continue;
            // An edge seen end on is a point on the sheet, not a line.
            const CPoint3d a = frame->Place(PointOf(e->GetNode(0)));
            const CPoint3d b = frame->Place(PointOf(e->GetNode(1)));
            if (std::hypot(b.x - a.x, b.y - a.y) < 1e-9) continue;
            const double d = DistPointSegment2d(p.x, p.y, a.x, a.y, b.x, b.y);
            if (d < best) {
                best = d;
                prim->Kind = 2;
                prim->SubKind = static_cast<int>(f->ID);
                prim->Index = e->ID;
                prim->SubIndex = 0;
            }
        }
    }
    PickContours(m_Contours, true, best, prim,
                 [&](CContour* c, CSelectPrim* cp) { return c->PickLineInDraftView(p, frame, cp); });
    return best;
}

double CSolid::PickPointInDraftView(const CPoint3d& p, const CDraftProjection* frame, CSelectPrim* prim)
{
    // A missing record or frame returns kNoHitFar, while a search that finds nothing returns
    // kNoHit. A caller testing for a miss should accept anything from kNoHit upwards.
    if (!prim || !frame) return kNoHitFar;
    prim->SetFigure(this);
    double best = kNoHit;
    for (CSurface* f : m_Surface) {
        if (f->GetEdgeCount() == 0) f->BuildEdges();
        for (int k = 0; k < f->GetEdgeCount(); ++k) {
            const CTrimLine* e = f->GetEdge(k);
            if (!e) continue;
            for (int i = 0; i < e->GetCount(); ++i) {
                const CPoint3d q = frame->Place(PointOf(e->GetNode(i)));
                const double d = std::hypot(p.x - q.x, p.y - q.y);
                if (d < best) {
                    best = d;
                    prim->Kind = 2;
                    prim->SubKind = static_cast<int>(f->ID);
                    prim->Index = e->ID;
                    // SubIndex is the node's position along the edge, so the record holds face ID,
                    // edge ID and node number.
                    prim->SubIndex = i;
                }
            }
        }
    }
    PickContours(m_Contours, false, best, prim,
                 [&](CContour* c, CSelectPrim* cp) { return c->PickPointInDraftView(p, frame, cp); });
    return best;
}

// Measures in space, without a view, and looks at the faces' edges only: cells and contours are
// not searched. NearestPoint builds on this.
double CSolid::PickLine(const CPoint3d& p, CSelectPrim* prim)
{
    double best = kNoHit;
    if (!prim) return best;
    prim->SetFigure(this);
    prim->Kind = 2;
    for (CSurface* f : m_Surface) {
        // The edges are built first: the answer must not depend on whether
        // the solid happened to be drawn before.
        if (f->GetEdgeCount() == 0) f->BuildEdges();
        for (int k = 0; k < f->GetEdgeCount(); ++k) {
            const CTrimLine* e = f->GetEdge(k);
            // A null edge is given kNoHit, which can never be below `best`. The branch that reads
            // e->ID is therefore entered only with a real edge.
            const double d = e ? DistanceToEdge(*e, p) : kNoHit;
            if (d < best) {
                best = d;
                prim->SubKind = static_cast<int>(f->ID);
                prim->Index = e->ID;
            }
        }
    }
    return best;
}

double CSolid::FindNearestOnFaces(const CPoint3d& p, CView3d* view, CSelectPrim& prim)
{
    // Unlike the Pick methods, this stores positions: SubKind is the index in m_Surface and Index
    // the edge's number in the face. Such a record must not go to GetLine or GetPoint, which look
    // up IDs. The record's figure and Kind are left as they came.
    double best = kNoHit;
    for (size_t i = 0; i < m_Surface.size(); ++i) {
        double d = kNoHit;
        const int edge = m_Surface[i]->NearestEdge(p, view, d);
        if (d < best) {
            best = d;
            prim.SubKind = static_cast<int>(i);
            prim.Index = edge;
        }
    }
    return best;
}

double CSolid::PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim)
{
    if (!prim) return kNoHitFar;
    prim->SetFigure(this);
    if (HasNoFaces()) {
        prim->Kind = 1;
        return m_CellFace.PickVertexNearCursor(p, view, *prim);
    }
    double best = kNoHit;
    // The node pick takes its cursor as a plain pair, so only x and y are handed on.
    const double cursor[2] = {p.x, p.y};
    for (CSurface* f : m_Surface) {
        CSelectPrim fp;
        double d = f->PickEdgePointInView(p, view, fp);
        CSelectPrim np;
        const double dn = f->PickNodeInView(cursor, view, np);
        // Each face offers two candidates, a point of its edges and a node of its grid, and the
        // nearer one stands for the face. On a tie the edge point is kept. Kind is copied from the
        // winner, since the two sorts are told apart by it.
        if (dn < d) {
            d = dn;
            fp = np;
        }
        if (d < best) {
            best = d;
            prim->Kind = fp.Kind;
            prim->Index = fp.Index;
            prim->SubIndex = fp.SubIndex;
            prim->SubKind = static_cast<int>(f->ID);
        }
    }
    PickContours(m_Contours, false, best, prim,
                 [&](CContour* c, CSelectPrim* cp) { return c->PickPointInView(p, view, cp); });
    return best;
}

double CSolid::PickPoint(const CPoint3d& p, CSelectPrim* prim)
{
    if (!prim) return kNoHit;
    prim->SetFigure(this);
    double best = kNoHit;
    for (CSurface* f : m_Surface) {
        int edgeId = 0, index = 0;
        // The face gives back the ID of the edge and the point's index on it, and both go into the
        // record unchanged.
        const double d = f->PickEdgePoint(p, edgeId, index);
        if (d < best) {
            best = d;
            prim->Kind = 2;
            prim->Index = edgeId;
            prim->SubIndex = index;
            prim->SubKind = static_cast<int>(f->ID);
        }
    }
    PickContours(m_Contours, false, best, prim,
                 [&](CContour* c, CSelectPrim* cp) { return c->PickPoint(p, cp); });
    return best;
}

int CSolid::GetPoint(const CSelectPrim* prim, CPoint3d& out)
{
    // Decodes the records the pick methods write: Kind 1 belongs to the cell face, other kinds
    // below 10 to the face whose ID is SubKind, and from 10 upwards to the contour at position
    // SubKind. A missing record, another figure's record or an unknown face or contour gives 1,
    // the failure result.
    if (!prim) return 1;
    if (prim->ID != m_ID) {
        ErrorBox("prim->ID!=m_ID!");
        return 1;
    }
    if (prim->Kind == 1) return m_CellFace.GetVertexOfPrim(*prim, out);
    if (prim->Kind < 10) {
        CSurface* face = GetSurfaceById(static_cast<DWORD>(prim->SubKind));
        return face ? face->GetPrimPoint(*prim, out) : 1;
    }
    // SubKind is a position here, so it is checked against the present number of contours before
    // it is used as an index.
    if (prim->SubKind < 0 || prim->SubKind >= GetContourCount()) return 1;
    // The contour gets a copy addressed to itself with the 10 taken off, so the caller's record is
    // left as it was.
    CSelectPrim cp = *prim;
    CContour* c = m_Contours[static_cast<size_t>(prim->SubKind)];
    cp.SetFigure(c);
    cp.Kind = static_cast<WORD>(prim->Kind - 10);
    cp.Index = prim->Index;
    cp.SubIndex = prim->SubIndex;
    return c->GetPoint(&cp, out);
}

int CSolid::GetLine(const CSelectPrim* prim, CPoint3d& a, CPoint3d& b)
{
    // Returns 0 with both end points set, or 1 when the record does not lead to a line. On the
    // failures decided here a and b are not touched.
    if (!prim) return 1;
    if (prim->ID != m_ID) {
        ErrorBox("line->ID!=m_ID!");
        return 1;
    }
    if (prim->Kind == 1) return m_CellFace.GetEdgeOfPrim(*prim, a, b);
    if (prim->Kind == 10) {
        if (prim->SubKind < 0 || prim->SubKind >= GetContourCount()) return 1;
        CContour* c = m_Contours[static_cast<size_t>(prim->SubKind)];
        CSelectPrim cp;
        cp.SetFigure(c);
        cp.Index = prim->Index;
        cp.SubIndex = prim->SubIndex;
        return c->GetLine(&cp, a, b);
    }
    CSurface* face = GetSurfaceById(static_cast<DWORD>(prim->SubKind));
    if (!face) return 1;
    const CTrimLine* edge = face->FindEdgeById(prim->Index);
    // The two end points are the edge's first two nodes, so an edge with fewer is refused, and for
    // a longer polyline the answer is its first segment.
    if (!edge || edge->GetCount() < 2) return 1;
    const CTrimPoint* p = edge->GetNode(0);
    const CTrimPoint* q = edge->GetNode(1);
    a = CPoint3d(p->x, p->y, p->z);
    b = CPoint3d(q->x, q->y, q->z);
    return 0;
}

void CSolid::NearestPoint(const CPoint3d& p, CPoint3d& out)
{
    // `out` begins as p, so whenever no edge is found, GetLine fails or the line has no length,
    // the caller gets its own point back.
    out = p;
    CSelectPrim prim;
    if (PickLine(p, &prim) >= kNoHit) return;
    CPoint3d a, b;
    if (GetLine(&prim, a, b)) return;
    const CPoint3d ab = b - a;
    const double len2 = ab.Dot(ab);
    if (len2 <= 0.0) return;
    // The foot of the perpendicular on the endless line, without the clamping DistanceToEdge does.
    // With a = (0,0,0), b = (10,0,0) and p = (13,4,0) it gives (13,0,0), past the end b.
    out = a + ab * ((p - a).Dot(ab) / len2);
}

int CSolid::PickCellInView(const CPoint3d& p, CView3d* view) { return m_CellFace.PickCellInView(p, view); }

CFace* CSolid::GetFaceOfPrim(CSelectPrim prim)
{
    // The pointer leads into this solid, which keeps ownership: it must not be deleted and is good
    // only as long as the face exists. An unknown face ID gives null.
    if (prim.Kind == 1) return &m_CellFace;
    CSurface* face = GetSurfaceById(static_cast<DWORD>(prim.SubKind));
    return face ? &face->GetFace() : nullptr;
}

void CSolid::GetPlaneAt(CView3d* view, CPlane& plane, CSelectPrim& prim)
{
    prim.SetFigure(this);
    prim.Kind = 0;
    const CPoint3d cursor = CurveCursorViewPoint(view);
    if (IsMeshSolid()) {
        const int cell = m_CellFace.PickCellInView(cursor, view);
        // On a miss the plane is not written and Kind stays 0, so a caller can set a default plane
        // beforehand.
        if (cell < 0) return;
        plane = m_CellFace.GetCell(cell)->m_Plane;
        prim.Kind = 1;
        // For a mesh solid SubKind is the number of the cell, while for a solid of faces it is the
        // face's ID. Kind tells which of the two it is.
        prim.SubKind = cell;
        return;
    }
    if (CSurface* face = FindSurfaceInView(cursor, view)) {
        prim.SubKind = static_cast<int>(face->ID);
        face->GetMainPlane(plane);
    }
}

void CSolid::GetPlane(CPlane& plane)
{
    if (IsMeshSolid()) {
        // Reading cell 0 relies on IsMeshSolid being true only when there are cells. Otherwise the
        // first face gives the plane, and with no face at all the caller's plane is left as it
        // was.
        plane = m_CellFace.GetCell(0)->m_Plane;
        return;
    }
    if (!m_Surface.empty()) m_Surface.front()->GetMainPlane(plane);
}

BOOL CSolid::IsInsideRect(const CPoint3d& a, const CPoint3d& b, CView3d* view)
{
    if (HasNoFaces()) {
        const double pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z};
        return m_CellFace.IsInViewRect(pa, pb, view) ? TRUE : FALSE;
    }
    // One face that answers yes settles it, and the remaining ones are not asked.
    for (CSurface* f : m_Surface)
        if (f->IsInViewRect(a, b, view)) return TRUE;
    return FALSE;
}

BOOL CSolid::IntersectsBox(const CPoint3d& a, const CPoint3d& b)
{
    if (HasNoFaces()) return m_CellFace.IntersectsBox(a, b) ? TRUE : FALSE;
    for (CSurface* f : m_Surface)
        if (f->IntersectsBox(a, b)) return TRUE;
    return FALSE;
}

// ---- Bounding boxes --------------------------------------------------------------------

void CSolid::GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box)
{
    box = CBoundBox();
    auto widen = [&box](const CBoundBox& b) {
        // An empty box has no corners worth adding, and its limits would stretch the result, so
        // parts without extent are skipped.
        if (b.IsEmpty()) return;
        box.AddPoint(CPoint3d(b.XMin, b.YMin, b.ZMin));
        box.AddPoint(CPoint3d(b.XMax, b.YMax, b.ZMax));
    };
    // A figure's extent takes each point to x X + y Y + z Z (the view's
    // axes are the columns of its matrix); faces measure dot products with
    // the axes they are given, so they are given the rows.
    const CPoint3d O(0, 0, 0), Xr(X.x, Y.x, Z.x), Yr(X.y, Y.y, Z.y), Zr(X.z, Y.z, Z.z);
    // Example: X = (0,1,0), Y = (-1,0,0), Z = (0,0,1) take the point (2,3,0) to 2X + 3Y =
    // (-3,2,0). The rows are Xr = (0,-1,0) and Yr = (1,0,0), and their dot products with the point
    // give the same -3 and 2.
    if (m_CellFace.GetCellCount() > 0) {
        CBoundBox b;
        m_CellFace.GetBoundBoxCS(O, Xr, Yr, Zr, b);
        widen(b);
    }
    for (CSurface* f : m_Surface) {
        CBoundBox b;
        f->GetBoundBoxCS(O, Xr, Yr, Zr, b);
        widen(b);
    }
    // The corners are derived from the limits, so they are brought up to date only after the last
    // part has widened the box.
    box.UpdateCorners();
}

void CSolid::GetBoundBox(CBoundBox& box)
{
    // The same gathering along the world axes. Contours and dimensions do not widen the box, so a
    // solid with neither cells nor faces gives an empty one.
    box = CBoundBox();
    auto widen = [&box](const CBoundBox& b) {
        if (b.IsEmpty()) return;
        box.AddPoint(CPoint3d(b.XMin, b.YMin, b.ZMin));
        box.AddPoint(CPoint3d(b.XMax, b.YMax, b.ZMax));
    };
    if (m_CellFace.GetCellCount() > 0) {
        CBoundBox b;
        m_CellFace.GetBoundBox(b);
        widen(b);
    }
    for (CSurface* f : m_Surface) {
        CBoundBox b;
        f->GetBoundBox(b);
        widen(b);
    }
    box.UpdateCorners();
}

void CSolid::AppendBoundBox(CArray<CBoundBox*>* boxes)
{
    if (!boxes) return;
    // Element kind 0 leaves the work to the base; the other kinds add one box per face instead of
    // one round the whole solid.
    if (m_ElementKind == 0) {
        CFigure::AppendBoundBox(boxes);
        return;
    }
    // Walls and roofs occupy their thickness behind each face.
    for (CSurface* f : m_Surface) {
        CFace slab;
        slab.CopyFrom(f->GetFace());
        // The slab is a copy of the face pushed 400 against its normals, with the face itself
        // added again. For a face at z = 1000 with its normal upwards the copy lies at 600, and
        // the box spans z from 600 to 1000.
        slab.OffsetAlongNormals(-400.0);
        slab.Append(f->GetFace());
        // The array receives raw pointers and nothing here keeps or deletes them, so freeing the
        // boxes falls to whoever owns the array.
        auto* box = new CBoundBox;
        slab.GetBoundBox(*box);
        box->UpdateCorners();
        boxes->Add(box);
    }
}

// ---- Transforms ---------------------------------------------------------------------------

void CSolid::Move(const CPoint3d& dir, double t)
{
    // Each part holds its own coordinates and has to be shifted by itself. A new kind of part
    // needs its own line here, or it stays behind when the solid moves.
    CFigure::Move(dir, t);
    m_CellFace.Move(dir, t);
    for (CSurface* f : m_Surface) f->Move(dir, t);
    for (CContour* c : m_Contours) c->Move(dir, t);
    for (CDimens3D* d : m_Dimensions) d->Move(dir, t);
    MoveClones(dir, t);
}

void CSolid::MoveTo(const CPoint3d& from, const CPoint3d& to)
{
    CPoint3d dir;
    // Splits the way into a unit direction and a length, the form Move expects: from (0,0,0) to
    // (3,4,0) gives (0.6,0.8,0) and 5. A way of practically no length has no direction, so it ends
    // here.
    const double len = dir.SetUnitDirectionLen(from, to);
    if (len < 1e-12) return;
    Move(dir, len);
}

void CSolid::Rotate(const CPoint3d& a, const CPoint3d& b, double angle)
{
    // The figure base turns the frame and then the geometry about the same
    // axis by the same angle (right-handed about a to b), through this
    // solid's GeometryToCS; so the faces, contours and dimensions follow the
    // frame exactly as every other figure's geometry does.
    if (std::fabs(angle) < 1e-6 || Distance3d(a, b) < 1e-6) return;
    // The parts must not be turned here as well, for the base call already reaches them and they
    // would turn twice. Only the clones need a call of their own.
    CFigure::Rotate(a, b, angle);
    RotateClones(a, b, angle);
}

void CSolid::Scale(const CPoint3d& c, double kx, double ky, double kz)
{
    CFigure::Scale(c, kx, ky, kz);
    m_CellFace.Scale(c, kx, ky, kz);
    for (CSurface* f : m_Surface) f->Scale(c, kx, ky, kz);
    for (CContour* ct : m_Contours) ct->Scale(c, kx, ky, kz);
    for (CDimens3D* d : m_Dimensions) {
        d->m_P1.ScaleAbout(c, kx, ky, kz);
        d->m_P2.ScaleAbout(c, kx, ky, kz);
        CPoint3d e1, e2;
        d->GetDimensionLine(e1, e2, 2.0);
    }
}

void CSolid::MirrorLocalZ()
{
    CFigure::MirrorLocalZ();
    m_CellFace.MirrorZ();
    for (CSurface* f : m_Surface) f->MirrorZ();
    for (CContour* c : m_Contours) c->MirrorLocalZ();
}

void CSolid::GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CFigure::GeometryToCS(o, X, Y, Z);
    BodyToCS(o, X, Y, Z);
}

void CSolid::GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CFigure::GeometryFromCS(o, X, Y, Z);
    BodyFromCS(o, X, Y, Z);
}

namespace {

// A system whose axes run left-handed maps a body onto its mirror image.
bool LeftHanded(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) { return X.Cross(Y).Dot(Z) < 0.0; }

// The faces of such an image: the cells' normals were carried as vectors
// and point out of it already; the normal each grid gives has turned
// inside out, and the face's flag brings it back.
template <class Faces>
void TurnFaceSides(Faces& faces)
{
    // The flag is toggled, not set, so two left-handed passes cancel out. Going into a system and
    // back with the same axes leaves each face as it was.
    for (CSurface* f : faces) f->m_Flip = f->m_Flip ? 0 : 1;
}

}  // namespace

void CSolid::BodyToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    m_CellFace.ToCS(o, X, Y, Z);
    for (CSurface* f : m_Surface) f->ToLocalAxes(o, X, Y, Z);
    for (CContour* c : m_Contours) c->GeometryToCS(o, X, Y, Z);
    for (CDimens3D* d : m_Dimensions) d->ToLocalAxes(o, X, Y, Z);
    // Example: X = (1,0,0), Y = (0,1,0), Z = (0,0,-1). X cross Y is (0,0,1), its dot product with
    // Z is -1, and the faces are turned.
    if (LeftHanded(X, Y, Z)) TurnFaceSides(m_Surface);
}

void CSolid::BodyFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    m_CellFace.FromCS(o, X, Y, Z);
    for (CSurface* f : m_Surface) f->ToWorldAxes(o, X, Y, Z);
    for (CContour* c : m_Contours) c->GeometryFromCS(o, X, Y, Z);
    for (CDimens3D* d : m_Dimensions) d->ToWorldAxes(o, X, Y, Z);
    // The same test on the same axes as in BodyToCS, so the way back undoes the turn made on the
    // way in. Changing one of the two without the other would break the round trip.
    if (LeftHanded(X, Y, Z)) TurnFaceSides(m_Surface);
}

int CSolid::MoveKnot(const CSelectPrim* prim, const CPoint3d& p, CView3d*)
{
    // The record must hold the face's ID in SubKind and the node's number in SubIndex, as
    // CollectKnotsInRect writes them. Anything that cannot be found gives 1 and changes nothing.
    if (!prim) return 1;
    CSurface* face = GetSurfaceById(static_cast<DWORD>(prim->SubKind));
    if (!face) return 1;
    SSurfaceNode* node = face->GetNode(prim->SubIndex);
    if (!node) return 1;
    node->SetPoint(p);
    // Whatever was derived from the old node position has to go: the surface is rebuilt first,
    // then edges, outline and tessellation are dropped. Left in place, they would still show and
    // pick the old shape.
    face->Rebuild(0);
    face->ClearEdges();
    face->ClearOutline();
    face->m_Tessellated = 0;
    return 0;
}

void CSolid::CollectKnotsInRect(const CPoint3d& a, const CPoint3d& b, CView3d* view, CArray<CSelectPrim>* out)
{
    if (!out) return;
    for (CSurface* face : m_Surface) {
        // The nodes are numbered through as one row, from 0 to m_np * m_nl - 1, and this number
        // becomes the SubIndex that MoveKnot reads.
        const int count = face->m_np * face->m_nl;
        for (int k = 0; k < count; ++k) {
            const SSurfaceNode* node = face->GetNode(k);
            if (!node || !node->Point().IsInViewRect3d(&a.x, &b.x, view)) continue;
            CSelectPrim knot(static_cast<CFigure*>(this));
            knot.Kind = 0;
            knot.SubKind = static_cast<int>(face->ID);
            knot.SubIndex = k;
            // `out` may already hold knots from earlier calls. Comparing with the whole array
            // keeps each knot in it once, so overlapping rectangles can be collected one after the
            // other.
            bool known = false;
            for (INT_PTR i = 0; i < out->GetSize() && !known; ++i) known = (*out)[i] == knot;
            if (!known) out->Add(knot);
        }
    }
}

void CSolid::SetCellPoint(int vertex, int cell, const CPoint3d& p) { m_CellFace.SetVertex(vertex, cell, p); }

BOOL CSolid::PushPartLevel(WORD level)
{
    // A failure is remembered but does not stop the loop, so the remaining parts still receive the
    // level and do not fall out of step with each other.
    BOOL failed = FALSE;
    for (CDimens3D* d : m_Dimensions)
        if (d->PushPartLevel(level)) failed = TRUE;
    if (CFigure::PushPartLevel(level)) failed = TRUE;
    m_CellFace.PushPartLevel(level);
    for (CSurface* f : m_Surface) f->m_Face.PushPartLevel(level);
    return failed;
}

// ---- Collections ---------------------------------------------------------------------------

void CSolid::CollectFaces(CPtrArray* faces)
{
    // The array gets pointers into the solid, not copies. They are lost when a face is removed or
    // the solid is deleted, and the receiver must not free them.
    if (!faces) return;
    if (m_CellFace.GetCellCount() > 0) faces->Add(&m_CellFace);
    for (CSurface* f : m_Surface) faces->Add(&f->GetFace());
}

void CSolid::CollectFacePrims(CArray<CSelectPrim>* prims)
{
    if (!prims) return;
    // A mesh solid counts as one face and gives a single record of Kind 1. Otherwise each face
    // gives one of Kind 0 with its ID, the same form PickFaceInView writes.
    if (IsMeshSolid()) {
        CSelectPrim p;
        p.SetFigure(this);
        p.Kind = 1;
        prims->Add(p);
        return;
    }
    for (CSurface* f : m_Surface) {
        CSelectPrim p;
        p.SetFigure(this);
        p.Kind = 0;
        p.SubKind = static_cast<int>(f->ID);
        prims->Add(p);
    }
}

// ---- Inside tests ---------------------------------------------------------------------------

namespace {

// Rays along directions no axis-aligned edge or face lies along, so that a
// ray grazing an edge, running along a face or through a corner (where it
// may touch the solid without entering it) is unlikely; three of them vote.
// A single ray towards a fixed far corner grazed the edges of drawn blocks
// for whole families of points.
const CPoint3d kInsideRays[] = {CPoint3d(0.5773, 0.6111, 0.5418), CPoint3d(-0.6387, 0.4521, 0.6226),
                                CPoint3d(0.3981, -0.7302, 0.5552)};
// The ray is really a segment of this length, so the solid has to lie within that reach of the
// point.
constexpr double kInsideRayLength = 1e9;

}  // namespace

// With an empty box list no face can be skipped, so each ray is tested against all of them.
int CSolid::IsPointInside(const CPoint3d& p) { return IsPointInsideBoxed(*this, p, {}); }

namespace {

// Whether no crossing of the line from p along dir with cells inside the
// box can count for a ray from p: every such crossing lies farther back
// than the ray's start allows, or the line passes the box by. The box is
// widened well past the rounding of a crossing point (a crossing is
// computed a hair off its cell).
bool RayPassesBox(const CPoint3d& p, const CPoint3d& dir, const CBoundBox& box, double behind)
{
    // False is the cautious answer throughout: the face is then simply tested. True is given only
    // when the box is proved to be missed, because a wrong true would lose a crossing and upset
    // the count.
    if (box.IsEmpty()) return false;
    const double lo[3] = {box.XMin, box.YMin, box.ZMin}, hi[3] = {box.XMax, box.YMax, box.ZMax};
    const double at[3] = {p.x, p.y, p.z}, d[3] = {dir.x, dir.y, dir.z};
    double size = 1.0;
    for (int k = 0; k < 3; ++k) size = std::max({size, std::fabs(lo[k]), std::fabs(hi[k]), std::fabs(at[k])});
    if (!(size < 1e12)) return false;
    // The margin grows with the coordinates, as rounding does: at a size of 10000 it is 0.001 +
    // 0.01 = 0.011.
    const double margin = 1e-3 + 1e-6 * size;
    const double length2 = dir.Dot(dir);
    // Written as a negation so that a NaN ends in false as well. The length must not be near zero,
    // since the next step divides by it.
    if (!(length2 > 0.5)) return false;
    // The stretch of the line ahead of the start, as multiples of dir.
    double from = -(behind + margin) / length2, to = 1e300;
    for (int k = 0; k < 3; ++k) {
        // Dividing by a small component would magnify the rounding, so directions almost parallel
        // to a box side are not judged.
        if (!(std::fabs(d[k]) > 0.1)) return false;
        // The multiples of dir at which the line meets the two widened sides. For a negative
        // component they come in reverse order, hence the swap.
        double a = (lo[k] - margin - at[k]) / d[k], b = (hi[k] + margin - at[k]) / d[k];
        if (a > b) std::swap(a, b);
        from = std::max(from, a);
        to = std::min(to, b);
    }
    // `from` only rises and `to` only falls, so once they cross no common stretch is left. From p
    // = (0,0,0) along the first ray, a box with x between -20 and -10 brings `to` down to about
    // -17.3 while `from` is at least -0.002, so the box is passed by.
    return from > to;
}

}  // namespace

// Counts the crossings of each ray; an odd number votes for inside and the majority decides.
// faceBoxes[i] must belong to m_Surface[i] and enclose the face where it lies now, since an
// outdated box could drop real crossings. Faces past the end of the list are always tested.
int IsPointInsideBoxed(CSolid& solid, const CPoint3d& p, const std::vector<CBoundBox>& faceBoxes)
{
    // Crossings farther back along the ray than this do not count.
    constexpr double kBehind = 0.001;
    constexpr int kRays = static_cast<int>(std::size(kInsideRays));
    // With three rays, two votes end it (4 > 3), and so do two rays without a vote, as the one
    // left could only reach 2 * 1 <= 3. The third ray is cast only when the first two disagree.
    int votes = 0, cast = 0;
    std::vector<CPoint3d> all, hits;
    for (const CPoint3d& dir : kInsideRays) {
        // Once the rays left cannot turn the vote, they are not cast.
        if (2 * votes > kRays || 2 * (votes + kRays - cast) <= kRays) break;
        ++cast;
        const CPoint3d far = p + dir * kInsideRayLength;
        // Crossings are gathered over every face together: where the ray
        // passes through an edge or a corner that faces share, the crossing
        // counts once.
        all.clear();
        auto take = [&](const CFace& face) {
            face.RayHits(p, far, hits);
            for (const CPoint3d& h : hits) {
                // Only crossings on the ray from the point outwards count.
                if ((h - p).Dot(dir) < -kBehind) continue;
                // Two faces that share an edge both report the crossing when a ray goes through
                // it. Counted twice it would make the number even and turn an inside point into an
                // outside one.
                bool known = false;
                for (const CPoint3d& a : all)
                    if (a.DistanceTo(h) < CFace::kSameHit) {
                        known = true;
                        break;
                    }
                if (!known) all.push_back(h);
            }
        };
        // The cell face has no box in the list and is therefore tested with every ray that is
        // cast.
        if (solid.m_CellFace.GetCellCount() > 0) take(solid.m_CellFace);
        for (size_t i = 0; i < solid.m_Surface.size(); ++i)
            if (i >= faceBoxes.size() || !RayPassesBox(p, dir, faceBoxes[i], kBehind))
                take(solid.m_Surface[i]->GetFace());
        // A ray from inside leaves the body once more than it enters, giving 1, 3 and so on; from
        // outside the number is 0 or even.
        votes += static_cast<int>(all.size() % 2);
    }
    return 2 * votes > kRays ? 1 : 0;
}

// Judges the face by a single point beside its first cell, so the answer holds for the whole face
// only if no other part of the solid cuts through it. A missing face or one without cells gives 1.
int CSolid::IsFaceInside(CSurface* face, int outside)
{
    if (!face) return 1;
    CFace& cells = face->GetFace();
    const CQuadCell* first = cells.GetCell(0);
    if (!first) return 1;
    CPoint3d centre, normal;
    centre.SetAverage4(first->V0.P, first->V1.P, first->V2.P, first->V3.P);
    first->GetMeanNormal(normal);
    // For the top of a block at z = 100 with its normal upwards, `outside` = 0 tests z = 99.99 and
    // finds it inside, while 1 tests 100.01 and does not. The step of 0.01 exceeds the 0.001 by
    // which crossings behind the start still count, so the face itself is not counted from its
    // outer side.
    return IsPointInside(centre + normal * (outside ? 0.01 : -0.01));
}

// ---- Edge partners --------------------------------------------------------------------------

int CSolid::FindMatchingEdge(int faceIndex, int edgeIndex, int* otherFace)
{
    CSurface* face = GetSurface(faceIndex);
    if (!face) return -1;
    // The edges of all the faces are made before any is compared. A face without them would be
    // passed over, and its neighbour's edge would wrongly seem free.
    for (CSurface* f : m_Surface)
        if (f->GetEdgeCount() == 0) f->BuildEdges();
    const CTrimLine* edge = face->GetEdge(edgeIndex);
    if (!edge || edge->GetCount() < 1) return -1;
    // Neighbouring faces compute their common edge separately, so the ends are compared with ten
    // times the model tolerance.
    const double tol = 10.0 * g_ModellTolerance;
    auto point = [](const CTrimLine& e, int k) {
        const CTrimPoint* p = e.GetNode(k);
        return CPoint3d(p->x, p->y, p->z);
    };
    // Only the end points are compared. Two edges that share both ends but run differently between
    // them count as partners too.
    const CPoint3d a = point(*edge, 0), b = point(*edge, edge->GetCount() - 1);
    for (int i = 0; i < GetSurfaceCount(); ++i) {
        CSurface* f = m_Surface[static_cast<size_t>(i)];
        for (int k = 0; k < f->GetEdgeCount(); ++k) {
            const CTrimLine* other = f->GetEdge(k);
            // Only the edge itself is left out, not its whole face, so two edges of one face can
            // be partners, as where a closed face meets itself.
            if (!other || other == edge || other->GetCount() < 1) continue;
            const CPoint3d c = point(*other, 0), d = point(*other, other->GetCount() - 1);
            // Neighbours may run along the common edge in either direction, so both orders of the
            // ends are tried. The first match in face order is returned, as the edge's number in
            // the face given by *otherFace.
            const bool same = a.DistanceTo(c) < tol && b.DistanceTo(d) < tol;
            const bool reversed = c.DistanceTo(b) < tol && d.DistanceTo(a) < tol;
            if (same || reversed) {
                if (otherFace) *otherFace = i;
                return k;
            }
        }
    }
    return -1;
}

bool CSolid::HasFreeEdge(int faceIndex)
{
    CSurface* face = GetSurface(faceIndex);
    // An index without a face answers true, as if an edge were free. A face that still has no
    // edges after BuildEdges answers false.
    if (!face) return true;
    if (face->GetEdgeCount() == 0) face->BuildEdges();
    for (int k = 0; k < face->GetEdgeCount(); ++k) {
        int other = -1;
        if (FindMatchingEdge(faceIndex, k, &other) < 0) return true;
    }
    return false;
}

// ---- Crossings ------------------------------------------------------------------------------

int CSolid::CrossPointsXY(const LINE_2P& segment, CPoint3d** points)
{
    // *points must be null or a block from malloc or realloc, because it is grown with realloc;
    // the caller frees it with free. Earlier contents are overwritten, not added to.
    if (!points) return 0;
    // The vertical plane through the segment.
    CPlane plane;
    plane.SetFrom3Points(segment.p1, segment.p2, segment.p1 + CPoint3d(0, 0, 100));
    std::vector<CPoint3d> found;
    // The faces get only the plane, not the ends of the segment, so crossings are not limited to
    // the stretch between p1 and p2.
    for (CSurface* f : m_Surface) f->CrossEdgesXY(plane, found);
    int count = 0;
    // Leaves before realloc is asked for zero bytes, whose result varies between libraries. The
    // caller's block stays as it was.
    if (found.empty()) return 0;
    void* grown = std::realloc(static_cast<void*>(*points), sizeof(CPoint3d) * found.size());
    // When realloc fails the old block is still valid, and *points has not been changed yet, so
    // the caller can go on using or freeing it.
    if (!grown) {
        ErrorBoxId(323);
        return 0;
    }
    *points = static_cast<CPoint3d*>(grown);
    // The answer lies in the plan: z is set to 0 whatever the height of the crossing.
    for (const CPoint3d& p : found) (*points)[count++] = CPoint3d(p.x, p.y, 0.0);
    return count;
}

int CSolid::CrossPointsLine(const LINE_2P& line, CPoint3d** points) { return CrossPointsXY(line, points); }

void CSolid::SetAttributes(const CFigureAttributes& attributes)
{
    m_Layer = attributes.m_Layer;
    m_Flags = attributes.m_Flags;
    // The colour goes through SetColor, not straight into m_Color, so that the copies in faces and
    // contours follow.
    SetColor(attributes.m_Color);
}

/*
 * Edits the segments of a sketch: picks, splits and flips them, reverses the whole line, adds an
 * arc through three points and wraps a single link in a sketch of its own. Segments are passed by
 * their index in m_Links, while fillets and constraints refer to them by id. Splitting and
 * flipping go through InPlane, which works in the sketch's plane coordinates; these edits and the
 * reversal end by rebuilding the fillets and the closed state. A static object also registers the
 * function that makes arc sketches for split circles.
 */
#include "architecture/sketch_edits.h"

#include "architecture/smartline.h"
#include "curves/figures/circle3d.h"
#include "curves/figures/conic.h"
#include "curves/figures/cubspline.h"
#include "curves/figures/linefig.h"
#include "curves/pointlist/lineenv.h"
#include "curves/segments/arc.h"
#include "geometry/circle2d.h"
#include "geometry/geomfunc.h"
#include "geometry/systemcoord.h"
#include "sketch/constraint.h"

#include <algorithm>
#include <cmath>
#include <new>

int SketchPickLink(CSmartLine* sketch, const CPoint3d& cursorView, CView3d* view, bool arcsOnly)
{
    if (!sketch) return -1;
    const CViewProjection proj = CViewProjection::OfView(view);
    int best = -1;
    double bestDistance = 0;
    for (int i = 0; i < static_cast<int>(sketch->m_Links.size()); ++i) {
        const CLinkLine* l = sketch->m_Links[static_cast<size_t>(i)];
        if (arcsOnly && !dynamic_cast<const CArc*>(l)) continue;
        const double d = l->DistanceInView(cursorView, proj);
        // There is no distance limit, so -1 means that no segment qualified; on a tie the earlier
        // segment wins.
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

namespace {

// Runs an edit of the segments in the sketch's plane coordinates, with the
// point given in world coordinates taken into them first; the fillets are
// rebuilt afterwards.
template <class Edit>
int InPlane(CSmartLine* sketch, const CPoint3d& world, Edit edit)
{
    // A sketch already in plane mode has its point's x and y taken as plane coordinates, and it is
    // left in that mode afterwards.
    const bool wasPlane = sketch->m_PlaneMode != 0;
    double s = world.x, t = world.y;
    // Converted before the sketch enters plane mode, while its segments are still in world
    // coordinates.
    if (!wasPlane) sketch->PointTo2D(world, s, t);
    CSystemCoord frame;
    sketch->EnterPlaneMode(frame);
    const int r = edit(CPoint3d(s, t, 0.0));
    if (!wasPlane) sketch->LeavePlaneMode();
    // Runs whether or not the edit succeeded; the edit's own result is what is returned.
    sketch->ApplyAllFillets();
    sketch->RefreshClosed();
    return r;
}

}  // namespace

int SketchSplitLinkAt(CSmartLine* sketch, int index, const CPoint3d& world)
{
    if (!sketch || index < 0 || index >= static_cast<int>(sketch->m_Links.size())) return 1;
    return InPlane(sketch, world, [&](const CPoint3d& q) {
        CLinkLine* link = sketch->m_Links[static_cast<size_t>(index)];
        CPoint3d foot;
        // The split point should lie on the segment, so the point is projected first; without a
        // foot it is used as given.
        if (link->ProjectPoint(q, foot) != 0) foot = q;
        return sketch->SplitLinkAt(index, foot);
    });
}

int SketchToggleArc(CSmartLine* sketch, int index)
{
    if (!sketch || index < 0 || index >= static_cast<int>(sketch->m_Links.size())) return 1;
    auto* arc = dynamic_cast<CArc*>(sketch->m_Links[static_cast<size_t>(index)]);
    if (!arc) return 1;
    arc->ToggleDirection();
    // The solver needs no point, so an empty one is passed and ignored.
    return InPlane(sketch, CPoint3d(), [&](const CPoint3d&) { return sketch->SolveLine(); });
}

void SketchReverse(CSmartLine* sketch)
{
    if (!sketch || sketch->m_Links.empty()) return;
    std::vector<CLinkLine*>& links = sketch->m_Links;
    const size_t n = links.size();
    // The corner after segment k (in the old order) is, after the reversal,
    // the corner after the old segment k + 1 (wrapping round on a closed
    // line): the fillets are keyed anew before the order changes.
    for (CFillet& f : sketch->m_Fillets) {
        // With closed segments 1, 2, 3 the fillet after 1 is keyed to 2, since in the new order 3,
        // 2, 1 segment 1 follows 2. The last segment of an open line has no corner after it and
        // keeps its key.
        for (size_t k = 0; k < n; ++k) {
            if (links[k]->m_id != f.m_Segment) continue;
            const size_t next = k + 1 < n ? k + 1 : 0;
            if (k + 1 >= n && !sketch->m_Closed) break;
            f.m_Segment = static_cast<short>(links[next]->m_id);
            // The last node index: once reversed, the segment ends at this corner.
            f.m_Point = links[next]->m_num - 1;
            // Without leaving here the loop would meet the new key at the next k and move the
            // fillet again.
            break;
        }
    }
    for (CLinkLine* l : links) {
        l->Reverse();
        // The segment's start is now its end, so the fillets at its two ends change places.
        std::swap(l->m_fillet1, l->m_fillet2);
    }
    std::reverse(links.begin(), links.end());
    // Constraints name nodes by segment and node index: the node stays where
    // it was, at the mirrored index of its reversed segment.
    for (std::vector<CConstraint*>* list : {&sketch->m_Constraints, &sketch->m_Dimens})
        for (CConstraint* c : *list) {
            CSelectPrim& prim = c->m_Prim;
            if (prim.Kind != 10) continue;
            for (const CLinkLine* l : links)
                if (l->m_id == prim.SubIndex && prim.Index >= 0 && prim.Index < l->m_num) {
                    // On a segment of three nodes, index 0 becomes 2 and 1 stays. The look-up goes
                    // by id, so the new order of the list does not matter.
                    prim.Index = l->m_num - 1 - prim.Index;
                    break;
                }
        }
    sketch->ApplyAllFillets();
    sketch->RefreshClosed();
}

bool ReverseCurve(CFigure* figure)
{
    // A null figure fails every cast and gives false.
    if (auto* line = dynamic_cast<CLineFig*>(figure)) line->Reverse();
    else if (auto* spline = dynamic_cast<CCubSpline*>(figure)) spline->Reverse();
    else if (auto* conic = dynamic_cast<CConic*>(figure)) conic->Reverse();
    else if (auto* sketch = dynamic_cast<CSmartLine*>(figure)) SketchReverse(sketch);
    else return false;
    return true;
}

CArc* SketchAddArcBy3Points(CSmartLine* sketch, const CPoint3d& p1, const CPoint3d& p2, const CPoint3d& p3)
{
    if (!sketch) return nullptr;
    const bool offPlane = p1.z != 0 || p2.z != 0 || p3.z != 0;
    CPoint3d a = p1, b = p2, c = p3;
    CPoint3d X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    const CPoint3d o = p1;
    if (offPlane) {
        if (FrameFrom3Points(p1, p2, p3, X, Y, Z) != 0) {
            CurveErrorId(374, "Точки совпадают или лежат на прямой.");
            return nullptr;
        }
        auto toFrame = [&](const CPoint3d& p) {
            const CPoint3d d = p - o;
            // Coordinates along X and Y from p1, so a becomes (0, 0); the points lie in this
            // plane, so z is dropped.
            return CPoint3d(d.x * X.x + d.y * X.y + d.z * X.z, d.x * Y.x + d.y * Y.y + d.z * Y.z, 0.0);
        };
        a = toFrame(p1);
        b = toFrame(p2);
        c = toFrame(p3);
    }
    CIRCLE_2D circle;
    circle.From3Points(a, b, c);
    if (circle.radius <= 0.0 || Distance3d(a, b) < 1e-6 || Distance3d(a, c) < 1e-6 || Distance3d(b, c) < 1e-6) {
        CurveErrorId(374, "Точки совпадают или лежат на прямой.");
        return nullptr;
    }
    // The arc runs from the first point to the second; the third only sets the circle and, below,
    // which way round the arc goes.
    auto* arc = new (std::nothrow) CArc(circle.center, a, b);
    if (!arc) {
        CurveErrorId(323, "Проблемма с памятью!");
        return nullptr;
    }
    if (offPlane) {
        // The arc returns to world coordinates and the sketch takes the same frame before the arc
        // is added.
        arc->PointsFromCS(o, X, Y, Z);
        sketch->SetCS(o, X, Y, Z);
    }
    if (sketch->AddLink(arc, 1) != 0) {
        delete arc;
        return nullptr;
    }
    arc->Rebuild();
    // Compared in world coordinates, which is why p3 is used here and not c.
    if (!arc->IsAngleInSpan(p3)) arc->ToggleDirection();
    return arc;
}

// Takes over the link: on failure it is deleted here, so the caller must not use or delete it
// afterwards.
CSmartLine* NewSketchOfLink(CLinkLine* link)
{
    if (!link) return nullptr;
    auto* sketch = new (std::nothrow) CSmartLine();
    if (!sketch || sketch->AddLink(link, 1) != 0) {
        delete sketch;
        delete link;
        CurveErrorId(323, "Проблемма с памятью!");
        return nullptr;
    }
    return sketch;
}

namespace {

// A circle split by other curves becomes sketches of one arc each.
CFigure* MakeArcSketch(const CPoint3d& centre, const CPoint3d& start, const CPoint3d& end)
{
    auto* arc = new (std::nothrow) CArc(centre, start, end);
    if (!arc) return nullptr;
    return NewSketchOfLink(arc);
}

struct RegisterArcSketchMaker {
    // Runs during static initialisation, so the maker is in place without any call from the
    // program.
    RegisterArcSketchMaker() { SetArcSketchMaker(&MakeArcSketch); }
} g_registerArcSketchMaker;

}  // namespace

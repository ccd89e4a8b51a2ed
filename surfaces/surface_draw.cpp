// A surface in a 3D view: its cell face in the shaded modes, its edges and
// silhouette lines in wire, its picking distances, and its drawing on a
// plan device context.
#include "surfaces/surface.h"

#include "curves/figures/curveview.h"
#include "curves/pointlist/lineenv.h"
#include "document/figure.h"
#include "geometry/selectprim.h"
#include "surfaces/surfview.h"

#include <GL/gl.h>

#include <algorithm>
#include <memory>

namespace {

constexpr COLORREF kNodeColor = 0x68CCCA;
// Distance reported when a surface cannot be measured, and the start value of the minimum
// searches, so a real distance below it replaces it.
constexpr double kFar = 1e15;
// Silhouettes are traced only on grids of at most this many lines.
constexpr int kMaxSilhouetteLines = 50;

// Gives the three view axes as world directions. Without a view they stay the world axes, so
// silhouettes are then taken looking along world Z.
void ViewAxes(const CView3d* view, CPoint3d& X, CPoint3d& Y, CPoint3d& Z)
{
    X = CPoint3d(1, 0, 0);
    Y = CPoint3d(0, 1, 0);
    Z = CPoint3d(0, 0, 1);
    if (!view) return;
    const CViewProjection proj = CViewProjection::OfView(view);
    X = proj.FromViewAxes(CPoint3d(1, 0, 0));
    Y = proj.FromViewAxes(CPoint3d(0, 1, 0));
    Z = proj.FromViewAxes(CPoint3d(0, 0, 1));
    // A non-zero Normalize counts as failure. All three axes are then reset together, because a
    // mix of view and world directions would not form a usable frame.
    if (X.Normalize() || Y.Normalize() || Z.Normalize()) {
        X = CPoint3d(1, 0, 0);
        Y = CPoint3d(0, 1, 0);
        Z = CPoint3d(0, 0, 1);
    }
}

}  // namespace

// Chord tolerance for a view. A pixel size of 0.1 gives 0.2, while 0.01 would give 0.02 and is
// raised to 0.05. Without a view the pixel counts as 1 and the result is 2.
double CSurface::DisplayTolerance(const CView3d* view)
{
    // Two pixels of chord error are not seen; the floor keeps a close-up
    // view from asking for an endless net.
    const double pixel = view ? CurvePixelSize(view) : 1.0;
    const double tol = 2.0 * pixel;
    return tol > 0.05 ? tol : 0.05;
}

int CSurface::IsShadedInView(const CView3d* view) const
{
    if (m_RenderMode == 0 || m_RenderMode == 8) return 0;
    // Mode 7 leaves the choice to the view, so the answer can differ between two views of the same
    // surface.
    if (m_RenderMode == 7) return SurfaceViewRenderMode(view) != 0 ? 1 : 0;
    return 1;
}

// Builds what the view needs: the net when shaded, otherwise only the lines. Silhouettes depend on
// the viewing direction, and the wire branch traces them afresh, whereas the draw methods keep an
// outline already marked valid. Non-zero means failure.
int CSurface::RefreshForView(const CView3d* view)
{
    const double tol = DisplayTolerance(view);
    if (IsShadedInView(view)) return BuildNet(tol, 1);
    return BuildOutlineForView(view, tol);
}

int CSurface::BuildOutline(double tolerance, int texture)
{
    if (BuildNet(tolerance, texture)) return 1;
    return BuildOutlineForView(nullptr, tolerance);
}

int CSurface::BuildOutlineForView(const CView3d* view, double tolerance)
{
    // Cleared first, so that a failure below leaves the outline marked as missing and the next
    // draw tries again.
    m_OutlineValid = 0;
    if (BuildSilhouette(view)) return 1;
    if (m_Edge.empty()) {
        if (BuildEdges()) return 1;
        // A surface may end up with no edges at all; that is success, not an error.
        if (m_Edge.empty()) return 0;
    }
    for (auto it = m_Edge.rbegin(); it != m_Edge.rend(); ++it) (*it)->BuildOutline(tolerance);
    return 0;
}

int CSurface::BuildSilhouette(const CView3d* view)
{
    // A flat surface is seen whole or edge-on: its edges are its outline.
    if (m_Type == SURFACE_PLANE) return 0;
    ClearOutline();
    // The trace works on the grid nodes, so a grid must exist first. An existing one is kept,
    // whatever tolerance it was made with.
    if (!m_Net.HasGrid() && EnsureTessellated(view ? DisplayTolerance(view) : kAreaTolerance)) return 1;
    if (TraceSilhouette(view)) return 1;
    // Set before the clipping: a failed clip is reported to the caller, but the lines that were
    // kept still count as the current outline.
    m_OutlineValid = 1;
    return ClipOutlineByTrims();
}

namespace {

// Points of the grid line at t (between node lines too) where the z of the
// unit normal changes sign, largest s first.
CTrimLine* SilhouetteAt(const CSurface& surface, double t)
{
    // Null stands for too few nodes as well as for a failed evaluation; the caller just leaves
    // that grid line out.
    if (surface.m_np < 3) return nullptr;
    auto line = std::make_unique<CTrimLine>();
    auto at = [&](double s, SSurfacePoint& p) { return surface.EvaluateFull(s, t, p, 3) == 0; };
    // A few samples per span so that a turn within one cell is not missed.
    constexpr int kSub = 4;
    // With 5 nodes this is 16 steps of 0.25, running s from 1 to 5. Grid coordinates start at 1,
    // not 0.
    const int steps = (surface.m_np - 1) * kSub;
    SSurfacePoint a;
    if (!at(1.0, a)) return nullptr;
    for (int k = 1; k <= steps; ++k) {
        const double sb = 1.0 + static_cast<double>(k) / kSub;
        SSurfacePoint b;
        if (!at(sb, b)) return nullptr;
        const bool change = (a.N.z > 0.0 && b.N.z < 0.0) || (a.N.z < 0.0 && b.N.z > 0.0);
        if (change) {
            double lo = sb - 1.0 / kSub, hi = sb;
            const bool loPositive = a.N.z > 0.0;
            SSurfacePoint m = a;
            // Bisection keeps the sign change between lo and hi. The bracket starts 0.25 wide and
            // falls below 1e-7 after 22 halvings, so the limit of 60 is only a backstop.
            for (int i = 0; i < 60 && hi - lo > 1e-7; ++i) {
                const double mid = 0.5 * (lo + hi);
                if (!at(mid, m)) return nullptr;
                if ((m.N.z > 0.0) == loPositive)
                    lo = mid;
                else
                    hi = mid;
            }
            // m still holds the last trial point, so the middle of the final bracket is evaluated
            // once more before it is stored.
            if (!at(0.5 * (lo + hi), m)) return nullptr;
            if (line->AppendPoint(m, 0)) return nullptr;
        }
        a = b;
    }
    std::stable_sort(line->m_p, line->m_p + line->m_n,
                     [](const CTrimPoint& x, const CTrimPoint& y) { return x.s > y.s; });
    return line.release();
}

}  // namespace

// Turns the nodes into view axes, where the silhouette is simply the place where the normal's z
// changes sign, collects such points on many grid lines, then chains them into at most two
// outlines. Returning 0 with no outline added is a normal result; 1 means failure.
int CSurface::TraceSilhouette(const CView3d* view)
{
    if (m_Type == SURFACE_REVOLVED || m_Type == SURFACE_CYLINDER || m_nl > kMaxSilhouetteLines) return 0;
    if (!m_Nodes || m_np < 2 || m_nl < 2) return 0;
    CPoint3d X, Y, Z;
    ViewAxes(view, X, Y, Z);
    const CPoint3d o;
    const int count = m_np * m_nl;
    std::vector<SSurfaceNode> saved;
    try {
        // The nodes are restored from this copy rather than turned back, so repeated traces cannot
        // pile up rounding errors. If the copy fails, nothing has been changed yet.
        saved.assign(m_Nodes, m_Nodes + count);
    } catch (const std::bad_alloc&) {
        return 1;
    }
    // From here until the copy back, the surface's own nodes are in view axes. Leaving the
    // function in between would leave the surface turned.
    for (int k = 0; k < count; ++k) m_Nodes[k].Frame().ToLocalAxes(o, X, Y, Z);

    std::vector<std::unique_ptr<CTrimLine>> lines;
    auto collect = [&](double t) {
        std::unique_ptr<CTrimLine> L(SilhouetteAt(*this, t));
        if (!L) return;
        // Marks the last kept line before the number of points changes. A line without points is
        // not stored but still sets the mark, so a gap in the silhouette is remembered.
        if (!lines.empty() && L->m_n != lines.back()->m_n) lines.back()->izl = 1;
        if (L->m_n > 0) lines.push_back(std::move(L));
    };
    const int steps = m_Type == SURFACE_PIPE ? 8 : 4;
    // With 3 node lines and 4 steps, t runs 1, 1.25 up to 2.75, and the call after the loop adds t
    // = 3, giving 9 lines.
    for (int i = 0; i + 1 < m_nl; ++i)
        for (int k = 0; k < steps; ++k) collect(1.0 + i + static_cast<double>(k) / steps);
    collect(m_nl);
    std::copy(saved.begin(), saved.end(), m_Nodes);

    if (lines.size() < 2) return 0;
    // The points were found in view axes and go back to world axes with the same origin and
    // directions.
    for (auto& L : lines) L->ToWorldAxes(o, X, Y, Z);
    const int first = lines.front()->m_n;
    // Chaining needs the same number of points on every line; otherwise no silhouette is kept.
    // After this test, the remaining marks can only come from lines that had no points.
    for (const auto& L : lines)
        if (L->m_n != first) return 0;

    // One outline runs through the first point of every collected line, a
    // second through the second point.
    for (int which = 0; which < 2 && which < first; ++which) {
        auto outline = std::make_unique<CTrimLine>(static_cast<int>(lines.size()));
        // A count that differs from the request is treated as a failed allocation, before any
        // point is written.
        if (outline->GetCount() != static_cast<int>(lines.size())) return 1;
        outline->m_p[0] = lines[0]->m_p[which];
        outline->m_p[0].iz = 0;
        for (size_t k = 1; k < lines.size(); ++k) {
            const CTrimPoint& prev = outline->m_p[k - 1];
            // The nearest point to the previous one is followed, not the same index, so the curve
            // does not jump across the surface when the points change order between lines.
            const int near = lines[k]->NearestPointIndex(CPoint3d(prev.x, prev.y, prev.z));
            outline->m_p[k] = *lines[k]->GetNode(near);
            outline->m_p[k].iz = which == 0 && lines[k]->izl ? 2 : 0;
        }
        if (which == 0) {
            std::vector<CTrimLine*> parts;
            outline->SplitAtBreaks(parts);
            for (CTrimLine* part : parts) delete part;
        }
        outline->ResetSpline();
        m_Outline.push_back(outline.release());
    }
    return 0;
}

int CSurface::ClipOutlineByTrims()
{
    if (m_Cutout.empty() || m_Outline.empty()) return 0;
    CTrimLineList lines;
    // The old lines are moved out so that m_Outline can be refilled. Each old line is deleted
    // after its clipping, and each part either goes to m_Outline or is deleted.
    lines.swap(m_Outline);
    int result = 0;
    for (CTrimLine* line : lines) {
        CTrimLineList parts;
        // A failure is remembered but does not stop the loop, so the remaining lines are still
        // clipped and freed.
        if (ClipLineByTrims(line, parts)) result = 1;
        for (CTrimLine* part : parts) {
            if (part->GetLength() > 0.01)
                m_Outline.push_back(part);
            else
                delete part;
        }
        delete line;
    }
    return result;
}

// ---- Drawing ----------------------------------------------------------------------

namespace {

void DrawNodes(const CSurface& surface, const CView3d* view)
{
    if (!CurveShowKnots(view)) return;
    for (int j = 0; j < surface.m_nl; ++j)
        for (int i = 0; i < surface.m_np; ++i)
            CurveDrawPoint(view, surface.GetNodeAt(i, j)->Point(), kNodeColor, 2.0f);
}

}  // namespace

void CSurface::Draw3D(const CView3d* view, int highlighted)
{
    const int mode = m_RenderMode == 7 ? SurfaceViewRenderMode(view) : m_RenderMode;
    const bool lit = m_Selected || highlighted;
    const COLORREF colour = lit ? g_HighlightColor : m_Color;
    if (mode == 0) {
        // Lines get the highlight as a flag together with their own colour, while the face below
        // gets the colour already exchanged.
        DrawWire(view, lit ? 1 : 0);
        return;
    }
    if (EnsureTessellated(DisplayTolerance(view))) return;
    // A selected or highlighted surface is drawn in mode 4, whatever its own mode.
    m_Face.Draw(view, colour, lit ? 4 : mode);
    DrawNodes(*this, view);
}

void CSurface::DrawWire(const CView3d* view, int highlighted)
{
    // Wire is drawn in the line pass only; in other passes the call leaves before building
    // anything.
    if (!SurfaceIsLinePass()) return;
    if (!m_OutlineValid) BuildSilhouette(view);
    if (m_Edge.empty()) BuildEdges();
    for (CTrimLine* line : m_Outline) line->Draw3D(view, m_Color, highlighted);
    for (auto it = m_Edge.rbegin(); it != m_Edge.rend(); ++it) (*it)->Draw3D(view, m_Color, highlighted);
    DrawNodes(*this, view);
}

void CSurface::DrawOutlineLines(const CView3d* view, int highlighted)
{
    if (!m_OutlineValid) BuildSilhouette(view);
    for (CTrimLine* line : m_Outline) line->Draw3D(view, m_Color, highlighted);
}

void CSurface::DrawEdges(const CView3d* view, int highlighted)
{
    if (!m_OutlineValid) BuildSilhouette(view);
    if (m_Edge.empty()) BuildEdges();
    for (CTrimLine* line : m_Outline) line->Draw3DPlain(m_Color, highlighted);
    for (auto it = m_Edge.rbegin(); it != m_Edge.rend(); ++it) (*it)->Draw3DPlain(m_Color, highlighted);
}

int CSurface::DrawDepth(const CView3d* view)
{
    if (const int failed = EnsureTessellated(DisplayTolerance(view))) return failed;
    m_Face.DrawPolygons();
    return 0;
}

void CSurface::Draw2D(int highlighted, CDrawDC* dc, double dx, double dy, double scale)
{
    if (!dc) return;
    // A missing outline is traced without a view, looking along world Z as a plan does.
    if (!m_OutlineValid) BuildSilhouette(nullptr);
    if (m_Edge.empty()) BuildEdges();
    const COLORREF colour = highlighted ? g_HighlightColor : m_Color;
    for (CTrimLine* line : m_Outline) line->Draw2D(colour, dc, dx, dy, scale, scale);
    for (auto it = m_Edge.rbegin(); it != m_Edge.rend(); ++it) (*it)->Draw2D(colour, dc, dx, dy, scale, scale);
}

// ---- Picking ----------------------------------------------------------------------

double CSurface::DistanceInView(const CPoint3d& cursor, const CView3d* view)
{
    const int mode = m_RenderMode == 7 ? SurfaceViewRenderMode(view) : m_RenderMode;
    if (mode == 0) return DistanceToOutline(cursor, view);
    // A failed net reports the far distance, so this surface loses to one that can be measured.
    if (EnsureTessellated(DisplayTolerance(view))) return kFar;
    return m_Face.DistanceInView(cursor, view, mode);
}

double CSurface::DistanceToOutline(const CPoint3d& cursor, const CView3d* view)
{
    if (m_Edge.empty()) BuildEdges();
    double best = kFar;
    for (CTrimLine* edge : m_Edge) best = std::min(best, edge->DistanceInView(cursor, view));
    if (!m_OutlineValid) BuildSilhouette(view);
    for (CTrimLine* line : m_Outline) best = std::min(best, line->DistanceInView(cursor, view));
    return best;
}

int CSurface::IsInViewRect(const CPoint3d& a, const CPoint3d& b, const CView3d* view)
{
    // A shaded surface is tested by its face, a wire one by its edges and outlines, where the
    // first line that reports a point inside settles the answer.
    if (IsShadedInView(view)) {
        if (EnsureTessellated(DisplayTolerance(view))) return 0;
        const double pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z};
        return m_Face.IsInViewRect(pa, pb, view) ? 1 : 0;
    }
    if (!m_Tessellated || m_Edge.empty()) BuildEdges();
    const CViewProjection proj = CViewProjection::OfView(view);
    for (const CTrimLine* edge : m_Edge)
        if (edge->HasPointInRect(a, b, proj)) return 1;
    for (const CTrimLine* line : m_Outline)
        if (line->HasPointInRect(a, b, proj)) return 1;
    return 0;
}

int CSurface::IntersectsBox(const CPoint3d& a, const CPoint3d& b)
{
    if (!m_Tessellated || m_Edge.empty()) BuildEdges();
    for (const CTrimLine* edge : m_Edge)
        if (edge->HasPointInBox(a, b)) return 1;
    for (const CTrimLine* line : m_Outline)
        if (line->HasPointInBox(a, b)) return 1;
    return 0;
}

// Picks a vertex of the displayed cells under the cursor, then refines it by projecting onto the
// surface itself, so the result is not tied to the net's vertices. Non-zero means no point was
// found.
int CSurface::PickSurfacePoint(const CView3d* view, const CPoint3d& cursor, SSurfacePoint& out)
{
    if (EnsureTessellated(DisplayTolerance(view))) return 1;
    CFaceHit hit;
    if (m_Face.PickVertexInView(cursor, view, hit)) return 1;
    // The cells' texture coordinates are no longer grid coordinates: the
    // projection starts from the node nearest to the hit.
    SSurfacePoint start;
    NearestNode(hit.P, start);
    SParamRange range;
    GetParamRange(range, 1);
    return ProjectPointFrom(hit.P, range, 0.01, ParamToGridS(start.s), ParamToGridT(start.t), out);
}

void CSurface::ShowNormalAtCursor(CView3d* view, int reverse)
{
    SSurfacePoint at;
    // Without a picked point no arrow is added.
    if (PickSurfacePoint(view, CurveCursorViewPoint(view), at)) return;
    const CPoint3d dir = reverse == 1 ? at.N * -1.0 : at.N;
    CurveAddArrow(view, at.P, dir, 0xFFFF, false);
}

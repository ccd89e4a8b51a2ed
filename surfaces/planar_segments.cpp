/*
 * Turns the spline segments of a closed contour into the boundary of a flat face. The contour's
 * polyline supplies only the turning direction and the rectangle. A two-by-two grid is laid over
 * that rectangle, and the segments, put in chain order, become trim lines whose parameters are
 * computed from frame coordinates, so grid and lines must be given the same rectangle and frame.
 * The lines are then copied into the surface, first as edges, then as cut-outs.
 */
#include "surfaces/planar_segments.h"

#include "curves/figures/contour.h"
#include "curves/pointlist/line.h"
#include "curves/segments/spline.h"
#include "document/vexodoc.h"
#include "geometry/systemcoord.h"
#include "surfaces/surface.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

CSystemCoord DocumentSystemOf(const CFigure& figure)
{
    CSystemCoord cs;
    if (CVexoDoc* doc = figure.GetDocument()) doc->GetSystemCoord(cs);
    return cs;
}

// The segments in chain order, each starting where the one before ends;
// empty when they do not close up within the gap.
std::vector<const CSpline*> Chain(const std::vector<const CSpline*>& segments, double gap)
{
    // Works greedily on a copy of the list: the next segment is the one whose start lies nearest
    // the current end. Segments are not reversed. Given A from 0 to 1, C from 2 to 0 and B from 1
    // to 2, the chain is A, B, C.
    std::vector<const CSpline*> left = segments, chain;
    for (const CSpline* s : left)
        if (!s || s->m_n7 < 2) return {};
    chain.push_back(left.front());
    left.erase(left.begin());
    while (!left.empty()) {
        const CPoint3d end = chain.back()->m_p7[chain.back()->m_n7 - 1].Point();
        auto next = std::min_element(left.begin(), left.end(), [&](const CSpline* a, const CSpline* b) {
            return a->m_p7[0].Point().DistanceTo(end) < b->m_p7[0].Point().DistanceTo(end);
        });
        // If even the nearest start is beyond the gap, no other segment can fit.
        if ((*next)->m_p7[0].Point().DistanceTo(end) > gap) return {};
        chain.push_back(*next);
        left.erase(next);
    }
    // A lone segment passes too, provided its end meets its own start.
    const CPoint3d end = chain.back()->m_p7[chain.back()->m_n7 - 1].Point();
    if (chain.front()->m_p7[0].Point().DistanceTo(end) > gap) return {};
    return chain;
}

}  // namespace

int SetFlatGrid(CSurface& surface, double x0, double x1, double y0, double y1, const CSystemCoord& frame,
                const CSystemCoord& docCS)
{
    // A fresh grid starts its settings afresh; the trim numbers go on.
    const short counter = surface.m_TrimCounter;
    if (surface.Create(2, 2)) return 1;
    surface.m_TrimCounter = counter;
    // Corner k goes to column k % 2 and row k / 2, so s follows the frame's x and t its y: k = 2
    // puts (x0, y1) at node (0, 1).
    const CPoint3d corners[4] = {{x0, y0, 0}, {x1, y0, 0}, {x0, y1, 0}, {x1, y1, 0}};
    for (int k = 0; k < 4; ++k) {
        CPoint3d p = corners[k];
        p.ToWorld(frame);
        p.ToLocal(docCS);
        surface.GetNodeAt(k % 2, k / 2)->SetPoint(p);
    }
    if (surface.Rebuild(1)) return 1;
    surface.m_Type = SURFACE_PLANE;
    return 0;
}

int ChainTrimLines(const std::vector<const CSpline*>& segments, double gap, double flat,
                   const std::function<CPoint3d(const CPoint3d&)>& toFrame, double x0, double x1, double y0,
                   double y1, BYTE dir, short trimNo, CTrimLineList& out)
{
    const std::vector<const CSpline*> chain = Chain(segments, gap);
    if (chain.empty()) return 1;
    // The comparison is negated so that a NaN distance fails as well.
    for (const CSpline* s : chain)
        for (int i = 0; i < s->m_n7; ++i)
            if (!(std::fabs(toFrame(s->m_p7[i].Point()).z) <= flat)) return 1;
    // The grid is the bilinear map of its rectangle, so (s, t) follow from
    // the frame.
    CTrimLineList lines;
    for (const CSpline* s : chain) {
        auto line = std::make_unique<CTrimLine>(s->m_n7);
        if (line->GetCount() != s->m_n7) {
            DeleteTrimLineList(lines);
            return 1;
        }
        for (int i = 0; i < s->m_n7; ++i) {
            const CPoint7d& q = s->m_p7[i];
            const CPoint3d f = toFrame(q.Point());
            CTrimPoint* p = line->GetNode(i);
            p->x = q.x, p->y = q.y, p->z = q.z;
            p->tx = q.tx, p->ty = q.ty, p->tz = q.tz;
            // Arc length restarts at zero on each line: nodes at 5, 8 and 12 become 0, 3 and 7.
            p->p = q.s - s->m_p7[0].s;
            // Parameters on a two-node grid run from 1 to 2. With x0 = -1 and x1 = 101, a node at
            // x = 50 gets s = 1.5.
            p->s = 1.0 + (f.x - x0) / (x1 - x0);
            p->t = 1.0 + (f.y - y0) / (y1 - y0);
        }
        line->m_type = 0;
        line->m_dir = dir;
        line->m_trimNo = trimNo;
        lines.push_back(line.release());
    }
    // Nothing reaches out until every segment has succeeded.
    out.insert(out.end(), lines.begin(), lines.end());
    return 0;
}

int MakePlanarFromSegments(CSurface& surface, CContour& contour, const std::vector<const CSpline*>& segments,
                           short& clockwise)
{
    if (segments.empty()) return 1;
    const CSystemCoord docCS = DocumentSystemOf(contour);
    CSystemCoord frame;
    contour.GetSystemCoord(frame);
    auto toFrame = [&](const CPoint3d& d) {
        CPoint3d p = d;
        p.ToWorld(docCS);
        p.ToLocal(frame);
        return p;
    };

    // The way round and the extent from the contour's fine polyline, as
    // MakePlanar takes them; the rectangle is widened a little, for the
    // curves may bulge past their polyline.
    std::unique_ptr<CLine> poly(contour.Approximate(0.02));
    if (!poly || poly->np() < 3) return 1;
    double twice = 0.0;
    double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
    CPoint3d prev = toFrame(*poly->GetPoint(poly->np() - 1));
    for (int i = 0; i < poly->np(); ++i) {
        const CPoint3d p = toFrame(*poly->GetPoint(i));
        // Sums twice the signed area, starting from the last point so that the closing side
        // counts. The unit square taken as (0,0), (1,0), (1,1), (0,1) gives +2, which is
        // counterclockwise.
        twice += prev.x * p.y - p.x * prev.y;
        prev = p;
        xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
    }
    const double w = xmax - xmin, h = ymax - ymin;
    if (!(w > 0.0) || !(h > 0.0)) return 1;
    const double x0 = xmin - 0.01 * w, x1 = xmax + 0.01 * w, y0 = ymin - 0.01 * h, y1 = ymax + 0.01 * h;

    if (SetFlatGrid(surface, x0, x1, y0, y1, frame, docCS)) return 1;
    clockwise = twice < 0.0 ? 1 : 0;

    // A clockwise boundary has its inside on the right: the left goes.
    CTrimLineList lines;
    // Both tolerances scale with the rectangle: an extent of 300 by 400 allows 0.0005.
    if (ChainTrimLines(segments, 1e-6 * std::hypot(w, h), 1e-6 * std::hypot(w, h), toFrame, x0, x1, y0, y1,
                       clockwise ? 1 : 0, surface.m_TrimCounter, lines))
        return 1;
    auto fail = [&lines] {
        DeleteTrimLineList(lines);
        return 1;
    };
    for (CTrimLine* line : lines) {
        // AddEdge takes the edge over only when it succeeds, so the pointer is released after the
        // call and freed here on failure.
        auto edge = std::make_unique<CTrimLine>();
        if (edge->Copy(line) || surface.AddEdge(edge.get())) return fail();
        edge.release();
    }
    for (CTrimLine* line : lines)
        if (surface.AddCutoutLine(line)) return fail();
    // AddCutoutLine stored copies, so the originals are freed on success too.
    DeleteTrimLineList(lines);
    surface.m_TrimCounter += 1;
    surface.m_Tessellated = 0;
    surface.m_OutlineValid = 0;
    return 0;
}

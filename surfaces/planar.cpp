// Flat faces cut to closed plane contours, the area such a face keeps, and
// circular holes.
//
// A flat face is a 2 x 2 grid on a rectangle around its boundary in the
// contour's own frame: s runs along the frame's X axis, t along its Y axis.
// The rectangle is never meant to be seen; the boundary and every hole are
// cut-outs whose side flags name the side they remove.
#include "surfaces/surface.h"
#include "surfaces/planar_segments.h"

#include "curves/figures/contour.h"
#include "curves/pointlist/line.h"
#include "document/vexodoc.h"
#include "geometry/systemcoord.h"
#include "platform/messages.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace {

// Runs of a closed boundary turn by more than this at a corner; each run
// becomes a trim line of its own, a boundary without corners one line.
constexpr double kCornerCos = 0.866;  // 30 degrees

// Two boundary points closer than this are one.
constexpr double kSamePoint = 1e-9;

// A closed boundary in the document's system and in the building frame.
struct SOutline {
    std::vector<CPoint3d> doc;    // document system
    std::vector<CPoint3d> frame;  // building frame, z about 0
};

void DocumentSystemOf(const CFigure& figure, CSystemCoord& cs)
{
    cs = CSystemCoord();
    if (CVexoDoc* doc = figure.GetDocument()) doc->GetSystemCoord(cs);
}

// The contour's polyline at the chord tolerance, closed, mapped from the
// document system into the frame. 1 when it gives no usable polygon.
int OutlineInFrame(CContour& contour, const CSystemCoord& docCS, const CSystemCoord& frame, SOutline& out)
{
    std::unique_ptr<CLine> poly(contour.Approximate(0.02));
    if (!poly || poly->np() < 3) return 1;
    out.doc.clear();
    out.frame.clear();
    for (int i = 0; i < poly->np(); ++i) {
        const CPoint3d p = *poly->GetPoint(i);
        if (!out.doc.empty() && out.doc.back().DistanceTo(p) < kSamePoint) continue;
        out.doc.push_back(p);
    }
    if (out.doc.size() < 3) return 1;
    if (out.doc.front().DistanceTo(out.doc.back()) >= kSamePoint) out.doc.push_back(out.doc.front());
    if (out.doc.size() < 4) return 1;
    for (const CPoint3d& d : out.doc) {
        CPoint3d p = d;
        p.ToWorld(docCS);
        p.ToLocal(frame);
        out.frame.push_back(p);
    }
    return 0;
}

// Twice the signed plan area of a closed polygon: positive counter-clockwise.
double SignedArea2(const std::vector<CPoint3d>& poly)
{
    double twice = 0.0;
    for (size_t i = 0; i + 1 < poly.size(); ++i) twice += poly[i].x * poly[i + 1].y - poly[i + 1].x * poly[i].y;
    return twice;
}

// Whether the plan point lies inside the closed polygon (even-odd rule, the
// same count as a ray from the point to far away).
bool InsidePlan(const std::vector<CPoint3d>& poly, double x, double y)
{
    bool inside = false;
    for (size_t i = 0; i + 1 < poly.size(); ++i) {
        const CPoint3d& a = poly[i];
        const CPoint3d& b = poly[i + 1];
        if ((a.y > y) != (b.y > y)) {
            const double cx = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (cx > x) inside = !inside;
        }
    }
    return inside;
}

struct SRect {
    double xmin = 1e15, xmax = -1e15, ymin = 1e15, ymax = -1e15;
    void Add(const CPoint3d& p)
    {
        xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
    }
};

// Index of the first corner of a closed polygon (first point repeated last),
// or -1 when it has none.
int FirstCorner(const std::vector<CPoint3d>& poly)
{
    const int n = static_cast<int>(poly.size()) - 1;  // distinct points
    for (int i = 0; i < n; ++i) {
        const CPoint3d& prev = poly[static_cast<size_t>((i + n - 1) % n)];
        const CPoint3d& here = poly[static_cast<size_t>(i)];
        const CPoint3d& next = poly[static_cast<size_t>((i + 1) % n)];
        CPoint3d a, b;
        a.SetUnitDirection(prev, here);
        b.SetUnitDirection(here, next);
        if (a.Dot(b) < kCornerCos) return i;
    }
    return -1;
}

}  // namespace

// Builds the grid on the rectangle widened by margin (a fraction of the
// width and height) in the frame and maps it into the document system.
static int BuildFlatGrid(CSurface& surface, const SRect& box, double margin, const CSystemCoord& frame,
                        const CSystemCoord& docCS)
{
    const double w = box.xmax - box.xmin;
    const double h = box.ymax - box.ymin;
    if (!(w > 0.0) || !(h > 0.0)) {
        ErrorBox("Size of Surface Zerro!");
        return 1;
    }
    return SetFlatGrid(surface, box.xmin - margin * w, box.xmax + margin * w, box.ymin - margin * h,
                       box.ymax + margin * h, frame, docCS);
}

// The trim lines of one closed boundary: one per run between corners. The
// grid coordinates follow from the frame position directly, the grid being
// the bilinear map of its rectangle.
static int AddBoundaryLines(CSurface& surface, const SOutline& outline, const SRect& grid, BYTE dir,
                            CTrimLineList& lines)
{
    const int n = static_cast<int>(outline.frame.size()) - 1;
    const int start = FirstCorner(outline.frame);
    const double w = grid.xmax - grid.xmin, h = grid.ymax - grid.ymin;
    auto pointAt = [&](int i, CTrimPoint& p) {
        const size_t k = static_cast<size_t>(i % n);
        const CPoint3d& d = outline.doc[k];
        const CPoint3d& f = outline.frame[k];
        p.x = d.x, p.y = d.y, p.z = d.z;
        p.s = 1.0 + (f.x - grid.xmin) / w;
        p.t = 1.0 + (f.y - grid.ymin) / h;
    };
    auto emit = [&](int from, int to) {  // points from..to, wrapping
        auto line = std::make_unique<CTrimLine>(to - from + 1);
        if (line->GetCount() != to - from + 1) return 1;
        for (int i = from; i <= to; ++i) pointAt(i, *line->GetNode(i - from));
        line->m_type = 1;
        line->m_dir = dir;
        line->m_trimNo = surface.m_TrimCounter;
        line->ResetSpline();
        lines.push_back(line.release());
        return 0;
    };
    if (start < 0) return emit(0, n);
    int from = start;
    for (int i = start + 1; i <= start + n; ++i) {
        const CPoint3d& prev = outline.frame[static_cast<size_t>((i + n - 1) % n)];
        const CPoint3d& here = outline.frame[static_cast<size_t>(i % n)];
        const CPoint3d& next = outline.frame[static_cast<size_t>((i + 1) % n)];
        CPoint3d a, b;
        a.SetUnitDirection(prev, here);
        b.SetUnitDirection(here, next);
        if (i == start + n || a.Dot(b) < kCornerCos) {
            if (emit(from, i)) return 1;
            from = i;
        }
    }
    return 0;
}

// Edges and cut-outs from the collected lines (the surface takes copies).
static int CommitBoundaryLines(CSurface& surface, CTrimLineList& lines)
{
    int failed = 0;
    for (CTrimLine* line : lines) {
        auto* edge = new CTrimLine;
        if (edge->Copy(line) || surface.AddEdge(edge)) {
            delete edge;
            failed = 1;
            break;
        }
        if (surface.AddCutoutLine(line)) {
            failed = 1;
            break;
        }
    }
    DeleteTrimLineList(lines);
    if (failed) return 1;
    surface.m_TrimCounter += 1;
    surface.m_Tessellated = 0;
    surface.m_OutlineValid = 0;
    return 0;
}

int CSurface::MakePlanar(CContour* contour, short& clockwise)
{
    if (!contour) return 1;
    CSystemCoord docCS, frame;
    DocumentSystemOf(*contour, docCS);
    contour->GetSystemCoord(frame);
    SOutline outline;
    if (OutlineInFrame(*contour, docCS, frame, outline)) return 1;
    SRect box;
    for (const CPoint3d& p : outline.frame) box.Add(p);
    if (BuildFlatGrid(*this, box, 0.0, frame, docCS)) return 1;
    clockwise = SignedArea2(outline.frame) < 0.0 ? 1 : 0;
    // A clockwise boundary has its inside on the right: the left goes.
    CTrimLineList lines;
    if (AddBoundaryLines(*this, outline, box, clockwise ? 1 : 0, lines) || lines.empty()) {
        DeleteTrimLineList(lines);
        return 1;
    }
    return CommitBoundaryLines(*this, lines);
}

int CSurface::MakeFromGenerators(const std::vector<CContour*>* contours)
{
    return MakeFromGeneratorSegments(*this, contours, nullptr);
}

int MakeFromGeneratorSegments(CSurface& surface, const std::vector<CContour*>* contours,
                              const std::vector<std::vector<const CSpline*>>* segments)
{
    if (!contours) return 1;
    if (contours->empty()) {
        ErrorBox("No geners To Create CSurface!");
        return 1;
    }
    for (CContour* c : *contours)
        if (!c) return 1;
    if (segments && segments->size() != contours->size()) segments = nullptr;
    if (contours->size() == 1) {
        short clockwise = 0;
        if (segments && !MakePlanarFromSegments(surface, *contours->front(), segments->front(), clockwise)) return 0;
        return surface.MakePlanar(contours->front(), clockwise);
    }
    CContour& outer = *contours->front();
    CSystemCoord docCS, frame;
    DocumentSystemOf(outer, docCS);
    outer.GetSystemCoord(frame);
    std::vector<SOutline> outlines(contours->size());
    for (size_t k = 0; k < contours->size(); ++k)
        if (OutlineInFrame(*(*contours)[k], docCS, frame, outlines[k])) return 1;
    SRect box;
    for (const CPoint3d& p : outlines[0].frame) box.Add(p);
    if (BuildFlatGrid(surface, box, 0.05, frame, docCS)) return 1;
    SRect grid = box;
    const double w = box.xmax - box.xmin, h = box.ymax - box.ymin;
    grid.xmin -= 0.05 * w, grid.xmax += 0.05 * w, grid.ymin -= 0.05 * h, grid.ymax += 0.05 * h;

    // The outer contour keeps its inside. Every further one removes its
    // inside when it is nested an odd number of times (a hole) and keeps it
    // when nested an even number of times (an island in a hole, or a
    // contour beside the outer one), whichever way it runs.
    const int outerCw = SignedArea2(outlines[0].frame) < 0.0 ? 1 : 0;
    std::vector<BYTE> dirs(contours->size());
    dirs[0] = static_cast<BYTE>(outerCw);
    for (size_t k = 1; k < outlines.size(); ++k) {
        const int cw = SignedArea2(outlines[k].frame) < 0.0 ? 1 : 0;
        const CPoint3d& first = outlines[k].frame.front();
        int depth = 0;
        for (size_t m = 0; m < outlines.size(); ++m)
            if (m != k && InsidePlan(outlines[m].frame, first.x, first.y)) ++depth;
        int dir = outerCw;
        if (depth % 2) dir = 1 - dir;
        if (cw != outerCw) dir = 1 - dir;
        dirs[k] = static_cast<BYTE>(dir);
    }
    // A contour whose segments are given and close up is bounded by their
    // own curves, as the side faces standing on them are; any other by its
    // polyline.
    auto toFrame = [&](const CPoint3d& d) {
        CPoint3d p = d;
        p.ToWorld(docCS);
        p.ToLocal(frame);
        return p;
    };
    const double size = std::hypot(w, h);
    CTrimLineList lines;
    for (size_t k = 0; k < outlines.size(); ++k) {
        const size_t before = lines.size();
        if (segments && !(*segments)[k].empty() &&
            !ChainTrimLines((*segments)[k], 1e-6 * size, 1e-6 * size, toFrame, grid.xmin, grid.xmax, grid.ymin,
                            grid.ymax, dirs[k], surface.m_TrimCounter, lines))
            continue;
        if (AddBoundaryLines(surface, outlines[k], grid, dirs[k], lines) || lines.size() == before) {
            DeleteTrimLineList(lines);
            return 1;
        }
    }
    return CommitBoundaryLines(surface, lines);
}

double CSurface::GetKeptArea(int samples) const
{
    if (!m_Nodes || m_np < 2 || m_nl < 2 || samples < 1) return 0.0;
    const std::vector<CTrimLineList> groups = GetCutoutGroups();
    const double hs = (m_np - 1.0) / samples;
    const double ht = (m_nl - 1.0) / samples;
    double area = 0.0;
    for (int j = 0; j < samples; ++j)
        for (int i = 0; i < samples; ++i) {
            const double s = 1.0 + (i + 0.5) * hs;
            const double t = 1.0 + (j + 0.5) * ht;
            bool kept = true;
            for (const CTrimLineList& group : groups)
                if (IsKeptByTrims(s, t, group) == 0) {
                    kept = false;
                    break;
                }
            if (!kept) continue;
            CPoint3d p, ds, dt;
            if (EvaluateD1(s, t, p, ds, dt, 3)) continue;
            area += ds.Cross(dt).Length() * hs * ht;
        }
    return area;
}

int CSurface::CutHole(const CPoint3d& centre, const CPoint3d& axis, double radius)
{
    if (!m_Nodes || !(radius > 0.0)) return 1;
    CPoint3d N = axis;
    if (N.Normalize()) return 1;
    CPoint3d X;
    if (N.GetPerpendicular(X) || X.Normalize()) return 1;
    CPoint3d Y = N.Cross(X);
    if (Y.Normalize()) return 1;

    // The circle as a closed polyline fine enough for a chord error of a
    // thousandth of the radius, projected onto the surface point by point.
    const int count = 128;
    auto line = std::make_unique<CTrimLine>(count + 1);
    if (line->GetCount() != count + 1) return 1;
    SParamRange range;
    GetParamRange(range, 0);
    SSurfacePoint at;
    bool started = false;
    for (int i = 0; i <= count; ++i) {
        const double a = 2.0 * std::numbers::pi * (i % count) / count;
        const CPoint3d q = centre + X * (radius * std::cos(a)) + Y * (radius * std::sin(a));
        SSurfacePoint next;
        const int failed = started ? ProjectPointFrom(q, range, 0.001, at.s, at.t, next)
                                   : ProjectPoint(q, range, 0.001, next);
        if (failed) {
            ErrorBox("No Normal ");
            return 1;
        }
        started = true;
        at = next;
        CTrimPoint* p = line->GetNode(i);
        p->x = at.P.x, p->y = at.P.y, p->z = at.P.z;
        p->s = at.s;
        p->t = at.t;
    }
    line->m_type = 1;
    line->ResetSpline();

    const double step = 0.1;
    line->m_trimNo = m_TrimCounter++;
    SParamRange wide;
    GetParamRange(wide, 1);
    SSurfacePoint c;
    if (ProjectPointFrom(centre, wide, step, line->GetNode(0)->s, line->GetNode(0)->t, c)) {
        ErrorBox("No Normal ");
        return 1;
    }
    const int side = TrimLineRelation(c.s, c.t, *line);
    if (side == 2) {
        ErrorBox("Нельзя определить направление обрезки!");
        return 1;
    }
    line->m_dir = static_cast<BYTE>(side);

    // The borders become edges first, so that the face keeps its outline
    // beside the hole's.
    if (m_Edge.empty() && BuildEdges()) return 1;
    auto* edge = new CTrimLine;
    if (edge->Copy(line.get()) || AddEdge(edge)) {
        delete edge;
        return 1;
    }
    m_OutlineValid = 0;
    if (AddCutoutLine(line.get())) return 1;
    return RecutCells();
}

// The sampled outline of a trim line, its extreme points, drawing,
// distances and the picking of its ends.
#include "surfaces/trimline.h"

#include "curves/figures/curveview.h"
#include "curves/pointlist/draftprojection.h"
#include "curves/pointlist/line.h"
#include "curves/pointlist/lineenv.h"
#include "document/figure.h"
#include "geometry/geomfunc.h"
#include "geometry/numeric/numeric.h"
#include "geometry/selectprim.h"
#include "platform/messages.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace {

// Turns the nodes of a trim line into a polyline fine enough for a given tolerance, keeps it in
// m_outline, and answers drawing, distance and box requests from it. SpanStep halves a span's step
// until CountDeviations finds no sample off the chord, and TrimWalk works out the points. Requests
// pass through EnsureOutline, which builds only while m_outlineValid is 0, so the tolerance of the
// request that triggers the build decides the sampling the later ones see. A build also refills or
// empties m_extrema, which knot drawing and picking read by index.
constexpr double kFar = 1e15;
// Finer sampling than this is below anything the program measures or draws
// (the modelling tolerance never goes below it).
constexpr double kFinestTolerance = 0.0003;
// A span's step halves down to this at most.
constexpr double kSmallestStep = 1e-5;
// An outline this long means a broken curve, not a fine one.
constexpr size_t kOutlineLimit = size_t{1} << 21;
// What one point of the line may stand for in its outline: a smooth span
// between two points, however long and bent, needs far fewer (its chord's
// deviation falls with the square of the step). A line of n points whose
// outline would pass n times this is damaged, and is given up before its
// points are walked rather than after.
constexpr size_t kOutlinePerPoint = 4096;
constexpr size_t kOutlineOfAnyLine = size_t{1} << 16;

CPoint3d PosOf(const CTrimPoint& p) { return {p.x, p.y, p.z}; }

double Component(const CPoint7d& p, int axis) { return axis == 0 ? p.tx : axis == 1 ? p.ty : p.tz; }
double Component(const CTrimPoint& p, int axis) { return axis == 0 ? p.tx : axis == 1 ? p.ty : p.tz; }
double Coordinate(const CTrimPoint& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

void SetColour(COLORREF c) { glColor3ub(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Points of a trim line for the outline's walk along its spans: the span's
// two nodes are copied once into a table of its own (as GetPoint copies
// them on every call into the shared one) and kept as a cubic while the walk
// stays in the span. The same points as GetPoint with code 3 up to rounding;
// a refusal goes through GetPoint, which reports it.
class TrimWalk {
public:
    // The walk keeps a reference to the line and a copy of one span, so the line has to outlive it
    // and its nodes must not change while it is in use: a changed node would go unnoticed until
    // the walk enters another span.
    explicit TrimWalk(const CTrimLine& line) : m_line(line) {}
    TrimWalk(const TrimWalk&) = delete;
    TrimWalk& operator=(const TrimWalk&) = delete;
    int Point(double x, CPoint3d& out)
    {
        const int n = m_line.GetCount();
        if (n < 2 || n > CTrimLine::kMaxPoints || !std::isfinite(x)) return ThroughGetPoint(x, out);
        // Node i lies at parameter i. With 5 nodes, x = 2.7 falls in span 2, while x = 4.0 is held
        // to span 3, the last one. Values beyond either end continue the end span's cubic.
        const int k = x < 0.0 ? 0 : static_cast<int>(std::min(std::floor(x), static_cast<double>(n - 2)));
        if (k != m_span) {
            for (int j = 0; j < 2; ++j) {
                const CTrimPoint& p = *m_line.GetNode(k + j);
                const double r[7] = {p.x, p.y, p.z, p.tx, p.ty, p.tz, p.p};
                std::copy(r, r + 7, m_table + 7 * j);
            }
            // The cubic is made from the table's contents, so it has to be rebuilt after the copy
            // and before m_span claims the new span.
            m_walker = NumCurveWalker(m_table, 2, 7, 3);
            m_span = k;
        }
        double r[3];
        // Within its two-node table a span runs from 1 to 2, so x = 2.7 in span 2 is asked for as
        // 1.7.
        if (m_walker.Point(x - k + 1.0, r)) return ThroughGetPoint(x, out);
        out = CPoint3d(r[0], r[1], r[2]);
        return 0;
    }

private:
    int ThroughGetPoint(double x, CPoint3d& out) const
    {
        CPoint7d q;
        // A failure here has already been shown to the user by GetPoint, so callers of the walk
        // just pass the status on.
        if (m_line.GetPoint(x, q, 3)) return 1;
        out = q.Point();
        return 0;
    }

    const CTrimLine& m_line;
    // No span has this index, so the first call is sure to fill the table.
    int m_span = -1;
    double m_table[14] = {};
    NumCurveWalker m_walker{m_table, 0};
};

}  // namespace

// ---- Sampling ------------------------------------------------------------------------

int CTrimLine::CountDeviations(int i, double tolerance, double h, int& count) const
{
    // Measures how far the curve strays from the chord between parameters i and i + h, at nine
    // inner samples. With i = 3 and h = 0.5 they lie at 3.05, 3.10 and so on up to 3.45. A nonzero
    // return means that a point could not be worked out, and count is then of no use.
    count = 0;
    if (i < 0 || i >= m_n) return 1;
    TrimWalk walk(*this);
    CPoint3d end;
    if (walk.Point(i + h, end)) return 1;
    // This halving comes on top of the one in BuildOutline: 0.2 given there becomes 0.1, and 0.05
    // here. A value of 0.005 or less goes through both unchanged.
    if (tolerance > 0.005) tolerance /= 2.0;
    CPoint3d d;
    const CPoint3d start = PosOf(m_p[i]);
    UnitDirection(start, end, d);
    for (int k = 1; k <= 9; ++k) {
        CPoint3d q;
        if (walk.Point(i + k * h / 10.0, q)) return 1;
        if (DistPointLine3d(q, start, d) > tolerance) ++count;
    }
    return 0;
}

int CTrimLine::SpanStep(int i, double tolerance, double& h) const
{
    // Starts with the whole span as one step and halves it while samples still stray. The result
    // is a power of two, which lets the callers divide the span into equal pieces without a
    // remainder.
    h = 1.0;
    for (;;) {
        int count = 0;
        if (CountDeviations(i, tolerance, h, count)) return 1;
        // The smallest step is accepted even if samples still stray. Halving from 1 first gets
        // under the limit at 2 to the power -17, about 0.0000076, which would cut the span into
        // 131072 pieces.
        if (count == 0 || !(h > kSmallestStep)) return 0;
        h /= 2.0;
    }
}

int CTrimLine::BuildOutline(double tolerance, bool withExtrema)
{
    if (tolerance > 0.005) tolerance /= 2.0;
    tolerance = std::max(tolerance, kFinestTolerance);
    if (!m_outline) {
        m_outline = new (std::nothrow) COutLine();
        if (!m_outline) {
            ErrorBoxId(323);
            return 1;
        }
    }
    // The flag stays down until the new points are in place, so a build that runs out of memory is
    // tried again at the next request.
    m_outlineValid = 0;
    if (m_outline->Init(m_n)) return 1;
    // The nodes are stored first so that giving up later, at whatever span, still leaves a usable
    // polyline.
    for (int i = 0; i < m_n; ++i) *m_outline->GetPoint(i) = PosOf(m_p[i]);
    // A line of this type runs straight from node to node, so its nodes are already the complete
    // outline and it gets no extrema.
    if (m_type == 1) {
        m_extrema.clear();
        m_outlineValid = 1;
        return 0;
    }
    // A line that cannot be followed keeps the outline through its own
    // points, as valid: building it again would fail again, each time after
    // up to kOutlineLimit points (every box and area of the surface asks).
    auto giveUp = [this] {
        m_extrema.clear();
        m_outlineValid = 1;
        return 1;
    };
    std::vector<CPoint3d> points;
    TrimWalk walk(*this);
    // A line of 10 points may reach 65536 outline points, because its own share of 40960 is
    // smaller than that. One of 100 points may reach 409600, and from 512 points on the overall
    // limit of 2097152 holds.
    const size_t limit = std::min(kOutlineLimit, std::max(kOutlineOfAnyLine, kOutlinePerPoint * static_cast<size_t>(m_n)));
    for (int i = 0; i < m_n; ++i) {
        // The node's stored position is used, not an evaluated one. ProjectCopy recognises the
        // nodes in the outline by exact comparison, and a rounding difference would make it take
        // them for samples.
        points.push_back(PosOf(m_p[i]));
        if (i + 1 >= m_n) break;
        double h = 1.0;
        if (SpanStep(i, tolerance, h)) return giveUp();
        // For h = 0.25 there are 4 pieces and the loop adds the points at i + 0.25, i + 0.5 and i
        // + 0.75. The end of the span is added as the start node of the next round.
        const int N = static_cast<int>(std::ceil(1.0 / h));
        // Tested before the span is walked, so a damaged line costs no more evaluations than the
        // limit allows.
        if (points.size() + static_cast<size_t>(N) > limit) return giveUp();
        for (int k = 1; k < N; ++k) {
            CPoint3d q;
            if (walk.Point(i + k * h, q)) return giveUp();
            points.push_back(q);
        }
    }
    if (m_outline->Init(static_cast<int>(points.size()))) return 1;
    for (size_t k = 0; k < points.size(); ++k) *m_outline->GetPoint(static_cast<int>(k)) = points[k];
    m_outlineValid = 1;
    // ProjectCopy asks for no extrema because it moves the points straight afterwards. The list is
    // emptied then, so that no extrema of an earlier shape stay behind.
    if (withExtrema)
        UpdateExtrema();
    else
        m_extrema.clear();
    return 0;
}

bool CTrimLine::EnsureOutline(double tolerance)
{
    // The status is dropped on purpose of the fallback: after a failed walk the outline through
    // the nodes is still there to use. False therefore means that there is no outline object at
    // all, and callers must test it before touching m_outline.
    if (!m_outlineValid) BuildOutline(tolerance);
    return m_outline != nullptr;
}

CLine* CTrimLine::ToPolyline(double tolerance)
{
    // Samples the line afresh without using or changing m_outline. The caller owns the returned
    // line; nullptr stands for an empty line, a point that could not be worked out, too many
    // points or lack of memory.
    if (m_n < 1) return nullptr;
    UpdateSpline();
    std::vector<CPoint3d> points;
    TrimWalk walk(*this);
    for (int i = 0; i < m_n; ++i) {
        points.push_back(PosOf(m_p[i]));
        if (i + 1 >= m_n) break;
        double h = 1.0;
        if (SpanStep(i, std::max(tolerance, kFinestTolerance), h)) return nullptr;
        const int N = static_cast<int>(std::ceil(1.0 / h));
        for (int k = 1; k < N; ++k) {
            CPoint3d q;
            if (walk.Point(i + k * h, q)) return nullptr;
            points.push_back(q);
        }
        if (points.size() > kOutlineLimit) return nullptr;
    }
    auto* line = new (std::nothrow) CLine(points.data(), static_cast<int>(points.size()));
    // A point count that differs from the one asked for shows that the new line could not take the
    // points, so it is treated like a failed allocation.
    if (!line || line->np() != static_cast<int>(points.size())) {
        delete line;
        ErrorBoxId(323);
        return nullptr;
    }
    // Halving gives evenly spaced samples, more than the flatter stretches need; those that lie on
    // a straight run are dropped here.
    line->RemoveCollinearPoints();
    return line;
}

int CTrimLine::WriteDXF(std::string& out, int layer, const char* lineType, double width)
{
    std::unique_ptr<CLine> line(ToPolyline(0.1));
    if (!line) return 1;
    return line->WriteDXF(out, layer, lineType, width);
}

int CTrimLine::WriteDXF(CStdioFile* file, int layer, const char* lineType, double width)
{
    std::unique_ptr<CLine> line(ToPolyline(0.1));
    if (!line) return 1;
    return line->WriteDXF(file, layer, lineType, width);
}

// ---- Extrema ---------------------------------------------------------------------------

int CTrimLine::FindTangentZero(int axis, double x, double h, CPoint7d& out) const
{
    // Bisects the interval from x to x + h for the place where the tangent's component along the
    // axis changes sign, which is where the curve turns back on that axis. The caller has to
    // supply an interval with such a change. The result is the left end of the last bracket, at
    // most 0.00001 in parameter before the change.
    CPoint7d b;
    if (GetPoint(x, out, 3) || GetPoint(x + h, b, 3)) return 1;
    // out always holds the point at x: a step that moves x takes the point
    // just worked out there instead of working it out again.
    for (int halvings = 0; h > 0.00001 && halvings < 100; ++halvings) {
        const double g = h / 2.0;
        if (GetPoint(x + g, b, 3)) return 1;
        const double va = Component(out, axis), vb = Component(b, axis);
        // The left end moves up only if the middle strictly has its sign. With a change at 2.3 and
        // a start at x = 2, h = 1, the middle 2.5 leaves x alone, 2.25 becomes the new x, and
        // 2.375 leaves it alone again. A left end whose component is exactly zero stays put and is
        // itself the answer.
        if ((va > 0.0 && vb > 0.0) || (va < 0.0 && vb < 0.0)) {
            x += g;
            out = b;
        }
        h = g;
    }
    return 0;
}

int CTrimLine::FindTangentZeroX(double x, double h, CPoint7d& out) const { return FindTangentZero(0, x, h, out); }
int CTrimLine::FindTangentZeroY(double x, double h, CPoint7d& out) const { return FindTangentZero(1, x, h, out); }
int CTrimLine::FindTangentZeroZ(double x, double h, CPoint7d& out) const { return FindTangentZero(2, x, h, out); }

const CTrimLine::SpanSamples* CTrimLine::SampleSpan(int b, std::vector<SpanSamples>& cache) const
{
    // Sized once for the whole line, so the pointers handed out stay good while the same cache
    // serves the other axes.
    if (cache.size() < static_cast<size_t>(m_n)) cache.resize(static_cast<size_t>(m_n));
    SpanSamples& s = cache[static_cast<size_t>(b)];
    // State 0 is a span not yet tried, 1 one with its three points, 2 one that failed. Keeping the
    // failure spares the other axes another attempt and another error message.
    if (s.state == 0)
        s.state = GetPoint(b, s.a, 3) || GetPoint(b + 0.5, s.m, 3) || GetPoint(b + 1.0, s.e, 3) ? 2 : 1;
    return s.state == 1 ? &s : nullptr;
}

int CTrimLine::FindExtrema(int axis, std::vector<CPoint7d>& out, std::vector<SpanSamples>& cache) const
{
    if (m_n <= 2) return 0;
    // A line that stays level along the axis has no extremum worth marking.
    bool varies = false;
    for (int i = 1; i < m_n - 1 && !varies; ++i)
        varies = std::fabs(Coordinate(m_p[i], axis) - Coordinate(m_p[0], axis)) > 0.01;
    if (!varies) return 0;
    for (int b = 0; b + 1 < m_n; ++b) {
        const double t0 = Component(m_p[b], axis), t1 = Component(m_p[b + 1], axis);
        CPoint7d found;
        // The stored node tangents settle this case without sampling. Zero counts as positive, so
        // a span that starts level and ends falling is caught here, and its start node is the
        // point found.
        if ((t0 >= 0.0 && t1 < 0.0) || (t0 < 0.0 && t1 >= 0.0)) {
            if (FindTangentZero(axis, b, 1.0, found)) return 1;
            out.push_back(found);
            continue;
        }
        // The three points of a span serve every axis, so they are worked
        // out once for all of them.
        const SpanSamples* s = SampleSpan(b, cache);
        if (!s) return 1;
        // Equal signs at both ends can still hide a bulge inside the span. Components of 0.5, -0.2
        // and 0.5 at start, middle and end mean two turns, one in each half, and the two tests
        // below search the halves separately.
        const double va = Component(s->a, axis), vm = Component(s->m, axis), ve = Component(s->e, axis);
        if ((va >= 0.0 && vm < 0.0) || (va <= 0.0 && vm > 0.0)) {
            if (FindTangentZero(axis, b, 0.5, found)) return 1;
            out.push_back(found);
        }
        if ((ve >= 0.0 && vm < 0.0) || (ve <= 0.0 && vm > 0.0)) {
            if (FindTangentZero(axis, b + 0.5, 0.5, found)) return 1;
            out.push_back(found);
        }
    }
    return 0;
}

int CTrimLine::FindExtrema(int axis, std::vector<CPoint7d>& out) const
{
    std::vector<SpanSamples> cache;
    return FindExtrema(axis, out, cache);
}

int CTrimLine::FindExtremaX(std::vector<CPoint7d>& out) const { return FindExtrema(0, out); }
int CTrimLine::FindExtremaY(std::vector<CPoint7d>& out) const { return FindExtrema(1, out); }
int CTrimLine::FindExtremaZ(std::vector<CPoint7d>& out) const { return FindExtrema(2, out); }

int CTrimLine::UpdateExtrema()
{
    // The list holds the points for x, then y, then z. A pick refers to them by position, so an
    // index taken before a rebuild may mean another point after it. An axis that fails does not
    // keep the others from being searched.
    m_extrema.clear();
    std::vector<SpanSamples> cache;
    const int x = FindExtrema(0, m_extrema, cache);
    const int y = FindExtrema(1, m_extrema, cache);
    const int z = FindExtrema(2, m_extrema, cache);
    return x || y || z ? 1 : 0;
}

// ---- Drawing -----------------------------------------------------------------------------

void CTrimLine::Draw3D(const CView3d* view, COLORREF colour, int highlighted)
{
    glDisable(GL_LIGHTING);
    SetColour(highlighted ? g_HighlightColor : colour);
    glEnable(GL_LINE_STIPPLE);
    // With every bit of the pattern set the line comes out solid although stippling is on.
    glLineStipple(1, 0xFFFF);
    glLineWidth(1.0f);
    if (EnsureOutline(CurvePixelSize(view))) m_outline->DrawStrip(CurveMergeDistance(view));
    // This has to follow EnsureOutline, since building the outline is what fills m_extrema.
    if (CurveShowKnots(view))
        for (const CPoint7d& e : m_extrema) CurveDrawPoint(view, e.Point(), 255, 2.0f);
    glDisable(GL_LINE_STIPPLE);
    glEnable(GL_LIGHTING);
}

void CTrimLine::Draw3DPlain(COLORREF colour, int highlighted)
{
    glDisable(GL_LIGHTING);
    SetColour(highlighted ? g_HighlightColor : colour);
    glLineWidth(1.0f);
    // There is no view to take a pixel size from, so a fixed tolerance stands in for it.
    if (EnsureOutline(0.2)) m_outline->DrawStrip();
    glEnable(GL_LIGHTING);
}

void CTrimLine::Draw2D(COLORREF colour, CDrawDC* dc, double ox, double oy, double kx, double ky)
{
    if (!dc) return;
    const int token = dc->SelectPen(-1, 0, colour);
    if (EnsureOutline(0.2)) m_outline->DrawOnDC(dc, ox, oy, kx, ky);
    // The pen is put back even when there was no outline to draw.
    dc->RestorePen(token);
}

// ---- Distances and extent ------------------------------------------------------------

double CTrimLine::DistanceXY(const CPoint3d& point)
{
    // An outline of one point has no segment to measure to, so the line counts as out of reach.
    if (!EnsureOutline(0.1) || m_outline->np() < 2) return kFar;
    return m_outline->DistanceXY(point);
}

double CTrimLine::DistanceInView(const CPoint3d& cursor, const CView3d* view)
{
    return DistanceInView(cursor, CViewProjection::OfView(view), CurvePixelSize(view));
}

double CTrimLine::DistanceInView(const CPoint3d& cursor, const CViewProjection& view, double pixelSize)
{
    if (!EnsureOutline(pixelSize) || m_outline->np() < 2) return kFar;
    return m_outline->DistanceInView(cursor, view);
}

double CTrimLine::DistanceInDraftView(const CPoint3d& point, const CSystemCoord& model, const CSystemCoord& sheet,
                                      const CPoint3d& offset, double scale)
{
    if (!EnsureOutline(0.1) || m_outline->np() < 2) return kFar;
    return m_outline->DistanceInDraftView(point, model, sheet, offset, scale);
}

int CTrimLine::GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box)
{
    // The coarse tolerance matters only if no valid outline exists yet. Without an outline the box
    // stays as the caller passed it, and the status is 0 all the same.
    if (EnsureOutline(1.0)) m_outline->GetBoundBoxCS(X, Y, Z, box);
    return 0;
}

// ---- Picking ----------------------------------------------------------------------------------

int CTrimLine::GetPrimPoint(const CSelectPrim& prim, CPoint3d& out) const
{
    const int i = prim.SubIndex;
    // Kind 2 counts the line's nodes, and other kinds are looked up in m_extrema. An index outside
    // the current list returns 1 and leaves out untouched.
    if (prim.Kind == 2) {
        if (i < 0 || i >= m_n) return 1;
        out = PosOf(m_p[i]);
        return 0;
    }
    if (i < 0 || i >= static_cast<int>(m_extrema.size())) return 1;
    out = m_extrema[static_cast<size_t>(i)].Point();
    return 0;
}

int CTrimLine::HasPointInBox(const CPoint3d& a, const CPoint3d& b) const
{
    // The corners may come in any order. Only the nodes are tested, not the curve between them; z
    // plays no part, and a node on the border counts as inside.
    const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    for (int i = 0; i < m_n; ++i)
        if (m_p[i].x >= x0 && m_p[i].x <= x1 && m_p[i].y >= y0 && m_p[i].y <= y1) return 1;
    return 0;
}

int CTrimLine::HasPointInRect(const CPoint3d& a, const CPoint3d& b, const CViewProjection& view) const
{
    const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    for (int i = 0; i < m_n; ++i) {
        // The rectangle is given in view axes, so each node is turned into them before the
        // comparison.
        const CPoint3d q = view.ToViewAxes(PosOf(m_p[i]));
        if (q.x >= x0 && q.x <= x1 && q.y >= y0 && q.y <= y1) return 1;
    }
    return 0;
}

double CTrimLine::PickEndInView(const CPoint3d& point, const CView3d* view, CSelectPrim& prim) const
{
    return PickEndInView(point, CViewProjection::OfView(view), CurveShowKnots(view), prim);
}

double CTrimLine::PickEndInView(const CPoint3d& point, const CViewProjection& view, bool showKnots,
                                CSelectPrim& prim) const
{
    double best = kFar;
    // Set before anything is found: a result of kFar comes with kind 2 but an untouched SubIndex,
    // so the distance has to be checked before the pick is used.
    prim.Kind = 2;
    if (m_n < 1) return best;
    auto distance = [&](const CPoint3d& p) {
        const CPoint3d q = view.ToViewAxes(p);
        return Distance2d(q.x, q.y, point.x, point.y);
    };
    const double d0 = distance(PosOf(m_p[0]));
    if (d0 < kFar) best = d0, prim.SubIndex = 0;
    const double d1 = distance(PosOf(m_p[m_n - 1]));
    // Strictly nearer is required, so where both ends of a closed line coincide the start is
    // picked.
    if (d1 < best) best = d1, prim.SubIndex = m_n - 1;
    if (showKnots)
        for (size_t k = 0; k < m_extrema.size(); ++k) {
            const double d = distance(m_extrema[k].Point());
            // An extremum must beat the ends outright, so one lying exactly on an end leaves the
            // end picked. Kind 3 makes GetPrimPoint look the index up in m_extrema.
            if (d < best) best = d, prim.Kind = 3, prim.SubIndex = static_cast<int>(k);
        }
    return best;
}

double CTrimLine::PickEndInDraftView(const CPoint3d& point, const CSystemCoord& model, const CSystemCoord& sheet,
                                     const CPoint3d& offset, double scale, int& index) const
{
    if (m_n < 1) return kFar;
    const CDraftProjection place(model, sheet, offset, scale);
    const CPoint3d a = place.Place(PosOf(m_p[0]));
    const CPoint3d b = place.Place(PosOf(m_p[m_n - 1]));
    const double da = Distance2d(a.x, a.y, point.x, point.y);
    const double db = Distance2d(b.x, b.y, point.x, point.y);
    // Written with negations so that distances that are not numbers also count as out of reach.
    // The index is left alone in that case.
    if (!(da < kFar) && !(db < kFar)) return kFar;
    if (db < da) {
        index = m_n - 1;
        return db;
    }
    index = 0;
    return da;
}

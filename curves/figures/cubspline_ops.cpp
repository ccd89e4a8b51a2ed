// Node editing of the cubic spline figure and its operations with planes,
// other curves and the screen.
#include "curves/figures/cubspline.h"

#include "curves/pointlist/line.h"
#include "curves/pointlist/lineenv.h"
#include "curves/segments/spline.h"
#include "curves/segments/splinemath.h"
#include "geometry/geomfunc.h"
#include "geometry/numeric/numeric.h"
#include "geometry/plane.h"
#include "platform/messages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {


// Points fitted through (tangents and lengths cleared).
CPoint7d BareNode(const CPoint3d& p) { return CPoint7d(p, CPoint3d(), 0.0); }

}  // namespace

// The nodes are taken exactly as given, tangents and lengths included, and no Rebuild runs. A null
// array, a count of zero or less, or a failed InitPoints ends in an empty spline.
CCubSpline::CCubSpline(const CPoint7d* nodes, int n) : CContour(FIG_TYPE_SPLINE, kDefaultColor)
{
    if (!nodes || n <= 0 || InitPoints(n) != 0) {
        InitPoints(0);
        return;
    }
    std::memcpy(static_cast<void*>(m_p), nodes, sizeof(CPoint7d) * static_cast<size_t>(n));
}

// SplineCircleNodes is given no centre, so the finished nodes are carried from the origin to the
// centre before Rebuild.
CCubSpline::CCubSpline(const CPoint3d& centre, double radius, double tolerance)
    : CContour(FIG_TYPE_SPLINE, kDefaultColor)
{
    std::vector<CPoint7d> nodes;
    SplineCircleNodes(radius, tolerance, nodes);
    if (InitPoints(static_cast<int>(nodes.size())) != 0) {
        InitPoints(0);
        return;
    }
    std::memcpy(static_cast<void*>(m_p), nodes.data(), sizeof(CPoint7d) * nodes.size());
    MoveTo(CPoint3d(), centre);
    Rebuild();
}

// ---------------------------------------------------------------------------
// Node editing

int CCubSpline::SetPoints(const CPoint7d* nodes, int n)
{
    if (!nodes) return 1;
    // The array is read after ResizePoints has worked on m_p, so nodes must not point into this
    // spline. Incoming tangents and lengths are dropped and only positions count.
    if (ResizePoints(n) != 0) return 1;
    for (int i = 0; i < n; ++i) m_p[i] = BareNode(nodes[i]);
    return RebuildFromPoints();
}

// Puts the node after node i: -1 places it before the first, m_n - 1 after the last.
int CCubSpline::insert_Point(int i, const CPoint7d& node)
{
    if (i < -1 || i > m_n - 1) {
        ErrorBox("Bad parametr N for insert_Point!");
        return 1;
    }
    if (ResizePoints(m_n + 1) != 0) return 1;
    // m_n already counts the new slot. With 4 old nodes and i = 1 it is 5, so 5 - 1 - 2 = 2 nodes
    // move from places 2 and 3 to 3 and 4, which frees place 2.
    std::memmove(static_cast<void*>(m_p + i + 2), m_p + i + 1, sizeof(CPoint7d) * static_cast<size_t>(m_n - i - 2));
    m_p[i + 1] = node;
    if (RemoveClosePoints(0.001) != 0) return 1;
    return Rebuild();
}

int CCubSpline::InsertPointAt(double t)
{
    // The whole part of t is a node index and the fraction a place in the span after it, so t =
    // 2.4 inserts between nodes 2 and 3. Writing !(t >= 0) also refuses a t that is not a number.
    if (!(t >= 0) || t > m_n - 1) {
        ErrorBox("Bad parametr s for insert_Point!");
        return 1;
    }
    CPoint7d q;
    if (SplineEvaluate(m_p, m_n, t, q, 3) != 0 && !(q.tx == 0 && q.ty == 0 && q.tz == 0)) return 1;
    q.s = 0;
    return insert_Point(static_cast<int>(std::floor(t)), q);
}

int CCubSpline::InsertPointNear(const CPoint3d& p) { return InsertPointAt(ParamOfNearestPoint(p)); }

double CCubSpline::ParamOfNearestPoint(const CPoint3d& p) const { return SplineParamOfPoint(m_p, m_n, p); }

// On a tie the lower index wins; an empty spline gives 0, so callers need at least one node.
int CCubSpline::NearestNodeIndex(const CPoint3d& p) const
{
    int best = 0;
    for (int i = 1; i < m_n; ++i)
        if (Distance3d(m_p[i], p) < Distance3d(m_p[best], p)) best = i;
    return best;
}

int CCubSpline::DeletePoint(int i)
{
    if (m_n <= 2) {
        CurveErrorId(363, "Невозможная геометрия");
        return 1;
    }
    if (i < 0 || i >= m_n) {
        ErrorBox("Bad Number point to delete!");
        return 1;
    }
    // The tail closes the gap before the array shrinks, because shrinking gives up the last slot.
    std::memmove(static_cast<void*>(m_p + i), m_p + i + 1, sizeof(CPoint7d) * static_cast<size_t>(m_n - i - 1));
    if (ResizePoints(m_n - 1) != 0) return 1;
    return Rebuild();
}

// Leaves the spline without a refit, so callers must run Rebuild. Returns 1 when fewer than two
// nodes come in or when the last two are still too close.
int CCubSpline::RemoveClosePoints(double tolerance)
{
    if (m_n < 2) return 1;
    for (int i = 0; i < m_n - 1; ++i) {
        // The index stays put while merging, since the next node slides into place i and must be
        // tested too. With tolerance 0.001, nodes at 0, 0.0008, 0.0016 and 1 shrink to 0.0016 and
        // 1.
        while (i < m_n - 1 && Distance3d(m_p[i], m_p[i + 1]) < tolerance) {
            if (m_n <= 2) return 1;
            // The earlier of the two goes; no refit until all are merged.
            std::memmove(static_cast<void*>(m_p + i), m_p + i + 1, sizeof(CPoint7d) * static_cast<size_t>(m_n - i - 1));
            if (ResizePoints(m_n - 1) != 0) return 1;
        }
    }
    return 0;
}

void CCubSpline::Reverse()
{
    std::reverse(m_p, m_p + m_n);
    // Turning the order alone would leave each tangent pointing against the new direction of
    // travel.
    for (int i = 0; i < m_n; ++i) m_p[i].SetTangent(-m_p[i].Tangent());
    if (m_n > 1) Rebuild();
}

// ---------------------------------------------------------------------------
// Planes

double CCubSpline::PlaneValue(double a, double b, double c, double d, double t, CPoint7d* at) const
{
    CPoint7d q;
    SplineEvaluate(m_p, m_n, t, q, 3);
    if (at) *at = q;
    // This is a true distance only when (a, b, c) has unit length; the sign tells the side in
    // either case.
    return a * q.x + b * q.y + c * q.z + d;
}

// Halves the span from t to t + h, whose ends must lie on opposite sides. The crossing stays
// between lo and lo + 2 * step: lo advances only when the midpoint is on its side. For a crossing
// at 2.3 with t = 2 and h = 1, the midpoints are 2.5, 2.25, 2.375 and so on. out holds the last
// midpoint evaluated.
int CCubSpline::RefinePlaneCrossing(double a, double b, double c, double d, double t, double h, CPoint7d& out) const
{
    double lo = t, step = h / 2;
    for (int k = 0; k < 100; ++k) {
        const double vlo = PlaneValue(a, b, c, d, lo, nullptr);
        const double vc = PlaneValue(a, b, c, d, lo + step, &out);
        if (step <= 1e-6 || std::fabs(vc) <= 0.00003) break;
        if ((vc > 0 && vlo > 0) || (vc < 0 && vlo < 0)) lo += step;
        step /= 2;
    }
    return 0;
}

int CCubSpline::PlaneSection(const CPlane& plane, CPoint3d*& points)
{
    if (m_n < 2) return 0;
    // The segment's section works on the nodes themselves.
    CSpline seg(m_p, m_n);
    // A segment that did not take all the nodes would give the section of some other curve, so it
    // counts as no crossing.
    if (seg.m_n7 != m_n) return 0;
    return seg.PlaneSection(plane, &points);
}

// Keeps the part on the control point's side. With plane values 2, -1, -3 at the nodes and a
// positive control side, the result is node 0 and the crossing found in span 0. Nodes within 1e-6
// of zero count as on the plane and stay whichever side is kept.
int CCubSpline::TrimByPlane(double a, double b, double c, double d, const CPoint3d& control)
{
    const double side = a * control.x + b * control.y + c * control.z + d;
    if (std::fabs(side) < 1e-6) {
        ErrorBox("Control point on the plat!!!");
        return 1;
    }
    const auto value = [&](const CPoint3d& p) { return a * p.x + b * p.y + c * p.z + d; };
    const auto kept = [&](double v) { return std::fabs(v) < 1e-6 || (v > 0) == (side > 0); };
    std::vector<CPoint7d> out;
    for (int i = 0; i + 1 < m_n; ++i) {
        const double v0 = value(m_p[i]), v1 = value(m_p[i + 1]);
        if (kept(v0)) out.push_back(m_p[i]);
        // A node already on the plane serves as the cut itself, so neither of its spans needs a
        // crossing for it.
        if (std::fabs(v0) >= 1e-6 && std::fabs(v1) >= 1e-6 && (v0 > 0) != (v1 > 0)) {
            CPoint7d q;
            RefinePlaneCrossing(a, b, c, d, i, 1.0, q);
            q.s = 0;
            out.push_back(q);
        }
    }
    if (m_n > 0 && kept(value(m_p[m_n - 1]))) out.push_back(m_p[m_n - 1]);
    // The new nodes were gathered in a separate list, so this refusal leaves the spline unchanged.
    if (out.size() < 2) {
        ErrorBox("num poit <2!");
        return 1;
    }
    if (ResizePoints(static_cast<int>(out.size())) != 0) return 1;
    std::memcpy(static_cast<void*>(m_p), out.data(), sizeof(CPoint7d) * out.size());
    return Rebuild();
}

// ---------------------------------------------------------------------------
// Crossings and cutting

int CCubSpline::Crossing(CContour* other, CPoint3d*& points)
{
    if (!other || m_n < 2) return 0;
    // The other curve is crossed with a polyline standing in for this spline, so the points lie on
    // its chords, within the 0.003 asked for, and not exactly on the curve. CutAtNearestCrossing
    // releases the resulting array with std::free.
    std::unique_ptr<CLine> line(Approximate(0.003));
    if (!line) return 0;
    return other->IntersectLine(line.get(), points);
}

int CCubSpline::IntersectSpline(const CCubSpline* other, double& t1, double& t2) const
{
    t1 = t2 = 0;
    if (!other || m_n < 2 || other->m_n < 2) return 1;
    // The casts below need CPoint7d to be seven doubles in a row. The first elements of p1 and p2
    // are read back into t1 and t2 even when the routine fails, so check the return value first.
    int32_t c1[7] = {3, 12, 7, m_n, 1, 30, 0};
    int32_t c2[7] = {3, 12, 7, other->m_n, 1, 30, 0};
    double p1[3] = {1.0, 1.0, static_cast<double>(m_n)};
    double p2[3] = {1.0, 1.0, static_cast<double>(other->m_n)};
    // The routine only reads the nodes.
    const int rc = NumCurveIntersect(c1, c2, p1, p2, 0.001, reinterpret_cast<double*>(m_p),
                                     reinterpret_cast<double*>(other->m_p));
    t1 = p1[0];
    t2 = p2[0];
    return rc == 0 ? 0 : 1;
}

CFigure* CCubSpline::CutAtNearestCrossing(CContour* other, const CPoint3d& p)
{
    CPoint3d* points = nullptr;
    const int count = Crossing(other, points);
    if (count <= 0) {
        std::free(points);
        ErrorBox("Нет пересечения!");
        return nullptr;
    }
    CPoint3d nearest = points[0];
    for (int i = 1; i < count; ++i)
        if (Distance3d(points[i], p) < Distance3d(nearest, p)) nearest = points[i];
    std::free(points);
    // The node is looked up again by position, because the insertion may merge close nodes and
    // shift the indices.
    if (InsertPointNear(nearest) != 0) return nullptr;
    return SplitAtNode(NearestNodeIndex(nearest));
}

// ---------------------------------------------------------------------------
// Joining

int CCubSpline::JoinSpline(CFigure* other, double tolerance)
{
    // Turns one or both splines until this one's end meets the other's start, the only layout
    // AppendTangent handles. The other spline may therefore come back reversed, though its nodes
    // are copied and it is not consumed. A return of 2 means that no ends meet.
    auto* spline = dynamic_cast<CCubSpline*>(other);
    if (!spline || spline == this) {
        CurveErrorId(363, "Невозможная геометрия");
        return 1;
    }
    if (m_n > 0 && spline->m_n > 0) {
        const CPoint3d& start = m_p[0];
        const CPoint3d& end = m_p[m_n - 1];
        const CPoint3d& oStart = spline->m_p[0];
        const CPoint3d& oEnd = spline->m_p[spline->m_n - 1];
        if (Distance3d(end, oStart) < tolerance) {
        } else if (Distance3d(end, oEnd) < tolerance) {
            spline->Reverse();
        } else if (Distance3d(start, oStart) < tolerance) {
            Reverse();
        } else if (Distance3d(start, oEnd) > tolerance) {
            CurveErrorId(32821, "Нет общих точек");
            return 2;
        } else {
            Reverse();
            spline->Reverse();
        }
    }
    return AppendTangent(spline, tolerance);
}

int CCubSpline::AppendTangent(const CCubSpline* other, double tolerance)
{
    if (!other || other == this || m_n < 1 || other->m_n < 1) {
        CurveErrorId(363, "Невозможная геометрия");
        return 1;
    }
    // Only directions are compared here; whether the two ends meet is checked by JoinSpline.
    if (!m_p[m_n - 1].Tangent().IsParallel(other->m_p[0].Tangent(), 5 * tolerance)) {
        CurveErrorId(432, "Вектора не коллинеарны");
        return 1;
    }
    const int n = m_n, m = other->m_n;
    if (m < 2) return 0;
    // The joint is shared, so the other's first node is left out: 4 nodes and 3 nodes give 6.
    if (ResizePoints(n + m - 1) != 0) return 1;
    std::memcpy(static_cast<void*>(m_p + n), other->m_p + 1, sizeof(CPoint7d) * static_cast<size_t>(m - 1));
    return Rebuild();
}

// ---------------------------------------------------------------------------
// Screen pick

double CCubSpline::PickParamInView(CView3d* view, const CPoint3d& cursor, double& distance) const
{
    distance = NO_HIT;
    if (m_n < 2) return 0;
    const CViewProjection proj = CViewProjection::OfView(view);
    const double tol = CurveModelTolerance();
    double best = 0, bestStep = 0.002;
    const auto at = [&](double t) {
        CPoint7d q;
        SplineEvaluate(m_p, m_n, t, q, 3);
        return q.Point();
    };
    for (int i = 0; i + 1 < m_n; ++i) {
        double h = 1;
        const CPoint3d dir = m_p[i].Tangent();
        // The step is halved until the point one step along lies within tolerance of the tangent
        // line at node i. It is always a power of one half, so 1 / h is whole: h = 0.125 gives 8
        // chords.
        if (DistPointLine3d(m_p[i + 1], m_p[i], dir) > tol)
            while (h > 1e-6 && DistPointLine3d(at(i + h), m_p[i], dir) > tol) h /= 2;
        const int m = std::max(1, static_cast<int>(1.0 / h));
        CPoint3d prev;
        bool havePrev = proj.Project(at(i), prev);
        for (int j = 0; j < m; ++j) {
            CPoint3d next;
            const bool haveNext = proj.Project(at(i + (j + 1) * h), next);
            // A chord counts only when both its ends project, so a point that cannot be shown
            // breaks the chain.
            if (havePrev && haveNext) {
                const double d = DistPointSegment2d(cursor.x, cursor.y, prev.x, prev.y, next.x, next.y);
                if (d < distance) {
                    distance = d;
                    best = i + j * h;
                    bestStep = h;
                }
            }
            prev = next;
            havePrev = haveNext;
        }
    }
    if (distance >= NO_HIT) return 0;
    CPoint3d a, b;
    if (!proj.Project(at(best), a) || !proj.Project(at(best + bestStep), b)) return best;
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    if (len < 0.0001) return best;
    // The foot of the perpendicular from the cursor on the screen segment.
    const double f = ((cursor.x - a.x) * (b.x - a.x) + (cursor.y - a.y) * (b.y - a.y)) / (len * len);
    // The screen fraction is carried over to the parameter: a chord from 3.25 with step 0.25 and f
    // = 0.5 gives 3.375. Feet beyond the chord are held to its ends.
    if (f > 0 && f < 1) return best + bestStep * f;
    return f >= 1 ? best + bestStep : best;
}

// The crossing of two cylinder sides of equal radius whose axes cross, in
// closed form. A point on both sides is as far from either axis, so its
// distances along the two axes from their crossing are equal or opposite:
// the lines lie in the two planes through that crossing that halve the
// angles between the axes, and each is an ellipse of the first cylinder.
// Both ellipses pass through the two points where the sides touch, on the
// common perpendicular of the axes, one radius from their crossing.
#include "surfaces/intersect_cylinders.h"

#include "surfaces/surface.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <utility>
#include <numbers>
#include <vector>

namespace {

thread_local unsigned g_PairsTaken = 0;
thread_local unsigned g_PairsCutAtEnds = 0;
thread_local bool g_TraceAll = false;

constexpr double kTwoPi = 2.0 * std::numbers::pi;

double Len(const CPoint3d& v) { return std::sqrt(v.Dot(v)); }

// A cylinder's side as the cylinder command builds it: a grid two lines
// long, ruled between two equal circles whose nodes lie evenly round them,
// node np - 1 repeating node 0.
struct SCylinderGrid {
    CPoint3d base, axis;  // the first circle's centre; unit, towards the second
    CPoint3d u, w;        // unit, across the axis: u through node 0, w = axis x u
    double r = 0.0, h = 0.0;
    double sense = 1.0;  // +1 when the nodes run from u towards w
    int np = 0;
};

bool ReadCylinderGrid(const CSurface& s, SCylinderGrid& c)
{
    if (s.m_Type != SURFACE_CYLINDER || s.m_nl != 2 || s.m_np < 8 || !s.m_Nodes) return false;
    const int n = s.m_np - 1;
    CPoint3d centre[2];
    double extent = 0.0;
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < n; ++i) centre[j] += s.GetNodeAt(i, j)->Point();
        centre[j] *= 1.0 / n;
        extent = std::max(extent, Len(s.GetNodeAt(0, j)->Point()));
    }
    c.np = s.m_np;
    c.base = centre[0];
    c.axis = centre[1] - centre[0];
    c.h = Len(c.axis);
    const CPoint3d first = s.GetNodeAt(0, 0)->Point() - c.base;
    c.r = Len(first);
    if (!(c.h > 0.0) || !(c.r > 0.0)) return false;
    c.axis *= 1.0 / c.h;
    c.u = first * (1.0 / c.r);
    c.w = c.axis.Cross(c.u);
    const CPoint3d second = s.GetNodeAt(1, 0)->Point() - c.base;
    c.sense = second.Dot(c.w) >= 0.0 ? 1.0 : -1.0;
    // Every node where it should be, to rounding: anything else (a grid
    // made some other way, edited, or scaled unevenly) is traced instead.
    const double within = 1e-9 * (extent + c.r + c.h);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < s.m_np; ++i) {
            const double angle = c.sense * kTwoPi * (i % n) / n;
            const CPoint3d want = centre[0] + c.axis * (j * c.h) + c.u * (c.r * std::cos(angle)) +
                                  c.w * (c.r * std::sin(angle));
            if (Len(s.GetNodeAt(i, j)->Point() - want) > within) return false;
        }
    return true;
}

// The grid parameters of a point on (or within a hair of) the side: the
// angle and height give them nearly, a few Newton steps onto the grid
// surface exactly. The seam's s is 1.
bool GridParams(const CSurface& s, const SCylinderGrid& c, const CPoint3d& P, double& u, double& v)
{
    const CPoint3d q = P - c.base;
    double angle = c.sense * std::atan2(q.Dot(c.w), q.Dot(c.u));
    if (angle < 0.0) angle += kTwoPi;
    const double span = c.np - 1.0;
    u = 1.0 + angle / kTwoPi * span;
    v = 1.0 + q.Dot(c.axis) / c.h;
    for (int it = 0; it < 8; ++it) {
        CPoint3d Q, Ds, Dt;
        if (s.EvaluateD1(u, v, Q, Ds, Dt, 3)) return false;
        const CPoint3d r = P - Q;
        const double a11 = Ds.Dot(Ds), a12 = Ds.Dot(Dt), a22 = Dt.Dot(Dt);
        const double det = a11 * a22 - a12 * a12;
        if (!(det > 0.0)) return false;
        const double b1 = Ds.Dot(r), b2 = Dt.Dot(r);
        const double du = (b1 * a22 - b2 * a12) / det, dv = (a11 * b2 - a12 * b1) / det;
        if (!std::isfinite(du) || !std::isfinite(dv)) return false;
        u += du;
        v += dv;
        // A step a little past the seam stops on it (a foot there would
        // otherwise hop from side to side); a long one comes round.
        if (u < 1.0) u = 1.0 - u < 0.5 ? 1.0 : u + span;
        if (u > c.np) u = u - c.np < 0.5 ? c.np : u - span;
        if (std::fabs(du) < 1e-13 * span && std::fabs(dv) < 1e-13) break;
    }
    // The grid follows its circles to a few millionths of the radius; a
    // foot farther off means the search failed, and the pair is traced.
    CPoint3d Q;
    if (s.Evaluate(u, v, Q, 3) || Len(Q - P) > 1e-4 * c.r) return false;
    // A line's end on the grid's end circle.
    constexpr double kOnEnd = 1e-9;
    if (v < 1.0 && v >= 1.0 - kOnEnd) v = 1.0;
    if (v > 2.0 && v <= 2.0 + kOnEnd) v = 2.0;
    return v >= 1.0 && v <= 2.0;
}

// A parameter on the seam (s at 1 or at np) takes the side of the point
// next to it on the line.
void SeamSideNear(double& u, double near, int np)
{
    const double lo = 1.0, hi = np, span = hi - lo;
    constexpr double kOnSeam = 1e-9;
    if (std::fabs(u - lo) <= kOnSeam * span && near - lo > span / 2) u = hi;
    else if (std::fabs(u - hi) <= kOnSeam * span && hi - near > span / 2) u = lo;
}

}  // namespace

unsigned EqualCylinderPairsTaken() { return g_PairsTaken; }

unsigned EqualCylinderPairsCutAtEnds() { return g_PairsCutAtEnds; }

CTraceEqualCylinders::CTraceEqualCylinders() : m_Was(g_TraceAll) { g_TraceAll = true; }

CTraceEqualCylinders::~CTraceEqualCylinders() { g_TraceAll = m_Was; }

int IntersectEqualCylinders(const CSurface& a, const CSurface& b, double chord, CLineParamsList& lines)
{
    if (g_TraceAll) return 0;
    SCylinderGrid ca, cb;
    if (!ReadCylinderGrid(a, ca) || !ReadCylinderGrid(b, cb)) return 0;
    const double r = ca.r;
    if (std::fabs(ca.r - cb.r) > 1e-9 * r) return 0;
    // Axes that cross at an angle: the common perpendicular has length
    // nought. Axes nearly parallel give ellipses longer than any grid.
    const CPoint3d normal = ca.axis.Cross(cb.axis);
    const double sine = Len(normal);
    if (!(sine > 1e-3)) return 0;
    const CPoint3d e = normal * (1.0 / sine);
    const CPoint3d gap = cb.base - ca.base;
    if (std::fabs(gap.Dot(e)) > 1e-9 * (r + Len(gap))) return 0;
    // The crossing of the axes: along a's axis by the solution of
    // base_a + x axis_a = base_b + y axis_b within the plane of both.
    const double dab = ca.axis.Dot(cb.axis);
    const double ga = gap.Dot(ca.axis), gb = gap.Dot(cb.axis);
    const double x = (ga - dab * gb) / (1.0 - dab * dab);
    const CPoint3d O = ca.base + ca.axis * x;
    // The planes that halve the angles between the axes, each holding one
    // ellipse: semi-axis r along e, semi-axis r / sin(beta) along m, where
    // beta is the angle between m and a's axis.
    struct SEllipse {
        CPoint3d m;
        double major;
        double lo = -1.0, hi = 1.0;  // the stretch of sin(phi) both grids hold
    } ellipses[2];
    for (int k = 0; k < 2; ++k) {
        SEllipse& el = ellipses[k];
        CPoint3d n = k == 0 ? ca.axis + cb.axis : ca.axis - cb.axis;
        const double len = Len(n);
        if (!(len > 0.0)) return 0;
        n *= 1.0 / len;
        el.m = n.Cross(e);
        const double along = el.m.Dot(ca.axis);
        const double across = std::sqrt(std::max(0.0, 1.0 - along * along));
        if (!(across > 1e-3)) return 0;
        el.major = r / across;
        // Along either axis the ellipse lies at centre + M sin(phi), which
        // must stay inside [0, h] with room to spare.
        for (const SCylinderGrid* c : {&ca, &cb}) {
            const double centre = (O - c->base).Dot(c->axis);
            const double room = 1e-3 * c->h + 1e-6 * r;
            if (centre < room || centre > c->h - room) return 0;
            const double M = el.major * el.m.Dot(c->axis);
            if (std::fabs(M) <= 1e-12 * r) continue;
            double s0 = -centre / M, s1 = (c->h - centre) / M;
            if (s0 > s1) std::swap(s0, s1);
            el.lo = std::max(el.lo, s0);
            el.hi = std::min(el.hi, s1);
        }
        // Both ends of each stretch of sin(phi) lie about the crossing.
        if (!(el.lo < 0.0) || !(el.hi > 0.0)) return 0;
    }
    bool cutAtEnds = false;
    CLineParamsList made;
    auto fail = [&](int code) {
        DeleteLineParamsList(made);
        return code;
    };
    for (const SEllipse& el : ellipses) {
        const double A = el.major;
        // P(phi) = O + r cos(phi) e + A sin(phi) m, from one touching point
        // (phi 0) to the other (pi) and back. phi is the angle round
        // either axis too, and unrolled, either side carries the line as
        // z = K sin(phi) against the length r phi round it, which its grid
        // parameters follow nearly in proportion: a step keeps the chord
        // of that wave within the tolerance (where it runs straight, a
        // sixteenth of a half turn at most).
        auto at = [&](double phi) { return O + e * (r * std::cos(phi)) + el.m * (A * std::sin(phi)); };
        const double k = std::sqrt(std::max(0.0, A * A - r * r)) / r;  // K / r
        constexpr double widest = std::numbers::pi / 16;
        auto stepAt = [&](double phi) {
            const double cs = std::cos(phi), slope2 = 1.0 + k * k * cs * cs;
            const double bend = k / r * std::fabs(std::sin(phi)) / (slope2 * std::sqrt(slope2));
            if (!(bend > 0.0)) return widest;
            return std::min(widest, std::sqrt(8.0 * chord / bend) / (r * std::sqrt(slope2)));
        };
        // From each touching point to the other. An ellipse that runs out
        // over a grid's end (a shallow crossing, whose ellipse across the
        // axes' acute angle is many radii long) is cut there, into a piece
        // from each touching point to the end circle: the end discs meet
        // the sides beyond, and those crossings are traced with them.
        const double pi = std::numbers::pi;
        constexpr double kWhole = 1e-9;
        std::vector<std::pair<double, double>> arcs;
        const double up = el.hi < 1.0 - kWhole ? std::asin(el.hi) : -1.0;
        const double down = el.lo > -1.0 + kWhole ? std::asin(-el.lo) : -1.0;
        cutAtEnds = cutAtEnds || up >= 0.0 || down >= 0.0;
        if (up < 0.0) arcs.push_back({0.0, pi});
        else arcs.insert(arcs.end(), {{0.0, up}, {pi - up, pi}});
        if (down < 0.0) arcs.push_back({pi, 2 * pi});
        else arcs.insert(arcs.end(), {{pi, pi + down}, {2 * pi - down, 2 * pi}});
        for (const auto& [from, to] : arcs) {
            std::vector<double> phis{from};
            while (phis.back() < to) {
                const double phi = phis.back();
                const double step = std::min(stepAt(phi), stepAt(phi + stepAt(phi)));
                if (!(step > 0.0)) return fail(0);
                // Even steps up to the end rather than a sliver before it.
                const double left = to - phi;
                const double n = std::ceil(left / step);
                if (n > 1e6) return fail(0);
                phis.push_back(n <= 1.0 ? to : phi + left / n);
            }
            auto* line = new (std::nothrow) CLineParams;
            if (!line) return fail(-1);
            try {
                made.push_back(line);
            } catch (const std::bad_alloc&) {
                delete line;
                return fail(-1);
            }
            if (line->Init(static_cast<int>(phis.size()))) return fail(-1);
            for (size_t k = 0; k < phis.size(); ++k) {
                P2_ST* p = line->GetPoint(static_cast<int>(k));
                const CPoint3d P = at(phis[k]);
                if (!GridParams(a, ca, P, p->s1, p->t1) || !GridParams(b, cb, P, p->s2, p->t2)) return fail(0);
            }
            const int n = line->GetCount();
            for (int k = 0; k < n; ++k) {
                P2_ST* p = line->GetPoint(k);
                const P2_ST* q = line->GetPoint(k == 0 ? 1 : k - 1);
                SeamSideNear(p->s1, q->s1, a.m_np);
                SeamSideNear(p->s2, q->s2, b.m_np);
            }
        }
    }
    try {
        lines.insert(lines.end(), made.begin(), made.end());
    } catch (const std::bad_alloc&) {
        return fail(-1);
    }
    ++g_PairsTaken;
    if (cutAtEnds) ++g_PairsCutAtEnds;
    return 1;
}

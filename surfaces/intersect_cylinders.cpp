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
// The corners the living CCommonCorners holds, with the radius of the sides
// each came from.
thread_local std::vector<std::pair<CPoint3d, double>>* g_Corners = nullptr;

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

// Two equal sides whose axes cross, read for their crossing ellipses.
struct SEqualCrossing {
    SCylinderGrid ca, cb;
    double r = 0.0;
    CPoint3d e, O;  // the common perpendicular of the axes; their crossing
    // The planes that halve the angles between the axes, each holding one
    // ellipse: semi-axis r along e, semi-axis r / sin(beta) along m, where
    // beta is the angle between m and a's axis.
    struct SEllipse {
        CPoint3d m;
        double major = 0.0;
        double lo = -1.0, hi = 1.0;  // the stretch of sin(phi) both grids hold
        // Each grid's own stretch (a's, then b's).
        double los[2] = {-1.0, -1.0}, his[2] = {1.0, 1.0};
    } ellipses[2];
    CPoint3d At(const SEllipse& el, double phi) const
    {
        return O + e * (r * std::cos(phi)) + el.m * (el.major * std::sin(phi));
    }
};

bool ReadEqualCrossing(const CSurface& a, const CSurface& b, SEqualCrossing& x)
{
    SCylinderGrid& ca = x.ca;
    SCylinderGrid& cb = x.cb;
    if (!ReadCylinderGrid(a, ca) || !ReadCylinderGrid(b, cb)) return false;
    const double r = x.r = ca.r;
    if (std::fabs(ca.r - cb.r) > 1e-9 * r) return false;
    // Axes that cross at an angle: the common perpendicular has length
    // nought. Axes nearly parallel give ellipses longer than any grid.
    const CPoint3d normal = ca.axis.Cross(cb.axis);
    const double sine = Len(normal);
    if (!(sine > 1e-3)) return false;
    const CPoint3d e = x.e = normal * (1.0 / sine);
    const CPoint3d gap = cb.base - ca.base;
    if (std::fabs(gap.Dot(e)) > 1e-9 * (r + Len(gap))) return false;
    // The crossing of the axes: along a's axis by the solution of
    // base_a + x axis_a = base_b + y axis_b within the plane of both.
    const double dab = ca.axis.Dot(cb.axis);
    const double ga = gap.Dot(ca.axis), gb = gap.Dot(cb.axis);
    const double along = (ga - dab * gb) / (1.0 - dab * dab);
    const CPoint3d O = x.O = ca.base + ca.axis * along;
    for (int k = 0; k < 2; ++k) {
        SEqualCrossing::SEllipse& el = x.ellipses[k];
        CPoint3d n = k == 0 ? ca.axis + cb.axis : ca.axis - cb.axis;
        const double len = Len(n);
        if (!(len > 0.0)) return false;
        n *= 1.0 / len;
        el.m = n.Cross(e);
        const double onAxis = el.m.Dot(ca.axis);
        const double across = std::sqrt(std::max(0.0, 1.0 - onAxis * onAxis));
        if (!(across > 1e-3)) return false;
        el.major = r / across;
        // Along either axis the ellipse lies at centre + M sin(phi), which
        // must stay inside [0, h] with room to spare.
        for (int g = 0; g < 2; ++g) {
            const SCylinderGrid* c = g == 0 ? &ca : &cb;
            const double centre = (O - c->base).Dot(c->axis);
            const double room = 1e-3 * c->h + 1e-6 * r;
            if (centre < room || centre > c->h - room) return false;
            const double M = el.major * el.m.Dot(c->axis);
            if (std::fabs(M) <= 1e-12 * r) continue;
            double s0 = -centre / M, s1 = (c->h - centre) / M;
            if (s0 > s1) std::swap(s0, s1);
            el.los[g] = std::max(-1.0, s0);
            el.his[g] = std::min(1.0, s1);
            el.lo = std::max(el.lo, s0);
            el.hi = std::min(el.hi, s1);
        }
        // Both ends of each stretch of sin(phi) lie about the crossing.
        if (!(el.lo < 0.0) || !(el.hi > 0.0)) return false;
    }
    return true;
}

}  // namespace

unsigned EqualCylinderPairsTaken() { return g_PairsTaken; }

unsigned EqualCylinderPairsCutAtEnds() { return g_PairsCutAtEnds; }

CTraceEqualCylinders::CTraceEqualCylinders() : m_Was(g_TraceAll) { g_TraceAll = true; }

CTraceEqualCylinders::~CTraceEqualCylinders() { g_TraceAll = m_Was; }

int IntersectEqualCylinders(const CSurface& a, const CSurface& b, double chord, CLineParamsList& lines)
{
    if (g_TraceAll) return 0;
    SEqualCrossing crossing;
    if (!ReadEqualCrossing(a, b, crossing)) return 0;
    const SCylinderGrid& ca = crossing.ca;
    const SCylinderGrid& cb = crossing.cb;
    const double r = crossing.r;
    bool cutAtEnds = false;
    CLineParamsList made;
    auto fail = [&](int code) {
        DeleteLineParamsList(made);
        return code;
    };
    for (const SEqualCrossing::SEllipse& el : crossing.ellipses) {
        const double A = el.major;
        // P(phi) = O + r cos(phi) e + A sin(phi) m, from one touching point
        // (phi 0) to the other (pi) and back. phi is the angle round
        // either axis too, and unrolled, either side carries the line as
        // z = K sin(phi) against the length r phi round it, which its grid
        // parameters follow nearly in proportion: a step keeps the chord
        // of that wave within the tolerance (where it runs straight, a
        // sixteenth of a half turn at most).
        auto at = [&](double phi) { return crossing.At(el, phi); };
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
            // A piece cut short at a grid's end, nearly straight unrolled,
            // still takes a few points: the pieces of the four faces that
            // meet at its end are told apart by the regions their lines
            // close, which a single chord skews.
            constexpr int kFewest = 4;
            const double shortest = (to - from) / kFewest;
            std::vector<double> phis{from};
            while (phis.back() < to) {
                const double phi = phis.back();
                const double step = std::min({stepAt(phi), stepAt(phi + stepAt(phi)), shortest});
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

void EqualCylinderCorners(const CSurface& a, const CSurface& b, std::vector<CPoint3d>& corners)
{
    SEqualCrossing x;
    if (!ReadEqualCrossing(a, b, x)) return;
    for (const SEqualCrossing::SEllipse& el : x.ellipses) {
        // Each end of the stretch where both grids cut the ellipse at one
        // sin(phi), given as the same point of the ellipse to rounding.
        const double same = 1e-7 * x.r / el.major;
        for (int end = 0; end < 2; ++end) {
            const double sa = end ? el.his[0] : el.los[0], sb = end ? el.his[1] : el.los[1];
            if (std::fabs(sa) >= 1.0 || std::fabs(sb) >= 1.0 || std::fabs(sa - sb) > same) continue;
            const double phi = std::asin(0.5 * (sa + sb));
            for (double at : {phi, std::numbers::pi - phi}) corners.push_back(x.At(el, at));
        }
    }
}

CCommonCorners::CCommonCorners() : m_Was(g_Corners) { g_Corners = &m_Corners; }

CCommonCorners::~CCommonCorners() { g_Corners = m_Was; }

void CCommonCorners::Take(const CSurface& a, const CSurface& b)
{
    if (a.m_Type != SURFACE_CYLINDER || b.m_Type != SURFACE_CYLINDER) return;
    std::vector<CPoint3d> found;
    EqualCylinderCorners(a, b, found);
    if (found.empty()) return;
    SCylinderGrid c;
    if (!ReadCylinderGrid(a, c)) return;
    for (const CPoint3d& p : found) m_Corners.push_back({p, c.r});
}

namespace {

// The foot of p on the grid nearest to (s, t), kept on the grid: a point
// beyond a border lands on it.
bool FootOnGrid(const CSurface& g, const CPoint3d& p, double& s, double& t)
{
    const double smax = g.m_np, tmax = g.m_nl;
    for (int it = 0; it < 16; ++it) {
        CPoint3d Q, Ds, Dt;
        if (g.EvaluateD1(s, t, Q, Ds, Dt, 3)) return false;
        const CPoint3d d = p - Q;
        const double a11 = Ds.Dot(Ds), a12 = Ds.Dot(Dt), a22 = Dt.Dot(Dt);
        const double det = a11 * a22 - a12 * a12;
        if (!(det > 1e-24 * a11 * a22)) return false;
        const double b1 = Ds.Dot(d), b2 = Dt.Dot(d);
        const double du = (b1 * a22 - b2 * a12) / det, dv = (a11 * b2 - a12 * b1) / det;
        if (!std::isfinite(du) || !std::isfinite(dv)) return false;
        const double ns = std::clamp(s + du, 1.0, smax), nt = std::clamp(t + dv, 1.0, tmax);
        const bool still = std::fabs(ns - s) < 1e-14 * smax && std::fabs(nt - t) < 1e-14 * tmax;
        s = ns, t = nt;
        if (still) break;
    }
    return true;
}

}  // namespace

void EndOnCommonCorners(const CSurface& a, const CSurface& b, CLineParamsList& lines)
{
    if (!g_Corners || g_Corners->empty()) return;
    auto point = [](const CSurface& g, double s, double t) {
        CPoint3d P;
        g.Evaluate(s, t, P, 3);
        return P;
    };
    for (CLineParams* line : lines) {
        std::vector<P2_ST>& pts = line->m_p;
        if (pts.size() < 2) continue;
        for (int end = 0; end < 2; ++end) {
            P2_ST& p = end ? pts.back() : pts.front();
            const CPoint3d at = point(a, p.s1, p.t1);
            const std::pair<CPoint3d, double>* nearest = nullptr;
            double best = 1e300;
            for (const auto& corner : *g_Corners) {
                const double d = at.DistanceTo(corner.first);
                if (d < best) best = d, nearest = &corner;
            }
            // The lines found apart end a few thousandths of the radius
            // off the corner at most.
            constexpr double kReach = 5e-3;
            if (!nearest || best > kReach * nearest->second) continue;
            // A line that ends at the same corner at both ends is no line
            // to pull.
            const P2_ST& other = end ? pts.front() : pts.back();
            if (point(a, other.s1, other.t1).DistanceTo(nearest->first) <= kReach * nearest->second) continue;
            double s1 = p.s1, t1 = p.t1, s2 = p.s2, t2 = p.t2;
            if (!FootOnGrid(a, nearest->first, s1, t1) || !FootOnGrid(b, nearest->first, s2, t2)) continue;
            // Both feet on the grids as they follow their circles, a few
            // millionths of the radius off at most.
            constexpr double kOnGrids = 1e-4;
            if (point(a, s1, t1).DistanceTo(nearest->first) > kOnGrids * nearest->second ||
                point(b, s2, t2).DistanceTo(nearest->first) > kOnGrids * nearest->second)
                continue;
            p.s1 = s1, p.t1 = t1, p.s2 = s2, p.t2 = t2;
        }
    }
}

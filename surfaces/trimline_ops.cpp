// Trim-line operations against the surface's parameter space and planes:
// segment queries and crossings in (s, t), break points and splitting,
// plane crossings and cuts, re-projection and re-sampling.
#include "surfaces/trimline.h"

#include "curves/pointlist/line.h"
#include "surfaces/surface.h"
#include "surfaces/trimregion.h"
#include "geometry/geomfunc.h"
#include "geometry/plane.h"
#include "platform/collections.h"
#include "platform/messages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr double kFar = 1e15;

CPoint3d PosOf(const CTrimPoint& p) { return {p.x, p.y, p.z}; }

// The search window of the projections: the surface's range, widened.
SParamRange WideRange(const CSurface& surface)
{
    SParamRange range;
    surface.GetParamRange(range, 1);
    return range;
}

bool OppositeSides(double a, double b) { return (a >= 0.0 && b < 0.0) || (a < 0.0 && b >= 0.0); }

// Moves the surface point along the direction (ds, dt) in the parameter
// plane until the plane's value there vanishes (secant steps); the point is
// changed only when the steps settle close by.
void PolishOnPlane(const CSurface& surface, const CPlane& plane, double ds, double dt, SSurfacePoint& sp)
{
    const double len = std::hypot(ds, dt);
    if (!(len > 1e-12)) return;
    ds /= len, dt /= len;
    auto value = [&](double l, CPoint3d& at) {
        if (surface.Evaluate(sp.s + l * ds, sp.t + l * dt, at, 3)) return std::nan("");
        return plane.ValueAt(at);
    };
    CPoint3d at;
    double l0 = 0.0, f0 = value(l0, at);
    double l1 = 1e-4, f1 = value(l1, at);
    for (int step = 0; step < 30 && std::isfinite(f0) && std::isfinite(f1); ++step) {
        if (std::fabs(f1) < 1e-11) {
            // Settled: only a small move is taken, the projection was near.
            if (std::fabs(l1) > 0.01) return;
            sp.s += l1 * ds;
            sp.t += l1 * dt;
            sp.P = at;
            return;
        }
        if (f1 == f0) return;
        const double l2 = l1 - f1 * (l1 - l0) / (f1 - f0);
        l0 = l1, f0 = f1;
        l1 = l2, f1 = value(l1, at);
    }
}

}  // namespace

// ---- Parameter space ------------------------------------------------------------

int CTrimLine::FindSegmentAtST(double s, double t) const
{
    for (int i = 0; i + 1 < m_n; ++i)
        if (DistPointSegment2d(s, t, m_p[i].s, m_p[i].t, m_p[i + 1].s, m_p[i + 1].t) < 0.0003) return i;
    return -1;
}

int CTrimLine::NearestSegmentST(double s, double t) const
{
    int best = 0;
    double bestDist = kFar;
    for (int i = 0; i + 1 < m_n; ++i) {
        const double d = DistPointSegment2d(s, t, m_p[i].s, m_p[i].t, m_p[i + 1].s, m_p[i + 1].t);
        if (d < bestDist) bestDist = d, best = i;
    }
    return best;
}

int CTrimLine::FarthestSegmentST(double s, double t) const
{
    int best = 0;
    double bestDist = -1.0;
    for (int i = 0; i + 1 < m_n; ++i) {
        const double d = DistPointSegment2d(s, t, m_p[i].s, m_p[i].t, m_p[i + 1].s, m_p[i + 1].t);
        if (d > bestDist) bestDist = d, best = i;
    }
    return best;
}

void CTrimLine::GetRangeST(double& smin, double& smax, double& tmin, double& tmax) const
{
    smin = tmin = kFar;
    smax = tmax = -kFar;
    for (int i = 0; i < m_n; ++i) {
        smin = std::min(smin, m_p[i].s);
        smax = std::max(smax, m_p[i].s);
        tmin = std::min(tmin, m_p[i].t);
        tmax = std::max(tmax, m_p[i].t);
    }
}

int CTrimLine::CrossSegmentST(const CSurface& surface, double s1, double t1, double s2, double t2, SCrossST* out,
                              int capacity) const
{
    // Compared in the natural parameters, so that unequal grid spacing does
    // not bend the comparison.
    double S1 = 0, T1 = 0, S2 = 0, T2 = 0;
    surface.GridToParam(s1, t1, S1, T1);
    surface.GridToParam(s2, t2, S2, T2);
    double a = 0, b = 0, c = 0;
    if (!out || capacity <= 0 || m_n < 1) return 0;
    if (Distance2d(S1, T1, S2, T2) < 1e-6 || LineEquation2d(S1, T1, S2, T2, a, b, c)) return 0;
    auto L = [&](double x, double y) { return a * x + b * y + c; };
    auto natural = [&](int i, double& x, double& y) { surface.GridToParam(m_p[i].s, m_p[i].t, x, y); };

    int count = 0;
    double S0 = 0, T0 = 0;
    natural(0, S0, T0);
    if (std::fabs(L(S0, T0)) < 0.001 && ProjectsOntoSegment2d(S0, T0, S1, T1, S2, T2, 0.001)) {
        out[0].index = 0;
        out[0].s = S0;
        out[0].t = T0;
        count = 1;
    }
    for (int k = 0; k + 1 < m_n; ++k) {
        if (count >= capacity) {
            ErrorBox("Too many POINT!");
            break;
        }
        double Ax = 0, Ay = 0, Bx = 0, By = 0;
        natural(k, Ax, Ay);
        natural(k + 1, Bx, By);
        double ma = 0, mb = 0, mc = 0;
        if (Distance2d(Ax, Ay, Bx, By) < 1e-6 || LineEquation2d(Ax, Ay, Bx, By, ma, mb, mc)) continue;
        double x = 0, y = 0;
        if (IntersectLines2d(a, b, c, ma, mb, mc, x, y)) continue;
        const double dA = L(Ax, Ay);
        if (std::fabs(dA) < 1e-6) continue;
        const double dB = L(Bx, By);
        const auto next = [&] {
            double Cx = 0, Cy = 0;
            natural(k + 2, Cx, Cy);
            return L(Cx, Cy);
        };
        if (SegmentCrossesPath(dA, dB, k + 2 < m_n, next, x, y, S1, T1, S2, T2)) {
            out[count].index = k;
            out[count].s = x;
            out[count].t = y;
            ++count;
        }
    }
    for (int i = 0; i < count; ++i) {
        out[i].s = surface.ParamToGridS(out[i].s);
        out[i].t = surface.ParamToGridT(out[i].t);
    }
    return count;
}

// ---- 3D queries -------------------------------------------------------------------

int CTrimLine::HasSameEnds(const CTrimLine* other) const
{
    if (!other || m_n < 1 || other->m_n < 1) return 0;
    const CPoint3d a0 = PosOf(m_p[0]), a1 = PosOf(m_p[m_n - 1]);
    const CPoint3d b0 = PosOf(other->m_p[0]), b1 = PosOf(other->m_p[other->m_n - 1]);
    if (a0.DistanceTo(b0) < 0.02 && a1.DistanceTo(b1) < 0.02) return 1;
    if (a0.DistanceTo(b1) < 0.02 && a1.DistanceTo(b0) < 0.02) return 1;
    return 0;
}

int CTrimLine::IsClosed() const
{
    return m_n > 2 && PosOf(m_p[m_n - 1]).DistanceTo(PosOf(m_p[0])) < 0.0001 ? 1 : 0;
}

int CTrimLine::NearestPointIndex(const CPoint3d& point) const
{
    int index = 0;
    NearestPoint(point, index);
    return index;
}

double CTrimLine::NearestPoint(const CPoint3d& point, int& index) const
{
    index = 0;
    double best = kFar;
    for (int i = 0; i < m_n; ++i) {
        const double d = PosOf(m_p[i]).DistanceTo(point);
        if (d < best) best = d, index = i;
    }
    return best;
}

double CTrimLine::RefineNearestParam(const CPoint3d& point, double h, double x0) const
{
    double bestX = x0, best = kFar;
    for (int k = 0; k < 10; ++k) {
        const double x = x0 - h / 2.0 + k * h / 10.0;
        CPoint7d q;
        if (GetPoint(x, q, 3)) continue;
        const double d = q.Point().DistanceTo(point);
        if (d < best) best = d, bestX = x;
    }
    return bestX;
}

double CTrimLine::NearestParam(const CPoint3d& point) const
{
    if (m_n < 2) return 0.0;
    double bestX = 0.0, best = kFar;
    for (int k = 0; k < 10 * m_n; ++k) {
        const double x = k / 10.0;
        CPoint7d q;
        if (GetPoint(x, q, 3)) break;
        const double d = q.Point().DistanceTo(point);
        if (d < best) best = d, bestX = x;
    }
    double h = 0.15;
    for (int r = 0; r < 6; ++r) {
        bestX = RefineNearestParam(point, h, bestX);
        h *= 0.15;
    }
    return bestX;
}

// ---- Break points ------------------------------------------------------------------

int CTrimLine::InsertBreak(const SSurfacePoint& point)
{
    if (m_n < 1) return 1;
    const int a = NearestSegmentST(point.s, point.t);
    auto near = [&](int i) { return i >= 0 && i < m_n && PosOf(m_p[i]).DistanceTo(point.P) < 0.002; };
    // The ends of the line are never breaks.
    if (a == 0 && near(0)) return 0;
    if (a + 1 >= m_n - 1 && near(m_n - 1)) return 0;
    if (near(a)) {
        m_p[a].iz = 2;
        return 0;
    }
    if (near(a + 1)) {
        m_p[a + 1].iz = 2;
        return 0;
    }
    const double x = NearestParam(point.P);
    CPoint7d at;
    if (GetPoint(x, at, 3)) return 1;
    if (Resize(m_n + 1, 1)) return 1;
    for (int k = m_n - 1; k > a + 1; --k) m_p[k] = m_p[k - 1];
    CTrimPoint& p = m_p[a + 1];
    p = CTrimPoint();
    p.x = point.P.x, p.y = point.P.y, p.z = point.P.z;
    // A polyline trim line has no tangents.
    if (m_type != 1) p.tx = at.tx, p.ty = at.ty, p.tz = at.tz;
    p.s = point.s;
    p.t = point.t;
    p.iz = 2;
    return UpdateSpline();
}

int CTrimLine::SplitAtBreaks(CObArray& parts)
{
    if (m_n < 3) return 0;
    // Only inner points cut: a mark on an end leaves nothing to cut off.
    int first = -1;
    for (int i = 1; i < m_n - 1; ++i)
        if (m_p[i].iz == 2) {
            first = i;
            break;
        }
    if (first < 0) return 0;
    int last = m_n - 1;
    int start = m_n - 2;
    while (start >= first) {
        int j = first;
        for (int k = start; k > first; --k)
            if (m_p[k].iz == 2) {
                j = k;
                break;
            }
        auto* part = new (std::nothrow) CTrimLine(last - j + 1);
        if (!part || part->m_n != last - j + 1) {
            delete part;
            return 1;
        }
        for (int k = j; k <= last; ++k) {
            part->m_p[k - j] = m_p[k];
            part->m_p[k - j].iz = 0;
        }
        part->m_dir = m_dir;
        part->m_type = m_type;
        if (part->UpdateSpline() == 0 && part->GetLength() > 0.01)
            parts.Add(part);
        else
            delete part;
        last = j;
        start = j - 1;
    }
    if (Resize(first + 1, 1)) return 1;
    return UpdateSpline();
}

int CTrimLine::SplitAtBreaks(std::vector<CTrimLine*>& parts)
{
    CObArray found;
    const int status = SplitAtBreaks(found);
    for (INT_PTR i = 0; i < found.GetSize(); ++i) parts.push_back(static_cast<CTrimLine*>(found[i]));
    return status;
}

// ---- Planes --------------------------------------------------------------------------

double CTrimLine::FindPlaneCrossing(double x, double h, const CPlane& plane, CPoint7d& out) const
{
    CPoint7d A, B;
    double g = h / 2.0;
    GetPoint(x, A, 3);
    GetPoint(x + g, B, 3);
    for (int halvings = 0; g > 1e-6 && std::fabs(plane.ValueAt(B)) > 3e-5 && halvings < 100; ++halvings) {
        const double va = plane.ValueAt(A), vb = plane.ValueAt(B);
        if ((va > 0.0 && vb > 0.0) || (va < 0.0 && vb < 0.0)) x += g;
        g /= 2.0;
        GetPoint(x, A, 3);
        GetPoint(x + g, B, 3);
    }
    out = B;
    return x + g;
}

int CTrimLine::PlaneCrossingPoint(const CSurface& surface, double x, double h, const CPlane& plane, CTrimPoint& out,
                                  double& param) const
{
    if (m_n < 2) return 1;
    CPoint7d A, B;
    double g = h / 2.0;
    GetPoint(x, A, 3);
    GetPoint(x + g, B, 3);
    for (int halvings = 0; g > 1e-6 && std::fabs(plane.ValueAt(B)) > 3e-5 && halvings < 100; ++halvings) {
        const double va = plane.ValueAt(A), vb = plane.ValueAt(B);
        if ((va > 0.0 && vb > 0.0) || (va < 0.0 && vb < 0.0)) x += g;
        g /= 2.0;
        GetPoint(x, A, 3);
        GetPoint(x + g, B, 3);
    }
    const SParamRange range = WideRange(surface);
    // The projection starts between the two points around the bracket.
    const int i0 = std::clamp(static_cast<int>(std::floor(x)), 0, m_n - 1);
    const int i1 = std::clamp(static_cast<int>(std::ceil(x)), 0, m_n - 1);
    const double d0 = B.Point().DistanceTo(PosOf(m_p[i0]));
    const double d01 = PosOf(m_p[i1]).DistanceTo(PosOf(m_p[i0]));
    double s0 = m_p[i0].s, t0 = m_p[i0].t;
    if (d0 * d01 > 1e-6) {
        const double r = d0 / d01;
        s0 += r * (m_p[i1].s - m_p[i0].s);
        t0 += r * (m_p[i1].t - m_p[i0].t);
    }
    SSurfacePoint sp;
    if (surface.ProjectPointFrom(B.Point(), range, 0.001, s0, t0, sp)) {
        ErrorBox("No Normal from point\nGetNormal2 Localized_point");
        return 1;
    }
    // The foot point lies near the plane only to the search's tolerance: it
    // is moved along the line's own course in (s, t) until it lies on the
    // plane, so that a face limited by the plane ends in it (its box and
    // the cap over it agree). A step that does not settle leaves the foot
    // point as it was.
    if (i1 != i0) PolishOnPlane(surface, plane, m_p[i1].s - m_p[i0].s, m_p[i1].t - m_p[i0].t, sp);
    out.x = sp.P.x, out.y = sp.P.y, out.z = sp.P.z;
    out.tx = B.tx, out.ty = B.ty, out.tz = B.tz;
    out.p = x + g;
    out.s = sp.s;
    out.t = sp.t;
    param = x + g;
    return 0;
}

int CTrimLine::PlaneCrossings(const CPlane& plane, CPoint3d*& list) const
{
    int count = 0;
    bool failed = false;
    auto add = [&](const CPoint3d& p) {
        if (failed) return;
        void* mem = std::realloc(list, static_cast<size_t>(count + 1) * sizeof(CPoint3d));
        if (!mem) {
            failed = true;
            return;
        }
        list = static_cast<CPoint3d*>(mem);
        list[count++] = p;
    };
    if (m_n >= 1 && std::fabs(plane.ValueAt(PosOf(m_p[0]))) < 0.0003) add(PosOf(m_p[0]));
    for (int c = 0; c + 1 < m_n && !failed; ++c) {
        // The step at which the curve stays near the start tangent; the
        // chord stands in for a missing tangent.
        CPoint3d dir(m_p[c].tx, m_p[c].ty, m_p[c].tz);
        if (dir.Length() < 1e-6) UnitDirection(PosOf(m_p[c]), PosOf(m_p[c + 1]), dir);
        double h = 1.0;
        for (;;) {
            CPoint7d q;
            if (GetPoint(c + h, q, 3)) break;
            if (!(DistPointLine3d(q.Point(), PosOf(m_p[c]), dir) > 0.0003) || !(h > 1e-6)) break;
            h /= 2.0;
        }
        const int N = static_cast<int>(1.0 / h);
        CPoint7d a, b;
        GetPoint(c, a, 3);
        for (int j = 0; j < N && !failed; ++j) {
            GetPoint(c + (j + 1) * h, b, 3);
            if (OppositeSides(plane.ValueAt(a), plane.ValueAt(b))) {
                CPoint7d hit;
                FindPlaneCrossing(c + j * h, h, plane, hit);
                add(hit.Point());
            }
            a = b;
        }
    }
    if (m_n >= 1 && std::fabs(plane.ValueAt(PosOf(m_p[m_n - 1]))) < 0.0003) add(PosOf(m_p[m_n - 1]));
    if (failed) {
        ErrorBox("No memory!");
        return 0;
    }
    return count;
}

int CTrimLine::CutByPlane(const CSurface& surface, const CPlane& plane, const CPoint3d& control)
{
    const double d = plane.ValueAt(control);
    if (std::fabs(d) < 1e-6) {
        ErrorBox("Control point on the plat!!!");
        return 1;
    }
    auto onPlane = [](double v) { return std::fabs(v) < 1e-6; };
    auto controlSide = [d](double v) { return (v > 0.0 && d > 0.0) || (v < 0.0 && d < 0.0); };
    auto strictOpposite = [](double a, double b) { return (a > 0.0 && b < 0.0) || (a < 0.0 && b > 0.0); };
    std::vector<CTrimPoint> kept;
    for (int f = 0; f + 1 < m_n; ++f) {
        const double vf = plane.ValueAt(PosOf(m_p[f]));
        const double vn = plane.ValueAt(PosOf(m_p[f + 1]));
        if (strictOpposite(vf, vn) && !onPlane(vf) && !onPlane(vn)) {
            if (controlSide(vf)) kept.push_back(m_p[f]);
            CTrimPoint cross;
            double param = 0.0;
            if (PlaneCrossingPoint(surface, f, 1.0, plane, cross, param)) return 1;
            kept.push_back(cross);
        } else if (controlSide(vf) || onPlane(vf)) {
            kept.push_back(m_p[f]);
        }
    }
    if (m_n >= 1) {
        const double vl = plane.ValueAt(PosOf(m_p[m_n - 1]));
        if (controlSide(vl) || onPlane(vl)) kept.push_back(m_p[m_n - 1]);
    }
    if (kept.size() < 2) {
        ErrorBox("num poit <2!");
        return 1;
    }
    if (Resize(static_cast<int>(kept.size()), 1)) return 1;
    for (int i = 0; i < m_n; ++i) m_p[i] = kept[static_cast<size_t>(i)];
    RemoveClosePoints(0.01);
    return UpdateSpline();
}

// ---- Re-projection and re-sampling -------------------------------------------------------

namespace {

// A sample found on the surface between two points of a line that lie
// inside the grid may still land a hair outside it, where the line runs
// all but along the border (a crossing curve grazing a cylinder's rim): the
// foot-point search is only that exact. Outside, the line would leave the
// face and the thin strip between it and the border would lose its cells
// over a millimetre or more; such a sample is taken on the straight run
// between the two points in the grid instead, which stays inside.
void KeepSampleInside(const CSurface& surface, const CTrimPoint& from, const CTrimPoint& to, const SParamRange& range,
                      CTrimPoint& p)
{
    auto inside = [](double v, double hi) { return v >= 1.0 && v <= hi; };
    const double ns = surface.m_np, nl = surface.m_nl;
    const bool sOut = !inside(p.s, ns) && inside(from.s, ns) && inside(to.s, ns);
    const bool tOut = !inside(p.t, nl) && inside(from.t, nl) && inside(to.t, nl);
    if (!sOut && !tOut) return;
    const CPoint3d at = PosOf(p);
    const double a = at.DistanceTo(PosOf(from)), b = at.DistanceTo(PosOf(to));
    if (!(a + b > 0.0)) return;
    const double f = a / (a + b);
    const double s = sOut ? from.s + f * (to.s - from.s) : p.s;
    const double t = tOut ? from.t + f * (to.t - from.t) : p.t;
    CPoint3d on;
    if (surface.Evaluate(s, t, on, range.code)) return;
    p.x = on.x, p.y = on.y, p.z = on.z;
    p.s = s;
    p.t = t;
}

}  // namespace

int CTrimLine::ProjectCopy(const CSurface& surface, const CTrimLine* source, double tolerance)
{
    if (Copy(source)) return 1;
    if (m_type == 1) return 0;
    // The outline only gives the samples; the points move below, so its
    // extrema would be stale anyway.
    if (BuildOutline(tolerance, false) || !m_outline) return 1;
    const int n = m_outline->np();
    // Every spline call goes through the work table: a longer line could
    // never be fitted or drawn again.
    if (n > kMaxPoints) {
        ErrorBox("Too Many Point\nN>=1024");
        return 1;
    }
    if (Resize(n, 0)) return 1;
    const SParamRange range = WideRange(surface);
    // The outline passes through the line's own points, in order. Those
    // keep the (s, t) they were made with: a line from an intersection ends
    // exactly on a border or on another line, and a foot-point search would
    // only land near it, leaving a speck of cell beyond the end uncut. The
    // samples between them are found on the surface.
    int node = 0;
    for (int i = 0; i < m_n; ++i) {
        const CPoint3d at = *m_outline->GetPoint(i);
        CTrimPoint& p = m_p[i];
        if (node < source->m_n && at == PosOf(source->m_p[node])) {
            const CTrimPoint& own = source->m_p[node++];
            CPoint3d on;
            if (surface.Evaluate(own.s, own.t, on, range.code) == 0) {
                p.x = on.x, p.y = on.y, p.z = on.z;
                p.tx = p.ty = p.tz = 0.0;
                p.s = own.s;
                p.t = own.t;
                continue;
            }
        }
        if (i == 0) continue;
        SSurfacePoint sp;
        if (surface.ProjectPointFrom(at, range, 0.01, m_p[i - 1].s, m_p[i - 1].t, sp)) {
            m_outlineValid = 0;
            ErrorBox("No Normal ");
            return 1;
        }
        p.x = sp.P.x, p.y = sp.P.y, p.z = sp.P.z;
        p.tx = p.ty = p.tz = 0.0;
        p.s = sp.s;
        p.t = sp.t;
        if (node >= 1 && node < source->m_n) KeepSampleInside(surface, source->m_p[node - 1], source->m_p[node], range, p);
    }
    // The source's end is a point of the surface already (often where this
    // line meets another one); re-projecting it within the tolerance would
    // open a gap there through which a region test could slip.
    if (m_n >= 2 && source->m_n >= 2) {
        const CTrimPoint& end = source->m_p[source->m_n - 1];
        CTrimPoint& last = m_p[m_n - 1];
        if (CPoint3d(last.x, last.y, last.z).DistanceTo(CPoint3d(end.x, end.y, end.z)) < 2.0 * tolerance) {
            last.x = end.x, last.y = end.y, last.z = end.z;
            last.s = end.s, last.t = end.t;
        }
    }
    // The outline was the source's curve; the points have moved since.
    m_outlineValid = 0;
    return 0;
}

int CTrimLine::MatchPoints(const CSurface& surface, const CTrimLine& example)
{
    if (example.m_n < 1 || example.m_p[example.m_n - 1].p == 0.0) {
        ErrorBox("Bad example for setting point, p=0!!");
        return 1;
    }
    if (m_n < 2) return 1;
    const int n = example.m_n;
    const double ratio = m_p[m_n - 1].p / example.m_p[n - 1].p;
    std::vector<CTrimPoint> fresh;
    try {
        fresh.resize(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
        ErrorBoxId(323);
        return 1;
    }
    const SParamRange range = WideRange(surface);
    double s = m_p[0].s, t = m_p[0].t;
    fresh[0] = m_p[0];
    for (int i = 1; i + 1 < n; ++i) {
        CPoint7d q;
        if (GetPointAtLength(example.m_p[i].p * ratio, q, 3)) return 1;
        SSurfacePoint sp;
        if (!surface.ProjectPointFrom(q.Point(), range, 0.001, s, t, sp)) s = sp.s, t = sp.t;
        CTrimPoint& p = fresh[static_cast<size_t>(i)];
        p.x = q.x, p.y = q.y, p.z = q.z;
        p.tx = q.tx, p.ty = q.ty, p.tz = q.tz;
        p.s = s;
        p.t = t;
    }
    fresh[static_cast<size_t>(n - 1)] = m_p[m_n - 1];
    if (Resize(n, 1)) return 1;
    for (int i = 0; i < n; ++i) m_p[i] = fresh[static_cast<size_t>(i)];
    return UpdateSpline();
}

// Where a straight line pierces the surface, which surface point lies nearest
// to a point, plane sections and surface-surface crossings as curve nodes.
#include "surfaces/surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kMaxCurveNodes = 1024;

// The numeric routines' parameter record: (s, t), then the window.
struct SearchRecord {
    double v[kNumSearchRecordSize] = {};

    SearchRecord(const SParamRange& r, double s, double t)
    {
        v[0] = s;
        v[1] = t;
        v[2] = r.sFrom;
        v[3] = r.tFrom;
        v[4] = r.sTo;
        v[5] = r.tTo;
    }
};

}  // namespace

int CSurface::FillQueryPoint(double s, double t, const CPoint3d& point, SSurfacePoint& out) const
{
    SSurfacePoint at;
    if (EvaluateFull(s, t, at, 3)) return 1;
    out.P = point;
    out.N = at.N;
    out.s = s;
    out.t = t;
    return 0;
}

int CSurface::IntersectLine(const CPoint3d& point, const CPoint3d& dir, const SParamRange& range, double tol,
                            SSurfacePoint& out) const
{
    if (!m_Nodes || m_np < 2 || m_nl < 2) return 1;
    int32_t desc[8];
    GetNumDesc(desc, range.code);
    SearchRecord rec(range, 1.0, 1.0);
    const double line[6] = {point.x, point.y, point.z, dir.x, dir.y, dir.z};
    const double steps[2] = {1.0, 1.0};
    if (INVLLM(desc, rec.v, line, steps, range.offset, &m_Nodes[0].x)) return 1;
    return IntersectLineFrom(point, dir, range, tol, rec.v[0], rec.v[1], out);
}

int CSurface::IntersectLineFrom(const CPoint3d& point, const CPoint3d& dir, const SParamRange& range, double tol,
                                double s0, double t0, SSurfacePoint& out) const
{
    if (!m_Nodes || m_np < 2 || m_nl < 2) return 1;
    int32_t desc[8];
    GetNumDesc(desc, range.code);
    SearchRecord rec(range, s0, t0);
    const double line[6] = {point.x, point.y, point.z, dir.x, dir.y, dir.z};
    double e[12];
    if (NumOffsetSurface(e, desc, rec.v, line, range.offset, tol, &m_Nodes[0].x)) return 1;
    return FillQueryPoint(rec.v[0], rec.v[1], CPoint3d(e[0], e[1], e[2]), out);
}

namespace {
// The foot-point search refuses tolerances of 0.0001 and below; a caller
// asking for more gets the finest the search gives, instead of a refused
// search that falls back to the nearest grid sample and looks like success.
double FootSearchTolerance(double tol) { return std::max(tol, 1.0001e-4); }

// Whether the surface point at (s, t) is a foot of p: p itself, or a point
// from which p lies square to the surface. Where the window ends, the
// nearest point of the window may sit on its border with the surface still
// leaning towards p, as long as p lies beyond that border. The slack grows
// with the distance so that a far point's foot is judged by its angle.
bool IsFootOf(const CSurface& surface, const CPoint3d& p, double s, double t, const SParamRange& range, double tol)
{
    SSurfaceFrame f;
    if (surface.EvaluateFrame(s, t, f, range.code)) return false;
    const CPoint3d d = p - f.P;
    const double distance = d.Length();
    const double slack = std::max(10.0 * tol, 1e-3 * distance);
    if (distance <= slack) return true;
    auto square = [&](const CPoint3d& tangent, double at, double from, double to) {
        const double along = d.Dot(tangent);
        if (std::fabs(along) <= slack) return true;
        const double low = std::min(from, to), high = std::max(from, to);
        constexpr double kOnBorder = 1e-7;
        return (at <= low + kOnBorder && along < 0) || (at >= high - kOnBorder && along > 0);
    };
    return square(f.Ts, s, range.sFrom, range.sTo) && square(f.Tt, t, range.tFrom, range.tTo);
}

// Walks (s, t) from a start towards the foot of p by damped Gauss-Newton
// steps held inside the window, for where the numeric search gives up (a
// foot on the window's border, a start on the far side of a fold). The
// walk only ever moves closer; false when the surface cannot be evaluated.
bool WalkToFoot(const CSurface& surface, const CPoint3d& p, const SParamRange& range, double& s, double& t)
{
    const double sLow = std::min(range.sFrom, range.sTo), sHigh = std::max(range.sFrom, range.sTo);
    const double tLow = std::min(range.tFrom, range.tTo), tHigh = std::max(range.tFrom, range.tTo);
    auto at = [&](double u, double v, CPoint3d& q) { return surface.Evaluate(u, v, q, range.code) == 0; };
    CPoint3d P;
    if (!at(s, t, P)) return false;
    double best = P.DistanceTo(p);
    constexpr double h = 1e-4;
    for (int step = 0; step < 60; ++step) {
        CPoint3d s1, s2, t1, t2;
        if (!at(s + h, t, s1) || !at(s - h, t, s2) || !at(s, t + h, t1) || !at(s, t - h, t2)) return false;
        const CPoint3d Ps = (s1 - s2) * (0.5 / h), Pt = (t1 - t2) * (0.5 / h);
        const CPoint3d d = p - P;
        const double a = Ps.Dot(Ps), b = Ps.Dot(Pt), c = Pt.Dot(Pt);
        const double e = d.Dot(Ps), f = d.Dot(Pt);
        const double det = a * c - b * b;
        if (!(det > 1e-18 * a * c) || a <= 0 || c <= 0) return true;
        double ds = (e * c - f * b) / det, dt = (a * f - b * e) / det;
        // Held on a border it would leave, the walk goes along it alone.
        const bool sHeld = (s <= sLow && ds < 0) || (s >= sHigh && ds > 0);
        const bool tHeld = (t <= tLow && dt < 0) || (t >= tHigh && dt > 0);
        if (sHeld && tHeld) return true;
        if (sHeld) ds = 0, dt = f / c;
        if (tHeld) dt = 0, ds = e / a;
        bool moved = false;
        for (int halve = 0; halve < 20 && !moved; ++halve, ds *= 0.5, dt *= 0.5) {
            const double u = std::clamp(s + ds, sLow, sHigh), v = std::clamp(t + dt, tLow, tHigh);
            CPoint3d Q;
            if (!at(u, v, Q)) return false;
            const double dist = Q.DistanceTo(p);
            if (dist < best) {
                moved = std::fabs(u - s) + std::fabs(v - t) > 1e-12;
                s = u, t = v, P = Q, best = dist;
                if (!moved) break;
            }
        }
        if (!moved) return true;
    }
    return true;
}
}  // namespace

int CSurface::ProjectPointFrom(const CPoint3d& p, const SParamRange& range, double tol, double s0, double t0,
                               SSurfacePoint& out) const
{
    if (!m_Nodes || m_np < 2 || m_nl < 2) return 1;
    int32_t desc[8];
    GetNumDesc(desc, range.code);
    SearchRecord rec(range, s0, t0);
    const double target[3] = {p.x, p.y, p.z};
    if (NumSurfacePointSearch(desc, rec.v, target, FootSearchTolerance(tol), &m_Nodes[0].x)) {
        // The local search lost its way: the nearest sample of the window,
        // and the search again from there.
        SearchRecord scan(range, s0, t0);
        const double steps[2] = {1.5, 1.5};
        if (NumNearestGridPoint(desc, scan.v, target, steps, &m_Nodes[0].x)) return 1;
        SearchRecord again(range, scan.v[0], scan.v[1]);
        GetNumDesc(desc, range.code);
        if (!NumSurfacePointSearch(desc, again.v, target, FootSearchTolerance(tol), &m_Nodes[0].x)) {
            rec = again;
        } else {
            // A sample is only an answer once walked onto the foot; anything
            // else would hand the caller a point off the normal as if it
            // were the nearest one.
            double s = scan.v[0], t = scan.v[1];
            if (!WalkToFoot(*this, p, range, s, t) || !IsFootOf(*this, p, s, t, range, tol)) return 1;
            rec = scan;
            rec.v[0] = s, rec.v[1] = t;
        }
    }
    CPoint3d at;
    if (Evaluate(rec.v[0], rec.v[1], at, range.code)) return 1;
    return FillQueryPoint(rec.v[0], rec.v[1], at, out);
}

int CSurface::ProjectPoint(const CPoint3d& p, const SParamRange& range, double tol, SSurfacePoint& out) const
{
    if (!m_Nodes || m_np < 2 || m_nl < 2) return 1;
    // The nearest node gives the first start; the window scan refines it.
    double s0 = 1.0, t0 = 1.0, best = 1e300;
    for (int j = 0; j < m_nl; ++j)
        for (int i = 0; i < m_np; ++i) {
            const double d = GetNodeAt(i, j)->Point().DistanceTo(p);
            if (d < best) best = d, s0 = i + 1.0, t0 = j + 1.0;
        }
    int32_t desc[8];
    GetNumDesc(desc, range.code);
    const double target[3] = {p.x, p.y, p.z};
    SearchRecord scan(range, s0, t0);
    const double steps[2] = {1.5, 1.5};
    if (!NumNearestGridPoint(desc, scan.v, target, steps, &m_Nodes[0].x)) s0 = scan.v[0], t0 = scan.v[1];
    SearchRecord rec(range, s0, t0);
    GetNumDesc(desc, range.code);
    if (NumSurfacePointSearch(desc, rec.v, target, FootSearchTolerance(tol), &m_Nodes[0].x))
        return ProjectPointFrom(p, range, tol, 1.0, 1.0, out);
    CPoint3d at;
    if (Evaluate(rec.v[0], rec.v[1], at, range.code)) return 1;
    return FillQueryPoint(rec.v[0], rec.v[1], at, out);
}

int CSurface::SectionNodes(const SParamRange& range, const CPoint3d& planePoint, const CPoint3d& planeNormal,
                           double tol, std::vector<CPoint7d>& nodes, std::vector<double>* st) const
{
    nodes.clear();
    if (!m_Nodes || m_np < 2 || m_nl < 2) return 1;
    int32_t desc[8];
    GetNumDesc(desc, range.code);
    SearchRecord rec(range, 1.0, 1.0);
    const double plane[6] = {planePoint.x, planePoint.y, planePoint.z, planeNormal.x, planeNormal.y, planeNormal.z};
    const double offset = m_Flip ? -range.offset : range.offset;
    std::vector<NumCurveNode> out(kMaxCurveNodes);
    std::vector<double> uv(2 * kMaxCurveNodes);
    int count = kMaxCurveNodes;
    int orientation = 1;
    if (NumBorderLine(&count, &out[0].x, uv.data(), &orientation, desc, rec.v, plane, offset, tol, &m_Nodes[0].x))
        return 1;
    for (int k = 0; k < count; ++k) {
        const NumCurveNode& n = out[static_cast<size_t>(k)];
        nodes.emplace_back(CPoint3d(n.x, n.y, n.z), CPoint3d(n.tx, n.ty, n.tz), n.u);
    }
    if (st) st->assign(uv.begin(), uv.begin() + 2 * count);
    return count > 0 ? 0 : 1;
}

int CSurface::CrossingNodes(const SParamRange& rangeA, const CSurface& other, const SParamRange& rangeB,
                            double tol, std::vector<CPoint7d>& nodes, std::vector<double>* stst) const
{
    nodes.clear();
    if (!m_Nodes || m_np < 2 || m_nl < 2 || !other.m_Nodes || other.m_np < 2 || other.m_nl < 2) return 1;
    // The result fields, kept from call to call: a Boolean operation asks
    // for a crossing for every pair of faces that meet, and the routine
    // reads back only the records it wrote.
    thread_local std::vector<NumCurveNode> out;
    thread_local std::vector<double> uvuv;
    if (out.size() < static_cast<size_t>(kMaxCurveNodes)) out.resize(kMaxCurveNodes);
    if (uvuv.size() < static_cast<size_t>(4 * kMaxCurveNodes)) uvuv.resize(4 * kMaxCurveNodes);
    // This surface first; when that finds nothing, the two exchanged.
    for (int pass = 0; pass < 2; ++pass) {
        const CSurface& a = pass ? other : *this;
        const CSurface& b = pass ? *this : other;
        const SParamRange& ra = pass ? rangeB : rangeA;
        const SParamRange& rb = pass ? rangeA : rangeB;
        int32_t da[8], db[8];
        a.GetNumDesc(da, ra.code);
        b.GetNumDesc(db, 3);
        SearchRecord pa(ra, ra.sFrom, ra.tFrom), pb(rb, rb.sFrom, rb.tFrom);
        int count = kMaxCurveNodes;
        if (NumBoundedLines(&count, &out[0].x, uvuv.data(), da, db, pa.v, pb.v, 0, tol, &a.m_Nodes[0].x,
                            &b.m_Nodes[0].x) ||
            count <= 0)
            continue;
        for (int k = 0; k < count; ++k) {
            const NumCurveNode& n = out[static_cast<size_t>(k)];
            nodes.emplace_back(CPoint3d(n.x, n.y, n.z), CPoint3d(n.tx, n.ty, n.tz), n.u);
        }
        if (stst) {
            stst->assign(uvuv.begin(), uvuv.begin() + 4 * count);
            // The first pair always belongs to this surface.
            if (pass)
                for (int k = 0; k < count; ++k) {
                    std::swap((*stst)[4 * k], (*stst)[4 * k + 2]);
                    std::swap((*stst)[4 * k + 1], (*stst)[4 * k + 3]);
                }
        }
        return 0;
    }
    return 1;
}

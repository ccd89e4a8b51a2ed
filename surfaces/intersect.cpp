// Where two surfaces meet: the quick rejection by the cell faces' bounding
// spheres, the intersection line in both surfaces' grid parameters or as a
// spline, and the crossing lines a Boolean operation, trim or cut hands to
// both surfaces.
#include "surfaces/surface.h"

#include "curves/segments/spline.h"
#include "curves/figures/cubspline.h"
#include "platform/messages.h"
#include "surfaces/intersect_cylinders.h"
#include "surfaces/intersect_trace.h"
#include "surfaces/patch_hull.h"
#include "surfaces/paramline.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace {

// Crossing points of two flat surfaces closer than this are one.
constexpr double kSameFlatCrossing = 0.05;
// Accuracy of the traced intersection points.
constexpr double kTraceTolerance = 0.001;
// The chord of the crossing ellipses of equal cylinders, unrolled on
// either side. Each point of theirs is cut into both sides' cells, which
// it splits again all round, so they are kept as few as volumes within
// 1e-6 allow (sixteen times the tracing's chord: the unrolled line is
// far straighter than the line in space, which bends with the side).
constexpr double kUnrolledChord = 0.016;
// How far a crossing may leave the line in a flat face's parameters.
constexpr double kFlatBendChord = 0.005;

// Cells at the tolerance unless cells of any tolerance are there already.
int EnsureCells(CSurface& s, double tolerance, int texture)
{
    if (s.m_Tessellated && s.m_Face.GetCellCount() > 0) return 0;
    return s.BuildNet(tolerance, texture);
}

bool IsFlatKind(const CSurface& s) { return s.m_Type == SURFACE_PLANE; }

// Whether the grid closes on itself along s (alongS) or t: its first and
// last lines are one line in space.
bool ClosesAlong(const CSurface& s, bool alongS)
{
    if (!s.m_Nodes || s.m_np < 2 || s.m_nl < 2) return false;
    const int across = alongS ? s.m_nl : s.m_np;
    for (int k = 0; k <= 4; ++k) {
        const double u = 1.0 + (across - 1.0) * k / 4.0;
        CPoint3d P, Q;
        const int failed = alongS ? s.Evaluate(1.0, u, P, 3) | s.Evaluate(s.m_np, u, Q, 3)
                                  : s.Evaluate(u, 1.0, P, 3) | s.Evaluate(u, s.m_nl, Q, 3);
        if (failed || P.DistanceTo(Q) > 1e-6) return false;
    }
    return true;
}

// A flat face regridded by a cut into a ring, ruled between its rim and a
// hole and closing on itself round them.
bool FlatRing(CSurface& s) { return s.m_Type == SURFACE_GENERAL && ClosesAlong(s, true) && s.IsFlat(); }

// One of a grid's four borders: along s at t's first or last value
// (`which` 0, 1) or along t at s's first or last (2, 3), running from
// `from` to `to`. False for a seam where the grid closes on itself, which
// lies inside the face.
struct SGridBorder {
    bool alongS = true;
    double fixed = 0.0, from = 0.0, to = 0.0;
};
bool GridBorder(const CSurface& a, const SParamRange& ra, int which, SGridBorder& out)
{
    out.alongS = which < 2;
    if (ClosesAlong(a, !out.alongS)) return false;
    out.fixed = which == 0 ? ra.tFrom : which == 1 ? ra.tTo : which == 2 ? ra.sFrom : ra.sTo;
    out.from = out.alongS ? ra.sFrom : ra.tFrom;
    out.to = out.alongS ? ra.sTo : ra.tTo;
    return true;
}

// A line that passes across the seam of a grid closing on itself (a disc
// ruled round its centre, a cylinder's side) jumps there from one end of
// the grid's parameters to the other; read as one line it would run back
// right across the grid. Such lines are broken at the seam into pieces
// that end on it, each on its own side. `first` picks the surface whose
// parameters (s1, t1) or (s2, t2) are looked at. 1 when memory runs out.
int BreakAtSeams(const CSurface& surface, bool first, CLineParamsList& lines)
{
    for (int along = 0; along < 2; ++along) {
        const bool alongS = along == 0;
        if (!ClosesAlong(surface, alongS)) continue;
        const double lo = 1.0, hi = alongS ? surface.m_np : surface.m_nl, span = hi - lo;
        auto coord = [&](P2_ST& p) -> double& {
            if (first) return alongS ? p.s1 : p.t1;
            return alongS ? p.s2 : p.t2;
        };
        for (size_t li = 0; li < lines.size(); ++li) {
            std::vector<P2_ST>& pts = lines[li]->m_p;
            for (size_t k = 0; k + 1 < pts.size(); ++k) {
                const double a = coord(pts[k]), b = coord(pts[k + 1]);
                if (std::fabs(b - a) <= span / 2) continue;
                // Across the seam the next point lies just beyond the end.
                const bool up = b < a;
                const double beyond = up ? b + span : b - span, seam = up ? hi : lo;
                const double f = std::fabs(beyond - a) > 0.0 ? std::clamp((seam - a) / (beyond - a), 0.0, 1.0) : 0.0;
                P2_ST at;
                at.s1 = pts[k].s1 + f * (pts[k + 1].s1 - pts[k].s1);
                at.t1 = pts[k].t1 + f * (pts[k + 1].t1 - pts[k].t1);
                at.s2 = pts[k].s2 + f * (pts[k + 1].s2 - pts[k].s2);
                at.t2 = pts[k].t2 + f * (pts[k + 1].t2 - pts[k].t2);
                at.mark = 0;
                P2_ST end = at, start = at;
                coord(end) = seam;
                coord(start) = up ? lo : hi;
                auto* rest = new (std::nothrow) CLineParams;
                if (!rest) return 1;
                rest->m_p.reserve(pts.size() - k);
                rest->m_p.push_back(start);
                rest->m_p.insert(rest->m_p.end(), pts.begin() + static_cast<std::ptrdiff_t>(k + 1), pts.end());
                pts.resize(k + 1);
                pts.push_back(end);
                lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(li + 1), rest);
                break;
            }
        }
    }
    return 0;
}

// A cap's grid is ruled round its centre, and the fit leaves the row at
// the centre a ring a fraction of a millimetre across instead of a point.
// A line crossing the cap through its centre is traced up to that ring
// from both sides and comes out as two pieces; on the cap itself the ring
// is a border of the grid, so each piece ends there as it should, but on
// the other surface the pieces leave a gap the size of the ring, and the
// region they bound leaks through it once that face is meshed finely.
struct SCentreRing {
    bool alongS = true;  // the grid closes on itself along s; the ring is a row of t
    double at = 0.0;     // the ring's row
    double across = 0.0; // its widest span in space
};

bool FindCentreRing(const CSurface& s, SCentreRing& ring)
{
    // Wider than any fitted cap leaves, far below any face a user draws.
    constexpr double kRingSpan = 0.5;
    for (int along = 0; along < 2; ++along) {
        const bool alongS = along == 0;
        if (!ClosesAlong(s, alongS)) continue;
        const double rowEnd = alongS ? s.m_nl : s.m_np, runEnd = alongS ? s.m_np : s.m_nl;
        for (const double row : {1.0, rowEnd}) {
            std::vector<CPoint3d> pts;
            for (int k = 0; k < 8; ++k) {
                const double u = 1.0 + (runEnd - 1.0) * k / 8.0;
                CPoint3d P;
                if (alongS ? s.Evaluate(u, row, P, 3) : s.Evaluate(row, u, P, 3)) return false;
                pts.push_back(P);
            }
            double span = 0.0;
            for (size_t i = 0; i < pts.size(); ++i)
                for (size_t j = i + 1; j < pts.size(); ++j) span = std::max(span, pts[i].DistanceTo(pts[j]));
            if (span < kRingSpan) {
                ring.alongS = alongS;
                ring.at = row;
                ring.across = span;
                return true;
            }
        }
    }
    return false;
}

// Joins, in lines read on another surface, the pieces that end on the
// cap's centre ring (the cap's parameters are the second pair) two by two,
// nearest ends first, straight across the ring: the cap's true surface has
// no hole there. Ends farther apart than the ring are left alone. 1 when
// memory runs out.
int JoinAcrossCentreRing(CLineParamsList& lines, const CSurface& cap, const SCentreRing& ring)
{
    constexpr double kOnRing = 1e-6;
    auto onRing = [&](const P2_ST& p) { return std::fabs((ring.alongS ? p.t2 : p.s2) - ring.at) < kOnRing; };
    // How far apart two ends are in space; an end that cannot be evaluated
    // is joined to nothing.
    auto apart = [&](const P2_ST& p, const P2_ST& q) {
        CPoint3d P, Q;
        if (cap.Evaluate(p.s2, p.t2, P, 3) || cap.Evaluate(q.s2, q.t2, Q, 3)) return 1e300;
        return P.DistanceTo(Q);
    };
    for (;;) {
        size_t bi = 0, bj = 0;
        bool biFront = false, bjFront = false, found = false;
        double best = 2.0 * ring.across + 1e-3;
        for (size_t i = 0; i < lines.size(); ++i)
            for (size_t j = i + 1; j < lines.size(); ++j)
                for (int ei = 0; ei < 2; ++ei)
                    for (int ej = 0; ej < 2; ++ej) {
                        const std::vector<P2_ST>& a = lines[i]->m_p;
                        const std::vector<P2_ST>& b = lines[j]->m_p;
                        if (a.size() < 2 || b.size() < 2) continue;
                        const P2_ST& pa = ei ? a.front() : a.back();
                        const P2_ST& pb = ej ? b.front() : b.back();
                        if (!onRing(pa) || !onRing(pb)) continue;
                        const double d = apart(pa, pb);
                        if (d < best) {
                            best = d;
                            bi = i;
                            bj = j;
                            biFront = ei != 0;
                            bjFront = ej != 0;
                            found = true;
                        }
                    }
        if (!found) return 0;
        std::vector<P2_ST>& a = lines[bi]->m_p;
        std::vector<P2_ST>& b = lines[bj]->m_p;
        // The first runs into the ring, the second away from it.
        if (biFront) std::reverse(a.begin(), a.end());
        if (!bjFront) std::reverse(b.begin(), b.end());
        try {
            a.insert(a.end(), b.begin(), b.end());
        } catch (const std::bad_alloc&) {
            return 1;
        }
        delete lines[bj];
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(bj));
    }
}

// Whether the point (s, t) lies in the grid and every group of cut-outs
// keeps it.
bool KeptByEveryGroup(const CSurface& s, const std::vector<CTrimLineList>& groups, double u, double v)
{
    if (u < 1.0 || u > s.m_np || v < 1.0 || v > s.m_nl) return false;
    for (const CTrimLineList& group : groups)
        if (s.IsKeptByTrims(u, v, group) == 0) return false;
    return true;
}

// The n-th of `count` points spread evenly along a line of two points or
// more, read in its second pair of parameters, and the span it lies in.
void PointAlong(const std::vector<P2_ST>& p, size_t n, size_t count, size_t& k, double& u, double& v)
{
    const size_t spans = p.size() - 1;
    const double at = (n + 0.5) * spans / count;
    k = std::min(spans - 1, static_cast<size_t>(at));
    const double f = at - k;
    u = p[k].s2 + (p[k + 1].s2 - p[k].s2) * f;
    v = p[k].t2 + (p[k + 1].t2 - p[k].t2) * f;
}

// Whether the surface keeps neither side of the line (read in its second
// pair of parameters) anywhere along it: tested a twentieth of a millimetre
// to each side at points spread along the line. A line along an edge the
// surface keeps holds one side at least somewhere.
bool HeldOnNeitherSide(const CSurface& s, const std::vector<CTrimLineList>& groups, const CLineParams& line)
{
    constexpr double kAside = 0.05;
    constexpr size_t kSamples = 16;
    const std::vector<P2_ST>& p = line.m_p;
    if (p.size() < 2) return false;
    auto holds = [&](double u, double v) { return KeptByEveryGroup(s, groups, u, v); };
    for (size_t n = 0; n < kSamples; ++n) {
        size_t k;
        double u, v;
        PointAlong(p, n, kSamples, k, u, v);
        CPoint3d P, ds, dt;
        if (s.EvaluateD1(u, v, P, ds, dt, 3)) return false;
        const double us = -(p[k + 1].t2 - p[k].t2), ut = p[k + 1].s2 - p[k].s2;
        const double len = (ds * us + dt * ut).Length();
        if (!(len > 0.0)) continue;
        const double step = kAside / len;
        if (holds(u + us * step, v + ut * step) || holds(u - us * step, v - ut * step)) return false;
    }
    return true;
}

// Which seam of the surface the line (read in its second pair of
// parameters) runs along, where the grid closes on itself (a disc ruled
// round its centre: the ray from the centre where its angle starts
// again): 0 along s's ends, 1 along t's, -1 along none.
int SeamUnder(const CSurface& s, const CLineParams& line)
{
    constexpr double kOnSeam = 1e-6;
    const std::vector<P2_ST>& p = line.m_p;
    if (p.size() < 2) return -1;
    for (int along = 0; along < 2; ++along) {
        const bool alongS = along == 0;
        const double lo = 1.0, hi = alongS ? s.m_np : s.m_nl;
        bool onLo = true, onHi = true;
        for (size_t k = 0; k < p.size() && (onLo || onHi); ++k) {
            const double c = alongS ? p[k].s2 : p[k].t2;
            onLo = onLo && std::fabs(c - lo) <= kOnSeam;
            onHi = onHi && std::fabs(c - hi) <= kOnSeam;
        }
        if ((onLo || onHi) && ClosesAlong(s, alongS)) return along;
    }
    return -1;
}

// Whether the surface's trims keep at least one side of a line along its
// seam somewhere: then the line bounds what the surface keeps there, as a
// line along a trim edge does. A stretch of the seam is the border of a
// cut that ends on it (a cap cut by a line from its rim to the seam keeps
// one side only), and a point on it reads as either end of the
// parameters, so clipping the line at one point keeps or drops it by
// chance. Tested a twentieth of a millimetre to each side, just inside
// either end of the parameters.
bool HeldBesideSeam(const CSurface& s, const std::vector<CTrimLineList>& groups, const CLineParams& line, int seam)
{
    constexpr double kAside = 0.05;
    constexpr size_t kSamples = 8;
    const std::vector<P2_ST>& p = line.m_p;
    if (p.size() < 2) return false;
    const bool alongS = seam == 0;
    const double lo = 1.0, hi = alongS ? s.m_np : s.m_nl;
    auto holds = [&](double u, double v) { return KeptByEveryGroup(s, groups, u, v); };
    for (size_t n = 0; n < kSamples; ++n) {
        size_t k;
        double u, v;
        PointAlong(p, n, kSamples, k, u, v);
        CPoint3d P, ds, dt;
        if (s.EvaluateD1(u, v, P, ds, dt, 3)) return false;
        const double len = (alongS ? ds : dt).Length();
        if (!(len > 0.0)) continue;
        const double step = kAside / len;
        for (const double side : {lo + step, hi - step}) {
            (alongS ? u : v) = side;
            if (holds(u, v)) return true;
        }
    }
    return false;
}

// Two flat faces are met side by side only when both are single
// quadrilaterals: a flat face of many cells (a cylinder's cap, ruled from
// its rim towards its centre) is crossed as a general face against the
// other one's plane, or only its first cell would be looked at.
bool BothFlatQuads(const CSurface& a, const CSurface& b)
{
    auto quad = [](const CSurface& s) { return IsFlatKind(s) && s.m_np == 2 && s.m_nl == 2; };
    return quad(a) && quad(b);
}

// Where a border of the curved one of two surfaces lies in the flat one's
// plane, the traced lines along it (found in pieces, with gaps) give way to
// the border itself. 0, 1 when memory runs out.
int TakeBordersInPlane(const CSurface& a, const CSurface& b, CLineParamsList& lines)
{
    constexpr double kAlongBorder = 0.01;
    const bool flatFirst = IsFlatKind(a);
    const CSurface& curved = flatFirst ? b : a;
    const CSurface& flat = flatFirst ? a : b;
    CLineParamsList along;
    std::vector<int> borders;
    if (curved.BorderInFlatLines(flat, along, borders)) {
        DeleteLineParamsList(along);
        return 1;
    }
    if (borders.empty()) return 0;
    SParamRange range;
    curved.GetParamRange(range, 0);
    // Whether every point of a traced line lies on one of those borders.
    auto onBorder = [&](const CLineParams& line) {
        for (int border : borders) {
            bool all = true;
            for (const P2_ST& p : line.m_p) {
                const double s = flatFirst ? p.s2 : p.s1, t = flatFirst ? p.t2 : p.t1;
                const double bs = border == 2 ? range.sFrom : border == 3 ? range.sTo : s;
                const double bt = border == 0 ? range.tFrom : border == 1 ? range.tTo : t;
                CPoint3d P, Q;
                if (curved.Evaluate(s, t, P, 3) || curved.Evaluate(bs, bt, Q, 3) || P.DistanceTo(Q) > kAlongBorder) {
                    all = false;
                    break;
                }
            }
            if (all) return true;
        }
        return false;
    };
    for (size_t k = lines.size(); k-- > 0;)
        if (onBorder(*lines[k])) {
            delete lines[k];
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(k));
        }
    for (CLineParams* line : along) {
        if (flatFirst) line->SwapSurfaces();
        lines.push_back(line);
    }
    return 0;
}

// The foot of the point on the surface by Newton steps from (s, t), kept
// inside the range: the general search gives up beside a border of the
// grid, a seam where it closes on itself among them. false when the steps
// find no foot.
bool FootFrom(const CSurface& surface, const CPoint3d& p, const SParamRange& range, double s, double t,
              SSurfacePoint& foot)
{
    for (int k = 0; k < 30; ++k) {
        CPoint3d at, ds, dt;
        if (surface.EvaluateD1(s, t, at, ds, dt, 3)) return false;
        const CPoint3d d = p - at;
        const double a = ds.Dot(ds), b = ds.Dot(dt), c = dt.Dot(dt), u = ds.Dot(d), v = dt.Dot(d);
        const double det = a * c - b * b;
        if (!(std::fabs(det) > 1e-18)) return false;
        const double hs = (c * u - b * v) / det, ht = (a * v - b * u) / det;
        s = std::clamp(s + hs, range.sFrom, range.sTo);
        t = std::clamp(t + ht, range.tFrom, range.tTo);
        if (std::fabs(hs) < 1e-10 && std::fabs(ht) < 1e-10) break;
    }
    if (surface.Evaluate(s, t, foot.P, 3)) return false;
    foot.s = s;
    foot.t = t;
    return true;
}

// A face whose border lies on the other surface (a cap whose rim is the
// wall of a coaxial cylinder of its radius, a cap left where an earlier cut
// ended) meets it along that border. Traced, that line grazes the border
// and comes out as a dust of short pieces, some just inside the face and
// some beyond its edge, with gaps between them. Where traced lines lie
// along such a border, they give way to the border itself over the runs
// where it lies on the other surface. `second`: a's parameters are the
// lines' second pair. 0, 1 when memory runs out.
int TakeBordersOnOther(const CSurface& a, const CSurface& b, bool second, CLineParamsList& lines)
{
    constexpr double kAlongBorder = 0.01, kOnOther = 0.01, kStep = 0.125, kShortest = 1.0, kMostSamples = 500;
    if (lines.empty() || !a.m_Nodes || a.m_np < 2 || a.m_nl < 2 || !b.m_Nodes) return 0;
    SParamRange ra, rb;
    a.GetParamRange(ra, 0);
    b.GetParamRange(rb, 0);
    for (int which = 0; which < 4; ++which) {
        SGridBorder border;
        if (!GridBorder(a, ra, which, border)) continue;
        const bool alongS = border.alongS;
        const double fixed = border.fixed, from = border.from, to = border.to;
        auto params = [&](double v, double& s, double& t) {
            s = alongS ? v : fixed;
            t = alongS ? fixed : v;
        };
        std::vector<size_t> along;
        for (size_t k = 0; k < lines.size(); ++k) {
            bool all = lines[k]->m_p.size() >= 2;
            for (const P2_ST& p : lines[k]->m_p) {
                const double s = second ? p.s2 : p.s1, t = second ? p.t2 : p.t1;
                double bs = 0.0, bt = 0.0;
                params(alongS ? s : t, bs, bt);
                CPoint3d P, Q;
                if (a.Evaluate(s, t, P, 3) || a.Evaluate(bs, bt, Q, 3) || P.DistanceTo(Q) > kAlongBorder) {
                    all = false;
                    break;
                }
            }
            if (all) along.push_back(k);
        }
        if (along.empty()) continue;
        // The border's point at v and its foot on b, when it lies on b. The
        // search for the foot fails near a seam where b's grid closes on
        // itself; there it starts from a neighbour's foot.
        auto at = [&](double v, P2_ST& out, const P2_ST* near = nullptr) {
            double s = 0.0, t = 0.0;
            params(v, s, t);
            CPoint3d P;
            if (a.Evaluate(s, t, P, 3)) return false;
            SSurfacePoint foot;
            bool on = b.ProjectPoint(P, rb, 1e-6, foot) == 0 && foot.P.DistanceTo(P) <= kOnOther;
            if (!on && near) {
                const double s0 = second ? near->s1 : near->s2, t0 = second ? near->t1 : near->t2;
                on = FootFrom(b, P, rb, s0, t0, foot) && foot.P.DistanceTo(P) <= kOnOther;
            }
            if (!on) return false;
            out = second ? P2_ST{foot.s, foot.t, s, t, 0} : P2_ST{s, t, foot.s, foot.t, 0};
            return true;
        };
        // Between a parameter off b and one on it, the one on it nearest b's edge.
        auto edge = [&](double off, double on, const P2_ST& near) {
            P2_ST x;
            for (int k = 0; k < 40 && std::fabs(off - on) > 1e-9; ++k) {
                const double mid = 0.5 * (off + on);
                (at(mid, x, &near) ? on : off) = mid;
            }
            return on;
        };
        // A trim line holds at most 1024 points.
        const double step = std::max(kStep, (to - from) / kMostSamples);
        std::vector<double> vs;
        for (double v = from;; v = std::min(v + step, to)) {
            vs.push_back(v);
            if (v >= to) break;
        }
        // Sampled from the middle both ways, each sample helped by the one
        // before it.
        std::vector<P2_ST> feet(vs.size());
        std::vector<char> on(vs.size(), 0);
        const size_t middle = vs.size() / 2;
        on[middle] = at(vs[middle], feet[middle]) ? 1 : 0;
        for (size_t k = middle + 1; k < vs.size(); ++k)
            on[k] = at(vs[k], feet[k], on[k - 1] ? &feet[k - 1] : nullptr) ? 1 : 0;
        for (size_t k = middle; k-- > 0;)
            on[k] = at(vs[k], feet[k], on[k + 1] ? &feet[k + 1] : nullptr) ? 1 : 0;
        std::vector<std::vector<P2_ST>> runs;
        for (size_t k = 0; k < vs.size(); ++k) {
            if (!on[k]) continue;
            if (k == 0 || !on[k - 1]) {
                runs.emplace_back();
                P2_ST q;
                if (k > 0 && at(edge(vs[k - 1], vs[k], feet[k]), q, &feet[k])) runs.back().push_back(q);
            }
            runs.back().push_back(feet[k]);
            if (k + 1 < vs.size() && !on[k + 1]) {
                P2_ST q;
                if (at(edge(vs[k + 1], vs[k], feet[k]), q, &feet[k])) runs.back().push_back(q);
            }
        }
        // Samples close enough that b's parameters follow the border: a
        // straight border crossing a grid ruled round a centre would else
        // cut across its cells between the samples. A jump across the seam
        // of a grid closing on itself is left to be broken there.
        auto bs = [&](const P2_ST& p) { return second ? p.s1 : p.s2; };
        auto bt = [&](const P2_ST& p) { return second ? p.t1 : p.t2; };
        auto av = [&](const P2_ST& p) { return alongS ? (second ? p.s2 : p.s1) : (second ? p.t2 : p.t1); };
        size_t total = 0;
        for (std::vector<P2_ST>& run : runs) {
            std::vector<P2_ST> fine;
            for (size_t k = 0; k < run.size(); ++k) {
                if (k > 0) {
                    std::vector<std::pair<P2_ST, P2_ST>> stack{{run[k - 1], run[k]}};
                    std::vector<P2_ST> between;
                    while (!stack.empty() && total + fine.size() + between.size() < 2 * kMostSamples) {
                        const auto [p, q] = stack.back();
                        stack.pop_back();
                        const double ds = std::fabs(bs(q) - bs(p)), dt = std::fabs(bt(q) - bt(p));
                        if ((ds <= 0.5 && dt <= 0.5) || ds > 0.5 * (rb.sTo - rb.sFrom) ||
                            dt > 0.5 * (rb.tTo - rb.tFrom) || std::fabs(av(q) - av(p)) < 1e-6)
                            continue;
                        P2_ST m;
                        if (!at(0.5 * (av(p) + av(q)), m, &p)) continue;
                        stack.push_back({m, q});
                        stack.push_back({p, m});
                        between.push_back(m);
                    }
                    std::sort(between.begin(), between.end(),
                              [&](const P2_ST& x, const P2_ST& y) { return (av(x) < av(y)) == (av(run[k - 1]) < av(run[k])); });
                    fine.insert(fine.end(), between.begin(), between.end());
                }
                fine.push_back(run[k]);
            }
            total += fine.size();
            run.swap(fine);
        }
        // A run too short to matter, or the ring a cap's grid leaves at its
        // centre, is no border to take.
        auto length = [&](const std::vector<P2_ST>& run) {
            double len = 0.0;
            for (size_t k = 1; k < run.size(); ++k) {
                CPoint3d P, Q;
                a.Evaluate(second ? run[k - 1].s2 : run[k - 1].s1, second ? run[k - 1].t2 : run[k - 1].t1, P, 3);
                a.Evaluate(second ? run[k].s2 : run[k].s1, second ? run[k].t2 : run[k].t1, Q, 3);
                len += P.DistanceTo(Q);
            }
            return len;
        };
        CLineParamsList taken;
        for (const std::vector<P2_ST>& run : runs) {
            if (run.size() < 2 || length(run) < kShortest) continue;
            auto* line = new (std::nothrow) CLineParams;
            if (!line || line->Init(static_cast<int>(run.size()))) {
                delete line;
                DeleteLineParamsList(taken);
                return 1;
            }
            for (size_t k = 0; k < run.size(); ++k) *line->GetPoint(static_cast<int>(k)) = run[k];
            taken.push_back(line);
        }
        if (taken.empty()) continue;
        for (size_t k = along.size(); k-- > 0;) {
            delete lines[along[k]];
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(along[k]));
        }
        lines.insert(lines.end(), taken.begin(), taken.end());
    }
    return 0;
}

}  // namespace

bool PatchHullBox(const CSurface& s, double lo[3], double hi[3])
{
    if (!s.m_Nodes || s.m_np < 2 || s.m_nl < 2) return false;
    for (int k = 0; k < 3; ++k) lo[k] = 1e300, hi[k] = -1e300;
    auto take = [&](double x, double y, double z) {
        const double at[3] = {x, y, z};
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], at[k]), hi[k] = std::max(hi[k], at[k]);
    };
    for (int j = 0; j + 1 < s.m_nl; ++j)
        for (int i = 0; i + 1 < s.m_np; ++i) {
            const SSurfaceNode* c0 = s.m_Nodes + i + static_cast<std::ptrdiff_t>(j) * s.m_np;
            const SSurfaceNode* c1 = c0 + 1;
            const SSurfaceNode* c2 = c0 + s.m_np;
            const double du = std::fabs(c1->s - c0->s) / 3.0, dv = std::fabs(c2->t - c0->t) / 3.0;
            const SSurfaceNode* corners[4] = {c0, c1, c2, c2 + 1};
            for (int q = 0; q < 4; ++q) {
                const SSurfaceNode& n = *corners[q];
                const double u = (q & 1) ? -du : du, v = (q & 2) ? -dv : dv, w = u * v;
                take(n.x, n.y, n.z);
                take(n.x + u * n.sx, n.y + u * n.sy, n.z + u * n.sz);
                take(n.x + v * n.tx, n.y + v * n.ty, n.z + v * n.tz);
                take(n.x + u * n.sx + v * n.tx + w * n.wx, n.y + u * n.sy + v * n.ty + w * n.wy,
                     n.z + u * n.sz + v * n.tz + w * n.wz);
            }
        }
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(lo[k]) || !std::isfinite(hi[k]) || lo[k] > hi[k]) return false;
    return true;
}

namespace {

// A flat face whose kept part ends on a curved surface along one of its
// edges (a block's side cut back to where a post of some radius stood,
// crossed by a cylinder of that radius on the post's axis) meets it along
// that edge. Beyond the first traced line, the crossings of the two faces'
// cells find the others, and the flat face's cells end right on this one,
// so they find it or miss it by the rounding of the edge's points. Where an
// edge lies on the other surface over a stretch that no line found so far
// runs along, the stretch is taken as a line. The edges are the trim
// edges and the borders of the grid alike: a cut that ran right across a
// face regrids it instead of trimming it, and the edge it left is then a
// border. (A curved face's edges in the plane are traced against the whole
// plane already.) `second`: a's parameters are the lines' second pair. 0,
// 1 when memory runs out.
int TakeTrimEdgesOnOther(const CSurface& a, const CSurface& b, bool second, CLineParamsList& lines)
{
    constexpr double kOnOther = 0.01, kCovered = 0.05, kStep = 2.0, kShortest = 1.0;
    constexpr int kMostSamples = 500;
    if (!a.m_Nodes || a.m_np < 2 || a.m_nl < 2 || !b.m_Nodes || b.m_Face.GetCellCount() == 0) return 0;
    SParamRange rb;
    b.GetParamRange(rb, 0);
    // b's cells' reach: a trim point beyond it lies on no part of b.
    double lo[3], hi[3];
    for (int k = 0; k < 3; ++k) lo[k] = 1e300, hi[k] = -1e300;
    for (const CQuadCell& c : b.m_Face.m_Cells) {
        const double at[3] = {c.m_Center.x, c.m_Center.y, c.m_Center.z};
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], at[k] - c.m_Radius), hi[k] = std::max(hi[k], at[k] + c.m_Radius);
    }
    auto reaches = [&](const CPoint3d& P) {
        const double at[3] = {P.x, P.y, P.z};
        for (int k = 0; k < 3; ++k)
            if (at[k] < lo[k] - kOnOther || at[k] > hi[k] + kOnOther) return false;
        return true;
    };
    // A point farther than kOnOther outside the box of b's patches has no
    // foot on b near enough: the search for it is skipped. (The foot is
    // always a point of b inside its grid.)
    double hullLo[3], hullHi[3];
    const bool hull = PatchHullBox(b, hullLo, hullHi);
    auto nearHull = [&](const CPoint3d& P) {
        if (!hull) return true;
        constexpr double kMargin = kOnOther + 1e-9;
        const double at[3] = {P.x, P.y, P.z};
        for (int k = 0; k < 3; ++k)
            if (at[k] < hullLo[k] - kMargin || at[k] > hullHi[k] + kMargin) return false;
        return true;
    };
    // The lines found so far as points in space on a.
    std::vector<std::vector<CPoint3d>> found;
    for (const CLineParams* line : lines) {
        std::vector<CPoint3d> pts;
        for (const P2_ST& p : line->m_p) {
            CPoint3d P;
            if (a.Evaluate(second ? p.s2 : p.s1, second ? p.t2 : p.t1, P, 3) == 0) pts.push_back(P);
        }
        found.push_back(std::move(pts));
    }
    auto covered = [&](const CPoint3d& P) {
        for (const std::vector<CPoint3d>& pts : found) {
            if (pts.size() == 1 && pts[0].DistanceTo(P) <= kCovered) return true;
            for (size_t k = 1; k < pts.size(); ++k) {
                const CPoint3d d = pts[k] - pts[k - 1];
                const double l2 = d.Dot(d);
                const double f = l2 > 0.0 ? std::clamp((P - pts[k - 1]).Dot(d) / l2, 0.0, 1.0) : 0.0;
                if (P.DistanceTo(pts[k - 1] + d * f) <= kCovered) return true;
            }
        }
        return false;
    };
    struct SSample {
        double s, t;
        CPoint3d P;
        SSurfacePoint foot;
        bool on;
    };
    // An edge as points of a in parameters and space.
    struct SEdgePoint {
        double s, t, x, y, z;
    };
    auto takeEdge = [&](const std::vector<SEdgePoint>& edge) {
        const int n = static_cast<int>(edge.size());
        if (n < 2) return 0;
        bool near = false;
        for (int k = 0; k < n && !near; ++k) near = reaches(CPoint3d(edge[k].x, edge[k].y, edge[k].z));
        if (!near) return 0;
        // Points along the edge no farther apart than the step, in a's
        // parameters between the edge's points.
        double length = 0.0;
        for (int k = 1; k < n; ++k)
            length += CPoint3d(edge[k].x, edge[k].y, edge[k].z)
                          .DistanceTo(CPoint3d(edge[k - 1].x, edge[k - 1].y, edge[k - 1].z));
        const double step = std::max(kStep, length / kMostSamples);
        std::vector<SSample> samples;
        for (int k = 0; k < n; ++k) {
            const SEdgePoint& p = edge[k];
            int parts = 1;
            if (k + 1 < n) {
                const SEdgePoint& q = edge[k + 1];
                const double span = CPoint3d(p.x, p.y, p.z).DistanceTo(CPoint3d(q.x, q.y, q.z));
                parts = std::max(1, static_cast<int>(std::ceil(span / step)));
            }
            for (int m = 0; m < parts; ++m) {
                if (k + 1 == n && m > 0) break;
                const SEdgePoint& q = edge[std::min(k + 1, n - 1)];
                const double f = static_cast<double>(m) / parts;
                SSample x{p.s + (q.s - p.s) * f, p.t + (q.t - p.t) * f, CPoint3d(), SSurfacePoint(), false};
                if (a.Evaluate(x.s, x.t, x.P, 3)) continue;
                x.on = reaches(x.P) && nearHull(x.P) && b.ProjectPoint(x.P, rb, 1e-6, x.foot) == 0 &&
                       x.foot.P.DistanceTo(x.P) <= kOnOther && !covered(x.P);
                samples.push_back(x);
            }
        }
        // Each run of samples on b, none of them on a line found before.
        for (size_t k = 0; k < samples.size();) {
            if (!samples[k].on) {
                ++k;
                continue;
            }
            size_t end = k;
            double run = 0.0;
            while (end + 1 < samples.size() && samples[end + 1].on) {
                run += samples[end + 1].P.DistanceTo(samples[end].P);
                ++end;
            }
            if (end > k && run >= kShortest) {
                auto* line = new (std::nothrow) CLineParams;
                if (!line || line->Init(static_cast<int>(end - k + 1))) {
                    delete line;
                    return 1;
                }
                for (size_t m = k; m <= end; ++m) {
                    const SSample& x = samples[m];
                    *line->GetPoint(static_cast<int>(m - k)) =
                        second ? P2_ST{x.foot.s, x.foot.t, x.s, x.t, 0} : P2_ST{x.s, x.t, x.foot.s, x.foot.t, 0};
                }
                lines.push_back(line);
            }
            k = end + 1;
        }
        return 0;
    };
    std::vector<SEdgePoint> edge;
    for (const CTrimLine* trim : a.m_Cutout) {
        if (!trim || trim->m_n < 2) continue;
        // A face with many holes has most of them far from b: such an edge
        // is left before it is copied.
        bool near = false;
        for (int k = 0; k < trim->m_n && !near; ++k)
            near = reaches(CPoint3d(trim->m_p[k].x, trim->m_p[k].y, trim->m_p[k].z));
        if (!near) continue;
        edge.clear();
        for (int k = 0; k < trim->m_n; ++k) {
            const CTrimPoint& p = trim->m_p[k];
            edge.push_back({p.s, p.t, p.x, p.y, p.z});
        }
        if (takeEdge(edge)) return 1;
    }
    // The grid's borders through its nodes.
    SParamRange ra;
    a.GetParamRange(ra, 0);
    for (int which = 0; which < 4; ++which) {
        SGridBorder border;
        if (!GridBorder(a, ra, which, border)) continue;
        const int nodes = border.alongS ? a.m_np : a.m_nl;
        edge.clear();
        for (int k = 0; k < nodes; ++k) {
            const double v = border.from + (border.to - border.from) * k / (nodes - 1);
            const double s = border.alongS ? v : border.fixed, t = border.alongS ? border.fixed : v;
            CPoint3d P;
            if (a.Evaluate(s, t, P, 3)) continue;
            edge.push_back({s, t, P.x, P.y, P.z});
        }
        if (takeEdge(edge)) return 1;
    }
    return 0;
}

}  // namespace

int CSurface::IsApart(CSurface& other)
{
    if (EnsureCells(*this, kIntersectTolerance, 1) || EnsureCells(other, kIntersectTolerance, 1)) return 1;
    if (IsFlatKind(*this)) return IsApartFromPlane(other);
    if (IsFlatKind(other)) return other.IsApartFromPlane(*this);
    const double d = m_Face.m_Center.DistanceTo(other.m_Face.m_Center);
    return d > m_Face.m_Radius + other.m_Face.m_Radius ? 1 : 0;
}

int CSurface::IntersectToParams(const SParamRange& range, CSurface& other, CLineParams& out) const
{
    out.Resize(0);
    SParamRange otherRange;
    other.GetParamRange(otherRange, 0);
    otherRange.code = 3;
    std::vector<CPoint7d> nodes;
    std::vector<double> stst;
    if (CrossingNodes(range, other, otherRange, kTraceTolerance, nodes, &stst)) return 0;
    const int n = static_cast<int>(nodes.size());
    if (n == 0 || static_cast<int>(stst.size()) < 4 * n) return 0;
    if (out.Init(n)) return 1;
    for (int k = 0; k < n; ++k) {
        P2_ST* p = out.GetPoint(k);
        p->s1 = stst[4 * k], p->t1 = stst[4 * k + 1];
        p->s2 = stst[4 * k + 2], p->t2 = stst[4 * k + 3];
    }
    return 0;
}

int CSurface::IntersectToNodes(const SParamRange& range, CSurface& other, CSpline& out) const
{
    SParamRange otherRange;
    other.GetParamRange(otherRange, 0);
    otherRange.code = 3;
    std::vector<CPoint7d> nodes;
    if (CrossingNodes(range, other, otherRange, kTraceTolerance, nodes, nullptr) || nodes.empty()) return 0;
    if (out.Init(static_cast<int>(nodes.size()))) return 1;
    for (size_t k = 0; k < nodes.size(); ++k) out.m_p7[k] = nodes[k];
    // The point records follow the nodes.
    if (nodes.size() >= 2 && out.Rebuild()) return 1;
    return 0;
}

CCubSpline* CSurface::CrossingSpline(const SParamRange& rangeA, CSurface& other, const SParamRange& rangeB,
                                     double tol) const
{
    std::vector<CPoint7d> nodes;
    if (CrossingNodes(rangeA, other, rangeB, tol, nodes, nullptr) || nodes.size() < 2) return nullptr;
    auto* spline = new (std::nothrow) CCubSpline(nodes.data(), static_cast<int>(nodes.size()));
    if (!spline) {
        ErrorBoxId(323);
        return nullptr;
    }
    return spline;
}

namespace {

// The search behind ProjectPoint stops within its tolerance of the foot; on
// a flat face the foot is found exactly by a few Newton steps from there.
// The ends of a line where two flat faces meet then sit on the faces'
// borders and corners as drawn, and the cells cut along the line close up
// with the neighbours' cells rather than leaving slivers of a few
// ten-thousandths beside them.
void RefineFlatFoot(const CSurface& face, const CPoint3d& P, const SParamRange& range, SSurfacePoint& at)
{
    double s = at.s, t = at.t;
    CPoint3d Q, Ds, Dt;
    for (int it = 0; it < 8; ++it) {
        if (face.EvaluateD1(s, t, Q, Ds, Dt, 3)) return;
        const CPoint3d r = P - Q;
        if (r.Length() <= 1e-12) break;
        const double a11 = Ds.Dot(Ds), a12 = Ds.Dot(Dt), a22 = Dt.Dot(Dt);
        const double det = a11 * a22 - a12 * a12;
        if (!(det > 1e-12 * a11 * a22)) return;
        const double b1 = Ds.Dot(r), b2 = Dt.Dot(r);
        const double ds = (b1 * a22 - b2 * a12) / det, dt = (a11 * b2 - a12 * b1) / det;
        if (!std::isfinite(ds) || !std::isfinite(dt) || std::max(std::fabs(ds), std::fabs(dt)) > 1e-3) return;
        s = std::clamp(s + ds, range.sFrom, range.sTo);
        t = std::clamp(t + dt, range.tFrom, range.tTo);
    }
    if (face.Evaluate(s, t, Q, 3)) return;
    if (Q.DistanceTo(P) < at.P.DistanceTo(P)) at.s = s, at.t = t, at.P = Q;
}

}  // namespace

int CSurface::IntersectFlatFlat(CSurface& other, CLineParams& line)
{
    line.Resize(0);
    std::vector<CPoint3d> ends;
    if (IntersectFlatFlat(static_cast<const CSurface&>(other), ends) || ends.size() < 2) return 0;
    // Crossings that nearly coincide are a touch at a corner, not a line.
    if (ends[0].DistanceTo(ends[1]) < kSameFlatCrossing) return 0;
    SParamRange own, theirs;
    GetParamRange(own, 1);
    other.GetParamRange(theirs, 1);
    SSurfacePoint p[2], q[2];
    for (int k = 0; k < 2; ++k)
        if (ProjectPoint(ends[static_cast<size_t>(k)], own, kTraceTolerance, p[k]) ||
            other.ProjectPoint(ends[static_cast<size_t>(k)], theirs, kTraceTolerance, q[k]))
            return 0;
    const bool quads = m_Type == SURFACE_PLANE && other.m_Type == SURFACE_PLANE && m_np == 2 && m_nl == 2 &&
                       other.m_np == 2 && other.m_nl == 2;
    for (int k = 0; k < 2 && quads; ++k) {
        RefineFlatFoot(*this, ends[static_cast<size_t>(k)], own, p[k]);
        RefineFlatFoot(other, ends[static_cast<size_t>(k)], theirs, q[k]);
    }
    if (line.Init(2)) return 1;
    for (int k = 0; k < 2; ++k) {
        P2_ST* r = line.GetPoint(k);
        r->s1 = p[k].s, r->t1 = p[k].t;
        r->s2 = q[k].s, r->t2 = q[k].t;
    }
    return 0;
}

int CSurface::Intersect(CSurface& other, CLineParams& line, int* further)
{
    line.Resize(0);
    if (further) *further = 0;
    if (IsApart(other)) return 0;
    const bool flatHere = IsFlatKind(*this), flatThere = IsFlatKind(other);
    int status = 0;
    if (flatHere && flatThere && BothFlatQuads(*this, other)) {
        status = IntersectFlatFlat(other, line);
    } else if (flatThere) {
        status = IntersectFlat(&other, &line);
    } else if (flatHere) {
        status = other.IntersectFlat(this, &line);
        line.SwapSurfaces();
    } else {
        SParamRange range;
        GetParamRange(range, 0);
        status = IntersectToParams(range, other, line);
    }
    if (status) {
        ErrorBoxId(323);
        return 1;
    }
    // The tracing stops within its own tolerance of both surfaces; the points
    // are pulled onto both.
    PolishLine(*this, other, line);
    // A plane across a face that is flat without being built as a plane
    // (the mitred floor of a wall, ruled between two sides of unequal
    // length): the straight crossing is bent in that face's parameters, and
    // the cells cut between a few traced points leave the line by tenths
    // of a millimetre, too far for the neighbouring face to close on them.
    if (flatHere != flatThere && line.GetCount() >= 2 && (flatHere ? other.IsFlat() : IsFlat()))
        RefineLine(*this, other, line, kFlatBendChord);
    // Two flat quadrilaterals meet along one straight stretch at most.
    if (further && !(flatHere && flatThere)) {
        CLineParamsList lines;
        auto* copy = new (std::nothrow) CLineParams;
        if (!copy || copy->CopyFrom(line)) {
            delete copy;
            return 0;
        }
        lines.push_back(copy);
        int unresolved = 0;
        const int added = AddFurtherLines(*this, other, lines, unresolved);
        *further = (added > 0 ? added : 0) + unresolved;
        DeleteLineParamsList(lines);
    }
    return 0;
}

int CSurface::IntersectAll(CSurface& other, CLineParamsList& lines, int* unresolved)
{
    if (unresolved) *unresolved = 0;
    // Two flat faces of which one has many cells meet along stretches of
    // the line their planes share, found along that line.
    if (IsFlatKind(*this) && IsFlatKind(other) && !BothFlatQuads(*this, other)) {
        if (IsApart(other)) return 0;
        return IntersectFlatFaces(other, lines);
    }
    // A cap with a hole, regridded into a ring, is flat all the same:
    // traced, a line straight in space but bent in its parameters breaks
    // into pieces and is joined again across them by parameter segments
    // that leave the line by millimetres.
    if ((IsFlatKind(*this) && FlatRing(other)) || (IsFlatKind(other) && FlatRing(*this))) {
        if (IsApart(other)) return 0;
        return IntersectFlatFaces(other, lines);
    }
    // Two cylinder sides of one radius whose axes cross meet in known
    // ellipses through the points where they touch.
    if (m_Type == SURFACE_CYLINDER && other.m_Type == SURFACE_CYLINDER) {
        // Like traced lines, they lie on both grids (which follow their
        // circles only to some thousandths of a millimetre between nodes)
        // and end on the grids' seams rather than pass them.
        const size_t had = lines.size();
        const int exact = IntersectEqualCylinders(*this, other, kUnrolledChord, lines);
        if (exact < 0) {
            ErrorBoxId(323);
            return 1;
        }
        bool onBoth = exact > 0;
        for (size_t k = had; k < lines.size() && onBoth; ++k) {
            PolishLine(*this, other, *lines[k]);
            for (const P2_ST& p : lines[k]->m_p) {
                CPoint3d P, Q;
                if (Evaluate(p.s1, p.t1, P, 3) || other.Evaluate(p.s2, p.t2, Q, 3) ||
                    P.DistanceTo(Q) > kTraceTolerance) {
                    onBoth = false;
                    break;
                }
            }
        }
        if (onBoth) {
            if (BreakAtSeams(*this, true, lines) || BreakAtSeams(other, false, lines)) {
                ErrorBoxId(323);
                return 1;
            }
            // The ends made on a seam lie between points far apart.
            for (size_t k = had; k < lines.size(); ++k) PolishLine(*this, other, *lines[k]);
            return 0;
        }
        // Where the grids part from the ellipses by more than a traced line
        // may (between their nodes, where they sag inside the circle), the
        // lines are traced on the grids themselves.
        for (size_t k = had; k < lines.size(); ++k) delete lines[k];
        lines.resize(had);
    }
    auto* first = new (std::nothrow) CLineParams;
    if (!first) {
        ErrorBoxId(323);
        return 1;
    }
    if (Intersect(other, *first)) {
        delete first;
        return 1;
    }
    if (first->GetCount() >= 2)
        lines.push_back(first);
    else
        delete first;
    if (IsFlatKind(*this) && IsFlatKind(other)) return 0;
    // Both cell faces exist once the surfaces were found not apart; surfaces
    // found apart have no crossings to look at.
    if (m_Face.GetCellCount() == 0 || other.m_Face.GetCellCount() == 0) return 0;
    int lost = 0;
    if (AddFurtherLines(*this, other, lines, lost) < 0 || SplitAtTouchingPoints(*this, other, lines) < 0) {
        ErrorBoxId(323);
        return 1;
    }
    if (unresolved) *unresolved = lost;
    // A curved face's border in a flat face's plane is found in the plane;
    // a flat face's border, or either border of two curved faces, on the
    // other surface.
    const bool flatHere = IsFlatKind(*this), flatThere = IsFlatKind(other);
    if ((!flatThere && TakeBordersOnOther(*this, other, false, lines)) ||
        (!flatHere && TakeBordersOnOther(other, *this, true, lines))) {
        ErrorBoxId(323);
        return 1;
    }
    if (flatHere != flatThere && TakeBordersInPlane(*this, other, lines)) return 1;
    // A flat face regridded by a cut that ran right across it is a grid of
    // a general kind, and its edges along the cut lie on that cut's surface
    // as a flat face's do.
    const bool planeHere = flatHere || (m_Type == SURFACE_GENERAL && IsFlat());
    const bool planeThere = flatThere || (other.m_Type == SURFACE_GENERAL && other.IsFlat());
    if ((planeHere && !planeThere && TakeTrimEdgesOnOther(*this, other, false, lines)) ||
        (planeThere && !planeHere && TakeTrimEdgesOnOther(other, *this, true, lines))) {
        ErrorBoxId(323);
        return 1;
    }
    return 0;
}

int CSurface::IntersectFlatFlatToSpline(CSurface* other, CSpline* out)
{
    if (!other || !out) return 1;
    CLineParams line;
    if (IntersectFlatFlat(*other, line)) return 1;
    if (line.GetCount() < 2) return 0;
    if (out->Init(2)) return 1;
    for (int k = 0; k < 2; ++k) {
        CPoint3d P;
        if (Evaluate(line.GetPoint(k)->s1, line.GetPoint(k)->t1, P, 3)) return 1;
        out->m_p7[k] = CPoint7d(P, CPoint3d(), 0.0);
    }
    return out->RebuildFromPoints();
}

int CSurface::IntersectToSpline(CSurface* otherSurface, CSpline* spline, int* further)
{
    if (further) *further = 0;
    if (!otherSurface || !spline) return 1;
    CSurface& other = *otherSurface;
    CSpline& out = *spline;
    if (IsApart(other)) return 0;
    const bool flatHere = IsFlatKind(*this), flatThere = IsFlatKind(other);
    int status;
    if (flatHere && flatThere && BothFlatQuads(*this, other))
        return IntersectFlatFlatToSpline(&other, &out);
    if (flatThere)
        status = IntersectFlatToNodes(&other, &out);
    else if (flatHere)
        status = other.IntersectFlatToNodes(this, &out);
    else {
        SParamRange range;
        GetParamRange(range, 0);
        status = IntersectToNodes(range, other, out);
    }
    if (status || !further) return status;
    // What else the cell faces show beyond the one curve delivered.
    CLineParamsList lines;
    if (out.m_n7 >= 2) {
        auto* line = new (std::nothrow) CLineParams;
        if (!line || line->Init(out.m_n7)) {
            delete line;
            return status;
        }
        SParamRange own, theirs;
        GetParamRange(own, 1);
        other.GetParamRange(theirs, 1);
        for (int k = 0; k < out.m_n7; ++k) {
            SSurfacePoint p, q;
            const CPoint3d P = out.m_p7[k].Point();
            if (ProjectPoint(P, own, kTraceTolerance, p) || other.ProjectPoint(P, theirs, kTraceTolerance, q)) continue;
            *line->GetPoint(k) = P2_ST{p.s, p.t, q.s, q.t, 0};
        }
        lines.push_back(line);
    }
    int unresolved = 0;
    const int added = AddFurtherLines(*this, other, lines, unresolved);
    *further = (added > 0 ? added : 0) + unresolved;
    DeleteLineParamsList(lines);
    return status;
}

// ---- Crossing lines of a Boolean operation ---------------------------------------------

int CSurface::ClipParamLinesByTrims(CLineParamsList& lines, const CSurface& other) const
{
    if (other.m_Cutout.empty()) return 0;
    if (other.m_Cutout.size() == 1) return other.DropLinesOnCutSide(lines, *other.m_Cutout.front());
    // The groups as GetCutoutGroups gives them (runs of one trim number),
    // taken one at a time into one list: a face with many holes has as many
    // groups, and a list of each would be made and freed for every line.
    const CTrimLineList& cuts = other.m_Cutout;
    CTrimLineList group;
    for (size_t k = 0; k < cuts.size();) {
        group.clear();
        const auto number = cuts[k]->m_trimNo;
        while (k < cuts.size() && cuts[k]->m_trimNo == number) group.push_back(cuts[k++]);
        if (other.DropLinesOutsideTrims(lines, group)) return 1;
    }
    return 0;
}

int CSurface::ClipParamLines(CLineParamsList& lines, const CSurface& other) const
{
    if (other.m_Cutout.empty()) return 0;
    for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i) {
        CLineParams* line = lines[static_cast<size_t>(i)];
        if (line->InsertTrimCrossings(other.m_Cutout, other)) return 1;
        if (line->CountBreaks() > 0 && line->SplitAtBreaks(lines)) return 1;
    }
    return ClipParamLinesByTrims(lines, other);
}

int CSurface::IntersectSurface(int invertOwn, CSurface* other, int invertOther, short* found, int clipOwn,
                               int clipOther, int* unresolved)
{
    if (found) *found = 0;
    if (unresolved) *unresolved = 0;
    if (!other) return 1;
    if (EnsureCells(*this, kIntersectTolerance, 0) || EnsureCells(*other, kIntersectTolerance, 0)) return 1;

    CLineParamsList own;
    int lost = 0;
    if (IntersectAll(*other, own, &lost)) {
        DeleteLineParamsList(own);
        return 1;
    }
    if (unresolved) *unresolved = lost;
    if (BreakAtSeams(*this, true, own) || BreakAtSeams(*other, false, own)) {
        DeleteLineParamsList(own);
        ErrorBoxId(323);
        return 1;
    }
    PolishSeamEnds(*this, *other, own);
    EndOnCommonCorners(*this, *other, own);
    // Where the two only touch, neither is cut: each keeps lying wholly on
    // its side of the other there. Two flat faces give their lines from the
    // overlap of their sides, and a line along an edge there is where a
    // flush face is cut, so it stays.
    const bool bothFlat = IsFlatKind(*this) && IsFlatKind(*other);
    for (size_t k = own.size(); k-- > 0;)
        if (!bothFlat && IsTouchingLine(*this, *other, *own[k])) {
            delete own[k];
            own.erase(own.begin() + static_cast<std::ptrdiff_t>(k));
        }
    if (own.empty()) return 0;

    // The same lines read from the other surface's side.
    CLineParamsList theirs;
    auto fail = [&] {
        DeleteLineParamsList(own);
        DeleteLineParamsList(theirs);
        return 1;
    };
    for (const CLineParams* line : own) {
        auto* copy = new (std::nothrow) CLineParams;
        if (!copy || copy->CopyFrom(*line)) {
            delete copy;
            ErrorBoxId(323);
            return fail();
        }
        copy->SwapSurfaces();
        theirs.push_back(copy);
    }
    // A cap crossed through its centre: the other surface takes the two
    // pieces as one line (the cap keeps them, each ending on its ring). The
    // joined line may pass that surface's own seam there, where it is
    // broken again, end on end.
    SCentreRing ownRing, otherRing;
    const bool ownCap = FindCentreRing(*this, ownRing), otherCap = FindCentreRing(*other, otherRing);
    if ((otherCap && !ownCap && (JoinAcrossCentreRing(own, *other, otherRing) || BreakAtSeams(*this, true, own))) ||
        (ownCap && !otherCap &&
         (JoinAcrossCentreRing(theirs, *this, ownRing) || BreakAtSeams(*other, true, theirs)))) {
        ErrorBoxId(323);
        return fail();
    }
    if (otherCap && !ownCap) PolishSeamEnds(*this, *other, own);
    if (ownCap && !otherCap) PolishSeamEnds(*other, *this, theirs);
    // Arcs that only graze an edge of the other surface (a border of its
    // grid or of its trims) cut nothing.
    auto dropGrazing = [](const CSurface& a, const CSurface& b, CLineParamsList& lines) {
        for (size_t k = lines.size(); k-- > 0;)
            if (IsDanglingAlongAnEdge(a, b, *lines[k])) {
                delete lines[k];
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(k));
            }
    };
    // A line running along a trim edge of the surface that clips it (a
    // cylinder's side through a face just where that face's round hole of
    // the same radius lies) is where the two meet at that face's edge: it
    // runs along the kept side and the cut-away side at once, and clipping
    // would break it into a dust of short pieces. It is kept whole, unless
    // the surface keeps neither side of it (another cut took that stretch
    // of the edge away too), when it goes.
    // The same holds for a portion: a line that runs along a trim edge for
    // part of its way (a plane through a cylinder's side just where an
    // earlier cut left that side's edge, round half the circle) is broken
    // where it meets the trims first, and its portions along an edge are
    // kept whole while the others are clipped; tested at one point, a
    // portion on the edge falls on either side by chance.
    // Two flat quadrilaterals meet in straight lines that clip cleanly on
    // their straight trims; a flat face of many cells (a cap ruled round its
    // centre) has straight edges that are curved in its parameters, and a
    // line along one of them (a tool's cap across the end of a shaft cut
    // flat, just on that cut) falls into the same dust: some 190 pieces.
    // Such a cap's seam is an edge too where a cut ends on it: a portion
    // along the seam is kept whole where the cap keeps a side of it, so a
    // cap's line is broken at the trims first whenever the two are not
    // both plain quadrilaterals, flat or not.
    const bool alongMatters = !bothFlat || !BothFlatQuads(*this, *other);
    auto clip = [&](const CSurface& a, const CSurface& b, CLineParamsList& lines) {
        constexpr double kAlongTrim = 0.05;
        CLineParamsList along;
        std::vector<CTrimLineList> groups;
        // Lines along trim edges (edges) and along seams (seams); a line is
        // looked at along a seam only once broken at the trims, each of its
        // pieces then lying on one side of them.
        auto takeAlong = [&](bool edges, bool seams) {
            for (size_t k = lines.size(); k-- > 0;)
                if (edges && alongMatters && RunsAlongACutout(a, b, *lines[k], kAlongTrim)) {
                    if (groups.empty()) groups = b.GetCutoutGroups();
                    if (HeldOnNeitherSide(b, groups, *lines[k])) delete lines[k];
                    else along.push_back(lines[k]);
                    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(k));
                } else if (const int seam = seams && alongMatters ? SeamUnder(b, *lines[k]) : -1;
                           seam >= 0) {
                    if (groups.empty()) groups = b.GetCutoutGroups();
                    if (HeldBesideSeam(b, groups, *lines[k], seam)) {
                        along.push_back(lines[k]);
                        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(k));
                    }
                }
        };
        takeAlong(true, false);
        int failed = 0;
        if ((bothFlat && !alongMatters) || b.m_Cutout.empty()) {
            failed = a.ClipParamLines(lines, b);
        } else {
            for (size_t i = lines.size(); i-- > 0 && !failed;) {
                CLineParams* line = lines[i];
                if (line->InsertTrimCrossings(b.m_Cutout, b)) failed = 1;
                if (!failed && line->CountBreaks() > 0 && line->SplitAtBreaks(lines)) failed = 1;
            }
            if (!failed) {
                // Between flat faces the trim edges were looked for whole
                // lines above, as before the breaking; only seams are new.
                takeAlong(!bothFlat, true);
                failed = a.ClipParamLinesByTrims(lines, b);
            }
        }
        lines.insert(lines.end(), along.rbegin(), along.rend());
        return failed;
    };
    if (clipOwn && clip(*this, *other, own)) return fail();
    if (clipOther && clip(*other, *this, theirs)) return fail();
    if (!bothFlat) {
        dropGrazing(*this, *other, own);
        dropGrazing(*other, *this, theirs);
    }
    if (AddIntersectionLines(*other, own, invertOwn)) return fail();
    if (other->AddIntersectionLines(*this, theirs, invertOther)) return fail();
    DeleteLineParamsList(own);
    DeleteLineParamsList(theirs);
    if (found) *found = 1;
    return 0;
}

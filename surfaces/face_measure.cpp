// Volume share, area, vector area and box samples of a trimmed face from its
// patches and its edge curves (see face_measure.h).
#include "surfaces/face_measure.h"

#include "surfaces/surface.h"
#include "surfaces/trimregion.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <utility>

namespace {

// Gauss-Legendre nodes and weights on [0, 1]: exact for polynomials up to
// degree 15, so for the volume integrand of a bicubic patch along either
// grid direction (degree 8) and for a straight run across one patch.
constexpr int kGauss = 8;
constexpr double kGaussX[kGauss] = {0.019855071751231856, 0.10166676129318664, 0.2372337950418355,
                                    0.4082826787521751,   0.5917173212478249,  0.7627662049581645,
                                    0.8983332387068134,   0.9801449282487681};
constexpr double kGaussW[kGauss] = {0.05061426814518813, 0.11119051722668724, 0.15685332293894363,
                                    0.18134189168918100, 0.18134189168918100, 0.15685332293894363,
                                    0.11119051722668724, 0.05061426814518813};

// A spline span laid onto the surface is sampled at these many
// Chebyshev-Lobatto points and taken as the polynomial through them.
constexpr int kSpanPoints = 9;

// Points along each straight run or span for the box, besides the Gauss
// nodes: a circle of radius 100 on 32 spans is followed to 0.0005.
constexpr int kBoxSteps = 32;

// Values integrated together: volume share, area, vector area.
struct SValues {
    double v[5] = {0, 0, 0, 0, 0};
    void Add(const SValues& o, double w)
    {
        for (int k = 0; k < 5; ++k) v[k] += w * o.v[k];
    }
};

// The interpolation of a span's parameter path: the Lagrange basis of the
// Lobatto points and its derivative at the Gauss nodes.
struct SSpanBasis {
    double x[kSpanPoints];
    double L[kGauss][kSpanPoints];
    double D[kGauss][kSpanPoints];
    SSpanBasis()
    {
        for (int j = 0; j < kSpanPoints; ++j)
            x[j] = 0.5 * (1.0 - std::cos(std::numbers::pi * j / (kSpanPoints - 1)));
        for (int i = 0; i < kGauss; ++i) {
            const double g = kGaussX[i];
            for (int j = 0; j < kSpanPoints; ++j) {
                double l = 1.0, d = 0.0;
                for (int m = 0; m < kSpanPoints; ++m) {
                    if (m == j) continue;
                    double term = 1.0 / (x[j] - x[m]);
                    for (int k = 0; k < kSpanPoints; ++k)
                        if (k != j && k != m) term *= (g - x[k]) / (x[j] - x[k]);
                    d += term;
                    l *= (g - x[m]) / (x[j] - x[m]);
                }
                L[i][j] = l;
                D[i][j] = d;
            }
        }
    }
};

const SSpanBasis& SpanBasis()
{
    static const SSpanBasis basis;
    return basis;
}

struct SParamPoint {
    double s = 0.0, t = 0.0;
};

class CFaceIntegrator {
public:
    CFaceIntegrator(CSurface& face, const CPoint3d& origin, bool withSamples)
        : m_Face(face), m_Origin(origin), m_Samples(withSamples)
    {
        m_Sign = face.m_Flip ? -1.0 : 1.0;
        // The inner integral runs along the direction of fewer patches.
        m_AlongT = face.m_nl <= face.m_np;
        m_Groups = face.CutoutGroups();
        m_Kept.emplace(face, m_Groups);
        m_Eps = 1e-6 * std::max(1.0, std::max<double>(face.m_np, face.m_nl) / 100.0);
    }

    int Run(SFaceMeasure& out);

private:
    int Integrand(double s, double t, SValues& out)
    {
        CPoint3d P, Ps, Pt;
        if (m_Face.EvaluateD1(s, t, P, Ps, Pt, 3)) return 1;
        const CPoint3d n = Ps.Cross(Pt) * m_Sign;
        out.v[0] = (P - m_Origin).Dot(n) / 3.0;
        out.v[1] = n.Length();
        out.v[2] = n.x, out.v[3] = n.y, out.v[4] = n.z;
        return 0;
    }

    // The integral of the integrand from the grid's first border to (s, t)
    // along the inner direction, piece by patch.
    int Inner(double s, double t, SValues& out)
    {
        out = SValues();
        // A node beyond the grid (a damaged edge's point the projection could
        // not bring back) is integrated to the border only; the loop below
        // steps patch by patch and must not walk an absurd parameter.
        const double to = std::min(m_AlongT ? t : s, static_cast<double>(m_AlongT ? m_Face.m_nl : m_Face.m_np));
        if (std::isnan(to)) return 1;
        if (!(to > 1.0)) return 0;
        for (double a = 1.0; a < to;) {
            const double b = std::min(to, std::floor(a) + 1.0);
            const double h = b - a;
            for (int i = 0; i < kGauss; ++i) {
                const double u = a + h * kGaussX[i];
                SValues f;
                if (m_AlongT ? Integrand(s, u, f) : Integrand(u, t, f)) return 1;
                out.Add(f, h * kGaussW[i]);
            }
            a = b;
        }
        return 0;
    }

    // Adds the Gauss node (s, t) of a boundary path with derivative (ds, dt)
    // and weight w.
    int AddNode(double s, double t, double ds, double dt, double w)
    {
        // Each node integrates across the grid: a boundary that runs back
        // and forth over it (a damaged edge) would cost its length times the
        // grid's, so the nodes are limited to what a boundary of the face's
        // own points and grid lines needs.
        if (m_NodesLeft-- <= 0) return 1;
        const double d = m_AlongT ? -ds : dt;
        if (d != 0.0) {
            SValues g;
            if (Inner(s, t, g)) return 1;
            m_Sum.Add(g, w * d);
        }
        if (m_Samples) Sample(s, t);
        return 0;
    }

    void Sample(double s, double t)
    {
        CPoint3d P;
        if (!m_Face.Evaluate(s, t, P, 3)) m_Points.push_back(P);
    }

    // A straight run in (s, t), split where it crosses grid lines.
    int Straight(const SParamPoint& a, const SParamPoint& b)
    {
        std::vector<double> cuts = {0.0, 1.0};
        auto crossings = [&cuts](double from, double to) {
            if (from == to) return;
            const double lo = std::min(from, to), hi = std::max(from, to);
            for (double g = std::floor(lo) + 1.0; g < hi; g += 1.0) {
                const double x = (g - from) / (to - from);
                if (x > 0.0 && x < 1.0) cuts.push_back(x);
            }
        };
        crossings(a.s, b.s);
        crossings(a.t, b.t);
        if (cuts.size() > 4096) return 1;
        std::sort(cuts.begin(), cuts.end());
        const double ds = b.s - a.s, dt = b.t - a.t;
        for (size_t k = 0; k + 1 < cuts.size(); ++k) {
            const double x0 = cuts[k], h = cuts[k + 1] - cuts[k];
            if (!(h > 0.0)) continue;
            for (int i = 0; i < kGauss; ++i) {
                const double x = x0 + h * kGaussX[i];
                if (AddNode(a.s + ds * x, a.t + dt * x, ds, dt, h * kGaussW[i])) return 1;
            }
        }
        if (m_Samples)
            for (int k = 0; k < kBoxSteps; ++k) {
                const double x = static_cast<double>(k) / kBoxSteps;
                Sample(a.s + ds * x, a.t + dt * x);
            }
        return 0;
    }

    // The surface point nearest to p, from the guess; the guess stays when
    // the surface gives no direction there (a collapsed border).
    void Project(const CPoint3d& p, double& s, double& t)
    {
        const double smax = m_Face.m_np, tmax = m_Face.m_nl;
        for (int it = 0; it < 30; ++it) {
            CPoint3d P, Ps, Pt;
            if (m_Face.EvaluateD1(s, t, P, Ps, Pt, 3)) return;
            const CPoint3d r = p - P;
            const double a = Ps.Dot(Ps), b = Ps.Dot(Pt), c = Pt.Dot(Pt);
            const double det = a * c - b * b;
            if (!(det > 1e-24 * (a * c)) || !(a > 0.0) || !(c > 0.0)) return;
            const double rs = Ps.Dot(r), rt = Pt.Dot(r);
            const double du = (c * rs - b * rt) / det, dv = (a * rt - b * rs) / det;
            s = std::clamp(s + du, 1.0, smax);
            t = std::clamp(t + dv, 1.0, tmax);
            if (std::fabs(du) + std::fabs(dv) < 1e-14 * (smax + tmax)) return;
        }
    }

    // The span from point k to k + 1 of a spline edge, laid onto the surface.
    int Span(const CTrimLine& edge, int k, bool reversed)
    {
        const SSpanBasis& basis = SpanBasis();
        const CTrimPoint& p0 = *edge.GetNode(k);
        const CTrimPoint& p1 = *edge.GetNode(k + 1);
        double s[kSpanPoints], t[kSpanPoints];
        for (int j = 0; j < kSpanPoints; ++j) {
            const double x = basis.x[j];
            s[j] = p0.s + (p1.s - p0.s) * x;
            t[j] = p0.t + (p1.t - p0.t) * x;
            if (j == 0 || j == kSpanPoints - 1) {
                // The stored ends join the spans.
                const SParamPoint end = Inside({s[j], t[j]});
                s[j] = end.s, t[j] = end.t;
                continue;
            }
            CPoint7d q;
            if (edge.GetPoint(k + x, q, 1)) return 1;
            Project(CPoint3d(q.x, q.y, q.z), s[j], t[j]);
            const SParamPoint in = Inside({s[j], t[j]});
            s[j] = in.s, t[j] = in.t;
        }
        if (reversed) {
            std::reverse(s, s + kSpanPoints);
            std::reverse(t, t + kSpanPoints);
        }
        for (int i = 0; i < kGauss; ++i) {
            double u = 0, v = 0, du = 0, dv = 0;
            for (int j = 0; j < kSpanPoints; ++j) {
                u += s[j] * basis.L[i][j], v += t[j] * basis.L[i][j];
                du += s[j] * basis.D[i][j], dv += t[j] * basis.D[i][j];
            }
            if (AddNode(u, v, du, dv, kGaussW[i])) return 1;
        }
        if (m_Samples)
            for (int k = 0; k < kBoxSteps; ++k) {
                const double x = static_cast<double>(k) / kBoxSteps;
                double u = 0.0, v = 0.0;
                for (int j = 0; j < kSpanPoints; ++j) {
                    double l = 1.0;
                    for (int m = 0; m < kSpanPoints; ++m)
                        if (m != j) l *= (x - basis.x[m]) / (basis.x[j] - basis.x[m]);
                    u += s[j] * l, v += t[j] * l;
                }
                Sample(u, v);
            }
        return 0;
    }

    // A crossing line traced across a border may end a hair beyond it; the
    // face itself ends at the border.
    SParamPoint Inside(SParamPoint p) const
    {
        p.s = std::clamp(p.s, 1.0, static_cast<double>(m_Face.m_np));
        p.t = std::clamp(p.t, 1.0, static_cast<double>(m_Face.m_nl));
        return p;
    }

    bool Kept(double s, double t)
    {
        if (!(s > 1.0 && s < m_Face.m_np && t > 1.0 && t < m_Face.m_nl)) return false;
        return m_Kept->IsKept(s, t);
    }

    // +1 when the kept region lies left of the edge in (s, t), -1 right,
    // 0 on both sides or neither (not a boundary), 2 when the segments
    // disagree.
    int Orientation(const CTrimLine& edge)
    {
        const int n = edge.GetCount();
        int left = 0, right = 0, none = 0;
        const int step = std::max(1, (n - 1) / 7);
        for (int i = 0; i + 1 < n; i += step) {
            const CTrimPoint& a = *edge.GetNode(i);
            const CTrimPoint& b = *edge.GetNode(i + 1);
            const double ds = b.s - a.s, dt = b.t - a.t;
            const double len = std::hypot(ds, dt);
            if (!(len > 1e-12)) continue;
            const double ms = 0.5 * (a.s + b.s), mt = 0.5 * (a.t + b.t);
            const double ns = -dt / len, nt = ds / len;
            int vote = 0;
            for (double eps = m_Eps; eps < 1e-2 && vote == 0; eps *= 30.0) {
                const bool kl = Kept(ms + ns * eps, mt + nt * eps);
                const bool kr = Kept(ms - ns * eps, mt - nt * eps);
                if (kl != kr) vote = kl ? 1 : -1;
                else if (eps * 30.0 >= 1e-2) vote = 3;
            }
            if (vote == 1) ++left;
            else if (vote == -1) ++right;
            else ++none;
        }
        if (left && right) return 2;
        if (left) return 1;
        if (right) return -1;
        return 0;
    }

    // Whether the span from point k to k + 1 of the edge, whose ends a and b
    // share a grid line, runs along the face's grid line between them.
    bool AlongGridLine(const CTrimLine& edge, int k, const SParamPoint& a, const SParamPoint& b)
    {
        CPoint7d q;
        CPoint3d P;
        if (edge.GetPoint(k + 0.5, q, 1) || m_Face.Evaluate(0.5 * (a.s + b.s), 0.5 * (a.t + b.t), P, 3)) return true;
        const CTrimPoint& p0 = *edge.GetNode(k);
        const CTrimPoint& p1 = *edge.GetNode(k + 1);
        const double chord = CPoint3d(p0.x, p0.y, p0.z).DistanceTo(CPoint3d(p1.x, p1.y, p1.z));
        return P.DistanceTo(CPoint3d(q.x, q.y, q.z)) <= 1e-8 * chord + 1e-12;
    }

    int Edge(const CTrimLine& edge)
    {
        const int n = edge.GetCount();
        if (n < 2) return 0;
        const int way = Orientation(edge);
        if (way == 2) return 1;
        if (way == 0) return 0;
        const bool reversed = way < 0;
        const CTrimPoint& first = *edge.GetNode(reversed ? n - 1 : 0);
        const CTrimPoint& last = *edge.GetNode(reversed ? 0 : n - 1);
        m_Ends.push_back({Inside({first.s, first.t}), Inside({last.s, last.t})});
        for (int i = 0; i + 1 < n; ++i) {
            const int k = reversed ? n - 2 - i : i;
            const CTrimPoint& p0 = *edge.GetNode(k);
            const CTrimPoint& p1 = *edge.GetNode(k + 1);
            SParamPoint a = Inside({p0.s, p0.t}), b = Inside({p1.s, p1.t});
            if (reversed) std::swap(a, b);
            const bool iso = std::fabs(a.s - b.s) < 1e-12 || std::fabs(a.t - b.t) < 1e-12;
            const bool tangents = p0.tx != 0.0 || p0.ty != 0.0 || p0.tz != 0.0 || p1.tx != 0.0 ||
                                  p1.ty != 0.0 || p1.tz != 0.0;
            // A span whose ends share a grid line runs along it only when its
            // middle does: a circle's span whose ends lie symmetric about a
            // grid line across them (one with an odd count of spans has
            // such a span) is no straight run.
            const bool spline = edge.m_type != 1 && tangents && p1.p > p0.p && !(iso && AlongGridLine(edge, k, a, b));
            if (spline ? Span(edge, k, reversed) : Straight(a, b)) return 1;
        }
        return 0;
    }

    // A regular lattice of the grid, four points a patch each way at most,
    // the kept ones sampled for the box.
    void InteriorSamples()
    {
        const int np = m_Face.m_np, nl = m_Face.m_nl;
        const double cells = static_cast<double>(np - 1) * (nl - 1);
        const int per = cells > 40000 ? 1 : cells > 2500 ? 2 : 4;
        const int ns = (np - 1) * per, nt = (nl - 1) * per;
        for (int j = 0; j <= nt; ++j)
            for (int i = 0; i <= ns; ++i) {
                const double s = std::clamp(1.0 + static_cast<double>(i) / per, 1.0 + 1e-9, np - 1e-9);
                const double t = std::clamp(1.0 + static_cast<double>(j) / per, 1.0 + 1e-9, nl - 1e-9);
                if (Kept(s, t)) Sample(s, t);
            }
    }

    // Where the edges of a corner miss each other in (s, t), as a crossing
    // line found by tracing stops a little beyond the border it crosses,
    // a straight run closes the boundary; a wider gap is not a corner.
    int CloseGaps()
    {
        const double widest = 1e-2;
        for (const auto& piece : m_Ends) {
            const SParamPoint& end = piece.second;
            double nearest = 1e300;
            SParamPoint next;
            for (const auto& other : m_Ends) {
                const double d = std::hypot(other.first.s - end.s, other.first.t - end.t);
                if (d < nearest) nearest = d, next = other.first;
            }
            if (nearest > widest) return 1;
            if (nearest > 1e-13 && Straight(end, next)) return 1;
        }
        return 0;
    }

    CSurface& m_Face;
    CPoint3d m_Origin;
    bool m_Samples;
    double m_Sign = 1.0;
    bool m_AlongT = true;
    double m_Eps = 1e-6;
    long long m_NodesLeft = 0;
    std::shared_ptr<const std::vector<CTrimLineList>> m_Groups;
    std::optional<CKeptByGroups> m_Kept;
    SValues m_Sum;
    std::vector<CPoint3d> m_Points;
    // The first and last (s, t) of every boundary piece, in its running way.
    std::vector<std::pair<SParamPoint, SParamPoint>> m_Ends;
};

int CFaceIntegrator::Run(SFaceMeasure& out)
{
    if (!m_Face.m_Nodes || m_Face.m_np < 2 || m_Face.m_nl < 2 || !m_Groups) return 1;
    // A face nobody has asked for its edges yet is bounded by its borders;
    // they are made here for the measure alone, the face is left as it is.
    CTrimLineList borders;
    struct SOwned {
        CTrimLineList& lines;
        ~SOwned() { DeleteTrimLineList(lines); }
    } owned{borders};
    const CTrimLineList* edges = &m_Face.m_Edge;
    if (edges->empty()) {
        if (!m_Face.m_Cutout.empty()) return 1;
        for (CTrimLine* border : {m_Face.EdgeAtT(1.0), m_Face.EdgeAtT(m_Face.m_nl)})
            if (border) borders.push_back(border);
        if (m_Face.m_Type != SURFACE_PIPE)
            for (CTrimLine* border : {m_Face.EdgeAtS(1.0), m_Face.EdgeAtS(m_Face.m_np)})
                if (border) borders.push_back(border);
        edges = &borders;
    }
    if (edges->empty()) return 1;
    // A boundary needs a few Gauss runs for each of its points and for each
    // grid line it crosses; an outline crosses a grid line a few times,
    // sixteen is far beyond any face that is whole.
    long long points = 0;
    for (const CTrimLine* edge : *edges) points += std::max(0, edge->GetCount());
    m_NodesLeft = kGauss * (4 * points + 16LL * (m_Face.m_np + m_Face.m_nl) + 64);
    for (const CTrimLine* edge : *edges)
        if (Edge(*edge)) return 1;
    // A pipe has no edges along its seam, which still bounds its grid.
    if (m_Face.m_Type == SURFACE_PIPE && m_Face.m_Cutout.empty()) {
        const double np = m_Face.m_np, nl = m_Face.m_nl;
        if (Straight({1.0, nl}, {1.0, 1.0}) || Straight({np, 1.0}, {np, nl})) return 1;
        m_Ends.push_back({{1.0, nl}, {1.0, 1.0}});
        m_Ends.push_back({{np, 1.0}, {np, nl}});
    }
    if (CloseGaps()) return 1;
    if (m_Samples) InteriorSamples();
    out.volume = m_Sum.v[0];
    out.area = m_Sum.v[1];
    out.vectorArea = CPoint3d(m_Sum.v[2], m_Sum.v[3], m_Sum.v[4]);
    out.samples = std::move(m_Points);
    for (double v : m_Sum.v)
        if (!std::isfinite(v)) return 1;
    // A negative area means the edges ran the wrong way round; a face
    // revolved from a stretch of the axis has none at all.
    return out.area >= 0.0 ? 0 : 1;
}

}  // namespace

int MeasureFaceExactly(CSurface& face, const CPoint3d& origin, SFaceMeasure& out, bool withSamples)
{
    out = SFaceMeasure();
    CFaceIntegrator integrator(face, origin, withSamples);
    return integrator.Run(out);
}

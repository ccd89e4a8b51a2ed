// Start points from the crossings of two cell faces and the marching tracer
// that follows an intersection line from one of them.
#include "surfaces/intersect_trace.h"

#include "surfaces/surface.h"
#include "surfaces/trimline.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>

namespace {

// A line stops growing here: trim lines hold fewer than 1024 points.
constexpr int kMaxLinePoints = 1000;
// A refined line is asked for a chord, not for a trim line, so it grows until
// every chord keeps within it; this bound only stops a runaway (a chord below
// what the surfaces' rounding allows), far above any real line's need.
constexpr size_t kMaxRefinedPoints = size_t(1) << 22;
// Corrections stop when the two surface points are this close.
constexpr double kOnBoth = 1e-7;
// A start point whose corrected position lies this close to a line already
// found belongs to that line.
constexpr double kSameLine = 0.05;
// Chord tolerance of the lines traced here.
constexpr double kChord = 0.01;

inline double Len(const CPoint3d& v) { return std::sqrt(v.Dot(v)); }

// Point and first derivatives of both surfaces at x = (s1, t1, s2, t2).
struct SPairEval {
    CPoint3d PA, As, At, PB, Bs, Bt;
};

// Solves the n x n system (row-major a, right side b) in place; false when
// it is singular.
bool Solve(int n, double* a, double* b)
{
    for (int c = 0; c < n; ++c) {
        int p = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(a[r * n + c]) > std::fabs(a[p * n + c])) p = r;
        if (!(std::fabs(a[p * n + c]) > 1e-300)) return false;
        if (p != c) {
            for (int k = 0; k < n; ++k) std::swap(a[p * n + k], a[c * n + k]);
            std::swap(b[p], b[c]);
        }
        for (int r = c + 1; r < n; ++r) {
            const double f = a[r * n + c] / a[c * n + c];
            for (int k = c; k < n; ++k) a[r * n + k] -= f * a[c * n + k];
            b[r] -= f * b[c];
        }
    }
    for (int c = n - 1; c >= 0; --c) {
        double v = b[c];
        for (int k = c + 1; k < n; ++k) v -= a[c * n + k] * b[k];
        b[c] = v / a[c * n + c];
    }
    return true;
}

// The parameter steps (ds, dt) whose first-order image is the 3D step v.
bool StepOnSurface(const CPoint3d& Ps, const CPoint3d& Pt, const CPoint3d& v, double& ds, double& dt)
{
    double m[4] = {Ps.Dot(Ps), Ps.Dot(Pt), Ps.Dot(Pt), Pt.Dot(Pt)};
    double r[2] = {Ps.Dot(v), Pt.Dot(v)};
    if (!Solve(2, m, r)) return false;
    ds = r[0];
    dt = r[1];
    return std::isfinite(ds) && std::isfinite(dt);
}

class CTracer {
public:
    CTracer(const CSurface& a, const SParamRange& ra, const CSurface& b, const SParamRange& rb, double chord)
        : A(a), B(b), m_Chord(chord)
    {
        lo[0] = std::min(ra.sFrom, ra.sTo), hi[0] = std::max(ra.sFrom, ra.sTo);
        lo[1] = std::min(ra.tFrom, ra.tTo), hi[1] = std::max(ra.tFrom, ra.tTo);
        lo[2] = std::min(rb.sFrom, rb.sTo), hi[2] = std::max(rb.sFrom, rb.sTo);
        lo[3] = std::min(rb.tFrom, rb.tTo), hi[3] = std::max(rb.tFrom, rb.tTo);
        // The longest step: an eighth of the smaller surface's node span.
        auto span = [](const CSurface& s) {
            double len = 0.0;
            for (int k = 1; k < s.m_np * s.m_nl; ++k) len = std::max(len, Len(s.m_Nodes[k].Point() - s.m_Nodes[0].Point()));
            return len;
        };
        m_MaxStep = std::max(1e-3, std::min(span(a), span(b)) / 8.0);
    }

    bool Eval(const double* x, SPairEval& e) const
    {
        return A.EvaluateD1(x[0], x[1], e.PA, e.As, e.At, 3) == 0 && B.EvaluateD1(x[2], x[3], e.PB, e.Bs, e.Bt, 3) == 0;
    }

    // Unit tangent of the intersection at e (the cross product of the normals).
    static bool Tangent(const SPairEval& e, CPoint3d& T)
    {
        CPoint3d NA = e.As.Cross(e.At), NB = e.Bs.Cross(e.Bt);
        const double la = Len(NA), lb = Len(NB);
        if (!(la > 0.0) || !(lb > 0.0)) return false;
        T = (NA * (1.0 / la)).Cross(NB * (1.0 / lb));
        const double lt = Len(T);
        // Surfaces touching (parallel normals) have no crossing direction.
        if (!(lt > 1e-6)) return false;
        T *= 1.0 / lt;
        return true;
    }

    // Pulls x onto both surfaces: with fixed < 0 inside the plane through Q
    // square to T, otherwise with parameter `fixed` held.
    bool Correct(double* x, const CPoint3d& Q, const CPoint3d& T, int fixed) const
    {
        for (int it = 0; it < 30; ++it) {
            SPairEval e;
            if (!Eval(x, e)) return false;
            const CPoint3d F = e.PA - e.PB;
            const double gap = Len(F);
            const double plane = fixed < 0 ? T.Dot(e.PA - Q) : 0.0;
            if (gap <= kOnBoth && std::fabs(plane) <= kOnBoth) return true;
            const CPoint3d cols[4] = {e.As, e.At, -e.Bs, -e.Bt};
            double dx[4] = {};
            if (fixed < 0) {
                double m[16], r[4] = {-F.x, -F.y, -F.z, -plane};
                for (int k = 0; k < 4; ++k) {
                    m[0 * 4 + k] = cols[k].x;
                    m[1 * 4 + k] = cols[k].y;
                    m[2 * 4 + k] = cols[k].z;
                    m[3 * 4 + k] = k < 2 ? T.Dot(cols[k]) : 0.0;
                }
                if (!Solve(4, m, r)) return false;
                std::copy(r, r + 4, dx);
            } else {
                double m[9], r[3] = {-F.x, -F.y, -F.z};
                int c = 0;
                int used[3] = {};
                for (int k = 0; k < 4; ++k) {
                    if (k == fixed) continue;
                    m[0 * 3 + c] = cols[k].x;
                    m[1 * 3 + c] = cols[k].y;
                    m[2 * 3 + c] = cols[k].z;
                    used[c++] = k;
                }
                if (!Solve(3, m, r)) return false;
                for (int k = 0; k < 3; ++k) dx[used[k]] = r[k];
            }
            // A step of more than a cell means the search lost its way:
            // damp it so that it stays near the cells it started in.
            double big = 0.0;
            for (double d : dx) big = std::max(big, std::fabs(d));
            if (!std::isfinite(big)) return false;
            const double k = big > 1.0 ? 1.0 / big : 1.0;
            for (int j = 0; j < 4; ++j) x[j] += k * dx[j];
            // Far outside its window a point no longer belongs to the surface.
            for (int j = 0; j < 4; ++j)
                if (x[j] < lo[j] - 1.0 || x[j] > hi[j] + 1.0) return false;
        }
        return false;
    }

    bool Inside(const double* x, double slack = 1e-9) const
    {
        for (int j = 0; j < 4; ++j)
            if (x[j] < lo[j] - slack || x[j] > hi[j] + slack) return false;
        return true;
    }

    // Marches from x0 along sign * tangent; appends the points after x0.
    // closed is set when the line came back to x0.
    void March(const double* x0, double sign, std::vector<P2_ST>& pts, bool& closed) const
    {
        closed = false;
        double x[4] = {x0[0], x0[1], x0[2], x0[3]};
        SPairEval e;
        if (!Eval(x, e)) return;
        const CPoint3d start = e.PA;
        CPoint3d T;
        if (!Tangent(e, T)) return;
        T *= sign;
        double h = m_MaxStep / 4.0;
        const double minStep = std::max(1e-6, m_MaxStep * 1e-6);
        int made = 0;
        double travelled = 0.0;
        while (static_cast<int>(pts.size()) < kMaxLinePoints) {
            bool accepted = false;
            bool atBorder = false;
            double xn[4];
            SPairEval en;
            CPoint3d Tn;
            while (h >= minStep) {
                double d[4];
                if (!StepOnSurface(e.As, e.At, T * h, d[0], d[1]) || !StepOnSurface(e.Bs, e.Bt, T * h, d[2], d[3]))
                    return;
                // No step crosses more than half a cell of either grid.
                double big = 0.0;
                for (double v : d) big = std::max(big, std::fabs(v));
                if (big > 0.5) {
                    h *= 0.5 / big;
                    continue;
                }
                double lambda = 1.0;
                int fixed = -1;
                double fixedValue = 0.0;
                for (int j = 0; j < 4; ++j) {
                    const double to = x[j] + d[j];
                    if (to < lo[j] && d[j] < 0.0) {
                        const double l = (lo[j] - x[j]) / d[j];
                        if (l < lambda) lambda = l, fixed = j, fixedValue = lo[j];
                    } else if (to > hi[j] && d[j] > 0.0) {
                        const double l = (hi[j] - x[j]) / d[j];
                        if (l < lambda) lambda = l, fixed = j, fixedValue = hi[j];
                    }
                }
                for (int j = 0; j < 4; ++j) xn[j] = x[j] + lambda * d[j];
                bool ok;
                if (fixed >= 0) {
                    xn[fixed] = fixedValue;
                    ok = Correct(xn, CPoint3d(), T, fixed) && Inside(xn, 1e-6);
                } else {
                    ok = Correct(xn, e.PA + T * h, T, -1);
                }
                if (!ok || !Eval(xn, en) || !Tangent(en, Tn)) {
                    if (fixed >= 0 && lambda * h < 10 * minStep) return;  // already at the border
                    h *= 0.5;
                    continue;
                }
                if (Tn.Dot(T) < 0.0) Tn *= -1.0;
                const double step = Len(en.PA - e.PA);
                // The arc between the two points bulges by about step * angle / 8.
                const double angle = std::acos(std::clamp(Tn.Dot(T), -1.0, 1.0));
                const double bulge = step * angle / 8.0;
                if (bulge > m_Chord && h > 4 * minStep) {
                    h *= 0.5;
                    continue;
                }
                accepted = true;
                atBorder = fixed >= 0;
                if (bulge < m_Chord / 4.0 && !atBorder) h = std::min(h * 1.5, m_MaxStep);
                travelled += step;
                break;
            }
            if (!accepted) return;
            ++made;
            // Back at the start after going round: the line closes.
            const double back = Len(en.PA - start);
            if (made >= 3 && travelled > 2.0 * back && back <= std::max(h, Len(en.PA - e.PA)) * 1.01 &&
                (start - e.PA).Dot(T) > 0.0) {
                if (back > 1e-9) pts.push_back(P2_ST{xn[0], xn[1], xn[2], xn[3], 0});
                pts.push_back(P2_ST{x0[0], x0[1], x0[2], x0[3], 0});
                closed = true;
                return;
            }
            pts.push_back(P2_ST{xn[0], xn[1], xn[2], xn[3], 0});
            if (atBorder) return;
            std::copy(xn, xn + 4, x);
            e = en;
            T = Tn;
        }
    }

    const CSurface& A;
    const CSurface& B;
    double lo[4] = {}, hi[4] = {};
    double m_Chord;
    double m_MaxStep = 1.0;
};

// The seed pulled onto both surfaces; false when it cannot be.
bool CorrectSeed(const CTracer& tracer, const SCrossSeed& seed, double* x)
{
    x[0] = seed.s1, x[1] = seed.t1, x[2] = seed.s2, x[3] = seed.t2;
    for (int j = 0; j < 4; ++j) x[j] = std::clamp(x[j], tracer.lo[j], tracer.hi[j]);
    SPairEval e;
    CPoint3d T;
    if (!tracer.Eval(x, e) || !CTracer::Tangent(e, T)) return false;
    return tracer.Correct(x, (e.PA + e.PB) * 0.5, T, -1) && tracer.Inside(x, 1e-6);
}

// Parameters of a vertex of a cell: its parameter-plane corner in grid units.
void CornerGrid(const CSurface& s, const CQuadCell& c, int k, double& gs, double& gt)
{
    gs = s.ParamToGridS(c.m_Corner2d[k][0]);
    gt = s.ParamToGridT(c.m_Corner2d[k][1]);
}

struct STri {
    CPoint3d P[3];
    double s[3], t[3];
};

// The two triangles of a cell (a triangular cell repeats its first corner).
int CellTriangles(const CSurface& surface, const CQuadCell& c, STri* out)
{
    const int order[2][3] = {{0, 1, 2}, {0, 2, 3}};
    int n = 0;
    for (const auto& o : order) {
        STri& tri = out[n];
        for (int k = 0; k < 3; ++k) {
            tri.P[k] = c.GetVertex(o[k]).P;
            CornerGrid(surface, c, o[k], tri.s[k], tri.t[k]);
        }
        if (Len((tri.P[1] - tri.P[0]).Cross(tri.P[2] - tri.P[0])) > 1e-12) ++n;
    }
    return n;
}

// Where edge (i, i + 1) of p crosses triangle q: the seed with p's
// parameters interpolated along the edge and q's from the point's
// barycentric weights. swap: p belongs to the second surface.
void EdgesThroughTriangle(const STri& p, const STri& q, bool swap, std::vector<SCrossSeed>& out)
{
    const CPoint3d n = (q.P[1] - q.P[0]).Cross(q.P[2] - q.P[0]);
    const double nn = n.Dot(n);
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const double dp = n.Dot(p.P[i] - q.P[0]);
        const double dq = n.Dot(p.P[j] - q.P[0]);
        if ((dp > 0.0 && dq > 0.0) || (dp < 0.0 && dq < 0.0) || dp == dq) continue;
        const double f = dp / (dp - dq);
        const CPoint3d X = p.P[i] + (p.P[j] - p.P[i]) * f;
        // Barycentric weights of X in q.
        const double w0 = n.Dot((q.P[1] - X).Cross(q.P[2] - X)) / nn;
        const double w1 = n.Dot((q.P[2] - X).Cross(q.P[0] - X)) / nn;
        const double w2 = 1.0 - w0 - w1;
        constexpr double kEdge = -1e-9;
        if (w0 < kEdge || w1 < kEdge || w2 < kEdge) continue;
        SCrossSeed seed;
        seed.P = X;
        const double ps = p.s[i] + f * (p.s[j] - p.s[i]), pt = p.t[i] + f * (p.t[j] - p.t[i]);
        const double qs = w0 * q.s[0] + w1 * q.s[1] + w2 * q.s[2], qt = w0 * q.t[0] + w1 * q.t[1] + w2 * q.t[2];
        if (swap)
            seed.s1 = qs, seed.t1 = qt, seed.s2 = ps, seed.t2 = pt;
        else
            seed.s1 = ps, seed.t1 = pt, seed.s2 = qs, seed.t2 = qt;
        out.push_back(seed);
    }
}

// The box of a cell's corners, widened a little beyond the barycentric
// slack of the crossing test.
struct SCellBox {
    double lo[3] = {}, hi[3] = {};
    SCellBox() = default;
    explicit SCellBox(const CQuadCell& c)
    {
        const CPoint3d* p[4] = {&c.V0.P, &c.V1.P, &c.V2.P, &c.V3.P};
        lo[0] = hi[0] = p[0]->x, lo[1] = hi[1] = p[0]->y, lo[2] = hi[2] = p[0]->z;
        for (const CPoint3d* q : p) {
            const double v[3] = {q->x, q->y, q->z};
            for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], v[k]), hi[k] = std::max(hi[k], v[k]);
        }
        double size = 0.0;
        for (int k = 0; k < 3; ++k) size = std::max(size, hi[k] - lo[k]);
        const double margin = 1e-6 * (1.0 + size);
        for (int k = 0; k < 3; ++k) lo[k] -= margin, hi[k] += margin;
    }
    bool Meets(const SCellBox& o) const
    {
        for (int k = 0; k < 3; ++k)
            if (lo[k] > o.hi[k] || o.lo[k] > hi[k]) return false;
        return true;
    }
};

double DistanceToSegment(const CPoint3d& p, const CPoint3d& a, const CPoint3d& b)
{
    const CPoint3d ab = b - a;
    const double l2 = ab.Dot(ab);
    double f = l2 > 0.0 ? (p - a).Dot(ab) / l2 : 0.0;
    f = std::clamp(f, 0.0, 1.0);
    return Len(p - (a + ab * f));
}

double DistanceToPolyline(const std::vector<CPoint3d>& pts, const CPoint3d& p)
{
    double best = 1e300;
    if (pts.size() == 1) return Len(p - pts[0]);
    for (size_t k = 1; k < pts.size(); ++k) best = std::min(best, DistanceToSegment(p, pts[k - 1], pts[k]));
    return best;
}

}  // namespace

namespace {

// The polishing tracer: windows reaching a cell beyond both grids, so that a
// line traced in a widened window keeps its reach.
CTracer PolishTracer(const CSurface& a, const CSurface& b)
{
    SParamRange ra, rb;
    a.GetParamRange(ra, 0);
    b.GetParamRange(rb, 0);
    ra.sFrom -= 1.0, ra.tFrom -= 1.0, ra.sTo += 1.0, ra.tTo += 1.0;
    rb.sFrom -= 1.0, rb.tFrom -= 1.0, rb.sTo += 1.0, rb.tTo += 1.0;
    return CTracer(a, ra, b, rb, kChord);
}

// The first and last grid line of each of the four parameters (s and t
// of the first surface, then of the second).
struct SGridBorders {
    double at[4][2];
    explicit SGridBorders(const CTracer& tracer)
        : at{{1.0, static_cast<double>(tracer.A.m_np)},
             {1.0, static_cast<double>(tracer.A.m_nl)},
             {1.0, static_cast<double>(tracer.B.m_np)},
             {1.0, static_cast<double>(tracer.B.m_nl)}}
    {
    }
};

void PolishPoint(const CTracer& tracer, P2_ST& p)
{
    const SGridBorders grid(tracer);
    const auto& border = grid.at;
    double x[4] = {p.s1, p.t1, p.s2, p.t2};
    int fixed = -1;
    for (int j = 0; j < 4 && fixed < 0; ++j)
        if (std::fabs(x[j] - border[j][0]) < 1e-6 || std::fabs(x[j] - border[j][1]) < 1e-6) fixed = j;
    SPairEval e;
    CPoint3d T;
    if (!tracer.Eval(x, e)) return;
    const double gap = Len(e.PA - e.PB);
    if (gap <= kOnBoth) return;
    if (fixed < 0 && !CTracer::Tangent(e, T)) return;
    if (!tracer.Correct(x, (e.PA + e.PB) * 0.5, T, fixed)) return;
    // A polish never moves a point by more than about its own gap.
    SPairEval f;
    if (!tracer.Eval(x, f) || Len(f.PA - e.PA) > 2.0 * gap + 1e-9) return;
    p.s1 = x[0], p.t1 = x[1], p.s2 = x[2], p.t2 = x[3];
}

// A line's end on a border of either grid, pulled onto both surfaces
// along that border. Where the line meets the border at a shallow angle (a
// side cut by a plane a few degrees off square to its end circle, a side
// crossing another's seam at 20 degrees), a tracer that steps past the
// border and stops on it leaves its end on one surface and off the other
// by a little, but beside the true corner by several times that; the
// polish of a single point may not move that far. The end may move by a
// hundred times its gap, or half the way to its neighbour. 0 when the end
// stays, 1 when it moved, 2 when it moved to about its neighbour or past
// it, which then goes.
int PolishEndOnBorder(const CTracer& tracer, P2_ST& end, const P2_ST& neighbour)
{
    const SGridBorders grid(tracer);
    const auto& border = grid.at;
    double x[4] = {end.s1, end.t1, end.s2, end.t2};
    // On one border only: an end in a corner of either grid, or on borders
    // of both, is held there by more than the two surfaces.
    int fixed = -1, borders = 0;
    for (int j = 0; j < 4; ++j)
        if (std::fabs(x[j] - border[j][0]) < 1e-6 || std::fabs(x[j] - border[j][1]) < 1e-6) fixed = j, ++borders;
    if (borders != 1) return 0;
    SPairEval e, f, g;
    const double xn[4] = {neighbour.s1, neighbour.t1, neighbour.s2, neighbour.t2};
    if (!tracer.Eval(x, e) || !tracer.Eval(xn, g)) return 0;
    const double gap = Len(e.PA - e.PB);
    if (gap <= kOnBoth) return 0;
    if (!tracer.Correct(x, CPoint3d(), CPoint3d(), fixed) || !tracer.Eval(x, f)) return 0;
    const CPoint3d was = e.PA - g.PA, now = f.PA - g.PA;
    const double reach = was.Dot(was);
    if (!(reach > 0.0) || Len(f.PA - e.PA) > std::max(0.5 * std::sqrt(reach), 100.0 * gap)) return 0;
    // Where the end lands along the last chord: 1 at the old end, 0 at
    // the neighbour.
    const double along = now.Dot(was) / reach;
    if (along < -0.5) return 0;
    // Still on the grids (a seam's two values aside).
    for (int j = 0; j < 4; ++j)
        if (x[j] < border[j][0] - 1e-6 || x[j] > border[j][1] + 1e-6) return 0;
    end.s1 = x[0], end.t1 = x[1], end.s2 = x[2], end.t2 = x[3];
    return along > 0.25 ? 1 : 2;
}

// PolishEndOnBorder at both ends of the line; a neighbour the end moved
// onto or past goes, while the line keeps two points.
void PolishEndsOnBorders(const CTracer& tracer, CLineParams& line)
{
    std::vector<P2_ST>& p = line.m_p;
    if (p.size() >= 2 && PolishEndOnBorder(tracer, p[0], p[1]) == 2 && p.size() > 2) p.erase(p.begin() + 1);
    if (p.size() >= 2 && PolishEndOnBorder(tracer, p.back(), p[p.size() - 2]) == 2 && p.size() > 2)
        p.erase(p.end() - 2);
}

}  // namespace

void CollectCrossSeeds(const CSurface& a, const CSurface& b, std::vector<SCrossSeed>& out)
{
    const CFace& fa = a.m_Face;
    const CFace& fb = b.m_Face;
    if (fa.GetCellCount() == 0 || fb.GetCellCount() == 0) return;
    // The second face's cells sorted by the low end of their spheres along
    // x, so that each cell of the first meets only the run that can reach it.
    std::vector<int> order(static_cast<size_t>(fb.GetCellCount()));
    for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k);
    auto low = [&](int k) { return fb.m_Cells[static_cast<size_t>(k)].m_Center.x - fb.m_Cells[static_cast<size_t>(k)].m_Radius; };
    std::sort(order.begin(), order.end(), [&](int i, int j) { return low(i) < low(j); });
    double widest = 0.0;
    for (const CQuadCell& c : fb.m_Cells) widest = std::max(widest, c.m_Radius);
    std::vector<double> lows(order.size());
    for (size_t k = 0; k < order.size(); ++k) lows[k] = low(order[k]);
    // Long thin cells (a face cut by many holes has rows of them) have
    // spheres that reach far beyond them; their boxes do not. Triangles
    // whose boxes are apart have no edge through each other.
    std::vector<SCellBox> boxes(fb.m_Cells.size());
    for (size_t k = 0; k < boxes.size(); ++k) boxes[k] = SCellBox(fb.m_Cells[k]);

    // The box round all of b's spheres. A face cut by many holes meets a
    // small one with few of its cells: a cell whose sphere lies clear of
    // this box (by more than the sphere test's rounding) would pass no
    // sphere test below, and is left at once.
    double reachLo[3] = {}, reachHi[3] = {};
    bool bounded = true;  // a sphere that is not a number passes every test
    for (size_t k = 0; k < fb.m_Cells.size(); ++k) {
        const CQuadCell& c = fb.m_Cells[k];
        bounded = bounded && std::isfinite(c.m_Center.x) && std::isfinite(c.m_Center.y) &&
                  std::isfinite(c.m_Center.z) && std::isfinite(c.m_Radius);
        const double lo[3] = {c.m_Center.x - c.m_Radius, c.m_Center.y - c.m_Radius, c.m_Center.z - c.m_Radius};
        const double hi[3] = {c.m_Center.x + c.m_Radius, c.m_Center.y + c.m_Radius, c.m_Center.z + c.m_Radius};
        for (int i = 0; i < 3; ++i) {
            reachLo[i] = k == 0 ? lo[i] : std::min(reachLo[i], lo[i]);
            reachHi[i] = k == 0 ? hi[i] : std::max(reachHi[i], hi[i]);
        }
    }
    constexpr double kClear = 1e-6;
    auto clear = [&](const CQuadCell& c) {
        if (!bounded) return false;
        const double at[3] = {c.m_Center.x, c.m_Center.y, c.m_Center.z};
        for (int i = 0; i < 3; ++i)
            if (at[i] + c.m_Radius + kClear < reachLo[i] || at[i] - c.m_Radius - kClear > reachHi[i]) return true;
        return false;
    };

    // The box round all of b's cell boxes: a cell of a whose box lies
    // clear of it meets none of them. A tall cell of b (the side of a
    // cylinder through a plate) has a sphere far wider than its box, which
    // lets many cells of a wide face of a past the test above. Boxes that
    // are not numbers meet every box, and then this test is left out.
    SCellBox reachBox;
    bool boxed = !boxes.empty();
    for (size_t k = 0; k < boxes.size() && boxed; ++k)
        for (int i = 0; i < 3; ++i) {
            if (!std::isfinite(boxes[k].lo[i]) || !std::isfinite(boxes[k].hi[i])) boxed = false;
            reachBox.lo[i] = k == 0 ? boxes[k].lo[i] : std::min(reachBox.lo[i], boxes[k].lo[i]);
            reachBox.hi[i] = k == 0 ? boxes[k].hi[i] : std::max(reachBox.hi[i], boxes[k].hi[i]);
        }

    // b's triangles, made the first time a cell of a meets them: a cell of
    // b near the line meets many of a's.
    std::vector<STri> trisB(2 * fb.m_Cells.size());
    std::vector<int> countB(fb.m_Cells.size(), -1);
    STri ta[2];
    for (const CQuadCell& ca : fa.m_Cells) {
        if (clear(ca)) continue;
        std::optional<SCellBox> boxA;
        if (boxed) {
            boxA.emplace(ca);
            if (!boxA->Meets(reachBox)) continue;
        }
        // Cells of b whose sphere may reach this one: low end up to ca's high end.
        const double reachHigh = ca.m_Center.x + ca.m_Radius;
        const double reachLow = ca.m_Center.x - ca.m_Radius - 2.0 * widest;
        auto first = std::lower_bound(lows.begin(), lows.end(), reachLow);
        int na = -1;
        for (auto it = first; it != lows.end() && *it <= reachHigh; ++it) {
            const size_t kb = static_cast<size_t>(order[static_cast<size_t>(it - lows.begin())]);
            const CQuadCell& cb = fb.m_Cells[kb];
            if (Len(ca.m_Center - cb.m_Center) > ca.m_Radius + cb.m_Radius + 1e-9) continue;
            if (!boxA) boxA.emplace(ca);
            if (!boxA->Meets(boxes[kb])) continue;
            if (na < 0) na = CellTriangles(a, ca, ta);
            if (countB[kb] < 0) countB[kb] = CellTriangles(b, cb, &trisB[2 * kb]);
            const int nb = countB[kb];
            const STri* tb = &trisB[2 * kb];
            for (int i = 0; i < na; ++i)
                for (int j = 0; j < nb; ++j) {
                    EdgesThroughTriangle(ta[i], tb[j], false, out);
                    EdgesThroughTriangle(tb[j], ta[i], true, out);
                }
        }
    }
}

int TraceFromSeed(const CSurface& a, const SParamRange& ra, const CSurface& b, const SParamRange& rb,
                  const SCrossSeed& seed, double chord, CLineParams& out)
{
    CTracer tracer(a, ra, b, rb, chord);
    double x0[4];
    if (!CorrectSeed(tracer, seed, x0)) return 1;
    std::vector<P2_ST> ahead, behind;
    bool closed = false;
    tracer.March(x0, 1.0, ahead, closed);
    if (!closed) {
        bool again = false;
        tracer.March(x0, -1.0, behind, again);
    }
    try {
        out.m_p.clear();
        out.m_p.reserve(behind.size() + 1 + ahead.size());
        out.m_p.insert(out.m_p.end(), behind.rbegin(), behind.rend());
        out.m_p.push_back(P2_ST{x0[0], x0[1], x0[2], x0[3], 0});
        out.m_p.insert(out.m_p.end(), ahead.begin(), ahead.end());
    } catch (const std::bad_alloc&) {
        out.m_p.clear();
        return 1;
    }
    return 0;
}

int AddFurtherLines(const CSurface& a, const CSurface& b, CLineParamsList& lines, int& unresolved,
                    const SParamRange* windowA)
{
    unresolved = 0;
    std::vector<SCrossSeed> seeds;
    CollectCrossSeeds(a, b, seeds);
    if (seeds.empty()) return 0;
    SParamRange ra, rb;
    a.GetParamRange(ra, 0);
    if (windowA) {
        ra = *windowA;
        // Crossings outside the window are not this search's business.
        const double s0 = std::min(ra.sFrom, ra.sTo), s1 = std::max(ra.sFrom, ra.sTo);
        const double t0 = std::min(ra.tFrom, ra.tTo), t1 = std::max(ra.tFrom, ra.tTo);
        std::erase_if(seeds, [&](const SCrossSeed& q) { return q.s1 < s0 || q.s1 > s1 || q.t1 < t0 || q.t1 > t1; });
    }
    b.GetParamRange(rb, 0);
    CTracer tracer(a, ra, b, rb, kChord);

    // Every line as points in space, to tell which seeds it explains; each
    // segment with its own reach: the chord of a coarse line passes the
    // curve at a distance, its bulge at the middle (measured) widens it.
    struct SShape {
        std::vector<CPoint3d> pts;
        std::vector<double> reach;
    };
    std::vector<SShape> shapes;
    const CTracer polish = PolishTracer(a, b);
    auto addShape = [&](const CLineParams& line) {
        SShape shape;
        for (const P2_ST& p : line.m_p) {
            CPoint3d P;
            if (a.Evaluate(p.s1, p.t1, P, 3) == 0) shape.pts.push_back(P);
        }
        for (size_t k = 0; k + 1 < line.m_p.size() && k + 1 < shape.pts.size(); ++k) {
            const P2_ST& p = line.m_p[k];
            const P2_ST& q = line.m_p[k + 1];
            P2_ST m{(p.s1 + q.s1) / 2, (p.t1 + q.t1) / 2, (p.s2 + q.s2) / 2, (p.t2 + q.t2) / 2, 0};
            PolishPoint(polish, m);
            CPoint3d M;
            double bulge = 0.0;
            if (a.Evaluate(m.s1, m.t1, M, 3) == 0) bulge = Len(M - (shape.pts[k] + shape.pts[k + 1]) * 0.5);
            shape.reach.push_back(kSameLine + 1.5 * bulge);
        }
        shapes.push_back(std::move(shape));
    };
    for (const CLineParams* line : lines) addShape(*line);
    auto covered = [&](const CPoint3d& P, double within) {
        for (const SShape& shape : shapes) {
            const auto& pts = shape.pts;
            if (pts.size() == 1 && Len(pts[0] - P) <= within) return true;
            for (size_t k = 1; k < pts.size(); ++k)
                if (DistanceToSegment(P, pts[k - 1], pts[k]) <=
                    std::max(within, k - 1 < shape.reach.size() ? shape.reach[k - 1] : within))
                    return true;
        }
        return false;
    };
    // Seeds that could not be pulled onto the intersection, counted once per
    // neighbourhood of a cell.
    std::vector<CPoint3d> lost;
    // The widest cell of either face, found when a seed is first lost.
    double cellSize = -1.0;
    auto widestCell = [&] {
        if (cellSize < 0.0) {
            cellSize = 0.0;
            for (const CQuadCell& c : a.m_Face.m_Cells) cellSize = std::max(cellSize, 2.0 * c.m_Radius);
            for (const CQuadCell& c : b.m_Face.m_Cells) cellSize = std::max(cellSize, 2.0 * c.m_Radius);
        }
        return cellSize;
    };

    int added = 0;
    // The same crossing comes from every triangle sharing the crossing edge:
    // one seed for each place.
    std::sort(seeds.begin(), seeds.end(), [](const SCrossSeed& p, const SCrossSeed& q) { return p.P.x < q.P.x; });
    std::vector<SCrossSeed> unique;
    unique.reserve(seeds.size());
    for (const SCrossSeed& seed : seeds) {
        bool same = false;
        for (auto it = unique.rbegin(); it != unique.rend() && seed.P.x - it->P.x <= 1e-9; ++it)
            if (Len(it->P - seed.P) <= 1e-9) {
                same = true;
                break;
            }
        if (!same) unique.push_back(seed);
    }
    for (const SCrossSeed& seed : unique) {
        // A crossing of the cells right on a line already found belongs to
        // it; no need to pull it onto the surfaces first.
        if (covered(seed.P, kSameLine)) continue;
        double x[4];
        if (!CorrectSeed(tracer, seed, x)) {
            bool known = false;
            for (const CPoint3d& p : lost)
                if (Len(p - seed.P) <= widestCell()) known = true;
            if (!known && !covered(seed.P, widestCell())) {
                lost.push_back(seed.P);
                ++unresolved;
            }
            continue;
        }
        CPoint3d P;
        if (a.Evaluate(x[0], x[1], P, 3)) continue;
        if (covered(P, kSameLine)) continue;
        SCrossSeed exact = seed;
        exact.s1 = x[0], exact.t1 = x[1], exact.s2 = x[2], exact.t2 = x[3];
        auto* line = new (std::nothrow) CLineParams;
        if (!line) return -1;
        if (TraceFromSeed(a, ra, b, rb, exact, kChord, *line) || line->GetCount() < 2) {
            delete line;
            ++unresolved;
            continue;
        }
        try {
            lines.push_back(line);
        } catch (const std::bad_alloc&) {
            delete line;
            return -1;
        }
        addShape(*line);
        ++added;
    }
    return added;
}

namespace {

// Below this sine of the angle between the normals a crossing's sense is
// not read: the surfaces are too close to touching there.
constexpr double kClearCrossing = 0.02;
// A line end whose normals are this close to parallel may stop short of a
// touching point.
constexpr double kNearTouch = 0.1;

// The cross product of the two unit normals at the pair of parameters.
bool NormalCross(const CSurface& a, const CSurface& b, const double* x, CPoint3d& PA, CPoint3d& PB, CPoint3d& n)
{
    SSurfacePoint pa, pb;
    if (a.EvaluateFull(x[0], x[1], pa, 3) || b.EvaluateFull(x[2], x[3], pb, 3)) return false;
    const double la = Len(pa.N), lb = Len(pb.N);
    if (!(la > 0.0) || !(lb > 0.0)) return false;
    PA = pa.P;
    PB = pb.P;
    n = (pa.N * (1.0 / la)).Cross(pb.N * (1.0 / lb));
    return true;
}

double SineAt(const CSurface& a, const CSurface& b, const P2_ST& p)
{
    const double x[4] = {p.s1, p.t1, p.s2, p.t2};
    CPoint3d PA, PB, n;
    return NormalCross(a, b, x, PA, PB, n) ? Len(n) : 1.0;
}

// The point near x where the surfaces meet with parallel normals: a damped
// Gauss-Newton search on the gap between the two points and the cross
// product of the normals (six equations, four unknowns, met together only
// at a touching point). The result stays inside the grids' windows widened
// by slack; false when the search finds no such point within reach.
bool FindTouchingPoint(const CSurface& a, const CSurface& b, double* x, double reach, double gapTol = 1e-6,
                       double sineTol = 1e-5)
{
    const double lo[4] = {1.0, 1.0, 1.0, 1.0};
    const double hi[4] = {static_cast<double>(a.m_np), static_cast<double>(a.m_nl), static_cast<double>(b.m_np),
                          static_cast<double>(b.m_nl)};
    // The normals' mismatch weighs as a distance along about this length.
    constexpr double kWeight = 10.0;
    auto residual = [&](const double* y, double* r) {
        CPoint3d PA, PB, n;
        if (!NormalCross(a, b, y, PA, PB, n)) return false;
        const CPoint3d d = PA - PB;
        r[0] = d.x, r[1] = d.y, r[2] = d.z;
        r[3] = kWeight * n.x, r[4] = kWeight * n.y, r[5] = kWeight * n.z;
        return true;
    };
    auto norm2 = [](const double* r) {
        double v = 0.0;
        for (int k = 0; k < 6; ++k) v += r[k] * r[k];
        return v;
    };
    double start[4] = {x[0], x[1], x[2], x[3]};
    CPoint3d P0, Q0, n0;
    if (!NormalCross(a, b, x, P0, Q0, n0)) return false;
    double r[6];
    if (!residual(x, r)) return false;
    double f = norm2(r);
    double lambda = 1e-3;
    for (int it = 0; it < 60 && f > 1e-20; ++it) {
        double J[6][4];
        for (int j = 0; j < 4; ++j) {
            double y[4] = {x[0], x[1], x[2], x[3]};
            const double h = 1e-6;
            y[j] += h;
            double rp[6];
            if (!residual(y, rp)) return false;
            for (int k = 0; k < 6; ++k) J[k][j] = (rp[k] - r[k]) / h;
        }
        double m[16], g[4];
        for (int i = 0; i < 4; ++i) {
            g[i] = 0.0;
            for (int k = 0; k < 6; ++k) g[i] -= J[k][i] * r[k];
            for (int j = 0; j < 4; ++j) {
                double v = 0.0;
                for (int k = 0; k < 6; ++k) v += J[k][i] * J[k][j];
                m[i * 4 + j] = v;
            }
        }
        bool improved = false;
        while (lambda < 1e12) {
            double mm[16], dx[4];
            std::copy(m, m + 16, mm);
            std::copy(g, g + 4, dx);
            for (int i = 0; i < 4; ++i) mm[i * 4 + i] += lambda * (m[i * 4 + i] + 1e-12);
            if (Solve(4, mm, dx)) {
                double y[4], ry[6];
                for (int j = 0; j < 4; ++j) y[j] = std::clamp(x[j] + dx[j], lo[j], hi[j]);
                if (residual(y, ry) && norm2(ry) < f) {
                    std::copy(y, y + 4, x);
                    std::copy(ry, ry + 6, r);
                    f = norm2(ry);
                    lambda = std::max(lambda * 0.1, 1e-12);
                    improved = true;
                    break;
                }
            }
            lambda *= 10.0;
        }
        if (!improved) break;
    }
    CPoint3d PA, PB, n;
    if (!NormalCross(a, b, x, PA, PB, n)) return false;
    const bool found = Len(PA - PB) < gapTol && Len(n) < sineTol && Len(PA - P0) <= reach;
    if (!found) std::copy(start, start + 4, x);
    return found;
}

}  // namespace

namespace {

// Surfaces of equal radius touch only as well as their grids fit the
// circle: near the touching point they cross a hair apart, or miss by one,
// over a millimetre or so, where the tracer loses its way and branches end
// short of each other or run twice. Within this distance of the touching
// point every line is replaced by a straight run to the point itself.
constexpr double kTouchBall = 2.0;
// How far apart the surfaces may stay at a point that counts as touching.
constexpr double kTouchGap = 0.05;

struct STouchPoint {
    CPoint3d P;
    double x[4];
};

// The touching point's parameters next to those of p: on a surface that
// closes on itself a point of its seam has two values, and a line coming
// from one side keeps to that side's.
P2_ST TouchParamsNear(const CSurface& a, const CSurface& b, const STouchPoint& t, const P2_ST& p)
{
    P2_ST q{t.x[0], t.x[1], t.x[2], t.x[3], 0};
    auto side = [](const CSurface& s, double& u, double near, bool alongS) {
        const double lo = 1.0, hi = alongS ? s.m_np : s.m_nl;
        if (std::fabs(u - lo) > 1e-6 && std::fabs(u - hi) > 1e-6) return;
        const double other = std::fabs(u - lo) <= 1e-6 ? hi : lo;
        if (std::fabs(near - other) >= std::fabs(near - u)) return;
        // Only where the surface really closes: the same point both ways.
        CPoint3d P, Q;
        const double mid = alongS ? (1.0 + s.m_nl) / 2 : (1.0 + s.m_np) / 2;
        if (alongS ? (s.Evaluate(lo, mid, P, 3) || s.Evaluate(hi, mid, Q, 3))
                   : (s.Evaluate(mid, lo, P, 3) || s.Evaluate(mid, hi, Q, 3)))
            return;
        if (Len(P - Q) < 1e-6) u = other;
    };
    side(a, q.s1, p.s1, true);
    side(a, q.t1, p.t1, false);
    side(b, q.s2, p.s2, true);
    side(b, q.t2, p.t2, false);
    return q;
}

// Finds the points where the surfaces touch near the lines and makes every
// line that comes within kTouchBall of one end there: a line passing is
// split there, lines that stopped short are led to it, and the stretches
// inside give way to straight runs to it. Lines that then run along
// another line from end to end are dropped. -1 when memory ran out.
int GatherAtTouchingPoints(const CSurface& a, const CSurface& b, CLineParamsList& lines)
{
    auto pos = [&](const P2_ST& p) {
        CPoint3d P;
        a.Evaluate(p.s1, p.t1, P, 3);
        return P;
    };
    std::vector<STouchPoint> touches;
    for (const CLineParams* line : lines) {
        const std::vector<P2_ST>& pts = line->m_p;
        std::vector<double> sine(pts.size());
        for (size_t k = 0; k < pts.size(); ++k) sine[k] = SineAt(a, b, pts[k]);
        for (size_t k = 0; k < pts.size(); ++k) {
            if (sine[k] >= kNearTouch) continue;
            // The least crossing points along the line: its local minima.
            if (k > 0 && sine[k - 1] < sine[k]) continue;
            if (k + 1 < pts.size() && sine[k + 1] < sine[k]) continue;
            const CPoint3d P = pos(pts[k]);
            bool known = false;
            for (const STouchPoint& t : touches)
                if (Len(t.P - P) < 2.0 * kTouchBall) known = true;
            if (known) continue;
            STouchPoint t;
            t.x[0] = pts[k].s1, t.x[1] = pts[k].t1, t.x[2] = pts[k].s2, t.x[3] = pts[k].t2;
            if (!FindTouchingPoint(a, b, t.x, kTouchBall, kTouchGap, 0.02)) continue;
            CPoint3d PA, PB, n;
            if (!NormalCross(a, b, t.x, PA, PB, n)) continue;
            t.P = PA;
            try {
                touches.push_back(t);
            } catch (const std::bad_alloc&) {
                return -1;
            }
        }
    }
    if (touches.empty()) return 0;
    auto inside = [&](const CPoint3d& P) -> int {
        for (size_t i = 0; i < touches.size(); ++i)
            if (Len(touches[i].P - P) < kTouchBall) return static_cast<int>(i);
        return -1;
    };
    CLineParamsList out;
    auto fail = [&] {
        DeleteLineParamsList(out);
        return -1;
    };
    for (CLineParams* line : lines) {
        const std::vector<P2_ST>& pts = line->m_p;
        std::vector<P2_ST> run;
        int from = -1;  // the touching point the current run starts at
        auto flush = [&](int to) {
            if (run.size() >= 2) {
                auto* piece = new (std::nothrow) CLineParams;
                if (!piece) return false;
                try {
                    piece->m_p = run;
                    out.push_back(piece);
                } catch (const std::bad_alloc&) {
                    delete piece;
                    return false;
                }
            }
            run.clear();
            from = to;
            return true;
        };
        try {
            int last = -2;
            for (size_t k = 0; k < pts.size(); ++k) {
                const int ball = inside(pos(pts[k]));
                if (ball < 0) {
                    // Out of a ball: the run starts at its touching point.
                    if (run.empty() && from >= 0)
                        run.push_back(TouchParamsNear(a, b, touches[static_cast<size_t>(from)], pts[k]));
                    run.push_back(pts[k]);
                } else if (last != ball) {
                    // Into a ball: the run ends at its touching point.
                    if (!run.empty())
                        run.push_back(TouchParamsNear(a, b, touches[static_cast<size_t>(ball)], run.back()));
                    if (!flush(ball)) return fail();
                }
                last = ball;
            }
            if (!flush(-1)) return fail();
        } catch (const std::bad_alloc&) {
            return fail();
        }
    }
    DeleteLineParamsList(lines);
    lines.swap(out);
    return 0;
}

// Drops every line that runs along another, longer one from end to end:
// the same curve traced twice (a coarse first trace and a seed on it that
// was not known to lie on it, or two seeds near a touching point).
void DropRetracedLines(const CSurface& a, CLineParamsList& lines)
{
    auto pos = [&](const P2_ST& p) {
        CPoint3d P;
        a.Evaluate(p.s1, p.t1, P, 3);
        return P;
    };
    std::vector<std::vector<CPoint3d>> shapes(lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        for (const P2_ST& p : lines[i]->m_p) shapes[i].push_back(pos(p));
    std::vector<char> dropped(lines.size(), 0);
    for (size_t i = 0; i < lines.size(); ++i) {
        for (size_t j = 0; j < lines.size() && !dropped[i]; ++j) {
            if (i == j || dropped[j] || shapes[j].size() < shapes[i].size()) continue;
            if (shapes[j].size() == shapes[i].size() && j > i) continue;
            bool along = true;
            for (const CPoint3d& P : shapes[i])
                if (DistanceToPolyline(shapes[j], P) > kSameLine) {
                    along = false;
                    break;
                }
            if (along) dropped[i] = 1;
        }
    }
    size_t kept = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (dropped[i])
            delete lines[i];
        else
            lines[kept++] = lines[i];
    }
    lines.resize(kept);
}

}  // namespace

int SplitAtTouchingPoints(const CSurface& a, const CSurface& b, CLineParamsList& lines)
{
    if (GatherAtTouchingPoints(a, b, lines) < 0) return -1;
    DropRetracedLines(a, lines);
    auto pos = [&](const P2_ST& p) {
        CPoint3d P;
        a.Evaluate(p.s1, p.t1, P, 3);
        return P;
    };
    auto touching = [&](P2_ST& p, double reach) {
        double x[4] = {p.s1, p.t1, p.s2, p.t2};
        if (!FindTouchingPoint(a, b, x, reach)) return false;
        p.s1 = x[0], p.t1 = x[1], p.s2 = x[2], p.t2 = x[3];
        return true;
    };
    int added = 0;
    for (size_t li = 0; li < lines.size(); ++li) {
        std::vector<P2_ST>& pts = lines[li]->m_p;
        const size_t n = pts.size();
        if (n < 2) continue;
        const bool closed = Len(pos(pts.front()) - pos(pts.back())) < 1e-6;
        // The sense of the crossing along each segment.
        std::vector<int> sense(n - 1, 0);
        // The sine at a vertex, worked out when first asked: a line that
        // never turns and closes on itself asks none.
        std::vector<double> sines(n, -1.0);
        auto sine = [&](size_t v) {
            if (sines[v] < 0.0) sines[v] = SineAt(a, b, pts[v]);
            return sines[v];
        };
        // Each vertex in space once, for the two segments it ends.
        std::vector<CPoint3d> at(n);
        std::vector<char> placed(n, 0);
        auto place = [&](size_t v) -> const CPoint3d& {
            if (!placed[v]) at[v] = pos(pts[v]), placed[v] = 1;
            return at[v];
        };
        for (size_t k = 0; k + 1 < n; ++k) {
            const P2_ST& p = pts[k];
            const P2_ST& q = pts[k + 1];
            const double x[4] = {(p.s1 + q.s1) / 2, (p.t1 + q.t1) / 2, (p.s2 + q.s2) / 2, (p.t2 + q.t2) / 2};
            CPoint3d PA, PB, nc;
            if (!NormalCross(a, b, x, PA, PB, nc) || Len(nc) < kClearCrossing) continue;
            const double g = nc.Dot(place(k + 1) - place(k));
            if (g != 0.0) sense[k] = g > 0.0 ? 1 : -1;
        }
        // The vertices where the sense flips: each the least crossing one
        // between the last segment of one sense and the first of the other.
        std::vector<size_t> cuts;
        int last = 0;
        size_t lastSeg = 0;
        for (size_t k = 0; k + 1 < n; ++k) {
            if (sense[k] == 0) continue;
            if (last != 0 && sense[k] != last) {
                size_t best = lastSeg + 1;
                for (size_t v = lastSeg + 1; v <= k; ++v)
                    if (sine(v) < sine(best)) best = v;
                // A turn where the surfaces cross clearly is a step of the
                // trace doubling back, not a touching point.
                if (sine(best) < kNearTouch) cuts.push_back(best);
            }
            last = sense[k];
            lastSeg = k;
        }
        // A closed line also flips where it closes.
        if (closed && !cuts.empty()) {
            int first = 0;
            size_t firstSeg = 0;
            for (size_t k = 0; k + 1 < n; ++k)
                if (sense[k] != 0) {
                    first = sense[k];
                    firstSeg = k;
                    break;
                }
            if (first != last) {
                // Between the last sensed segment and the first, round the
                // closing point: the least crossing vertex of that stretch.
                size_t best = lastSeg + 1;
                for (size_t v = lastSeg + 1; v < n; ++v)
                    if (sine(v) < sine(best)) best = v;
                for (size_t v = 0; v <= firstSeg; ++v)
                    if (sine(v) < sine(best == n ? 0 : best)) best = v;
                if (best == n - 1) best = 0;
                if (best != 0 && sine(best) < kNearTouch) cuts.push_back(best);
                std::sort(cuts.begin(), cuts.end());
            }
            // Started at the first cut, the line is open with its cuts inside.
            const size_t start = cuts.front();
            std::vector<P2_ST> turned;
            try {
                turned.reserve(n);
                turned.insert(turned.end(), pts.begin() + static_cast<std::ptrdiff_t>(start), pts.end() - 1);
                turned.insert(turned.end(), pts.begin(), pts.begin() + static_cast<std::ptrdiff_t>(start) + 1);
            } catch (const std::bad_alloc&) {
                return -1;
            }
            for (size_t& c : cuts) c = c >= start ? c - start : c + (n - 1) - start;
            pts.swap(turned);
            cuts.erase(cuts.begin());
            // Its two ends are the same touching point.
            if (touching(pts.front(), kSameLine * 20)) pts.back() = pts.front();
        }
        // Ends that stopped next to a touching point reach it.
        if (!closed) {
            // Asked before a point goes in at the front.
            const double endSine[2] = {sine(0), sine(n - 1)};
            for (int end = 0; end < 2; ++end) {
                P2_ST& p = end ? pts.back() : pts.front();
                if (endSine[end] > kNearTouch) continue;
                P2_ST exact = p;
                if (!touching(exact, 2.0)) continue;
                if (Len(pos(exact) - pos(p)) < 1e-9) continue;
                try {
                    if (end) pts.push_back(exact);
                    else {
                        pts.insert(pts.begin(), exact);
                        for (size_t& c : cuts) ++c;
                    }
                } catch (const std::bad_alloc&) {
                    return -1;
                }
            }
        }
        if (cuts.empty()) continue;
        for (size_t c : cuts) touching(pts[c], kSameLine * 20);
        // The pieces after the first cut become lines of their own.
        for (size_t i = 0; i < cuts.size(); ++i) {
            const size_t from = cuts[i], to = i + 1 < cuts.size() ? cuts[i + 1] : pts.size() - 1;
            if (to <= from) continue;
            auto* piece = new (std::nothrow) CLineParams;
            if (!piece) return -1;
            try {
                piece->m_p.assign(pts.begin() + static_cast<std::ptrdiff_t>(from),
                                  pts.begin() + static_cast<std::ptrdiff_t>(to) + 1);
                lines.push_back(piece);
            } catch (const std::bad_alloc&) {
                delete piece;
                return -1;
            }
            ++added;
        }
        std::vector<P2_ST>& own = lines[li]->m_p;
        own.resize(cuts.front() + 1);
    }
    return added;
}

bool IsTouchingLine(const CSurface& a, const CSurface& b, const CLineParams& line)
{
    // Surfaces crossing at a small angle still part clearly somewhere along
    // a line of any length; touching ones stay within the fit of their grids.
    constexpr double kTouching = 0.02;
    if (line.m_p.empty()) return false;
    for (const P2_ST& p : line.m_p)
        if (SineAt(a, b, p) > kTouching) return false;
    for (size_t k = 0; k + 1 < line.m_p.size(); ++k) {
        const P2_ST& p = line.m_p[k];
        const P2_ST& q = line.m_p[k + 1];
        const P2_ST m{(p.s1 + q.s1) / 2, (p.t1 + q.t1) / 2, (p.s2 + q.s2) / 2, (p.t2 + q.t2) / 2, 0};
        if (SineAt(a, b, m) > kTouching) return false;
    }
    return true;
}

bool IsDanglingAlongAnEdge(const CSurface& a, const CSurface& b, const CLineParams& line)
{
    // About the chord tolerance of the grids and trims: a circle touching
    // another from inside stays this close over a millimetre or two.
    constexpr double kHair = 0.02;
    // Sine of the angle above which a surface ending on another stands on it.
    constexpr double kStanding = 0.3;
    if (line.m_p.size() < 2) return false;
    auto point = [](const CSurface& s, double u, double v) {
        CPoint3d P;
        s.Evaluate(u, v, P, 3);
        return P;
    };
    // A rim that only grazes a at one point (a cap's circle touching a
    // cylinder's side line from inside) is traced on while the two stay
    // within the trace's reach, and the line stops where they part, its
    // two surfaces' points apart at both ends; a rim lying on a keeps them
    // together up to its ends.
    auto grazesOnly = [&] {
        constexpr double kParted = 0.004;
        auto parted = [&](const P2_ST& p) { return point(a, p.s1, p.t1).DistanceTo(point(b, p.s2, p.t2)) > kParted; };
        return parted(line.m_p.front()) && parted(line.m_p.back());
    };
    // b ends on a there, standing on it at a clear angle (a cylinder's
    // side on the face its cap lies in, or cut off by a trim along a's
    // plane): the line is where b's solid meets a, and a flush face is cut
    // along it; not where the rim only grazes a.
    auto standing = [&] {
        for (const P2_ST& p : line.m_p)
            if (SineAt(a, b, p) < kStanding) return false;
        return !grazesOnly();
    };
    const P2_ST& first = line.m_p.front();
    const P2_ST& last = line.m_p.back();
    if (point(a, first.s1, first.t1).DistanceTo(point(a, last.s1, last.t1)) < 1e-6) return false;
    auto onBorder = [&](const P2_ST& p) {
        constexpr double kOn = 1e-4;
        return std::fabs(p.s1 - 1.0) < kOn || std::fabs(p.s1 - a.m_np) < kOn || std::fabs(p.t1 - 1.0) < kOn ||
               std::fabs(p.t1 - a.m_nl) < kOn;
    };
    if (onBorder(first) && onBorder(last)) return false;
    const double np = b.m_np, nl = b.m_nl;
    const bool closedS = point(b, 1.0, (1.0 + nl) / 2).DistanceTo(point(b, np, (1.0 + nl) / 2)) < 1e-6 &&
                         point(b, 1.0, 1.0).DistanceTo(point(b, np, 1.0)) < 1e-6;
    const bool closedT = point(b, (1.0 + np) / 2, 1.0).DistanceTo(point(b, (1.0 + np) / 2, nl)) < 1e-6 &&
                         point(b, 1.0, 1.0).DistanceTo(point(b, 1.0, nl)) < 1e-6;
    // Borders s low, s high, t low, t high.
    for (int border = 0; border < 4; ++border) {
        if (border < 2 ? closedS : closedT) continue;
        bool hugs = true;
        for (const P2_ST& p : line.m_p) {
            double u = p.s2, v = p.t2;
            const CPoint3d on = point(b, u, v);
            if (border == 0) u = 1.0;
            if (border == 1) u = np;
            if (border == 2) v = 1.0;
            if (border == 3) v = nl;
            if (on.DistanceTo(point(b, u, v)) > kHair) {
                hugs = false;
                break;
            }
        }
        if (hugs) return !standing();
    }
    // The edges a trim of b made, kept as chords of their curves.
    constexpr double kTrimHair = 2.5 * kHair;
    for (const CTrimLine* cut : b.m_Cutout) {
        if (!cut || cut->m_n < 2) continue;
        // Trims far from the line in b's parameters are passed over at once
        // (a face with many holes has many).
        double s0 = 1e300, s1 = -1e300, t0 = 1e300, t1 = -1e300;
        for (int k = 0; k < cut->m_n; ++k) {
            s0 = std::min(s0, cut->m_p[k].s), s1 = std::max(s1, cut->m_p[k].s);
            t0 = std::min(t0, cut->m_p[k].t), t1 = std::max(t1, cut->m_p[k].t);
        }
        constexpr double kNear = 0.01;
        if (first.s2 < s0 - kNear || first.s2 > s1 + kNear || first.t2 < t0 - kNear || first.t2 > t1 + kNear) continue;
        std::vector<CPoint3d> edge(static_cast<size_t>(cut->m_n));
        for (int k = 0; k < cut->m_n; ++k) edge[static_cast<size_t>(k)] = point(b, cut->m_p[k].s, cut->m_p[k].t);
        bool hugs = true;
        for (const P2_ST& p : line.m_p)
            if (DistanceToPolyline(edge, point(a, p.s1, p.t1)) > kTrimHair) {
                hugs = false;
                break;
            }
        if (hugs) return !standing();
    }
    return false;
}

void PolishLine(const CSurface& a, const CSurface& b, CLineParams& line)
{
    const CTracer tracer = PolishTracer(a, b);
    for (P2_ST& p : line.m_p) PolishPoint(tracer, p);
    PolishEndsOnBorders(tracer, line);
}

void PolishSeamEnds(const CSurface& a, const CSurface& b, CLineParamsList& lines)
{
    if (lines.empty()) return;
    // Whether the grid closes on itself along s (alongS) or t: its first
    // and last lines one line in space.
    auto closes = [](const CSurface& s, bool alongS) {
        CPoint3d P, Q;
        const double mid = alongS ? (1.0 + s.m_nl) / 2 : (1.0 + s.m_np) / 2;
        if (alongS ? (s.Evaluate(1.0, mid, P, 3) || s.Evaluate(s.m_np, mid, Q, 3))
                   : (s.Evaluate(mid, 1.0, P, 3) || s.Evaluate(mid, s.m_nl, Q, 3)))
            return false;
        return Len(P - Q) < 1e-6;
    };
    const bool seams[4] = {closes(a, true), closes(a, false), closes(b, true), closes(b, false)};
    if (!seams[0] && !seams[1] && !seams[2] && !seams[3]) return;
    const double ends[4] = {static_cast<double>(a.m_np), static_cast<double>(a.m_nl), static_cast<double>(b.m_np),
                            static_cast<double>(b.m_nl)};
    auto onSeam = [&](const P2_ST& p) {
        const double x[4] = {p.s1, p.t1, p.s2, p.t2};
        for (int j = 0; j < 4; ++j)
            if (seams[j] && (std::fabs(x[j] - 1.0) < 1e-9 || std::fabs(x[j] - ends[j]) < 1e-9)) return true;
        return false;
    };
    const CTracer tracer = PolishTracer(a, b);
    for (CLineParams* line : lines) {
        std::vector<P2_ST>& p = line->m_p;
        if (p.size() < 2) continue;
        if (onSeam(p.front())) {
            if (PolishEndOnBorder(tracer, p.front(), p[1]) == 2 && p.size() > 2) p.erase(p.begin() + 1);
        }
        if (onSeam(p.back())) {
            if (PolishEndOnBorder(tracer, p.back(), p[p.size() - 2]) == 2 && p.size() > 2) p.erase(p.end() - 2);
        }
    }
}

int RefineLine(const CSurface& a, const CSurface& b, CLineParams& line, double chord)
{
    if (line.GetCount() < 2 || !(chord > 0.0)) return 0;
    std::vector<P2_ST> out;
    out.reserve(line.m_p.size() * 2);
    auto point = [&](const P2_ST& p) {
        CPoint3d P;
        a.Evaluate(p.s1, p.t1, P, 3);
        return P;
    };
    auto pointB = [&](const P2_ST& p) {
        CPoint3d P;
        b.Evaluate(p.s2, p.t2, P, 3);
        return P;
    };
    int inserted = 0;
    const CTracer tracer = PolishTracer(a, b);
    // Depth-first halving of each segment, the left half first.
    struct SSpan {
        P2_ST p, q;
        int depth;
    };
    out.push_back(line.m_p.front());
    for (size_t k = 0; k + 1 < line.m_p.size(); ++k) {
        std::vector<SSpan> stack{{line.m_p[k], line.m_p[k + 1], 0}};
        while (!stack.empty()) {
            const SSpan span = stack.back();
            stack.pop_back();
            P2_ST m{(span.p.s1 + span.q.s1) / 2, (span.p.t1 + span.q.t1) / 2, (span.p.s2 + span.q.s2) / 2,
                    (span.p.t2 + span.q.t2) / 2, 0};
            // Where the middle of the parameters lies on either surface
            // before it is pulled onto the curve: a line straight in space
            // may be bent in a surface's parameters.
            const CPoint3d onA = point(m), onB = pointB(m);
            PolishPoint(tracer, m);
            const CPoint3d at = point(m);
            const double off = std::max({Len(at - (point(span.p) + point(span.q)) * 0.5), Len(at - onA),
                                         Len(at - onB)});
            if (off > chord && span.depth < 12 && out.size() + stack.size() + 2 < kMaxRefinedPoints) {
                stack.push_back(SSpan{m, span.q, span.depth + 1});
                stack.push_back(SSpan{span.p, m, span.depth + 1});
                ++inserted;
                continue;
            }
            out.push_back(span.q);
        }
    }
    line.m_p.swap(out);
    return inserted;
}

bool RunsAlongACutout(const CSurface& a, const CSurface& b, const CLineParams& line, double tolerance)
{
    if (line.m_p.size() < 2 || b.m_Cutout.empty()) return false;
    auto point = [](const CSurface& s, double u, double v) {
        CPoint3d P;
        s.Evaluate(u, v, P, 3);
        return P;
    };
    std::vector<CPoint3d> along;
    const P2_ST& first = line.m_p.front();
    for (const CTrimLine* cut : b.m_Cutout) {
        if (!cut || cut->m_n < 2) continue;
        // Trims far from the line's first point in b's parameters are passed
        // over at once (a face with many holes has many).
        double s0 = 1e300, s1 = -1e300, t0 = 1e300, t1 = -1e300;
        for (int k = 0; k < cut->m_n; ++k) {
            s0 = std::min(s0, cut->m_p[k].s), s1 = std::max(s1, cut->m_p[k].s);
            t0 = std::min(t0, cut->m_p[k].t), t1 = std::max(t1, cut->m_p[k].t);
        }
        constexpr double kNear = 0.01;
        if (first.s2 < s0 - kNear || first.s2 > s1 + kNear || first.t2 < t0 - kNear || first.t2 > t1 + kNear) continue;
        if (along.empty()) {
            along.resize(line.m_p.size());
            for (size_t k = 0; k < line.m_p.size(); ++k) along[k] = point(a, line.m_p[k].s1, line.m_p[k].t1);
        }
        std::vector<CPoint3d> edge(static_cast<size_t>(cut->m_n));
        for (int k = 0; k < cut->m_n; ++k) edge[static_cast<size_t>(k)] = point(b, cut->m_p[k].s, cut->m_p[k].t);
        bool hugs = true;
        for (const CPoint3d& p : along)
            if (DistanceToPolyline(edge, p) > tolerance) {
                hugs = false;
                break;
            }
        if (hugs) return true;
    }
    return false;
}

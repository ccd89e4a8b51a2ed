// Start points from the crossings of two cell faces and the marching tracer
// that follows an intersection line from one of them.
#include "surfaces/intersect_trace.h"

#include "surfaces/surface.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// A line stops growing here: trim lines hold fewer than 1024 points.
constexpr int kMaxLinePoints = 1000;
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

void PolishPoint(const CTracer& tracer, P2_ST& p)
{
    const CSurface& a = tracer.A;
    const CSurface& b = tracer.B;
    const double border[4][2] = {{1.0, static_cast<double>(a.m_np)},
                                 {1.0, static_cast<double>(a.m_nl)},
                                 {1.0, static_cast<double>(b.m_np)},
                                 {1.0, static_cast<double>(b.m_nl)}};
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

    STri ta[2], tb[2];
    for (const CQuadCell& ca : fa.m_Cells) {
        const SCellBox boxA(ca);
        // Cells of b whose sphere may reach this one: low end up to ca's high end.
        const double reachHigh = ca.m_Center.x + ca.m_Radius;
        const double reachLow = ca.m_Center.x - ca.m_Radius - 2.0 * widest;
        auto first = std::lower_bound(lows.begin(), lows.end(), reachLow);
        int na = -1;
        for (auto it = first; it != lows.end() && *it <= reachHigh; ++it) {
            const CQuadCell& cb = fb.m_Cells[static_cast<size_t>(order[static_cast<size_t>(it - lows.begin())])];
            if (Len(ca.m_Center - cb.m_Center) > ca.m_Radius + cb.m_Radius + 1e-9) continue;
            if (!boxA.Meets(boxes[static_cast<size_t>(order[static_cast<size_t>(it - lows.begin())])])) continue;
            if (na < 0) na = CellTriangles(a, ca, ta);
            const int nb = CellTriangles(b, cb, tb);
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
    double cellSize = 0.0;
    for (const CQuadCell& c : a.m_Face.m_Cells) cellSize = std::max(cellSize, 2.0 * c.m_Radius);
    for (const CQuadCell& c : b.m_Face.m_Cells) cellSize = std::max(cellSize, 2.0 * c.m_Radius);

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
                if (Len(p - seed.P) <= cellSize) known = true;
            if (!known && !covered(seed.P, cellSize)) {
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

void PolishLine(const CSurface& a, const CSurface& b, CLineParams& line)
{
    const CTracer tracer = PolishTracer(a, b);
    for (P2_ST& p : line.m_p) PolishPoint(tracer, p);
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
            PolishPoint(tracer, m);
            const double off = Len(point(m) - (point(span.p) + point(span.q)) * 0.5);
            if (off > chord && span.depth < 12 && out.size() + stack.size() + 2 < static_cast<size_t>(kMaxLinePoints)) {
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

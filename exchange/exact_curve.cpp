#include "exchange/exact_curve.h"

#include "curves/figures/cubspline.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <cmath>
#include <utility>

namespace exact {

namespace {

// Room for the p + 1 values of a basis of degree p. The basis is worked out
// for every point a curve or a surface is tabulated at, many thousands of
// times for one entity, so the degrees files use stay off the heap.
class BasisScratch {
public:
    explicit BasisScratch(int p)
    {
        const size_t n = static_cast<size_t>(p) + 1;
        if (n > kInline) {
            m_Heap.resize(n);
            m_Data = m_Heap.data();
        }
    }
    BasisScratch(const BasisScratch&) = delete;
    BasisScratch& operator=(const BasisScratch&) = delete;
    double* data() { return m_Data; }
    double& operator[](int i) { return m_Data[i]; }

private:
    static constexpr size_t kInline = 32;
    double m_Inline[kInline];
    std::vector<double> m_Heap;
    double* m_Data = m_Inline;
};

// Values of the p + 1 basis functions of degree p nonzero in span s. The
// degrees below p are the steps on the way: when low is given, it receives
// the p values of degree p - 1.
void Basis(const std::vector<double>& U, int s, int p, double u, double* n, double* low = nullptr)
{
    BasisScratch left(p), right(p);
    n[0] = 1.0;
    if (low && p == 1) low[0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = u - U[s + 1 - j];
        right[j] = U[s + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double den = right[r + 1] + left[j - r];
            const double t = den != 0.0 ? n[r] / den : 0.0;
            n[r] = saved + right[r + 1] * t;
            saved = left[j - r] * t;
        }
        n[j] = saved;
        if (low && j == p - 1) std::copy(n, n + p, low);
    }
}

bool Finite(const CPoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

void BasisWithDerivatives(const std::vector<double>& U, int s, int p, double u, double* n, double* dn)
{
    if (p == 0) {
        Basis(U, s, p, u, n);
        dn[0] = 0.0;
        return;
    }
    BasisScratch low(p - 1);
    Basis(U, s, p, u, n, low.data());
    // N'(k, p) = p (N(k, p-1) / (U[k+p] - U[k]) - N(k+1, p-1) / (U[k+p+1] - U[k+1])),
    // k = s - p + r; low[m] is N(s - p + 1 + m, p - 1).
    for (int r = 0; r <= p; ++r) {
        const int k = s - p + r;
        double d = 0.0;
        if (r >= 1) {
            const double den = U[k + p] - U[k];
            if (den != 0.0) d += low[r - 1] / den;
        }
        if (r <= p - 1) {
            const double den = U[k + p + 1] - U[k + 1];
            if (den != 0.0) d -= low[r] / den;
        }
        dn[r] = p * d;
    }
}

NurbsCurve::NurbsCurve(int degree, std::vector<double> knots, std::vector<double> weights,
                       std::vector<CPoint3d> points)
    : m_Degree(degree), m_Last(static_cast<int>(weights.size()) - 1), m_Knots(std::move(knots)),
      m_Weights(std::move(weights)), m_Points(std::move(points))
{
    if (m_Degree < 1 || m_Last < m_Degree || m_Knots.size() != static_cast<size_t>(m_Last + m_Degree + 2)) return;
    if (!m_Points.empty() && m_Points.size() != m_Weights.size()) return;
    for (size_t i = 0; i < m_Knots.size(); ++i)
        if (!std::isfinite(m_Knots[i]) || (i > 0 && m_Knots[i] < m_Knots[i - 1])) return;
    // The weights must share one sign (a file may write them all negative).
    const bool negative = !m_Weights.empty() && m_Weights[0] < 0;
    for (double& w : m_Weights) {
        if (negative) w = -w;
        if (!(w > 0) || !std::isfinite(w)) return;
    }
    for (const CPoint3d& p : m_Points)
        if (!Finite(p)) return;
    m_Valid = First() < Last();
}

double NurbsCurve::First() const { return m_Knots[m_Degree]; }
double NurbsCurve::Last() const { return m_Knots[m_Last + 1]; }

int NurbsCurve::Span(double u, bool fromLeft) const
{
    const auto b = m_Knots.begin();
    int s;
    if (fromLeft) {
        s = static_cast<int>(std::lower_bound(b + m_Degree + 1, b + m_Last + 2, u) - b) - 1;
        s = std::clamp(s, m_Degree, m_Last);
        while (s < m_Last && !(m_Knots[s] < m_Knots[s + 1])) ++s;
        while (s > m_Degree && !(m_Knots[s] < m_Knots[s + 1])) --s;
    } else {
        s = static_cast<int>(std::upper_bound(b + m_Degree, b + m_Last + 1, u) - b) - 1;
        s = std::clamp(s, m_Degree, m_Last);
        while (s > m_Degree && !(m_Knots[s] < m_Knots[s + 1])) --s;
        while (s < m_Last && !(m_Knots[s] < m_Knots[s + 1])) ++s;
    }
    return s;
}

std::vector<double> NurbsCurve::Breaks(double a, double b) const
{
    std::vector<double> out{a};
    for (int k = m_Degree + 1; k <= m_Last; ++k)
        if (m_Knots[k] > out.back() && m_Knots[k] < b) out.push_back(m_Knots[k]);
    if (b > out.back()) out.push_back(b);
    return out;
}

bool NurbsCurve::At(double u, bool fromLeft, CPoint3d& point, CPoint3d& derivative) const
{
    if (!m_Valid) return false;
    u = std::clamp(u, First(), Last());
    const int s = Span(u, fromLeft);
    const int p = m_Degree;
    BasisScratch n(p), dn(p);
    BasisWithDerivatives(m_Knots, s, p, u, n.data(), dn.data());
    CPoint3d a(0, 0, 0), da(0, 0, 0);
    double w = 0, dw = 0;
    for (int r = 0; r <= p; ++r) {
        const int k = s - p + r;
        const double wk = m_Weights[k];
        a = a + m_Points[k] * (n[r] * wk);
        da = da + m_Points[k] * (dn[r] * wk);
        w += n[r] * wk;
        dw += dn[r] * wk;
    }
    if (!(w > 0)) return false;
    point = a * (1.0 / w);
    derivative = (da - point * dw) * (1.0 / w);
    return Finite(point) && Finite(derivative);
}

namespace {

// A direction of a surface as a curve of unit weights and no points: its
// knots, range, spans and basis.
NurbsCurve Direction(int degree, std::vector<double> knots)
{
    const long count = static_cast<long>(knots.size()) - degree - 1;
    return NurbsCurve(degree, std::move(knots), std::vector<double>(count > 0 ? count : 0, 1.0), {});
}

}  // namespace

NurbsSurface::NurbsSurface(int degreeU, int degreeV, std::vector<double> knotsU, std::vector<double> knotsV,
                           std::vector<double> weights, std::vector<CPoint3d> points)
    : m_U(Direction(degreeU, std::move(knotsU))), m_V(Direction(degreeV, std::move(knotsV))),
      m_Weights(std::move(weights)), m_Points(std::move(points))
{
    if (!m_U.Valid() || !m_V.Valid()) return;
    m_Columns = m_U.LastIndex() + 1;
    const size_t count = static_cast<size_t>(m_Columns) * static_cast<size_t>(m_V.LastIndex() + 1);
    if (m_Weights.size() != count || m_Points.size() != count) return;
    const bool negative = m_Weights[0] < 0;
    for (double& w : m_Weights) {
        if (negative) w = -w;
        if (!(w > 0) || !std::isfinite(w)) return;
    }
    for (const CPoint3d& p : m_Points)
        if (!Finite(p)) return;
    m_Valid = true;
}

bool NurbsSurface::At(double u, double v, SurfaceDerivatives& out) const
{
    if (!m_Valid) return false;
    u = std::clamp(u, m_U.First(), m_U.Last());
    v = std::clamp(v, m_V.First(), m_V.Last());
    const int p = m_U.Degree(), q = m_V.Degree();
    const int su = m_U.SpanOf(u), sv = m_V.SpanOf(v);
    BasisScratch nu(p), dnu(p), nv(q), dnv(q);
    BasisWithDerivatives(m_U.Knots(), su, p, u, nu.data(), dnu.data());
    BasisWithDerivatives(m_V.Knots(), sv, q, v, nv.data(), dnv.data());
    // Homogeneous sums and their derivatives.
    CPoint3d a(0, 0, 0), au(0, 0, 0), av(0, 0, 0), auv(0, 0, 0);
    double w = 0, wu = 0, wv = 0, wuv = 0;
    for (int c = 0; c <= q; ++c) {
        const int j = sv - q + c;
        for (int r = 0; r <= p; ++r) {
            const int i = su - p + r;
            const size_t k = static_cast<size_t>(j) * static_cast<size_t>(m_Columns) + static_cast<size_t>(i);
            const double wk = m_Weights[k];
            const CPoint3d& pk = m_Points[k];
            const double b = nu[r] * nv[c] * wk, bu = dnu[r] * nv[c] * wk, bv = nu[r] * dnv[c] * wk,
                         buv = dnu[r] * dnv[c] * wk;
            a = a + pk * b;
            au = au + pk * bu;
            av = av + pk * bv;
            auv = auv + pk * buv;
            w += b;
            wu += bu;
            wv += bv;
            wuv += buv;
        }
    }
    if (!(w > 0)) return false;
    const double iw = 1.0 / w;
    out.p = a * iw;
    out.du = (au - out.p * wu) * iw;
    out.dv = (av - out.p * wv) * iw;
    out.duv = (auv - out.p * wuv - out.du * wv - out.dv * wu) * iw;
    return Finite(out.p) && Finite(out.du) && Finite(out.dv) && Finite(out.duv);
}

namespace {

// A curve becomes at most this many spline nodes.
constexpr int kCurveNodes = 2000;

// One stretch of a curve between two corners: where it is smooth, so one
// spline can follow it. Ends take the derivative from inside the stretch.
class CurvePiece {
public:
    CurvePiece(const CurveAt& c, double a, double b) : m_C(c), m_A(a), m_B(b) {}
    // The point and the unit tangent (zero where the curve stands still).
    bool At(double u, CPoint3d& point, CPoint3d& tangent) const
    {
        u = std::clamp(u, m_A, m_B);
        CPoint3d d;
        if (!m_C(u, u >= m_B, point, d)) return false;
        const double len = d.Length();
        tangent = len > 0 && std::isfinite(len) ? d * (1.0 / len) : CPoint3d(0, 0, 0);
        return true;
    }
    // The same from a guess of the nearest parameter, by steps to the foot
    // of the perpendicular along the derivative: a few evaluations where
    // the golden section takes dozens. The golden section answers when the
    // steps do not settle within a few.
    double DistanceFrom(const CPoint3d& q, double a, double b, double guess, double enough) const
    {
        double u = std::clamp(guess, a, b), best = 1e300;
        for (int i = 0; i < 8; ++i) {
            CPoint3d p, d;
            if (!m_C(u, u >= m_B, p, d)) break;
            const double dist = p.DistanceTo(q);
            best = std::min(best, dist);
            if (best <= enough) return best;
            const double dd = d.x * d.x + d.y * d.y + d.z * d.z;
            if (!(dd > 0) || !std::isfinite(dd)) break;
            const CPoint3d r = q - p;
            const double next = std::clamp(u + (r.x * d.x + r.y * d.y + r.z * d.z) / dd, a, b);
            // At the foot, or held at an end the foot lies beyond.
            if (std::fabs(next - u) * std::sqrt(dd) <= 0.01 * dist) return best;
            u = next;
        }
        return std::min(best, DistanceOver(q, a, b, enough));
    }

    // The distance from q to the curve between parameters a and b (a
    // golden-section search: the stretch is short and bends little). Only
    // whether the curve comes within `enough` of q, and otherwise how far
    // it stays, matter: the search stops at a point within `enough`, or
    // once the points it still brackets lie closer together than a
    // hundredth of the distance found, rather than running to the last bit
    // of the parameter for every stretch of every round.
    double DistanceOver(const CPoint3d& q, double a, double b, double enough) const
    {
        constexpr double kGold = 0.6180339887498949;
        // The bracket [a, b] against its inner pair [c, d].
        constexpr double kSpan = 1 / (2 * kGold - 1);
        auto dist = [&](double u, CPoint3d& p) {
            CPoint3d t;
            return At(u, p, t) ? p.DistanceTo(q) : 1e300;
        };
        CPoint3d pc, pd, pe;
        double c = b - kGold * (b - a), d = a + kGold * (b - a);
        double fc = dist(c, pc), fd = dist(d, pd);
        for (int i = 0; i < 60 && b - a > 1e-14 * (1 + std::fabs(a)); ++i) {
            const double found = std::min(fc, fd);
            if (found <= enough || (found < 1e300 && pc.DistanceTo(pd) * kSpan < 0.01 * found)) break;
            if (fc < fd) {
                b = d, d = c, fd = fc, pd = pc;
                c = b - kGold * (b - a);
                fc = dist(c, pc);
            } else {
                a = c, c = d, fc = fd, pc = pd;
                d = a + kGold * (b - a);
                fd = dist(d, pd);
            }
        }
        return std::min({fc, fd, dist(a, pe), dist(b, pe)});
    }

private:
    const CurveAt& m_C;
    double m_A, m_B;
};

// Within this the spline counts as the file's curve.
constexpr double kCurveFit = 1e-7;

// A spline node keeps its point and the direction of its tangent, and the
// spline refits the lengths between its nodes: between the nodes it is a
// cubic of its own, not the file's curve (a cubic B-spline of three spans
// strays by a millimetre in the middle of each). So stretches of the
// tabulation that stray are split, each into as many pieces as its error
// asks for (a stretch's error falls with about the fourth power of its
// length), and only those: straight or gently bent stretches keep their
// two nodes. This repeats until every stretch keeps to the curve, or the
// node limit is reached (then the closest spline made is kept, and its
// error given back). Null when no spline can be made.
CCubSpline* FitCurve(const CurvePiece& curve, const std::vector<double>& params, double* error)
{
    std::unique_ptr<CCubSpline> best;
    double bestWorst = std::numeric_limits<double>::infinity();
    std::vector<double> u = params;
    for (int round = 0; round < 16 && u.size() >= 2; ++round) {
        std::vector<CPoint7d> nodes(u.size());
        bool ok = true;
        for (size_t i = 0; i < u.size() && ok; ++i) {
            CPoint3d p, t;
            ok = curve.At(u[i], p, t);
            nodes[i] = CPoint7d(p, t, 0.0);
        }
        if (!ok) break;
        std::unique_ptr<CCubSpline> spline(new (std::nothrow) CCubSpline(nodes.data(), static_cast<int>(nodes.size())));
        if (!spline || spline->NodeCount() != static_cast<int>(nodes.size()) || spline->Rebuild() != 0) break;
        // Each stretch at its quarter, middle and three-quarter points: a
        // cubic that strays does so across the stretch, not at one place.
        const size_t stretches = u.size() - 1;
        std::vector<double> err(stretches, 0.0);
        double worst = 0;
        for (size_t i = 0; i < stretches; ++i) {
            for (double f : {0.25, 0.5, 0.75}) {
                CPoint3d at;
                const double e = spline->EvaluateAt(static_cast<double>(i) + f, at) != 0
                                     ? std::numeric_limits<double>::infinity()
                                     : curve.DistanceFrom(at, u[i], u[i + 1], u[i] + (u[i + 1] - u[i]) * f,
                                                          kCurveFit / 2);
                err[i] = std::max(err[i], e);
            }
            worst = std::max(worst, err[i]);
        }
        if (!(worst >= bestWorst)) {
            best = std::move(spline);
            bestWorst = worst;
        }
        if (worst <= kCurveFit || u.size() >= static_cast<size_t>(kCurveNodes)) break;
        // Pieces for each stretch; when they pass the node limit, the
        // stretches split finest give up pieces first.
        std::vector<int> pieces(stretches, 1);
        size_t total = 1;
        for (size_t i = 0; i < stretches; ++i) {
            if (err[i] > kCurveFit) {
                const double want = std::isfinite(err[i]) ? std::ceil(1.2 * std::pow(err[i] / kCurveFit, 0.25)) : 2.0;
                pieces[i] = static_cast<int>(std::clamp(want, 2.0, 64.0));
            }
            total += static_cast<size_t>(pieces[i]);
        }
        while (total > static_cast<size_t>(kCurveNodes)) {
            const auto most = std::max_element(pieces.begin(), pieces.end());
            if (*most <= 1) break;
            --*most;
            --total;
        }
        if (total <= u.size()) break;
        std::vector<double> next;
        next.reserve(total);
        for (size_t i = 0; i < stretches; ++i)
            for (int k = 0; k < pieces[i]; ++k) next.push_back(u[i] + (u[i + 1] - u[i]) * k / pieces[i]);
        next.push_back(u.back());
        u = std::move(next);
    }
    if (error) *error = bestWorst;
    return best.release();
}

// True when the directions differ: a corner the curve turns at.
bool Corner(const CPoint3d& a, const CPoint3d& b)
{
    const double la = a.Length(), lb = b.Length();
    if (!(la > 0) || !(lb > 0)) return false;
    const double dot = (a.x * b.x + a.y * b.y + a.z * b.z) / (la * lb);
    const CPoint3d c(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    return dot < 0 || c.Length() / (la * lb) > 1e-9;
}

}  // namespace

std::vector<std::unique_ptr<CCubSpline>> SplinesAlong(const CurveAt& at, const std::vector<double>& breaks, double* worst)
{
    std::vector<std::unique_ptr<CCubSpline>> out;
    if (worst) *worst = 0;
    // One spline a smooth stretch: a break where the curve really turns
    // (not the repeated knots of a circle, whose tangent goes on) ends one.
    size_t from = 0;
    for (size_t i = 1; i < breaks.size(); ++i) {
        bool corner = i + 1 == breaks.size();
        if (!corner) {
            CPoint3d p, l, r;
            corner = at(breaks[i], true, p, l) && at(breaks[i], false, p, r) && Corner(l, r);
        }
        if (!corner) continue;
        const std::vector<double> params(breaks.begin() + static_cast<ptrdiff_t>(from),
                                         breaks.begin() + static_cast<ptrdiff_t>(i) + 1);
        double error = 0;
        std::unique_ptr<CCubSpline> spline(FitCurve(CurvePiece(at, params.front(), params.back()), params, &error));
        if (!spline) return {};
        if (worst) *worst = std::max(*worst, error);
        out.push_back(std::move(spline));
        from = i;
    }
    return out;
}

}  // namespace exact

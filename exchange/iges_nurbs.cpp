/*
 * Evaluates rational B-spline curves and surfaces with their first derivatives, and for surfaces
 * the mixed derivative too. The constructors check the knots, weights and points and mark the
 * object valid only when all checks pass; At refuses an invalid one. At clamps the parameter,
 * finds its knot span, takes the basis values there, sums the weighted points and divides by the
 * summed weight. A surface keeps a point-less curve per direction for its knots and spans.
 */
#include "exchange/iges_nurbs.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace iges {

namespace {

// Values of the p + 1 basis functions of degree p nonzero in span s.
void Basis(const std::vector<double>& U, int s, int p, double u, double* n)
{
    // Cox-de Boor recurrence, raising the degree in place. For knots 0, 0, 1, 1 with s = 1, p = 1
    // and u = 0.25, left[1] is 0.25 and right[1] is 0.75, so n becomes 0.75, 0.25.
    std::vector<double> left(static_cast<size_t>(p) + 1), right(static_cast<size_t>(p) + 1);
    n[0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = u - U[s + 1 - j];
        right[j] = U[s + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double den = right[r + 1] + left[j - r];
            // The denominator is a knot difference that covers span s, so it is zero only when
            // that span is empty.
            const double t = den != 0.0 ? n[r] / den : 0.0;
            n[r] = saved + right[r + 1] * t;
            saved = left[j - r] * t;
        }
        n[j] = saved;
    }
}

bool Finite(const CPoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

void BasisWithDerivatives(const std::vector<double>& U, int s, int p, double u, double* n, double* dn)
{
    Basis(U, s, p, u, n);
    for (int r = 0; r <= p; ++r) dn[r] = 0.0;
    if (p == 0) return;
    std::vector<double> low(static_cast<size_t>(p));
    Basis(U, s, p - 1, u, low.data());
    // N'(k, p) = p (N(k, p-1) / (U[k+p] - U[k]) - N(k+1, p-1) / (U[k+p+1] - U[k+1])),
    // k = s - p + r; low[m] is N(s - p + 1 + m, p - 1).
    for (int r = 0; r <= p; ++r) {
        const int k = s - p + r;
        double d = 0.0;
        // The first and last functions each have just one lower-degree neighbour in span s; the
        // tests also keep the index into low within its p entries.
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
    // A cubic with 4 weights has m_Last = 3 and needs 8 knots. Each early return leaves the curve
    // invalid.
    if (m_Degree < 1 || m_Last < m_Degree || m_Knots.size() != static_cast<size_t>(m_Last + m_Degree + 2)) return;
    if (!m_Points.empty() && m_Points.size() != m_Weights.size()) return;
    for (size_t i = 0; i < m_Knots.size(); ++i)
        if (!std::isfinite(m_Knots[i]) || (i > 0 && m_Knots[i] < m_Knots[i - 1])) return;
    // The weights must share one sign (a file may write them all negative).
    const bool negative = !m_Weights.empty() && m_Weights[0] < 0;
    // Weights -1, -2 become 1, 2, while -1, 2 becomes 1, -2 and is refused. The points need no
    // change, since a common sign cancels in the quotient.
    for (double& w : m_Weights) {
        if (negative) w = -w;
        if (!(w > 0) || !std::isfinite(w)) return;
    }
    for (const CPoint3d& p : m_Points)
        if (!Finite(p)) return;
    m_Valid = First() < Last();
}

// The knots are indexed unchecked here, so the curve must have passed the constructor's checks.
double NurbsCurve::First() const { return m_Knots[m_Degree]; }
double NurbsCurve::Last() const { return m_Knots[m_Last + 1]; }

// At an interior knot fromLeft picks the span that ends there, otherwise the one that starts
// there. With degree 1 and knots 0, 0, 1, 2, 2, u = 1 gives span 1 from the left and span 2 from
// the right.
int NurbsCurve::Span(double u, bool fromLeft) const
{
    const auto b = m_Knots.begin();
    int s;
    if (fromLeft) {
        s = static_cast<int>(std::lower_bound(b + m_Degree + 1, b + m_Last + 2, u) - b) - 1;
        // Repeated knots can leave an empty span here. The walks go to one with length, which
        // exists because First() < Last().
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

// Returns a, the distinct knots strictly between a and b, then b. A repeated knot appears once,
// and b <= a yields a alone.
std::vector<double> NurbsCurve::Breaks(double a, double b) const
{
    std::vector<double> out{a};
    for (int k = m_Degree + 1; k <= m_Last; ++k)
        if (m_Knots[k] > out.back() && m_Knots[k] < b) out.push_back(m_Knots[k]);
    if (b > out.back()) out.push_back(b);
    return out;
}

// The curve must have points: a point-less one is valid too, but m_Points is indexed here.
bool NurbsCurve::At(double u, bool fromLeft, CPoint3d& point, CPoint3d& derivative) const
{
    if (!m_Valid) return false;
    u = std::clamp(u, First(), Last());
    const int s = Span(u, fromLeft);
    const int p = m_Degree;
    std::vector<double> n(static_cast<size_t>(p) + 1), dn(static_cast<size_t>(p) + 1);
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
    // Quotient rule on the weighted sum. Points x = 0 and 1 with weights 1 and 3, halfway along
    // knots 0, 0, 1, 1, give w = 2, dw = 2, x = 0.75 and derivative (3 - 0.75 * 2) / 2 = 0.75.
    derivative = (da - point * dw) * (1.0 / w);
    return Finite(point) && Finite(derivative);
}

namespace {

// A direction of a surface as a curve of unit weights and no points: its
// knots, range, spans and basis.
NurbsCurve Direction(int degree, std::vector<double> knots)
{
    // Signed, so that too few knots give a count below one and thus no weights, which the
    // constructor refuses.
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
    // Reading the first weight is fine: both directions are valid, so count is at least 4.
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
    std::vector<double> nu(static_cast<size_t>(p) + 1), dnu(static_cast<size_t>(p) + 1);
    std::vector<double> nv(static_cast<size_t>(q) + 1), dnv(static_cast<size_t>(q) + 1);
    BasisWithDerivatives(m_U.Knots(), su, p, u, nu.data(), dnu.data());
    BasisWithDerivatives(m_V.Knots(), sv, q, v, nv.data(), dnv.data());
    // Homogeneous sums and their derivatives.
    CPoint3d a(0, 0, 0), au(0, 0, 0), av(0, 0, 0), auv(0, 0, 0);
    double w = 0, wu = 0, wv = 0, wuv = 0;
    for (int c = 0; c <= q; ++c) {
        const int j = sv - q + c;
        for (int r = 0; r <= p; ++r) {
            const int i = su - p + r;
            // Points run along u first: with 4 columns, i = 1 in row j = 2 is entry 9.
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
    // Follows from differentiating a = w * p in u and v, so p, du and dv must be set first. On a
    // non-finite result out is already overwritten, yet false is returned.
    out.duv = (auv - out.p * wuv - out.du * wv - out.dv * wu) * iw;
    return Finite(out.p) && Finite(out.du) && Finite(out.dv) && Finite(out.duv);
}

}  // namespace iges

// B-spline and NURBS curves and surfaces: evaluation of one knot span,
// tabulation into Hermite nodes, and exact conversion of Hermite data into
// cubic B-splines.
#include "geometry/numeric/numeric_internal.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace vexo::numeric {

namespace {

constexpr int kMaxOrder = 51;

// Cartesian derivatives from homogeneous ones (quotient rule), up to order 4.
// A[k] are (wx, wy, wz, w) of the k-th derivative; C receives 3-vectors.
bool Cartesian(const double A[][4], int orders, V3* C) {
  const double w = A[0][3];
  if (w <= 0.0) return false;
  double wd[5] = {0, 0, 0, 0, 0};
  V3 a[5];
  for (int k = 0; k < orders; ++k) {
    wd[k] = A[k][3];
    a[k] = {A[k][0], A[k][1], A[k][2]};
  }
  // The homogeneous vector is w * C. Its k-th derivative by the product rule is solved for C[k],
  // so the results must be built in rising order. The factors 3, 3 and 4, 6, 4 are binomial
  // coefficients.
  C[0] = (1.0 / w) * a[0];
  if (orders > 1) C[1] = (1.0 / w) * (a[1] - wd[1] * C[0]);
  if (orders > 2) C[2] = (1.0 / w) * (a[2] - wd[2] * C[0] - 2.0 * wd[1] * C[1]);
  if (orders > 3)
    C[3] = (1.0 / w) * (a[3] - wd[3] * C[0] - 3.0 * (wd[2] * C[1] + wd[1] * C[2]));
  if (orders > 4)
    C[4] = (1.0 / w) *
           (a[4] - wd[4] * C[0] - 4.0 * wd[3] * C[1] - 6.0 * wd[2] * C[2] - 4.0 * wd[1] * C[3]);
  return true;
}

// Rounded-up subdivision count from the largest fourth derivative.
// Huge or undefined derivatives give a count no result field can hold.
constexpr int kTooMany = 1 << 20;
// A cubic Hermite piece of step h misses the curve by at most d4 * h^4 / 384. With h = 1 / n this
// is solved for n: d4 = 38.4, divisor 384 and tol 0.001 give the fourth root of 100, 3.16, hence
// 4.
int Subdivisions(double d4, double divisor, double tol) {
  const double n = std::pow(d4 / (divisor * tol), 0.25);
  if (!(n < kTooMany)) return kTooMany;
  int k = static_cast<int>(n);
  // An excess of up to 0.1 is dropped, so 3.05 stays 3. A span without a fourth derivative gets
  // one piece instead of none.
  if (k == 0 || n - k > 0.1) ++k;
  return k;
}

// Span boundaries of a knot vector (knot(j), j = 1-based positions first..last).
// Returns the number of boundaries or -1 after a failure.
template <class Knot>
int SpanBoundaries(Knot knot, int degree, int first, int last, int32_t* table,
                   const char* where) {
  // A run of equal knots gives one entry, taken at its last knot j, where the next span starts; j
  // - degree is that span's first control point. Degree 2 with knots 0, 0, 0, 1, 2, 2, 2 and
  // positions 3 to 5 gives 1, 2, 3: two spans, with the last entry closing the second.
  int count = 0;
  int run = 1;
  for (int j = first; j <= last; ++j) {
    if (j > first && knot(j) < knot(j - 1)) return -Fail(where);
    const bool ends = j == last || knot(j + 1) != knot(j);
    if (!ends) {
      ++run;
      continue;
    }
    // A knot repeated degree times guarantees only continuity of position, while a Hermite node
    // carries a single derivative. The run > 1 part keeps degree 1 usable, where even single knots
    // reach the degree. Copies outside first..last are not counted, so clamped ends pass.
    if (run >= degree && run > 1) {
      Fail("Knot multiplicity makes a kink\nNumNurbsTab");
      return -1;
    }
    table[count++] = j - degree;
    run = 1;
  }
  return count;
}

}  // namespace

// Runs the de Boor triangle once per derivative k: the first p - k levels blend neighbours, the
// last k levels take divided differences instead, and a closing factor brings the result to the
// local parameter. out is written only after all checks have passed.
int BSplineCurveEval(double* out, int withParam, int b, int ext, int d, int e, int K, int c,
                     double x, const double* span) {
  if (b < 1 || b > 5) return Fail("Number of orders out of 1..5\nNumBSplineCurveEval");
  if (ext < 1 || ext > 4) return Fail("Extrapolation flag out of range\nNumBSplineCurveEval");
  if (d < 2 || d > kMaxOrder) return Fail("Order out of 2..51\nNumBSplineCurveEval");
  if (e < -1 || e > 1) return Fail("Type out of range\nNumBSplineCurveEval");
  if (K < 4) return Fail("Record size below 4\nNumBSplineCurveEval");
  const int ae = e < 0 ? -e : e;
  if (c < ae + 4 || c > K) return Fail("Knot position out of range\nNumBSplineCurveEval");
  const int p = d - 1;
  auto knot = [&](int k) { return span[static_cast<long>(k) * K + c - 1]; };
  const double lo = knot(p), hi = knot(p + 1);
  const double width = hi - lo;
  if (!(width > 0.0)) return Fail("Knot span of zero width\nNumBSplineCurveEval");
  double xe = x;
  int orders = b;
  if (x < 0.0 || x > 1.0) {
    if (ext == 1) return Fail("Parameter outside the span, extrapolation not allowed\nNumBSplineCurveEval");
    xe = x < 0.0 ? 0.0 : 1.0;
    // Outside the span the number of derivatives follows the extrapolation flag, not b, because
    // they are the terms of the Taylor series at the nearer end. Those not computed stay zero:
    // flag 2 and x = 1.2 give P0 + 0.2 * P1 taken at x = 1.
    orders = ext < d ? ext : d;
  }
  const int comps = e == 0 ? 3 : 4;
  const double u = (1.0 - xe) * lo + xe * hi;
  double res[5][4] = {};
  double Q[kMaxOrder][4];
  for (int k = 0; k < orders; ++k) {
    if (k > p) break;  // derivatives above the degree vanish
    for (int j = 0; j <= p; ++j) {
      const double* r = span + static_cast<long>(j) * K;
      if (e == 1) {
        const double w = r[3];
        Q[j][0] = r[0] * w;
        Q[j][1] = r[1] * w;
        Q[j][2] = r[2] * w;
        Q[j][3] = w;
      } else {
        Q[j][0] = r[0];
        Q[j][1] = r[1];
        Q[j][2] = r[2];
        Q[j][3] = e == 0 ? 1.0 : r[3];
      }
    }
    for (int lev = 1; lev <= p; ++lev) {
      const bool diff = lev > p - k;
      // Descending j keeps Q[j - 1] at the previous level until it has been used.
      for (int j = p; j >= lev; --j) {
        // The largest knot index is 2 * p, reached at j = p on level 1, which is why 2 * order - 1
        // records must be readable.
        const double ta = knot(j), tb = knot(j + 1 + p - lev);
        const double den = tb - ta;
        if (!(den > 0.0)) return Fail("Knot difference not positive\nNumBSplineCurveEval");
        if (diff) {
          for (int m = 0; m < 4; ++m) Q[j][m] = (Q[j][m] - Q[j - 1][m]) / den;
        } else {
          const double a = (u - ta) / den;
          // With knots in order u lies between ta and tb, so a weight outside [0, 1] reveals knots
          // that decrease.
          if (a < 0.0 || a > 1.0) return Fail("Blending weight outside [0, 1]\nNumBSplineCurveEval");
          for (int m = 0; m < 4; ++m) Q[j][m] = (1.0 - a) * Q[j - 1][m] + a * Q[j][m];
        }
      }
    }
    // The factor is p * (p - 1) * ... with k terms, times width once per derivative to change from
    // the knot to the local parameter. A cubic with k = 2 and width 2 gets (3 * 2) * (2 * 2) = 24.
    double f = 1.0;
    for (int m = 1; m <= k; ++m) f *= static_cast<double>(d - m) * width;
    for (int m = 0; m < 4; ++m) res[k][m] = f * Q[p][m];
  }
  if (e == 0)
    for (int k = 0; k < 5; ++k) res[k][3] = k == 0 ? 1.0 : 0.0;
  if (xe != x) {
    const double q = x - xe;
    for (int m = 0; m < comps; ++m) {
      const double P0 = res[0][m], P1 = res[1][m], P2 = res[2][m], P3 = res[3][m];
      res[0][m] = P0 + q * (P1 + q * (P2 / 2.0 + q * P3 / 6.0));
      res[1][m] = P1 + q * (P2 + q * P3 / 2.0);
      res[2][m] = P2 + q * P3;
    }
  }
  std::memcpy(out, res, sizeof(double) * 4 * static_cast<size_t>(b));
  if (withParam) {
    out[4 * b] = (1.0 - x) * lo + x * hi;
    out[4 * b + 1] = lo;
    out[4 * b + 2] = hi;
  }
  return 0;
}

// Reduces the patch to curves. Evaluating the columns at t leaves a row of control points along u,
// whose curve gives the u derivatives; the same with the roles swapped gives the v derivatives.
// The mixed derivative takes a third round.
int BSplineSurfaceEval(double* out, int withParam, int du, int dv, int duv, int extU, int extV,
                       int lu, int K, int ou, int ov, const double* uv, const double* first) {
  if (du < 1 || du > 5 || dv < 1 || dv > 5) return Fail("Orders out of 1..5\nNumBSplineSurfaceEval");
  if (duv != 0 && duv != 1) return Fail("Mixed flag out of range\nNumBSplineSurfaceEval");
  if (duv == 1 && (du < 2 || dv < 2)) return Fail("Mixed derivative needs first derivatives\nNumBSplineSurfaceEval");
  if (ou < 2 || ou > kMaxOrder || ov < 2 || ov > kMaxOrder) return Fail("Order out of 2..51\nNumBSplineSurfaceEval");
  if (K != 5 && K != 6) return Fail("Record size must be 5 or 6\nNumBSplineSurfaceEval");
  if (lu < 2 * ou - 1) return Fail("Row shorter than the span needs\nNumBSplineSurfaceEval");
  const int e = K == 6 ? 1 : 0;
  const int cu = K - 1, cv = K;
  const long row = static_cast<long>(lu) * K;
  const int nu = 2 * ou - 1, nv = 2 * ov - 1;
  const double s = uv[0], t = uv[1];
  // Homogeneous intermediate records: wx, wy, wz, w, knot.
  static double tmp[2 * kMaxOrder][5];
  double Au[5][4], Av[5][4], buf[5 * 4 + 3];

  // Columns along v (value), then along u with du orders.
  for (int i = 0; i < nu; ++i) {
    if (i < ou) {
      // Passing a whole row as the record size makes the curve routine step from row to row, that
      // is along v.
      if (BSplineCurveEval(buf, 0, 1, extV, ov, e, static_cast<int>(row), cv, t, first + i * K))
        return 1;
      std::memcpy(tmp[i], buf, 4 * sizeof(double));
    } else {
      std::memset(tmp[i], 0, 4 * sizeof(double));
    }
    tmp[i][4] = first[i * K + cu - 1];
  }
  // Type -1, because the columns already delivered weighted coordinates and must not be multiplied
  // by the weight again.
  if (BSplineCurveEval(buf, 1, du, extU, ou, -1, 5, 5, s, tmp[0])) return 1;
  std::memcpy(Au, buf, sizeof(double) * 4 * du);
  const double pu[3] = {buf[4 * du], buf[4 * du + 1], buf[4 * du + 2]};
  // Rows along u (value), then along v with dv orders.
  for (int j = 0; j < nv; ++j) {
    if (j < ov) {
      if (BSplineCurveEval(buf, 0, 1, extU, ou, e, K, cu, s, first + j * row)) return 1;
      std::memcpy(tmp[j], buf, 4 * sizeof(double));
    } else {
      std::memset(tmp[j], 0, 4 * sizeof(double));
    }
    tmp[j][4] = first[j * row + cv - 1];
  }
  if (BSplineCurveEval(buf, 1, dv, extV, ov, -1, 5, 5, t, tmp[0])) return 1;
  std::memcpy(Av, buf, sizeof(double) * 4 * dv);
  const double pv[3] = {buf[4 * dv], buf[4 * dv + 1], buf[4 * dv + 2]};
  double Auv[4] = {0, 0, 0, 0};
  if (duv) {
    // First u-derivatives of the rows combined along v.
    for (int j = 0; j < nv; ++j) {
      if (j < ov) {
        if (BSplineCurveEval(buf, 0, 2, extU, ou, e, K, cu, s, first + j * row)) return 1;
        std::memcpy(tmp[j], buf + 4, 4 * sizeof(double));
      } else {
        std::memset(tmp[j], 0, 4 * sizeof(double));
      }
      tmp[j][4] = first[j * row + cv - 1];
    }
    if (BSplineCurveEval(buf, 0, 2, extV, ov, -1, 5, 5, t, tmp[0])) return 1;
    std::memcpy(Auv, buf + 4, sizeof Auv);
  }
  V3 Cu[5], Cv[5];
  if (!Cartesian(Au, du, Cu) || !Cartesian(Av, dv, Cv))
    return Fail("Weight not positive\nNumBSplineSurfaceEval");
  int o = 0;
  St(out, Cu[0]);
  // Cv[0] is the same point as Cu[0] and is left out, so the order is P, the u derivatives, the v
  // derivatives, then the mixed one.
  o = 3;
  for (int k = 1; k < du; ++k, o += 3) St(out + o, Cu[k]);
  for (int k = 1; k < dv; ++k, o += 3) St(out + o, Cv[k]);
  if (duv) {
    const double w = Au[0][3];
    const V3 C = Cu[0];
    const V3 a{Auv[0], Auv[1], Auv[2]};
    // A_uv = w * C_uv + w_u * C_v + w_v * C_u + w_uv * C, solved for C_uv. It needs both first
    // derivatives, hence the check of du and dv at the top.
    St(out + o, (1.0 / w) * (a - Auv[3] * C - Au[1][3] * Cv[1] - Av[1][3] * Cu[1]));
    o += 3;
  }
  if (withParam) {
    out[o] = pu[0];
    out[o + 1] = pu[1];
    out[o + 2] = pu[2];
    out[o + 3] = pv[0];
    out[o + 4] = pv[1];
    out[o + 5] = pv[2];
  }
  return 0;
}

// Picks a number of pieces for each span from its fourth derivative, then writes point, derivative
// and knot parameter at the piece ends. spans needs room for up to L - 2 * M entries, and
// *capacity changes only on success.
int NurbsCurveTab(int* capacity, double* out, int M, int L, const double* rec, double tol,
                  int32_t* spans) {
  const int cap = *capacity;
  if (cap < 2) return Fail("Result field too small\nNumNurbsCurveTab");
  if (M < 1 || M > 50) return Fail("Degree out of 1..50\nNumNurbsCurveTab");
  if (L < 2 * (M + 1)) return Fail("Knot count does not match the degree\nNumNurbsCurveTab");
  if (tol < 0.0001) return Fail("Tolerance below 0.0001\nNumNurbsCurveTab");
  for (int i = 1; i <= L - M - 1; ++i)
    if (!(rec[(i - 1) * 5 + 3] > 0.0)) return Fail("Weight not positive\nNumNurbsCurveTab");
  auto knot = [&](int j) { return rec[(j - 1) * 5 + 4]; };
  const int nb = SpanBoundaries(knot, M, M + 1, L - M, spans, "Knots decrease\nNumNurbsCurveTab");
  if (nb < 0) return 1;
  if (nb < 2) return Fail("Degenerate curve: no knot span\nNumNurbsCurveTab");
  int count = 0;
  for (int sp = 0; sp + 1 < nb; ++sp) {
    const double* first = rec + static_cast<long>(spans[sp] - 1) * 5;
    // Fourth derivative along the span decides the subdivisions.
    double d4 = 0.0;
    double x = 0.0;
    for (;;) {
      double r[5][4];
      if (BSplineCurveEval(&r[0][0], 0, 5, 1, M + 1, 1, 5, 5, x, first)) return 1;
      V3 C[5];
      if (!Cartesian(r, 5, C)) return Fail("Weight not positive\nNumNurbsCurveTab");
      const double l = Len(C[4]);
      if (l > d4) d4 = l;
      // The exact comparison relies on Asshg landing on 1.0 itself at the end of its walk.
      if (x == 1.0) break;
      if (Asshg(0, &x, 0.0, 1.0, 0.1)) return 1;
    }
    const int k = Subdivisions(d4, 384.0, tol);
    const bool last = sp + 2 == nb;
    // A span leaves out its end, which the next span writes as its start; only the last span adds
    // it. Two spans of 3 and 4 pieces give 3 + 5 = 8 nodes.
    const int samples = k + (last ? 1 : 0);
    // Slightly more than 1 / k, so that k steps cover the span in spite of rounding: k = 4 gives
    // 0.251, or 1.004 in total.
    const double step = std::fmin(1.0 / k + 0.001, 1.0);
    x = 0.0;
    for (int m = 0; m < samples; ++m) {
      if (m > 0 && Asshg(1, &x, 0.0, 1.0, step)) return 1;
      if (count >= cap) return Fail("Result field exhausted\nNumNurbsCurveTab");
      double r[2 * 4 + 3];
      if (BSplineCurveEval(r, 1, 2, 1, M + 1, 1, 5, 5, x, first)) return 1;
      const double w = r[3];
      if (!(w > 0.0)) return Fail("Weight not positive (degenerate)\nNumNurbsCurveTab");
      const double width = r[10] - r[9];
      if (!(width * w > 0.0)) return Fail("Parameter not increasing\nNumNurbsCurveTab");
      double* o = out + 7 * count;
      const V3 P{r[0] / w, r[1] / w, r[2] / w};
      St(o, P);
      // Quotient rule for the first derivative; the division by width turns it from the local
      // parameter to the knot parameter stored in o[6].
      St(o + 3, (1.0 / (width * w)) * (V3{r[4], r[5], r[6]} - r[7] * P));
      o[6] = r[8];
      ++count;
    }
  }
  *capacity = count;
  return 0;
}

// Chooses a number of pieces for each span in u and in v, then evaluates nodes on the resulting
// rectangular grid. On success *capacity is the number of nodes per row and *countV the number of
// rows, so the total is their product.
int NurbsSurfaceTab(int* capacity, int* countV, double* out, int N, int M, int KU, int KV,
                    const double* grid, int32_t* spU, int32_t* spV, double tol) {
  const int cap = *capacity;
  if (cap < 4) return Fail("Result field too small\nNumNurbsSurfaceTab");
  if (N < 1 || N > 50 || M < 1 || M > 50) return Fail("Degree out of 1..50\nNumNurbsSurfaceTab");
  if (KU < 2 * N + 2 || KV < 2 * M + 2) return Fail("Knot count does not match the degree\nNumNurbsSurfaceTab");
  if (tol < 0.0001) return Fail("Tolerance below 0.0001\nNumNurbsSurfaceTab");
  auto at = [&](int i, int j) { return grid + (static_cast<long>(j - 1) * KU + (i - 1)) * 6; };
  for (int j = 1; j <= KV - M - 1; ++j)
    for (int i = 1; i <= KU - N - 1; ++i)
      if (!(at(i, j)[3] > 0.0)) return Fail("Weight not positive\nNumNurbsSurfaceTab");
  const int nbu = SpanBoundaries([&](int i) { return at(i, 1)[4]; }, N, N + 1, KU - N, spU + 1,
                                 "Knots decrease\nNumNurbsSurfaceTab");
  if (nbu < 0) return 1;
  const int nbv = SpanBoundaries([&](int j) { return at(1, j)[5]; }, M, M + 1, KV - M, spV + 1,
                                 "Knots decrease\nNumNurbsSurfaceTab");
  if (nbv < 0) return 1;
  spU[0] = nbu;
  spV[0] = nbv;
  if (nbu < 2 || nbv < 2) return Fail("Degenerate surface: no knot span\nNumNurbsSurfaceTab");
  const int nsu = nbu - 1, nsv = nbv - 1;
  std::vector<int> subU(nsu, 1), subV(nsv, 1);
  auto firstRec = [&](int su, int sv) { return at(spU[1 + su], spV[1 + sv]); };
  for (int sv = 0; sv < nsv; ++sv)
    for (int su = 0; su < nsu; ++su) {
      const double* first = firstRec(su, sv);
      for (int dir = 0; dir < 2; ++dir) {
        // dir 0: along u at v = 0 (and 1 on the last v span); dir 1 along v.
        const bool lastOther = dir == 0 ? sv + 1 == nsv : su + 1 == nsu;
        double d4 = 0.0;
        // An inner edge is edge 0 of the next patch and is sampled there; only the last patch in
        // that direction looks at its far edge.
        for (int edge = 0; edge < (lastOther ? 2 : 1); ++edge) {
          double x = 0.0;
          for (;;) {
            double uv[2] = {dir == 0 ? x : double(edge), dir == 0 ? double(edge) : x};
            double r[5 * 3 + 3 * 4 + 6];
            const int st = dir == 0 ? BSplineSurfaceEval(r, 0, 5, 1, 0, 1, 1, KU, 6, N + 1, M + 1, uv, first)
                                    : BSplineSurfaceEval(r, 0, 1, 5, 0, 1, 1, KU, 6, N + 1, M + 1, uv, first);
            if (st) return 1;
            const double l = Len(Ld(r + 12));
            if (l > d4) d4 = l;
            if (x == 1.0) break;
            if (Asshg(0, &x, 0.0, 1.0, 0.1)) return 1;
          }
        }
        // 192 is half of 384, so each direction gets half the tolerance.
        const int n = Subdivisions(d4, 192.0, tol);
        int& keep = dir == 0 ? subU[su] : subV[sv];
        // The largest count over a whole strip of patches wins, since all rows must have equally
        // many nodes.
        if (n > keep) keep = n;
      }
    }
  long I = 1, J = 1;
  for (int su = 0; su < nsu; ++su) {
    I += subU[su];
    // Packs count and index: 3 pieces from control point 7 become 3007, and % 1000 gets the 7 back
    // later. firstRec reads the plain index, so this must come after the sampling. Even kTooMany
    // times 1000 fits in an int.
    spU[1 + su] = 1000 * subU[su] + spU[1 + su];
  }
  for (int sv = 0; sv < nsv; ++sv) {
    J += subV[sv];
    spV[1 + sv] = 1000 * subV[sv] + spV[1 + sv];
  }
  if (I * J > cap) return Fail("Result field too small\nNumNurbsSurfaceTab");
  *capacity = static_cast<int>(I);
  *countV = static_cast<int>(J);
  long row = 0;
  for (int sv = 0; sv < nsv; ++sv) {
    const int nv = subV[sv];
    const int samplesV = nv + (sv + 1 == nsv ? 1 : 0);
    double y = 0.0;
    for (int b = 0; b < samplesV; ++b, ++row) {
      if (b > 0 && Asshg(0, &y, 0.0, 1.0, std::fmin(1.0 / nv + 0.001, 1.0))) return 1;
      long col = 0;
      for (int su = 0; su < nsu; ++su) {
        const int nu = subU[su];
        const int samplesU = nu + (su + 1 == nsu ? 1 : 0);
        const double* first = at(spU[1 + su] % 1000, spV[1 + sv] % 1000);
        double x = 0.0;
        for (int a = 0; a < samplesU; ++a, ++col) {
          if (a > 0 && Asshg(0, &x, 0.0, 1.0, std::fmin(1.0 / nu + 0.001, 1.0))) return 1;
          const double uv[2] = {x, y};
          double r[4 * 3 + 6];
          if (BSplineSurfaceEval(r, 1, 2, 2, 1, 1, 1, KU, 6, N + 1, M + 1, uv, first)) return 1;
          const double wu = r[14] - r[13], wv = r[17] - r[16];
          if (!(wu > 0.0) || !(wv > 0.0)) return Fail("Knot span of zero width\nNumNurbsSurfaceTab");
          double* o = out + (row * I + col) * 14;
          St(o, Ld(r));
          // Chain rule from local to knot parameters: one division by a span width per derivative,
          // so the twist is divided by both.
          St(o + 3, (1.0 / wu) * Ld(r + 3));
          St(o + 6, (1.0 / wv) * Ld(r + 6));
          St(o + 9, (1.0 / (wu * wv)) * Ld(r + 9));
          o[12] = r[12];
          o[13] = r[15];
        }
      }
    }
  }
  return 0;
}

int SplineToBSpline(int n, const double* nodes, double* knots, double* weights, double* cp) {
  if (n < 2 || n > 5000) return Fail("Node count out of 2..5000\nNumSplineToBSpline");
  auto u = [&](int i) { return nodes[(i - 1) * 7 + 6]; };
  // Four copies at each end and two of each inner knot make 2n + 4 knots: the 2n control points
  // plus the order 4.
  int k = 0;
  for (int r = 0; r < 4; ++r) knots[k++] = u(1);
  for (int i = 2; i < n; ++i) {
    knots[k++] = u(i);
    knots[k++] = u(i);
  }
  for (int r = 0; r < 4; ++r) knots[k++] = u(n);
  for (int i = 0; i < 2 * n; ++i) weights[i] = 1.0;
  for (int i = 1; i <= n; ++i) {
    const V3 P = Ld(nodes + (i - 1) * 7), T = Ld(nodes + (i - 1) * 7 + 3);
    const int ip = i > 1 ? i - 1 : 1, in = i < n ? i + 1 : n;
    // The two control points lie a third of the neighbouring interval before and after the node
    // along its derivative. At the first and last node the missing neighbour is the node itself,
    // so that offset is zero and the curve starts and ends on a node. With nodes at u = 0 and 3
    // and T = (1, 0, 0), the second point is P + (1, 0, 0).
    St(cp + (2 * (i - 1)) * 3, P + ((u(ip) - u(i)) / 3.0) * T);
    St(cp + (2 * (i - 1) + 1) * 3, P + ((u(in) - u(i)) / 3.0) * T);
  }
  return 0;
}

int BicubicToBSpline(int p, int q, const double* nodes, double* ku, double* kv, double* weights,
                     double* cp) {
  auto node = [&](int i, int j) { return nodes + (static_cast<long>(j - 1) * p + (i - 1)) * 14; };
  int k = 0;
  // Knots come from the first row and the first column alone, so all rows must share the same u
  // values and all columns the same v values.
  for (int r = 0; r < 4; ++r) ku[k++] = node(1, 1)[12];
  for (int i = 2; i < p; ++i) {
    ku[k++] = node(i, 1)[12];
    ku[k++] = node(i, 1)[12];
  }
  for (int r = 0; r < 4; ++r) ku[k++] = node(p, 1)[12];
  k = 0;
  for (int r = 0; r < 4; ++r) kv[k++] = node(1, 1)[13];
  for (int j = 2; j < q; ++j) {
    kv[k++] = node(1, j)[13];
    kv[k++] = node(1, j)[13];
  }
  for (int r = 0; r < 4; ++r) kv[k++] = node(1, q)[13];
  const long cols = 2L * p;
  for (long i = 0; i < cols * 2 * q; ++i) weights[i] = 1.0;
  for (int j = 1; j <= q; ++j)
    for (int i = 1; i <= p; ++i) {
      const double* r = node(i, j);
      const V3 P = Ld(r), Pu = Ld(r + 3), Pv = Ld(r + 6), Puv = Ld(r + 9);
      for (int b = 0; b < 2; ++b)
        for (int a = 0; a < 2; ++a) {
          const int io = a == 0 ? (i > 1 ? i - 1 : 1) : (i < p ? i + 1 : p);
          const int jo = b == 0 ? (j > 1 ? j - 1 : 1) : (j < q ? j + 1 : q);
          const double du = (node(io, j)[12] - r[12]) / 3.0;
          const double dv = (node(i, jo)[13] - r[13]) / 3.0;
          // Control points run along u fastest, 2p to a row: for p = 3, node (2, 1) with a = 1 and
          // b = 0 is entry 3.
          const long idx = (2L * (j - 1) + b) * cols + 2L * (i - 1) + a;
          // The curve rule applied in both directions: the twist enters with du * dv, and a
          // missing neighbour makes du or dv zero.
          St(cp + idx * 3, P + du * Pu + dv * (Pv + du * Puv));
        }
    }
  return 0;
}

}  // namespace vexo::numeric

using namespace vexo::numeric;

int NumBSplineCurveEval(double* out, int withParam, int orders, int extrapolation, int order,
                        int type, int recordSize, int knotPos, double x, const double* span) {
  // The guard is taken only in these outer functions. The inner ones call each other freely,
  // because a second guard within one call would abort the process.
  CallGuard guard;
  return BSplineCurveEval(out, withParam, orders, extrapolation, order, type, recordSize,
                          knotPos, x, span);
}
int NumBSplineSurfaceEval(double* out, int withParam, int du, int dv, int duv,
                          int extrapolationU, int extrapolationV, int lu, int k, int orderU,
                          int orderV, const double* uv, const double* first) {
  // The guard also keeps a second caller away from the static tmp array.
  CallGuard guard;
  return BSplineSurfaceEval(out, withParam, du, dv, duv, extrapolationU, extrapolationV, lu, k,
                            orderU, orderV, uv, first);
}
int NumNurbsCurveTab(int* capacity, double* out, int degree, int nKnots, const double* records,
                     double tolerance, int32_t* spans) {
  CallGuard guard;
  return NurbsCurveTab(capacity, out, degree, nKnots, records, tolerance, spans);
}
int NumNurbsSurfaceTab(int* capacity, int* countV, double* out, int degreeU, int degreeV,
                       int ku, int kv, const double* grid, int32_t* spansU, int32_t* spansV,
                       double tolerance) {
  CallGuard guard;
  return NurbsSurfaceTab(capacity, countV, out, degreeU, degreeV, ku, kv, grid, spansU, spansV,
                         tolerance);
}
int NumSplineToBSpline(int n, const double* nodes, double* knots, double* weights,
                       double* control) {
  CallGuard guard;
  return SplineToBSpline(n, nodes, knots, weights, control);
}
int NumBicubicToBSpline(int p, int q, const double* nodes, double* knotsU, double* knotsV,
                        double* weights, double* control) {
  CallGuard guard;
  return BicubicToBSpline(p, q, nodes, knotsU, knotsV, weights, control);
}

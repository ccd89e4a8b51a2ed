// B-spline and NURBS evaluation, tabulation into Hermite nodes and the exact
// conversion back, checked against circles, cylinders and hand values.
#include "geometry/numeric/numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

const double kW = std::sqrt(0.5);

// Quarter of the unit circle as a rational quadratic, split at knot 0.5 by
// knot insertion (the curve stays exactly the circle): records x, y, z,
// weight, knot.
std::vector<double> QuarterCircle() {
  const double w = (1 + kW) / 2;
  return {1, 0,                 0, 1, 0,    //
          1, kW / (1 + kW),     0, w, 0,    //
          kW / (1 + kW), 1,     0, w, 0,    //
          0, 1,                 0, 1, 0.5,  //
          0, 0,                 0, 0, 1,    //
          0, 0,                 0, 0, 1,    //
          0, 0,                 0, 0, 1};
}

TEST(NumericNurbs, RationalCircleTabulatesOntoTheCircle) {
  for (double tol : {0.01, 0.001, 0.0001}) {
    std::vector<double> rec = QuarterCircle();
    std::vector<NumCurveNode> out(200);
    int32_t spans[7];
    int n = 200;
    ASSERT_EQ(NumNurbsCurveTab(&n, &out[0].x, 2, 7, rec.data(), tol, spans), 0);
    EXPECT_EQ(spans[0], 1);  // boundaries as first control point of a span
    EXPECT_EQ(spans[1], 2);
    ASSERT_GE(n, 3);
    EXPECT_NEAR(out[0].x, 1, 1e-15);
    EXPECT_NEAR(out[n - 1].y, 1, 1e-15);
    EXPECT_EQ(out[n - 1].u, 1.0);
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(std::hypot(out[i].x, out[i].y), 1.0, 1e-14);
      // The derivative is tangent to the circle.
      EXPECT_NEAR(out[i].x * out[i].tx + out[i].y * out[i].ty, 0, 1e-12);
      if (i > 0) {
        EXPECT_GT(out[i].u, out[i - 1].u);
      }
    }
    // Between the nodes the Hermite curve stays within the tolerance.
    int32_t ctl[7] = {1, 11, 7, n, 1, 30, 0};
    double worst = 0;
    for (double t = 1; t <= n; t += 0.05) {
      double p[3] = {t, 0, 0}, q[3];
      ASSERT_EQ(INKM(q, ctl, p, &out[0].x), 0);
      worst = std::fmax(worst, std::fabs(std::hypot(q[0], q[1]) - 1));
    }
    EXPECT_LT(worst, tol) << tol;
  }
}

TEST(NumericNurbs, CurveTabulationLimits) {
  // A straight cubic of one span: one subdivision, two records.
  std::vector<double> line = {0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 2, 0, 0, 1, 0, 3, 0, 0, 1, 0,
                              0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::vector<double> out(7 * 10);
  int32_t spans[8];
  int n = 10;
  ASSERT_EQ(NumNurbsCurveTab(&n, out.data(), 3, 8, line.data(), 0.001, spans), 0);
  ASSERT_EQ(n, 2);
  EXPECT_DOUBLE_EQ(out[7], 3.0);
  EXPECT_DOUBLE_EQ(out[3], 3.0);  // derivative by the knot parameter
  // A weight of 0 fails before anything is evaluated.
  std::vector<double> zero = line;
  zero[5 + 3] = 0;
  n = 10;
  EXPECT_EQ(NumNurbsCurveTab(&n, out.data(), 3, 8, zero.data(), 0.001, spans), 1);
  // Interior knot multiplicity: 2 is accepted on a cubic, 3 is a kink.
  auto cubic = [](std::vector<double> knots) {
    std::vector<double> r;
    const int cps = static_cast<int>(knots.size()) - 4;
    for (size_t i = 0; i < knots.size(); ++i) {
      const bool cp = static_cast<int>(i) < cps;
      r.insert(r.end(), {cp ? double(i) : 0, cp ? std::sin(double(i)) : 0, 0, cp ? 1.0 : 0.0,
                         knots[i]});
    }
    return r;
  };
  auto two = cubic({0, 0, 0, 0, .5, .5, 1, 1, 1, 1});
  n = 50;
  std::vector<double> big(7 * 50);
  EXPECT_EQ(NumNurbsCurveTab(&n, big.data(), 3, 10, two.data(), 0.001, spans), 0);
  auto three = cubic({0, 0, 0, 0, .5, .5, .5, 1, 1, 1, 1});
  n = 50;
  int32_t sp3[11];
  EXPECT_EQ(NumNurbsCurveTab(&n, big.data(), 3, 11, three.data(), 0.001, sp3), 1);
  auto decreasing = cubic({0, 0, 0, 0, .7, .5, 1, 1, 1, 1});
  n = 50;
  EXPECT_EQ(NumNurbsCurveTab(&n, big.data(), 3, 10, decreasing.data(), 0.001, spans), 1);
  n = 50;
  EXPECT_EQ(NumNurbsCurveTab(&n, big.data(), 3, 10, two.data(), 0.00001, spans), 1);
  n = 50;
  EXPECT_EQ(NumNurbsCurveTab(&n, big.data(), 0, 10, two.data(), 0.001, spans), 1);
  n = 1;
  EXPECT_EQ(NumNurbsCurveTab(&n, big.data(), 3, 10, two.data(), 0.001, spans), 1);
  n = 2;  // two spans need three records
  EXPECT_EQ(NumNurbsCurveTab(&n, big.data(), 3, 10, two.data(), 0.001, spans), 1);
}

TEST(NumericNurbs, SpanEvaluationAndExtrapolation) {
  // A straight cubic span from x = 0 to x = 3 (one control point a unit).
  const double span[8 * 4] = {0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0,
                              0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  double out[4 * 5 + 3];
  ASSERT_EQ(NumBSplineCurveEval(out, 1, 2, 1, 4, 0, 4, 4, 0.5, span), 0);
  EXPECT_DOUBLE_EQ(out[0], 1.5);
  EXPECT_DOUBLE_EQ(out[4], 3.0);  // d/dx of the local parameter
  EXPECT_DOUBLE_EQ(out[8], 0.5);
  EXPECT_EQ(NumBSplineCurveEval(out, 0, 2, 1, 4, 0, 4, 4, 1.5, span), 1);
  ASSERT_EQ(NumBSplineCurveEval(out, 0, 2, 2, 4, 0, 4, 4, 1.5, span), 0);
  EXPECT_DOUBLE_EQ(out[0], 4.5);
  EXPECT_DOUBLE_EQ(out[4], 3.0);
  EXPECT_EQ(NumBSplineCurveEval(out, 0, 6, 2, 4, 0, 4, 4, 0.5, span), 1);
  EXPECT_EQ(NumBSplineCurveEval(out, 0, 2, 2, 52, 0, 4, 4, 0.5, span), 1);
  EXPECT_EQ(NumBSplineCurveEval(out, 0, 2, 2, 4, 1, 4, 4, 0.5, span), 1);  // c < |e| + 4
}

TEST(NumericNurbs, HermiteSplineConvertsExactlyToCubicBSpline) {
  std::vector<NumCurveNode> two = {{0, 0, 0, 1, 0, 0, 0}, {3, 3, 0, 0, 1, 0, 6}};
  double knots[8], w[4], cp[12];
  ASSERT_EQ(NumSplineToBSpline(2, &two[0].x, knots, w, cp), 0);
  const double wantKnots[8] = {0, 0, 0, 0, 6, 6, 6, 6};
  const double wantCp[12] = {0, 0, 0, 2, 0, 0, 3, 1, 0, 3, 3, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(knots[i], wantKnots[i]);
  for (int i = 0; i < 12; ++i) EXPECT_DOUBLE_EQ(cp[i], wantCp[i]);
  EXPECT_EQ(w[3], 1.0);
  EXPECT_EQ(NumSplineToBSpline(1, &two[0].x, knots, w, cp), 1);

  // A fitted circle spline and its B-spline agree everywhere.
  const int n = 7;
  std::vector<NumCurveNode> c(n);
  for (int i = 0; i < n; ++i)
    c[i] = {2 * std::cos(i * 0.4), 2 * std::sin(i * 0.4), 0.3 * i, 0, 0, 0, 0};
  const int32_t lr[4] = {1, 4, 7, 7};
  ASSERT_EQ(STAFM2(0, n, lr, -1, &c[0].x), 0);
  std::vector<double> kn(2 * n + 4), wt(2 * n), pts(6 * n);
  ASSERT_EQ(NumSplineToBSpline(n, &c[0].x, kn.data(), wt.data(), pts.data()), 0);
  // Records x, y, z, weight, knot; the span of node interval i starts at
  // control point 2(i - 1).
  std::vector<double> rec((2 * n + 4) * 5, 0.0);
  for (int k = 0; k < 2 * n + 4; ++k) {
    if (k < 2 * n) {
      rec[k * 5] = pts[3 * k];
      rec[k * 5 + 1] = pts[3 * k + 1];
      rec[k * 5 + 2] = pts[3 * k + 2];
      rec[k * 5 + 3] = 1;
    }
    rec[k * 5 + 4] = kn[k];
  }
  int32_t ctl[7] = {1, 12, 7, n, 1, 30, 0};
  for (int i = 1; i < n; ++i)
    for (double s : {0.0, 0.3, 0.77, 0.999}) {
      double p[3] = {i + s, 0, 0}, h[6], b[4 * 2];
      ASSERT_EQ(INKM(h, ctl, p, &c[0].x), 0);
      ASSERT_EQ(NumBSplineCurveEval(b, 0, 2, 1, 4, 1, 5, 5, s, &rec[(2 * (i - 1)) * 5]), 0);
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(b[k] / b[3], h[k], 1e-12) << i << " " << s;
        EXPECT_NEAR(b[4 + k], h[3 + k], 1e-12) << i << " " << s;
      }
    }
}

// Grid helpers for the surfaces.
std::vector<NumSurfaceNode> CylinderGrid(int nu, int nv) {
  std::vector<NumSurfaceNode> g(static_cast<size_t>(nu) * nv);
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      const double a = 1.5 * i / (nu - 1);
      g[j * nu + i] = {2 * std::cos(a), 2 * std::sin(a), 5.0 * j / (nv - 1), 0, 0, 0, 0,
                       0, 0, 0, 0, 0, 0, 0};
    }
  return g;
}

TEST(NumericNurbs, BicubicGridConvertsExactlyToBSplineSurface) {
  const int p = 5, q = 3;
  auto g = CylinderGrid(p, q);
  ASSERT_EQ(NumSurfaceBuild(p, q, 0, &g[0].x), 0);
  std::vector<double> ku(2 * p + 4), kv(2 * q + 4), w(4 * p * q), cp(12 * p * q);
  ASSERT_EQ(NumBicubicToBSpline(p, q, &g[0].x, ku.data(), kv.data(), w.data(), cp.data()), 0);
  // Records x, y, z, u knot, v knot: (2p + 4) per row, 2q + 4 rows.
  const int lu = 2 * p + 4, lv = 2 * q + 4;
  std::vector<double> rec(static_cast<size_t>(lu) * lv * 5, 0.0);
  for (int j = 0; j < lv; ++j)
    for (int i = 0; i < lu; ++i) {
      double* r = &rec[(j * lu + i) * 5];
      if (i < 2 * p && j < 2 * q)
        for (int k = 0; k < 3; ++k) r[k] = cp[(j * 2 * p + i) * 3 + k];
      r[3] = ku[i];
      r[4] = kv[j];
    }
  int32_t c[8] = {1, 1, 22, 14, p, q, 42, 0};
  for (int i = 1; i < p; ++i)
    for (int j = 1; j < q; ++j)
      for (double s : {0.0, 0.4, 0.999})
        for (double t : {0.0, 0.65, 0.999}) {
          double par[6] = {i + s, j + t, 0, 0, 0, 0}, h[9], b[12];
          ASSERT_EQ(NumSurfaceEval(h, c, par, &g[0].x), 0);
          const double uv[2] = {s, t};
          ASSERT_EQ(NumBSplineSurfaceEval(b, 0, 2, 2, 1, 1, 1, lu, 5, 4, 4, uv,
                                          &rec[((2 * (j - 1)) * lu + 2 * (i - 1)) * 5]),
                    0);
          for (int k = 0; k < 9; ++k) EXPECT_NEAR(b[k], h[k], 1e-11) << i << j << s << t << k;
        }
}

TEST(NumericNurbs, RationalCylinderTabulatesOntoTheCylinder) {
  // Quarter circle (degree 2) times a straight line (degree 1): records x, y,
  // z, weight, u knot, v knot; 6 u knots per row, 4 rows of v knots.
  const double uk[6] = {0, 0, 0, 1, 1, 1}, vk[4] = {0, 0, 2, 2};
  const double cx[3] = {1, 1, 0}, cy[3] = {0, 1, 1}, cw[3] = {1, kW, 1};
  std::vector<double> grid(6 * 4 * 6, 0.0);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 6; ++i) {
      double* r = &grid[(j * 6 + i) * 6];
      if (i < 3 && j < 2) {
        r[0] = 3 * cx[i];
        r[1] = 3 * cy[i];
        r[2] = 4.0 * j;
        r[3] = cw[i];
      }
      r[4] = uk[i];
      r[5] = vk[j];
    }
  int32_t su[7], sv[5];
  int cap = 400, nv = 0;
  std::vector<NumSurfaceNode> out(400);
  ASSERT_EQ(NumNurbsSurfaceTab(&cap, &nv, &out[0].x, 2, 1, 6, 4, grid.data(), su, sv, 0.001), 0);
  const int nu = cap;
  ASSERT_GE(nu, 3);
  EXPECT_EQ(nv, 2);  // a straight direction needs one subdivision
  EXPECT_EQ(su[0], 2);
  EXPECT_EQ(sv[1] % 1000, 1);
  EXPECT_EQ(su[1] / 1000, nu - 1);
  int32_t c[8] = {1, 1, 22, 14, nu, nv, 42, 0};
  double worst = 0;
  for (double u = 1; u <= nu; u += 0.1)
    for (double v = 1; v <= nv; v += 0.25) {
      double par[6] = {u, v, 0, 0, 0, 0}, e[9];
      ASSERT_EQ(NumSurfaceEval(e, c, par, &out[0].x), 0);
      worst = std::fmax(worst, std::fabs(std::hypot(e[0], e[1]) - 3));
      EXPECT_NEAR(e[2], 4.0 * (v - 1), 1e-9);
    }
  EXPECT_LT(worst, 0.001);
  // A zero weight fails.
  grid[(0 * 6 + 1) * 6 + 3] = 0;
  cap = 400;
  EXPECT_EQ(NumNurbsSurfaceTab(&cap, &nv, &out[0].x, 2, 1, 6, 4, grid.data(), su, sv, 0.001), 1);
}

}  // namespace

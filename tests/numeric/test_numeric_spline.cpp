// Interpolating spline curves checked against circles, lines and hand values.
#include "geometry/numeric/numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int32_t kLR[4] = {1, 4, 7, 7};

std::vector<NumCurveNode> CircleNodes(int n, double r, double arc) {
  std::vector<NumCurveNode> v(n);
  for (int i = 0; i < n; ++i) {
    const double a = arc * i / (n - 1);
    v[i] = {r * std::cos(a), r * std::sin(a), 0, 0, 0, 0, 0};
  }
  return v;
}

double* D(std::vector<NumCurveNode>& v) { return &v[0].x; }

TEST(NumericSpline, CircleNodesGetCircleTangentsAndArcLengths) {
  // Interior nodes get the circle's tangent exactly (the rule is symmetric
  // for equal chords); the two nodes at each end follow a one-sided rule and
  // are within endTol radians. Parameters and the curve between nodes are
  // checked against the arc length and the radius.
  struct Case {
    int n;
    double r, arc, endTol, lengthTol;
  } cases[] = {
      {9, 1.0, M_PI, 3e-3, 2e-4},
      {17, 10.0, 2 * M_PI * 0.95, 3e-3, 2e-4},
      {33, 250.0, M_PI / 2, 3e-3, 1e-5},
  };
  for (const Case& c : cases) {
    auto v = CircleNodes(c.n, c.r, c.arc);
    ASSERT_EQ(STAFM2(0, c.n, kLR, -1, D(v)), 0);
    for (int i = 0; i < c.n; ++i) {
      const double a = c.arc * i / (c.n - 1);
      const bool nearEnd = i < 2 || i > c.n - 3;
      const double tol = nearEnd ? c.endTol : 1e-12;
      EXPECT_NEAR(v[i].tx, -std::sin(a), tol) << c.n << " node " << i;
      EXPECT_NEAR(v[i].ty, std::cos(a), tol) << c.n << " node " << i;
      EXPECT_NEAR(std::hypot(v[i].tx, v[i].ty), 1.0, 1e-12);
      EXPECT_NEAR(v[i].u, c.r * a, c.lengthTol * c.r * c.arc) << c.n << " node " << i;
    }
    int32_t ctl[7] = {1, 11, 7, c.n, 1, 30, 0};
    for (double t = 1; t <= c.n; t += 0.125) {
      double p[3] = {t, 0, 0}, out[3];
      ASSERT_EQ(INKM(out, ctl, p, D(v)), 0);
      EXPECT_NEAR(std::hypot(out[0], out[1]) / c.r, 1.0, 3 * c.lengthTol) << t;
    }
  }
}

TEST(NumericSpline, TwoNodesAndStraightLinesGiveChords) {
  std::vector<NumCurveNode> v = {{1, 2, 3, 0, 0, 0, 0}, {4, 6, 3, 0, 0, 0, 0}};
  ASSERT_EQ(STAFM2(0, 2, kLR, -1, D(v)), 0);
  for (auto& n : v) {
    EXPECT_DOUBLE_EQ(n.tx, 0.6);
    EXPECT_DOUBLE_EQ(n.ty, 0.8);
  }
  EXPECT_DOUBLE_EQ(v[1].u, 5.0);
  std::vector<NumCurveNode> line(6);
  for (int i = 0; i < 6; ++i) line[i] = {double(i * i), 2.0 * i * i, 0, 0, 0, 0, 0};
  ASSERT_EQ(STAFM2(0, 6, kLR, -1, D(line)), 0);
  for (auto& n : line) {
    EXPECT_NEAR(n.tx, 1 / std::sqrt(5.0), 1e-14);
    EXPECT_NEAR(n.ty, 2 / std::sqrt(5.0), 1e-14);
  }
  EXPECT_NEAR(line[5].u, 25 * std::sqrt(5.0), 1e-12);
}

TEST(NumericSpline, PresetTangentKeepsItsDirection) {
  auto v = CircleNodes(5, 1.0, M_PI / 2);
  v[2].tx = 3;  // a tangent the fit must keep (normalised)
  v[2].ty = 0;
  ASSERT_EQ(STAFM2(0, 5, kLR, -1, D(v)), 0);
  EXPECT_DOUBLE_EQ(v[2].tx, 1.0);
  EXPECT_DOUBLE_EQ(v[2].ty, 0.0);
  EXPECT_NEAR(std::hypot(v[1].tx, v[1].ty), 1.0, 1e-12);
}

TEST(NumericSpline, LimitsAndFailures) {
  std::vector<NumCurveNode> v(1025);
  for (int i = 0; i < 1025; ++i) v[i] = {double(i), std::sin(i * 0.1), 0, 0, 0, 0, 0};
  EXPECT_EQ(STAFM2(0, 1025, kLR, -1, D(v)), 1);
  EXPECT_EQ(STAFM2(0, 1024, kLR, -1, D(v)), 0);
  EXPECT_EQ(STAFM2(0, 1, kLR, -1, D(v)), 1);
  EXPECT_EQ(STAFM2(2, 10, kLR, -1, D(v)), 1);
  const int32_t badLR[4] = {1, 3, 7, 7};
  EXPECT_EQ(STAFM2(0, 10, badLR, -1, D(v)), 1);
  std::vector<NumCurveNode> dup = {{0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0},
                                   {1, 0, 0, 0, 0, 0, 0}, {2, 1, 0, 0, 0, 0, 0}};
  EXPECT_EQ(STAFM2(0, 4, kLR, -1, D(dup)), 1);
  // Mode 1 needs strictly increasing parameters.
  std::vector<NumCurveNode> m1 = {{0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 2},
                                  {2, 0, 0, 0, 0, 0, 1}};
  EXPECT_EQ(STAFM2(1, 3, kLR, -1, D(m1)), 1);
}

TEST(NumericSpline, ModeOneScalesTangentsToGivenParameters) {
  // Straight nodes at x = 0, 1, 2, 3 with parameters 0, 2, 4, 6: dP/du = 1/2.
  std::vector<NumCurveNode> v(4);
  for (int i = 0; i < 4; ++i) v[i] = {double(i), 0, 0, 0, 0, 0, 2.0 * i};
  ASSERT_EQ(STAFM2(1, 4, kLR, -1, D(v)), 0);
  for (auto& n : v) EXPECT_NEAR(n.tx, 0.5, 1e-12);
  EXPECT_EQ(v[3].u, 6.0);
}

TEST(NumericSpline, BreakDistanceRoundsCornersBetweenSections) {
  // An L made of two straight sections joined by a doubled corner node.
  std::vector<NumCurveNode> v = {{0, 0, 0, 0, 0, 0, 0},  {5, 0, 0, 0, 0, 0, 0},
                                 {10, 0, 0, 0, 0, 0, 0}, {10, 0, 0, 0, 0, 0, 0},
                                 {10, 5, 0, 0, 0, 0, 0}, {10, 10, 0, 0, 0, 0, 0}};
  ASSERT_EQ(STAFM2(0, 6, kLR, 1.0, D(v)), 0);
  EXPECT_NEAR(v[2].x, 9.0, 1e-9);  // moved back by the break distance
  EXPECT_NEAR(v[3].y, 1.0, 1e-9);  // moved on by the break distance
  EXPECT_NEAR(v[3].u - v[2].u, 2.0, 1e-9);
}

TEST(NumericSpline, EvaluationAtTheEndsAndBeyond) {
  auto v = CircleNodes(5, 2.0, M_PI / 2);
  ASSERT_EQ(STAFM2(0, 5, kLR, -1, D(v)), 0);
  int32_t ctl[7] = {1, 12, 7, 5, 1, 30, 0};
  double p[3] = {5, 0, 0}, out[6];
  ASSERT_EQ(INKM(out, ctl, p, D(v)), 0);
  EXPECT_NEAR(out[0], 0.0, 1e-15);
  EXPECT_NEAR(out[1], 2.0, 1e-15);
  EXPECT_EQ(p[1], 1.0);  // range defaulted and stored back
  EXPECT_EQ(p[2], 5.0);
  p[0] = 5.5;
  EXPECT_EQ(INKM(out, ctl, p, D(v)), 1);
  ctl[0] = 2;  // linear continuation along the end tangent
  ASSERT_EQ(INKM(out, ctl, p, D(v)), 0);
  const double d = 0.5 * (v[4].u - v[3].u);
  EXPECT_NEAR(out[0], 0.0 + v[4].tx * d, 1e-12);
  EXPECT_NEAR(out[1], 2.0 + v[4].ty * d, 1e-12);
  ctl[0] = 4;  // the end segment's cubic
  ASSERT_EQ(INKM(out, ctl, p, D(v)), 0);
  double w[4];
  ASSERT_EQ(WFM(w, 1.5, 1, 4), 0);
  const double du = v[4].u - v[3].u;
  EXPECT_NEAR(out[0], w[0] * v[3].x + w[1] * v[4].x + du * (w[2] * v[3].tx + w[3] * v[4].tx), 1e-12);
}

TEST(NumericSpline, HermiteWeights) {
  double w[4];
  ASSERT_EQ(WFM(w, 0, 1, 1), 0);
  EXPECT_EQ(w[0], 1);
  EXPECT_EQ(w[1], 0);
  EXPECT_EQ(w[2], 0);
  EXPECT_EQ(w[3], 0);
  ASSERT_EQ(WFM(w, 1, 1, 1), 0);
  EXPECT_EQ(w[0], 0);
  EXPECT_EQ(w[1], 1);
  EXPECT_EQ(w[2], 0);
  EXPECT_EQ(w[3], 0);
  EXPECT_EQ(WFM(w, 0.5, 5, 1), 1);
  EXPECT_EQ(WFM(w, 1.5, 1, 1), 1);
  ASSERT_EQ(WFM(w, -0.5, 1, 3), 0);  // quadratic continuation before the start
  EXPECT_DOUBLE_EQ(w[0], 0.75);
  EXPECT_DOUBLE_EQ(w[2], -0.75);
}

TEST(NumericSpline, CrossingCurvesMeetAndParallelCurvesFail) {
  // Lines y = 0 (x 0..10) and x = 3 (y -4..6) meet at (3, 0).
  std::vector<NumCurveNode> a = {{0, 0, 0, 0, 0, 0, 0}, {5, 0, 0, 0, 0, 0, 0},
                                 {10, 0, 0, 0, 0, 0, 0}};
  std::vector<NumCurveNode> b = {{3, -4, 0, 0, 0, 0, 0}, {3, 6, 0, 0, 0, 0, 0}};
  ASSERT_EQ(STAFM2(0, 3, kLR, -1, D(a)), 0);
  ASSERT_EQ(STAFM2(0, 2, kLR, -1, D(b)), 0);
  int32_t ca[7] = {1, 11, 7, 3, 1, 30, 0}, cb[7] = {1, 11, 7, 2, 1, 30, 0};
  double pa[3] = {0, 0, 0}, pb[3] = {0, 0, 0};
  ASSERT_EQ(NumCurveIntersect(ca, cb, pa, pb, 0.0001, D(a), D(b)), 0);
  EXPECT_NEAR(pa[0], 1.6, 1e-4);
  EXPECT_NEAR(pb[0], 1.4, 1e-4);
  EXPECT_EQ(ca[1], 11);  // result flags restored
  // A circle and a chord line through it: two crossings, the scan finds one.
  auto c = CircleNodes(9, 5.0, M_PI);
  ASSERT_EQ(STAFM2(0, 9, kLR, -1, D(c)), 0);
  std::vector<NumCurveNode> h = {{-6, 3, 0, 0, 0, 0, 0}, {6, 3, 0, 0, 0, 0, 0}};
  ASSERT_EQ(STAFM2(0, 2, kLR, -1, D(h)), 0);
  int32_t cc[7] = {1, 11, 7, 9, 1, 30, 0}, ch[7] = {1, 11, 7, 2, 1, 30, 0};
  double pc[3] = {0, 0, 0}, ph[3] = {0, 0, 0};
  ASSERT_EQ(NumCurveIntersect(cc, ch, pc, ph, 0.0001, D(c), D(h)), 0);
  double q[3];
  pc[0] += 0;
  ASSERT_EQ(INKM(q, cc, pc, D(c)), 0);
  EXPECT_NEAR(q[1], 3.0, 1e-3);
  EXPECT_NEAR(std::fabs(q[0]), 4.0, 2e-3);  // on the circle of radius 5
  // Parallel lines never meet.
  std::vector<NumCurveNode> p = {{0, 1, 0, 0, 0, 0, 0}, {10, 1, 0, 0, 0, 0, 0}};
  ASSERT_EQ(STAFM2(0, 2, kLR, -1, D(p)), 0);
  int32_t cp[7] = {1, 11, 7, 2, 1, 30, 0};
  double pp[3] = {0, 0, 0};
  pa[1] = pa[2] = 0;
  EXPECT_EQ(NumCurveIntersect(ca, cp, pa, pp, 0.0001, D(a), D(p)), 1);
}

TEST(NumericSpline, RebuildRequestAndParameterResults) {
  // Nodes with no tangents and the rebuild request: the evaluation refits
  // first and clears the request.
  auto v = CircleNodes(9, 4.0, M_PI);
  int32_t ctl[7] = {1, 112, 7, 9, 1, 30, 1};
  double p[3] = {3.5, 0, 0}, out[9];
  ASSERT_EQ(INKM(out, ctl, p, D(v)), 0);
  EXPECT_EQ(ctl[6], 0);
  EXPECT_NEAR(std::hypot(out[0], out[1]), 4.0, 1e-3);
  // Flag 112 appends (u(t), u_i, u_i+1).
  EXPECT_DOUBLE_EQ(out[7], v[2].u);
  EXPECT_DOUBLE_EQ(out[8], v[3].u);
  EXPECT_DOUBLE_EQ(out[6], 0.5 * (v[2].u + v[3].u));
  EXPECT_NEAR(v[8].u, 4.0 * M_PI, 1e-2);
  ctl[1] = 15;  // five orders do not exist
  EXPECT_EQ(INKM(out, ctl, p, D(v)), 1);
  ctl[1] = 11;
  ctl[3] = 1;
  EXPECT_EQ(INKM(out, ctl, p, D(v)), 1);
}

}  // namespace

// Surfaces through point grids, their offsets, searches, plane sections and
// intersection lines, checked against planes and cylinders.
#include "geometry/numeric/numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <functional>
#include <vector>

namespace {

struct Grid {
  int nu, nv;
  std::vector<NumSurfaceNode> n;
  double* d() { return &n[0].x; }
  std::array<int32_t, 8> control() const { return {1, 1, 22, 14, nu, nv, 42, 0}; }
};

struct P3 {
  double x, y, z;
};

Grid MakeGrid(int nu, int nv, const std::function<P3(int, int)>& f) {
  Grid g{nu, nv, std::vector<NumSurfaceNode>(static_cast<size_t>(nu) * nv)};
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      const P3 p = f(i, j);
      g.n[j * nu + i] = {p.x, p.y, p.z, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    }
  return g;
}

// Plane z = 0 over [x0, x0 + w] x [y0, y0 + h].
Grid Flat(int nu, int nv, double x0, double y0, double w, double h) {
  return MakeGrid(nu, nv, [=](int i, int j) {
    return P3{x0 + w * i / (nu - 1), y0 + h * j / (nv - 1), 0};
  });
}

// Half cylinder of radius r around the z axis, z from 0 to len.
Grid Cylinder(int nu, int nv, double r, double len) {
  return MakeGrid(nu, nv, [=](int i, int j) {
    const double a = M_PI * i / (nu - 1);
    return P3{r * std::cos(a), r * std::sin(a), len * j / (nv - 1)};
  });
}

struct Eval {
  double out[40];
};

int EvalAt(Grid& g, std::array<int32_t, 8>& c, double u, double v, double* out) {
  double p[6] = {u, v, 0, 0, 0, 0};
  return NumSurfaceEval(out, c.data(), p, g.d());
}

TEST(NumericSurface, PlanarSquareHasEdgeTangentsAndNoTwist) {
  Grid g = Flat(2, 2, 0, 0, 4, 4);
  ASSERT_EQ(NumSurfaceBuild(2, 2, 0, g.d()), 0);
  for (auto& n : g.n) {
    EXPECT_DOUBLE_EQ(n.ux, 1);
    EXPECT_DOUBLE_EQ(n.uy, 0);
    EXPECT_DOUBLE_EQ(n.vy, 1);
    EXPECT_DOUBLE_EQ(n.vx, 0);
    EXPECT_EQ(n.wx, 0);
    EXPECT_EQ(n.wy, 0);
    EXPECT_EQ(n.wz, 0);
  }
  auto c = g.control();
  c[2] = 22;
  double p[6] = {1.5, 1.5, 0, 0, 0, 0}, out[12];
  ASSERT_EQ(NumOffsetSurfacePoint(out, c.data(), p, 0.0, g.d()), 0);
  EXPECT_DOUBLE_EQ(out[0], 2);
  EXPECT_DOUBLE_EQ(out[1], 2);
  EXPECT_DOUBLE_EQ(out[2], 0);
  EXPECT_DOUBLE_EQ(std::fabs(out[11]), 1);  // normal +-z
  // Derivatives are per node interval: the cell is 4 wide.
  EXPECT_DOUBLE_EQ(out[3], 4);
  EXPECT_DOUBLE_EQ(out[7], 4);
  // Flag 122 appends the parameters of the point and of the cell's edges.
  c[2] = 122;
  double e[15];
  ASSERT_EQ(NumSurfaceEval(e, c.data(), p, g.d()), 0);
  const double want[6] = {2, 0, 4, 2, 0, 4};
  for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(e[9 + k], want[k]) << k;
}

TEST(NumericSurface, GivenParametersMakeDerivativesByThem) {
  // Nodes 1 apart in x and y with parameters 2 apart: dP/du = 0.5.
  Grid g = Flat(4, 3, 0, 0, 3, 2);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 4; ++i) {
      g.n[j * 4 + i].u = 2.0 * i;
      g.n[j * 4 + i].v = 2.0 * j;
    }
  ASSERT_EQ(NumSurfaceBuild(4, 3, 0, g.d()), 0);
  for (auto& n : g.n) {
    EXPECT_NEAR(n.ux, 0.5, 1e-12);
    EXPECT_NEAR(n.vy, 0.5, 1e-12);
  }
  EXPECT_EQ(g.n[11].u, 6.0);
  auto c = g.control();
  double p[6] = {2.5, 1.5, 0, 0, 0, 0}, e[9];
  ASSERT_EQ(NumSurfaceEval(e, c.data(), p, g.d()), 0);
  EXPECT_NEAR(e[0], 1.5, 1e-12);
  EXPECT_NEAR(e[1], 0.5, 1e-12);
  EXPECT_NEAR(e[3], 1.0, 1e-12);  // per node interval
}

TEST(NumericSurface, ExtrapolationFlagsAtTheEdge) {
  Grid g = Flat(4, 3, 0, 0, 6, 4);
  ASSERT_EQ(NumSurfaceBuild(4, 3, 0, g.d()), 0);
  auto c = g.control();
  c[2] = 11;
  double out[3];
  EXPECT_EQ(EvalAt(g, c, 4.5, 1, out), 1);
  c[0] = 2;
  ASSERT_EQ(EvalAt(g, c, 4.5, 1, out), 0);
  EXPECT_NEAR(out[0], 7.0, 1e-12);  // half a cell (2 wide) beyond x = 6
  EXPECT_NEAR(out[1], 0.0, 1e-12);
  c[0] = 3;
  ASSERT_EQ(EvalAt(g, c, 4.5, 1, out), 0);
  EXPECT_NEAR(out[0], 7.0, 1e-12);
  c[0] = 1;
  c[6] = 41;
  EXPECT_EQ(EvalAt(g, c, 2, 2, out), 1);  // only the Hermite grid is evaluated
  c[6] = 42;
  c[4] = 1;
  EXPECT_EQ(EvalAt(g, c, 1, 1, out), 1);
}

TEST(NumericSurface, UndefinedParametersFailInsteadOfLooping) {
  Grid g = Flat(3, 3, 0, 0, 2, 2);
  ASSERT_EQ(NumSurfaceBuild(3, 3, 0, g.d()), 0);
  auto c = g.control();
  c[0] = c[1] = 3;
  double out[9];
  EXPECT_EQ(EvalAt(g, c, NAN, 1, out), 1);
  EXPECT_EQ(EvalAt(g, c, 1, INFINITY, out), 1);
  ASSERT_EQ(EvalAt(g, c, 1e300, 1, out), 0);  // far extrapolation stays defined
  double sub[2] = {2, 2}, par[6] = {1, 1, 1, 1, NAN, 3};
  const double pt[3] = {0, 0, 0};
  EXPECT_EQ(NumNearestGridPoint(c.data(), par, pt, sub, g.d()), 1);
  const double plane[6] = {1, 0, 0, 1, 0, 0};
  double bad[22] = {0, 0, 1, 1, NAN, 3};
  int orientation = 1;
  EXPECT_EQ(NumBorderCrossing(&orientation, c.data(), bad, 0.0, plane, g.d()), 1);
  double t = 1;
  EXPECT_EQ(ASSHG(0, &t, 1, 5, NAN), 1);
}

TEST(NumericSurface, GridLimits) {
  Grid big = Flat(1025, 2, 0, 0, 1024, 1);
  EXPECT_EQ(NumSurfaceBuild(1025, 2, 0, big.d()), 1);
  EXPECT_EQ(NumSurfaceBuild(1024, 2, 0, big.d()), 0);
  EXPECT_EQ(NumSurfaceBuild(1, 2, 0, big.d()), 1);
}

TEST(NumericSurface, CylinderGridStaysOnTheCylinder) {
  Grid g = Cylinder(13, 5, 3.0, 8.0);
  ASSERT_EQ(NumSurfaceBuild(13, 5, 0, g.d()), 0);
  auto c = g.control();
  c[2] = -33;
  for (double u = 1; u <= 13; u += 0.25)
    for (double v = 1; v <= 5; v += 0.5) {
      double out[18];
      ASSERT_EQ(EvalAt(g, c, u, v, out), 0);
      EXPECT_NEAR(std::hypot(out[0], out[1]), 3.0, 2e-3) << u << " " << v;
      EXPECT_NEAR(out[2], 8.0 * (v - 1) / 4, 1e-9);
      EXPECT_NEAR(out[17], 0.0, 1e-9);  // no twist on a cylinder
      // The common flags and the general evaluation agree.
      auto d = c;
      d[2] = 22;
      double fast[9], general[15];
      ASSERT_EQ(EvalAt(g, d, u, v, fast), 0);
      d[2] = 122;
      ASSERT_EQ(EvalAt(g, d, u, v, general), 0);
      for (int k = 0; k < 9; ++k) EXPECT_NEAR(fast[k], general[k], 1e-12) << k;
      EXPECT_NEAR(out[3], fast[3], 1e-12);
      EXPECT_NEAR(out[9], fast[6], 1e-12);
    }
}

TEST(NumericSurface, OffsetsOfPlanesAndCylinders) {
  Grid g = Flat(3, 3, 0, 0, 2, 2);
  ASSERT_EQ(NumSurfaceBuild(3, 3, 0, g.d()), 0);
  auto c = g.control();
  double p[6] = {1.7, 2.2, 0, 0, 0, 0}, out[18];
  for (int flag : {11, 21, 12, 22, 122}) {
    c[2] = flag;
    ASSERT_EQ(NumOffsetSurfacePoint(out, c.data(), p, 0.5, g.d()), 0) << flag;
    EXPECT_NEAR(std::fabs(out[2]), 0.5, 1e-12) << flag;
    EXPECT_EQ(c[2], flag);
  }
  c[2] = 33;
  EXPECT_EQ(NumOffsetSurfacePoint(out, c.data(), p, 0.5, g.d()), 1);
  // Offsetting the half cylinder toward its axis by its radius or more turns
  // the u-derivative around: a singular offset.
  Grid cyl = Cylinder(13, 3, 3.0, 4.0);
  ASSERT_EQ(NumSurfaceBuild(13, 3, 0, cyl.d()), 0);
  auto cc = cyl.control();
  cc[2] = 22;
  double q[6] = {6.5, 2, 0, 0, 0, 0};
  ASSERT_EQ(NumOffsetSurfacePoint(out, cc.data(), q, 0.0, cyl.d()), 0);
  const double inward = (out[0] * out[9] + out[1] * out[10]) < 0 ? 1.0 : -1.0;
  ASSERT_EQ(NumOffsetSurfacePoint(out, cc.data(), q, inward * 1.0, cyl.d()), 0);
  EXPECT_NEAR(std::hypot(out[0], out[1]), 2.0, 3e-3);
  EXPECT_EQ(NumOffsetSurfacePoint(out, cc.data(), q, inward * 3.5, cyl.d()), 1);
}

TEST(NumericSurface, LinesPierceAndPointsDropOntoTheSurface) {
  Grid g = Flat(5, 5, 0, 0, 8, 8);
  ASSERT_EQ(NumSurfaceBuild(5, 5, 0, g.d()), 0);
  auto c = g.control();
  c[2] = 11;
  // A slanted line through (3, 5, 0).
  const double line[6] = {3 - 2, 5 - 1, -4, 2, 1, 4};
  double L[22] = {1, 1, 0, 0, 0, 0};
  double out[6];
  ASSERT_EQ(NumOffsetSurface(out, c.data(), L, line, 0.0, 0.0001, g.d()), 0);
  EXPECT_NEAR(out[0], 3, 1e-3);
  EXPECT_NEAR(out[1], 5, 1e-3);
  EXPECT_EQ(c[2], 11);
  // Met at the offset surface h = 1 (z = +-1).
  double L2[22] = {1, 1, 0, 0, 0, 0};
  ASSERT_EQ(NumOffsetSurface(out, c.data(), L2, line, 1.0, 0.0001, g.d()), 0);
  EXPECT_NEAR(std::fabs(out[2]), 1, 1e-3);
  // A line parallel to the plane never gets near: the search gives up.
  const double parallel[6] = {0, 0, 3, 1, 1, 0};
  double L3[22] = {1, 1, 0, 0, 0, 0};
  EXPECT_EQ(NumOffsetSurface(out, c.data(), L3, parallel, 0.0, 0.0001, g.d()), 1);
  EXPECT_EQ(NumOffsetSurface(out, c.data(), L3, line, 0.0, 0.00001, g.d()), 1);

  // Foot of a point above a cylinder is its radial projection.
  Grid cyl = Cylinder(13, 5, 3.0, 8.0);
  ASSERT_EQ(NumSurfaceBuild(13, 5, 0, cyl.d()), 0);
  auto cc = cyl.control();
  const double a = 1.1;
  const double T[3] = {5 * std::cos(a), 5 * std::sin(a), 2.7};
  double F[22] = {7, 3, 0, 0, 0, 0};
  ASSERT_EQ(NumSurfacePointSearch(cc.data(), F, T, 0.0005, cyl.d()), 0);
  double e[9];
  ASSERT_EQ(EvalAt(cyl, cc, F[0], F[1], e), 0);
  EXPECT_NEAR(e[0], 3 * std::cos(a), 2e-3);
  EXPECT_NEAR(e[1], 3 * std::sin(a), 2e-3);
  EXPECT_NEAR(e[2], 2.7, 1e-3);

  // Nearest grid sample: with 4 subdivisions the samples are 0.5 apart.
  double sub[2] = {4, 4}, N[6] = {0, 0, 0, 0, 0, 0};
  const double near[3] = {3.1, 5.9, 7};
  ASSERT_EQ(NumNearestGridPoint(c.data(), N, near, sub, g.d()), 0);
  EXPECT_DOUBLE_EQ(N[0], 2.5);
  EXPECT_DOUBLE_EQ(N[1], 4.0);
  sub[0] = 101;
  EXPECT_EQ(NumNearestGridPoint(c.data(), N, near, sub, g.d()), 1);
  // Grid sample nearest a line.
  double sub1[2] = {1, 1}, I[6] = {0, 0, 0, 0, 0, 0};
  const double vertical[6] = {6, 2, 5, 0, 0, 1};
  ASSERT_EQ(INVLLM(c.data(), I, vertical, sub1, 0.0, g.d()), 0);
  EXPECT_DOUBLE_EQ(I[0], 4.0);
  EXPECT_DOUBLE_EQ(I[1], 2.0);
}

TEST(NumericSurface, WalkVisitsEveryNodeAndSubdivision) {
  double steps[2] = {1, 1}, w[6] = {0, 0, 3, 2, 1, 1};
  int state = 1, visits = 0;
  ASSERT_EQ(NumStepState(&state, steps, w), 0);
  EXPECT_EQ(w[0], 1);
  EXPECT_EQ(w[4], 3);  // bounds ordered
  for (;;) {
    ++visits;
    if (state == 3) break;
    ASSERT_EQ(NumStepState(&state, steps, w), 0);
  }
  EXPECT_EQ(visits, 3 * 2);
  steps[0] = 0.01;
  steps[1] = 0.01;
  double x[6] = {0, 0, 1, 1, 2, 2};
  state = 1;
  visits = 0;
  ASSERT_EQ(NumStepState(&state, steps, x), 0);
  for (;;) {
    ++visits;
    if (state == 3) break;
    ASSERT_EQ(NumStepState(&state, steps, x), 0);
  }
  EXPECT_EQ(visits, 101 * 101);
  state = 4;
  EXPECT_EQ(NumStepState(&state, steps, x), 1);
}

// --- sections and intersections ----------------------------------------------

struct Line {
  int count = 0;
  std::vector<NumCurveNode> rec;
  std::vector<double> uv;
};

int Section(Grid& g, const double plane[6], int* orientation, Line* out, int capacity = 400) {
  out->rec.assign(capacity, {});
  out->uv.assign(2 * capacity, 0);
  auto c = g.control();
  double param[22] = {};
  int n = capacity;
  const int st = NumBorderLine(&n, &out->rec[0].x, out->uv.data(), orientation, c.data(),
                               param, plane, 0.0, 0.0005, g.d());
  out->count = st == 0 ? n : 0;
  return st;
}

TEST(NumericSection, PlaneCutsAFlatGridAlongAStraightLine) {
  Grid g = Flat(6, 4, 0, 0, 10, 6);
  ASSERT_EQ(NumSurfaceBuild(6, 4, 0, g.d()), 0);
  // Plane x + y = 7 (normal (1, 1, 0)) crosses from y = 0 to y = 6.
  const double plane[6] = {7, 0, 0, 1, 1, 0};
  for (int flag : {1, -1}) {
    int orientation = flag;
    Line l;
    ASSERT_EQ(Section(g, plane, &orientation, &l), 0) << flag;
    ASSERT_GE(l.count, 2);
    const NumCurveNode& a = l.rec[0];
    const NumCurveNode& b = l.rec[l.count - 1];
    // Starts at the end chosen by the flag: smaller x first for +1.
    EXPECT_NEAR(a.x, flag > 0 ? 1 : 7, 1e-3);
    EXPECT_NEAR(b.x, flag > 0 ? 7 : 1, 1e-3);
    EXPECT_EQ(orientation, flag > 0 ? 2 : 1);  // border edge of the start
    for (int i = 0; i < l.count; ++i) {
      const NumCurveNode& r = l.rec[i];
      EXPECT_NEAR(r.x + r.y, 7, 1e-3) << i;
      EXPECT_NEAR(r.z, 0, 1e-12);
      // Unit tangent along the line, following the marching direction.
      EXPECT_NEAR(r.tx, flag > 0 ? 1 / M_SQRT2 : -1 / M_SQRT2, 1e-6) << i;
      EXPECT_NEAR(r.ty, flag > 0 ? -1 / M_SQRT2 : 1 / M_SQRT2, 1e-6) << i;
      // Arc-length parameter is the distance from the start.
      EXPECT_NEAR(r.u, std::hypot(r.x - a.x, r.y - a.y), 1e-6) << i;
    }
  }
}

TEST(NumericSection, PlaneCutsACylinderAlongACircle) {
  Grid g = Cylinder(13, 5, 3.0, 8.0);
  ASSERT_EQ(NumSurfaceBuild(13, 5, 0, g.d()), 0);
  const double plane[6] = {0, 0, 3.3, 0, 0, 1};
  int orientation = 1;
  Line l;
  ASSERT_EQ(Section(g, plane, &orientation, &l), 0);
  ASSERT_GE(l.count, 8);
  EXPECT_NEAR(l.rec[0].x, -3, 1e-3);  // the smaller-x end first
  EXPECT_NEAR(l.rec[l.count - 1].x, 3, 1e-3);
  for (int i = 0; i < l.count; ++i) {
    const NumCurveNode& r = l.rec[i];
    EXPECT_NEAR(std::hypot(r.x, r.y), 3.0, 2e-3) << i;
    EXPECT_NEAR(r.z, 3.3, 5e-4) << i;
  }
  // Total arc length is half the circumference.
  EXPECT_NEAR(l.rec[l.count - 1].u, M_PI * 3.0, 5e-3);
  // The records fit back into a spline that stays on the circle.
  const int32_t lr[4] = {1, 4, 7, 7};
  for (int i = 0; i < l.count; ++i) l.rec[i].tx = l.rec[i].ty = l.rec[i].tz = 0;
  ASSERT_EQ(STAFM2(0, l.count, lr, -1, &l.rec[0].x), 0);
}

TEST(NumericSection, MissesAndSmallCapacitiesFail) {
  Grid g = Flat(4, 4, 0, 0, 6, 6);
  ASSERT_EQ(NumSurfaceBuild(4, 4, 0, g.d()), 0);
  const double miss[6] = {0, 0, 5, 0, 0, 1};
  int orientation = 1;
  Line l;
  EXPECT_EQ(Section(g, miss, &orientation, &l), 1);
  const double cut[6] = {3, 0, 0, 1, 0, 0};
  orientation = 1;
  EXPECT_EQ(Section(g, cut, &orientation, &l, 6), 1);
  Grid cyl = Cylinder(13, 5, 3.0, 8.0);
  ASSERT_EQ(NumSurfaceBuild(13, 5, 0, cyl.d()), 0);
  const double across[6] = {0, 0, 3.3, 0, 0, 1};
  orientation = 1;
  EXPECT_EQ(Section(cyl, across, &orientation, &l, 9), 1);  // needs more records
  orientation = 6;
  EXPECT_EQ(Section(cyl, across, &orientation, &l), 1);
}

int Intersect(Grid& a, Grid& b, int border, Line* out, int capacity = 400) {
  out->rec.assign(capacity, {});
  out->uv.assign(4 * capacity, 0);
  auto ca = a.control();
  auto cb = b.control();
  double pa[22] = {}, pb[22] = {};
  int n = capacity;
  const int st = NumBoundedLines(&n, &out->rec[0].x, out->uv.data(), ca.data(), cb.data(), pa,
                                 pb, border, 0.0005, a.d(), b.d());
  out->count = st == 0 ? n : 0;
  return st;
}

TEST(NumericSection, CrossingFlatGridsMeetAlongTheirCommonLine) {
  // Plane z = 0 over [0, 10] x [0, 10] and the slanted plane z = x - 5
  // over x in [2, 8], y in [-2, 12]: they meet on x = 5, z = 0, y 0..10.
  Grid a = Flat(5, 5, 0, 0, 10, 10);
  Grid b = MakeGrid(4, 6, [](int i, int j) {
    const double x = 2 + 6.0 * i / 3;
    return P3{x, -2 + 14.0 * j / 5, x - 5};
  });
  ASSERT_EQ(NumSurfaceBuild(5, 5, 0, a.d()), 0);
  ASSERT_EQ(NumSurfaceBuild(4, 6, 0, b.d()), 0);
  Line l;
  ASSERT_EQ(Intersect(a, b, 0, &l), 0);
  ASSERT_GE(l.count, 2);
  for (int i = 0; i < l.count; ++i) {
    const NumCurveNode& r = l.rec[i];
    EXPECT_NEAR(r.x, 5, 1e-3) << i;
    EXPECT_NEAR(r.z, 0, 1e-3) << i;
    EXPECT_NEAR(std::fabs(r.ty), 1, 1e-6) << i;
    // The parameters on both surfaces give the same point.
    EXPECT_NEAR(l.uv[4 * i], 3.0, 1e-3) << i;  // u1 of x = 5
  }
  const double y0 = l.rec[0].y, y1 = l.rec[l.count - 1].y;
  EXPECT_NEAR(std::fmin(y0, y1), 0, 1e-3);
  EXPECT_NEAR(std::fmax(y0, y1), 10, 1e-3);
  EXPECT_NEAR(l.rec[l.count - 1].u, 10, 1e-3);
  // Coincident surfaces have no intersection direction.
  Grid c = Flat(5, 5, 0, 0, 10, 10);
  ASSERT_EQ(NumSurfaceBuild(5, 5, 0, c.d()), 0);
  EXPECT_EQ(Intersect(a, c, 0, &l), 1);
  EXPECT_EQ(Intersect(a, b, 5, &l), 1);
  EXPECT_EQ(Intersect(a, b, 0, &l, 5), 1);
}

TEST(NumericSection, CylinderMeetsASlantedPlaneAlongAnEllipse) {
  // Half cylinder r = 3 and the plane z = 3.3 + 0.2 x: the line runs from
  // one straight border of the cylinder to the other.
  Grid cyl = Cylinder(13, 5, 3.0, 8.0);
  Grid pl = MakeGrid(5, 4, [](int i, int j) {
    const double x = -4 + 2.0 * i;
    return P3{x, -1 + 5.0 * j / 3, 3.3 + 0.2 * x};
  });
  ASSERT_EQ(NumSurfaceBuild(13, 5, 0, cyl.d()), 0);
  ASSERT_EQ(NumSurfaceBuild(5, 4, 0, pl.d()), 0);
  Line l;
  ASSERT_EQ(Intersect(cyl, pl, 0, &l), 0);
  ASSERT_GE(l.count, 10);
  for (int i = 0; i < l.count; ++i) {
    const NumCurveNode& r = l.rec[i];
    EXPECT_NEAR(std::hypot(r.x, r.y), 3.0, 1e-3) << i;
    EXPECT_NEAR(r.z, 3.3 + 0.2 * r.x, 1e-3) << i;
  }
  EXPECT_NEAR(std::fabs(l.rec[0].x), 3.0, 1e-3);
  EXPECT_NEAR(l.rec[0].x, -l.rec[l.count - 1].x, 1e-3);
  // Half an ellipse with semi-axes 3 and 3 * sqrt(1.04).
  const double a = 3 * std::sqrt(1.04), b = 3, h = (a - b) * (a - b) / ((a + b) * (a + b));
  const double half = M_PI * (a + b) * (1 + 3 * h / (10 + std::sqrt(4 - 3 * h))) / 2;
  EXPECT_NEAR(l.rec[l.count - 1].u, half, 5e-3);

  // A plane that stops at x = 1.5: the line ends on the plane's border.
  Grid shortPlane = MakeGrid(5, 4, [](int i, int j) {
    const double x = -4 + 5.5 * i / 4;
    return P3{x, -1 + 5.0 * j / 3, 3.3 + 0.2 * x};
  });
  ASSERT_EQ(NumSurfaceBuild(5, 4, 0, shortPlane.d()), 0);
  ASSERT_EQ(Intersect(cyl, shortPlane, 0, &l), 0);
  const NumCurveNode& end = l.rec[l.count - 1];
  EXPECT_NEAR(end.x, 1.5, 1e-3);
  EXPECT_NEAR(std::hypot(end.x, end.y), 3.0, 1e-3);
  EXPECT_NEAR(l.uv[4 * (l.count - 1) + 2], 5.0, 1e-9);  // u2 on its end
}

}  // namespace

// The walking evaluator against INKM point by point: the same status and the
// same points and derivatives up to rounding, on curves of every shape the
// program makes, at the parameters a walk meets (nodes, ends, span changes
// in both directions, jumps, beyond the ends).
#include "geometry/numeric/numeric.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int32_t kLR[4] = {1, 4, 7, 7};

struct CurveCase {
  std::string name;
  std::vector<NumCurveNode> nodes;
};

std::vector<NumCurveNode> Fitted(std::vector<NumCurveNode> v, int mode = 0) {
  EXPECT_EQ(STAFM2(mode, static_cast<int>(v.size()), kLR, -1, &v[0].x), 0);
  return v;
}

std::vector<NumCurveNode> Arc(int n, double r, double arc, double ox, double oy, double oz) {
  std::vector<NumCurveNode> v(n);
  for (int i = 0; i < n; ++i) {
    const double a = arc * i / (n - 1);
    // The closing node repeats the first exactly, as a closed curve stores it.
    const double c = i == n - 1 && arc == 2 * M_PI ? 1.0 : std::cos(a);
    const double s = i == n - 1 && arc == 2 * M_PI ? 0.0 : std::sin(a);
    v[i] = {ox + r * c, oy + r * s, oz + 0.1 * r * std::sin(3 * a), 0, 0, 0, 0};
  }
  return v;
}

std::vector<CurveCase> Curves() {
  std::vector<CurveCase> c;
  c.push_back({"two nodes, straight", Fitted({{1, 2, 3, 0, 0, 0, 0}, {4, 6, 3, 0, 0, 0, 0}})});
  c.push_back({"two nodes, given tangents",
               Fitted({{0, 0, 0, 0, 1, 0, 0}, {5, 0, 1, 1, 0, 0, 0}})});
  c.push_back({"three nodes", Fitted({{0, 0, 0, 0, 0, 0, 0}, {2, 3, 0, 0, 0, 0, 0}, {5, 1, 2, 0, 0, 0, 0}})});
  c.push_back({"open helix, 200 nodes", Fitted([] {
                 std::vector<NumCurveNode> v(200);
                 for (int i = 0; i < 200; ++i) {
                   const double a = 0.05 * i;
                   v[i] = {10 * std::cos(a), 10 * std::sin(a), 0.5 * a + std::sin(3 * a), 0, 0, 0, 0};
                 }
                 return v;
               }())});
  c.push_back({"closed circle, 17 nodes", Fitted(Arc(17, 10.0, 2 * M_PI, 0, 0, 0))});
  c.push_back({"far from the origin, in millimetres", Fitted(Arc(12, 3000.0, 2.0, 1.5e5, -8.0e4, 2.7e3))});
  c.push_back({"tiny", Fitted(Arc(9, 1e-3, M_PI, 0, 0, 0))});
  {
    // Given parameters: the tangents become derivatives of any length.
    auto v = Arc(8, 4.0, 2.5, 1, 1, 0);
    for (int i = 0; i < 8; ++i) v[i].u = i * i + 0.5 * i;
    c.push_back({"given parameters", Fitted(v, 1)});
  }
  {
    // A span whose ends coincide (made by hand; the fit refuses it), and one
    // with equal parameters: INKM's own rule for them.
    auto v = Fitted(Arc(7, 5.0, 2.0, 0, 0, 0));
    v[3].x = v[2].x, v[3].y = v[2].y, v[3].z = v[2].z;
    v[5].u = v[4].u;
    c.push_back({"degenerate spans", v});
  }
  return c;
}

// Parameters a walk meets on a curve of n nodes.
std::vector<double> WalkParameters(int n) {
  std::vector<double> t;
  for (int i = 1; i <= n; ++i) t.push_back(i);  // every node
  for (double x = 1; x <= n; x += 1.0 / 7) t.push_back(x);  // forward
  for (double x = n; x >= 1; x -= 0.3) t.push_back(x);  // backward
  t.push_back(std::nextafter(static_cast<double>(n), 0.0));
  t.push_back(std::nextafter(1.0, 2.0));
  for (int i = 2; i < n; ++i) t.push_back(std::nextafter(static_cast<double>(i), 0.0));
  unsigned s = 99;
  for (int k = 0; k < 50; ++k) {  // jumps
    s = s * 1103515245u + 12345u;
    t.push_back(1.0 + (n - 1) * ((s >> 8) & 0xFFFF) / 65535.0);
  }
  // Beyond the ends, back inside, and a parameter that is no number.
  for (double x : {0.5, 1.0, n + 0.25, 1.5, -3.0, n + 2.0, n - 0.5, std::nan("")}) t.push_back(x);
  return t;
}

double Scale(const std::vector<NumCurveNode>& v) {
  double s = 1e-300;
  for (const NumCurveNode& p : v)
    for (double x : {p.x, p.y, p.z, p.u - v[0].u}) s = std::max(s, std::fabs(x));
  return s;
}

TEST(NumericCurveWalk, SameAsInkmUpToRounding) {
  for (const CurveCase& c : Curves()) {
    const int n = static_cast<int>(c.nodes.size());
    std::vector<NumCurveNode> nodes = c.nodes;
    const double tol = 1e-12 * Scale(nodes);
    for (int ext = 1; ext <= 4; ++ext) {
      for (int flag : {11, 12}) {
        NumCurveWalker walker(&nodes[0].x, n, 7, ext);
        // A second walker of the same curve going the other way between the
        // first one's calls: walkers share nothing.
        NumCurveWalker back(&nodes[0].x, n, 7, ext);
        const std::vector<double> ts = WalkParameters(n);
        for (size_t k = 0; k < ts.size(); ++k) {
          const double t = ts[k];
          const std::string where = c.name + ", extrapolation " + std::to_string(ext) + ", flag " +
                                    std::to_string(flag) + ", t " + std::to_string(t);
          int32_t ctl[7] = {ext, flag, 7, n, 1, 30, 0};
          double p[3] = {t, 1, static_cast<double>(n)}, want[6] = {}, got[6] = {};
          const int rcWant = INKM(want, ctl, p, &nodes[0].x);
          const int rcGot = flag == 11 ? walker.Point(t, got) : walker.PointAndDerivative(t, got);
          ASSERT_EQ(rcGot, rcWant) << where;
          if (rcWant == 0) {
            for (int j = 0; j < (flag == 11 ? 3 : 6); ++j) EXPECT_NEAR(got[j], want[j], tol) << where << " [" << j << "]";
            // A node's own parameter gives the node itself, bit for bit
            // (pieces drawn from the nodes meet the walked points exactly).
            if (t == std::floor(t) && t >= 1 && t < n && c.name != "degenerate spans") {
              for (int j = 0; j < 3; ++j) EXPECT_EQ(got[j], (&nodes[static_cast<int>(t) - 1].x)[j]) << where;
            }
          }
          const double tb = ts[ts.size() - 1 - k];
          double pb[3] = {tb, 1, static_cast<double>(n)}, wantB[6] = {}, gotB[6] = {};
          const int rcB = INKM(wantB, ctl, pb, &nodes[0].x);
          ASSERT_EQ(flag == 11 ? back.Point(tb, gotB) : back.PointAndDerivative(tb, gotB), rcB) << where;
          if (rcB == 0) {
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(gotB[j], wantB[j], tol) << where << " backward";
          }
        }
      }
    }
    // The walker only reads the nodes.
    for (size_t i = 0; i < nodes.size(); ++i)
      EXPECT_EQ(std::memcmp(&nodes[i], &c.nodes[i], sizeof nodes[i]), 0) << c.name << " node " << i;
  }
}

TEST(NumericCurveWalk, RefusesWhatInkmRefuses) {
  std::vector<NumCurveNode> one = {{1, 2, 3, 0, 0, 0, 0}};
  NumCurveWalker single(&one[0].x, 1);
  double out[6];
  EXPECT_EQ(single.Point(1.0, out), 1);
  std::vector<NumCurveNode> v = Fitted(Arc(5, 2.0, 1.0, 0, 0, 0));
  NumCurveWalker walker(&v[0].x, 5);
  EXPECT_EQ(walker.Point(5.5, out), 1);
  EXPECT_EQ(walker.Point(std::nan(""), out), 1);
  EXPECT_EQ(walker.Point(std::numeric_limits<double>::infinity(), out), 1);
  // A record too short for a point and a tangent.
  NumCurveWalker shortRecord(&v[0].x, 5, 6);
  EXPECT_EQ(shortRecord.Point(2.5, out), 1);
  // Still walks after the refusals.
  ASSERT_EQ(walker.Point(3.0, out), 0);
  EXPECT_EQ(out[0], v[2].x);
  EXPECT_EQ(out[1], v[2].y);
}

}  // namespace

// Spline node arithmetic: fitting and evaluation through the numeric
// routines, arc length and node parameter, the nearest parameter, and the
// nodes of a circle.
#include "curves/segments/splinemath.h"

#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

std::vector<CPoint7d> Wave(int n)
{
    std::vector<CPoint7d> v(n);
    for (int i = 0; i < n; ++i) v[i].SetPoint({2.0 * i, std::sin(i * 0.7), 0.1 * i});
    return v;
}

TEST(SplineMath, FitPassesThroughTheNodes)
{
    auto v = Wave(7);
    ASSERT_EQ(SplineFit(v.data(), 7), 0);
    EXPECT_EQ(v[0].s, 0);
    for (int i = 1; i < 7; ++i) EXPECT_GT(v[i].s, v[i - 1].s);
    for (int i = 0; i < 7; ++i) {
        CPoint7d q;
        ASSERT_EQ(SplineEvaluate(v.data(), 7, i, q), 0);
        EXPECT_LT(Distance3d(q.Point(), v[i].Point()), 1e-9) << i;
        EXPECT_NEAR(q.Tangent().Length(), 1, 1e-12);
        EXPECT_EQ(q.s, i);
    }
    // Too few nodes, too many nodes and equal neighbours are refused.
    EXPECT_EQ(SplineFit(v.data(), 1), 1);
    std::vector<CPoint7d> big(kSplineNodeLimit + 1);
    for (int i = 0; i <= kSplineNodeLimit; ++i) big[i].SetPoint({double(i), 0, 0});
    EXPECT_EQ(SplineFit(big.data(), kSplineNodeLimit + 1), 1);
    auto dup = Wave(4);
    dup[2] = dup[1];
    EXPECT_EQ(SplineFit(dup.data(), 4), 1);
}

TEST(SplineMath, ArcLengthAndNodeParameter)
{
    MessageCapture cap;
    auto v = Wave(5);
    ASSERT_EQ(SplineFit(v.data(), 5), 0);
    const double L = v[4].s;
    double t = -1;
    ASSERT_EQ(SplineParamAtLength(v.data(), 5, v[2].s, t), 0);
    EXPECT_NEAR(t, 2, 1e-12);
    ASSERT_EQ(SplineParamAtLength(v.data(), 5, L + (v[4].s - v[3].s) / 2, t), 0);
    EXPECT_NEAR(t, 4.5, 1e-12);  // beyond the end: the last span extrapolated
    ASSERT_EQ(SplineParamAtLength(v.data(), 5, -(v[1].s) / 4, t), 0);
    EXPECT_NEAR(t, -0.25, 1e-12);

    ASSERT_EQ(SplineLengthToParam(v.data(), 5, 1, v[3].s - v[1].s, t), 0);
    EXPECT_NEAR(t, 3, 1e-12);
    ASSERT_EQ(SplineLengthToParam(v.data(), 5, 0, L + 0.0002, t), 0);
    EXPECT_GT(t, 4);
    EXPECT_TRUE(cap.texts.empty());
    EXPECT_EQ(SplineLengthToParam(v.data(), 5, 0, L + 0.001, t), 1);
    EXPECT_TRUE(cap.Saw("Too large Length parametrL_to_s!!"));
    EXPECT_EQ(SplineLengthToParam(v.data(), 5, 4, 0.1, t), 1);
    EXPECT_TRUE(cap.Saw("Bad number parametrL_to_s!!"));

    auto bad = v;
    bad[0].s = 0.5;
    CPoint7d q;
    EXPECT_EQ(SplineEvaluateAtLength(bad.data(), 5, 1, q), 1);
    EXPECT_TRUE(cap.Saw("BAD spline!\n p[0].s>0"));
}

TEST(SplineMath, NearestParameterStaysOnTheCurve)
{
    auto v = Wave(6);
    ASSERT_EQ(SplineFit(v.data(), 6), 0);
    for (double t : {0.0, 0.4, 2.5, 4.93}) {
        CPoint7d q;
        ASSERT_EQ(SplineEvaluate(v.data(), 6, t, q), 0);
        EXPECT_NEAR(SplineParamOfPoint(v.data(), 6, q.Point()), t, 1e-3) << t;
    }
    // Points beyond either end come back as the end parameters, never
    // outside 0..n-1, so the point can be inserted and split at.
    CPoint7d past;
    ASSERT_EQ(SplineEvaluate(v.data(), 6, 5.6, past), 0);
    EXPECT_DOUBLE_EQ(SplineParamOfPoint(v.data(), 6, past.Point()), 5.0);
    EXPECT_DOUBLE_EQ(SplineParamOfPoint(v.data(), 6, v[5].Point() + CPoint3d(30, 0, 0)), 5.0);
    EXPECT_DOUBLE_EQ(SplineParamOfPoint(v.data(), 6, v[0].Point() - CPoint3d(30, 0, 0)), 0.0);
    EXPECT_EQ(SplineParamOfPoint(nullptr, 0, {1, 2, 3}), 0);
}

TEST(SplineMath, WholeNumberParametersNameNodes)
{
    struct Case {
        double t;
        int n, node;
    } cases[] = {{0, 5, 0}, {3, 5, 3}, {4, 5, 4}, {3 + 1e-12, 5, 3}, {2.5, 5, -1}, {5, 5, -1}, {-1, 5, -1}};
    for (const Case& c : cases) EXPECT_EQ(SplineNodeAtParam(c.t, c.n), c.node) << c.t;
    EXPECT_EQ(SplineNodeAtParam(NAN, 5), -1);
}

TEST(SplineMath, CircleNodes)
{
    struct Case {
        double r, tol;
        int n;
    } cases[] = {{10, 0.01, 17}, {0, 0.01, 17}, {10, 0.0005, 17}, {1, 0.01, 17}};
    for (const Case& c : cases) EXPECT_EQ(SplineCircleNodeCount(c.r, c.tol), c.n) << c.r << " " << c.tol;
    // A large circle at a fine tolerance needs many nodes but stays below
    // the segment's limit.
    const int big = SplineCircleNodeCount(1e7, 0.001);
    EXPECT_GT(big, 17);
    EXPECT_LT(big, kSplineNodeLimit);
    EXPECT_EQ(SplineCircleNodeCount(1000, 0.01), static_cast<int>(2 * M_PI / std::acos(0.999)) + 1);

    std::vector<CPoint7d> v;
    SplineCircleNodes(0, 0.01, v);
    ASSERT_EQ(v.size(), 17u);
    for (const CPoint7d& p : v) EXPECT_NEAR(std::hypot(p.x, p.y), 10, 1e-12);
    EXPECT_EQ(v.front().Point(), v.back().Point());
    ASSERT_EQ(SplineFit(v.data(), 17), 0);
    EXPECT_NEAR(v.back().s, 2 * M_PI * 10, 0.01);
    EXPECT_NEAR(v[4].tx, -1, 1e-12);  // prescribed tangents are kept
}

}  // namespace

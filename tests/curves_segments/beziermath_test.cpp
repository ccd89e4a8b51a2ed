// Cubic Bezier arithmetic: ends, tangents, splitting, the parameter step,
// bounded sample counts and the nearest parameter.
#include "curves/segments/beziermath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const CPoint3d kS[4] = {{0, 0, 0}, {1, 3, 0}, {4, 3, 1}, {6, -1, 2}};

double Gap(const CPoint3d& a, const CPoint3d& b) { return Distance3d(a, b); }

TEST(BezierMath, EndsAndEndTangents)
{
    EXPECT_EQ(BezierPoint(kS, 0), kS[0]);
    EXPECT_LT(Gap(BezierPoint(kS, 1), kS[3]), 1e-12);
    CPoint3d p, t;
    BezierPointAndTangent(kS, 0, p, t);
    CPoint3d u = (kS[1] - kS[0]) * (1 / (kS[1] - kS[0]).Length());
    EXPECT_LT(Gap(t, u), 1e-12);
    BezierPointAndTangent(kS, 1, p, t);
    u = (kS[3] - kS[2]) * (1 / (kS[3] - kS[2]).Length());
    EXPECT_LT(Gap(t, u), 1e-12);
    // The derivative matches a central difference.
    for (double x : {-0.3, 0.2, 0.7, 1.4}) {
        const CPoint3d fd = (BezierPoint(kS, x + 1e-6) - BezierPoint(kS, x - 1e-6)) * (1 / 2e-6);
        EXPECT_LT(Gap(BezierDerivative(kS, x), fd), 1e-6) << x;
    }
}

TEST(BezierMath, SplitPartsRetraceTheCurve)
{
    for (double t : {0.1, 0.37, 0.5, 0.93}) {
        CPoint3d a[4], b[4];
        BezierSplit(kS, t, a, b);
        EXPECT_EQ(a[3], b[0]);
        for (int i = 0; i <= 20; ++i) {
            const double u = i / 20.0;
            EXPECT_LT(Gap(BezierPoint(a, u), BezierPoint(kS, u * t)), 1e-12) << t << " " << u;
            EXPECT_LT(Gap(BezierPoint(b, u), BezierPoint(kS, t + (1 - t) * u)), 1e-12) << t << " " << u;
        }
    }
    // In place: the first part may overwrite the input.
    CPoint3d c[4] = {kS[0], kS[1], kS[2], kS[3]}, second[4];
    BezierSplit(c, 0.4, c, second);
    EXPECT_LT(Gap(BezierPoint(c, 1), BezierPoint(kS, 0.4)), 1e-12);
    EXPECT_LT(Gap(BezierPoint(second, 0.5), BezierPoint(kS, 0.7)), 1e-12);
}

TEST(BezierMath, StepOfStraightAndCurvedSegments)
{
    const CPoint3d straight[4] = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}};
    for (double tol : {1.0, 1e-3, 1e-9}) EXPECT_EQ(BezierParamStep(straight, 0.1, 1e-6, tol), 0.1);
    const double coarse = BezierParamStep(kS, 0.1, 1e-6, 0.5);
    const double fine = BezierParamStep(kS, 0.1, 1e-6, 0.001);
    EXPECT_LE(fine, coarse);
    EXPECT_LT(fine, 0.1);
    EXPECT_GE(BezierParamStep(kS, 0.1, 1e-6, 0.0), 1e-6 / 2);
}

TEST(BezierMath, SampleCountsStayBounded)
{
    // A very small tolerance on a strongly curved segment asks for steps of
    // about 1e-6: the count is bounded and the samples still reach the end.
    const CPoint3d hook[4] = {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1, 0}};
    const double step = BezierParamStep(hook, 0.05, 1e-6, 1e-12);
    EXPECT_LT(1.0 / step, 2e6);
    EXPECT_GT(1.0 / step, kBezierMaxSamples);
    EXPECT_EQ(BezierStepCount(0, 1, step), kBezierMaxSamples);
    std::vector<CPoint3d> pts;
    EXPECT_EQ(BezierSampleRange(hook, 0, 1, step, pts), kBezierMaxSamples + 1);
    EXPECT_LT(Gap(pts.back(), hook[3]), 1e-9);
    struct Case {
        double t0, t1, step;
        int n;
    } cases[] = {{0, 1, 0.1, 10}, {0.2, 0.9, 0.25, 2}, {0.5, 0.4, 0.1, -1}, {0, 1, 0, kBezierMaxSamples},
                 {0, 1, -1, kBezierMaxSamples}, {0, 1, 1e-300, kBezierMaxSamples}};
    for (const Case& c : cases) EXPECT_EQ(BezierStepCount(c.t0, c.t1, c.step), c.n) << c.t0 << " " << c.step;
    pts.clear();
    EXPECT_EQ(BezierSampleRange(hook, 0.5, 0.4, 0.1, pts), 0);
}

TEST(BezierMath, NearestParameter)
{
    for (double t : {0.0, 0.13, 0.5, 0.77}) EXPECT_NEAR(BezierParamOfPoint(kS, BezierPoint(kS, t)), t, 1e-4) << t;
    // The end itself is not among the coarse samples; the refinements find it.
    EXPECT_NEAR(BezierParamOfPoint(kS, kS[3]), 1.0, 1e-3);
}

}  // namespace

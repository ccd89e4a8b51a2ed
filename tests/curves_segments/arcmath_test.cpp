// Plane arc arithmetic: angles, sweeps, sample counts, the span test and the
// circle constructions, against hand-computed values.
#include "curves/segments/arcmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const CPoint3d kO(0, 0, 0);

TEST(ArcMath, AnglesAboutACentreCoverTheFullTurn)
{
    struct Case {
        CPoint3d p;
        double angle;
    } cases[] = {
        {{5, 0, 0}, 0},
        {{0, 2, 0}, M_PI / 2},
        {{-3, 0, 0}, M_PI},
        {{0, -1, 0}, 3 * M_PI / 2},
        {{1, -1, 0}, 7 * M_PI / 4},
        {{0, 0, 0}, M_PI / 2},       // the centre itself
        {{1e-7, 0, 0}, M_PI / 2},    // closer than 1e-6
    };
    for (const Case& c : cases) EXPECT_NEAR(ArcAngleAbout(kO, c.p), c.angle, 1e-12) << c.p.x << "," << c.p.y;
}

TEST(ArcMath, NearlyCollinearInputNeverGivesNaN)
{
    // Points almost on the x axis at extreme scales: the cosine is computed
    // as at least 1 by rounding and must be clamped.
    const CPoint3d pts[] = {{1e200, 1e-200, 0}, {1e-5, 1e-300, 0}, {-1e150, -1e-150, 0}, {3, 1e-17, 0}};
    for (const CPoint3d& p : pts) {
        const double a = ArcAngleAbout(kO, p);
        EXPECT_TRUE(std::isfinite(a));
        EXPECT_GE(a, 0);
        EXPECT_LT(a, 2 * M_PI);
    }
    // Chord counts for every tolerance are in range, never NaN-derived.
    const double tols[] = {0.0, -1.0, 1e-300, 1e-17, std::numeric_limits<double>::quiet_NaN(), 1e300};
    for (double tol : tols) {
        const int n = ArcChordCount(2 * M_PI, 10, tol);
        EXPECT_GE(n, 4) << tol;
        EXPECT_LE(n, 999) << tol;
    }
    EXPECT_EQ(ArcChordCount(2 * M_PI, 10, 1e-17), 999);
    EXPECT_EQ(ArcChordCount(std::numeric_limits<double>::infinity(), 10, 0.1), 4);
}

TEST(ArcMath, SweepFollowsTheSense)
{
    EXPECT_NEAR(ArcSweep(0, M_PI / 2, 1, false), -3 * M_PI / 2, 1e-12);
    EXPECT_NEAR(ArcSweep(0, M_PI / 2, 0, false), M_PI / 2, 1e-12);
    EXPECT_NEAR(ArcSweep(3 * M_PI / 2, M_PI / 2, 0, false), M_PI, 1e-12);
    EXPECT_NEAR(ArcSweep(1, 1, 1, true), 2 * M_PI, 1e-12);
}

TEST(ArcMath, PointsOfArcsAndFullCircles)
{
    CPoint3d buf[kArcMaxPoints];
    // Tolerance above the radius: r/2 is used, a full circle gives 7 points.
    int n = ArcPlanePoints(kO, 2, {2, 0, 0}, {2, 0.001, 0}, 1, 5, buf);
    EXPECT_EQ(n, 7);
    EXPECT_NEAR(buf[6].x, 2, 1e-12);
    EXPECT_NEAR(buf[6].y, 0, 1e-12);
    // A short arc never has fewer than 5 points; a fine one at most 1000.
    EXPECT_EQ(ArcPlanePoints(kO, 10, {10, 0, 0}, {9.9995, 0.1, 0}, 0, 1, buf), 5);
    EXPECT_EQ(ArcPlanePoints(kO, 10, {10, 0, 0}, {0, 10, 0}, 1, 1e-9, buf), 1000);
    // Counter-clockwise quarter: every point on the circle, ending at the end.
    n = ArcPlanePoints({1, 1, 0}, 1, {2, 1, 0}, {1, 2, 0}, 0, 0.01, buf);
    ASSERT_GE(n, 5);
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(std::hypot(buf[i].x - 1, buf[i].y - 1), 1, 1e-12);
        EXPECT_GE(buf[i].x, 1 - 1e-12);
        EXPECT_GE(buf[i].y, 1 - 1e-12);
    }
    EXPECT_NEAR(buf[n - 1].x, 1, 1e-12);
    EXPECT_NEAR(buf[n - 1].y, 2, 1e-12);
    // The same ends clockwise go the long way through (1, 0).
    n = ArcPlanePoints({1, 1, 0}, 1, {2, 1, 0}, {1, 2, 0}, 1, 0.01, buf);
    bool passedBelow = false;
    for (int i = 0; i < n; ++i) passedBelow = passedBelow || buf[i].y < 0.01;
    EXPECT_TRUE(passedBelow);
    EXPECT_EQ(ArcPlanePoints(kO, 0, {1, 0, 0}, {0, 1, 0}, 0, 0.1, buf), 0);
}

TEST(ArcMath, SpanTestForBothSenses)
{
    const double q = M_PI / 2;
    struct Case {
        double aS, aE, aP;
        int sense, inside;
    } cases[] = {
        {0, q, q / 2, 0, 1},        {0, q, M_PI, 0, 0},       {0, q, M_PI, 1, 1},
        {0, q, q / 2, 1, 0},        {3 * q, q, 0.1, 0, 1},    {3 * q, q, M_PI, 0, 0},
        {3 * q, q, M_PI, 1, 1},     {3 * q, q, 0.1, 1, 0},    {0, q, q + 5e-7, 0, 1},
        {0, q, 5e-7, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArcAngleInSpan(c.aS, c.aE, c.aP, c.sense), c.inside) << c.aS << " " << c.aE << " " << c.aP;
}

TEST(ArcMath, CircleConstructions)
{
    CPoint3d c;
    EXPECT_NEAR(CircleThrough3Points({1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, c), 1, 1e-12);
    EXPECT_NEAR(c.x, 0, 1e-12);
    EXPECT_NEAR(c.y, 0, 1e-12);
    EXPECT_NEAR(CircleThrough3Points({7, 3, 0}, {3, 7, 0}, {-1, 3, 0}, c), 4, 1e-12);
    EXPECT_NEAR(c.x, 3, 1e-12);
    CPoint3d keep(9, 9, 0);
    EXPECT_EQ(CircleThrough3Points({0, 0, 0}, {1, 1, 0}, {2, 2, 0}, keep), 0);
    EXPECT_EQ(CircleThrough3Points({0, 0, 0}, {0, 0, 0}, {2, 2, 0}, keep), 0);
    EXPECT_EQ(keep.x, 9);

    CPoint3d out[2];
    ASSERT_EQ(CircleCrossLine(kO, 5, {-10, 3, 0}, {10, 3, 0}, out), 2);
    EXPECT_NEAR(out[0].x, -4, 1e-12);
    EXPECT_NEAR(out[1].x, 4, 1e-12);
    ASSERT_EQ(CircleCrossLine(kO, 5, {-10, 5, 0}, {10, 5, 0}, out), 1);
    EXPECT_NEAR(out[0].x, 0, 1e-12);
    EXPECT_EQ(CircleCrossLine(kO, 5, {-10, 6, 0}, {10, 6, 0}, out), 0);
    EXPECT_EQ(CircleCrossLine(kO, 5, {1, 1, 0}, {1, 1, 0}, out), 0);
    ASSERT_EQ(CircleCrossSegment(kO, 5, {0, 3, 0}, {10, 3, 0}, out), 1);
    EXPECT_NEAR(out[0].x, 4, 1e-12);

    ASSERT_EQ(CircleCrossCircle(kO, 5, {8, 0, 0}, 5, out), 2);
    EXPECT_NEAR(out[0].x, 4, 1e-12);
    EXPECT_NEAR(std::fabs(out[0].y), 3, 1e-12);
    EXPECT_NEAR(out[0].y, -out[1].y, 1e-12);
    ASSERT_EQ(CircleCrossCircle(kO, 5, {8, 0, 0}, 3, out), 1);
    EXPECT_NEAR(out[0].x, 5, 1e-12);
    EXPECT_EQ(CircleCrossCircle(kO, 5, {0, 0, 0}, 5, out), 0);
    EXPECT_EQ(CircleCrossCircle(kO, 1, {8, 0, 0}, 1, out), 0);

    ASSERT_EQ(CircleTangentPoints(kO, 1, {2, 0, 0}, out), 2);
    for (const CPoint3d& t : out) {
        EXPECT_NEAR(t.x, 0.5, 1e-12);
        EXPECT_NEAR(std::fabs(t.y), std::sqrt(3.0) / 2, 1e-12);
        // The radius is perpendicular to the tangent line from the point.
        EXPECT_NEAR(t.x * (2 - t.x) + t.y * (0 - t.y), 0, 1e-12);
    }
    EXPECT_EQ(CircleTangentPoints(kO, 1, {0.5, 0, 0}, out), 0);
}

}  // namespace

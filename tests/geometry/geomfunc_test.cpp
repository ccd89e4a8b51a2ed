// Plane line functions, 3D distances and frames, line-triangle hits, the
// plane segment record and the edge rectangle.
#include "geometry/geomfunc.h"
#include "geometry/line2p.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Checks the plane line functions, the 3D distance and frame functions, and the line and rectangle
// types built on similar rules. A line a*x + b*y + c = 0 has a unit normal pointing left of the
// way from its first end to its second, and the side tests and offsets follow that sign. Most
// calls with a status return 0 for success and 1 for refusal, while hit, containment and parity
// tests return 1 for yes. What a refusal does to the outputs differs by function, so the tests
// preload them. The last tests repeat the basics with values near the limits of a double.
void ExpectPoint(const CPoint3d& p, double x, double y, double z, double eps = 1e-9)
{
    EXPECT_NEAR(p.x, x, eps);
    EXPECT_NEAR(p.y, y, eps);
    EXPECT_NEAR(p.z, z, eps);
}
}  // namespace

TEST(Lines2d, EquationSidesAndCrossings)
{
    double a, b, c;
    EXPECT_EQ(LineEquation2d(0, 0, 1, 0, a, b, c), 0);
    EXPECT_DOUBLE_EQ(a, 0);
    EXPECT_DOUBLE_EQ(b, 1);
    EXPECT_DOUBLE_EQ(c, 0);
    // The ends are 1e-7 apart, too close to give a direction. The coefficients are cleared, not
    // left as they were.
    EXPECT_EQ(LineEquation2d(1, 1, 1, 1.0000001, a, b, c), 1);
    EXPECT_EQ(a, 0.0);

    EXPECT_EQ(SideOfLine2d(0, 0, 1, 0, 0, 1), 1);
    EXPECT_EQ(SideOfLine2d(0, 0, 1, 0, 0, -1), 0);
    // A point 5e-7 from the line counts as on it.
    EXPECT_EQ(SideOfLine2d(0, 0, 1, 0, 5, 0.0000005), 2);
    // A line with equal ends also answers 2, so that result alone does not prove that the point
    // lies on a line.
    EXPECT_EQ(SideOfLine2d(0, 0, 0, 0, 5, 1), 2);

    double x, y;
    EXPECT_EQ(IntersectLines2d(1, 0, -1, 0, 1, -2, x, y), 0);
    EXPECT_DOUBLE_EQ(x, 1);
    EXPECT_DOUBLE_EQ(y, 2);
    EXPECT_EQ(IntersectLines2d(1, 0, -1, 2, 0, -5, x, y), 1);
    // These lines do meet, at (-3, 2), but the small coefficients give a determinant of only
    // 0.0001 and the call refuses. Equations should have normals of about unit length before they
    // come here.
    EXPECT_EQ(IntersectLines2d(0.0001, 0.0001, 0.0001, 0, 1, -2, x, y), 1);

    // Touching at an end is no crossing; a proper crossing is found.
    EXPECT_EQ(IntersectSegmentLine2d(0, 0, 1, 0, 1, 0, 0, x, y), 1);
    EXPECT_EQ(IntersectSegmentLine2d(-1, 0, 1, 0, 1, 0, 0, x, y), 0);
    EXPECT_NEAR(x, 0, 1e-12);
    // Both ends lie on the same side of x = 0, so the crossing of the extended segment does not
    // count.
    EXPECT_EQ(IntersectSegmentLine2d(1, 0, 2, 0, 1, 0, 0, x, y), 1);

    double la, lb, lc;
    // The first pair is the direction and the second the point: (3,4) lies on the line, and so
    // does (3,4) + (1,2) = (4,6).
    LineThroughPoint2d(1, 2, 3, 4, la, lb, lc);
    EXPECT_DOUBLE_EQ(la * 3 + lb * 4 + lc, 0);
    EXPECT_DOUBLE_EQ(la * 4 + lb * 6 + lc, 0);
}

TEST(Lines2d, DistancesAndPoints)
{
    // The point lies beyond the end at (1,0), so the distance is to that end, the square root of
    // 2, and not the 1 to the extended line.
    EXPECT_NEAR(DistPointSegment2d(2, 1, 0, 0, 1, 0), std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(DistPointSegment2d(0.5, 1, 0, 0, 1, 0), 1.0, 1e-12);
    EXPECT_NEAR(DistPointSegment2d(3, 4, 0, 0, 0, 0), 5.0, 1e-12);
    EXPECT_EQ(ProjectsOntoSegment2d(0.5, 7, 0, 0, 1, 0, 0.001), 1);
    // The foot is 0.0005 past the end, inside the tolerance of 0.001.
    EXPECT_EQ(ProjectsOntoSegment2d(1.0005, 7, 0, 0, 1, 0, 0.001), 1);
    EXPECT_EQ(ProjectsOntoSegment2d(1.1, 7, 0, 0, 1, 0, 0.001), 0);
    EXPECT_EQ(ProjectsOntoSegment2d(0.0001, 0, 0, 0, 0, 0, 0.001), 1);

    double x, y;
    // The distance is measured from the first point and may pass the second: the direction is
    // (0.6, 0.8), and ten units from (1,1) end at (7,9).
    PointTowards2d(1, 1, 4, 5, 10, x, y);
    EXPECT_NEAR(x, 7, 1e-12);
    EXPECT_NEAR(y, 9, 1e-12);
    PointTowards2d(1, 1, 1, 1, 10, x, y);
    EXPECT_EQ(x, 1);
    // The first coordinate, 2, runs along the segment and the second, 1, to its right, hence y =
    // -1. That is opposite to SideOfLine2d, where 1 means left.
    EXPECT_EQ(PointFromSegmentCoords2d(0, 0, 1, 0, 2, 1, x, y), 0);
    EXPECT_NEAR(x, 2, 1e-12);
    EXPECT_NEAR(y, -1, 1e-12);
    // The marker value shows that a refused call leaves the outputs alone, unlike LineEquation2d.
    x = y = 42;
    EXPECT_EQ(PointFromSegmentCoords2d(3, 3, 3, 3, 2, 1, x, y), 1);
    EXPECT_EQ(x, 42);
}

TEST(Lines2d, PointInTriangleAndQuad)
{
    const double a[2] = {0, 0}, b[2] = {4, 0}, c[2] = {0, 4}, d[2] = {4, 4};
    const double inside[2] = {1, 1}, onEdge[2] = {2, 0}, beyond[2] = {5, 0}, nearEnd[2] = {4.000001, 0};
    EXPECT_EQ(IsOutsideTriangle2d(inside, a, b, c, 0.0003), 0);
    EXPECT_EQ(IsOutsideTriangle2d(inside, a, c, b, 0.0003), 0);  // either orientation
    EXPECT_EQ(IsOutsideTriangle2d(onEdge, a, b, c, 0.0003), 0);
    EXPECT_EQ(IsOutsideTriangle2d(a, a, b, c, 0.0003), 0);
    EXPECT_EQ(IsOutsideTriangle2d(beyond, a, b, c, 0.0003), 1);
    // The point is 0.000001 past the corner, well within the tolerance of 0.0003.
    EXPECT_EQ(IsOutsideTriangle2d(nearEnd, a, b, c, 0.0003), 0);
    // With two equal corners the triangle has no area, and the point is reported as outside.
    EXPECT_EQ(IsOutsideTriangle2d(inside, a, a, c, 0.0003), 1);
    // This point is outside triangle a, b, c because 3 + 3.5 exceeds 4, so it is found only if the
    // other half of the quad is tested too. The corners go in ring order: a, b, d, c.
    const double q[2] = {3, 3.5};
    EXPECT_EQ(IsOutsideQuad2d(q, a, b, d, c), 0);
    EXPECT_EQ(IsOutsideQuad2d(beyond, a, b, d, c), 1);
}

TEST(Geometry3d, DistancesFramesAreas)
{
    CPoint3d u(7, 7, 7);
    EXPECT_DOUBLE_EQ(UnitDirection({1, 1, 1}, {1, 1, 4}, u), 3.0);
    ExpectPoint(u, 0, 0, 1);
    // Equal points return length 0 and overwrite the old vector with zero, so callers can test the
    // length alone.
    EXPECT_EQ(UnitDirection({1, 1, 1}, {1, 1, 1}, u), 0.0);
    EXPECT_EQ(u, CPoint3d());

    // The arguments are the point, a point on the line and a direction. The direction has length 2
    // here, which must not scale the result.
    EXPECT_NEAR(DistPointLine3d({0, 3, 4}, {7, 0, 0}, {2, 0, 0}), 5.0, 1e-12);
    EXPECT_NEAR(DistLineLine3d({0, 0, 0}, {1, 0, 0}, {0, 0, 3}, {0, 1, 3}), 3.0, 1e-12);
    // Parallel directions have a zero cross product, so the common normal used for skew lines does
    // not exist and the gap must be found another way.
    EXPECT_NEAR(DistLineLine3d({0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {5, 2, 0}), 2.0, 1e-12);

    CPoint3d X, Y, Z;
    // The third point only picks the side for Y: its part along X, 5, is removed and the rest is
    // scaled to (0,1,0).
    EXPECT_EQ(FrameFrom3Points({0, 0, 0}, {2, 0, 0}, {5, 3, 0}, X, Y, Z), 0);
    ExpectPoint(X, 1, 0, 0);
    ExpectPoint(Y, 0, 1, 0);
    ExpectPoint(Z, 0, 0, 1);
    X = {9, 9, 9};
    // On collinear points the axes keep their old values, in contrast to UnitDirection, which
    // clears its output.
    EXPECT_EQ(FrameFrom3Points({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, X, Y, Z), 1);
    EXPECT_EQ(X, CPoint3d(9, 9, 9));

    EXPECT_DOUBLE_EQ(TriangleArea({0, 0, 0}, {2, 0, 0}, {0, 0, 3}), 3.0);
}

TEST(Geometry3d, LineHitsTriangle)
{
    const CPoint3d T0(0, 0, 0), T1(2, 0, 0), T2(0, 2, 0);
    CPoint3d hit;
    EXPECT_EQ(RayHitsTriangle({0.5, 0.5, 5}, {0, 0, -1}, T0, T1, T2, hit), 1);
    ExpectPoint(hit, 0.5, 0.5, 0);
    // Behind the start point counts too.
    EXPECT_EQ(RayHitsTriangle({0.5, 0.5, 5}, {0, 0, 1}, T0, T1, T2, hit), 1);
    // Through an edge and through a vertex.
    EXPECT_EQ(RayHitsTriangle({1, 1, 5}, {0, 0, -1}, T0, T1, T2, hit), 1);
    EXPECT_EQ(RayHitsTriangle({2, 0, 5}, {0, 0, -1}, T0, T1, T2, hit), 1);
    // The sloping edge is x + y = 2. The point (1,1) is on it and hits; (1.5,1.5) is past it and
    // misses.
    EXPECT_EQ(RayHitsTriangle({1.5, 1.5, 5}, {0, 0, -1}, T0, T1, T2, hit), 0);
    // A line in the triangle's plane misses; so does a degenerate triangle.
    EXPECT_EQ(RayHitsTriangle({-1, 0.5, 0}, {1, 0, 0}, T0, T1, T2, hit), 0);
    EXPECT_EQ(RayHitsTriangle({0, 0, 5}, {0, 0, -1}, T0, T1, T1, hit), 0);
    // Vertical triangles use the other projections.
    EXPECT_EQ(RayHitsTriangle({5, 0.5, 0.5}, {-1, 0, 0}, {0, 0, 0}, {0, 2, 0}, {0, 0, 2}, hit), 1);
    ExpectPoint(hit, 0, 0.5, 0.5);
    EXPECT_EQ(RayHitsTriangle({0.5, 5, 0.5}, {0, -1, 0}, {0, 0, 0}, {0, 0, 2}, {2, 0, 0}, hit), 1);
    ExpectPoint(hit, 0.5, 0, 0.5);
}

TEST(Angles, DmsToRadiansAndIntegers)
{
    EXPECT_NEAR(DmsToRadians(10, 30, 0), 10.5 * M_PI / 180, 1e-15);
    // The sign of the degrees covers the minutes as well: -10 degrees 30 minutes is -10.5, not
    // -9.5.
    EXPECT_NEAR(DmsToRadians(-10, 30, 0), -10.5 * M_PI / 180, 1e-15);
    EXPECT_NEAR(DmsToRadians(1, 0, 36), 1.01 * M_PI / 180, 1e-15);
    int i = 1, j = 2;
    SwapInt(i, j);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(IsEven(0), 1);
    // In C++ the remainder of -3 by 2 is -1, so negative odd numbers need their own check.
    EXPECT_EQ(IsEven(-3), 0);
}

TEST(Line2P, ConstructionAndSides)
{
    LINE_2P l({0, 0, 0}, {2, 0, 0});
    EXPECT_DOUBLE_EQ(l.a, 0);
    EXPECT_DOUBLE_EQ(l.b, 1);
    EXPECT_DOUBLE_EQ(l.c, 0);
    ExpectPoint(l.dir, 1, 0, 0);
    ExpectPoint(l.mid, 1, 0, 0);
    EXPECT_DOUBLE_EQ(l.halfLength, 1);
    EXPECT_EQ(l.Side({5, 1, 0}), 1);
    EXPECT_EQ(l.Side({5, -1, 0}), 0);
    EXPECT_EQ(l.Side({5, 0.0000005, 0}), 2);

    LINE_2P m;
    // The ends are equal and the call is refused, but the midpoint is still set.
    EXPECT_EQ(m.Set({1, 1, 1}, {1, 1, 1}), 1);
    ExpectPoint(m.mid, 1, 1, 1);
    EXPECT_EQ(m.SetLine({0, 0, 0}, {0.0000005, 0, 0}), 1);
    EXPECT_EQ(m.a, 0.0);

    LINE_2P off({0, 0, 0}, {2, 0, 0});
    // Both ends move one unit along the normal (0,1), and c follows them: the line is now y - 1 =
    // 0.
    off.Offset(1);
    ExpectPoint(off.p1, 0, 1, 0);
    ExpectPoint(off.p2, 2, 1, 0);
    EXPECT_DOUBLE_EQ(off.c, -1);
}

TEST(Line2P, Intersections)
{
    LINE_2P x({0, 0, 0}, {2, 0, 0});
    CPoint3d out;
    EXPECT_EQ(x.IntersectSegments(LINE_2P({1, -1, 0}, {1, 1, 0}), out), 0);
    ExpectPoint(out, 1, 0, 0);
    EXPECT_EQ(x.IntersectSegments(LINE_2P({3, -1, 0}, {3, 1, 0}), out), 1);
    // A miss clears the point, so the crossing found before does not remain in it.
    EXPECT_EQ(out, CPoint3d());
    // A crossing 0.0002 beyond an end still counts.
    EXPECT_EQ(x.IntersectSegments(LINE_2P({2.0002, -1, 0}, {2.0002, 1, 0}), out), 0);
    // The other segment need not reach for a crossing on this one.
    EXPECT_EQ(x.CrossLineOnSegment(LINE_2P({1, 5, 0}, {1, 6, 0}), out), 0);
    ExpectPoint(out, 1, 0, 0);
    EXPECT_EQ(x.IntersectSegments(LINE_2P({0, 1, 0}, {2, 1, 0}), out), 1);
    // The lines are taken as endless and seen in the XY plane: the second one is y = x and meets
    // the first at the origin. Its height of 7 plays no part.
    EXPECT_EQ(x.IntersectLines(LINE_2P({5, 5, 7}, {6, 6, 7}), out), 0);
    ExpectPoint(out, 0, 0, 0);
    CPoint3d foot;
    EXPECT_EQ(x.Foot({1.5, 4, 3}, foot), 0);
    ExpectPoint(foot, 1.5, 0, 0);
}

TEST(Line2P, PerpendicularAndAngle)
{
    LINE_2P x({0, 0, 0}, {2, 0, 0});
    LINE_2P p;
    // The second end lies 1000 units from the foot (1,0) against the normal, whatever the distance
    // of the given point.
    EXPECT_EQ(x.Perpendicular({1, 5, 0}, p), 0);
    ExpectPoint(p.p2, 1, -1000, 0);
    // The given point already sits where that end would go, which would leave a line without
    // length, so the end moves on to 2000.
    EXPECT_EQ(x.Perpendicular({1, -1000, 0}, p), 0);
    ExpectPoint(p.p2, 1, -2000, 0);

    LINE_2P r;
    EXPECT_EQ(x.LineAtAngle({0, 0, 0}, M_PI / 4, r), 0);
    ExpectPoint(r.p2, 70.7106781, 70.7106781, 0, 1e-6);
    // At 135 degrees the end would be (-70.7, 70.7). The result is the opposite end of the same
    // line, so callers should take the angle as that of a line, not of a ray.
    EXPECT_EQ(x.LineAtAngle({0, 0, 0}, 3 * M_PI / 4, r), 0);
    ExpectPoint(r.p2, 70.7106781, -70.7106781, 0, 1e-6);
}

TEST(EdgeRect, ContainsAndCrossings)
{
    CEdgeRect rect;
    rect.SetSize(4, 2);
    // The rectangle reaches x = 4. An excess of 5e-7 is accepted and one of 0.01 is not.
    const double in[2] = {4.0000005, 1}, out[2] = {4.01, 1};
    EXPECT_EQ(rect.Contains(in), 1);
    EXPECT_EQ(rect.Contains(out), 0);

    CPoint3d a, b;
    EXPECT_EQ(rect.IntersectLine(LINE_2P({-1, 1, 0}, {5, 1, 0}), a, b), 2);
    // The order of the two crossings is not fixed, so only their distance is compared.
    EXPECT_NEAR(std::fabs(a.x - b.x), 4.0, 1e-9);
    EXPECT_EQ(rect.IntersectLine(LINE_2P({-1, 5, 0}, {5, 5, 0}), a, b), 0);
    EXPECT_EQ(a, CPoint3d());
    // Through a corner shared by consecutive edges: counted once.
    EXPECT_EQ(rect.IntersectLine(LINE_2P({3, -1, 0}, {5, 1, 0}), a, b), 1);
    ExpectPoint(a, 4, 0, 0);
}

// Ends whose difference overflows have no usable direction and are refused;
// ends whose squared distance overflows (1e155..1e200) still give the true
// unit normal, so an offset moves them. Nothing here may come out NaN.
TEST(Lines2d, ExtremeEndsAreRefusedOrExact)
{
    const double inf = HUGE_VAL, nan = std::nan("");
    struct Case {
        double x1, y1, x2, y2;
        bool refused;
        double a, b;  // expected unit normal when accepted
    } cases[] = {
        {1e308, 1e308, -1e308, -1e308, true, 0, 0},
        {-1.7e308, 0, 1.7e308, 0, true, 0, 0},
        {0, 1e308, 0, -1e308, true, 0, 0},
        {inf, 0, 0, 0, true, 0, 0},
        {0, nan, 1, 1, true, 0, 0},
        {1e-170, 0, 3e-170, 0, true, 0, 0},
        {1e155, 0, -1e155, 0, false, 0, -1},
        {0, 1e200, 0, -1e200, false, 1, 0},
        {1e200, 1e200, -1e200, -1e200, false, M_SQRT1_2, -M_SQRT1_2},
        {3e180, -4e180, -3e180, 4e180, false, -0.8, -0.6},
        {1e-150, 0, 1, 0, false, 0, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x1 << ", " << k.y1 << " -> " << k.x2 << ", " << k.y2);
        // The nines show that a refusal really writes zeros and does not just leave the variables
        // alone.
        double a = 9, b = 9, c = 9;
        const int r = LineEquation2d(k.x1, k.y1, k.x2, k.y2, a, b, c);
        const CPoint3d p1(k.x1, k.y1, 0), p2(k.x2, k.y2, 0);
        CPoint3d u(9, 9, 9);
        const double len = UnitDirection(p1, p2, u);
        LINE_2P line;
        const int set = line.Set(p1, p2);
        // Checked before the cases divide, because a refused direction must give finite results as
        // well.
        EXPECT_TRUE(std::isfinite(len));
        EXPECT_TRUE(std::isfinite(u.x) && std::isfinite(u.y) && std::isfinite(u.z));
        if (k.refused) {
            EXPECT_EQ(r, 1);
            EXPECT_EQ(set, 1);
            EXPECT_EQ(a, 0.0);
            EXPECT_EQ(b, 0.0);
            EXPECT_EQ(c, 0.0);
            // A refused pair reports a length under 1e-6 even when its ends are huge, so a test
            // for a short length catches overflow too.
            EXPECT_LT(len, 1e-6);
            EXPECT_EQ(u.Length(), 0.0);
            continue;
        }
        ASSERT_EQ(r, 0);
        ASSERT_EQ(set, 0);
        EXPECT_NEAR(a, k.a, 1e-12);
        EXPECT_NEAR(b, k.b, 1e-12);
        ASSERT_TRUE(std::isfinite(c));
        // Both ends lie on the line, to the precision their size allows.
        const double scale = std::max({std::fabs(k.x1), std::fabs(k.y1), std::fabs(k.x2), std::fabs(k.y2)});
        // Near 1e200 neighbouring doubles are about 1e184 apart, so a fixed tolerance could not
        // hold; the limit grows with the coordinates.
        EXPECT_LE(std::fabs(a * k.x1 + b * k.y1 + c), 1e-14 * scale);
        EXPECT_LE(std::fabs(a * k.x2 + b * k.y2 + c), 1e-14 * scale);
        EXPECT_NEAR(u.Length(), 1.0, 1e-12);
        // Ratios are compared because the lengths run from 1 to beyond 1e200, where a fixed
        // difference would mean nothing.
        EXPECT_NEAR(len / Distance2d(k.x1, k.y1, k.x2, k.y2), 1.0, 1e-12);
        EXPECT_NEAR(line.halfLength / len, 0.5, 1e-12);
    }

    // A line through the origin 2e155 long moves by the offset, not by nothing.
    LINE_2P wide;
    ASSERT_EQ(wide.Set({1e155, 0, 0}, {-1e155, 0, 0}), 0);
    // The line runs towards -x, so its left normal is (0,-1) and an offset of 0.5 lowers both ends
    // to y = -0.5. With b = -1 that gives c = -0.5.
    wide.Offset(0.5);
    EXPECT_DOUBLE_EQ(wide.p1.y, -0.5);
    EXPECT_DOUBLE_EQ(wide.p2.y, -0.5);
    EXPECT_DOUBLE_EQ(wide.c, -0.5);
    EXPECT_EQ(wide.SetDirection(), 0);

    // Moved past the largest double, an offset line becomes a refused one.
    LINE_2P edge;
    ASSERT_EQ(edge.Set({0, 1.7e308, 0}, {1, 1.7e308, 0}), 0);
    // The sum 1.7e308 + 1e308 passes the largest double, about 1.8e308, so both y values become
    // infinite and their difference is not a number.
    edge.Offset(1e308);
    EXPECT_EQ(edge.a, 0.0);
    EXPECT_EQ(edge.b, 0.0);
    EXPECT_EQ(edge.SetDirection(), 1);
}

TEST(Geometry3d, ExtremeVectorsNormaliseOrRefuse)
{
    // The squares would be near 1e401 and overflow, so the components have to be scaled before
    // squaring. The next case is the reverse: its squares would vanish to zero.
    EXPECT_DOUBLE_EQ(VectorLength(3e200, 4e200, 0), 5e200);
    EXPECT_DOUBLE_EQ(VectorLength(0, 3e-200, 4e-200), 5e-200);
    EXPECT_DOUBLE_EQ(VectorLength(3, 4, 12), 13);

    CPoint3d big(1e200, 0, 0);
    EXPECT_EQ(big.Normalize(), 0);
    ExpectPoint(big, 1, 0, 0);
    // The length, about 1.41e308, still fits in a double although the squares do not, so this
    // vector is accepted.
    CPoint3d huge(1e308, 1e308, 0);
    EXPECT_EQ(huge.Normalize(), 0);
    ExpectPoint(huge, M_SQRT1_2, M_SQRT1_2, 0, 1e-15);

    const CPoint3d refused[] = {{HUGE_VAL, 0, 0}, {0, std::nan(""), 1}, {1e-7, 0, 0}};
    // The loop takes a copy because Normalize changes the vector it is called on.
    for (CPoint3d v : refused) {
        EXPECT_EQ(v.Normalize(), 1);
        // A tolerance of 0 demands exact zeros, so a refused vector cannot keep even a tiny
        // remainder such as the 1e-7.
        ExpectPoint(v, 0, 0, 0, 0);
    }

    // Distances to a line along an infinite direction fall back to the point.
    EXPECT_DOUBLE_EQ(DistPointLine3d({3, 4, 0}, {0, 0, 0}, {HUGE_VAL, 0, 0}), 5.0);
    CPoint3d X, Y, Z;
    // Both points are finite, but their difference of 2e308 is not, so no X axis can be formed.
    EXPECT_EQ(FrameFrom3Points({-1e308, 0, 0}, {1e308, 0, 0}, {0, 1, 0}, X, Y, Z), 1);
}

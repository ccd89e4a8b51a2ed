// Coordinate systems and planes.
#include "geometry/plane.h"
#include "geometry/systemcoord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {
// Checks coordinate systems built from directions, points and planes, and planes that are built,
// parsed, intersected and moved. Results are compared within a tolerance, since they pass through
// square roots and divisions. The calls that return a status give 0 for success and 1 for failure,
// except Orthonormalize, which gives 1 for success. Several tests preload an output and check that
// a failed call leaves it alone.
void ExpectPoint(const CPoint3d& p, double x, double y, double z, double eps = 1e-9)
{
    EXPECT_NEAR(p.x, x, eps);
    EXPECT_NEAR(p.y, y, eps);
    EXPECT_NEAR(p.z, z, eps);
}
void ExpectPlane(const CPlane& p, double a, double b, double c, double d, double eps = 1e-9)
{
    EXPECT_NEAR(p.a, a, eps);
    EXPECT_NEAR(p.b, b, eps);
    EXPECT_NEAR(p.c, c, eps);
    EXPECT_NEAR(p.d, d, eps);
}
}  // namespace

TEST(SystemCoord, FromDirectionLooksAlongIt)
{
    // Z points against the given direction, and Y is Z cross X, so the frame stays right-handed:
    // (0,0,-1) x (1,0,0) = (0,-1,0).
    CSystemCoord up({1, 2, 3}, {0, 0, 1});
    ExpectPoint(up.m_AxisX, 1, 0, 0);
    ExpectPoint(up.m_AxisY, 0, -1, 0);
    ExpectPoint(up.m_AxisZ, 0, 0, -1);
    ExpectPoint(up.m_Origin, 1, 2, 3);

    CSystemCoord along({0, 0, 0}, {1, 0, 0});
    ExpectPoint(along.m_AxisX, 0, 1, 0);
    ExpectPoint(along.m_AxisY, 0, 0, -1);
    ExpectPoint(along.m_AxisZ, -1, 0, 0);

    // A zero direction cannot give an axis, so X and Z are those of the world, without the
    // reversal.
    CSystemCoord none({0, 0, 0}, {0, 0, 0});
    ExpectPoint(none.m_AxisX, 1, 0, 0);
    ExpectPoint(none.m_AxisZ, 0, 0, 1);
}

TEST(SystemCoord, FromThreePoints)
{
    CSystemCoord cs;
    EXPECT_EQ(cs.SetFrom3Points({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), 0);
    ExpectPoint(cs.m_AxisZ, 0, 0, 1);
    cs.m_AxisX = {0, 1, 0};
    // The points are collinear. The call fails, yet the origin has already moved to the first
    // point, so a failure does not leave the system untouched.
    EXPECT_EQ(cs.SetFrom3Points({5, 5, 5}, {6, 6, 6}, {7, 7, 7}), 1);
    ExpectPoint(cs.m_Origin, 5, 5, 5);
    ExpectPoint(cs.m_AxisX, 0, 1, 0);  // axes kept
}

TEST(SystemCoord, OrthonormalizeHasSuccessOne)
{
    // Y loses its part along X, so (1,1,0) becomes (0,1,0). The zero Z passed in does no harm,
    // because Z comes out perpendicular to the other two.
    CSystemCoord cs({0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {0, 0, 0});
    EXPECT_EQ(cs.Orthonormalize(), 1);
    ExpectPoint(cs.m_AxisX, 1, 0, 0);
    ExpectPoint(cs.m_AxisY, 0, 1, 0);
    ExpectPoint(cs.m_AxisZ, 0, 0, 1);
    // Y is parallel to X and nothing is left after removing that part. The call returns 0 and Y
    // keeps its length of 4.
    CSystemCoord bad({0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {0, 0, 1});
    EXPECT_EQ(bad.Orthonormalize(), 0);
    ExpectPoint(bad.m_AxisY, 4, 0, 0);
}

TEST(SystemCoord, FromPlane)
{
    CSystemCoord cs;
    EXPECT_EQ(cs.SetZFromPlane(CPlane(0, 0, 1, -5)), 0);
    ExpectPoint(cs.m_Origin, 0, 0, 5);
    ExpectPoint(cs.m_AxisZ, 0, 0, 1);
    ExpectPoint(cs.m_AxisX, 1, 0, 0);
    ExpectPoint(cs.m_AxisY, 0, 1, 0);
    CSystemCoord zero;
    EXPECT_EQ(zero.SetZFromPlane(CPlane(0, 0, 0, 3)), 1);
}

TEST(SystemCoord, LocalThenWorldGivesTheSystemBack)
{
    CSystemCoord cs;
    cs.SetFrom3Points({1, 0, 2}, {1, 1, 2}, {0, 0, 3});
    // These axes have lengths 2, 3 and 4 and are left-handed: X cross Y points to -x while Z
    // points to +x. The round trip brings back unit axes but keeps their directions, so Z must not
    // be rebuilt from X and Y.
    CSystemCoord s({3, 4, 5}, {0, 0, 2}, {0, 3, 0}, {4, 0, 0});
    CSystemCoord t = s;
    t.ToLocal(cs);
    t.ToWorld(cs);
    ExpectPoint(t.m_Origin, 3, 4, 5);
    ExpectPoint(t.m_AxisX, 0, 0, 1);
    ExpectPoint(t.m_AxisY, 0, 1, 0);
    ExpectPoint(t.m_AxisZ, 1, 0, 0);
}

TEST(Plane, Construction)
{
    CPlane p;
    ExpectPlane(p.SetFrom3Points({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), 0, 0, 1, 0);
    // Collinear points give the all-zero plane as the sign of failure, since this call returns the
    // plane and not a status.
    ExpectPlane(p.SetFrom3Points({0, 0, 0}, {1, 1, 1}, {2, 2, 2}), 0, 0, 0, 0);
    // The normal is kept at its given length, so d = -(3 * 2) = -6. ValueAt is then the distance
    // times that length: 1 * 3 at z = 3.
    CPlane q({0, 0, 2}, {0, 0, 3});
    ExpectPlane(q, 0, 0, 3, -6);
    EXPECT_DOUBLE_EQ(q.ValueAt({0, 0, 3}), 3.0);

    double a, b, c, d;
    EXPECT_EQ(PlaneFrom3Points({0, 0, 1}, {2, 0, 1}, {0, 2, 1}, a, b, c, d), 0);
    // The cross product of the two edges is (0,0,4). A d of -1, not -4, shows that the normal is
    // scaled to unit length.
    EXPECT_NEAR(d, -1.0, 1e-12);
    EXPECT_EQ(PlaneFrom3Points({0, 0, 1}, {0, 0, 1}, {0, 2, 1}, a, b, c, d), 1);

    // Parallel directions: the third point steps along d1's perpendicular.
    CPlane r;
    r.SetFrom3Dirs({0, 0, 5}, {1, 0, 0}, {2, 0, 0});
    // The sign of the normal is left open here, so only its size is compared.
    EXPECT_NEAR(std::fabs(r.c), 1.0, 1e-9);
    EXPECT_NEAR(r.ValueAt({3, 7, 5}), 0.0, 1e-9);
}

TEST(Plane, ParseTakesCommasAndRejectsText)
{
    CPlane p(5, 5, 5, 5);
    char empty[] = "";
    EXPECT_EQ(p.Parse(empty), 0);
    ExpectPlane(p, 1, 0, 0, 0);
    // Three numbers are enough; the missing d comes out as 0.
    char t[] = "0 0 1";
    EXPECT_EQ(p.Parse(t), 0);
    ExpectPlane(p, 0, 0, 1, 0);
    // A comma is a decimal mark, not a separator: "0,5" is 0.5, and blanks divide the numbers.
    char t2[] = "0,5 0 1 -2,5";
    EXPECT_EQ(p.Parse(t2), 0);
    ExpectPlane(p, 0.5, 0, 1, -2.5);
    char bad[] = "0 zero 1 2";
    // The first number reads well and the second does not. Keeping a at 0.5 shows that nothing is
    // assigned until the text has been accepted.
    EXPECT_EQ(p.Parse(bad), 1);
    ExpectPlane(p, 0.5, 0, 1, -2.5);
    EXPECT_EQ(p.Parse(nullptr), 1);
}

TEST(Plane, LineCrossingsAndProjection)
{
    CPlane z5(0, 0, 1, -5);
    CPoint3d out(9, 9, 9);
    EXPECT_EQ(z5.IntersectLineDir({1, 1, 0}, {0.0001, 0.0002, 0}, out), 1);
    EXPECT_EQ(z5.IntersectLineDir({1, 1, 0}, {1, 0, 0}, out), 1);
    EXPECT_EQ(CPlane().IntersectLineDir({1, 1, 0}, {0, 0, 1}, out), 1);
    EXPECT_EQ(out, CPoint3d(9, 9, 9));
    EXPECT_EQ(z5.IntersectLineDir({1, 1, 0}, {0, 0, 2}, out), 0);
    ExpectPoint(out, 1, 1, 5);
    // The line runs on past its two points: z rises by 1 per step, so z = 5 is reached at step 5,
    // at (10,10,5).
    EXPECT_EQ(z5.IntersectLine({0, 0, 0}, {2, 2, 1}, out), 0);
    ExpectPoint(out, 10, 10, 5);
    EXPECT_EQ(z5.IntersectLine({0, 0, 0}, {0, 0, 0}, out), 1);

    // The normal has length 2, so the step must be divided by its square: the value at the point
    // is -10, and 10 / 4 * 2 = 5.
    EXPECT_EQ(CPlane(0, 0, 2, -10).Project({3, 4, 0}, out), 0);
    ExpectPoint(out, 3, 4, 5);
    EXPECT_EQ(CPlane(0, 0, 0, 1).Project({3, 4, 0}, out), 1);

    EXPECT_NEAR(z5.AngleWithDir({1, 0, 1}), M_PI / 4, 1e-12);
    EXPECT_EQ(z5.AngleWithDir({0, 0, 0}), 0.0);
}

TEST(Plane, ThreePlanes)
{
    CPoint3d out;
    EXPECT_EQ(IntersectPlanes3({1, 0, 0, -1}, {0, 1, 0, -2}, {0, 0, 1, -3}, out), 0);
    ExpectPoint(out, 1, 2, 3);
    // The second plane is the first with its coefficients doubled, so the three share no single
    // point.
    EXPECT_EQ(IntersectPlanes3({1, 0, 0, -1}, {2, 0, 0, -2}, {0, 0, 1, -3}, out), 1);
}

TEST(Plane, ThreePointsAndTransforms)
{
    CPoint3d p1, p2, p3;
    // With a, b and c all nonzero the points are the axis crossings, for example x = -d / a = 1.
    EXPECT_EQ(CPlane(1, 1, 1, -1).GetThreePoints(p1, p2, p3), 0);
    ExpectPoint(p1, 1, 0, 0);
    ExpectPoint(p2, 0, 1, 0);
    ExpectPoint(p3, 0, 0, 1);
    // This plane meets only the Z axis. The other two points are taken 1000 units away from that
    // crossing, along X and Y.
    EXPECT_EQ(CPlane(0, 0, 1, -5).GetThreePoints(p1, p2, p3), 0);
    ExpectPoint(p1, 0, 0, 5);
    ExpectPoint(p2, 1000, 0, 5);
    ExpectPoint(p3, 0, 1000, 5);

    const CPoint3d O, X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    CPlane z5(0, 0, 1, -5);
    ExpectPlane(z5.ToWorldAxes(O, X, Y, Z), 0, 0, 1, -5);
    CPlane x5(1, 0, 0, -5);
    // The axes are the world's own, so the plane stays in place, but its normal may come back
    // reversed, as it does here. Callers must not rely on which side is positive after a
    // transform.
    ExpectPlane(x5.ToWorldAxes(O, X, Y, Z), -1, 0, 0, 5);

    CPlane t(0, 0, 1, -5);
    t.Translate({0, 0, 1}, 2);
    EXPECT_NEAR(std::fabs(t.d), 7.0, 1e-9);
    CPlane r(0, 0, 1, -5);
    r.RotateAboutAxis({0, 0, 0}, {1, 0, 0}, M_PI / 2);
    // z = 5 turned about X by 90 degrees becomes y = -5.
    EXPECT_NEAR(std::fabs(r.b), 1.0, 1e-9);
    EXPECT_NEAR(r.ValueAt({0, -5, 0}), 0.0, 1e-9);
}

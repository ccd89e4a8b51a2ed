// The common tangents of two plane circles.
#include "curves/segments/linkgeom.h"
#include "geometry/line2p.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

CPoint3d P(double x, double y) { return CPoint3d(x, y, 0.0); }

// Distance of p from the infinite line through a and b.
double DistToLine(const CPoint3d& p, const CPoint3d& a, const CPoint3d& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    return std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / std::hypot(dx, dy);
}

// Side of p against the directed line a -> b: 1 left, 0 right.
int SideOf(const CPoint3d& p, const CPoint3d& a, const CPoint3d& b)
{
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) > 0 ? 1 : 0;
}

TEST(CircleTangentLine, TouchesBothCirclesOnTheAskedSides)
{
    const struct {
        CPoint3d c1;
        double r1;
        CPoint3d c2;
        double r2;
        int side1, side2;
        bool exists;
    } cases[] = {
        {P(0, 0), 1, P(10, 0), 1, 1, 1, true},   // outer, left
        {P(0, 0), 1, P(10, 0), 1, 0, 0, true},   // outer, right
        {P(0, 0), 1, P(10, 0), 3, 1, 1, true},   // outer, unequal radii
        {P(0, 0), 3, P(0, 10), 1, 0, 0, true},   // outer, larger first, vertical
        {P(0, 0), 1, P(10, 0), 1, 1, 0, true},   // crossing tangent
        {P(0, 0), 2, P(-6, 8), 3, 0, 1, true},   // crossing tangent, slanted
        {P(0, 0), 6, P(10, 0), 6, 1, 0, false},  // overlapping: no crossing tangent
        {P(0, 0), 6, P(10, 0), 6, 1, 1, true},   // overlapping: outer ones exist
        {P(0, 0), 10, P(2, 0), 1, 1, 1, false},  // one inside the other
        {P(0, 0), 10, P(2, 0), 1, 0, 1, false},
        {P(0, 0), 1, P(10, 0), 1, 2, 1, false},  // a point on the line of centres is no side
    };
    for (const auto& c : cases) {
        CPoint3d a, b;
        const int r = CircleTangentLine(c.c1, c.r1, c.c2, c.r2, c.side1, c.side2, a, b);
        ASSERT_EQ(r == 0, c.exists) << c.r1 << " " << c.r2 << " sides " << c.side1 << c.side2;
        if (!c.exists) continue;
        EXPECT_NEAR(std::hypot(a.x - c.c1.x, a.y - c.c1.y), c.r1, 1e-9);
        EXPECT_NEAR(std::hypot(b.x - c.c2.x, b.y - c.c2.y), c.r2, 1e-9);
        EXPECT_NEAR(DistToLine(c.c1, a, b), c.r1, 1e-9);
        EXPECT_NEAR(DistToLine(c.c2, a, b), c.r2, 1e-9);
        EXPECT_EQ(SideOf(a, c.c1, c.c2), c.side1);
        EXPECT_EQ(SideOf(b, c.c1, c.c2), c.side2);
    }
}

}  // namespace

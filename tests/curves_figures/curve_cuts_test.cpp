// A circle cut by a line into the arc on a given side, and a cubic spline
// moved sideways in its plane and cut by a plane.
#include "curves/figures/circle3d.h"
#include "curves/figures/cubspline.h"
#include "curves/segments/arc.h"
#include "curves/segments/arcmath.h"
#include "geometry/plane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// True when the arc's span about its centre holds the direction of p.
bool ArcHolds(const CArc& arc, const CPoint3d& p)
{
    const auto at = [&arc](int i) {
        const CPoint5d* q = arc.GetPoint(i);
        return CPoint3d(q->x, q->y, q->z);
    };
    const CPoint3d s = at(0), c = at(1), e = at(2);
    return ArcAngleInSpan(ArcAngleAbout(c, s), ArcAngleAbout(c, e), ArcAngleAbout(c, p), static_cast<int>(arc.m_Sense));
}

}  // namespace

// The arc kept is the part of the circle on the side point's side of the
// line, between the two crossings; a line that misses or only touches the
// circle makes none.
TEST(CircleArcByLine, KeepsTheSideOfThePoint)
{
    const CCircle3D circle(CPoint3d(0, 0, 0), 10.0);
    struct Case {
        const char* what;
        CPoint3d a, b, side;
        CPoint3d inside, outside;  // points of the circle on and off the arc
    };
    const Case cases[] = {
        {"right of x = 5", {5, -20, 0}, {5, 20, 0}, {30, 1, 0}, {10, 0, 0}, {-10, 0, 0}},
        {"left of x = 5", {5, -20, 0}, {5, 20, 0}, {-30, 1, 0}, {-10, 0, 0}, {10, 0, 0}},
        {"line given the other way", {5, 20, 0}, {5, -20, 0}, {30, -1, 0}, {10, 0, 0}, {-10, 0, 0}},
        {"below y = -3", {-20, -3, 0}, {20, -3, 0}, {0, -40, 0}, {0, -10, 0}, {0, 10, 0}},
        {"above a slanted line", {-20, -20, 0}, {20, 20, 0}, {-1, 5, 0}, {-10, 0.5, 0}, {10, -0.5, 0}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CArc> arc(circle.MakeArc(c.a, c.b, c.side));
        ASSERT_NE(arc, nullptr) << c.what;
        // Both ends lie on the circle and on the line.
        for (int i : {0, 2}) {
            const CPoint3d p(arc->GetPoint(i)->x, arc->GetPoint(i)->y, 0);
            EXPECT_NEAR(std::hypot(p.x, p.y), 10.0, 1e-9) << c.what;
            const double cross = (c.b.x - c.a.x) * (p.y - c.a.y) - (c.b.y - c.a.y) * (p.x - c.a.x);
            EXPECT_NEAR(cross, 0.0, 1e-6) << c.what;
        }
        EXPECT_TRUE(ArcHolds(*arc, c.inside)) << c.what;
        EXPECT_FALSE(ArcHolds(*arc, c.outside)) << c.what;
    }
    EXPECT_EQ(circle.MakeArc(CPoint3d(15, -20, 0), CPoint3d(15, 20, 0), CPoint3d()), nullptr);
    EXPECT_EQ(circle.MakeArc(CPoint3d(10, -20, 0), CPoint3d(10, 20, 0), CPoint3d()), nullptr);
}

// Moving sideways goes to the left of the spline's direction for a positive
// distance; every node moves by the distance across its own tangent.
TEST(CubSplineInPlane, OffsetGoesLeftOfTheDirection)
{
    const CPoint3d straight[3] = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}};
    const CPoint3d backward[3] = {{20, 0, 0}, {10, 0, 0}, {0, 0, 0}};
    struct Case {
        const char* what;
        const CPoint3d* points;
        double d, y;
    };
    const Case cases[] = {
        {"along +x by 5", straight, 5, 5},
        {"along +x by -5", straight, -5, -5},
        {"along -x by 5", backward, 5, -5},
    };
    for (const Case& c : cases) {
        CCubSpline s(c.points, 3);
        ASSERT_EQ(s.OffsetInPlane(c.d), 0) << c.what;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(s.Nodes()[i].x, c.points[i].x, 1e-9) << c.what;
            EXPECT_NEAR(s.Nodes()[i].y, c.y, 1e-9) << c.what;
        }
    }
    // On an arc of nodes each node moves along its own normal: the nodes of
    // a spline around a circle stay on a circle, 2 nearer the centre.
    CCubSpline round(CPoint3d(0, 0, 0), 10.0, 0.01);
    ASSERT_GE(round.NodeCount(), 17);
    const double sense = round.Nodes()[0].x * round.Nodes()[0].ty - round.Nodes()[0].y * round.Nodes()[0].tx;
    ASSERT_EQ(round.OffsetInPlane(sense > 0 ? 2.0 : -2.0), 0);
    for (int i = 0; i < round.NodeCount(); ++i)
        EXPECT_NEAR(std::hypot(round.Nodes()[i].x, round.Nodes()[i].y), 8.0, 1e-6) << i;
    CCubSpline empty;
    EXPECT_EQ(empty.OffsetInPlane(1.0), 1);
}

// Cut by a plane, the spline keeps the point's side and ends on the plane.
TEST(CubSplineInPlane, CutByAPlaneKeepsThePointsSide)
{
    const CPoint3d pts[4] = {{0, 0, 0}, {10, 5, 0}, {20, 0, 0}, {30, 5, 0}};
    const CPlane vertical(CPoint3d(15, 0, 0), CPoint3d(1, 0, 0));
    {
        CCubSpline s(pts, 4);
        ASSERT_EQ(s.SolveControlPointOnPlane(vertical, CPoint3d(0, 100, 0)), 0);
        EXPECT_NEAR(s.Nodes()[0].x, 0.0, 1e-9);
        EXPECT_NEAR(s.GetLastPoint()->x, 15.0, 1e-4);
        for (int i = 0; i < s.NodeCount(); ++i) EXPECT_LE(s.Nodes()[i].x, 15.0 + 1e-4);
    }
    {
        CCubSpline s(pts, 4);
        ASSERT_EQ(s.SolveControlPointOnPlane(vertical, CPoint3d(29, 0, 0)), 0);
        EXPECT_NEAR(s.Nodes()[0].x, 15.0, 1e-4);
        EXPECT_NEAR(s.GetLastPoint()->x, 30.0, 1e-9);
    }
}

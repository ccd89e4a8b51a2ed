// Fillets between curved segments and straight or Bezier neighbours, the
// spline's joins, its circle about a node and rotation about an axis, and
// the arc's distances to its curve rather than its chord.
#include "curves/figures/fillet.h"
#include "curves/pointlist/line.h"
#include "curves/segments/arc.h"
#include "curves/segments/bezier.h"
#include "curves/segments/spline.h"
#include "geometry/geomfunc.h"
#include "support/message_capture.h"
#include "test_owner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

double LineDistance(const CLinkLine& l, const CPoint3d& p)
{
    CPoint3d u;
    UnitDirection(l.PointXYZ(0), l.PointXYZ(l.GetPointCount() - 1), u);
    return DistPointLine3d(p, l.PointXYZ(0), u);
}

TEST(CurvedFillet, SplineAndBezierWithAStraightNeighbour)
{
    // A curve coming down to the corner (0, 0) and a straight going right:
    // the fillet circle touches the line and lies at r from the curve.
    const CPoint3d pts[4] = {{-3, 12, 0}, {-1, 8, 0}, {-0.2, 4, 0}, {0, 0, 0}};
    const double r = 1.5;
    {
        TestOwner owner;
        CSpline spline(pts, 4);
        CLinkLine line(CPoint3d(0, 0, 0), CPoint3d(10, 0, 0));
        owner.Add(&spline);
        owner.Add(&line);
        CFillet f;
        ASSERT_EQ(spline.MakeFillet(&line, f, r), 0);
        EXPECT_NEAR(LineDistance(line, f.m_Center), r, 1e-6);
        EXPECT_GT(f.m_Center.x, 0);
        EXPECT_GT(f.m_Center.y, 0);
        EXPECT_NEAR(Distance3d(f.m_Start, f.m_Center), r, 0.01);
        EXPECT_NEAR(f.m_End.y, 0, 1e-9);
        EXPECT_EQ(spline.m_fillet2, 1);
        EXPECT_EQ(line.m_fillet1, 1);
    }
    {
        TestOwner owner;
        CBezierSpline bez(pts[0], pts[1], pts[2], pts[3]);
        CLinkLine line(CPoint3d(0, 0, 0), CPoint3d(10, 0, 0));
        owner.Add(&bez);
        owner.Add(&line);
        CFillet f;
        ASSERT_EQ(bez.MakeFillet(&line, f, r), 0);
        EXPECT_NEAR(LineDistance(line, f.m_Center), r, 1e-6);
        EXPECT_NEAR(Distance3d(f.m_Start, f.m_Center), r, 0.01);
        EXPECT_EQ(bez.m_fillet2, 1);
    }
    // A curved next segment is refused by the spline.
    MessageCapture cap;
    TestOwner owner;
    CSpline spline(pts, 4);
    CArc arc(CPoint3d(5, 0, 0), CPoint3d(0, 0, 0), CPoint3d(10, 0, 0));
    owner.Add(&spline);
    owner.Add(&arc);
    CFillet f;
    EXPECT_EQ(spline.MakeFillet(&arc, f, r), 1);
    EXPECT_EQ(cap.texts.size(), 1u);
}

TEST(CurvedFillet, ArcWithAFollowingBezier)
{
    TestOwner owner;
    CArc arc(CPoint3d(0, 0, 0), CPoint3d(-10, 0, 0), CPoint3d(0, 10, 0));
    CBezierSpline bez(CPoint3d(0, 10, 0), CPoint3d(4, 8, 0), CPoint3d(8, 4, 0), CPoint3d(12, 0, 0));
    owner.Add(&arc);
    owner.Add(&bez);
    CFillet f;
    ASSERT_EQ(arc.MakeFillet(&bez, f, 1.0), 0);
    const double dc = Distance3d(f.m_Center, arc.PointXYZ(1));
    EXPECT_TRUE(std::fabs(dc - 11) < 0.01 || std::fabs(dc - 9) < 0.01) << dc;
    EXPECT_NEAR(Distance3d(f.m_End, f.m_Center), 1.0, 0.02);
    EXPECT_NEAR(Distance3d(f.m_Start, arc.PointXYZ(1)), 10, 1e-9);
}

TEST(CurvedFillet, SplineJoinsTheNextLine)
{
    TestOwner owner;
    const CPoint3d pts[3] = {{0, 0, 0}, {5, 1, 0}, {10, 0, 0}};
    CSpline spline(pts, 3);
    CLinkLine line(CPoint3d(8, -5, 0), CPoint3d(8, 5, 0));
    owner.Add(&spline);
    owner.Add(&line);
    ASSERT_EQ(spline.JoinTo(&line), 0);
    // Cut where it crosses the line; the line starts there.
    EXPECT_NEAR(spline.GetNode(spline.m_n7 - 1)->x, 8, 0.01);
    EXPECT_NEAR(line.PointXYZ(0).x, 8, 0.01);
    EXPECT_LT(Distance3d(line.PointXYZ(0), spline.GetNode(spline.m_n7 - 1)->Point()), 1e-6);
}

TEST(CurvedFillet, CircleAboutANodeAndRotation)
{
    const CPoint7d node(CPoint3d(1, 2, 3), CPoint3d(0, 0, 1), 0);
    CSpline ring(node, 2.0);
    ASSERT_EQ(ring.m_n7, 9);
    for (int i = 0; i < 9; ++i) {
        const CPoint3d p = ring.GetNode(i)->Point();
        EXPECT_NEAR(p.z, 3, 1e-9);
        EXPECT_NEAR(std::hypot(p.x - 1, p.y - 2), 2, 1e-9);
    }
    const CPoint3d pts[2] = {{1, 0, 0}, {2, 0, 0}};
    CSpline s(pts, 2);
    RotateAboutAxis(s, CPoint3d(0, 0, 0), CPoint3d(0, 0, 5), M_PI / 2);
    EXPECT_LT(Distance3d(s.GetNode(0)->Point(), {0, 1, 0}), 1e-12);
    EXPECT_LT(Distance3d(s.GetNode(1)->Point(), {0, 2, 0}), 1e-12);
}

TEST(CurvedFillet, ArcDistancesFollowTheCurve)
{
    TestOwner owner;
    CArc arc(CPoint3d(0, 0, 0), CPoint3d(10, 0, 0), CPoint3d(-10, 0, 0));
    arc.m_Sense = 0;  // the upper half
    owner.Add(&arc);
    const CSystemCoord id;
    // Measured to chords of the curve sampled at 0.05.
    EXPECT_NEAR(arc.DistanceProbe({0, 12, 0}, id, id, CPoint3d(), 1.0), 2, 0.05);
    EXPECT_NEAR(arc.DistanceProbe({0, 0, 0}, id, id, CPoint3d(), 1.0), 10, 0.05);
    EXPECT_NEAR(arc.DistanceProbe({0, -12, 0}, id, id, CPoint3d(), 1.0), std::hypot(10, 12), 1e-9);
    int index = -1;
    EXPECT_NEAR(arc.PickPointProbe({0.5, 10.2, 0}, id, id, CPoint3d(), 1.0, index), std::hypot(0.5, 0.2), 1e-9);
    EXPECT_EQ(index, 3);  // the quadrant point at the top, inside the span
    arc.PickPointProbe({0.5, -10.2, 0}, id, id, CPoint3d(), 1.0, index);
    EXPECT_NE(index, 5);  // the bottom quadrant lies outside the span
}

}  // namespace

namespace {

// Smallest distance from p to the curve sampled finely.
double CurveDistance(const CLinkLine& l, const CPoint3d& p)
{
    std::unique_ptr<CLine> line(l.Approximate(0.001));
    double best = 1e15;
    for (int i = 0; line && i + 1 < line->np(); ++i) {
        const CPoint3d& a = *line->GetPoint(i);
        const CPoint3d& b = *line->GetPoint(i + 1);
        best = std::min(best, DistPointSegment2d(p.x, p.y, a.x, a.y, b.x, b.y));
    }
    return best;
}

TEST(CurvedFillet, BezierWithAFollowingArcOrBezier)
{
    const double r = 1.0;
    {
        TestOwner owner;
        CBezierSpline bez(CPoint3d(-12, 8, 0), CPoint3d(-8, 6, 0), CPoint3d(-3, 2, 0), CPoint3d(0, 0, 0));
        CArc arc(CPoint3d(5, 5, 0), CPoint3d(0, 0, 0), CPoint3d(10, 0, 0));
        arc.m_Sense = 0;
        owner.Add(&bez);
        owner.Add(&arc);
        CFillet f;
        ASSERT_EQ(bez.MakeFillet(&arc, f, r), 0);
        const double dc = Distance3d(f.m_Center, arc.PointXYZ(1));
        EXPECT_TRUE(std::fabs(dc - (arc.m_Radius + r)) < 0.01 || std::fabs(dc - (arc.m_Radius - r)) < 0.01) << dc;
        EXPECT_NEAR(CurveDistance(bez, f.m_Center), r, 0.02);
        EXPECT_EQ(arc.m_fillet1, 1);
    }
    {
        TestOwner owner;
        CBezierSpline a(CPoint3d(-12, 8, 0), CPoint3d(-8, 6, 0), CPoint3d(-3, 2, 0), CPoint3d(0, 0, 0));
        CBezierSpline b(CPoint3d(0, 0, 0), CPoint3d(4, 1, 0), CPoint3d(8, 5, 0), CPoint3d(12, 9, 0));
        owner.Add(&a);
        owner.Add(&b);
        CFillet f;
        ASSERT_EQ(a.MakeFillet(&b, f, r), 0);
        EXPECT_NEAR(CurveDistance(a, f.m_Center), r, 0.02);
        EXPECT_NEAR(CurveDistance(b, f.m_Center), r, 0.02);
        EXPECT_NEAR(Distance3d(f.m_Start, f.m_Center), r, 0.02);
        EXPECT_NEAR(Distance3d(f.m_End, f.m_Center), r, 0.02);
    }
}

}  // namespace

#include "curves/pointlist/lineenv.h"

namespace {

TEST(CurvedFillet, SplinePicksItsEndsWhileKnotsAreHidden)
{
    // An identity projection into a viewport of 100 pixels: window x is
    // 50 (x + 1), window y counted from the top.
    CViewProjection view;
    view.viewport[2] = view.viewport[3] = 100;
    const CPoint3d pts[3] = {{-0.5, 0, 0}, {0, 0.5, 0}, {0.5, 0, 0}};
    CSpline s(pts, 3);
    CPoint3d middle;
    ASSERT_TRUE(view.Project(pts[1], middle));
    int index = -1;
    const double d = s.PickPointInView(middle, view, index);
    EXPECT_NE(index, 1);  // the middle node is not offered
    EXPECT_GT(d, 10);
}

}  // namespace

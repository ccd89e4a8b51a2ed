// Edge cases of the curved segments: joining splines by their ends at the
// tolerance, single crossings, trimmed Bezier sampling, mirrors of arcs,
// the closing vertex of a closed sketch and the sense across a transform.
#include "curves/pointlist/line.h"
#include "curves/segments/arc.h"
#include "curves/segments/bezier.h"
#include "curves/segments/spline.h"
#include "geometry/line2p.h"
#include "support/message_capture.h"
#include "test_owner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

CSpline Straight(const CPoint3d& a, const CPoint3d& b)
{
    const CPoint3d pts[3] = {a, (a + b) * 0.5, b};
    return CSpline(pts, 3);
}

TEST(CurvedEdges, JoiningSplinesByTheirEnds)
{
    const CPoint3d o(0, 0, 0), e(10, 0, 0);
    struct Case {
        CPoint3d otherStart, otherEnd;
        int result, nodes;
        CPoint3d first, last;
    } cases[] = {
        // this end to the other's start, exactly at the tolerance: the
        // strict tests fail, and only the last, inclusive one is left.
        {{10.5, 0, 0}, {20, 5, 0}, 2, 3, {0, 0, 0}, {10, 0, 0}},
        // just inside: appended as it is
        {{10.4, 0, 0}, {20, 5, 0}, 0, 5, {0, 0, 0}, {20, 5, 0}},
        // this end to the other's end: the other is reversed
        {{20, 5, 0}, {10.2, 0, 0}, 0, 5, {0, 0, 0}, {20, 5, 0}},
        // this start to the other's end exactly at the tolerance: both reversed
        {{-20, 5, 0}, {-0.5, 0, 0}, 0, 5, {10, 0, 0}, {-20, 5, 0}},
    };
    for (const Case& c : cases) {
        CSpline a = Straight(o, e);
        CSpline b = Straight(c.otherStart, c.otherEnd);
        EXPECT_EQ(a.JoinSpline(&b, 0.5), c.result) << c.otherStart.x;
        EXPECT_EQ(a.m_n7, c.nodes) << c.otherStart.x;
        EXPECT_LT(Distance3d(a.GetNode(0)->Point(), c.first), 1e-9) << c.otherStart.x;
        EXPECT_LT(Distance3d(a.GetNode(a.m_n7 - 1)->Point(), c.last), 1e-9) << c.otherStart.x;
    }
    MessageCapture cap;
    CSpline a = Straight(o, e);
    EXPECT_EQ(a.JoinSpline(nullptr, 0.5), 1);
    EXPECT_TRUE(cap.Saw("spline2==NULL!"));
    EXPECT_EQ(a.JoinSpline(&a, 0.5), 1);
}

TEST(CurvedEdges, OneCrossingFillsOnlyTheFirstPoint)
{
    CSpline s = Straight({0, 0, 0}, {10, 0, 0});
    const CPoint3d keep(-7, -7, -7);
    CPoint3d a = keep, b = keep;
    EXPECT_EQ(s.IntersectLine2D(LINE_2P(CPoint3d(5, -3, 0), CPoint3d(5, 3, 0)), a, b), 1);
    EXPECT_NEAR(a.x, 5, 1e-6);
    EXPECT_EQ(b, keep);
    CBezierSpline bez({0, 0, 0}, {3, 0, 0}, {7, 0, 0}, {10, 0, 0});
    a = b = keep;
    EXPECT_EQ(bez.IntersectLine2D(LINE_2P(CPoint3d(5, -3, 0), CPoint3d(5, 3, 0)), a, b), 1);
    EXPECT_EQ(b, keep);
}

TEST(CurvedEdges, BezierWithAFilletAtTheStartOnly)
{
    TestOwner owner;
    CBezierSpline bez({0, 0, 0}, {3, 4, 0}, {7, 4, 0}, {10, 0, 0});
    owner.Add(&bez);
    CPoint3d trimmed;
    bez.PointAtFraction(0.3, trimmed);
    owner.trimmedStart[&bez] = trimmed;
    bez.m_fillet1 = 1;
    std::unique_ptr<CLine> line(bez.Approximate(0.01));
    ASSERT_NE(line, nullptr);
    ASSERT_GE(line->np(), 3);
    EXPECT_LT(Distance3d(*line->GetPoint(0), trimmed), 0.01);
    EXPECT_LT(Distance3d(*line->GetPoint(line->np() - 1), {10, 0, 0}), 1e-9);
}

TEST(CurvedEdges, ArcMirrorsAndTheSenseAcrossATransform)
{
    CArc arc(CPoint3d(0, 0, 1), CPoint3d(5, 0, 1), CPoint3d(0, 5, 1));
    arc.MirrorLocalZ();
    EXPECT_EQ(arc.m_Sense, 1u);
    EXPECT_EQ(arc.PointXYZ(0).z, -1);
    arc.MirrorLocalZFlip();
    EXPECT_EQ(arc.m_Sense, 0u);
    EXPECT_EQ(arc.PointXYZ(0).z, 1);
    CArc zero(CPoint3d(0, 0, 0), CPoint3d(0, 0, 0), CPoint3d(1, 0, 0));
    EXPECT_EQ(zero.IsAngleInSpan({1, 1, 0}), 0);

    // Mirror the points in x while the sense stays: the remembered middle
    // is no longer inside, so the sense turns and the arc runs through the
    // mirrored middle again.
    TestOwner owner;
    CArc a(CPoint3d(0, 0, 0), CPoint3d(5, 0, 0), CPoint3d(0, 5, 0));
    a.m_Sense = 0;
    owner.Add(&a);
    a.BeforeOwnerTransform();
    const CPoint3d mid = a.m_RefPoint;
    EXPECT_GT(mid.x, 0);
    a.Scale(CPoint3d(), -1, 1, 1);
    a.m_RefPoint.x = -a.m_RefPoint.x;
    a.AfterOwnerTransform();
    EXPECT_EQ(a.m_Sense, 1u);
    EXPECT_EQ(a.IsAngleInSpan({-mid.x, mid.y, 0}), 1);
    // A transform that keeps the middle inside keeps the sense.
    a.BeforeOwnerTransform();
    a.Move(CPoint3d(1, 0, 0), 0.0);
    a.AfterOwnerTransform();
    EXPECT_EQ(a.m_Sense, 1u);
}

TEST(CurvedEdges, FirstArcOfAClosedSketchMovesTheLastEnd)
{
    TestOwner owner;
    owner.closed = true;
    CArc arc(CPoint3d(0, 0, 0), CPoint3d(5, 0, 0), CPoint3d(0, 5, 0));
    arc.m_Sense = 0;
    CLinkLine second(CPoint3d(0, 5, 0), CPoint3d(-5, 0, 0));
    CLinkLine last(CPoint3d(-5, 0, 0), CPoint3d(5, 0, 0));
    owner.Add(&arc);
    owner.Add(&second);
    owner.Add(&last);
    TestRadiusConstraint radius;
    owner.constraints[&arc] = {&radius};
    ASSERT_EQ(arc.SetPoint(0, {4, -3, 0}, 1), 0);
    EXPECT_EQ(last.PointXYZ(1), arc.PointXYZ(0));
    EXPECT_EQ(second.PointXYZ(0), CPoint3d(0, 5, 0));
    // Already joined: nothing moves.
    const CPoint3d end = arc.PointXYZ(2);
    EXPECT_EQ(arc.JoinTo(&second), 0);
    EXPECT_EQ(arc.PointXYZ(2), end);
}

TEST(CurvedEdges, ArcsTouchingFromInsideAreNotTangentNeighbours)
{
    TestOwner owner;
    CArc big(CPoint3d(0, 0, 0), CPoint3d(-10, 0, 0), CPoint3d(10, 0, 0));
    CArc small(CPoint3d(7, 0, 0), CPoint3d(10, 0, 0), CPoint3d(4, 0, 0));
    CArc other(CPoint3d(20, 0, 0), CPoint3d(4, 0, 0), CPoint3d(25, 0, 0));
    owner.Add(&big);
    owner.Add(&small);
    owner.Add(&other);
    EXPECT_EQ(small.CheckArcNeighbourTangency(0), 2);
    EXPECT_EQ(small.CheckDoubleTangency(), 2);
}

}  // namespace

// The arc made tangent to its neighbours, filleted with the next segment
// and re-solved in a small sketch stand-in; every result is checked against
// the geometry it promises (distances of centres and lines), not against
// the steps that produced it.
#include "curves/figures/fillet.h"
#include "curves/segments/arc.h"
#include "geometry/geomfunc.h"
#include "support/message_capture.h"
#include "test_owner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Measures to the endless line through the segment's two points, not to the segment itself, so a
// circle may touch the line beyond the segment's ends and still count as tangent.
double LineDistance(const CLinkLine& l, const CPoint3d& p)
{
    CPoint3d u;
    UnitDirection(l.PointXYZ(0), l.PointXYZ(1), u);
    return DistPointLine3d(p, l.PointXYZ(0), u);
}

TEST(ArcEdit, TangentToAStraightNeighbourAtEitherEnd)
{
    // In an arc, point 0 is the start, 1 the centre and 2 the end. So k = 0 concerns the segment
    // before the arc and k = 2 the one after it; both values of choice must give a valid tangency.
    for (int k : {0, 2}) {
        for (int choice : {0, 1}) {
            TestOwner owner;
            // The arc has radius 10, but neither neighbour starts out tangent: the centre is about
            // 9.95 from the first line and 9.89 from the second. The distance of 10 checked below
            // therefore has to come from the call.
            CArc arc(CPoint3d(0, 0, 0), CPoint3d(0, 10, 0), CPoint3d(10, 0, 0));
            CLinkLine before(CPoint3d(-20, 12, 0), CPoint3d(0, 10, 0));
            CLinkLine after(CPoint3d(10, 0, 0), CPoint3d(13, -20, 0));
            // The order of the Add calls is the order of the chain, and it decides which segment
            // is the arc's previous or next neighbour.
            owner.Add(&before);
            owner.Add(&arc);
            owner.Add(&after);
            ASSERT_EQ(arc.MakeTangentToPrev(k, choice), 0) << k << " " << choice;
            const CLinkLine& n = k == 0 ? before : after;
            EXPECT_NEAR(LineDistance(n, arc.PointXYZ(1)), 10, 1e-9);
            EXPECT_EQ(arc.CheckTangency(k), 0);
            // The shared node moved with the arc.
            EXPECT_EQ(k == 0 ? before.PointXYZ(1) : after.PointXYZ(0), arc.PointXYZ(k));
            EXPECT_NEAR(Distance3d(arc.PointXYZ(k), arc.PointXYZ(1)), 10, 1e-9);
        }
    }
}

TEST(ArcEdit, TangentToAnArcNeighbourFromOutside)
{
    TestOwner owner;
    CArc first(CPoint3d(0, 0, 0), CPoint3d(-5, 0, 0), CPoint3d(5, 0, 0));
    CArc second(CPoint3d(12, 1, 0), CPoint3d(5, 0, 0), CPoint3d(17, 1, 0));
    // Both arcs run downwards at (5, 0) this way: the first clockwise about the origin, the second
    // counter-clockwise about (12, 1). With the default sense 1 the second would leave upwards and
    // double back.
    second.m_Sense = 0;
    owner.Add(&first);
    owner.Add(&second);
    // The radius, sqrt(50) or about 7.07, is kept from before the call, so the checks also require
    // it to stay unchanged. The centres start about 12.04 apart and must end 5 + 7.07 = 12.07
    // apart.
    const double R = second.m_Radius;
    ASSERT_EQ(second.MakeTangentToPrev(0, 0), 0);
    EXPECT_NEAR(Distance3d(second.PointXYZ(1), first.PointXYZ(1)), 5 + R, 1e-9);
    EXPECT_EQ(second.CheckTangency(0), 0);
    EXPECT_LT(Distance3d(second.PointXYZ(0), first.PointXYZ(2)), 1e-9);
    // The far end stays on the new circle.
    EXPECT_NEAR(Distance3d(second.PointXYZ(2), second.PointXYZ(1)), R, 1e-9);
}

TEST(ArcEdit, TangentToTwoArcs)
{
    MessageCapture cap;
    TestOwner owner;
    CArc a(CPoint3d(0, 0, 0), CPoint3d(-5, 0, 0), CPoint3d(5, 0, 0));
    CArc mid(CPoint3d(10, 8, 0), CPoint3d(4, 8, 0), CPoint3d(16, 8, 0));
    CArc b(CPoint3d(20, 0, 0), CPoint3d(15, 0, 0), CPoint3d(25, 0, 0));
    owner.Add(&a);
    owner.Add(&mid);
    owner.Add(&b);
    EXPECT_EQ(mid.CheckDoubleTangency(), 2);
    // The returned constraint belongs to the caller. With radius 6 the middle arc's centre must be
    // 11 from both (0, 0) and (20, 0), which gives x = 10 and y = 4.58 or -4.58; starting from y =
    // 8, the upper one is expected.
    std::unique_ptr<CLinkConstraint> c(mid.AddTangentConstraint());
    EXPECT_EQ(mid.CheckDoubleTangency(), 0);
    EXPECT_NEAR(Distance3d(mid.PointXYZ(1), a.PointXYZ(1)), 5 + mid.m_Radius, 1e-9);
    EXPECT_NEAR(Distance3d(mid.PointXYZ(1), b.PointXYZ(1)), 5 + mid.m_Radius, 1e-9);
    EXPECT_GT(mid.PointXYZ(1).y, 0);  // kept on the side it started
    EXPECT_LT(Distance3d(mid.PointXYZ(0), a.PointXYZ(2)), 1e-9);
    EXPECT_LT(Distance3d(mid.PointXYZ(2), b.PointXYZ(0)), 1e-9);
    EXPECT_TRUE(cap.texts.empty());
}

TEST(ArcEdit, TangentToALineAndAnArcInEitherOrder)
{
    for (bool lineFirst : {true, false}) {
        TestOwner owner;
        // The line is turned round with the order, so that its end at (0, -5) faces the middle arc
        // in both cases: as the line's last point when it comes first, as its first point when it
        // comes last.
        CLinkLine line(lineFirst ? CPoint3d(-10, -5, 0) : CPoint3d(0, -5, 0),
                       lineFirst ? CPoint3d(0, -5, 0) : CPoint3d(-10, -5, 0));
        CArc mid(CPoint3d(2, 1, 0), CPoint3d(0, -1, 0), CPoint3d(5, 2, 0));
        CArc other(CPoint3d(12, 0, 0), CPoint3d(6, 0, 0), CPoint3d(18, 0, 0));
        if (lineFirst) {
            owner.Add(&line);
            owner.Add(&mid);
            owner.Add(&other);
        } else {
            owner.Add(&other);
            owner.Add(&mid);
            owner.Add(&line);
        }
        std::unique_ptr<CLinkConstraint> c(mid.AddTangentConstraint());
        EXPECT_EQ(mid.CheckDoubleTangency(), 0) << lineFirst;
        // Tangency to the line needs a distance of one radius, tangency to the other arc from
        // outside the sum of both radii. The same two conditions must hold in either order.
        EXPECT_NEAR(LineDistance(line, mid.PointXYZ(1)), mid.m_Radius, 1e-9);
        EXPECT_NEAR(Distance3d(mid.PointXYZ(1), other.PointXYZ(1)), 6 + mid.m_Radius, 1e-9);
    }
}

TEST(ArcEdit, FilletWithAStraightNeighbour)
{
    TestOwner owner;
    // With the default clockwise sense the arc reaches (0, 10) heading right, in the direction of
    // the line as first given. That joint is smooth and leaves no corner to fillet.
    CArc arc(CPoint3d(0, 0, 0), CPoint3d(-10, 0, 0), CPoint3d(0, 10, 0));
    CLinkLine line(CPoint3d(0, 10, 0), CPoint3d(20, 10, 0));
    owner.Add(&arc);
    owner.Add(&line);
    // Turn the straight away so that the corner is real.
    line.SetPoint(1, CPoint3d(20, 0, 0));
    CFillet fillet;
    const double r = 2;
    ASSERT_EQ(arc.MakeFillet(&line, fillet, r), 0);
    EXPECT_EQ(fillet.m_NormalColor, 1);
    EXPECT_NEAR(LineDistance(line, fillet.m_Center), r, 1e-9);
    const double dc = Distance3d(fillet.m_Center, arc.PointXYZ(1));
    // The fillet may touch the arc's circle from outside or inside, so its centre may be 12 or 8
    // from the arc's centre. Both are true tangencies.
    EXPECT_TRUE(std::fabs(dc - (10 + r)) < 1e-9 || std::fabs(dc - (10 - r)) < 1e-9) << dc;
    EXPECT_NEAR(Distance3d(fillet.m_Start, arc.PointXYZ(1)), 10, 1e-9);
    EXPECT_NEAR(LineDistance(line, fillet.m_End), 0, 1e-9);
    // The marks are set on the two ends that meet at the fillet: the arc's end and the line's
    // start.
    EXPECT_EQ(arc.m_fillet2, 1);
    EXPECT_EQ(line.m_fillet1, 1);
}

TEST(ArcEdit, SolvingJoinsOnlyWhenConstrained)
{
    TestOwner owner;
    CLinkLine first(CPoint3d(-10, 0, 0), CPoint3d(0, 0, 0));
    CArc arc(CPoint3d(0, 5, 0), CPoint3d(0, 0, 0), CPoint3d(5, 5, 0));
    CLinkLine next(CPoint3d(3, 6, 0), CPoint3d(3, 20, 0));
    owner.Add(&first);
    owner.Add(&arc);
    owner.Add(&next);
    // Without a constraint the arc is only marked as solved, and the gap between it and the next
    // segment stays.
    ASSERT_EQ(arc.LinkToNext(nullptr), 0);
    EXPECT_EQ(arc.m_solved, 1);
    EXPECT_EQ(next.PointXYZ(0), CPoint3d(3, 6, 0));
    TestRadiusConstraint radius;
    // Constraints are looked up through the owner by segment, and the map holds plain pointers, so
    // the constraint object must live as long as the sketch uses it.
    owner.constraints[&arc] = {&radius};
    // The mark is cleared so that finding it set afterwards proves that the second call did the
    // solving.
    arc.m_solved = 0;
    ASSERT_EQ(arc.LinkToNext(nullptr), 0);
    EXPECT_EQ(arc.m_solved, 1);
    // The next segment now starts where the circle crosses its line.
    EXPECT_NEAR(next.PointXYZ(0).x, 3, 1e-9);
    // The line x = 3 meets the circle about (0, 5) of radius 5 at y = 9 and y = 1, so the next
    // segment must leave its old start at y = 6.
    EXPECT_NEAR(Distance3d(next.PointXYZ(0), arc.PointXYZ(1)), 5, 1e-9);
    EXPECT_EQ(next.PointXYZ(0), arc.PointXYZ(2));
}

}  // namespace

#include <vector>

namespace {

struct GripRecord {
    CPoint3d point;
    LinkGripFn fn;
    CSelectPrim prim;
};
// Kept at namespace scope because the grip maker below is a lambda without captures. The test
// clears it first, so the grips counted are its own.
std::vector<GripRecord> g_grips;

TEST(ArcEdit, GripsAtTheEndsAndTheMiddle)
{
    g_grips.clear();
    SetLinkGripMaker([](const CPoint3d& p, LinkGripFn fn, const CSelectPrim& prim, void*) {
        g_grips.push_back({p, fn, prim});
    });
    TestOwner owner;
    CArc arc(CPoint3d(0, 0, 0), CPoint3d(10, 0, 0), CPoint3d(0, 10, 0));
    // Sense 0 makes this the quarter through 45 degrees, with its middle at (7.07, 7.07). The
    // default sense would put the middle on the opposite side of the circle.
    arc.m_Sense = 0;
    owner.Add(&arc);
    CLinkGripRequest request;
    EXPECT_EQ(arc.AddGrips(request), 3);
    ASSERT_EQ(g_grips.size(), 3u);
    EXPECT_EQ(g_grips[0].point, CPoint3d(10, 0, 0));
    // An end grip names its point by index, here 2 for the arc's end, while the middle grip has
    // its own kind, 11, and carries the segment's id.
    EXPECT_EQ(g_grips[0].prim.Kind, 10);
    EXPECT_EQ(g_grips[1].prim.Index, 2);
    EXPECT_EQ(g_grips[2].prim.Kind, 11);
    EXPECT_EQ(g_grips[2].prim.SubIndex, arc.m_id);
    EXPECT_NEAR(g_grips[2].point.x, 10 / std::sqrt(2.0), 0.01);
    EXPECT_NEAR(g_grips[2].point.y, 10 / std::sqrt(2.0), 0.01);
    EXPECT_EQ(g_grips[2].fn, &SegmentMiddleGripMoved);
    // Without an active document a drag does nothing.
    EXPECT_EQ(SegmentMiddleGripMoved(g_grips[2].prim, CPoint3d(1, 0, 0), 1.0), 0);
    // The grip maker is shared state and is removed so that later tests do not fill this list.
    SetLinkGripMaker(nullptr);
}

}  // namespace

#include "curves/figures/linefig.h"

namespace {

TEST(ArcEdit, EndsExtendToABoundary)
{
    MessageCapture cap;
    TestOwner owner;
    CArc arc(CPoint3d(0, 0, 0), CPoint3d(10, 0, 0), CPoint3d(0, 10, 0));
    arc.m_Sense = 0;
    owner.Add(&arc);
    const CPoint3d wall[2] = {{6, -20, 0}, {6, 20, 0}};
    CLineFig boundary(wall, 2);
    // The wall x = 6 meets the circle at y = 8 and y = -8. The point passed in selects the nearer
    // crossing, (6, -9) leading to (6, -8).
    ASSERT_EQ(arc.ExtendStartToBoundary(&boundary, {6, -9, 0}), 0);
    EXPECT_NEAR(arc.PointXYZ(0).x, 6, 1e-6);
    EXPECT_NEAR(arc.PointXYZ(0).y, -8, 1e-6);
    // This end moves back from 90 to about 53 degrees, so the call can shorten the arc as well as
    // lengthen it.
    ASSERT_EQ(arc.ExtendEndToBoundary(&boundary, {6, 9, 0}), 0);
    EXPECT_NEAR(arc.PointXYZ(2).y, 8, 1e-6);
    // A wall at x = 30 cannot meet a circle of radius 10. The call must then return 1, leave the
    // start alone and give the one message counted below, which also shows that the two successful
    // calls gave none.
    const CPoint3d far[2] = {{30, -20, 0}, {30, 20, 0}};
    CLineFig away(far, 2);
    const CPoint3d start = arc.PointXYZ(0);
    EXPECT_EQ(arc.ExtendStartToBoundary(&away, {0, 0, 0}), 1);
    EXPECT_EQ(arc.PointXYZ(0), start);
    EXPECT_EQ(cap.texts.size(), 1u);
}

}  // namespace

namespace {

TEST(ArcEdit, FilletBetweenTwoArcs)
{
    TestOwner owner;
    // Two arcs meeting at (10, 0) at a corner: the first arrives going
    // down, the second leaves down and to the left.
    CArc first(CPoint3d(0, 0, 0), CPoint3d(0, 10, 0), CPoint3d(10, 0, 0));
    first.m_Sense = 1;
    CArc second(CPoint3d(20, -5, 0), CPoint3d(10, 0, 0), CPoint3d(14.41, -14.68, 0));
    second.m_Sense = 0;
    owner.Add(&first);
    owner.Add(&second);
    CFillet f;
    const double r = 1.0;
    ASSERT_EQ(first.MakeFillet(&second, f, r), 0);
    const double d1 = Distance3d(f.m_Center, first.PointXYZ(1));
    const double d2 = Distance3d(f.m_Center, second.PointXYZ(1));
    EXPECT_TRUE(std::fabs(d1 - 11) < 1e-9 || std::fabs(d1 - 9) < 1e-9) << d1;
    const double R2 = second.m_Radius;
    // Tangency alone does not settle the place: distances of 9 and R2 + 1 = 12.18 fit centres near
    // (9.00, 0.22) and (7.83, -4.43). The second is about 4.9 from the corner, which the limit of
    // 3 below rules out.
    EXPECT_TRUE(std::fabs(d2 - (R2 + r)) < 1e-9 || std::fabs(d2 - (R2 - r)) < 1e-9) << d2;
    EXPECT_NEAR(Distance3d(f.m_Start, first.PointXYZ(1)), 10, 1e-9);
    EXPECT_NEAR(Distance3d(f.m_End, second.PointXYZ(1)), R2, 1e-9);
    EXPECT_NEAR(Distance3d(f.m_Start, f.m_Center), r, 1e-9);
    EXPECT_NEAR(Distance3d(f.m_End, f.m_Center), r, 1e-9);
    // Near the corner, not on the far side of the circles.
    EXPECT_LT(Distance3d(f.m_Center, {10, 0, 0}), 3);
    EXPECT_EQ(first.m_fillet2, 1);
    EXPECT_EQ(second.m_fillet1, 1);
}

}  // namespace

namespace {

TEST(ArcEdit, FirstArcOfAClosedSketchClosesTheChainWhenSolved)
{
    TestOwner owner;
    owner.closed = true;
    CArc arc(CPoint3d(0, 0, 0), CPoint3d(5, 0, 0), CPoint3d(0, 5, 0));
    arc.m_Sense = 0;
    // Each joint starts with a gap: 0.5 between the arc and a, 0.2 between a and b, and b ends at
    // (4, -1) rather than at the arc's start (5, 0).
    CLinkLine a(CPoint3d(0, 5.5, 0), CPoint3d(-5, 0, 0));
    CLinkLine b(CPoint3d(-5, 0.2, 0), CPoint3d(4, -1, 0));
    owner.Add(&arc);
    owner.Add(&a);
    owner.Add(&b);
    TestRadiusConstraint radius;
    owner.constraints[&arc] = {&radius};
    ASSERT_EQ(arc.LinkToNext(nullptr), 0);  // the first segment links as the chain's start
    EXPECT_EQ(arc.m_solved, 1);
    // Exact equality is intended: joined segments must hold the same coordinates, not merely close
    // ones. The single call has to carry through the chain and back to the arc's start.
    EXPECT_EQ(b.PointXYZ(1), arc.PointXYZ(0));
    EXPECT_EQ(a.PointXYZ(1), b.PointXYZ(0));
}

}  // namespace

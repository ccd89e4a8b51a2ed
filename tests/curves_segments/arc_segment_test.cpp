// The arc segment inside a small sketch and on its own: point generation
// between the trimmed ends, sense, radius changes, editing with and without
// a radius constraint, tangency checks and its stored record.
#include "curves/pointlist/line.h"
#include "curves/segments/arc.h"
#include "curves/segments/arcmath.h"
#include "geometry/archive_helpers.h"
#include "support/message_capture.h"
#include "test_owner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// A counter-clockwise (sense 0) or clockwise (sense 1) arc about the origin
// from (R, 0) to (0, R), held by a sketch.
struct OwnedArc {
    // The owner keeps a pointer to the arc member beside it, so an OwnedArc must be used where it
    // was built; a copy's owner would still point at the first object's arc.
    TestOwner owner;
    CArc arc;
    OwnedArc(double R, DWORD sense) : arc(CPoint3d(0, 0, 0), CPoint3d(R, 0, 0), CPoint3d(0, R, 0))
    {
        // A new arc has sense 1, so the sense is set here before the sketch receives the arc.
        arc.m_Sense = sense;
        owner.Add(&arc);
    }
};

TEST(ArcSegment, FreeArcKeepsItsRecordButGeneratesNothing)
{
    CArc arc(CPoint3d(1, 1, 0), CPoint3d(4, 1, 0), CPoint3d(1, 9, 0));
    EXPECT_EQ(arc.GetType(), LINK_ARC);
    EXPECT_EQ(arc.m_Sense, 1u);
    EXPECT_DOUBLE_EQ(arc.m_Radius, 3);
    EXPECT_EQ(arc.PointXYZ(2), CPoint3d(1, 4, 0));  // only the direction of the end counts
    // Without an owner the approximation is an empty line, not a null pointer, and the length is
    // 0. The distance 1e15 stands for having nothing to measure to.
    std::unique_ptr<CLine> line(arc.Approximate(0.1));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->np(), 0);
    EXPECT_EQ(arc.GetLength(), 0);
    EXPECT_EQ(arc.DistanceToXY(0, 0), 1e15);
    EXPECT_EQ(arc.IsAngleInSpan({-5, -5, 0}), 1);
    // On a free arc the call reports success but moves nothing, as the unchanged start below
    // shows; a caller cannot tell this from the return value.
    EXPECT_EQ(arc.SetPoint(0, {9, 9, 0}, 1), 0);
    EXPECT_EQ(arc.PointXYZ(0), CPoint3d(4, 1, 0));
}

TEST(ArcSegment, RecordsGivenThroughTheBaseSetTheRadius)
{
    std::unique_ptr<CObject> obj(RUNTIME_CLASS(CArc)->CreateObject());
    auto* arc = dynamic_cast<CArc*>(obj.get());
    ASSERT_NE(arc, nullptr);
    // Assigning points does not go through the three-point constructor, so the radius must come
    // from Rebuild: the start (3, 4) is 5 away from the centre at the origin.
    arc->AssignPoint(0, {3, 4, 0});
    arc->AssignPoint(1, {0, 0, 0});
    arc->AssignPoint(2, {-5, 0, 0});
    ASSERT_EQ(arc->Rebuild(), 0);
    EXPECT_DOUBLE_EQ(arc->GetRadius(), 5);
}

TEST(ArcSegment, SenseDecidesWhichWayTheArcRuns)
{
    OwnedArc ccw(10, 0), cw(10, 1);
    // Between the same two ends, sense 0 covers a quarter of the circle, 5 pi or about 15.7, and
    // sense 1 the other three quarters, 15 pi or about 47.1.
    EXPECT_NEAR(ccw.arc.GetLength(), 5 * M_PI, 0.01);
    EXPECT_NEAR(cw.arc.GetLength(), 15 * M_PI, 0.02);
    EXPECT_EQ(ccw.arc.IsAngleInSpan({7, 7, 0}), 1);
    // The point (-7, -7) lies at 225 degrees, outside the quarter from 0 to 90 but inside the
    // clockwise run, so the two arcs must answer differently.
    EXPECT_EQ(ccw.arc.IsAngleInSpan({-7, -7, 0}), 0);
    EXPECT_EQ(cw.arc.IsAngleInSpan({-7, -7, 0}), 1);
    CPoint3d d;
    ASSERT_EQ(ccw.arc.GetStartDirection(d), 0);
    EXPECT_LT(Distance3d(d, {0, 1, 0}), 1e-12);
    ASSERT_EQ(cw.arc.GetStartDirection(d), 0);
    EXPECT_LT(Distance3d(d, {0, -1, 0}), 1e-12);
    // Reversing swaps the ends and the sense: the same points are drawn.
    const double before = cw.arc.DistanceToXY(-7.0710678, -7.0710678);
    cw.arc.Reverse();
    // Clockwise from (10, 0) to (0, 10) becomes counter-clockwise from (0, 10) to (10, 0).
    // Swapping the ends without the sense would give the missing quarter instead.
    EXPECT_EQ(cw.arc.m_Sense, 0u);
    EXPECT_EQ(cw.arc.PointXYZ(0), CPoint3d(0, 10, 0));
    EXPECT_NEAR(cw.arc.GetLength(), 15 * M_PI, 0.02);
    EXPECT_NEAR(cw.arc.DistanceToXY(-7.0710678, -7.0710678), before, 1e-6);
}

TEST(ArcSegment, CoincidentTrimmedEndsGiveAFullCircle)
{
    OwnedArc a(2, 0);
    // The owner supplies the trimmed end that the arc is generated up to. At 0.005 from the start
    // it counts as coinciding, so the length is the whole 4 pi, about 12.57, and not a sliver of
    // 0.005.
    a.owner.trimmedEnd[&a.arc] = CPoint3d(2, 0.005, 0);
    // The call is given no buffer size, so the caller must provide room for the largest number of
    // points an arc can produce.
    CPoint3d buf[kArcMaxPoints];
    EXPECT_EQ(a.arc.ApproximatePoints(5, buf), 7);  // tolerance above R: R/2
    EXPECT_NEAR(a.arc.GetLength(), 2 * M_PI * 2, 0.01);
}

TEST(ArcSegment, RadiusChanges)
{
    MessageCapture cap;
    OwnedArc ccw(10, 0), cw(10, 1), third(10, 0);
    // A positive offset moves the arc to the left of its travel. For the counter-clockwise arc
    // that is towards the centre, 10 - 5 = 5; for the clockwise one it is away from it, 10 + 5 =
    // 15.
    ASSERT_EQ(ccw.arc.Offset(5), 0);
    EXPECT_DOUBLE_EQ(ccw.arc.m_Radius, 5);
    EXPECT_LT(Distance3d(ccw.arc.PointXYZ(0), {5, 0, 0}), 1e-12);
    ASSERT_EQ(cw.arc.Offset(5), 0);
    EXPECT_DOUBLE_EQ(cw.arc.m_Radius, 15);
    // An offset equal to the radius would leave a radius of 0 and is already refused. The refusals
    // here return 1 with a message and keep the radius at 10.
    EXPECT_EQ(third.arc.Offset(10), 1);
    EXPECT_DOUBLE_EQ(third.arc.m_Radius, 10);
    EXPECT_TRUE(cap.Saw("Эквидистанта больше чем радиус!"));
    EXPECT_EQ(third.arc.SetRadius(0), 1);
    EXPECT_TRUE(cap.Saw("Rad=0!"));
    EXPECT_EQ(third.arc.AddToRadius(-11), 1);
    EXPECT_TRUE(cap.Saw("Arc Radius<0!"));
    // Both ends slide along their own rays from the centre, so the end goes from (0, 10) to (0, 4)
    // and the arc's angles stay the same.
    ASSERT_EQ(third.arc.SetRadius(4), 0);
    EXPECT_LT(Distance3d(third.arc.PointXYZ(2), {0, 4, 0}), 1e-12);
}

TEST(ArcSegment, QuadrantPointsAndCopyPoint)
{
    MessageCapture cap;
    CArc arc(CPoint3d(1, 2, 0), CPoint3d(4, 2, 0), CPoint3d(1, 5, 0));
    CPoint3d p;
    // Indices 0 to 2 are the arc's own points and higher ones quadrant points of its circle. Index
    // 5 is the lowest point, the centre (1, 2) less the radius 3 in y; index 7 is out of range.
    ASSERT_EQ(arc.CopyPoint(5, p), 0);
    EXPECT_EQ(p, CPoint3d(1, -1, 0));
    ASSERT_EQ(arc.CopyPoint(1, p), 0);
    EXPECT_EQ(p, CPoint3d(1, 2, 0));
    EXPECT_EQ(arc.CopyPoint(7, p), 1);
    EXPECT_TRUE(cap.Saw("BAD Index of Points"));
    // Once the three points no longer share one z, the quadrant point asked for falls back to the
    // centre.
    arc.m_points[2].z = 0.5;
    ASSERT_EQ(arc.CopyPoint(3, p), 0);
    EXPECT_EQ(p, CPoint3d(1, 2, 0));
}

TEST(ArcSegment, MovingPointsWithAndWithoutARadiusConstraint)
{
    // A fixed radius: the end turns about the centre onto the ray through
    // the new point; moving the centre carries both ends.
    OwnedArc fixed(10, 0);
    TestRadiusConstraint radius;
    fixed.owner.constraints[&fixed.arc] = {&radius};
    ASSERT_TRUE(fixed.arc.HasRadiusConstraint());
    // The point (-3, 3) only gives a direction, 135 degrees. The end lands on that ray at the
    // fixed radius of 10, near (-7.07, 7.07).
    ASSERT_EQ(fixed.arc.SetPoint(2, {-3, 3, 0}, 0), 0);
    EXPECT_DOUBLE_EQ(fixed.arc.m_Radius, 10);
    EXPECT_LT(Distance3d(fixed.arc.PointXYZ(2), {-10 / std::sqrt(2.0), 10 / std::sqrt(2.0), 0}), 1e-9);
    // The z of 3 is dropped and the centre stays in the arc's plane. The start moves by the same
    // (1, 1), from (10, 0) to (11, 1).
    ASSERT_EQ(fixed.arc.SetPoint(1, {1, 1, 3}, 0), 0);
    EXPECT_EQ(fixed.arc.PointXYZ(1), CPoint3d(1, 1, 0));
    EXPECT_LT(Distance3d(fixed.arc.PointXYZ(0), {11, 1, 0}), 1e-9);

    // Free: the arc is refitted through the start, the new end and the
    // point of the old circle at 5 % of its old length.
    OwnedArc free(10, 0);
    CPoint3d guide;
    // The guide has to be taken before the end is moved, since it describes the old arc. It is
    // then scaled back to exactly 10 from the origin, the old centre, in case the point found lies
    // slightly off the circle.
    ASSERT_EQ(free.arc.PointAtLength(0.05 * free.arc.GetLength(), guide), 0);
    guide = guide * (10 / guide.Length());
    ASSERT_EQ(free.arc.SetPoint(2, {-12, 1, 0}, 0), 0);
    CPoint3d c;
    // The expected circle is worked out separately from the old start, the new end and the guide,
    // then compared with the arc's radius and centre.
    const double r = CircleThrough3Points({10, 0, 0}, {-12, 1, 0}, guide, c);
    EXPECT_NEAR(free.arc.m_Radius, r, 1e-9);
    EXPECT_NEAR(free.arc.PointXYZ(1).x, c.x, 1e-9);
    EXPECT_NEAR(free.arc.PointXYZ(1).y, c.y, 1e-9);
    // Guards the test itself: if the refit gave 10 again, the radius check above would pass even
    // when nothing had been refitted.
    EXPECT_NE(r, 10);
    // A new end on the old circle keeps the circle exactly.
    OwnedArc same(10, 0);
    // The new end, the start and the guide all lie on the old circle, so the circle through them
    // is the old one.
    ASSERT_EQ(same.arc.SetPoint(2, {-10, 0, 0}, 0), 0);
    EXPECT_NEAR(same.arc.m_Radius, 10, 1e-9);
    EXPECT_LT(same.arc.PointXYZ(1).Length(), 1e-9);
    EXPECT_EQ(free.arc.IsAngleInSpan(guide), 1);
}

TEST(ArcSegment, ReshapeThroughAPointOutsideTheSpanTurnsTheSense)
{
    OwnedArc a(10, 0);
    // The point (0, -10) is on the same circle but outside the quarter from 0 to 90 degrees. The
    // radius can stay; only the other sense makes the arc pass through it.
    a.arc.ReshapeThroughPoint(0, {0, -10, 0});
    EXPECT_EQ(a.arc.m_Sense, 1u);
    EXPECT_EQ(a.arc.IsAngleInSpan({0, -10, 0}), 1);
    // Collinear points leave the arc as it was.
    OwnedArc b(10, 0);
    // The ends (10, 0) and (0, 10) lie on x + y = 10, and so does (5, 5), the middle of the chord.
    // No circle passes through three such points.
    b.arc.ReshapeThroughPoint(0, {5, 5, 0});
    EXPECT_DOUBLE_EQ(b.arc.m_Radius, 10);
    b.arc.ReshapeThroughPoint(0, {20, -10, 0});  // on the chord's line
    EXPECT_DOUBLE_EQ(b.arc.m_Radius, 10);
}

TEST(ArcSegment, TangencyWithAStraightNeighbour)
{
    // The line runs at y = 10 + gap, so gap is exactly how far it misses the circle of radius 10.
    // The two values lie on either side of the tolerance.
    for (double gap : {0.0002, 0.0004}) {
        TestOwner owner;
        CArc arc(CPoint3d(0, 0, 0), CPoint3d(10, 0, 0), CPoint3d(0, 10, 0));
        arc.m_Sense = 0;
        CLinkLine line(CPoint3d(0, 10 + gap, 0), CPoint3d(-20, 10 + gap, 0));
        owner.Add(&arc);
        owner.Add(&line);
        EXPECT_EQ(arc.CheckTangency(2), gap < 0.0003 ? 0 : 2) << gap;
        // The result 1 means there is nothing to check: the arc is first in an open sketch and has
        // no neighbour at its start, and point 1 is the centre. It differs from 2, which reports a
        // neighbour that is not tangent.
        EXPECT_EQ(arc.CheckTangency(0), 1);
        EXPECT_EQ(arc.CheckTangency(1), 1);
    }
}

TEST(ArcSegment, JoinMovesTheEndOntoTheNextLine)
{
    MessageCapture cap;
    TestOwner owner;
    CArc arc(CPoint3d(0, 0, 0), CPoint3d(10, 0, 0), CPoint3d(0, 10, 0));
    arc.m_Sense = 0;
    CLinkLine line(CPoint3d(6, 6, 0), CPoint3d(6, 20, 0));
    owner.Add(&arc);
    owner.Add(&line);
    // The line x = 6 crosses the circle of radius 10 at y = 8. The arc's end moves there from (0,
    // 10) and the line's start from (6, 6), so both hold the same point.
    ASSERT_EQ(arc.JoinTo(&line), 0);
    EXPECT_NEAR(arc.PointXYZ(2).x, 6, 1e-9);
    EXPECT_NEAR(arc.PointXYZ(2).y, 8, 1e-9);
    EXPECT_EQ(line.PointXYZ(0), arc.PointXYZ(2));
    // At x = 30 the line never reaches the circle, so the join is refused with 1 and a single
    // message.
    CLinkLine far(CPoint3d(30, 0, 0), CPoint3d(30, 5, 0));
    EXPECT_EQ(arc.JoinTo(&far), 1);
    EXPECT_EQ(cap.texts.size(), 1u);
    EXPECT_EQ(arc.SplitAt({6, 8, 0}), nullptr);
}

std::vector<BYTE> Store(CArc& a)
{
    // Calling Serialize directly leaves out the class header an archive adds for whole objects, so
    // the size checked below is the bare record's.
    return StoreBytes([&](CArchive& ar) { a.Serialize(ar); });
}

TEST(ArcSegment, RecordSavesAndLoadsByteExactly)
{
    SetLinkRecordFormat(2);
    // The start is (3, 4) from the centre, so the radius is 5, and the end given at y = 9 is
    // pulled back to y = 7.
    CArc arc(CPoint3d(1, 2, 3), CPoint3d(4, 6, 3), CPoint3d(1, 9, 3));
    arc.m_id = 5;
    arc.m_Sense = 0;
    arc.m_Plane.m_Origin = CPoint3d(0.5, 0, -1);
    arc.m_RefPoint = CPoint3d(9, 9, 9);
    const std::vector<BYTE> bytes = Store(arc);
    // The sum is 248 bytes. It pins the layout itself, which a save and load alone would not
    // notice if both sides changed together.
    ASSERT_EQ(bytes.size(), 8u + 3 * 40 + 12 + 4 + 8 + 4 * 24);
    CArc back;
    LoadBytes(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.m_id, 5);
    EXPECT_EQ(back.m_Sense, 0u);
    EXPECT_DOUBLE_EQ(back.m_Radius, 5);
    EXPECT_EQ(back.m_Plane.m_Origin, CPoint3d(0.5, 0, -1));
    // The reference point is not part of the record: it was set to (9, 9, 9) before saving and
    // comes back as the default.
    EXPECT_EQ(back.m_RefPoint, CPoint3d());
    EXPECT_EQ(Store(back), bytes);
}

}  // namespace

#include "platform/file.h"

namespace {

TEST(ArcSegment, DescriptionText)
{
    CArc arc(CPoint3d(1, 2, 0), CPoint3d(4, 6, 0), CPoint3d(1, 9, 0));
    arc.m_id = 9;
    CMemFile file;
    arc.AppendInfo(&file);
    const std::vector<BYTE> bytes = file.Data();
    const std::string text(bytes.begin(), bytes.end());
    // Searching backwards from position 0 can match only there, so this checks how the text
    // begins.
    EXPECT_EQ(text.rfind("Arc \r\nID=9\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("= 5.00 \r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("0 "), std::string::npos);
    EXPECT_NE(text.find("2 "), std::string::npos);
}

}  // namespace

#include "curves/segments/bezier.h"

namespace {

TEST(ArcSegment, BezierOfAnArcFollowsTheCircle)
{
    for (DWORD sense : {0u, 1u}) {
        TestOwner owner;
        CArc arc(CPoint3d(1, 1, 0), CPoint3d(11, 1, 0), CPoint3d(1, 11, 0));
        arc.m_Sense = sense;
        owner.Add(&arc);
        // The result is a separate object owned by the caller. Sense 0 gives it a quarter circle
        // to follow and sense 1 three quarters.
        std::unique_ptr<CLinkLine> bez(arc.ToBezier());
        ASSERT_NE(bez, nullptr);
        ASSERT_EQ(bez->GetType(), LINK_BEZIER);
        EXPECT_EQ(bez->PointXYZ(0), arc.PointXYZ(0));
        // A cubic has four control points, so its last is index 3, while the arc's end is index 2.
        EXPECT_EQ(bez->PointXYZ(3), arc.PointXYZ(2));
        // A quarter is matched to 3e-4 R; three quarters in one cubic only
        // roughly, but it bulges the arc's way.
        for (double t : {0.25, 0.5, 0.75}) {
            CPoint3d p;
            bez->PointAtFraction(t, p);
            if (sense == 0) {
                EXPECT_NEAR(std::hypot(p.x - 1, p.y - 1), 10, 0.003) << t;
            }
            EXPECT_EQ(arc.IsAngleInSpan(p), 1) << sense << " " << t;
        }
    }
    CBezierSpline b(CPoint3d(0, 0, 0), CPoint3d(1, 2, 0), CPoint3d(3, 2, 0), CPoint3d(4, 0, 0));
    // Converting a curve that is already a Bezier must keep its control points. The result is
    // again a new object, since b lives on the stack and the pointer here deletes what it holds.
    std::unique_ptr<CLinkLine> same(b.ToBezier());
    EXPECT_EQ(same->PointXYZ(1), CPoint3d(1, 2, 0));
}

}  // namespace

// Measures, cutting, crossings, picking and text of straight segments.
#include "segment_fixture.h"

#include "curves/figures/fillet.h"
#include "geometry/geomfunc.h"
#include "platform/file.h"

#include <cstdlib>
#include <string>

using namespace segtest;

// Builds straight segments from literal points and compares each measure, cut, crossing, pick or
// listing with a value that can be worked out by hand. Free segments serve where geometry alone
// decides; the fillet, split and listing tests put segments in a sketch. Crossing calls hand back
// their points through a pointer that the test passes from call to call and releases with
// std::free, while their return value is the number of valid entries.
TEST(LinkLineMeasures, ParamOfPointAlongAndBeyondTheSegment)
{
    // Only the part along the segment counts: (-5, 3) gives -5/10 = -0.5, and (15, 2, 4) gives
    // 1.5, so neither the sideways offset nor the ends limit the result.
    const CLinkLine link(P(0, 0), P(10, 0));
    const struct {
        CPoint3d p;
        double param;
    } cases[] = {
        {P(-5, 3), -0.5}, {P(0, 7), 0.0}, {P(5, -1), 0.5}, {P(10, 0), 1.0}, {P(15, 2, 4), 1.5},
    };
    for (const auto& c : cases) EXPECT_NEAR(link.ParamOfPoint(c.p), c.param, 1e-12) << c.p.x;
    CPoint3d q;
    EXPECT_EQ(link.ProjectPoint(P(4, 9, 0), q), 0);
    ExpectNear(q, P(4, 0, 0));
    EXPECT_EQ(link.PointAtFraction(0.25, q), 0);
    ExpectNear(q, P(2.5, 0));
    // A length past the end is not an error: 12 on a segment of length 10 runs on to (12, 0) and
    // still returns 0.
    EXPECT_EQ(link.PointAtLength(12, q), 0);
    ExpectNear(q, P(12, 0));
    CPoint3d u;
    EXPECT_EQ(link.GetEndDirection(u), 0);
    ExpectNear(u, P(1, 0, 0));
}

TEST(LinkLineMeasures, OffsetMovesToTheLeftAndExtendByKeepsPlanCopies)
{
    CLinkLine link(P(0, 0), P(10, 0));
    link.Offset(3);
    ExpectNear(link.PointXYZ(0), P(0, 3));
    EXPECT_EQ(link.GetPoint(1)->t, 3.0);
    // The second argument picks the end to push outwards: 1 takes x from 10 to 12, and 0 below
    // takes the start from 0 to -1.
    link.ExtendBy(2, 1);
    ExpectNear(link.PointXYZ(1), P(12, 3));
    EXPECT_EQ(link.GetPoint(1)->s, 10.0);  // stale until a re-solve
    link.ExtendBy(1, 0);
    ExpectNear(link.PointXYZ(0), P(-1, 3));
    CBoundBox box;
    link.GetBoundBox(box);
    // The box comes from the moved coordinates; built from the plan copies, XMax would still be
    // 10.
    EXPECT_EQ(box.XMin, -1.0);
    EXPECT_EQ(box.XMax, 12.0);
}

TEST(LinkLineMeasures, FilletsShortenTheMeasuredAndDrawnSegment)
{
    auto s = Chain({P(0, 100), P(0, 0), P(100, 0)});
    ASSERT_EQ(s->MakeFillet(0, 10), 0);
    CLinkLine* first = s->GetLink(0);
    CLinkLine* second = s->GetLink(1);
    // At a right angle a radius of 10 uses up 10 of each leg, so 100 - 10 = 90 remains.
    EXPECT_NEAR(first->GetLength(), 90.0, 1e-9);
    EXPECT_NEAR(second->GetLength(), 90.0, 1e-9);
    // The distance measures to the fillet's start, not to the raw corner.
    EXPECT_NEAR(first->DistanceXY(P(0, 0)), 10.0, 1e-9);
    EXPECT_NEAR(first->DistanceToXY(0, 0), 0.0, 1e-12);  // the raw records
    CPoint3d mid;
    first->GetMidPoint(mid);
    // Halfway between (0, 100) and the fillet's start (0, 10); the raw end would give 50.
    ExpectNear(mid, P(0, 55));
}

TEST(LinkLineMeasures, SplitAtGivesAPlainStraightSegmentToTheTrimmedEnd)
{
    auto s = std::make_unique<CLinkSketch>();
    s->AddLink(new CLinkLineHor(P(0, 0), P(10, 0)));
    // The cut point may lie off the segment: (4, 5) is projected to (4, 0). The caller owns the
    // returned part.
    std::unique_ptr<CLinkLine> part(s->GetLink(0)->SplitAt(P(4, 5)));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetType(), LINK_STRAIGHT);
    ExpectNear(part->PointXYZ(0), P(4, 0));
    ExpectNear(part->PointXYZ(1), P(10, 0));
    ExpectNear(s->GetLink(0)->PointXYZ(1), P(4, 0));
    CLinkLine free(P(0, 0), P(1, 0));
    // Without a sketch there is no split, even at the midpoint.
    EXPECT_EQ(free.SplitAt(P(0.5, 0)), nullptr);
}

TEST(LinkLineCutting, RectangleAndCircleCuts)
{
    CEdgeRect rect;
    rect.SetSize(4, 4);
    // The rectangle spans x from 3 to 7 and y from -2 to 2, hence the cuts at (3, 0) and (7, 0)
    // below.
    rect.m_Origin = P(3, -2);
    {
        // Across the whole rectangle: the part before is returned, this one
        // keeps the part after.
        CLinkLine link(P(0, 0), P(10, 0));
        link.m_tag = 42;
        std::unique_ptr<CLinkLine> before(link.CutByRect(rect));
        ASSERT_NE(before, nullptr);
        ExpectNear(before->PointXYZ(0), P(0, 0));
        ExpectNear(before->PointXYZ(1), P(3, 0));
        EXPECT_EQ(before->m_tag, 42);
        ExpectNear(link.PointXYZ(0), P(7, 0));
    }
    {
        // Wholly inside: collapses onto its end.
        CLinkLine link(P(4, 0), P(5, 1));
        EXPECT_EQ(link.CutByRect(rect), nullptr);
        ExpectNear(link.PointXYZ(0), P(5, 1));
    }
    {
        CLinkLine link(P(0, 0), P(10, 0));
        link.CutByCircle(P(10, 0), 4);  // the end lies inside
        ExpectNear(link.PointXYZ(1), P(6, 0));
        CLinkLine outside(P(0, 5), P(10, 5));
        // The circle reaches only y = 2 and the segment runs at y = 5, so nothing is trimmed.
        outside.CutByCircle(P(5, 0), 2);
        ExpectNear(outside.PointXYZ(0), P(0, 5));
    }
}

TEST(LinkLineCrossings, SegmentsLinesAndCircles)
{
    MessageCapture sink;
    CPoint3d* pts = nullptr;
    CLinkLine a(P(0, 0, 7), P(10, 0, 7));
    CLinkLine touching(P(10, 0, 7), P(10, 10, 7));
    // ASSERT rather than EXPECT, because pts may still be null when no crossing is found.
    ASSERT_EQ(a.Cross(&touching, &pts), 1);
    ExpectNear(pts[0], P(10, 0, 0));  // always z = 0
    CLinkLine apart(P(11, 1), P(20, 1));
    EXPECT_EQ(a.Cross(&apart, &pts), 0);

    LINE_2P vertical;
    vertical.Set(P(4, 50), P(4, 60));
    EXPECT_EQ(a.CrossLine2D(vertical, &pts), 0);      // the bounded records miss
    ASSERT_EQ(a.CrossLineRecord(vertical, &pts), 1);  // the infinite line hits
    ExpectNear(pts[0], P(4, 0));
    CPoint3d x, x2;
    EXPECT_EQ(a.IntersectLine2D(vertical, x, x2), 1);
    LINE_2P parallel;
    parallel.Set(P(0, 1), P(5, 1));
    EXPECT_EQ(a.IntersectLine2D(parallel, x, x2), 0);

    // A circle cutting the segment once: one counted crossing first in a
    // two-point array.
    ASSERT_EQ(a.CrossCircle(P(10, 0), 3, &pts), 1);
    // The circle meets y = 0 at x = 7 and x = 13, and 13 lies past the segment's end at 10.
    ExpectNear(pts[0], P(7, 0));
    ASSERT_EQ(a.CrossCircle(P(5, 0), 3, &pts), 2);
    // So small a radius is treated as zero: no crossings, and a message instead.
    EXPECT_EQ(a.CrossCircle(P(5, 0), 0.0001, &pts), 0);
    EXPECT_TRUE(sink.Saw("Радиус Окружности = 0"));
    std::free(pts);
}

TEST(LinkLineCrossings, FilletArcsCountOnlyWithinTheirSweep)
{
    // A quarter arc about (10, 10) from (0, 10) to (10, 0).
    const CFillet f(P(10, 10), P(0, 10), P(10, 0));
    CPoint3d* pts = nullptr;
    // The line lies 7.07 below the centre, so the half chord is sqrt(100 - 50) = 7.07 as well.
    CLinkLine across(P(0, 2.9289321881345), P(20, 2.9289321881345));
    // The circle is met at x = 10 -+ 7.07; only the left crossing is on the arc.
    EXPECT_EQ(across.CrossFillet(f, &pts), 1);
    EXPECT_NEAR(pts[0].x, 10 - 7.0710678118655, 1e-6);
    std::free(pts);

    auto s = Chain({P(0, 100), P(0, 0), P(100, 0)});
    ASSERT_EQ(s->MakeFillet(0, 10), 0);
    CLinkLine diagonal(P(-5, -5), P(20, 20));
    // Reset after the free, so that the next call is not handed a dangling pointer.
    pts = nullptr;
    // The diagonal meets the fillet arc once (at its middle); the trimmed
    // segments end before the corner it would otherwise cross.
    ASSERT_EQ(diagonal.CrossSmartLine(s.get(), &pts), 1);
    EXPECT_NEAR(pts[0].x, 10 - 10 / std::sqrt(2.0), 1e-6);
    std::free(pts);
}

TEST(LinkLinePicking, NearestRecordsAndAreaTests)
{
    const CLinkLine link(P(0, 0, 0), P(10, 0, 0));
    int index = -1;
    // Distance is taken to the end points, not to the line: (5, 1) is 1 away from the line but
    // sqrt(26) from either end.
    EXPECT_NEAR(link.NearestPoint(P(5, 1, 0), index), std::hypot(5.0, 1.0), 1e-12);
    EXPECT_EQ(index, 0);  // the first of equal candidates
    EXPECT_NEAR(link.NearestEnd(P(9, 0, 0), index), 1.0, 1e-12);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(link.IntersectsBox(P(9, -1, 0), P(11, 1, 0)), 1);
    const CLinkLine high(P(10, 0, 500), P(20, 0, 500));
    EXPECT_EQ(high.IntersectsBox(P(9, -1, 0), P(11, 1, 0)), 1);  // z is not tested
    EXPECT_EQ(link.IntersectsBox(P(3, 1, 0), P(4, 2, 0)), 0);
    const CLinkLine tiny(P(0, 0), P(0.005, 0));
    // A segment this short answers with a huge distance even for a point on its start, so a search
    // for the nearest segment would pass over it.
    EXPECT_EQ(tiny.DistanceXY(P(0, 0)), 1e15);
}

TEST(LinkLineText, InfoListsTheHeaderConstraintsAndPoints)
{
    CLinkLine free(P(0, 0), P(1, 1));
    CMemFile none;
    free.AppendInfo(&none);
    EXPECT_EQ(none.GetLength(), 0u);

    auto s = std::make_unique<CLinkSketch>();
    s->AddLink(new CLinkLine(P(0, 0), P(1, 0)));
    s->AddLink(new CLinkLineHor(P(1, 0), P(5, 0)));
    CLinkLine* hor = s->GetLink(1);
    s->AddConstraint(LocusConstraint::Y(hor, 1, 0));
    CMemFile out;
    hor->AppendInfo(&out);
    const std::vector<BYTE> bytes = out.Data();
    const std::string text(bytes.begin(), bytes.end());
    // Searching backwards from position 0 can match only at position 0, which makes this a test of
    // how the text starts.
    EXPECT_EQ(text.rfind("Hor Line \r\nIndex=1, ID=1\r\n CONSTR_Y_CONST Updated=0  Mv_pnt=1 \r\n0 ", 0), 0u) << text;
    EXPECT_NE(text.find("s=  1.00 t=  0.00"), std::string::npos) << text;
}

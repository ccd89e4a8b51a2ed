// The fillet record's plan crossings, midpoint and segment conversions.
#include "segment_fixture.h"

#include "curves/figures/fillet.h"
#include "curves/pointlist/line.h"

#include <cstdlib>

using namespace segtest;

namespace {

// A quarter arc about (0, 0), radius 10, from (10, 0) to (0, 10), at z = 5.
CFillet Quarter() { return CFillet(P(0, 0, 5), P(10, 0, 5), P(0, 10, 5)); }

}  // namespace

TEST(FilletCrossings, OnlyCrossingsOnTheArcCountAndHaveZeroHeight)
{
    const CFillet f = Quarter();
    CPoint3d* buf = nullptr;
    // y = 6 meets the circle at x = +-8; only +8 is on the arc.
    LINE_2P line;
    line.Set(P(-20, 6), P(20, 6));
    ASSERT_EQ(f.IntersectSegment2D(line, &buf), 1);
    ExpectNear(buf[0], P(8, 6, 0));
    ASSERT_EQ(f.IntersectSegment(P(0, 0), P(1, 1), &buf), 1);
    ExpectNear(buf[0], P(10 / std::sqrt(2.0), 10 / std::sqrt(2.0), 0), 1e-9);
    CLine poly(P(-20, 6), P(20, 6));
    ASSERT_EQ(f.IntersectPolyline(poly, &buf), 1);
    ExpectNear(buf[0], P(8, 6, 0));
    CLine shortPoly(P(-20, 6), P(0, 6));  // ends before the arc
    EXPECT_EQ(f.IntersectPolyline(shortPoly, &buf), 0);
    std::free(buf);

    CPoint3d out[2];
    // A circle about (10, 10) of radius 10 meets this one at (10, 0) and (0, 10).
    EXPECT_EQ(f.IntersectCircle(P(10, 10), 10, out), 2);
    // The other quarter about (10, 10) running from (0, 10) to (10, 0) shares both ends.
    const CFillet g(P(10, 10), P(0, 10), P(10, 0));
    EXPECT_EQ(f.IntersectFillet(g, out), 2);
    const CFillet h(P(10, 10), P(20, 10), P(10, 20));  // the far quarter
    EXPECT_EQ(f.IntersectFillet(h, out), 0);
}

TEST(FilletCrossings, MidPointAndTransforms)
{
    CFillet f = Quarter();
    CPoint3d mid;
    ASSERT_EQ(f.GetMidPoint(mid), 0);
    EXPECT_NEAR(mid.DistanceTo(P(0, 0, 5)), 10.0, 0.01);
    EXPECT_NEAR(mid.x, mid.y, 1e-6);
    const CSystemCoord cs(P(1, 2, 3), P(0, 1, 0), P(-1, 0, 0), P(0, 0, 1));
    f.ToLocalCS(cs);
    f.ToWorldCS(cs);
    ExpectNear(f.m_Start, P(10, 0, 5), 1e-12);
}

TEST(FilletCrossings, SegmentConversions)
{
    MessageCapture sink;
    const CFillet zero(P(1, 1), P(1, 1), P(2, 2));
    EXPECT_EQ(zero.MakeArc(), nullptr);
    EXPECT_TRUE(sink.Saw("Bad FILLET!\nR==0"));
    // The arc and spline kinds answer for themselves when the program has them.
    const CFillet f = Quarter();
    if (CRuntimeClass::FromName("CArc")) {
        std::unique_ptr<CLinkLine> arc(f.MakeArc());
        ASSERT_NE(arc, nullptr);
        EXPECT_EQ(arc->GetType(), LINK_ARC);
        ExpectNear(arc->PointXYZ(1), f.m_Center);
    }
    if (CRuntimeClass::FromName("CSpline")) {
        std::unique_ptr<CLinkLine> spline(f.MakeSpline());
        ASSERT_NE(spline, nullptr);
        EXPECT_EQ(spline->m_num, 6);
        ExpectNear(spline->PointXYZ(0), f.m_End, 1e-9);
    }
}

// The Bezier segment: control-point edits, splitting that retraces the
// curve, bounded sampling, conversion to a spline and its stored record.
#include "curves/pointlist/line.h"
#include "curves/segments/bezier.h"
#include "curves/segments/beziermath.h"
#include "curves/segments/spline.h"
#include "geometry/archive_helpers.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Checks a cubic Bezier segment against its own curve, first standing alone and then joined to
// neighbours in an owner. Each call of Curve builds a fresh segment from the same four control
// points, so a test can edit or split one copy and compare it with an untouched one. At evaluates
// a segment by parameter, which lets parts be compared point by point. The later tests add
// segments to a TestOwner first, because tangency and description texts depend on it.
CBezierSpline Curve() { return CBezierSpline({0, 0, 0}, {2, 5, 0}, {7, 5, 0}, {9, -1, 0}); }

CPoint3d At(const CLinkLine& b, double t)
{
    CPoint3d p;
    b.PointAtFraction(t, p);
    return p;
}

TEST(BezierSegment, SplitRetracesTheCurve)
{
    const CBezierSpline original = Curve();
    for (double t : {0.2, 0.5, 0.85}) {
        CBezierSpline b = Curve();
        // The segment itself shrinks to the first part, and the returned second part belongs to
        // the caller.
        std::unique_ptr<CLinkLine> second(b.SplitAt(At(original, t)));
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->GetType(), LINK_BEZIER);
        EXPECT_LT(Distance3d(b.PointXYZ(3), second->PointXYZ(0)), 1e-12);
        // The split point is the curve point the nearest-parameter search
        // finds (to its sampling accuracy) ...
        const double ts = original.ParamOfPoint(At(original, t));
        EXPECT_LT(Distance3d(b.PointXYZ(3), At(original, t)), 0.005);
        // ... and the two parts retrace the old curve on both sides of it.
        for (int i = 0; i <= 10; ++i) {
            const double u = i / 10.0;
            // Each part runs over its own 0 to 1. With ts = 0.5 and u = 0.4, the first part is
            // compared at 0.2 of the old curve and the second at 0.7.
            EXPECT_LT(Distance3d(At(b, u), At(original, u * ts)), 1e-9) << t << " " << u;
            EXPECT_LT(Distance3d(At(*second, u), At(original, ts + (1 - ts) * u)), 1e-9) << t << " " << u;
        }
        EXPECT_EQ(b.PointXYZ(0), original.PointXYZ(0));
        EXPECT_LT(Distance3d(second->PointXYZ(3), original.PointXYZ(3)), 1e-12);
        EXPECT_NEAR(b.GetLength() + second->GetLength(), original.GetLength(), 0.05);
    }
}

TEST(BezierSegment, EndsCarryTheirHandles)
{
    CBezierSpline b = Curve();
    ASSERT_EQ(b.SetPoint(0, {1, 1, 0}), 0);
    EXPECT_EQ(b.PointXYZ(1), CPoint3d(3, 6, 0));
    // Unlike SetPoint, SetEndPoint leaves the handle behind: the end moves by (1, 1) but point 2
    // stays at (7, 5).
    ASSERT_EQ(b.SetEndPoint({10, 0, 0}), 0);
    EXPECT_EQ(b.PointXYZ(2), CPoint3d(7, 5, 0));
    ASSERT_EQ(b.SetPoint(3, {11, 1, 0}), 0);
    EXPECT_LT(Distance3d(b.PointXYZ(2), {8, 6, 0}), 1e-12);
    // SetStartPoint does carry its handle: the start moves by (-1, -1), taking point 1 from (3, 6)
    // back to (2, 5).
    ASSERT_EQ(b.SetStartPoint({0, 0, 0}), 0);
    EXPECT_EQ(b.PointXYZ(1), CPoint3d(2, 5, 0));
    EXPECT_EQ(b.m_points[1].s, 2);
    MessageCapture cap;
    EXPECT_EQ(b.SetPoint(4, {0, 0, 0}), 1);
    EXPECT_TRUE(cap.Saw("np>=m_num!"));
    EXPECT_EQ(b.Offset(1), 1);
    // One message comes from the refused index and one from Offset.
    EXPECT_EQ(cap.texts.size(), 2u);
}

TEST(BezierSegment, SamplingIsBoundedAndReachesTheEnd)
{
    CBezierSpline hook({0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1, 0});
    std::unique_ptr<CLine> fine(hook.Approximate(1e-12));
    ASSERT_NE(fine, nullptr);
    EXPECT_LE(fine->np(), kBezierMaxSamples + 1);
    // Approximate is held to a looser end tolerance than ApproximateWhole below.
    EXPECT_LT(Distance3d(*fine->GetPoint(fine->np() - 1), {0, 1, 0}), 0.02);
    std::unique_ptr<CLine> whole(hook.ApproximateWhole(1e-12));
    ASSERT_NE(whole, nullptr);
    EXPECT_LE(whole->np(), kBezierMaxSamples + 1);
    EXPECT_LT(Distance3d(*whole->GetPoint(whole->np() - 1), {0, 1, 0}), 1e-9);
    // A straight segment keeps its coarse step at any tolerance.
    CBezierSpline straight({0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0});
    std::unique_ptr<CLine> s(straight.ApproximateWhole(1e-9));
    // Evenly spaced control points make the curve linear in its parameter, so tolerance adds
    // nothing: ten intervals, eleven points.
    EXPECT_EQ(s->np(), 11);
}

TEST(BezierSegment, SplineConversionFollowsTheHandles)
{
    const CBezierSpline b = Curve();
    std::unique_ptr<CLinkLine> s(b.ToSpline());
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->GetType(), LINK_SPLINE);
    CPoint3d d;
    ASSERT_EQ(s->GetStartDirection(d), 0);
    // The curve starts at the origin, so its first handle is also the start direction, with length
    // sqrt(4 + 25).
    const CPoint3d h = (CPoint3d(2, 5, 0)) * (1 / std::sqrt(29.0));
    EXPECT_LT(Distance3d(d, h), 1e-9);
    EXPECT_LT(Distance3d(s->PointXYZ(0), b.PointXYZ(0)), 1e-12);
    EXPECT_NEAR(s->GetLength(), b.GetLength(), 0.1);
}

TEST(BezierSegment, RecordSavesAndLoadsByteExactly)
{
    SetLinkRecordFormat(2);
    CBezierSpline b = Curve();
    b.m_id = 3;
    b.m_fillet1 = 1;
    const std::vector<BYTE> bytes = StoreBytes([&](CArchive& ar) { b.Serialize(ar); });
    // The record is 180 bytes; any field added to this format changes the sum.
    ASSERT_EQ(bytes.size(), 8u + 4 * 40 + 12);
    CBezierSpline back;
    LoadBytes(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.m_id, 3);
    EXPECT_EQ(back.m_fillet1, 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(back.PointXYZ(i), b.PointXYZ(i));
    // Storing the loaded copy again also catches fields that the comparisons above leave out.
    EXPECT_EQ(StoreBytes([&](CArchive& ar) { back.Serialize(ar); }), bytes);
}

}  // namespace

#include "test_owner.h"

namespace {

TEST(BezierSegment, SmoothNodesTurnTheOtherHandle)
{
    TestOwner owner;
    CBezierSpline a(CPoint3d(0, 0, 0), CPoint3d(2, 3, 0), CPoint3d(6, 4, 0), CPoint3d(8, 0, 0));
    CBezierSpline b(CPoint3d(8, 0, 0), CPoint3d(9, 3, 0), CPoint3d(13, -3, 0), CPoint3d(16, 0, 0));
    owner.Add(&a);
    owner.Add(&b);
    // Measured before the call, which moves this handle.
    const double k = Distance3d(b.PointXYZ(1), b.PointXYZ(0));
    // Node 3 is the end of a, so the change lands on b. The direction from (6, 4) to (8, 0) is (2,
    // -4), and at distance sqrt(10) the handle arrives near (9.414, -2.828).
    ASSERT_EQ(a.MakeTangentToPrev(3, 0), 0);
    // b's first handle lies on the line of a's last handle, beyond the node,
    // at its former distance; a's own handle stays.
    const CPoint3d J(8, 0, 0), H(6, 4, 0), K = b.PointXYZ(1);
    EXPECT_EQ(a.PointXYZ(2), H);
    EXPECT_NEAR(Distance3d(K, J), k, 1e-9);
    // Both vectors point along the direction of travel, so equality also rules out a handle folded
    // back onto the same side.
    const CPoint3d u = (J - H) * (1 / (J - H).Length()), v = (K - J) * (1 / (K - J).Length());
    EXPECT_LT(Distance3d(u, v), 1e-9);
    EXPECT_EQ(a.CheckTangency(3), 0);

    // Against a straight neighbour this handle goes onto the line's direction.
    TestOwner owner2;
    CLinkLine line(CPoint3d(-10, 0, 0), CPoint3d(0, 0, 0));
    CBezierSpline c(CPoint3d(0, 0, 0), CPoint3d(2, 3, 0), CPoint3d(6, 4, 0), CPoint3d(8, 0, 0));
    owner2.Add(&line);
    owner2.Add(&c);
    ASSERT_EQ(c.MakeTangentToPrev(0, 0), 0);
    // The handle is projected, not rotated: (2, 3) drops to (2, 0), and its length falls from
    // sqrt(13) to 2.
    EXPECT_LT(Distance3d(c.PointXYZ(1), {2, 0, 0}), 1e-9);
}

}  // namespace

#include "platform/file.h"

#include <string>

namespace {

std::string InfoOf(CLinkLine& l)
{
    CMemFile file;
    l.AppendInfo(&file);
    const std::vector<BYTE> bytes = file.Data();
    return std::string(bytes.begin(), bytes.end());
}

TEST(BezierSegment, DescriptionTextsNeedAnOwner)
{
    CBezierSpline free = Curve();
    EXPECT_EQ(InfoOf(free), "");
    TestOwner owner;
    CBezierSpline bez = Curve();
    const CPoint3d pts[2] = {{9, -1, 0}, {12, 3, 0}};
    CSpline spline(pts, 2);
    owner.Add(&bez);
    owner.Add(&spline);
    const std::string b = InfoOf(bez);
    // Searching backwards from position 0 is a starts-with test, so the rest of the text is left
    // open. The title is compared byte by byte and depends on this file's encoding.
    EXPECT_EQ(b.rfind("Кривая Безье\r\nIndex=0, ID=1\r\n0 ", 0), 0u) << b;
    const std::string s = InfoOf(spline);
    EXPECT_EQ(s.rfind("Spline\r\nIndex=1, ID=2\r\n0      9.0000    -1.0000     0.0000\r\n1 ", 0), 0u) << s;
}

}  // namespace

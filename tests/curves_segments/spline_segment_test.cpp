// The spline segment: circle nodes, node limits, insertion and splitting at
// node parameters, reported fit failures, offsets and its stored record.
#include "curves/pointlist/line.h"
#include "curves/segments/spline.h"
#include "curves/segments/splinemath.h"
#include "geometry/archive_helpers.h"
#include "platform/exceptions.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Points stand 3 apart in x, with heights 2 sin(0.9 i): point 1 is about (3, 1.57). Neighbours are
// therefore at least 3 apart, and no two nodes coincide.
std::vector<CPoint3d> WavePoints(int n)
{
    std::vector<CPoint3d> v;
    for (int i = 0; i < n; ++i) v.emplace_back(3.0 * i, 2.0 * std::sin(i * 0.9), 0.0);
    return v;
}

CSpline MakeWave(int n)
{
    auto pts = WavePoints(n);
    return CSpline(pts.data(), n);
}

// The parameter counts nodes: t = 2 is node 2 and t = 1.5 lies inside the span from node 1 to node
// 2, so n nodes cover 0 to n - 1.
CPoint3d At(const CSpline& s, double t)
{
    CPoint7d q;
    s.EvaluateAt(t, q);
    return q.Point();
}

TEST(SplineSegment, CircleHasSeventeenNodesClosingOnTheFirst)
{
    MessageCapture cap;
    // A radius of 0 is expected to give a circle of radius 10, and the finer tolerance in the last
    // case must not change the node count.
    struct Case {
        double r, tol, expectR;
    } cases[] = {{10, 0.01, 10}, {0, 0.01, 10}, {10, 0.0005, 10}};
    for (const Case& c : cases) {
        CSpline s(CPoint3d(5, -2, 1), c.r, c.tol);
        ASSERT_EQ(s.m_n7, 17) << c.r << " " << c.tol;
        // The closing node repeats the first, so 17 nodes make 16 spans and the parameter runs
        // from 0 to 16.
        EXPECT_LT(Distance3d(s.GetNode(0)->Point(), s.GetNode(16)->Point()), 1e-9);
        for (int i = 0; i < 17; ++i) {
            const CPoint3d p = s.GetNode(i)->Point();
            EXPECT_NEAR(std::hypot(p.x - 5, p.y + 2), c.expectR, 1e-9);
            EXPECT_EQ(p.z, 1);
        }
        EXPECT_NEAR(s.GetLength(), 2 * M_PI * c.expectR, 0.01 * c.expectR);
        // Between the nodes the curve stays on the circle.
        for (double t = 0.25; t < 16; t += 0.5)
            EXPECT_NEAR(std::hypot(At(s, t).x - 5, At(s, t).y + 2), c.expectR, 0.002 * c.expectR) << t;
    }
    EXPECT_TRUE(cap.texts.empty());
}

TEST(SplineSegment, NodeLimitHoldsForCreationAndGrowth)
{
    MessageCapture cap;
    // The limit itself is already too many: asking for exactly that count leaves a segment with no
    // nodes and one of the reported messages.
    CSpline tooMany(kSplineNodeLimit);
    EXPECT_EQ(tooMany.m_n7, 0);
    EXPECT_TRUE(cap.Saw("Number of Point >1024"));
    cap.texts.clear();

    std::vector<CPoint3d> pts;
    // One below the limit is the largest count accepted, so this spline is full and any further
    // node must be refused.
    for (int i = 0; i < kSplineNodeLimit - 1; ++i) pts.emplace_back(i, std::sin(i * 0.3), 0);
    CSpline full(pts.data(), static_cast<int>(pts.size()));
    ASSERT_EQ(full.m_n7, kSplineNodeLimit - 1);
    EXPECT_TRUE(cap.texts.empty());
    // Every way of adding a node stops at the limit, with the message, and
    // leaves the segment as it was.
    EXPECT_EQ(full.InsertPointAt(10.5), 1);
    EXPECT_EQ(full.insert_Point(3, *full.GetNode(3)), 1);
    CSpline two = MakeWave(2);
    EXPECT_EQ(full.Append(&two), 1);
    EXPECT_EQ(full.Extend(5, 1, 1), 1);
    EXPECT_EQ(full.m_n7, kSplineNodeLimit - 1);
    // Four refused calls give four messages, so each failure is reported once and not again by a
    // nested call.
    EXPECT_EQ(cap.texts.size(), 4u);
    for (const auto& t : cap.texts) EXPECT_EQ(t, "Number of Point >1024");
}

TEST(SplineSegment, WholeNumberInsertionKeepsTheNodesApart)
{
    MessageCapture cap;
    CSpline s = MakeWave(5);
    const double length = s.GetLength();
    // Inserting at a node's own parameter would put two nodes on one spot and leave a span of no
    // length. The call succeeds without adding anything, and 3 + 1e-12 counts as node 3.
    for (double t : {0.0, 2.0, 4.0, 3.0 + 1e-12}) {
        EXPECT_EQ(s.InsertPointAt(t), 0) << t;
        EXPECT_EQ(s.m_n7, 5) << t;
    }
    EXPECT_TRUE(cap.texts.empty());
    EXPECT_DOUBLE_EQ(s.GetLength(), length);
    // A fractional parameter adds the curve's own point as a node.
    const CPoint3d mid = At(s, 1.5);
    ASSERT_EQ(s.InsertPointAt(1.5), 0);
    // Parameter 1.5 falls between nodes 1 and 2, so the new node takes index 2 and the later ones
    // move up by one. The range now ends at 5, which puts 5.5 past the end.
    ASSERT_EQ(s.m_n7, 6);
    EXPECT_LT(Distance3d(s.GetNode(2)->Point(), mid), 1e-9);
    EXPECT_NEAR(s.GetLength(), length, 0.01);
    EXPECT_EQ(s.InsertPointAt(5.5), 1);
    EXPECT_TRUE(cap.Saw("Bad parametr s for insert_Point!"));
}

TEST(SplineSegment, SplitAtAPointAndAtTheEnd)
{
    MessageCapture cap;
    CSpline s = MakeWave(6);
    const double length = s.GetLength();
    // Parameter 2.4 is not a node, so both pieces need a new end there. The original segment keeps
    // the part before the point and the returned one, which the caller deletes, holds the rest.
    const CPoint3d p = At(s, 2.4);
    CLinkLine* second = s.SplitAt(p);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->GetType(), LINK_SPLINE);
    auto* tail = static_cast<CSpline*>(second);
    EXPECT_LT(Distance3d(s.GetNode(s.m_n7 - 1)->Point(), p), 1e-6);
    EXPECT_LT(Distance3d(tail->GetNode(0)->Point(), p), 1e-6);
    EXPECT_NEAR(s.GetLength() + tail->GetLength(), length, 0.02);
    delete second;
    EXPECT_TRUE(cap.texts.empty());

    // At and beyond the last node the split is refused as a split at an
    // end node, not by an insertion past the curve.
    CSpline w = MakeWave(6);
    // With six nodes the last parameter is 5. The cases are the end node itself, a point evaluated
    // past it, and one far beyond the final x of 15.
    for (const CPoint3d& q : {At(w, 5.0), At(w, 5.4), CPoint3d(40, 0, 0)}) {
        cap.texts.clear();
        EXPECT_EQ(w.SplitAt(q), nullptr);
        EXPECT_EQ(w.m_n7, 6);
        ASSERT_EQ(cap.texts.size(), 1u);
        EXPECT_FALSE(cap.Saw("Bad parametr s"));
    }
    // Just inside the last span the split works.
    cap.texts.clear();
    // Parameter 4.8 is inside the span from node 4 to node 5, so the tail consists of just the
    // split point and the old end node.
    CLinkLine* end = w.SplitAt(At(w, 4.8));
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->GetPointCount(), 2);
    delete end;
}

TEST(SplineSegment, FailedFitsAreReported)
{
    MessageCapture cap;
    // The last two points coincide, giving a span of zero length that the fit cannot pass through.
    const CPoint3d same[3] = {{0, 0, 0}, {1, 1, 0}, {1, 1, 0}};
    CSpline s(same, 3);
    EXPECT_FALSE(cap.texts.empty());
    cap.texts.clear();
    CSpline w = MakeWave(4);
    // Moving node 2 onto node 1 makes the same kind of empty span, this time by an edit; the call
    // must return 1 and report it once.
    EXPECT_EQ(w.SetPoint(2, w.GetNode(1)->Point()), 1);
    EXPECT_EQ(cap.texts.size(), 1u);
}

TEST(SplineSegment, EditingRefusals)
{
    MessageCapture cap;
    CSpline two = MakeWave(2);
    // Two nodes are the least a spline can keep, so deleting either is refused and the count
    // stays.
    EXPECT_EQ(two.DeletePoint(0), 1);
    EXPECT_EQ(two.m_n7, 2);
    CSpline w = MakeWave(5);
    EXPECT_EQ(w.DeletePoint(5), 1);
    EXPECT_TRUE(cap.Saw("Bad Number point to delete!"));
    // A split at an end node would leave one piece with a single node; index 9 is outside the five
    // nodes altogether.
    EXPECT_EQ(w.SplitAtNode(0), nullptr);
    EXPECT_EQ(w.SplitAtNode(4), nullptr);
    EXPECT_EQ(w.SplitAtNode(9), nullptr);
    EXPECT_TRUE(cap.Saw("BAD Index Point Simplify!"));
    // The split node belongs to both pieces: nodes 0 to 2 stay and 2 to 4 go to the new segment,
    // so five nodes become three and three.
    CSpline* part = w.SplitAtNode(2);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(w.m_n7, 3);
    EXPECT_EQ(part->m_n7, 3);
    EXPECT_EQ(w.GetNode(2)->Point(), part->GetNode(0)->Point());
    delete part;
}

TEST(SplineSegment, CloseNodesGoEarlierFirst)
{
    const CPoint3d pts[4] = {{0, 0, 0}, {0.005, 0, 0}, {3, 1, 0}, {6, 0, 0}};
    CSpline s(pts, 4);
    // The first two nodes are 0.005 apart, under the 0.01 limit. The earlier one is dropped, so
    // the spline's start moves to x = 0.005.
    ASSERT_EQ(s.RemoveClosePoints(0.01), 0);
    ASSERT_EQ(s.m_n7, 3);
    EXPECT_EQ(s.GetNode(0)->Point(), pts[1]);
}

TEST(SplineSegment, OffsetGoesLeftAndReverseKeepsTheShape)
{
    const CPoint3d pts[3] = {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}};
    CSpline s(pts, 3);
    // The spline runs along +x, so its left side is +y and a distance of 2 lifts every node to y =
    // 2.
    ASSERT_EQ(s.Offset(2), 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(s.GetNode(i)->y, 2, 1e-12);
    CSpline w = MakeWave(5);
    const CPoint3d q = At(w, 1.3);
    w.Reverse();
    EXPECT_EQ(w.GetNode(0)->Point(), WavePoints(5)[4]);
    // Reversing five nodes maps parameter t to 4 - t, so the point once at 1.3 is now found at
    // 2.7.
    EXPECT_LT(Distance3d(At(w, 4 - 1.3), q), 1e-6);
}

// Calling Serialize directly writes the bare record with no class information, which lets the
// tests below count its bytes exactly.
std::vector<BYTE> Store(CSpline& s)
{
    return StoreBytes([&](CArchive& ar) { s.Serialize(ar); });
}

TEST(SplineSegment, RecordSavesAndLoadsByteExactly)
{
    CSpline s = MakeWave(4);
    s.m_id = 12;
    s.m_color = 0x123456;
    s.m_fillet2 = 1;
    // The value differs from the node's x on purpose: a loader that rebuilt the copy from the node
    // would not give back 77.
    s.m_points[1].s = 77;  // a 2D copy that is not the node's own x
    SetLinkRecordFormat(2);
    const std::vector<BYTE> bytes = Store(s);
    // For four nodes this is 8 + 224 + 12 + 160 = 404 bytes: 56 for each node and 40 for each 2D
    // copy, which come last.
    ASSERT_EQ(bytes.size(), 8u + 4 * 56 + 12 + 4 * 40);
    CSpline back;
    LoadBytes(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.m_id, 12);
    EXPECT_EQ(back.m_n7, 4);
    EXPECT_EQ(back.m_num, 4);
    EXPECT_EQ(back.m_color, 0x123456u);
    EXPECT_EQ(back.m_fillet2, 1);
    EXPECT_EQ(back.m_points[1].s, 77);
    EXPECT_EQ(Store(back), bytes);

    // Records from before the 2D copies were stored: s, t from the nodes.
    std::vector<BYTE> old(bytes.begin(), bytes.end() - 4 * 40);
    // The older format tells the loader not to expect the 160 bytes just cut from the end; under
    // format 2 the same bytes would be a truncated record.
    SetLinkRecordFormat(1);
    CSpline early;
    LoadBytes(old, [&](CArchive& ar) { early.Serialize(ar); });
    ASSERT_EQ(early.m_num, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(early.m_points[i].s, early.GetNode(i)->x);
        EXPECT_EQ(early.m_points[i].t, early.GetNode(i)->y);
        EXPECT_EQ(early.m_points[i].x, 0);
    }
    SetLinkRecordFormat(2);
}

TEST(SplineSegment, HostileRecordsAreRefusedBeforeAllocation)
{
    SetLinkRecordFormat(2);
    // Builds four fixed bytes, the count with its low byte first, then zeros. A count of 1024 is
    // written as 0, 4, 0, 0.
    auto record = [](DWORD n, size_t payload) {
        std::vector<BYTE> v = {7, 0, 0, 0};
        for (int k = 0; k < 4; ++k) v.push_back(static_cast<BYTE>(n >> (8 * k)));
        v.resize(v.size() + payload, 0);
        return v;
    };
    // The second case carries its full payload, so only the node limit can refuse it. Three nodes
    // need 168 + 12 + 120 bytes after the header: the third case stops after the nodes and the
    // fourth holds one 2D copy of three.
    struct Case {
        DWORD n;
        size_t payload;
    } cases[] = {{0xFFFFFFFF, 100}, {1024, 1024 * 96 + 12}, {3, 3 * 56}, {3, 3 * 56 + 12 + 40}};
    for (const Case& c : cases) {
        CSpline s;
        bool thrown = false;
        try {
            LoadBytes(record(c.n, c.payload), [&](CArchive& ar) { s.Serialize(ar); });
        } catch (CException&) {
            thrown = true;
        }
        EXPECT_TRUE(thrown) << c.n << " " << c.payload;
    }
}

}  // namespace

namespace {

TEST(SplineSegment, RecordsGivenThroughTheBasePlaceNewNodes)
{
    // The generic conversions make a segment by class name, give it points
    // through the base records and refit it.
    std::unique_ptr<CObject> obj(RUNTIME_CLASS(CSpline)->CreateObject());
    auto* s = dynamic_cast<CSpline*>(obj.get());
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->Init(3), 0);
    s->AssignPoint(0, {0, 0, 0});
    s->AssignPoint(1, {4, 3, 0});
    s->AssignPoint(2, {8, 0, 0});
    // The order is reversed while the points are still only base records; Rebuild then places the
    // nodes from them, so node 0 must come out at the point assigned last.
    s->Reverse();
    ASSERT_EQ(s->Rebuild(), 0);
    EXPECT_EQ(s->GetNode(0)->Point(), CPoint3d(8, 0, 0));
    EXPECT_EQ(s->GetNode(1)->Point(), CPoint3d(4, 3, 0));
    // The two straight legs are 5 long each, so a smooth curve through the three points has to be
    // longer than 10.
    EXPECT_GT(s->GetLength(), 10);
}

}  // namespace

namespace {

CSpline Along(std::initializer_list<double> xs, double y)
{
    std::vector<CPoint3d> pts;
    for (double x : xs) pts.emplace_back(x, y, 0);
    return CSpline(pts.data(), static_cast<int>(pts.size()));
}

std::vector<double> NodeXs(const CSpline& s)
{
    std::vector<double> v;
    for (int i = 0; i < s.m_n7; ++i) v.push_back(s.GetNode(i)->x);
    return v;
}

void ExpectXs(const CSpline& s, std::initializer_list<double> xs)
{
    const std::vector<double> got = NodeXs(s);
    // An ASSERT in a helper leaves only the helper, which is enough here to keep the loop from
    // reading past the shorter list.
    ASSERT_EQ(got.size(), xs.size());
    size_t i = 0;
    for (double x : xs) EXPECT_NEAR(got[i++], x, 1e-6) << i;
}

TEST(SplineSegment, ResamplingAfterAnExample)
{
    // The example's relative node spacing, taken onto this spline.
    CSpline example = Along({0, 5, 10, 20}, 0);
    // The example's nodes lie at 0, 1/4, 1/2 and 1 of its length of 20. On a length of 10 that
    // gives 0, 2.5, 5 and 10, so the node count follows the example, not the original two.
    CSpline s = Along({0, 10}, 3);
    ASSERT_EQ(s.ResampleLike(&example), 0);
    ExpectXs(s, {0, 2.5, 5, 10});
    CSpline m = Along({0, 5, 10}, 3);
    // Fractions of 0, 0.1, 0.25 and 1 replace the original three nodes, whose middle one at 5
    // disappears.
    CSpline spacing = Along({0, 2, 5, 20}, 0);
    ASSERT_EQ(m.MatchParameters(&spacing), 0);
    ExpectXs(m, {0, 1, 2.5, 10});
    MessageCapture cap;
    // An example without nodes has no length to take fractions of, so both calls must refuse it,
    // each with its own message.
    CSpline empty;
    EXPECT_EQ(m.MatchParameters(&empty), 1);
    EXPECT_EQ(m.ResampleLike(&empty), 1);
    EXPECT_TRUE(cap.Saw("Bad example for setting point, s=0!!"));
    EXPECT_TRUE(cap.Saw("Bad example for setting point!!"));
}

TEST(SplineSegment, InterpolationBetweenTwoSplines)
{
    const CSpline a = Along({0, 5, 10}, 0);
    // The node counts differ, three against five, so nodes cannot simply be paired by index. The
    // result's own count is left open, and only its height and ends are checked.
    const CSpline b = Along({0, 2.5, 5, 7.5, 10}, 10);
    for (double x : {0.0, 0.5, 1.0}) {
        CSpline s;
        ASSERT_EQ(s.InterpolateBetween(&a, &b, x), 0) << x;
        ASSERT_GE(s.m_n7, 2);
        // The inputs lie at y = 0 and y = 10, so a share of 0.5 must put every node at y = 5; 0
        // and 1 reproduce the heights of the inputs.
        for (int i = 0; i < s.m_n7; ++i) EXPECT_NEAR(s.GetNode(i)->y, 10 * x, 1e-9) << x;
        EXPECT_NEAR(s.GetNode(0)->x, 0, 1e-9);
        EXPECT_NEAR(s.GetNode(s.m_n7 - 1)->x, 10, 1e-9);
    }
}

TEST(SplineSegment, ExtendingAtEitherEnd)
{
    CSpline s = Along({0, 5, 10}, 0);
    ASSERT_EQ(s.Extend(2, 1, 1), 0);
    ExpectXs(s, {0, 5, 10, 12});
    // Here the first node itself moves back by 3, from 0 to -3, and the count stays at four,
    // whereas the call before added a node at 12.
    ASSERT_EQ(s.Extend(3, 0, 0), 0);
    ExpectXs(s, {-3, 5, 10, 12});
    CSpline two = Along({0, 10}, 0);
    ASSERT_EQ(two.Extend(1, 1, 1), 0);  // two nodes: the end moves instead
    ExpectXs(two, {0, 11});
}

}  // namespace

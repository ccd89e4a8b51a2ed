#include "surfaces/paramline.h"

#include "surface_test_util.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

P2_ST Pt(double s1, double t1, double s2, double t2, short mark = 0)
{
    P2_ST p;
    p.s1 = s1, p.t1 = t1, p.s2 = s2, p.t2 = t2, p.mark = mark;
    return p;
}

// A polyline whose second pair runs along t = 2 at s2 = 1, 2, ... and whose
// first pair is (10 s2, 20).
void Straight(CLineParams& line, int n)
{
    ASSERT_EQ(line.Init(n), 0);
    for (int i = 0; i < n; ++i) line.m_p[i] = Pt(10.0 * (i + 1), 20.0, i + 1.0, 2.0);
}

std::vector<double> S2Of(const CLineParams& line)
{
    std::vector<double> out;
    for (const P2_ST& p : line.m_p) out.push_back(p.s2);
    return out;
}

}  // namespace

TEST(ParamLine, PointAccessAndEditing)
{
    MessageCapture capture;
    CLineParams line;
    Straight(line, 3);
    line.m_p[0].s1 = 7.0;
    EXPECT_EQ(line.GetPoint(3)->s1, 7.0);
    EXPECT_TRUE(capture.Saw("Bad index of Point P2_ST!"));
    EXPECT_EQ(line.GetPoint(-1)->s1, 7.0);
    EXPECT_TRUE(capture.Saw("Index of Point P2_ST <0!"));

    EXPECT_EQ(line.DeletePoint(3), 1);
    EXPECT_TRUE(capture.Saw("Bad Number point to delete!"));

    P2_ST mid;
    line.MidOfFirstSegment(mid);
    EXPECT_DOUBLE_EQ(mid.s2, 1.5);
    EXPECT_DOUBLE_EQ(mid.s1, 13.5);

    CLineParams copy;
    ASSERT_EQ(copy.CopyFrom(line), 0);
    copy.SwapSurfaces();
    EXPECT_EQ(copy.m_p[1].s1, 2.0);
    EXPECT_EQ(copy.m_p[1].t1, 2.0);
    EXPECT_EQ(copy.m_p[1].s2, 20.0);
    EXPECT_EQ(copy.m_p[1].t2, 20.0);

    ASSERT_EQ(line.DeletePoint(1), 0);
    EXPECT_EQ(S2Of(line), (std::vector<double>{1.0, 3.0}));
    ASSERT_EQ(line.Resize(0), 0);
    EXPECT_EQ(line.GetCount(), 0);
}

TEST(ParamLine, SplitAtBreaksKeepsTheFirstPartAndAppendsTheRestLastFirst)
{
    MessageCapture capture;
    CLineParams line;
    Straight(line, 8);
    CLineParamsList parts;
    ASSERT_EQ(line.SplitAtBreaks(parts), 0);
    EXPECT_TRUE(parts.empty());
    EXPECT_EQ(line.GetCount(), 8);
    EXPECT_TRUE(capture.texts.empty());

    line.m_p[2].mark = 2;
    line.m_p[5].mark = 2;
    EXPECT_EQ(line.CountBreaks(), 2);
    ASSERT_EQ(line.SplitAtBreaks(parts), 0);
    EXPECT_EQ(S2Of(line), (std::vector<double>{1, 2, 3}));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(S2Of(*parts[0]), (std::vector<double>{6, 7, 8}));
    EXPECT_EQ(S2Of(*parts[1]), (std::vector<double>{3, 4, 5, 6}));
    for (const CLineParams* part : parts)
        for (const P2_ST& p : part->m_p) EXPECT_EQ(p.mark, 0);
    DeleteLineParamsList(parts);
}

TEST(ParamLine, DuplicatesAndBreakCounting)
{
    CLineParams line;
    ASSERT_EQ(line.Init(5), 0);
    line.m_p[0] = Pt(1, 1, 1, 1);
    line.m_p[1] = Pt(1.000001, 1, 2, 1);  // same first pair as point 0
    line.m_p[2] = Pt(3, 1, 3, 1, 2);
    line.m_p[3] = Pt(4, 1, 3.000001, 1);  // same second pair as point 2
    line.m_p[4] = Pt(5, 1, 5, 1, 2);
    EXPECT_EQ(line.CountBreaks(), 1);  // the last point is no inner break
    line.RemoveDuplicates();
    ASSERT_EQ(line.GetCount(), 3);
    // The line still begins where it began: of the first two, the second goes.
    EXPECT_EQ(line.m_p[0].s1, 1.0);
    EXPECT_EQ(line.m_p[0].s2, 1.0);
    EXPECT_EQ(line.m_p[1].s1, 4.0);
    EXPECT_EQ(line.m_p[2].s1, 5.0);
}

TEST(ParamLine, SegmentCrossings)
{
    CLineParams line;
    ASSERT_EQ(line.Init(3), 0);
    line.m_p[0] = Pt(0, 0, 1, 1);
    line.m_p[1] = Pt(0, 0, 3, 1);
    line.m_p[2] = Pt(0, 0, 3, 3);
    SCrossST out[4];

    // Straight through the first segment.
    ASSERT_EQ(line.CrossSegmentST(2, 0, 2, 2, out, 4), 1);
    EXPECT_EQ(out[0].index, 0);
    EXPECT_NEAR(out[0].s, 2.0, 1e-12);
    EXPECT_NEAR(out[0].t, 1.0, 1e-12);

    // A segment missing the polyline by more than the projection tolerance.
    EXPECT_EQ(line.CrossSegmentST(2, 1.5, 2, 3, out, 4), 0);

    // The polyline's first segment ends on the line s = 3 at (3, 1): it
    // counts only where that point lies on the given segment.
    EXPECT_EQ(line.CrossSegmentST(3, 0, 3, 0.5, out, 4), 0);
    ASSERT_EQ(line.CrossSegmentST(3, 0, 3, 1, out, 4), 1);
    EXPECT_EQ(out[0].index, 0);

    // Capacity reached: reported, what fits is returned.
    MessageCapture capture;
    ASSERT_EQ(line.Init(3), 0);
    line.m_p[0] = Pt(0, 0, 1, 0);
    line.m_p[1] = Pt(0, 0, 1, 2);
    line.m_p[2] = Pt(0, 0, 2, 0);
    EXPECT_EQ(line.CrossSegmentST(0, 1, 3, 1, out, 1), 1);
    EXPECT_TRUE(capture.Saw("Too many POINT!"));
}

TEST(ParamLine, BreakInsertionMarksNearPointsAndInterpolatesNewOnes)
{
    CSurface surface;
    MakeFlatGrid(surface, 6, 4);
    CLineParams line;
    Straight(line, 4);

    // At the first point nothing changes.
    ASSERT_EQ(line.InsertBreak(Pt(0, 0, 1.000001, 2.0), surface), 0);
    EXPECT_EQ(line.GetCount(), 4);
    EXPECT_EQ(line.m_p[0].mark, 0);

    // Within 0.00001 of an inner point: marked only.
    ASSERT_EQ(line.InsertBreak(Pt(0, 0, 2.000004, 2.0), surface), 0);
    EXPECT_EQ(line.GetCount(), 4);
    EXPECT_EQ(line.m_p[1].mark, 2);

    // Between points 2 and 3: inserted with its first pair interpolated by
    // the distances on the surface (a quarter of the way along).
    ASSERT_EQ(line.InsertBreak(Pt(0, 0, 3.25, 2.0, 2), surface), 0);
    ASSERT_EQ(line.GetCount(), 5);
    EXPECT_EQ(line.m_p[3].s2, 3.25);
    EXPECT_EQ(line.m_p[3].mark, 2);
    EXPECT_NEAR(line.m_p[3].s1, 32.5, 1e-9);
    EXPECT_NEAR(line.m_p[3].t1, 20.0, 1e-9);
    EXPECT_EQ(line.m_p[4].s2, 4.0);
}

TEST(ParamLine, TrimCrossingsBecomeBreaksAndSplitTheLine)
{
    CSurface surface;
    MakeFlatGrid(surface, 6, 4);
    CLineParams line;
    Straight(line, 5);  // s2 from 1 to 5 along t2 = 2
    CTrimLine trim(4);
    trim.m_type = 1;
    const double st[4][2] = {{1.5, 1}, {1.5, 3}, {3.5, 3}, {3.5, 1}};
    for (int i = 0; i < 4; ++i) {
        trim.m_p[i].s = st[i][0];
        trim.m_p[i].t = st[i][1];
    }
    ASSERT_EQ(line.InsertTrimCrossings(trim, surface), 0);
    EXPECT_EQ(S2Of(line), (std::vector<double>{1, 1.5, 2, 3, 3.5, 4, 5}));
    EXPECT_EQ(line.CountBreaks(), 2);
    EXPECT_NEAR(line.m_p[1].s1, 15.0, 1e-9);

    CLineParamsList parts;
    ASSERT_EQ(line.SplitAtBreaks(parts), 0);
    EXPECT_EQ(S2Of(line), (std::vector<double>{1, 1.5}));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(S2Of(*parts[0]), (std::vector<double>{3.5, 4, 5}));
    EXPECT_EQ(S2Of(*parts[1]), (std::vector<double>{1.5, 2, 3, 3.5}));
    DeleteLineParamsList(parts);
}

// A face with many holes hands a new line all its cut-outs at once: the
// result must be that of crossing them one after the other, whether the
// trims near the line come first, last or between far ones, with duplicate
// points in the line and an empty entry in the list.
TEST(ParamLine, TrimCrossingsOfAListEqualThoseOfEachInTurn)
{
    CSurface surface;
    MakeFlatGrid(surface, 12, 6);
    auto square = [](double s0, double t0, double s1, double t1) {
        auto trim = std::make_unique<CTrimLine>(5);
        trim->m_type = 1;
        const double st[5][2] = {{s0, t0}, {s0, t1}, {s1, t1}, {s1, t0}, {s0, t0}};
        for (int i = 0; i < 5; ++i) trim->m_p[i].s = st[i][0], trim->m_p[i].t = st[i][1];
        return trim;
    };
    std::vector<std::unique_ptr<CTrimLine>> own;
    own.push_back(square(1.5, 1, 3.5, 3));       // across the line's start
    own.push_back(square(8, 4.5, 9, 5.5));       // far from it
    own.push_back(square(4.25, 1.5, 4.75, 2.5)); // round one of its points
    own.push_back(square(10, 0.5, 11, 1.2));     // far
    auto* near1 = own[0].get();
    auto* far1 = own[1].get();
    auto* near2 = own[2].get();
    auto* far2 = own[3].get();
    const std::vector<std::vector<CTrimLine*>> orders = {
        {far1, far2},
        {far1, near1, far2},
        {near1, far1, near2, far2},
        {far2, nullptr, far1, near2, near1},
        {near2, near1},
    };
    for (size_t k = 0; k < orders.size(); ++k) {
        CLineParams one, all;
        Straight(one, 6);
        one.m_p.insert(one.m_p.begin() + 2, Pt(25.0, 20.0, 2.000001, 2.0));  // a duplicate in (s2, t2)
        one.m_p.insert(one.m_p.begin() + 5, Pt(40.000001, 20.0, 4.5, 2.0));  // one in (s1, t1)
        ASSERT_EQ(all.CopyFrom(one), 0);
        for (const CTrimLine* trim : orders[k]) {
            if (trim) {
                ASSERT_EQ(one.InsertTrimCrossings(*trim, surface), 0);
            }
        }
        ASSERT_EQ(all.InsertTrimCrossings(orders[k], surface), 0);
        ASSERT_EQ(all.GetCount(), one.GetCount()) << "order " << k;
        for (int i = 0; i < one.GetCount(); ++i) {
            EXPECT_EQ(all.m_p[i].s1, one.m_p[i].s1) << "order " << k << " point " << i;
            EXPECT_EQ(all.m_p[i].t1, one.m_p[i].t1) << "order " << k << " point " << i;
            EXPECT_EQ(all.m_p[i].s2, one.m_p[i].s2) << "order " << k << " point " << i;
            EXPECT_EQ(all.m_p[i].t2, one.m_p[i].t2) << "order " << k << " point " << i;
            EXPECT_EQ(all.m_p[i].mark, one.m_p[i].mark) << "order " << k << " point " << i;
        }
    }
}

TEST(ParamLine, TrimStretchAndCellRectangleLines)
{
    CSurface surface;
    MakeFlatGrid(surface, 3, 3);
    CTrimPoint p, q;
    p.s = q.s = 1.5;
    p.t = q.t = 2.0;
    CLineSurface seg;
    EXPECT_EQ(seg.Set(surface, p, q), 1);
    EXPECT_EQ(seg.a, 0.0);
    EXPECT_EQ(seg.b, 0.0);
    EXPECT_EQ(seg.c, 0.0);
    EXPECT_EQ(seg.A, 0.0);

    q.s = 2.5;
    ASSERT_EQ(seg.Set(surface, p, q), 0);
    // Along +s: the line t = 2, and t = 10 in node parameter values.
    EXPECT_NEAR(seg.a, 0.0, 1e-12);
    EXPECT_NEAR(seg.b, 1.0, 1e-12);
    EXPECT_NEAR(seg.c, -2.0, 1e-12);
    EXPECT_NEAR(seg.B, 1.0, 1e-12);
    EXPECT_NEAR(seg.C, -10.0, 1e-9);
    EXPECT_NEAR(seg.S1, 5.0, 1e-9);
    EXPECT_NEAR(seg.S2, 15.0, 1e-9);

    SCellRect rect;
    rect.smin = 1, rect.smax = 2, rect.tmin = 3, rect.tmax = 4;
    EXPECT_EQ(UpdateCellRectLines(rect), 0);
    const double expected[4][3] = {{0, 1, -3}, {-1, 0, 2}, {0, -1, 4}, {-1, 0, 1}};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(rect.line[i][k], expected[i][k], 1e-12) << i << " " << k;
    rect.tmax = 3;
    EXPECT_EQ(UpdateCellRectLines(rect), 1);
}

// The cubic spline figure: its node limit, its fit and its failures, node
// copies, and its stored record (ending in a WORD 0) against a fixture
// written from the record layout, with hostile counts refused.
#include "figure_test_util.h"

#include "curves/figures/cubspline.h"
#include "curves/pointlist/line.h"
#include "platform/exceptions.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace figtest;

namespace {

std::vector<CPoint3d> Wave(int n)
{
    std::vector<CPoint3d> v;
    for (int i = 0; i < n; ++i) v.emplace_back(i * 10.0, 5 * std::sin(i * 0.5), 0);
    return v;
}

TEST(CubicSpline, FitPassesThroughItsNodes)
{
    const auto pts = Wave(7);
    CCubSpline s(pts.data(), 7);
    ASSERT_EQ(s.NodeCount(), 7);
    for (int i = 0; i < 7; ++i) {
        CPoint3d p;
        ASSERT_EQ(s.EvaluateAt(i, p), 0);
        ExpectNear(p, pts[i], 1e-9);
        EXPECT_NEAR(s.Nodes()[i].Tangent().Length(), 1.0, 1e-9);
    }
    EXPECT_GT(s.GetLength(), 60.0);
    std::unique_ptr<CLine> line(s.Approximate(0.01));
    ASSERT_TRUE(line);
    EXPECT_GT(line->np(), 7);
    EXPECT_NEAR(line->GetLength(), s.GetLength(), 0.05);

    // A straight spline is its chord.
    const CPoint3d two[2] = {{0, 0, 0}, {3, 4, 0}};
    CCubSpline chord(two, 2);
    EXPECT_NEAR(chord.GetLength(), 5.0, 1e-12);
    EXPECT_FALSE(chord.IsEmpty());
    EXPECT_FALSE(chord.IsClosed());
}

TEST(CubicSpline, FitFailuresAreReported)
{
    CCubSpline s;
    Messages messages;
    EXPECT_EQ(s.Rebuild(), 1);
    EXPECT_TRUE(messages.Saw("m_p==NULL"));
    ASSERT_EQ(s.AddPoint(CPoint3d(0, 0, 0), true), 0);
    ASSERT_EQ(s.AddPoint(CPoint3d(10, 0, 0), true), 0);
    // A node on its neighbour cannot be fitted: the failure comes back.
    EXPECT_EQ(s.AddPoint(CPoint3d(10, 0, 0), true), 1);
    EXPECT_EQ(s.NodeCount(), 3);
}

TEST(CubicSpline, NodeCountStaysBelow1024)
{
    Messages messages;
    CCubSpline s;
    EXPECT_EQ(s.InitPoints(1024), 1);
    EXPECT_EQ(s.NodeCount(), 0);
    EXPECT_TRUE(messages.Saw("Number of Point >1024"));
    std::vector<CPoint3d> many;
    for (int i = 0; i < 1023; ++i) many.emplace_back(i, (i % 2) * 0.5, 0);
    CCubSpline full(many.data(), 1023);
    ASSERT_EQ(full.NodeCount(), 1023);
    messages.texts.clear();
    EXPECT_EQ(full.AddPoint(CPoint3d(2000, 0, 0), true), 1);
    EXPECT_EQ(full.NodeCount(), 1023);
    EXPECT_TRUE(messages.Saw("Number of Point >1024"));
    EXPECT_EQ(full.ResizePoints(1), 1);
    EXPECT_EQ(full.NodeCount(), 1023);
    many.emplace_back(2000, 0, 0);
    CCubSpline refused(many.data(), 1024);
    EXPECT_EQ(refused.NodeCount(), 0);
}

TEST(CubicSpline, CopyFromCopiesTheNodes)
{
    const auto pts = Wave(5);
    CCubSpline a(pts.data(), 5), b;
    ASSERT_EQ(b.CopyFrom(&a), 0);
    ASSERT_EQ(b.NodeCount(), 5);
    for (int i = 0; i < 5; ++i) ExpectNear(b.Nodes()[i], a.Nodes()[i]);
    Messages messages;
    CLineFig other = MakePolyline({{0, 0, 0}, {1, 1, 0}});
    EXPECT_EQ(b.CopyFrom(&other), 1);
    EXPECT_TRUE(messages.Saw("Bad src to Copy!"));
    EXPECT_EQ(b.CopyFrom(nullptr), 1);
    EXPECT_EQ(b.NodeCount(), 5);
}

TEST(CubicSpline, ExtremaSplittingAndExtending)
{
    // Three nodes fit a half circle: its top is the extremum in y, its two
    // ends (vertical there) those in x.
    const CPoint3d arch[3] = {{0, 0, 0}, {10, 10, 0}, {20, 0, 0}};
    CCubSpline s(arch, 3);
    CArray<CPoint7d> ext;
    ASSERT_EQ(s.FindExtremaY(&ext), 0);
    ASSERT_EQ(ext.GetSize(), 1);
    EXPECT_NEAR(ext[0].x, 10, 1e-3);
    EXPECT_NEAR(ext[0].y, 10, 1e-3);
    ext.RemoveAll();
    EXPECT_EQ(s.FindExtremaX(&ext), 0);
    ASSERT_EQ(ext.GetSize(), 2);
    EXPECT_NEAR(ext[0].x, 0, 1e-3);
    EXPECT_NEAR(ext[1].x, 20, 1e-3);
    // Nodes all within 0.01 of the first in x: nothing.
    const CPoint3d upright[3] = {{0, 0, 0}, {0.005, 10, 0}, {0, 20, 0}};
    CCubSpline straight(upright, 3);
    ext.RemoveAll();
    EXPECT_EQ(straight.FindExtremaX(&ext), 0);
    EXPECT_EQ(ext.GetSize(), 0);

    // Splitting at the middle node: 0..1 stay, 1..2 go.
    std::unique_ptr<CCubSpline> second(s.SplitAtNode(1));
    ASSERT_TRUE(second);
    EXPECT_EQ(s.NodeCount(), 2);
    ASSERT_EQ(second->NodeCount(), 2);
    ExpectNear(second->Nodes()[0], CPoint3d(10, 10, 0));
    Messages messages;
    EXPECT_EQ(s.SplitAtNode(0), nullptr);
    EXPECT_EQ(s.SplitAtNode(5), nullptr);

    // Two nodes: the end node moves on along its tangent.
    const CPoint3d two[2] = {{0, 0, 0}, {3, 4, 0}};
    CCubSpline line(two, 2);
    line.ExtendBy(5, 1);
    ASSERT_EQ(line.NodeCount(), 2);
    ExpectNear(line.Nodes()[1], CPoint3d(6, 8, 0), 1e-9);
    EXPECT_NEAR(line.GetLength(), 10, 1e-9);

    // Cut by a line: polyline pieces, and the spline is left empty.
    CCubSpline cutme(arch, 3);
    CLineFig cut = MakePolyline({{5, -5, 0}, {5, 20, 0}});
    CContour* contours[] = {&cut};
    int n = 0;
    CFigure** pieces = cutme.SplitByContours(contours, 1, n);
    ASSERT_NE(pieces, nullptr);
    EXPECT_EQ(n, 2);
    for (int i = 0; i < n; ++i) delete pieces[i];
    std::free(pieces);
    EXPECT_TRUE(cutme.IsEmpty());
}

void WriteFigurePart(ByteWriter& w)
{
    w.W(5).D(6).D(0).D(0).D(0xB066E5);
    w.S("Spline 6");
    w.P(0, 0, 0);
    w.B(0);
    for (int i = 0; i < 10; ++i) w.W(0);
    w.P(0, 0, 0).P(1, 0, 0).P(0, 1, 0).P(0, 0, 1);
    w.B(0).W(0);
    w.W(0);
    w.W(0xFFFF).W(1).B(0);
}

Bytes FixtureRecord()
{
    ByteWriter w;
    WriteFigurePart(w);
    w.D(2);
    w.P(0, 0, 0).P(0.6, 0.8, 0).F(0);
    w.P(3, 4, 0).P(0.6, 0.8, 0).F(5);
    w.W(0);
    return w.out;
}

TEST(CubicSpline, RecordEndsWithAReservedWord)
{
    const CPoint3d two[2] = {{0, 0, 0}, {3, 4, 0}};
    CCubSpline s(two, 2);
    s.m_ID = 6;
    s.m_Name = "Spline 6";
    s.SetLineWidth(1);
    EXPECT_EQ(StoreRecord(s), FixtureRecord());
    CCubSpline loaded;
    LoadRecord(loaded, FixtureRecord());
    ASSERT_EQ(loaded.NodeCount(), 2);
    EXPECT_EQ(loaded.GetLength(), 5.0);
    EXPECT_TRUE(loaded.IsKindOf(RUNTIME_CLASS(CContour)));

    // A lying count and a count past the limit are refused before anything
    // is allocated.
    for (DWORD n : {DWORD(3), DWORD(1024), DWORD(0xFFFFFFFF)}) {
        ByteWriter w;
        WriteFigurePart(w);
        w.D(n);
        w.P(0, 0, 0).P(0.6, 0.8, 0).F(0);
        w.W(0);
        CCubSpline bad;
        EXPECT_THROW(LoadRecord(bad, w.out), CArchiveException) << n;
    }
}

}  // namespace

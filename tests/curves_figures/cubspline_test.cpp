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

// ---- A spline through points is smooth, and so is its drawing --------------------------------

// The spline as the drawing command builds it, one typed or clicked point
// after another: two nodes first, then each further node with a refit.
std::unique_ptr<CCubSpline> DrawnPointByPoint(const std::vector<CPoint3d>& pts)
{
    auto s = std::make_unique<CCubSpline>(pts.data(), 2);
    for (size_t i = 2; i < pts.size(); ++i) EXPECT_EQ(s->AddPoint(pts[i], true), 0);
    return s;
}

double DistanceToSegment(const CPoint3d& q, const CPoint3d& a, const CPoint3d& b)
{
    const CPoint3d d = b - a;
    const double len2 = d.Dot(d);
    const double u = len2 > 0 ? std::fmin(1.0, std::fmax(0.0, (q - a).Dot(d) / len2)) : 0.0;
    return q.DistanceTo(a + d * u);
}

double DistanceToPolyline(const CPoint3d& q, const CLine& line)
{
    double best = 1e300;
    for (int i = 0; i + 1 < line.np(); ++i)
        best = std::fmin(best, DistanceToSegment(q, *line.GetPoint(i), *line.GetPoint(i + 1)));
    return best;
}

// Degrees between the edges of the polyline that meet at vertex k.
double TurnAt(const CLine& line, int k)
{
    CPoint3d in = *line.GetPoint(k) - *line.GetPoint(k - 1), out = *line.GetPoint(k + 1) - *line.GetPoint(k);
    const double c = in.Dot(out) / (in.Length() * out.Length());
    return std::acos(std::fmax(-1.0, std::fmin(1.0, c))) * 180.0 / M_PI;
}

TEST(CubicSpline, ThroughZigzagPointsItIsSmoothAndDrawnAsACurve)
{
    // Expected values from the fitting rules worked by hand (a separate
    // computation of the node tangents, segment lengths and the Hermite
    // spans): each inner node's tangent, and how far the S-shaped span
    // after the node `span` bends away from its chord at most.
    struct Case {
        const char* name;
        std::vector<CPoint3d> pts;
        int span;
        CPoint3d tangents[2];  // at node `span` and at node `span + 1`
        double bulge;
        double tolerances[2];  // of the drawing: fine and coarse for the size
    };
    const Case cases[] = {
        {"four points of the report",
         {{2000, 0, 0}, {2500, 500, 0}, {3000, 0, 0}, {3500, 500, 0}},
         1,
         {{0.9999968906, -0.0024937578, 0}, {0.9999968906, -0.0024937578, 0}},
         55.797,
         {0.1, 1.0}},
        {"five-point zigzag",
         {{0, 0, 0}, {100, 100, 0}, {200, 0, 0}, {300, 100, 0}, {400, 0, 0}},
         1,
         {{0.9999968906, -0.0024937578, 0}, {1, 0, 0}},
         11.203,
         {0.02, 0.2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = static_cast<int>(c.pts.size());
        CCubSpline whole(c.pts.data(), n);
        const auto drawn = DrawnPointByPoint(c.pts);
        ASSERT_EQ(whole.NodeCount(), n);
        ASSERT_EQ(drawn->NodeCount(), n);
        // Point by point gives the same curve as all points at once.
        for (int i = 0; i < n; ++i) {
            ExpectNear(drawn->Nodes()[i], whole.Nodes()[i], 1e-9);
            ExpectNear(drawn->Nodes()[i].Tangent(), whole.Nodes()[i].Tangent(), 1e-12);
            EXPECT_NEAR(drawn->Nodes()[i].s, whole.Nodes()[i].s, 1e-9);
        }
        ExpectNear(whole.Nodes()[c.span].Tangent(), c.tangents[0], 1e-9);
        ExpectNear(whole.Nodes()[c.span + 1].Tangent(), c.tangents[1], 1e-9);

        // The curve leaves every inner node in the direction it came in.
        for (int i = 1; i + 1 < n; ++i) {
            const double h = 1e-5;
            CPoint3d before, at, after;
            ASSERT_EQ(whole.EvaluateAt(i - h, before), 0);
            ASSERT_EQ(whole.EvaluateAt(i, at), 0);
            ASSERT_EQ(whole.EvaluateAt(i + h, after), 0);
            CPoint3d in = at - before, out = after - at;
            EXPECT_GT(in.Dot(out) / (in.Length() * out.Length()), std::cos(0.01 * M_PI / 180)) << "node " << i;
        }

        for (int fine = 0; fine < 2; ++fine) {
            const double tol = c.tolerances[fine];
            SCOPED_TRACE(tol);
            std::unique_ptr<CLine> line(whole.Approximate(tol));
            ASSERT_TRUE(line);
            // The drawing follows the curve within the tolerance everywhere
            // (a step of 1/64 of a span) ...
            for (int i = 0; i + 1 < n; ++i)
                for (int k = 0; k <= 64; ++k) {
                    CPoint3d q;
                    ASSERT_EQ(whole.EvaluateAt(i + k / 64.0, q), 0);
                    EXPECT_LE(DistanceToPolyline(q, *line), tol * 1.001) << "span " << i << " step " << k;
                }
            // ... has no corner at an inner node (a drawing along the
            // chord of the S-shaped span turned by 45 degrees there; a
            // curve drawn within the tolerance turns by a few degrees from
            // one chord to the next) ...
            std::vector<int> vertexOf(static_cast<size_t>(n), -1);
            for (int k = 0; k < line->np(); ++k)
                for (int i = 0; i < n; ++i)
                    if (line->GetPoint(k)->DistanceTo(c.pts[static_cast<size_t>(i)]) < 1e-9) vertexOf[static_cast<size_t>(i)] = k;
            for (int i = 1; i + 1 < n; ++i) {
                const int k = vertexOf[static_cast<size_t>(i)];
                ASSERT_GT(k, 0) << "node " << i;
                EXPECT_LT(TurnAt(*line, k), fine == 0 ? 5.0 : 10.0) << "node " << i;
            }
            // ... and bends the middle span as far as the curve does.
            const CPoint3d a = c.pts[static_cast<size_t>(c.span)], b = c.pts[static_cast<size_t>(c.span) + 1];
            double bulge = 0;
            for (int k = vertexOf[static_cast<size_t>(c.span)]; k <= vertexOf[static_cast<size_t>(c.span) + 1]; ++k)
                bulge = std::fmax(bulge, line->GetPoint(k)->DistToLine(a, b));
            EXPECT_NEAR(bulge, c.bulge, tol + 0.01);
        }
    }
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

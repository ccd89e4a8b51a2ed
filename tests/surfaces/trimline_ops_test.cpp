// Trim lines against their surface: crossings in (s, t), break points and
// splitting, plane crossings and cuts, re-projection, re-sampling and the
// projection of curve points that the curves reach through their hooks.
#include "surface_test_util.h"
#include "support/message_capture.h"

#include "curves/figures/contour.h"
#include "curves/figures/linefig.h"
#include "curves/pointlist/line.h"
#include "curves/segments/linkline.h"
#include "curves/segments/linkline_surface.h"
#include "geometry/plane.h"
#include "platform/collections.h"
#include "surfaces/trimline_curves.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// A polyline trim line through grid points (s, t) of a flat 10-unit grid.
void MakeST(CTrimLine& line, const std::vector<std::pair<double, double>>& st, short type = 1)
{
    // A fatal ASSERT leaves only this helper, not the test that called it, so a failed Init shows
    // up as later failures on an unfilled line.
    ASSERT_EQ(line.Init(static_cast<int>(st.size())), 0);
    line.m_type = type;
    for (size_t i = 0; i < st.size(); ++i) {
        CTrimPoint* p = line.GetNode(static_cast<int>(i));
        p->s = st[i].first, p->t = st[i].second;
        // Node (1, 1) is the origin and one parameter step is 10 units, so s = 2.5 gives x = 15.
        // On a grid with other spacing x and y no longer match the surface, and only s and t are
        // meaningful.
        p->x = (p->s - 1) * 10, p->y = (p->t - 1) * 10;
    }
    // Refitting comes last because p and the tangents are derived from the coordinates and the
    // type set above.
    line.UpdateSpline();
}

// A spline trim line along 3D points lying on the flat grid (z = 0).
void MakeOnFlat(CTrimLine& line, const std::vector<CPoint3d>& pts)
{
    ASSERT_EQ(line.Init(static_cast<int>(pts.size())), 0);
    for (size_t i = 0; i < pts.size(); ++i) {
        CTrimPoint* p = line.GetNode(static_cast<int>(i));
        p->x = pts[i].x, p->y = pts[i].y, p->z = pts[i].z;
        // The inverse of the mapping in MakeST: x = 25 gives s = 3.5. It holds only for a grid
        // whose node (1, 1) lies at the origin with 10-unit cells.
        p->s = 1 + pts[i].x / 10, p->t = 1 + pts[i].y / 10;
    }
    line.UpdateSpline();
}

// The coefficients are those of ax + by + cz + d = 0, so PlaneX(12) is {1, 0, 0, -12} and vanishes
// at x = 12.
CPlane PlaneX(double x) { return CPlane{1, 0, 0, -x}; }

}  // namespace

TEST(TrimLineST, CrossSegmentCountsCrossingsNotTouches)
{
    MessageCapture msg;
    CSurface flat;
    // Unequal spacing along s: the comparison runs in natural parameters.
    MakeGrid(flat, 3, 4, [](int i, int j) { return CPoint3d(i == 0 ? 0 : i == 1 ? 4 : 20, j * 10.0, 0); });
    // index and s are compared only when count is not zero; the zeros in the other rows are
    // fillers.
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> st;
        int count;
        int index;
        double s;
    };
    // The segment tested below runs along t = 2 from s = 1 to s = 2. In the first row the point
    // (1.5, 2) belongs to spans 0 and 1 but must be counted once, for span 0. In the second the
    // line comes from t = 1 and returns to it, so it never changes sides. The last row crosses t =
    // 2 at s = 2.5, past the segment's end.
    const Case cases[] = {
        {"crosses over at an inner point: one record, the span that ends there", {{1.5, 1}, {1.5, 2}, {1.6, 3}}, 1, 0,
         1.5},
        {"touches at an inner point and turns back: none", {{1.2, 1}, {1.5, 2}, {1.8, 1}}, 0, 0, 0},
        {"starts on the segment: record 0 first", {{1.5, 2}, {1.7, 3}}, 1, 0, 1.5},
        {"crosses inside a span", {{1.25, 1.5}, {1.25, 2.5}}, 1, 0, 1.25},
        {"passes beside the segment", {{2.5, 1.5}, {2.5, 2.5}}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CTrimLine line;
        MakeST(line, c.st);
        SCrossST out[4];
        ASSERT_EQ(line.CrossSegmentST(flat, 1.0, 2.0, 2.0, 2.0, out, 4), c.count) << c.what;
        if (c.count) {
            EXPECT_EQ(out[0].index, c.index) << c.what;
            EXPECT_NEAR(out[0].s, c.s, 1e-9) << c.what;
            EXPECT_NEAR(out[0].t, 2.0, 1e-9) << c.what;
        }
    }
    // With room for four records and at most one crossing per row, the overflow message must not
    // appear.
    EXPECT_FALSE(msg.Saw("Too many POINT!"));

    // A zigzag crossing twice with room for one: reported, one record back
    // in grid coordinates.
    CTrimLine zig;
    // The two spans pass t = 2 at their midpoints, s = 1.3 and s = 1.5. With room for one record
    // the first along the line is kept, and the return value is the number stored, not the number
    // found.
    MakeST(zig, {{1.2, 1.5}, {1.4, 2.5}, {1.6, 1.5}});
    SCrossST one[1];
    EXPECT_EQ(zig.CrossSegmentST(flat, 1.0, 2.0, 3.0, 2.0, one, 1), 1);
    EXPECT_TRUE(msg.Saw("Too many POINT!"));
    EXPECT_NEAR(one[0].s, 1.3, 1e-9);
    EXPECT_NEAR(one[0].t, 2.0, 1e-9);
    // A segment of no length crosses nothing.
    EXPECT_EQ(zig.CrossSegmentST(flat, 1.3, 2.0, 1.3, 2.0, one, 1), 0);
}

TEST(TrimLineST, SegmentQueriesAndRange)
{
    CTrimLine line;
    // Span 0 runs along t = 1, span 1 along s = 2 from t = 1 to 2, and span 2 slants back to (1.5,
    // 3).
    MakeST(line, {{1, 1}, {2, 1}, {2, 2}, {1.5, 3}});
    EXPECT_EQ(line.FindSegmentAtST(2.0, 1.5), 1);
    // Being 0.001 off the span in s is already a miss, reported as -1 because 0 is a valid span
    // index.
    EXPECT_EQ(line.FindSegmentAtST(2.001, 1.5), -1);
    // The point is 0.1 from span 1, but about 0.22 from span 2, whose closest point is the shared
    // corner (2, 2).
    EXPECT_EQ(line.NearestSegmentST(1.9, 1.8), 1);
    EXPECT_EQ(line.FarthestSegmentST(1.0, 1.0), 2);
    double s0, s1, t0, t1;
    line.GetRangeST(s0, s1, t0, t1);
    EXPECT_EQ(s0, 1.0);
    EXPECT_EQ(s1, 2.0);
    EXPECT_EQ(t0, 1.0);
    EXPECT_EQ(t1, 3.0);
    CTrimLine empty;
    empty.GetRangeST(s0, s1, t0, t1);
    // With no points the range comes back inverted, minimum above maximum, which lets a caller
    // recognise the empty case.
    EXPECT_EQ(s0, 1e15);
    EXPECT_EQ(s1, -1e15);
    // An empty line also answers 0, so a caller has to check the point count before using the
    // index.
    EXPECT_EQ(empty.NearestSegmentST(1, 1), 0);
}

TEST(TrimLineBreaks, SplitAtBreaksKeepsTheFirstPartAndAppendsTheRestLastFirst)
{
    CTrimLine line;
    std::vector<std::pair<double, double>> st;
    for (int i = 0; i < 10; ++i) st.emplace_back(1.0 + i * 0.2, 1.0 + (i % 2) * 0.1);
    MakeST(line, st, 0);
    line.m_dir = 1;
    line.ID = 5;
    // iz = 2 marks a break. Breaks at nodes 3 and 6 of ten points give the runs 0-3, 3-6 and 6-9,
    // four points each, because a break node ends one run and starts the next.
    line.GetNode(3)->iz = 2;
    line.GetNode(6)->iz = 2;
    CObArray parts;
    ASSERT_EQ(line.SplitAtBreaks(parts), 0);
    ASSERT_EQ(line.GetCount(), 4);
    EXPECT_EQ(line.GetNode(3)->iz, 2);
    ASSERT_EQ(parts.GetSize(), 2);
    // parts[0] is the last run, starting at node 6 (s = 2.2), and parts[1] the middle one,
    // starting at node 3 (s = 1.6).
    auto* a = static_cast<CTrimLine*>(parts[0]);
    auto* b = static_cast<CTrimLine*>(parts[1]);
    ASSERT_EQ(a->GetCount(), 4);
    ASSERT_EQ(b->GetCount(), 4);
    EXPECT_NEAR(a->GetNode(0)->s, 1.0 + 6 * 0.2, 1e-12);
    EXPECT_NEAR(b->GetNode(0)->s, 1.0 + 3 * 0.2, 1e-12);
    EXPECT_NEAR(b->GetNode(3)->s, 1.0 + 6 * 0.2, 1e-12);
    // The mark is cleared on the point that starts this part, while the first run above keeps it
    // on its end point.
    EXPECT_EQ(a->GetNode(0)->iz, 0);
    EXPECT_EQ(a->m_dir, 1);
    // The trim side is carried over to a new part but the ID is not, so two lines never share the
    // ID 5.
    EXPECT_EQ(a->ID, 0);
    EXPECT_GT(a->GetNode(3)->p, 0.0);
    // The array holds plain pointers and does not delete them; the caller owns the new lines.
    delete a;
    delete b;

    // Nothing to cut: no break, or a break only on the ends.
    CTrimLine whole;
    MakeST(whole, {{1, 1}, {1.5, 1}, {2, 1}});
    // A cut at the last node would leave a part of a single point, so the mark there has no
    // effect.
    whole.GetNode(2)->iz = 2;
    CObArray none;
    EXPECT_EQ(whole.SplitAtBreaks(none), 0);
    EXPECT_EQ(whole.GetCount(), 3);
    EXPECT_EQ(none.GetSize(), 0);
}

TEST(TrimLineBreaks, InsertBreakMarksNearPointsAndInsertsOthers)
{
    CSurface flat;
    MakeFlatGrid(flat, 4, 4);
    CTrimLine line;
    MakeOnFlat(line, {{0, 5, 0}, {10, 5, 0}, {20, 5, 0}, {30, 5, 0}});
    SSurfacePoint at;
    // Only 0.001 from node 1, so that node is marked and no nearly coincident point is added.
    at.P = CPoint3d(10.001, 5, 0);
    at.s = 2.0001, at.t = 1.5;
    ASSERT_EQ(line.InsertBreak(at), 0);
    EXPECT_EQ(line.GetCount(), 4);
    EXPECT_EQ(line.GetNode(1)->iz, 2);

    // A break on an end separates nothing: the call succeeds, but the end stays unmarked.
    at.P = CPoint3d(0, 5, 0);
    at.s = 1, at.t = 1.5;
    ASSERT_EQ(line.InsertBreak(at), 0);
    EXPECT_EQ(line.GetCount(), 4);
    EXPECT_EQ(line.GetNode(0)->iz, 0);

    // x = 25 falls between nodes 2 and 3, so the new point takes index 3 and the old last point
    // moves to index 4.
    at.P = CPoint3d(25, 5, 0);
    at.s = 3.5, at.t = 1.5;
    ASSERT_EQ(line.InsertBreak(at), 0);
    ASSERT_EQ(line.GetCount(), 5);
    EXPECT_EQ(line.GetNode(3)->iz, 2);
    EXPECT_EQ(line.GetNode(3)->x, 25.0);
    // The insertion refits the line: the new point has a unit tangent along x, and the length
    // stays 30 since the point lies on the straight line.
    EXPECT_NEAR(line.GetNode(3)->tx, 1.0, 1e-6);
    EXPECT_NEAR(line.GetLength(), 30.0, 1e-6);

    // The nearest curve parameter of a point off the line.
    EXPECT_NEAR(line.NearestParam(CPoint3d(15, 9, 0)), 1.5, 1e-6);
    int index = -1;
    // Distance is measured to the points, not the curve: the curve passes 5 units away at x = 24,
    // but the nearest point is the inserted (25, 5), at hypot(1, 5).
    EXPECT_NEAR(line.NearestPoint(CPoint3d(24, 0, 0), index), std::hypot(1.0, 5.0), 1e-12);
    EXPECT_EQ(index, 3);
}

TEST(TrimLinePlanes, CrossingsAndCuts)
{
    MessageCapture msg;
    CSurface flat;
    MakeFlatGrid(flat, 4, 4);
    CTrimLine line;
    MakeOnFlat(line, {{0, 5, 0}, {5, 5, 0}, {10, 5, 0}, {15, 5, 0}, {20, 5, 0}});

    // The array pointer must start as null. The same pointer goes into each following call, and
    // one std::free at the end releases it.
    CPoint3d* hits = nullptr;
    ASSERT_EQ(line.PlaneCrossings(PlaneX(12), hits), 1);
    EXPECT_NEAR(hits[0].x, 12.0, 1e-4);
    EXPECT_EQ(line.PlaneCrossings(PlaneX(50), hits), 0);
    // A line lying in the plane reports both ends.
    EXPECT_EQ(line.PlaneCrossings(CPlane{0, 0, 1, 0}, hits), 2);
    std::free(hits);

    CTrimLine arc;
    std::vector<CPoint3d> arcPoints;
    for (int i = 0; i < 7; ++i) arcPoints.emplace_back(10 * std::cos(i * 0.25), 10 * std::sin(i * 0.25), 0);
    MakeOnFlat(arc, arcPoints);
    // Reset after the free above, so that the next call does not receive a dangling pointer.
    hits = nullptr;
    // The plane is x = y, which meets the arc at 45 degrees, about 0.785 rad, between nodes 3
    // (0.75) and 4 (1.0). The hit therefore comes from the fitted curve, hence the looser
    // tolerance.
    ASSERT_EQ(arc.PlaneCrossings(CPlane{1, -1, 0, 0}, hits), 1);
    EXPECT_NEAR(hits[0].x, 10 * std::cos(kPi / 4), 1e-3);
    EXPECT_NEAR(hits[0].y, hits[0].x, 1e-3);
    std::free(hits);

    // The control point chooses the side to keep, so one lying on the plane decides nothing and
    // the cut is refused.
    EXPECT_EQ(line.CutByPlane(flat, PlaneX(12), CPoint3d(12, 0, 0)), 1);
    EXPECT_TRUE(msg.Saw("Control point on the plat!!!"));
    // A cut that leaves one point keeps the line as it was.
    EXPECT_EQ(line.CutByPlane(flat, PlaneX(0), CPoint3d(-1, 0, 0)), 1);
    EXPECT_TRUE(msg.Saw("num poit <2!"));
    EXPECT_EQ(line.GetCount(), 5);

    // The control point is on the side x < 12: the nodes at 0, 5 and 10 stay and the crossing
    // becomes the fourth and last point.
    ASSERT_EQ(line.CutByPlane(flat, PlaneX(12), CPoint3d(0, 0, 0)), 0);
    ASSERT_EQ(line.GetCount(), 4);
    const CTrimPoint* end = line.GetNode(3);
    EXPECT_NEAR(end->x, 12.0, 1e-3);
    // The new end gets surface parameters as well as a position: s = 1 + 12 / 10 and t = 1 + 5 /
    // 10.
    EXPECT_NEAR(end->s, 2.2, 1e-3);
    EXPECT_NEAR(end->t, 1.5, 1e-3);
    EXPECT_NEAR(line.GetLength(), 12.0, 1e-3);
}

TEST(TrimLineProjection, ProjectCopyLandsOnTheSurfaceAndStopsAtTheWorkTable)
{
    MessageCapture msg;
    CSurface flat;
    // This grid starts at -10, so x = 0 is at s = 2 and the mapping is s = 2 + x / 10, unlike in
    // the helpers above.
    MakeGrid(flat, 4, 4, [](int i, int j) { return CPoint3d(i * 10.0 - 10, j * 10.0 - 10, 0); });
    CTrimLine source;
    ASSERT_EQ(source.Init(4), 0);
    for (int i = 0; i < 4; ++i) {
        const double a = i * 0.5;
        CTrimPoint* p = source.GetNode(i);
        // The arc floats 3 units above the sheet, so a projected point has to drop to z = 0 while
        // x and y keep the radius of 8.
        p->x = 8 * std::cos(a), p->y = 8 * std::sin(a), p->z = 3.0;
        p->s = 2 + p->x / 10, p->t = 2 + p->y / 10;
    }
    source.UpdateSpline();
    CTrimLine copy;
    ASSERT_EQ(copy.ProjectCopy(flat, &source, 0.05), 0);
    // More points than the source's four show that the curve between them is sampled too, not just
    // its nodes.
    EXPECT_GT(copy.GetCount(), 4);
    EXPECT_EQ(copy.m_outlineValid, 0);
    for (int i = 1; i < copy.GetCount(); ++i) {
        const CTrimPoint* p = copy.GetNode(i);
        EXPECT_NEAR(p->z, 0.0, 1e-6) << i;
        EXPECT_NEAR(std::hypot(p->x, p->y), 8.0, 0.05) << i;
        EXPECT_NEAR(p->s, 2 + p->x / 10, 1e-3) << i;
    }

    // A wavy line whose outline needs more points than the work table holds.
    CSurface wide;
    MakeGrid(wide, 3, 3, [](int i, int j) { return CPoint3d(i * 400.0, j * 20.0 - 20, 0); });
    CTrimLine wave;
    ASSERT_EQ(wave.Init(700), 0);
    for (int i = 0; i < 700; ++i) {
        CTrimPoint* p = wave.GetNode(i);
        // The phase moves one radian per point, so the spans bend strongly and need extra samples;
        // 700 points then grow past the table's 1024.
        p->x = i, p->y = 3 * std::sin(i * 1.0), p->z = 1;
        p->s = 1 + p->x / 400, p->t = 2 + p->y / 20;
    }
    wave.UpdateSpline();
    CTrimLine projected;
    EXPECT_EQ(projected.ProjectCopy(wide, &wave, 0.01), 1);
    EXPECT_TRUE(msg.Saw("Too Many Point\nN>=1024"));
    EXPECT_LE(projected.GetCount(), CTrimLine::kMaxPoints);
    CPoint7d q;
    // The call reports failure but leaves a shortened line that can still be evaluated.
    EXPECT_EQ(projected.GetPoint(10.5, q, 3), 0);
}

TEST(TrimLineProjection, MatchPointsResamplesAtTheExamplesRelativeLengths)
{
    MessageCapture msg;
    CSurface flat;
    MakeFlatGrid(flat, 4, 4);
    CTrimLine line;
    MakeOnFlat(line, {{0, 5, 0}, {20, 5, 0}, {30, 5, 0}});
    CTrimLine example;
    MakeOnFlat(example, {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {4, 0, 0}, {10, 0, 0}});
    ASSERT_EQ(line.MatchPoints(flat, example), 0);
    ASSERT_EQ(line.GetCount(), 5);
    const double xs[] = {0, 3, 9, 12, 30};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(line.GetNode(i)->x, xs[i], 1e-6) << i;
        EXPECT_NEAR(line.GetNode(i)->s, 1 + xs[i] / 10, 1e-3) << i;
    }
    // Never fitted, so its p values are all zero and there is no total length to divide by.
    CTrimLine flatExample(3);
    EXPECT_EQ(line.MatchPoints(flat, flatExample), 1);
    EXPECT_TRUE(msg.Saw("Bad example for setting point, p=0!!"));
}

TEST(TrimLineProjection, CurvePointsBecomeAPolylineTrimLineKeepingTheControlSide)
{
    MessageCapture msg;
    CSurface flat;
    MakeFlatGrid(flat, 4, 4);
    // The path runs along x and then turns up along y, 2 units above the sheet.
    const CPoint3d pts[] = {{5, 5, 2}, {15, 5, 2}, {15, 15, 2}};
    std::unique_ptr<CTrimLine> line(ProjectPointsOnSurface(&flat, pts, 3, CPoint3d(20, 0, 0)));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->m_type, 1);
    ASSERT_EQ(line->GetCount(), 3);
    EXPECT_NEAR(line->GetNode(1)->z, 0.0, 1e-6);
    EXPECT_NEAR(line->GetNode(1)->s, 2.5, 1e-3);
    EXPECT_NEAR(line->GetNode(2)->t, 2.5, 1e-3);
    // The control point lies right of the path: the left side goes.
    EXPECT_EQ(line->m_dir, 1);
    // This control point lies left of the path, so the side flag is the opposite one.
    std::unique_ptr<CTrimLine> other(ProjectPointsOnSurface(&flat, pts, 3, CPoint3d(5, 20, 0)));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->m_dir, 0);

    // (10, 5) is on the first span itself, so neither side can be chosen and the result is null.
    EXPECT_EQ(ProjectPointsOnSurface(&flat, pts, 3, CPoint3d(10, 5, 0)), nullptr);
    EXPECT_TRUE(msg.Saw("Нельзя определить направление обрезки!"));

    // The curves reach it through their hook once it is installed.
    const CurveConversionHooks saved = GetCurveConversionHooks();
    // The hooks are global, so the copy saved above is put back at the end to keep other tests
    // unaffected.
    InstallSurfaceCurveHooks();
    EXPECT_TRUE(GetCurveConversionHooks().splineThrough);
    CLine poly(pts, 3);
    std::unique_ptr<CTrimLine> viaCurve(poly.MakeTrimLine(&flat, CPoint3d(20, 0, 0)));
    ASSERT_TRUE(viaCurve);
    EXPECT_EQ(viaCurve->GetCount(), 3);
    CLineFig figure(pts, 3);
    std::unique_ptr<CTrimLine> viaFigure(figure.TrimOnSurface(&flat, CPoint3d(5, 20, 0), 0.1));
    ASSERT_TRUE(viaFigure);
    EXPECT_EQ(viaFigure->m_type, 1);
    EXPECT_EQ(viaFigure->m_dir, 0);
    // The last point is found through GetCount, as the figure takes a tolerance and its point
    // count is not fixed here.
    EXPECT_NEAR(viaFigure->GetNode(viaFigure->GetCount() - 1)->t, 2.5, 1e-3);

    // More points than the work table holds are refused before projecting.
    std::vector<CPoint3d> many(1024, CPoint3d(5, 5, 0));
    // x runs from 0 to 20.46, inside the sheet, so the count alone causes the refusal; exactly
    // 1024 already meets the limit.
    for (int i = 0; i < 1024; ++i) many[static_cast<size_t>(i)].x = i * 0.02;
    CLine longPoly(many.data(), 1024);
    EXPECT_EQ(longPoly.MakeTrimLine(&flat, CPoint3d(20, 0, 0)), nullptr);
    EXPECT_TRUE(msg.Saw("Too Many Point\nN>=1024"));

    // A segment becomes a two-point spline trim line, and one too short for
    // a trim line gives none.
    CLinkLine segment(CPoint3d(5, 5, 1), CPoint3d(25, 15, 1));
    std::unique_ptr<CTrimLine> edge(segment.MakeTrimLine(&flat));
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->m_type, 0);
    ASSERT_EQ(edge->GetCount(), 2);
    EXPECT_NEAR(edge->GetNode(1)->s, 3.5, 1e-3);
    EXPECT_NEAR(edge->GetNode(1)->z, 0.0, 1e-6);
    EXPECT_NEAR(edge->GetLength(), std::hypot(20.0, 10.0), 1e-3);
    CLinkLine tiny(CPoint3d(5, 5, 1), CPoint3d(5.01, 5, 1));
    EXPECT_EQ(tiny.MakeTrimLine(&flat), nullptr);
    SetCurveConversionHooks(saved);
    // The segment hook has its own setter, so restoring the curve hooks is followed by clearing it
    // separately.
    SetSegmentTrimLineHook(nullptr);
}

// Lines as a damaged record can hold them: every operation ends and stays
// inside the points.
TEST(TrimLineHostile, DamagedContentsNeitherHangNorOverrun)
{
    MessageCapture msg;
    CSurface flat;
    MakeFlatGrid(flat, 3, 3);
    const double nan = std::nan("");
    struct Case {
        const char* what;
        std::vector<CTrimPoint> points;
        short type;
    };
    // p and iz are set by hand, while s and t match the flat grid, so only the chosen values are
    // damaged.
    auto point = [](double x, double y, double p, short iz) {
        CTrimPoint t;
        t.x = x, t.y = y, t.p = p, t.iz = iz;
        t.s = 1 + x / 10, t.t = 1 + y / 10;
        return t;
    };
    // The shown lines use kinds 0 and 1 only, hence 7 as the unknown one. In the third row p goes
    // 0, 9, 2, 1, though a fitted line has it growing along the points.
    const Case cases[] = {
        {"coincident points", {point(1, 1, 0, 2), point(1, 1, 0, 2), point(1, 1, 0, 2)}, 0},
        {"not a number", {point(nan, 1, 0, 0), point(2, nan, nan, 2), point(3, 3, 1, 0)}, 0},
        {"parameters running back", {point(0, 0, 0, 0), point(5, 0, 9, 2), point(9, 0, 2, 0), point(9, 9, 1, 2)}, 0},
        {"unknown kind", {point(0, 0, 0, 0), point(5, 5, 0, 2), point(9, 0, 0, 0)}, 7},
        {"huge coordinates", {point(1e300, 0, 0, 0), point(-1e300, 1e300, 0, 2), point(0, 0, 0, 0)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTrimLine line(static_cast<int>(c.points.size()));
        // The points are copied in without calling UpdateSpline, which would recompute p and
        // remove the damage under test.
        for (size_t i = 0; i < c.points.size(); ++i) *line.GetNode(static_cast<int>(i)) = c.points[i];
        line.m_type = c.type;
        line.BuildOutline(0.1);
        delete line.ToPolyline(0.1);
        line.DistanceXY(CPoint3d(1, 1, 0));
        SCrossST out[4];
        EXPECT_LE(line.CrossSegmentST(flat, 1, 1.05, 3, 1.05, out, 4), 4);
        CPoint3d* hits = nullptr;
        line.PlaneCrossings(PlaneX(4), hits);
        // hits may still be null when nothing was found, and std::free accepts that.
        std::free(hits);
        line.NearestParam(CPoint3d(2, 2, 0));
        CPoint7d at;
        line.GetPointAtLength(3.0, at, 3);
        CTrimLine copy;
        copy.ProjectCopy(flat, &line, 0.1);
        EXPECT_LE(copy.GetCount(), CTrimLine::kMaxPoints);
        CObArray parts;
        // Splitting comes last because it shortens the line, and the operations before it should
        // see all the points.
        line.SplitAtBreaks(parts);
        for (INT_PTR i = 0; i < parts.GetSize(); ++i) delete parts[i];
        EXPECT_LE(line.GetCount(), static_cast<int>(c.points.size()));
    }
}

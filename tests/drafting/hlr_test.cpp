// Hidden-line removal: visible fragments of segments against faces in front
// of them, joining of the fragments, and the grid's independence of its size.
#include "curves/pointlist/line.h"
#include "curves/pointlist/line2d.h"
#include "drafting/hlr.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

// An axis-aligned face at constant depth, filled by position as x0, x1, y0, y1, z. Greater z is
// nearer the viewer: a face at 5 hides a line at 0 but not one at 9.
struct Square {
    double x0, x1, y0, y1, z;
};

// Owns the lines that a run puts into it and deletes them when it goes out of scope. It is passed
// by reference, since a copy would delete the same lines again.
struct HlrRun {
    std::vector<CLine2D*> lines;
    int result = 0;
    ~HlrRun()
    {
        for (CLine2D* l : lines) delete l;
    }
};

using Triangle = std::array<CPoint3d, 3>;

// Squares come first and triangles after them, each as a four-cornered face.
std::vector<CFaceRect> Faces(const std::vector<Square>& squares, const std::vector<Triangle>& triangles = {})
{
    std::vector<CFaceRect> out;
    for (const Square& s : squares)
        out.emplace_back(CPoint3d(s.x0, s.y0, s.z), CPoint3d(s.x1, s.y0, s.z), CPoint3d(s.x1, s.y1, s.z),
                         CPoint3d(s.x0, s.y1, s.z));
    // A triangular cell repeats its first corner, as the figures make them.
    for (const Triangle& t : triangles) out.emplace_back(t[0], t[1], t[2], t[0], 7, 0, 0);
    return out;
}

// Runs the removal over a fixed plan window and, unless join is false, joins the fragments. A grid
// of 0 leaves the number of cells to the removal; any other value is used for both columns and
// rows.
void Remove(const std::vector<CFaceRect>& faces, const std::vector<std::unique_ptr<CLine>>& polylines, HlrRun& run,
            int grid = 0, bool join = true)
{
    // The input takes a list of plain pointers, so the polylines stay owned by the caller and must
    // outlive the call.
    std::vector<const CLine*> lines;
    for (const auto& l : polylines) lines.push_back(l.get());
    CHlrInput in;
    in.faces = &faces;
    in.polylines = &lines;
    // The window has to cover the scenes used here. The widest is the random one, where a face
    // starting near 100 with a size near 25 reaches about 125.
    in.xmin = -50;
    in.xmax = 150;
    in.ymin = -50;
    in.ymax = 150;
    in.columns = in.rows = grid;
    run.result = RemoveHiddenSegments(in, run.lines);
    // Joining runs only after a successful removal, so a failure code from the removal is not
    // overwritten.
    if (run.result == 0 && join) run.result = JoinVisibleLines(run.lines);
}

std::unique_ptr<CLine> Polyline(std::vector<CPoint3d> pts)
{
    return std::make_unique<CLine>(pts.data(), static_cast<int>(pts.size()));
}

}  // namespace

TEST(HiddenLines, VisibleFragmentsAndTheirJoining)
{
    using Pts = std::vector<CPoint3d>;
    struct Case {
        const char* what;
        std::vector<Square> faces;
        std::vector<Pts> polylines;
        // Expected lines, in order, as plan points.
        std::vector<std::vector<std::pair<double, double>>> lines;
        // Cells of one face given as triangles, after the squares.
        std::vector<Triangle> triangles = {};
    };
    // The square 0-10 at depth 5 cut along its diagonal into two cells.
    const std::vector<Triangle> halves = {{CPoint3d(0, 0, 5), CPoint3d(10, 0, 5), CPoint3d(10, 10, 5)},
                                          {CPoint3d(0, 0, 5), CPoint3d(10, 10, 5), CPoint3d(0, 10, 5)}};
    // In the second case the line at depth 0 runs from x -10 to 20 under a face over x 0 to 10,
    // which leaves -10..0 and 10..20. Fragments keep the direction of their polyline, so the line
    // drawn from y 15 down to -5 gives 15..10 and then 0..-5. In the collinear case the face lies
    // at y -2..-1, clear of the line, so only the joining of 0, 2, 5 and 10 is tested.
    const Case cases[] = {
        {"a segment in front of every face stays one line",
         {{0, 10, 0, 10, 5}},
         {{{-10, 5, 9}, {20, 5, 9}}},
         {{{-10, 5}, {20, 5}}}},
        {"a face in front of the middle leaves a fragment on each side",
         {{0, 10, 0, 10, 5}},
         {{{-10, 5, 0}, {20, 5, 0}}},
         {{{-10, 5}, {0, 5}}, {{10, 5}, {20, 5}}}},
        {"two faces hiding the two ends leave the middle",
         {{-5, 10, 0, 10, 5}, {20, 35, 0, 10, 5}},
         {{{0, 5, 0}, {30, 5, 0}}},
         {{{10, 5}, {20, 5}}}},
        {"touching fragments of one polyline join; of two polylines they do not",
         {},
         {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, {{10, 10, 0}, {20, 10, 0}}},
         {{{0, 0}, {10, 0}, {10, 10}}, {{10, 10}, {20, 10}}}},
        {"a straight run cut into collinear pieces ends as two points",
         {{3, 4, -2, -1, 5}},
         {{{0, 0, 0}, {2, 0, 0}, {5, 0, 0}, {10, 0, 0}}},
         {{{0, 0}, {10, 0}}}},
        {"a line under the seam between two cells of a face in front is hidden, and shows past it",
         {},
         {{{-5, -5, 0}, {15, 15, 0}}},
         {{{-5, -5}, {0, 0}}, {{10, 10}, {15, 15}}},
         halves},
        {"a line under the border of a face in front is hidden along it, and shows past its corners",
         {},
         {{{-5, 0, 0}, {15, 0, 0}}, {{0, 15, 0}, {0, -5, 0}}},
         {{{-5, 0}, {0, 0}}, {{10, 0}, {15, 0}}, {{0, 15}, {0, 10}}, {{0, 0}, {0, -5}}},
         halves},
        {"the face's own seam and border at its depth stay",
         {},
         {{{0, 0, 5}, {10, 10, 5}}, {{0, 0, 5}, {10, 0, 5}, {10, 10, 5}}},
         {{{0, 0}, {10, 10}}, {{0, 0}, {10, 0}, {10, 10}}},
         halves},
        {"a line beside a border within the chords' reach goes with the face; farther off it shows",
         {{0, 10, 0, 10, 5}},
         {{{0, -0.05, 0}, {10, -0.05, 0}}, {{0, -0.5, 0}, {10, -0.5, 0}}},
         {{{0, -0.5}, {10, -0.5}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<CLine>> polylines;
        for (const Pts& p : c.polylines) polylines.push_back(Polyline(p));
        HlrRun run;
        Remove(Faces(c.faces, c.triangles), polylines, run);
        ASSERT_EQ(run.result, 0);
        // A wrong count ends the test here, because the loop indexes both lists by the expected
        // size.
        ASSERT_EQ(run.lines.size(), c.lines.size());
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const CLine2D& got = *run.lines[i];
            ASSERT_EQ(got.np(), static_cast<int>(c.lines[i].size())) << "line " << i;
            for (int k = 0; k < got.np(); ++k) {
                EXPECT_NEAR(got.m_Points[k].x, c.lines[i][static_cast<size_t>(k)].first, 1e-5);
                EXPECT_NEAR(got.m_Points[k].y, c.lines[i][static_cast<size_t>(k)].second, 1e-5);
            }
        }
    }
}

// The grid only narrows the search: a coarse 15 x 15 grid, a fine one and
// the one chosen for the number of faces leave the same visible length of
// every polyline on a random scene of tilted faces.
TEST(HiddenLines, GridSizeDoesNotChangeWhatIsVisible)
{
    // The fixed seed repeats the scene from run to run. The distributions may give other numbers
    // with another standard library, so the lengths are compared between grids and not with
    // constants.
    std::mt19937 rng(44);
    std::uniform_real_distribution<double> pos(0, 100), size(1, 25), depth(-20, 20), tilt(-0.3, 0.3);
    std::vector<CFaceRect> faces;
    for (int i = 0; i < 400; ++i) {
        const double x = pos(rng), y = pos(rng), w = size(rng), h = size(rng), z = depth(rng);
        const double tx = tilt(rng), ty = tilt(rng);
        // All four corners are taken from one plane through (x, y, z), so a tilted face stays
        // flat. A slope of 0.3 over a width of 25 lifts a corner by 7.5.
        auto at = [&](double px, double py) { return CPoint3d(px, py, z + tx * (px - x) + ty * (py - y)); };
        faces.emplace_back(at(x, y), at(x + w, y), at(x + w, y + h), at(x, y + h));
    }
    std::vector<std::unique_ptr<CLine>> polylines;
    for (int i = 0; i < 150; ++i) {
        std::vector<CPoint3d> pts;
        for (int k = 0; k < 4; ++k) pts.emplace_back(pos(rng), pos(rng), depth(rng));
        polylines.push_back(Polyline(pts));
    }
    // Sums the visible length by polyline tag. Lengths are compared because a different grid may
    // cut the same visible stretch into different fragments.
    auto visibleLength = [&](int grid) {
        HlrRun run;
        // Joining is off because the sum below measures just the distance between points 0 and 1,
        // which would miss the rest of a joined line.
        Remove(faces, polylines, run, grid, false);
        // An ASSERT cannot be used here, as it returns without a value and this lambda returns the
        // map.
        EXPECT_EQ(run.result, 0);
        std::map<int, double> length;
        for (CLine2D* l : run.lines)
            length[l->m_Tag1] += std::hypot(l->m_Points[1].x - l->m_Points[0].x, l->m_Points[1].y - l->m_Points[0].y);
        return length;
    };
    const auto coarse = visibleLength(15);
    // Guards against an empty agreement: if everything were hidden, all the grids would match
    // without proving anything.
    double total = 0;
    for (const auto& [tag, len] : coarse) total += len;
    EXPECT_GT(total, 0.0);
    // One cell does no narrowing at all, 64 is finer than the reference of 15, and 0 takes the
    // automatic choice.
    for (int grid : {1, 64, 0}) {
        SCOPED_TRACE(grid);
        const auto other = visibleLength(grid);
        // Equal sizes, together with at() throwing on a missing tag, mean that both runs show the
        // same set of polylines.
        ASSERT_EQ(other.size(), coarse.size());
        for (const auto& [tag, len] : coarse) EXPECT_NEAR(other.at(tag), len, 1e-4) << "polyline " << tag;
    }
}

// Progress reaches its caller once a polyline, and a run with nothing
// installed (no main window, no status bar) does the same work.
TEST(HiddenLines, ReportsProgressAndRunsWithoutAnyone)
{
    std::vector<std::unique_ptr<CLine>> polylines;
    // The lines lie at y 0, 1 and 2, all under the face spanning y -1 to 5 and x 2 to 4. Each is
    // left with 0..2 and 4..10, which makes the six fragments expected below.
    for (int i = 0; i < 3; ++i) polylines.push_back(Polyline({{0, double(i), 0}, {10, double(i), 0}}));
    const std::vector<CFaceRect> faces = Faces({{2, 4, -1, 5, 5}});
    std::vector<const CLine*> lines;
    for (const auto& l : polylines) lines.push_back(l.get());
    std::vector<std::pair<int, int>> steps;
    CHlrInput in;
    in.faces = &faces;
    in.polylines = &lines;
    in.xmax = in.ymax = 10;
    in.progress = [&](int done, int total) { steps.emplace_back(done, total); };
    std::vector<CLine2D*> with, without;
    ASSERT_EQ(RemoveHiddenSegments(in, with), 0);
    // The second run has no callback, so the recorded steps come from the first run alone.
    in.progress = nullptr;
    ASSERT_EQ(RemoveHiddenSegments(in, without), 0);
    // The count starts at 1 and ends at the total, in order, with one call for each polyline.
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ(with.size(), 6u);
    EXPECT_EQ(without.size(), with.size());
    // These lists are plain vectors without an HlrRun around them, so their lines are deleted by
    // hand.
    for (CLine2D* l : with) delete l;
    for (CLine2D* l : without) delete l;
}

// A grid that cannot be had is reported and gives nothing, never a part of
// the lines passed off as the whole.
TEST(HiddenLines, AGridThatCannotBeMadeIsReported)
{
    // Set up before the run so that the message is caught when the removal reports it.
    MessageCapture sink;
    std::vector<std::unique_ptr<CLine>> polylines;
    polylines.push_back(Polyline({{0, 0, 0}, {10, 0, 0}}));
    HlrRun run;
    // The largest 32-bit int on each side asks for about 4.6e18 cells, far more than memory can
    // hold. Joining is skipped on failure, so the result checked below is the removal's own.
    Remove(Faces({{2, 4, -1, 1, 5}}), polylines, run, 0x7fffffff);
    EXPECT_EQ(run.result, 1);
    EXPECT_TRUE(run.lines.empty());
    EXPECT_TRUE(sink.Saw("Проблемма с памятью!"));
}

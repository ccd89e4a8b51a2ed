// Crossings, plane sections, splitting, joining and subtraction of CLine.
#include "curve_test_util.h"

#include <cstdlib>

namespace {

// Frees a point array that the crossing calls hand back through a reference to pts. The block is
// released with free, so it has to come from malloc or realloc, not from new. Copying a Hits would
// free the same block twice, so each test declares its own and passes only the member.
struct Hits {
    CPoint3d* pts = nullptr;
    ~Hits() { std::free(pts); }
};

// Only p1 is set; the other end of each probe comes from the line under test. The point must lie
// beyond every outline used here, because an odd or even crossing count tells inside from outside
// only if the probe ends outside.
const LINE_2P kReferenceRay = [] {
    LINE_2P r;
    r.p1 = CPoint3d(1000000, 1000000, 0);
    return r;
}();

}  // namespace

TEST(LineCross, IntersectMergesHitsAtSharedVertex)
{
    CLine a = MakeLine({{0, 0, 5}, {1, 0, 5}, {2, 0, 5}});
    CLine b = MakeLine({{1, -1, 0}, {1, 1, 0}});
    Hits h;
    // The cutter passes through the vertex (1, 0), which ends one segment of a and starts the
    // next, so the same point is met twice and must be reported once. The lines meet only in plan:
    // a lies at z = 5, yet the expected point has z = 0.
    ASSERT_EQ(a.Intersect(&b, h.pts), 1);
    EXPECT_TRUE(Near(h.pts[0], CPoint3d(1, 0, 0)));

    // A zigzag crossing a horizontal line four times, in order along it.
    CLine zig = MakeLine({{0, -1, 0}, {1, 1, 0}, {2, -1, 0}, {3, 1, 0}, {4, -1, 0}});
    CLine flat = MakeLine({{-1, 0, 0}, {5, 0, 0}});
    Hits z;
    // Each leg goes between y = -1 and y = 1, so it meets y = 0 at its middle: x = 0.5, 1.5, 2.5
    // and 3.5.
    ASSERT_EQ(zig.Intersect(&flat, z.pts), 4);
    EXPECT_TRUE(Near(z.pts[0], CPoint3d(0.5, 0, 0)));
    EXPECT_TRUE(Near(z.pts[3], CPoint3d(3.5, 0, 0)));

    MessageRecorder msg;
    CLine one = MakeLine({{0, 0, 0}});
    Hits n;
    // A single point has no segment to cross, so the result is 0 and a message is raised. The
    // recorder has to exist before this call to catch it.
    EXPECT_EQ(one.Intersect(&flat, n.pts), 0);
    EXPECT_TRUE(msg.Saw("Невозможная геометрия"));
}

TEST(LineCross, ProbeThroughVerticesCountsOnce)
{
    CLine l = MakeLine({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
    LINE_2P r;
    // The probe runs from r.p1 to the point given as second argument, so moving p1 alone starts a
    // new probe.
    r.p1 = CPoint3d(1, 5, 0);
    Hits h;
    // Through the inner vertex (1, 1): one crossing.
    EXPECT_EQ(l.IntersectSegment2D(r, CPoint3d(1, -5, 0), h.pts), 1);
    EXPECT_TRUE(Near(h.pts[0], CPoint3d(1, 1, 0)));
    // Through the first point of the open polyline: one.
    r.p1 = CPoint3d(0, 5, 0);
    EXPECT_EQ(l.IntersectSegment2D(r, CPoint3d(0, -5, 0), h.pts), 1);
    // A probe stopping short of the polyline: none.
    r.p1 = CPoint3d(0.5, 5, 0);
    EXPECT_EQ(l.IntersectSegment2D(r, CPoint3d(0.5, 2, 0), h.pts), 0);
    // A degenerate probe: none.
    EXPECT_EQ(l.IntersectSegment2D(r, CPoint3d(0.5, 5, 0), h.pts), 0);

    // The first two numbers are the point, the next four the segment. Only the foot of the
    // perpendicular counts, so the height of 7 does not matter.
    EXPECT_EQ(FootWithinSegment2d(1, 7, 0, 0, 2, 0), 1);
    // Being 0.0005 past the end still counts while 0.01 past does not, so the tolerance lies
    // somewhere between the two.
    EXPECT_EQ(FootWithinSegment2d(2.0005, 7, 0, 0, 2, 0), 1);
    EXPECT_EQ(FootWithinSegment2d(2.01, 7, 0, 0, 2, 0), 0);
    // With both ends equal there is no direction to project on; a point within the tolerance of
    // that spot is still accepted.
    EXPECT_EQ(FootWithinSegment2d(0.0005, 0, 0, 0, 0, 0), 1);
}

TEST(LineCross, InsideTestsByCrossingCount)
{
    CLine square = MakeLine({{-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0}, {-5, -5, 0}});
    CLine inside = MakeLine({{0, 0, 0}, {2, 0, 0}});    // midpoint (1, 0)
    CLine outside = MakeLine({{19, 0, 0}, {21, 0, 0}}); // midpoint (20, 0)
    // From (1, 0) the probe climbs at nearly 45 degrees and leaves through the right edge at about
    // (5, 4): one crossing, odd, so inside. From (20, 0) it moves away from the square and the
    // count is even.
    EXPECT_EQ(inside.CountCrossings(kReferenceRay, &square) % 2, 1);
    EXPECT_EQ(outside.CountCrossings(kReferenceRay, &square) % 2, 0);
    CLine* both[] = {&square, &square};
    // Crossings are summed over the whole array, so the same square listed twice gives 1 + 1 = 2.
    // Coincident outlines thus cancel out in the parity test.
    EXPECT_EQ(inside.CountCrossingsAll(kReferenceRay, both, 2) % 2, 0);
    // A line without points has no midpoint to start the probe from, and the count is 0.
    EXPECT_EQ(CLine().CountCrossingsAll(kReferenceRay, both, 2), 0);

    CPoint3d p;
    ASSERT_TRUE(square.GetInnerPoint(p));
    // The expected point is 0.03 along the first edge from the first vertex and 0.02 sideways into
    // the outline. Here the edge runs along +x, giving (-5 + 0.03, -5 + 0.02).
    EXPECT_TRUE(Near(p, CPoint3d(-4.97, -4.98, 0), 1e-9));
    CLine cw = MakeLine({{-5, -5, 0}, {-5, 5, 0}, {5, 5, 0}, {5, -5, 0}, {-5, -5, 0}});
    ASSERT_TRUE(cw.GetInnerPoint(p));
    // The clockwise outline starts along +y, so the two shifts swap axes and the sideways one goes
    // to the right of the edge. A fixed side would land outside for one of the two orientations.
    EXPECT_TRUE(Near(p, CPoint3d(-4.98, -4.97, 0), 1e-9));
    MessageRecorder msg;
    EXPECT_FALSE(MakeLine({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}).GetInnerPoint(p));
    EXPECT_TRUE(msg.Saw("Контур не замкнут!"));
}

TEST(LineCross, PlaneSections)
{
    CLine inPlane = MakeLine({{0, 0, 2}, {1, 0, 2}, {1, 1, 2}});
    // The coefficients are those of Ax + By + Cz + D = 0, so D = -2 with a unit z normal means z =
    // 2.
    CPlane z2(0, 0, 1, -2);
    Hits h;
    // A line lying in the plane has no single crossing, so its vertices themselves are returned,
    // all three of them.
    ASSERT_EQ(inPlane.PlaneSection(z2, h.pts), 3);
    EXPECT_TRUE(Near(h.pts[2], CPoint3d(1, 1, 2)));

    CLine wave = MakeLine({{0, 0, 0}, {1, 0, 4}, {2, 0, 0}, {3, 0, 4}});
    ASSERT_EQ(wave.PlaneSection(z2, h.pts), 3);
    EXPECT_TRUE(Near(h.pts[0], CPoint3d(0.5, 0, 2)));
    EXPECT_TRUE(Near(h.pts[1], CPoint3d(1.5, 0, 2)));
    EXPECT_TRUE(Near(h.pts[2], CPoint3d(2.5, 0, 2)));
    CPoint3d last;
    // The return value still counts all three crossings, but the point keeps only the last one
    // along the line.
    EXPECT_EQ(wave.CrossPlane(z2, last), 3);
    EXPECT_TRUE(Near(last, CPoint3d(2.5, 0, 2)));
}

TEST(LineCross, CutByPlaneKeepsTheControlSideAsOneLine)
{
    // Dips below z = 0 and comes back: both runs above join through the crossings.
    CLine l = MakeLine({{0, 0, 1}, {1, 0, 1}, {2, 0, -1}, {3, 0, 1}, {4, 0, 1}});
    CPlane z0(0, 0, 1, 0);
    // The control point at z = 5 selects the part above the plane. The legs from z = 1 to -1 and
    // back reach z = 0 at their middles, x = 1.5 and 2.5, and the dipped vertex (2, 0, -1) is
    // replaced by these two points.
    EXPECT_EQ(l.CutByPlane(z0, CPoint3d(0, 0, 5), 0), 0);
    EXPECT_TRUE(SamePoints(l, {{0, 0, 1}, {1, 0, 1}, {1.5, 0, 0}, {2.5, 0, 0}, {3, 0, 1}, {4, 0, 1}}));

    MessageRecorder msg;
    // A control point with z = 0 lies in the plane and selects neither side, so the call reports
    // it and returns 1.
    EXPECT_EQ(l.CutByPlane(z0, CPoint3d(9, 9, 0), 0), 1);
    EXPECT_TRUE(msg.Saw("Контрольная точка на плоскости"));

    CLine two = MakeLine({{0, 0, -1}, {0, 0, 3}});
    EXPECT_EQ(two.CutByPlane(z0, CPoint3d(0, 0, 5), 1), 0);
    EXPECT_TRUE(SamePoints(two, {{0, 0, 0}, {0, 0, 3}}));
    CLine above = MakeLine({{0, 0, 1}, {0, 0, 3}});
    // The line spans z = 1 to 3 and does not reach the plane. Trimming also lengthens: the end
    // nearer the plane is brought to z = 0 and the far end stays.
    EXPECT_EQ(above.TrimTwoPointsToPlane(z0, CPoint3d(0, 0, 5)), 0);
    EXPECT_TRUE(SamePoints(above, {{0, 0, 0}, {0, 0, 3}}));
    CLine parallel = MakeLine({{0, 0, 1}, {1, 0, 1}});
    // Both ends are at the same height, so the line never meets the plane; this has its own
    // result, 2.
    EXPECT_EQ(parallel.TrimTwoPointsToPlane(z0, CPoint3d(0, 0, 5)), 2);
}

TEST(LineCross, SplitBy)
{
    CLine l = MakeLine({{0, 0, 0}, {10, 0, 0}});
    CLine cutter = MakeLine({{5, -1, 0}, {5, 1, 0}});
    // Starts at -1 so that the checks prove the call wrote the count.
    int count = -1;
    // The line itself is cut down to its first part, and the array holds only what follows, so one
    // cut gives a count of 1, not 2.
    CLine** pieces = l.SplitBy(&cutter, count);
    ASSERT_NE(pieces, nullptr);
    ASSERT_EQ(count, 1);
    EXPECT_TRUE(SamePoints(l, {{0, 0, 0}, {5, 0, 0}}));
    EXPECT_TRUE(SamePoints(*pieces[0], {{5, 0, 0}, {10, 0, 0}}));
    // The caller owns both levels, released differently: each piece with delete, the array with
    // free.
    delete pieces[0];
    std::free(pieces);

    // Two cuts: the last part comes first in the array.
    CLine m = MakeLine({{0, 0, 0}, {10, 0, 0}});
    CLine c1 = MakeLine({{3, -1, 0}, {3, 1, 0}});
    CLine c2 = MakeLine({{7, -1, 0}, {7, 1, 0}});
    CLine* cutters[] = {&c1, &c2};
    pieces = m.SplitByLines(cutters, 2, count);
    ASSERT_EQ(count, 2);
    EXPECT_TRUE(SamePoints(m, {{0, 0, 0}, {3, 0, 0}}));
    EXPECT_TRUE(SamePoints(*pieces[0], {{7, 0, 0}, {10, 0, 0}}));
    EXPECT_TRUE(SamePoints(*pieces[1], {{3, 0, 0}, {7, 0, 0}}));
    for (int i = 0; i < count; ++i) delete pieces[i];
    std::free(pieces);

    // The only crossing at the first point: an empty array, the line whole.
    CLine n = MakeLine({{0, 0, 0}, {10, 0, 0}});
    CLine atStart = MakeLine({{0, -1, 0}, {0, 1, 0}});
    pieces = n.SplitBy(&atStart, count);
    // An array without pieces differs from nullptr, which the far cutter below gives: here a
    // crossing was found but left nothing to split off. The array still has to be freed.
    ASSERT_NE(pieces, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(n.np(), 2);
    std::free(pieces);
    CLine far = MakeLine({{50, -1, 0}, {50, 1, 0}});
    EXPECT_EQ(n.SplitBy(&far, count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST(LineJoin, JoinAtWhicheverEndsMeet)
{
    CLine a = MakeLine({{0, 0, 0}, {1, 0, 0}});
    CLine b = MakeLine({{2, 0, 0}, {1, 0, 0}});
    // The two last points meet, so the other line is turned round in place before its points are
    // added, and the shared point (1, 0, 0) is kept once.
    EXPECT_EQ(a.Join(&b, 0.001, 0), 0);
    EXPECT_TRUE(SamePoints(a, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
    EXPECT_TRUE(SamePoints(b, {{1, 0, 0}, {2, 0, 0}}));  // left reversed

    CLine c = MakeLine({{5, 0, 0}, {6, 0, 0}});
    CLine d = MakeLine({{5, 0, 0}, {5, 1, 0}});
    EXPECT_EQ(c.Join(&d, 0.001, 0), 0);  // first to first: this one reversed
    EXPECT_TRUE(SamePoints(c, {{6, 0, 0}, {5, 0, 0}, {5, 1, 0}}));

    MessageRecorder msg;
    CLine e = MakeLine({{0, 0, 0}, {1, 0, 0}});
    CLine f = MakeLine({{3, 0, 0}, {4, 0, 0}});
    // The gap from x = 1 to x = 3 exceeds the tolerance. Result 2 must leave both lines as they
    // were, without the reversal seen above.
    EXPECT_EQ(e.Join(&f, 0.001, 1), 2);
    EXPECT_TRUE(SamePoints(e, {{0, 0, 0}, {1, 0, 0}}));
    EXPECT_TRUE(SamePoints(f, {{3, 0, 0}, {4, 0, 0}}));
    EXPECT_EQ(msg.texts.size(), 1u);
    // Joining a line to itself is refused with 1, since source and target would be the same point
    // list.
    EXPECT_EQ(e.Join(&e, 0.001, 0), 1);
    EXPECT_EQ(e.Concat(&e), 1);

    CLine empty;
    EXPECT_EQ(empty.Concat(&f), 0);
    EXPECT_TRUE(SamePoints(empty, {{3, 0, 0}, {4, 0, 0}}));
    // Append adds the points again without looking for shared ones, so the two already present
    // become four.
    EXPECT_EQ(empty.Append(&f), 0);
    EXPECT_EQ(empty.np(), 4);
}

TEST(LineJoin, JoinAllAndChains)
{
    CLine base = MakeLine({{0, 0, 0}, {1, 0, 0}});
    CLine x = MakeLine({{9, 9, 0}, {8, 8, 0}});
    CLine y = MakeLine({{0, 5, 0}, {0, 0, 0}});  // its last point meets base's first
    CLine* arr[] = {&x, &y};
    // The result is the number of lines left over, and those are moved to the front of the array:
    // y is used up and x takes arr[0]. The base is turned round so that y can follow its former
    // first point.
    EXPECT_EQ(base.JoinAll(arr, 2), 1);
    EXPECT_EQ(arr[0], &x);
    EXPECT_TRUE(SamePoints(base, {{1, 0, 0}, {0, 0, 0}, {0, 5, 0}}));
    // Nothing touches the base this time and the result is again 1, which shows that it counts
    // leftovers, not joins.
    EXPECT_EQ(base.JoinAll(arr, 1), 1);

    // Three pieces of a triangle in scrambled order make one closed chain.
    CLine* p1 = new CLine(MakeLine({{0, 0, 0}, {4, 0, 0}}));
    CLine* p2 = new CLine(MakeLine({{0, 3, 0}, {4, 0, 0}}));
    CLine* p3 = new CLine(MakeLine({{0, 3, 0}, {0, 0, 0}}));
    CLine* lone = new CLine(MakeLine({{10, 10, 0}, {11, 10, 0}}));
    CLineArray in, out;
    in.Add(p1);
    in.Add(lone);
    in.Add(p2);
    in.Add(p3);
    // The chain grows in p1: p2 is turned round to start at (4, 0), then p3 leads from (0, 3) back
    // to the origin. The lone line lies between them in the input and must not break the search.
    EXPECT_EQ(CLine::ChainLines(in, out), 0);
    ASSERT_EQ(out.GetSize(), 2);
    EXPECT_EQ(out[0], p1);
    EXPECT_TRUE(SamePoints(*p1, {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}, {0, 0, 0}}));
    EXPECT_TRUE(p1->IsClosed());
    EXPECT_EQ(out[1], lone);
    // All four lines are deleted here, including p2 and p3 whose points went into p1, so chaining
    // must not delete the lines it uses up.
    delete p1;
    delete p2;
    delete p3;
    delete lone;
}

TEST(LineSubtract, OutlineMinusTool)
{
    // A 10 x 10 square minus a square over its right half: the 5 x 10 rest.
    CLine square(CPoint3d(0, 0, 0), 10, 10);
    // The tool spans x from 5 to 15 and y from -2 to 12. It overhangs the square on three sides,
    // so no edges coincide and only the cut at x = 5 matters.
    CLine tool(CPoint3d(5, -2, 0), 10, 14);
    CLineList extra;
    EXPECT_TRUE(square.Subtract(&tool, extra));
    EXPECT_TRUE(extra.IsEmpty());
    EXPECT_TRUE(square.IsClosed());
    EXPECT_NEAR(square.GetArea(), 50.0, 1e-9);
    CBoundBox box;
    square.GetBoundBox(box);
    EXPECT_NEAR(box.XMax, 5.0, 1e-9);

    // A notch cut into the top edge: area 100 - 2 * 3.
    CLine plate(CPoint3d(0, 0, 0), 10, 10);
    CLine notch(CPoint3d(4, 7, 0), 2, 5);
    EXPECT_TRUE(plate.Subtract(&notch, extra));
    EXPECT_NEAR(plate.GetArea(), 94.0, 1e-9);
    EXPECT_TRUE(extra.IsEmpty());

    // A tool that does not cross: false, unchanged.
    CLine big(CPoint3d(0, 0, 0), 10, 10);
    CLine small(CPoint3d(2, 2, 0), 2, 2);
    // The small square lies wholly inside, so the outlines have no crossing even though the areas
    // overlap. The big one keeps its 5 points: four corners and the repeated first.
    EXPECT_FALSE(big.Subtract(&small, extra));
    EXPECT_EQ(big.np(), 5);
    MessageRecorder msg;
    EXPECT_FALSE(big.Subtract(nullptr, extra));
    EXPECT_TRUE(msg.Saw("line_tool=NULL"));
}

TEST(LineCross, MatchVerticesAlongX)
{
    CLine a = MakeLine({{0, 0, 0}, {4, 0, 0}});
    CLine b = MakeLine({{0, 1, 0}, {1, 1, 0}, {4, 1, 0}});
    // The other line has a vertex at x = 1 that this one lacks, so a point is inserted there. It
    // lies on this line's own segment, at y = 0 and not at the other's y = 1.
    EXPECT_EQ(a.MatchVertices(&b), 0);
    EXPECT_TRUE(SamePoints(a, {{0, 0, 0}, {1, 0, 0}, {4, 0, 0}}));
}

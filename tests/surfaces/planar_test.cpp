// Flat faces cut to closed contours, their kept area, circular holes and
// crossings with flat surfaces.
#include "../document/doc_fixture.h"
#include "surface_test_util.h"
#include "support/message_capture.h"

#include "architecture/smartline.h"
#include "curves/figures/circle3d.h"
#include "curves/figures/linefig.h"
#include "curves/segments/spline.h"
#include "surfaces/paramline.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace {

// A closed polyline figure through the corners (the first repeated last).
std::unique_ptr<CLineFig> Polygon(std::vector<CPoint3d> corners)
{
    // The vector comes by value, so the repeated corner is added to a local copy and the caller's
    // list stays as it was. There must be at least one corner, since front() is undefined on an
    // empty vector.
    corners.push_back(corners.front());
    return std::make_unique<CLineFig>(corners.data(), static_cast<int>(corners.size()));
}

// Counter-clockwise the corners start at (x0, y0). Reversed, they start at (x0, y0 + side), so the
// first side differs as well as the direction.
std::unique_ptr<CLineFig> Square(double x0, double y0, double side, bool clockwise)
{
    std::vector<CPoint3d> c = {{x0, y0, 0}, {x0 + side, y0, 0}, {x0 + side, y0 + side, 0}, {x0, y0 + side, 0}};
    if (clockwise) std::reverse(c.begin(), c.end());
    return Polygon(c);
}

// Whether the surface keeps the world point; the surface is a 2 x 2 grid
// on an axis-parallel rectangle in z = 0, so its grid point is read off.
int Keeps(const CSurface& s, double x, double y)
{
    // Nodes count from 0 but surface parameters from 1, so node (0, 0) sits at (1, 1) and node (1,
    // 1) at (2, 2). The x scale is read along the first row and the y scale along the first
    // column, so both widths must differ from zero. On a grid from 0 to 10, x = 5 gives gs = 1 + 5
    // / 10 = 1.5.
    const CPoint3d o = s.GetNodeAt(0, 0)->Point();
    const CPoint3d a = s.GetNodeAt(1, 0)->Point();
    const CPoint3d b = s.GetNodeAt(0, 1)->Point();
    const double gs = 1.0 + (x - o.x) / (a.x - o.x);
    const double gt = 1.0 + (y - o.y) / (b.y - o.y);
    // The groups act together: a point removed by one of them is gone, whatever the others say. A
    // surface without groups keeps the point.
    for (const CTrimLineList& group : s.GetCutoutGroups())
        if (s.IsKeptByTrims(gs, gt, group) == 0) return 0;
    return 1;
}

}  // namespace

TEST(PlanarFace, SquareGivesAGridOnItsCornersCutByItsSides)
{
    // Grid, counts and area must come out the same for both directions; flag and m_dir are what
    // tell them apart.
    for (bool clockwise : {false, true}) {
        SCOPED_TRACE(clockwise ? "clockwise" : "counter-clockwise");
        auto square = Square(0, 0, 10, clockwise);
        CSurface s;
        // The contour as a whole takes one number: its four lines all carry 3, and the counter
        // then moves on once, to 4.
        s.m_TrimCounter = 3;
        // The start value 7 is neither of the expected results, so the check below also proves
        // that MakePlanar writes the flag.
        short flag = 7;
        ASSERT_EQ(s.MakePlanar(square.get(), flag), 0);
        EXPECT_EQ(flag, clockwise ? 1 : 0);
        EXPECT_EQ(s.m_Type, SURFACE_PLANE);
        ASSERT_EQ(s.m_np, 2);
        ASSERT_EQ(s.m_nl, 2);
        EXPECT_TRUE(NearPoint(s.GetNodeAt(0, 0)->Point(), CPoint3d(0, 0, 0)));
        EXPECT_TRUE(NearPoint(s.GetNodeAt(1, 0)->Point(), CPoint3d(10, 0, 0)));
        EXPECT_TRUE(NearPoint(s.GetNodeAt(0, 1)->Point(), CPoint3d(0, 10, 0)));
        EXPECT_TRUE(NearPoint(s.GetNodeAt(1, 1)->Point(), CPoint3d(10, 10, 0)));
        // One line per side, each an edge too, all in one group.
        ASSERT_EQ(s.m_Cutout.size(), 4u);
        EXPECT_EQ(s.GetEdgeCount(), 4);
        for (const CTrimLine* line : s.m_Cutout) {
            EXPECT_EQ(line->m_dir, clockwise ? 1 : 0);
            EXPECT_EQ(line->m_trimNo, 3);
            // Every trim point lies on the surface where its (s, t) says.
            for (int i = 0; i < line->GetCount(); ++i) {
                const CTrimPoint* p = line->GetNode(i);
                CPoint3d on;
                // The trim point stores its place twice, as (s, t) and as (x, y, z). Evaluating
                // the first must give the second, or the cut and its outline would drift apart.
                ASSERT_EQ(s.Evaluate(p->s, p->t, on, 3), 0);
                EXPECT_TRUE(NearPoint(on, CPoint3d(p->x, p->y, p->z), 1e-9));
            }
        }
        EXPECT_EQ(s.m_TrimCounter, 4);
        EXPECT_EQ(s.m_Tessellated, 0u);
        EXPECT_NEAR(s.GetKeptArea(50), 100.0, 1e-9);
    }
}

TEST(PlanarFace, TriangleKeepsOnlyItsInside)
{
    auto triangle = Polygon({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}});
    CSurface s;
    short flag = 0;
    ASSERT_EQ(s.MakePlanar(triangle.get(), flag), 0);
    // (2, 2) lies below the slanting side x + y = 10 and (8, 8) above it. Both are within the 10 x
    // 10 square around the triangle, so it takes the slanting side to tell them apart.
    EXPECT_EQ(Keeps(s, 2, 2), 1);
    EXPECT_EQ(Keeps(s, 8, 8), 0);
    // Half of 10 x 10 is 50. The slanting side splits sampling cells, so the area is approximate
    // here, unlike that of the axis-parallel square.
    EXPECT_NEAR(s.GetKeptArea(200), 50.0, 0.5);
}

TEST(PlanarFace, FaceLiesInTheContoursPlane)
{
    // A square standing in the plane y = 5.
    auto square = Polygon({{0, 5, 0}, {10, 5, 0}, {10, 5, 10}, {0, 5, 10}});
    // The figure's own frame is turned to match its points. With x along the world x axis the axes
    // stay right-handed: (1, 0, 0) cross (0, 0, 1) is (0, -1, 0).
    square->m_Origin = CPoint3d(0, 5, 0);
    square->m_AxisY = CPoint3d(0, 0, 1);
    square->m_AxisZ = CPoint3d(0, -1, 0);
    CSurface s;
    short flag = 0;
    ASSERT_EQ(s.MakePlanar(square.get(), flag), 0);
    // k % 2 and k / 2 walk the four nodes in the order (0, 0), (1, 0), (0, 1), (1, 1).
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(s.GetNodeAt(k % 2, k / 2)->y, 5.0, 1e-9);
    EXPECT_NEAR(s.GetKeptArea(40), 100.0, 1e-6);
}

TEST(PlanarFace, RefusesWhatCannotBound)
{
    MessageCapture messages;
    CSurface s;
    short flag = 0;
    EXPECT_EQ(s.MakePlanar(nullptr, flag), 1);
    // All points on one line: no width across it.
    auto flat = Polygon({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}});
    EXPECT_EQ(s.MakePlanar(flat.get(), flag), 1);
    EXPECT_TRUE(messages.Saw("Size of Surface Zerro!"));
    // A missing list and an empty one are refused alike, with result 1.
    EXPECT_EQ(s.MakeFromGenerators(nullptr), 1);
    std::vector<CContour*> none;
    EXPECT_EQ(s.MakeFromGenerators(&none), 1);
    EXPECT_TRUE(messages.Saw("No geners To Create CSurface!"));
}

TEST(PlanarFace, HoleIsRemovedWhicheverWayItRuns)
{
    for (bool holeClockwise : {false, true}) {
        SCOPED_TRACE(holeClockwise ? "hole clockwise" : "hole counter-clockwise");
        auto outer = Square(0, 0, 10, false);
        auto hole = Square(3, 3, 4, holeClockwise);
        // The outer contour goes first in the list and the hole after it. The figures stay owned
        // by the unique_ptrs, and the list holds bare pointers.
        std::vector<CContour*> contours = {outer.get(), hole.get()};
        CSurface s;
        ASSERT_EQ(s.MakeFromGenerators(&contours), 0);
        // The grid reaches half a unit beyond the outer square.
        EXPECT_TRUE(NearPoint(s.GetNodeAt(0, 0)->Point(), CPoint3d(-0.5, -0.5, 0)));
        EXPECT_TRUE(NearPoint(s.GetNodeAt(1, 1)->Point(), CPoint3d(10.5, 10.5, 0)));
        ASSERT_EQ(s.m_Cutout.size(), 8u);
        // Lines follow the order of the contours: 0 to 3 are the outer sides, 4 to 7 those of the
        // hole. m_dir is 0 where the kept region lies left of the line's run and 1 where it lies
        // right. A clockwise hole has the face on its left, hence 0; drawn counter-clockwise it
        // gets 1.
        EXPECT_EQ(s.m_Cutout[0]->m_dir, 0);
        EXPECT_EQ(s.m_Cutout[4]->m_dir, holeClockwise ? 0 : 1);
        // Outer contour and hole must share one group, because they are judged together to find
        // the region between them.
        EXPECT_EQ(s.GetCutoutGroups().size(), 1u);
        EXPECT_EQ(Keeps(s, 1, 1), 1);
        EXPECT_EQ(Keeps(s, 5, 5), 0);
        // The grid ends at 10.5, so x = 10.3 is still on the surface and it is the outer contour's
        // trim that removes it.
        EXPECT_EQ(Keeps(s, 10.3, 5), 0);
        // The cell face does not cut yet: the kept area is summed from the
        // trim-region test over a sampling whose cells the sides never split.
        EXPECT_NEAR(s.GetKeptArea(110), 84.0, 1e-6);
    }
}

TEST(PlanarFace, IslandInsideAHoleStays)
{
    auto outer = Square(0, 0, 20, false);
    auto hole = Square(4, 4, 12, false);
    auto island = Square(8, 8, 4, true);
    std::vector<CContour*> contours = {outer.get(), hole.get(), island.get()};
    CSurface s;
    ASSERT_EQ(s.MakeFromGenerators(&contours), 0);
    // The three points step inwards: (2, 2) between outer side and hole, (6, 6) in the hole but
    // outside the island, and (10, 10) on the island.
    EXPECT_EQ(Keeps(s, 2, 2), 1);
    EXPECT_EQ(Keeps(s, 6, 6), 0);
    EXPECT_EQ(Keeps(s, 10, 10), 1);
    EXPECT_NEAR(s.GetKeptArea(220), 400.0 - 144.0 + 16.0, 1e-6);
}

TEST(PlanarFace, OneGeneratorIsAPlainPlanarFace)
{
    auto outer = Square(0, 0, 10, false);
    std::vector<CContour*> contours = {outer.get()};
    CSurface s;
    // With a single contour the grid ends exactly on the corners, without the half unit of margin
    // seen when a hole is present.
    ASSERT_EQ(s.MakeFromGenerators(&contours), 0);
    EXPECT_TRUE(NearPoint(s.GetNodeAt(0, 0)->Point(), CPoint3d(0, 0, 0)));
    EXPECT_TRUE(NearPoint(s.GetNodeAt(1, 1)->Point(), CPoint3d(10, 10, 0)));
}

TEST(PlanarFace, RoundContourIsOneLine)
{
    CCircle3D circle(CPoint3d(5, 5, 0), 3.0);
    CSurface s;
    short flag = 0;
    ASSERT_EQ(s.MakePlanar(&circle, flag), 0);
    // A circle has no corners to divide it, so it gives one closed line where a square gives four
    // open ones.
    ASSERT_EQ(s.m_Cutout.size(), 1u);
    EXPECT_TRUE(s.m_Cutout[0]->IsClosed());
    EXPECT_EQ(Keeps(s, 5, 5), 1);
    // The point is about 6.6 from the centre, well beyond the radius of 3.
    EXPECT_EQ(Keeps(s, 0.3, 0.3), 0);
    // The boundary is the circle's polyline at a chord error of 0.02: the
    // disc less at most a strip of that width along its rim.
    const double area = s.GetKeptArea(300);
    // The disc measures about 28.27, so the accepted range is about 27.90 to 28.29. The lower
    // bound takes off the whole rim strip, 2 pi x 3 x 0.02 = 0.38.
    EXPECT_LT(area, std::numbers::pi * 9.0 + 0.02);
    EXPECT_GT(area, std::numbers::pi * 9.0 - 2.0 * std::numbers::pi * 3.0 * 0.02);
}

TEST(PlanarFace, SketchContourMakesAFace)
{
    const CPoint3d pts[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    CSmartLine sketch(pts, 4);
    // The points do not repeat the first one, so the sketch has three sides until Close adds the
    // fourth, which the count of four trim lines relies on.
    ASSERT_EQ(sketch.Close(1), 0);
    CSurface s;
    short flag = 0;
    ASSERT_EQ(s.MakePlanar(&sketch, flag), 0);
    EXPECT_EQ(s.m_Cutout.size(), 4u);
    EXPECT_NEAR(s.GetKeptArea(50), 100.0, 1e-6);
}

TEST(CircularHole, LeavesTheAreaLessTheDisc)
{
    CSurface s;
    MakeGrid(s, 2, 2, [](int i, int j) { return CPoint3d(i * 10.0, j * 10.0, 0.0); });
    s.m_TrimCounter = 5;
    ASSERT_EQ(s.CutHole(CPoint3d(5, 5, 0), CPoint3d(0, 0, 1), 2.0), 0);
    // The borders became edges before the hole's own.
    EXPECT_EQ(s.GetEdgeCount(), 5);
    ASSERT_EQ(s.m_Cutout.size(), 1u);
    EXPECT_EQ(s.m_Cutout[0]->m_trimNo, 5);
    EXPECT_EQ(s.m_TrimCounter, 6);
    EXPECT_EQ(Keeps(s, 5, 5), 0);
    EXPECT_EQ(Keeps(s, 1, 1), 1);
    EXPECT_NEAR(s.GetKeptArea(200), 100.0 - 4.0 * std::numbers::pi, 0.05);

    // A second hole is a group of its own.
    ASSERT_EQ(s.CutHole(CPoint3d(8, 8, 5), CPoint3d(0, 0, -1), 1.0), 0);
    EXPECT_EQ(s.m_Cutout[1]->m_trimNo, 6);
    EXPECT_EQ(s.GetCutoutGroups().size(), 2u);
    EXPECT_EQ(Keeps(s, 8, 8), 0);
    EXPECT_NEAR(s.GetKeptArea(200), 100.0 - 5.0 * std::numbers::pi, 0.1);
}

TEST(CircularHole, HoleInAPlanarFaceWithAHole)
{
    auto outer = Square(0, 0, 10, false);
    auto hole = Square(1, 1, 2, true);
    std::vector<CContour*> contours = {outer.get(), hole.get()};
    CSurface s;
    ASSERT_EQ(s.MakeFromGenerators(&contours), 0);
    ASSERT_EQ(s.CutHole(CPoint3d(6, 6, 0), CPoint3d(0, 0, 1), 2.0), 0);
    // The outer square and its square hole form the first group and the circle the second. The
    // circle spans 4 to 8 and the square hole 1 to 3, so their areas add without overlap.
    EXPECT_EQ(s.GetCutoutGroups().size(), 2u);
    EXPECT_NEAR(s.GetKeptArea(220), 100.0 - 4.0 - 4.0 * std::numbers::pi, 0.1);
}

TEST(CircularHole, RefusesBadInput)
{
    MessageCapture messages;
    CSurface empty;
    // Three refusals in turn: a surface without a grid, a radius of zero, and an axis without
    // direction.
    EXPECT_EQ(empty.CutHole(CPoint3d(), CPoint3d(0, 0, 1), 1.0), 1);
    CSurface s;
    MakeGrid(s, 2, 2, [](int i, int j) { return CPoint3d(i * 10.0, j * 10.0, 0.0); });
    EXPECT_EQ(s.CutHole(CPoint3d(5, 5, 0), CPoint3d(0, 0, 1), 0.0), 1);
    EXPECT_EQ(s.CutHole(CPoint3d(5, 5, 0), CPoint3d(0, 0, 0), 1.0), 1);
    // A refused hole must leave no trim line behind on the surface.
    EXPECT_TRUE(s.m_Cutout.empty());
}

// ---- Flat crossings --------------------------------------------------------------

namespace {

// The corners go row by row, not round the outline: n0 and n1 make the first row, n2 and n3 the
// second. Corners given in outline order would produce a quadrilateral that crosses itself.
void MakeQuad(CSurface& s, const CPoint3d& n0, const CPoint3d& n1, const CPoint3d& n2, const CPoint3d& n3)
{
    const CPoint3d c[4] = {n0, n1, n2, n3};
    MakeGrid(s, 2, 2, [&](int i, int j) { return c[j * 2 + i]; });
    s.m_Type = SURFACE_PLANE;
}

}  // namespace

TEST(FlatCrossing, SegmentAgainstQuadrilateral)
{
    CSurface flat;
    MakeQuad(flat, {0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0});
    // A result of 0 means a crossing was found and x is then compared; with 1 the case's x is not
    // read.
    struct Case {
        const char* name;
        CPoint3d p, q;
        int result;
        CPoint3d x;
    } cases[] = {
        {"through the inside", {3, 4, -5}, {3, 4, 5}, 0, {3, 4, 0}},
        {"through the second triangle", {9, 8, 5}, {9, 8, -1}, 0, {9, 8, 0}},
        {"ends on the surface", {3, 4, 5}, {3, 4, 0}, 0, {3, 4, 0}},
        {"crosses the plane outside", {13, 4, -5}, {13, 4, 5}, 1, {}},
        {"stops short of the plane", {3, 4, 5}, {3, 4, 1}, 1, {}},
        {"point-like outside near the plane", {20, 20, 0.01}, {20, 20, 0.0101}, 0, {20, 20, 0.01}},
        {"point-like away from the plane", {5, 5, 0.1}, {5, 5, 0.1001}, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The start value matches no expected point, so a call that returned 0 without setting x
        // would be caught.
        CPoint3d x(-1, -1, -1);
        // (3, 4) and (9, 8) lie on opposite sides of either diagonal, so both triangles are tried
        // however the quadrilateral is divided. The point-like segments are 0.0001 long and are
        // judged by their distance to the plane alone: 0.01 counts even at (20, 20), outside the
        // outline, and 0.1 does not. The point returned is the segment's own, at z = 0.01, not its
        // foot on the plane.
        ASSERT_EQ(flat.CrossSegmentFlat(&c.p, &c.q, &x), c.result);
        if (c.result == 0) {
            EXPECT_TRUE(NearPoint(x, c.x, 1e-9));
        }
    }
}

TEST(FlatCrossing, PerpendicularPlanesMeetInOneStraightLine)
{
    CSurface a, b;
    MakeQuad(a, {0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0});
    MakeQuad(b, {5, 0, -5}, {5, 10, -5}, {5, 0, 5}, {5, 10, 5});
    std::vector<CPoint3d> line;
    ASSERT_EQ(a.IntersectFlatFlat(b, line), 0);
    ASSERT_EQ(line.size(), 2u);
    // The direction of the line is left open, so the end with the smaller y is compared with (5,
    // 0, 0).
    const bool forward = line[0].y < line[1].y;
    EXPECT_TRUE(NearPoint(line[forward ? 0 : 1], CPoint3d(5, 0, 0), 1e-9));
    EXPECT_TRUE(NearPoint(line[forward ? 1 : 0], CPoint3d(5, 10, 0), 1e-9));

    // Moved clear of each other they do not meet.
    MakeQuad(b, {15, 0, -5}, {15, 10, -5}, {15, 0, 5}, {15, 10, 5});
    // The two planes still meet at x = 15, but the first face ends at x = 10. The vector still
    // holds the earlier line, so this also shows that a call without a result empties it.
    EXPECT_EQ(a.IntersectFlatFlat(b, line), 1);
    EXPECT_TRUE(line.empty());
}

// Faces that stand on, hang from or lie against a flat face: the line is
// the stretch both share, also when a side lies in the other's plane or a
// corner just reaches it; faces in one plane, parallel ones and a touch at
// a corner give none. Each case again turned about an oblique axis, where
// rounding puts the touching sides a hair off the plane.
TEST(FlatCrossing, TouchingQuadrilateralsShareTheirCommonStretch)
{
    // The corners in b are in MakeQuad's row order. from and to are the ends of the expected
    // stretch and are not read when meets is false.
    struct Case {
        const char* name;
        CPoint3d b[4];
        bool meets;
        CPoint3d from, to;
    };
    const Case cases[] = {
        {"standing inside", {{5, 2, 0}, {5, 8, 0}, {5, 2, 5}, {5, 8, 5}}, true, {5, 2, 0}, {5, 8, 0}},
        {"standing on a side", {{10, 0, 0}, {10, 10, 0}, {10, 0, 5}, {10, 10, 5}}, true, {10, 0, 0}, {10, 10, 0}},
        {"standing across", {{5, -5, 0}, {5, 15, 0}, {5, -5, 5}, {5, 15, 5}}, true, {5, 0, 0}, {5, 10, 0}},
        {"hanging below", {{5, 2, -5}, {5, 8, -5}, {5, 2, 0}, {5, 8, 0}}, true, {5, 2, 0}, {5, 8, 0}},
        {"crossing", {{5, 0, -5}, {5, 10, -5}, {5, 0, 5}, {5, 10, 5}}, true, {5, 0, 0}, {5, 10, 0}},
        {"tilted, a corner on the face", {{3, 3, 0}, {8, 3, 5}, {3, 8, 0}, {8, 8, 5}}, true, {3, 3, 0}, {3, 8, 0}},
        {"a corner on a corner", {{10, 10, 0}, {15, 5, 0}, {10, 10, 5}, {15, 5, 5}}, false, {}, {}},
        {"in one plane", {{5, 5, 0}, {15, 5, 0}, {5, 15, 0}, {15, 15, 0}}, false, {}, {}},
        {"parallel", {{0, 0, 1}, {10, 0, 1}, {0, 10, 1}, {10, 10, 1}}, false, {}, {}},
        {"beside, reaching the plane", {{12, 0, 0}, {12, 10, 0}, {12, 0, 5}, {12, 10, 5}}, false, {}, {}},
    };
    // Turning by the angle about the unit axis through the origin.
    auto turned = [](const CPoint3d& p, double angle) {
        // Since 1 + 4 + 9 = 14, dividing by the root of 14 gives k unit length, which the rotation
        // formula below requires. At angle 0 the sine is 0 and the cosine 1, so the point comes
        // back unturned.
        const CPoint3d k = CPoint3d(1, 2, 3) * (1.0 / std::sqrt(14.0));
        const double c = std::cos(angle), s = std::sin(angle);
        return p * c + k.Cross(p) * s + k * (k.Dot(p) * (1 - c));
    };
    for (const double angle : {0.0, 0.7})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (angle != 0.0 ? ", turned" : ""));
            auto at = [&](const CPoint3d& p) { return turned(p, angle); };
            CSurface a, b;
            MakeQuad(a, at({0, 0, 0}), at({10, 0, 0}), at({0, 10, 0}), at({10, 10, 0}));
            MakeQuad(b, at(c.b[0]), at(c.b[1]), at(c.b[2]), at(c.b[3]));
            // Each pair is tried both ways round, since the result must not depend on which face
            // is asked.
            for (int order = 0; order < 2; ++order) {
                std::vector<CPoint3d> line;
                const int result = order == 0 ? a.IntersectFlatFlat(b, line) : b.IntersectFlatFlat(a, line);
                if (!c.meets) {
                    EXPECT_EQ(result, 1);
                    EXPECT_TRUE(line.empty());
                    continue;
                }
                ASSERT_EQ(result, 0);
                ASSERT_EQ(line.size(), 2u);
                // Once turned, no single coordinate orders the ends, so the one closer to the
                // expected start is taken as the start.
                const bool forward = line[0].DistanceTo(at(c.from)) < line[1].DistanceTo(at(c.from));
                EXPECT_TRUE(NearPoint(line[forward ? 0 : 1], at(c.from), 1e-6));
                EXPECT_TRUE(NearPoint(line[forward ? 1 : 0], at(c.to), 1e-6));
            }
        }
}

TEST(FlatCrossing, CurveOfASurfaceWithAFlatOne)
{
    CSurface flat, wall;
    MakeQuad(flat, {-5, -5, 0}, {15, -5, 0}, {-5, 15, 0}, {15, 15, 0});
    // A wall leaning across the plane from z = -5 to z = 5.
    MakeQuad(wall, {0, 2, -5}, {10, 2, -5}, {0, 6, 5}, {10, 6, 5});
    // The wall climbs from y = 2 at z = -5 to y = 6 at z = 5, so it passes z = 0 halfway, at y =
    // 4.
    CLineParams params;
    ASSERT_EQ(wall.IntersectFlat(&flat, &params), 0);
    // Stops the test here if the curve is missing; otherwise the loop would check nothing and
    // pass.
    ASSERT_GE(params.GetCount(), 2);
    for (int k = 0; k < params.GetCount(); ++k) {
        const P2_ST* p = params.GetPoint(k);
        CPoint3d onWall, onFlat;
        // The first pair of each point belongs to the surface that was asked, the second to the
        // one passed in. Both must lead to the same place in space.
        ASSERT_EQ(wall.Evaluate(p->s1, p->t1, onWall, 3), 0);
        ASSERT_EQ(flat.Evaluate(p->s2, p->t2, onFlat, 3), 0);
        EXPECT_NEAR(onWall.z, 0.0, 0.02);
        EXPECT_NEAR(onWall.y, 4.0, 0.02);
        EXPECT_TRUE(NearPoint(onWall, onFlat, 0.02));
    }
}

TEST(FlatCrossing, CurveAsSplineNodes)
{
    CSurface flat, wall;
    MakeQuad(flat, {-5, -5, 0}, {15, -5, 0}, {-5, 15, 0}, {15, 15, 0});
    MakeQuad(wall, {0, 2, -5}, {10, 2, -5}, {0, 6, 5}, {10, 6, 5});
    CSpline spline;
    ASSERT_EQ(wall.IntersectFlatToNodes(&flat, &spline), 0);
    // m_n7 serves as the spline's node count here and bounds the loop below.
    ASSERT_GE(spline.m_n7, 2);
    double xmin = 1e9, xmax = -1e9;
    for (int k = 0; k < spline.m_n7; ++k) {
        const CPoint3d p = spline.GetNode(k)->Point();
        EXPECT_NEAR(p.z, 0.0, 0.02);
        EXPECT_NEAR(p.y, 4.0, 0.02);
        xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
    }
    // The whole width of the wall.
    EXPECT_NEAR(xmin, 0.0, 0.02);
    EXPECT_NEAR(xmax, 10.0, 0.02);

    // Apart, they give no nodes and no failure.
    MakeQuad(wall, {0, 2, 5}, {10, 2, 5}, {0, 6, 15}, {10, 6, 15});
    // Not meeting is no error here, unlike IntersectFlatFlat, which returns 1. The spline still
    // holds the nodes of the first call, so they must be cleared.
    ASSERT_EQ(wall.IntersectFlatToNodes(&flat, &spline), 0);
    EXPECT_EQ(spline.m_n7, 0);
}

TEST(FlatCrossing, BorderInThePlaneIsFound)
{
    CSurface flat, wall;
    MakeQuad(flat, {-5, -5, 0}, {15, -5, 0}, {-5, 15, 0}, {15, 15, 0});
    // A wall standing on the plane: its first line lies in it.
    MakeQuad(wall, {0, 2, 0}, {10, 2, 0}, {0, 2, 5}, {10, 2, 5});
    CLineParams params;
    // The wall touches the plane without passing through it, so no part of it changes side. The
    // curve has to come from the border row at y = 2 that lies in the plane.
    ASSERT_EQ(wall.IntersectFlat(&flat, &params), 0);
    ASSERT_GE(params.GetCount(), 2);
    for (int k = 0; k < params.GetCount(); ++k) {
        CPoint3d on;
        ASSERT_EQ(wall.Evaluate(params.GetPoint(k)->s1, params.GetPoint(k)->t1, on, 3), 0);
        EXPECT_NEAR(on.z, 0.0, 0.02);
        EXPECT_NEAR(on.y, 2.0, 0.02);
    }
}

// ---- Holes along spline chains -------------------------------------------------------

namespace {

// The sides of a square as straight two-node splines, each running on.
std::vector<std::unique_ptr<CSpline>> SquareChain(double x0, double y0, double side)
{
    // The first corner is repeated as the fifth, so that spline i can take the two points c[i] and
    // c[i + 1], including the last side back to the start.
    const CPoint3d c[5] = {{x0, y0, 0}, {x0 + side, y0, 0}, {x0 + side, y0 + side, 0}, {x0, y0 + side, 0}, {x0, y0, 0}};
    std::vector<std::unique_ptr<CSpline>> chain;
    for (int i = 0; i < 4; ++i) chain.push_back(std::make_unique<CSpline>(&c[i], 2));
    return chain;
}

std::vector<CSpline*> Raw(const std::vector<std::unique_ptr<CSpline>>& chain)
{
    // The pointers do not own the splines, so the chain must outlive their use.
    std::vector<CSpline*> out;
    for (const auto& s : chain) out.push_back(s.get());
    return out;
}

}  // namespace

TEST(ContourHole, SquareChainCutsItsInside)
{
    CSurface s;
    MakeGrid(s, 2, 2, [](int i, int j) { return CPoint3d(i * 10.0, j * 10.0, 0.0); });
    auto chain = SquareChain(3, 3, 4);
    // The second side drawn against the others is turned round first.
    chain[1]->Reverse();
    const CPoint3d inner(5, 5, 0);
    ASSERT_EQ(s.AddTrimContour(Raw(chain), &inner), 0);
    // The spline itself is turned round, not a copy: the caller's side starts at (7, 3) again
    // after the call.
    EXPECT_TRUE(NearPoint(chain[1]->GetNode(0)->Point(), CPoint3d(7, 3, 0), 1e-9));
    ASSERT_EQ(s.m_Cutout.size(), 4u);
    // Four borders, then the chain's four lines.
    EXPECT_EQ(s.GetEdgeCount(), 8);
    // The inner point marks the side to remove, so the place passed in as inner is no longer kept.
    EXPECT_EQ(Keeps(s, 5, 5), 0);
    EXPECT_EQ(Keeps(s, 1, 1), 1);
    EXPECT_NEAR(s.GetKeptArea(100), 84.0, 1e-6);

    // A second hole is the next group.
    auto second = SquareChain(8, 8, 1);
    const CPoint3d inner2(8.5, 8.5, 0);
    ASSERT_EQ(s.AddTrimContour(Raw(second), &inner2), 0);
    EXPECT_EQ(s.m_Cutout[0]->m_trimNo + 1, s.m_Cutout[4]->m_trimNo);
    EXPECT_EQ(s.GetCutoutGroups().size(), 2u);
    // The second square takes one more unit: 100 - 16 - 1 = 83.
    EXPECT_NEAR(s.GetKeptArea(100), 83.0, 1e-6);
}

TEST(ContourHole, GapOfTheToleranceIsNoReversal)
{
    CSurface s;
    MakeGrid(s, 2, 2, [](int i, int j) { return CPoint3d(i * 10.0, j * 10.0, 0.0); });
    // From y = 0 the gap is 0.02 to the last bit.
    const CPoint3d a[2] = {{2, 0, 0}, {8, 0, 0}};
    const CPoint3d b[2] = {{8, 0.02, 0}, {8, 8, 0}};
    // One spline through three points leads back to (2, 0), where the chain began, so the contour
    // closes.
    const CPoint3d c[3] = {{8, 8, 0}, {2, 8, 0}, {2, 0, 0}};
    std::vector<std::unique_ptr<CSpline>> chain;
    chain.push_back(std::make_unique<CSpline>(a, 2));
    chain.push_back(std::make_unique<CSpline>(b, 2));
    chain.push_back(std::make_unique<CSpline>(c, 3));
    const CPoint3d inner(5, 5, 0);
    ASSERT_EQ(s.AddTrimContour(Raw(chain), &inner), 0);
    // The second spline still starts at its own point, so it was neither turned round nor moved
    // onto the end of the first.
    EXPECT_TRUE(NearPoint(chain[1]->GetNode(0)->Point(), CPoint3d(8, 0.02, 0), 1e-9));
    EXPECT_EQ(Keeps(s, 5, 5), 0);
}

TEST(ContourHole, RefusesAnEmptyChain)
{
    CSurface s;
    MakeGrid(s, 2, 2, [](int i, int j) { return CPoint3d(i * 10.0, j * 10.0, 0.0); });
    const CPoint3d inner(5, 5, 0);
    // A list without entries and a list holding just a null pointer are both refused, and no trim
    // line is left behind.
    EXPECT_EQ(s.AddTrimContour({}, &inner), 1);
    EXPECT_EQ(s.AddTrimContour({nullptr}, &inner), 1);
    EXPECT_TRUE(s.m_Cutout.empty());
}

// ---- Flat faces from spline chains in a plane ---------------------------------------------

namespace {

// MakePlanarFromSplines needs an active document, as SplineFaceAlone below shows, so these tests
// run on the document fixture. It also supplies the sink that collects messages.
class SplineFace : public doctest::ActiveDocTest {};

}  // namespace

TEST_F(SplineFace, ChainBoundsTheFaceOnTheSideAwayFromTheCut)
{
    const CPlane plane(0, 0, 1, 0);
    // The hint may point to either side of the plane; the same region must be kept both ways.
    for (double sign : {1.0, -1.0}) {
        SCOPED_TRACE(sign > 0 ? "hint along the plane normal" : "hint against it");
        auto chain = SquareChain(0, 0, 10);
        const CPoint3d hint(0, 0, sign);
        const CPoint3d cut(0, -1, 0);  // out of the square at the first side
        CSurface s;
        ASSERT_EQ(s.MakePlanarFromSplines(Raw(chain), &plane, &hint, &cut), 0);
        EXPECT_EQ(s.m_Type, SURFACE_PLANE);
        ASSERT_EQ(s.m_Cutout.size(), 4u);
        EXPECT_EQ(s.GetEdgeCount(), 4);
        // The direction may depend on the hint, so the lines are compared with the first one and
        // not with a fixed value.
        for (const CTrimLine* line : s.m_Cutout) EXPECT_EQ(line->m_dir, s.m_Cutout[0]->m_dir);
        EXPECT_EQ(Keeps(s, 5, 5), 1);
        EXPECT_EQ(Keeps(s, 10.3, 5), 0);
        EXPECT_NEAR(s.GetKeptArea(110), 100.0, 1e-6);
    }
}

TEST_F(SplineFace, RefusesWhatCannotBound)
{
    const CPlane plane(0, 0, 1, 0);
    const CPoint3d hint(0, 0, 1), cut(0, -1, 0);
    CSurface s;
    EXPECT_EQ(s.MakePlanarFromSplines({}, &plane, &hint, &cut), 1);
    EXPECT_TRUE(sink.Saw("splines1.GetSize()==0"));
    const CPoint3d a[2] = {{0, 0, 0}, {10, 0, 0}};
    // The second spline runs back over the first. The chain closes but encloses no width, which
    // gives the same message as a flat contour in MakePlanar.
    const CPoint3d b[2] = {{10, 0, 0}, {0, 0, 0}};
    std::vector<std::unique_ptr<CSpline>> chain;
    chain.push_back(std::make_unique<CSpline>(a, 2));
    chain.push_back(std::make_unique<CSpline>(b, 2));
    EXPECT_EQ(s.MakePlanarFromSplines(Raw(chain), &plane, &hint, &cut), 1);
    EXPECT_TRUE(sink.Saw("Size of Surface Zerro!"));
}

TEST(SplineFaceAlone, NeedsAnActiveDocument)
{
    MessageCapture messages;
    const CPlane plane(0, 0, 1, 0);
    const CPoint3d hint(0, 0, 1), cut(0, -1, 0);
    auto chain = SquareChain(0, 0, 10);
    CSurface s;
    // Plane, hint, cut and chain are those that succeed in the fixture test above, so the refusal
    // comes from the missing document alone.
    EXPECT_EQ(s.MakePlanarFromSplines(Raw(chain), &plane, &hint, &cut), 1);
    EXPECT_FALSE(messages.texts.empty());
    // The refusal comes before a grid is made, so the surface is still empty.
    EXPECT_EQ(s.m_nl, 0);
}

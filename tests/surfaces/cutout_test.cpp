// Cut-outs applied to the cells, cuts right across a surface, limits by a
// plane and the rolling-ball blend, measured on the tessellated cells.
#include "surface_test_util.h"
#include "support/message_capture.h"

#include "curves/figures/linefig.h"
#include "curves/segments/spline.h"
#include "geometry/plane.h"
#include "geometry/quadcell.h"
#include "surfaces/paramline.h"
#include "surfaces/trimline_curves.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

namespace {

constexpr double kPi = std::numbers::pi;

// A 10 x 10 square in z = 0 as a 2 x 2 grid.
void MakePlate(CSurface& s) { MakeFlatGrid(s, 2, 2); }

// Area of the cells tessellated afresh at the area tolerance.
double CellArea(CSurface& s)
{
    s.m_Tessellated = 0;
    return s.GetArea();
}

// A straight trim line between two grid points of the surface.
std::unique_ptr<CTrimLine> GridLine(const CSurface& surface, double s1, double t1, double s2, double t2, int points,
                                    BYTE dir)
{
    auto line = std::make_unique<CTrimLine>(points);
    for (int k = 0; k < points; ++k) {
        const double f = static_cast<double>(k) / (points - 1);
        SSurfacePoint p;
        EXPECT_EQ(surface.EvaluateFull(s1 + f * (s2 - s1), t1 + f * (t2 - t1), p, 3), 0);
        CTrimPoint* q = line->GetNode(k);
        q->x = p.P.x, q->y = p.P.y, q->z = p.P.z;
        q->s = s1 + f * (s2 - s1);
        q->t = t1 + f * (t2 - t1);
    }
    line->m_type = 1;
    line->m_dir = dir;
    line->ResetSpline();
    return line;
}

// A spline segment through the points.
std::unique_ptr<CSpline> Segment(std::vector<CPoint3d> pts)
{
    auto s = std::make_unique<CSpline>(pts.data(), static_cast<int>(pts.size()));
    return s;
}

double MaxNodeCoordinate(const CSurface& s, double CPoint3d::*axis)
{
    double m = -1e300;
    for (int j = 0; j < s.m_nl; ++j)
        for (int i = 0; i < s.m_np; ++i) m = std::max(m, s.GetNodeAt(i, j)->Point().*axis);
    return m;
}

double MinNodeCoordinate(const CSurface& s, double CPoint3d::*axis)
{
    double m = 1e300;
    for (int j = 0; j < s.m_nl; ++j)
        for (int i = 0; i < s.m_np; ++i) m = std::min(m, s.GetNodeAt(i, j)->Point().*axis);
    return m;
}

}  // namespace

// ---- Cut-outs on the cells ------------------------------------------------------------------

TEST(CutoutCells, HoleLeavesTheAreaLessTheDiscOnTheCells)
{
    CSurface s;
    MakePlate(s);
    ASSERT_EQ(s.CutHole(CPoint3d(5, 5, 0), CPoint3d(0, 0, 1), 2.0), 0);
    EXPECT_EQ(s.m_Tessellated, 0u);
    EXPECT_NEAR(s.GetArea(), 100.0 - 4.0 * kPi, 0.05);
    // No cell lies inside the hole, and the cells reach its rim.
    double nearest = 1e9;
    for (const CQuadCell& c : s.m_Face.m_Cells) {
        CPoint3d centre;
        c.GetCenter(centre);
        EXPECT_GT(centre.DistanceTo(CPoint3d(5, 5, 0)), 2.0 - 0.01);
        for (int k = 0; k < 4; ++k) nearest = std::min(nearest, c.GetVertex(k).P.DistanceTo(CPoint3d(5, 5, 0)));
    }
    EXPECT_NEAR(nearest, 2.0, 0.01);

    // A second hole, then finer and coarser cells: the same area each time.
    ASSERT_EQ(s.CutHole(CPoint3d(8, 8, 0), CPoint3d(0, 0, 1), 1.0), 0);
    for (double tol : {0.05, 0.1, 1.0}) {
        SCOPED_TRACE(tol);
        ASSERT_EQ(s.BuildNet(tol, 1), 0);
        EXPECT_NEAR(s.m_Face.GetArea(), 100.0 - 5.0 * kPi, 0.06);
    }
}

TEST(CutoutCells, HoleInATessellatedTexturedSurfaceCutsItsCellsAtTheirTolerance)
{
    // Texture coordinates take the vertices' (s, t) slots once mapped: the
    // cut must not read them as grid coordinates.
    CSurface s;
    MakeFlatGrid(s, 4, 3, 10.0 / 3.0, 5.0);
    ASSERT_EQ(s.BuildNet(0.05, 1), 0);
    EXPECT_NEAR(s.m_Face.GetArea(), 100.0, 1e-6);
    ASSERT_EQ(s.CutHole(CPoint3d(4, 6, 0), CPoint3d(0, 0, 1), 1.5), 0);
    EXPECT_EQ(s.m_Tessellated, 1u);
    EXPECT_NEAR(s.m_Face.m_Step, 0.05, 1e-12);
    EXPECT_NEAR(s.m_Face.GetArea(), 100.0 - 2.25 * kPi, 0.05);
}

TEST(CutoutCells, PlanarFaceWithAHoleHasItsAreaOnTheCells)
{
    std::vector<CPoint3d> outer = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    std::vector<CPoint3d> inner = {{3, 3, 0}, {3, 7, 0}, {7, 7, 0}, {7, 3, 0}, {3, 3, 0}};
    CLineFig a(outer.data(), 5), b(inner.data(), 5);
    std::vector<CContour*> contours = {&a, &b};
    CSurface s;
    ASSERT_EQ(s.MakeFromGenerators(&contours), 0);
    EXPECT_NEAR(s.GetArea(), 84.0, 1e-6);
}

TEST(CutoutCells, ContourCutOutRemovesTheRegionOfThePoint)
{
    // The square 2..4 as four segments, the second drawn the other way.
    auto s1 = Segment({{2, 2, 0}, {3, 2, 0}, {4, 2, 0}});
    auto s2 = Segment({{4, 4, 0}, {4, 3, 0}, {4, 2, 0}});
    auto s3 = Segment({{4, 4, 0}, {3, 4, 0}, {2, 4, 0}});
    auto s4 = Segment({{2, 4, 0}, {2, 3, 0}, {2, 2, 0}});
    std::vector<CSpline*> chain = {s1.get(), s2.get(), s3.get(), s4.get()};
    CSurface s;
    MakePlate(s);
    s.m_TrimCounter = 4;
    const CPoint3d inside(3, 3, 0);
    ASSERT_EQ(s.AddCutout(chain, &inside), FALSE);
    // One group; the pending lines are gone.
    ASSERT_EQ(s.m_Cutout.size(), 4u);
    for (const CTrimLine* line : s.m_Cutout) EXPECT_EQ(line->m_trimNo, s.m_Cutout[0]->m_trimNo);
    EXPECT_EQ(s.GetCutoutGroups().size(), 1u);
    EXPECT_TRUE(s.m_TrimLine.empty());
    EXPECT_NEAR(s.GetArea(), 96.0, 0.01);
    // The reversed segment was turned round before it was projected.
    EXPECT_TRUE(NearPoint(s2->GetNode(0)->Point(), CPoint3d(4, 2, 0), 1e-9));
    // Four borders and four sides of the hole as edges, none twice.
    EXPECT_EQ(s.GetEdgeCount(), 8);

    // The same chain as a contour of trim lines gives the same cells.
    CSurface t;
    MakePlate(t);
    ASSERT_EQ(t.AddTrimContour(chain, &inside), 0);
    EXPECT_NEAR(t.GetArea(), 96.0, 0.01);
}

TEST(CutoutCells, CurveTrimKeepsTheSideOfThePoint)
{
    InstallSurfaceCurveHooks();
    std::vector<CPoint3d> square = {{1, 1, 0}, {5, 1, 0}, {5, 4, 0}, {1, 4, 0}, {1, 1, 0}};
    CLineFig contour(square.data(), 5);
    const std::pair<CPoint3d, double> cases[] = {{CPoint3d(3, 2, 0), 12.0}, {CPoint3d(8, 8, 0), 88.0}};
    for (const auto& [keep, area] : cases) {
        SCOPED_TRACE(area);
        CSurface s;
        MakePlate(s);
        ASSERT_EQ(s.AddTrim(&contour, &keep, 0.01), 0);
        ASSERT_EQ(s.m_Cutout.size(), 1u);
        EXPECT_NEAR(s.GetArea(), area, 0.01);
    }
}

TEST(CutoutCells, CrossingLinesBoundOneRegionAndTheToggleTakesTheOtherSide)
{
    // Two lines across the plate at t 1.2 and 1.8 (y 2 and 8), running the
    // same way; their flags keep the band between them.
    double areas[2] = {};
    for (int toggle : {0, 1}) {
        SCOPED_TRACE(toggle);
        CSurface s;
        MakePlate(s);
        // Tessellated first: the cut must reach cells that exist already.
        ASSERT_EQ(s.BuildNet(0.1, 1), 0);
        auto low = GridLine(s, 1.0, 1.2, 2.0, 1.2, 2, 0);
        auto high = GridLine(s, 1.0, 1.8, 2.0, 1.8, 2, 1);
        // Below the low line is its right side; above the high one its left.
        ASSERT_EQ(s.TrimLineRelation(1.5, 1.1, *low), 0);
        ASSERT_EQ(s.TrimLineRelation(1.5, 1.9, *high), 1);
        const CTrimLineList lines = {low.get(), high.get()};
        const short before = s.m_TrimCounter;
        ASSERT_EQ(s.AddCrossingLines(lines, toggle), FALSE);
        ASSERT_EQ(s.m_Cutout.size(), 2u);
        EXPECT_EQ(s.m_Cutout[0]->m_trimNo, s.m_Cutout[1]->m_trimNo);
        EXPECT_GT(s.m_TrimCounter, before);
        EXPECT_TRUE(s.m_TrimLine.empty());
        // The caller's lines are its own still.
        EXPECT_EQ(low->m_dir, 0);
        areas[toggle] = s.GetArea();
    }
    EXPECT_NEAR(areas[0], 60.0, 0.01);
    EXPECT_NEAR(areas[1], 40.0, 0.01);
}

namespace {

// The cells a face gets when cut from scratch: without the cut cells it
// keeps from earlier tessellations nor its cut-outs' answers kept.
std::vector<CQuadCell> CellsCutAfresh(const CSurface& face, double tolerance)
{
    CSurface copy(face);
    copy.m_KeptCells.clear();
    copy.m_GroupOutside.reset();
    if (copy.BuildNet(tolerance, 1)) return {};
    return copy.m_Face.m_Cells;
}

// Bit for bit: the corners, their normals and parameter-plane places, and
// what the cells work out from them.
bool SameCells(const std::vector<CQuadCell>& a, const std::vector<CQuadCell>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        for (int k = 0; k < 4; ++k) {
            const CQuadVertex& p = a[i].GetVertex(k);
            const CQuadVertex& q = b[i].GetVertex(k);
            if (p.P.x != q.P.x || p.P.y != q.P.y || p.P.z != q.P.z || p.s != q.s || p.t != q.t) return false;
            if (p.D.x != q.D.x || p.D.y != q.D.y || p.D.z != q.D.z) return false;
            if (a[i].m_Corner2d[k][0] != b[i].m_Corner2d[k][0] || a[i].m_Corner2d[k][1] != b[i].m_Corner2d[k][1])
                return false;
        }
        if (a[i].m_Area1 != b[i].m_Area1 || a[i].m_Area2 != b[i].m_Area2 || a[i].m_Radius != b[i].m_Radius ||
            a[i].m_Plane.d != b[i].m_Plane.d || a[i].m_Edge[3].c != b[i].m_Edge[3].c)
            return false;
    }
    return true;
}

}  // namespace

// A face with many holes keeps its cut cells, and a new group of lines is
// cut into those. Where the group keeps its inside (the other side of a new
// hole, which a Boolean tests), the kept cells it would only delete are
// left out, and the copy it is cut into may come without cells at all: the
// cells must still be those of a cut from scratch, at the face's tolerance,
// and the area that of the new hole's disc less the earlier holes in it.
TEST(CutoutCells, AGroupKeepingItsInsideCutIntoAFaceWithManyHoles)
{
    constexpr double kTolerance = 0.5, kRadius = 4.0;
    const CPoint3d holes[] = {{20, 20, 0}, {40, 20, 0}, {60, 20, 0}, {20, 60, 0}, {40, 60, 0}, {60, 60, 0}};
    struct SCase {
        const char* what;
        CPoint3d centre;
        double radius;
        double area;  // of the cells kept, < 0: not checked
    };
    const SCase cases[] = {
        {"far from the holes", {80, 85, 0}, 3.0, kPi * 9.0},
        {"beside a hole", {29, 20, 0}, 3.0, kPi * 9.0},
        {"round a hole", {40, 20, 0}, 6.0, kPi * (36.0 - 16.0)},
        {"across a hole", {24, 60, 0}, 4.0, -1.0},
        {"between four holes", {30, 40, 0}, 5.0, kPi * 25.0},
    };
    CSurface plate;
    MakeFlatGrid(plate, 2, 2, 100.0, 100.0);
    ASSERT_EQ(plate.BuildNet(kTolerance, 1), 0);
    plate.m_Face.m_MaterialID = 7;
    plate.m_Face.SetTexturePlacement(0.25f, 0.5f, 2.0f, 3.0f, 30.0f);
    for (const CPoint3d& c : holes) ASSERT_EQ(plate.CutHole(c, CPoint3d(0, 0, 1), kRadius), 0);
    ASSERT_EQ(plate.m_Face.m_Step, kTolerance);
    ASSERT_FALSE(plate.m_KeptCells.empty());
    EXPECT_TRUE(SameCells(plate.m_Face.m_Cells, CellsCutAfresh(plate, kTolerance)));

    const double plateArea = plate.m_Face.GetArea();
    for (const SCase& c : cases) {
        // The new hole's line, removing its inside, from a copy; closed
        // exactly, as a crossing line round a tool is.
        CSurface drilled(plate);
        ASSERT_EQ(drilled.CutHole(c.centre, CPoint3d(0, 0, 1), c.radius), 0) << c.what;
        CTrimLine ring;
        ASSERT_EQ(ring.Copy(drilled.m_Cutout.back()), 0);
        ring.m_p[ring.m_n - 1] = ring.m_p[0];
        const CTrimLineList line = {&ring};
        double areas[2] = {};
        for (int toggle : {0, 1})
            for (bool withCells : {true, false}) {
                SCOPED_TRACE(std::string(c.what) + (toggle ? " inside" : " outside") +
                             (withCells ? "" : ", copied without cells"));
                std::unique_ptr<CSurface> piece(withCells ? plate.Clone() : plate.CloneWithoutCells());
                ASSERT_TRUE(piece);
                EXPECT_EQ(piece->m_Face.GetCellCount() > 0, withCells);
                // The face's material and texture placement come along either way.
                EXPECT_EQ(piece->m_Face.m_MaterialID, plate.m_Face.m_MaterialID);
                EXPECT_EQ(piece->m_Face.m_TexOffsetX, plate.m_Face.m_TexOffsetX);
                EXPECT_EQ(piece->m_Face.m_TexAngle, plate.m_Face.m_TexAngle);
                ASSERT_EQ(piece->AddCrossingLines(line, toggle), FALSE);
                ASSERT_EQ(piece->EnsureTessellated(kTolerance), 0);
                EXPECT_EQ(piece->m_Face.m_Step, kTolerance);
                EXPECT_TRUE(SameCells(piece->m_Face.m_Cells, CellsCutAfresh(*piece, kTolerance)));
                areas[toggle] = piece->m_Face.GetArea();
            }
        // The two sides share the face between them (but for specks of
        // cells along the line, decided at their centres); the walls are
        // polygons at the chord, a few sides to a small hole.
        EXPECT_NEAR(areas[0] + areas[1], plateArea, 1e-6 * plateArea) << c.what;
        if (c.area >= 0.0) {
            EXPECT_NEAR(areas[1], c.area, 0.15 * c.area) << c.what;
        }
    }
}

namespace {

struct SHoleStep {
    CPoint3d centre;
    double radius;
    bool keepInside;
};

// Five rows of six holes 15 apart, a ring keeping its inside over the
// middle ones, and three holes more, one of them across the ring's line.
std::vector<SHoleStep> RowsOfHoles()
{
    std::vector<SHoleStep> steps;
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 6; ++column)
            steps.push_back({CPoint3d(12.0 + 15.0 * column, 18.0 + 16.0 * row, 0.0), 3.0, false});
    steps.push_back({CPoint3d(50, 50, 0), 20, true});
    for (const CPoint3d& c : {CPoint3d(50, 50, 0), CPoint3d(50, 70, 0), CPoint3d(20, 92, 0)})
        steps.push_back({c, 2.5, false});
    return steps;
}

}  // namespace

// Cut-outs recorded one after another and cut into the cells together,
// when the face is next tessellated, give the cells of cutting each as it
// came: holes whose cells the groups after them split again, and groups
// that keep their inside, which remove cells all over the face.
TEST(CutoutCells, GroupsCutTogetherGiveTheCellsOfCuttingThemOneByOne)
{
    constexpr double kTolerance = 0.5;
    using SStep = SHoleStep;
    struct SCase {
        const char* what;
        std::vector<SStep> steps;
    };
    const SCase cases[] = {
        {"holes apart", {{{20, 20, 0}, 4, false}, {{60, 20, 0}, 4, false}, {{40, 70, 0}, 4, false}}},
        {"holes overlapping in a chain",
         {{{20, 20, 0}, 4, false}, {{26, 20, 0}, 4, false}, {{32, 21, 0}, 4, false}, {{29, 25, 0}, 3, false}}},
        {"holes, then a ring keeping its inside across them",
         {{{30, 30, 0}, 4, false}, {{70, 30, 0}, 4, false}, {{50, 40, 0}, 22, true}, {{50, 50, 0}, 4, false}}},
        {"holes, then a small ring keeping its inside far from most cells",
         {{{15, 15, 0}, 4, false}, {{85, 85, 0}, 4, false}, {{50, 50, 0}, 6, true}, {{51, 50, 0}, 2, false}}},
        {"a ring keeping its inside, then holes inside and across its line",
         {{{50, 50, 0}, 30, true}, {{50, 50, 0}, 5, false}, {{50, 80, 0}, 4, false}, {{70, 40, 0}, 4, false}}},
        // Enough groups for the searches near each line to go by the filed
        // boxes of the cells (a face drilled with many holes), with slivers
        // the rows of holes split across the face.
        {"rows of holes, a ring keeping its inside among them, more holes", RowsOfHoles()},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CSurface plate;
        MakeFlatGrid(plate, 2, 2, 100.0, 100.0);
        ASSERT_EQ(plate.BuildNet(kTolerance, 1), 0);
        for (const SStep& step : c.steps) {
            if (!step.keepInside) {
                ASSERT_EQ(plate.CutHole(step.centre, CPoint3d(0, 0, 1), step.radius), 0);
                continue;
            }
            // The ring's line, closed exactly, as a crossing line round a tool is.
            CSurface drilled(plate);
            ASSERT_EQ(drilled.CutHole(step.centre, CPoint3d(0, 0, 1), step.radius), 0);
            CTrimLine ring;
            ASSERT_EQ(ring.Copy(drilled.m_Cutout.back()), 0);
            ring.m_p[ring.m_n - 1] = ring.m_p[0];
            ASSERT_EQ(plate.AddCrossingLines({&ring}, 1), FALSE);
        }
        // Cut one group at a time: each cut took the cells the one before left.
        ASSERT_EQ(plate.EnsureTessellated(kTolerance), 0);
        ASSERT_EQ(plate.m_Face.m_Step, kTolerance);
        const std::vector<CQuadCell> together = CellsCutAfresh(plate, kTolerance);
        ASSERT_FALSE(together.empty());
        EXPECT_TRUE(SameCells(plate.m_Face.m_Cells, together));
    }
}

// A copy of a face with many holes that keeps only the inside of a new
// group takes the face's kept cells and leaves out those the group would
// only delete, without reading them. Whatever happened to the face's cells
// after the copy was made (inside the group or far from it, texture
// coordinates or positions), the copy's cells are those of a cut from
// scratch.
TEST(CutoutCells, ACopyKeepingTheInsideOfAGroupTakesOnlyUnchangedCells)
{
    constexpr double kTolerance = 0.5, kRadius = 4.0;
    const CPoint3d holes[] = {{20, 20, 0}, {40, 20, 0}, {60, 20, 0}, {20, 60, 0}, {40, 60, 0}};
    const CPoint3d centre(62, 58, 0);
    // The cell whose middle is nearest to the new group's centre (a whole
    // cell of the grid inside the group, which its cut leaves as it is), or
    // farthest from it.
    auto cellBy = [&](const CSurface& f, bool nearest) -> size_t {
        size_t best = 0;
        double most = nearest ? HUGE_VAL : -1.0;
        for (size_t i = 0; i < f.m_Face.m_Cells.size(); ++i) {
            const CQuadCell& c = f.m_Face.m_Cells[i];
            const double d = Distance3d((c.V0.P + c.V1.P + c.V2.P + c.V3.P) * 0.25, centre);
            if (nearest ? d < most : d > most) most = d, best = i;
        }
        return best;
    };
    struct SCase {
        const char* what;
        std::function<void(CSurface&)> change;  // done to the face after the copy was made
    };
    const SCase cases[] = {
        {"left alone", [](CSurface&) {}},
        {"a cell inside the group moved", [&](CSurface& f) { f.m_Face.m_Cells[cellBy(f, true)].V1.P.z += 1e-9; }},
        {"a cell inside the group given other normals",
         [&](CSurface& f) { f.m_Face.m_Cells[cellBy(f, true)].V3.D.x += 1e-9; }},
        {"a cell inside the group with its area doubled",
         [&](CSurface& f) { f.m_Face.m_Cells[cellBy(f, true)].m_Area1 *= 2.0; }},
        {"a cell far from the group moved", [&](CSurface& f) { f.m_Face.m_Cells[cellBy(f, false)].V0.P.x += 1.0; }},
        {"a far cell's corners moved into the group",
         [&](CSurface& f) {
             const CQuadCell& near = f.m_Face.m_Cells[cellBy(f, true)];
             CQuadCell& c = f.m_Face.m_Cells[cellBy(f, false)];
             std::copy(&near.m_Corner2d[0][0], &near.m_Corner2d[0][0] + 8, &c.m_Corner2d[0][0]);
         }},
        {"a texture coordinate inside the group written over",
         [&](CSurface& f) { f.m_Face.m_Cells[cellBy(f, true)].V2.t += 0.125; }},
        {"every normal turned round", [](CSurface& f) { f.m_Face.FlipNormals(); }},
        {"mapped again at another size",
         [](CSurface& f) {
             f.m_MapSize = 20.0f;
             f.MapTexture();
         }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // 100 x 100 in cells of 5 x 5.
        CSurface plate;
        MakeFlatGrid(plate, 21, 21, 5.0, 5.0);
        ASSERT_EQ(plate.BuildNet(kTolerance, 1), 0);
        for (const CPoint3d& h : holes) ASSERT_EQ(plate.CutHole(h, CPoint3d(0, 0, 1), kRadius), 0);
        ASSERT_FALSE(plate.m_KeptCells.empty());
        CSurface drilled(plate);
        ASSERT_EQ(drilled.CutHole(centre, CPoint3d(0, 0, 1), 6.0), 0);
        CTrimLine ring;
        ASSERT_EQ(ring.Copy(drilled.m_Cutout.back()), 0);
        ring.m_p[ring.m_n - 1] = ring.m_p[0];
        const CTrimLineList line = {&ring};
        std::unique_ptr<CSurface> piece(plate.CloneWithoutCells());
        ASSERT_TRUE(piece);
        c.change(plate);
        ASSERT_EQ(piece->AddCrossingLines(line, 1), FALSE);
        ASSERT_EQ(piece->EnsureTessellated(kTolerance), 0);
        const std::vector<CQuadCell> fresh = CellsCutAfresh(*piece, kTolerance);
        ASSERT_FALSE(fresh.empty());
        EXPECT_TRUE(SameCells(piece->m_Face.m_Cells, fresh));
        // The disc of the new group, its wall a polygon at the chord.
        const double area = kPi * 36.0;
        EXPECT_NEAR(piece->m_Face.GetArea(), area, 0.02 * area);
    }
}

// The cut cells stay in the face that cut them, with their grid
// coordinates kept aside; the next hole is cut into them only when they are
// as that face left them, and copies of the face use them only while it is
// there. Whatever happened to the cells or the face in between, the face
// with one more hole has the cells of a cut from scratch.
TEST(CutoutCells, TheNextHoleIsCutIntoTheKeptCellsOnlyWhereTheyAreUnchanged)
{
    constexpr double kTolerance = 0.5, kRadius = 4.0;
    const CPoint3d holes[] = {{20, 20, 0}, {40, 20, 0}, {60, 20, 0}, {20, 60, 0}, {40, 60, 0}};
    const CPoint3d next(60, 60, 0);
    enum class Copy { None, WithCells, WithoutCells };
    struct SCase {
        const char* what;
        std::function<void(CSurface&)> change;  // done to the face after its holes
        Copy copy;                              // the next hole goes into a copy
        bool sourceGone;                        // the face is deleted before the copy is cut
        short mapping;                          // how the texture is mapped
    };
    const SCase cases[] = {
        {"left alone", [](CSurface&) {}, Copy::None, false, 1},
        {"normals turned round in place", [](CSurface& f) { f.m_Face.FlipNormals(); }, Copy::None, false, 1},
        {"one vertex moved a little", [](CSurface& f) { f.m_Face.m_Cells[7].V2.P.y += 1e-9; },
         Copy::None, false, 1},
        {"a cell's corner in the parameter plane moved",
         [](CSurface& f) { f.m_Face.m_Cells[3].m_Corner2d[1][0] += 1e-9; }, Copy::None, false, 1},
        {"cells dropped", [](CSurface& f) { f.m_Face.m_Cells.pop_back(); }, Copy::None, false, 1},
        {"texture mapped along a plane", [](CSurface&) {}, Copy::None, false, 3},
        {"a copy with the cells", [](CSurface&) {}, Copy::WithCells, false, 1},
        {"a copy with the cells, the face gone", [](CSurface&) {}, Copy::WithCells, true, 1},
        {"a copy without the cells", [](CSurface&) {}, Copy::WithoutCells, false, 1},
        {"a copy without the cells, the face gone", [](CSurface&) {}, Copy::WithoutCells, true, 1},
        {"a copy with changed cells", [](CSurface& f) { f.m_Face.m_Cells[0].m_Area1 *= 2.0; }, Copy::WithCells,
         false, 1},
        {"a vertex's texture coordinate written over", [](CSurface& f) { f.m_Face.m_Cells[5].V1.s += 0.125; },
         Copy::None, false, 1},
        {"mapped again at another size",
         [](CSurface& f) {
             f.m_MapSize = 20.0f;
             f.MapTexture();
         },
         Copy::None, false, 2},
        {"the mapping's offset changed, not mapped yet", [](CSurface& f) { f.m_MapOffsetS = 0.25f; }, Copy::None,
         false, 1},
        {"texture mapped at a size", [](CSurface&) {}, Copy::None, false, 2},
        {"texture mapped at a size, a copy with the cells", [](CSurface&) {}, Copy::WithCells, false, 2},
        {"texture mapped by the grid's parameters", [](CSurface&) {}, Copy::None, false, 0},
        {"texture mapped by true lengths", [](CSurface&) {}, Copy::None, false, 255},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto plate = std::make_unique<CSurface>();
        MakeFlatGrid(*plate, 2, 2, 100.0, 100.0);
        plate->m_MapRectangle = c.mapping;
        plate->m_MapSize = 50.0f;
        ASSERT_EQ(plate->BuildNet(kTolerance, 1), 0);
        for (const CPoint3d& h : holes) ASSERT_EQ(plate->CutHole(h, CPoint3d(0, 0, 1), kRadius), 0);
        ASSERT_FALSE(plate->m_KeptCells.empty());
        c.change(*plate);
        std::unique_ptr<CSurface> copy;
        if (c.copy != Copy::None) copy.reset(c.copy == Copy::WithCells ? plate->Clone() : plate->CloneWithoutCells());
        if (c.sourceGone) plate.reset();
        CSurface& cut = copy ? *copy : *plate;
        ASSERT_EQ(cut.CutHole(next, CPoint3d(0, 0, 1), kRadius), 0);
        ASSERT_EQ(cut.EnsureTessellated(kTolerance), 0);
        EXPECT_EQ(cut.m_Face.m_Step, kTolerance);
        EXPECT_TRUE(SameCells(cut.m_Face.m_Cells, CellsCutAfresh(cut, kTolerance)));
        // Five holes and the next one in a 100 x 100 face, their walls
        // polygons at the chord.
        const double area = 1e4 - 6 * kPi * kRadius * kRadius;
        EXPECT_NEAR(cut.m_Face.GetArea(), area, 0.01 * area);
    }
}

TEST(CutoutCells, UndeterminedSideIsRefused)
{
    MessageCapture messages;
    CSurface s;
    MakePlate(s);
    auto line = GridLine(s, 1.2, 1.2, 1.8, 1.8, 2, 2);
    const CTrimLineList lines = {line.get()};
    EXPECT_EQ(s.AddCrossingLines(lines, 0), TRUE);
    EXPECT_TRUE(messages.Saw("Bad dir to trim"));
    EXPECT_TRUE(s.m_Cutout.empty());
    EXPECT_TRUE(s.m_TrimLine.empty());
}

// ---- Cuts right across ---------------------------------------------------------------------------

TEST(CutAcross, ClassifiesWhichBordersALineCrosses)
{
    CSurface s;
    MakeFlatGrid(s, 3, 3, 5.0, 5.0);
    struct Case {
        double s1, t1, s2, t2;
        int kind;
    };
    const Case cases[] = {
        {1.0, 1.5, 3.0, 2.5, 3},  // s = 1 to s = 3
        {0.8, 1.5, 3.2, 1.5, 3},  // overshooting both s borders
        {1.5, 1.0, 2.5, 3.0, 4},  // t = 1 to t = 3
        {1.0, 2.0, 2.0, 1.0, 2},  // a corner
        {1.5, 1.5, 2.5, 2.5, 2},  // inside
        {1.0, 2.0, 3.0, 2.0, 3},  // along the middle grid line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.s1 << "," << c.t1 << " " << c.s2 << "," << c.t2);
        auto line = GridLine(s, c.s1, c.t1, c.s2, c.t2, 5, 0);
        EXPECT_EQ(s.ClassifyCut(*line), c.kind);
    }
    // In and out through one border: two crossings with it.
    auto bent = std::make_unique<CTrimLine>(3);
    const double st[3][2] = {{1.5, 1.0}, {2.0, 2.0}, {2.5, 1.0}};
    for (int k = 0; k < 3; ++k) {
        SSurfacePoint p;
        ASSERT_EQ(s.EvaluateFull(st[k][0], st[k][1], p, 3), 0);
        CTrimPoint* q = bent->GetNode(k);
        q->x = p.P.x, q->y = p.P.y, q->z = p.P.z;
        q->s = st[k][0], q->t = st[k][1];
    }
    bent->m_type = 1;
    EXPECT_EQ(s.ClassifyCut(*bent), 2);

    // A wall face is never cut across.
    MessageCapture messages;
    s.m_Cuttable = 0;
    auto across = GridLine(s, 1.0, 1.5, 3.0, 1.5, 5, 0);
    EXPECT_EQ(s.ClassifyCut(*across), 2);
    EXPECT_EQ(s.CutAcross(across.get()), TRUE);
    EXPECT_TRUE(messages.Saw("Линия неправильно пересекает границы!"));
}

TEST(CutAcross, SingleBorderToBorderLineRegridsInsteadOfAddingACutout)
{
    for (BYTE dir : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(dir));
        CSurface s;
        MakePlate(s);
        auto line = GridLine(s, 1.0, 1.3, 2.0, 1.3, 3, dir);
        ASSERT_EQ(s.AddTrimLine(line.release()), 0);
        ASSERT_EQ(s.ApplyTrims(), 0);
        s.DeleteTrimLines();
        EXPECT_TRUE(s.m_Cutout.empty());
        // Dir 0 removes the right of the line running along +x: below it.
        if (dir == 0) {
            EXPECT_NEAR(MinNodeCoordinate(s, &CPoint3d::y), 3.0, 1e-6);
            EXPECT_NEAR(MaxNodeCoordinate(s, &CPoint3d::y), 10.0, 1e-6);
        } else {
            EXPECT_NEAR(MinNodeCoordinate(s, &CPoint3d::y), 0.0, 1e-6);
            EXPECT_NEAR(MaxNodeCoordinate(s, &CPoint3d::y), 3.0, 1e-6);
        }
        EXPECT_NEAR(CellArea(s), dir == 0 ? 70.0 : 30.0, 1e-3);
        // The old edges went with the old grid; the new borders follow.
        ASSERT_NE(s.GetEdge(0), nullptr);
        EXPECT_EQ(s.GetEdgeCount(), 4);
    }
}

TEST(CutAcross, CrossingWithAFlatSurfaceRegridsThePlate)
{
    // The plate crossed by the vertical plane x = 4: the side the other
    // surface's normal points to goes.
    CSurface plate, wall;
    MakePlate(plate);
    MakeGrid(wall, 2, 2, [](int i, int j) { return CPoint3d(4.0, -5.0 + 20.0 * i, -5.0 + 10.0 * j); });
    SSurfacePoint n;
    ASSERT_EQ(wall.EvaluateFull(1.5, 1.5, n, 3), 0);
    ASSERT_GT(n.N.x, 0.9);
    auto* params = new CLineParams;
    std::vector<CLineParams*> lines = {params};
    ASSERT_EQ(plate.IntersectFlat(&wall, params), 0);
    ASSERT_GE(params->GetCount(), 2);
    ASSERT_EQ(plate.AddIntersectionLines(wall, lines, 0), 0);
    DeleteLineParamsList(lines);
    ASSERT_EQ(plate.m_TrimLine.size(), 1u);
    ASSERT_EQ(plate.ApplyTrims(), 0);
    plate.DeleteTrimLines();
    EXPECT_TRUE(plate.m_Cutout.empty());
    EXPECT_NEAR(MaxNodeCoordinate(plate, &CPoint3d::x), 4.0, 1e-3);
    EXPECT_NEAR(MinNodeCoordinate(plate, &CPoint3d::x), 0.0, 1e-6);
    EXPECT_NEAR(CellArea(plate), 40.0, 0.02);
}

TEST(CutAcross, LineAcrossATrimmedSurfaceBecomesACutout)
{
    CSurface s;
    MakePlate(s);
    ASSERT_EQ(s.CutHole(CPoint3d(5, 7, 0), CPoint3d(0, 0, 1), 1.0), 0);
    auto line = GridLine(s, 1.0, 1.3, 2.0, 1.3, 3, 0);
    ASSERT_EQ(s.AddTrimLine(line.release()), 0);
    ASSERT_EQ(s.ApplyTrims(), 0);
    s.DeleteTrimLines();
    EXPECT_EQ(s.m_Cutout.size(), 2u);
    EXPECT_EQ(s.m_np, 2);
    EXPECT_NEAR(s.GetArea(), 70.0 - kPi, 0.05);

    // And the classified cut refuses it outright.
    MessageCapture messages;
    auto again = GridLine(s, 1.0, 1.5, 2.0, 1.5, 3, 0);
    EXPECT_EQ(s.CutAcross(again.get()), TRUE);
    EXPECT_TRUE(messages.Saw("Такая обрезка только для не триммированных поверхностей"));
}

TEST(CutAcross, CurvedCutGetsIsoLinesForEveryFewPoints)
{
    // 40 points on a grid of 10 points per line: 4 iso-lines per interval
    // and the last one.
    CSurface s;
    MakeFlatGrid(s, 10, 2, 1.0, 9.0);
    auto line = GridLine(s, 1.0, 1.3, 10.0, 1.6, 40, 1);
    ASSERT_EQ(s.CutAcrossS(line.get()), FALSE);
    EXPECT_EQ(s.m_np, 9 * 4 + 1);
    EXPECT_TRUE(s.m_Cutout.empty());
    // The line is the caller's still, unchanged.
    EXPECT_EQ(line->GetCount(), 40);
    // Kept: below the line (from y 2.7 at x 0 to 5.4 at x 9).
    EXPECT_NEAR(CellArea(s), 9.0 * (2.7 + 5.4) / 2.0, 0.02);
}

TEST(CutAcross, AlongASplineKeepsTheSideOfThePoint)
{
    // An extruded face cut across its t borders along a slanted spline, as
    // a mitred face is.
    CSurface s;
    MakeGrid(s, 5, 2, [](int i, int j) { return CPoint3d(2.5 * i, 0.0, 4.0 * j); });
    auto cut = Segment({{6, 0, 0}, {7, 0, 2}, {8, 0, 4}});
    const CPoint3d keep = s.GetNodeAt(0, 0)->Point();
    ASSERT_EQ(s.CutAlongSpline(cut.get(), &keep), FALSE);
    EXPECT_NEAR(MinNodeCoordinate(s, &CPoint3d::x), 0.0, 1e-6);
    EXPECT_NEAR(MaxNodeCoordinate(s, &CPoint3d::x), 8.0, 1e-3);
    EXPECT_NEAR(CellArea(s), 4.0 * 7.0, 0.02);
}

// ---- Limits by a plane ------------------------------------------------------------------------------

namespace {

// The 2 x 10 ruled surface between two lines of five nodes along x.
void MakeRuledStrip(CSurface& s)
{
    std::vector<CPoint3d> a, b;
    for (int i = 0; i < 5; ++i) {
        a.emplace_back(2.5 * i, 0.0, 0.0);
        b.emplace_back(2.5 * i, 2.0, 0.0);
    }
    CSpline sa(a.data(), 5), sb(b.data(), 5);
    ASSERT_EQ(s.MakeRuled({&sa, &sb}, 1), 0);
}

}  // namespace

TEST(LimitByPlane, MiddlePlaneHalvesARuledStrip)
{
    struct Case {
        CPlane plane;
        CPoint3d keep;
        double area;
    };
    const Case cases[] = {
        {CPlane(1, 0, 0, -5), CPoint3d(1, 1, 0), 10.0},    // across x: both t borders
        {CPlane(1, 0, 0, -5), CPoint3d(9, 1, 0), 10.0},
        {CPlane(0, 1, 0, -1), CPoint3d(3, 0.5, 0), 10.0},  // along x: both s borders
        {CPlane(1, 0, 0, -7.5), CPoint3d(9, 1, 0), 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.plane.a << " " << c.plane.b << " " << c.plane.d << " keep "
                                        << c.keep.x);
        CSurface s;
        MakeRuledStrip(s);
        EXPECT_NEAR(CellArea(s), 20.0, 1e-6);
        ASSERT_EQ(s.LimitByPlane(c.plane, c.keep, 1), 0);
        // The crossings are found within the projection's 0.001.
        EXPECT_NEAR(CellArea(s), c.area, 0.01);
        // Every node on the kept side or on the plane.
        const double side = c.plane.ValueAt(c.keep);
        for (int k = 0; k < s.m_np * s.m_nl; ++k) EXPECT_GT(c.plane.ValueAt(s.GetNode(k)->Point()) * side, -1e-3);
    }
}

TEST(LimitByPlane, RefusesCornersAndMissesAndAPointOnThePlane)
{
    MessageCapture messages;
    CSurface s;
    MakeRuledStrip(s);
    const std::vector<SSurfaceNode> before(s.m_Nodes, s.m_Nodes + s.m_np * s.m_nl);
    auto unchanged = [&] {
        if (s.m_np * s.m_nl != static_cast<int>(before.size())) return false;
        for (size_t k = 0; k < before.size(); ++k)
            if (!NearPoint(before[k].Point(), s.m_Nodes[k].Point(), 0.0)) return false;
        return true;
    };
    // A corner cut off: one s border and one t border.
    EXPECT_EQ(s.LimitByPlane(CPlane(1, 1, 0, -1), CPoint3d(5, 1, 0), 1), 1);
    EXPECT_TRUE(messages.Saw("Crossing Line T and Line S.\n I'm sorry."));
    // A plane touching a corner alone counts for both borders there.
    messages.texts.clear();
    EXPECT_EQ(s.LimitByPlane(CPlane(1, 1, 0, 0), CPoint3d(5, 1, 0), 1), 1);
    EXPECT_TRUE(messages.Saw("Crossing Line T and Line S.\n I'm sorry."));
    EXPECT_TRUE(unchanged());
    // A plane that misses: quietly nothing without the report flag.
    const size_t shown = messages.texts.size();
    EXPECT_EQ(s.LimitByPlane(CPlane(1, 0, 0, -50), CPoint3d(5, 1, 0), 0), 0);
    EXPECT_EQ(messages.texts.size(), shown);
    EXPECT_EQ(s.LimitByPlane(CPlane(1, 0, 0, -50), CPoint3d(5, 1, 0), 1), 1);
    EXPECT_TRUE(messages.Saw("Число пересечений границ поверхности не равно 2."));
    EXPECT_TRUE(unchanged());
    // The control point on the plane tells no side: a failure, not an
    // unchanged surface answered as cut.
    EXPECT_EQ(s.LimitByPlane(CPlane(1, 0, 0, -5), CPoint3d(5, 1, 0), 1), 1);
    EXPECT_TRUE(unchanged());
    EXPECT_EQ(s.LimitByPlaneAlongT(CPlane(1, 0, 0, -5), CPoint3d(5, 1, 0)), 1);
    EXPECT_TRUE(unchanged());
}

TEST(LimitByPlane, AutomaticLimitStretchesTheFarLineToThePlane)
{
    // A two-line flat face from y 0 to y 2; planes beyond and within it.
    for (double y : {7.0, 1.5}) {
        SCOPED_TRACE(y);
        CSurface s;
        MakeGrid(s, 2, 2, [](int i, int j) { return CPoint3d(10.0 * i, 2.0 * j, 0.0); });
        ASSERT_EQ(s.LimitByPlaneAuto(CPlane(0, 1, 0, -y)), FALSE);
        EXPECT_NEAR(MaxNodeCoordinate(s, &CPoint3d::y), y, 1e-4);
        EXPECT_NEAR(MinNodeCoordinate(s, &CPoint3d::y), 0.0, 1e-6);
        EXPECT_NEAR(CellArea(s), 10.0 * y, 1e-3);
    }
    // Within 0.02 already: nothing moves.
    CSurface s;
    MakeGrid(s, 2, 2, [](int i, int j) { return CPoint3d(10.0 * i, 2.0 * j, 0.0); });
    ASSERT_EQ(s.LimitByPlaneAuto(CPlane(0, 1, 0, -2.01)), FALSE);
    EXPECT_NEAR(MaxNodeCoordinate(s, &CPoint3d::y), 2.0, 1e-12);
    // A plane parallel to the lines' direction is never reached.
    MessageCapture messages;
    EXPECT_EQ(s.LimitByPlaneAuto(CPlane(1, 0, 0, -20)), TRUE);
    EXPECT_TRUE(messages.Saw("Невозможная геометрия"));
}

// ---- Rolling-ball blend -----------------------------------------------------------------------------

TEST(RollingFillet, BallBetweenPerpendicularPlanesTouchesBoth)
{
    // Floor z = 0 and wall x = 0, meeting along the y axis; the ball rolls
    // in x > 0, z > 0.
    CSurface floor, wall;
    MakeGrid(floor, 2, 2, [](int i, int j) { return CPoint3d(20.0 * i, 20.0 * j, 0.0); });
    MakeGrid(wall, 2, 2, [](int i, int j) { return CPoint3d(0.0, 20.0 * i, 20.0 * j); });
    SSurfacePoint nf, nw;
    ASSERT_EQ(floor.EvaluateFull(1.5, 1.5, nf, 3), 0);
    ASSERT_EQ(wall.EvaluateFull(1.5, 1.5, nw, 3), 0);
    ASSERT_GT(std::fabs(nf.N.z), 0.9);
    ASSERT_GT(std::fabs(nw.N.x), 0.9);
    SParamRange rf, rw;
    floor.GetParamRange(rf, 1);
    wall.GetParamRange(rw, 1);
    // A range flag of 1 turns the ball to the side against the normal.
    rf.flip = nf.N.z > 0 ? 0 : 1;
    rw.flip = nw.N.x > 0 ? 0 : 1;

    CTrimLine edge(11);
    for (int k = 0; k <= 10; ++k) {
        CTrimPoint* p = edge.GetNode(k);
        p->x = 0.0, p->y = 2.0 + 1.6 * k, p->z = 0.0;
    }
    const double R = 5.0;
    CSurface fillet;
    CTrimLine onFloor, onWall;
    ASSERT_EQ(fillet.MakeRollingFillet(&floor, rf, &wall, rw, &edge, R, &onFloor, &onWall), 0);
    ASSERT_EQ(onFloor.GetCount(), 11);
    ASSERT_EQ(onWall.GetCount(), 11);
    for (int k = 0; k < 11; ++k) {
        const CTrimPoint* a = onFloor.GetNode(k);
        const CTrimPoint* b = onWall.GetNode(k);
        EXPECT_NEAR(a->z, 0.0, 1e-6);
        EXPECT_NEAR(a->x, R, 0.05);
        EXPECT_NEAR(b->x, 0.0, 1e-6);
        EXPECT_NEAR(b->z, R, 0.05);
    }
    // Every point of the blend lies at R from the centre line (R, y, R)
    // and its normal points to it.
    for (double s : {1.0, 1.5, 2.5, 1.0 * fillet.m_np})
        for (double t : {1.0, 3.3, 1.0 * fillet.m_nl}) {
            SCOPED_TRACE(testing::Message() << s << " " << t);
            SSurfacePoint p;
            ASSERT_EQ(fillet.EvaluateFull(s, t, p, 3), 0);
            const CPoint3d centre(R, p.P.y, R);
            EXPECT_NEAR(p.P.DistanceTo(centre), R, 0.02);
            EXPECT_GT(p.N.Dot(centre - p.P), 0.99 * R);
        }
    // A quarter cylinder of length 16, less what chords of 0.1 cut off.
    const double quarter = kPi / 2 * R * 16.0;
    EXPECT_NEAR(CellArea(fillet), quarter, quarter * 0.1 / R);
}

TEST(RollingFillet, RefusesAnEmptyLine)
{
    MessageCapture messages;
    CSurface floor, wall, fillet;
    MakePlate(floor);
    MakePlate(wall);
    SParamRange r;
    CTrimLine empty, a, b;
    EXPECT_EQ(fillet.MakeRollingFillet(&floor, r, &wall, r, &empty, 1.0, &a, &b), 1);
    EXPECT_TRUE(messages.Saw("Зализ"));
}

TEST(CutoutCells, HoleInACurvedSurfaceTakesItsOwnAreaOffTheCells)
{
    // A cylinder of radius 10 and height 20, drilled radially with radius 2
    // (the circle dropped onto it, so a little narrower round it than 2):
    // the cells lose what the exact kept area loses.
    CSurface s;
    ASSERT_EQ(s.MakeCylinder(CPoint3d(0, 0, 0), CPoint3d(0, 0, 1), 10.0, 20.0, 0.01), 0);
    const double whole = CellArea(s);
    const double wholeExact = s.GetKeptArea(200);
    ASSERT_EQ(s.CutHole(CPoint3d(0, 10, 10), CPoint3d(0, 1, 0), 2.0), 0);
    const double holed = CellArea(s);
    const double holedExact = s.GetKeptArea(200);
    const double removedExact = wholeExact - holedExact;
    EXPECT_GT(removedExact, 4.0 * kPi * 0.97);
    EXPECT_LT(removedExact, 4.0 * kPi);
    EXPECT_NEAR(whole - holed, removedExact, 0.15);
}

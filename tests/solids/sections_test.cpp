// Cell strips and swept profiles in a solid's cell face, the cut of a solid
// by a plane keeping one side, the square face, edge partners, the sections
// of a solid as segments and as document polylines, the crossing curves
// with a surface, and bending and bulging refused for solids of faces.
#include "../document/doc_fixture.h"
#include "solid_shapes.h"

#include "curves/figures/cubspline.h"
#include "curves/figures/linefig.h"
#include "geometry/line2p.h"
#include "history/parametr.h"
#include "solids/solid.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

CLine Polyline(std::initializer_list<CPoint3d> points)
{
    CLine line;
    for (const CPoint3d& p : points) line.AddPoint(p);
    return line;
}

// A closed 10 x 10 square about the origin in the XY plane.
CLine Square10()
{
    return Polyline({{-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0}, {-5, -5, 0}});
}

double CellArea(const CQuadCell& c) { return c.Area(); }

}  // namespace

// ---- Cell strips ---------------------------------------------------------------------------

TEST(SolidCellStrip, OneCellPerSegmentWhateverTheSolidHolds)
{
    MessageCapture sink;
    CSolid s;
    s.MakeCellBox(10, 10, 10);
    const int before = s.m_CellFace.GetCellCount();
    CLine profile = Polyline({{0, 0, 0}, {10, 0, 0}, {10, 20, 0}, {0, 20, 0}});
    const CLine original(profile);
    CPoint3d from(0, 0, 0), to(100, 0, 0);
    ASSERT_EQ(s.AddCellStrip(&profile, &from, &to), 0);
    ASSERT_EQ(s.m_CellFace.GetCellCount(), before + 3);
    // The caller's polyline is as it was.
    for (int i = 0; i < profile.np(); ++i) EXPECT_LT(profile.GetPoint(i)->DistanceTo(*original.GetPoint(i)), 1e-9);
    // Each cell is its segment swept the strip's length, its normal square
    // to both.
    const double lengths[] = {10, 20, 10};
    for (int i = 0; i < 3; ++i) {
        const CQuadCell& c = *s.m_CellFace.GetCell(before + i);
        EXPECT_NEAR(CellArea(c), lengths[i] * 100.0, 1e-6) << i;
        EXPECT_NEAR(c.V3.P.DistanceTo(c.V0.P), 100.0, 1e-9);
        const CPoint3d along = c.V3.P - c.V0.P;
        EXPECT_NEAR(along.x, 100.0, 1e-9);
        const CPoint3d n = c.V0.D;
        EXPECT_NEAR(n.x * along.x + n.y * along.y + n.z * along.z, 0.0, 1e-9);
    }
    EXPECT_TRUE(sink.texts.empty());
}

TEST(SolidCellStrip, AVerticalStripGetsFiniteCellsAndRefusalsSayWhy)
{
    MessageCapture sink;
    CSolid s;
    CLine profile = Polyline({{0, 0, 0}, {10, 0, 0}});
    CPoint3d from(0, 0, 0), up(0, 0, 50);
    ASSERT_EQ(s.AddCellStrip(&profile, &from, &up), 0);
    ASSERT_EQ(s.m_CellFace.GetCellCount(), 1);
    const CQuadCell& c = *s.m_CellFace.GetCell(0);
    for (int k = 0; k < 4; ++k) {
        const CPoint3d& p = c.GetVertex(k).P;
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << k;
    }
    EXPECT_NEAR(CellArea(c), 500.0, 1e-6);

    EXPECT_EQ(s.AddCellStrip(nullptr, &from, &up), 1);
    EXPECT_TRUE(sink.Saw("BAD gener==NULL"));
    CLine one = Polyline({{0, 0, 0}});
    EXPECT_EQ(s.AddCellStrip(&one, &from, &up), 1);
    EXPECT_TRUE(sink.Saw("Too litle point!"));
    EXPECT_EQ(s.m_CellFace.GetCellCount(), 1);
}

// ---- Profiles swept into cells ----------------------------------------------------------------

TEST(SolidSweepCells, ClosedProfileAlongAStraightGuideEnclosesItsPrism)
{
    MessageCapture sink;
    CSolid s;
    CLine profile = Square10();
    CLine guide = Polyline({{0, 0, 0}, {0, 0, 100}});
    ASSERT_EQ(s.SweepProfileToCells(&profile, &guide), 0);
    EXPECT_NEAR(s.GetVolume(0.1), 10000.0, 1.0);
    EXPECT_EQ(s.IsPointInside(CPoint3d(1, 1, 50)), 1);
    EXPECT_EQ(s.IsPointInside(CPoint3d(1, 1, 150)), 0);
    // The caller's profile did not travel.
    EXPECT_NEAR(profile.GetPoint(0)->z, 0.0, 1e-12);
}

TEST(SolidSweepCells, MitredCornerKeepsTheVolumeOfTheCentreLine)
{
    MessageCapture sink;
    CSolid s;
    CLine profile = Square10();
    CLine guide = Polyline({{0, 0, 0}, {0, 0, 100}, {100, 0, 100}});
    ASSERT_EQ(s.SweepProfileToCells(&profile, &guide), 0);
    // A mitred bend of a profile centred on the guide holds area x length.
    EXPECT_NEAR(s.GetVolume(0.1), 100.0 * 200.0, 20.0);
    EXPECT_EQ(s.IsPointInside(CPoint3d(1, 1, 50)), 1);
    EXPECT_EQ(s.IsPointInside(CPoint3d(50, 1, 100)), 1);
    EXPECT_EQ(s.IsPointInside(CPoint3d(50, 1, 50)), 0);
}

TEST(SolidSweepCells, CapsOnlyForClosedProfilesAndNoStripForTinySegments)
{
    MessageCapture sink;
    CLine closedProfile = Square10();
    CLine openProfile = Polyline({{-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0}});
    CLine straight = Polyline({{0, 0, 0}, {0, 0, 100}});
    CSolid closed, open;
    ASSERT_EQ(closed.SweepProfileToCells(&closedProfile, &straight), 0);
    ASSERT_EQ(open.SweepProfileToCells(&openProfile, &straight), 0);
    // The open profile has one segment fewer and no caps.
    EXPECT_EQ(open.m_CellFace.GetCellCount(), 3);
    EXPECT_GT(closed.m_CellFace.GetCellCount(), 4 + 1);
    // A segment shorter than 0.001 in the guide adds nothing.
    CLine withStub = Polyline({{0, 0, 0}, {0, 0, 50}, {0, 0, 50.0005}, {0, 0, 100}});
    CSolid stub, plain;
    CLine plainGuide = Polyline({{0, 0, 0}, {0, 0, 50}, {0, 0, 100}});
    ASSERT_EQ(stub.SweepProfileToCells(&openProfile, &withStub), 0);
    ASSERT_EQ(plain.SweepProfileToCells(&openProfile, &plainGuide), 0);
    EXPECT_EQ(stub.m_CellFace.GetCellCount(), plain.m_CellFace.GetCellCount());

    EXPECT_EQ(plain.SweepProfileToCells(nullptr, &plainGuide), 1);
    EXPECT_TRUE(sink.Saw("profile==NULL"));
    EXPECT_EQ(plain.SweepProfileToCells(&openProfile, nullptr), 1);
    EXPECT_TRUE(sink.Saw("guide==NULL"));
}

// ---- Cut by a plane keeping one side ------------------------------------------------------------

TEST(SolidSectionAsSolid, MeshSolidIsCutAndClosed)
{
    MessageCapture sink;
    CSolid s;
    s.MakeCellBox(100, 100, 100);
    CPlane plane(1, 0, 0, -30);
    CPoint3d keep(10, 50, 50);
    ASSERT_EQ(s.SectionAsSolid(&plane, &keep, 0), 0);
    EXPECT_NEAR(s.GetVolume(0.1), 30.0 * 100 * 100, 1e-3);
    EXPECT_EQ(s.IsPointInside(CPoint3d(20, 50, 50)), 1);
    EXPECT_EQ(s.IsPointInside(CPoint3d(40, 50, 50)), 0);
}

TEST(SolidSectionAsSolid, SolidOfFacesKeepsTheSideOfThePoint)
{
    MessageCapture sink;
    auto block = Block(100, 100, 100);
    ASSERT_NE(block, nullptr);
    CPlane plane(1, 0, 0, -50);
    CPoint3d keep(80, 50, 50);
    ASSERT_EQ(block->SectionAsSolid(&plane, &keep, 0), 0) << (sink.texts.empty() ? "" : sink.texts.back());
    EXPECT_NEAR(block->GetVolume(0.1), 500000.0, 500.0);
    EXPECT_EQ(block->IsPointInside(CPoint3d(75, 50, 50)), 1);
    EXPECT_EQ(block->IsPointInside(CPoint3d(25, 50, 50)), 0);
    // The section face is numbered with the solid's next operation.
    EXPECT_EQ(block->m_Surface.back()->ID >> 16, block->m_NextOperation);
}

TEST(SolidSectionAsSolid, APlaneMissingTheFacesChangesNothing)
{
    MessageCapture sink;
    auto block = Block(100, 100, 100);
    ASSERT_NE(block, nullptr);
    const int faces = block->GetSurfaceCount();
    CPlane plane(1, 0, 0, -500);
    CPoint3d keep(0, 0, 0);
    EXPECT_EQ(block->SectionAsSolid(&plane, &keep, 0), 1);
    EXPECT_TRUE(sink.Saw("Нет пересечения тела с плоскостью!"));
    EXPECT_EQ(block->GetSurfaceCount(), faces);
    EXPECT_NEAR(block->GetVolume(0.1), 1e6, 1e-3);
}

// ---- Exact walls and closing faces ---------------------------------------------------------------

namespace {

// The box of the solid's cells, and of the faces added by its last
// operation (the closing face of a trim, the walls of a cut).
struct SBoxes {
    CBoundBox all, last;
};

SBoxes BoxesOf(CSolid& s)
{
    SBoxes b;
    s.GetBoundBox(b.all);
    const DWORD op = s.m_Surface.back()->ID >> 16;
    for (CSurface* f : s.m_Surface) {
        if ((f->ID >> 16) != op) continue;
        CBoundBox fb;
        f->GetBoundBox(fb);
        b.last.AddPoint(CPoint3d(fb.XMin, fb.YMin, fb.ZMin));
        b.last.AddPoint(CPoint3d(fb.XMax, fb.YMax, fb.ZMax));
    }
    return b;
}

void ExpectBox(const CBoundBox& b, const CPoint3d& lo, const CPoint3d& hi, double tol, const char* name)
{
    EXPECT_NEAR(b.XMin, lo.x, tol) << name;
    EXPECT_NEAR(b.YMin, lo.y, tol) << name;
    EXPECT_NEAR(b.ZMin, lo.z, tol) << name;
    EXPECT_NEAR(b.XMax, hi.x, tol) << name;
    EXPECT_NEAR(b.YMax, hi.y, tol) << name;
    EXPECT_NEAR(b.ZMax, hi.z, tol) << name;
}

// Area of the faces added by the solid's last operation, from their cells.
double LastOperationArea(CSolid& s)
{
    const DWORD op = s.m_Surface.back()->ID >> 16;
    double area = 0.0;
    for (CSurface* f : s.m_Surface)
        if ((f->ID >> 16) == op) area += f->GetFace().GetArea();
    return area;
}

}  // namespace

// A block cut by planes straight and oblique: the volume kept, the closing
// face's area and the boxes, all analytic; the closing face lies inside the
// block's section and nothing of it reaches beyond.
TEST(SolidTrimExact, PlaneTrimsGiveTheAnalyticVolumeSectionAndBox)
{
    MessageCapture sink;
    const double r5 = std::sqrt(1.25), r105 = std::sqrt(105.0) / 10.0;
    struct {
        const char* name;
        CPoint3d size;
        CPlane plane;
        CPoint3d keep;
        double volume, section;
        CPoint3d lo, hi;          // the box of the solid kept
        CPoint3d sectionLo, sectionHi;
    } cases[] = {
        {"level", {100, 100, 50}, CPlane(0, 0, 1, -20), {0, 0, 0}, 100.0 * 100 * 20, 100.0 * 100,
         {0, 0, 0}, {100, 100, 20}, {0, 0, 20}, {100, 100, 20}},
        // z = 15 + (y - 10) / 2: crosses the four side faces.
        {"tilted across four sides", {10, 20, 30}, CPlane(0, -0.5, 1, -10), {0, 0, 0}, 10.0 * 20 * 15,
         10.0 * 20 * r5, {0, 0, 0}, {10, 20, 20}, {0, 0, 10}, {10, 20, 20}},
        // x + z = 50: a wedge, the section runs from edge to edge.
        {"wedge", {100, 100, 50}, CPlane(1, 0, 1, -50), {0, 0, 0}, 100.0 * 50 * 50 / 2, 100.0 * 50 * std::sqrt(2.0),
         {0, 0, 0}, {50, 100, 50}, {0, 0, 0}, {50, 100, 50}},
        // x + 2y + 10z = 650 through the centre, tilted both ways; the
        // part above is kept.
        {"tilted both ways", {100, 100, 100}, CPlane(0.1, 0.2, 1, -65), {0, 0, 100}, 100.0 * 100 * 50,
         100.0 * 100 * r105, {0, 0, 35}, {100, 100, 100}, {0, 0, 35}, {100, 100, 65}},
    };
    for (const auto& c : cases) {
        auto block = Block(c.size.x, c.size.y, c.size.z);
        ASSERT_NE(block, nullptr);
        CPlane plane = c.plane;
        CPoint3d keep = c.keep;
        ASSERT_EQ(block->TrimByPlane(&plane, &keep, 0), 0) << c.name << (sink.texts.empty() ? "" : sink.texts.back());
        ASSERT_EQ(block->Tessellate(0.05, 1), 0) << c.name;
        EXPECT_NEAR(block->GetVolume(0.05), c.volume, c.volume * 1e-7) << c.name;
        EXPECT_NEAR(LastOperationArea(*block), c.section, c.section * 1e-7) << c.name;
        const SBoxes b = BoxesOf(*block);
        ExpectBox(b.all, c.lo, c.hi, 1e-6, c.name);
        ExpectBox(b.last, c.sectionLo, c.sectionHi, 1e-6, c.name);
    }
}

// A block of 100 cut through by closed sketches: the walls of the hole end
// on the faces they cut (their box is the block's height, not the tool's),
// and the volume is the analytic one, for holes upright, turned in plan,
// along another axis and slanted, and for the part kept inside (flipped).
TEST(SolidTrimExact, CutBySketchWallsEndOnTheFacesTheyCut)
{
    MessageCapture sink;
    const double c30 = std::cos(kPi / 6), s30 = std::sin(kPi / 6);
    // A 20 x 20 square about (50, 20, 0) in the plane whose normal is turned
    // 30 degrees from +z towards +y: its prism runs slanted through the
    // block, leaving it through the top.
    auto slanted = [&](double u, double v) { return CPoint3d(50 + u, 20 + v * c30, -v * s30); };
    struct {
        const char* name;
        std::vector<CPoint3d> outline;
        int flip;
        double volume;
        CPoint3d wallsLo, wallsHi;  // the box of the walls
    } cases[] = {
        {"square", {{40, 40, 0}, {60, 40, 0}, {60, 60, 0}, {40, 60, 0}, {40, 40, 0}}, 0, 1e6 - 20.0 * 20 * 100,
         {40, 40, 0}, {60, 60, 100}},
        {"square running the other way", {{40, 40, 0}, {40, 60, 0}, {60, 60, 0}, {60, 40, 0}}, 0,
         1e6 - 20.0 * 20 * 100, {40, 40, 0}, {60, 60, 100}},
        {"diamond", {{50, 30, 0}, {70, 50, 0}, {50, 70, 0}, {30, 50, 0}, {50, 30, 0}}, 0, 1e6 - 800.0 * 100,
         {30, 30, 0}, {70, 70, 100}},
        {"square kept", {{40, 40, 0}, {60, 40, 0}, {60, 60, 0}, {40, 60, 0}, {40, 40, 0}}, 1, 20.0 * 20 * 100,
         {40, 40, 0}, {60, 60, 100}},
        {"along x", {{0, 40, 40}, {0, 60, 40}, {0, 60, 60}, {0, 40, 60}, {0, 40, 40}}, 0, 1e6 - 20.0 * 20 * 100,
         {0, 40, 40}, {100, 60, 60}},
        // Its level section is 20 by 20 / cos 30, the hole 100 high; the
        // walls run from y = 20 -+ 10 / cos 30 at the bottom to 100 tan 30
        // further at the top.
        {"slanted",
         {slanted(-10, -10), slanted(10, -10), slanted(10, 10), slanted(-10, 10), slanted(-10, -10)},
         0,
         1e6 - 20.0 * 20 / c30 * 100,
         {40, 20 - 10 / c30, 0},
         {60, 20 + 10 / c30 + 100 * s30 / c30, 100}},
    };
    for (const auto& c : cases) {
        auto block = Block(100, 100, 100);
        ASSERT_NE(block, nullptr);
        CLineFig outline(c.outline.data(), static_cast<int>(c.outline.size()));
        ASSERT_EQ(block->CutBySketch(&outline, c.flip, 0), 0) << c.name << (sink.texts.empty() ? "" : sink.texts.back());
        ASSERT_EQ(block->Tessellate(0.05, 1), 0) << c.name;
        EXPECT_NEAR(block->GetVolume(0.05), c.volume, c.volume * 1e-7) << c.name;
        const SBoxes b = BoxesOf(*block);
        ExpectBox(b.last, c.wallsLo, c.wallsHi, 1e-6, c.name);
        // Nothing of the solid reaches beyond the block.
        const CPoint3d lo = c.flip ? c.wallsLo : CPoint3d(0, 0, 0);
        const CPoint3d hi = c.flip ? c.wallsHi : CPoint3d(100, 100, 100);
        ExpectBox(b.all, lo, hi, 1e-6, c.name);
    }
}

// ---- Square face ------------------------------------------------------------------------------------

TEST(SolidSquareFace, CentredWhereTheNormalLineMeetsThePlane)
{
    MessageCapture sink;
    CSolid s;
    CPlane plane(0, 0, 1, -20);  // z = 20
    CPoint3d point(5, 7, 100);
    ASSERT_EQ(s.AddSquareFace(&point, 40.0, &plane, 0), 0);
    ASSERT_EQ(s.GetSurfaceCount(), 1);
    CSurface* f = s.GetSurface(0);
    EXPECT_NEAR(f->GetArea(), 1600.0, 1e-6);
    CBoundBox box;
    f->GetBoundBox(box);
    EXPECT_NEAR(box.XMin, 5 - 20, 1e-9);
    EXPECT_NEAR(box.XMax, 5 + 20, 1e-9);
    EXPECT_NEAR(box.YMin, 7 - 20, 1e-9);
    EXPECT_NEAR(box.YMax, 7 + 20, 1e-9);
    EXPECT_NEAR(box.ZMin, 20, 1e-9);
    EXPECT_NEAR(box.ZMax, 20, 1e-9);
    CPoint3d n;
    f->GetFirstNormal(n);
    EXPECT_GT(n.z, 0.99);
    EXPECT_EQ(f->ID, (1u << 16));
}

// ---- Edge partners ----------------------------------------------------------------------------------

TEST(SolidEdges, SharedEdgeRunningBackwardsMatesAndAFarOneDoesNot)
{
    MessageCapture sink;
    const double tol = 10.0 * g_ModellTolerance;
    auto strip = [](CPoint3d a, CPoint3d b, CPoint3d dir) {
        auto f = std::make_unique<CSurface>();
        LINE_2P seg;
        seg.p1 = a;
        seg.p2 = b;
        f->MakeStrip(&seg, &dir, 10.0);
        return f;
    };
    for (double gap : {0.0, 0.5 * tol, 2.0 * tol}) {
        CSolid s;
        s.AddSurface(strip({0, 0, 0}, {10, 0, 0}, {0, 1, 0}).release(), 0);
        // The second face's first edge runs from x = 10 back to x = 0.
        s.AddSurface(strip({10, 0, gap}, {0, 0, gap}, {0, 0, 1}).release(), 0);
        int matched = -1;
        int found = -1;
        for (int e = 0; e < s.GetSurface(0)->GetEdgeCount() && found < 0; ++e) {
            int other = -1;
            const int k = s.FindMatchingEdge(0, e, &other);
            if (k >= 0 && other == 1) {
                found = k;
                matched = e;
            }
        }
        if (gap < tol) {
            ASSERT_GE(found, 0) << gap;
            const CTrimLine* a = s.GetSurface(0)->GetEdge(matched);
            const CTrimLine* b = s.GetSurface(1)->GetEdge(found);
            ASSERT_NE(a, nullptr);
            ASSERT_NE(b, nullptr);
        } else {
            EXPECT_LT(found, 0) << gap;
        }
    }
}

// ---- Sections as segments and as document polylines --------------------------------------------

TEST(SolidSections, SegmentsOfFacesAndOfCells)
{
    MessageCapture sink;
    auto block = Block(100, 100, 100);
    ASSERT_NE(block, nullptr);
    std::vector<std::pair<CPoint3d, CPoint3d>> pairs;
    ASSERT_EQ(block->SectionByPlane(CPlane(1, 0, 0, -40), pairs, 1.0), 0);
    ASSERT_FALSE(pairs.empty());
    double length = 0.0;
    for (const auto& [a, b] : pairs) {
        EXPECT_NEAR(a.x, 40.0, 1e-6);
        EXPECT_NEAR(b.x, 40.0, 1e-6);
        length += a.DistanceTo(b);
    }
    EXPECT_NEAR(length, 400.0, 1e-6);
    CSolid mesh;
    mesh.MakeCellBox(100, 100, 100);
    pairs.clear();
    ASSERT_EQ(mesh.SectionByPlane(CPlane(0, 0, 1, -10), pairs, 1.0), 0);
    EXPECT_EQ(pairs.size(), 4u);
}

class SolidSectionDoc : public doctest::DocTest {};

TEST_F(SolidSectionDoc, ContoursAreAddedInThePlanesFrameAndLogged)
{
    CVexoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    auto block = Block(100, 100, 100);
    ASSERT_NE(block, nullptr);
    const std::string path = PathOf("table.txt");
    std::FILE* log = std::fopen(path.c_str(), "w+");
    ASSERT_NE(log, nullptr);
    const int before = doc.GetNumFigure(0);
    int added = 0;
    const CPlane plane(1, 0, 0, -40);
    ASSERT_EQ(block->AddSectionContours(plane, &doc, log, &added), 0);
    std::fclose(log);
    EXPECT_EQ(added, 1);
    ASSERT_EQ(doc.GetNumFigure(0), before + 1);
    auto* line = dynamic_cast<CLineFig*>(doc.m_Figures.GetAt(doc.m_Figures.GetSize() - 1));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->IsClosed());
    for (int i = 0; i < line->np(); ++i) EXPECT_NEAR(line->GetPoint(i)->x, 40.0, 1e-6);
    // The figure's frame lies in the plane: Z along its normal.
    EXPECT_NEAR(std::fabs(line->m_AxisZ.x), 1.0, 1e-9);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // Two lines: the numbers with one decimal in six places, then 48 hyphens.
    double x = 0, y1 = 0, y2 = 0;
    ASSERT_EQ(std::sscanf(text.str().c_str(), "X=%lf   | Y1=%lf   | Y2=%lf", &x, &y1, &y2), 3) << text.str();
    char expected[160];
    std::snprintf(expected, sizeof expected, "X=%6.1f   | Y1=%6.1f   | Y2=%6.1f\n%s\n", x, y1, y2,
                  std::string(48, '-').c_str());
    EXPECT_EQ(text.str(), expected);
    // The closed contour starts and ends at the same place.
    EXPECT_DOUBLE_EQ(y1, y2);
    // A plane beside the block adds nothing.
    EXPECT_EQ(block->AddSectionContours(CPlane(1, 0, 0, -400), &doc, nullptr, &added), 1);
    EXPECT_EQ(added, 0);
    EXPECT_EQ(doc.GetNumFigure(0), before + 1);
}

// ---- Crossings with a surface ------------------------------------------------------------------------

TEST(SolidCrossings, EveryCrossedFaceGivesOneSpline)
{
    MessageCapture sink;
    auto block = Block(100, 100, 100);
    ASSERT_NE(block, nullptr);
    // The plane x = 50 as a flat surface larger than the block.
    CSurface plane;
    LINE_2P seg;
    seg.p1 = CPoint3d(50, -50, -50);
    seg.p2 = CPoint3d(50, 150, -50);
    const CPoint3d up(0, 0, 1);
    ASSERT_EQ(plane.MakeStrip(&seg, &up, 200.0), 0);
    std::vector<CCubSpline*> curves;
    ASSERT_EQ(block->IntersectWithSurface(&plane, curves), 0);
    EXPECT_EQ(curves.size(), 4u);
    for (CCubSpline* c : curves) {
        ASSERT_GE(c->NodeCount(), 2);
        for (int i = 0; i < c->NodeCount(); ++i) EXPECT_NEAR(c->GetPoint(i)->x, 50.0, 0.01);
        delete c;
    }
    curves.clear();
    EXPECT_EQ(block->IntersectWithSurface(nullptr, curves), 1);
    EXPECT_TRUE(curves.empty());
}

// ---- Bending and bulging -------------------------------------------------------------------------------

TEST(SolidMeshShaping, SolidsOfFacesRefuseAndStayAsTheyWere)
{
    MessageCapture sink;
    auto block = Block(10, 10, 10);
    ASSERT_NE(block, nullptr);
    CLineFig curve(CPoint3d(0, 0, 0), CPoint3d(100, 50, 0));
    EXPECT_EQ(block->BendCells(&curve), 1);
    EXPECT_TRUE(sink.Saw("Изгиб Только для сетки!"));
    sink.texts.clear();
    CSurface surface;
    EXPECT_EQ(block->BulgeCells(&surface), 1);
    EXPECT_TRUE(sink.Saw("Изгиб Только для сетки!"));
    EXPECT_NEAR(block->GetVolume(0.1), 1000.0, 1e-6);
    EXPECT_EQ(block->m_CellFace.GetCellCount(), 0);
}

TEST(SolidMeshShaping, BulgeRaisesTheCellsByTheSurface)
{
    MessageCapture sink;
    CSolid mesh;
    mesh.MakeCellBox(10, 10, 10);
    CSurface roof;
    LINE_2P seg;
    seg.p1 = CPoint3d(-50, -50, 5);
    seg.p2 = CPoint3d(50, -50, 5);
    const CPoint3d along(0, 1, 0);
    ASSERT_EQ(roof.MakeStrip(&seg, &along, 100.0), 0);
    ASSERT_EQ(mesh.BulgeCells(&roof), 0);
    CBoundBox box;
    mesh.GetBoundBox(box);
    EXPECT_NEAR(box.ZMin, 5.0, 1e-6);
    EXPECT_NEAR(box.ZMax, 15.0, 1e-6);
}

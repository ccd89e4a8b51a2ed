// Openings cut into wall solids and the walls' plan outlines, against
// analytic volumes and hand-computed corners.
#include "wall_fixture.h"

#include "architecture/dormer.h"
#include "architecture/paramdata.h"
#include "curves/pointlist/line.h"
#include "curves/pointlist/lineenv.h"
#include "platform/wnd.h"
#include "sketch/dimens.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace wall_fixture;

namespace {

class WallOutline : public WallDocTest {};

TEST_F(WallOutline, APlainWallHasOneQuadrilateralAtItsBase)
{
    for (double level : {0.0, 3000.0}) {
        floor = doc.AddFloor("F");
        floor->m_Level = level;
        CSmartWall* w = Draw({P(0, 0), P(5000, 0)}, 300);
        Regenerate();
        ASSERT_EQ(w->m_PlanOutlines.size(), 1u) << level;
        CLine* o = w->m_PlanOutlines[0];
        EXPECT_TRUE(o->IsClosed()) << level;
        // Closed: the first corner again at the end.
        ASSERT_EQ(o->np(), 5) << level;
        const CPoint3d expected[] = {CPoint3d(0, -150, level), CPoint3d(5000, -150, level),
                                     CPoint3d(5000, 150, level), CPoint3d(0, 150, level)};
        for (int i = 0; i < 4; ++i) EXPECT_LT(o->GetPoint(i)->DistanceTo(expected[i]), 1e-3) << level << " " << i;
        EXPECT_NEAR(std::fabs(o->GetArea()), 5000.0 * 300.0, 1e-3) << level;
    }
}

// What the plan drawing asks of a device: pens, brushes and polygons.
class PlanDC : public CDrawDC {
public:
    void MoveTo(int, int) override {}
    void LineTo(int, int) override { ++lines; }
    int SelectPen(int, int, COLORREF) override { return ++pens; }
    int SelectNullPen() override
    {
        nullPen = true;
        return ++pens;
    }
    void RestorePen(int token) override { pens = token - 1; }
    int SelectHatchBrush(int style, COLORREF colour) override
    {
        hatch = style;
        hatchColour = colour;
        return 1;
    }
    void RestoreBrush(int) override { hatch = -1; }
    void Polygon(const CPoint* pts, int count) override
    {
        polygons.emplace_back(pts, pts + count);
        polygonHatch = hatch;
        polygonNullPen = nullPen && pens > 0;
    }
    std::vector<std::vector<CPoint>> polygons;
    int pens = 0, lines = 0, hatch = -1, polygonHatch = -1;
    COLORREF hatchColour = 0;
    bool nullPen = false, polygonNullPen = false;
};

// The plan outline is filled with diagonal hatching in the wall's colour
// (its inverse while highlighted), with no outline of its own, at the
// drawing's offsets and scale; pen and brush are given back.
TEST_F(WallOutline, ThePlanOutlineIsHatchedInTheWallsColour)
{
    const struct {
        const char* name;
        bool highlighted;
        double x0, y0, k;
    } cases[] = {{"plain, unit scale", false, 0, 0, 1}, {"highlighted, moved and scaled", true, 100, 200, 0.1}};
    for (const auto& c : cases) {
        floor = doc.AddFloor(c.name);
        CSmartWall* w = Draw({P(0, 0), P(5000, 0)}, 300);
        Regenerate();
        ASSERT_EQ(w->m_PlanOutlines.size(), 1u) << c.name;
        if (c.highlighted) w->m_Flags |= 0x20;
        PlanDC dc;
        w->DrawPlanOutline2D(w->m_PlanOutlines[0], &dc, c.x0, c.y0, c.k);
        ASSERT_EQ(dc.polygons.size(), 1u) << c.name;
        EXPECT_EQ(dc.polygonHatch, HS_FDIAGONAL) << c.name;
        EXPECT_TRUE(dc.polygonNullPen) << c.name;
        EXPECT_EQ(dc.hatchColour, c.highlighted ? (~w->m_Color & 0xFFFFFF) : w->m_Color) << c.name;
        EXPECT_EQ(dc.pens, 0) << c.name;
        EXPECT_EQ(dc.hatch, -1) << c.name;
        // The corners (0, -150), (5000, -150), (5000, 150), (0, 150), closed.
        const std::vector<CPoint>& poly = dc.polygons[0];
        ASSERT_EQ(poly.size(), 5u) << c.name;
        const double corners[4][2] = {{0, -150}, {5000, -150}, {5000, 150}, {0, 150}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(poly[static_cast<size_t>(i)].x, (corners[i][0] + c.x0) * c.k, 1.0) << c.name << " " << i;
            EXPECT_NEAR(poly[static_cast<size_t>(i)].y, (corners[i][1] + c.y0) * c.k, 1.0) << c.name << " " << i;
        }
        w->m_Flags &= ~0x20;
    }
}

class WallOpenings : public WallDocTest {
protected:
    // An opening in the wall's first axis segment; 0 when cut. `frame`
    // receives the opening's system.
    int Open(CSmartWall* w, double dist, double width, double height, double sill, int shape, int segmentIndex = 0,
             CSystemCoord* frame = nullptr)
    {
        CSolid* s = w->GetSolid();
        auto* first = static_cast<CParamFunction*>(s->GetFunction(0));
        auto* wallData = static_cast<CParamDataWall*>(first->GetParamData());
        CSelectPrim segment;
        segment.SetFigure(static_cast<const CFigure*>(w));
        segment.SubIndex = w->m_Gener->GetLink(segmentIndex, 0)->m_id;
        return CreateEmbrasure(s, &segment, doc.AddParamAutoName(FormatString("%g", dist), s), sill, wallData,
                               doc.AddParamAutoName(FormatString("%g", width), s),
                               doc.AddParamAutoName(FormatString("%g", height), s), shape, frame, 0);
    }
};

TEST_F(WallOpenings, OpeningsRemoveTheirShapeThroughTheThickness)
{
    const double wall = 5000.0 * 300.0 * 2700.0;
    const double arch = 900.0 * (1200.0 - 450.0) + std::numbers::pi * 450.0 * 450.0 / 2.0;
    struct Case {
        const char* name;
        double sill;
        int shape;
        double removed;
        bool bottomOpen;
    };
    const Case cases[] = {
        {"window 900 x 1200 at sill 900", 900, kOpeningRectangle, 3.24e8, false},
        {"door at sill 0 opens the bottom", 0, kOpeningRectangle, 3.24e8, true},
        {"semicircular head", 900, kOpeningRoundArch, arch * 300.0, false},
        // The round arch standing on the floor: 900 x (1200 - 450) and the
        // half circle of radius 450 over it.
        {"round arch at sill 0", 0, kOpeningRoundArch, arch * 300.0, true},
    };
    for (const Case& c : cases) {
        floor = doc.AddFloor(c.name);
        CSmartWall* w = Draw({P(0, 0), P(5000, 0)}, 300);
        Regenerate();
        ASSERT_EQ(Open(w, 1000, 900, 1200, c.sill, c.shape), 0) << c.name;
        CSolid* s = w->GetSolid();
        EXPECT_NEAR(Volume(*s), wall - c.removed, wall * 1e-4) << c.name;
        // Inside the opening is outside the wall, above it the wall again.
        EXPECT_EQ(s->IsPointInside(CPoint3d(1450, 0, c.sill + 600)), 0) << c.name;
        EXPECT_EQ(s->IsPointInside(CPoint3d(1450, 0, c.sill + 1250)), 1) << c.name;
        EXPECT_EQ(s->IsPointInside(CPoint3d(1450, 0, 10)), c.bottomOpen ? 0 : 1) << c.name;
        EXPECT_EQ(s->IsPointInside(CPoint3d(800, 0, c.sill + 600)), 1) << c.name;
    }
}

// The palette's "HoleR" with its own values (800 x 2000, sill 0) in the
// walls of a closed room, one closed wall or four joined ones, in the middle
// of a side and near a corner: the arch is cut and takes exactly its shape.
TEST_F(WallOpenings, ARoundArchOnTheFloorCutsJoinedWalls)
{
    const double arch = 800.0 * (2000.0 - 400.0) + std::numbers::pi * 400.0 * 400.0 / 2.0;
    struct Case {
        const char* name;
        bool fourWalls;
        int segment;
        double dist;
    };
    const Case cases[] = {
        {"closed wall, middle of the first side", false, 0, 2600},
        {"closed wall, near the corner", false, 1, 300},
        {"four walls, middle", true, 0, 2600},
        {"four walls, near the far corner", true, 2, 5000},
    };
    const CPoint3d corners[] = {P(0, 0), P(6000, 0), P(6000, 4000), P(0, 4000)};
    for (const Case& c : cases) {
        floor = doc.AddFloor(c.name);
        std::vector<CSmartWall*> walls;
        if (c.fourWalls)
            for (size_t i = 0; i < 4; ++i) walls.push_back(Draw({corners[i], corners[(i + 1) % 4]}, 300));
        else
            walls.push_back(Draw({corners[0], corners[1], corners[2], corners[3], corners[0]}, 300));
        Regenerate();
        CSmartWall* w = c.fourWalls ? walls[static_cast<size_t>(c.segment)] : walls[0];
        const int segment = c.fourWalls ? 0 : c.segment;
        const double whole = Volume(*w->GetSolid());
        sink.texts.clear();
        ASSERT_EQ(Open(w, c.dist, 800, 2000, 0, kOpeningRoundArch, segment), 0)
            << c.name << " " << (sink.texts.empty() ? "" : sink.texts.back());
        EXPECT_TRUE(Closed(*w->GetSolid())) << c.name;
        // The round head measured as chords at 0.5 keeps about 0.07 dm³.
        EXPECT_NEAR(Volume(*w->GetSolid()), whole - arch * 300.0, 1e5) << c.name;
    }
}

// "Hole SL": a 400 x 200 contour over the wall, the hole down from its top
// face; the contour moved 1000 along the wall and the solid rebuilt, the
// hole stands under the contour's new place. The contour lies at z 1000,
// made from a polyline or straight from its points.
TEST_F(WallOpenings, AHoleAlongAContourFollowsTheContour)
{
    for (const bool fromPolyline : {true, false}) {
        SCOPED_TRACE(fromPolyline ? "from a polyline" : "from points");
        SetUp();
        CSmartWall* w = Draw({P(0, 0), P(5000, 0)}, 300);
        Regenerate();
        CSolid* s = w->GetSolid();
        const double whole = Volume(*s);
        std::vector<CPoint3d> pts = {CPoint3d(2000, -100, 1000), CPoint3d(2400, -100, 1000),
                                     CPoint3d(2400, 100, 1000), CPoint3d(2000, 100, 1000),
                                     CPoint3d(2000, -100, 1000)};
        CLine polyline(pts.data(), static_cast<int>(pts.size()));
        auto* contour = fromPolyline ? new CSmartLine(&polyline) : new CSmartLine(pts.data(), static_cast<int>(pts.size()));
        ASSERT_EQ(floor->AddFigure(contour, 1), 0);
        CPoint3d from(2200, 0, 5000), down(0, 0, -1), hit;
        CSurface* top = s->FindFaceAlongRay(&from, &down, &hit);
        ASSERT_NE(top, nullptr);
        ASSERT_EQ(MakeHoleByContour(*s, *contour, static_cast<int>(s->GetSurfaceIdOf(top)), 0), 0)
            << (sink.texts.empty() ? "" : sink.texts.back());
        EXPECT_NEAR(Volume(*s), whole - 400.0 * 200 * 2700, whole * 1e-4);
        EXPECT_EQ(s->IsPointInside(CPoint3d(2200, 0, 1500)), 0);
        contour->Move(CPoint3d(1, 0, 0), 1000.0);
        int failing = 0;
        ASSERT_EQ(s->UpdateFunction(&failing), 0);
        EXPECT_NEAR(Volume(*s), whole - 400.0 * 200 * 2700, whole * 1e-4);
        EXPECT_EQ(s->IsPointInside(CPoint3d(2200, 0, 1500)), 1);
        EXPECT_EQ(s->IsPointInside(CPoint3d(3200, 0, 1500)), 0);
        TearDown();
    }
}

TEST(WallOpeningShapes, WindowKindsAboveFiveHaveARoundHead)
{
    for (int kind = 0; kind <= 9; ++kind)
        EXPECT_EQ(OpeningShapeOfWindow(kind), kind >= 6 ? kOpeningRoundArch : kOpeningRectangle) << kind;
}

TEST_F(WallOpenings, AnOpeningIsCutAgainAfterAThicknessChange)
{
    CSmartWall* w = Draw({P(0, 0), P(5000, 0)}, 300);
    Regenerate();
    ASSERT_EQ(Open(w, 1000, 900, 1200, 900, kOpeningRectangle), 0);
    CSolid* s = w->GetSolid();
    auto* rec = static_cast<CParamDataWall*>(static_cast<CParamFunction*>(s->GetFunction(0))->GetParamData());
    s->GetParametr(rec->m_IdThick)->m_Value = 400.0;
    w->m_NeedsRebuild = 1;
    Regenerate();
    EXPECT_NEAR(Volume(*w->GetSolid()), 5000.0 * 400 * 2700 - 900.0 * 1200 * 400, 1e5);
    EXPECT_EQ(w->GetSolid()->IsPointInside(CPoint3d(1450, 180, 1500)), 0);
}

// An opening is cut only where a circle of its width around its start
// crosses its segment (5000 long): one wider than the segment never does and
// is refused, leaving the wall whole; one that reaches just as far is cut.
TEST_F(WallOpenings, AnOpeningWiderThanItsSegmentIsRefused)
{
    struct Case {
        const char* name;
        double dist, width;
        bool cut;
    };
    const Case cases[] = {
        {"as wide as the segment", 0, 5000, true},
        {"wider than the segment", 0, 5001, false},
        {"wider, started in the middle", 2500, 5200, false},
        {"reaching the far end exactly", 1000, 4000, true},
    };
    for (const Case& c : cases) {
        floor = doc.AddFloor(c.name);
        CSmartWall* w = Draw({P(0, 0), P(5000, 0)}, 300);
        Regenerate();
        const double whole = Volume(*w->GetSolid());
        sink.texts.clear();
        EXPECT_EQ(Open(w, c.dist, c.width, 1200, 900, kOpeningRectangle) == 0, c.cut) << c.name;
        EXPECT_EQ(sink.Saw("Невозможная геометрия"), !c.cut) << c.name;
        EXPECT_NEAR(Volume(*w->GetSolid()), whole - (c.cut ? c.width * 1200 * 300 : 0.0), whole * 1e-4) << c.name;
    }
}

// The opening's frame stands in the middle of the wall whichever side of
// the wall its axis runs on (windows and doors are placed in it), and the
// step shows its distance, width and height on the axis at the sill.
TEST_F(WallOpenings, AnOpeningStandsAtMidThicknessWithItsThreeSizes)
{
    struct Case {
        const char* name;
        int side;
    };
    // The wall's plan outline tells where its middle lies for each side.
    const Case cases[] = {{"axis on one face", 0}, {"axis on the other face", 1}, {"centred axis", 2}};
    for (const Case& c : cases) {
        floor = doc.AddFloor(c.name);
        CSmartWall* w = Draw({P(0, 0), P(5000, 0)}, 300, 2700, c.side);
        Regenerate();
        ASSERT_EQ(w->m_PlanOutlines.size(), 1u) << c.name;
        double minY = 1e9, maxY = -1e9;
        for (int i = 0; i < w->m_PlanOutlines[0]->np(); ++i) {
            minY = std::min(minY, w->m_PlanOutlines[0]->GetPoint(i)->y);
            maxY = std::max(maxY, w->m_PlanOutlines[0]->GetPoint(i)->y);
        }
        ASSERT_NEAR(maxY - minY, 300, 1e-6) << c.name;
        CSolid* s = w->GetSolid();
        const int dimsBefore = s->GetDimCount();
        CSystemCoord frame;
        ASSERT_EQ(Open(w, 1000, 900, 1200, 800, kOpeningRectangle, 0, &frame), 0) << c.name;
        EXPECT_NEAR(frame.m_Origin.x, 1000, 1e-6) << c.name;
        EXPECT_NEAR(frame.m_Origin.y, (minY + maxY) / 2, 1e-6) << c.name;
        EXPECT_NEAR(frame.m_Origin.z, 800, 1e-6) << c.name;

        ASSERT_EQ(s->GetDimCount(), dimsBefore + 3) << c.name;
        const struct {
            CPoint3d from, to;
        } sizes[] = {{CPoint3d(0, 0, 800), CPoint3d(1000, 0, 800)},
                     {CPoint3d(1000, 0, 800), CPoint3d(1900, 0, 800)},
                     {CPoint3d(1900, 0, 800), CPoint3d(1900, 0, 2000)}};
        for (int k = 0; k < 3; ++k) {
            const CDimens3D* d = s->GetDim(dimsBefore + k);
            EXPECT_LT(d->m_P1.DistanceTo(sizes[k].from), 1e-6) << c.name << " " << k;
            EXPECT_LT(d->m_P2.DistanceTo(sizes[k].to), 1e-6) << c.name << " " << k;
        }
    }
}

}  // namespace

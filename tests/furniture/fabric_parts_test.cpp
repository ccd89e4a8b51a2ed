// The factory's parts: each kind's size and volume against hand values,
// the board's cutting outline and layer, refusals, shared sketches, legs
// and handles.
#include "fabric_fixture.h"

#include "architecture/smartline.h"
#include "curves/figures/linefig.h"
#include "document/group.h"
#include "document/layer.h"
#include "history/parametr.h"
#include "solids/profile_construction.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using fabric_fixture::Box;
using fabric_fixture::FabricTest;
using fabric_fixture::Volume;

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Extent {
    double x0, y0, z0, x1, y1, z1;
};

void ExpectBoxNear(CFigure* f, const Extent& e, double tolerance, const std::string& what)
{
    const CBoundBox b = Box(f);
    EXPECT_NEAR(b.XMin, e.x0, tolerance) << what;
    EXPECT_NEAR(b.YMin, e.y0, tolerance) << what;
    EXPECT_NEAR(b.ZMin, e.z0, tolerance) << what;
    EXPECT_NEAR(b.XMax, e.x1, tolerance) << what;
    EXPECT_NEAR(b.YMax, e.y1, tolerance) << what;
    EXPECT_NEAR(b.ZMax, e.z1, tolerance) << what;
}

void ExpectBox(CFigure* f, const Extent& e, const std::string& what) { ExpectBoxNear(f, e, 0.05, what); }

}  // namespace

TEST_F(FabricTest, EachPartKindHasItsHandComputedSizeAndVolume)
{
    fabric.CreateBuildingMaterials();
    struct Case {
        const char* what;
        std::function<CSolid*()> make;
        Extent box;
        double volume;
        const char* material;  // the material every face wears; null for none
    };
    CSmartLine rectangle(100, 50);
    const Case cases[] = {
        {"block", [] { return CFurnitureFabric::CreateBlock(300, 1500, 30, "Wood", "Ступенька"); },
         {0, 0, 0, 300, 1500, 30}, 300.0 * 1500 * 30, "Wood"},
        // A square tube 30 x 30, wall 2: (30^2 - 26^2) x 100.
        {"square tube", [this] { return fabric.CreateRolledProfile(1, 30, 30, 2, 100, "Steel", "Leg"); },
         {0, 0, 0, 30, 30, 100}, (900.0 - 676.0) * 100, "Steel"},
        // A 100 x 50 rectangle raised 30.
        {"extrusion", [&] { return CFurnitureFabric::ExtrudeContour(&rectangle, 30, "Brick", nullptr); },
         {0, 0, 0, 100, 50, 30}, 100.0 * 50 * 30, "Brick"},
        // A frustum of squares 100 and 50, 60 high: h / 3 (A1 + A2 + sqrt(A1 A2)).
        {"frustum", [this] { return fabric.CreateFrustum(100, 50, 60, "Steel", nullptr); },
         {0, 0, 0, 100, 100, 60}, 60.0 / 3 * (10000 + 2500 + 5000), "Steel"},
        // A tube of diameter 100, wall 5, 200 long: pi / 4 (100^2 - 90^2) x 200.
        {"tube",
         [this] {
             return fabric.CreateTube(doc.AddParamValue(100), doc.AddParamValue(200), doc.AddParamValue(5));
         },
         {-50, -50, 0, 50, 50, 200}, kPi / 4 * (10000 - 8100) * 200, "Steel"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CSolid> solid(c.make());
        ASSERT_NE(solid, nullptr) << c.what;
        ExpectBox(solid.get(), c.box, c.what);
        EXPECT_NEAR(Volume(solid.get()), c.volume, c.volume * 0.01) << c.what;
        CMaterial* m = doc.FindMaterial(c.material, 1);
        ASSERT_NE(m, nullptr);
        for (int i = 0; i < solid->GetSurfaceCount(); ++i)
            EXPECT_EQ(solid->GetSurface(i)->m_Face.m_MaterialID, m->m_ID) << c.what << " face " << i;
    }
}

TEST_F(FabricTest, RefusedPartsAreNoneAndAddNothing)
{
    struct Case {
        const char* what;
        std::function<CSolid*()> make;
        const char* message;
    };
    const Case cases[] = {
        {"panel dx 0",
         [this] {
             return CFurnitureFabric::CreatePanel(CPoint3d(0, 0, 0), doc.AddParamValue(0), doc.AddParamValue(500),
                                                  doc.AddParamValue(18), "Боковина", "Desc", 1);
         },
         "dx<=0"},
        {"block dz 0", [] { return CFurnitureFabric::CreateBlock(10, 10, 0, "Wood", nullptr); }, "dz<=0"},
        {"tube without wall",
         [this] { return fabric.CreateTube(doc.AddParamValue(100), doc.AddParamValue(200), nullptr); }, ""},
        {"frustum of nothing", [this] { return fabric.CreateFrustum(0, 0, 10, "Steel", nullptr); }, ""},
    };
    for (const Case& c : cases) {
        sink.texts.clear();
        const int figures = doc.GetNumFigure(1);
        std::unique_ptr<CSolid> solid(c.make());
        EXPECT_EQ(solid, nullptr) << c.what;
        EXPECT_EQ(doc.GetNumFigure(1), figures) << c.what;
        if (*c.message) {
            EXPECT_TRUE(sink.Saw(c.message)) << c.what;
        }
    }
}

TEST_F(FabricTest, APanelWithItsOutlineMakesTheCuttingLayerOnce)
{
    fabric.CreateDefaultMaterials();
    const CPoint3d corners[] = {CPoint3d(0, 0, 0), CPoint3d(1000, 200, 50)};
    std::vector<CLineFig*> outlines;
    for (const CPoint3d& corner : corners) {
        CSolid* board = CFurnitureFabric::CreatePanel(corner, doc.AddParamValue(600), doc.AddParamValue(500),
                                                      doc.AddParamValue(18), "Боковина", "Desc", 1);
        ASSERT_NE(board, nullptr);
        ExpectBox(board, {corner.x, corner.y, corner.z, corner.x + 600, corner.y + 500, corner.z + 18}, "board");
        EXPECT_EQ(std::string(board->m_Name.GetString()), "Desc");
        auto* outline = dynamic_cast<CLineFig*>(doc.GetLastFigure());
        ASSERT_NE(outline, nullptr);
        outlines.push_back(outline);
    }
    int cutting = 0;
    DWORD number = 0;
    for (int i = 0; i < doc.GetNumLayer(1); ++i)
        if (doc.GetLayerByIndex(i)->m_Name == "Раскрой") ++cutting, number = doc.GetLayerByIndex(i)->m_Number;
    EXPECT_EQ(cutting, 1);
    for (CLineFig* outline : outlines) {
        EXPECT_EQ(outline->m_Layer, number);
        // At the world origin whatever the board's corner.
        ExpectBox(outline, {0, 0, 0, 600, 500, 0}, "outline");
    }
    EXPECT_EQ(doc.CountOfClass("CLineFig"), 2);
}

TEST_F(FabricTest, ASharedSketchIsKeptOncePerName)
{
    auto* first = new CSmartLine(100, 100);
    first->m_Name = "Gener Shared";
    EXPECT_EQ(CFurnitureFabric::AddShared(first), first);
    for (int i = 0; i < 3; ++i) {
        auto* again = new CSmartLine(50, 50);
        again->m_Name = "Gener Shared";
        EXPECT_EQ(CFurnitureFabric::AddShared(again), first);
    }
    EXPECT_EQ(doc.CountSketches(), 1);
    DWORD sketchLayer = 0;
    ASSERT_EQ(doc.FindLayer("Sketch", sketchLayer), 0);
    EXPECT_EQ(first->m_Layer, sketchLayer);
}

TEST_F(FabricTest, LegsStandTwentyInFromEachCorner)
{
    auto* group = new CGroup;
    ASSERT_EQ(doc.AddFigure(group, 0), 0);
    fabric.CreateLegs(group, 600, 500);
    ASSERT_EQ(group->m_Elements.GetSize(), 4);
    const double corners[4][2] = {{20, 20}, {550, 20}, {550, 450}, {20, 450}};
    for (int i = 0; i < 4; ++i) {
        CFigure* leg = doc.GetFigure(group->m_Elements[i].PartID, group->m_Elements[i].ID);
        ASSERT_NE(leg, nullptr);
        EXPECT_EQ(std::string(leg->m_Name.GetString()), "Leg");
        ExpectBox(leg, {corners[i][0], corners[i][1], 0, corners[i][0] + 30, corners[i][1] + 30, 100},
                  "leg " + std::to_string(i));
    }
}

TEST_F(FabricTest, HandlesOfUnknownKindsAreNoneAndTheBarSharesItsSketch)
{
    for (int kind : {3, -1}) {
        const int figures = doc.GetNumFigure(1);
        EXPECT_EQ(fabric.CreateHandle(kind), nullptr) << kind;
        EXPECT_EQ(doc.GetNumFigure(1), figures) << kind;
    }
    CFigure* first = fabric.CreateHandle(1);
    CFigure* second = fabric.CreateHandle(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(doc.CountSketches(), 1);
    EXPECT_NE(doc.FindMaterial("Bronze", 1), nullptr);
    // The arch 150 x 30 with legs 7 wide, 10 thick: (150 x 30 - 136 x 23) x 10,
    // turned over and centred on the origin along X.
    auto* bar = dynamic_cast<CSolid*>(first);
    ASSERT_NE(bar, nullptr);
    EXPECT_NEAR(Volume(bar), (4500.0 - 3128.0) * 10, 5);
    ExpectBox(bar, {-75, -26, -10, 75, 4, 0}, "bar");
}

TEST_F(FabricTest, AProfileAlongAGuideHasOneMemberPerSegment)
{
    struct Case {
        const char* what;
        std::vector<CPoint3d> guide;
        double shift;   // of the section along X and Y before the sweep
        double length;  // of the path of the section's centre
    };
    // The 10 x 10 section starts at the guide: its centre runs 5 beside it,
    // on the outside of a right-angle turn 2 x 5 longer than the guide
    // (Pappus: volume = area x the centre's path); shifted by -5 it runs on it.
    const Case cases[] = {
        {"straight", {{0, 0, 0}, {300, 0, 0}}, 0, 300},
        {"one right angle", {{0, 0, 0}, {100, 0, 0}, {100, 200, 0}}, 0, 310},
        {"one right angle, centred", {{0, 0, 0}, {100, 0, 0}, {100, 200, 0}}, -5, 300},
    };
    for (const Case& c : cases) {
        auto* guide = new CSmartLine(c.guide.data(), static_cast<int>(c.guide.size()));
        ASSERT_EQ(doc.AddFigure(guide, 1), 0);
        auto* section = new CSmartLine(10, 10);
        ASSERT_EQ(doc.AddFigure(section, 1), 0);
        std::unique_ptr<CProfileConstruction> construction(CFurnitureFabric::CreateProfileAlong(guide, section, c.shift, c.shift));
        ASSERT_NE(construction, nullptr) << c.what;
        ASSERT_EQ(construction->GetNumElements(), static_cast<int>(c.guide.size()) - 1) << c.what;
        double volume = 0;
        for (int i = 0; i < construction->GetNumElements(); ++i) {
            auto* member = dynamic_cast<CSolid*>(construction->GetElement(i));
            ASSERT_NE(member, nullptr);
            volume += member->GetVolume(0.05);
        }
        EXPECT_NEAR(volume, 100 * c.length, 2) << c.what;
    }
    EXPECT_EQ(CFurnitureFabric::CreateProfileAlong(nullptr, nullptr, 0, 0), nullptr);
}

TEST_F(FabricTest, TheTurnedKnobIsABodyAndACapInAGroupUpsideDown)
{
    CFigure* first = fabric.CreateHandle(2);
    CFigure* second = fabric.CreateHandle(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    auto* body = dynamic_cast<CSolid*>(first);
    ASSERT_NE(body, nullptr);
    // The profile reaches radius 15 at the height 19.5561 and is turned
    // about Y; the group turned about X puts it below the origin.
    ExpectBox(body, {-15, -19.5561, -15, 15, 0, 15}, "body");
    EXPECT_TRUE(body->m_Flags & FIG_GROUPED);
    // Each knob: its body and its cap in one group; the two profiles shared.
    EXPECT_EQ(doc.CountGroups(), 2);
    EXPECT_EQ(doc.CountSolids(), 4);
    EXPECT_EQ(doc.CountSketches(), 2);
    CGroup* group = nullptr;
    for (int i = 0; i < doc.GetNumFigure(1); ++i)
        if (auto* g = dynamic_cast<CGroup*>(doc.Get_Figure_by_index(i))) {
            group = g;
            break;
        }
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->m_Elements.GetSize(), 2);
    CFigure* cap = doc.GetFigure(group->m_Elements[1].PartID, group->m_Elements[1].ID);
    ASSERT_NE(cap, nullptr);
    // The cap closes the top, from radius 13.68 at 19.56 to the axis at 21.64.
    const CBoundBox b = Box(cap);
    EXPECT_NEAR(b.YMin, -21.6371, 0.05);
    EXPECT_NEAR(b.YMax, -19.5561, 0.05);
    EXPECT_NEAR(b.XMax, 13.6823, 0.2);
}

TEST_F(FabricTest, TheBentBarRunsFromEllipseToEllipseOverItsRaisedMiddle)
{
    CFigure* bar = fabric.CreateHandle(0);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(doc.CountSurfaces(), 1);
    // Ellipses 15 x 8 about x = -50 and 50 and a circle of radius 2.5
    // raised 20, stood up about X: the middle hangs to y = -22.5.
    ExpectBoxNear(bar, {-57.5, -22.5, -4, 57.5, 0, 4}, 0.3, "bent bar");
    EXPECT_NE(doc.FindMaterial("Bronze", 1), nullptr);
}

// The portal roof generator against hand-computed roofs: the tilt and the
// ridge height, the portals' apexes, the exchanged width and length, the
// refusals, the ridge tiles and the facets.
#include "../document/doc_fixture.h"

#include "architecture/roof_portal.h"
#include "architecture/smartline.h"
#include "architecture/smartroof.h"
#include "furniture/fabric.h"
#include "materials/material.h"
#include "curves/segments/linkline.h"
#include "document/group.h"
#include "document/undo.h"
#include "history/parametr.h"
#include "solids/solid.h"
#include "surfaces/freesurf.h"

#include <cmath>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;

CBoundBox Box(CFigure* f)
{
    CBoundBox b;
    f->GetBoundBox(b);
    return b;
}

class RoofPortalTest : public doctest::ActiveDocTest {
protected:
    int Figures() { return doc.GetNumFigure(1); }
};

TEST_F(RoofPortalTest, BuildsTheRoofOfTheDialogsValues)
{
    // a = 90 - A; with the constant angle Hh = tan(a) W/2, and the portals'
    // apexes lie Hh / tan(a) inside the ends (W/2 then), so the ridge runs
    // between them. Without it the slopes rise to the typed height while the
    // portals keep their tilt.
    const double t40 = std::tan(40 * kPi / 180);
    struct Case {
        const char* name;
        const char* width;
        const char* length;
        const char* height;
        BOOL constant, left, right;
        double W, L, Hh;
        int facets, tiles;
    };
    const Case cases[] = {
        {"defaults", "8000", "10000", "2700", TRUE, TRUE, TRUE, 8000, 10000, 4000 * t40, 4, 5},
        {"width and length exchanged", "12000", "8000", "2700", TRUE, TRUE, TRUE, 8000, 12000, 4000 * t40, 4, 5},
        {"height typed", "8000", "10000", "2700", FALSE, TRUE, TRUE, 8000, 10000, 2700, 4, 5},
        {"start portal only", "8000", "10000", "2700", TRUE, TRUE, FALSE, 8000, 10000, 4000 * t40, 3, 3},
        {"end portal only", "8000", "10000", "2700", TRUE, FALSE, TRUE, 8000, 10000, 4000 * t40, 3, 3},
        {"no portal", "8000", "10000", "2700", TRUE, FALSE, FALSE, 8000, 10000, 4000 * t40, 2, 1},
    };
    for (const Case& c : cases) {
        CRoofPortal g;
        g.m_Width = c.width;
        g.m_Length = c.length;
        g.m_Height = c.height;
        g.m_AngleConstant = c.constant;
        g.m_LeftSide = c.left;
        g.m_RightSide = c.right;
        const int before = Figures();
        ASSERT_EQ(g.Generate(&doc), 0) << c.name;
        EXPECT_NEAR(g.m_LastTilt, 40 * kPi / 180, 1e-12) << c.name;
        EXPECT_NEAR(g.m_LastRidgeHeight, c.Hh, 1e-9) << c.name;
        EXPECT_DOUBLE_EQ(std::atof(g.m_Width), c.W) << c.name;
        EXPECT_DOUBLE_EQ(std::atof(g.m_Length), c.L) << c.name;
        ASSERT_NE(g.m_LastRoof, nullptr) << c.name;
        EXPECT_EQ(g.m_LastRoof->m_Name, "Smart Roof") << c.name;

        const CBoundBox slab = Box(g.m_LastSlab);
        EXPECT_NEAR(slab.XMin, 0, 1e-6) << c.name;
        EXPECT_NEAR(slab.XMax, c.W, 1e-6) << c.name;
        EXPECT_NEAR(slab.YMin, 0, 1e-6) << c.name;
        EXPECT_NEAR(slab.YMax, c.L, 1e-6) << c.name;
        EXPECT_NEAR(slab.ZMax, c.Hh, 1e-6) << c.name;
        EXPECT_EQ(g.m_LastSlab->m_ElementKind, 2) << c.name;

        // Each portal's apex lies over the ridge, Hh / tan 40 inside its end.
        const double inside = c.Hh / t40;
        const bool built[2] = {c.left != 0, c.right != 0};
        const double apexY[2] = {inside, c.L - inside};
        const char* names[2] = {"GenerPortal", "GenerPortal2"};
        for (int i = 0; i < 2; ++i) {
            if (!built[i]) {
                EXPECT_EQ(g.m_LastPortalLines[i], nullptr) << c.name;
                continue;
            }
            ASSERT_NE(g.m_LastPortalLines[i], nullptr) << c.name;
            EXPECT_EQ(g.m_LastPortalLines[i]->m_Name, names[i]) << c.name;
            const CPoint3d apex = g.m_LastPortalLines[i]->GetLink(1, 0)->GetLinkStart();
            EXPECT_NEAR(apex.x, c.W / 2, 1e-6) << c.name << " " << i;
            EXPECT_NEAR(apex.y, apexY[i], 1e-6) << c.name << " " << i;
            EXPECT_NEAR(apex.z, c.Hh, 1e-6) << c.name << " " << i;
            ASSERT_NE(g.m_LastPlates[i], nullptr) << c.name;
            EXPECT_EQ(g.m_LastPlates[i]->m_ElementKind, 2) << c.name;
        }

        // The ridge runs between the trimmed ends (the slab is cut 1 short
        // of the portals' outer faces), its tile 60 short at its start and
        // standing 20 above the ridge line.
        const double r0 = built[0] ? apexY[0] : 0.0, r1 = built[1] ? apexY[1] : c.L;
        EXPECT_NEAR(g.m_LastRidge[0].y, r0, 2.0) << c.name;
        EXPECT_NEAR(g.m_LastRidge[1].y, r1, 2.0) << c.name;
        ASSERT_NE(g.m_LastRidgeTile, nullptr) << c.name;
        const CBoundBox tile = Box(g.m_LastRidgeTile);
        EXPECT_NEAR(tile.YMin, g.m_LastRidge[0].y + 60, 1e-6) << c.name;
        EXPECT_NEAR(tile.YMax, g.m_LastRidge[1].y, 1e-6) << c.name;
        EXPECT_NEAR(tile.ZMax, c.Hh + 20, 1e-3) << c.name;
        EXPECT_NEAR(tile.XMax - tile.XMin, 2 * 77.46, 1e-3) << c.name;
        EXPECT_EQ(g.m_LastTiles, c.tiles) << c.name;

        // Facets: the two slopes, then each portal, all looking up and out.
        ASSERT_EQ(g.m_LastRoof->GetFacetCount(), c.facets) << c.name;
        for (const RoofFacet& f : g.m_LastRoof->m_Facets) EXPECT_NEAR(f.m_Normal.z, std::cos(40 * kPi / 180), 0.2) << c.name;

        doc.GetUndo()->Undo();
        EXPECT_EQ(Figures(), before) << c.name;
    }
}

TEST_F(RoofPortalTest, RefusesBadValuesBeforeBuildingAnything)
{
    struct Case {
        const char* name;
        const char* width;
        const char* length;
        const char* angle;
        const char* height;
        BOOL constant;
        const char* message;
    };
    const Case cases[] = {
        {"angle 90", "8000", "10000", "90", "2700", TRUE, "angle<=0"},
        {"angle 95", "8000", "10000", "95", "2700", TRUE, "angle<=0"},
        {"zero width", "0", "10000", "50", "2700", TRUE, "W<=0"},
        {"negative length", "8000", "-5", "50", "2700", TRUE, "Length<=0"},
        {"negative height", "8000", "10000", "50", "-100", FALSE, "H<=0"},
        {"height ignored with the constant angle", "8000", "10000", "50", "-100", TRUE, nullptr},
    };
    for (const Case& c : cases) {
        CRoofPortal g;
        g.m_Width = c.width;
        g.m_Length = c.length;
        g.m_Angle = c.angle;
        g.m_Height = c.height;
        g.m_AngleConstant = c.constant;
        sink.texts.clear();
        const int before = Figures();
        if (c.message) {
            EXPECT_EQ(g.Generate(&doc), 1) << c.name;
            ASSERT_EQ(sink.texts.size(), 1u) << c.name;
            EXPECT_EQ(sink.texts[0], c.message) << c.name;
            EXPECT_EQ(Figures(), before) << c.name;
        } else {
            EXPECT_EQ(g.Generate(&doc), 0) << c.name;
            EXPECT_GT(Figures(), before) << c.name;
        }
        EXPECT_EQ(doc.m_UndoCollecting, 0) << c.name;
    }
}

TEST_F(RoofPortalTest, AlongXTurnsTheRoofOntoThePlan)
{
    CRoofPortal g;
    g.m_AlongX = TRUE;
    ASSERT_EQ(g.Generate(&doc), 0);
    const CBoundBox slab = Box(g.m_LastSlab);
    EXPECT_NEAR(slab.XMin, 0, 1e-6);
    EXPECT_NEAR(slab.XMax, 10000, 1e-6);
    EXPECT_NEAR(slab.YMin, 0, 1e-6);
    EXPECT_NEAR(slab.YMax, 8000, 1e-6);
    const CBoundBox tile = Box(g.m_LastRidgeTile);
    EXPECT_NEAR((tile.YMin + tile.YMax) / 2, 4000, 1e-3);
    EXPECT_GT(tile.XMax - tile.XMin, 1900);
}

TEST_F(RoofPortalTest, ARidgeTileStandsOnItsSegment)
{
    // From a to b: 60 short at a, the arc's crown 20 above the segment and
    // its ends 40 below it, 77.46 to either side; along any direction. It
    // wears the roof's material as the slopes do.
    CFurnitureFabric::CreateRoofMaterial();
    CSmartLine* profile = MakeRidgeTileProfile();
    ASSERT_EQ(doc.AddFigure(profile, 1), 0);
    struct Case {
        CPoint3d a, b;
        double xMin, xMax, yMin, yMax, zMin, zMax;
    };
    const Case cases[] = {
        {{0, 0, 100}, {0, 1000, 100}, -77.46, 77.46, 60, 1000, 60, 120},
        {{1000, 0, 0}, {0, 0, 0}, 0, 940, -77.46, 77.46, -40, 20},
    };
    for (const Case& c : cases) {
        CGroup group;
        CFreeSurface* t = AddRidgeTile(&doc, &group, profile, c.a, c.b);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(group.GetNumElements(), 1);
        const CBoundBox b = Box(t);
        EXPECT_NEAR(b.XMin, c.xMin, 1e-3);
        EXPECT_NEAR(b.XMax, c.xMax, 1e-3);
        EXPECT_NEAR(b.YMin, c.yMin, 1e-3);
        EXPECT_NEAR(b.YMax, c.yMax, 1e-3);
        EXPECT_NEAR(b.ZMin, c.zMin, 1e-3);
        EXPECT_NEAR(b.ZMax, c.zMax, 1e-3);
        CMaterial* m = FreeSurfaceMaterial(t);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->m_Name, "Roof");
    }
    // Shorter than its 60 overlap: no tile.
    EXPECT_EQ(AddRidgeTile(&doc, nullptr, profile, CPoint3d(0, 0, 0), CPoint3d(50, 0, 0)), nullptr);
}

}  // namespace

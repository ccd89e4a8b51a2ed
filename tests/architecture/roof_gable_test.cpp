// The roof dialog's generator against hand-computed roofs: the gable and
// mansard profiles, the named parameters, the gable walls trimmed to the
// roof, the fascia boards and the facets a dormer stands on.
#include "../document/doc_fixture.h"

#include "architecture/roof_gable.h"
#include "architecture/smartline.h"
#include "architecture/smartroof.h"
#include "architecture/smartwall.h"
#include "curves/segments/linkline.h"
#include "document/group.h"
#include "history/parametr.h"
#include "solids/profile_construction.h"
#include "solids/solid.h"
#include "surfaces/surface.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

CBoundBox Box(CFigure* f)
{
    CBoundBox b;
    f->GetBoundBox(b);
    return b;
}

class RoofGableTest : public doctest::ActiveDocTest {
protected:
    int Figures() { return doc.GetNumFigure(1); }
};

// The points of a smart line in order (segment starts, then the last end).
std::vector<CPoint3d> Points(CSmartLine* line)
{
    std::vector<CPoint3d> out;
    for (int i = 0; i < line->GetNumLines(); ++i) out.push_back(line->GetLink(i, 0)->GetLinkStart());
    if (CPoint3d* end = line->GetLastPoint()) out.push_back(*end);
    return out;
}

TEST_F(RoofGableTest, BuildsTheRoofsOfTheDialogsValues)
{
    // Hand values. Gable 60 deg over 6000: ridge 3000 tan 60 = 5196.15.
    // Mansard, knee 2500 high at 60 deg, upper slopes 30 deg: X1 = 3000 -
    // 2500 tan 30 = 1556.62, ridge 2500 + 1556.62 tan 30 = 3398.72, knees at
    // 3000 -+ 1556.62. The slab's section is the profile's offset strip:
    // T times the profile length (slopes lengthened by E2 at both eaves)
    // plus T^2 tan(turn/2) at each mitred corner; it runs L + 2E long. A
    // gable wall keeps the part of its face under the roof: the profile's
    // area above the eaves, times T.
    const double t60 = std::tan(kPi / 3), t30 = std::tan(kPi / 6);
    const double x1 = 3000 - 2500 * t30;
    const double mansardRidge = 2500 + x1 * t30;
    const double lowerLen = 2500 / std::sin(kPi / 3), upperLen = std::hypot(x1, mansardRidge - 2500);
    struct Case {
        const char* name;
        int type;
        const char* width;
        const char* length;
        const char* thick;
        double ridge;
        std::vector<double> profileX;  // profile points' x before the eaves overhang (from x = 0)
        double section;                // slab section area
        double gableArea;              // wall face under the roof
        const char* lengthExpr;
        double lengthValue;
        const char* heightExpr;
        int facets;
    };
    const double T = 120;
    const Case cases[] = {
        {"gable, defaults", CRoofGable::kGable, "6000", "8000", "120", 3000 * t60, {0, 3000, 6000},
         T * 2 * (6000 + 400) + T * T * std::tan(kPi / 3), 6000 * 3000 * t60 / 2, "-8000-2*500", -9000, "5206.15", 2},
        {"mansard, defaults", CRoofGable::kMansard, "6000", "8000", "120", mansardRidge,
         {0, 3000 - x1, 3000, 3000 + x1, 6000},
         T * 2 * (lowerLen + 400 + upperLen) + T * T * (2 * std::tan(kPi / 12) + std::tan(kPi / 6)),
         // trapezoid under the knees plus the triangle above them
         (6000 + 2 * x1) / 2 * 2500 + 2 * x1 * (mansardRidge - 2500) / 2, "-8000-2*500", -9000, "3408.72", 4},
        {"typed expressions stay expressions", CRoofGable::kGable, "6000", "4000*2", "100+20", 3000 * t60,
         {0, 3000, 6000}, T * 2 * (6000 + 400) + T * T * std::tan(kPi / 3), 6000 * 3000 * t60 / 2,
         "-4000*2-2*500", -9000, "5206.15", 2},
    };
    for (const Case& c : cases) {
        CRoofGable g;
        g.m_Type = c.type;
        g.m_Width = c.width;
        g.m_Length = c.length;
        g.m_Thick = c.thick;
        const int before = Figures();
        ASSERT_EQ(g.Generate(&doc), 0) << c.name;
        EXPECT_NEAR(g.RidgeHeight(), c.ridge, 1e-6) << c.name;
        ASSERT_NE(g.m_LastRoof, nullptr) << c.name;
        EXPECT_EQ(g.m_LastRoof->m_Name, "Smart  Roof") << c.name;

        // The profile, before its eaves overhang: its inner points are the
        // profile's own (the ends moved on along the slopes by E2).
        std::vector<CPoint3d> p = Points(g.m_LastProfile);
        ASSERT_EQ(p.size(), c.profileX.size()) << c.name;
        for (size_t i = 1; i + 1 < p.size(); ++i) {
            EXPECT_NEAR(p[i].x, c.profileX[i], 1e-6) << c.name << " point " << i;
            EXPECT_NEAR(p[i].y, -500, 1e-6) << c.name;
        }
        EXPECT_NEAR(p[p.size() / 2].z, 2700 + c.ridge, 1e-6) << c.name;
        EXPECT_NEAR(p.front().z, 2700 - 400 * std::sin(kPi / 3), 1e-6) << c.name;
        EXPECT_EQ(g.m_LastProfile->m_Name, "Sketch Roof") << c.name;

        EXPECT_EQ(g.m_LastSlabLength->m_Expression, c.lengthExpr) << c.name;
        EXPECT_DOUBLE_EQ(g.m_LastSlabLength->m_Value, c.lengthValue) << c.name;
        EXPECT_EQ(g.m_LastThick->m_Expression, c.thick) << c.name;
        EXPECT_EQ(g.m_LastWallHeight->m_Expression, c.heightExpr) << c.name;

        const CBoundBox slab = Box(g.m_LastSlab);
        EXPECT_NEAR(slab.YMin, -500, 1e-6) << c.name;
        EXPECT_NEAR(slab.YMax, 8500, 1e-6) << c.name;
        EXPECT_NEAR(g.m_LastSlab->GetVolume(0.5), c.section * 9000, c.section * 9000 * 1e-6) << c.name;
        EXPECT_EQ(g.m_LastSlab->m_ElementKind, 2) << c.name;

        // Both gable walls stand at the eaves, on the one thickness, trimmed
        // to the roof; their base lines run -500 .. W + 500 at y 0 and L.
        const double wallY[2] = {0, 8000};
        for (int i = 0; i < 2; ++i) {
            ASSERT_NE(g.m_LastWalls[i], nullptr) << c.name;
            CSolid* w = g.m_LastWalls[i]->GetSolid();
            ASSERT_NE(w, nullptr) << c.name;
            const CBoundBox b = Box(w);
            EXPECT_NEAR(b.ZMin, 2700, 1e-6) << c.name;
            EXPECT_NEAR(b.ZMax, 2700 + c.ridge, 1e-3) << c.name;
            EXPECT_NEAR(b.YMax - b.YMin, 120, 1e-6) << c.name;
            EXPECT_NEAR(w->GetVolume(0.5), c.gableArea * 120, c.gableArea * 120 * 1e-6) << c.name;
            std::vector<CPoint3d> base = Points(g.m_LastBaseLines[i]);
            ASSERT_EQ(base.size(), 2u) << c.name;
            EXPECT_NEAR(base[0].x, -500, 1e-9) << c.name;
            EXPECT_NEAR(base[1].x, 6500, 1e-9) << c.name;
            EXPECT_NEAR(base[0].y, wallY[i], 1e-9) << c.name;
            EXPECT_EQ(g.m_LastBaseLines[i]->m_Name, "Sketch Wall") << c.name;
        }

        // The fascia copy lies L + 2E + 20 further on.
        ASSERT_NE(g.m_LastFascias[0], nullptr) << c.name;
        ASSERT_NE(g.m_LastFascias[1], nullptr) << c.name;
        EXPECT_DOUBLE_EQ(g.m_LastFasciaShift, 9020) << c.name;
        const CBoundBox f0 = Box(g.m_LastFascias[0]), f1 = Box(g.m_LastFascias[1]);
        EXPECT_NEAR(f1.YMin - f0.YMin, 9020, 1e-6) << c.name;
        EXPECT_NEAR(f0.YMax, -500, 1e-6) << c.name;

        // Slab, profile, wall, base line, wall, base line, fascia, fascia;
        // one facet per outer slope, each looking up and out of the roof.
        EXPECT_EQ(g.m_LastRoof->GetNumElements(), 8) << c.name;
        ASSERT_EQ(g.m_LastRoof->GetFacetCount(), c.facets) << c.name;
        for (int i = 0; i < c.facets; ++i) {
            const RoofFacet& f = g.m_LastRoof->m_Facets[static_cast<size_t>(i)];
            EXPECT_EQ(f.m_FaceRef.ID, g.m_LastSlab->m_ID) << c.name;
            EXPECT_EQ(f.m_FaceRef.Index, (c.facets == 2 ? 0x10002 : 0x10004) + i) << c.name;
            EXPECT_GT(f.m_Normal.z, 0.0) << c.name << " facet " << i;
            EXPECT_LT(f.m_Normal.x * (i < c.facets / 2 ? 1 : -1), 0.0) << c.name << " facet " << i;
        }

        // One undo step takes the whole roof, parameters aside.
        doc.GetUndo()->Undo();
        EXPECT_EQ(Figures(), before) << c.name;
    }
}

TEST_F(RoofGableTest, RefusesAnAngleOfNinetyAndMore)
{
    struct Case {
        const char* name;
        int type;
        const char* angle;
        const char* angle2;
        int result;
        const char* message;
    };
    const Case cases[] = {
        {"gable at 90", CRoofGable::kGable, "90", "30", 1, "angle<=0"},
        {"gable at 120", CRoofGable::kGable, "120", "30", 1, "angle<=0"},
        {"gable at 89.9", CRoofGable::kGable, "89.9", "30", 0, nullptr},
        {"gable ignores angle 2", CRoofGable::kGable, "60", "95", 0, nullptr},
        {"mansard, angle 2 at 90", CRoofGable::kMansard, "60", "90", 1, "angle2<=0"},
        {"mansard, angle at 90 first", CRoofGable::kMansard, "90", "90", 1, "angle<=0"},
    };
    for (const Case& c : cases) {
        CRoofGable g;
        g.m_Type = c.type;
        g.m_Angle = c.angle;
        g.m_Angle2 = c.angle2;
        sink.texts.clear();
        const int before = Figures();
        EXPECT_EQ(g.Generate(&doc), c.result) << c.name;
        if (c.message) {
            ASSERT_EQ(sink.texts.size(), 1u) << c.name;
            EXPECT_EQ(sink.texts[0], c.message) << c.name;
            EXPECT_EQ(Figures(), before) << c.name;
            EXPECT_EQ(doc.m_UndoCollecting, 0) << c.name;
        } else {
            EXPECT_TRUE(sink.texts.empty()) << c.name;
            EXPECT_GT(Figures(), before) << c.name;
        }
    }
}

TEST_F(RoofGableTest, AlongXTurnsTheRoofAndSetsItBackOnThePlan)
{
    // The ridge along X: the same roof turned a quarter about Z and moved by
    // W along Y, so it covers x -500 .. 8500 and the gables stand at x 0 and
    // x 8000.
    CRoofGable g;
    g.m_AlongX = TRUE;
    ASSERT_EQ(g.Generate(&doc), 0);
    const CBoundBox slab = Box(g.m_LastSlab);
    EXPECT_NEAR(slab.XMin, -500, 1e-6);
    EXPECT_NEAR(slab.XMax, 8500, 1e-6);
    EXPECT_NEAR((slab.YMin + slab.YMax) / 2, 3000, 1e-6);
    const double wallX[2] = {0, 8000};
    for (int i = 0; i < 2; ++i) {
        const CBoundBox w = Box(g.m_LastWalls[i]->GetSolid());
        EXPECT_NEAR(std::min(std::fabs(w.XMin - wallX[i]), std::fabs(w.XMax - wallX[i])), 0, 1e-6) << i;
        EXPECT_NEAR(w.YMin, 0, 1e-6) << i;
        EXPECT_NEAR(w.YMax, 6000, 1e-6) << i;
    }
    const CBoundBox f0 = Box(g.m_LastFascias[0]), f1 = Box(g.m_LastFascias[1]);
    EXPECT_NEAR(f1.XMin - f0.XMin, 9020, 1e-6);
    for (const RoofFacet& f : g.m_LastRoof->m_Facets) EXPECT_NEAR(f.m_Normal.x, 0, 1e-9);
}

TEST(LeadingNumber, ReadsTheLongestLeadingDecimalNumber)
{
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"6000", 6000}, {" 12.5mm", 12.5}, {"-8000-2*500", -8000}, {"1e3", 1000}, {"2e", 2}, {".5", 0.5},
        {"abc", 0},     {"", 0},          {"0x10", 0},            {"-", 0},      {"inf", 0}, {"1e999", 0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.value) << c.text;
}

TEST_F(RoofGableTest, AFieldTypedAsAnExpressionIsWorkedOut)
{
    // A plain number (with or without a unit after it) is read as such;
    // anything more is the document's expression, so the walls stand where
    // the slab-length parameter says the roof ends.
    doc.AddParam("Span", "3000", nullptr, 0);
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {{"4000*2", 8000}, {"8000", 8000}, {"8000 ", 8000}, {"2*Span", 6000}, {" 12.5", 12.5}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(TextValue(&doc, c.text), c.value) << c.text;
}

}  // namespace

// The steel-tube rack: section texts split into numbers, and the default
// rack's parts against hand-computed sizes: uprights 40 x 25 x 500 with
// (500 - 200 - 8) / 50 -> 6 fixing holes, runners 500 long reaching 100
// behind, ties 525 - 2 * 25 - 2 * 2 = 471 long, 65 x 2 x 40 brackets.
#include "fabric_fixture.h"

#include "document/group.h"
#include "furniture/rack.h"
#include "history/parametr.h"
#include "materials/material_sort.h"

#include <algorithm>
#include <string>
#include <vector>

using fabric_fixture::Box;
using fabric_fixture::FabricTest;

TEST(RackSections, TextsSplitAtBlanksAndCrosses)
{
    struct Case {
        const char* text;
        std::vector<double> numbers;
    };
    const Case cases[] = {
        {"40 25", {40, 25}},  {"40x25", {40, 25}},       {"40 X 25", {40, 25}}, {" 40  x  25 ", {40, 25}},
        {"40", {40}},         {"", {}},                  {"40x25x2", {40, 25, 2}}, {"ax25", {0, 25}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitSection(c.text), c.numbers) << '"' << c.text << '"';
}

TEST_F(FabricTest, AChosenMaterialFillsNamePriceSectionAndWall)
{
    struct Case {
        const char* what;
        bool posts;
        const char* name;
        const char* size;
        float price;
        // What the fields then hold (the other member's stay as they were).
        const char* section;
        const char* wall;
        const char* priceText;
        bool refused;
    };
    const Case cases[] = {
        {"a rectangular tube for the uprights", true, "Труба профильная", "40x20x2", 10.4f, "40 x 20", "2", "10.4000",
         false},
        {"a square tube with a broken wall for the ties", false, "Труба квадратная", "20X20x1.5", 6.2f, "20 x 20",
         "1.5", "6.2000", false},
        {"blanks between the numbers", true, "Труба", "25 25 3", 7.0f, "25 x 25", "3", "7.0000", false},
        {"a round tube has two numbers only", true, "Труба круглая", "25x2", 7.3f, "40 25", "2", "", true},
        {"no size at all", false, "Лист", "", 1.0f, "25 25", " 2", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.texts.clear();
        CRack rack;
        CMaterialSort grade;
        grade.m_Name = c.name;
        grade.m_Size = c.size;
        grade.m_Price = c.price;
        EXPECT_EQ(rack.TakeMaterial(grade, c.posts), c.refused ? 1 : 0);
        const CString& section = c.posts ? rack.m_PostSection : rack.m_TieSection;
        const CString& wall = c.posts ? rack.m_PostWall : rack.m_TieWall;
        const CString& price = c.posts ? rack.m_PostPrice : rack.m_TiePrice;
        const CString& material = c.posts ? rack.m_PostMaterial : rack.m_TieMaterial;
        EXPECT_EQ(std::string(section.GetString()), c.section);
        EXPECT_EQ(std::string(wall.GetString()), c.wall);
        EXPECT_EQ(std::string(price.GetString()), c.priceText);
        EXPECT_EQ(std::string(material.GetString()), c.refused ? "Труба квадратная" : c.name);
        // The other member keeps its defaults.
        EXPECT_EQ(std::string((c.posts ? rack.m_TieSection : rack.m_PostSection).GetString()),
                  c.posts ? "25 25" : "40 25");
        if (c.refused) {
            ASSERT_EQ(sink.texts.size(), 1u);
            EXPECT_EQ(sink.texts[0], "Неверный формат сечения профиля\nДолжно быть 3 числа");
        } else {
            EXPECT_TRUE(sink.texts.empty());
        }
    }
    // A section taken from a grade builds: "40 x 20" is read as 40 and 20.
    CRack rack;
    CMaterialSort grade;
    grade.m_Name = "Труба профильная";
    grade.m_Size = "40x20x2";
    ASSERT_EQ(rack.TakeMaterial(grade, true), 0);
    EXPECT_EQ(rack.Generate(&doc), 0);
    EXPECT_DOUBLE_EQ(doc.GetParamByName(CPartID(), "A")->m_Value, 40.0);
    EXPECT_DOUBLE_EQ(doc.GetParamByName(CPartID(), "B")->m_Value, 20.0);
}

TEST_F(FabricTest, DefaultRackPartsAndHoles)
{
    CRack rack;
    rack.m_PostSection = "40x25";
    ASSERT_EQ(rack.Generate(&doc), 0);
    EXPECT_DOUBLE_EQ(doc.GetParamByName(CPartID(), "A")->m_Value, 40.0);
    EXPECT_DOUBLE_EQ(doc.GetParamByName(CPartID(), "B")->m_Value, 25.0);
    EXPECT_EQ(rack.m_FixingHoles, 6);
    ASSERT_EQ(rack.m_Uprights.size(), 2u);
    ASSERT_EQ(rack.m_Runners.size(), 2u);
    ASSERT_EQ(rack.m_Ties.size(), 1u);
    ASSERT_EQ(rack.m_Brackets.size(), 2u);
    ASSERT_EQ(rack.m_TieGroups.size(), 2u);
    EXPECT_EQ(rack.m_Pads.size(), 4u);

    // Each hole leaves its axis line, a bolt hole one in each wall: six
    // fixing holes and two bolt holes in each upright; a hole at each
    // runner end and two bolt holes.
    EXPECT_EQ(rack.m_Uprights[0]->GetContourCount(), 6 + 2 * 2);
    EXPECT_EQ(rack.m_Runners[0]->GetContourCount(), 1 + 1 + 2 * 2);
    EXPECT_EQ(rack.m_Brackets[0]->GetContourCount(), 2);
    // The fixing holes from 200 up every 50, centred on the 25 side.
    for (int i = 0; i < 6; ++i) {
        const CPoint3d* p = rack.m_Uprights[0]->GetContour(i)->GetPoint(0);
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p->z, 200 + 50 * i, 1e-6) << i;
        EXPECT_NEAR(p->y, 12.5, 1e-6) << i;
        EXPECT_NEAR(p->x, 40, 1e-6) << i;
    }

    struct Size {
        CSolid* part;
        double dx, dy, dz;
        const char* what;
    };
    const Size sizes[] = {
        {rack.m_Uprights[0], 40, 25, 500, "upright"},
        {rack.m_Runners[0], 500, 25, 40, "runner"},
    };
    for (const Size& s : sizes) {
        const CBoundBox b = Box(s.part);
        EXPECT_NEAR(b.XMax - b.XMin, s.dx, 1e-6) << s.what;
        EXPECT_NEAR(b.YMax - b.YMin, s.dy, 1e-6) << s.what;
        EXPECT_NEAR(b.ZMax - b.ZMin, s.dz, 1e-6) << s.what;
    }
    // The runner reaches 100 behind the upright; the second upright
    // stands W - B along Y.
    EXPECT_NEAR(Box(rack.m_Runners[0]).XMin, -100, 1e-6);
    EXPECT_NEAR(Box(rack.m_Uprights[1]).YMin, 500, 1e-6);
    // The pads stand centred under the runners' end holes, 50 in from
    // each end: 42 across, 14 high under the runner's underside at -40.
    const double padX[4] = {-50, 350, 350, -50}, padY[4] = {12.5, 12.5, 512.5, 512.5};
    for (int i = 0; i < 4; ++i) {
        const CBoundBox p = Box(rack.m_Pads[static_cast<size_t>(i)]);
        EXPECT_NEAR((p.XMin + p.XMax) / 2, padX[i], 1e-6) << i;
        EXPECT_NEAR((p.YMin + p.YMax) / 2, padY[i], 1e-6) << i;
        EXPECT_NEAR(p.XMax - p.XMin, 42, 1e-6) << i;
        EXPECT_NEAR(p.ZMin, -54, 1e-6) << i;
        EXPECT_NEAR(p.ZMax, -40, 1e-6) << i;
    }
    // The lower ties lie between the runners at their far bolt holes, the
    // upper ones between the uprights at their bolt holes.
    const CBoundBox lower = Box(rack.m_TieGroups[0]), upper = Box(rack.m_TieGroups[1]);
    EXPECT_NEAR(lower.YMin, 25, 1e-6);
    EXPECT_NEAR(lower.YMax, 500, 1e-6);
    EXPECT_LE(lower.ZMax, 1e-6);
    EXPECT_NEAR(upper.YMin, 25, 1e-6);
    EXPECT_NEAR(upper.YMax, 500, 1e-6);
    EXPECT_NEAR(upper.XMin, 0, 1e-6);
    EXPECT_NEAR(upper.XMax, 40, 1e-6);
    // The tie's length and the bracket's size, whichever way they lie.
    const CBoundBox t = Box(rack.m_Ties[0]);
    const double tieLong = std::max({t.XMax - t.XMin, t.YMax - t.YMin, t.ZMax - t.ZMin});
    EXPECT_NEAR(tieLong, 471, 1e-6);
    EXPECT_DOUBLE_EQ(doc.GetParamByName(CPartID(), "H2")->m_Value, 471.0);
    const CBoundBox k = Box(rack.m_Brackets[0]);
    std::vector<double> extents = {k.XMax - k.XMin, k.YMax - k.YMin, k.ZMax - k.ZMin};
    std::sort(extents.begin(), extents.end());
    EXPECT_NEAR(extents[0], 2, 1e-6);
    EXPECT_NEAR(extents[1], 40, 1e-6);
    EXPECT_NEAR(extents[2], 65, 1e-6);
}

TEST_F(FabricTest, RackRefusesASectionOfOneNumber)
{
    struct Case {
        const char* post;
        const char* tie;
        size_t uprights;
    };
    // A bad upright section builds nothing; a bad tie section stops after
    // the upright's fixing holes.
    for (const Case& c : {Case{"40", "25 25", 0}, Case{"40 25", "25", 1}}) {
        sink.texts.clear();
        CRack rack;
        rack.m_PostSection = c.post;
        rack.m_TieSection = c.tie;
        EXPECT_EQ(rack.Generate(&doc), 1) << c.post << " / " << c.tie;
        EXPECT_TRUE(sink.Saw("Неверный формат сечения профиля\nДолжно быть 2 числа")) << c.post << " / " << c.tie;
        EXPECT_EQ(rack.m_Uprights.size(), c.uprights) << c.post << " / " << c.tie;
    }
}

#include "../document/doc_fixture.h"

#include "curves/figures/linefig.h"
#include "document/vexodoc.h"
#include "furniture/facade.h"
#include "history/parametr.h"
#include "materials/technology.h"
#include "production/technology_report.h"
#include "solids/solid.h"

#include <gtest/gtest.h>

#include <string>

TEST(TechnologyReport, UnitPrices)
{
    const struct {
        int kind;
        double size;
        double price;
    } cases[] = {
        {CTechnology::kProfile, 0.8, 2.37 * 1.4},  // 3.318
        {CTechnology::kProfile, 1.5, 4.38 * 1.4},
        {CTechnology::kProfile, 2.0, 3.63 * 1.4},  // 5.082
        {CTechnology::kProfile, 0.8000001, 3.63 * 1.4},
        {CTechnology::kBoard, 16, 3.63 * 1.4},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(TechnologyUnitPrice(c.kind, c.size), c.price) << c.size;
    // 1 mm steel wire: 0.01 x 0.0314159 x 0.25 x 10 x 7.8 kg per metre at 3.63 / 5
    EXPECT_NEAR(TechnologyUnitPrice(CTechnology::kWire, 1.0), 0.0044476, 5e-8);
}

TEST(TechnologyReport, EmptyDocumentGivesZeroSums)
{
    CVexoDoc doc;
    const std::string empty = TechnologyReportText(&doc);
    EXPECT_EQ(empty,
              "======== Отчет по технологии =======\r\n"
              "Стоимость материала= 0.00\r\n"
              "Стоимость изготовления заготовок=0.000\r\n"
              "Стоимость гибки Проволоки=0.000\r\n"
              "Площадь Поверхности деталей=0.000м2\r\n"
              "Суммарная Длина заготовок= 0.00мм\r\n"
              "Суммарный Вес = 0.00кг\r\n"
              "Стоимость сборки =0.000\r\n"
              "Суммарная Стоимость  =0.000\r\n");

}

namespace {

class TechnologyReportDoc : public doctest::ActiveDocTest {};

CParametr Param(const char* name, double value) { return CParametr(0, name, value, FormatString("%g", value)); }

}  // namespace

// A wire and a sheet built in a document cost what their guides, diameter,
// thickness and depth give (hand-computed), and the report sums them: a
// 200 mm wire of 10 mm (0.2 m at 0.444756 the metre, x 1.1) and a 100 mm
// sheet of 3 mm, 50 deep (0.01 m2 x 0.5 x 3.63 x 1.4 x 1.2).
TEST_F(TechnologyReportDoc, WireAndSheetSolidsAreCosted)
{
    CParametr d = Param("d", 10), thick = Param("th", 3), depth = Param("dp", 50);
    CLineFig guide(CPoint3d(0, 0, 0), CPoint3d(200, 0, 0));
    CLineFig gener(CPoint3d(0, 0, 0), CPoint3d(100, 0, 0));
    auto* wire = new CSolid;
    auto* sheet = new CSolid;
    ASSERT_EQ(wire->CreateWire(&guide, &d, 0), 0);
    ASSERT_EQ(sheet->CreateSheet(&gener, &thick, &depth, 0, 0), 0);
    ASSERT_EQ(doc.AddFigure(wire, 0), 0);
    ASSERT_EQ(doc.AddFigure(sheet, 0), 0);

    const CTechnology& w = wire->m_Technology;
    EXPECT_EQ(w.m_Kind, CTechnology::kWire);
    EXPECT_NEAR(w.m_MaterialCost, 0.2 * 0.444756 * 1.1, 1e-6);
    EXPECT_NEAR(w.m_Area, 0.00628319, 1e-7);
    EXPECT_FLOAT_EQ(w.m_Length, 200.0f);
    EXPECT_FLOAT_EQ(w.m_BlankCost, 0.004f);
    EXPECT_EQ(w.m_Bends, 0);
    EXPECT_EQ(w.m_Operations.size(), 2u);
    const CTechnology& s = sheet->m_Technology;
    EXPECT_EQ(s.m_Kind, CTechnology::kProfile);
    EXPECT_NEAR(s.m_Area, 0.01, 1e-8);
    EXPECT_NEAR(s.m_MaterialCost, 0.01 * 0.5 * 5.082 * 1.2, 1e-7);
    EXPECT_FLOAT_EQ(s.m_BlankCost, 0.012f);

    const std::string report = TechnologyReportText(&doc);
    for (const char* line : {"Стоимость материала= 0.13\r\n", "Стоимость изготовления заготовок=0.016\r\n",
                             "Стоимость гибки Проволоки=0.000\r\n", "Площадь Поверхности деталей=0.016м2\r\n",
                             "Суммарная Длина заготовок=200.00мм\r\n", "Суммарная Стоимость  =0.144\r\n"})
        EXPECT_NE(report.find(line), std::string::npos) << line << report;

    // A rebuild from the wire's step recomputes without adding steps.
    CSolid again;
    ASSERT_EQ(again.CreateWire(&guide, &d, 0), 0);
    ASSERT_EQ(again.CreateWire(&guide, &d, 3), 0);
    EXPECT_EQ(again.m_Technology.m_Operations.size(), 2u);
}

// The facades of the document are reported by their area: a 600 x 800 and
// a 400 x 500 facade give 0.48 + 0.2 m2; a facade of another document and
// a document without facades add no line.
TEST_F(TechnologyReportDoc, FacadeAreaLine)
{
    const auto facade = [](CVexoDoc& d, double w, double h) {
        auto* f = new CFacadeFurniture;
        EXPECT_EQ(f->Generate(d.AddParamValue(w), d.AddParamValue(h), 0, 0), 0);
        EXPECT_EQ(d.AddFigure(f, 1), 0);
    };
    EXPECT_EQ(TechnologyReportText(&doc).find("Площадь фасадов"), std::string::npos);
    facade(doc, 600, 800);
    facade(doc, 400, 500);
    CVexoDoc other;
    facade(other, 1000, 1000);
    const std::string report = TechnologyReportText(&doc);
    EXPECT_NE(report.find("Площадь фасадов =0.680 м. кв\r\nСтоимость сборки =0.000\r\n"), std::string::npos)
        << report;
    EXPECT_NE(TechnologyReportText(&other).find("Площадь фасадов =1.000 м. кв\r\n"), std::string::npos);
}

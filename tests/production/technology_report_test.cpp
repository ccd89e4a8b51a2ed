#include "document/vexodoc.h"
#include "production/technology_report.h"
#include "materials/technology.h"

#include <gtest/gtest.h>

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

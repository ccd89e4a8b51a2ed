// The two cutting layouts drawn into a document: what lies on each layer,
// the counts written under the block's dimensions, the cost report with the
// parameter M, the failures that draw nothing, and one undo for all.
#include "annotation/dim_linear.h"
#include "annotation/text_multi.h"
#include "curves/figures/linefig.h"
#include "document/layer.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "production/cut_drawing.h"
#include "../document/doc_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class SheetCutDrawing : public doctest::ActiveDocTest {
protected:
    // The figures of a layer, in the order they were added.
    std::vector<CFigure*> OnLayer(const std::vector<CFigure*>& made, const char* name)
    {
        std::vector<CFigure*> out;
        DWORD number = 0;
        if (doc.FindLayer(name, number) != 0) return out;
        for (CFigure* f : made)
            if (f->m_Layer == number) out.push_back(f);
        return out;
    }
    template <class T>
    static std::vector<T*> Of(const std::vector<CFigure*>& figures)
    {
        std::vector<T*> out;
        for (CFigure* f : figures)
            if (auto* t = dynamic_cast<T*>(f)) out.push_back(t);
        return out;
    }
    static std::vector<std::string> UnderTexts(const std::vector<CFigure*>& figures)
    {
        std::vector<std::string> out;
        for (CDimension* d : Of<CDimension>(figures)) out.emplace_back(d->m_TextUnder.GetString());
        return out;
    }
    double M() { return doc.GetParamByName(CPartID(), "M") ? doc.EvalExpression("M") : -1; }
};

CSheetCutJob Blank(double w, double h, int count = 100)
{
    CSheetCutJob job;
    job.blankWidth = w;
    job.blankHeight = h;
    job.count = count;
    return job;
}

}  // namespace

// 500 x 400 on 3050 x 2030 with 5 between: upright 6 columns of 5 rows, turned
// 7 columns of 4 rows (rows of 505 in 2030, columns of 405 in 3050); neither
// leaves room for a strip. The sheet costs 3.05 x 2.03 x 23.76 = 147.11004.
TEST_F(SheetCutDrawing, BothLayoutsWithTheirCountsAndCosts)
{
    const DWORD layerBefore = doc.m_CurrentLayer;
    const int steps = doc.GetUndo()->GetNumSteps();
    const int figures = doc.m_Figures.GetSize();
    CSheetCutOutcome out;
    ASSERT_EQ(DrawSheetCutting(&doc, Blank(499.6, 400), &out), 0);
    EXPECT_EQ(doc.m_CurrentLayer, layerBefore);
    EXPECT_EQ(doc.GetUndo()->GetNumSteps(), steps + 1);

    const std::vector<CFigure*> v1 = OnLayer(out.made, kCutLayerUpright);
    const std::vector<CFigure*> v2 = OnLayer(out.made, kCutLayerTurned);
    // Sheet, 30 blanks; 2 + 3 dimensions; the report.
    EXPECT_EQ(Of<CLineFig>(v1).size(), 31u);
    EXPECT_EQ(Of<CDimension>(v1).size(), 5u);
    EXPECT_EQ(Of<CTextMulti>(v1).size(), 1u);
    EXPECT_EQ(Of<CLineFig>(v2).size(), 29u);
    EXPECT_EQ(v1.size() + v2.size(), out.made.size());
    // Under the first blank's dimensions: 6 columns, 5 rows; 7 and 4 turned.
    EXPECT_EQ(UnderTexts(v1), (std::vector<std::string>{"", "", "6 раз", "5 раз", ""}));
    EXPECT_EQ(UnderTexts(v2), (std::vector<std::string>{"", "", "7 раз", "4 раза", ""}));

    // The sheet measured below and to the right of it; the turned layout
    // stands 1.2 sheet heights higher.
    const std::vector<CDimension*> d1 = Of<CDimension>(v1), d2 = Of<CDimension>(v2);
    EXPECT_DOUBLE_EQ(d1[0]->GetValue(), 3050);
    EXPECT_NEAR(d1[0]->m_P[0].y, -2030 / 6.0, 1e-9);
    EXPECT_DOUBLE_EQ(d1[1]->GetValue(), 2030);
    EXPECT_NEAR(d1[1]->m_P[0].x, 3355, 1e-9);
    EXPECT_NEAR(d2[0]->m_P[0].y, 2436 - 2030 * 0.125, 1e-9);
    // The first blank 500 wide, 400 high (rounded up from 499.6); the used
    // width runs to the right edge of the sixth column: 5 x 505 + 500.
    EXPECT_DOUBLE_EQ(d1[2]->GetValue(), 500);
    EXPECT_DOUBLE_EQ(d1[3]->GetValue(), 400);
    EXPECT_DOUBLE_EQ(d1[4]->GetValue(), 3025);
    EXPECT_DOUBLE_EQ(d2[2]->GetValue(), 400);
    EXPECT_DOUBLE_EQ(d2[3]->GetValue(), 500);
    CLineFig* turnedSheet = Of<CLineFig>(v2).front();
    EXPECT_DOUBLE_EQ(turnedSheet->GetPoint(0)->y, 2436);

    // 30 and 28 blanks fall short of 100: the whole sheet over the count.
    EXPECT_NE(out.reportUpright.find("ПВХ белый\nСтоимость 1м2=23.7600\n"), std::string::npos) << out.reportUpright;
    EXPECT_NE(out.reportUpright.find("Стоимость всего листа=147.1100\n 30 деталей из листа\n"
                                     "Стоимость Материала для одной детали  M= 4.9037\n"),
              std::string::npos)
        << out.reportUpright;
    EXPECT_NE(out.reportTurned.find(" 28 деталей из листа\nСтоимость Материала для одной детали M= 5.2539\n"),
              std::string::npos)
        << out.reportTurned;
    // M is the last layout's; the product (M + 0.4) x 1.2.
    EXPECT_NEAR(M(), 5.2539, 1e-12);
    EXPECT_NEAR(out.productCost, 6.78468, 1e-9);
    EXPECT_NE(out.reportTurned.find("Стоимость Изделия=(M+0.4)*1.2=  6.7847\n"), std::string::npos)
        << out.reportTurned;
    EXPECT_EQ(std::string(Of<CTextMulti>(v1).front()->m_Text.GetString()), out.reportUpright);

    // One undo takes both layouts away.
    doc.GetUndo()->Undo();
    EXPECT_EQ(doc.m_Figures.GetSize(), figures);
}

// Twelve wanted: three columns of five are enough, and the blank's share is
// the used piece, 2030 high and 1510 wide (2 x 505 + 500).
TEST_F(SheetCutDrawing, AFewBlanksPayForTheUsedPieceOnly)
{
    CSheetCutOutcome out;
    ASSERT_EQ(DrawSheetCutting(&doc, Blank(500, 400, 12), &out), 0);
    EXPECT_EQ(out.upright.columns, 3);
    EXPECT_EQ(UnderTexts(OnLayer(out.made, kCutLayerUpright))[2], "3 раза");
    // 1510 x 2030 mm = 3.0653 m2 at 23.76
    EXPECT_NE(out.reportUpright.find("Стоимость куска 2030x1510=72.8315\n"), std::string::npos) << out.reportUpright;
    EXPECT_NEAR(out.upright.materialCost, 3.0653 * 23.76 / 12, 1e-9);
}

TEST_F(SheetCutDrawing, WhatEachFailureDrawsAndSays)
{
    const struct {
        const char* what;
        double w, h;
        const char* sheet;
        int result;
        size_t upright, turned;  // figures on each layer
        const char* message;
    } cases[] = {
        {"the sheet size letters read alike", 500, 400, "3050х2030", 0, 37, 35, nullptr},
        {"one number", 500, 400, "3050", 1, 0, 0, "Неправильный формат габаритов Листа!"},
        {"larger than the sheet", 4000, 2500, "3050 2030", 1, 0, 0, "Габариты заготовки больше листа!"},
        {"a straight line", 500, 0, "3050 2030", 1, 0, 0, "Заготовка не имеет размеров!"},
        // 19 rows of one column; turned it is longer than the sheet is high.
        {"fits upright only", 2500, 100, "3050 2030", 2, 1 + 2 + 19 + 3 + 1, 0, nullptr},
        // Upright it is higher than the sheet: only the sheet and its size.
        // Turned: 19 rows of 105 in 2030 (a 20th would end at 2095), one
        // column; the strip right of it has no row of upright 2100s.
        {"fits turned only", 100, 2100, "3050 2030", 0, 3, 1 + 2 + 19 + 3 + 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sink.texts.clear();
        const int figures = doc.m_Figures.GetSize();
        const int steps = doc.GetUndo()->GetNumSteps();
        CSheetCutJob job = Blank(c.w, c.h);
        job.sheetSize = c.sheet;
        CSheetCutOutcome out;
        EXPECT_EQ(DrawSheetCutting(&doc, job, &out), c.result);
        EXPECT_EQ(OnLayer(out.made, kCutLayerUpright).size(), c.upright);
        EXPECT_EQ(OnLayer(out.made, kCutLayerTurned).size(), c.turned);
        EXPECT_EQ(doc.m_Figures.GetSize(), figures + static_cast<int>(out.made.size()));
        EXPECT_EQ(doc.GetUndo()->GetNumSteps(), steps + (out.made.empty() ? 0 : 1));
        if (c.message) EXPECT_TRUE(sink.Saw(c.message));
        else EXPECT_TRUE(sink.texts.empty()) << sink.texts.front();
    }
}

// No two sizes are written over each other. The texts stand centred on their
// lines; two horizontal dimensions whose texts (allowed W / 8 each side of
// the centre, far more than four or five digits need) share some width
// keep their lines H / 10 apart, room for a text with one under it at the
// sizes a fitted view shows. Upright, the used width (3025 for 500 x 400)
// once stood in the gap between the layouts on the turned sheet's 3050.
TEST_F(SheetCutDrawing, NoTwoSizesAreWrittenOverEachOther)
{
    const double W = 3050, H = 2030;
    const struct {
        double w, h;
        int count;
    } cases[] = {{500, 400, 100}, {500, 400, 12}, {1000, 700, 100}, {300, 300, 100}, {2500, 100, 100}, {100, 2100, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + ", " + std::to_string(c.count));
        CSheetCutOutcome out;
        ASSERT_NE(DrawSheetCutting(&doc, Blank(c.w, c.h, c.count), &out), 1);
        std::vector<CDimension*> across;
        for (CDimension* d : Of<CDimension>(out.made))
            if (dynamic_cast<CDimensionHor*>(d)) across.push_back(d);
        ASSERT_GE(across.size(), 2u);
        for (size_t i = 0; i < across.size(); ++i)
            for (size_t j = i + 1; j < across.size(); ++j) {
                const CDimension* a = across[i];
                const CDimension* b = across[j];
                if (std::fabs(a->m_P[6].x - b->m_P[6].x) >= W / 4) continue;
                EXPECT_GE(std::fabs(a->m_P[0].y - b->m_P[0].y), H / 10)
                    << a->GetValue() << " at y = " << a->m_P[0].y << ", " << b->GetValue() << " at y = " << b->m_P[0].y;
            }
    }
}

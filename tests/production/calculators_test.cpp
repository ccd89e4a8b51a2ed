#include "production/calculators.h"

#include <gtest/gtest.h>

TEST(BoxUnwrap, WholeAndHalfPatterns)
{
    const struct {
        bool half;
        double length, height;
        std::vector<double> foldsX;
    } cases[] = {
        // e = trunc(2 + 287 / 2) = 145; F = 30 + 570 + 760 + 8; G = 290 + 190
        {false, 1368, 480, {30, 412, 699, 1081}},
        // F = 30 + 285 + 380 + 4
        {true, 699, 480, {30, 412}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.half);
        CBoxUnwrapInput in;
        in.half = c.half;
        const CBoxUnwrapResult r = ComputeBoxUnwrap(in);
        EXPECT_EQ(r.flap, 145);
        EXPECT_EQ(r.length, c.length);
        EXPECT_EQ(r.height, c.height);
        EXPECT_EQ(r.foldsX, c.foldsX);
        EXPECT_EQ(r.foldsY, (std::vector<double>{145, 335}));
        EXPECT_DOUBLE_EQ(r.area, c.length * c.height / 1e6);
        EXPECT_EQ(r.layerName, "Коробка 380 X 285 X 190");
    }
    EXPECT_EQ(ComputeBoxUnwrap({}).areaText, "Площадь Заготовки S= 0.657 м2.");
}

TEST(SheetCutting, SizesAndLabels)
{
    for (const char* text : {"3050 2030", "3050x2030", "3050X2030", "3050х2030", "3050Х2030", " 3050  x 2030"}) {
        SCOPED_TRACE(text);
        double w = 0, h = 0;
        ASSERT_TRUE(ParseSheetSize(text, w, h));
        EXPECT_EQ(w, 3050);
        EXPECT_EQ(h, 2030);
    }
    double w = 0, h = 0;
    EXPECT_FALSE(ParseSheetSize("3050", w, h));
    EXPECT_FALSE(ParseSheetSize("", w, h));

    const struct {
        int n;
        const char* label;
    } labels[] = {{1, ""}, {2, "2 раза"}, {4, "4 раза"}, {5, "5 раз"}, {6, "6 раз"}, {0, ""}};
    for (const auto& l : labels) EXPECT_EQ(CutCountLabel(l.n), l.label);
}

TEST(SheetCutting, Layouts)
{
    const struct {
        const char* what;
        double bw, bh, W, H;
        int count;
        bool turned;
        bool drawn;
        int columns, rows, total;
    } cases[] = {
        // rows floor(2030 / 405) = 5, columns floor(3050 / 505) = 6
        {"500 x 400", 500, 400, 3050, 2030, 100, false, true, 6, 5, 30},
        // floor(2020 / 405) = 4, and 4 x 405 + 400 = 2020 still fits
        {"sheet height 2020", 500, 400, 3050, 2020, 100, false, true, 6, 5, 30},
        // ceil(12 / 5) = 3 columns; 15 >= 12, no strips
        {"N 12", 500, 400, 3050, 2030, 12, false, true, 3, 5, 15},
        // rounded up: 499.2 x 399.1 is 500 x 400
        {"rounded up", 499.2, 399.1, 3050, 2030, 12, false, true, 3, 5, 15},
        // turned: rows of 500 + 5 in 2030: 4; columns of 405 in 3050: 7 (7 x 405 + 400 = 3235 > 3050)
        {"turned", 500, 400, 3050, 2030, 100, true, true, 7, 4, 28},
        // 2500 x 100: upright 19 rows of one column; turned it does not fit
        {"long blank upright", 2500, 100, 3050, 2030, 19, false, true, 1, 19, 19},
        {"long blank turned", 2500, 100, 3050, 2030, 19, true, false, 0, 0, 0},
        // Fits only turned: the upright block stays empty, nothing divides by 0.
        {"only turned", 100, 2100, 3050, 2030, 10, false, false, 0, 0, 0},
        {"zero blank", 0, 100, 3050, 2030, 10, false, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CCutInput in;
        in.blankWidth = c.bw;
        in.blankHeight = c.bh;
        in.sheetWidth = c.W;
        in.sheetHeight = c.H;
        in.count = c.count;
        in.pricePerM2 = 10;
        const CCutLayout lay = ComputeCutLayout(in, c.turned);
        EXPECT_EQ(lay.drawn, c.drawn);
        EXPECT_EQ(lay.columns, c.columns);
        EXPECT_EQ(lay.rows, c.rows);
        EXPECT_EQ(lay.total, c.total);
        EXPECT_EQ(static_cast<int>(lay.blanks.size()), c.total);
        for (const CCutRect& r : lay.blanks) {
            EXPECT_LE(r.x + r.width, c.W);
            EXPECT_LE(r.y + r.height, c.H);
        }
    }
}

TEST(SheetCutting, StripsOfTurnedBlanksAndCosts)
{
    // 500 x 400 with N 100 leaves 3050 - 3025 = 25 on the right and
    // 2030 - 2020 = 10 above: no strip. A 700 x 400 blank: 4 columns of 705
    // (used 2815), 5 rows; right strip 3050 - 2815 = 235 < 400: none; above
    // 10 < 700: none. So T = 20 < N and M is the whole sheet over T.
    CCutInput in;
    in.blankWidth = 700;
    in.blankHeight = 400;
    in.pricePerM2 = 20;
    CCutLayout lay = ComputeCutLayout(in, false);
    EXPECT_EQ(lay.total, 20);
    EXPECT_NEAR(lay.sheetCost, 3.05 * 2.03 * 20, 1e-9);
    EXPECT_NEAR(lay.materialCost, 3.05 * 2.03 * 20 / 20, 1e-9);
    EXPECT_EQ(CutReportLines(in, lay, false),
              "\nСтоимость 1м2=20.0000\nСтоимость всего листа=123.8300\n 20 деталей из листа\n"
              "Стоимость Материала для одной детали  M= 6.1915\n");

    // 600 x 900 with N 20 on 3050 x 2500: rows 2 (2 x 905 + 900 = 2710 > 2500),
    // columns 5 (5 x 605 + 600 > 3050), used 3020 x 1805. Above: 695 >= 600,
    // so turned 900 x 600 blanks: floor(3020 / 905) = 3 columns,
    // floor(695 / 605) = 1 row at y = 1810. Right: 30 < 900, none.
    in = CCutInput();
    in.blankWidth = 600;
    in.blankHeight = 900;
    in.sheetHeight = 2500;
    in.count = 20;
    in.pricePerM2 = 10;
    lay = ComputeCutLayout(in, false);
    EXPECT_EQ(lay.columns, 5);
    EXPECT_EQ(lay.rows, 2);
    EXPECT_EQ(lay.countAbove, 3);
    EXPECT_EQ(lay.countRight, 0);
    EXPECT_EQ(lay.total, 13);
    ASSERT_EQ(lay.blanks.size(), 13u);
    EXPECT_EQ(lay.blanks[2].x, 1810);
    EXPECT_EQ(lay.blanks[2].y, 1810);
    EXPECT_EQ(lay.blanks[2].width, 900);

    // T >= N: the used piece up to the last blank's right edge over N.
    in = CCutInput();
    in.blankWidth = 500;
    in.blankHeight = 400;
    in.count = 12;
    in.pricePerM2 = 10;
    lay = ComputeCutLayout(in, false);
    EXPECT_EQ(lay.usedLength, 1510);  // 2 x 505 + 500
    EXPECT_NEAR(lay.pieceCost, 1.51 * 2.03 * 10, 1e-9);
    EXPECT_NEAR(lay.materialCost, 1.51 * 2.03 * 10 / 12, 1e-9);
}

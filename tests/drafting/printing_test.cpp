// Printing a drawing: pages and their strips, line pens on paper and on
// screen, fitting onto one page, and the preview's drag steps.
#include "drafting/print_layout.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Printing, PagesAreStripsOfThePaperHeight)
{
    struct Case {
        double ymin, ymax, scale;
        int paper, pages;
    };
    const Case cases[] = {
        {0, 600, 1.0, 29700, 3},     // 600 mm at scale 1 on A4 portrait
        {0, 297, 1.0, 29700, 1},     // exactly one page
        {-100, 200, 1.0, 29700, 2},  // 300 mm
        {0, 600, 0.5, 29700, 2},     // 300 mm at half scale
        {0, 1000, 1.0, 21000, 5},    // landscape A4 strips of 210
        {0, 0, 1.0, 29700, 1},       // nothing to print is still a page
        {0, 600, 0.0, 29700, 1},     // no scale
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintPageCount(c.ymin, c.ymax, c.scale, c.paper), c.pages) << c.ymax << " " << c.scale;
}

TEST(Printing, EachPageShowsTheStripBelowThePreviousOne)
{
    double x1, y1, x2, y2, x3, y3;
    PrintPageOffsets(5, 10, 297, 29700, 1, x1, y1);
    PrintPageOffsets(5, 10, 297, 29700, 2, x2, y2);
    PrintPageOffsets(5, 10, 297, 29700, 3, x3, y3);
    EXPECT_EQ(x1, 5);
    EXPECT_EQ(y1, 10 - 297);
    EXPECT_EQ(x2, 5);
    EXPECT_EQ(y2, y1 - 297);
    EXPECT_EQ(y3, y2 - 297);
}

TEST(Printing, LinePens)
{
    struct Case {
        CPrintOptions options;
        CLinePenRequest request;
        int width;
        bool deviceWidth;
        COLORREF colour;
        int style;
    };
    const auto req = [](int style, int width, COLORREF c, bool printing, int dpi = 600, bool hi = false,
                        COLORREF back = 0xFFFFFF) {
        CLinePenRequest r;
        r.style = style;
        r.width = width;
        r.colour = c;
        r.printing = printing;
        r.printerDpiY = dpi;
        r.highlighted = hi;
        r.background = back;
        return r;
    };
    CPrintOptions constant;
    CPrintOptions own;
    own.colorVar = 1;
    own.thicknessVar = 1;
    CPrintOptions mixed;
    mixed.thicknessVar = 2;
    const Case cases[] = {
        // A constant line at 600 dpi: 600 x 0.015 x 60 / 100 = 5.4 -> 5 dots.
        {constant, req(0, 3, RGB(1, 2, 3), true), 5, true, RGB(0, 0, 0), 0},
        // At 300 dpi: 2.7 -> 2.
        {constant, req(0, 3, RGB(1, 2, 3), true, 300), 2, true, RGB(0, 0, 0), 0},
        // The line's own width: 9 x 3 = 27 dots, its own colour.
        {own, req(0, 3, RGB(1, 2, 3), true), 27, true, RGB(1, 2, 3), 0},
        // Mixed: a line without a width takes the constant one.
        {mixed, req(0, 0, RGB(1, 2, 3), true), 5, true, RGB(0, 0, 0), 0},
        {mixed, req(0, 2, RGB(1, 2, 3), true), 18, true, RGB(0, 0, 0), 0},
        // On screen a solid line is 4 logical units a unit of width.
        {constant, req(0, 3, RGB(1, 2, 3), false), 12, false, RGB(0, 0, 0), 0},
        // Thin and dashed lines stay hairlines.
        {constant, req(-1, 3, RGB(1, 2, 3), true), 0, false, RGB(0, 0, 0), 0},
        {constant, req(1, 3, RGB(1, 2, 3), true), 0, false, RGB(0, 0, 0), 1},
        {constant, req(0, -1, RGB(1, 2, 3), true), 0, false, RGB(0, 0, 0), 0},
        // Constant colour: white on black, red when highlighted.
        {constant, req(0, 0, RGB(1, 2, 3), false, 600, false, 0), 0, false, RGB(255, 255, 255), 0},
        {constant, req(0, 0, RGB(1, 2, 3), false, 600, true), 0, false, RGB(255, 0, 0), 0},
        // The own colour highlighted: XOR the background.
        {own, req(0, 0, RGB(1, 2, 3), false, 600, true), 0, false, RGB(254, 253, 252), 0},
    };
    for (const Case& c : cases) {
        const CLinePen pen = ChooseLinePen(c.request, c.options);
        EXPECT_EQ(pen.width, c.width) << c.request.style << " " << c.request.width;
        EXPECT_EQ(pen.deviceWidth, c.deviceWidth);
        EXPECT_EQ(pen.colour, c.colour);
        EXPECT_EQ(pen.style, c.style);
    }
}

TEST(Printing, AutoFitsTheDrawingOntoOnePage)
{
    CPrintFit fit;
    // A landscape A3 sheet on an A4 landscape page.
    ASSERT_TRUE(FitDrawingToPage(0, 420, 0, 297, 297, 210, fit));
    EXPECT_NEAR(fit.scale, std::min(210.0 / 297.0, 297.0 / 420.0), 1e-12);
    EXPECT_NEAR(fit.scale, 0.7071, 1e-4);
    EXPECT_EQ(fit.originX, 0);
    EXPECT_EQ(fit.originY, 210 - 297);
    ASSERT_TRUE(FitDrawingToPage(-50, 50, 10, 30, 210, 297, fit));
    EXPECT_DOUBLE_EQ(fit.scale, 2.1);
    EXPECT_EQ(fit.originX, 50);
    EXPECT_EQ(fit.originY, 267);
    EXPECT_FALSE(FitDrawingToPage(0, 0, 0, 10, 210, 297, fit));
}

// Whether a drawing stays within the page's width at a print scale and
// origin: an A3 sheet at scale 1 on A4 loses 123 mm on the right, fitted it
// does not.
TEST(Printing, DrawingsWiderThanThePageAreSeen)
{
    struct Case {
        double xmin, xmax, scale, originX;
        int horz;
        bool fits;
    } cases[] = {
        {0, 420, 1.0, 0, 297, false},
        {0, 420, 297.0 / 420.0, 0, 297, true},
        {0, 297.3, 1.0, 0, 297, true},
        {0, 200, 1.0, -10, 297, false},
        {-50, 50, 2.0, 50, 210, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DrawingFitsPageWidth(c.xmin, c.xmax, c.scale, c.originX, c.horz), c.fits)
            << c.xmin << ".." << c.xmax << " at " << c.scale;
}

TEST(Printing, PreviewDrags)
{
    double s = 1.0, ox = 0, oy = 0;
    // Dragging up by 50 pixels: b = 0.25, the scale 0.5, the origin by 50.
    ASSERT_TRUE(PreviewZoomDrag(s, ox, oy, 50));
    EXPECT_DOUBLE_EQ(s, 0.5);
    EXPECT_DOUBLE_EQ(ox, 50);
    EXPECT_DOUBLE_EQ(oy, -50);
    // A step that would leave no scale is refused.
    EXPECT_FALSE(PreviewZoomDrag(s, ox, oy, 100));
    EXPECT_FALSE(PreviewZoomDrag(s, ox, oy, 300));
    EXPECT_DOUBLE_EQ(s, 0.5);
    // One pixel of a 210 mm page shown 420 pixels wide, at scale 0.5: 1 mm.
    ox = oy = 0;
    PreviewPan(ox, oy, 0.5, 1, -2, 210, 297, 420, 594);
    EXPECT_DOUBLE_EQ(ox, 1.0);
    EXPECT_DOUBLE_EQ(oy, -2.0);
}

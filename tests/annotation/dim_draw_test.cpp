// How dimensions draw on 2D views and sheets, through a recording canvas:
// arrow heads and their tails, the turn and height of the text, the second
// line under the dimension line.
#include "annotation/dim_draw.h"
#include "annotation/dimension.h"
#include "document/draw_options.h"
#include "support/recording_canvas.h"

#include <gtest/gtest.h>

namespace {

// Drawing options set for one test and put back after it.
class DraftOptionsScope {
public:
    explicit DraftOptionsScope(const CDraftOptions& o) : m_Old(GetDraftOptions()) { SetDraftOptions(o); }
    ~DraftOptionsScope() { SetDraftOptions(m_Old); }

private:
    CDraftOptions m_Old;
};

}  // namespace

TEST(DimensionDrawing, ArrowHeadsAndTails)
{
    // A printing canvas at 10 logical units per mm: the arrow is the option's
    // 4 mm, two heads need 2L + L/3 = 9.33 mm between the points.
    struct Case {
        const char* name;
        double toX;
        int kind;
        bool outside;
        size_t shapes;
        std::vector<CPoint> first;  // the first shape's points
    };
    const std::vector<Case> cases = {
        {"long, filled head inside", 20, 1, true, 1, {{160, 5}, {200, 0}, {160, -5}}},
        {"short: tail of L + L/3 then the head from outside", 8, 1, true, 2, {{133, 0}, {80, 0}}},
        {"short without the outside flag keeps the head inside", 8, 1, false, 1, {{40, 5}, {80, 0}, {40, -5}}},
        {"kind 0 draws neither head nor tail", 8, 0, true, 0, {}},
        {"reversed triangle across the tip", 20, 4, true, 1, {{200, -24}, {200, 24}, {160, 0}}},
        {"tick through the tip", 20, 3, true, 1, {{214, 14}, {186, -14}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingCanvas canvas;
        canvas.printing = true;
        CDimension d;
        d.DrawArrow2D(canvas, nullptr, 0, 0, 10, CPoint3d(0, 0, 0), CPoint3d(c.toX, 0, 0), c.kind, c.outside);
        ASSERT_EQ(canvas.lines.size(), c.shapes);
        if (c.shapes == 0) continue;
        EXPECT_EQ(canvas.lines[0].points, c.first);
    }
    // On a screen without a 2D view the head is a fifth as long.
    RecordingCanvas screen;
    CDimension d;
    d.DrawArrow2D(screen, nullptr, 0, 0, 10, CPoint3d(0, 0, 0), CPoint3d(20, 0, 0), 1, true);
    ASSERT_EQ(screen.lines.size(), 1u);
    EXPECT_EQ(screen.lines[0].points.front(), CPoint(192, 1));
}

TEST(DimensionDrawing, TextQuadrantAndTurn)
{
    struct Case {
        double dx, dy;
        bool flip;
        int quadrant, escapement;
    };
    const Case cases[] = {
        {1, 0, false, 1, 0},        {0, -1, false, 3, -900},   {0, 1, false, 1, -900},
        {-1, 0, false, 2, 0},       {0.6, 0.8, false, 1, -530}, {0.6, -0.8, false, 4, 530},
        {-0.6, -0.8, false, 3, -530}, {-0.6, 0.8, false, 2, 530}, {0, -1, true, 3, 900},
    };
    for (const Case& c : cases) {
        const DimensionTextAngle a = GetDimensionTextAngle(c.dx, c.dy, c.flip);
        EXPECT_EQ(a.quadrant, c.quadrant) << c.dx << "," << c.dy;
        EXPECT_EQ(a.escapement, c.escapement) << c.dx << "," << c.dy;
    }
}

TEST(DimensionDrawing, FontHeightAndTextUnderTheLine)
{
    struct Case {
        int autoHeight;
        unsigned own;
        double k2;
        int font;  // 0: nothing written
    };
    const Case cases[] = {
        {1, 500, 1, 50}, {0, 5, 1, 10}, {0, 500, 1, 0}, {0, 1, 1, 2}, {0, 1, 0.5, 0}, {0, 400, 1, 800},
    };
    for (const Case& c : cases) {
        CDraftOptions o;
        o.heightTextDimensAuto = c.autoHeight;
        DraftOptionsScope scope(o);
        RecordingCanvas canvas;
        CDimension d;
        d.m_TextHeight = c.own;
        d.m_Value = 30;
        d.m_P[1] = CPoint3d(30, 0, 0);
        d.m_P[6] = CPoint3d(15, 0, 0);
        d.m_TextUnder = "a";
        d.DrawText2D(canvas, nullptr, 0, 0, 10, c.k2, CPoint3d(1, 0, 0), RGB(0, 0, 0));
        EXPECT_EQ(DimensionFontHeight(c.own, c.k2), c.font);
        if (c.font == 0) {
            EXPECT_TRUE(canvas.texts.empty());
            continue;
        }
        // The value, then a one-character second line under it.
        ASSERT_EQ(canvas.texts.size(), 2u);
        EXPECT_EQ(canvas.texts[0].text, "30");
        EXPECT_EQ(canvas.texts[0].height, c.font);
        EXPECT_EQ(canvas.texts[0].face, "isocpeur");
        EXPECT_EQ(canvas.texts[1].text, "a");
        EXPECT_LT(canvas.texts[1].y, canvas.texts[0].y);
    }
}

TEST(DimensionDrawing, LineStraightDownReadsUpTheLine)
{
    RecordingCanvas canvas;
    CDimension d;
    d.m_Value = 20;
    d.m_P[0] = CPoint3d(0, 20, 0);
    d.m_P[6] = CPoint3d(0, 10, 0);
    d.DrawText2D(canvas, nullptr, 0, 0, 10, 10, CPoint3d(0, -1, 0), RGB(0, 0, 0));
    ASSERT_EQ(canvas.texts.size(), 1u);
    // The canvas turns counter-clockwise: up the page, left of the line.
    EXPECT_EQ(canvas.texts[0].escapement, 900);
    EXPECT_LT(canvas.texts[0].x, 0);
    EXPECT_LT(canvas.texts[0].y, 100);
}

TEST(DimensionDrawing, SymbolsPrefixAndSuffixAreWrittenInTurn)
{
    RecordingCanvas canvas;
    CDimension d;
    d.m_Value = 50;
    d.m_ValueKind = 1;
    d.m_Prefix = "2x";
    d.m_Suffix = "мм";
    d.m_P[1] = CPoint3d(50, 0, 0);
    d.m_P[6] = CPoint3d(25, 0, 0);
    d.DrawText2D(canvas, nullptr, 0, 0, 10, 10, CPoint3d(1, 0, 0), RGB(0, 0, 0));
    std::vector<std::string> pieces;
    for (const RecordedText& t : canvas.texts) pieces.push_back(t.text);
    EXPECT_EQ(pieces, (std::vector<std::string>{"2x ", "\xC3\x98", "50", " мм"}));
    for (size_t i = 1; i < canvas.texts.size(); ++i) EXPECT_GT(canvas.texts[i].x, canvas.texts[i - 1].x);
}

// The multi-line text: corners ordered into its rectangle, the alignment
// in the flags' low bits, its record (the figure part twice, then the two
// bytes), the lines it breaks into, where each line is written, and the
// corners dragged.
#include "annotation/text_multi.h"
#include "document/draw_options.h"
#include "record_fixtures/bytes.h"
#include "support/recording_canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using fixtures::Writer;

namespace {

void FigurePart(Writer& w, const std::string& name)
{
    w.w(26).dw(7).dw(0).dw(0).dw(CFigure::kDefaultColor).str(name);
    w.d(0).d(0).d(0);
    w.b(0);
    for (int i = 0; i < 10; ++i) w.w(0);
    for (double v : {0., 0., 0., 1., 0., 0., 0., 1., 0., 0., 0., 1.}) w.d(v);
    w.b(0).w(0).w(0);
}

struct OwnHeight {
    OwnHeight()
    {
        CDraftOptions o;
        o.heightTextDimensAuto = 0;
        SetDraftOptions(o);
    }
    ~OwnHeight() { SetDraftOptions(CDraftOptions()); }
};

}  // namespace

TEST(MultiLineText, CornersAlignmentAndFlags)
{
    CTextMulti t("a", CPoint3d(10, 5, 3), CPoint3d(0, 20, 7), 4);
    EXPECT_EQ(t.m_Point.x, 0.0);
    EXPECT_EQ(t.m_Point.y, 5.0);
    EXPECT_EQ(t.m_Point.z, 0.0);
    EXPECT_EQ(t.m_PointEnd.x, 10.0);
    EXPECT_EQ(t.m_PointEnd.y, 20.0);
    EXPECT_EQ(t.m_PointEnd.z, 0.0);
    EXPECT_EQ(t.m_nFlags, 0x50);
    EXPECT_EQ(t.m_nAngle, 0);
    EXPECT_EQ(t.m_fHeight, 4.0f);
    // Right, centre, left: the low four bits, word break and tabs kept.
    for (auto [align, flags] : {std::pair{2, 0x52}, {1, 0x51}, {0, 0x50}}) {
        t.SetFrom("b", 12, "Arial", align, 2, true);
        EXPECT_EQ(t.m_nFlags, flags) << align;
        EXPECT_EQ(t.GetHAlign(), align);
    }
    EXPECT_EQ(t.m_Text, "b");
    EXPECT_EQ(t.m_fHeight, 12.0f);
    EXPECT_EQ(t.m_FontName, "Arial");
    EXPECT_EQ(t.m_nVAlign, 2);
    EXPECT_EQ(t.m_bFrame, 1);
    // A multi-line text is a text: the text commands find it.
    EXPECT_TRUE(t.IsKindOf(RUNTIME_CLASS(CText)));
}

TEST(MultiLineText, RecordHoldsTheFigurePartTwice)
{
    CTextMulti t("L1\nL2", CPoint3d(0, 0, 0), CPoint3d(40, 20, 0), 5);
    t.m_ID = 7;
    t.m_Name = "Text 7";
    t.SetFrom("L1\nL2", 5, "isocpeur", 2, 1, true);
    Writer w;
    FigurePart(w, "Text 7");
    FigurePart(w, "Text 7");
    w.str("L1\nL2").d(0).d(0).d(0).d(40).d(20).d(0).str("isocpeur").f(5.0f).i32(0).i32(0x52).i32(0).b(0).b(0).f(0.0f);
    w.b(1).b(1);
    const auto bytes = fixtures::Store([&](CArchive& ar) { t.Serialize(ar); });
    EXPECT_EQ(bytes, w.bytes());

    CTextMulti back;
    fixtures::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.m_Text, "L1\nL2");
    EXPECT_EQ(back.GetHAlign(), 2);
    EXPECT_EQ(back.m_nVAlign, 1);
    EXPECT_EQ(back.m_bFrame, 1);
    EXPECT_EQ(back.m_PointEnd.x, 40.0);
    EXPECT_EQ(fixtures::Store([&](CArchive& ar) { back.Serialize(ar); }), bytes);

    for (size_t cut : {bytes.size() - 1, bytes.size() - 2, size_t{200}}) {
        fixtures::Bytes part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        CTextMulti broken;
        EXPECT_ANY_THROW(fixtures::Load(part, [&](CArchive& ar) { broken.Serialize(ar); }, false)) << cut;
    }
}

TEST(MultiLineText, LineBreaking)
{
    // Each character 10 units wide.
    const auto measure = [](const std::string& s) { return 10.0 * static_cast<double>(s.size()); };
    struct Case {
        const char* name;
        const char* text;
        int flags;
        double width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"own breaks", "ab\ncd", 0x50, 1000, {"ab", "cd"}},
        {"carriage returns dropped", "ab\r\ncd", 0x50, 1000, {"ab", "cd"}},
        {"words wrap at the width", "aa bb cc", 0x50, 50, {"aa bb", "cc"}},
        {"a long word stands alone", "aaaaaaa b", 0x50, 30, {"aaaaaaa", "b"}},
        {"no word break: one line", "aa bb cc", 0x40, 50, {"aa bb cc"}},
        {"tabs to multiples of eight", "a\tb", 0x40, 1000, {"a       b"}},
        {"tabs kept without expansion", "a\tb", 0x10, 1000, {"a\tb"}},
        {"empty text: one empty line", "", 0x50, 100, {""}},
    };
    for (const Case& c : cases) EXPECT_EQ(BreakTextLines(c.text, c.flags, c.width, measure), c.lines) << c.name;
}

TEST(MultiLineText, LinesStandByTheAlignments)
{
    OwnHeight options;
    RecordingCanvas canvas;
    RecordingCanvas::Use use(canvas);
    // Rectangle (0,0)-(100,50) at k 10: 1000 x 500 logical units. Height 5 at
    // factor 1 gives a font of 10; "abcd" is 4 x 5 = 20 wide, a line 10 high
    // with its baseline 2 above its bottom.
    struct Case {
        int h, v;
        int x, y;  // where the first line is written
    };
    const Case cases[] = {
        {0, 0, 0, 492},      // top-left: 500 - 10 + 2
        {1, 0, 490, 492},    // centred: (1000 - 20) / 2
        {2, 0, 980, 492},    // right: 1000 - 20
        {0, 1, 0, 247},      // middle: top moved down by (500 - 10) / 2
        {0, 2, 0, 2},        // bottom: the line touches the bottom edge
    };
    for (const Case& c : cases) {
        canvas.texts.clear();
        canvas.lines.clear();
        CTextMulti t("abcd", CPoint3d(0, 0, 0), CPoint3d(100, 50, 0), 5);
        t.SetFrom("abcd", 5, "isocpeur", c.h, c.v, false);
        t.Draw2D(nullptr, nullptr, 0, 0, 10, 1);
        ASSERT_EQ(canvas.texts.size(), 1u) << c.h << c.v;
        EXPECT_EQ(canvas.texts[0].x, c.x) << c.h << c.v;
        EXPECT_EQ(canvas.texts[0].y, c.y) << c.h << c.v;
        EXPECT_EQ(canvas.texts[0].height, 10);
        // No frame and no knots: nothing else is drawn.
        EXPECT_TRUE(canvas.lines.empty());
    }
    // The frame: the rectangle in the figure's colour.
    canvas.lines.clear();
    CTextMulti framed("x", CPoint3d(0, 0, 0), CPoint3d(100, 50, 0), 5);
    framed.m_bFrame = 1;
    framed.Draw2D(nullptr, nullptr, 0, 0, 10, 1);
    ASSERT_EQ(canvas.lines.size(), 1u);
    EXPECT_EQ(canvas.lines[0].points.size(), 5u);
    EXPECT_EQ(canvas.lines[0].points[2], CPoint(1000, 500));
    // Too large a font draws no text.
    canvas.texts.clear();
    CTextMulti huge("x", CPoint3d(0, 0, 0), CPoint3d(100, 50, 0), 1000);
    huge.Draw2D(nullptr, nullptr, 0, 0, 10, 1);
    EXPECT_TRUE(canvas.texts.empty());
}

TEST(MultiLineText, CornersDragged)
{
    struct Case {
        int corner;
        CPoint3d to;
        CPoint3d lo, hi;
    };
    const Case cases[] = {
        {1, {15, -5, 0}, {0, -5, 0}, {15, 10, 0}},
        {0, {-2, -3, 0}, {-2, -3, 0}, {10, 10, 0}},
        {2, {12, 14, 0}, {0, 0, 0}, {12, 14, 0}},
        {3, {4, 16, 0}, {4, 0, 0}, {10, 16, 0}},
        // Dragged past the opposite corner: the rectangle stays ordered.
        {2, {-5, -5, 0}, {-5, -5, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        CTextMulti t("x", CPoint3d(0, 0, 0), CPoint3d(10, 10, 0), 5);
        EXPECT_EQ(t.MoveCorner(c.corner, c.to), 0);
        EXPECT_EQ(t.m_Point.x, c.lo.x) << c.corner;
        EXPECT_EQ(t.m_Point.y, c.lo.y) << c.corner;
        EXPECT_EQ(t.m_PointEnd.x, c.hi.x) << c.corner;
        EXPECT_EQ(t.m_PointEnd.y, c.hi.y) << c.corner;
    }
    CTextMulti t("x", CPoint3d(0, 0, 0), CPoint3d(10, 10, 0), 5);
    EXPECT_EQ(t.MoveCorner(4, CPoint3d()), 1);
    // Picking finds the nearest corner; the corner reads back.
    CSelectPrim prim;
    EXPECT_NEAR(t.PickPoint(CPoint3d(9, 1, 0), &prim), std::sqrt(2.0), 1e-12);
    EXPECT_EQ(prim.Index, 1);
    CPoint3d p;
    EXPECT_EQ(t.GetPoint(&prim, p), 0);
    EXPECT_EQ(p.x, 10.0);
    EXPECT_EQ(p.y, 0.0);
    std::unique_ptr<CFigure> copy(t.Clone(FALSE));
    ASSERT_NE(DynamicDowncast<CTextMulti>(copy.get()), nullptr);
}

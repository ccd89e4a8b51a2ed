// The text figure: its record against bytes written from the record layout,
// its DXF TEXT lines, its plan drawing through a recording canvas, scaling,
// and the text turned into curves glyph by glyph.
#include "annotation/text.h"
#include "document/draw_options.h"
#include "record_fixtures/bytes.h"
#include "support/recording_canvas.h"

#include <gtest/gtest.h>

#include <memory>

using fixtures::Writer;

namespace {

// The figure part of a text: type 26, id 7, layer 3, no flags, the default
// colour, the name, label point 0, the empty part path, the identity frame,
// version 0, reserved 0, no steps.
void FigurePart(Writer& w, const std::string& name)
{
    w.w(26).dw(7).dw(3).dw(0).dw(CFigure::kDefaultColor).str(name);
    w.d(0).d(0).d(0);
    w.b(0);
    for (int i = 0; i < 10; ++i) w.w(0);
    for (double v : {0., 0., 0., 1., 0., 0., 0., 1., 0., 0., 0., 1.}) w.d(v);
    w.b(0).w(0).w(0);
}

CText MakeText()
{
    CText t("AB", CPoint3d(1, 2, 3), 10, 450);
    t.m_ID = 7;
    t.m_Layer = 3;
    t.m_Name = "Text 7";
    t.m_PointEnd = CPoint3d(4, 5, 6);
    t.m_nFlags = 2;
    return t;
}

// A square glyph of side `side` font units from x0.
std::vector<CGlyphContour> Square(double x0, double side)
{
    CGlyphContour c;
    c.startX = x0;
    c.startY = 0;
    for (auto [x, y] : {std::pair{x0 + side, 0.0}, {x0 + side, side}, {x0, side}, {x0, 0.0}}) {
        CGlyphContour::Piece p;
        p.x = x;
        p.y = y;
        c.pieces.push_back(p);
    }
    return {c};
}

}  // namespace

TEST(TextFigure, RecordMatchesTheHandWrittenBytes)
{
    CText t = MakeText();
    Writer w;
    FigurePart(w, "Text 7");
    w.str("AB").d(1).d(2).d(3).d(4).d(5).d(6).str("isocpeur").f(10.0f).i32(450).i32(2).i32(0).b(0).b(0).f(0.0f);
    const auto bytes = fixtures::Store([&](CArchive& ar) { t.Serialize(ar); });
    EXPECT_EQ(bytes, w.bytes());

    CText back;
    fixtures::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.m_Text, "AB");
    EXPECT_EQ(back.m_nAngle, 450);
    EXPECT_EQ(back.m_fHeight, 10.0f);
    // A loaded text keeps its frame corner until it is drawn again.
    EXPECT_EQ(back.m_PointEnd.y, 5.0);
    EXPECT_EQ(fixtures::Store([&](CArchive& ar) { back.Serialize(ar); }), bytes);

    // Truncated records fail with the archive's exception.
    for (size_t cut : {bytes.size() - 1, bytes.size() - 9, size_t{120}}) {
        fixtures::Bytes part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        CText broken;
        EXPECT_ANY_THROW(fixtures::Load(part, [&](CArchive& ar) { broken.Serialize(ar); }, false)) << cut;
    }
}

TEST(TextFigure, DxfTextLines)
{
    CText t("AB", CPoint3d(0, 0, 0), 10, 450);
    t.m_Layer = 2;
    const std::vector<CString> expected = {"0",          "TEXT",       "  8",  "2",   "  6",  "CONTINUOUS", "  62",
                                           " 7",         " 10",        "    0.0000", " 20", "    0.0000", " 30",
                                           "    0.0000", " 40",        " 10",  " 50", "45",   "  1",        "AB"};
    EXPECT_EQ(t.DxfLines(), expected);
    t.m_Flags |= FIG_HIDDEN;
    EXPECT_TRUE(t.DxfLines().empty());
}

TEST(TextFigure, ScalingAndEmptiness)
{
    CText t("x", CPoint3d(10, 10, 0), 5, 0);
    t.Scale(CPoint3d(0, 0, 0), 2, 3, 1);
    EXPECT_EQ(t.m_fHeight, 15.0f);
    EXPECT_EQ(t.m_Point.x, 20.0);
    EXPECT_EQ(t.m_Point.y, 30.0);
    EXPECT_FALSE(t.IsEmpty());
    CText empty("", CPoint3d(), 5, 0);
    EXPECT_TRUE(empty.IsEmpty());
    std::unique_ptr<CFigure> copy(t.Clone(TRUE));
    auto* same = DynamicDowncast<CText>(copy.get());
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->m_Text, "x");
    EXPECT_EQ(same->m_fHeight, 15.0f);
}

TEST(TextFigure, PlanDrawing)
{
    RecordingCanvas canvas;
    RecordingCanvas::Use use(canvas);
    struct Case {
        int autoHeight;
        unsigned dimensionSize;
        float height;
        double k2;
        bool printing, preview;
        int rotate;
        int drawnHeight;  // 0: not drawn
        int escapement;
    };
    const Case cases[] = {
        {1, 5, 3.0f, 10, false, false, 0, 50, 300},    // the constant height of the options
        {0, 5, 3.0f, 10, false, false, 0, 60, 300},    // its own: 3 x 10 x 2
        {0, 5, 50.0f, 10, false, false, 0, 0, 300},    // 1000: too large, not drawn
        {0, 5, 0.05f, 10, false, false, 0, 0, 300},    // 1: too small
        {0, 5, 3.0f, 10, true, false, 1, 60, -300},    // turned the other way on paper
        {0, 5, 3.0f, 10, true, true, 1, 60, 300},      // not in the preview
        {0, 5, 3.0f, 10, true, false, 0, 60, 300},     // nor without the option
    };
    for (const Case& c : cases) {
        CDraftOptions draft;
        draft.heightTextDimensAuto = c.autoHeight;
        draft.sizeDimensText = c.dimensionSize;
        SetDraftOptions(draft);
        CPrintOptions print;
        print.rotateText = c.rotate;
        SetPrintOptions(print);
        canvas.printing = c.printing;
        canvas.preview = c.preview;
        canvas.texts.clear();
        CText t("ABCD", CPoint3d(10, 20, 0), 1, 300);
        t.m_fHeight = c.height;
        t.Draw2D(nullptr, nullptr, 5, -100, 10, c.k2);
        if (c.drawnHeight == 0) {
            EXPECT_TRUE(canvas.texts.empty()) << c.height;
            continue;
        }
        ASSERT_EQ(canvas.texts.size(), 1u);
        const RecordedText& r = canvas.texts[0];
        EXPECT_EQ(r.x, 150);
        EXPECT_EQ(r.y, -800);
        EXPECT_EQ(r.height, c.drawnHeight);
        EXPECT_EQ(r.escapement, c.escapement);
        EXPECT_EQ(r.face, "isocpeur");
        EXPECT_EQ(r.colour, RGB(0, 0, 0));
        // The frame corner: the extent (4 characters of half the height)
        // back in model units.
        EXPECT_DOUBLE_EQ(t.m_PointEnd.x, 10 + 4 * c.drawnHeight * 0.5 / 10);
        EXPECT_DOUBLE_EQ(t.m_PointEnd.y, 20 + c.drawnHeight / 10.0);
    }
    SetDraftOptions(CDraftOptions());
    SetPrintOptions(CPrintOptions());
}

TEST(TextFigure, ToCurvesPlacesEachGlyphAfterTheOneBefore)
{
    RecordingCanvas canvas;
    // At the outline height of 2000 units: A 700 wide, B 500 wide from x 100.
    canvas.glyphs["A"] = Square(0, 700);
    canvas.glyphs["B"] = Square(100, 500);
    CText t("A B", CPoint3d(100, 50, 0), 10, 0);
    CObArray curves;
    ASSERT_EQ(t.ToCurves(&canvas, &curves), 0);
    ASSERT_EQ(curves.GetSize(), 2);
    std::vector<CBoundBox> boxes(2);
    for (int i = 0; i < 2; ++i)
        static_cast<CFigure*>(curves.GetAt(i))
            ->GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), boxes[static_cast<size_t>(i)]);
    // Scaled by 10 / 1000: A is 7 wide, B 5 wide from its own x 1.
    EXPECT_NEAR(boxes[0].XMin, 100, 1e-9);
    EXPECT_NEAR(boxes[0].XMax, 107, 1e-9);
    // B after A's width + the gap 2 + the blank's 10, and its own 1.
    EXPECT_NEAR(boxes[1].XMin, 100 + 7 + 2 + 10 + 1, 1e-9);
    EXPECT_NEAR(boxes[1].XMax, 100 + 7 + 2 + 10 + 6, 1e-9);
    // Lifted by 0.425 of the height.
    EXPECT_NEAR(boxes[0].YMin, 50 + 4.25, 1e-9);
    EXPECT_NEAR(boxes[0].YMax, 50 + 4.25 + 7, 1e-9);
    for (int i = 0; i < curves.GetSize(); ++i) delete curves.GetAt(i);

    // A character without an outline other than the blank is reported.
    CText unknown("AZ", CPoint3d(), 10, 0);
    CObArray more;
    EXPECT_EQ(unknown.ToCurves(&canvas, &more), 1);
    for (int i = 0; i < more.GetSize(); ++i) delete more.GetAt(i);
}

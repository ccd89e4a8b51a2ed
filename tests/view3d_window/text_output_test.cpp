// Text in the 3D view's frames, drawn offscreen with the desktop's font:
// the axis letters at the projected axis ends, figures' name labels where
// and when the drawing option and the figure's flags say, the background
// picture behind the scene, and the zoom scaling of text heights.
#include "annotation/dim_linear.h"
#include "annotation/text_multi.h"
#include "app/shell/OptionSystem.h"
#include "curves/figures/curveview.h"
#include "curves/figures/linefig.h"
#include "document/vexodoc.h"
#include "platform/glyphs.h"
#include "platform/messages.h"
#include "platform/winapp.h"
#include "support/message_capture.h"
#include "view3d/core/back_image.h"
#include "view3d/core/gl_text.h"
#include "view3d/core/offscreen_gl.h"
#include "view3d/core/render.h"
#include "view3d/window/View3d.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace fs = std::filesystem;

namespace {

constexpr int W = 200, H = 150;

CView3dPicker* g_Camera = nullptr;
CVexoDoc* g_Doc = nullptr;

class TextOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (!COffscreenGL::IsAvailable(&why)) GTEST_SKIP() << "no offscreen OpenGL context: " << why;
        AfxEnsureToolkit();
        ASSERT_TRUE(gl.Create(W, H)) << gl.GetError();
        ASSERT_TRUE(doc.OnNewDocument());
        g_Doc = &doc;
        SetActiveDocumentProvider([] { return g_Doc; });
        camera.SetClientSize(W, H);
        camera.ResetView();
        camera.SetViewAxes(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0));
        // Plan view: the world point (x, y) is the pixel (x + 50, y + 50).
        camera.SetViewBox(-50, W - 50, -50, H - 50);
        g_Camera = &camera;
        InstallRenderHooks([](const CView3d* v) { return v ? g_Camera : nullptr; }, nullptr);
        InstallTextOutputHooks();
        glViewport(0, 0, W, H);
        std::vector<CGlyphBitmap> glyphs;
        ASSERT_TRUE(RasteriseCodePageGlyphs(glyphs));
        ASSERT_EQ(glyphs.size(), 256u);
        ASSERT_TRUE(font.Create(glyphs));
    }
    // A blue line from a to b and a dimension of its length in the colour
    // `own`, both added to the document; null when either is refused.
    CDimensionPar* DimensionedLine(const CPoint3d& a, const CPoint3d& b, COLORREF own, CLineFig*& line)
    {
        CPoint3d ends[2] = {a, b};
        line = new CLineFig(ends, 2);
        if (doc.AddFigure(line, 1) != 0) return nullptr;
        line->SetColor(RGB(0, 0, 255));
        CSelectPrim p0(line), p1(line);
        p0.Kind = p1.Kind = 10;
        p1.Index = 1;
        auto* d = new CDimensionPar(p0, p1);
        if (doc.AddFigure(d, 1) != 0) return nullptr;
        d->SetColor(own);
        return d;
    }
    void TearDown() override
    {
        SetCurveViewHooks(CurveViewHooks());
        SetActiveDocumentProvider(nullptr);
        g_Doc = nullptr;
    }
    // The view handle is only passed on to the hooks, never entered: the
    // camera's own address serves as one.
    CView3d* Handle() { return static_cast<CView3d*>(static_cast<void*>(&camera)); }
    // A frame with the font as the view's text output, then the name labels.
    void Frame(const CGLBitmapFont* f, bool showNames, CBackImage* background = nullptr)
    {
        CTextOutputScope scope(f, &camera);
        CRenderOptions options;
        options.background = background;
        RenderDocumentFrame(camera, Handle(), &doc, options);
        DrawNameLabels(&doc, nullptr, {}, showNames);
        glFinish();
    }
    // Pixels of exactly this colour in the rectangle (GL pixels, y up).
    int Count(int x0, int y0, int x1, int y1, COLORREF c)
    {
        const std::vector<BYTE> px = gl.ReadPixels();
        int n = 0;
        for (int y = std::max(0, y0); y <= std::min(H - 1, y1); ++y)
            for (int x = std::max(0, x0); x <= std::min(W - 1, x1); ++x) {
                const BYTE* p = &px[(static_cast<size_t>(y) * W + x) * 4];
                n += p[0] == GetRValue(c) && p[1] == GetGValue(c) && p[2] == GetBValue(c);
            }
        return n;
    }
    COffscreenGL gl;
    CVexoDoc doc;
    CView3dPicker camera;
    CGLBitmapFont font;
};

}  // namespace

TEST_F(TextOutput, AxisLettersStandAtTheAxisEndsOnlyWithAFont)
{
    doc.m_ShowLocalCS = 1;
    doc.m_WorldCS.Axes().SetAxisLength(60);
    // The X end is the pixel (110, 50), the Y end (50, 110); the letters
    // stand right of and above their raster position, clear of the lines.
    Frame(&font, false);
    EXPECT_GT(Count(111, 52, 130, 70, RGB(255, 0, 0)), 4);
    EXPECT_GT(Count(51, 112, 70, 130, RGB(0, 255, 0)), 4);
    EXPECT_EQ(Count(111, 112, 199, 149, RGB(255, 0, 0)), 0);

    CGLBitmapFont none;
    Frame(&none, false);
    EXPECT_EQ(Count(111, 52, 130, 70, RGB(255, 0, 0)), 0);
    EXPECT_EQ(Count(51, 112, 70, 130, RGB(0, 255, 0)), 0);
    // The axes themselves are still there.
    EXPECT_GT(Count(60, 49, 100, 51, RGB(255, 0, 0)), 30);
}

TEST_F(TextOutput, NameLabelFollowsTheOptionAndTheFlags)
{
    doc.m_ShowLocalCS = 0;
    CSelectPrim building;
    AddPolylinePoint(&doc, building, CPoint3d(-30, -20, 0));
    CLineFig* fig = AddPolylinePoint(&doc, building, CPoint3d(130, -20, 0));
    fig = AddPolylinePoint(&doc, building, CPoint3d(130, 70, 0));
    ASSERT_NE(fig, nullptr);
    fig->m_Name = "Стена";
    const COLORREF own = RGB(255, 255, 0);
    fig->SetColor(own);
    // Bounding-box centre (50, 25): client (100, 75); the label's top-left
    // corner is there, so its ink lies right of x 100 and below GL row 75.
    const auto label = [&](COLORREF c) { return Count(100, 55, 160, 75, c); };
    const auto elsewhere = [&](COLORREF c) {
        // Clear of the polyline (row 30, column 180).
        return Count(0, 76, 170, H - 1, c) + Count(0, 35, 98, 75, c);
    };
    struct Case {
        bool option;
        DWORD flags;
        COLORREF expected;
    };
    for (const Case& c : {Case{false, 0, 0}, Case{true, 0, own}, Case{false, FIG_SHOW_NAME, own},
                          Case{true, FIG_HIGHLIGHTED, g_HighlightColor},
                          Case{false, FIG_SHOW_NAME | FIG_HIGHLIGHTED, g_HighlightColor}}) {
        fig->m_Flags = (fig->m_Flags & ~(FIG_SHOW_NAME | FIG_HIGHLIGHTED)) | c.flags;
        Frame(&font, c.option);
        SCOPED_TRACE(::testing::Message() << "option " << c.option << " flags " << c.flags);
        if (c.expected == 0) {
            EXPECT_EQ(label(own) + label(g_HighlightColor), 0);
        } else {
            EXPECT_GT(label(c.expected), 8);
            EXPECT_EQ(elsewhere(c.expected), 0);
            const COLORREF other = c.expected == own ? g_HighlightColor : own;
            EXPECT_EQ(label(other), 0);
        }
    }
}

// A dimension's value over the view runs along its line as the screen shows
// it, reading left to right (upwards on an upright line) whichever way the
// line was measured, just beside the line; a user text that reads as an
// expression of the parameters is green while it agrees with the measure
// (its absolute value within the tolerance) and red once it does not; a
// plain note keeps the figure's colour.
TEST_F(TextOutput, DimensionValueAlongItsLineInTheColourOfItsExpression)
{
    doc.m_ShowLocalCS = 0;
    ASSERT_NE(doc.AddParam("w", "80", nullptr, 0), nullptr);
    ASSERT_NE(doc.AddParam("h", "20", nullptr, 0), nullptr);
    const COLORREF own = RGB(255, 255, 0), green = RGB(0, 255, 0), red = RGB(255, 0, 0);
    struct Box {
        int x0, y0, x1, y1;  // GL pixels, y up
    };
    // The middle of the measured line is the pixel (90, 50) when level and
    // (50, 90) when upright.
    const Box above{70, 52, 110, 72}, below{70, 25, 110, 48};
    const Box left{30, 70, 48, 110}, right{52, 70, 72, 110};
    struct Case {
        const char* name;
        CPoint3d a, b;
        const char* text;
        COLORREF colour;
        Box ink, clear;
    };
    const Case cases[] = {
        {"level, agreeing", {0, 0, 0}, {80, 0, 0}, "w", green, above, below},
        {"level, measured right to left, disagreeing", {80, 0, 0}, {0, 0, 0}, "h*3", red, above, below},
        {"upright", {0, 0, 0}, {0, 80, 0}, "w+0.05", green, left, right},
        {"upright, measured downwards, negative", {0, 80, 0}, {0, 0, 0}, "-w", green, left, right},
        {"a plain note", {0, 0, 0}, {80, 0, 0}, "ок", own, above, below},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLineFig* line = nullptr;
        CDimensionPar* d = DimensionedLine(c.a, c.b, own, line);
        ASSERT_NE(d, nullptr);
        d->m_UserText = c.text;
        Frame(&font, false);
        EXPECT_GT(Count(c.ink.x0, c.ink.y0, c.ink.x1, c.ink.y1, c.colour), 6);
        EXPECT_EQ(Count(c.clear.x0, c.clear.y0, c.clear.x1, c.clear.y1, c.colour), 0);
        for (COLORREF other : {own, green, red})
            if (other != c.colour) {
                EXPECT_EQ(Count(c.ink.x0, c.ink.y0, c.ink.x1, c.ink.y1, other), 0);
            }
        // Turned upright, the text is taller than wide.
        if (c.ink.x1 - c.ink.x0 < c.ink.y1 - c.ink.y0) {
            int rows = 0, cols = 0;
            for (int y = c.ink.y0; y <= c.ink.y1; ++y) rows += Count(c.ink.x0, y, c.ink.x1, y, c.colour) > 0;
            for (int x = c.ink.x0; x <= c.ink.x1; ++x) cols += Count(x, c.ink.y0, x, c.ink.y1, c.colour) > 0;
            EXPECT_GT(rows, cols);
        }
        doc.RemoveFigure(d);
        doc.RemoveFigure(line);
        delete d;
        delete line;
    }
}

// The text under the line (the count of a cutting layout) stands under the
// dimension line, mirroring the value above it; a single character is
// left to 2D views.
TEST_F(TextOutput, TextUnderTheLineStandsUnderTheDimensionLine)
{
    doc.m_ShowLocalCS = 0;
    const COLORREF own = RGB(255, 255, 0);
    CLineFig* line = nullptr;
    CDimensionPar* d = DimensionedLine(CPoint3d(0, 0, 0), CPoint3d(80, 0, 0), own, line);
    ASSERT_NE(d, nullptr);
    // The line's middle is the pixel (90, 50); the value stands above it.
    const auto above = [&] { return Count(70, 52, 110, 72, own); };
    const auto below = [&] { return Count(70, 25, 110, 47, own); };
    struct Case {
        const char* under;
        bool shown;
    };
    for (const Case& c : {Case{"", false}, Case{"6", false}, Case{"\xD0\x96", false}, Case{"6 \xD1\x80\xD0\xB0\xD0\xB7", true},
                          Case{"\xD0\xB0\xD0\xB1", true}}) {
        SCOPED_TRACE(c.under);
        d->m_TextUnder = c.under;
        Frame(&font, false);
        EXPECT_GT(above(), 6);
        if (c.shown) {
            EXPECT_GT(below(), 6);
            // Clear of the line: the rows next to it hold only the line.
            EXPECT_EQ(Count(70, 47, 110, 48, own), 0);
        } else {
            EXPECT_EQ(below(), 0);
        }
    }
}

// Lines of a label are set one font line apart, from the first line's
// top-left corner down.
TEST(LabelLines, EachLineOneSpacingUnderTheLast)
{
    struct Case {
        const char* text;
        std::vector<std::pair<int, std::string>> lines;  // top, text
    };
    const Case cases[] = {
        {"one", {{10, "one"}}},
        {"one\ntwo", {{10, "one"}, {24, "two"}}},
        {"a\r\n\nc\n", {{10, "a"}, {38, "c"}}},  // an empty line keeps its place
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<CLabelLine> got = LayOutLabelLines(c.text, 5, 10, 14);
        ASSERT_EQ(got.size(), c.lines.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].x, 5);
            EXPECT_EQ(got[i].y, c.lines[i].first);
            EXPECT_EQ(got[i].text, c.lines[i].second);
        }
    }
    EXPECT_TRUE(LayOutLabelLines(nullptr, 0, 0, 14).empty());
}

// A multi-line text over the view writes its lines at the font's spacing
// from the rectangle's top-left corner, however small its own height is
// at the zoom (a cost report of a cutting layout seen whole).
TEST_F(TextOutput, MultiLineTextLinesDoNotOverlapWhenZoomedOut)
{
    doc.m_ShowLocalCS = 0;
    const COLORREF own = RGB(255, 255, 0);
    const char* first = "\xD0\x9F\xD0\xBB\xD0\xBE\xD1\x89\xD0\xB0\xD0\xB4\xD1\x8C=0.20";
    const char* second = "\xD0\xA6\xD0\xB5\xD0\xBD\xD0\xB0 Qy";
    const CString text = CString(first) + "\r\n" + second;
    // Height 2 in model units: two pixels at this zoom, far less than a line.
    auto* t = new CTextMulti(text, CPoint3d(0, 20, 0), CPoint3d(120, 80, 0), 2);
    ASSERT_EQ(doc.AddFigure(t, 1), 0);
    t->SetColor(own);
    Frame(&font, false);
    const std::vector<BYTE> drawn = gl.ReadPixels();

    // The same two lines written one font line apart at the corner (0, 80).
    int x = 0, y = 0;
    LabelClientPosition(camera, CPoint3d(0, 80, 0), x, y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, H - 130);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    font.DrawTextAtClient(x, y, first, own);
    font.DrawTextAtClient(x, y + font.LineSpacing(), second, own);
    glFinish();
    const std::vector<BYTE> expected = gl.ReadPixels();
    int ink = 0, differ = 0;
    for (size_t i = 0; i + 3 < drawn.size(); i += 4) {
        const bool a = drawn[i] == 255 && drawn[i + 1] == 255 && drawn[i + 2] == 0;
        const bool b = expected[i] == 255 && expected[i + 1] == 255 && expected[i + 2] == 0;
        ink += b;
        differ += a != b;
    }
    EXPECT_GT(ink, 40);
    EXPECT_EQ(differ, 0);
}

TEST_F(TextOutput, FontSkipsUsedListNamesAndDrawsQuestionMarksForForeignCharacters)
{
    EXPECT_EQ(font.ListBase(), view3d::kFontListBase);
    // A list at 1005 moves a second font to the next block of 256.
    glNewList(view3d::kFontListBase + 256 + 5, GL_COMPILE);
    glEndList();
    std::vector<CGlyphBitmap> glyphs;
    ASSERT_TRUE(RasteriseCodePageGlyphs(glyphs));
    CGLBitmapFont second;
    ASSERT_TRUE(second.Create(glyphs));
    EXPECT_EQ(second.ListBase(), view3d::kFontListBase + 512);
    second.Destroy();

    EXPECT_EQ(FontBytes("A\xE4\xB8\xAD\xD0\x91"), std::string("A?\xC1"));
    EXPECT_EQ(FontBytes("\xFFz"), "?z");
    EXPECT_EQ(FontBytes("\xD0"), "?");

    // A character outside the code page draws exactly what "?" draws.
    const auto draw = [&](const char* text) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        font.DrawTextAtClient(20, 20, text, RGB(255, 255, 255));
        glFinish();
        return gl.ReadPixels();
    };
    const std::vector<BYTE> question = draw("?");
    EXPECT_GT(Count(0, 0, W - 1, H - 1, RGB(255, 255, 255)), 5);
    EXPECT_EQ(draw("\xE4\xB8\xAD"), question);
}

TEST_F(TextOutput, BackgroundPictureFillsTheFrameBehindTheScene)
{
    const fs::path dir = fs::temp_directory_path() / ("vexo_back_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // 2 x 2, 24 bits, rows bottom first padded to 8 bytes: bottom row blue,
    // white; top row red, green (blue, green, red byte order).
    const unsigned char bmp[] = {
        'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                       // file header
        40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0,  // info header
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                       //
        255, 0, 0, 255, 255, 255, 0, 0,                                         // blue, white
        0, 0, 255, 0, 255, 0, 0, 0};                                            // red, green
    const fs::path picture = dir / "back.DIB";
    std::ofstream(picture, std::ios::binary).write(reinterpret_cast<const char*>(bmp), sizeof bmp);
    const fs::path junk = dir / "junk.bmp";
    std::ofstream(junk) << "not a picture";

    auto sink = std::make_unique<MessageCapture>();
    CView3d view;
    EXPECT_FALSE(view.SetBackgroundImage(junk.string().c_str()));
    EXPECT_EQ(view.m_BackImage.m_On, 0);
    ASSERT_EQ(sink->texts.size(), 1u);
    EXPECT_NE(sink->texts[0].find("junk.bmp"), std::string::npos);
    ASSERT_TRUE(view.SetBackgroundImage(picture.string().c_str()));
    sink.reset();
    EXPECT_EQ(view.m_BackImage.m_On, 1);
    ASSERT_NE(view.m_BackImage.m_Material, nullptr);
    EXPECT_EQ(view.m_BackImage.m_Material->m_Texture.GetFileName(), CString(picture.string().c_str()));

    doc.m_ShowLocalCS = 0;
    CSelectPrim building;
    AddPolylinePoint(&doc, building, CPoint3d(-40, -30, 0));
    AddPolylinePoint(&doc, building, CPoint3d(140, -30, 0));
    Frame(&font, false, &view.m_BackImage);
    // Each quarter of the frame in its colour, the picture's top at the top.
    EXPECT_EQ(Count(0, 76, 99, 149, RGB(255, 0, 0)), 100 * 74);
    EXPECT_EQ(Count(100, 76, 199, 149, RGB(0, 255, 0)), 100 * 74);
    EXPECT_GT(Count(0, 0, 99, 74, RGB(0, 0, 255)), 100 * 70);
    EXPECT_GT(Count(100, 0, 199, 74, RGB(255, 255, 255)), 100 * 70);
    // The polyline at row 20 lies over the picture: one of the three rows
    // of 161 pixels is not the picture's.
    EXPECT_LE(Count(20, 19, 180, 21, RGB(0, 0, 255)) + Count(20, 19, 180, 21, RGB(255, 255, 255)), 3 * 161 - 150);

    // Switched off, the frame is the background colour again.
    view.m_BackImage.m_On = 0;
    Frame(&font, false, &view.m_BackImage);
    EXPECT_EQ(Count(0, 76, 99, 149, RGB(255, 0, 0)), 0);
    view.m_BackImage.ReleaseGL();
    fs::remove_all(dir);
}

TEST(TextHeight, ScalesWithTheZoomUnlessFixedOrQuiet)
{
    CView3dPicker c;
    c.SetClientSize(800, 600);
    struct Case {
        int height;
        bool quiet, fixed;
        double viewWidth;
        int clientWidth;
        int expected;
    };
    // u = view width / (client width x 0.3125); height / (u x 3.5) x 20.
    for (const Case& k : {Case{35, false, false, 800, 800, 62},    // u 3.2: 62.5
                          Case{-35, false, false, 800, 800, -62},  // toward zero
                          Case{35, false, false, 8000, 800, 6},    // u 32: 6.25
                          Case{35, true, false, 800, 800, 8},      // quarter
                          Case{35, true, true, 800, 800, 8},       // quiet wins
                          Case{35, false, true, 800, 800, 35},     // fixed
                          Case{35, false, false, 800, 0, 35},      // no width
                          Case{35, false, false, 0, 800, 35}}) {   // no rectangle
        c.m_Width = k.clientWidth;
        c.m_ViewBox[0] = -k.viewWidth / 2;
        c.m_ViewBox[1] = k.viewWidth / 2;
        EXPECT_EQ(ScaleTextHeightFor(k.height, k.quiet, k.fixed, c), k.expected)
            << k.height << " " << k.quiet << k.fixed << " " << k.viewWidth << " " << k.clientWidth;
    }
    // The view reads the option "Text Size" (1: fixed) and its quiet mode.
    CView3d view;
    view.SetClientSize(800, 600);
    view.SetViewBox(0, 800, 0, 600);
    const BOOL saved = g_OptionSystem.m_DrawingPage.m_bAutoTextHeight;
    g_OptionSystem.m_DrawingPage.m_bAutoTextHeight = 1;
    EXPECT_EQ(view.ScaleTextHeight(35), 35);
    g_OptionSystem.m_DrawingPage.m_bAutoTextHeight = 0;
    EXPECT_EQ(view.ScaleTextHeight(35), 62);
    view.m_QuietMode = 1;
    EXPECT_EQ(view.ScaleTextHeight(35), 8);
    g_OptionSystem.m_DrawingPage.m_bAutoTextHeight = saved;
}

// The polyline drawn offscreen (EGL surfaceless, Mesa's software driver) and
// read back: trimmed segments, fillet arcs, highlight, the line pass, the
// filled flag. Skipped when no context can be made.
#include "figure_test_util.h"

#include "curves/figures/curveview.h"
#include "view3d/core/offscreen_gl.h"

#include <GL/gl.h>

using namespace figtest;

namespace {

constexpr int kSize = 64;
bool g_LinePass = true;

class PolylineGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (!COffscreenGL::IsAvailable(&why)) GTEST_SKIP() << why;
        ASSERT_TRUE(gl.Create(kSize, kSize)) << gl.GetError();
        CurveViewHooks hooks;
        hooks.isLinePass = [] { return g_LinePass; };
        SetCurveViewHooks(hooks);
        g_LinePass = true;
    }
    void TearDown() override { SetCurveViewHooks(CurveViewHooks()); }

    // Pixel units, pixel centres at half coordinates.
    void Draw(CLineFig& f)
    {
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kSize, 0, kSize, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        f.Draw3D(nullptr);
        glFinish();
    }
    // The RGB of the pixel as a COLORREF.
    COLORREF At(int x, int y)
    {
        BYTE rgba[4] = {};
        gl.ReadPixel(x, y, rgba);
        return static_cast<COLORREF>(rgba[0] | rgba[1] << 8 | rgba[2] << 16);
    }
    bool Near(int x, int y, COLORREF c)
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (At(x + dx, y + dy) == c) return true;
        return false;
    }
    COffscreenGL gl;
};

CLineFig FilletedSquare()
{
    CLineFig f = MakePolyline({{8.5, 8.5, 0}, {56.5, 8.5, 0}, {56.5, 56.5, 0}, {8.5, 56.5, 0}, {8.5, 8.5, 0}});
    f.SetColor(0x0000FF);
    CSelectPrim corner;
    corner.Index = 1;
    EXPECT_EQ(f.MakeFillet("16", &corner), 0);
    return f;
}

}  // namespace

TEST_F(PolylineGL, TrimmedSegmentsAndArc)
{
    CLineFig f = FilletedSquare();
    Draw(f);
    EXPECT_EQ(At(30, 8), 0x0000FFu);   // bottom segment
    EXPECT_EQ(At(56, 40), 0x0000FFu);  // right segment
    EXPECT_EQ(At(50, 8), 0u);          // cut off by the fillet
    EXPECT_EQ(At(56, 16), 0u);
    EXPECT_TRUE(Near(51, 13, 0x0000FF));  // the arc at 45 degrees
    EXPECT_EQ(At(30, 30), 0u);            // not filled
}

TEST_F(PolylineGL, HighlightLinePassAndFill)
{
    CLineFig f = FilletedSquare();
    f.Highlight();
    Draw(f);
    EXPECT_EQ(At(30, 8), 0xFFFF00u);  // the colour inverted
    EXPECT_TRUE(Near(51, 13, 0xFFFF00));

    g_LinePass = false;
    Draw(f);
    EXPECT_EQ(At(30, 8), 0u);
    g_LinePass = true;

    CLineFig plain = MakePolyline({{8.5, 8.5, 0}, {56.5, 8.5, 0}, {56.5, 56.5, 0}, {8.5, 56.5, 0}, {8.5, 8.5, 0}});
    plain.SetColor(0x00FF00);
    plain.SetFilled();
    Draw(plain);
    EXPECT_EQ(At(30, 30), 0x00FF00u);
    EXPECT_EQ(At(60, 60), 0u);
}

// A trim line drawn offscreen (EGL surfaceless, Mesa's software driver) and
// read back: the sampled outline follows the curve, not its chords, and a
// highlighted line takes the highlight colour. Skipped when no context can
// be made.
#include "surface_test_util.h"

#include "curves/figures/curveview.h"
#include "document/figure.h"
#include "view3d/core/offscreen_gl.h"

#include <GL/gl.h>

#include <cmath>
#include <numbers>

namespace {

constexpr int kSize = 64;

class TrimLineGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (!COffscreenGL::IsAvailable(&why)) GTEST_SKIP() << why;
        ASSERT_TRUE(gl.Create(kSize, kSize)) << gl.GetError();
        // One pixel is one model unit here.
        CurveViewHooks hooks;
        hooks.pixelSize = [](const CView3d*) { return 1.0; };
        SetCurveViewHooks(hooks);
    }
    void TearDown() override { SetCurveViewHooks(CurveViewHooks()); }

    void Draw(CTrimLine& line, COLORREF colour, int highlighted)
    {
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kSize, 0, kSize, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        line.Draw3D(nullptr, colour, highlighted);
        glFinish();
    }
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

}  // namespace

TEST_F(TrimLineGL, OutlineFollowsTheArcAndHighlightTakesItsColour)
{
    // A quarter circle of radius 50 about (4, 4) through three points: its
    // chords pass 3.8 units inside the arc at 22.5 degrees.
    CTrimLine arc(3);
    for (int i = 0; i < 3; ++i) {
        const double a = i * std::numbers::pi / 4;
        CTrimPoint* p = arc.GetNode(i);
        p->x = 4 + 50 * std::cos(a), p->y = 4 + 50 * std::sin(a);
    }
    ASSERT_EQ(arc.UpdateSpline(), 0);
    Draw(arc, 0x0000FF, 0);
    const double a = std::numbers::pi / 8;
    const int x = static_cast<int>(4 + 50 * std::cos(a)), y = static_cast<int>(4 + 50 * std::sin(a));
    EXPECT_TRUE(Near(x, y, 0x0000FF));
    const int cx = static_cast<int>(4 + 50 * (1 + std::cos(2 * a)) / 2);
    const int cy = static_cast<int>(4 + 50 * std::sin(2 * a) / 2);
    EXPECT_EQ(At(cx, cy), 0u);

    Draw(arc, 0x0000FF, 1);
    EXPECT_TRUE(Near(x, y, g_HighlightColor & 0xFFFFFF));
}

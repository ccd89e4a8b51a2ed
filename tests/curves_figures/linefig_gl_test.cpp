// The polyline drawn offscreen (EGL surfaceless, Mesa's software driver) and
// read back: trimmed segments, fillet arcs, highlight, the line pass, the
// filled flag. Skipped when no context can be made.
#include "figure_test_util.h"

#include "curves/figures/curveview.h"
#include "view3d/core/offscreen_gl.h"

#include <GL/gl.h>

#include <cmath>
#include <vector>

using namespace figtest;

namespace {

constexpr int kSize = 64;
bool g_LinePass = true;
double g_MergeDistance = 0.0;

class PolylineGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (!COffscreenGL::IsAvailable(&why)) GTEST_SKIP() << why;
        ASSERT_TRUE(gl.Create(kSize, kSize)) << gl.GetError();
        CurveViewHooks hooks;
        hooks.isLinePass = [] { return g_LinePass; };
        hooks.mergeDistance = [](const CView3d*) { return g_MergeDistance; };
        SetCurveViewHooks(hooks);
        g_LinePass = true;
        g_MergeDistance = 0.0;
    }
    void TearDown() override { SetCurveViewHooks(CurveViewHooks()); }

    // Pixel units, pixel centres at half coordinates.
    void Draw(CLineFig& f, const CView3d* view = nullptr)
    {
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kSize, 0, kSize, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        f.Draw3D(const_cast<CView3d*>(view));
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

// A dense curve drawn with neighbouring vertices merged below half a pixel
// looks as it does with every vertex, and its ends are always reached.
TEST_F(PolylineGL, SubPixelVerticesMergeWithoutChangingThePicture)
{
    std::vector<CPoint3d> pts;
    for (int i = 0; i <= 20000; ++i) {
        const double t = i * 4 * 3.14159265358979 / 20000;  // two turns of a spiral
        const double r = 10 + 16 * i / 20000.0;
        pts.emplace_back(32 + r * std::cos(t), 32 + r * std::sin(t), 0);
    }
    pts.emplace_back(60.5, 4.5, 0);  // a long last segment
    CLineFig f(pts.data(), static_cast<int>(pts.size()));
    f.SetColor(0xFFFFFF);
    const auto* view = reinterpret_cast<const CView3d*>(&f);  // any non-null view
    Draw(f, view);
    const std::vector<BYTE> all = gl.ReadPixels();
    g_MergeDistance = 0.5;
    Draw(f, view);
    const std::vector<BYTE> merged = gl.ReadPixels();
    ASSERT_EQ(all.size(), merged.size());
    int lit = 0, differ = 0;
    for (size_t i = 0; i < all.size(); i += 4) {
        lit += all[i] != 0;
        differ += all[i] != merged[i];
    }
    EXPECT_GT(lit, 150);
    EXPECT_LT(differ, lit / 20) << differ << " of " << lit << " lit pixels";
    EXPECT_TRUE(Near(60, 4, 0xFFFFFF));

    // Every inner vertex within the distance of the start: one segment from
    // the first point to the last.
    CLineFig crowded = MakePolyline({{8.5, 30.5, 0}, {8.7, 30.5, 0}, {8.6, 30.7, 0}, {56.5, 30.5, 0}});
    crowded.SetColor(0x00FF00);
    g_MergeDistance = 1.0;
    Draw(crowded, view);
    EXPECT_EQ(At(8, 30), 0x00FF00u);
    EXPECT_EQ(At(55, 30), 0x00FF00u);
}

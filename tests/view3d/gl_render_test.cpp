// Drawing through the offscreen context: the camera's software matrices
// against the ones OpenGL and GLU build themselves, a coloured triangle read
// back where the camera says it is, and the OpenGL colour functions.
// Every test skips with the reason when no context can be made.
#include "view3d_test_support.h"

#include "view3d/core/frame_overlay.h"
#include "view3d/core/glcolor.h"
#include "view3d/core/offscreen_gl.h"
#include "view3d/core/render.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>

using namespace view3d;

namespace {

class OffscreenTest : public ::testing::Test {
protected:
    static constexpr int kW = 160;
    static constexpr int kH = 120;
    COffscreenGL gl;

    void SetUp() override
    {
        std::string why;
        if (!COffscreenGL::IsAvailable(&why)) GTEST_SKIP() << "no offscreen OpenGL context: " << why;
        ASSERT_TRUE(gl.Create(kW, kH)) << gl.GetError();
    }

    static void ExpectMatrixNear(const double* a, const double* b, double tol)
    {
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], tol) << "element " << i;
    }

    // Clears to black and draws one triangle in the given colour.
    static void DrawTriangle(const CPoint3d& a, const CPoint3d& b, const CPoint3d& c, COLORREF color)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        SetGLColor(color);
        glBegin(GL_TRIANGLES);
        glVertex3d(a.x, a.y, a.z);
        glVertex3d(b.x, b.y, b.z);
        glVertex3d(c.x, c.y, c.z);
        glEnd();
    }

    // The pixel under client position (x from the left, y from the top).
    BYTE RedAt(int x, int y, BYTE* rgb = nullptr)
    {
        BYTE px[4] = {0, 0, 0, 0};
        EXPECT_TRUE(gl.ReadPixel(x, kH - 1 - y, px));
        if (rgb) std::copy(px, px + 3, rgb);
        return px[0];
    }
};

}  // namespace

TEST_F(OffscreenTest, ContextIsDesktopCompatibility)
{
    const std::string d = gl.Describe();
    std::printf("offscreen context: %s\n", d.c_str());
    GLint profile = 0;
    glGetIntegerv(0x9126 /* GL_CONTEXT_PROFILE_MASK */, &profile);
    EXPECT_EQ(profile & 0x1 /* core bit */, 0) << d;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OffscreenTest, SoftwareMatricesMatchOpenGlAndGlu)
{
    TestView v(kW, kH);
    v.SetInitialView();
    v.SetViewBox(-300, 500, -200, 400);

    // The axonometric turn as OpenGL's own rotations would build it.
    double right[16], expected[16];
    TestView r(kW, kH);
    ASSERT_TRUE(r.SetStandardView(kCmdViewRight));
    std::copy(r.m_ViewMatrix, r.m_ViewMatrix + 16, right);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(10, 1, 0, 0);
    glRotated(10, 0, 1, 0);
    glMultMatrixd(right);
    glGetDoublev(GL_MODELVIEW_MATRIX, expected);
    // OpenGL keeps its matrix stacks in single precision.
    ExpectMatrixNear(v.m_ViewMatrix, expected, 1e-6);

    // Parallel projection against glOrtho.
    v.SetProjection(-20000, 200000);
    double gotMv[16], gotPr[16], ortho[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, gotMv);
    glGetDoublev(GL_PROJECTION_MATRIX, gotPr);
    ExpectMatrixNear(gotMv, v.m_Viewport.modelView, 1e-6);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-300, 500, -200, 400, -20000, 200000);
    glGetDoublev(GL_PROJECTION_MATRIX, ortho);
    ExpectMatrixNear(v.m_Viewport.projection, ortho, 1e-6);
    ExpectMatrixNear(gotPr, ortho, 0);

    // Perspective against gluPerspective followed by gluLookAt.
    v.m_Perspective = 1;
    v.m_CameraAngle = 50;
    v.m_Eye = {-10000, -34000, 5000};
    v.m_Target = {13000, 15000, 4000};
    v.CaptureMatrices(0, 0);
    double persp[16];
    glLoadIdentity();
    gluPerspective(50, static_cast<double>(kW) / kH, 30.1, 100000);
    gluLookAt(-10000, -34000, 5000, 13000, 15000, 4000, 0, 0, 1);
    glGetDoublev(GL_PROJECTION_MATRIX, persp);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(v.m_Viewport.projection[i], persp[i], 1e-6 * (1 + std::fabs(persp[i])));
    glMatrixMode(GL_MODELVIEW);
}

TEST_F(OffscreenTest, TriangleAppearsWhereTheCameraPutsIt)
{
    // Parallel axonometric view and a perspective view of the same triangle.
    const CPoint3d a(0, 0, 0), b(1000, 0, 0), c(0, 0, 800);
    const CPoint3d inside = (a + b + c) * (1.0 / 3);
    const CPoint3d outside = b + (b - inside) * 0.5;
    for (int persp = 0; persp <= 1; ++persp) {
        TestView v(kW, kH);
        v.SetWorldScene({0, 0, 0}, {1000, 0, 800});
        v.SetStandardView(kCmdAxonometry2);  // front view turned
        if (persp) {
            v.m_Perspective = 1;
            v.m_Eye = {500, -4000, 1500};
            v.m_Target = {400, 0, 300};
        }
        gl.MakeCurrent();
        v.ResizeViewport(kW, kH);
        double n = -20000, f = 200000;
        v.GetDepthRange(n, f);
        v.SetProjection(n, f);
        DrawTriangle(a, b, c, RGB(250, 120, 10));

        int x, y;
        v.WorldToScreen(inside, x, y);
        ASSERT_TRUE(x > 0 && x < kW && y > 0 && y < kH) << persp;
        BYTE rgb[3];
        RedAt(x, y, rgb);
        EXPECT_EQ(rgb[0], 250) << "perspective " << persp << " at " << x << "," << y;
        EXPECT_EQ(rgb[1], 120);
        EXPECT_EQ(rgb[2], 10);

        v.WorldToScreen(outside, x, y);
        if (x >= 0 && x < kW && y >= 0 && y < kH) {
            EXPECT_EQ(RedAt(x, y), 0) << "background beside the triangle";
        }

        // Each corner pulled a little toward the centre is still drawn there.
        for (const CPoint3d& corner : {a, b, c}) {
            v.WorldToScreen(corner + (inside - corner) * 0.15, x, y);
            EXPECT_EQ(RedAt(x, y), 250) << "corner pixel " << x << "," << y;
        }
    }
}

TEST_F(OffscreenTest, ColourFunctionsSetTheCurrentColour)
{
    auto current = [] {
        GLfloat c[4];
        glGetFloatv(GL_CURRENT_COLOR, c);
        return std::array<int, 3>{static_cast<int>(c[0] * 255 + 0.5f), static_cast<int>(c[1] * 255 + 0.5f),
                                  static_cast<int>(c[2] * 255 + 0.5f)};
    };
    SetGLColor(255);
    EXPECT_EQ(current(), (std::array<int, 3>{255, 0, 0}));
    SetGLColor(RGB(1, 2, 3));
    EXPECT_EQ(current(), (std::array<int, 3>{1, 2, 3}));
    const double up[3] = {0, 0, 1};
    SetNormalColor(up);
    EXPECT_EQ(current(), (std::array<int, 3>{254, 127, 127}));
    g_ShowBackFaces = 1;
    SetNormalColor3(0, 0, -1);
    EXPECT_EQ(current(), (std::array<int, 3>{255, 0, 0}));
    g_ShowBackFaces = 0;
    SetNormalColor3(0, 0, -1);
    EXPECT_EQ(current(), (std::array<int, 3>{0, 127, 127}));
}

TEST(Offscreen, RefusesAnEmptySize)
{
    COffscreenGL gl;
    EXPECT_FALSE(gl.Create(0, 10));
    EXPECT_FALSE(gl.GetError().empty());
    EXPECT_FALSE(gl.IsValid());
}

TEST_F(OffscreenTest, OverlayRestoresTheFrameAndInvertsOnlyItsOwnPixels)
{
    // A frame with some structure, copied; then the buffer is spoiled as a
    // window's contents may be, restored from the copy and overlaid.
    DrawTriangle({-1, -1, 0}, {1, -1, 0}, {0, 1, 0}, RGB(200, 30, 90));
    glClearColor(0.2f, 0.5f, 0.8f, 1.0f);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, kW / 3, kH);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    const std::vector<BYTE> frame = gl.ReadPixels();
    unsigned texture = CopyFrameToTexture(0, kW, kH);
    ASSERT_NE(texture, 0u);
    const unsigned first = texture;
    texture = CopyFrameToTexture(texture, kW, kH);
    EXPECT_EQ(glIsTexture(first), GL_FALSE);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);

    RestoreFrameFromTexture(texture, kW, kH);
    EXPECT_EQ(gl.ReadPixels(), frame);

    // A rubber line with a second point (anchor, end, second) and a
    // rubber rectangle.
    COverlayPath line;
    line.points = {{10, 20}, {100, 20}, {100, 80}};
    DrawInvertedPaths({line, RectanglePath(120, 10, 150, 40)}, kW, kH);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_LOGIC_OP));
    const std::vector<BYTE> now = gl.ReadPixels();
    auto at = [&](const std::vector<BYTE>& img, int x, int y, int c) {
        return img[(static_cast<size_t>(kH - 1 - y) * kW + x) * 4 + c];
    };
    auto inverted = [&](int x, int y) {
        for (int c = 0; c < 3; ++c)
            if (at(now, x, y, c) != 255 - at(frame, x, y, c)) return false;
        return true;
    };
    auto same = [&](int x, int y) {
        for (int c = 0; c < 3; ++c)
            if (at(now, x, y, c) != at(frame, x, y, c)) return false;
        return true;
    };
    // On the figures, corners included (drawn once, not inverted back).
    for (auto [x, y] : {std::pair{10, 20}, {50, 20}, {100, 20}, {100, 50}, {120, 10}, {150, 25}, {135, 40}})
        EXPECT_TRUE(inverted(x, y)) << x << "," << y;
    // Every other pixel is the frame's own.
    int changed = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (!same(x, y)) {
                ++changed;
                EXPECT_TRUE(inverted(x, y)) << x << "," << y;
            }
    EXPECT_LE(changed, 90 + 60 + 2 * 30 + 2 * 30 + 4);
    EXPECT_TRUE(same(50, 21));
    EXPECT_TRUE(same(135, 25));
    DeleteFrameTexture(texture);
    EXPECT_EQ(texture, 0u);
}

// A flashed circle lies in the given plane around its centre, over the
// scene whatever its depth; a flashed point is a square of its size.
TEST_F(OffscreenTest, FlashMarksDrawOverTheScene)
{
    glViewport(0, 0, kW, kH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kW, kH, 0, -10, 10);  // client pixels, y down
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // A near quad would hide anything behind it with the depth test on.
    DrawTriangle({0, 0, 5}, {kW * 2.0, 0, 5}, {0, kH * 2.0, 5}, RGB(0, 0, 90));
    std::vector<CFlashMark> marks;
    marks.push_back(FlashCircleMark(CPoint3d(80.5, 60.5, -5), 30, CPoint3d(1, 0, 0), CPoint3d(0, 1, 0)));
    CFlashMark point;
    point.points = {CPoint3d(20.5, 20.5, -5)};
    point.pointSize = 4;
    point.colour = RGB(0, 255, 0);
    marks.push_back(point);
    DrawFlashMarks(marks);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    BYTE rgb[3];
    for (auto [x, y] : {std::pair{110, 60}, {50, 60}, {80, 30}, {80, 90}}) {
        RedAt(x, y, rgb);
        EXPECT_EQ(rgb[0], 255) << x << "," << y;
        EXPECT_EQ(rgb[2], 255) << x << "," << y;
    }
    RedAt(80, 60, rgb);
    EXPECT_EQ(rgb[2], 90);  // the centre keeps the scene
    RedAt(21, 21, rgb);
    EXPECT_EQ(rgb[1], 255);
    RedAt(25, 25, rgb);
    EXPECT_EQ(rgb[1], 0);
}

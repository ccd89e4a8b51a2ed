// Camera and pick geometry of the 3D view, checked against GLU's own
// gluProject / gluUnProject (pure functions, no context needed) and against
// hand-computed expectations.
#include "view3d_test_support.h"

#include "view3d/core/view_hooks.h"

#include "platform/messages.h"
#include "support/message_capture.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

using namespace view3d;

namespace {

void ExpectPointNear(const CPoint3d& a, const CPoint3d& b, double tol, const char* what = "")
{
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

double Scale(const CPoint3d& p) { return 1.0 + std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z); }

// Cameras worth checking: plain, axonometric, a far zoom, and perspective.
struct CameraCase {
    const char* name;
    int w, h;
    bool perspective;
    UINT view;  // standard view command, 0 to keep the identity
    double box[4];
};

const CameraCase kCameras[] = {
    {"top", 640, 480, false, 0, {-6000, 6000, -6000, 6000}},
    {"axonometric", 800, 600, false, kCmdAxonometry1, {-1200, 2500, -900, 1800}},
    {"front-small", 301, 777, false, kCmdViewFront, {-0.5, 0.25, 10.0, 10.75}},
    {"perspective", 1024, 768, true, 0, {-6000, 6000, -6000, 6000}},
};

void SetUpCamera(TestView& v, const CameraCase& c)
{
    if (c.view) {
        CPoint3d X, Y, Z;
        bool axo;
        ASSERT_TRUE(CView3dCamera::StandardViewAxes(c.view, X, Y, Z, axo));
        v.SetViewAxes(X, Y, Z);
        if (axo) v.ApplyAxonometricTurn();
    }
    v.SetViewBox(c.box[0], c.box[1], c.box[2], c.box[3]);
    v.m_Perspective = c.perspective ? 1 : 0;
    v.m_Eye = {-10000, -34000, 5000};
    v.m_Target = {13000, 15000, 4000};
    double n = -20000, f = 200000;
    v.GetDepthRange(n, f);
    v.CaptureMatrices(n, f);
}

}  // namespace

TEST(ViewTransform, InverseTimesMatrixIsIdentity)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> d(-3, 3);
    for (int k = 0; k < 50; ++k) {
        double m[16], inv[16], prod[16];
        for (double& x : m) x = d(rng);
        ASSERT_TRUE(MatInvert(m, inv));
        MatMul(m, inv, prod);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(prod[i], i % 5 == 0 ? 1.0 : 0.0, 1e-9);
    }
    double singular[16] = {1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1};
    double out[16];
    EXPECT_FALSE(MatInvert(singular, out));
}

TEST(ViewTransform, ProjectAndUnProjectAgreeWithGlu)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> coord(-5000, 5000);
    for (const CameraCase& c : kCameras) {
        TestView v(c.w, c.h);
        SetUpCamera(v, c);
        const CViewTransform& t = v.m_Viewport;
        for (int k = 0; k < 200; ++k) {
            const CPoint3d p(coord(rng), coord(rng), coord(rng));
            CPoint3d mine;
            double gx, gy, gz;
            const bool okMine = t.Project(p, mine);
            const bool okGlu = gluProject(p.x, p.y, p.z, t.modelView, t.projection, t.viewport, &gx, &gy, &gz) == GL_TRUE;
            ASSERT_EQ(okMine, okGlu) << c.name;
            if (!okGlu) continue;
            ExpectPointNear(mine, {gx, gy, gz}, 1e-9 * Scale({gx, gy, gz}), c.name);

            const double wx = coord(rng) / 10 + c.w / 2.0, wy = coord(rng) / 10 + c.h / 2.0;
            const double wz = (k % 3 == 0) ? 0.0 : (k % 3 == 1 ? 0.5 : 10000.0);
            CPoint3d back;
            double ox, oy, oz;
            const bool uMine = t.UnProject(wx, wy, wz, back);
            const bool uGlu = gluUnProject(wx, wy, wz, t.modelView, t.projection, t.viewport, &ox, &oy, &oz) == GL_TRUE;
            ASSERT_EQ(uMine, uGlu) << c.name;
            if (uGlu) ExpectPointNear(back, {ox, oy, oz}, 1e-7 * Scale({ox, oy, oz}), c.name);
        }
    }
}

TEST(ViewTransform, UnprojectUndoesProject)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> coord(-4000, 4000);
    for (const CameraCase& c : kCameras) {
        TestView v(c.w, c.h);
        SetUpCamera(v, c);
        for (int k = 0; k < 100; ++k) {
            CPoint3d p(coord(rng), coord(rng), coord(rng));
            if (c.perspective) p = p * 0.5 + CPoint3d(13000, 15000, 4000);  // in front of the eye
            CPoint3d w, back;
            ASSERT_TRUE(v.m_Viewport.Project(p, w));
            ASSERT_TRUE(v.m_Viewport.UnProject(w.x, w.y, w.z, back));
            ExpectPointNear(back, p, 1e-6 * Scale(p), c.name);
        }
    }
}

TEST(Camera, FitPutsTheBoxInsideTheWindow)
{
    // An axonometric view of a 1000 x 500 x 300 box on an 800 x 600 window.
    TestView v(800, 600);
    v.SetWorldScene({100, 200, 0}, {1100, 700, 300});
    ASSERT_TRUE(v.SetStandardView(kCmdAxonometry1));
    v.CaptureMatrices(-20000, 200000);
    double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
    for (const CPoint3d& corner : v.scene.Corners) {
        CPoint3d w;
        ASSERT_TRUE(v.Project(corner, w));
        xmin = std::min(xmin, w.x), xmax = std::max(xmax, w.x);
        ymin = std::min(ymin, w.y), ymax = std::max(ymax, w.y);
    }
    EXPECT_GT(xmin, 0.0);
    EXPECT_LT(xmax, 800.0);
    EXPECT_GT(ymin, 0.0);
    EXPECT_LT(ymax, 600.0);
    // The square rectangle has the larger extent L plus L/50 on both ends;
    // the window is wider than high, so L fills 600 / 1.04 pixels upright or
    // 800 * 600 / 800 / 1.04 across: either way 576.92 pixels.
    EXPECT_NEAR(std::max(xmax - xmin, ymax - ymin), 600.0 / 1.04, 1e-6);
    EXPECT_NEAR((xmin + xmax) / 2, 400.0, 1e-6);
    EXPECT_NEAR((ymin + ymax) / 2, 300.0, 1e-6);
}

TEST(Camera, FitWithHandComputedRectangle)
{
    TestView v(800, 600);
    v.FitViewBox(0, 1000, 0, 500, false);
    // L = 1000, margin 20: x -20..1020, y centred on 250 with the same side;
    // then widened to 4:3 about the centre: width 1040 * 4/3.
    const double w = 1040.0 * 800 / 600;
    EXPECT_NEAR(v.m_ViewBox[0], 500 - w / 2, 1e-9);
    EXPECT_NEAR(v.m_ViewBox[1], 500 + w / 2, 1e-9);
    EXPECT_NEAR(v.m_ViewBox[2], 250 - 520, 1e-9);
    EXPECT_NEAR(v.m_ViewBox[3], 250 + 520, 1e-9);

    // A point box or a side over 1e10 changes nothing.
    const double before[4] = {v.m_ViewBox[0], v.m_ViewBox[1], v.m_ViewBox[2], v.m_ViewBox[3]};
    v.FitViewBox(5, 5, 7, 7, true);
    v.FitViewBox(0, 2e10, 0, 1, true);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(v.m_ViewBox[i], before[i]);
    EXPECT_EQ(v.redraws, 0);
}

TEST(Camera, MakeViewBoxKeepsTheWindowProportions)
{
    MessageCapture capture;
    TestView v(1000, 500);
    CBoundBox box;
    box.AddPoint({0, 0, 0});
    box.AddPoint({100, 100, 0});
    double r[4];
    ASSERT_EQ(v.MakeViewBox(box, r), 0);
    EXPECT_NEAR((r[1] - r[0]) / (r[3] - r[2]), 2.0, 1e-12);
    EXPECT_NEAR(r[3] - r[2], 104.0, 1e-9);

    CBoundBox huge;
    huge.AddPoint({0, 0, 0});
    huge.AddPoint({2e10, 1, 0});
    EXPECT_EQ(v.MakeViewBox(huge, r), 1);
    ASSERT_EQ(capture.messages.size(), 1u);
    EXPECT_EQ(capture.messages[0].text, "Размеры сцены слишком большие");
}

// The window changes size again and again (resizes, cascading, switching
// tabs): a fitted 1000 x 1000 square keeps its proportions on the screen,
// stays whole in the window, and coming back to a size gives back the same
// picture, so nothing builds up.
TEST(Camera, ResizesKeepTheModelsProportions)
{
    TestView v(800, 600);
    v.FitViewBox(0, 1000, 0, 1000, false);
    const double start[4] = {v.m_ViewBox[0], v.m_ViewBox[1], v.m_ViewBox[2], v.m_ViewBox[3]};
    const int sizes[][2] = {{800, 600}, {1200, 500}, {300, 900}, {640, 640}, {1, 700}, {1400, 960}, {800, 600}};
    for (int round = 0; round < 3; ++round) {
        for (const auto& size : sizes) {
            v.SetClientSize(size[0], size[1]);
            v.KeepProportions();
            v.CaptureMatrices(-20000, 200000);
            CPoint3d lo, hi;
            ASSERT_TRUE(v.Project({0, 0, 0}, lo));
            ASSERT_TRUE(v.Project({1000, 1000, 0}, hi));
            const double w = std::fabs(hi.x - lo.x), h = std::fabs(hi.y - lo.y);
            EXPECT_NEAR(w / h, 1.0, 1e-9) << size[0] << " x " << size[1] << ", round " << round;
            EXPECT_GE(std::min(lo.x, hi.x), -1e-6);
            EXPECT_GE(std::min(lo.y, hi.y), -1e-6);
            EXPECT_LE(std::max(lo.x, hi.x), size[0] + 1e-6);
            EXPECT_LE(std::max(lo.y, hi.y), size[1] + 1e-6);
        }
        // Back at 800 x 600 (the table's last entry): the rectangle of the fit.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(v.m_ViewBox[i], start[i], 1e-9) << "round " << round;
    }
}

// A rectangle made for another window (a file saved from a wider or a
// narrower view, an undo step) shows its centred square undistorted; a
// rectangle that already fits the window is left exactly as it is.
TEST(Camera, KeepProportionsWidensTheCentredSquare)
{
    const struct {
        int w, h;
        double in[4], out[4];
    } cases[] = {
        {800, 400, {0, 100, 0, 400}, {-50, 150, 150, 250}},      // tall rectangle, wide window
        {400, 800, {0, 400, 0, 100}, {150, 250, -50, 150}},      // wide rectangle, tall window
        {500, 500, {-30, 70, 0, 40}, {0, 40, 0, 40}},            // square window
        {800, 600, {0, 800, 0, 600}, {0, 800, 0, 600}},          // already fits
        {1000, 10, {-5000, 5000, 0, 100}, {-5000, 5000, 0, 100}},  // already fits, extreme
    };
    for (const auto& c : cases) {
        TestView v(c.w, c.h);
        v.SetViewBox(c.in[0], c.in[1], c.in[2], c.in[3]);
        v.KeepProportions();
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(v.m_ViewBox[i], c.out[i], 1e-9) << c.w << " x " << c.h << " [" << i << "]";
    }
    // No size yet, or an empty rectangle: nothing to do.
    TestView none(0, 0);
    none.SetViewBox(0, 100, 0, 10);
    none.KeepProportions();
    EXPECT_EQ(none.m_ViewBox[1], 100);
    EXPECT_EQ(none.m_ViewBox[3], 10);
}

TEST(Camera, StandardViewsMapTheWorldAxes)
{
    // Where each world axis points on the screen: view x right, y up,
    // z toward the viewer.
    struct Row {
        UINT id;
        CPoint3d worldX, worldY, worldZ;
    };
    const Row rows[] = {
        {kCmdViewTop, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {kCmdViewFront, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   // looking along +Y
        {kCmdViewRight, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},    // looking along -X
        {kCmdViewLeft, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},   // looking along +X
        {kCmdViewBack, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},    // looking along -Y
        {kCmdViewBottom, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, // looking up
    };
    for (const Row& r : rows) {
        TestView v(500, 500);
        v.SetWorldScene({-10, -10, -10}, {10, 10, 10});
        ASSERT_TRUE(v.SetStandardView(r.id));
        CPoint3d x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
        x.ToViewAxes(v.m_ViewMatrix);
        y.ToViewAxes(v.m_ViewMatrix);
        z.ToViewAxes(v.m_ViewMatrix);
        ExpectPointNear(x, r.worldX, 1e-12);
        ExpectPointNear(y, r.worldY, 1e-12);
        ExpectPointNear(z, r.worldZ, 1e-12);
        EXPECT_EQ(v.m_ViewTurned, 1);
        EXPECT_EQ(v.redraws, 1) << "fitted to the scene with a redraw";
    }
    TestView v(500, 500);
    EXPECT_FALSE(v.SetStandardView(12345));
}

TEST(Camera, RotatingByNinetyDegreesMapsTheAxes)
{
    TestView v(600, 600);
    v.m_RotCenterFixed = 1;
    // Speed 100: one degree per pixel. 90 pixels across turns about the
    // screen's vertical: world Z comes to point right, world X away.
    v.RotateByDrag(90, 0, 100);
    CPoint3d x(1, 0, 0), z(0, 0, 1);
    x.ToViewAxes(v.m_ViewMatrix);
    z.ToViewAxes(v.m_ViewMatrix);
    ExpectPointNear(x, {0, 0, -1}, 1e-12);
    ExpectPointNear(z, {1, 0, 0}, 1e-12);
    EXPECT_EQ(v.m_ViewTurned, 1);

    // Then 90 pixels down turns about the screen's horizontal: world Y,
    // untouched so far, comes toward the viewer.
    v.RotateByDrag(0, 90, 100);
    CPoint3d y(0, 1, 0);
    y.ToViewAxes(v.m_ViewMatrix);
    ExpectPointNear(y, {0, 0, 1}, 1e-12);
}

TEST(Camera, RotationKeepsTheUserCentreUnderItsPixel)
{
    TestView v(800, 600);
    v.SetViewBox(-1000, 1500, -700, 1200);
    v.m_RotCenterFixed = 1;
    v.m_RotCenter = {500, 300, 200};
    auto pixel = [&v] {
        CPoint3d p = v.m_RotCenter;
        p.ToViewAxes(v.m_ViewMatrix);
        return CPoint3d((p.x - v.m_ViewBox[0]) / (v.m_ViewBox[1] - v.m_ViewBox[0]) * v.m_Width,
                        v.m_Height - v.m_Height * (p.y - v.m_ViewBox[2]) / (v.m_ViewBox[3] - v.m_ViewBox[2]), 0);
    };
    const CPoint3d before = pixel();
    v.RotateByDrag(37, -12, 0);  // speed 0 means the default 30
    v.RotateByDrag(-5, 44, 55);
    ExpectPointNear(pixel(), before, 1e-9);
}

TEST(Camera, InitialViewIsTheTurnedRightView)
{
    TestView v(400, 400);
    v.SetInitialView();
    // Right view, then R_x(10) R_y(10): check one column by hand. World Y
    // maps to (1, 0, 0) in the right view; R_y(10) gives (cos, 0, -sin);
    // R_x(10) turns its z: (cos, sin*sin, -sin*cos).
    const double c = std::cos(std::numbers::pi / 18), s = std::sin(std::numbers::pi / 18);
    CPoint3d y(0, 1, 0);
    y.ToViewAxes(v.m_ViewMatrix);
    ExpectPointNear(y, {c, s * s, -s * c}, 1e-12);
}

TEST(Camera, ViewAlongALineLaysItAcrossTheScreen)
{
    TestView v(400, 400);
    const CPoint3d a(300, 100, 20), b(100, 300, 20);  // given right to left
    v.ViewAlongLine(a, b);
    EXPECT_EQ(v.redraws, kAnimationFrames);
    CPoint3d d(1, -1, 0);  // the line's direction with x growing
    d.ToViewAxes(v.m_ViewMatrix);
    EXPECT_NEAR(d.y, 0.0, 1e-12);
    EXPECT_NEAR(d.z, 0.0, 1e-12);
    EXPECT_GT(d.x, 0.0);
    CPoint3d up(0, 0, 1);  // still a plan view
    up.ToViewAxes(v.m_ViewMatrix);
    EXPECT_NEAR(up.z, 1.0, 1e-12);
}

TEST(Camera, ZoomCommands)
{
    TestView v(900, 600);
    v.SetViewBox(-300, 600, -100, 500);
    v.ZoomIn();
    EXPECT_NEAR(v.m_ViewBox[1] - v.m_ViewBox[0], 600, 1e-9);
    v.ZoomOut();
    EXPECT_NEAR(v.m_ViewBox[0], -300, 1e-9);
    EXPECT_NEAR(v.m_ViewBox[1], 600, 1e-9);
    EXPECT_NEAR(v.m_ViewBox[2], -100, 1e-9);
    EXPECT_NEAR(v.m_ViewBox[3], 500, 1e-9);
    EXPECT_EQ(v.redraws, 2);

    // A zoom rectangle dragged 100 x 40 pixels: a square of the larger side,
    // widened to the window. One pixel is one unit here.
    v.SetViewBox(0, 900, 0, 600);
    v.ZoomToRect(100, 500, 200, 460);
    EXPECT_NEAR(v.m_ViewBox[2], 100, 1e-9);  // y of the lower corner (pixel 500)
    EXPECT_NEAR(v.m_ViewBox[3], 200, 1e-9);
    EXPECT_NEAR(v.m_ViewBox[1] - v.m_ViewBox[0], 150, 1e-9);
    EXPECT_NEAR((v.m_ViewBox[0] + v.m_ViewBox[1]) / 2, 150, 1e-9);
    ASSERT_TRUE(v.CanRestoreView());
    v.RestoreView();
    EXPECT_EQ(v.m_ViewBox[1], 900);
}

TEST(Camera, PanAndZoomDrags)
{
    TestView v(800, 400);
    v.SetViewBox(0, 1600, 0, 800);  // two units per pixel
    v.PanByDrag(10, 5);
    EXPECT_DOUBLE_EQ(v.m_ViewBox[0], -20);
    EXPECT_DOUBLE_EQ(v.m_ViewBox[2], 10);
    v.ZoomByDrag(4);  // dragging down zooms in: f = 4 * 1600 / 400, g = 4 * 800 / 400
    EXPECT_DOUBLE_EQ(v.m_ViewBox[0], -20 + 16);
    EXPECT_DOUBLE_EQ(v.m_ViewBox[1], 1580 - 16);
    EXPECT_DOUBLE_EQ(v.m_ViewBox[2], 10 + 8);
    EXPECT_DOUBLE_EQ(v.m_ViewBox[3], 810 - 8);
    EXPECT_EQ(v.m_ViewChanged, 1);
}

TEST(Camera, PerspectivePlacementAndWalking)
{
    TestView v(800, 600);
    v.SetWorldScene({0, 0, 0}, {4000, 2000, 3000});
    CPoint3d eye, target;
    ASSERT_EQ(v.PlacePerspectiveCamera(eye, target), 0);
    ExpectPointNear(target, {2000, 1000, 1500}, 1e-9);
    ExpectPointNear(eye, {2000, 1000 - 4000, 1500}, 1e-9);
    EXPECT_EQ(v.m_CameraPlaced, 1);
    EXPECT_FLOAT_EQ(v.m_PerspectiveScale, 50.0f / 4000);
    // A turned view places the camera on the same world scene.
    v.SetInitialView();
    ASSERT_EQ(v.PlacePerspectiveCamera(eye, target), 0);
    ExpectPointNear(target, {2000, 1000, 1500}, 1e-9);

    v.m_Eye = {0, 0, 100};
    v.m_Target = {0, 1000, 500};
    v.WalkLeft(10, false);  // looking along +Y: left is -X
    ExpectPointNear(v.m_Eye, {-10, 0, 100}, 1e-12);
    v.WalkForward(30, false);  // heights kept
    EXPECT_NEAR(v.m_Eye.z, 100, 1e-12);
    EXPECT_GT(v.m_Eye.y, 0);
    v.TurnTarget(std::numbers::pi / 2);  // counter-clockwise: now looking along -X
    EXPECT_LT(v.m_Target.x, v.m_Eye.x - 900);

    // Switching perspective on the second time takes the reset angle 40.
    TestView p(800, 600);
    p.m_CameraAngle = 50;
    EXPECT_EQ(p.SwitchPerspective(), 1);
    EXPECT_EQ(p.m_CameraAngle, 50);
    EXPECT_EQ(p.SwitchPerspective(), 0);
    EXPECT_EQ(p.SwitchPerspective(), 1);
    EXPECT_EQ(p.m_CameraAngle, 40);
}

TEST(Camera, DepthRangeFollowsTheRectangle)
{
    struct Row {
        double side, n, f;
    };
    const Row rows[] = {{1, -100, 100},          {50, -1000, 1000},         {9000, -20000, 20000},
                        {90000, -200000, 200000}, {900000, -1000000, 2000000}, {2e6, -20000, 200000}};
    for (const Row& r : rows) {
        TestView v(100, 100);
        v.SetViewBox(0, r.side, 0, r.side / 2);
        double n = -20000, f = 200000;
        v.GetDepthRange(n, f);
        EXPECT_EQ(n, r.n) << r.side;
        EXPECT_EQ(f, r.f) << r.side;
    }
}

TEST(Pick, ScreenMappingsByHand)
{
    TestView v(200, 100);
    v.SetViewBox(-100, 300, 50, 250);  // 2 units per pixel both ways
    ExpectPointNear(v.ScreenToViewPoint(0, 0), {-100, 250, 0}, 1e-12);
    ExpectPointNear(v.ScreenToViewPoint(50, 25), {0, 200, 0}, 1e-12);
    int x, y;
    v.WorldToScreen({0, 200, 0}, x, y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 25);

    // With a turned view the world point comes back through the view axes.
    v.SetStandardView(kCmdViewFront);
    v.SetViewBox(-100, 300, 50, 250);
    const CPoint3d w = v.ScreenToWorld(50, 25);
    ExpectPointNear(w, {0, 0, 200}, 1e-12);
    v.WorldToScreen({0, 777, 200}, x, y);  // depth does not matter
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 25);
}

TEST(Pick, ParallelAndPerspectiveMappingsAgreeWithTheMatrices)
{
    for (const CameraCase& c : kCameras) {
        TestView v(c.w, c.h);
        SetUpCamera(v, c);
        const CPoint3d p = c.perspective ? CPoint3d(12000, 14000, 4500) : CPoint3d(123, -45, 67);
        int x, y;
        v.WorldToScreen(p, x, y);
        CPoint3d w;
        ASSERT_TRUE(v.Project(p, w));  // y from the top
        EXPECT_EQ(x, static_cast<int>(w.x)) << c.name;
        EXPECT_EQ(y, static_cast<int>(w.y)) << c.name;
    }
}

TEST(Pick, RaysPassThroughThePickedPixelTowardTheViewer)
{
    for (const CameraCase& c : kCameras) {
        TestView v(c.w, c.h);
        SetUpCamera(v, c);
        v.m_DownPos[0] = c.w / 3;
        v.m_DownPos[1] = c.h / 4;
        CPoint3d p0, p1;
        v.GetPickRay(v.GetCursorViewPoint(), p0, p1);
        CPoint3d w0, w1;
        ASSERT_TRUE(v.Project(p0, w0));
        ASSERT_TRUE(v.Project(p1, w1));
        EXPECT_NEAR(w0.x, c.w / 3, 1e-6) << c.name;
        EXPECT_NEAR(w0.y, c.h / 4, 1e-6) << c.name;
        EXPECT_NEAR(w1.x, c.w / 3, 1e-4) << c.name;
        EXPECT_NEAR(w1.y, c.h / 4, 1e-4) << c.name;
        // The cursor's world point is the ray's first point.
        ExpectPointNear(v.GetCursorPoint(), p0, 1e-6 * Scale(p0), c.name);
        if (c.perspective) {
            // The second point lies on the line just behind the eye.
            const double dEye0 = p0.DistanceTo(v.m_Eye), dEye1 = p1.DistanceTo(v.m_Eye);
            EXPECT_LT(dEye1, dEye0);
            EXPECT_LT((p1 - v.m_Eye).Dot(v.m_Target - v.m_Eye), 0.0);
        } else {
            CPoint3d a = p0, b = p1;
            a.ToViewAxes(v.m_ViewMatrix);
            b.ToViewAxes(v.m_ViewMatrix);
            EXPECT_NEAR(b.z - a.z, 100.0, 1e-9);
        }
    }
}

TEST(Pick, ToleranceRule)
{
    TestView v(800, 600);
    EXPECT_EQ(v.GetPickTolerance(), 10.0);  // before the first render
    v.SetViewBox(0, 1000, 0, 750);
    v.UpdatePickTolerance();
    EXPECT_DOUBLE_EQ(v.GetPickTolerance(), 1000.0 / (800 * 0.3125) * 6);  // 24
    v.catchDist = 10;
    v.SetViewBox(-2500, 2500, 0, 750);
    v.UpdatePickTolerance();
    EXPECT_DOUBLE_EQ(v.GetPickTolerance(), 200.0);
    v.m_Perspective = 1;
    EXPECT_EQ(v.GetPickTolerance(), 5.0);
    // A window with no width keeps the last tolerance.
    TestView z(0, 0);
    z.UpdatePickTolerance();
    EXPECT_EQ(z.m_PickTol, 10.0);
}

TEST(Pick, WheelKeepsThePointUnderTheCursor)
{
    TestView v(400, 200);
    v.SetViewBox(0, 400, 0, 200);
    v.m_LastMouse[0] = 300;
    v.m_LastMouse[1] = 50;
    const CPoint3d before = v.ScreenToViewPoint(300, 50);
    v.ZoomByWheel(120, 0, 50, 0);  // e = 50 * -0.005 * 120 = -30: the rectangle grows
    EXPECT_NEAR(v.m_ViewBox[1] - v.m_ViewBox[0], 400 + 2 * 60, 1e-9);
    EXPECT_NEAR(v.m_ViewBox[3] - v.m_ViewBox[2], 200 + 2 * 30, 1e-9);
    ExpectPointNear(v.ScreenToViewPoint(300, 50), before, 1e-9);
    v.ZoomByWheel(-120, kKeyControl | kKeyShift, 0, 1);  // reversed, 9 times faster: grows again
    EXPECT_GT(v.m_ViewBox[1] - v.m_ViewBox[0], 520);
    ExpectPointNear(v.ScreenToViewPoint(300, 50), before, 1e-9);
    EXPECT_EQ(v.redraws, 2);

    v.m_Perspective = 1;
    v.m_Eye = {0, 0, 0};
    v.m_Target = {0, 100, 0};
    v.ZoomByWheel(100, kKeyControl, 50, 0);  // walk speed 500 * -0.5 * 3 along the sight
    ExpectPointNear(v.m_Eye, {0, -750, 0}, 1e-9);
}

TEST(Pick, FrameScale)
{
    TestView v(500, 300);
    v.SetViewBox(0, 1300, 0, 780);
    v.UpdateFrameScale();
    EXPECT_FLOAT_EQ(v.m_PixelSize, 2.6f);
    EXPECT_DOUBLE_EQ(v.m_MarkSize, 100.0);
    EXPECT_DOUBLE_EQ(v.m_PickTol, 1300 / (500 * 0.3125) * 6);
    v.SetViewBox(0, 13, 0, 7.8);
    v.UpdateFrameScale();
    EXPECT_FLOAT_EQ(v.m_PixelSize, 0.1f);  // never below 0.1
}

TEST(Pick, ClipAndDragScale)
{
    TestView v(100, 100);
    v.SetViewBox(-10, 10, -5, 5);
    CPoint3d a, b;
    ASSERT_EQ(v.ClipLineToViewBox(LINE_2P({0, 0, 0}, {1, 2, 0}), a, b), 0);  // steep: top and bottom
    ExpectPointNear(a, {2.5, 5, 0}, 1e-12);
    ExpectPointNear(b, {-2.5, -5, 0}, 1e-12);
    ASSERT_EQ(v.ClipLineToViewBox(LINE_2P({0, 1, 0}, {4, 2, 0}), a, b), 0);  // flat: left and right
    ExpectPointNear(a, {-10, -1.5, 0}, 1e-12);
    ExpectPointNear(b, {10, 3.5, 0}, 1e-12);

    EXPECT_DOUBLE_EQ(v.DragScaleFactor({0, 0, 0}, {2, 0, 0}, {7, 0, 0}), 25.0 / 20);
    EXPECT_DOUBLE_EQ(v.DragScaleFactor({0, 0, 0}, {7, 0, 0}, {2, 0, 0}), 20.0 / 25);
}

TEST(Tracking, MarksLinesAndNearestDistances)
{
    TestView v(100, 100);
    v.SetViewBox(0, 100, 0, 100);
    v.m_ClickPoint = {5, 5, 0};
    EXPECT_EQ(v.AddTrackingMark({5.0001, 5, 0}), 1);  // too close to the click
    EXPECT_EQ(v.AddTrackingMark({20, 30, 0}), 0);
    EXPECT_EQ(v.AddTrackingMark({20.0002, 30, 0}), 1);  // too close to a mark
    EXPECT_EQ(v.m_TrackMarks.size(), 1u);

    LINE_2P near;
    EXPECT_DOUBLE_EQ(v.NearestMarkDistance({60, 33, 0}, near), 3.0);  // horizontal through y = 30
    EXPECT_DOUBLE_EQ(near.p1.y, 30.0);
    EXPECT_DOUBLE_EQ(v.NearestMarkDistance({22, 80, 0}, near), 2.0);  // vertical through x = 20
    EXPECT_DOUBLE_EQ(near.p1.x, 20.0);

    // Horizontal and vertical segments never become tracking lines.
    EXPECT_EQ(v.AddTrackingLine(LINE_2P({0, 10, 0}, {50, 10, 0})), 1);
    EXPECT_EQ(v.AddTrackingLine(LINE_2P({10, 0, 0}, {10, 50, 0})), 1);
    EXPECT_EQ(v.NearestSegmentDistance({0, 0, 0}, near), 1e15);
    EXPECT_EQ(v.AddTrackingLine(LINE_2P({0, 0, 0}, {10, 10, 0})), 0);
    EXPECT_NEAR(v.NearestSegmentDistance({10, 0, 0}, near), std::sqrt(50.0), 1e-12);

    // In rubber-line mode a slanted segment gives its perpendicular and its
    // parallel through the anchor.
    const CPoint3d anchor(50, 0, 0);
    v.StartRubberLine(&anchor);
    EXPECT_EQ(v.AddTrackingLine(LINE_2P({0, 0, 0}, {10, 10, 0})), 0);
    ASSERT_EQ(v.m_TrackLines.size(), 2u);
    EXPECT_NEAR(v.NearestSegmentDistance({50, 20, 0}, near), std::sqrt(200.0), 1e-9);
    EXPECT_NEAR(v.NearestSegmentDistance(anchor, near), 0.0, 1e-9);

    std::vector<CView3dPicker::Segment> lines, cross;
    v.GetTrackingOverlays(lines, cross);
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_EQ(cross.size(), 2u);
    v.ClearTrackingMarks();
    EXPECT_TRUE(v.m_TrackMarks.empty());
    EXPECT_TRUE(v.m_TrackLines.empty());
}

TEST(Tracking, RubberEndAlignmentAndFixedAngle)
{
    const double deg = std::numbers::pi / 180;
    const CPoint3d anchor(0, 0, 0);
    const CPoint3d at6(100 * std::cos(6 * deg), 100 * std::sin(6 * deg), 0);
    const CPoint3d at8(100 * std::cos(8 * deg), 100 * std::sin(8 * deg), 0);
    EXPECT_EQ(CView3dPicker::AlignWithAxes(anchor, at6, 7).y, 0.0);
    EXPECT_EQ(CView3dPicker::AlignWithAxes(anchor, at8, 7).y, at8.y);
    const CPoint3d nearY(-3, -50, 0);
    EXPECT_EQ(CView3dPicker::AlignWithAxes(anchor, nearY, 7).x, 0.0);

    const CPoint3d f = CView3dPicker::SnapToFixedAngle(anchor, {10, -9, 0}, std::numbers::pi / 4);
    ExpectPointNear(f, {9.5, -9.5, 0}, 1e-12);

    TestView v(100, 100);
    v.SetViewBox(0, 100, 0, 100);
    v.StartRubberLine(&anchor);
    v.alignment = 7;
    // Cursor at (100, 6): 3.4 degrees off the X axis, aligned.
    ExpectPointNear(v.SnapRubberEnd(100, 94, 0), {100, 0, 0}, 1e-12);
    // Shift keeps it free.
    ExpectPointNear(v.SnapRubberEnd(100, 94, kKeyShift), {100, 6, 0}, 1e-12);
    v.SetFixedAngle(std::numbers::pi / 4);
    // Cursor at (60, 40): the nearer of the two 45-degree lines is y = x.
    ExpectPointNear(v.SnapRubberEnd(60, 60, 0), {50, 50, 0}, 1e-12);
}

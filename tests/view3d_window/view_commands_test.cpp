// The 3D view's own commands and services in the running program without a
// display: the picture for the clipboard and the thumbnail (rendered
// offscreen and read back), the background colour, temporary figures and
// arrows, point marks, the view's accelerators, the rubber line's angle
// alignment, frame activation, and the perspective box's camera plan.
#include "app_view_fixture.h"

#include "app/document/ToolBoxes.h"
#include "curves/pointlist/line.h"
#include "document/figure.h"
#include "platform/resources.h"
#include "support/message_capture.h"
#include "view3d/core/offscreen_gl.h"
#include "view3d/window/ViewCamera.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class ViewCommands : public AppViewTest {
protected:
    // An offscreen context of the view's size, current; false (test
    // skipped) when the machine has none.
    bool MakeGL(COffscreenGL& gl, int w = 800, int h = 600)
    {
        std::string why;
        if (!COffscreenGL::IsAvailable(&why)) return false;
        if (!gl.Create(w, h)) return false;
        // The program's first frame turns its view axonometric; the tests
        // look straight down, as the fixture set the view.
        view->RenderScene();
        view->SetViewAxes(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0));
        view->SetViewBox(0, 800, 0, 600);
        return true;
    }
    // Pixels of the RGBA frame (bottom row first) in a rectangle whose
    // colour is not the black background.
    static int Lit(const std::vector<BYTE>& px, int w, int x0, int y0, int x1, int y1)
    {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const BYTE* p = &px[(static_cast<size_t>(y) * w + x) * 4];
                n += p[0] || p[1] || p[2];
            }
        return n;
    }
    static bool IsYellow(const BYTE* p) { return p[0] > 200 && p[1] > 200 && p[2] < 60; }
    static int Yellow(const std::vector<BYTE>& px, int w, int x0, int y0, int x1, int y1)
    {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) n += IsYellow(&px[(static_cast<size_t>(y) * w + x) * 4]);
        return n;
    }
};

// Black makes the highlight near-white, white makes it the complement whose
// colour bytes are 0; other colours their complement.
TEST_F(ViewCommands, BackgroundColourSetsTheHighlightToItsComplement)
{
    const struct {
        COLORREF background, highlight;
    } cases[] = {{0, 0xFEFEFE}, {0xFFFFFF, 0xFF000000}, {RGB(255, 0, 0), 0xFFFFFF00}, {RGB(10, 20, 30), ~RGB(10, 20, 30)}};
    for (const auto& c : cases) {
        view->SetBackgroundColour(c.background);
        EXPECT_EQ(g_HighlightColor, c.highlight) << std::hex << c.background;
        EXPECT_EQ(view->m_Background[0], GetRValue(c.background));
        EXPECT_EQ(view->m_Background[1], GetGValue(c.background));
        EXPECT_EQ(view->m_Background[2], GetBValue(c.background));
    }
    view->SetBackgroundColour(0);
    EXPECT_TRUE(app->GetMainFrame()->IsCommandEnabled(view3d::kCmdBackgroundColour));
}

// The clipboard takes whole groups of four columns: a client area 1003
// pixels wide gives a picture 1000 wide, showing the frame's left part.
TEST_F(ViewCommands, ClipboardPictureWidthIsAMultipleOfFour)
{
    if (!COffscreenGL::IsAvailable()) GTEST_SKIP() << "no offscreen OpenGL context";
    view->SetClientSize(1003, 201);
    view->SetViewBox(0, 1003, 0, 201);
    // A vertical line near the right edge that the picture keeps, and one in
    // the three columns it leaves off.
    AddLine({CPoint3d(996.5, 20, 0), CPoint3d(996.5, 180, 0)});
    AddLine({CPoint3d(1001.5, 20, 0), CPoint3d(1001.5, 180, 0)});
    CBitmap picture = view->GetViewPicture();
    ASSERT_FALSE(picture.IsNull());
    EXPECT_EQ(picture.GetSize().cx, 1000);
    EXPECT_EQ(picture.GetSize().cy, 201);
    int lit = 0;
    for (int x = 994; x < 1000; ++x) lit += picture.GetPixel(x, 100) != RGB(0, 0, 0);
    EXPECT_GT(lit, 0);
    EXPECT_TRUE(view->CopyViewToClipboard());
    EXPECT_TRUE(app->GetMainFrame()->IsCommandEnabled(view3d::kCmdCopyView));
}

// The thumbnail shows the scene at 1/5.4 of the window's scale, cut to the
// window's central 180 x 150 pixels; the view is unchanged afterwards.
TEST_F(ViewCommands, ThumbnailShowsTheSceneSmallerAndCentred)
{
    if (!COffscreenGL::IsAvailable()) GTEST_SKIP() << "no offscreen OpenGL context";
    // A horizontal line through the window's centre, 540 pixels long: 100
    // pixels in the thumbnail, from column 40 to 140.
    AddLine({CPoint3d(130, 300.5, 0), CPoint3d(670, 300.5, 0)});
    const double before[4] = {view->m_ViewBox[0], view->m_ViewBox[1], view->m_ViewBox[2], view->m_ViewBox[3]};
    std::vector<BYTE> dib;
    ASSERT_TRUE(view->MakeThumbnail(180, 150, dib));
    ASSERT_EQ(dib.size(), 180u * 3 * 150);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(view->m_ViewBox[i], before[i]);
    // Columns lit in the rows about the middle (DIB rows count from the bottom).
    std::vector<int> lit(180, 0);
    for (int y = 70; y <= 80; ++y)
        for (int x = 0; x < 180; ++x) {
            const BYTE* p = &dib[(static_cast<size_t>(y) * 180 + x) * 3];
            lit[x] += p[0] || p[1] || p[2];
        }
    EXPECT_GT(lit[50], 0);
    EXPECT_GT(lit[130], 0);
    EXPECT_EQ(lit[30], 0);
    EXPECT_EQ(lit[150], 0);
    // (The world axes' vertical line crosses these rows at column 16.)
    int first = 25, last = 179;
    while (first < 180 && !lit[first]) ++first;
    while (last >= 0 && !lit[last]) --last;
    EXPECT_NEAR(first, 40, 2);
    EXPECT_NEAR(last, 140, 2);
}

// A perspective view's thumbnail widens the camera angle to 140 degrees for
// the picture only: the line in front of the camera shrinks toward the
// middle, and the view keeps its angle.
TEST_F(ViewCommands, PerspectiveThumbnailWidensTheCameraAngle)
{
    if (!COffscreenGL::IsAvailable()) GTEST_SKIP() << "no offscreen OpenGL context";
    AddLine({CPoint3d(-1000, 0, 0), CPoint3d(1000, 0, 0)});
    view->TogglePerspective();
    view->m_Eye = CPoint3d(0, -3000, 0);
    view->m_Target = CPoint3d(0, 0, 0);
    view->m_CameraAngle = 50;
    std::vector<BYTE> dib;
    ASSERT_TRUE(view->MakeThumbnail(180, 150, dib));
    EXPECT_EQ(view->m_CameraAngle, 50);
    // The line crosses the thumbnail's middle rows but ends well inside it.
    std::vector<int> lit(180, 0);
    for (int y = 65; y <= 85; ++y)
        for (int x = 0; x < 180; ++x) {
            const BYTE* p = &dib[(static_cast<size_t>(y) * 180 + x) * 3];
            lit[x] += p[0] || p[1] || p[2];
        }
    EXPECT_GT(lit[90], 0);
    EXPECT_EQ(lit[5], 0);
    EXPECT_EQ(lit[174], 0);
    view->TogglePerspective();
}

// The camera as a macro records it.
TEST_F(ViewCommands, SceneParametersDescribeTheCamera)
{
    view->m_Perspective = 1;
    view->m_CameraAngle = 40;
    view->m_Eye = CPoint3d(-100, 2500.25, 1700);
    view->m_Target = CPoint3d(12, 0, -3.5);
    view->SetViewBox(-10, 790, 5, 605);
    view->SetViewAxes(CPoint3d(0, 1, 0), CPoint3d(0, 0, 1));
    const std::vector<CString> lines = view->SceneParameterLines();
    const std::vector<std::string> expected = {
        "Projection_Type=1", "Angle_Camera=40", "Eye_Pnt=-100.0 2500.2 1700.0 ", "CenterViewPnt=  12.0    0.0   -3.5 ",
        "View_Ortho= -10.0  790.0  605.0    5.0",
        "View_Matrix=0.000000 1.000000 0.000000 0.000000 0.000000 1.000000 1.000000 0.000000 0.000000"};
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].GetString(), expected[i]);
    view->m_Perspective = 0;
}

// Temporary figures: null is reported, an empty figure refused, the last
// one can be looked at and removed.
TEST_F(ViewCommands, TemporaryFiguresAreKeptLastFirst)
{
    MessageCapture sink;
    EXPECT_EQ(view->AddTempFigure(nullptr), 1);
    EXPECT_TRUE(sink.Saw("BAD Figure to Add Document!"));
    auto* empty = new CLineFig(nullptr, 0);
    EXPECT_EQ(view->AddTempFigure(empty), 1);
    delete empty;
    EXPECT_EQ(view->GetLastTempFigure(), nullptr);
    CPoint3d pts[2] = {CPoint3d(0, 0, 0), CPoint3d(10, 0, 0)};
    auto* a = new CLineFig(pts, 2);
    auto* b = new CLineFig(pts, 2);
    EXPECT_EQ(view->AddTempFigure(a), 0);
    EXPECT_EQ(view->AddTempFigure(b), 0);
    EXPECT_EQ(view->GetLastTempFigure(), b);
    view->RemoveLastTempFigure();
    EXPECT_EQ(view->GetLastTempFigure(), a);
    view->ClearTemporaries();
    EXPECT_EQ(view->GetLastTempFigure(), nullptr);
}

// The rotation arrow: a quarter arc of radius view width / 7 about the axis
// in the plane across it, with two heads; drawn yellow with the scene.
TEST_F(ViewCommands, RotationArrowIsAQuarterArcAboutTheAxis)
{
    EXPECT_EQ(view->AddRotationArrow(CPoint3d(400, 300, 0), CPoint3d(0, 0, 0)), 1);
    EXPECT_TRUE(view->m_TempLines.empty());
    const CPoint3d centre(400, 300, 0);
    ASSERT_EQ(view->AddRotationArrow(centre, CPoint3d(0, 0, 1)), 0);
    ASSERT_EQ(view->m_TempLines.size(), 3u);
    const double r = 800.0 / 7;
    const CLine* arc = view->m_TempLines[0];
    ASSERT_GT(arc->m_n, 50);
    for (int i = 0; i < arc->m_n; ++i) {
        EXPECT_NEAR(arc->m_Points[i].DistanceTo(centre), r, 1e-9);
        EXPECT_NEAR(arc->m_Points[i].z, 0, 1e-9);
    }
    // A quarter turn: the ends are a right angle apart.
    const CPoint3d u = arc->m_Points[0] - centre, v = arc->m_Points[arc->m_n - 1] - centre;
    EXPECT_NEAR(u.x * v.x + u.y * v.y + u.z * v.z, 0, 1e-6);
    // The axis head ends on the axis at the radius.
    bool onAxis = false;
    for (int i = 0; i < view->m_TempLines[2]->m_n; ++i)
        onAxis = onAxis || view->m_TempLines[2]->m_Points[i].DistanceTo(centre + CPoint3d(0, 0, r)) < 1e-9;
    EXPECT_TRUE(onAxis);

    COffscreenGL gl;
    if (!MakeGL(gl)) GTEST_SKIP() << "no offscreen OpenGL context";
    view->RenderScene();
    glFinish();
    const std::vector<BYTE> px = gl.ReadPixels();
    // Yellow on the arc at 45 degrees (GL rows count from the bottom; the
    // view shows world (x, y) at pixel (x, y)), nothing far from it.
    const int cx = static_cast<int>(400 + r * std::cos(0.785398)), cy = static_cast<int>(300 + r * std::sin(0.785398));
    EXPECT_GT(Yellow(px, 800, cx - 3, cy - 3, cx + 3, cy + 3), 0);
    EXPECT_EQ(Yellow(px, 800, 100, 100, 200, 200), 0);
}

// A point mark is one point of its size in its colour; quiet mode (the
// thumbnail) draws none.
TEST_F(ViewCommands, PointMarksFollowQuietMode)
{
    COffscreenGL gl;
    if (!MakeGL(gl)) GTEST_SKIP() << "no offscreen OpenGL context";
    for (int quiet : {0, 1}) {
        view->RenderScene();
        view->m_QuietMode = quiet;
        view->DrawMarker(CPoint3d(200.5, 100.5, 0), RGB(0, 255, 0));
        view->m_QuietMode = 0;
        glFinish();
        const std::vector<BYTE> px = gl.ReadPixels();
        EXPECT_EQ(Lit(px, 800, 195, 95, 205, 105), quiet ? 0 : 16) << quiet;
    }
}

// Table 130 holds the camera keys, and the view runs its keys itself.
TEST_F(ViewCommands, ViewAcceleratorsReachTheCameraCommands)
{
    const auto* table = FindAcceleratorResource(view3d::kViewAccelerators);
    ASSERT_NE(table, nullptr);
    auto command = [&](const char* key) {
        for (const CAccelerator& a : *table)
            if (a.key == key) return a.command;
        return 0u;
    };
    EXPECT_EQ(command("Space"), 32778u);
    EXPECT_EQ(command("Num+1"), view3d::kCmdTurnLeft);
    EXPECT_EQ(command("Num+3"), view3d::kCmdTurnRight);
    EXPECT_EQ(command("PgUp"), view3d::kCmdCameraUp);
    EXPECT_EQ(command("PgDown"), view3d::kCmdCameraDown);

    view->TogglePerspective();
    const double z = view->m_Eye.z;
    MSG key;
    key.message = WM_KEYDOWN;
    key.wParam = VK_PRIOR;
    PostInputMessage(view, key);
    PumpWaitingMessages();
    EXPECT_DOUBLE_EQ(view->m_Eye.z, z + view->m_WalkSpeed);
    key.wParam = VK_NEXT;
    PostInputMessage(view, key);
    PostInputMessage(view, key);
    PumpWaitingMessages();
    EXPECT_DOUBLE_EQ(view->m_Eye.z, z - view->m_WalkSpeed);
    view->TogglePerspective();
}

// The rubber line aligns with an axis within the option "Angle Alignment".
TEST_F(ViewCommands, RubberLineReadsTheAngleAlignmentOption)
{
    const CPoint3d anchor(100, 100, 0);
    view->StartRubberLine(&anchor);
    auto endAt = [&](double degrees) {
        const double a = degrees * 3.14159265358979323846 / 180;
        const CPoint3d p = anchor + CPoint3d(std::cos(a), std::sin(a), 0) * 200;
        int x = 0, y = 0;
        view->WorldToScreen(p, x, y);
        return view->SnapRubberEnd(x, y, 0);
    };
    g_OptionSystem.m_ModellPage.m_nAngleAlignment = 7;
    EXPECT_DOUBLE_EQ(endAt(6).y, anchor.y);
    EXPECT_GT(endAt(8).y, anchor.y + 20);
    g_OptionSystem.m_ModellPage.m_nAngleAlignment = 10;
    EXPECT_DOUBLE_EQ(endAt(8).y, anchor.y);
    view->EndRubberLine();
}

// Another frame taking over ends the running command; the main window
// coming back to the same frame does not.
TEST_F(ViewCommands, ActivatingAnotherFrameEndsTheRunningCommand)
{
    auto wait = [](int, CVexoDoc*, void*) {};
    view->OnFrameActivate(true);
    doc->SetMouseInputById(wait, 187);
    view->OnFrameActivate(false);
    view->OnFrameActivate(true);
    EXPECT_NE(doc->work_function, nullptr);
    {
        CView3d other;
        other.OnFrameActivate(true);
        view->OnFrameActivate(true);
        EXPECT_EQ(doc->work_function, nullptr);
        // The other frame takes over again and is closed: the command the
        // document took up meanwhile ends when its frame comes back.
        other.OnFrameActivate(true);
        doc->SetMouseInputById(wait, 187);
    }
    view->OnFrameActivate(true);
    EXPECT_EQ(doc->work_function, nullptr);
}

// The camera plan: its first frame shows the arrow of the perspective
// camera; a left click moves the eye keeping height, distance and
// direction; a right click aims the camera level at the point.
TEST_F(ViewCommands, CameraPlanMovesAndAimsThePerspectiveCamera)
{
    AddLine({CPoint3d(0, 0, 0), CPoint3d(1000, 1000, 500)});
    view->m_Eye = CPoint3d(100, 100, 170);
    view->m_Target = CPoint3d(400, 500, 20);
    CViewCamera plan;
    plan.AttachDocument(doc);
    plan.EnterPlaneMode();
    plan.SetSourceView(view);
    plan.SetClientSize(200, 200);
    plan.SetViewAxes(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0));
    plan.SetViewBox(0, 1000, 0, 1000);

    COffscreenGL gl;
    if (MakeGL(gl, 200, 200)) {
        plan.RenderScene();
        glFinish();
        const std::vector<BYTE> px = gl.ReadPixels();
        // The arrow runs from the eye (pixel 20, 20) toward the target.
        EXPECT_GT(Yellow(px, 200, 20, 20, 50, 60), 0);
        EXPECT_EQ(Yellow(px, 200, 120, 20, 199, 80), 0);
        EXPECT_EQ(plan.m_TempLines.size(), 1u);
        gl.Destroy();
    }

    const CPoint3d sight = view->m_Target - view->m_Eye;
    plan.MoveEyeTo(CPoint3d(600, 200, 0));
    EXPECT_EQ(view->m_Eye, CPoint3d(600, 200, 170));
    EXPECT_NEAR((view->m_Target - view->m_Eye).DistanceTo(sight), 0, 1e-9);
    EXPECT_EQ(plan.m_TempLines.size(), 1u);

    plan.AimAt(CPoint3d(600, 900, -50));
    EXPECT_EQ(view->m_Target, CPoint3d(600, 900, 170));
    EXPECT_EQ(view->m_Eye, CPoint3d(600, 200, 170));

    // Without a scene to scale it the arrow is left out.
    plan.SetViewBox(0, 0.5, 0, 0.5);
    plan.UpdateFrameScale();
    plan.FollowSource();
    EXPECT_TRUE(plan.m_TempLines.empty());
    plan.SetSourceView(nullptr);
    plan.AttachDocument(nullptr);
}

// The perspective switch shows the box with its plan of the scene attached
// to the view's document and camera; Cancel detaches it.
TEST_F(ViewCommands, PerspectiveBoxEmbedsTheCameraPlan)
{
    AddLine({CPoint3d(0, 0, 0), CPoint3d(1000, 1000, 0)});
    view->TogglePerspective();
    CPerspectiveBox* box = GetPerspectiveBox();
    ASSERT_NE(box, nullptr);
    CViewCamera* plan = box->GetCameraView();
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->GetDocument(), doc);
    EXPECT_EQ(plan->GetSourceView(), view);
    EXPECT_NE(plan->m_PlaneMode, 0);
    // The plan is nobody's document view.
    EXPECT_EQ(FindView3d(doc), view);
    // The plan shows the whole scene.
    EXPECT_LE(plan->m_ViewBox[0], 0);
    EXPECT_GE(plan->m_ViewBox[1], 1000);
    box->OnCancel();
    EXPECT_EQ(plan->GetDocument(), nullptr);
    EXPECT_EQ(plan->GetSourceView(), nullptr);
    view->TogglePerspective();
}

}  // namespace

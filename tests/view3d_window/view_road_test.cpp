// The 3D view in the running program without a display: the template makes
// a real document with its 3D view, and synthetic mouse messages at known
// client positions go through CView3d to the point box and the polyline
// command; the point box also takes typed points. The view looks straight
// down Z with the view rectangle equal to the client area, so the client
// pixel (x, y) is the world point (x, height - y, 0).
#include "app_view_fixture.h"

#include "app/boxes/Point2DBox.h"
#include "app/boxes/PointBox.h"
#include "app/boxes/PolylineBox.h"
#include "app/curves/PolylineCommand.h"
#include "app/shell/ChildFrm.h"
#include "app/shell/CommandIds.h"
#include "app/shell/MainFrm.h"
#include "app/shell/ModellForm.h"
#include "app/shell/VexoApp.h"
#include "app/shell/Views.h"
#include "app/shell/resource.h"
#include "curves/figures/linefig.h"
#include "curves/pointlist/lineenv.h"
#include "document/lightsrc.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "platform/messages.h"
#include "support/message_capture.h"
#include "view3d/core/grip.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<char> ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ViewRoad : public AppViewTest {
protected:
    CLineFig* OnlyPolyline()
    {
        CLineFig* found = nullptr;
        int count = 0;
        for (INT_PTR i = 0; i < doc->m_Figures.GetSize(); ++i)
            if (auto* l = dynamic_cast<CLineFig*>(doc->FigureAt(i))) found = l, ++count;
        return count == 1 ? found : nullptr;
    }
    std::vector<CPoint3d> Vertices(CLineFig* l)
    {
        std::vector<CPoint3d> out;
        for (int i = 0; i < l->np(); ++i) out.push_back(*l->CLinePoints::GetPoint(i));
        return out;
    }
};

}  // namespace

TEST_F(ViewRoad, ClicksAndTypedPointsBuildOnePolylineThatUndoesInOneStep)
{
    CUndoRedo& undo = *doc->GetUndo();
    const int steps = undo.GetNumSteps();
    // The menu command routes through the main frame to the document.
    app->GetMainFrame()->SendCommand(cmd::kPolyline3d);
    CPoint3dBox* box = GetPoint3dBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsWindowVisible());
    EXPECT_EQ(doc->work_function, &Point3dBoxWork);
    EXPECT_EQ(Status(), "Введите пожалуйста Точку");

    // Shift: the cursor point on the view plane.
    Click(100, 200, MK_SHIFT);
    CLineFig* line = OnlyPolyline();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(Vertices(line), (std::vector<CPoint3d>{{100, 400, 0}}));
    EXPECT_EQ(undo.GetNumSteps(), steps + 1);
    // The box asks again, showing the last point.
    EXPECT_EQ(doc->work_function, &Point3dBoxWork);
    EXPECT_EQ(box->m_Text, "  100.0000   400.0000     0.0000");

    Click(300, 550, MK_SHIFT);
    // Typed: two numbers give z = 0.
    box->SetDlgItemText(CPoint3dBox::IDC_POINT_TEXT, "10 20");
    box->ClickDlgButton(IDOK);
    // Ctrl: the nearest figure point, here the first vertex, three pixels off.
    Click(103, 198, MK_CONTROL);
    EXPECT_EQ(Vertices(line), (std::vector<CPoint3d>{{100, 400, 0}, {300, 50, 0}, {10, 20, 0}, {100, 400, 0}}));
    EXPECT_EQ(undo.GetNumSteps(), steps + 1);

    box->ClickDlgButton(IDCANCEL);
    EXPECT_EQ(doc->work_function, nullptr);
    EXPECT_FALSE(box->IsWindowVisible());
    EXPECT_EQ(Status(), "Готово.");
    EXPECT_EQ(line->np(), 4);

    // Undo (the menu entry, its button, Ctrl+Z) reaches the view's command
    // while there is a step, and is offered no more once the list is empty.
    const DWORD id = line->m_ID;
    ASSERT_EQ(steps, 0);
    CMainFrame* frame = app->GetMainFrame();
    EXPECT_TRUE(frame->IsCommandEnabled(view3d::kCmdUndo));
    frame->SendCommand(view3d::kCmdUndo);
    EXPECT_EQ(doc->GetFigure(CPartID(), id), nullptr);
    EXPECT_EQ(doc->CountPolylines(), 0);
    EXPECT_EQ(undo.GetNumSteps(), 0);
    EXPECT_FALSE(frame->IsCommandEnabled(view3d::kCmdUndo));
    EXPECT_FALSE(doc->IsModified());

    // Space in the view repeats the command with a new polyline; Esc ends it.
    ASSERT_TRUE(doc->CanRepeat());
    view->OnKeyDown(VK_SPACE, 1, 0);
    Click(400, 300, MK_SHIFT);
    CLineFig* again = OnlyPolyline();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Vertices(again), (std::vector<CPoint3d>{{400, 300, 0}}));
    view->OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(doc->work_function, nullptr);
    EXPECT_EQ(Status(), "Готово.");
}

// A new user's first polyline: the menu command, the point box taking the
// focus and the click in the view giving it back to the frame, then three
// shift-clicks. Every click is a vertex, the first one too, and the box
// opens in a corner of the view, away from its middle where the first click
// usually goes; a second polyline in the same run behaves the same.
TEST_F(ViewRoad, FirstClickAfterTheMenuCommandIsAVertex)
{
    CMainFrame* frame = app->GetMainFrame();
    CMDIChildWnd* child = frame->GetActiveChild();
    ASSERT_NE(child, nullptr);
    const CPoint clicks[] = {{100, 200}, {300, 550}, {700, 100}};
    const std::vector<CPoint3d> expected = {{100, 400, 0}, {300, 50, 0}, {700, 500, 0}};
    std::vector<DWORD> made;
    for (int round = 0; round < 2; ++round) {
        frame->SendCommand(cmd::kPolyline3d);
        CPoint3dBox* box = GetPoint3dBox();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->IsWindowVisible());
        const CRect client = view->GetClientRect();
        const CPoint middle = view->ClientToScreen(CPoint(client.Width() / 2, client.Height() / 2));
        const CRect at = box->GetWindowRect();
        EXPECT_FALSE(at.PtInRect(middle)) << "round " << round;
        // The box's window has the focus; the click activates the frame again.
        frame->OnChildActivated(nullptr);
        frame->OnChildActivated(child);
        ASSERT_EQ(doc->work_function, &Point3dBoxWork) << "round " << round;
        for (const CPoint& c : clicks) Click(c.x, c.y, MK_SHIFT);
        view->OnKeyDown(VK_ESCAPE, 1, 0);
        EXPECT_EQ(doc->work_function, nullptr);
        CLineFig* last = nullptr;
        for (INT_PTR i = 0; i < doc->m_Figures.GetSize(); ++i)
            if (auto* l = dynamic_cast<CLineFig*>(doc->FigureAt(i))) last = l;
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(Vertices(last), expected) << "round " << round;
        made.push_back(last->m_ID);
    }
    EXPECT_NE(made[0], made[1]);
}

// A double click may open a modal dialog that takes the button's release:
// the press ends with the double click, so the view keeps neither the mouse
// (the next click elsewhere came back to it) nor a camera drag.
TEST_F(ViewRoad, DoubleClickEndsThePressItBeganWith)
{
    view->OnLButtonDown(MK_LBUTTON, CPoint(100, 100));
    ASSERT_EQ(view->m_DragRotate, 1);
    ASSERT_TRUE(view->HasCapture());
    view->OnLButtonDblClk(MK_LBUTTON, CPoint(100, 100));
    EXPECT_EQ(view->m_DragRotate, 0);
    EXPECT_FALSE(view->HasCapture());
}

// The 2D point box (arcs, circles, construction lines) opens off the view's
// middle as the 3D one does, so the first click on the model gives a point.
TEST_F(ViewRoad, PlanPointBoxOpensAwayFromTheViewsMiddle)
{
    CMainFrame* frame = app->GetMainFrame();
    frame->SendCommand(32983);  // arc through three points
    CPoint2DBox* box = GetPoint2DBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->IsWindowVisible());
    const CRect client = view->GetClientRect();
    const CPoint middle = view->ClientToScreen(CPoint(client.Width() / 2, client.Height() / 2));
    EXPECT_FALSE(box->GetWindowRect().PtInRect(middle));
    view->OnKeyDown(VK_ESCAPE, 1, 0);

    // The plan polyline's box, shown after the first point, likewise.
    frame->SendCommand(32929);
    Click(100, 200, MK_SHIFT);
    CPolylineBox* line = GetPolylineBox();
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->IsWindowVisible());
    EXPECT_FALSE(line->GetWindowRect().PtInRect(middle));
    view->OnKeyDown(VK_ESCAPE, 1, 0);
}

// A plain click takes the box's snap choice only near the cursor: a click
// on empty space says "Точка не найдена!" and adds nothing, where Ctrl asks
// for the nearest figure point however far it is.
TEST_F(ViewRoad, PlainClickSnapsOnlyWithinThePickTolerance)
{
    view->UpdateFrameScale();
    // 800 world units over 800 pixels: the tolerance is 6 / 0.3125 pixels.
    ASSERT_NEAR(view->GetPickTolerance(), 19.2, 1e-9);
    MessageCapture capture;
    app->GetMainFrame()->SendCommand(cmd::kPolyline3d);
    CPoint3dBox* box = GetPoint3dBox();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->m_Mode, CPoint3dBox::MODE_SCAN);

    // In the empty document the only point is the coordinate system's,
    // hundreds of pixels away.
    Click(500, 300);
    EXPECT_TRUE(capture.Saw("Точка не найдена!"));
    EXPECT_EQ(OnlyPolyline(), nullptr);
    EXPECT_EQ(doc->work_function, &Point3dBoxWork);

    Click(100, 200, MK_SHIFT);
    CLineFig* line = OnlyPolyline();
    ASSERT_NE(line, nullptr);
    const struct {
        int x, y;
        UINT keys;
        bool taken;
    } clicks[] = {
        {110, 212, 0, true},            // 15.6 pixels off: within
        {119, 200, 0, true},            // 19 pixels off: within
        {120, 200, 0, false},           // 20 pixels off: beyond
        {500, 300, 0, false},           // far on empty space
        {500, 300, MK_CONTROL, true},   // Ctrl: the nearest point wherever it is
    };
    for (const auto& c : clicks) {
        capture.texts.clear();
        const int before = line->np();
        Click(c.x, c.y, c.keys);
        EXPECT_EQ(line->np(), before + (c.taken ? 1 : 0)) << c.x << ", " << c.y;
        EXPECT_EQ(capture.Saw("Точка не найдена!"), !c.taken) << c.x << ", " << c.y;
        EXPECT_EQ(doc->work_function, &Point3dBoxWork);
        if (c.taken) {
            EXPECT_EQ(*line->CLinePoints::GetPoint(line->np() - 1), CPoint3d(100, 400, 0));
        }
    }
    box->ClickDlgButton(IDCANCEL);
}

// The window changes size again and again; the fitted square stays square
// and whole, and coming back to a size gives back the same rectangle.
TEST_F(ViewRoad, ResizesKeepASquareSquare)
{
    const CPoint3d pts[] = {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}, {0, 0, 0}};
    ASSERT_EQ(doc->AddFigure(new CLineFig(pts, 5), 0), 0);
    app->GetMainFrame()->SendCommand(view3d::kCmdFitAll);
    const std::vector<double> fitted(view->m_ViewBox, view->m_ViewBox + 4);
    auto ratio = [&](const char* when) {
        view->CaptureMatrices(-20000, 200000);
        int x0, y0, x1, y1;
        view->WorldToScreen(CPoint3d(0, 0, 0), x0, y0);
        view->WorldToScreen(CPoint3d(1000, 1000, 0), x1, y1);
        EXPECT_GE(std::min(x0, x1), 0) << when;
        EXPECT_LE(std::max(x0, x1), view->m_Width) << when;
        EXPECT_GE(std::min(y0, y1), 0) << when;
        EXPECT_LE(std::max(y0, y1), view->m_Height) << when;
        return double(std::abs(x1 - x0)) / std::abs(y1 - y0);
    };
    EXPECT_NEAR(ratio("fitted"), 1.0, 0.01);
    for (int round = 0; round < 4; ++round) {
        for (auto [w, h] : {std::pair{1000, 600}, {640, 900}, {300, 300}, {1400, 700}, {800, 600}}) {
            view->OnSize(w, h);
            EXPECT_NEAR(ratio("resized"), 1.0, 0.01) << w << " x " << h << ", round " << round;
        }
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(view->m_ViewBox[i], fitted[i], 1e-6);
    }
}

TEST_F(ViewRoad, PressesWithoutCommandTurnPanAndZoomTheCamera)
{
    const CView3dState before = *view;
    // A rotate drag.
    view->OnLButtonDown(MK_LBUTTON, CPoint(400, 300));
    view->OnMouseMove(MK_LBUTTON, CPoint(440, 300));
    view->OnLButtonUp(0, CPoint(440, 300));
    EXPECT_NE(std::vector<double>(before.m_ViewMatrix, before.m_ViewMatrix + 16),
              std::vector<double>(view->m_ViewMatrix, view->m_ViewMatrix + 16));
    EXPECT_EQ(view->m_DragRotate, 0);

    // Ctrl pans: the rectangle moves, its size stays.
    view->SetViewBox(0, 800, 0, 600);
    view->OnLButtonDown(MK_LBUTTON | MK_CONTROL, CPoint(400, 300));
    view->OnMouseMove(MK_LBUTTON | MK_CONTROL, CPoint(450, 300));
    view->OnLButtonUp(MK_CONTROL, CPoint(450, 300));
    EXPECT_NEAR(view->m_ViewBox[1] - view->m_ViewBox[0], 800, 1e-9);
    EXPECT_NE(view->m_ViewBox[0], 0);

    // The wheel turned toward the user zooms in about the cursor: the
    // default speed 50 and a delta of -120 take 40 pixels' width off each
    // side, the world point under the cursor stays.
    view->SetViewBox(0, 800, 0, 600);
    view->OnMouseMove(0, CPoint(200, 150));
    const CPoint3d under = view->ClientToWorld(200, 150);
    view->OnMouseWheel(0, -120, CPoint(200, 150));
    EXPECT_NEAR(view->m_ViewBox[1] - view->m_ViewBox[0], 720, 1e-6);
    view->CaptureMatrices(-20000, 200000);
    EXPECT_LT(view->ClientToWorld(200, 150).DistanceTo(under), 1.5);
    EXPECT_EQ(doc->CountPolylines(), 0);
}

TEST_F(ViewRoad, GripUnderThePressTakesItBeforeTheCamera)
{
    auto* grip = new CGrip(CPoint3d(400, 300, 0));
    doc->AddGrip(grip);
    const std::vector<double> before(view->m_ViewMatrix, view->m_ViewMatrix + 16);
    // The drag's own loop takes the move and the release.
    MSG move, up;
    move.message = WM_MOUSEMOVE;
    move.wParam = MK_LBUTTON;
    move.pt = up.pt = CPoint(440, 300);
    up.message = WM_LBUTTONUP;
    PostInputMessage(view, move);
    PostInputMessage(view, up);
    view->OnLButtonDown(MK_LBUTTON, CPoint(402, 299));
    EXPECT_EQ(view->m_DragRotate, 0);
    EXPECT_EQ(Status(), "Двигайте ручку");
    view->OnMouseMove(MK_LBUTTON, CPoint(440, 300));
    view->OnLButtonUp(0, CPoint(440, 300));
    EXPECT_EQ(before, std::vector<double>(view->m_ViewMatrix, view->m_ViewMatrix + 16));

    // Away from the grip the press turns the camera as before.
    view->OnLButtonDown(MK_LBUTTON, CPoint(100, 100));
    EXPECT_EQ(view->m_DragRotate, 1);
    view->OnLButtonUp(0, CPoint(100, 100));
    doc->ClearGrips();
    EXPECT_EQ(doc->GetGripCount(), 0);
}

TEST_F(ViewRoad, SavedPolylineAndViewStateComeBackByteExact)
{
    CSelectPrim building;
    AddPolylinePoint(doc, building, CPoint3d(100, 100, 0));
    AddPolylinePoint(doc, building, CPoint3d(700, 500, 0));
    view->m_Background[0] = 20;
    // Loading gives the world axes the stored local axes' length, so the two
    // thumbnails show the same picture only when the lengths already agree.
    doc->SetAxisLength(100);
    const fs::path first = dir / "first.wrk", second = dir / "second.wrk";
    ASSERT_TRUE(doc->OnSaveDocument(first.string().c_str()));
    CVexoDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(first.string().c_str()));
    EXPECT_EQ(loaded.m_HiddenView3d.m_Background[0], 20);
    EXPECT_EQ(std::vector<double>(loaded.m_HiddenView3d.m_ViewBox, loaded.m_HiddenView3d.m_ViewBox + 4),
              std::vector<double>(view->m_ViewBox, view->m_ViewBox + 4));
    ASSERT_TRUE(loaded.OnSaveDocument(second.string().c_str()));
    // The file opens with its thumbnail, a 180 x 150 24-bit BMP: the window's
    // middle for a document shown in a view, an offscreen picture for one
    // that is not. Its header and everything after it come back exactly.
    constexpr size_t kBmpHeader = 54, kThumbnail = kBmpHeader + 180 * 3 * 150;
    const auto a = ReadAll(first), b = ReadAll(second);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), kThumbnail);
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + kBmpHeader, b.begin()));
    EXPECT_TRUE(std::equal(a.begin() + kThumbnail, a.end(), b.begin() + kThumbnail));

    // Opened in the program, the file's camera is the new view's.
    auto* opened = DynamicDowncast<CVexoDoc>(app->OpenDocumentFile(first.string().c_str()));
    ASSERT_NE(opened, nullptr);
    ASSERT_NE(opened, doc);
    CView3d* openedView = FindView3d(opened);
    ASSERT_NE(openedView, nullptr);
    EXPECT_EQ(openedView->m_Background[0], 20);
    // The stored rectangle's centred square, widened to the new window's
    // shape: the same centre and scale, undistorted.
    const double* saved = loaded.m_HiddenView3d.m_ViewBox;
    const double* now = openedView->m_ViewBox;
    EXPECT_NEAR(now[0] + now[1], saved[0] + saved[1], 1e-6);
    EXPECT_NEAR(now[2] + now[3], saved[2] + saved[3], 1e-6);
    ASSERT_GT(openedView->m_Width, 0);
    ASSERT_GT(openedView->m_Height, 0);
    EXPECT_NEAR((now[1] - now[0]) / (now[3] - now[2]), double(openedView->m_Width) / openedView->m_Height, 1e-9);
    EXPECT_NEAR(std::min(now[1] - now[0], now[3] - now[2]), std::min(saved[1] - saved[0], saved[3] - saved[2]), 1e-9);
    EXPECT_EQ(opened->CountPolylines(), 1);
}

// A fitted view saved, closed and opened again frames the drawing exactly as
// before at the same window size: the same points land on the same pixels.
// Saving (with its offscreen thumbnail) leaves the camera alone. What does
// change is the world axes' length: a new document draws them 2000 long, a
// loaded one takes the stored local system's length (100 here), so the axes
// shrink on the screen while the framing stays.
TEST_F(ViewRoad, ReopenedFileKeepsItsFraming)
{
    const CPoint3d pts[] = {{-3000, -1000, 0}, {4000, -1000, 500}, {4000, 2500, 500}, {-1000, 2500, 0}};
    ASSERT_EQ(doc->AddFigure(new CLineFig(pts, 4), 0), 0);
    view->SetInitialView();
    for (auto [w, h] : {std::pair{1218, 860}, {700, 900}}) {
        view->OnSize(w, h);
        app->GetMainFrame()->SendCommand(view3d::kCmdFitAll);
        view->OnSize(w, h);
        const CView3dState before = *view;
        auto pixels = [&](CView3d* v) {
            v->CaptureMatrices(-20000, 200000);
            std::vector<int> out;
            for (const CPoint3d& p : pts) {
                int x = 0, y = 0;
                v->WorldToScreen(p, x, y);
                out.insert(out.end(), {x, y});
            }
            return out;
        };
        const std::vector<int> shown = pixels(view);
        // Only the new document has the long world axes; the second round
        // starts from the reopened one.
        if (doc->GetPathName().IsEmpty()) {
            EXPECT_DOUBLE_EQ(doc->m_WorldCS.Axes().m_LengthX, 2000.0);
        }

        const fs::path file = dir / ("framing_" + std::to_string(w) + ".wrk");
        ASSERT_TRUE(doc->OnSaveDocument(file.string().c_str()));
        EXPECT_EQ(std::vector<double>(view->m_ViewBox, view->m_ViewBox + 4),
                  std::vector<double>(before.m_ViewBox, before.m_ViewBox + 4));
        EXPECT_EQ(std::vector<double>(view->m_ViewMatrix, view->m_ViewMatrix + 16),
                  std::vector<double>(before.m_ViewMatrix, before.m_ViewMatrix + 16));

        // The document is closed and the file opened into a new window of
        // the same size.
        doc->OnCloseDocument();
        PumpWaitingMessages();
        doc = DynamicDowncast<CVexoDoc>(app->OpenDocumentFile(file.string().c_str()));
        ASSERT_NE(doc, nullptr);
        view = FindView3d(doc);
        ASSERT_NE(view, nullptr);
        view->OnSize(w, h);
        for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(view->m_ViewMatrix[i], before.m_ViewMatrix[i]) << i;
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(view->m_ViewBox[i], before.m_ViewBox[i], 1e-9) << i;
        EXPECT_EQ(pixels(view), shown) << w << " x " << h;
        EXPECT_DOUBLE_EQ(doc->m_WorldCS.Axes().m_LengthX, doc->m_LocalCS.Axes().m_LengthX);
        EXPECT_DOUBLE_EQ(doc->m_WorldCS.Axes().m_LengthX, 100.0);
    }
}

// The camera commands of the view's menus and keys reach the view and keep
// their switches in step with the menu checks.
TEST_F(ViewRoad, CameraCommandsRouteThroughTheView)
{
    CMainFrame* frame = app->GetMainFrame();
    // The rotation centre: the point box fills it, the second time it
    // returns to the origin.
    frame->SendCommand(32850);
    CPoint3dBox* box = GetPoint3dBox();
    ASSERT_NE(box, nullptr);
    box->SetDlgItemText(CPoint3dBox::IDC_POINT_TEXT, "100 200 30");
    box->ClickDlgButton(IDOK);
    EXPECT_EQ(view->m_RotCenterFixed, 1);
    EXPECT_NEAR(view->m_RotCenter.x, 100, 1e-9);
    EXPECT_NEAR(view->m_RotCenter.y, 200, 1e-9);
    EXPECT_NEAR(view->m_RotCenter.z, 30, 1e-9);
    frame->SendCommand(32850);
    EXPECT_EQ(view->m_RotCenterFixed, 0);
    EXPECT_NEAR(view->m_RotCenter.x, 0, 1e-12);

    // The zoom window shows its prompt; the zooms are off in perspective.
    frame->SendCommand(32791);
    EXPECT_EQ(Status(), "Нажмите левую кнопку мыши и не отпуская ее протащите до другого угла.");
    view->m_ViewMode = 0;
    EXPECT_TRUE(frame->IsCommandEnabled(32815));
    frame->SendCommand(33157);
    EXPECT_EQ(view->m_Perspective, 1);
    EXPECT_FALSE(frame->IsCommandEnabled(32815));
    EXPECT_FALSE(frame->IsCommandEnabled(32791));
    const CPoint3d eye = view->m_Eye;
    frame->SendCommand(33160);  // PageUp raises the camera by the walk speed
    EXPECT_NEAR(view->m_Eye.z - eye.z, view->m_WalkSpeed, 1e-6);
    frame->SendCommand(33157);
    EXPECT_EQ(view->m_Perspective, 0);

    // NumPad 4 moves the rectangle a tenth of its width.
    const double x0 = view->m_ViewBox[0], w = view->m_ViewBox[1] - view->m_ViewBox[0];
    frame->SendCommand(32965);
    EXPECT_NEAR(std::abs(view->m_ViewBox[0] - x0), w / 10, 1e-9);
}

// Looking along a picked line turns the plan so that the line runs across
// the screen; the command again returns to the top view.
TEST_F(ViewRoad, ViewAlongAPickedLine)
{
    const CPoint3d pts[] = {{100, 100, 0}, {300, 300, 0}};
    ASSERT_EQ(doc->AddFigure(new CLineFig(pts, 2), 0), 0);
    CMainFrame* frame = app->GetMainFrame();
    frame->SendCommand(33148);
    EXPECT_EQ(Status(), "Укажите Прямую, пожалуйста");
    EXPECT_EQ(frame->GetCommandCheck(33148), 1);
    Click(200, 600 - 200);
    EXPECT_EQ(doc->work_function, nullptr);
    CPoint3d X, Y, Z;
    view->GetViewAxes(X, Y, Z);
    // The ends ordered by x with their y negated: (100,-100) -> (300,-300).
    EXPECT_NEAR(X.x, std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(X.y, -std::sqrt(0.5), 1e-9);
    frame->SendCommand(33148);
    view->GetViewAxes(X, Y, Z);
    EXPECT_NEAR(X.x, 1, 1e-12);
    EXPECT_NEAR(Y.y, 1, 1e-12);
    EXPECT_EQ(frame->GetCommandCheck(33148), 0);
}

// "Стоп" ends the running command and asks long curve operations to stop.
TEST_F(ViewRoad, StopEndsTheCommandAndRequestsAStop)
{
    CMainFrame* frame = app->GetMainFrame();
    frame->SendCommand(cmd::kPolyline3d);
    ASSERT_EQ(doc->work_function, &Point3dBoxWork);
    frame->SendCommand(cmd::kStopMultiStep);
    EXPECT_EQ(doc->work_function, nullptr);
    EXPECT_FALSE(GetPoint3dBox()->IsWindowVisible());
    EXPECT_EQ(Status(), "Готово.");
    EXPECT_EQ(CurvePollStop(), 1);  // the request is taken once
    EXPECT_EQ(CurvePollStop(), 0);
}

TEST_F(ViewRoad, ZoomToFigureFramesItsBox)
{
    const CPoint3d pts[] = {{1000, 1000, 0}, {1300, 1200, 0}};
    auto* line = new CLineFig(pts, 2);
    ASSERT_EQ(doc->AddFigure(line, 0), 0);
    view->ZoomToFigure(line);
    const double* r = view->m_ViewBox;
    EXPECT_LT(r[0], 1000);
    EXPECT_GT(r[1], 1300);
    EXPECT_LT(r[2], 1000);
    EXPECT_GT(r[3], 1200);
    EXPECT_NEAR((r[0] + r[1]) / 2, 1150, 1e-6);
    EXPECT_NEAR((r[2] + r[3]) / 2, 1100, 1e-6);
    // A square of the larger side with a fiftieth on each side, widened to
    // the 800 x 600 window.
    EXPECT_NEAR(r[3] - r[2], 312, 1e-6);
    EXPECT_NEAR(r[1] - r[0], 416, 1e-6);
}

// A palette starts its command on the active document and becomes the
// document's Repeat action.
namespace {
int g_PaletteRuns = 0;
void PaletteWork(int, CVexoDoc*, void*) {}
}  // namespace

TEST_F(ViewRoad, PaletteCommandsStartAndRepeat)
{
    struct Palette : CObject, CModellForm {};
    Palette palette;
    g_PaletteRuns = 0;
    ASSERT_EQ(palette.MouseInputById(&PaletteWork, 105, nullptr), 0);
    EXPECT_EQ(doc->work_function, &PaletteWork);
    EXPECT_EQ(Status(), "Укажите объект, пожалуйста.");
    EXPECT_EQ(palette.GetActiveView3d(), view);
    EXPECT_EQ(palette.GetNumSelection(), 0);

    doc->SetLastCommand(&CmdPolylineByPoints);
    palette.SetRepeat(&palette, [](CObject*) { ++g_PaletteRuns; });
    EXPECT_EQ(doc->m_LastCommand, nullptr);
    app->GetMainFrame()->SendCommand(cmd::kRepeat);
    EXPECT_EQ(g_PaletteRuns, 1);
}

// A polyline shows its direction with two yellow arrows, which the view
// keeps as temporary lines until its temporaries are cleared.
TEST_F(ViewRoad, PolylineDirectionArrowsAreTemporaryLines)
{
    const CPoint3d pts[] = {{100, 100, 0}, {300, 100, 0}, {300, 300, 0}};
    auto* line = new CLineFig(pts, 3);
    ASSERT_EQ(doc->AddFigure(line, 0), 0);
    view->UpdateFrameScale();
    view->m_LastMouse[0] = 310;  // near the second segment
    view->m_LastMouse[1] = 600 - 200;
    line->MarkInView(view);
    ASSERT_EQ(view->m_TempLines.size(), 2u);
    for (CLine* arrow : view->m_TempLines) EXPECT_EQ(arrow->m_Color, 0x00FFFFu);
    // The direction arrow ends at the world point under the cursor, its tip
    // a mark size further along the second segment (+y).
    const CLine* arrow = view->m_TempLines[1];
    const CPoint3d last = *arrow->GetPoint(arrow->np() - 1);
    EXPECT_NEAR(last.x, 310, 1e-6);
    EXPECT_NEAR(last.y, 200, 1e-6);
    double topY = -1e9;
    for (int i = 0; i < arrow->np(); ++i) topY = std::max(topY, arrow->GetPoint(i)->y);
    EXPECT_NEAR(topY, 200 + view->m_MarkSize, 1e-6);

    // Too short to show.
    view->m_MarkSize = 0.01;
    EXPECT_EQ(view->AddDirectionArrow(CPoint3d(), CPoint3d(1, 0, 0), 0), 1);
    EXPECT_EQ(view->m_TempLines.size(), 2u);
    view->ClearTemporaries();
    EXPECT_TRUE(view->m_TempLines.empty());
}

// The new document's lights stay out of the scene's extent while the light
// display is off (the default), so fitting and the perspective camera frame
// the figures. The display's command shows them with their markers, and
// then the shown lights count.
TEST_F(ViewRoad, LightDisplayDecidesWhetherLightsCountInTheScene)
{
    const CPoint3d pts[] = {{0, 0, 0}, {1000, 500, 200}};
    ASSERT_EQ(doc->AddFigure(new CLineFig(pts, 2), 0), 0);
    CArray<CFigure*> lights;
    doc->GetLightSources(lights);
    ASSERT_GT(lights.GetSize(), 0);
    EXPECT_EQ(view->m_ShowLights, 0);
    const CPoint3d X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    CBoundBox box;
    ASSERT_TRUE(view->GetSceneExtent(X, Y, Z, box));
    EXPECT_NEAR(box.XMin, 0, 1e-9);
    EXPECT_NEAR(box.XMax, 1000, 1e-9);

    // A turned view places the perspective camera on the figures' middle.
    view->SetInitialView();
    app->GetMainFrame()->SendCommand(33157);
    EXPECT_NEAR(view->m_Target.x, 500, 1e-6);
    EXPECT_NEAR(view->m_Target.y, 250, 1e-6);
    EXPECT_NEAR(view->m_Target.z, 100, 1e-6);
    EXPECT_NEAR(view->m_Eye.y, 250 - 1000, 1e-6);
    app->GetMainFrame()->SendCommand(33157);

    // The program's views draw light markers.
    EXPECT_TRUE(g_bLightMarkersDrawn);
    app->GetMainFrame()->SendCommand(33214);
    EXPECT_EQ(app->GetMainFrame()->GetCommandCheck(33214), 1);
    ASSERT_TRUE(view->GetSceneExtent(X, Y, Z, box));
    EXPECT_GT(box.XMax - box.XMin, 10000);
    app->GetMainFrame()->SendCommand(view3d::kCmdFitAll);
    EXPECT_GT(view->m_ViewBox[1] - view->m_ViewBox[0], 10000);
    app->GetMainFrame()->SendCommand(33214);
    ASSERT_TRUE(view->GetSceneExtent(X, Y, Z, box));
    EXPECT_NEAR(box.XMax, 1000, 1e-9);
}

// " 2D-Моделирование" turns the 3D view to look straight down on XY, framing
// the model, and puts it into work-plane mode, where a left drag does not
// turn it; 3D modelling leaves that mode and keeps the view as it is.
TEST_F(ViewRoad, TwoDModuleLooksStraightDownOnXY)
{
    CMainFrame* frame = app->GetMainFrame();
    const CPoint3d pts[] = {{20000, 30000, 0}, {21000, 31000, 0}};
    ASSERT_EQ(doc->AddFigure(new CLineFig(pts, 2), 0), 0);
    view->SetInitialView();
    frame->SendCommand(ID_MODULE_2D);
    EXPECT_LT(view->m_ViewBox[0], 20000);
    EXPECT_GT(view->m_ViewBox[1], 21000);
    EXPECT_LT(view->m_ViewBox[2], 30000);
    EXPECT_GT(view->m_ViewBox[3], 31000);
    EXPECT_EQ(frame->GetCommandCheck(ID_MODULE_2D), 1);
    EXPECT_EQ(view->m_PlaneMode, 1);
    CPoint3d X, Y, Z;
    view->GetViewAxes(X, Y, Z);
    EXPECT_NEAR(X.x, 1, 1e-12);
    EXPECT_NEAR(Y.y, 1, 1e-12);
    EXPECT_NEAR(Z.z, 1, 1e-12);
    const CView3dState plan = *view;
    view->OnLButtonDown(MK_LBUTTON, CPoint(400, 300));
    view->OnMouseMove(MK_LBUTTON, CPoint(440, 300));
    view->OnLButtonUp(0, CPoint(440, 300));
    EXPECT_EQ(std::vector<double>(plan.m_ViewMatrix, plan.m_ViewMatrix + 16),
              std::vector<double>(view->m_ViewMatrix, view->m_ViewMatrix + 16));

    frame->SendCommand(ID_MODULE_3D);
    EXPECT_EQ(view->m_PlaneMode, 0);
    view->GetViewAxes(X, Y, Z);
    EXPECT_NEAR(Z.z, 1, 1e-12);
}

// "Обновить" drops highlights and temporaries.
TEST_F(ViewRoad, RefreshDropsHighlightsAndTemporaries)
{
    CMainFrame* frame = app->GetMainFrame();
    const CPoint3d pts[] = {{0, 0, 0}, {100, 0, 0}};
    auto* line = new CLineFig(pts, 2);
    ASSERT_EQ(doc->AddFigure(line, 0), 0);
    line->Highlight();
    view->AddTempLine(new CLine);
    EXPECT_TRUE(frame->IsCommandEnabled(32861));
    frame->SendCommand(32861);
    EXPECT_EQ(line->m_Flags & FIG_HIGHLIGHTED, 0u);
    EXPECT_TRUE(view->m_TempLines.empty());
}

// Each file opened in the program is the active document while it is read;
// what a new document makes for itself (the storeys' materials, the lights,
// the layers) must not come on top of what the file holds, however often the
// file goes round.
TEST_F(ViewRoad, OpeningAndSavingAgainAddsNothingToTheFile)
{
    struct Counts {
        int materials, layers, figures, parts, schemes;
        bool operator==(const Counts&) const = default;
    };
    const auto countsOf = [](CVexoDoc* d) {
        return Counts{d->GetNumMaterial(1), d->GetNumLayer(1), d->GetNumFigure(1), d->GetNumPart(1),
                      static_cast<int>(d->m_ColorSchemes.GetSize())};
    };
    const Counts made = countsOf(doc);
    ASSERT_EQ(made.materials, 2);
    fs::path previous = dir / "round0.wrk";
    ASSERT_TRUE(doc->OnSaveDocument(previous.string().c_str()));
    std::vector<std::vector<char>> saves;
    for (int round = 1; round <= 3; ++round) {
        auto* opened = DynamicDowncast<CVexoDoc>(app->OpenDocumentFile(previous.string().c_str()));
        ASSERT_NE(opened, nullptr) << round;
        EXPECT_EQ(countsOf(opened), made) << "round " << round;
        const fs::path next = dir / ("round" + std::to_string(round) + ".wrk");
        ASSERT_TRUE(opened->OnSaveDocument(next.string().c_str()));
        saves.push_back(ReadAll(next));
        previous = next;
    }
    // The thumbnail shows the window; its header and everything after it
    // come back exactly.
    constexpr size_t kBmpHeader = 54, kThumbnail = kBmpHeader + 180 * 3 * 150;
    for (size_t i = 1; i < saves.size(); ++i) {
        const auto& a = saves[i - 1];
        const auto& b = saves[i];
        ASSERT_EQ(a.size(), b.size()) << i;
        ASSERT_GT(a.size(), kThumbnail);
        EXPECT_TRUE(std::equal(a.begin(), a.begin() + kBmpHeader, b.begin())) << i;
        EXPECT_TRUE(std::equal(a.begin() + kThumbnail, a.end(), b.begin() + kThumbnail)) << i;
    }
}

// The 3D view's own input loop, hover tracking and input overlays in the
// running program without a display. The view looks straight down Z with
// the view rectangle equal to the client area, so the client pixel (x, y)
// is the world point (x, 600 - y, 0). Input either goes straight to the
// handlers or is queued as synthetic window input for the nested loops.
#include "app_view_fixture.h"

#include "app/boxes/PointBox.h"
#include "app/shell/MainFrm.h"
#include "curves/figures/linefig.h"
#include "document/command_protocol.h"
#include "document/vexodoc.h"
#include "platform/messages.h"
#include "view3d/core/grip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace view3d;

namespace {

CVexoDoc* g_Doc = nullptr;
int g_WorkCalls = 0;

void CountingWork(int flag, CVexoDoc*, void*)
{
    if (flag == 0) ++g_WorkCalls;
}

// The grip's figure follows: the polyline's first vertex moves with it.
BYTE MoveFirstVertex(CSelectPrim& prim, const CPoint3d& dir, double dist)
{
    auto* line = dynamic_cast<CLineFig*>(g_Doc->GetFigureOfPrim(&prim));
    if (!line) return 0;
    *line->CLinePoints::GetPoint(0) += dir * dist;
    return 1;
}

MSG Input(UINT message, int x, int y, UINT wParam = 0)
{
    MSG m;
    m.message = message;
    m.wParam = wParam;
    m.pt = CPoint(x, y);
    return m;
}

class ViewInput : public AppViewTest {
protected:
    void SetUp() override
    {
        AppViewTest::SetUp();
        if (HasFatalFailure()) return;
        g_Doc = doc;
        view->UpdateFrameScale();
        // Moves count only once a frame was shown.
        view->m_FirstFrameDone = true;
        g_WorkCalls = 0;
    }
    // The polyline from world (100, 100) to (700, 500): client (100, 500) to (700, 100).
    CLineFig* AddDiagonal()
    {
        CSelectPrim building;
        AddPolylinePoint(doc, building, CPoint3d(100, 100, 0));
        return AddPolylinePoint(doc, building, CPoint3d(700, 500, 0));
    }
    std::vector<COverlayPath> Overlay()
    {
        std::vector<COverlayPath> paths;
        view->GetOverlayPaths(paths);
        return paths;
    }
    static std::vector<std::pair<int, int>> Points(const COverlayPath& p)
    {
        std::vector<std::pair<int, int>> out;
        for (const COverlayPoint& q : p.points) out.emplace_back(q.x, q.y);
        return out;
    }
};

}  // namespace

TEST_F(ViewInput, TrackInputAnswersTheAwaitedKindEscAndRepeat)
{
    int flags = 0, x = 0, y = 0;
    PostInputMessage(view, Input(WM_MOUSEMOVE, 10, 11));
    PostInputMessage(view, Input(WM_LBUTTONUP, 20, 30, MK_SHIFT));
    EXPECT_FALSE(view->TrackInput(WM_LBUTTONUP, flags, x, y));
    EXPECT_EQ(x, 10);
    // The move was dispatched: it is the view's cursor position now.
    EXPECT_EQ(view->m_DownPos[0], 10);
    EXPECT_TRUE(view->TrackInput(WM_LBUTTONUP, flags, x, y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(20, 30));
    EXPECT_EQ(flags, static_cast<int>(MK_SHIFT));

    // Esc ends the wait although the release is already queued behind it.
    PostInputMessage(view, Input(WM_KEYDOWN, 0, 0, VK_ESCAPE));
    PostInputMessage(view, Input(WM_LBUTTONUP, 5, 5));
    EXPECT_FALSE(view->TrackInput(WM_LBUTTONUP, flags, x, y));
    EXPECT_TRUE(view->TrackInput(WM_LBUTTONUP, flags, x, y));
    EXPECT_EQ(x, 5);

    // F2 lets the next awaited message through once more.
    PostInputMessage(view, Input(WM_KEYDOWN, 0, 0, VK_F2));
    PostInputMessage(view, Input(WM_LBUTTONUP, 1, 1));
    PostInputMessage(view, Input(WM_LBUTTONUP, 2, 2));
    EXPECT_FALSE(view->TrackInput(WM_LBUTTONUP, flags, x, y));
    EXPECT_TRUE(view->TrackInput(WM_LBUTTONUP, flags, x, y));
    EXPECT_EQ(x, 2);
    EXPECT_EQ(Status(), "repeat");
    EXPECT_EQ(CView3d::s_RepeatCount, 0);
    EXPECT_EQ(view->m_InputClosed, 0);
}

TEST_F(ViewInput, GripPressedInTheWindowDragsItsFigureUntilTheRelease)
{
    CLineFig* line = AddDiagonal();
    ASSERT_NE(line, nullptr);
    CSelectPrim vertex;
    double d = 0;
    const CPoint3d a(100, 100, 0);
    ASSERT_EQ(doc->GetDistMinPoint(&a, &vertex, 0x1FEFFFFF, &d), 0);
    auto* grip = new CGrip(a);
    grip->SetTarget(&MoveFirstVertex, vertex, nullptr, 0, nullptr);
    doc->AddGrip(grip);
    const std::vector<double> camera(view->m_ViewMatrix, view->m_ViewMatrix + 16);

    // The whole gesture arrives as window input; Esc does not end a grip drag.
    PostInputMessage(view, Input(WM_LBUTTONDOWN, 101, 499, MK_LBUTTON));
    PostInputMessage(view, Input(WM_MOUSEMOVE, 200, 450, MK_LBUTTON));
    PostInputMessage(view, Input(WM_KEYDOWN, 0, 0, VK_ESCAPE));
    PostInputMessage(view, Input(WM_MOUSEMOVE, 350, 350, MK_LBUTTON));
    PostInputMessage(view, Input(WM_LBUTTONUP, 350, 350));
    PumpWaitingMessages();

    EXPECT_LT(line->CLinePoints::GetPoint(0)->DistanceTo(CPoint3d(350, 250, 0)), 1e-9);
    EXPECT_LT(line->CLinePoints::GetPoint(1)->DistanceTo(CPoint3d(700, 500, 0)), 1e-9);
    EXPECT_LT(grip->m_Point.DistanceTo(CPoint3d(350, 250, 0)), 1e-9);
    EXPECT_EQ(camera, std::vector<double>(view->m_ViewMatrix, view->m_ViewMatrix + 16));
    EXPECT_EQ(view->m_DragRotate, 0);
}

TEST_F(ViewInput, HoverMarksRestingPointsAndSegments)
{
    AddDiagonal();
    view->SetSnapMode();
    // Outside work-plane mode a point under the cursor only shows itself.
    view->OnMouseMove(0, CPoint(102, 498));
    EXPECT_EQ(view->m_CursorId, kCursorPoint);
    EXPECT_EQ(view->m_PointTimerPending, 0);

    view->m_PlaneMode = 1;
    view->OnMouseMove(0, CPoint(102, 498));
    EXPECT_EQ(view->m_PointTimerPending, 1);
    view->OnTimer(kTimerPoint);
    EXPECT_EQ(view->m_TrackMarks, (std::vector<CPoint3d>{{100, 100, 0}}));
    // Resting there again marks nothing twice.
    view->OnMouseMove(0, CPoint(101, 499));
    view->OnTimer(kTimerPoint);
    EXPECT_EQ(view->m_TrackMarks.size(), 1u);

    // The cursor leaves the other vertex before the timer: no mark. Where
    // it rests now is the mark's horizontal crosshair.
    view->OnMouseMove(0, CPoint(698, 102));
    EXPECT_EQ(view->m_PointTimerPending, 1);
    view->OnMouseMove(0, CPoint(400, 501));
    EXPECT_EQ(view->m_CursorId, kCursorLine);
    view->OnTimer(kTimerPoint);
    EXPECT_EQ(view->m_TrackMarks.size(), 1u);

    // A quarter along the segment: a resting segment becomes a tracking line.
    view->OnMouseMove(0, CPoint(250, 401));
    EXPECT_EQ(view->m_CursorId, kCursorLine);
    EXPECT_EQ(view->m_SegmentTimerPending, 1);
    view->OnTimer(kTimerSegment);
    ASSERT_EQ(view->m_TrackLines.size(), 1u);
    const LINE_2P& l = view->m_TrackLines[0];
    EXPECT_NEAR(l.a * 100 + l.b * 100 + l.c, 0.0, 1e-9);
    EXPECT_NEAR(l.a * 700 + l.b * 500 + l.c, 0.0, 1e-9);

    view->OnMouseMove(0, CPoint(401, 301));
    EXPECT_EQ(view->m_CursorId, kCursorMidpoint);
    // Shift switches the feedback off.
    view->OnMouseMove(MK_SHIFT, CPoint(102, 498));
    EXPECT_EQ(view->m_CursorId, kCursorCommand);
    view->EndRubberLine();
}

TEST_F(ViewInput, RectanglesOfZoomAndSelectionFollowTheCursor)
{
    doc->SetMouseInput(&CountingWork, "test");
    ASSERT_TRUE(view->OnCmdMsg(kCmdZoomRect, nullptr));
    EXPECT_EQ(view->m_ViewMode, kModeZoomArmed);
    view->OnMouseMove(0, CPoint(400, 300));
    EXPECT_EQ(view->m_CursorId, kCursorZoom);
    view->OnLButtonDown(MK_LBUTTON, CPoint(400, 300));
    EXPECT_EQ(view->m_ViewMode, kModeZoomRect);
    view->OnMouseMove(MK_LBUTTON, CPoint(500, 350));
    ASSERT_EQ(Overlay().size(), 1u);
    EXPECT_TRUE(Overlay()[0].closed);
    EXPECT_EQ(Points(Overlay()[0]), (std::vector<std::pair<int, int>>{{400, 300}, {500, 300}, {500, 350}, {400, 350}}));
    view->OnLButtonUp(0, CPoint(500, 350));
    // The zoom never reached the command.
    EXPECT_EQ(g_WorkCalls, 0);
    EXPECT_EQ(view->m_ViewMode, kModeIdle);
    EXPECT_TRUE(Overlay().empty());
    EXPECT_NEAR(view->m_ViewBox[3] - view->m_ViewBox[2], 100.0, 1e-6);
    EXPECT_EQ(doc->work_function, &CountingWork);

    // Rubber-band selection: the press goes to the command, the release ends it.
    doc->m_InputMode = INPUT_RUBBER_BAND;
    view->OnLButtonDown(MK_LBUTTON, CPoint(10, 20));
    EXPECT_EQ(view->m_ViewMode, kModeRubberSelect);
    EXPECT_EQ(g_WorkCalls, 1);
    view->OnMouseMove(MK_LBUTTON, CPoint(60, 80));
    ASSERT_EQ(Overlay().size(), 1u);
    EXPECT_EQ(Points(Overlay()[0])[2], std::make_pair(60, 80));
    view->OnLButtonUp(0, CPoint(60, 80));
    EXPECT_EQ(view->m_ViewMode, kModeIdle);
    EXPECT_EQ(doc->work_function, nullptr);
    EXPECT_TRUE(Overlay().empty());
}

TEST_F(ViewInput, RubberLineRunsFromTheAnchorThroughTheEndToTheSecondPoint)
{
    const CPoint3d anchor(100, 100, 0), second(700, 100, 0);
    view->StartRubberLineFrom(&anchor, &second);
    view->OnMouseMove(0, CPoint(300, 300));
    EXPECT_LT(view->m_RubberEnd.DistanceTo(CPoint3d(300, 300, 0)), 1e-9);
    ASSERT_EQ(Overlay().size(), 1u);
    EXPECT_FALSE(Overlay()[0].closed);
    EXPECT_EQ(Points(Overlay()[0]), (std::vector<std::pair<int, int>>{{100, 500}, {300, 300}, {700, 500}}));
    view->EndRubberLine();
    EXPECT_TRUE(Overlay().empty());
    EXPECT_EQ(view->m_CursorId, kCursorCommand);
}

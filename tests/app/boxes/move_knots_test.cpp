// The knot box of the 2D modelling panel in the running program without a
// display: knots gathered by rubber-band rectangles in the 3D view (Ctrl
// takes them out), each with a marker, then moved by a typed vector, scaled
// or turned by a drag, or dragged with the mouse; each move is one undo
// step. The client pixel (x, y) is the world point (x, 600 - y, 0).
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/DirectionBox.h"
#include "app/boxes/MoveKnotsBox.h"
#include "app/boxes/Point2DBox.h"
#include "app/shell/CommandIds.h"
#include "architecture/smartline.h"
#include "curves/figures/circle3d.h"
#include "curves/figures/cubspline.h"
#include "curves/figures/linefig.h"
#include "curves/segments/linkline.h"
#include "document/undo.h"
#include "view3d/window/Knot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

class MoveKnots : public AppViewTest {
protected:
    void SetUp() override
    {
        AppViewTest::SetUp();
        view->UpdatePickTolerance();
    }
    void TearDown() override
    {
        if (CMoveKnotsBox* box = GetPanelKnotsBox()) {
            box->OnCancel();
            box->m_Mode = CMoveKnotsBox::MODE_MOVE;
        }
        if (CPoint2DBox* box = GetPoint2DBox(); box && box->GetSafeHwnd()) box->ShowWindow(SW_HIDE);
        AppViewTest::TearDown();
    }
    int Steps() { return doc->GetUndo()->GetNumSteps(); }
    CMoveKnotsBox* Box() { return GetPanelKnotsBox(); }
    void Open()
    {
        app->GetMainFrame()->SendCommand(cmd::kMoveKnots);
        ASSERT_NE(Box(), nullptr);
        ASSERT_TRUE(Box()->IsWindowVisible());
    }
    // A rubber band between the world points (x0, y0) and (x1, y1).
    void Band(double x0, double y0, double x1, double y1, UINT keys = 0)
    {
        const CPoint a(static_cast<int>(x0), static_cast<int>(600 - y0));
        const CPoint b(static_cast<int>(x1), static_cast<int>(600 - y1));
        view->OnLButtonDown(MK_LBUTTON | keys, a);
        view->OnMouseMove(MK_LBUTTON | keys, b);
        view->OnLButtonUp(keys, b);
    }
    // A press at one world point, moves through the others, the release at
    // the last.
    void DragThrough(std::initializer_list<CPoint3d> points)
    {
        auto pixel = [](const CPoint3d& p) {
            return CPoint(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(600 - p.y)));
        };
        const CPoint3d* it = points.begin();
        view->OnLButtonDown(MK_LBUTTON, pixel(*it));
        for (++it; it != points.end(); ++it) view->OnMouseMove(MK_LBUTTON, pixel(*it));
        view->OnLButtonUp(0, pixel(*(points.end() - 1)));
    }
    size_t Markers() { return view->m_TempKnots.size(); }
    CLineFig* Polyline(DWORD id) { return dynamic_cast<CLineFig*>(doc->GetFigure(CPartID(), id)); }
    static void ExpectPoint(const CPoint3d& p, double x, double y, const std::string& what, double tol = 1e-6)
    {
        EXPECT_NEAR(p.x, x, tol) << what;
        EXPECT_NEAR(p.y, y, tol) << what;
    }
    void TypeMove(const char* dx, const char* dy)
    {
        CDirMoveBox2D* box = GetDirMoveBox2D();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->IsWindowVisible());
        box->SetDlgItemText(CDirMoveBox2D::IDC_LENGTH_X, dx);
        box->SetDlgItemText(CDirMoveBox2D::IDC_LENGTH_Y, dy);
        box->ClickDlgButton(IDOK);
    }
};

// A rectangle gathers the vertex once however often it is drawn, with one
// marker; a Ctrl rectangle takes both away; a Ctrl rectangle over nothing
// gathered changes nothing.
TEST_F(MoveKnots, RectanglesGatherAndCtrlRemoves)
{
    CLineFig* line = AddLine({{100, 100, 0}, {300, 100, 0}, {300, 250, 0}});
    Open();
    EXPECT_EQ(Status(), "Выделите Узлы прямоугольником (Ctrl удалить из списка)..");
    Band(290, 90, 310, 110);
    ASSERT_EQ(Box()->KnotCount(), 1);
    EXPECT_EQ(Box()->m_Knots[0].ID, line->m_ID);
    EXPECT_EQ(Box()->m_Knots[0].Index, 1);
    EXPECT_EQ(Box()->m_Knots[0].Kind, 30);
    ASSERT_EQ(Markers(), 1u);
    ExpectPoint(view->m_TempKnots[0]->m_Point, 300, 100, "marker");
    EXPECT_EQ(Status(), "Выбирайте объекты (Ctrl удалить из списка).");

    Band(310, 110, 290, 90);
    EXPECT_EQ(Box()->KnotCount(), 1);
    EXPECT_EQ(Markers(), 1u);

    Band(50, 50, 80, 80, MK_CONTROL);  // holds no gathered knot
    EXPECT_EQ(Box()->KnotCount(), 1);
    EXPECT_EQ(Markers(), 1u);

    Band(290, 90, 310, 110, MK_CONTROL);
    EXPECT_EQ(Box()->KnotCount(), 0);
    EXPECT_EQ(Markers(), 0u);

    // Cancel lets go of everything.
    Band(90, 90, 310, 260);
    EXPECT_EQ(Box()->KnotCount(), 3);
    Box()->OnCancel();
    EXPECT_EQ(Box()->KnotCount(), 0);
    EXPECT_EQ(Markers(), 0u);
    EXPECT_FALSE(Box()->IsWindowVisible());
    EXPECT_EQ(doc->work_function, nullptr);
}

// Knots of two figures move by the typed vector in one undo step; the
// lists and markers are emptied, so OK again moves nothing; Undo puts both
// figures back; a zero move still records its step.
TEST_F(MoveKnots, MoveByVectorIsOneUndoStep)
{
    const DWORD a = AddLine({{100, 100, 0}, {300, 100, 0}, {300, 250, 0}})->m_ID;
    const DWORD b = AddLine({{400, 100, 0}, {500, 100, 0}})->m_ID;
    auto* spline = new CCubSpline(std::vector<CPoint3d>{{100, 400, 0}, {200, 450, 0}, {300, 400, 0}}.data(), 3);
    ASSERT_EQ(doc->AddFigure(spline, 1), 0);
    const DWORD c = spline->m_ID;
    const int steps = Steps();
    Open();
    Band(290, 90, 410, 260);   // two vertices of the first, one of the second
    Band(190, 440, 210, 460);  // the spline's middle node
    ASSERT_EQ(Box()->KnotCount(), 4);
    EXPECT_EQ(Markers(), 4u);
    Box()->ClickDlgButton(IDOK);
    EXPECT_FALSE(Box()->IsWindowVisible());
    TypeMove("10", "-20");
    EXPECT_EQ(Steps(), steps + 1);
    ExpectPoint(*Polyline(a)->GetPoint(0), 100, 100, "untouched");
    ExpectPoint(*Polyline(a)->GetPoint(1), 310, 80, "first");
    ExpectPoint(*Polyline(a)->GetPoint(2), 310, 230, "first");
    ExpectPoint(*Polyline(b)->GetPoint(0), 410, 80, "second");
    ExpectPoint(*Polyline(b)->GetPoint(1), 500, 100, "second untouched");
    auto* moved = dynamic_cast<CCubSpline*>(doc->GetFigure(CPartID(), c));
    ASSERT_NE(moved, nullptr);
    ExpectPoint(*moved->GetPoint(1), 210, 430, "spline node");
    EXPECT_EQ(Box()->KnotCount(), 0);
    EXPECT_EQ(Markers(), 0u);

    // Nothing gathered: OK moves nothing.
    Open();
    Box()->ClickDlgButton(IDOK);
    TypeMove("10", "-20");
    ExpectPoint(*Polyline(a)->GetPoint(1), 310, 80, "not moved again");

    doc->GetUndo()->Undo();  // the empty move
    doc->GetUndo()->Undo();
    ExpectPoint(*Polyline(a)->GetPoint(1), 300, 100, "undone");
    ExpectPoint(*Polyline(a)->GetPoint(2), 300, 250, "undone");
    ExpectPoint(*Polyline(b)->GetPoint(0), 400, 100, "undone");
    ExpectPoint(*dynamic_cast<CCubSpline*>(doc->GetFigure(CPartID(), c))->GetPoint(1), 200, 450, "undone");

    const int before = Steps();
    Open();
    Band(290, 90, 310, 110);
    Box()->ClickDlgButton(IDOK);
    TypeMove("0", "0");
    EXPECT_EQ(Steps(), before + 1);
    ExpectPoint(*Polyline(a)->GetPoint(1), 300, 100, "zero move");
}

// Scaling drags away from the centre enlarge by (w + d) / w per step, w the
// view width and d the step's length, and towards it shrink by the inverse;
// one undo step takes the whole drag.
TEST_F(MoveKnots, ScaleDragAboutTheEnteredPoint)
{
    const DWORD a = AddLine({{100, 100, 0}, {300, 100, 0}, {300, 250, 0}})->m_ID;
    const int steps = Steps();
    Open();
    Box()->m_Mode = CMoveKnotsBox::MODE_SCALE;
    Band(290, 240, 310, 260);
    Box()->ClickDlgButton(IDOK);
    ASSERT_TRUE(GetPoint2DBox()->IsWindowVisible());
    GetPoint2DBox()->SetDlgItemText(CPoint2DBox::IDC_POINT_TEXT, "300 100");
    GetPoint2DBox()->ClickDlgButton(IDOK);
    EXPECT_EQ(Status(), "Масштабируйте объект, пожалуйста.");
    // Two steps away from the centre, one back towards it.
    DragThrough({{400, 300, 0}, {410, 300, 0}, {420, 300, 0}, {410, 300, 0}});
    const double k = (800.0 + 10) / 800;
    ExpectPoint(*Polyline(a)->GetPoint(2), 300, 100 + 150 * k * k / k, "enlarged");
    ExpectPoint(*Polyline(a)->GetPoint(1), 300, 100, "not gathered");
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Box()->KnotCount(), 0);
    EXPECT_EQ(Markers(), 0u);
    EXPECT_EQ(doc->work_function, nullptr);
    doc->GetUndo()->Undo();
    ExpectPoint(*Polyline(a)->GetPoint(2), 300, 250, "undone");
}

// Turning in the plan is about the vertical through the entered point: a
// quarter turn of the cursor turns the knots a quarter; a drag back to its
// start leaves them where they began.
TEST_F(MoveKnots, RotateDragAboutTheVertical)
{
    const DWORD a = AddLine({{100, 100, 0}, {300, 100, 0}, {300, 250, 0}})->m_ID;
    Open();
    Box()->m_Mode = CMoveKnotsBox::MODE_ROTATE;
    Band(290, 240, 310, 260);
    Box()->ClickDlgButton(IDOK);
    TypePoint("300 100 0");
    DragThrough({{400, 100, 0}, {300, 200, 0}});
    ExpectPoint(*Polyline(a)->GetPoint(2), 150, 100, "quarter turn");

    Open();
    Band(140, 90, 160, 110);
    Box()->ClickDlgButton(IDOK);
    TypePoint("300 100 0");
    DragThrough({{400, 100, 0}, {371, 171, 0}, {300, 200, 0}, {371, 171, 0}, {400, 100, 0}});
    ExpectPoint(*Polyline(a)->GetPoint(2), 150, 100, "back to the start", 1e-6);
}

// The "Mouse" button drags the gathered knots with the cursor; the drag is
// one undo step.
TEST_F(MoveKnots, MouseDragMovesTheKnots)
{
    const DWORD a = AddLine({{100, 100, 0}, {300, 100, 0}})->m_ID;
    auto* circle = new CCircle3D(CPoint3d(500, 300, 0), 40);
    ASSERT_EQ(doc->AddFigure(circle, 1), 0);
    const DWORD c = circle->m_ID;
    const int steps = Steps();
    Open();
    Band(90, 90, 110, 110);
    Band(490, 290, 510, 310);
    ASSERT_EQ(Box()->KnotCount(), 2);
    Box()->ClickDlgButton(CMoveKnotsBox::IDC_MOUSE);
    EXPECT_FALSE(Box()->IsWindowVisible());
    DragThrough({{200, 200, 0}, {210, 205, 0}, {230, 190, 0}});
    ExpectPoint(*Polyline(a)->GetPoint(0), 130, 90, "vertex");
    ExpectPoint(*Polyline(a)->GetPoint(1), 300, 100, "other vertex");
    ExpectPoint(dynamic_cast<CCircle3D*>(doc->GetFigure(CPartID(), c))->Center(), 530, 290, "centre");
    EXPECT_EQ(Steps(), steps + 1);
    doc->GetUndo()->Undo();
    ExpectPoint(*Polyline(a)->GetPoint(0), 100, 100, "undone");
    ExpectPoint(dynamic_cast<CCircle3D*>(doc->GetFigure(CPartID(), c))->Center(), 500, 300, "undone");
}

// A sketch's knot is a point of one of its segments; moving it moves the
// segment's point and the neighbour that shares it.
TEST_F(MoveKnots, SketchPointsMoveWithTheirSegments)
{
    const CPoint3d pts[3] = {{100, 100, 0}, {300, 100, 0}, {300, 300, 0}};
    auto* sketch = new CSmartLine(pts, 3);
    ASSERT_EQ(doc->AddFigure(sketch, 1), 0);
    const DWORD id = sketch->m_ID;
    Open();
    Band(290, 90, 310, 110);
    ASSERT_EQ(Box()->KnotCount(), 2) << "the end of one segment and the start of the next";
    EXPECT_EQ(Markers(), 2u);
    Box()->ClickDlgButton(IDOK);
    TypeMove("0", "50");
    auto* moved = dynamic_cast<CSmartLine*>(doc->GetFigure(CPartID(), id));
    ASSERT_NE(moved, nullptr);
    for (INT_PTR k = 0; k < 2; ++k) {
        CSelectPrim prim(moved);
        prim.Kind = 30;
        prim.SubIndex = moved->m_Links[static_cast<size_t>(k)]->m_id;
        prim.Index = k == 0 ? 1 : 0;
        CPoint3d p;
        ASSERT_EQ(moved->GetPoint(&prim, p), 0);
        ExpectPoint(p, 300, 150, "shared point");
    }
}

// The stop command (Esc) ends the gathering: the box goes and lets go of
// its knots and markers, so a later OK cannot move knots nobody sees.
TEST_F(MoveKnots, StopEndsTheGathering)
{
    AddLine({{100, 100, 0}, {300, 100, 0}});
    Open();
    Band(90, 90, 110, 110);
    ASSERT_EQ(Box()->KnotCount(), 1);
    app->GetMainFrame()->SendCommand(cmd::kStopMultiStep);
    EXPECT_EQ(doc->work_function, nullptr);
    EXPECT_FALSE(Box()->IsWindowVisible());
    EXPECT_EQ(Box()->KnotCount(), 0);
    EXPECT_EQ(Markers(), 0u);
    // Shown again, it gathers afresh.
    Open();
    EXPECT_EQ(Box()->KnotCount(), 0);
    Band(290, 90, 310, 110);
    EXPECT_EQ(Box()->KnotCount(), 1);
}

}  // namespace

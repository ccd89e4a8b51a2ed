// Driving dimensions in the running program without a display: a drawn
// rectangle opened for editing shows the sketch toolbox; its horizontal
// dimension command takes two corners and drags the new dimension into
// place; a double click on the dimension opens the parameter box, and the
// value typed there re-solves the rectangle. The view looks straight down Z
// with the client pixel (x, y) at (x, 600 - y, 0).
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/Point2DBox.h"
#include "app/boxes/PolylineBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/document/ParamBoxes.h"
#include "app/sketch/CornerBoxes.h"
#include "app/sketch/KnotCommands.h"
#include "app/sketch/SketchBox.h"
#include "architecture/smartline.h"
#include "curves/figures/linefig.h"
#include "curves/segments/arc.h"
#include "curves/segments/linkline.h"
#include "document/undo.h"
#include "history/parametr.h"
#include "sketch/dimens.h"
#include "support/message_capture.h"
#include "support/radius_box_answer.h"
#include "view3d/window/View3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

MSG Input(UINT message, int x, int y, UINT wParam = 0)
{
    MSG m;
    m.message = message;
    m.wParam = wParam;
    m.pt = CPoint(x, y);
    return m;
}

class SketchDims : public AppViewTest {
protected:
    void SetUp() override
    {
        AppViewTest::SetUp();
        if (HasFatalFailure()) return;
        view->UpdateFrameScale();
        view->m_FirstFrameDone = true;
    }
    void TearDown() override
    {
        SetDimensBoxScript(nullptr);
        if (CPolylineBox* box = GetPolylineBox()) box->Release();
        if (CSketchBox* box = GetSketchBox(); box && box->GetSafeHwnd()) box->ShowWindow(SW_HIDE);
        AppViewTest::TearDown();
    }
    CSmartLine* Line()
    {
        CSelectPrim ref;
        ref.ID = id;
        return dynamic_cast<CSmartLine*>(doc->GetFigureOfPrim(&ref));
    }
    // The 200 x 100 rectangle from (100, 100), closed.
    void DrawRectangle()
    {
        app->GetMainFrame()->SendCommand(cmd::kSmartLine3d);
        view->SetViewAxes(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0));
        view->SetViewBox(0, 800, 0, 600);
        view->CaptureMatrices(-20000, 200000);
        CPoint2DBox* start = GetPoint2DBox();
        ASSERT_NE(start, nullptr);
        start->SetDlgItemText(CPoint2DBox::IDC_POINT_TEXT, "100 100");
        start->ClickDlgButton(IDOK);
        CPolylineBox* box = GetPolylineBox();
        ASSERT_NE(box, nullptr);
        box->ClickDlgButton(CPolylineBox::IDC_MODE_CURSOR);
        Click(100, 400);
        Click(300, 400);
        Click(300, 500);
        box->ClickDlgButton(CPolylineBox::IDC_CLOSE);
        for (INT_PTR i = 0; i < doc->m_Figures.GetSize(); ++i)
            if (auto* l = dynamic_cast<CSmartLine*>(doc->FigureAt(i))) id = l->m_ID;
        ASSERT_NE(Line(), nullptr);
    }
    void Drag(int x0, int y0, int x1, int y1)
    {
        PostInputMessage(view, Input(WM_LBUTTONDOWN, x0, y0, MK_LBUTTON));
        PostInputMessage(view, Input(WM_MOUSEMOVE, (x0 + x1) / 2, (y0 + y1) / 2, MK_LBUTTON));
        PostInputMessage(view, Input(WM_MOUSEMOVE, x1, y1, MK_LBUTTON));
        PostInputMessage(view, Input(WM_LBUTTONUP, x1, y1));
        PumpWaitingMessages();
    }
    // The quadrilateral (100, 100), (110, 200), (300, 210), (300, 100):
    // segment 0 nearly vertical, segment 1 nearly horizontal.
    void DrawQuad()
    {
        app->GetMainFrame()->SendCommand(cmd::kSmartLine3d);
        view->SetViewAxes(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0));
        view->SetViewBox(0, 800, 0, 600);
        view->CaptureMatrices(-20000, 200000);
        CPoint2DBox* start = GetPoint2DBox();
        ASSERT_NE(start, nullptr);
        start->SetDlgItemText(CPoint2DBox::IDC_POINT_TEXT, "100 100");
        start->ClickDlgButton(IDOK);
        CPolylineBox* box = GetPolylineBox();
        ASSERT_NE(box, nullptr);
        box->ClickDlgButton(CPolylineBox::IDC_MODE_CURSOR);
        Click(110, 400);
        Click(300, 390);
        Click(300, 500);
        box->ClickDlgButton(CPolylineBox::IDC_CLOSE);
        for (INT_PTR i = 0; i < doc->m_Figures.GetSize(); ++i)
            if (auto* l = dynamic_cast<CSmartLine*>(doc->FigureAt(i))) id = l->m_ID;
        ASSERT_NE(Line(), nullptr);
        ASSERT_EQ(Line()->GetNumLines(), 4);
    }
    // Double click on the sketch at the pixel: the toolbox opens for it.
    CSketchBox* OpenBox(int x, int y)
    {
        view->OnLButtonDblClk(MK_LBUTTON, CPoint(x, y));
        // Opening the sketch editor changes the frame's layout: the pixel
        // mapping is put back.
        view->SetClientSize(800, 600);
        view->SetViewBox(0, 800, 0, 600);
        view->CaptureMatrices(-20000, 200000);
        CSketchBox* box = GetSketchBox();
        EXPECT_TRUE(box && box->IsWindowVisible());
        return box && box->IsWindowVisible() ? box : nullptr;
    }
    int Steps() { return doc->GetUndo()->GetNumSteps(); }
    // Every segment starts where the one before it ends.
    void ExpectChained()
    {
        CSmartLine* line = Line();
        const int n = line->GetNumLines();
        for (int i = 0; i < n; ++i) {
            CLinkLine* a = line->GetLink(i, 0);
            CLinkLine* b = line->GetLink((i + 1) % n, 0);
            const CPoint3d e = a->PointXYZ(a->m_num - 1), s = b->PointXYZ(0);
            EXPECT_NEAR(e.x, s.x, 1e-6) << "after segment " << i;
            EXPECT_NEAR(e.y, s.y, 1e-6) << "after segment " << i;
        }
    }
    // A horizontal dimension from the corner (100, 100) to (300, 100),
    // dragged 20 pixels down.
    CDimens* PlaceWidth()
    {
        view->OnLButtonDblClk(MK_LBUTTON, CPoint(200, 400));
        // Opening the sketch editor changes the frame's layout: the pixel
        // mapping is put back.
        view->SetClientSize(800, 600);
        view->SetViewBox(0, 800, 0, 600);
        view->CaptureMatrices(-20000, 200000);
        CSketchBox* box = GetSketchBox();
        EXPECT_NE(box, nullptr);
        if (!box) return nullptr;
        EXPECT_TRUE(box->IsWindowVisible());
        box->ClickDlgButton(CSketchBox::IDC_DIM_HOR);
        Click(100, 500);
        Click(300, 500);
        Drag(250, 502, 250, 522);
        CSmartLine* line = Line();
        if (!line || line->m_Dimens.size() != 1) return nullptr;
        return dynamic_cast<CDimens*>(line->m_Dimens[0]);
    }
    DWORD id = 0;
};

TEST_F(SketchDims, TheToolboxPlacesAHorizontalDimensionAndDragsItIntoPlace)
{
    DrawRectangle();
    const int steps = doc->GetUndo()->GetNumSteps();
    CDimens* d = PlaceWidth();
    ASSERT_NE(d, nullptr);
    EXPECT_NE(dynamic_cast<CDimensHor*>(d), nullptr);
    EXPECT_NEAR(d->m_Value, 200.0, 1e-6);
    EXPECT_TRUE(d->m_Name.IsEmpty());
    // Dragged 20 down from its first place 2 above the base.
    EXPECT_NEAR(d->m_Offset, -18.0, 1e-6);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);
    EXPECT_EQ(Line()->m_Marked, 1);
    // The command is ready for the next dimension.
    EXPECT_EQ(doc->work_function, &SketchDimLinearWork);
    // Every tool of the box is offered.
    CSketchBox* box = GetSketchBox();
    for (UINT tool : {CSketchBox::IDC_TOUCH, CSketchBox::IDC_SMOOTH, CSketchBox::IDC_CUSP,
                      CSketchBox::IDC_ARC_CURVATURE, CSketchBox::IDC_FILLET_RADIUS, CSketchBox::IDC_DELETE_FILLET,
                      CSketchBox::IDC_FILLET, CSketchBox::IDC_DIM_RADIUS})
        EXPECT_TRUE(box->GetDlgItem(tool)->IsWindowEnabled()) << tool;
}

TEST_F(SketchDims, ADoubleClickOnTheDimensionBindsItAndResolvesTheSketch)
{
    DrawRectangle();
    ASSERT_NE(PlaceWidth(), nullptr);
    CString shownName, shownValue;
    SetDimensBoxScript([&](CDimensBox& box) {
        shownName = box.GetDlgItemText(CDimensBox::IDC_NAME);
        shownValue = box.GetDlgItemText(CDimensBox::IDC_VALUE);
        box.SetDlgItemText(CDimensBox::IDC_NAME, "width");
        box.SetDlgItemText(CDimensBox::IDC_VALUE, "250");
        box.ClickDlgButton(IDOK);
    });
    // The dimension line lies at y 82, pixel 518.
    view->OnLButtonDblClk(MK_LBUTTON, CPoint(200, 518));
    EXPECT_EQ(shownName, "");
    EXPECT_EQ(shownValue, "200");
    CSmartLine* line = Line();
    ASSERT_NE(line, nullptr);
    auto* d = dynamic_cast<CDimens*>(line->m_Dimens[0]);
    EXPECT_EQ(d->m_Name, "width");
    CParametr* p = doc->GetParamByName(CPartID(), "width");
    ASSERT_NE(p, nullptr);
    EXPECT_DOUBLE_EQ(p->m_Value, 250.0);
    // The moved corner and its neighbours follow; the line stays closed.
    double right = -1e9;
    for (int i = 0; i < line->GetNumLines(); ++i)
        for (int k = 0; k < line->GetLink(i)->m_num; ++k) right = std::max(right, line->GetLink(i)->PointXYZ(k).x);
    EXPECT_NEAR(right, 350.0, 1e-6);
    EXPECT_TRUE(line->m_Closed);
    EXPECT_EQ(d->Check(nullptr), 0);

    // Cancel changes nothing.
    SetDimensBoxScript([](CDimensBox& box) { box.ClickDlgButton(IDCANCEL); });
    const int steps = doc->GetUndo()->GetNumSteps();
    view->OnLButtonDblClk(MK_LBUTTON, CPoint(250, 518));
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps);
}

// A double click on a dimension while the horizontal dimension command waits
// edits that dimension (as the view delivers it: press, release, press,
// double click, release) and makes no dimension of its own; the command then
// waits for a first point as before.
TEST_F(SketchDims, ADoubleClickOnADimensionDuringTheCommandMakesNoDimension)
{
    DrawRectangle();
    ASSERT_NE(PlaceWidth(), nullptr);
    ASSERT_EQ(doc->work_function, &SketchDimLinearWork);
    bool edited = false;
    SetDimensBoxScript([&edited](CDimensBox& box) {
        edited = true;
        box.ClickDlgButton(IDCANCEL);
    });
    MessageCapture sink;
    const CPoint onDimension(200, 518);
    view->OnLButtonDown(MK_LBUTTON, onDimension);
    view->OnLButtonUp(0, onDimension);
    view->OnLButtonDown(MK_LBUTTON, onDimension);
    view->OnLButtonDblClk(MK_LBUTTON, onDimension);
    view->OnLButtonUp(0, onDimension);
    EXPECT_TRUE(edited);
    EXPECT_FALSE(sink.Saw("Размер =0?!"));
    EXPECT_EQ(Line()->m_Dimens.size(), 1u);
    EXPECT_EQ(doc->work_function, &SketchDimLinearWork);
    // Two corners still make the next dimension: the top edge, 200 long.
    Click(100, 400);
    Click(300, 400);
    ASSERT_EQ(Line()->m_Dimens.size(), 2u);
    EXPECT_NEAR(dynamic_cast<CDimens*>(Line()->m_Dimens[1])->m_Value, 200.0, 1e-6);
}

// The dimension's box asks with its prompt while it is open; once it is
// closed, either way, the prompt goes: the waiting dimension command gets
// its own back, and without a command the status bar says "Готово.".
TEST_F(SketchDims, TheEditPromptEndsWithTheDimensionsBox)
{
    DrawRectangle();
    ASSERT_NE(PlaceWidth(), nullptr);
    const std::string commandPrompt = Status();
    ASSERT_NE(doc->work_function, nullptr);
    const struct {
        bool endCommandFirst;
        UINT button;
        const char* after;
    } cases[] = {
        {false, IDCANCEL, commandPrompt.c_str()},
        {false, IDOK, commandPrompt.c_str()},
        {true, IDCANCEL, "Готово."},
        {true, IDOK, "Готово."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.endCommandFirst ? "no command, " : "command waits, ") +
                     (c.button == IDOK ? "OK" : "Cancel"));
        if (c.endCommandFirst) doc->end_scan();
        std::string whileOpen;
        SetDimensBoxScript([&](CDimensBox& box) {
            whileOpen = Status();
            box.ClickDlgButton(c.button);
        });
        view->OnLButtonDblClk(MK_LBUTTON, CPoint(200, 518));
        EXPECT_EQ(whileOpen, "Редактируйте, пожалуйста параметры.");
        EXPECT_EQ(Status(), c.after);
    }
}

// "Параметры" changing the bound parameter re-solves the sketch; the change
// is one undo step that brings back the parameter and the corners.
TEST_F(SketchDims, AParameterChangeIsOneUndoStep)
{
    DrawRectangle();
    ASSERT_NE(PlaceWidth(), nullptr);
    SetDimensBoxScript([](CDimensBox& box) {
        box.SetDlgItemText(CDimensBox::IDC_NAME, "width");
        box.SetDlgItemText(CDimensBox::IDC_VALUE, "250");
        box.ClickDlgButton(IDOK);
    });
    view->OnLButtonDblClk(MK_LBUTTON, CPoint(200, 518));
    auto right = [this] {
        double r = -1e9;
        CSmartLine* line = Line();
        for (int i = 0; line && i < line->GetNumLines(); ++i)
            for (int k = 0; k < line->GetLink(i)->m_num; ++k) r = std::max(r, line->GetLink(i)->PointXYZ(k).x);
        return r;
    };
    ASSERT_NEAR(right(), 350.0, 1e-6);
    const int steps = Steps();
    SetParametrBoxScript([](CParametrBox& box) {
        box.SetDlgItemText(CParametrBox::IDC_VALUE, "300");
        box.ClickDlgButton(IDOK);
    });
    SetParametrsBoxScript([](CParametrsBox& box) {
        static_cast<CListBox*>(box.GetDlgItem(CParametrsBox::IDC_LIST))->SetCurSel(0);
        box.OnListDblClk(CParametrsBox::IDC_LIST);
        box.ClickDlgButton(IDOK);
    });
    app->GetMainFrame()->SendCommand(cmd::kEditParams);
    SetParametrBoxScript(nullptr);
    SetParametrsBoxScript(nullptr);
    EXPECT_NEAR(right(), 400.0, 1e-6);
    EXPECT_EQ(Steps(), steps + 1);
    // The grips of the edited sketch moved with the corners (100, 100) and
    // (400, 100): pixels (100, 500) and (400, 500).
    auto gripAt = [this](int x, int y) {
        for (INT_PTR i = 0; i < doc->GetGripCount(); ++i)
            if (doc->GripAt(i)->HitTest(view, 0, x, y)) return true;
        return false;
    };
    ASSERT_GT(doc->GetGripCount(), 0);
    EXPECT_TRUE(gripAt(400, 500));
    EXPECT_FALSE(gripAt(350, 500));

    doc->GetUndo()->Undo();
    EXPECT_EQ(Steps(), steps);
    EXPECT_NEAR(right(), 350.0, 1e-6);
    EXPECT_DOUBLE_EQ(doc->GetParamByName(CPartID(), "width")->m_Value, 250.0);
    EXPECT_EQ(doc->GetParamByName(CPartID(), "width")->m_Expression, "250");
    // The sketch solves to the same place from the parameter put back.
    ASSERT_EQ(doc->UpdateByParams(), 0);
    EXPECT_NEAR(right(), 350.0, 1e-6);
}

TEST_F(SketchDims, CloseEndsTheCommandAndTheEditing)
{
    DrawRectangle();
    ASSERT_NE(PlaceWidth(), nullptr);
    GetSketchBox()->ClickDlgButton(IDCANCEL);
    EXPECT_FALSE(GetSketchBox()->IsWindowVisible());
    EXPECT_EQ(doc->work_function, nullptr);
    EXPECT_EQ(Line()->m_Marked, 0);
    EXPECT_EQ(Line()->m_Editing, 0);
}

// A sketch opened for editing is seen flat and whole, whatever the view
// looked at before, and is the only one showing its dimensions: another
// sketch that showed them stops.
TEST_F(SketchDims, OpeningASketchFramesItAndHidesOtherSketchesDimensions)
{
    DrawRectangle();
    auto* other = dynamic_cast<CSmartLine*>(Line()->Clone(FALSE));
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(doc->AddFigure(other, 1), 0);
    other->Move(CPoint3d(1, 0, 0), 1000);
    other->MarkInView(nullptr);
    ASSERT_EQ(other->m_Marked, 1);
    // Seen from the front, far off.
    view->SetViewAxes(CPoint3d(1, 0, 0), CPoint3d(0, 0, 1));
    view->SetViewBox(5000, 9000, 5000, 9000);
    Line()->EditProperties();
    ASSERT_TRUE(GetSketchBox() && GetSketchBox()->IsWindowVisible());
    EXPECT_EQ(other->m_Marked, 0);
    EXPECT_EQ(Line()->m_Marked, 1);
    CPoint3d X, Y, Z;
    view->GetViewAxes(X, Y, Z);
    EXPECT_NEAR(Z.z, 1, 1e-9);
    EXPECT_NEAR(X.x, 1, 1e-9);
    // The 200 x 100 rectangle from (100, 100) inside the view, filling it.
    EXPECT_LE(view->m_ViewBox[0], 100);
    EXPECT_GE(view->m_ViewBox[1], 300);
    EXPECT_LE(view->m_ViewBox[2], 100);
    EXPECT_GE(view->m_ViewBox[3], 200);
    EXPECT_LT(view->m_ViewBox[1] - view->m_ViewBox[0], 1000);
    GetSketchBox()->ClickDlgButton(IDCANCEL);
    EXPECT_EQ(Line()->m_Marked, 0);
}

TEST_F(SketchDims, HorizontalAndVerticalLineButtonsStraightenTheSegmentAndResolve)
{
    const struct {
        UINT button;
        int x, y;  // a pixel on the segment
        int segment;
        int kind;
    } cases[] = {
        {CSketchBox::IDC_VERT_LINE, 105, 450, 0, LINK_VERT},
        {CSketchBox::IDC_HOR_LINE, 205, 395, 1, LINK_HOR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        DrawQuad();
        CSketchBox* box = OpenBox(205, 395);
        ASSERT_NE(box, nullptr);
        const int steps = Steps();
        box->ClickDlgButton(c.button);
        Click(c.x, c.y);
        CSmartLine* line = Line();
        CLinkLine* link = line->GetLink(c.segment, 0);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->GetType(), c.kind);
        const CPoint3d a = link->PointXYZ(0), b = link->PointXYZ(link->m_num - 1);
        if (c.kind == LINK_VERT) EXPECT_NEAR(a.x, b.x, 1e-6);
        else EXPECT_NEAR(a.y, b.y, 1e-6);
        ExpectChained();
        EXPECT_EQ(Steps(), steps + 1);
        // The click ended the command.
        EXPECT_EQ(doc->work_function, nullptr);
        box->ClickDlgButton(IDCANCEL);
        doc->DeleteFigure(Line());
        // Without a sketch a polyline under the cursor is not taken.
        box = MakeSketchBox();
        CLineFig* polyline = AddLine({CPoint3d(100, 100, 0), CPoint3d(120, 200, 0), CPoint3d(300, 210, 0)});
        const int before = Steps();
        box->StartCommand(c.button);
        Click(c.x, c.y);
        EXPECT_EQ(Steps(), before);
        EXPECT_NEAR(polyline->GetPoint(1)->x, 120.0, 1e-9);
        EXPECT_NEAR(polyline->GetPoint(2)->y, 210.0, 1e-9);
        doc->DeleteFigure(polyline);
    }
}

TEST_F(SketchDims, SegmentKindButtonsTurnASegmentIntoAnArcABezierAndBack)
{
    DrawQuad();
    CSketchBox* box = OpenBox(205, 395);
    ASSERT_NE(box, nullptr);
    const int steps = Steps();
    // A point on the segment's own line gives no arc and no step.
    const int bottomKind = Line()->GetLink(3, 0)->GetType();
    {
        MessageCapture capture;
        box->ClickDlgButton(CSketchBox::IDC_TO_ARC);
        Click(200, 500);
        Click(250, 500);
        EXPECT_EQ(capture.messages.size(), 1u);
    }
    EXPECT_EQ(Line()->GetLink(3, 0)->GetType(), bottomKind);
    EXPECT_EQ(Steps(), steps);
    // The bottom segment bends through (200, 60).
    box->ClickDlgButton(CSketchBox::IDC_TO_ARC);
    Click(200, 500);
    EXPECT_EQ(doc->work_function, &SketchToArcWork);
    Click(200, 540);
    EXPECT_EQ(Line()->GetLink(3, 0)->GetType(), LINK_ARC);
    EXPECT_EQ(Steps(), steps + 1);
    ExpectChained();
    box->ClickDlgButton(CSketchBox::IDC_TO_LINE);
    Click(200, 540);
    EXPECT_EQ(Line()->GetLink(3, 0)->GetType(), 0);
    EXPECT_EQ(Steps(), steps + 2);
    box->ClickDlgButton(CSketchBox::IDC_TO_BEZIER);
    Click(200, 500);
    EXPECT_EQ(Line()->GetLink(3, 0)->GetType(), LINK_BEZIER);
    EXPECT_EQ(Steps(), steps + 3);
    ExpectChained();
    EXPECT_EQ(doc->work_function, nullptr);
}

TEST_F(SketchDims, NodeButtonsInsertAndDragNodes)
{
    DrawQuad();
    CSketchBox* box = OpenBox(205, 395);
    ASSERT_NE(box, nullptr);
    const int steps = Steps();
    box->ClickDlgButton(CSketchBox::IDC_INSERT_NODE);
    Click(200, 500);
    EXPECT_EQ(Line()->GetNumLines(), 5);
    EXPECT_EQ(Steps(), steps + 1);
    // Ready for the next node.
    EXPECT_EQ(doc->work_function, &WorkInsertNode);
    ExpectChained();
    // The corner (300, 100) is dragged towards (320, 80); the vertical
    // segment above it keeps it on its line.
    box->ClickDlgButton(CSketchBox::IDC_MOVE_NODE);
    Drag(300, 500, 320, 520);
    bool moved = false;
    CSmartLine* line = Line();
    for (int i = 0; i < line->GetNumLines(); ++i) {
        const CPoint3d p = line->GetLink(i, 0)->PointXYZ(0);
        moved = moved || (std::fabs(p.x - 300) < 1e-6 && std::fabs(p.y - 80) < 1e-6);
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(Steps(), steps + 2);
    ExpectChained();
}

TEST_F(SketchDims, FilletButtonsRoundACornerAndTakeTheFilletAway)
{
    DrawQuad();
    CSketchBox* box = OpenBox(205, 395);
    ASSERT_NE(box, nullptr);
    const int steps = Steps();
    box->ClickDlgButton(CSketchBox::IDC_FILLET);
    CFilletBox* fillets = GetFilletBox(doc, false);
    ASSERT_NE(fillets, nullptr);
    EXPECT_TRUE(fillets->IsWindowVisible());
    fillets->SetDlgItemText(CFilletBox::IDC_RADIUS, "10");
    Click(300, 500);
    EXPECT_EQ(Line()->GetFilletCount(), 1);
    EXPECT_EQ(Steps(), steps + 1);
    fillets->ShowWindow(SW_HIDE);
    doc->end_scan();
    // Fillets to arcs makes the rounding a segment of its own.
    box->ClickDlgButton(CSketchBox::IDC_FILLETS_TO_ARCS);
    Click(200, 500);
    EXPECT_EQ(Line()->GetFilletCount(), 0);
    EXPECT_EQ(Line()->GetNumLines(), 5);
    EXPECT_EQ(Steps(), steps + 2);
    // With no fillet left the command has nothing to do and records nothing.
    box->ClickDlgButton(CSketchBox::IDC_FILLETS_TO_ARCS);
    Click(200, 500);
    EXPECT_EQ(Steps(), steps + 2);
    // Undo brings the fillet back.
    doc->GetUndo()->Undo();
    EXPECT_EQ(Line()->GetFilletCount(), 1);
    EXPECT_EQ(Line()->GetNumLines(), 4);

    // The radius box offers the fillet's text; a radius of nothing changes
    // nothing and leaves no step.
    MessageCapture sink;
    std::vector<std::string> offered;
    std::string answer = "0";
    AnswerRadiusBoxes(offered, answer);
    const int before = Steps();
    // The rounding of the corner (300, 100): centre (290, 110), radius 10.
    const double h = 10 / std::sqrt(2.0);
    box->ClickDlgButton(CSketchBox::IDC_FILLET_RADIUS);
    Click(static_cast<int>(std::lround(290 + h)), static_cast<int>(std::lround(600 - (110 - h))));
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0], "10");
    EXPECT_EQ(Steps(), before);
    EXPECT_EQ(std::string(Line()->GetFillet(0)->m_RadiusText.GetString()), "10");
    answer = "5";
    Click(static_cast<int>(std::lround(290 + h)), static_cast<int>(std::lround(600 - (110 - h))));
    EXPECT_EQ(std::string(Line()->GetFillet(0)->m_RadiusText.GetString()), "5");
    EXPECT_NEAR(Line()->GetFillet(0)->m_Start.DistanceTo(CPoint3d(300, 105, 0)) *
                    Line()->GetFillet(0)->m_End.DistanceTo(CPoint3d(295, 100, 0)),
                0.0, 1e-6);
    EXPECT_EQ(Steps(), before + 1);
    // Ready for the next fillet.
    EXPECT_EQ(doc->work_function, &WorkEditFilletRadius);
    SetModalBoxScript(nullptr);

    // Delete: on the radius-5 rounding, centre (295, 105).
    const double k = 5 / std::sqrt(2.0);
    box->ClickDlgButton(CSketchBox::IDC_DELETE_FILLET);
    Click(static_cast<int>(std::lround(295 + k)), static_cast<int>(std::lround(600 - (105 - k))));
    EXPECT_EQ(Line()->GetFilletCount(), 0);
    EXPECT_EQ(Steps(), before + 2);
    EXPECT_EQ(doc->work_function, &WorkDeleteFillet);
    // The corner is sharp again.
    ExpectChained();
    doc->GetUndo()->Undo();
    EXPECT_EQ(Line()->GetFilletCount(), 1);
}

// ---- Smooth and sharp nodes, touches and bends ----------------------------------------------

class SketchNodes : public SketchDims {
protected:
    // The straight segment (100, 100)-(200, 100) and the arc from (200, 100)
    // about (300, 120) on to (300, 222): a sharp corner at (200, 100).
    CSmartLine* AddLineAndArc()
    {
        auto* line = new CSmartLine;
        EXPECT_EQ(line->AddLink(new CLinkLine(CPoint3d(100, 100, 0), CPoint3d(200, 100, 0))), 0);
        EXPECT_EQ(line->AddLink(new CArc(CPoint3d(300, 120, 0), CPoint3d(200, 100, 0), CPoint3d(300, 222, 0))), 0);
        EXPECT_EQ(doc->AddFigure(line), 0);
        line->AfterTransform();
        id = line->m_ID;
        return line;
    }
    void SetUpView()
    {
        view->SetViewAxes(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0));
        view->SetViewBox(0, 800, 0, 600);
        view->CaptureMatrices(-20000, 200000);
    }
    static int Px(double x) { return static_cast<int>(std::lround(x)); }
    static int Py(double y) { return static_cast<int>(std::lround(600 - y)); }
};

TEST_F(SketchNodes, SmoothMakesTheNodeTangentAndCuspTakesItBack)
{
    SetUpView();
    AddLineAndArc();
    CSketchBox* box = OpenBox(150, 500);
    ASSERT_NE(box, nullptr);
    const int steps = Steps();
    box->ClickDlgButton(CSketchBox::IDC_SMOOTH);
    EXPECT_EQ(doc->work_function, &SketchSmoothWork);
    Click(200, 500);
    CSmartLine* line = Line();
    ASSERT_EQ(line->m_Constraints.size(), 1u);
    CLinkLine* straight = line->GetLink(0, 0);
    CLinkLine* arc = line->GetLink(1, 0);
    EXPECT_NEAR(arc->PointXYZ(1).DistToLine(straight->PointXYZ(0), straight->PointXYZ(1)), arc->GetRadius(), 1e-6);
    EXPECT_NEAR(straight->PointXYZ(1).DistanceTo(arc->PointXYZ(0)), 0.0, 1e-6);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(doc->work_function, nullptr);

    // Smooth again on the same node: nothing to add, no step.
    const CPoint3d node = straight->PointXYZ(1);
    box->ClickDlgButton(CSketchBox::IDC_SMOOTH);
    Click(Px(node.x), Py(node.y));
    EXPECT_EQ(Line()->m_Constraints.size(), 1u);
    EXPECT_EQ(Steps(), steps + 1);

    // Repeat runs the last button again: Cusp.
    box->ClickDlgButton(CSketchBox::IDC_CUSP);
    Click(Px(node.x), Py(node.y));
    EXPECT_TRUE(Line()->m_Constraints.empty());
    EXPECT_EQ(Steps(), steps + 2);
    ASSERT_TRUE(doc->CanRepeat());
    doc->RunRepeat();
    EXPECT_EQ(doc->work_function, &SketchCuspWork);
    Click(Px(node.x), Py(node.y));
    EXPECT_EQ(Steps(), steps + 2) << "a node that is not smooth leaves no step";

    // The centre of the arc is no joint of two segments.
    MessageCapture sink;
    box->ClickDlgButton(CSketchBox::IDC_SMOOTH);
    Click(300, 480);
    EXPECT_TRUE(sink.Saw("Только точки стыка звеньев!"));
    EXPECT_EQ(Steps(), steps + 2);
}

TEST_F(SketchNodes, TouchBindsTheEndToTheLineAndTheEndFollowsIt)
{
    SetUpView();
    CSmartLine* sketch = new CSmartLine(std::vector<CPoint3d>{CPoint3d(100, 100, 0), CPoint3d(200, 100, 0),
                                                              CPoint3d(300, 150, 0)}
                                            .data(),
                                        3);
    ASSERT_EQ(doc->AddFigure(sketch), 0);
    id = sketch->m_ID;
    CLineFig* wall = AddLine({CPoint3d(400, 0, 0), CPoint3d(400, 300, 0)});
    CSketchBox* box = OpenBox(150, 500);
    ASSERT_NE(box, nullptr);
    const int steps = Steps();
    box->ClickDlgButton(CSketchBox::IDC_TOUCH);
    EXPECT_EQ(doc->work_function, &SketchTouchWork);
    Click(400, 450);
    // The first click keeps the input for the node.
    EXPECT_EQ(doc->work_function, &SketchTouchWork);
    Click(300, 450);
    EXPECT_EQ(doc->work_function, nullptr);
    EXPECT_EQ(Steps(), steps + 1);
    CPoint3d e = *Line()->GetEndPoint();
    EXPECT_NEAR(e.x, 400.0, 1e-6);
    EXPECT_NEAR(e.y, 200.0, 1e-6);
    EXPECT_TRUE(Line()->TouchesAtEnd(wall));

    // The line moves; the next redraw brings the end along.
    doc->WriteUndo(wall, UNDO_CHANGED);
    wall->Move(CPoint3d(1, 0, 0), 50.0);
    doc->RedrawActiveView();
    e = *Line()->GetEndPoint();
    EXPECT_NEAR(e.x, 450.0, 1e-6);
    EXPECT_NEAR(e.y, 225.0, 1e-6);

    // Its top node dragged from (450, 300) to (500, 300): the end follows
    // every step of the drag, the last one included.
    box->ClickDlgButton(CSketchBox::IDC_MOVE_NODE);
    Drag(450, 300, 500, 300);
    e = *Line()->GetEndPoint();
    EXPECT_NEAR(e.y, 225.0 * 12.0 / 11.0, 1e-6);
    EXPECT_NEAR(e.x, 450.0 + e.y / 6.0, 1e-6);

    // A node inside the sketch cannot touch anything: no step.
    const int before = Steps();
    box->ClickDlgButton(CSketchBox::IDC_TOUCH);
    Click(475, 450);
    EXPECT_EQ(doc->work_function, &SketchTouchWork);
    Click(200, 500);
    EXPECT_EQ(Steps(), before);
    EXPECT_EQ(Line()->m_Constraints.size(), 1u);
}

TEST_F(SketchNodes, ArcCurvatureBendsTheArcWithTheDragAndRestarts)
{
    SetUpView();
    AddLineAndArc();
    CSketchBox* box = OpenBox(150, 500);
    ASSERT_NE(box, nullptr);
    const int steps = Steps();
    CLinkLine* arc = Line()->GetLink(1, 0);
    const double radius = arc->GetRadius();
    const CPoint3d start = arc->PointXYZ(0), end = arc->PointXYZ(2);
    CPoint3d middle;
    ASSERT_EQ(arc->PointAtFraction(0.5, middle), 0);
    box->ClickDlgButton(CSketchBox::IDC_ARC_CURVATURE);
    // A click takes the arc; the drag that follows bends it.
    Click(Px(middle.x), Py(middle.y));
    EXPECT_EQ(Steps(), steps);
    Drag(Px(middle.x), Py(middle.y), Px(middle.x) - 20, Py(middle.y) - 20);
    arc = Line()->GetLink(1, 0);
    EXPECT_NE(arc->GetRadius(), radius);
    EXPECT_NEAR(arc->PointXYZ(0).DistanceTo(start), 0.0, 1e-6);
    EXPECT_NEAR(arc->PointXYZ(2).DistanceTo(end), 0.0, 1e-6);
    EXPECT_EQ(Steps(), steps + 1);
    // Released: the command waits for the next bend.
    EXPECT_EQ(doc->work_function, &SketchArcCurvatureWork);
    // A straight segment has no curvature: the command ends, no step.
    Click(150, 500);
    EXPECT_EQ(doc->work_function, nullptr);
    EXPECT_NEAR(Line()->GetLink(0, 0)->PointXYZ(0).DistanceTo(CPoint3d(100, 100, 0)), 0.0, 1e-6);
    EXPECT_EQ(Steps(), steps + 1);
    // Undo puts the arc back.
    doc->GetUndo()->Undo();
    EXPECT_NEAR(Line()->GetLink(1, 0)->GetRadius(), radius, 1e-9);
}

TEST_F(SketchDims, DimensionButtonsTakeTheOtherSolutionAndDeleteThePickedDimension)
{
    DrawRectangle();
    CDimens* d = PlaceWidth();
    ASSERT_NE(d, nullptr);
    CSketchBox* box = GetSketchBox();
    const int steps = Steps();
    const BYTE side = d->m_Side;
    box->ClickDlgButton(CSketchBox::IDC_DIM_ALTERNATIVE);
    Click(200, 518);
    EXPECT_NE(d->m_Side, side);
    EXPECT_EQ(Steps(), steps + 1);
    // Far from every dimension: nothing is deleted.
    box->ClickDlgButton(CSketchBox::IDC_DIM_DELETE);
    Click(600, 100);
    EXPECT_EQ(Line()->m_Dimens.size(), 1u);
    EXPECT_EQ(Steps(), steps + 1);
    box->ClickDlgButton(CSketchBox::IDC_DIM_DELETE);
    Click(200, 518);
    EXPECT_TRUE(Line()->m_Dimens.empty());
    EXPECT_EQ(Steps(), steps + 2);
}

}  // namespace

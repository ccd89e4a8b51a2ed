// Driving dimensions in the running program without a display: a drawn
// rectangle opened for editing shows the sketch toolbox; its horizontal
// dimension command takes two corners and drags the new dimension into
// place; a double click on the dimension opens the parameter box, and the
// value typed there re-solves the rectangle. The view looks straight down Z
// with the client pixel (x, y) at (x, 600 - y, 0).
#include "view3d_window/app_view_fixture.h"

#include "app/Point2DBox.h"
#include "app/PolylineBox.h"
#include "app/SketchBox.h"
#include "architecture/smartline.h"
#include "curves/segments/linkline.h"
#include "document/undo.h"
#include "history/parametr.h"
#include "sketch/dimens.h"
#include "view3d/window/View3d.h"

#include <gtest/gtest.h>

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
    // The other tools of the box wait for later.
    CSketchBox* box = GetSketchBox();
    EXPECT_FALSE(box->GetDlgItem(CSketchBox::IDC_FILLET)->IsWindowEnabled());
    EXPECT_TRUE(box->GetDlgItem(CSketchBox::IDC_DIM_RADIUS)->IsWindowEnabled());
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

}  // namespace

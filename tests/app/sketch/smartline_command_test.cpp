// Drawing a smart line in the running program without a display: the start
// point typed, the corners clicked, the line closed; then a double click
// opens it for editing with a grip on every knot, and a drag of a grip
// moves the knot while its dimensions hold, undone in one step. The view
// looks straight down Z with the client pixel (x, y) at (x, 600 - y, 0).
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/Point2DBox.h"
#include "app/boxes/PolylineBox.h"
#include "app/sketch/RectangleSketch.h"
#include "architecture/smartline.h"
#include "curves/segments/linkline.h"
#include "document/undo.h"
#include "sketch/dimens.h"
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

class SmartLineCommand : public AppViewTest {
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
        if (CPolylineBox* box = GetPolylineBox()) box->Release();
        AppViewTest::TearDown();
    }
    int Steps() { return doc->GetUndo()->GetNumSteps(); }
    // The command turns the view to look down on XY; the pixel mapping of
    // the fixture is put back so the clicks land where the test says.
    void StartCommand()
    {
        app->GetMainFrame()->SendCommand(cmd::kSmartLine3d);
        view->SetViewAxes(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0));
        view->SetViewBox(0, 800, 0, 600);
        view->CaptureMatrices(-20000, 200000);
    }
    std::vector<CSmartLine*> Lines()
    {
        std::vector<CSmartLine*> out;
        for (INT_PTR i = 0; i < doc->m_Figures.GetSize(); ++i)
            if (auto* l = dynamic_cast<CSmartLine*>(doc->FigureAt(i))) out.push_back(l);
        return out;
    }
    // Draws the 200 x 100 rectangle from (100, 100) and closes it.
    CSmartLine* DrawRectangle()
    {
        StartCommand();
        CPoint2DBox* start = GetPoint2DBox();
        EXPECT_NE(start, nullptr);
        if (!start) return nullptr;
        start->SetDlgItemText(CPoint2DBox::IDC_POINT_TEXT, "100 100");
        start->ClickDlgButton(IDOK);
        CPolylineBox* box = GetPolylineBox();
        EXPECT_NE(box, nullptr);
        if (!box) return nullptr;
        box->ClickDlgButton(CPolylineBox::IDC_MODE_CURSOR);
        Click(100, 400);  // (100, 200)
        Click(300, 400);  // (300, 200)
        Click(300, 500);  // (300, 100)
        box->ClickDlgButton(CPolylineBox::IDC_CLOSE);
        EXPECT_FALSE(box->IsWindowVisible());
        return Lines().empty() ? nullptr : Lines().back();
    }
};

TEST_F(SmartLineCommand, ClicksDrawAClosedLineOfAxisSegmentsInOneStep)
{
    const int steps = Steps();
    CSmartLine* line = DrawRectangle();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(Lines().size(), 1u);
    ASSERT_EQ(line->GetNumLines(), 4);
    std::string kinds;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(line->GetLink(i)->m_id, i);
        kinds += line->GetLink(i)->GetType() == LINK_VERT ? "V" : line->GetLink(i)->GetType() == LINK_HOR ? "H" : "L";
    }
    EXPECT_EQ(kinds, "VHVH");
    EXPECT_TRUE(line->m_Closed);
    EXPECT_NEAR(line->GetLength(), 600.0, 1e-9);
    EXPECT_EQ(Steps(), steps + 1);
    doc->GetUndo()->Undo();
    EXPECT_TRUE(Lines().empty());
}

TEST_F(SmartLineCommand, BackOnTheFirstSegmentTakesTheLineAndItsStepAway)
{
    const int steps = Steps();
    StartCommand();
    CPoint2DBox* start = GetPoint2DBox();
    ASSERT_NE(start, nullptr);
    start->SetDlgItemText(CPoint2DBox::IDC_POINT_TEXT, "0 0");
    start->ClickDlgButton(IDOK);
    CPolylineBox* box = GetPolylineBox();
    ASSERT_NE(box, nullptr);
    box->ClickDlgButton(CPolylineBox::IDC_MODE_CURSOR);
    Click(100, 600);
    Click(100, 500);
    ASSERT_EQ(Lines().size(), 1u);
    box->ClickDlgButton(CPolylineBox::IDC_BACK);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0]->GetNumLines(), 1);
    box->ClickDlgButton(CPolylineBox::IDC_BACK);
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(Steps(), steps);
}

TEST_F(SmartLineCommand, AGripDragKeepsTheDimensionsAndUndoesInOneStep)
{
    CSmartLine* line = DrawRectangle();
    ASSERT_NE(line, nullptr);
    // The corner (300, 200) is the end of segment 1; its x is held.
    CLinkLine* top = line->GetLink(1);
    CSelectPrim corner;
    corner.SetFigure(static_cast<const CFigure*>(line));
    corner.SubIndex = top->m_id;
    corner.Index = 1;
    corner.Kind = 10;
    line->AddDimension(CDimens::MakeLinear(CONSTR_X_CONST, corner, "300"));
    const DWORD id = line->m_ID;

    // A double click on the line opens it with its grips.
    view->OnLButtonDblClk(MK_LBUTTON, CPoint(200, 400));
    // Opening the sketch editor changes the frame's layout: the pixel
    // mapping of the fixture is put back.
    view->SetClientSize(800, 600);
    view->SetViewBox(0, 800, 0, 600);
    view->CaptureMatrices(-20000, 200000);
    EXPECT_EQ(line->m_Editing, 1);
    EXPECT_FALSE(doc->m_Grips.empty());

    const int steps = Steps();
    PostInputMessage(view, Input(WM_LBUTTONDOWN, 300, 400, MK_LBUTTON));
    PostInputMessage(view, Input(WM_MOUSEMOVE, 330, 380, MK_LBUTTON));
    PostInputMessage(view, Input(WM_MOUSEMOVE, 360, 350, MK_LBUTTON));
    PostInputMessage(view, Input(WM_LBUTTONUP, 360, 350));
    PumpWaitingMessages();

    top = line->GetLinkById(1);
    ASSERT_NE(top, nullptr);
    EXPECT_NEAR(top->PointXYZ(1).x, 300.0, 1e-6);
    EXPECT_NEAR(top->PointXYZ(1).y, 250.0, 1e-6);
    EXPECT_NEAR(line->GetLinkById(2)->PointXYZ(0).y, 250.0, 1e-6);
    EXPECT_TRUE(line->m_Closed);
    EXPECT_EQ(Steps(), steps + 1);

    app->GetMainFrame()->SendCommand(view3d::kCmdUndo);
    EXPECT_TRUE(doc->m_Grips.empty());
    CSelectPrim ref;
    ref.ID = id;
    auto* restored = dynamic_cast<CSmartLine*>(doc->GetFigureOfPrim(&ref));
    ASSERT_NE(restored, nullptr);
    EXPECT_NEAR(restored->GetLinkById(1)->PointXYZ(1).y, 200.0, 1e-9);
}

}  // namespace

// The rectangle sketch: two corners typed into the 2D point box, either
// diagonal, give a closed sketch line around the rectangle (perimeter and
// extent from the corners), one undo step; the next corner is asked at once.
TEST_F(SmartLineCommand, RectangleSketchFromTwoCorners)
{
    struct Case {
        const char* first;
        const char* second;
        double minX, minY, maxX, maxY;
    };
    const Case cases[] = {
        {"100 100", "300 200", 100, 100, 300, 200},
        {"300 200", "100 100", 100, 100, 300, 200},
        {"-50 40", "25 -10", -50, -10, 25, 40},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.first) + " / " + c.second;
        const size_t before = Lines().size();
        const int steps = Steps();
        app->GetMainFrame()->SendCommand(cmd::kRectangleSketch);
        CPoint2DBox* box = GetPoint2DBox();
        ASSERT_NE(box, nullptr) << what;
        ASSERT_TRUE(box->IsWindowVisible()) << what;
        box->SetDlgItemText(CPoint2DBox::IDC_POINT_TEXT, c.first);
        box->ClickDlgButton(IDOK);
        EXPECT_EQ(Lines().size(), before) << what;
        box->SetDlgItemText(CPoint2DBox::IDC_POINT_TEXT, c.second);
        box->ClickDlgButton(IDOK);
        ASSERT_EQ(Lines().size(), before + 1) << what;
        CSmartLine* line = Lines().back();
        EXPECT_TRUE(line->m_Closed) << what;
        EXPECT_EQ(line->GetNumLines(), 4) << what;
        EXPECT_NEAR(line->GetLength(), 2 * ((c.maxX - c.minX) + (c.maxY - c.minY)), 1e-9) << what;
        for (int i = 0; i < line->GetNumLines(); ++i) {
            const CPoint5d* a = line->GetLink(i)->GetPoint(0);
            ASSERT_NE(a, nullptr) << what;
            EXPECT_TRUE((std::abs(a->x - c.minX) < 1e-9 || std::abs(a->x - c.maxX) < 1e-9) &&
                        (std::abs(a->y - c.minY) < 1e-9 || std::abs(a->y - c.maxY) < 1e-9))
                << what << " link " << i << " starts at " << a->x << " " << a->y;
        }
        EXPECT_EQ(Steps(), steps + 1) << what;
        // The command goes on: the box waits for the next first corner.
        EXPECT_TRUE(box->IsWindowVisible()) << what;
        EXPECT_NE(doc->work_function, nullptr) << what;
    }
    doc->GetUndo()->Undo();
    EXPECT_EQ(Lines().size(), 2u);
}

// Circles and splines cut by a line, circles trimmed between crossings,
// splines offset as splines, sketches split after a segment, curves turned
// into polylines and the free-hand line, each reached as the user reaches
// it (panel button or command) and each one undo step. The view looks
// straight down Z with the client pixel (x, y) at the world point
// (x, 600 - y, 0).
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/DirectionBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/sketch/CurveDrawCommands.h"
#include "app/sketch/Modell2DBox.h"
#include "app/sketch/PanelCommands.h"
#include "app/sketch/PolylineOps.h"
#include "architecture/smartline.h"
#include "curves/figures/circle3d.h"
#include "curves/figures/cubspline.h"
#include "document/undo.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

class CurveCuts : public AppViewTest {
protected:
    void SetUp() override
    {
        AppViewTest::SetUp();
        ASSERT_TRUE(Bar()->MakePanel());
    }
    void TearDown() override
    {
        SetDistBoxScript(nullptr);
        SetModalBoxScript(nullptr);
        AppViewTest::TearDown();
    }
    CMainFrame* Frame() { return app->GetMainFrame(); }
    // The 2D module's docking bar, which the main frame makes by class name.
    CModell2DBar* Bar() { return dynamic_cast<CModell2DBar*>(Frame()->m_p2DPanelBar); }
    CModell2DBox* Panel() { return Bar()->panel; }
    int Steps() { return doc->GetUndo()->GetNumSteps(); }
    int Figures() { return doc->GetNumFigure(0); }
    CFigure* Nth(int i) { return doc->Get_Figure_by_index(i); }
    void ClickAt(double x, double y, UINT keys = 0) { Click(static_cast<int>(x), static_cast<int>(600 - y), keys); }
    template <class T>
    T* Add(T* f)
    {
        EXPECT_EQ(doc->AddFigure(f, 1), 0);
        return f;
    }
    CCircle3D* AddCircle(double x, double y, double r) { return Add(new CCircle3D(CPoint3d(x, y, 0), r)); }
    CCubSpline* AddSpline(std::vector<CPoint3d> pts)
    {
        return Add(new CCubSpline(pts.data(), static_cast<int>(pts.size())));
    }
    void AnswerDistance(const char* text)
    {
        SetDistBoxScript([text](CDistBox& box) -> INT_PTR {
            box.m_Text = text;
            return IDOK;
        });
    }
    // Every value box answers with the text; the texts offered are kept.
    void AnswerValue(const char* text)
    {
        SetModalBoxScript([this, text](CDialog& box) -> INT_PTR {
            offered.push_back(box.GetDlgItemText(CValueBox::IDC_VALUE).GetString());
            box.SetDlgItemText(CValueBox::IDC_VALUE, text);
            box.ClickDlgButton(IDOK);
            return box.m_nModalResult;
        });
    }
    // The figures of one kind after the first index.
    template <class T>
    std::vector<T*> Of(int from = 0)
    {
        std::vector<T*> out;
        for (int i = from; i < Figures(); ++i)
            if (auto* f = dynamic_cast<T*>(Nth(i))) out.push_back(f);
        return out;
    }
    std::vector<std::string> offered;
};

// The plan extent of a figure's approximation.
struct Extent {
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
};
Extent ExtentOf(CFigure* f)
{
    Extent e;
    std::unique_ptr<CLine> L(f->Approximate(0.01));
    if (!L) return e;
    for (int i = 0; i < L->np(); ++i) {
        const CPoint3d& p = *L->GetPoint(i);
        e.minX = std::min(e.minX, p.x);
        e.maxX = std::max(e.maxX, p.x);
        e.minY = std::min(e.minY, p.y);
        e.maxY = std::max(e.maxY, p.y);
    }
    return e;
}

}  // namespace

// Cut by a line, a circle becomes a sketch of the arc on the clicked side
// and a spline ends on the line, keeping the clicked side; each cut is one
// step that undo takes back.
TEST_F(CurveCuts, CutByLineMakesArcsAndCutsSplines)
{
    CCircle3D* circle = AddCircle(300, 300, 100);
    AddLine({{350, 150, 0}, {350, 450, 0}});
    const CPartID part = circle->m_PartID;
    const DWORD id = circle->m_ID;
    const int figures = Figures();
    const int steps = Steps();
    Panel()->ClickDlgButton(cmd::kPanelCutByLine);
    ClickAt(200, 300);
    ClickAt(350, 160);
    ClickAt(250, 300);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(doc->GetFigure(part, id), nullptr);
    std::vector<CSmartLine*> arcs = Of<CSmartLine>();
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(arcs[0]->GetNumLines(), 1);
    const Extent e = ExtentOf(arcs[0]);
    EXPECT_NEAR(e.minX, 200, 0.05);
    EXPECT_NEAR(e.maxX, 350, 1e-6);
    EXPECT_NEAR(e.maxY - e.minY, 200, 0.05);
    EXPECT_NE(doc->work_function, nullptr);
    doc->GetUndo()->Undo();
    EXPECT_EQ(Figures(), figures);
    EXPECT_NE(doc->GetFigure(part, id), nullptr);
    EXPECT_TRUE(Of<CSmartLine>().empty());

    // A line that misses the circle leaves it and makes no step.
    AddLine({{450, 150, 0}, {450, 450, 0}});
    Panel()->ClickDlgButton(cmd::kPanelCutByLine);
    ClickAt(200, 300);
    ClickAt(450, 160);
    ClickAt(250, 300);
    EXPECT_EQ(Steps(), steps);
    EXPECT_NE(doc->GetFigure(part, id), nullptr);

    CCubSpline* spline = AddSpline({{100, 500, 0}, {200, 500, 0}, {300, 500, 0}});
    AddLine({{250, 450, 0}, {250, 550, 0}});
    const int before = Steps();
    Panel()->ClickDlgButton(cmd::kPanelCutByLine);
    ClickAt(150, 500);
    ClickAt(250, 460);
    ClickAt(120, 530);
    EXPECT_EQ(Steps(), before + 1);
    EXPECT_NEAR(spline->Nodes()[0].x, 100, 1e-9);
    EXPECT_NEAR(spline->GetLastPoint()->x, 250, 1e-3);
    doc->GetUndo()->Undo();
    auto* back = dynamic_cast<CCubSpline*>(Of<CCubSpline>().at(0));
    ASSERT_NE(back, nullptr);
    EXPECT_NEAR(back->GetLastPoint()->x, 300, 1e-9);
}

// With the circle selected the cut asks only for the line and the side;
// the circle leaves the selection with the document, so the command goes
// back to asking for a curve.
TEST_F(CurveCuts, CutSelectedCircleByLine)
{
    CCircle3D* circle = AddCircle(300, 300, 100);
    AddLine({{350, 150, 0}, {350, 450, 0}});
    doc->m_Selection.AddFigure(circle);
    const int steps = Steps();
    Frame()->SendCommand(cmd::kPanelCutByLine);
    ClickAt(350, 160);
    ClickAt(380, 300);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_TRUE(Of<CCircle3D>().empty());
    EXPECT_EQ(doc->GetNumSelection(), 0);
    std::vector<CSmartLine*> arcs = Of<CSmartLine>();
    ASSERT_EQ(arcs.size(), 1u);
    const Extent e = ExtentOf(arcs[0]);
    EXPECT_NEAR(e.minX, 350, 1e-6);
    EXPECT_NEAR(e.maxX, 400, 0.05);
    EXPECT_EQ(Status(), "Укажите Линию, пожалуйста");
}

// Trimming a circle at the cursor between its crossings with the selected
// line leaves the arc on the other side, one step.
TEST_F(CurveCuts, TrimCircleBetweenCrossings)
{
    CCircle3D* circle = AddCircle(300, 300, 100);
    CLineFig* line = AddLine({{300, 150, 0}, {300, 450, 0}});
    const CPartID part = circle->m_PartID;
    const DWORD id = circle->m_ID;
    doc->m_Selection.AddFigure(line);
    const int steps = Steps();
    Frame()->SendCommand(cmd::kTrimPiece);
    ClickAt(200, 300);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(doc->GetFigure(part, id), nullptr);
    std::vector<CSmartLine*> arcs = Of<CSmartLine>();
    ASSERT_EQ(arcs.size(), 1u);
    const Extent e = ExtentOf(arcs[0]);
    EXPECT_NEAR(e.minX, 300, 1e-6);
    EXPECT_NEAR(e.maxX, 400, 0.05);
    doc->GetUndo()->Undo();
    auto* back = dynamic_cast<CCircle3D*>(doc->GetFigure(part, id));
    ASSERT_NE(back, nullptr);
    EXPECT_DOUBLE_EQ(back->Radius(), 100);
    EXPECT_TRUE(Of<CSmartLine>().empty());
}

// With Ctrl a spline's offset is a spline on the clicked side; without, the
// offset of its approximation is a polyline.
TEST_F(CurveCuts, SplineOffsetWithCtrlStaysASpline)
{
    AddSpline({{100, 100, 0}, {200, 100, 0}, {300, 100, 0}});
    AnswerDistance("10");
    struct Case {
        double clickY;
        double wantY;
    };
    for (const Case c : {Case{104, 110}, Case{96, 90}}) {
        const int figures = Figures();
        const int steps = Steps();
        Panel()->ClickDlgButton(cmd::kPanelOffset);
        ClickAt(200, c.clickY, MK_CONTROL);
        ASSERT_EQ(Figures(), figures + 1) << c.clickY;
        EXPECT_EQ(Steps(), steps + 1) << c.clickY;
        auto* made = dynamic_cast<CCubSpline*>(Nth(figures));
        ASSERT_NE(made, nullptr) << c.clickY;
        ASSERT_EQ(made->NodeCount(), 3);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(made->Nodes()[i].y, c.wantY, 1e-9) << c.clickY;
        doc->GetUndo()->Undo();
        EXPECT_EQ(Figures(), figures);
    }
    const int figures = Figures();
    Panel()->ClickDlgButton(cmd::kPanelOffset);
    ClickAt(200, 104);
    ASSERT_EQ(Figures(), figures + 1);
    EXPECT_NE(dynamic_cast<CLineFig*>(Nth(figures)), nullptr);
}

// Split of a sketch at a knot: the segments after it become a new sketch;
// at the last knot there is nothing after it (said so, no step).
TEST_F(CurveCuts, SplitSketchAfterTheSegment)
{
    MessageCapture messages;
    const CPoint3d pts[4] = {{100, 100, 0}, {200, 100, 0}, {200, 200, 0}, {300, 200, 0}};
    CSmartLine* sketch = Add(new CSmartLine(pts, 4));
    ASSERT_EQ(sketch->GetNumLines(), 3);
    const int figures = Figures();
    const int steps = Steps();
    Panel()->ClickDlgButton(cmd::kPanelSplit);
    ClickAt(200, 100);
    ASSERT_EQ(Figures(), figures + 1);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(sketch->GetNumLines(), 1);
    auto* tail = dynamic_cast<CSmartLine*>(Nth(figures));
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(tail->GetNumLines(), 2);
    ClickAt(300, 200);
    EXPECT_EQ(Figures(), figures + 1);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(tail->GetNumLines(), 2);
    EXPECT_NE(std::find(messages.texts.begin(), messages.texts.end(), "Нельзя разъединить по крайней точке!"),
              messages.texts.end());
    doc->GetUndo()->Undo();
    EXPECT_EQ(Figures(), figures);
    auto* whole = dynamic_cast<CSmartLine*>(Of<CSmartLine>().at(0));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->GetNumLines(), 3);
}

// The conversion to polylines: the selection at once, a picked curve in
// its place, with Ctrl beside it; the tolerance is offered again and must
// be above 0.
TEST_F(CurveCuts, ConvertCurvesToPolylines)
{
    MessageCapture messages;
    CCircle3D* circle = AddCircle(300, 300, 100);
    CCubSpline* spline = AddSpline({{100, 500, 0}, {200, 550, 0}, {300, 500, 0}});
    const int figures = Figures();
    int steps = Steps();
    AnswerValue("0.5");
    doc->m_Selection.AddFigure(circle);
    doc->m_Selection.AddFigure(spline);
    Panel()->ClickDlgButton(cmd::kPanelToPolyline);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Figures(), figures);
    EXPECT_EQ(Of<CLineFig>().size(), 2u);
    EXPECT_TRUE(Of<CCircle3D>().empty());
    EXPECT_EQ(doc->GetNumSelection(), 0);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0], "0.03");
    doc->GetUndo()->Undo();
    EXPECT_TRUE(Of<CLineFig>().empty());
    ASSERT_EQ(Of<CCircle3D>().size(), 1u);

    // Picked: replaced, then with Ctrl kept beside its polyline.
    steps = Steps();
    Panel()->ClickDlgButton(cmd::kPanelToPolyline);
    ClickAt(200, 300);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_TRUE(Of<CCircle3D>().empty());
    ASSERT_EQ(Of<CLineFig>().size(), 1u);
    const Extent e = ExtentOf(Of<CLineFig>()[0]);
    EXPECT_NEAR(e.maxX - e.minX, 200, 1.0);
    EXPECT_EQ(offered.back(), "0.5");
    // The command stays for the next curve.
    EXPECT_NE(doc->work_function, nullptr);
    doc->GetUndo()->Undo();
    Panel()->ClickDlgButton(cmd::kPanelToPolyline);
    ClickAt(200, 300, MK_CONTROL);
    EXPECT_EQ(Of<CCircle3D>().size(), 1u);
    EXPECT_EQ(Of<CLineFig>().size(), 1u);
    EXPECT_EQ(Steps(), steps + 1);
    doc->GetUndo()->Undo();
    EXPECT_TRUE(Of<CLineFig>().empty());
    EXPECT_EQ(Of<CCircle3D>().size(), 1u);

    // A tolerance of 0 is refused and makes nothing.
    AnswerValue("0");
    Panel()->ClickDlgButton(cmd::kPanelToPolyline);
    ClickAt(200, 300);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Of<CCircle3D>().size(), 1u);
    EXPECT_NE(std::find(messages.texts.begin(), messages.texts.end(), "dopusk<=0!"), messages.texts.end());
}

// The free-hand line follows the drag; a press without a move leaves
// nothing, and the next stroke can start at once.
TEST_F(CurveCuts, FreehandStrokes)
{
    const int figures = Figures();
    const int steps = Steps();
    Panel()->ClickDlgButton(cmd::kPanelFreehand);
    EXPECT_EQ(Status(), "Рисуйте, пожалуйста линию.");
    view->OnLButtonDown(MK_LBUTTON, CPoint(100, 500));
    view->OnMouseMove(MK_LBUTTON, CPoint(150, 480));
    view->OnMouseMove(MK_LBUTTON, CPoint(150, 480));
    view->OnMouseMove(MK_LBUTTON, CPoint(200, 500));
    view->OnLButtonUp(0, CPoint(200, 500));
    ASSERT_EQ(Figures(), figures + 1);
    EXPECT_EQ(Steps(), steps + 1);
    auto* line = dynamic_cast<CLineFig*>(Nth(figures));
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->np(), 3);
    EXPECT_NEAR(line->CLinePoints::GetPoint(0)->x, 100, 1e-6);
    EXPECT_NEAR(line->CLinePoints::GetPoint(0)->y, 100, 1e-6);
    EXPECT_NEAR(line->CLinePoints::GetPoint(1)->y, 120, 1e-6);
    EXPECT_NEAR(line->CLinePoints::GetPoint(2)->x, 200, 1e-6);
    EXPECT_NE(doc->work_function, nullptr);
    view->OnLButtonDown(MK_LBUTTON, CPoint(300, 300));
    view->OnLButtonUp(0, CPoint(300, 300));
    EXPECT_EQ(Figures(), figures + 1);
    EXPECT_EQ(Steps(), steps + 1);
    view->OnLButtonDown(MK_LBUTTON, CPoint(300, 300));
    view->OnMouseMove(MK_LBUTTON, CPoint(320, 300));
    view->OnLButtonUp(0, CPoint(320, 300));
    EXPECT_EQ(Figures(), figures + 2);
    EXPECT_EQ(Steps(), steps + 2);
}

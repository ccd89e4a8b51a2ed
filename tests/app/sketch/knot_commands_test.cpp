// The knot, fillet and curve-drawing commands of the 2D modelling panel and
// the arc and Bezier commands of the menu, driven as the running program
// drives them: by command id, clicks and drags in the 3D view, points typed
// into the 2D point box and scripted modal boxes. The view looks straight
// down Z with the client pixel (x, y) at the world point (x, 600 - y, 0).
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/LineBox.h"
#include "app/boxes/Point2DBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/curves/ArcCommands.h"
#include "app/curves/CircleCommands.h"
#include "app/sketch/KnotCommands.h"
#include "app/sketch/PolylineOps.h"
#include "architecture/smartline.h"
#include "curves/figures/circle3d.h"
#include "curves/figures/cubspline.h"
#include "curves/figures/fillet.h"
#include "curves/figures/linefig.h"
#include "curves/segments/arc.h"
#include "curves/segments/bezier.h"
#include "document/undo.h"
#include "support/message_capture.h"
#include "support/radius_box_answer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class KnotCommands : public AppViewTest {
protected:
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        if (CPoint2DBox* box = GetPoint2DBox(); box && box->GetSafeHwnd()) box->ShowWindow(SW_HIDE);
        AppViewTest::TearDown();
    }
    CMainFrame* Frame() { return app->GetMainFrame(); }
    int Steps() { return doc->GetUndo()->GetNumSteps(); }
    template <class T>
    std::vector<T*> All()
    {
        std::vector<T*> out;
        for (INT_PTR i = 0; i < doc->m_Figures.GetSize(); ++i)
            if (auto* f = dynamic_cast<T*>(doc->FigureAt(i))) out.push_back(f);
        return out;
    }
    void Type2D(const char* text)
    {
        CPoint2DBox* box = GetPoint2DBox();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->IsWindowVisible());
        box->SetDlgItemText(CPoint2DBox::IDC_POINT_TEXT, text);
        box->ClickDlgButton(IDOK);
    }
    // Pixel of a world point of the plan view.
    static CPoint Pix(double x, double y) { return CPoint(static_cast<int>(x), static_cast<int>(600 - y)); }
    void ClickAt(double x, double y, UINT keys = 0)
    {
        const CPoint p = Pix(x, y);
        Click(p.x, p.y, keys);
    }
    static void ExpectAt(const CPoint3d& p, double x, double y, double tol = 1e-6)
    {
        EXPECT_NEAR(p.x, x, tol);
        EXPECT_NEAR(p.y, y, tol);
    }
};

// ---- Nodes -------------------------------------------------------------------------

// A click on a two-point polyline inserts the foot of the cursor; the
// command runs on; Undo takes the node away again.
TEST_F(KnotCommands, InsertNodeIntoAPolylineAndASpline)
{
    CLineFig* line = AddLine({CPoint3d(100, 100, 0), CPoint3d(300, 100, 0)});
    const int steps = Steps();
    Frame()->SendCommand(cmd::kPanelInsertNode);
    ClickAt(150, 103);
    ASSERT_EQ(line->np(), 3);
    ExpectAt(*line->GetPoint(1), 150, 100);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(doc->work_function, &WorkInsertNode);

    const CPoint3d nodes[] = {CPoint3d(100, 300, 0), CPoint3d(200, 350, 0), CPoint3d(300, 300, 0)};
    auto* spline = new CCubSpline(nodes, 3);
    ASSERT_EQ(doc->AddFigure(spline, 1), 0);
    ClickAt(250, 337);
    EXPECT_EQ(spline->NodeCount(), 4);
    EXPECT_EQ(Steps(), steps + 2);

    doc->GetUndo()->Undo();
    doc->GetUndo()->Undo();
    auto lines = All<CLineFig>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->np(), 2);
}

// Deleting a vertex keeps at least two; a refused deletion leaves no step.
TEST_F(KnotCommands, DeleteNodeKeepsTwoPointsAndRecordsOnlyWhatItDid)
{
    MessageCapture sink;
    CLineFig* line = AddLine({CPoint3d(100, 100, 0), CPoint3d(200, 100, 0), CPoint3d(300, 100, 0)});
    const int steps = Steps();
    Frame()->SendCommand(cmd::kPanelDeleteNode);
    ClickAt(200, 101);
    ASSERT_EQ(line->np(), 2);
    ExpectAt(*line->GetPoint(1), 300, 100);
    EXPECT_EQ(Steps(), steps + 1);
    ClickAt(300, 101);
    EXPECT_EQ(line->np(), 2);
    EXPECT_TRUE(sink.Saw("Невозможная геометрия"));
    EXPECT_EQ(Steps(), steps + 1);
}

// A knot drag moves the vertex with the cursor; with Shift the first move
// (mostly sideways) locks it to its horizontal for the whole drag. One undo
// step per drag, and the command is ready for the next.
TEST_F(KnotCommands, DragAKnotWithAndWithoutShift)
{
    CLineFig* line = AddLine({CPoint3d(100, 100, 0), CPoint3d(200, 100, 0), CPoint3d(300, 200, 0)});
    const int steps = Steps();
    Frame()->SendCommand(cmd::kPanelMoveNode);
    CPoint p = Pix(200, 100);
    view->OnLButtonDown(MK_LBUTTON, p);
    view->OnMouseMove(MK_LBUTTON, CPoint(p.x + 30, p.y - 40));
    view->OnLButtonUp(0, CPoint(p.x + 30, p.y - 40));
    ExpectAt(*line->GetPoint(1), 230, 140);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(doc->work_function, &WorkMoveNode);

    p = Pix(230, 140);
    view->OnLButtonDown(MK_LBUTTON | MK_SHIFT, p);
    view->OnMouseMove(MK_LBUTTON | MK_SHIFT, CPoint(p.x + 5, p.y + 1));
    view->OnMouseMove(MK_LBUTTON | MK_SHIFT, CPoint(p.x + 40, p.y + 60));
    view->OnLButtonUp(MK_SHIFT, CPoint(p.x + 40, p.y + 60));
    ExpectAt(*line->GetPoint(1), 270, 140);
    EXPECT_EQ(Steps(), steps + 2);
    doc->GetUndo()->Undo();
    // Undo puts a copy in the figure's place.
    ASSERT_EQ(All<CLineFig>().size(), 1u);
    ExpectAt(*All<CLineFig>()[0]->GetPoint(1), 230, 140);
}

// A knot typed into the point box moves there.
TEST_F(KnotCommands, EditNodeTakesTheTypedPoint)
{
    CLineFig* line = AddLine({CPoint3d(100, 100, 0), CPoint3d(200, 100, 0)});
    Frame()->SendCommand(cmd::kPanelEditNode);
    ClickAt(200, 101);
    Type2D("250 120");
    ExpectAt(*line->GetPoint(1), 250, 120);
}

// On a two-point polyline the slide inserts a vertex under the cursor and
// moves it along the polyline's own direction.
TEST_F(KnotCommands, SlideOnATwoPointPolylineStaysOnItsLine)
{
    CLineFig* line = AddLine({CPoint3d(100, 100, 0), CPoint3d(300, 300, 0)});
    const int steps = Steps();
    Frame()->SendCommand(cmd::kPanelSlideNode);
    ClickAt(150, 150);  // picks the polyline
    const CPoint p = Pix(150, 150);
    view->OnLButtonDown(MK_LBUTTON, p);
    view->OnMouseMove(MK_LBUTTON, CPoint(p.x + 50, p.y));
    view->OnLButtonUp(0, CPoint(p.x + 50, p.y));
    ASSERT_EQ(line->np(), 3);
    ExpectAt(*line->GetPoint(1), 175, 175, 1.0);
    EXPECT_EQ(Steps(), steps + 1);
}

// On a longer polyline the slide inserts a vertex under the cursor, asks
// for the line in the line box and drags the vertex along that line to the
// foot of the cursor; insertion and slide are one undo step.
TEST_F(KnotCommands, SlideAlongATypedLine)
{
    CLineFig* line = AddLine({CPoint3d(100, 100, 0), CPoint3d(200, 100, 0), CPoint3d(200, 200, 0)});
    const int steps = Steps();
    Frame()->SendCommand(cmd::kPanelSlideNode);
    ClickAt(150, 101);
    ASSERT_EQ(line->np(), 4);
    CLineBox* box = GetLineBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->IsWindowVisible());
    box->SetDlgItemText(CLineBox::IDC_POINT1, "0 0 0");
    box->SetDlgItemText(CLineBox::IDC_POINT2, "0 100 0");
    box->ClickDlgButton(IDOK);
    const CPoint p = Pix(150, 100);
    view->OnLButtonDown(MK_LBUTTON, p);
    const CPoint to = Pix(180, 160);
    view->OnMouseMove(MK_LBUTTON, to);
    view->OnLButtonUp(0, to);
    ExpectAt(*line->GetPoint(1), 150, 160);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(doc->work_function, &WorkSlideNode);
}

TEST_F(KnotCommands, ChangeStartOfAClosedPolylineOnly)
{
    MessageCapture sink;
    CLineFig* open = AddLine({CPoint3d(100, 100, 0), CPoint3d(200, 100, 0), CPoint3d(200, 200, 0)});
    Frame()->SendCommand(cmd::kPanelChangeStart);
    ClickAt(150, 101);
    EXPECT_TRUE(sink.Saw("Линия не замкнута."));
    EXPECT_EQ(open->np(), 3);

    CLineFig* square = AddLine({CPoint3d(400, 100, 0), CPoint3d(500, 100, 0), CPoint3d(500, 200, 0),
                                CPoint3d(400, 200, 0), CPoint3d(400, 100, 0)});
    const int steps = Steps();
    Frame()->SendCommand(cmd::kPanelChangeStart);
    ClickAt(500, 150);
    ClickAt(500, 150);
    ExpectAt(*square->GetPoint(0), 500, 150);
    ExpectAt(*square->GetPoint(square->np() - 1), 500, 150);
    EXPECT_EQ(square->np(), 6);
    EXPECT_EQ(Steps(), steps + 1);
}

// ---- Reversing, crossings, fillets ----------------------------------------------------

TEST_F(KnotCommands, ReverseSelectedIsOneStepAndReversePicksOne)
{
    CLineFig* a = AddLine({CPoint3d(100, 100, 0), CPoint3d(200, 100, 0)});
    CLineFig* b = AddLine({CPoint3d(100, 200, 0), CPoint3d(200, 200, 0)});
    doc->m_Selection.AddFigure(a);
    doc->m_Selection.AddFigure(b);
    const int steps = Steps();
    Frame()->SendCommand(cmd::kPanelReverse);
    ExpectAt(*a->GetPoint(0), 200, 100);
    ExpectAt(*b->GetPoint(0), 200, 200);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(doc->GetNumSelection(), 0);

    Frame()->SendCommand(cmd::kPanelReverse);
    ClickAt(150, 101);
    ExpectAt(*a->GetPoint(0), 100, 100);
    ExpectAt(*b->GetPoint(0), 200, 200);
    EXPECT_EQ(Steps(), steps + 2);
}

TEST_F(KnotCommands, SelfCrossingsBecomeVertices)
{
    CLineFig* line =
        AddLine({CPoint3d(100, 100, 0), CPoint3d(300, 300, 0), CPoint3d(300, 100, 0), CPoint3d(100, 300, 0)});
    const int steps = Steps();
    Frame()->SendCommand(cmd::kPanelSelfCrossings);
    ClickAt(300, 200);
    ASSERT_EQ(line->np(), 6);
    ExpectAt(*line->GetPoint(1), 200, 200);
    ExpectAt(*line->GetPoint(4), 200, 200);
    EXPECT_EQ(Steps(), steps + 1);
}

// A radius the corner cannot take is refused and leaves no undo step; a
// good one is one step; deleting the fillet is one more.
TEST_F(KnotCommands, FilletRadiusEditAndDeletion)
{
    MessageCapture sink;
    CLineFig* line = AddLine({CPoint3d(100, 100, 0), CPoint3d(300, 100, 0), CPoint3d(300, 300, 0)});
    CSelectPrim corner;
    corner.SetFigure(line);
    corner.Kind = 10;
    corner.Index = 1;
    ASSERT_EQ(line->MakeFillet("20", &corner), 0);
    const int steps = Steps();
    std::vector<std::string> offered;
    std::string answer = "500";
    AnswerRadiusBoxes(offered, answer);
    // On the arc of the fillet: centre (280, 120), radius 20.
    const double h = 20 / std::sqrt(2.0);
    Frame()->SendCommand(cmd::kPanelEditFillet);
    ClickAt(280 + h, 120 - h);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(line->GetFillet(0)->m_RadiusText.GetString(), std::string("20"));
    EXPECT_EQ(Steps(), steps) << "a refused radius records nothing";

    answer = "10";
    ClickAt(280 + h, 120 - h);
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(line->GetFillet(0)->m_RadiusText.GetString(), std::string("10"));
    EXPECT_EQ(Steps(), steps + 1);

    view->OnKeyDown(VK_ESCAPE, 1, 0);
    Frame()->SendCommand(cmd::kPanelDeleteFillet);
    const double k = 10 / std::sqrt(2.0);
    ClickAt(290 + k, 110 - k);
    EXPECT_EQ(line->GetFilletCount(), 0);
    EXPECT_EQ(Steps(), steps + 2);
}

// ---- Arcs, Bezier segments and sketches ------------------------------------------------------

TEST_F(KnotCommands, ArcCommandsMakeOneArcSketchEachAndStartAgain)
{
    MessageCapture sink;
    const int steps = Steps();
    EXPECT_TRUE(Frame()->IsCommandEnabled(cmd::kArcByCentre));
    Frame()->SendCommand(cmd::kArcByCentre);
    Type2D("100 100");
    Type2D("150 100");
    Type2D("100 150");
    ASSERT_EQ(All<CSmartLine>().size(), 1u);
    EXPECT_EQ(Steps(), steps + 1);
    Type2D("300 100");
    Type2D("320 100");
    Type2D("300 80");
    auto sketches = All<CSmartLine>();
    ASSERT_EQ(sketches.size(), 2u);
    for (CSmartLine* s : sketches) {
        ASSERT_EQ(s->GetLinkCount(), 1);
        EXPECT_NE(dynamic_cast<CArc*>(s->GetLink(0, 0)), nullptr);
    }
    EXPECT_NEAR(dynamic_cast<CArc*>(sketches[1]->GetLink(0, 0))->m_Radius, 20, 1e-9);
    view->OnKeyDown(VK_ESCAPE, 1, 0);

    Frame()->SendCommand(cmd::kArcBy3Points);
    Type2D("0 0");
    Type2D("100 0");
    Type2D("50 0");
    EXPECT_TRUE(sink.Saw("Точки совпадают или лежат на прямой."));
    EXPECT_EQ(All<CSmartLine>().size(), 2u);
    EXPECT_EQ(Steps(), steps + 2);

    Frame()->SendCommand(cmd::kPanelArcBy3Points);
    Type2D("0 0");
    Type2D("100 0");
    Type2D("50 50");
    ASSERT_EQ(All<CSmartLine>().size(), 3u);
    EXPECT_NEAR(All<CSmartLine>().back()->GetLength(), 50 * std::acos(-1.0), 0.1);
    EXPECT_EQ(Steps(), steps + 3);
    // The arc flip is offered once there is a sketch.
    EXPECT_TRUE(Frame()->IsCommandEnabled(cmd::kPanelToggleArc));
}

TEST_F(KnotCommands, BezierFromFourPoints)
{
    const int steps = Steps();
    Frame()->SendCommand(cmd::kBezierBy4Points);
    Type2D("0 0");
    Type2D("10 20");
    Type2D("30 20");
    Type2D("40 0");
    auto sketches = All<CSmartLine>();
    ASSERT_EQ(sketches.size(), 1u);
    EXPECT_NE(dynamic_cast<CBezierSpline*>(sketches[0]->GetLink(0, 0)), nullptr);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_TRUE(GetPoint2DBox()->IsWindowVisible());
}

TEST_F(KnotCommands, ToggleArcFlipsTheArcUnderTheCursor)
{
    EXPECT_FALSE(Frame()->IsCommandEnabled(cmd::kPanelToggleArc));
    Frame()->SendCommand(cmd::kArcBy3Points);
    Type2D("300 300");
    Type2D("400 300");
    Type2D("350 350");
    view->OnKeyDown(VK_ESCAPE, 1, 0);
    CSmartLine* sketch = All<CSmartLine>().at(0);
    const double pi = std::acos(-1.0);
    EXPECT_NEAR(sketch->GetLength(), 50 * pi, 0.1);
    const int steps = Steps();
    Frame()->SendCommand(cmd::kPanelToggleArc);
    ClickAt(350, 351);
    EXPECT_NEAR(sketch->GetLength(), 50 * pi, 0.1) << "a half circle flipped is a half circle";
    auto* arc = dynamic_cast<CArc*>(sketch->GetLink(0, 0));
    ASSERT_NE(arc, nullptr);
    EXPECT_TRUE(arc->IsAngleInSpan(CPoint3d(350, 250, 0)));
    EXPECT_EQ(Steps(), steps + 1);
}

// ---- Circles -------------------------------------------------------------------------------

// Along a straight line of length 100 between its ends with 4 steps: five
// circles at 0, 25, 50, 75 and 100 of it, one undo step.
TEST_F(KnotCommands, CirclesAlongALine)
{
    AddLine({CPoint3d(100, 300, 0), CPoint3d(200, 300, 0)});
    const int steps = Steps();
    SetModalBoxScript([](CDialog& d) -> INT_PTR {
        if (auto* n = dynamic_cast<CNumberBox*>(&d)) n->m_Number = 4;
        else if (auto* r = dynamic_cast<CRadiusBox*>(&d)) r->m_Text = "3";
        else return IDCANCEL;
        return IDOK;
    });
    Frame()->SendCommand(cmd::kPanelCirclesAlongLine);
    ClickAt(150, 301);
    Type2D("100 300");
    Type2D("200 300");
    auto circles = All<CCircle3D>();
    ASSERT_EQ(circles.size(), 5u);
    for (size_t i = 0; i < circles.size(); ++i) {
        ExpectAt(circles[i]->Center(), 100 + 25.0 * static_cast<double>(i), 300, 1e-6);
        EXPECT_NEAR(circles[i]->Radius(), 3, 1e-9);
    }
    EXPECT_EQ(Steps(), steps + 1);
    doc->GetUndo()->Undo();
    EXPECT_TRUE(All<CCircle3D>().empty());
}

TEST_F(KnotCommands, PlacingCirclesRefusesNoSteps)
{
    MessageCapture sink;
    CLineFig* line = AddLine({CPoint3d(0, 0, 0), CPoint3d(100, 0, 0)});
    EXPECT_EQ(PlaceCirclesAlongLine(doc, line, CPoint3d(50, 0, 0), CPoint3d(0, 0, 0), CPoint3d(100, 0, 0), 3, 0), 1);
    EXPECT_TRUE(sink.Saw("Число шагов < 1!"));
    EXPECT_TRUE(All<CCircle3D>().empty());
    // A part of the line: between 20 and 60 in two steps.
    EXPECT_EQ(PlaceCirclesAlongLine(doc, line, CPoint3d(50, 0, 0), CPoint3d(60, 5, 0), CPoint3d(20, -5, 0), 1, 2),
              0);
    auto circles = All<CCircle3D>();
    ASSERT_EQ(circles.size(), 3u);
    ExpectAt(circles[0]->Center(), 60, 0);
    ExpectAt(circles[1]->Center(), 40, 0);
    ExpectAt(circles[2]->Center(), 20, 0);
}

// A selected circle cut by a picked line becomes two arc sketches in one
// undo step, which brings the circle back.
TEST_F(KnotCommands, CircleSplitByALine)
{
    auto* circle = new CCircle3D(CPoint3d(300, 300, 0), 50);
    ASSERT_EQ(doc->AddFigure(circle, 1), 0);
    AddLine({CPoint3d(200, 300, 0), CPoint3d(400, 300, 0)});
    doc->m_Selection.AddFigure(circle);
    const int steps = Steps();
    Frame()->SendCommand(cmd::kSplitLine);
    ClickAt(210, 301);
    EXPECT_TRUE(All<CCircle3D>().empty());
    auto sketches = All<CSmartLine>();
    ASSERT_EQ(sketches.size(), 2u);
    const double pi = std::acos(-1.0);
    for (CSmartLine* s : sketches) EXPECT_NEAR(s->GetLength(), 50 * pi, 0.1);
    EXPECT_EQ(Steps(), steps + 1);
    doc->GetUndo()->Undo();
    EXPECT_EQ(All<CCircle3D>().size(), 1u);
    EXPECT_TRUE(All<CSmartLine>().empty());
}

// The panel's entries for the document's curve commands start them.
TEST_F(KnotCommands, PanelEntriesStartTheDocumentCommands)
{
    const struct {
        UINT id;
        const char* prompt;
    } cases[] = {
        {cmd::kPanelConic, "Введите, пожалуйста точку А."},
        {cmd::kPanelCircleOrEllipse, "Введите пожалуйста Точку привязки."},
        {cmd::kPanelToSpline, "Укажите Ломаную, пожалуйста."},
        {cmd::kPanelArcByCentre, "Введите Центр Дуги"},
        {cmd::kPanelArcBy3Points, "Введите P1-Начало Дуги"},
        {cmd::kPanelBezier, "Введите P0-Начало сегмента."},
        {cmd::kPanelCirclesAlongLine, "Укажите Линию, пожалуйста"},
        {cmd::kPanelMoveNode, "Двигайте узловую точку пожалуйста."},
        {cmd::kPanelEditNode, "Укажите точку курсором мыши, пожалуйста."},
        {cmd::kPanelInsertNode, "Укажите на линии место, пожалуйста."},
        {cmd::kPanelDeleteNode, "Укажите точку курсором мыши, пожалуйста."},
        {cmd::kPanelSlideNode, "Укажите точку курсором мыши, пожалуйста."},
        {cmd::kPanelChangeStart, "Укажите Линию, пожалуйста"},
        {cmd::kPanelReverse, "Укажите Линию, пожалуйста"},
        {cmd::kPanelSelfCrossings, "Укажите Линию, пожалуйста"},
        {cmd::kPanelEditFillet, "Укажите Радиус, пожалуйста."},
        {cmd::kPanelDeleteFillet, "Укажите Радиус, пожалуйста."},
        {cmd::kPanelToggleArc, "Укажите Дугу, пожалуйста."},
    };
    for (const auto& c : cases) {
        view->OnKeyDown(VK_ESCAPE, 1, 0);
        Frame()->SendCommand(c.id);
        EXPECT_EQ(Status(), c.prompt) << c.id;
        EXPECT_NE(doc->work_function, nullptr) << c.id;
    }
}

// The panel's spline conversion takes any curve under the click; with Ctrl
// the source stays and the command ends. One undo step each.
TEST_F(KnotCommands, CurveToSplineKeepsTheSourceWithCtrl)
{
    auto* circle = new CCircle3D(CPoint3d(300, 300, 0), 50);
    ASSERT_EQ(doc->AddFigure(circle, 1), 0);
    const int steps = Steps();
    Frame()->SendCommand(cmd::kPanelToSpline);
    ClickAt(350, 301);
    EXPECT_TRUE(All<CCircle3D>().empty());
    ASSERT_EQ(All<CCubSpline>().size(), 1u);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(doc->work_function, &WorkToSpline);

    CLineFig* line = AddLine({CPoint3d(100, 100, 0), CPoint3d(200, 150, 0), CPoint3d(300, 100, 0)});
    ClickAt(150, 126, MK_CONTROL);
    EXPECT_EQ(All<CLineFig>().size(), 1u);
    EXPECT_EQ(line->np(), 3);
    ASSERT_EQ(All<CCubSpline>().size(), 2u);
    EXPECT_EQ(All<CCubSpline>()[1]->NodeCount(), 3);
    EXPECT_EQ(Steps(), steps + 2);
    EXPECT_EQ(doc->work_function, nullptr);
    doc->GetUndo()->Undo();
    doc->GetUndo()->Undo();
    EXPECT_EQ(All<CCircle3D>().size(), 1u);
    EXPECT_TRUE(All<CCubSpline>().empty());
}

// On a closed polyline the row runs along the part between A and B that
// holds the first click, whichever way round that is.
TEST_F(KnotCommands, CirclesAlongAClosedPolylineKeepTheClickedSide)
{
    const struct {
        CPoint3d click;
        double expected[5][2];
    } cases[] = {
        {CPoint3d(100, 50, 0), {{50, 0}, {100, 0}, {100, 50}, {100, 100}, {50, 100}}},
        {CPoint3d(0, 50, 0), {{50, 0}, {0, 0}, {0, 50}, {0, 100}, {50, 100}}},
    };
    for (const auto& c : cases) {
        CLineFig* square = AddLine({CPoint3d(0, 0, 0), CPoint3d(100, 0, 0), CPoint3d(100, 100, 0),
                                    CPoint3d(0, 100, 0), CPoint3d(0, 0, 0)});
        for (CCircle3D* old : All<CCircle3D>()) doc->DeleteFigure(old);
        ASSERT_EQ(PlaceCirclesAlongLine(doc, square, c.click, CPoint3d(50, 0, 0), CPoint3d(50, 100, 0), 2, 4), 0);
        auto circles = All<CCircle3D>();
        ASSERT_EQ(circles.size(), 5u);
        for (size_t i = 0; i < 5; ++i) ExpectAt(circles[i]->Center(), c.expected[i][0], c.expected[i][1], 1e-6);
        EXPECT_EQ(square->np(), 5) << "the figure itself is left as it was";
    }
}

}  // namespace

// A click on a sketch reports the segment under it, marked while the box
// is open; OK asks for the next, Cancel ends.
TEST_F(KnotCommands, SketchSegmentInformation)
{
    Frame()->SendCommand(cmd::kArcBy3Points);
    Type2D("300 300");
    Type2D("400 300");
    Type2D("350 350");
    view->OnKeyDown(VK_ESCAPE, 1, 0);
    std::vector<std::string> shown;
    std::vector<size_t> marks;
    UINT answer = IDOK;
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        if (auto* text = dynamic_cast<CMessageBox*>(&box)) shown.push_back(text->m_Text.GetString());
        marks.push_back(view->m_TempLines.size());
        box.ClickDlgButton(answer);
        return box.m_nModalResult;
    });
    Frame()->SendCommand(cmd::kSketchLinkInfo);
    ClickAt(350, 351);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("======== Отчет =======\r\n  Информация на указанный объект\r\n", 0), 0u) << shown[0];
    EXPECT_GT(shown[0].size(), 80u) << "the segment's own lines follow";
    EXPECT_EQ(marks, std::vector<size_t>{1});
    EXPECT_TRUE(view->m_TempLines.empty());
    EXPECT_NE(doc->work_function, nullptr);
    answer = IDCANCEL;
    ClickAt(350, 351);
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(doc->work_function, nullptr);
    SetModalBoxScript(nullptr);
}

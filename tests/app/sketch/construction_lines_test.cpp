// The construction lines of the plan in the running program without a
// display: points typed into the 2D point box, lines and circles picked by
// clicks, angles and distances answered in their boxes. The view looks
// straight down Z with the client pixel (x, y) at the world point
// (x, 600 - y, 0), and shows x from 0 to 800 and y from 0 to 600.
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/DirectionBox.h"
#include "app/boxes/Line2DBox.h"
#include "app/boxes/Point2DBox.h"
#include "app/boxes/PolylineBox.h"
#include "app/boxes/RotateBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/sketch/ConstructionLines.h"
#include "curves/figures/circle3d.h"
#include "curves/figures/linefig.h"
#include "document/undo.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

class ConstructionLines : public AppViewTest {
protected:
    void SetUp() override
    {
        AppViewTest::SetUp();
        view->UpdatePickTolerance();
    }
    void TearDown() override
    {
        SetDistBoxScript(nullptr);
        SetModalBoxScript(nullptr);
        if (CPoint2DBox* box = GetPoint2DBox(); box && box->GetSafeHwnd()) box->ShowWindow(SW_HIDE);
        if (CRotateBox* box = GetRotateBox(); box && box->GetSafeHwnd()) box->ShowWindow(SW_HIDE);
        if (CLine2DBox* box = GetLine2DBox()) box->Release();
        AppViewTest::TearDown();
    }
    void Command(UINT id) { app->GetMainFrame()->SendCommand(id); }
    int Steps() { return doc->GetUndo()->GetNumSteps(); }
    std::vector<CLineFig*> Lines()
    {
        std::vector<CLineFig*> out;
        for (INT_PTR i = 0; i < doc->m_Figures.GetSize(); ++i)
            if (auto* f = dynamic_cast<CLineFig*>(doc->FigureAt(i))) out.push_back(f);
        return out;
    }
    CLineFig* Last()
    {
        auto all = Lines();
        return all.empty() ? nullptr : all.back();
    }
    void Type2D(const char* text)
    {
        CPoint2DBox* box = GetPoint2DBox();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->IsWindowVisible());
        box->SetDlgItemText(CPoint2DBox::IDC_POINT_TEXT, text);
        box->ClickDlgButton(IDOK);
    }
    // A click on the world point (x, y).
    void ClickAt(double x, double y, UINT keys = 0)
    {
        Click(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(600 - y)), keys);
    }
    CCircle3D* AddCircle(double x, double y, double r)
    {
        auto* c = new CCircle3D(CPoint3d(x, y, 0), r);
        EXPECT_EQ(doc->AddFigure(c, 1), 0);
        return c;
    }
    // The line's two ends, in either order, against the expected ones.
    void ExpectEnds(CLineFig* line, CPoint3d a, CPoint3d b, const std::string& what, double tol = 1e-6)
    {
        ASSERT_NE(line, nullptr) << what;
        ASSERT_EQ(line->GetPointCount(), 2) << what;
        CPoint3d p = *line->GetPoint(0), q = *line->GetPoint(1);
        if (p.DistanceTo(a) > q.DistanceTo(a)) std::swap(p, q);
        EXPECT_NEAR(p.x, a.x, tol) << what;
        EXPECT_NEAR(p.y, a.y, tol) << what;
        EXPECT_NEAR(q.x, b.x, tol) << what;
        EXPECT_NEAR(q.y, b.y, tol) << what;
    }
};

// Horizontal and vertical lines span the view through the typed point, one
// undo step each, named and coloured as construction lines; the box asks
// again offering the point with its new coordinate; Esc ends.
TEST_F(ConstructionLines, HorizontalAndVerticalSpanTheView)
{
    const int steps = Steps();
    Command(cmd::kHorizontalLine);
    Type2D("5 7");
    ExpectEnds(Last(), {0, 7, 0}, {800, 7, 0}, "horizontal");
    EXPECT_STREQ(Last()->m_Name.GetString(), "Горизонталь");
    EXPECT_EQ(Last()->CFigure::m_Color, kConstructionColour);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_TRUE(GetPoint2DBox()->IsWindowVisible());
    const CString offered = GetPoint2DBox()->GetDlgItemText(CPoint2DBox::IDC_POINT_TEXT);
    double x = -1, y = -1;
    ASSERT_EQ(std::sscanf(offered.GetString(), "%lf %lf", &x, &y), 2);
    EXPECT_DOUBLE_EQ(x, 0.0);
    EXPECT_DOUBLE_EQ(y, 7.0);
    view->OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(doc->work_function, nullptr);

    Command(cmd::kVerticalLine);
    Type2D("5 7");
    ExpectEnds(Last(), {5, 600, 0}, {5, 0, 0}, "vertical");
    EXPECT_STREQ(Last()->m_Name.GetString(), "Вертикаль");
    EXPECT_EQ(Steps(), steps + 2);
    doc->GetUndo()->Undo();
    EXPECT_EQ(Lines().size(), 1u);
}

// A picked line and a typed point give the perpendicular and the parallel
// through the point, clipped to the view; the commands start again with the
// pick until Esc.
TEST_F(ConstructionLines, PerpendicularAndParallelThroughAPoint)
{
    AddLine({{100, 100, 0}, {300, 100, 0}});
    const int steps = Steps();
    Command(cmd::kPerpendicularLine);
    EXPECT_EQ(Status(), "Укажите Прямую, пожалуйста");
    ClickAt(200, 100);
    Type2D("150 50");
    ExpectEnds(Last(), {150, 600, 0}, {150, 0, 0}, "perpendicular");
    EXPECT_STREQ(Last()->m_Name.GetString(), "Перпендикуляр");
    EXPECT_EQ(Last()->CFigure::m_Color, kConstructionColour);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(doc->work_function, &DrawPerpendicularLine);

    view->OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(doc->work_function, nullptr);
    EXPECT_EQ(Steps(), steps + 1);

    // A slanted line: the parallel through the point keeps its slope.
    AddLine({{400, 100, 0}, {500, 200, 0}});
    Command(cmd::kParallelThroughPoint);
    ClickAt(450, 150);
    Type2D("100 300");
    // Clipped across the left and right edges, as it is nearer horizontal.
    ExpectEnds(Last(), {0, 200, 0}, {800, 1000, 0}, "parallel");
    EXPECT_STREQ(Last()->m_Name.GetString(), "Параллель");
    EXPECT_EQ(Steps(), steps + 2);
}

// The angle line turns from +X by degrees, minutes and seconds; the typed
// text names the line and is offered again.
TEST_F(ConstructionLines, LineAtAngleReadsDegreesAndMinutes)
{
    const struct {
        const char* text;
        double degrees;
    } cases[] = {{"45", 45.0}, {"30 30", 30.5}, {"-30 30", -30.5}, {"", 0.0}};
    int steps = Steps();
    for (const auto& c : cases) {
        Command(cmd::kLineAtAngle);
        Type2D("400 300");
        CRotateBox* box = GetRotateBox();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->IsWindowVisible()) << c.text;
        EXPECT_EQ(Status(), "Введите, пожалуйста угол c положительным направлением. оси X.");
        box->SetDlgItemText(CRotateBox::IDC_TEXT, c.text);
        box->ClickDlgButton(IDOK);
        CLineFig* line = Last();
        ASSERT_NE(line, nullptr);
        ASSERT_EQ(Steps(), ++steps) << c.text;
        const CPoint3d p = *line->GetPoint(0), q = *line->GetPoint(1);
        const double slope = std::atan2(q.y - p.y, q.x - p.x);
        EXPECT_NEAR(std::tan(slope), std::tan(c.degrees * M_PI / 180), 1e-9) << c.text;
        // Through the point.
        EXPECT_NEAR((q.x - p.x) * (300 - p.y) - (q.y - p.y) * (400 - p.x), 0.0, 1e-6) << c.text;
        EXPECT_STREQ(line->m_Name.GetString(), (std::string("Угол ") + c.text).c_str());
        EXPECT_STREQ(LineAngleText(), c.text);
        EXPECT_TRUE(GetPoint2DBox()->IsWindowVisible()) << "asks for the next point";
        view->OnKeyDown(VK_ESCAPE, 1, 0);
    }
}

// The parallel at a typed distance lies on the side of the click that
// picked the line; the distance may name a parameter; Cancel adds nothing.
TEST_F(ConstructionLines, ParallelAtDistanceOnTheClickedSide)
{
    AddLine({{100, 100, 0}, {300, 100, 0}});
    std::vector<std::string> offered;
    const char* answer = "20";
    SetDistBoxScript([&](CDistBox& box) -> INT_PTR {
        offered.push_back(box.m_Text.GetString());
        if (!answer) return IDCANCEL;
        box.m_Text = answer;
        return IDOK;
    });
    const int steps = Steps();
    Command(cmd::kParallelAtDistance);
    ClickAt(200, 103);
    ExpectEnds(Last(), {100, 120, 0}, {300, 120, 0}, "above");
    EXPECT_STREQ(Last()->m_Name.GetString(), "Дистанция 20");
    EXPECT_NE(Last()->CFigure::m_Color, kConstructionColour);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(doc->work_function, &DrawParallelAtDistance) << "starts again";

    answer = "5*2";
    ClickAt(200, 97);
    ExpectEnds(Last(), {100, 90, 0}, {300, 90, 0}, "below");
    EXPECT_EQ(offered, (std::vector<std::string>{"10", "20"}));
    EXPECT_STREQ(ParallelDistanceText(), "5*2");

    answer = nullptr;
    const size_t count = Lines().size();
    ClickAt(200, 103);
    EXPECT_EQ(Lines().size(), count);
    EXPECT_EQ(Steps(), steps + 2);
}

// The tangent from a point touches the picked circle on the side of the
// click; a point inside the circle is refused with a message.
TEST_F(ConstructionLines, TangentFromAPointTouchesOnTheClickedSide)
{
    AddCircle(400, 300, 50);
    const int steps = Steps();
    for (int side : {+1, -1}) {
        Command(cmd::kTangentFromPoint);
        Type2D("400 100");
        EXPECT_EQ(Status(), "Укажите Окружность, пожалуйста.");
        ClickAt(400 + side * 50, 300);
        CLineFig* line = Last();
        ASSERT_NE(line, nullptr);
        EXPECT_STREQ(line->m_Name.GetString(), "Касательная Окр.");
        const CPoint3d p = *line->GetPoint(0), t = *line->GetPoint(1);
        EXPECT_NEAR(p.x, 400, 1e-9);
        EXPECT_NEAR(p.y, 100, 1e-9);
        EXPECT_NEAR(std::hypot(t.x - 400, t.y - 300), 50, 1e-9) << "on the circle";
        EXPECT_NEAR((t.x - 400) * (t.x - p.x) + (t.y - 300) * (t.y - p.y), 0, 1e-6) << "square to the radius";
        EXPECT_GT((t.x - 400) * side, 0) << "on the side of the click";
        view->OnKeyDown(VK_ESCAPE, 1, 0);
    }
    EXPECT_EQ(Steps(), steps + 2);

    MessageCapture capture;
    Command(cmd::kTangentFromPoint);
    Type2D("410 300");
    ClickAt(450, 300);
    EXPECT_TRUE(capture.Saw("Невозможная геометрия"));
    EXPECT_EQ(Steps(), steps + 2);
}

// Two picked circles of radius 50 with centres 200 apart: picks on the
// same side give the outer tangent on that side, picks on opposite sides a
// crossing tangent through the midpoint of the centres.
TEST_F(ConstructionLines, TangentToTwoCirclesBySides)
{
    AddCircle(200, 300, 50);
    AddCircle(400, 300, 50);
    const int steps = Steps();
    Command(cmd::kTangentToCircles);
    EXPECT_EQ(Status(), "Укажите 1-ю окружность, пожалуйста.");
    ClickAt(200, 350);
    EXPECT_EQ(Status(), "Укажите 2-ю Окружность, пожалуйста.");
    ClickAt(400, 350);
    ExpectEnds(Last(), {200, 350, 0}, {400, 350, 0}, "outer, above");
    EXPECT_STREQ(Last()->m_Name.GetString(), "Касательная 2-х Окр.");
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(doc->work_function, &DrawTangentToCircles);

    ClickAt(200, 250);
    ClickAt(400, 350);
    CLineFig* crossing = Last();
    ASSERT_NE(crossing, nullptr);
    const CPoint3d a = *crossing->GetPoint(0), b = *crossing->GetPoint(1);
    EXPECT_NEAR(std::hypot(a.x - 200, a.y - 300), 50, 1e-9);
    EXPECT_NEAR(std::hypot(b.x - 400, b.y - 300), 50, 1e-9);
    EXPECT_LT(a.y, 300);
    EXPECT_GT(b.y, 300);
    EXPECT_NEAR((b.x - a.x) * (300 - a.y) - (b.y - a.y) * (300 - a.x), 0, 1e-6) << "through the midpoint";
    EXPECT_EQ(Steps(), steps + 2);
}

// The common tangent itself: which pairs have one, and where it touches.
TEST_F(ConstructionLines, CommonTangentTable)
{
    auto circle = [](double x, double r) {
        CIRCLE_2D c;
        InitCircleRecord(c, CPoint3d(x, 0, 0), r);
        return c;
    };
    const struct {
        double d, r1, r2;
        int side1, side2;
        bool exists;
    } cases[] = {
        {20, 5, 5, 1, 1, true},   {20, 5, 5, 0, 0, true},  {20, 5, 5, 0, 1, true},
        {8, 5, 4, 1, 1, true},    {8, 5, 4, 1, 0, false},  {2, 5, 2, 1, 1, false},
        {2, 5, 2, 1, 0, false},   {9, 5, 4, 1, 0, false},  {1, 5, 4, 0, 0, false},
        {20, 5, 5, 2, 2, true},
    };
    for (const auto& c : cases) {
        MessageCapture capture;
        const CIRCLE_2D c1 = circle(0, c.r1), c2 = circle(c.d, c.r2);
        CPoint3d a, b;
        const int r = CircleTangentLine(c1, c.side1, c2, c.side2, a, b);
        const std::string what = std::to_string(c.d) + " " + std::to_string(c.r1) + " " + std::to_string(c.r2) +
                                 " sides " + std::to_string(c.side1) + std::to_string(c.side2);
        ASSERT_EQ(r == 0, c.exists) << what;
        if (!c.exists) {
            EXPECT_TRUE(capture.Saw("Невозможная геометрия")) << what;
            continue;
        }
        EXPECT_TRUE(capture.texts.empty()) << what;
        EXPECT_NEAR(std::hypot(a.x, a.y), c.r1, 1e-9) << what;
        EXPECT_NEAR(std::hypot(b.x - c.d, b.y), c.r2, 1e-9) << what;
        // The line touches both: square to both radii.
        EXPECT_NEAR(a.x * (b.x - a.x) + a.y * (b.y - a.y), 0, 1e-9) << what;
        EXPECT_NEAR((b.x - c.d) * (b.x - a.x) + b.y * (b.y - a.y), 0, 1e-9) << what;
        const int s1 = c.side1 == 2 ? 0 : c.side1;
        EXPECT_EQ(a.y > 0, s1 == 1) << what;
    }
    // Equal radii, same side: parallel to the centres at the radius.
    CPoint3d a, b;
    ASSERT_EQ(CircleTangentLine(circle(0, 5), 1, circle(20, 5), 1, a, b), 0);
    EXPECT_NEAR(a.y, 5, 1e-12);
    EXPECT_NEAR(b.y, 5, 1e-12);
}

// The tangent at an angle is parallel to the typed direction on the side
// of the click and spans the view; the command then ends.
TEST_F(ConstructionLines, TangentAtAngleOnTheCursorSide)
{
    AddCircle(400, 300, 50);
    std::vector<std::string> offered;
    int axis = CAngleBox::AXIS_X;
    const char* answer = "0";
    SetModalBoxScript([&](CDialog& d) -> INT_PTR {
        auto* box = dynamic_cast<CAngleBox*>(&d);
        if (!box) return IDCANCEL;
        offered.push_back(box->m_Text.GetString());
        box->m_Text = answer;
        box->m_Axis = axis;
        return IDOK;
    });
    const int steps = Steps();
    Command(cmd::kTangentAtAngle);
    EXPECT_EQ(Status(), "Укажите Окружность, пожалуйста.");
    ClickAt(400, 350);
    ExpectEnds(Last(), {0, 350, 0}, {800, 350, 0}, "above");
    EXPECT_STREQ(Last()->m_Name.GetString(), "Угол 0 к Прямой");
    EXPECT_EQ(Last()->CFigure::m_Color, kConstructionColour);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(doc->work_function, nullptr) << "does not start again";

    Command(cmd::kTangentAtAngle);
    ClickAt(400, 250);
    ExpectEnds(Last(), {0, 250, 0}, {800, 250, 0}, "below");

    // Measured from Y, 0 degrees is vertical.
    axis = CAngleBox::AXIS_Y;
    Command(cmd::kTangentAtAngle);
    ClickAt(350, 300);
    ExpectEnds(Last(), {350, 600, 0}, {350, 0, 0}, "left, from Y");
    EXPECT_EQ(offered, (std::vector<std::string>{"45", "0", "0"}));
}

// The line box's first OK gives the line along +X from the origin and then
// shows it as two plan points in fixed columns; two equal points give no
// direction. The caller hears of each line once.
TEST_F(ConstructionLines, LineBoxDefaultsAndEqualPoints)
{
    static int calls = 0;
    calls = 0;
    CPoint3d point(9, 9, 9), dir(9, 9, 9);
    ShowLine2DBox(&point, &dir, doc, [](int flag, CVexoDoc*, void*) { calls += (flag & 0xFFFF) == 0; });
    CLine2DBox* box = GetLine2DBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->IsWindowVisible());
    box->ClickDlgButton(IDOK);
    EXPECT_EQ(calls, 1);
    EXPECT_DOUBLE_EQ(point.x, 0);
    EXPECT_DOUBLE_EQ(point.y, 0);
    EXPECT_DOUBLE_EQ(point.z, 0);
    EXPECT_DOUBLE_EQ(dir.x, 1);
    EXPECT_DOUBLE_EQ(dir.y, 0);
    EXPECT_DOUBLE_EQ(dir.z, 0);
    EXPECT_EQ(std::string(box->m_Text1.GetString()), "    0.000000     0.000000");
    EXPECT_EQ(std::string(box->m_Text2.GetString()), "  100.000000     0.000000");
    EXPECT_FALSE(box->IsWindowVisible());

    ShowLine2DBox(&point, &dir, doc, [](int flag, CVexoDoc*, void*) { calls += (flag & 0xFFFF) == 0; });
    box->SetDlgItemText(CLine2DBox::IDC_POINT1, "5 5 0");
    box->SetDlgItemText(CLine2DBox::IDC_POINT2, "5 5 0");
    box->ClickDlgButton(IDOK);
    EXPECT_EQ(calls, 2);
    EXPECT_DOUBLE_EQ(point.x, 5);
    EXPECT_EQ(dir.x, 0);
    EXPECT_EQ(dir.y, 0);
    EXPECT_EQ(dir.z, 0);
}

}  // namespace

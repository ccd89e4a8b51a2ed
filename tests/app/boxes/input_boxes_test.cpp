// The modelling input boxes in the running program without a display: the
// plane box, the 2D point box, the direction and distance boxes and the
// rotation boxes, driven through their request functions, their buttons and
// synthetic clicks in the 3D view. The view looks straight down Z with the
// client pixel (x, y) at the world point (x, 600 - y, 0).
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/DirectionBox.h"
#include "app/boxes/LineBox.h"
#include "app/boxes/PlaneBox.h"
#include "app/boxes/Point2DBox.h"
#include "app/boxes/PointBox.h"
#include "app/boxes/RotateBox.h"
#include "app/curves/PolylineCommand.h"
#include "curves/figures/linefig.h"
#include "document/undo.h"
#include "support/dialog_templates.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What the boxes handed to the command that asked.
struct Call {
    int flag;
    CVexoDoc* doc;
    void* view;
};
std::vector<Call> g_Calls;
void RecordingCaller(int flag, CVexoDoc* doc, void* view) { g_Calls.push_back({flag, doc, view}); }

class InputBoxes : public AppViewTest {
protected:
    void SetUp() override
    {
        AppViewTest::SetUp();
        // The pick tolerance as the 800 x 600 window gives it.
        view->UpdatePickTolerance();
        g_Calls.clear();
    }
    void TearDown() override
    {
        SetDistBoxScript(nullptr);
        for (CDialog* box : std::initializer_list<CDialog*>{GetPlaneBox(), GetPlaneBox2(), GetPoint2DBox(),
                                                           GetDirMoveBox(), GetDirMoveBox2D(), GetRotateBox()})
            if (box && box->GetSafeHwnd()) box->ShowWindow(SW_HIDE);
        AppViewTest::TearDown();
    }
    // Every CDistBox answers OK with this text.
    void AnswerDistance(const char* text)
    {
        SetDistBoxScript([text = std::string(text)](CDistBox& box) {
            box.m_Text = text.c_str();
            return static_cast<INT_PTR>(IDOK);
        });
    }
};

void ExpectPoint(const CPoint3d& p, double x, double y, double z, const std::string& what = "")
{
    EXPECT_NEAR(p.x, x, 1e-9) << what;
    EXPECT_NEAR(p.y, y, 1e-9) << what;
    EXPECT_NEAR(p.z, z, 1e-9) << what;
}

void ExpectPlane(const CPlane& p, double a, double b, double c, double d, const std::string& what = "")
{
    EXPECT_NEAR(p.a, a, 1e-9) << what;
    EXPECT_NEAR(p.b, b, 1e-9) << what;
    EXPECT_NEAR(p.c, c, 1e-9) << what;
    EXPECT_NEAR(p.d, d, 1e-9) << what;
}

}  // namespace

// Every box exchanges exactly the data controls of its template, and every
// control a box answers to is in its template.
TEST_F(InputBoxes, BoxesMatchTheirTemplates)
{
    CPlaneBox plane;
    CPoint2DBox point2d;
    CDirMoveBox move;
    CDirMoveBox2D move2d;
    CDistBox dist("10");
    CDistStepsBox steps;
    CDirDistBox dirDist;
    CRotateBox rotate;
    CRotateMSKBox rotateSystem;
    struct Case {
        CDialog* box;
        const char* caption;
        std::initializer_list<UINT> controls;
    };
    const Case cases[] = {
        {&plane, "  Модуль задания Плоскости", {1029, 1, 1030, 1156, 1157, 1158, 1159, 1154, 1032, 1155, 2}},
        {&point2d, "2D моделирование точки", {1144, 1, 1293, 1000, 1002, 1143, 1003, 1005, 1145, 2}},
        {&move, " Направление и Дистанция", {1063, 1030, 1068, 1062, 1065, 1069, 1064, 1066, 1070, 1067, 1, 2}},
        {&move2d, " Направление и Дистанция", {1063, 1030, 1068, 1062, 1065, 1069, 1067, 1499, 1, 2}},
        {&dist, "    Дистанция", {1019, 1, 2}},
        {&steps, "   Дистанция и Число Шагов", {1204, 1103, 1213, 1, 2}},
        {&dirDist, "Direction & Distantion", {1687, 1149, 1067, 1, 2}},
        {&rotate, " Поворот объекта на Угол", {1783, 1032, 1033, 1074, 1, 2}},
        {&rotateSystem, "Поворот Системы Координат", {1079, 1076, 1077, 1078, 1}},
    };
    for (const Case& c : cases) ExpectMatchesTemplate(*c.box, c.caption, c.controls);
    // The rotation box has no Cancel button; Esc hides it.
    EXPECT_EQ(rotateSystem.GetTemplate()->Find(IDCANCEL), nullptr);
    // The steps box's table option starts hidden.
    EXPECT_TRUE(steps.GetTemplate()->Find(1213)->hidden);

    // Typed letters turn upper case in the angle edit; the number of steps
    // takes digits alone.
    ASSERT_TRUE(rotate.Create());
    auto* angle = static_cast<CEdit*>(rotate.GetDlgItem(CRotateBox::IDC_TEXT));
    rotate.SetDlgItemText(CRotateBox::IDC_TEXT, "");
    angle->ReplaceSel("45 a");
    EXPECT_EQ(rotate.GetDlgItemText(CRotateBox::IDC_TEXT), "45 A");
    ASSERT_TRUE(steps.Create());
    auto* count = static_cast<CEdit*>(steps.GetDlgItem(CDistStepsBox::IDC_STEPS));
    steps.SetDlgItemText(CDistStepsBox::IDC_STEPS, "");
    count->ReplaceSel("1x2");
    EXPECT_EQ(steps.GetDlgItemText(CDistStepsBox::IDC_STEPS), "");
    count->ReplaceSel("12");
    EXPECT_EQ(steps.GetDlgItemText(CDistStepsBox::IDC_STEPS), "12");
}

// ---- Direction and distance --------------------------------------------------

TEST_F(InputBoxes, DirectionBoxTypedLengthsAndAxisButtons)
{
    CPoint3d dir;
    double dist = -1;
    ShowDirMoveBox(&dir, &dist, doc, &RecordingCaller);
    CDirMoveBox* box = GetDirMoveBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsWindowVisible());
    EXPECT_EQ(doc->work_function, &DirMovePickWork);
    EXPECT_EQ(Status(), "Введите, пожалуйста направление и дистанцию.");
    EXPECT_EQ(box->GetDlgItemText(CDirMoveBox::IDC_LENGTH_X), "100");

    struct Case {
        const char *x, *y, *z;
        CPoint3d dir;
        double dist;
    };
    const Case cases[] = {
        {"3", "4", "0", {0.6, 0.8, 0}, 5},
        {"0", "0", "0", {0, 0, 0}, 0},
        {"0", "0", "-2.5", {0, 0, -1}, 2.5},
        {"1,5", "0", "2", {0.6, 0, 0.8}, 2.5},   // a decimal comma
        {"2*3", "", "8", {0.6, 0, 0.8}, 10},      // an expression; empty reads 0
    };
    for (const Case& c : cases) {
        ShowDirMoveBox(&dir, &dist, doc, &RecordingCaller);
        g_Calls.clear();
        box->SetDlgItemText(CDirMoveBox::IDC_LENGTH_X, c.x);
        box->SetDlgItemText(CDirMoveBox::IDC_LENGTH_Y, c.y);
        box->SetDlgItemText(CDirMoveBox::IDC_LENGTH_Z, c.z);
        box->ClickDlgButton(IDOK);
        const std::string what = std::string(c.x) + " " + c.y + " " + c.z;
        ExpectPoint(dir, c.dir.x, c.dir.y, c.dir.z, what);
        EXPECT_NEAR(dist, c.dist, 1e-9) << what;
        ASSERT_EQ(g_Calls.size(), 1u) << what;
        EXPECT_EQ(g_Calls[0].flag, 0);
        EXPECT_EQ(g_Calls[0].doc, doc);
        EXPECT_EQ(g_Calls[0].view, nullptr);
        EXPECT_FALSE(box->IsWindowVisible());
        EXPECT_EQ(doc->work_function, nullptr);
    }

    // "-Y" takes the Y length alone.
    ShowDirMoveBox(&dir, &dist, doc, &RecordingCaller);
    box->SetDlgItemText(CDirMoveBox::IDC_LENGTH_X, "7");
    box->SetDlgItemText(CDirMoveBox::IDC_LENGTH_Y, "25");
    box->ClickDlgButton(CDirMoveBox::IDC_MINUS_Y);
    ExpectPoint(dir, 0, -1, 0);
    EXPECT_NEAR(dist, 25, 1e-12);
    // The lengths stay for the next request.
    ShowDirMoveBox(&dir, &dist, doc, &RecordingCaller);
    EXPECT_EQ(box->GetDlgItemText(CDirMoveBox::IDC_LENGTH_Y), "25");
    box->ClickDlgButton(CDirMoveBox::IDC_PLUS_Z);
    ExpectPoint(dir, 0, 0, 1);
    EXPECT_NEAR(dist, 8, 1e-12);
}

TEST_F(InputBoxes, DirectionBoxCancelAndMissingBuffers)
{
    CPoint3d dir(1, 2, 3);
    double dist = 7;
    // What the command had selected is let go with the input.
    doc->m_Selection.AddFigure(AddLine({CPoint3d(0, 0, 0), CPoint3d(10, 0, 0)}));
    ASSERT_EQ(doc->GetNumSelection(), 1);
    ShowDirMoveBox(&dir, &dist, doc, &RecordingCaller);
    GetDirMoveBox()->ClickDlgButton(IDCANCEL);
    EXPECT_EQ(doc->GetNumSelection(), 0);
    EXPECT_TRUE(g_Calls.empty());
    EXPECT_EQ(doc->work_function, nullptr);
    EXPECT_EQ(Status(), "Готово.");
    EXPECT_FALSE(GetDirMoveBox()->IsWindowVisible());
    ExpectPoint(dir, 1, 2, 3);

    MessageCapture sink;
    ShowDirMoveBox(&dir, &dist, nullptr, &RecordingCaller);
    ShowDirMoveBox(nullptr, &dist, doc, &RecordingCaller);
    ShowDirMoveBox(&dir, nullptr, doc, &RecordingCaller);
    EXPECT_EQ(sink.texts, (std::vector<std::string>{"pDoc=NULL!\n CDirMoveBox", "dir=NULL!\n CDirMoveBox",
                                                    "dist=NULL!\n CDirMoveBox"}));
    EXPECT_EQ(doc->work_function, nullptr);
    EXPECT_FALSE(GetDirMoveBox()->IsWindowVisible());
}

// Two point primitives clicked, or two points typed through the point box.
TEST_F(InputBoxes, DirectionBoxFromTwoPoints)
{
    AddLine({{100, 100, 0}, {400, 500, 0}});
    CPoint3d dir;
    double dist = 0;
    ShowDirMoveBox(&dir, &dist, doc, &RecordingCaller);
    Click(102, 600 - 101);
    EXPECT_FALSE(GetDirMoveBox()->IsWindowVisible());
    EXPECT_EQ(Status(), "Введите пожалуйста 2-ю Точку");
    EXPECT_TRUE(g_Calls.empty());
    Click(399, 600 - 498);
    ExpectPoint(dir, 0.6, 0.8, 0);
    EXPECT_NEAR(dist, 500, 1e-9);
    ASSERT_EQ(g_Calls.size(), 1u);
    EXPECT_EQ(doc->work_function, nullptr);

    // "Ввести 2 Точки": the point box asks twice.
    g_Calls.clear();
    ShowDirMoveBox(&dir, &dist, doc, &RecordingCaller);
    GetDirMoveBox()->ClickDlgButton(CDirMoveBox::IDC_TWO_POINTS);
    EXPECT_FALSE(GetDirMoveBox()->IsWindowVisible());
    EXPECT_EQ(Status(), "Введите пожалуйста 1-ю Точку");
    TypePoint("1 1 0");
    EXPECT_EQ(Status(), "Введите пожалуйста 2-ю Точку");
    EXPECT_TRUE(g_Calls.empty());
    TypePoint("1 1 10");
    ExpectPoint(dir, 0, 0, 1);
    EXPECT_NEAR(dist, 10, 1e-9);
    ASSERT_EQ(g_Calls.size(), 1u);
    EXPECT_EQ(doc->work_function, nullptr);
}

TEST_F(InputBoxes, PlaneDirectionBoxSnapsLinesAndDistances)
{
    CPoint3d dir;
    double dist = 0;
    ShowDirMoveBox2D(&dir, &dist, doc, &RecordingCaller);
    CDirMoveBox2D* box = GetDirMoveBox2D();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(doc->work_function, &DirMove2DPickWork);
    EXPECT_EQ(view->m_ViewMode, view3d::kModeSnapOnly);
    box->SetDlgItemText(CDirMoveBox2D::IDC_LENGTH_X, "3");
    box->SetDlgItemText(CDirMoveBox2D::IDC_LENGTH_Y, "-4");
    box->ClickDlgButton(IDOK);
    ExpectPoint(dir, 0.6, -0.8, 0);
    EXPECT_NEAR(dist, 5, 1e-9);
    ASSERT_EQ(g_Calls.size(), 1u);

    // Two clicks on empty space: the cursor points.
    ShowDirMoveBox2D(&dir, &dist, doc, &RecordingCaller);
    Click(100, 600 - 100);
    EXPECT_FALSE(box->IsWindowVisible());
    Click(400, 600 - 500);
    ExpectPoint(dir, 0.6, 0.8, 0);
    EXPECT_NEAR(dist, 500, 1e-6);
    EXPECT_EQ(doc->work_function, nullptr);

    // Two clicks snapped to the ends of a line at different heights: their
    // plan vector.
    AddLine({{100, 100, 0}, {400, 500, 70}});
    ShowDirMoveBox2D(&dir, &dist, doc, &RecordingCaller);
    Click(102, 600 - 101);
    EXPECT_FALSE(box->IsWindowVisible());
    EXPECT_EQ(Status(), "Введите пожалуйста 2-ю Точку");
    Click(399, 600 - 502);
    ExpectPoint(dir, 0.6, 0.8, 0);
    EXPECT_NEAR(dist, 500, 1e-6);
    EXPECT_EQ(doc->work_function, nullptr);

    // Along a picked line, with a typed distance; Cancel of the distance
    // delivers nothing.
    AddLine({{600, 100, 0}, {600, 400, 0}});
    g_Calls.clear();
    ShowDirMoveBox2D(&dir, &dist, doc, &RecordingCaller);
    box->ClickDlgButton(CDirMoveBox2D::IDC_LINE_DISTANCE);
    EXPECT_EQ(doc->work_function, &DirMove2DLineWork);
    std::string offered;
    SetDistBoxScript([&](CDistBox& d) {
        offered = d.m_Text.GetString();
        return static_cast<INT_PTR>(IDCANCEL);
    });
    Click(601, 600 - 250);
    EXPECT_EQ(offered, "10");
    EXPECT_TRUE(g_Calls.empty());
    EXPECT_TRUE(view->m_TempLines.empty());
    ShowDirMoveBox2D(&dir, &dist, doc, &RecordingCaller);
    box->ClickDlgButton(CDirMoveBox2D::IDC_LINE_DISTANCE);
    AnswerDistance("25");
    Click(599, 600 - 250);
    ExpectPoint(dir, 0, 1, 0);
    EXPECT_NEAR(dist, 25, 1e-12);
    ASSERT_EQ(g_Calls.size(), 1u);

    // Cancel ends the input and calls nobody.
    g_Calls.clear();
    ShowDirMoveBox2D(&dir, &dist, doc, &RecordingCaller);
    box->ClickDlgButton(IDCANCEL);
    EXPECT_EQ(doc->work_function, nullptr);
    EXPECT_TRUE(g_Calls.empty());
}

TEST_F(InputBoxes, StepsBoxRefusesStepsOutOfRange)
{
    MessageCapture sink;
    CDistStepsBox box;
    ASSERT_TRUE(box.Create());
    EXPECT_EQ(box.GetDlgItemText(CDistStepsBox::IDC_DISTANCE), "100");
    EXPECT_EQ(box.GetDlgItemText(CDistStepsBox::IDC_STEPS), "1");
    for (const char* bad : {"0", "100001"}) {
        box.SetDlgItemText(CDistStepsBox::IDC_STEPS, bad);
        EXPECT_FALSE(box.UpdateData(true)) << bad;
    }
    EXPECT_EQ(sink.texts, (std::vector<std::string>(2, "Введите целое число от 1 до 100000.")));
    box.SetDlgItemText(CDistStepsBox::IDC_STEPS, "100000");
    EXPECT_TRUE(box.UpdateData(true));
    EXPECT_EQ(box.m_Steps, 100000);
}

// The two-point button of the recorded-move box adds the points' vector to
// the move.
TEST_F(InputBoxes, RecordedMoveGrowsByTwoPoints)
{
    CPoint3d stepDir(1, 0, 0);
    double stepDist = 10;
    CDirDistBox box;
    box.m_pStepDir = &stepDir;
    box.m_pStepDist = &stepDist;
    ASSERT_TRUE(box.Create());
    box.ShowWindow(SW_SHOW);
    box.ClickDlgButton(CDirDistBox::IDC_TWO_POINTS);
    EXPECT_FALSE(box.IsWindowVisible());
    EXPECT_EQ(box.m_nModalResult, IDCANCEL);
    TypePoint("0 0 0");
    TypePoint("3 4 0");
    const double length = std::sqrt(13.0 * 13 + 4 * 4);
    EXPECT_NEAR(stepDist, length, 1e-9);
    ExpectPoint(stepDir, 13 / length, 4 / length, 0);
}

// ---- Rotation ------------------------------------------------------------------

TEST_F(InputBoxes, RotateBoxHandsBackTheAngleText)
{
    char angle[CRotateBox::kMaxText + 1] = "90  0  0";
    ShowRotateBox(angle, doc, &RecordingCaller);
    CRotateBox* box = GetRotateBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsWindowVisible());
    EXPECT_EQ(box->GetDlgItemText(CRotateBox::IDC_TEXT), "90  0  0");
    EXPECT_EQ(Status(), "Введите, пожалуйста Угол.");
    // No input of its own: the caller's stays.
    EXPECT_EQ(doc->work_function, nullptr);

    box->SetDlgItemText(CRotateBox::IDC_TEXT, "-10 30 0");
    box->ClickDlgButton(IDOK);
    EXPECT_STREQ(angle, "-10 30 0");
    ASSERT_EQ(g_Calls.size(), 1u);
    EXPECT_EQ(g_Calls[0].flag, 0);
    EXPECT_EQ(g_Calls[0].view, nullptr);
    EXPECT_FALSE(box->IsWindowVisible());

    // The quick buttons replace the caller's text.
    struct Quick {
        UINT id;
        const char* text;
    };
    for (const Quick q : {Quick{CRotateBox::IDC_PLUS_90, "90"}, Quick{CRotateBox::IDC_MINUS_90, "-90"},
                          Quick{CRotateBox::IDC_180, "180"}}) {
        g_Calls.clear();
        ShowRotateBox(angle, doc, &RecordingCaller);
        box->ClickDlgButton(q.id);
        EXPECT_STREQ(angle, q.text);
        EXPECT_EQ(g_Calls.size(), 1u) << q.text;
        EXPECT_FALSE(box->IsWindowVisible());
    }

    // Cancel: nothing handed back, nobody called.
    g_Calls.clear();
    ShowRotateBox(angle, doc, &RecordingCaller);
    box->SetDlgItemText(CRotateBox::IDC_TEXT, "45");
    box->ClickDlgButton(IDCANCEL);
    EXPECT_STREQ(angle, "180");
    EXPECT_TRUE(g_Calls.empty());

    // The edit takes 40 characters and no more.
    ShowRotateBox(angle, doc, &RecordingCaller);
    box->SetDlgItemText(CRotateBox::IDC_TEXT, std::string(50, '1').c_str());
    EXPECT_EQ(box->GetDlgItemText(CRotateBox::IDC_TEXT).GetLength(), CRotateBox::kMaxText);
    box->ClickDlgButton(IDOK);
    EXPECT_EQ(std::strlen(angle), static_cast<size_t>(CRotateBox::kMaxText));
}

TEST_F(InputBoxes, RotateSystemAngleTexts)
{
    struct Case {
        const char* text;
        double degrees;
    };
    const Case cases[] = {
        {"-10 30 0", 10.5},    // the minutes count against negative degrees, then the sign turns
        {"90 30", -90.5},
        {"45 30 36", -45.51},
        {"1,5", -1.5},         // a decimal comma
        {"", 0},
        {"abc 30", -0.5},      // an unreadable number counts 0
        {"10 30.9", -10.5},    // minutes are whole
    };
    for (const Case& c : cases) EXPECT_NEAR(RotateMSKAngle(c.text) * 180 / M_PI, c.degrees, 1e-9) << c.text;
}

// Command 32878 turns the local system about its own axis; undo brings the
// old one back.
TEST_F(InputBoxes, RotateSystemAboutAxisAndUndo)
{
    CMainFrame* frame = app->GetMainFrame();
    frame->SendCommand(32878);
    CRotateMSKBox* box = GetRotateMSKBox(doc);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsWindowVisible());
    EXPECT_EQ(box->GetDlgItemText(CRotateMSKBox::IDC_TEXT), "90 0 0");
    EXPECT_EQ(Status(), "Введите, пожалуйста угол поворота.");
    // The arrow about the X axis shows at once; another axis replaces it.
    EXPECT_FALSE(view->m_TempLines.empty());
    box->ClickDlgButton(CRotateMSKBox::IDC_AXIS_Z);
    EXPECT_EQ(box->m_Axis, 2);
    const CLine* arc = view->m_TempLines.front();
    for (int i = 0; i < arc->np(); ++i) EXPECT_NEAR(arc->GetPoint(i)->z, 0, 1e-9);

    box->SetDlgItemText(CRotateMSKBox::IDC_TEXT, "90 30");
    box->ClickDlgButton(IDOK);
    EXPECT_FALSE(box->IsWindowVisible());
    EXPECT_TRUE(view->m_TempLines.empty());
    CPoint3d o, X, Y, Z;
    doc->GetSystemCoordAxes(o, X, Y, Z);
    const double a = -90.5 * M_PI / 180;
    ExpectPoint(X, std::cos(a), std::sin(a), 0, "X");
    ExpectPoint(Y, -std::sin(a), std::cos(a), 0, "Y");
    ExpectPoint(Z, 0, 0, 1, "Z");

    doc->GetUndo()->Undo();
    doc->GetSystemCoordAxes(o, X, Y, Z);
    ExpectPoint(X, 1, 0, 0, "X after undo");
    ExpectPoint(Y, 0, 1, 0, "Y after undo");

    // About X the Y axis turns towards -Z for a positive text.
    frame->SendCommand(32878);
    box->ClickDlgButton(CRotateMSKBox::IDC_AXIS_X);
    box->SetDlgItemText(CRotateMSKBox::IDC_TEXT, "90");
    box->ClickDlgButton(IDOK);
    doc->GetSystemCoordAxes(o, X, Y, Z);
    ExpectPoint(X, 1, 0, 0, "X about X");
    ExpectPoint(Y, 0, 0, -1, "Y about X");
}

// ---- Plane ----------------------------------------------------------------------

TEST_F(InputBoxes, PlaneBoxTypedCoefficients)
{
    CPlane plane;
    ShowPlaneBox(&plane, doc, &RecordingCaller);
    CPlaneBox* box = GetPlaneBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsWindowVisible());
    EXPECT_EQ(doc->work_function, &PlanePickWork);
    EXPECT_EQ(Status(), "Укажите, пожалуйста плоскость или используйте диалог");
    EXPECT_EQ(box->GetDlgItemText(CPlaneBox::IDC_COEFFICIENTS), "  1.0   0.0  0.0  0.0");

    struct Case {
        const char* text;
        CPlane plane;
    };
    const Case cases[] = {
        {"0 0 1 -5", {0, 0, 1, -5}},
        {"", {1, 0, 0, 0}},
        {"0\t1", {0, 1, 0, 0}},
        {"0,5 0 1 2.25", {0.5, 0, 1, 2.25}},
    };
    for (const Case& c : cases) {
        g_Calls.clear();
        ShowPlaneBox(&plane, doc, &RecordingCaller);
        box->SetDlgItemText(CPlaneBox::IDC_COEFFICIENTS, c.text);
        box->ClickDlgButton(IDOK);
        ExpectPlane(plane, c.plane.a, c.plane.b, c.plane.c, c.plane.d, c.text);
        ASSERT_EQ(g_Calls.size(), 1u) << c.text;
        EXPECT_EQ(g_Calls[0].flag, 0);
        EXPECT_EQ(g_Calls[0].view, nullptr);
        EXPECT_EQ(doc->work_function, nullptr);
        EXPECT_FALSE(box->IsWindowVisible());
    }

    // The next request offers the last plane: seven decimals, then d with
    // four, left-aligned.
    ShowPlaneBox(&plane, doc, &RecordingCaller);
    box->SetDlgItemText(CPlaneBox::IDC_COEFFICIENTS, "0 0 1 -5");
    box->ClickDlgButton(IDOK);
    ShowPlaneBox(&plane, doc, &RecordingCaller);
    EXPECT_EQ(box->GetDlgItemText(CPlaneBox::IDC_COEFFICIENTS), "0.0000000 0.0000000 1.0000000 -5.0000 ");

    // A coefficient that is not a number keeps the box waiting.
    MessageCapture sink;
    g_Calls.clear();
    box->SetDlgItemText(CPlaneBox::IDC_COEFFICIENTS, "0 0 x 1");
    box->ClickDlgButton(IDOK);
    EXPECT_EQ(sink.texts, std::vector<std::string>{"Неверная плоскость"});
    EXPECT_TRUE(g_Calls.empty());
    EXPECT_TRUE(box->IsWindowVisible());
    EXPECT_EQ(doc->work_function, &PlanePickWork);

    // Cancel ends the command without a plane.
    box->ClickDlgButton(IDCANCEL);
    EXPECT_TRUE(g_Calls.empty());
    EXPECT_EQ(doc->work_function, nullptr);
    EXPECT_FALSE(box->IsWindowVisible());
    ExpectPlane(plane, 0, 0, 1, -5);

    ShowPlaneBox(nullptr, doc, &RecordingCaller);
    ShowPlaneBox(&plane, nullptr, &RecordingCaller);
    EXPECT_EQ(sink.texts, (std::vector<std::string>{"Неверная плоскость", "pl=NULL!\nCPlaneBox", "pDoc=NULL!\nCPlaneBox"}));
}

TEST_F(InputBoxes, PlaneBoxCoordinatePlanesAndClicks)
{
    CPlane plane;
    struct Case {
        UINT button;
        CPlane plane;
    };
    for (const Case& c : {Case{CPlaneBox::IDC_PLANE_XY, {0, 0, 1, 0}}, Case{CPlaneBox::IDC_PLANE_XZ, {0, 1, 0, 0}},
                          Case{CPlaneBox::IDC_PLANE_YZ, {1, 0, 0, 0}}}) {
        g_Calls.clear();
        ShowPlaneBox(&plane, doc, &RecordingCaller);
        GetPlaneBox()->ClickDlgButton(c.button);
        ExpectPlane(plane, c.plane.a, c.plane.b, c.plane.c, c.plane.d, std::to_string(c.button));
        ASSERT_EQ(g_Calls.size(), 1u);
        EXPECT_EQ(g_Calls[0].flag, 0);
    }

    // A click that finds no figure ends the click input; the box stays for
    // typing.
    CSelectPrim prim;
    g_Calls.clear();
    ShowPlaneBox(&plane, doc, &RecordingCaller, &prim);
    Click(700, 600 - 550);
    EXPECT_TRUE(g_Calls.empty());
    EXPECT_EQ(doc->work_function, nullptr);
    EXPECT_TRUE(GetPlaneBox()->IsWindowVisible());
    GetPlaneBox()->ClickDlgButton(CPlaneBox::IDC_PLANE_XZ);
    ExpectPlane(plane, 0, 1, 0, 0);
    EXPECT_EQ(g_Calls.size(), 1u);

    // A click on a figure gives its plane and a reference to it.
    CLineFig* line = AddLine({{100, 100, 0}, {300, 100, 0}, {300, 300, 0}});
    g_Calls.clear();
    plane = CPlane(1, 2, 3, 4);
    ShowPlaneBox(&plane, doc, &RecordingCaller, &prim);
    Click(200, 600 - 101);
    ExpectPlane(plane, 0, 0, 1, 0);
    EXPECT_EQ(prim.ID, line->m_ID);
    ASSERT_EQ(g_Calls.size(), 1u);
}

TEST_F(InputBoxes, PlaneBoxConstructions)
{
    CPlane plane;
    CPlaneBox* box = nullptr;

    // Three points through the point box.
    ShowPlaneBox(&plane, doc, &RecordingCaller);
    box = GetPlaneBox();
    box->ClickDlgButton(CPlaneBox::IDC_THREE_POINTS);
    EXPECT_FALSE(box->IsWindowVisible());
    EXPECT_EQ(Status(), "Введите пожалуйста 1-ю Точку");
    TypePoint("0 0 5");
    EXPECT_EQ(Status(), "Введите пожалуйста 2-ю Точку");
    TypePoint("1 0 5");
    EXPECT_EQ(Status(), "Введите пожалуйста 3-ю Точку.");
    EXPECT_TRUE(g_Calls.empty());
    TypePoint("0 1 5");
    ExpectPlane(plane, 0, 0, 1, -5, "three points");
    ASSERT_EQ(g_Calls.size(), 1u);
    EXPECT_EQ(doc->work_function, nullptr);

    // A point, then a second plane from the second box.
    g_Calls.clear();
    ShowPlaneBox(&plane, doc, &RecordingCaller);
    box->ClickDlgButton(CPlaneBox::IDC_POINT_PARALLEL);
    TypePoint("0 0 7");
    CPlaneBox* second = GetPlaneBox2();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->IsWindowVisible());
    EXPECT_EQ(Status(), "Введите, пожалуйста 2-ю Плоскость.");
    second->SetDlgItemText(CPlaneBox::IDC_COEFFICIENTS, "0 0 2 0");
    second->ClickDlgButton(IDOK);
    ExpectPlane(plane, 0, 0, 2, -14, "through a point");
    ASSERT_EQ(g_Calls.size(), 1u);

    // Parallel to a second plane at a distance.
    g_Calls.clear();
    ShowPlaneBox(&plane, doc, &RecordingCaller);
    box->ClickDlgButton(CPlaneBox::IDC_PARALLEL);
    EXPECT_FALSE(box->IsWindowVisible());
    std::string offered;
    size_t arrows = 0;
    SetDistBoxScript([&](CDistBox& d) {
        offered = d.m_Text.GetString();
        arrows = view->m_TempLines.size();
        d.m_Text = "10";
        return static_cast<INT_PTR>(IDOK);
    });
    second->SetDlgItemText(CPlaneBox::IDC_COEFFICIENTS, "0 0 1 0");
    second->ClickDlgButton(IDOK);
    EXPECT_EQ(offered, "10");
    EXPECT_EQ(arrows, 1u);
    EXPECT_TRUE(view->m_TempLines.empty());
    ExpectPlane(plane, 0, 0, 1, -10, "parallel");
    ASSERT_EQ(g_Calls.size(), 1u);
    // The distance typed is offered next time; Cancel delivers nothing.
    g_Calls.clear();
    ShowPlaneBox(&plane, doc, &RecordingCaller);
    box->ClickDlgButton(CPlaneBox::IDC_PARALLEL);
    SetDistBoxScript([&](CDistBox& d) {
        offered = d.m_Text.GetString();
        return static_cast<INT_PTR>(IDCANCEL);
    });
    second->ClickDlgButton(IDOK);
    EXPECT_EQ(offered, "10");
    EXPECT_TRUE(g_Calls.empty());
    EXPECT_FALSE(box->IsWindowVisible());
}

// The two constructions from a line: the line typed into the line box as two
// points, a point (when asked) through the point box. The plane must hold
// the points it is built through and have a unit normal square to the
// directions it is built from.
TEST_F(InputBoxes, PlaneBoxConstructionsFromALine)
{
    struct Case {
        UINT button;
        const char* point;  // typed first, or null
        const char* from;
        const char* to;
        std::vector<CPoint3d> onPlane;
        std::vector<CPoint3d> inPlane;  // directions lying in the plane
    };
    const Case cases[] = {
        {CPlaneBox::IDC_LINE_UPRIGHT, nullptr, "10 0 0", "10 100 0",
         {{10, 0, 0}, {10, 100, 0}, {10, 0, 50}}, {{0, 0, 1}}},
        {CPlaneBox::IDC_LINE_UPRIGHT, nullptr, "0 0 3", "100 100 3",
         {{0, 0, 3}, {50, 50, 3}, {0, 0, -40}}, {{0, 0, 1}}},
        {CPlaneBox::IDC_POINT_NORMAL_LINE, "0 0 7", "0 0 0", "0 0 1", {{0, 0, 7}, {5, -3, 7}}, {{1, 0, 0}, {0, 1, 0}}},
        {CPlaneBox::IDC_POINT_NORMAL_LINE, "1 2 3", "0 0 0", "3 0 4", {{1, 2, 3}, {1 + 4, 2, 3 - 3}}, {{0, 1, 0}}},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.from) + " -> " + c.to;
        g_Calls.clear();
        CPlane plane(9, 9, 9, 9);
        ShowPlaneBox(&plane, doc, &RecordingCaller);
        GetPlaneBox()->ClickDlgButton(c.button);
        if (c.point) TypePoint(c.point);
        CLineBox* line = GetLineBox();
        ASSERT_NE(line, nullptr) << what;
        ASSERT_TRUE(line->IsWindowVisible()) << what;
        EXPECT_TRUE(g_Calls.empty()) << what;
        line->SetDlgItemText(CLineBox::IDC_POINT1, c.from);
        line->SetDlgItemText(CLineBox::IDC_POINT2, c.to);
        line->ClickDlgButton(IDOK);
        ASSERT_EQ(g_Calls.size(), 1u) << what;
        EXPECT_FALSE(GetPlaneBox()->IsWindowVisible()) << what;
        EXPECT_NEAR(std::sqrt(plane.a * plane.a + plane.b * plane.b + plane.c * plane.c), 1.0, 1e-9) << what;
        for (const CPoint3d& p : c.onPlane)
            EXPECT_NEAR(plane.a * p.x + plane.b * p.y + plane.c * p.z + plane.d, 0.0, 1e-9) << what;
        for (const CPoint3d& d : c.inPlane)
            EXPECT_NEAR(plane.a * d.x + plane.b * d.y + plane.c * d.z, 0.0, 1e-9) << what;
    }
}

// ---- 2D point -----------------------------------------------------------------------

TEST_F(InputBoxes, Point2DBoxTypedPoints)
{
    CPoint3d p(1, 2, 3);
    ShowPoint2DBox(&p, doc, &RecordingCaller, 1);
    CPoint2DBox* box = GetPoint2DBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsWindowVisible());
    EXPECT_EQ(doc->work_function, &Point2DBoxWork);
    EXPECT_EQ(Status(), "Введите пожалуйста Точку");
    EXPECT_EQ(box->GetDlgItemText(CPoint2DBox::IDC_POINT_TEXT), "    1.0000     2.0000");
    // "Авто" puts the view into snap mode.
    EXPECT_EQ(view->m_ViewMode, view3d::kModeSnapOnly);

    struct Case {
        const char* text;
        CPoint3d point;
    };
    const Case cases[] = {
        {"5 7", {5, 7, 0}},
        {"10 20", {10, 20, 0}},
        {"", {0, 0, 0}},
        {"1,5\t-2", {1.5, -2, 0}},
        {"1 2 3", {1, 2, 3}},
    };
    for (const Case& c : cases) {
        g_Calls.clear();
        ShowPoint2DBox(&p, doc, &RecordingCaller, 1);
        box->SetDlgItemText(CPoint2DBox::IDC_POINT_TEXT, c.text);
        box->ClickDlgButton(IDOK);
        ExpectPoint(p, c.point.x, c.point.y, c.point.z, c.text);
        ASSERT_EQ(g_Calls.size(), 1u) << c.text;
        EXPECT_EQ(g_Calls[0].flag, 0);
        EXPECT_EQ(g_Calls[0].view, view);
        EXPECT_EQ(doc->work_function, nullptr);
        EXPECT_FALSE(box->IsWindowVisible());
    }

    // The edit takes 50 characters and no more.
    ShowPoint2DBox(&p, doc, &RecordingCaller, 1);
    box->SetDlgItemText(CPoint2DBox::IDC_POINT_TEXT, std::string(60, '1').c_str());
    EXPECT_EQ(box->GetDlgItemText(CPoint2DBox::IDC_POINT_TEXT).GetLength(), CPoint2DBox::kMaxText);

    // Cancel ends the input and forgets the document; nobody is called.
    g_Calls.clear();
    box->ClickDlgButton(IDCANCEL);
    EXPECT_TRUE(g_Calls.empty());
    EXPECT_EQ(doc->work_function, nullptr);
    EXPECT_EQ(Status(), "Готово.");
    EXPECT_EQ(box->m_pDoc, nullptr);
}

TEST_F(InputBoxes, Point2DBoxKeepsTakingClicks)
{
    CPoint3d p;
    ShowPoint2DBox(&p, doc, &RecordingCaller, 1);
    CPoint2DBox* box = GetPoint2DBox();
    // "Авто" on empty space snaps to nothing and takes the cursor point.
    Click(400, 600 - 300);
    ExpectPoint(p, 400, 300, 0);
    ASSERT_EQ(g_Calls.size(), 1u);
    g_Calls.clear();
    box->ClickDlgButton(CPoint2DBox::IDC_MODE_CURSOR);
    EXPECT_EQ(box->m_Mode, CPoint2DBox::MODE_CURSOR);
    EXPECT_EQ(Status(), "Просто поставьте точку, нажав левую кнопку мыши .");
    EXPECT_EQ(view->m_ViewMode, view3d::kModeIdle);

    // Two clicks, two points, no new request in between; each marked.
    Click(100, 600 - 200);
    EXPECT_FALSE(box->IsWindowVisible());
    ExpectPoint(p, 100, 200, 0);
    EXPECT_EQ(view->m_TempLines.size(), 2u);
    Click(300, 600 - 50);
    ExpectPoint(p, 300, 50, 0);
    ASSERT_EQ(g_Calls.size(), 2u);
    for (const Call& c : g_Calls) {
        EXPECT_EQ(c.flag, 0);
        EXPECT_EQ(c.doc, doc);
        EXPECT_EQ(c.view, view);
    }
    EXPECT_EQ(doc->work_function, &Point2DBoxWork);
    EXPECT_EQ(view->m_TempLines.size(), 2u);  // the last point's marker alone

    // Shift+Ctrl on empty space takes nothing; the next click is taken.
    g_Calls.clear();
    Click(500, 600 - 500, MK_SHIFT | MK_CONTROL);
    EXPECT_TRUE(g_Calls.empty());
    ExpectPoint(p, 300, 50, 0);
    EXPECT_EQ(doc->work_function, &Point2DBoxWork);
    Click(400, 600 - 400);
    ExpectPoint(p, 400, 400, 0);
    EXPECT_EQ(g_Calls.size(), 1u);

    // Ctrl takes the nearest figure point.
    AddLine({{100, 100, 0}, {500, 100, 0}});
    Click(497, 600 - 103, MK_CONTROL);
    ExpectPoint(p, 500, 100, 0);

    // Kept hidden, the box still passes clicks on.
    g_Calls.clear();
    ShowPoint2DBox(&p, doc, &RecordingCaller, 0);
    EXPECT_FALSE(box->IsWindowVisible());
    Click(250, 600 - 250);
    ExpectPoint(p, 250, 250, 0);
    EXPECT_EQ(g_Calls.size(), 1u);

    // Another command closes the box: it hides and forgets the document.
    ShowPoint2DBox(&p, doc, &RecordingCaller, 1);
    app->GetMainFrame()->SendCommand(cmd::kPolyline3d);
    EXPECT_FALSE(box->IsWindowVisible());
    EXPECT_EQ(box->m_pDoc, nullptr);
    GetPoint3dBox()->ClickDlgButton(IDCANCEL);
    box->ClickDlgButton(CPoint2DBox::IDC_MODE_AUTO);
}

// The distance mode: a point, a click on a line, a distance along the line
// towards the side of the click.
TEST_F(InputBoxes, Point2DBoxPointAtDistanceAlongALine)
{
    AddLine({{100, 100, 0}, {500, 100, 0}});
    CPoint3d p;
    AnswerDistance("10");
    struct Case {
        int pointX;
        double expectedX;
    };
    for (const Case c : {Case{100, 110}, Case{500, 490}}) {
        g_Calls.clear();
        ShowPoint2DBox(&p, doc, &RecordingCaller, 1);
        CPoint2DBox* box = GetPoint2DBox();
        box->ClickDlgButton(CPoint2DBox::IDC_MODE_DISTANCE);
        Click(c.pointX + 2, 600 - 102);
        EXPECT_FALSE(box->IsWindowVisible());
        EXPECT_EQ(doc->work_function, &Point2DDistanceWork);
        EXPECT_EQ(Status(), "Укажите Прямую, пожалуйста");
        EXPECT_TRUE(g_Calls.empty());
        Click(300, 600 - 101);
        ExpectPoint(p, c.expectedX, 100, 0, std::to_string(c.pointX));
        ASSERT_EQ(g_Calls.size(), 1u);
        EXPECT_EQ(g_Calls[0].view, view);
        EXPECT_EQ(doc->work_function, nullptr);
        EXPECT_TRUE(view->m_TempLines.empty());
        box->ClickDlgButton(CPoint2DBox::IDC_MODE_AUTO);
    }
}

// Alt held when the click is taken: with Ctrl the distance mode, alone the
// crossing of two curves.
TEST_F(InputBoxes, Point2DBoxAltPicksCrossingsAndDistances)
{
    AddLine({{100, 100, 0}, {500, 500, 0}});
    AddLine({{100, 500, 0}, {500, 100, 0}});
    CPoint3d p;
    ShowPoint2DBox(&p, doc, &RecordingCaller, 1);
    CPoint2DBox* box = GetPoint2DBox();
    auto press = [&](int x, int y, int keys) {
        view->m_DownPos[0] = x;
        view->m_DownPos[1] = 600 - y;
        view->m_DownFlags = keys;
    };
    press(305, 296, 0);
    box->TakeClick(view, true);
    ExpectPoint(p, 300, 300, 0, "crossing");
    ASSERT_EQ(g_Calls.size(), 1u);
    EXPECT_EQ(doc->work_function, &Point2DBoxWork);

    press(103, 102, MK_CONTROL);
    box->TakeClick(view, true);
    EXPECT_EQ(doc->work_function, &Point2DDistanceWork);
    ExpectPoint(p, 100, 100, 0, "start of the distance");
    EXPECT_EQ(g_Calls.size(), 1u);
    doc->end_scan();
}

// A closing document takes its boxes' requests with it: nothing is left
// bound to it.
TEST_F(InputBoxes, ClosingTheDocumentReleasesTheBoxes)
{
    CPlane plane;
    ShowPlaneBox(&plane, doc, &RecordingCaller);
    CPoint3d dir;
    double dist = 0;
    ShowDirMoveBox(&dir, &dist, doc, &RecordingCaller);
    char angle[CRotateBox::kMaxText + 1] = "90";
    ShowRotateBox(angle, doc, &RecordingCaller);
    app->GetMainFrame()->SendCommand(32878);
    ASSERT_NE(GetRotateMSKBox(doc), nullptr);

    CVexoDoc* closed = doc;
    app->CloseAllDocuments(true);
    PumpWaitingMessages();
    EXPECT_EQ(GetRotateMSKBox(closed), nullptr);
    for (CDialog* box : std::initializer_list<CDialog*>{GetPlaneBox(), GetDirMoveBox(), GetRotateBox()})
        EXPECT_FALSE(box->IsWindowVisible()) << box->GetTemplateId();
    EXPECT_EQ(GetPlaneBox()->m_pDoc, nullptr);
    EXPECT_EQ(GetDirMoveBox()->m_Caller, nullptr);
    EXPECT_EQ(GetRotateBox()->m_pDoc, nullptr);
    // OK on a box left without a document calls nobody.
    GetDirMoveBox()->ClickDlgButton(IDOK);
    EXPECT_TRUE(g_Calls.empty());
}

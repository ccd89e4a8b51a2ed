// The measurement and report commands in the running program without a
// display: inputs typed into the point, line and plane boxes or clicked in
// the 3D view, the results and reports as shown, Retry and Cancel, and the
// menu entries. The view looks straight down Z with the client pixel (x, y)
// at the world point (x, 600 - y, 0).
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/LineBox.h"
#include "app/boxes/PlaneBox.h"
#include "app/boxes/Point2DBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/document/MeasureCommands.h"
#include "app/shell/CommandIds.h"
#include "document/figure.h"
#include "support/dialog_templates.h"
#include "support/menu_ids.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

class Measure : public AppViewTest {
public:
    using AppViewTest::TypePoint;
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        for (CDialog* box : std::initializer_list<CDialog*>{GetLineBox(), GetPlaneBox(), GetPoint2DBox()})
            if (box && box->GetSafeHwnd()) box->ShowWindow(SW_HIDE);
        AppViewTest::TearDown();
    }
    CMainFrame* Frame() { return app->GetMainFrame(); }
    void TypePlane(const char* text)
    {
        CPlaneBox* box = GetPlaneBox();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->IsWindowVisible());
        box->SetDlgItemText(CPlaneBox::IDC_COEFFICIENTS, text);
        box->ClickDlgButton(IDOK);
    }
    void TypeLine(const char* first, const char* second)
    {
        CLineBox* box = GetLineBox();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->IsWindowVisible());
        box->SetDlgItemText(CLineBox::IDC_POINT1, first);
        box->SetDlgItemText(CLineBox::IDC_POINT2, second);
        box->ClickDlgButton(IDOK);
    }
    // Runs every modal report box with the answer, keeping its text.
    void ScriptBoxes(UINT answer)
    {
        SetModalBoxScript([this, answer](CDialog& box) -> INT_PTR {
            if (auto* info = dynamic_cast<CInfoBox*>(&box)) shown.push_back(info->m_Text.GetString());
            else if (auto* text = dynamic_cast<CMessageBox*>(&box)) shown.push_back(text->m_Text.GetString());
            box.ClickDlgButton(answer);
            return box.m_nModalResult;
        });
    }
    std::vector<std::string> shown;
};

const std::string kHeader = "======== Отчет =======\r\n";

}  // namespace

TEST_F(Measure, BoxesMatchTheirTemplates)
{
    CInfoBox info;
    CLineBox line;
    ExpectMatchesTemplate(info, "   ---Информация---", {CInfoBox::IDC_TEXT, IDOK, IDCANCEL});
    ExpectMatchesTemplate(line, "   Line 3D", {CLineBox::IDC_POINT1, CLineBox::IDC_POINT2, CLineBox::IDC_TWO_POINTS, IDOK, IDCANCEL});
}

// Each measurement takes its two inputs from the boxes in order and shows
// the result with Retry and Cancel; Cancel ends the command.
TEST_F(Measure, MeasurementsTakeTheirInputsAndShowTheResult)
{
    const struct {
        UINT command;
        std::function<void(Measure&)> inputs;
        const char* result;
    } cases[] = {
        {cmd::kDistPointLine, [](Measure& t) { t.TypePoint("0 10 0"); t.TypeLine("0 0 0", "100 0 0"); },
         "Дистанция=   10.000."},
        {cmd::kDistPointPlane, [](Measure& t) { t.TypePoint("0 0 7"); t.TypePlane("0 0 1 -5"); }, "Distance=   2.000"},
        {cmd::kAngleLinePlane, [](Measure& t) { t.TypeLine("0 0 0", "1 0 1"); t.TypePlane("0 0 1 0"); },
         "   45     0     0"},
        {cmd::kAnglePlanes, [](Measure& t) { t.TypePlane("0 0 1 0"); t.TypePlane("0 0 -1 0"); }, "  180     0     0"},
        {cmd::kDistPoints, [](Measure& t) { t.TypePoint("1 2 3"); t.TypePoint("4 6 15"); }, "Дистанция =    13.000"},
        {cmd::kAngleLines, [](Measure& t) { t.TypeLine("0 0 0", "10 0 0"); t.TypeLine("5 5 5", "15 15 5"); },
         "   45     0     0"},
    };
    for (const auto& c : cases) {
        MessageCapture sink;
        sink.answers = {IDCANCEL};
        Frame()->SendCommand(c.command);
        c.inputs(*this);
        ASSERT_EQ(sink.messages.size(), 1u) << c.result;
        EXPECT_EQ(sink.messages[0].text, c.result);
        EXPECT_EQ(sink.messages[0].flags, static_cast<UINT>(MB_RETRYCANCEL | MB_ICONQUESTION));
        EXPECT_EQ(sink.statuses.back(), "Готово.") << c.result;
        EXPECT_EQ(doc->work_function, nullptr) << c.result;
        EXPECT_TRUE(doc->CanRepeat());
    }
}

// Retry asks again from the first input; the boxes offer the last values.
TEST_F(Measure, RetryStartsAgainWithTheLastValues)
{
    MessageCapture sink;
    sink.answers = {IDRETRY, IDCANCEL};
    Frame()->SendCommand(cmd::kDistPointLine);
    TypePoint("0 10 0");
    TypeLine("0 0 0", "0 0 50");
    ASSERT_EQ(sink.texts, std::vector<std::string>{"Дистанция=   10.000."});
    EXPECT_EQ(sink.statuses.back(), "Введите пожалуйста Точку");
    ASSERT_TRUE(GetPoint3dBox()->IsWindowVisible());
    TypePoint("3 4 99");
    // The line box shows the line it delivered: its point and 100 directions on.
    EXPECT_EQ(GetLineBox()->GetDlgItemText(CLineBox::IDC_POINT1), "   0.00000    0.00000    0.00000 ");
    EXPECT_EQ(GetLineBox()->GetDlgItemText(CLineBox::IDC_POINT2), "   0.00000    0.00000  100.00000");
    GetLineBox()->ClickDlgButton(IDOK);
    EXPECT_EQ(sink.texts, (std::vector<std::string>{"Дистанция=   10.000.", "Дистанция=    5.000."}));
    EXPECT_EQ(sink.statuses.back(), "Готово.");
}

TEST_F(Measure, DegenerateInputsAreRefused)
{
    const struct {
        UINT command;
        std::function<void(Measure&)> inputs;
        const char* error;
    } cases[] = {
        {cmd::kAnglePlanes, [](Measure& t) { t.TypePlane("0 0 0 1"); t.TypePlane("0 0 1 0"); }, "Bad 1-st plat !!"},
        {cmd::kAnglePlanes, [](Measure& t) { t.TypePlane("0 0 1 0"); t.TypePlane("0 0 0 4"); }, "Bad 2-d plat !!"},
        {cmd::kAngleLinePlane, [](Measure& t) { t.TypeLine("5 5 5", "5 5 5"); t.TypePlane("0 1 0 0"); }, "Bad line !!"},
    };
    for (const auto& c : cases) {
        MessageCapture sink;
        Frame()->SendCommand(c.command);
        c.inputs(*this);
        EXPECT_EQ(sink.texts, std::vector<std::string>{c.error});
        EXPECT_EQ(sink.statuses.back(), "Готово.") << c.error;
    }
}

// The line box takes a line picked in the view, or two points given
// through the point box.
TEST_F(Measure, LineFromAPickOrFromTwoPoints)
{
    AddLine({CPoint3d(100, 100, 0), CPoint3d(300, 100, 0)});
    MessageCapture sink;
    sink.answers = {IDRETRY, IDCANCEL};
    Frame()->SendCommand(cmd::kDistPointLine);
    TypePoint("200 150 0");
    EXPECT_EQ(sink.statuses.back(), "Укажите, пожалуйста Прямую или используйте диалог");
    Click(250, 497);  // just above the line
    ASSERT_EQ(sink.texts, std::vector<std::string>{"Дистанция=   50.000."});
    EXPECT_FALSE(GetLineBox()->IsWindowVisible());

    TypePoint("0 0 30");
    GetLineBox()->ClickDlgButton(CLineBox::IDC_TWO_POINTS);
    EXPECT_FALSE(GetLineBox()->IsWindowVisible());
    EXPECT_EQ(sink.statuses.back(), "Введите пожалуйста 1-ю Точку");
    TypePoint("0 0 0");
    EXPECT_EQ(sink.statuses.back(), "Введите пожалуйста 2-ю Точку");
    TypePoint("10 0 0");
    EXPECT_EQ(sink.texts, (std::vector<std::string>{"Дистанция=   50.000.", "Дистанция=   30.000."}));
}

// With a selection the totals are shown and the selection emptied; without
// one every click reports the figure under the cursor until Cancel.
TEST_F(Measure, FigureInfoOnTheSelectionOrOnPickedFigures)
{
    CLineFig* a = AddLine({CPoint3d(0, 100, 0), CPoint3d(1000, 100, 0)});
    CLineFig* b = AddLine({CPoint3d(0, 400, 0), CPoint3d(0, 2400, 0)});
    CLineFig* c = AddLine({CPoint3d(0, 0, 5), CPoint3d(0, 0, 505)});
    for (CLineFig* l : {a, b, c}) doc->m_Selection.AddFigure(l);
    ScriptBoxes(IDOK);
    Frame()->SendCommand(cmd::kFigureInfo);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], kHeader + " Число выбранных объектов= 3\r\nСуммарная длина  =   3.5м\r\n"
                                  " Суммарная площадь м.кв.=   0.0м\r\n");
    EXPECT_EQ(doc->GetNumSelection(), 0);

    shown.clear();
    a->m_Name = "Нижняя";
    Frame()->SendCommand(cmd::kFigureInfo);
    EXPECT_EQ(Status(), "Укажите объект, пожалуйста.");
    Click(500, 495);  // next to the first line
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].substr(0, kHeader.size()), kHeader);
    EXPECT_EQ(shown[0].find("  Информация на указанный объект\r\n"), kHeader.size());
    EXPECT_NE(shown[0].find("\r\nИмя=Нижняя\r\n"), std::string::npos);
    EXPECT_EQ(a->m_Flags & FIG_HIGHLIGHTED, 0u);
    EXPECT_EQ(Status(), "Укажите следующий объект, пожалуйста.");
    ScriptBoxes(IDCANCEL);
    Click(5, 100);  // next to the second line
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[1].find("ID=" + std::to_string(b->m_ID) + "\r\n"), std::string::npos);
    EXPECT_EQ(Status(), "Готово.");
    EXPECT_EQ(doc->work_function, nullptr);
}

TEST_F(Measure, SceneAndVolumeReports)
{
    // The new document's light sources count among the objects.
    const int before = doc->GetNumFigure(0);
    AddLine({CPoint3d(0, 0, 0), CPoint3d(2000, 0, 0)});
    ScriptBoxes(IDOK);
    Frame()->SendCommand(cmd::kReport);
    Frame()->SendCommand(cmd::kVolumeReport);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].substr(0, kHeader.size()), kHeader);
    EXPECT_NE(shown[0].find("\tВсего Объектов " + std::to_string(before + 1) + " \r\n\r\n"), std::string::npos);
    EXPECT_NE(shown[0].find("1- Ломаных.\r\n"), std::string::npos);
    EXPECT_NE(shown[0].find("Длина видимых линии=   2.0 m\r\n"), std::string::npos);
    EXPECT_EQ(shown[1], kHeader + "Площадь поверхности суммарная=    0.00 m2     0.00 dm2\r\n"
                                  "Вес суммарный=    0.00 kg \r\n"
                                  "Объем суммарный=    0.00 dm3     0.00 m3\r\n");
}

// Esc ends a measurement waiting for its input.
TEST_F(Measure, EscapeEndsTheCommand)
{
    MessageCapture sink;
    Frame()->SendCommand(cmd::kAnglePlanes);
    ASSERT_NE(doc->work_function, nullptr);
    Frame()->SendCommand(cmd::kStop);
    EXPECT_EQ(doc->work_function, nullptr);
    EXPECT_EQ(sink.statuses.back(), "Готово.");
    EXPECT_TRUE(sink.texts.empty());
}

// Every command is an entry of the "Информация" menu; the distance to a
// line waits for a view without perspective.
TEST_F(Measure, CommandsAreInTheMenu)
{
    const std::vector<UINT> ids = MenuCommandIds(128);
    ASSERT_FALSE(ids.empty());
    for (UINT id : {cmd::kDistPointLine, cmd::kDistPointPlane, cmd::kAngleLinePlane, cmd::kAnglePlanes,
                    cmd::kVolumeReport, cmd::kReport, cmd::kFigureInfo, cmd::kDistPoints, cmd::kAngleLines}) {
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
        EXPECT_TRUE(Frame()->IsCommandEnabled(id) || id == cmd::kFigureInfo) << id;
    }
    view->TogglePerspective();
    for (UINT id : {cmd::kDistPointLine, cmd::kDistPoints, cmd::kAngleLines})
        EXPECT_FALSE(Frame()->IsCommandEnabled(id)) << id;
    view->TogglePerspective();
    EXPECT_TRUE(Frame()->IsCommandEnabled(cmd::kDistPointLine));
}

// The distance between two points: each point is asked with its own prompt;
// Retry asks for the first point again, and the second keeps its last value
// until a new one is given.
TEST_F(Measure, DistanceBetweenPointsRetriesFromTheFirstPoint)
{
    MessageCapture sink;
    sink.answers = {IDRETRY, IDCANCEL};
    Frame()->SendCommand(cmd::kDistPoints);
    EXPECT_EQ(sink.statuses.back(), "Введите пожалуйста 1-ю Точку");
    TypePoint("0 0 0");
    EXPECT_EQ(sink.statuses.back(), "Введите пожалуйста 2-ю Точку");
    TypePoint("3 4 0");
    ASSERT_EQ(sink.texts, std::vector<std::string>{"Дистанция =     5.000"});
    ASSERT_NE(doc->work_function, nullptr);
    EXPECT_EQ(sink.statuses.back(), "Введите пожалуйста 1-ю Точку");
    TypePoint("300 4 0");
    EXPECT_EQ(sink.statuses.back(), "Введите пожалуйста 2-ю Точку");
    GetPoint3dBox()->ClickDlgButton(IDOK);
    EXPECT_EQ(sink.texts.back(), "Дистанция =   297.000");
    EXPECT_EQ(doc->work_function, nullptr);
}

// In work-plane mode the points are plan points of the 2D point box.
TEST_F(Measure, DistanceInWorkPlaneModeTakesPlanPoints)
{
    MessageCapture sink;
    sink.answers = {IDCANCEL};
    view->EnterPlaneMode();
    Frame()->SendCommand(cmd::kDistPoints);
    for (const char* text : {"10 10", "16 18"}) {
        CPoint2DBox* box = GetPoint2DBox();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->IsWindowVisible()) << text;
        EXPECT_FALSE(GetPoint3dBox() && GetPoint3dBox()->IsWindowVisible());
        box->SetDlgItemText(CPoint2DBox::IDC_POINT_TEXT, text);
        box->ClickDlgButton(IDOK);
    }
    EXPECT_EQ(sink.texts, std::vector<std::string>{"Дистанция =    10.000"});
    EXPECT_EQ(doc->work_function, nullptr);
    view->LeavePlaneMode();
}

// Two parallel or opposite lines, and lines at a right angle.
TEST_F(Measure, AngleBetweenLinesInDegreesMinutesSeconds)
{
    const struct {
        CPoint3d d1, d2;
        const char* text;
    } cases[] = {
        {{1, 0, 0}, {2, 0, 0}, "    0     0     0"},
        {{1, 0, 0}, {-1, 0, 0}, "  180     0     0"},
        {{0, 0, 1}, {0, 3, 0}, "   90     0     0"},
        {{1, 0, 0}, {1, 1, 0}, "   45     0     0"},
    };
    for (const auto& c : cases) EXPECT_EQ(AngleLinesText(c.d1, c.d2), c.text);
}

// A picked polyline against a typed plane: the largest distance, then each
// point's, and OK asks for the next curve while Cancel ends.
TEST_F(Measure, CurveDistancesFromAPlane)
{
    AddLine({CPoint3d(100, 100, 0), CPoint3d(300, 100, 0), CPoint3d(300, 160, 0)});
    ScriptBoxes(IDOK);
    Frame()->SendCommand(cmd::kCurveToPlane);
    EXPECT_EQ(Status(), "Укажите Линию, пожалуйста");
    Click(250, 500);
    TypePlane("0 1 0 -130");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Dist Max  =   30.00 \r\nPnt 1  dist=   30.00 \r\nPnt 2  dist=   30.00 \r\n"
                        "Pnt 3  dist=   30.00 \r\n");
    EXPECT_EQ(Status(), "Укажите Линию, пожалуйста");
    ScriptBoxes(IDCANCEL);
    Click(300, 470);
    TypePlane("1 0 0 0");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].substr(0, 22), "Dist Max  =  300.00 \r\n");
    EXPECT_EQ(doc->work_function, nullptr);
}

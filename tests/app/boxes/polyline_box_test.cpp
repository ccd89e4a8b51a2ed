// The polyline box in the running program without a display: a start point
// typed into the 2D point box, then clicks in the 3D view, each point by
// the box's pick mode; fixed lengths, taking points back, closing, single
// segments and the point at a distance along a picked line. The view looks
// straight down Z with the client pixel (x, y) at the world point
// (x, 600 - y, 0).
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/DirectionBox.h"
#include "app/boxes/Point2DBox.h"
#include "app/boxes/PolylineBox.h"
#include "app/boxes/ValueBoxes.h"
#include "curves/figures/linefig.h"
#include "document/undo.h"
#include "support/dialog_templates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

class PolylineBox : public AppViewTest {
protected:
    void TearDown() override
    {
        SetDistBoxScript(nullptr);
        SetModalBoxScript(nullptr);
        if (CPolylineBox* box = GetPolylineBox()) box->Release();
        AppViewTest::TearDown();
    }
    CMainFrame* Frame() { return app->GetMainFrame(); }
    int Steps() { return doc->GetUndo()->GetNumSteps(); }
    void TypeStart(const char* text)
    {
        CPoint2DBox* box = GetPoint2DBox();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->IsWindowVisible());
        box->SetDlgItemText(CPoint2DBox::IDC_POINT_TEXT, text);
        box->ClickDlgButton(IDOK);
    }
    // Starts the command, types the start point and takes clicks as the
    // cursor points.
    CPolylineBox* Start(UINT command, const char* start)
    {
        Frame()->SendCommand(command);
        TypeStart(start);
        CPolylineBox* box = GetPolylineBox();
        EXPECT_NE(box, nullptr);
        if (!box) return nullptr;
        EXPECT_TRUE(box->IsWindowVisible());
        box->ClickDlgButton(CPolylineBox::IDC_MODE_CURSOR);
        return box;
    }
    std::vector<CLineFig*> Polylines()
    {
        std::vector<CLineFig*> out;
        for (INT_PTR i = 0; i < doc->m_Figures.GetSize(); ++i)
            if (auto* l = dynamic_cast<CLineFig*>(doc->FigureAt(i))) out.push_back(l);
        return out;
    }
    void ExpectPoints(CLineFig* line, const std::vector<CPoint3d>& want, const std::string& what)
    {
        ASSERT_NE(line, nullptr) << what;
        ASSERT_EQ(line->np(), static_cast<int>(want.size())) << what;
        for (size_t i = 0; i < want.size(); ++i) {
            const CPoint3d& p = *line->GetPoint(static_cast<int>(i));
            EXPECT_NEAR(p.x, want[i].x, 1e-6) << what << " point " << i;
            EXPECT_NEAR(p.y, want[i].y, 1e-6) << what << " point " << i;
            EXPECT_NEAR(p.z, want[i].z, 1e-6) << what << " point " << i;
        }
    }
};

TEST_F(PolylineBox, BoxMatchesItsTemplate)
{
    CPolylineBox box;
    ExpectMatchesTemplate(box, "Моделирование Линии",
                          {CPolylineBox::IDC_CLOSE, CPolylineBox::IDC_BACK, CPolylineBox::IDC_DISTANCE,
                           CPolylineBox::IDC_FINISH, CPolylineBox::IDC_MODE_CROSSING});
}

TEST_F(PolylineBox, AnAngleToAnAxisHoldsTheNextSegment)
{
    CAngleBox angleBox;
    ExpectMatchesTemplate(angleBox, "    Угол наклона прямой", {CAngleBox::IDC_AXIS_Y, IDOK, IDCANCEL});
    const double degree = std::numbers::pi / 180;
    const struct {
        UINT axis;
        double want;  // the segment's angle to X
    } cases[] = {{CAngleBox::IDC_AXIS_X, 30.25 * degree}, {CAngleBox::IDC_AXIS_Y, 59.75 * degree}};
    for (const auto& c : cases) {
        SetModalBoxScript([&](CDialog& box) -> INT_PTR {
            box.SetDlgItemText(CAngleBox::IDC_ANGLE, "30 15");
            box.ClickDlgButton(c.axis);
            box.ClickDlgButton(IDOK);
            return box.m_nModalResult;
        });
        Frame()->SendCommand(cmd::kPolyline2d);
        // Away from the world axes, which the snap would cross otherwise.
        TypeStart("450 450");
        CPolylineBox* box = GetPolylineBox();
        ASSERT_NE(box, nullptr);
        box->ClickDlgButton(CPolylineBox::IDC_MODE_AUTO);
        box->ClickDlgButton(CPolylineBox::IDC_ANGLE);
        Click(700, 100);  // off the ray: the point lands on it
        ASSERT_FALSE(Polylines().empty()) << c.axis;
        CLineFig* line = Polylines().back();
        ASSERT_EQ(line->np(), 2);
        const CPoint3d d = *line->GetPoint(1) - *line->GetPoint(0);
        EXPECT_NEAR(std::atan2(d.y, d.x), c.want, 1e-9) << c.axis;
        box->ClickDlgButton(CPolylineBox::IDC_FINISH);
    }
}

TEST_F(PolylineBox, TheSecondPointAddsThePolylineAsOneStepAndBackTakesPointsAway)
{
    const int steps = Steps();
    CPolylineBox* box = Start(cmd::kPolyline2d, "100 100");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(Polylines().empty());
    Click(300, 500);
    ASSERT_EQ(Polylines().size(), 1u);
    CLineFig* line = Polylines()[0];
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(line->CFigure::m_Color, CPolylineBox::kPolylineColour);
    Click(300, 300);
    Click(300, 300);  // the same point again adds nothing
    ExpectPoints(line, {CPoint3d(100, 100, 0), CPoint3d(300, 100, 0), CPoint3d(300, 300, 0)}, "drawn");
    EXPECT_EQ(Steps(), steps + 1);
    box->ClickDlgButton(CPolylineBox::IDC_BACK);
    ExpectPoints(line, {CPoint3d(100, 100, 0), CPoint3d(300, 100, 0)}, "one back");
    // The next click goes on from the new last point.
    Click(100, 300);
    ExpectPoints(line, {CPoint3d(100, 100, 0), CPoint3d(300, 100, 0), CPoint3d(100, 300, 0)}, "on again");
    box->ClickDlgButton(CPolylineBox::IDC_BACK);
    box->ClickDlgButton(CPolylineBox::IDC_BACK);
    // Back to one point: the polyline and its step are gone, the input ends.
    EXPECT_TRUE(Polylines().empty());
    EXPECT_EQ(Steps(), steps);
    EXPECT_FALSE(box->IsWindowVisible());
    EXPECT_EQ(Status(), "Готово.");
}

// The tracking marks and lines gathered while a line is drawn leave the
// view with its input, however it ends.
TEST_F(PolylineBox, TrackingLinesEndWithTheInput)
{
    for (UINT button : {CPolylineBox::IDC_FINISH, static_cast<UINT>(IDOK), CPolylineBox::IDC_CLOSE}) {
        SCOPED_TRACE(button);
        CPolylineBox* box = Start(cmd::kPolyline2d, "100 100");
        ASSERT_NE(box, nullptr);
        Click(300, 500);
        Click(300, 300);
        EXPECT_EQ(view->AddTrackingMark(CPoint3d(500, 150, 0)), 0);
        LINE_2P slanted;
        ASSERT_EQ(slanted.Set(CPoint3d(400, 100, 0), CPoint3d(500, 200, 0)), 0);
        EXPECT_EQ(view->AddTrackingLine(slanted), 0);
        std::vector<CView3dPicker::Segment> lines, crosshairs;
        view->GetTrackingOverlays(lines, crosshairs);
        ASSERT_FALSE(lines.empty());
        ASSERT_FALSE(crosshairs.empty());
        box->ClickDlgButton(button);
        EXPECT_EQ(doc->work_function, nullptr);
        view->GetTrackingOverlays(lines, crosshairs);
        EXPECT_TRUE(lines.empty());
        EXPECT_TRUE(crosshairs.empty());
    }
}

TEST_F(PolylineBox, AFixedLengthShortensTheSegmentTowardsTheClick)
{
    CPolylineBox* box = Start(cmd::kPolyline2d, "0 100");
    ASSERT_NE(box, nullptr);
    // As typed: the edit's change reaches the box.
    box->SetDlgItemText(CPolylineBox::IDC_LENGTH, "50");
    box->OnControlChange(CPolylineBox::IDC_LENGTH);
    EXPECT_EQ(box->IsDlgButtonChecked(CPolylineBox::IDC_FIXED), 1);
    Click(200, 500);  // 200 to the right
    ExpectPoints(Polylines().at(0), {CPoint3d(0, 100, 0), CPoint3d(50, 100, 0)}, "fixed");
    box->SetDlgItemText(CPolylineBox::IDC_LENGTH, "0");
    box->OnControlChange(CPolylineBox::IDC_LENGTH);
    EXPECT_EQ(box->IsDlgButtonChecked(CPolylineBox::IDC_FIXED), 0);
    Click(50, 400);
    ExpectPoints(Polylines().at(0), {CPoint3d(0, 100, 0), CPoint3d(50, 100, 0), CPoint3d(50, 200, 0)}, "free");
}

TEST_F(PolylineBox, CloseEndsTheCommandWithAClosedPolyline)
{
    CPolylineBox* box = Start(cmd::kPolyline2d, "100 100");
    ASSERT_NE(box, nullptr);
    Click(300, 500);
    Click(300, 300);
    box->ClickDlgButton(CPolylineBox::IDC_CLOSE);
    ExpectPoints(Polylines().at(0),
                 {CPoint3d(100, 100, 0), CPoint3d(300, 100, 0), CPoint3d(300, 300, 0), CPoint3d(100, 100, 0)},
                 "closed");
    EXPECT_FALSE(box->IsWindowVisible());
    EXPECT_EQ(Status(), "Готово.");
    // The command is over: a click adds nothing.
    Click(400, 200);
    EXPECT_EQ(Polylines().at(0)->np(), 4);
}

TEST_F(PolylineBox, SegmentsEachStartANewPolyline)
{
    const int steps = Steps();
    CPolylineBox* box = Start(cmd::kSegments2d, "0 0");
    ASSERT_NE(box, nullptr);
    Click(100, 600);
    // The next segment starts with a new start point.
    TypeStart("0 50");
    Click(100, 550);
    const std::vector<CLineFig*> lines = Polylines();
    ASSERT_EQ(lines.size(), 2u);
    ExpectPoints(lines[0], {CPoint3d(0, 0, 0), CPoint3d(100, 0, 0)}, "first");
    ExpectPoints(lines[1], {CPoint3d(0, 50, 0), CPoint3d(100, 50, 0)}, "second");
    EXPECT_EQ(lines[0]->CFigure::m_Color, CPolylineBox::kSegmentColour);
    EXPECT_EQ(Steps(), steps + 2);
}

TEST_F(PolylineBox, APointAtADistanceFromAPickedPointAlongAPickedLine)
{
    // A vertical guide line from (400, 100) to (400, 300).
    AddLine({CPoint3d(400, 100, 0), CPoint3d(400, 300, 0)});
    std::vector<std::string> offered;
    SetDistBoxScript([&](CDistBox& d) -> INT_PTR {
        offered.push_back(d.m_Text.GetString());
        d.m_Text = "30";
        return IDOK;
    });
    CPolylineBox* box = Start(cmd::kPolyline2d, "100 100");
    ASSERT_NE(box, nullptr);
    box->ClickDlgButton(CPolylineBox::IDC_DISTANCE);
    EXPECT_EQ(Status(), "Укажите точку курсором мыши, пожалуйста.");
    Click(402, 502);  // the guide's lower end
    EXPECT_EQ(Status(), "Укажите Прямую, пожалуйста");
    Click(400, 250);  // on the guide, below its upper end: upwards
    ExpectPoints(Polylines().at(1), {CPoint3d(100, 100, 0), CPoint3d(400, 130, 0)}, "at the distance");
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0], "10");
    // The drawing goes on from there.
    EXPECT_TRUE(box->IsWindowVisible());
    Click(100, 470);
    EXPECT_EQ(Polylines().at(1)->np(), 3);
}

}  // namespace

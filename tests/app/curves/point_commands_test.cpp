// The point commands in the running program without a display: points
// clicked, measured from a start point along a picked line or curve, the
// nearest point of a curve and typed coordinates; each point one undo step.
// The view looks straight down Z with the client pixel (x, y) at the world
// point (x, 600 - y, 0).
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/DirectionBox.h"
#include "app/boxes/Point2DBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/curves/PointCommands.h"
#include "curves/figures/apoint3d.h"
#include "curves/figures/linefig.h"
#include "document/undo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class PointCommands : public AppViewTest {
protected:
    void TearDown() override
    {
        SetDistBoxScript(nullptr);
        SetModalBoxScript(nullptr);
        AppViewTest::TearDown();
    }
    CMainFrame* Frame() { return app->GetMainFrame(); }
    int Steps() { return doc->GetUndo()->GetNumSteps(); }
    std::vector<CAPoint3d*> Points()
    {
        std::vector<CAPoint3d*> out;
        for (INT_PTR i = 0; i < doc->m_Figures.GetSize(); ++i)
            if (auto* p = dynamic_cast<CAPoint3d*>(doc->FigureAt(i))) out.push_back(p);
        return out;
    }
    void ExpectLastPoint(const CPoint3d& want, const std::string& what)
    {
        const std::vector<CAPoint3d*> points = Points();
        ASSERT_FALSE(points.empty()) << what;
        const CPoint3d& got = points.back()->m_Point;
        EXPECT_NEAR(got.x, want.x, 1e-6) << what;
        EXPECT_NEAR(got.y, want.y, 1e-6) << what;
        EXPECT_NEAR(got.z, want.z, 1e-6) << what;
    }
    // Types the start point into the 2D point box.
    void TypeStart(const char* text)
    {
        CPoint2DBox* box = GetPoint2DBox();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->IsWindowVisible());
        box->SetDlgItemText(CPoint2DBox::IDC_POINT_TEXT, text);
        box->ClickDlgButton(IDOK);
    }
    // Every distance box answers with the text (OK) or cancels (null); the
    // texts it offered are collected.
    void AnswerDistance(const char* text)
    {
        SetDistBoxScript([this, text](CDistBox& box) -> INT_PTR {
            offered.push_back(box.m_Text.GetString());
            if (!text) return IDCANCEL;
            box.m_Text = text;
            return IDOK;
        });
    }
    std::vector<std::string> offered;
};

TEST_F(PointCommands, EachClickPutsAPointAndEachPointIsOneStep)
{
    EXPECT_TRUE(Frame()->IsCommandEnabled(cmd::kPointFree));
    const int steps = Steps();
    Frame()->SendCommand(cmd::kPointFree);
    EXPECT_EQ(Status(), "Просто поставьте точку, нажав левую кнопку мыши .");
    Click(200, 300);
    Click(250, 100);
    ASSERT_EQ(Points().size(), 2u);
    EXPECT_EQ(Points()[0]->m_Point, CPoint3d(200, 300, 0));
    EXPECT_EQ(Points()[1]->m_Point, CPoint3d(250, 500, 0));
    EXPECT_EQ(Points()[1]->m_Name, CString("Point ") + std::to_string(Points()[1]->m_ID).c_str());
    EXPECT_EQ(Steps(), steps + 2);
    EXPECT_EQ(doc->CountPoints(), 2);
    doc->GetUndo()->Undo();
    EXPECT_EQ(Points().size(), 1u);
    // Repeat starts the command again.
    view->OnKeyDown(VK_ESCAPE, 1, 0);
    doc->RunRepeat();
    Click(10, 590);
    ExpectLastPoint(CPoint3d(10, 10, 0), "repeated");
}

TEST_F(PointCommands, AlongALineFromAStartPoint)
{
    AddLine({CPoint3d(100, 300, 0), CPoint3d(300, 300, 0)});
    const struct {
        const char* distance;
        CPoint3d want;
    } cases[] = {
        {"0", CPoint3d(50, 50, 0)},     // on the start point
        {"25", CPoint3d(75, 50, 0)},    // along the line's direction
        {"-20", CPoint3d(30, 50, 0)},   // the other way
    };
    for (const auto& c : cases) {
        AnswerDistance(c.distance);
        const int steps = Steps();
        Frame()->SendCommand(cmd::kPointAlongLine);
        TypeStart("50 50");
        EXPECT_EQ(Status(), "Укажите Прямую, пожалуйста");
        Click(200, 300);
        ExpectLastPoint(c.want, c.distance);
        EXPECT_EQ(Steps(), steps + 1) << c.distance;
        // The command starts again with the point box.
        EXPECT_TRUE(GetPoint2DBox()->IsWindowVisible()) << c.distance;
    }
    // The box offers 10 first and the last accepted distance afterwards.
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(offered[0], "10");
    EXPECT_EQ(offered[1], "0");
    EXPECT_EQ(offered[2], "25");
    // Cancel adds nothing and keeps the last text.
    AnswerDistance(nullptr);
    const size_t before = Points().size();
    TypeStart("50 50");
    Click(200, 300);
    EXPECT_EQ(Points().size(), before);
    EXPECT_STREQ(PointAlongLineText(), "-20");
}

TEST_F(PointCommands, AlongACurveWalksItsSegmentsAndPastItsEnd)
{
    // 200 along X, then 200 down: 400 long.
    AddLine({CPoint3d(100, 300, 0), CPoint3d(300, 300, 0), CPoint3d(300, 100, 0)});
    const struct {
        const char* start;
        const char* distance;
        CPoint3d want;
    } cases[] = {
        {"100 300", "250", CPoint3d(300, 250, 0)},
        {"100 300", "500", CPoint3d(300, 0, 0)},   // on the last segment's extension
        {"200 320", "50", CPoint3d(250, 300, 0)},  // from the start point's foot
    };
    for (const auto& c : cases) {
        AnswerDistance(c.distance);
        Frame()->SendCommand(cmd::kPointAlongContour);
        TypeStart(c.start);
        EXPECT_EQ(Status(), "Укажите Линию, пожалуйста");
        Click(150, 300);
        ExpectLastPoint(c.want, std::string(c.start) + " + " + c.distance);
    }
}

TEST_F(PointCommands, NearestPointOfACurveEndsTheCommand)
{
    AddLine({CPoint3d(100, 300, 0), CPoint3d(300, 300, 0)});
    const int steps = Steps();
    Frame()->SendCommand(cmd::kPointNearest);
    TypeStart("180 420");
    Click(120, 300);
    ExpectLastPoint(CPoint3d(180, 300, 0), "nearest");
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_FALSE(GetPoint2DBox()->IsWindowVisible());
    // A further click adds nothing.
    Click(120, 300);
    EXPECT_EQ(Points().size(), 1u);
}

TEST_F(PointCommands, CrossingOfTwoCurvesAndTheCopyOfAPickedPoint)
{
    AddLine({CPoint3d(100, 300, 0), CPoint3d(300, 300, 0)});
    AddLine({CPoint3d(200, 200, 0), CPoint3d(200, 400, 0)});
    Frame()->SendCommand(cmd::kPointCrossing);
    Click(195, 305);
    ExpectLastPoint(CPoint3d(200, 300, 0), "crossing");
    CmdPointCopy(doc);
    Click(295, 305);
    ExpectLastPoint(CPoint3d(300, 300, 0), "copied knot");
    // The extremum command finds none on a polyline and adds nothing.
    const size_t before = Points().size();
    Frame()->SendCommand(cmd::kPointExtremum);
    Click(150, 300);
    EXPECT_EQ(Points().size(), before);
}

TEST_F(PointCommands, TypedCoordinatesAreOfferedAgain)
{
    std::vector<std::string> texts;
    const char* answer = "1 2 3";
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        texts.push_back(box.GetDlgItemText(CValueBox::IDC_VALUE).GetString());
        box.SetDlgItemText(CValueBox::IDC_VALUE, answer);
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    Frame()->SendCommand(cmd::kPointTyped);
    ExpectLastPoint(CPoint3d(1, 2, 3), "typed");
    answer = "7 8";
    Frame()->SendCommand(cmd::kPointTyped2);
    ExpectLastPoint(CPoint3d(7, 8, 0), "typed again");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "50 50");
    EXPECT_EQ(texts[1], "1 2 3");
}

TEST_F(PointCommands, PointsSaveAndLoadWithTheDocument)
{
    Frame()->SendCommand(cmd::kPointFree);
    Click(200, 300);
    view->OnKeyDown(VK_ESCAPE, 1, 0);
    const auto path = (dir / "points.wrk").string();
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    ASSERT_EQ(Points().size(), 1u);
    EXPECT_EQ(Points()[0]->m_Point, CPoint3d(200, 300, 0));
    EXPECT_EQ(Points()[0]->m_Type, FIG_TYPE_POINT);
}

}  // namespace

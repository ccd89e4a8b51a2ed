// The circle and conic commands in the running program without a display:
// points typed into the 2D point box, lines and circles picked by clicks,
// radii answered through the scripted radius box. Each figure is one undo
// step and the command starts again after it. The view looks straight down
// Z with the client pixel (x, y) at the world point (x, 600 - y, 0).
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/DirectionBox.h"
#include "app/boxes/Point2DBox.h"
#include "app/boxes/RectangleBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/curves/CircleCommands.h"
#include "app/shell/CommandIds.h"
#include "curves/figures/circle3d.h"
#include "curves/figures/conic.h"
#include "curves/figures/cubspline.h"
#include "curves/figures/linefig.h"
#include "document/undo.h"
#include "geometry/geomfunc.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class CircleCommands : public AppViewTest {
protected:
    void TearDown() override
    {
        SetDistBoxScript(nullptr);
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
    // Every radius box answers with the text; the texts offered are kept.
    void AnswerRadius(const char* text)
    {
        SetModalBoxScript([this, text](CDialog& d) -> INT_PTR {
            CString* edit = nullptr;
            if (auto* box = dynamic_cast<CRadiusBox*>(&d)) edit = &box->m_Text;
            if (!edit) return IDCANCEL;
            offered.push_back(edit->GetString());
            if (!text) return IDCANCEL;
            *edit = text;
            return IDOK;
        });
    }
    void ExpectCircle(CCircle3D* c, double x, double y, double r, const std::string& what)
    {
        ASSERT_NE(c, nullptr) << what;
        EXPECT_NEAR(c->Center().x, x, 1e-6) << what;
        EXPECT_NEAR(c->Center().y, y, 1e-6) << what;
        EXPECT_NEAR(c->Radius(), r, 1e-6) << what;
    }
    void ExpectNearPoint(const CPoint3d& a, const CPoint3d& b)
    {
        EXPECT_NEAR(a.x, b.x, 1e-9);
        EXPECT_NEAR(a.y, b.y, 1e-9);
        EXPECT_NEAR(a.z, b.z, 1e-9);
    }
    CCircle3D* LastCircle()
    {
        auto all = All<CCircle3D>();
        return all.empty() ? nullptr : all.back();
    }
    std::vector<std::string> offered;
};

// Three typed points make the circle through them, one undo step each; the
// command then asks again; collinear points add nothing; Undo removes the
// circle; Esc ends the command.
TEST_F(CircleCommands, ThroughThreePointsAndByCentre)
{
    const int steps = Steps();
    Frame()->SendCommand(cmd::kCircleBy3Points);
    Type2D("0 0");
    Type2D("100 0");
    Type2D("50 50");
    ASSERT_EQ(All<CCircle3D>().size(), 1u);
    ExpectCircle(LastCircle(), 50, 0, 50, "three points");
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_TRUE(GetPoint2DBox()->IsWindowVisible());  // asks for the next circle

    Type2D("0 0");
    Type2D("10 10");
    Type2D("20 20");
    EXPECT_EQ(All<CCircle3D>().size(), 1u) << "collinear points make no circle";
    EXPECT_EQ(Steps(), steps + 1);
    view->OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(doc->work_function, nullptr);

    doc->GetUndo()->Undo();
    EXPECT_TRUE(All<CCircle3D>().empty());

    Frame()->SendCommand(cmd::kCircleByCentre);
    Type2D("10 20");
    Type2D("13 24");
    ExpectCircle(LastCircle(), 10, 20, 5, "centre and point");
    // Repeat runs the same command again.
    view->OnKeyDown(VK_ESCAPE, 1, 0);
    Frame()->SendCommand(cmd::kRepeat);
    Type2D("0 0");
    Type2D("0 7");
    ExpectCircle(LastCircle(), 0, 0, 7, "repeated");
}

TEST_F(CircleCommands, ConicThroughThreePoints)
{
    Frame()->SendCommand(cmd::kConicBy3Points);
    EXPECT_EQ(Status(), "Введите, пожалуйста точку А.");
    Type2D("0 0");
    EXPECT_EQ(Status(), "Введите, пожалуйста точку Б.");
    Type2D("50 100");
    EXPECT_EQ(Status(), "Введите, пожалуйста точку С.");
    Type2D("100 0");
    auto conics = All<CConic>();
    ASSERT_EQ(conics.size(), 1u);
    EXPECT_EQ(conics[0]->m_f, 0.5);
    CPoint3d mid;
    ASSERT_EQ(conics[0]->PointAt(0.5, mid), 0);
    EXPECT_NEAR(mid.x, 50, 1e-9);
    EXPECT_NEAR(mid.y, 50, 1e-9);
    EXPECT_EQ(Status(), "Введите, пожалуйста точку А.");  // started again
    doc->GetUndo()->Undo();
    EXPECT_TRUE(All<CConic>().empty());
}

// The sizes box at an anchor: equal sizes make a circle of half the size,
// with the centre lines asked for, all one undo step; a corner anchor puts
// the anchor at the lower left of the box.
TEST_F(CircleCommands, CircleOfTypedSizeWithCentreLines)
{
    SetModalBoxScript([](CDialog& d) -> INT_PTR {
        auto* box = dynamic_cast<CRectangleBox*>(&d);
        if (!box) return IDCANCEL;
        box->m_Text = "40";
        box->m_AxisX = box->m_AxisY = TRUE;
        box->m_Anchor = CRectangleBox::ANCHOR_CORNER;
        return IDOK;
    });
    const int steps = Steps();
    Frame()->SendCommand(cmd::kCircleOrEllipse);
    EXPECT_EQ(Status(), "Введите пожалуйста Точку привязки.");
    Type2D("100 100");
    ExpectCircle(LastCircle(), 120, 120, 20, "corner anchor");
    EXPECT_EQ(All<CLineFig>().size(), 2u);
    EXPECT_EQ(Steps(), steps + 1);
    doc->GetUndo()->Undo();
    EXPECT_TRUE(All<CCircle3D>().empty());
    EXPECT_TRUE(All<CLineFig>().empty());
}

// Two circles picked from outside give the circle touching both from
// outside, on the side of the centre line where the cursor was at the second
// pick; picked from inside, touching from inside.
TEST_F(CircleCommands, TangentToTwoCirclesChoosesByCursor)
{
    ASSERT_TRUE(AddBuiltFigure(doc, new CCircle3D(CPoint3d(200, 300, 0), 50.0)));
    ASSERT_TRUE(AddBuiltFigure(doc, new CCircle3D(CPoint3d(400, 300, 0), 50.0)));
    AnswerRadius("60");
    struct Case {
        int x1, y1, x2, y2;  // the two clicks (client pixels)
        double cx, cy, r;
        const char* what;
    } cases[] = {
        // Outside both, above the centre line: centre (300, 300 + sqrt(110^2 - 100^2)).
        {200, 245, 400, 245, 300, 300 + std::sqrt(110.0 * 110 - 100.0 * 100), 60, "above"},
        {200, 355, 400, 355, 300, 300 - std::sqrt(110.0 * 110 - 100.0 * 100), 60, "below"},
    };
    for (const Case& c : cases) {
        Frame()->SendCommand(cmd::kCircleTangentToCircles);
        EXPECT_EQ(Status(), "Укажите 1-ю окружность, пожалуйста.");
        Click(c.x1, c.y1);
        EXPECT_EQ(Status(), "Укажите 2-ю Окружность, пожалуйста.");
        Click(c.x2, c.y2);
        ExpectCircle(LastCircle(), c.cx, c.cy, c.r, c.what);
        EXPECT_EQ(Status(), "Укажите 1-ю окружность, пожалуйста.") << c.what;
        view->OnKeyDown(VK_ESCAPE, 1, 0);
        doc->GetUndo()->Undo();
    }
    EXPECT_EQ(offered.front(), "10");

    // Picked from inside the first: the new circle touches it from inside
    // (its centre |50 - 160| = 110 from the first centre, 50 + 160 from the
    // second).
    AnswerRadius("160");
    Frame()->SendCommand(cmd::kCircleTangentToCircles);
    Click(200, 255);  // world (200, 345): inside the first circle, near its edge
    Click(400, 245);
    CCircle3D* made = LastCircle();
    ASSERT_NE(made, nullptr);
    EXPECT_NEAR(Distance2d(made->Center().x, made->Center().y, 200, 300), 110, 1e-6);
    EXPECT_NEAR(Distance2d(made->Center().x, made->Center().y, 400, 300), 210, 1e-6);
    EXPECT_GT(made->Center().y, 300);
}

// Two crossing lines: the circle lies in the quadrant where the cursor was
// at the two picks; the picked lines stay where they were.
TEST_F(CircleCommands, TangentToTwoLinesChoosesTheQuadrant)
{
    CLineFig* h = AddLine({CPoint3d(100, 300, 0), CPoint3d(500, 300, 0)});
    CLineFig* v = AddLine({CPoint3d(300, 100, 0), CPoint3d(300, 500, 0)});
    AnswerRadius("20");
    struct Case {
        int x1, y1, x2, y2;
        double cx, cy;
    } cases[] = {
        {150, 295, 305, 450, 320, 320},  // above the horizontal, right of the vertical
        {150, 305, 295, 450, 280, 280},  // below, left
    };
    for (const Case& c : cases) {
        Frame()->SendCommand(cmd::kCircleTangentToLines);
        Click(c.x1, c.y1);
        Click(c.x2, c.y2);
        ExpectCircle(LastCircle(), c.cx, c.cy, 20, "quadrant");
        view->OnKeyDown(VK_ESCAPE, 1, 0);
    }
    EXPECT_EQ(*h->CLinePoints::GetPoint(0), CPoint3d(100, 300, 0));
    EXPECT_EQ(*v->CLinePoints::GetPoint(1), CPoint3d(300, 500, 0));
}

TEST_F(CircleCommands, AtDistancesAndTangentToLineAndCircle)
{
    AddLine({CPoint3d(100, 300, 0), CPoint3d(500, 300, 0)});
    AddLine({CPoint3d(300, 100, 0), CPoint3d(300, 500, 0)});
    SetDistBoxScript([](CDistBox& box) -> INT_PTR {
        box.m_Text = "30";
        return IDOK;
    });
    AnswerRadius("5");
    Frame()->SendCommand(cmd::kCircleAtDistances);
    Click(150, 295);  // above the horizontal line
    Click(295, 450);  // left of the vertical one
    ExpectCircle(LastCircle(), 270, 330, 5, "at distances");
    view->OnKeyDown(VK_ESCAPE, 1, 0);

    // The circle of radius 20 touching the line y = 300 from above and the
    // circle of radius 5 at (270, 330) from outside, nearer the cursor.
    AnswerRadius("20");
    Frame()->SendCommand(cmd::kCircleTangentToCircleAndLine);
    EXPECT_EQ(Status(), "Укажите Прямую, пожалуйста");
    Click(450, 295);
    Click(276, 270);  // world (276, 330): on the circle's right
    CCircle3D* made = LastCircle();
    ASSERT_NE(made, nullptr);
    EXPECT_NEAR(made->Center().y, 320, 1e-6);
    EXPECT_NEAR(Distance2d(made->Center().x, made->Center().y, 270, 330), 25, 1e-6);
    EXPECT_GT(made->Center().x, 270);
}

// The radius box of a circle refuses text that is no number and leaves the
// circle; a number is one undo step.
TEST_F(CircleCommands, RadiusBoxRefusesTextThatIsNoNumber)
{
    auto* c = new CCircle3D(CPoint3d(200, 300, 0), 50.0);
    ASSERT_TRUE(AddBuiltFigure(doc, c));
    MessageCapture messages;
    for (const char* bad : {"abc", "", "0", "-3", "12x"}) {
        AnswerRadius(bad);
        c->EditProperties();
        EXPECT_EQ(c->Radius(), 50.0) << bad;
    }
    EXPECT_EQ(messages.texts.size(), 5u);
    const int steps = Steps();
    AnswerRadius("25.5");
    c->EditProperties();
    EXPECT_EQ(c->Radius(), 25.5);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(offered.back(), " 50.00");
    // Undo puts the old circle back in its place.
    doc->GetUndo()->Undo();
    ASSERT_EQ(All<CCircle3D>().size(), 1u);
    EXPECT_EQ(All<CCircle3D>()[0]->Radius(), 50.0);
}

// The conic box writes nothing when f is refused, not even the points; an
// accepted box is one undo step.
TEST_F(CircleCommands, ConicBoxRefusesAFactorOutsideZeroToOne)
{
    auto* k = new CConic(CPoint3d(0, 0, 0), CPoint3d(50, 100, 0), CPoint3d(100, 0, 0), 0.5);
    ASSERT_TRUE(AddBuiltFigure(doc, k));
    std::string f;
    std::vector<std::string> shown;
    SetModalBoxScript([&](CDialog& d) -> INT_PTR {
        auto* box = dynamic_cast<CConicBox*>(&d);
        if (!box) return IDCANCEL;
        shown.push_back(std::string(box->m_PA.GetString()) + "|" + box->m_F.GetString());
        box->m_PA = "7 7 7";
        box->m_F = f.c_str();
        return IDOK;
    });
    MessageCapture messages;
    const int steps = Steps();
    for (const char* bad : {"1", "0", "-0.5", "x", "", "1.5"}) {
        f = bad;
        k->EditProperties();
        EXPECT_EQ(k->m_PA, CPoint3d(0, 0, 0)) << bad;
        EXPECT_EQ(k->m_f, 0.5) << bad;
    }
    EXPECT_TRUE(messages.Saw("0>f<1!"));
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(shown.front(), "  0.0000   0.0000   0.0000 |0.5000000");
    f = "0.25";
    k->EditProperties();
    EXPECT_EQ(k->m_PA, CPoint3d(7, 7, 7));
    EXPECT_EQ(k->m_f, 0.25);
    EXPECT_EQ(Steps(), steps + 1);
}

// The spline command: points from the 3D point box, the figure made at the
// second point and refitted at each further one, one undo step in all.
TEST_F(CircleCommands, SplineThroughTypedPoints)
{
    const int steps = Steps();
    Frame()->SendCommand(cmd::kSplineByPoints);
    TypePoint("0 0 0");
    TypePoint("100 0 0");
    ASSERT_EQ(All<CCubSpline>().size(), 1u);
    TypePoint("200 50 0");
    TypePoint("300 0 10");
    CCubSpline* s = All<CCubSpline>()[0];
    EXPECT_EQ(s->NodeCount(), 4);
    ExpectNearPoint(s->Nodes()[3], CPoint3d(300, 0, 10));
    EXPECT_EQ(Steps(), steps + 1);
    view->OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(doc->work_function, nullptr);
    doc->GetUndo()->Undo();
    EXPECT_TRUE(All<CCubSpline>().empty());
    // Repeat starts a new one.
    Frame()->SendCommand(cmd::kRepeat);
    TypePoint("0 0 0");
    TypePoint("0 100 0");
    EXPECT_EQ(All<CCubSpline>().size(), 1u);
}

// Typed point by point, the spline is the curve made from all its points at
// once: the same nodes, tangents and lengths, so it is as smooth.
TEST_F(CircleCommands, TypedSplineIsTheCurveThroughAllItsPoints)
{
    const CPoint3d pts[] = {{2000, 0, 0}, {2500, 500, 0}, {3000, 0, 0}, {3500, 500, 0}};
    Frame()->SendCommand(cmd::kSplineByPoints);
    for (const char* typed : {"2000 0 0", "2500 500 0", "3000 0 0", "3500 500 0"}) TypePoint(typed);
    ASSERT_EQ(All<CCubSpline>().size(), 1u);
    const CCubSpline* typed = All<CCubSpline>()[0];
    const CCubSpline whole(pts, 4);
    ASSERT_EQ(typed->NodeCount(), 4);
    for (int i = 0; i < 4; ++i) {
        ExpectNearPoint(typed->Nodes()[i], whole.Nodes()[i]);
        ExpectNearPoint(typed->Nodes()[i].Tangent(), whole.Nodes()[i].Tangent());
        EXPECT_NEAR(typed->Nodes()[i].s, whole.Nodes()[i].s, 1e-9);
    }
    view->OnKeyDown(VK_ESCAPE, 1, 0);
}

// "To Spline" replaces the selected polylines by splines through their
// vertices, as one undo step; without a selection it converts the polyline
// clicked.
TEST_F(CircleCommands, ToSplineReplacesPolylines)
{
    CLineFig* a = AddLine({CPoint3d(100, 100, 0), CPoint3d(200, 150, 0), CPoint3d(300, 100, 0)});
    CLineFig* b = AddLine({CPoint3d(100, 400, 0), CPoint3d(100.005, 400, 0), CPoint3d(300, 400, 0)});
    doc->m_Selection.AddFigure(a);
    doc->m_Selection.AddFigure(b);
    const int steps = Steps();
    Frame()->SendCommand(cmd::kToSpline);
    EXPECT_TRUE(All<CLineFig>().empty());
    auto splines = All<CCubSpline>();
    ASSERT_EQ(splines.size(), 2u);
    EXPECT_EQ(splines[0]->NodeCount(), 3);
    EXPECT_EQ(splines[1]->NodeCount(), 2);  // the short segment is dropped
    ExpectNearPoint(splines[0]->Nodes()[1], CPoint3d(200, 150, 0));
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(doc->GetNumSelection(), 0);
    doc->GetUndo()->Undo();
    EXPECT_EQ(All<CLineFig>().size(), 2u);
    EXPECT_TRUE(All<CCubSpline>().empty());

    // Without a selection: the polyline under the click.
    Frame()->SendCommand(cmd::kToSpline);
    EXPECT_EQ(Status(), "Укажите Ломаную, пожалуйста.");
    Click(200, 200);  // world (200, 400), on the second polyline
    EXPECT_EQ(All<CLineFig>().size(), 1u);
    EXPECT_EQ(All<CCubSpline>().size(), 1u);
}

TEST_F(CircleCommands, CirclesAndConicsSaveAndLoadWithTheDocument)
{
    ASSERT_TRUE(AddBuiltFigure(doc, new CCircle3D(CPoint3d(1, 2, 3), 4.5)));
    ASSERT_TRUE(AddBuiltFigure(doc, new CConic(CPoint3d(0, 0, 0), CPoint3d(5, 5, 0), CPoint3d(10, 0, 0), 0.3)));
    const CPoint3d three[3] = {{0, 0, 0}, {10, 5, 0}, {20, 0, 0}};
    ASSERT_TRUE(AddBuiltFigure(doc, new CCubSpline(three, 3)));
    const auto path = (dir / "circles.wrk").string();
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    ASSERT_EQ(All<CCircle3D>().size(), 1u);
    ExpectCircle(All<CCircle3D>()[0], 1, 2, 4.5, "loaded");
    ASSERT_EQ(All<CConic>().size(), 1u);
    EXPECT_EQ(All<CConic>()[0]->m_f, 0.3);
    EXPECT_EQ(All<CConic>()[0]->m_PB, CPoint3d(5, 5, 0));
    ASSERT_EQ(All<CCubSpline>().size(), 1u);
    EXPECT_EQ(All<CCubSpline>()[0]->NodeCount(), 3);
}

}  // namespace

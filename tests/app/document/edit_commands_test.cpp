// The colour, rectangle and frame commands in the running program without a
// display: reached through the main frame as a menu entry reaches them,
// answered through the scripted colour dialog and modal boxes, each change
// one undo step. The view looks straight down Z with the client pixel
// (x, y) at the world point (x, 600 - y, 0).
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/Point2DBox.h"
#include "app/boxes/RectangleBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/boxes/ZoomBox.h"
#include "app/document/EditCommands.h"
#include "app/document/PolygonBox.h"
#include "document/undo.h"
#include "platform/shell.h"
#include "support/dialog_templates.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

void ExpectVertices(CLineFig* line, const std::vector<CPoint3d>& want, const std::string& what)
{
    ASSERT_NE(line, nullptr) << what;
    ASSERT_EQ(line->np(), static_cast<int>(want.size())) << what;
    for (int i = 0; i < line->np(); ++i) {
        const CPoint3d& p = *line->CLinePoints::GetPoint(i);
        EXPECT_NEAR(p.x, want[i].x, 1e-9) << what << " vertex " << i;
        EXPECT_NEAR(p.y, want[i].y, 1e-9) << what << " vertex " << i;
        EXPECT_NEAR(p.z, want[i].z, 1e-9) << what << " vertex " << i;
    }
}

COLORREF Colour(CFigure* f) { return f->m_Color; }

std::vector<CPoint3d> Outline(double x0, double y0, double x1, double y1)
{
    return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
}

class EditCommands : public AppViewTest {
protected:
    void TearDown() override
    {
        SetColorDialogScript(nullptr);
        SetModalBoxScript(nullptr);
        if (CPoint2DBox* box = GetPoint2DBox(); box && box->GetSafeHwnd()) box->ShowWindow(SW_HIDE);
        AppViewTest::TearDown();
    }
    CMainFrame* Frame() { return app->GetMainFrame(); }
    int Steps() { return doc->GetUndo()->GetNumSteps(); }
    // The colour dialog answers with `colour` (OK) or cancels when
    // `ok` is false; `offered` receives the colour it was opened with.
    void AnswerColour(COLORREF colour, bool ok = true)
    {
        SetColorDialogScript([this, colour, ok](COLORREF& c) {
            offered = c;
            if (!ok) return static_cast<INT_PTR>(IDCANCEL);
            c = colour;
            return static_cast<INT_PTR>(IDOK);
        });
    }
    CLineFig* LastLine() { return dynamic_cast<CLineFig*>(doc->GetLastFigure()); }
    COLORREF offered = 0;
};

}  // namespace

// The frame commands and the colour act on figures: in a document without
// any (not even the lights of a new one) they are disabled; the rectangle
// needs none.
TEST_F(EditCommands, EntriesAreEnabledOnlyWhenTheyCanAct)
{
    while (doc->GetNumFigure(0) > 0) doc->DeleteFigure(doc->Get_Figure_by_index(0));
    const UINT needFigures[] = {cmd::kColor, cmd::kExtentFrame, cmd::kBoundaryFrame};
    for (UINT id : needFigures) EXPECT_FALSE(Frame()->IsCommandEnabled(id)) << id;
    EXPECT_TRUE(Frame()->IsCommandEnabled(cmd::kRectangle));
    AddLine({{0, 0, 0}, {10, 0, 0}});
    for (UINT id : needFigures) EXPECT_TRUE(Frame()->IsCommandEnabled(id)) << id;
}

// The selected figures take the colour together as one undo step that puts
// each one's own colour back; the dialog opens on the last selected one.
TEST_F(EditCommands, ColourOfTheSelection)
{
    CLineFig* a = AddLine({{0, 0, 0}, {100, 0, 0}});
    CLineFig* b = AddLine({{0, 50, 0}, {100, 50, 0}});
    CLineFig* c = AddLine({{0, 90, 0}, {100, 90, 0}});
    a->SetColor(0x111111);
    b->SetColor(0x222222);
    c->SetColor(0x333333);
    doc->m_Selection.AddFigure(a);
    doc->m_Selection.AddFigure(b);

    // Cancel changes nothing and records nothing.
    AnswerColour(0, false);
    const int steps = Steps();
    Frame()->SendCommand(cmd::kColor);
    EXPECT_EQ(offered, 0x222222u);
    EXPECT_EQ(Colour(a), 0x111111u);
    EXPECT_EQ(Steps(), steps);

    AnswerColour(0x00AA00);
    Frame()->SendCommand(cmd::kColor);
    EXPECT_EQ(Colour(a), 0x00AA00u);
    EXPECT_EQ(Colour(b), 0x00AA00u);
    EXPECT_EQ(Colour(c), 0x333333u);
    EXPECT_EQ(doc->GetNumSelection(), 0);
    ASSERT_EQ(Steps(), steps + 1);
    EXPECT_EQ(doc->GetUndo()->GetStep(Steps() - 1)->m_Kind, UNDO_ATTRIBUTES);
    EXPECT_TRUE(doc->CanRepeat());

    doc->GetUndo()->Undo();
    EXPECT_EQ(Colour(a), 0x111111u);
    EXPECT_EQ(Colour(b), 0x222222u);
    EXPECT_EQ(Colour(c), 0x333333u);
}

// Without a selection the command waits for a pick: a click on empty space
// keeps it waiting, a click on a figure colours that figure and ends it.
TEST_F(EditCommands, ColourOfAPickedFigure)
{
    CLineFig* low = AddLine({{100, 100, 0}, {300, 100, 0}});
    CLineFig* high = AddLine({{100, 400, 0}, {300, 400, 0}});
    high->SetColor(0x445566);
    AnswerColour(0x0000FF);
    const int steps = Steps();

    Frame()->SendCommand(cmd::kColor);
    EXPECT_EQ(Status(), "Укажите объект, пожалуйста.");
    EXPECT_EQ(doc->work_function, &ColorPickWork);
    Click(200, 200);  // world y 400: on `high`
    EXPECT_EQ(offered, 0x445566u);
    EXPECT_EQ(Colour(high), 0x0000FFu);
    EXPECT_NE(Colour(low), 0x0000FFu);
    EXPECT_EQ(doc->work_function, nullptr);
    EXPECT_EQ(Status(), "Готово.");
    ASSERT_EQ(Steps(), steps + 1);
    doc->GetUndo()->Undo();
    EXPECT_EQ(Colour(high), 0x445566u);
}

// The anchor from the 2D point box, the sides and options from the size
// box: one undo step for the rectangle and its centre lines; the box opens
// with the last values next time.
TEST_F(EditCommands, RectangleAtATypedPoint)
{
    struct Case {
        const char* point;
        const char* sides;
        int anchor;
        BOOL axes;
        std::vector<CPoint3d> outline;
        int figures;
    };
    const Case cases[] = {
        {"10 20", "100 50", CRectangleBox::ANCHOR_CORNER, 0, Outline(10, 20, 110, 70), 1},
        {"0 0", "40", CRectangleBox::ANCHOR_CENTRE, 1, Outline(-20, -20, 20, 20), 3},
    };
    CString seen;
    for (const Case& c : cases) {
        SetModalBoxScript([&](CDialog& dialog) {
            auto* box = dynamic_cast<CRectangleBox*>(&dialog);
            EXPECT_NE(box, nullptr);
            if (!box) return static_cast<INT_PTR>(IDCANCEL);
            seen = box->m_Text;
            box->m_Text = c.sides;
            box->m_Anchor = c.anchor;
            box->m_AxisX = box->m_AxisY = c.axes;
            return static_cast<INT_PTR>(IDOK);
        });
        const int figures = doc->GetNumFigure(0);
        const int steps = Steps();
        Frame()->SendCommand(cmd::kRectangle);
        EXPECT_EQ(Status(), "Введите пожалуйста Точку привязки.");
        CPoint2DBox* box = GetPoint2DBox();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->IsWindowVisible());
        box->SetDlgItemText(CPoint2DBox::IDC_POINT_TEXT, c.point);
        box->ClickDlgButton(IDOK);

        ASSERT_EQ(doc->GetNumFigure(0), figures + c.figures) << c.sides;
        CLineFig* rect = dynamic_cast<CLineFig*>(doc->Get_Figure_by_index(figures));
        ExpectVertices(rect, c.outline, c.sides);
        EXPECT_EQ(Colour(rect), 0xFF8000u);
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_EQ(doc->work_function, nullptr);
        doc->GetUndo()->Undo();
        EXPECT_EQ(doc->GetNumFigure(0), figures) << c.sides;
    }
    EXPECT_EQ(seen, "100 50");  // the second run started from the first one's sides

    // Cancelling the size box builds nothing.
    SetModalBoxScript([](CDialog&) { return static_cast<INT_PTR>(IDCANCEL); });
    const int figures = doc->GetNumFigure(0);
    Frame()->SendCommand(cmd::kRectangle);
    GetPoint2DBox()->ClickDlgButton(IDOK);
    EXPECT_EQ(doc->GetNumFigure(0), figures);
}

// The extent frame lies at z = 0 whatever the figure's height; a click on
// nothing adds nothing.
TEST_F(EditCommands, ExtentFrameOfAPickedFigure)
{
    AddLine({{10, 100, 50}, {60, 140, 50}, {30, 160, 80}});
    const int figures = doc->GetNumFigure(0);
    const int steps = Steps();
    Frame()->SendCommand(cmd::kExtentFrame);
    EXPECT_EQ(Status(), "Укажите объект, пожалуйста.");
    Click(30, 470);  // world (30, 130)
    EXPECT_EQ(doc->GetNumFigure(0), figures + 1);
    ExpectVertices(LastLine(), Outline(10, 100, 60, 160), "frame");
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(doc->work_function, nullptr);
    doc->GetUndo()->Undo();
    EXPECT_EQ(doc->GetNumFigure(0), figures);

    // A click far from every figure still finds the nearest one; with
    // nothing to pick at all the command ends without a figure.
    while (doc->GetNumFigure(0) > 0) doc->DeleteFigure(doc->Get_Figure_by_index(0));
    Frame()->SendCommand(cmd::kExtentFrame);
    Click(700, 50);
    EXPECT_EQ(doc->GetNumFigure(0), 0);
    EXPECT_EQ(doc->work_function, nullptr);
}

// The boundary frame of a selected 100 x 50 rectangle is its outline; of
// the scene (nothing selected) the extent of every visible figure. Under a
// moved local system it is drawn in that system, as the figures are.
TEST_F(EditCommands, BoundaryFrameOfSelectionAndScene)
{
    CLineFig* rect = new CLineFig(CPoint3d(0, 0, 0), 100, 50);
    ASSERT_EQ(doc->AddFigure(rect), 0);
    CLineFig* far = AddLine({{200, -30, 10}, {250, 300, 40}});
    doc->m_Selection.AddFigure(rect);

    int steps = Steps();
    Frame()->SendCommand(cmd::kBoundaryFrame);
    CLineFig* frame = LastLine();
    ExpectVertices(frame, Outline(0, 0, 100, 50), "selection");
    EXPECT_EQ(frame->m_Name, "Boundary frame");
    EXPECT_EQ(doc->GetNumSelection(), 0);
    EXPECT_EQ(Steps(), steps + 1);
    doc->GetUndo()->Undo();
    EXPECT_EQ(LastLine(), far);

    steps = Steps();
    Frame()->SendCommand(cmd::kBoundaryFrame);
    ExpectVertices(LastLine(), Outline(0, -30, 250, 300), "scene");
    EXPECT_EQ(Steps(), steps + 1);
    doc->GetUndo()->Undo();

    doc->SetSystemCoord(CPoint3d(5, 5, 5), CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1));
    doc->m_Selection.AddFigure(rect);
    Frame()->SendCommand(cmd::kBoundaryFrame);
    ExpectVertices(LastLine(), Outline(-5, -5, 95, 45), "local");
}

// The scale-factor box shows the caller's text selected, keeps at most 60
// characters and hands back what was typed only on OK.
TEST_F(EditCommands, ZoomBoxTakesTheFactorsAsOneText)
{
    CZoomBox box("1 1 1");
    ExpectMatchesTemplate(box, "  Коэффициенты масштабирования", {CZoomBox::IDC_FACTORS, IDOK, IDCANCEL});
    struct Case {
        std::string typed;
        UINT button;
        std::string kept;
    };
    const Case cases[] = {
        {"2 0.5 1", IDOK, "2 0.5 1"},
        {std::string(70, '3'), IDOK, std::string(60, '3')},
        {"9 9 9", IDCANCEL, "1 1 1"},
    };
    for (const Case& c : cases) {
        CZoomBox zoom("1 1 1");
        zoom.Create();
        EXPECT_EQ(zoom.GetDlgItemText(CZoomBox::IDC_FACTORS), "1 1 1");
        zoom.ShowWindow(SW_SHOW);
        zoom.SetDlgItemText(CZoomBox::IDC_FACTORS, c.typed.c_str());
        zoom.ClickDlgButton(c.button);
        EXPECT_EQ(std::string(zoom.m_Text.GetString()), c.kept) << c.typed;
    }
}

// The polygon's first vertex lies below the centre (one side parallel to X
// with an edge length); every vertex is one turn of 360 / n further, and
// the outline closes on its first vertex.
TEST_F(EditCommands, PolygonBoxBuildsRegularOutlines)
{
    struct Case {
        const char* sides;
        const char* length;
        int mode;
        CPoint3d first;
        double circumradius;
    };
    const double r4 = 30 / std::sqrt(2.0);
    const Case cases[] = {
        {"4", "30", CManyCornerBox::LENGTH_EDGE, {-15, -15, 0}, r4},
        {"4", "30", CManyCornerBox::LENGTH_RADIUS, {-r4, -r4, 0}, 30},
        {"6", "10", CManyCornerBox::LENGTH_EDGE, {-5, -5 * std::sqrt(3.0), 0}, 10},
        {"3", "abc", CManyCornerBox::LENGTH_RADIUS, {0, 0, 0}, 0},
    };
    const CPoint3d centre(100, 50, 7);
    for (const Case& c : cases) {
        CManyCornerBox box;
        box.m_Sides = c.sides;
        box.m_Length = c.length;
        box.m_Mode = c.mode;
        std::vector<CLineFig*> out;
        ASSERT_TRUE(box.BuildPolygon(centre, out)) << c.sides;
        ASSERT_EQ(out.size(), 1u);
        CLineFig* poly = out[0];
        const int n = std::atoi(c.sides);
        ASSERT_EQ(poly->np(), n + 1) << c.sides;
        const CPoint3d p0 = *poly->CLinePoints::GetPoint(0);
        EXPECT_NEAR(p0.x, centre.x + c.first.x, 1e-9) << c.sides << c.length;
        EXPECT_NEAR(p0.y, centre.y + c.first.y, 1e-9) << c.sides << c.length;
        EXPECT_NEAR(p0.z, centre.z, 1e-9);
        for (int i = 1; i <= n; ++i) {
            const CPoint3d p = *poly->CLinePoints::GetPoint(i);
            EXPECT_NEAR(std::hypot(p.x - centre.x, p.y - centre.y), c.circumradius, 1e-9) << c.sides << " vertex " << i;
            EXPECT_NEAR(p.z, centre.z, 1e-9);
        }
        const CPoint3d last = *poly->CLinePoints::GetPoint(n);
        EXPECT_EQ(last.x, p0.x);
        EXPECT_EQ(last.y, p0.y);
        for (CLineFig* f : out) delete f;
    }

    // Axes: one centre line per vertex from the centre; fewer than three
    // sides build nothing.
    CManyCornerBox hexagon;
    hexagon.m_Sides = "6";
    hexagon.m_Axes = 1;
    std::vector<CLineFig*> out;
    ASSERT_TRUE(hexagon.BuildPolygon(centre, out));
    ASSERT_EQ(out.size(), 7u);
    for (size_t i = 1; i < out.size(); ++i) {
        ASSERT_EQ(out[i]->np(), 2);
        const CPoint3d a = *out[i]->CLinePoints::GetPoint(0);
        EXPECT_NEAR(a.x, centre.x, 1e-9);
        EXPECT_NEAR(a.y, centre.y, 1e-9);
        EXPECT_EQ(out[i]->m_LineStyle, static_cast<short>(LineTypeByName("CENTER")));
    }
    for (CLineFig* f : out) delete f;
    MessageCapture sink;
    CManyCornerBox two;
    two.m_Sides = "2";
    std::vector<CLineFig*> none;
    EXPECT_FALSE(two.BuildPolygon(centre, none));
    EXPECT_TRUE(none.empty());
}

// The polygon command: the centre typed into the 2D point box, the polygon
// box answered; outline and axes are one undo step. Through the box itself
// two sides are refused with the message and the box stays open.
TEST_F(EditCommands, PolygonCommandAddsOneUndoStep)
{
    ExpectMatchesTemplate(*std::make_unique<CManyCornerBox>(), "   Многоугольник",
                          {CManyCornerBox::IDC_SIDES, CManyCornerBox::IDC_LENGTH, CManyCornerBox::IDC_AXES,
                           CManyCornerBox::IDC_EDGE, CManyCornerBox::IDC_RADIUS});
    int refusals = 0;
    SetModalBoxScript([&](CDialog& dialog) {
        auto* box = dynamic_cast<CManyCornerBox*>(&dialog);
        EXPECT_NE(box, nullptr);
        if (!box) return static_cast<INT_PTR>(IDCANCEL);
        EXPECT_EQ(box->GetDlgItemText(CManyCornerBox::IDC_SIDES), "5");
        box->ShowWindow(SW_SHOW);
        box->m_nModalResult = 0;
        box->SetDlgItemText(CManyCornerBox::IDC_SIDES, "2");
        box->ClickDlgButton(IDOK);
        if (box->m_nModalResult == 0 && box->IsWindowVisible()) ++refusals;
        box->SetDlgItemText(CManyCornerBox::IDC_SIDES, "6");
        box->CheckDlgButton(CManyCornerBox::IDC_AXES, 1);
        box->ClickDlgButton(IDOK);
        return static_cast<INT_PTR>(box->m_nModalResult);
    });
    const int figures = doc->GetNumFigure(0);
    const int steps = Steps();
    Frame()->SendCommand(cmd::kPolygon);
    EXPECT_EQ(Status(), "Введите пожалуйста Точку привязки.");
    MessageCapture sink;
    CPoint2DBox* point = GetPoint2DBox();
    ASSERT_NE(point, nullptr);
    point->SetDlgItemText(CPoint2DBox::IDC_POINT_TEXT, "40 30");
    point->ClickDlgButton(IDOK);
    EXPECT_EQ(refusals, 1);
    EXPECT_NE(std::find(sink.texts.begin(), sink.texts.end(), "Число граней должно быть больше 2-х!"), sink.texts.end());
    ASSERT_EQ(doc->GetNumFigure(0), figures + 7);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(doc->work_function, nullptr);
    doc->GetUndo()->Undo();
    EXPECT_EQ(doc->GetNumFigure(0), figures);
}

// The 2D modelling panel and its offset, join, cut and hatching commands in
// the running program without a display: each command reached through the
// panel's button as the user presses it, driven by clicks, one undo step
// per result. The view looks straight down Z with the client pixel (x, y)
// at the world point (x, 600 - y, 0).
#include "view3d_window/app_view_fixture.h"

#include "annotation/hatching.h"
#include "app/boxes/DirectionBox.h"
#include "app/boxes/SelectBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/shell/CommandIds.h"
#include "app/sketch/HatchingBox.h"
#include "app/sketch/Modell2DBox.h"
#include "app/sketch/PanelCommands.h"
#include "document/group.h"
#include "document/undo.h"
#include "platform/picture_button.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

class PanelCommands : public AppViewTest {
protected:
    void SetUp() override
    {
        AppViewTest::SetUp();
        // The panel's window, as the first opening of the 2D module makes it
        // (without turning the fixture's view).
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
    void ClickAt(double x, double y, UINT keys = 0) { Click(static_cast<int>(x), static_cast<int>(600 - y), keys); }
    CLineFig* Line(int index) { return dynamic_cast<CLineFig*>(doc->Get_Figure_by_index(index)); }
    // Every distance box answers with the text (null: Cancel).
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

// Polyline vertices as plan points.
void ExpectVertices(CLineFig* line, const std::vector<CPoint3d>& want, const std::string& what)
{
    ASSERT_NE(line, nullptr) << what;
    ASSERT_EQ(line->np(), static_cast<int>(want.size())) << what;
    for (int i = 0; i < line->np(); ++i) {
        EXPECT_NEAR(line->CLinePoints::GetPoint(i)->x, want[i].x, 1e-6) << what << " vertex " << i;
        EXPECT_NEAR(line->CLinePoints::GetPoint(i)->y, want[i].y, 1e-6) << what << " vertex " << i;
    }
}

}  // namespace

// The panel sits in the bar, its buttons follow the commands the document
// registers, and opening the 2D module turns the view to the plan each
// time while the pictures are put on once.
TEST_F(PanelCommands, PanelButtonsFollowTheRegisteredCommands)
{
    CModell2DBox* panel = Panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->GetSafeHwnd(), nullptr);
    EXPECT_TRUE(Bar()->MakePanel());  // made once
    for (const CModell2DBox::Button& b : CModell2DBox::kButtons) EXPECT_TRUE(panel->HasControl(b.id)) << b.id;
    Frame()->OnModule2D();
    EXPECT_EQ(panel->prepared, 1);
    EXPECT_EQ(view->m_PlaneMode, 1);
    EXPECT_EQ(GetWindowToolTip(panel->GetDlgItem(1701)), "Modell2D Box ");
    EXPECT_EQ(GetWindowToolTip(panel->GetDlgItem(1050)), "Объединить 2 контура");
    EXPECT_EQ(GetWindowToolTip(panel->GetDlgItem(1274)), "Штриховка замкнутой области");
    EXPECT_EQ(GetWindowToolTip(panel->GetDlgItem(1117)), "Сделать фаску");
    // Pictures in place of the captions; a button the panel lacks has none.
    EXPECT_EQ(panel->GetDlgItemText(cmd::kPanelOffset), "");
    EXPECT_EQ(panel->GetDlgItemText(1701), "");
    EXPECT_FALSE(SetDialogButtonImage(panel, 4242, 180));
    // Leaving and coming back: the view is turned again, pictures stay.
    view->m_PlaneMode = 0;
    Frame()->OnModule3D();
    Frame()->OnModule2D();
    EXPECT_EQ(view->m_PlaneMode, 1);
    EXPECT_EQ(panel->Activate(), 0);

    panel->UpdateButtons();
    for (UINT id : {cmd::kPanelOffset, cmd::kPanelJoin, cmd::kPanelHatching, cmd::kPanelSplit, 1117u, 1132u})
        EXPECT_TRUE(panel->GetDlgItem(id)->IsWindowEnabled()) << id;
    // The box blank, the sheet cutting and the blank design are the
    // production area's.
    for (UINT id : {1701u, 1702u, 1703u}) EXPECT_TRUE(panel->GetDlgItem(id)->IsWindowEnabled()) << id;
    // The arc toggle waits for a sketch in the document.
    EXPECT_FALSE(panel->GetDlgItem(CModell2DBox::IDC_TOGGLE_ARC)->IsWindowEnabled());
}

// A press starts the command, Repeat starts it again, the stop command
// ends it.
TEST_F(PanelCommands, PressRepeatAndStop)
{
    AddLine({{100, 100, 0}, {300, 100, 0}});
    Panel()->ClickDlgButton(cmd::kPanelOffset);
    ASSERT_NE(doc->work_function, nullptr);
    EXPECT_EQ(Status(), "Укажите Линию, пожалуйста");
    Frame()->SendCommand(cmd::kStop);
    EXPECT_EQ(doc->work_function, nullptr);
    Frame()->SendCommand(cmd::kRepeat);
    EXPECT_NE(doc->work_function, nullptr);
    EXPECT_EQ(Status(), "Укажите Линию, пожалуйста");
    Frame()->SendCommand(cmd::kStop);
    Panel()->ClickDlgButton(cmd::kPanelJoin);
    Frame()->SendCommand(cmd::kStop);
    Frame()->SendCommand(cmd::kRepeat);
    EXPECT_EQ(Status(), "Укажите 1-ю линию, пожалуйста.");
}

// The offset goes to the side of the click, named by its signed distance,
// as one undo step; the command waits for the next line.
TEST_F(PanelCommands, OffsetOnTheClickedSide)
{
    AnswerDistance("10");
    CLineFig* line = AddLine({{100, 100, 0}, {300, 100, 0}});
    const int figures = Figures();
    const int steps = Steps();
    Panel()->ClickDlgButton(cmd::kPanelOffset);
    ClickAt(200, 104);
    ASSERT_EQ(Figures(), figures + 1);
    CLineFig* above = Line(figures);
    ExpectVertices(above, {{100, 110, 0}, {300, 110, 0}}, "above");
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_NE(doc->work_function, nullptr);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0], "10");

    ClickAt(200, 96);
    ASSERT_EQ(Figures(), figures + 2);
    ExpectVertices(Line(figures + 1), {{100, 90, 0}, {300, 90, 0}}, "below");
    EXPECT_NE(above->m_Name, Line(figures + 1)->m_Name);
    EXPECT_EQ(Steps(), steps + 2);
    doc->GetUndo()->Undo();
    doc->GetUndo()->Undo();
    EXPECT_EQ(Figures(), figures);
    (void)line;

    // Cancel: nothing made, no step, the command ends.
    AnswerDistance(nullptr);
    Panel()->ClickDlgButton(cmd::kPanelOffset);
    ClickAt(200, 104);
    EXPECT_EQ(Figures(), figures);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(doc->work_function, nullptr);
}

// Select-all (Ctrl+A) then either stop command (Esc is the second): the
// selection goes with its highlight, so the offset then takes only the
// clicked line.
TEST_F(PanelCommands, StopEmptiesTheSelectionItHides)
{
    constexpr UINT kSelectAll = 33023;
    for (UINT stop : {cmd::kStop, cmd::kStopMultiStep}) {
        SCOPED_TRACE(stop);
        AnswerDistance("10");
        const int start = Figures();
        std::vector<CLineFig*> lines;
        for (double y : {100.0, 200.0, 300.0}) lines.push_back(AddLine({{100, y, 0}, {300, y, 0}}));
        Panel()->ClickDlgButton(cmd::kPanelOffset);
        Frame()->SendCommand(kSelectAll);
        ASSERT_EQ(doc->GetNumSelection(), 3);
        Frame()->SendCommand(stop);
        EXPECT_EQ(doc->GetNumSelection(), 0);
        for (CLineFig* l : lines) EXPECT_EQ(l->m_Flags & FIG_HIGHLIGHTED, 0u);
        const int figures = Figures();
        Panel()->ClickDlgButton(cmd::kPanelOffset);
        ClickAt(200, 104);
        ASSERT_EQ(Figures(), figures + 1) << "only the clicked line is offset";
        ExpectVertices(Line(figures), {{100, 110, 0}, {300, 110, 0}}, "offset");
        Frame()->SendCommand(cmd::kStop);
        doc->FreeSelected();
        for (int i = Figures() - 1; i >= start; --i) doc->DeleteFigure(doc->Get_Figure_by_index(i), 0);
    }
}

// The shared offset routines on plain point lists.
TEST(PanelOffsets, OffsetLongestKeepsTheOffsetAtTheFullDistance)
{
    MessageCapture quiet;
    struct Case {
        const char* what;
        std::vector<CPoint3d> points;
        double d;
    };
    const Case cases[] = {
        {"straight", {{0, 0, 0}, {100, 0, 0}}, 10},
        {"straight, other side", {{0, 0, 0}, {100, 0, 0}}, -10},
        {"corner", {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}}, 10},
        // Symmetric: both ways have the same length, the backward one stays.
        {"tie", {{0, 0, 0}, {50, 50, 0}, {100, 0, 0}}, 5},
    };
    for (const Case& c : cases) {
        CLine L(c.points.data(), static_cast<int>(c.points.size()));
        const std::vector<CPoint3d> before(L.GetPoint(0), L.GetPoint(0) + L.np());
        std::unique_ptr<CLine> R(OffsetLongest(&L, c.d));
        ASSERT_NE(R, nullptr) << c.what;
        ASSERT_GE(R->np(), 2) << c.what;
        // The list is handed back as it came.
        for (int i = 0; i < L.np(); ++i) EXPECT_EQ(*L.GetPoint(i), before[static_cast<size_t>(i)]) << c.what;
        // No vertex comes nearer than the distance (outer corners are mitred,
        // farther off), the ends lie at it, and the offset runs the same way.
        for (int i = 0; i < R->np(); ++i) EXPECT_GE(L.DistanceXY(*R->GetPoint(i)), std::fabs(c.d) - 1e-6) << c.what;
        EXPECT_NEAR(L.DistanceXY(*R->GetPoint(0)), std::fabs(c.d), 1e-6) << c.what;
        EXPECT_NEAR(L.DistanceXY(*R->GetPoint(R->np() - 1)), std::fabs(c.d), 1e-6) << c.what;
        const CPoint3d a = *R->GetPoint(0), b = *R->GetPoint(R->np() - 1);
        EXPECT_LT(Distance3d(a, before.front()), Distance3d(a, before.back())) << c.what;
        EXPECT_LT(Distance3d(b, before.back()), Distance3d(b, before.front())) << c.what;
        // The backward computation, reversed, is what comes back.
        CLine back(L);
        back.Reverse();
        int n = 0;
        CLine** B = OffsetPieces(&back, -c.d, n);
        ASSERT_NE(B, nullptr) << c.what;
        B[0]->Reverse();
        if (n == 1) {
            ASSERT_EQ(B[0]->np(), R->np()) << c.what;
            for (int i = 0; i < R->np(); ++i) EXPECT_NEAR(Distance3d(*B[0]->GetPoint(i), *R->GetPoint(i)), 0, 1e-9);
        }
        for (int i = 0; i < n; ++i) delete B[i];
        std::free(B);
    }
    // A square's inward offset past half its side leaves nothing.
    const CPoint3d sq[] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}};
    CLine square(sq, 5);
    const double inward = square.IsClockwise() ? -60 : 60;
    int n = -1;
    EXPECT_EQ(OffsetPieces(&square, inward, n), nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(OffsetLongest(&square, inward), nullptr);
    // Outward it keeps its shape.
    CLine** out = OffsetPieces(&square, -inward, n);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(n, 1);
    EXPECT_NEAR(std::fabs(out[0]->GetArea()), 220.0 * 220.0, 1e-6);
    delete out[0];
    std::free(out);
}

// Joining: ends 0.05 apart meet within the tolerance 0.1; 0.2 apart is no
// join, the question follows, and No ends the command without a step.
TEST_F(PanelCommands, JoinWithinTheToleranceOnly)
{
    // The modelling tolerance of the options page, as the user may set it.
    const double saved = g_ModellTolerance;
    g_ModellTolerance = 0.1;
    struct Case {
        double gap;
        bool joins;
    };
    for (const Case c : {Case{0.05, true}, Case{0.2, false}}) {
        MessageCapture messages;
        // The refusal's message, then No to "Повторить!".
        messages.answers = {IDOK, IDNO};
        const int base = Figures();
        CLineFig* a = AddLine({{100, 300, 0}, {200, 300, 0}});
        CLineFig* b = AddLine({{200 + c.gap, 300, 0}, {300, 300, 0}});
        const int figures = Figures();
        const int steps = Steps();
        Panel()->ClickDlgButton(cmd::kPanelJoin);
        ClickAt(150, 300);
        EXPECT_EQ(messages.statuses.back(), "Укажите 2-ю линию, пожалуйста.");
        ClickAt(250, 300);
        if (c.joins) {
            EXPECT_EQ(Figures(), figures - 1) << c.gap;
            EXPECT_EQ(Steps(), steps + 1) << c.gap;
            EXPECT_NEAR(a->CLinePoints::GetPoint(a->np() - 1)->x, 300, 1e-9);
            EXPECT_EQ(messages.statuses.back(), "Укажите следующую линию, пожалуйста.");
            Frame()->SendCommand(cmd::kStop);
            doc->GetUndo()->Undo();
            EXPECT_EQ(Figures(), figures) << c.gap;
            EXPECT_EQ(Steps(), steps) << c.gap;
        } else {
            EXPECT_TRUE(messages.Saw("Нет общих точек")) << c.gap;
            EXPECT_TRUE(messages.Saw("Повторить!")) << c.gap;
            EXPECT_EQ(Figures(), figures) << c.gap;
            EXPECT_EQ(Steps(), steps) << c.gap;
            EXPECT_EQ(doc->work_function, nullptr) << c.gap;
            EXPECT_EQ(b->np(), 2);
        }
        while (Figures() > base) doc->DeleteFigure(doc->Get_Figure_by_index(Figures() - 1));
    }
    g_ModellTolerance = saved;
}

// Two or more selected lines join at once where their ends meet.
TEST_F(PanelCommands, JoinSelectedChainsTheSelection)
{
    CLineFig* a = AddLine({{100, 100, 0}, {200, 100, 0}});
    CLineFig* b = AddLine({{300, 100, 0}, {200, 100, 0}});
    CLineFig* c = AddLine({{300, 100, 0}, {300, 200, 0}});
    doc->m_Selection.AddFigure(a);
    doc->m_Selection.AddFigure(b);
    doc->m_Selection.AddFigure(c);
    const int figures = Figures();
    const int steps = Steps();
    Panel()->ClickDlgButton(cmd::kPanelJoin);
    EXPECT_EQ(Figures(), figures - 2);
    EXPECT_EQ(a->np(), 4);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(doc->GetNumSelection(), 0);
    doc->GetUndo()->Undo();
    EXPECT_EQ(Figures(), figures);
}

// Split at the vertex nearest the click: the line keeps the part up to it.
TEST_F(PanelCommands, SplitAtTheNearestVertex)
{
    MessageCapture messages;
    CLineFig* line = AddLine({{100, 100, 0}, {200, 100, 0}, {300, 100, 0}});
    const int figures = Figures();
    const int steps = Steps();
    Panel()->ClickDlgButton(cmd::kPanelSplit);
    ClickAt(198, 100);
    ExpectVertices(line, {{100, 100, 0}, {200, 100, 0}}, "kept");
    ExpectVertices(Line(figures), {{200, 100, 0}, {300, 100, 0}}, "tail");
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_NE(doc->work_function, nullptr);
    // At an end vertex there is nothing to split: no figure, no step.
    ClickAt(102, 100);
    EXPECT_EQ(Figures(), figures + 1);
    EXPECT_EQ(Steps(), steps + 1);
    ExpectVertices(line, {{100, 100, 0}, {200, 100, 0}}, "unchanged");
    const CPartID part = line->m_PartID;
    const DWORD id = line->m_ID;
    doc->GetUndo()->Undo();
    EXPECT_EQ(Figures(), figures);
    ExpectVertices(dynamic_cast<CLineFig*>(doc->GetFigure(part, id)), {{100, 100, 0}, {200, 100, 0}, {300, 100, 0}},
                   "undone");
}

// Union and subtraction of two overlapping squares: each one step that
// undo takes back whole.
TEST_F(PanelCommands, OutlineUnionAndSubtraction)
{
    const int base = Figures();
    for (UINT command : {cmd::kPanelUnite, cmd::kPanelSubtract}) {
        CLineFig* a = AddLine({{100, 100, 0}, {300, 100, 0}, {300, 300, 0}, {100, 300, 0}, {100, 100, 0}});
        AddLine({{200, 200, 0}, {400, 200, 0}, {400, 400, 0}, {200, 400, 0}, {200, 200, 0}});
        const CPartID part = a->m_PartID;
        const DWORD id = a->m_ID;
        const int figures = Figures();
        const int steps = Steps();
        Panel()->ClickDlgButton(command);
        ClickAt(100, 150);
        ClickAt(400, 300);
        ASSERT_EQ(Steps(), steps + 1) << command;
        EXPECT_EQ(doc->GetFigure(part, id), nullptr);
        EXPECT_GE(Figures() - figures + 2, 1) << command;
        // The area enclosed: 70000 for the union, 30000 for the difference.
        double area = 0;
        for (int i = base; i < Figures(); ++i)
            if (CLineFig* l = Line(i)) area += std::fabs(l->CLine::GetArea());
        EXPECT_NEAR(area, command == cmd::kPanelUnite ? 70000 : 30000, 1e-6) << command;
        doc->GetUndo()->Undo();
        EXPECT_EQ(Figures(), figures) << command;
        while (Figures() > base) doc->DeleteFigure(doc->Get_Figure_by_index(Figures() - 1));
    }
}

// Cut by a line: the polyline loses what lies on the far side of the
// picked line, one step.
TEST_F(PanelCommands, CutByLineKeepsTheClickedSide)
{
    CLineFig* line = AddLine({{100, 100, 0}, {300, 100, 0}});
    AddLine({{200, 50, 0}, {200, 150, 0}});
    const int steps = Steps();
    Frame()->SendCommand(cmd::kPanelCutByLine);
    ClickAt(120, 100);
    EXPECT_EQ(Status(), "Укажите чем отрезать, пожалуйста.");
    ClickAt(200, 60);
    EXPECT_EQ(Status(), "Укажите что оставить, пожалуйста.");
    ClickAt(150, 130);
    ExpectVertices(line, {{100, 100, 0}, {200, 100, 0}}, "cut");
    EXPECT_EQ(Steps(), steps + 1);
}

// Hatching a square through the panel: the boundary from the selection
// box, the click inside, the dialog's step; the lines and their group are
// one undo step.
TEST_F(PanelCommands, HatchingFillsTheClickedRegion)
{
    CLineFig* outer = AddLine({{100, 100, 0}, {200, 100, 0}, {200, 200, 0}, {100, 200, 0}, {100, 100, 0}});
    CLineFig* inner = AddLine({{135, 135, 0}, {165, 135, 0}, {165, 165, 0}, {135, 165, 0}, {135, 135, 0}});
    std::vector<std::string> steps;
    SetModalBoxScript([&steps](CDialog& d) -> INT_PTR {
        auto* box = dynamic_cast<CHatchingBox*>(&d);
        if (!box) return IDCANCEL;
        steps.push_back(box->GetDlgItemText(CHatchingBox::IDC_STEP).GetString());
        box->SetDlgItemText(CHatchingBox::IDC_STEP, "10");
        box->ClickDlgButton(IDOK);
        return box->m_nModalResult = IDOK;
    });
    const int figures = Figures();
    const int undoSteps = Steps();
    Panel()->ClickDlgButton(cmd::kPanelHatching);
    CSelectBox* select = GetSelectBox(doc, false);
    ASSERT_NE(select, nullptr);
    ASSERT_TRUE(select->IsWindowVisible());
    EXPECT_EQ(Status(), "Укажите, пожалуйста границы штриховки.");
    doc->m_Selection.AddFigure(outer);
    doc->m_Selection.AddFigure(inner);
    select->ClickDlgButton(IDOK);
    EXPECT_EQ(Status(), "Укажите границы штриховки, пожалуйста.");
    ClickAt(110, 150);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0], "3");
    // Nine lines across (y = 110 ... 190), the ones at 140, 150 and 160
    // split around the hole, and their group.
    int lines = 0, groups = 0;
    for (int i = figures; i < Figures(); ++i) {
        CFigure* f = doc->Get_Figure_by_index(i);
        if (auto* l = dynamic_cast<CLineFig*>(f)) {
            ++lines;
            EXPECT_TRUE(l->m_Flags & FIG_THIN_LINE);
            const CPoint3d m = l->CLine::GetMidPoint();
            EXPECT_FALSE(m.x > 135 && m.x < 165 && m.y > 135 && m.y < 165);
        }
        if (dynamic_cast<CGroup*>(f)) ++groups;
    }
    EXPECT_EQ(lines, 12);
    EXPECT_EQ(groups, 1);
    EXPECT_EQ(Steps(), undoSteps + 1);
    doc->GetUndo()->Undo();
    EXPECT_EQ(Figures(), figures);
}

// Extend by a typed length at the end nearer the click.
TEST_F(PanelCommands, ExtendAtTheNearerEnd)
{
    AnswerDistance("25");
    CLineFig* line = AddLine({{100, 100, 0}, {200, 100, 0}});
    const int steps = Steps();
    Panel()->ClickDlgButton(cmd::kPanelExtend);
    ClickAt(190, 100);
    ExpectVertices(line, {{100, 100, 0}, {225, 100, 0}}, "extended");
    EXPECT_EQ(Steps(), steps + 1);
    const CPartID part = line->m_PartID;
    const DWORD id = line->m_ID;
    doc->GetUndo()->Undo();
    ExpectVertices(dynamic_cast<CLineFig*>(doc->GetFigure(part, id)), {{100, 100, 0}, {200, 100, 0}}, "undone");
}

// The line operations of the trimming flyout and the corner tools in the
// running program without a display: each reached as its button reaches
// it, driven by clicks, each change one undo step, a refusal none. The view
// looks straight down Z with the client pixel (x, y) at the world point
// (x, 600 - y, 0).
#include "view3d_window/app_view_fixture.h"

#include "app/sketch/CornerBoxes.h"
#include "app/sketch/PolylineOps.h"
#include "curves/figures/linerect.h"
#include "document/undo.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

void ExpectVertices(CLineFig* line, const std::vector<CPoint3d>& want, const std::string& what)
{
    ASSERT_NE(line, nullptr) << what;
    ASSERT_EQ(line->np(), static_cast<int>(want.size())) << what;
    for (int i = 0; i < line->np(); ++i) {
        const CPoint3d& p = *line->CLinePoints::GetPoint(i);
        EXPECT_NEAR(p.x, want[i].x, 1e-6) << what << " vertex " << i;
        EXPECT_NEAR(p.y, want[i].y, 1e-6) << what << " vertex " << i;
    }
}

class PolylineOps : public AppViewTest {
protected:
    void TearDown() override
    {
        if (CChampferBox* box = GetChampferBox(); box->GetSafeHwnd()) box->ShowWindow(SW_HIDE);
        AppViewTest::TearDown();
    }
    CMainFrame* Frame() { return app->GetMainFrame(); }
    int Steps() { return doc->GetUndo()->GetNumSteps(); }
    // Client pixel of a world point.
    void ClickAt(double x, double y) { Click(static_cast<int>(x), static_cast<int>(600 - y)); }
    int Figures() { return doc->GetNumFigure(0); }
    CLineFig* Line(int index) { return dynamic_cast<CLineFig*>(doc->Get_Figure_by_index(index)); }
};

}  // namespace

// The piece between the two crossings that enclose the click goes: the
// line keeps what lies before it, the part after it becomes a new line.
TEST_F(PolylineOps, TrimRemovesThePieceBetweenTheEnclosingCrossings)
{
    CLineFig* line = AddLine({{50, 300, 0}, {650, 300, 0}});
    for (double x : {100.0, 200.0, 300.0, 400.0}) doc->m_Selection.AddFigure(AddLine({{x, 200, 0}, {x, 400, 0}}));
    const int figures = Figures();
    const int steps = Steps();
    Frame()->SendCommand(cmd::kTrimPiece);
    EXPECT_EQ(Status(), "Point part to trim");
    ClickAt(250, 300);
    ExpectVertices(line, {{50, 300, 0}, {200, 300, 0}}, "kept");
    ASSERT_EQ(Figures(), figures + 1);
    ExpectVertices(Line(figures), {{300, 300, 0}, {650, 300, 0}}, "after");
    EXPECT_EQ(Steps(), steps + 1);
    // Repeat-free: the tool stays armed for the next piece.
    EXPECT_NE(doc->work_function, nullptr);
    const CPartID part = line->m_PartID;
    const DWORD id = line->m_ID;
    doc->GetUndo()->Undo();
    EXPECT_EQ(Figures(), figures);
    ExpectVertices(dynamic_cast<CLineFig*>(doc->GetFigure(part, id)), {{50, 300, 0}, {650, 300, 0}}, "undone");
}

// A rectangle that loses a piece is a rectangle no more: it is left empty
// and plain polylines hold what remains; undo brings the rectangle back.
TEST_F(PolylineOps, TrimmedRectangleBecomesPlainPolylines)
{
    auto* rect = new CLineRect(CPoint3d(100, 100, 0), CPoint3d(300, 200, 0));
    ASSERT_EQ(doc->AddFigure(rect, 0), 0);
    const CPartID part = rect->m_PartID;
    const DWORD id = rect->m_ID;
    doc->m_Selection.AddFigure(AddLine({{200, 50, 0}, {200, 250, 0}}));
    const int figures = Figures();
    const int steps = Steps();
    Frame()->SendCommand(cmd::kTrimPiece);
    ClickAt(300, 150);
    EXPECT_TRUE(rect->IsEmpty());
    ASSERT_EQ(Figures(), figures + 2);
    for (int i = figures; i < figures + 2; ++i) {
        CLineFig* piece = Line(i);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(dynamic_cast<CLineRect*>(piece), nullptr);
        for (int v = 0; v < piece->np(); ++v) EXPECT_LE(piece->CLinePoints::GetPoint(v)->x, 200 + 1e-9);
    }
    EXPECT_EQ(Steps(), steps + 1);
    doc->GetUndo()->Undo();
    EXPECT_EQ(Figures(), figures);
    auto* back = dynamic_cast<CLineRect*>(doc->GetFigure(part, id));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->np(), 5);
    EXPECT_EQ(back->m_Width, 200);
}

TEST_F(PolylineOps, JoinTakesTheSecondLineIntoTheFirst)
{
    MessageCapture messages;
    CLineFig* a = AddLine({{100, 100, 0}, {200, 100, 0}});
    CLineFig* b = AddLine({{300, 100, 0}, {200, 100, 0}});
    AddLine({{400, 300, 0}, {500, 300, 0}});
    const int figures = Figures();
    const int steps = Steps();
    Frame()->SendCommand(cmd::kJoinLines);
    ASSERT_FALSE(messages.statuses.empty());
    EXPECT_EQ(messages.statuses.back(), "Укажите Линию, пожалуйста");
    ClickAt(150, 100);
    ClickAt(250, 100);
    ExpectVertices(a, {{100, 100, 0}, {200, 100, 0}, {300, 100, 0}}, "joined");
    EXPECT_EQ(Figures(), figures - 1);
    EXPECT_EQ(Steps(), steps + 1);
    const CPartID part = a->m_PartID;
    const DWORD id = a->m_ID;
    doc->GetUndo()->Undo();
    EXPECT_EQ(Figures(), figures);
    (void)b;

    // Lines without a common end: said, nothing changes, no step.
    const int before = Steps();
    auto* first = dynamic_cast<CLineFig*>(doc->GetFigure(part, id));
    ASSERT_NE(first, nullptr);
    const int n = first->np();
    Frame()->SendCommand(cmd::kJoinLines);
    ClickAt(150, 100);
    ClickAt(450, 300);
    EXPECT_TRUE(messages.Saw("Нет общих точек"));
    EXPECT_EQ(Steps(), before);
    EXPECT_EQ(Figures(), figures);
    EXPECT_EQ(first->np(), n);
}

TEST_F(PolylineOps, ExtendAndSplitAreOneStepEach)
{
    CLineFig* line = AddLine({{100, 100, 0}, {200, 100, 0}});
    AddLine({{300, 50, 0}, {300, 150, 0}});
    int steps = Steps();
    Frame()->SendCommand(cmd::kExtendLine);
    ClickAt(190, 100);
    ClickAt(300, 120);
    ExpectVertices(line, {{100, 100, 0}, {300, 100, 0}}, "extended");
    EXPECT_EQ(Steps(), steps + 1);

    // Split at the click: the line keeps the first part.
    steps = Steps();
    const int figures = Figures();
    Frame()->SendCommand(cmd::kSplitLine);
    ClickAt(150, 100);
    ExpectVertices(line, {{100, 100, 0}, {150, 100, 0}}, "first part");
    ASSERT_EQ(Figures(), figures + 1);
    ExpectVertices(Line(figures), {{150, 100, 0}, {300, 100, 0}}, "second part");
    EXPECT_EQ(Steps(), steps + 1);
    doc->GetUndo()->Undo();
    EXPECT_EQ(Figures(), figures);
}

TEST_F(PolylineOps, ChamferToolCutsCornersAndARefusalLeavesNoStep)
{
    MessageCapture messages;
    CLineFig* line = AddLine({{100, 100, 0}, {300, 100, 0}, {300, 300, 0}});
    const int steps = Steps();
    Frame()->SendCommand(cmd::kChamferTool);
    CChampferBox* box = GetChampferBox();
    ASSERT_TRUE(box->IsWindowVisible());
    EXPECT_EQ(box->GetDlgItemText(CChampferBox::IDC_LENGTH), "10");
    box->SetDlgItemText(CChampferBox::IDC_LENGTH, "20");
    ClickAt(300, 105);
    ExpectVertices(line, {{100, 100, 0}, {280, 100, 0}, {300, 120, 0}, {300, 300, 0}}, "chamfered");
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_TRUE(box->IsWindowVisible());

    // The end of an open line cannot be chamfered: the tool ends, no step.
    ClickAt(300, 295);
    EXPECT_TRUE(messages.Saw("Линия не замкнута!"));
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_FALSE(box->IsWindowVisible());
    EXPECT_EQ(doc->work_function, nullptr);
    EXPECT_EQ(line->np(), 4);
}

TEST_F(PolylineOps, FilletToolRoundsCornersAndARefusalLeavesNoStep)
{
    MessageCapture messages;
    CLineFig* line = AddLine({{100, 100, 0}, {300, 100, 0}, {300, 300, 0}});
    const int steps = Steps();
    Frame()->SendCommand(cmd::kFilletTool);
    CFilletBox* box = GetFilletBox(doc, false);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->IsWindowVisible());
    ASSERT_FALSE(messages.statuses.empty());
    EXPECT_EQ(messages.statuses.back(), "Укажите, пожалуйста Угол.");
    box->SetDlgItemText(CFilletBox::IDC_RADIUS, "30");
    ClickAt(298, 102);
    ASSERT_EQ(line->GetFilletCount(), 1);
    EXPECT_NEAR(line->m_Fillets[0].GetRadius(), 30, 1e-9);
    EXPECT_EQ(Steps(), steps + 1);

    ClickAt(100, 100);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_FALSE(box->IsWindowVisible());
    EXPECT_EQ(line->GetFilletCount(), 1);
    // The typed radius stays in the box for the next use.
    Frame()->SendCommand(cmd::kFilletTool);
    EXPECT_EQ(box->GetDlgItemText(CFilletBox::IDC_RADIUS), "30");
}

// Esc in the view (the stop command) closes the corner boxes and ends their
// pick, as Esc or Cancel in the box itself does; the tool opens again after.
TEST_F(PolylineOps, EscClosesTheCornerBoxes)
{
    struct Case {
        const char* what;
        UINT command;
        std::function<CDialog*()> box;
        UINT close;  // the stop command, or the box's own Cancel
    };
    const Case cases[] = {
        {"fillet, Esc in the view", cmd::kFilletTool, [this] { return GetFilletBox(doc, false); }, cmd::kStopMultiStep},
        {"fillet, Cancel", cmd::kFilletTool, [this] { return GetFilletBox(doc, false); }, IDCANCEL},
        {"chamfer, Esc in the view", cmd::kChamferTool, [] { return GetChampferBox(); }, cmd::kStopMultiStep},
        {"chamfer, Cancel", cmd::kChamferTool, [] { return GetChampferBox(); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        for (int round = 0; round < 2; ++round) {
            Frame()->SendCommand(c.command);
            CDialog* box = c.box();
            ASSERT_NE(box, nullptr) << c.what;
            EXPECT_TRUE(box->IsWindowVisible()) << c.what << " round " << round;
            EXPECT_NE(doc->work_function, nullptr) << c.what;
            if (c.close == IDCANCEL) box->ClickDlgButton(IDCANCEL);
            else Frame()->SendCommand(c.close);
            EXPECT_FALSE(box->IsWindowVisible()) << c.what << " round " << round;
            EXPECT_EQ(doc->work_function, nullptr) << c.what;
        }
    }
}

TEST_F(PolylineOps, QuasiOffsetBoxShowsAndReadsTwoDistances)
{
    CKvaziOffsetBox box(5.0, 10.0);
    EXPECT_EQ(std::string(box.m_Text.GetString()), "5.00   10.00 ");
    double a = -1, b = -1;
    box.GetDistances(a, b);
    EXPECT_EQ(a, 5.0);
    EXPECT_EQ(b, 10.0);
    box.m_Text = "3";
    box.GetDistances(a, b);
    EXPECT_EQ(a, 3.0);
    EXPECT_EQ(b, 0.0);
}

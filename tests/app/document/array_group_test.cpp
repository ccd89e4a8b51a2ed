// The array, alignment, delete and group commands in the running program
// without a display: started from their menu ids, objects picked by clicks
// in the 3D view, dialogs answered by scripts. The view looks straight down
// Z with the client pixel (x, y) at the world point (x, 600 - y, 0).
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/DirectionBox.h"
#include "app/boxes/LineBox.h"
#include "app/boxes/Point2DBox.h"
#include "app/boxes/RotateBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/document/ArrayCommands.h"
#include "app/document/GroupCommands.h"
#include "document/group.h"
#include "document/undo.h"
#include "support/dialog_templates.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Runs array, alignment, delete and group commands through the main frame and checks the resulting
// figures, selection, prompts and undo steps. A test usually adds lines, installs a script for the
// modal boxes, sends a menu id, then clicks or types into boxes that stay open. Scripts must be in
// place before the command can open a modal box. Figures are counted from the number the new
// document already held, so index 0 is the first one a test adds. Some tests call the boxes or
// group functions directly, without a command.
class ArrayGroup : public AppViewTest {
protected:
    void SetUp() override
    {
        // The parent's SetUp has to run first, because the statement after it already reads doc.
        AppViewTest::SetUp();
        // A new document already holds its light sources.
        base = doc->GetNumFigure(0);
    }
    void TearDown() override
    {
        // Scripts capture the fixture or locals of a test by reference, so one left installed
        // would point at dead objects when the next test opens a box.
        SetModalBoxScript(nullptr);
        // The flag is global and one test clears it for a while; setting it here keeps the later
        // tests independent of how that test ended.
        g_bChangeGroup = true;
        AppViewTest::TearDown();
    }
    CMainFrame* Frame() { return app->GetMainFrame(); }
    // A group counts as a figure beside its members: three lines, two of them grouped, give 4.
    int Figures() { return doc->GetNumFigure(0) - base; }
    // Counts from the first figure the test added. This holds only while the figures that were
    // there at SetUp stay in front, so it is no use after a test has removed them.
    CFigure* Nth(int i) { return doc->Get_Figure_by_index(base + i); }
    void Undo() { doc->GetUndo()->Undo(); }
    // Every dialog the command opens is confirmed as it stands; the ids of
    // the dialogs are kept.
    void ConfirmDialogs()
    {
        // The template id is stored before OK is pressed, so a box is recorded even if its OK
        // handler refuses the input. The modal result is read after the click because the click is
        // what sets it.
        SetModalBoxScript([this](CDialog& box) -> INT_PTR {
            opened.push_back(box.GetTemplateId());
            box.ClickDlgButton(IDOK);
            return box.m_nModalResult;
        });
    }
    static CPoint3d First(CFigure* f)
    {
        // The cast is unchecked, so pass line figures only; a CGroup has to be opened with
        // GetElement first. The qualified call takes the stored vertex from CLinePoints and
        // bypasses any override.
        return *static_cast<CLineFig*>(f)->CLinePoints::GetPoint(0);
    }
    // The figures added after the first n, in document order.
    std::vector<CFigure*> After(int n)
    {
        // Relies on new figures being appended behind the old ones: with one source line, After(1)
        // is exactly what the command made.
        std::vector<CFigure*> out;
        for (int i = n; i < Figures(); ++i) out.push_back(Nth(i));
        return out;
    }
    // Grows through the whole test and is not cleared between commands, so a comparison with one
    // id also proves that no second box was opened.
    std::vector<UINT> opened;
    int base = 0;
};

// A leaf whose face answers the click that swings its dynamic group (the
// real ones are surfaces and solids).
class LeafLine : public CLineFig {
public:
    LeafLine(CPoint3d* points, int n) : CLineFig(points, n) {}
    // The distance to the line itself stands in for the distance to a face, so a click on the line
    // counts as a click on the leaf's surface.
    double DistanceToSurface(const CPoint3d& p, CView3d* view) override { return DistanceInView(p, view); }
    // Its first edge serves as a hinge line.
    int GetLine(const CSelectPrim*, CPoint3d& a, CPoint3d& b) override
    {
        // Needs at least two points. The selection argument is ignored, so the hinge is the same
        // wherever the figure was picked.
        a = *CLinePoints::GetPoint(0);
        b = *CLinePoints::GetPoint(1);
        return 0;
    }
};

// Compares each coordinate on its own with an absolute tolerance. The checks are non-fatal, so a
// loop goes on and reports the other copies too.
void ExpectNear(const CPoint3d& p, const CPoint3d& want, const std::string& what)
{
    EXPECT_NEAR(p.x, want.x, 1e-9) << what;
    EXPECT_NEAR(p.y, want.y, 1e-9) << what;
    EXPECT_NEAR(p.z, want.z, 1e-9) << what;
}

TEST_F(ArrayGroup, GridArrayDefaultsMakeFiveCopiesUndoneInOneStep)
{
    CLineFig* source = AddLine({{100, 200, 0}, {120, 200, 0}});
    ConfirmDialogs();
    Frame()->SendCommand(cmd::kGridArray);
    EXPECT_EQ(Status(), "Укажите объект, пожалуйста.");
    // Pixel row 400 is world y = 600 - 400 = 200, the height of the source line.
    Click(110, 400);  // on the line
    EXPECT_EQ(opened, std::vector<UINT>{CArrayBox::IDD});
    EXPECT_EQ(Status(), "Готово.");
    const std::vector<CFigure*> copies = After(1);
    // The box's defaults give 3 columns by 2 rows at a spacing of 30; the source fills one cell,
    // which leaves 3 * 2 - 1 = 5 copies.
    ASSERT_EQ(copies.size(), 5u);
    // Row by row from column 1, then column 0 of the further rows.
    const CPoint3d offsets[5] = {{30, 0, 0}, {60, 0, 0}, {30, 30, 0}, {60, 30, 0}, {0, 30, 0}};
    for (int i = 0; i < 5; ++i) {
        ExpectNear(First(copies[i]), CPoint3d(100, 200, 0) + offsets[i], "copy " + std::to_string(i));
        EXPECT_NE(copies[i]->m_ID, source->m_ID);
    }
    // Taken after the command, so the later comparison with steps - 1 shows that the five copies
    // were a single step.
    const int steps = doc->GetUndo()->GetNumSteps();
    Undo();
    EXPECT_EQ(Figures(), 1);
    EXPECT_EQ(Nth(0), source);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps - 1);
}

TEST_F(ArrayGroup, GridArrayTakesTheTypedCountsAndSpacings)
{
    // Two columns and three rows give 2 * 3 - 1 = 5 copies, column 1 first and then column 0. A
    // negative spacing copies to the left, a spacing of 0 is harmless with one row, and a 1 by 1
    // grid makes nothing.
    struct Case {
        const char *dx, *dy, *nx, *ny;
        std::vector<CPoint3d> offsets;
    } cases[] = {
        {"10", "5", "2", "3", {{10, 0, 0}, {10, 5, 0}, {10, 10, 0}, {0, 5, 0}, {0, 10, 0}}},
        {"-7.5", "0", "3", "1", {{-7.5, 0, 0}, {-15, 0, 0}}},
        {"30", "30", "1", "1", {}},
    };
    for (const Case& c : cases) {
        CArrayBox box;
        // The texts are put straight into the box's members and MakeArray is called without
        // showing the box, so neither a script nor a click is needed.
        box.m_SpacingH = c.dx;
        box.m_SpacingV = c.dy;
        box.m_QtyH = c.nx;
        box.m_QtyV = c.ny;
        // Sources and copies of the earlier cases stay in the document, so the count is compared
        // with this value plus the new source and its copies.
        const int before = Figures();
        CLineFig* source = AddLine({{0, 0, 0}, {1, 0, 0}});
        const std::vector<CFigure*> made = box.MakeArray(source, doc);
        ASSERT_EQ(made.size(), c.offsets.size()) << c.nx << "x" << c.ny;
        EXPECT_EQ(Figures(), before + 1 + static_cast<int>(made.size()));
        // The source starts at the origin, so the first vertex of a copy equals its offset.
        for (size_t i = 0; i < made.size(); ++i) ExpectNear(First(made[i]), c.offsets[i], std::string(c.dx) + " copy");
    }
}

TEST_F(ArrayGroup, GridAndHelixDoNothingWithASelection)
{
    CLineFig* line = AddLine({{100, 200, 0}, {120, 200, 0}});
    ConfirmDialogs();
    for (UINT id : {cmd::kGridArray, cmd::kHelixArray}) {
        // Selected anew for each command, since the loop frees the selection at its end.
        doc->m_Selection.AddFigure(line);
        Frame()->SendCommand(id);
        // The click lies on the line, so a command that was waiting for a pick in spite of the
        // selection would open its box here and be caught.
        Click(110, 400);
        EXPECT_TRUE(opened.empty()) << id;
        EXPECT_EQ(Figures(), 1) << id;
        doc->FreeSelected();
    }
}

TEST_F(ArrayGroup, HelixDefaultsMakeTwelveCopiesTheLastAt330DegreesAnd1650)
{
    // The first vertex lies 100 from the Z axis through the origin, about which the helix turns,
    // so its copies run round a circle of radius 100.
    CLineFig* source = AddLine({{100, 0, 0}, {100, 300, 0}});
    ConfirmDialogs();
    Frame()->SendCommand(cmd::kHelixArray);
    Click(100, 450);
    EXPECT_EQ(opened, std::vector<UINT>{CArrayRadiusStep::IDD});
    const std::vector<CFigure*> copies = After(1);
    ASSERT_EQ(copies.size(), 12u);
    // The count of 12 includes a copy at angle 0 and height 0, which lies exactly on the source;
    // the array therefore holds one figure more than it has distinct places.
    ExpectNear(First(copies[0]), First(source), "first copy");
    for (int i = 0; i < 12; ++i) {
        // Each copy adds 30 degrees and 150 in Z. Copy 3, for example, stands at 90 degrees, so at
        // (0, 100, 450).
        const double a = i * 30.0 * std::numbers::pi / 180;
        ExpectNear(First(copies[i]), CPoint3d(100 * std::cos(a), 100 * std::sin(a), 150.0 * i),
                   "copy " + std::to_string(i));
    }
    // Eleven steps lie between the first and the twelfth copy: 11 * 30 = 330 degrees and 11 * 150
    // = 1650. The end is written out as numbers so that it does not rest on the loop's formula
    // alone.
    const double last = 330.0 * std::numbers::pi / 180;
    ExpectNear(First(copies[11]), CPoint3d(100 * std::cos(last), 100 * std::sin(last), 1650), "last copy");
    Undo();
    EXPECT_EQ(Figures(), 1);
}

TEST_F(ArrayGroup, ArrayCopiesAGroupedMemberAsItsWholeGroup)
{
    CLineFig* a = AddLine({{100, 200, 0}, {120, 200, 0}});
    CLineFig* b = AddLine({{100, 250, 0}, {120, 250, 0}});
    doc->m_Selection.AddFigure(a);
    doc->m_Selection.AddFigure(b);
    Frame()->SendCommand(cmd::kMakeGroup);
    ASSERT_EQ(doc->CountGroups(), 1);
    CArrayBox box;
    // One row leaves the default three columns, so two copies at 30 and 60 to the right.
    box.m_QtyV = "1";
    // Only the member is passed in, yet the array has to notice its group and copy that.
    const std::vector<CFigure*> made = box.MakeArray(a, doc);
    ASSERT_EQ(made.size(), 2u);
    // The source group and one new group for each of the two copies.
    EXPECT_EQ(doc->CountGroups(), 3);
    // The second copy is shifted by 2 * 30 = 60, which takes x from 100 to 160 for both members.
    auto* copy = DynamicDowncast<CGroup>(made[1]);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetNumElements(), 2);
    ExpectNear(First(copy->GetElement(0)), CPoint3d(160, 200, 0), "member 0");
    ExpectNear(First(copy->GetElement(1)), CPoint3d(160, 250, 0), "member 1");
}

TEST_F(ArrayGroup, LinearArrayCopiesAlongTheGivenDirection)
{
    // The typed vector is the whole step from one copy to the next, not just a direction: (0, 40)
    // three times gives y = 240, 280 and 320, and (-3, 4) once moves the vertex to (97, 204).
    struct Case {
        const char *x, *y, *count;
        std::vector<CPoint3d> at;  // the copies' first vertices
    } cases[] = {
        {"0", "40", "3", {{100, 240, 0}, {100, 280, 0}, {100, 320, 0}}},
        {"-3", "4", "1", {{97, 204, 0}}},
    };
    for (const Case& c : cases) {
        CLineFig* source = AddLine({{100, 200, 0}, {120, 200, 0}});
        // The count comes from a modal box and must be answered by the script. The direction box
        // stays open beside the view, so the test fills it in directly further down.
        SetModalBoxScript([&c](CDialog& box) -> INT_PTR {
            box.SetDlgItemText(CNumberBox::IDC_NUMBER, c.count);
            box.ClickDlgButton(IDOK);
            return box.m_nModalResult;
        });
        Frame()->SendCommand(cmd::kLinearArray);
        Click(110, 400);
        CDirMoveBox* box = GetDirMoveBox();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->IsWindowVisible());
        box->SetDlgItemText(CDirMoveBox::IDC_LENGTH_X, c.x);
        box->SetDlgItemText(CDirMoveBox::IDC_LENGTH_Y, c.y);
        box->SetDlgItemText(CDirMoveBox::IDC_LENGTH_Z, "0");
        box->ClickDlgButton(IDOK);
        const std::vector<CFigure*> copies = After(1);
        ASSERT_EQ(copies.size(), c.at.size()) << c.count;
        for (size_t i = 0; i < copies.size(); ++i) ExpectNear(First(copies[i]), c.at[i], std::string(c.y) + " copy");
        // One undo must take back the copies together. The source is then deleted so that the next
        // case starts with no figures of its own and After(1) stays valid.
        Undo();
        ASSERT_EQ(Figures(), 1);
        doc->DeleteFigure(source);
    }
}

TEST_F(ArrayGroup, LinearArrayOnASelectionCopiesEachSelectedFigure)
{
    CLineFig* a = AddLine({{100, 200, 0}, {120, 200, 0}});
    CLineFig* b = AddLine({{100, 300, 0}, {120, 300, 0}});
    doc->m_Selection.AddFigure(a);
    doc->m_Selection.AddFigure(b);
    SetModalBoxScript([](CDialog& box) -> INT_PTR {
        box.SetDlgItemText(CNumberBox::IDC_NUMBER, "2");
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    Frame()->SendCommand(cmd::kLinearArray);
    CDirMoveBox* box = GetDirMoveBox();
    ASSERT_NE(box, nullptr);
    box->SetDlgItemText(CDirMoveBox::IDC_LENGTH_X, "50");
    box->SetDlgItemText(CDirMoveBox::IDC_LENGTH_Y, "0");
    box->SetDlgItemText(CDirMoveBox::IDC_LENGTH_Z, "0");
    box->ClickDlgButton(IDOK);
    const std::vector<CFigure*> copies = After(2);
    ASSERT_EQ(copies.size(), 4u);
    // The copies are grouped by source: both copies of the first line come before those of the
    // second.
    const CPoint3d at[4] = {{150, 200, 0}, {200, 200, 0}, {150, 300, 0}, {200, 300, 0}};
    for (int i = 0; i < 4; ++i) ExpectNear(First(copies[i]), at[i], "copy " + std::to_string(i));
    EXPECT_EQ(doc->GetNumSelection(), 0);
    Undo();
    EXPECT_EQ(Figures(), 2);
}

TEST_F(ArrayGroup, CircularArrayTurnsCopiesAboutAVerticalAxis)
{
    AddLine({{300, 200, 0}, {300, 260, 0}});
    SetModalBoxScript([](CDialog& box) -> INT_PTR {
        // The number counts the copies without the source, so 3 copies at 90 degrees complete the
        // circle of four.
        box.SetDlgItemText(CNumberBox::IDC_NUMBER, "3");
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    Frame()->SendCommand(cmd::kCircularArray);
    Click(300, 370);
    CPoint2DBox* point = GetPoint2DBox();
    ASSERT_NE(point, nullptr);
    ASSERT_TRUE(point->IsWindowVisible());
    EXPECT_EQ(Status(), "Введите Ось Вращения, пожалуйста.");
    point->SetDlgItemText(CPoint2DBox::IDC_POINT_TEXT, "200 200");
    point->ClickDlgButton(IDOK);
    CRotateBox* angle = GetRotateBox();
    ASSERT_NE(angle, nullptr);
    ASSERT_TRUE(angle->IsWindowVisible());
    // The angle is the turn between neighbouring copies, not the sweep of the whole array.
    angle->SetDlgItemText(CRotateBox::IDC_TEXT, "90");
    angle->ClickDlgButton(IDOK);
    const std::vector<CFigure*> copies = After(1);
    ASSERT_EQ(copies.size(), 3u);
    // The first vertex is 100 to the right of the axis at (200, 200). Turns of 90, 180 and 270
    // degrees, counterclockwise in the view, put it above, left of and below the axis.
    const CPoint3d at[3] = {{200, 300, 0}, {100, 200, 0}, {200, 100, 0}};
    for (int i = 0; i < 3; ++i) ExpectNear(First(copies[i]), at[i], "copy " + std::to_string(i));
    Undo();
    EXPECT_EQ(Figures(), 1);
}

TEST_F(ArrayGroup, CircularArrayAboutALineOfTheLineBox)
{
    // The axis runs along X through (0, 200, 0); the line's first point is
    // on it, its second turns out of the XY plane.
    AddLine({{300, 200, 0}, {300, 260, 0}});
    SetModalBoxScript([](CDialog& box) -> INT_PTR {
        box.SetDlgItemText(CNumberBox::IDC_NUMBER, "2");
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    Frame()->SendCommand(cmd::kCircularArrayAxis);
    Click(300, 370);
    CLineBox* line = GetLineBox();
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->IsWindowVisible());
    EXPECT_EQ(Status(), "Введите Ось Вращения, пожалуйста");
    line->SetDlgItemText(CLineBox::IDC_POINT1, "0 200 0");
    line->SetDlgItemText(CLineBox::IDC_POINT2, "100 200 0");
    line->ClickDlgButton(IDOK);
    CRotateBox* angle = GetRotateBox();
    ASSERT_NE(angle, nullptr);
    ASSERT_TRUE(angle->IsWindowVisible());
    angle->SetDlgItemText(CRotateBox::IDC_TEXT, "90");
    angle->ClickDlgButton(IDOK);
    const std::vector<CFigure*> copies = After(1);
    ASSERT_EQ(copies.size(), 2u);
    for (CFigure* c : copies) ExpectNear(First(c), {300, 200, 0}, "first point on the axis");
    // The second vertex is 60 away from the axis, so a quarter turn puts it at y = 200 and 60 off
    // the XY plane. The sign of z depends on the sense of rotation and is left open.
    const CPoint3d quarter = *static_cast<CLineFig*>(copies[0])->CLinePoints::GetPoint(1);
    EXPECT_NEAR(quarter.x, 300, 1e-6);
    EXPECT_NEAR(quarter.y, 200, 1e-6);
    EXPECT_NEAR(std::fabs(quarter.z), 60, 1e-6);
    // A half turn mirrors the vertex across the axis: y = 200 - 60 = 140, whichever way it turned.
    ExpectNear(*static_cast<CLineFig*>(copies[1])->CLinePoints::GetPoint(1), {300, 140, 0}, "half turn");
    Undo();
    EXPECT_EQ(Figures(), 1);

    // Esc while it waits for the object ends it.
    Frame()->SendCommand(cmd::kCircularArrayAxis);
    EXPECT_EQ(Status(), "Укажите объект, пожалуйста.");
    view->OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(Status(), "Готово.");
}

TEST_F(ArrayGroup, CopiesAlongAVectorAtAStep)
{
    // Copies are made while they fit on the 1000 long vector, its end included: 300 gives 3, a
    // step of exactly 1000 gives 1, the expression 2*250 gives 2, and 1500 is too long for any.
    struct Case {
        const char* step;
        int copies;
    } cases[] = {{"300", 3}, {"1000", 1}, {"2*250", 2}, {"1500", 0}};
    for (const Case& c : cases) {
        CLineFig* source = AddLine({{0, 0, 0}, {10, 0, 0}});
        std::vector<UINT> seen;
        SetModalBoxScript([&](CDialog& box) -> INT_PTR {
            seen.push_back(box.GetTemplateId());
            box.SetDlgItemText(CValueBox::IDC_VALUE, c.step);
            box.ClickDlgButton(IDOK);
            return box.m_nModalResult;
        });
        Frame()->SendCommand(cmd::kCopyAlongVector);
        Click(5, 600);
        TypePoint("0 100 0");     // A
        TypePoint("1000 100 0");  // B
        // C is the point of the source that is laid on A. No copy is left on A itself; the first
        // one stands a full step along the vector.
        TypePoint("0 0 0");       // C, put on A
        EXPECT_EQ(seen, std::vector<UINT>{CValueBox::IDD}) << c.step;
        const std::vector<CFigure*> copies = After(1);
        ASSERT_EQ(static_cast<int>(copies.size()), c.copies) << c.step;
        // The expected places use the document's own evaluator, so an expression typed as a step
        // needs no separate number in the table.
        const double step = doc->EvalExpression(c.step);
        for (int i = 0; i < c.copies; ++i)
            ExpectNear(First(copies[i]), CPoint3d((i + 1) * step, 100, 0), std::string(c.step) + " copy");
        // The case without copies skips the undo, as there is no copy for it to take back.
        if (c.copies) Undo();
        ASSERT_EQ(Figures(), 1);
        doc->DeleteFigure(source);
    }
}

TEST_F(ArrayGroup, AlignMovesEveryBoxToTheLastSelected)
{
    // The moved box is 20 wide and 0 high, the reference spans x 300 to 350 and y 500 to 540.
    // Right edges meet at 350 - 20 = 330, centres at 325 - 10 = 315 and 520. A direction without a
    // check keeps its coordinate, and z stays 7 throughout.
    struct Case {
        std::vector<UINT> checks;
        CPoint3d want;  // where the first figure's first vertex goes
    } cases[] = {
        {{CAligningBox::IDC_LEFT, CAligningBox::IDC_TOP}, {300, 540, 7}},
        {{CAligningBox::IDC_RIGHT, CAligningBox::IDC_BOTTOM}, {330, 500, 7}},
        {{CAligningBox::IDC_CENTER_H, CAligningBox::IDC_CENTER_V}, {315, 520, 7}},
        {{CAligningBox::IDC_TOP}, {0, 540, 7}},
        {{}, {0, 0, 7}},
    };
    for (const Case& c : cases) {
        CLineFig* moved = AddLine({{0, 0, 7}, {20, 0, 7}});
        CLineFig* ref = AddLine({{300, 500, 0}, {350, 540, 0}});
        // The order of selection matters: the figure added last is the reference and must not
        // move.
        doc->m_Selection.AddFigure(moved);
        doc->m_Selection.AddFigure(ref);
        SetModalBoxScript([&c](CDialog& box) -> INT_PTR {
            for (UINT id : c.checks) {
                // Setting the check does not run the box's reaction to it, so OnButton is called
                // as a click would do.
                box.CheckDlgButton(id, 1);
                box.OnButton(id);
            }
            box.ClickDlgButton(IDOK);
            return box.m_nModalResult;
        });
        Frame()->SendCommand(cmd::kAlign);
        EXPECT_EQ(doc->GetNumSelection(), 0);
        ExpectNear(First(moved), c.want, "aligned");
        ExpectNear(First(ref), CPoint3d(300, 500, 0), "reference");
        // With nothing checked nothing has moved, so there is no move to undo.
        if (!c.checks.empty()) {
            Undo();
            ExpectNear(First(moved), CPoint3d(0, 0, 7), "undone");
        }
        doc->DeleteFigure(moved);
        doc->DeleteFigure(ref);
    }
}

TEST_F(ArrayGroup, AlignChecksExcludeTheOthersOfTheirDirection)
{
    CAligningBox box;
    box.Create();
    // One row for each direction: the vertical checks exclude one another, and so do the
    // horizontal ones.
    const UINT rows[2][3] = {{CAligningBox::IDC_TOP, CAligningBox::IDC_CENTER_V, CAligningBox::IDC_BOTTOM},
                             {CAligningBox::IDC_LEFT, CAligningBox::IDC_CENTER_H, CAligningBox::IDC_RIGHT}};
    for (const auto& row : rows)
        for (UINT id : row) {
            // Starts from a state a user could not reach, with the whole row checked, so that
            // OnButton has to clear both of the others whichever they are.
            for (UINT other : row) box.CheckDlgButton(other, 1);
            box.OnButton(id);
            for (UINT other : row) EXPECT_EQ(box.IsDlgButtonChecked(other), other == id ? 1 : 0) << id << " " << other;
        }
    // Unchecking changes nothing else.
    box.CheckDlgButton(CAligningBox::IDC_LEFT, 0);
    box.CheckDlgButton(CAligningBox::IDC_RIGHT, 1);
    box.OnButton(CAligningBox::IDC_LEFT);
    EXPECT_EQ(box.IsDlgButtonChecked(CAligningBox::IDC_RIGHT), 1);
}

TEST_F(ArrayGroup, DeleteTakesTheSelectionAsOneUndoStep)
{
    CLineFig* a = AddLine({{100, 200, 0}, {120, 200, 0}});
    CLineFig* b = AddLine({{100, 300, 0}, {120, 300, 0}});
    CLineFig* c = AddLine({{100, 400, 0}, {120, 400, 0}});
    doc->m_Selection.AddFigure(a);
    // The line between the two is left out, which shows that deletion follows the selection and
    // not a range of indexes.
    doc->m_Selection.AddFigure(c);
    Frame()->SendCommand(cmd::kDelete);
    EXPECT_EQ(Figures(), 1);
    EXPECT_EQ(Nth(0), b);
    EXPECT_EQ(doc->GetNumSelection(), 0);
    Undo();
    EXPECT_EQ(Figures(), 3);
}

TEST_F(ArrayGroup, DeleteByPickingGoesOnUntilEscape)
{
    AddLine({{100, 200, 0}, {120, 200, 0}});
    AddLine({{100, 300, 0}, {120, 300, 0}});
    CLineFig* kept = AddLine({{500, 300, 0}, {520, 300, 0}});
    Frame()->SendCommand(cmd::kDelete);
    Click(110, 400);
    EXPECT_EQ(Figures(), 2);
    EXPECT_EQ(Status(), "Укажите объект, пожалуйста.");
    Click(110, 300);
    EXPECT_EQ(Figures(), 1);
    view->OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(Status(), "Готово.");
    // This click hits the remaining line, so it would be deleted if Escape had not ended the
    // command.
    Click(510, 300);
    EXPECT_EQ(Figures(), 1);
    EXPECT_EQ(Nth(0), kept);
    // Each click was its own step.
    Undo();
    EXPECT_EQ(Figures(), 2);
    Undo();
    EXPECT_EQ(Figures(), 3);
}

TEST_F(ArrayGroup, DeletingAGroupedMemberTakesTheWholeGroup)
{
    CLineFig* a = AddLine({{100, 200, 0}, {120, 200, 0}});
    CLineFig* b = AddLine({{100, 300, 0}, {120, 300, 0}});
    AddLine({{600, 300, 0}, {620, 300, 0}});
    doc->m_Selection.AddFigure(a);
    doc->m_Selection.AddFigure(b);
    Frame()->SendCommand(cmd::kMakeGroup);
    // Three lines and the group figure itself.
    ASSERT_EQ(Figures(), 4);
    Frame()->SendCommand(cmd::kDelete);
    // The pick is on one member, but the other member and the group figure go with it, leaving the
    // single free line. One undo has to bring back the three figures and the group.
    Click(110, 400);
    EXPECT_EQ(Figures(), 1);
    Undo();
    EXPECT_EQ(Figures(), 4);
    EXPECT_EQ(doc->CountGroups(), 1);
}

TEST_F(ArrayGroup, GroupByPickingThenUngroup)
{
    CLineFig* lines[3] = {AddLine({{100, 200, 0}, {120, 200, 0}}), AddLine({{100, 300, 0}, {120, 300, 0}}),
                          AddLine({{100, 500, 0}, {120, 500, 0}})};
    // Ungrouping is offered only while the document holds a group, so it is checked before, during
    // and after the group's life.
    EXPECT_FALSE(Frame()->IsCommandEnabled(cmd::kUngroup));
    Frame()->SendCommand(cmd::kMakeGroup);
    EXPECT_EQ(Status(), "Укажите 1-й объект, пожалуйста.");
    // Pixel rows 400, 300 and 100 are the lines at y = 200, 300 and 500. The prompts number the
    // objects up to the third and then ask for the next one without a number.
    const std::pair<int, const char*> clicks[] = {{400, "Укажите 2-й объект, пожалуйста."},
                                                  {300, "Укажите 3-й объект, пожалуйста."},
                                                  {100, "Укажите следующий объект, пожалуйста."}};
    const int steps = doc->GetUndo()->GetNumSteps();
    for (const auto& [y, prompt] : clicks) {
        Click(110, y);
        EXPECT_EQ(Status(), prompt);
    }
    // The three picks together add a single step, so one undo takes back the group however many
    // members were picked.
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);
    view->OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(Status(), "Готово.");
    ASSERT_EQ(doc->CountGroups(), 1);
    CGroup* group = lines[0]->GetTopGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetNumElements(), 3);
    for (CLineFig* l : lines) EXPECT_TRUE(l->m_Flags & FIG_GROUPED);

    EXPECT_TRUE(Frame()->IsCommandEnabled(cmd::kUngroup));
    Frame()->SendCommand(cmd::kUngroup);
    EXPECT_EQ(Status(), "Укажите объект, входящий в группу, пожалуйста.");
    // Any member will do to find the group; here it is the second. The group figure disappears and
    // the three lines remain.
    Click(110, 300);
    EXPECT_EQ(doc->CountGroups(), 0);
    EXPECT_EQ(Figures(), 3);
    for (CLineFig* l : lines) EXPECT_FALSE(l->m_Flags & FIG_GROUPED);
    EXPECT_FALSE(Frame()->IsCommandEnabled(cmd::kUngroup));
}

TEST_F(ArrayGroup, GroupByPickingEndedAfterOnePickLeavesNothing)
{
    CLineFig* a = AddLine({{100, 200, 0}, {120, 200, 0}});
    CLineFig* b = AddLine({{100, 300, 0}, {120, 300, 0}});
    // Taken before the command, to show that one pick followed by Escape leaves no undo step
    // behind.
    const int steps = doc->GetUndo()->GetNumSteps();
    Frame()->SendCommand(cmd::kMakeGroup);
    Click(110, 400);
    view->OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_FALSE(a->m_Flags & FIG_GROUPED);
    EXPECT_EQ(doc->CountGroups(), 0);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps);
    // Starting again starts from the first object.
    Frame()->SendCommand(cmd::kMakeGroup);
    Click(110, 300);
    Click(110, 400);
    // The prompt for the third object proves that the pick dropped by Escape is not counted. The
    // group already exists after the second pick, without waiting for Escape.
    EXPECT_EQ(Status(), "Укажите 3-й объект, пожалуйста.");
    ASSERT_NE(b->GetTopGroup(), nullptr);
    EXPECT_EQ(b->GetTopGroup(), a->GetTopGroup());
    // After an undo between two picks no click adds to the group undone.
    Undo();
    EXPECT_EQ(doc->CountGroups(), 0);
    Click(110, 400);
    EXPECT_EQ(doc->work_function, nullptr);
    EXPECT_EQ(doc->CountGroups(), 0);
}

TEST_F(ArrayGroup, UngroupOnAFreeFigureSaysSoAndWaits)
{
    MessageCapture sink;
    AddLine({{100, 200, 0}, {120, 200, 0}});
    AddLine({{100, 300, 0}, {120, 300, 0}});
    // The first two indexes are the lines just added, read before any group joins the list.
    doc->m_Selection.AddFigure(Nth(0));
    doc->m_Selection.AddFigure(Nth(1));
    Frame()->SendCommand(cmd::kMakeGroup);
    // The group above keeps the command enabled, and this line outside it is the one clicked.
    AddLine({{500, 100, 0}, {520, 100, 0}});
    Frame()->SendCommand(cmd::kUngroup);
    Click(510, 500);
    EXPECT_TRUE(sink.Saw("Группа не найдена"));
    EXPECT_EQ(doc->CountGroups(), 1);
}

TEST_F(ArrayGroup, GroupOfTheSelectionBringsTopGroupsAndUndoesInOneStep)
{
    CLineFig* a = AddLine({{100, 200, 0}, {120, 200, 0}});
    CLineFig* b = AddLine({{100, 300, 0}, {120, 300, 0}});
    CLineFig* c = AddLine({{100, 400, 0}, {120, 400, 0}});
    EXPECT_TRUE(Frame()->IsCommandEnabled(cmd::kMakeGroup));
    doc->m_Selection.AddFigure(a);
    doc->m_Selection.AddFigure(b);
    Frame()->SendCommand(cmd::kMakeGroup);
    CGroup* inner = a->GetTopGroup();
    ASSERT_NE(inner, nullptr);
    g_bChangeGroup = false;  // select the member itself, not its group
    // The free line is selected first and so becomes element 0 of the new group, with the inner
    // group behind it as element 1.
    doc->m_Selection.AddFigure(c);
    doc->m_Selection.AddFigure(b);
    g_bChangeGroup = true;
    // The flag is back to true, but b is already in the selection as a bare member; the command
    // itself has to replace it by its top group.
    Frame()->SendCommand(cmd::kMakeGroup);
    EXPECT_EQ(doc->GetNumSelection(), 0);
    CGroup* outer = c->GetTopGroup();
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(b->GetTopGroup(), outer);
    ASSERT_EQ(outer->GetNumElements(), 2);
    EXPECT_EQ(outer->GetElement(1), inner);
    // Takes back the outer group only: the inner one is again the top group of its members, and
    // the third line is free.
    Undo();
    EXPECT_EQ(doc->CountGroups(), 1);
    EXPECT_EQ(a->GetTopGroup(), inner);
    EXPECT_FALSE(c->m_Flags & FIG_GROUPED);
}

TEST_F(ArrayGroup, EntriesAreEnabledByWhatTheDocumentHolds)
{
    const UINT oneFigure[] = {cmd::kDelete,      cmd::kGridArray,     cmd::kHelixArray,
                              cmd::kLinearArray, cmd::kCircularArray, cmd::kCircularArrayAxis,
                              cmd::kCopyAlongVector};
    const UINT twoFigures[] = {cmd::kMakeGroup, cmd::kAlign};
    while (doc->GetNumFigure(0) > 0) doc->DeleteFigure(doc->Get_Figure_by_index(0));
    for (UINT id : oneFigure) EXPECT_FALSE(Frame()->IsCommandEnabled(id)) << id;
    AddLine({{0, 0, 0}, {1, 0, 0}});
    for (UINT id : oneFigure) EXPECT_TRUE(Frame()->IsCommandEnabled(id)) << id;
    for (UINT id : twoFigures) EXPECT_FALSE(Frame()->IsCommandEnabled(id)) << id;
    AddLine({{0, 5, 0}, {1, 5, 0}});
    for (UINT id : twoFigures) EXPECT_TRUE(Frame()->IsCommandEnabled(id)) << id;
}

TEST_F(ArrayGroup, BoxesMatchTheirTemplates)
{
    CArrayBox grid;
    CArrayRadiusStep helix;
    CAligningBox align;
    CGroupDynamicBox dynamic;
    // Title and control ids are compared for each box without running a command, so a mismatch
    // shows here instead of as a wrong text read from some control.
    ExpectMatchesTemplate(grid, "Array",
                          {CArrayBox::IDC_SPACING_H, CArrayBox::IDC_SPACING_V, CArrayBox::IDC_QTY_H,
                           CArrayBox::IDC_QTY_V, IDOK, IDCANCEL});
    ExpectMatchesTemplate(helix, "Копировать винтом",
                          {CArrayRadiusStep::IDC_ANGLE, CArrayRadiusStep::IDC_STEP_Z, CArrayRadiusStep::IDC_STEPS,
                           IDOK, IDCANCEL});
    ExpectMatchesTemplate(align, "Aligning",
                          {CAligningBox::IDC_TOP, CAligningBox::IDC_CENTER_V, CAligningBox::IDC_BOTTOM,
                           CAligningBox::IDC_LEFT, CAligningBox::IDC_CENTER_H, CAligningBox::IDC_RIGHT, IDOK,
                           IDCANCEL});
    ExpectMatchesTemplate(dynamic, "Group Dynamic",
                          {CGroupDynamicBox::IDC_ROTATE, CGroupDynamicBox::IDC_MOVE, CGroupDynamicBox::IDC_ANGLE,
                           IDOK, IDCANCEL});
}

TEST_F(ArrayGroup, DynamicGroupBoxGivesTheMotion)
{
    // An angle may be typed as degrees, minutes and seconds: 45 30 0 is 45 + 30/60 = 45.5 degrees.
    // The angle is converted for the moving type as well.
    struct Case {
        const char* angle;
        UINT radio;
        int type;
        double radians;
    } cases[] = {
        {"90", CGroupDynamicBox::IDC_ROTATE, 0, std::numbers::pi / 2},
        {"45 30 0", CGroupDynamicBox::IDC_MOVE, 1, 45.5 * std::numbers::pi / 180},
    };
    for (const Case& c : cases) {
        CGroupDynamicBox box;
        SetModalBoxScript([&c](CDialog& b) -> INT_PTR {
            // A new box is made for each case, so the default of 90 must show again after the
            // first case.
            EXPECT_EQ(b.GetDlgItemText(CGroupDynamicBox::IDC_ANGLE), "90");
            // Both radio buttons are set by hand, because CheckDlgButton changes just the one it
            // names and does not clear its partner.
            b.CheckDlgButton(CGroupDynamicBox::IDC_ROTATE, c.radio == CGroupDynamicBox::IDC_ROTATE);
            b.CheckDlgButton(CGroupDynamicBox::IDC_MOVE, c.radio == CGroupDynamicBox::IDC_MOVE);
            b.SetDlgItemText(CGroupDynamicBox::IDC_ANGLE, c.angle);
            b.ClickDlgButton(IDOK);
            return b.m_nModalResult;
        });
        ASSERT_EQ(RunModalBox(box), IDOK);
        EXPECT_EQ(box.m_MotionType, c.type) << c.angle;
        EXPECT_NEAR(box.AngleRadians(), c.radians, 1e-12) << c.angle;
    }
}

TEST_F(ArrayGroup, AClickOnADynamicGroupOpensItAndTheNextClosesIt)
{
    // A vertical hinge, which the view straight down Z shows as the single point (400, 300).
    CPoint3d hinge[2] = {{400, 300, 0}, {400, 300, 100}};
    auto* axis = new LeafLine(hinge, 2);
    ASSERT_EQ(doc->AddFigure(axis, 1), 0);
    CPoint3d pts[2] = {{450, 300, 0}, {550, 300, 0}};
    auto* leaf = new LeafLine(pts, 2);
    ASSERT_EQ(doc->AddFigure(leaf, 1), 0);
    CGroup base;
    base.SetDocument(doc);
    ASSERT_EQ(base.AddFigure(leaf), 0);
    auto* dynamic = new CGroupDynamic(&base);
    // The new group has taken over the leaf, so the local one lets go of it before it is destroyed
    // at the end of the test.
    base.RemoveAllElements();
    CSelectPrim line;
    line.SetFigure(axis);
    ASSERT_EQ(dynamic->SetMotion(line, std::numbers::pi / 2, leaf, 0), 0);
    // The group is put together by hand instead of by the menu command, so the mark that the leaf
    // is a member has to be set here.
    leaf->m_Flags |= FIG_GROUPED;
    ASSERT_EQ(doc->AddFigure(dynamic, 1), 0);

    Click(500, 300);  // on the leaf
    EXPECT_EQ(dynamic->m_Open, 1);
    // The vertex was 50 to the right of the hinge; a quarter turn puts it 50 above, at (400, 350).
    // The open leaf reaches up to y = 450.
    ExpectNear(First(leaf), CPoint3d(400, 350, 0), "open");
    // Row 200 is y = 400, in the middle of the opened leaf. The click has to follow the moved
    // geometry; the old place at (500, 300) is now empty.
    Click(400, 200);  // where the leaf stands now
    EXPECT_EQ(dynamic->m_Open, 0);
    ExpectNear(First(leaf), CPoint3d(450, 300, 0), "closed");
    Click(700, 100);  // beside it: nothing moves
    EXPECT_EQ(dynamic->m_Open, 0);
}

TEST_F(ArrayGroup, MembersLineStyleStaysOutOfNestedGroups)
{
    CLineFig* a = AddLine({{100, 200, 0}, {120, 200, 0}});
    CLineFig* b = AddLine({{100, 300, 0}, {120, 300, 0}});
    CLineFig* c = AddLine({{100, 400, 0}, {120, 400, 0}});
    doc->m_Selection.AddFigure(a);
    doc->m_Selection.AddFigure(b);
    Frame()->SendCommand(cmd::kMakeGroup);
    doc->m_Selection.AddFigure(a);  // brings the inner group
    doc->m_Selection.AddFigure(c);
    Frame()->SendCommand(cmd::kMakeGroup);
    CGroup* outer = c->GetTopGroup();
    ASSERT_NE(outer, nullptr);
    // Two elements, not three: the inner group entered as one, in first place because its member
    // was selected first.
    ASSERT_EQ(outer->GetNumElements(), 2);
    SetGroupMembersLineStyle(outer, static_cast<short>(0x00FF));
    EXPECT_EQ(c->m_LineStyle, static_cast<short>(0x00FF));
    // The members of the inner group keep -1, the value they had before, as the call stops at the
    // nested group.
    EXPECT_EQ(a->m_LineStyle, -1);
    EXPECT_EQ(b->m_LineStyle, -1);
    // Called on the inner group itself, the same function does reach these two lines.
    SetGroupMembersLineStyle(DynamicDowncast<CGroup>(outer->GetElement(0)), 3);
    EXPECT_EQ(a->m_LineStyle, 3);
    EXPECT_EQ(b->m_LineStyle, 3);
}

}  // namespace

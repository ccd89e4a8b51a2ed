// The transform commands in the running program without a display: figures
// picked in the 3D view or taken from the selection, values typed into the
// direction, point, rotation and plane boxes, drags with the keys held, and
// each change undone in one step. The view looks straight down Z with the
// client pixel (x, y) at the world point (x, 600 - y, 0).
#include "view3d_window/app_view_fixture.h"
#include "../../solids/solid_shapes.h"

#include "app/boxes/DirectionBox.h"
#include "app/boxes/LineBox.h"
#include "app/boxes/PlaneBox.h"
#include "app/boxes/Point2DBox.h"
#include "app/boxes/RotateBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/boxes/ZoomBox.h"
#include "app/document/MoveFrame3d.h"
#include "app/document/TransformCommands.h"
#include "app/shell/OptionSystem.h"
#include "curves/figures/linefig.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "drafting/move_frame.h"
#include "history/parametr.h"
#include "solids/solid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {

// Runs the move, rotate, scale, mirror, copy and hide commands from the menu command to the
// changed figure and back through undo. A test supplies the figure by a click or by selecting it
// first, then gives the remaining values through modeless boxes, a scripted modal box or a
// simulated drag. Undo steps are compared with a count read just before the command, because
// adding figures may have its own effect on the list. The angle and wall frame tests call their
// geometry functions directly and need no window.
class TransformCommands : public AppViewTest {
protected:
    // The scripts hold references to locals of the test that set them, so none may stay installed
    // once the test body has returned.
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        AppViewTest::TearDown();
    }
    CMainFrame* Frame() { return app->GetMainFrame(); }
    int Steps() { return doc->GetUndo()->GetNumSteps(); }
    // Returns copies, so the result keeps its values when the line is later moved or undone.
    std::vector<CPoint3d> Points(CLineFig* line)
    {
        std::vector<CPoint3d> out;
        for (int i = 0; i < line->m_n; ++i) out.push_back(line->m_Points[i]);
        return out;
    }
    // The count is an ASSERT because the loop indexes both lists by the expected size. The line
    // must not be null; tests that look up a copy check the pointer first.
    void ExpectPoints(CLineFig* line, const std::vector<CPoint3d>& want, const std::string& what)
    {
        const std::vector<CPoint3d> got = Points(line);
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_NEAR(got[i].x, want[i].x, 1e-6) << what << " point " << i;
            EXPECT_NEAR(got[i].y, want[i].y, 1e-6) << what << " point " << i;
            EXPECT_NEAR(got[i].z, want[i].z, 1e-6) << what << " point " << i;
        }
    }
    // Sends a press, one move per listed position and a release at the last of them; an empty list
    // releases where it pressed. The release passes the modifier keys without MK_LBUTTON, since
    // the button is up by then. Intermediate positions matter, because a command may decide
    // something from the first one, as the axis lock does.
    void Drag(int x0, int y0, const std::vector<CPoint>& steps, UINT keys = 0)
    {
        view->OnLButtonDown(MK_LBUTTON | keys, CPoint(x0, y0));
        for (const CPoint& p : steps) view->OnMouseMove(MK_LBUTTON | keys, p);
        const CPoint end = steps.empty() ? CPoint(x0, y0) : steps.back();
        view->OnLButtonUp(keys, end);
    }
    // A horizontal line from world (100, 300) to (300, 300): client y 300.
    CLineFig* Line() { return AddLine({CPoint3d(100, 300, 0), CPoint3d(300, 300, 0)}); }
};

TEST_F(TransformCommands, EnabledOnlyWithFigures)
{
    // A new document holds its lights, which the commands may move too;
    // without any figure there is nothing to act on.
    while (doc->m_Figures.GetSize() > 0) doc->DeleteFigure(doc->FigureAt(0));
    for (UINT id : {cmd::kMoveVector, cmd::kMoveDrag, cmd::kRotate90Left, cmd::kRotatePointAngle,
                    cmd::kMirrorCopyPlane, cmd::kHideFigure})
        EXPECT_FALSE(Frame()->IsCommandEnabled(id)) << id;
    Line();
    for (UINT id : {cmd::kMoveVector, cmd::kMoveDrag, cmd::kRotate90Left, cmd::kRotatePointAngle,
                    cmd::kMirrorCopyPlane, cmd::kHideFigure})
        EXPECT_TRUE(Frame()->IsCommandEnabled(id)) << id;
}

// The line is picked by a click and the vector is typed as lengths along the axes: (30, 40, 0)
// takes (100, 300) to (130, 340).
TEST_F(TransformCommands, MoveByVectorPicksMovesAndUndoes)
{
    CLineFig* line = Line();
    const int steps = Steps();
    Frame()->SendCommand(cmd::kMoveVector);
    EXPECT_EQ(Status(), "Укажите объект, пожалуйста.");
    Click(200, 300);
    CDirMoveBox* box = GetDirMoveBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->IsWindowVisible());
    box->SetDlgItemText(CDirMoveBox::IDC_LENGTH_X, "30");
    box->SetDlgItemText(CDirMoveBox::IDC_LENGTH_Y, "40");
    box->SetDlgItemText(CDirMoveBox::IDC_LENGTH_Z, "0");
    box->ClickDlgButton(IDOK);
    ExpectPoints(line, {CPoint3d(130, 340, 0), CPoint3d(330, 340, 0)}, "moved");
    EXPECT_EQ(doc->GetNumSelection(), 0);
    EXPECT_EQ(Steps(), steps + 1);
    // A click while no box waits moves nothing.
    Click(230, 260);
    // Pixel (230, 260) is world (230, 340), a point of the moved line. The click does hit the
    // figure, so it staying in place shows that the command has ended.
    ExpectPoints(line, {CPoint3d(130, 340, 0), CPoint3d(330, 340, 0)}, "after a stray click");
    doc->GetUndo()->Undo();
    ExpectPoints(line, {CPoint3d(100, 300, 0), CPoint3d(300, 300, 0)}, "undone");
}

TEST_F(TransformCommands, RotateAboutAPointByTypedAngle)
{
    // One arc minute in radians, for the cases typed as degrees and minutes.
    const double minute = std::numbers::pi / 180 / 60;
    // The minus in "-0 30" has to reach the minutes although the degrees are zero. Thirty minutes
    // move the far end, 200 from the centre, by about 1.745 in y: down for "-0 30" and up for "0
    // 30".
    const struct {
        const char* text;
        double angle;
    } cases[] = {
        {"90 0 0", std::numbers::pi / 2},
        {"-0 30", -30 * minute},
        {"0 30", 30 * minute},
    };
    for (const auto& c : cases) {
        CLineFig* line = Line();
        // Selected directly instead of clicked, because the lines of earlier cases are still in
        // the document at the same place and a click could not tell them apart.
        doc->m_Selection.AddFigure(line);
        const int steps = Steps();
        Frame()->SendCommand(cmd::kRotatePointAngle);
        CPoint2DBox* centreBox = GetPoint2DBox();
        ASSERT_NE(centreBox, nullptr);
        ASSERT_TRUE(centreBox->IsWindowVisible()) << c.text;
        EXPECT_EQ(Status(), "Введите Ось Вращения, пожалуйста.");
        centreBox->SetDlgItemText(CPoint2DBox::IDC_POINT_TEXT, "100 300");
        centreBox->ClickDlgButton(IDOK);
        CRotateBox* rotate = GetRotateBox();
        ASSERT_NE(rotate, nullptr);
        ASSERT_TRUE(rotate->IsWindowVisible()) << c.text;
        rotate->SetDlgItemText(CRotateBox::IDC_TEXT, c.text);
        rotate->ClickDlgButton(IDOK);
        // The first point is the centre of rotation and stays; the second runs on a circle of
        // radius 200 around it.
        ExpectPoints(line, {CPoint3d(100, 300, 0), CPoint3d(100 + 200 * std::cos(c.angle), 300 + 200 * std::sin(c.angle), 0)},
                     c.text);
        EXPECT_EQ(doc->GetNumSelection(), 0) << c.text;
        EXPECT_EQ(Status(), "Готово.") << c.text;
        EXPECT_EQ(Steps(), steps + 1) << c.text;
        doc->GetUndo()->Undo();
        ExpectPoints(line, {CPoint3d(100, 300, 0), CPoint3d(300, 300, 0)}, std::string(c.text) + " undone");
    }
}

TEST_F(TransformCommands, RotateAboutALineOfTheLineBox)
{
    // The axis along X through (0, 300, 0) holds the line's first point;
    // a half turn brings the second back into the plane on the other side,
    // a quarter turn lifts it out of the plane.
    const struct {
        const char* text;
        double y, z;
    } cases[] = {{"180 0 0", 300, 0}, {"90 0 0", 300, 200}};
    // One line serves all the cases, which works because each case ends by undoing its turn and
    // checking that the line is back.
    CLineFig* line = AddLine({CPoint3d(100, 300, 0), CPoint3d(100, 500, 0)});
    for (const auto& c : cases) {
        const int steps = Steps();
        Frame()->SendCommand(cmd::kRotateAxisAngle);
        Click(100, 200);  // world (100, 400): the line
        CLineBox* axis = GetLineBox();
        ASSERT_NE(axis, nullptr);
        ASSERT_TRUE(axis->IsWindowVisible()) << c.text;
        EXPECT_EQ(Status(), "Введите Ось Вращения, пожалуйста.");
        axis->SetDlgItemText(CLineBox::IDC_POINT1, "0 300 0");
        axis->SetDlgItemText(CLineBox::IDC_POINT2, "100 300 0");
        axis->ClickDlgButton(IDOK);
        CRotateBox* rotate = GetRotateBox();
        ASSERT_NE(rotate, nullptr);
        ASSERT_TRUE(rotate->IsWindowVisible()) << c.text;
        rotate->SetDlgItemText(CRotateBox::IDC_TEXT, c.text);
        rotate->ClickDlgButton(IDOK);
        const std::vector<CPoint3d> got = Points(line);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_NEAR(got[0].y, 300, 1e-6) << c.text;
        EXPECT_NEAR(got[1].x, 100, 1e-6) << c.text;
        // The second point starts 200 from the axis. A half turn takes its y from 500 to 300 - 200
        // = 100, and a quarter turn brings it level with the axis at 300.
        if (c.z == 0) EXPECT_NEAR(got[1].y, 100, 1e-6) << c.text;
        else EXPECT_NEAR(got[1].y, c.y, 1e-6) << c.text;
        // The magnitude is compared, so the test does not fix to which side of the plan a quarter
        // turn lifts the point.
        EXPECT_NEAR(std::fabs(got[1].z), c.z, 1e-6) << c.text;
        EXPECT_EQ(Status(), "Готово.") << c.text;
        EXPECT_EQ(Steps(), steps + 1) << c.text;
        doc->GetUndo()->Undo();
        ExpectPoints(line, {CPoint3d(100, 300, 0), CPoint3d(100, 500, 0)}, std::string(c.text) + " undone");
    }
    // With nothing selected the command is still waiting for a pick here, and Escape has to end it
    // from that state.
    Frame()->SendCommand(cmd::kRotateAxisAngle);
    view->OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(Status(), "Готово.");
}

TEST_F(TransformCommands, ScaleByTypedFactorsAboutAPoint)
{
    // Shows how missing and zero factors are filled in. A single number serves all three axes, "2
    // 3" repeats the 3 for z, and the 0 in "2 0 4" takes the factor before it, giving 2, 2, 4.
    // Each factor may also be an expression: "1+1 3*1 0.5" gives 2, 3, 0.5.
    const struct {
        const char* text;
        double kx, ky, kz;
    } cases[] = {
        {"2.0", 2, 2, 2},
        {"2 3", 2, 3, 3},
        {"2 0 4", 2, 2, 4},
        {"1+1 3*1 0.5", 2, 3, 0.5},
    };
    CLineFig* line = AddLine({CPoint3d(100, 300, 0), CPoint3d(300, 400, 10)});
    for (const auto& c : cases) {
        // Records the template of each modal box that opens, so the comparison below fails if
        // another box appears or the scale box opens twice.
        std::vector<UINT> opened;
        SetModalBoxScript([&](CDialog& box) -> INT_PTR {
            opened.push_back(box.GetTemplateId());
            box.SetDlgItemText(CZoomBox::IDC_FACTORS, c.text);
            box.ClickDlgButton(IDOK);
            return box.m_nModalResult;
        });
        const int steps = Steps();
        Frame()->SendCommand(cmd::kScaleFactors);
        Click(200, 250);  // world (200, 350): the line
        EXPECT_EQ(Status(), "Введите пожалуйста Точку привязки.") << c.text;
        // Typing the anchor opens the scale box, and the script answers it before this call
        // returns. The script therefore has to be in place earlier.
        TypePoint("100 300 0");
        EXPECT_EQ(opened, std::vector<UINT>{CZoomBox::IDD}) << c.text;
        // The anchor is the line's first point, so only the second moves. For "2 0 4" it goes from
        // (300, 400, 10) to (100 + 200 * 2, 300 + 100 * 2, 10 * 4) = (500, 500, 40).
        ExpectPoints(line, {CPoint3d(100, 300, 0), CPoint3d(100 + 200 * c.kx, 300 + 100 * c.ky, 10 * c.kz)}, c.text);
        EXPECT_EQ(doc->GetNumSelection(), 0) << c.text;
        EXPECT_EQ(Status(), "Готово.") << c.text;
        EXPECT_EQ(Steps(), steps + 1) << c.text;
        doc->GetUndo()->Undo();
        ExpectPoints(line, {CPoint3d(100, 300, 0), CPoint3d(300, 400, 10)}, std::string(c.text) + " undone");
    }
    // An empty text or Cancel changes nothing.
    for (bool cancel : {false, true}) {
        SetModalBoxScript([&](CDialog& box) -> INT_PTR {
            // A valid factor is typed in the Cancel case, so an unchanged line shows that the
            // button discarded it. The anchor at the origin lies off the line, so any scaling
            // other than by 1 would move its points.
            box.SetDlgItemText(CZoomBox::IDC_FACTORS, cancel ? "3" : "");
            box.ClickDlgButton(cancel ? IDCANCEL : IDOK);
            return box.m_nModalResult;
        });
        const int steps = Steps();
        doc->m_Selection.AddFigure(line);
        Frame()->SendCommand(cmd::kScaleFactors);
        TypePoint("0 0 0");
        ExpectPoints(line, {CPoint3d(100, 300, 0), CPoint3d(300, 400, 10)}, cancel ? "cancelled" : "empty");
        EXPECT_EQ(Steps(), steps) << cancel;
        // The next round adds the same line to the selection again and has to start with an empty
        // one.
        doc->FreeSelected();
    }
    // The last script refers to locals of the finished loop, so it must go before another command
    // runs.
    SetModalBoxScript(nullptr);
    Frame()->SendCommand(cmd::kScaleFactors);
    view->OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(Status(), "Готово.");
}

// The turn is about the middle of the selection, (500, 250) for this 1000 x 500 rectangle. The
// corner (0, 0) lies at (-500, -250) from it. A left turn makes that (250, -500), so the corner
// lands on (750, -250); a right turn makes it (-250, 500), giving (250, 750).
TEST_F(TransformCommands, RotateBy90AboutTheSelectionsVertical)
{
    const struct {
        UINT id;
        CPoint3d corner;  // where (0, 0) goes
    } cases[] = {
        {cmd::kRotate90Left, CPoint3d(750, -250, 0)},
        {cmd::kRotate90Right, CPoint3d(250, 750, 0)},
    };
    for (const auto& c : cases) {
        CLineFig* box = AddLine({CPoint3d(0, 0, 0), CPoint3d(1000, 0, 0), CPoint3d(1000, 500, 0), CPoint3d(0, 500, 0)});
        doc->m_Selection.AddFigure(box);
        const int steps = Steps();
        Frame()->SendCommand(c.id);
        const CPoint3d p = box->m_Points[0];
        EXPECT_NEAR(p.x, c.corner.x, 1e-6) << c.id;
        EXPECT_NEAR(p.y, c.corner.y, 1e-6) << c.id;
        EXPECT_EQ(doc->GetNumSelection(), 0) << c.id;
        EXPECT_EQ(Steps(), steps + 1) << c.id;
        doc->GetUndo()->Undo();
        EXPECT_NEAR(box->m_Points[0].x, 0, 1e-6) << c.id;
        EXPECT_NEAR(box->m_Points[0].y, 0, 1e-6) << c.id;
        // Ends whatever the command left running before the next case starts its own.
        doc->end_scan();
    }
}

TEST_F(TransformCommands, DragMovesWithAxisLockAndCtrlCopy)
{
    // The drag ends 50 to the right and 20 up from the press. Its first step goes 10 across and 3
    // up, so with Shift the larger part picks X as the locked axis and the later 20 up is ignored.
    const struct {
        const char* what;
        UINT keys;
        CPoint3d shift;
        int copies;
    } cases[] = {
        {"free", 0, CPoint3d(50, 20, 0), 0},
        {"shift locks the first axis", MK_SHIFT, CPoint3d(50, 0, 0), 0},
        {"ctrl leaves a copy", MK_CONTROL, CPoint3d(50, 20, 0), 1},
    };
    for (const auto& c : cases) {
        CLineFig* line = Line();
        const INT_PTR before = doc->m_Figures.GetSize();
        const int steps = Steps();
        Frame()->SendCommand(cmd::kMoveDrag);
        EXPECT_EQ(Status(), "Двигайте объект, пожалуйста.");
        // The first step goes (10, 3) on the screen; y grows downwards.
        Drag(200, 300, {CPoint(210, 297), CPoint(250, 280)}, c.keys);
        ExpectPoints(line, {CPoint3d(100, 300, 0) + c.shift, CPoint3d(300, 300, 0) + c.shift}, c.what);
        EXPECT_EQ(doc->m_Figures.GetSize(), before + c.copies) << c.what;
        // A plain drag is one step. With Ctrl the copy is a step of its own, so two are added, and
        // the single undo below takes back the move.
        EXPECT_EQ(Steps(), steps + 1 + c.copies) << c.what;
        // The command starts again for the next drag.
        EXPECT_EQ(doc->work_function, &WorkMoveDrag) << c.what;
        doc->GetUndo()->Undo();
        ExpectPoints(line, {CPoint3d(100, 300, 0), CPoint3d(300, 300, 0)}, std::string(c.what) + " undone");
        // The command has restarted itself, so it is ended before the figures are deleted.
        // Removing them all also clears the copy left by the Ctrl case.
        doc->end_scan();
        while (doc->m_Figures.GetSize() > 0) doc->DeleteFigure(doc->FigureAt(0));
    }
}

// "Контроль пересечений" on: a block dragged into its neighbour stops with
// its side on the neighbour's; off, it goes where it is dragged. The same
// when the block was selected first and the frame drags it.
TEST_F(TransformCommands, CollisionControlStopsADragAtTheNeighbour)
{
    // Covers both ways of dragging, the direct pick and the frame, each with the control off and
    // on.
    for (const auto& [framed, on] : {std::pair{false, true}, {false, false}, {true, true}, {true, false}}) {
        SCOPED_TRACE(std::string(on ? "on" : "off") + (framed ? ", framed" : ""));
        // The helper returns an owning pointer; release() hands the block to the document, and the
        // raw pointer is kept for reading its extent afterwards.
        CSolid* moved = Block(100, 100, 50, CPoint3d(100, 250, 0)).release();
        ASSERT_EQ(doc->AddFigure(moved, 0), 0);
        ASSERT_EQ(doc->AddFigure(Block(100, 100, 50, CPoint3d(300, 250, 0)).release(), 0), 0);
        // The option is global and outlives the document, so it is set for each case and put back
        // to 0 at the end for the tests that follow.
        g_OptionSystem.m_ModellPage.m_bCheckIntersections = on ? 1 : 0;
        if (framed) {
            ASSERT_EQ(doc->m_Selection.AddFigure(moved), 0);
        }
        Frame()->SendCommand(cmd::kMoveDrag);
        // Selecting the block beforehand is what brings up the frame. Checking it here makes sure
        // that the case really takes the intended route.
        EXPECT_EQ(GetMoveFrame3d(doc) != nullptr, framed);
        // Pressed on the moved block's lower edge, dragged 150 to the right.
        Drag(150, 350, {CPoint(200, 350), CPoint(260, 350), CPoint(300, 350)});
        CBoundBox box;
        moved->GetBoundBox(box);
        // The block spans x from 100 to 200 and its neighbour starts at 300. Dragged freely by 150
        // its right side reaches 350; with the control on it stops at 300, after moving 100.
        EXPECT_NEAR(box.XMax, on ? 300.0 : 350.0, 1e-6);
        EXPECT_NEAR(box.YMin, 250.0, 1e-6);
        doc->end_scan();
        while (doc->m_Figures.GetSize() > 0) doc->DeleteFigure(doc->FigureAt(0));
    }
    g_OptionSystem.m_ModellPage.m_bCheckIntersections = 0;
}

// "Двигать" with a line selected frames it: a drag moves it, a Ctrl drag
// turns it about the line of sight through the frame's centre (the view
// looks down Z), a Shift+Ctrl drag moves that centre only. The frame stays
// from drag to drag, each drag that changes the line is one undo step, and
// ending the command hides it.
TEST_F(TransformCommands, TheFrameMovesTurnsAndRecentres)
{
    CLineFig* line = Line();
    ASSERT_EQ(doc->m_Selection.AddFigure(line), 0);
    const int steps = Steps();
    Frame()->SendCommand(cmd::kMoveDrag);
    // The pointer is kept to check after the first drag that the same frame is still in use, not a
    // new one built for the next drag.
    const CContainer* frame = GetMoveFrame3d(doc);
    ASSERT_NE(frame, nullptr);
    // The frame has taken over the line, so the document's selection is empty although the line is
    // still the one being dragged.
    EXPECT_EQ(doc->GetNumSelection(), 0);
    EXPECT_EQ(Status(), "Move & Rotate");
    EXPECT_NEAR(frame->m_Centre.x, 200, 1e-6);
    EXPECT_NEAR(frame->m_Centre.y, 300, 1e-6);

    Drag(200, 300, {CPoint(230, 300), CPoint(250, 280)});
    // The drag ends 50 right and 20 up. The frame's centre travels with the line, from (200, 300)
    // to (250, 320).
    ExpectPoints(line, {CPoint3d(150, 320, 0), CPoint3d(350, 320, 0)}, "moved");
    ASSERT_EQ(GetMoveFrame3d(doc), frame);
    EXPECT_NEAR(frame->m_Centre.x, 250, 1e-6);
    EXPECT_NEAR(frame->m_Centre.y, 320, 1e-6);
    EXPECT_EQ(Steps(), steps + 1);

    // A quarter turn: the cursor goes from east of the centre to north of it.
    Drag(350, 280, {CPoint(320, 230), CPoint(250, 180)}, MK_CONTROL);
    // The press at world (350, 320) is east of the centre (250, 320) and the release at (250, 420)
    // is north of it, so the turn is 90 degrees to the left. The first point lies at (-100, 0)
    // from the centre, which becomes (0, -100), hence (250, 220).
    ExpectPoints(line, {CPoint3d(250, 220, 0), CPoint3d(250, 420, 0)}, "turned");
    EXPECT_EQ(Steps(), steps + 2);

    // The centre moved 50 east; the line stays and turns about it next.
    Drag(250, 280, {CPoint(300, 280)}, MK_SHIFT | MK_CONTROL);
    ExpectPoints(line, {CPoint3d(250, 220, 0), CPoint3d(250, 420, 0)}, "re-centred");
    EXPECT_NEAR(frame->m_Centre.x, 300, 1e-6);
    // Moving the centre changes no figure, so it adds no undo step.
    EXPECT_EQ(Steps(), steps + 2);
    Drag(400, 280, {CPoint(300, 180)}, MK_CONTROL);
    // The centre is now (300, 320). The point (250, 220) lies at (-50, -100) from it, which a left
    // quarter turn makes (100, -50), giving (400, 270). About the old centre the line would have
    // landed elsewhere.
    ExpectPoints(line, {CPoint3d(400, 270, 0), CPoint3d(200, 270, 0)}, "turned about the new centre");

    doc->GetUndo()->Undo();
    ExpectPoints(line, {CPoint3d(250, 220, 0), CPoint3d(250, 420, 0)}, "last turn undone");
    // These two take back the first turn and the move. The shift of the centre in between has no
    // step to undo.
    doc->GetUndo()->Undo();
    doc->GetUndo()->Undo();
    ExpectPoints(line, {CPoint3d(100, 300, 0), CPoint3d(300, 300, 0)}, "all undone");
    doc->end_scan();
    EXPECT_EQ(GetMoveFrame3d(doc), nullptr);
}

// The drag goes 40 right and 50 up, and the upward part must be dropped although it is the larger
// one. This differs from the Shift lock, which follows the first step.
TEST_F(TransformCommands, HorizontalMoveKeepsY)
{
    CLineFig* line = Line();
    Frame()->SendCommand(cmd::kMoveHorizontal);
    Drag(200, 300, {CPoint(240, 250)});
    ExpectPoints(line, {CPoint3d(140, 300, 0), CPoint3d(340, 300, 0)}, "horizontal");
}

TEST_F(TransformCommands, MirrorCopyInAPlaneIsOneStep)
{
    CLineFig* line = Line();
    const INT_PTR before = doc->m_Figures.GetSize();
    const int steps = Steps();
    Frame()->SendCommand(cmd::kMirrorCopyPlane);
    Click(200, 300);
    CPlaneBox* box = GetPlaneBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->IsWindowVisible());
    EXPECT_EQ(Status(), "Введите, пожалуйста зеркальную плоскость.");
    // The coefficients describe x - 400 = 0, the plane x = 400. Reflection takes x to 800 - x, so
    // 100 becomes 700 and 300 becomes 500; the order of the points is kept.
    box->SetDlgItemText(CPlaneBox::IDC_COEFFICIENTS, "1 0 0 -400");
    box->ClickDlgButton(IDOK);
    ASSERT_EQ(doc->m_Figures.GetSize(), before + 1);
    // A new figure is expected at the end of the document's list, so the copy is read from there.
    auto* copy = dynamic_cast<CLineFig*>(doc->FigureAt(doc->m_Figures.GetSize() - 1));
    ASSERT_NE(copy, nullptr);
    ExpectPoints(copy, {CPoint3d(700, 300, 0), CPoint3d(500, 300, 0)}, "mirrored copy");
    ExpectPoints(line, {CPoint3d(100, 300, 0), CPoint3d(300, 300, 0)}, "original");
    EXPECT_EQ(Steps(), steps + 1);
    doc->GetUndo()->Undo();
    EXPECT_EQ(doc->m_Figures.GetSize(), before);
}

// A solid's mirrored copy keeps the mirror through a rebuild of its history.
TEST_F(TransformCommands, MirrorCopyOfASolidStaysMirroredWhenRebuilt)
{
    // The block takes its sizes from parameters, so its first step can be carried out again when
    // the history is rebuilt.
    CParametr* dx = doc->AddParam("mx", "200", nullptr, 0);
    CParametr* dy = doc->AddParam("my", "100", nullptr, 0);
    CParametr* dz = doc->AddParam("mz", "50", nullptr, 0);
    auto* block = new CSolid;
    CPoint3d corner(100, 300, 0);
    ASSERT_EQ(block->CreateBlock(&corner, dx, dy, dz, 0), 0);
    ASSERT_EQ(doc->AddFigure(block, 1), 0);
    const INT_PTR before = doc->m_Figures.GetSize();
    Frame()->SendCommand(cmd::kMirrorCopyPlane);
    Click(200, 300);
    CPlaneBox* box = GetPlaneBox();
    ASSERT_NE(box, nullptr);
    box->SetDlgItemText(CPlaneBox::IDC_COEFFICIENTS, "1 0 0 -400");
    box->ClickDlgButton(IDOK);
    ASSERT_EQ(doc->m_Figures.GetSize(), before + 1);
    auto* copy = dynamic_cast<CSolid*>(doc->FigureAt(doc->m_Figures.GetSize() - 1));
    ASSERT_NE(copy, nullptr);
    // The block's own step and the mirror. The mirror has to be part of the history, because a
    // rebuild starts from the block in its original place.
    EXPECT_EQ(copy->GetNumFunctions(), 2);
    int failing = 0;
    ASSERT_EQ(copy->UpdateFunction(&failing), 0);
    CBoundBox extent;
    copy->GetBoundBox(extent);
    // The original spans x from 100 to 300, which the plane x = 400 maps to 500 to 700. A rebuild
    // that lost the mirror would put the copy back at 100 to 300.
    EXPECT_NEAR(extent.XMin, 500.0, 1e-6);
    EXPECT_NEAR(extent.XMax, 700.0, 1e-6);
}

// A single click hides the figure without a box or a confirmation, and the command stays active
// for the next one. Undo is called while it is still waiting and has to clear the hidden flag all
// the same.
TEST_F(TransformCommands, HideTakesEachClickAndUndoShowsAgain)
{
    CLineFig* line = Line();
    Frame()->SendCommand(cmd::kHideFigure);
    Click(200, 300);
    EXPECT_TRUE(line->m_Flags & FIG_HIDDEN);
    EXPECT_EQ(doc->work_function, &WorkHideFigure);
    doc->GetUndo()->Undo();
    EXPECT_FALSE(line->m_Flags & FIG_HIDDEN);
}

// The angle from p to q is positive when it turns counterclockwise seen from the tip of the axis a
// to b, so reversing the axis flips the sign. Only the parts square to the axis count: (2, 0, 5)
// and (0, 3, 40) are a quarter turn apart whatever their heights and lengths. A small backward
// turn comes out as a small negative angle, not as nearly a full turn. A point on the axis has no
// direction about it and gives 0.
TEST(AngleAboutAxis, SignFollowsTheAxis)
{
    const CPoint3d a(0, 0, 0), up(0, 0, 100), down(0, 0, -100);
    const double quarter = std::numbers::pi / 2;
    const struct {
        const char* what;
        CPoint3d b, p, q;
        double angle;
    } cases[] = {
        {"a quarter turn", up, CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), quarter},
        {"the other way", up, CPoint3d(1, 0, 0), CPoint3d(0, -1, 0), -quarter},
        {"the axis reversed", down, CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), -quarter},
        {"q above p's plane counts in it", up, CPoint3d(2, 0, 5), CPoint3d(0, 3, 40), quarter},
        {"just past the start", up, CPoint3d(1, 0, 0), CPoint3d(1, -1e-3, 0), -std::atan(1e-3)},
        {"q on the axis", up, CPoint3d(1, 0, 0), CPoint3d(0, 0, 7), 0.0},
        {"p on the axis", up, CPoint3d(0, 0, 3), CPoint3d(1, 0, 0), 0.0},
    };
    for (const auto& c : cases) EXPECT_NEAR(AngleAboutAxis(a, c.b, c.p, c.q), c.angle, 1e-9) << c.what;
}

// The press and its two moves stand at 0, 45 and 90 degrees about the centre (100, 300). The
// partial turns have to add up to one quarter turn and one undo step. Afterwards the selection is
// empty but the command goes on, ready for another figure.
TEST_F(TransformCommands, DragRotationAboutATypedCentreIsOneStep)
{
    CLineFig* line = Line();
    doc->m_Selection.AddFigure(line);
    const int steps = Steps();
    Frame()->SendCommand(cmd::kRotateDrag);
    CPoint2DBox* centreBox = GetPoint2DBox();
    ASSERT_NE(centreBox, nullptr);
    ASSERT_TRUE(centreBox->IsWindowVisible());
    centreBox->SetDlgItemText(CPoint2DBox::IDC_POINT_TEXT, "100 300");
    centreBox->ClickDlgButton(IDOK);
    EXPECT_EQ(Status(), "Вращайте объект, пожалуйста!");
    // A click takes the start direction, the next press drags: from
    // (300, 300) round to (100, 500) in two steps, a quarter turn.
    Click(300, 300);
    // The two prompts differ in the final mark alone: the exclamation mark goes with waiting for
    // the start direction, the full stop with waiting for the drag.
    EXPECT_EQ(Status(), "Вращайте объект, пожалуйста.");
    Drag(300, 300, {CPoint(241, 159), CPoint(100, 100)});
    ExpectPoints(line, {CPoint3d(100, 300, 0), CPoint3d(100, 500, 0)}, "turned");
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(doc->GetNumSelection(), 0);
    EXPECT_EQ(doc->work_function, &WorkRotateVertical);
    doc->GetUndo()->Undo();
    ExpectPoints(line, {CPoint3d(100, 300, 0), CPoint3d(300, 300, 0)}, "undone");
}

// The clicks have a fixed order: the figure, the axis, the start direction, and then the drag. The
// axis runs along the line of sight, which is Z in this view, so the turn stays in the plan. Here
// the quarter turn is made in a single mouse move.
TEST_F(TransformCommands, ScreenRotationTakesItsAxisFromAClick)
{
    CLineFig* line = Line();
    Frame()->SendCommand(cmd::kRotateScreen);
    Click(200, 300);  // picks the line
    EXPECT_EQ(doc->GetNumSelection(), 1);
    Click(100, 300);  // the axis through world (100, 300)
    EXPECT_EQ(Status(), "Вращайте объект, пожалуйста!");
    Click(300, 300);
    Drag(300, 300, {CPoint(100, 100)});
    ExpectPoints(line, {CPoint3d(100, 300, 0), CPoint3d(100, 500, 0)}, "turned");
}

// The copy follows the cursor, 50 right and 50 up, and the original stays. Copy and move together
// make one undo step, unlike a Ctrl drag of the move command, which adds two.
TEST_F(TransformCommands, CopyDragLeavesTheOriginal)
{
    CLineFig* line = Line();
    const INT_PTR before = doc->m_Figures.GetSize();
    const int steps = Steps();
    Frame()->SendCommand(cmd::kCopyDrag);
    Drag(200, 300, {CPoint(220, 280), CPoint(250, 250)});
    ASSERT_EQ(doc->m_Figures.GetSize(), before + 1);
    auto* copy = dynamic_cast<CLineFig*>(doc->FigureAt(doc->m_Figures.GetSize() - 1));
    ASSERT_NE(copy, nullptr);
    ExpectPoints(copy, {CPoint3d(150, 350, 0), CPoint3d(350, 350, 0)}, "copy");
    ExpectPoints(line, {CPoint3d(100, 300, 0), CPoint3d(300, 300, 0)}, "original");
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(doc->GetNumSelection(), 0);
    doc->GetUndo()->Undo();
    EXPECT_EQ(doc->m_Figures.GetSize(), before);
}

// A plain click is accepted in place of the rectangle. The second run types nothing: the box still
// holds (0, -50), so OK alone takes the line from y = 250 to 200.
TEST_F(TransformCommands, PlaneMoveAsksForARubberBandFirst)
{
    CLineFig* line = Line();
    Frame()->SendCommand(cmd::kMoveVectorPlane);
    EXPECT_EQ(Status(), "Укажите объект или выберите объекты прямоугольником");
    Click(200, 300);
    EXPECT_EQ(doc->GetNumSelection(), 1);
    CDirMoveBox2D* box = GetDirMoveBox2D();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->IsWindowVisible());
    box->SetDlgItemText(CDirMoveBox2D::IDC_LENGTH_X, "0");
    box->SetDlgItemText(CDirMoveBox2D::IDC_LENGTH_Y, "-50");
    box->ClickDlgButton(IDOK);
    ExpectPoints(line, {CPoint3d(100, 250, 0), CPoint3d(300, 250, 0)}, "moved");
    // The second run offers the direction and distance of the first.
    Frame()->SendCommand(cmd::kMoveVectorPlane);
    // The line has moved down to y = 250, which is pixel row 600 - 250 = 350, so the pick has to
    // follow it.
    Click(200, 350);
    ASSERT_TRUE(box->IsWindowVisible());
    box->ClickDlgButton(IDOK);
    ExpectPoints(line, {CPoint3d(100, 200, 0), CPoint3d(300, 200, 0)}, "moved again");
}

TEST_F(TransformCommands, DragScalingIsOneStepWithTheProductOfItsFactors)
{
    CLineFig* line = Line();
    const int steps = Steps();
    Frame()->SendCommand(cmd::kScaleDrag);
    Click(200, 300);
    EXPECT_EQ(Status(), "Введите пожалуйста Точку привязки.");
    TypePoint("100 300 0");
    EXPECT_EQ(Status(), "Масштабируйте объект, пожалуйста.");
    // This click sets the point from which the scaling is measured; the drag that follows starts
    // at the same place.
    Click(300, 300);
    // Two steps of 40 pixels away from the centre in an 800 wide view:
    // 1.05 each.
    Drag(300, 300, {CPoint(340, 300), CPoint(380, 300)});
    // A move of 40 pixels in a width of 800 gives 1 + 40 / 800 = 1.05. The two factors multiply to
    // 1.1025, so the end lands on x = 320.5, where adding the increments would give 320.
    const double k = 1.05 * 1.05;
    ExpectPoints(line, {CPoint3d(100, 300, 0), CPoint3d(100 + 200 * k, 300, 0)}, "scaled");
    ASSERT_EQ(Steps(), steps + 1);
    EXPECT_EQ(doc->GetNumSelection(), 0);
    doc->GetUndo()->Undo();
    ExpectPoints(line, {CPoint3d(100, 300, 0), CPoint3d(300, 300, 0)}, "undone");
}

// With Ctrl held on the pick, the clicked figure itself moves by the typed vector and the new
// figure stays at the old place. Code that holds a pointer to the picked figure therefore follows
// the moved one.
TEST_F(TransformCommands, CtrlClickInMoveByVectorLeavesACopy)
{
    CLineFig* line = Line();
    const INT_PTR before = doc->m_Figures.GetSize();
    Frame()->SendCommand(cmd::kMoveVector);
    Click(200, 300, MK_CONTROL);
    CDirMoveBox* box = GetDirMoveBox();
    ASSERT_NE(box, nullptr);
    box->SetDlgItemText(CDirMoveBox::IDC_LENGTH_X, "0");
    box->SetDlgItemText(CDirMoveBox::IDC_LENGTH_Y, "100");
    box->SetDlgItemText(CDirMoveBox::IDC_LENGTH_Z, "0");
    box->ClickDlgButton(IDOK);
    ASSERT_EQ(doc->m_Figures.GetSize(), before + 1);
    ExpectPoints(line, {CPoint3d(100, 400, 0), CPoint3d(300, 400, 0)}, "picked figure moved");
    auto* copy = dynamic_cast<CLineFig*>(doc->FigureAt(doc->m_Figures.GetSize() - 1));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, line);
    ExpectPoints(copy, {CPoint3d(100, 300, 0), CPoint3d(300, 300, 0)}, "copy in place");
}

}  // namespace

// A tile on a wall face: X along the face, Y straight up and Z on the side
// the face's normal points to, the origin at B when A, B and up face away.
TEST(TileOnWall, FrameFollowsTheFaceNormal)
{
    // With normal (0, -1, 0) the direction from A to B, up and the normal already form a
    // right-handed frame, so the origin is A. With (0, 1, 0) X has to be reversed to stay
    // right-handed, and the origin moves to B so that the tile still runs along the edge.
    const struct {
        CPoint3d normal, origin, x, z;
    } cases[] = {
        {{0, -1, 0}, {0, 0, 0}, {1, 0, 0}, {0, -1, 0}},
        {{0, 1, 0}, {100, 0, 0}, {-1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        CSystemCoord frame;
        ASSERT_EQ(TileFrameOnFace({0, 0, 0}, {100, 0, 0}, c.normal, frame), 0);
        EXPECT_NEAR(frame.m_Origin.DistanceTo(c.origin), 0, 1e-9);
        EXPECT_NEAR(frame.m_AxisX.DistanceTo(c.x), 0, 1e-9);
        EXPECT_NEAR(frame.m_AxisY.DistanceTo({0, 0, 1}), 0, 1e-9);
        EXPECT_NEAR(frame.m_AxisZ.DistanceTo(c.z), 0, 1e-9);
    }
    // The edge gives the X direction, so one parallel to the upright Y axis leaves the frame
    // undefined, and the function returns 1.
    CSystemCoord frame;
    EXPECT_EQ(TileFrameOnFace({0, 0, 0}, {0, 0, 50}, {1, 0, 0}, frame), 1) << "a vertical edge gives no frame";
}

// The selected tile takes the frame in one undo step, which undo takes back.
TEST_F(TransformCommands, TileTakesTheFrameAndUndoTakesItBack)
{
    CLineFig* tile = AddLine({CPoint3d(0, 0, 0), CPoint3d(10, 0, 0), CPoint3d(10, 20, 0)});
    doc->m_Selection.AddFigure(tile);
    CSystemCoord frame;
    ASSERT_EQ(TileFrameOnFace({500, 300, 0}, {600, 300, 0}, {0, -1, 0}, frame), 0);
    ApplyFrameToSelection(doc, frame);
    EXPECT_EQ(doc->GetNumSelection(), 0);
    // The tile's own coordinates are read in the frame: x = 10 runs along the edge from 500 to
    // 510, and y = 20 becomes the height, since the frame's Y points straight up.
    EXPECT_NEAR(tile->GetPoint(2)->DistanceTo({510, 300, 20}), 0, 1e-9);
    doc->GetUndo()->Undo();
    EXPECT_NEAR(tile->GetPoint(2)->DistanceTo({10, 20, 0}), 0, 1e-9);
}

// The first vector turns onto the second and its point moves onto the
// second's point, opposite directions included.
TEST_F(TransformCommands, OrientationByTwoVectors)
{
    // The vectors give directions and their lengths must not scale the line: it stays 10 long
    // whether the target is (0, 3, 0) or (-1, 0, 0). For equal and for opposite directions the
    // cross product is zero and names no axis, so both have a case: the first is a plain shift,
    // the second a half turn.
    const struct {
        CPoint3d d2, end;
    } cases[] = {
        {{0, 3, 0}, {100, 110, 0}},
        {{-1, 0, 0}, {90, 100, 0}},
        {{1, 0, 0}, {110, 100, 0}},
        {{0, 0, -2}, {100, 100, -10}},
    };
    for (const auto& c : cases) {
        CLineFig* line = AddLine({CPoint3d(5, 5, 5), CPoint3d(15, 5, 5)});
        OrientByTwoVectors(line, {5, 5, 5}, {2, 0, 0}, {100, 100, 0}, c.d2);
        EXPECT_NEAR(line->GetPoint(0)->DistanceTo({100, 100, 0}), 0, 1e-9);
        EXPECT_NEAR(line->GetPoint(1)->DistanceTo(c.end), 0, 1e-9) << c.end.x << " " << c.end.y << " " << c.end.z;
    }
}

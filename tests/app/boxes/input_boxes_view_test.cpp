// The boxes that work with a 3D view, in the running program without a
// display: the scanned-point box, the perspective box, the reverse
// direction box, the trigonometry and new-layer commands. The view looks
// down Z with the client pixel (x, y) at the world point (x, 600 - y, 0).
#include "app/boxes/PointBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/curves/PolylineCommand.h"
#include "app/document/ToolBoxes.h"
#include "app/document/WidthBox.h"
#include "app/shell/CommandIds.h"
#include "curves/figures/contour.h"
#include "curves/figures/linefig.h"
#include "document/group.h"
#include "document/layer.h"
#include "document/undo.h"
#include "support/message_capture.h"
#include "view3d/window/View3d.h"
#include "view3d_window/app_view_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class ViewBoxes : public AppViewTest {
protected:
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        if (CPerspectiveBox* box = GetPerspectiveBox()) box->OnCancel();
        AppViewTest::TearDown();
    }
    void Click(int x, int y, UINT keys = 0)
    {
        view->OnLButtonDown(MK_LBUTTON | keys, CPoint(x, y));
        view->OnLButtonUp(keys, CPoint(x, y));
    }
    // A press at client (x0, y0), a move and the release at (x1, y1).
    void Drag(int x0, int y0, int x1, int y1)
    {
        view->OnLButtonDown(MK_LBUTTON, CPoint(x0, y0));
        view->OnMouseMove(MK_LBUTTON, CPoint(x1, y1));
        view->OnLButtonUp(0, CPoint(x1, y1));
    }
};

}  // namespace

TEST_F(ViewBoxes, ScannedPointShowsNumberAndCoordinatesUntilAClickOnEmptySpace)
{
    MessageCapture sink;
    auto status = [&] { return sink.statuses.empty() ? std::string() : sink.statuses.back(); };
    auto* line = new CLineFig(CPoint3d(100, 100, 0), CPoint3d(300, 100, 7.25));
    ASSERT_EQ(doc->AddFigure(line), 0);
    app->GetMainFrame()->RunCommand(32863);
    CScanPointBox* box = GetScanPointBox(doc);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsWindowVisible());
    EXPECT_EQ(doc->work_function, &ScanPointWork);
    EXPECT_EQ(status(), "Укажите точку курсором мыши, пожалуйста.");

    // The second vertex: its index plus one, three decimals, each followed
    // by a blank. The scanning goes on.
    Click(302, 498);
    EXPECT_EQ(box->GetDlgItemText(CScanPointBox::IDC_NUMBER), "2 ");
    EXPECT_EQ(box->GetDlgItemText(CScanPointBox::IDC_X), "   300.000 ");
    EXPECT_EQ(box->GetDlgItemText(CScanPointBox::IDC_Y), "   100.000 ");
    EXPECT_EQ(box->GetDlgItemText(CScanPointBox::IDC_Z), "     7.250 ");
    EXPECT_EQ(doc->work_function, &ScanPointWork);
    Click(99, 501);
    EXPECT_EQ(box->m_Number, "1 ");
    EXPECT_DOUBLE_EQ(box->m_Point.x, 100);

    // The nearest point anywhere is taken (the new document's lights and
    // its coordinate system have points too); with no point left to take
    // the scanning ends: the box goes, the command is done.
    for (INT_PTR i = 0; i < doc->m_Figures.GetSize(); ++i) doc->FigureAt(i)->Hide();
    doc->m_ShowLocalCS = 0;
    Click(700, 20);
    EXPECT_FALSE(box->IsWindowVisible());
    EXPECT_EQ(doc->work_function, nullptr);
    EXPECT_EQ(status(), "Готово.");
    EXPECT_EQ(sink.texts, std::vector<std::string>{"Точка не найдена!"});
    EXPECT_EQ(box->m_Number, "1 ");

    // Cancel ends it as well.
    app->GetMainFrame()->RunCommand(32863);
    EXPECT_TRUE(box->IsWindowVisible());
    box->ClickDlgButton(IDCANCEL);
    EXPECT_FALSE(box->IsWindowVisible());
    EXPECT_EQ(doc->work_function, nullptr);
    EXPECT_EQ(status(), "Готово.");

    // Another command hides the box; a Cancel reaching it afterwards
    // leaves that command be.
    app->GetMainFrame()->RunCommand(32863);
    doc->MouseInputById(&WidthPickWork, 176, nullptr);
    EXPECT_FALSE(box->IsWindowVisible());
    box->ShowWindow(SW_SHOW);
    box->ClickDlgButton(IDCANCEL);
    EXPECT_FALSE(box->IsWindowVisible());
    EXPECT_EQ(doc->work_function, &WidthPickWork);
    doc->end_scan();
}

TEST_F(ViewBoxes, PerspectiveBoxFollowsAndDrivesTheCamera)
{
    app->GetMainFrame()->SendCommand(view3d::kCmdPerspective);
    ASSERT_EQ(view->m_Perspective, 1);
    CPerspectiveBox* box = GetPerspectiveBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsWindowVisible());
    EXPECT_EQ(box->m_pView, view);
    EXPECT_EQ(box->m_Live, 1);
    EXPECT_EQ(box->GetDlgItemText(CPerspectiveBox::IDC_ANGLE), FormatString("%d", view->m_CameraAngle));
    EXPECT_EQ(box->GetDlgItemText(CPerspectiveBox::IDC_Z_EYE), FormatString("%6.0f", view->m_Eye.z));
    EXPECT_EQ(box->GetDlgItemText(CPerspectiveBox::IDC_Z_VIEW), FormatString("%6.0f", view->m_Target.z));

    // The camera moves: the heights follow.
    app->GetMainFrame()->SendCommand(view3d::kCmdCameraUp);
    EXPECT_EQ(box->GetDlgItemText(CPerspectiveBox::IDC_Z_EYE), FormatString("%6.0f", view->m_Eye.z));

    // Typing: angles of 0 and below change nothing; heights read as plain
    // numbers and are not overwritten while typed.
    struct Case {
        const char* text;
        int angle;
    };
    const int before = view->m_CameraAngle;
    for (const Case& c : {Case{"0", before}, Case{"-20", before}, Case{"abc", before}, Case{"35", 35}}) {
        box->SetDlgItemText(CPerspectiveBox::IDC_ANGLE, c.text);
        box->OnControlChange(CPerspectiveBox::IDC_ANGLE);
        EXPECT_EQ(view->m_CameraAngle, c.angle) << c.text;
    }
    box->SetDlgItemText(CPerspectiveBox::IDC_Z_EYE, "1234.5");
    box->OnControlChange(CPerspectiveBox::IDC_Z_EYE);
    EXPECT_DOUBLE_EQ(view->m_Eye.z, 1234.5);
    EXPECT_EQ(box->GetDlgItemText(CPerspectiveBox::IDC_Z_EYE), "1234.5");
    box->SetDlgItemText(CPerspectiveBox::IDC_Z_VIEW, "-17");
    box->OnControlChange(CPerspectiveBox::IDC_Z_VIEW);
    EXPECT_DOUBLE_EQ(view->m_Target.z, -17);

    // Enter puts the box away; switching the perspective off hides it too,
    // on again shows it.
    box->OnKeyDown(VK_RETURN, 1, 0);
    EXPECT_FALSE(box->IsWindowVisible());
    app->GetMainFrame()->SendCommand(view3d::kCmdPerspective);
    EXPECT_EQ(view->m_Perspective, 0);
    EXPECT_FALSE(box->IsWindowVisible());
    app->GetMainFrame()->SendCommand(view3d::kCmdPerspective);
    EXPECT_TRUE(box->IsWindowVisible());
    EXPECT_EQ(GetPerspectiveBox(), box);

    // Esc (Cancel) stops following the camera.
    box->OnCancel();
    EXPECT_FALSE(box->IsWindowVisible());
    EXPECT_EQ(box->m_Live, 0);
    const CString eye = box->m_ZEye;
    app->GetMainFrame()->SendCommand(view3d::kCmdCameraUp);
    EXPECT_EQ(box->m_ZEye, eye);
    app->GetMainFrame()->SendCommand(view3d::kCmdPerspective);

    CPerspectiveBox alone;
    MessageCapture sink;
    alone.ShowForView(nullptr);
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_EQ(sink.texts[0], "No active View!");
}

TEST_F(ViewBoxes, ReverseDirectionShowsTheArrowOfEachState)
{
    CReversDirBox box;
    box.SetDirections(CPoint3d(100, 100, 0), CPoint3d(0, 1, 0));
    box.Create();
    box.ShowWindow(SW_SHOW);
    const double expected[] = {-1, 1, -1};
    for (double y : expected) {
        box.ClickDlgButton(CReversDirBox::IDC_REVERSE);
        EXPECT_DOUBLE_EQ(box.m_Dir.y, y);
        // One arrow: the one of the direction now meant.
        EXPECT_FALSE(view->m_TempLines.empty());
    }
    const size_t arrow = view->m_TempLines.size();
    box.ClickDlgButton(CReversDirBox::IDC_REVERSE);
    box.ClickDlgButton(CReversDirBox::IDC_REVERSE);
    EXPECT_EQ(view->m_TempLines.size(), arrow);
    box.ClickDlgButton(IDOK);
    EXPECT_EQ(box.m_nModalResult, IDOK);
    EXPECT_EQ(box.m_Reverse, 1);
}

TEST_F(ViewBoxes, TrigonometryAndNewLayerCommandsRunTheirBoxes)
{
    std::vector<UINT> runs;
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        runs.push_back(box.GetTemplateId());
        if (box.GetTemplateId() == CTrigonometriaBox::IDD) {
            if (runs.size() == 2) {
                EXPECT_EQ(box.GetDlgItemText(CTrigonometriaBox::IDC_SIN), "0.86602540");
            }
            box.SetDlgItemText(CTrigonometriaBox::IDC_ANGLE, "60");
            box.ClickDlgButton(CTrigonometriaBox::IDC_COMPUTE);
            box.ClickDlgButton(IDOK);
        } else {
            EXPECT_EQ(box.GetDlgItemText(CNameBox::IDC_NAME), FormatString("%u", doc->m_NextLayerNumber));
            box.SetDlgItemText(CNameBox::IDC_NAME, "Стены");
            box.ClickDlgButton(IDOK);
        }
        return box.m_nModalResult;
    });
    CMainFrame* frame = app->GetMainFrame();
    ASSERT_TRUE(frame->IsCommandEnabled(33061));
    frame->RunCommand(33061);
    // The box is kept: its texts are there at the next run.
    frame->RunCommand(33061);
    ASSERT_EQ(runs, (std::vector<UINT>{433, 433}));

    frame->RunCommand(32827);
    ASSERT_EQ(runs.size(), 3u);
    DWORD number = 0;
    EXPECT_EQ(doc->FindLayer("Стены", number), 0);
}

// ---------------------------------------------------------------- line width

namespace {

bool Highlighted(CFigure* f) { return (f->m_Flags & FIG_HIGHLIGHTED) != 0; }
WORD Width(CFigure* f) { return static_cast<CContour*>(f)->m_LineWidth; }

}  // namespace

TEST_F(ViewBoxes, LineWidthCollectsCurvesAndAppliesEachWidthAsOneUndoStep)
{
    auto* selected = new CLineFig(CPoint3d(100, 100, 0), CPoint3d(300, 100, 0));
    auto* banded = new CLineFig(CPoint3d(100, 200, 0), CPoint3d(300, 200, 0));
    auto* member = new CLineFig(CPoint3d(100, 400, 0), CPoint3d(300, 400, 0));
    auto* other = new CLineFig(CPoint3d(600, 400, 0), CPoint3d(700, 400, 0));
    for (CFigure* f : {static_cast<CFigure*>(selected), static_cast<CFigure*>(banded), static_cast<CFigure*>(member),
                       static_cast<CFigure*>(other)}) {
        ASSERT_EQ(doc->AddFigure(f), 0);
        static_cast<CContour*>(f)->SetLineWidth(3);
    }
    auto* group = new CGroup;
    ASSERT_EQ(doc->AddFigure(group, 0), 0);
    ASSERT_EQ(group->AddFigure(member), 0);

    // First the document's selection is taken: held, highlighted, and the
    // selection emptied. Then a rubber band runs.
    ASSERT_EQ(doc->m_Selection.AddFigure(selected), 0);
    MessageCapture sink;
    app->GetMainFrame()->RunCommand(32911);
    CWidthBox* box = GetWidthBox(doc);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->m_Count, 1);
    EXPECT_TRUE(Highlighted(selected));
    EXPECT_TRUE(box->IsWindowVisible());
    EXPECT_EQ(doc->GetNumSelection(), 0);
    EXPECT_EQ(doc->m_InputMode, INPUT_RUBBER_BAND);
    EXPECT_EQ(sink.statuses.back(), "Укажите объект или выберите объекты прямоугольником");
    // The rectangle's curves are added when it is done; what was held
    // stays held and lit; then clicks are asked for.
    Drag(50, 600 - 250, 350, 600 - 150);
    EXPECT_EQ(box->m_Count, 2);
    EXPECT_TRUE(Highlighted(banded));
    EXPECT_TRUE(Highlighted(selected));
    EXPECT_FALSE(Highlighted(member));
    EXPECT_EQ(doc->GetNumSelection(), 0);
    EXPECT_TRUE(box->IsWindowVisible());
    EXPECT_EQ(doc->work_function, &WidthPickWork);
    EXPECT_EQ(sink.statuses.back(), "Укажите Линию, пожалуйста");

    // Clicks add more: a grouped member is highlighted.
    Click(200, 600 - 400);
    EXPECT_EQ(box->m_Count, 3);
    EXPECT_TRUE(Highlighted(member));
    EXPECT_EQ(doc->work_function, &WidthPickWork);

    // 12 is refused and changes nothing; 0 and 11 are taken, each as one
    // undo step that restores the widths before it.
    CUndoRedo& undo = *doc->GetUndo();
    const int steps = undo.GetNumSteps();
    sink.texts.clear();
    box->SetDlgItemText(CWidthBox::IDC_WIDTH, "12");
    box->ClickDlgButton(CWidthBox::IDC_APPLY);
    EXPECT_EQ(sink.texts, std::vector<std::string>{"Недопустимая толщина!"});
    EXPECT_EQ(Width(selected), 3);
    EXPECT_EQ(undo.GetNumSteps(), steps);
    for (const char* w : {"0", "11"}) {
        box->SetDlgItemText(CWidthBox::IDC_WIDTH, w);
        box->ClickDlgButton(CWidthBox::IDC_APPLY);
        for (CFigure* f : {static_cast<CFigure*>(selected), static_cast<CFigure*>(banded), static_cast<CFigure*>(member)})
            EXPECT_EQ(Width(f), std::atoi(w)) << w;
    }
    EXPECT_EQ(Width(other), 3);
    EXPECT_EQ(undo.GetNumSteps(), steps + 2);
    EXPECT_EQ(box->m_Count, 3);  // still held: Apply can be repeated

    // OK ends the input, lets the curves go and puts the box away.
    box->SetDlgItemText(CWidthBox::IDC_WIDTH, "5");
    box->ClickDlgButton(IDOK);
    EXPECT_EQ(Width(banded), 5);
    EXPECT_FALSE(box->IsWindowVisible());
    EXPECT_EQ(box->m_Count, 0);
    EXPECT_EQ(doc->work_function, nullptr);
    for (CFigure* f : {static_cast<CFigure*>(selected), static_cast<CFigure*>(banded), static_cast<CFigure*>(member),
                       static_cast<CFigure*>(group)})
        EXPECT_FALSE(Highlighted(f));

    undo.Undo();
    EXPECT_EQ(Width(banded), 11);
    EXPECT_EQ(Width(member), 11);
    undo.Undo();
    EXPECT_EQ(Width(banded), 0);
    undo.Undo();
    EXPECT_EQ(Width(selected), 3);
    EXPECT_EQ(Width(member), 3);
}

TEST_F(ViewBoxes, LineWidthCancelKeepsTheWidths)
{
    auto* line = new CLineFig(CPoint3d(100, 100, 0), CPoint3d(300, 100, 0));
    ASSERT_EQ(doc->AddFigure(line), 0);
    app->GetMainFrame()->RunCommand(32911);
    CWidthBox* box = GetWidthBox(doc);
    ASSERT_NE(box, nullptr);
    // With nothing selected the box waits for the rubber band; a click
    // there selects the line under it and the box shows.
    EXPECT_FALSE(box->IsWindowVisible());
    EXPECT_EQ(box->m_Count, 0);
    EXPECT_EQ(doc->m_InputMode, INPUT_RUBBER_BAND);
    Click(200, 500);
    ASSERT_EQ(box->m_Count, 1);
    EXPECT_TRUE(Highlighted(line));
    EXPECT_TRUE(box->IsWindowVisible());
    EXPECT_EQ(doc->work_function, &WidthPickWork);
    // The command again starts afresh: nothing stays held unseen.
    app->GetMainFrame()->RunCommand(32911);
    EXPECT_EQ(box->m_Count, 0);
    Click(200, 500);
    ASSERT_EQ(box->m_Count, 1);
    box->SetDlgItemText(CWidthBox::IDC_WIDTH, "7");
    box->ClickDlgButton(IDCANCEL);
    EXPECT_EQ(Width(line), 0);
    EXPECT_FALSE(Highlighted(line));
    EXPECT_EQ(box->m_Count, 0);
    EXPECT_EQ(doc->work_function, nullptr);
    EXPECT_EQ(Status(), "Готово.");
}

// A command that starts hides the document's input boxes: each lets go of
// what it held, and none ends the new command or changes a figure.
TEST_F(ViewBoxes, ANewCommandClosesTheBoxesAndKeepsItsInput)
{
    auto* line = new CLineFig(CPoint3d(100, 100, 0), CPoint3d(300, 100, 0));
    ASSERT_EQ(doc->AddFigure(line), 0);
    line->SetLineWidth(3);
    CMainFrame* frame = app->GetMainFrame();
    const int steps = doc->GetUndo()->GetNumSteps();

    // The width box, holding the selection while the rubber band waits,
    // goes when the scanning starts.
    ASSERT_EQ(doc->m_Selection.AddFigure(line), 0);
    frame->RunCommand(32911);
    CWidthBox* width = GetWidthBox(doc);
    ASSERT_EQ(width->m_Count, 1);
    ASSERT_TRUE(width->IsWindowVisible());
    frame->RunCommand(32863);
    CScanPointBox* scan = GetScanPointBox(doc);
    EXPECT_FALSE(width->IsWindowVisible());
    EXPECT_EQ(width->m_Count, 0);
    EXPECT_FALSE(Highlighted(line));
    EXPECT_TRUE(scan->IsWindowVisible());
    EXPECT_EQ(doc->work_function, &ScanPointWork);

    // The width box's own clicks take the input from the scanning: the
    // scanned-point box goes, the width box stays with its curve.
    frame->RunCommand(32911);
    Click(200, 500);
    ASSERT_EQ(width->m_Count, 1);
    EXPECT_TRUE(width->IsWindowVisible());
    EXPECT_FALSE(scan->IsWindowVisible());
    EXPECT_EQ(doc->work_function, &WidthPickWork);

    // The 3D polyline starts: the width box goes unapplied, and the
    // command's input is never ended on the way ("Готово." not shown).
    MessageCapture sink;
    frame->RunCommand(cmd::kPolyline3d);
    EXPECT_FALSE(width->IsWindowVisible());
    EXPECT_EQ(width->m_Count, 0);
    EXPECT_FALSE(Highlighted(line));
    EXPECT_EQ(Width(line), 3);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps);
    EXPECT_EQ(doc->work_function, &Point3dBoxWork);
    for (const std::string& status : sink.statuses) EXPECT_NE(status, "Готово.");
    CPoint3dBox* point = GetPoint3dBox();
    ASSERT_NE(point, nullptr);
    EXPECT_TRUE(point->IsWindowVisible());

    // The scanning in turn hides the point box; the polyline again hides
    // the scanned-point box without ending the input on the way.
    frame->RunCommand(32863);
    EXPECT_FALSE(point->IsWindowVisible());
    EXPECT_TRUE(scan->IsWindowVisible());
    sink.statuses.clear();
    frame->RunCommand(cmd::kPolyline3d);
    EXPECT_FALSE(scan->IsWindowVisible());
    EXPECT_TRUE(point->IsWindowVisible());
    EXPECT_EQ(doc->work_function, &Point3dBoxWork);
    for (const std::string& status : sink.statuses) EXPECT_NE(status, "Готово.");
    frame->RunCommand(cmd::kStop);
    EXPECT_EQ(doc->work_function, nullptr);
}

TEST_F(ViewBoxes, LoadLogIsShownInTheLongTextBox)
{
    CString shown;
    int runs = 0;
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        ++runs;
        EXPECT_EQ(box.GetTemplateId(), CMessageBox::IDD);
        shown = box.GetDlgItemText(CMessageBox::IDC_TEXT);
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    GetDocumentHooks().ShowLoadLog(doc, "Texture not found: wood.bmp\r\n");
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(shown.Left(26), "Texture not found: wood.bm");
    GetDocumentHooks().ShowLoadLog(doc, "");
    EXPECT_EQ(runs, 1);
}

TEST_F(ViewBoxes, BoxesLeftOpenOutliveTheirDocument)
{
    MessageCapture sink;
    auto* line = new CLineFig(CPoint3d(100, 100, 0), CPoint3d(300, 100, 0));
    ASSERT_EQ(doc->AddFigure(line), 0);
    app->GetMainFrame()->RunCommand(32863);
    CScanPointBox* scan = GetScanPointBox(doc);
    app->GetMainFrame()->RunCommand(32911);
    CWidthBox* width = GetWidthBox(doc);
    Click(200, 500);
    ASSERT_EQ(width->m_Count, 1);
    scan->ShowWindow(SW_SHOW);

    app->CloseAllDocuments(true);
    PumpWaitingMessages();
    doc = nullptr;
    // Nothing of the closed document is touched.
    scan->ClickDlgButton(IDCANCEL);
    EXPECT_FALSE(scan->IsWindowVisible());
    width->ClickDlgButton(CWidthBox::IDC_APPLY);
    width->ClickDlgButton(IDOK);
    EXPECT_FALSE(width->IsWindowVisible());
    EXPECT_EQ(width->m_Count, 0);
}

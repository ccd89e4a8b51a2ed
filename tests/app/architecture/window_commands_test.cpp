// The palette's window commands in the running program without a display:
// a free-standing window from the dialog, a window put into a wall by a
// click on it, each one undo step, and the window dialog's exchange with a
// window record (the frame of a thin wall, names of missing parameters).
#include "view3d_window/app_view_fixture.h"

#include "app/architecture/ArchitectBox.h"
#include "app/architecture/FloorBox.h"
#include "app/architecture/WallBoxes.h"
#include "app/architecture/WindowBoxes.h"
#include "app/boxes/Point2DBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/document/ProjectManager.h"
#include "app/solids/SolidEditBox.h"
#include "architecture/paramdata.h"
#include "architecture/smartwall.h"
#include "architecture/storey.h"
#include "architecture/storey_walls.h"
#include "architecture/window.h"
#include "document/floor.h"
#include "document/paramfunc.h"
#include "document/reports.h"
#include "document/undo.h"
#include "history/parametr.h"
#include "solids/solid.h"
#include "view3d/core/camera.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

MSG Input(UINT message, int x, int y, UINT wParam = 0)
{
    MSG m;
    m.message = message;
    m.wParam = wParam;
    m.pt = CPoint(x, y);
    return m;
}

class WindowCommands : public AppViewTest {
protected:
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        InstallStoreyWalls();
        AppViewTest::TearDown();
    }
    CArchitectBox* Page() { return dynamic_cast<CArchitectBox*>(app->GetMainFrame()->m_wndTabBar.GetPage(0)); }
    void Answer(std::vector<std::pair<UINT, const char*>> fields, bool ok = true)
    {
        SetModalBoxScript([fields, ok](CDialog& box) -> INT_PTR {
            for (const auto& [id, text] : fields) box.SetDlgItemText(id, text);
            box.ClickDlgButton(ok ? IDOK : IDCANCEL);
            return box.m_nModalResult;
        });
    }
    int Windows()
    {
        int n = 0;
        for (int i = 0; i < doc->GetNumFigure(0); ++i)
            if (dynamic_cast<CWindow1*>(doc->Get_Figure_by_index(i))) ++n;
        return n;
    }
    // A closed room of four walls 400 thick drawn from typed points, the
    // panel closed (the solids built).
    CFloor* Room()
    {
        Page()->Press(CArchitectBox::IDC_WALL);
        CFloorBox* panel = GetFloorBox(doc);
        view->SetViewBox(0, 8000, 0, 6000);
        view->CaptureMatrices(-20000, 200000);
        CPoint2DBox* box = GetPoint2DBox();
        for (const char* p : {"1000 1000", "7000 1000", "7000 5000", "1000 5000", "1000 1000"}) {
            box->SetDlgItemText(CPoint2DBox::IDC_POINT_TEXT, p);
            box->ClickDlgButton(IDOK);
        }
        box->ClickDlgButton(IDCANCEL);
        panel->ClickDlgButton(IDOK);
        CArray<CFloor*> floors;
        doc->GetFloors(floors);
        return floors[0];
    }
    // A window 950 x 1200 put 2000 along the bottom wall (y = 1000) by the
    // palette's command, as the user does it.
    CWindow1* PutWindow(CSmartWall* bottom)
    {
        Answer({{CWindowWallBox::IDC_WIDTH, "950"},
                {CWindowWallBox::IDC_WIDTH_NAME, "WW"},
                {CWindowWallBox::IDC_HEIGHT, "1200"},
                {CWindowWallBox::IDC_HEIGHT_NAME, "HW"},
                {CWindowWallBox::IDC_DISTANCE, "2000"}});
        Page()->Press(CArchitectBox::IDC_WINDOW_IN_WALL);
        PostInputMessage(view, Input(WM_LBUTTONDOWN, 400, 500, MK_LBUTTON));
        PostInputMessage(view, Input(WM_MOUSEMOVE, 420, 500, MK_LBUTTON));
        PostInputMessage(view, Input(WM_LBUTTONUP, 420, 500));
        PumpWaitingMessages();
        SetModalBoxScript(nullptr);
        bottom->CollectWindows();
        if (bottom->m_Windows.size() != 1) return nullptr;
        return dynamic_cast<CWindow1*>(bottom->m_Windows[0]);
    }
    // Double-clicks the object's item in the project tree (figures shown).
    bool DoubleClickInTree(CObject* target)
    {
        app->GetMainFrame()->SendCommand(cmd::kProjectManager);
        CPartManager* manager = GetPartManager(doc, false);
        if (!manager) return false;
        if (!manager->m_ShowFigures) manager->ClickDlgButton(CPartManager::IDC_SHOW_FIGURES);
        CTreeCtrl& t = manager->m_Tree;
        HTREEITEM hit = nullptr;
        auto walk = [&](const auto& self, HTREEITEM item) -> void {
            for (; item && !hit; item = t.GetNextSiblingItem(item)) {
                if (reinterpret_cast<CObject*>(t.GetItemData(item)) == target) hit = item;
                else self(self, t.GetChildItem(item));
            }
        };
        walk(walk, t.GetRootItem());
        if (!hit) return false;
        t.SelectItem(hit);
        manager->OnTreeSelChanged(hit);
        manager->OnTreeDblClk();
        return true;
    }
    // Every figure of the document by id and name, sorted.
    std::vector<std::string> Figures()
    {
        std::vector<std::string> list;
        for (int i = 0; i < doc->GetNumFigure(0); ++i)
            if (CFigure* f = doc->Get_Figure_by_index(i))
                list.push_back(std::to_string(f->m_ID) + " " + f->m_Name.GetString());
        std::sort(list.begin(), list.end());
        return list;
    }
    static CBoundBox Box(CFigure* f)
    {
        CBoundBox b;
        if (f) f->GetBoundBox(b);
        return b;
    }
};

TEST_F(WindowCommands, AFreeStandingWindowIsOneUndoStep)
{
    MessageCapture sink;
    const int steps = doc->GetUndo()->GetNumSteps();
    Answer({{CWindowWallBox::IDC_WIDTH, "950"},
            {CWindowWallBox::IDC_WIDTH_NAME, "WW"},
            {CWindowWallBox::IDC_HEIGHT, "1200"},
            {CWindowWallBox::IDC_HEIGHT_NAME, "HW"}});
    Page()->Press(CArchitectBox::IDC_WINDOW);
    ASSERT_EQ(Windows(), 1);
    CWindow1* w = nullptr;
    for (int i = 0; i < doc->GetNumFigure(0) && !w; ++i) w = dynamic_cast<CWindow1*>(doc->Get_Figure_by_index(i));
    ASSERT_NE(w->Record(), nullptr);
    EXPECT_EQ(w->Record()->m_WinWord, 1);  // free-standing: no sill, no slope
    EXPECT_EQ(w->GetNumElements(), 1);
    CBoundBox box;
    w->GetBoundBox(box);
    EXPECT_NEAR(box.XMax - box.XMin, 950, 1e-6);
    EXPECT_NEAR(box.YMax - box.YMin, 1200, 1e-6);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);
    doc->GetUndo()->Undo();
    EXPECT_EQ(Windows(), 0);
    for (const std::string& t : sink.texts) ADD_FAILURE() << t;
}

TEST_F(WindowCommands, AWindowInAWallCutsItsOpeningAndIsOneUndoStep)
{
    MessageCapture sink;
    CFloor* floor = Room();
    auto walls = CSmartWall::WallsOf(floor);
    ASSERT_EQ(walls.size(), 4u);
    CSmartWall* bottom = walls[0];
    CSolid* solid = bottom->GetSolid();
    ASSERT_NE(solid, nullptr);
    const double before = solid->GetVolume(0.5);
    const int steps = doc->GetUndo()->GetNumSteps();

    Answer({{CWindowWallBox::IDC_WIDTH, "950"},
            {CWindowWallBox::IDC_WIDTH_NAME, "WW"},
            {CWindowWallBox::IDC_HEIGHT, "1200"},
            {CWindowWallBox::IDC_HEIGHT_NAME, "HW"},
            {CWindowWallBox::IDC_DISTANCE, "2000"}});
    Page()->Press(CArchitectBox::IDC_WINDOW_IN_WALL);
    // Pressed on the bottom wall (y = 1000), the marker dragged along it,
    // released.
    PostInputMessage(view, Input(WM_LBUTTONDOWN, 400, 500, MK_LBUTTON));
    PostInputMessage(view, Input(WM_MOUSEMOVE, 420, 500, MK_LBUTTON));
    PostInputMessage(view, Input(WM_LBUTTONUP, 420, 500));
    PumpWaitingMessages();
    ASSERT_EQ(solid->GetNumFunctions(), 2);
    EXPECT_EQ(static_cast<CParamFunction*>(solid->GetFunction(1))->m_Code, DWORD(kStepWindowInWall));
    bottom->CollectWindows();
    ASSERT_EQ(bottom->m_Windows.size(), 1u);
    EXPECT_NEAR(solid->GetVolume(0.5), before - 950.0 * 1200 * 400, before * 1e-4);
    // The distance typed in the dialog: the window starts 2000 along the axis.
    auto* w = dynamic_cast<CWindow1*>(bottom->m_Windows[0]);
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR(w->m_Position.x, 1000 + 2000, 1e-6);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);

    doc->GetUndo()->Undo();
    // The wall as it was before the window comes back in its place.
    walls = CSmartWall::WallsOf(floor);
    ASSERT_EQ(walls.size(), 4u);
    solid = walls[0]->GetSolid();
    ASSERT_NE(solid, nullptr);
    EXPECT_NEAR(solid->GetVolume(0.5), before, before * 1e-4);
    EXPECT_EQ(Windows(), 0);
    for (const std::string& t : sink.texts) ADD_FAILURE() << t;
}

TEST_F(WindowCommands, TheDialogWritesAThinWallsFrameAndNamesMissingParameters)
{
    MessageCapture sink;
    CFloor* floor = Room();
    CSmartWall* wall = CSmartWall::WallsOf(floor)[0];
    CSolid* solid = wall->GetSolid();
    struct Case {
        const char* name;
        double thickness;
        const char* frameShown;
    };
    // Shown "%5.1f".
    const Case cases[] = {{"150 thick: the thin frame", 150, " 50.0"}, {"400 thick: as typed", 400, " 60.0"}};
    for (const Case& c : cases) {
        auto* wallRec =
            static_cast<CParamDataWall*>(static_cast<CParamFunction*>(solid->GetFunction(0))->GetParamData());
        solid->GetParametr(wallRec->m_IdThick)->m_Value = c.thickness;
        CParamDataWindow rec(wall, c.thickness, 0, 0, 1);
        rec.m_IdDist = doc->AddParamAutoName("1000", solid)->m_Id;
        CWindowWallBox box;
        box.m_FrameThick = "60";
        box.m_Width = "900";
        box.m_WidthName = FormatString("W%d", static_cast<int>(c.thickness));
        box.m_Height = "1100";
        box.m_HeightName = FormatString("H%d", static_cast<int>(c.thickness));
        box.WriteParam(&rec, solid);
        CWindowWallBox back;
        back.ReadParam(&rec, solid);
        EXPECT_STREQ(back.m_FrameThick.GetString(), c.frameShown) << c.name;
        EXPECT_STREQ(back.m_Width.GetString(), "900") << c.name;
        EXPECT_STREQ(back.m_Sill.GetString(), "900.00") << c.name;

        // The width parameter gone: the next free generated names.
        rec.m_IdWidth = 99999;
        rec.m_IdHeight = 99998;
        const int n = doc->GetNumParam(wall);
        CWindowWallBox missing;
        missing.ReadParam(&rec, solid);
        EXPECT_EQ(std::string(missing.m_WidthName.GetString()), FormatString("p%d", n + 1).GetString()) << c.name;
        EXPECT_EQ(std::string(missing.m_HeightName.GetString()), FormatString("p%d", n + 2).GetString()) << c.name;
    }
    for (const std::string& t : sink.texts) ADD_FAILURE() << t;
}

TEST_F(WindowCommands, AThicknessChangeRebuildsTheWallWithItsSillAndSlope)
{
    MessageCapture sink;
    CFloor* floor = Room();
    CSmartWall* bottom = CSmartWall::WallsOf(floor)[0];
    CWindow1* win = PutWindow(bottom);
    ASSERT_NE(win, nullptr);
    ASSERT_GE(win->GetNumElements(), 3);
    CSolid* solid = bottom->GetSolid();
    auto* step = static_cast<CParamFunction*>(solid->GetFunction(0));
    auto* rec = static_cast<CParamDataWall*>(step->GetParamData());
    // The sill reaches 50 past the wall's half, the slope lines the reveal
    // to the face (10 proud), the opening outline is 1.1 of the thickness.
    auto expectFits = [&](double t, const char* name) {
        EXPECT_NEAR(bottom->GetThickness(), t, 1e-9) << name;
        const CBoundBox sill = Box(win->GetElement(1));
        EXPECT_NEAR(sill.YMax - sill.YMin, t / 2 + 50, 1e-3) << name;
        EXPECT_NEAR(sill.XMax - sill.XMin, 1000, 1e-3) << name;
        const CBoundBox slope = Box(win->GetElement(2));
        EXPECT_NEAR(std::max(std::fabs(slope.YMin - 1000), std::fabs(slope.YMax - 1000)), t / 2 + 10, 1.0) << name;
        CLine* outline = win->GetOpeningOutline();
        ASSERT_NE(outline, nullptr) << name;
        CBoundBox o;
        outline->GetBoundBox(o);
        EXPECT_NEAR(o.YMax - o.YMin, 1.1 * t, 1e-6) << name;
    };
    expectFits(400, "as drawn");

    enum Route { kTreeStep, kHistoryEditor, kParameterTable };
    struct Case {
        const char* name;
        Route route;  // how the user reaches the thickness
        const char* thickness;
        double t;
    };
    const Case cases[] = {{"the wall step's dialog", kTreeStep, "300", 300},
                          {"the wall step in the solid's history editor", kHistoryEditor, "350", 350},
                          {"the parameter table", kParameterTable, "250", 250}};
    for (const Case& c : cases) {
        if (c.route != kParameterTable) {
            bool locked = false;
            SetModalBoxScript([&](CDialog& box) -> INT_PTR {
                auto* wall = dynamic_cast<CWallBox*>(&box);
                if (!wall) {
                    box.ClickDlgButton(IDCANCEL);
                    return box.m_nModalResult;
                }
                // The side of an existing wall stays as its joins were made.
                CWnd* right = box.GetDlgItem(CWallBox::IDC_RIGHT);
                locked = right && !right->IsWindowEnabled();
                box.SetDlgItemText(CWallBox::IDC_THICKNESS, c.thickness);
                box.ClickDlgButton(IDOK);
                return box.m_nModalResult;
            });
            if (c.route == kTreeStep) {
                ASSERT_TRUE(DoubleClickInTree(step)) << c.name;
            } else {
                CSolidEditBox& editor = SolidEditBox();
                editor.ShowForSolid(solid);
                editor.SelectLine(0);
                editor.OnListDblClk(CSolidEditBox::IDC_STEPS);
                editor.OnOK();
            }
            SetModalBoxScript(nullptr);
            EXPECT_TRUE(locked) << c.name;
        } else {
            CParametr* thick = solid->GetParametr(rec->m_IdThick);
            ASSERT_NE(thick, nullptr);
            thick->SetExpression(c.thickness, doc->GetParamOwner(thick));
            ASSERT_EQ(doc->UpdateByParams(), 0) << c.name;
        }
        EXPECT_NEAR(solid->GetParametr(rec->m_IdThick)->m_Value, c.t, 1e-9) << c.name;
        expectFits(c.t, c.name);
        // The ceiling follows the bottom wall's outer face: 10 outside the
        // faces, the others 400 thick.
        CSolid* ceiling = GetCeiling(*floor, doc);
        ASSERT_NE(ceiling, nullptr) << c.name;
        const CBoundBox cb = Box(ceiling);
        EXPECT_NEAR(cb.XMax - cb.XMin, 6000 + 400 + 20, 1e-6) << c.name;
        EXPECT_NEAR(cb.YMax - cb.YMin, 4000 + 200 + c.t / 2 + 20, 1e-6) << c.name;
    }
    for (const std::string& t : sink.texts) ADD_FAILURE() << t;
}

TEST_F(WindowCommands, EditingAWindowInAWallIsOneUndoStep)
{
    MessageCapture sink;
    CFloor* floor = Room();
    CSmartWall* bottom = CSmartWall::WallsOf(floor)[0];
    CWindow1* win = PutWindow(bottom);
    ASSERT_NE(win, nullptr);
    CSolid* solid = bottom->GetSolid();
    const double before = solid->GetVolume(0.5);
    const int steps = doc->GetUndo()->GetNumSteps();
    auto width = [&]() {
        bottom->CollectWindows();
        auto* w = bottom->m_Windows.size() == 1 ? dynamic_cast<CWindow1*>(bottom->m_Windows[0]) : nullptr;
        CLine* outline = w ? w->GetOpeningOutline() : nullptr;
        if (!outline) return 0.0;
        CBoundBox b;
        outline->GetBoundBox(b);
        return b.XMax - b.XMin;
    };
    EXPECT_NEAR(width(), 950, 1e-6);

    // Cancelled: nothing to undo.
    Answer({{CWindowWallBox::IDC_WIDTH, "1100"}}, false);
    ASSERT_TRUE(DoubleClickInTree(win));
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps);
    EXPECT_NEAR(width(), 950, 1e-6);

    Answer({{CWindowWallBox::IDC_WIDTH, "1100"}});
    ASSERT_TRUE(DoubleClickInTree(win));
    SetModalBoxScript(nullptr);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);
    EXPECT_NEAR(width(), 1100, 1e-6);
    // 150 more of opening, 1200 high through 400.
    solid = CSmartWall::WallsOf(floor)[0]->GetSolid();
    EXPECT_NEAR(solid->GetVolume(0.5), before - 150.0 * 1200 * 400, before * 1e-4);

    doc->GetUndo()->Undo();
    bottom = CSmartWall::WallsOf(floor)[0];
    EXPECT_NEAR(width(), 950, 1e-6);
    EXPECT_NEAR(bottom->GetSolid()->GetVolume(0.5), before, before * 1e-4);
    for (const std::string& t : sink.texts) ADD_FAILURE() << t;
}

// Placing a window and then editing it (its frame and glass are made anew)
// are two undo steps; undoing both gives the storey back its very figures
// and volume, with no frame or glass of either window left behind.
TEST_F(WindowCommands, UndoingAWindowsEditAndPlacementLeavesNothingBehind)
{
    MessageCapture sink;
    CFloor* floor = Room();
    auto figures = [&]() { return Figures(); };
    const std::vector<std::string> room = figures();
    const std::string volume = DocumentVolumeReport(doc).GetString();
    ASSERT_NE(volume.find("Объем суммарный"), std::string::npos) << volume;

    CSmartWall* bottom = CSmartWall::WallsOf(floor)[0];
    CWindow1* win = PutWindow(bottom);
    ASSERT_NE(win, nullptr);
    const std::vector<std::string> placed = figures();
    EXPECT_GT(placed.size(), room.size());
    Answer({{CWindowWallBox::IDC_WIDTH, "1100"}});
    ASSERT_TRUE(DoubleClickInTree(win));
    SetModalBoxScript(nullptr);
    EXPECT_EQ(figures().size(), placed.size());

    doc->GetUndo()->Undo();
    EXPECT_EQ(figures(), placed);
    doc->GetUndo()->Undo();
    EXPECT_EQ(figures(), room);
    for (const std::string& f : figures()) {
        EXPECT_EQ(f.find("Frame"), std::string::npos) << f;
        EXPECT_EQ(f.find("Glass"), std::string::npos) << f;
    }
    EXPECT_EQ(DocumentVolumeReport(doc).GetString(), volume);
    EXPECT_EQ(Windows(), 0);
    for (const std::string& t : sink.texts) ADD_FAILURE() << t;
}

// A wall's thickness changed in its step dialog rebuilds the window in it
// (frame and glass under new ids); the undo gives back the very figures
// and volume there were.
TEST_F(WindowCommands, UndoingAThicknessChangeGivesTheWallsWindowBack)
{
    MessageCapture sink;
    CFloor* floor = Room();
    CSmartWall* bottom = CSmartWall::WallsOf(floor)[0];
    ASSERT_NE(PutWindow(bottom), nullptr);
    const std::vector<std::string> before = Figures();
    const std::string volume = DocumentVolumeReport(doc).GetString();
    auto* step = static_cast<CParamFunction*>(bottom->GetSolid()->GetFunction(0));
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        if (dynamic_cast<CWallBox*>(&box)) box.SetDlgItemText(CWallBox::IDC_THICKNESS, "300");
        box.ClickDlgButton(dynamic_cast<CWallBox*>(&box) ? IDOK : IDCANCEL);
        return box.m_nModalResult;
    });
    ASSERT_TRUE(DoubleClickInTree(step));
    SetModalBoxScript(nullptr);
    EXPECT_NE(Figures(), before);
    EXPECT_NE(DocumentVolumeReport(doc).GetString(), volume);
    doc->GetUndo()->Undo();
    EXPECT_EQ(Figures(), before);
    EXPECT_EQ(DocumentVolumeReport(doc).GetString(), volume);
    for (const std::string& t : sink.texts) ADD_FAILURE() << t;
}

TEST_F(WindowCommands, ADoubleClickOnAWindowInTheViewOpensItsDialog)
{
    MessageCapture sink;
    CFloor* floor = Room();
    CSmartWall* bottom = CSmartWall::WallsOf(floor)[0];
    CWindow1* win = PutWindow(bottom);
    ASSERT_NE(win, nullptr);
    // The placing command ends, as by Esc: the double click is the view's.
    doc->end_scan();
    // Seen from the front, the window's middle: 2000 + 475 along the wall
    // from x 1000, the sill at 900 and the window 1200 high.
    view->SetStandardView(view3d::kCmdViewFront);
    view->SetViewBox(0, 8000, -500, 5500);
    view->CaptureMatrices(-200000, 200000);
    int x = 0, y = 0;
    view->WorldToScreen(CPoint3d(3475, 1000, 1500), x, y);
    std::string opened;
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        opened = dynamic_cast<CWindowWallBox*>(&box) ? "window" : "other";
        box.ClickDlgButton(IDCANCEL);
        return box.m_nModalResult;
    });
    PostInputMessage(view, Input(WM_LBUTTONDBLCLK, x, y, MK_LBUTTON));
    PostInputMessage(view, Input(WM_LBUTTONUP, x, y));
    PumpWaitingMessages();
    SetModalBoxScript(nullptr);
    EXPECT_EQ(opened, "window");
    for (const std::string& t : sink.texts) ADD_FAILURE() << t;
}

// Right after a window is placed the command waits for the next one; a
// double click on the new window opens its dialog once and places nothing:
// the press that begins the double click ends the command.
TEST_F(WindowCommands, ADoubleClickRightAfterPlacingEditsTheWindowOnly)
{
    MessageCapture sink;
    CFloor* floor = Room();
    CSmartWall* bottom = CSmartWall::WallsOf(floor)[0];
    ASSERT_NE(PutWindow(bottom), nullptr);
    const int windows = Windows();
    const int steps = doc->GetUndo()->GetNumSteps();
    // In plan, as the command left the view: the wall over the window
    // (its lintel) lies under the cursor too.
    int x = 0, y = 0;
    view->WorldToScreen(CPoint3d(3475, 1000, 2700), x, y);
    std::vector<std::string> opened;
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        opened.push_back(dynamic_cast<CWindowWallBox*>(&box) ? "window" : "other");
        box.ClickDlgButton(IDCANCEL);
        return box.m_nModalResult;
    });
    PostInputMessage(view, Input(WM_LBUTTONDOWN, x, y, MK_LBUTTON));
    PostInputMessage(view, Input(WM_LBUTTONUP, x, y));
    PostInputMessage(view, Input(WM_LBUTTONDBLCLK, x, y, MK_LBUTTON));
    PostInputMessage(view, Input(WM_LBUTTONUP, x, y));
    PumpWaitingMessages();
    SetModalBoxScript(nullptr);
    EXPECT_EQ(opened, std::vector<std::string>{"window"});
    EXPECT_EQ(Windows(), windows);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps);
    for (const std::string& t : sink.texts) ADD_FAILURE() << t;
}

}  // namespace

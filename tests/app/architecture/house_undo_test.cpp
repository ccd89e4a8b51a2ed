// Every command of the houses palette and every double-click edit of a
// placed object, driven as the user drives it in a room of the "Комнату"
// command: each user step is one undo step (none when nothing is done),
// and one undo gives back the very figures in their order, the volume and
// the parameter tables; the step made again names its parameters as the
// first time did.
#include "view3d_window/app_view_fixture.h"
#include "wall_grips.h"

#include "../../architecture/house_state.h"

#include "app/architecture/ArchitectBox.h"
#include "app/architecture/DoorBoxes.h"
#include "app/architecture/FenceBoxes.h"
#include "app/architecture/FloorBox.h"
#include "app/architecture/RoofBoxes.h"
#include "app/architecture/RoomBoxes.h"
#include "app/architecture/SmartRoofBox.h"
#include "app/architecture/StairBoxes.h"
#include "app/architecture/WallBoxes.h"
#include "app/architecture/WindowBoxes.h"
#include "app/boxes/Point2DBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/document/GroupCommands.h"
#include "app/document/ProjectManager.h"
#include "app/solids/SolidEditBox.h"
#include "architecture/door.h"
#include "architecture/wall_openings.h"
#include "architecture/dormer.h"
#include "architecture/smartline.h"
#include "architecture/smartroof.h"
#include "architecture/smartwall.h"
#include "architecture/storey.h"
#include "architecture/window.h"
#include "curves/segments/linkline.h"
#include "document/floor.h"
#include "document/paramfunc.h"
#include "document/undo.h"
#include "solids/solid.h"
#include "support/message_capture.h"
#include "view3d/core/grip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using house_state::HouseState;
using house_state::StateOf;

MSG Input(UINT message, int x, int y, UINT keys = 0)
{
    MSG m;
    m.message = message;
    m.wParam = keys;
    m.pt = CPoint(x, y);
    return m;
}

using Fields = std::vector<std::pair<UINT, const char*>>;
using DialogScript = std::function<INT_PTR(CDialog&)>;

class HouseUndo : public AppViewTest {
protected:
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        if (CPoint2DBox* box = GetPoint2DBox(); box && box->GetSafeHwnd()) box->ShowWindow(SW_HIDE);
        doc->end_scan();
        DropRoofBoxes();
        DropStairBoxes();
        DropFenceBoxes();
        AppViewTest::TearDown();
    }
    CArchitectBox* Page() { return dynamic_cast<CArchitectBox*>(app->GetMainFrame()->m_wndTabBar.GetPage(0)); }
    // Every modal box gets the texts, then OK (Cancel when OK is refused);
    // the window the room offers is declined.
    void Answer(Fields fields)
    {
        SetModalBoxScript([fields](CDialog& box) -> INT_PTR {
            if (box.GetTemplateId() == CWindowWallBox::IDD && fields.empty()) {
                box.ClickDlgButton(IDCANCEL);
                return box.m_nModalResult;
            }
            for (const auto& [id, text] : fields)
                if (box.HasControl(id)) box.SetDlgItemText(id, text);
            box.ClickDlgButton(IDOK);
            if (box.m_nModalResult != IDOK && box.m_hWnd) box.ClickDlgButton(IDCANCEL);
            return box.m_nModalResult;
        });
    }
    // The plan from above, 15 units to the pixel: client (x, y) is the
    // world point (-2000 + 15 x, 5000 - 15 y).
    void Plan()
    {
        view->SetViewAxes(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0));
        view->SetViewBox(-2000, 10000, -4000, 5000);
        view->CaptureMatrices(-20000, 200000);
    }
    static CPoint Pixel(double x, double y)
    {
        return CPoint(static_cast<int>((x + 2000) / 15 + 0.5), static_cast<int>((5000 - y) / 15 + 0.5));
    }
    void ClickAt(double x, double y)
    {
        const CPoint p = Pixel(x, y);
        Click(p.x, p.y);
    }
    // Pressed at one world point, dragged to the other and released.
    void DragAt(double x0, double y0, double x1, double y1)
    {
        const CPoint a = Pixel(x0, y0), b = Pixel(x1, y1);
        PostInputMessage(view, Input(WM_LBUTTONDOWN, a.x, a.y, MK_LBUTTON));
        PostInputMessage(view, Input(WM_MOUSEMOVE, (a.x + b.x) / 2, (a.y + b.y) / 2, MK_LBUTTON));
        PostInputMessage(view, Input(WM_MOUSEMOVE, b.x, b.y, MK_LBUTTON));
        PostInputMessage(view, Input(WM_LBUTTONUP, b.x, b.y));
        PumpWaitingMessages();
    }
    CFloor* Storey()
    {
        CArray<CFloor*> floors;
        doc->GetFloors(floors);
        return floors.IsEmpty() ? nullptr : floors[0];
    }
    // The room's walls: (0,0)-(0,4000), (0,4000)-(6000,4000),
    // (6000,4000)-(6000,0) and (6000,0)-(0,0).
    CSmartWall* WallNo(size_t i)
    {
        const auto walls = CSmartWall::WallsOf(Storey());
        return i < walls.size() ? walls[i] : nullptr;
    }
    template <class T> T* Last()
    {
        T* found = nullptr;
        for (int i = 0; i < doc->GetNumFigure(0); ++i)
            if (auto* f = dynamic_cast<T*>(doc->Get_Figure_by_index(i))) found = f;
        return found;
    }
    // A button of the palette whose dialogs are all cancelled, then the plan.
    void PressCancelling(UINT button)
    {
        SetModalBoxScript([](CDialog& box) -> INT_PTR {
            box.ClickDlgButton(IDCANCEL);
            return box.m_nModalResult;
        });
        Page()->Press(button);
        Plan();
    }
    // A button of the palette with its dialog answered, then the plan.
    void Press(UINT button, Fields fields = {})
    {
        Answer(fields);
        Page()->Press(button);
        Plan();
    }
    void TypeWallPoints(std::vector<const char*> points)
    {
        CPoint2DBox* box = GetPoint2DBox();
        ASSERT_NE(box, nullptr);
        for (const char* p : points) {
            box->SetDlgItemText(CPoint2DBox::IDC_POINT_TEXT, p);
            box->ClickDlgButton(IDOK);
        }
        box->ClickDlgButton(IDCANCEL);
    }
    // The step the wall's solid holds last (an opening's).
    CParamFunction* LastStep(CSmartWall* wall)
    {
        CSolid* s = wall ? wall->GetSolid() : nullptr;
        return s && s->GetNumFunctions() > 0 ? static_cast<CParamFunction*>(s->GetFunction(s->GetNumFunctions() - 1))
                                             : nullptr;
    }
    // The double click's edit of the figure, as the view runs it.
    void DoubleClick(CFigure* f, Fields fields)
    {
        ASSERT_NE(f, nullptr);
        Answer(fields);
        EditFigureWithUndo(doc, f);
        SetModalBoxScript(nullptr);
    }
    void DoubleClickCancelling(CFigure* f)
    {
        ASSERT_NE(f, nullptr);
        SetModalBoxScript([](CDialog& box) -> INT_PTR {
            box.ClickDlgButton(IDCANCEL);
            return box.m_nModalResult;
        });
        EditFigureWithUndo(doc, f);
        SetModalBoxScript(nullptr);
    }
};

struct Row {
    const char* name;
    // What the row needs first, and what is done after its check; either
    // may be empty.
    std::function<void()> setup;
    std::function<void()> action;
    int steps;  // undo steps the user expects of the action
    std::function<void()> cleanup;
};

}  // namespace

TEST_F(HouseUndo, EveryPaletteCommandAndEditIsUndoneToTheExactFiguresAndVolume)
{
    MessageCapture sink;
    sink.answer = IDOK;
    std::vector<CLineFig*> lines;  // polylines a row made, removed after it
    auto polyline = [&](std::initializer_list<CPoint3d> pts) { lines.push_back(AddLine(pts)); };
    auto square = [&](double x, double y, double side) {
        polyline({{x, y, 0}, {x + side, y, 0}, {x + side, y + side, 0}, {x, y + side, 0}, {x, y, 0}});
    };
    auto undo = [&]() { doc->GetUndo()->Undo(); };
    auto panelOk = [&]() {
        if (CFloorBox* panel = GetFloorBox(doc)) panel->ClickDlgButton(IDOK);
    };
    // A gable roof 6000 x 6000 from the palette, its ridge along y at x 3000.
    // Its slab is found again by its id: an undo of a dormer puts back the
    // slab as it was, a new object, and the roof box's pointer is left on
    // the one that went.
    CSelectPrim gableSlab;
    auto gable = [&]() {
        Press(CArchitectBox::IDC_ROOF, {{1236, "6000"}});
        gableSlab = CSelectPrim(GetRoofBox()->m_LastSlab);
    };
    // A dormer on the gable's first slope, its dialog answered by the
    // script: shaded, the slab is picked by its face nearest the eye; the
    // dormer is dragged 800 along the eaves.
    auto dormer = [&](DialogScript script) {
        auto* slab = dynamic_cast<CSolid*>(doc->GetFigureOfPrim(&gableSlab));
        ASSERT_NE(slab, nullptr);
        slab->SetRenderMode(3);
        SetModalBoxScript(std::move(script));
        Page()->Press(CArchitectBox::IDC_DORMER);
        Plan();
        ClickAt(1500, 3000);
        DragAt(1500, 3000, 1500, 3800);
        doc->end_scan();
    };
    const DialogScript ok = [](CDialog& box) -> INT_PTR {
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    };
    const DialogScript cancel = [](CDialog& box) -> INT_PTR {
        box.ClickDlgButton(IDCANCEL);
        return box.m_nModalResult;
    };

    const std::vector<Row> rows = {
        {"stairs", nullptr, [&]() { Press(CArchitectBox::IDC_STAIRS, {{1648, "5"}}); }, 1, nullptr},
        {"spiral stairs", nullptr, [&]() { Press(CArchitectBox::IDC_SPIRAL_STAIRS, {{1875, "6"}}); }, 1, nullptr},
        {"fence", nullptr,
         [&]() {
             Press(CArchitectBox::IDC_FENCE);
             for (const CPoint3d& p : {CPoint3d(0, -3000, 0), CPoint3d(6000, -3000, 0)}) {
                 FencePointBuffer() = p;
                 WorkArchitectFence(0, doc, nullptr);
             }
             WorkArchitectFence(1, doc, nullptr);
         },
         1, nullptr},
        {"railing", [&]() { polyline({{0, -2000, 0}, {3000, -2000, 0}, {3000, -500, 0}}); },
         [&]() {
             Press(CArchitectBox::IDC_RAILING, {{1299, "500"}});
             ClickAt(1500, -2000);
             doc->end_scan();
         },
         1, nullptr},
        {"gable roof", nullptr, gable, 1, nullptr},
        {"portal roof", nullptr, [&]() { Press(CArchitectBox::IDC_PORTAL_ROOF); }, 1, nullptr},
        {"roof over a contour", [&]() { square(0, -3500, 3000); },
         [&]() {
             Press(kIdcRoofByContour);
             ClickAt(1500, -3500);
         },
         1, nullptr},
        {"dormer", gable, [&]() { dormer(ok); }, 1, undo},
        {"dormer's dialog",
         [&]() {
             gable();
             dormer(ok);
         },
         [&]() { DoubleClick(Last<CSmartDormer>(), {{1127, "2000"}}); }, 1,
         [&]() {
             undo();
             undo();
         }},
        {"column", nullptr, [&]() { Press(CArchitectBox::IDC_COLUMN); }, 1, nullptr},
        {"floor slab", [&]() { square(0, -3500, 2000); },
         [&]() {
             Press(CArchitectBox::IDC_FLOOR, {{CValueBox::IDC_VALUE, "150"}});
             ClickAt(1000, -3500);
         },
         1, nullptr},
        {"hole along a contour",
         [&]() {
             square(0, -3500, 2000);
             Press(CArchitectBox::IDC_FLOOR, {{CValueBox::IDC_VALUE, "150"}});
             ClickAt(1000, -3500);
             square(500, -3000, 500);
         },
         [&]() {
             Press(CArchitectBox::IDC_HOLE_CONTOUR);
             ClickAt(0, -2500);    // the slab's edge
             ClickAt(500, -2750);  // the contour's left side
         },
         1, undo},
        {"skirting board", [&]() { polyline({{0, -2000, 0}, {3000, -2000, 0}, {3000, -500, 0}}); },
         [&]() {
             Press(CArchitectBox::IDC_SKIRTING);
             ClickAt(1500, -2000);
             doc->end_scan();
         },
         1, nullptr},
        {"history editor: the stair's step deleted", [&]() { Press(CArchitectBox::IDC_STAIRS, {{1648, "9"}}); },
         [&]() {
             CSolid* stair = Last<CSolid>();
             ASSERT_NE(stair, nullptr);
             ASSERT_GT(stair->GetNumFunctions(), 1);
             EditFigureWithUndo(doc, stair);
             ASSERT_TRUE(SolidEditBox().IsWindowVisible());
             CSolidEditBox& history = SolidEditBox();
             history.SelectLine(stair->GetNumFunctions() - 1);
             history.OnButton(CSolidEditBox::IDC_DELETE_STEP);
             history.ClickDlgButton(IDOK);
         },
         1, undo},
        // Each command's dialog cancelled: nothing made, both tables as
        // they were.
        {"stairs cancelled", nullptr, [&]() { PressCancelling(CArchitectBox::IDC_STAIRS); }, 0, nullptr},
        {"spiral stairs cancelled", nullptr, [&]() { PressCancelling(CArchitectBox::IDC_SPIRAL_STAIRS); }, 0,
         nullptr},
        {"fence cancelled", nullptr,
         [&]() {
             PressCancelling(CArchitectBox::IDC_FENCE);
             for (const CPoint3d& p : {CPoint3d(0, -3000, 0), CPoint3d(6000, -3000, 0)}) {
                 FencePointBuffer() = p;
                 WorkArchitectFence(0, doc, nullptr);
             }
             WorkArchitectFence(1, doc, nullptr);
         },
         0, nullptr},
        {"railing cancelled", [&]() { polyline({{0, -2000, 0}, {3000, -2000, 0}, {3000, -500, 0}}); },
         [&]() {
             PressCancelling(CArchitectBox::IDC_RAILING);
             ClickAt(1500, -2000);
             doc->end_scan();
         },
         0, nullptr},
        {"gable roof cancelled", nullptr, [&]() { PressCancelling(CArchitectBox::IDC_ROOF); }, 0, nullptr},
        {"portal roof cancelled", nullptr, [&]() { PressCancelling(CArchitectBox::IDC_PORTAL_ROOF); }, 0, nullptr},
        {"roof over a contour cancelled", [&]() { square(0, -3500, 3000); },
         [&]() {
             PressCancelling(kIdcRoofByContour);
             ClickAt(1500, -3500);
         },
         0, nullptr},
        {"dormer cancelled", gable, [&]() { dormer(cancel); }, 0, undo},
        {"dormer's dialog cancelled",
         [&]() {
             gable();
             dormer(ok);
         },
         [&]() { DoubleClickCancelling(Last<CSmartDormer>()); }, 0,
         [&]() {
             undo();
             undo();
         }},
        {"skirting board cancelled", [&]() { polyline({{0, -2000, 0}, {3000, -2000, 0}, {3000, -500, 0}}); },
         [&]() {
             PressCancelling(CArchitectBox::IDC_SKIRTING);
             ClickAt(1500, -2000);
             doc->end_scan();
         },
         0, nullptr},
        {"column cancelled", nullptr, [&]() { PressCancelling(CArchitectBox::IDC_COLUMN); }, 0, nullptr},
        {"floor slab cancelled", [&]() { square(0, -3500, 2000); },
         [&]() {
             PressCancelling(CArchitectBox::IDC_FLOOR);
             ClickAt(1000, -3500);
         },
         0, nullptr},
        {"room cancelled", nullptr,
         [&]() {
             SetModalBoxScript(cancel);
             app->GetMainFrame()->RunCommand(33250);
         },
         0, nullptr},
        // The rows above stand alone; the room stands under the rows below.
        {"room", nullptr,
         [&]() {
             Answer({});
             app->GetMainFrame()->RunCommand(33250);
         },
         1, nullptr},
        {"wall", nullptr,
         [&]() {
             Press(CArchitectBox::IDC_WALL);
             TypeWallPoints({"6000 2000", "8000 2000"});
             panelOk();
         },
         1, nullptr},
        // A wall standing apart from the room: its own outline makes no
        // slab, so its undo leaves no slab parameter behind.
        {"wall standing apart", nullptr,
         [&]() {
             Press(CArchitectBox::IDC_WALL);
             TypeWallPoints({"8000 0", "8000 4000"});
             panelOk();
         },
         1, nullptr},
        {"window in wall", nullptr,
         [&]() {
             Press(CArchitectBox::IDC_WINDOW_IN_WALL, {{CWindowWallBox::IDC_WIDTH, "950"}});
             DragAt(3000, 0, 3300, 0);
             doc->end_scan();
         },
         1, nullptr},
        // A parameter the user named as the dialog would name the new
        // window's height: the dialog offers names no parameter has.
        {"window in wall beside a parameter named p13",
         [&]() { ASSERT_NE(doc->AddParam("p13", "100", WallNo(0), 0), nullptr); },
         [&]() {
             Press(CArchitectBox::IDC_WINDOW_IN_WALL, {{CWindowWallBox::IDC_WIDTH, "950"}});
             DragAt(3000, 0, 3300, 0);
             doc->end_scan();
         },
         1,
         [&]() {
             CTableParams* table = doc->GetParamTable(Storey()->GetPartID());
             for (int i = table->GetCount() - 1; i >= 0; --i)
                 if (CParametr* p = table->GetParam(i); p && p->m_Name == "p13") {
                     table->m_Params.RemoveAt(i);
                     delete p;
                 }
         }},
        {"door in wall", nullptr,
         [&]() {
             Press(CArchitectBox::IDC_DOOR_WALL, {{CDoorBox::IDC_WIDTH, "900"}});
             DragAt(2000, 4000, 3000, 4000);
             doc->end_scan();
         },
         1, nullptr},
        {"opening", nullptr,
         [&]() {
             Press(CArchitectBox::IDC_HOLE, {{CWallHoleBox::IDC_WIDTH, "800"}, {CWallHoleBox::IDC_HEIGHT, "2000"}});
             DragAt(2000, 4000, 3000, 4000);
             doc->end_scan();
         },
         1, nullptr},
        {"arched opening at its defaults", nullptr,
         [&]() {
             Press(CArchitectBox::IDC_HOLE_ARCH);
             DragAt(2000, 4000, 3000, 4000);
             doc->end_scan();
         },
         1, nullptr},
        {"opening too wide for its wall (refused)", nullptr,
         [&]() {
             Press(CArchitectBox::IDC_HOLE,
                   {{CWallHoleBox::IDC_WIDTH, "7000"}, {CWallHoleBox::IDC_DISTANCE, "0"}});
             DragAt(2000, 4000, 2000, 4000);
             doc->end_scan();
         },
         0, nullptr},
        // Openings that are not made leave the parameter table as it was:
        // the next opening finds no name of theirs taken.
        {"opening cancelled", nullptr,
         [&]() {
             PressCancelling(CArchitectBox::IDC_HOLE);
             DragAt(2000, 4000, 3000, 4000);
             doc->end_scan();
         },
         0, nullptr},
        {"arched opening cancelled", nullptr,
         [&]() {
             PressCancelling(CArchitectBox::IDC_HOLE_ARCH);
             DragAt(2000, 4000, 3000, 4000);
             doc->end_scan();
         },
         0, nullptr},
        {"door in wall cancelled", nullptr,
         [&]() {
             PressCancelling(CArchitectBox::IDC_DOOR_WALL);
             DragAt(2000, 4000, 3000, 4000);
             doc->end_scan();
         },
         0, nullptr},
        {"window in wall cancelled", nullptr,
         [&]() {
             PressCancelling(CArchitectBox::IDC_WINDOW_IN_WALL);
             DragAt(3000, 0, 3300, 0);
             doc->end_scan();
         },
         0, nullptr},
        {"door too wide for its wall (refused)", nullptr,
         [&]() {
             Press(CArchitectBox::IDC_DOOR_WALL, {{CDoorBox::IDC_WIDTH, "7000"}});
             DragAt(2000, 4000, 2000, 4000);
             doc->end_scan();
         },
         0, nullptr},
        {"window too wide for its wall (refused)", nullptr,
         [&]() {
             Press(CArchitectBox::IDC_WINDOW_IN_WALL, {{CWindowWallBox::IDC_WIDTH, "7000"}});
             DragAt(3000, 0, 3000, 0);
             doc->end_scan();
         },
         0, nullptr},
        {"corner dragged", [&]() { Press(CArchitectBox::IDC_SKETCH); },
         [&]() {
             CGrip* corner = WallGripNear(doc, CPoint3d(6000, 4000, 0), 10);
             ASSERT_NE(corner, nullptr);
             for (const CPoint3d& p : {CPoint3d(6500, 4000, 0), CPoint3d(7000, 4000, 0)})
                 if (!corner->DragStep(p)) break;
             if (corner->m_OnEnd) corner->m_OnEnd(corner->m_Prim);
         },
         1, panelOk},
        {"straight wall made an arc", [&]() { Press(CArchitectBox::IDC_SKETCH); },
         [&]() {
             GetFloorBox(doc)->ClickDlgButton(CFloorBox::IDC_TO_ARC);
             Plan();
             ClickAt(3000, 0);
             ClickAt(3000, -600);
         },
         1, panelOk},
        {"wall deleted", nullptr,
         [&]() {
             CmdDelete(doc);
             Plan();
             ClickAt(-100, 2000);
             doc->end_scan();
         },
         1, nullptr},
        // Double-click edits of placed objects.
        {"window's dialog",
         [&]() {
             Press(CArchitectBox::IDC_WINDOW_IN_WALL, {{CWindowWallBox::IDC_WIDTH, "950"}});
             DragAt(3000, 0, 3300, 0);
             doc->end_scan();
         },
         [&]() { DoubleClick(Last<CWindow1>(), {{CWindowWallBox::IDC_WIDTH, "1200"}}); }, 1, undo},
        {"door's dialog",
         [&]() {
             Press(CArchitectBox::IDC_DOOR_WALL, {{CDoorBox::IDC_WIDTH, "900"}});
             DragAt(2000, 4000, 3000, 4000);
             doc->end_scan();
         },
         [&]() { DoubleClick(Last<CDoor>(), {{CDoorBox::IDC_WIDTH, "1000"}}); }, 1, undo},
        {"opening's dialog",
         [&]() {
             Press(CArchitectBox::IDC_HOLE, {{CWallHoleBox::IDC_WIDTH, "800"}, {CWallHoleBox::IDC_HEIGHT, "2000"}});
             DragAt(2000, 4000, 3000, 4000);
             doc->end_scan();
         },
         [&]() {
             // The opening is the wall's step: a double click on the wall
             // lists it in the wall's history, a double click there opens
             // the opening's dialog.
             ASSERT_NE(LastStep(WallNo(1)), nullptr);
             ASSERT_EQ(LastStep(WallNo(1))->m_Code, DWORD(kStepDoorOpening));
             EditFigureWithUndo(doc, WallNo(1)->GetSolid());
             CSolidEditBox& history = SolidEditBox();
             history.SelectLine(static_cast<int>(history.ListedSteps().size()) - 1);
             Answer({{CWallHoleBox::IDC_WIDTH, "1000"}});
             history.OnListDblClk(CSolidEditBox::IDC_STEPS);
             history.ClickDlgButton(IDOK);
         },
         1, undo},
        // A double click on a wall opens its solid's history; a double
        // click on the wall's step there opens the wall's dialog.
        {"wall's dialog: thicker", nullptr,
         [&]() {
             ASSERT_NE(WallNo(1), nullptr);
             EditFigureWithUndo(doc, WallNo(1)->GetSolid());
             CSolidEditBox& history = SolidEditBox();
             ASSERT_TRUE(history.IsWindowVisible());
             history.SelectLine(0);
             Answer({{CWallBox::IDC_THICKNESS, "400"}});
             history.OnListDblClk(CSolidEditBox::IDC_STEPS);
             history.ClickDlgButton(IDOK);
         },
         1, nullptr},
    };

    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        sink.texts.clear();
        if (r.setup) r.setup();
        doc->end_scan();
        SetModalBoxScript(nullptr);
        const HouseState before = StateOf(*doc);
        const int steps = doc->GetUndo()->GetNumSteps();
        r.action();
        SetModalBoxScript(nullptr);
        EXPECT_EQ(doc->m_UndoCollecting, 0);
        std::string told;
        for (const std::string& t : sink.texts) told += t + "\n";
        EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + r.steps) << told;
        // Nothing the user did names a parameter twice.
        EXPECT_EQ(told.find("Параметр с таким именем уже есть"), std::string::npos) << told;
        const HouseState made = StateOf(*doc);
        sink.texts.clear();
        for (int i = 0; i < r.steps; ++i) app->GetMainFrame()->RunCommand(view3d::kCmdUndo);
        // The undo rebuilds what is left without a word: nothing it keeps
        // was built with a parameter it takes away.
        EXPECT_EQ(sink.texts, std::vector<std::string>{});
        const HouseState after = StateOf(*doc);
        EXPECT_EQ(after.figures, before.figures);
        EXPECT_NEAR(after.volume, before.volume, before.volume * 1e-9);
        EXPECT_EQ(after.params, before.params);
        // The storey names the slabs it had, and no slab the undo took away
        // (a file would keep that reference).
        EXPECT_EQ(after.slabRefs, before.slabRefs);
        // Made again after the undo, the step finds the names it took free
        // and takes the same ones, asking nothing.
        if (r.steps > 0) {
            sink.texts.clear();
            r.action();
            SetModalBoxScript(nullptr);
            told.clear();
            for (const std::string& t : sink.texts) told += t + "\n";
            EXPECT_EQ(told.find("Параметр с таким именем уже есть"), std::string::npos) << told;
            EXPECT_EQ(StateOf(*doc).params, made.params);
            for (int i = 0; i < r.steps; ++i) app->GetMainFrame()->RunCommand(view3d::kCmdUndo);
        }
        if (r.cleanup) r.cleanup();
        for (CLineFig* l : lines)
            for (int i = 0; i < doc->GetNumFigure(0); ++i)
                if (doc->Get_Figure_by_index(i) == l) {
                    doc->DeleteFigure(l);
                    break;
                }
        lines.clear();
        // The room stays for the rows after it.
        if (std::string(r.name) == "room") r.action();
    }
}

// The room and a second closed house at x 8000-12000 joined to it by a wall
// (6000,2000)-(8000,2000), all in one storey: each wall deleted by a click
// and the delete undone gives back the very figures and the volume, both
// for a wall of the second house (its room loses its slab) and for the
// joining wall, the only link between the two (the outline splits).
TEST_F(HouseUndo, DeletesInTwoJoinedHousesAreUndoneToTheExactFiguresAndVolume)
{
    MessageCapture sink;
    sink.answer = IDOK;
    Answer({});
    app->GetMainFrame()->RunCommand(33250);
    Press(CArchitectBox::IDC_WALL);
    TypeWallPoints({"8000 0", "12000 0", "12000 4000", "8000 4000", "8000 0"});
    if (CFloorBox* panel = GetFloorBox(doc)) panel->ClickDlgButton(IDOK);
    Press(CArchitectBox::IDC_WALL);
    TypeWallPoints({"6000 2000", "8000 2000"});
    if (CFloorBox* panel = GetFloorBox(doc)) panel->ClickDlgButton(IDOK);
    doc->end_scan();
    ASSERT_EQ(CSmartWall::WallsOf(Storey()).size(), 9u);

    struct Case {
        const char* name;
        double x, y;  // where the delete click goes
    };
    const Case cases[] = {
        {"the second house's wall the joining wall meets", 8000, 3000},
        {"the second house's south wall", 9500, 0},
        {"the second house's north wall", 9500, 4000},
        {"the joining wall", 7000, 2000},
        {"the room's wall the joining wall meets", 6000, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc->end_scan();
        const HouseState before = StateOf(*doc);
        const int steps = doc->GetUndo()->GetNumSteps();
        const std::vector<CSmartWall*> walls = CSmartWall::WallsOf(Storey());
        CmdDelete(doc);
        Plan();
        // On the wall's axis at the top of the walls.
        int x = 0, y = 0;
        view->WorldToScreen(CPoint3d(c.x, c.y, 2700), x, y);
        Click(x, y);
        doc->end_scan();
        // The wall under the click went.
        const std::vector<CSmartWall*> left = CSmartWall::WallsOf(Storey());
        ASSERT_EQ(left.size(), 8u);
        for (CSmartWall* w : walls)
            if (std::find(left.begin(), left.end(), w) == left.end()) {
                const CLinkLine* axis = w->GetGener() ? w->GetGener()->GetLink(0) : nullptr;
                ASSERT_NE(axis, nullptr);
                EXPECT_LT(axis->DistanceXY(CPoint3d(c.x, c.y, 0)), 1.0);
            }
        ASSERT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);
        app->GetMainFrame()->RunCommand(view3d::kCmdUndo);
        const HouseState after = StateOf(*doc);
        EXPECT_EQ(after.figures, before.figures);
        EXPECT_NEAR(after.volume, before.volume, before.volume * 1e-9);
        EXPECT_EQ(after.slabRefs, before.slabRefs);
    }
}

// A double click on a placed dormer's roof opens the dormer's dialog, as a
// window's member opens the window's, not that solid's history.
TEST_F(HouseUndo, ADoubleClickOnADormersRoofOpensTheDormersDialog)
{
    MessageCapture sink;
    Press(CArchitectBox::IDC_ROOF, {{1236, "6000"}});
    GetRoofBox()->m_LastSlab->SetRenderMode(3);
    SetModalBoxScript([](CDialog& box) -> INT_PTR {
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    Page()->Press(CArchitectBox::IDC_DORMER);
    Plan();
    ClickAt(1500, 3000);
    DragAt(1500, 3000, 1500, 3800);
    doc->end_scan();
    CSmartDormer* dormer = Last<CSmartDormer>();
    ASSERT_NE(dormer, nullptr);
    CSolid* roof = dormer->GetRoofSolid();
    ASSERT_NE(roof, nullptr);
    roof->SetRenderMode(3);
    CBoundBox box;
    roof->GetBoundBox(box);
    std::vector<UINT> opened;
    SetModalBoxScript([&opened](CDialog& b) -> INT_PTR {
        opened.push_back(b.GetTemplateId());
        b.ClickDlgButton(IDCANCEL);
        return b.m_nModalResult;
    });
    const CPoint p = Pixel((box.XMin + box.XMax) / 2, (box.YMin + box.YMax) / 2);
    PostInputMessage(view, Input(WM_LBUTTONDBLCLK, p.x, p.y, MK_LBUTTON));
    PostInputMessage(view, Input(WM_LBUTTONUP, p.x, p.y));
    PumpWaitingMessages();
    SetModalBoxScript(nullptr);
    EXPECT_EQ(opened, std::vector<UINT>{CDormerDataBox::IDD});
    EXPECT_FALSE(SolidEditBox().GetSafeHwnd() && SolidEditBox().IsWindowVisible());
}

// Walls drawn in the floor panel that join a second house to the room or
// part the room: the slabs follow (a slab for each room, none under a
// house's outer faces), and one undo gives back the very figures and the
// volume. The same when the storey still holds the slab an older file kept
// under the second house's outer faces, which the join takes away. Volumes
// by hand (dm3); the room's walls are 300 thick, the panel's 400, all 2700
// high, slabs 100 and the ceiling 50 thick:
// - joined: the wall between the faces at x 6150 and 7800, 1650 x 0.4 x
//   2.7 = 1782; the ceiling grows from 6320 x 4320 to the joined outline
//   (6300 x 4300 + 4400 x 4400 + 1650 x 400 = 47 110 000, perimeter 41 300,
//   four more outer corners than inner ones) grown by 10: 47 523 400, so
//   1365.12 -> 2376.17. In all +2793.05.
// - parted: the wall between the inner faces, 3700 x 0.4 x 2.7 = 3996; the
//   room's slab 5700 x 3700 becomes two of 2650 x 3700: -148. In all +3848.
// - the older file's slab, 4400 x 4400 x 0.1 = 1936, goes with the join,
//   or when the panel closes.
TEST_F(HouseUndo, WallsJoiningOrPartingHousesAreUndoneWithTheirSlabs)
{
    MessageCapture sink;
    sink.answer = IDOK;
    Answer({});
    app->GetMainFrame()->RunCommand(33250);
    Press(CArchitectBox::IDC_WALL);
    TypeWallPoints({"8000 0", "12000 0", "12000 4000", "8000 4000", "8000 0"});
    if (CFloorBox* panel = GetFloorBox(doc)) panel->ClickDlgButton(IDOK);
    doc->end_scan();
    ASSERT_EQ(GetSlabs(*Storey(), doc).size(), 2u);

    // The older storey's slab under the second house's outer faces.
    auto olderSlab = [&] {
        OutlinePieces sides;
        const CPoint3d c[4] = {{7800, -200, 0}, {12200, -200, 0}, {12200, 4200, 0}, {7800, 4200, 0}};
        for (int i = 0; i < 4; ++i) {
            const CPoint3d pts[2] = {c[i], c[(i + 1) % 4]};
            sides.push_back(std::make_unique<CSmartLine>(pts, 2));
        }
        std::unique_ptr<CSmartLine> outline = ChainLoop(sides);
        ASSERT_TRUE(outline && outline->IsClosed());
        ASSERT_EQ(UpdateFloor(*Storey(), doc, nullptr, *outline, 2), 0);
    };
    struct Case {
        const char* name;
        std::function<void()> setup;
        std::vector<const char*> wall;
        size_t slabs;   // after the wall
        double change;  // dm3
    };
    const Case cases[] = {
        {"a wall joining the second house", nullptr, {"6000 2000", "8000 2000"}, 2, 1782 + 2376.17 - 1365.12},
        {"a wall parting the room", nullptr, {"3000 0", "3000 4000"}, 3, 3996 - 148},
        {"a wall joining the second house under an older file's slab", olderSlab, {"6000 2000", "8000 2000"}, 2,
         1782 + 2376.17 - 1365.12 - 1936},
        // Closed without a wall drawn, the panel's refit is a step of its
        // own (the older slab is back from the undo of the row above).
        {"the panel closed without a wall over an older file's slab", nullptr, {}, 2, -1936},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.setup) c.setup();
        doc->end_scan();
        const HouseState before = StateOf(*doc);
        const int steps = doc->GetUndo()->GetNumSteps();
        Press(CArchitectBox::IDC_WALL);
        TypeWallPoints(c.wall);
        if (CFloorBox* panel = GetFloorBox(doc)) panel->ClickDlgButton(IDOK);
        doc->end_scan();
        EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);
        EXPECT_EQ(GetSlabs(*Storey(), doc).size(), c.slabs);
        EXPECT_NEAR((StateOf(*doc).volume - before.volume) / 1e6, c.change, 0.01);
        app->GetMainFrame()->RunCommand(view3d::kCmdUndo);
        const HouseState after = StateOf(*doc);
        EXPECT_EQ(after.figures, before.figures);
        EXPECT_NEAR(after.volume, before.volume, before.volume * 1e-9);
        EXPECT_EQ(after.slabRefs, before.slabRefs);
    }
}

// A dormer placed on the roof as it is first shown, in wireframe: it stands
// on the slope's outer face, whichever slope is clicked, and is trimmed by
// that face. The pick by the nearest edges gave the slab's underside, whose
// plane crosses neither the dormer's wall ("No Crossing Solid & Plane") nor
// its roof where the outer face does.
TEST_F(HouseUndo, ADormerPickedInWireframeStandsOnTheOuterFaceOfTheClickedSlope)
{
    MessageCapture sink;
    sink.answer = IDOK;
    Press(CArchitectBox::IDC_ROOF, {{1236, "6000"}});
    CSolid* slab = GetRoofBox()->m_LastSlab;
    ASSERT_NE(slab, nullptr);
    struct Case {
        const char* name;
        double x;      // where the slope is clicked, at y 3000
        DWORD face;    // the slope's outer face
    };
    const Case cases[] = {
        {"the first slope", 1500, 0x10002},
        {"the second slope", 4500, 0x10003},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.texts.clear();
        SetModalBoxScript([](CDialog& box) -> INT_PTR {
            box.ClickDlgButton(IDOK);
            return box.m_nModalResult;
        });
        Page()->Press(CArchitectBox::IDC_DORMER);
        Plan();
        ClickAt(c.x, 3000);
        DragAt(c.x, 3000, c.x, 3000);
        doc->end_scan();
        SetModalBoxScript(nullptr);
        CSmartDormer* dormer = Last<CSmartDormer>();
        ASSERT_NE(dormer, nullptr);
        EXPECT_EQ(dormer->m_FaceId, static_cast<int>(c.face));
        std::string told;
        for (const std::string& t : sink.texts) told += t + "\n";
        EXPECT_EQ(told.find("No Crossing"), std::string::npos) << told;
        // The anchor on the outer face: 120 above the eaves line at 60
        // degrees, -0.866 x + 0.5 z = 1470 on the first slope, mirrored
        // about the ridge at x 3000 on the second.
        const double x = c.x < 3000 ? dormer->m_P[0].x : 6000 - dormer->m_P[0].x;
        EXPECT_NEAR(-std::sin(3.14159265358979323846 / 3) * x + 0.5 * dormer->m_P[0].z, 1470, 1e-3);
    }
}

// Rooms, columns and the undo of wall edits in the running program without
// a display: "Создать" > "Комнату" builds four walls with the storey's slab
// and ceiling as one undo step, the palette's "Колонна" a block or a
// cylinder from two parameters, and a wall's end, arc or Bezier grip dragged is one
// undo step that puts the walls, the slab and the ceiling back.
#include "view3d_window/app_view_fixture.h"
#include "wall_grips.h"

#include "app/architecture/ArchitectBox.h"
#include "app/architecture/FloorBox.h"
#include "app/architecture/RoomBoxes.h"
#include "app/architecture/WindowBoxes.h"
#include "app/boxes/ValueBoxes.h"
#include "architecture/smartline.h"
#include "architecture/smartwall.h"
#include "architecture/storey.h"
#include "curves/segments/linkline.h"
#include "document/floor.h"
#include "document/undo.h"
#include "history/parametr.h"
#include "solids/solid.h"
#include "support/message_capture.h"
#include "view3d/core/grip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

class RoomsAndColumns : public AppViewTest {
protected:
    void SetUp() override
    {
        AppViewTest::SetUp();
        if (CArchitectBox* page = Page()) page->Activate();
        view->SetViewBox(0, 800, 0, 600);
        view->CaptureMatrices(-20000, 200000);
    }
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        AppViewTest::TearDown();
    }
    std::string shownDistance;
    CArchitectBox* Page() { return dynamic_cast<CArchitectBox*>(app->GetMainFrame()->m_wndTabBar.GetPage(0)); }
    // Fills and accepts the command's dialog; the window the room offers
    // afterwards is refused unless windowOk, and the distance it showed is
    // kept in shownDistance.
    void Answer(std::vector<std::pair<UINT, const char*>> fields, int listIndex = -1, UINT listId = 0,
                bool windowOk = false)
    {
        shownDistance.clear();
        SetModalBoxScript([this, fields, listIndex, listId, windowOk](CDialog& box) -> INT_PTR {
            if (box.GetTemplateId() == CWindowWallBox::IDD) {
                shownDistance = box.GetDlgItemText(CWindowWallBox::IDC_DISTANCE).GetString();
                box.ClickDlgButton(windowOk ? IDOK : IDCANCEL);
                return box.m_nModalResult;
            }
            for (const auto& [id, text] : fields) box.SetDlgItemText(id, text);
            if (listIndex >= 0)
                if (auto* combo = dynamic_cast<CComboBox*>(box.GetDlgItem(listId))) combo->SetCurSel(listIndex);
            box.ClickDlgButton(IDOK);
            return box.m_nModalResult;
        });
    }
    CFloor* FirstFloor()
    {
        CArray<CFloor*> floors;
        doc->GetFloors(floors);
        return floors.IsEmpty() ? nullptr : floors[0];
    }
    static double Volume(CSolid* s) { return s ? s->GetVolume(0.1) : 0.0; }
    // Ctrl+Z: the program's undo command.
    void UndoAsTheUserDoes() { app->GetMainFrame()->RunCommand(view3d::kCmdUndo); }
    static CBoundBox Box(CSolid* s)
    {
        CBoundBox box;
        s->GetBoundBox(box);
        return box;
    }
    double WallsVolume(CFloor* floor)
    {
        double v = 0;
        for (CSmartWall* w : CSmartWall::WallsOf(floor)) v += Volume(w->GetSolid());
        return v;
    }
    // The storey as the tests compare it: walls, their volume, slab and
    // ceiling volumes.
    struct Storey {
        size_t walls;
        double wallVolume;
        size_t slabs;
        double slabVolume;
        double ceilingVolume;
    };
    Storey Measure(CFloor* floor)
    {
        Storey s{CSmartWall::WallsOf(floor).size(), WallsVolume(floor), 0, 0, 0};
        const std::vector<CSolid*> slabs = GetSlabs(*floor, doc);
        s.slabs = slabs.size();
        for (CSolid* slab : slabs) s.slabVolume += Volume(slab);
        s.ceilingVolume = Volume(GetCeiling(*floor, doc));
        return s;
    }
    static void ExpectSame(const Storey& a, const Storey& b, const char* what)
    {
        EXPECT_EQ(a.walls, b.walls) << what;
        EXPECT_NEAR(a.wallVolume, b.wallVolume, 1e-6 * std::max(1.0, b.wallVolume)) << what;
        EXPECT_EQ(a.slabs, b.slabs) << what;
        EXPECT_NEAR(a.slabVolume, b.slabVolume, 1e-6 * std::max(1.0, b.slabVolume)) << what;
        EXPECT_NEAR(a.ceilingVolume, b.ceilingVolume, 1e-6 * std::max(1.0, b.ceilingVolume)) << what;
    }
    // A drag as the view runs it: steps towards the cursor points, then the
    // release.
    static void Drag(CGrip* grip, std::vector<CPoint3d> path)
    {
        for (const CPoint3d& p : path)
            if (!grip->DragStep(p)) break;
        if (grip->m_OnEnd) grip->m_OnEnd(grip->m_Prim);
    }
};

}  // namespace

// A room 6000 x 4000 x 2700 on the first storey: four walls 300 thick on
// the rectangle's edges, mitred (axis length x thickness x height), the
// slab inside their faces 5700 x 3700 x 100 and the ceiling over their
// outer faces grown by 10, 6320 x 4320 x 50. One undo takes it all away.
// Without a storey: "No Active floor!" and nothing built.
TEST_F(RoomsAndColumns, RoomFromTheCreateMenuIsFourWallsSlabAndCeilingInOneUndoStep)
{
    struct Case {
        const char* name;
        const char* length;
        const char* width;
        const char* height;
        bool storeys;
        double wallVolume, slab[3], ceiling[3];
    };
    const Case cases[] = {
        {"room 6000 x 4000 x 2700", "6000", "4000", "2700", true, 20000.0 * 300 * 2700, {5700, 3700, 100},
         {6320, 4320, 50}},
        {"room 3000 x 3000 x 2500", "3000", "3000", "2500", true, 12000.0 * 300 * 2500, {2700, 2700, 100},
         {3320, 3320, 50}},
        {"no storey", "6000", "4000", "2700", false, 0, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.storeys) {
            CArray<CFloor*> floors;
            doc->GetFloors(floors);
            for (CFloor* f : floors) doc->DeletePart(f->GetPartID());
        }
        MessageCapture sink;
        const int stepsBefore = doc->GetUndo()->GetNumSteps();
        Answer({{CRoomBox::IDC_LENGTH, c.length}, {CRoomBox::IDC_WIDTH, c.width}, {CRoomBox::IDC_HEIGHT, c.height}});
        app->GetMainFrame()->RunCommand(33250);
        CFloor* floor = FirstFloor();
        if (!c.storeys) {
            EXPECT_EQ(floor, nullptr);
            ASSERT_FALSE(sink.texts.empty());
            EXPECT_EQ(sink.texts.back(), "No Active floor!");
            EXPECT_EQ(doc->GetUndo()->GetNumSteps(), stepsBefore);
            continue;
        }
        for (const std::string& t : sink.texts) ADD_FAILURE() << t;
        ASSERT_NE(floor, nullptr);
        const std::vector<CSmartWall*> walls = CSmartWall::WallsOf(floor);
        ASSERT_EQ(walls.size(), 4u);
        for (CSmartWall* w : walls) {
            EXPECT_NEAR(w->GetThickness(), 300.0, 1e-9);
            EXPECT_EQ(w->GetAxisSide(), 2);
            EXPECT_NE(w->GetSolid(), nullptr);
        }
        // The fourth wall runs along the X axis from (length, 0) to the origin.
        ASSERT_NE(walls[3]->GetGener(), nullptr);
        EXPECT_NEAR(walls[3]->GetGener()->GetPoints()->x, std::atof(c.length), 1e-9);
        EXPECT_NEAR(walls[3]->GetGener()->GetLastPoint()->DistanceTo(CPoint3d(0, 0, 0)), 0.0, 1e-9);
        EXPECT_NEAR(WallsVolume(floor), c.wallVolume, 1e-6 * c.wallVolume);
        const std::vector<CSolid*> slabs = GetSlabs(*floor, doc);
        ASSERT_EQ(slabs.size(), 1u);
        const CBoundBox s = Box(slabs[0]);
        EXPECT_NEAR(s.XMax - s.XMin, c.slab[0], 1e-6);
        EXPECT_NEAR(s.YMax - s.YMin, c.slab[1], 1e-6);
        EXPECT_NEAR(s.ZMax - s.ZMin, c.slab[2], 1e-6);
        EXPECT_NEAR(Volume(slabs[0]), c.slab[0] * c.slab[1] * c.slab[2], 1e-6 * Volume(slabs[0]));
        CSolid* ceiling = GetCeiling(*floor, doc);
        ASSERT_NE(ceiling, nullptr);
        const CBoundBox t = Box(ceiling);
        EXPECT_NEAR(t.XMax - t.XMin, c.ceiling[0], 1e-6);
        EXPECT_NEAR(t.YMax - t.YMin, c.ceiling[1], 1e-6);
        EXPECT_NEAR(t.ZMax - t.ZMin, c.ceiling[2], 1e-6);
        EXPECT_NEAR(t.ZMax, floor->m_Level + floor->m_Height + kCeilingRise, 1e-6);
        EXPECT_FALSE(floor->IsHidden());
        // One step takes the room away again.
        EXPECT_EQ(doc->GetUndo()->GetNumSteps(), stepsBefore + 1);
        UndoAsTheUserDoes();
        EXPECT_TRUE(CSmartWall::WallsOf(floor).empty());
        EXPECT_TRUE(GetSlabs(*floor, doc).empty());
        EXPECT_EQ(GetCeiling(*floor, doc), nullptr);
    }
}

// The room offers a window in its fourth wall, centred on it (distance
// 3000.00 for a wall of 6000): accepted, the default 950 x 1200 window at
// sill 900 is cut through the 300 wall as a step of its own, and one undo
// takes the window away and leaves the room.
TEST_F(RoomsAndColumns, RoomOffersAWindowInItsFourthWall)
{
    MessageCapture sink;
    Answer({}, -1, 0, true);
    app->GetMainFrame()->RunCommand(33250);
    for (const std::string& t : sink.texts) ADD_FAILURE() << t;
    EXPECT_NEAR(std::atof(shownDistance.c_str()), 3000.0, 1e-9) << shownDistance;
    CFloor* floor = FirstFloor();
    ASSERT_NE(floor, nullptr);
    const std::vector<CSmartWall*> walls = CSmartWall::WallsOf(floor);
    ASSERT_EQ(walls.size(), 4u);
    const double full = 6000.0 * 300 * 2700, opening = 950.0 * 1200 * 300;
    EXPECT_NEAR(Volume(walls[3]->GetSolid()), full - opening, 1e-6 * full);
    EXPECT_NEAR(WallsVolume(floor), 2 * (6000.0 + 4000.0) * 300 * 2700 - opening, 1e-6 * full);
    UndoAsTheUserDoes();
    ASSERT_EQ(CSmartWall::WallsOf(floor).size(), 4u);
    EXPECT_NEAR(WallsVolume(floor), 2 * (6000.0 + 4000.0) * 300 * 2700, 1e-6 * full);
}

// A second room on a storey that already has one: undoing it puts the
// storey back as it was (the first room's walls, slab and ceiling).
TEST_F(RoomsAndColumns, UndoingASecondRoomLeavesTheFirst)
{
    // The second room lies on the first one's walls: its walls butt into
    // them and get their span dimensions without a word to the user.
    MessageCapture sink;
    Answer({});
    app->GetMainFrame()->RunCommand(33250);
    CFloor* floor = FirstFloor();
    ASSERT_NE(floor, nullptr);
    const Storey first = Measure(floor);
    ASSERT_EQ(first.walls, 4u);
    Answer({{CRoomBox::IDC_LENGTH, "3000"}, {CRoomBox::IDC_WIDTH, "2000"}});
    app->GetMainFrame()->RunCommand(33250);
    EXPECT_EQ(CSmartWall::WallsOf(floor).size(), 8u);
    for (const std::string& t : sink.texts) ADD_FAILURE() << t;
    UndoAsTheUserDoes();
    ExpectSame(Measure(floor), first, "after undoing the second room");
}

// "Колонна": a block thickness x thickness x height or a cylinder of
// diameter thickness, standing on the origin, its two sizes document
// parameters; one undo step; the dialog keeps its last values.
TEST_F(RoomsAndColumns, ColumnIsABlockOrACylinderFromTwoParameters)
{
    struct Case {
        const char* name;
        int section;
        const char* thickness;
        const char* height;
        double volume;
    };
    const Case cases[] = {
        {"square 400", 0, "400", "3000", 400.0 * 400 * 3000},
        {"round 400", 1, "400", "3000", std::numbers::pi * 200 * 200 * 3000},
        {"round 250, 2700 high", 1, "250", "2700", std::numbers::pi * 125 * 125 * 2700},
    };
    CArchitectBox* page = Page();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(CArchitectBox::IsWorking(CArchitectBox::IDC_COLUMN));
    EXPECT_TRUE(page->GetDlgItem(CArchitectBox::IDC_COLUMN)->IsWindowEnabled());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageCapture sink;
        const int before = doc->GetNumFigure(0);
        const int stepsBefore = doc->GetUndo()->GetNumSteps();
        Answer({{CColumnBox::IDC_HEIGHT, c.height}, {CColumnBox::IDC_THICKNESS, c.thickness}}, c.section,
               CColumnBox::IDC_SECTION);
        page->Press(CArchitectBox::IDC_COLUMN);
        for (const std::string& t : sink.texts) ADD_FAILURE() << t;
        ASSERT_EQ(doc->GetNumFigure(0), before + 1);
        auto* column = dynamic_cast<CSolid*>(doc->Get_Figure_by_index(doc->GetNumFigure(0) - 1));
        ASSERT_NE(column, nullptr);
        EXPECT_NEAR(Volume(column), c.volume, 2e-3 * c.volume);
        const CBoundBox b = Box(column);
        const double across = std::atof(c.thickness);
        EXPECT_NEAR(b.XMax - b.XMin, across, 1e-6);
        EXPECT_NEAR(b.YMax - b.YMin, across, 1e-6);
        EXPECT_NEAR(b.ZMin, 0.0, 1e-6);
        EXPECT_NEAR(b.ZMax, std::atof(c.height), 1e-6);
        EXPECT_EQ(ProgramColumnBox().m_Section, c.section);
        EXPECT_EQ(ProgramColumnBox().m_Thickness, CString(c.thickness));
        EXPECT_EQ(doc->GetUndo()->GetNumSteps(), stepsBefore + 1);
        UndoAsTheUserDoes();
        EXPECT_EQ(doc->GetNumFigure(0), before);
    }
}

// A wall's end grip dragged and released, and an arc grip of a bent wall:
// each drag changes the walls, the slab and the ceiling, and one undo puts
// all of them back as they were.
TEST_F(RoomsAndColumns, GripDragsAreOneUndoStepEach)
{
    MessageCapture sink;
    Answer({});
    app->GetMainFrame()->RunCommand(33250);
    CFloor* floor = FirstFloor();
    ASSERT_NE(floor, nullptr);
    ASSERT_EQ(CSmartWall::WallsOf(floor).size(), 4u);
    // The panel shows the walls' grips.
    Page()->Press(CArchitectBox::IDC_SKETCH);
    const Storey built = Measure(floor);
    ASSERT_EQ(built.slabs, 1u);

    // The corner (6000, 4000) goes out to (7000, 4000): the room grows.
    CGrip* corner = WallGripNear(doc, CPoint3d(6000, 4000, 0), 10);
    ASSERT_NE(corner, nullptr);
    ASSERT_NEAR(corner->m_Point.DistanceTo(CPoint3d(6000, 4000, 0)), 0.0, 1e-6);
    const int steps = doc->GetUndo()->GetNumSteps();
    Drag(corner, {CPoint3d(6500, 4000, 0), CPoint3d(7000, 4000, 0)});
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);
    const Storey dragged = Measure(floor);
    EXPECT_EQ(dragged.walls, 4u);
    EXPECT_GT(dragged.slabVolume, built.slabVolume * 1.05);
    EXPECT_GT(dragged.ceilingVolume, built.ceilingVolume * 1.05);
    UndoAsTheUserDoes();
    ExpectSame(Measure(floor), built, "after the end grip's undo");
    // The walls are joined again: a second drag moves both walls at the corner.
    corner = WallGripNear(doc, CPoint3d(6000, 4000, 0), 10);
    ASSERT_NE(corner, nullptr);
    EXPECT_NEAR(corner->m_Point.DistanceTo(CPoint3d(6000, 4000, 0)), 0.0, 1e-6);

    // "Прямая->Дуга" on the wall along the X axis, through (3000, -600).
    CSmartWall* bottom = CSmartWall::WallsOf(floor)[3];
    GetFloorBox(doc)->ClickDlgButton(CFloorBox::IDC_TO_ARC);
    view->SetViewBox(-1000, 7000, -1500, 4500);
    view->CaptureMatrices(-20000, 200000);
    // Client pixels of (3000, 0) and (3000, -600): 10 units to the pixel.
    Click(400, 450);
    Click(400, 510);
    const CPoint3d through = view->GetCursorPoint();
    ASSERT_NEAR(through.x, 3000.0, 20.0);
    ASSERT_LT(through.y, -50.0);
    bottom = CSmartWall::WallsOf(floor)[3];
    ASSERT_NE(bottom->GetGener(), nullptr);
    ASSERT_EQ(bottom->GetGener()->GetLink(0, 0)->GetType(), LINK_ARC);
    // Closing the panel builds the bent wall's solid and the slabs; opening
    // it again shows the grips, the arc's among them.
    GetFloorBox(doc)->ClickDlgButton(IDOK);
    const Storey bent = Measure(floor);
    EXPECT_GT(bent.slabVolume, built.slabVolume);
    Page()->Press(CArchitectBox::IDC_SKETCH);
    // The arc's grip in its middle drags it further out, to y = -900.
    CGrip* arc = WallGripNear(doc, through, 11);
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->m_Point.y, through.y, 1.0);
    const int arcSteps = doc->GetUndo()->GetNumSteps();
    Drag(arc, {CPoint3d(3000, -750, 0), CPoint3d(3000, -900, 0)});
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), arcSteps + 1);
    bottom = CSmartWall::WallsOf(floor)[3];
    CBoundBox axisBox;
    bottom->GetGener()->GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), axisBox);
    EXPECT_NEAR(axisBox.YMin, -900.0, 1.0);
    const Storey further = Measure(floor);
    EXPECT_GT(further.slabVolume, bent.slabVolume);
    UndoAsTheUserDoes();
    ExpectSame(Measure(floor), bent, "after the arc grip's undo");
    // And the bend itself is one step too.
    UndoAsTheUserDoes();
    ExpectSame(Measure(floor), built, "after the bend's undo");

    // "Прямая->Безье" on the wall from (6000, 4000) down to (6000, 0): the
    // segment is a straight cubic whose control points at a third and two
    // thirds get grips. The first dragged 1000 out bulges the axis by
    // 3 t (1 - t)^2 x 1000 at most, 4000 / 9 at t = 1/3.
    CFloorBox* panel = GetFloorBox(doc);
    ASSERT_TRUE(panel->GetDlgItem(CFloorBox::IDC_TO_BEZIER)->IsWindowVisible());
    panel->ClickDlgButton(CFloorBox::IDC_TO_BEZIER);
    view->SetViewBox(-1000, 7000, -1500, 4500);
    view->CaptureMatrices(-20000, 200000);
    const int bezierSteps = doc->GetUndo()->GetNumSteps();
    Click(700, 250);  // (6000, 2000)
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), bezierSteps + 1);
    CSmartWall* right = CSmartWall::WallsOf(floor)[2];
    ASSERT_EQ(right->GetGener()->GetLink(0, 0)->GetType(), LINK_BEZIER);
    CGrip* control = WallGripNear(doc, CPoint3d(6000, 4000 - 4000.0 / 3, 0), 10);
    ASSERT_NE(control, nullptr);
    ASSERT_NEAR(control->m_Point.DistanceTo(CPoint3d(6000, 4000 - 4000.0 / 3, 0)), 0.0, 1e-6);
    Drag(control, {CPoint3d(6500, 4000 - 4000.0 / 3, 0), CPoint3d(7000, 4000 - 4000.0 / 3, 0)});
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), bezierSteps + 2);
    right = CSmartWall::WallsOf(floor)[2];
    CLinkLine* curve = right->GetGener()->GetLink(0, 0);
    EXPECT_NEAR(curve->PointXYZ(1).DistanceTo(CPoint3d(7000, 4000 - 4000.0 / 3, 0)), 0.0, 1e-6);
    CPoint3d third;
    ASSERT_EQ(curve->EvaluateAt(1.0 / 3, third), 0);
    EXPECT_NEAR(third.x, 6000 + 4000.0 / 9, 1e-6);
    const Storey curved = Measure(floor);
    // The slab gains about the area under the bulge, 4000 x 1000 x 1/4
    // (the inner face runs a little inside the axis), times 100.
    EXPECT_NEAR(curved.slabVolume - built.slabVolume, 1e6 * 100, 0.05 * 1e8);
    EXPECT_GT(curved.wallVolume, built.wallVolume);
    UndoAsTheUserDoes();
    ExpectSame(Measure(floor), built, "after the control point's undo");
    UndoAsTheUserDoes();
    EXPECT_NE(CSmartWall::WallsOf(floor)[2]->GetGener()->GetLink(0, 0)->GetType(), LINK_BEZIER);
    GetFloorBox(doc)->ClickDlgButton(IDOK);
}

// The floor panel's reference storey: its walls show their plans (without
// grips) beside the current storey's, and stop when another is chosen.
TEST_F(RoomsAndColumns, TheReferenceStoreysWallsShowTheirPlans)
{
    MessageCapture sink;
    Answer({});
    app->GetMainFrame()->RunCommand(33250);
    CArray<CFloor*> floors;
    doc->GetFloors(floors);
    ASSERT_GE(floors.GetSize(), 3);
    CFloor* ground = floors[0];
    ASSERT_EQ(CSmartWall::WallsOf(ground).size(), 4u);
    Page()->Press(CArchitectBox::IDC_SKETCH);
    CFloorBox* panel = GetFloorBox(doc);
    auto choose = [&](UINT list, int index) {
        auto* combo = dynamic_cast<CComboBox*>(panel->GetDlgItem(list));
        ASSERT_NE(combo, nullptr);
        combo->SetCurSel(index);
        panel->OnControlChange(list);
    };
    // The second storey is edited; the reference list shows it too.
    choose(CFloorBox::IDC_CURRENT, 1);
    struct Case {
        const char* name;
        int reference;
        bool groundShown;
    };
    for (const Case& c : {Case{"the ground storey as reference", 0, true}, Case{"the third storey instead", 2, false}}) {
        SCOPED_TRACE(c.name);
        choose(CFloorBox::IDC_VISIBLE, c.reference);
        EXPECT_EQ(panel->m_CurrentFloor, 1);
        EXPECT_EQ(ground->IsHidden(), !c.groundShown);
        for (CSmartWall* w : CSmartWall::WallsOf(ground)) {
            EXPECT_EQ(w->m_PlanMode != 0, c.groundShown);
            EXPECT_EQ(w->m_ShowAxis, 0);
        }
        EXPECT_FALSE(floors[1]->IsHidden());
    }
    for (const std::string& t : sink.texts) ADD_FAILURE() << t;
    panel->ClickDlgButton(IDOK);
}

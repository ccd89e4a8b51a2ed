// The door dialog and the palette's door and opening commands in the
// running program without a display: the dialog against its template and
// records, a free-standing door from the dialog's defaults, a door and bare
// openings set into a wall by a click, each one undo step, and saving; the
// picture of each door type, a door edited by a double click on any of its
// members, and the door's and window's marks in their wall's plan.
#include "view3d_window/app_view_fixture.h"

#include "app/architecture/ArchitectBox.h"
#include "app/architecture/DoorBoxes.h"
#include "app/architecture/WallBoxes.h"
#include "app/boxes/ValueBoxes.h"
#include "architecture/door.h"
#include "architecture/paramdata.h"
#include "architecture/smartline.h"
#include "architecture/smartwall.h"
#include "architecture/storey.h"
#include "architecture/wall_solid.h"
#include "architecture/window.h"
#include "curves/segments/linkline.h"
#include "document/floor.h"
#include "document/paramfunc.h"
#include "document/undo.h"
#include "history/parametr.h"
#include "solids/solid.h"
#include "support/dialog_templates.h"
#include "support/message_capture.h"
#include "view3d/core/camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

MSG Input(UINT message, int x, int y, UINT keys)
{
    MSG m;
    m.message = message;
    m.wParam = keys;
    m.pt = CPoint(x, y);
    return m;
}

class DoorPalette : public AppViewTest {
protected:
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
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
    std::vector<CDoor*> Doors()
    {
        std::vector<CDoor*> out;
        for (int i = 0; i < doc->GetNumFigure(0); ++i)
            if (auto* d = dynamic_cast<CDoor*>(doc->Get_Figure_by_index(i))) out.push_back(d);
        return out;
    }
    // A straight wall of a new storey along y from x = 0 to 8000;
    // the view shows 8000 x 6000 in its 800 x 600 pixels, so the client
    // pixel (x, y) is the world point (10 x, 6000 - 10 y).
    CSmartWall* Wall(double t, double y = 3000.0)
    {
        CFloor* floor = doc->AddFloor("Floor-1");
        auto* wall = new CSmartWall(2700.0, t, floor->m_Level, 2);
        wall->m_PlanMode = 1;
        wall->m_NeedsRebuild = 1;
        EXPECT_EQ(floor->AddFigure(wall, 1), 0);
        CPoint3d a(0, y, 0), b(8000, y, 0);
        wall->AddAxisSegment(&a, &b, false);
        CSmartWall::RegenerateWalls(floor);
        EXPECT_EQ(CSmartWall::RebuildMarkedWalls(floor), 0);
        return wall;
    }
    void WideView()
    {
        view->SetViewAxes(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0));
        view->SetViewBox(0, 8000, 0, 6000);
        view->CaptureMatrices(-20000, 200000);
    }
    // A press at (x0, y0) dragged to (x1, y1) and released, as the user does.
    void Drag(int x0, int y0, int x1, int y1)
    {
        PostInputMessage(view, Input(WM_LBUTTONDOWN, x0, y0, MK_LBUTTON));
        PostInputMessage(view, Input(WM_MOUSEMOVE, (x0 + x1) / 2, (y0 + y1) / 2, MK_LBUTTON));
        PostInputMessage(view, Input(WM_MOUSEMOVE, x1, y1, MK_LBUTTON));
        PostInputMessage(view, Input(WM_LBUTTONUP, x1, y1, 0));
        PumpWaitingMessages();
    }
    // Figures of the document's own list and of its storeys.
    int FigureCount()
    {
        int n = doc->GetNumFigure(1);
        CArray<CFloor*> floors;
        doc->GetFloors(floors);
        for (INT_PTR i = 0; i < floors.GetSize(); ++i) n += floors[i]->GetNumFigure(1);
        return n;
    }
    static bool HasMember(CGroup* group, CFigure* f)
    {
        for (int i = 0; i < group->GetNumElements(); ++i)
            if (group->GetElement(i) == f) return true;
        return false;
    }
    CParametr* Param(const CFigure* in, DWORD id) { return doc->GetParamById(in ? in->m_PartID : CPartID(), id); }
};

}  // namespace

TEST_F(DoorPalette, DialogMatchesItsTemplateAndShowsTheRecord)
{
    CDoorBox box;
    ExpectMatchesTemplate(box, "Двери", {1018, 1635, 1127, 1632, 1238, 1149, 1107, 1686, 1337, 1336, 1845, 1844, 1899, 1505});
    // Defaults.
    EXPECT_EQ(box.m_Type, 1);
    EXPECT_EQ(box.m_WidthName, CString("WD"));
    EXPECT_EQ(box.m_Width, CString("900"));
    EXPECT_EQ(box.m_HeightName, CString("HD"));
    EXPECT_EQ(box.m_Height, CString("2000"));
    EXPECT_EQ(box.m_Level, CString("95"));
    EXPECT_TRUE(box.m_Frame);

    // A record whose width parameter is gone offers "p<n+1>".
    CSolid* owner = new CSolid;
    ASSERT_EQ(doc->AddFigure(owner, 0), 0);
    const int n = doc->GetNumParam(owner);
    CParametr* height = doc->AddParam("H1", "2100", owner, 0);
    CParametr* dist = doc->AddParam("D1", "250+250", owner, 0);
    ASSERT_NE(height, nullptr);
    ASSERT_NE(dist, nullptr);
    CParamDataDoor rec;
    rec.m_IdWidth = 999;
    rec.m_IdHeight = height->m_Id;
    rec.m_IdDist = dist->m_Id;
    rec.m_DoorType = 4;
    rec.m_SillLevel = 120.0;
    rec.m_HandleSide = 1;
    box.ReadParam(&rec, owner);
    EXPECT_EQ(box.m_WidthName, CString(FormatString("p%d", n + 3)));  // two more were added above
    EXPECT_EQ(box.m_HeightName, CString("H1"));
    EXPECT_EQ(box.m_Height, CString("2100"));
    EXPECT_EQ(box.m_Distance, CString(" 500.0"));
    EXPECT_EQ(box.m_Type, 4);
    EXPECT_EQ(box.m_Level, CString(" 120.0"));
    EXPECT_EQ(box.m_HandleSide, 1);

    // OK with the distance as shown keeps its expression; a changed one
    // takes the new text; a level that is no number stores 0.
    struct Case {
        const char* name;
        const char* distance;
        const char* level;
        const char* expression;
        double sill;
    };
    const Case cases[] = {
        {"distance unchanged", " 500.0", "95", "250+250", 95.0},
        {"distance changed", "600", "abc", "600", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDoorBox edit;
        edit.ReadParam(&rec, owner);
        edit.m_Distance = c.distance;
        edit.m_Level = c.level;
        edit.WriteParam(&rec, owner);
        EXPECT_EQ(Param(owner, rec.m_IdDist)->GetExpression(), CString(c.expression));
        EXPECT_DOUBLE_EQ(rec.m_SillLevel, c.sill);
    }
}

// Each door type shows its own picture (bitmaps 620-626, and 805 for the PVC
// door), the chosen type's alone, from the dialog's opening on and as soon
// as the list's choice changes.
TEST_F(DoorPalette, EachDoorTypeShowsItsPicture)
{
    const CDialogTemplate* t = CDoorBox().GetTemplate();
    ASSERT_NE(t, nullptr);
    const UINT images[CDoor::kTypeCount] = {620, 621, 622, 623, 624, 625, 626, 805};
    for (int i = 0; i < CDoor::kTypeCount; ++i) {
        const CDialogControl* c = t->Find(CDoorBox::IDC_PICTURE_FIRST + static_cast<UINT>(i));
        ASSERT_NE(c, nullptr) << i;
        EXPECT_EQ(c->kind, "bitmap") << i;
        EXPECT_EQ(c->image, images[i]) << i;
        CBitmap picture;
        EXPECT_TRUE(picture.LoadBitmap(images[i])) << images[i];
    }
    auto shown = [](CDoorBox& box) {
        std::vector<int> out;
        for (int i = 0; i < CDoor::kTypeCount; ++i)
            if (CWnd* w = box.GetDlgItem(CDoorBox::IDC_PICTURE_FIRST + static_cast<UINT>(i)); w && w->IsWindowVisible())
                out.push_back(i);
        return out;
    };
    struct Case {
        const char* name;
        int opened;  // the type the dialog opens with
        int chosen;  // then chosen in the list
    };
    const Case cases[] = {{"default glass door, then wooden", 1, 0},
                          {"panel and glass, then the PVC door", 3, 7},
                          {"arched with bars, then arched", 6, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDoorBox box;
        box.m_Type = c.opened;
        std::vector<int> atOpen, afterChoice;
        SetModalBoxScript([&](CDialog& b) -> INT_PTR {
            auto& door = static_cast<CDoorBox&>(b);
            atOpen = shown(door);
            auto* combo = dynamic_cast<CComboBox*>(door.GetDlgItem(CDoorBox::IDC_TYPE));
            if (combo) {
                combo->SetCurSel(c.chosen);
                door.OnControlChange(CDoorBox::IDC_TYPE);
            }
            afterChoice = shown(door);
            b.ClickDlgButton(IDCANCEL);
            return b.m_nModalResult;
        });
        RunModalBox(box);
        SetModalBoxScript(nullptr);
        EXPECT_EQ(atOpen, std::vector<int>{c.opened});
        EXPECT_EQ(afterChoice, std::vector<int>{c.chosen});
    }
}

TEST_F(DoorPalette, AFreeDoorFromTheDefaultsIsOneUndoStep)
{
    MessageCapture sink;
    const int steps = doc->GetUndo()->GetNumSteps();
    const int figures = doc->GetNumFigure(0);
    Answer({});
    Page()->Press(CArchitectBox::IDC_DOOR);
    ASSERT_EQ(Doors().size(), 1u);
    CDoor* door = Doors()[0];
    CParamDataDoor* rec = door->GetRecord();
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->m_DoorType, 1u);
    EXPECT_DOUBLE_EQ(rec->m_SillLevel, 95.0);
    EXPECT_EQ(rec->m_WithFrame, 1u);
    EXPECT_EQ(rec->m_DoorFlag, 1u);
    EXPECT_DOUBLE_EQ(Param(nullptr, rec->m_IdWidth)->m_Value, 900.0);
    EXPECT_STREQ(Param(nullptr, rec->m_IdWidth)->GetName().GetString(), "WD");
    EXPECT_DOUBLE_EQ(Param(nullptr, rec->m_IdHeight)->m_Value, 2000.0);
    EXPECT_STREQ(Param(nullptr, rec->m_IdHeight)->GetName().GetString(), "HD");
    EXPECT_GT(door->GetNumElements(), 0);
    EXPECT_EQ(doc->m_UndoCollecting, 0);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);
    doc->GetUndo()->Undo();
    EXPECT_TRUE(Doors().empty());
    EXPECT_EQ(doc->GetNumFigure(0), figures);
}

TEST_F(DoorPalette, DoorAndOpeningsInAWallByAClick)
{
    MessageCapture sink;
    const double t = 300.0;
    struct Case {
        const char* name;
        UINT button;
        std::vector<std::pair<UINT, const char*>> answers;
        double removed;
        bool builds;  // a door with members
        int pixelY;   // of the wall
        DWORD step;   // the wall solid's step that holds it
    };
    const Case cases[] = {
        {"door in wall", CArchitectBox::IDC_DOOR_WALL, {{CDoorBox::IDC_WIDTH, "1000"}}, 1000.0 * 2000 * t, true, 300,
         DWORD(kStepDoorInWall)},
        {"opening", CArchitectBox::IDC_HOLE, {{CWallHoleBox::IDC_WIDTH, "800"}, {CWallHoleBox::IDC_HEIGHT, "2000"}},
         800.0 * 2000 * t, false, 400, DWORD(kStepDoorOpening)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSmartWall* wall = Wall(t, 6000.0 - 10.0 * c.pixelY);
        CSolid* solid = wall->GetSolid();
        ASSERT_NE(solid, nullptr);
        const double full = solid->GetVolume(0.5);
        ASSERT_NEAR(full, 8000.0 * t * 2700, full * 1e-6);
        CFloor* floor = wall->GetFloor();
        ASSERT_NE(floor, nullptr);
        const size_t doorsBefore = Doors().size();
        const int steps = doc->GetUndo()->GetNumSteps();
        const int solidSteps = solid->GetNumFunctions();
        const int members = wall->GetNumElements();
        Answer(c.answers);
        Page()->Press(c.button);
        WideView();
        Drag(300, c.pixelY, 400, c.pixelY);  // from x = 3000 to the wall's middle, x = 4000
        doc->end_scan();
        EXPECT_EQ(doc->m_UndoCollecting, 0);
        EXPECT_NEAR(solid->GetVolume(0.5), full - c.removed, full * 1e-4);
        ASSERT_EQ(Doors().size(), doorsBefore + 1);
        ASSERT_EQ(wall->m_Doors.size(), 1u);
        auto* door = dynamic_cast<CDoor*>(wall->m_Doors[0]);
        ASSERT_NE(door, nullptr);
        EXPECT_EQ(door->GetNumElements() > 0, c.builds);
        EXPECT_EQ(wall->m_PlanOutlines.size(), 2u);
        ASSERT_EQ(solid->GetNumFunctions(), solidSteps + 1);
        EXPECT_EQ(static_cast<CParamFunction*>(solid->GetFunction(solidSteps))->m_Code, c.step);
        EXPECT_TRUE(HasMember(wall, door));
        EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);
        doc->GetUndo()->Undo();
        // One undo takes the door, the wall's step that holds it and the
        // wall's reference to it away: the wall is as it was.
        const auto walls = CSmartWall::WallsOf(floor);
        ASSERT_EQ(walls.size(), 1u);
        wall = walls[0];
        ASSERT_NE(wall->GetSolid(), nullptr);
        EXPECT_NEAR(wall->GetSolid()->GetVolume(0.5), full, full * 1e-6);
        EXPECT_EQ(wall->GetSolid()->GetNumFunctions(), solidSteps);
        EXPECT_EQ(Doors().size(), doorsBefore);
        EXPECT_EQ(wall->GetNumElements(), members);
        wall->CollectDoors();
        EXPECT_TRUE(wall->m_Doors.empty());
        EXPECT_EQ(wall->m_PlanOutlines.size(), 1u);
        // Rebuilding the wall brings nothing of the door back.
        wall->m_NeedsRebuild = 1;
        EXPECT_EQ(CSmartWall::RebuildMarkedWalls(floor), 0);
        EXPECT_NEAR(wall->GetSolid()->GetVolume(0.5), full, full * 1e-6);
        EXPECT_EQ(Doors().size(), doorsBefore);
        for (const std::string& t : sink.texts) ADD_FAILURE() << t;
        sink.texts.clear();
    }
}

// The opening dialog edits the step of a bare opening ("Hole") and of an
// embrasure from the wall solid's history: the new width and height, the
// solid rebuilt, the hole as wide and high as the dialog said.
TEST_F(DoorPalette, TheOpeningDialogEditsAnOpeningsStep)
{
    MessageCapture sink;
    const double t = 300.0;
    for (const bool embrasure : {false, true}) {
        SCOPED_TRACE(embrasure ? "embrasure" : "opening");
        CSmartWall* wall = Wall(t, 6000.0 - 10.0 * 400);
        CSolid* solid = wall->GetSolid();
        const double full = solid->GetVolume(0.5);
        if (embrasure) {
            auto* first = static_cast<CParamFunction*>(solid->GetFunction(0));
            CSelectPrim segment;
            segment.SetFigure(static_cast<const CFigure*>(wall));
            segment.SubIndex = wall->m_Gener->GetLink(0, 0)->m_id;
            ASSERT_EQ(CreateEmbrasure(solid, &segment, doc->AddParamAutoName("3000", solid), 100.0,
                                      static_cast<CParamDataWall*>(first->GetParamData()),
                                      doc->AddParamAutoName("800", solid), doc->AddParamAutoName("2000", solid), 0,
                                      nullptr, 0),
                      0);
        } else {
            Answer({{CWallHoleBox::IDC_WIDTH, "800"}, {CWallHoleBox::IDC_HEIGHT, "2000"}});
            Page()->Press(CArchitectBox::IDC_HOLE);
            WideView();
            Drag(300, 400, 400, 400);
            doc->end_scan();
        }
        ASSERT_NEAR(solid->GetVolume(0.5), full - 800.0 * 2000 * t, full * 1e-4);
        auto* step = static_cast<CParamFunction*>(solid->GetFunction(solid->GetNumFunctions() - 1));
        ASSERT_EQ(step->m_Code, DWORD(embrasure ? kStepEmbrasure : kStepDoorOpening));
        Answer({{CWallHoleBox::IDC_WIDTH, "1000"}, {CWallHoleBox::IDC_HEIGHT, "2100"}});
        ASSERT_EQ(step->GetParamData()->Edit(solid), 0);
        ASSERT_EQ(solid->Rebuild(1), 0);
        EXPECT_NEAR(solid->GetVolume(0.5), full - 1000.0 * 2100 * t, full * 1e-4);
        Answer({{CWallHoleBox::IDC_WIDTH, "1200"}}, false);
        EXPECT_EQ(step->GetParamData()->Edit(solid), 1);
        for (const std::string& text : sink.texts) ADD_FAILURE() << text;
        sink.texts.clear();
    }
}

// In plan the storey's ceiling lies over the room's walls, its underside
// flush with their tops. "Door Wall" takes the wall under the cursor, not
// the ceiling. An opening wider than its wall is refused and leaves the wall
// whole.
TEST_F(DoorPalette, OpeningsInARoomUnderItsCeiling)
{
    MessageCapture sink;
    const double t = 300.0;
    CFloor* floor = doc->AddFloor("Floor-1");
    const CPoint3d corners[] = {{1000, 1000, 0}, {1000, 5000, 0}, {7000, 5000, 0}, {7000, 1000, 0}};
    std::vector<CSmartWall*> walls;
    for (int i = 0; i < 4; ++i) {
        auto* wall = new CSmartWall(floor->m_Height, t, floor->m_Level, 2);
        wall->m_PlanMode = 1;
        wall->m_NeedsRebuild = 1;
        ASSERT_EQ(floor->AddFigure(wall, 1), 0);
        CPoint3d a = corners[i], b = corners[(i + 1) % 4];
        wall->AddAxisSegment(&a, &b, false);
        walls.push_back(wall);
    }
    CSmartWall::RegenerateWalls(floor);
    ASSERT_EQ(CSmartWall::RebuildMarkedWalls(floor), 0);
    ASSERT_EQ(UpdateSlabs(*floor, doc), 0);
    CSolid* ceiling = GetCeiling(*floor, doc);
    ASSERT_NE(ceiling, nullptr);
    const double ceilingVolume = ceiling->GetVolume(0.5);
    // The top wall, y = 5000 (pixel row 100), runs from x = 1000 to 7000.
    CSmartWall* top = walls[1];
    CSolid* solid = top->GetSolid();
    ASSERT_NE(solid, nullptr);
    const double full = solid->GetVolume(0.5);

    // The door, dragged to x = 4000: from 3500 to 4500.
    Answer({{CDoorBox::IDC_WIDTH, "1000"}});
    Page()->Press(CArchitectBox::IDC_DOOR_WALL);
    WideView();
    Drag(300, 100, 400, 100);
    doc->end_scan();
    EXPECT_FALSE(sink.Saw("Указанное тело не стена!"));
    ASSERT_EQ(top->m_Doors.size(), 1u);
    EXPECT_NEAR(solid->GetVolume(0.5), full - 1000.0 * 2000 * t, full * 1e-4);
    EXPECT_NEAR(ceiling->GetVolume(0.5), ceilingVolume, ceilingVolume * 1e-6);
    const double withDoor = solid->GetVolume(0.5);

    // An opening 6500 wide in the 6000 of the axis, from its start (the
    // width parameter made with the dialog's last width takes the new one).
    sink.texts.clear();
    sink.answers = {IDOK};
    const int steps = solid->GetNumFunctions();
    Answer({{CWallHoleBox::IDC_WIDTH, "6500"}, {CWallHoleBox::IDC_DISTANCE, "0"}});
    Page()->Press(CArchitectBox::IDC_HOLE);
    WideView();
    Drag(300, 100, 300, 100);
    doc->end_scan();
    EXPECT_TRUE(sink.Saw("Невозможная геометрия"));
    EXPECT_EQ(solid->GetNumFunctions(), steps);
    EXPECT_NEAR(solid->GetVolume(0.5), withDoor, full * 1e-6);
}

// The door's marker dragged beyond the wall's end stops half the door's
// width before it: the door ends where the wall does.
TEST_F(DoorPalette, ADoorDraggedPastTheWallsEndStaysInTheWall)
{
    const double t = 300.0;
    CSmartWall* wall = Wall(t);
    CSolid* solid = wall->GetSolid();
    ASSERT_NE(solid, nullptr);
    const double full = solid->GetVolume(0.5);
    Answer({{CDoorBox::IDC_WIDTH, "1000"}});
    Page()->Press(CArchitectBox::IDC_DOOR_WALL);
    WideView();
    Drag(300, 300, 790, 300);  // to x = 7900, the wall ending at 8000
    doc->end_scan();
    ASSERT_EQ(wall->m_Doors.size(), 1u);
    auto* step = static_cast<CParamFunction*>(solid->GetFunction(solid->GetNumFunctions() - 1));
    auto* rec = dynamic_cast<CParamDataDoor*>(step->GetParamData());
    ASSERT_NE(rec, nullptr);
    CParametr* dist = Param(solid, rec->m_IdDist);
    ASSERT_NE(dist, nullptr);
    EXPECT_NEAR(dist->m_Value, 7000.0, 0.01);
    EXPECT_NEAR(solid->GetVolume(0.5), full - 1000.0 * 2000 * t, full * 1e-4);
}

TEST_F(DoorPalette, ADoorInAWallIsSavedAndOpenedAgain)
{
    MessageCapture sink;
    const double t = 250.0;
    CSmartWall* wall = Wall(t);
    const double full = wall->GetSolid()->GetVolume(0.5);
    Answer({{CDoorBox::IDC_WIDTH, "900"}});
    Page()->Press(CArchitectBox::IDC_DOOR_WALL);
    WideView();
    Drag(300, 300, 400, 300);
    doc->end_scan();
    ASSERT_EQ(Doors().size(), 1u);
    const double cut = wall->GetSolid()->GetVolume(0.5);
    ASSERT_NEAR(cut, full - 900.0 * 2000 * t, full * 1e-4);
    const std::string path = (dir / "door.vxo").string();
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));

    CVexoDoc again;
    ASSERT_TRUE(again.OnOpenDocument(path.c_str()));
    int doors = 0, walls = 0;
    for (int i = 0; i < again.GetNumFigure(0); ++i) {
        CFigure* f = again.Get_Figure_by_index(i);
        if (auto* d = dynamic_cast<CDoor*>(f)) {
            ++doors;
            ASSERT_NE(d->GetRecord(), nullptr);
            EXPECT_GT(d->GetNumElements(), 0);
        }
        if (auto* w = dynamic_cast<CSmartWall*>(f)) {
            ++walls;
            ASSERT_NE(w->GetSolid(), nullptr);
            EXPECT_NEAR(w->GetSolid()->GetVolume(0.5), cut, full * 1e-4);
        }
    }
    EXPECT_EQ(doors, 1);
    EXPECT_EQ(walls, 1);
}

// A double click on any member of a door opens the door's dialog (not the
// member's history); OK builds the door again from it, and one undo takes
// the edit back. Cancel leaves nothing to undo.
TEST_F(DoorPalette, ADoubleClickOnADoorsMemberEditsTheDoor)
{
    MessageCapture sink;
    struct Case {
        const char* name;
        bool inWall;
    };
    const Case cases[] = {{"free-standing door", false}, {"door in a wall", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSmartWall* wall = nullptr;
        CFloor* floor = nullptr;
        if (c.inWall) {
            wall = Wall(300.0);
            floor = wall->GetFloor();
            Answer({{CDoorBox::IDC_WIDTH, "900"}});
            Page()->Press(CArchitectBox::IDC_DOOR_WALL);
            WideView();
            Drag(300, 300, 400, 300);
            // The storey's slabs and ceiling, as the wall panel makes them
            // (an undo in a storey brings them up to date).
            EXPECT_EQ(UpdateSlabs(*floor, doc), 0);
        } else {
            Answer({{CDoorBox::IDC_WIDTH, "900"}});
            Page()->Press(CArchitectBox::IDC_DOOR);
        }
        SetModalBoxScript(nullptr);
        doc->end_scan();
        CDoor* door = Doors().back();
        ASSERT_GT(door->GetNumElements(), 0);
        auto across = [&]() {
            CDoor* d = Doors().back();
            CBoundBox b;
            d->GetBoundBox(b);
            return b.XMax - b.XMin;
        };
        const double before = across();
        const double volume = wall ? wall->GetSolid()->GetVolume(0.5) : 0.0;
        const int steps = doc->GetUndo()->GetNumSteps();
        const int params = doc->GetNumParam(nullptr) + (wall ? doc->GetNumParam(wall->GetSolid()) : 0);
        const int figures = FigureCount();

        // The door's middle, seen from the front (in the wall's opening) or
        // from above (the free door's leaf lies in the plane z = 0..60).
        CBoundBox box;
        door->GetBoundBox(box);
        const CPoint3d middle((box.XMin + box.XMax) / 2, (box.YMin + box.YMax) / 2, (box.ZMin + box.ZMax) / 2);
        view->SetStandardView(c.inWall ? view3d::kCmdViewFront : view3d::kCmdViewTop);
        view->SetViewBox(middle.x - 3000, middle.x + 3000, (c.inWall ? middle.z : middle.y) - 2250,
                         (c.inWall ? middle.z : middle.y) + 2250);
        view->CaptureMatrices(-200000, 200000);
        int x = 0, y = 0;
        view->WorldToScreen(middle, x, y);
        auto doubleClick = [&](const char* width, bool ok) {
            std::string opened;
            SetModalBoxScript([&](CDialog& b) -> INT_PTR {
                opened = dynamic_cast<CDoorBox*>(&b) ? "door" : "other";
                b.SetDlgItemText(CDoorBox::IDC_WIDTH, width);
                b.ClickDlgButton(ok ? IDOK : IDCANCEL);
                return b.m_nModalResult;
            });
            PostInputMessage(view, Input(WM_LBUTTONDBLCLK, x, y, MK_LBUTTON));
            PostInputMessage(view, Input(WM_LBUTTONUP, x, y, 0));
            PumpWaitingMessages();
            SetModalBoxScript(nullptr);
            return opened;
        };
        EXPECT_EQ(doubleClick("1100", false), "door");
        EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps);
        EXPECT_NEAR(across(), before, 1e-6);

        EXPECT_EQ(doubleClick("1100", true), "door");
        EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);
        // 200 wider, leaf and lining alike; the opening 200 x 2000 more.
        EXPECT_NEAR(across(), before + 200.0, 1e-6);
        if (wall) {
            EXPECT_NEAR(wall->GetSolid()->GetVolume(0.5), volume - 200.0 * 2000 * 300, volume * 1e-4);
        }
        EXPECT_EQ(doc->GetNumParam(nullptr) + (wall ? doc->GetNumParam(wall->GetSolid()) : 0), params);

        doc->GetUndo()->Undo();
        EXPECT_NEAR(across(), before, 1e-6);
        // Nothing of the edit stays beside what came back, and the door that
        // came back is edited by a double click again.
        EXPECT_EQ(FigureCount(), figures);
        EXPECT_EQ(doubleClick("1100", false), "door");
        if (wall) {
            // The wall that came back is a copy of the one edited.
            wall = CSmartWall::WallsOf(floor)[0];
            EXPECT_NEAR(wall->GetSolid()->GetVolume(0.5), volume, volume * 1e-4);
            // The record came back too: a rebuild keeps the old width.
            wall->m_NeedsRebuild = 1;
            EXPECT_EQ(CSmartWall::RebuildMarkedWalls(floor), 0);
            EXPECT_NEAR(wall->GetSolid()->GetVolume(0.5), volume, volume * 1e-4);
            EXPECT_NEAR(across(), before, 1e-6);
        }
        for (const std::string& t : sink.texts) ADD_FAILURE() << t;
        sink.texts.clear();
    }
}

namespace {
// Which openings the walls asked to draw their marks, by the hook the wall
// calls (what was installed is still called).
std::vector<CFigure*> g_DrawnInWall;
void (*g_DrawBefore)(CFigure*, CView3d*) = nullptr;
void RecordDrawInWall(CFigure* opening, CView3d* view)
{
    g_DrawnInWall.push_back(opening);
    if (g_DrawBefore) g_DrawBefore(opening, view);
}
}  // namespace

// The wall's plan drawing draws its doors' and windows' marks (the opening
// outline and the distance dimension).
TEST_F(DoorPalette, AWallInPlanDrawsItsDoorsAndWindowsMarks)
{
    MessageCapture sink;
    CSmartWall* wall = Wall(300.0);
    Answer({{CDoorBox::IDC_WIDTH, "900"}});
    Page()->Press(CArchitectBox::IDC_DOOR_WALL);
    WideView();
    Drag(300, 300, 400, 300);
    SetModalBoxScript(nullptr);
    doc->end_scan();
    CSolid* s = wall->GetSolid();
    CParamDataWindow winRec(wall, wall->GetThickness(), doc->AddParam("WW", "950", s, 0)->m_Id,
                            doc->AddParam("HW", "1200", s, 0)->m_Id, 1);
    winRec.m_IdDist = doc->AddParamAutoName("6000", s)->m_Id;
    winRec.m_AxisSegment.SetFigure(static_cast<const CFigure*>(wall));
    winRec.m_AxisSegment.SubIndex = wall->m_Gener->GetLink(0, 0)->m_id;
    ASSERT_EQ(InsertWindowInWall(s, &winRec, 0), 0);
    wall->CollectDoors();
    wall->CollectWindows();
    ASSERT_EQ(wall->m_Doors.size(), 1u);
    ASSERT_EQ(wall->m_Windows.size(), 1u);
    auto* door = dynamic_cast<CDoor*>(wall->m_Doors[0]);
    auto* window = dynamic_cast<CWindow1*>(wall->m_Windows[0]);
    ASSERT_NE(door, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_NE(door->GetOpeningOutline(), nullptr);
    EXPECT_NE(window->GetOpeningOutline(), nullptr);

    const WallOpeningHooks installed = GetWallOpeningHooks();
    ASSERT_NE(installed.drawInWall, nullptr);
    WallOpeningHooks recording = installed;
    g_DrawBefore = installed.drawInWall;
    recording.drawInWall = &RecordDrawInWall;
    SetWallOpeningHooks(recording);
    g_DrawnInWall.clear();
    struct Case {
        const char* name;
        BYTE planMode;
        size_t drawn;
    };
    const Case cases[] = {{"in plan", 1, 2}, {"not in plan", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_DrawnInWall.clear();
        wall->m_PlanMode = c.planMode;
        view->RenderScene();
        std::vector<CFigure*> once(g_DrawnInWall);
        std::sort(once.begin(), once.end());
        once.erase(std::unique(once.begin(), once.end()), once.end());
        EXPECT_EQ(once.size(), c.drawn);
        if (c.drawn) {
            EXPECT_NE(std::find(once.begin(), once.end(), door), once.end());
            EXPECT_NE(std::find(once.begin(), once.end(), window), once.end());
        }
    }
    SetWallOpeningHooks(installed);
    g_DrawBefore = nullptr;
    for (const std::string& t : sink.texts) ADD_FAILURE() << t;
}

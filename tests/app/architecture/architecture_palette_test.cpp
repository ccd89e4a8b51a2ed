// The architecture palette and the floor panel in the running program
// without a display: the palette's place and buttons, a floor slab and a
// hole along a contour made by clicks, the undo of each, the storeys made
// and edited in the panel, walls drawn from typed points (through a wall
// model that records what it is asked), and the panel closing.
#include "view3d_window/app_view_fixture.h"

#include "app/architecture/ArchitectBox.h"
#include "app/architecture/FloorBox.h"
#include "app/architecture/WallBoxes.h"
#include "app/boxes/Point2DBox.h"
#include "app/boxes/ValueBoxes.h"
#include "architecture/smartline.h"
#include "architecture/smartwall.h"
#include "architecture/storey.h"
#include "architecture/storey_walls.h"
#include "document/floor.h"
#include "document/undo.h"
#include "history/parametr.h"
#include "solids/solid.h"
#include "support/dialog_templates.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class ArchitecturePalette : public AppViewTest {
protected:
    // The palette is activated first (it prepares the view for a house);
    // the tests then look at the 800 x 600 rectangle again.
    void SetUp() override
    {
        AppViewTest::SetUp();
        if (CArchitectBox* page = Page()) page->Activate();
        view->SetViewAxes(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0));
        view->SetViewBox(0, 800, 0, 600);
        view->CaptureMatrices(-20000, 200000);
    }
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        // The program's own wall model again, whatever a test put in its place.
        InstallStoreyWalls();
        AppViewTest::TearDown();
    }
    CArchitectBox* Page() { return dynamic_cast<CArchitectBox*>(app->GetMainFrame()->m_wndTabBar.GetPage(0)); }
    std::vector<CSolid*> Solids()
    {
        std::vector<CSolid*> out;
        for (int i = 0; i < doc->GetNumFigure(0); ++i)
            if (auto* s = dynamic_cast<CSolid*>(doc->Get_Figure_by_index(i))) out.push_back(s);
        return out;
    }
    int Count(const char* className)
    {
        int n = 0;
        for (int i = 0; i < doc->GetNumFigure(0); ++i)
            if (doc->Get_Figure_by_index(i)->IsKindOf(CRuntimeClass::FromName(className))) ++n;
        return n;
    }
    // Every modal box gets the texts typed into its controls, then OK or
    // Cancel.
    void Answer(std::vector<std::pair<UINT, const char*>> fields, bool ok = true)
    {
        SetModalBoxScript([fields, ok](CDialog& box) -> INT_PTR {
            for (const auto& [id, text] : fields) box.SetDlgItemText(id, text);
            box.ClickDlgButton(ok ? IDOK : IDCANCEL);
            return box.m_nModalResult;
        });
    }
    // A square polyline in the plane z = 0 with the corner (x, y), world
    // units; closed when the first point is repeated.
    CLineFig* Square(double x, double y, double side, bool closed)
    {
        if (closed) return AddLine({{x, y, 0}, {x + side, y, 0}, {x + side, y + side, 0}, {x, y + side, 0}, {x, y, 0}});
        return AddLine({{x, y, 0}, {x + side, y, 0}, {x + side, y + side, 0}, {x, y + side, 0}});
    }
    // The client pixel of the world point (x, y, 0).
    void ClickAt(double x, double y) { Click(static_cast<int>(x), static_cast<int>(600 - y)); }
    CArray<CFloor*> Floors()
    {
        CArray<CFloor*> floors;
        doc->GetFloors(floors);
        return floors;
    }
};

}  // namespace

TEST_F(ArchitecturePalette, FirstTabWithItsWorkingCommandsEnabledAndTheRestDisabled)
{
    CArchitectBox* page = Page();
    ASSERT_NE(page, nullptr);
    const UINT working[] = {1631, 1651, 1491, 1848, 1677, 1647, 1877, 1830, 1633, 1676, 1723, 1652, 1801, 1634, 1724,
                            1846, 1772, 1850, 1833, 1887, 1773, 1774, 1849, 1794, 1896, 1715, 1714, 1704, 1786};
    for (const CArchitectBox::Button& b : CArchitectBox::kButtons) {
        CWnd* w = page->GetDlgItem(b.id);
        ASSERT_NE(w, nullptr) << b.id;
        const bool works = std::find(std::begin(working), std::end(working), b.id) != std::end(working);
        EXPECT_EQ(CArchitectBox::IsWorking(b.id), works) << b.id;
        EXPECT_EQ(w->IsWindowEnabled(), works) << b.id;
    }
    // The two buttons without a picture are hidden.
    for (UINT id : {1491u, 1714u}) EXPECT_FALSE(page->GetDlgItem(id)->IsWindowVisible()) << id;
    struct Tip {
        UINT id;
        const char* text;
    };
    for (const Tip& t : {Tip{1631, "Создать стену"}, Tip{1651, "Редактировать этаж"}, Tip{1677,
                          "Создать проем в стене или в полу по контуру"},
                         Tip{1848, "Создать Пол"}, Tip{1491, "Перестроить тело"}, Tip{1714, "Architector Page"},
                         Tip{9999, "Architector Page"}})
        EXPECT_EQ(CArchitectBox::ToolTipText(t.id), CString(t.text)) << t.id;
}

// The palette's first activation lengthens the document's axes to 1500
// and shows the plan from -1000 to 9000; a later one changes neither.
TEST_F(ArchitecturePalette, FirstActivationPreparesThePlanViewOnce)
{
    CArchitectBox* page = Page();
    ASSERT_NE(page, nullptr);
    page->m_ViewPrepared = false;
    doc->SetAxisLength(100.0);
    view->SetViewAxes(CPoint3d(1, 0, 1), CPoint3d(0, 1, 0));
    struct Case {
        const char* name;
        double axisLength;
        double box[4];
    };
    const Case cases[] = {
        {"first activation", 1500.0, {-1000, 9000, -1000, 9000}},
        {"a later one keeps what the user set", 700.0, {0, 800, 0, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->Activate();
        EXPECT_DOUBLE_EQ(doc->m_WorldCS.Axes().m_LengthX, c.axisLength);
        EXPECT_DOUBLE_EQ(doc->m_LocalCS.Axes().m_LengthX, c.axisLength);
        // The box is kept to the window's proportions about its middle.
        EXPECT_NEAR((view->m_ViewBox[0] + view->m_ViewBox[1]) / 2, (c.box[0] + c.box[1]) / 2, 1e-6);
        EXPECT_NEAR((view->m_ViewBox[2] + view->m_ViewBox[3]) / 2, (c.box[2] + c.box[3]) / 2, 1e-6);
        CPoint3d X, Y, Z;
        view->GetViewAxes(X, Y, Z);
        EXPECT_NEAR(Z.DistanceTo(CPoint3d(0, 0, 1)), 0.0, 1e-9);
        // What the user does next: other axes and another view.
        doc->SetAxisLength(700.0);
        view->SetViewBox(0, 800, 0, 600);
    }
}

// "Update" with a selection: each solid replays its history; a group
// rebuilds its members, and a broken member stops the command there (the
// figures after it are left as they were); the selection is emptied.
TEST_F(ArchitecturePalette, UpdateRebuildsSolidsAndGroupsAndStopsAtABrokenMember)
{
    // A block side x side x 1000 on its own side parameter.
    struct Column {
        CSolid* solid;
        CParametr* side;
    };
    auto column = [&]() {
        CParametr* side = doc->AddParamAutoName("100", nullptr);
        CParametr* height = doc->AddParamAutoName("1000", nullptr);
        auto* solid = new CSolid;
        CPoint3d origin(0, 0, 0);
        EXPECT_EQ(solid->CreateBlock(&origin, side, side, height, 0), 0);
        EXPECT_EQ(doc->AddFigure(solid, 1), 0);
        return Column{solid, side};
    };
    struct Case {
        const char* name;
        const char* groupSide;  // the new side of the grouped block
        int result;
        double lastVolume;      // of the block selected after the group
    };
    const Case cases[] = {
        {"a sound group: everything rebuilt", "200", 0, 300.0 * 300 * 1000},
        {"a broken member stops the command", "-50", 1, 100.0 * 100 * 1000},
    };
    MessageCapture sink;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Column first = column(), inGroup = column(), last = column();
        auto* group = new CGroup;
        ASSERT_EQ(doc->AddFigure(group, 0), 0);
        group->AddFigure(inGroup.solid);
        first.side->SetExpression("150", doc->m_ParamTable);
        inGroup.side->SetExpression(c.groupSide, doc->m_ParamTable);
        last.side->SetExpression("300", doc->m_ParamTable);
        doc->m_Selection.AddFigure(first.solid);
        doc->m_Selection.AddGroup(group);
        doc->m_Selection.AddFigure(last.solid);
        ASSERT_EQ(doc->GetNumSelection(), 3);
        EXPECT_EQ(CmdArchitectUpdate(doc), c.result);
        EXPECT_EQ(doc->GetNumSelection(), 0);
        EXPECT_NEAR(first.solid->GetVolume(0.1), 150.0 * 150 * 1000, 1e-3);
        if (c.result == 0) {
            EXPECT_NEAR(inGroup.solid->GetVolume(0.1), 200.0 * 200 * 1000, 1e-3);
        }
        EXPECT_NEAR(last.solid->GetVolume(0.1), c.lastVolume, 1e-3);
    }
}

TEST_F(ArchitecturePalette, FloorFromAContourAsTheUserAnswers)
{
    // A 200 x 200 square: closed as drawn, open and closed on request, or
    // left open (nothing built); a polyline is replaced by a smart line, a
    // smart line is used as it is.
    struct Case {
        const char* name;
        bool smart;
        bool closed;
        int closeAnswer;  // the answer to the question of an open contour
        const char* thickness;
        double volume;  // 0: no slab
    };
    const Case cases[] = {
        {"closed polyline", false, true, IDOK, "150", 200.0 * 200 * 150},
        {"open polyline, closed on request", false, false, IDOK, "100", 200.0 * 200 * 100},
        {"open polyline, left open", false, false, IDCANCEL, "100", 0},
        {"open smart line, closed on request", true, false, IDOK, "120", 200.0 * 200 * 120},
        {"thickness 0 refused", false, true, IDOK, "0", 0},
    };
    for (const Case& c : cases) {
        MessageCapture sink;
        sink.answers.push_back(c.closeAnswer);
        CLineFig* polyline = Square(100, 100, 200, c.closed);
        if (c.smart) {
            auto* line = new CSmartLine(static_cast<CLine*>(polyline));
            doc->DeleteFigure(polyline);
            ASSERT_EQ(doc->AddFigure(line, 1), 0);
            ASSERT_FALSE(line->IsClosed());
        }
        const int steps = doc->GetUndo()->GetNumSteps();
        Answer({{CValueBox::IDC_VALUE, c.thickness}});
        Page()->Press(CArchitectBox::IDC_FLOOR);
        EXPECT_EQ(sink.statuses.empty() ? std::string() : sink.statuses.back(), "Укажите, пожалуйста Эскиз.")
            << c.name;
        ClickAt(200, 100);
        EXPECT_EQ(doc->m_UndoCollecting, 0) << c.name;
        EXPECT_EQ(sink.Saw("Указанный контур не замкнутый"), !c.closed) << c.name;
        EXPECT_EQ(Count("CLineFig"), 0) << c.name;
        EXPECT_EQ(Count("CSmartLine"), 1) << c.name;
        ASSERT_EQ(Solids().size(), c.volume > 0 ? 1u : 0u) << c.name;
        if (c.volume > 0) {
            EXPECT_NEAR(Solids()[0]->GetVolume(0.1), c.volume, 1e-3) << c.name;
        }
        // One undo takes the whole command back: the figure picked returns
        // as it was.
        EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1) << c.name;
        doc->GetUndo()->Undo();
        EXPECT_EQ(Solids().size(), 0u) << c.name;
        EXPECT_EQ(Count("CLineFig"), c.smart ? 0 : 1) << c.name;
        EXPECT_EQ(Count("CSmartLine"), c.smart ? 1 : 0) << c.name;
        if (c.smart) {
            auto* line = dynamic_cast<CSmartLine*>(doc->Get_Figure_by_index(0));
            ASSERT_NE(line, nullptr) << c.name;
            EXPECT_FALSE(line->IsClosed()) << c.name;
        }
        while (doc->GetNumFigure(0) > 0) doc->DeleteFigure(doc->Get_Figure_by_index(0));
    }
    // The thickness offered is the last one given.
    EXPECT_EQ(FloorSlabThickness(), CString("0"));
}

TEST_F(ArchitecturePalette, HoleAlongAClosedContourThroughASlab)
{
    MessageCapture sink;
    Square(100, 100, 300, true);
    Answer({{CValueBox::IDC_VALUE, "100"}});
    Page()->Press(CArchitectBox::IDC_FLOOR);
    ClickAt(250, 100);
    ASSERT_EQ(Solids().size(), 1u);
    CSolid* slab = Solids()[0];
    ASSERT_NEAR(slab->GetVolume(0.1), 300.0 * 300 * 100, 1e-3);

    struct Case {
        const char* name;
        double x, y, side;
        double removed;
    };
    const Case cases[] = {
        {"inside", 150, 150, 100, 100.0 * 100 * 100},
        {"over the edge", 350, 150, 100, 50.0 * 100 * 100},
    };
    double volume = 300.0 * 300 * 100;
    for (const Case& c : cases) {
        Square(c.x, c.y, c.side, true);
        const int steps = doc->GetUndo()->GetNumSteps();
        Page()->Press(CArchitectBox::IDC_HOLE_CONTOUR);
        EXPECT_EQ(sink.statuses.empty() ? std::string() : sink.statuses.back(), "Укажите, пожалуйста Тело.") << c.name;
        ClickAt(100, 120);  // the slab's edge x = 100
        EXPECT_EQ(sink.statuses.empty() ? std::string() : sink.statuses.back(), "Укажите Эскиз, пожалуйста") << c.name;
        ClickAt(c.x, c.y + c.side / 2);  // the contour's left side
        EXPECT_NEAR(slab->GetVolume(0.1), volume - c.removed, 1.0) << c.name;
        EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1) << c.name;
        doc->GetUndo()->Undo();
        slab = Solids().at(0);
        EXPECT_NEAR(slab->GetVolume(0.1), volume, 1.0) << c.name;
    }
}

TEST_F(ArchitecturePalette, FloorPanelMakesAndEditsStoreys)
{
    MessageCapture sink;
    Page()->Press(CArchitectBox::IDC_SKETCH);
    CFloorBox* panel = GetFloorBox(doc);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsWindowVisible());
    EXPECT_EQ(panel->m_Active, 1);
    EXPECT_EQ(app->GetMainFrame()->m_nModule, MODULE_FLOOR);
    auto* current = dynamic_cast<CComboBox*>(panel->GetDlgItem(CFloorBox::IDC_CURRENT));
    ASSERT_NE(current, nullptr);
    ASSERT_EQ(current->GetCount(), 3);
    EXPECT_EQ(current->GetLBText(0), CString(" Первый этаж "));
    // Only the current storey's walls show while the panel is open.
    CArray<CFloor*> floors = Floors();
    EXPECT_EQ(floors[0]->m_WallsOnly, 1);
    EXPECT_EQ(floors[1]->m_WallsOnly, 0);

    // "Новый этаж": OK keeps the storey with the values typed, Cancel drops it.
    struct Case {
        bool ok;
        const char* name;
        const char* level;
        int storeys;
    };
    for (const Case& c : {Case{false, "Чердак", "5400", 3}, Case{true, "Чердак", "5400", 4}}) {
        Answer({{CFloorEditBox::IDC_NAME, c.name}, {CFloorEditBox::IDC_LEVEL, c.level}}, c.ok);
        panel->ClickDlgButton(CFloorBox::IDC_NEW_FLOOR);
        ASSERT_EQ(Floors().GetSize(), c.storeys) << c.ok;
        EXPECT_EQ(current->GetCount(), c.storeys) << c.ok;
    }
    CFloor* attic = Floors()[3];
    EXPECT_EQ(attic->m_Name, CString("Чердак"));
    EXPECT_EQ(attic->m_Level, 5400.0);
    EXPECT_EQ(attic->m_Height, 2700.0);

    // "Свойства этажа" on the current storey; the dialog shows its values.
    CString shownLevel;
    SetModalBoxScript([&shownLevel](CDialog& box) -> INT_PTR {
        shownLevel = box.GetDlgItemText(CFloorEditBox::IDC_LEVEL);
        box.SetDlgItemText(CFloorEditBox::IDC_HEIGHT, "3000");
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    panel->ClickDlgButton(CFloorBox::IDC_PROPERTIES);
    EXPECT_EQ(shownLevel, CString("   0.0"));
    EXPECT_EQ(Floors()[0]->m_Height, 3000.0);

    // Closing: the module and every storey's visibility come back.
    panel->ClickDlgButton(IDOK);
    EXPECT_FALSE(panel->IsWindowVisible());
    EXPECT_EQ(panel->m_Active, 0);
    EXPECT_NE(app->GetMainFrame()->m_nModule, MODULE_FLOOR);
    for (CFloor* f : Floors()) {
        EXPECT_EQ(f->m_WallsOnly, 0);
        EXPECT_EQ(f->m_PlanShown, 0);
        EXPECT_EQ(f->IsHidden() != 0, f->m_WasHidden != 0);
    }
}

namespace {

// A wall model that records what the panel asks: each wall is a smart line
// of the current storey holding its one segment.
struct Recorder {
    std::vector<std::pair<CPoint3d, CPoint3d>> segments;
    std::vector<std::pair<CFigure*, CFigure*>> joins;  // wall, previous
    int finished = 0;
    int emptied = 0;
    double height = 0, thickness = 0;
    int side = -1;
    CPoint3d closesAt{1e9, 0, 0};  // a segment ending here closes the chain
};
Recorder g_Rec;

const StoreyWallModel kRecordingModel = {
    [](CFloor& floor, CVexoDoc*, double h, double t, int side) -> CFigure* {
        g_Rec.height = h;
        g_Rec.thickness = t;
        g_Rec.side = side;
        auto* wall = new CSmartLine;
        floor.AddFigure(wall, 1);
        return wall;
    },
    [](CFigure* wall, const CPoint3d& a, const CPoint3d& b, bool) -> int {
        g_Rec.segments.emplace_back(a, b);
        static_cast<CSmartLine*>(wall)->AddLink(CSmartLine::MakeStraight(a, b));
        return b.DistanceTo(g_Rec.closesAt) < 1e-9 ? 1 : 0;
    },
    [](CFloor&, CVexoDoc*, CFigure* wall, CFigure* previous) { g_Rec.joins.emplace_back(wall, previous); },
    [](CFigure*) { ++g_Rec.finished; },
    [](CFloor& floor) {
        for (int i = floor.GetNumFigure(1) - 1; i >= 0; --i) {
            auto* line = dynamic_cast<CSmartLine*>(floor.Get_Figure_by_index(i));
            if (line && line->GetNumLines() == 0) {
                floor.RemoveFigureAt(i);
                delete line;
                ++g_Rec.emptied;
            }
        }
    },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace

TEST_F(ArchitecturePalette, WallsDrawnFromTypedPointsChainUntilARepeatedOrClosingPoint)
{
    MessageCapture sink;
    g_Rec = Recorder();
    SetStoreyWallModel(&kRecordingModel);
    Page()->Press(CArchitectBox::IDC_WALL);
    CFloorBox* panel = GetFloorBox(doc);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->GetWallBox(), nullptr);
    panel->GetWallBox()->SetDlgItemText(CWallBox::IDC_THICKNESS, "300");
    CPoint2DBox* box = GetPoint2DBox();
    ASSERT_NE(box, nullptr);
    auto type = [box](const char* text) {
        ASSERT_TRUE(box->IsWindowVisible()) << text;
        box->SetDlgItemText(CPoint2DBox::IDC_POINT_TEXT, text);
        box->ClickDlgButton(IDOK);
    };
    EXPECT_EQ(sink.statuses.empty() ? std::string() : sink.statuses.back(), "Введите, пожалуйста Начальную точку.");
    // Three walls, then the last point again: the chain ends and only the
    // wall started for the repeated point goes.
    for (const char* p : {"0 0", "6000 0", "6000 4000", "0 4000", "0 4000"}) type(p);
    CFloor* floor = Floors()[0];
    ASSERT_EQ(g_Rec.segments.size(), 3u);
    EXPECT_EQ(g_Rec.segments[1].first, CPoint3d(6000, 0, 0));
    EXPECT_EQ(g_Rec.segments[1].second, CPoint3d(6000, 4000, 0));
    EXPECT_EQ(g_Rec.thickness, 300.0);
    EXPECT_EQ(g_Rec.height, 2700.0);
    EXPECT_EQ(g_Rec.side, 2);
    ASSERT_EQ(g_Rec.joins.size(), 3u);
    EXPECT_EQ(g_Rec.joins[0].second, nullptr);
    EXPECT_EQ(g_Rec.joins[1].second, g_Rec.joins[0].first);
    EXPECT_EQ(g_Rec.joins[2].second, g_Rec.joins[1].first);
    EXPECT_EQ(g_Rec.emptied, 1);
    EXPECT_EQ(g_Rec.finished, 1);
    EXPECT_EQ(floor->GetNumFigure(1), 3);
    EXPECT_FALSE(box->IsWindowVisible());

    // A segment that closes the chain ends it and a new chain starts.
    g_Rec = Recorder();
    g_Rec.closesAt = CPoint3d(0, 0, 0);
    panel->ClickDlgButton(CFloorBox::IDC_NEW_WALL);
    for (const char* p : {"0 4000", "0 0"}) type(p);
    EXPECT_EQ(g_Rec.segments.size(), 1u);
    EXPECT_EQ(g_Rec.finished, 1);
    EXPECT_TRUE(box->IsWindowVisible());
    EXPECT_EQ(sink.statuses.empty() ? std::string() : sink.statuses.back(), "Введите, пожалуйста Начальную точку.");
    EXPECT_EQ(floor->GetNumFigure(1), 4);
    box->ClickDlgButton(IDCANCEL);
}

// The end of any command reaches the panel. Typed points end the input
// before they arrive, yet the chain goes on and is finished once; a chain
// another command interrupts is finished when that command ends, with the
// walls it drew kept. The grips stay while the panel is open and go with
// the next command's end once it is closed.
TEST_F(ArchitecturePalette, TheEndOfACommandFinishesAWallChainOnlyWhenItCannotGoOn)
{
    struct Grip : CDragHandle {
        void Draw3D(const CPickView*) const override {}
        bool HitTest(const CPickView*, int, int, int) const override { return false; }
        int Drag(CPickView*, int, int, int) override { return 0; }
        void UpdateFromPick(CVexoDoc*) override {}
    };
    MessageCapture sink;
    g_Rec = Recorder();
    SetStoreyWallModel(&kRecordingModel);
    Page()->Press(CArchitectBox::IDC_WALL);
    CFloorBox* panel = GetFloorBox(doc);
    ASSERT_NE(panel, nullptr);
    CPoint2DBox* box = GetPoint2DBox();
    ASSERT_NE(box, nullptr);
    for (const char* p : {"0 0", "3000 0", "3000 2000"}) {
        ASSERT_TRUE(box->IsWindowVisible()) << p;
        box->SetDlgItemText(CPoint2DBox::IDC_POINT_TEXT, p);
        box->ClickDlgButton(IDOK);
    }
    ASSERT_EQ(g_Rec.joins.size(), 2u);
    EXPECT_EQ(g_Rec.joins[1].second, g_Rec.joins[0].first);
    EXPECT_EQ(g_Rec.finished, 0);
    doc->AddGrip(new Grip);

    // Another command takes the input; its end finishes the chain once.
    doc->MouseInputById([](int, CVexoDoc*, void*) {}, 265, nullptr);
    EXPECT_EQ(g_Rec.finished, 0);
    doc->end_scan();
    EXPECT_EQ(g_Rec.finished, 1);
    doc->end_scan();
    EXPECT_EQ(g_Rec.finished, 1);
    EXPECT_EQ(Floors()[0]->GetNumFigure(1), 2);
    EXPECT_EQ(doc->GetGripCount(), 1);

    panel->ClickDlgButton(IDOK);
    doc->AddGrip(new Grip);
    doc->MouseInputById([](int, CVexoDoc*, void*) {}, 265, nullptr);
    doc->end_scan();
    EXPECT_EQ(doc->GetGripCount(), 0);
    EXPECT_EQ(g_Rec.finished, 1);
}

TEST_F(ArchitecturePalette, DialogsMatchTheirTemplatesAndTakeParameters)
{
    {
        CFloorBox panel(doc);
        ExpectMatchesTemplate(panel, "Окно редактирования этажа", {1777, 1871, 1778, 1779, 1861, 1032, 1781, 1851, 1790});
        CFloorEditBox edit(nullptr);
        ExpectMatchesTemplate(edit, "Свойства Этажа", {1080, 1847, 1238, 1860});
        CWallBox wall;
        ExpectMatchesTemplate(wall, "Параметры стены", {1336, 1337, 1428, 1425, 1482, 1238, 1632, 1686, 1124});
        CWallHoleBox hole;
        ExpectMatchesTemplate(hole, "Проем в стене или Арка", {1149, 1127, 1635, 1238, 1632, 1150, 1298});
    }
    CParametr t(1, "T300", 300, "300"), h(2, "H3000", 3000, "3000"), w(3, "W900", 900, "900"),
        d(4, "D1500", 1500, "1500");
    // The wall box takes both parameters or nothing.
    struct WallCase {
        const char* name;
        CParametr* thickness;
        CParametr* height;
        const char* thicknessText;
        const char* thicknessName;
        const char* heightText;
        const char* heightName;
        int side;
    };
    const WallCase wallCases[] = {
        {"both", &t, &h, "300", "T300", "3000", "H3000", 0},
        {"height missing", &t, nullptr, "400", "T400", "2700", "H2700", 2},
        {"none", nullptr, nullptr, "400", "T400", "2700", "H2700", 2},
    };
    for (const WallCase& c : wallCases) {
        CWallBox box;
        box.ReadParam(c.thickness, c.height, 0, 1);
        EXPECT_EQ(box.m_Thickness, CString(c.thicknessText)) << c.name;
        EXPECT_EQ(box.m_ThicknessName, CString(c.thicknessName)) << c.name;
        EXPECT_EQ(box.m_Height, CString(c.heightText)) << c.name;
        EXPECT_EQ(box.m_HeightName, CString(c.heightName)) << c.name;
        EXPECT_EQ(box.m_Side, c.side) << c.name;
    }
    // The opening box always shows the level; the rest only with all three.
    struct HoleCase {
        const char* name;
        CParametr* distance;
        const char* width;
        const char* distanceText;
        int type;
    };
    const HoleCase holeCases[] = {
        {"all three", &d, "900", "1500", 1},
        {"distance missing", nullptr, "800", "1000", 0},
    };
    for (const HoleCase& c : holeCases) {
        CWallHoleBox box;
        box.ReadParam(&w, &h, c.distance, 100.0, 1);
        EXPECT_EQ(box.m_Level, CString("100.00")) << c.name;
        EXPECT_EQ(box.m_Width, CString(c.width)) << c.name;
        EXPECT_EQ(box.m_Distance, CString(c.distanceText)) << c.name;
        EXPECT_EQ(box.m_Type, c.type) << c.name;
    }
    // A wall step's editor locks the side; the floor panel's box does not.
    for (bool locked : {false, true}) {
        CWallBox box;
        if (locked) box.LockSide();
        bool enabled = !locked;
        SetModalBoxScript([&enabled](CDialog& d) -> INT_PTR {
            for (UINT id : {CWallBox::IDC_RIGHT, CWallBox::IDC_LEFT, CWallBox::IDC_MIDDLE})
                EXPECT_EQ(d.GetDlgItem(id)->IsWindowEnabled(), enabled) << id;
            EXPECT_FALSE(d.GetDlgItem(CWallBox::IDC_MATERIAL)->IsWindowEnabled());
            d.ClickDlgButton(IDOK);
            return d.m_nModalResult;
        });
        EXPECT_EQ(RunModalBox(box), IDOK);
    }
    // Cancelling the wall box ends the running command.
    doc->MouseInputById([](int, CVexoDoc*, void*) {}, 265, nullptr);
    ASSERT_NE(doc->work_function, nullptr);
    CWallBox box;
    SetModalBoxScript([](CDialog& d) -> INT_PTR {
        d.ClickDlgButton(IDCANCEL);
        return d.m_nModalResult;
    });
    EXPECT_EQ(RunModalBox(box), IDCANCEL);
    EXPECT_EQ(doc->work_function, nullptr);
}

TEST_F(ArchitecturePalette, RepeatRunsTheLastCommandButTheSketchPanelLeavesIt)
{
    MessageCapture sink;
    Page()->Press(CArchitectBox::IDC_FLOOR);
    doc->end_scan();
    // "Эскиз" only opens the panel: Repeat still starts the floor command.
    Page()->Press(CArchitectBox::IDC_SKETCH);
    GetFloorBox(doc)->ClickDlgButton(IDOK);
    sink.statuses.clear();
    doc->RunRepeat();
    EXPECT_EQ(doc->work_function, &WorkArchitectFloorSlab);
    doc->end_scan();
    Page()->Press(CArchitectBox::IDC_HOLE_CONTOUR);
    doc->end_scan();
    doc->RunRepeat();
    EXPECT_EQ(doc->work_function, &WorkArchitectHoleByContour);
    doc->end_scan();
}

TEST_F(ArchitecturePalette, RealWallsFromTypedPointsBendAndGiveSlabsOnClose)
{
    MessageCapture sink;
    Page()->Press(CArchitectBox::IDC_WALL);
    CFloorBox* panel = GetFloorBox(doc);
    ASSERT_NE(panel, nullptr);
    // The view shows about 8000 x 6000.
    view->SetViewBox(0, 8000, 0, 6000);
    view->CaptureMatrices(-20000, 200000);
    CPoint2DBox* box = GetPoint2DBox();
    ASSERT_NE(box, nullptr);
    for (const char* p : {"1000 1000", "7000 1000", "7000 5000", "1000 5000", "1000 1000"}) {
        ASSERT_TRUE(box->IsWindowVisible()) << p;
        box->SetDlgItemText(CPoint2DBox::IDC_POINT_TEXT, p);
        box->ClickDlgButton(IDOK);
    }
    // The closing point ended the chain and started the next one.
    box->ClickDlgButton(IDCANCEL);
    CFloor* floor = Floors()[0];
    // Four walls, each with its solid from the closed chain.
    ASSERT_EQ(CSmartWall::WallsOf(floor).size(), 4u);
    for (CSmartWall* w : CSmartWall::WallsOf(floor)) EXPECT_NE(w->GetSolid(), nullptr);

    // "Прямая->Дуга": the bottom wall, then the point its axis passes.
    panel->ClickDlgButton(CFloorBox::IDC_TO_ARC);
    Click(400, 500);  // on the bottom wall, y = 1000
    EXPECT_EQ(sink.statuses.empty() ? std::string() : sink.statuses.back(), "Insert midle point, please");
    Click(400, 590);  // below it, half way along
    const CPoint3d through = view->GetCursorPoint();
    ASSERT_NEAR(through.x, 4000.0, 1.0);
    ASSERT_LT(through.y, 900.0);
    auto* bottom = dynamic_cast<CSmartWall*>(floor->Get_Figure_by_index(0));
    ASSERT_NE(bottom, nullptr);
    ASSERT_NE(bottom->GetGener(), nullptr);
    CBoundBox axisBox;
    bottom->GetGener()->GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), axisBox);
    // The axis from (1000, 1000) to (7000, 1000) now bulges down to the
    // point given half way along.
    EXPECT_NEAR(axisBox.YMin, through.y, 1.0);
    for (const std::string& t : sink.texts) ADD_FAILURE() << t;

    // Closing the panel builds the walls' solids, the room's slab and the
    // ceiling.
    panel->ClickDlgButton(IDOK);
    CSolid* ceiling = GetCeiling(*floor, doc);
    ASSERT_NE(ceiling, nullptr);
    EXPECT_FALSE(ceiling->IsHiddenFlag());
    ASSERT_EQ(GetSlabs(*floor, doc).size(), 1u);

    // "Потолок невидимый" hides the ceiling at once, and it stays hidden
    // when the panel closes; unticked it shows again.
    for (bool hidden : {true, false}) {
        Page()->Press(CArchitectBox::IDC_SKETCH);
        bool hiddenAtOnce = !hidden;
        SetModalBoxScript([&hiddenAtOnce, ceiling](CDialog& d) -> INT_PTR {
            d.ClickDlgButton(CFloorEditBox::IDC_CEILING_HIDDEN);
            hiddenAtOnce = ceiling->IsHiddenFlag() != 0;
            d.ClickDlgButton(IDOK);
            return d.m_nModalResult;
        });
        panel->ClickDlgButton(CFloorBox::IDC_PROPERTIES);
        EXPECT_EQ(hiddenAtOnce, hidden);
        EXPECT_EQ(floor->m_CeilingVisible, hidden ? 0 : 1);
        panel->ClickDlgButton(IDOK);
        ceiling = GetCeiling(*floor, doc);
        ASSERT_NE(ceiling, nullptr);
        EXPECT_EQ(ceiling->IsHiddenFlag() != 0, hidden);
    }
}

// Esc while the next point is asked (in the view or the point box's
// Cancel): the walls drawn so far stay, each with its solid, and the chain
// is over. Typed thin walls chain on like thick ones.
TEST_F(ArchitecturePalette, EscKeepsTheWallsDrawnSoFarFinished)
{
    struct Case {
        const char* name;
        const char* thickness;
        std::vector<std::pair<double, double>> points;
        bool escInView;  // else the point box's Cancel
        int walls;
        double volume;  // of all the walls' solids
    };
    // An open run of walls t thick and 2700 high along the axis, mitred at
    // its inner corners: the axis length times t times 2700.
    const Case cases[] = {
        {"two walls, Esc in the view", "300", {{0, 0}, {6000, 0}, {6000, 4000}}, true, 2, 10000.0 * 300 * 2700},
        {"three walls, Cancel in the box", "300", {{0, 0}, {6000, 0}, {6000, 4000}, {0, 4000}}, false, 3,
         16000.0 * 300 * 2700},
        {"thin small walls, Esc in the view", "20", {{0, 0}, {400, 0}, {400, 400}, {0, 400}}, true, 3,
         1200.0 * 20 * 2700},
    };
    double x0 = 0;  // each case draws apart from the others
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x0 += 100000;
        Page()->Press(CArchitectBox::IDC_WALL);
        CFloorBox* panel = GetFloorBox(doc);
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->GetWallBox(), nullptr);
        panel->GetWallBox()->SetDlgItemText(CWallBox::IDC_THICKNESS, c.thickness);
        CFloor* floor = panel->GetCurrentFloor();
        ASSERT_NE(floor, nullptr);
        const std::vector<CSmartWall*> before = CSmartWall::WallsOf(floor);
        CPoint2DBox* box = GetPoint2DBox();
        ASSERT_NE(box, nullptr);
        for (const auto& [x, y] : c.points) {
            ASSERT_TRUE(box->IsWindowVisible()) << x << " " << y;
            box->SetDlgItemText(CPoint2DBox::IDC_POINT_TEXT, FormatString("%g %g", x0 + x, y));
            box->ClickDlgButton(IDOK);
        }
        ASSERT_TRUE(box->IsWindowVisible()) << "the chain goes on after its last point";
        if (c.escInView)
            view->OnKeyDown(VK_ESCAPE, 1, 0);
        else
            box->ClickDlgButton(IDCANCEL);
        EXPECT_FALSE(box->IsWindowVisible());
        EXPECT_EQ(panel->m_Previous, nullptr);
        std::vector<CSmartWall*> walls = CSmartWall::WallsOf(floor);
        std::erase_if(walls, [&](CSmartWall* w) { return std::find(before.begin(), before.end(), w) != before.end(); });
        ASSERT_EQ(static_cast<int>(walls.size()), c.walls);
        double volume = 0;
        for (CSmartWall* w : walls) {
            ASSERT_NE(w->GetSolid(), nullptr) << "a wall left without its solid";
            volume += w->GetSolid()->GetVolume(0.1);
        }
        EXPECT_NEAR(volume, c.volume, 1e-6 * c.volume);
        panel->ClickDlgButton(IDOK);
    }
}

// A saved house opened beside the document the program started with: the
// palette's "Нар. Стена" edits the house in its own window, which stays the
// active one while the panel is open (hiding the modelling bar took the
// focus away into the other window before), and the walls read back with
// their joins move together when a corner is dragged.
TEST_F(ArchitecturePalette, AnOpenedHouseStaysInFrontWhileItsStoreysAreEdited)
{
    MessageCapture sink;
    Page()->Press(CArchitectBox::IDC_WALL);
    CPoint2DBox* box = GetPoint2DBox();
    ASSERT_NE(box, nullptr);
    for (const char* p : {"0 0", "6000 0", "6000 4000", "0 4000", "0 0"}) {
        box->SetDlgItemText(CPoint2DBox::IDC_POINT_TEXT, p);
        box->ClickDlgButton(IDOK);
    }
    box->ClickDlgButton(IDCANCEL);
    GetFloorBox(doc)->ClickDlgButton(IDOK);
    const std::string saved = (dir / "house_saved.wrk").string();
    const std::string copy = (dir / "house.wrk").string();
    ASSERT_TRUE(doc->OnSaveDocument(saved.c_str()));
    std::filesystem::copy_file(saved, copy);

    auto* house = DynamicDowncast<CVexoDoc>(app->OpenDocumentFile(copy.c_str()));
    PumpWaitingMessages();
    ASSERT_NE(house, nullptr);
    ASSERT_NE(house, doc);
    CMainFrame* frame = app->GetMainFrame();
    ASSERT_EQ(frame->GetActiveDocument(), house);

    // The button is clicked, so it holds the keyboard focus.
    CWnd* button = Page()->GetDlgItem(CArchitectBox::IDC_WALL);
    ASSERT_NE(button, nullptr);
    button->SetFocus();
    PumpWaitingMessages();
    Page()->Press(CArchitectBox::IDC_WALL);
    PumpWaitingMessages();
    CFloorBox* panel = GetFloorBox(house);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->m_Active, 1);
    EXPECT_EQ(frame->GetActiveDocument(), house);
    EXPECT_EQ(FindView3d(house), frame->GetActiveView3d());
    if (CPoint2DBox* points = GetPoint2DBox()) points->ClickDlgButton(IDCANCEL);

    CArray<CFloor*> floors;
    house->GetFloors(floors);
    ASSERT_GT(floors.GetSize(), 0);
    const std::vector<CSmartWall*> walls = CSmartWall::WallsOf(floors[0]);
    ASSERT_EQ(walls.size(), 4u);
    for (CSmartWall* w : walls) {
        EXPECT_NE(w->m_JoinedWallBeg, nullptr);
        EXPECT_NE(w->m_JoinedWallEnd, nullptr);
    }
    panel->ClickDlgButton(IDOK);
    EXPECT_EQ(frame->GetActiveDocument(), house);
    for (const std::string& t : sink.texts) ADD_FAILURE() << t;
}

// Walls typed into the floor panel are taken back one wall per undo (the
// program's Undo command, as Ctrl+Z gives it), while the panel is open or
// after it closed: the walls left get back their free ends, and the slab and
// ceiling follow the walls that are left. Walls 300 thick and 2700 high; an
// open run mitred at its inner corners holds its axis length x 300 x 2700.
TEST_F(ArchitecturePalette, TypedWallsAreTakenBackOneWallPerUndo)
{
    struct Case {
        const char* name;
        std::vector<const char*> points;  // typed; a closing point ends the chain by itself
        bool closeFirst;                  // the panel is closed before the undos
        int undos;
        size_t walls;      // left after the undos
        double volume;     // of the walls left
        size_t slabs;      // once the panel is closed
        bool ceiling;
        // Typed after the undos, the chain left running (no Esc before them).
        std::vector<const char*> after = {};
    };
    const Case cases[] = {
        {"one wall, undone in the panel", {"0 0", "6000 0"}, false, 1, 0, 0.0, 0, false},
        {"two walls, the last undone in the panel", {"0 0", "6000 0", "6000 4000"}, false, 1, 1,
         6000.0 * 300 * 2700, 0, true},
        {"two walls, the last undone after closing", {"0 0", "6000 0", "6000 4000"}, true, 1, 1,
         6000.0 * 300 * 2700, 0, true},
        {"a room, its closing wall undone in the panel", {"0 0", "6000 0", "6000 4000", "0 4000", "0 0"}, false, 1,
         3, 16000.0 * 300 * 2700, 0, true},
        {"a room, its closing wall undone after closing", {"0 0", "6000 0", "6000 4000", "0 4000", "0 0"}, true, 1,
         3, 16000.0 * 300 * 2700, 0, true},
        {"a room, two walls undone after closing", {"0 0", "6000 0", "6000 4000", "0 4000", "0 0"}, true, 2, 2,
         10000.0 * 300 * 2700, 0, true},
        {"a room, every wall undone after closing", {"0 0", "6000 0", "6000 4000", "0 4000", "0 0"}, true, 4, 0,
         0.0, 0, false},
        // The undo ends the chain: the next point typed starts a new one,
        // whose wall ending on the first wall's start joins it there.
        {"undone while drawing, then drawn on", {"0 0", "6000 0", "6000 4000"}, false, 1, 2, 10000.0 * 300 * 2700, 0,
         true, {"0 4000", "0 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        MessageCapture sink;
        Page()->Press(CArchitectBox::IDC_WALL);
        CFloorBox* panel = GetFloorBox(doc);
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->GetWallBox(), nullptr);
        panel->GetWallBox()->SetDlgItemText(CWallBox::IDC_THICKNESS, "300");
        CFloor* floor = panel->GetCurrentFloor();
        ASSERT_NE(floor, nullptr);
        const int stepsBefore = doc->GetUndo()->GetNumSteps();
        CPoint2DBox* box = GetPoint2DBox();
        ASSERT_NE(box, nullptr);
        for (const char* p : c.points) {
            ASSERT_TRUE(box->IsWindowVisible()) << p;
            box->SetDlgItemText(CPoint2DBox::IDC_POINT_TEXT, p);
            box->ClickDlgButton(IDOK);
        }
        if (c.after.empty()) box->ClickDlgButton(IDCANCEL);
        const size_t drawn = c.points.size() - 1;
        ASSERT_EQ(CSmartWall::WallsOf(floor).size(), drawn);
        // One step per wall.
        EXPECT_EQ(doc->GetUndo()->GetNumSteps(), stepsBefore + static_cast<int>(drawn));
        if (c.closeFirst) {
            panel->ClickDlgButton(IDOK);
            EXPECT_EQ(GetSlabs(*floor, doc).size(), drawn == 4 ? 1u : 0u);
            EXPECT_NE(GetCeiling(*floor, doc), nullptr);
        }
        for (int i = 0; i < c.undos; ++i) app->GetMainFrame()->RunCommand(view3d::kCmdUndo);
        EXPECT_EQ(doc->GetUndo()->GetNumSteps(), stepsBefore + static_cast<int>(drawn) - c.undos);
        for (const char* p : c.after) {
            ASSERT_TRUE(box->IsWindowVisible()) << p;
            box->SetDlgItemText(CPoint2DBox::IDC_POINT_TEXT, p);
            box->ClickDlgButton(IDOK);
        }
        if (!c.after.empty()) box->ClickDlgButton(IDCANCEL);
        if (!c.closeFirst) panel->ClickDlgButton(IDOK);

        const std::vector<CSmartWall*> walls = CSmartWall::WallsOf(floor);
        ASSERT_EQ(walls.size(), c.walls);
        double volume = 0;
        for (CSmartWall* w : walls) {
            ASSERT_NE(w->GetSolid(), nullptr) << "a wall left without its solid";
            volume += w->GetSolid()->GetVolume(0.1);
            // Out of the panel, a wall put back shows no plan, axis or grips.
            EXPECT_EQ(w->m_PlanMode, 0);
            EXPECT_EQ(w->m_ShowAxis, 0);
        }
        EXPECT_NEAR(volume, c.volume, 1e-6 * c.volume + 1e-6);
        // No solid is left over: every solid of the storey is a wall's, a
        // slab or the ceiling.
        size_t solids = 0;
        for (int i = 0; i < floor->GetNumFigure(1); ++i)
            if (dynamic_cast<CSolid*>(floor->Get_Figure_by_index(i))) ++solids;
        const std::vector<CSolid*> slabs = GetSlabs(*floor, doc);
        CSolid* ceiling = GetCeiling(*floor, doc);
        EXPECT_EQ(slabs.size(), c.slabs);
        EXPECT_EQ(ceiling != nullptr, c.ceiling);
        EXPECT_EQ(solids, walls.size() + slabs.size() + (ceiling ? 1 : 0));
        for (const std::string& t : sink.texts) ADD_FAILURE() << t;
    }
}

// A save while the floor panel is still open: the panel ends its editing
// first, as its OK does, so the file holds the storey with its slabs and
// its ceiling shown again (the panel hides it while the walls are edited).
TEST_F(ArchitecturePalette, ASaveWithThePanelOpenFinishesTheEditFirst)
{
    MessageCapture sink;
    Page()->Press(CArchitectBox::IDC_WALL);
    CPoint2DBox* box = GetPoint2DBox();
    ASSERT_NE(box, nullptr);
    for (const char* p : {"0 0", "6000 0", "6000 4000", "0 4000", "0 0"}) {
        box->SetDlgItemText(CPoint2DBox::IDC_POINT_TEXT, p);
        box->ClickDlgButton(IDOK);
    }
    box->ClickDlgButton(IDCANCEL);
    CFloorBox* panel = GetFloorBox(doc);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->m_Active, 1);

    const std::string path = (dir / "open_panel.wrk").string();
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    EXPECT_EQ(panel->m_Active, 0);
    EXPECT_FALSE(panel->IsWindowVisible());

    auto* house = DynamicDowncast<CVexoDoc>(app->OpenDocumentFile(path.c_str()));
    PumpWaitingMessages();
    ASSERT_NE(house, nullptr);
    CArray<CFloor*> floors;
    house->GetFloors(floors);
    ASSERT_GT(floors.GetSize(), 0);
    EXPECT_EQ(CSmartWall::WallsOf(floors[0]).size(), 4u);
    CSolid* ceiling = GetCeiling(*floors[0], house);
    ASSERT_NE(ceiling, nullptr);
    EXPECT_FALSE(ceiling->IsHidden());
    EXPECT_EQ(GetSlabs(*floors[0], house).size(), 1u);
    for (const std::string& t : sink.texts) ADD_FAILURE() << t;
}

// The local coordinate system commands in the running program without a
// display: points typed into the point box, a pick in the 3D view, the menu
// entries, and undo putting the old system, the figures and the camera
// back. The view looks straight down Z with the client pixel (x, y) at the
// world point (x, 600 - y, 0).
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/DirectionBox.h"
#include "app/boxes/PointBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/document/LocalSystemCommands.h"
#include "curves/figures/linefig.h"
#include "document/undo.h"
#include "support/menu_ids.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

void ExpectPoint(const CPoint3d& p, const CPoint3d& want, const std::string& what)
{
    EXPECT_NEAR(p.x, want.x, 1e-9) << what;
    EXPECT_NEAR(p.y, want.y, 1e-9) << what;
    EXPECT_NEAR(p.z, want.z, 1e-9) << what;
}

struct System {
    CPoint3d o, X, Y, Z;
};

class LocalSystem : public AppViewTest {
protected:
    void TearDown() override
    {
        SetDistBoxScript(nullptr);
        AppViewTest::TearDown();
    }
    System Current()
    {
        System s;
        doc->GetSystemCoordAxes(s.o, s.X, s.Y, s.Z);
        return s;
    }
    void ExpectSystem(const System& want, const std::string& what)
    {
        const System s = Current();
        ExpectPoint(s.o, want.o, what + " origin");
        ExpectPoint(s.X, want.X, what + " X");
        ExpectPoint(s.Y, want.Y, what + " Y");
        ExpectPoint(s.Z, want.Z, what + " Z");
    }
    // The polyline's vertices in world coordinates.
    std::vector<CPoint3d> World(CLineFig* line)
    {
        const System s = Current();
        std::vector<CPoint3d> out;
        for (int i = 0; i < line->np(); ++i) {
            CPoint3d p = *line->CLinePoints::GetPoint(i);
            p.ToWorldAxes(s.o, s.X, s.Y, s.Z);
            out.push_back(p);
        }
        return out;
    }
    void ExpectVertices(CLineFig* line, const std::vector<CPoint3d>& want, const std::string& what)
    {
        ASSERT_EQ(line->np(), static_cast<int>(want.size()));
        for (int i = 0; i < line->np(); ++i) ExpectPoint(*line->CLinePoints::GetPoint(i), want[i], what + " vertex");
    }
    CMainFrame* Frame() { return app->GetMainFrame(); }
    int Steps() { return doc->GetUndo()->GetNumSteps(); }
};

const System kWorld{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

}  // namespace

// Three points make the system: origin at the first, X towards the second,
// the third on the XY side. The figures keep their world place, undo puts
// the system, the numbers of the figures and the camera back.
TEST_F(LocalSystem, ThreePointsSetTheSystemAndUndoMovesBack)
{
    CLineFig* line = AddLine({{0, 0, 0}, {100, 0, 0}, {100, 50, 0}});
    const std::vector<CPoint3d> world = World(line);
    double box[4];
    std::memcpy(box, view->m_ViewBox, sizeof box);
    const int steps = Steps();

    Frame()->SendCommand(cmd::kCSBy3Points);
    EXPECT_EQ(Status(), "Введите пожалуйста Точку Начала Системы Координат.");
    TypePoint("10 20 0");
    EXPECT_EQ(Status(), "Введите пожалуйста Точку на оси X.");
    TypePoint("10 120 0");
    EXPECT_EQ(Status(), "Введите пожалуйста Точку, определяющую плоскость XY.");
    TypePoint("0 20 0");

    ExpectSystem({{10, 20, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}, "new");
    ExpectVertices(line, {{-20, 10, 0}, {-20, -90, 0}, {30, -90, 0}}, "new");
    const std::vector<CPoint3d> after = World(line);
    for (size_t i = 0; i < world.size(); ++i) ExpectPoint(after[i], world[i], "world place");
    ASSERT_EQ(Steps(), steps + 1);
    EXPECT_EQ(doc->GetUndo()->GetStep(Steps() - 1)->m_Kind, UNDO_VIEW);
    EXPECT_EQ(doc->work_function, nullptr);  // no further point is asked
    // The view was fitted to the scene.
    EXPECT_NE(std::memcmp(box, view->m_ViewBox, sizeof box), 0);

    doc->GetUndo()->Undo();
    ExpectSystem(kWorld, "undone");
    ExpectVertices(line, {{0, 0, 0}, {100, 0, 0}, {100, 50, 0}}, "undone");
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(view->m_ViewBox[i], box[i]);
    EXPECT_EQ(Steps(), steps);
}

// The points of a second change are read in the system the first one made;
// Repeat runs the command again.
TEST_F(LocalSystem, PointsAreReadInTheCurrentSystem)
{
    AddLine({{0, 0, 0}, {100, 0, 0}});
    Frame()->SendCommand(cmd::kCSBy3Points);
    TypePoint("10 20 0");
    TypePoint("10 120 0");
    TypePoint("0 20 0");
    EXPECT_TRUE(doc->CanRepeat());
    doc->RunRepeat();
    // Local (0, 0, 0), (0, 1, 0) and (1, 0, 0) turn the system half about X.
    TypePoint("0 0 0");
    TypePoint("0 1 0");
    TypePoint("1 0 0");
    ExpectSystem({{10, 20, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}, "second");

    // The origin command keeps the axes and takes its point in them too.
    Frame()->SendCommand(cmd::kMoveCSOrigin);
    EXPECT_EQ(Status(), "Введите пожалуйста Точку Начала Системы Координат.");
    TypePoint("5 0 0");
    ExpectSystem({{5, 20, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}, "moved");
    doc->GetUndo()->Undo();
    ExpectSystem({{10, 20, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}, "move undone");
}

// Collinear points: the message, nothing changed, nothing recorded, and the
// command ends.
TEST_F(LocalSystem, CollinearPointsChangeNothing)
{
    CLineFig* line = AddLine({{0, 0, 0}, {100, 0, 0}});
    const int steps = Steps();
    Frame()->SendCommand(cmd::kCSBy3Points);
    TypePoint("0 0 0");
    TypePoint("10 10 10");
    MessageCapture sink;
    TypePoint("20 20 20");
    EXPECT_TRUE(sink.Saw("Точки совпадают или лежат на прямой."));
    SetMessageSink(nullptr);
    ExpectSystem(kWorld, "unchanged");
    ExpectVertices(line, {{0, 0, 0}, {100, 0, 0}}, "unchanged");
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(doc->work_function, nullptr);
}

// The object's frame becomes the system; "Абсолютная" goes back to the
// world with the figures where they were; each change is one undo step.
TEST_F(LocalSystem, ObjectSystemThenWorldSystem)
{
    CLineFig* line = AddLine({{100, 100, 0}, {300, 100, 0}});
    line->m_Origin = CPoint3d(100, 100, 0);
    line->m_AxisX = CPoint3d(0, 1, 0);
    line->m_AxisY = CPoint3d(-1, 0, 0);
    line->m_AxisZ = CPoint3d(0, 0, 1);
    const int steps = Steps();
    EXPECT_TRUE(Frame()->IsCommandEnabled(cmd::kObjectCS));

    Frame()->SendCommand(cmd::kObjectCS);
    EXPECT_EQ(Status(), "Укажите объект, пожалуйста.");
    // The line runs along pixel row 500.
    view->OnLButtonDown(MK_LBUTTON, CPoint(200, 501));
    view->OnLButtonUp(0, CPoint(200, 501));
    ExpectSystem({{100, 100, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}, "object");
    ExpectVertices(line, {{0, 0, 0}, {0, -200, 0}}, "object");
    EXPECT_EQ(doc->work_function, nullptr);

    Frame()->SendCommand(cmd::kWorldCS);
    ExpectSystem(kWorld, "world");
    ExpectVertices(line, {{100, 100, 0}, {300, 100, 0}}, "world");
    EXPECT_EQ(Steps(), steps + 2);
    doc->GetUndo()->Undo();
    ExpectSystem({{100, 100, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}, "world undone");
    doc->GetUndo()->Undo();
    ExpectSystem(kWorld, "object undone");
    ExpectVertices(line, {{100, 100, 0}, {300, 100, 0}}, "object undone");
}

// The display switch and the axis length.
TEST_F(LocalSystem, DisplaySwitchAndAxisLength)
{
    ASSERT_EQ(doc->m_ShowLocalCS, 1u);
    EXPECT_EQ(Frame()->GetCommandCheck(cmd::kShowLocalCS), 1);
    Frame()->SendCommand(cmd::kShowLocalCS);
    EXPECT_EQ(doc->m_ShowLocalCS, 0u);
    EXPECT_EQ(Frame()->GetCommandCheck(cmd::kShowLocalCS), 0);
    Frame()->SendCommand(cmd::kShowLocalCS);
    EXPECT_EQ(doc->m_ShowLocalCS, 1u);

    std::vector<std::string> shown;
    SetDistBoxScript([&shown](CDistBox& box) {
        shown.emplace_back(box.m_Text.GetString());
        box.m_Text = "2*40";
        return static_cast<INT_PTR>(IDOK);
    });
    Frame()->SendCommand(cmd::kAxisLength);
    EXPECT_DOUBLE_EQ(doc->m_LocalCS.Axes().m_LengthX, 80);
    EXPECT_DOUBLE_EQ(doc->m_LocalCS.Axes().m_LengthZ, 80);
    EXPECT_DOUBLE_EQ(doc->m_WorldCS.Axes().m_LengthY, 80);
    Frame()->SendCommand(cmd::kAxisLength);
    EXPECT_EQ(shown, (std::vector<std::string>{"50", "2*40"}));
}

// Every command of the system is an entry of the main menu.
TEST_F(LocalSystem, CommandsAreInTheMainMenu)
{
    const std::vector<UINT> ids = MenuCommandIds(128);
    ASSERT_FALSE(ids.empty());
    for (UINT id : {cmd::kCSBy3Points, cmd::kMoveCSOrigin, 32878u, cmd::kObjectCS, cmd::kWorldCS,
                    cmd::kShowLocalCS, cmd::kAxisLength}) {
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
        EXPECT_TRUE(Frame()->IsCommandEnabled(id) || id == cmd::kObjectCS) << id;
    }
}

// "Test MSK": into the document's system and back out of it leaves the
// figure where it was; each is one undo step.
TEST_F(LocalSystem, TestTransformsIntoAndOutOfTheSystemUndoEachOther)
{
    CLineFig* line = AddLine({{100, 100, 0}, {300, 100, 0}});
    doc->SetSystemCoord({10, 20, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    const std::vector<CPoint3d> start = {*line->CLinePoints::GetPoint(0), *line->CLinePoints::GetPoint(1)};
    int kind = 1;
    SetModalBoxScript([&kind](CDialog& box) -> INT_PTR {
        auto* test = dynamic_cast<CMskTest*>(&box);
        if (!test) return IDCANCEL;
        test->m_Kind = kind;
        return IDOK;
    });
    // A click on the middle of the line where it shows now.
    auto clickLine = [&] {
        const std::vector<CPoint3d> w = World(line);
        int x = 0, y = 0;
        view->WorldToScreen((w[0] + w[1]) * 0.5, x, y);
        Click(x, y);
    };
    const int steps = Steps();
    Frame()->SendCommand(cmd::kTestCS);
    EXPECT_EQ(Status(), "Укажите контур, пожалуйста");
    clickLine();
    EXPECT_EQ(Steps(), steps + 1);
    ExpectPoint(*line->CLinePoints::GetPoint(0), start[0] - CPoint3d(10, 20, 0), "into the system");
    kind = 0;
    Frame()->SendCommand(cmd::kTestCS);
    clickLine();
    EXPECT_EQ(Steps(), steps + 2);
    ExpectVertices(line, start, "out again");
    // Undo puts the kept copy back in the line's place.
    const CPartID part = line->m_PartID;
    const DWORD id = line->m_ID;
    doc->GetUndo()->Undo();
    auto* back = dynamic_cast<CLineFig*>(doc->GetFigure(part, id));
    ASSERT_NE(back, nullptr);
    ExpectPoint(*back->CLinePoints::GetPoint(0), start[0] - CPoint3d(10, 20, 0), "undone once");
    SetModalBoxScript(nullptr);
}

// The solid page's clone, fillet, parametric move and rotate, and insert
// commands driven as the user drives them: a press, clicks in the plan view
// and the input boxes.
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/DirectionBox.h"
#include "app/boxes/LineBox.h"
#include "app/boxes/RotateBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/solids/SolidCloneCommands.h"
#include "app/solids/SolidPage.h"
#include "document/paramfunc.h"
#include "document/undo.h"
#include "history/parametr.h"
#include "solids/clone.h"
#include "solids/solid.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

class SolidCloneCommands : public AppViewTest {
protected:
    void SetUp() override
    {
        AppViewTest::SetUp();
        CParametr* dx = doc->AddParam("dx", "100", nullptr, 0);
        CParametr* dy = doc->AddParam("dy", "60", nullptr, 0);
        CParametr* dz = doc->AddParam("dz", "40", nullptr, 0);
        block = new CSolid;
        CPoint3d corner(0, 0, 0);
        ASSERT_EQ(block->CreateBlock(&corner, dx, dy, dz, 0), 0);
        ASSERT_EQ(doc->AddFigure(block), 0);
    }
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        AppViewTest::TearDown();
    }
    CSolidPage* Page() { return dynamic_cast<CSolidPage*>(app->GetMainFrame()->m_wndTabBar.GetPage(3)); }
    std::vector<CSolid*> Solids()
    {
        std::vector<CSolid*> out;
        for (int i = 0; i < doc->GetNumFigure(0); ++i)
            if (auto* s = dynamic_cast<CSolid*>(doc->Get_Figure_by_index(i))) out.push_back(s);
        return out;
    }
    void Shift(const char* x, const char* y, const char* z)
    {
        CDirMoveBox* box = GetDirMoveBox();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->IsWindowVisible());
        box->SetDlgItemText(CDirMoveBox::IDC_LENGTH_X, x);
        box->SetDlgItemText(CDirMoveBox::IDC_LENGTH_Y, y);
        box->SetDlgItemText(CDirMoveBox::IDC_LENGTH_Z, z);
        box->ClickDlgButton(IDOK);
    }
    CBoundBox Box(CSolid* s)
    {
        CBoundBox b;
        s->GetBoundBox(b);
        return b;
    }
    CSolid* block = nullptr;
};

}  // namespace

TEST(SolidRotationText, DegreesMinutesSecondsWithTheSignOnTheFirstToken)
{
    const double minute = kPi / 180 / 60;
    struct Row {
        const char* text;
        double radians;
    };
    const Row rows[] = {
        {"90  0  0", kPi / 2}, {"-0 30 0", -30 * minute}, {"-10 30 0", -(10 * 60 + 30) * minute},
        {"0 30", 30 * minute}, {"45", kPi / 4},            {"", 0.0},
    };
    for (const Row& r : rows) EXPECT_NEAR(SolidRotationAngle(r.text), r.radians, 1e-12) << r.text;
}

TEST_F(SolidCloneCommands, CloneMovedOffItsSourceAndACloneOfTheCloneKeepsTheSource)
{
    const int steps = doc->GetUndo()->GetNumSteps();
    Page()->Press(1688);
    EXPECT_EQ(Status(), "Укажите, пожалуйста Тело.");
    Click(2, 590);  // next to the block's edge x = 0 at (2, 10) in the plan
    Shift("200", "0", "0");
    ASSERT_EQ(Solids().size(), 2u);
    auto* clone = dynamic_cast<CClone*>(Solids()[1]);
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->IsCloneOf(block));
    EXPECT_EQ(clone->m_Frame.m_Origin, CPoint3d(200, 0, 0));
    EXPECT_NEAR(Box(clone).XMin, 200, 1e-9);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);

    // Cloning the clone adds a copy of it with the same source.
    Page()->Press(1688);
    Click(202, 590);
    Shift("0", "100", "0");
    ASSERT_EQ(Solids().size(), 3u);
    auto* second = dynamic_cast<CClone*>(Solids()[2]);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->IsCloneOf(block));
    EXPECT_EQ(second->m_Frame.m_Origin, CPoint3d(200, 100, 0));

    // The source's size changes and its history runs: both clones follow.
    CParametr* dx = doc->GetParamByName(CPartID(), "dx");
    dx->SetExpression("150", doc->GetParamOwner(dx));
    ASSERT_EQ(block->Rebuild(1), 0);
    EXPECT_NEAR(Box(clone).XMax, 350, 1e-9);
    EXPECT_NEAR(Box(second).XMax, 350, 1e-9);

    // Undo takes the last clone away.
    doc->GetUndo()->Undo();
    EXPECT_EQ(Solids().size(), 2u);

    // A parametric move of the source carries the clone along; undoing it
    // puts an older copy of the source back, and the clone goes with it.
    Page()->Press(1030);
    Click(2, 590);
    Shift("0", "0", "30");
    EXPECT_NEAR(Box(clone).ZMin, 30, 1e-9);
    doc->GetUndo()->Undo();
    EXPECT_NEAR(Box(clone).ZMin, 0, 1e-9);
    EXPECT_NEAR(Box(clone).XMax, 350, 1e-9);

    // Turning a source with clones warns that the result may surprise.
    block = Solids()[0];
    block->Rotate(CPoint3d(0, 0, 0), CPoint3d(0, 0, 100), kPi / 2);
    EXPECT_EQ(Status(), "Манипуляции с телом, имеющим клоны может иметь непредсказуемый результат");
}

TEST_F(SolidCloneCommands, ParametricMoveRecordsAMoveStepAndReplaysIt)
{
    Page()->Press(1030);
    Click(2, 590);
    Shift("0", "0", "25");
    EXPECT_NEAR(Box(block).ZMin, 25, 1e-9);
    ASSERT_EQ(block->GetNumFunctions(), 2);
    auto* step = DynamicDowncast<CParamFunction>(block->GetFunction(1));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->m_Code, static_cast<DWORD>(kStepMove));
    // The history replays to the same place.
    ASSERT_EQ(block->Rebuild(1), 0);
    EXPECT_NEAR(Box(block).ZMin, 25, 1e-9);
    doc->GetUndo()->Undo();
    // Undo puts the kept copy in the solid's place.
    block = Solids()[0];
    EXPECT_NEAR(Box(block).ZMin, 0, 1e-9);
    EXPECT_EQ(block->GetNumFunctions(), 1);

    // With a selection the box opens at once and moves every selected solid.
    doc->m_Selection.AddFigure(block);
    Page()->Press(1030);
    Shift("10", "0", "0");
    EXPECT_NEAR(Box(block).XMin, 10, 1e-9);
    EXPECT_EQ(doc->GetNumSelection(), 0);
}

TEST_F(SolidCloneCommands, ParametricRotateByMinusThirtyMinutes)
{
    Page()->Press(1228);
    Click(2, 590);
    CLineBox* line = GetLineBox();
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->IsWindowVisible());
    line->SetDlgItemText(CLineBox::IDC_POINT1, "0 0 0");
    line->SetDlgItemText(CLineBox::IDC_POINT2, "0 0 100");
    line->ClickDlgButton(IDOK);
    CRotateBox* angle = GetRotateBox();
    ASSERT_NE(angle, nullptr);
    ASSERT_TRUE(angle->IsWindowVisible());
    angle->SetDlgItemText(CRotateBox::IDC_TEXT, "-0 30 0");
    angle->ClickDlgButton(IDOK);
    // Half a degree clockwise seen from above: the corner (100, 0) goes
    // below the x axis.
    const double a = -kPi / 360;
    EXPECT_NEAR(Box(block).YMin, 100 * std::sin(a), 1e-6);
    ASSERT_EQ(block->GetNumFunctions(), 2);
    auto* step = DynamicDowncast<CParamFunction>(block->GetFunction(1));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->m_Code, static_cast<DWORD>(kStepRotate));
    EXPECT_STREQ(GetSolidCloneMemory().angleText, "-0 30 0");
}

TEST_F(SolidCloneCommands, FilletRoundsTheEdgeUnderTheCursorWithOneUndoStep)
{
    const double before = block->GetVolume(0.1);
    const int steps = doc->GetUndo()->GetNumSteps();
    SetModalBoxScript([](CDialog& box) -> INT_PTR {
        box.SetDlgItemText(CValueBox::IDC_VALUE, "10");
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    Page()->Press(1748);
    Click(50, 599);  // on the edges along x at y = 0 in the plan
    ASSERT_EQ(block->GetSurfaceCount(), 7);
    ASSERT_EQ(block->GetNumFunctions(), 2);
    for (CSurface* f : block->m_Surface) f->BuildNet(0.01, 1);
    const double expected = (1 - kPi / 4) * 100 * 100;
    EXPECT_NEAR(before - block->GetVolume(0.01), expected, 0.03 * expected);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);
    doc->GetUndo()->Undo();
    CSolid* back = Solids()[0];
    EXPECT_EQ(back->GetSurfaceCount(), 6);
    EXPECT_EQ(back->GetNumFunctions(), 1);
}

TEST_F(SolidCloneCommands, RefusedFilletLeavesTheSolidAndTheUndoListAsTheyWere)
{
    MessageCapture sink;
    CParametr* d = doc->AddParam("d", "60", nullptr, 0);
    CParametr* h = doc->AddParam("h", "50", nullptr, 0);
    auto* cylinder = new CSolid;
    CPoint3d base(400, 300, 0);
    ASSERT_EQ(cylinder->CreateCylinder(&base, d, h, 0), 0);
    ASSERT_EQ(doc->AddFigure(cylinder), 0);
    const int steps = doc->GetUndo()->GetNumSteps();
    const int params = doc->GetNumParam(nullptr);
    SetModalBoxScript([](CDialog& box) -> INT_PTR {
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    Page()->Press(1748);
    // On the circle at 45 degrees: its top and bottom edges are closed.
    Click(421, 279);
    EXPECT_TRUE(sink.Saw("Невозможная геометрия"));
    EXPECT_EQ(cylinder->GetSurfaceCount(), 3);
    EXPECT_EQ(cylinder->GetNumFunctions(), 1);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps);
    // The radius parameter was made before the rounding was tried.
    EXPECT_EQ(doc->GetNumParam(nullptr), params + 1);
}

TEST_F(SolidCloneCommands, InsertOnlyPicks)
{
    const int steps = doc->GetUndo()->GetNumSteps();
    Page()->Press(1753);
    EXPECT_NE(doc->work_function, nullptr);
    Click(2, 590);
    EXPECT_EQ(doc->work_function, nullptr);
    EXPECT_EQ(Solids().size(), 1u);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps);
}

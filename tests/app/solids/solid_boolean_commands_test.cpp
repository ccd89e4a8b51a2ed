// The solid page's Boolean and cutting commands driven by clicks in the
// running program without a display: the plan view shows the world point
// (x, 600 - y) at client (x, y).
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/PlaneBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/solids/SolidBooleanCommands.h"
#include "app/solids/SolidPage.h"
#include "document/undo.h"
#include "history/parametr.h"
#include "solids/solid.h"
#include "solids/solid_faces.h"
#include "support/message_capture.h"
#include "surfaces/freesurf.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

namespace {

CParametr Param(const char* name, double value) { return CParametr(0, name, value, FormatString("%g", value)); }

class SolidBooleanCommands : public AppViewTest {
protected:
    std::vector<CSolid*> Solids()
    {
        std::vector<CSolid*> out;
        for (int i = 0; i < doc->GetNumFigure(0); ++i)
            if (auto* s = dynamic_cast<CSolid*>(doc->Get_Figure_by_index(i))) out.push_back(s);
        return out;
    }
    // Its sizes are parameters of the document, so its history replays.
    CSolid* AddBlock(double x, double y, double z, CPoint3d corner)
    {
        auto* s = new CSolid;
        CParametr* dx = doc->AddParam("bx", FormatString("%g", x).GetString(), nullptr, 0);
        CParametr* dy = doc->AddParam("by", FormatString("%g", y).GetString(), nullptr, 0);
        CParametr* dz = doc->AddParam("bz", FormatString("%g", z).GetString(), nullptr, 0);
        EXPECT_EQ(s->CreateBlock(&corner, dx, dy, dz, 0), 0);
        EXPECT_EQ(doc->AddFigure(s), 0);
        return s;
    }
    CSolid* AddCylinder(double d, double h, CPoint3d base)
    {
        auto* s = new CSolid;
        CParametr pd = Param("d", d), ph = Param("h", h);
        EXPECT_EQ(s->CreateCylinder(&base, &pd, &ph, 0), 0);
        EXPECT_EQ(doc->AddFigure(s), 0);
        return s;
    }
    void Press(UINT id)
    {
        auto* page = dynamic_cast<CSolidPage*>(app->GetMainFrame()->m_wndTabBar.GetPage(3));
        ASSERT_NE(page, nullptr);
        page->Press(id);
    }
};

}  // namespace

TEST_F(SolidBooleanCommands, SubtractIsOneUndoStepThatGivesBothSolidsBack)
{
    MessageCapture sink;
    // A block at x, y 100..200 and a cylinder through it about (150, 150).
    AddBlock(100, 100, 50, CPoint3d(100, 100, 0));
    AddCylinder(40, 100, CPoint3d(150, 150, -20));
    const int steps = doc->GetUndo()->GetNumSteps();
    Press(1032);
    Click(100, 420);  // the block's edge x = 100
    Click(170, 450);  // the cylinder's side at (170, 150)
    ASSERT_EQ(Solids().size(), 1u);
    CSolid* block = Solids()[0];
    ASSERT_EQ(block->Tessellate(0.01, 1), 0);
    const double hole = std::numbers::pi * 20 * 20 * 50;
    EXPECT_NEAR(block->GetVolume(0.01), 500000.0 - hole, 500.0);
    EXPECT_EQ(block->GetNumFunctions(), 2);
    EXPECT_EQ(block->m_Tools.size(), 1u);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);

    // One undo: the block as it was and the cylinder back.
    doc->GetUndo()->Undo();
    ASSERT_EQ(Solids().size(), 2u);
    double total = 0;
    for (CSolid* s : Solids()) total += s->GetVolume(0.01);
    EXPECT_NEAR(total, 500000.0 + std::numbers::pi * 20 * 20 * 100, 2000.0);

    // Repeat runs Subtract again on the restored pair; the subtracted block
    // rebuilds from its history with its kept tool.
    doc->RunRepeat();
    Click(100, 420);
    Click(170, 450);
    ASSERT_EQ(Solids().size(), 1u);
    block = Solids()[0];
    EXPECT_EQ(block->UpdateFunction(nullptr), 0) << (sink.texts.empty() ? "" : sink.texts.back());
    ASSERT_EQ(block->Tessellate(0.01, 1), 0);
    EXPECT_NEAR(block->GetVolume(0.01), 500000.0 - hole, 500.0);
}

TEST_F(SolidBooleanCommands, AFailedSubtractLeavesNoUndoStepAndBothSolids)
{
    MessageCapture sink;
    AddBlock(100, 100, 50, CPoint3d(100, 100, 0));
    // A mesh solid cannot be subtracted.
    auto* mesh = new CSolid;
    mesh->MakeCellBox(50, 50, 50);
    ASSERT_EQ(doc->AddFigure(mesh), 0);
    const int steps = doc->GetUndo()->GetNumSteps();
    Press(1032);
    Click(100, 420);
    Click(50, 575);  // the mesh box's edge x = 50
    EXPECT_TRUE(sink.Saw("Булевские операции только"));
    EXPECT_EQ(Solids().size(), 2u);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps);
    EXPECT_NEAR(Solids()[0]->GetVolume(0.1), 500000.0, 1e-3);
}

TEST_F(SolidBooleanCommands, TrimByAPlaneKeepsTheClickedSide)
{
    MessageCapture sink;
    CSolid* block = AddBlock(100, 100, 50, CPoint3d(100, 100, 0));
    const int steps = doc->GetUndo()->GetNumSteps();
    Press(1490);
    Click(100, 420);  // selects the block; the plane box opens
    CPlaneBox* box = GetPlaneBox();
    ASSERT_NE(box, nullptr);
    box->SetDlgItemText(CPlaneBox::IDC_COEFFICIENTS, "1 0 0 -150");
    box->ClickDlgButton(IDOK);
    ASSERT_FALSE(sink.statuses.empty());
    EXPECT_EQ(sink.statuses.back(), "Input point to keep, please!");
    Click(100, 500);  // the corner (100, 100): x < 150 stays
    EXPECT_NEAR(block->GetVolume(0.1), 250000.0, 1.0) << sink.texts.size();
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);
    doc->GetUndo()->Undo();
    ASSERT_EQ(Solids().size(), 1u);
    EXPECT_NEAR(Solids()[0]->GetVolume(0.1), 500000.0, 1e-3);
}

TEST_F(SolidBooleanCommands, CutBySketchAndTrimBySurfaceEachOneUndoStep)
{
    MessageCapture sink;
    CSolid* block = AddBlock(100, 100, 50, CPoint3d(100, 100, 0));
    // A 40 x 20 rectangle at (130..170, 140..160) under the block.
    AddLine({CPoint3d(130, 140, 0), CPoint3d(170, 140, 0), CPoint3d(170, 160, 0), CPoint3d(130, 160, 0),
             CPoint3d(130, 140, 0)});
    const int steps = doc->GetUndo()->GetNumSteps();
    int boxes = 0;
    SetModalBoxScript([&boxes](CDialog& box) -> INT_PTR {
        ++boxes;
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    Press(1716);
    Click(100, 420);  // the block's edge x = 100
    Click(150, 460);  // the rectangle's side y = 140
    SetModalBoxScript(nullptr);
    EXPECT_EQ(boxes, 1);
    ASSERT_EQ(block->Tessellate(0.05, 1), 0);
    EXPECT_NEAR(block->GetVolume(0.05), 500000.0 - 40000.0, 50.0) << (sink.texts.empty() ? "" : sink.texts.back());
    EXPECT_EQ(block->GetNumFunctions(), 2);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);
    doc->GetUndo()->Undo();
    ASSERT_EQ(Solids().size(), 1u);
    block = Solids()[0];
    EXPECT_NEAR(block->GetVolume(0.1), 500000.0, 1e-3);

    // A free sheet standing at x = 130, facing +x: the part beyond it goes.
    CSurface sheet;
    ASSERT_EQ(MakeStripFace(sheet, CPoint3d(130, 80, -10), CPoint3d(130, 220, -10), CPoint3d(0, 0, 1), 70), 0);
    SSurfacePoint at;
    ASSERT_EQ(sheet.EvaluateFull(1, 1, at, 3), 0);
    if (at.N.x < 0) sheet.FlipNormals();
    auto* free = new CFreeSurface(sheet);
    ASSERT_EQ(doc->AddFigure(free), 0);
    const int before = doc->GetUndo()->GetNumSteps();
    Press(1615);
    Click(200, 420);  // the block's edge x = 200
    Click(130, 390);  // the sheet, seen edge on at x = 130
    EXPECT_NEAR(block->GetVolume(0.1), 30.0 * 100 * 50, 1.0) << (sink.texts.empty() ? "" : sink.texts.back());
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), before + 1);
}

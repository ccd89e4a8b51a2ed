// The solid history editor: listing steps, highlighting a step's faces,
// deleting steps on OK as one undo step (a Boolean step's tool comes back),
// and Cancel keeping every step; a step edited from the list is one undo
// step on OK and is put back on Cancel.
#include "app/boxes/ValueBoxes.h"
#include "app/solids/SolidBoxes.h"
#include "app/solids/SolidEditBox.h"
#include "app/document/ProjectManager.h"
#include "document/paramfunc.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "solids/solid.h"
#include "support/message_capture.h"
#include "view3d_window/app_view_fixture.h"

#include <gtest/gtest.h>

namespace {

class SolidEditor : public AppViewTest {
protected:
    void SetUp() override
    {
        AppViewTest::SetUp();
        SetMessageSink(&capture);
        CParametr* dx = doc->AddParam("bx", "100", nullptr, 0);
        CParametr* dy = doc->AddParam("by", "50", nullptr, 0);
        CParametr* dz = doc->AddParam("bz", "30", nullptr, 0);
        auto* s = new CSolid;
        CPoint3d corner(0, 0, 0);
        ASSERT_EQ(s->CreateBlock(&corner, dx, dy, dz, 0), 0);
        ASSERT_EQ(doc->AddFigure(s, 1), 0);
        solid = s;
        solid->MoveAndRecord(CPoint3d(1, 0, 0), 500);
        ASSERT_EQ(solid->GetNumFunctions(), 2);
    }
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        SolidEditBox().OnCancel();
        AppViewTest::TearDown();
    }
    double MaxX()
    {
        CBoundBox box;
        solid->GetBoundBox(box);
        return box.XMax;
    }
    // The solid as the document has it now (an undo or a cancelled edit
    // puts a copy in its place).
    void FindSolidAgain(const CSelectPrim& ref)
    {
        solid = dynamic_cast<CSolid*>(doc->GetFigureOfPrim(&ref));
        ASSERT_NE(solid, nullptr);
    }
    double MinX()
    {
        CBoundBox box;
        solid->GetBoundBox(box);
        return box.XMin;
    }
    std::vector<std::string> Lines()
    {
        std::vector<std::string> out;
        for (CParamFunction* s : SolidEditBox().ListedSteps()) out.emplace_back(s->GetName());
        return out;
    }
    MessageCapture capture;
    CSolid* solid = nullptr;
};

TEST_F(SolidEditor, ListsStepsAndHighlightsTheFacesOfTheSelectedOne)
{
    CSolidEditBox& box = SolidEditBox();
    solid->EditProperties();
    EXPECT_TRUE(box.IsWindowVisible());
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Block", "Move"}));
    box.SelectLine(0);
    int highlighted = 0;
    for (int i = 0; i < solid->GetSurfaceCount(); ++i) highlighted += solid->GetSurface(i)->m_RenderMode == 4;
    EXPECT_EQ(highlighted, solid->GetSurfaceCount()) << "the block step made every face";
    // The move made no faces: selecting it highlights nothing.
    box.SelectLine(1);
    for (int i = 0; i < solid->GetSurfaceCount(); ++i) EXPECT_NE(solid->GetSurface(i)->m_RenderMode, 4);
}

TEST_F(SolidEditor, CancelKeepsDeletedStepsAndOkDeletesThemAsOneUndoStep)
{
    CSolidEditBox& box = SolidEditBox();
    EXPECT_NEAR(MinX(), 500.0, 1e-6);
    box.ShowForSolid(solid);
    box.SelectLine(1);
    box.OnButton(CSolidEditBox::IDC_DELETE_STEP);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Block"}));
    EXPECT_EQ(solid->GetNumFunctions(), 2) << "nothing changes before OK";
    box.OnCancel();
    EXPECT_EQ(solid->GetNumFunctions(), 2);
    const int undoBefore = doc->GetUndo()->GetNumSteps();

    box.ShowForSolid(solid);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Block", "Move"})) << "Cancel put the step back";
    box.SelectLine(1);
    box.OnButton(CSolidEditBox::IDC_DELETE_STEP);
    box.OnOK();
    EXPECT_EQ(solid->GetNumFunctions(), 1);
    EXPECT_NEAR(MinX(), 0.0, 1e-6) << "OK rebuilt the solid without the move";
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), undoBefore + 1);

    const CSelectPrim solidRef(solid);
    doc->GetUndo()->Undo();
    auto* back = dynamic_cast<CSolid*>(doc->GetFigureOfPrim(&solidRef));
    ASSERT_NE(back, nullptr);
    solid = back;
    EXPECT_EQ(solid->GetNumFunctions(), 2);
    EXPECT_NEAR(MinX(), 500.0, 1e-6);
}

// The project manager, open beside the editor, lists the solid's steps as
// they are after OK: a deleted step's line goes with it.
TEST_F(SolidEditor, TheProjectTreeShowsTheStepsLeftAfterOk)
{
    app->GetMainFrame()->SendCommand(cmd::kProjectManager);
    CPartManager* manager = GetPartManager(doc, false);
    ASSERT_NE(manager, nullptr);
    if (!manager->m_ShowFigures) manager->ClickDlgButton(CPartManager::IDC_SHOW_FIGURES);
    // The names of the step lines under the solid's line.
    auto stepLines = [&]() {
        std::vector<std::string> names;
        CTreeCtrl& t = manager->m_Tree;
        for (HTREEITEM item = t.GetRootItem(); item; item = t.GetNextSiblingItem(item)) {
            if (reinterpret_cast<CObject*>(t.GetItemData(item)) != solid) continue;
            for (HTREEITEM c = t.GetChildItem(item); c; c = t.GetNextSiblingItem(c)) names.emplace_back(t.GetItemText(c).GetString());
        }
        return names;
    };
    ASSERT_EQ(stepLines().size(), 2u);
    CSolidEditBox& box = SolidEditBox();
    box.ShowForSolid(solid);
    box.SelectLine(1);
    box.OnButton(CSolidEditBox::IDC_DELETE_STEP);
    box.OnOK();
    ASSERT_EQ(solid->GetNumFunctions(), 1);
    EXPECT_EQ(stepLines().size(), 1u);
}

TEST_F(SolidEditor, DeletingABooleanStepGivesItsToolBack)
{
    // A subtract step naming a tool the solid keeps.
    auto* tool = new CSolid;
    CParametr* d = doc->AddParam("td", "10", nullptr, 0);
    CParametr* h = doc->AddParam("th", "40", nullptr, 0);
    CPoint3d base(50, 25, -5);
    ASSERT_EQ(tool->CreateCylinder(&base, d, h, 0), 0);
    tool->m_ID = 4242;
    solid->m_Tools.push_back(tool);
    auto* step = new CParamFunction(kStepSubtract);
    ASSERT_EQ(step->SetParamData(new CParamData), 0);
    CSelectPrim toolRef;
    toolRef.SetFigure(tool->m_ID, CPartID());
    ASSERT_EQ(step->AddSource(toolRef), 0);
    ASSERT_EQ(solid->AddParamFunction(step), 0);
    const int figures = doc->GetNumFigure(0);

    CSolidEditBox& box = SolidEditBox();
    box.ShowForSolid(solid);
    box.SelectLine(2);
    box.OnButton(CSolidEditBox::IDC_DELETE_STEP);
    box.OnOK();
    EXPECT_EQ(doc->GetNumFigure(0), figures + 1);
    EXPECT_EQ(doc->GetFigureOfPrim(&toolRef), tool);
    EXPECT_TRUE(solid->m_Tools.empty());

    // Undo takes the tool out of the document again and gives the solid
    // its step and a tool to replay it with.
    const CSelectPrim solidRef(solid);
    doc->GetUndo()->Undo();
    EXPECT_EQ(doc->GetNumFigure(0), figures);
    auto* back = dynamic_cast<CSolid*>(doc->GetFigureOfPrim(&solidRef));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetNumFunctions(), 3);
    ASSERT_EQ(back->m_Tools.size(), 1u);
    EXPECT_EQ(back->m_Tools[0]->m_ID, 4242u);
}

// A double click on the block step edits its X size in the block's dialog;
// the solid follows on OK. OK is one undo step that brings back both the
// solid and the parameter; Cancel puts them back at once.
TEST_F(SolidEditor, AnEditedStepIsOneUndoStepOnOkAndPutBackOnCancel)
{
    const struct {
        UINT closeWith;
        double maxXAfterClose;  // the block 0..bx moved by 500
        int newUndoSteps;
    } cases[] = {
        {IDOK, 700.0, 1},
        {IDCANCEL, 600.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.closeWith == IDOK ? "OK" : "Cancel");
        const CSelectPrim ref(solid);
        const int undoBefore = doc->GetUndo()->GetNumSteps();
        ASSERT_NEAR(MaxX(), 600.0, 1e-6);
        bool asked = false;
        SetModalBoxScript([&asked](CDialog& box) -> INT_PTR {
            asked = box.HasControl(CBlockBox::IDC_X);
            box.SetDlgItemText(CBlockBox::IDC_X, "200");
            box.ClickDlgButton(IDOK);
            return box.m_nModalResult;
        });
        CSolidEditBox& box = SolidEditBox();
        box.ShowForSolid(solid);
        box.SelectLine(0);
        box.OnListDblClk(CSolidEditBox::IDC_STEPS);
        EXPECT_TRUE(asked);
        EXPECT_DOUBLE_EQ(doc->GetParamByName(CPartID(), "bx")->m_Value, 200.0);
        if (c.closeWith == IDOK) box.OnOK();
        else box.OnCancel();
        FindSolidAgain(ref);
        EXPECT_NEAR(MaxX(), c.maxXAfterClose, 1e-6);
        EXPECT_EQ(doc->GetUndo()->GetNumSteps(), undoBefore + c.newUndoSteps);
        if (c.newUndoSteps) {
            // One Ctrl+Z takes back exactly the edit: the move stays.
            doc->GetUndo()->Undo();
            FindSolidAgain(ref);
            EXPECT_EQ(doc->GetUndo()->GetNumSteps(), undoBefore);
            EXPECT_EQ(solid->GetNumFunctions(), 2);
        }
        EXPECT_NEAR(MaxX(), 600.0, 1e-6);
        EXPECT_NEAR(MinX(), 500.0, 1e-6);
        EXPECT_DOUBLE_EQ(doc->GetParamByName(CPartID(), "bx")->m_Value, 100.0);
        // The solid put back is shown as before, not with the faces the
        // editor highlighted.
        for (int i = 0; i < solid->GetSurfaceCount(); ++i) EXPECT_NE(solid->GetSurface(i)->m_RenderMode, 4);
        // A rebuild from the parameters gives the same solid.
        solid->Rebuild(1);
        EXPECT_NEAR(MaxX(), 600.0, 1e-6);
    }
}

}  // namespace

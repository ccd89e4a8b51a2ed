// The dialogs of construction-step records in the running program without a
// display: steps listed under their figure in the project manager, a double
// click on a move step editing it in the direction-and-distance box, records
// whose dialog is not there yet saying so, and the conic and fillet records
// edited through the distance box.
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/DirectionBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/document/ParamDataBoxes.h"
#include "app/document/ProjectManager.h"
#include "curves/figures/linefig.h"
#include "document/group.h"
#include "document/paramfunc.h"
#include "history/parametr.h"
#include "solids/paramdata.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class StepDialogs : public AppViewTest {
protected:
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        SetDistBoxScript(nullptr);
        AppViewTest::TearDown();
    }
    CMainFrame* Frame() { return app->GetMainFrame(); }
    CPartManager* Manager() { return GetPartManager(doc, false); }
    // A group holding one line, with the given steps of its own.
    CGroup* GroupWithSteps(std::initializer_list<CParamFunction*> steps)
    {
        CLineFig* line = AddLine({{0, 0, 0}, {10, 0, 0}});
        auto* group = new CGroup;
        group->m_pDoc = doc;
        EXPECT_EQ(group->AddFigure(line), 0);
        EXPECT_EQ(doc->AddFigure(group, 0), 0);
        group->m_Name = "Группа";
        // The group's own list: CGroup::AddParamFunction hands steps to its
        // members instead.
        for (CParamFunction* s : steps) group->CFigure::AddParamFunction(s);
        return group;
    }
    // The children of the tree item with that text, as texts.
    std::vector<std::string> ChildrenOf(const char* text, HTREEITEM* found = nullptr)
    {
        CTreeCtrl& t = Manager()->m_Tree;
        HTREEITEM hit = nullptr;
        auto walk = [&](const auto& self, HTREEITEM item) -> void {
            for (; item && !hit; item = t.GetNextSiblingItem(item)) {
                if (t.GetItemText(item) == text) hit = item;
                else self(self, t.GetChildItem(item));
            }
        };
        walk(walk, t.GetRootItem());
        std::vector<std::string> out;
        if (found) *found = hit;
        if (!hit) return out;
        for (HTREEITEM c = t.GetChildItem(hit); c; c = t.GetNextSiblingItem(c)) out.push_back(t.GetItemText(c).GetString());
        return out;
    }
    void OpenTreeWithFigures()
    {
        Frame()->SendCommand(cmd::kProjectManager);
        ASSERT_NE(Manager(), nullptr);
        if (!Manager()->m_ShowFigures) Manager()->ClickDlgButton(CPartManager::IDC_SHOW_FIGURES);
    }
    // Selects the n-th child of the item and double-clicks it.
    void DoubleClickChild(const char* parent, int n)
    {
        HTREEITEM item = nullptr;
        ChildrenOf(parent, &item);
        ASSERT_NE(item, nullptr);
        CTreeCtrl& t = Manager()->m_Tree;
        HTREEITEM child = t.GetChildItem(item);
        for (int i = 0; i < n && child; ++i) child = t.GetNextSiblingItem(child);
        ASSERT_NE(child, nullptr);
        t.SelectItem(child);
        Manager()->OnTreeSelChanged(child);
        Manager()->OnTreeDblClk();
    }
};

CParamFunction* MoveStep(const CPoint3d& dir, double t)
{
    auto* s = new CParamFunction(kStepMove);
    s->m_Data->m_Direction = dir;
    s->m_Data->m_Distance = t;
    return s;
}

}  // namespace

TEST_F(StepDialogs, StepsAreListedUnderTheirFigureAndAMoveIsEditedByDoubleClick)
{
    CParamFunction* move = MoveStep(CPoint3d(1, 0, 0), 25.0);
    auto* block = new CParamFunction(kStepBlock);
    block->SetParamData(new CParamDataBlock(CPoint3d(0, 0, 0), 1, 2, 3));
    GroupWithSteps({move, block});
    OpenTreeWithFigures();
    EXPECT_EQ(ChildrenOf("Группа"), (std::vector<std::string>{"Move", "Block"}));

    std::vector<UINT> opened;
    std::vector<std::string> shown;
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        opened.push_back(box.GetTemplateId());
        shown.push_back(box.GetDlgItemText(CDirDistBox::IDC_DIRECTION).GetString());
        shown.push_back(box.GetDlgItemText(CDirDistBox::IDC_DISTANCE).GetString());
        box.SetDlgItemText(CDirDistBox::IDC_DIRECTION, "0 0");
        box.SetDlgItemText(CDirDistBox::IDC_DISTANCE, "12,5");
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    DoubleClickChild("Группа", 0);
    ASSERT_EQ(opened, std::vector<UINT>{CDirDistBox::IDD});
    EXPECT_EQ(shown[0], "1.000000 0.000000 0.000000");
    EXPECT_EQ(shown[1], "  25.00");
    EXPECT_EQ(move->m_Data->m_Direction, CPoint3d(0, 0, 0));
    EXPECT_EQ(move->m_Data->m_Distance, 12.5);

    // Cancel leaves the record as it is.
    SetModalBoxScript([](CDialog& box) -> INT_PTR {
        box.SetDlgItemText(CDirDistBox::IDC_DISTANCE, "99");
        box.ClickDlgButton(IDCANCEL);
        return box.m_nModalResult;
    });
    DoubleClickChild("Группа", 0);
    EXPECT_EQ(move->m_Data->m_Distance, 12.5);

    // A record whose dialog the program has not got yet says so.
    MessageCapture messages;
    opened.clear();
    DoubleClickChild("Группа", 1);
    EXPECT_TRUE(messages.Saw("Block")) << (messages.texts.empty() ? "" : messages.texts[0]);
    EXPECT_TRUE(opened.empty());
}

TEST_F(StepDialogs, ConicShapesAndFilletRadiusThroughTheDistanceBox)
{
    CLineFig* owner = AddLine({{0, 0, 0}, {5, 0, 0}});
    auto* conicStep = new CParamFunction(kStepConic2);
    auto* conic = new CParamDataConic;
    conic->m_Shape1 = 0.2;
    conic->m_Shape2 = 0.4;
    conicStep->SetParamData(conic);
    owner->AddParamFunction(conicStep);

    std::string shown;
    SetDistBoxScript([&](CDistBox& box) -> INT_PTR {
        shown = box.m_Text.GetString();
        box.m_Text = "0.5";
        return IDOK;
    });
    EXPECT_EQ(conicStep->EditData(), 0);
    EXPECT_EQ(shown, " 0.200  0.400");
    EXPECT_EQ(conic->m_Shape1, 0.5);
    EXPECT_EQ(conic->m_Shape2, 0.5);

    CParametr* r = doc->AddParam("r", "4", nullptr, 0);
    ASSERT_NE(r, nullptr);
    doc->AddParam("k", "3", nullptr, 0);
    auto* filletStep = new CParamFunction(kStepFillet);
    auto* fillet = new CParamDataFillet(CSelectPrim(owner), r->m_Id);
    filletStep->SetParamData(fillet);
    owner->AddParamFunction(filletStep);
    SetDistBoxScript([&](CDistBox& box) -> INT_PTR {
        shown = box.m_Text.GetString();
        box.m_Text = "k*2";
        return IDOK;
    });
    EXPECT_EQ(filletStep->EditData(), 0);
    EXPECT_EQ(shown, "  4.0");
    EXPECT_EQ(r->GetExpression(), "k*2");
    EXPECT_EQ(r->m_Value, 6.0);
    EXPECT_EQ(r->m_Changed, 1);

    // The radius parameter gone: nothing to edit, and it says why.
    MessageCapture messages;
    fillet->m_IdRadius = 999;
    EXPECT_EQ(filletStep->EditData(), 1);
    EXPECT_FALSE(messages.texts.empty());
}

// A step recorded on a group goes to its members; the tree shows those
// members under the group, each with its steps.
TEST_F(StepDialogs, GroupMembersWithStepsAreListedUnderTheGroup)
{
    CGroup* group = GroupWithSteps({});
    ASSERT_EQ(group->AddParamFunction(MoveStep(CPoint3d(0, 1, 0), 7.0)), 0);
    CFigure* member = group->GetElement(0);
    ASSERT_NE(member, nullptr);
    ASSERT_EQ(member->GetNumFunctions(), 1);
    OpenTreeWithFigures();
    const std::string memberText =
        member->m_Name.IsEmpty() ? "ID=" + std::to_string(member->m_ID) : std::string(member->m_Name.GetString());
    EXPECT_EQ(ChildrenOf("Группа"), std::vector<std::string>{memberText});
    EXPECT_EQ(ChildrenOf(memberText.c_str()), std::vector<std::string>{"Move"});
}

// "Ввести 2 Точки" closes the box and adds the shift between two typed
// points to the move; the step is looked up again when the points are in,
// so a figure deleted meanwhile is reported, not written through.
TEST_F(StepDialogs, TwoPointsAddTheirShiftToTheRecordedMove)
{
    CParamFunction* move = MoveStep(CPoint3d(1, 0, 0), 25.0);
    CGroup* group = GroupWithSteps({move});
    OpenTreeWithFigures();
    SetModalBoxScript([](CDialog& box) -> INT_PTR {
        box.ClickDlgButton(CDirDistBox::IDC_TWO_POINTS);
        return box.m_nModalResult;
    });
    DoubleClickChild("Группа", 0);
    TypePoint("0 0 0");
    TypePoint("0 30 0");
    EXPECT_NEAR(move->m_Data->m_Distance, std::sqrt(25.0 * 25.0 + 30.0 * 30.0), 1e-9);
    EXPECT_NEAR(move->m_Data->m_Direction.x * move->m_Data->m_Distance, 25.0, 1e-9);
    EXPECT_NEAR(move->m_Data->m_Direction.y * move->m_Data->m_Distance, 30.0, 1e-9);

    MessageCapture messages;
    DoubleClickChild("Группа", 0);
    TypePoint("0 0 0");
    doc->DeleteFigure(group);
    TypePoint("5 0 0");
    EXPECT_TRUE(messages.Saw("Шаг перемещения больше не существует"));
}

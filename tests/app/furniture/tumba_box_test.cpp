// The palette's "Tumba" in the running program without a display: both
// dialogs against their templates, a drawer list entered through the
// drawer dialog, "Удалить" without a selection, and the cabinet built from
// the list as one undo step that takes it all back.
#include "view3d_window/app_view_fixture.h"

#include "app/architecture/ArchitectBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/furniture/TumbaBox.h"
#include "document/undo.h"
#include "furniture/assembled.h"
#include "history/parametr.h"
#include "solids/solid.h"
#include "support/dialog_templates.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TumbaButton : public AppViewTest {
protected:
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        DropTumbaBox();
        AppViewTest::TearDown();
    }
    CArchitectBox* Page() { return dynamic_cast<CArchitectBox*>(app->GetMainFrame()->m_wndTabBar.GetPage(0)); }
    CAssembled* LastCarcass()
    {
        for (int i = doc->GetNumFigure(0) - 1; i >= 0; --i)
            if (auto* a = dynamic_cast<CAssembled*>(doc->Get_Figure_by_index(i))) return a;
        return nullptr;
    }
};

std::vector<std::string> Lines(CDialog& box)
{
    std::vector<std::string> out;
    if (auto* list = dynamic_cast<CListBox*>(box.GetDlgItem(CTumbaBox::IDC_LIST)))
        for (int i = 0; i < list->GetCount(); ++i) out.push_back(list->GetText(i).GetString());
    return out;
}

}  // namespace

TEST_F(TumbaButton, DialogsMatchTheirTemplates)
{
    CTumbaBox box;
    ExpectMatchesTemplate(box, "Шкаф с ящиками", {1127, 1427, 1238, 1708, 1898, 1902, 1895, 1889, 1344});
    CDrawerBox drawer;
    ExpectMatchesTemplate(drawer, "Ящик", {1892, 1893, 1894, 1890, 1891});
}

TEST_F(TumbaButton, DrawersEnteredInTheListBuildACabinetAsOneUndoStep)
{
    // The drawer dialog answers these heights in turn; "abc" is no number.
    const char* heights[] = {"200", "200", "300", "abc"};
    int asked = 0;
    std::vector<std::string> listed, afterDelete, afterRemoving;
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        if (box.GetTemplateId() == CDrawerBox::IDD) {
            box.SetDlgItemText(CDrawerBox::IDC_HEIGHT, heights[asked++]);
            box.ClickDlgButton(IDOK);
            return box.m_nModalResult;
        }
        for (int i = 0; i < 4; ++i) box.ClickDlgButton(CTumbaBox::IDC_ADD);
        listed = Lines(box);
        // Without a selected line "Удалить" does nothing.
        box.ClickDlgButton(CTumbaBox::IDC_DELETE);
        afterDelete = Lines(box);
        // The last line selected and removed.
        if (auto* list = dynamic_cast<CListBox*>(box.GetDlgItem(CTumbaBox::IDC_LIST))) list->SetCurSel(3);
        box.ClickDlgButton(CTumbaBox::IDC_DELETE);
        afterRemoving = Lines(box);
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    const int solids = doc->CountSolids();
    const int steps = doc->GetUndo()->GetNumSteps();
    Page()->Press(CArchitectBox::IDC_TUMBA);
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(listed, (std::vector<std::string>{" 200.00 ", " 200.00 ", " 300.00 ", "   0.00 "}));
    EXPECT_EQ(afterDelete, listed);
    EXPECT_EQ(afterRemoving, (std::vector<std::string>{" 200.00 ", " 200.00 ", " 300.00 "}));

    CAssembled* carcass = LastCarcass();
    ASSERT_NE(carcass, nullptr);
    // Five boards, three drawers, four legs.
    EXPECT_EQ(carcass->GetNumElements(), 12);
    // Each drawer: bottom, two sides, back, front, handle; the carcass: five
    // boards; the legs: four.
    EXPECT_GT(doc->CountSolids(), solids + 5 + 4);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);
    doc->GetUndo()->Undo();
    EXPECT_EQ(doc->CountSolids(), solids);
    EXPECT_EQ(LastCarcass(), nullptr);
}

// Drawers that stand higher than the room between the bottom and the top
// board are refused on OK with a message and the dialog stays; a carcass
// high enough then takes them. 700 + 1 + 63 fills the 764 inside an 800
// carcass exactly, one millimetre more does not fit.
TEST_F(TumbaButton, DrawersThatDoNotFitTheCarcassAreRefused)
{
    struct Case {
        const char* second;
        const char* height;
        bool refused;
    };
    for (const Case& c : {Case{"63", "800", false}, Case{"64", "800", true}, Case{"700", "2*700+37", false}}) {
        SCOPED_TRACE(std::string(c.second) + " in " + c.height);
        DropTumbaBox();
        MessageCapture sink;
        const char* heights[] = {"700", c.second};
        int asked = 0;
        bool stayed = false;
        SetModalBoxScript([&](CDialog& box) -> INT_PTR {
            if (box.GetTemplateId() == CDrawerBox::IDD) {
                box.SetDlgItemText(CDrawerBox::IDC_HEIGHT, heights[asked++]);
                box.ClickDlgButton(IDOK);
                return box.m_nModalResult;
            }
            for (int i = 0; i < 2; ++i) box.ClickDlgButton(CTumbaBox::IDC_ADD);
            box.SetDlgItemText(CTumbaBox::IDC_HEIGHT, c.height);
            box.ClickDlgButton(IDOK);
            stayed = box.m_nModalResult != IDOK;
            return stayed ? IDCANCEL : box.m_nModalResult;
        });
        CAssembled* before = LastCarcass();
        Page()->Press(CArchitectBox::IDC_TUMBA);
        EXPECT_EQ(stayed, c.refused);
        EXPECT_EQ(sink.Saw("Ящики не помещаются в корпус"), c.refused);
        EXPECT_EQ(LastCarcass() == before, c.refused);
    }
}

// With a cabinet with drawers chosen, the dialog opens on that cabinet as it
// stands (its height changed since it was built, its drawers bottom first),
// not on the list typed last; with nothing chosen it keeps the last list.
TEST_F(TumbaButton, TheDialogStartsFromTheChosenCabinet)
{
    CTumbaBox* box = GetTumbaBox();
    box->m_WidthText = "700";
    box->m_HeightText = "900";
    box->m_DepthText = "450";
    box->m_MakeLegs = 0;
    box->m_Drawers.clear();
    for (double h : {300.0, 150.0}) {
        DRAWER_ITEM item;
        item.m_Height = h;
        box->m_Drawers.push_back(item);
    }
    doc->BeginUndoGroup();
    CAssembled* cabinet = box->Generate(doc);
    doc->EndUndoGroup();
    ASSERT_NE(cabinet, nullptr);
    // The list typed last is another one.
    box->m_Drawers.assign(4, DRAWER_ITEM());
    box->m_WidthText = box->m_HeightText = box->m_DepthText = "1";

    struct Seen {
        std::string width, height, depth;
        std::vector<std::string> lines;
        int legs = -1;
    };
    auto open = [&] {
        Seen seen;
        SetModalBoxScript([&](CDialog& d) -> INT_PTR {
            seen.width = d.GetDlgItemText(CTumbaBox::IDC_WIDTH).GetString();
            seen.height = d.GetDlgItemText(CTumbaBox::IDC_HEIGHT).GetString();
            seen.depth = d.GetDlgItemText(CTumbaBox::IDC_DEPTH).GetString();
            seen.lines = Lines(d);
            seen.legs = d.IsDlgButtonChecked(CTumbaBox::IDC_LEGS);
            return IDCANCEL;
        });
        Page()->Press(CArchitectBox::IDC_TUMBA);
        return seen;
    };
    // The cabinet made higher since it was built.
    CTableParams* table = doc->GetParamTable(CPartID());
    CParametr* height = nullptr;
    for (int i = 0; table && i < table->GetCount(); ++i)
        if (CParametr* p = table->GetParam(i); p && p->GetExpression() == "900") height = p;
    ASSERT_NE(height, nullptr);
    height->SetExpression("1000", doc->GetParamOwner(height));
    height->m_Changed = 1;
    ASSERT_EQ(doc->GetParamOwner(height)->Recalculate(), 0);
    ASSERT_EQ(doc->UpdateByParams(), 0);
    // A board of the cabinet chosen, as a click on it chooses it.
    ASSERT_EQ(doc->m_Selection.AddFigure(cabinet->GetElement(0)), 0);
    Seen seen = open();
    EXPECT_EQ(seen.width, "700");
    EXPECT_EQ(seen.height, "1000");
    EXPECT_EQ(seen.depth, "450");
    EXPECT_EQ(seen.lines, (std::vector<std::string>{" 300.00 ", " 150.00 "}));
    EXPECT_EQ(seen.legs, 0);

    // Nothing chosen: the dialog keeps what it showed last.
    doc->FreeSelected();
    box->m_Drawers.assign(1, DRAWER_ITEM());
    seen = open();
    EXPECT_EQ(seen.lines, (std::vector<std::string>{" 200.00 "}));
}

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

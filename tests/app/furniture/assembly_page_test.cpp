// The assembly page in the running program without a display: its
// buttons, the generator dialogs against their templates, and each
// generator built from its button as one undo step that takes it back.
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/ValueBoxes.h"
#include "app/furniture/AssemblyBoxes.h"
#include "app/furniture/AssemblyPage.h"
#include "document/group.h"
#include "document/undo.h"
#include "furniture/assembled.h"
#include "support/dialog_templates.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

class AssemblyPage : public AppViewTest {
protected:
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        DropAssemblyBoxes();
        AppViewTest::TearDown();
    }
    CAssemblyPage* Page() { return dynamic_cast<CAssemblyPage*>(app->GetMainFrame()->m_wndTabBar.GetPage(4)); }
    int Groups()
    {
        int n = 0;
        for (int i = 0; i < doc->GetNumFigure(0); ++i)
            if (dynamic_cast<CGroup*>(doc->Get_Figure_by_index(i))) ++n;
        return n;
    }
};

}  // namespace

TEST_F(AssemblyPage, IsTheLastTabWithItsWorkingButtonsEnabled)
{
    ASSERT_NE(Page(), nullptr);
    for (const CAssemblyPage::Button& b : CAssemblyPage::kButtons) {
        CWnd* button = Page()->GetDlgItem(b.id);
        ASSERT_NE(button, nullptr) << b.id;
        EXPECT_EQ(button->IsWindowEnabled(), CAssemblyPage::IsWorking(b.id)) << b.id;
    }
    for (UINT id : {1799u, 1796u, 1033u, 1034u, 1801u, 1234u, 1827u, 1829u}) EXPECT_TRUE(CAssemblyPage::IsWorking(id)) << id;
}

TEST_F(AssemblyPage, DialogsMatchTheirTemplates)
{
    CSkeletonBox frame;
    ExpectMatchesTemplate(frame, "Каркас", {1236, 1127, 1797, 1798, 1799, 1800, 1299, 1802, 1427, 1298});
    CKassetaBox cassette;
    ExpectMatchesTemplate(cassette, "Kasseta", {1236, 1127, 1807, 1808, 1803, 1804, 1805, 1806, 1809, 1353});
    COtkosyBox reveal;
    ExpectMatchesTemplate(reveal, "Otkos", {1236, 1818, 1819, 1820, 1800});
}

TEST_F(AssemblyPage, GeneratorsBuildAsOneUndoStepEach)
{
    struct Case {
        UINT button;
        UINT dialog;
        int members;  // of the group made
    };
    // The flat frame: two rails, two end members, two posts; the cassette:
    // eight dashed lines and the outline; the reveal: three lines.
    const Case cases[] = {
        {CAssemblyPage::IDC_FRAME, CSkeletonBox::IDD, 6},
        {CAssemblyPage::IDC_CASSETTE, CKassetaBox::IDD, 9},
        {CAssemblyPage::IDC_REVEAL, COtkosyBox::IDD, 3},
    };
    for (const Case& c : cases) {
        UINT shown = 0;
        SetModalBoxScript([&](CDialog& box) -> INT_PTR {
            shown = box.GetTemplateId();
            box.ClickDlgButton(IDOK);
            return box.m_nModalResult;
        });
        const int groups = Groups();
        const int steps = doc->GetUndo()->GetNumSteps();
        Page()->Press(c.button);
        EXPECT_EQ(shown, c.dialog) << c.button;
        ASSERT_EQ(Groups(), groups + 1) << c.button;
        CGroup* made = nullptr;
        for (int i = doc->GetNumFigure(0) - 1; i >= 0 && !made; --i)
            made = dynamic_cast<CGroup*>(doc->Get_Figure_by_index(i));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetNumElements(), c.members) << c.button;
        EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1) << c.button;
        doc->GetUndo()->Undo();
        EXPECT_EQ(Groups(), groups) << c.button;
    }
}

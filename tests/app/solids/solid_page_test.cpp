// The solid command page in the running program without a display: its
// place in the tab bar, its buttons, the block and cylinder made through
// their dialogs as the user presses the buttons, their steps' editors and
// the volume report.
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/ValueBoxes.h"
#include "app/document/MeasureCommands.h"
#include "app/solids/SolidBoxes.h"
#include "app/solids/SolidPage.h"
#include "document/paramfunc.h"
#include "document/undo.h"
#include "history/parametr.h"
#include "solids/solid.h"
#include "support/dialog_templates.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

class SolidPage : public AppViewTest {
protected:
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        AppViewTest::TearDown();
    }
    CMainFrame* Frame() { return app->GetMainFrame(); }
    CSolidPage* Page() { return dynamic_cast<CSolidPage*>(Frame()->m_wndTabBar.GetPage(3)); }
    std::vector<CSolid*> Solids()
    {
        std::vector<CSolid*> out;
        for (int i = 0; i < doc->GetNumFigure(0); ++i)
            if (auto* s = dynamic_cast<CSolid*>(doc->Get_Figure_by_index(i))) out.push_back(s);
        return out;
    }
    // Every modal box: its fields as shown are kept, then the answers are
    // typed into the controls and OK (or Cancel) is pressed.
    void Answer(std::vector<std::pair<UINT, const char*>> fields, bool ok = true)
    {
        SetModalBoxScript([this, fields, ok](CDialog& box) -> INT_PTR {
            shown.clear();
            for (UINT id : {1236u, 1127u, 1238u, 1470u, 1471u, 1472u, 1240u, 1518u})
                if (box.HasControl(id)) shown[id] = box.GetDlgItemText(id).GetString();
            for (const auto& [id, text] : fields) box.SetDlgItemText(id, text);
            box.ClickDlgButton(ok ? IDOK : IDCANCEL);
            return box.m_nModalResult;
        });
    }
    std::map<UINT, std::string> shown;
};

}  // namespace

TEST_F(SolidPage, FourthTabWithBlockAndCylinderWorkingAndTheRestDisabled)
{
    CSolidPage* page = Page();
    ASSERT_NE(page, nullptr);
    for (const CSolidPage::Button& b : CSolidPage::kButtons) {
        CWnd* w = page->GetDlgItem(b.id);
        ASSERT_NE(w, nullptr) << b.id;
        EXPECT_EQ(w->IsWindowEnabled(), CSolidPage::IsWorking(b.id)) << b.id;
    }
    for (UINT id : {1341u, 1133u, 1491u}) EXPECT_TRUE(CSolidPage::IsWorking(id)) << id;
    EXPECT_EQ(CSolidPage::ToolTipText(1341), CString("Блок"));
    EXPECT_EQ(CSolidPage::ToolTipText(1133), CString("Цилиндр"));
    EXPECT_EQ(CSolidPage::ToolTipText(1748), CString("Сделать зализ"));
    EXPECT_EQ(CSolidPage::ToolTipText(1821), CString("Solid Page"));
    CBlockBox block;
    ExpectMatchesTemplate(block, "Block", {1236, 1127, 1238, 1470, 1471, 1472});
    CCylinderBox cylinder;
    ExpectMatchesTemplate(cylinder, "Цилиндр", {1240, 1238, 1518, 1472});
    for (UINT id : {1341u, 1133u, 1491u}) EXPECT_TRUE(CSolidPage::IsWorking(id)) << id;
    // Every button of the page runs its command.
    for (const CSolidPage::Button& b : CSolidPage::kButtons) EXPECT_TRUE(CSolidPage::IsWorking(b.id)) << b.id;
}

TEST_F(SolidPage, BlockFromItsDialogWithOneUndoStepAndRememberedSizes)
{
    MessageCapture sink;
    const int steps = doc->GetUndo()->GetNumSteps();
    Answer({{CBlockBox::IDC_X, "300"}});
    Page()->Press(CSolidPage::IDC_BLOCK);
    // First use: the sizes 250, 120, 65 under fresh names.
    EXPECT_EQ(shown[1236], "250");
    EXPECT_EQ(shown[1127], "120");
    EXPECT_EQ(shown[1238], "65");
    EXPECT_EQ(shown[1470], "p1");
    EXPECT_EQ(shown[1471], "p2");
    EXPECT_EQ(shown[1472], "p3");
    ASSERT_EQ(Solids().size(), 1u);
    CSolid* block = Solids()[0];
    EXPECT_NEAR(block->GetVolume(0.1), 300.0 * 120 * 65, 1e-3);
    EXPECT_EQ(block->GetNumFunctions(), 1);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);
    CParametr* p1 = doc->GetParamTable(CPartID())->FindParam("p1");
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(p1->m_Value, 300.0);

    // The next block shows the last sizes with fresh names; Repeat runs it.
    Answer({});
    doc->RunRepeat();
    EXPECT_EQ(shown[1236], "300");
    EXPECT_EQ(shown[1470], "p4");
    EXPECT_EQ(Solids().size(), 2u);

    // Undo takes the block away again.
    doc->GetUndo()->Undo();
    EXPECT_EQ(Solids().size(), 1u);

    // Cancel makes nothing.
    Answer({}, false);
    Page()->Press(CSolidPage::IDC_BLOCK);
    EXPECT_EQ(Solids().size(), 1u);

    // A bad size is refused by the operation and adds nothing.
    Answer({{CBlockBox::IDC_Y, "-5"}});
    Page()->Press(CSolidPage::IDC_BLOCK);
    EXPECT_EQ(Solids().size(), 1u);
    EXPECT_TRUE(sink.Saw("dy<=0"));
}

TEST_F(SolidPage, GeneratedNamesSkipTakenOnes)
{
    for (const char* name : {"p1", "p2", "p4"}) doc->AddParam(name, "7", nullptr, 0);
    Answer({});
    Page()->Press(CSolidPage::IDC_CYLINDER);
    // Three parameters: counting starts at p4, which is taken.
    EXPECT_EQ(shown[1518], "p5");
    EXPECT_EQ(shown[1472], "p6");
    EXPECT_EQ(shown[1240], "30");
    EXPECT_EQ(shown[1238], "100");
    CTableParams* table = doc->GetParamTable(CPartID());
    EXPECT_EQ(table->FindParam("p4")->GetExpression(), CString("7"));
    ASSERT_EQ(Solids().size(), 1u);
    EXPECT_EQ(Solids()[0]->GetSurfaceCount(), 3);
}

TEST_F(SolidPage, StepEditorChangesASizeAndTheSolidRebuilds)
{
    Answer({{CBlockBox::IDC_X, "10"}, {CBlockBox::IDC_Y, "20"}, {CBlockBox::IDC_Z, "30"}});
    Page()->Press(CSolidPage::IDC_BLOCK);
    ASSERT_EQ(Solids().size(), 1u);
    CSolid* block = Solids()[0];
    auto* step = DynamicDowncast<CParamFunction>(block->GetFunction(0));
    ASSERT_NE(step, nullptr);
    // The editor shows the bound parameters; X becomes 20 under its name.
    Answer({{CBlockBox::IDC_X, "20"}});
    EXPECT_EQ(step->EditData(), 0);
    EXPECT_EQ(shown[1236], "10");
    EXPECT_EQ(shown[1470], "p1");
    // The page's Update re-runs the selected solid's history.
    doc->m_Selection.AddFigure(block);
    Page()->Press(CSolidPage::IDC_UPDATE);
    EXPECT_EQ(doc->GetNumSelection(), 0);
    EXPECT_NEAR(block->GetVolume(0.1), 12000.0, 1e-6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(block->GetSurface(i)->ID, (1u << 16) | static_cast<DWORD>(i));

    // Without a selection it waits for clicks on solids: Z becomes 60 and
    // a click on the block rebuilds it.
    Answer({{CBlockBox::IDC_Z, "60"}});
    EXPECT_EQ(step->EditData(), 0);
    Page()->Press(CSolidPage::IDC_UPDATE);
    ASSERT_NE(doc->work_function, nullptr);
    view->SetViewAxes(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0));
    Click(2, 590);  // next to the block's edge x = 0 at (2, 10) in the plan
    EXPECT_NEAR(block->GetVolume(0.1), 24000.0, 1e-6);
    EXPECT_NE(doc->work_function, nullptr);
}

TEST_F(SolidPage, VolumeReportOfACube)
{
    Answer({{CBlockBox::IDC_X, "1000"}, {CBlockBox::IDC_Y, "1000"}, {CBlockBox::IDC_Z, "1000"}});
    Page()->Press(CSolidPage::IDC_BLOCK);
    ASSERT_EQ(Solids().size(), 1u);
    std::string report;
    SetModalBoxScript([&report](CDialog& box) -> INT_PTR {
        if (auto* info = dynamic_cast<CInfoBox*>(&box)) report = info->m_Text.GetString();
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    Frame()->SendCommand(cmd::kVolumeReport);
    EXPECT_NE(report.find("Площадь поверхности суммарная=    6.00 m2   600.00 dm2\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Вес суммарный= 7800.00 kg \r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Объем суммарный= 1000.00 dm3     1.00 m3\r\n"), std::string::npos) << report;
}


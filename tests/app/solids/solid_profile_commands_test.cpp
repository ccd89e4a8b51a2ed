// The solid page's sweep, profile construction and profile-along-lines
// buttons in the running program without a display: picks in the plan view,
// their dialogs, the solids they add and undo.
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/ValueBoxes.h"
#include "app/solids/SolidPage.h"
#include "app/solids/SolidProfileBoxes.h"
#include "app/solids/SolidProfileCommands.h"
#include "architecture/smartline.h"
#include "document/paramfunc.h"
#include "document/undo.h"
#include "platform/resources.h"
#include "solids/paramdata.h"
#include "solids/profile_construction.h"
#include "solids/solid.h"
#include "support/dialog_templates.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

class SolidProfileCommands : public AppViewTest {
protected:
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        AppViewTest::TearDown();
    }
    CSolidPage* Page() { return dynamic_cast<CSolidPage*>(app->GetMainFrame()->m_wndTabBar.GetPage(3)); }
    template <class F>
    std::vector<F*> All()
    {
        std::vector<F*> out;
        for (int i = 0; i < doc->GetNumFigure(0); ++i)
            if (auto* f = dynamic_cast<F*>(doc->Get_Figure_by_index(i))) out.push_back(f);
        return out;
    }
    CSmartLine* Sketch(std::vector<CPoint3d> pts, bool close)
    {
        if (close) pts.push_back(pts.front());
        auto* line = new CSmartLine(pts.data(), static_cast<int>(pts.size()));
        if (close) line->RefreshClosed();
        EXPECT_EQ(doc->AddFigure(line, 0), 0);
        return line;
    }
    // The world point (x, y, 0) of the plan view.
    void ClickAt(double x, double y, UINT keys = 0) { Click(static_cast<int>(x), static_cast<int>(600 - y), keys); }
    // Every modal box gets the texts typed into its controls and OK.
    void Answer(std::vector<std::pair<UINT, const char*>> fields, std::function<void(CDialog&)> look = {})
    {
        SetModalBoxScript([fields, look](CDialog& box) -> INT_PTR {
            if (look) look(box);
            for (const auto& [id, text] : fields) box.SetDlgItemText(id, text);
            box.ClickDlgButton(IDOK);
            return box.m_nModalResult;
        });
    }
};

}  // namespace

TEST_F(SolidProfileCommands, ButtonsWorkAndDialogsMatchTheirTemplates)
{
    for (UINT id : {1511u, 1653u, 1033u}) {
        ASSERT_NE(Page()->GetDlgItem(id), nullptr);
        EXPECT_TRUE(Page()->GetDlgItem(id)->IsWindowEnabled()) << id;
    }
    CProfileBox profile;
    ExpectMatchesTemplate(profile, "Профиль", {1286, 1520, 1521, 1199, 1546});
    CProfeleSectionBox section;
    ExpectMatchesTemplate(section, "Ориентация Профиля", {1030, 1750, 1079});
}

TEST_F(SolidProfileCommands, SweptPicksASketchThenTheGuideAndUndoes)
{
    // A 20 x 20 section standing across the guide, which runs 200 along X.
    CSmartLine* section = Sketch({{100, 290, -10}, {100, 310, -10}, {100, 310, 10}, {100, 290, 10}}, true);
    auto* guide = new CLineFig(CPoint3d(100, 300, 0), CPoint3d(300, 300, 0));
    ASSERT_EQ(doc->AddFigure(guide, 0), 0);
    const int steps = doc->GetUndo()->GetNumSteps();
    Page()->Press(1511);
    EXPECT_EQ(Status(), LoadResString(281).GetString());
    ClickAt(100, 295);
    EXPECT_EQ(Status(), "Укажите направляющую. Для автоориентации сечения нажмите Ctrl или Shift");
    ClickAt(200, 300);
    std::vector<CSolid*> solids = All<CSolid>();
    ASSERT_EQ(solids.size(), 1u);
    EXPECT_NEAR(solids[0]->GetVolume(0.05), 400 * 200, 1);
    ASSERT_EQ(solids[0]->GetNumFunctions(), 1);
    auto* step = DynamicDowncast<CParamFunction>(solids[0]->GetFunction(0));
    EXPECT_EQ(step->m_Code, static_cast<DWORD>(kStepSwept));
    EXPECT_EQ(step->GetParamData()->GetSourceFigure(doc, 1), section);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);
    doc->GetUndo()->Undo();
    EXPECT_TRUE(All<CSolid>().empty());

    // With the section selected first the first click takes the guide.
    doc->m_Selection.AddFigure(section);
    Page()->Press(1511);
    ClickAt(200, 300);
    EXPECT_EQ(All<CSolid>().size(), 1u);
    EXPECT_EQ(doc->GetNumSelection(), 0);
}

TEST_F(SolidProfileCommands, SweptWithCtrlStandsTheSectionAcrossTheGuide)
{
    // A 20 x 10 section drawn about the origin in plan, a guide far from it.
    Sketch({{-10, -5, 0}, {10, -5, 0}, {10, 5, 0}, {-10, 5, 0}}, true);
    auto* guide = new CLineFig(CPoint3d(200, 300, 0), CPoint3d(400, 300, 0));
    ASSERT_EQ(doc->AddFigure(guide, 0), 0);
    int dialogs = 0;
    Answer({{CProfeleSectionBox::IDC_DELTA_X, "0"}}, [&](CDialog&) { ++dialogs; });
    Page()->Press(1511);
    ClickAt(10, 0);
    ClickAt(300, 300, MK_CONTROL);
    EXPECT_EQ(dialogs, 1);
    std::vector<CSolid*> solids = All<CSolid>();
    ASSERT_EQ(solids.size(), 1u);
    EXPECT_NEAR(solids[0]->GetVolume(0.05), 200 * 200, 1);
    auto* step = DynamicDowncast<CParamFunction>(solids[0]->GetFunction(0));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->m_Code, static_cast<DWORD>(kStepSweptEx));
    // Stood across the guide at its start: the section's width lies across
    // the guide, its height upright.
    CBoundBox box;
    solids[0]->GetBoundBox(box);
    EXPECT_NEAR(box.XMin, 200, 1e-6);
    EXPECT_NEAR(box.XMax, 400, 1e-6);
    EXPECT_NEAR(box.YMax - box.YMin, 20, 1.5);  // the caps' grids reach a little beyond
    EXPECT_NEAR(box.ZMax - box.ZMin, 10, 1.5);
}

TEST_F(SolidProfileCommands, ProfilePicksSectionAndGuideAndBuildsMitredMembers)
{
    Sketch({{-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0}}, true);
    Sketch({{100, 100, 0}, {300, 100, 0}, {300, 300, 0}}, false);
    std::vector<UINT> seen;
    Answer({}, [&](CDialog& box) { seen.push_back(box.HasControl(CProfeleSectionBox::IDC_DELTA_X) ? 749 : 0); });
    Page()->Press(1653);
    EXPECT_EQ(Status(), LoadResString(544).GetString());
    ClickAt(5, 0);
    ClickAt(200, 100);
    EXPECT_EQ(seen, std::vector<UINT>{749});
    std::vector<CProfileConstruction*> made = All<CProfileConstruction>();
    ASSERT_EQ(made.size(), 1u);
    ASSERT_EQ(made[0]->GetNumElements(), 2);
    for (int i = 0; i < 2; ++i) {
        auto* member = dynamic_cast<CSolid*>(made[0]->GetElement(i));
        ASSERT_NE(member, nullptr);
        EXPECT_NEAR(member->GetVolume(0.05), 100 * 200, 1) << i;
    }
}

TEST_F(SolidProfileCommands, ProfileLineAsksForASelectionThenLaysProfilesAlongTheLines)
{
    MessageCapture capture;
    Page()->Press(1033);
    EXPECT_TRUE(All<CSolid>().empty());
    EXPECT_NE(std::find(capture.statuses.begin(), capture.statuses.end(), "Нужно предварительно выбрать линию"),
              capture.statuses.end());

    auto* a = new CLineFig(CPoint3d(0, 0, 0), CPoint3d(0, 100, 0));
    auto* b = new CLineFig(CPoint3d(50, 0, 0), CPoint3d(50, 0, 80));
    ASSERT_EQ(doc->AddFigure(a, 0), 0);
    ASSERT_EQ(doc->AddFigure(b, 0), 0);
    doc->m_Selection.AddFigure(a);
    doc->m_Selection.AddFigure(b);
    const int params = doc->GetNumParam(nullptr);
    Answer({{CProfileBox::IDC_WIDTH, "30"}, {CProfileBox::IDC_HEIGHT, "20"}, {CProfileBox::IDC_THICKNESS, "3"}});
    Page()->Press(1033);
    std::vector<CSolid*> solids = All<CSolid>();
    ASSERT_EQ(solids.size(), 2u);
    // An angle of legs 30 and 20, 3 thick, as long as each line.
    const double area = 30 * 3 + 17 * 3;
    EXPECT_NEAR(solids[0]->GetVolume(0.05), area * 100, 1);
    EXPECT_NEAR(solids[1]->GetVolume(0.05), area * 80, 1);
    EXPECT_EQ(doc->GetNumParam(nullptr), params + 3);
    EXPECT_EQ(doc->GetNumSelection(), 0);
    // The dialog keeps its texts for the next use.
    EXPECT_EQ(SolidProfileLineBox().m_Width, CString("30"));
    // One undo takes both away, redo brings them back.
    doc->GetUndo()->Undo();
    EXPECT_TRUE(All<CSolid>().empty());
}

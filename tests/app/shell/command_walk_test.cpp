// Walks every entry the user can press in the main window: the menus, the
// toolbars (flyouts included) and the buttons of the modelling panel and
// pages. An entry that shows enabled must reach a handler; one whose
// command nothing handles must show disabled, never enabled and silent.
#include "view3d_window/app_view_fixture.h"

#include "app/curves/Lines3DCommands.h"
#include "app/curves/Lines3DPage.h"
#include "app/shell/CommandIds.h"
#include "app/sketch/Modell2DBox.h"
#include "app/solids/SolidPage.h"
#include "app/surfaces/SurfacePage.h"
#include "platform/dialog.h"
#include "platform/frame.h"
#include "support/menu_ids.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

class CommandWalk : public AppViewTest {
protected:
    void SetUp() override
    {
        AppViewTest::SetUp();
        // Figures and a selection, so that the entries waiting for them
        // show enabled and are walked too.
        AddLine({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}});
        CLineFig* second = AddLine({{0, 200, 0}, {100, 300, 0}});
        doc->m_Selection.AddFigure(second);
        PumpWaitingMessages();
    }
    CMainFrame* Frame() { return app->GetMainFrame(); }
    // Whether the main window's command chain (view, document, frame,
    // application) has a handler for the command.
    bool Handled(UINT id)
    {
        CMainFrame* f = Frame();
        CView* v = f->GetActiveView();
        CDocument* d = v ? v->GetDocument() : f->GetActiveDocument();
        return (v && v->HasCommand(id)) || (d && d->HasCommand(id)) || f->HasCommand(id) || app->HasCommand(id);
    }
    // The ids among these that show enabled but reach no handler.
    std::string Silent(const std::vector<UINT>& ids)
    {
        std::ostringstream out;
        for (UINT id : ids)
            if (id && Frame()->IsCommandEnabled(id) && !Handled(id)) out << id << " ";
        return out.str();
    }
};

// A page's buttons that are shown enabled but whose press reaches nothing.
std::string SilentButtons(CDialog* page, UINT templateId, const std::function<bool(UINT)>& handled)
{
    std::ostringstream out;
    const CDialogTemplate* t = FindDialogTemplate(templateId);
    if (!t) return "no template";
    for (const CDialogControl& c : t->controls) {
        if (c.kind != "button" || c.id == IDOK || c.id == IDCANCEL) continue;
        CWnd* w = page->GetDlgItem(c.id);
        if (!w || !w->IsWindowEnabled() || !w->IsWindowVisible()) continue;
        if (!handled(c.id)) out << c.id << " ";
    }
    return out.str();
}

}  // namespace

TEST_F(CommandWalk, MenuEntriesAndToolbarButtonsThatShowEnabledHaveHandlers)
{
    struct Source {
        const char* what;
        std::vector<UINT> ids;
    };
    std::vector<Source> sources;
    // The main menu and the view's context menu; the project tree's menu
    // routes through the main window as well.
    for (UINT menu : {128u, 103u, 110u}) sources.push_back({"menu", MenuCommandIds(menu)});
    // Every toolbar resource, the flyouts' too.
    for (UINT bar = 1; bar < 4000; ++bar)
        if (const std::vector<UINT>* ids = FindToolbarResource(bar)) sources.push_back({"toolbar", *ids});
    for (const Source& s : sources) {
        ASSERT_FALSE(s.ids.empty()) << s.what;
        EXPECT_EQ(Silent(s.ids), "") << s.what << ": enabled without a handler";
    }
}

TEST_F(CommandWalk, PageButtonsThatShowEnabledHaveHandlers)
{
    // The 2D panel, as the first opening of the 2D module makes it.
    auto* bar = dynamic_cast<CModell2DBar*>(Frame()->m_p2DPanelBar);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->MakePanel());
    bar->panel->UpdateButtons();
    EXPECT_EQ(SilentButtons(bar->panel, CModell2DBox::IDD, [this](UINT id) { return Handled(id); }), "")
        << "2D panel";

    int pages = 0;
    for (int i = 0; i < Frame()->m_wndTabBar.GetTabCount(); ++i) {
        CWnd* page = Frame()->m_wndTabBar.GetPage(i);
        if (auto* lines = dynamic_cast<CLine3DModellPage*>(page)) {
            ++pages;
            ASSERT_EQ(lines->Activate(), 0);
            lines->UpdateButtons();
            EXPECT_EQ(SilentButtons(lines->GetBox(), CLine3DPageBox::IDD,
                                    [this](UINT id) {
                                        for (int k = 0; k < CLine3DModellPage::kButtonCount; ++k) {
                                            const CLine3DModellPage::Button& b = CLine3DModellPage::kButtons[k];
                                            if (b.id != id) continue;
                                            return b.command ? Handled(b.command) : IsLines3DCommand(id);
                                        }
                                        return false;
                                    }),
                      "")
                << "3D lines page";
        } else if (auto* surfaces = dynamic_cast<CSurfaceModellPage*>(page)) {
            ++pages;
            surfaces->UpdateButtons();
            EXPECT_EQ(SilentButtons(surfaces, CSurfaceModellPage::IDD,
                                    [this](UINT id) { return Handled(cmd::SurfacePageCommand(id)); }),
                      "")
                << "surface page";
        } else if (auto* solids = dynamic_cast<CSolidPage*>(page)) {
            ++pages;
            EXPECT_EQ(SilentButtons(solids, CSolidPage::IDD,
                                    [](UINT id) { return FindSolidPageCommand(id) != nullptr; }),
                      "")
                << "solid page";
        }
    }
    EXPECT_EQ(pages, 3) << "the 3D lines, surface and solid pages";
}

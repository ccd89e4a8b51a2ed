// Walks every entry the user can press in the main window: the menus, the
// toolbars (flyouts included) and the buttons of the modelling panel and
// pages. An entry that shows enabled must reach a handler; one whose
// command nothing handles must show disabled, never enabled and silent.
#include "view3d_window/app_view_fixture.h"

#include "app/architecture/ArchitectBox.h"
#include "app/curves/Lines3DCommands.h"
#include "app/curves/Lines3DPage.h"
#include "app/furniture/AssemblyPage.h"
#include "app/shell/ChildFrm.h"
#include "app/shell/CommandIds.h"
#include "app/shell/Views.h"
#include "app/sketch/Modell2DBox.h"
#include "app/solids/SolidPage.h"
#include "app/surfaces/SurfacePage.h"
#include "platform/dialog.h"
#include "platform/frame.h"
#include "support/menu_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    // The same, or the drawing sheet's view has one (its toolbar and the
    // print entries work there).
    bool HandledAnywhere(UINT id)
    {
        CChildFrame* child = Frame()->GetActiveChild();
        return Handled(id) || (child && child->m_pView2d && child->m_pView2d->HasCommand(id));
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

namespace {

// Entries the program shows on purpose without a handler, each with the
// reason a user sees it disabled. Nothing else may lack one.
struct DisabledEntry {
    UINT id;
    const char* reason;
};
const DisabledEntry kDisabledOnPurpose[] = {
    {57635, "Cut: figures go to the clipboard by Copy only, nothing is cut"},
    {32975, "the standard bar's layer button gives its place to the layer list"},
    {33085, "the sheet toolbar's side-view button does nothing yet by design"},
    {1626, "\"Каркас\" of the surface page has no action by design"},
};

// Entries still waiting for their command; each shows disabled until it
// comes, and leaves this list then.
const std::vector<DisabledEntry> kNotBuiltYet = {};

bool DisabledOnPurpose(UINT id)
{
    const auto listed = [id](const DisabledEntry& e) { return e.id == id; };
    return std::any_of(std::begin(kDisabledOnPurpose), std::end(kDisabledOnPurpose), listed) ||
           std::any_of(std::begin(kNotBuiltYet), std::end(kNotBuiltYet), listed);
}

}  // namespace

// Every id the menus, toolbars, panel and pages hold, enabled or not, has a
// handler; the few disabled on purpose are listed above with their reason.
TEST_F(CommandWalk, EveryCommandOfTheWindowHasAHandler)
{
    std::ostringstream missing;
    auto check = [&](const char* where, UINT id, bool handled) {
        if (id && !handled && !DisabledOnPurpose(id)) missing << where << " " << id << "\n";
    };
    for (UINT menu : {128u, 103u, 110u})
        for (UINT id : MenuCommandIds(menu)) check("menu", id, HandledAnywhere(id));
    for (UINT bar = 1; bar < 4000; ++bar)
        if (const std::vector<UINT>* ids = FindToolbarResource(bar))
            for (UINT id : *ids) check("toolbar", id, HandledAnywhere(id));

    auto buttons = [&](const char* where, UINT templateId, const std::function<bool(UINT)>& handled) {
        const CDialogTemplate* t = FindDialogTemplate(templateId);
        ASSERT_NE(t, nullptr) << where;
        for (const CDialogControl& c : t->controls)
            if (c.kind == "button" && c.id != IDOK && c.id != IDCANCEL) check(where, c.id, handled(c.id));
    };
    buttons("2D panel", CModell2DBox::IDD, [this](UINT id) { return Handled(id); });
    buttons("surface page", CSurfaceModellPage::IDD, [this](UINT id) { return Handled(cmd::SurfacePageCommand(id)); });
    buttons("solid page", CSolidPage::IDD, [](UINT id) { return FindSolidPageCommand(id) != nullptr; });
    for (int k = 0; k < CLine3DModellPage::kButtonCount; ++k) {
        const CLine3DModellPage::Button& b = CLine3DModellPage::kButtons[k];
        check("3D lines page", b.id, b.command ? Handled(b.command) : IsLines3DCommand(b.id));
    }
    for (const CArchitectBox::Button& b : CArchitectBox::kButtons)
        check("architecture page", b.id, CArchitectBox::IsWorking(b.id));
    for (const CAssemblyPage::Button& b : CAssemblyPage::kButtons)
        check("assembly page", b.id, CAssemblyPage::IsWorking(b.id));
    EXPECT_EQ(missing.str(), "") << "commands without a handler";
    // A listed entry that has its handler by now leaves the lists.
    for (const DisabledEntry& e : kNotBuiltYet) EXPECT_FALSE(Handled(e.id)) << e.id << " is built: unlist it";
    for (const DisabledEntry& e : kDisabledOnPurpose) EXPECT_FALSE(HandledAnywhere(e.id)) << e.id << " has a handler";
}

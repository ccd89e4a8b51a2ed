// Every command of the main menu is enabled in the running program once the
// document has a figure and a selection. The few that wait for a subsystem
// still to be built are listed with what they wait for; once one is enabled
// the list must lose it, so the list documents what remains and never goes
// stale.
#include "app_view_fixture.h"

#include "app/document/GroupCommands.h"

#include "document/vexodoc.h"
#include "platform/frame.h"
#include "platform/resources.h"
#include "../solids/solid_shapes.h"
#include "surfaces/freesurf.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

struct MenuEntry {
    UINT id;
    std::string path;  // "Popup / Item" for the messages
};

void Collect(const std::vector<CMenu::Item>& items, const std::string& path, std::vector<MenuEntry>& out)
{
    for (const auto& i : items) {
        std::string text = i.text.substr(0, i.text.find('\t'));
        if (i.popup)
            Collect(i.items, path + text + " / ", out);
        else if (i.id)
            out.push_back({i.id, path + text});
    }
}

// Menu commands still disabled, with what each waits for.
const std::map<UINT, std::string> kWaiting = {
    {57607, "printing, which the 3D view never does"},
    {57609, "printing, which the 3D view never does"},
    {57635, "cutting figures to the clipboard"},
};

using StartUpMenus = AppViewTest;

TEST_F(StartUpMenus, EveryMainMenuEntryIsEnabledButThoseWaitingForTheirSubsystem)
{
    const auto* menu = FindMenuResource(128);
    ASSERT_NE(menu, nullptr);
    std::vector<MenuEntry> entries;
    Collect(*menu, "", entries);
    ASSERT_FALSE(entries.empty());

    // Two polylines grouped by the group command (a group, an undo step and
    // a command to repeat), then one more polyline, selected, so the rules
    // that need a figure, a group or a selection pass; a zoom has saved the
    // view that can be restored.
    CFrameWnd* frame = app->GetMainFrame();
    doc->m_Selection.AddFigure(AddLine({CPoint3d(400, 100, 0), CPoint3d(500, 100, 0)}));
    doc->m_Selection.AddFigure(AddLine({CPoint3d(400, 200, 0), CPoint3d(500, 200, 0)}));
    frame->SendCommand(cmd::kMakeGroup);
    ASSERT_EQ(doc->CountGroups(), 1);
    doc->FreeSelected();
    // A block and a free surface, so the display commands that are given a
    // solid or a surface have something to be given.
    ASSERT_EQ(doc->AddFigure(Block(100, 100, 100, CPoint3d(800, 800, 0)).release(), 0), 0);
    auto* surface = new CFreeSurface;
    surface->Create(3, 3);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) surface->GetNodeAt(i, j)->SetPoint(CPoint3d(1000 + 50 * i, 1000 + 50 * j, 0));
    surface->Rebuild(1);
    ASSERT_EQ(doc->AddFigure(surface, 0), 0);
    CLineFig* line = AddLine({CPoint3d(100, 100, 0), CPoint3d(300, 100, 0), CPoint3d(300, 250, 0)});
    doc->m_Selection.AddFigure(line);
    // A light source selected as well, for the entry that edits the
    // selected lights.
    CArray<CFigure*> lights;
    doc->GetLightSources(lights);
    ASSERT_GT(lights.GetSize(), 0);
    doc->m_Selection.AddFigure(lights[0]);
    ASSERT_EQ(doc->GetNumSelection(), 2);
    view->SaveView();
    // A background picture chosen, for the entry that shows or hides it.
    view->m_BackImage.m_Path = "background.bmp";
    // The construction grid is offered in work-plane mode (2D modelling).
    view->EnterPlaneMode();

    for (const MenuEntry& e : entries) {
        bool enabled = frame->IsCommandEnabled(e.id);
        auto waiting = kWaiting.find(e.id);
        if (waiting == kWaiting.end())
            EXPECT_TRUE(enabled) << e.id << " \"" << e.path << "\" is disabled in the running program";
        else
            EXPECT_FALSE(enabled) << e.id << " \"" << e.path << "\" is enabled now: take it off the list of "
                                  << "entries waiting for " << waiting->second;
    }
    // Every listed entry is still in the menu.
    for (const auto& [id, what] : kWaiting) {
        bool found = false;
        for (const MenuEntry& e : entries) found = found || e.id == id;
        EXPECT_TRUE(found) << id << " (waiting for " << what << ") is no longer in the main menu";
    }
}

}  // namespace

// The project manager and the part list in the running program without a
// display: the tree's content under the check boxes, renaming by label and
// by double click, hiding from the context menu, new and deleted parts, and
// moving figures into a part.
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/ValueBoxes.h"
#include "app/document/ProjectManager.h"
#include "curves/figures/linefig.h"
#include "document/layer.h"
#include "document/part.h"
#include "history/parametr.h"
#include "solids/solid.h"
#include "surfaces/surface.h"
#include "support/dialog_templates.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class ProjectManager : public AppViewTest {
protected:
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        AppViewTest::TearDown();
    }
    CMainFrame* Frame() { return app->GetMainFrame(); }
    CPartManager* Manager() { return GetPartManager(doc, false); }
    // The tree as lines "depth:text".
    std::vector<std::string> Lines()
    {
        std::vector<std::string> out;
        CTreeCtrl& t = Manager()->m_Tree;
        auto walk = [&](const auto& self, HTREEITEM item, int depth) -> void {
            for (; item; item = t.GetNextSiblingItem(item)) {
                out.push_back(std::to_string(depth) + ":" + t.GetItemText(item).GetString());
                self(self, t.GetChildItem(item), depth + 1);
            }
        };
        walk(walk, t.GetRootItem(), 0);
        return out;
    }
    HTREEITEM Find(const char* text)
    {
        CTreeCtrl& t = Manager()->m_Tree;
        HTREEITEM found = nullptr;
        auto walk = [&](const auto& self, HTREEITEM item) -> void {
            for (; item && !found; item = t.GetNextSiblingItem(item)) {
                if (t.GetItemText(item) == text) found = item;
                else self(self, t.GetChildItem(item));
            }
        };
        walk(walk, t.GetRootItem());
        return found;
    }
    void Select(const char* text)
    {
        HTREEITEM item = Find(text);
        ASSERT_NE(item, nullptr) << text;
        Manager()->m_Tree.SelectItem(item);
    }
    // The top-level part of that name (a new document has its storeys).
    CPart* PartNamed(const char* name)
    {
        for (int i = 0; i < doc->GetNumPart(1); ++i)
            if (CPart* p = doc->GetPartByIndex(i); p && p->m_Name == name) return p;
        return nullptr;
    }
    int LightCount()
    {
        CArray<CFigure*> lights;
        doc->GetLightSources(lights);
        return static_cast<int>(lights.GetSize());
    }
};

}  // namespace

// The defaults show the parts with their parameter tables and the light
// sources; "Слои" adds the layers that carry figures, "Фигуры" the groups.
TEST_F(ProjectManager, TreeFollowsTheCheckBoxes)
{
    const int parts = doc->GetNumPart(1);
    ASSERT_EQ(doc->AddPart("Кухня"), 0);
    CLineFig* line = AddLine({{0, 0, 0}, {10, 0, 0}});
    doc->AddLayerByName("Пустой");
    Frame()->SendCommand(cmd::kProjectManager);
    ASSERT_NE(Manager(), nullptr);
    ExpectMatchesTemplate(*Manager(), "Управление проектом",
                          {CPartManager::IDC_TREE, CPartManager::IDC_NEW_PART, CPartManager::IDC_DELETE});
    EXPECT_TRUE(Manager()->IsWindowVisible());
    std::vector<std::string> lines = Lines();
    auto kitchen = std::find(lines.begin(), lines.end(), "0:Кухня");
    ASSERT_NE(kitchen, lines.end());
    ASSERT_NE(kitchen + 1, lines.end());
    EXPECT_EQ(kitchen[1], "1:Таблица параметров");
    // Each part with its table (storeys may hold more), then the lights.
    EXPECT_GE(static_cast<int>(lines.size()), 2 * (parts + 1) + LightCount());
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l[0] == '0'; }),
              parts + 1 + LightCount());

    Manager()->ClickDlgButton(CPartManager::IDC_SHOW_LAYERS);
    EXPECT_EQ(Manager()->m_ShowLayers, 1);
    lines = Lines();
    CLayer* used = doc->Get_Layer_by_ID(line->m_Layer);
    ASSERT_NE(used, nullptr);
    EXPECT_NE(std::find(lines.begin(), lines.end(), std::string("0:") + used->m_Name.GetString()), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "0:Пустой"), lines.end());
}

// A label edit renames a part; "Удалить" asks about parts only.
TEST_F(ProjectManager, RenameAndDeleteParts)
{
    MessageCapture messages;
    ASSERT_EQ(doc->AddPart("Кухня"), 0);
    Frame()->SendCommand(cmd::kProjectManager);
    HTREEITEM item = Find("Кухня");
    ASSERT_NE(item, nullptr);
    Manager()->m_Tree.SelectItem(item);
    Manager()->m_Tree.SetItemText(item, "Спальня");
    Manager()->OnTreeEndLabelEdit(item, "Спальня");
    CPart* part = PartNamed("Спальня");
    ASSERT_NE(part, nullptr);
    // A cancelled edit (no text) keeps the name.
    Manager()->OnTreeEndLabelEdit(item, "");
    EXPECT_STREQ(part->m_Name.GetString(), "Спальня");
    const int parts = doc->GetNumPart(1);

    Select("Таблица параметров");
    Manager()->ClickDlgButton(CPartManager::IDC_DELETE);
    EXPECT_TRUE(messages.Saw("Part not selected"));
    EXPECT_EQ(doc->GetNumPart(1), parts);

    Select("Спальня");
    messages.answers = {IDNO};
    Manager()->ClickDlgButton(CPartManager::IDC_DELETE);
    EXPECT_EQ(doc->GetNumPart(1), parts);
    messages.answers = {IDYES};
    Manager()->ClickDlgButton(CPartManager::IDC_DELETE);
    EXPECT_TRUE(messages.Saw("Вы действительно хотите уалить часть?"));
    EXPECT_EQ(doc->GetNumPart(1), parts - 1);
    EXPECT_EQ(PartNamed("Спальня"), nullptr);
    EXPECT_EQ(Find("Спальня"), nullptr);
}

// "Новая Часть" asks for the name with "Новая часть" and adds the part.
TEST_F(ProjectManager, NewPartFromTheNameBox)
{
    std::vector<std::string> shown;
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        shown.push_back(box.GetDlgItemText(CNameBox::IDC_NAME).GetString());
        box.SetDlgItemText(CNameBox::IDC_NAME, "Гостиная");
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    Frame()->SendCommand(cmd::kProjectManager);
    Manager()->ClickDlgButton(CPartManager::IDC_NEW_PART);
    EXPECT_EQ(shown, std::vector<std::string>{"Новая часть"});
    EXPECT_NE(PartNamed("Гостиная"), nullptr);
    EXPECT_NE(Find("Гостиная"), nullptr);
}

// The context menu hides and shows the selected part.
TEST_F(ProjectManager, ContextMenuHidesAndShowsTheSelectedPart)
{
    ASSERT_EQ(doc->AddPart("Кухня"), 0);
    Frame()->SendCommand(cmd::kProjectManager);
    EXPECT_FALSE(Frame()->IsCommandEnabled(cmd::kTreeSetInvisible));
    Select("Кухня");
    ASSERT_TRUE(Frame()->IsCommandEnabled(cmd::kTreeSetInvisible));
    EXPECT_FALSE(Frame()->IsCommandEnabled(cmd::kTreeEdit));
    CPart* part = PartNamed("Кухня");
    Frame()->SendCommand(cmd::kTreeSetInvisible);
    EXPECT_TRUE(part->IsHidden());
    Frame()->SendCommand(cmd::kTreeSetVisible);
    EXPECT_FALSE(part->IsHidden());
}

// The part list moves the selected figures into the chosen part; without a
// chosen line it says so and keeps the list.
TEST_F(ProjectManager, PartListMovesFiguresIntoThePart)
{
    MessageCapture messages;
    ASSERT_EQ(doc->AddPart("Кухня"), 0);
    CLineFig* line = AddLine({{100, 100, 0}, {300, 100, 0}});
    const DWORD id = line->m_ID;
    EXPECT_TRUE(Frame()->IsCommandEnabled(cmd::kPartList));
    doc->m_Selection.AddFigure(line);
    Frame()->SendCommand(cmd::kPartList);
    CPartListBox* box = GetPartListBox(doc, false);
    ASSERT_NE(box, nullptr);
    ExpectMatchesTemplate(*box, "Part List", {CPartListBox::IDC_LIST});
    EXPECT_TRUE(box->IsWindowVisible());
    ASSERT_EQ(box->m_Figures.size(), 1u);
    EXPECT_TRUE(line->m_Flags & FIG_HIGHLIGHTED);

    box->ClickDlgButton(IDOK);
    EXPECT_TRUE(messages.Saw("Не указан слой в списке"));
    EXPECT_EQ(box->m_Figures.size(), 1u);

    auto* list = static_cast<CListBox*>(box->GetDlgItem(CPartListBox::IDC_LIST));
    ASSERT_NE(list, nullptr);
    int kitchen = -1;
    for (int i = 0; i < list->GetCount(); ++i)
        if (list->GetText(i) == " Кухня ") kitchen = i;
    ASSERT_GE(kitchen, 0);
    list->SetCurSel(kitchen);
    box->ClickDlgButton(IDOK);
    EXPECT_TRUE(box->m_Figures.empty());
    EXPECT_FALSE(box->IsWindowVisible());
    EXPECT_EQ(PartNamed("Кухня")->GetNumFigure(1), 1);
    EXPECT_EQ(doc->GetFigure(CPartID(), id), nullptr);
}

// A construction step chosen in the tree lights the faces that step made
// and no others; choosing another item or closing the manager puts them
// back as they were.
TEST_F(ProjectManager, AChosenStepLightsTheFacesItMade)
{
    auto* block = new CSolid;
    CPoint3d corner(0, 0, 0);
    ASSERT_EQ(block->CreateBlock(&corner, doc->AddParamValue(100), doc->AddParamValue(50), doc->AddParamValue(20), 0),
              0);
    ASSERT_EQ(doc->AddFigure(block, 1), 0);
    block->m_Name = "Брусок";
    block->MoveAndRecord(CPoint3d(1, 0, 0), 30);
    ASSERT_EQ(block->GetNumFunctions(), 2);
    auto lit = [&] {
        int n = 0;
        for (CSurface* f : block->m_Surface) n += f->m_RenderMode == 4 ? 1 : 0;
        return n;
    };
    const int faces = static_cast<int>(block->m_Surface.size());
    ASSERT_GT(faces, 0);
    Frame()->SendCommand(cmd::kProjectManager);
    ASSERT_NE(Manager(), nullptr);
    if (!Manager()->m_ShowFigures) Manager()->ClickDlgButton(CPartManager::IDC_SHOW_FIGURES);
    HTREEITEM solidItem = Find("Брусок");
    ASSERT_NE(solidItem, nullptr);
    CTreeCtrl& tree = Manager()->m_Tree;
    HTREEITEM made = tree.GetChildItem(solidItem);
    ASSERT_NE(made, nullptr);
    HTREEITEM moved = tree.GetNextSiblingItem(made);
    ASSERT_NE(moved, nullptr);

    tree.SelectItem(made);
    EXPECT_EQ(lit(), faces);
    tree.SelectItem(moved);
    EXPECT_EQ(lit(), 0);
    tree.SelectItem(made);
    EXPECT_EQ(lit(), faces);
    Manager()->ClickDlgButton(IDCANCEL);
    EXPECT_EQ(lit(), 0);
}

// The material manager, the colour-scheme box and command, the project
// tree's schemes and the construction-material browser in the running
// program without a display.
#include "view3d_window/app_view_fixture.h"

#include "app/appearance/MaterialBoxes.h"
#include "app/boxes/ValueBoxes.h"
#include "app/document/ProjectManager.h"
#include "materials/color_scheme.h"
#include "materials/material_family.h"
#include "support/message_capture.h"
#include "view3d/window/View3d.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The scripts and choosers are installed through free functions, not kept in the fixture, so one
// test's hook would still be in place for the next unless TearDown takes it out.
class MaterialBoxes : public AppViewTest {
protected:
    void TearDown() override
    {
        // The hooks go before the base class takes the program down: some of them capture a test's
        // locals by reference, and those are already gone when TearDown runs.
        SetModalBoxScript(nullptr);
        SetFamilyMaterialChooser(nullptr);
        SetFamilyTextureChooser(nullptr);
        AppViewTest::TearDown();
    }
    CMainFrame* Frame() { return app->GetMainFrame(); }
    // The name may contain subfolders, which are created on the way. Binary mode keeps the bytes
    // exactly as given, and the stream is a temporary, so the file is closed and ready to be read
    // when the path is returned.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const fs::path p = dir / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    // The tests use the result without a null check, so ask only for an index known to hold a
    // scheme.
    CColorScheme* SchemeAt(int i) { return DynamicDowncast<CColorScheme>(doc->m_ColorSchemes.GetAt(i)); }
};

// Searches depth first through all root items and their children for an exact text. With
// duplicates the first in tree order wins; null means no match.
HTREEITEM FindItem(CTreeCtrl& t, const char* text)
{
    HTREEITEM found = nullptr;
    // A lambda cannot name itself, so it receives itself as the first argument. The test of found
    // in the loop condition ends the siblings' loops on all outer levels too, once an inner call
    // has a match.
    auto walk = [&](const auto& self, HTREEITEM item) -> void {
        for (; item && !found; item = t.GetNextSiblingItem(item)) {
            if (t.GetItemText(item) == text) found = item;
            else self(self, t.GetChildItem(item));
        }
    };
    walk(walk, t.GetRootItem());
    return found;
}

}  // namespace

// One script answers two boxes here, because the scheme box opens the name box while its own
// script is still running.
TEST_F(MaterialBoxes, NewSchemeCommandNamesItOrLeavesNoTrace)
{
    // OK: the name typed and one slot added through "Add Material".
    SetModalBoxScript([](CDialog& box) -> INT_PTR {
        if (dynamic_cast<CNameBox*>(&box)) {
            box.SetDlgItemText(CNameBox::IDC_NAME, "Стены");
            box.ClickDlgButton(IDOK);
        } else {
            box.SetDlgItemText(CColorSchemeBox::IDC_NAME, "Тёплая");
            // This click runs the script a second time, for the name box, and comes back after
            // that box is answered. The new slot can therefore be looked for in the list right
            // away.
            box.ClickDlgButton(CColorSchemeBox::IDC_ADD_MATERIAL);
            auto* list = static_cast<CListBox*>(box.GetDlgItem(CColorSchemeBox::IDC_LIST));
            EXPECT_EQ(list->GetCount(), 1);
            // A failed EXPECT does not stop the script, and ASSERT cannot be used in a lambda that
            // returns a value, so this test keeps GetText from reading a row that is not there.
            if (list->GetCount() == 1) {
                // The row's text ends in a space, while the slot's own name, checked further down,
                // does not.
                EXPECT_EQ(list->GetText(0), "Стены ");
            }
            box.ClickDlgButton(IDOK);
        }
        return box.m_nModalResult;
    });
    // Counted before the command, to show afterwards that the slot did not land in the document's
    // list as well.
    const int materials = doc->GetNumMaterial(1);
    ASSERT_TRUE(Frame()->IsCommandEnabled(cmd::kNewColorScheme));
    Frame()->SendCommand(cmd::kNewColorScheme);
    ASSERT_EQ(doc->m_ColorSchemes.GetSize(), 1);
    CColorScheme* scheme = SchemeAt(0);
    EXPECT_EQ(scheme->GetName(), "Тёплая");
    EXPECT_NE(scheme->m_ID, 0u);
    ASSERT_EQ(scheme->GetCount(), 1);
    EXPECT_EQ(scheme->GetMaterial(0)->m_Name, "Стены");
    EXPECT_EQ(scheme->GetMaterial(0)->m_SchemeID, scheme->m_ID);
    EXPECT_EQ(doc->GetNumMaterial(1), materials) << "a slot belongs to the scheme, not to the document's list";

    // Cancel: the document keeps the schemes it had.
    SetModalBoxScript([](CDialog& box) -> INT_PTR {
        box.ClickDlgButton(IDCANCEL);
        return box.m_nModalResult;
    });
    Frame()->SendCommand(cmd::kNewColorScheme);
    EXPECT_EQ(doc->m_ColorSchemes.GetSize(), 1);
    // Comparing the pointer shows that cancelling did not swap the scheme for a copy, which the
    // count alone would miss.
    EXPECT_EQ(SchemeAt(0), scheme);
}

// Two boxes on two separate schemes: the first writes the file, the second reads it, so nothing
// can pass between them except through the file. Each box works on the scheme its pointer names,
// so the schemes are declared first and outlive the boxes.
TEST_F(MaterialBoxes, SchemeBoxExportsImportsAndReportsDamage)
{
    CColorScheme scheme;
    scheme.m_ID = 3;
    scheme.m_Name = "Холодная";
    auto* slot = new CMaterial;
    slot->m_Name = "Пол";
    slot->m_Diffuse[2] = 0.9f;
    scheme.AddMaterial(slot);
    CColorSchemeBox box;
    // The scheme has to be set before Create, which fills the name field from it.
    box.m_ColorScheme = &scheme;
    box.Create(nullptr);
    EXPECT_EQ(box.GetDlgItemText(CColorSchemeBox::IDC_NAME), "Холодная");
    const std::string path = (dir / "cold.ColorScheme").string();
    // Stays in place to the end of the test, so the message counts below add up: 0 after the
    // export, 1 after the damaged file, 2 after the failed write.
    MessageCapture sink;
    ASSERT_EQ(box.WriteFile(path.c_str()), 0);
    EXPECT_TRUE(sink.texts.empty());

    CColorScheme other;
    other.m_ID = 8;
    CColorSchemeBox second;
    second.m_ColorScheme = &other;
    second.Create(nullptr);
    ASSERT_EQ(second.ReadFile(path.c_str()), 0);
    EXPECT_EQ(second.GetDlgItemText(CColorSchemeBox::IDC_NAME), "Холодная");
    ASSERT_EQ(other.GetCount(), 1);
    EXPECT_EQ(other.GetMaterial(0)->m_Diffuse[2], 0.9f);
    // The imported slot belongs to the scheme that read it: it carries 8, not the exporting
    // scheme's 3.
    EXPECT_EQ(other.GetMaterial(0)->m_SchemeID, 8u);
    auto* list = static_cast<CListBox*>(second.GetDlgItem(CColorSchemeBox::IDC_LIST));
    EXPECT_EQ(list->GetCount(), 1);

    // A damaged file: one clear message, the scheme and the box unchanged.
    const std::string bad = Write("bad.ColorScheme", std::string("\x01\x00\xFF\xFF\x01\x00", 6));
    EXPECT_EQ(second.ReadFile(bad.c_str()), 1);
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_NE(sink.texts[0].find("поврежден"), std::string::npos) << sink.texts[0];
    EXPECT_EQ(other.GetCount(), 1);
    EXPECT_EQ(other.GetName(), "Холодная");
    // Writing where no file can be made is reported too.
    EXPECT_EQ(box.WriteFile((Write("plain", "x") + "/x.ColorScheme").c_str()), 1);
    EXPECT_EQ(sink.texts.size(), 2u);
}

TEST_F(MaterialBoxes, ChoosingASchemeInTheProjectTreeRecoloursItsMaterials)
{
    auto* scheme = new CColorScheme;
    scheme->m_Name = "Яркая";
    doc->AddColorScheme(scheme);
    auto* slot = new CMaterial;
    slot->m_Name = "Красный";
    slot->m_Diffuse[0] = 1.0f;
    scheme->AddMaterial(slot);
    auto* wall = new CMaterial;
    wall->m_Name = "Стена";
    // This ties the wall's material to the slot. The two have different names, so the recolouring
    // below does not depend on a matching name.
    wall->CopyRefs(slot, 0);
    doc->AddMaterial(wall);

    Frame()->SendCommand(cmd::kProjectManager);
    CPartManager* manager = GetPartManager(doc, false);
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(FindItem(manager->m_Tree, "Красный"), nullptr) << "the slots are listed under their scheme";
    HTREEITEM item = FindItem(manager->m_Tree, "Яркая");
    ASSERT_NE(item, nullptr);
    // Cleared right before the selection, since the set-up above has already changed the document
    // and could have left the flag on.
    doc->SetModifiedFlag(false);
    manager->m_Tree.SelectItem(item);
    EXPECT_EQ(wall->m_Diffuse[0], 1.0f);
    EXPECT_TRUE(doc->IsModified()) << "a recoloured model is a changed model";
    EXPECT_EQ(wall->m_Name, "Стена");

    // Double-clicking the scheme opens its box; OK renames it.
    SetModalBoxScript([](CDialog& box) -> INT_PTR {
        box.SetDlgItemText(CColorSchemeBox::IDC_NAME, "Тусклая");
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    // OnTreeDblClk takes no item and works on the tree's selection, so the scheme must be selected
    // first.
    manager->m_Tree.SelectItem(FindItem(manager->m_Tree, "Яркая"));
    manager->OnTreeDblClk();
    EXPECT_EQ(scheme->GetName(), "Тусклая");
    EXPECT_NE(FindItem(manager->m_Tree, "Тусклая"), nullptr);
}

// The steps build on each other: a press with no row selected, then a material, a texture and a
// new name for the same family.
TEST_F(MaterialBoxes, ManagerGivesFamiliesAMaterialAndATexture)
{
    CPoint3d points[2] = {CPoint3d(0, 0, 0), CPoint3d(10, 0, 0)};
    auto* line = new CLineFig(points, 2);
    ASSERT_EQ(doc->AddFigure(line, 1), 0);
    auto* family = new CMaterialFamily;
    family->SetName("Фасады");
    family->m_Members.push_back(CSelectPrim(line));
    // Added before the command runs, so the box finds the family when it fills its list.
    doc->m_MaterialManager.m_Families.Add(family);

    MessageCapture sink;
    ASSERT_TRUE(Frame()->IsCommandEnabled(cmd::kMaterialManager));
    Frame()->SendCommand(cmd::kMaterialManager);
    EXPECT_EQ(view->m_RenderMode, 5) << "the manager shows the model textured";
    CMaterialManagerBox* box = GetMaterialManagerBox(doc);
    ASSERT_NE(box, nullptr);
    auto* families = static_cast<CListBox*>(box->GetDlgItem(CMaterialManagerBox::IDC_LIST));
    ASSERT_EQ(families->GetCount(), 1);
    EXPECT_EQ(families->GetText(0), "Фасады");

    // No row is selected and no chooser is installed yet, so the press has to end at the message.
    box->ClickDlgButton(CMaterialManagerBox::IDC_SET_MATERIAL);
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_EQ(sink.texts[0], "No item list selected");

    families->SetSel(0);
    // Takes the place of the user's choice: it fills in the material it is handed, and returning
    // true accepts it.
    SetFamilyMaterialChooser([](CMaterial& chosen) {
        chosen.m_Diffuse[0] = 0.8f;
        return true;
    });
    box->ClickDlgButton(CMaterialManagerBox::IDC_SET_MATERIAL);
    EXPECT_EQ(family->m_Material.m_Diffuse[0], 0.8f);
    // The document's material is found under the family's name, not under a name of its own.
    CMaterial* shared = doc->FindMaterial("Фасады", 1);
    ASSERT_NE(shared, nullptr) << "the member's material is kept in the document";
    EXPECT_EQ(shared->m_Diffuse[0], 0.8f);

    SetFamilyTextureChooser([](CString& name) {
        name = "oak.jpg";
        return true;
    });
    box->ClickDlgButton(CMaterialManagerBox::IDC_SET_TEXTURE);
    EXPECT_EQ(family->m_TextureName, "oak.jpg");

    // Renaming by double click.
    SetModalBoxScript([](CDialog& b) -> INT_PTR {
        b.SetDlgItemText(CNameBox::IDC_NAME, "Двери");
        b.ClickDlgButton(IDOK);
        return b.m_nModalResult;
    });
    families->SetCurSel(0);
    box->OnListDblClk(CMaterialManagerBox::IDC_LIST);
    EXPECT_EQ(family->GetName(), "Двери");
    EXPECT_EQ(families->GetText(0), "Двери");
}

TEST_F(MaterialBoxes, ConstructionMaterialBrowserListsGradesAndReportsBadLinesOnce)
{
    // The value is copied because a later setenv may invalidate the pointer getenv returned. After
    // that, before serves only to tell a set variable from an unset one.
    const char* before = std::getenv("VEXO_HOME");
    const std::string saved = before ? before : "";
    const fs::path home = dir / "install";
    ::setenv("VEXO_HOME", home.string().c_str(), 1);
    // Fields are split by backslashes. In the first line, field 1 is the name, field 2 goes to
    // column 1, field 4 to column 3, and field 5, 45.5, to column 2 as " 45.50". The second line's
    // name is in Windows-1251 bytes and must come out as "Дсп".
    Write("install/MaterialConstructive/Плиты/boards.txt",
          "Board\\2750x1830x16\\12\\2800x1850\\45.5\n\xC4\xF1\xEF\\16\\3\\2800\\9\n");
    // Four fields, then one, then a full five: two bad lines followed by a good one, to show that
    // reading goes on after an error.
    Write("install/MaterialConstructive/Плиты/bad.txt", "a\\b\\c\\d\nx\ny\\1\\2\\3\\4\n");
    Write("install/MaterialConstructive/top.txt", "Tube\\20x20\\1\\6000\\6.2\n");

    MessageCapture sink;
    std::vector<std::string> seen;
    CMaterialSort chosen;
    SetModalBoxScript([&](CDialog& dialog) -> INT_PTR {
        auto& box = dynamic_cast<CMaterialConstrBox&>(dialog);
        CTreeCtrl& tree = box.m_Tree;
        // Walks the top level only, so boards.txt and bad.txt, which lie in the subfolder, do not
        // appear in seen.
        for (HTREEITEM i = tree.GetRootItem(); i; i = tree.GetNextSiblingItem(i))
            seen.push_back(tree.GetItemText(i).GetString());
        HTREEITEM boards = FindItem(tree, "boards.txt");
        EXPECT_NE(boards, nullptr);
        tree.SelectItem(boards);
        box.OnTreeSelChanged(boards);
        EXPECT_EQ(box.m_List.GetItemCount(), 2);
        EXPECT_EQ(box.m_List.GetItemText(0, 0), "Board");
        EXPECT_EQ(box.m_List.GetItemText(0, 1), "2750x1830x16");
        EXPECT_EQ(box.m_List.GetItemText(0, 2), " 45.50");
        EXPECT_EQ(box.m_List.GetItemText(0, 3), "2800x1850");
        EXPECT_EQ(box.m_List.GetItemText(1, 0), "Дсп");
        EXPECT_TRUE(sink.texts.empty());
        box.OnListClick(0);
        EXPECT_NE(box.m_Chosen, nullptr);
        // Row -1 stands for a click beside the rows and drops the earlier choice.
        box.OnListClick(-1);
        EXPECT_EQ(box.m_Chosen, nullptr);

        HTREEITEM bad = FindItem(tree, "bad.txt");
        // The tree's selection is still on boards.txt here: the handler goes by the item it is
        // passed.
        box.OnTreeSelChanged(bad);
        EXPECT_EQ(box.m_List.GetItemCount(), 3) << "a bad line still gives its (empty) row";
        EXPECT_EQ(sink.texts.size(), 1u) << "the bad lines are reported once";
        EXPECT_EQ(box.m_List.GetItemText(2, 0), "y");

        box.OnTreeSelChanged(boards);
        box.OnListRowDblClk(1);
        // Copied by value, so the checks after the command do not rely on a pointer held by a box
        // that has closed.
        if (box.m_Chosen) chosen = *box.m_Chosen;
        return box.m_nModalResult;
    });
    ASSERT_TRUE(Frame()->IsCommandEnabled(cmd::kConstructionMaterials));
    Frame()->SendCommand(cmd::kConstructionMaterials);
    if (before) ::setenv("VEXO_HOME", saved.c_str(), 1);
    else ::unsetenv("VEXO_HOME");
    EXPECT_EQ(seen, (std::vector<std::string>{"Плиты", "top.txt"}));
    EXPECT_EQ(chosen.m_Name, "Дсп");
    // The third field of the second line in boards.txt.
    EXPECT_EQ(chosen.m_Code, 3);
}

// Textures in the running program: the default texture folder beside the
// program fills the texture box, a chosen texture becomes a material's and
// loads through the toolkit's decoders, the texture-edit box checks its
// values, and the toolkit reads the pictures the program meets.
#include "app_view_fixture.h"

#include "app/appearance/MaterialEditor.h"
#include "app/appearance/TextureBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/document/GroupCommands.h"
#include "document/undo.h"
#include "materials/material.h"
#include "materials/texture.h"
#include "platform/frame.h"
#include "platform/image.h"
#include "support/message_capture.h"
#include "view3d/core/dib.h"
#include "view3d/window/View3d.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

// The program as installed: its folder holds the default textures.
class TextureBoxTest : public AppViewTest {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("VEXO_HOME");
        hadHome = old != nullptr;
        if (old) savedHome = old;
        setenv("VEXO_HOME", VEXO_SOURCE_DIR "/data", 1);
        AppViewTest::SetUp();
    }
    void TearDown() override
    {
        if (CTextureBox* box = GetTextureBox(); box->GetSafeHwnd()) box->OnCancel();
        if (CTextureEditBox* box = GetTextureEditBox(); box->GetSafeHwnd()) box->OnCancel();
        AppViewTest::TearDown();
        if (hadHome) setenv("VEXO_HOME", savedHome.c_str(), 1);
        else unsetenv("VEXO_HOME");
    }
    // Two polylines grouped, the group selected.
    CFigure* SelectGroup()
    {
        doc->m_Selection.AddFigure(AddLine({CPoint3d(100, 100, 0), CPoint3d(200, 100, 0)}));
        doc->m_Selection.AddFigure(AddLine({CPoint3d(100, 200, 0), CPoint3d(200, 200, 0)}));
        app->GetMainFrame()->SendCommand(cmd::kMakeGroup);
        doc->FreeSelected();
        CFigure* group = nullptr;
        for (int i = 0; i < doc->GetNumFigure(0); ++i)
            if (doc->Get_Figure_by_index(i)->m_Type == FIG_TYPE_GROUP) group = doc->Get_Figure_by_index(i);
        if (group) doc->m_Selection.AddFigure(group);
        return group;
    }
    bool hadHome = false;
    std::string savedHome;
};

}  // namespace

TEST_F(TextureBoxTest, DefaultTexturesFillTheBoxAndAChosenOneBecomesAMaterialsTexture)
{
    ASSERT_NE(SelectGroup(), nullptr);
    const int materials = doc->GetNumMaterial(0);
    app->GetMainFrame()->SendCommand(cmd::kTextureBox);
    CTextureBox* box = GetTextureBox();
    ASSERT_TRUE(box->IsWindowVisible());
    EXPECT_EQ(doc->GetNumSelection(), 0);
    EXPECT_EQ(box->m_Figures.size(), 1u);
    EXPECT_EQ(view->m_RenderMode, 5);

    // Every group of the folder is offered; the first is listed.
    auto* combo = static_cast<CComboBox*>(box->GetDlgItem(CTextureBox::IDC_FOLDER));
    auto* list = static_cast<CListBox*>(box->GetDlgItem(CTextureBox::IDC_FILES));
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(list, nullptr);
    // The shipped groups: brick, fabric, natura, stone, surfaces, tiles, wood.
    ASSERT_EQ(combo->GetCount(), 7);
    EXPECT_EQ(combo->GetLBText(0), "brick");
    EXPECT_EQ(list->GetCount(), 2);
    combo->SetCurSel(combo->FindStringExact("wood"));
    box->OnControlChange(CTextureBox::IDC_FOLDER);
    ASSERT_EQ(list->GetCount(), 3);
    int oak = -1;
    for (int i = 0; i < list->GetCount(); ++i)
        if (list->GetText(i) == "oak") oak = i;
    ASSERT_GE(oak, 0);

    list->SetCurSel(oak);
    box->OnControlChange(CTextureBox::IDC_FILES);
    EXPECT_EQ(box->GetChosenFile(), "\\wood\\oak.jpg");
    EXPECT_EQ(box->GetChosenRelative(), 1);
    ASSERT_NE(box->m_pPicture, nullptr);
    EXPECT_EQ(box->m_pPicture->m_Width, 256);

    box->ClickDlgButton(CTextureBox::IDC_APPLY);
    ASSERT_EQ(doc->GetNumMaterial(0), materials + 1);
    CMaterial* m = doc->GetMaterialByIndex(materials, 1);
    ASSERT_NE(m, nullptr);
    // Named after the count of the document's materials, this one included.
    EXPECT_EQ(m->m_Name, ("Materual-" + std::to_string(materials + 1)).c_str());
    CTexture* t = m->GetTexture();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetFileName(), "\\wood\\oak.jpg");
    EXPECT_EQ(t->m_Relative, 1);
    // The texture's image is the file in the folder, read by the toolkit.
    ASSERT_EQ(t->LoadImage(), 0);
    EXPECT_EQ(t->m_Image.width, 256);
    EXPECT_EQ(t->m_Image.rgb.size(), 256u * 256u * 3u);

    // "Удалить" then Apply: the next material has no texture.
    box->ClickDlgButton(CTextureBox::IDC_REMOVE);
    EXPECT_EQ(box->m_pPicture, nullptr);
    box->ClickDlgButton(CTextureBox::IDC_APPLY);
    ASSERT_EQ(doc->GetNumMaterial(0), materials + 2);
    EXPECT_EQ(doc->GetMaterialByIndex(materials + 1, 1)->GetTexture(), nullptr);

    // A file from anywhere keeps its whole path.
    const std::string outside = (dir / "tile.png").string();
    std::filesystem::copy_file(VEXO_SOURCE_DIR "/data/texture/fabric/canvas.png", outside);
    box->ChooseFile(outside.c_str());
    EXPECT_EQ(box->GetChosenRelative(), 0);
    box->ClickDlgButton(CTextureBox::IDC_APPLY);
    CTexture* abs = doc->GetMaterialByIndex(materials + 2, 1)->GetTexture();
    ASSERT_NE(abs, nullptr);
    EXPECT_EQ(abs->GetImagePath(), outside.c_str());

    box->ClickDlgButton(IDCANCEL);
    EXPECT_FALSE(box->IsWindowVisible());
    EXPECT_TRUE(box->m_Figures.empty());
}

TEST_F(TextureBoxTest, TextureEditBoxRefusesZeroScalesAndFollowsItsSliders)
{
    MessageCapture sink;
    AddLine({CPoint3d(100, 100, 0), CPoint3d(200, 100, 0)});
    app->GetMainFrame()->SendCommand(cmd::kTextureEdit);
    CTextureEditBox* box = GetTextureEditBox();
    ASSERT_TRUE(box->IsWindowVisible());
    EXPECT_EQ(box->GetDlgItemInt(CTextureEditBox::IDC_SLIDER_U), 100);

    box->SetDlgItemText(CTextureEditBox::IDC_SCALE_U, "0");
    EXPECT_EQ(box->Apply(), 1);
    EXPECT_TRUE(sink.Saw("Scale U=0"));
    box->SetDlgItemText(CTextureEditBox::IDC_SCALE_U, "2");
    box->SetDlgItemText(CTextureEditBox::IDC_SCALE_V, "0");
    EXPECT_EQ(box->Apply(), 1);
    EXPECT_TRUE(sink.Saw("Scale V=0"));
    box->SetDlgItemText(CTextureEditBox::IDC_SCALE_V, "3");

    box->SetDlgItemInt(CTextureEditBox::IDC_SLIDER_U, 150);
    box->OnSlider(CTextureEditBox::IDC_SLIDER_U);
    EXPECT_EQ(box->GetDlgItemText(CTextureEditBox::IDC_DU), "50   ");
    EXPECT_DOUBLE_EQ(box->m_OffsetU, 0.5);
    EXPECT_DOUBLE_EQ(box->m_ScaleU, 2.0);

    box->ClickDlgButton(CTextureEditBox::IDC_DEFAULT);
    EXPECT_EQ(box->GetDlgItemText(CTextureEditBox::IDC_SCALE_U), " 1.0");
    EXPECT_EQ(box->GetDlgItemInt(CTextureEditBox::IDC_SLIDER_U), 100);
    EXPECT_EQ(box->Apply(), 0);
    EXPECT_DOUBLE_EQ(box->m_ScaleU, 1.0);
    EXPECT_DOUBLE_EQ(box->m_OffsetU, 0.0);
    box->ClickDlgButton(IDOK);
    EXPECT_FALSE(box->IsWindowVisible());
}

TEST_F(TextureBoxTest, TheToolkitReadsThePicturesTheProgramMeets)
{
    CImagePixels p;
    for (const char* f : {"wood/oak.jpg", "fabric/canvas.png", "brick/red.jpg"}) {
        const std::string path = std::string(VEXO_SOURCE_DIR "/data/texture/") + f;
        ASSERT_TRUE(DecodeImageFile(path.c_str(), p)) << f;
        EXPECT_EQ(p.width, 256) << f;
        EXPECT_EQ(p.rgba.size(), 256u * 256u * 4u) << f;
    }
    EXPECT_FALSE(DecodeImageFile(VEXO_SOURCE_DIR "/README.md", p));
    EXPECT_TRUE(p.IsEmpty());

    // A raster image written by the figure reads back in the toolkit as the
    // same picture: a file other programs open.
    MessageCapture sink;
    const std::string path = (dir / "pic.bmp").string();
    {
        const std::vector<BYTE> rows = {0, 0, 255, 255, 0, 0, 0, 0};  // red, blue
        std::vector<BYTE> bmp = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 1, 0,
                                 0, 0, 1, 0, 24, 0};
        bmp.resize(54, 0);
        bmp.insert(bmp.end(), rows.begin(), rows.end());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()),
                                                    static_cast<std::streamsize>(bmp.size()));
    }
    CDib* dib = AddRasterImage(doc, path.c_str());
    ASSERT_NE(dib, nullptr);
    const std::vector<BYTE> written = dib->BmpBytes();
    ASSERT_TRUE(DecodeImageData(written.data(), written.size(), "BMP", p));
    ASSERT_EQ(p.width, 2);
    EXPECT_EQ(p.rgba[0], 255);
    EXPECT_EQ(p.rgba[2], 0);
    EXPECT_EQ(p.rgba[6], 255);

    // "Test DIB": the last picture's pixels become points of their colours,
    // one undo step; without a picture the command says so.
    const int before = doc->GetNumFigure(0);
    EXPECT_EQ(CmdTestDib(doc), 2);
    ASSERT_EQ(doc->GetNumFigure(0), before + 2);
    EXPECT_EQ(doc->Get_Figure_by_index(before)->m_Color, RGB(255, 0, 0));
    EXPECT_EQ(doc->Get_Figure_by_index(before + 1)->m_Color, RGB(0, 0, 255));
    doc->GetUndo()->Undo();
    EXPECT_EQ(doc->GetNumFigure(0), before);
    doc->DeleteFiguresUndoable({dib});
    EXPECT_EQ(CmdTestDib(doc), 0);
    EXPECT_EQ(sink.texts.back(), "Нетути DIB!");
}

TEST_F(TextureBoxTest, MaterialEditorChoosesItsTextureInTheTextureBox)
{
    app->GetMainFrame()->SendCommand(cmd::kMaterialEditor);
    CMaterialEditor* editor = CMaterialEditor::Get(false);
    ASSERT_NE(editor, nullptr);
    CMaterial* current = editor->GetCurrent();
    ASSERT_NE(current, nullptr);
    ASSERT_TRUE(editor->GetDlgItem(CMaterialEditor::IDC_TEXTURE)->IsWindowEnabled());
    // The box as the user meets it: the first group's second file, OK.
    SetModalBoxScript([](CDialog& d) -> INT_PTR {
        auto* list = static_cast<CListBox*>(d.GetDlgItem(CTextureBox::IDC_FILES));
        if (!list || list->GetCount() < 2) return IDCANCEL;
        list->SetCurSel(1);
        d.OnControlChange(CTextureBox::IDC_FILES);
        return IDOK;
    });
    editor->ClickDlgButton(CMaterialEditor::IDC_TEXTURE);
    ASSERT_NE(current->GetTexture(), nullptr);
    EXPECT_EQ(current->m_Texture.GetFileName(), "\\brick\\sand.jpg");
    EXPECT_EQ(current->m_Texture.m_Relative, 1);
    // Cancelled: the texture stays as it was.
    SetModalBoxScript([](CDialog&) -> INT_PTR { return IDCANCEL; });
    editor->ClickDlgButton(CMaterialEditor::IDC_BUMPING);
    EXPECT_EQ(current->GetBumpTexture(), nullptr);
    SetModalBoxScript(nullptr);
    CMaterialEditor::Destroy();
}

// How picked surfaces and solids show and carry their material, in the
// running program without a display: the render-mode commands, density,
// merging two materials, the texture boxes on one face of a solid, and the
// project tree's "Set Material". The view looks straight down Z, shaded,
// with the client pixel (x, y) at the world point (x, 600 - y); a 100 block
// stands at the origin, so a click at (50, 50) lands on its top face.
#include "view3d_window/app_view_fixture.h"

#include "app/appearance/DisplayCommands.h"
#include "app/appearance/TextureBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/document/ProjectManager.h"
#include "document/undo.h"
#include "history/parametr.h"
#include "materials/material.h"
#include "materials/texture.h"
#include "solids/solid.h"
#include "support/message_capture.h"
#include "surfaces/freesurf.h"
#include "view3d/window/View3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

class DisplayCommands : public AppViewTest {
protected:
    void SetUp() override
    {
        AppViewTest::SetUp();
        view->m_RenderMode = 1;
        view->UpdatePickTolerance();
    }
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        if (CTextureBox* box = GetTextureBox(); box->GetSafeHwnd()) box->OnCancel();
        if (CTextureEditBox* box = GetTextureEditBox(); box->GetSafeHwnd()) box->OnCancel();
        AppViewTest::TearDown();
    }
    void ClickAt(double x, double y) { Click(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(600 - y))); }
    void Run(UINT id) { app->GetMainFrame()->SendCommand(id); }
    int Steps() { return doc->GetUndo()->GetNumSteps(); }
    CSolid* AddBlock(double size, CPoint3d corner = CPoint3d())
    {
        auto* solid = new CSolid;
        CParametr d(0, "d", size, FormatString("%g", size));
        EXPECT_EQ(solid->CreateBlock(&corner, &d, &d, &d, 0), 0);
        EXPECT_EQ(doc->AddFigure(solid), 0);
        return solid;
    }
    // A flat 3 x 3 surface over [x0, x1] x [y0, y1] at height 0.
    CFreeSurface* AddFlat(double x0, double x1, double y0, double y1)
    {
        auto* s = new CFreeSurface;
        s->Create(3, 3);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                s->GetNodeAt(i, j)->SetPoint(CPoint3d(x0 + (x1 - x0) * i / 2, y0 + (y1 - y0) * j / 2, 0));
        s->Rebuild(1);
        EXPECT_EQ(doc->AddFigure(s), 0);
        return s;
    }
    CMaterial* AddMaterial(const char* name, float red)
    {
        auto* m = new CMaterial;
        m->m_Name = name;
        m->m_Diffuse[0] = red;
        doc->AddMaterial(m);
        return m;
    }
    bool InDocument(const CMaterial* m)
    {
        for (int i = 0; i < doc->GetNumMaterial(0); ++i)
            if (doc->GetMaterialByIndex(i, 0) == m) return true;
        return false;
    }
    // The block's face whose centre lies at that height.
    static CFace* FaceAtHeight(CSolid* solid, double z)
    {
        for (CSurface* s : solid->m_Surface)
            if (std::abs(s->GetFace().m_Center.z - z) < 1e-6) return &s->GetFace();
        return nullptr;
    }
    // Answers the next modal value box with the text.
    void AnswerValue(const char* text)
    {
        SetModalBoxScript([text](CDialog& box) -> INT_PTR {
            if (auto* value = dynamic_cast<CValueBox*>(&box)) value->m_Text = text;
            return IDOK;
        });
    }
};

}  // namespace

TEST_F(DisplayCommands, EachRenderModeCommandSetsItsModeOnEveryClickedFigureAndStays)
{
    // Offered only while there is a surface or solid to give a mode to.
    AddLine({{0, 300, 0}, {100, 300, 0}});
    EXPECT_FALSE(app->GetMainFrame()->IsCommandEnabled(cmd::kFigureWire));
    EXPECT_FALSE(app->GetMainFrame()->IsCommandEnabled(cmd::kDensity));
    CFreeSurface* flat = AddFlat(300, 400, 0, 100);
    EXPECT_TRUE(app->GetMainFrame()->IsCommandEnabled(cmd::kFigureWire));
    EXPECT_FALSE(app->GetMainFrame()->IsCommandEnabled(cmd::kDensity));
    CSolid* block = AddBlock(100);
    EXPECT_TRUE(app->GetMainFrame()->IsCommandEnabled(cmd::kDensity));
    struct Row {
        UINT command;
        BYTE mode;
    };
    const Row rows[] = {
        {cmd::kFigureWire, 0},     {cmd::kFigureShaded, 1}, {cmd::kFigureColoured, 3},
        {cmd::kFigureTextured, 5}, {cmd::kFigureAsView, 7}, {cmd::kFigureCells, 8},
    };
    for (const Row& r : rows) {
        // Start from a mode no row sets, so each row shows its own effect.
        block->SetRenderMode(4);
        flat->SetRenderMode(4);
        Run(r.command);
        EXPECT_EQ(Status(), "Укажите  пожалуйста, Поверхность.") << r.command;
        ClickAt(50, 50);
        ASSERT_FALSE(block->m_Surface.empty());
        for (CSurface* face : block->m_Surface) EXPECT_EQ(face->m_RenderMode, r.mode) << r.command;
        EXPECT_EQ(flat->m_RenderMode, 4) << r.command;
        // The command waits for the next figure.
        ClickAt(350, 50);
        EXPECT_EQ(flat->m_RenderMode, r.mode) << r.command;
        doc->end_scan();
    }
}

TEST_F(DisplayCommands, DensityTakesOnlyAPositiveNumber)
{
    CSolid* block = AddBlock(100);
    struct Row {
        const char* typed;
        float expected;
    };
    // Each row starts from what the one before left.
    const Row rows[] = {{"0", 7.8f}, {"-1", 7.8f}, {"2.5", 2.5f}, {"abc", 2.5f}, {"11.25", 11.25f}};
    for (const Row& r : rows) {
        std::string shown;
        SetModalBoxScript([&](CDialog& box) -> INT_PTR {
            auto* value = dynamic_cast<CValueBox*>(&box);
            if (!value) return IDCANCEL;
            shown = value->m_Text.GetString();
            value->m_Text = r.typed;
            return IDOK;
        });
        const float before = block->m_Density;
        Run(cmd::kDensity);
        ClickAt(50, 50);
        EXPECT_EQ(shown, FormatString("%6.2f", before).GetString()) << r.typed;
        EXPECT_FLOAT_EQ(block->m_Density, r.expected) << r.typed;
    }
    // Undone, the last change gives the density before it back.
    const int steps = Steps();
    ASSERT_GT(steps, 0);
    const CPartID part = block->m_PartID;
    const DWORD id = block->m_ID;
    doc->GetUndo()->Undo();
    auto* back = DynamicDowncast<CSolid>(doc->GetFigure(part, id));
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->m_Density, 2.5f);
}

TEST_F(DisplayCommands, TextureSizeRetessellatesWithTheFirstTypedNumber)
{
    CFreeSurface* flat = AddFlat(300, 400, 0, 100);
    AnswerValue("250 40 7");
    Run(cmd::kTextureSize);
    ClickAt(350, 50);
    EXPECT_EQ(flat->m_MapRectangle, 3);
    EXPECT_FLOAT_EQ(flat->m_MapSize, 250.0f);
}

TEST_F(DisplayCommands, OrientationTurnsASurfacesNormalsOverAndUndoTurnsThemBack)
{
    CFreeSurface* flat = AddFlat(300, 400, 0, 100);
    ASSERT_GT(flat->GetFace().GetCellCount(), 0);
    // The figures' "Ориентацию" and the surfaces' one.
    for (UINT command : {cmd::kOrientation, cmd::kSurfaceOrientation}) {
        const double before = flat->GetFace().GetFirstNormal().z;
        ASSERT_NEAR(std::abs(before), 1.0, 1e-9);
        const int steps = Steps();
        Run(command);
        ClickAt(350, 50);
        EXPECT_NEAR(flat->GetFace().GetFirstNormal().z, -before, 1e-9) << command;
        EXPECT_EQ(Steps(), steps + 1) << command;
        EXPECT_EQ(doc->work_function, nullptr) << command;
    }
}

TEST_F(DisplayCommands, MergingTwoMaterialsGivesEveryFaceOfTheSecondTheFirstAndRemovesItOnOk)
{
    MessageCapture sink;
    CMaterial* a = AddMaterial("A", 0.9f);
    CMaterial* b = AddMaterial("B", 0.1f);
    CSolid* first = AddBlock(100);
    CSolid* second = AddBlock(100, CPoint3d(200, 0, 0));
    CFreeSurface* flat = AddFlat(400, 500, 0, 100);
    first->SetMaterial(a);
    second->SetMaterial(b);
    flat->SetMaterial(b);
    // One face of the first block shows B as well.
    FaceAtHeight(first, 0)->SetMaterial(b);

    sink.answers = {IDOK};
    Run(cmd::kMergeMaterials);
    ClickAt(50, 50);    // A
    ClickAt(250, 50);   // B
    EXPECT_TRUE(sink.Saw("2-й материал удалить?"));
    EXPECT_FALSE(InDocument(b));
    EXPECT_TRUE(InDocument(a));
    for (CSolid* s : {first, second})
        for (CSurface* face : s->m_Surface) EXPECT_EQ(face->GetFace().GetMaterial(1), a);
    EXPECT_EQ(flat->GetFace().GetMaterial(1), a);
    // The command is over.
    EXPECT_EQ(doc->work_function, nullptr);
}

TEST_F(DisplayCommands, MergeKeepsTheSecondOnCancelAndNeverOffersToRemoveOneMaterialPickedTwice)
{
    MessageCapture sink;
    CMaterial* a = AddMaterial("A", 0.9f);
    CMaterial* b = AddMaterial("B", 0.1f);
    CSolid* first = AddBlock(100);
    CSolid* second = AddBlock(100, CPoint3d(200, 0, 0));
    first->SetMaterial(a);
    second->SetMaterial(b);

    sink.answers = {IDCANCEL};
    Run(cmd::kMergeMaterials);
    ClickAt(50, 50);
    ClickAt(250, 50);
    EXPECT_TRUE(InDocument(b));
    EXPECT_EQ(FaceAtHeight(second, 100)->GetMaterial(1), a);

    // The same material twice: said so, and it stays in use and in the
    // document whatever a question would have been answered.
    sink.texts.clear();
    sink.answer = IDOK;
    Run(cmd::kMergeMaterials);
    ClickAt(50, 50);
    ClickAt(250, 50);
    EXPECT_TRUE(sink.Saw("Selected figure Has Same Material"));
    EXPECT_FALSE(sink.Saw("2-й материал удалить?"));
    EXPECT_TRUE(InDocument(a));

    // A figure without a material of the document is refused at the click.
    CSolid* bare = AddBlock(100, CPoint3d(400, 0, 0));
    // (A new document holds materials added by name, numbered 0 like a face
    // that has none.)
    ASSERT_EQ(FaceAtHeight(bare, 100)->m_MaterialID, 0u);
    sink.texts.clear();
    Run(cmd::kMergeMaterials);
    ClickAt(450, 50);
    EXPECT_TRUE(sink.Saw("Selected figure No Material"));
    EXPECT_NE(doc->work_function, nullptr);
    doc->end_scan();
}

TEST_F(DisplayCommands, TextureEditPlacesTheTextureOnTheClickedFaceOnly)
{
    CSolid* block = AddBlock(100);
    Run(cmd::kTextureEdit);
    CTextureEditBox* box = GetTextureEditBox();
    ASSERT_TRUE(box->IsWindowVisible());
    ClickAt(50, 50);
    CFace* top = FaceAtHeight(block, 100);
    CFace* bottom = FaceAtHeight(block, 0);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(bottom, nullptr);
    ASSERT_EQ(box->m_Faces.size(), 1u);
    EXPECT_EQ(box->m_Faces[0].Resolve(doc), top);

    box->SetDlgItemText(CTextureEditBox::IDC_SCALE_U, "2");
    box->SetDlgItemText(CTextureEditBox::IDC_SCALE_V, "4");
    box->SetDlgItemText(CTextureEditBox::IDC_ANGLE, "90");
    box->SetDlgItemText(CTextureEditBox::IDC_DU, "50");
    box->SetDlgItemText(CTextureEditBox::IDC_DV, "-25");
    box->ClickDlgButton(CTextureEditBox::IDC_APPLY);
    EXPECT_FLOAT_EQ(top->m_TexScaleX, 2.0f);
    EXPECT_FLOAT_EQ(top->m_TexScaleY, 4.0f);
    EXPECT_FLOAT_EQ(top->m_TexAngle, 90.0f);
    EXPECT_FLOAT_EQ(top->m_TexOffsetX, 0.5f);
    EXPECT_FLOAT_EQ(top->m_TexOffsetY, -0.25f);
    // The texture coordinate (s, t) goes to the rotation by 90 degrees of
    // (2 s + 0.5, 4 t - 0.25): (0.25 - 4 t, 2 s + 0.5).
    const double s = 0.3, t = 0.7;
    const Matrix4x4& m = top->m_TexMatrix;
    EXPECT_NEAR(m.At(0, 0) * s + m.At(0, 1) * t + m.At(0, 3), 0.25 - 4 * t, 1e-6);
    EXPECT_NEAR(m.At(1, 0) * s + m.At(1, 1) * t + m.At(1, 3), 2 * s + 0.5, 1e-6);
    // The other faces keep their placement.
    EXPECT_FLOAT_EQ(bottom->m_TexScaleX, 1.0f);
    EXPECT_FLOAT_EQ(bottom->m_TexAngle, 0.0f);

    // The slider moves the offset and applies it at once.
    box->SetDlgItemInt(CTextureEditBox::IDC_SLIDER_U, 150);
    box->OnControlChange(CTextureEditBox::IDC_SLIDER_U);
    EXPECT_EQ(box->GetDlgItemText(CTextureEditBox::IDC_DU), "50   ");
    EXPECT_FLOAT_EQ(top->m_TexOffsetX, 0.5f);
    box->SetDlgItemInt(CTextureEditBox::IDC_SLIDER_U, 70);
    box->OnControlChange(CTextureEditBox::IDC_SLIDER_U);
    EXPECT_FLOAT_EQ(top->m_TexOffsetX, -0.3f);

    // Picking the face again shows its placement in the fields.
    box->OnDefault();
    EXPECT_FLOAT_EQ(top->m_TexScaleX, 1.0f);
    top->SetTexturePlacement(0.12f, -0.4f, 3.0f, 0.5f, 45.9f);
    ClickAt(50, 50);
    EXPECT_EQ(box->GetDlgItemText(CTextureEditBox::IDC_SCALE_U), "  3.0");
    EXPECT_EQ(box->GetDlgItemText(CTextureEditBox::IDC_SCALE_V), "  0.5");
    EXPECT_EQ(box->GetDlgItemInt(CTextureEditBox::IDC_ANGLE), 45);
    EXPECT_EQ(box->GetDlgItemInt(CTextureEditBox::IDC_DU), 12);
    EXPECT_EQ(box->GetDlgItemInt(CTextureEditBox::IDC_DV), -40);
    EXPECT_EQ(box->GetDlgItemInt(CTextureEditBox::IDC_SLIDER_V), 60);
}

TEST_F(DisplayCommands, TextureEditReachesASelectedFreeSurface)
{
    CFreeSurface* flat = AddFlat(300, 400, 0, 100);
    doc->m_Selection.AddFigure(flat);
    Run(cmd::kTextureEdit);
    CTextureEditBox* box = GetTextureEditBox();
    box->SetDlgItemText(CTextureEditBox::IDC_SCALE_U, "5");
    box->SetDlgItemText(CTextureEditBox::IDC_SCALE_V, "5");
    box->ClickDlgButton(IDOK);
    EXPECT_FLOAT_EQ(flat->GetFace().m_TexScaleX, 5.0f);
    EXPECT_FALSE(box->IsWindowVisible());
}

TEST_F(DisplayCommands, TextureApplyChangesTheFiguresOwnMaterialAndCanTextureOneFace)
{
    // The files need not exist: the box keeps the names, its preview is empty.
    MessageCapture sink;
    CMaterial* own = AddMaterial("own", 0.5f);
    CSolid* dressed = AddBlock(100);
    dressed->SetMaterial(own);
    CSolid* bare = AddBlock(100, CPoint3d(200, 0, 0));
    doc->m_Selection.AddFigure(dressed);
    const int materials = doc->GetNumMaterial(0);

    Run(cmd::kTextureBox);
    CTextureBox* box = GetTextureBox();
    box->ChooseFile("/textures/one.png");
    box->ClickDlgButton(CTextureBox::IDC_APPLY);
    box->ChooseFile("/textures/two.png");
    box->ClickDlgButton(CTextureBox::IDC_APPLY);
    // No new material: the block's own took each texture in turn.
    EXPECT_EQ(doc->GetNumMaterial(0), materials);
    ASSERT_NE(own->GetTexture(), nullptr);
    EXPECT_EQ(own->GetTexture()->GetFileName(), "/textures/two.png");
    box->ClickDlgButton(IDCANCEL);

    // One face of the bare block: the first Apply makes a material for that
    // face alone, the next changes it.
    Run(cmd::kTextureBox);
    ClickAt(250, 50);
    ASSERT_EQ(box->m_Faces.size(), 1u);
    box->ChooseFile("/textures/three.png");
    box->ClickDlgButton(CTextureBox::IDC_APPLY);
    ASSERT_EQ(doc->GetNumMaterial(0), materials + 1);
    CMaterial* made = doc->GetMaterialByIndex(materials, 1);
    EXPECT_EQ(made->m_Name, ("Materual-" + std::to_string(materials + 1)).c_str());
    EXPECT_EQ(FaceAtHeight(bare, 100)->GetMaterial(1), made);
    EXPECT_EQ(FaceAtHeight(bare, 0)->m_MaterialID, 0u);
    box->ChooseFile("/textures/four.png");
    box->ClickDlgButton(CTextureBox::IDC_APPLY);
    EXPECT_EQ(doc->GetNumMaterial(0), materials + 1);
    EXPECT_EQ(made->GetTexture()->GetFileName(), "/textures/four.png");
}

TEST_F(DisplayCommands, SetMaterialInTheProjectTreeGivesTheChosenFigureTheClickedFacesMaterial)
{
    MessageCapture sink;
    CMaterial* stone = AddMaterial("stone", 0.4f);
    CSolid* source = AddBlock(100);
    source->SetMaterial(stone);
    CSolid* target = AddBlock(100, CPoint3d(200, 0, 0));
    target->m_Name = "Target";
    app->GetMainFrame()->SendCommand(cmd::kProjectManager);
    CPartManager* manager = GetPartManager(doc, false);
    ASSERT_NE(manager, nullptr);
    manager->m_ShowFigures = 1;
    manager->RefillTree();
    CTreeCtrl& tree = manager->m_Tree;
    HTREEITEM item = nullptr;
    auto walk = [&](const auto& self, HTREEITEM i) -> void {
        for (; i && !item; i = tree.GetNextSiblingItem(i)) {
            if (tree.GetItemText(i) == "Target") item = i;
            else self(self, tree.GetChildItem(i));
        }
    };
    walk(walk, tree.GetRootItem());
    ASSERT_NE(item, nullptr);
    tree.SelectItem(item);
    ASSERT_EQ(manager->GetSelectedObject(), target);

    const int steps = Steps();
    app->GetMainFrame()->SendCommand(cmd::kTreeSetMaterial);
    ASSERT_FALSE(sink.statuses.empty());
    EXPECT_EQ(sink.statuses.back(), "Укажите  пожалуйста, Поверхность.");
    ClickAt(50, 50);
    for (CSurface* face : target->m_Surface) EXPECT_EQ(face->GetFace().GetMaterial(1), stone);
    EXPECT_EQ(Steps(), steps + 1);
    manager->Hide();
}

// "О фигуре" on a free surface shows its sides while the report is open:
// the two tangents at the first node and the normal where it was clicked.
TEST_F(DisplayCommands, FigureInformationMarksASurfacesSides)
{
    AddFlat(300, 400, 0, 100);
    std::vector<size_t> arrows;
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        arrows.push_back(view->m_TempLines.size());
        box.ClickDlgButton(IDCANCEL);
        return box.m_nModalResult;
    });
    Run(32825);
    ClickAt(350, 50);
    SetModalBoxScript(nullptr);
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_EQ(arrows[0], 3u);
    EXPECT_TRUE(view->m_TempLines.empty());
}

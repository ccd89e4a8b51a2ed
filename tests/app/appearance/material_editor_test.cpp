// The material editor in the running program without a display: opened by
// its menu command, edited through its pickers and sliders, choosing from
// its preview and the palettes, giving its material to figures as one undo
// step. And the palette box reading its folders in the install folder.
#include "view3d_window/app_view_fixture.h"

#include "app/appearance/MaterialBox.h"
#include "app/appearance/MaterialEditor.h"
#include "app/boxes/ColorBoxes.h"
#include "app/boxes/ValueBoxes.h"
#include "document/part.h"
#include "document/undo.h"
#include "platform/shell.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The caller receives a plain heap object and passes it on to a document or a part. Taking a
// material out of the document gives it back to the caller, as the delete calls in this fixture
// and its tests show.
CMaterial* Named(const char* name, float r, float g, float b)
{
    auto* m = new CMaterial;
    m->m_Name = name;
    m->m_Diffuse[0] = r;
    m->m_Diffuse[1] = g;
    m->m_Diffuse[2] = b;
    return m;
}

COLORREF Colour(CFigure* f) { return f->m_Color; }

// Gives each test a document with exactly four materials, so preview cells 0 to 3 are oak, steel,
// glass and brick and the cells after them are empty. The tests rely on these positions as well as
// on the names.
class MaterialEditorTest : public AppViewTest {
protected:
    void SetUp() override
    {
        // The palettes beside the program, as the user's install has them.
        ::setenv("VEXO_HOME", VEXO_PALETTE_HOME, 1);
        AppViewTest::SetUp();
        // A failed ASSERT in the base set-up only returns from that function, so it has to be
        // asked for here before doc is used.
        if (HasFatalFailure()) return;
        // Index 0 is removed again and again because the list closes up. The pointer is fetched
        // first, since removal takes the material out of the list without freeing it.
        while (doc->GetNumMaterial(0) > 0) {
            CMaterial* m = doc->GetMaterialByIndex(0, 0);
            ASSERT_EQ(doc->RemoveMaterialAt(0), 0);
            delete m;
        }
        doc->AddMaterial(Named("oak", 0.6f, 0.4f, 0.2f));
        doc->AddMaterial(Named("steel", 0.7f, 0.7f, 0.75f));
        doc->AddMaterial(Named("glass", 0.2f, 0.5f, 0.6f));
        doc->AddMaterial(Named("brick", 0.7f, 0.2f, 0.1f));
    }
    void TearDown() override
    {
        SetColorDialogScript(nullptr);
        SetModalBoxScript(nullptr);
        // Closing the editor merely hides it, and the next command would bring the same one back
        // with its old material. Destroying it gives the next test a fresh one, and doing so
        // before the base teardown means it goes while the program is still up.
        CMaterialEditor::Destroy();
        AppViewTest::TearDown();
        ::unsetenv("VEXO_HOME");
    }
    // Goes through the menu command as a user would. The checks are EXPECTs because ASSERT cannot
    // be used in a function that returns a value, so callers must test the result for null
    // themselves.
    CMaterialEditor* Open()
    {
        app->GetMainFrame()->SendCommand(cmd::kMaterialEditor);
        CMaterialEditor* editor = CMaterialEditor::Get(false);
        EXPECT_NE(editor, nullptr);
        if (editor) {
            EXPECT_TRUE(editor->IsWindowVisible());
        }
        return editor;
    }
    // Null when the control is missing or is not a slider.
    CSliderCtrl* Slider(CMaterialEditor* e, UINT id) { return dynamic_cast<CSliderCtrl*>(e->GetDlgItem(id)); }
    // Clicks the centre of a preview cell.
    void ClickCell(CMaterialEditor* e, int cell)
    {
        // The centre is worked out from the preview's present size, so the tests name cells and do
        // not depend on pixel positions.
        const CRect r = e->Preview().GetClientRect();
        int x = 0, y = 0;
        CMaterialPreview::CellCentre(cell, r.Width(), r.Height(), x, y);
        e->Preview().OnLButtonDown(MK_LBUTTON, CPoint(x, y));
    }
    // Tests compare this with an earlier reading and not with a fixed number, as set-up work may
    // have left steps of its own.
    int Steps() { return doc->GetUndo()->GetNumSteps(); }
};

TEST_F(MaterialEditorTest, MenuCommandOpensTheEditorOnTheChosenCell)
{
    CMaterialEditor* e = Open();
    ASSERT_NE(e, nullptr);
    // Cell 0 is chosen at first: the document's first material.
    EXPECT_EQ(e->GetCurrent(), doc->GetMaterialByIndex(0, 0));
    EXPECT_EQ(e->GetCurrent()->m_Name, "oak");
    // Oak's diffuse colour 0.6, 0.4, 0.2 times 255 gives 153, 102, 51.
    EXPECT_EQ(dynamic_cast<CColourPicker*>(e->GetDlgItem(CMaterialEditor::IDC_DIFFUSE))->GetColour(),
              RGB(153, 102, 51));
    // Closing hides it; the command shows the same editor again.
    e->ClickDlgButton(IDCANCEL);
    EXPECT_FALSE(e->IsWindowVisible());
    // The same pointer means the hidden editor was shown again and no second one was made.
    EXPECT_EQ(Open(), e);
}

TEST_F(MaterialEditorTest, PreviewClickEditsTheMaterialShownUnderTheCursor)
{
    CMaterialEditor* e = Open();
    ASSERT_NE(e, nullptr);
    const CRect r = e->Preview().GetClientRect();
    // With an empty preview the clicks below would all fall on the same point and tell nothing
    // about cells.
    ASSERT_GT(r.Width(), 30);
    ClickCell(e, 3);
    EXPECT_EQ(e->GetCurrent()->m_Name, "brick");
    // A part's material has the next global index but no dome: its cell is
    // empty, and clicking it edits the editor's own material.
    ASSERT_EQ(doc->AddPart("storey"), 0);
    // The document's own four materials take indices 0 to 3, so this one gets 4, the very cell
    // clicked next.
    doc->GetPartByIndex(0)->m_Materials.Add(Named("hidden", 1, 1, 0));
    ClickCell(e, 4);
    EXPECT_EQ(e->GetCurrent(), &e->m_Own);
    // The bottom-right corner pixel is in cell 8 (empty), not in the
    // next row's first cell.
    ClickCell(e, 2);
    // The last pixel of the top row still belongs to column 2 of row 0. Rounding up here would
    // give cell 3 and choose brick instead of glass.
    e->Preview().OnLButtonDown(MK_LBUTTON, CPoint(r.Width() - 1, 0));
    EXPECT_EQ(e->Preview().m_Preview.m_Cell, 2);
    EXPECT_EQ(e->GetCurrent()->m_Name, "glass");
    e->Preview().OnLButtonDown(MK_LBUTTON, CPoint(r.Width() - 1, r.Height() - 1));
    EXPECT_EQ(e->Preview().m_Preview.m_Cell, 8);
    EXPECT_EQ(e->GetCurrent(), &e->m_Own);
    // One row down, the top-left cell shows index 3.
    e->Preview().OnMouseWheel(0, -120, CPoint(5, 5));
    ClickCell(e, 0);
    EXPECT_EQ(e->GetCurrent()->m_Name, "brick");
}

TEST_F(MaterialEditorTest, PreviewDoubleClickRenamesTheMaterialOfThatCell)
{
    CMaterialEditor* e = Open();
    ASSERT_NE(e, nullptr);
    CString offered;
    // Both returns are cast to INT_PTR because a lambda without a stated return type needs the
    // same type from all of them. The script sets the box's text itself and its return value
    // serves as the box's result, so no button is clicked.
    SetModalBoxScript([&](CDialog& dialog) {
        auto* box = dynamic_cast<CNameBox*>(&dialog);
        EXPECT_NE(box, nullptr);
        if (!box) return static_cast<INT_PTR>(IDCANCEL);
        offered = box->m_Text;
        box->m_Text = "walnut";
        return static_cast<INT_PTR>(IDOK);
    });
    const CRect r = e->Preview().GetClientRect();
    int x = 0, y = 0;
    CMaterialPreview::CellCentre(2, r.Width(), r.Height(), x, y);
    e->Preview().OnLButtonDblClk(MK_LBUTTON, CPoint(x, y));
    EXPECT_EQ(offered, "glass");
    EXPECT_EQ(doc->GetMaterialByIndex(2, 0)->m_Name, "walnut");
    // An empty cell has nothing to rename: no box.
    offered = "";
    // Cell 7 lies past the four materials. The text was cleared above, so it stays empty only if
    // the script does not run with a name to offer.
    CMaterialPreview::CellCentre(7, r.Width(), r.Height(), x, y);
    e->Preview().OnLButtonDblClk(MK_LBUTTON, CPoint(x, y));
    EXPECT_EQ(offered, "");
}

// The editor holds a bare pointer to the material it edits, so it must let go of it during
// RemoveMaterialAt, before the caller frees the object.
TEST_F(MaterialEditorTest, AMaterialTakenFromTheDocumentIsNoLongerEdited)
{
    CMaterialEditor* e = Open();
    ASSERT_NE(e, nullptr);
    ClickCell(e, 1);
    CMaterial* steel = e->GetCurrent();
    ASSERT_EQ(steel->m_Name, "steel");
    ASSERT_EQ(doc->RemoveMaterialAt(1), 0);
    delete steel;
    // The next edit goes to the editor's own material, never to the freed one.
    CSliderCtrl* shine = Slider(e, CMaterialEditor::IDC_SHININESS);
    ASSERT_NE(shine, nullptr);
    shine->SetPos(7);
    // The change is reported by hand after SetPos; this handler is what carries the slider's
    // position into the material.
    e->OnControlChange(CMaterialEditor::IDC_SHININESS);
    EXPECT_EQ(e->GetCurrent(), &e->m_Own);
}

TEST_F(MaterialEditorTest, ClosingTheDocumentLetsGoOfItsFiguresAndMaterials)
{
    CLineFig* line = AddLine({{0, 10, 0}, {100, 10, 0}});
    // The selection must exist before the editor opens, because opening is when the editor
    // collects the figures.
    doc->m_Selection.AddFigure(line);
    CMaterialEditor* e = Open();
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->CollectedFigures().size(), 1u);
    ASSERT_NE(e->GetCurrent(), &e->m_Own);
    app->CloseAllDocuments(true);
    // Lets messages still queued by the close run before the editor is looked at.
    PumpWaitingMessages();
    // The document is closed, so the fixture's pointer must not be used any more.
    doc = nullptr;
    EXPECT_TRUE(e->CollectedFigures().empty());
    EXPECT_EQ(e->GetCurrent(), &e->m_Own);
    e->ClickDlgButton(CMaterialEditor::IDC_APPLY);  // nothing left to give to
}

// Position 255 means opaque, not merely an alpha close to 1. The test goes from opaque to
// transparent and back, then checks that the two conversion functions undo each other over the
// whole range 0 to 255.
TEST_F(MaterialEditorTest, AlphaSliderChangesOpacityOnlyWhenMoved)
{
    CMaterialEditor* e = Open();
    ASSERT_NE(e, nullptr);
    CMaterial* oak = e->GetCurrent();
    ASSERT_FALSE(oak->IsTransparent());
    CSliderCtrl* alpha = Slider(e, CMaterialEditor::IDC_ALPHA);
    ASSERT_NE(alpha, nullptr);
    // An opaque material shows at the slider's end; the slider's own
    // report at that position leaves it opaque.
    EXPECT_EQ(alpha->GetPos(), 255);
    e->OnControlChange(CMaterialEditor::IDC_ALPHA);
    EXPECT_FALSE(oak->IsTransparent());
    alpha->SetPos(128);
    e->OnControlChange(CMaterialEditor::IDC_ALPHA);
    EXPECT_TRUE(oak->IsTransparent());
    // The one slider drives the alpha of all four colours together: position 128 gives 128 / 255,
    // about 0.502, in each.
    for (float a : {oak->m_Ambient[3], oak->m_Diffuse[3], oak->m_Emission[3], oak->m_Specular[3]})
        EXPECT_FLOAT_EQ(a, 128 / 255.0f);
    alpha->SetPos(255);
    e->OnControlChange(CMaterialEditor::IDC_ALPHA);
    EXPECT_FALSE(oak->IsTransparent());
    // Showing and taking back agree for every position.
    for (int p = 0; p <= 255; ++p) EXPECT_EQ(CMaterialEditor::AlphaToSlider(CMaterialEditor::SliderToAlpha(p)), p);
}

TEST_F(MaterialEditorTest, ShininessAboveTheSliderShowsAtItsEnd)
{
    CMaterialEditor* e = Open();
    ASSERT_NE(e, nullptr);
    e->GetCurrent()->m_Shininess = 64;
    // The field was written past the editor, so the material is set again to make the controls
    // show it.
    e->SetMaterial(e->GetCurrent());
    CSliderCtrl* shine = Slider(e, CMaterialEditor::IDC_SHININESS);
    ASSERT_NE(shine, nullptr);
    // 64 is beyond the slider's range, which ends at 40. Writing the shown position back would
    // quietly turn 64 into 40, hence the check on the material that follows.
    EXPECT_EQ(shine->GetPos(), 40);
    EXPECT_FLOAT_EQ(e->GetCurrent()->m_Shininess, 64);  // shown, not changed
    shine->SetPos(12);
    e->OnControlChange(CMaterialEditor::IDC_SHININESS);
    EXPECT_FLOAT_EQ(e->GetCurrent()->m_Shininess, 12);
}

TEST_F(MaterialEditorTest, DiffusePickerRecoloursSelectedFiguresOnApplyAsOneUndoStep)
{
    CLineFig* a = AddLine({{0, 10, 0}, {100, 10, 0}});
    CLineFig* b = AddLine({{0, 50, 0}, {100, 50, 0}});
    // Two different starting colours, neither of them the one given later, so a figure recoloured
    // by mistake is noticed.
    a->SetColor(0x111111);
    b->SetColor(0x222222);
    doc->m_Selection.AddFigure(a);
    CMaterialEditor* e = Open();
    ASSERT_NE(e, nullptr);
    // Opening the editor moves the selection over: the document's is empty afterwards and the
    // editor holds the figure.
    EXPECT_EQ(doc->GetNumSelection(), 0);
    ASSERT_EQ(e->CollectedFigures().size(), 1u);

    SetColorDialogScript([](COLORREF& c) {
        c = RGB(0, 128, 255);
        return static_cast<INT_PTR>(IDOK);
    });
    e->ClickDlgButton(CMaterialEditor::IDC_DIFFUSE);
    // The chosen bytes become fractions of 255: green 128 gives about 0.502, blue 255 gives 1.
    EXPECT_NEAR(e->GetCurrent()->m_Diffuse[1], 128 / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(e->GetCurrent()->m_Diffuse[2], 1.0f);
    EXPECT_EQ(Colour(a), 0x111111u);  // nothing given before Apply

    // Read just before Apply, so the comparison counts Apply's step alone.
    const int steps = Steps();
    e->ClickDlgButton(CMaterialEditor::IDC_APPLY);
    EXPECT_EQ(Colour(a), RGB(0, 128, 255));
    EXPECT_EQ(Colour(b), 0x222222u);
    ASSERT_EQ(Steps(), steps + 1);
    doc->GetUndo()->Undo();
    EXPECT_EQ(Colour(a), 0x111111u);

    // A cancelled colour dialog changes nothing.
    SetColorDialogScript([](COLORREF& c) {
        // The colour is changed although the dialog is cancelled, so the editor has to go by the
        // result. If it took the value anyway, blue would become 3 / 255.
        c = RGB(1, 2, 3);
        return static_cast<INT_PTR>(IDCANCEL);
    });
    e->ClickDlgButton(CMaterialEditor::IDC_DIFFUSE);
    EXPECT_FLOAT_EQ(e->GetCurrent()->m_Diffuse[2], 1.0f);
}

// Unlike Apply, which acts once on the collected figures, Face stays active and makes an undo step
// of each pick.
TEST_F(MaterialEditorTest, FaceGivesTheMaterialToEachPickedFigureAndStays)
{
    CLineFig* high = AddLine({{100, 400, 0}, {300, 400, 0}});
    CLineFig* low = AddLine({{100, 100, 0}, {300, 100, 0}});
    high->SetColor(0x445566);
    low->SetColor(0x445566);
    CMaterialEditor* e = Open();
    ASSERT_NE(e, nullptr);
    const COLORREF oak = doc->GetMaterialByIndex(0, 0)->GetDiffuseColorRef();
    const int steps = Steps();
    e->ClickDlgButton(CMaterialEditor::IDC_FACE);
    EXPECT_EQ(Status(), "Укажите объект, пожалуйста.");
    // In this view world y is 600 minus the click's y: 200 gives 400 and 500 gives 100. x 200 lies
    // within both lines, which run from 100 to 300.
    Click(200, 200);  // world y 400
    EXPECT_EQ(Colour(high), oak);
    EXPECT_EQ(Colour(low), 0x445566u);
    ASSERT_NE(doc->work_function, nullptr);  // more figures may follow
    Click(200, 500);  // world y 100
    EXPECT_EQ(Colour(low), oak);
    EXPECT_EQ(Steps(), steps + 2);  // one step a click
    EXPECT_EQ(e->CollectedFigures().size(), 2u);
    // One Undo takes back the last pick only, so the first figure keeps oak's colour.
    doc->GetUndo()->Undo();
    EXPECT_EQ(Colour(low), 0x445566u);
    EXPECT_EQ(Colour(high), oak);

    // Object finds no material on a curve and says so.
    MessageCapture capture;
    // Face is still waiting for picks at this point. Object takes its place and ends after a
    // single click, which is why no work function is left afterwards.
    e->ClickDlgButton(CMaterialEditor::IDC_OBJECT);
    Click(200, 200);
    EXPECT_TRUE(capture.Saw("Selected figure No Material"));
    EXPECT_EQ(doc->work_function, nullptr);
}

TEST_F(MaterialEditorTest, NamedColourAndLibraryKeepTheMaterialsIdentity)
{
    CMaterialEditor* e = Open();
    ASSERT_NE(e, nullptr);
    CMaterial* oak = e->GetCurrent();
    // The texture and the ID are things a swatch or a named colour must not overwrite. They are
    // recorded here and compared after each choice.
    oak->m_Texture.SetFileName("wood.png", 1);
    const DWORD id = oak->m_ID;

    SetModalBoxScript([](CDialog& dialog) {
        auto* box = dynamic_cast<CColorMaterialBox*>(&dialog);
        EXPECT_NE(box, nullptr);
        if (!box) return static_cast<INT_PTR>(IDCANCEL);
        auto* list = dynamic_cast<CListBox*>(box->GetDlgItem(CColorMaterialBox::IDC_COLOR_LIST));
        // Searches by text, so the test does not depend on where the colour stands in the list.
        for (int i = 0; list && i < list->GetCount(); ++i)
            if (list->GetText(i) == "tomato") list->SetCurSel(i);
        // The click lets the box take over the row selected in its list; the script's own return
        // value then reports OK to the editor.
        box->ClickDlgButton(IDOK);
        return static_cast<INT_PTR>(IDOK);
    });
    e->ClickDlgButton(CMaterialEditor::IDC_COLOR);
    // Tomato is 255, 99, 71, and 99 / 255 is 0.3882353.
    EXPECT_NEAR(oak->m_Diffuse[1], 0.3882353, 1e-6);
    EXPECT_EQ(oak->m_Name, "oak");
    EXPECT_EQ(oak->m_ID, id);

    SetModalBoxScript([](CDialog& dialog) {
        auto* box = dynamic_cast<CMaterialBox*>(&dialog);
        EXPECT_NE(box, nullptr);
        if (!box) return static_cast<INT_PTR>(IDCANCEL);
        box->SelectPalette(3);
        box->ChooseAt(275, 275);  // the last swatch
        return static_cast<INT_PTR>(IDOK);
    });
    e->ClickDlgButton(CMaterialEditor::IDC_LIBRARY);
    EXPECT_EQ(oak->m_Name, "oak");
    EXPECT_EQ(oak->m_ID, id);
    EXPECT_EQ(oak->m_Texture.GetFileName(), "wood.png");
}

TEST_F(MaterialEditorTest, NewProposesTheNextNumberAndExportImportRoundTrip)
{
    CMaterialEditor* e = Open();
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(doc->AddPart("storey"), 0);
    doc->GetPartByIndex(0)->m_Materials.Add(Named("p1", 1, 1, 0));
    CString proposed;
    SetModalBoxScript([&](CDialog& dialog) {
        auto* box = dynamic_cast<CNameBox*>(&dialog);
        EXPECT_NE(box, nullptr);
        if (!box) return static_cast<INT_PTR>(IDCANCEL);
        proposed = box->m_Text;
        box->m_Text = "marble";
        return static_cast<INT_PTR>(IDOK);
    });
    e->ClickDlgButton(CMaterialEditor::IDC_NEW);
    // The number counts the part's material too: four in the document and one in the part make 5,
    // so 6 is next.
    EXPECT_EQ(proposed, "Materual-6");
    // This count leaves the part's material out: four plus the new one. The new material takes
    // index 4, which was the part's until now.
    ASSERT_EQ(doc->GetNumMaterial(1), 5);
    EXPECT_EQ(doc->GetMaterialByIndex(4, 0)->m_Name, "marble");
    EXPECT_EQ(e->GetCurrent()->m_Name, "oak");  // the new one is not made current

    const std::string file = (dir / "oak.mtl").string();
    CMaterial* oak = e->GetCurrent();
    oak->m_Diffuse[0] = 0.25f;
    ASSERT_EQ(e->ExportTo(file.c_str()), 0);
    // Another material is made current first, so the import has to land on steel. It brings oak's
    // changed red of 0.25 but leaves the name alone.
    ClickCell(e, 1);
    ASSERT_EQ(e->ImportFrom(file.c_str()), 0);
    EXPECT_FLOAT_EQ(e->GetCurrent()->m_Diffuse[0], 0.25f);
    EXPECT_EQ(e->GetCurrent()->m_Name, "steel");
}

// ---- Palettes ------------------------------------------------------------------

class PaletteTest : public ::testing::Test {
protected:
    // These tests build the palette box directly and need only the toolkit, not the running
    // program or a document.
    void SetUp() override
    {
        AfxEnsureToolkit();
        // The process ID keeps test processes running side by side out of each other's folder.
        // Anything left by an earlier process with the same number is removed next.
        home = std::filesystem::temp_directory_path() / ("vexo_palettes_" + std::to_string(::getpid()));
        std::filesystem::remove_all(home);
        const char* old = std::getenv("VEXO_HOME");
        if (old) saved = old;
        // Kept apart from the saved text because a variable set to an empty string is not the same
        // as one that is unset.
        hadHome = old != nullptr;
        ::setenv("VEXO_HOME", home.string().c_str(), 1);
    }
    void TearDown() override
    {
        if (hadHome) ::setenv("VEXO_HOME", saved.c_str(), 1);
        else ::unsetenv("VEXO_HOME");
        std::filesystem::remove_all(home);
    }
    // Palette folder with every file whose diffuse red is its suffix / 100.
    void WritePalette(const char* folder)
    {
        const auto dir = home / "materials" / folder;
        std::filesystem::create_directories(dir);
        for (int n = 0; n < kPaletteSwatches; ++n) {
            std::ofstream f(dir / (std::string(folder) + "." + std::to_string(n)));
            // The red value marks the file: suffix 10 writes 0.1, suffix 2 writes 0.02. A swatch's
            // colour therefore tells which file filled it.
            f << "#Inventor V1.0 ascii\n\nMaterial {\ndiffuseColor\t " << n / 100.0 << " 0 0 \n}\n";
        }
    }
    std::filesystem::path home;
    std::string saved;
    bool hadHome = false;
};

TEST_F(PaletteTest, FilesFillSwatchesInTheirSuffixesAlphabeticalOrder)
{
    WritePalette("artdeco");
    WritePalette("autumn");
    WritePalette("glass");
    // Must be in place before the box is made, since the constructor already reads the palettes
    // and reports what is missing.
    MessageCapture capture;
    CMaterialBox box;
    // Palette 3 "Metall" reads the folder "metal", which is missing: one
    // message, and it and every later palette keep the default material.
    ASSERT_EQ(capture.texts.size(), 1u);
    EXPECT_NE(capture.texts[0].find("materials/metal/metal.0"), std::string::npos) << capture.texts[0];
    // Suffixes sort as text: 0, 1, then 10 to 19, then 2. Swatch 2 thus holds suffix 10, and
    // suffix 2 comes after twelve others at swatch 12.
    EXPECT_FLOAT_EQ(box.Swatch(0, 2).material.m_Diffuse[0], 0.10f);   // suffix 10
    EXPECT_FLOAT_EQ(box.Swatch(0, 12).material.m_Diffuse[0], 0.02f);  // suffix 2
    EXPECT_FLOAT_EQ(box.Swatch(2, 35).material.m_Diffuse[0], 0.09f);  // suffix 9
    EXPECT_FLOAT_EQ(box.Swatch(4, 0).material.m_Diffuse[0], CMaterial().m_Diffuse[0]);
    EXPECT_STREQ(GetPaletteNames()[3].title, "Metall");
    EXPECT_STREQ(GetPaletteNames()[3].folder, "metal");

    // OK without a click gives swatch 0; a click far outside the picture
    // still chooses the nearest swatch.
    EXPECT_EQ(box.GetChosenMaterial(), &box.Swatch(0, 0).material);
    // Each coordinate is brought to the nearest edge on its own: -100 to the first column, 1000 to
    // the last row, whose first swatch is 30.
    EXPECT_EQ(box.ChooseAt(-100, 1000), 30);
    EXPECT_EQ(box.ChooseAt(74, 26), 1);
    box.SelectPalette(2);
    // Swatch 1 from the last click stays chosen when the palette changes, so the result is swatch
    // 1 of palette 2.
    EXPECT_EQ(box.GetChosenMaterial(), &box.Swatch(2, 1).material);
}

TEST_F(PaletteTest, TheDefaultPalettesBesideTheProgramAreComplete)
{
    ::setenv("VEXO_HOME", VEXO_PALETTE_HOME, 1);
    MessageCapture capture;
    CMaterialBox box;
    // The text after << is evaluated only when the check fails, and then there is at least one
    // message, so front() is not called on an empty list.
    EXPECT_TRUE(capture.texts.empty()) << capture.texts.front();
    // Every swatch was read: none kept the default grey, and the glass
    // palette is see-through.
    const float grey = CMaterial().m_Diffuse[0];
    for (int p = 0; p < kPaletteCount; ++p)
        for (int k = 0; k < kPaletteSwatches; ++k) {
            const CMaterial& m = box.Swatch(p, k).material;
            // Fails only if all three channels equal the default; a swatch may share one or two of
            // them by chance.
            EXPECT_FALSE(m.m_Diffuse[0] == grey && m.m_Diffuse[1] == grey && m.m_Diffuse[2] == grey) << p << "/" << k;
        }
    EXPECT_TRUE(box.Swatch(2, 0).material.IsTransparent());
    EXPECT_FALSE(box.Swatch(0, 0).material.IsTransparent());
}

}  // namespace

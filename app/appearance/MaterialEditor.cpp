/*
 * Runs the one material editor dialog, which edits a material in place through m_Current, a
 * pointer either to its own m_Own or to a material held by the document. Control changes write
 * into that material and redraw, while SetMaterial and ShowControls carry values the other way,
 * from material to controls. Mouse picks come back through PickWork to TakePickedFigure, which
 * copies, selects or hands out a material. Figures for Apply are kept by part and id together with
 * their document, so both that list and m_Current have to be dropped through DocumentClosing
 * before the document goes.
 */
#include "app/appearance/MaterialEditor.h"
#include "surfaces/freesurf.h"

#include "app/appearance/MaterialBox.h"
#include "app/appearance/TextureBox.h"
#include "app/boxes/ColorBoxes.h"
#include "app/boxes/ValueBoxes.h"
#include "document/figure.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "platform/messages.h"
#include "platform/shell.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr UINT kPromptPickObject = 105;  // "Укажите объект, пожалуйста."
// Every figure type but the grid and the point figures.
constexpr DWORD kPickMask = 0x1FE7FFFF;
constexpr const char* kMaterialFilter = "Material File  (*.mtl)|*.mtl|";

CMaterialEditor* g_Editor = nullptr;

COLORREF ColourOf(const float* c)
{
    // The cast cuts the fraction off, so 0.5 gives 127.5 and then 127. The clamp holds components
    // outside 0 to 1 within a byte: 1.2 gives 306 and stops at 255.
    auto byte = [](float v) { return std::clamp(static_cast<int>(v * 255.0f), 0, 255); };
    return RGB(byte(c[0]), byte(c[1]), byte(c[2]));
}

// Writes only the first three components. The fourth holds the opacity set by the alpha slider and
// stays as it was.
void TakeColour(float* c, COLORREF ref)
{
    c[0] = GetRValue(ref) / 255.0f;
    c[1] = GetGValue(ref) / 255.0f;
    c[2] = GetBValue(ref) / 255.0f;
}

// The picks of Object, Scan and Face: one work function each, so that the
// document's Repeat and its prompts keep them apart.
void PickWork(int flag, CVexoDoc* doc, void* argument, int kind)
{
    // Only calls whose flag has a zero low word are handled as picks; for the others the function
    // returns without touching the document.
    if (!doc || (flag & 0xFFFF)) return;
    auto* view = static_cast<CView3d*>(argument);
    if (!view) return;
    CFigure* figure = doc->PickFigure(view, kPickMask);
    if (!figure) return;  // nothing under the cursor: keep waiting
    if (CMaterialEditor* editor = CMaterialEditor::Get(false)) editor->TakePickedFigure(doc, figure, kind);
}
void ObjectPickWork(int flag, CVexoDoc* doc, void* argument) { PickWork(flag, doc, argument, CMaterialEditor::kPickObject); }
void ScanPickWork(int flag, CVexoDoc* doc, void* argument) { PickWork(flag, doc, argument, CMaterialEditor::kPickScan); }
void FacePickWork(int flag, CVexoDoc* doc, void* argument) { PickWork(flag, doc, argument, CMaterialEditor::kPickFace); }

// The material a figure carries: a free surface's cell face has one; curves
// and points have none of their own.
CMaterial* FigureMaterial(CFigure* figure) { return FreeSurfaceMaterial(figure); }

// True when the material is one of the document's (its own or a part's).
bool DocumentHolds(CVexoDoc* doc, const CMaterial* material)
{
    if (!doc || !material) return false;
    // Compares addresses only and never reads through the material pointer, so a pointer whose
    // material has already been freed can still be asked about.
    const int n = doc->GetNumMaterial(0);
    for (int i = 0; i < n; ++i)
        if (doc->GetMaterialByIndex(i, 0) == material) return true;
    return false;
}

}  // namespace

CVexoDoc* MaterialEditorDocument() { return GetActiveDocumentForFigures(); }

CMaterialEditor* CMaterialEditor::Get(bool make)
{
    if (!g_Editor && make) g_Editor = new CMaterialEditor;
    return g_Editor;
}

void CMaterialEditor::Destroy()
{
    if (!g_Editor) return;
    // The global is cleared before the window goes, so code that runs during DestroyWindow and
    // asks Get(false) finds no editor instead of one half taken down.
    CMaterialEditor* editor = g_Editor;
    g_Editor = nullptr;
    if (editor->GetSafeHwnd()) editor->DestroyWindow();
    delete editor;
}

CMaterialEditor::CMaterialEditor() : CDialog(IDD, nullptr)
{
    CViewMaterial& view = m_Frame.m_View;
    view.m_GetDocument = [] { return MaterialEditorDocument(); };
    view.m_OnChoose = [this](CMaterial* m) { SetMaterial(m); };
    view.m_OnRename = [](CMaterial* m) {
        CNameBox box(m->m_Name.GetString());
        if (RunModalBox(box) == IDOK) m->m_Name = box.m_Text;
    };
}

CMaterialEditor::~CMaterialEditor() = default;

bool CMaterialEditor::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CWnd* pane = GetDlgItem(IDC_PREVIEW); pane && !m_Frame.GetSafeHwnd())
        m_Frame.CreateIn(pane, CRect(0, 0, kPreviewSize, kPreviewSize));
    ShowControls();
    return true;
}

// Rounds to the nearest position, which makes the two conversions agree: position 128 gives
// 128/255, about 0.50196, and that times 255 rounds back to 128. Truncation could land one step
// lower when the float product falls just short. Values out of range stop at 0 or 255.
int CMaterialEditor::AlphaToSlider(float alpha) { return std::clamp(static_cast<int>(std::lround(alpha * 255.0f)), 0, 255); }
float CMaterialEditor::SliderToAlpha(int position) { return std::clamp(position, 0, 255) / 255.0f; }

void CMaterialEditor::ShowForSelection(CVexoDoc* doc)
{
    if (!doc) {
        ErrorBoxId(296);
        return;
    }
    // The window must exist before SetMaterial below, since ShowControls does nothing without one.
    if (!GetSafeHwnd()) Create(nullptr);
    // The selected figures are the ones Apply gives the material to.
    m_Figures.clear();
    m_pFiguresDoc = doc;
    std::vector<CFigure*> selected;
    doc->GetSelectedFigures(selected);
    for (CFigure* f : selected) Remember(f);
    doc->FreeSelected();
    ShowWindow(SW_SHOW);
    BringWindowToTop();
    SetMaterial(Preview().m_Preview.MaterialOfCell(doc, Preview().m_Preview.m_Cell));
    doc->RedrawActiveView();
}

void CMaterialEditor::Remember(CFigure* figure)
{
    if (!figure) return;
    // A figure counts as the same only when both id and part match. The check keeps repeated Face
    // picks of one figure from growing the list.
    for (const FigureRef& r : m_Figures)
        if (r.id == figure->m_ID && CPartID::IsEqual(r.part, figure->GetPartID())) return;
    m_Figures.push_back({figure->GetPartID(), figure->m_ID});
}

void CMaterialEditor::SetMaterial(CMaterial* material)
{
    // m_Current is never null: it starts at m_Own, and a null argument brings it back there. The
    // rest of the class dereferences it without a test.
    m_Current = material ? material : &m_Own;
    ShowControls();
    Preview().Redraw();
}

void CMaterialEditor::ShowControls()
{
    if (!GetSafeHwnd()) return;
    const CMaterial& m = *m_Current;
    if (auto* p = dynamic_cast<CColourPicker*>(GetDlgItem(IDC_SPECULAR))) p->SetColour(ColourOf(m.m_Specular));
    if (auto* p = dynamic_cast<CColourPicker*>(GetDlgItem(IDC_DIFFUSE))) p->SetColour(ColourOf(m.m_Diffuse));
    if (auto* p = dynamic_cast<CColourPicker*>(GetDlgItem(IDC_AMBIENT))) p->SetColour(ColourOf(m.m_Ambient));
    // The specular alpha stands for the opacity of the whole material here. Moving the slider
    // writes one value to all four colours, so after such an edit it does not matter which one is
    // read.
    if (auto* s = dynamic_cast<CSliderCtrl*>(GetDlgItem(IDC_ALPHA))) s->SetPos(AlphaToSlider(m.m_Specular[3]));
    if (auto* s = dynamic_cast<CSliderCtrl*>(GetDlgItem(IDC_SHININESS))) s->SetPos(static_cast<int>(m.m_Shininess));
    if (auto* s = dynamic_cast<CSliderCtrl*>(GetDlgItem(IDC_REFLECTORY))) s->SetPos(AlphaToSlider(m.m_Reflectivity));
    CheckDlgButton(IDC_TRANSPARENT, m.m_Texture.m_BlackTransparent == 1);
    SetWindowText(m_Current == &m_Own ? "Material Editor" : (CString("Material Editor - ") + m.m_Name).GetString());
}

void CMaterialEditor::Changed()
{
    Preview().Redraw();
    if (CVexoDoc* doc = MaterialEditorDocument()) doc->RedrawActiveView();
}

void CMaterialEditor::AssignKeepingIdentity(const CMaterial& source)
{
    // Id, part and name are copied out by value because the assignment overwrites them. Putting
    // them back keeps the material the same entry for its document.
    const DWORD id = m_Current->m_ID;
    const CPartID part = m_Current->m_PartID;
    const CString name = m_Current->m_Name;
    *m_Current = source;  // the textures stay
    m_Current->m_ID = id;
    m_Current->m_PartID = part;
    m_Current->m_Name = name;
    ShowControls();
    Changed();
}

void CMaterialEditor::OnControlChange(UINT id)
{
    // A document material may have gone with its document.
    if (m_Current != &m_Own && !DocumentHolds(MaterialEditorDocument(), m_Current)) SetMaterial(nullptr);
    // When the check above falls back to m_Own, SetMaterial has already refreshed the controls, so
    // the values read below are those of m_Own and not of the lost material.
    CMaterial& m = *m_Current;
    switch (id) {
    case IDC_SPECULAR:
    case IDC_DIFFUSE:
    case IDC_AMBIENT:
        if (auto* p = dynamic_cast<CColourPicker*>(GetDlgItem(IDC_SPECULAR))) TakeColour(m.m_Specular, p->GetColour());
        if (auto* p = dynamic_cast<CColourPicker*>(GetDlgItem(IDC_DIFFUSE))) TakeColour(m.m_Diffuse, p->GetColour());
        if (auto* p = dynamic_cast<CColourPicker*>(GetDlgItem(IDC_AMBIENT))) TakeColour(m.m_Ambient, p->GetColour());
        break;
    case IDC_ALPHA:
        if (auto* s = dynamic_cast<CSliderCtrl*>(GetDlgItem(IDC_ALPHA))) {
            const float a = SliderToAlpha(s->GetPos());
            m.m_Ambient[3] = m.m_Diffuse[3] = m.m_Emission[3] = m.m_Specular[3] = a;
        }
        break;
    case IDC_SHININESS:
        if (auto* s = dynamic_cast<CSliderCtrl*>(GetDlgItem(IDC_SHININESS))) m.m_Shininess = static_cast<float>(s->GetPos());
        break;
    case IDC_REFLECTORY:
        if (auto* s = dynamic_cast<CSliderCtrl*>(GetDlgItem(IDC_REFLECTORY))) m.m_Reflectivity = SliderToAlpha(s->GetPos());
        break;
    default:
        return;
    }
    Changed();
}

void CMaterialEditor::OnButton(UINT id)
{
    if (m_Current != &m_Own && !DocumentHolds(MaterialEditorDocument(), m_Current)) SetMaterial(nullptr);
    switch (id) {
    case IDC_NEW: OnNew(); break;
    case IDC_COLOR: OnColor(); break;
    case IDC_LIBRARY: OnLibrary(); break;
    case IDC_OBJECT: OnObject(); break;
    case IDC_SCAN: OnScan(); break;
    case IDC_FACE: OnFace(); break;
    case IDC_APPLY: OnApply(); break;
    case IDC_TRANSPARENT: OnTransparent(); break;
    case IDC_IMPORT: OnImport(); break;
    case IDC_EXPORT: OnExport(); break;
    case IDC_TEXTURE: OnTextureFile(m_Current->m_Texture); break;
    case IDC_BUMPING: OnTextureFile(m_Current->m_BumpTexture); break;
    default: break;
    }
}

void CMaterialEditor::OnTextureFile(CTexture& texture)
{
    // The texture box only chooses here: the file goes to the material
    // being edited.
    CTextureBox box;
    if (RunModalBox(box) != IDOK) return;
    texture.SetFileName(box.GetChosenFile(), box.GetChosenRelative());
    Changed();
}

void CMaterialEditor::OnNew()
{
    CVexoDoc* doc = MaterialEditorDocument();
    if (!doc) return;
    // The number is one above the present count: with 2 materials in the document the box proposes
    // Materual-3. Nothing is created until OK, so a cancel leaves the document unchanged.
    const CString proposal = "Materual-" + CString(std::to_string(doc->GetNumMaterial(0) + 1));
    CNameBox box(proposal.GetString());
    if (RunModalBox(box) != IDOK) return;
    auto* material = new CMaterial;
    material->m_Name = box.m_Text;
    doc->AddMaterial(material);
    Preview().Redraw();
}

void CMaterialEditor::OnColor()
{
    if (!m_ColorBox) m_ColorBox = std::make_unique<CColorMaterialBox>(this);
    // Both ways out of the colour box end in AssignKeepingIdentity: this callback for a material
    // the box hands over itself, and the OK branch for the chosen one.
    m_ColorBox->m_Deliver = [this](const CMaterial& m) { AssignKeepingIdentity(m); };
    if (RunModalBox(*m_ColorBox) != IDOK) return;
    if (const CMaterial* chosen = m_ColorBox->GetMaterial()) AssignKeepingIdentity(*chosen);
}

void CMaterialEditor::OnLibrary()
{
    if (!m_Library) m_Library = std::make_unique<CMaterialBox>(this);
    if (RunModalBox(*m_Library) != IDOK) return;
    AssignKeepingIdentity(*m_Library->GetChosenMaterial());
}

void CMaterialEditor::OnObject()
{
    if (CVexoDoc* doc = MaterialEditorDocument()) doc->MouseInputById(&ObjectPickWork, kPromptPickObject, nullptr);
}

void CMaterialEditor::OnScan()
{
    if (CVexoDoc* doc = MaterialEditorDocument()) doc->MouseInputById(&ScanPickWork, kPromptPickObject, nullptr);
}

void CMaterialEditor::OnFace()
{
    if (CVexoDoc* doc = MaterialEditorDocument()) doc->MouseInputById(&FacePickWork, kPromptPickObject, nullptr);
}

void CMaterialEditor::TakePickedFigure(CVexoDoc* doc, CFigure* figure, int kind)
{
    if (!doc || !figure) return;
    if (kind == kPickFace) {
        if (m_pFiguresDoc != doc) {
            m_Figures.clear();
            m_pFiguresDoc = doc;
        }
        // Each click gives the material at once; the command stays for more.
        GiveToFigures(doc, {figure});
        // Remembered so that a later Apply, after more editing, reaches this figure too.
        Remember(figure);
        doc->RedrawActiveView();
        return;
    }
    // Object and Scan take a single pick: the command ends even when the figure turns out to have
    // no material.
    doc->end_scan();
    CMaterial* material = FigureMaterial(figure);
    if (!material) {
        InfoBox("Selected figure No Material");
        return;
    }
    // Scan makes the figure's own material current, so later edits change it directly. Object goes
    // on below and copies its values into m_Current instead.
    if (kind == kPickScan) {
        SetMaterial(material);
        return;
    }
    AssignKeepingIdentity(*material);
    // AssignKeepingIdentity leaves the textures alone, so the file names are carried over
    // separately, and only where the source has a texture; otherwise the current one stays.
    if (material->GetTexture()) m_Current->m_Texture.SetFileName(material->m_Texture.m_FileName.GetString(), material->m_Texture.m_Relative);
    if (material->GetBumpTexture())
        m_Current->m_BumpTexture.SetFileName(material->m_BumpTexture.m_FileName.GetString(), material->m_BumpTexture.m_Relative);
    ShowControls();
}

void CMaterialEditor::GiveToFigures(CVexoDoc* doc, const std::vector<CFigure*>& figures)
{
    if (figures.empty()) return;
    CUndoRedo* undo = doc->GetUndo();
    // All figures go to the undo object before the first change, so it sees their old material and
    // colour. The one write after the loops makes the whole change a single step.
    for (CFigure* f : figures) f->Accept(undo);
    for (CFigure* f : figures) {
        f->SetMaterial(m_Current);
        f->SetColor(m_Current->GetDiffuseColorRef());
    }
    if (undo) undo->WriteUndoAttributes();
}

void CMaterialEditor::OnApply()
{
    CVexoDoc* doc = MaterialEditorDocument();
    // The figures are remembered by identity within their own document only.
    if (!doc || doc != m_pFiguresDoc) return;
    std::vector<CFigure*> figures;
    // Figures deleted since they were collected are not found by id and drop out here. m_Figures
    // itself is kept, so Apply can be repeated after further edits.
    for (const FigureRef& r : m_Figures)
        if (CFigure* f = doc->GetFigure(r.part, r.id)) figures.push_back(f);
    GiveToFigures(doc, figures);
    doc->RedrawActiveView();
}

void CMaterialEditor::OnTransparent()
{
    m_Current->m_Texture.m_BlackTransparent = IsDlgButtonChecked(IDC_TRANSPARENT) ? 1 : 0;
    Changed();
}

int CMaterialEditor::ImportFrom(const char* path)
{
    if (m_Current->ReadInventor(path) != 0) return 1;
    ShowControls();
    Changed();
    return 0;
}

int CMaterialEditor::ExportTo(const char* path) { return m_Current->WriteInventor(path); }

void CMaterialEditor::OnImport()
{
    CFileDialog dialog(true, "mtl", nullptr, 0, kMaterialFilter, this);
    dialog.m_strTitle = "Ммпорт файла";
    if (dialog.DoModal() == IDOK) ImportFrom(dialog.GetPathName().GetString());
}

void CMaterialEditor::OnExport()
{
    CFileDialog dialog(false, "mtl", nullptr, CFileDialog::OFN_HIDEREADONLY | CFileDialog::OFN_OVERWRITEPROMPT,
                       kMaterialFilter, this);
    dialog.m_strTitle = "Экспорт в файл";
    if (dialog.DoModal() == IDOK) ExportTo(dialog.GetPathName().GetString());
}

void CMaterialEditor::DocumentClosing(CVexoDoc* doc)
{
    if (!doc) return;
    if (doc == m_pFiguresDoc) {
        m_Figures.clear();
        m_pFiguresDoc = nullptr;
    }
    // The document must still hold its materials when this runs: DocumentHolds walks its list, and
    // with an emptied list m_Current would keep pointing at a material that is gone.
    if (m_Current != &m_Own && DocumentHolds(doc, m_Current)) SetMaterial(nullptr);
}

// Hides the window instead of destroying it, so the dialog object and its controls serve the next
// command. The figures are forgotten, which leaves Apply with nothing to colour.
void CMaterialEditor::OnCancel()
{
    if (CVexoDoc* doc = MaterialEditorDocument()) doc->end_scan();
    m_Figures.clear();
    ShowWindow(SW_HIDE);
}

void RegisterMaterialCommands(CVexoDoc* doc)
{
    // The test for the command makes a second registration on the same document do nothing.
    if (!doc || doc->HasCommand(cmd::kMaterialEditor)) return;
    doc->OnCommand(cmd::kMaterialEditor, [doc] { CMaterialEditor::Get()->ShowForSelection(doc); });
}

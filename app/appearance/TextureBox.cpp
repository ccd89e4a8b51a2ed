/*
 * Puts image textures on solids, free surfaces and single faces of solids, and edits how a texture
 * lies on them, through two modeless boxes that are made on first use and kept. Each box takes the
 * selected figures as its list and then starts a mouse command whose picks add to it. Figures and
 * faces are held as id records and looked up again in the document at each use, while the document
 * itself is held by raw pointer, so its closing has to be reported. The texture box can also run
 * modally, and then it only chooses a file.
 */
#include "app/appearance/TextureBox.h"

#include "app/appearance/DisplayCommands.h"
#include "document/figure.h"
#include "materials/material.h"
#include "curves/figures/curveview.h"
#include "materials/texture.h"
#include "platform/image.h"
#include "platform/messages.h"
#include "platform/shell.h"
#include "platform/winapp.h"
#include "solids/solid.h"
#include "surfaces/face.h"
#include "surfaces/freesurf.h"
#include "view3d/core/dib.h"
#include "view3d/window/View3d.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

namespace {

constexpr UINT kPickPrompt = 272;       // "Укажите  пожалуйста, Поверхность."
constexpr UINT kNoDocument = 296;       // "Нет Активного Документа!"
constexpr UINT kMemory = 323;
// Solids (17) and free surfaces (12).
constexpr DWORD kSurfaceMask = 0x10800;
constexpr UINT_PTR kFlashTimer = 1;
constexpr UINT kFlashMs = 300;

// Image files the folder lists offer (any case).
bool IsListedImage(const std::filesystem::path& p)
{
    std::string ext = p.extension().string();
    // The lambda takes unsigned char because tolower is undefined for negative char values, which
    // non-ASCII names can produce. Photo.JPG passes as .jpg; a name without an extension does not
    // pass.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".jpg" || ext == ".jpeg" || ext == ".png" || ext == ".bmp";
}

bool Collectable(CFigure* f)
{
    return f && (f->m_Type == FIG_TYPE_SOLID || f->m_Type == FIG_TYPE_FREE_SURFACE || f->m_Type == FIG_TYPE_GROUP);
}

void SwitchToTextures(CVexoDoc* doc)
{
    if (CView3d* view = doc->GetView3d()) view->SendCommand(view3d::kCmdModeTextured);
}

void AddUnique(std::vector<CSelectPrim>& list, CFigure* f)
{
    for (const CSelectPrim& p : list)
        if (p.ID == f->m_ID && p.PartID == f->m_PartID) return;
    list.emplace_back(f);
}

// The face of the solid under the cursor, named by the solid and its pick
// record; false when the solid shows no face there.
bool AddUniqueFace(std::vector<CollectedFace>& list, CFigure* solid, CView3d* view)
{
    if (!solid || !view || solid->m_Type != FIG_TYPE_SOLID) return false;
    CSelectPrim prim;
    solid->PickFaceInView(CurveCursorViewPoint(view), view, &prim);
    if (!solid->GetFaceOfPrim(prim)) return false;
    // Faces of one solid share ID and PartID, so Kind and SubKind are compared too. A face already
    // in the list still returns true, so the caller goes on and flashes it again.
    for (const CollectedFace& c : list)
        if (c.prim.ID == prim.ID && c.prim.PartID == prim.PartID && c.prim.Kind == prim.Kind &&
            c.prim.SubKind == prim.SubKind)
            return true;
    list.push_back({prim});
    return true;
}

// A picked figure lights up for a moment; the box's timer puts it back.
void Flash(CDialog* box, CSelectPrim& flashed, CVexoDoc* doc, CFigure* f)
{
    f->Highlight();
    // Kept as an id record and not as a pointer, so that EndFlash can cope with a figure deleted
    // while it is lit.
    flashed = CSelectPrim(f);
    doc->RedrawActiveView();
    if (box->GetSafeHwnd()) box->SetTimer(kFlashTimer, kFlashMs);
}

// Can be called whether or not something is lit, since an ID of 0 means nothing is. It does not
// redraw; a caller that wants the change seen at once redraws afterwards.
void EndFlash(CDialog* box, CSelectPrim& flashed, CVexoDoc* doc)
{
    if (box->GetSafeHwnd()) box->KillTimer(kFlashTimer);
    if (flashed.ID && doc)
        if (CFigure* f = doc->GetFigure(flashed.PartID, flashed.ID)) f->Unhighlight();
    flashed = CSelectPrim();
}

}  // namespace

// Looks the solid up again on each call and gives null when there is no document or the solid is
// gone. That is why the lists hold these records and no CFace pointers.
CFace* CollectedFace::Resolve(CVexoDoc* doc) const
{
    CFigure* f = doc ? doc->GetFigure(prim.PartID, prim.ID) : nullptr;
    return f ? f->GetFaceOfPrim(prim) : nullptr;
}

// ---------------------------------------------------------------- picture

CIPicture::~CIPicture() { Free(); }

void CIPicture::Free()
{
    m_Picture.DeleteObject();
    m_Width = m_Height = 0;
    m_Size = 0;
}

// The old picture goes first, so a failed load leaves the object empty. A file that cannot be
// opened gives a message; one that opens but does not decode gives only the false result.
bool CIPicture::LoadFromFile(const char* path)
{
    Free();
    std::ifstream in(path ? path : "", std::ios::binary);
    if (!in) {
        if (CMessageSink* sink = GetMessageSink()) {
            CString text;
            text.Format("Не удалось открыть файл %s", path ? path : "");
            sink->ShowMessage(text, "CIPicture Error", MB_OK | MB_ICONERROR);
        }
        return false;
    }
    const std::vector<BYTE> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    m_Size = data.size();
    if (!data.empty()) LoadFromBuffer(data.data(), data.size());
    m_Size = data.size();
    return HasPicture();
}

// Returns 1 whenever there were bytes to try, even if they did not decode. That is why
// LoadFromFile asks HasPicture and does not look at this result.
int CIPicture::LoadFromBuffer(const BYTE* data, size_t size)
{
    m_Picture.DeleteObject();
    m_Width = m_Height = 0;
    if (!data || size == 0) return 0;
    CImagePixels pixels;
    if (DecodeImageData(data, size, nullptr, pixels)) {
        m_Picture.SetPixels(pixels.width, pixels.height, pixels.rgba);
        m_Width = pixels.width;
        m_Height = pixels.height;
    }
    return 1;
}

int CIPicture::Render(CDC* dc, const CRect& r)
{
    if (!dc || !HasPicture()) return 0;
    dc->StretchBlt(r, m_Picture);
    return 1;
}

void CTexturePreview::OnPaint(CDC* dc)
{
    const CRect r = GetClientRect();
    // The white ground is what shows when no picture is loaded. m_Picture is only borrowed: the
    // texture box owns the picture and deletes it.
    dc->FillSolidRect(r, RGB(255, 255, 255));
    if (m_Picture) m_Picture->Render(dc, r);
}

// ---------------------------------------------------------------- texture box

CTextureBox::CTextureBox() : CDialog(IDD) {}

CTextureBox::~CTextureBox() { delete m_pPicture; }

bool CTextureBox::OnInitDialog()
{
    if (!m_Preview.GetSafeHwnd()) {
        if (CWnd* pane = GetDlgItem(IDC_PREVIEW)) {
            const CRect r = pane->GetClientRect();
            m_Preview.CreateChild(pane, IDC_PREVIEW, CRect(0, 0, r.Width(), r.Height()));
        }
        m_Preview.m_Picture = m_pPicture;
    }
    const bool ok = CDialog::OnInitDialog();
    FillFolders();
    return ok;
}

void CTextureBox::FillFolders()
{
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_FOLDER));
    if (combo) combo->ResetContent();
    m_FolderPaths.clear();
    std::vector<std::filesystem::path> folders;
    std::error_code ec;
    const std::filesystem::path root(GetTextureFolder().str());
    // The error_code forms keep a missing or unreadable texture folder from throwing. The loop
    // then ends, and the empty list is reported below.
    for (std::filesystem::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec)) folders.push_back(it->path());
    std::sort(folders.begin(), folders.end());
    for (const auto& f : folders) {
        // m_FolderPaths and the combo are filled in the same sorted order, because OnFolderChange
        // uses the combo's index directly as an index into the paths.
        m_FolderPaths.emplace_back(f.string().c_str());
        if (combo) combo->AddString(f.filename().string().c_str());
    }
    if (m_FolderPaths.empty()) {
        InfoBox("Folder texture not founded!");
        return;
    }
    if (combo) combo->SetCurSel(0);
    OnFolderChange();
}

void CTextureBox::OnFolderChange()
{
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_FILES));
    if (list) list->ResetContent();
    m_FileNames.clear();
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_FOLDER));
    // Without a combo the first folder is taken. A combo with no selection gives a negative index,
    // and the file list then stays empty.
    const int sel = combo ? combo->GetCurSel() : 0;
    if (sel < 0 || sel >= static_cast<int>(m_FolderPaths.size())) return;
    const std::filesystem::path folder(m_FolderPaths[static_cast<size_t>(sel)].str());
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && IsListedImage(it->path())) files.push_back(it->path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        // Relative to the texture folder, written with backslashes as the
        // documents keep their names.
        CString rel;
        // Folder Wood with file Oak.jpg gives \Wood\Oak.jpg in m_FileNames, while the list shows
        // just Oak. Both are filled in the same order, so OnFileSelect can use the list index as
        // it is.
        rel.Format("\\%s\\%s", folder.filename().string().c_str(), f.filename().string().c_str());
        m_FileNames.push_back(rel);
        if (list) list->AddString(f.stem().string().c_str());
    }
}

void CTextureBox::OnFileSelect(int index)
{
    if (index < 0 || index >= static_cast<int>(m_FileNames.size())) return;
    m_Chosen = m_FileNames[static_cast<size_t>(index)];
    delete m_pPicture;
    m_pPicture = nullptr;
    try {
        m_pPicture = new CIPicture;
    } catch (const std::bad_alloc&) {
        ErrorBoxId(kMemory);
        return;
    }
    CTexture probe;
    // A throwaway texture turns the relative name into a full path, so the preview opens the file
    // by the same rule as the material's own texture.
    probe.SetFileName(m_Chosen, 1);
    if (!m_pPicture->LoadFromFile(probe.GetImagePath())) {
        // A file that does not load costs only the preview; m_Chosen keeps the name, and Apply
        // would still use it.
        delete m_pPicture;
        m_pPicture = nullptr;
    }
    m_Preview.m_Picture = m_pPicture;
    m_Relative = 1;
    if (m_Preview.GetSafeHwnd()) m_Preview.Invalidate();
}

void CTextureBox::ChooseFile(const char* path)
{
    if (!path || !*path) return;
    m_Chosen = path;
    delete m_pPicture;
    m_pPicture = new CIPicture;
    if (!m_pPicture->LoadFromFile(path)) {
        delete m_pPicture;
        m_pPicture = nullptr;
    }
    m_Preview.m_Picture = m_pPicture;
    // m_Relative has to change together with m_Chosen: 0 goes with a path used as given, 1 with a
    // name from the folder lists.
    m_Relative = 0;
    if (m_Preview.GetSafeHwnd()) m_Preview.Invalidate();
}

void CTextureBox::OnRemove()
{
    // Only the box's own choice and preview are cleared here; a material changes when Apply passes
    // the name on.
    m_Chosen.Empty();
    delete m_pPicture;
    m_pPicture = nullptr;
    m_Preview.m_Picture = nullptr;
    if (m_Preview.GetSafeHwnd()) m_Preview.Invalidate();
    if (m_pDoc) m_pDoc->RedrawActiveView();
}

void CTextureBox::OnControlChange(UINT id)
{
    if (id == IDC_FOLDER) {
        OnFolderChange();
    } else if (id == IDC_FILES) {
        if (auto* list = static_cast<CListBox*>(GetDlgItem(IDC_FILES))) OnFileSelect(list->GetCurSel());
    }
    CDialog::OnControlChange(id);
}

void CTextureBox::OnButton(UINT id)
{
    if (id == IDC_APPLY) {
        Apply();
    } else if (id == IDC_REMOVE) {
        OnRemove();
    } else if (id == IDC_BROWSE) {
        CFileDialog dialog(true, nullptr, nullptr, CFileDialog::OFN_FILEMUSTEXIST | CFileDialog::OFN_HIDEREADONLY,
                           "Image files (*.PNG, *.BMP, *.JPG)|*.PNG;*.BMP;*.JPG;*.png;*.bmp;*.jpg|All files (*.*)|*.*||",
                           this);
        if (dialog.DoModal() == IDOK) ChooseFile(dialog.GetPathName());
    } else {
        CDialog::OnButton(id);
    }
}

void CTextureBox::AddFigure(CFigure* figure)
{
    if (Collectable(figure)) AddUnique(m_Figures, figure);
}

void CTextureBox::ClearLists()
{
    m_Figures.clear();
    m_Faces.clear();
}

bool CTextureBox::AddFace(CFigure* solid, CView3d* view) { return AddUniqueFace(m_Faces, solid, view); }

CMaterial* CTextureBox::FindMaterial()
{
    if (!m_pDoc) return nullptr;
    for (const CSelectPrim& p : m_Figures)
        if (CMaterial* m = FigureMaterial(m_pDoc->GetFigure(p.PartID, p.ID))) return m;
    for (const CollectedFace& c : m_Faces)
        if (CMaterial* m = FaceMaterial(c.Resolve(m_pDoc))) return m;
    return nullptr;
}

CMaterial* CTextureBox::Apply()
{
    // Apply works only between ShowForSelection, which sets the flag as its last step, and the
    // closing of the box or of the document, which clears it.
    if (!m_StartedByCommand || !m_pDoc) return nullptr;
    CVexoDoc* doc = m_pDoc;
    // The figures' own material takes the texture; only when none of them
    // has one is a material made for them.
    CMaterial* material = FindMaterial();
    if (!material) {
        material = new CMaterial;
        material->m_Name.Format("Materual-%d", doc->GetNumMaterial(0) + 1);
        doc->AddMaterial(material);
    }
    material->m_Texture.SetFileName(m_Chosen, m_Relative);
    // Everything in both lists ends up with the one material. If the first figure has material A
    // and the second has B, A takes the texture and the second figure changes over to A.
    for (const CSelectPrim& p : m_Figures)
        if (CFigure* f = doc->GetFigure(p.PartID, p.ID)) f->SetMaterial(material);
    for (const CollectedFace& c : m_Faces)
        if (CFace* face = c.Resolve(doc)) face->SetMaterial(material);
    doc->SetModifiedFlag(TRUE);
    doc->RedrawActiveView();
    return material;
}

void CTextureBox::OnOK()
{
    // Run modally (the material editor choosing a file) the box only
    // chooses: the caller reads the chosen file.
    if (IsModal()) {
        CDialog::OnOK();
        return;
    }
    // Apply has to run first: OnCancel empties the lists and clears the started flag, without
    // which Apply returns at once.
    Apply();
    OnCancel();
}

void CTextureBox::OnCancel()
{
    if (IsModal()) {
        CDialog::OnCancel();
        return;
    }
    EndFlash(this, m_Flashed, m_pDoc);
    if (m_pDoc && m_StartedByCommand) m_pDoc->end_scan();
    ClearLists();
    m_StartedByCommand = 0;
    if (GetSafeHwnd()) ShowWindow(SW_HIDE);
}

void CTextureBox::OnTimer(UINT_PTR id)
{
    // A flash lasts one tick, because EndFlash kills the timer that brought the call here.
    if (id != kFlashTimer) return;
    EndFlash(this, m_Flashed, m_pDoc);
    if (m_pDoc) m_pDoc->RedrawActiveView();
}

void CTextureBox::OnPick(int flag, CVexoDoc* doc, void* view)
{
    CTextureBox* box = GetTextureBox();
    if (flag != 0 || !doc || !view) return;
    auto* v = static_cast<CView3d*>(view);
    // Bit n of the mask stands for figure type n + 1: type 17 is 0x10000 and type 12 is 0x800,
    // together 0x10800. The pick without a flash is used because Flash below lights the figure
    // itself.
    CFigure* f = doc->PickFigureNoFlash(v, kSurfaceMask);
    if (!f) return;
    // A click on a solid takes the one face under it; a free surface is one
    // face and goes whole.
    if (f->m_Type == FIG_TYPE_SOLID) {
        if (!box->AddFace(f, v)) return;
    } else {
        box->AddFigure(f);
    }
    // The pick shows for a moment; the command stays.
    EndFlash(box, box->m_Flashed, doc);
    // m_Flashed holds a single figure, so the previous one must be put back before this call
    // overwrites the record, or it would stay lit.
    Flash(box, box->m_Flashed, doc, f);
}

void CTextureBox::ShowForSelection(CVexoDoc* doc)
{
    m_pDoc = doc;
    if (!GetSafeHwnd()) Create(AfxGetMainWnd());
    ClearLists();
    std::vector<CFigure*> selected;
    doc->GetSelectedFigures(selected);
    for (CFigure* f : selected) AddFigure(f);
    doc->FreeSelected();
    doc->MouseInputById(&CTextureBox::OnPick, kPickPrompt, nullptr);
    SwitchToTextures(doc);
    ShowWindow(SW_SHOW);
    m_StartedByCommand = 1;
}

// ---------------------------------------------------------------- texture-edit box

CTextureEditBox::CTextureEditBox() : CDialog(IDD) {}

bool CTextureEditBox::OnInitDialog()
{
    const bool ok = CDialog::OnInitDialog();
    // OnDefault also resets the placement of everything in the lists. ShowForSelection therefore
    // creates the window before it fills them, or the selected figures would lose their placement
    // on first opening.
    OnDefault();
    return ok;
}

namespace {

// strtod skips leading blanks and stops at the first character it cannot use, so " 1.0" reads as 1
// and "30   " as 30. Text with no number in it sets out to 0 and returns false.
bool ReadNumber(const CString& text, double& out)
{
    const char* s = text.GetString();
    char* end = nullptr;
    out = std::strtod(s, &end);
    return end != s;
}

}  // namespace

// Reads all the fields and checks both scales before it stores or changes anything, so a refused
// call leaves the figures as they were. The result is 1 for a zero scale and otherwise 0, also
// when there is no document and only the box's own values are stored.
int CTextureEditBox::Apply()
{
    double su = 1, sv = 1, angle = 0, du = 0, dv = 0;
    ReadNumber(GetDlgItemText(IDC_SCALE_U), su);
    ReadNumber(GetDlgItemText(IDC_SCALE_V), sv);
    ReadNumber(GetDlgItemText(IDC_ANGLE), angle);
    ReadNumber(GetDlgItemText(IDC_DU), du);
    ReadNumber(GetDlgItemText(IDC_DV), dv);
    if (su == 0) {
        ErrorBox("Scale U=0");
        return 1;
    }
    if (sv == 0) {
        ErrorBox("Scale V=0");
        return 1;
    }
    m_ScaleU = su;
    m_ScaleV = sv;
    m_Angle = angle;
    // Offsets are typed in hundredths: 25 in the field becomes 0.25.
    m_OffsetU = du / 100.0;
    m_OffsetV = dv / 100.0;
    if (!m_pDoc) return 0;
    for (const CSelectPrim& p : m_Figures) {
        CFigure* f = m_pDoc->GetFigure(p.PartID, p.ID);
        if (auto* solid = DynamicDowncast<CSolid>(f))
            solid->EditTextureMatrix(m_OffsetU, m_OffsetV, m_ScaleU, m_ScaleV, m_Angle);
        else if (auto* surface = DynamicDowncast<CFreeSurface>(f))
            surface->EditTextureMatrix(m_OffsetU, m_OffsetV, m_ScaleU, m_ScaleV, m_Angle);
    }
    for (const CollectedFace& c : m_Faces)
        if (CFace* face = c.Resolve(m_pDoc))
            face->EditTextureMatrix(static_cast<float>(m_OffsetU), static_cast<float>(m_OffsetV),
                                    static_cast<float>(m_ScaleU), static_cast<float>(m_ScaleV),
                                    static_cast<float>(m_Angle), 1);
    m_pDoc->SetModifiedFlag(TRUE);
    m_pDoc->RedrawActiveView();
    return 0;
}

// Fills the fields from one face and changes nothing on the face. The casts drop fractions. A
// stored offset of 0.25 shows as 25 and puts the slider at 125, since position 100 is the slider's
// zero.
void CTextureEditBox::ShowFace(const CFace* face)
{
    if (!face) return;
    CString text;
    text.Format("%5.1f", face->m_TexScaleX);
    SetDlgItemText(IDC_SCALE_U, text);
    text.Format("%5.1f", face->m_TexScaleY);
    SetDlgItemText(IDC_SCALE_V, text);
    const int angle = static_cast<int>(face->m_TexAngle);
    const int du = static_cast<int>(face->m_TexOffsetX * 100.0f);
    const int dv = static_cast<int>(face->m_TexOffsetY * 100.0f);
    SetDlgItemInt(IDC_ANGLE, angle);
    SetDlgItemInt(IDC_DU, du);
    SetDlgItemInt(IDC_DV, dv);
    SetDlgItemInt(IDC_SLIDER_U, du + 100);
    SetDlgItemInt(IDC_SLIDER_V, dv + 100);
}

// Restores scale 1 and zero angle and offsets in the fields, in the members and on the listed
// figures and faces. Without a document only the fields and members change.
void CTextureEditBox::OnDefault()
{
    SetDlgItemText(IDC_SCALE_U, " 1.0");
    SetDlgItemText(IDC_SCALE_V, " 1.0");
    SetDlgItemText(IDC_ANGLE, " 0");
    SetDlgItemText(IDC_DU, " 0");
    SetDlgItemText(IDC_DV, " 0");
    SetDlgItemInt(IDC_SLIDER_U, 100);
    SetDlgItemInt(IDC_SLIDER_V, 100);
    m_ScaleU = m_ScaleV = 1;
    m_Angle = m_OffsetU = m_OffsetV = 0;
    if (!m_pDoc) return;
    for (const CSelectPrim& p : m_Figures) {
        CFigure* f = m_pDoc->GetFigure(p.PartID, p.ID);
        if (auto* solid = DynamicDowncast<CSolid>(f)) solid->ResetTextureMatrix();
        else if (auto* surface = DynamicDowncast<CFreeSurface>(f)) surface->ResetTextureMatrix();
    }
    for (const CollectedFace& c : m_Faces)
        if (CFace* face = c.Resolve(m_pDoc)) face->ResetTextureMatrix();
    m_pDoc->RedrawActiveView();
}

void CTextureEditBox::OnSlider(UINT id)
{
    bool ok = false;
    const int pos = GetDlgItemInt(id, &ok);
    if (!ok) return;
    CString text;
    text.Format("%d   ", pos - 100);
    // The field must be written before Apply, because Apply reads the fields and not the slider.
    // Position 130 writes 30, which Apply turns into an offset of 0.3.
    SetDlgItemText(id == IDC_SLIDER_U ? IDC_DU : IDC_DV, text);
    Apply();
}

void CTextureEditBox::OnControlChange(UINT id)
{
    // Only the sliders act at once; a typed number waits for a slider move, the Apply button or
    // OK.
    if (id == IDC_SLIDER_U || id == IDC_SLIDER_V) OnSlider(id);
    CDialog::OnControlChange(id);
}

void CTextureEditBox::OnButton(UINT id)
{
    if (id == IDC_APPLY) Apply();
    else if (id == IDC_DEFAULT) OnDefault();
    else CDialog::OnButton(id);
}

void CTextureEditBox::ClearLists()
{
    m_Figures.clear();
    m_Faces.clear();
}

void CTextureEditBox::OnOK()
{
    // A zero scale keeps the box open, with its lists intact, so that the number can be corrected.
    if (Apply() != 0) return;
    OnCancel();
}

// Does not take back what Apply or a slider has already changed; it ends the picking, empties the
// lists and hides the box.
void CTextureEditBox::OnCancel()
{
    EndFlash(this, m_Flashed, m_pDoc);
    if (m_pDoc) m_pDoc->end_scan();
    ClearLists();
    if (GetSafeHwnd()) ShowWindow(SW_HIDE);
}

void CTextureEditBox::OnTimer(UINT_PTR id)
{
    if (id != kFlashTimer) return;
    EndFlash(this, m_Flashed, m_pDoc);
    if (m_pDoc) m_pDoc->RedrawActiveView();
}

void CTextureEditBox::OnPick(int flag, CVexoDoc* doc, void* view)
{
    if (flag != 0 || !doc || !view) return;
    CTextureEditBox* box = GetTextureEditBox();
    auto* v = static_cast<CView3d*>(view);
    CFigure* f = doc->PickFigureNoFlash(v, kSurfaceMask);
    if (!f) return;
    // A solid gives the one face under the cursor, a free surface its face;
    // either shows its placement in the fields.
    if (f->m_Type == FIG_TYPE_SOLID) {
        // AddUniqueFace also returns true for a face already listed, so clicking it again reloads
        // its numbers. The fields show the last pick, but Apply writes them to everything
        // collected so far.
        if (!AddUniqueFace(box->m_Faces, f, v)) return;
        box->ShowFace(FaceUnderCursor(f, v));
    } else if (auto* surface = DynamicDowncast<CFreeSurface>(f)) {
        box->ShowFace(&surface->GetFace());
        AddUnique(box->m_Figures, f);
    } else {
        return;
    }
    EndFlash(box, box->m_Flashed, doc);
    Flash(box, box->m_Flashed, doc, f);
}

void CTextureEditBox::ShowForSelection(CVexoDoc* doc)
{
    m_pDoc = doc;
    if (!GetSafeHwnd()) Create(AfxGetMainWnd());
    ClearLists();
    std::vector<CFigure*> selected;
    doc->GetSelectedFigures(selected);
    // Groups are left out here, unlike in the texture box, because Apply and OnDefault handle only
    // solids and free surfaces.
    for (CFigure* f : selected)
        if (f->m_Type == FIG_TYPE_SOLID || f->m_Type == FIG_TYPE_FREE_SURFACE) AddUnique(m_Figures, f);
    doc->FreeSelected();
    doc->MouseInputById(&CTextureEditBox::OnPick, kPickPrompt, nullptr);
    SwitchToTextures(doc);
    ShowWindow(SW_SHOW);
}

// ---------------------------------------------------------------- commands

CTextureBox* GetTextureBox()
{
    static CTextureBox* box = new CTextureBox;  // kept for the program's life
    return box;
}

CTextureEditBox* GetTextureEditBox()
{
    static CTextureEditBox* box = new CTextureEditBox;
    return box;
}

int CmdTextureBox(CVexoDoc* doc)
{
    if (!doc) {
        ErrorBoxId(kNoDocument);
        return 1;
    }
    doc->SetLastCommand(&CmdTextureBox);
    GetTextureBox()->ShowForSelection(doc);
    return 0;
}

int CmdTextureEdit(CVexoDoc* doc)
{
    if (!doc) {
        ErrorBoxId(kNoDocument);
        return 1;
    }
    doc->SetLastCommand(&CmdTextureEdit);
    GetTextureEditBox()->ShowForSelection(doc);
    return 0;
}

int CmdRasterImage(CVexoDoc* doc)
{
    if (!doc) {
        ErrorBoxId(kNoDocument);
        return 1;
    }
    CFileDialog dialog(true, nullptr, nullptr, CFileDialog::OFN_FILEMUSTEXIST | CFileDialog::OFN_HIDEREADONLY,
                       "Image files (*.DIB, *.BMP)|*.DIB;*.BMP;*.dib;*.bmp|All files (*.*)|*.*||");
    // A cancelled dialog counts as done and gives 0; 1 means no document or an image that could
    // not be added.
    if (dialog.DoModal() != IDOK) return 0;
    return AddRasterImage(doc, dialog.GetPathName()) ? 0 : 1;
}

int CmdVolumeTexture(CVexoDoc*)
{
    CFileDialog dialog(true, nullptr, nullptr, CFileDialog::OFN_FILEMUSTEXIST | CFileDialog::OFN_HIDEREADONLY,
                       "Image files (*.DIB, *.BMP)|*.DIB;*.BMP|All files (*.*)|*.*||");
    if (dialog.DoModal() != IDOK) return 1;
    InfoBox("Wait One year!");
    return 0;
}

int CmdTestDib(CVexoDoc* doc)
{
    if (!doc) return 0;
    CDib* dib = GetLastDib(doc);
    if (!dib) {
        ErrorBox("Нетути DIB!");
        return 0;
    }
    // The count taken before the conversion marks where the new points begin. With 10 figures
    // before and 14 after, indices 10 to 13 are collected as added. When nothing was added, no
    // undo group is opened.
    const int before = doc->GetNumFigure(0);
    const int made = dib->ConvertToPoints(doc);
    // The new points come last in the list; together they are one step.
    const int after = doc->GetNumFigure(0);
    if (after > before) {
        doc->BeginUndoGroup();
        for (int i = before; i < after; ++i) doc->UndoCollectAdded(doc->Get_Figure_by_index(i));
        doc->EndUndoGroup();
    }
    doc->RedrawActiveView();
    return made;
}

void RegisterTextureCommands(CVexoDoc* doc)
{
    // kTextureBox stands for the whole set: once it is registered the others are taken as
    // registered too, so they have to be added together in this block.
    if (!doc || doc->HasCommand(cmd::kTextureBox)) return;
    doc->OnCommand(cmd::kTextureBox, [doc] { CmdTextureBox(doc); });
    doc->OnCommand(cmd::kTextureEdit, [doc] { CmdTextureEdit(doc); });
    doc->OnCommand(cmd::kRasterImage, [doc] { CmdRasterImage(doc); });
    doc->OnCommand(cmd::kTestDib, [doc] { CmdTestDib(doc); });
    doc->OnCommand(cmd::kVolumeTexture, [doc] { CmdVolumeTexture(doc); });
}

// The boxes must let go of their document pointer and records before the document is freed. The
// steps are done here and not through OnCancel, which would call back into the closing document by
// way of EndFlash and end_scan. A box that works on another document is left alone.
void TextureBoxesDocumentClosing(CVexoDoc* doc)
{
    if (!doc) return;
    CTextureBox* box = GetTextureBox();
    if (box->m_pDoc == doc) {
        if (box->GetSafeHwnd()) box->KillTimer(kFlashTimer);
        box->ClearLists();
        box->m_Flashed = CSelectPrim();
        box->m_StartedByCommand = 0;
        box->m_pDoc = nullptr;
        if (box->GetSafeHwnd()) box->ShowWindow(SW_HIDE);
    }
    CTextureEditBox* edit = GetTextureEditBox();
    if (edit->m_pDoc == doc) {
        if (edit->GetSafeHwnd()) edit->KillTimer(kFlashTimer);
        edit->m_Flashed = CSelectPrim();
        edit->ClearLists();
        edit->m_pDoc = nullptr;
        if (edit->GetSafeHwnd()) edit->ShowWindow(SW_HIDE);
    }
}

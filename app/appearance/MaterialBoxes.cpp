/*
 * Puts three dialogs over the materials the user works with: the document's material families, its
 * colour schemes, and the construction-material lists on disk. The manager box is kept per
 * document in a shared map and outlives each showing, so MaterialBoxesDocumentClosing has to drop
 * it when the document closes; the other two boxes are locals run modally, and their results are
 * taken after OK. Rows and tree items carry raw pointers as item data: the manager's and the
 * scheme's point into the document, the browser's at objects the browser owns. The choice of a
 * material or texture goes through two replaceable function slots, with a palette box and a file
 * dialog as the defaults.
 */
#include "app/appearance/MaterialBoxes.h"

#include "app/appearance/MaterialBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/shell/MainFrm.h"
#include "document/vexodoc.h"
#include "materials/color_scheme.h"
#include "materials/material_family.h"
#include "materials/texture.h"
#include "platform/messages.h"
#include "platform/shell.h"
#include "platform/winapp.h"
#include "view3d/window/View3d.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

namespace {

constexpr const char* kNoFamilyChosen = "No item list selected";
constexpr const char* kMaterialFilter = "Material File  (*.mtl)|*.mtl|";
constexpr const char* kSchemeFilter = "Файлы ColorScheme (*.ColorScheme)|*.ColorScheme|";

// The map owns the boxes, so erasing an entry deletes its box. The document pointer is the key: an
// entry left behind could be found again by a later document at the same address.
std::map<CVexoDoc*, std::unique_ptr<CMaterialManagerBox>>& ManagerBoxes()
{
    static std::map<CVexoDoc*, std::unique_ptr<CMaterialManagerBox>> boxes;
    return boxes;
}

// The function is empty until a chooser is installed; the manager tests for that at each use and
// falls back to its default.
MaterialChooser& MaterialChooserSlot()
{
    static MaterialChooser chooser;
    return chooser;
}

TextureChooser& TextureChooserSlot()
{
    static TextureChooser chooser;
    return chooser;
}

// The material palettes: the chosen swatch's material.
bool ChoosePaletteMaterial(CMaterial& chosen)
{
    CMaterialBox box(AfxGetMainWnd());
    if (RunModalBox(box) != IDOK) return false;
    // The pointer leads into the box's own table, which ends with this function, so the material
    // must be copied out here.
    chosen = *box.GetChosenMaterial();
    return true;
}

// Until the texture box is there: an image of the texture folder (a name
// relative to it when the file lies there, else the full path).
bool ChooseTextureFile(CString& fileName)
{
    CFileDialog dlg(true, nullptr, nullptr, CFileDialog::OFN_FILEMUSTEXIST | CFileDialog::OFN_HIDEREADONLY,
                    "Изображения (*.jpg;*.png;*.bmp)|*.jpg;*.jpeg;*.png;*.bmp|Все файлы (*.*)|*.*|");
    dlg.m_strInitialDir = GetTextureFolder();
    if (dlg.DoModal() != IDOK) return false;
    const std::string path = dlg.GetPathName().str();
    const std::string folder = GetTextureFolder().str();
    // rfind with position 0 can match at the start only, which makes it a prefix test. With the
    // folder "C:/tex/", "C:/tex/wood/oak.jpg" becomes "wood/oak.jpg", while "D:/oak.jpg" keeps its
    // full path. The comparison is exact, letter case included.
    fileName = path.rfind(folder, 0) == 0 ? CString(path.substr(folder.size())) : dlg.GetPathName();
    return !fileName.IsEmpty();
}

// The silent form of GetActiveDoc, for callers that word their own message or can go on without a
// document.
CVexoDoc* ActiveDocQuiet()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? DynamicDowncast<CVexoDoc>(frame->GetActiveDocument()) : nullptr;
}

}  // namespace

CVexoDoc* GetActiveDoc()
{
    if (!GetMainFrame()) return nullptr;
    CVexoDoc* doc = ActiveDocQuiet();
    if (!doc) InfoBoxId(IDS_NO_ACTIVE_DOC);
    return doc;
}

// Setting an empty function brings the default chooser back, since the slot is tested before each
// call.
void SetFamilyMaterialChooser(MaterialChooser chooser) { MaterialChooserSlot() = std::move(chooser); }
void SetFamilyTextureChooser(TextureChooser chooser) { TextureChooserSlot() = std::move(chooser); }

int ImportMaterialFile(CMaterial& material, CWnd* parent)
{
    CFileDialog dlg(true, "mtl", nullptr, CFileDialog::OFN_FILEMUSTEXIST | CFileDialog::OFN_HIDEREADONLY,
                    kMaterialFilter, parent);
    dlg.m_strTitle = "Ммпорт файла";
    if (dlg.DoModal() != IDOK) return 1;
    return material.ReadInventor(dlg.GetPathName().GetString());
}

int ExportMaterialFile(const CMaterial& material, CWnd* parent)
{
    CFileDialog dlg(false, "mtl", nullptr, CFileDialog::OFN_HIDEREADONLY | CFileDialog::OFN_OVERWRITEPROMPT,
                    kMaterialFilter, parent);
    dlg.m_strTitle = "Экспорт в файл";
    if (dlg.DoModal() != IDOK) return 1;
    return material.WriteInventor(dlg.GetPathName().GetString());
}

// ------------------------------------------------------- material manager

bool CMaterialManagerBox::OnInitDialog()
{
    // ShowFor has set the document already; the active one is taken only when the box was opened
    // without it.
    if (!m_pDoc) m_pDoc = ActiveDocQuiet();
    m_pManager = m_pDoc ? &m_pDoc->m_MaterialManager : nullptr;
    if (!CDialog::OnInitDialog()) return false;
    FillList();
    return true;
}

void CMaterialManagerBox::ShowFor(CVexoDoc* doc)
{
    // Null has to stop here: the map's operator[] below would make an entry for it.
    if (!doc) {
        ErrorBoxId(IDS_NO_ACTIVE_DOC);
        return;
    }
    // operator[] adds an empty slot for a document seen for the first time, and the next line
    // fills it. Later calls find the same box again.
    auto& slot = ManagerBoxes()[doc];
    if (!slot) slot = std::make_unique<CMaterialManagerBox>();
    CMaterialManagerBox* box = slot.get();
    // Set before Create, so that OnInitDialog finds this document and does not fall back to the
    // active one.
    box->m_pDoc = doc;
    box->m_pManager = &doc->m_MaterialManager;
    if (!box->GetSafeHwnd()) box->Create(AfxGetMainWnd());
    doc->FreeSelected();
    // Families are about materials and textures: show them.
    if (CView3d* view = doc->GetView3d()) view->SetRenderMode(5);
    // Refilled at every showing, because the families may have changed while the box was hidden.
    box->FillList();
    box->ShowWindow(SW_SHOW);
}

// Rebuilds the list from the manager. A row number is not a family index, because null families
// are skipped: if family 1 of 0..3 is null, family 2 is added as the second row. Other methods
// must therefore take the family from the row's item data, and the list must be refilled before a
// removed family's row is used.
void CMaterialManagerBox::FillList()
{
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_LIST));
    if (!list) return;
    list->ResetContent();
    if (!m_pManager) return;
    for (int i = 0; i < m_pManager->GetCount(); ++i) {
        CMaterialFamily* family = m_pManager->m_Families.GetAt(i);
        if (!family) continue;
        const int row = list->AddString(family->GetName().GetString());
        list->SetItemData(row, reinterpret_cast<DWORD_PTR>(family));
    }
}

// A missing list control gives an empty vector. The callers rely on this: once they have seen that
// the rows are not empty, they use the control without a further test.
std::vector<int> CMaterialManagerBox::SelectedRows() const
{
    auto* list = static_cast<CListBox*>(const_cast<CMaterialManagerBox*>(this)->GetDlgItem(IDC_LIST));
    return list ? list->GetSelItems() : std::vector<int>{};
}

// Works on the current row alone, even when several are selected. The list is refilled afterwards
// because the rows hold copies of the names.
void CMaterialManagerBox::OnRename()
{
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_LIST));
    if (!list) return;
    const int row = list->GetCurSel();
    if (row < 0) return;
    auto* family = reinterpret_cast<CMaterialFamily*>(list->GetItemData(row));
    if (!family) return;
    CNameBox box(family->GetName().GetString());
    if (RunModalBox(box) != IDOK) return;
    family->SetName(box.m_Text.GetString());
    FillList();
}

void CMaterialManagerBox::OnSetMaterial()
{
    // The rows are read before the chooser opens, so a user with nothing selected gets the message
    // at once and not after choosing a material.
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) {
        InfoBox(kNoFamilyChosen);
        return;
    }
    CMaterial chosen;
    const MaterialChooser& choose = MaterialChooserSlot();
    if (!(choose ? choose(chosen) : ChoosePaletteMaterial(chosen))) return;
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_LIST));
    for (int row : rows)
        if (auto* family = reinterpret_cast<CMaterialFamily*>(list->GetItemData(row)); family && m_pDoc)
            m_pDoc->SetFamilyMaterial(chosen, family);
    // Marked and redrawn once after the loop, not per family.
    if (m_pDoc) {
        m_pDoc->SetModifiedFlag(true);
        m_pDoc->RedrawActiveView();
    }
}

// Follows the same steps as OnSetMaterial, with a file name in place of a material; one name goes
// to every selected family.
void CMaterialManagerBox::OnSetTexture()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) {
        InfoBox(kNoFamilyChosen);
        return;
    }
    CString name;
    const TextureChooser& choose = TextureChooserSlot();
    if (!(choose ? choose(name) : ChooseTextureFile(name))) return;
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_LIST));
    for (int row : rows)
        if (auto* family = reinterpret_cast<CMaterialFamily*>(list->GetItemData(row)); family && m_pDoc)
            m_pDoc->SetFamilyTexture(family, name.GetString());
    if (m_pDoc) {
        m_pDoc->SetModifiedFlag(true);
        m_pDoc->RedrawActiveView();
    }
}

void CMaterialManagerBox::OnButton(UINT id)
{
    switch (id) {
    case IDC_SET_MATERIAL: OnSetMaterial(); return;
    case IDC_SET_TEXTURE: OnSetTexture(); return;
    case IDC_JOIN: return;  // joining families has no action
    default: CDialog::OnButton(id);
    }
}

void CMaterialManagerBox::OnListDblClk(UINT id)
{
    if (id == IDC_LIST) OnRename();
}

// Closing only hides the window. The box stays in the map, and ShowFor shows it again without a
// new Create.
void CMaterialManagerBox::OnCancel()
{
    if (CVexoDoc* doc = ActiveDocQuiet()) doc->end_scan();
    ShowWindow(SW_HIDE);
}

// ------------------------------------------------------ colour scheme box

bool CColorSchemeBox::OnInitDialog()
{
    // Must come before the base call, whose data exchange puts m_Name into the name field.
    if (m_ColorScheme) m_Name = m_ColorScheme->GetName();
    if (!CDialog::OnInitDialog()) return false;
    if (!m_ColorScheme) {
        ErrorBox("m_ColorScheme==NULL!");
        return true;
    }
    FillList();
    return true;
}

// The field is tied to the box's own m_Name, not to the scheme. The callers that run the box copy
// it to the scheme after OK, so a name typed and then cancelled is dropped.
void CColorSchemeBox::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, IDC_NAME, m_Name); }

// Rebuilds the rows from the scheme, each with its material's diffuse colour as swatch. A null
// material or a failed insertion ends the filling with a message, and the rows added so far stay.
void CColorSchemeBox::FillList()
{
    if (!m_ColorScheme) {
        ErrorBox("m_ColorScheme==NULL!");
        return;
    }
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_LIST));
    if (!list) return;
    list->ResetContent();
    for (int i = 0; i < m_ColorScheme->GetCount(); ++i) {
        CMaterial* m = m_ColorScheme->GetMaterial(i);
        if (!m) {
            ErrorBox("param==NULL!");
            return;
        }
        // The added space belongs to the row text only; the material's name is unchanged.
        const int row = list->AddString((m->m_Name + " ").GetString());
        if (row < 0) {
            ErrorBox("rez==LB_ERR!");
            return;
        }
        list->SetItemData(row, reinterpret_cast<DWORD_PTR>(m));
        list->SetItemSwatch(row, m->GetDiffuseColorRef());
    }
}

void CColorSchemeBox::AddMaterial()
{
    if (!m_ColorScheme) {
        ErrorBox("m_ColorScheme==NULL!");
        return;
    }
    CNameBox box("Var");
    if (RunModalBox(box) != IDOK) return;
    // Made only after OK, so cancelling leaves nothing to free. The scheme receives the raw
    // pointer, and nothing here deletes it.
    auto* m = new CMaterial;
    m->m_Name = box.m_Text;
    m_ColorScheme->AddMaterial(m);
    FillList();
}

int CColorSchemeBox::WriteFile(const char* path)
{
    if (!m_ColorScheme) {
        ErrorBox("m_ColorScheme==NULL!");
        return 1;
    }
    // An active document is required only when there is a main window; without one the file is
    // written all the same.
    if (GetMainFrame() && !ActiveDocQuiet()) {
        InfoBoxId(IDS_NO_ACTIVE_DOC);
        return 1;
    }
    CString error;
    if (!WriteColorSchemeFile(path, *m_ColorScheme, &error)) {
        ErrorBox(error.GetString());
        return 1;
    }
    return 0;
}

int CColorSchemeBox::ReadFile(const char* path)
{
    if (!m_ColorScheme) {
        ErrorBox("m_ColorScheme==NULL!");
        return 1;
    }
    if (GetMainFrame() && !ActiveDocQuiet()) {
        InfoBoxId(IDS_NO_ACTIVE_DOC);
        return 1;
    }
    CString error;
    if (!ReadColorSchemeFile(path, *m_ColorScheme, &error)) {
        ErrorBox(error.GetString());
        return 1;
    }
    // The name read from the file replaces whatever was typed. Both m_Name and the field are set,
    // so the next data exchange does not bring the old text back.
    m_Name = m_ColorScheme->GetName();
    SetDlgItemText(IDC_NAME, m_Name.GetString());
    FillList();
    return 0;
}

void CColorSchemeBox::OnButton(UINT id)
{
    switch (id) {
    case IDC_ADD_MATERIAL: AddMaterial(); return;
    case IDC_EXPORT: {
        if (!m_ColorScheme) {
            ErrorBox("m_ColorScheme==NULL!");
            return;
        }
        CFileDialog dlg(false, "ColorScheme", nullptr,
                        CFileDialog::OFN_HIDEREADONLY | CFileDialog::OFN_OVERWRITEPROMPT, kSchemeFilter, this);
        dlg.m_strTitle = "Экспорт в файл";
        if (dlg.DoModal() != IDOK) return;
        // The file carries the name as typed, even before OK gives it to
        // the scheme.
        UpdateData(true);
        // WriteFile takes the name from the scheme, so the scheme is renamed for the length of the
        // call. With "A" in the scheme and "B" typed, the file says "B" and the scheme is "A"
        // again afterwards, also when writing fails.
        const CString kept = m_ColorScheme->m_Name;
        m_ColorScheme->m_Name = m_Name;
        WriteFile(dlg.GetPathName().GetString());
        m_ColorScheme->m_Name = kept;
        return;
    }
    case IDC_IMPORT: {
        if (!m_ColorScheme) {
            ErrorBox("m_ColorScheme==NULL!");
            return;
        }
        CFileDialog dlg(true, "ColorScheme", nullptr, CFileDialog::OFN_FILEMUSTEXIST | CFileDialog::OFN_HIDEREADONLY,
                        kSchemeFilter, this);
        dlg.m_strTitle = "Ммпорт файла";
        if (dlg.DoModal() == IDOK) ReadFile(dlg.GetPathName().GetString());
        return;
    }
    default: CDialog::OnButton(id);
    }
}

// ------------------------------------------------ construction materials

CMaterialConstrBox::CMaterialConstrBox() : CDialog(IDD, nullptr)
{
    // The handlers of both controls use m_pBox without testing it, so it must be set before either
    // control can send a notification.
    m_Tree.m_pBox = this;
    m_List.m_pBox = this;
}

CMaterialConstrBox::~CMaterialConstrBox() = default;

bool CMaterialConstrBox::OnInitDialog()
{
    // Creates a control inside its placeholder pane, filling it but at least 200 wide and 300
    // high: a 150 x 400 pane gives a 200 x 400 control. Without the pane nothing is created.
    auto makeIn = [this](UINT paneId, CWnd& control, bool tree) {
        CWnd* pane = GetDlgItem(paneId);
        if (!pane) return;
        const CRect r = pane->GetClientRect();
        const CRect area(0, 0, std::max(r.Width(), 200), std::max(r.Height(), 300));
        if (tree) static_cast<Tree&>(control).Create(pane, paneId, area);
        else static_cast<List&>(control).Create(pane, paneId, area);
    };
    if (!m_Tree.GetSafeHwnd()) makeIn(IDC_TREE, m_Tree, true);
    // The handle test keeps a second initialisation from creating the control and adding its
    // columns again.
    if (!m_List.GetSafeHwnd()) {
        makeIn(IDC_LIST, m_List, false);
        // A base for the proportions, not the sum: the columns come to 260, 86, 86 and 260.
        const int width = 520;
        m_List.InsertColumn(0, "Имя", width / 2);
        m_List.InsertColumn(1, "Размер", width / 6);
        m_List.InsertColumn(2, "Цена", width / 6);
        m_List.InsertColumn(3, "Размер заготовки", width / 2);
    }
    if (!CDialog::OnInitDialog()) return false;
    // The pointers go before what they point to: m_Chosen and the list's item data lead into
    // m_Rows, the tree's item data into m_FileItems.
    m_Chosen = nullptr;
    m_List.DeleteAllItems();
    m_Rows.clear();
    m_Tree.DeleteAllItems();
    m_FileItems.clear();
    FillFolder(GetConstructionMaterialFolder().GetString(), TVI_ROOT);
    return true;
}

// Adds one folder's contents under the parent and calls itself for each sub-folder. The root's
// contents are depth 0; a folder found at depth 16 still gets its item, but the call for its
// contents returns at once.
void CMaterialConstrBox::FillFolder(const char* folder, HTREEITEM parent, int depth)
{
    namespace fs = std::filesystem;
    // Folders linked into themselves must not make the tree endless.
    if (depth > 16) return;
    std::error_code ec;
    std::vector<fs::path> folders, lists;
    // With the error code in place of exceptions, a folder that is missing or cannot be read just
    // adds no items.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (it->is_symlink(ec)) continue;
        if (it->is_directory(ec)) folders.push_back(p);
        else if (it->is_regular_file(ec) && p.extension() == ".txt") lists.push_back(p);
    }
    // Directory iteration has no defined order, so the entries are collected and sorted first;
    // folders then stand above lists.
    std::sort(folders.begin(), folders.end());
    std::sort(lists.begin(), lists.end());
    for (const fs::path& p : folders) {
        HTREEITEM item = m_Tree.InsertItem(p.filename().string().c_str(), parent);
        FillFolder(p.string().c_str(), item, depth + 1);
    }
    for (const fs::path& p : lists) {
        HTREEITEM item = m_Tree.InsertItem(p.filename().string().c_str(), parent);
        auto grade = std::make_unique<CMaterialSort>();
        grade->m_FilePath = p.string().c_str();
        // Only list files get a pointer; folder items are left without one, and OnTreeSelChanged
        // tells them apart by that. The pointer stays valid when m_FileItems grows, because the
        // vector moves the unique_ptr and not the object.
        m_Tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(grade.get()));
        m_FileItems.push_back(std::move(grade));
    }
}

void CMaterialConstrBox::OnTreeSelChanged(HTREEITEM item)
{
    // Emptied before anything else, so a folder or an unreadable list leaves no rows of the former
    // list. m_Chosen pointed into m_Rows and must go with them.
    m_List.DeleteAllItems();
    m_Rows.clear();
    m_Chosen = nullptr;
    auto* file = item ? reinterpret_cast<CMaterialSort*>(m_Tree.GetItemData(item)) : nullptr;
    if (!file) return;
    // Read from disk at each selection, so selecting the file again shows its present contents.
    CGradeList list = ReadGradeList(file->m_FilePath.GetString());
    if (!list.error.IsEmpty()) {
        ErrorBox(list.error.GetString());
        return;
    }
    for (CMaterialSort& grade : list.grades) {
        // The grades just read end with this call, so each row gets a copy of its own that m_Rows
        // keeps alive.
        auto owned = std::make_unique<CMaterialSort>(grade);
        const int row = m_List.InsertItem(m_List.GetItemCount(), owned->m_Name.GetString());
        m_List.SetItemText(row, 1, owned->m_Size.GetString());
        // Two decimals, padded to six characters: 12.5 becomes " 12.50".
        m_List.SetItemText(row, 2, FormatString("%6.2f", static_cast<double>(owned->m_Price)).GetString());
        m_List.SetItemText(row, 3, owned->m_BlankSize.GetString());
        m_List.SetItemData(row, reinterpret_cast<DWORD_PTR>(owned.get()));
        m_Rows.push_back(std::move(owned));
    }
    // A damaged list still shows its good lines; its bad ones are named once.
    if (!list.badLines.empty()) ErrorBox(DescribeBadGradeLines(file->m_FilePath.GetString(), list.badLines).GetString());
}

// A row out of range, such as -1, clears the choice. The pointer belongs to m_Rows and holds until
// another tree item is selected or the box ends.
void CMaterialConstrBox::OnListClick(int row)
{
    m_Chosen = row >= 0 && row < m_List.GetItemCount() ? reinterpret_cast<CMaterialSort*>(m_List.GetItemData(row))
                                                       : nullptr;
}

void CMaterialConstrBox::OnListRowDblClk(int row)
{
    OnListClick(row);
    // A double-click that hits no row leaves the box open.
    if (m_Chosen) OnOK();
}

// --------------------------------------------------------------- commands

CMaterialManagerBox* GetMaterialManagerBox(CVexoDoc* doc)
{
    // find and not operator[], so that asking for a box never adds an entry.
    auto it = ManagerBoxes().find(doc);
    return it == ManagerBoxes().end() ? nullptr : it->second.get();
}

void MaterialBoxesDocumentClosing(CVexoDoc* doc)
{
    auto it = ManagerBoxes().find(doc);
    if (it == ManagerBoxes().end()) return;
    // The window is destroyed while the box object still exists; the erase below then deletes the
    // object.
    if (it->second && it->second->GetSafeHwnd()) it->second->DestroyWindow();
    ManagerBoxes().erase(it);
}

int CmdMaterialManager(CVexoDoc* doc)
{
    // A null document is passed on as well, because ShowFor is what reports it.
    CMaterialManagerBox::ShowFor(doc);
    return doc ? 0 : 1;
}

int CmdNewColorScheme(CVexoDoc* doc)
{
    if (!doc) return 1;
    auto* scheme = new CColorScheme;
    // The scheme joins the document before the box opens, so every way out other than OK has to
    // take it back out.
    doc->AddColorScheme(scheme);
    CColorSchemeBox box;
    box.m_ColorScheme = scheme;
    if (RunModalBox(box) != IDOK) {
        // Cancel: the document keeps the schemes it had.
        for (INT_PTR i = doc->m_ColorSchemes.GetSize() - 1; i >= 0; --i)
            if (doc->m_ColorSchemes.GetAt(i) == scheme) {
                doc->m_ColorSchemes.RemoveAt(i);
                break;
            }
        // Deleted only after its removal from the document's array, so the array does not keep a
        // dangling pointer.
        delete scheme;
        return 1;
    }
    scheme->m_Name = box.m_Name;
    doc->SetModifiedFlag(true);
    GetDocumentHooks().RefillProjectTree(doc);
    return 0;
}

// An object that is not a colour scheme gives false without opening a box. This function neither
// marks the document modified nor refills the project tree; true tells the caller that the box was
// confirmed.
bool EditColorScheme(CVexoDoc*, CObject* object)
{
    auto* scheme = DynamicDowncast<CColorScheme>(object);
    if (!scheme) return false;
    CColorSchemeBox box;
    box.m_ColorScheme = scheme;
    if (RunModalBox(box) != IDOK) return false;
    scheme->m_Name = box.m_Name;
    return true;
}

// Opened for browsing: the chosen grade is not used, and the result is 0 whichever way the box was
// closed.
int CmdConstructionMaterials(CVexoDoc* doc)
{
    if (!doc) return 1;
    CMaterialConstrBox box;
    RunModalBox(box);
    return 0;
}

MaterialPick ChooseInConstructionBrowser(CMaterialSort& chosen)
{
    CMaterialConstrBox box;
    if (RunModalBox(box) != IDOK) return MaterialPick::Cancelled;
    // OK with no row chosen is kept apart from Cancel, so the caller can answer the two
    // differently.
    if (!box.m_Chosen) return MaterialPick::NoneChosen;
    // Copied because the grade belongs to the box's m_Rows and ends with the box.
    chosen = *box.m_Chosen;
    return MaterialPick::Chosen;
}

void RegisterMaterialBoxCommands(CVexoDoc* doc)
{
    // The first command stands for all three: if the document has it, they are taken as
    // registered, so a second call does nothing.
    if (!doc || doc->HasCommand(cmd::kMaterialManager)) return;
    doc->OnCommand(cmd::kMaterialManager, [doc] { CmdMaterialManager(doc); });
    doc->OnCommand(cmd::kNewColorScheme, [doc] { CmdNewColorScheme(doc); });
    doc->OnCommand(cmd::kConstructionMaterials, [doc] { CmdConstructionMaterials(doc); });
}

/*
 * Asks for a kitchen cabinet's parameters and builds it. CmdFurnitureKitchen picks one of two kept
 * dialogs, presets it, shows it and on OK calls Generate inside an undo group. The dialog also
 * inherits the cabinet's parameters, so what the controls exchange is what Generate works from.
 */
#include "app/furniture/KitchenBox.h"

#include "app/boxes/ValueBoxes.h"
#include "document/vexodoc.h"
#include "furniture/facade.h"

#include <memory>

namespace {
std::unique_ptr<CKitchenBox> g_Cabinet;
std::unique_ptr<CKitchenBox> g_WallCabinet;

// Clearing first keeps the lines from doubling when the kept dialog is opened again.
template <size_t N>
void Fill(CDialog& box, UINT id, const char* const (&items)[N])
{
    if (auto* combo = dynamic_cast<CComboBox*>(box.GetDlgItem(id))) {
        combo->ResetContent();
        for (const char* item : items) combo->AddString(item);
    }
}
}  // namespace

CKitchenBox::CKitchenBox(CWnd* parent) : CDialog(IDD, parent) {}

void CKitchenBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_DEPTH, m_DepthValue);
    DDX_Text(dx, IDC_DEPTH_NAME, m_DepthName);
    DDX_Text(dx, IDC_HEIGHT, m_HeightValue);
    DDX_Text(dx, IDC_HEIGHT_NAME, m_HeightName);
    DDX_Text(dx, IDC_WIDTH, m_WidthValue);
    DDX_Text(dx, IDC_WIDTH_NAME, m_WidthName);
    DDX_CBIndex(dx, IDC_MATERIAL, m_Material);
    DDX_CBIndex(dx, IDC_TYPE, m_Type);
    DDX_CBIndex(dx, IDC_FACADE, m_FacadeKind);
    DDX_Check(dx, IDC_HANGING, m_Hanging);
    DDX_Text(dx, IDC_HANG_Z, m_HangZ);
    DDX_Check(dx, IDC_GLASS, m_Glass);
    DDX_Radio(dx, IDC_HORIZONTAL, m_HandleVertical);
    DDX_Check(dx, IDC_OUTLINES, m_BoardOutlines);
    DDX_CBIndex(dx, IDC_HANDLE, m_HandleKind);
    DDX_Check(dx, IDC_LATTICE, m_Lattice);
    DDX_Text(dx, IDC_SHELVES, m_Shelves);
    // The shelf count must lie in 0 to 9: 9 passes, 10 is refused.
    DDV_MinMaxInt(dx, m_Shelves, 0, 9);
}

bool CKitchenBox::OnInitDialog()
{
    // The lists are filled before the base call exchanges the data, because DDX_CBIndex can select
    // a line only once it exists.
    Fill(*this, IDC_MATERIAL, kMaterialNames);
    Fill(*this, IDC_TYPE, kTypeNames);
    Fill(*this, IDC_FACADE, CFacadeFurniture::kKindNames);
    Fill(*this, IDC_HANDLE, kHandleNames);
    return CDialog::OnInitDialog();
}

INT_PTR CKitchenBox::DoModal()
{
    CVexoDoc* doc = GetActiveVexoDoc(true);
    if (!doc) return IDCANCEL;
    RenewNames(doc);
    return CDialog::DoModal();
}

CKitchenBox* GetKitchenBox(bool wallCabinet)
{
    std::unique_ptr<CKitchenBox>& slot = wallCabinet ? g_WallCabinet : g_Cabinet;
    if (!slot) slot = std::make_unique<CKitchenBox>();
    return slot.get();
}

void DropKitchenBoxes()
{
    g_Cabinet.reset();
    g_WallCabinet.reset();
}

int CmdFurnitureKitchen(CVexoDoc* doc, bool wallCabinet)
{
    if (!doc) return 1;
    CKitchenBox* box = GetKitchenBox(wallCabinet);
    // These two values are set again at each opening, so a depth of 350 typed last time comes back
    // as 300.
    if (wallCabinet) {
        box->m_Hanging = 1;
        box->m_DepthValue = "300";
    }
    box->RenewNames(doc);
    if (RunModalBox(*box) != IDOK) return 1;
    doc->BeginUndoGroup();
    box->Generate(doc);
    doc->EndUndoGroup();
    doc->RedrawActiveView();
    return 0;
}

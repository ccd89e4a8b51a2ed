/*
 * Asks for a desk's parameters in a kept dialog and places the desk in the document.
 * CmdFurnitureTable shows the dialog, runs Generate as one undo group and refits the view if the
 * desk was accepted. The dialog inherits the desk's parameters, so the exchanged values reach
 * Generate without copying.
 */
#include "app/furniture/TableBox.h"

#include "app/boxes/ValueBoxes.h"
#include "document/vexodoc.h"
#include "view3d/window/View3d.h"

#include <memory>

namespace {
std::unique_ptr<CTableBox> g_TableBox;

// The position in this list is the value of m_Type, so reordering the names would change which
// desk a name stands for.
const char* const kTypes[] = {"Прямой без тумбы", "Прямой с ящиками", "Прямой компьютерный", "Угловой компьютерный"};
const char* const kMaterials[] = {"Белый", "Бук", "Ольха", "Дуб", "Красное дерево"};

template <size_t N>
void Fill(CDialog& box, UINT id, const char* const (&items)[N])
{
    if (auto* combo = dynamic_cast<CComboBox*>(box.GetDlgItem(id))) {
        combo->ResetContent();
        for (const char* item : items) combo->AddString(item);
    }
}
}  // namespace

CTableBox::CTableBox(CWnd* parent) : CDialog(IDD, parent) { CreateDefaultMaterials(); }

void CTableBox::DoDataExchange(CDataExchange* dx)
{
    DDX_CBIndex(dx, IDC_TYPE, m_Type);
    DDX_Text(dx, IDC_DEPTH, m_DepthValue);
    DDX_Text(dx, IDC_DEPTH_NAME, m_DepthName);
    DDX_Text(dx, IDC_HEIGHT, m_HeightValue);
    DDX_Text(dx, IDC_HEIGHT_NAME, m_HeightName);
    DDX_Text(dx, IDC_WIDTH, m_WidthValue);
    DDX_Text(dx, IDC_WIDTH_NAME, m_WidthName);
    DDX_CBIndex(dx, IDC_MATERIAL, m_Material);
    DDX_Check(dx, IDC_OUTLINES, m_BoardOutlines);
}

bool CTableBox::OnInitDialog()
{
    // The lines must exist before the base call selects one by index.
    Fill(*this, IDC_TYPE, kTypes);
    Fill(*this, IDC_MATERIAL, kMaterials);
    return CDialog::OnInitDialog();
}

CTableBox* GetTableBox()
{
    if (!g_TableBox) g_TableBox = std::make_unique<CTableBox>();
    return g_TableBox.get();
}

void DropTableBox() { g_TableBox.reset(); }

int CmdFurnitureTable(CVexoDoc* doc)
{
    if (!doc) return 1;
    CTableBox* box = GetTableBox();
    if (RunModalBox(*box) != IDOK) return 1;
    doc->BeginUndoGroup();
    bool accepted = false;
    box->Generate(doc, &accepted);
    doc->EndUndoGroup();
    // The undo group is already closed here whatever the outcome; a desk that was not accepted
    // leaves the view as it was.
    if (accepted) {
        if (CView3d* view = doc->GetView3d()) view->FitToScene();
        doc->RedrawActiveView();
    }
    return 0;
}

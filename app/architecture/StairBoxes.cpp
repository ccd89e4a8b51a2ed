/*
 * Shows the two stair dialogs and turns an accepted one into a stair in the document. Each command
 * fetches its program-wide box, runs it modally and, on OK, lets that box's own Generate build
 * inside one undo group before the view is refitted. The boxes sit in two file-level pointers
 * filled by the getters, so typed values outlast a command until DropStairBoxes frees them.
 */
#include "app/architecture/StairBoxes.h"

#include "app/boxes/ValueBoxes.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "view3d/window/View3d.h"

#include <memory>

namespace {

// Ownership stays here: the getters hand out raw pointers, which dangle once DropStairBoxes has
// run.
std::unique_ptr<CStairsBox> g_StairsBox;
std::unique_ptr<CStairsRadBox> g_StairsRadBox;

// The stair just built is shown whole.
void ShowBuilt(CVexoDoc* doc)
{
    if (CView3d* view = doc->GetView3d()) view->FitToScene();
    doc->RedrawActiveView();
}

}  // namespace

// ---- CStairsBox ---------------------------------------------------------------------------------

CStairsBox::CStairsBox(CWnd* parent) : CDialog(IDD, parent) {}

void CStairsBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_WIDTH, m_Width);
    DDX_Text(dx, IDC_STEP_WIDTH, m_StepWidth);
    DDX_Text(dx, IDC_COUNT, m_Count);
    // A range check belongs directly after its own field's exchange, because a refusal goes to the
    // control handled last. Here 255 passes and 256 keeps the dialog open.
    DDV_MinMaxInt(dx, m_Count, 1, 255);
    DDX_Text(dx, IDC_STEP_HEIGHT, m_StepHeight);
    DDX_CBIndex(dx, IDC_TYPE, m_Type);
}

bool CStairsBox::OnInitDialog()
{
    // The list is filled before the base call, whose exchange selects m_Type by index and needs
    // the items to be there.
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_TYPE))) {
        combo->ResetContent();
        for (const char* item : {"Бетонный марш", "Металл", "Модульная"}) combo->AddString(item);
    }
    CDialog::OnInitDialog();
    // Runs after the exchange because it reads the controls back; it also locks the edits when the
    // box reopens with the modular type still chosen.
    OnSelchangeType();
    return true;
}

void CStairsBox::OnControlChange(UINT id)
{
    if (id == IDC_TYPE) OnSelchangeType();
}

void CStairsBox::OnSelchangeType()
{
    // The texts typed so far are kept; a count out of range is corrected
    // by OK's check, not here.
    m_Width = GetDlgItemText(IDC_WIDTH);
    m_StepWidth = GetDlgItemText(IDC_STEP_WIDTH);
    // A count that is not a number leaves ok false, and m_Count keeps its previous value.
    bool ok = false;
    const int count = GetDlgItemInt(IDC_COUNT, &ok);
    if (ok) m_Count = count;
    m_StepHeight = GetDlgItemText(IDC_STEP_HEIGHT);
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_TYPE))) m_Type = combo->GetCurSel();
    const bool modular = m_Type == kModular;
    if (modular) {
        m_Width = "850";
        m_StepWidth = "204";
        m_Count = 13;
        UpdateData(false);
    }
    for (UINT id : {IDC_COUNT, IDC_WIDTH, IDC_STEP_WIDTH})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(!modular);
}

// ---- CStairsRadBox ------------------------------------------------------------------------------

CStairsRadBox::CStairsRadBox(CWnd* parent) : CDialog(IDD, parent) {}

void CStairsRadBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_RADIUS1, m_Radius1);
    DDX_Text(dx, IDC_RADIUS2, m_Radius2);
    DDX_Text(dx, IDC_ANGLE, m_AngleText);
    DDX_Text(dx, IDC_STEP_HEIGHT, m_StepHeight);
    DDX_Text(dx, IDC_COUNT, m_QuantityStep);
    DDV_MinMaxInt(dx, m_QuantityStep, 2, 255);
    DDX_Check(dx, IDC_CLOCKWISE, m_Clockwise);
    DDX_Text(dx, IDC_RAILING, m_RailingHeightText);
    DDX_Check(dx, IDC_BOTH_SIDES, m_BothSides);
}

void CStairsRadBox::OnOK()
{
    // The exchange comes first so that CheckValues judges what was typed now, not the fields of
    // the last exchange.
    if (!UpdateData(true)) return;
    if (!CheckValues()) return;
    CDialog::OnOK();
}

// ---- The palette's commands ---------------------------------------------------------------------

CStairsBox* GetStairsBox()
{
    if (!g_StairsBox) g_StairsBox = std::make_unique<CStairsBox>();
    return g_StairsBox.get();
}

CStairsRadBox* GetStairsRadBox()
{
    if (!g_StairsRadBox) g_StairsRadBox = std::make_unique<CStairsRadBox>();
    return g_StairsRadBox.get();
}

void DropStairBoxes()
{
    g_StairsBox.reset();
    g_StairsRadBox.reset();
}

int CmdArchitectStairs(CVexoDoc* doc)
{
    if (!doc) return 1;
    CStairsBox* box = GetStairsBox();
    if (RunModalBox(*box) != IDOK) return 1;
    // A refused stair leaves no empty undo step behind.
    if (!box->Validate()) return 1;
    CCommandParams params(doc);
    doc->BeginUndoGroup();
    const char built = box->Generate(doc);
    // The parameter changes must join the group while it is still open, so this comes before
    // EndUndoGroup.
    params.ToUndoGroup();
    doc->EndUndoGroup();
    ShowBuilt(doc);
    return built ? 0 : 1;
}

int CmdArchitectSpiralStairs(CVexoDoc* doc)
{
    if (!doc) return 1;
    CStairsRadBox* box = GetStairsRadBox();
    if (RunModalBox(*box) != IDOK) return 1;
    // No separate Validate step is needed here: OnOK lets the box close with IDOK only after
    // CheckValues has passed.
    CCommandParams params(doc);
    doc->BeginUndoGroup();
    box->Generate(doc);
    params.ToUndoGroup();
    doc->EndUndoGroup();
    ShowBuilt(doc);
    return 0;
}

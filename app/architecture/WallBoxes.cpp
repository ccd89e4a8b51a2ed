/*
 * Implements the wall and opening dialogs, plus the editor that applies the wall dialog to an
 * existing wall. The boxes carry parameters as names and expression texts, and change no parameter
 * themselves. EditWallRecord fills a wall box from the record, runs it modally and writes the
 * result back through ApplyOpeningParam; InstallWallEditor ties that function to the wall record's
 * runtime class.
 */
#include "app/architecture/WallBoxes.h"

#include "app/boxes/ValueBoxes.h"
#include "architecture/paramdata.h"
#include "document/paramfunc.h"
#include "document/vexodoc.h"
#include "history/parametr.h"

#include <cstdlib>

// ---- CWallBox -------------------------------------------------------------------------------

CWallBox::CWallBox(CWnd* parent) : CDialog(IDD, parent) {}

void CWallBox::DoDataExchange(CDataExchange* dx)
{
    // m_Side is the zero-based position of the chosen button in the radio group that starts at
    // IDC_RIGHT, so the default 2 means the third button.
    DDX_Radio(dx, IDC_RIGHT, m_Side);
    DDX_Text(dx, IDC_THICKNESS, m_Thickness);
    DDX_Text(dx, IDC_THICKNESS_NAME, m_ThicknessName);
    DDX_Text(dx, IDC_HEIGHT, m_Height);
    DDX_Text(dx, IDC_HEIGHT_NAME, m_HeightName);
    DDX_Text(dx, IDC_LEVEL, m_Level);
    DDX_CBIndex(dx, IDC_MATERIAL, m_Material);
}

bool CWallBox::OnInitDialog()
{
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_MATERIAL))) {
        combo->ResetContent();
        for (const char* item : {"Кирпич белый", "Кирпич красный", "Дерево", "Бетон"}) combo->AddString(item);
    }
    CDialog::OnInitDialog();
    // The material is shown but cannot be changed, so OK hands back the index that was set before
    // the box opened.
    if (CWnd* w = GetDlgItem(IDC_MATERIAL)) w->EnableWindow(false);
    // The flag is looked at only here, so LockSide has to be called before the window is made.
    if (m_SideLocked)
        for (UINT id : {IDC_RIGHT, IDC_LEFT, IDC_MIDDLE})
            if (CWnd* w = GetDlgItem(id)) w->EnableWindow(false);
    return true;
}

void CWallBox::OnCancel()
{
    CDialog::OnCancel();
    // Cancelling the box also ends the command it feeds.
    if (CVexoDoc* doc = GetActiveVexoDoc(false)) doc->end_scan();
}

void CWallBox::OnControlChange(UINT id)
{
    // Only these two texts are followed while typing; the other fields change at the next full
    // exchange.
    if (id == IDC_THICKNESS) m_Thickness = GetDlgItemText(IDC_THICKNESS);
    if (id == IDC_HEIGHT) m_Height = GetDlgItemText(IDC_HEIGHT);
}

void CWallBox::ReadParam(const CParametr* thickness, const CParametr* height, int side, int material)
{
    if (!thickness || !height) return;
    m_ThicknessName = thickness->GetName();
    // The expression is copied, not its value, so a thickness given as a formula is still a
    // formula after OK.
    m_Thickness = thickness->GetExpression();
    m_HeightName = height->GetName();
    m_Height = height->GetExpression();
    m_Side = side;
    m_Material = material;
}

void CWallBox::ShowModeless(double height, bool show)
{
    // The window must exist before UpdateData can reach its controls. When Create fails, m_Height
    // is left unchanged.
    if (!GetSafeHwnd() && !Create(nullptr)) return;
    m_Height = FormatString("%6.1f", height);
    UpdateData(false);
    if (show) ShowWindow(SW_SHOW);
}

void CWallBox::HideWindowIfOpen(CWnd* window)
{
    // Hiding keeps the window and its values, so the next ShowModeless skips Create.
    if (window && window->GetSafeHwnd()) window->ShowWindow(SW_HIDE);
}

// ---- CWallHoleBox ---------------------------------------------------------------------------

CWallHoleBox::CWallHoleBox(CWnd* parent) : CDialog(IDD, parent) {}

void CWallHoleBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_DISTANCE, m_Distance);
    DDX_Text(dx, IDC_WIDTH, m_Width);
    DDX_Text(dx, IDC_WIDTH_NAME, m_WidthName);
    DDX_Text(dx, IDC_HEIGHT, m_Height);
    DDX_Text(dx, IDC_HEIGHT_NAME, m_HeightName);
    DDX_Text(dx, IDC_LEVEL, m_Level);
    DDX_CBIndex(dx, IDC_TYPE, m_Type);
}

bool CWallHoleBox::OnInitDialog()
{
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_TYPE))) {
        combo->ResetContent();
        // The order of the items defines m_Type: 0 is rectangular, 1 the round arch, 2 the flat
        // arch.
        for (const char* item : {"Прямоугольный", "Арка круглая", "Арка плоская"}) combo->AddString(item);
    }
    return CDialog::OnInitDialog();
}

void CWallHoleBox::ReadParam(const CParametr* width, const CParametr* height, const CParametr* distance, double level,
                             int type)
{
    m_Level = FormatString("%6.2f", level);
    if (!width || !height || !distance) return;
    m_WidthName = width->GetName();
    m_Width = width->GetExpression();
    m_HeightName = height->GetName();
    m_Height = height->GetExpression();
    m_Distance = distance->GetExpression();
    m_Type = type;
}

// ---- The wall step's editor -------------------------------------------------------------------

namespace {

// An existing wall: thickness, height and base level change, the side in
// the thickness stays (the joins were made for it). The caller rebuilds.
int EditWallRecord(CParamData& record, CFigure* owner)
{
    // A result of 1 means that the edit was not completed (wrong record type, no document, Cancel
    // or a refused parameter); 0 comes only after everything has been written.
    auto* data = dynamic_cast<CParamDataWall*>(&record);
    if (!data) return 1;
    CVexoDoc* doc = owner ? owner->GetDocument() : nullptr;
    if (!doc) return 1;
    CWallBox box;
    box.ReadParam(doc->GetParamById(owner->GetPartID(), data->m_IdThick),
                  doc->GetParamById(owner->GetPartID(), data->m_IdHeight), static_cast<int>(data->m_Alignment),
                  static_cast<int>(data->m_Material));
    box.m_Level = FormatString("%6.2f", data->m_BaseLevel);
    box.LockSide();
    if (RunModalBox(box) != IDOK) return 1;
    // The parameters go before the plain fields because they can be refused; alignment, material
    // and base level are then still untouched.
    if (ApplyOpeningParam(owner, data->m_IdHeight, box.m_HeightName, box.m_Height) != 0) return 1;
    if (ApplyOpeningParam(owner, data->m_IdThick, box.m_ThicknessName, box.m_Thickness) != 0) return 1;
    data->m_Alignment = static_cast<DWORD>(box.m_Side);
    data->m_Material = static_cast<DWORD>(box.m_Material);
    // The padding that "%6.2f" may put in front is skipped by atof, and text that is no number
    // gives 0.
    data->m_BaseLevel = std::atof(box.m_Level.GetString());
    return 0;
}

}  // namespace

void InstallWallEditor() { RegisterParamDataEditor(RUNTIME_CLASS(CParamDataWall), &EditWallRecord); }

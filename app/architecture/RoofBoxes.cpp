#include "app/architecture/RoofBoxes.h"

#include "app/boxes/ValueBoxes.h"
#include "document/vexodoc.h"
#include "view3d/window/View3d.h"

#include <memory>

namespace {

std::unique_ptr<CRoofBox> g_RoofBox;
std::unique_ptr<CRoofBox2> g_RoofBox2;

// What was just built is shown whole.
void ShowBuilt(CVexoDoc* doc)
{
    if (CView3d* view = doc->GetView3d()) view->FitToScene();
    doc->RedrawActiveView();
}

}  // namespace

// ---- CRoofBox -----------------------------------------------------------------------------------

CRoofBox::CRoofBox(CWnd* parent) : CDialog(IDD, parent) {}

void CRoofBox::DoDataExchange(CDataExchange* dx)
{
    DDX_CBIndex(dx, IDC_TYPE, m_Type);
    DDX_Text(dx, IDC_WIDTH, m_Width);
    DDX_Text(dx, IDC_LENGTH, m_Length);
    DDX_Text(dx, IDC_ANGLE, m_Angle);
    DDX_Text(dx, IDC_ANGLE2, m_Angle2);
    DDX_Text(dx, IDC_HEIGHT, m_Height);
    DDX_Text(dx, IDC_THICK, m_Thick);
    DDX_Text(dx, IDC_EXTEND, m_Extend);
    DDX_Text(dx, IDC_EXTEND2, m_Extend2);
    DDX_Text(dx, IDC_T2, m_T2);
    DDX_Text(dx, IDC_Z, m_Z);
    DDX_Check(dx, IDC_ALONG_X, m_AlongX);
}

bool CRoofBox::OnInitDialog()
{
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_TYPE))) {
        combo->ResetContent();
        for (const char* item : {"2-х скатная", "Мансардная"}) combo->AddString(item);
    }
    const bool r = CDialog::OnInitDialog();
    ShowTypeControls();
    return r;
}

void CRoofBox::OnControlChange(UINT id)
{
    if (id != IDC_TYPE) return;
    UpdateData(true);
    ShowTypeControls();
}

int CRoofBox::ShowTypeControls()
{
    CWnd* gable = GetDlgItem(IDC_PICTURE_GABLE);
    CWnd* mansard = GetDlgItem(IDC_PICTURE_MANSARD);
    if (!gable || !mansard) return 0;
    int type = m_Type;
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_TYPE))) type = combo->GetCurSel();
    const bool isMansard = type == kMansard;
    gable->ShowWindow(isMansard ? SW_HIDE : SW_SHOW);
    mansard->ShowWindow(isMansard ? SW_SHOW : SW_HIDE);
    for (UINT id : {IDC_HEIGHT_LABEL, IDC_HEIGHT, IDC_ANGLE2, IDC_ANGLE2_LABEL})
        if (CWnd* w = GetDlgItem(id)) w->ShowWindow(isMansard ? SW_SHOW : SW_HIDE);
    RedrawWindow();
    return 1;
}

// ---- CRoofBox2 ----------------------------------------------------------------------------------

CRoofBox2::CRoofBox2(CWnd* parent) : CDialog(IDD, parent) {}

void CRoofBox2::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_HEIGHT, m_Height);
    DDX_Text(dx, IDC_LENGTH, m_Length);
    DDX_Text(dx, IDC_THICK, m_Thick);
    DDX_Text(dx, IDC_WIDTH, m_Width);
    DDX_Text(dx, IDC_ANGLE, m_Angle);
    DDX_Text(dx, IDC_Z, m_Z);
    DDX_Check(dx, IDC_LEFT, m_LeftSide);
    DDX_Check(dx, IDC_RIGHT, m_RightSide);
    DDX_Check(dx, IDC_ALONG_X, m_AlongX);
    DDX_Check(dx, IDC_ANGLE_CONSTANT, m_AngleConstant);
}

// ---- The palette's commands ---------------------------------------------------------------------

CRoofBox* GetRoofBox()
{
    if (!g_RoofBox) g_RoofBox = std::make_unique<CRoofBox>();
    return g_RoofBox.get();
}

CRoofBox2* GetRoofBox2()
{
    if (!g_RoofBox2) g_RoofBox2 = std::make_unique<CRoofBox2>();
    return g_RoofBox2.get();
}

void DropRoofBoxes()
{
    g_RoofBox.reset();
    g_RoofBox2.reset();
}

int CmdArchitectRoof(CVexoDoc* doc)
{
    if (!doc) return 1;
    CRoofBox* box = GetRoofBox();
    if (RunModalBox(*box) != IDOK) return 1;
    const int built = box->Generate(doc);
    if (built != 1) ShowBuilt(doc);
    return built == 0 ? 0 : 1;
}

int CmdArchitectPortalRoof(CVexoDoc* doc)
{
    if (!doc) return 1;
    CRoofBox2* box = GetRoofBox2();
    if (RunModalBox(*box) != IDOK) return 1;
    const int built = box->Generate(doc);
    if (built != 1) ShowBuilt(doc);
    return built == 0 ? 0 : 1;
}

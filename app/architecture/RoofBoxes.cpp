#include "app/architecture/RoofBoxes.h"

#include "app/boxes/Point2DBox.h"
#include "app/boxes/ValueBoxes.h"
#include "platform/messages.h"
#include "document/vexodoc.h"
#include "view3d/window/View3d.h"

#include <memory>

namespace {

std::unique_ptr<CRoofBox> g_RoofBox;
std::unique_ptr<CRoofBox2> g_RoofBox2;
std::unique_ptr<CRoof3Box> g_Roof3Box;
CRoofByPoints g_RoofByPoints;
CPoint3d g_RoofPoint;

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

// ---- CRoof3Box -----------------------------------------------------------------------------------

CRoof3Box::CRoof3Box(CWnd* parent) : CDialog(IDD, parent) {}

void CRoof3Box::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_ANGLE, m_Angle);
    DDX_Text(dx, IDC_HEIGHT, m_Height);
    DDX_Text(dx, IDC_OFFSET, m_Offset);
}

bool CRoof3Box::OnInitDialog()
{
    const bool r = CDialog::OnInitDialog();
    if (CWnd* offset = GetDlgItem(IDC_OFFSET)) offset->EnableWindow(false);
    return r;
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

CRoof3Box* GetRoof3Box()
{
    if (!g_Roof3Box) g_Roof3Box = std::make_unique<CRoof3Box>();
    return g_Roof3Box.get();
}

CRoofByPoints& RoofByPointsState() { return g_RoofByPoints; }

void DropRoofBoxes()
{
    g_RoofBox.reset();
    g_RoofBox2.reset();
    g_Roof3Box.reset();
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

int CmdArchitectRoofByPoints(CVexoDoc* doc)
{
    if (!doc || !doc->GetView3d()) return 1;
    CRoof3Box* box = GetRoof3Box();
    if (RunModalBox(*box) != IDOK) return 1;
    g_RoofByPoints.Start(TextValue(doc, box->m_Angle), TextValue(doc, box->m_Height));
    // Every point, the top and then the eave corners, comes from the point
    // box, which hands on click after click.
    ShowPoint2DBox(&g_RoofPoint, doc, &WorkArchitectRoofByPoints, 1);
    SetStatusTextId(242);
    return 0;
}

void WorkArchitectRoofByPoints(int flag, CVexoDoc* doc, void*)
{
    if ((flag & 0xFFFF) || !doc) return;
    const CRoofByPoints::Result r = g_RoofByPoints.TakePoint(doc, g_RoofPoint);
    switch (g_RoofByPoints.Step()) {
    case 1: SetStatusText("Next Point of Roof"); break;
    case 2: SetStatusText(g_RoofByPoints.m_Planes == 0 ? "2-d Point of Roof" : "3-d Point of Roof"); break;
    default: break;
    }
    if (r == CRoofByPoints::kPlaneLaid) doc->RedrawActiveView();
    // The box asks again (a typed point closes it); clicks keep coming.
    ShowPoint2DBox(&g_RoofPoint, doc, &WorkArchitectRoofByPoints, 1);
}

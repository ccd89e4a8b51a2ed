#include "app/document/ToolBoxes.h"

#include "app/boxes/ValueBoxes.h"
#include "app/document/WidthBox.h"
#include "app/shell/MainFrm.h"
#include "document/figure.h"
#include "document/layer.h"
#include "document/vexodoc.h"
#include "geometry/geomfunc.h"
#include "geometry/plane.h"
#include "geometry/textfunc.h"
#include "materials/c_locale.h"
#include "platform/messages.h"
#include "view3d/window/View3d.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>

// Numbers shown in the boxes are read back by them: always with a decimal
// point, whatever the user's locale.
using vexo_materials::FormatC;

double ReadPlainNumber(const char* text)
{
    if (!text) return 0.0;
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' || *text == '\f') ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    double value = 0.0;
    const char* end = text;
    while (*end) ++end;
    // The longest leading part that reads, as atof takes it.
    auto result = std::from_chars(text, end, value, std::chars_format::general);
    if (result.ec != std::errc()) return 0.0;
    return negative ? -value : value;
}

namespace {

int ReadPlainInt(const char* text) { return static_cast<int>(std::strtol(text ? text : "", nullptr, 10)); }

CView3d* ActiveView3d()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetActiveView3d() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- scanned point

namespace {

std::map<CVexoDoc*, std::unique_ptr<CScanPointBox>>& ScanBoxes()
{
    static auto* boxes = new std::map<CVexoDoc*, std::unique_ptr<CScanPointBox>>;
    return *boxes;
}

CScanPointBox* g_ScanWorking = nullptr;  // the box of the running work function

}  // namespace

CScanPointBox* GetScanPointBox(CVexoDoc* doc)
{
    if (!doc) return nullptr;
    auto& slot = ScanBoxes()[doc];
    if (!slot) slot = std::make_unique<CScanPointBox>();
    return slot.get();
}

void HideScanPointBox(CVexoDoc* doc)
{
    auto& boxes = ScanBoxes();
    auto it = boxes.find(doc);
    if (it == boxes.end() || !it->second || !it->second->GetSafeHwnd()) return;
    // The plain cancel of the dialog, not the box's own: that would end
    // the document's input.
    it->second->CDialog::OnCancel();
}

void ScanPointWork(int flag, CVexoDoc*, void* argument)
{
    if (flag & 0xFFFF) {
        g_ScanWorking = static_cast<CScanPointBox*>(argument);
        return;
    }
    SetStatusTextId(240);
    if (g_ScanWorking) g_ScanWorking->TakeScan(static_cast<CView3d*>(argument));
}

int CmdScanPoint(CVexoDoc* doc)
{
    CScanPointBox* box = GetScanPointBox(doc);
    if (!box) return 1;
    box->Begin(doc);
    return 0;
}

void CScanPointBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_X, m_X);
    DDX_Text(dx, IDC_Y, m_Y);
    DDX_Text(dx, IDC_Z, m_Z);
    DDX_Text(dx, IDC_NUMBER, m_Number);
    if (dx->m_bSaveAndValidate && m_Number.GetLength() > kMaxNumber) m_Number = m_Number.Left(kMaxNumber);
}

namespace {

// A modeless box's first place on the screen, given in dialog units from
// the given screen point; later it stays where the user puts it.
void PlaceBox(CDialog* box, int x, int y, CPoint origin = CPoint(0, 0))
{
    const CRect at = box->MapDialogRect(CRect(x, y, x, y));
    const CRect now = box->GetWindowRect();
    const int left = origin.x + at.left, top = origin.y + at.top;
    box->MoveWindow(CRect(left, top, left + now.Width(), top + now.Height()));
}

// The top-left corner of the view the user works in, on the screen: a box
// placed from there covers the drawing's corner, not the toolbars beside it.
CPoint ActiveViewCorner()
{
    CMainFrame* frame = GetMainFrame();
    CWnd* view = frame ? frame->GetActiveView() : nullptr;
    if (!view || !view->GetSafeHwnd()) return CPoint(0, 0);
    return view->GetWindowRect().TopLeft();
}

}  // namespace

void CScanPointBox::Begin(CVexoDoc* doc)
{
    if (!doc) return;
    if (!GetSafeHwnd()) {
        Create(nullptr);
        PlaceBox(this, 30, 200, ActiveViewCorner());
    }
    m_pDoc = doc;
    m_OnClose = nullptr;
    // Installing closes the document's boxes and starts the work function.
    doc->MouseInputById(&ScanPointWork, 240, this);
    UpdateData(false);
    ShowWindow(SW_SHOW);
}

void CScanPointBox::ShowForView(CVexoDoc* doc, std::function<void()> onClose)
{
    if (!doc) return;
    if (!GetSafeHwnd()) {
        Create(nullptr);
        PlaceBox(this, 30, 200, ActiveViewCorner());
    }
    // A scanning of the 3D view gives way to the 2D view's.
    if (m_pDoc && IsOpenDocument(m_pDoc) && m_pDoc->work_function == &ScanPointWork) m_pDoc->end_scan();
    m_pDoc = doc;
    m_OnClose = std::move(onClose);
    UpdateData(false);
    ShowWindow(SW_SHOW);
}

void CScanPointBox::TakeScan(CView3d* view)
{
    CVexoDoc* doc = m_pDoc;
    if (!doc) return;
    CSelectPrim prim;
    CPoint3d p;
    // PickPoint reports "Точка не найдена!" itself; a click on empty space
    // ends the scanning.
    if (doc->PickPoint(view, &prim, 0x1FEFFFFF) != 0 || doc->GetPointOfPrim(&prim, &p) != 0) {
        OnCancel();
        return;
    }
    ShowPoint(p, prim.Index);
}

void CScanPointBox::ShowPoint(const CPoint3d& p, int index)
{
    m_Point = p;
    m_Number = FormatString("%d ", index + 1);
    m_X = FormatC("%10.3lf ", p.x);
    m_Y = FormatC("%10.3lf ", p.y);
    m_Z = FormatC("%10.3lf ", p.z);
    if (!GetSafeHwnd()) return;
    UpdateData(false);
    if (CWnd* cancel = GetDlgItem(IDCANCEL)) cancel->SetFocus();
}

void CScanPointBox::OnCancel()
{
    // Only the scanning itself is ended: when another command has taken the
    // document's input meanwhile, that command goes on.
    if (!IsOpenDocument(m_pDoc)) m_pDoc = nullptr;
    if (m_pDoc && m_pDoc->work_function == &ScanPointWork) m_pDoc->end_scan();
    if (GetSafeHwnd()) ShowWindow(SW_HIDE);
    if (std::function<void()> close = std::move(m_OnClose)) {
        m_OnClose = nullptr;
        close();
    }
}

// ---------------------------------------------------------------- perspective

namespace {

CPerspectiveBox* g_Perspective = nullptr;  // kept for the program's life

// The view's side of the perspective switch and of every redraw.
void PerspectiveObserver(CView3d* view, bool switched)
{
    if (!view) return;
    if (!switched) {
        if (g_Perspective && g_Perspective->m_pView == view && view->m_Perspective)
            g_Perspective->UpdateHeights(view->m_Eye, view->m_Target);
        return;
    }
    if (view->m_Perspective) {
        if (!g_Perspective) g_Perspective = new CPerspectiveBox;
        g_Perspective->m_Angle = FormatString("%d", view->m_CameraAngle);
        g_Perspective->ShowForView(view);
        g_Perspective->UpdateHeights(view->m_Eye, view->m_Target);
    } else if (g_Perspective && g_Perspective->GetSafeHwnd()) {
        g_Perspective->ShowWindow(SW_HIDE);
    }
}

}  // namespace

CPerspectiveBox* GetPerspectiveBox() { return g_Perspective; }

void CPerspectiveBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_ANGLE, m_Angle);
    DDX_Text(dx, IDC_Z_EYE, m_ZEye);
    DDX_Text(dx, IDC_Z_VIEW, m_ZView);
    DDX_Check(dx, IDC_RM, m_RM);
}

void CPerspectiveBox::ShowForView(CView3d* view)
{
    if (!view) {
        ErrorBox("No active View!");
        return;
    }
    m_pView = view;
    if (!GetSafeHwnd()) {
        Create(nullptr);
        PlaceBox(this, 0, 50);
    }
    // The plan of the scene with the camera, in the box's picture area.
    if (CWnd* pane = GetDlgItem(IDC_PLAN)) {
        pane->ShowWindow(SW_SHOW);
        if (!m_Frame.GetView()) m_Frame.Create(pane, CRect(0, 0, kPlanSize, kPlanSize));
    }
    if (CViewCamera* camera = m_Frame.GetView()) {
        camera->AttachDocument(view->GetDocument());
        camera->EnterPlaneMode();
        camera->SetSourceView(view);
        camera->ClearTemporaries();
        camera->FitToScene();
    }
    UpdateData(false);
    ShowWindow(SW_SHOW);
    m_Live = 1;
}

void CPerspectiveBox::OnSize(int cx, int cy)
{
    CDialog::OnSize(cx, cy);
    // The plan fills its area as the box grows.
    CViewCamera* camera = m_Frame.GetView();
    CWnd* pane = GetDlgItem(IDC_PLAN);
    if (camera && camera->GetSafeHwnd() && pane) camera->MoveWindow(pane->GetClientRect());
}

void CPerspectiveBox::UpdateHeights(const CPoint3d& eye, const CPoint3d& target)
{
    if (!m_Live || m_Applying) return;
    m_ZView = FormatC("%6.0f", target.z);
    m_ZEye = FormatC("%6.0f", eye.z);
    if (GetSafeHwnd()) UpdateData(false);
    if (CViewCamera* camera = m_Frame.GetView(); camera && camera->GetSourceView()) camera->FollowSource();
}

void CPerspectiveBox::OnControlChange(UINT id)
{
    CView3d* view = ActiveView3d();
    if (!view) return;
    if (id != IDC_ANGLE && id != IDC_Z_EYE && id != IDC_Z_VIEW) return;
    UpdateData(true);
    m_Applying = true;
    if (id == IDC_ANGLE) {
        // Zero and negative angles leave the camera as it is.
        const int angle = ReadPlainInt(m_Angle.GetString());
        if (angle > 0) view->SetCameraAngle(angle);
    } else if (id == IDC_Z_EYE) {
        view->m_Eye.z = ReadPlainNumber(m_ZEye.GetString());
        view->Redraw();
    } else {
        view->m_Target.z = ReadPlainNumber(m_ZView.GetString());
        view->Redraw();
    }
    m_Applying = false;
}

void CPerspectiveBox::OnButton(UINT id)
{
    if (id != IDC_RM) return CDialog::OnButton(id);
    CView3d* view = ActiveView3d();
    if (!view) return;
    UpdateData(true);
    view->Redraw();
}

void CPerspectiveBox::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    // The box has no buttons: Enter only puts it away.
    if (key == VK_RETURN) {
        ShowWindow(SW_HIDE);
        return;
    }
    CDialog::OnKeyDown(key, repeat, flags);
}

void CPerspectiveBox::OnCancel()
{
    m_Live = 0;
    if (GetSafeHwnd()) ShowWindow(SW_HIDE);
    m_pView = nullptr;
    if (CViewCamera* camera = m_Frame.GetView()) {
        camera->ClearTemporaries();
        camera->SetSourceView(nullptr);
        camera->AttachDocument(nullptr);
    }
}

// ---------------------------------------------------------------- trigonometry

void CTrigonometriaBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_ANGLE, m_Angle);
    DDX_Text(dx, IDC_SIN, m_Sin);
    DDX_Text(dx, IDC_COS, m_Cos);
    DDX_Text(dx, IDC_TAN, m_Tan);
}

bool CTrigonometriaBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterOnCursor();
    return true;
}

bool CSectionZConst::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterOnCursor();
    return true;
}

void CTrigonometriaBox::OnButton(UINT id)
{
    switch (id) {
    case IDC_COMPUTE:
    case IDC_ARCSIN:
    case IDC_ARCCOS:
    case IDC_ARCTAN:
        if (GetSafeHwnd()) UpdateData(true);
        if (id == IDC_COMPUTE) Compute();
        else Inverse(id);
        if (GetSafeHwnd()) UpdateData(false);
        break;
    default: CDialog::OnButton(id);
    }
}

void CTrigonometriaBox::Compute()
{
    char* tokens[256];
    const int n = SplitTokens(m_Angle.GetString(), tokens, " ", 256);
    const double degrees = n > 0 ? ReadPlainNumber(tokens[0]) : 0.0;
    const int minutes = n > 1 ? ReadPlainInt(tokens[1]) : 0;
    const int seconds = n > 2 ? ReadPlainInt(tokens[2]) : 0;
    const double angle = DmsToRadians(degrees, minutes, seconds);
    m_Sin = FormatC("%10.8f", std::sin(angle));
    m_Cos = FormatC("%10.8f", std::cos(angle));
    // A right angle has no tangent; a large number stands for it.
    if (angle == 1.5707963267948966) m_Tan = "999999999999";
    else m_Tan = FormatC("%10.8f", std::tan(angle));
}

void CTrigonometriaBox::Inverse(UINT id)
{
    double angle = 0.0;
    if (id == IDC_ARCSIN) angle = std::asin(ReadPlainNumber(m_Sin.GetString()));
    else if (id == IDC_ARCCOS) angle = std::acos(ReadPlainNumber(m_Cos.GetString()));
    else angle = std::atan(ReadPlainNumber(m_Tan.GetString()));
    short d = 0, m = 0, s = 0;
    RadiansToDms(angle, d, m, s);
    m_Angle = FormatString("%5d %5d %5d", d, m, s);
}

// ---------------------------------------------------------------- Z sections

namespace {
SectionCutter g_SectionCutter = nullptr;
}

void SetSectionCutter(SectionCutter cutter) { g_SectionCutter = cutter; }

void CSectionZConst::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_START, m_Start);
    DDX_Text(dx, IDC_STEPS, m_Steps);
    DDV_MinMaxInt(dx, m_Steps, 1, 100);
    DDX_Text(dx, IDC_DELTA, m_Delta);
}

void CSectionZConst::MakeSections(CVexoDoc* doc)
{
    if (!doc) return;
    const DWORD previousLayer = doc->m_CurrentLayer;
    const double start = ReadPlainNumber(m_Start.GetString());
    const double delta = ReadPlainNumber(m_Delta.GetString());
    // Sections add figures: only those there before the first cut are cut.
    const int count = doc->GetNumFigure(0);
    for (int i = 0; i < m_Steps; ++i) {
        const double z = start + i * delta;
        if (CLayer* layer = doc->AddLayerByName(FormatC("Section Z=%6.2f", z).GetString()))
            doc->m_CurrentLayer = layer->m_Number;
        const CPlane plane(0, 0, -1, z);
        for (int k = 0; k < count; ++k) {
            CFigure* figure = doc->Get_Figure_by_index(k);
            if (!figure || figure->IsHidden() || !g_SectionCutter) continue;
            // A surface that cannot be sampled stops everything at once;
            // the section layer then stays current.
            if (g_SectionCutter(doc, figure, plane) == 2) return;
        }
    }
    doc->m_CurrentLayer = previousLayer;
    doc->WriteUndoCollected();
    doc->DeleteEmptyLayers();
    doc->RedrawActiveView();
}

int CmdSectionsZConst(CVexoDoc* doc)
{
    if (!doc) return 1;
    // One box for the program's life, so that its values persist.
    static auto* box = new CSectionZConst;
    if (RunModalBox(*box) != IDOK) return 0;
    box->MakeSections(doc);
    return 0;
}

// ---------------------------------------------------------------- commands

void InstallToolBoxCommands()
{
    CView3d::s_PerspectiveObserver = &PerspectiveObserver;
    // A closing view takes the box with it when the box shows its camera.
    CView3d::s_ViewClosing = [](CView3d* view) {
        if (g_Perspective && g_Perspective->m_pView == view) g_Perspective->OnCancel();
    };
    CMainFrame* frame = GetMainFrame();
    if (!frame) return;
    frame->m_OnTrigonometry = [] {
        // One box for the program's life, so that its texts persist.
        static auto* box = new CTrigonometriaBox;
        RunModalBox(*box);
    };
}

namespace {

// The name box with the text "Деталь"; what is typed is not kept.
void AskPartName()
{
    CNameBox box("Деталь");
    RunModalBox(box);
}

// Only becomes the command that Repeat runs again.
int CmdRepeatOnly(CVexoDoc* doc)
{
    if (doc) doc->SetLastCommand(&CmdRepeatOnly);
    return 0;
}

}  // namespace

void RegisterToolBoxCommands(CVexoDoc* doc)
{
    if (!doc || doc->HasCommand(32863)) return;
    doc->OnCommand(32897, [] { AskPartName(); });
    doc->OnCommand(33200, [doc] { CmdRepeatOnly(doc); });
    doc->OnCommand(32863, [doc] { CmdScanPoint(doc); });
    doc->OnCommand(33044, [doc] { CmdSectionsZConst(doc); });
    doc->OnCommand(32911, [doc] { CmdLineWidth(doc); });
}

#include "app/boxes/PlaneBox.h"

#include "app/boxes/BoxInput.h"
#include "app/boxes/DirectionBox.h"
#include "app/boxes/LineBox.h"
#include "app/boxes/PointBox.h"
#include "app/shell/MainFrm.h"
#include "document/figure.h"
#include "document/vexodoc.h"
#include "platform/messages.h"
#include "view3d/window/View3d.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr DWORD kFigureMask = 0x1FE7FFFF;  // every figure but 20 and 21
constexpr WORD kTypeSolid = 17;
constexpr COLORREF kArrowColour = 0x00FFFF;

CPlaneBox* g_Box = nullptr;        // the plane box proper
CPlaneBox* g_Box2 = nullptr;       // the second plane of a construction
CPlaneBox* g_PickBox = nullptr;    // the box that installed the click pick last

// The constructions' inputs, offered again by the next use.
CPoint3d g_Points[3];
CPoint3d g_LinePoint(0, 0, 0);
CPoint3d g_LineDir(1, 0, 0);
CPlane g_SecondPlane(1, 0, 0, 0);
CString g_DistanceText = "10";
int g_Step = 1;

void DeliverToFirst(const CPlane& plane)
{
    if (g_Box) g_Box->Deliver(&plane, nullptr);
}

// "3 Точки": three points through the point box.
void PlaneBy3PointsWork(int flag, CVexoDoc* doc, void*)
{
    static constexpr UINT kPrompts[3] = {167, 168, 237};
    if (flag & 0xFFFF) {
        g_Step = 1;
    } else if (g_Step < 3) {
        ++g_Step;
    } else {
        CPlane plane;
        plane.SetFrom3Points(g_Points[0], g_Points[1], g_Points[2]);
        DeliverToFirst(plane);
        return;
    }
    ShowPoint3dBox(&g_Points[g_Step - 1], doc, &PlaneBy3PointsWork);
    SetStatusTextId(kPrompts[g_Step - 1]);
}

// "Точка параллельно плоскости": a point, then a second plane; the plane
// through the point parallel to the second.
void PointParallelWork(int flag, CVexoDoc* doc, void*)
{
    if (flag & 0xFFFF) {
        g_Step = 1;
        ShowPoint3dBox(&g_Points[0], doc, &PointParallelWork);
    } else if (g_Step == 1) {
        g_Step = 2;
        ShowPlaneBox2(&g_SecondPlane, doc, &PointParallelWork);
    } else {
        CPlane plane;
        plane.Set(g_Points[0], g_SecondPlane.Normal());
        DeliverToFirst(plane);
    }
}

// "Прямая перпенд. пл. XY": a line; the plane that holds it and stands
// upright on the XY plane.
void LineUprightWork(int flag, CVexoDoc* doc, void*)
{
    if (flag & 0xFFFF) {
        ShowLineBox(&g_LinePoint, &g_LineDir, doc, &LineUprightWork);
        return;
    }
    CPlane plane;
    plane.SetFrom3Dirs(g_LinePoint, g_LineDir, CPoint3d(0, 0, 1));
    DeliverToFirst(plane);
}

// "Точка перпенд. прямой": a point, then a line; the plane through the
// point square to the line.
void PointNormalLineWork(int flag, CVexoDoc* doc, void*)
{
    if (flag & 0xFFFF) {
        g_Step = 1;
        ShowPoint3dBox(&g_Points[0], doc, &PointNormalLineWork);
    } else if (g_Step == 1) {
        g_Step = 2;
        ShowLineBox(&g_LinePoint, &g_LineDir, doc, &PointNormalLineWork);
    } else {
        CPlane plane;
        plane.Set(g_Points[0], g_LineDir);
        DeliverToFirst(plane);
    }
}

// "Параллельно плоскости": a second plane, then the distance to move it
// along its normal.
void ParallelWork(int flag, CVexoDoc* doc, void*)
{
    if (flag & 0xFFFF) {
        ShowPlaneBox2(&g_SecondPlane, doc, &ParallelWork);
        return;
    }
    CMainFrame* frame = GetMainFrame();
    CView3d* view = frame ? LiveView3d(frame->GetActiveView3d()) : nullptr;
    if (!view) return;
    view->AddDirectionArrow(view->GetCenterPoint(), g_SecondPlane.Normal(), kArrowColour);
    view->Redraw();
    CDistBox box(g_DistanceText);
    const INT_PTR result = box.DoModal();
    view->ClearTemporaries();
    if (result != IDOK) return;
    g_DistanceText = box.m_Text;
    const double distance = EvalTypedValue(doc, box.m_Text);
    const CPlane& p = g_SecondPlane;
    DeliverToFirst(CPlane(p.a, p.b, p.c, p.d - distance));
}

bool MakeBox(CPlaneBox*& slot, const char* failure)
{
    if (!slot) slot = new CPlaneBox;
    if (!slot->GetSafeHwnd() && !slot->Create(nullptr)) {
        ErrorBox(failure);
        return false;
    }
    return true;
}

}  // namespace

CPlaneBox* GetPlaneBox() { return g_Box; }
CPlaneBox* GetPlaneBox2() { return g_Box2; }

void ShowPlaneBox(CPlane* plane, CVexoDoc* doc, WorkFunction caller, CSelectPrim* prim)
{
    if (!MakeBox(g_Box, "PlaneBox==NULL!")) return;
    g_Box->Begin(plane, doc, caller, prim);
}

void ShowPlaneBox2(CPlane* plane, CVexoDoc* doc, WorkFunction caller)
{
    if (!MakeBox(g_Box2, "PlaneBox2==NULL!")) return;
    g_Box2->Begin(plane, doc, caller, nullptr);
    SetStatusTextId(235);
}

void PlanePickWork(int flag, CVexoDoc* doc, void* argument)
{
    if (flag & 0xFFFF) {
        g_PickBox = static_cast<CPlaneBox*>(argument);
        return;
    }
    if (!doc || !g_PickBox) return;
    auto* view = static_cast<CView3d*>(argument);
    CFigure* figure = doc->PickFigure(view, kFigureMask);
    if (!figure) {
        // The box stays: typing and its buttons still work.
        doc->end_scan();
        return;
    }
    CSelectPrim prim;
    prim.SetFigure(figure->m_ID, figure->m_PartID);
    CPlane plane(1, 0, 0, 0);
    if (figure->m_Type == kTypeSolid) figure->GetPlaneAt(view, plane, prim);
    else figure->GetPlane(plane);
    g_PickBox->Deliver(&plane, &prim);
}

CPlaneBox::CPlaneBox() : CDialog(IDD, nullptr) {}

void CPlaneBox::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, IDC_COEFFICIENTS, m_Text); }

void CPlaneBox::Begin(CPlane* plane, CVexoDoc* doc, WorkFunction caller, CSelectPrim* prim)
{
    if (!doc) {
        ErrorBox("pDoc=NULL!\nCPlaneBox");
        return;
    }
    if (!plane) {
        ErrorBox("pl=NULL!\nCPlaneBox");
        return;
    }
    m_pDoc = doc;
    m_pPlane = plane;
    m_pPrim = prim;
    m_Caller = caller;
    // The text offered is the last plane this box delivered.
    UpdateData(false);
    ShowWindow(SW_SHOW);
    if (!GetDlgItem(IDC_COEFFICIENTS)) {
        ErrorBox("wnd==NULL!");
        return;
    }
    FocusEditSelectAll(this, IDC_COEFFICIENTS);
    doc->MouseInputById(&PlanePickWork, 280, this);
}

void CPlaneBox::Deliver(const CPlane* plane, const CSelectPrim* prim)
{
    if (m_pDoc) m_pDoc->end_scan();
    ShowWindow(SW_HIDE);
    if (plane && m_pPlane) *m_pPlane = *plane;
    if (plane) {
        char text[160];
        std::snprintf(text, sizeof text, "%8.7lf %8.7lf %8.7lf %-8.4lf", plane->a, plane->b, plane->c, plane->d);
        m_Text = text;
    }
    if (prim && m_pPrim) *m_pPrim = *prim;
    if (m_Caller) m_Caller(0, m_pDoc, nullptr);
}

void CPlaneBox::OnOK()
{
    UpdateData(true);
    std::string text = m_Text.GetString();
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    CPlane plane(1, 0, 0, 0);
    // A text that does not read as four numbers keeps the box waiting, as
    // the point box does: a mistyped coefficient must not tilt the plane.
    if (plane.Parse(buffer.data()) != 0) {
        ErrorBox("Неверная плоскость");
        return;
    }
    Deliver(&plane, nullptr);
}

void CPlaneBox::OnCancel()
{
    if (m_pDoc) m_pDoc->end_scan();
    m_Caller = nullptr;
    ShowWindow(SW_HIDE);
}

void CPlaneBox::OnButton(UINT id)
{
    auto DeliverPlane = [this](double a, double b, double c) {
        const CPlane plane(a, b, c, 0);
        Deliver(&plane, nullptr);
    };
    switch (id) {
    case IDC_PLANE_XY: DeliverPlane(0, 0, 1); break;
    case IDC_PLANE_XZ: DeliverPlane(0, 1, 0); break;
    case IDC_PLANE_YZ: DeliverPlane(1, 0, 0); break;
    case IDC_THREE_POINTS:
        ShowWindow(SW_HIDE);
        if (m_pDoc) m_pDoc->mouse_input(&PlaneBy3PointsWork, "", this);
        break;
    case IDC_POINT_PARALLEL:
        if (m_pDoc) PointParallelWork(1, m_pDoc, this);
        break;
    case IDC_PARALLEL:
        ShowWindow(SW_HIDE);
        if (m_pDoc) ParallelWork(1, m_pDoc, this);
        break;
    case IDC_POINT_NORMAL_LINE:
        if (m_pDoc) PointNormalLineWork(1, m_pDoc, this);
        break;
    case IDC_LINE_UPRIGHT:
        if (m_pDoc) LineUprightWork(1, m_pDoc, this);
        break;
    default: CDialog::OnButton(id);
    }
}

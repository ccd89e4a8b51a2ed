#include "app/boxes/PointBox.h"

#include "document/figure.h"
#include "document/vexodoc.h"
#include "platform/messages.h"
#include "view3d/core/picker.h"
#include "view3d/window/View3d.h"

#include <cstdio>

namespace {

CPoint3dBox* g_Box = nullptr;         // the box, kept for the program's life
CPoint3dBox* g_WorkingBox = nullptr;  // the box of the running work function
bool g_Placed = false;                // the box has had its first place


}  // namespace

// A point-taking box's first place: the top-right corner of the document's
// 3D view. Left to the window system a new window opens in the middle of the
// screen, over the middle of the view, where a user's first click on the
// model usually goes: that click then lands on the box (even on its snap
// choice) and gives no point. Afterwards the box stays where the user puts it.
bool PlaceBoxInViewCorner(CDialog* box, CVexoDoc* doc)
{
    constexpr int kMargin = 12;
    CView3d* view = doc ? doc->GetView3d() : nullptr;
    if (!box || !view || !view->GetSafeHwnd() || !box->IsWindowVisible()) return false;
    const CRect client = view->GetClientRect();
    const CRect now = box->GetWindowRect();
    // A view too small to keep its middle free: leave the box where it is.
    if (client.Width() < 2 * (now.Width() + kMargin) || client.Height() < now.Height() + 2 * kMargin) return false;
    const CPoint at = view->ClientToScreen(CPoint(client.right - now.Width() - kMargin, kMargin));
    box->MoveWindow(CRect(at.x, at.y, at.x + now.Width(), at.y + now.Height()));
    return true;
}

CPoint3dBox* GetPoint3dBox() { return g_Box; }

void HidePoint3dBox()
{
    if (g_Box && g_Box->GetSafeHwnd()) g_Box->ShowWindow(SW_HIDE);
}

void ShowPoint3dBox(CPoint3d* point, CVexoDoc* doc, WorkFunction caller)
{
    if (!g_Box) g_Box = new CPoint3dBox;
    if (!g_Box->GetSafeHwnd()) {
        if (!g_Box->Create(nullptr)) {
            ErrorBox("Point3dBox==NULL!");
            return;
        }
        g_Placed = false;
    }
    g_Box->Begin(point, doc, caller);
    if (!g_Placed) g_Placed = PlaceBoxInViewCorner(g_Box, doc);
}

void Point3dBoxWork(int flag, CVexoDoc*, void* argument)
{
    if (flag & 0xFFFF) {
        g_WorkingBox = static_cast<CPoint3dBox*>(argument);
        return;
    }
    if (g_WorkingBox) g_WorkingBox->TakeClick(static_cast<CView3d*>(argument));
}

CPoint3dBox::CPoint3dBox() : CModellBox(IDD, nullptr) {}

void CPoint3dBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Radio(dx, IDC_MODE_CURSOR, m_Mode);
    DDX_Text(dx, IDC_POINT_TEXT, m_Text);
    if (dx->m_bSaveAndValidate && m_Text.GetLength() > kMaxText) m_Text = m_Text.Left(kMaxText);
}

void CPoint3dBox::OnButton(UINT id)
{
    switch (id) {
    case IDC_MODE_CURSOR: m_Mode = MODE_CURSOR; break;
    case IDC_MODE_SCAN: m_Mode = MODE_SCAN; break;
    case IDC_MODE_CENTRE: m_Mode = MODE_CENTRE; break;
    case IDC_MODE_POINTS: m_Mode = MODE_POINTS; break;
    default: CModellBox::OnButton(id);
    }
}

void CPoint3dBox::Begin(CPoint3d* point, CVexoDoc* doc, WorkFunction caller)
{
    if (!point) {
        ErrorBox("p=NULL!\nPoint3dBox");
        return;
    }
    if (!doc) {
        ErrorBox("pDoc=NULL!\nPoint3dBox");
        return;
    }
    // Installing closes the document's boxes (this one too) and starts the
    // box's work function with flag 1.
    doc->MouseInputById(&Point3dBoxWork, 172, this);
    m_pDoc = doc;
    m_Caller = caller;
    m_pPoint = point;
    char text[128];
    std::snprintf(text, sizeof text, "%10.4lf %10.4lf %10.4lf", point->x, point->y, point->z);
    m_Text = text;
    UpdateData(false);
    ShowWindow(SW_SHOW);
    if (CWnd* edit = GetDlgItem(IDC_POINT_TEXT)) {
        edit->SetFocus();
        static_cast<CEdit*>(edit)->SetSel(0, -1);
    }
}

CVexoDoc* CPoint3dBox::EndInput()
{
    CVexoDoc* doc = GetActiveVexoDoc(true);
    if (!doc) return nullptr;
    m_pDoc = doc;
    doc->end_scan();
    return doc;
}

void CPoint3dBox::TakeClick(CView3d* view)
{
    CVexoDoc* doc = m_pDoc;
    CPickView* picker = GetInteractionHooks().GetPicker(view);
    if (!doc || !picker || !m_pPoint) return;
    int mode = m_Mode;
    const bool shift = picker->m_DownFlags & view3d::kKeyShift, ctrl = picker->m_DownFlags & view3d::kKeyControl;
    if (shift && ctrl) mode = MODE_CENTRE;
    else if (shift) mode = MODE_CURSOR;
    else if (ctrl) mode = MODE_SCAN;

    CPoint3d p;
    if (mode == MODE_CURSOR) {
        p = picker->GetCursorPoint();
    } else if (mode == MODE_SCAN || mode == MODE_POINTS) {
        // Ctrl asks for the nearest figure point wherever it is; a plain
        // click takes one only near the cursor, so a click on empty space
        // does not jump to a far-away point.
        CSelectPrim prim;
        const DWORD mask = mode == MODE_SCAN ? 0x1FEFFFFF : 1;
        const int r = ctrl ? doc->PickPoint(view, &prim, mask) : doc->PickPointNear(view, &prim, mask);
        if (r != 0) return;
        if (doc->GetPointOfPrim(&prim, &p) != 0) return;
    } else {
        CFigure* f = doc->PickFigure(view, 0x1FE7FFFF);
        if (!f) return;
        f->GetLabelPoint(p);
    }
    *m_pPoint = p;
    CVexoDoc* active = EndInput();
    if (!active) return;
    ShowWindow(SW_HIDE);
    GetInteractionHooks().FlashPoint(view, p);
    if (m_Caller) m_Caller(0, active, view);
}

void CPoint3dBox::OnOK()
{
    UpdateData(true);
    if (m_pPoint) {
        // A text that does not read as a point keeps the box waiting: a
        // mistyped value must not become a vertex at the origin.
        CPoint3d p;
        if (p.ParseParametric(m_Text.GetString()) != 0) {
            ErrorBox("Неверная точка");
            return;
        }
        *m_pPoint = p;
    }
    ShowWindow(SW_HIDE);
    CVexoDoc* doc = EndInput();
    if (!doc) return;
    CView3d* view = doc->GetView3d();
    if (view && m_Caller) m_Caller(0, doc, view);
}

void CPoint3dBox::OnCancel()
{
    ShowWindow(SW_HIDE);
    CVexoDoc* doc = EndInput();
    if (!doc) return;
    CView3d* view = doc->GetView3d();
    if (GetInteractionHooks().GetPicker(view)) view->SetFocus();
}

#include "app/boxes/Point2DBox.h"

#include "app/boxes/BoxInput.h"
#include "app/boxes/DistBox.h"
#include "app/boxes/PointBox.h"
#include "document/figure.h"
#include "document/vexodoc.h"
#include "platform/messages.h"
#include "view3d/window/View3d.h"

#include <cstdio>

namespace {

bool g_Placed = false;  // the box has had its first place

constexpr DWORD kPointMask = 0x1FEFFFFF;   // every figure but 21
constexpr DWORD kFigureMask = 0x1FE7FFFF;  // nor the coordinate-system figure
constexpr COLORREF kArrowColour = 0x00FFFF;

CPoint2DBox* g_Box = nullptr;         // the box, kept for the program's life
CPoint2DBox* g_WorkingBox = nullptr;  // the box of the running work function
CPoint2DBox* g_DistanceBox = nullptr; // the box of the distance step
CString g_DistanceText = "10";        // offered again by the next distance step

// Marks a taken point in the view, alone among the view's temporaries.
void MarkTakenPoint(CView3d* view, const CPoint3d& p)
{
    CView3d* live = LiveView3d(view);
    if (!live) return;
    live->ClearTemporaries();
    AddKnotMarker(live, p);
    live->Redraw();
}

}  // namespace

CPoint2DBox* GetPoint2DBox() { return g_Box; }

void CancelPoint2DBox()
{
    if (g_Box) g_Box->Cancel();
}

void ShowPoint2DBox(CPoint3d* point, CVexoDoc* doc, WorkFunction caller, BYTE show, WorkFunction onCancel)
{
    if (!g_Box) g_Box = new CPoint2DBox;
    if (!g_Box->GetSafeHwnd()) {
        if (!g_Box->Create(nullptr)) return;
        g_Placed = false;
    }
    g_Box->Begin(point, doc, caller, show, onCancel);
    if (!g_Placed) g_Placed = PlaceBoxInViewCorner(g_Box, doc);
}

void Point2DBoxWork(int flag, CVexoDoc*, void* argument)
{
    if (flag & 0xFFFF) {
        g_WorkingBox = static_cast<CPoint2DBox*>(argument);
        return;
    }
    if (g_WorkingBox) g_WorkingBox->TakeClick(static_cast<CView3d*>(argument), GetKeyState(VK_MENU));
}

CPoint2DBox::CPoint2DBox() : CDialog(IDD, nullptr) {}

void CPoint2DBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_POINT_TEXT, m_Text);
    DDV_MaxChars(dx, m_Text, kMaxText);
    DDX_Radio(dx, IDC_MODE_AUTO, m_Mode);
}

void CPoint2DBox::OnButton(UINT id)
{
    static constexpr UINT kRadios[] = {IDC_MODE_AUTO, IDC_MODE_CURSOR, IDC_MODE_SCAN, IDC_MODE_CROSSING,
                                       IDC_MODE_CENTRE, IDC_MODE_DISTANCE, IDC_MODE_POINTS};
    int mode = -1;
    for (int i = 0; i < 7; ++i)
        if (kRadios[i] == id) mode = i;
    if (mode < 0) return CDialog::OnButton(id);
    m_Mode = mode;
    CView3d* view = m_pDoc ? LiveView3d(m_pDoc->GetView3d()) : nullptr;
    if (mode == MODE_AUTO) {
        if (view) view->SetSnapMode();
        return;
    }
    if (mode == MODE_CURSOR) SetStatusTextId(239);
    else if (mode == MODE_SCAN) SetStatusTextId(240);
    else if (mode == MODE_CROSSING) SetStatusTextId(238);
    if (view) view->m_ViewMode = view3d::kModeIdle;
}

void CPoint2DBox::Begin(CPoint3d* point, CVexoDoc* doc, WorkFunction caller, BYTE show, WorkFunction onCancel)
{
    m_OnCancel = nullptr;
    if (!point) {
        ErrorBox("p=NULL!\nPoint2DBox");
        return;
    }
    CView3d* view = doc ? LiveView3d(doc->GetView3d()) : nullptr;
    if (!view) return;
    // Installing closes the document's boxes (this one too, which then
    // forgets its document) and starts the box's work function.
    doc->MouseInputById(&Point2DBoxWork, 172, this);
    m_pDoc = doc;
    m_Caller = caller;
    m_OnCancel = onCancel;
    m_pPoint = point;
    char text[96];
    std::snprintf(text, sizeof text, "%10.4lf %10.4lf", point->x, point->y);
    m_Text = text;
    UpdateData(false);
    if (m_Mode == MODE_AUTO) view->SetSnapMode();
    FocusEditSelectAll(this, IDC_POINT_TEXT);
    if (show) ShowWindow(SW_SHOW);
}

void CPoint2DBox::TakeClick(CView3d* view, bool altDown)
{
    CVexoDoc* doc = m_pDoc;
    CPickView* picker = GetInteractionHooks().GetPicker(view);
    if (!doc || !picker || !m_pPoint) return;
    int mode = m_Mode;
    const bool shift = picker->m_DownFlags & view3d::kKeyShift, ctrl = picker->m_DownFlags & view3d::kKeyControl;
    if (shift && ctrl) mode = MODE_CENTRE;
    else if (shift) mode = MODE_CURSOR;
    else if (ctrl) mode = MODE_SCAN;
    if (altDown) mode = ctrl ? MODE_DISTANCE : MODE_CROSSING;

    CPoint3d p;
    bool taken = false;
    CSelectPrim prim;
    switch (mode) {
    case MODE_AUTO:
        // Snapping falls back to the cursor point: it always yields one.
        doc->SnapPoint2(view, &p);
        taken = true;
        break;
    case MODE_CURSOR:
        p = picker->GetCursorPoint();
        taken = true;
        break;
    case MODE_SCAN:
    case MODE_POINTS:
    case MODE_DISTANCE:
        taken = doc->PickPoint(view, &prim, mode == MODE_POINTS ? 1 : kPointMask) == 0 &&
                doc->GetPointOfPrim(&prim, &p) == 0;
        break;
    case MODE_CROSSING: taken = doc->PickIntersectionPoint(view, &p) == 0; break;
    case MODE_CENTRE:
        if (CFigure* f = doc->PickFigure(view, kFigureMask)) {
            f->GetLabelPoint(p);
            taken = true;
        }
        break;
    default: break;
    }
    if (mode == MODE_DISTANCE && taken) {
        // The point is the start; a click on a line and a distance follow.
        *m_pPoint = p;
        ShowWindow(SW_HIDE);
        GetInteractionHooks().FlashPoint(view, p);
        doc->MouseInputById(&Point2DDistanceWork, 187, this);
        return;
    }
    if (taken) {
        m_pPoint->x = p.x;
        m_pPoint->y = p.y;
    }
    m_pPoint->z = 0;
    ShowWindow(SW_HIDE);
    if (!taken) return;
    MarkTakenPoint(view, *m_pPoint);
    if (m_Caller) m_Caller(0, doc, view);
}

void Point2DDistanceWork(int flag, CVexoDoc* doc, void* argument)
{
    if (flag & 0xFFFF) {
        g_DistanceBox = static_cast<CPoint2DBox*>(argument);
        return;
    }
    auto* view = static_cast<CView3d*>(argument);
    CPoint2DBox* box = g_DistanceBox;
    if (!doc || !box || !box->m_pPoint) return;
    doc->end_scan();
    CSelectPrim prim;
    CPoint3d a, b;
    if (doc->PickLine(view, &prim, kPointMask) != 0 || doc->GetLine(&prim, a, b) != 0) return;
    CPickView* picker = GetInteractionHooks().GetPicker(view);
    const CPoint3d start = *box->m_pPoint;
    CPoint3d dir;
    UnitAndLength(b - a, dir);
    if (picker) {
        // Along the line towards the side of the click: the foot of the
        // perpendicular from the cursor decides which way.
        const CPoint3d cursor = picker->GetCursorPoint();
        const CPoint3d foot = a + dir * (cursor - a).Dot(dir);
        if (!dir.IsSameDirection(foot - start)) dir = -dir;
    }
    CView3d* live = LiveView3d(view);
    if (live) live->AddDirectionArrow(start, dir, kArrowColour);
    CDistBox distance(g_DistanceText);
    const INT_PTR result = distance.DoModal();
    if (live) live->ClearTemporaries();
    if (result != IDOK) return;
    g_DistanceText = distance.m_Text;
    *box->m_pPoint = start + dir * EvalTypedValue(doc, distance.m_Text);
    MarkTakenPoint(view, *box->m_pPoint);
    if (box->m_Caller) box->m_Caller(0, doc, view);
    if (live) live->ClearTemporaries();
}

void CPoint2DBox::OnOK()
{
    if (!UpdateData(true)) return;
    if (m_pPoint) {
        // A text that does not read as a point keeps the box waiting, as in
        // the 3D point box.
        CPoint3d p;
        if (p.ParseParametric(m_Text.GetString()) != 0) {
            ErrorBox("Неверная точка");
            return;
        }
        *m_pPoint = p;
    }
    ShowWindow(SW_HIDE);
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveVexoDoc(true);
    if (!doc) return;
    doc->end_scan();
    CView3d* view = doc->GetView3d();
    if (view && m_Caller) m_Caller(0, doc, view);
}

void CPoint2DBox::OnCancel()
{
    ShowWindow(SW_HIDE);
    CVexoDoc* doc = m_pDoc;
    CView3d* view = nullptr;
    if (doc) {
        doc->end_scan();
        if ((view = LiveView3d(doc->GetView3d()))) {
            view->SetFocus();
            view->ClearTemporaries();
            view->Redraw();
        }
    }
    m_pDoc = nullptr;
    // Once only: the caller's notice may ask for a new point.
    const WorkFunction onCancel = m_OnCancel;
    m_OnCancel = nullptr;
    if (onCancel && doc) onCancel(0, doc, view);
}

void CPoint2DBox::Cancel()
{
    m_OnCancel = nullptr;
    if (GetSafeHwnd()) ShowWindow(SW_HIDE);
    m_pDoc = nullptr;
}

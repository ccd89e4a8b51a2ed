/*
 * Gets a command a line as a point and a unit direction, from a picked line, two typed points or
 * two points taken through the polyline box. Show binds the caller's buffers to the single
 * modeless box and starts the line pick; the three ways meet in SetResult, which passes the line
 * on. The pick functions find their box through g_Working and ignore a document other than the
 * bound one.
 */
#include "app/boxes/Line2DBox.h"

#include "app/boxes/BoxInput.h"
#include "app/boxes/PointBox.h"
#include "app/boxes/PolylineBox.h"
#include "document/vexodoc.h"
#include "platform/cstring.h"
#include "platform/messages.h"
#include "view3d/window/View3d.h"

namespace {

bool g_Placed = false;  // the box has had its first place

constexpr UINT IDS_PICK_LINE_OR_BOX = 274;  // "Укажите, пожалуйста Прямую или используйте диалог"

CLine2DBox* g_Box = nullptr;      // kept for the program's life
CLine2DBox* g_Working = nullptr;  // the box of the running pick

}  // namespace

CLine2DBox* GetLine2DBox() { return g_Box; }

void ShowLine2DBox(CPoint3d* point, CPoint3d* direction, CVexoDoc* doc, WorkFunction caller)
{
    if (!g_Box) g_Box = new CLine2DBox;
    if (!g_Box->GetSafeHwnd()) {
        if (!g_Box->Create(nullptr)) return;
        g_Placed = false;
    }
    g_Box->Show(point, direction, doc, caller);
    // Stays false when the placing fails, so the next request tries again.
    if (!g_Placed) g_Placed = PlaceBoxInViewCorner(g_Box, doc);
}

void CancelLine2DBox(CVexoDoc* doc)
{
    // A null document releases the box whichever document it serves.
    if (g_Box && (!doc || g_Box->m_pDoc == doc)) g_Box->Release();
}

void CLine2DBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_POINT1, m_Text1);
    DDX_Text(dx, IDC_POINT2, m_Text2);
}

void CLine2DBox::Show(CPoint3d* point, CPoint3d* direction, CVexoDoc* doc, WorkFunction caller)
{
    if (!doc) {
        ErrorBox("pDoc=NULL!\nCLine2DBox");
        return;
    }
    if (!point || !direction) {
        ErrorBox("p0=NULL!\nCLine2DBox");
        return;
    }
    m_pDoc = doc;
    m_pPoint = point;
    m_pDir = direction;
    m_Caller = caller;
    UpdateData(false);
    ShowWindow(SW_SHOW);
    doc->MouseInputById(&Line2DPickBaseLine, IDS_PICK_LINE_OR_BOX, this);
    FocusEditSelectAll(this, IDC_POINT1);
}

void CLine2DBox::SetResult(const CPoint3d& point, const CPoint3d& direction)
{
    CVexoDoc* doc = m_pDoc;
    if (doc) doc->end_scan();
    if (GetSafeHwnd()) ShowWindow(SW_HIDE);
    if (m_pPoint) *m_pPoint = point;
    if (m_pDir) *m_pDir = direction;
    CPoint3d along;
    // The texts show the line as two points 100 apart: (10,20) with direction (1,0) reads 10 20
    // and 110 20, so OK on them gives the same line again.
    point.GetPointAlong(direction, 100.0, along);
    m_Text1 = FormatString("%12.6lf %12.6lf", point.x, point.y);
    m_Text2 = FormatString("%12.6lf %12.6lf", along.x, along.y);
    if (GetSafeHwnd()) UpdateData(false);
    if (m_Caller && doc) m_Caller(0, doc, nullptr);
}

void CLine2DBox::TakeTwoPoints()
{
    // The first point was taken straight into the caller's buffer; only the second has a place in
    // the box.
    if (!m_pPoint) return;
    CPoint3d dir;
    UnitAndLength(m_Second - *m_pPoint, dir);
    SetResult(*m_pPoint, dir);
}

// Drops the request without telling the caller; with no document bound, a late pick fails the
// document test.
void CLine2DBox::Release()
{
    if (GetSafeHwnd()) ShowWindow(SW_HIDE);
    if (g_Working == this) g_Working = nullptr;
    m_pDoc = nullptr;
    m_Caller = nullptr;
}

void CLine2DBox::OnOK()
{
    if (!UpdateData(true)) return;
    CPoint3d a, b;
    // A text that does not read as a point keeps the box waiting.
    if (a.ParseParametric(m_Text1.GetString()) != 0 || b.ParseParametric(m_Text2.GetString()) != 0) {
        ErrorBox("Неверная точка");
        return;
    }
    CPoint3d dir;
    UnitAndLength(b - a, dir);
    SetResult(a, dir);
}

void CLine2DBox::OnCancel()
{
    CVexoDoc* doc = m_pDoc;
    m_Caller = nullptr;
    if (doc) {
        doc->end_scan();
        doc->FreeSelected();
    }
    ShowWindow(SW_HIDE);
    if (doc) doc->RedrawActiveView();
}

void CLine2DBox::OnButton(UINT id)
{
    if (id != IDC_TWO_POINTS) return CDialog::OnButton(id);
    if (!m_pDoc || !m_pPoint) return;
    ShowWindow(SW_HIDE);
    // Line2DTwoPointsDone gets no box pointer and relies on this.
    g_Working = this;
    CPolylineBox::Result result;
    result.first = m_pPoint;
    result.second = &m_Second;
    result.caller = &Line2DTwoPointsDone;
    MakePolylineBox()->Begin(m_pDoc, CPolylineBox::RUN_TWO_POINTS, &result);
}

void Line2DPickBaseLine(int flag, CVexoDoc* doc, void* view)
{
    if (flag & 0xFFFF) {
        g_Working = static_cast<CLine2DBox*>(view);
        return;
    }
    CLine2DBox* box = g_Working;
    if (!doc || !box || box->m_pDoc != doc || !view) return;
    CSelectPrim prim;
    if (doc->PickLine(static_cast<CView3d*>(view), &prim, MASK_ALL_BUT_21) != 0) return;
    // Reached only after a hit, so a missed click leaves the pick running.
    doc->end_scan();
    CPoint3d a, b;
    if (doc->GetLine(&prim, a, b) != 0) return;
    CPoint3d dir;
    UnitAndLength(b - a, dir);
    box->SetResult(a, dir);
}

void Line2DTwoPointsDone(int flag, CVexoDoc* doc, void*)
{
    CLine2DBox* box = g_Working;
    if ((flag & 0xFFFF) || !doc || !box || box->m_pDoc != doc) return;
    // Released before the caller is told, as the caller may start an input of its own.
    if (CPolylineBox* polyline = GetPolylineBox()) polyline->Release();
    box->TakeTwoPoints();
}

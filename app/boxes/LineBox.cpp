/*
 * Runs the program's one shared line input. A request stores the caller's buffers and work
 * function in the box and starts a pick in the 3D view. Typed text, a picked line and two points
 * all become a first point and a unit direction and meet in Deliver, which ends the input before
 * calling back. The caller's buffers must stay alive until then.
 */
#include "app/boxes/LineBox.h"

#include "app/boxes/PointBox.h"
#include "document/vexodoc.h"
#include "platform/messages.h"
#include "view3d/window/View3d.h"

namespace {

constexpr UINT IDS_PICK_LINE_OR_BOX = 274;  // "Укажите, пожалуйста Прямую или используйте диалог"
constexpr UINT IDS_FIRST_POINT = 167;
constexpr UINT IDS_SECOND_POINT = 168;
// Figure type n is bit n - 1, so clearing bit 20 leaves out type 21.
constexpr DWORD kLineMask = 0x1FEFFFFF;    // every figure but 21

CLineBox* g_Box = nullptr;

// The two-point input's buffers, offered again next time.
CPoint3d g_Two[2];
// 1 while the first point is awaited, 2 while the second is.
int g_TwoStep = 1;

}  // namespace

CLineBox* GetLineBox() { return g_Box; }

void ShowLineBox(CPoint3d* point, CPoint3d* direction, CVexoDoc* doc, WorkFunction caller)
{
    if (!g_Box) g_Box = new CLineBox;
    if (!g_Box->GetSafeHwnd() && !g_Box->Create(nullptr)) {
        ErrorBox("LineBox==NULL!");
        return;
    }
    g_Box->ShowFor(point, direction, doc, caller);
}

void CLineBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_POINT1, m_Text1);
    DDX_Text(dx, IDC_POINT2, m_Text2);
}

void CLineBox::ShowFor(CPoint3d* point, CPoint3d* direction, CVexoDoc* doc, WorkFunction caller)
{
    if (!doc) {
        ErrorBox("pDoc=NULL!\nCLineBox");
        return;
    }
    // Only the point is required; a null direction is accepted and Deliver skips it.
    if (!point) {
        ErrorBox("p0=NULL!\nCLineBox");
        return;
    }
    m_pDoc = doc;
    m_pPoint = point;
    m_pDir = direction;
    m_Caller = caller;
    UpdateData(false);
    ShowWindow(SW_SHOW);
    doc->MouseInputById(&LineBoxPickLine, IDS_PICK_LINE_OR_BOX, this);
}

void CLineBox::Deliver(const CPoint3d* point, const CPoint3d* direction)
{
    CVexoDoc* doc = m_pDoc;
    // Ended before the callback, so an input the caller starts from there is not ended here.
    if (doc) doc->end_scan();
    ShowWindow(SW_HIDE);
    if (point && m_pPoint) *m_pPoint = *point;
    if (direction && m_pDir) *m_pDir = *direction;
    if (point) {
        const CPoint3d d = direction ? *direction : CPoint3d(0, 0, 0);
        m_Text1.Format("%10.5lf %10.5lf %10.5lf ", point->x, point->y, point->z);
        // The second text lies 100 units along the direction: point 1 0 0 with direction 0 1 0
        // gives 1 100 0, from which OnOK gets the same direction back.
        m_Text2.Format("%10.5lf %10.5lf %10.5lf", point->x + 100 * d.x, point->y + 100 * d.y, point->z + 100 * d.z);
    }
    if (m_Caller) m_Caller(0, doc, nullptr);
}

void CLineBox::OnOK()
{
    UpdateData(true);
    CPoint3d a, b, dir;
    // Values that do not read count as 0.
    a.ParseParametric(m_Text1.GetString());
    b.ParseParametric(m_Text2.GetString());
    dir.SetUnitDirection(a, b);
    Deliver(&a, &dir);
}

void CLineBox::OnCancel()
{
    if (m_pDoc) m_pDoc->end_scan();
    m_Caller = nullptr;
    ShowWindow(SW_HIDE);
}

void CLineBox::OnButton(UINT id)
{
    if (id != IDC_TWO_POINTS) return CDialog::OnButton(id);
    ShowWindow(SW_HIDE);
    LineBoxTwoPoints(1, m_pDoc, nullptr);
}

void LineBoxPickLine(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view || !g_Box) return;
    CSelectPrim prim;
    // A click that finds no line leaves the pick's message and keeps waiting.
    if (doc->PickLine(static_cast<CView3d*>(view), &prim, kLineMask) != 0) return;
    CPoint3d a, b;
    if (doc->GetLine(&prim, a, b) != 0) return;
    CPoint3d dir;
    dir.SetUnitDirection(a, b);
    g_Box->Deliver(&a, &dir);
}

// Serves as its own callback: a non-zero flag asks for the first point; then flag 0 means the
// buffer asked for last is filled, so step 1 asks for the second point and step 2 delivers.
void LineBoxTwoPoints(int flag, CVexoDoc* doc, void*)
{
    if (!g_Box) return;
    CVexoDoc* target = doc ? doc : g_Box->m_pDoc;
    if (!target) return;
    if (flag & 0xFFFF) {
        g_TwoStep = 1;
        ShowPoint3dBox(&g_Two[0], target, &LineBoxTwoPoints);
        SetStatusTextId(IDS_FIRST_POINT);
        return;
    }
    if (g_TwoStep == 1) {
        g_TwoStep = 2;
        ShowPoint3dBox(&g_Two[1], target, &LineBoxTwoPoints);
        SetStatusTextId(IDS_SECOND_POINT);
        return;
    }
    g_TwoStep = 1;
    CPoint3d dir;
    dir.SetUnitDirection(g_Two[0], g_Two[1]);
    g_Box->Deliver(&g_Two[0], &dir);
}

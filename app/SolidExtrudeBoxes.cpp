/*
 * Runs the box for an extrusion's distances, angle, direction and bottom plane, and shows the
 * direction as an arrow in the 3D view. SetParams fills the members from the parameters, the data
 * exchange moves them to and from the controls, and ApplyParams writes them back as expressions
 * and names. The plane is asked for in a second box, which answers through WorkExtrudeBoxPlane and
 * the shared g_PlaneAsker.
 */
#include "app/SolidExtrudeBoxes.h"

#include "app/PlaneBox.h"
#include "architecture/smartline.h"
#include "curves/pointlist/line.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/cstring.h"
#include "solids/section_lines.h"
#include "view3d/window/View3d.h"

#include <memory>

namespace {

void Apply(CVexoDoc* doc, CParametr* p, const CString& name, const CString& value)
{
    // A missing parameter is skipped, so the box can be applied with fewer than three.
    if (!p) return;
    p->SetExpression(value.GetString(), doc ? doc->GetParamOwner(p) : nullptr);
    p->SetName(name.GetString());
}

// The box whose "Pl" button asked for the plane.
CExtrudeBox* g_PlaneAsker = nullptr;

void WorkExtrudeBoxPlane(int flag, CVexoDoc*, void*)
{
    // A nonzero low word is not an answer and leaves the asker waiting. An answer clears it, so a
    // further call for the same request does nothing.
    if ((flag & 0xFFFF) || !g_PlaneAsker) return;
    CExtrudeBox* box = g_PlaneAsker;
    g_PlaneAsker = nullptr;
    const CPlane& p = box->m_AskedPlane;
    // Fetches what the user has typed so far; the UpdateData(false) below rewrites the controls
    // from the members and would otherwise discard it.
    box->UpdateData(true);
    box->m_PlaneText = FormatString("%7.6f %7.6f %7.6f %7.3f", p.a, p.b, p.c, p.d);
    box->UpdateData(false);
}

}  // namespace

CPoint3d ExtrusionArrowDirection(CSmartLine& sketch, int reverse) { return SectionDirection(sketch, reverse ? 1 : 0); }

void ShowExtrusionArrow(CVexoDoc* doc, CSmartLine& sketch, int reverse)
{
    CView3d* view = doc ? doc->GetView3d() : nullptr;
    if (!view) return;
    // From the middle of the sketch's outline (the mean of its vertices);
    // a line without an outline shows it from its first point.
    CPoint3d at;
    std::unique_ptr<CLine> outline(sketch.Approximate(0.1));
    if (outline && outline->np() > 0) {
        // The sum needs a start at the origin. Vertices (0,0,0), (4,0,0), (4,2,0) and (0,2,0) add
        // up to (8,4,0), and a quarter of that is the middle (2,1,0).
        for (int i = 0; i < outline->np(); ++i) at = at + *outline->GetPoint(i);
        at = at * (1.0 / outline->np());
    } else if (const CPoint3d* first = sketch.GetPoint(0)) {
        at = *first;
    }
    view->AddDirectionArrow(at, ExtrusionArrowDirection(sketch, reverse), 0xFFFF);
}

void CExtrudeBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_DIST1, m_Dist1);
    DDX_Text(dx, IDC_NAME_DIST1, m_NameDist1);
    DDX_Text(dx, IDC_DIST2, m_Dist2);
    DDX_Text(dx, IDC_NAME_DIST2, m_NameDist2);
    DDX_Text(dx, IDC_ANGLE, m_Angle);
    DDX_Text(dx, IDC_NAME_ANGLE, m_NameAngle);
    DDX_Check(dx, IDC_REVERSE, m_Reverse);
    DDX_Check(dx, IDC_SINGLE, m_Single);
    DDX_Radio(dx, IDC_BOTTOM_DISTANCE, m_BottomKind);
    DDX_Text(dx, IDC_PLANE_TEXT, m_PlaneText);
}

bool CExtrudeBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    ShowBottomControls();
    return true;
}

void CExtrudeBox::ShowBottomControls()
{
    // Read first so that m_BottomKind reflects the button just clicked: 0 for the distance, 1 for
    // the plane, counted from the first button of the group.
    UpdateData(true);
    const bool plane = m_BottomKind == 1;
    for (UINT id : {IDC_PLANE_TEXT, IDC_PLANE_BUTTON})
        if (CWnd* w = GetDlgItem(id)) w->ShowWindow(plane ? SW_SHOW : SW_HIDE);
    for (UINT id : {IDC_DIST1, IDC_NAME_DIST1})
        if (CWnd* w = GetDlgItem(id)) w->ShowWindow(plane ? SW_HIDE : SW_SHOW);
}

void CExtrudeBox::OnButton(UINT id)
{
    switch (id) {
    case IDC_BOTTOM_DISTANCE:
    case IDC_BOTTOM_PLANE:
        ShowBottomControls();
        return;
    case IDC_REVERSE:
        UpdateData(true);
        ShowDirection();
        return;
    case IDC_PLANE_BUTTON:
        if (!m_pDoc) return;
        g_PlaneAsker = this;
        ShowPlaneBox(&m_AskedPlane, m_pDoc, &WorkExtrudeBoxPlane);
        return;
    default:
        CDialog::OnButton(id);
    }
}

void CExtrudeBox::ShowDirection()
{
    if (!m_Sketch || !m_pDoc) return;
    CView3d* view = m_pDoc->GetView3d();
    if (!view) return;
    // Removes the arrow of the former direction, which would otherwise stay beside the new one.
    view->ClearTemporaries();
    ShowExtrusionArrow(m_pDoc, *m_Sketch, m_Reverse ? 1 : 0);
}

void CExtrudeBox::SetParams(CParametr* first, CParametr* second, CParametr* angle, int reverse)
{
    m_First = first;
    m_Second = second;
    m_AngleParam = angle;
    // A null parameter leaves its two texts as they were. Only members change here; the controls
    // follow at the next data exchange.
    if (first) m_Dist1 = first->GetExpression(), m_NameDist1 = first->GetName();
    if (second) m_Dist2 = second->GetExpression(), m_NameDist2 = second->GetName();
    if (angle) m_Angle = angle->GetExpression(), m_NameAngle = angle->GetName();
    m_Reverse = reverse ? TRUE : FALSE;
}

void CExtrudeBox::ApplyParams(CVexoDoc* doc, CParametr* first, CParametr* second, CParametr* angle)
{
    m_First = first;
    m_Second = second;
    m_AngleParam = angle;
    Apply(doc, first, m_NameDist1, m_Dist1);
    Apply(doc, second, m_NameDist2, m_Dist2);
    Apply(doc, angle, m_NameAngle, m_Angle);
}

/*
 * Runs the extrusion size box and edits existing extrusion steps with it. A step editor,
 * registered at program start, fills the box from the solid's parameters, runs it modally and on
 * OK writes names and expressions back through the solid, storing the parameter ids that result.
 * While the box is open, its handlers call UpdateData(true) before using a member, because the
 * controls hold the newer values. The direction arrow is a temporary of the 3D view and is cleared
 * when the step's box closes.
 */
#include "app/solids/SolidExtrudeBoxes.h"

#include "app/boxes/PlaneBox.h"
#include "app/boxes/ValueBoxes.h"
#include "architecture/smartline.h"
#include "curves/pointlist/line.h"
#include "document/paramfunc.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/cstring.h"
#include "platform/messages.h"
#include "solids/paramdata.h"
#include "solids/section_lines.h"
#include "solids/solid.h"
#include "view3d/window/View3d.h"

#include <memory>

namespace {

// A null parameter is skipped, so callers may pass sizes they don't have. The expression is set
// together with the parameter's owner, which is looked up only when there is a document.
void Apply(CVexoDoc* doc, CParametr* p, const CString& name, const CString& value)
{
    if (!p) return;
    p->SetExpression(value.GetString(), doc ? doc->GetParamOwner(p) : nullptr);
    p->SetName(name.GetString());
}

// The box whose "Pl" button asked for the plane.
CExtrudeBox* g_PlaneAsker = nullptr;

void WorkExtrudeBoxPlane(int flag, CVexoDoc*, void*)
{
    if ((flag & 0xFFFF) || !g_PlaneAsker) return;
    CExtrudeBox* box = g_PlaneAsker;
    g_PlaneAsker = nullptr;
    const CPlane& p = box->m_AskedPlane;
    // Takes in what the user has typed meanwhile; without it the UpdateData(false) below would
    // overwrite those fields with older values. A plane of 0, 0, 1, 30 becomes "0.000000 0.000000
    // 1.000000  30.000".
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
    // The count test also guards the division by np(). Corners (0,0), (10,0), (10,10) and (0,10)
    // give (5,5); a vertex that occurs twice counts twice.
    if (outline && outline->np() > 0) {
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
    // Holds the position of the chosen button in its group: 0 for a distance, 1 for a plane.
    DDX_Radio(dx, IDC_BOTTOM_DISTANCE, m_BottomKind);
    DDX_Text(dx, IDC_PLANE_TEXT, m_PlaneText);
}

bool CExtrudeBox::OnInitDialog()
{
    // The base call goes first, since ShowBottomControls reads the controls back into the members.
    CDialog::OnInitDialog();
    ShowBottomControls();
    return true;
}

// Shows either the plane fields or the first distance with its name, never both. The second
// distance and the angle stay visible for either choice.
void CExtrudeBox::ShowBottomControls()
{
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
        // The callback gets no pointer to this box, so it is noted here before the plane box
        // opens. The plane box also holds the address of m_AskedPlane, so this box must still
        // exist when the answer comes.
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
    // Removes the arrow of the previous direction, so that toggling the check box doesn't pile up
    // arrows.
    view->ClearTemporaries();
    ShowExtrusionArrow(m_pDoc, *m_Sketch, m_Reverse ? 1 : 0);
}

// A null parameter leaves the box's own text and name as they were.
void CExtrudeBox::SetParams(CParametr* first, CParametr* second, CParametr* angle, int reverse)
{
    m_First = first;
    m_Second = second;
    m_AngleParam = angle;
    if (first) m_Dist1 = first->GetExpression(), m_NameDist1 = first->GetName();
    if (second) m_Dist2 = second->GetExpression(), m_NameDist2 = second->GetName();
    if (angle) m_Angle = angle->GetExpression(), m_NameAngle = angle->GetName();
    m_Reverse = reverse ? TRUE : FALSE;
}

// Writes only the three sizes; the direction stays in m_Reverse for the caller to read.
void CExtrudeBox::ApplyParams(CVexoDoc* doc, CParametr* first, CParametr* second, CParametr* angle)
{
    m_First = first;
    m_Second = second;
    m_AngleParam = angle;
    Apply(doc, first, m_NameDist1, m_Dist1);
    Apply(doc, second, m_NameDist2, m_Dist2);
    Apply(doc, angle, m_NameAngle, m_Angle);
}

// ---- The extrusion steps' editors ------------------------------------------------------

namespace {

// A size given back through the solid: the same name changes the
// parameter's expression, a new name makes a new parameter; the id the
// record keeps.
DWORD Rebind(CSolid* solid, DWORD id, const CString& name, const CString& value)
{
    const DWORD made = solid->UpdateParametr(1, id, name.GetString(), value.GetString());
    // A result of 0 means there is no new id to store, so the record keeps its old one.
    return made ? made : id;
}

// The box filled from the step's parameters and shown the sketch; false
// when the user cancelled.
bool RunStepBox(CExtrudeBox& box, CSolid* solid, CFigure* sketch, DWORD id1, DWORD id2, DWORD idAngle, BYTE reverse)
{
    // ShowDirection draws nothing unless both the document and the sketch are set. A section that
    // is no CSmartLine gives null, and the box then works without an arrow.
    box.m_pDoc = solid->GetDocument();
    box.m_Sketch = dynamic_cast<CSmartLine*>(sketch);
    box.SetParams(solid->GetParametr(id1), solid->GetParametr(id2), idAngle ? solid->GetParametr(idAngle) : nullptr,
                  reverse);
    const bool ok = RunModalBox(box) == IDOK;
    box.m_Sketch = nullptr;
    if (box.m_pDoc) box.m_pDoc->ClearViewTemporaries();
    return ok;
}

// The slope angle is rebound only when the step has one or one was typed.
DWORD RebindAngle(CSolid* solid, DWORD id, const CExtrudeBox& box)
{
    // An id of 0 means the step has no slope. It stays 0 unless both a name and a value were
    // typed; a step that already has an angle is always rebound.
    if (!id && (box.m_Angle.IsEmpty() || box.m_NameAngle.IsEmpty())) return id;
    return Rebind(solid, id, box.m_NameAngle, box.m_Angle);
}

// Both extrusion steps keep the same distances, slope and direction; only
// where the section comes from differs.
template <class Record>
int EditExtrusionStep(Record& record, CSolid& solid, CFigure* section)
{
    CExtrudeBox box;
    // Cancel leaves before the record is touched. The result 1 tells the solid editor that nothing
    // was edited, while 0 makes it rebuild the solid on its own OK.
    if (!RunStepBox(box, &solid, section, record.m_IdDist1, record.m_IdDist2, record.m_IdSlopeAngle,
                    record.m_Reverse))
        return 1;
    record.m_IdDist1 = Rebind(&solid, record.m_IdDist1, box.m_NameDist1, box.m_Dist1);
    record.m_IdDist2 = Rebind(&solid, record.m_IdDist2, box.m_NameDist2, box.m_Dist2);
    record.m_IdSlopeAngle = RebindAngle(&solid, record.m_IdSlopeAngle, box);
    record.m_Reverse = box.m_Reverse ? 1 : 0;
    return 0;
}

int EditExtrude(CParamData& data, CFigure* owner)
{
    auto* record = dynamic_cast<CParamDataExtrude*>(&data);
    auto* solid = dynamic_cast<CSolid*>(owner);
    if (!record) return 1;
    if (!solid) return ErrorBox("fig is no CSolid!\nCParamDataExtrude::Edit"), 1;
    return EditExtrusionStep(*record, *solid, record->GetReferencedFigure(solid->GetDocument()));
}

int EditExtrudeLines(CParamData& data, CFigure* owner)
{
    auto* record = dynamic_cast<CParamDataExtrude2*>(&data);
    auto* solid = dynamic_cast<CSolid*>(owner);
    if (!record) return 1;
    if (!solid) return ErrorBox("fig is no CSolid!\nCParamDataExtrude2::Edit"), 1;
    // Only the first source figure is passed on, and it serves just for the direction arrow.
    return EditExtrusionStep(*record, *solid, record->GetFirstSourceFigure(solid->GetDocument()));
}

// The constant exists for its initializer, which registers both editors during static
// initialization, before any step can be opened.
const bool g_EditorsRegistered = [] {
    RegisterParamDataEditor(RUNTIME_CLASS(CParamDataExtrude), &EditExtrude);
    RegisterParamDataEditor(RUNTIME_CLASS(CParamDataExtrude2), &EditExtrudeLines);
    return true;
}();

}  // namespace

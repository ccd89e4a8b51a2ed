// The 3D driving dimension of solids, assemblies and furniture.
#include "document/command_protocol.h"
#include "document/figure.h"
#include "document/text_output.h"
#include "document/vexodoc.h"
#include "geometry/geomfunc.h"
#include "geometry/quadcell.h"
#include "history/parametr.h"
#include "platform/archive.h"
#include "platform/messages.h"
#include "sketch/dimens.h"
#include "sketch/dimens_draw.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

// Measures the straight distance between two points and ties it to a named parameter of the owning
// figure. GetDimensionLine is the hub: checking, picking and drawing call it first, because it
// refreshes m_Value and the witness line ends m_P3 and m_P4 from m_P1, m_P2 and m_Offset. Check
// and DrawLabel then compare that measure with the parameter. Edit works the other way and puts
// the dialog's text into the parameter, directly or through ApplyEdit3D.
IMPLEMENT_SERIAL(CDimens3D, CDimens, VERSIONABLE_SCHEMA | 1)

CDimens3D::CDimens3D(const CPoint3d& a, const CPoint3d& b, const CParametr* param, int editMode)
{
    // The line starts a fifth of the measured length away, on the negative side of Normal():
    // points 100 apart give -20.
    m_Offset = -a.DistanceTo(b) / 5.0;
    m_P1 = a;
    m_P2 = b;
    m_Kind = 0;
    m_EditMode = static_cast<WORD>(editMode);
    if (param) {
        m_Name = param->m_Name;
        m_ParamId = param->m_Id;
    }
    CPoint3d e1, e2;
    // Called for its side effects: it fills m_Value, m_P3 and m_P4, and the two line ends are
    // dropped.
    GetDimensionLine(e1, e2, 2.0);
}

void CDimens3D::Serialize(CArchive& ar)
{
    CDimens::Serialize(ar);
    if (ar.IsStoring()) {
        // The read below must keep this order and these types, or stored documents no longer load.
        ar << m_P1.x << m_P1.y << m_P1.z << m_P2.x << m_P2.y << m_P2.z << m_ParamId << m_EditMode;
        return;
    }
    ar >> m_P1.x >> m_P1.y >> m_P1.z >> m_P2.x >> m_P2.y >> m_P2.z >> m_ParamId >> m_EditMode;
}

CConstraint* CDimens3D::Clone() const
{
    // A failed allocation gives a message and a null result, which the caller has to handle.
    auto* copy = new (std::nothrow) CDimens3D(*this);
    if (!copy) ErrorBoxId(323);
    return copy;
}

void CDimens3D::CopyDimens(const CDimens& other)
{
    CDimens::CopyDimens(other);
    // Another kind of dimension passes on only what the base class copies; the parameter link
    // stays as it was.
    if (const auto* o = dynamic_cast<const CDimens3D*>(&other)) {
        m_ParamId = o->m_ParamId;
        m_EditMode = o->m_EditMode;
    }
}

CPoint3d CDimens3D::Normal() const
{
    CPoint3d r;
    UnitDirection(m_P1, m_P2, r);
    CPoint3d n;
    // With no perpendicular to be had, the Y axis stands in, so callers get a direction in either
    // case.
    if (r.GetPerpendicular(n) != 0) return CPoint3d(0.0, 1.0, 0.0);
    return n;
}

int CDimens3D::GetDimensionLine(CPoint3d& e1, CPoint3d& e2, double extension)
{
    m_Value = m_P1.DistanceTo(m_P2);
    const CPoint3d n = Normal();
    e1 = m_P1 + n * m_Offset;
    e2 = m_P2 + n * m_Offset;
    // The extension is added with its sign. Drawing and picking pass m_Offset / 3, so the witness
    // lines overshoot on whichever side the line lies: offset -20 puts their ends at about -26.7.
    m_P3 = m_P1 + n * (extension + m_Offset);
    m_P4 = m_P2 + n * (extension + m_Offset);
    return 0;
}

// Returns 0 when the dimension holds or has no name, 1 when it can't be evaluated and 2 when model
// and parameter differ.
int CDimens3D::Check(const CSystemCoord* /*frame*/)
{
    if (m_Name.IsEmpty()) return 0;
    CPoint3d a, b;
    if (GetDimensionLine(a, b, 3.0) != 0) return 1;
    // Both ends are shifted by the same vector, so this equals the distance from m_P1 to m_P2.
    m_Value = a.DistanceTo(b);
    CFigure* owner = GetFigure();
    CVexoDoc* doc = GetActiveDocumentForFigures();
    if (!owner || !doc) return 1;
    const double v = doc->GetValueParam(owner->m_PartID, m_Name.GetString());
    // The sign of the parameter is ignored: -50 agrees with a measured 50.
    return g_ModellTolerance < std::fabs(std::fabs(v) - m_Value) ? 2 : 0;
}

double CDimens3D::DistanceInView(const CPoint3d& cursor, CView3d* view)
{
    CPoint3d e1, e2;
    if (GetDimensionLine(e1, e2, m_Offset / 3.0) != 0) return 1e15;
    // m_P3 and m_P4 are current only because GetDimensionLine has just run.
    return std::min({DimensSegmentDistance(view, cursor, e1, e2), DimensSegmentDistance(view, cursor, m_P1, m_P3),
                     DimensSegmentDistance(view, cursor, m_P2, m_P4)});
}

void CDimens3D::DrawLines3D(CView3d* view, COLORREF colour, CVexoDoc* /*doc*/, const CPartID& /*part*/)
{
    CPoint3d e1, e2;
    if (GetDimensionLine(e1, e2, m_Offset / 3.0) != 0) return;
    // With lighting on, OpenGL would shade the lines instead of using the plain colour.
    glDisable(GL_LIGHTING);
    SetDimensColour(colour);
    DrawDimensSegment(e1, e2);
    DrawDimensArrow(view, e1, e2, colour);
    DrawDimensArrow(view, e2, e1, colour);
    // Set again so that the witness lines don't depend on the colour the arrows leave behind.
    SetDimensColour(colour);
    DrawDimensSegment(m_P1, m_P3);
    DrawDimensSegment(m_P2, m_P4);
    glEnable(GL_LIGHTING);
}

void CDimens3D::DrawTextGDI(CWnd* window, const CPoint3d& point, const CPoint3d& dir, double value, COLORREF colour)
{
    // Half the measured length along dir from the line's start is its middle.
    const CPoint3d at = point + dir * (m_Value / 2.0);
    const CString number = FormatValue(value, 1);
    // When parameter and model disagree, the measured length follows in brackets, such as
    // (100.00).
    CString text = g_ModellTolerance < std::fabs(value - m_Value)
                       ? FormatString("%s=%s (%5.2f)", m_Name.GetString(), number.GetString(), m_Value)
                       : FormatString("%s=%s", m_Name.GetString(), number.GetString());
    if (std::strlen(text.GetString()) > 179) text = CString(std::string(text.GetString(), 179).c_str());
    DrawNameLabel(window, text.GetString(), at, colour);
}

void CDimens3D::DrawLabel(CWnd* window, COLORREF /*colour*/, CVexoDoc* doc, const CPartID& part)
{
    CPoint3d e1, e2;
    if (GetDimensionLine(e1, e2, m_Offset / 3.0) != 0 || !doc) return;
    const double c = m_Name.IsEmpty() ? m_Value : doc->GetValueParam(part, m_Name.GetString());
    // The colour passed in is ignored. An unnamed dimension is compared with itself and so comes
    // out green.
    const COLORREF colour = g_ModellTolerance < std::fabs(std::fabs(c) - m_Value) ? kRed : kGreen;
    CPoint3d dir;
    UnitDirection(e1, e2, dir);
    DrawTextGDI(window, e1, dir, c, colour);
}

// Only the part of the move along the normal counts; sliding along the dimension line changes
// nothing.
void CDimens3D::DragTo(const CPoint3d& from, const CPoint3d& to) { m_Offset += (to - from).Dot(Normal()); }

DWORD CDimens3D::SetParameter(CVexoDoc* doc, const char* name, const char* expression)
{
    // Giving the current name again keeps the link, and the expression is not applied.
    if (!doc || !name || m_Name == name) return m_ParamId;
    if (CParametr* p = doc->AddParam(name, expression, GetFigure(), 0)) {
        m_Name = name;
        m_ParamId = p->m_Id;
    }
    return m_ParamId;
}

void CDimens3D::RebindParameter(DWORD id)
{
    CFigure* owner = GetFigure();
    if (!owner) return;
    // The id is taken over even if the lookup below finds nothing; m_Name then keeps its old text.
    m_ParamId = id;
    CVexoDoc* doc = GetActiveDocumentForFigures();
    if (CParametr* p = doc ? doc->GetParamById(owner->m_PartID, id) : nullptr) m_Name = p->m_Name;
}

int CDimens3D::Edit()
{
    CFigure* owner = GetFigure();
    CVexoDoc* doc = GetActiveDocumentForFigures();
    // Mode 1 edits just the expression of the linked parameter; other modes ask for name and value
    // together.
    if (m_EditMode == 1) {
        CParametr* p = owner && doc ? doc->GetParamById(owner->m_PartID, m_ParamId) : nullptr;
        DimensValueDialog dialog = GetDimensValueDialog();
        if (!p || !dialog) return 1;
        CString text = p->GetExpression();
        if (std::strlen(text.GetString()) > 179) text = CString(std::string(text.GetString(), 179).c_str());
        if (!dialog(text)) return 1;
        // An interim value: the next GetDimensionLine measures it again from the points.
        m_Value = std::atof(text.GetString());
        p->SetExpression(text.GetString(), doc->GetParamOwner(p));
        return 0;
    }
    // A named local, so it lives until Edit returns, through the dialog and ApplyEdit3D.
    const CModalEditPrompt prompt(183);  // "Редактируйте, пожалуйста параметры."
    DimensEditDialog dialog = GetDimensEditDialog();
    if (!dialog) return 1;
    CString name, value;
    GetDialogTexts(name, value);
    if (!dialog(this, name, value)) return 1;
    return ApplyEdit3D(name, value);
}

int CDimens3D::ApplyEdit3D(const CString& name, const CString& value)
{
    CFigure* owner = GetFigure();
    CVexoDoc* doc = GetActiveDocumentForFigures();
    if (!owner || !doc) return 1;
    m_Value = doc->EvalExpression(value.GetString());
    CParametr* P = doc->GetParamById(owner->m_PartID, m_ParamId);
    // Clearing the name makes the comparison below succeed, so an empty name never creates a
    // parameter.
    if (name.IsEmpty()) m_Name.Empty();
    if (m_Name == name) {
        if (P) {
            CTableParams* table = doc->GetParamOwner(P);
            P->SetExpression(value.GetString(), table);
            // Marked before Recalculate runs, so that the table sees the change.
            P->m_Changed = 1;
            if (table) table->Recalculate();
        }
        m_Name = name;
        return 0;
    }
    // A new name makes a new parameter and moves the link to it; the old parameter is left
    // untouched.
    if (CParametr* made = doc->AddParam(name.GetString(), value.GetString(), owner, 0)) {
        RebindParameter(made->m_Id);
        m_Name = name;
    }
    return 0;
}

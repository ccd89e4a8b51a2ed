/*
 * Holds what the dimension kinds share: the binding to a name, the references, the drawing points,
 * the checks and the parameter edit. References are first read as points in the sketch's plane and
 * converted to the document's system for measuring and drawing. An empty m_Name makes a dimension
 * measure only; otherwise GetValue evaluates the name, and Check and MatchColour compare the
 * result with m_Value, so m_Value has to be measured first. An edit runs from Edit through
 * GetDialogTexts and the installed dialog to ApplyEdit, which changes parameters and binding,
 * re-solves the owner and rolls everything back if that fails.
 */
#include "sketch/dimens.h"

#include "curves/segments/linkline.h"
#include "document/command_protocol.h"
#include "document/figure.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "geometry/geomfunc.h"
#include "geometry/line2p.h"
#include "geometry/quadcell.h"
#include "geometry/systemcoord.h"
#include "geometry/textfunc.h"
#include "history/parametr.h"
#include "platform/archive.h"
#include "platform/messages.h"
#include "sketch/constraint_kinds.h"
#include "sketch/dimens_draw.h"
#include "sketch/linksketch.h"
#include "sketch/sketch_system.h"

#include <cmath>
#include <new>

IMPLEMENT_SERIAL(CDimens, CConstraint, VERSIONABLE_SCHEMA | 1)

namespace {
// Both stay null until the program installs a dialog; Edit then answers 1 and changes nothing.
DimensEditDialog g_EditDialog = nullptr;
DimensValueDialog g_ValueDialog = nullptr;
}  // namespace

void SetDimensEditDialog(DimensEditDialog dialog) { g_EditDialog = dialog; }
void SetDimensValueDialog(DimensValueDialog dialog) { g_ValueDialog = dialog; }
DimensEditDialog GetDimensEditDialog() { return g_EditDialog; }
DimensValueDialog GetDimensValueDialog() { return g_ValueDialog; }

// A new field has to be added here and in CopyDimens, and in both branches of Serialize if it is
// to be stored.
CDimens::CDimens(const CDimens& o)
    : CConstraint(o), m_Diameter(o.m_Diameter), m_Value(o.m_Value), m_Name(o.m_Name), m_BasePrim(o.m_BasePrim),
      m_Offset(o.m_Offset), m_P1(o.m_P1), m_P2(o.m_P2), m_P3(o.m_P3), m_P4(o.m_P4), m_Number(o.m_Number),
      m_Operation(o.m_Operation)
{
}

// The constructor of the chosen class sets m_Kind, so the switch only has to pick the class. The
// caller owns the result; null means an unsupported kind or no memory, and only the latter shows a
// message.
CDimens* CDimens::MakeLinear(short kind, const CSelectPrim& node, const char* name)
{
    CDimens* d = nullptr;
    switch (kind) {
    case CONSTR_X_CONST:
        d = new (std::nothrow) CDimensHor;
        break;
    case CONSTR_Y_CONST:
        d = new (std::nothrow) CDimensVert;
        break;
    case CONSTR_LENGTH_CONST:
        d = new (std::nothrow) CDimensPar;
        break;
    default:
        return nullptr;
    }
    if (!d) {
        ErrorBoxId(323);
        return nullptr;
    }
    d->m_Prim = node;
    // A null name becomes an empty one, which leaves the dimension unbound.
    d->m_Name = name ? name : "";
    return d;
}

void CDimens::Serialize(CArchive& ar)
{
    CConstraint::Serialize(ar);
    if (ar.IsStoring()) {
        // The order must match the reading line below and the records already stored. The four
        // drawing points are left out because they can be computed again from the references.
        ar << m_Value << m_Name << m_BasePrim << m_Offset << m_Diameter << m_Number << m_Operation << m_Spare;
        return;
    }
    ar >> m_Value >> m_Name >> m_BasePrim >> m_Offset >> m_Diameter >> m_Number >> m_Operation >> m_Spare;
}

CConstraint* CDimens::Clone() const
{
    // Copies as a plain CDimens, so a kind with its own class must override Clone or it would lose
    // its type and its extra fields.
    CDimens* copy = new (std::nothrow) CDimens(*this);
    if (!copy) ErrorBoxId(323);
    return copy;
}

void CDimens::CopyDimens(const CDimens& o)
{
    CopyFrom(o);
    m_Diameter = o.m_Diameter;
    m_Value = o.m_Value;
    m_Name = o.m_Name;
    m_BasePrim = o.m_BasePrim;
    m_Offset = o.m_Offset;
    m_P1 = o.m_P1;
    m_P2 = o.m_P2;
    m_P3 = o.m_P3;
    m_P4 = o.m_P4;
    m_Number = o.m_Number;
    m_Operation = o.m_Operation;
}

// While unbound, the dimension reports kind 0 and counts as updated and settled, so the solver has
// nothing to wait for. Code that needs the real kind in that state must read m_Kind itself.
short CDimens::GetKind() { return m_Name.IsEmpty() ? 0 : m_Kind; }
int CDimens::IsUpdated() { return m_Name.IsEmpty() ? 1 : Updated; }
int CDimens::IsSettled() { return m_Name.IsEmpty() ? 1 : CConstraint::IsSettled(); }
CSelectPrim CDimens::GetBasePrim() { return m_BasePrim; }

void CDimens::ReplaceFigure(DWORD oldId, const CPartID& oldPart, const CFigure* figure)
{
    if (!figure) return;
    // ID and part must both match, since the base may lie on another figure than the first
    // reference, which the base class handles.
    if (m_BasePrim.ID == oldId && m_BasePrim.PartID == oldPart) {
        m_BasePrim.ID = figure->m_ID;
        m_BasePrim.PartID = figure->m_PartID;
    }
    CConstraint::ReplaceFigure(oldId, oldPart, figure);
}

void CDimens::SetPartID(const CPartID& id)
{
    CConstraint::SetPartID(id);
    m_BasePrim.PartID = id;
}

int CDimens::PushPartLevel(WORD level)
{
    // A failure on the base stops here, before the first reference has been changed.
    if (m_BasePrim.PartID.PushLevel(level) != 0) return 1;
    return CConstraint::PushPartLevel(level);
}

int CDimens::GetTargetValue(double& value)
{
    value = GetValue();
    return 0;
}

double CDimens::GetValue() const
{
    // Unbound, the last measurement is also the required value. The same fallback serves when
    // there is no owner or no document to evaluate the name in.
    if (m_Name.IsEmpty()) return m_Value;
    const CFigure* owner = GetFigure();
    if (!owner) return m_Value;
    CVexoDoc* doc = const_cast<CFigure*>(owner)->GetDocument();
    // A figure that knows no document of its own is evaluated in the active one.
    if (!doc) doc = GetActiveDocumentForFigures();
    if (!doc) return m_Value;
    return doc->GetValueParam(owner->m_PartID, m_Name.GetString());
}

// ---- Points of the references ------------------------------------------------------------------

namespace {

bool NamesFigure(const CSelectPrim& prim, const CFigure* figure)
{
    return figure && prim.ID == figure->m_ID && prim.PartID == figure->m_PartID;
}

}  // namespace

int CDimens::PlanePointOfRef(const CSelectPrim& prim, CPoint3d& out) const
{
    // ID 0 stands for the origin of the plane and is answered before the sketch is looked up, so
    // it succeeds even without a sketch.
    if (prim.ID == 0) {
        out = CPoint3d();
        return 0;
    }
    CLinkOwner* sketch = GetSketch();
    if (!sketch) return 1;
    CFigure* figure = sketch->GetOwnerFigure();
    // Nodes of the own sketch are read straight from its links: SubIndex picks the link and Index
    // the node on it. References with other kinds, or to other figures, go through the document.
    if (NamesFigure(prim, figure) && (prim.Kind == 10 || prim.Kind == 30 || prim.Kind == 0)) {
        const CLinkLine* link = sketch->GetLinkById(prim.SubIndex);
        // Valid nodes run from 0 to m_num - 1; a reference to a node that no longer exists fails
        // instead of reading past the end.
        if (!link || prim.Index < 0 || prim.Index >= link->m_num) return 1;
        double s = 0.0, t = 0.0;
        sketch->PointTo2D(link->PointXYZ(prim.Index), s, t);
        out = CPoint3d(s, t, 0.0);
        return 0;
    }
    CVexoDoc* doc = GetActiveDocumentForFigures();
    CPoint3d p;
    // GetPointOfPrim is given a copy because it takes a non-const pointer.
    CSelectPrim copy = prim;
    if (!doc || doc->GetPointOfPrim(&copy, &p) != 0) return 1;
    out = DocToPlane(p);
    return 0;
}

int CDimens::EquationPoint(const CSelectPrim& prim, const CSketchSystem& system, SketchPoint& out) const
{
    if (prim.ID == 0) {
        out = SketchPoint::Fixed(0.0, 0.0);
        return 0;
    }
    CLinkOwner* sketch = GetSketch();
    // Node numbers mean something only within the system built for this very sketch.
    if (!sketch || sketch != system.m_Owner) return 1;
    if (NamesFigure(prim, sketch->GetOwnerFigure()) && (prim.Kind == 10 || prim.Kind == 30 || prim.Kind == 0)) {
        const int node = system.NodeOf(prim.SubIndex, prim.Index);
        // An own node unknown to the system is an error; treating it as fixed would pin a point
        // that belongs to the sketch.
        if (node < 0) return 1;
        out = SketchPoint::Node(node);
        return 0;
    }
    // A point of another figure stays where it is while the sketch solves.
    CPoint3d p;
    if (PlanePointOfRef(prim, p) != 0) return 1;
    out = SketchPoint::Fixed(p.x, p.y);
    return 0;
}

CPoint3d CDimens::PlaneToDoc(const CPoint3d& q) const
{
    // The way leads through world coordinates: out of the sketch's frame, then into the
    // document's. DocToPlane takes the same two steps in reverse, and both return the point
    // unchanged without a sketch.
    CLinkOwner* sketch = GetSketch();
    if (!sketch) return q;
    CSystemCoord frame, doc;
    sketch->GetOwnerFrame(frame);
    sketch->GetDocumentFrame(doc);
    CPoint3d p = q;
    p.ToWorld(frame);
    p.ToLocal(doc);
    return p;
}

CPoint3d CDimens::DocToPlane(const CPoint3d& p) const
{
    CLinkOwner* sketch = GetSketch();
    if (!sketch) return p;
    CSystemCoord frame, doc;
    sketch->GetOwnerFrame(frame);
    sketch->GetDocumentFrame(doc);
    CPoint3d q = p;
    q.ToWorld(doc);
    q.ToLocal(frame);
    return q;
}

void CDimens::PointsPlaneToDoc()
{
    for (CPoint3d* p : {&m_P1, &m_P2, &m_P3, &m_P4}) *p = PlaneToDoc(*p);
}

void CDimens::PointsDocToPlane()
{
    for (CPoint3d* p : {&m_P1, &m_P2, &m_P3, &m_P4}) *p = DocToPlane(*p);
}

int CDimens::GetBasePoint(CPoint3d& out) const
{
    // Needed because PlanePointOfRef accepts an empty reference without a sketch, and PlaneToDoc
    // would then pass the plane point off as a document point.
    if (!GetSketch()) return 1;
    CPoint3d q;
    if (PlanePointOfRef(m_BasePrim, q) != 0) return 1;
    out = PlaneToDoc(q);
    return 0;
}

int CDimens::GetMovedPoint(CPoint3d& out) const
{
    if (!GetSketch()) return 1;
    CPoint3d q;
    if (PlanePointOfRef(m_Prim, q) != 0) return 1;
    out = PlaneToDoc(q);
    return 0;
}

CConstraintMirror* CDimens::GetMirrorConstraint() const
{
    // Symmetry matters only if at least one reference has kind 1; otherwise the constraints are
    // not searched.
    if (m_Prim.Kind != 1 && m_BasePrim.Kind != 1) return nullptr;
    auto* sketch = dynamic_cast<CLinkSketch*>(GetSketch());
    if (!sketch) return nullptr;
    for (CConstraint* c : sketch->m_Constraints)
        if (c->m_Kind == CONSTR_MIRROR)
            if (auto* mirror = dynamic_cast<CConstraintMirror*>(c)) return mirror;
    return nullptr;
}

// ---- Checks ---------------------------------------------------------------------------------

int CDimens::Check(const CSystemCoord* /*frame*/)
{
    // Answers 0 when the value holds or nothing is bound, 1 when it cannot be measured and 2 when
    // it differs by more than the tolerance.
    if (m_Name.IsEmpty()) return 0;
    CPoint3d a, b;
    if (GetDimensionLine(a, b, 3.0) != 0) return 1;
    // Stored before GetValue is called, so if GetValue falls back to m_Value the comparison is of
    // the measurement with itself and passes.
    m_Value = a.DistanceTo(b);
    CFigure* owner = GetFigure();
    if (!owner) return 1;
    const double v = GetValue();
    // The sign of the required value is ignored: -25 is met by a measured 25.
    return g_ModellTolerance < std::fabs(std::fabs(v) - m_Value) ? 2 : 0;
}

COLORREF CDimens::MatchColour(double required, COLORREF unbound) const
{
    // An unbound dimension has nothing to match and keeps the colour the caller passed.
    if (m_Name.IsEmpty()) return unbound;
    return g_ModellTolerance < std::fabs(std::fabs(required) - m_Value) ? kRed : kGreen;
}

int CDimens::CheckMirrorSymmetry()
{
    // With kind 1 on both sides, both references are turned to kind 0 and the user is told; the
    // answer is still 1.
    if (m_Prim.Kind == 1 && m_BasePrim.Kind == 1) {
        m_Prim.Kind = 0;
        m_BasePrim.Kind = 0;
        InfoBoxId(428);
        return 1;
    }
    CConstraintMirror* mirror = GetMirrorConstraint();
    if (!mirror) return 0;
    CPoint3d base, moved, a, b;
    GetBasePoint(base);
    GetMovedPoint(moved);
    mirror->GetAxisLine(a, b);
    // Both points must be equally far from the axis: distances 12 and 12 pass, 12 and 10 are
    // refused with message 426.
    if (std::fabs(base.DistToLine(a, b) - moved.DistToLine(a, b)) < 1e-6) return 0;
    ErrorBoxId(426);
    return 1;
}

// ---- Transforms -------------------------------------------------------------------------------

void CDimens::ToWorldAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    for (CPoint3d* p : {&m_P1, &m_P2, &m_P3, &m_P4}) p->ToWorldAxes(o, X, Y, Z);
}

void CDimens::ToLocalAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    for (CPoint3d* p : {&m_P1, &m_P2, &m_P3, &m_P4}) p->ToLocalAxes(o, X, Y, Z);
}

void CDimens::Move(const CPoint3d& dir, double dist)
{
    for (CPoint3d* p : {&m_P1, &m_P2, &m_P3, &m_P4}) *p = *p + dir * dist;
}

void CDimens::ScalePoints(const CPoint3d& c, double kx, double ky, double kz)
{
    for (CPoint3d* p : {&m_P1, &m_P2, &m_P3, &m_P4}) p->ScaleAbout(c, kx, ky, kz);
}

void CDimens::RotatePoints(const CPoint3d& a, const CPoint3d& b, double angle)
{
    // An axis with practically coinciding ends has no direction to turn about, so the points stay
    // as they are.
    if (angle == 0.0 || a.DistanceTo(b) < 1e-12) return;
    // In a frame whose z axis is the rotation axis the turn is a plane one;
    // the kinds' own points go through the same frame (ToLocalAxes and
    // ToWorldAxes take them along).
    CPoint3d Z;
    UnitDirection(a, b, Z);
    CPoint3d X;
    if (Z.GetPerpendicular(X) != 0) return;
    const CPoint3d Y = Z.Cross(X);
    // The origin is put on the axis, so TurnLocal can turn about zero. All three calls are
    // virtual; a kind with further points must override them together.
    ToLocalAxes(a, X, Y, Z);
    TurnLocal(std::cos(angle), std::sin(angle));
    ToWorldAxes(a, X, Y, Z);
}

void CDimens::TurnLocal(double c, double s)
{
    // With a quarter turn, c = 0 and s = 1, the point (10, 0, z) goes to (0, 10, z); z lies along
    // the axis and does not change.
    for (CPoint3d* p : {&m_P1, &m_P2, &m_P3, &m_P4}) *p = CPoint3d(p->x * c - p->y * s, p->x * s + p->y * c, p->z);
}

// ---- Side, reversal ----------------------------------------------------------------------------

void CDimens::ToggleSide()
{
    m_Side = m_Side ? 0 : 1;
    if (CFigure* owner = GetFigure()) owner->UpdateByParams();
}

int CDimens::Reverse()
{
    CFigure* owner = GetFigure();
    if (!owner) return 1;
    // After the swap the base becomes the first reference, whose node the solver moves, so it has
    // to lie on the owner's sketch.
    if (!NamesFigure(m_BasePrim, owner)) {
        ErrorBox("It is Imposible!");
        return 1;
    }
    const CSelectPrim keep = m_Prim;
    m_Prim = m_BasePrim;
    m_BasePrim = keep;
    // The direction from base to measured point has turned round, so the side flag turns with it;
    // this call also re-solves the sketch.
    ToggleSide();
    return 0;
}

// ---- The base kind draws nothing -----------------------------------------------------------------

int CDimens::GetDimensionLine(CPoint3d& /*e1*/, CPoint3d& /*e2*/, double /*extension*/) { return 0; }
void CDimens::DragTo(const CPoint3d& /*from*/, const CPoint3d& /*to*/) {}
void CDimens::DrawLines3D(CView3d* /*view*/, COLORREF /*colour*/, CVexoDoc* /*doc*/, const CPartID& /*part*/) {}

// ---- Editing ---------------------------------------------------------------------------------------

void CDimens::GetDialogTexts(CString& name, CString& value) const
{
    // Cleared first, so that the early return without an owner leaves both texts empty.
    name.Empty();
    value.Empty();
    CFigure* owner = GetFigure();
    if (!owner) return;
    CVexoDoc* doc = owner->GetDocument();
    if (!doc) doc = GetActiveDocumentForFigures();
    // Three cases follow: a named parameter gives its name and expression, any other binding gives
    // its text as the value, and an unbound dimension gives its number. Only the first fills in
    // the name.
    CParametr* param = doc && !m_Name.IsEmpty() ? doc->GetParamByName(owner->m_PartID, m_Name.GetString()) : nullptr;
    if (param) {
        name = param->GetName();
        value = param->GetExpression();
        return;
    }
    // Bound to an expression of its own: the expression itself, so that OK
    // keeps it (its value alone would replace it).
    if (!m_Name.IsEmpty()) {
        value = m_Name;
        return;
    }
    // The number alone: the radius sign would not read back as a value.
    value = m_Kind == CONSTR_RAD ? CDimens::FormatValue(GetValue(), 0) : FormatValue(GetValue(), 0);
    value.Trim();
}

int CDimens::Edit()
{
    const CModalEditPrompt prompt(183);  // "Редактируйте, пожалуйста параметры."
    if (!g_EditDialog) return 1;
    CString name, value;
    GetDialogTexts(name, value);
    if (!g_EditDialog(this, name, value)) return 1;
    // Must stay the last step, because ApplyEdit may end with this object replaced.
    return ApplyEdit(name, value);
}

namespace {

// A parameter as it was before an edit changed or created it.
struct ParamBefore {
    CParametr* param = nullptr;
    CTableParams* table = nullptr;
    bool created = false;
    CString name, expression;
    double value = 0.0;
};

void Remember(std::vector<ParamBefore>& list, CParametr* p, CTableParams* table, bool created)
{
    if (!p) return;
    // The first record of a parameter wins; a later one would save values the edit has already
    // changed.
    for (const ParamBefore& b : list)
        if (b.param == p) return;
    ParamBefore b;
    b.param = p;
    b.table = table;
    b.created = created;
    b.name = p->m_Name;
    b.expression = p->m_Expression;
    b.value = p->m_Value;
    list.push_back(b);
}

void PutBack(std::vector<ParamBefore>& list)
{
    // Undone in reverse order, so the latest change goes first.
    for (size_t k = list.size(); k-- > 0;) {
        ParamBefore& b = list[k];
        if (b.created) {
            if (b.table)
                for (int i = 0; i < b.table->GetCount(); ++i)
                    if (b.table->m_Params[i] == b.param) {
                        // Taken out of the table before it is deleted, so the table never holds a
                        // dead pointer.
                        b.table->m_Params.RemoveAt(i);
                        delete b.param;
                        break;
                    }
            continue;
        }
        b.param->m_Name = b.name;
        b.param->m_Expression = b.expression;
        b.param->m_Value = b.value;
    }
    // Recalculated only when all old expressions are back, since parameters may depend on each
    // other. Parameters created by the edit are already deleted here, so b.param must not be used.
    for (const ParamBefore& b : list)
        if (b.table && !b.created) b.table->Recalculate();
}

}  // namespace

double CDimens::ValueOfText(const CString& text) const
{
    CFigure* owner = GetFigure();
    CVexoDoc* doc = owner ? owner->GetDocument() : nullptr;
    if (!doc) doc = GetActiveDocumentForFigures();
    // Zero makes ApplyEdit refuse the text, as it accepts only positive values for an unbound
    // dimension.
    if (!doc || !owner) return 0.0;
    return doc->GetValueParam(owner->m_PartID, text.GetString());
}

int CDimens::ApplyEdit(const CString& nameIn, const CString& valueIn)
{
    CFigure* owner = GetFigure();
    if (!owner) return 1;
    CVexoDoc* doc = owner->GetDocument();
    if (!doc) doc = GetActiveDocumentForFigures();
    if (!doc) return 1;
    CString N = nameIn, V = valueIn;
    N.Trim();
    V.Trim();
    const CString C = m_Name;
    // Without a name before or after, the text itself becomes the binding and must give a positive
    // value. The negated test also turns away a NaN.
    if (N.IsEmpty() && C.IsEmpty()) {
        const double v = ValueOfText(V);
        if (!(v > 0.0)) {
            ErrorBox("val<=0");
            return 1;
        }
        // An unchanged number is no edit: the dimension stays unbound and no undo step is written.
        if (v == GetValue()) return 1;
    }
    // The same expression again changes nothing. An emptied text does get past this test and
    // unbinds the dimension.
    if (N.IsEmpty() && !C.IsEmpty() && V == C) return 1;

    // Recorded before the first change and after the tests for no change, because the failure path
    // below undoes exactly this step.
    doc->WriteUndo(owner, 0);
    std::vector<ParamBefore> before;
    // R is what the dimension gets bound to: the parameter's name if one was given, else the value
    // text. Name "L" with value "2*w" binds to L, while no name with "2*w" binds to the
    // expression.
    CString R = V;
    if (!N.IsEmpty()) {
        CTableParams* table = doc->GetParamTable(owner->m_PartID);
        CParametr* existing = table ? table->FindParam(N.GetString()) : nullptr;
        // Has to come before AddParam, which may already change an existing parameter.
        Remember(before, existing, table, false);
        CParametr* made = doc->AddParam(N.GetString(), V.GetString(), owner, 0);
        if (made && !existing) Remember(before, made, table, true);
        if (CParametr* p = doc->GetParamByName(owner->m_PartID, N.GetString())) {
            CTableParams* holder = doc->GetParamOwner(p);
            // Does nothing if the parameter is already listed, so one just created keeps its
            // created mark and is deleted on rollback rather than restored.
            Remember(before, p, holder, false);
            p->SetName(N.GetString());
            p->SetExpression(V.GetString(), holder);
            // Parameters built on this one follow it.
            if (holder) holder->Recalculate();
        }
        R = N;
    }
    // Set before the update, so that the solve already reads the new binding.
    m_Name = R;
    if (owner->UpdateByParams() != 0) {
        ErrorBoxId(422);
        // The parameters go back first, so the restored sketch meets them with their old values.
        PutBack(before);
        // The step recorded above puts the sketch back as it was; this
        // dimension goes with the failed sketch.
        if (CUndoRedo* undo = doc->GetUndo()) undo->Undo();
        // After the undo only locals may be used; members may belong to a deleted object.
        return 1;
    }
    return 0;
}

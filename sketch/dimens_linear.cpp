// The horizontal, vertical and aligned driving dimensions.
#include "curves/segments/arc.h"
#include "curves/segments/linkline.h"
#include "document/figure.h"
#include "document/vexodoc.h"
#include "geometry/geomfunc.h"
#include "geometry/line2p.h"
#include "geometry/quadcell.h"
#include "geometry/systemcoord.h"
#include "platform/messages.h"
#include "sketch/constraint_kinds.h"
#include "sketch/dimens.h"
#include "sketch/dimens_draw.h"
#include "sketch/sketch_system.h"

#include <GL/gl.h>

#include <cmath>
#include <new>

IMPLEMENT_DYNAMIC(CDimensLinear, CDimens)
IMPLEMENT_SERIAL(CDimensHor, CDimensLinear, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CDimensVert, CDimensLinear, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CDimensPar, CDimensLinear, VERSIONABLE_SCHEMA | 1)

namespace {

// Copies by the static type T, which is why each class has its own Clone: an inherited one would
// slice the copy. The caller owns the result, which is null, after message 323, when memory runs
// out.
template <class T>
CConstraint* CloneOf(const T& d)
{
    T* copy = new (std::nothrow) T(d);
    if (!copy) ErrorBoxId(323);
    return copy;
}

// Must run before Measure, which picks the axis by m_Kind and resolves both references.
void SetUp(CDimens& d, short kind, const CSelectPrim& base, const CSelectPrim& node)
{
    d.m_Kind = kind;
    d.m_BasePrim = base;
    d.m_Prim = node;
}

}  // namespace

CDimensHor::CDimensHor(const CSelectPrim& base, const CSelectPrim& node)
{
    SetUp(*this, CONSTR_X_CONST, base, node);
    Measure();
}

CDimensVert::CDimensVert(const CSelectPrim& base, const CSelectPrim& node)
{
    SetUp(*this, CONSTR_Y_CONST, base, node);
    Measure();
}

CDimensPar::CDimensPar(const CSelectPrim& base, const CSelectPrim& node)
{
    SetUp(*this, CONSTR_LENGTH_CONST, base, node);
    Measure();
}

CConstraint* CDimensLinear::Clone() const { return CloneOf(*this); }
CConstraint* CDimensHor::Clone() const { return CloneOf(*this); }
CConstraint* CDimensVert::Clone() const { return CloneOf(*this); }
CConstraint* CDimensPar::Clone() const { return CloneOf(*this); }

// Takes side, value and offset from the points as they stand. In the horizontal kind, base x 10
// and node x 4 give m_Side 1 and m_Value 6, from which TargetAlong gets back 10 - 6 = 4.
// Coincident ends have no line: message 372 appears, and m_Value and m_Offset keep what they had.
void CDimensLinear::Measure()
{
    CPoint3d base, node;
    if (GetBasePoint(m_P1) != 0 || GetMovedPoint(m_P2) != 0 || PlanePointOfRef(m_BasePrim, base) != 0 ||
        PlanePointOfRef(m_Prim, node) != 0) {
        ErrorBoxId(371);
        return;
    }
    // The side the node lies on, seen in the sketch's plane.
    m_Side = m_Kind == CONSTR_Y_CONST ? (node.y < base.y ? 1 : 0) : (node.x < base.x ? 1 : 0);
    CPoint3d e1, e2;
    if (GetDimensionLine(e1, e2, 2.0) != 0) {
        ErrorBoxId(372);
        return;
    }
    m_Value = e1.DistanceTo(e2);
    m_Offset = 2.0;
}

// ---- Solving ------------------------------------------------------------------------------------

int CDimensLinear::TargetAlong(int axis, double current, double& value)
{
    if (!GetFigure()) return 1;
    CPoint3d base;
    if (PlanePointOfRef(m_BasePrim, base) != 0) return 1;
    const double v = GetValue();
    if (CConstraintMirror* mirror = GetMirrorConstraint()) {
        // A node whose image is measured keeps its side of the axis at half
        // the dimension from it.
        double a = 0.0;
        const int r = axis == 0 ? mirror->GetTargetX(a, nullptr) : mirror->GetTargetY(a, nullptr);
        if (r != 0) a = 1.0;
        // With the axis at 10 and a value of 6, a node at 4 goes to 7 and one at 12 to 13; a node
        // exactly on the axis takes the upper side.
        value = a > current ? a - v / 2.0 : a + v / 2.0;
        return 0;
    }
    const double b = axis == 0 ? base.x : base.y;
    value = m_Side ? b - v : b + v;
    return 0;
}

int CDimensLinear::GetTargetX(double& value, const CSystemCoord* frame)
{
    if (m_Kind != CONSTR_X_CONST) return CConstraint::GetTargetX(value, frame);
    // The same variable goes in as the present coordinate and comes back as the target; this works
    // because current is passed by value.
    return TargetAlong(0, value, value);
}

int CDimensLinear::GetTargetY(double& value, const CSystemCoord* frame)
{
    if (m_Kind != CONSTR_Y_CONST) return CConstraint::GetTargetY(value, frame);
    return TargetAlong(1, value, value);
}

int CDimensLinear::GetTargetValue(double& value)
{
    if (m_Kind != CONSTR_LENGTH_CONST) return CConstraint::GetTargetValue(value);
    value = 0.0;
    CPoint3d base;
    if (GetBasePoint(base) != 0) return 1;
    value = GetValue();
    return 0;
}

int CDimensLinear::RelinkElement()
{
    if (m_Kind == CONSTR_Y_CONST) return CConstraint::RelinkElement();
    CLinkLine* link = GetElement();
    CLinkOwner* sketch = GetSketch();
    if (!link || !sketch) return 1;
    CSystemCoord doc;
    sketch->GetDocumentFrame(doc);
    return link->LinkToNext(&doc);
}

int CDimensLinear::GetLocusLine(LINE_2P& out, const CSystemCoord* frame)
{
    if (m_Kind == CONSTR_LENGTH_CONST) {
        CPoint3d base, node;
        if (PlanePointOfRef(m_BasePrim, base) != 0 || PlanePointOfRef(m_Prim, node) != 0) return 1;
        CPoint3d u;
        // The points at the wanted distance form a circle about the base; its tangent in the
        // present direction stands in for it. Base (0,0), node (3,4) and value 10 give the target
        // (6,8) and a line through it at right angles to the base-node direction.
        UnitDirection(base, node, u);
        const CPoint3d target = base + u * GetValue();
        LINE_2P along;
        along.Set(base, node);
        along.Perpendicular(target, out);
        return 0;
    }
    CPoint3d node;
    if (PlanePointOfRef(m_Prim, node) != 0) return 1;
    // t starts as the node's own coordinate because a mirrored dimension chooses its side of the
    // axis from it.
    double t = m_Kind == CONSTR_X_CONST ? node.x : node.y;
    if ((m_Kind == CONSTR_X_CONST ? GetTargetX(t, frame) : GetTargetY(t, frame)) != 0) return 1;
    if (m_Kind == CONSTR_X_CONST)
        out.Set(CPoint3d(t, 0.0, 0.0), CPoint3d(t, 100.0, 0.0));
    else
        out.Set(CPoint3d(0.0, t, 0.0), CPoint3d(100.0, t, 0.0));
    return 0;
}

int CDimensLinear::Enforce(const CSystemCoord* frame)
{
    // Without a name the dimension only measures, so it moves nothing here and counts as met.
    if (m_Name.IsEmpty()) return 0;
    CLinkLine* link = GetElement();
    if (!link || m_Prim.Index < 0 || m_Prim.Index >= link->m_num) return 1;
    if (m_Kind == CONSTR_LENGTH_CONST) {
        CPoint3d base, node;
        if (PlanePointOfRef(m_BasePrim, base) != 0 || PlanePointOfRef(m_Prim, node) != 0) return 1;
        CPoint3d u;
        UnitDirection(base, node, u);
        return link->SetPoint(m_Prim.Index, base + u * GetValue(), 1);
    }
    CPoint3d p = link->PointXYZ(m_Prim.Index);
    double t = m_Kind == CONSTR_X_CONST ? p.x : p.y;
    if ((m_Kind == CONSTR_X_CONST ? GetTargetX(t, frame) : GetTargetY(t, frame)) != 0) return 1;
    // An arc gets the line at t as the target for its node instead of having one coordinate
    // overwritten; the 1000 only gives the line its direction.
    if (auto* arc = dynamic_cast<CArc*>(link)) {
        LINE_2P line;
        if (m_Kind == CONSTR_X_CONST)
            line.Set(CPoint3d(t, 0.0, 0.0), CPoint3d(t, 1000.0, 0.0));
        else
            line.Set(CPoint3d(0.0, t, 0.0), CPoint3d(1000.0, t, 0.0));
        return arc->SnapPointToCrossing(m_Prim.Index, line);
    }
    (m_Kind == CONSTR_X_CONST ? p.x : p.y) = t;
    return link->SetPoint(m_Prim.Index, p, 1);
}

int CDimensLinear::AddEquations(CSketchSystem& system)
{
    // Contributes nothing yet succeeds: a non-zero return would make BuildSystem fail and leave
    // the whole sketch to the passes of SolveInTurn.
    if (m_Name.IsEmpty()) return 0;
    // A dimension measured to a mirrored image keeps its node at half the
    // value from the axis: a rule of its own, not one of these equations.
    if (GetMirrorConstraint()) return 1;
    SketchPoint base, node;
    if (EquationPoint(m_BasePrim, system, base) != 0 || EquationPoint(m_Prim, system, node) != 0) return 1;
    if (node.node < 0) return 1;
    const double v = GetValue();
    switch (m_Kind) {
    case CONSTR_X_CONST:
        // The offset is signed, so the node keeps its side: m_Side 1 and a value of 6 put it at
        // base - 6. A distance has no sign, hence the fabs in the aligned case.
        system.AddOffset(0, base, node, m_Side ? -v : v);
        return 0;
    case CONSTR_Y_CONST:
        system.AddOffset(1, base, node, m_Side ? -v : v);
        return 0;
    case CONSTR_LENGTH_CONST:
        system.AddDistance(base, node, std::fabs(v));
        return 0;
    default:
        return 1;
    }
}

// Result 0 means met, 2 that another pass may still help and 1 that SolveInTurn gives up. m_Value
// is refreshed on the way, also when the result is 2; an unnamed dimension returns before that.
int CDimensLinear::Check(const CSystemCoord* /*frame*/)
{
    if (m_Name.IsEmpty()) return 0;
    // Measured from the two points rather than along the drawn line: a
    // dimension of 0 that holds has no line to draw and is still met.
    CPoint3d base, node;
    if (PlanePointOfRef(m_BasePrim, base) != 0 || PlanePointOfRef(m_Prim, node) != 0) return 1;
    switch (m_Kind) {
    case CONSTR_X_CONST:
        m_Value = std::fabs(node.x - base.x);
        break;
    case CONSTR_Y_CONST:
        m_Value = std::fabs(node.y - base.y);
        break;
    default:
        m_Value = CPoint3d(node.x, node.y, 0.0).DistanceTo(CPoint3d(base.x, base.y, 0.0));
        break;
    }
    if (!GetFigure()) return 1;
    return g_ModellTolerance < std::fabs(std::fabs(GetValue()) - m_Value) ? 2 : 0;
}

// ---- The dimension line --------------------------------------------------------------------------

int CDimensLinear::GetDimensionLine(CPoint3d& e1, CPoint3d& e2, double extension)
{
    if (GetBasePoint(m_P1) != 0 || GetMovedPoint(m_P2) != 0) return 1;
    if (!GetSketch()) return 1;
    // From here m_P1 and m_P2 are in plane coordinates, so every later return has to go through
    // PointsPlaneToDoc first; a missed one would leave the members in the wrong frame for drawing.
    PointsDocToPlane();
    const CPoint3d P1 = m_P1, P2 = m_P2;
    CPoint3d a(P1.x, P1.y, 0.0), b;
    switch (m_Kind) {
    case CONSTR_X_CONST:
        b = CPoint3d(P2.x, P1.y, 0.0);
        break;
    case CONSTR_Y_CONST:
        b = CPoint3d(P1.x, P2.y, 0.0);
        break;
    default:
        b = CPoint3d(P2.x, P2.y, 0.0);
        break;
    }
    LINE_2P line;
    if (a.DistanceTo(b) < 1e-6 || line.SetLine(a, b) != 0) {
        PointsPlaneToDoc();
        return 1;
    }
    double d = m_Offset;
    // The left normal turns round when the node passes to the other side of the base; turning d
    // with it keeps the line on its side. A positive offset thus lies above a horizontal dimension
    // and to the left of a vertical one, which DragTo relies on.
    if (m_Kind == CONSTR_Y_CONST ? P2.y < P1.y : P2.x < P1.x) d = -d;
    // Both ends move by d along the line's left normal.
    CPoint3d E1(a.x + line.a * d, a.y + line.b * d, P1.z);
    CPoint3d E2(b.x + line.a * d, b.y + line.b * d, P2.z);
    CPoint3d u1, u2;
    const bool atStart = UnitDirection(P1, E1, u1) < 1e-9;
    const bool atEnd = UnitDirection(P2, E2, u2) < 1e-9;
    // An end lying on its own point gives no direction, so it borrows the other's. In the
    // horizontal kind P1 (0,0), P2 (10,5) and offset 5 put E2 on P2, and u2 becomes (0,1).
    if (atStart) u1 = atEnd ? CPoint3d(0.0, 1.0, 0.0) : u2;
    if (atEnd) u2 = atStart ? CPoint3d(0.0, 1.0, 0.0) : u1;
    m_P3 = E1 + u1 * extension;
    m_P4 = E2 + u2 * extension;
    e1 = PlaneToDoc(E1);
    e2 = PlaneToDoc(E2);
    PointsPlaneToDoc();
    return 0;
}

void CDimensLinear::DragTo(const CPoint3d& from, const CPoint3d& to)
{
    switch (m_Kind) {
    case CONSTR_X_CONST:
        m_Offset += to.y - from.y;
        return;
    case CONSTR_Y_CONST:
        m_Offset += from.x - to.x;
        return;
    default:
        break;
    }
    CPoint3d e1, e2;
    if (GetDimensionLine(e1, e2, 2.0) != 0) return;
    CPoint3d r;
    UnitDirection(e1, e2, r);
    // theta is the slope of the line folded into -90 to 90 degrees, matching the sign change of d
    // in GetDimensionLine. The drag counts by its part along the normal (-sin, cos): on a line at
    // 45 degrees, a move of (-1,1) adds 1.41.
    double theta = 0.0;
    if (e2.x >= e1.x) {
        theta = std::acos(std::clamp(r.x, -1.0, 1.0));
        if (e1.y > e2.y) theta = -theta;
    } else {
        theta = std::acos(std::clamp(-r.x, -1.0, 1.0));
        if (e1.y < e2.y) theta = -theta;
    }
    m_Offset += std::sin(theta) * (from.x - to.x) + std::cos(theta) * (to.y - from.y);
}

void CDimensLinear::DrawLines3D(CView3d* view, COLORREF colour, CVexoDoc* /*doc*/, const CPartID& /*part*/)
{
    CPoint3d e1, e2;
    if (GetDimensionLine(e1, e2, GetArrowSize(view)) != 0) return;
    glDisable(GL_LIGHTING);
    SetDimensColour(colour);
    DrawDimensSegment(e1, e2);
    DrawDimensArrow(view, e1, e2, colour);
    // The base end shows in the complementary colour (the aligned kind only
    // while it drives).
    const bool mark = m_Kind != CONSTR_LENGTH_CONST || !m_Name.IsEmpty();
    DrawDimensArrow(view, e2, e1, mark ? (~colour & 0xFFFFFF) : colour);
    SetDimensColour(colour);
    DrawDimensSegment(m_P1, m_P3);
    DrawDimensSegment(m_P2, m_P4);
    // DrawTextGDI centres the label with this length and compares it with the wanted value.
    m_Value = e1.DistanceTo(e2);
    glEnable(GL_LIGHTING);
}

/*
 * Lays out, drags and draws dimensions that measure a straight distance. Each layout resolves the
 * two stored picks through the document and yields the measured points P2 and P3, the dimension
 * line P0-P1 shifted by the signed m_Offset, the extension ends P4 and P5, and the value.
 * Constructors check their picks before Place stores them. Dragging the line changes the offset,
 * rebuilds, then puts the text P6 back at its old distance and direction from P0. Drawing rebuilds
 * first too, because the extension overshoot depends on the zoom.
 */
#include "annotation/dim_linear.h"

#include "annotation/dim_draw.h"
#include "document/plan_canvas.h"
#include "document/vexodoc.h"
#include "geometry/geomfunc.h"
#include "geometry/line2p.h"
#include "platform/messages.h"
#include "platform/resources.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <utility>

// The runtime class chain names CDimension as parent, since CDimensionLinear has no serial
// declaration. MFC writes the class name into the archive, so renaming one of these classes makes
// earlier files unreadable.
IMPLEMENT_SERIAL(CDimensionHor, CDimension, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CDimensionVert, CDimension, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CDimensionPar, CDimension, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CDimensionOrth, CDimension, VERSIONABLE_SCHEMA | 1)

namespace {

// The extension line's direction from a measured point to its end of the
// dimension line; a point on the line takes the other one's direction.
void ExtensionDirections(const CPoint3d* P, CPoint3d& e1, CPoint3d& e2)
{
    // A zero distance means the measured point already lies at its end of the dimension line. The
    // first end is settled before the second: when both distances are zero, e1 becomes (0, 1, 0)
    // and e2 then copies it.
    const double l1 = UnitDirection(P[2], P[0], e1);
    const double l2 = UnitDirection(P[3], P[1], e2);
    if (l1 == 0.0) e1 = l2 == 0.0 ? CPoint3d(0, 1, 0) : e2;
    if (l2 == 0.0) e2 = e1;
}

}  // namespace

// MakeCopy lets this one body build the concrete kind; it allocates with nothrow new, so a failure
// arrives here as null.
CFigure* CDimensionLinear::Clone(BOOL keepId)
{
    CDimensionLinear* copy = MakeCopy();
    if (!copy) {
        ErrorBoxId(323);
        return nullptr;
    }
    copy->TakeCloneIdentity(*this, keepId);
    return copy;
}

// Needs P0 to P3 final. With P2 at (0, 0), P0 at (0, 10) and an overshoot of 2, P4 lands at (0,
// 12).
void CDimensionLinear::FinishLayout(double overshoot)
{
    CPoint3d e1, e2;
    ExtensionDirections(m_P, e1, e2);
    m_P[4] = m_P[0] + e1 * overshoot;
    m_P[5] = m_P[1] + e2 * overshoot;
    m_Value = m_P[0].DistanceTo(m_P[1]);
}

int CDimensionLinear::Place(const CSelectPrim& r1, const CSelectPrim& r2, double overshoot)
{
    // The picks are stored before Rebuild because Layout resolves its points from m_Ref1 and
    // m_Ref2. The text is centred afterwards, once P0 and P1 exist.
    m_Ref1 = r1;
    m_Ref2 = r2;
    m_Value = 0.0;
    if (Rebuild(overshoot) != 0) return 1;
    m_P[6] = (m_P[0] + m_P[1]) * 0.5;
    return 0;
}

int CDimensionLinear::LayAlong(const CPoint3d& p2, const CPoint3d& p3, double overshoot, bool flatten)
{
    CPoint3d a = p2, b = p3;
    if (flatten) a.z = b.z = 0.0;
    double na, nb, nc;
    if (LineEquation2d(a.x, a.y, b.x, b.y, na, nb, nc) != 0) return 1;
    // Notes the text's place on the old line, so it must precede the changes to m_P; the call with
    // 0 below applies it to the new line. Both use one state shared by all dimensions, so no other
    // layout may come between them.
    KeepTextPosition(1);
    // m_Offset keeps its sign; only this local copy turns when the second point lies left of the
    // first.
    const double g = b.x < a.x ? -m_Offset : m_Offset;
    m_P[2] = a;
    m_P[3] = b;
    m_P[0] = a + CPoint3d(na, nb, 0.0) * g;
    m_P[1] = b + CPoint3d(na, nb, 0.0) * g;
    FinishLayout(overshoot);
    KeepTextPosition(0);
    return 0;
}

void CDimensionLinear::DragAcross(const CPoint3d& from, const CPoint3d& to, int slide)
{
    if (slide == 1) {
        DragText(from, to);
        return;
    }
    CPoint3d u;
    const double t = UnitDirection(m_P[0], m_P[6], u);
    CPoint3d d;
    UnitDirection(m_P[0], m_P[1], d);
    // Rounding can push a unit component just past 1, where acos would give NaN.
    const double cx = std::clamp(d.x, -1.0, 1.0);
    double theta;
    // The angle is folded into -90 to 90 degrees, as if the line ran left to right, so swapping
    // the ends of a slanting line leaves the sense of the drag unchanged.
    if (m_P[1].x >= m_P[0].x) {
        theta = std::acos(cx);
        if (m_P[0].y > m_P[1].y) theta = -theta;
    } else {
        theta = std::acos(-cx);
        if (m_P[0].y < m_P[1].y) theta = -theta;
    }
    // Adds the motion's part along the normal (-sin, cos). On a level line a move of (5, 3) adds
    // 3; on one rising at 45 degrees a move of (0, 10) adds about 7.07.
    m_Offset += std::sin(theta) * (from.x - to.x) + std::cos(theta) * (to.y - from.y);
    if (Rebuild(2.0) != 0) return;
    m_P[6] = m_P[0] + u * t;
}

void CDimensionLinear::Draw2D(CView2d* view, CDC* dc, double x0, double y0, double k, double k2)
{
    std::unique_ptr<CPlanCanvas> canvas = OpenPlanCanvas(dc);
    if (!canvas || !(k > 0.0)) return;
    if (Rebuild(GetArrowLength2D(k)) != 0) return;
    const COLORREF colour = (m_Flags & FIG_HIGHLIGHTED) ? RGB(255, 0, 0) : RGB(0, 0, 0);
    canvas->SelectPen(0, 0, colour, false);
    CPoint3d dir;
    UnitDirection(m_P[0], m_P[1], dir);
    DrawText2D(*canvas, view, x0, y0, k, k2, dir, colour);
    const auto dev = [&](const CPoint3d& p) {
        return CPoint(PlanDeviceCoord((x0 + p.x) * k), PlanDeviceCoord((y0 + p.y) * k));
    };
    const CPoint line[2] = {dev(m_P[0]), dev(m_P[1])};
    canvas->Polyline(line, 2);
    // The head sits at the second point passed, so arrow kind 1 goes to P1 here and to P0 in the
    // other branch.
    if (FirstArrowAtEnd()) {
        DrawArrow2D(*canvas, view, x0, y0, k, m_P[0], m_P[1], m_Arrow1, true);
        DrawArrow2D(*canvas, view, x0, y0, k, m_P[1], m_P[0], m_Arrow2, true);
    } else {
        DrawArrow2D(*canvas, view, x0, y0, k, m_P[1], m_P[0], m_Arrow1, true);
        DrawArrow2D(*canvas, view, x0, y0, k, m_P[0], m_P[1], m_Arrow2, true);
    }
    const CPoint ext1[2] = {dev(m_P[2]), dev(m_P[4])};
    const CPoint ext2[2] = {dev(m_P[3]), dev(m_P[5])};
    canvas->Polyline(ext1, 2);
    canvas->Polyline(ext2, 2);
}

// ---- Horizontal and vertical ----------------------------------------------

namespace {

// Lays out a horizontal (vertical false) or vertical dimension in the
// document's current coordinate system.
int LayAxis(CDimension& d, bool vertical, double overshoot, double& value)
{
    CVexoDoc* doc = d.GetDocument();
    if (!doc) return 1;
    CPoint3d p2, p3;
    if (doc->GetPointOfPrim(&d.m_Ref1, &p2) != 0 || doc->GetPointOfPrim(&d.m_Ref2, &p3) != 0) return 1;
    CPoint3d o, X, Y, Z;
    doc->GetSystemCoordAxes(o, X, Y, Z);
    CPoint3d P[7];
    // All seven points go into the document's axes, since the text's distance and direction from
    // P0 must be taken there before P0 moves.
    for (int i = 0; i < 7; ++i) {
        P[i] = d.m_P[i];
        P[i].ToLocalAxes(o, X, Y, Z);
    }
    p2.ToLocalAxes(o, X, Y, Z);
    p3.ToLocalAxes(o, X, Y, Z);
    p2.z = p3.z = 0.0;
    CPoint3d u;
    const double t = UnitDirection(P[0], P[6], u);
    CPoint3d a, b;
    double g = d.m_Offset;
    // The base line runs through the second point, and the offset counts from there. For a
    // horizontal dimension of (0, 0) and (30, 20), a is (0, 20), b is (30, 20), and the value is
    // 30 whatever the difference in height.
    if (!vertical) {
        if (p3.x < p2.x) g = -g;
        a = CPoint3d(p2.x, p3.y, 0.0);
        b = CPoint3d(p3.x, p3.y, 0.0);
    } else {
        if (p3.y < p2.y) g = -g;
        a = CPoint3d(p3.x, p2.y, 0.0);
        b = CPoint3d(p3.x, p3.y, 0.0);
    }
    double na, nb, nc;
    // This is the last failure return; value and d.m_P are written only after it, so a failed
    // layout leaves the old points standing.
    if (LineEquation2d(a.x, a.y, b.x, b.y, na, nb, nc) != 0) return 1;
    P[2] = p2;
    P[3] = p3;
    P[0] = a + CPoint3d(na, nb, 0.0) * g;
    P[1] = b + CPoint3d(na, nb, 0.0) * g;
    P[0].z = p2.z;
    P[1].z = p3.z;
    CPoint3d e1, e2;
    ExtensionDirections(P, e1, e2);
    P[4] = P[0] + e1 * overshoot;
    P[5] = P[1] + e2 * overshoot;
    value = P[0].DistanceTo(P[1]);
    P[6] = P[0] + u * t;
    for (int i = 0; i < 7; ++i) {
        P[i].ToWorldAxes(o, X, Y, Z);
        d.m_P[i] = P[i];
    }
    return 0;
}

// The placing constructors' order: the pick nearer to c along the axis the
// dimension line stands on becomes the second.
void OrderByCursor(CDimension& d, CSelectPrim& r1, CSelectPrim& r2, const CPoint3d& c, bool vertical)
{
    CVexoDoc* doc = d.GetDocument();
    CPoint3d p2, p3;
    if (!doc || doc->GetPointOfPrim(&r1, &p2) != 0 || doc->GetPointOfPrim(&r2, &p3) != 0) return;
    // LayAxis counts the offset from the second point, hence the near pick goes there. With c.y at
    // 50 and the picks at y 40 and 0, the distances are 10 and 50 and the picks swap; equal
    // distances keep the given order.
    const double n3 = vertical ? std::fabs(c.x - p3.x) : std::fabs(c.y - p3.y);
    const double n2 = vertical ? std::fabs(c.x - p2.x) : std::fabs(c.y - p2.y);
    if (n3 > n2) std::swap(r1, r2);
}

// The document is used unchecked, so callers test GetDocument first.
bool BothResolve(CDimension& d, const CSelectPrim& r1, const CSelectPrim& r2)
{
    CVexoDoc* doc = d.GetDocument();
    CPoint3d p;
    if (doc->GetPointOfPrim(&r1, &p) != 0 || doc->GetPointOfPrim(&r2, &p) != 0) {
        ErrorBoxId(371);
        return false;
    }
    return true;
}

// Horizontal and vertical drags: a motion along the line slides a text
// already slid, any other moves the line.
template <class D>
void AxisDrag(D& d, const CPoint3d& from, const CPoint3d& to, int slide, bool vertical)
{
    const double ax = std::fabs(to.x - from.x), ay = std::fabs(to.y - from.y);
    const bool along = vertical ? ay > ax : ay < ax;
    if (slide == 1 || (d.m_TextMode == 2 && along)) {
        d.DragText(from, to);
        return;
    }
    CPoint3d u;
    const double t = UnitDirection(d.m_P[0], d.m_P[6], u);
    // Leftward motion counts as positive for a vertical line, as in DragAcross at 90 degrees:
    // going from x 10 to x 4 adds 6.
    d.m_Offset += vertical ? from.x - to.x : to.y - from.y;
    if (d.Rebuild(2.0) != 0) return;
    d.m_P[6] = d.m_P[0] + u * t;
}

}  // namespace

CDimensionHor::CDimensionHor(const CSelectPrim& r1, const CSelectPrim& r2)
{
    if (!GetDocument() || !BothResolve(*this, r1, r2)) return;
    Place(r1, r2, 0.5);
}

CDimensionHor::CDimensionHor(const CSelectPrim& r1, const CSelectPrim& r2, const CPoint3d& c)
{
    if (!GetDocument() || !BothResolve(*this, r1, r2)) return;
    CSelectPrim a = r1, b = r2;
    OrderByCursor(*this, a, b, c, false);
    if (Place(a, b, 0.5) != 0) ErrorBoxId(372);
}

int CDimensionHor::Layout(double overshoot) { return LayAxis(*this, false, overshoot, m_Value); }

void CDimensionHor::Drag(const CPoint3d& from, const CPoint3d& to, int slide)
{
    AxisDrag(*this, from, to, slide, false);
}

int CDimensionHor::CopyFrom(const CFigure* src) { return DimensionCopyCheck<CDimensionHor>(src); }

void CDimensionHor::WriteHeader(std::FILE* file)
{
    std::fprintf(file, "%s.\n", LoadResString(351).GetString());
    CFigure::WriteHeader(file);
}

CDimensionVert::CDimensionVert(const CSelectPrim& r1, const CSelectPrim& r2)
{
    if (!GetDocument() || !BothResolve(*this, r1, r2)) return;
    Place(r1, r2, 2.0);
}

CDimensionVert::CDimensionVert(const CSelectPrim& r1, const CSelectPrim& r2, const CPoint3d& c)
{
    if (!GetDocument() || !BothResolve(*this, r1, r2)) return;
    CSelectPrim a = r1, b = r2;
    OrderByCursor(*this, a, b, c, true);
    if (Place(a, b, 2.0) != 0) ErrorBoxId(372);
}

int CDimensionVert::Layout(double overshoot) { return LayAxis(*this, true, overshoot, m_Value); }

void CDimensionVert::Drag(const CPoint3d& from, const CPoint3d& to, int slide)
{
    AxisDrag(*this, from, to, slide, true);
}

int CDimensionVert::CopyFrom(const CFigure* src) { return DimensionCopyCheck<CDimensionVert>(src); }

void CDimensionVert::WriteHeader(std::FILE* file)
{
    std::fprintf(file, "%s.\n", LoadResString(355).GetString());
    CFigure::WriteHeader(file);
}

// ---- Aligned and perpendicular --------------------------------------------

CDimensionPar::CDimensionPar(const CSelectPrim& r1, const CSelectPrim& r2)
{
    if (!GetDocument() || !BothResolve(*this, r1, r2)) return;
    if (Place(r1, r2, 2.0) != 0) ErrorBoxId(372);
}

int CDimensionPar::Layout(double overshoot)
{
    CVexoDoc* doc = GetDocument();
    if (!doc) return 1;
    CPoint3d p2, p3;
    if (doc->GetPointOfPrim(&m_Ref1, &p2) != 0 || doc->GetPointOfPrim(&m_Ref2, &p3) != 0) return 1;
    // Flattening makes the value a plan distance: (0, 0, 0) and (3, 4, 12) measure 5, not 13.
    return LayAlong(p2, p3, overshoot, true);
}

int CDimensionPar::CopyFrom(const CFigure* src) { return DimensionCopyCheck<CDimensionPar>(src); }

void CDimensionPar::WriteHeader(std::FILE* file)
{
    std::fprintf(file, "%s.\n", LoadResString(353).GetString());
    CFigure::WriteHeader(file);
}

namespace {

// The foot of the perpendicular from p onto the line a-b (in plan).
int FootOnLine(const CPoint3d& p, const CPoint3d& a, const CPoint3d& b, CPoint3d& foot)
{
    CPoint3d d;
    const double len = UnitDirection(CPoint3d(a.x, a.y, 0), CPoint3d(b.x, b.y, 0), d);
    if (len == 0.0) return 1;
    // t is the signed distance from a and is not clamped, so the foot may fall beyond either end
    // of the line. For p (3, 5) and a line from (0, 0) to (10, 0), t is 3 and the foot is (3, 0).
    const double t = (p.x - a.x) * d.x + (p.y - a.y) * d.y;
    foot = CPoint3d(a.x + d.x * t, a.y + d.y * t, p.z);
    return 0;
}

}  // namespace

CDimensionOrth::CDimensionOrth(const CSelectPrim& point, const CSelectPrim& line)
{
    CVexoDoc* doc = GetDocument();
    if (!doc) return;
    CPoint3d p, a, b;
    if (doc->GetPointOfPrim(&point, &p) != 0) {
        ErrorBoxId(371);
        return;
    }
    // The second pick must be a line, so BothResolve does not fit; a and b serve only as a test,
    // and Layout resolves them again.
    if (doc->GetLine(&line, a, b) != 0) {
        ErrorBoxId(369);
        return;
    }
    if (Place(point, line, 2.0) != 0) ErrorBoxId(372);
}

int CDimensionOrth::Layout(double overshoot)
{
    CVexoDoc* doc = GetDocument();
    if (!doc) return 1;
    CPoint3d p2, a, b, p3;
    if (doc->GetPointOfPrim(&m_Ref1, &p2) != 0 || doc->GetLine(&m_Ref2, a, b) != 0) return 1;
    if (FootOnLine(p2, a, b, p3) != 0) return 1;
    // No flattening is needed: the foot took the point's z, so both ends share one height and the
    // dimension stays at that level.
    return LayAlong(p2, p3, overshoot, false);
}

// The inherited test would resolve the second pick as a point; here it names a line, so the
// distance to that line decides.
BOOL CDimensionOrth::MeasuresNothing()
{
    CVexoDoc* doc = GetDocument();
    if (!doc) return TRUE;
    CPoint3d p, a, b;
    if (doc->GetPointOfPrim(&m_Ref1, &p) != 0) {
        TellWhyNothing(189);
        return TRUE;
    }
    if (doc->GetLine(&m_Ref2, a, b) != 0) return TRUE;
    if (p.DistToLine(a, b) != 0.0) return FALSE;
    TellWhyNothing(182);
    return TRUE;
}

int CDimensionOrth::CopyFrom(const CFigure* src) { return DimensionCopyCheck<CDimensionOrth>(src); }

void CDimensionOrth::WriteHeader(std::FILE* file)
{
    const CString name = LoadResString(352);
    std::fprintf(file, "%s.\n%s\n", name.GetString(), name.GetString());
    CFigure::WriteHeader(file);
}

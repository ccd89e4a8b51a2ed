/*
 * Lays out, draws, drags and saves the radius and diameter dimensions of a picked circle. A layout
 * reads the centre and radius again through m_Ref1 and derives the arrow points from the text
 * point P6 and the text width, so P6, m_Direction and the text mode are what dragging and editing
 * really change. Draw2D starts with Rebuild and draws nothing when the circle cannot be read. In
 * text mode 1 the drawing of the shelf converts m_TextWidth and lays the dimension out once more,
 * so that the line meets the shelf's end.
 */
#include "annotation/dim_radial.h"

#include "annotation/dim_draw.h"
#include "document/draw_options.h"
#include "document/plan_canvas.h"
#include "document/radiusdata.h"
#include "document/vexodoc.h"
#include "geometry/geomfunc.h"
#include "platform/archive.h"
#include "platform/messages.h"
#include "platform/resources.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

IMPLEMENT_SERIAL(CDimensionRad, CDimension, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CDimensionDiam, CDimension, VERSIONABLE_SCHEMA | 1)

namespace {

// The option is kept as text; atof gives 0 when it starts with no number, and the lengths derived
// from it below then lose that share.
double ArrowOption() { return std::atof(GetDraftOptions().arrowLength.GetString()); }

// The copy constructor duplicates the fields and TakeCloneIdentity then settles the identity as
// keepId asks. When memory runs out the user gets a message and the caller a null pointer, which
// it has to check.
template <class T>
CFigure* CloneOf(const T& src, BOOL keepId)
{
    auto* copy = new (std::nothrow) T(src);
    if (!copy) {
        ErrorBoxId(323);
        return nullptr;
    }
    copy->TakeCloneIdentity(src, keepId);
    return copy;
}

// Works on x and y alone; z plays no part in the distance.
double SegDist(const CPoint3d& p, const CPoint3d& a, const CPoint3d& b)
{
    return DistPointSegment2d(p.x, p.y, a.x, a.y, b.x, b.y);
}

// The x of the text point moved by half the text's width towards the
// centre: where a free text's shelf ends.
CPoint3d TowardsCentre(const CPoint3d& text, const CPoint3d& centre, double width)
{
    // With the centre at x = 0 and a width of 10, a text at x = 50 gives 45 and one at x = -50
    // gives -45. A text straight above or below the centre is moved to the left.
    CPoint3d p = text;
    p.x += centre.x > text.x ? width / 2.0 : -width / 2.0;
    return p;
}

}  // namespace

// ---- Both -----------------------------------------------------------------

int CDimensionRound::ReadCircle(CRadiusData& out)
{
    // The callers use `out` only after a result of 0.
    CVexoDoc* doc = GetDocument();
    if (!doc) return 1;
    out.m_Radius = 10.0;
    return doc->GetRadiusOfPrim(&m_Ref1, &out) == 0 ? 0 : 1;
}

// m_Ref1 has to be set before ReadCircle, which looks the circle up through it. On false the
// constructors stop before their first layout.
bool CDimensionRound::Start(const CSelectPrim& circle, const CPoint3d& place)
{
    if (!GetDocument()) return false;
    m_Ref1 = circle;
    CRadiusData r;
    if (ReadCircle(r) != 0) {
        ErrorBox("Base radius not found!");
        return false;
    }
    m_Value = r.m_Radius;
    m_P[2] = r.m_Center;
    // UnitDirection returns the distance as well, kept as the offset. A place right on the centre
    // has no direction, so the x axis stands in for it.
    m_Offset = UnitDirection(r.m_Center, place, m_Direction);
    if (m_Offset == 0.0) m_Direction = CPoint3d(1, 0, 0);
    m_P[6] = place;
    return true;
}

// Without a document the answer is TRUE with no message. Message 191 goes through TellWhyNothing,
// so it stays silent during a quiet check.
BOOL CDimensionRound::MeasuresNothing()
{
    if (!GetDocument()) return TRUE;
    CRadiusData r;
    if (ReadCircle(r) == 0) return FALSE;
    TellWhyNothing(191);
    return TRUE;
}

// There are only modes 1 and 2 here: the base's mode 0 becomes 2. Unlike the base's version, P6 is
// left where it is.
void CDimensionRound::SetTextMode(int mode) { m_TextMode = mode == 1 ? 1 : 2; }

// A moved text becomes free of the line. Only P6 changes here; the arrow points follow at the next
// layout.
void CDimensionRound::MoveText(const CPoint3d& from, const CPoint3d& to)
{
    m_TextMode = 1;
    m_P[6] += to - from;
}

// The base converts the points. A direction has no position, so it is turned by the axes without
// the origin `o`.
void CDimensionRound::GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CDimension::GeometryToCS(o, X, Y, Z);
    m_Direction.DirToLocalAxes(X, Y, Z);
}

void CDimensionRound::GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CDimension::GeometryFromCS(o, X, Y, Z);
    m_Direction.DirToWorldAxes(X, Y, Z);
}

void CDimensionRound::WriteHeader(std::FILE* file)
{
    std::fprintf(file, "%s.\n", LoadResString(354).GetString());
    CFigure::WriteHeader(file);
}

// The figure's own m_Color is not used in the 2D drawing of these kinds.
COLORREF CDimensionRound::PenColour() const
{
    return (m_Flags & FIG_HIGHLIGHTED) ? RGB(255, 0, 0) : RGB(0, 0, 0);
}

// ---- Radius ---------------------------------------------------------------

CDimensionRad::CDimensionRad(const CSelectPrim& circle, const CPoint3d& place)
{
    // A failed start leaves the default fields and no layout. Value kind 2 puts the R before the
    // number. The width must be set before Rebuild, because in text mode 1 the layout shifts the
    // line's end by half of it.
    if (!Start(circle, place)) return;
    m_ValueKind = 2;
    m_TextWidth = 10.0f;
    m_TextMode = 1;
    m_Arrow2 = 0;
    Rebuild(0.0);
}

// The base's record comes first, then these fields in the same order both ways. No version is
// consulted, so a field added or reordered on one side shifts everything read after it.
void CDimensionRad::Serialize(CArchive& ar)
{
    CDimension::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_Direction.x << m_Direction.y << m_Direction.z << m_TextSide << m_CentreLine << m_Tail;
        return;
    }
    ar >> m_Direction.x >> m_Direction.y >> m_Direction.z >> m_TextSide >> m_CentreLine >> m_Tail;
}

CFigure* CDimensionRad::Clone(BOOL keepId) { return CloneOf(*this, keepId); }

int CDimensionRad::CopyFrom(const CFigure* src) { return DimensionCopyCheck<CDimensionRad>(src); }

// P1 is the line's end at the text, P0 the arrow point on the circle. With centre (0,0), radius
// 10, P6 at (30,0), width 10 and text mode 1, P1 is (25,0). m_TextSide 1 then gives direction
// (1,0) and P0 (10,0); m_TextSide 0 gives (-1,0) and P0 (-10,0), so the line runs through the
// centre.
int CDimensionRad::Layout(double)
{
    CRadiusData r;
    if (ReadCircle(r) != 0) return 1;
    m_Value = r.m_Radius;
    m_P[2] = r.m_Center;
    m_P[1] = m_TextMode == 1 ? TowardsCentre(m_P[6], r.m_Center, m_TextWidth) : m_P[6];
    CPoint3d dir;
    const double len = m_TextSide ? UnitDirection(r.m_Center, m_P[1], dir) : UnitDirection(m_P[1], r.m_Center, dir);
    // A line end on the centre gives no direction; the former one is kept, so the arrow still has
    // a place on the circle.
    if (len > 0.0) m_Direction = dir;
    m_P[0] = r.m_Center + m_Direction * r.m_Radius;
    // The base's bounding box and point picks read P2 to P5, so the unused points are laid on the
    // arrow point.
    m_P[3] = m_P[4] = m_P[5] = m_P[0];
    return 0;
}

// Slide 1 is left to DragText. Otherwise the direction is taken from P6 itself and the radius from
// m_Value as last laid out. When the circle cannot be read, the text has moved but the arrow
// stays.
void CDimensionRad::Drag(const CPoint3d& from, const CPoint3d& to, int slide)
{
    if (slide == 1) {
        DragText(from, to);
        return;
    }
    m_P[6] += to - from;
    CRadiusData r;
    if (ReadCircle(r) != 0) return;
    CPoint3d dir;
    const double len = m_TextSide ? UnitDirection(r.m_Center, m_P[6], dir) : UnitDirection(m_P[6], r.m_Center, dir);
    if (len > 0.0) m_Direction = dir;
    m_P[0] = r.m_Center + m_Direction * m_Value;
}

void CDimensionRad::Draw2D(CView2d* view, CDC* dc, double x0, double y0, double k, double k2)
{
    std::unique_ptr<CPlanCanvas> canvas = OpenPlanCanvas(dc);
    // Later lengths are divided by k, so a scale that is zero, negative or not a number stops the
    // drawing here.
    if (!canvas || !(k > 0.0) || Rebuild(0.0) != 0) return;
    const COLORREF colour = PenColour();
    canvas->SelectPen(0, 0, colour, false);
    CPoint3d dir;
    UnitDirection(m_P[0], m_P[1], dir);
    DrawText2D(*canvas, view, x0, y0, k, k2, dir, colour);
    DrawDimensionLine(*canvas, m_P[0], m_P[1], x0, y0, k);
    if (m_Tail) {
        // Divided by k the tail keeps its size on the canvas at any zoom: option 2 and k = 3 give
        // 10 model units.
        const double T = 15.0 * ArrowOption() / k;
        // m_Direction points from the centre to P0. With m_TextSide set the tail therefore goes
        // inwards from the outline, otherwise outwards, on from the line that comes through the
        // centre.
        const CPoint3d end = m_P[0] + m_Direction * (m_TextSide ? -T : T);
        DrawDimensionLine(*canvas, m_P[0], end, x0, y0, k);
        DrawArrow2D(*canvas, view, x0, y0, k, end, m_P[0], m_Arrow1, false);
    } else {
        // One head, its tip on the outline, coming from the text however
        // short the line: it never turns round into the circle.
        DrawArrow2D(*canvas, view, x0, y0, k, m_P[1], m_P[0], m_Arrow1, false);
    }
    // Without m_TextSide the main line already crosses the centre.
    if (m_TextSide && m_CentreLine) DrawDimensionLine(*canvas, m_P[0], m_P[2], x0, y0, k);
}

// In mode 1 m_TextWidth is expected in canvas units and is left in model units. For a width of 20
// and k = 4, h is 40, the shelf reaches 20 canvas units to each side and the width becomes 10. The
// layout then puts P1 5 model units from P6, exactly at the shelf's end.
void CDimensionRad::DrawLeader2D(CPlanCanvas& c, CView2d* view, double x0, double y0, double k)
{
    if (m_TextMode != 1) {
        DrawShelf2D(c, view, x0, y0, k);
        return;
    }
    const double h = 2.0 * m_TextWidth;
    m_TextWidth = static_cast<float>(h / k);
    if (Rebuild(0.0) != 0) return;
    const CPoint g = DimensionDevicePoint(m_P[6], x0, y0, k);
    const CPoint shelf[2] = {CPoint(PlanDeviceCoord(g.x - h / 2.0), g.y), CPoint(PlanDeviceCoord(g.x + h / 2.0), g.y)};
    c.Polyline(shelf, 2);
    const double a = ArrowOption() / k * 10.0;
    // P7 and P8 are kept in model units for DistanceXY, which finds the shelf by them.
    m_P[7] = m_P[8] = m_P[6];
    if (m_P[2].x > m_P[6].x) {
        m_P[7].x += a + h / k;
        m_P[8].x -= a + h / k;
    } else {
        m_P[7].x -= (a + h / k) / 2.0;
        m_P[8].x += (a + h / k) / 2.0;
    }
}

// The line runs from P1 through the text and e / 2 beyond it, away from the centre. Option 2, k =
// 4 and width 20 give e = 5 + 5 = 10, so it ends 5 units past P6.
void CDimensionRad::DrawShelf2D(CPlanCanvas& c, CView2d*, double x0, double y0, double k)
{
    if (!(k > 0.0)) return;
    const double e = ArrowOption() / k * 10.0 + m_TextWidth / k;
    CPoint3d u;
    UnitDirection(m_P[2], m_P[6], u);
    m_P[7] = m_P[1];
    m_P[8] = m_P[6] + u * (e / 2.0);
    DrawDimensionLine(c, m_P[7], m_P[8], x0, y0, k);
}

// The centre line counts under the same condition under which Draw2D draws it.
double CDimensionRad::DistanceXY(const CPoint3d& p)
{
    double d = std::min(SegDist(p, m_P[0], m_P[1]), SegDist(p, m_P[7], m_P[8]));
    if (m_TextSide && m_CentreLine) d = std::min(d, SegDist(p, m_P[0], m_P[2]));
    return d;
}

// ---- Diameter -------------------------------------------------------------

CDimensionDiam::CDimensionDiam(const CSelectPrim& circle, const CPoint3d& place)
{
    if (!Start(circle, place)) return;
    m_ValueKind = 1;
    // Placed inside the circle, the text stands along the line.
    m_TextMode = m_Offset < m_Value ? 2 : 1;
    // This layout turns m_Value from the radius into the diameter, so the text mode has to be
    // chosen before it: with radius 10, a place 15 from the centre counts as outside.
    Rebuild(0.0);
}

void CDimensionDiam::Serialize(CArchive& ar)
{
    CDimension::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_Direction.x << m_Direction.y << m_Direction.z;
        return;
    }
    ar >> m_Direction.x >> m_Direction.y >> m_Direction.z;
}

CFigure* CDimensionDiam::Clone(BOOL keepId) { return CloneOf(*this, keepId); }

int CDimensionDiam::CopyFrom(const CFigure* src) { return DimensionCopyCheck<CDimensionDiam>(src); }

// The text's end of the line is P7 here, because P0 and P1 are the two ends of the diameter, P0 on
// the text's side. Centre (0,0), radius 10, P6 (30,0), width 10 and mode 1 give P7 (25,0), P0
// (10,0) and P1 (-10,0).
int CDimensionDiam::Layout(double)
{
    CRadiusData r;
    if (ReadCircle(r) != 0) return 1;
    m_Value = 2.0 * r.m_Radius;
    m_P[2] = r.m_Center;
    m_P[7] = m_TextMode == 1 ? TowardsCentre(m_P[6], r.m_Center, m_TextWidth) : m_P[6];
    CPoint3d dir;
    if (UnitDirection(r.m_Center, m_P[7], dir) > 0.0) m_Direction = dir;
    m_P[1] = r.m_Center - m_Direction * r.m_Radius;
    m_P[0] = r.m_Center + m_Direction * r.m_Radius;
    m_P[3] = m_P[4] = m_P[5] = m_P[0];
    return 0;
}

void CDimensionDiam::Drag(const CPoint3d& from, const CPoint3d& to, int slide)
{
    // m_Value holds the diameter after a layout: with radius 10, a cursor less than 20 from the
    // centre puts the text along the line.
    if (to.DistanceTo(m_P[2]) < m_Value) m_TextMode = 2;
    if (slide == 1) {
        DragText(from, to);
        return;
    }
    m_P[6] += to - from;
}

void CDimensionDiam::Draw2D(CView2d* view, CDC* dc, double x0, double y0, double k, double k2)
{
    std::unique_ptr<CPlanCanvas> canvas = OpenPlanCanvas(dc);
    if (!canvas || !(k > 0.0) || Rebuild(10.0) != 0) return;
    const COLORREF colour = PenColour();
    canvas->SelectPen(0, 0, colour, false);
    CPoint3d dir;
    UnitDirection(m_P[0], m_P[1], dir);
    DrawText2D(*canvas, view, x0, y0, k, k2, dir, colour);
    // An end without an arrow is shortened.
    CPoint3d a = m_P[0], b = m_P[1];
    // `dir` runs from P0 to P1. For a diameter of 20 each end without an arrow loses 8, so with
    // neither arrow a middle piece of 4 remains.
    if (m_Arrow1 == 0) a = m_P[0] + dir * (0.4 * m_Value);
    if (m_Arrow2 == 0) b = m_P[1] - dir * (0.4 * m_Value);
    DrawDimensionLine(*canvas, a, b, x0, y0, k);
    DrawArrow2D(*canvas, view, x0, y0, k, m_P[1], m_P[0], m_Arrow1, true);
    DrawArrow2D(*canvas, view, x0, y0, k, m_P[0], m_P[1], m_Arrow2, true);
}

// As for the radius, the width comes in canvas units and leaves in model units, and the new layout
// brings P7 to the shelf's end. The leader goes from the centre to the shelf end facing it, chosen
// by the same comparison as in TowardsCentre.
void CDimensionDiam::DrawLeader2D(CPlanCanvas& c, CView2d* view, double x0, double y0, double k)
{
    if (m_TextMode != 1) {
        DrawShelf2D(c, view, x0, y0, k);
        return;
    }
    const double L = m_TextWidth;
    m_TextWidth = static_cast<float>(2.0 * L / k);
    if (Rebuild(10.0) != 0) return;
    const CPoint g = DimensionDevicePoint(m_P[6], x0, y0, k);
    const CPoint shelf[2] = {CPoint(PlanDeviceCoord(g.x - L), g.y), CPoint(PlanDeviceCoord(g.x + L), g.y)};
    c.Polyline(shelf, 2);
    const CPoint3d centre = (m_P[0] + m_P[1]) * 0.5;
    const CPoint leader[2] = {DimensionDevicePoint(centre, x0, y0, k), centre.x > m_P[6].x ? shelf[1] : shelf[0]};
    c.Polyline(leader, 2);
}

// P0 to P7 covers the leader between the circle and a text outside it.
double CDimensionDiam::DistanceXY(const CPoint3d& p)
{
    return std::min({SegDist(p, m_P[0], m_P[1]), SegDist(p, m_P[7], m_P[8]), SegDist(p, m_P[0], m_P[7])});
}

// The dialog's position 1 is m_TextMode 2 and its position 0 is mode 1; ApplyEditValues maps them
// back.
DimensionEditValues CDimensionRad::GetEditValues() const
{
    DimensionEditValues v = CDimension::GetEditValues();
    v.textPosition = m_TextMode == 2 ? 1 : 0;
    v.centre = m_CentreLine;
    v.arrowChoice = m_Tail;
    return v;
}

void CDimensionRad::ApplyEditValues(const DimensionEditValues& v)
{
    DimensionEditValues base = v;
    // The base writes both arrow kinds, so the second one is handed its present value to leave it
    // unchanged.
    base.arrow2 = m_Arrow2;
    base.textPosition = v.textPosition == 1 ? 2 : 1;
    CDimension::ApplyEditValues(base);
    m_CentreLine = v.centre ? 1 : 0;
    m_Tail = v.arrowChoice ? 1 : 0;
}

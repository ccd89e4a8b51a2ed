// The radius and angle driving dimensions.
#include "curves/segments/arc.h"
#include "curves/segments/linkline.h"
#include "document/figure.h"
#include "document/vexodoc.h"
#include "geometry/geomfunc.h"
#include "geometry/line2p.h"
#include "geometry/quadcell.h"
#include "geometry/textfunc.h"
#include "platform/archive.h"
#include "platform/messages.h"
#include "sketch/dimens.h"
#include "sketch/dimens_draw.h"
#include "sketch/sketch_system.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

// Drives an arc's radius and the angle between two lines of a sketch, each measured from the
// current geometry and compared with a named value. The radius dimension gets everything from
// ArcCircle through GetDimensionLine. The angle dimension rebuilds its arc in BuildArc, which
// takes the stored points from document to plane coordinates, computes there and converts them
// back; Check, picking and line drawing start from it. DeriveFlags records which sides of the
// lines were picked, and Rotated and AddEquations rely on those flags to turn the moved line.
IMPLEMENT_SERIAL(CDimensRad, CDimens, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CDimensAngle, CDimens, VERSIONABLE_SCHEMA | 1)

namespace {

void WritePoint(CArchive& ar, const CPoint3d& p) { ar << p.x << p.y << p.z; }
// Must read the coordinates in the order WritePoint stores them.
void ReadPoint(CArchive& ar, CPoint3d& p) { ar >> p.x >> p.y >> p.z; }

}  // namespace

// ---- Radius -------------------------------------------------------------------------------------

CDimensRad::CDimensRad(const CSelectPrim& arc, const CPoint3d& leader)
{
    m_Kind = CONSTR_RAD;
    m_Prim = arc;
    CPoint3d centre;
    double radius = 0.0;
    if (ArcCircle(centre, radius) != 0) {
        // On this exit only the kind and the selected arc are set; value, centre and leader are
        // not filled in.
        ErrorBox("Base radius not found!");
        return;
    }
    m_Value = radius;
    m_P1 = PlaneToDoc(centre);
    // UnitDirection fills the direction and returns the distance, so one call gives both the
    // leader's direction and its length from the centre.
    m_Offset = UnitDirection(m_P1, leader, m_LeaderDir);
}

void CDimensRad::Serialize(CArchive& ar)
{
    CDimens::Serialize(ar);
    if (ar.IsStoring())
        WritePoint(ar, m_LeaderDir);
    else
        ReadPoint(ar, m_LeaderDir);
}

CConstraint* CDimensRad::Clone() const
{
    auto* copy = new (std::nothrow) CDimensRad(*this);
    if (!copy) ErrorBoxId(323);
    return copy;
}

void CDimensRad::CopyDimens(const CDimens& other)
{
    CDimens::CopyDimens(other);
    if (const auto* o = dynamic_cast<const CDimensRad*>(&other)) m_LeaderDir = o->m_LeaderDir;
}

int CDimensRad::ArcCircle(CPoint3d& centre, double& radius) const
{
    CLinkOwner* sketch = GetSketch();
    const auto* arc = dynamic_cast<const CArc*>(GetElement());
    // Point 1 of the arc is its centre, hence the need for at least two points.
    if (!sketch || !arc || arc->m_num < 2) return 1;
    double s = 0.0, t = 0.0;
    sketch->PointTo2D(arc->PointXYZ(1), s, t);
    // The centre is handed out in sketch plane coordinates; callers bring it to the document with
    // PlaneToDoc.
    centre = CPoint3d(s, t, 0.0);
    radius = arc->GetRadius();
    return 0;
}

int CDimensRad::GetDimensionLine(CPoint3d& e1, CPoint3d& e2, double /*extension*/)
{
    CPoint3d centre;
    double radius = 0.0;
    if (ArcCircle(centre, radius) != 0) return 1;
    m_Value = radius;
    m_P1 = PlaneToDoc(centre);
    // The leader starts on the circle and ends m_Offset from the centre. With radius 10 and offset
    // 25 it runs outwards from 10 to 25; an offset of 4 ends it inside the circle.
    e1 = m_P1 + m_LeaderDir * radius;
    e2 = m_P1 + m_LeaderDir * m_Offset;
    return 0;
}

// Gives the wanted radius: the parameter's value if there is a name, otherwise the radius just
// measured. The wanted value also stays in m_Value until GetDimensionLine measures again.
int CDimensRad::GetTargetValue(double& value)
{
    CPoint3d e1, e2;
    if (GetDimensionLine(e1, e2, 2.0) != 0) return 1;
    if (!m_Name.IsEmpty()) {
        if (!GetFigure()) return 1;
        m_Value = GetValue();
    }
    value = m_Value;
    return 0;
}

int CDimensRad::Enforce(const CSystemCoord* /*frame*/)
{
    // Without a name the dimension only shows the radius and drives nothing.
    if (m_Name.IsEmpty()) return 0;
    CLinkLine* link = GetElement();
    if (!link) return 1;
    auto* arc = dynamic_cast<CArc*>(link);
    if (!arc) {
        ErrorBox("Link not Arc!");
        return 1;
    }
    double v = 0.0;
    if (GetTargetValue(v) != 0) return 1;
    return arc->SetRadius(v);
}

int CDimensRad::Check(const CSystemCoord* /*frame*/)
{
    if (m_Name.IsEmpty()) return 0;
    double v = 0.0;
    if (GetTargetValue(v) != 0) return 1;
    CLinkLine* link = GetElement();
    if (!link) return 1;
    const auto* arc = dynamic_cast<const CArc*>(link);
    if (!arc) {
        ErrorBox("Link not Arc!");
        return 1;
    }
    // The radius is read from the arc itself because GetTargetValue has already replaced m_Value
    // by the wanted one.
    return g_ModellTolerance < std::fabs(v - arc->GetRadius()) ? 2 : 0;
}

void CDimensRad::DragTo(const CPoint3d& /*from*/, const CPoint3d& to)
{
    CPoint3d dir;
    const double d = UnitDirection(m_P1, to, dir);
    // A drop on the centre has no direction, so the old leader is kept.
    if (d < 1e-9) return;
    m_LeaderDir = dir;
    m_Offset = d;
}

CString CDimensRad::FormatValue(double value, int flag) const
{
    // The base class always gets flag 0 here, whatever the caller passes.
    CString number = CDimens::FormatValue(value, 0);
    (void)flag;
    return CString(" R") + number;
}

void CDimensRad::DrawLabel(CWnd* window, COLORREF colour, CVexoDoc* doc, const CPartID& part)
{
    CPoint3d e1, e2;
    if (GetDimensionLine(e1, e2, 2.0) != 0 || !doc) return;
    // Only a named dimension is matched against its parameter; an unnamed one keeps the caller's
    // colour.
    if (!m_Name.IsEmpty()) colour = MatchColour(doc->GetValueParam(part, m_Name.GetString()), colour);
    // The text runs left or right in step with the shelf in DrawLines3D, so both must use the same
    // test on e1 and e2.
    const CPoint3d dir = e2.x < e1.x ? CPoint3d(-1, 0, 0) : CPoint3d(1, 0, 0);
    DrawTextGDI(window, e2, dir, m_Value, colour);
}

void CDimensRad::DrawLines3D(CView3d* view, COLORREF colour, CVexoDoc* /*doc*/, const CPartID& /*part*/)
{
    const double unit = DimensViewUnit(view);
    CPoint3d e1, e2;
    if (GetDimensionLine(e1, e2, unit) != 0) return;
    glDisable(GL_LIGHTING);
    SetDimensColour(colour);
    DrawDimensSegment(e1, e2);
    DrawDimensArrow(view, e2, e1, colour);
    SetDimensColour(colour);
    // The shelf is one view unit long and runs along the X axis, away from the arrow's side.
    const CPoint3d shelf = e2 + CPoint3d(e2.x < e1.x ? -unit : unit, 0.0, 0.0);
    DrawDimensSegment(e2, shelf);
    glEnable(GL_LIGHTING);
}

// ---- Angle ----------------------------------------------------------------------------------------

namespace {

// The crossing of two plane lines; false when parallel.
bool Cross(const CPoint3d& a0, const CPoint3d& a1, const CPoint3d& b0, const CPoint3d& b1, CPoint3d& out)
{
    LINE_2P la, lb;
    if (la.SetLine(a0, a1) != 0 || lb.SetLine(b0, b1) != 0) return false;
    return la.IntersectLines(lb, out) == 0;
}

// Projects p onto the endless line through a0 and a1, so the foot may lie outside the segment. For
// the line (0,0)-(10,0) and p (3,4) it is (3,0).
CPoint3d FootOn(const CPoint3d& p, const CPoint3d& a0, const CPoint3d& a1)
{
    CPoint3d u;
    UnitDirection(a0, a1, u);
    return a0 + u * (p - a0).Dot(u);
}

CPoint3d Flat(const CPoint3d& p) { return CPoint3d(p.x, p.y, 0.0); }

}  // namespace

// Clone relies on this list: a field added to the class must be added here too, and to CopyDimens
// and Serialize if it is to be kept.
CDimensAngle::CDimensAngle(const CDimensAngle& o)
    : CDimens(o), m_TangentApex(o.m_TangentApex), m_MidDir(o.m_MidDir), m_TextDir(o.m_TextDir),
      m_Radius(o.m_Radius), m_DirFlags(o.m_DirFlags)
{
}

CDimensAngle::CDimensAngle(const CSelectPrim& baseLine, const CSelectPrim& movedLine, const CPoint3d& basePick,
                           const CPoint3d& movedPick)
{
    m_Kind = CONSTR_ANGLE_CONST;
    m_BasePrim = baseLine;
    m_Prim = movedLine;
    if (!GetFigure()) return;
    m_Value = 0.0;
    CPoint3d b0, b1, m0, m1;
    if (PlaneLines(b0, b1, m0, m1) != 0) {
        ErrorBoxId(369);
        return;
    }
    // The picks are brought into the sketch plane, where the line ends from PlaneLines already
    // are.
    const CPoint3d pb = Flat(DocToPlane(basePick)), pm = Flat(DocToPlane(movedPick));
    CPoint3d V;
    if (!Cross(b0, b1, m0, m1, V)) {
        ErrorBoxId(370);
        return;
    }
    V = Flat(V);
    // The arc passes at the distance of the second pick from the crossing, and the text starts at
    // that same distance.
    m_Radius = m_Offset = V.DistanceTo(pm);
    CPoint3d c, d;
    // Two crossing lines form four sectors. The feet of the picks tell which ray of each line was
    // meant, and so which angle is measured.
    UnitDirection(V, FootOn(pb, b0, b1), c);
    UnitDirection(V, FootOn(pm, m0, m1), d);
    m_P1 = V + c * m_Radius;
    m_P2 = V + d * m_Radius;
    m_P3 = V;
    UnitDirection(V, (m_P1 + m_P2) * 0.5, m_TextDir);
    DeriveFlags(b0, b1, m0, m1);
    // The first arc is drawn halfway between the two lines.
    UnitDirection(V, (m_P1 + m_P2) * 0.5, m_MidDir);
    // BuildArc expects the stored points in document coordinates, so they are converted before the
    // call. It also needs m_MidDir, set above, and it works out the real m_Value.
    PointsPlaneToDoc();
    CPoint3d t1, t2;
    std::vector<CPoint3d> arc;
    BuildArc(0.1, 10.0, t1, t2, arc);
}

void CDimensAngle::DeriveFlags(const CPoint3d& b0, const CPoint3d& b1, const CPoint3d& m0, const CPoint3d& m1)
{
    // The drawing points are in the plane here.
    const CPoint3d V = m_P3;
    LINE_2P side;
    side.Set(V, m_P1);
    // Records the turning sense from base to moved line; Rotated and AddEquations negate the angle
    // when it is 1.
    m_Side = side.Side(m_P2) == 1 ? 0 : 1;
    CPoint3d c, d, bu, mu;
    UnitDirection(V, m_P1, c);
    UnitDirection(V, m_P2, d);
    UnitDirection(b0, b1, bu);
    UnitDirection(m0, m1, mu);
    // Bit 1 means the base line points away from its picked ray, bit 2 the same for the moved
    // line. A moved line from (0,10) to (0,0), picked on its upper part with the crossing at
    // (0,0), gets bit 2.
    m_DirFlags = static_cast<BYTE>((bu.Dot(c) <= 0.0 ? 1 : 0) + (mu.Dot(d) <= 0.0 ? 2 : 0));
    // Names the end that moves: 1 for the last point, 0 for the first when bit 2 is set, in line
    // with Rotated.
    m_Prim.Index = m_DirFlags <= 1 ? 1 : 0;
}

// Gives both lines as end points in the sketch plane. Returns 1 if either can't be found, and the
// outputs may then be only partly filled.
int CDimensAngle::PlaneLines(CPoint3d& b0, CPoint3d& b1, CPoint3d& m0, CPoint3d& m1) const
{
    CLinkOwner* sketch = GetSketch();
    if (!sketch) return 1;
    CFigure* figure = sketch->GetOwnerFigure();
    auto ends = [&](const CSelectPrim& prim, CPoint3d& a, CPoint3d& b) -> int {
        // A line of the sketch's own figure is read from its link by first and last point; another
        // one comes from the document and is converted to the plane.
        if (figure && prim.ID == figure->m_ID && prim.PartID == figure->m_PartID) {
            const CLinkLine* link = sketch->GetLinkById(prim.SubIndex);
            if (!link || link->m_num < 2) return 1;
            double s = 0.0, t = 0.0;
            sketch->PointTo2D(link->PointXYZ(0), s, t);
            a = CPoint3d(s, t, 0.0);
            sketch->PointTo2D(link->PointXYZ(link->m_num - 1), s, t);
            b = CPoint3d(s, t, 0.0);
            return 0;
        }
        CVexoDoc* doc = GetActiveDocumentForFigures();
        // GetLine takes a non-const pointer, so it is given a copy of the selection.
        CSelectPrim copy = prim;
        if (!doc || doc->GetLine(&copy, a, b) != 0) return 1;
        a = Flat(DocToPlane(a));
        b = Flat(DocToPlane(b));
        return 0;
    };
    if (ends(m_BasePrim, b0, b1) != 0 || ends(m_Prim, m0, m1) != 0) return 1;
    return 0;
}

void CDimensAngle::Serialize(CArchive& ar)
{
    CDimens::Serialize(ar);
    if (ar.IsStoring()) {
        // Reading below follows the same order; a change to one branch needs the same change in
        // the other.
        WritePoint(ar, m_TangentApex);
        WritePoint(ar, m_MidDir);
        WritePoint(ar, m_TextDir);
        ar << m_Radius << m_DirFlags;
        return;
    }
    ReadPoint(ar, m_TangentApex);
    ReadPoint(ar, m_MidDir);
    ReadPoint(ar, m_TextDir);
    ar >> m_Radius >> m_DirFlags;
}

CConstraint* CDimensAngle::Clone() const
{
    auto* copy = new (std::nothrow) CDimensAngle(*this);
    if (!copy) ErrorBoxId(323);
    return copy;
}

void CDimensAngle::CopyDimens(const CDimens& other)
{
    CDimens::CopyDimens(other);
    if (const auto* o = dynamic_cast<const CDimensAngle*>(&other)) {
        m_TangentApex = o->m_TangentApex;
        m_MidDir = o->m_MidDir;
        m_TextDir = o->m_TextDir;
        m_Radius = o->m_Radius;
        m_DirFlags = o->m_DirFlags;
    }
}

// The result is in radians, as is m_Value.
double CDimensAngle::GetValue() const
{
    if (m_Name.IsEmpty() || !GetFigure()) return m_Value;
    return ValueOfText(m_Name);
}

double CDimensAngle::ValueOfText(const CString& text) const
{
    // Degrees, or degrees, minutes and seconds separated by blanks.
    char* tokens[4] = {nullptr, nullptr, nullptr, nullptr};
    const int n = SplitTokens(text.GetString(), tokens, " ", 3);
    if (n <= 0) return 0.0;
    // A single token may be whatever the base class evaluates, taken as degrees: 90 gives about
    // 1.5708. Two or three tokens are read as plain numbers, so 30 15 20 gives about 0.5281.
    if (n == 1) return CDimens::ValueOfText(text) * M_PI / 180.0;
    const double degrees = std::atof(tokens[0]);
    const int minutes = std::atoi(tokens[1]);
    const int seconds = n > 2 ? std::atoi(tokens[2]) : 0;
    return DmsToRadians(degrees, minutes, seconds);
}

CString CDimensAngle::FormatValue(double value, int /*flag*/) const
{
    short d = 0, m = 0, s = 0;
    RadiansToDms(value, d, m, s);
    // Zero parts at the end are dropped, but zero minutes stay when seconds follow: 45°, 45° 30'
    // and 45° 0' 20". The escaped bytes are the degree sign in UTF-8.
    if (m > 0) {
        if (s == 0) return FormatString("%d\xC2\xB0 %d'", d, m);
        return FormatString("%d\xC2\xB0 %d' %d\"", d, m, s);
    }
    if (s <= 0) return FormatString("%d\xC2\xB0", d);
    return FormatString("%d\xC2\xB0 %d' %d\"", d, m, s);
}

// Fills the arc in plane coordinates from m_P1, m_P2, m_P3, m_Radius and m_Value, which BuildArc
// sets first. Returns the number of points, or 0 if there is no frame or no positive radius.
int CDimensAngle::ArcPoints(double chord, std::vector<CPoint3d>& out)
{
    const CPoint3d V = m_P3;
    CPoint3d X, Y, Z;
    if (FrameFrom3Points(V, m_P1, m_P2, X, Y, Z) != 0) return 0;
    const double R = m_Radius;
    if (!(R > 0.0)) return 0;
    const double t = chord > R ? R / 2.0 : chord;
    // Here chord is the allowed gap between arc and segment, and the step is the angle whose
    // cosine is 1 - t/R. With R 10, t 0.1 and a right angle, the step is about 0.1415 and the arc
    // gets 11 segments, so 12 points.
    const double step = std::acos(std::clamp((R - t) / R, -1.0, 1.0));
    const double ratio = step > 0.0 ? std::fabs(m_Value / step) : 4.0;
    // The ratio is capped before the cast because a double too large for int has no defined
    // conversion.
    const int n = std::clamp(static_cast<int>(std::min(ratio, 1e6)), 4, 999);
    auto at = [&](double a) {
        CPoint3d p(R * std::cos(a), R * std::sin(a), 0.0);
        p.ToWorldAxes(V, X, Y, Z);
        return p;
    };
    out.clear();
    for (int i = 0; i <= n; ++i) out.push_back(at(i * m_Value / n));
    m_P4 = at(m_Value / 2.0);
    // Keeps the arc's middle direction for the next BuildArc, which finds the sector by it.
    UnitDirection(V, m_P4, m_MidDir);
    return n + 1;
}

// Returns the point count, 1 if the lines can't be used, or 0 if ArcPoints fails, so callers treat
// anything below 2 as failure.
int CDimensAngle::BuildArc(double chord, double textShift, CPoint3d& t1, CPoint3d& t2, std::vector<CPoint3d>& arc)
{
    arc.clear();
    CPoint3d b0, b1, m0, m1;
    if (!GetFigure() || PlaneLines(b0, b1, m0, m1) != 0) return 1;
    CPoint3d V;
    if (!Cross(b0, b1, m0, m1, V)) return 1;
    // From here to PointsPlaneToDoc the stored points are in plane coordinates. Every early exit
    // must come before this line, or they would be left in the wrong system.
    PointsDocToPlane();
    m_TangentApex = DocToPlane(m_TangentApex);
    V = Flat(V);
    m_P3 = V;
    // A point in the old sector, whose feet pick the ray of each line, keeps the dimension in the
    // same sector when the lines move. With lines along X and Y, a middle direction of 45 degrees
    // and radius 10, the feet give +X and +Y and the angle is about 1.5708.
    const CPoint3d A = V + m_MidDir * m_Radius;
    CPoint3d c, d;
    UnitDirection(V, FootOn(A, b0, b1), c);
    UnitDirection(V, FootOn(A, m0, m1), d);
    // The clamp keeps rounding from pushing the cosine outside -1 to 1, where acos gives NaN.
    m_Value = std::acos(std::clamp(c.Dot(d), -1.0, 1.0));
    m_P1 = V + c * m_Radius;
    m_P2 = V + d * m_Radius;
    const int n = ArcPoints(chord, arc);
    CPoint3d apex;
    // The tangents at both arc ends meet here, and the arrows are aimed from this point: ends
    // (10,0) and (0,10) around the origin give (10,10). Parallel tangents leave the previous apex
    // in place.
    if (Cross(m_P1, m_P1 + CPoint3d(-c.y, c.x, 0.0), m_P2, m_P2 + CPoint3d(-d.y, d.x, 0.0), apex))
        m_TangentApex = Flat(apex);
    t1 = V + m_TextDir * m_Offset;
    t2 = t1;
    // The text line runs away from the middle of the arc, to the left if that lies to the right.
    t2.x += m_P4.x > t1.x ? -textShift : textShift;
    for (CPoint3d& p : arc) p = PlaneToDoc(p);
    t1 = PlaneToDoc(t1);
    t2 = PlaneToDoc(t2);
    PointsPlaneToDoc();
    m_TangentApex = PlaneToDoc(m_TangentApex);
    return n;
}

// Works out where the free end of the moved line must go, in plane coordinates, without changing
// anything. The line turns about its own end, not about the crossing, and keeps its length.
int CDimensAngle::Rotated(CPoint3d& pivot, CPoint3d& q, int& moving) const
{
    if (!GetFigure()) return 1;
    CPoint3d b0, b1, m0, m1;
    if (PlaneLines(b0, b1, m0, m1) != 0) return 1;
    CPoint3d b;
    UnitDirection(b0, b1, b);
    if (m_DirFlags & 1) b = b * -1.0;
    pivot = m0;
    moving = 1;
    // With bit 2 the line points towards the crossing side, so its last point is the pivot and its
    // first one moves.
    if (m_DirFlags & 2) {
        pivot = m1;
        moving = 0;
    }
    double x = GetValue();
    if (m_Side) x = -x;
    const double length = m0.DistanceTo(m1);
    const double c = std::cos(x), s = std::sin(x);
    // For a base along +X, a value of 90 degrees, m_Side 0, pivot (2,1) and length 5, the new end
    // is (2,6).
    q = pivot + CPoint3d(b.x * c - b.y * s, b.x * s + b.y * c, 0.0) * length;
    return 0;
}

int CDimensAngle::Enforce(const CSystemCoord* /*frame*/)
{
    if (m_Name.IsEmpty()) return 0;
    CPoint3d pivot, q;
    int moving = 1;
    if (Rotated(pivot, q, moving) != 0) return 1;
    CLinkLine* link = GetElement();
    if (!link || moving >= link->m_num) return 1;
    // A link may have more than two points, so the far end is m_num - 1 rather than 1.
    return link->SetPoint(moving == 1 ? link->m_num - 1 : 0, q, 1);
}

// Gives the line on which the moved line must lie. Without a name it returns 0 and leaves out
// untouched.
int CDimensAngle::GetLocusLine(LINE_2P& out, const CSystemCoord* /*frame*/)
{
    if (m_Name.IsEmpty()) return 0;
    CPoint3d pivot, q;
    int moving = 1;
    if (Rotated(pivot, q, moving) != 0) return 1;
    out.Set(pivot, q);
    return 0;
}

int CDimensAngle::AddEquations(CSketchSystem& system)
{
    if (m_Name.IsEmpty()) return 0;
    CLinkOwner* sketch = GetSketch();
    // The node numbers belong to one system, so only the sketch that owns it can add equations.
    if (!sketch || sketch != system.m_Owner) return 1;
    const CFigure* figure = sketch->GetOwnerFigure();
    // A line of the sketch is its two end nodes; a line of another figure
    // stays where it is.
    auto ends = [&](const CSelectPrim& prim, SketchPoint& a, SketchPoint& b) -> int {
        if (figure && prim.ID == figure->m_ID && prim.PartID == figure->m_PartID) {
            a = SketchPoint::Node(system.NodeOf(prim.SubIndex, 0));
            b = SketchPoint::Node(system.NodeOf(prim.SubIndex, 1));
            // Codes of this helper: 0 for two nodes found, 1 for an own line without nodes, 2 for
            // a line of another figure.
            return a.node < 0 || b.node < 0 ? 1 : 0;
        }
        return 2;
    };
    SketchPoint b0, b1, m0, m1;
    // The moved line has to be in this sketch; only the base may be foreign, and it then enters as
    // fixed points.
    if (ends(m_Prim, m0, m1) != 0) return 1;
    const int base = ends(m_BasePrim, b0, b1);
    if (base == 1) return 1;
    if (base == 2) {
        CPoint3d p0, p1, q0, q1;
        if (PlaneLines(p0, p1, q0, q1) != 0) return 1;
        b0 = SketchPoint::Fixed(p0.x, p0.y);
        b1 = SketchPoint::Fixed(p1.x, p1.y);
    }
    // As Enforce turns it: the moved line's direction from its pivot is the
    // base direction turned by the value (the other way with the side flag).
    if (m_DirFlags & 1) std::swap(b0, b1);
    double x = GetValue();
    if (m_Side) x = -x;
    // The pivot goes first. Flags 3 with m_Side set and 30 degrees give AddTurn(b1, b0, m1, m0,
    // -0.5236).
    if (m_DirFlags & 2)
        system.AddTurn(b0, b1, m1, m0, x);
    else
        system.AddTurn(b0, b1, m0, m1, x);
    return 0;
}

int CDimensAngle::Check(const CSystemCoord* /*frame*/)
{
    if (m_Name.IsEmpty()) return 0;
    CPoint3d t1, t2;
    std::vector<CPoint3d> arc;
    if (BuildArc(0.1, 2.0, t1, t2, arc) < 2) return 1;
    // BuildArc has just measured m_Value, while GetValue reads the named value. The tolerance is
    // in radians, about 0.2 seconds of arc.
    return std::fabs(GetValue() - m_Value) > 1e-6 ? 2 : 0;
}

void CDimensAngle::ToWorldAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CDimens::ToWorldAxes(o, X, Y, Z);
    // The apex is a point and needs the origin; m_MidDir is a direction and is only turned.
    m_TangentApex.ToWorldAxes(o, X, Y, Z);
    m_MidDir.DirToWorldAxes(X, Y, Z);
}

void CDimensAngle::ToLocalAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CDimens::ToLocalAxes(o, X, Y, Z);
    m_TangentApex.ToLocalAxes(o, X, Y, Z);
    m_MidDir.DirToLocalAxes(X, Y, Z);
}

void CDimensAngle::TurnLocal(double c, double s)
{
    CDimens::TurnLocal(c, s);
    // A turn about the origin has no shift, so the same formula serves the point and the
    // direction. With c 0 and s 1, (1,0) becomes (0,1).
    for (CPoint3d* p : {&m_TangentApex, &m_MidDir}) *p = CPoint3d(p->x * c - p->y * s, p->x * s + p->y * c, p->z);
}

double CDimensAngle::DistanceInView(const CPoint3d& cursor, CView3d* view)
{
    CPoint3d t1, t2;
    std::vector<CPoint3d> arc;
    // A dimension that can't be built reports a huge distance, so that it loses to anything really
    // near the cursor.
    if (BuildArc(DimensChordTolerance(view), DimensViewUnit(view), t1, t2, arc) < 2 || arc.size() < 2) return 1e15;
    double best = std::min(DimensSegmentDistance(view, cursor, t1, t2), DimensSegmentDistance(view, cursor, t1, m_P4));
    for (size_t i = 0; i + 1 < arc.size(); ++i)
        best = std::min(best, DimensSegmentDistance(view, cursor, arc[i], arc[i + 1]));
    return best;
}

void CDimensAngle::DrawLines3D(CView3d* view, COLORREF colour, CVexoDoc* /*doc*/, const CPartID& /*part*/)
{
    CPoint3d t1, t2;
    std::vector<CPoint3d> arc;
    if (BuildArc(DimensChordTolerance(view), DimensViewUnit(view), t1, t2, arc) < 2) return;
    glDisable(GL_LIGHTING);
    SetDimensColour(colour);
    if (arc.size() > 1) {
        glBegin(GL_LINE_STRIP);
        for (const CPoint3d& p : arc) glVertex3d(p.x, p.y, p.z);
        glEnd();
    }
    DrawDimensArrow(view, m_TangentApex, m_P2, colour);
    // The base line's end gets the inverted colour, which tells it from the moved line's end. The
    // mask clears the top byte that the inversion sets: red 0x0000FF becomes 0xFFFF00.
    DrawDimensArrow(view, m_TangentApex, m_P1, ~colour & 0xFFFFFF);
}

// Uses m_P3, m_P4 and m_Value as the last BuildArc left them, so the arc has to be built before
// the label is drawn.
void CDimensAngle::DrawLabel(CWnd* window, COLORREF colour, CVexoDoc* doc, const CPartID& /*part*/)
{
    if (!doc) return;
    const CPoint3d T = m_P3 + m_TextDir * m_Offset;
    const CPoint3d dir = T.x < m_P4.x ? CPoint3d(-1, 0, 0) : CPoint3d(1, 0, 0);
    // GetValue is used because m_Name may hold degrees, minutes and seconds, and it gives radians
    // like m_Value.
    if (!m_Name.IsEmpty()) colour = MatchColour(GetValue(), colour);
    DrawTextGDI(window, m_P4, dir, m_Value, colour);
}

// Only the radius changes; the angle and its sector stay. The centre m_P3 must be in document
// coordinates, as BuildArc leaves it.
void CDimensAngle::DragTo(const CPoint3d& /*from*/, const CPoint3d& to) { m_Radius = to.DistanceTo(m_P3); }

// Exchanges the roles of the two lines, so that the former base becomes the one that is turned.
int CDimensAngle::Reverse()
{
    CFigure* owner = GetFigure();
    if (!owner) return 1;
    // Only a line of the owning figure can be the moved one, so a base from elsewhere can't take
    // that role.
    if (!(m_BasePrim.ID == owner->m_ID && m_BasePrim.PartID == owner->m_PartID)) {
        ErrorBox("It is Imposible!");
        return 1;
    }
    const CSelectPrim keep = m_Prim;
    m_Prim = m_BasePrim;
    m_BasePrim = keep;
    m_Value = 0.0;
    CPoint3d b0, b1, m0, m1;
    if (PlaneLines(b0, b1, m0, m1) != 0) {
        ErrorBoxId(369);
        return 1;
    }
    CPoint3d V;
    if (!Cross(b0, b1, m0, m1, V)) {
        ErrorBoxId(370);
        return 1;
    }
    PointsDocToPlane();
    // m_P1 must lie on the base line and m_P2 on the moved one before DeriveFlags runs. Around the
    // same crossing this flips m_Side.
    std::swap(m_P1, m_P2);
    m_P3 = Flat(V);
    DeriveFlags(b0, b1, m0, m1);
    PointsPlaneToDoc();
    return 0;
}

void CDimensAngle::ReverseIfAxisSegment()
{
    const CLinkLine* link = GetElement();
    if (!link) return;
    // A horizontal or vertical link can't be turned and keep its type, so it becomes the base and
    // the other line takes the turn.
    if (link->GetType() == LINK_HOR || link->GetType() == LINK_VERT) Reverse();
}

/*
 * Implements a circular arc as one link of an owning chain, held as three records (start 0, centre
 * 1, end 2) with a radius and a sense of rotation, 0 being counter-clockwise. Length, distance,
 * box, drawing and the spline conversions work on chords: ApproximatePoints samples the arc in the
 * owner's plane and maps the samples back. Crossings are computed on the whole circle and then
 * filtered by the angular span. Edits write the records first and then refresh their plane copies,
 * because the span test and the sampling take the centre from those copies. Without an owner there
 * are no samples.
 */
#include "curves/segments/arc.h"

#include "curves/figures/cubspline.h"

#include "curves/figures/curveview.h"
#include "curves/pointlist/line.h"
#include "curves/segments/arcmath.h"
#include "curves/segments/bezier.h"
#include "curves/segments/segbuffer.h"
#include "curves/segments/spline.h"
#include "geometry/geomfunc.h"
#include "geometry/line2p.h"
#include "geometry/report.h"
#include "geometry/selectprim.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "platform/resources.h"

#include <GL/gl.h>

#include <cmath>
#include <memory>
#include <cstdio>
#include <vector>

IMPLEMENT_SERIAL(CArc, CLinkLine, VERSIONABLE_SCHEMA | 1)

namespace {

constexpr UINT kStrImpossible = 363;  // "Невозможная геометрия"
constexpr UINT kStrArcRadius = 347;   // "Радиус Дуги"

CPoint3d Rec(const CPoint5d* p) { return {p->x, p->y, p->z}; }

int ArcTangentAt(const CArc& arc, const CPoint3d& point, CPoint3d& out);

// Callers that pass a zero fallback get a zero direction for a point lying on the centre, which
// then puts the arc's end on the centre itself instead of dividing by a tiny length.
CPoint3d UnitOr(const CPoint3d& v, const CPoint3d& fallback)
{
    const double len = v.Length();
    return IsUsableLength(len) ? v * (1.0 / len) : fallback;
}

void WriteText(CFile* file, const char* text)
{
    if (file) file->Write(text, static_cast<UINT>(std::strlen(text)));
}

}  // namespace

// ---- Construction -------------------------------------------------------------

CArc::CArc()
{
    Init(3);
}

// The start fixes the radius, and the given end only supplies a direction. With centre (0,0,0),
// start (5,0,0) and end (0,8,0) the radius is 5 and the end record becomes (0,5,0).
CArc::CArc(const CPoint3d& centre, const CPoint3d& start, const CPoint3d& end)
{
    if (Init(3) != 0) return;
    m_Radius = Distance3d(centre, start);
    AssignPoint(0, start);
    AssignPoint(1, centre);
    AssignPoint(2, centre + UnitOr(end - centre, CPoint3d()) * m_Radius);
}

CArc::CArc(double xs, double ys, double xc, double yc, double xe, double ye)
    : CArc(CPoint3d(xc, yc, 0), CPoint3d(xs, ys, 0), CPoint3d(xe, ye, 0))
{
}

CArc::CArc(const CArc& other)
    : CLinkLine(other), m_Sense(other.m_Sense), m_Radius(other.m_Radius), m_Plane(other.m_Plane)
{
}

CLinkLine* CArc::Clone() const
{
    CArc* copy = new (std::nothrow) CArc(*this);
    if (!copy) GeoErrorId(kGeoStrNoMemory);
    return copy;
}

int CArc::GetType() const { return LINK_ARC; }

CLinkLine* CArc::ToBezier() const
{
    if (m_num < 3) return nullptr;
    const CPoint3d S = GetLinkStart(), E = GetLinkEnd();
    const CPoint3d C = PlaneCentre();
    const CPoint3d s2 = PointToPlane(S), e2 = PointToPlane(E);
    const bool full = std::hypot(e2.x - s2.x, e2.y - s2.y) < 0.01;
    const double sweep = ArcSweep(ArcAngleAbout(C, s2), ArcAngleAbout(C, e2), static_cast<int>(m_Sense), full);
    // Arm length that makes a single cubic follow the arc. For a quarter turn of radius 10,
    // tan(22.5 degrees) is 0.4142, so k is about 5.52.
    const double k = 4.0 / 3.0 * std::tan(std::fabs(sweep) / 4.0) * m_Radius;
    // The end tangents in the sense of rotation; without an owner the arc is
    // taken in its records' own plan.
    auto tangentAt = [&](const CPoint3d& p, CPoint3d& out) {
        // ArcTangentAt needs the owner's frames and fails for a point on the centre; both cases
        // fall through to the plain xy tangent below.
        if (GetIndexInOwner() >= 0 && ArcTangentAt(*this, p, out) == 0) return;
        const CPoint3d r = UnitOr(p - PointXYZ(1), CPoint3d(1, 0, 0));
        out = m_Sense == 0 ? CPoint3d(-r.y, r.x, 0) : CPoint3d(r.y, -r.x, 0);
    };
    CPoint3d d0, d1;
    tangentAt(S, d0);
    tangentAt(E, d1);
    // Both tangents point the way the arc runs, so the inner control points lie ahead of the start
    // and behind the end.
    CBezierSpline* bez = new (std::nothrow) CBezierSpline(S, S + d0 * k, E - d1 * k, E);
    if (!bez) GeoErrorId(kGeoStrNoMemory);
    return bez;
}
int CArc::IsStraight() const { return 0; }
double CArc::GetRadius() const { return m_Radius; }
int CArc::ChangeRadius(double dr) { return AddToRadius(dr); }

// Trusts the start and centre records and derives the radius from them; the end record is not
// moved. A radius of zero is reported as 1.
int CArc::Rebuild()
{
    if (m_num < 3) return 1;
    m_Radius = Distance3d(PointXYZ(1), PointXYZ(0));
    RefreshPlaneCopies();
    return m_Radius > 0 ? 0 : 1;
}

// ---- Storage -----------------------------------------------------------------

void CArc::Serialize(CArchive& ar)
{
    CLinkLine::Serialize(ar);
    // Every arc has its start, centre and end; a record with another count
    // is not an arc.
    if (!ar.IsStoring() && m_num != 3)
        throw CArchiveException(CArchiveException::badIndex, "arc segment without three points");
    auto vec = [&ar](CPoint3d& v, bool store) {
        if (store)
            ar << v.x << v.y << v.z;
        else
            ar >> v.x >> v.y >> v.z;
    };
    // Reading and writing share one field order: base class, sense, radius, then the plane's
    // origin and its X, Y and Z axes. Changing the order on one side only would make stored arcs
    // unreadable.
    const bool store = ar.IsStoring();
    if (store) {
        ar << m_Sense << m_Radius;
    } else {
        ar >> m_Sense >> m_Radius;
        // The reference point is not stored. It matters only between BeforeOwnerTransform and
        // AfterOwnerTransform, so a loaded arc starts with a cleared one.
        m_RefPoint = CPoint3d();
    }
    vec(m_Plane.m_Origin, store);
    vec(m_Plane.m_AxisX, store);
    vec(m_Plane.m_AxisY, store);
    vec(m_Plane.m_AxisZ, store);
}

// ---- Plane of the owner ---------------------------------------------------------

void CArc::RefreshPlaneCopies()
{
    // PlaneCentre reads s and t, not x and y. A centre moved without this call would leave the
    // samples and span tests turning about the old centre.
    for (int i = 0; i < m_num; ++i) {
        m_points[i].s = m_points[i].x;
        m_points[i].t = m_points[i].y;
    }
}

CPoint3d CArc::PlaneCentre() const
{
    if (m_num < 2) return {};
    return {m_points[1].s, m_points[1].t, 0.0};
}

CPoint3d CArc::PointToPlane(const CPoint3d& p) const
{
    // With no owner there is no plane to ask, so x and y serve as plane coordinates and z is
    // dropped.
    if (!m_owner) return {p.x, p.y, 0.0};
    double s = 0, t = 0;
    m_owner->PointTo2D(p, s, t);
    return {s, t, 0.0};
}

CPoint3d CArc::PlaneToPoint(const CPoint3d& q) const
{
    if (!m_owner) return q;
    CSystemCoord own, doc;
    m_owner->GetOwnerFrame(own);
    m_owner->GetDocumentFrame(doc);
    // q is built up along the owner frame's two plane axes, its z being ignored, and the result is
    // then expressed in the document's system.
    CPoint3d w = own.m_Origin + own.m_AxisX * q.x + own.m_AxisY * q.y;
    w.ToLocal(doc);
    return w;
}

// ---- Points -------------------------------------------------------------------

int CArc::ApproximatePoints(double tol, CPoint3d* buffer) const
{
    // The buffer must hold kArcMaxPoints entries, as the callers here provide. A return of 0 means
    // nothing could be sampled, and the callers turn that into their own failure value.
    if (!m_owner || m_Radius == 0 || m_num < 3 || !buffer) return 0;
    // The ends are asked of the owner and not read from records 0 and 2, so the samples follow
    // what the owner regards as the ends of this link.
    const CPoint3d S = PointToPlane(m_owner->GetLinkStartPoint(this));
    const CPoint3d E = PointToPlane(m_owner->GetLinkEndPoint(this));
    const int n = ArcPlanePoints(PlaneCentre(), std::fabs(m_Radius), S, E, static_cast<int>(m_Sense), tol, buffer);
    for (int i = 0; i < n; ++i) buffer[i] = PlaneToPoint(buffer[i]);
    return n;
}

// Only the angle about the centre counts, not the distance from it; a point far off the circle can
// be in the span. Without an owner there are no ends to compare and the whole circle counts, while
// a zero radius accepts nothing.
int CArc::IsAngleInSpan(const CPoint3d& p) const
{
    if (m_Radius == 0) return 0;
    if (!m_owner) return 1;
    const CPoint3d C = PlaneCentre();
    const double aS = ArcAngleAbout(C, PointToPlane(m_owner->GetLinkStartPoint(this)));
    const double aE = ArcAngleAbout(C, PointToPlane(m_owner->GetLinkEndPoint(this)));
    const double aP = ArcAngleAbout(C, PointToPlane(p));
    return ArcAngleInSpan(aS, aE, aP, static_cast<int>(m_Sense));
}

void CArc::GetQuadrantPoints(CPoint3d* out) const
{
    // Needs room for four points. The axis offsets hold only for an arc lying in z = 0, so if a
    // record is more than 0.01 off that plane all four results collapse to the centre.
    const CPoint3d c = m_num > 1 ? Rec(&m_points[1]) : CPoint3d();
    bool flat = m_num >= 3;
    for (int i = 0; i < m_num; ++i) flat = flat && std::fabs(m_points[i].z) <= 0.01;
    const double R = m_Radius;
    if (!flat) {
        for (int i = 0; i < 4; ++i) out[i] = c;
        return;
    }
    out[0] = c + CPoint3d(0, R, 0);
    out[1] = c + CPoint3d(R, 0, 0);
    out[2] = c + CPoint3d(0, -R, 0);
    out[3] = c + CPoint3d(-R, 0, 0);
}

// The caller owns the returned line and deletes it, as Cross does. It may be null when memory runs
// out, or be built from no points when the arc has no owner.
CLine* CArc::Approximate(double tolerance) const
{
    std::vector<CPoint3d> buf(kArcMaxPoints);
    const int n = ApproximatePoints(tolerance, buf.data());
    CLine* line = new (std::nothrow) CLine(buf.data(), n);
    if (!line) GeoErrorId(kGeoStrNoMemory);
    return line;
}

double CArc::GetLength() const
{
    // Asked for every arc a line takes in (a DXF file of many arcs): one
    // buffer a thread, not a fresh zeroed one per call, which with a large
    // heap cost more than the arc itself.
    thread_local std::vector<CPoint3d> buf(kArcMaxPoints);
    const int n = ApproximatePoints(0.01, buf.data());
    // The chords lie inside the circle, so the sum is slightly shorter than the true arc length.
    // PointAtLength samples with the same tolerance, which keeps its distances consistent with
    // this length.
    double len = 0;
    for (int i = 1; i < n; ++i) len += Distance3d(buf[i - 1], buf[i]);
    return len;
}

// Measured along the sampled chords, so the result can lie slightly inside the circle; SetPoint
// projects it back where that matters. With fewer than two samples it returns 1 and leaves out
// alone.
int CArc::PointAtFraction(double f, CPoint3d& out) const
{
    std::vector<CPoint3d> buf(kArcMaxPoints);
    const int n = ApproximatePoints(0.01, buf.data());
    if (n < 2) return 1;
    CLine line(buf.data(), n);
    return line.PointAtFraction(f, out);
}

int CArc::PointAtLength(double length, CPoint3d& out) const
{
    std::vector<CPoint3d> buf(kArcMaxPoints);
    const int n = ApproximatePoints(0.01, buf.data());
    if (n < 2) return 1;
    CLine line(buf.data(), n);
    return line.PointAtDistance(0, length, out);
}

double CArc::ParamOfPoint(const CPoint3d& p) const
{
    std::vector<CPoint3d> buf(kArcMaxPoints);
    const int n = ApproximatePoints(0.01, buf.data());
    if (n < 2) return 0;
    CLine line(buf.data(), n);
    return line.FindFractionOfNearestPoint(p);
}

double CArc::DistanceToXY(double x, double y) const
{
    std::vector<CPoint3d> buf(kArcMaxPoints);
    const int n = ApproximatePoints(0.05, buf.data());
    // 1e15 stands for no distance, so an arc that cannot be sampled loses against any link that
    // can be measured.
    if (n < 2) return 1e15;
    double best = 1e15;
    for (int i = 1; i < n; ++i)
        best = std::min(best, DistPointSegment2d(x, y, buf[i - 1].x, buf[i - 1].y, buf[i].x, buf[i].y));
    return best;
}

double CArc::DistanceXY(const CPoint3d& p) const { return DistanceToXY(p.x, p.y); }

void CArc::GetBoundBoxCS(const CPoint3d& A, const CPoint3d& B, const CPoint3d& C, CBoundBox& box) const
{
    // Starts inside out so that the first sample sets every bound. An arc without samples leaves
    // the box that way, with each minimum above its maximum.
    box.XMin = box.YMin = box.ZMin = 1e15;
    box.XMax = box.YMax = box.ZMax = -1e15;
    std::vector<CPoint3d> buf(kArcMaxPoints);
    const int n = ApproximatePoints(0.1, buf.data());
    for (int i = 0; i < n; ++i) {
        // A, B and C are where the three unit axes land, so this is a matrix product by columns:
        // the identity axes passed by GetBoundBox leave the point as it is.
        const CPoint3d q = A * buf[i].x + B * buf[i].y + C * buf[i].z;
        box.XMin = std::min(box.XMin, q.x);
        box.XMax = std::max(box.XMax, q.x);
        box.YMin = std::min(box.YMin, q.y);
        box.YMax = std::max(box.YMax, q.y);
        box.ZMin = std::min(box.ZMin, q.z);
        box.ZMax = std::max(box.ZMax, q.z);
    }
}

void CArc::GetBoundBox(CBoundBox& box) const
{
    GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), box);
}

// Indices 0 to 2 are the records and 3 to 6 the quadrant points in the order top, right, bottom,
// left. Index 4, for example, gives q[1], the centre plus the radius along x.
int CArc::CopyPoint(int i, CPoint3d& out) const
{
    if (i >= 0 && i < 3 && i < m_num) {
        out = Rec(&m_points[i]);
        return 0;
    }
    if (i >= 3 && i <= 6) {
        CPoint3d q[4];
        GetQuadrantPoints(q);
        out = q[i - 3];
        return 0;
    }
    GeoError("BAD Index of Points");
    return 1;
}

// ---- Drawing -------------------------------------------------------------------

void CArc::Draw3D(CView3d* view) const
{
    std::vector<CPoint3d> buf(kArcMaxPoints);
    const int n = ApproximatePoints(CurvePixelSize(view) / 10.0, buf.data());
    // The complement also sets the top byte, so it is masked back to 24 bits: 0x0000FF becomes
    // 0xFFFF00.
    const COLORREF c = m_highlight ? ~m_color & 0xFFFFFF : m_color;
    glColor3ub(GetRValue(c), GetGValue(c), GetBValue(c));
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < n; ++i) glVertex3d(buf[i].x, buf[i].y, buf[i].z);
    glEnd();
    if (!CurveShowKnots(view) || m_num < 3) return;
    CurveDrawPoint(view, Rec(&m_points[1]), kLinkKnotColor, 2.0f);
    CurveDrawPoint(view, Rec(&m_points[2]), kLinkKnotColor, 2.0f);
    CurveDrawPoint(view, Rec(&m_points[0]), 255, 2.0f);
    CPoint3d q[4];
    GetQuadrantPoints(q);
    // The quadrant points belong to the full circle; those outside the arc's span are not shown.
    for (const CPoint3d& p : q)
        if (IsAngleInSpan(p)) CurveDrawPoint(view, p, kLinkKnotColor, 2.0f);
}

void CArc::Draw2D(CDrawDC* dc, double dx, double dy, double kx, double ky) const
{
    std::vector<CPoint3d> buf(kArcMaxPoints);
    const int n = ApproximatePoints(0.1, buf.data());
    if (n < 2 || !dc) return;
    CLine line(buf.data(), n);
    line.DrawOnDC(dc, dx, dy, kx, ky);
}

void CArc::AppendInfo(CFile* buffer)
{
    if (!buffer) return;
    char text[256];
    std::snprintf(text, sizeof text, "Arc %s", "\r\n");
    WriteText(buffer, text);
    std::snprintf(text, sizeof text, "ID=%d%s", m_id, "\r\n");
    WriteText(buffer, text);
    const CString label = LoadResString(kStrArcRadius);
    std::snprintf(text, sizeof text, "%s=%5.2f %s", static_cast<const char*>(label), m_Radius, "\r\n");
    WriteText(buffer, text);
    for (int i = 0; i < m_num; ++i) {
        std::snprintf(text, sizeof text, "%d ", i);
        WriteText(buffer, text);
        m_points[i].WriteText(buffer);
    }
}

// ---- Transforms -------------------------------------------------------------------

void CArc::PointsFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CLinkLine::PointsFromCS(o, X, Y, Z);
    // The origin and the reference point are positions and take part in the shift, while the axes
    // are directions and are only turned. Carrying the reference point along is what lets
    // AfterOwnerTransform compare it with the transformed ends.
    m_Plane.m_Origin.ToWorldAxes(o, X, Y, Z);
    m_RefPoint.ToWorldAxes(o, X, Y, Z);
    m_Plane.m_AxisX.DirToWorldAxes(X, Y, Z);
    m_Plane.m_AxisY.DirToWorldAxes(X, Y, Z);
    m_Plane.m_AxisZ.DirToWorldAxes(X, Y, Z);
}

void CArc::PointsToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CLinkLine::PointsToCS(o, X, Y, Z);
    m_Plane.m_Origin.ToLocalAxes(o, X, Y, Z);
    m_RefPoint.ToLocalAxes(o, X, Y, Z);
    m_Plane.m_AxisX.DirToLocalAxes(X, Y, Z);
    m_Plane.m_AxisY.DirToLocalAxes(X, Y, Z);
    m_Plane.m_AxisZ.DirToLocalAxes(X, Y, Z);
}

void CArc::Move(const CPoint3d& dir, double dist)
{
    CLinkLine::Move(dir, dist);
    // A shift leaves the axes of the plane as they are; only its origin follows.
    m_Plane.m_Origin += dir * dist;
}

void CArc::MoveTo(const CPoint3d& a, const CPoint3d& b)
{
    CLinkLine::MoveTo(a, b);
    if (Distance3d(a, b) >= 1e-6) m_Plane.m_Origin += b - a;
}

void CArc::Scale(const CPoint3d& c, double kx, double ky, double kz)
{
    CLinkLine::Scale(c, kx, ky, kz);
    // The radius is measured again from the scaled records, not multiplied by a factor, so it
    // agrees with the start point.
    if (m_num >= 2) m_Radius = Distance3d(Rec(&m_points[1]), Rec(&m_points[0]));
}

void CArc::MirrorLocalZ()
{
    CLinkLine::MirrorLocalZ();
    m_RefPoint.z = -m_RefPoint.z;
}

void CArc::MirrorLocalZFlip()
{
    // Calls the base version directly and bypasses this class's own MirrorLocalZ, so the reference
    // point stays put and the sense is switched instead.
    CLinkLine::MirrorLocalZ();
    ToggleDirection();
}

void CArc::Reverse()
{
    CLinkLine::Reverse();
    // The same piece of circle walked backwards needs the other sense. A counter-clockwise arc
    // from 0 to 90 degrees becomes a clockwise one from 90 to 0; with the old sense it would cover
    // the other 270 degrees.
    ToggleDirection();
}

DWORD CArc::ToggleDirection()
{
    m_Sense = m_Sense == 1 ? 0 : 1;
    return m_Sense;
}

// ---- Radius -------------------------------------------------------------------------

void CArc::MoveEndsToRadius(double r)
{
    // Centre and both end angles stay, only the distance changes. Callers make sure that there are
    // three records and that r is positive.
    m_Radius = r;
    const CPoint3d c = Rec(&m_points[1]);
    AssignPoint(0, c + UnitOr(Rec(&m_points[0]) - c, CPoint3d()) * r);
    AssignPoint(2, c + UnitOr(Rec(&m_points[2]) - c, CPoint3d()) * r);
    RefreshPlaneCopies();
}

int CArc::SetRadius(double r)
{
    if (m_num < 3) return 1;
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(r > 0)) {
        GeoError("Rad=0!");
        return 1;
    }
    MoveEndsToRadius(r);
    return 0;
}

int CArc::Offset(double d)
{
    if (m_num < 3) return 1;
    // A positive d shifts the arc to the left of its direction of travel, which is towards the
    // centre when running counter-clockwise. Radius 10 with d = 3 gives 7 for sense 0 and 13 for
    // sense 1.
    const double r = m_Sense == 0 ? m_Radius - d : m_Radius + d;
    if (!(r > 0)) {
        GeoError("Эквидистанта больше чем радиус!");
        return 1;
    }
    MoveEndsToRadius(r);
    return 0;
}

int CArc::AddToRadius(double d)
{
    if (m_num < 3) return 1;
    if (!(m_Radius + d > 0)) {
        GeoError("Arc Radius<0!");
        return 1;
    }
    m_Radius += d;
    SetPoint(0, Rec(&m_points[0]), 0);
    return 0;
}

int CArc::ProjectPoint(const CPoint3d& p, CPoint3d& out) const
{
    if (m_num < 3) return 1;
    const CPoint3d c = Rec(&m_points[1]);
    // The difference is taken before out is written, so p and out may be the same variable, as in
    // SetPoint. The result lies on the full circle whether or not it is in the span; a point at
    // the centre gives the centre.
    const CPoint3d d = p - c;
    const double len = d.Length();
    out = IsUsableLength(len) ? c + d * (m_Radius / len) : c;
    return 0;
}

int CArc::SetEndPoint(const CPoint3d& p, int /*propagate*/)
{
    if (m_num < 3) return 1;
    const CPoint3d c = Rec(&m_points[1]);
    // Only the direction of p is used: centre and radius stay, so the end lands on the circle and
    // not necessarily on p. The change is not passed on to other links.
    AssignPoint(2, c + UnitOr(p - c, CPoint3d()) * m_Radius);
    RefreshPlaneCopies();
    return 0;
}

// ---- Directions ---------------------------------------------------------------------

namespace {

// The tangent of the arc at a record, turned from the sketch frame back to
// the document's system.
int ArcTangentAt(const CArc& arc, const CPoint3d& point, CPoint3d& out)
{
    if (!arc.m_owner) return 1;
    CSystemCoord own, doc;
    arc.m_owner->GetOwnerFrame(own);
    arc.m_owner->GetDocumentFrame(doc);
    CPoint3d p = point, c = arc.PointXYZ(1);
    // Point and centre go from the document's system through world into the owner's frame, where
    // the arc is flat and a plain 2D perpendicular is its tangent.
    p.ToWorld(doc);
    p.ToLocal(own);
    c.ToWorld(doc);
    c.ToLocal(own);
    const double dx = p.x - c.x, dy = p.y - c.y;
    const double len = std::hypot(dx, dy);
    if (!IsUsableLength(len)) return 1;
    const double k = arc.m_Sense == 0 ? 1.0 : -1.0;
    // The radius vector turned by 90 degrees. At (1,0) from the centre, sense 0 gives (0,1) and
    // the other sense (0,-1).
    CPoint3d d(-dy / len * k, dx / len * k, 0.0);
    d.DirToWorld(own);
    d.DirToLocal(doc);
    out = UnitOr(d, d);
    return 0;
}

}  // namespace

// Both directions point along the travel of the arc, so the start direction leads into it and the
// end direction out of it.
int CArc::GetStartDirection(CPoint3d& out) const { return ArcTangentAt(*this, PointXYZ(0), out); }
int CArc::GetEndDirection(CPoint3d& out) const { return ArcTangentAt(*this, PointXYZ(2), out); }

// ---- Crossings -------------------------------------------------------------------------

int CArc::KeepInSpan(const CPoint3d* pts, int n, CPoint3d** out) const
{
    // Two circles, or a circle and a line, meet at most twice, hence the fixed room for two
    // points. With n = 0 the input may be null, which CrossArc relies on.
    CPoint3d kept[2];
    int k = 0;
    for (int i = 0; i < n && k < 2; ++i)
        if (IsAngleInSpan(pts[i])) kept[k++] = pts[i];
    return SegWritePoints(out, kept, k);
}

// Reads pts[0] unconditionally, so callers must rule out n = 0 first. On equal distances the first
// point wins.
CPoint3d CArc::Nearer(const CPoint3d* pts, int n, const CPoint3d& ref)
{
    if (n >= 2 && Distance3d(pts[1], ref) < Distance3d(pts[0], ref)) return pts[1];
    return pts[0];
}

namespace {

bool RadiusTooSmall(double r)
{
    if (r < 0.0003) {
        GeoError("Радиус Окружности = 0!");
        return true;
    }
    return false;
}

}  // namespace

int CArc::CrossLine2D(const LINE_2P& segment, CPoint3d** out)
{
    if (RadiusTooSmall(m_Radius)) return 0;
    CPoint3d pts[2];
    const int n = CircleCrossSegment(PointXYZ(1), m_Radius, segment.p1, segment.p2, pts);
    return KeepInSpan(pts, n, out);
}

int CArc::CrossLineRecord(const LINE_2P& line, CPoint3d** out)
{
    if (RadiusTooSmall(m_Radius)) return 0;
    CPoint3d pts[2];
    const int n = CircleCrossLine(PointXYZ(1), m_Radius, line.p1, line.p2, pts);
    return KeepInSpan(pts, n, out);
}

int CArc::IntersectLine2D(const LINE_2P& line, CPoint3d& out, CPoint3d& out2)
{
    if (RadiusTooSmall(m_Radius)) return 0;
    CPoint3d pts[2];
    const int n = CircleCrossLine(PointXYZ(1), m_Radius, line.p1, line.p2, pts);
    // Unlike the other crossing methods this one skips the span test, so points on the missing
    // part of the circle are reported too. Outputs without a crossing keep their old values.
    if (n > 0) out = pts[0];
    if (n > 1) out2 = pts[1];
    return n;
}

int CArc::CrossCircle(const CPoint3d& centre, double radius, CPoint3d** out)
{
    CPoint3d pts[2];
    const int n = CircleCrossCircle(PointXYZ(1), m_Radius, centre, radius, pts);
    return KeepInSpan(pts, n, out);
}

int CArc::CrossArc(CLinkLine* arc, CPoint3d** out)
{
    if (!arc) return 0;
    CPoint3d* theirs = nullptr;
    // The other arc filters the crossings by its own span and KeepInSpan then applies this one's,
    // so a point must lie on both arcs. The interim block is malloc memory and is released here.
    const int n = arc->CrossCircle(PointXYZ(1), m_Radius, &theirs);
    const int k = KeepInSpan(theirs, n, out);
    std::free(theirs);
    return k;
}

int CArc::CrossPolyline(const CLine* line, CPoint3d** out)
{
    if (!line) return 0;
    std::vector<CPoint3d> all;
    for (int i = 0; i + 1 < line->np(); ++i) {
        CPoint3d pts[2];
        const int n = CircleCrossSegment(PointXYZ(1), m_Radius, *line->GetPoint(i), *line->GetPoint(i + 1), pts);
        for (int k = 0; k < n; ++k)
            if (IsAngleInSpan(pts[k])) all.push_back(pts[k]);
    }
    std::vector<CPoint3d> merged;
    // A crossing at a shared vertex is found by both segments that meet there and is dropped the
    // second time. Only the last kept point is compared, so a polyline that returns to the same
    // place later still reports it again.
    for (const CPoint3d& p : all)
        if (merged.empty() || Distance3d(merged.back(), p) >= 0.001) merged.push_back(p);
    return SegWritePoints(out, merged.data(), static_cast<int>(merged.size()));
}

int CArc::Cross(CLinkLine* other, CPoint3d** out)
{
    if (!other) return 0;
    if (other->GetType() == LINK_ARC) return CrossArc(other, out);
    // Links other than arcs are crossed as a polyline of tolerance 0.003, so these crossings are
    // approximate, unlike the arc with arc case.
    CLine* line = other->Approximate(0.003);
    if (!line) return 0;
    const int n = CrossPolyline(line, out);
    delete line;
    return n;
}

// ---- Cutting and conversions -----------------------------------------------------------

CLinkLine* CArc::SplitAt(const CPoint3d& /*p*/)
{
    GeoErrorId(kStrImpossible);
    return nullptr;
}

void CArc::ExtendBy(double /*d*/, int /*atEnd*/) {}

CLinkLine* CArc::ToSpline() const
{
    std::vector<CPoint3d> buf(kArcMaxPoints);
    // The tolerance grows with the radius, so the sampling depends on the shape and not on the
    // size: radius 30 gives 1, radius 3 gives 0.1.
    const int n = ApproximatePoints(std::fabs(m_Radius) / 30.0, buf.data());
    CSpline* spline = new (std::nothrow) CSpline(buf.data(), n);
    if (!spline) GeoErrorId(kGeoStrNoMemory);
    return spline;
}

CCubSpline* CArc::ToCubSpline() const
{
    // The interim spline is freed on every return path; only the new figure, in the arc's colour,
    // passes to the caller.
    std::unique_ptr<CLinkLine> spline(ToSpline());
    auto* nodes = dynamic_cast<CSpline*>(spline.get());
    if (!nodes || nodes->m_n7 < 2) return nullptr;
    auto* figure = new (std::nothrow) CCubSpline(nodes->m_p7, nodes->m_n7);
    if (!figure) GeoErrorId(kGeoStrNoMemory);
    else figure->SetColor(m_color);
    return figure;
}

int CArc::IsAnchorRef(const CSelectPrim& prim) const { return prim.Index == 1 ? 1 : 0; }

// ---- Editing in a sketch ---------------------------------------------------------------

bool CArc::HasRadiusConstraint() const
{
    for (CLinkConstraint* c : GetConstraints())
        if (c && c->GetKind() == CONSTR_RAD) return true;
    return false;
}

int CArc::SetPoint(int k, const CPoint3d& P, int f)
{
    // Without an owner nothing is changed, yet the call counts as done.
    if (!m_owner) return 0;
    if (k > 2 || k < 0 || m_num < 3) return 1;
    if (HasRadiusConstraint()) {
        // With a radius constraint the radius survives every edit: a dragged end only turns about
        // the centre, and a dragged centre carries both ends with it.
        const double R = m_Radius;
        if (k == 0 || k == 2) AssignPoint(k, P);
        // The end directions are taken before a dragged centre is stored, so the arc is shifted
        // without turning. Centre (0,0) with start (5,0) dragged to (2,1) puts the start at (7,1).
        const CPoint3d c0 = PointXYZ(1);
        const CPoint3d rs = UnitOr(PointXYZ(0) - c0, CPoint3d());
        const CPoint3d re = UnitOr(PointXYZ(2) - c0, CPoint3d());
        if (k == 1) AssignPoint(1, P);
        m_points[1].z = 0;
        const CPoint3d c = PointXYZ(1);
        AssignPoint(0, c + rs * R);
        AssignPoint(2, c + re * R);
    } else {
        // The guide point sits close to the end that stays: at 95 percent of the length when the
        // start is dragged, at 5 percent when the end is. A circle through it nearly keeps the
        // tangent there. It must be sampled before the record changes, or it would come from the
        // wrong arc.
        const double L = GetLength();
        CPoint3d G;
        const int noGuide = PointAtLength(k == 0 ? 0.95 * L : 0.05 * L, G);
        // The sample lies on a chord; on the circle itself a point that
        // already lies there refits to the very same circle.
        if (!noGuide) ProjectPoint(G, G);
        AssignPoint(k, P);
        if (k == 2) {
            // A provisional radius; it stands if there is no guide point or if no circle passes
            // through the three points.
            m_Radius = Distance3d(PointXYZ(1), PointXYZ(2));
            if (!noGuide) ReshapeThroughPoint(0, G);
        } else if (k == 0) {
            m_Radius = Distance3d(PointXYZ(1), PointXYZ(0));
            if (!noGuide) ReshapeThroughPoint(0, G);
        } else {
            // A dragged centre keeps the start fixed: the radius becomes the distance to it and
            // the end slides along its direction onto the new circle.
            const CPoint3d c = PointXYZ(1);
            m_Radius = Distance3d(c, PointXYZ(0));
            AssignPoint(2, c + UnitOr(PointXYZ(2) - c, CPoint3d()) * m_Radius);
        }
    }
    RefreshPlaneCopies();
    // With f = 0 the edit stays within this link. The joining methods depend on that, since
    // passing it on would move links that are already placed.
    if (!f) return 0;
    const int i = GetIndexInOwner();
    if (i > 0) {
        if (CLinkLine* prev = m_owner->GetLink(i - 1)) prev->SetEndPoint(PointXYZ(0), f);
    }
    // In a closed chain the link before the first is the last one, so its end follows the new
    // start. This path returns at once and leaves the next link alone, as does a last link that is
    // this arc itself.
    if (i == 0 && k == 0 && m_owner->IsClosed()) {
        CLinkLine* last = m_owner->GetLastLink();
        return last && last != this ? last->SetEndPoint(PointXYZ(0), f) : 0;
    }
    if (i >= 0 && i < m_owner->GetLinkCount() - 1) {
        // The next link gets f as well and can hand the change further along the chain.
        if (CLinkLine* next = m_owner->GetLink(i + 1)) return next->SetPoint(0, PointXYZ(2), f);
    }
    return 0;
}

void CArc::ReshapeThroughPoint(int /*i*/, const CPoint3d& P)
{
    if (m_num < 3) return;
    CPoint3d c;
    // The ends stay and the centre moves. A result of 0 means that no circle was found, and the
    // arc is left untouched.
    const double r = CircleThrough3Points(PointXYZ(0), PointXYZ(2), P, c);
    if (r == 0) return;
    m_Radius = r;
    m_points[1].x = c.x;
    m_points[1].y = c.y;
    RefreshPlaneCopies();
    // Start and end split the circle in two, and the sense picks the part holding P. From (1,0) to
    // (-1,0), sense 0 runs through (0,1); for P = (0,-1) it is switched. The test reads the new
    // centre, so the plane copies must be refreshed first.
    if (!IsAngleInSpan(P)) ToggleDirection();
}

int CArc::LinkHook106(const CPoint3d& from, const CPoint3d& to)
{
    CPoint3d middle;
    if (m_num < 3 || PointAtFraction(0.5, middle) != 0) return 1;
    const double radius = m_Radius;
    const CPoint3d centre = PointXYZ(1);
    // The middle is moved by the drag vector and not set to the target point, so gripping the arc
    // a little off its middle does not make it jump.
    ReshapeThroughPoint(1, middle + (to - from));
    // A middle dragged onto the chord gives no circle: the arc stays.
    return radius == m_Radius && centre.DistanceTo(PointXYZ(1)) == 0.0 ? 1 : 0;
}

void CArc::BeforeOwnerTransform()
{
    std::vector<CPoint3d> buf(kArcMaxPoints);
    const int n = ApproximatePoints(1.0, buf.data());
    if (n < 2) return;
    CLine line(buf.data(), n);
    // Remembers a point on the arc. The coordinate system changes carry it along, so that
    // AfterOwnerTransform can tell which part of the circle is meant.
    m_RefPoint = line.GetMidPoint();
}

void CArc::AfterOwnerTransform()
{
    if (m_num < 3) return;
    // A mirroring transform turns the sense around. The arc from (1,0) to (0,1) mirrored in x runs
    // from 180 to 90 degrees with its middle at 135; sense 0 would go the long way and miss it, so
    // the sense is switched. BeforeOwnerTransform must have run first.
    if (!IsAngleInSpan(m_RefPoint)) ToggleDirection();
}

int CArc::JoinTo(CLinkLine* next)
{
    if (!next) return 1;
    if (m_num < 3) return 1;
    // Ends that already meet within 0.01 count as joined, and neither link is touched.
    if (Distance3d(next->PointXYZ(0), PointXYZ(2)) < 0.01) return 0;
    if (next->GetType() == LINK_ARC) return JoinToArc(next);
    CPoint3d pts[2];
    const int n = m_Radius >= 0.0003 ? CircleCrossLine(PointXYZ(1), m_Radius, next->PointXYZ(0), next->PointXYZ(1), pts)
                                     : 0;
    if (n == 0) {
        GeoErrorId(kStrImpossible);
        return 1;
    }
    // The line through the next link's first two records can meet the circle twice; the crossing
    // nearer to the present end disturbs the arc least. The next link's start is then put on the
    // same point, without passing the change on.
    const CPoint3d p = Nearer(pts, n, m_owner ? m_owner->GetLinkEndPoint(this) : PointXYZ(2));
    m_points[2].x = p.x;
    m_points[2].y = p.y;
    RefreshPlaneCopies();
    return next->SetPoint(0, PointXYZ(2), 0);
}

namespace {

// Crossings of two circles computed with the larger as the reference.
int CrossTwoCircles(const CPoint3d& c1, double r1, const CPoint3d& c2, double r2, CPoint3d* out)
{
    if (r1 >= r2) return CircleCrossCircle(c1, r1, c2, r2, out);
    return CircleCrossCircle(c2, r2, c1, r1, out);
}

}  // namespace

int CArc::JoinToArc(CLinkLine* arc)
{
    if (!arc) return 1;
    if (m_num < 3) return 1;
    CPoint3d pts[2];
    const int n = CrossTwoCircles(PointXYZ(1), m_Radius, arc->PointXYZ(1), arc->GetRadius(), pts);
    if (n == 0) {
        GeoErrorId(kStrImpossible);
        return 1;
    }
    const CPoint3d p = Nearer(pts, n, m_owner ? m_owner->GetLinkEndPoint(this) : PointXYZ(2));
    // The crossing supplies x and y only; the end keeps its own z.
    AssignPoint(2, CPoint3d(p.x, p.y, m_points[2].z));
    RefreshPlaneCopies();
    return arc->SetPoint(0, PointXYZ(2), 0);
}

int CArc::JoinToLast()
{
    if (!m_owner || m_num < 3) return 1;
    CLinkLine* last = m_owner->GetLastLink();
    if (!last) return 1;
    // Closes the chain: this arc's start and the last link's end are brought to a common point. It
    // mirrors JoinTo, with the start in place of the end.
    if (last->GetType() == LINK_ARC) return JoinToArcStart(last);
    CPoint3d pts[2];
    const int n = m_Radius >= 0.0003 ? CircleCrossLine(PointXYZ(1), m_Radius, last->PointXYZ(0), last->PointXYZ(1), pts)
                                     : 0;
    if (n == 0) {
        GeoErrorId(kStrImpossible);
        return 1;
    }
    const CPoint3d p = Nearer(pts, n, m_owner->GetLinkStartPoint(this));
    AssignPoint(0, CPoint3d(p.x, p.y, m_points[0].z));
    RefreshPlaneCopies();
    return last->SetEndPoint(PointXYZ(0), 0);
}

int CArc::JoinToArcStart(CLinkLine* arc)
{
    if (!arc) return 1;
    if (m_num < 3) return 1;
    CPoint3d pts[2];
    const int n = CrossTwoCircles(PointXYZ(1), m_Radius, arc->PointXYZ(1), arc->GetRadius(), pts);
    if (n == 0) {
        GeoErrorId(kStrImpossible);
        return 1;
    }
    const CPoint3d p = Nearer(pts, n, m_owner ? m_owner->GetLinkStartPoint(this) : PointXYZ(0));
    AssignPoint(0, CPoint3d(p.x, p.y, m_points[0].z));
    RefreshPlaneCopies();
    // The last arc keeps its centre and radius in SetEndPoint; as the point was computed on both
    // circles, its end can meet this start.
    return arc->SetEndPoint(PointXYZ(0), 0);
}

int CArc::SnapPointToCrossing(int k, const LINE_2P& locus)
{
    if (k < 0 || k >= m_num) return 1;
    CPoint3d pts[2];
    const int n = m_Radius >= 0.0003 ? CircleCrossLine(PointXYZ(1), m_Radius, locus.p1, locus.p2, pts) : 0;
    if (n == 0) {
        GeoErrorId(kStrImpossible);
        return 1;
    }
    // The crossing nearer to the record's present place is taken, whether or not it lies in the
    // span. Only x and y change.
    const CPoint3d p = Nearer(pts, n, PointXYZ(k));
    m_points[k].x = p.x;
    m_points[k].y = p.y;
    return 0;
}

int CArc::CheckArcNeighbourTangency(int k) const
{
    if (k != 0 && k != 2) return 1;
    CLinkLine* n = k == 0 ? GetPrevLink() : GetNextLink();
    if (!n) return 1;
    const double d = Distance3d(PointXYZ(1), n->PointXYZ(1));
    // Circles touch from outside when their centres are as far apart as the radii add up to: radii
    // 5 and 3 need a distance of 8. The result is 0 for a match within 0.0003, 2 for none and 1
    // when k names no end or there is no neighbour.
    return std::fabs(d - (n->GetRadius() + m_Radius)) < 0.0003 ? 0 : 2;
}

int CArc::CheckTangency(int k) const
{
    if (k != 0 && k != 2) return 1;
    CLinkLine* n = k == 0 ? GetPrevLink() : GetNextLink();
    if (!n) return 1;
    if (n->GetType() == LINK_ARC) return CheckArcNeighbourTangency(k);
    const CPoint3d a = n->PointXYZ(0), b = n->PointXYZ(1);
    CPoint3d dir;
    // A neighbour whose first two records coincide has no direction and counts as not tangent.
    if (!IsUsableLength(UnitDirection(a, b, dir))) return 2;
    // A line touches the circle when its distance from the centre equals the radius. The line is
    // taken as unbounded, so this checks tangency alone and not whether the links meet.
    const double d = DistPointLine3d(PointXYZ(1), a, dir);
    return std::fabs(d - m_Radius) < 0.0003 ? 0 : 2;
}

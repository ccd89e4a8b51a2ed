// CLinkLine: length, directions, points along the segment, projections,
// bounding boxes, offset, lengthening, splitting, cutting and conversions.
#include "curves/segments/linkline.h"

#include "curves/pointlist/line.h"
#include "curves/segments/linkline_surface.h"
#include "curves/segments/spline.h"
#include "geometry/geomfunc.h"
#include "geometry/line2p.h"
#include "geometry/plane.h"
#include "geometry/systemcoord.h"
#include "platform/messages.h"

#include <cmath>
#include <memory>
#include <new>

namespace {

// A new segment of a registered kind by its class name (the curved kinds
// live in their own files); null when the kind is not linked in.
CLinkLine* NewLinkOfClass(const char* name)
{
    // FromName searches the classes registered with the MFC runtime, so this file needs no header
    // of a curved kind. A null result means that the kind isn't registered in the running program.
    const CRuntimeClass* cls = CRuntimeClass::FromName(name);
    if (!cls) return nullptr;
    CObject* obj = cls->CreateObject();
    CLinkLine* link = DynamicDowncast<CLinkLine>(obj);
    // An object of another type must not leak, so it is freed here; deleting a null obj is
    // harmless. On success the caller owns the returned segment.
    if (!link) delete obj;
    return link;
}

}  // namespace

// ---- Measures --------------------------------------------------------------

double CLinkLine::GetLength() const
{
    if (m_num < 2) return 0.0;
    // A segment without an owner is measured between its own two points. With an owner the ends
    // come from GetLinkStart and GetLinkEnd instead.
    if (!m_owner) return PointXYZ(0).DistanceTo(PointXYZ(1));
    return GetLinkStart().DistanceTo(GetLinkEnd());
}

// Answers 0 when out holds a usable unit direction and 1 when the first two points are missing or
// too close together. Check the answer before using out.
int CLinkLine::GetStartDirection(CPoint3d& out) const
{
    if (m_num < 2) {
        out = CPoint3d();
        return 1;
    }
    return IsUsableLength(UnitDirection(PointXYZ(0), PointXYZ(1), out)) ? 0 : 1;
}

// Uses the last two points, so on a segment with more than two it gives the direction of the last
// leg. It points along the travel from start to end, not back into the segment.
int CLinkLine::GetEndDirection(CPoint3d& out) const
{
    if (m_num < 2) {
        out = CPoint3d();
        return 1;
    }
    return IsUsableLength(UnitDirection(PointXYZ(m_num - 2), PointXYZ(m_num - 1), out)) ? 0 : 1;
}

int CLinkLine::PointAtFraction(double f, CPoint3d& out) const
{
    if (m_num < 2) return 1;
    CPoint3d u;
    const double len = UnitDirection(PointXYZ(0), PointXYZ(1), u);
    out = PointXYZ(0) + u * (f * len);
    return 0;
}

// The length is signed and unlimited: on a segment 10 long, 12 lands 2 beyond the end and -3 lands
// 3 before the start. With fewer than two points out is not written.
int CLinkLine::PointAtLength(double length, CPoint3d& out) const
{
    if (m_num < 2) return 1;
    CPoint3d u;
    UnitDirection(PointXYZ(0), PointXYZ(1), u);
    out = PointXYZ(0) + u * length;
    return 0;
}

int CLinkLine::GetMidPoint(CPoint3d& out) const { return PointAtLength(GetLength() / 2.0, out); }

// Finds the foot of the perpendicular by crossing the segment's line with the plane through p that
// has the segment's direction as its normal. For (0,0,0) to (10,0,0) and p = (4,3,0) the foot is
// (4,0,0). The line is endless, so the foot may lie outside the segment; out is written only on
// success.
int CLinkLine::ProjectPoint(const CPoint3d& p, CPoint3d& out) const
{
    if (m_num < 2) return 1;
    CPoint3d u;
    if (!IsUsableLength(UnitDirection(PointXYZ(0), PointXYZ(1), u))) return 1;
    const CPlane plane(p, u);
    CPoint3d q;
    if (plane.IntersectLineDir(PointXYZ(0), u, q) != 0) return 1;
    out = q;
    return 0;
}

double CLinkLine::ParamOfPoint(const CPoint3d& p) const
{
    if (m_num < 2) return 0.0;
    CPoint3d q;
    if (ProjectPoint(p, q) != 0) return 0.0;
    const CPoint3d a = PointXYZ(0), b = PointXYZ(1);
    const double len = a.DistanceTo(b);
    if (!IsUsableLength(len)) return 0.0;
    // DistanceTo has no sign, so the dot product below decides on which side of the start the foot
    // lies.
    const double t = q.DistanceTo(a) / len;
    // Without this exit a foot exactly on the start would take the negative branch and come back
    // as -0.0.
    if (t == 0.0) return 0.0;
    return (q - a).Dot(b - a) > 0.0 ? t : -t;
}

// ---- Bounding boxes ----------------------------------------------------------

void CLinkLine::GetBoundBox(CBoundBox& box) const
{
    // The box starts inside out, so the first point replaces both limits on each axis. With no
    // points it stays that way, minimum above maximum, which tells an empty box from a real one.
    box.XMin = box.YMin = box.ZMin = 1e15;
    box.XMax = box.YMax = box.ZMax = -1e15;
    for (int i = 0; i < m_num; ++i) {
        const CPoint5d& p = m_points[i];
        box.XMin = std::min(box.XMin, p.x);
        box.XMax = std::max(box.XMax, p.x);
        box.YMin = std::min(box.YMin, p.y);
        box.YMax = std::max(box.YMax, p.y);
        box.ZMin = std::min(box.ZMin, p.z);
        box.ZMax = std::max(box.ZMax, p.z);
    }
}

// A, B and C are the images of the x, y and z axes. With A = (0,1,0) and B = (-1,0,0) the point
// (2,3,0) becomes (-3,2,0). There is no shift of origin. Each point is turned before it is
// compared, which gives a tighter box than turning the corners of a finished one.
void CLinkLine::GetBoundBoxCS(const CPoint3d& A, const CPoint3d& B, const CPoint3d& C, CBoundBox& box) const
{
    box.XMin = box.YMin = box.ZMin = 1e15;
    box.XMax = box.YMax = box.ZMax = -1e15;
    for (int i = 0; i < m_num; ++i) {
        const CPoint5d& r = m_points[i];
        const CPoint3d p = A * r.x + B * r.y + C * r.z;
        box.XMin = std::min(box.XMin, p.x);
        box.XMax = std::max(box.XMax, p.x);
        box.YMin = std::min(box.YMin, p.y);
        box.YMax = std::max(box.YMax, p.y);
        box.ZMin = std::min(box.ZMin, p.z);
        box.ZMax = std::max(box.ZMax, p.z);
    }
}

// ---- Shape edits -----------------------------------------------------------------

int CLinkLine::Offset(double d)
{
    // Every path answers 0, including those that leave the segment where it was.
    if (m_num < 2) return 0;
    const CPoint5d a = m_points[0], b = m_points[1];
    // Measured in plan only. A segment that runs along z, or is shorter than 1e-6 in plan, has no
    // left side to move to, and dividing by its length would blow up.
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    if (len < 1e-6) return 0;
    // Left of the direction from start to end for a positive distance.
    const double nx = (a.y - b.y) / len, ny = (b.x - a.x) / len;
    // From (0,0) to (10,0) the normal is (0,1), so d = 2 lifts both ends to y = 2 and d = -2
    // lowers them to y = -2. Heights stay as they are.
    for (int i = 0; i < 2; ++i) {
        CPoint5d& p = m_points[i];
        p.x += d * nx;
        p.y += d * ny;
        // The pair s and t takes the new plan coordinates directly; the owner isn't asked, unlike
        // in SplitAt.
        p.s = p.x;
        p.t = p.y;
    }
    return 0;
}

// Moves one end along the segment's own line. A positive d lengthens and a negative one shortens;
// nothing stops a shortening from passing the other end.
void CLinkLine::ExtendBy(double d, int atEnd)
{
    if (m_num < 2) return;
    CPoint3d u;
    if (atEnd) {
        UnitDirection(PointXYZ(m_num - 2), PointXYZ(m_num - 1), u);
        CPoint5d& p = m_points[m_num - 1];
        p.x += u.x * d;
        p.y += u.y * d;
        p.z += u.z * d;
    } else {
        // The direction is taken from point 1 to point 0, so a positive d moves the start
        // outwards: for (0,0,0) to (10,0,0) and d = 2 the start goes to (-2,0,0).
        UnitDirection(PointXYZ(1), PointXYZ(0), u);
        CPoint5d& p = m_points[0];
        p.x += u.x * d;
        p.y += u.y * d;
        p.z += u.z * d;
    }
}

// This segment keeps the part from its start to the foot of p, and the returned one runs from
// there to the old end. The caller owns the new part and has to put it in the chain, since nothing
// here does so.
CLinkLine* CLinkLine::SplitAt(const CPoint3d& p)
{
    if (!m_owner || m_num < 2) return nullptr;
    CPoint3d q;
    if (ProjectPoint(p, q) != 0) return nullptr;
    // The second part must be built before point 1 is overwritten, because it needs the old end.
    // If memory runs out, the segment is still whole.
    CLinkLine* part = new (std::nothrow) CLinkLine(q, GetLinkEnd());
    if (!part) {
        ErrorBoxId(323);
        return nullptr;
    }
    CPoint5d& r = m_points[1];
    r.x = q.x;
    r.y = q.y;
    r.z = q.z;
    // The moved end needs matching 2D coordinates, which only the owner can work out; hence the
    // demand for an owner at the top.
    m_owner->PointTo2D(q, r.s, r.t);
    return part;
}

// ---- Cutting -----------------------------------------------------------------------

namespace {

// Brings the start onto the end. A cut that removes everything leaves such a zero-length segment
// instead of deleting it, so callers must look for one afterwards.
void Collapse(CLinkLine* link)
{
    CPoint5d* a = link->GetPoint(0);
    const CPoint5d* b = link->GetPoint(1);
    a->x = b->x;
    a->y = b->y;
    a->z = b->z;
}

void SetXYZ(CPoint5d* r, const CPoint3d& p)
{
    r->x = p.x;
    r->y = p.y;
    r->z = p.z;
}

}  // namespace

// Removes the part that lies within the radius of the centre, by moving the end that is inside to
// the crossing. Distances are taken in space, so the circle acts as a sphere. The answer is 0 on
// every path.
int CLinkLine::CutByCircle(const CPoint3d& centre, double radius)
{
    if (m_num < 2) return 0;
    const CPoint3d a = PointXYZ(0), b = PointXYZ(1);
    // The margin makes a point lying on the circle count as inside, so rounding doesn't keep a
    // segment that ends exactly there.
    const auto inside = [&](const CPoint3d& p) { return p.DistanceTo(centre) < radius + 1e-6; };
    // Crossings of the segment with the circle that lie on the segment.
    CPoint3d x[2];
    int n = 0;
    {
        const double len = a.DistanceTo(b);
        CPoint3d u;
        UnitDirection(a, b, u);
        // Along the segment: |a + t u - c|^2 = r^2.
        const CPoint3d w = a - centre;
        // As u has unit length the equation is t² + 2Bt + C = 0, with roots -B - s and -B + s.
        // From (0,0,0) to (10,0,0) with the centre at the start and radius 4, B = 0 and C = -16,
        // so t is -4 or 4. Only 4 lies on the segment, and the start moves to (4,0,0).
        const double B = w.Dot(u), C = w.Dot(w) - radius * radius;
        const double disc = B * B - C;
        if (len > 1e-6 && disc >= 0.0) {
            const double s = std::sqrt(disc);
            const double ts[2] = {-B - s, -B + s};
            for (double t : ts) {
                if (t < -1e-6 || t > len + 1e-6) continue;
                if (n == 1 && s < 1e-9) continue;  // touching: one crossing
                x[n++] = a + u * t;
            }
        }
    }
    if (n == 0) {
        // Without a crossing both ends are on the same side, so testing one is enough.
        if (inside(a)) Collapse(this);
    } else if (n == 1) {
        // A crossing at one end doesn't tell on which side the segment lies; the opposite end
        // does.
        if (a.DistanceTo(x[0]) < 1e-6) {
            if (inside(b)) Collapse(this);
        } else if (b.DistanceTo(x[0]) < 1e-6) {
            if (inside(a)) Collapse(this);
        } else if (inside(a)) {
            SetXYZ(&m_points[0], x[0]);
        } else if (inside(b)) {
            SetXYZ(&m_points[1], x[0]);
        }
    }
    return 0;
}

// Removes the part inside the rectangle. Null means that the segment was handled in place or left
// alone. When it passes right through, this object keeps the piece after the rectangle and the
// returned one, owned by the caller, is the piece before it.
CLinkLine* CLinkLine::CutByRect(const CEdgeRect& rect)
{
    if (m_num < 2) return nullptr;
    // These are copies in the rectangle's frame. The stored points stay in world coordinates, so
    // every crossing goes through toWorld before it is written back.
    CPoint3d a = PointXYZ(0), b = PointXYZ(1);
    a.ToLocalAxes(rect.m_Origin, rect.m_AxisX, rect.m_AxisY, rect.m_AxisZ);
    b.ToLocalAxes(rect.m_Origin, rect.m_AxisX, rect.m_AxisY, rect.m_AxisZ);
    const auto toWorld = [&](CPoint3d p) {
        p.ToWorldAxes(rect.m_Origin, rect.m_AxisX, rect.m_AxisY, rect.m_AxisZ);
        return p;
    };
    const auto contains = [&](const CPoint3d& p) {
        const double xy[2] = {p.x, p.y};
        return rect.Contains(xy) != 0;
    };
    const auto near = [](const CPoint3d& p, const CPoint3d& q) { return p.DistanceTo(q) < 1e-6; };
    CPoint3d x1, x2;
    const int n = std::min(rect.IntersectLine(LINE_2P(a, b), x1, x2), 2);
    // The crossings have z = 0 in the frame; compare the ends in plan too.
    const CPoint3d a0(a.x, a.y, 0.0), b0(b.x, b.y, 0.0);
    if (n == 0) {
        if (contains(a)) Collapse(this);
        return nullptr;
    }
    if (n == 1) {
        if (near(a0, x1)) {
            if (contains(b)) Collapse(this);
        } else if (near(b0, x1)) {
            if (contains(a)) Collapse(this);
        } else if (contains(a)) {
            SetXYZ(&m_points[0], toWorld(x1));
        } else if (contains(b)) {
            SetXYZ(&m_points[1], toWorld(x1));
        }
        return nullptr;
    }
    // With the start on an edge, the stretch up to the other crossing is inside. The start moves
    // there, or the segment collapses if its end is that crossing. The crossings come in no
    // assumed order, so both pairings are tested.
    if (near(a0, x1)) {
        if (near(b0, x2))
            Collapse(this);
        else
            SetXYZ(&m_points[0], toWorld(x2));
        return nullptr;
    }
    if (near(a0, x2)) {
        if (near(b0, x1))
            Collapse(this);
        else
            SetXYZ(&m_points[0], toWorld(x1));
        return nullptr;
    }
    // The start is known to be off the edges here, so an end on an edge is drawn back to the other
    // crossing.
    if (near(b0, x1)) {
        SetXYZ(&m_points[1], toWorld(x2));
        return nullptr;
    }
    if (near(b0, x2)) {
        SetXYZ(&m_points[1], toWorld(x1));
        return nullptr;
    }
    // Orders the crossings from the start. On a segment from 0 to 10 with crossings at 7 and 3,
    // the swap gives 3 and 7: the new piece covers 0 to 3 and this one keeps 7 to 10.
    if (a0.DistanceTo(x2) < a0.DistanceTo(x1)) std::swap(x1, x2);
    // Built before point 0 moves, since it takes the old start. If this fails, the segment hasn't
    // been touched.
    CLinkLine* before = new (std::nothrow) CLinkLine(PointXYZ(0), toWorld(x1));
    if (!before) {
        ErrorBoxId(323);
        return nullptr;
    }
    before->m_tag = m_tag;
    SetXYZ(&m_points[0], toWorld(x2));
    return before;
}

// ---- Conversions ---------------------------------------------------------------------

CLinkLine* CLinkLine::ToBezier() const
{
    // A cubic with its inner control points at one and two thirds of the chord traces the straight
    // line at even speed: a chord from 0 to 9 gets control points at 0, 3, 6 and 9. The caller
    // owns the result.
    if (m_num < 2) return nullptr;
    CLinkLine* bez = NewLinkOfClass("CBezierSpline");
    if (!bez) return nullptr;
    if (bez->Init(4) != 0) {
        delete bez;
        return nullptr;
    }
    const CPoint3d a = PointXYZ(0), d = PointXYZ(m_num - 1);
    CPoint3d u;
    const double len = UnitDirection(a, d, u);
    bez->AssignPoint(0, a);
    bez->AssignPoint(1, a + u * (len / 3.0));
    bez->AssignPoint(2, d - u * (len / 3.0));
    bez->AssignPoint(3, d);
    bez->Rebuild();
    return bez;
}

namespace {

// Builds a two-point spline for the caller to own. Null means that the kind isn't registered or
// that Init refused.
CLinkLine* SplineThrough(const CPoint3d& a, const CPoint3d& b)
{
    CLinkLine* spline = NewLinkOfClass("CSpline");
    if (!spline) return nullptr;
    if (spline->Init(2) != 0) {
        delete spline;
        return nullptr;
    }
    spline->AssignPoint(0, a);
    spline->AssignPoint(1, b);
    spline->Rebuild();
    return spline;
}

}  // namespace

CLinkLine* CLinkLine::ToSpline() const
{
    if (m_num < 2) return nullptr;
    const CPoint3d a = GetLinkStart(), b = GetLinkEnd();
    if (a.DistanceTo(b) < 0.02) return nullptr;
    return SplineThrough(a, b);
}

// Only the ends are projected, along dir. That is enough for a straight segment, whose image on a
// plane is straight too.
CLinkLine* CLinkLine::ProjectToSpline(const CPlane& plane, const CPoint3d& dir) const
{
    if (!m_owner || m_num < 2) return nullptr;
    CPoint3d a, b;
    if (plane.IntersectLineDir(GetLinkStart(), dir, a) != 0) {
        ErrorBoxId(363);
        return nullptr;
    }
    // A failed end is a failure too: a spline from a stale point would be
    // silently wrong.
    if (plane.IntersectLineDir(GetLinkEnd(), dir, b) != 0) {
        ErrorBoxId(363);
        return nullptr;
    }
    return SplineThrough(a, b);
}

// The tolerance has no effect, because the two ends describe a straight segment exactly. The
// caller owns the line.
CLine* CLinkLine::Approximate(double /*tolerance*/) const
{
    if (m_num < 2) return nullptr;
    CLine* line = new (std::nothrow) CLine(GetLinkStart(), GetLinkEnd());
    if (!line) ErrorBoxId(323);
    return line;
}

namespace {
SegmentTrimLineFn g_SegmentTrimLine = nullptr;
}  // namespace

// Passing null removes the hook, and MakeTrimLine then answers null.
void SetSegmentTrimLineHook(SegmentTrimLineFn fn) { g_SegmentTrimLine = fn; }
SegmentTrimLineFn GetSegmentTrimLineHook() { return g_SegmentTrimLine; }

CTrimLine* CLinkLine::MakeTrimLine(CSurface* surface) const
{
    // The projection belongs to the surfaces, which install it.
    if (!surface || m_num < 2) return nullptr;
    if (GetLinkStart().DistanceTo(GetLinkEnd()) < 0.02) return nullptr;
    const SegmentTrimLineFn project = GetSegmentTrimLineHook();
    if (!project) return nullptr;
    if (IsStraight()) {
        const CPoint7d ends[2] = {CPoint7d(GetLinkStart(), CPoint3d(), 0.0), CPoint7d(GetLinkEnd(), CPoint3d(), 0.0)};
        return project(surface, ends, 2);
    }
    // A curved segment's trim line follows the segment's own spline, the
    // one a face standing on the segment is built from: through its two ends
    // alone it would run straight across the curve.
    std::unique_ptr<CLinkLine> form;
    // A segment that is already a CSpline lends its own points. Another kind is converted first,
    // and form keeps that temporary alive until the end of the function.
    const auto* spline = dynamic_cast<const CSpline*>(this);
    if (!spline) {
        form.reset(ToSpline());
        spline = dynamic_cast<const CSpline*>(form.get());
    }
    if (!spline || spline->m_n7 < 2) return nullptr;
    // The points belong to the spline, possibly the temporary one, so the hook must not hold on to
    // the pointer after it returns.
    return project(surface, spline->m_p7, spline->m_n7);
}

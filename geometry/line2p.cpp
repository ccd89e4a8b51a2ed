/*
 * Keeps a segment's ends and the values derived from them in step, and answers plan questions
 * about it. The setters rebuild different subsets of the derived fields, and the local transforms
 * go through Set. Side, foot and crossing queries read a, b, c as they stand, so these must belong
 * to the current ends before a query. Feet and line crossings come from IntersectLines; where a
 * segment limits the result, ContainsFoot then decides.
 */
#include "geometry/line2p.h"

#include "geometry/geomfunc.h"
#include "geometry/plane.h"
#include "geometry/systemcoord.h"

#include <cmath>

namespace {
constexpr double kTiny = 1e-6;
}

LINE_2P::LINE_2P(const CPoint3d& start, const CPoint3d& end) : p1(start), p2(end)
{
    LineEquation2d(p1.x, p1.y, p2.x, p2.y, a, b, c);
    double len = UnitDirection(p1, p2, dir);
    halfLength = IsUsableLength(len) ? len * 0.5 : 0.0;
    mid = p1 + dir * halfLength;
}

int LINE_2P::SetLine(const CPoint3d& start, const CPoint3d& end)
{
    p1 = start;
    p2 = end;
    return LineEquation2d(p1.x, p1.y, p2.x, p2.y, a, b, c);
}

int LINE_2P::Set(const CPoint3d& start, const CPoint3d& end)
{
    p1 = start;
    p2 = end;
    halfLength = UnitDirection(p1, p2, dir) * 0.5;
    // The half length is tested, so the limit is twice that of SetDirection, which tests the full
    // length.
    if (!IsUsableLength(halfLength)) {
        mid = p1;
        return 1;
    }
    mid = p1 + dir * halfLength;
    return LineEquation2d(p1.x, p1.y, p2.x, p2.y, a, b, c);
}

int LINE_2P::Set(const CPoint3d& start, const CPoint3d& end, int t1, int t2)
{
    tag1 = t1;
    tag2 = t2;
    return Set(start, end);
}

int LINE_2P::SetDirection()
{
    return IsUsableLength(UnitDirection(p1, p2, dir)) ? 0 : 1;
}

int LINE_2P::SetLineAndDirection()
{
    if (SetDirection()) return 1;
    return SetLine(p1, p2);
}

int LINE_2P::ToLocal(const CSystemCoord& cs)
{
    CPoint3d q1 = p1, q2 = p2;
    q1.ToLocal(cs);
    q2.ToLocal(cs);
    return Set(q1, q2);
}

int LINE_2P::ToLocalAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CPoint3d q1 = p1, q2 = p2;
    q1.ToLocalAxes(o, X, Y, Z);
    q2.ToLocalAxes(o, X, Y, Z);
    return Set(q1, q2);
}

int LINE_2P::ProjectOnPlane(const CPlane& plane)
{
    CPoint3d n = plane.Normal();
    CPoint3d q;
    if (plane.IntersectLineDir(p1, n, q) == 0) p1 = q;
    int r = plane.IntersectLineDir(p2, n, q);
    if (r == 0) p2 = q;
    return r;
}

void LINE_2P::Offset(double d)
{
    // (a, b) is the left unit normal, so a positive d moves left. For (0, 0) to (10, 0), a = 0 and
    // b = 1; d = 2 lifts both ends to y = 2 and turns c into -2.
    p1.x += d * a;
    p1.y += d * b;
    p2.x += d * a;
    p2.y += d * b;
    LineEquation2d(p1.x, p1.y, p2.x, p2.y, a, b, c);
    SetDirection();
}

CPoint3d LINE_2P::ExtendStart(double d)
{
    // A positive d lengthens the segment backwards, a negative one trims it. p1 slides along its
    // own line, so a, b, c stay valid.
    p1 = p1 - dir * d;
    return p1;
}

int LINE_2P::Side(const CPoint3d& p, double tolerance) const
{
    if (tolerance == 0.0) tolerance = kTiny;
    double v = a * p.x + b * p.y + c;
    if (v > tolerance) return 1;
    if (v < -tolerance) return 0;
    return 2;
}

bool LINE_2P::ContainsFoot(double x, double y) const
{
    double pa, pb, pc;
    LineThroughPoint2d(a, b, x, y, pa, pb, pc);
    double v1 = pa * p1.x + pb * p1.y + pc;
    double v2 = pa * p2.x + pb * p2.y + pc;
    // Without this band a crossing exactly at an end would be lost, since the sign test below
    // refuses a zero.
    if (std::fabs(v1) < 0.0003 || std::fabs(v2) < 0.0003) return true;
    return (v1 < 0 && v2 > 0) || (v1 > 0 && v2 < 0);
}

double LINE_2P::AngleTo(const LINE_2P& other) const
{
    double d = dir.Dot(other.dir);
    // Rounding can push the product of two unit vectors just past 1.
    if (d > 1.0) d = 1.0;
    if (d < -1.0) d = -1.0;
    return std::acos(d);
}

int LINE_2P::Foot(const CPoint3d& p, CPoint3d& out) const
{
    LINE_2P perp;
    // A quarter turn of the normal, with c chosen so that p satisfies the equation. For the x axis
    // (0, 1, 0) and p = (3, 4) this gives x - 3 = 0 and the foot (3, 0).
    perp.a = b;
    perp.b = -a;
    perp.c = a * p.y - b * p.x;
    return IntersectLines(perp, &out);
}

int LINE_2P::IntersectLines(const LINE_2P& other, CPoint3d* out) const
{
    if (!out) return 1;
    double x, y;
    if (IntersectLines2d(a, b, c, other.a, other.b, other.c, x, y)) return 1;
    *out = {x, y, 0.0};
    return 0;
}

int LINE_2P::IntersectSegments(const LINE_2P& other, CPoint3d& out) const
{
    // Reset before any test, so out must not be an end of either segment.
    out = CPoint3d();
    CPoint3d q;
    if (IntersectLines(other, &q)) return 1;
    if (!ContainsFoot(q.x, q.y) || !other.ContainsFoot(q.x, q.y)) return 1;
    out = q;
    return 0;
}

int LINE_2P::CrossLineOnSegment(const LINE_2P& other, CPoint3d& out) const
{
    out = CPoint3d();
    CPoint3d q;
    if (IntersectLines(other, &q)) return 1;
    if (!ContainsFoot(q.x, q.y)) return 1;
    out = q;
    return 0;
}

int LINE_2P::Perpendicular(const CPoint3d& p, LINE_2P& out) const
{
    out.a = b;
    out.b = -a;
    out.c = a * p.y - b * p.x;
    LINE_2P moved = *this;
    // The second point is the crossing with a parallel 1000 to the right. If p lies within 10 of
    // that crossing, the parallel at 2000 is used, so that Set gets two well separated points.
    moved.c += 1000.0;
    CPoint3d q;
    if (out.IntersectLines(moved, &q)) return 1;
    if (Distance2d(q.x, q.y, p.x, p.y) < 10.0) {
        moved.c = c + 2000.0;
        if (out.IntersectLines(moved, &q)) return 1;
    }
    return out.Set(p, q);
}

int LINE_2P::LineAtAngle(const CPoint3d& p, double angle, LINE_2P& out) const
{
    // tan has no usable value near a right angle, so both signs of it take this path and give the
    // same line.
    if (std::fabs(std::fabs(angle) - M_PI / 2.0) < kTiny) {
        Perpendicular(p, out);
        return 0;
    }
    double t = std::tan(angle);
    double na = t * b - a;
    double nb = -(t * a + b);
    double nc = (t * a + b) * p.y - (t * b - a) * p.x;
    double len = std::hypot(na, nb);
    if (!IsUsableLength(len) || !std::isfinite(nc)) {
        out.a = out.b = out.c = 0.0;
        return 1;
    }
    out.a = na / len;
    out.b = nb / len;
    out.c = nc / len;
    out.p1 = p;
    // The point 100 along the new line, on the side of this line's direction
    // turned by the angle (reversed when that turn points backwards): the
    // new line cut by its perpendicular through that point.
    double dx = b, dy = -a;
    double rx = dx * std::cos(angle) - dy * std::sin(angle);
    double ry = dx * std::sin(angle) + dy * std::cos(angle);
    // The dot product is cos(angle). For the x axis, 135 degrees gives (-0.707, 0.707), flipped to
    // (0.707, -0.707).
    if (rx * dx + ry * dy < 0.0) {
        rx = -rx;
        ry = -ry;
    }
    CPoint3d ahead(p.x + rx * 100.0, p.y + ry * 100.0, 0.0);
    LINE_2P cutter;
    cutter.a = out.b;
    cutter.b = -out.a;
    cutter.c = -(out.b * ahead.x - out.a * ahead.y);
    CPoint3d q;
    if (out.IntersectLines(cutter, &q)) return 1;
    out.p2 = q;
    out.SetLineAndDirection();
    return 0;
}

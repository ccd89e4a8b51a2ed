/*
 * Computes with circles in the plane: building one through three points, sampling it into a
 * polyline, crossing it with lines and circles, and finding tangent points and touching circles.
 * Crossings end in two workers, CrossLine and IntersectCircles; the touching-circle methods change
 * a radius by x so that the wanted centre becomes such a crossing. LINE_2P::CrossCircle takes the
 * infinite-line result and drops points off the segment. The crossing methods leave a point that
 * was not found unwritten, so callers go by the returned count.
 */
#include "geometry/circle2d.h"

#include "geometry/geomfunc.h"
#include "geometry/line2p.h"
#include "platform/messages.h"

#include <cmath>
#include <new>

namespace {
constexpr double kPi = 3.14159265358979323846;
}  // namespace

void InitCircleRecord(CIRCLE_2D& record, const CPoint3d& center, double radius)
{
    record.center = center;
    record.radius = radius;
}

// The centre is where the perpendiculars at the midpoints of p1-p2 and p2-p3 meet. The zero record
// is set first so that each early return leaves it; collinear points give parallel perpendiculars,
// which IntersectLines2d refuses.
void CIRCLE_2D::From3Points(const CPoint3d& p1, const CPoint3d& p2, const CPoint3d& p3)
{
    center = CPoint3d();
    radius = 0.0;
    const CPoint3d a(p1.x, p1.y, 0), b(p2.x, p2.y, 0), c(p3.x, p3.y, 0);
    LINE_2P l1(a, b), l2(b, c), n1, n2;
    if (l1.dir.Length() < 1e-6 || l2.dir.Length() < 1e-6) return;
    if (l1.Perpendicular(l1.mid, n1) != 0 || l2.Perpendicular(l2.mid, n2) != 0) return;
    double x = 0, y = 0;
    if (IntersectLines2d(n1.a, n1.b, n1.c, n2.a, n2.b, n2.c, x, y) != 0) return;
    center = CPoint3d(x, y, 0);
    radius = Distance2d(a.x, a.y, x, y);
}

int CIRCLE_2D::SamplePoints(double t, CPoint3d* out) const
{
    if (radius == 0.0 || !out) return 0;
    int n = t <= 0 ? 1000 : 33;
    if (t <= 2 * radius && t > 0) {
        // A chord spanning the angle 2 * half leaves the arc by radius * (1 - cos(half)), here set
        // equal to t. Radius 100 and t 0.01 give half of about 0.01414 and a count of 223.
        const double half = std::acos(1.0 - t / radius);
        if (half > 0) {
            const double count = std::ceil(2 * kPi / (2 * half));
            n = count > 1000 ? 1000 : (count < 33 ? 33 : static_cast<int>(count));
        } else {
            // t / radius was too small to change 1.0, so acos gave 0 and the division above could
            // not be used.
            n = 1000;
        }
    }
    for (int i = 0; i < n; ++i) {
        // Dividing by n - 1 makes the last point close the turn on the first.
        const double a = 2 * kPi * i / (n - 1);
        out[i] = CPoint3d(center.x + radius * std::cos(a), center.y + radius * std::sin(a), 0);
    }
    return n;
}

int CIRCLE_2D::CrossLine(const CPoint3d& p1, const CPoint3d& p2, CPoint3d& out1, CPoint3d& out2) const
{
    if (radius < 0.0003) {
        ErrorBox("Радиус Окружности = 0!");
        return 0;
    }
    double a = 0, b = 0, c = 0;
    // With the centre moved to the origin, c becomes the signed distance from the centre to the
    // line.
    if (LineEquation2d(p1.x - center.x, p1.y - center.y, p2.x - center.x, p2.y - center.y, a, b, c) != 0) return 0;
    if (std::fabs(c) - radius > 0.0003) return 0;
    // The foot of the perpendicular from the centre (the origin here).
    double fx = 0, fy = 0;
    if (IntersectLines2d(a, b, c, b, -a, 0.0, fx, fy) != 0) return 0;
    out1 = CPoint3d(center.x + fx, center.y + fy, 0);
    // out1 already holds the foot, which serves as the touching point.
    if (std::fabs(std::fabs(c) - radius) < 0.0003) return 1;
    // h is half the chord and (dx, dy) the unit direction from p1 to p2, so out1 comes before out2
    // along the line. Radius 5 at the origin and the line from (0, 3) to (10, 3) give c = -3, h =
    // 4 and the points (-4, 3) and (4, 3).
    const double h = std::sqrt(radius * radius - c * c);
    const double dx = b, dy = -a;
    out1 = CPoint3d(center.x + fx - h * dx, center.y + fy - h * dy, 0);
    out2 = CPoint3d(center.x + fx + h * dx, center.y + fy + h * dy, 0);
    return 2;
}

int CIRCLE_2D::CrossCircle(const CIRCLE_2D& other, CPoint3d& out1, CPoint3d& out2) const
{
    // The larger circle is the reference; on equal radii the argument.
    if (radius > other.radius) return IntersectCircles(other, out1, out2);
    return other.IntersectCircles(*this, out1, out2);
}

// Needs radius >= B.radius: the tests below look for B inside this circle, not for the reverse. Of
// two crossings, out1 lies right of the direction from this centre to B's, out2 left. Concentric
// circles, equal ones included, give 0.
int CIRCLE_2D::IntersectCircles(const CIRCLE_2D& B, CPoint3d& out1, CPoint3d& out2) const
{
    const double rA = radius, rB = B.radius;
    const double d = Distance2d(center.x, center.y, B.center.x, B.center.y);
    if (d < 1e-6) return 0;
    const double ux = (B.center.x - center.x) / d, uy = (B.center.y - center.y) / d;
    if (d < rA) {
        if (rA > d + rB + 1e-6) return 0;
        if (std::fabs(rA - (d + rB)) <= 1e-6) {
            out1 = CPoint3d(center.x + ux * (d + rB), center.y + uy * (d + rB), 0);
            return 1;
        }
    } else {
        if (rA + rB + 1e-6 < d) return 0;
        if (std::fabs(d - (rA + rB)) <= 1e-6) {
            out1 = CPoint3d(center.x + ux * rA, center.y + uy * rA, 0);
            return 1;
        }
    }
    // e is the distance from B's centre back to the common chord, negative when the chord lies
    // beyond that centre. With rA = 4, rB = 3 and d = 5, e is 1.8, h is 2.4 and the chord lies 3.2
    // from this centre.
    const double e = (d * d + rB * rB - rA * rA) / (2 * d);
    const double h2 = rB * rB - e * e;
    const double h = h2 > 0 ? std::sqrt(h2) : 0.0;
    double x = 0, y = 0;
    PointFromSegmentCoords2d(center.x, center.y, B.center.x, B.center.y, d - e, h, x, y);
    out1 = CPoint3d(x, y, 0);
    PointFromSegmentCoords2d(center.x, center.y, B.center.x, B.center.y, d - e, -h, x, y);
    out2 = CPoint3d(x, y, 0);
    return 2;
}

// Uses the 3D distance, so the z of p and of the centre count here.
bool CIRCLE_2D::Contains(const CPoint3d& p) const { return Distance3d(p, center) < radius + 1e-6; }

int CIRCLE_2D::TangentPoints(const CPoint3d& p, CPoint3d& out1, CPoint3d& out2) const
{
    const double d = Distance2d(p.x, p.y, center.x, center.y);
    // A point on the circle is its own (single) tangent point.
    if (std::fabs(d - radius) < 1e-6) {
        out1 = CPoint3d(p.x, p.y, 0);
        return 1;
    }
    if (d < radius) return 0;
    // a is the angle at the centre between the direction to p and a tangent point. For radius 3
    // and d = 5, along is 5 - 1.8 = 3.2 and s is 2.4.
    const double a = std::acos(radius / d);
    const double ux = (center.x - p.x) / d, uy = (center.y - p.y) / d;
    const double along = d - radius * std::cos(a);
    const double fx = p.x + ux * along, fy = p.y + uy * along;
    // The left normal of the direction from p to the centre.
    const double nx = -uy, ny = ux;
    const double s = radius * std::sin(a);
    out1 = CPoint3d(fx + nx * s, fy + ny * s, 0);
    out2 = CPoint3d(fx - nx * s, fy - ny * s, 0);
    return 2;
}

int CIRCLE_2D::TangentPoint(const CPoint3d& p, int side, CPoint3d& out) const
{
    CPoint3d left, right;
    const int n = TangentPoints(p, left, right);
    if (n == 0) return 0;
    // With a single tangent point right was not filled, so left is taken whatever the side. The
    // return value stays the number of tangent points, though one is written.
    out = (n == 1 || side == 1) ? left : right;
    return n;
}

// Such a centre is radius + x from this centre and x from the other's, hence the crossing of two
// helper circles. The other circle's own radius plays no part.
int CIRCLE_2D::TouchingCentres(const CIRCLE_2D& other, double x, CPoint3d& out1, CPoint3d& out2) const
{
    CIRCLE_2D grown, around;
    InitCircleRecord(grown, center, radius + x);
    InitCircleRecord(around, other.center, x);
    return grown.CrossCircle(around, out1, out2);
}

// The wanted centre lies on a circle around this centre and on the line shifted by x. The caller
// owns the returned record and must delete it. With inside set, x must stay below this radius, or
// CrossLine refuses the helper circle and the result is null.
CIRCLE_2D* CIRCLE_2D::TangentCircleWithLine(const LINE_2P& line, int side, double x, bool inside, bool second) const
{
    if (line.dir.Length() < 1e-6) {
        ErrorBoxId(362);
        return nullptr;
    }
    CIRCLE_2D aux;
    InitCircleRecord(aux, center, inside ? radius - x : radius + x);
    const double shift = side == 1 ? x : -x;
    CPoint3d a, b;
    line.p1.OffsetByLineNormal(line, shift, a);
    line.p2.OffsetByLineNormal(line, shift, b);
    CPoint3d q1, q2;
    const int n = aux.CrossLine(a, b, q1, q2);
    if (n == 0) {
        ErrorBoxId(363);
        return nullptr;
    }
    auto* result = new (std::nothrow) CIRCLE_2D;
    if (!result) {
        ErrorBoxId(323);
        return nullptr;
    }
    // q2 is filled when n is 2, so the second flag is ignored for a single solution.
    InitCircleRecord(*result, (n == 2 && second) ? q2 : q1, x);
    return result;
}

int LINE_2P::CrossCircle(const CIRCLE_2D& circle, CPoint3d& out1, CPoint3d& out2) const
{
    CPoint3d q1, q2;
    const int n = circle.CrossLine(p1, p2, q1, q2);
    return KeepOnSegment(n, q1, q2, out1, out2);
}

// Packs the surviving points to the front: if q2 alone is on the segment it goes to out1. q2 is
// not read when n is 1.
int LINE_2P::KeepOnSegment(int n, const CPoint3d& q1, const CPoint3d& q2, CPoint3d& out1, CPoint3d& out2) const
{
    if (n <= 0) return 0;
    const bool first = ContainsFoot(q1.x, q1.y);
    if (n == 1) {
        if (!first) return 0;
        out1 = q1;
        return 1;
    }
    const bool secondOn = ContainsFoot(q2.x, q2.y);
    if (first) {
        out1 = q1;
        if (!secondOn) return 1;
        out2 = q2;
        return 2;
    }
    if (!secondOn) return 0;
    out1 = q2;
    return 1;
}

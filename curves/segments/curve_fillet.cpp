#include "curves/segments/curve_fillet.h"

#include "curves/segments/spline.h"
#include "geometry/geomfunc.h"
#include "geometry/line2p.h"

#include <algorithm>
#include <cmath>

#include <cstdlib>
#include <memory>

int CurveLineFilletCentre(const CSpline& curve, const CPoint3d& S, const CPoint3d& towardsLine,
                          const CPoint3d& curveSide, const CLinkLine& line, double r, CPoint3d& centre)
{
    CPoint3d X, Y, Z;
    if (FrameFrom3Points(S, towardsLine, curveSide, X, Y, Z) != 0) return 1;
    LINE_2P l(line.PointXYZ(0), line.PointXYZ(line.GetPointCount() - 1));
    l.ToLocalAxes(S, X, Y, Z);
    l.Offset(r);
    std::unique_ptr<CSpline> copy(new CSpline(curve));
    copy->m_owner = nullptr;
    copy->m_fillet1 = copy->m_fillet2 = 0;
    copy->PointsToCS(S, X, Y, Z);
    copy->Rebuild();
    copy->Offset(r);
    CPoint3d* pts = nullptr;
    const int n = copy->CrossLine2D(l, &pts);
    if (n <= 0) {
        std::free(pts);
        return 2;
    }
    CPoint3d c = pts[0];
    if (n >= 2 && pts[1].Length() < pts[0].Length()) c = pts[1];
    std::free(pts);
    centre = S + X * c.x + Y * c.y + Z * c.z;
    return 0;
}

namespace {

struct Plane2 {
    double x, y;
};

Plane2 CubicAt(const Plane2 q[4], double s)
{
    const double u = 1.0 - s, a = u * u * u, b = 3 * u * u * s, c = 3 * u * s * s, d = s * s * s;
    return {a * q[0].x + b * q[1].x + c * q[2].x + d * q[3].x, a * q[0].y + b * q[1].y + c * q[2].y + d * q[3].y};
}

Plane2 CubicDerivative(const Plane2 q[4], double s)
{
    const double u = 1.0 - s, a = 3 * u * u, b = 6 * u * s, c = 3 * s * s;
    return {a * (q[1].x - q[0].x) + b * (q[2].x - q[1].x) + c * (q[3].x - q[2].x),
            a * (q[1].y - q[0].y) + b * (q[2].y - q[1].y) + c * (q[3].y - q[2].y)};
}

// The point at r to the right of the curve at s (the inside of the corner
// for a curve leaving the corner into y > 0 with the straight along +x);
// false where the curve has no direction.
bool OffsetAt(const Plane2 q[4], double s, double r, Plane2& out)
{
    const Plane2 p = CubicAt(q, s);
    Plane2 d = CubicDerivative(q, s);
    double len = std::hypot(d.x, d.y);
    if (len < 1e-12) {
        // A handle on its end point: the direction there is the chord's to
        // the next control that is apart.
        const double h = s < 0.5 ? 1e-6 : -1e-6;
        const Plane2 p2 = CubicAt(q, s + h);
        d = {(p2.x - p.x) / h, (p2.y - p.y) / h};
        len = std::hypot(d.x, d.y);
        if (len < 1e-12) return false;
    }
    out = {p.x + r * d.y / len, p.y - r * d.x / len};
    return true;
}

}  // namespace

int LineBezierFillet(const CPoint3d P[4], bool curveStartsAtCorner, const CPoint3d& lineFar, double r,
                     CPoint3d& centre, CPoint3d& onLine, CPoint3d& onCurve)
{
    if (!(r > 0)) return 2;
    // The curve taken so that it leaves the corner.
    CPoint3d C[4];
    for (int i = 0; i < 4; ++i) C[i] = curveStartsAtCorner ? P[i] : P[3 - i];
    const CPoint3d V = C[0];
    // The side of the straight the curve leaves into; the first control
    // apart from the corner gives it.
    int side = 1;
    while (side < 4 && Distance3d(C[side], V) < 1e-9) ++side;
    if (side == 4) return 1;
    CPoint3d X, Y, Z;
    if (FrameFrom3Points(V, lineFar, C[side], X, Y, Z) != 0) return 1;
    const double length = Distance3d(V, lineFar);
    Plane2 q[4];
    for (int i = 0; i < 4; ++i) {
        const CPoint3d d = C[i] - V;
        q[i] = {d.x * X.x + d.y * X.y + d.z * X.z, d.x * Y.x + d.y * Y.y + d.z * Y.z};
    }
    // g(s) = height of the curve's offset above the straight's offset: the
    // first change of sign from the corner on is the centre.
    auto g = [&](double s, Plane2& c) { return OffsetAt(q, s, r, c) ? c.y - r : -r; };
    const int steps = 512;
    Plane2 c{};
    double s0 = 0, g0 = g(0, c);
    double found = -1;
    for (int i = 1; i <= steps && found < 0; ++i) {
        const double s1 = double(i) / steps;
        const double g1 = g(s1, c);
        if (g0 < 0 && g1 >= 0) {
            double lo = s0, hi = s1;
            for (int k = 0; k < 100 && hi - lo > 1e-15; ++k) {
                const double mid = 0.5 * (lo + hi);
                (g(mid, c) < 0 ? lo : hi) = mid;
            }
            found = hi;
        }
        s0 = s1;
        g0 = g1;
    }
    if (found < 0 || !OffsetAt(q, found, r, c)) return 2;
    // The foot on the straight must lie on it.
    const double tol = 1e-9 * std::max(1.0, length);
    if (c.x < -tol || c.x > length + tol) return 2;
    // No point of the curve may come nearer the centre than r: the circle
    // would cut it.
    for (int i = 0; i <= 2048; ++i) {
        const Plane2 p = CubicAt(q, double(i) / 2048);
        if (std::hypot(p.x - c.x, p.y - c.y) < r * (1.0 - 1e-6)) return 2;
    }
    const Plane2 touch = CubicAt(q, found);
    centre = V + X * c.x + Y * c.y;
    onLine = V + X * std::clamp(c.x, 0.0, length);
    onCurve = V + X * touch.x + Y * touch.y;
    return 0;
}

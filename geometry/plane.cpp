/*
 * Does plane geometry on the four coefficients: construction, intersection, projection and moves.
 * The queries accept a normal that is not of unit length and divide by its size where that
 * matters. The moves do not transform the coefficients: GetThreePoints samples the plane, each
 * sample is moved as a point, and SetFrom3Points rebuilds a plane with a unit normal from them.
 * Where a status is returned, 0 means success and 1 failure.
 */
#include "geometry/plane.h"

#include "geometry/geomfunc.h"
#include "geometry/textfunc.h"
#include "platform/archive.h"

#include <cmath>
#include <cstring>

namespace {
constexpr double kTiny = 1e-6;
bool IsNullVector(const CPoint3d& v)
{
    return std::fabs(v.x) < 0.0003 && std::fabs(v.y) < 0.0003 && std::fabs(v.z) < 0.0003;
}
}  // namespace

CPlane::CPlane(CPoint3d point, CPoint3d normal) { Set(point, normal); }

CPlane& CPlane::Set(const CPoint3d& point, const CPoint3d& normal)
{
    a = normal.x;
    b = normal.y;
    c = normal.z;
    d = -normal.Dot(point);
    return *this;
}

// The cross product of two edges is the normal, and its length serves both to detect collinear
// points and to scale all four values. The points (0,0,5), (1,0,5) and (0,1,5) give the plane (0,
// 0, 1, -5).
int PlaneFrom3Points(const CPoint3d& p1, const CPoint3d& p2, const CPoint3d& p3, double& a, double& b,
                     double& c, double& d)
{
    CPoint3d n = (p2 - p1).Cross(p3 - p1);
    double len = n.Length();
    d = -n.Dot(p1);
    if (!IsUsableLength(len)) {
        a = n.x;
        b = n.y;
        c = n.z;
        return 1;
    }
    a = n.x / len;
    b = n.y / len;
    c = n.z / len;
    d /= len;
    return 0;
}

CPlane& CPlane::SetFrom3Points(const CPoint3d& p1, const CPoint3d& p2, const CPoint3d& p3)
{
    if (PlaneFrom3Points(p1, p2, p3, a, b, c, d)) a = b = c = d = 0.0;
    return *this;
}

CPlane& CPlane::SetFrom3Dirs(const CPoint3d& p, const CPoint3d& d1, const CPoint3d& d2)
{
    CPoint3d q1 = p + d1 * 100.0;
    CPoint3d q2 = p + d2 * 100.0;
    if (PlaneFrom3Points(p, q1, q2, a, b, c, d)) {
        // Parallel directions leave the plane undetermined, so q2 is pushed 100 units along a
        // perpendicular of d1; this picks one of the many planes that contain d1.
        CPoint3d s;
        d1.GetPerpendicular(s);
        q2 += s * 100.0;
        SetFrom3Points(p, q1, q2);
    }
    return *this;
}

int CPlane::Parse(char* text)
{
    if (!text) return 1;
    // Values are collected here and stored only after the loop, so a bad token cannot leave a
    // half-read plane. strtok_r cuts up the caller's text, and tokens after the fourth are
    // ignored.
    double v[4] = {1.0, 0.0, 0.0, 0.0};
    char* save = nullptr;
    int n = 0;
    for (char* t = strtok_r(text, " \t", &save); t && n < 4; t = strtok_r(nullptr, " \t", &save)) {
        if (!ParseNumber(t, v[n])) return 1;
        ++n;
    }
    a = v[0];
    b = v[1];
    c = v[2];
    d = v[3];
    return 0;
}

int CPlane::IntersectLineDir(const CPoint3d& p, const CPoint3d& dir, CPoint3d& out) const
{
    CPoint3d n = Normal();
    if (IsNullVector(n) || IsNullVector(dir)) return 1;
    double g = n.Dot(dir);
    // Written as a negated comparison so that a NaN is rejected along with a line running parallel
    // to the plane.
    if (!(std::fabs(g) >= kTiny)) return 1;
    // Solves n.(p + t*dir) + d = 0 for t. For the plane z = 5, p = (0,0,1) and dir = (0,0,2), g is
    // 2 and t is -(1 - 5)/2 = 2, which lands on (0,0,5).
    double t = -(n.Dot(p) + d) / g;
    out = p + dir * t;
    return 0;
}

int CPlane::IntersectLine(const CPoint3d& p1, const CPoint3d& p2, CPoint3d& out) const
{
    CPoint3d u;
    UnitDirection(p1, p2, u);
    return IntersectLineDir(p1, u, out);
}

int CPlane::Project(const CPoint3d& p, CPoint3d& out) const
{
    CPoint3d n = Normal();
    double nn = n.Dot(n);
    if (!(nn >= kTiny)) return 1;
    // Dividing by the squared length makes this right for a normal of any accepted length. With
    // the plane (0, 0, 2, -10) and p = (1,1,8), t is -(16 - 10)/4 = -1.5 and z becomes 8 - 3 = 5.
    double t = -(n.Dot(p) + d) / nn;
    out = p + n * t;
    return 0;
}

double CPlane::AngleWithDir(const CPoint3d& v) const
{
    double ln = Normal().Length(), lv = v.Length();
    if (!(ln * lv > 0.0)) return 0.0;
    // The sine is used because the angle to the plane is the complement of the angle to the
    // normal; rounding can push it just above 1, where asin gives NaN.
    double s = std::fabs(Normal().Dot(v)) / (ln * lv);
    return std::asin(s > 1.0 ? 1.0 : s);
}

int CPlane::GetThreePoints(CPoint3d& p1, CPoint3d& p2, CPoint3d& p3) const
{
    // Intercepts on the axes work only if the plane crosses all three axes away from the origin;
    // with d = 0 the three points would coincide. The plane (1, 1, 1, -3) gives (3,0,0), (0,3,0)
    // and (0,0,3).
    if (std::fabs(a) >= 0.0003 && std::fabs(b) >= 0.0003 && std::fabs(c) >= 0.0003 && std::fabs(d) >= 0.0003) {
        const CPoint3d O;
        IntersectLineDir(O, {1, 0, 0}, p1);
        IntersectLineDir(O, {0, 1, 0}, p2);
        return IntersectLineDir(O, {0, 0, 1}, p3);
    }
    CPoint3d dir, s1, s2, s3;
    if (std::fabs(a) > 0.1) {
        dir = {1, 0, 0};
        s2 = {0, 0, 1000};
        s3 = {0, 1000, 0};
    } else if (std::fabs(b) > 0.1) {
        dir = {0, 1, 0};
        s2 = {1000, 0, 0};
        s3 = {0, 0, 1000};
    } else {
        dir = {0, 0, 1};
        s2 = {1000, 0, 0};
        s3 = {0, 1000, 0};
    }
    IntersectLineDir(s1, dir, p1);
    IntersectLineDir(s2, dir, p2);
    return IntersectLineDir(s3, dir, p3);
}

int IntersectPlanes3(const CPlane& p1, const CPlane& p2, const CPlane& p3, CPoint3d& out)
{
    double det = p1.a * (p2.b * p3.c - p2.c * p3.b) - p1.b * (p2.a * p3.c - p2.c * p3.a) +
                 p1.c * (p2.a * p3.b - p2.b * p3.a);
    if (!(std::fabs(det) >= kTiny)) return 1;
    // The constants move to the right-hand side, hence the sign change; each numerator below is
    // the determinant with one column replaced by them.
    double r1 = -p1.d, r2 = -p2.d, r3 = -p3.d;
    double dx = r1 * (p2.b * p3.c - p2.c * p3.b) - p1.b * (r2 * p3.c - p2.c * r3) + p1.c * (r2 * p3.b - p2.b * r3);
    double dy = p1.a * (r2 * p3.c - p2.c * r3) - r1 * (p2.a * p3.c - p2.c * p3.a) + p1.c * (p2.a * r3 - r2 * p3.a);
    double dz = p1.a * (p2.b * r3 - r2 * p3.b) - p1.b * (p2.a * r3 - r2 * p3.a) + r1 * (p2.a * p3.b - p2.b * p3.a);
    out = {dx / det, dy / det, dz / det};
    return 0;
}

namespace {
bool NormalIsNull(const CPlane& p) { return IsNullVector(p.Normal()); }
}  // namespace

CPlane& CPlane::ToWorldAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    // A plane without a usable normal has no points to carry over, so it is returned as it is.
    if (NormalIsNull(*this)) return *this;
    CPoint3d q1, q2, q3;
    GetThreePoints(q1, q2, q3);
    q1.ToWorldAxes(o, X, Y, Z);
    q2.ToWorldAxes(o, X, Y, Z);
    q3.ToWorldAxes(o, X, Y, Z);
    return SetFrom3Points(q1, q2, q3);
}

CPlane& CPlane::ToLocalAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    if (NormalIsNull(*this)) return *this;
    CPoint3d q1, q2, q3;
    GetThreePoints(q1, q2, q3);
    q1.ToLocalAxes(o, X, Y, Z);
    q2.ToLocalAxes(o, X, Y, Z);
    q3.ToLocalAxes(o, X, Y, Z);
    return SetFrom3Points(q1, q2, q3);
}

// The shift is t times dir, so it equals t only for a unit dir. The rebuilt normal follows the
// order of the sample points: (1, 0, 0, -5) moved by zero comes back as (-1, 0, 0, 5), the same
// plane.
CPlane& CPlane::Translate(const CPoint3d& dir, double t)
{
    CPoint3d q1, q2, q3;
    GetThreePoints(q1, q2, q3);
    q1.AddScaled(dir, t);
    q2.AddScaled(dir, t);
    q3.AddScaled(dir, t);
    return SetFrom3Points(q1, q2, q3);
}

CPlane& CPlane::RotateAboutAxis(const CPoint3d& p, const CPoint3d& dir, double angle)
{
    CPoint3d q1, q2, q3;
    GetThreePoints(q1, q2, q3);
    q1.RotateAboutAxis(p, dir, angle);
    q2.RotateAboutAxis(p, dir, angle);
    q3.RotateAboutAxis(p, dir, angle);
    return SetFrom3Points(q1, q2, q3);
}

CArchive& operator<<(CArchive& ar, const CPlane& p) { return ar << p.a << p.b << p.c << p.d; }

CArchive& operator>>(CArchive& ar, CPlane& p) { return ar >> p.a >> p.b >> p.c >> p.d; }

/*
 * Provides the plane and space geometry that the figure code builds on. Most of the 2D functions
 * get a normalised line from LineEquation2d and then work with a * x + b * y + c, the signed
 * distance of a point, positive on the left of the line's direction. The 3D functions work through
 * cross products, and lengths pass IsUsableLength before most divisions. A triangle must go
 * through PreparePlane before HitRay can test it, and CEdgeRect needs SetSize before its queries
 * mean anything.
 */
#include "geometry/geomfunc.h"

#include "geometry/textfunc.h"

#include <cmath>

namespace {
// Serves as a limit for signed distances, for determinants of line pairs, for normal components
// and as the rectangle's margin.
constexpr double kTiny = 1e-6;
}

// ---- 2D ---------------------------------------------------------------------------

int LineEquation2d(double x1, double y1, double x2, double y2, double& a, double& b, double& c)
{
    // (la, lb) is the direction turned a quarter to the left, which makes the left side positive.
    double la = y1 - y2, lb = x2 - x1;
    // VectorLength stays finite where squaring would overflow; a span that
    // is itself past the largest double (ends near +-1e308) has no usable
    // normal and is refused like a point.
    double len = VectorLength(la, lb, 0.0);
    if (!IsUsableLength(len)) {
        // All zeros form a null line, which IntersectLines2d refuses if a caller passes it on.
        a = b = c = 0.0;
        return 1;
    }
    a = la / len;
    b = lb / len;
    // The cross product of the ends overflows long before the ends do; the
    // normal form through the first end gives the same c without it.
    c = (x1 * y2 - y1 * x2) / len;
    if (!std::isfinite(c)) c = -(a * x1 + b * y1);
    if (!std::isfinite(c)) {
        a = b = c = 0.0;
        return 1;
    }
    return 0;
}

// At a point the result is its distance from the line, positive on the right, scaled by the length
// of (A, B). Passing the normal of a line as (A, B) gives the perpendicular to it through the
// point.
void LineThroughPoint2d(double A, double B, double x, double y, double& a, double& b, double& c)
{
    a = B;
    b = -A;
    c = A * y - B * x;
}

int IntersectLines2d(double a1, double b1, double c1, double a2, double b2, double c2, double& x, double& y)
{
    auto null = [](double a, double b, double c) {
        return std::fabs(a) < 0.0003 && std::fabs(b) < 0.0003 && std::fabs(c) < 0.0003;
    };
    if (null(a1, b1, c1) || null(a2, b2, c2)) return 1;
    double D = a1 * b2 - b1 * a2;
    // For normalised lines D is the sine of the angle between them; for others the limit scales
    // with their coefficients. The negated test also refuses NaN. On failure x and y stay
    // unwritten.
    if (!(std::fabs(D) >= kTiny)) return 1;
    x = (b1 * c2 - c1 * b2) / D;
    y = (c1 * a2 - a1 * c2) / D;
    return 0;
}

int SideOfLine2d(double x1, double y1, double x2, double y2, double px, double py)
{
    double a, b, c;
    if (LineEquation2d(x1, y1, x2, y2, a, b, c)) return 2;
    double v = a * px + b * py + c;
    if (v < -kTiny) return 0;
    if (v > kTiny) return 1;
    return 2;
}

int IntersectSegmentLine2d(double x1, double y1, double x2, double y2, double a, double b, double c, double& x,
                           double& y)
{
    double sa, sb, sc;
    if (LineEquation2d(x1, y1, x2, y2, sa, sb, sc)) return 1;
    // The line must come normalised for the 1e-6 touching limit to be a distance.
    double v1 = a * x1 + b * y1 + c;
    double v2 = a * x2 + b * y2 + c;
    if (std::fabs(v1) < kTiny || std::fabs(v2) < kTiny) return 1;
    if ((v1 > 0) == (v2 > 0)) return 1;
    return IntersectLines2d(sa, sb, sc, a, b, c, x, y);
}

int ProjectsOntoSegment2d(double px, double py, double x1, double y1, double x2, double y2, double tol)
{
    double a, b, c;
    if (LineEquation2d(x1, y1, x2, y2, a, b, c)) return Distance2d(px, py, x1, y1) < tol ? 1 : 0;
    double pa, pb, pc;
    LineThroughPoint2d(a, b, px, py, pa, pb, pc);
    // T1 and T2 are the signed distances of the ends from the perpendicular through the point;
    // opposite signs put the foot between them. For the segment (0, 0)-(10, 0) and the point (4,
    // 7) they are -4 and 6. For (10.5, 7) they are -10.5 and -0.5, which passes when tol is above
    // 0.5.
    double T1 = pa * x1 + pb * y1 + pc;
    double T2 = pa * x2 + pb * y2 + pc;
    if ((T1 > 0 && T2 < 0) || (T1 < 0 && T2 > 0)) return 1;
    if (std::fabs(T1) < tol || std::fabs(T2) < tol) return 1;
    return 0;
}

double DistPointSegment2d(double px, double py, double x1, double y1, double x2, double y2)
{
    double a, b, c;
    if (LineEquation2d(x1, y1, x2, y2, a, b, c)) return Distance2d(px, py, x1, y1);
    double pa, pb, pc;
    LineThroughPoint2d(a, b, px, py, pa, pb, pc);
    double T1 = pa * x1 + pb * y1 + pc;
    double T2 = pa * x2 + pb * y2 + pc;
    // Equal signs mean the foot falls outside the segment, so the nearer end decides. From (13, 4)
    // to the segment (0, 0)-(10, 0) the result is 5, not the 4 to the line.
    bool oneSign = (T1 > 0 && T2 > 0) || (T1 < 0 && T2 < 0);
    if (!oneSign) return std::fabs(a * px + b * py + c);
    return std::min(Distance2d(px, py, x1, y1), Distance2d(px, py, x2, y2));
}

double Distance2d(double x1, double y1, double x2, double y2) { return VectorLength(x2 - x1, y2 - y1, 0.0); }

// t counts multiples of (dx, dy), so it is a distance if that vector has unit length.
void PointAlong2d(double x0, double y0, double dx, double dy, double t, double& x, double& y)
{
    x = x0 + dx * t;
    y = y0 + dy * t;
}

// d is a distance and may be negative or pass the second point. Without a usable direction the
// first point is returned.
void PointTowards2d(double x1, double y1, double x2, double y2, double d, double& x, double& y)
{
    double len = Distance2d(x1, y1, x2, y2);
    if (!IsUsableLength(len)) {
        x = x1;
        y = y1;
        return;
    }
    x = x1 + (x2 - x1) / len * d;
    y = y1 + (y2 - y1) / len * d;
}

int PointFromSegmentCoords2d(double x1, double y1, double x2, double y2, double along, double right, double& x,
                             double& y)
{
    CPoint3d X, Y, Z;
    // The third point, raised above the first, makes the frame's Z lie in the plane and point
    // right. From (0, 0) towards (10, 0), along 3 and right 2 give (3, -2).
    if (FrameFrom3Points({x1, y1, 0}, {x2, y2, 0}, {x1, y1, 100}, X, Y, Z)) return 1;
    x = x1 + along * X.x + right * Z.x;
    y = y1 + along * X.y + right * Z.y;
    return 0;
}

// Accepts either winding, since all three signed distances need only share a sign. A degenerate
// triangle counts as outside.
int IsOutsideTriangle2d(const double* p, const double* a, const double* b, const double* c, double tol)
{
    double L[3][3];
    if (LineEquation2d(a[0], a[1], b[0], b[1], L[0][0], L[0][1], L[0][2])) return 1;
    if (LineEquation2d(b[0], b[1], c[0], c[1], L[1][0], L[1][1], L[1][2])) return 1;
    if (LineEquation2d(c[0], c[1], a[0], a[1], L[2][0], L[2][1], L[2][2])) return 1;
    double v[3];
    for (int i = 0; i < 3; ++i) v[i] = L[i][0] * p[0] + L[i][1] * p[1] + L[i][2];
    if (v[0] > 0 && v[1] > 0 && v[2] > 0) return 0;
    if (v[0] < 0 && v[1] < 0 && v[2] < 0) return 0;
    const double* e[3][2] = {{a, b}, {b, c}, {c, a}};
    // Being near an edge's line is not enough: the foot must fall on the edge itself, or points
    // near its extension would count as border.
    for (int i = 0; i < 3; ++i)
        if (tol > std::fabs(v[i]) &&
            ProjectsOntoSegment2d(p[0], p[1], e[i][0][0], e[i][0][1], e[i][1][0], e[i][1][1], tol / 100.0))
            return 0;
    return 1;
}

// Splits the quad along the diagonal a-c, so that diagonal must run inside it. If d repeats a, the
// second triangle is degenerate and the first one decides.
int IsOutsideQuad2d(const double* p, const double* a, const double* b, const double* c, const double* d)
{
    if (IsOutsideTriangle2d(p, a, b, c, 0.0003) == 0) return 0;
    if (IsOutsideTriangle2d(p, a, c, d, 0.0003) == 0) return 0;
    return 1;
}

// ---- 3D ---------------------------------------------------------------------------

double UnitDirection(const CPoint3d& a, const CPoint3d& b, CPoint3d& u)
{
    CPoint3d d = b - a;
    double len = d.Length();
    if (!IsUsableLength(len)) {
        // An infinite or NaN length says as little about the direction as
        // a zero one: report it as zero so every "shorter than" test
        // treats the pair as degenerate.
        u = CPoint3d();
        // A finite length that is too short comes back as measured, although u is zero.
        return std::isfinite(len) ? len : 0.0;
    }
    u = d * (1.0 / len);
    return len;
}

// The cross product's length is the distance times the length of dir, so dir need not be a unit
// vector.
double DistPointLine3d(const CPoint3d& p, const CPoint3d& q, const CPoint3d& dir)
{
    double len = dir.Length();
    if (!IsUsableLength(len)) return Distance3d(p, q);
    return (q - p).Cross(dir).Length() / len;
}

double DistLineLine3d(const CPoint3d& a, const CPoint3d& b, const CPoint3d& c, const CPoint3d& d)
{
    CPoint3d u, w;
    UnitDirection(a, b, u);
    UnitDirection(c, d, w);
    CPoint3d n = u.Cross(w);
    double len = n.Length();
    // No common perpendicular exists for parallel lines or when a pair of points coincides; the
    // distance from a to the other line is used.
    if (len == 0.0) return DistPointLine3d(a, c, w);
    return std::fabs((a - c).Dot(n)) / len;
}

// p3 lies on the positive Y side. The outputs are written after all inputs are read, so they may
// share storage with them.
int FrameFrom3Points(const CPoint3d& p1, const CPoint3d& p2, const CPoint3d& p3, CPoint3d& X, CPoint3d& Y,
                     CPoint3d& Z)
{
    CPoint3d D = p2 - p1;
    CPoint3d N = D.Cross(p3 - p1);
    CPoint3d ND = N.Cross(D);
    double lD = D.Length(), lN = N.Length(), lND = ND.Length();
    if (!IsUsableLength(lD) || !IsUsableLength(lN) || !IsUsableLength(lND)) return 1;
    X = D * (1.0 / lD);
    Y = ND * (1.0 / lND);
    Z = N * (1.0 / lN);
    return 0;
}

double TriangleArea(const CPoint3d& a, const CPoint3d& b, const CPoint3d& c)
{
    double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    double m1 = uy * vz - uz * vy;
    double m2 = uz * vx - ux * vz;
    double m3 = ux * vy - uy * vx;
    return 0.5 * VectorLength(m1, m2, m3);
}

// Must run again whenever a vertex changes, as HitRay reads just the stored results.
bool CTriangleRay::PreparePlane()
{
    e1 = T1 - T0;
    e2 = T2 - T0;
    n = e1.Cross(e2);
    n.Normalize();
    // Axis 0 makes HitRay refuse the triangle if no projection is chosen below.
    axis = 0;
    if (std::fabs(n.x) < kTiny && std::fabs(n.y) < kTiny && std::fabs(n.z) < kTiny) return false;
    planeConst = n.Dot(T0);
    double Dxy = e1.x * e2.y - e1.y * e2.x;
    double Dyz = e1.y * e2.z - e2.y * e1.z;
    double Dzx = e2.x * e1.z - e1.x * e2.z;
    double ax = std::fabs(Dxy), ay = std::fabs(Dyz), az = std::fabs(Dzx);
    // Projects along the largest normal component, where the edges keep the most area and the
    // division is most stable. On a tie a later branch takes an equally large determinant. For (0,
    // 0, 0), (4, 0, 0), (0, 2, 0), Dxy is 8 and k is 0.25, 0, 0, 0.5.
    if (ax > ay && ax > az) {
        axis = 1;
        k[0] = e2.y / Dxy;
        k[1] = -e2.x / Dxy;
        k[2] = -e1.y / Dxy;
        k[3] = e1.x / Dxy;
    } else if (ay > az) {
        axis = 2;
        k[0] = e2.z / Dyz;
        k[1] = -e2.y / Dyz;
        k[2] = -e1.z / Dyz;
        k[3] = e1.y / Dyz;
    } else if (az > 0) {
        axis = 3;
        k[0] = e2.x / Dzx;
        k[1] = -e2.z / Dzx;
        k[2] = -e1.x / Dzx;
        k[3] = e1.z / Dzx;
    }
    return true;
}

bool CTriangleRay::HitRay(const CPoint3d& p, const CPoint3d& dir, RAY_HIT& hit) const
{
    double g = n.Dot(dir);
    if (!(std::fabs(g) >= kTiny)) return false;
    // t is measured in lengths of dir and may be negative.
    double t = (planeConst - n.Dot(p)) / g;
    CPoint3d h = p + dir * t;
    CPoint3d r = h - T0;
    double s1, s2;
    switch (axis) {
    case 1: s1 = r.x; s2 = r.y; break;
    case 2: s1 = r.y; s2 = r.z; break;
    case 3: s1 = r.z; s2 = r.x; break;
    default: return false;
    }
    // u and v express the hit as T0 + u * e1 + v * e2. In the triangle (0, 0), (4, 0), (0, 2) the
    // point (1, 1) gives 0.25 and 0.5, whose sum 0.75 is inside.
    double u = k[0] * s1 + k[1] * s2;
    double v = k[2] * s1 + k[3] * s2;
    // Written as negations so that NaN coordinates are refused too.
    if (!(u >= 0.0) || !(v >= 0.0) || !(u + v <= 1.0)) return false;
    hit.t = t;
    hit.triangle = this;
    hit.point = h;
    hit.u = u;
    hit.v = v;
    return true;
}

int RayHitsTriangle(const CPoint3d& p, const CPoint3d& dir, const CPoint3d& T0, const CPoint3d& T1,
                    const CPoint3d& T2, CPoint3d& hit)
{
    CTriangleRay tri;
    tri.T0 = T0;
    tri.T1 = T1;
    tri.T2 = T2;
    if (!tri.PreparePlane()) return 0;
    RAY_HIT h;
    if (!tri.HitRay(p, dir, h)) return 0;
    // The point alone is copied out, because h.triangle refers to the local tri.
    hit = h.point;
    return 1;
}

// ---- Angles and integers ------------------------------------------------------------

double DmsToRadians(double degrees, int minutes, int seconds)
{
    // The sign is taken from degrees: -10 with 30 minutes is -10.5. Zero degrees carries no sign,
    // so an angle between -1 and 0 needs negative minutes or seconds.
    double v = degrees < 0 ? degrees - minutes / 60.0 - seconds / 3600.0
                           : degrees + minutes / 60.0 + seconds / 3600.0;
    return v * M_PI / 180.0;
}

void SwapInt(int& a, int& b)
{
    int t = a;
    a = b;
    b = t;
}

// Comparing with 0 also works for negative n, where an odd number leaves -1.
int IsEven(int n) { return n % 2 == 0 ? 1 : 0; }

// ---- Edge rectangle -------------------------------------------------------------------

void CEdgeRect::SetSize(double width, double height)
{
    m_Width = width;
    m_Height = height;
    CPoint3d c0(0, 0, 0), c1(width, 0, 0), c2(width, height, 0), c3(0, height, 0);
    // The edges run round the rectangle in its own frame, each starting where the previous one
    // ends; origin and axes are not applied.
    m_Edge[0] = LINE_2P(c0, c1);
    m_Edge[1] = LINE_2P(c1, c2);
    m_Edge[2] = LINE_2P(c2, c3);
    m_Edge[3] = LINE_2P(c3, c0);
}

// p must already be in the rectangle's frame.
int CEdgeRect::Contains(const double* p) const
{
    return p[0] > -kTiny && p[0] < m_Width + kTiny && p[1] > -kTiny && p[1] < m_Height + kTiny ? 1 : 0;
}

int CEdgeRect::IntersectLine(const LINE_2P& line, CPoint3d& first, CPoint3d& second) const
{
    CPoint3d found[4];
    int n = 0;
    for (const LINE_2P& edge : m_Edge) {
        CPoint3d q;
        if (edge.IntersectSegments(line, q) == 0) found[n++] = q;
    }
    // A line through a corner can meet two edges at the same point, so duplicates are merged
    // before counting.
    n = RemoveDuplicatePoints(found, n);
    // Missing points come back as the default point, which is also a corner, so callers must go by
    // the count.
    first = n > 0 ? found[0] : CPoint3d();
    second = n > 1 ? found[1] : CPoint3d();
    return n;
}

// CPlane: the infinite plane a*x + b*y + c*z + d = 0.
//
// A plane built from three points is normalised (unit normal); one built from
// a point and a normal keeps the normal as given. The all-zero plane stands
// for the missing plane of three collinear points.
#pragma once

#include "geometry/point3d.h"

class CPlane {
public:
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    double d = 0.0;

    CPlane() = default;
    CPlane(double pa, double pb, double pc, double pd) : a(pa), b(pb), c(pc), d(pd) {}
    // Through a point with a normal (not normalised): d = -(normal . point).
    CPlane(CPoint3d point, CPoint3d normal);

    CPlane& Set(const CPoint3d& point, const CPoint3d& normal);
    // Through three points, normalised; all zero for collinear points.
    CPlane& SetFrom3Points(const CPoint3d& p1, const CPoint3d& p2, const CPoint3d& p3);
    // Through p containing the directions d1 and d2.
    CPlane& SetFrom3Dirs(const CPoint3d& p, const CPoint3d& d1, const CPoint3d& d2);
    // Reads a, b, c, d from a writable text split at blanks and tabs ("." or ","
    // decimals). No token gives (1, 0, 0, 0); missing later tokens give 0.
    // Returns 0; 1 for a null text or a token that is not a number (the plane
    // is then unchanged).
    int Parse(char* text);

    CPoint3d Normal() const { return {a, b, c}; }
    double ValueAt(const CPoint3d& p) const { return a * p.x + b * p.y + c * p.z + d; }
    int IntersectLineDir(const CPoint3d& p, const CPoint3d& dir, CPoint3d& out) const;
    int IntersectLine(const CPoint3d& p1, const CPoint3d& p2, CPoint3d& out) const;
    int Project(const CPoint3d& p, CPoint3d& out) const;
    // Angle between a direction and the plane, in [0, pi/2]; 0 when the
    // direction or the normal is zero.
    double AngleWithDir(const CPoint3d& v) const;
    int GetThreePoints(CPoint3d& p1, CPoint3d& p2, CPoint3d& p3) const;

    // Transforms go through three points of the plane; the result is
    // normalised and its normal may come back reversed.
    CPlane& ToWorldAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    CPlane& ToLocalAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    CPlane& Translate(const CPoint3d& dir, double t);
    CPlane& RotateAboutAxis(const CPoint3d& p, const CPoint3d& dir, double angle);
};

// The plane through three points as four doubles; 1 when the points are
// collinear (the outputs then hold the unnormalised values), else 0.
int PlaneFrom3Points(const CPoint3d& p1, const CPoint3d& p2, const CPoint3d& p3,
                     double& a, double& b, double& c, double& d);
// Common point of three planes (Cramer's rule); 1 (out untouched) when the
// determinant is below 1e-6 in magnitude.
int IntersectPlanes3(const CPlane& pl1, const CPlane& pl2, const CPlane& pl3, CPoint3d& out);

// Archive form: the four doubles a, b, c, d (32 bytes).
CArchive& operator<<(CArchive& ar, const CPlane& p);
CArchive& operator>>(CArchive& ar, CPlane& p);

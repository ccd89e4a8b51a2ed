// LINE_2P: a segment between two 3D points together with its line in the XY
// plane, a*x + b*y + c = 0 normalised so that (a, b) is the unit normal to the
// left of the direction and a*x + b*y + c the signed plan distance.
//
// Results: 0 success, 1 refusal (degenerate or parallel). Output points of
// plan operations have z = 0.
#pragma once

#include "geometry/point3d.h"

class CSystemCoord;
class CPlane;
class CCircle3D;
struct CIRCLE_2D;

struct LINE_2P {
    CPoint3d p1;
    CPoint3d p2;
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    CPoint3d dir;
    int reserved = 0;
    int tag1 = 0;
    int tag2 = 0;
    CPoint3d mid;
    double halfLength = 0.0;

    LINE_2P() = default;
    // Ends, coefficients (zero when degenerate), direction, half length and
    // midpoint of the segment from p1 to p2.
    LINE_2P(const CPoint3d& start, const CPoint3d& end);

    // Ends and a, b, c only; 1 when the ends are closer than 1e-6 in plan.
    int SetLine(const CPoint3d& start, const CPoint3d& end);
    // Ends, direction and half length; 1 (midpoint = p1, coefficients kept)
    // for a segment shorter than 2e-6; else midpoint and coefficients too.
    int Set(const CPoint3d& start, const CPoint3d& end);
    int Set(const CPoint3d& start, const CPoint3d& end, int t1, int t2);
    int SetDirection();
    int SetLineAndDirection();
    int ToLocal(const CSystemCoord& cs);
    int ToLocalAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    int ProjectOnPlane(const CPlane& plane);
    void Offset(double d);
    CPoint3d ExtendStart(double d);

    // 1 left, 0 right, 2 on the line; a tolerance of 0 means 1e-6.
    int Side(const CPoint3d& p, double tolerance = 0.0) const;
    bool ContainsFoot(double x, double y) const;
    double AngleTo(const LINE_2P& other) const;
    int Foot(const CPoint3d& p, CPoint3d& out) const;

    int IntersectLines(const LINE_2P& other, CPoint3d* out) const;
    int IntersectLines(const LINE_2P& other, CPoint3d& out) const { return IntersectLines(other, &out); }
    int IntersectSegments(const LINE_2P& other, CPoint3d& out) const;
    int CrossLineOnSegment(const LINE_2P& other, CPoint3d& out) const;

    // Crossings with a plane circle (or a circle figure) kept where their
    // foot lies on this segment: 0, 1 or 2, the kept ones first.
    int CrossCircle(const CIRCLE_2D& circle, CPoint3d& out1, CPoint3d& out2) const;
    int CrossCircle3D(CCircle3D& circle, CPoint3d& out1, CPoint3d& out2) const;
    // Of n crossings q1, q2 of this segment's line, those on the segment.
    int KeepOnSegment(int n, const CPoint3d& q1, const CPoint3d& q2, CPoint3d& out1, CPoint3d& out2) const;

    int Perpendicular(const CPoint3d& p, LINE_2P& out) const;
    int LineAtAngle(const CPoint3d& p, double angle, LINE_2P& out) const;
};

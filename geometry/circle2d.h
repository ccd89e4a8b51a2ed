// CIRCLE_2D: a circle in the XY plane, a centre (z 0) and a radius. Arcs,
// fillets, segments and the circle commands compute with it; the circle
// figure holds its geometry as one such record.
//
// Every operation reads only the centre's x and y and the radius, and the
// points it computes have z = 0.
#pragma once

#include "geometry/point3d.h"

struct LINE_2P;

struct CIRCLE_2D {
    CPoint3d center;
    double radius = 0.0;

    // The circle through three points (their z ignored); all zero when
    // the points are collinear or coincide.
    void From3Points(const CPoint3d& p1, const CPoint3d& p2, const CPoint3d& p3);
    // Points around the circle at the chord tolerance, the last on the first
    // (33 to 1000 of them) into the caller's array of at least 1000; none for
    // radius 0.
    int SamplePoints(double tolerance, CPoint3d* out) const;
    // Crossings with the infinite line through p1 and p2: 0, 1 (touching
    // within 0.0003) or 2. A radius below 0.0003 is refused with a message.
    int CrossLine(const CPoint3d& p1, const CPoint3d& p2, CPoint3d& out1, CPoint3d& out2) const;
    // Crossings with another circle: 0, 1 (touching within 1e-6) or 2.
    int CrossCircle(const CIRCLE_2D& other, CPoint3d& out1, CPoint3d& out2) const;
    // The worker of CrossCircle with this circle as the larger (reference).
    int IntersectCircles(const CIRCLE_2D& smaller, CPoint3d& out1, CPoint3d& out2) const;
    // True when the point lies in or on the circle.
    bool Contains(const CPoint3d& p) const;
    // Where the tangents from p touch the circle: 2 (left, then right as
    // seen from p towards the centre), 1 when p lies on the circle (p
    // itself), 0 from inside.
    int TangentPoints(const CPoint3d& p, CPoint3d& out1, CPoint3d& out2) const;
    // One of them: side 1 the left point, any other side the right one.
    int TangentPoint(const CPoint3d& p, int side, CPoint3d& out) const;
    // Centres of the circles of radius x that touch this circle from outside
    // and pass through the other circle's centre.
    int TouchingCentres(const CIRCLE_2D& other, double x, CPoint3d& out1, CPoint3d& out2) const;
    // The circle of radius x touching this one (from inside with the inside
    // flag) and the line on its side (1 left, other right); the second of two
    // solutions with the flag. Null (a message shown) when there is none.
    CIRCLE_2D* TangentCircleWithLine(const LINE_2P& line, int side, double x, bool inside, bool second) const;
};

static_assert(sizeof(CIRCLE_2D) == 32, "the plane circle record is 32 bytes");

void InitCircleRecord(CIRCLE_2D& record, const CPoint3d& center, double radius);

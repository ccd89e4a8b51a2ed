// Plane circle constructions the segments of a composite curve share:
// tangent points from a point, crossings with a line, common tangents of two
// circles. Everything works in x, y; results carry the circle centre's z
// unless said otherwise. Cosines are clamped before acos, so nearly touching
// or nearly collinear input gives the limiting answer and never NaN.
#pragma once

#include "geometry/point3d.h"

struct LINE_2P;

// acos of a value rounded just past +-1.
double SafeAcos(double v);

// Tangent points of the circle seen from p: 2 from outside, 1 when p lies on
// the circle within 1e-6 (t1 = p), 0 inside or for a radius below 1e-6. The
// first lies to the left of the direction from p to the centre.
int CircleTangentPoints(const CPoint3d& centre, double radius, const CPoint3d& p, CPoint3d& t1, CPoint3d& t2);

// Crossings of the circle with the infinite line (z = 0): 0, 1 (touching
// within 1e-6) or 2, ordered along the line's direction.
int CircleCrossLine(const CPoint3d& centre, double radius, const LINE_2P& line, CPoint3d& x1, CPoint3d& x2);
// The same, keeping only crossings whose foot lies on the line's segment.
int CircleCrossSegment(const CPoint3d& centre, double radius, const LINE_2P& line, CPoint3d& x1, CPoint3d& x2);

// The common tangent of two circles whose touching points lie on the given
// sides of the line from c1 to c2 (1 left, 0 right): equal sides give the
// outer tangent on that side, different sides the inner one. a receives the
// point on the first circle, b on the second. 1 when there is none (a side
// of 2, circles inside each other or overlapping for an inner tangent).
int CircleTangentLine(const CPoint3d& c1, double r1, const CPoint3d& c2, double r2, int side1, int side2,
                      CPoint3d& a, CPoint3d& b);

// Crossings of two circles (z = 0): 0, 1 (touching within 1e-6) or 2.
int CircleCrossCircle(const CPoint3d& c1, double r1, const CPoint3d& c2, double r2, CPoint3d& x1, CPoint3d& x2);

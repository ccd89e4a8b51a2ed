// Two cylinders' sides of one radius whose axes cross: their surfaces meet
// in two plane ellipses that cross each other at the two points where the
// sides touch. Traced, such lines lose their way near those points (the
// grids that carry the two circles touch only nearly there); the ellipses
// are known in closed form instead.
#pragma once

#include "surfaces/paramline.h"

class CSurface;

// The crossing lines of two cylinder sides of equal radius whose axes
// cross: four half ellipses, each from one touching point to the other, in
// both grids' parameters (a's first), the chord of the side's unrolled line
// within chord between points. A half ellipse that runs out over a grid's
// end comes as two pieces, each from a touching point to that end.
// 1 with the lines added, 0 when the pair is not such a pair (the caller
// traces them then), -1 when memory ran out.
int IntersectEqualCylinders(const CSurface& a, const CSurface& b, double chord, CLineParamsList& lines);

// How many pairs IntersectEqualCylinders has taken in closed form on this
// thread so far: an operation that refuses after taking some may try again
// with them traced.
unsigned EqualCylinderPairsTaken();

// How many of those pairs had an ellipse cut short at a grid's end (a
// shallow crossing, where the end discs meet the sides near the ellipses'
// ends): their corners are made of lines found apart, and an operation
// with them checks that its faces close on their own edges.
unsigned EqualCylinderPairsCutAtEnds();

// While one lives, IntersectEqualCylinders takes no pair on this thread
// (every crossing is traced).
class CTraceEqualCylinders {
public:
    CTraceEqualCylinders();
    ~CTraceEqualCylinders();
    CTraceEqualCylinders(const CTraceEqualCylinders&) = delete;
    CTraceEqualCylinders& operator=(const CTraceEqualCylinders&) = delete;

private:
    bool m_Was;
};

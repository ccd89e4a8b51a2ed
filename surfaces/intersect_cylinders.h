// Two cylinders' sides of one radius whose axes cross: their surfaces meet
// in two plane ellipses that cross each other at the two points where the
// sides touch. Traced, such lines lose their way near those points (the
// grids that carry the two circles touch only nearly there); the ellipses
// are known in closed form instead.
#pragma once

#include "geometry/point3d.h"
#include "surfaces/paramline.h"

#include <utility>
#include <vector>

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

// The points where an ellipse of two equal sides whose axes cross leaves
// both grids at once: there each side's end circle meets the other's, and
// four faces (the two sides and their end discs) meet in one point. Each of
// the crossing lines that ends there is found apart from the others, the
// ellipses in closed form, the discs' lines traced, and they miss each
// other by a few thousandths of the radius unless they are made to end on
// the one point. Appends nothing for any other pair.
void EqualCylinderCorners(const CSurface& a, const CSurface& b, std::vector<CPoint3d>& corners);

// While one lives, EndOnCommonCorners pulls the ends of crossing lines onto
// the corners it was given, on this thread.
class CCommonCorners {
public:
    CCommonCorners();
    ~CCommonCorners();
    CCommonCorners(const CCommonCorners&) = delete;
    CCommonCorners& operator=(const CCommonCorners&) = delete;

    // Takes the corners of two faces' crossing (EqualCylinderCorners).
    void Take(const CSurface& a, const CSurface& b);

private:
    std::vector<std::pair<CPoint3d, double>> m_Corners;  // with the sides' radius
    std::vector<std::pair<CPoint3d, double>>* m_Was;
};

// Puts the ends of the crossing lines of a and b (a's parameters first)
// that lie within a few thousandths of the radius of a corner the living
// CCommonCorners holds onto that corner: on each grid its foot there, the
// same for every line that ends there.
void EndOnCommonCorners(const CSurface& a, const CSurface& b, CLineParamsList& lines);

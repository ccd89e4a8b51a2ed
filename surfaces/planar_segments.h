// A flat face bounded by the curves of a closed contour's own segments.
//
// A cap fitted through the contour's polyline parts from the side faces
// standing on the segments by the polyline's chord. Built here instead, each
// segment's spline becomes one trim line through the segment's own nodes
// (point, tangent, arc length), so that the cap's boundary is the very curve
// its side face is built on and the two share their edge.
#pragma once

#include <vector>

class CContour;
class CSpline;
class CSurface;

// The segments run with the contour, in any order; they must join end to
// start into one closed chain. clockwise: as CSurface::MakePlanar gives it
// (1 when the contour runs clockwise in its own frame). 0, or 1 when the
// segments do not close up or the face cannot be made (the surface is then
// to be discarded, and the caller may fall back on MakePlanar).
int MakePlanarFromSegments(CSurface& surface, CContour& contour, const std::vector<const CSpline*>& segments,
                           short& clockwise);

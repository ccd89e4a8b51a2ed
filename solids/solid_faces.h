// The flat faces the primitive solids are made of.
#pragma once

#include "geometry/point3d.h"

class CSurface;

// A flat 2 x 2 face: the segment a-b swept along dir by distance; s runs
// along the segment, t along the sweep, so the natural normal is
// (b - a) x dir. 0, or 1 when the grid cannot be made.
int MakeStripFace(CSurface& face, const CPoint3d& a, const CPoint3d& b, const CPoint3d& dir, double distance);

// A flat disc of the radius about the centre in the plane square to normal:
// a grid between the circle (chord error at most tolerance) and the centre,
// so it needs no trimming; its natural normal points against normal. 0, or
// 1 on failure.
int MakeDiscFace(CSurface& face, const CPoint3d& centre, const CPoint3d& normal, double radius, double tolerance);

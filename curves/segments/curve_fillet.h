// The fillet centre between a curved segment (given as a spline) and a
// following straight segment: both are offset by the radius towards the
// inside of the corner and crossed.
#pragma once

#include "geometry/point3d.h"

class CLinkLine;
class CSpline;

// The corner S (the curve's end), a point towards which the straight runs
// and a point on the curve's side fix the frame. 0 with the centre; 1 when
// the frame cannot be made; 2 when the offsets do not cross.
int CurveLineFilletCentre(const CSpline& curve, const CPoint3d& S, const CPoint3d& towardsLine,
                          const CPoint3d& curveSide, const CLinkLine& line, double r, CPoint3d& centre);

// Spline segments lying on a surface, turned into trim lines for cut-outs
// and cuts.
#pragma once

#include "geometry/point3d.h"

#include <vector>

class CSpline;
class CSurface;
class CTrimLine;

// The spline's nodes with evenly spaced points of every span between them:
// enough for the region test to follow a curved segment, few enough for
// the trim line's work table.
std::vector<CPoint3d> SampleSplinePoints(const CSpline& spline);

// The spline projected onto the surface as a trim line removing the side
// away from inner; null (reported) when it cannot be projected or the side
// cannot be told. The caller owns the line.
CTrimLine* ProjectSplineKeeping(CSurface& surface, const CSpline& spline, const CPoint3d& inner);

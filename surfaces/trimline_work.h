// The node table that every spline fit and evaluation of a trim line goes
// through (kWorkTableSize nodes of point, unit tangent and arc length). One
// table serves all trim lines: a call writes the nodes it uses first, and a
// caller reads its results before the next trim-line spline call.
#pragma once

#include "geometry/point7d.h"

CPoint7d* TrimSplineWorkTable();

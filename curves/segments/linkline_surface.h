// The projection of a segment onto a surface as a trim line belongs to the
// surfaces: they install it at start-up. Without it the segments' trim
// lines give nothing.
#pragma once

#include "geometry/point3d.h"

class CSurface;
class CTrimLine;

// A spline trim line (type 0) through the points projected onto the
// surface, with no trim side; null on failure, with the message shown.
using SegmentTrimLineFn = CTrimLine* (*)(CSurface* surface, const CPoint3d* points, int n);
void SetSegmentTrimLineHook(SegmentTrimLineFn fn);
SegmentTrimLineFn GetSegmentTrimLineHook();

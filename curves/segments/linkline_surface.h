// The projection of a segment onto a surface as a trim line belongs to the
// surfaces: they install it at start-up. Without it the segments' trim
// lines give nothing.
#pragma once

#include "geometry/point7d.h"

class CSurface;
class CTrimLine;

// A spline trim line (type 0) through the nodes projected onto the surface,
// with no trim side; null on failure, with the message shown. Nodes with
// tangents are a curve's own spline (point, unit tangent, arc length): where
// they lie on the surface the trim line keeps that curve between them
// instead of fitting its own through the points.
using SegmentTrimLineFn = CTrimLine* (*)(CSurface* surface, const CPoint7d* nodes, int n);
void SetSegmentTrimLineHook(SegmentTrimLineFn fn);
SegmentTrimLineFn GetSegmentTrimLineHook();

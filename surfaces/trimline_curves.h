// What the surfaces give the curves: a curve's points projected onto a
// surface as a trim line. The curves reach it through their conversion
// hooks, which the program installs at start-up.
#pragma once

#include "geometry/point7d.h"

class CSurface;
class CTrimLine;

// A polyline trim line (type 1) through the points projected onto the
// surface, each projection starting from the previous one's (s, t); the side
// opposite the control point's projection is the one trimming removes. Null
// on failure, with the message shown; the caller owns the result.
CTrimLine* ProjectPointsOnSurface(CSurface* surface, const CPoint3d* points, int n, const CPoint3d& control);

// A spline trim line (type 0) through the points projected onto the whole
// surface, each from the previous one's (s, t), with no trim side. Null on
// failure, with the message shown; the caller owns the result.
CTrimLine* ProjectSplineOnSurface(CSurface* surface, const CPoint3d* points, int n);

// The same through a curve's own nodes (point, unit tangent, arc length):
// where every node lies on the surface the trim line keeps the curve's
// tangents and lengths, so that it runs along the very curve between them;
// otherwise it is fitted through the projected points as above.
CTrimLine* ProjectNodesOnSurface(CSurface* surface, const CPoint7d* nodes, int n);

// The side of the grid point (s, t) relative to the line in the surface's
// natural parameters: 0 right, 1 left, 2 on it or undefined.
int SideOfTrimLine(const CSurface& surface, double s, double t, const CTrimLine& line);

// Puts both projections into the curves' conversion hooks, keeping the
// hooks already there.
void InstallSurfaceCurveHooks();

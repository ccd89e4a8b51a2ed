// Small services the curve-driven builders share.
#pragma once

class CContour;
class CSpline;
class CSurface;

// A new spline segment of the curve (the caller owns it); a cubic spline
// figure gives its own nodes unchanged. Null when the curve gives none.
CSpline* CurveToSpline(CContour* curve);

// Kind 7 for a flat grid, but only a 2 x 2 grid keeps it; every other grid
// is of the general kind.
void SetSweptKind(CSurface& surface);

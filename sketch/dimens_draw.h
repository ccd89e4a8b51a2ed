// The drawing primitives driving dimensions share: the view's length unit,
// arrow heads, colours and the on-screen distance of a segment.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

class CView3d;

// The view unit: one thirteenth of the width of the view at the last
// render, in model units (marks scale with the zoom by it).
double DimensViewUnit(CView3d* view);
// The model length under which a curve is drawn straight in the view.
double DimensChordTolerance(CView3d* view);
// An arrow head at `to` coming from `from`.
void DrawDimensArrow(CView3d* view, const CPoint3d& from, const CPoint3d& to, COLORREF colour);
void SetDimensColour(COLORREF colour);
void DrawDimensSegment(const CPoint3d& a, const CPoint3d& b);
// Screen distance from the cursor to the projected segment; 1e15 when it
// cannot be projected.
double DimensSegmentDistance(CView3d* view, const CPoint3d& cursor, const CPoint3d& a, const CPoint3d& b);

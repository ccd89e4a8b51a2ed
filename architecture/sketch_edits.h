// Edits of a sketch that the knot and arc commands make through a click:
// the segment under the cursor, splitting it there, flipping the nearest
// arc, reversing the whole line, and a new sketch holding one arc.
#pragma once

#include "geometry/point3d.h"

class CArc;
class CContour;
class CFigure;
class CLinkLine;
class CSmartLine;
class CView3d;

// The index of the segment nearest to the cursor (a point in the view's
// axes, as CVexoDoc's picks give it) in the view; -1 for an empty sketch.
// With arcsOnly only arc segments count.
int SketchPickLink(CSmartLine* sketch, const CPoint3d& cursorView, CView3d* view, bool arcsOnly = false);
// Splits segment `index` at the world point (its foot on the segment);
// fillets and smooth nodes stay on their corners. 0 split, 1 refused.
int SketchSplitLinkAt(CSmartLine* sketch, int index, const CPoint3d& world);
// The arc at `index` turns the other way round and the sketch re-solves;
// 1 when that segment is not an arc.
int SketchToggleArc(CSmartLine* sketch, int index);
// Reverses the order and direction of the segments; each fillet stays on
// its corner and each smooth node on its node.
void SketchReverse(CSmartLine* sketch);
// Reverses a curve figure: a polyline, a spline, a conic, or a sketch as
// SketchReverse does. False for any other figure, which stays as it was.
bool ReverseCurve(CFigure* figure);
// Appends an arc from p1 to p2 through p3. Points off the XY plane give the
// sketch the plane of the three points. Coincident or collinear points are
// refused with message 374; null then, the sketch unchanged.
CArc* SketchAddArcBy3Points(CSmartLine* sketch, const CPoint3d& p1, const CPoint3d& p2, const CPoint3d& p3);
// A new sketch whose only segment is the link (taken over, a new id);
// null (the link deleted) when memory runs out.
CSmartLine* NewSketchOfLink(CLinkLine* link);

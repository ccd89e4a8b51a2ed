// Sketches made from curves, and the plane spline drawn by dragging:
//   32963 a picked polyline or cubic spline becomes a sketch (straight
//         segments through the polyline's vertices, or one spline segment
//         through the spline's nodes); Ctrl keeps the source, otherwise the
//         sketch replaces it. One undo step, then the next pick.
//   33138 the press puts the spline's first node at the cursor; each drag
//         (or click) after it places the next node and the document's
//         spline takes the nodes placed so far. The spline's creation is
//         the undo step.
#pragma once

#include "platform/types.h"

class CVexoDoc;

namespace cmd {
inline constexpr UINT kPolylineToSketch = 32963;
inline constexpr UINT kSplineByDragging = 33138;
}  // namespace cmd

int CmdPolylineToSketch(CVexoDoc* doc);
int CmdSplineByDragging(CVexoDoc* doc);
void WorkPolylineToSketch(int flag, CVexoDoc* doc, void* view);

void RegisterSketchFromCurves(CVexoDoc* doc);

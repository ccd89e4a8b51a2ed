// Stopping moved furniture at its neighbours: while figures are dragged,
// the union box of the moving figures is moved to the cursor and pulled
// back so that it only touches the first box of another figure it runs
// into.
#pragma once

#include "geometry/point3d.h"
#include "geometry/selectprim.h"
#include "platform/collections.h"

class CFigure;

// The union of the figures' world boxes, from an empty box (whatever the
// out box held before), with its corners, planes, centre and radius.
void GetFiguresBoundBox(const CArray<CFigure*>& figures, CBoundBox& out);
// Destroys the boxes held and appends each figure's box in figure order;
// the figure count.
int CollectBoundBoxes(const CArray<CFigure*>& figures, CArray<CBoundBox*>& boxes);
// The moving box, already at the end of the move from start to end, and
// the end point are pulled back against each obstacle in turn. A move
// shorter than 0.0003 is left alone.
void LimitMoveByBoxes(const CArray<CBoundBox*>& obstacles, CBoundBox& moving, const CPoint3d& start, CPoint3d& end);
// One obstacle: when a corner of either box lies inside the other, the
// moving box and the end point go back along the move (unit direction,
// length d) until that corner sits on the other box's face.
void LimitMoveByBox(CBoundBox& moving, const CBoundBox& obstacle, const CPoint3d& dir, double d, CPoint3d& end);

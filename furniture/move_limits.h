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
// the end point are pulled back to where the box first touches an obstacle
// on its way. A move shorter than 0.0003 is left alone, and so is an
// obstacle the box overlapped before the move.
void LimitMoveByBoxes(const CArray<CBoundBox*>& obstacles, CBoundBox& moving, const CPoint3d& start, CPoint3d& end);
// How far the box `from` travels along the unit direction, at most d,
// before it touches the obstacle; d when it never does or overlaps it
// already.
double TravelBeforeBox(const CBoundBox& from, const CBoundBox& obstacle, const CPoint3d& dir, double d);

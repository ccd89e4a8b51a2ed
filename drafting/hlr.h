// Hidden-line removal of a drawing view: every segment of the projected
// outline polylines is cut against the faces in front of it, and what stays
// visible is kept as plan lines. Everything is in view coordinates: x and y
// in the drawing plane, z the depth, larger z nearer the viewer.
//
// The faces are sorted into a grid of cells over the view's extents so that
// a segment meets only the faces of the cells it passes through. The grid
// only saves work: any grid gives the same visible lines, so its size grows
// with the number of faces (HlrGridSize).
#pragma once

#include "geometry/face_rect.h"

#include <functional>
#include <vector>

class CLine;
class CLine2D;

// How close a point may come to a cell to count as in it, and how far in
// front of a point a face must lie to hide it.
constexpr double kHlrCellTolerance = 0.03;
constexpr double kHlrDepthTolerance = 0.3;
// A line that runs beside a face's border in the plan, behind it and never
// farther than this from it, is under the face: the face's cells and the
// edges' polylines are both chords of the true surfaces.
constexpr double kHlrPlanTolerance = 0.1;
// Ends of visible fragments of one polyline closer than this are joined.
constexpr double kHlrJoinTolerance = 0.01;

// Columns (and rows) of the grid for a number of faces: 15 for small views,
// finer as the faces grow so that a cell holds a few faces.
int HlrGridSize(size_t faceCount);

struct CHlrInput {
    const std::vector<CFaceRect>* faces = nullptr;
    // The outline polylines in view coordinates; borrowed.
    const std::vector<const CLine*>* polylines = nullptr;
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
    // Grid columns and rows; 0 picks HlrGridSize.
    int columns = 0;
    int rows = 0;
    // Called after each polyline with the number done and the total; the
    // run goes on whatever it does.
    std::function<void(int done, int total)> progress;
};

// Fills out with the visible two-point lines, each tagged with its source
// polyline (m_Tag1) and segment (m_Tag2), in polyline and segment order.
// 0 on success. 1 when memory runs out (message 323 shown, out emptied and
// nothing of it kept): a partial result is never passed off as complete.
// The caller owns the lines.
int RemoveHiddenSegments(const CHlrInput& input, std::vector<CLine2D*>& out);

// Joins lines of the same source polyline whose ends touch within the join
// tolerance (lines of different polylines are never joined, even when they
// touch), then drops the inner points that lie on the line of their
// neighbours. 0 on success; 1 for a null entry or a failed join (the lines
// stay as far as they were joined).
int JoinVisibleLines(std::vector<CLine2D*>& lines);

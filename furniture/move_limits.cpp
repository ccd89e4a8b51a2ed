// Bounding-box stops for the interactive move of furniture.
#include "furniture/move_limits.h"

#include "document/figure.h"

#include <algorithm>

void GetFiguresBoundBox(const CArray<CFigure*>& figures, CBoundBox& out)
{
    // The union starts empty: the box's earlier extent must not leak in.
    CBoundBox sum;
    for (CFigure* f : figures) {
        if (!f) continue;
        CBoundBox b;
        f->GetBoundBox(b);
        sum.XMin = std::min(sum.XMin, b.XMin);
        sum.YMin = std::min(sum.YMin, b.YMin);
        sum.ZMin = std::min(sum.ZMin, b.ZMin);
        sum.XMax = std::max(sum.XMax, b.XMax);
        sum.YMax = std::max(sum.YMax, b.YMax);
        sum.ZMax = std::max(sum.ZMax, b.ZMax);
    }
    out = sum;
    out.UpdateCorners();
}

int CollectBoundBoxes(const CArray<CFigure*>& figures, CArray<CBoundBox*>& boxes)
{
    for (CBoundBox* b : boxes) delete b;
    boxes.RemoveAll();
    int n = 0;
    for (CFigure* f : figures) {
        ++n;
        if (f) f->AppendBoundBox(&boxes);
    }
    return n;
}

void LimitMoveByBoxes(const CArray<CBoundBox*>& obstacles, CBoundBox& moving, const CPoint3d& start, CPoint3d& end)
{
    CPoint3d dir;
    const double d = dir.SetUnitDirectionLen(start, end);
    if (!(d >= 0.0003)) return;
    for (const CBoundBox* obstacle : obstacles)
        if (obstacle) LimitMoveByBox(moving, *obstacle, dir, d, end);
}

void LimitMoveByBox(CBoundBox& moving, const CBoundBox& given, const CPoint3d& dir, double d, CPoint3d& end)
{
    moving.UpdateCorners();
    CBoundBox obstacle = given;
    obstacle.UpdateCorners();
    CPoint3d corner, hit;
    CPlane plane;
    if (moving.FindCornerInside(obstacle, corner)) {
        if (obstacle.CrossSegment(corner, corner - dir * d, hit, plane)) {
            moving.MoveBetween(corner, hit);
            end = end + (hit - corner);
        }
        return;
    }
    if (obstacle.FindCornerInside(moving, corner)) {
        if (moving.CrossSegment(corner, corner + dir * d, hit, plane)) {
            moving.MoveBetween(hit, corner);
            end = end + (corner - hit);
        }
    }
}

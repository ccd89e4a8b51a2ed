// Bounding-box stops for the interactive move of furniture.
#include "furniture/move_limits.h"

#include "document/figure.h"

#include <algorithm>
#include <cmath>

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
    // Every obstacle is met from where the box set out, so one met first
    // cannot hide another that lies nearer.
    CBoundBox from = moving;
    from.MoveBetween(end, start);
    double travel = d;
    for (const CBoundBox* obstacle : obstacles)
        if (obstacle) travel = std::min(travel, TravelBeforeBox(from, *obstacle, dir, d));
    if (travel >= d) return;
    moving = from;
    moving.MoveBetween(start, start + dir * travel);
    moving.UpdateCorners();
    end = start + dir * travel;
}

double TravelBeforeBox(const CBoundBox& from, const CBoundBox& obstacle, const CPoint3d& dir, double d)
{
    // Faces that only touch do not overlap, so a box standing against a
    // neighbour may leave it but not move into it.
    constexpr double kTouch = 1e-6;
    const double lo[3] = {from.XMin, from.YMin, from.ZMin}, hi[3] = {from.XMax, from.YMax, from.ZMax};
    const double olo[3] = {obstacle.XMin, obstacle.YMin, obstacle.ZMin};
    const double ohi[3] = {obstacle.XMax, obstacle.YMax, obstacle.ZMax};
    const double v[3] = {dir.x, dir.y, dir.z};
    bool overlapping = true;
    for (int k = 0; k < 3; ++k) overlapping = overlapping && lo[k] < ohi[k] - kTouch && hi[k] > olo[k] + kTouch;
    // A box already inside another (doors or handles reaching into the
    // next cabinet) is not stopped by it: it could only be thrown across.
    if (overlapping) return d;
    double enter = -1e300, leave = 1e300;
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(v[k]) < 1e-12) {
            // Not moving along this axis: the spans must overlap already.
            if (!(lo[k] < ohi[k] - kTouch && hi[k] > olo[k] + kTouch)) return d;
            continue;
        }
        const double a = ((v[k] > 0 ? olo[k] : ohi[k]) - (v[k] > 0 ? hi[k] : lo[k])) / v[k];
        const double b = ((v[k] > 0 ? ohi[k] : olo[k]) - (v[k] > 0 ? lo[k] : hi[k])) / v[k];
        enter = std::max(enter, a);
        leave = std::min(leave, b);
    }
    if (enter >= leave - kTouch || leave <= kTouch || enter >= d) return d;
    return std::max(0.0, enter);
}

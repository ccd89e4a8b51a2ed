#pragma once

#include "geometry/point3d.h"

#include <algorithm>
#include <utility>

// The stretch [first, last] of the straight piece p-q (0 at p, 1 at q) that
// lies in the axis-aligned box lo-hi, clipped against each pair of faces in
// turn; last < first when the piece misses the box.
inline void ClipSegmentToBox(const CPoint3d& p, const CPoint3d& q, const CPoint3d& lo, const CPoint3d& hi,
                             double& first, double& last)
{
    const double from[3] = {p.x, p.y, p.z}, step[3] = {q.x - p.x, q.y - p.y, q.z - p.z};
    const double low[3] = {lo.x, lo.y, lo.z}, high[3] = {hi.x, hi.y, hi.z};
    first = 0.0, last = 1.0;
    for (int k = 0; k < 3; ++k) {
        if (step[k] == 0.0) {
            if (from[k] < low[k] || from[k] > high[k]) {
                first = 1.0, last = 0.0;
                return;
            }
            continue;
        }
        double ta = (low[k] - from[k]) / step[k], tb = (high[k] - from[k]) / step[k];
        if (ta > tb) std::swap(ta, tb);
        first = std::max(first, ta), last = std::min(last, tb);
        if (first > last) return;
    }
}

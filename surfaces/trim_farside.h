// The side of closed trim lines that every point beyond their box lies on.
//
// A face cut by many holes asks, for each new hole, on which side of it
// every cell and every edge of the face lies; nearly all of them lie far
// from the hole. A point beyond the box of lines that are closed in the
// parameter plane reaches them from outside, whichever point it is, so its
// answer is that of any other such point. The answer is asked at the four
// sides of the widened box and taken only when all four agree; otherwise
// (and for open lines) every point is asked as before.
#pragma once

#include "surfaces/trimline.h"

#include <algorithm>
#include <cmath>

struct STrimFarSide {
    bool known = false;
    int answer = 0;
    double smin = 0.0, smax = 0.0, tmin = 0.0, tmax = 0.0;  // the widened box, grid parameters
    // Whether the grid point lies beyond the box, where the answer holds.
    bool Holds(double s, double t) const { return known && (s < smin || s > smax || t < tmin || t > tmax); }
};

// lines: count pointers to lines; ask(s, t) gives the answer for a grid point.
template <class Lines, class Ask>
STrimFarSide TrimFarSideOf(const Lines& lines, Ask&& ask)
{
    STrimFarSide far;
    bool first = true;
    for (const CTrimLine* line : lines) {
        // Closed in the parameter plane: a loop closed in space only (round
        // a seam) divides the plane otherwise. A loop projected onto the
        // face point by point may end a few parts in a billion of the grid
        // from where it began (a hole's circle carried onto the far face):
        // no path from afar finds that gap, and the four sides asked below
        // still have to agree.
        constexpr double kClosed = 1e-7;
        if (!line || line->m_n < 4 || std::fabs(line->m_p[0].s - line->m_p[line->m_n - 1].s) > kClosed ||
            std::fabs(line->m_p[0].t - line->m_p[line->m_n - 1].t) > kClosed)
            return far;
        for (int k = 0; k < line->m_n; ++k) {
            const CTrimPoint& p = line->m_p[k];
            if (first) far.smin = far.smax = p.s, far.tmin = far.tmax = p.t;
            first = false;
            far.smin = std::min(far.smin, p.s), far.smax = std::max(far.smax, p.s);
            far.tmin = std::min(far.tmin, p.t), far.tmax = std::max(far.tmax, p.t);
        }
    }
    if (first) return far;
    const double margin = 0.01 + 0.1 * std::max(far.smax - far.smin, far.tmax - far.tmin);
    far.smin -= margin, far.smax += margin, far.tmin -= margin, far.tmax += margin;
    const double ms = (far.smin + far.smax) / 2, mt = (far.tmin + far.tmax) / 2;
    const int sides[4] = {ask(far.smin, mt), ask(far.smax, mt), ask(ms, far.tmin), ask(ms, far.tmax)};
    for (int side : sides)
        if (side != sides[0]) return far;
    far.answer = sides[0];
    far.known = true;
    return far;
}

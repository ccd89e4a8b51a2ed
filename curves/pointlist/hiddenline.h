// The hidden-line test of a plan segment against one face rectangle of a
// drawing view. Coordinates are the view's: x, y in the drawing plane, z the
// depth, larger z nearer the viewer.
//
// The face is the drawing views' rectangle record, read through these
// members: corner[4] (CPoint3d, in the cell's order), edge[4][3] (the
// normalised plan line a, b, c of the edge from corner k to corner k + 1) and
// plane (a CPlane, or four doubles a, b, c, d).
#pragma once

#include "geometry/geomfunc.h"
#include "geometry/line2p.h"
#include "geometry/plane.h"
#include "geometry/point3d.h"

#include <cmath>

namespace hiddenline {

template <class Rect>
CPlane FacePlane(const Rect& face)
{
    if constexpr (requires { face.plane.a; })
        return CPlane(face.plane.a, face.plane.b, face.plane.c, face.plane.d);
    else
        return CPlane(face.plane[0], face.plane[1], face.plane[2], face.plane[3]);
}

// A point is hidden when the face lies above it: the vertical through the
// point meets the face's plane at f with f.z not below the point and f at
// least the tolerance away from it.
inline bool IsHidden(const CPlane& plane, const CPoint3d& p, double tol)
{
    if (std::fabs(plane.c) < 1e-12) return false;
    const double fz = -(plane.a * p.x + plane.b * p.y + plane.d) / plane.c;
    if (!std::isfinite(fz) || fz < p.z) return false;
    return fz - p.z >= tol;
}

template <class Rect>
bool InsideFace(const Rect& face, const CPoint3d& p)
{
    const double q[2] = {p.x, p.y};
    double c[4][2];
    for (int k = 0; k < 4; ++k) {
        c[k][0] = face.corner[k].x;
        c[k][1] = face.corner[k].y;
    }
    return IsOutsideQuad2d(q, c[0], c[1], c[2], c[3]) == 0;
}

}  // namespace hiddenline

// Crossings of the segment seg with the edges of a face: 0 or 1 crossings
// found, 2 at the second crossing (out1, out2), 3 when a crossing cannot be
// computed and the edge's first corner lies within a tenth of the tolerance
// of the segment's line.
template <class Rect>
int CrossRectEdges(const LINE_2P& seg, const Rect& face, CPoint3d& out1, CPoint3d& out2, double tol)
{
    int found = 0;
    for (int k = 0; k < 4; ++k) {
        const double ea = face.edge[k][0], eb = face.edge[k][1], ec = face.edge[k][2];
        if (std::fabs(ea) < 0.0001 && std::fabs(eb) < 0.0001 && std::fabs(ec) < 0.0001) continue;
        const CPoint3d& c1 = face.corner[k];
        const CPoint3d& c2 = face.corner[(k + 1) % 4];
        const double d1 = seg.a * c1.x + seg.b * c1.y + seg.c;
        const double d2 = seg.a * c2.x + seg.b * c2.y + seg.c;
        const bool cornersApart = (d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0) || std::fabs(d1) < tol;
        if (!cornersApart) continue;
        const double e1 = ea * seg.p1.x + eb * seg.p1.y + ec;
        const double e2 = ea * seg.p2.x + eb * seg.p2.y + ec;
        const bool endsApart = (e1 > tol && e2 < -tol) || (e1 < -tol && e2 > tol);
        if (!endsApart) continue;
        // The vertical plane of the edge.
        const CPlane wall(ea, eb, 0.0, ec);
        CPoint3d x;
        if (wall.IntersectLineDir(seg.p1, seg.dir, x) != 0) {
            if (std::fabs(d1) < tol / 10) return 3;
            continue;
        }
        if (found == 0) {
            out1 = x;
            found = 1;
        } else {
            out2 = x;
            return 2;
        }
    }
    return found;
}

// Tests the segment p1-p2 against a face: -1 not hidden by it, 0 hidden
// whole, 1 or 2 the number of visible parts, returned as (a1, b1) and
// (a2, b2); a single visible part is always the first.
template <class Rect>
int SegmentFaceTest(const Rect& face, const CPoint3d& p1, const CPoint3d& p2, CPoint3d& a1, CPoint3d& b1,
                    CPoint3d& a2, CPoint3d& b2, double tol)
{
    using namespace hiddenline;
    LINE_2P seg;
    seg.Set(p1, p2);
    seg.p1 = p1;
    seg.p2 = p2;
    const CPlane plane = FacePlane(face);
    CPoint3d q, r;
    const int k = CrossRectEdges(seg, face, q, r, tol);
    if (k == 3) return -1;
    if (k == 0) {
        const CPoint3d mid = (p1 + p2) * 0.5;
        if (!InsideFace(face, mid)) return -1;
        if (!IsHidden(plane, mid, tol)) return -1;
        return 0;
    }
    if (!IsHidden(plane, q, tol)) return -1;
    if (k == 1) {
        const bool in1 = InsideFace(face, p1), in2 = InsideFace(face, p2);
        if (!in1 && !in2) {
            const bool before = InsideFace(face, q - seg.dir);
            const bool after = InsideFace(face, q + seg.dir);
            if (!before && !after) return -1;
            if (before && !after) {
                a1 = q;
                b1 = p2;
            } else {
                a1 = p1;
                b1 = q;
            }
            return 1;
        }
        if (!in1) {
            if (p1.DistanceTo(q) < tol) return 0;
            a1 = p1;
            b1 = q;
            return 1;
        }
        if (p2.DistanceTo(q) < tol) return 0;
        a1 = q;
        b1 = p2;
        return 1;
    }
    if (p1.DistanceTo(r) < p1.DistanceTo(q)) std::swap(q, r);
    int parts = 0;
    if (p1.DistanceTo(q) > tol) {
        a1 = p1;
        b1 = q;
        parts = 1;
    }
    if (p2.DistanceTo(r) > tol) {
        if (parts == 0) {
            a1 = r;
            b1 = p2;
        } else {
            a2 = r;
            b2 = p2;
        }
        ++parts;
    }
    return parts;
}

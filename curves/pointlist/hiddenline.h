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

#include <algorithm>
#include <cmath>
#include <utility>

namespace hiddenline {

template <class Rect>
CPlane FacePlane(const Rect& face)
{
    if constexpr (requires { face.plane.a; })
        return CPlane(face.plane.a, face.plane.b, face.plane.c, face.plane.d);
    else
        return CPlane(face.plane[0], face.plane[1], face.plane[2], face.plane[3]);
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

namespace hiddenline {

// Points closer than this to an edge's line (mm) count as lying on it.
constexpr double kOnEdge = 1e-6;

// Parameters [t0, t1] of a segment (0 at p1, 1 at p2).
struct Span {
    double t0, t1;
};

// The part of the segment p1-p2 that lies inside the convex polygon of n
// plan points (orientation sign s: +1 counter-clockwise), edges included,
// grown by reach on every side, and below the plane by at least tol. False
// when nothing is hidden.
//
// The edges belong to the polygon: a segment lying along the seam between
// two cells of a face is under both, and one lying along the face's border
// is under it too (the face's own edges are not, being at its depth).
inline bool ClipConvex(const CPoint3d* poly, int n, double s, const CPlane& plane, const CPoint3d& p1,
                       const CPoint3d& p2, double tol, double reach, Span& out)
{
    double t0 = 0.0, t1 = 1.0;
    // A half-plane g(t) = g0 + (g1 - g0) t >= h keeps a part of [t0, t1].
    auto keep = [&](double g0, double g1, double h) {
        const double dg = g1 - g0;
        if (std::fabs(dg) < 1e-15) return g0 >= h;
        const double t = (h - g0) / dg;
        if (dg > 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        return t0 <= t1;
    };
    for (int k = 0; k < n; ++k) {
        const CPoint3d& a = poly[k];
        const CPoint3d& b = poly[(k + 1) % n];
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double len = std::hypot(ex, ey);
        if (!(len > 0.0)) continue;
        auto dist = [&](const CPoint3d& p) { return s * (ex * (p.y - a.y) - ey * (p.x - a.x)) / len; };
        const double g0 = dist(p1), g1 = dist(p2);
        if (std::fabs(g0) < kOnEdge && std::fabs(g1) < kOnEdge) continue;  // along the edge
        if (!keep(g0, g1, -reach)) return false;
    }
    // Depth: the face's height over the segment less the segment's own.
    if (std::fabs(plane.c) < 1e-12) return false;  // seen edge-on: hides nothing
    auto lift = [&](const CPoint3d& p) { return -(plane.a * p.x + plane.b * p.y + plane.d) / plane.c - p.z; };
    const double f0 = lift(p1), f1 = lift(p2);
    if (!std::isfinite(f0) || !std::isfinite(f1)) return false;
    if (!keep(f0, f1, tol)) return false;
    out = {t0, t1};
    return true;
}

// The hidden part of the segment under one convex piece of a face. A
// remnant beside the piece that stays within reach of it all along (a line
// running beside the border, the face's cells and the line being chords of
// the same curve) goes with the hidden part; a crossing keeps its exact
// point.
inline bool HiddenUnderPiece(const CPoint3d* poly, int n, double s, const CPlane& plane, const CPoint3d& p1,
                             const CPoint3d& p2, double tol, double reach, Span& out)
{
    Span near{};
    if (reach > 0.0) {
        if (!ClipConvex(poly, n, s, plane, p1, p2, tol, reach, near)) return false;
        if (near.t0 <= 0.0 && near.t1 >= 1.0) {
            out = {0.0, 1.0};
            return true;
        }
    }
    Span exact{};
    if (!ClipConvex(poly, n, s, plane, p1, p2, tol, 0.0, exact)) return false;
    if (reach > 0.0) {
        if (near.t0 <= 0.0) exact.t0 = 0.0;
        if (near.t1 >= 1.0) exact.t1 = 1.0;
    }
    out = exact;
    return true;
}

inline double Cross2d(const CPoint3d& o, const CPoint3d& a, const CPoint3d& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The parts of the segment p1-p2 that the face hides, at most two, in
// order along the segment and not overlapping. A triangular face repeats a
// corner. reach: see HiddenUnderPiece.
template <class Rect>
int FaceHiddenSpans(const Rect& face, const CPoint3d& p1, const CPoint3d& p2, double tol, Span out[2],
                    double reach = 0.0)
{
    CPoint3d poly[4];
    int n = 0;
    for (int k = 0; k < 4; ++k) {
        const CPoint3d& c = face.corner[k];
        if (n > 0 && c.x == poly[n - 1].x && c.y == poly[n - 1].y) continue;
        poly[n++] = c;
    }
    while (n > 1 && poly[n - 1].x == poly[0].x && poly[n - 1].y == poly[0].y) --n;
    if (n < 3) return 0;
    const CPlane plane = FacePlane(face);
    double area = 0.0;
    for (int k = 0; k < n; ++k) area += poly[k].x * poly[(k + 1) % n].y - poly[(k + 1) % n].x * poly[k].y;
    const double s = area >= 0 ? 1.0 : -1.0;
    int reflex = -1;
    for (int k = 0; k < n && n == 4; ++k)
        if (s * Cross2d(poly[k], poly[(k + 1) % n], poly[(k + 3) % n]) < 0) {
            reflex = k;
            break;
        }
    const double length = p1.DistanceTo(p2);
    auto worth = [&](const Span& sp) { return (sp.t1 - sp.t0) * length > 1e-9; };
    if (n == 3 || reflex < 0) {
        if (std::fabs(area) < 1e-12) return 0;
        Span sp{};
        if (!HiddenUnderPiece(poly, n, s, plane, p1, p2, tol, reach, sp) || !worth(sp)) return 0;
        out[0] = sp;
        return 1;
    }
    // A quadrilateral that is not convex in the plan (or crosses itself):
    // two triangles split at the diagonal from the reflex corner.
    const int r = reflex;
    const CPoint3d tris[2][3] = {{poly[r], poly[(r + 1) % 4], poly[(r + 2) % 4]},
                                 {poly[(r + 2) % 4], poly[(r + 3) % 4], poly[r]}};
    int count = 0;
    Span spans[2];
    for (const auto& tri : tris) {
        const double a = Cross2d(tri[0], tri[1], tri[2]);
        if (std::fabs(a) < 1e-12) continue;
        Span sp{};
        if (HiddenUnderPiece(tri, 3, a > 0 ? 1.0 : -1.0, plane, p1, p2, tol, reach, sp) && worth(sp))
            spans[count++] = sp;
    }
    if (count == 2) {
        if (spans[1].t0 < spans[0].t0) std::swap(spans[0], spans[1]);
        if (spans[1].t0 <= spans[0].t1 + 1e-12) {
            spans[0].t1 = std::max(spans[0].t1, spans[1].t1);
            count = 1;
        }
    }
    for (int i = 0; i < count; ++i) out[i] = spans[i];
    return count;
}

}  // namespace hiddenline

// Tests the segment p1-p2 against a face: -1 not hidden by it, 0 hidden
// whole, 1 or 2 the number of visible parts, returned as (a1, b1) and
// (a2, b2); a single visible part is always the first. A visible remnant no
// longer than the tolerance in the plan is dropped. The face is closed: a segment along
// one of its edges (the seam to the next cell of a face, or its border) is
// under it when the face lies in front by the tolerance.
template <class Rect>
int SegmentFaceTest(const Rect& face, const CPoint3d& p1, const CPoint3d& p2, CPoint3d& a1, CPoint3d& b1,
                    CPoint3d& a2, CPoint3d& b2, double tol)
{
    using namespace hiddenline;
    Span hidden[2];
    const int n = FaceHiddenSpans(face, p1, p2, tol, hidden);
    if (n == 0) return -1;
    // Two hidden parts (a face that is not convex in the plan) would leave
    // three visible ones: the shorter hidden part is left visible.
    Span h = hidden[0];
    if (n == 2 && hidden[1].t1 - hidden[1].t0 > h.t1 - h.t0) h = hidden[1];
    const CPoint3d d = p2 - p1;
    const double length = std::hypot(d.x, d.y);  // in the drawing: depth is not seen
    int parts = 0;
    CPoint3d* ends[2][2] = {{&a1, &b1}, {&a2, &b2}};
    if (h.t0 * length > tol) {
        *ends[parts][0] = p1;
        *ends[parts][1] = p1 + d * h.t0;
        ++parts;
    }
    if ((1.0 - h.t1) * length > tol) {
        *ends[parts][0] = p1 + d * h.t1;
        *ends[parts][1] = p2;
        ++parts;
    }
    return parts;
}

// Whether the edges a solid draws and lets the user pick lie on its faces:
// shared by the Boolean tests and the differential Boolean runs.
#pragma once

#include "solids/solid.h"
#include "surfaces/surface.h"
#include "surfaces/trimline.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// The distance from p to the triangle abc.
inline double DistanceToTriangle(const CPoint3d& p, const CPoint3d& a, const CPoint3d& b, const CPoint3d& c)
{
    const CPoint3d ab = b - a, ac = c - a;
    const CPoint3d n = ab.Cross(ac);
    const double nn = n.Dot(n);
    auto toSegment = [&p](const CPoint3d& u, const CPoint3d& v) {
        const CPoint3d uv = v - u;
        const double len = uv.Dot(uv);
        const double k = len > 0 ? std::clamp((p - u).Dot(uv) / len, 0.0, 1.0) : 0.0;
        return (u + uv * k).DistanceTo(p);
    };
    if (nn > 1e-24) {
        // Inside the triangle when seen along its normal: the plane's distance.
        const CPoint3d ap = p - a;
        const double v = ap.Cross(ac).Dot(n) / nn, w = ab.Cross(ap).Dot(n) / nn;
        if (v >= 0 && w >= 0 && v + w <= 1) return std::fabs(ap.Dot(n)) / std::sqrt(nn);
    }
    return std::min({toSegment(a, b), toSegment(b, c), toSegment(c, a)});
}

// The box of a meshed cell: no point of its two triangles lies nearer to a
// point than the box does, so a box farther than the best distance found
// cannot hold a nearer triangle.
struct CellBox {
    double lo[3], hi[3];
    double DistanceTo(const CPoint3d& p) const
    {
        const double q[3] = {p.x, p.y, p.z};
        double sum = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double d = q[k] < lo[k] ? lo[k] - q[k] : q[k] > hi[k] ? q[k] - hi[k] : 0.0;
            sum += d * d;
        }
        return std::sqrt(sum);
    }
};

// The edges a solid draws and lets the user pick, point by point, against
// the meshed face each belongs to: where a point lies farther than `within`
// from its face, the edge runs over a part that was cut away. The first
// few such points are described in `first`; the count of them comes back.
//
// A fine mesh has thousands of cells per face and most edge points lie on
// their face: the cells whose box is near enough are tried first and the
// first one near enough settles the point; only a point off its face is
// measured against every cell its box does not rule out, for its exact
// distance.
inline int EdgePointsOffTheirFaces(CSolid& s, double within, std::string* first = nullptr)
{
    int off = 0;
    std::vector<CellBox> boxes;
    for (int i = 0; i < s.GetSurfaceCount(); ++i) {
        CSurface* f = s.GetSurface(i);
        f->GetEdge(0);  // builds the border edges of a face that has none yet
        const auto& cells = f->m_Face.m_Cells;
        boxes.clear();
        for (const CQuadCell& c : cells) {
            CellBox b;
            const CPoint3d* corner[4] = {&c.V0.P, &c.V1.P, &c.V2.P, &c.V3.P};
            for (int k = 0; k < 3; ++k) b.lo[k] = 1e300, b.hi[k] = -1e300;
            for (const CPoint3d* q : corner) {
                const double v[3] = {q->x, q->y, q->z};
                for (int k = 0; k < 3; ++k) b.lo[k] = std::min(b.lo[k], v[k]), b.hi[k] = std::max(b.hi[k], v[k]);
            }
            boxes.push_back(b);
        }
        auto cellDistance = [](const CPoint3d& p, const CQuadCell& c) {
            return std::min(DistanceToTriangle(p, c.V0.P, c.V1.P, c.V2.P), DistanceToTriangle(p, c.V0.P, c.V2.P, c.V3.P));
        };
        for (int e = 0; e < f->GetEdgeCount(); ++e) {
            const CTrimLine* edge = f->GetEdge(e);
            for (int k = 0; edge && k < edge->GetCount(); ++k) {
                const CTrimPoint* n = edge->GetNode(k);
                const CPoint3d p(n->x, n->y, n->z);
                double best = 1e300;
                for (size_t c = 0; c < cells.size() && best > within; ++c)
                    if (boxes[c].DistanceTo(p) <= within) best = std::min(best, cellDistance(p, cells[c]));
                if (best <= within) continue;
                for (size_t c = 0; c < cells.size(); ++c)
                    if (boxes[c].DistanceTo(p) < best) best = std::min(best, cellDistance(p, cells[c]));
                if (off++ < 4 && first)
                    *first += "face " + std::to_string(i) + " edge " + std::to_string(e) + " point (" +
                             std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) +
                             ") is " + std::to_string(best) + " off its face\n";
            }
        }
    }
    return off;
}

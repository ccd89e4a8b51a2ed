// CFaceRect: one tessellation cell of a projected figure as the drawing
// views' hidden-line removal sees it, in the view's coordinates (x, y in the
// drawing plane, z the depth, larger z nearer the viewer).
//
// Figures fill these when they are projected (a cell that faces the viewer
// adds one); the removal reads the corners, the plan lines of the edges and
// the plane. A triangular cell repeats its first corner in the fourth slot.
#pragma once

#include "geometry/geomfunc.h"
#include "geometry/plane.h"
#include "geometry/point3d.h"
#include "geometry/quadcell.h"

#include <algorithm>
#include <cstdint>

struct CFaceRect {
    CPoint3d corner[4];
    // Normalised plan line a*x + b*y + c = 0 of the edge from corner k to
    // corner k + 1 (the last to corner 0); all zero for an edge of no length.
    double edge[4][3] = {};
    // a*x + b*y + c*z + d = 0; (1, 0, 0, 0) when the corners are collinear.
    double plane[4] = {1.0, 0.0, 0.0, 0.0};
    // Values of the figure that made the face; the removal does not read them.
    int32_t owner[3] = {};

    CFaceRect() = default;

    CFaceRect(const CPoint3d& c0, const CPoint3d& c1, const CPoint3d& c2, const CPoint3d& c3, int o1 = 0,
              int o2 = 0, int o3 = 0)
    {
        Set(c0, c1, c2, c3);
        owner[0] = o1;
        owner[1] = o2;
        owner[2] = o3;
    }

    // What a cell's AddScreenRect makes.
    CFaceRect(const CQuadCell& cell, int o1, int o2, int o3)
        : CFaceRect(cell.V0.P, cell.V1.P, cell.V2.P, cell.V3.P, o1, o2, o3)
    {
    }

    void Set(const CPoint3d& c0, const CPoint3d& c1, const CPoint3d& c2, const CPoint3d& c3)
    {
        corner[0] = c0;
        corner[1] = c1;
        corner[2] = c2;
        corner[3] = c3;
        for (int k = 0; k < 4; ++k) {
            const CPoint3d& a = corner[k];
            const CPoint3d& b = corner[(k + 1) % 4];
            if (LineEquation2d(a.x, a.y, b.x, b.y, edge[k][0], edge[k][1], edge[k][2]) != 0 ||
                (a.x == b.x && a.y == b.y))
                edge[k][0] = edge[k][1] = edge[k][2] = 0.0;
        }
        // The first three corners that are not in one line give the plane.
        static const int kTriples[4][3] = {{0, 1, 2}, {1, 2, 3}, {0, 2, 3}, {0, 1, 3}};
        plane[0] = 1.0;
        plane[1] = plane[2] = plane[3] = 0.0;
        for (const auto& t : kTriples) {
            double a, b, c, d;
            if (PlaneFrom3Points(corner[t[0]], corner[t[1]], corner[t[2]], a, b, c, d) == 0) {
                plane[0] = a;
                plane[1] = b;
                plane[2] = c;
                plane[3] = d;
                break;
            }
        }
    }

    bool HasPlane() const { return !(plane[0] == 1.0 && plane[1] == 0.0 && plane[2] == 0.0 && plane[3] == 0.0); }

    void Bounds(double& xmin, double& xmax, double& ymin, double& ymax, double& zmax) const
    {
        xmin = xmax = corner[0].x;
        ymin = ymax = corner[0].y;
        zmax = corner[0].z;
        for (int k = 1; k < 4; ++k) {
            xmin = std::min(xmin, corner[k].x);
            xmax = std::max(xmax, corner[k].x);
            ymin = std::min(ymin, corner[k].y);
            ymax = std::max(ymax, corner[k].y);
            zmax = std::max(zmax, corner[k].z);
        }
    }
};

// CPoint7d: a node of an interpolating curve: the point (the base), its unit
// tangent and s, the arc length from the first node. Arrays of nodes are handed to the
// spline routines as plain doubles, so the record stays seven doubles with no
// hidden members.
#pragma once

#include "geometry/point3d.h"

class CPoint7d : public CPoint3d {
public:
    double tx = 0.0, ty = 0.0, tz = 0.0;
    double s = 0.0;

    CPoint7d() = default;
    CPoint7d(const CPoint3d& p, const CPoint3d& t, double len)
        : CPoint3d(p), tx(t.x), ty(t.y), tz(t.z), s(len)
    {
    }

    CPoint3d Point() const { return {x, y, z}; }
    CPoint3d Tangent() const { return {tx, ty, tz}; }
    void SetPoint(const CPoint3d& p)
    {
        x = p.x;
        y = p.y;
        z = p.z;
    }
    void SetTangent(const CPoint3d& t)
    {
        tx = t.x;
        ty = t.y;
        tz = t.z;
    }
};

static_assert(sizeof(CPoint7d) == 7 * sizeof(double), "CPoint7d must stay seven raw doubles");

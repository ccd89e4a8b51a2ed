// CSystemCoord: an origin and three axes, all in world coordinates.
//
// Nothing forces the axes to be unit or orthogonal: the constructor from four
// vectors copies them as given and Orthonormalize repairs them on request. The
// operations that build axes themselves produce a right-handed orthonormal
// system. The type has no archive form of its own: owners write the four
// vectors themselves.
#pragma once

#include "geometry/point3d.h"

class CPlane;

class CSystemCoord {
public:
    CPoint3d m_AxisX{1.0, 0.0, 0.0};
    CPoint3d m_AxisY{0.0, 1.0, 0.0};
    CPoint3d m_AxisZ{0.0, 0.0, 1.0};
    CPoint3d m_Origin;

    // The identity system.
    CSystemCoord() = default;
    // Origin and the three axes, copied unchanged.
    CSystemCoord(CPoint3d origin, CPoint3d X, CPoint3d Y, CPoint3d Z);
    // Looks along the direction from the origin: X perpendicular to the
    // direction, Y = unit(X x direction), Z = unit(X x Y) = -unit(direction).
    CSystemCoord(CPoint3d origin, CPoint3d direction);
    CSystemCoord(const CSystemCoord&) = default;
    CSystemCoord& operator=(const CSystemCoord&) = default;
    virtual ~CSystemCoord() = default;

    // Origin p1, X towards p2, Z normal to the three points, Y = Z x X.
    // 1 (axes unchanged, origin already moved) for coinciding or collinear points.
    int SetFrom3Points(const CPoint3d& p1, const CPoint3d& p2, const CPoint3d& p3);
    // Rebuilds the axes keeping X's direction. Note the sense: 1 on success,
    // 0 on failure (axes unchanged).
    int Orthonormalize();
    // Origin: foot of the world origin on the plane; Z: the plane normal as
    // stored; X: its perpendicular; Y = unit(Z x X). 1 on failure.
    int SetZFromPlane(const CPlane& plane);
    // This system expressed in cs (axes normalised).
    void ToLocal(const CSystemCoord& cs);
    // This system, given in cs, expressed in world coordinates.
    void ToWorld(const CSystemCoord& cs);
};

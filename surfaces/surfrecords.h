// Plain records of the surface engine: the grid node, the evaluation result,
// the query window and the evaluation frame.
#pragma once

#include "geometry/numeric/numeric.h"
#include "geometry/pointrecords.h"

// One grid node: point, dP/ds, dP/dt, twist, parameter s, parameter t. The
// layout is the numeric library's, so a grid is handed to it without copying.
struct SSurfaceNode {
    double x, y, z;
    double sx, sy, sz;
    double tx, ty, tz;
    double wx, wy, wz;
    double s, t;

    CPoint3d Point() const { return {x, y, z}; }
    CPoint3d TanS() const { return {sx, sy, sz}; }
    CPoint3d TanT() const { return {tx, ty, tz}; }
    CPoint3d Twist() const { return {wx, wy, wz}; }
    void SetPoint(const CPoint3d& p) { x = p.x, y = p.y, z = p.z; }
    void SetTanS(const CPoint3d& p) { sx = p.x, sy = p.y, sz = p.z; }
    void SetTanT(const CPoint3d& p) { tx = p.x, ty = p.y, tz = p.z; }
    void SetTwist(const CPoint3d& p) { wx = p.x, wy = p.y, wz = p.z; }
    // The point and its three vectors, for the frame transforms.
    CPointFrame& Frame() { return *reinterpret_cast<CPointFrame*>(this); }
};
static_assert(sizeof(SSurfaceNode) == sizeof(NumSurfaceNode));
static_assert(sizeof(CPointFrame) == 12 * sizeof(double));

// Point, unit normal (reversed on a flipped surface), s, t.
struct SSurfacePoint {
    CPoint3d P;
    CPoint3d N;
    double s = 0.0;
    double t = 0.0;
};

// The window of a query in grid coordinates, with the offset distance, the
// flip flag and the extrapolation code (1 none, 2 linear, 3 parabolic).
struct SParamRange {
    double sFrom = 1.0;
    double tFrom = 1.0;
    double sTo = 2.0;
    double tTo = 2.0;
    double offset = 0.0;
    short flip = 0;
    short code = 3;
};

// Point, unit tangents along s and t, unit normal, s, t.
struct SSurfaceFrame {
    CPoint3d P;
    CPoint3d Ts;
    CPoint3d Tt;
    CPoint3d N;
    double s = 0.0;
    double t = 0.0;
};

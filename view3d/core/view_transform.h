// The three things OpenGL needs to map between world and window: the
// viewport, the model-view matrix and the projection matrix, kept in
// software so that picking works without a current GL context.
//
// CView3d keeps one of these as `m_Viewport` (captured at every
// CView3d::SetProjection). Project and UnProject compute exactly what
// gluProject and gluUnProject compute from the same three inputs: window x
// and y count from the bottom-left corner of the viewport, window depth runs
// 0 (near plane) to 1 (far plane).
//
// Matrices are 16 doubles in OpenGL's column-major order: element
// (row r, column c) is m[c * 4 + r]; a point is a column vector on the right.
#pragma once

#include "geometry/point3d.h"

namespace view3d {

// out = a * b (apply b first, then a). out may alias neither input.
void MatMul(const double* a, const double* b, double* out);
void MatIdentity(double* m);
// General 4x4 inverse; false (out untouched) when the matrix is singular.
bool MatInvert(const double* m, double* out);
// out = m * (v0, v1, v2, v3).
void MatTransform(const double* m, const double* v, double* out);

// The matrices of the fixed-function calls, as OpenGL documents them.
void MatOrtho(double left, double right, double bottom, double top, double zNear, double zFar, double* out);
// gluPerspective: vertical field of view in degrees.
void MatPerspective(double fovyDeg, double aspect, double zNear, double zFar, double* out);
// gluLookAt.
void MatLookAt(const CPoint3d& eye, const CPoint3d& target, const CPoint3d& up, double* out);
// Right-handed rotation by an angle in degrees about a unit axis (glRotated).
void MatRotation(double angleDeg, double x, double y, double z, double* out);

}  // namespace view3d

class CViewTransform {
public:
    int viewport[4] = {0, 0, 1, 1};   // x, y, width, height
    double modelView[16];
    double projection[16];

    CViewTransform();

    // Window position (x, y from the bottom, depth) of a world point;
    // false when the point lies on the eye's plane (w = 0).
    bool Project(const CPoint3d& world, CPoint3d& window) const;
    // World point at a window position and depth; false when the matrices
    // cannot be inverted or the position maps to infinity.
    bool UnProject(double wx, double wy, double wz, CPoint3d& world) const;

    // Faster repeated unprojection: the inverse of projection * model-view
    // is computed once; make it again after the matrices change.
    struct Inverse {
        double m[16];
        bool valid = false;
    };
    Inverse MakeInverse() const;
    bool UnProject(const Inverse& inv, double wx, double wy, double wz, CPoint3d& world) const;
};

/*
 * Does the matrix arithmetic of the fixed-function OpenGL and GLU calls in plain doubles, and uses
 * it to carry points between world and window. Project runs a point through the model-view matrix,
 * the projection, the division by w and the viewport; UnProject goes back through the inverse of
 * the combined matrix. The transform object holds only the three inputs and caches no inverse, so
 * an Inverse made earlier goes stale once a matrix changes.
 */
#include "view3d/core/view_transform.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace view3d {

// Indices 0, 5, 10 and 15 are the diagonal, hence the test for multiples of 5.
void MatIdentity(double* m)
{
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

// Element (r, c) is row r of a times column c of b. Results are stored while the inputs are still
// being read, which is why out must be a separate array.
void MatMul(const double* a, const double* b, double* out)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            out[c * 4 + r] = a[0 * 4 + r] * b[c * 4 + 0] + a[1 * 4 + r] * b[c * 4 + 1] +
                             a[2 * 4 + r] * b[c * 4 + 2] + a[3 * 4 + r] * b[c * 4 + 3];
}

void MatTransform(const double* m, const double* v, double* out)
{
    for (int r = 0; r < 4; ++r)
        out[r] = v[0] * m[0 * 4 + r] + v[1] * m[1 * 4 + r] + v[2] * m[2 * 4 + r] + v[3] * m[3 * 4 + r];
}

bool MatInvert(const double* m, double* out)
{
    // Cofactor inverse through the 2x2 minors of the first two and the last
    // two rows. The array is read as a row-major a[i][j] = m[i * 4 + j], i.e.
    // as the transpose; the inverse of the transpose written back in the same
    // layout is the inverse in column-major order.
    auto a = [m](int i, int j) { return m[i * 4 + j]; };
    // The s values are minors of rows 0 and 1, the c values of rows 2 and 3. The digits 0 to 5
    // stand for the column pairs 01, 02, 03, 12, 13 and 23, so the determinant pairs each s with
    // the c of the two remaining columns: s0 with c5, s1 with c4.
    const double s0 = a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1);
    const double s1 = a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2);
    const double s2 = a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3);
    const double s3 = a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2);
    const double s4 = a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3);
    const double s5 = a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3);
    const double c5 = a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3);
    const double c4 = a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3);
    const double c3 = a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2);
    const double c2 = a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3);
    const double c1 = a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2);
    const double c0 = a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1);
    const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Only an exact zero or a non-finite determinant is refused; a nearly singular matrix still
    // gets an inverse, with large entries.
    if (det == 0.0 || !std::isfinite(det)) return false;
    const double k = 1.0 / det;
    // The result is collected locally and copied at the end, so out may be the same array as m.
    double r[16];
    r[0] = (a(1, 1) * c5 - a(1, 2) * c4 + a(1, 3) * c3) * k;
    r[1] = (-a(0, 1) * c5 + a(0, 2) * c4 - a(0, 3) * c3) * k;
    r[2] = (a(3, 1) * s5 - a(3, 2) * s4 + a(3, 3) * s3) * k;
    r[3] = (-a(2, 1) * s5 + a(2, 2) * s4 - a(2, 3) * s3) * k;
    r[4] = (-a(1, 0) * c5 + a(1, 2) * c2 - a(1, 3) * c1) * k;
    r[5] = (a(0, 0) * c5 - a(0, 2) * c2 + a(0, 3) * c1) * k;
    r[6] = (-a(3, 0) * s5 + a(3, 2) * s2 - a(3, 3) * s1) * k;
    r[7] = (a(2, 0) * s5 - a(2, 2) * s2 + a(2, 3) * s1) * k;
    r[8] = (a(1, 0) * c4 - a(1, 1) * c2 + a(1, 3) * c0) * k;
    r[9] = (-a(0, 0) * c4 + a(0, 1) * c2 - a(0, 3) * c0) * k;
    r[10] = (a(3, 0) * s4 - a(3, 1) * s2 + a(3, 3) * s0) * k;
    r[11] = (-a(2, 0) * s4 + a(2, 1) * s2 - a(2, 3) * s0) * k;
    r[12] = (-a(1, 0) * c3 + a(1, 1) * c1 - a(1, 2) * c0) * k;
    r[13] = (a(0, 0) * c3 - a(0, 1) * c1 + a(0, 2) * c0) * k;
    r[14] = (-a(3, 0) * s3 + a(3, 1) * s1 - a(3, 2) * s0) * k;
    r[15] = (a(2, 0) * s3 - a(2, 1) * s1 + a(2, 2) * s0) * k;
    std::memcpy(out, r, sizeof r);
    return true;
}

// Maps the box to -1..1 on each axis. The eye looks down negative z, so z = -n becomes -1 and z =
// -f becomes 1. With l = 0 and r = 200, out[0] is 0.01 and out[12] is -1, which takes x = 200 to
// 1. Opposite bounds must differ, as their differences are divisors.
void MatOrtho(double l, double r, double b, double t, double n, double f, double* out)
{
    MatIdentity(out);
    out[0] = 2.0 / (r - l);
    out[5] = 2.0 / (t - b);
    out[10] = -2.0 / (f - n);
    out[12] = -(r + l) / (r - l);
    out[13] = -(t + b) / (t - b);
    out[14] = -(f + n) / (f - n);
}

// Puts -z of the eye point into w, so the later division shrinks distant points. With n = 1 and f
// = 3, out[10] is -2 and out[14] is -3: z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1.
void MatPerspective(double fovyDeg, double aspect, double n, double f, double* out)
{
    const double half = fovyDeg / 2.0 * std::numbers::pi / 180.0;
    const double depth = f - n;
    const double s = std::sin(half);
    // Written before the check so that degenerate input yields the identity, which changes nothing
    // when multiplied in.
    MatIdentity(out);
    if (depth == 0.0 || s == 0.0 || aspect == 0.0) return;  // GLU leaves the matrix alone then
    const double cot = std::cos(half) / s;
    out[0] = cot / aspect;
    out[5] = cot;
    out[10] = -(f + n) / depth;
    out[11] = -1.0;
    out[14] = -2.0 * n * f / depth;
    out[15] = 0.0;
}

namespace {
// A zero vector stays zero instead of turning into NaN.
void Normalise(double* v)
{
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l == 0.0) return;
    v[0] /= l;
    v[1] /= l;
    v[2] /= l;
}
void Cross(const double* a, const double* b, double* out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}
}  // namespace

// Up need not be a unit vector or perpendicular to the line of sight, but it must not be parallel
// to it, or side collapses to zero. For an eye at (0, 0, 5) looking at the origin with up along y,
// the rotation is the identity and the origin lands at (0, 0, -5).
void MatLookAt(const CPoint3d& eye, const CPoint3d& target, const CPoint3d& up, double* out)
{
    double fwd[3] = {target.x - eye.x, target.y - eye.y, target.z - eye.z};
    double u[3] = {up.x, up.y, up.z};
    Normalise(fwd);
    double side[3];
    Cross(fwd, u, side);
    Normalise(side);
    // Side and fwd are perpendicular unit vectors by now, so this corrected up vector needs no
    // normalising.
    Cross(side, fwd, u);
    double rot[16];
    MatIdentity(rot);
    for (int i = 0; i < 3; ++i) {
        // The axes fill the rows of the rotation, i being the column. Forward is negated because
        // the eye looks down negative z.
        rot[i * 4 + 0] = side[i];
        rot[i * 4 + 1] = u[i];
        rot[i * 4 + 2] = -fwd[i];
    }
    double tr[16];
    MatIdentity(tr);
    tr[12] = -eye.x;
    tr[13] = -eye.y;
    tr[14] = -eye.z;
    MatMul(rot, tr, out);
}

// The axis is normalised here, and a zero axis gives the identity. For 90 degrees about z, out[1]
// is 1 and out[4] is -1, so (1, 0, 0) turns to (0, 1, 0).
void MatRotation(double angleDeg, double x, double y, double z, double* out)
{
    MatIdentity(out);
    const double len = std::sqrt(x * x + y * y + z * z);
    if (len == 0.0) return;
    x /= len;
    y /= len;
    z /= len;
    const double a = angleDeg * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a), t = 1.0 - c;
    out[0] = t * x * x + c;
    out[1] = t * x * y + s * z;
    out[2] = t * x * z - s * y;
    out[4] = t * x * y - s * z;
    out[5] = t * y * y + c;
    out[6] = t * y * z + s * x;
    out[8] = t * x * z + s * y;
    out[9] = t * y * z - s * x;
    out[10] = t * z * z + c;
}

}  // namespace view3d

CViewTransform::CViewTransform()
{
    view3d::MatIdentity(modelView);
    view3d::MatIdentity(projection);
}

bool CViewTransform::Project(const CPoint3d& p, CPoint3d& window) const
{
    const double in[4] = {p.x, p.y, p.z, 1.0};
    double eye[4], clip[4];
    view3d::MatTransform(modelView, in, eye);
    view3d::MatTransform(projection, eye, clip);
    // Only w = 0 is refused. In perspective a point behind the eye has a negative w and still
    // receives a window position, so true does not mean visible.
    if (clip[3] == 0.0) return false;
    double ndc[3] = {clip[0] / clip[3], clip[1] / clip[3], clip[2] / clip[3]};
    ndc[0] = ndc[0] * 0.5 + 0.5;
    ndc[1] = ndc[1] * 0.5 + 0.5;
    ndc[2] = ndc[2] * 0.5 + 0.5;
    // In an 800 x 600 viewport at (0, 0), a point on the view axis of a symmetric projection has
    // 0.5 in x and y here and lands at (400, 300).
    window.x = ndc[0] * viewport[2] + viewport[0];
    window.y = ndc[1] * viewport[3] + viewport[1];
    window.z = ndc[2];
    return true;
}

CViewTransform::Inverse CViewTransform::MakeInverse() const
{
    Inverse inv;
    double pm[16];
    view3d::MatMul(projection, modelView, pm);
    inv.valid = view3d::MatInvert(pm, inv.m);
    return inv;
}

// Undoes the steps of Project in reverse: with a viewport 800 wide starting at 0, wx = 400 becomes
// 0.5 and then 0. World is written only on success.
bool CViewTransform::UnProject(const Inverse& inv, double wx, double wy, double wz, CPoint3d& world) const
{
    if (!inv.valid || viewport[2] == 0 || viewport[3] == 0) return false;
    double in[4] = {(wx - viewport[0]) / viewport[2], (wy - viewport[1]) / viewport[3], wz, 1.0};
    in[0] = in[0] * 2 - 1;
    in[1] = in[1] * 2 - 1;
    in[2] = in[2] * 2 - 1;
    double out[4];
    view3d::MatTransform(inv.m, in, out);
    if (out[3] == 0.0) return false;
    world = {out[0] / out[3], out[1] / out[3], out[2] / out[3]};
    return true;
}

// Inverts the matrices on every call; loops should use MakeInverse and the other overload.
bool CViewTransform::UnProject(double wx, double wy, double wz, CPoint3d& world) const
{
    return UnProject(MakeInverse(), wx, wy, wz, world);
}

// Camera matrices in the OpenGL convention: 16 floats, column order,
// element (row r, column c) at r + 4c. Products are taken in double.
#include "lumisect/internal.h"

#include <cstring>

using namespace lumisect;

namespace {

// m = m x r, computed in double and stored back as floats.
void MultiplyRight(float m[16], const double r[16])
{
    float out[16];
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k) s += static_cast<double>(m[row + 4 * k]) * r[k + 4 * col];
            out[row + 4 * col] = static_cast<float>(s);
        }
    std::memcpy(m, out, sizeof out);
}

void IdentityD(double r[16])
{
    for (int i = 0; i < 16; ++i) r[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

}  // namespace

namespace lumisect {

// Computes a x b, so b acts on a point first. Building the result in tmp lets out be the same
// array as a or b.
void MultiplyMatrix(float out[16], const float a[16], const float b[16])
{
    float tmp[16];
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k) s += static_cast<double>(a[row + 4 * k]) * b[k + 4 * col];
            tmp[row + 4 * col] = static_cast<float>(s);
        }
    std::memcpy(out, tmp, sizeof tmp);
}

// Gauss-Jordan elimination with partial pivoting on [A | I]. The destination
// is written only when the matrix can be inverted.
bool InvertMatrix(float out[16], const float m[16])
{
    double w[4][8];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            w[r][c] = m[r + 4 * c];
            w[r][c + 4] = (r == c) ? 1.0 : 0.0;
        }
    }
    // Rows are swapped through this index table rather than moved, so row i of the working system
    // is w[order[i]] from here on.
    int order[4] = {0, 1, 2, 3};
    for (int col = 0; col < 4; ++col) {
        int best = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(w[order[r]][col]) > std::fabs(w[order[best]][col])) best = r;
        std::swap(order[col], order[best]);
        double* p = w[order[col]];
        double pivot = p[col];
        // Only an exact zero or a non-finite pivot counts as singular here; a tiny one goes on,
        // and a result too large for float is caught by the last check.
        if (pivot == 0.0 || !std::isfinite(pivot)) return false;
        for (int r = col + 1; r < 4; ++r) {
            double* q = w[order[r]];
            double f = q[col] / pivot;
            if (f == 0.0) continue;
            for (int c = col; c < 8; ++c) q[c] -= f * p[c];
        }
    }
    // Back substitution, then scale each row by its pivot.
    for (int col = 3; col >= 0; --col) {
        double* p = w[order[col]];
        double pivot = p[col];
        // Rows go from the last up, so p has only its pivot left in the left half by now. pivot is
        // a copy because the loop also divides p[col], to 1.
        for (int c = 0; c < 8; ++c) p[c] /= pivot;
        for (int r = 0; r < col; ++r) {
            double* q = w[order[r]];
            double f = q[col];
            if (f == 0.0) continue;
            for (int c = 0; c < 8; ++c) q[c] -= f * p[c];
        }
    }
    float result[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) result[r + 4 * c] = static_cast<float>(w[order[r]][c + 4]);
    for (float v : result)
        if (!std::isfinite(v)) return false;
    std::memcpy(out, result, sizeof result);
    return true;
}

// Takes p through modelview and projection, divides by w and maps -1..1 to the viewport: 0 in an
// 800 wide viewport at 0 gives x = 400. With w = 0 it returns false and leaves the undivided clip
// x and y; a negative w still returns true.
bool Project(const RtContext* c, Vec3 p, float& wx, float& wy)
{
    const float* mv = c->modelView;
    const float* pr = c->projection;
    double in[4] = {p.x, p.y, p.z, 1.0};
    double e[4], clip[4];
    for (int r = 0; r < 4; ++r) {
        e[r] = 0.0;
        for (int k = 0; k < 4; ++k) e[r] += mv[r + 4 * k] * in[k];
    }
    for (int r = 0; r < 4; ++r) {
        clip[r] = 0.0;
        for (int k = 0; k < 4; ++k) clip[r] += pr[r + 4 * k] * e[k];
    }
    if (clip[3] == 0.0) {
        wx = static_cast<float>(clip[0]);
        wy = static_cast<float>(clip[1]);
        return false;
    }
    double nx = clip[0] / clip[3], ny = clip[1] / clip[3];
    wx = static_cast<float>(c->viewport[0] + (nx + 1.0) * c->viewport[2] / 2.0);
    wy = static_cast<float>(c->viewport[1] + (ny + 1.0) * c->viewport[3] / 2.0);
    return true;
}

// Reverses Project, given the inverse of projection x modelview: x = 400 in an 800 wide viewport
// at 0 becomes 0, and depth 0..1 becomes -1..1. The viewport's width and height must not be 0. On
// false, out is left untouched.
bool Unproject(const float inverse[16], const int viewport[4], double wx, double wy, double wz, Vec3& out)
{
    double n[4] = {(wx - viewport[0]) * 2.0 / viewport[2] - 1.0, (wy - viewport[1]) * 2.0 / viewport[3] - 1.0,
                   2.0 * wz - 1.0, 1.0};
    double p[4];
    for (int r = 0; r < 4; ++r) {
        p[r] = 0.0;
        for (int k = 0; k < 4; ++k) p[r] += inverse[r + 4 * k] * n[k];
    }
    if (p[3] == 0.0) return false;
    out = {static_cast<float>(p[0] / p[3]), static_cast<float>(p[1] / p[3]), static_cast<float>(p[2] / p[3])};
    return true;
}

}  // namespace lumisect

extern "C" {

// Ignored without notice while RT_RENDERING is set, so a load cannot change the matrix during a
// render.
void rtLoadModelView(RtContext* ctx, const float m[16])
{
    if (!(ctx->state & RT_RENDERING)) std::memcpy(ctx->modelView, m, sizeof ctx->modelView);
}

void rtLoadProjection(RtContext* ctx, const float m[16])
{
    if (!(ctx->state & RT_RENDERING)) std::memcpy(ctx->projection, m, sizeof ctx->projection);
}

// The context's own storage, not a copy: rtTranslate and the others can change it in place.
float* rtModelView(RtContext* ctx) { return ctx->modelView; }
float* rtProjection(RtContext* ctx) { return ctx->projection; }

float* rtIdentity(float m[16])
{
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    return m;
}

float* rtScale(float m[16], float x, float y, float z)
{
    for (int r = 0; r < 4; ++r) {
        m[r] *= x;
        m[r + 4] *= y;
        m[r + 8] *= z;
    }
    return m;
}

// m x T changes only the last column. On an identity matrix, (2, 3, 4) puts 2, 3 and 4 into m[12]
// to m[14].
float* rtTranslate(float m[16], float x, float y, float z)
{
    for (int r = 0; r < 4; ++r)
        m[r + 12] = static_cast<float>(static_cast<double>(m[r + 12]) + static_cast<double>(x) * m[r] +
                                       static_cast<double>(y) * m[r + 4] + static_cast<double>(z) * m[r + 8]);
    return m;
}

// Multiplies m by a right-handed rotation of angle radians: a quarter turn about +z takes the x
// axis to the y axis. A zero axis leaves m as it was.
void rtRotate(float m[16], float angle, float x, float y, float z)
{
    double c = std::cos(angle), s = std::sin(angle);
    double r[16];
    IdentityD(r);
    int nonZero = (x != 0.0f) + (y != 0.0f) + (z != 0.0f);
    // A single non-zero component needs no normalising, so its length is free: z = -3 turns by
    // -angle about +z.
    if (nonZero == 1) {
        // Axis-aligned: only the sign of the component matters.
        if (x != 0.0f) {
            double sn = x < 0 ? -s : s;
            r[5] = r[10] = c;
            r[6] = sn;
            r[9] = -sn;
        } else if (y != 0.0f) {
            double sn = y < 0 ? -s : s;
            r[0] = r[10] = c;
            r[8] = sn;
            r[2] = -sn;
        } else {
            double sn = z < 0 ? -s : s;
            r[0] = r[5] = c;
            r[1] = sn;
            r[4] = -sn;
        }
    } else {
        float len = std::sqrt(x * x + y * y + z * z);
        if (!(len > 1e-4f)) return;
        double ux = x / len, uy = y / len, uz = z / len, k = 1.0 - c;
        r[0] = ux * ux * k + c;
        r[4] = ux * uy * k - uz * s;
        r[8] = uz * ux * k + uy * s;
        r[1] = ux * uy * k + uz * s;
        r[5] = uy * uy * k + c;
        r[9] = uy * uz * k - ux * s;
        r[2] = uz * ux * k - uy * s;
        r[6] = uy * uz * k + ux * s;
        r[10] = uz * uz * k + c;
    }
    MultiplyRight(m, r);
}

// Maps eye-space z of -znear to -1 and of -zfar to 1. With 1 and 3, f[10] = -2 and f[14] = -3, so
// z = -3 gives (6 - 3) / 3 = 1. Opposite planes must differ, as their distances are divisors.
void rtFrustum(float m[16], float left, float right, float bottom, float top, float znear, float zfar)
{
    double f[16] = {0};
    double l = left, rt = right, b = bottom, t = top, n = znear, fa = zfar;
    f[0] = 2.0 * n / (rt - l);
    f[8] = (rt + l) / (rt - l);
    f[5] = 2.0 * n / (t - b);
    f[9] = (t + b) / (t - b);
    f[10] = -(fa + n) / (fa - n);
    f[14] = -2.0 * fa * n / (fa - n);
    f[11] = -1.0;
    MultiplyRight(m, f);
}

// fovy is the full vertical angle in radians, aspect is width over height: pi/2 and 2 give p[0] =
// 0.5 and p[5] = 1. A zero depth, sine or aspect, which would be a divisor, leaves m unchanged.
void rtuPerspective(float m[16], float fovy, float aspect, float znear, float zfar)
{
    double half = fovy / 2.0;
    double s = std::sin(half);
    double depth = static_cast<double>(zfar) - znear;
    if (depth == 0.0 || s == 0.0 || aspect == 0.0f) return;
    double cot = std::cos(half) / s;
    double p[16];
    IdentityD(p);
    p[0] = cot / aspect;
    p[5] = cot;
    p[10] = -(static_cast<double>(zfar) + znear) / depth;
    p[14] = -2.0 * znear * zfar / depth;
    p[11] = -1.0;
    // IdentityD set this to 1; it must be 0 so that w is the eye distance -z alone.
    p[15] = 0.0;
    MultiplyRight(m, p);
}

}  // extern "C"

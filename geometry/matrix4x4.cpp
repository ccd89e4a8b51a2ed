/*
 * Builds 4x4 matrices of doubles stored row by row, composes them and applies them to row vectors.
 */
#include "geometry/matrix4x4.h"

#include <cstring>

Matrix4x4::Matrix4x4() { SetIdentity(); }

Matrix4x4::Matrix4x4(const double* values) { std::memcpy(m, values, sizeof m); }

void Matrix4x4::SetIdentity()
{
    // The diagonal sits at 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const
{
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k) s += At(row, k) * o.At(k, col);
            r.At(row, col) = s;
        }
    return r;
}

void Matrix4x4::MultiplyRow(const double* v, double* out) const
{
    // out must not overlap v, because each result component reads all of v.
    for (int col = 0; col < 4; ++col)
        out[col] = v[0] * At(0, col) + v[1] * At(1, col) + v[2] * At(2, col) + v[3] * At(3, col);
}

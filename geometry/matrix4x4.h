// Matrix4x4: sixteen doubles; element (row r, column c) is m[r * 4 + c].
// Texture coordinates are placed by multiplying the row vector (s, t, 0, 1)
// by it.
#pragma once

class Matrix4x4 {
public:
    double m[16];

    // The identity.
    Matrix4x4();
    explicit Matrix4x4(const double* values);
    Matrix4x4(const Matrix4x4&) = default;
    Matrix4x4& operator=(const Matrix4x4&) = default;
    virtual ~Matrix4x4() = default;

    double& At(int r, int c) { return m[r * 4 + c]; }
    double At(int r, int c) const { return m[r * 4 + c]; }
    void SetIdentity();
    // this = this * other (row-vector convention: apply this, then other).
    Matrix4x4 operator*(const Matrix4x4& other) const;
    // out = (v0, v1, v2, v3) * this.
    void MultiplyRow(const double* v, double* out) const;
};

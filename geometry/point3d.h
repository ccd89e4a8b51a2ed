// CPoint3d: the one type for 3D points and 3D vectors (directions, normals,
// axes) of the whole program, and the length functions that go with it.
//
// Conventions: lengths in model units, angles in radians. An operation that
// can fail on degenerate input returns int 1 (0 for success) or produces the
// zero vector; none produces a NaN. Directions handed to the angle and
// direction tests are expected to be unit vectors and are not normalised again.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdio>

class CArchive;
class CFile;
class CSystemCoord;
class CBoundBox;
class CView3d;
struct LINE_2P;

// Length of the vector (dx, dy, dz), without overflow for any finite
// components short of the largest double.
// The plain sum of squares is exact enough and quick for everyday sizes;
// when it overflows (components past about 1e154) or underflows, the scaled
// form gives the true length instead of infinity or zero. Inline: the
// Booleans ask for it hundreds of millions of times.
inline double VectorLength(double dx, double dy, double dz)
{
    const double s = dx * dx + dy * dy + dz * dz;
    if (s >= DBL_MIN && s <= DBL_MAX) return std::sqrt(s);
    return std::hypot(dx, dy, dz);
}

// A length a direction or normal can be taken from: at least the 1e-6
// tolerance and finite. An infinite length (ends so far apart that their
// difference overflows) and a NaN are as degenerate as a zero one.
inline bool IsUsableLength(double len) { return len >= 1e-6 && len <= DBL_MAX; }

class CPoint3d {
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    CPoint3d() = default;
    CPoint3d(double px, double py, double pz) : x(px), y(py), z(pz) {}

    CPoint3d& Assign(const CPoint3d& p)
    {
        x = p.x;
        y = p.y;
        z = p.z;
        return *this;
    }

    // Value helpers.
    CPoint3d operator+(const CPoint3d& p) const { return {x + p.x, y + p.y, z + p.z}; }
    CPoint3d operator-(const CPoint3d& p) const { return {x - p.x, y - p.y, z - p.z}; }
    CPoint3d operator-() const { return {-x, -y, -z}; }
    CPoint3d operator*(double k) const { return {x * k, y * k, z * k}; }
    CPoint3d& operator+=(const CPoint3d& p) { x += p.x; y += p.y; z += p.z; return *this; }
    CPoint3d& operator-=(const CPoint3d& p) { x -= p.x; y -= p.y; z -= p.z; return *this; }
    CPoint3d& operator*=(double k) { x *= k; y *= k; z *= k; return *this; }
    bool operator==(const CPoint3d& p) const { return x == p.x && y == p.y && z == p.z; }
    bool operator!=(const CPoint3d& p) const { return !(*this == p); }
    double Dot(const CPoint3d& p) const { return x * p.x + y * p.y + z * p.z; }
    CPoint3d Cross(const CPoint3d& p) const
    {
        return {y * p.z - z * p.y, z * p.x - x * p.z, x * p.y - y * p.x};
    }
    double Length() const { return VectorLength(x, y, z); }

    // ---- Text -------------------------------------------------------------
    // Reads x, y, z from a writable text split in place at blanks and tabs.
    // Numbers may use "." or "," as decimal separator. A missing token gives 0
    // for its coordinate and those after it. Returns 0 on success; 1 when a
    // token is not a number (the point is then left unchanged). A null text
    // leaves the point unchanged and returns 0.
    int Parse(char* text);
    // As Parse, but each token may be an expression over the active document's
    // named parameters (see SetParamEvaluator in geometry/textfunc.h). Only the
    // first 179 characters take part. 1 when a token cannot be evaluated (the
    // point is then unchanged).
    int ParseParametric(const char* text);
    // "%s %10.4f, %10.4f, %10.4f,\r\n" with the label; nothing without a file.
    void WriteText(const char* label, CFile* file) const;
    // " %10.4f %10.4f %10.4f\r\n"; nothing without a file.
    void WriteTextPlain(CFile* file) const;
    // "%s %10.4f %10.4f %10.4f\n" to the stream, or appended to the debug dump
    // file when no stream is given.
    void DebugPrint(const char* label, std::FILE* stream = nullptr) const;

    // ---- Arithmetic (in place unless an out point is named) --------------
    void Negate() { x = -x; y = -y; z = -z; }
    void MirrorZ() { z = -z; }
    void MirrorZNormalized();
    void AddScaled(const CPoint3d& dir, double t);
    void GetPointAlong(const CPoint3d& dir, double t, CPoint3d& out) const;
    CPoint3d& SetAverage4(const CPoint3d& a, const CPoint3d& b, const CPoint3d& c, const CPoint3d& d);
    void ScaleAbout(const CPoint3d& c, double sx, double sy, double sz);
    void MoveBy(const CPoint3d& a, const CPoint3d& b);
    int OffsetFromLine2d(double t, const CPoint3d& a, const CPoint3d& b);
    void OffsetByLineNormal(const LINE_2P& line, double t, CPoint3d& out) const;

    // ---- Unit vectors, cross products, normals ---------------------------
    int Normalize();
    CPoint3d& SetUnitDirection(const CPoint3d& a, const CPoint3d& b);
    double SetUnitDirectionLen(const CPoint3d* a, const CPoint3d* b);
    double SetUnitDirectionLen(const CPoint3d& a, const CPoint3d& b) { return SetUnitDirectionLen(&a, &b); }
    int SetUnitCross(const CPoint3d& a, const CPoint3d& b);
    CPoint3d& MakeUnitCross(const CPoint3d& a, const CPoint3d& b);
    int SetNormalOf2Lines(const CPoint3d& a1, const CPoint3d& a2, const CPoint3d& b1, const CPoint3d& b2);
    CPoint3d& SetAngles(double a, double b);
    int GetPerpendicular(CPoint3d& out) const;

    // ---- Distances ---------------------------------------------------------
    double DistanceTo(const CPoint3d* p) const;
    double DistanceTo(const CPoint3d& p) const { return DistanceTo(&p); }
    double DistToLine(const CPoint3d& a, const CPoint3d& b) const;
    double DistToLineDir(const CPoint3d& p, const CPoint3d& dir) const;

    // ---- Angles and direction tests --------------------------------------
    double AngleTo(const CPoint3d& v) const;
    int IsSameDirection(const CPoint3d& v) const;
    int IsParallel(const CPoint3d& v, double tol) const;
    double SignedAngle(const CPoint3d& a, const CPoint3d& b);
    void TurnAngles(const CPoint3d& a, const CPoint3d& b, double& rot, double& tilt);
    int SideOfPlaneOf(const CPoint3d& a, const CPoint3d& b) const;

    // ---- Position tests (1 true, 0 false; bounds included) ---------------
    // box: x min, x max, y min, y max, z min, z max.
    int IsInBox(const double* box) const;
    int IsInBox(const CBoundBox& box) const;
    int IsInRect2d(const CPoint3d& a, const CPoint3d& b) const;
    int ProjectsOntoSegment(const CPoint3d& a, const CPoint3d& b) const;
    int ProjectsOntoSegmentLoose(const CPoint3d& a, const CPoint3d& b) const;

    // ---- Transforms --------------------------------------------------------
    void ToLocalAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    void ToWorldAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    void ToLocal(const CSystemCoord& cs);
    void ToWorld(const CSystemCoord& cs);
    int DirToLocalAxes(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    int DirToWorldAxes(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    int DirToLocal(const CSystemCoord& cs);
    int DirToWorld(const CSystemCoord& cs);
    void RotateAboutAxis(const CPoint3d& p, const CPoint3d& dir, double angle);
    void RotateAboutLine(const CPoint3d& a, const CPoint3d& b, double angle);
    // The same with the angle first, as some callers write it.
    void RotateAboutLine(double angle, const CPoint3d& a, const CPoint3d& b) { RotateAboutLine(a, b, angle); }
    void RotateDirAboutLine(const CPoint3d& a, const CPoint3d& b, double angle);

    // ---- Projection into a 3D view (see geometry/viewbridge.h) -----------
    // Screen points a and b are pairs of doubles (x, y).
    void ProjectToView(const CView3d* view, CPoint3d& out) const;
    void ProjectToView3d(const CView3d* view, CPoint3d& out) const;
    void GetInViewAxes(const CView3d* view, CPoint3d& out) const;
    void ToViewAxes(const CView3d* view);
    void FromViewAxes(const CView3d* view);
    void GetFromViewAxes(const CView3d* view, CPoint3d& out) const;
    // The same turns with the view's 16-double matrix given directly
    // (column-major: the rotation columns are elements 0-2, 4-6, 8-10).
    void ToViewAxes(const double* matrix);
    void FromViewAxes(const double* matrix);
    int IsInViewRect(const double* a, const double* b, const CView3d* view) const;
    int IsInViewRect3d(const double* a, const double* b, const CView3d* view) const;
    int IsInViewRectParallel(const double* a, const double* b, const CView3d* view) const;
};

inline CPoint3d operator*(double k, const CPoint3d& p) { return p * k; }

static_assert(sizeof(CPoint3d) == 24, "points are three doubles and nothing else");

// Distance of two points.
double Distance3d(const CPoint3d& a, const CPoint3d& b);

// Archive form: the three doubles x, y, z (24 bytes).
CArchive& operator<<(CArchive& ar, const CPoint3d& p);
CArchive& operator>>(CArchive& ar, CPoint3d& p);

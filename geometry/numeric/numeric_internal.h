// Internal helpers of the numeric routine library: the call guard, small
// vector helpers and the unguarded implementations that routines of the
// library call on one another.
#pragma once

#include "geometry/numeric/numeric.h"

#include <atomic>
#include <cmath>

namespace vexo::numeric {

// --- call guard ------------------------------------------------------------
// The library keeps working values in static storage. A public routine takes
// a CallGuard for the length of its call; finding another call active (from
// another thread or through re-entry) is a programming error and aborts.
extern std::atomic<bool> g_callActive;
[[noreturn]] void ConcurrentUseAbort();

class CallGuard {
 public:
  CallGuard() {
    if (g_callActive.exchange(true, std::memory_order_acquire)) ConcurrentUseAbort();
  }
  ~CallGuard() { g_callActive.store(false, std::memory_order_release); }
  CallGuard(const CallGuard&) = delete;
  CallGuard& operator=(const CallGuard&) = delete;
};

// Reports a failure and yields status 1.
inline int Fail(const char* text) {
  NumError(text);
  return 1;
}

// --- 3-vectors on raw doubles ------------------------------------------------
struct V3 {
  double x, y, z;
};
inline V3 Ld(const double* p) { return {p[0], p[1], p[2]}; }
inline void St(double* p, const V3& v) {
  p[0] = v.x;
  p[1] = v.y;
  p[2] = v.z;
}
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator-(V3 a) { return {-a.x, -a.y, -a.z}; }
inline V3 operator*(double s, V3 a) { return {s * a.x, s * a.y, s * a.z}; }
inline double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 Cross(V3 a, V3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline bool IsZero(V3 a) { return a.x == 0.0 && a.y == 0.0 && a.z == 0.0; }
inline bool Same(V3 a, V3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Length scaled by the largest component so that huge vectors stay finite.
inline double Len(V3 a) {
  double w = 1.0;
  double ax = std::fabs(a.x), ay = std::fabs(a.y), az = std::fabs(a.z);
  if (ax > w) w = ax;
  if (ay > w) w = ay;
  if (az > w) w = az;
  if (w == 1.0) return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  double x = a.x / w, y = a.y / w, z = a.z / w;
  return w * std::sqrt(x * x + y * y + z * z);
}
// Unit vector; false when the length is exactly 0, or not finite (a
// component infinite or NaN): such a vector has no direction either.
inline bool Unit(V3 a, V3* out) {
  double l = Len(a);
  if (!(l > 0.0) || !std::isfinite(l)) return false;
  out->x = a.x / l;
  out->y = a.y / l;
  out->z = a.z / l;
  return true;
}

// --- unguarded implementations ---------------------------------------------
int VectorProgram(double* out, const int32_t* program, const double* const* operands);
int Vopa(double* out, int index, const double* a);
int Vopb(double* out, int index, const double* a, const double* b);
int Vopc(double* out, int index, const double* a, const double* b, const double* c);

int Asshg(int type, double* t, double tBegin, double tEnd, double step);
int Asm6(double* S, double* L, int* q, int k, bool absoluteTolerance);
int Asm1(double* out, int type, int k, const double* L, const double* v, double* r);
int Asm2(double* R, double* P, int* q);

int Wfm(double* w, double t, int order, int extrapolation);
int Vtkm(double* out, const int32_t* control4, const double* node, double t);
int Inkm(double* out, int32_t* control, double* param, double* nodes);
int Stafm2(int mode, int n, const int32_t* LR, double D, double* nodes);

int BSplineCurveEval(double* out, int withParam, int orders, int extrapolation,
                     int order, int type, int recordSize, int knotPos, double x,
                     const double* span);
int BSplineSurfaceEval(double* out, int withParam, int du, int dv, int duv,
                       int extrapolationU, int extrapolationV, int lu, int k,
                       int orderU, int orderV, const double* uv, const double* first);

int SurfaceEval(double* out, int32_t* control, double* param, const double* grid);
int SurfaceGridPoint(double* out, int code, bool pointOnly, int nu, int nv, double u, double v,
                     const double* grid);
int PatchEval(double* out, const int32_t* cellControl, const double* const* corners,
              double s, double t);
int OffsetSurfacePoint(double* out, int32_t* control, double* param, double h,
                       const double* grid);
int StepState(int* state, const double* steps, double* walk);

// Arc length increment between two nodes with unit tangents (the length for
// which the Hermite segment's speed at its midpoint equals it).
double SegmentLength(V3 p1, V3 t1, V3 p2, V3 t2, bool* ok);

}  // namespace vexo::numeric

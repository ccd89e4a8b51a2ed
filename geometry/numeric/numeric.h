// Numeric routine library: interpolating Hermite splines, bicubic Hermite
// surfaces through point grids, B-spline/NURBS conversion, plane sections and
// surface-surface intersection lines.
//
// Conventions shared by every routine here
// -----------------------------------------
// * Free functions on caller-owned arrays of doubles. Read-only scalars are
//   passed by value, in/out values and arrays by pointer.
// * Counts, node numbers and index vectors are 1-based as the caller sees
//   them (node 1 is the first node). An index vector names, 1-based, where a
//   quantity starts inside a record and the record's stride in doubles.
// * Every routine returns 0 on success and 1 on failure, nothing else. Each
//   failure passes one diagnostic text to NumError (which shows and logs
//   nothing); callers act on the status. Outputs written before a failure
//   keep what was written.
// * Results never contain NaN from a degenerate input: a normalisation of an
//   exactly zero vector, a division by an exactly zero scalar and similar
//   cases are failures.
//
// NOT RE-ENTRANT. Several routines keep working values in static storage
// between calls (the vector-program register area, the search states of the
// minimisers, the marching state of the section and intersection tracers).
// The library must be used from one thread at a time and no routine may be
// entered while another call into the library is still active. This is
// enforced: every public routine takes a call guard that aborts the process
// with a message when it finds another call active (a second thread, or a
// re-entry). The guard is active in every build type.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------
// Plain record layouts (doubles in this order).

// Curve node: point, unit tangent (or derivative), curve parameter.
// Index vector (1, 4, 7, 7).
struct NumCurveNode {
  double x, y, z;
  double tx, ty, tz;
  double u;
};
static_assert(sizeof(NumCurveNode) == 7 * sizeof(double));

// Surface grid node: point, dP/du, dP/dv, twist d2P/dudv, u, v.
// A grid is n_u * n_v of them, row (line) by row, u running fastest.
struct NumSurfaceNode {
  double x, y, z;
  double ux, uy, uz;
  double vx, vy, vz;
  double wx, wy, wz;
  double u, v;
};
static_assert(sizeof(NumSurfaceNode) == 14 * sizeof(double));

// The one surface type that is evaluated: the bicubic Hermite grid.
inline constexpr int kNumSurfaceHermite = 42;

// Number of doubles a parameter record must hold when a routine also uses it
// as the point record of the minimisers (surface searches, sections).
inline constexpr int kNumSearchRecordSize = 22;
// Number of doubles of a minimiser search state.
inline constexpr int kNumSearchStateSize = 17;

// ---------------------------------------------------------------------------
// Diagnostics and the vector programs.

// Receives the diagnostic text of every failure. Does nothing.
void NumError(const char* text);

// Text of the most recent failure (for tests and debugging; empty when none).
const char* NumLastError();

// Runs a vector program (see numeric_vector.cpp for the program layout).
// Operand pointers a1..a8: only as many are read as the program declares.
int NumVectorProgram(double* out, const int32_t* program, const double* a1,
                     const double* a2 = nullptr, const double* a3 = nullptr,
                     const double* a4 = nullptr, const double* a5 = nullptr,
                     const double* a6 = nullptr, const double* a7 = nullptr,
                     const double* a8 = nullptr);

// Fixed vector programs. Index 1..4 (VOPA), 1..14 (VOPB), 1..15 (VOPC):
// VOPA: -A, |A|, unit(A), -unit(A).
// VOPB: A.B, AxB, |AxB|, unit(AxB), A-B, |A-B|, unit(A-B), A+B, -(A+B),
//       |A+B|, unit(A+B), -unit(A+B), s*A, s*unit(A).
// VOPC: (AxB).C, (AxB)xC, |(AxB)xC|, unit((AxB)xC), the same four with A+B
//       and with A-B in place of AxB, c*unit(AxB), A+c*unit(B), A+c*B.
// Scalar operands (VOPB 13, 14; VOPC 13, 14, 15) are one double.
int VOPA(double* out, int index, const double* a);
int VOPB(double* out, int index, const double* a, const double* b);
int VOPC(double* out, int index, const double* a, const double* b, const double* c);

// ---------------------------------------------------------------------------
// Parameter stepping and bounded minimisation (reverse communication).
//
// Point record L (k <= 4 variables): L[0..k-1] x, L[k..2k-1] lower bounds,
// L[2k..3k-1] upper bounds, L[12] largest step, L[13] first step, L[14..21]
// line-search working values. Search state S (17 doubles): S[0] F, S[1..k]
// gradient, S[5..4+k] direction, S[9] line searches done, S[10] their limit,
// S[13] trial limit per line search, S[16] acceptance tolerance.
// q: trial counter; 0 asks for a new line search.

int ASSHG(int type, double* t, double tBegin, double tEnd, double step);
int ASM6WM(double* S, double* L, int* q, int k);
int ASM6W(double* S, double* L, int* q, int k);
int ASM1(double* out, int type, int k, const double* L, const double* v, double* r);
int ASM2(double* R, double* P, int* q);  // returns a code 0..5, not a status

// ---------------------------------------------------------------------------
// Interpolating spline curves.
//
// LR (index vector): position of x, of the tangent's x, of the parameter,
// stride. Curve evaluation control (7 ints): [0] extrapolation flag (1 none,
// 2 linear, 3 quadratic, 4 cubic), [1] result flag (11 point, 12 point and
// derivative, ...), [2] stride, [3] n, [4], [5] unused, [6] rebuild request.
// Parameter record (3 doubles): t (node-number parameter), t_begin, t_end.

int STAFM2(int mode, int n, const int32_t* LR, double D, double* nodes);
int NumSplineBuild2(int mode, int n, const int32_t* LR, double D, double* nodes);
int WFM(double* w, double t, int order, int extrapolation);
int VTKM(double* out, const int32_t* control4, const double* node, double t);
int INKM(double* out, int32_t* control, double* param, double* nodes);
int NumCurveIntersect(int32_t* control1, int32_t* control2, double* param1,
                      double* param2, double tolerance, double* nodes1,
                      double* nodes2);

// Evaluation of one curve along a walk (tessellation, drawing, sampling):
// the span last entered is kept as a cubic in powers of the local parameter,
// so a caller stepping along the curve finds the span and reads its two
// nodes once per span, and every point costs one Horner evaluation.
//
// Same parameters and results as INKM with the parameter record (t, 1, n),
// rebuild request 0, result flag 11 (Point) or 12 (PointAndDerivative), up
// to rounding (the power form sums in another order). Parameters outside
// [1, n], spans whose two ends coincide or have equal parameters, records
// shorter than 7 doubles and every failure go through INKM itself, which
// takes the call guard and reports the failure as usual.
//
// The cached path reads only the caller's nodes and the walker's members and
// so takes no call guard: walkers of different curves may be interleaved
// freely. Only a fallback enters the library, and it is bound by the library's
// one-call-at-a-time rule like any other call. The nodes must stay
// unchanged, and at the same place, while a walker of them is used; make a
// new walker after a refit.
class NumCurveWalker {
 public:
  NumCurveWalker(const double* nodes, int n, int stride = 7, int extrapolation = 1)
      : nodes_(nodes), n_(n), stride_(stride), extrapolation_(extrapolation) {}

  // out: 3 doubles.
  int Point(double t, double* out) {
    if (!(t >= lo_ && t < hi_) && !Enter(t)) return Fallback(t, 11, out);
    const double s = t - lo_;
    // All three before the stores: a store through out could, as far as the
    // compiler knows, change the coefficients and force them to be reread.
    const double x = c_[0][0] + s * (c_[1][0] + s * (c_[2][0] + s * c_[3][0]));
    const double y = c_[0][1] + s * (c_[1][1] + s * (c_[2][1] + s * c_[3][1]));
    const double z = c_[0][2] + s * (c_[1][2] + s * (c_[2][2] + s * c_[3][2]));
    out[0] = x;
    out[1] = y;
    out[2] = z;
    return 0;
  }

  // out: 6 doubles, the point then the derivative by the node-number
  // parameter.
  int PointAndDerivative(double t, double* out) {
    if (!(t >= lo_ && t < hi_) && !Enter(t)) return Fallback(t, 12, out);
    const double s = t - lo_;
    double r[6];
    for (int k = 0; k < 3; ++k) {
      r[k] = c_[0][k] + s * (c_[1][k] + s * (c_[2][k] + s * c_[3][k]));
      r[3 + k] = c_[1][k] + s * (2.0 * c_[2][k] + s * (3.0 * c_[3][k]));
    }
    for (int k = 0; k < 6; ++k) out[k] = r[k];
    return 0;
  }

 private:
  // Makes the span of t current; false when t is not for the cached path.
  bool Enter(double t);
  int Fallback(double t, int flag, double* out) const;

  const double* nodes_;
  int n_, stride_, extrapolation_;
  // The current span covers lo_ <= t < hi_ (nothing until the first call).
  double lo_ = 1.0, hi_ = 0.0;
  double c_[4][3] = {};
};

// ---------------------------------------------------------------------------
// B-spline and NURBS curves and surfaces.

// Span evaluation: the records start at the span's first control point;
// the span is [knot of record order-1, knot of record order] (0-based) and
// 2*order-1 records must be readable. type 0 polynomial, 1 rational
// (Cartesian points and weights), -1 already homogeneous. Output: 'orders'
// vectors of 4 doubles (homogeneous; derivatives by the local parameter),
// then with withParam (u, knot_low, knot_high).
int NumBSplineCurveEval(double* out, int withParam, int orders, int extrapolation,
                        int order, int type, int recordSize, int knotPos, double x,
                        const double* span);
int NumBSplineSurfaceEval(double* out, int withParam, int du, int dv, int duv,
                          int extrapolationU, int extrapolationV, int lu, int k,
                          int orderU, int orderV, const double* uv,
                          const double* first);
// Tabulation: curve records x, y, z, weight, knot (5 doubles, one per knot);
// surface grid records x, y, z, weight, u knot, v knot (6 doubles, ku per
// row, kv rows). Span tables get the first control point (1-based) of each
// span; the surface tables hold their count in element 0 and after the run
// 1000 * subdivisions + index.
int NumNurbsCurveTab(int* capacity, double* out, int degree, int nKnots,
                     const double* records, double tolerance, int32_t* spans);
int NumNurbsSurfaceTab(int* capacity, int* countV, double* out, int degreeU,
                       int degreeV, int ku, int kv, const double* grid,
                       int32_t* spansU, int32_t* spansV, double tolerance);
// Exact conversions of Hermite data into cubic B-splines with doubled
// interior knots: 2n (or 2p x 2q) control points of 3 doubles, weights 1.
int NumSplineToBSpline(int n, const double* nodes, double* knots, double* weights,
                       double* control);
int NumBicubicToBSpline(int p, int q, const double* nodes, double* knotsU,
                        double* knotsV, double* weights, double* control);

// ---------------------------------------------------------------------------
// Spline surfaces through point grids.
//
// Surface control (8 ints): [0], [1] extrapolation flags along u and v
// (1 none, 2 linear, 3 quadratic), [2] result flag, [3] record size (>= 14),
// [4] n_u, [5] n_v, [6] surface type (42), [7] work word. Usual value
// (1, 1, 22, 14, n_u, n_v, 42, 0).
// Result flags: 11 P; 21 P,Pu; 12 P,Pv; 22 P,Pu,Pv; -33 P,Pu,Puu,Pv,Pvv,Puv;
// +100 appends (u, u_i, u_i+1, v, v_j, v_j+1).
// Parameter record: u, v, u_begin, v_begin, u_end, v_end (node numbers);
// kNumSearchRecordSize doubles when the routine also searches with it.

int NumSurfaceBuild(int nu, int nv, double D, double* grid);
int NumSurfaceEval(double* out, int32_t* control, double* param, const double* grid);
int NumSurfaceGridEval(double* out, int32_t* control, double* param,
                       const double* grid);
// cellControl: [0] record size, [1] 10 * flag_u + flag_v, [2] result flag.
// corners: (i, j), (i+1, j), (i, j+1), (i+1, j+1).
int NumSurfacePatchEval(double* out, const int32_t* cellControl,
                        const double* const* corners, double s, double t);
int NumOffsetSurfacePoint(double* out, int32_t* control, double* param, double h,
                          const double* grid);
int NumOffsetSurface(double* out, int32_t* control, double* param,
                     const double* line, double h, double tolerance,
                     const double* grid);
int INVLLM(int32_t* control, double* param, const double* line,
           const double* subdivisions, double h, const double* grid);
int NumNearestGridPoint(int32_t* control, double* param, const double* point,
                        const double* subdivisions, const double* grid);
int NumStepState(int* state, const double* steps, double* walk);
int NumSurfacePointSearch(int32_t* control, double* param, const double* point,
                          double tolerance, const double* grid);

// ---------------------------------------------------------------------------
// Section and intersection lines.
//
// plane: point C (3 doubles) then normal N (3 doubles); a surface point P has
// the signed value (P - C).N.
// Output records are NumCurveNode (point, unit tangent along the marching
// direction, arc-length parameter from the first record) ready for STAFM2;
// the capacity goes in and the number written comes back in *capacity.
// The parameter records are also the minimisers' point records and must
// hold kNumSearchRecordSize doubles.
//
// NumBorderLine: orientation flag +-1..5 picks the start among the border
// crossings (1, 2, 3 by x, y, z; 4, 5 by u, v; + the smaller, - the larger)
// and returns the border edge (1..4) of the start. uv receives (u, v) of
// every record.
// NumLineVariant: variant 0 continues, 1..4 start on that border edge; it
// becomes 5 when the returned record ends the line.
// NumSectionLine result (17 doubles): P, tangent, normal, Pu, Pv, u, v;
// variant 0 only evaluates, 1 pulls both parameters onto the plane, 2 only u,
// 3 only v.
// NumBoundedLines: border flag 0..4 (the border line of surface 1 where the
// start is sought; 0 tries 1..4); uvuv receives (u1, v1, u2, v2) of every
// record; on return the parameter records hold the last pair.

int NumBorderLine(int* capacity, double* records, double* uv, int* orientation,
                  int32_t* control, double* param, const double* plane, double h,
                  double tolerance, const double* grid);
int NumBorderCrossing(int* orientation, int32_t* control, double* param, double h,
                      const double* plane, const double* grid);
int NumLineVariant(double* record, int32_t* control, double* param, int* variant,
                   const double* plane, double tolerance, double h,
                   const double* grid);
int NumSectionLine(double* result, int32_t* control, double* param, int variant,
                   const double* plane, double tolerance, double h,
                   const double* grid, double orientation = 1.0);
int NumBoundedLines(int* capacity, double* records, double* uvuv,
                    int32_t* control1, int32_t* control2, double* param1,
                    double* param2, int border, double tolerance,
                    const double* grid1, const double* grid2);

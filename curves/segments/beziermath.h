// Cubic Bezier arithmetic: evaluation, the parameter step a chord tolerance
// asks for, bounded sample counts, the nearest parameter of a point and the
// split of a curve into two that trace it.
#pragma once

#include "geometry/point3d.h"

#include <vector>

// Most samples any Bezier polyline takes: the step is widened rather than
// the count let run past what a 16-bit count holds.
inline constexpr int kBezierMaxSamples = 32767;

// B(t) of the control points P[0..3]; the same polynomial outside [0, 1].
CPoint3d BezierPoint(const CPoint3d* P, double t);
// dB/dt.
CPoint3d BezierDerivative(const CPoint3d* P, double t);
// B(t) and a unit tangent: P0->P1 near t = 0, P2->P3 near t = 1, else the
// direction to B(t + 0.00001). A degenerate direction gives the zero vector.
void BezierPointAndTangent(const CPoint3d* P, double t, CPoint3d& point, CPoint3d& tangent);

// The parameter step for a chord tolerance, found once near t = 0.25: the
// step is halved from start while B(0.25 + step) lies farther than tol from
// the tangent line at 0.25 and the step is above smallest.
double BezierParamStep(const CPoint3d* P, double start, double smallest, double tol);

// Number of steps of the given size over [t0, t1]: floor((t1 - t0) / step),
// at most kBezierMaxSamples; -1 when the range is empty or reversed, and
// kBezierMaxSamples for a step that is not positive.
int BezierStepCount(double t0, double t1, double step);

// Samples B(t0 + i * h) for i = 0..n with n = BezierStepCount; when the
// count had to be bounded, h is widened so that the samples still reach t1.
// Returns the number of points appended to out.
int BezierSampleRange(const CPoint3d* P, double t0, double t1, double step, std::vector<CPoint3d>& out);

// Parameter of the nearest of ten samples t = b - w/2 + i*w/10, i = 0..9.
double BezierRefineParam(const CPoint3d* P, const CPoint3d& q, double w, double b);
// Parameter of the curve point nearest to q: ten coarse samples 0..0.9 and
// six refinements. May lie slightly outside [0, 1].
double BezierParamOfPoint(const CPoint3d* P, const CPoint3d& q);

// Splits the curve at t into first[0..3] (from P0 to B(t)) and second[0..3]
// (from B(t) to P3). Either output may alias P.
void BezierSplit(const CPoint3d* P, double t, CPoint3d* first, CPoint3d* second);

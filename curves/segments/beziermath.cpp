/*
 * Evaluates a cubic Bezier from four control points, and builds sampling, nearest-point search and
 * splitting on that evaluation. The functions hold no state, so the caller supplies the control
 * points each time. For a polyline, a step is first derived from the tolerance, then turned into a
 * bounded count, then sampled. The nearest-point search is purely by sampling, with no derivative
 * involved.
 */
#include "curves/segments/beziermath.h"

#include "geometry/geomfunc.h"

#include <cmath>

CPoint3d BezierPoint(const CPoint3d* P, double t)
{
    const double u = 1.0 - t;
    const double b0 = u * u * u, b1 = 3.0 * t * u * u, b2 = 3.0 * t * t * u, b3 = t * t * t;
    return {b0 * P[0].x + b1 * P[1].x + b2 * P[2].x + b3 * P[3].x,
            b0 * P[0].y + b1 * P[1].y + b2 * P[2].y + b3 * P[3].y,
            b0 * P[0].z + b1 * P[1].z + b2 * P[2].z + b3 * P[3].z};
}

CPoint3d BezierDerivative(const CPoint3d* P, double t)
{
    const double u = 1.0 - t;
    // The four weights sum to zero, so moving the whole curve leaves its derivative unchanged.
    const double d0 = -3.0 * u * u, d1 = 3.0 * u * (1.0 - 3.0 * t), d2 = 3.0 * t * (2.0 - 3.0 * t),
                 d3 = 3.0 * t * t;
    return P[0] * d0 + P[1] * d1 + P[2] * d2 + P[3] * d3;
}

void BezierPointAndTangent(const CPoint3d* P, double t, CPoint3d& point, CPoint3d& tangent)
{
    point = BezierPoint(P, t);
    CPoint3d a, b;
    // Parameters below 0 or above 1 also take the handle branches: the tangent is then the end's,
    // while the point still follows the polynomial.
    if (t < 0.00001) {
        a = P[0];
        b = P[1];
    } else if (1.0 - t < 0.00001) {
        a = P[2];
        b = P[3];
    } else {
        a = point;
        b = BezierPoint(P, t + 0.00001);
    }
    CPoint3d d = b - a;
    const double len = d.Length();
    tangent = IsUsableLength(len) ? d * (1.0 / len) : CPoint3d();
    // A handle that sits on its end point leaves the end tangent to the
    // curve itself.
    if (!IsUsableLength(len) && (t < 0.00001 || 1.0 - t < 0.00001)) {
        CPoint3d dd = BezierDerivative(P, t);
        const double l2 = dd.Length();
        if (IsUsableLength(l2)) tangent = dd * (1.0 / l2);
    }
}

double BezierParamStep(const CPoint3d* P, double start, double smallest, double tol)
{
    CPoint3d base, dir;
    BezierPointAndTangent(P, 0.25, base, dir);
    double s = start;
    if (!IsUsableLength(dir.Length())) return s;
    CPoint3d test = BezierPoint(P, 0.25 + s);
    // The limit is tested before halving, so the result can fall below smallest: 0.1 with a limit
    // of 0.02 can end at 0.0125.
    while (DistPointLine3d(test, base, dir) > tol && s > smallest) {
        s /= 2;
        test = BezierPoint(P, 0.25 + s);
    }
    return s;
}

int BezierStepCount(double t0, double t1, double step)
{
    const double range = t1 - t0;
    // Written negated so that NaN is rejected too; a zero range passes and gives 0 steps, hence
    // one sample.
    if (!(range >= 0)) return -1;
    if (!(step > 0)) return kBezierMaxSamples;
    const double n = range / step;
    // Compared as a double, before the cast, because a huge quotient would overflow int.
    if (!(n < kBezierMaxSamples)) return kBezierMaxSamples;
    return static_cast<int>(n);
}

int BezierSampleRange(const CPoint3d* P, double t0, double t1, double step, std::vector<CPoint3d>& out)
{
    const int n = BezierStepCount(t0, t1, step);
    if (n < 0) return 0;
    double h = step;
    if (n == kBezierMaxSamples || !(step > 0)) h = (t1 - t0) / kBezierMaxSamples;
    // Up to the sample limit, so the list is made once rather than grown.
    out.reserve(out.size() + static_cast<size_t>(n) + 2);
    // Without widening, the last sample may stop short of t1: range 1 with step 0.3 ends at 0.9.
    for (int i = 0; i <= n; ++i) out.push_back(BezierPoint(P, t0 + i * h));
    return n + 1;
}

double BezierRefineParam(const CPoint3d* P, const CPoint3d& q, double w, double b)
{
    double best = b - w / 2;
    double bestD = -1;
    for (int i = 0; i < 10; ++i) {
        // At i = 5 this is b itself, so refining does not lose the previous best beyond rounding.
        const double t = b - w / 2 + i * w / 10;
        const double d = Distance3d(BezierPoint(P, t), q);
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = t;
        }
    }
    return best;
}

double BezierParamOfPoint(const CPoint3d* P, const CPoint3d& q)
{
    double best = 0;
    double bestD = -1;
    for (int i = 0; i < 10; ++i) {
        const double t = i / 10.0;
        const double d = Distance3d(BezierPoint(P, t), q);
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = t;
        }
    }
    // The windows shrink slowly enough that a coarse best of 0.9 can still climb to about 1.008,
    // past the curve's end.
    double w = 0.15;
    for (int k = 0; k < 6; ++k) {
        best = BezierRefineParam(P, q, w, best);
        w *= 0.45;
    }
    return best;
}

void BezierSplit(const CPoint3d* P, double t, CPoint3d* first, CPoint3d* second)
{
    // Copied first, since writing an output that aliases P would destroy points still needed.
    const CPoint3d p0 = P[0], p1 = P[1], p2 = P[2], p3 = P[3];
    const CPoint3d c[4] = {p0, p1, p2, p3};
    const CPoint3d S = BezierPoint(c, t);
    const CPoint3d D = BezierDerivative(c, t);
    second[0] = S;
    // A cubic's first handle lies a third of its start derivative away, and reparametrising to the
    // remaining piece scales that derivative by 1 - t.
    second[1] = S + D * ((1.0 - t) / 3.0);
    second[2] = p3 + (p2 - p3) * (1.0 - t);
    second[3] = p3;
    first[0] = p0;
    first[1] = p0 + (p1 - p0) * t;
    first[2] = S - D * (t / 3.0);
    first[3] = S;
}

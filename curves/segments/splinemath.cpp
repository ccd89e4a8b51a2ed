/*
 * Fits a cubic spline through a caller-owned node array and translates between node parameter, arc
 * length and space. SplineFit works on the nodes in place; evaluation and the searches only read
 * them. The length functions interpolate linearly in the stored s values, so these must be up to
 * date before a length is looked up. SplineCircleNodes leaves s at 0, so its nodes need a fit
 * first.
 */
#include "curves/segments/splinemath.h"

#include "geometry/numeric/numeric.h"
#include "geometry/report.h"

#include <cmath>
#include <vector>

int SplineFit(CPoint7d* nodes, int n)
{
    if (!nodes || n < 2 || n > kSplineNodeLimit) return 1;
    static const int32_t layout[4] = {1, 4, 7, 7};
    // The nodes are handed over as one run of doubles starting at x, so the member order and
    // packing of CPoint7d matter here.
    return STAFM2(0, n, layout, -1.0, &nodes->x);
}

int SplineEvaluate(const CPoint7d* nodes, int n, double t, CPoint7d& out, short mode)
{
    if (!nodes || n < 2 || !std::isfinite(t)) return 1;
    double res[6] = {0, 0, 0, 0, 0, 0};
    int32_t control[7] = {mode, 12, 7, n, 1, 30, 0};
    // Node parameters count from 0, the routine's from 1: t = 0 becomes 1 and the last node n.
    double param[3] = {t + 1.0, 1.0, static_cast<double>(n)};
    // The routine reads the nodes only (no rebuild is requested).
    if (INKM(res, control, param, const_cast<double*>(&nodes->x))) return 1;
    out.x = res[0];
    out.y = res[1];
    out.z = res[2];
    // s receives the node parameter here, not an arc length as in a stored node.
    out.s = t;
    const double len = VectorLength(res[3], res[4], res[5]);
    // The point and s are already set when a vanishing derivative makes this return 1.
    if (!IsUsableLength(len)) {
        out.tx = out.ty = out.tz = 0.0;
        return 1;
    }
    out.tx = res[3] / len;
    out.ty = res[4] / len;
    out.tz = res[5] / len;
    return 0;
}

int SplineParamAtLength(const CPoint7d* nodes, int n, double L, double& t)
{
    if (!nodes || n < 2) return 1;
    if (nodes[0].s > 0) {
        GeoError("BAD spline!\n p[0].s>0");
        return 1;
    }
    int i = n - 1;
    if (!(L > nodes[n - 1].s)) {
        i = 0;
        while (i < n - 1 && nodes[i].s < L) ++i;
    }
    if (L == 0) {
        t = 0;
    } else if (L > 0) {
        if (i == 0) i = 1;
        const double d = nodes[i].s - nodes[i - 1].s;
        // With s = 0, 10, 30, L = 15 stops at i = 2 and gives 2 - 15/20 = 1.25. L = 40 runs on
        // past the end at the last span's rate, to 2.5.
        t = d > 0 ? i - (nodes[i].s - L) / d : i;
    } else {
        const double d = nodes[1].s - nodes[0].s;
        // A negative L extends the first span backwards, giving a negative t.
        t = d > 0 ? (L - nodes[0].s) / d : 0;
    }
    return 0;
}

int SplineEvaluateAtLength(const CPoint7d* nodes, int n, double L, CPoint7d& out, short mode)
{
    double t = 0;
    if (SplineParamAtLength(nodes, n, L, t)) return 1;
    return SplineEvaluate(nodes, n, t, out, mode);
}

int SplineLengthToParam(const CPoint7d* nodes, int n, int i, double L, double& t)
{
    if (!nodes || i < 0 || i >= n - 1) {
        GeoError("Bad number parametrL_to_s!!");
        return 1;
    }
    double d = nodes[i + 1].s - nodes[i].s;
    // L counts from node i, not from node 0, and is carried over into later spans.
    while (L > d && i < n - 2) {
        L -= d;
        ++i;
        d = nodes[i + 1].s - nodes[i].s;
    }
    // An overshoot of up to 0.0003 past the last node is accepted, so t may end slightly above n -
    // 1.
    if (L - 0.0003 > d) {
        GeoError("Too large Length parametrL_to_s!!");
        return 1;
    }
    t = d == 0 ? i : i + L / d;
    return 0;
}

namespace {

double DistanceAt(SplineWalk& walk, double t, const CPoint3d& p, bool& ok)
{
    CPoint3d q;
    // Only the point counts: a vanishing derivative does not matter here.
    ok = walk.Point(t, q) == 0;
    return Distance3d(q, p);
}

}  // namespace

double SplineParamOfPoint(const CPoint7d* nodes, int n, const CPoint3d& p)
{
    if (!nodes || n < 2) return 0;
    const double last = n - 1;
    double best = 0;
    double bestD = -1;
    SplineWalk walk(nodes, n);
    auto consider = [&](double t) {
        bool ok = false;
        const double d = DistanceAt(walk, t, p, ok);
        if (ok && (bestD < 0 || d < bestD)) {
            bestD = d;
            best = t;
        }
    };
    for (int i = 0; i < n - 1; ++i)
        for (int k = 0; k < 10; ++k) consider(i + k / 10.0);
    consider(last);
    double w = 0.15;
    for (int r = 0; r < 6; ++r) {
        const double centre = best;
        // Each pass picks its best afresh; the sample j = 5 is the old centre, so the previous
        // result stays a candidate.
        bestD = -1;
        for (int j = 0; j < 10; ++j) {
            double t = centre - w / 2 + j * w / 10;
            if (t < 0) t = 0;
            if (t > last) t = last;
            consider(t);
        }
        // The end of the window that the samples step over.
        double hi = centre + w / 2;
        if (hi > last) hi = last;
        consider(hi);
        // The half window, 0.075 of the previous width, still covers half the previous step, 0.05.
        w *= 0.15;
    }
    return best;
}

int SplineNodeAtParam(double t, int n)
{
    if (!std::isfinite(t)) return -1;
    const double r = std::round(t);
    if (std::fabs(t - r) > 1e-9 || r < 0 || r > n - 1) return -1;
    return static_cast<int>(r);
}

int SplineCircleNodeCount(double r, double tol)
{
    if (r == 0) r = 10;
    r = std::fabs(r);
    if (!(tol >= 0.001)) tol = 0.01;
    // For r = 100 and tol = 0.01, m is 1, the angle acos(0.99) is about 0.1415, and 45 nodes
    // result.
    const double m = 100 * tol > r ? r / 5 : 100 * tol;
    double c = (r - m) / r;
    if (c > 1) c = 1;
    if (c < -1) c = -1;
    const double f = std::acos(c);
    int n = 17;
    if (f > 0) {
        const double k = std::fabs(2 * M_PI / f);
        if (k < kSplineNodeLimit - 2) n = static_cast<int>(k) + 1;
        else n = kSplineNodeLimit - 1;
    }
    return n < 17 ? 17 : n;
}

void SplineCircleNodes(double r, double tol, std::vector<CPoint7d>& nodes)
{
    const int n = SplineCircleNodeCount(r, tol);
    if (r == 0) r = 10;
    nodes.assign(n, CPoint7d());
    for (int i = 0; i < n; ++i) {
        // The last node repeats angle 0 exactly, so the ends coincide without rounding error; 17
        // nodes make 16 spans.
        const double a = (i == n - 1) ? 0.0 : i * 2 * M_PI / (n - 1);
        const double ca = std::cos(a), sa = std::sin(a);
        nodes[i] = CPoint7d(CPoint3d(r * ca, r * sa, 0), CPoint3d(-sa, ca, 0), 0);
    }
}

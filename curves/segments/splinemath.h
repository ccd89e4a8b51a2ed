// Interpolating spline arithmetic on a plain array of nodes: fitting,
// evaluation by node parameter and by arc length, conversion between the
// two, the nearest parameter of a point, and the nodes of a circle.
//
// The node parameter t addresses a point: its whole part i selects the span
// from node i to node i+1, its fraction the place inside. Values outside
// 0..n-1 extrapolate the end spans.
#pragma once

#include "geometry/numeric/numeric.h"
#include "geometry/point7d.h"

#include <vector>

// A spline segment holds fewer nodes than this; the fit accepts up to it.
inline constexpr int kSplineNodeLimit = 1024;
// Evaluation mode that lets the parameter run past the ends.
inline constexpr short kSplineExtrapolate = 3;

// Fits tangents and arc lengths (s from node 0) to the node points; a node
// whose tangent is not zero keeps it as a prescribed direction. 1 for fewer
// than 2 or more than kSplineNodeLimit nodes and for equal neighbours
// (nothing is shown).
int SplineFit(CPoint7d* nodes, int n);

// Point, unit tangent and s = t at node parameter t. 1 when the routine
// refuses (a mode below 2 and t outside 0..n-1), and 1 with a zero tangent
// when the derivative vanishes.
int SplineEvaluate(const CPoint7d* nodes, int n, double t, CPoint7d& out, short mode = kSplineExtrapolate);

// Points of a spline for callers that step along it (drawing, sampling,
// scans): the span last used is kept as a cubic, so a step costs a few
// multiplications instead of a full evaluation. The same points as
// SplineEvaluate up to rounding; 1 only when the evaluation refuses (a mode
// below 2 and t outside 0..n-1, a parameter that is no number). The nodes
// must stay as they are while the walk is used.
class SplineWalk {
public:
    SplineWalk(const CPoint7d* nodes, int n, short mode = kSplineExtrapolate)
        : m_walker(nodes ? &nodes->x : nullptr, nodes ? n : 0, 7, mode) {}
    int Point(double t, CPoint3d& out)
    {
        double r[3];
        if (m_walker.Point(t + 1.0, r) != 0) return 1;
        out = CPoint3d(r[0], r[1], r[2]);
        return 0;
    }

private:
    NumCurveWalker m_walker;
};

// The node parameter at an arc length L from node 0, extrapolating linearly
// in the end spans; 1 ("BAD spline!\n p[0].s>0") when node 0's s is positive.
int SplineParamAtLength(const CPoint7d* nodes, int n, double L, double& t);
// SplineParamAtLength, then SplineEvaluate.
int SplineEvaluateAtLength(const CPoint7d* nodes, int n, double L, CPoint7d& out,
                           short mode = kSplineExtrapolate);

// Node parameter at an arc length counted from node i (reported failures:
// a start outside 0..n-2, a length past the end by more than 0.0003).
int SplineLengthToParam(const CPoint7d* nodes, int n, int i, double L, double& t);

// Node parameter of the spline point nearest to p, in 0..n-1: a coarse scan
// of ten samples a span plus the last node, then six refinements, all kept
// on the curve (nothing past the last node is sampled). 0 without nodes.
double SplineParamOfPoint(const CPoint7d* nodes, int n, const CPoint3d& p);

// Index of the node that t addresses when t is a whole number (within 1e-9),
// else -1.
int SplineNodeAtParam(double t, int n);

// Number of nodes of the closed spline that approximates a circle of radius
// r (0 taken as 10) to a tolerance (below 0.001 taken as 0.01): at least 17.
int SplineCircleNodeCount(double r, double tol);
// The nodes of that circle about the origin in the XY plane, with their
// exact tangents; the last node equals the first.
void SplineCircleNodes(double r, double tol, std::vector<CPoint7d>& nodes);

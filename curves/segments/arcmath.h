// Plane circle and arc arithmetic of the arc segment: angles about a centre,
// sweeps, sample counts, the span test, and the circle constructions (circle
// through three points, crossings with lines and circles, tangent points).
// Everything works on x and y; z of results is 0 unless said otherwise.
#pragma once

#include "geometry/point3d.h"

// Largest number of points an arc is sampled into (every caller's buffer).
inline constexpr int kArcMaxPoints = 1000;

// Angle of p about c in [0, 2*pi), measured from +x counter-clockwise. A p
// within 1e-6 of c gives pi/2. Never NaN: the cosine is clamped to [-1, 1].
double ArcAngleAbout(const CPoint3d& c, const CPoint3d& p);

// Sweep from angle aS to angle aE: 2*pi when fullCircle; otherwise the
// counter-clockwise difference d in [0, 2*pi), returned as d for sense 0 and
// as d - 2*pi (clockwise, negative) for sense 1.
double ArcSweep(double aS, double aE, int sense, bool fullCircle);

// Number of chords for a sweep of a circle of radius r with a chord
// tolerance: a tolerance above r is taken as r/2; the count is in 4..999.
// Never NaN or negative, whatever the tolerance (0, negative, tiny).
int ArcChordCount(double sweep, double r, double tol);

// Points of the arc from s around c by the given sense to e, in the plane:
// n + 1 points (5 to 1000) written to out, which holds kArcMaxPoints. The
// start s is turned about c; s and e closer than 0.01 give a full circle.
// 0 points for r <= 0.
int ArcPlanePoints(const CPoint3d& c, double r, const CPoint3d& s, const CPoint3d& e, int sense,
                   double tol, CPoint3d* out);

// Whether the angle aP lies in the span from aS to aE with the given sense
// (1 clockwise, 0 counter-clockwise); an angle within 1e-6 of an end counts.
int ArcAngleInSpan(double aS, double aE, double aP, int sense);

// Circle through three plane points; radius 0 (centre untouched) when they
// are collinear or two coincide.
double CircleThrough3Points(const CPoint3d& a, const CPoint3d& b, const CPoint3d& p, CPoint3d& centre);

// Crossings of the circle (c, r) with the unbounded line through a and b.
// Returns 0, 1 (touching, within 1e-9 relative) or 2; out holds two points.
// A degenerate line (a within 1e-6 of b) gives 0.
int CircleCrossLine(const CPoint3d& c, double r, const CPoint3d& a, const CPoint3d& b, CPoint3d* out);

// The same limited to the segment from a to b (with 1e-9 of slack).
int CircleCrossSegment(const CPoint3d& c, double r, const CPoint3d& a, const CPoint3d& b, CPoint3d* out);

// Crossings of two circles: 0, 1 (touching) or 2. Concentric circles give 0.
int CircleCrossCircle(const CPoint3d& c1, double r1, const CPoint3d& c2, double r2, CPoint3d* out);

// Points of the circle (c, r) where the tangents from p touch it: 2, or 0
// when p lies inside or on the circle.
int CircleTangentPoints(const CPoint3d& c, double r, const CPoint3d& p, CPoint3d* out);

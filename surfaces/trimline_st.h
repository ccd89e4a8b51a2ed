// Parameter-space operations on one trim line that the trimming code needs:
// segment queries in (s, t), crossings of a parameter-space segment with the
// line, break points and splitting at them, point removal and appending.
// They work on the points' stored (s, t), the surface's grid parameters.
#pragma once

#include "surfaces/surfrecords.h"
#include "surfaces/trimline.h"

#include <vector>

class CSurface;

// One crossing in parameter space: the crossed segment (from point index to
// index + 1) and the crossing's grid coordinates s, t; spare is not written.
struct SCrossST {
    int index = 0;
    double s = 0.0;
    double t = 0.0;
    double spare = 0.0;
};

namespace trimst {

// First segment whose (s, t) distance from the point is below tol; -1 when
// there is none.
int FindSegmentAt(const CTrimLine& line, double s, double t, double tol = 0.0003);
// Segment nearest to / farthest from (s, t); the first of equals; 0 without
// segments.
int NearestSegment(const CTrimLine& line, double s, double t);
int FarthestSegment(const CTrimLine& line, double s, double t);
// Extremes of s and t over the points (1e15, -1e15, ... without points).
void GetRangeST(const CTrimLine& line, double& smin, double& smax, double& tmin, double& tmax);

// Crossings of the segment from (s1, t1) to (s2, t2) with the line, compared
// in the surface's node parameter values and written back in grid
// coordinates; at most capacity records ("Too many POINT!" when more would
// follow). The count.
int CrossSegment(const CTrimLine& line, const CSurface& surface, double s1, double t1, double s2, double t2,
                 SCrossST* out, int capacity);

// Removes point i; with keepTwo a line of two points refuses (string 363).
int DeletePoint(CTrimLine& line, int i, int keepTwo);
// Removes the earlier of two consecutive points closer than distance.
int RemoveClosePoints(CTrimLine& line, double distance);
// Appends a surface point (its normal in the tangent slot); with reset and
// more than one point the spline data are recomputed.
int AppendPoint(CTrimLine& line, const SSurfacePoint& p, int reset);

// Node parameter of the curve point nearest to a 3D point.
double NearestParam(const CTrimLine& line, const CPoint3d& p);
// The curve at node parameter x (point and unit tangent); 0 or 1.
int CurvePoint(const CTrimLine& line, double x, CPoint3d& point, CPoint3d& tangent);

// Marks or inserts a break point (iz 2) at a surface point lying on the line.
int InsertBreak(CTrimLine& line, const SSurfacePoint& p);
// Cuts the line at its inner break points: it keeps its first part, the
// later parts longer than 0.01 are appended to out (last part first), which
// then owns them.
int SplitAtBreaks(CTrimLine& line, std::vector<CTrimLine*>& out);

}  // namespace trimst

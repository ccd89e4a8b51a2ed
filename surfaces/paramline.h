// Lines in the parameter space of surfaces: the crossing curve of two
// surfaces as a polyline of parameter pairs (CLineParams), one straight
// stretch of a trim line with its line equations (CLineSurface), and the
// parameter rectangle of a tessellation cell with its four edge lines.
#pragma once

#include "geometry/pointrecords.h"
#include "surfaces/trimline.h"

#include <vector>

class CSurface;
class CTrimLine;

// One point of a crossing curve: grid parameters on the first surface
// (s1, t1) and on the second (s2, t2), and a mark (2 a break point).
struct P2_ST {
    double s1 = 0.0;
    double t1 = 0.0;
    double s2 = 0.0;
    double t2 = 0.0;
    short mark = 0;
};
static_assert(sizeof(P2_ST) == 40);

class CLineParams;
using CLineParamsList = std::vector<CLineParams*>;

// Deletes every line of the list and empties it.
void DeleteLineParamsList(CLineParamsList& list);

class CLineParams {
public:
    CLineParams() = default;
    CLineParams(const CLineParams&) = delete;
    CLineParams& operator=(const CLineParams&) = delete;
    virtual ~CLineParams() = default;

    // n zeroed points; 1 (string 323) with no points when memory runs out.
    int Init(int n);
    // Keeps the first min(old, n) points; 0 releases them all.
    int Resize(int n);
    int GetCount() const { return static_cast<int>(m_p.size()); }
    // Point i; the first point (reported) for an index outside the line.
    P2_ST* GetPoint(int i);
    const P2_ST* GetPoint(int i) const { return const_cast<CLineParams*>(this)->GetPoint(i); }
    int CopyFrom(const CLineParams& other);
    // Exchanges the roles of the two surfaces in every point.
    void SwapSurfaces();
    int DeletePoint(int i);
    // The mean of points 0 and 1 (a copy of point 0 with fewer points).
    void MidOfFirstSegment(P2_ST& out) const;

    // Queries on the (s2, t2) polyline.
    int FindSegmentAtST(double s, double t) const;
    int NearestSegment(const P2_ST& point) const;
    // Inner points marked as breaks.
    int CountBreaks() const;
    // Crossings of the segment (s1, t1)-(s2, t2) with the (s2, t2) polyline,
    // in grid parameters; at most capacity records. The count.
    int CrossSegmentST(double s1, double t1, double s2, double t2, SCrossST* out, int capacity) const;

    // Marks or inserts the break point given by its (s2, t2); surface is the
    // one those parameters belong to, used to complete (s1, t1).
    int InsertBreak(const P2_ST& point, const CSurface& surface);
    // Drops the earlier of two consecutive points equal (within 0.00001) in
    // (s1, t1), then in (s2, t2).
    void RemoveDuplicates();
    // Inserts as breaks every crossing of the trim line (of the second
    // surface) with the polyline.
    int InsertTrimCrossings(const CTrimLine& trim, const CSurface& surface);
    // The same for every line of the list in turn (null entries skipped),
    // stopping at the first failure. A face with many cut-outs meets a new
    // line with only the few near it; the line's box and its freedom from
    // duplicates are then found once for all the others, not once each.
    int InsertTrimCrossings(const std::vector<CTrimLine*>& trims, const CSurface& surface);
    // Appends a new line of copies of points a .. b with cleared marks.
    int ExtractRange(CLineParamsList& array, int a, int b) const;
    // Cuts the polyline at its break points: it keeps the part up to the
    // first break, the later parts are appended last first.
    int SplitAtBreaks(CLineParamsList& array);

    std::vector<P2_ST> m_p;
};

// A straight stretch between two trim points with its line both in grid
// parameters and in the surface's node parameter values.
class CLineSurface {
public:
    CLineSurface() = default;
    virtual ~CLineSurface() = default;

    // 1 when the ends coincide (within 1e-6) in either system.
    int Set(const CSurface& surface, const CTrimPoint& P, const CTrimPoint& Q);

    double s1 = 0.0, t1 = 0.0, s2 = 0.0, t2 = 0.0;
    double S1 = 0.0, T1 = 0.0, S2 = 0.0, T2 = 0.0;
    double a = 0.0, b = 0.0, c = 0.0;     // a s + b t + c = 0 in grid parameters
    double A = 0.0, B = 0.0, C = 0.0;     // the same in node parameter values
    std::vector<CPoint3d> m_Buffer;
};

// A cell's rectangle in parameter space with its four edge lines: bottom,
// right, top, left (a, b, c each).
struct SCellRect {
    double smin = 0.0, smax = 0.0, tmin = 0.0, tmax = 0.0;
    double line[4][3] = {};
};

// Computes the four edge lines; the result is that of the left edge's line
// (1 when tmin and tmax coincide).
int UpdateCellRectLines(SCellRect& rect);

// CTrimLine: a curve lying on a surface, as an ordered list of fewer than
// 1024 points, each with its position, unit tangent, arc-length parameter and
// the surface's grid coordinates (s, t). Surfaces keep their border edges and
// their trim contours as trim lines; they own the lines they list.
#pragma once

#include "geometry/point7d.h"
#include "geometry/pointrecords.h"
#include "platform/object.h"

#include <cstdio>
#include <string>
#include <vector>

class CBoundBox;
class CCubSpline;
class CDrawDC;
class CLine;
class CObArray;
class COutLine;
class CPlane;
class CSelectPrim;
class CSpline;
class CStdioFile;
class CSurface;
class CSystemCoord;
class CView3d;
struct CViewProjection;
struct SSurfacePoint;

// One crossing of a parameter-space segment with a trim line: the trim
// line's segment (from point index to index + 1) and the grid (s, t).
struct SCrossST {
    int index = 0;
    double s = 0.0;
    double t = 0.0;
    double spare = 0.0;
};

// Every trim line's spline build and evaluation runs through one shared
// node table. Whoever fills and reads it holds this guard for the length of
// that use; finding the table in use already (re-entry, or a second thread)
// is a programming error and ends the program with a message, as the
// numeric routines do.
class CSplineTableGuard {
public:
    CSplineTableGuard();
    ~CSplineTableGuard();
    CSplineTableGuard(const CSplineTableGuard&) = delete;
    CSplineTableGuard& operator=(const CSplineTableGuard&) = delete;
};

class CTrimLine : public CObject {
    DECLARE_SERIAL(CTrimLine)
public:
    static constexpr int kMaxPoints = 1023;

    CTrimLine();
    explicit CTrimLine(int n);
    // The work table every spline call of a trim line goes through holds
    // this many nodes; a line with more points cannot be fitted or evaluated.
    static constexpr int kWorkTableSize = 1024;

    CTrimLine(const CTrimLine&) = delete;
    CTrimLine& operator=(const CTrimLine&) = delete;
    ~CTrimLine() override;

    // n zeroed points and every attribute 0; 1 (reported) when n is beyond
    // the limit or memory runs out, and the line is left without points.
    int Init(int n);
    // Keeps the first min(old, n) points; new points are zero records. With
    // check, a count beyond the limit is refused (reported, 1).
    int Resize(int n, int check);
    // Copies the points and the attributes (not the drawing outline).
    int Copy(const CTrimLine* src);

    int GetCount() const { return m_n; }
    // Point i; the first point for an index outside the line.
    CTrimPoint* GetNode(int i);
    const CTrimPoint* GetNode(int i) const;

    // Tangents and arc-length parameters through the points (a spline trim
    // line); a polyline trim line keeps its zeros. 0, or the build's status.
    int UpdateSpline();
    // Zeroes tangents and parameters, then UpdateSpline.
    int ResetSpline();
    // The p of the last point for a spline line, the sum of chords otherwise.
    double GetLength() const;
    // Arc length at node parameter x (0 at the first point, m_n - 1 at the
    // last): linear between the points' p, the last p beyond the end.
    double ParamToLength(double x) const;

    // ---- Editing ---------------------------------------------------------------
    // Appends a surface point (its normal goes into the tangent slot); with
    // reset, the spline data are recomputed once there are two points.
    int AppendPoint(const SSurfacePoint& point, int reset);
    // Removes point i; with keepTwo a two-point line refuses (reported).
    int DeletePoint(int i, int keepTwo);
    // Of two points closer than distance the later one survives.
    int RemoveClosePoints(double distance);
    // Reverses the point order and the tangents (p is left for an update).
    void Reverse();
    void ToggleDir() { m_dir = m_dir == 0 ? 1 : 0; }
    // The side trimming removes, from a 3D direction into that side at the
    // start of the line: 0 right, 1 left (seen along the line in (s, t)).
    int UpdateDirTrim(const CSurface& surface, const CPoint3d& direction);

    // ---- Evaluation --------------------------------------------------------------
    // Point and unit tangent at node parameter x (0 at the first point,
    // m_n - 1 at the last); code > 1 extrapolates beyond the ends. The
    // node's s receives x.
    int GetPoint(double x, CPoint7d& out, int code) const;
    int GetPointAtLength(double length, CPoint7d& out, int code) const;
    // The fitted nodes (point, tangent, arc length) of the line, valid until
    // the next spline call of any trim line; null when the line cannot be
    // fitted.
    const CPoint7d* GetSplineNodes();
    // New curves through the fitted nodes (the caller owns them).
    CSpline* MakeSpline();
    CCubSpline* MakeCubSpline();

    // ---- Parameter space -------------------------------------------------------
    int FindSegmentAtST(double s, double t) const;
    int NearestSegmentST(double s, double t) const;
    int FarthestSegmentST(double s, double t) const;
    void GetRangeST(double& smin, double& smax, double& tmin, double& tmax) const;
    // Crossings of the grid segment (s1, t1)-(s2, t2) with the line, compared
    // in the surface's natural parameters; at most capacity records.
    int CrossSegmentST(const CSurface& surface, double s1, double t1, double s2, double t2, SCrossST* out,
                       int capacity) const;

    // ---- 3D queries ----------------------------------------------------------------
    int HasSameEnds(const CTrimLine* other) const;
    int IsClosed() const;
    int NearestPointIndex(const CPoint3d& point) const;
    double NearestPoint(const CPoint3d& point, int& index) const;
    double NearestParam(const CPoint3d& point) const;
    double RefineNearestParam(const CPoint3d& point, double h, double x0) const;

    // ---- Break points ------------------------------------------------------------
    int InsertBreak(const SSurfacePoint& point);
    // Cuts the line at its inner break points: this line keeps the part up
    // to the first, the others are appended to the array (last part first),
    // which then owns them.
    int SplitAtBreaks(CObArray& parts);
    int SplitAtBreaks(std::vector<CTrimLine*>& parts);

    // ---- Planes ------------------------------------------------------------------------
    double FindPlaneCrossing(double x, double h, const CPlane& plane, CPoint7d& out) const;
    int PlaneCrossingPoint(const CSurface& surface, double x, double h, const CPlane& plane, CTrimPoint& out,
                           double& param) const;
    // Appends the crossings' positions to the caller's C-heap list.
    int PlaneCrossings(const CPlane& plane, CPoint3d*& list) const;
    // Keeps the part of the line on the control point's side of the plane.
    int CutByPlane(const CSurface& surface, const CPlane& plane, const CPoint3d& control);

    // ---- Re-projection and re-sampling ----------------------------------------------
    // This line becomes the source re-projected onto the surface, one point
    // per outline sample; refused (1) when that would pass the work table.
    int ProjectCopy(const CSurface& surface, const CTrimLine* source, double tolerance);
    int MatchPoints(const CSurface& surface, const CTrimLine& example);

    // ---- Outline, extrema, drawing and picking ---------------------------------------
    int CountDeviations(int i, double tolerance, double h, int& count) const;
    // withExtrema false leaves the extrema list empty: a working copy that
    // is never drawn or picked has no use for them, and finding them costs
    // a tangent search per span.
    int BuildOutline(double tolerance, bool withExtrema = true);
    // A new polyline through the points and the samples of every span, with
    // collinear inner points removed; null on failure.
    CLine* ToPolyline(double tolerance);
    int WriteDXF(std::string& out, int layer, const char* lineType, double width);
    int WriteDXF(CStdioFile* file, int layer, const char* lineType, double width);
    int FindTangentZeroX(double x, double h, CPoint7d& out) const;
    int FindTangentZeroY(double x, double h, CPoint7d& out) const;
    int FindTangentZeroZ(double x, double h, CPoint7d& out) const;
    int FindExtremaX(std::vector<CPoint7d>& out) const;
    int FindExtremaY(std::vector<CPoint7d>& out) const;
    int FindExtremaZ(std::vector<CPoint7d>& out) const;
    int UpdateExtrema();
    const COutLine* GetOutline() const { return m_outline; }
    const std::vector<CPoint7d>& GetExtrema() const { return m_extrema; }

    void Draw3D(const CView3d* view, COLORREF colour, int highlighted);
    void Draw3DPlain(COLORREF colour, int highlighted);
    void Draw2D(COLORREF colour, CDrawDC* dc, double ox, double oy, double kx, double ky);
    double DistanceXY(const CPoint3d& point);
    double DistanceInView(const CPoint3d& cursor, const CView3d* view);
    double DistanceInView(const CPoint3d& cursor, const CViewProjection& view, double pixelSize);
    double DistanceInDraftView(const CPoint3d& point, const CSystemCoord& model, const CSystemCoord& sheet,
                               const CPoint3d& offset, double scale);
    int GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box);
    // A picked point (Kind 2, point SubIndex) or extremum (any other Kind).
    virtual int GetPrimPoint(const CSelectPrim& prim, CPoint3d& out) const;
    virtual int HasPointInBox(const CPoint3d& a, const CPoint3d& b) const;
    virtual int HasPointInRect(const CPoint3d& a, const CPoint3d& b, const CViewProjection& view) const;
    // The nearer end (or, with knots shown, extremum) to a point in the
    // view's axes; its distance, 1e15 for none.
    double PickEndInView(const CPoint3d& point, const CView3d* view, CSelectPrim& prim) const;
    double PickEndInView(const CPoint3d& point, const CViewProjection& view, bool showKnots,
                         CSelectPrim& prim) const;
    double PickEndInDraftView(const CPoint3d& point, const CSystemCoord& model, const CSystemCoord& sheet,
                              const CPoint3d& offset, double scale, int& index) const;

    // ---- Transforms ----------------------------------------------------------------
    void Move(const CPoint3d& dir, double dist);
    void MirrorZ();
    void Scale(const CPoint3d& centre, double kx, double ky, double kz);
    void ToWorldAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    void ToLocalAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);

    void Serialize(CArchive& ar) override;
    // Writes the listing to file, or appends it to the debug dump file.
    int Dump(std::FILE* file) const;

    CTrimPoint* m_p = nullptr;
    int m_n = 0;
    short m_type = 0;      // 0 spline through the points, 1 polyline
    int ID = 0;
    short izl = 0;         // builders' mark word
    unsigned char m_dir = 0;  // side trimming removes: 0 right, 1 left, 2 unknown
    short m_trimNo = 0;
    short m_reserved1 = 0;
    short m_reserved2 = 0;
    COutLine* m_outline = nullptr;
    unsigned char m_outlineValid = 0;
    std::vector<CPoint7d> m_extrema;

private:
    // The outline rebuilt with the tolerance when it is stale; false when
    // there is none to use.
    bool EnsureOutline(double tolerance);
    int FindTangentZero(int axis, double x, double h, CPoint7d& out) const;
    int FindExtrema(int axis, std::vector<CPoint7d>& out) const;
    // The start, middle and end of a span, as the search for extrema samples
    // them; state 0 not yet worked out, 1 done, 2 the curve failed there.
    struct SpanSamples {
        CPoint7d a, m, e;
        int state = 0;
    };
    const SpanSamples* SampleSpan(int b, std::vector<SpanSamples>& cache) const;
    int FindExtrema(int axis, std::vector<CPoint7d>& out, std::vector<SpanSamples>& cache) const;
    // The step at which the span from point i keeps within the tolerance.
    int SpanStep(int i, double tolerance, double& h) const;
};

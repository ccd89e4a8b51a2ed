// CCubSpline: the cubic spline figure (type 5), an interpolating cubic spline
// through 2 to 1023 nodes. Each node keeps its point, its unit tangent and
// s, the arc length from node 0; a refit recomputes tangents and lengths
// from the points. A point of the spline is addressed by the node parameter
// t: 0 at node 0, n - 1 at the last node, the fraction inside a span.
//
// Its record is the curve record, the node count (DWORD), the nodes as raw
// (x, y, z, tx, ty, tz, s) doubles and a reserved WORD 0.
#pragma once

#include "curves/figures/contour.h"
#include "geometry/pointrecords.h"

#include <string>
#include <vector>

class CLine;

class CCubSpline : public CContour {
    DECLARE_SERIAL(CCubSpline)
public:
    static constexpr COLORREF kDefaultColor = 0xB066E5;
    // Node counts are below this.
    static constexpr int kMaxNodes = 1024;

    CCubSpline();
    // Through the points, fitted; empty for a null array or a refused count.
    CCubSpline(const CPoint3d* points, int n);
    CCubSpline(const CCubSpline& src);
    // The n nodes copied whole (points, tangents, lengths), no refit; empty
    // for a null array or a refused count.
    CCubSpline(const CPoint7d* nodes, int n);
    // A closed spline approximating the circle about the centre in a plane
    // parallel to XY (radius 0 taken as 10, tolerance below 0.001 as 0.01).
    CCubSpline(const CPoint3d& centre, double radius, double tolerance);
    CCubSpline& operator=(const CCubSpline&) = delete;
    ~CCubSpline() override;

    // n zeroed nodes; 1 (message) for n >= 1024 or no memory.
    int InitPoints(int n);
    // 2 .. 1023 nodes, the first ones kept; 1 (message, unchanged) otherwise.
    int ResizePoints(int n);
    // One more node at the end; refit when asked. 1 when it cannot grow or
    // the refit fails.
    int AddPoint(const CPoint3d& p, bool refit);
    // Tangents and lengths from the points (their tangents cleared first),
    // and from preset tangents; 1 when the fit fails (coincident
    // neighbours) or there are no nodes.
    int RebuildFromPoints();
    int Rebuild();
    // The point at node parameter t (0 .. n - 1); 1 when it cannot be
    // evaluated.
    int EvaluateAt(double t, CPoint3d& out) const;
    // The point and its derivative along t.
    int EvaluateWithTangent(double t, CPoint3d& out, CPoint3d& tangent) const;
    // A new figure of nodes k .. n - 1; this one keeps 0 .. k. Null (and a
    // message) for an end node or a bad index.
    CCubSpline* SplitAtNode(int k);
    // ---- Node editing (0 done, 1 refused with a message) -------------------------
    // The nodes' points (tangents dropped), refitted.
    int SetPoints(const CPoint7d* nodes, int n);
    // The node goes after node i (-1: before node 0); close nodes are merged
    // and the spline refits.
    int insert_Point(int i, const CPoint7d& node);
    // The spline's own point at t (0 .. n - 1) becomes a node.
    int InsertPointAt(double t);
    int InsertPointNear(const CPoint3d& p);
    // Never leaves fewer than 2 nodes.
    int DeletePoint(int i);
    // Neighbouring nodes closer than the tolerance become one.
    int RemoveClosePoints(double tolerance);
    double ParamOfNearestPoint(const CPoint3d& p) const;
    int NearestNodeIndex(const CPoint3d& p) const;

    // ---- Operations with planes and other splines ------------------------------
    // Keeps the part on the control point's side of the plane
    // a x + b y + c z + d = 0; 1 (message, unchanged) when refused.
    int TrimByPlane(double a, double b, double c, double d, const CPoint3d& control);
    // Appends the other spline at a common end (either figure may be
    // reversed to meet it): 0 joined, 1 refused, 2 no common end.
    int JoinSpline(CFigure* other, double tolerance);
    // Appends the other spline's nodes after its first one, which is taken
    // to be this one's last; the joint tangents must be parallel.
    int AppendTangent(const CCubSpline* other, double tolerance);
    // The crossing of the two splines as node parameters counted from 1;
    // 0 found, 1 not found.
    int IntersectSpline(const CCubSpline* other, double& t1, double& t2) const;
    // Node parameter of the curve point nearest to the cursor on screen.
    double PickParamInView(CView3d* view, const CPoint3d& cursor, double& distance) const;
    // The extreme points shown with the figure (refreshed after a change).
    const std::vector<CPoint7d>& Extrema();

    int NodeCount() const { return m_n; }
    const CPoint7d* Nodes() const { return m_p; }
    // The DXF polyline of the approximation (empty for a hidden figure).
    int WriteDXFText(std::string& out);

    // ---- Figure operations ---------------------------------------------------
    void Serialize(CArchive& ar) override;
    CFigure* Clone(BOOL keepId) override;
    void Draw2D(CView2d* view, CDC* dc, double x0, double y0, double k, double k2) override;
    void Draw3D(CView3d* view) override;
    int CopyFrom(const CFigure* src) override;
    void GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    void GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    double DistanceXY(const CPoint3d& p) override;
    double DistanceInView(const CPoint3d& p, CView3d* view) override;
    void GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box) override;
    BOOL IntersectsBox(const CPoint3d& a, const CPoint3d& b) override;
    BOOL IsInsideRect(const CPoint3d& a, const CPoint3d& b, CView3d* view) override;
    void Move(const CPoint3d& dir, double t) override;
    void MoveTo(const CPoint3d& from, const CPoint3d& to) override;
    void Scale(const CPoint3d& c, double kx, double ky, double kz) override;
    void MirrorLocalZ() override;
    void WriteInfo(CString title, std::FILE* file) override;
    void WriteHeader(std::FILE* file) override;
    int WriteDXF(CDxfFile* file) override;
    double PickPoint(const CPoint3d& p, CSelectPrim* prim) override;
    double PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override;
    int GetPoint(const CSelectPrim* prim, CPoint3d& out) override;
    BOOL IsEmpty() override { return m_n < 2; }
    int MoveKnot(const CSelectPrim* prim, const CPoint3d& p, CView3d* view) override;
    // Every node inside the view rectangle as a knot (kind 30, node index),
    // appended unless listed already.
    void CollectKnotsInRect(const CPoint3d& a, const CPoint3d& b, CView3d* view, CArray<CSelectPrim>* out) override;
    double GetLength() override;
    CLine* Approximate(double tolerance) override;
    // Node order reversed, tangents turned round, refitted.
    void Reverse();

    // ---- Curve operations ----------------------------------------------------
    int GetPointCount() override { return m_n; }
    CPoint3d* GetPoint(int index) override;
    CPoint3d* GetLastPoint() override { return m_n > 0 ? &m_p[m_n - 1] : nullptr; }
    int IsClosed() override;
    int Crossing(CContour* other, CPoint3d*& points) override;
    int PlaneSection(const CPlane& plane, CPoint3d*& points) override;
    // The part after the crossing with the other contour nearest to p; this
    // figure keeps the part before it.
    CFigure* CutAtNearestCrossing(CContour* other, const CPoint3d& p) override;
    // The approximation cut by the contours into polyline figures; the
    // spline is emptied when it is cut.
    CFigure** SplitByContours(CContour* const* contours, int count, int& outCount) override;
    // The start or end moved on along its tangent by the distance.
    void ExtendBy(double distance, int atEnd) override;
    // Where the x (y, z) component of the tangent changes sign.
    int FindExtremaX(CArray<CPoint7d>* out) override { return FindExtrema(0, out); }
    int FindExtremaY(CArray<CPoint7d>* out) override { return FindExtrema(1, out); }
    int FindExtremaZ(CArray<CPoint7d>* out) override { return FindExtrema(2, out); }
    using CContour::GetPoint;

private:
    int FindExtrema(int axis, CArray<CPoint7d>* out) const;
    // The samples of the spline at the chord tolerance, nodes included.
    bool Sample(double tol, std::vector<CPoint3d>& out) const;
    void FreePoints();
    double PlaneValue(double a, double b, double c, double d, double t, CPoint7d* at) const;
    int RefinePlaneCrossing(double a, double b, double c, double d, double t, double h, CPoint7d& out) const;
    void InvalidateExtrema() { m_ExtremaValid = false; }

    CPoint7d* m_p = nullptr;
    int m_n = 0;
    WORD m_Reserved = 0;
    bool m_KnotsShown = false;
    std::vector<CPoint7d> m_Extrema;
    bool m_ExtremaValid = false;
};

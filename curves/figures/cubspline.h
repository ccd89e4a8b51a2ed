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
    double GetLength() override;
    CLine* Approximate(double tolerance) override;

    // ---- Curve operations ----------------------------------------------------
    int GetPointCount() override { return m_n; }
    CPoint3d* GetPoint(int index) override;
    CPoint3d* GetLastPoint() override { return m_n > 0 ? &m_p[m_n - 1] : nullptr; }
    int IsClosed() override;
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

    CPoint7d* m_p = nullptr;
    int m_n = 0;
    WORD m_Reserved = 0;
    bool m_KnotsShown = false;
};

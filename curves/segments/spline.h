// CSpline: the interpolating cubic spline segment of a composite curve, and
// the common spline carrier other curves convert themselves to. Nodes carry
// the point, the unit tangent and s, the arc length from node 0; a point of
// the spline is addressed by the node parameter (whole part: the span, the
// fraction: the place inside it).
//
// The point records of the base follow the nodes: their x, y, z are the node
// points after every refit, their s, t the 2D copy (the owner's plane, or the
// node's own x, y after an edit).
#pragma once

#include "curves/segments/linkline.h"
#include "geometry/point7d.h"

class CFillet;
class COutLine;

// Turns a spline right-handedly by the angle about the line from p1 to p2
// (nothing for a zero angle or coincident points); no refit.
void RotateAboutAxis(CLinkLine& object, const CPoint3d& p1, const CPoint3d& p2, double angle);

class CSpline : public CLinkLine {
    DECLARE_SERIAL(CSpline)

public:
    CPoint7d* m_p7 = nullptr;  // the nodes (C heap)
    int m_n7 = 0;
    COutLine* m_OutLine = nullptr;  // drawing polyline, sampled lazily
    BYTE m_OutLineValid = 0;

    CSpline();
    explicit CSpline(int n);
    CSpline(const CPoint3d* pts, int n);
    CSpline(const CPoint7d* nodes, int n);
    CSpline(const CSpline& other);
    // A closed spline approximating the circle about centre in a plane
    // parallel to XY (radius 0 taken as 10, tolerance below 0.001 as 0.01).
    CSpline(const CPoint3d& centre, double radius, double tolerance);
    // A closed nine-node spline approximating the circle of the radius
    // about the node's point, in the plane perpendicular to its tangent.
    CSpline(const CPoint7d& node, double radius);
    ~CSpline() override;

    // id, n, n nodes of seven doubles, colour, fillet1, fillet2, n point
    // records (read only from format 2 on).
    void Serialize(CArchive& ar) override;

    // ---- Nodes ---------------------------------------------------------------
    // n zeroed nodes and records; 1 ("Number of Point >1024") for 1024 or
    // more, 1 (memory message) when allocation fails.
    int Init(int n) override;
    // Reallocates nodes and records to n, keeping the common part; growth to
    // 1024 or more nodes is refused like Init.
    int Resize(int n);
    const CPoint7d* GetNode(int i) const { return (i >= 0 && i < m_n7) ? &m_p7[i] : (m_n7 ? &m_p7[0] : nullptr); }

    // ---- Fitting and evaluation -------------------------------------------------
    // Refits tangents (non-zero ones are kept) and arc lengths; 1 when the
    // fit fails (reported).
    int Rebuild() override;
    int RebuildFromPoints();
    using CLinkLine::EvaluateAt;
    int EvaluateAt(double t, CPoint7d& out, short mode = 3) const;
    int EvaluateAt(double u, CPoint3d& out) const override;
    int EvaluateAtLength(double L, CPoint7d& out, short mode = 3) const;
    int parametrL_to_s(int i, double L, double& t) const;

    // ---- Editing -------------------------------------------------------------------
    int insert_Point(int i, const CPoint7d& node);
    // The spline's own point at node parameter t inserted as a node; a
    // whole-number t names an existing node and inserts nothing.
    int InsertPointAt(double t);
    int DeletePoint(int i);
    int RemoveClosePoints(double tol);
    CSpline* SplitAtNode(int k);
    int Extend(double dist, int atEnd, BYTE addNode);
    int Append(const CSpline* other);
    int JoinSpline(CSpline* other, double tol);
    int MatchParameters(const CSpline* example);
    int ResampleLike(const CSpline* example);
    int InterpolateBetween(const CSpline* a, const CSpline* b, double x);

    // ---- Sampling -------------------------------------------------------------------
    int UpdateOutLine(double tol);
    int CountDeviations(int i, double tol, double h, int& count) const;
    CLine* ApproximateSpans(double tol) const;

    // ---- Overrides --------------------------------------------------------------------
    CLinkLine* Clone() const override;
    int GetType() const override;
    int GetPointCount() const override;
    void PointsFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    void PointsToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    void Move(const CPoint3d& dir, double dist) override;
    void Scale(const CPoint3d& c, double kx, double ky, double kz) override;
    void MirrorLocalZ() override;
    void AppendInfo(CFile* buffer) override;
    void GetBoundBoxCS(const CPoint3d& A, const CPoint3d& B, const CPoint3d& C, CBoundBox& box) const override;
    double NearestPoint(const CPoint3d& p, int& index) const override;
    int CopyPoint(int i, CPoint3d& out) const override;
    int IntersectsBox(const CPoint3d& a, const CPoint3d& b) const override;
    double DistanceInView(const CPoint3d& cursor, const CViewProjection& view) const override;
    // Every node while the view shows knots, otherwise only the two ends.
    double PickPointInView(const CPoint3d& cursor, const CViewProjection& view, int& index) const override;
    void Draw2D(CDrawDC* dc, double dx, double dy, double kx, double ky) const override;
    void Draw3D(CView3d* view) const override;
    int GetMidPoint(CPoint3d& out) const override;
    CLine* Approximate(double tolerance) const override;
    double GetLength() const override;
    int SetPoint(int i, const CPoint3d& p, int propagate = 0) override;
    int SetEndPoint(const CPoint3d& p, int propagate = 0) override;
    int SetStartPoint(const CPoint3d& p) override;
    int GetStartDirection(CPoint3d& out) const override;
    int GetEndDirection(CPoint3d& out) const override;
    int RemoveEndFillet(CLinkOwner* owner) override;
    int Cross(CLinkLine* other, CPoint3d** out) override;
    int CrossLine2D(const LINE_2P& segment, CPoint3d** out) override;
    // Crossings with a fillet arc, inside its sweep (and an arc's own span).
    int CrossFillet(const CFillet& fillet, CPoint3d** out) override;
    int IntersectLine2D(const LINE_2P& line, CPoint3d& out, CPoint3d& out2) override;
    int PlaneSection(const CPlane& plane, CPoint3d** out) override;
    void Reverse() override;
    int Offset(double d) override;
    double ParamOfPoint(const CPoint3d& p) const override;
    int PointAtFraction(double f, CPoint3d& out) const override;
    int PointAtLength(double length, CPoint3d& out) const override;
    int ExtendStartToBoundary(CFigure* contour, const CPoint3d& p) override;
    int ExtendEndToBoundary(CFigure* contour, const CPoint3d& p) override;
    CLinkLine* SplitAt(const CPoint3d& p) override;
    int JoinTo(CLinkLine* next) override;
    int JoinToLast() override;
    int JoinPrevious(CLinkLine* prev) override;
    int MakeFillet(CLinkLine* next, CFillet& fillet, double r) override;
    int ToOwnerCS() override;
    void From2D() override;
    CLinkLine* ToSpline() const override;
    int IsStraight() const override;

private:
    void FreeNodes();
    // Record x, y, z from the node points.
    void SyncRecords();
    double PlaneValue(const CPlane& plane, double t, CPoint3d* at) const;
};

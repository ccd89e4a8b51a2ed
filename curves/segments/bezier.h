// CBezierSpline: the cubic Bezier segment of a composite plane curve. Its
// four records are the control points: 0 the start, 1 the start's handle, 2
// the end's handle, 3 the end. It is evaluated directly from them; lengths,
// crossings and drawing run on a polyline sampled at parameter steps that a
// chord tolerance decides. Where the owner rounds an end with a fillet the
// samples start or end at the fillet's tangent point.
#pragma once

#include "curves/segments/linkline.h"

#include <vector>

class CSpline;

class CBezierSpline : public CLinkLine {
    DECLARE_SERIAL(CBezierSpline)

public:
    CBezierSpline();
    CBezierSpline(const CPoint3d& p0, const CPoint3d& p1, const CPoint3d& p2, const CPoint3d& p3);
    CBezierSpline(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4);
    CBezierSpline(const CBezierSpline& other);
    ~CBezierSpline() override = default;

    // The base record; a loaded record must hold four points.
    void Serialize(CArchive& ar) override;

    // ---- Own operations -----------------------------------------------------
    void PointAndTangent(double t, CPoint3d& point, CPoint3d& tangent) const;
    // The whole curve (no trimming) at a chord tolerance.
    CLine* ApproximateWhole(double tol) const;
    double RefineParam(const CPoint3d& q, double w, double b) const;
    // Turns the neighbouring Bezier's handle at the shared node onto the
    // line of this one's (side 1 the next segment, 0 the previous).
    int SmoothWithBezier(int side);
    CSpline* ToSplineWhole() const;
    // The owner-trimmed parameter range.
    void TrimmedRange(double& t0, double& t1) const;
    // Control points as plain points.
    void Controls(CPoint3d* P) const;

    // ---- Overrides ---------------------------------------------------------------
    CLinkLine* Clone() const override;
    // A copy: the curve is already a Bezier, its handles are kept.
    CLinkLine* ToBezier() const override;
    int GetType() const override;
    void AppendInfo(CFile* buffer) override;
    int PointAtFraction(double t, CPoint3d& out) const override;
    int EvaluateAt(double u, CPoint3d& out) const override;
    void Draw2D(CDrawDC* dc, double dx, double dy, double kx, double ky) const override;
    void Draw3D(CView3d* view) const override;
    int GetMidPoint(CPoint3d& out) const override;
    CLine* Approximate(double tolerance) const override;
    double GetLength() const override;
    int SetPoint(int i, const CPoint3d& p, int propagate = 0) override;
    int SetEndPoint(const CPoint3d& p, int propagate = 0) override;
    int SetStartPoint(const CPoint3d& p) override;
    // Fillet with the next segment (straight, arc or Bezier).
    int MakeFillet(CLinkLine* next, CFillet& fillet, double r) override;
    int MakeFilletWithArc(CLinkLine* arc, CFillet& fillet, double r) override;
    int MakeFilletWithNextBezier(CLinkLine* next, CFillet& fillet, double r);
    int GetStartDirection(CPoint3d& out) const override;
    int GetEndDirection(CPoint3d& out) const override;
    int Cross(CLinkLine* other, CPoint3d** out) override;
    int CrossLine2D(const LINE_2P& segment, CPoint3d** out) override;
    int CrossCircle(const CPoint3d& centre, double radius, CPoint3d** out) override;
    int CrossArc(CLinkLine* arc, CPoint3d** out) override;
    // Crossings with a fillet arc, inside its sweep (and an arc's own span).
    int CrossFillet(const CFillet& fillet, CPoint3d** out) override;
    int IntersectLine2D(const LINE_2P& line, CPoint3d& out, CPoint3d& out2) override;
    int PlaneSection(const CPlane& plane, CPoint3d** out) override;
    double DistanceToXY(double x, double y) const override;
    double DistanceXY(const CPoint3d& p) const override;
    double PickPointInView(const CPoint3d& cursor, const CViewProjection& view, int& index) const override;
    double DistanceInView(const CPoint3d& cursor, const CViewProjection& view) const override;
    int Offset(double d) override;
    double ParamOfPoint(const CPoint3d& p) const override;
    int PointAtLength(double length, CPoint3d& out) const override;
    int ExtendStartToBoundary(CFigure* contour, const CPoint3d& p) override;
    int ExtendEndToBoundary(CFigure* contour, const CPoint3d& p) override;
    CLinkLine* SplitAt(const CPoint3d& p) override;
    int JoinTo(CLinkLine* next) override;
    int JoinToLast() override;
    CLinkLine* ToSpline() const override;
    int LinkToNext(const CSystemCoord* cs) override;
    int MakeTangentToPrev(int end, int side) override;
    // The node (0 the start, else the end) made smooth by moving this
    // segment's handle onto the neighbour's tangent, with a new smooth-node
    // constraint that keeps it so.
    CLinkConstraint* MakeTangentToPrevArc(const CSelectPrim& prim) override;
    int CheckTangency(int side) const override;
    int IsStraight() const override;
    void ReshapeThroughPoint(int i, const CPoint3d& p) override;
    int LinkHook106(const CPoint3d& from, const CPoint3d& to) override;

private:
    void RefreshPlaneCopies();
    // Whether the owner holds a smooth or tangency constraint on the node
    // (0 the start, 1 the end).
    bool NodeIsSmooth(int end) const;
    // Samples of the trimmed range at the step a tolerance gives.
    void SampleTrimmed(double start, double smallest, double tol, std::vector<CPoint3d>& out) const;
};

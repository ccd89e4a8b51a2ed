// CArc: the circular-arc segment of a composite plane curve. Records: 0 the
// start, 1 the centre, 2 the end. The arc runs from the start about the
// centre in its sense of rotation (1 clockwise, 0 counter-clockwise, seen in
// the owner's plane) to the end. Its points are generated in the owner's
// plane between the owner-trimmed ends; a free arc keeps its record but
// generates no points.
#pragma once

#include "curves/segments/linkline.h"
#include "geometry/systemcoord.h"

// What a dragged middle grip of a segment calls: the segment the reference
// names (in the sketch figure under it) is reshaped through its moved
// middle; then the chained callback, if any.
BYTE SegmentMiddleGripMoved(CSelectPrim& prim, const CPoint3d& dir, double dist);
// The same for the arc's end knots: the sketch's knot is moved.
BYTE ArcKnotGripMoved(CSelectPrim& prim, const CPoint3d& dir, double dist);

class CCubSpline;

class CArc : public CLinkLine {
    DECLARE_SERIAL(CArc)

public:
    DWORD m_Sense = 1;
    double m_Radius = 0.0;
    CSystemCoord m_Plane;
    CPoint3d m_RefPoint;  // remembered across a transform of the owner; never stored

    CArc();
    // Radius = |start - centre|; the end is put on the circle in the
    // direction of the given end point.
    CArc(const CPoint3d& centre, const CPoint3d& start, const CPoint3d& end);
    CArc(double xs, double ys, double xc, double yc, double xe, double ye);
    CArc(const CArc& other);
    ~CArc() override = default;

    // The base record, then sense, radius and the plane (origin, X, Y, Z).
    void Serialize(CArchive& ar) override;

    // ---- Own operations ----------------------------------------------------
    // Points between the owner-trimmed ends into a buffer of kArcMaxPoints;
    // the count (0 without owner or with radius 0).
    int ApproximatePoints(double tol, CPoint3d* buffer) const;
    int IsAngleInSpan(const CPoint3d& p) const;
    // Centre +R y, +R x, -R y, -R x (all the centre when the arc is not in
    // the plane z = 0).
    void GetQuadrantPoints(CPoint3d* out) const;
    int SetRadius(double r);
    int AddToRadius(double d);
    DWORD ToggleDirection();
    int CrossPolyline(const CLine* line, CPoint3d** out);
    int SnapPointToCrossing(int k, const LINE_2P& locus);
    bool HasRadiusConstraint() const;
    int CheckArcNeighbourTangency(int k) const;
    // The centre as s, t of its record (z 0).
    CPoint3d PlaneCentre() const;

    // ---- Overrides ---------------------------------------------------------
    CLinkLine* Clone() const override;
    // The cubic Bezier closest to the arc: handles along the end tangents,
    // 4/3 tan(sweep / 4) R long (not the chord a straight segment gives).
    CLinkLine* ToBezier() const override;
    int GetType() const override;
    void PointsFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    void PointsToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    void Move(const CPoint3d& dir, double dist) override;
    void MoveTo(const CPoint3d& a, const CPoint3d& b) override;
    void Scale(const CPoint3d& c, double kx, double ky, double kz) override;
    void MirrorLocalZ() override;
    void MirrorLocalZFlip() override;
    void AppendInfo(CFile* buffer) override;
    void GetBoundBoxCS(const CPoint3d& A, const CPoint3d& B, const CPoint3d& C, CBoundBox& box) const override;
    // The box of the drawn points in world axes (the centre is not part of
    // the curve, the bulge is).
    void GetBoundBox(CBoundBox& box) const override;
    int PointAtFraction(double f, CPoint3d& out) const override;
    int CopyPoint(int i, CPoint3d& out) const override;
    double DistanceXY(const CPoint3d& p) const override;
    void Draw2D(CDrawDC* dc, double dx, double dy, double kx, double ky) const override;
    void Draw3D(CView3d* view) const override;
    CLine* Approximate(double tolerance) const override;
    double GetLength() const override;
    int SetPoint(int i, const CPoint3d& p, int propagate = 0) override;
    int SetEndPoint(const CPoint3d& p, int propagate = 0) override;
    int GetStartDirection(CPoint3d& out) const override;
    int GetEndDirection(CPoint3d& out) const override;
    int Cross(CLinkLine* other, CPoint3d** out) override;
    int CrossLine2D(const LINE_2P& segment, CPoint3d** out) override;
    int CrossLineRecord(const LINE_2P& line, CPoint3d** out) override;
    int CrossCircle(const CPoint3d& centre, double radius, CPoint3d** out) override;
    int CrossArc(CLinkLine* arc, CPoint3d** out) override;
    // Crossings with a fillet arc, inside its sweep (and an arc's own span).
    int CrossFillet(const CFillet& fillet, CPoint3d** out) override;
    int IntersectLine2D(const LINE_2P& line, CPoint3d& out, CPoint3d& out2) override;
    double DistanceToXY(double x, double y) const override;
    void Reverse() override;
    int Offset(double d) override;
    int ProjectPoint(const CPoint3d& p, CPoint3d& out) const override;
    double ParamOfPoint(const CPoint3d& p) const override;
    int PointAtLength(double length, CPoint3d& out) const override;
    CLinkLine* SplitAt(const CPoint3d& p) override;
    int JoinTo(CLinkLine* next) override;
    int JoinToLast() override;
    int JoinToArc(CLinkLine* arc) override;
    int JoinToArcStart(CLinkLine* arc) override;
    CLinkLine* ToSpline() const override;
    // A new spline figure through the arc's spline; null (reported) when
    // it cannot be made.
    CCubSpline* ToCubSpline() const;
    int IsAnchorRef(const CSelectPrim& prim) const override;
    int CheckTangency(int side) const override;
    void ExtendBy(double d, int atEnd) override;
    int IsStraight() const override;
    void AfterOwnerTransform() override;
    void BeforeOwnerTransform() override;
    void ReshapeThroughPoint(int i, const CPoint3d& p) override;
    int LinkHook106(const CPoint3d& from, const CPoint3d& to) override;
    double GetRadius() const override;
    int ChangeRadius(double dr) override;
    // After the records were given through the base: the radius from the
    // centre to the start, and the plane copies. The sense is kept.
    int Rebuild() override;
    int PlaneSection(const CPlane& plane, CPoint3d** out) override;
    double PickPointProbe(const CPoint3d& probe, const CSystemCoord& A, const CSystemCoord& B,
                          const CPoint3d& shift, double scale, int& index) const override;
    double PickPointInView(const CPoint3d& cursor, const CViewProjection& view, int& index) const override;
    double DistanceProbe(const CPoint3d& probe, const CSystemCoord& A, const CSystemCoord& B, const CPoint3d& shift,
                         double scale) const override;
    double DistanceInView(const CPoint3d& cursor, const CViewProjection& view) const override;

    // ---- Solving, tangency and fillets in a sketch -----------------------------
    int LinkToNext(const CSystemCoord* cs) override;
    int LinkToNextLine(const CSystemCoord* cs) override;
    // Point k (0 or 2) onto a tangent point from the neighbour's far point
    // (choice 0 the first, else the second candidate).
    int MakeTangentToPrev(int k, int choice) override;
    CLinkConstraint* MakeTangentToPrevArc(const CSelectPrim& prim) override;
    CLinkConstraint* AddTangentConstraint() override;
    int ApplyDoubleTangency(int first, int second, int third) override;
    int CheckDoubleTangency() const override;
    int MakeFillet(CLinkLine* next, CFillet& fillet, double r) override;
    int MakeFilletWithArc(CLinkLine* arc, CFillet& fillet, double r) override;

    int MakeFilletWithBezierNext(CLinkLine* next, CFillet& fillet, double r);
    // The start or the end moved onto the crossing of the full circle with a
    // boundary contour nearest to p (message 364 when there is none).
    int ExtendStartToBoundary(CFigure* contour, const CPoint3d& p) override;
    int ExtendEndToBoundary(CFigure* contour, const CPoint3d& p) override;
    int ExtendPointToBoundary(CFigure* contour, const CPoint3d& p, int k);
    // Grips at the start and the end (knots) and at the middle, which refits
    // the arc through the dragged point.
    int AddGrips(CLinkGripRequest request) override;
    void AddMiddleGrips(CLinkGripRequest request) override;
    int MakeTangentToArcNeighbour(int k, int choice);
    CLinkConstraint* MakeArcTangencyConstraint(const CSelectPrim& prim, int k);
    CLinkConstraint* MakeLineAndArcTangency();
    int MakeTangentToLineAndArc(int first, int second, int third);
    int CheckLineAndArcTangency() const;

private:
    // Plane copies (s, t) of all three records from their x, y.
    void RefreshPlaneCopies();
    // Takes the radius and slides both ends along their rays from the centre
    // onto the new circle.
    void MoveEndsToRadius(double r);
    // A point of the owner's plane back in the document's current system.
    CPoint3d PlaneToPoint(const CPoint3d& q) const;
    CPoint3d PointToPlane(const CPoint3d& p) const;
    // Crossings of the full circle (centre record, radius) kept when inside
    // the span, written into the caller's buffer.
    int KeepInSpan(const CPoint3d* pts, int n, CPoint3d** out) const;
    // The nearer of two candidates to a reference (the second only when
    // strictly nearer).
    static CPoint3d Nearer(const CPoint3d* pts, int n, const CPoint3d& ref);
};

// CCircle3D: the full-circle figure (type 4). Its geometry is one plane
// circle record: the circle lies in the plane through the centre spanned by
// the X and Y axes of the figure's frame. It is drawn, picked and snapped
// (centre and four quadrant knots), crossed with other curves, offset,
// edited in the radius box, written to DXF as a CIRCLE entity and stored.
//
// Its record is the curve record (figure part, line style, thickness,
// filled flag) followed by the centre (three doubles) and the radius.
#pragma once

#include "curves/figures/contour.h"
#include "geometry/circle2d.h"

class CArc;
class CLine;
class CLineFig;
class CView3d;

class CCircle3D : public CContour {
    DECLARE_SERIAL(CCircle3D)
public:
    static constexpr COLORREF kDefaultColor = 0xB7B763;
    // A sample buffer for SamplePoints holds this many points.
    static constexpr int kMaxSamples = 1000;

    CCircle3D();
    // Named "Circle R<radius>".
    CCircle3D(const CPoint3d& centre, double radius);
    // The radius is the distance from the centre to the point.
    CCircle3D(const CPoint3d& centre, const CPoint3d& point);
    // Through three points in the XY plane; empty when they are collinear.
    CCircle3D(const CPoint3d& p1, const CPoint3d& p2, const CPoint3d& p3);
    CCircle3D(const CCircle3D& src);
    CCircle3D& operator=(const CCircle3D&) = delete;
    ~CCircle3D() override = default;

    // ---- Own operations ---------------------------------------------------
    void SetDefaults();
    // Points around the circle at the chord tolerance (33 to 1000, the last
    // on the first) into the caller's array of kMaxSamples; 0 for radius 0.
    int SamplePoints(double tolerance, CPoint3d* out) const;
    // Centre + r along +Y, +X, -Y, -X.
    void GetQuadrantPoints(CPoint3d out[4]) const;
    // The concentric circle d inside (outside for d < 0); null (message
    // 363) when nothing would be left.
    CCircle3D* MakeOffset(double d);
    // The arc of the circle between its two crossings with the plan line
    // through a and b, on the side point's side of it; null when the line
    // meets the circle fewer than twice. The caller owns the arc.
    CArc* MakeArc(const CPoint3d& a, const CPoint3d& b, const CPoint3d& side) const;
    int CrossLine(const CPoint3d& p1, const CPoint3d& p2, CPoint3d& out1, CPoint3d& out2) const;
    int CrossCircle(const CCircle3D* other, CPoint3d*& points) const;
    int CrossPolyline(CLineFig* polyline, CPoint3d*& points) const;
    double PolarAngle(const CPoint3d& p) const;
    const CIRCLE_2D& Record() const { return m_Circle; }
    double Radius() const { return m_Circle.radius; }
    const CPoint3d& Center() const { return m_Circle.center; }
    void SetCircle(const CPoint3d& centre, double radius) { InitCircleRecord(m_Circle, centre, radius); }
    // The radius as typed in the radius box: a number above 1e-6 is taken
    // (one undo step in a document), anything else is refused with a
    // message and changes nothing.
    int SetRadiusText(const char* text);
    // The DXF CIRCLE entity (empty for a hidden circle).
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
    using CContour::GetPoint;
    int GetPoint(const CSelectPrim* prim, CPoint3d& out) override;
    BOOL IsEmpty() override { return m_Circle.radius < 1e-6; }
    CPoint3d GetLabelPoint(CPoint3d& out) override
    {
        out = m_Circle.center;
        return out;
    }
    void EditProperties() override;
    int MoveKnot(const CSelectPrim* prim, const CPoint3d& p, CView3d* view) override;
    double PickRadius(const CPoint3d& p, CSelectPrim* prim) override;
    double PickRadiusInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override;
    int GetRadius(const CSelectPrim* prim, CRadiusData* data) override;
    double GetLength() override;
    void CollectKnotsInRect(const CPoint3d& a, const CPoint3d& b, CView3d* view, CArray<CSelectPrim>* out) override;
    int CrossPointsXY(const LINE_2P& segment, CPoint3d** points) override;
    CLine* Approximate(double tolerance) override;
    void NearestPoint(const CPoint3d& p, CPoint3d& out) override;

    // ---- Curve operations ----------------------------------------------------
    int Crossing(CContour* other, CPoint3d*& points) override;
    int IntersectLine(const CLine* line, CPoint3d*& points) override;
    void GetMidPoint(CPoint3d& out) override;
    // Splitting makes one sketch of a single arc per piece between
    // consecutive crossings (through the arc-sketch maker).
    // Trimming: the circle loses the part around p between its two nearest
    // crossings with the document's selected curves and what is left comes
    // back as a sketch of one arc; the circle's copy goes to the pending
    // undo group and the circle is emptied. Null (circle unchanged) with
    // fewer than two crossings.
    CFigure* CutPieceAt(const CSelectPrim* prim, const CPoint3d& p) override;
    CFigure** SplitByContours(CContour* const* contours, int count, int& outCount) override;
    int FindExtremaX(CArray<CPoint7d>* out) override;
    int FindExtremaY(CArray<CPoint7d>* out) override;
    int OwnsPrim(const CPoint3d& p, const CSelectPrim* prim) override;
    int IsClosed() override { return 1; }
    // The crossing points in the order the split walks them: by polar angle
    // about the centre, the largest first.
    void SortForSplit(CPoint3d* points, int n) const;

private:
    // The point at angle a about the centre in the frame's plane.
    CPoint3d PointAt(double a) const;

    CIRCLE_2D m_Circle;
};

// The plane circle drawn in a 3D view (lighting off, one line strip).
void DrawCircleRecord(const CIRCLE_2D& circle, CView3d* view, COLORREF colour);

// Tangent constructions; each returns a new circle of radius x (the caller
// owns it) or null with its message shown.
// Touching C1 and C2 (from inside where the flag is set); of two solutions
// the one on the given side (a LINE_2P::Side value) of the line from C1's
// centre to C2's, the other one otherwise.
CCircle3D* CircleTangentToTwoCircles(const CIRCLE_2D& c1, const CIRCLE_2D& c2, bool inside1, bool inside2, int side,
                                     double x);
// Touching both lines, on side1 of L1 and side2 of L2 (0 right, else
// left). The caller's lines are left as they are.
CCircle3D* CircleTangentToTwoLines(const LINE_2P& l1, const LINE_2P& l2, int side1, int side2, double x);
// Touching the line on its side (1 left, else right) and the circle (from
// inside when the cursor point lies inside it); of two solutions the one
// nearer the cursor point.
CCircle3D* CircleTangentToLineAndCircle(const LINE_2P& line, int side, const CIRCLE_2D& c, double x,
                                        const CPoint3d& cursor);

// Makes the figure of one arc (clockwise from start to end about the
// centre) that a split circle leaves; the sketches install it. Without it a
// circle is not split.
using ArcSketchMaker = CFigure* (*)(const CPoint3d& centre, const CPoint3d& start, const CPoint3d& end);
void SetArcSketchMaker(ArcSketchMaker maker);
ArcSketchMaker GetArcSketchMaker();

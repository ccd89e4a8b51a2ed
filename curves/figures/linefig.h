// CLineFig: the polyline figure (figure type 3). Its vertices are its second
// base, the point list CLine; its corners may carry fillet arcs (CFillet),
// each bound to one vertex by its vertex index.
//
// Fillets never move vertices: a fillet at vertex v cuts the two segments
// that meet at v short (the segment before v ends at the fillet's start, the
// one after v begins at its end) and its arc replaces the corner. A closed
// polyline (at least 3 vertices, the last within 0.0001 of the first) keeps
// the fillet of its first/last corner at vertex 0; its start lies on the last
// segment and its end on the first.
//
// Both bases have a colour: the figure draws, stores and describes itself in
// CFigure::m_Color; the point list's own colour stays at its default.
//
// The point list's own operations that move, scale, mirror, transform, store
// or draw the points come back to the figure's, so code that holds a polyline
// as a CLine keeps its fillets consistent.
#pragma once

#include "curves/figures/contour.h"
#include "curves/figures/fillet.h"
#include "curves/pointlist/line.h"

#include <string>

class CLine2D;

// What a DXF export file takes: the exchange code installs the writer of its
// file; without one nothing is written.
using CurveDxfWriter = int (*)(CDxfFile* file, const char* text);
void SetCurveDxfWriter(CurveDxfWriter writer);
// Writes DXF text through the installed writer; 0 when none is installed.
int CurveWriteDxf(CDxfFile* file, const char* text);

// The name of a line style for DXF ("CONTINUOUS" for a code the line-type
// table does not have) and its GL stipple repeat factor.
const char* CurveLineTypeName(short style);
int CurveLineTypeFactor(short style);
// The style code of a line-type name (the first of that name); the solid
// line's code for a name the table does not have.
WORD LineTypeByName(const char* name);
// The line-type table has this many rows; a row's code (row 0 for a row
// outside the table).
inline constexpr int kLineTypeCount = 8;
WORD LineTypeCode(int row);
// By code (16-bit comparison; the first row with it, row 0 when none has
// it): the DXF name, the GL stipple repeat factor and the plan pen style
// (0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, -1 thin solid).
const char* LineTypeName(WORD code);
int LineTypeStippleFactor(WORD code);
int LineTypePenStyle(WORD code);

class CLineFig : public CContour, public CLine {
    DECLARE_SERIAL(CLineFig)
public:
    static constexpr COLORREF kDefaultColor = 0xFF4392;

    CLineFig();
    explicit CLineFig(int n);
    CLineFig(const CPoint3d* points, int n);
    CLineFig(const CPoint3d& a, const CPoint3d& b);
    // The closed 5-point rectangle in the plane z = corner.z.
    CLineFig(const CPoint3d& corner, double width, double height);
    explicit CLineFig(const CLine* src);
    explicit CLineFig(const CLine2D* src);
    CLineFig(const CLineFig& src);
    CLineFig& operator=(const CLineFig&) = delete;
    ~CLineFig() override;

    // Empties the fillets, names the figure and makes n points at the
    // origin; 1 when memory runs out.
    int Init(int n);

    // ---- CFigure operations --------------------------------------------------
    void Serialize(CArchive& ar) override;
    CFigure* Clone(BOOL keepId) override;
    // 2D drawing on a 2D view, a sheet or a printer: a model point (x, y)
    // goes to ((x + x0) k, (y + y0) k); the second factor only sizes texts,
    // which a polyline has none of. The device context is reached through
    // the 2D view's hooks (CurveOpenDC); see DrawPlan.
    void Draw2D(CView2d* view, CDC* dc, double x0, double y0, double k, double textScale) override;
    int CopyFrom(const CFigure* src) override;
    void Draw3D(CView3d* view) override;
    void MarkInView(CView3d* view) override;
    void ToCS(const CSystemCoord& cs) override;
    void GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    void FromCS(const CSystemCoord& cs) override;
    void GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    double DistanceXY(const CPoint3d& p) override;
    double DistanceInView(const CPoint3d& p, CView3d* view) override;
    void GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box) override;
    BOOL IntersectsBox(const CPoint3d& a, const CPoint3d& b) override;
    BOOL IsInsideRect(const CPoint3d& a, const CPoint3d& b, CView3d* view) override;
    void Move(const CPoint3d& dir, double t) override;
    void MoveTo(const CPoint3d& from, const CPoint3d& to) override;
    void Rotate(const CPoint3d& a, const CPoint3d& b, double angle) override;
    void Scale(const CPoint3d& c, double kx, double ky, double kz) override;
    void MirrorLocalZ() override;
    void WriteInfo(CString title, std::FILE* file) override;
    void WriteHeader(std::FILE* file) override;
    void AppendDescription(const char* title, CMemFile* file) override;
    void AppendInfo(CMemFile* file) override;
    int WriteDXF(CDxfFile* file) override;
    // Drawing-view picks: plan distances on the view's sheet (the frame's
    // placement). Segments and vertices of the point list; fillet points
    // are always tried for points, fillet arcs for radii; 1e15 without a
    // frame or record.
    double PickLineInDraftView(const CPoint3d& p, const CDraftProjection* frame, CSelectPrim* prim) override;
    double PickPointInDraftView(const CPoint3d& p, const CDraftProjection* frame, CSelectPrim* prim) override;
    double PickRadiusInDraftView(const CPoint3d& p, const CDraftProjection* frame, CSelectPrim* prim) override;
    double PickLine(const CPoint3d& p, CSelectPrim* prim) override;
    double PickLineInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override;
    int GetLine(const CSelectPrim* prim, CPoint3d& a, CPoint3d& b) override;
    double PickPoint(const CPoint3d& p, CSelectPrim* prim) override;
    double PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override;
    int GetPoint(const CSelectPrim* prim, CPoint3d& out) override;
    // The figure's orientation operation: reverses the polyline.
    void Recalc() override;
    BOOL IsEmpty() override;
    CPoint3d GetLabelPoint(CPoint3d& out) override;
    void GetPlane(CPlane& plane) override;
    void EditProperties() override;
    int MoveKnot(const CSelectPrim* prim, const CPoint3d& p, CView3d* view) override;
    int MakeFillet(CString radius, const CSelectPrim* vertex) override;
    double FindFillet(const CPoint3d& p, CView3d* view, int& index) override;
    int DeleteFillet(int index) override;
    int EditFillet(int index, CString radius) override;
    CFillet* GetFillet(int index) override;
    double PickRadius(const CPoint3d& p, CSelectPrim* prim) override;
    double PickRadiusInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override;
    int GetRadius(const CSelectPrim* prim, CRadiusData* data) override;
    int UpdateByParams() override;
    double GetLength() override;
    void CollectKnotsInRect(const CPoint3d& a, const CPoint3d& b, CView3d* view, CArray<CSelectPrim>* out) override;
    CLine* Approximate(double tolerance) override;
    void NearestPoint(const CPoint3d& p, CPoint3d& out) override;

    // ---- Curve operations ------------------------------------------------------
    // Plan crossings with another curve, by its figure type.
    int Crossing(CContour* other, CPoint3d*& points) override;
    void GetMidPoint(CPoint3d& out) override;
    int GetPointCount() override { return m_n; }
    CPoint3d* GetPoint(int index) override { return CLinePoints::GetPoint(index); }
    CPoint3d* GetLastPoint() override { return m_n > 0 ? m_Points + m_n - 1 : nullptr; }
    int OwnsPrim(const CPoint3d& p, const CSelectPrim* prim) override;
    CPoint3d* GetPoints() override { return m_Points; }
    int GetFilletCount() override { return static_cast<int>(m_Fillets.GetSize()); }
    int IsClosed() override { return CLine::IsClosed() ? 1 : 0; }
    void FlattenZ() override;

    // ---- The point list's operations, routed to the figure ----------------------
    void MirrorZ() override { MirrorLocalZ(); }
    void PointsFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override
    {
        GeometryFromCS(o, X, Y, Z);
    }
    void PointsToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override
    {
        GeometryToCS(o, X, Y, Z);
    }
    void ScaleUniform(const CPoint3d&, double) override {}
    void Dump(std::FILE* file) override { WriteHeader(file); }
    void GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box) const override
    {
        CLinePoints::GetBoundBoxCS(X, Y, Z, box);
    }

    // ---- Curve operations on vertices and fillets (linefig_ops.cpp) -----------
    int IntersectLine(const CLine* line, CPoint3d*& points) override;
    int CrossPointsXY(const LINE_2P& segment, CPoint3d** points) override;
    int CrossPointsLine(const LINE_2P& line, CPoint3d** points) override;
    int ExtendStartToBoundary(CContour* boundary, const CPoint3d& p) override;
    int ExtendEndToBoundary(CContour* boundary, const CPoint3d& p) override;
    CFigure* CutAtNearestCrossing(CContour* other, const CPoint3d& p) override;
    CFigure** SplitByContours(CContour* const* contours, int count, int& outCount) override;
    // Removes the piece between the two crossings (with the figures of the
    // document's selection) that enclose p; the piece after it, when one is
    // split off, is returned for the caller to add.
    CFigure* CutPieceAt(const CSelectPrim* prim, const CPoint3d& p) override;
    int JoinWith(CContour* other, double tolerance) override;
    // Spline conversions: they need the spline segments, reached through the
    // conversion hooks; without them they refuse with a message.
    int AppendLinkLines(CPtrArray* segments) override;
    CSpline* ToSpline() override;
    CCubSpline* ToCubSpline() override;
    int AppendSplineSegments(CPtrArray* segments);

    // Plan crossings of the trimmed segments with a plan segment.
    int CrossSegment2D(const LINE_2P& segment, CPoint3d*& points);
    // The tail from vertex a on as a new polyline (fillets follow it).
    CLineFig* SplitAtPoint(int a);
    // 0 joined, 1 failed, 2 no common end (nothing changed).
    int Join(CLineFig* other, double tolerance);
    int AppendPolyline(CLineFig* other);
    int CombineWith(CContour* other);
    int CutByContour(CContour* other, CLineArray& out);
    int SetStartPoint(const CPoint3d& p);
    int SectionByPlane(const CPlane& plane, const CPoint3d& control);
    // Cuts the corner at vertex c by a straight segment of the length the
    // expression gives.
    int MakeChamfer(const CString& length, int c);
    CLineFig* Straighten(int fillet);
    // Corner shapes of a joined offset (see CLine::MakeOffset).
    int MakeCornerFillet(const CPoint3d& centre, const LINE_2P& first, const LINE_2P& second, CPoint3d& mitre,
                         int arcs);
    CFillet* SetCornerStart(const CPoint3d& p);

    // ---- Own operations -------------------------------------------------------------
    // Where segment i (vertex i to i + 1) starts and ends once fillets trim it.
    CPoint3d SegmentStart(int i);
    CPoint3d SegmentEnd(int i);
    // The first fillet of the vertex; for the last vertex of a closed
    // polyline, the fillet of vertex 0; null when there is none.
    CFillet* FindFilletAtVertex(int vertex);
    int AddFillet(CFillet fillet);
    // Recomputes centre, start and end of the fillet for the vertex from its
    // radius text; the record changes only on success.
    int UpdateFillet(int vertex, CFillet& fillet);
    int UpdateFillets();
    double FindFilletXY(const CPoint3d& p, int& index);
    // The arcs become ordinary vertices sampled at the tolerance.
    int FlattenFillets(double tolerance);
    void Reverse();
    int InsertPointShiftFillets(int index, const CPoint3d& p);
    int DeletePoint(int index, int keepTwo);
    int NearestVertexInView(CView3d* view);
    // Plan crossings with another polyline: trimmed segments against trimmed
    // segments (z of this polyline's segment), then each one's arcs against
    // the other's vertices, then arc against arc; duplicates are kept.
    int CrossLineFig(CLineFig* other, CPoint3d*& points);
    void ReleaseKnotsInRect(const CPoint3d& a, const CPoint3d& b, CView3d* view, CArray<CSelectPrim>* knots);
    // The DXF entity text of the figure (what WriteDXF hands to the file).
    int WriteDXFText(std::string& out);
    // Plan drawing on a device context: points map to
    // ((x + ox) scale, (y + oy) scale), truncated. Without fillets a
    // polyline of fewer than kPolyBufferSize vertices goes to the device in
    // one call (a filled polygon when the filled flag is set); a longer one
    // segment by segment, never filled. With fillets the trimmed segments
    // and the arcs, never filled. With a 2D view that shows knots every
    // vertex gets a knot marker.
    static constexpr int kPolyBufferSize = 1000;
    void DrawPlan(CDrawDC* dc, double ox, double oy, double scale, CView2d* view = nullptr);

    using CContour::GetPoint;
    using CFigure::Dump;
    using CLine::NearestVertexInView;
    using CLine::Draw2D;

    CArray<CFillet, CFillet> m_Fillets;

private:
    // The record of every vertex inside the view rectangle (kind 30).
    template <class Fn>
    void ForEachKnotInRect(const CPoint3d& a, const CPoint3d& b, CView3d* view, Fn fn);
    void SetDefaultName();
    // Removes fillets whose vertex no longer exists, last first.
    void DropStaleFillets();
    CViewProjection Projection(CView3d* view) const;
};

// The document road of the 3D polyline command (the command itself needs the
// command protocol and the point box): the first point makes a polyline of
// one vertex, added without the emptiness check (AddFigure flag 0) and
// recorded as one undo step (WriteUndo mode 2); every later point is
// appended to its vertices. building names the polyline being extended
// (ID 0: none yet); the polyline is looked up again by that identity, so one
// that was undone or deleted meanwhile is never touched and the next point
// starts a new one. Returns the polyline, or null when it could not be made.
CLineFig* AddPolylinePoint(CVexoDoc* doc, CSelectPrim& building, const CPoint3d& p);

// Records of five doubles whose first three are a point: walking from the
// end, a record whose point lies within 0.0003 of the next one's goes.
// Returns the new count.
int RemoveCoincidentRecords(double (*records)[5], int n);

// Splits a curve through its approximation: the pieces the contours cut off,
// then what is left of the approximation as the last piece, as polylines.
// Null (outCount 0) when nothing is cut or memory runs out (reported).
CFigure** SplitApproximationByContours(CLine& approximation, CContour* const* contours, int count, int& outCount);

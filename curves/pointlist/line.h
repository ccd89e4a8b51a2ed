// CLine: the growable list of 3D points under every curve of the program.
//
// A point list is a polyline: its segments are the pairs of consecutive points
// (i, i+1). It is closed when it has more than 2 points and its last point
// lies within 0.0001 of its first; the closing point is then stored twice.
//
// The points live in one block from the C heap; it grows with a reserve so
// that adding points one by one stays linear.
// Copies take the points only; the attributes (colour, width, triangulation,
// piece marker) start from their defaults.
//
// Results: int 0 success, 1 refusal (the polyline is then unchanged unless a
// comment says otherwise), counts, pointers or new objects, which belong to
// the caller. Refusals show their message at once. No operation throws,
// except that loading from an archive raises the archive's exceptions on a
// truncated or lying record.
//
// Point arrays returned by the crossing operations are C-heap blocks of
// CPoint3d grown with realloc from the caller's pointer (null or an earlier
// block); the caller frees them with free().
#pragma once

#include "curves/pointlist/lineenv.h"
#include "curves/pointlist/segment_tree.h"
#include "geometry/line2p.h"
#include "geometry/plane.h"
#include "geometry/point3d.h"
#include "geometry/selectprim.h"
#include "geometry/systemcoord.h"
#include "platform/collections.h"
#include "platform/types.h"

#include <cstdio>
#include <memory>
#include <string>

class CArchive;
class CStdioFile;
class CView3d;
class CContour;
class CFigure;
class CLineFig;
class CSurface;
class CTrimLine;
class CLine;

using CLineArray = CTypedPtrArray<CPtrArray, CLine*>;
using CLineList = CTypedPtrList<CPtrList, CLine*>;

// ---------------------------------------------------------------------------
// The point storage and the point operations shared by CLine and COutLine.
// ---------------------------------------------------------------------------
class CLinePoints {
public:
    CPoint3d* m_Points = nullptr;
    int m_n = 0;

    int np() const { return m_n; }
    // Point i; an index at or past the end gives the first point (null for an
    // empty list). Indices are never negative.
    CPoint3d* GetPoint(int i) const
    {
        if (m_n <= 0) return nullptr;
        return (i >= 0 && i < m_n) ? m_Points + i : m_Points;
    }
    // Resizes to n points (n > 0); new points are undefined until written.
    // 1 with message 323 when memory runs out (unchanged).
    int ResizeTo(int n);
    // Inserts a copy of p after point i; 1 (no message) for an index outside.
    int InsertPointAfter(int i, const CPoint3d& p);

    void Move(const CPoint3d& dir, double dist);
    void Scale(const CPoint3d& c, double kx, double ky, double kz);
    void MirrorZ();
    // P = O + x X + y Y + z Z for every point.
    void PointsFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    // x = (P - O).X, y = (P - O).Y, z = (P - O).Z for every point.
    void PointsToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    // Bounds of the points mapped by x X + y Y + z Z into the first six
    // values of the box (1e15 / -1e15 when empty).
    void GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box) const;

    // Plan distance to the polyline; 1e15 below 2 points.
    double DistanceXY(const CPoint3d& p) const;
    // Code that writes m_Points directly calls this afterwards: the search
    // boxes over a long list are then made again before their next use.
    // (The operations of the list call it themselves.)
    void PointsChanged() { ++m_PointsVersion; }
    // One GL_LINE_STRIP through the points in the current colour. With a
    // positive merge distance, inner points closer than it to the last point
    // sent are left out (the ends always stay): a caller passes half a
    // pixel's model length, so the strip looks the same while dense curves
    // send far fewer vertices to the rasteriser.
    void DrawStrip(double mergeDistance = 0.0) const;
    // Segments on a device context: MoveTo/LineTo of (kx (x + ox), ky (y + oy)).
    void DrawOnDC(CDrawDC* dc, double ox, double oy, double kx, double ky) const;
    // Smallest window distance from the cursor to the projected segments;
    // 1e15 below 2 points.
    double DistanceInView(const CPoint3d& cursor, const CViewProjection& view) const;
    // The same in a drawing view (see CLine::PickSegmentInDraftView).
    double DistanceInDraftView(const CPoint3d& cursor, const CSystemCoord& model, const CSystemCoord& sheet,
                               const CPoint3d& offset, double scale) const;
    // DXF entity text: nothing below 2 points, a LINE for 2, a POLYLINE with
    // its VERTEX records and SEQEND for more. Lines end with "\n".
    int WriteDXF(std::string& out, int layer, const char* lineType, double width) const;
    // The same into a text file (Windows-1251 on disk).
    int WriteDXF(CStdioFile* file, int layer, const char* lineType, double width) const;
    int WriteDXFLine(std::string& out, int layer, const char* lineType) const;

protected:
    CLinePoints() = default;
    ~CLinePoints();
    CLinePoints(const CLinePoints&) = delete;
    CLinePoints& operator=(const CLinePoints&) = delete;
    // Sets the count to n >= 0, growing the block with a reserve; false (and
    // unchanged) when memory runs out. Shrinking never fails.
    bool Realloc(int n);
    void FreePoints();
    // Takes a C-heap block of n points as the storage.
    void AdoptBlock(CPoint3d* block, int n);
    // n zeroed points as the storage (none for n <= 0); 1 with the memory
    // message when they cannot be allocated.
    int AllocateZeroed(int n);
    // Points the block can hold before it must grow.
    int m_Capacity = 0;
    // The plan boxes over the segments of a list long enough to need them
    // (null otherwise), made on the first nearest-segment question and made
    // again when the points changed since.
    const CSegmentTreeXY* SegmentTree() const;

private:
    // What the segment tree was made from: the block, the count, the change
    // counter and a sample of the points (which also sees most writes that
    // forgot to call PointsChanged).
    struct TreeStamp {
        const CPoint3d* points = nullptr;
        int n = 0;
        unsigned version = 0;
        double sample = 0.0;
        bool operator==(const TreeStamp&) const = default;
    };
    TreeStamp CurrentStamp() const;
    unsigned m_PointsVersion = 0;
    mutable std::unique_ptr<CSegmentTreeXY> m_SegmentTree;
    mutable TreeStamp m_TreeStamp;
};

// ---------------------------------------------------------------------------
// COutLine: the bare drawing polyline of spline and trim-line figures.
// ---------------------------------------------------------------------------
class COutLine : public CLinePoints {
public:
    COutLine() { Init(0); }
    virtual ~COutLine() = default;
    // n zeroed points (any old ones are freed); 1 with message 323 on failure.
    int Init(int n);
};

// ---------------------------------------------------------------------------
// CLine
// ---------------------------------------------------------------------------
class CLine : public CLinePoints {
public:
    static constexpr COLORREF kDefaultColor = 0xFF4392;

    COLORREF m_Color = kDefaultColor;
    int m_Width = 1;
    BYTE m_TriangleValid = 0;
    int* m_Triangles = nullptr;
    WORD m_Mark = 0;
    // The point count the triangulation was made for: the zigzag depends on
    // the count only, so it is made again whenever the count has changed.
    int m_TriangleCount = 0;

    // ---- Construction and storage ------------------------------------------
    CLine();
    explicit CLine(int n);
    CLine(const CPoint3d* pts, int n);
    CLine(const CPoint3d& a, const CPoint3d& b);
    CLine(const CLine& other);
    // Closed rectangle of 5 points in the plane z = corner.z.
    CLine(const CPoint3d& corner, double width, double height);
    // The destructor is virtual: figures that hold a CLine as a base are
    // deleted through either base.
    virtual ~CLine();
    CLine& operator=(const CLine&) = delete;

    // n zeroed points and default attributes; any old storage is freed first.
    // 1 with message 323 (and no points) when memory runs out.
    int Init(int n);
    void Destroy();
    CLine* Clone() const;
    // Exact reallocation; n = 0 frees. 1 with message 323 (unchanged).
    int Resize(int n);
    int CopyPointsFrom(const CLine* other);

    // ---- The table of virtual operations ------------------------------------
    virtual int SetPoint(int i, const CPoint3d& p, int keepClosed);
    virtual void Draw2D(CDrawDC* dc, double ox, double oy, double k, int, int);
    virtual void Draw3D(CView3d* view);
    virtual void PointerHook(void*) {}
    virtual void Serialize(CArchive& ar);
    virtual int ZeroHook() { return 0; }
    virtual void Move(const CPoint3d& dir, double dist);
    virtual void MoveTo(const CPoint3d& from, const CPoint3d& to);
    virtual void Rotate(const CPoint3d& a, const CPoint3d& b, double angle);
    virtual void ScaleUniform(const CPoint3d& c, double k);
    virtual void Scale(const CPoint3d& c, double kx, double ky, double kz);
    virtual void MirrorZ();
    virtual void FromCS(const CSystemCoord& cs);
    virtual void PointsFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    virtual void ToCS(const CSystemCoord& cs);
    virtual void PointsToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    virtual void Dump(std::FILE* file);
    virtual void GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box) const;
    virtual int Intersect(const CLine* other, CPoint3d*& pts) const;
    virtual CLine** SplitByLines(CLine* const* lines, int count, int& outCount);
    virtual CLine** SplitBy(const CLine* other, int& outCount);
    virtual int Concat(const CLine* other);
    virtual int CountCrossings(const LINE_2P& r, const CLine* other) const;
    virtual int CountCrossingsAll(const LINE_2P& r, CLine* const* lines, int count) const;

    // ---- Point editing --------------------------------------------------------
    int AddPoint(const CPoint3d& p);
    int AddPointCopy(const CPoint3d* p) { return p ? AddPoint(*p) : 1; }
    int InsertPoint(int i, const CPoint3d& p, int onSegment);
    int DeletePoint(int i, int keepTwo);
    int DeletePoints(int n1, int n2);
    int KeepRange(int n1, int n2);
    CLine* SplitAt(int i);
    CLine* CopyRangeFlat(int n1, int n2) const;
    void Reverse();
    int Close();
    int StartAtVertex(int i);
    int SetStartPoint(const CPoint3d& p);
    int KeepPartBetween(double s, const CPoint3d& A, const CPoint3d& B);
    int RemoveShortSegments(double tol);
    int RemoveShortSegmentsXY(double tol);
    void RemoveCollinearPoints();
    void ExtendEnds(double d);
    // cursor: the world point under the cursor.
    void ExtendEndNearCursor(double d, const CPoint3d& cursor, const CViewProjection& view);
    int InsertPointsLike(const CLine* other);
    void SetZ(float z);

    // ---- Bounds ----------------------------------------------------------------
    void GetBoundBox(CBoundBox& box) const;

    // ---- Measures --------------------------------------------------------------
    double GetLength() const;
    double GetLengthBetween(int n1, int n2) const;
    double GetLengthTo(const CPoint3d& p) const;
    int PointAtDistance(int a, double d, CPoint3d& out, int* segment = nullptr) const;
    int PointAtFraction(double t, CPoint3d& out) const;
    CPoint3d GetMidPoint() const;
    double FindFractionOfNearestPoint(const CPoint3d& p) const;
    double RefineFraction(const CPoint3d& p, double w, double t0) const;
    bool IsClosed() const;
    bool IsInXYPlane() const;
    int IsDegenerate() const;
    bool IsClockwise() const;
    double GetArea() const;
    bool GetPlane(CSystemCoord& cs) const;
    bool GetPlaneEquation(CPlane& plane) const;
    CPoint3d* GetPrevLastPoint() const;
    int FindNearestPoint(const CPoint3d& p) const;
    int FindNearestPointExcept(const CPoint3d& p, int except) const;
    double NearestVertexXY(const CPoint3d& p, int& index) const;
    int NearestSegmentXY(const CPoint3d& p) const;
    double NearestSegmentXYKind(const CPoint3d& p, int& index, int& kind) const;
    double PlanDistance(const CPoint3d& p) const;
    double PickSegmentXY(const CPoint3d& p, CSelectPrim& prim) const;
    int FootOnNearestSegment(const CPoint3d& p, CPoint3d& out) const;
    int GetSegmentOfPrim(const CSelectPrim& prim, CPoint3d& a, CPoint3d& b) const;
    int GetPointOfPrim(const CSelectPrim& prim, CPoint3d& p) const;

    // ---- Crossings and sections -------------------------------------------------
    int IntersectSegment2D(const LINE_2P& r, const CPoint3d& e, CPoint3d*& pts) const;
    int IntersectLineRecord(const LINE_2P& r, CPoint3d*& pts) const;
    bool GetInnerPoint(CPoint3d& out) const;
    int PlaneSection(const CPlane& plane, CPoint3d*& pts) const;
    int CrossPlane(const CPlane& plane, CPoint3d& out) const;
    int TrimTwoPointsToPlane(const CPlane& plane, const CPoint3d& control);
    int CutByPlane(const CPlane& plane, const CPoint3d& control, int twoPoints);
    int MatchVertices(CLine* other);
    // Cuts the polyline at the given plan crossings (each becomes a vertex
    // on its nearest segment); returns the pieces after the first, last
    // part first, the polyline keeping the first; null on a refused insertion.
    CLine** CutAtCrossings(const CPoint3d* pts, int k, int& outCount);
    // Crossings with a curve figure by its type code; the splitting at such
    // crossings into new polyline figures; the projection onto a surface as
    // a trim line (through the surfaces' conversion, null without it). They
    // are defined with the curve figures they dispatch to (curves/figures).
    int IntersectContour(CContour* figure, CPoint3d*& pts) const;
    CLineFig** SplitByContours(CContour* const* figures, int count, int& outCount);
    CTrimLine* MakeTrimLine(CSurface* surface, const CPoint3d& control) const;

    // ---- Joining -----------------------------------------------------------------
    int Append(const CLine* other);
    int Join(CLine* other, double tol, int message);
    int JoinAll(CLine** lines, int count);
    static int ChainLines(CLineArray& input, CLineArray& output);
    static bool ChainLinesList(CLineList& input, CLineList& output);
    bool Subtract(const CLine* tool, CLineList& output);

    // ---- Offsets, loops and chamfers ----------------------------------------
    CLine* Offset(double d, int joined, int arcs);
    CLine* MakeOffset(double d, int joined, int arcs);
    CLine* MakeTaperedOffset(double d0, double d1) const;
    void RemoveSharpTurns(double angle);
    int StartAtLongestSegment();
    int StartAtLongestSegmentMiddle();
    // Gives d the sign of the cursor's side of the segment nearest to the
    // cursor (a window position) and reports where the view shows its
    // direction arrow (from the segment's first vertex towards the offset).
    // 1 when no segment is near.
    int ChooseOffsetSide(const CPoint3d& cursor, const CViewProjection& view, double& d,
                         CPoint3d* arrowBase = nullptr, CPoint3d* arrowDir = nullptr) const;
    int RemoveLoops();
    int RemoveLoopsClosed();
    CLine** SplitAtSelfCrossings(int& outCount, const CLine* reference);
    int HasNoCommonPoint(const CLine* other, double tol) const;
    int InsertMarkedPoint(int i, const CPoint3d& p);
    int MakeChamfer(double size, int i);

    // ---- Drawing ---------------------------------------------------------------
    void DrawFilled(COLORREF colour);
    int Triangulate();

    // ---- Picking in a 3D view (cursor as a window position) ---------------------
    double PickSegment(const CPoint3d& cursor, const CViewProjection& view, CSelectPrim& prim) const;
    double PickDistance(const CPoint3d& cursor, const CViewProjection& view) const;
    double NearestVertexInView(const CPoint3d& cursor, const CViewProjection& view, int& index) const;
    int NearestVertexIndexInView(const CViewProjection& view, const CPoint3d& cursor) const;
    int AnyPointInViewRect(const CViewProjection& view, const CPoint3d& a, const CPoint3d& b) const;
    int AnyPointInRect(const CPoint3d& a, const CPoint3d& b) const;
    // cursorWorld: the world point under the cursor.
    int InsertPointAtCursor(const CPoint3d& cursorWorld, const CViewProjection& view);

    // The direction marks of a polyline being edited: a short arrow at point
    // 0 along the first segment and a direction arrow at the world point
    // under the cursor along the segment nearest to the cursor (the view
    // shows both in yellow). 1, with nothing filled, when the first two
    // points are closer than 0.001 or nothing projects.
    int GetDirectionMarks(const CPoint3d& cursor, const CPoint3d& cursorWorld, const CViewProjection& view,
                          CPoint3d& startBase, CPoint3d& startDir, CPoint3d& cursorBase,
                          CPoint3d& cursorDir) const;

    // ---- Picking in drawing views ---------------------------------------------
    double PickSegmentInDraftView(const CPoint3d& cursor, const CSystemCoord& model, const CSystemCoord& sheet,
                                  const CPoint3d& offset, double scale, CSelectPrim& prim) const;
    double NearestVertexInDraftView(const CPoint3d& cursor, const CSystemCoord& model, const CSystemCoord& sheet,
                                    const CPoint3d& offset, double scale, CSelectPrim& prim) const;

    // ---- Builders --------------------------------------------------------------
    // V is replaced by the unit vector normal to U in the plane of U and V.
    int MakeArcPoints(const CPoint3d& centre, const CPoint3d& U, CPoint3d& V, double r, double a0, double a1,
                      double tol);
    int MakeArrowCone(const CPoint3d& base, const CPoint3d& tip);
    int BulgeLastSegment(double bulge);
    // Arc of the plan circle (centre, radius) from the last point to E.
    int AppendArc(const CPoint3d& centre, double radius, const CPoint3d& E, int ccw);

private:
    void InvalidateTriangles();
};

// Centre of the world-axes box of a polyline; out unchanged for null.
void GetBoxCentre(const CLine* line, CPoint3d& out);

// Plan distance from (px, py) to the segment (x1, y1)-(x2, y2): kind 1 to an
// end (or the first end of a degenerate segment), kind 2 to the foot.
double DistPointSegment2dKind(double px, double py, double x1, double y1, double x2, double y2, int* kind);

// 1 when the foot of (x, y) falls on the segment (x1, y1)-(x2, y2) within
// 0.001; for a degenerate segment, when (x, y) lies within 0.001 of its first
// end.
int FootWithinSegment2d(double x, double y, double x1, double y1, double x2, double y2);

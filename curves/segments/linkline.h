// CLinkLine: one segment of a composite plane curve (a sketch line): the
// straight segment, and the base of every other segment kind (horizontal and
// vertical straight segments, arc, Bezier segment, spline segment).
//
// A segment is not a figure. Its owner keeps it in its segment array, stores
// it polymorphically and re-places it from its constraints; without an owner
// it is temporary geometry and every operation that would consult the owner
// falls back to the segment's own points.
//
// Point records carry x, y, z in the document's current system and s, t in
// the owner's plane. Results: 0 success, 1 refused or failed, unless said.
// Everything an operation returns as a new object (segment, polyline, trim
// line, constraint, point array) belongs to the caller.
#pragma once

#include "curves/segments/linkowner.h"
#include "geometry/point3d.h"
#include "geometry/pointrecords.h"
#include "geometry/selectprim.h"
#include "platform/object.h"
#include "platform/types.h"

#include <cstdio>
#include <vector>

class CArchive;
class CBoundBox;
class CDrawDC;
class CEdgeRect;
class CFigure;
class CFile;
class CFillet;
class CLine;
class CPlane;
class CSurface;
class CSystemCoord;
class CTrimLine;
class CView3d;
struct CViewProjection;
struct LINE_2P;

// Link-line type codes (GetType).
enum LinkLineType {
    LINK_STRAIGHT = 0,
    LINK_HOR = 1,
    LINK_VERT = 2,
    LINK_ARC = 3,
    LINK_BEZIER = 4,
    LINK_SPLINE = 5,
};

// Point moves closer than this to a segment's other end are refused.
constexpr double kLinkMinLength = 0.0003;
// Colour of a new segment.
constexpr COLORREF kLinkDefaultColor = 0xFF8000;
// Colour of the knot marks of segments.
constexpr COLORREF kLinkKnotColor = 0x68CCCA;

// The format of the segment records being loaded: the owning sketch sets it
// from its own format byte before its segments (0: records of three doubles
// per point from old files; any other value: five doubles). It keeps its
// last value until the next sketch is read.
void SetLinkRecordFormat(short format);
short GetLinkRecordFormat();

// What a dragged grip of a segment calls: the reference it shows, the unit
// direction and the distance of the step; 0 ends the drag.
using LinkGripFn = BYTE (*)(CSelectPrim& prim, const CPoint3d& dir, double dist);
// A grip request: the callback chained behind the segment's own, a
// reference naming the sketch and the caller's data.
struct CLinkGripRequest {
    LinkGripFn chained = nullptr;
    CSelectPrim prim;
    void* user = nullptr;
};
// Places one grip on a point in the active document, bound to the callback
// and the reference; installed by the 3D view. Without it no grip is made.
using LinkGripMaker = void (*)(const CPoint3d& point, LinkGripFn onMove, const CSelectPrim& prim, void* user);
void SetLinkGripMaker(LinkGripMaker maker);
// The installed grip maker (null when none), for segment kinds that place
// grips of their own.
LinkGripMaker GetLinkGripMaker();
// What a grip calls once when its drag ends (the button released), with the
// reference it shows; its answer is the drag's result.
using LinkGripEndFn = int (*)(CSelectPrim& prim);
// The end callback of the grips whose move callback is onMove: an owner
// whose grips must act after the drag (snap, rebuild what follows) registers
// it once; null removes it. The grip maker asks for it with each grip.
void SetLinkGripEnd(LinkGripFn onMove, LinkGripEndFn onEnd);
// The registered end callback of onMove, or null.
LinkGripEndFn GetLinkGripEnd(LinkGripFn onMove);
// The free callback of a segment's grips.
BYTE LinkGripMoved(CSelectPrim& prim, const CPoint3d& dir, double dist);
// The end of a grip drag begun through LinkGripMoved; the grips re-read their points.
int LinkGripEnded(CSelectPrim& prim);

// Where collected knots go (the knot-moving dialog with the view's
// temporary marks): AddKnot answers true when the knot was new, RemoveKnot
// true when it was there.
class CLinkKnotSink {
public:
    virtual ~CLinkKnotSink() = default;
    virtual bool AddKnot(const CSelectPrim& prim, const CPoint3d& point) = 0;
    virtual bool RemoveKnot(const CSelectPrim& prim) = 0;
};

class CLinkLine : public CObject {
    DECLARE_SERIAL(CLinkLine)

public:
    CLinkOwner* m_owner = nullptr;  // borrowed; null for a free segment
    int m_id = 0;                   // unique within the owner
    CPoint5d* m_points = nullptr;   // owned
    int m_num = 0;
    COLORREF m_color = kLinkDefaultColor;
    int m_fillet1 = 0;    // the owner rounds the vertex at the start
    int m_fillet2 = 0;    // the owner rounds the vertex at the end
    int m_highlight = 0;
    double m_axis[3] = {1.0, 0.0, 0.0};
    int m_tag = 0;        // carried along by CutByRect, not interpreted
    int m_solved = 0;     // set by the solver when every constraint settled
    int m_reserved[2] = {0, 0};

    CLinkLine();
    CLinkLine(const CPoint3d& p1, const CPoint3d& p2);
    CLinkLine(double x1, double y1, double x2, double y2);
    CLinkLine(const CLinkLine& other);
    CLinkLine& operator=(const CLinkLine&) = delete;
    ~CLinkLine() override;

    // id, count, count points (40 bytes each; 24 from old files), colour,
    // fillet1, fillet2.
    void Serialize(CArchive& ar) override;

    // ---- Virtual interface, in slot order ---------------------------------
    // Resets to n zeroed points: owner null, colour, marks and highlight
    // cleared; m_id kept. 1 (with a message) when memory runs out.
    virtual int Init(int n);
    virtual CLinkLine* ToBezier() const;
    virtual CLinkLine* Clone() const;
    virtual int GetType() const;
    // Record i; any index outside the array gives record 0.
    virtual CPoint5d* GetPoint(int i) const;
    virtual CPoint5d* GetLastPoint() const;
    virtual CPoint5d* GetPrevLastPoint() const;
    virtual void FromCS(const CSystemCoord& cs);
    virtual void PointsFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    virtual void ToCS(const CSystemCoord& cs);
    virtual void PointsToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    virtual int GetPointCount() const;
    virtual void Move(const CPoint3d& dir, double dist);
    virtual void MoveTo(const CPoint3d& a, const CPoint3d& b);
    virtual void Scale(const CPoint3d& c, double kx, double ky, double kz);
    virtual void MirrorLocalZ();
    virtual void MirrorLocalZFlip();
    virtual void Dump(const char* title, std::FILE* file);
    virtual void AppendInfo(CFile* buffer);
    virtual void GetBoundBoxCS(const CPoint3d& A, const CPoint3d& B, const CPoint3d& C, CBoundBox& box) const;
    virtual void GetBoundBox(CBoundBox& box) const;
    // Nearest point record; its index goes to index. 1e15 without records.
    virtual double PickPointProbe(const CPoint3d& probe, const CSystemCoord& A, const CSystemCoord& B,
                                  const CPoint3d& shift, double scale, int& index) const;
    virtual double NearestPoint(const CPoint3d& p, int& index) const;
    virtual double PickPointInView(const CPoint3d& cursor, const CViewProjection& view, int& index) const;
    virtual double PickEndInView(const CPoint3d& cursor, const CViewProjection& view, int& index) const;
    virtual int PointAtFraction(double f, CPoint3d& out) const;
    virtual int CopyPoint(int i, CPoint3d& out) const;
    virtual double DistanceProbe(const CPoint3d& probe, const CSystemCoord& A, const CSystemCoord& B,
                                 const CPoint3d& shift, double scale) const;
    virtual double DistanceXY(const CPoint3d& p) const;
    virtual double DistanceInView(const CPoint3d& cursor, const CViewProjection& view) const;
    virtual int IntersectsBox(const CPoint3d& a, const CPoint3d& b) const;
    virtual int IsInsideRect(const CPoint3d& a, const CPoint3d& b, const CView3d* view) const;
    virtual void Draw2D(CDrawDC* dc, double dx, double dy, double kx, double ky) const;
    virtual void Draw3D(CView3d* view) const;
    virtual int GetMidPoint(CPoint3d& out) const;
    virtual CLine* Approximate(double tolerance) const;
    virtual int QueryHook() const;
    virtual double GetLength() const;
    virtual int SetPoint(int i, const CPoint3d& p, int propagate = 0);
    virtual int SetEndPoint(const CPoint3d& p, int propagate = 0);
    virtual int SetStartPoint(const CPoint3d& p);
    virtual int MakeFillet(CLinkLine* next, CFillet& fillet, double r);
    virtual int MakeFilletWithArc(CLinkLine* arc, CFillet& fillet, double r);
    virtual int GetStartDirection(CPoint3d& out) const;
    virtual int GetEndDirection(CPoint3d& out) const;
    virtual int RemoveEndFillet(CLinkOwner* owner);
    // Crossings into a caller-owned C-heap array (reallocated here); the
    // count of valid points is returned.
    virtual int CrossSmartLine(CLinkOwner* line, CPoint3d** out);
    virtual int Cross(CLinkLine* other, CPoint3d** out);
    virtual int CrossLine2D(const LINE_2P& segment, CPoint3d** out);
    virtual int CrossLineRecord(const LINE_2P& line, CPoint3d** out);
    virtual int CrossCircle(const CPoint3d& centre, double radius, CPoint3d** out);
    virtual int CrossArc(CLinkLine* arc, CPoint3d** out);
    // Crossings of the segment's own line (arcs: circle) with an infinite
    // line: the number found, 0 when parallel or degenerate.
    virtual int IntersectLine2D(const LINE_2P& line, CPoint3d& out, CPoint3d& out2);
    virtual int CrossFillet(const CFillet& fillet, CPoint3d** out);
    virtual int PlaneSection(const CPlane& plane, CPoint3d** out);
    virtual double DistanceToXY(double x, double y) const;
    virtual void Reverse();
    virtual void CollectKnotsInRect(CFigure* sketch, const CPoint3d& a, const CPoint3d& b, const CView3d* view,
                                    CLinkKnotSink* box) const;
    virtual int Offset(double d);
    virtual int ProjectPoint(const CPoint3d& p, CPoint3d& out) const;
    virtual double ParamOfPoint(const CPoint3d& p) const;
    virtual int PointAtLength(double length, CPoint3d& out) const;
    virtual int ExtendStartToBoundary(CFigure* contour, const CPoint3d& p);
    virtual int ExtendEndToBoundary(CFigure* contour, const CPoint3d& p);
    virtual CLinkLine* SplitAt(const CPoint3d& p);
    virtual int CutByCircle(const CPoint3d& centre, double radius);
    virtual CLinkLine* CutByRect(const CEdgeRect& rect);
    virtual int JoinTo(CLinkLine* next);
    virtual int JoinToLast();
    virtual int JoinToArc(CLinkLine* arc);
    virtual int JoinToArcStart(CLinkLine* arc);
    virtual CTrimLine* MakeTrimLine(CSurface* surface) const;
    virtual CLinkLine* ToSpline() const;
    // Re-placing against the constraints (frame: the sketch's system).
    virtual int LinkToNext(const CSystemCoord* cs);
    virtual int LinkToNextLine(const CSystemCoord* cs);
    virtual int SolveLinks(const CSystemCoord* cs);
    virtual int LinkToPrev(const CSystemCoord* cs);
    virtual int LinkToNextArc(const CSystemCoord* cs);
    virtual int LinkToArc(const CSystemCoord* cs);
    virtual int LinkThroughCircle(const CSystemCoord* cs);
    virtual int IsAnchorRef(const CSelectPrim& prim) const;
    virtual int CheckDirection() const;
    virtual int ConnectNext(CLinkLine* next);
    virtual CLinkConstraint* MakeTangentToPrevArc(const CSelectPrim& prim);
    virtual int MakeTangentToPrev(int end, int side);
    virtual int MakeTangentToNext(int side);
    virtual CLinkConstraint* AddTangentConstraint();
    virtual int ApplyDoubleTangency(int side1, int side2, int unused);
    virtual int CheckTangency(int side) const;
    virtual void ExtendBy(double d, int atEnd);
    virtual int CheckDoubleTangency() const;
    virtual int RefreshForTolerance(double tolerance);
    virtual int ToOwnerCS();
    virtual void From2D();
    virtual int To2D();
    virtual CLinkLine* ProjectToSpline(const CPlane& plane, const CPoint3d& dir) const;
    virtual int IsStraight() const;
    virtual int HasAngleConstraint();
    virtual int ApplyConstraints(const CSystemCoord* cs);
    virtual void AfterOwnerTransform();
    virtual void BeforeOwnerTransform();
    virtual void ReshapeThroughPoint(int i, const CPoint3d& p);
    virtual int CheckPointOnRef(int i, const CSelectPrim& prim) const;
    virtual int SnapToRef(int atEnd, const CSelectPrim& prim);
    virtual int AddGrips(CLinkGripRequest request);
    virtual void AddMiddleGrips(CLinkGripRequest request);
    virtual void AppendPoints(std::vector<CPoint5d*>& out);

    // ---- Hooks of the curved kinds (added after the slots above) ----------
    // Radius of a circular segment (the distance of record 1, its centre,
    // from record 0); 0 for a straight one.
    virtual double GetRadius() const;
    // Changes a circular segment's radius by dr; 1 here.
    virtual int ChangeRadius(double dr);
    // Joins a spline-like segment's start to the previous segment's end;
    // here record 0 takes it.
    virtual int JoinPrevious(CLinkLine* prev);
    // Recomputes derived shape data after nodes moved; nothing here.
    virtual int Rebuild();
    // Point at a curve parameter from ParamOfPoint; PointAtFraction here.
    virtual int EvaluateAt(double u, CPoint3d& out) const;
    // A drag from one point to another bends a curved segment: its middle
    // follows the drag while its ends stay. A straight segment has nothing
    // to bend: 1 here.
    virtual int LinkHook106(const CPoint3d& from, const CPoint3d& to);

    // ---- Not virtual -------------------------------------------------------
    // Nearer end: index 0 or m_num - 1.
    double NearestEnd(const CPoint3d& p, int& index) const;
    void RemoveKnotsInRect(CFigure* sketch, const CPoint3d& a, const CPoint3d& b, const CView3d* view,
                           CLinkKnotSink* box) const;
    int MakeFilletWithBezier(CLinkLine* next, CFillet& fillet, double r);
    int MakeFilletWithSpline(CLinkLine* next, CFillet& fillet, double r);
    CLinkConstraint* MakeTangentToNextArc(const CSelectPrim& prim);
    int ApplyAngleAndTangency(const CSystemCoord* cs);
    int HasStartAngleConstraint();
    int HasEndAngleConstraint();
    // CheckDoubleTangency that also asks for the tangent the sides select:
    // an inner one (sides differ) must have the arcs' centres on opposite
    // sides of the segment, an outer one on the same side.
    int CheckDoubleTangencyAs(int side1, int side2) const;

    // Ends trimmed by the owner's fillets (the raw ends without owner).
    CPoint3d GetLinkStart() const;
    CPoint3d GetLinkEnd() const;
    CPoint3d PointXYZ(int i) const;
    // Record i takes p with s = x and t = y.
    void AssignPoint(int i, const CPoint3d& p);
    // Index in the owner (-1 without owner or when not held).
    int GetIndexInOwner() const;
    CLinkLine* GetPrevLink() const;
    CLinkLine* GetNextLink() const;
    // The segment's constraints from its owner (empty without owner).
    std::vector<CLinkConstraint*> GetConstraints() const;

    // Takes every constraint of the kind out of the list; the last of them
    // in list order, or null.
    static CLinkConstraint* TakeOutKind(std::vector<CLinkConstraint*>& list, short kind);
    // Marks updated every constraint that is settled; 1 when all were (or
    // the list was empty).
    static int SettleList(const std::vector<CLinkConstraint*>& list);
    // Settles the list and sets m_solved when all settled.
    int Settle(const std::vector<CLinkConstraint*>& list);
};

// Shows "CLinkLine=NULL " and gives null for a missing segment (what a
// caller holding a possibly-null segment uses).
CPoint5d* LinkGetPoint(const CLinkLine* link, int i);

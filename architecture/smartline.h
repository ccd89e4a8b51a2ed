// CSmartLine: the parametric plane contour walls, roofs, slabs and profiles
// stand on. It is a curve figure (type 7) that owns an ordered chain of
// segments (straight, horizontal, vertical, arc, Bezier, spline) with rounded
// corners, constraints and driving dimensions; the chain and its solver are
// the sketch's (CLinkSketch), this class makes it a document figure: its
// record, its drawing and picking, its edits and its offset copies.
//
// Coordinates: x, y, z of every point record are in the document's current
// system; s, t are the point in the line's own frame (the figure frame).
// Plane mode copies s, t into x, y for the length of one operation.
#pragma once

#include "curves/figures/contour.h"
#include "sketch/linksketch.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

class CCircle3D;
class CCubSpline;
class CLine;
class CLineFig;
class CLinkLine;
class CPoint5d;

// What opens a line for editing as a sketch (the sketch toolbox); the
// program installs it when it starts.
class CSmartLine;
using SketchEditorHook = void (*)(CSmartLine* line);
void SetSketchEditorHook(SketchEditorHook hook);
void StartSketchEditor(CSmartLine* line);

// Shows a long report text and answers the button pressed (IDOK to go on);
// the program installs its long-text box when it starts.
using LinkInfoBoxHook = int (*)(const CString& text);
void SetLinkInfoBoxHook(LinkInfoBoxHook hook);

class CLinkKnotSink;
class CSurface;
class CTrimLine;

class CSmartLine : public CContour, public CLinkSketch {
    DECLARE_SERIAL(CSmartLine)

public:
    static constexpr WORD kFigureType = 7;
    static constexpr COLORREF kColor = 0xFF8000;
    // Ends closer than this meet; segments shorter than this are refused.
    static constexpr double kTolerance = 0.0003;

    int m_NextLinkId = 0;
    std::vector<CObject*> m_Lines2D;  // stored and copied only; owned
    CSmartLine* m_Mirror = nullptr;   // never stored; owned
    short m_Extra = 0;
    BYTE m_Marked = 0;
    BYTE m_dir = 0;
    BYTE m_PlaneMode = 0;
    BYTE m_Editing = 0;

    CSmartLine();
    // A closed width by height rectangle from the frame's origin, walked
    // clockwise: vertical, horizontal, vertical, horizontal (ids 0-3).
    CSmartLine(double width, double height);
    // One general straight segment per pair of consecutive points.
    CSmartLine(const CPoint3d* points, int n);
    // Along a polyline: vertical, horizontal or general segments.
    explicit CSmartLine(CLine* polyline);
    CSmartLine(const CSmartLine& other);
    ~CSmartLine() override;

    void Reset();
    void ClearAll();
    void ClearDimensions();
    void ClearConstraints();
    void DeleteLinksAndFillets();

    // ---- Segments ---------------------------------------------------------------
    // 0 added, 1 refused (null, or shorter than kTolerance: then the caller
    // keeps it). giveId 0 keeps the segment's own id.
    int AddLink(CLinkLine* link, int giveId = 1);
    int AddLineTo(const CPoint3d& p);
    // Closes the line; with a segment from the end to the start, or by moving
    // the end onto the start. 0 on success.
    int Close(int withSegment);
    // A new segment from a to b: vertical or horizontal when the ends agree
    // in x or y within kTolerance, else general.
    static CLinkLine* MakeStraight(const CPoint3d& a, const CPoint3d& b);
    // A segment id no segment of the line holds (the next one in order while
    // the ids last).
    int TakeNextId();
    // The next id past an id that is taken.
    void KeepNextIdPast(int id);
    // Removes and deletes the segment at the index (and its fillets).
    int DeleteLink(int index);
    // Takes the segments over (no copies) in their order with new ids; one
    // whose first point is not where the previous one ends (within
    // kTolerance) is reversed first. 1 for an empty array, else 0. Segments
    // the line refuses (too short) stay the caller's.
    int SetFromLinks(std::vector<CLinkLine*>& links);
    // Everything goes (segments, fillets, conditions, the mirror copy); the
    // other line's segments come in as copies with new ids and no rounded
    // ends. 1 for a null line ("line==NULL\n CSmartLine::ReplaceGeometry").
    int ReplaceGeometry(const CSmartLine* other);
    int GetNumLines() const { return GetLinkCount(); }
    CLinkLine* GetLink(int index, BYTE warn) const;
    using CLinkSketch::GetLink;
    CPoint3d* GetEndPoint();
    void RefreshClosed() { m_Closed = IsClosedGeometry(); }
    bool IsClosedGeometry() const;

    // ---- Constraints --------------------------------------------------------------
    int AddConstraint(CConstraint* c);
    int AddDimension(CConstraint* d);
    // Whether the constraint may now be marked updated: nothing still waiting
    // moves the node it depends on.
    bool CanAddConstraint(CConstraint* c);
    CConstraint* FindConstraint(const CLinkLine* link, int point, short kind);
    // The driving dimension by its index; null and "BAD Index of Dimens!"
    // for an index outside the list.
    CConstraint* GetDimension(int index) const;
    // Removes and destroys a constraint; 1 when the line does not hold it
    // (an index outside the list also says "BAD Index of Constraint!").
    int DeleteConstraint(int index);
    int DeleteConstraint(CConstraint* c);

    // ---- Node constraints -------------------------------------------------------
    // The smooth or tangent condition at a node, looked up on both segments
    // that share it (a tangency to both neighbours counts at either end).
    CConstraint* FindTangencyAtNode(CLinkLine* link, int point);
    // The segment a condition at the node should bind: a Bezier segment
    // keeps its own ends, an arc hands a node it shares with a straight
    // segment to that segment. The reference is moved onto the segment
    // returned; null when the node has no such neighbour.
    CLinkLine* ResolveNodeRef(CSelectPrim& node);
    // Makes the node smooth; 0 done, 1 refused (429 for a point that is no
    // segment end, 428 for a node of the mirror copy).
    int AddTangencyAtNode(const CSelectPrim& node);
    // Takes the smoothness off the node; 0 done, 1 when it was not smooth.
    int RemoveSmoothAt(const CSelectPrim& node);
    // Binds an end of the line to another figure: the end stays on it when
    // either changes. 0 done, 1 refused (no end of the line, bound already,
    // the line itself, or the end cannot reach the figure).
    int AddTouchConstraint(const CSelectPrim& figure, const CSelectPrim& node);
    bool IsLineEndNode(const CSelectPrim& node);
    bool TouchesAtStart(const CFigure* figure) const;
    bool TouchesAtEnd(const CFigure* figure) const;
    // Re-solves the line when one of its ends touches the changed figure.
    int OnFigureChanged(CFigure* changed) override;

    // ---- Plane mode -----------------------------------------------------------------
    void EnterPlaneMode(CSystemCoord& frame);
    void LeavePlaneMode();

    // ---- Fillets, offsets and measures ------------------------------------------------
    int MakeFillet(CString radius, const CSelectPrim* vertex) override;
    int AddFilletByRadius(double radius, int linkId, int point);
    int ApplyFillet(CFillet& fillet);
    int ApplyAllFillets();
    // The fillet by its index: deleted (the corner is sharp again), or
    // given a new radius text (a radius the corner cannot take keeps the
    // old text and shape). 1 for an index without fillet or a refusal.
    int DeleteFillet(int index) override;
    int EditFillet(int index, CString radius) override;
    CSmartLine* MakeOffset(double d, BYTE arcsForFillets);
    int OffsetFilletRadius(const CFillet& source, CFillet& offset, double d);
    int FilletsToArcs();
    // Each rounded corner and the two segments it joins become one spline
    // segment (it keeps the later segment's id and rounded end); 0.
    int MergeFillets();
    // Consecutive segments meeting without a kink (directions parallel or
    // opposite within kTolerance radians) become one spline segment with the
    // first one's id; 0.
    int MergeSmoothLinks();
    // A trim line on the surface for every segment, then for every fillet,
    // in a new array (the caller's, with the lines in it); count is the
    // number of trim lines made.
    std::vector<CTrimLine*> MakeTrimLines(CSurface* surface, int& count) const;
    CLine* Approximate(double tolerance) override;
    double GetLength() override;
    double GetArea2D() override;
    bool IsPolygonal() const;

    // ---- Solving ----------------------------------------------------------------------
    int UpdateByParams() override;
    int SolveLine();
    int MoveKnot(const CSelectPrim* prim, const CPoint3d& p, CView3d* view) override;

    // ---- Crossings ----------------------------------------------------------------------
    // Plan crossing points (z = 0), points closer than 0.001 kept once, in a
    // C-heap array the caller frees; the count.
    int Crossing(CContour* other, CPoint3d*& points) override;
    int IntersectLine(const CLine* line, CPoint3d*& points) override;
    int CrossPointsXY(const LINE_2P& segment, CPoint3d** points) override;
    int CrossPointsLine(const LINE_2P& line, CPoint3d** points) override;
    int PlaneSection(const CPlane& plane, CPoint3d*& points) override;
    int CrossPolyline(CLineFig* figure, CPoint3d*& points);
    int CrossCircle(CCircle3D* circle, CPoint3d*& points);
    // Crossings with another smart line; a figure that is no smart line is
    // refused (0 points).
    int CrossSmartLine(CFigure* other, CPoint3d*& points);

    // ---- Cutting, joining, direction and extension -----------------------------------------
    // Every cut keeps the part before the cut in this line and gives the part
    // after it as a new line (the caller's; coloured kColor, without fillets,
    // constraints or dimensions), or null.
    CSmartLine* SplitAt(const CPoint3d& p);
    CFigure* CutAtNearestCrossing(CContour* other, const CPoint3d& p) override;
    // Removes the part between the crossings with the document's selected
    // curves that enclose p; a copy of the line before goes to the pending
    // undo group.
    CFigure* CutPieceAt(const CSelectPrim* prim, const CPoint3d& p) override;
    // The parts after each crossing, last first, in a calloc'ed array.
    CFigure** SplitByContours(CContour* const* contours, int count, int& outCount) override;
    CSmartLine* CutAfterLink(int index);
    CSmartLine* CutBetween(const CPoint3d& a, const CPoint3d& b);
    // Splits one segment keeping the rounded corners and smooth nodes; the
    // new part takes the next id of the line. 0 when split.
    int SplitLinkAt(int index, const CPoint3d& p);
    // Joins the other line's start or end to this line's start or end
    // (reversing one or both as needed); 0 joined, 1 not.
    int JoinLine(CSmartLine* other, double tolerance);
    int AppendLine(CSmartLine* other);
    int JoinWith(CContour* other, double tolerance) override;
    int JoinFigure(CContour* other, double tolerance);
    int JoinPolyline(CLineFig* figure, double tolerance);
    int JoinCubSpline(CCubSpline* figure, double tolerance);
    // The figure's orientation operation: reverses the line, its segments,
    // rounded corners and the nodes its conditions bind.
    void Recalc() override;
    void ExtendBy(double distance, int end) override;
    int ExtendStartToBoundary(CContour* boundary, const CPoint3d& p) override;
    int ExtendEndToBoundary(CContour* boundary, const CPoint3d& p) override;
    double GetLengthTo(const CPoint3d& p);
    // The segment end nearest to p (a later one must be nearer by 1e-6);
    // the distance, 1e15 for an empty line.
    double NearestKnot(const CPoint3d& p, CSelectPrim& prim) const;
    int NearestLinkInPlan(double x, double y) const;
    int NearestLinkXY(const CPoint3d& p) const;

    // ---- Segment kinds (each ends with a re-solve) -------------------------------------------
    int MakeLinkHorizontal(int id);
    int MakeLinkVertical(int id);
    int MakeLinkStraight(int id);
    int LinkToBezier(int index);
    int LinkToArc(int index, const CPoint3d& through);
    int FlipArc(CLinkLine* arc);
    // Straight segments within snapDegrees of an axis become axis segments.
    int StraightenNearAxis(double snapDegrees);
    void RemoveShortLinks();
    int SetEndsFromNext(int mode);

    // ---- The mirror copy ---------------------------------------------------------------------
    CConstraint* FindMirrorConstraint() const;
    int MakeMirrorCopy();
    int RebuildMirrorCopy();

    // ---- Figure operations ---------------------------------------------------------------
    void Serialize(CArchive& ar) override;
    CFigure* Clone(BOOL keepId) override;
    BOOL IsEmpty() override;
    void Draw3D(CView3d* view) override;
    void Highlight() override;
    void Unhighlight() override;
    void SetColor(COLORREF color) override;
    void SetPartID(CPartID id) override;
    void MarkInView(CView3d* view) override;
    void Unmark() override;
    void EditProperties() override;
    void EndEdit();
    // Places a grip on every knot; dragging one moves the knot and re-solves.
    void PlaceGrips();
    void GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    void GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    double DistanceXY(const CPoint3d& p) override;
    double DistanceInView(const CPoint3d& p, CView3d* view) override;
    void GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box) override;
    BOOL IntersectsBox(const CPoint3d& a, const CPoint3d& b) override;
    BOOL IsInsideRect(const CPoint3d& a, const CPoint3d& b, CView3d* view) override;
    void Move(const CPoint3d& dir, double t) override;
    void Scale(const CPoint3d& c, double kx, double ky, double kz) override;
    double PickLine(const CPoint3d& p, CSelectPrim* prim) override;
    double PickLineInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override;
    int GetLine(const CSelectPrim* prim, CPoint3d& a, CPoint3d& b) override;
    double PickPoint(const CPoint3d& p, CSelectPrim* prim) override;
    double PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override;
    int GetPoint(const CSelectPrim* prim, CPoint3d& out) override;
    void AfterTransform() override;
    void BeforeTransform() override;
    void EndTransform() override;
    void AppendInfo(CMemFile* file) override;
    void AppendDescription(const char* title, CMemFile* file) override;
    // The debug dump: into the file, or appended to the debug dump file.
    void WriteInfo(CString title, std::FILE* file) override;
    int WriteDXF(CDxfFile* file) override;
    int WriteDXFText(std::string& out);
    void NearestPoint(const CPoint3d& p, CPoint3d& out) override;
    void Draw2D(CView2d* view, CDC* dc, double x0, double y0, double k, double k2) override;
    void SetAttributes(const CFigureAttributes& attributes) override;
    void MirrorLocalZ() override;
    int RefreshForView(CView3d* view) override;
    BOOL PushPartLevel(WORD level) override;
    // A constraint or dimension whose first reference names a sketch that
    // is not in the document is given back to this sketch, its owner.
    void CheckReferences(CVexoDoc* doc, std::vector<std::string>& told) override;
    double DistanceInDraftView(const CPoint3d& p, const CDraftProjection* frame) override;
    double PickLineInDraftView(const CPoint3d& p, const CDraftProjection* frame, CSelectPrim* prim) override;
    double PickPointInDraftView(const CPoint3d& p, const CDraftProjection* frame, CSelectPrim* prim) override;
    int GetSegmentKnots(const CSelectPrim* prim, CSelectPrim* first, CSelectPrim* second) override;
    double FindFillet(const CPoint3d& p, CView3d* view, int& index) override;
    double PickRadius(const CPoint3d& p, CSelectPrim* prim) override;
    double PickRadiusInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override;
    double PickRadiusInDraftView(const CPoint3d& p, const CDraftProjection* frame, CSelectPrim* prim) override;
    int GetRadius(const CSelectPrim* prim, CRadiusData* data) override;
    int OwnsPrim(const CPoint3d& p, const CSelectPrim* prim) override;
    // Every point of every segment inside the view rectangle as a knot
    // (kind 30, the segment's id and the point's index), appended unless
    // listed already.
    void CollectKnotsInRect(const CPoint3d& a, const CPoint3d& b, CView3d* view, CArray<CSelectPrim>* out) override;
    // Every point of every segment inside the view rectangle, as knots of
    // kind 30, into the knot-moving box's sink.
    void CollectKnots(const CPoint3d& a, const CPoint3d& b, CView3d* view, CLinkKnotSink* sink);
    // Both ends of the picked segment as knots (kind 10): the reference's
    // point and the one after it; 0.
    int NextPrim(const CSelectPrim* prim, CSelectPrim* first, CSelectPrim* second);
    // Plan distance from the sheet point to the segments and fillets as the
    // drawing view places them (at scale 1); 1e15 for an empty line.
    double DistanceXYToLinks(const CDraftProjection& place, const CPoint3d& p) const;
    // The report of one segment ("Отчет", "Информация на указанный объект",
    // the segment's own lines); empty for no segment.
    CString LinkInfoText(int index) const;
    // Highlights the segment, redraws the active view and shows its report in
    // the long-text box; true when the box was closed with OK. The segment
    // is shown normally again afterwards. false for no segment.
    bool ShowLinkInfo(int index);
    double PickLink(const CPoint3d& p, CView3d* view, int& index) const;
    double PickArcInView(const CPoint3d& p, CView3d* view, int& index) const;
    double PickKnotPlaced(const CPoint3d& p, CView3d* view, CSelectPrim& prim) const;
    void AppendLinkPoints(std::vector<CPoint5d*>& out);
    void ToggleDirection();
    // 1 when the line runs clockwise in its plane (seen from its +Z), else 0.
    int GetWinding();

    // ---- Curve operations ------------------------------------------------------------------
    int GetPointCount() override;
    CPoint3d* GetPoint(int index) override;
    CPoint3d* GetLastPoint() override;
    CPoint3d* GetPoints() override;
    int GetStart(CPoint3d& point, CPoint3d& dir) override;
    int GetFilletCount() override { return CLinkSketch::GetFilletCount(); }
    int GetFilletCount() const override { return CLinkSketch::GetFilletCount(); }
    int IsClosed() override { return IsClosedGeometry() ? 1 : 0; }
    bool IsClosed() const override { return m_Closed; }
    CFillet* GetFillet(int index) override { return CLinkSketch::GetFillet(index); }
    CFillet* GetFillet(int index) const override { return CLinkSketch::GetFillet(index); }
    using CLinkSketch::FindFillet;
    using CLinkSketch::MakeFillet;

    // ---- Driving dimensions ------------------------------------------------------------
    // While the line is marked its dimensions draw their lines with the line
    // and their texts with its name.
    void DrawDimensions(CView3d* view);
    void DrawName(CWnd* window) override;
    // The nearest dimension on the screen while the line is marked: its
    // distance and index; 1e15 and -1 otherwise.
    double PickDimension(const CPoint3d& cursor, CView3d* view, int& index);
    // Removes and destroys the dimension; 0 when the line held it.
    int DeleteDimension(CConstraint* d);
    // The same by index; "BAD Index of Dimens!" and 1 outside the list.
    int DeleteDimension(int index);
    // The linear dimensions bound to no name drive nothing; they take the
    // lengths the line has now (after a knot was dragged, say).
    void RemeasureFreeDimensions();

    // ---- CLinkOwner ------------------------------------------------------------------------
    CFigure* GetOwnerFigure() override { return this; }
    void GetOwnerFrame(CSystemCoord& cs) const override;
    void GetDocumentFrame(CSystemCoord& cs) const override;
    void PointTo2D(const CPoint3d& p, double& s, double& t) const override;

private:
    CSmartLine* NewPart() const;
    // Crossings with the cutters away from the ends, by length along the
    // line (in the fourth field), nearly equal neighbours once.
    std::vector<CPoint5d> CutRecords(CContour* const* cutters, int count);
    void CutOffTail(const CPoint3d& at, bool startSide);
    // Fillets, constraints and dimensions that name segments no longer there
    // (or a corner no longer there) go.
    void DropDanglingReferences();
    bool HasConditions() const;
    // Plane coordinates, closedness, then a re-solve where conditions are.
    int Resolve();
    int ReplaceLinkKeepingId(size_t index, CLinkLine* replacement);
    void TakeOutConstraintsOf(int linkId);
    int MakeLinkAxis(int id, bool vertical);
    // In plane mode: the segment's last point and the next segment's first.
    void MoveEndKeepingKnot(size_t index, const CPoint3d& e);
    // A knot of the mirror copy strictly nearer than best replaces the
    // pick (kind 11, or 13 for a fillet point).
    double MirrorKnotCloser(double best, CSelectPrim* prim,
                            const std::function<double(CSmartLine*, CSelectPrim*)>& pick);

    CPoint3d m_EndBuffer;  // what GetEndPoint and GetPoints answer
    CPoint3d m_StartBuffer;
    CPoint3d m_PointBuffer;
    void CopyFromLine(const CSmartLine& other);
};

// CSurface: a rectangular grid of nodes (point, two tangents, twist and the
// node's two parameter values) evaluated between four neighbouring nodes as a
// bicubic Hermite patch. Every surface-bearing object holds one: the free
// surface figure, each face of a solid, each wall face.
//
// Grid coordinates (s, t): s runs along a grid line from 1 (first point) to
// m_np, t across the lines from 1 to m_nl; the integer part picks the cell,
// the fraction the place in it. The nodes' own parameter values (accumulated
// lengths from 0) are a second system, mapped by GridToParam/ParamToGrid.
#pragma once

#include "surfaces/face.h"
#include "surfaces/net.h"
#include "surfaces/texparams.h"
#include "surfaces/surfrecords.h"
#include "surfaces/trimline.h"
#include "platform/types.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

class CArchive;
class CContour;
class CCubSpline;
class CLine;
class CSpline;
class CBoundBox;
class CDrawDC;
class CMaterial;
class CStdioFile;
class CSystemCoord;
class CLineParams;
class CLineSurface;
struct LINE_2P;
using CLineParamsList = std::vector<CLineParams*>;
class CPlane;
class CSelectPrim;
class CView3d;
struct P2_ST;
struct SKeptCutCells;
struct SGroupOutsideCache;
struct SSettledEdges;

// Where the key of a surface's cut cells stands after its grid and some
// leading cut-out lines, so that a key of more lines can go on from there.
struct SCutKeyState {
    uint64_t lane[4] = {};
};

// m_Type values.
inline constexpr short SURFACE_GENERAL = 0;
inline constexpr short SURFACE_REVOLVED = 2;
inline constexpr short SURFACE_PIPE = 3;
inline constexpr short SURFACE_CYLINDER = 4;
inline constexpr short SURFACE_PLANE = 7;

using CTrimLineList = std::vector<CTrimLine*>;

class CGroupCut;
struct STrimFarSide;

class CSurface : public CCellSurface {
public:
    // Grid limits of the spline fit in each direction.
    static constexpr int kMinGrid = 2;
    static constexpr int kMaxGrid = 1024;
    static constexpr WORD kStoredVersion = 2;

    CSurface();
    CSurface(const CSurface& src);
    CSurface& operator=(const CSurface&) = delete;
    ~CSurface() override;

    virtual CSurface* Clone() const { return new CSurface(*this); }
    // A copy that is about to be cut again and so gets new cells anyway:
    // everything but the cells (their tolerance, material and texture
    // placement are kept), left untessellated. A face with many holes is
    // not copied cell by cell only to throw the copies away. A kind of
    // surface of its own is copied whole (Clone). Null when memory runs out.
    CSurface* CloneWithoutCells() const;
    // s from, s to, t from, t to, s step, t step.
    virtual void GetGridDomain(double& sFrom, double& sTo, double& tFrom, double& tTo, double& sStep,
                               double& tStep) const;
    virtual int EvaluateFull(double s, double t, SSurfacePoint& out, int code) const;
    virtual int Evaluate(double s, double t, CPoint3d& point, int code) const;
    // Point and the derivatives along s and t in grid units; 1 on failure.
    int EvaluateD1(double s, double t, CPoint3d& point, CPoint3d& ds, CPoint3d& dt, int code) const;
    // 1 when other's cell face lies clear of the plane of this surface's
    // first cell (more than its bounding radius + 0.1 away), else 0. Both
    // cell faces are read as they are.
    virtual int IsApartFromPlane(const CSurface& other) const;

    // ---- Grid -----------------------------------------------------------------
    // (Re)initialises as an np x nl grid of zero nodes with default settings;
    // 1 (reported) when the nodes cannot be allocated.
    int Create(int np, int nl);
    // Resizes the node array without moving any record; both sizes nonzero.
    int Realloc(int np, int nl);
    SSurfaceNode* GetNode(int k);
    SSurfaceNode* GetNodeAt(int i, int j);
    const SSurfaceNode* GetNodeAt(int i, int j) const { return const_cast<CSurface*>(this)->GetNodeAt(i, j); }
    // Frees the nodes and the owned lists; the settings stay.
    void FreeAll();
    // Recomputes tangents, twists and parameters from the node points (the
    // second keeps nonzero tangents). 0, or 1 when the grid cannot be fitted.
    int Rebuild(int clearTwist);
    int RebuildKeepTangents(int clearTwist);
    // Grows the surface beyond one border: 0 first line, 1 last line, 2 first
    // column, 3 last column; a positive distance extends outwards.
    void ExtendEdge(int side, double distance);
    // Turns one line of a two-line grid about the other.
    int RotateLine(int which, double angle);
    short GetIdPf() const { return static_cast<short>(ID >> 16); }

    // ---- Evaluation and parameter mapping ------------------------------------
    int EvaluateFrame(double s, double t, SSurfaceFrame& out, int code) const;
    // The iso-line at fixed s through one node per grid line (IsoLineT: at
    // fixed t, one node per point of a line) as a new spline segment the
    // caller owns; null when it cannot be made.
    CSpline* IsoLineS(double s) const;
    CSpline* IsoLineT(double t) const;
    // The window of the half selectors; widen moves each bound out by n / 5.
    void GetParamRange(SParamRange& range, int widen) const;
    void SetHalves(short halfS, short halfT, int planeWhole);
    void GridToParam(double s, double t, double& ps, double& pt) const;
    double ParamToGridS(double ps) const;
    double ParamToGridT(double pt) const;
    // Makes sure the sample net is at least as fine as tolerance; 0 or 1.
    int EnsureNet(double tolerance);
    // The cell face, tessellated from the sample net (tolerance 1.0) when it
    // is out of date.
    CFace& GetFace();
    int GetMainPlane(CPlane& out);
    // 1 when every node lies on the plane of the largest cell and the normals
    // at all nodes are square to it.
    int IsFlat();
    // Arc length along the grid line at t from s = 1 to s (whole: its whole
    // length); ArcLengthAlongT along the line at s. 0 when it cannot be made.
    double ArcLengthAlongS(double s, double t, double& whole) const;
    double ArcLengthAlongT(double s, double t, double& whole) const;
    // The eight-int descriptor the numeric routines take.
    void GetNumDesc(int32_t* desc, int code) const;

    // ---- Edges ----------------------------------------------------------------
    int BuildEdges();
    CTrimLine* EdgeAtS(double s) const;
    CTrimLine* EdgeAtT(double t) const;
    int AddEdge(CTrimLine* edge);
    int RemoveEdge(int i);
    void ClearEdges();
    CTrimLine* GetEdge(int i);
    CTrimLine* FindEdgeById(int id);
    int GetEdgeCount() const { return static_cast<int>(m_Edge.size()); }
    // Picks among straight edges (two points); the distance, 1e15 for none.
    double PickStraightEdge(const CPoint3d& point, int& id);
    // Over every point of every edge; prim-like answer: edge ID and index.
    double PickEdgePoint(const CPoint3d& point, int& edgeId, int& pointIndex);

    // Picks in a 3D view (window positions through the view hooks). A picked
    // primitive carries the edge ID in Index, the node or point index in
    // SubIndex and its kind in Kind: 0 a node, 2 a point of an edge.
    // Distances are in pixels; 1e15 when nothing qualifies.
    double PickNodeInView(const double* point2d, const CView3d* view, CSelectPrim& prim) const;
    double PickEdgePointInView(const CPoint3d& cursor, const CView3d* view, CSelectPrim& prim);
    double PickStraightEdgeInView(const CPoint3d& cursor, const CView3d* view, int& id);
    // Index of the edge nearest to the cursor in the view; dist its distance.
    int NearestEdge(const CPoint3d& cursor, const CView3d* view, double& dist);
    // The point of a picked node (Kind 0) or edge point; 1 when it is gone.
    int GetPrimPoint(const CSelectPrim& prim, CPoint3d& out);

    // ---- Trim lists -------------------------------------------------------------
    // Appends a copy of the line to the cut-outs; 1 (reported) for null.
    int AddCutoutLine(const CTrimLine* line);
    void ClearCutouts();
    void ClearOutline();
    void DeleteTrimLines();

    // ---- Trim-line bookkeeping ------------------------------------------------------
    // Takes the line into the pending trim lines once its close points are
    // merged and it is at least 0.0001 long (a shorter one is deleted); 0,
    // or 1 (reported) for null.
    int AddTrimLine(CTrimLine* line);
    // Drops the cut-outs and the edges; the cells are rebuilt on next use.
    void UnTrim();
    CTrimLine* GetOutlineLine(int i);
    // Side of the grid point relative to the line in node parameter values:
    // 0 right, 1 left, 2 on it or undetermined.
    int TrimLineRelation(double s, double t, const CTrimLine& line) const;
    // Marks as breaks the points where trim crosses line; count their number.
    int InsertBreaksToLine(CTrimLine* line, const CTrimLine* trim, int& count);
    // Splits the edges where trim crosses them.
    int InsertEdgeBreaks(const CTrimLine& trim);
    // Deletes the edges lying on trim's cut-away side.
    int RemoveCutEdges(const CTrimLine& trim);
    // A polyline trim line through the points projected onto the surface,
    // cutting away the side away from inner; null on failure (reported).
    CTrimLine* MakeTrimLine(const std::vector<CPoint3d>& points, const SSurfacePoint& inner);
    // A pending trim line from a crossing curve with other; its cut-away
    // side from other's normal, swapped by invert and by this flip flag.
    int AddLineCrossing(const CSurface& other, const CLineParams& params, int invert);
    // Moves every point by dist along the normal at its (s, t).
    int OffsetTrimLine(CTrimLine& line, double dist) const;
    // 0 when params is empty or runs wholly along one grid border.
    int IsOffBorder(const CLineParams& params) const;
    // Appends the section by the plane as trim lines traced on the surface.
    int IntersectPlane(CTrimLineList& out, const CPlane& plane);
    CTrimLine* SectionTrimLine(double s1, double s2, double t1, double t2, const CPlane& plane) const;
    // Points of grid line j where the z of the normal changes sign, largest s
    // first; null with fewer than 3 points per line.
    CTrimLine* SilhouettePointsOnLine(int j) const;

    // ---- Trim regions -------------------------------------------------------------------
    // The cut-outs as groups, runs of consecutive lines with equal numbers.
    std::vector<CTrimLineList> GetCutoutGroups() const;
    // The same, made again only when the lines or their numbers changed
    // since the last call: a cut asks for them at every step, and a face
    // with many holes has hundreds of groups.
    std::shared_ptr<const std::vector<CTrimLineList>> CutoutGroups() const;
    // 0 when the grid point lies on the side a group of trim lines removes.
    int IsKeptByTrims(double s, double t, const CTrimLineList& group) const;
    // The answer IsKeptByTrims gives at every point beyond the group's box
    // (not known for open groups).
    STrimFarSide KeptBeyondBox(const CTrimLineList& group) const;
    int DropLinesOnCutSide(std::vector<CLineParams*>& lines, const CTrimLine& trim) const;
    int DropLinesOutsideTrims(std::vector<CLineParams*>& lines, const CTrimLineList& group) const;
    void DropPartsOutsideTrims(CTrimLineList& parts, const CTrimLineList& group) const;
    // Cuts line at every cut-out and hands the parts lying inside every
    // cut-out group to out, which owns them. The line itself stays the
    // caller's and keeps its part before the first crossing; a copy of that
    // part is among the candidates.
    int ClipLineByTrims(CTrimLine* line, CTrimLineList& out);
    int BreakEdgesByTrims(const CTrimLineList& lines);
    int AddIntersectionLines(const CSurface& other, std::vector<CLineParams*>& lines, int invert);
    // (s1, t1) of X from its neighbours by the distances on this surface at
    // the (s2, t2) of the three.
    int InterpolateOtherParams(P2_ST& X, const P2_ST& A, const P2_ST& B) const;

    // ---- Cell splitting ---------------------------------------------------------------------
    void CellOf(double s, double t, double& x, double& y) const override { GridToParam(s, t, x, y); }
    int CrossCellWithTrim(const CQuadCell& cell, const CLineSurface* seg, CQuadVertex& P, CQuadVertex& Q,
                          int& edgeP, int& edgeQ) const override;
    // Splits face cell `cell` along the grid line s = x (t = x).
    int insert_FACES_paramS(int cell, double x);
    int insert_FACES_paramT(int cell, double x);
    int SplitCellsAlongTrimT(const CTrimLine& trim);
    int SplitCellsAlongTrimS(const CTrimLine& trim);
    // Whether the cell edge (a, b)-(c, d) in node parameter values crosses
    // the trim stretch; 0 with the crossing's grid coordinates.
    int CrossCellEdge(double a, double b, double c, double d, const SCellEdgeLine& edge, const CLineSurface& seg,
                      double& s, double& t) const;
    // 2 with two distinct crossings of the stretch with the cell's edges.
    int CrossCellBySegment(const CQuadCell& cell, const CLineSurface& seg, CQuadVertex& p1, CQuadVertex& p2,
                           short& e1, short& e2) const;
    // Inserts a trim point lying inside face cell `cell` as a new vertex.
    int get_POINTNS_SURFACE(int cell, const CTrimPoint& pt);
    int SplitTriangleAtPoint(int cell, const CQuadVertex& x);
    // Refines a net of at most 2 x 2 to 5 x 5 when the surface has cut-outs.
    int RefineNetForCutouts(CNet& net) const;

    // ---- Queries -------------------------------------------------------------------
    // Node point and node parameters of the node nearest to p; normal untouched.
    void NearestNode(const CPoint3d& p, SSurfacePoint& out) const;
    // Where the line through point along dir meets the surface (offset by
    // the range's distance) inside the range's window; 0, or 1 when none.
    int IntersectLine(const CPoint3d& point, const CPoint3d& dir, const SParamRange& range, double tol,
                      SSurfacePoint& out) const;
    int IntersectLineFrom(const CPoint3d& point, const CPoint3d& dir, const SParamRange& range, double tol,
                          double s0, double t0, SSurfacePoint& out) const;
    // The surface point nearest to p; 0, or 1 when none is found.
    int ProjectPoint(const CPoint3d& p, const SParamRange& range, double tol, SSurfacePoint& out) const;
    int ProjectPointFrom(const CPoint3d& p, const SParamRange& range, double tol, double s0, double t0,
                         SSurfacePoint& out) const;
    // The section by a plane traced inside the window, as curve nodes (point,
    // unit tangent, arc length), at most 1024; st receives (s, t) per node.
    int SectionNodes(const SParamRange& range, const CPoint3d& planePoint, const CPoint3d& planeNormal,
                     double tol, std::vector<CPoint7d>& nodes, std::vector<double>* st = nullptr) const;
    // The crossing with another surface as curve nodes; stst receives
    // (s, t on this surface, s, t on the other) per node.
    int CrossingNodes(const SParamRange& rangeA, const CSurface& other, const SParamRange& rangeB, double tol,
                      std::vector<CPoint7d>& nodes, std::vector<double>* stst = nullptr) const;

    // ---- Builders from curves ------------------------------------------------------
    // Each replaces the grid: the curves' nodes run along s, the stations or
    // sections along t. 0 on success, 1 on failure (the rebuild's result
    // where it runs); on failure the surface keeps what was set so far.
    // The profile moved along dir (not normalised) to a and to b: two lines.
    int Extrude(const CCubSpline* profile, const CPoint3d* dir, double a, double b);
    int ExtrudeSpline(const CSpline* profile, const CPoint3d* dir, double a, double b);
    // One line per section. With equalise, sections with fewer nodes than
    // the longest are re-sampled in place on its relative arc lengths;
    // without it unequal node counts are refused.
    int MakeRuled(const std::vector<CSpline*>& sections, int equalise);
    // A strip standing on base along the curve, its far edge raised by h
    // along base's normal.
    int MakeStripOnSurface(CSurface* base, CContour* curve, double h);
    // A new grid through lines lying on this surface (one per t line, or
    // per s line), keeping the surface's normals along them. The lines are
    // changed: re-sampled to equal counts, their tangents set to normals.
    int RegridAlongT(const CTrimLineList& lines);
    BOOL RegridAlongS(const CTrimLineList& lines);

    // Ruled surface between two curves (the second re-sampled on the first's
    // node count when they differ); empty when either is missing.
    CSurface(const CCubSpline* a, const CCubSpline* b);
    CSurface(const CSpline* a, const CSpline* b);
    // Loft through count sections; match re-samples them on the longest.
    CSurface(CCubSpline* const* sections, int count, int match);
    // The profile revolved by angle (radians) about the axis through
    // axisPoint along axisDir: 7, 13 or 25 sections.
    CSurface(const CSpline* profile, const CPoint3d* axisPoint, const CPoint3d* axisDir, double angle);
    // Writes into target (of this grid's size) this surface moved by d along
    // its normals; 1 for |d| > 100000 or a failed rebuild.
    int Offset(double d, CSurface& target) const;
    // Cylinder standing on the base centre along axis.
    int MakeCylinder(const CPoint3d& centre, const CPoint3d& axis, double radius, double height, double tolerance);
    // A flat 2 x 2 surface a tenth larger than the closed polyline, trimmed
    // back to it.
    int MakePlanarFromPolyline(const CLine* polyline);
    // ---- Flat faces inside closed contours -------------------------------------------
    // A flat face (kind SURFACE_PLANE, a 2 x 2 grid on the contour's bounding
    // rectangle in its own frame) cut to the closed contour. clockwise: 1
    // when the contour runs clockwise in its frame. 0, or 1 on failure (the
    // surface is then left as far as it got and is to be discarded).
    int MakePlanar(CContour* contour, short& clockwise);
    // The same for an outer contour (first) with holes and islands; the grid
    // gets a margin of 0.05 of the width and height. The side removed by each
    // contour follows from its nesting depth, not its running direction.
    int MakeFromGenerators(const std::vector<CContour*>* contours);
    // A flat face in plane (its normal turned towards hint) cut by a chain
    // of spline segments lying in it; cut points into the side that goes at
    // the first segment's start. Points are in the active document's system;
    // without an active document nothing is built. 0, or 1 on failure.
    int MakePlanarFromSplines(const std::vector<CSpline*>& chain, const CPlane* plane, const CPoint3d* hint,
                              const CPoint3d* cut);
    // Area of the part of the surface kept by every cut-out group, summed over
    // samples x samples cells of the grid domain by the trim-region test.
    double GetKeptArea(int samples) const;
    // A circular hole of radius about centre, in the plane square to axis,
    // as its own cut-out group with an edge; 0, or 1 on failure.
    int CutHole(const CPoint3d& centre, const CPoint3d& axis, double radius);

    // Cuts a hole along a closed chain of spline segments lying on the
    // surface: the region holding inner goes. A segment whose start is
    // farther than 0.02 from its predecessor's end is reversed first (the
    // caller's segment changes). The chain's lines are one cut-out group,
    // each with an edge. 0, or 1 when a segment cannot be projected (the
    // lines added so far stay).
    int AddTrimContour(const std::vector<CSpline*>& chain, const CPoint3d* inner);

    // ---- Swept surfaces, pipes, strips, discs and conics ----------------------------
    // The generator copied at every guide node, carried there from the node
    // before and turned with the guide: mode 1 by the signed angle between
    // the neighbouring tangents, mode 0 by their turn in plan and their tilt
    // (each skipped beyond a right angle), any other mode not turned. The
    // generator is expected at the guide's start and is left at its end.
    int Sweep(CSpline* generator, const CSpline* guide, int mode);
    // A flat profile drawn about the origin in the XY plane, stood across the
    // guide at its start and swept along it turning with it.
    int SweepProfile(CContour* profile, const CCubSpline* guide);
    // The generator started on guide 1 at every node of it, turned and scaled
    // so that its half-length point reaches guide 2 at the same relative arc
    // length. The guide nearer to the generator's start is guide 1.
    int SweepTwoGuides(const CCubSpline* generator, const CCubSpline* guide1, const CCubSpline* guide2);
    // Blends of the two generators by relative arc length along guide 1,
    // each started on guide 1 and turned and scaled so that its end reaches
    // guide 2.
    int SweepTwoGuidesBlend(CContour* generator1, CContour* generator2, CContour* guide1, CContour* guide2);
    // The first generator as it stands at the guide's start blended into the
    // second as it stands at the guide's end, each turned with the guide
    // from its own end (mode 2: moved only).
    int SweepBlend(CContour* generator1, CContour* generator2, CContour* guide, int mode);
    // A circle of the radius carried along the guide normal to it (kind 3).
    int MakePipe(const CCubSpline* guide, double radius);
    int MakePipeSpline(const CSpline* guide, double radius);
    // A flat 2 x 2 strip: s along the segment, t along dir to the distance a;
    // the grid normal is the segment's direction x dir.
    int MakeStrip(const LINE_2P* segment, const CPoint3d* dir, double a);
    // Discs of the radius about the centre in the plane square to dir, whose
    // grid normal points against dir: a square trimmed by a nine-node circle,
    // or by a circle drawn at the chord tolerance.
    int MakeDisc(const CPoint3d* centre, const CPoint3d* dir, double radius);
    int MakeCircleCap(const CPoint3d* centre, const CPoint3d* dir, double radius, double tolerance);
    // A flat rectangle in the plane around the section segments, widened by
    // the margin on every side, its normal turned away from the point.
    // "No Crossing Solid & Plane" and 1 without segments.
    int MakeSectionFaceFromSegments(const CPlane& plane, const std::vector<std::pair<CPoint3d, CPoint3d>>& segments,
                                    const CPoint3d& away, double margin);
    // The same around the section of a cell face by the plane.
    int MakeSectionFaceOfFace(const CPlane* plane, const CFace* face, const CPoint3d* away, double margin);
    // Frame of a flat surface: origin at the first node, X towards the
    // second, Z along the grid normal; nonzero when the nodes are collinear.
    int GetPlaneCS(CSystemCoord* out) const;
    // Signs the offset distance by the side of the line a-b (in the surface's
    // plane) the cursor is on, left positive, and shows the way as an arrow
    // standing where the line of sight meets the plane. A line with the
    // face on one side only (along its border) takes that side.
    void ShowOffsetSide(CView3d* view, const CPoint3d* a, const CPoint3d* b, double* dist);
    // Which side of the line A-B (plane frame coordinates) the face's cells
    // lie on just by its middle: 1 left, 0 right, 2 both or neither.
    int SideWithFace(const CPoint3d& A, const CPoint3d& B, const CSystemCoord& frame);
    // Turns the surface by the angle about the axis from a towards b
    // (right-hand rule).
    void Rotate(const CPoint3d* a, const CPoint3d* b, double angle);
    // Conic lofts through the guides: stations at equal relative arc lengths
    // of each guide (at least 19), or in the normal planes of the spine (at
    // least 9, at equal steps of its length when it has fewer nodes).
    int MakeConic(CContour* guideA, CContour* guideB, CContour* guideC, double f1, double f2);
    int MakeConicAlongSpine(CContour* guideA, CContour* guideB, CContour* guideC, CContour* spine, double f1,
                            double f2);
    // A cut-out along a closed chain of spline segments lying on the surface,
    // applied at once: the region holding inner goes. Oriented like
    // AddTrimContour; the chain's lines bound one region. TRUE on failure.
    BOOL AddCutout(const std::vector<CSpline*>& chain, const CPoint3d* inner);

    // ---- Cut-outs ------------------------------------------------------------------------
    // The contour projected onto the surface as a cut-out keeping the side of
    // inner (tolerance: the contour's chord); the edges are cut by it and its
    // kept portions become edges. 0, or 1 on failure.
    int AddTrim(CContour* curve, const CPoint3d* inner, double tolerance);
    // Copies of the lines (each side flag inverted with toggle) applied at
    // once as one group, as crossing lines from an intersection are; the
    // caller keeps its lines. TRUE on failure.
    BOOL AddCrossingLines(const CTrimLineList& lines, int toggle);
    // Applies the pending lines (AddTrimLine): one line from border to
    // opposite border of an untrimmed surface regrids it; otherwise the
    // lines become one cut-out group with their edges. 0 also when nothing
    // is pending; the pending lines stay for the caller to delete.
    int ApplyTrims();
    // ApplyTrims leaving the cells to be cut when they are next asked for
    // (they are marked stale): a face given many cut-outs one after another
    // is then cut once for all of them instead of once for each.
    int ApplyTrimsLeavingCells();
    // ApplyTrims in two steps, for a piece judged by its cells before it is
    // known to be kept: the first takes the pending lines over and records
    // them as cut-outs, as ApplyTrims does; the second, only for a piece
    // that is kept, does the edge work ApplyTrims does with them. A face
    // with many cut-outs has as many edges, and a piece only judged never
    // needs them. The two give what ApplyTrims gives: the cells come from
    // the cut-outs alone, and the edge work sees the cut-outs and the lines
    // as ApplyTrims shows them to it.
    struct SDeferredEdges {
        SDeferredEdges() = default;
        SDeferredEdges(const SDeferredEdges&) = delete;
        SDeferredEdges& operator=(const SDeferredEdges&) = delete;
        ~SDeferredEdges();
        CTrimLineList lines;       // the lines applied, owned
        std::vector<short> trimNo;  // their numbers as they came
    };
    // 0 done, 1 failure, -1 when ApplyTrims would go another way (a line
    // right across the untrimmed surface regrids it): nothing changed then.
    int ApplyTrimsDeferringEdges(SDeferredEdges& deferred);
    // 0, or 1 on failure; the lines stay with deferred.
    int FinishDeferredEdges(const SDeferredEdges& deferred);
    // Cuts every cut-out into freshly built cells, group by group.
    int ApplyTrimsToCells(double tolerance);
    // The same from the group starting at cut-out line first on, the cells
    // already holding every line before it.
    // last, when given, is the last group made ready already.
    int ApplyTrimsToCellsFrom(size_t first, double tolerance, CGroupCut* last = nullptr);
    // After a new cut-out: a surface that has cells gets them rebuilt at
    // their own tolerance with every cut-out applied; one without is left
    // to be tessellated on its next use. 0, or BuildNet's failure.
    int RecutCells();
    // Cuts the cells by one line (re-projected at the tolerance) and deletes
    // those on its removed side; a surface without cells is left alone.
    int TrimCellsByTrim(const CTrimLine* trim, double tolerance);
    // The same for a group of lines bounding one region.
    // later: the cells the group removes are only marked gone (see
    // m_GoneCells) and left in place, to go with the last group's pass.
    int TrimCellsByGroup(const CTrimLineList& group, double tolerance, bool later = false);
    int TrimCellsByGroup(CGroupCut& cut, bool later = false);
    // Whether the cell at place i was removed by a cut whose pass is still
    // to come (see TrimCellsByGroup).
    int MarkCellsGone(const CGroupCut& cut, const std::vector<int>& near, const std::vector<uint8_t>& hairlines);
    bool CellGone(size_t i) const { return i < m_GoneCells.size() && m_GoneCells[i]; }
    // Splits the cells so that no straight stretch of the line runs inside
    // one; near, when given, gets the places of the cells it looked at.
    int SplitCellsByTrim(const CTrimLine& trim, std::vector<int>* near = nullptr);
    // Makes every point of the line a vertex of the cell it falls in.
    int InsertTrimPoints(const CTrimLine& trim);
    // Adds the portions of the line that the existing cut-outs keep as edges.
    int AddTrimEdges(const CTrimLine& trim);

    // ---- Cutting across the borders and limiting by a plane -------------------------------
    // The 3D points where the line crosses the border line (ends lying on
    // the border included, near duplicates dropped); 0, or 1 on failure.
    int CrossTrimWithBorder(const CTrimLine& border, const CTrimLine& trim, std::vector<CPoint3d>& out) const;
    // 1 failure, 2 not a cut from border to opposite border, 3 across both s
    // borders (s = 1 and s = m_np), 4 across both t borders.
    int ClassifyCut(const CTrimLine& trim) const;
    // A new grid through the iso-lines of s (of t) clipped by the line, its
    // removed side dropped. The line stays the caller's. TRUE on failure,
    // the grid then unchanged.
    BOOL CutAcrossS(CTrimLine* trim);
    BOOL CutAcrossT(CTrimLine* trim);
    // Either of them after classification; only for untrimmed surfaces.
    BOOL CutAcross(CTrimLine* trim);
    // Cut across along a curve projected onto the surface, keeping the side
    // of inner.
    BOOL CutAlongCurve(CContour* curve, const CPoint3d* inner, double tolerance);
    // Cut across the t borders along a spline lying on the surface, keeping
    // the side of inner.
    BOOL CutAlongSpline(const CSpline* spline, const CPoint3d* inner);
    // Cuts the surface by a plane that crosses two opposite borders once
    // each, keeping the control point's side. Planes crossing a border more
    // than once, cutting a corner off or having the control point on them
    // are refused (1). A plane that crosses no border pair: 1 with report,
    // else 0 and nothing changes.
    int LimitByPlane(const CPlane& plane, const CPoint3d& control, int report);
    int LimitByPlaneAlongS(const CPlane& plane, const CPoint3d& control);
    int LimitByPlaneAlongT(const CPlane& plane, const CPoint3d& control);
    // A surface of two lines: its last line moved out along the t tangents
    // beyond the plane, then limited by it (keeping the first line); nothing
    // when the last line is within 0.02 of it already. TRUE on failure.
    BOOL LimitByPlaneAuto(const CPlane& plane);

    // ---- Rolling-ball fillet ------------------------------------------------------------------
    // This surface becomes the blend of radius r between faces a and b
    // along their crossing line x (points in space): a ball rolled between
    // the faces (offset against the normal of a face whose range flag is 1)
    // touches them along contactA and contactB, which are refilled. The
    // fillet's normals point towards the ball centres. 0, or 1 on failure.
    int MakeRollingFillet(const CSurface* a, const SParamRange& rangeA, const CSurface* b,
                          const SParamRange& rangeB, const CTrimLine* x, double r, CTrimLine* contactA,
                          CTrimLine* contactB);

    // ---- Crossings with flat surfaces -------------------------------------------------
    // The crossing curve of this surface with the flat surface F as a
    // parameter polyline; a border of this surface lying in F's plane widens
    // the traced window by half a cell beyond it. 0 (also when nothing is
    // found), 1 on failure.
    int IntersectFlat(CSurface* flat, CLineParams* out);
    // The same curve as the nodes of a spline (none when nothing is found).
    int IntersectFlatToNodes(CSurface* flat, CSpline* out);
    // Called on a flat surface: where the segment p-q crosses it; 0 with x,
    // or 1 when it does not.
    int CrossSegmentFlat(const CPoint3d* p, const CPoint3d* q, CPoint3d* x) const;
    // Crossing of two flat surfaces: the points where the borders of each
    // cross the other, as one line of (at most) two distinct points in
    // space; 0 with the line, 1 when they do not meet.
    int IntersectFlatFlat(const CSurface& other, std::vector<CPoint3d>& line) const;
    // Crossing of two flat surfaces of any grid (a disc ruled round its
    // centre, a planar face of many cells): every stretch of the line the
    // two planes share that lies in both, added to lines (the caller owns
    // them), each broken where it passes a seam or a point the grid
    // gathers into. Nothing for parallel planes. 0, 1 when memory runs out.
    int IntersectFlatFaces(const CSurface& other, CLineParamsList& lines) const;
    // The lines along each border of this surface that lies in the flat
    // surface's plane, where the border runs over the flat surface (this
    // surface's parameters first); borders receives which borders lie in
    // the plane (0 t first, 1 t last, 2 s first, 3 s last). 0, 1 when
    // memory runs out.
    int BorderInFlatLines(const CSurface& flat, CLineParamsList& lines, std::vector<int>& borders) const;
    // ---- Surface-surface intersection and projection along a direction ---------------
    // Chord tolerance of the cell faces the intersection tests read.
    static constexpr double kIntersectTolerance = 1.1;
    // 1 when the two certainly do not meet: the cell faces' bounding spheres
    // lie apart, or a flat surface's plane lies clear of the other's sphere.
    // A surface without cells is tessellated first; a failure answers 1.
    virtual int IsApart(CSurface& other);
    // One connected intersection line, (s, t) on this surface then on the
    // other per point. 0, also when they do not meet (the line is empty); 1
    // when memory runs out. The tracing starts where the line crosses a
    // border, so of several lines one comes back and a closed curve inside
    // both surfaces none; with further given, it receives how many more
    // lines the crossings of the two cell faces show (0: the line is all).
    virtual int Intersect(CSurface& other, CLineParams& line, int* further = nullptr);
    // Every intersection line: the one Intersect traces, then one traced
    // from each crossing of the two cell faces that no line passes through
    // yet, closed curves included; the caller owns the lines. unresolved:
    // crossings of the cells from which no line could be traced (touching
    // surfaces, or cells crossing where the surfaces only come close). 0, 1
    // when memory runs out.
    int IntersectAll(CSurface& other, CLineParamsList& lines, int* unresolved = nullptr);
    // Two flat surfaces: the stretch between the border crossings of each
    // with the other as a two-point line; empty when they miss or only touch.
    int IntersectFlatFlat(CSurface& other, CLineParams& line);
    // The intersection line as spline nodes; 0 (nothing added when they do
    // not meet), nonzero on failure. further as for Intersect.
    int IntersectToSpline(CSurface* other, CSpline* out, int* further = nullptr);
    int IntersectFlatFlatToSpline(CSurface* other, CSpline* out);
    // The crossing traced in this surface's window against the whole other
    // surface: as parameter pairs (0, also when empty; 1 when out cannot be
    // sized), as spline nodes, or as a new cubic spline (null for none).
    int IntersectToParams(const SParamRange& range, CSurface& other, CLineParams& out) const;
    int IntersectToNodes(const SParamRange& range, CSurface& other, CSpline& out) const;
    CCubSpline* CrossingSpline(const SParamRange& rangeA, CSurface& other, const SParamRange& rangeB,
                               double tol) const;
    // The curve projected onto the surface along the direction, traced in
    // the window when one is given (solids aim holes through a face's
    // widened range), else over the whole surface; the caller owns it, null
    // when the curve misses the surface.
    CSpline* ProjectSplineAlongDir(const CSpline& spline, const CPoint3d& dir, const SParamRange* window = nullptr);
    CCubSpline* ProjectCubicAlongDir(const SParamRange& window, const CCubSpline& spline, const CPoint3d& dir);
    // Segment by segment, joined within the modelling tolerance; null for
    // fewer than two points.
    CLine* ProjectPolylineAlongDir(const SParamRange& window, const CLine& polyline, const CPoint3d& dir);
    // Adds every intersection line to both surfaces as pending crossing
    // lines, each surface's removed side from the other's normal, swapped by
    // its invert flag; with a clip flag set, the portions lying in a removed
    // region of the other surface are left out. found: 1 when lines were
    // added. unresolved: as for IntersectAll. 0, or 1 on failure.
    int IntersectSurface(int invertOwn, CSurface* other, int invertOther, short* found, int clipOwn, int clipOther,
                         int* unresolved = nullptr);
    // Cuts lines whose second pair of parameters lies on other where they
    // cross other's cut-outs and drops the portions in removed regions.
    int ClipParamLines(CLineParamsList& lines, const CSurface& other) const;
    int ClipParamLinesByTrims(CLineParamsList& lines, const CSurface& other) const;

    // ---- Tessellation, drawing and outlines ----------------------------------------
    // Chord tolerance of the cell face made on demand, of areas, of the
    // plan-facing test and of silhouettes traced without a view.
    static constexpr double kFaceTolerance = 1.0;
    static constexpr double kAreaTolerance = 0.1;
    static constexpr double kPlanTolerance = 2.0;
    // Samples the net at the chord tolerance and makes the cell face from it,
    // texture coordinates mapped when asked. 0, or 1 when any step fails:
    // then the surface has no cells and stays untessellated, so the next use
    // tries again instead of working on a half-built face.
    int BuildNet(double tolerance, int texture);
    // Tessellates at the tolerance unless the cells are up to date.
    int EnsureTessellated(double tolerance);
    // While one lives (on this thread), every face built notes its cells,
    // however many and whether or not cut-outs trim it, so that the
    // tessellation asked for next at the same chord keeps them instead of
    // building them again. For an operation whose result is likely to be
    // tessellated again at the chord it was cut at, such as a Boolean:
    // elsewhere faces without cut-outs are cheap enough to build again,
    // and a big face's cut cells are kept as such anyway.
    class CNoteEveryBuild {
    public:
        CNoteEveryBuild();
        ~CNoteEveryBuild();
        CNoteEveryBuild(const CNoteEveryBuild&) = delete;
        CNoteEveryBuild& operator=(const CNoteEveryBuild&) = delete;
    };
    // Gives the cells, their parameter records, the sample net and the kept
    // cut cells back to the heap; the surface stays untessellated, so its
    // next use cuts it into cells again (the same ones). For faces nobody
    // draws or measures for a long time, such as a Boolean's tools kept
    // to replay the step.
    void DropCells();
    // Chord tolerance of drawing and picking in a view: about two pixels.
    static double DisplayTolerance(const CView3d* view);
    int RefreshForView(const CView3d* view);
    int BuildOutline(double tolerance, int texture);
    int BuildOutlineForView(const CView3d* view, double tolerance);
    int BuildSilhouette(const CView3d* view);
    int TraceSilhouette(const CView3d* view);
    int ClipOutlineByTrims();
    void Draw3D(const CView3d* view, int highlighted);
    void DrawWire(const CView3d* view, int highlighted);
    void DrawOutlineLines(const CView3d* view, int highlighted);
    void DrawEdges(const CView3d* view, int highlighted);
    int DrawDepth(const CView3d* view);
    void Draw2D(int highlighted, CDrawDC* dc, double dx, double dy, double scale);
    double DistanceInView(const CPoint3d& cursor, const CView3d* view);
    double DistanceToOutline(const CPoint3d& cursor, const CView3d* view);
    int IsInViewRect(const CPoint3d& a, const CPoint3d& b, const CView3d* view);
    int IntersectsBox(const CPoint3d& a, const CPoint3d& b);
    void GetBoundBoxCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box);
    void GetBoundBox(CBoundBox& box);
    double GetArea();
    // The section of the cells as polylines owned by the caller; 1 on failure.
    int SectionByPlane(const CPlane& plane, std::vector<CLine*>& out, double tolerance);
    int FacesUpInPlan();
    int CollectOutlineLines(CTrimLineList& out);
    // The surface point under the cursor; 0, or 1 for none.
    int PickSurfacePoint(const CView3d* view, const CPoint3d& cursor, SSurfacePoint& out);
    // A temporary arrow along the normal at the surface point under the
    // view's cursor (reversed when reverse is 1).
    void ShowNormalAtCursor(CView3d* view, int reverse);
    // The edges as DXF polylines on the layer; 1 when one cannot be written.
    int WriteEdgesDXF(CStdioFile* file, int layer);
    // Appends the plan points (z 0) where the edges cross the plane; their
    // number.
    int CrossEdgesXY(const CPlane& plane, std::vector<CPoint3d>& out);
    // Builds the border edges when there are none, then puts points into
    // every edge so that no span is longer than the step (at most the
    // points a trim line holds). 0, or 1 when an edge cannot be made.
    int PrepareEdges(double step);
    // The face's texture state, and that state given back after a rebuild.
    TextureParams& GetTextureParams(TextureParams& out) const;
    int ApplyTextureParams(const TextureParams& params);

    // ---- Placement, material and texture mapping ---------------------------------------
    void Move(const CPoint3d& dir, double dist);
    void Scale(const CPoint3d& base, double sx, double sy, double sz);
    void MirrorZ();
    void ToLocalAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    void ToWorldAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    void ToLocal(const CSystemCoord& cs);
    void FromLocal(const CSystemCoord& cs);
    void GetFirstNormal(CPoint3d& out);
    void SetMaterial(const CMaterial* material);
    void FlipNormals();
    void SetRenderMode(BYTE mode) { m_RenderMode = mode; }
    int IsShadedInView(const CView3d* view) const;
    int EditTextureMatrix(double offsetX, double offsetY, double kx, double ky, double angle);
    void ResetTextureMatrix();
    short SetMapSize(float size, short mode);
    void ResetMapRectangle() { m_MapRectangle = 255; }
    // Texture coordinates of every cell vertex by the mapping mode.
    void MapTexture();
    void MapTextureByParams();
    int MapTextureByPlane();

    // ---- Storage ------------------------------------------------------------------
    void Serialize(CArchive& ar);
    int WriteSurf1(std::FILE* file) const;
    int Dump(std::FILE* file) const;

    // ---- Data -----------------------------------------------------------------------
    DWORD ID = 0;
    SSurfaceNode* m_Nodes = nullptr;
    int m_nl = 0;
    int m_np = 0;
    short m_Type = 0;
    COLORREF m_Color = 0xAF8FB0;
    BYTE m_RenderMode = 7;
    CFace m_Face;
    CNet m_Net;
    CTrimLineList m_Cutout;
    CTrimLineList m_Edge;
    CTrimLineList m_WorkLine;
    CTrimLineList m_TrimLine;
    BYTE m_Flip = 0;
    DWORD m_Tessellated = 0;
    short m_TrimCounter = 0;
    CTrimLineList m_Outline;
    DWORD m_OutlineValid = 0;
    // Set while ApplyTrimsLeavingCells runs: the cut leaves the cells stale.
    bool m_DeferRecut = false;
    // While several groups of cut-outs are cut into the cells one after
    // another, the cells each removed, by place: they are passed over by the
    // groups after it and go in one pass with the last group's. A face cut
    // by many holes would otherwise move all its cells for every hole.
    std::vector<uint8_t> m_GoneCells;
    // Meanwhile, for each cell by place, a box holding its vertices' grid
    // (s, t) and one holding its corners in the parameter plane: the
    // searches for the cells near a new line read these few numbers instead
    // of every cell, then test the cells found as before. A cell only ever
    // shrinks while it is cut (its pieces lie within it), so a box stays
    // around its cell; cells added since are boxed as they are first sought.
    struct SCellBox {
        double grid[4];   // s from, s to, t from, t to
        double param[4];  // the same in the parameter plane
    };
    std::vector<SCellBox> m_CellBoxes;
    bool m_BoxCells = false;
    // The boxes of the cells added since the last call (when m_BoxCells).
    void BoxNewCells();
    short m_HalfS = 0;
    short m_HalfT = 0;
    DWORD m_WallFace = 0;
    DWORD m_EdgeCounter = 0;
    float m_MapSize = 500.0f;
    short m_Cuttable = 1;
    float m_MapOffsetS = 0.0f;
    float m_MapOffsetT = 0.0f;
    short m_MapRectangle = 1;
    BYTE m_Selected = 0;
    // The cut cells of the last tessellations (grid coordinates, before the
    // texture is mapped) with the cut-outs they hold, so that a new cut-out
    // group is cut into them instead of into fresh cells; shared by copies.
    // Cells that stay in the face that cut them are kept as their grid
    // coordinates alone (see cutout_cells.cpp).
    std::vector<std::shared_ptr<const SKeptCutCells>> m_KeptCells;
    // What each closed cut-out group answers beyond its box, worked out
    // once (see trimregion.cpp); checked against the group and the grid
    // before use, and shared by copies.
    mutable std::shared_ptr<SGroupOutsideCache> m_GroupOutside;
    // The edges the last pass over them found bordering the kept region all
    // along, with the cut-out groups they were judged against (see
    // DropEdgesAwayFromRegion); never changed once made, shared by copies.
    std::shared_ptr<const SSettledEdges> m_SettledEdges;

private:
    // What the cut cells depend on: the grid, the settings read while
    // cutting, the tolerance and the first lines cut-out lines.
    uint64_t CutCellsKey(double tolerance, size_t lines) const;
    // The same going on from the hash of the grid and the first `from`
    // lines (start, when from > 0); prefix: the hash before the count.
    uint64_t CutCellsKey(double tolerance, size_t lines, size_t from, const SCutKeyState& start,
                         SCutKeyState& prefix) const;
    // The key of the cells the tessellation under way started from (lines 0
    // when it started afresh), for the key of the cells it ends with.
    struct SCutKeyPrefix {
        double tolerance = 0.0;
        size_t lines = 0;
        SCutKeyState prefix;
    };
    SCutKeyPrefix m_KeyOfTaken;
    // Puts kept cells matching the tolerance and a leading run of the
    // cut-outs into the face; the number of cut-out lines they hold, or 0
    // when none match (the face is left alone then). When one group is left
    // to cut after them, it is made ready in last, and the cells it would
    // only delete are not taken.
    // spare: the face's cells as they were before this tessellation.
    size_t TakeKeptCutCells(double tolerance, std::unique_ptr<CGroupCut>& last, std::vector<CQuadCell>& spare);
    // Keeps the face's cells as cut by every cut-out at the tolerance.
    // spare: a block of cells no longer needed, whose room the kept cells
    // may take over instead of a new block. The entry made, when the cells
    // stay in the face as their grid coordinates (nullptr otherwise).
    // key: CutCellsKey(tolerance, m_Cutout.size()) when the cells were
    // kept (left alone otherwise).
    SKeptCutCells* KeepCutCells(double tolerance, std::vector<CQuadCell>&& spare, uint64_t* key = nullptr);
    // The texture coordinates the cells got, noted beside their grid
    // coordinates in the entry KeepCutCells made (see MapTexture).
    // Maps the texture as MapTexture does, noting the coordinates on the way.
    void NoteMappedCells(SKeptCutCells* kept);
    // MapTexture, writing each cell's texture coordinates (8 a cell) to rows
    // as well when rows is given.
    void MapTextureNoting(double* rows);
    // What the texture mapping reads besides the grid and the vertices.
    uint64_t MapKey() const;
    // The cells' grid and texture coordinates from before the cut under
    // way, for MapTexture to hand on to the cells the cut left as they were
    // instead of mapping them again: set by TakeKeptCutCells when the cells
    // it took still hold what the last mapping gave them; cleared when the
    // tessellation ends. origin: each cell's index before the cut dropped
    // cells (after one group cut; with none the indices are the same).
    // traced: the cells were taken from this face with each one's part of
    // the cells' digest (hash, two words a cell), for KeepCutCells to work
    // out the digest of the cells after the cut from the parts of the cells
    // the cut left as they were; origin is kept for it too.
    struct SMapCarry {
        std::shared_ptr<const std::vector<double>> grid, tex;
        size_t count = 0;
        int cuts = 0;
        std::vector<uint32_t> origin;
        bool active = false;
        std::vector<uint64_t> hash;
        bool traced = false;
    };
    SMapCarry m_MapCarry;
    // Blocks of grid and texture coordinates given up by the carry, written
    // again by the next tessellation instead of fresh ones.
    std::shared_ptr<std::vector<double>> m_SpareGrid, m_SpareTex;
    void EndMapCarry();
    // What the last tessellation left in the face of few cells, so that a
    // new one at the same tolerance keeps the cells instead of cutting them
    // again (the bench and the views tessellate whole solids whose faces
    // are mostly up to date). Checked against the cells and everything they
    // were made from, never trusted: input is the key of the grid, the
    // settings and the cut-outs (CutCellsKey), digest covers every number
    // of every cell. texture: the cells hold texture coordinates, mapped
    // with the settings map; grid then holds the grid (s, t) they had
    // before, eight a cell, where the mapping wrote nothing else (a
    // tessellation without the texture gives those).
    struct SBuiltCells {
        bool valid = false;
        double tolerance = 0.0;
        int texture = 0;
        uint64_t map = 0;
        uint64_t input = 0;
        size_t count = 0;
        uint64_t digest = 0;
        std::shared_ptr<const std::vector<double>> grid;
    };
    SBuiltCells m_Built;
    // Notes the cells just made (grid: their grid (s, t) before the
    // texture was mapped, or null), for faces of few cells only.
    // input: their key, when known already (0 to work it out).
    void NoteBuiltCells(double tolerance, int texture, std::shared_ptr<const std::vector<double>> grid,
                        uint64_t input);
    // Whether the cells are those a tessellation at the tolerance gives;
    // they are brought to them when they differ only by holding texture
    // coordinates where grid coordinates are asked for.
    bool KeepBuiltCells(double tolerance, int texture);
    // Every number of every cell, hashed in order.
    uint64_t CellsDigest() const;
    // Samples the net for the cells at the tolerance (refined across the
    // cut-outs where it is a single span wide); 1 when that fails.
    int SampleNetForCells(double tolerance);
    // The groups CutoutGroups gave last, with the lines and numbers they
    // were made from.
    struct SCutoutGroups {
        std::vector<const CTrimLine*> lines;
        std::vector<short> numbers;
        std::shared_ptr<const std::vector<CTrimLineList>> groups;
    };
    mutable SCutoutGroups m_CutoutGroups;
    // Lives as long as the surface: kept cells that stay in this face hold
    // it weakly, so a copy sharing them can tell whether the face is there.
    std::shared_ptr<const CSurface*> m_CellsOwner;
    // A copy's kept cells: the source's, those that stay in the source's
    // face taken over as the copy's own when its cells came along.
    void CopyKeptCells(const CSurface& src, bool withCells);
    // The copy, with or without the cells.
    CSurface(const CSurface& src, bool withCells);
    int RebuildNodes(int keepTangents, int clearTwist);
    void FixDegenerateBorders();
    int EvaluateRaw(double s, double t, int code, double* out, bool pointOnly = false) const;
    int FillQueryPoint(double s, double t, const CPoint3d& point, SSurfacePoint& out) const;
};

// Deletes every line of the list and empties it.
void DeleteTrimLineList(CTrimLineList& list);

// Midpoint of the 2D segment; its start when it is shorter than 1e-6.
void SegmentMidpoint2d(double s1, double t1, double s2, double t2, double& s, double& t);

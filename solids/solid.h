// CSolid: the solid body figure (figure type 17).
//
// A solid is either a set of faces (CSurface objects) that construction
// operations build and rebuild, or a mesh of quadrilateral cells held in one
// cell face of its own (m_CellFace). Every face carries a 32-bit id,
// (operation << 16) | index: the operation is the number of the
// construction step that made it and the index counts that step's faces
// from 0, so a rebuild that re-runs a step under its own number gives its
// faces the same ids again. Picks, step records and texture records name
// faces by id, never by position.
//
// Besides its geometry a solid owns construction contours (axes, centre
// lines), 3D dimensions bound to named parameters and the tool solids of
// its Boolean steps and a technology record (costing data). The texture
// records exist only across a rebuild.
#pragma once

#include "document/figure.h"
#include "materials/technology.h"
#include "surfaces/face.h"
#include "surfaces/surface.h"

#include <cstdio>
#include <vector>

class CContour;
class CCubSpline;
class CLine;
class CVexoDoc;
class CDimens3D;
class CLineFig;
class CObArray;
class CParamDataExtrude;
class CParamDataProfileConstruction;
class CParamData;
class CLine;
class CParametr;
class CVexoDoc;
class CSmartWall;
class CSmartLine;
class CSpline;
struct HOLE_STRUCT;

class CSolid : public CFigure {
    DECLARE_SERIAL(CSolid)
public:
    static constexpr COLORREF kDefaultSolidColor = 0xAF8FB0;  // red 176, green 143, blue 175
    static constexpr float kDefaultDensity = 7.8f;

    CSolid();
    CSolid(const CSolid& src);
    CSolid& operator=(const CSolid&) = delete;
    ~CSolid() override;

    // ---- Figure interface --------------------------------------------------
    void Serialize(CArchive& ar) override;
    CFigure* Clone(BOOL keepId) override;
    void Draw2D(CView2d* view, CDC* dc, double x0, double y0, double k, double k2) override;
    void Draw3D(CView3d* view) override;
    int CopyFrom(const CFigure* src) override;
    void SetLayer(DWORD layer) override;
    void SetColor(COLORREF color) override;
    BOOL IsShadedInView(CView3d* view) override;
    void MarkInView(CView3d* view) override;
    // The name label, then the values of the dimensions the solid shows
    // (all of them while it is marked).
    void DrawName(CWnd* window) override;
    void Unmark() override;
    void GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    void GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    double DistanceInView(const CPoint3d& p, CView3d* view) override;
    double DistanceToSurface(const CPoint3d& p, CView3d* view) override;
    void GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box) override;
    void GetBoundBox(CBoundBox& box) override;
    BOOL IntersectsBox(const CPoint3d& a, const CPoint3d& b) override;
    BOOL IsInsideRect(const CPoint3d& a, const CPoint3d& b, CView3d* view) override;
    void Move(const CPoint3d& dir, double t) override;
    void MoveTo(const CPoint3d& from, const CPoint3d& to) override;
    void Rotate(const CPoint3d& a, const CPoint3d& b, double angle) override;
    void Scale(const CPoint3d& c, double kx, double ky, double kz) override;
    void MirrorLocalZ() override;
    void WriteInfo(CString title, std::FILE* file) override;
    void AppendInfo(CMemFile* file) override;
    int RefreshForView(CView3d* view) override;
    // Every face traces its silhouette for the view just turned to; 1 when
    // a face could not.
    int RefineForView(CView3d* view) override;
    // Turns the solid inside out: the normals of its cells and of every
    // face point the other way.
    void Reverse();
    void SetMaterial(CMaterial* material) override;
    // Picks on a drawing sheet through a view of this solid: the face edges
    // as the view places them (frame), distances in sheet units. Line picks
    // take straight edges only, whose two ends the dimension reads back.
    double DistanceInDraftView(const CPoint3d& p, const CDraftProjection* frame) override;
    double PickLineInDraftView(const CPoint3d& p, const CDraftProjection* frame, CSelectPrim* prim) override;
    double PickPointInDraftView(const CPoint3d& p, const CDraftProjection* frame, CSelectPrim* prim) override;
    double PickLine(const CPoint3d& p, CSelectPrim* prim) override;
    double PickLineInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override;
    int GetLine(const CSelectPrim* prim, CPoint3d& a, CPoint3d& b) override;
    double PickPoint(const CPoint3d& p, CSelectPrim* prim) override;
    double PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override;
    int GetPoint(const CSelectPrim* prim, CPoint3d& out) override;
    BOOL IsEmpty() override;
    // A face material that is not in the document is reported and the face
    // takes the default material (as it is drawn already).
    void CheckReferences(CVexoDoc* doc, std::vector<std::string>& told) override;
    void GetPlane(CPlane& plane) override;
    int MoveKnot(const CSelectPrim* prim, const CPoint3d& p, CView3d* view) override;
    // Every grid node of every face inside the view rectangle, as a knot whose
    // SubKind is the face id and SubIndex the node (what MoveKnot reads).
    void CollectKnotsInRect(const CPoint3d& a, const CPoint3d& b, CView3d* view, CArray<CSelectPrim>* out) override;
    double PickFaceInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override;
    CFace* GetFaceOfPrim(CSelectPrim prim) override;
    BOOL PushPartLevel(WORD level) override;
    int AddParamFunction(CObject* step) override;
    int UpdateFunction(int* failingStep) override;
    void GetPlaneAt(CView3d* view, CPlane& plane, CSelectPrim& prim) override;
    void CollectFaces(CPtrArray* faces) override;
    void CollectFacePrims(CArray<CSelectPrim>* prims) override;
    void NearestPoint(const CPoint3d& p, CPoint3d& out) override;
    int CrossPointsXY(const LINE_2P& segment, CPoint3d** points) override;
    int CrossPointsLine(const LINE_2P& line, CPoint3d** points) override;
    void SetAttributes(const CFigureAttributes& attributes) override;
    double GetArea2D() override;
    void AppendBoundBox(CArray<CBoundBox*>* boxes) override;
    void Draw3DEdges(CView3d* view) override;
    void Draw3DDepth(CView3d* view) override;
    // For a drawing view: the cells of every face that face the viewer, as
    // owned CFaceRect records (owners: solid id, face index or -1 for the
    // cell face, 0); the edges of every face as polylines.
    int AddScreenRects(CPtrArray* rects) override;
    int AppendApproximation(CPtrArray* lines, double tolerance) override;
    // Opens the history editor (a wall's solid is edited through its wall).
    void EditProperties() override;
    // The sketch the first step was built from is shown (with its layer)
    // and, when it is a smart line, opened in its editor; the sketch, null
    // when the solid has none.
    CContour* EditSketch();

    // ---- Faces ---------------------------------------------------------------
    // Numbers the face for the operation (0: the step being built, the
    // solid's next operation), appends it and gives it the cell face's
    // material. 1 (reported) for null or a face already held.
    int AddSurface(CSurface* face, int operation);
    int GetSurfaceCount() const { return static_cast<int>(m_Surface.size()); }
    CSurface* GetSurface(int index) const;
    CSurface* GetSurfaceById(DWORD id) const;
    DWORD GetSurfaceIdOf(const CSurface* face) const;
    CSurface* GetLastFaceOfOperation(int operation) const;
    int DeleteSurfaceAt(int index);
    int DeleteSurface(CSurface* face);
    // Faces, cells, contours and dimensions go; history, the next operation
    // number, tools, technology and texture records stay.
    void ClearGeometry();
    // Tessellates every face and builds its outline; 1 at the first failure.
    int Tessellate(double step, int flag);
    int GetCellCount();
    // Copies cells, render mode, faces (ids kept), contours, dimensions and
    // the last face id, without clearing first; tools are not copied.
    void CopyGeometryFrom(const CSolid& src);

    // ---- Contours, dimensions, tools ----------------------------------------
    int AddContour(CContour* contour);
    CContour* GetContour(int index) const;
    int AddDim(CDimens3D* dim, int operation);
    CDimens3D* GetDim(int index) const;
    CDimens3D* FindDimension(DWORD number) const;
    CDimens3D* FindDimByParamId(DWORD id) const;
    CSolid* FindToolSolid(const CSelectPrim& ref) const;
    // A deleted Boolean step gives its tool back: the tool named by the
    // record's first source goes into the document (the solid's own, else
    // the active one) under its own id and leaves the tool list (released
    // tells which figure that is); 1 when it is not found or not accepted.
    int ReleaseTool(const CParamData* record, CVexoDoc* doc = nullptr, CSolid** released = nullptr);
    bool HasSmartWall() const { return m_SmartWall != nullptr; }
    void SetSmartWall(CSmartWall* wall) { m_SmartWall = wall; }
    CSmartWall* GetSmartWall() const { return m_SmartWall; }
    // What a wall solid's report adds (the wall's listing in the debug
    // log); the walls install it.
    using WallReportHook = void (*)(CSolid* solid);
    static void SetWallReportHook(WallReportHook hook);
    void SetRenderMode(BYTE mode);
    int GetContourCount() const { return static_cast<int>(m_Contours.size()); }
    int GetDimCount() const { return static_cast<int>(m_Dimensions.size()); }

    // ---- Display and picking helpers ----------------------------------------
    void DrawDimensions(CView3d* view);
    // The face a view shows under the point: the largest view value when the
    // solid is shaded in a parallel view, else the smallest; null for none.
    CSurface* FindSurfaceInView(const CPoint3d& p, CView3d* view);
    CSurface* PickSurface(CView3d* view);
    void ClearFaceSelection();
    int PickCellInView(const CPoint3d& p, CView3d* view);
    // The nearest face edge to the cursor: face id and edge index into the
    // record; the distance, 1e15 for none.
    double FindNearestOnFaces(const CPoint3d& p, CView3d* view, CSelectPrim& prim);
    // The geometry into / out of a system, leaving the figure's own frame.
    void BodyToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    void BodyFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    void SetCellPoint(int vertex, int cell, const CPoint3d& p);

    // ---- Queries of the construction operations -------------------------------
    // 1 when most of three rays along skew directions cross the faces (or
    // the cells) an odd number of times.
    int IsPointInside(const CPoint3d& p);
    // The first cell's centre nudged out (or in) by 0.01 along its normal.
    int IsFaceInside(CSurface* face, int outside);
    // The edge of another face whose ends lie on those of the face's edge
    // (either way round, within ten times the modelling tolerance): its
    // index, with that face's index in otherFace; -1 for none. The border
    // edges of every face are built first, so the answer never depends on
    // whether the solid was drawn before.
    int FindMatchingEdge(int faceIndex, int edgeIndex, int* otherFace);
    // True when one of the face's edges has no partner on another face (and
    // for a face that does not exist).
    bool HasFreeEdge(int faceIndex);

    // ---- History glue, parameters and report --------------------------------
    WORD GetNextOperation() const { return m_NextOperation; }
    // Re-runs the history when forced or when a parameter bound to one of the
    // dimensions has changed; 0 when nothing failed.
    int Rebuild(int force);
    void HighlightOperation(WORD operation);
    void ClearOperationHighlight();
    CParametr* GetParametr(DWORD id);
    DWORD UpdateParametr(int rebind, DWORD id, const char* name, const char* expression);
    // False for a mesh solid whose cells do not close up (made from an open
    // surface): it has no volume, GetVolume gives 0 and the reports say so.
    bool HasVolume() const;
    double GetVolume(double tolerance);
    // GetVolume and GetArea2D at the solid's own size, the cells made at the
    // chord tolerance.
    double MeasureVolume(double tolerance);
    double MeasureArea(double tolerance);
    void SaveTextureParams();
    void ApplyTextureParams();
    void EditTextureMatrix(double ox, double oy, double kx, double ky, double angle);
    void ResetTextureMatrix();
    int SetTextureMapping(float size, short mode);
    CFace* GetPickedFace(CView3d* view);
    void MoveAndRecord(const CPoint3d& dir, double t);
    void RotateAndRecord(const CPoint3d& p, const CPoint3d& dir, double angle);
    // Mesh solids.
    void MakeCellBox(double dx, double dy, double dz);
    int MergeCells(const CSolid* other);
    int UnfoldCells();

    // ---- Construction operations (operation number last; 0 records a step) ----
    int CreateBlock(CPoint3d* corner, CParametr* dx, CParametr* dy, CParametr* dz, int op);
    int CreateCylinder(CPoint3d* base, CParametr* diameter, CParametr* height, int op);

    // Extrusions of section lines, sweeps along a guide, revolutions, conic
    // solids and quilts. The section lines are smart lines (their fillets
    // too) or other curves (their segments); points come in the document's
    // current system.
    int ExtrudeContour(CContour* contour, int reverse, CParametr* dist1, CParametr* dist2, int op);
    // The first line is the outer boundary, the others its holes and islands.
    int ExtrudeLines(CObArray* lines, int reverse, CParametr* dist1, CParametr* dist2, int op);
    // Side faces and far cap of a tapered extrusion (angle in radians); the
    // caller has added the bottom cap. Records nothing.
    BYTE CreateFromSplineSections(CSmartLine* contour, CPoint3d* dir, CPlane* farPlane, double angle, double dist1,
                                  double dist2, CPoint3d* inner, CPoint3d* toFirst, int op);
    // The lines carried along the guide (mode as CSurface::Sweep); records nothing.
    int CreateFromGeneratorsAlongGuide(CObArray* geners, CSpline* guide, int mode, int op);
    BYTE ExtrudeLineFaces(CSmartLine* line, CPoint3d* dir, double dist1, double dist2, int flip, int op);
    BYTE RuledBetweenLines(CSmartLine* a, CSmartLine* b, CPoint3d* dir, double dist, int flip, int op);
    // The axis in the document's current system; a full turn.
    int Revolve(CSmartLine* contour, CPoint3d* axisPoint, CPoint3d* axisDir, int op);
    // A turn by angle (radians; 0 or a full turn and more: the whole body); a
    // closed contour turned part way gets a flat face at each end.
    int RevolveBy(CSmartLine* contour, CPoint3d* axisPoint, CPoint3d* axisDir, double angle, int op);
    int CreateConic(CFigure* line1, CFigure* line2, CFigure* line3, CFigure* spine, double shape1, double shape2,
                    int op);
    // surfaces: CFreeSurface figures, each copied as one face.
    int CreateFromSurfaces(CObArray* surfaces, int op);

    // ---- Sections moved along something: profiles along lines, sweeps and
    // the tapered extrusion ------------------------------------------------------
    // The sketch the record names extruded along its own Z between the two
    // distances; with a non-zero slope angle (degrees, minutes, seconds) the
    // sides lean inwards by it. Without an angle it is the plain extrusion
    // and records that step. The record is copied, the caller keeps its own.
    int Extrude(CParamDataExtrude* rec, int op);
    // A rolled profile as long as the polyline, laid along it.
    int CreateProfileByLine(CLineFig* line, int kind, CParametr* a, CParametr* b, CParametr* t, int op);
    // A rolled profile whose section is centred on its axis when placement
    // is non-zero; the same along a polyline.
    int CreateProfileEx(short kind, CParametr* a, CParametr* b, CParametr* t, CParametr* len, int placement, int op);
    int CreateProfileByLineEx(CLineFig* line, int kind, CParametr* a, CParametr* b, CParametr* t, int placement,
                              int op);
    // Sections (curve figures) swept along the guide; kind is the carrying
    // mode of the sweep (1 turns with the guide).
    int CreateSwept(CObArray* sections, CContour* guide, int kind, int op);
    // The record's profile (second source), turned and shifted by the
    // record's placement, stood across the guide (first source) at its
    // start and swept along it. The record is copied.
    int CreateSweptEx(CParamDataProfileConstruction* rec, int op);


    // ---- Clones and edge fillets ------------------------------------------------------
    // Every clone of this solid in the document (parts included) rebuilds
    // itself from it; the number of clones.
    int UpdateClones();
    // After this solid moved or turned: its clones follow it, each the same
    // way about its own copy of the move or the axis; a turn with clones
    // says that the result may surprise. The number of clones.
    int MoveClones(const CPoint3d& dir, double t);
    int RotateClones(const CPoint3d& a, const CPoint3d& b, double angle);
    // The solid's own move (not a clone's override); nothing for null.
    static void MoveSolid(CSolid* solid, const CPoint3d& dir, double t);

    // One edge to round: the edge and face ids of its two sides.
    struct BLENDED_EDGE {
        int FirstEdgeId = 0;
        int FirstFaceId = 0;
        int SecondEdgeId = 0;
        int SecondFaceId = 0;
        BLENDED_EDGE() = default;
        // From face and edge indexes; what is missing leaves the rest 0.
        BLENDED_EDGE(CSolid& solid, int face1, int edge1, int face2, int edge2);
        bool Contains(int faceId, int edgeId) const;
    };
    // Rounds the edge the record names (face index in SubKind, edge index on
    // it in Index) and every edge continuing it smoothly with a ball of the
    // radius; step 31 for a new operation. 0, or 1 (the faces made so far
    // stay).
    int FilletEdges(CParametr* radius, CSelectPrim* edge, int op);
    // The picked edge and, both ways, the edges continuing it within five
    // times the modelling tolerance (radians), each paired with its partner
    // on the neighbouring face. 0, or 1 (an edge without a partner, or a
    // chain of more than 50 forwards).
    int FindBlendEdges(int faceIndex, int edgeIndex, std::vector<BLENDED_EDGE>* chain);
    // 0 none, 1 an edge starting at the point, 2 one ending there; the
    // found edge's far end and its direction there come back.
    int FindNextChainEdge(const std::vector<BLENDED_EDGE>& chain, int* faceIndex, int* edgeIndex,
                          const CPoint3d& point, const CPoint3d& tangent, double angleTolerance,
                          CPoint3d& nextPoint, CPoint3d& nextTangent);
    // The chain's convexity from its pair with the fewest edge points: 1
    // convex, 0 concave. 0, or 1 when it cannot be told.
    int BlendEdge(const std::vector<BLENDED_EDGE>& chain, int* convex);
    // 1 convex, 0 concave, -1 when the faces have no cells.
    int IsConvexEdge(CSurface* first, CSurface* second, const CTrimLine* edge);
    // The blend face of one pair, added with the operation number; both
    // faces get their contact curve as a pending trim line. 0 / 1.
    int MakeEdgeFillet(BLENDED_EDGE* pair, double radius, int convex, int op, CSurface** made = nullptr);
    // The face the blend ends on at the corner gets the blend's first (last)
    // arc as a pending trim line, so no corner is left outside the blend.
    int CutBlendEnd(const std::vector<CSurface*>& blends, const CSurface* blend, const CPoint3d& corner,
                    bool last);

    // ---- Drilled holes, rows of holes and rifts ----------------------------------
    // The face the ray from `from` along dir meets first, at least 0.03 on
    // from the start and ahead of it; the crossing into hit. Null for none.
    CSurface* FindFaceAlongRay(CPoint3d* from, CPoint3d* dir, CPoint3d* hit);
    // A round hole drilled into the flat face from the point (given in the
    // face's plane frame) into the material: kind 0 blind to the depth with
    // a flat bottom, 1 through to the face behind, 2 through two walls, 3 up
    // to the surface the drill meets. 0, or 1 on failure; nothing built is
    // left unowned.
    int DrillHole(CSurface* face, CPoint3d* point, double radius, double depth, int kind, int op);
    // One hole, or a row of them when a count is set, placed at the two
    // distances from the two edges; records the "Hole" step when op is 0.
    // A through-two-walls hole that meets only one wall becomes a through
    // hole in the record.
    int CreateHoles(HOLE_STRUCT* hole, int op);
    int CreateHoleArray(HOLE_STRUCT* hole, int op);
    // A closed straight-sided outline cut through the flat face and the face
    // behind it (found along a ray back from the outline's first corner):
    // both faces opened, ruled reveals between the openings. out (when
    // given) gets the opening's system: origin at the first corner half way
    // through, X along the first side, XY in the outline's plane. No step
    // is recorded. 0, or 1 on failure (what was cut stays).
    int CutOutContour(int faceId, CContour* outline, CSystemCoord* out, int op);
    // The same for an open straight-sided outline whose missing side stands
    // on the floor (a door): the floor face under the opening is opened
    // between the jambs too. out: origin at the outline's end half way
    // through, X towards its start. Outlines with arcs and curved faces are
    // passed on to CutOutContour2.
    int CutOutGenerator(int faceId, CContour* outline, CSystemCoord* out, int op);
    // The open outline's curves projected along its plane normal onto the
    // base face and the face behind, for outlines with arcs or curved faces;
    // the openings keep off the outline's label point, the floor is opened
    // as for CutOutGenerator.
    int CutOutContour2(int faceId, CContour* outline, CSystemCoord* out, int op);
    // A groove of half-round section of the radius milled into the face
    // along the axis curve from its start to its end. No step is recorded.
    int CreateRift(int faceId, CContour* axis, double radius, int op);

    // ---- Boolean operations, trims and cuts (operation number last) ------------
    // The tool's volume taken away or added. A new operation (op 0) keeps the
    // tool on success (the solid owns it then) and records the step; on
    // failure the solid has its faces back as they were, nothing is recorded
    // and the caller still owns the tool.
    int Subtract(CSolid* tool, int op);
    int Unite(CSolid* other, int op);
    // Whether a solid whose box has this diagonal (mm) lies within the sizes
    // the Boolean kernel answers for; outside them it refuses.
    static bool SizeWithinKernelRange(double diagonal);
    // The power of two (its exponent, 0 when the solid is there already)
    // that brings this solid to the size the kernel's own lengths suit, as
    // the Booleans do; false, after a message, for a solid outside the range
    // the kernel answers for (without one when tell is false).
    bool WorkingSizeExponent(int& exponent, bool tell = true) const;
    // The whole solid scaled by 2^exponent about the origin, exactly: the
    // way back gives every bit as it was. Its cells are made again when
    // next wanted.
    void ScaleByPowerOfTwo(int exponent);
    // Cut by the plane of a picked face moved by the offset along its normal,
    // keeping the normal's side; a new operation records the step.
    int TrimByFace(CSelectPrim face, float offset, int op);
    // Cut by the plane keeping the side of the point; no step.
    int TrimByPlane(CPlane* plane, CPoint3d* keepPoint, int op);
    // Cut by a copy of the surface (flipped when asked), keeping the side its
    // normal points away from; no step.
    int TrimBySurface(CSurface* surface, BYTE flip, int op);
    // The closed contour pushed through the whole solid along its plane's
    // normal cuts away what lies inside it (outside it with flip); a new
    // operation records the step.
    int CutBySketch(CContour* contour, int flip, int op);
    // The solid's faces mirrored about the plane (the frame stays); 1 when
    // the plane is degenerate or the solid has nothing to mirror.
    int MirrorFaces(const CPlane& plane);
    // A flat face in the plane covering the solid's section by it, its normal
    // turned away from keep; "No Crossing Solid & Plane" and 1 for a miss.
    int MakeSectionFace(CSurface& out, const CPlane& plane, const CPoint3d& keep);

    // ---- Wire, tube, rolled profiles, sheet and cladding ----------------------------
    // A round wire of the diameter along the guide: end discs and one tube face
    // per piece of the guide (straight piece, fillet arc, or the whole curve).
    int CreateWire(CContour* guide, CParametr* diameter, int op);
    // A round tube from the base along dir; no step of its own.
    int CreateTube(CPoint3d* base, CPoint3d* dir, CParametr* diameter, CParametr* wall, CParametr* length, int op);
    // A rolled profile along +Z: kind 0 angle, 1 square tube, 2 channel, 3 round tube.
    int CreateProfile(int kind, CParametr* a, CParametr* b, CParametr* t, CParametr* length, int op);
    // A sheet of the thickness and depth along the generator line; side 0
    // along the line's natural normal, 1 the other side, 2 centred.
    int CreateSheet(CContour* gener, CParametr* thick, CParametr* depth, int side, int op);
    // A slab of the thickness (an expression evaluated in the solid's part)
    // laid on the face along its normal; no step.
    int CreateCladding(CSurface* face, const char* thickness, int op);
    // The closed section outlines of a rolled profile in the plane z = 0
    // (none for the round tube); 1 for an unknown kind.
    static int MakeProfileOutlines(std::vector<CContour*>& out, int kind, double a, double b, double c, int centred);
    // The same from the parameters' values into an array (the caller deletes
    // them); 1 for a missing parameter or an unknown kind.
    static int MakeProfileOutlines(CObArray* outlines, int kind, CParametr* a, CParametr* b, CParametr* t,
                                   int centred);

    // ---- Frames, two-section solids, boxes and steps ---------------------------------------
    // A mitred frame of outer width and height from the profile sketch.
    int CreateFrame(CContour* profile, CParametr* width, CParametr* height, int op);
    // Its door variant: two legs standing on the floor and a head; no step.
    int CreateDoorFrame(CContour* profile, CParametr* width, CParametr* height, int op);
    // The loft of ruled faces between two sections of equal segment counts,
    // closed by flat caps when the sections are closed.
    int CreateByTwoSections(CContour* section1, CContour* section2, int op);
    // A width by height box as long as the polyline, laid along it; no step.
    int CreateBoxAlongLine(CLine* line, double width, double height);
    // A cladding 50 thick on the face spanned from a towards b and c; no step.
    int CreateCladdingBox(CPoint3d a, CPoint3d b, CPoint3d c);
    // The section swept about the Z axis in n equal turns and rises; no step.
    int CreateSteps(CContour* section, int n, double angleStep, double riseStep, int op);

    // ---- Cell sweeps, plane sections and shared face operations (no step recorded) ----
    // The quadrilateral p0, p1, p1 + d dir, p0 + d dir with texture corners
    // (0,0) (1,0) (1,1) (0,1) and, on every vertex, the normal
    // unit(p0->p1) x dir (dir x unit(p0->p1) with flag set).
    static void MakeSweptCell(const CPoint3d& p0, const CPoint3d& p1, const CPoint3d& direction, double d,
                              CQuadCell& cell, int flag);
    // One new cell per profile segment: the profile, drawn in the frame at
    // from whose Z runs back from to, swept along from->to by its length.
    // The caller's polyline is left as it was. 0, or 1 (reported).
    BYTE AddCellStrip(CLine* profile, CPoint3d* from, CPoint3d* to);
    // The profile swept along the polyline guide with mitred corners into
    // the cell face; a closed profile gets a cap at each end. Guide segments
    // shorter than 0.001 get no strip. 0, or 1 (reported).
    int SweepProfileToCells(CLine* profile, CLine* guide);
    // Cuts the solid by the plane keeping the side of keep. A mesh solid's
    // cut is closed by flat cells; a solid of faces gets the section as a
    // new face numbered with op. A plane that misses the faces says
    // "Нет пересечения тела с плоскостью!" and changes nothing. 0 or 1.
    int SectionAsSolid(CPlane* plane, CPoint3d* keep, int op);
    // A square face of the side centred where the plane meets the line
    // through the point along its normal, facing along that normal.
    int AddSquareFace(CPoint3d* point, double side, CPlane* plane, int op);
    // The segments in which the plane cuts the cells (the cell face of a
    // mesh solid, else every face tessellated at step when needed); 1 at the
    // first failure.
    int SectionByPlane(const CPlane& plane, std::vector<std::pair<CPoint3d, CPoint3d>>& pairs, double step);
    // The crossing curve of every face with the surface as a new cubic
    // spline appended to out (the caller owns them); 1 for a null surface or
    // a failing intersection (the splines made so far stay in out).
    int IntersectWithSurface(CSurface* surface, std::vector<CCubSpline*>& out);
    // The section by the plane chained into polylines in the plane's frame,
    // each added to the document and collected for its pending undo group;
    // with a log, each contour's first x and y and last y in that frame and
    // a line of hyphens. added: how many were added. 0 when every polyline
    // was added; 1 for no section or a refused figure.
    int AddSectionContours(const CPlane& plane, CVexoDoc* doc, std::FILE* log, int* added = nullptr);
    // The cell face bent along a plan curve / raised by a surface's cells;
    // a solid without cells says "Изгиб Только для сетки!" and is left as
    // it was. 0 or 1.
    int BendCells(CFigure* curve);
    int BulgeCells(CSurface* surface);

    // ---- Data --------------------------------------------------------------------
    BYTE m_RenderMode = 7;
    WORD m_ElementKind = 0;
    CFace m_CellFace;
    WORD m_Tessellated = 0;
    std::vector<CSurface*> m_Surface;
    DWORD m_LastFaceID = 1;
    float m_Density = kDefaultDensity;
    std::vector<CContour*> m_Contours;
    std::vector<CDimens3D*> m_Dimensions;
    DWORD m_NextDimNumber = 1;
    DWORD m_Marked = 0;
    std::vector<CSolid*> m_Tools;
    // Costing data of the part; copied without its operations.
    CTechnology m_Technology;
    CSelectPrim m_Reference;
    std::vector<TextureParams> m_TextureParams;
    WORD m_NextOperation = 1;
    // Objects stored with the solid; nothing adds to it, a loaded list is
    // freed with the solid.
    std::vector<CObject*> m_Figures;
    DWORD m_ReservedWord = 0;
    CSmartWall* m_SmartWall = nullptr;  // borrowed

private:
    void Init();
    bool IsMeshSolid() const { return m_CellFace.GetCellCount() > 0; }
    // Every face tessellated afresh at the tolerance, for the measures; 1
    // when a face cannot be.
    int MeasureCells(double tolerance);
    bool HasNoFaces() const { return m_Surface.empty(); }
    // The face-choice rule of DistanceInView; the winner's index or -1.
    int ChooseFace(const CPoint3d& p, CView3d* view, double& value);
    void DeleteOwnedLists();
    int BooleanWith(CSolid* tool, int subtract, int op);
    // One try of BooleanWith, with the equal cylinders' crossings as the
    // surfaces' intersection gives them. exactClosure: the result's faces
    // must also close on their own edges, not only their cells at the
    // operation's chord.
    int BooleanWithOnce(CSolid* tool, int subtract, int op, bool exactClosure = false);
    // BooleanWith on the two solids brought to the size the kernel's own
    // lengths suit, and back; refused outside the range it answers for.
    int BooleanAtWorkingSize(CSolid* tool, int subtract, int op);
    int CutByPlaneFaces(const CPlane& plane, const CPoint3d& keep, int op, int tessellateBeforeClosing);
    int CutCellsByPlane(const CPlane& plane, const CPoint3d& keep, int op);
};

// The description of a hole operation, held by the caller (the "Hole" step
// keeps it with parameter ids in place of the pointers). A row of holes
// steps along distance 1 when count 1 is set, else along distance 2.
struct HOLE_STRUCT {
    BYTE m_HoleLead = 0;
    DWORD m_FaceId = 0;
    CSelectPrim m_Edge1;
    CSelectPrim m_Edge2;
    CParametr* m_Dist1 = nullptr;
    CParametr* m_Dist2 = nullptr;
    CParametr* m_Diameter = nullptr;
    CParametr* m_Depth = nullptr;
    int m_HoleKind = 0;  // 0 blind, 1 through, 2 through two walls, 3 up to a surface
    int m_Threaded = 0;
    CParametr* m_ThreadLength = nullptr;
    int m_Count1 = 0;
    int m_Count2 = 0;
    CParametr* m_Step1 = nullptr;
    CParametr* m_Step2 = nullptr;
};

// The solids' rebuild functions for the step table and the measures of the
// volume report are installed when the program starts (static registration
// in the solids' own files).

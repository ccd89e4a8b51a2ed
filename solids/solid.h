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
// its Boolean steps. The texture records exist only across a rebuild.
#pragma once

#include "document/figure.h"
#include "surfaces/face.h"
#include "surfaces/surface.h"

#include <cstdio>
#include <vector>

class CContour;
class CCubSpline;
class CLine;
class CVexoDoc;
class CDimens3D;
class CParametr;
class CSmartWall;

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
    void SetMaterial(CMaterial* material) override;
    double PickLine(const CPoint3d& p, CSelectPrim* prim) override;
    double PickLineInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override;
    int GetLine(const CSelectPrim* prim, CPoint3d& a, CPoint3d& b) override;
    double PickPoint(const CPoint3d& p, CSelectPrim* prim) override;
    double PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override;
    int GetPoint(const CSelectPrim* prim, CPoint3d& out) override;
    BOOL IsEmpty() override;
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
    bool HasSmartWall() const { return m_SmartWall != nullptr; }
    void SetSmartWall(CSmartWall* wall) { m_SmartWall = wall; }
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
    // Odd number of crossings of the ray towards (1e9, 1e9, 1e9): 1.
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
    double GetVolume(double tolerance);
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
    bool HasNoFaces() const { return m_Surface.empty(); }
    // The face-choice rule of DistanceInView; the winner's index or -1.
    int ChooseFace(const CPoint3d& p, CView3d* view, double& value);
    void DeleteOwnedLists();
};

// The solids' rebuild functions for the step table and the measures of the
// volume report are installed when the program starts (static registration
// in the solids' own files).

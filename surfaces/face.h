// CFace: the tessellated form of a face: its planar cells, the material it
// refers to and the placement of that material's texture. Every surface
// keeps one for drawing, picking and sections; a solid's own cell face and
// the boxes of doors and furniture parts are faces of their own.
//
// The face writes its own record inside its owners' records (StoreArchive,
// LoadArchive). Drawing is OpenGL 1.1 in the caller's current context; the
// textured drawing is compiled once into a display list that every
// geometric change marks dirty.
#pragma once

#include "geometry/matrix4x4.h"
#include "geometry/partid.h"
#include "geometry/quadcell.h"
#include "surfaces/cell_list.h"
#include "platform/types.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

class CArchive;
class CBoundBox;
class CDrawDC;
class CLine;
class CMaterial;
class CSelectPrim;
class CStdioFile;
class CTexture;
class CView3d;

// One record of parameters per cell: s from, s to, t from, t to, then spare
// room; filled by the sample-net builder of surfaces, never stored.
struct SCellParams {
    double sFrom = 0.0, sTo = 0.0, tFrom = 0.0, tTo = 0.0;
    double spare[12] = {};
};
static_assert(sizeof(SCellParams) == 128);

// A crossing of a line with a cell: the point, the crossed cell's centre and
// the texture coordinates there (64 bytes, as a cell vertex).
using CFaceHit = CQuadVertex;

class CFace {
public:
    // How far apart two crossings of a line must be to count twice.
    static constexpr double kSameHit = 0.0003;
    // Section segments whose ends both lie this close to another's are one.
    static constexpr double kSameSegment = 0.003;
    // Stored cell size: four vertices of eight doubles.
    static constexpr int kCellRecordBytes = 256;

    CFace() { Init(0); }
    // n zeroed cells.
    explicit CFace(int n) { Init(n); }
    CFace(const CFace&) = delete;
    CFace& operator=(const CFace&) = delete;
    virtual ~CFace();

    // ---- Lifecycle and cells ------------------------------------------------
    // n zeroed cells (none for 0), texture placement reset, no mesh and no
    // display list; 0, or 1 (reported, no cells) when memory runs out.
    int Init(int n);
    // Frees the cells and the display list.
    void Clear();
    // n cells keeping the first ones; 0 does nothing. 1 (reported, cells
    // kept) when memory runs out.
    int Resize(int n);
    // n parameter records; 1 (reported) when memory runs out.
    int ResizeAux(int n);
    // Cells, centre, radius, material and texture placement (not the
    // edge-lines flag nor the step).
    int CopyFrom(const CFace& other);
    int CopyFrom(const CFace* other) { return other ? CopyFrom(*other) : 1; }
    // The same without the cells: centre, radius, material and texture
    // placement; the cells stay as they are.
    void CopyAllButCells(const CFace& other);

    int GetCellCount() const { return static_cast<int>(m_Cells.size()); }
    CQuadCell* GetCell(int i);
    // Read only: the cells keep their version (see CCellList).
    const CQuadCell* GetCell(int i) const;
    // Derived data of every cell (edge lines too when m_Edges is set), the
    // face's centre and radius; the display list becomes dirty.
    void UpdateCells();
    // The same after cutting, where every cell changed since its last update
    // was updated from its surface at once (edge lines included): only the
    // cells that take no edge lines are worked out again, the others are
    // current already; the face's centre and radius as UpdateCells.
    void UpdateCellsAfterCut();
    // The cells drop tells go (the others keep their order) and the rest are
    // brought up to date as UpdateCellsAfterCut does, in the same pass: a
    // face cut by many holes has thousands of cells, and each pass over
    // them is a pass over megabytes.
    template <class Drop>
    void DropCellsAfterCut(Drop drop);
    // The cell of the largest area (first of equals); null without cells.
    CQuadCell* GetLargestCell();
    // Plane of the largest cell; 1 without cells.
    int GetMainPlane(CPlane& out);
    double GetArea() const;
    // True when the cells close up into the boundary of a body, so that they
    // enclose a volume: every cell edge lies against the edge of another
    // cell, shared whole or (where separately tessellated pieces meet)
    // running along one within a fraction of the edge's length. False for
    // an open surface and for a face without cells.
    bool EnclosesVolume() const;
    // Normal of the first vertex of the first cell; (0, 0, 1) without cells.
    CPoint3d GetFirstNormal() const;

    // Removes cell i; 1 (reported) for an index outside the face.
    int DeleteCell(int i);
    // Appends a copy, its index field set to its place; 1 for null.
    int AddCellCopy(const CQuadCell* cell);
    // Appends copies of the other's cells.
    int Append(const CFace& other);
    // First cell whose parameter triangles contain (s, t); -1 for none.
    int FindCellByST(double s, double t) const;
    // A cell's derived data after a cut (see UpdateCellsAfterCut).
    void UpdateCellAfterCut(CQuadCell& cell) const;
    // The same passing over the cells marked in skip (by place; places
    // beyond it are not skipped).
    int FindCellByST(double s, double t, const std::vector<uint8_t>& skip) const;
    // The cell owning the vertex nearest to p; -1 without cells.
    int GetNearestCell(const CPoint3d& p) const;
    // Bounds of every vertex (the box is widened, then its corners made).
    void GetBoundBox(CBoundBox& box) const;
    // The bounds of every vertex, gathered into an empty box by the
    // comparisons GetBoundBox makes (a corner replaces a bound only when
    // strictly beyond it, corner by corner in the cells' order), worked out
    // by a caller that reads every cell anyway; kept for GetBoundBox when
    // the version is that of the cells now.
    void NoteBoundBox(uint64_t version, const double lo[3], const double hi[3]) const;
    void GetBoundBoxCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z,
                       CBoundBox& box) const;
    // A cell corner inside the rectangle a, b of a 3D view.
    bool IsInViewRect(const double* a, const double* b, const CView3d* view) const;
    // A cell corner whose x, y lies in the rectangle of a and b.
    bool IntersectsBox(const CPoint3d& a, const CPoint3d& b) const;
    // Each cell facing up adds its drawing-view rectangle; 1 at the first
    // failure.
    template <class Rect>
    int AddScreenRects(CArray<Rect, Rect>& array, int owner1, int owner2, int owner3) const
    {
        for (const CQuadCell& c : m_Cells)
            if (c.AddScreenRect(array, owner1, owner2, owner3)) return 1;
        return 0;
    }
    // Each cell as a closed DXF polyline on the layer; 1 at the first failure.
    int WriteDXF(CStdioFile* file, int layer) const;
    // The cells' edges on a plan device context at ((x + dx) kx, (y + dy) ky)
    // with a thin solid pen of the colour.
    void Draw2D(CDrawDC* dc, COLORREF colour, double dx, double dy, double kx, double ky) const;

    // ---- Builders -------------------------------------------------------------
    // Cells between two polylines point by point (the second matched to the
    // first); 1 (reported) for a missing line, different counts or fewer
    // than two points.
    int MakeBetweenPolylines(const CLine* line1, const CLine* line2);
    // The polyline swept along dir from d1 to d2; 1 (reported) for null.
    int MakeStripFromPolyline(const CLine* line, const CPoint3d& dir, double d1, double d2);
    // The face becomes the one cell p1, p2, p2 + d dir, p1 + d dir.
    void AddCell(const CPoint3d& p1, const CPoint3d& p2, const CPoint3d& dir, double d);
    // A dx by dy by dz box at the origin: four sides, bottom (normals
    // reversed) and top; six cells.
    void MakeBox(double dx, double dy, double dz);
    // An a by b base and an (a - c) by (b - c) top at height c: top, bottom,
    // four sides.
    void MakeFrustum(double a, double b, double c);

    // ---- Geometry -------------------------------------------------------------
    virtual void Move(const CPoint3d& dir, double t);
    virtual void MoveTo(const CPoint3d& from, const CPoint3d& to);
    virtual void ToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    virtual void FromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    void Scale(const CPoint3d& c, double kx, double ky, double kz);
    void MirrorZ();
    void FlipNormals();
    void OffsetAlongNormals(double d);
    // Vertex k of cell i; 1 (reported for a bad cell) on a bad index.
    int SetVertex(int k, int i, const CPoint3d& p);
    // The vertex (SubIndex) of the cell (Index) of a picked record.
    int GetVertexOfPrim(const CSelectPrim& prim, CPoint3d& out) const;
    // Edge SubIndex (Vk to Vk+1, 3 closing) of cell Index.
    int GetEdgeOfPrim(const CSelectPrim& prim, CPoint3d& p1, CPoint3d& p2) const;
    // Shares the normals of coincident vertices whose normals differ by at
    // most 30 degrees; nothing beyond limit cells.
    void SmoothNormals(int limit);
    // Flattens a strip of cells, each turned about its edge with the one
    // before; 1 (reported) when two neighbours share no edge.
    int Unfold();
    // Clips the cells by the plane keeping the side of keep; with cap the
    // section polylines are returned in caps (the owner closes them).
    int CutByPlane(const CPlane& plane, const CPoint3d& keep, std::vector<CLine*>* caps = nullptr);
    // Bends the face along a plan curve (approximated by the polyline).
    void Bend(const CLine& curve);
    // Raises every vertex by the height of the other face above it.
    void Bulge(const CFace& other);
    // The section segments of every cell by the plane, near duplicates
    // removed.
    int SectionByPlane(const CPlane& plane, std::vector<std::pair<CPoint3d, CPoint3d>>& out) const;
    // The section joined into polylines of at least two points, owned by
    // the caller (lines already in out are deleted first); 1 when
    // sectioning fails.
    int SectionLines(const CPlane& plane, std::vector<CLine*>& out) const;
    // The polyline dropped vertically onto the cells; null for fewer than
    // two points on the face.
    CLine* ProjectLine(const CLine& line) const;

    // ---- Crossings and picking ---------------------------------------------------
    // Crossings of the line through p1 and p2 with the cells, coincident
    // ones (0.0003) dropped; their count.
    int RayHits(const CPoint3d& p1, const CPoint3d& p2, std::vector<CPoint3d>& out) const;
    int RayHitsWithTex(const CPoint3d& p1, const CPoint3d& p2, std::vector<CFaceHit>& out) const;
    // What picking compares (render mode 0 and 8: pixels to the nearest
    // cell edge; others: eye distance in perspective, view depth in
    // parallel projection, -1e15 for a miss there).
    double DistanceInView(const CPoint3d& cursor, const CView3d* view, int mode) const;
    // The crossing under the cursor nearest to the viewer; 0, or 1 for none.
    int PickVertexInView(const CPoint3d& cursor, const CView3d* view, CFaceHit& out) const;
    // The cell under the cursor nearest to the viewer; -1 for none.
    int PickCellInView(const CPoint3d& cursor, const CView3d* view) const;
    // Nearest projected edge / vertex to the cursor: the distance and the
    // cell (Index) and edge or vertex (SubIndex); 1e15 without cells.
    double PickEdgeInView(const CPoint3d& cursor, const CView3d* view, CSelectPrim& prim) const;
    double PickVertexNearCursor(const CPoint3d& cursor, const CView3d* view, CSelectPrim& prim) const;
    // The same in a drawing view: every vertex into the frame, scaled.
    double PickVertexInDraftView(const CPoint3d& point, const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y,
                                 const CPoint3d& Z, double scale, CSelectPrim& prim) const;

    // ---- Material and texture -------------------------------------------------
    // Takes the material's identity; null is ignored.
    void SetMaterial(const CMaterial* material);
    void SetMaterialRef(const CPartID& part, DWORD id)
    {
        m_MaterialPartID = part;
        m_MaterialID = id;
        m_Material = nullptr;
    }
    // The material in the active document (cached); without a document, or
    // when it is not found and refresh was not asked, the program's default
    // material; not found with refresh: null.
    CMaterial* GetMaterial(int refresh);
    void ReplaceMaterial(const CMaterial* newMaterial, const CMaterial* oldMaterial);
    // The material's colour / bump texture with its preview made; null when
    // that fails.
    CTexture* GetMaterialTexture();
    CTexture* GetMaterialTexture2();
    // Offsets, scales and angle (degrees): the matrix is Rz * T * S. Without
    // an active document only the values are kept (the matrix follows at the
    // next draw).
    void EditTextureMatrix(float ox, float oy, float kx, float ky, float angle, int switchContext);
    // The same, always computing the matrix.
    void SetTexturePlacement(float ox, float oy, float kx, float ky, float angle);
    void ResetTextureMatrix();
    // Every vertex s = x / a, t = y / b.
    void SetPlanarTexCoords(double a, double b);
    // Texture coordinates from the face's extent seen along dir.
    void FitTextureToBox(const CPoint3d& dir);
    // Appends a level to the material's part path; 1 (reported) at depth 9.
    int PushPartLevel(WORD level);

    // ---- Drawing ----------------------------------------------------------------
    // The face in a render mode (0 and 8 wire, 1 shaded, 3 by normals, 4
    // highlight, 5 textured, 7 as the view); wire in the colour.
    void Draw(const CView3d* view, COLORREF colour, int mode);
    // Lit cells with the material's preview texture (material browser).
    void DrawWithMaterial(CMaterial* material) const;
    // Bare polygons (depth pass of the hidden-line modes).
    void DrawPolygons() const;
    // Each cell's outline in the colour, unlit.
    void DrawEdges(COLORREF colour) const;
    void InvalidateList() { m_ListDirty = 1; }
    // Frees the display list (the context that made it must be current).
    void FreeList();

    // Label, cell count, material id and the material's colours; without a
    // file appended to the debug dump file.
    void WriteInfo(const char* label, std::FILE* file);

    // ---- Storage ----------------------------------------------------------------
    // Record inside an owner's record: version 1, cells, the edge-lines
    // flag, the material reference and the texture placement. Loading also
    // reads version 0 (the texture matrix itself in place of the placement).
    void StoreArchive(CArchive& ar) const;
    int LoadArchive(CArchive& ar);

    // ---- Data -------------------------------------------------------------------
    CCellList m_Cells;
    CMaterial* m_Material = nullptr;  // cache of the looked-up material; borrowed
    CPoint3d m_Center;
    double m_Radius = 0.0;
    std::vector<SCellParams> m_CellParams;
    double m_Step = 10.0;
    WORD m_Edges = 0;  // nonzero: updating cells also rebuilds their 2D edges
    Matrix4x4 m_TexMatrix;
    CPartID m_MaterialPartID;
    DWORD m_MaterialID = 0;
    void* m_Mesh = nullptr;  // mesh record of an imported face; not owned here
    float m_TexOffsetX = 0.0f;
    float m_TexOffsetY = 0.0f;
    float m_TexScaleX = 1.0f;
    float m_TexScaleY = 1.0f;
    float m_TexAngle = 0.0f;
    BYTE m_TexMatrixReady = 0;
    unsigned m_List = 0;
    BYTE m_HasList = 0;
    BYTE m_ListDirty = 0;

    // What the solids' closure check works out from the cells, each with the
    // version of the cells it was taken of (see CCellList; 0 for none): the
    // box of the cells' first corners, and the sums of their areas along
    // their normals, of their sizes and of the fluxes about a point.
    struct SClosureSums {
        uint64_t cornersOf = 0;
        double lo[3] = {}, hi[3] = {};
        uint64_t sumsOf = 0;
        CPoint3d about, sum, flux;
        double total = 0.0;
    };
    mutable SClosureSums m_ClosureSums;

private:
    void ComputeTexMatrix();
    // The face's centre from the sum of the cells' centres, and its radius.
    void UpdateBounds(const CPoint3d& sum);

    // The box of every corner as GetBoundBox gathers it into an empty box,
    // with the version of the cells it was taken of (0 for none).
    mutable uint64_t m_BoxOf = 0;
    void GatherBoundBox(CBoundBox& box) const;
    mutable double m_BoxLo[3] = {}, m_BoxHi[3] = {};
};

template <class Drop>
void CFace::DropCellsAfterCut(Drop drop)
{
    CPoint3d sum;
    size_t kept = 0;
    for (size_t i = 0; i < m_Cells.size(); ++i) {
        if (drop(std::as_const(m_Cells[i]))) continue;
        if (kept != i) m_Cells[kept] = m_Cells[i];
        CQuadCell& cell = m_Cells[kept++];
        UpdateCellAfterCut(cell);
        sum += cell.m_Center;
    }
    m_Cells.resize(kept);
    UpdateBounds(sum);
}

class CVexoDoc;

// Every face of every figure of the document (its parts' included, hidden
// ones too) that uses the old material takes the new one. 1 with the error
// "Selected figure No Material" when either is missing; 0 with the notice
// "Selected figure Has Same Material" when they are one; 0 otherwise.
int ReplaceMaterialEverywhere(CVexoDoc* doc, const CMaterial* oldMaterial, const CMaterial* newMaterial);

// The file WriteInfo appends to when no file is passed: the program's debug
// dump file unless set here.
void SetFaceDebugFile(const char* path);
std::string GetFaceDebugFile();

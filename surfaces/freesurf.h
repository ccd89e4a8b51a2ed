// CFreeSurface: the document figure (type 12) that carries one surface of
// the surface engine. The figure part comes first, the surface part second;
// the surface part is a whole CSurface and may be handed to any operation
// that takes one. Almost every figure operation does the common figure work
// and then forwards to the surface.
//
// Both bases have a colour and a type code: the figure's m_Color and
// m_Type are the figure's (type 12), the surface's CSurface::m_Color is the
// colour its wire and outline lines are drawn in; SetColor keeps the two
// colours equal.
#pragma once

#include "document/figure.h"
#include "surfaces/surface.h"

class CCubSpline;
class CSpline;

class CFreeSurface : public CFigure, public CSurface {
    DECLARE_SERIAL(CFreeSurface)
public:
    static constexpr COLORREF kNewColor = 0xAF8FB0;

    // An empty surface (loading, and the builders that fill it afterwards).
    CFreeSurface();
    // The surface part a copy of the given surface.
    explicit CFreeSurface(const CSurface& surface);
    // The loft through count cubic-spline sections (match: re-sample them
    // on the longest; without it unequal node counts are refused).
    CFreeSurface(CCubSpline** sections, int count, int match);
    // The profile revolved by angle (radians) about the axis through
    // axisPoint along axisDir.
    CFreeSurface(CSpline* profile, CPoint3d* axisPoint, CPoint3d* axisDir, double angle);
    // A copy keeping the source's name and colour; the source's copy link
    // points to the copy afterwards.
    CFreeSurface(const CFreeSurface& src);
    CFreeSurface& operator=(const CFreeSurface&) = delete;
    ~CFreeSurface() override;

    // ---- Own operations --------------------------------------------------------
    void SetDefaultName();
    // Turns the normals round (the side the surface faces).
    void Reverse() { FlipNormals(); }
    // Frees the grid, edges, cut-outs and outline lines (before a rebuild).
    void ClearGeometry();
    // The conic loft through three guides (CSurface::MakeConic) with its
    // construction step: unless rebuilding, the step (code 17) is recorded
    // through the installed recorder. 0, or 1 when the loft fails.
    int MakeConic(CFigure* guideA, CFigure* guideB, CFigure* guideC, double f1, double f2, int rebuild);
    using CSurface::MakeConic;
    // Cells of the cell face, tessellating first when needed.
    int GetCellCount();
    int EditTextureMatrix(double offsetX, double offsetY, double scaleX, double scaleY, double angle);
    // A new figure: this surface moved by d along its normals, named
    // "Offset %5.2f", on this figure's document's current layer. Null when
    // the copy or the offset fails; the caller owns the result.
    CFreeSurface* MakeOffset(double d);
    // The nearest grid node seen in the view: the record gets the figure,
    // the node index (SubIndex) and kind 0; the distance in pixels.
    double PickNodeInView(const double* point2d, const CView3d* view, CSelectPrim& prim) const;

    // ---- Figure operations -----------------------------------------------------
    void Serialize(CArchive& ar) override;
    using CSurface::Clone;
    CFigure* Clone(BOOL keepId) override;
    void Draw3D(CView3d* view) override;
    void SetColor(COLORREF color) override;
    BOOL IsShadedInView(CView3d* view) override;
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
    void Scale(const CPoint3d& c, double kx, double ky, double kz) override;
    void MirrorLocalZ() override;
    void WriteInfo(CString title, std::FILE* file) override;
    void AppendInfo(CMemFile* file) override;
    int RefreshForView(CView3d* view) override;
    void SetMaterial(CMaterial* material) override;
    double PickLineInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override;
    int GetLine(const CSelectPrim* prim, CPoint3d& a, CPoint3d& b) override;
    double PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override;
    int GetPoint(const CSelectPrim* prim, CPoint3d& out) override;
    BOOL IsEmpty() override;
    void GetPlane(CPlane& plane) override;
    void EditProperties() override;
    int MoveKnot(const CSelectPrim* prim, const CPoint3d& p, CView3d* view) override;
    double PickFaceInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override;
    CFace* GetFaceOfPrim(CSelectPrim prim) override;
    int ExportGeometry(std::FILE* file) override;
    void CollectKnotsInRect(const CPoint3d& a, const CPoint3d& b, CView3d* view, CArray<CSelectPrim>* out) override;
    BOOL PushPartLevel(WORD level) override;
    int AppendApproximation(CPtrArray* lines, double tolerance) override;
    // For a drawing view: the face's cells that face the viewer, as owned
    // CFaceRect records (owners: the surface's id, 0, 0).
    int AddScreenRects(CPtrArray* rects) override;
    int RefineForView(CView3d* view) override;
    void CollectFaces(CPtrArray* faces) override;
    void Draw3DEdges(CView3d* view) override;
    // Temporary marks of the surface's sides in the view: the s tangent (red)
    // and the t tangent (blue) at its first node, and the normal (yellow)
    // at the point under the cursor when there is one.
    void MarkInView(CView3d* view) override;
    void Draw3DDepth(CView3d* view) override;

    // Both bases have a type code and a colour: through the figure they are
    // the figure's (CSurface::m_Type and CSurface::m_Color name the
    // surface's).
    using CFigure::m_Color;
    using CFigure::m_Type;
    COLORREF GetFigureColor() const { return CFigure::m_Color; }
};

// The material of a free surface's cell face (null for other figures).
CMaterial* FreeSurfaceMaterial(CFigure* figure);

// Records the conic step of a free surface. The step's record belongs to the
// history of solids, which installs the recorder at start-up; without one
// the surface is built without a step.
using FreeSurfaceConicRecorder = int (*)(CFreeSurface& surface, CFigure* guideA, CFigure* guideB, CFigure* guideC,
                                         double f1, double f2);
void SetFreeSurfaceConicRecorder(FreeSurfaceConicRecorder recorder);

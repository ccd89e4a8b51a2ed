// CNet: a grid of sampled surface points with their normals; lines of equal
// length run along s (constant t), columns along t. Every surface keeps one,
// filled by adaptive sampling, as the source of its tessellation cells.
#pragma once

#include "document/figure.h"
#include "materials/material.h"
#include "surfaces/surfrecords.h"

#include <utility>
#include <vector>

class CSurface;
class CView3d;
class CFace;

// Also a document figure (type 15) of its own: its record is the figure
// record, the two counts, the nodes, the material body and the render mode.
class CNet : public CFigure {
    DECLARE_SERIAL(CNet)
public:
    static constexpr COLORREF kNetColor = 0xFFBF00;  // red 0, green 191, blue 255

    // An empty net outside any document (the sample net of a surface, or
    // one the class library makes while loading).
    CNet();
    // A new figure of the active document, named after its id.
    CNet(int np, int nl);
    CNet(const CNet& src);
    CNet& operator=(const CNet&) = delete;
    ~CNet() override = default;

    void Serialize(CArchive& ar) override;
    CFigure* Clone(BOOL keepId) override;
    void Draw3D(CView3d* view) override;
    BOOL IsShadedInView(CView3d* view) override;
    void GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    void GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    double DistanceInView(const CPoint3d& p, CView3d* view) override;
    void GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box) override;
    BOOL IsInsideRect(const CPoint3d& a, const CPoint3d& b, CView3d* view) override;
    void Move(const CPoint3d& dir, double t) override;
    void Scale(const CPoint3d& c, double kx, double ky, double kz) override;
    void MirrorLocalZ() override;
    void WriteInfo(CString title, std::FILE* file) override;
    void WriteHeader(std::FILE* file) override;
    void SetMaterial(CMaterial* material) override;
    double PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override;
    int GetPoint(const CSelectPrim* prim, CPoint3d& out) override;
    // Knots are the nodes (index j along the line, sub-index i the line,
    // kind 0); moving one takes the node there and refreshes the normals.
    int MoveKnot(const CSelectPrim* prim, const CPoint3d& p, CView3d* view) override;
    void CollectKnotsInRect(const CPoint3d& a, const CPoint3d& b, CView3d* view, CArray<CSelectPrim>* out) override;
    BOOL IsEmpty() override { return !HasGrid(); }

    // np x nl zeroed nodes when both are at least 2 (none otherwise);
    // tolerance 0, render mode 7.
    int Init(int np, int nl);
    // Node array for np x nl nodes keeping the leading ones.
    int Resize(int np, int nl);
    bool HasGrid() const { return m_np > 1 && m_nl >= 2 && m_Nodes.size() >= static_cast<size_t>(m_np) * m_nl; }
    void Clear() { Init(0, 0); }

    // Node j of line i; the first node for an index out of range (reported).
    SSurfacePoint* P(int j, int i);
    const SSurfacePoint* P(int j, int i) const { return const_cast<CNet*>(this)->P(j, i); }

    // Fills the net from the surface so that no chord of a line or column,
    // and no cell's pair of triangles (whichever diagonal divides it),
    // strays farther than tolerance from the surface.
    int Sample(const CSurface& surface, double tolerance);
    // Forgets the nets kept from earlier samplings of this thread, so that
    // the next Sample samples afresh (for measuring the sampling itself).
    static void ForgetSampledNets();
    // How many samplings this thread has made afresh rather than taken from
    // the kept nets: the work a damaged face costs, counted instead of timed.
    static unsigned long FreshSamplings();
    // A column between k and k + 1 / a line between k and k + 1.
    int InsertPoint(const CSurface& surface, int k);
    int InsertLine(const CSurface& surface, int k);
    // Normals from the positions (central differences, closed seams shared).
    void RecomputeNormals();
    // Appends the other net's lines; 1 (reported) when the point counts differ.
    int Join(const CNet& other);
    // One quadrilateral cell per net cell.
    int MakeFace(CFace& face) const;
    // A new net of lines k .. m_nl - 1; this one keeps lines 0 .. k. Null
    // when k is not below the last line or memory runs out.
    CNet* Split(int k);
    // The line whose projected segments pass nearest to the cursor (a view
    // point as the view's projection gives them); 0 without segments.
    int NearestLineInView(const CPoint3d& cursor, const CView3d* view) const;
    // The segments in which the plane cuts the cells, duplicates (both ends
    // within 0.003 of another's) dropped; 1 when there is none.
    int SectionSegments(const CPlane& plane, std::vector<std::pair<CPoint3d, CPoint3d>>& out) const;
    // The node nearest to out.P, copied whole into out; its distance.
    double NearestNode(SSurfacePoint& out) const;

    std::vector<SSurfacePoint> m_Nodes;  // node (j, i) at j + i * m_np
    int m_np = 0;
    int m_nl = 0;
    CMaterial m_Material;
    BYTE m_RenderMode = 7;  // 0 wire, 1 shaded, 3 coloured by normals, 7 as the view
    int m_Spare = 0;
    double m_Tolerance = 0.0;  // chord tolerance the last sampling reached

private:
    int Deviates(const CSurface& surface, int j, int i, bool alongS, double tolerance) const;
};

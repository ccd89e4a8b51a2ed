// CQuadCell: the planar quadrilateral of the tessellation. A triangular cell
// repeats its first corner in the fourth slot. Edges are numbered 0 (V0 to
// V1) to 3 (V3 to V0), the same in 3D and in the surface's parameter plane.
#pragma once

#include "geometry/line2p.h"
#include "geometry/plane.h"
#include "geometry/pointrecords.h"

#include <cstdio>
#include <new>
#include <type_traits>

class CArchive;
class Matrix4x4;
class CView3d;
class CTrimLine;
class CLineSurface;
class CQuadCell;

// What a cell needs of the surface it belongs to; the surface class
// implements it.
class CCellSurface {
public:
    virtual ~CCellSurface() = default;
    // Parameter-plane point of a vertex's (s, t) given in grid units.
    virtual void CellOf(double s, double t, double& x, double& y) const = 0;
    // Crossings of a straight trim stretch with the cell's parameter-plane
    // edges: the count (2 when two distinct ones were found), P with its
    // edge and Q with its edge.
    virtual int CrossCellWithTrim(const CQuadCell& cell, const CLineSurface* seg, CQuadVertex& P,
                                  CQuadVertex& Q, int& edgeP, int& edgeQ) const = 0;
};

// The line of a cell's edge in the surface's parameter plane,
// a x + b y + c = 0 (all zero for an edge of no length). A face holds
// thousands of cells that are copied and passed over at every cut, so a
// cell keeps only the equation.
struct SCellEdgeLine {
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
};

class CQuadCell {
public:
    CQuadVertex V0, V1, V2, V3;
    double m_Corner2d[4][2] = {};  // corners in the surface's parameter plane
    SCellEdgeLine m_Edge[4];       // edge i from corner i to corner i + 1
    double m_Area1 = 0.0;          // triangle V0 V1 V2
    double m_Area2 = 0.0;          // triangle V0 V2 V3
    CPlane m_Plane{1.0, 0.0, 0.0, 0.0};
    CPoint3d m_Center;
    double m_Radius = 0.0;
    int m_Cut = 0;
    int m_Tag = 0;
    int m_Index = 0;

    CQuadCell() = default;
    // A pick cell from four corner positions: centre and radius computed,
    // texture coordinates of V0 (0, 0) and V2 (1, 1); nothing else derived.
    CQuadCell(CPoint3d p0, CPoint3d p1, CPoint3d p2, CPoint3d p3);

    // All zero with the plane (1, 0, 0, 0).
    void Reset();
    // Positions, texture coordinates (0,0), (1,0), (1,1), (0,1) and one normal
    // unit(unit(p1 - p0) x unit(p3 - p0)); nothing derived.
    void SetCorners(const CPoint3d& p0, const CPoint3d& p1, const CPoint3d& p2, const CPoint3d& p3);
    void SetVertices(const CQuadVertex& v0, const CQuadVertex& v1, const CQuadVertex& v2,
                     const CQuadVertex& v3);
    void WriteVertices(CArchive& ar) const;
    void ReadVertices(CArchive& ar);

    // Areas, optionally the edge lines, the plane, the centre and the radius.
    void Update(int edges);
    void UpdateFromSurface(const CCellSurface& surface);

    double Area() const;
    CQuadVertex& GetVertex(int i);
    const CQuadVertex& GetVertex(int i) const;
    CPoint3d& GetNormal(int i);
    void GetCenter(CPoint3d& out) const;
    void GetCenterVertex(CQuadVertex& out) const;
    void GetMeanNormal(CPoint3d& out) const;
    int FacesUp() const;
    int IsInRect2d(const CPoint3d& a, const CPoint3d& b) const;
    int IsInViewRect3d(const double* a, const double* b, const CView3d* view) const;
    int HitRay(const CPoint3d& p, const CPoint3d& dir, CPoint3d& out) const;
    // On a hit: the point, the cell's centre in the normal's place, s and t.
    int HitRayWithTex(const CPoint3d& p, const CPoint3d& dir, CQuadVertex& out) const;
    void TexCoordsAt(const CPoint3d& p, double& s, double& t) const;
    int FindEdgeAt2d(double x, double y) const;
    int SectionByPlane(const CPlane& plane, CQuadVertex& out1, CQuadVertex& out2) const;
    // Cuts the cell along a straight trim stretch; new cells go to cells[0],
    // cells[1]. The number of new cells (0, 1 or 2).
    int SplitByTrimLine(const CCellSurface& surface, const CLineSurface* seg, CQuadCell* cells);

    void Translate(const CPoint3d& dir, double t);
    void ScaleAbout(const CPoint3d& c, double sx, double sy, double sz);
    void MirrorZ();
    void FlipNormals();
    void ToLocalAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, int flag);
    void ToWorldAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, int flag);
    void RotateAboutLine(const CPoint3d& a, const CPoint3d& b, double angle);
    void ScaleTexCoords(double ks, double kt);
    void OffsetTexCoords(double ds, double dt);
    void TransformTexCoords(const Matrix4x4& matrix);

    // Draws the four edges with MoveTo and LineTo at ((x + dx) * kx,
    // (y + dy) * ky) of the positions, truncated to integers.
    template <class DC>
    void Draw2d(DC* dc, double dx, double dy, double kx, double ky) const
    {
        if (!dc) return;
        auto px = [&](const CQuadVertex& v) { return static_cast<int>((v.P.x + dx) * kx); };
        auto py = [&](const CQuadVertex& v) { return static_cast<int>((v.P.y + dy) * ky); };
        dc->MoveTo(px(V0), py(V0));
        dc->LineTo(px(V1), py(V1));
        dc->LineTo(px(V2), py(V2));
        dc->LineTo(px(V3), py(V3));
        dc->LineTo(px(V0), py(V0));
    }

    // When the cell faces up, appends the hidden-line face rectangle built
    // from it and three owner values (Rect(cell, a, b, c)); 0. A cell that
    // does not face up adds nothing. 1 (reported) when memory runs out.
    template <class Rect>
    int AddScreenRect(CArray<Rect, Rect>& array, int owner1, int owner2, int owner3) const
    {
        if (!FacesUp()) return 0;
        try {
            array.Add(Rect(*this, owner1, owner2, owner3));
        } catch (const std::bad_alloc&) {
            GeoErrorId(kGeoStrNoMemory);
            return 1;
        }
        return 0;
    }

    // The four corners as one DXF polyline on the layer, line type
    // "CONTINUOUS", no width, written by the polyline class Line (which
    // needs AddPoint(const CPoint3d&) and WriteDXF(out, layer, type, width));
    // out is whatever that class writes to (a text or a file).
    template <class Line, class Out>
    void WriteDXF(Out&& out, int layer) const
    {
        Line line;
        line.AddPoint(V0.P);
        line.AddPoint(V1.P);
        line.AddPoint(V2.P);
        line.AddPoint(V3.P);
        line.WriteDXF(out, layer, "CONTINUOUS", 0.0);
    }
};

// Faces keep cells in one block and copy them as bytes.
static_assert(std::is_trivially_copyable_v<CQuadCell>);
static_assert(sizeof(CQuadVertex) == 64);

// The corner tolerance of cell splitting (the program's modelling
// tolerance); the options code keeps it up to date.
extern double g_ModellTolerance;

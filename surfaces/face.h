// CFace: the tessellated form of a face: its planar cells, the material it
// refers to and the placement of that material's texture. A surface keeps
// one and stores the material reference and the placement in its own record.
#pragma once

#include "geometry/matrix4x4.h"
#include "geometry/partid.h"
#include "geometry/quadcell.h"
#include "platform/types.h"

#include <vector>

class CArchive;

class CFace {
public:
    CFace() { Init(0); }
    CFace(const CFace&) = delete;
    CFace& operator=(const CFace&) = delete;
    virtual ~CFace() = default;

    // n zeroed cells and the texture placement reset; 0.
    int Init(int n);
    void Clear() { m_Cells.clear(); }
    // Cells, material and texture placement (not the edge-lines flag).
    int CopyFrom(const CFace& other);

    int GetCellCount() const { return static_cast<int>(m_Cells.size()); }
    CQuadCell* GetCell(int i);
    // Areas, planes, centres and radii of the cells; the face's centre and
    // radius.
    void UpdateCells();
    // The cell of the largest area (first of equals); null without cells.
    CQuadCell* GetLargestCell();
    // Plane of the largest cell; 1 without cells.
    int GetMainPlane(CPlane& out);
    double GetArea() const;

    // Removes cell i; 1 (reported) for an index outside the face.
    int DeleteCell(int i);
    // Appends a copy, its index field set to its place; 1 for null.
    int AddCellCopy(const CQuadCell* cell);
    // The face becomes the one cell p1, p2, p2 + d dir, p1 + d dir.
    void AddCell(const CPoint3d& p1, const CPoint3d& p2, const CPoint3d& dir, double d);
    // A dx by dy by dz box at the origin: four sides, bottom (normals
    // reversed) and top; six cells.
    void MakeBox(double dx, double dy, double dz);

    virtual void Move(const CPoint3d& dir, double t);
    virtual void MoveTo(const CPoint3d& from, const CPoint3d& to);
    virtual void ToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    virtual void FromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z);
    void Scale(const CPoint3d& c, double kx, double ky, double kz);
    void MirrorZ();
    void FlipNormals();
    void OffsetAlongNormals(double d);

    // Crossings of the line through p1 and p2 with the cells, coincident
    // ones (0.0003) dropped; their count.
    int RayHits(const CPoint3d& p1, const CPoint3d& p2, std::vector<CPoint3d>& out) const;

    // Record inside an owner's record: version 1, cells, the edge-lines
    // flag, the material reference and the texture placement. Loading also
    // reads version 0 (the texture matrix itself in place of the placement).
    void StoreArchive(CArchive& ar) const;
    int LoadArchive(CArchive& ar);

    void SetMaterialRef(const CPartID& part, DWORD id)
    {
        m_MaterialPartID = part;
        m_MaterialID = id;
    }
    // Offsets, scales and angle (degrees); the matrix is Rz * T * S.
    void SetTexturePlacement(float ox, float oy, float kx, float ky, float angle);
    void ResetTextureMatrix();

    std::vector<CQuadCell> m_Cells;
    CPoint3d m_Center;
    double m_Radius = 0.0;
    double m_Step = 10.0;
    WORD m_Edges = 0;  // nonzero: updating cells also rebuilds their 2D edges
    Matrix4x4 m_TexMatrix;
    CPartID m_MaterialPartID;
    DWORD m_MaterialID = 0;
    float m_TexOffsetX = 0.0f;
    float m_TexOffsetY = 0.0f;
    float m_TexScaleX = 1.0f;
    float m_TexScaleY = 1.0f;
    float m_TexAngle = 0.0f;
    BYTE m_TexMatrixReady = 0;
};

// CFace: the tessellated form of a face: its planar cells, the material it
// refers to and the placement of that material's texture. A surface keeps
// one and stores the material reference and the placement in its own record.
#pragma once

#include "geometry/matrix4x4.h"
#include "geometry/partid.h"
#include "geometry/quadcell.h"
#include "platform/types.h"

#include <vector>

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

#include "surfaces/face.h"

#include <cmath>
#include <numbers>

int CFace::Init(int n)
{
    m_Cells.assign(static_cast<size_t>(n > 0 ? n : 0), CQuadCell());
    m_Step = 10.0;
    ResetTextureMatrix();
    m_TexMatrixReady = 0;
    return 0;
}

int CFace::CopyFrom(const CFace& other)
{
    if (&other == this) return 0;
    m_Cells = other.m_Cells;
    m_MaterialPartID = other.m_MaterialPartID;
    m_MaterialID = other.m_MaterialID;
    m_TexMatrix = other.m_TexMatrix;
    m_TexOffsetX = other.m_TexOffsetX;
    m_TexOffsetY = other.m_TexOffsetY;
    m_TexScaleX = other.m_TexScaleX;
    m_TexScaleY = other.m_TexScaleY;
    m_TexAngle = other.m_TexAngle;
    return 0;
}

CQuadCell* CFace::GetCell(int i)
{
    if (i < 0 || i >= GetCellCount()) return nullptr;
    return &m_Cells[static_cast<size_t>(i)];
}

void CFace::SetTexturePlacement(float ox, float oy, float kx, float ky, float angle)
{
    m_TexOffsetX = ox;
    m_TexOffsetY = oy;
    m_TexScaleX = kx;
    m_TexScaleY = ky;
    m_TexAngle = angle;
    const double a = angle * std::numbers::pi / 180.0;
    Matrix4x4 rot, move, scale;
    rot.At(0, 0) = std::cos(a);
    rot.At(0, 1) = -std::sin(a);
    rot.At(1, 0) = std::sin(a);
    rot.At(1, 1) = std::cos(a);
    move.At(0, 3) = ox;
    move.At(1, 3) = oy;
    scale.At(0, 0) = kx;
    scale.At(1, 1) = ky;
    m_TexMatrix = rot * move * scale;
    m_TexMatrixReady = 1;
}

void CFace::ResetTextureMatrix()
{
    m_TexMatrix.SetIdentity();
    m_TexOffsetX = m_TexOffsetY = 0.0f;
    m_TexScaleX = m_TexScaleY = 1.0f;
    m_TexAngle = 0.0f;
}

void CFace::UpdateCells()
{
    CPoint3d sum;
    for (CQuadCell& c : m_Cells) {
        c.Update(0);
        sum += c.m_Center;
    }
    m_Center = m_Cells.empty() ? CPoint3d() : sum * (1.0 / static_cast<double>(m_Cells.size()));
    m_Radius = 0.0;
    for (const CQuadCell& c : m_Cells)
        for (int k = 0; k < 4; ++k) {
            const double d = c.GetVertex(k).P.DistanceTo(m_Center);
            if (d > m_Radius) m_Radius = d;
        }
}

CQuadCell* CFace::GetLargestCell()
{
    if (m_Cells.empty()) return nullptr;
    UpdateCells();
    CQuadCell* best = &m_Cells[0];
    for (CQuadCell& c : m_Cells)
        if (c.Area() > best->Area()) best = &c;
    return best;
}

int CFace::GetMainPlane(CPlane& out)
{
    const CQuadCell* c = GetLargestCell();
    if (!c) return 1;
    out = c->m_Plane;
    return 0;
}

double CFace::GetArea() const
{
    double sum = 0.0;
    for (const CQuadCell& c : m_Cells) sum += c.Area();
    return sum;
}

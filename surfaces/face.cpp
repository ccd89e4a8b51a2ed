#include "surfaces/face.h"

#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/messages.h"

#include <algorithm>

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

int CFace::DeleteCell(int i)
{
    if (i < 0 || i >= GetCellCount()) {
        ErrorBox("Bad Number cell to delete!");
        return 1;
    }
    m_Cells.erase(m_Cells.begin() + i);
    return 0;
}

int CFace::AddCellCopy(const CQuadCell* cell)
{
    if (!cell) return 1;
    m_Cells.push_back(*cell);
    m_Cells.back().m_Index = GetCellCount() - 1;
    return 0;
}

void CFace::AddCell(const CPoint3d& p1, const CPoint3d& p2, const CPoint3d& dir, double d)
{
    m_Cells.assign(1, CQuadCell());
    m_Cells[0].SetCorners(p1, p2, p2 + dir * d, p1 + dir * d);
    UpdateCells();
}

void CFace::MakeBox(double dx, double dy, double dz)
{
    const CPoint3d r[4] = {{0, 0, 0}, {dx, 0, 0}, {dx, dy, 0}, {0, dy, 0}};
    const CPoint3d up(0, 0, dz);
    m_Cells.assign(6, CQuadCell());
    for (int i = 0; i < 4; ++i) m_Cells[i].SetCorners(r[i], r[(i + 1) % 4], r[(i + 1) % 4] + up, r[i] + up);
    m_Cells[4].SetCorners(r[0], r[1], r[2], r[3]);
    m_Cells[4].FlipNormals();
    m_Cells[5].SetCorners(r[0] + up, r[1] + up, r[2] + up, r[3] + up);
    UpdateCells();
}

void CFace::Move(const CPoint3d& dir, double t)
{
    for (CQuadCell& c : m_Cells) c.Translate(dir, t);
    UpdateCells();
}

void CFace::MoveTo(const CPoint3d& from, const CPoint3d& to)
{
    CPoint3d dir = to - from;
    const double len = dir.Length();
    if (!(len > 0.0)) return;
    Move(dir * (1.0 / len), len);
}

void CFace::ToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    for (CQuadCell& c : m_Cells) c.ToLocalAxes(o, X, Y, Z, 0);
    UpdateCells();
}

void CFace::FromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    for (CQuadCell& c : m_Cells) c.ToWorldAxes(o, X, Y, Z, 0);
    UpdateCells();
}

void CFace::Scale(const CPoint3d& c, double kx, double ky, double kz)
{
    for (CQuadCell& cell : m_Cells) cell.ScaleAbout(c, kx, ky, kz);
    UpdateCells();
}

void CFace::MirrorZ()
{
    for (CQuadCell& c : m_Cells) c.MirrorZ();
    UpdateCells();
}

void CFace::FlipNormals()
{
    for (CQuadCell& c : m_Cells) c.FlipNormals();
}

void CFace::OffsetAlongNormals(double d)
{
    for (CQuadCell& c : m_Cells)
        for (int k = 0; k < 4; ++k) {
            CQuadVertex& v = c.GetVertex(k);
            v.P += v.D * d;
        }
    UpdateCells();
}

int CFace::RayHits(const CPoint3d& p1, const CPoint3d& p2, std::vector<CPoint3d>& out) const
{
    out.clear();
    const CPoint3d dir = p2 - p1;
    if (!(dir.Length() > 0.0)) return 0;
    for (const CQuadCell& c : m_Cells) {
        CPoint3d hit;
        if (!c.HitRay(p1, dir, hit)) continue;
        const bool known = std::any_of(out.begin(), out.end(), [&](const CPoint3d& q) { return q.DistanceTo(hit) < 0.0003; });
        if (!known) out.push_back(hit);
    }
    return static_cast<int>(out.size());
}

void CFace::StoreArchive(CArchive& ar) const
{
    ar << static_cast<DWORD>(1) << static_cast<DWORD>(m_Cells.size());
    for (const CQuadCell& c : m_Cells) c.WriteVertices(ar);
    ar << m_Edges << m_MaterialPartID << m_MaterialID;
    ar << m_TexOffsetX << m_TexOffsetY << m_TexScaleX << m_TexScaleY << m_TexAngle;
}

int CFace::LoadArchive(CArchive& ar)
{
    DWORD version = 0, n = 0;
    ar >> version >> n;
    // Each cell takes 256 bytes: a count the file cannot hold is refused
    // before anything is allocated.
    ar.CheckAvailable(n, 256);
    m_Cells.clear();
    try {
        m_Cells.resize(n);
    } catch (const std::bad_alloc&) {
        return 1;
    }
    for (CQuadCell& c : m_Cells) c.ReadVertices(ar);
    ar >> m_Edges >> m_MaterialPartID >> m_MaterialID;
    if (version == 0) {
        for (double& v : m_TexMatrix.m) ar >> v;
    } else {
        float ox, oy, kx, ky, angle;
        ar >> ox >> oy >> kx >> ky >> angle;
        SetTexturePlacement(ox, oy, kx, ky, angle);
    }
    UpdateCells();
    return 0;
}

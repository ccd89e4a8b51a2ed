#include "geometry/systemcoord.h"

#include "geometry/geomfunc.h"
#include "geometry/plane.h"

CSystemCoord::CSystemCoord(CPoint3d origin, CPoint3d X, CPoint3d Y, CPoint3d Z)
    : m_AxisX(X), m_AxisY(Y), m_AxisZ(Z), m_Origin(origin)
{
}

CSystemCoord::CSystemCoord(CPoint3d origin, CPoint3d direction) : m_Origin(origin)
{
    // Without a perpendicular the identity axes stay (X is written, as the
    // zero vector, only when the construction point fell onto the origin).
    if (direction.GetPerpendicular(m_AxisX)) return;
    // A degenerate X x direction leaves Y zero and Z the identity axis.
    if (m_AxisY.SetUnitCross(m_AxisX, direction)) return;
    m_AxisZ.SetUnitCross(m_AxisX, m_AxisY);
}

int CSystemCoord::SetFrom3Points(const CPoint3d& p1, const CPoint3d& p2, const CPoint3d& p3)
{
    m_Origin = p1;
    return FrameFrom3Points(p1, p2, p3, m_AxisX, m_AxisY, m_AxisZ);
}

int CSystemCoord::Orthonormalize()
{
    CPoint3d o = m_Origin;
    CPoint3d px = o + m_AxisX * 100.0;
    CPoint3d py = o + m_AxisY * 100.0;
    int r = SetFrom3Points(o, px, py);
    return r == 0 ? 1 : 0;
}

int CSystemCoord::SetZFromPlane(const CPlane& plane)
{
    CPoint3d foot;
    if (plane.Project(CPoint3d(), foot) == 0) m_Origin = foot;
    m_AxisZ = plane.Normal();
    CPoint3d X;
    if (m_AxisZ.GetPerpendicular(X)) return 1;
    m_AxisX = X;
    return m_AxisY.SetUnitCross(m_AxisZ, m_AxisX);
}

void CSystemCoord::ToLocal(const CSystemCoord& cs)
{
    m_Origin.ToLocal(cs);
    m_AxisX.DirToLocal(cs);
    m_AxisY.DirToLocal(cs);
    m_AxisZ.DirToLocal(cs);
}

void CSystemCoord::ToWorld(const CSystemCoord& cs)
{
    m_Origin.ToWorld(cs);
    m_AxisX.DirToWorld(cs);
    m_AxisY.DirToWorld(cs);
    m_AxisZ.DirToWorld(cs);
}

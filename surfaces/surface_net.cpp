// The sample net and the cell face made from it, and the tests that read
// the cell face.
#include "surfaces/surface.h"

#include <cmath>
#include <memory>
#include <numbers>

int CSurface::EnsureNet(double tolerance)
{
    if (m_Net.HasGrid() && m_Net.m_Tolerance > 0.0 && m_Net.m_Tolerance <= tolerance) return 0;
    return m_Net.Sample(*this, tolerance);
}

int CSurface::GetMainPlane(CPlane& out) { return GetFace().GetMainPlane(out); }

int CSurface::IsFlat()
{
    if (m_nl == 0) return 1;
    CPlane plane;
    if (GetMainPlane(plane)) return 0;
    const CPoint3d n(plane.a, plane.b, plane.c);
    const double len = n.Length();
    if (!(len > 0.0)) return 0;
    for (int k = 0; k < m_np * m_nl; ++k)
        if (std::fabs(plane.ValueAt(m_Nodes[k].Point())) / len > 0.0003) return 0;
    for (int j = 1; j <= m_nl; ++j)
        for (int i = 1; i <= m_np; ++i) {
            SSurfacePoint p;
            if (EvaluateFull(i, j, p, 3)) return 0;
            double c = p.N.Dot(n) / len;
            c = c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
            // Angle between the normal and the plane: a right angle when the
            // normal is square to it, whichever side the normal faces.
            if (std::fabs(std::fabs(std::asin(c)) - std::numbers::pi / 2) > 0.0003) return 0;
        }
    return 1;
}

namespace {

// Arc length of an edge curve at point index x (from 0), extended below the
// first point along the first span.
double LengthAtIndex(const CTrimLine& edge, double x)
{
    if (x < 0.0) return edge.GetCount() > 1 ? x * edge.GetNode(1)->p : 0.0;
    return edge.ParamToLength(x);
}

}  // namespace

double CSurface::ArcLengthAlongS(double s, double t, double& whole) const
{
    std::unique_ptr<CTrimLine> edge(EdgeAtT(t));
    if (!edge || edge->GetCount() == 0) return 0.0;
    whole = edge->GetLength();
    return LengthAtIndex(*edge, s - 1.0);
}

double CSurface::ArcLengthAlongT(double s, double t, double& whole) const
{
    std::unique_ptr<CTrimLine> edge(EdgeAtS(s));
    if (!edge || edge->GetCount() == 0) return 0.0;
    whole = edge->GetLength();
    return LengthAtIndex(*edge, t - 1.0);
}

int CSurface::IsApartFromPlane(const CSurface& other) const
{
    if (m_Face.GetCellCount() == 0) return 1;
    const CPlane& plane = m_Face.m_Cells[0].m_Plane;
    const double len = CPoint3d(plane.a, plane.b, plane.c).Length();
    if (!(len > 0.0)) return 1;
    const double value = plane.ValueAt(other.m_Face.m_Center) / len;
    return std::fabs(value) <= other.m_Face.m_Radius + 0.1 ? 0 : 1;
}

// The cubic spline figure moved sideways in its plane and cut by a plane.
#include "curves/figures/cubspline.h"

#include "geometry/plane.h"

#include <cmath>

int CCubSpline::SolveControlPointOnPlane(const CPlane& plane, const CPoint3d& point)
{
    return TrimByPlane(plane.a, plane.b, plane.c, plane.d, point);
}

int CCubSpline::OffsetInPlane(double d)
{
    if (m_n <= 0 || !m_p) return 1;
    for (int i = 0; i < m_n; ++i) {
        CPoint7d& q = m_p[i];
        const double len = std::hypot(q.tx, q.ty);
        if (!(len > 1e-12)) continue;
        q.x += d * -q.ty / len;
        q.y += d * q.tx / len;
    }
    InvalidateExtrema();
    return Rebuild();
}

// Iso-parameter lines of a surface as spline segments.
#include "curves/segments/spline.h"
#include "surfaces/surface.h"

#include <memory>

namespace {

// One node per station: the point at (s, t) of the station and the unit
// tangent along the line's own direction; the spline fit sets the lengths.
CSpline* IsoLine(const CSurface& surface, double fixed, bool alongT)
{
    const int n = alongT ? surface.m_nl : surface.m_np;
    if (n < 2 || !surface.m_Nodes) return nullptr;
    std::unique_ptr<CSpline> line(new CSpline(n));
    if (line->m_n7 != n || !line->m_p7) return nullptr;
    for (int k = 0; k < n; ++k) {
        SSurfaceFrame f;
        const double s = alongT ? fixed : k + 1.0;
        const double t = alongT ? k + 1.0 : fixed;
        if (surface.EvaluateFrame(s, t, f, 3)) return nullptr;
        line->m_p7[k] = CPoint7d(f.P, alongT ? f.Tt : f.Ts, 0.0);
        line->m_points[k].s = f.P.x;
        line->m_points[k].t = f.P.y;
    }
    if (line->Rebuild()) return nullptr;
    return line.release();
}

}  // namespace

CSpline* CSurface::IsoLineS(double s) const { return IsoLine(*this, s, true); }

CSpline* CSurface::IsoLineT(double t) const { return IsoLine(*this, t, false); }

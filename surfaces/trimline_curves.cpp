#include "surfaces/trimline_curves.h"

#include "curves/figures/contour.h"
#include "curves/segments/linkline_surface.h"
#include "surfaces/surface.h"
#include "geometry/geomfunc.h"
#include "platform/messages.h"

#include <cmath>
#include <memory>
#include <new>

int SideOfTrimLine(const CSurface& surface, double s, double t, const CTrimLine& line)
{
    return surface.TrimLineRelation(s, t, line);
}

namespace {

// The points projected one after the other onto the surface inside the
// window, each search starting from the previous one's (s, t). A line beyond
// the spline work table is refused (reported).
std::unique_ptr<CTrimLine> ProjectChain(const CSurface& surface, const CPoint3d* points, int n,
                                        const SParamRange& range)
{
    auto line = std::make_unique<CTrimLine>(n);
    if (line->GetCount() != n) return nullptr;
    SSurfacePoint sp;
    if (surface.ProjectPoint(points[0], range, 0.001, sp)) {
        ErrorBox("No Normal for 1-st Point!");
        return nullptr;
    }
    for (int i = 0; i < n; ++i) {
        SSurfacePoint next;
        if (surface.ProjectPointFrom(points[i], range, 0.001, sp.s, sp.t, next)) {
            ErrorBox("No Normal ");
            return nullptr;
        }
        sp = next;
        CTrimPoint* p = line->GetNode(i);
        p->x = sp.P.x, p->y = sp.P.y, p->z = sp.P.z;
        p->s = sp.s;
        p->t = sp.t;
    }
    return line;
}

}  // namespace

CTrimLine* ProjectSplineOnSurface(CSurface* surface, const CPoint3d* points, int n)
{
    if (!surface || !points || n < 2) return nullptr;
    SParamRange range;
    surface->GetParamRange(range, 0);
    std::unique_ptr<CTrimLine> line = ProjectChain(*surface, points, n, range);
    if (!line) return nullptr;
    line->m_type = 0;
    line->ResetSpline();
    return line.release();
}

CTrimLine* ProjectPointsOnSurface(CSurface* surface, const CPoint3d* points, int n, const CPoint3d& control)
{
    if (!surface || !points || n < 1) return nullptr;
    SParamRange range;
    surface->GetParamRange(range, 1);
    std::unique_ptr<CTrimLine> line = ProjectChain(*surface, points, n, range);
    if (!line) return nullptr;
    line->m_type = 1;
    SSurfacePoint inner;
    if (surface->ProjectPoint(control, range, 0.001, inner)) {
        ErrorBox("No Normal for control Point!");
        return nullptr;
    }
    const int side = SideOfTrimLine(*surface, inner.s, inner.t, *line);
    if (side == 2) {
        ErrorBox("Нельзя определить направление обрезки!");
        return nullptr;
    }
    // The control point's side stays.
    line->m_dir = side == 0 ? 1 : 0;
    line->ResetSpline();
    return line.release();
}

void InstallSurfaceCurveHooks()
{
    CurveConversionHooks hooks = GetCurveConversionHooks();
    hooks.trimLineOnSurface = &ProjectPointsOnSurface;
    SetCurveConversionHooks(hooks);
    SetSegmentTrimLineHook(&ProjectSplineOnSurface);
}

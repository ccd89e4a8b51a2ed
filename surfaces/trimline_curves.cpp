#include "surfaces/trimline_curves.h"

#include "curves/figures/contour.h"
#include "curves/segments/linkline_surface.h"
#include "surfaces/surface.h"
#include "geometry/geomfunc.h"
#include "platform/messages.h"

#include <cmath>
#include <memory>
#include <new>

namespace {
CPoint3d Natural(const CSurface& surface, double s, double t)
{
    CPoint3d p;
    surface.GridToParam(s, t, p.x, p.y);
    return p;
}

int SideOfSegment(const CSurface& surface, const CTrimPoint& a, const CTrimPoint& b, const CPoint3d& p)
{
    const CPoint3d A = Natural(surface, a.s, a.t);
    const CPoint3d B = Natural(surface, b.s, b.t);
    double la = 0, lb = 0, lc = 0;
    if (LineEquation2d(A.x, A.y, B.x, B.y, la, lb, lc)) return 2;
    const double v = la * p.x + lb * p.y + lc;
    if (std::fabs(v) < 1e-6) return 2;
    // The line's normal (a, b) points to the left of its direction.
    return v > 0.0 ? 1 : 0;
}
}  // namespace

int SideOfTrimLine(const CSurface& surface, double s, double t, const CTrimLine& line)
{
    const int n = line.GetCount();
    if (n < 2) return 2;
    const CPoint3d P = Natural(surface, s, t);
    if (n == 2) return SideOfSegment(surface, *line.GetNode(0), *line.GetNode(1), P);
    // The nearest crossing on the way to the farthest segment decides.
    int seg = line.FarthestSegmentST(s, t);
    const CTrimPoint& f0 = *line.GetNode(seg);
    const CTrimPoint& f1 = *line.GetNode(seg + 1);
    double ms = f0.s, mt = f0.t;
    if (Distance2d(f0.s, f0.t, f1.s, f1.t) >= 1e-6) ms = (f0.s + f1.s) / 2.0, mt = (f0.t + f1.t) / 2.0;
    std::unique_ptr<SCrossST[]> crossings(new (std::nothrow) SCrossST[1024]);
    if (!crossings) return 2;
    const int count = line.CrossSegmentST(surface, s, t, ms, mt, crossings.get(), 1024);
    double best = 1e300;
    for (int i = 0; i < count; ++i) {
        const double d = Distance2d(crossings[i].s, crossings[i].t, s, t);
        if (d < best) best = d, seg = crossings[i].index;
    }
    return SideOfSegment(surface, *line.GetNode(seg), *line.GetNode(seg + 1), P);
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

#include "surfaces/trimline_curves.h"

#include "curves/figures/contour.h"
#include "curves/segments/linkline_surface.h"
#include "surfaces/surface.h"
#include "geometry/geomfunc.h"
#include "platform/messages.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

int SideOfTrimLine(const CSurface& surface, double s, double t, const CTrimLine& line)
{
    return surface.TrimLineRelation(s, t, line);
}

namespace {

// The foot-point search stops within its tolerance of the foot point; a
// few Gauss-Newton steps on the distance take it the rest of the way, so
// that a corner of an outline lands on the corner of the face cut to it.
// The steps are kept only when they settle close by and bring the point
// nearer.
void PolishFootPoint(const CSurface& surface, const CPoint3d& target, SSurfacePoint& sp)
{
    constexpr double h = 1e-6;
    double s = sp.s, t = sp.t;
    CPoint3d at;
    if (surface.Evaluate(s, t, at, 3)) return;
    const double before = at.DistanceTo(target);
    for (int step = 0; step < 6; ++step) {
        CPoint3d as, atT;
        if (surface.Evaluate(s + h, t, as, 3) || surface.Evaluate(s, t + h, atT, 3)) return;
        const CPoint3d Ts = (as - at) * (1.0 / h), Tt = (atT - at) * (1.0 / h);
        const CPoint3d r = target - at;
        const double a = Ts.Dot(Ts), b = Ts.Dot(Tt), c = Tt.Dot(Tt);
        const double det = a * c - b * b;
        if (!(det > 1e-12 * a * c) || !(det > 0.0)) return;
        const double u = Ts.Dot(r), v = Tt.Dot(r);
        const double ds = (c * u - b * v) / det, dt = (a * v - b * u) / det;
        s += ds, t += dt;
        if (std::fabs(s - sp.s) > 0.01 || std::fabs(t - sp.t) > 0.01) return;
        if (surface.Evaluate(s, t, at, 3)) return;
        if (std::fabs(ds) + std::fabs(dt) < 1e-13) break;
    }
    if (!(at.DistanceTo(target) <= before)) return;
    sp.s = s, sp.t = t, sp.P = at;
}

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
        PolishFootPoint(surface, points[i], sp);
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

CTrimLine* ProjectNodesOnSurface(CSurface* surface, const CPoint7d* nodes, int n)
{
    if (!surface || !nodes || n < 2) return nullptr;
    SParamRange range;
    surface->GetParamRange(range, 0);
    std::vector<CPoint3d> points(static_cast<size_t>(n));
    double size = 0.0;
    bool tangents = false;
    for (int i = 0; i < n; ++i) {
        points[static_cast<size_t>(i)] = nodes[i].Point();
        size = std::max(size, nodes[i].Point().DistanceTo(nodes[0].Point()));
        tangents = tangents || nodes[i].Tangent().Length() > 0.5;
    }
    std::unique_ptr<CTrimLine> line = ProjectChain(*surface, points.data(), n, range);
    if (!line) return nullptr;
    line->m_type = 0;
    // A curve lying on the surface keeps its own spline between the nodes;
    // a spline fitted afresh through its points would part from it there
    // (and from a face standing on the same curve) by up to its sag.
    bool onSurface = tangents && n > 2;
    for (int i = 0; i < n && onSurface; ++i) {
        const CTrimPoint& p = *line->GetNode(i);
        onSurface = CPoint3d(p.x, p.y, p.z).DistanceTo(points[static_cast<size_t>(i)]) <= 1e-9 * std::max(1.0, size);
    }
    if (!onSurface) {
        line->ResetSpline();
        return line.release();
    }
    for (int i = 0; i < n; ++i) {
        CTrimPoint* p = line->GetNode(i);
        p->x = nodes[i].x, p->y = nodes[i].y, p->z = nodes[i].z;
        p->tx = nodes[i].tx, p->ty = nodes[i].ty, p->tz = nodes[i].tz;
        p->p = nodes[i].s - nodes[0].s;
    }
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
    SetSegmentTrimLineHook(&ProjectNodesOnSurface);
}

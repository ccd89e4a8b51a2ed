// Projecting curves onto a surface along a direction: the curve swept along
// the direction into a ruled surface that reaches through the surface on
// both sides, and the crossing of the two traced as the projected curve.
#include "surfaces/surface.h"

#include "curves/figures/cubspline.h"
#include "curves/pointlist/line.h"
#include "curves/pointlist/lineenv.h"
#include "curves/segments/spline.h"
#include "geometry/plane.h"
#include "geometry/systemcoord.h"
#include "surfaces/intersect_trace.h"
#include "surfaces/paramline.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <numbers>

namespace {

// Along-direction extent (z in the frame whose Z axis is -dir) of points.
struct SDepth {
    double low = 1e300, high = -1e300;
    void Add(const CPoint3d& p, const CPoint3d& Z)
    {
        const double z = p.Dot(Z);
        low = std::min(low, z);
        high = std::max(high, z);
    }
    bool Empty() const { return low > high; }
};

SDepth NetDepth(const CNet& net, const CPoint3d& Z)
{
    SDepth d;
    for (const auto& node : net.m_Nodes) d.Add(node.P, Z);
    return d;
}

// Samples between the nodes too: a span may bulge beyond its ends.
template <class Eval>
SDepth CurveDepth(int nodes, const CPoint3d& Z, Eval eval)
{
    SDepth d;
    if (nodes < 2) {
        CPoint3d p;
        if (eval(0.0, p) == 0) d.Add(p, Z);
        return d;
    }
    for (int i = 0; i + 1 < nodes; ++i)
        for (int k = 0; k <= 4; ++k) {
            CPoint3d p;
            if (eval(i + 0.25 * k, p) == 0) d.Add(p, Z);
        }
    return d;
}

// The direction is square to the flat surface's plane within the angle
// tolerance; the plane is returned with a unit normal.
bool AlongNormalOfFlat(CSurface& surface, const CPoint3d& dir, CPlane& plane)
{
    if (surface.m_Type != SURFACE_PLANE || surface.GetMainPlane(plane)) return false;
    CPoint3d n(plane.a, plane.b, plane.c);
    const double len = n.Length(), dl = dir.Length();
    if (!(len > 0.0) || !(dl > 0.0)) return false;
    plane.a /= len, plane.b /= len, plane.c /= len, plane.d /= len;
    const double c = std::clamp(std::fabs(CPoint3d(plane.a, plane.b, plane.c).Dot(dir)) / dl, 0.0, 1.0);
    // The angle between the direction and the plane itself.
    return std::fabs(std::asin(c) - std::numbers::pi / 2) <= 0.0003;
}

// How far along dir the point p has to move to reach the plane.
double ReachPlane(const CPlane& plane, const CPoint3d& p, const CPoint3d& dir)
{
    const double along = CPoint3d(plane.a, plane.b, plane.c).Dot(dir);
    return -plane.ValueAt(p) / along;
}

// The crossing of the surface with the swept curve found from the crossings
// of their cell faces, when the border-started trace found none: the longest
// line, running the way the curve runs, as spline nodes on the surface.
CSpline* TraceAsSpline(CSurface& surface, CSurface& swept, const SParamRange* window)
{
    if (surface.EnsureTessellated(CSurface::kIntersectTolerance) ||
        swept.EnsureTessellated(CSurface::kIntersectTolerance))
        return nullptr;
    CLineParamsList lines;
    int lost = 0;
    AddFurtherLines(surface, swept, lines, lost, window);
    const CLineParams* best = nullptr;
    for (const CLineParams* line : lines)
        if (!best || line->GetCount() > best->GetCount()) best = line;
    CSpline* out = nullptr;
    if (best && best->GetCount() >= 2 && best->GetCount() < 1024) {
        std::vector<CPoint3d> pts;
        for (const P2_ST& p : best->m_p) {
            CPoint3d P;
            if (surface.Evaluate(p.s1, p.t1, P, 3) == 0) pts.push_back(P);
        }
        // The swept surface's s runs along the curve.
        if (best->m_p.front().s2 > best->m_p.back().s2) std::reverse(pts.begin(), pts.end());
        if (pts.size() >= 2) out = new (std::nothrow) CSpline(pts.data(), static_cast<int>(pts.size()));
    }
    DeleteLineParamsList(lines);
    return out;
}

}  // namespace

CSpline* CSurface::ProjectSplineAlongDir(const CSpline& spline, const CPoint3d& direction, const SParamRange* window)
{
    if (spline.m_n7 < 1) return nullptr;
    CPoint3d dir = direction;
    if (dir.Normalize()) return nullptr;
    CPlane plane;
    if (AlongNormalOfFlat(*this, dir, plane)) {
        auto* moved = new (std::nothrow) CSpline(spline);
        if (!moved) return nullptr;
        moved->Move(dir, ReachPlane(plane, spline.m_p7[0].Point(), dir));
        return moved;
    }
    if (EnsureNet(1.0)) return nullptr;
    const CSystemCoord frame(CPoint3d(), dir);
    const CPoint3d& Z = frame.m_AxisZ;
    const SDepth net = NetDepth(m_Net, Z);
    const SDepth curve = CurveDepth(spline.m_n7, Z, [&](double t, CPoint3d& p) {
        CPoint7d at;
        const int status = spline.EvaluateAt(t, at, 3);
        p = at.Point();
        return status;
    });
    if (net.Empty() || curve.Empty()) return nullptr;
    CSpline above(spline), below(spline);
    if (curve.low <= net.high) above.Move(Z, net.high - curve.low + 10.0);
    if (curve.high >= net.low) below.Move(Z, net.low - curve.high - 10.0);
    CSurface ruled(&above, &below);
    if (!ruled.m_Nodes) return nullptr;
    ruled.ExtendEdge(0, 1.0);
    ruled.ExtendEdge(1, 1.0);

    auto result = std::make_unique<CSpline>();
    int status;
    if (window && m_Type != SURFACE_PLANE)
        status = IsApart(ruled) ? 0 : IntersectToNodes(*window, ruled, *result);
    else
        status = IntersectToSpline(&ruled, result.get());
    if (status) return nullptr;
    if (result->m_n7 < 1) return TraceAsSpline(*this, ruled, window);
    return result.release();
}

CCubSpline* CSurface::ProjectCubicAlongDir(const SParamRange& window, const CCubSpline& spline,
                                           const CPoint3d& direction)
{
    if (spline.NodeCount() < 2) return nullptr;
    CPoint3d dir = direction;
    if (dir.Normalize()) return nullptr;
    CPlane plane;
    if (AlongNormalOfFlat(*this, dir, plane)) {
        auto* moved = new (std::nothrow) CCubSpline(spline);
        if (!moved) return nullptr;
        moved->Move(dir, ReachPlane(plane, spline.Nodes()[0], dir));
        return moved;
    }
    if (EnsureNet(0.1)) return nullptr;
    const CSystemCoord frame(CPoint3d(), dir);
    const CPoint3d& Z = frame.m_AxisZ;
    const SDepth net = NetDepth(m_Net, Z);
    const SDepth curve =
        CurveDepth(spline.NodeCount(), Z, [&](double t, CPoint3d& p) { return spline.EvaluateAt(t, p); });
    if (net.Empty() || curve.Empty()) return nullptr;
    CCubSpline above(spline), below(spline);
    if (curve.low < net.high) above.Move(Z, net.high - curve.low + 1.0);
    if (curve.high > net.low) below.Move(Z, net.low - curve.high - 1.0);
    CSurface ruled(&above, &below);
    if (!ruled.m_Nodes) return nullptr;
    SParamRange ruledRange;
    ruled.GetParamRange(ruledRange, 0);
    if (CCubSpline* traced = CrossingSpline(window, ruled, ruledRange, 0.001)) return traced;
    // The border-started trace found no start: the cell faces' crossings.
    std::unique_ptr<CSpline> found(TraceAsSpline(*this, ruled, &window));
    if (!found || found->m_n7 < 2) return nullptr;
    return new (std::nothrow) CCubSpline(found->m_p7, found->m_n7);
}

CLine* CSurface::ProjectPolylineAlongDir(const SParamRange& window, const CLine& polyline, const CPoint3d& direction)
{
    auto result = std::unique_ptr<CLine>(new (std::nothrow) CLine);
    if (!result) return nullptr;
    const double tol = CurveModelTolerance();
    for (int i = 0; i + 1 < polyline.m_n; ++i) {
        const CPoint3d ends[2] = {polyline.m_Points[i], polyline.m_Points[i + 1]};
        if (ends[0].DistanceTo(ends[1]) < 1e-6) continue;
        CCubSpline segment(ends, 2);
        std::unique_ptr<CCubSpline> onSurface(ProjectCubicAlongDir(window, segment, direction));
        if (!onSurface) continue;
        std::unique_ptr<CLine> portion(onSurface->Approximate(tol));
        if (!portion || portion->m_n < 1) continue;
        // A portion traced against the segment's direction is turned round first.
        if (result->m_n > 0 && portion->m_n > 1) {
            const CPoint3d& last = result->m_Points[result->m_n - 1];
            if (last.DistanceTo(portion->m_Points[portion->m_n - 1]) < last.DistanceTo(portion->m_Points[0]))
                portion->Reverse();
        }
        result->Join(portion.get(), tol, 0);
    }
    if (result->m_n < 2) return nullptr;
    return result.release();
}

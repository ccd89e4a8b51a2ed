// A surface's edges handed to its neighbours: as DXF polylines for export,
// as the plan points where they cross a plane, for snapping, and made fine
// enough for a step along them.
#include "surfaces/surface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

int CSurface::WriteEdgesDXF(CStdioFile* file, int layer)
{
    if (m_Edge.empty()) BuildEdges();
    for (CTrimLine* edge : m_Edge)
        if (edge->WriteDXF(file, layer, "CONTINUOUS", 0.0)) return 1;
    return 0;
}

int CSurface::CrossEdgesXY(const CPlane& plane, std::vector<CPoint3d>& out)
{
    if (m_Edge.empty()) BuildEdges();
    int added = 0;
    for (auto it = m_Edge.rbegin(); it != m_Edge.rend(); ++it) {
        CPoint3d* list = nullptr;
        const int n = (*it)->PlaneCrossings(plane, list);
        for (int k = 0; k < n; ++k) out.emplace_back(list[k].x, list[k].y, 0.0);
        std::free(list);
        added += n > 0 ? n : 0;
    }
    return added;
}

namespace {

// The edge's points with surface points put into every span longer than the
// step, at even steps of the span's (s, t).
int DensifyEdge(const CSurface& surface, CTrimLine& edge, double step)
{
    const int n = edge.GetCount();
    if (n < 2) return 0;
    std::vector<int> splits(static_cast<size_t>(n - 1), 1);
    long total = 1;
    for (int i = 0; i + 1 < n; ++i) {
        const CTrimPoint& a = *edge.GetNode(i);
        const CTrimPoint& b = *edge.GetNode(i + 1);
        const double chord = CPoint3d(a.x, a.y, a.z).DistanceTo(CPoint3d(b.x, b.y, b.z));
        splits[static_cast<size_t>(i)] = std::max(1, static_cast<int>(std::ceil(chord / step - 1e-9)));
        total += splits[static_cast<size_t>(i)];
    }
    if (total == n) return 0;
    if (total > CTrimLine::kMaxPoints) return 2;
    std::vector<CTrimPoint> points;
    points.reserve(static_cast<size_t>(total));
    for (int i = 0; i + 1 < n; ++i) {
        const CTrimPoint a = *edge.GetNode(i);
        const CTrimPoint b = *edge.GetNode(i + 1);
        points.push_back(a);
        const int k = splits[static_cast<size_t>(i)];
        for (int q = 1; q < k; ++q) {
            const double f = static_cast<double>(q) / k;
            CTrimPoint p;
            p.s = a.s + f * (b.s - a.s);
            p.t = a.t + f * (b.t - a.t);
            CPoint3d at;
            if (surface.Evaluate(p.s, p.t, at, 3)) return 1;
            p.x = at.x, p.y = at.y, p.z = at.z;
            points.push_back(p);
        }
    }
    points.push_back(*edge.GetNode(n - 1));
    if (edge.Resize(static_cast<int>(points.size()), 1)) return 1;
    for (size_t k = 0; k < points.size(); ++k) *edge.GetNode(static_cast<int>(k)) = points[k];
    edge.ResetSpline();
    return 0;
}

}  // namespace

int CSurface::PrepareEdges(double step)
{
    if (!(step > 0.0)) return 1;
    if (m_Edge.empty() && BuildEdges()) return 1;
    for (CTrimLine* edge : m_Edge) {
        double s = step;
        int r;
        // An edge too long for the step at the points a line can hold takes
        // the finest step that fits.
        while ((r = DensifyEdge(*this, *edge, s)) == 2) s *= 1.25;
        if (r) return 1;
    }
    return 0;
}

// A surface's edges handed to its neighbours: as DXF polylines for export,
// and as the plan points where they cross a plane, for snapping.
#include "surfaces/surface.h"

#include <cstdlib>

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

#include "curves/pointlist/line_knots.h"

#include "curves/pointlist/line.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Where the open segments a-b and c-d cross in plan: the fractions along
// each; false when they are parallel or meet only at an end.
bool CrossInPlan(const CPoint3d& a, const CPoint3d& b, const CPoint3d& c, const CPoint3d& d, double& t, double& u)
{
    const double rx = b.x - a.x, ry = b.y - a.y;
    const double sx = d.x - c.x, sy = d.y - c.y;
    const double den = rx * sy - ry * sx;
    const double lr = std::hypot(rx, ry), ls = std::hypot(sx, sy);
    if (lr < 1e-9 || ls < 1e-9 || std::fabs(den) < 1e-12 * lr * ls) return false;
    t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / den;
    u = ((c.x - a.x) * ry - (c.y - a.y) * rx) / den;
    // A crossing at a vertex is already a vertex of the list.
    const double et = 0.0003 / lr, eu = 0.0003 / ls;
    return t > et && t < 1 - et && u > eu && u < 1 - eu;
}

}  // namespace

std::vector<SelfCrossingCut> FindSelfCrossings(const CLine& line)
{
    std::vector<SelfCrossingCut> cuts;
    const int n = line.np();
    if (n < 4) return cuts;
    const bool closed = line.IsClosed();
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = i + 2; j + 1 < n; ++j) {
            // The closing segment of a closed list touches the first one.
            if (closed && i == 0 && j == n - 2) continue;
            const CPoint3d a = line.m_Points[i], b = line.m_Points[i + 1];
            const CPoint3d c = line.m_Points[j], d = line.m_Points[j + 1];
            double t = 0, u = 0;
            if (!CrossInPlan(a, b, c, d, t, u)) continue;
            cuts.push_back({i, t, a + (b - a) * t});
            cuts.push_back({j, u, c + (d - c) * u});
        }
    }
    // From the end backwards, so that the indices still to come stay valid.
    std::sort(cuts.begin(), cuts.end(), [](const SelfCrossingCut& x, const SelfCrossingCut& y) {
        return x.segment != y.segment ? x.segment > y.segment : x.t > y.t;
    });
    return cuts;
}

int InsertSelfCrossings(CLine& line)
{
    const std::vector<SelfCrossingCut> cuts = FindSelfCrossings(line);
    for (const SelfCrossingCut& c : cuts) line.InsertPoint(c.segment, c.point, 0);
    return static_cast<int>(cuts.size() / 2);
}

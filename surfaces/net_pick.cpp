// Which line of a net the cursor is nearest to on the screen.
#include "surfaces/net.h"

#include "geometry/geomfunc.h"
#include "geometry/viewbridge.h"

#include <cmath>

// Projects each line node by node and measures the cursor's distance to the segments between
// neighbours, keeping the line with the smallest; on a tie the lower index stays.
int CNet::NearestLineInView(const CPoint3d& cursor, const CView3d* view) const
{
    const ViewProjectionHooks& hooks = GetViewProjectionHooks();
    if (!view || !hooks.project) return 0;
    int best = 0;
    double bestDistance = 1e15;
    for (int i = 0; i < m_nl; ++i) {
        CPoint3d prev;
        bool havePrev = false;
        for (int j = 0; j < m_np; ++j) {
            CPoint3d w;
            hooks.project(view, P(j, i)->P, w);
            if (!std::isfinite(w.x) || !std::isfinite(w.y)) {
                // An unprojectable node breaks the chain: with node 2 lost, segments 1-2 and 2-3
                // drop out and 1 is not joined to 3.
                havePrev = false;
                continue;
            }
            if (havePrev) {
                const double d = DistPointSegment2d(cursor.x, cursor.y, prev.x, prev.y, w.x, w.y);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = i;
                }
            }
            prev = w;
            havePrev = true;
        }
    }
    return best;
}

// The floor panel's grips as a test finds them.
#pragma once

#include "document/vexodoc.h"
#include "view3d/core/grip.h"

// The document's grip whose reference names the wall's axis point kind
// (10 an end, 11 an arc middle) nearest to the point.
inline CGrip* WallGripNear(CVexoDoc* doc, const CPoint3d& p, WORD kind)
{
    CGrip* best = nullptr;
    double bestDistance = 1e300;
    for (INT_PTR i = 0; i < doc->GetGripCount(); ++i) {
        auto* g = dynamic_cast<CGrip*>(doc->GripAt(i));
        if (!g || g->m_Prim.Kind != kind) continue;
        const double d = g->m_Point.DistanceTo(p);
        if (d < bestDistance) {
            bestDistance = d;
            best = g;
        }
    }
    return best;
}

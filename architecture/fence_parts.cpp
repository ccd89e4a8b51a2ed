/*
 * Puts groups and figures into the document for the panel builders and finds the circle for their
 * arcs. A figure enters the document before it joins its group.
 */
#include "architecture/fence_parts.h"

#include "curves/segments/arc.h"
#include "document/group.h"
#include "document/vexodoc.h"

#include <cmath>

CGroup* NewFenceGroup(CVexoDoc* doc)
{
    if (!doc) return nullptr;
    auto* group = new CGroup;
    if (doc->AddFigure(group, 0) != 0) {
        delete group;
        return nullptr;
    }
    return group;
}

bool AddFencePart(CVexoDoc* doc, CFigure* figure, CGroup* group)
{
    if (!doc || !figure) return false;
    // Looking the figure up by its own ids keeps one that is already listed, such as a finished
    // bar, from being added twice.
    const bool listed = doc->GetFigure(figure->m_PartID, figure->m_ID) == figure;
    if (!listed && doc->AddFigure(figure, 1) != 0) return false;
    if (group) group->AddFigure(figure);
    return true;
}

CArc* MakeArcBy3Points(const CPoint3d& a, const CPoint3d& m, const CPoint3d& e)
{
    // The centre: where the perpendicular bisectors of am and me meet.
    const double bx = m.x - a.x, by = m.y - a.y, cx = e.x - a.x, cy = e.y - a.y;
    // For a (0,0), m (1,1), e (2,0) det is -4 and the centre (1,0), a clockwise arc.
    const double det = 2 * (bx * cy - by * cx);
    if (std::fabs(det) < 1e-9) return nullptr;
    const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    const CPoint3d centre(a.x + (cy * b2 - by * c2) / det, a.y + (bx * c2 - cx * b2) / det, 0);
    auto* arc = new CArc(centre, CPoint3d(a.x, a.y, 0), CPoint3d(e.x, e.y, 0));
    // Turning right from a to m to e is the clockwise sense.
    arc->m_Sense = det < 0 ? 1 : 0;
    return arc;
}

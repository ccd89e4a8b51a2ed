// What a solid gives a drawing view that projects it: the cells of its faces
// that face the viewer, and its edges as polylines. The view has already
// taken the solid into its own coordinates and tessellated it.
#include "curves/pointlist/line.h"
#include "geometry/face_rect.h"
#include "platform/messages.h"
#include "solids/solid.h"
#include "surfaces/trimline.h"

#include <memory>
#include <new>

namespace {

// Moves the faces of a cell array into the view's list as owned records.
int MoveRects(CArray<CFaceRect, CFaceRect>& rects, CPtrArray* out)
{
    try {
        for (INT_PTR i = 0; i < rects.GetSize(); ++i) out->Add(new CFaceRect(rects[i]));
    } catch (const std::bad_alloc&) {
        ErrorBoxId(323);
        return 1;
    }
    rects.RemoveAll();
    return 0;
}

}  // namespace

int CSolid::AddScreenRects(CPtrArray* rects)
{
    if (!rects) return 0;
    CArray<CFaceRect, CFaceRect> cells;
    const int id = static_cast<int>(m_ID);
    if (m_CellFace.AddScreenRects(cells, id, -1, 0) || MoveRects(cells, rects)) return 1;
    for (size_t i = 0; i < m_Surface.size(); ++i) {
        if (m_Surface[i]->GetFace().AddScreenRects(cells, id, static_cast<int>(i), 0)) return 1;
        if (MoveRects(cells, rects)) return 1;
    }
    return 0;
}

int CSolid::AppendApproximation(CPtrArray* lines, double tolerance)
{
    if (!lines) return 0;
    for (CSurface* face : m_Surface) {
        CTrimLineList edges;
        if (face->CollectOutlineLines(edges)) return 1;
        for (CTrimLine* edge : edges) {
            CLine* polyline = edge->ToPolyline(tolerance);
            if (!polyline) return 1;
            lines->Add(polyline);
        }
    }
    return 0;
}

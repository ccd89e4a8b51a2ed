// What a free surface gives a drawing view that projects it: the cells of
// its face that face the viewer, so that it hides what lies behind it.
#include "geometry/face_rect.h"
#include "platform/messages.h"
#include "surfaces/freesurf.h"

#include <new>

int CFreeSurface::AddScreenRects(CPtrArray* rects)
{
    if (!rects) return 0;
    CArray<CFaceRect, CFaceRect> cells;
    if (m_Face.AddScreenRects(cells, static_cast<int>(m_ID), 0, 0)) return 1;
    try {
        for (INT_PTR i = 0; i < cells.GetSize(); ++i) rects->Add(new CFaceRect(cells[i]));
    } catch (const std::bad_alloc&) {
        ErrorBoxId(323);
        return 1;
    }
    return 0;
}

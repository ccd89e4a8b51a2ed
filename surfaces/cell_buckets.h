// The boxes of a face's cells filed by where they lie, while ApplyTrims-
// ToCellsFrom cuts several groups into the cells (see CSurface::m_CellBoxes):
// one set for the grid coordinates, one for the parameter plane, filed as
// the boxes are made. They belong to the cutting under way on this thread,
// and go with it.
#pragma once

#include "surfaces/box_buckets.h"

class CSurface;

struct SCellBuckets {
    const CSurface* owner = nullptr;
    CBoxBuckets grid, param;
    SCellBuckets* outer = nullptr;  // a cutting under way further out, on another face
};

// The buckets of the cutting under way on the face; null when there is none.
SCellBuckets* CellBucketsOf(const CSurface& surface);

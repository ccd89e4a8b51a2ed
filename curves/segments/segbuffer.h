// The caller-owned C-heap point buffers that crossing operations of the
// segments fill.
#pragma once

#include "geometry/point3d.h"
#include "geometry/report.h"

#include <cstdlib>
#include <cstring>

// Reallocates *out to hold the n points and copies them in; the count, or 0
// (with the memory message) when the buffer cannot grow. n = 0 leaves the
// buffer as it was.
inline int SegWritePoints(CPoint3d** out, const CPoint3d* pts, int n)
{
    if (!out || n <= 0) return 0;
    void* mem = std::realloc(*out, sizeof(CPoint3d) * static_cast<size_t>(n));
    if (!mem) {
        GeoErrorId(kGeoStrNoMemory);
        return 0;
    }
    *out = static_cast<CPoint3d*>(mem);
    std::memcpy(static_cast<void*>(*out), pts, sizeof(CPoint3d) * static_cast<size_t>(n));
    return n;
}

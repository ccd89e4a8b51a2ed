// The (s, t) of a cell's four vertices as a row of eight numbers: the grid
// coordinates the cut works in, or the texture coordinates a mapping wrote
// into the same slots. Kept cut cells and carried texture coordinates are
// set aside and put back as such rows.
#pragma once

#include "geometry/quadcell.h"

#include <bit>
#include <cstdint>

inline void ReadCellCoords(const CQuadCell& c, double* g)
{
    const CQuadVertex* v[4] = {&c.V0, &c.V1, &c.V2, &c.V3};
    for (int k = 0; k < 4; ++k) g[2 * k] = v[k]->s, g[2 * k + 1] = v[k]->t;
}

inline void WriteCellCoords(CQuadCell& c, const double* g)
{
    CQuadVertex* v[4] = {&c.V0, &c.V1, &c.V2, &c.V3};
    for (int k = 0; k < 4; ++k) v[k]->s = g[2 * k], v[k]->t = g[2 * k + 1];
}

// Whether the cell's vertices hold exactly these (s, t), bit for bit.
inline bool CellHoldsCoords(const CQuadCell& c, const double* g)
{
    const CQuadVertex* v[4] = {&c.V0, &c.V1, &c.V2, &c.V3};
    bool same = true;
    for (int k = 0; k < 4; ++k)
        same &= static_cast<int>(std::bit_cast<uint64_t>(v[k]->s) == std::bit_cast<uint64_t>(g[2 * k])) &
                static_cast<int>(std::bit_cast<uint64_t>(v[k]->t) == std::bit_cast<uint64_t>(g[2 * k + 1]));
    return same;
}

// Whether a solid's meshed faces close up into one skin, edge by edge.
#pragma once

#include "geometry/point3d.h"

#include <vector>

class CSurface;

// Where the skin was found open: a point of a border no other border runs
// along, and the distance to the nearest border that nearly does (-1 when
// none comes within reach).
struct SSkinGap {
    CPoint3d at;
    double off = -1.0;
};

// Every stretch of every face's border, once the cells' shared sides are
// taken out, must have another border running along it the other way round:
// another face's (the two faces of an edge) or the same face's (a seam, a
// cell cut beside a whole one). Between two flat faces at an angle the edge
// is straight and both borders must meet it within 0.02 mm (and a millionth
// of the solid's size). Where a face is curved, or two flat faces meet in
// one plane (a cap flush with a face), each border is a chain of chords of
// the edge meshed at `chord` (the faces' chord tolerance): two faces' borders
// may part by twice that, one face's own by once. A face shifted off its
// place, a face missing or a slit in one leaves a stretch unmatched: false
// then, and `gap` says where. Open stretches that close round a pinhole
// narrower than `chord` (a round cap meshed to just short of its middle)
// are let pass.
//
// With `within`, only the borders in that box are checked, against the
// cells near it: an operation that changed the solid only there checks no
// more than that. `faceBoxes`, when given with it, may tell a box round
// the cells of a face (faceBoxes[i] of faces[i], an empty box telling
// nothing): a face whose box lies away from the region is passed over
// without going through its cells.
struct SSkinRegion {
    CPoint3d lo, hi;
};
bool SkinIsClosed(const std::vector<CSurface*>& faces, double chord, SSkinGap* gap = nullptr,
                  const SSkinRegion* within = nullptr, const std::vector<SSkinRegion>* faceBoxes = nullptr);

// The sums of a solid's cells against their size (defined with the
// Booleans): each cell's area along its outward normal adds up to nothing
// over a closed skin, and the fluxes of (x, 0, 0), (0, y, 0) and (0, 0, z)
// each to the volume. Blind to a face shifted along itself; a missing,
// doubled or displaced face leaves its share over. Each face's part is kept
// with the face for the version of its cells.
bool LooksClosed(const std::vector<CSurface*>& faces, double chord);

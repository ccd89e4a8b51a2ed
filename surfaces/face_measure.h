// Measures of a trimmed face taken from the face itself: its patches and
// the curves of its edges, not the cells it is drawn with. The display chord
// changes the cells; it changes nothing here.
//
// The kept region of a face is a region of its grid (s, t). Its edges bound
// that region; each is oriented so that the region lies on its left, and
// Green's theorem turns every integral over the region into one along the
// edges, whose inner integral runs along a grid direction from the grid's
// border. Straight runs in (s, t) are integrated as they are; an edge that is
// a spline in space (a crossing with another face, a circle) is integrated
// along that spline laid onto the surface point by point, not along the
// polyline of its stored points.
#pragma once

#include "geometry/point3d.h"

#include <vector>

class CSurface;
class CBoundBox;

struct SFaceMeasure {
    // One third of the flux of (P - origin) through the face along its
    // outward normal: the face's share of the enclosed volume.
    double volume = 0.0;
    double area = 0.0;
    // The integral of the outward unit normal times the area element; over
    // a closed skin it vanishes, which tells whether the edges close up.
    CPoint3d vectorArea;
    // Points on the face's edges and inside its kept region, for the box.
    std::vector<CPoint3d> samples;
};

// 0 with the measures; 1 when the face's edges do not bound its kept region
// in a way the measure can follow (an edge whose sides cannot be told
// apart, a grid that cannot be evaluated). withSamples: fill the samples.
int MeasureFaceExactly(CSurface& face, const CPoint3d& origin, SFaceMeasure& out, bool withSamples = false);

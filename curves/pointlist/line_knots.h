// Knot edits of a point list that need more than one of its own operations.
#pragma once

#include "geometry/point3d.h"

#include <vector>

class CLine;

// A crossing to insert: after vertex `segment`.
struct SelfCrossingCut {
    int segment;
    double t;  // the fraction along the segment
    CPoint3d point;
};
// The cuts of every plan crossing of two segments that are not neighbours,
// two per crossing (one on each segment), ordered from the end of the list
// backwards so that inserting them one after another keeps the indices
// still to come valid.
std::vector<SelfCrossingCut> FindSelfCrossings(const CLine& line);

// Every plan crossing of two segments that are not neighbours becomes a
// vertex of both (z taken from each segment at the crossing). The number of
// crossings found; the list is unchanged when it is 0.
int InsertSelfCrossings(CLine& line);

// CSegmentTreeXY: a hierarchy of plan boxes over the segments (i, i+1) of
// a point list, so that the segment nearest to a point in plan is found by
// opening the few boxes that can still hold something nearer instead of
// measuring every segment.
//
// The tree keeps boxes only, never the points: a query is given the same
// points the tree was built from, and measures the candidate segments on
// them. Consecutive segments lie next to each other, so the boxes split the
// list by index.
#pragma once

#include "geometry/point3d.h"

#include <vector>

class CSegmentTreeXY {
public:
    // Boxes over the n - 1 segments of the n points (none below 2 points).
    void Build(const CPoint3d* points, int n);
    bool IsEmpty() const { return m_Segments == 0; }
    int SegmentCount() const { return m_Segments; }

    // The segment nearest to p in plan and its plan distance; of equal
    // distances the lowest index, as a walk over every segment in order
    // gives. -1 when there is no segment.
    int NearestSegment(const CPoint3d* points, const CPoint3d& p, double& distance) const;

private:
    struct Node {
        double xmin, ymin, xmax, ymax;
        int first, last;  // segments first .. last - 1
        int left, right;  // children; -1 for a leaf
    };
    int BuildRange(const CPoint3d* points, int first, int last);

    std::vector<Node> m_Nodes;
    int m_Segments = 0;
};

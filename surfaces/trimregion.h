// The region test of one cut-out group, prepared once for many points: the
// group's deciding midpoint and its lines in natural parameters are worked
// out on construction, so each point costs one pass over the group's points
// instead of a search and a conversion of every segment. The answers are
// those of CSurface::IsKeptByTrims, which is written on top of it.
#pragma once

#include "geometry/geomfunc.h"
#include "surfaces/box_buckets.h"
#include "surfaces/trim_farside.h"
#include "surfaces/trimline.h"

#include <array>
#include <cmath>
#include <memory>
#include <vector>

class CSurface;
using CTrimLineList = std::vector<CTrimLine*>;

// Whether a trim line's segment from A to B, whose line meets the path's
// line at (x, y), crosses the path from (S1, T1) to (S2, T2) (natural
// parameters). dA and dB are A's and B's values on the path's line; when B
// lies on it, a line that only touches the path and returns to the same
// side does not cross, which takes the next point's value, dC(), asked for
// only then and only when there is a next point.
template <class NextValue>
bool SegmentCrossesPath(double dA, double dB, bool hasNext, NextValue dC, double x, double y, double S1, double T1,
                        double S2, double T2)
{
    if (std::fabs(dB) < 1e-6) {
        bool touches = false;
        if (hasNext) {
            const double c = dC();
            touches = (c > 0.0 && dA > 0.0) || (c < 0.0 && dA < 0.0);
        }
        return !touches && ProjectsOntoSegment2d(x, y, S1, T1, S2, T2, 0.002);
    }
    if ((dA > 0.0 && dB < 0.0) || (dA < 0.0 && dB > 0.0)) return ProjectsOntoSegment2d(x, y, S1, T1, S2, T2, 0.002);
    return false;
}

class CTrimRegionTest {
public:
    CTrimRegionTest(const CSurface& surface, const CTrimLineList& group);
    // 0 when the grid point lies on the removed side, 1 otherwise.
    int IsKept(double s, double t);

private:
    struct Line {
        const CTrimLine* line = nullptr;
        std::vector<double> x, y;        // the points in natural parameters
        std::vector<double> a, b, c;     // each segment's normalised line
        std::vector<char> usable;        // the segment has a line at all
        std::vector<double> along;       // work: the query line's value at each point
        // The box round each run of kRun segments (their points, both ends
        // included), as x lo, x hi, y lo, y hi: a run wholly to one side of
        // a query's line has no segment that can cross it.
        std::vector<std::array<double, 4>> runs;
        // The box round each kSpan runs in turn, the same way: a line of
        // many points crosses a query's line in a few places, and its spans
        // elsewhere are passed over without reading their runs.
        std::vector<std::array<double, 4>> spans;
    };
    static constexpr int kRun = 16;
    static constexpr int kSpan = 8;
    // The crossings of the segment from the query point to the midpoint with
    // one line, as CTrimLine::CrossSegmentST finds them.
    int Cross(Line& line, double S1, double T1, double midX, double midY, double a, double b, double c, SCrossST* out,
              int capacity) const;
    // The answer of IsKept by the path to the midpoint (midX, midY) of the
    // reference segment; 2 when the point lies in line with the segment
    // that decided, beyond its ends.
    int SideVia(double s, double t, double u, double v, const CTrimLine* refLine, int refSeg, double midX, double midY);
    // The answer for (u, v) (natural) when the first crossing on its path
    // is the corner at point j of the line, which lies on the path: the
    // point lies in the corner's wedge or outside it, whatever side of the
    // one segment's line it is on. 2 when the point lies in line with
    // either side of the corner; -1 when the corner has no side before or
    // after it within the group (the open end of a line), or when the
    // point is the corner itself.
    int SideAtCorner(const Line& line, int j, double u, double v) const;

    const CSurface& m_Surface;
    std::vector<Line> m_Lines;
    const CTrimLine* m_LongLine = nullptr;
    int m_LongSeg = 0;
    double m_MidS = 0.0, m_MidT = 0.0;  // the deciding midpoint, grid
    double m_MidX = 0.0, m_MidY = 0.0;  // and natural
};

// Drops the face's edges with its kept region on neither side: an edge of
// an earlier cut that a later cut runs along, taking away what the edge
// bounded, no longer borders anything and must not be drawn or picked.
void DropEdgesAwayFromRegion(CSurface& surface);

// Whether a grid point is kept by every one of a face's cut-out groups, the
// answer of CSurface::IsKeptByTrims asked of each group in turn, for many
// points. Each group's answer beyond its box is read once, not once a point,
// and its region test is built once, when a point first lies within its box.
// The groups that keep everything beyond their boxes (holes) are filed by
// box, so that a point meets only those whose box holds it: a face with many
// holes is measured point by point, and every point used to ask every hole.
class CKeptByGroups {
public:
    CKeptByGroups(const CSurface& surface, std::shared_ptr<const std::vector<CTrimLineList>> groups);
    CKeptByGroups(const CKeptByGroups&) = delete;
    CKeptByGroups& operator=(const CKeptByGroups&) = delete;
    ~CKeptByGroups();
    bool IsKept(double s, double t);

private:
    bool KeptByGroup(size_t g, double s, double t);

    const CSurface& m_Surface;
    std::shared_ptr<const std::vector<CTrimLineList>> m_Groups;
    std::vector<STrimFarSide> m_Far;
    std::vector<std::unique_ptr<CTrimRegionTest>> m_Regions;
    std::vector<size_t> m_Always;  // asked at every point: no known answer beyond the box, or it removes
    std::vector<size_t> m_Filed;   // the others, by their place among the boxes
    CBoxBuckets m_Boxes;
    std::vector<int> m_Met;
};

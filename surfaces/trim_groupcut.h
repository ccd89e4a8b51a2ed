// A group of cut-out lines made ready to cut into a face's cells: the lines
// projected at the cells' tolerance, the test of the region they bound and
// the side every point beyond their box lies on (see cutout_cells.cpp).
#pragma once

#include "surfaces/trim_farside.h"
#include "surfaces/trimline.h"
#include "surfaces/trimregion.h"

#include <memory>

class CQuadCell;
class CSurface;

class CGroupCut {
public:
    CGroupCut() = default;
    CGroupCut(const CGroupCut&) = delete;
    CGroupCut& operator=(const CGroupCut&) = delete;
    ~CGroupCut();

    // Projects the group's lines onto the surface at the tolerance; 1 when
    // a line cannot be projected (the cut fails then).
    int Prepare(const CSurface& surface, const CTrimLineList& group, double tolerance);
    bool Failed() const { return m_Failed; }
    const CTrimLineList& Lines() const { return m_Work; }
    // Whether the cut removes the cell (tested at its centre).
    bool Removes(const CQuadCell& cell) const;
    // Whether it removes the point at grid coordinates (s, t).
    bool RemovesAt(double s, double t) const;
    // Whether the cell lies beyond the reach of every split the cut makes
    // and is removed by it: leaving it out before the cut changes nothing.
    // grid: the (s, t) of its four vertices in grid coordinates when the
    // cell holds texture coordinates there, or nullptr.
    bool DropsUncut(const CQuadCell& cell, const double* grid = nullptr) const;
    // The same from what was noted of the cell alone: its vertices' grid
    // (s, t) and the box of its corners in the parameter plane (s from, s
    // to, t from, t to), as CornerBox gives it.
    bool DropsNoted(const double* grid, const double* corners) const;
    // The box of the cell's corners in the parameter plane.
    static void CornerBox(const CQuadCell& cell, double* box);
    // Whether any cell can be left out so.
    bool Drops() const { return m_Drops; }
    // Whether every point beyond the group's box (FarSide) is kept.
    bool KeepsBeyond() const { return m_Far.known && m_Far.answer != 0; }
    const STrimFarSide& FarSide() const { return m_Far; }

private:
    // The test at the grid (s, t); meetsSplit tells whether the cell's
    // corner box meets the splits' box, asked only when it matters.
    template <class MeetsSplit>
    bool DropsAt(const double* st, MeetsSplit meetsSplit) const;

    CTrimLineList m_Work;
    std::unique_ptr<CTrimRegionTest> m_Region;
    STrimFarSide m_Far;
    bool m_Drops = false;
    bool m_Failed = false;
    double m_Clear[4] = {};  // grid box a cell must stay clear of: s from, s to, t from, t to
    double m_Split[4] = {};  // parameter box of every line's splits
    bool m_HasSplit = false;
};

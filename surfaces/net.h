// CNet: a grid of sampled surface points with their normals. Every surface
// keeps one as the source of its tessellation cells.
#pragma once

#include "surfaces/surfrecords.h"

#include <vector>

class CNet {
public:
    bool IsEmpty() const { return m_Points.empty(); }
    void Clear()
    {
        m_Points.clear();
        m_ns = m_nt = 0;
        m_Tolerance = 0.0;
    }
    void Move(const CPoint3d& dir, double dist)
    {
        for (auto& p : m_Points) p.P += dir * dist;
    }

    std::vector<SSurfacePoint> m_Points;  // m_ns per row, m_nt rows
    int m_ns = 0;
    int m_nt = 0;
    double m_Tolerance = 0.0;  // chord tolerance the sampling reached
};

// CBoxBuckets: boxes in the plane by place, sorted into a fixed square
// grid of buckets over a rectangle, to find the few boxes that may meet a
// given box without reading every box.
//
// A face cut by many holes holds tens of thousands of cells, and every new
// line used to read the box of each of them to find the few near it: the
// time of a cut grew with the holes before it. Each box is filed in every
// bucket it reaches; a box beyond the rectangle goes to the buckets at its
// border (the clamping keeps the order of the numbers, so two boxes that
// meet always share a bucket). What Gather gives is a superset of the boxes
// that meet, in ascending order of place: the caller tests those as it
// tested every box, in the same order, and finds the same ones.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class CBoxBuckets {
public:
    // Empty, spanning nothing: Gather declines until Reset.
    void Clear()
    {
        m_N = 0;
        m_Buckets.clear();
        m_Everywhere.clear();
        m_Seen.clear();
        m_Count = 0;
    }
    // Empty, spanning [x0, x1] x [y0, y1] with n x n buckets; spans nothing
    // (Gather declines) when the rectangle is not a finite one.
    void Reset(double x0, double x1, double y0, double y1, int n)
    {
        Clear();
        if (!(std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1)) || !(x1 > x0) ||
            !(y1 > y0) || n < 1)
            return;
        m_N = n;
        m_X0 = x0, m_Y0 = y0;
        m_SX = n / (x1 - x0), m_SY = n / (y1 - y0);
        m_Buckets.assign(static_cast<size_t>(n) * static_cast<size_t>(n), {});
    }
    bool Ready() const { return m_N > 0; }
    // The number of boxes filed: the next one gets this place.
    size_t Count() const { return m_Count; }
    // Files the box (x from, x to, y from, y to) under the next place.
    void Add(const double* box)
    {
        const int place = static_cast<int>(m_Count++);
        if (!Finite(box)) {
            m_Everywhere.push_back(place);
            return;
        }
        int i0, i1, j0, j1;
        Span(box, i0, i1, j0, j1);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) m_Buckets[static_cast<size_t>(j) * m_N + i].push_back(place);
    }
    // The places of the boxes that may meet the box q, ascending, each once.
    // false (out untouched) when q cannot be placed, or reaches so many
    // buckets that reading every box costs less: then the caller reads every
    // box as before.
    bool Gather(const double* q, std::vector<int>& out) const
    {
        if (!Ready() || !Finite(q)) return false;
        int i0, i1, j0, j1;
        Span(q, i0, i1, j0, j1);
        const size_t reached = static_cast<size_t>(i1 - i0 + 1) * static_cast<size_t>(j1 - j0 + 1);
        if (4 * reached > m_Buckets.size()) return false;
        if (m_Seen.size() < m_Count) m_Seen.resize(m_Count, 0);
        if (++m_Stamp == 0) {
            std::fill(m_Seen.begin(), m_Seen.end(), 0);
            m_Stamp = 1;
        }
        out.clear();
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i)
                for (const int place : m_Buckets[static_cast<size_t>(j) * m_N + i])
                    if (m_Seen[static_cast<size_t>(place)] != m_Stamp) {
                        m_Seen[static_cast<size_t>(place)] = m_Stamp;
                        out.push_back(place);
                    }
        out.insert(out.end(), m_Everywhere.begin(), m_Everywhere.end());
        std::sort(out.begin(), out.end());
        return true;
    }

private:
    static bool Finite(const double* b)
    {
        return std::isfinite(b[0]) && std::isfinite(b[1]) && std::isfinite(b[2]) && std::isfinite(b[3]);
    }
    int Bucket(double v, double origin, double scale) const
    {
        const double at = std::floor((v - origin) * scale);
        if (!(at > 0.0)) return 0;
        return at >= m_N - 1 ? m_N - 1 : static_cast<int>(at);
    }
    void Span(const double* b, int& i0, int& i1, int& j0, int& j1) const
    {
        i0 = Bucket(b[0], m_X0, m_SX), i1 = Bucket(b[1], m_X0, m_SX);
        j0 = Bucket(b[2], m_Y0, m_SY), j1 = Bucket(b[3], m_Y0, m_SY);
        // A box given from its larger end first is taken whole, as a
        // superset does no harm.
        if (i1 < i0) std::swap(i0, i1);
        if (j1 < j0) std::swap(j0, j1);
    }

    int m_N = 0;
    double m_X0 = 0.0, m_Y0 = 0.0, m_SX = 0.0, m_SY = 0.0;
    std::vector<std::vector<int>> m_Buckets;
    std::vector<int> m_Everywhere;  // boxes that cannot be placed: met by every query
    size_t m_Count = 0;
    mutable std::vector<uint32_t> m_Seen;
    mutable uint32_t m_Stamp = 0;
};

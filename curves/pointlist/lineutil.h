// Small plan-geometry helpers of the point-list engine.
#pragma once

#include "geometry/point3d.h"

#include <cmath>
#include <cstdlib>

namespace lineutil {

constexpr double kFar = 1e15;

inline double Dist2d(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }
inline double Dist3d(const CPoint3d& a, const CPoint3d& b) { return VectorLength(b.x - a.x, b.y - a.y, b.z - a.z); }

// Normalised a*x + b*y + c = 0 through two plan points; false (zeros) when
// they are closer than 1e-6 or so far apart that their distance overflows.
inline bool LineEq(double x1, double y1, double x2, double y2, double& a, double& b, double& c)
{
    double L = Dist2d(x1, y1, x2, y2);
    if (!IsUsableLength(L)) {
        a = b = c = 0.0;
        return false;
    }
    a = (y1 - y2) / L;
    b = (x2 - x1) / L;
    c = (x1 * y2 - y1 * x2) / L;
    // The cross product overflows long before the ends do.
    if (!std::isfinite(c)) c = -(a * x1 + b * y1);
    if (!std::isfinite(c)) {
        a = b = c = 0.0;
        return false;
    }
    return true;
}

// Crossing of two plan lines; false when a line is void or they are parallel.
inline bool CrossLines(double a1, double b1, double c1, double a2, double b2, double c2, double& x, double& y)
{
    if (std::fabs(a1) < 0.0003 && std::fabs(b1) < 0.0003 && std::fabs(c1) < 0.0003) return false;
    if (std::fabs(a2) < 0.0003 && std::fabs(b2) < 0.0003 && std::fabs(c2) < 0.0003) return false;
    double det = a1 * b2 - a2 * b1;
    if (std::fabs(det) < 1e-6) return false;
    x = (b1 * c2 - b2 * c1) / det;
    y = (a2 * c1 - a1 * c2) / det;
    return true;
}

// Plan distance from a point to a segment (to the first end when degenerate).
inline double DistPointSeg2d(double px, double py, double x1, double y1, double x2, double y2)
{
    double dx = x2 - x1, dy = y2 - y1;
    double L2 = dx * dx + dy * dy;
    if (L2 < 1e-12) return Dist2d(px, py, x1, y1);
    double t = ((px - x1) * dx + (py - y1) * dy) / L2;
    if (t <= 0.0) return Dist2d(px, py, x1, y1);
    if (t >= 1.0) return Dist2d(px, py, x2, y2);
    return Dist2d(px, py, x1 + t * dx, y1 + t * dy);
}

// Unit vector from a to b; the zero vector when they are closer than 1e-6
// or so far apart that their distance overflows (the length then reads 0).
inline CPoint3d UnitDir(const CPoint3d& a, const CPoint3d& b, double* len = nullptr)
{
    CPoint3d d = b - a;
    double L = d.Length();
    if (len) *len = std::isfinite(L) ? L : 0.0;
    if (!IsUsableLength(L)) return CPoint3d();
    return d * (1.0 / L);
}

// Distance from p to the 3D line through o along dir (to o when dir is void).
inline double DistPointLine3(const CPoint3d& p, const CPoint3d& o, const CPoint3d& dir)
{
    double L = dir.Length();
    if (!IsUsableLength(L)) return Dist3d(p, o);
    CPoint3d u = dir * (1.0 / L);
    CPoint3d v = p - o;
    CPoint3d w = v - u * v.Dot(u);
    return w.Length();
}

// Removes consecutive points closer than 0.001; returns the new count.
inline int RemoveDuplicates(CPoint3d* pts, int n)
{
    if (!pts || n < 2) return n;
    int k = 1;
    for (int i = 1; i < n; ++i) {
        if (Dist3d(pts[i], pts[k - 1]) < 0.001) continue;
        pts[k++] = pts[i];
    }
    return k;
}

// Appends points to a caller's realloc'd block, reusing it from its start.
class HitBuffer {
public:
    explicit HitBuffer(CPoint3d*& block) : m_Block(block) {}
    bool Add(const CPoint3d& p)
    {
        if (m_Count == m_Capacity) {
            int cap = m_Capacity ? m_Capacity * 2 : 4;
            void* q = std::realloc(m_Block, sizeof(CPoint3d) * static_cast<size_t>(cap));
            if (!q) {
                m_Failed = true;
                return false;
            }
            m_Block = static_cast<CPoint3d*>(q);
            m_Capacity = cap;
        }
        m_Block[m_Count++] = p;
        return true;
    }
    int Count() const { return m_Count; }
    bool Failed() const { return m_Failed; }
    CPoint3d* Data() const { return m_Block; }
    void SetCount(int n) { m_Count = n; }

private:
    CPoint3d*& m_Block;
    int m_Count = 0;
    int m_Capacity = 0;
    bool m_Failed = false;
};

// Joins two point lists at touching ends, for the 3D and the plan lists
// alike: the other list is appended at this one's end after turning either
// or both around so that the touching ends meet (the ends are compared in
// the order last-first, last-last, first-first, first-last). 0 joined, 1 a
// refused argument or a failed append, 2 no touching ends (reported when
// message is 1). `selfRefused` reports joining a list to itself.
template <class List, class Dist, class SelfReport, class MissReport>
int JoinAtTouchingEnds(List& self, List* other, double tol, int message, Dist dist, SelfReport selfRefused,
                       MissReport noCommonPoints)
{
    if (other == &self) {
        selfRefused();
        return 1;
    }
    if (!other) return 1;
    if (self.m_n == 0) return self.Concat(other);
    if (other->m_n == 0) return 2;
    const auto& f = self.m_Points[0];
    const auto& l = self.m_Points[self.m_n - 1];
    const auto& of = other->m_Points[0];
    const auto& ol = other->m_Points[other->m_n - 1];
    if (dist(of, l) < tol) return self.Concat(other);
    if (dist(ol, l) < tol) {
        other->Reverse();
        return self.Concat(other);
    }
    if (dist(f, of) < tol) {
        self.Reverse();
        return self.Concat(other);
    }
    if (dist(f, ol) <= tol) {
        self.Reverse();
        other->Reverse();
        return self.Concat(other);
    }
    if (message == 1) noCommonPoints();
    return 2;
}

}  // namespace lineutil

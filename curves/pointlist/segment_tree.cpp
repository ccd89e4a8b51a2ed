#include "curves/pointlist/segment_tree.h"

#include "curves/pointlist/lineutil.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// Segments a leaf measures one by one.
constexpr int kLeafSegments = 8;

// Plan distance from p to the box; 0 inside.
double BoxDistance(double px, double py, double xmin, double ymin, double xmax, double ymax)
{
    const double dx = px < xmin ? xmin - px : (px > xmax ? px - xmax : 0.0);
    const double dy = py < ymin ? ymin - py : (py > ymax ? py - ymax : 0.0);
    return std::sqrt(dx * dx + dy * dy);
}
}  // namespace

void CSegmentTreeXY::Build(const CPoint3d* points, int n)
{
    m_Nodes.clear();
    m_Segments = (points && n >= 2) ? n - 1 : 0;
    if (m_Segments == 0) return;
    m_Nodes.reserve(static_cast<size_t>(2 * (m_Segments / kLeafSegments + 1)));
    BuildRange(points, 0, m_Segments);
}

int CSegmentTreeXY::BuildRange(const CPoint3d* points, int first, int last)
{
    const int index = static_cast<int>(m_Nodes.size());
    m_Nodes.push_back(Node{0, 0, 0, 0, first, last, -1, -1});
    if (last - first <= kLeafSegments) {
        double xmin = points[first].x, xmax = xmin, ymin = points[first].y, ymax = ymin;
        for (int i = first + 1; i <= last; ++i) {
            xmin = std::min(xmin, points[i].x);
            xmax = std::max(xmax, points[i].x);
            ymin = std::min(ymin, points[i].y);
            ymax = std::max(ymax, points[i].y);
        }
        Node& leaf = m_Nodes[static_cast<size_t>(index)];
        leaf.xmin = xmin;
        leaf.ymin = ymin;
        leaf.xmax = xmax;
        leaf.ymax = ymax;
        return index;
    }
    const int middle = first + (last - first) / 2;
    const int left = BuildRange(points, first, middle);
    const int right = BuildRange(points, middle, last);
    const Node& a = m_Nodes[static_cast<size_t>(left)];
    const Node& b = m_Nodes[static_cast<size_t>(right)];
    Node& node = m_Nodes[static_cast<size_t>(index)];
    node.xmin = std::min(a.xmin, b.xmin);
    node.ymin = std::min(a.ymin, b.ymin);
    node.xmax = std::max(a.xmax, b.xmax);
    node.ymax = std::max(a.ymax, b.ymax);
    node.left = left;
    node.right = right;
    return index;
}

int CSegmentTreeXY::NearestSegment(const CPoint3d* points, const CPoint3d& p, double& distance) const
{
    distance = 1e300;
    if (m_Nodes.empty() || !points) return -1;
    int best = -1;
    // Nodes still to open, with the distance to their box. A box is left
    // shut only when it is clearly farther than the best so far: the box
    // and segment distances round differently, and a segment that ties the
    // best must still be seen, since the lower index wins.
    std::vector<std::pair<double, int>> stack;
    stack.reserve(64);
    stack.emplace_back(0.0, 0);
    while (!stack.empty()) {
        const auto [boxDistance, index] = stack.back();
        stack.pop_back();
        const Node& node = m_Nodes[static_cast<size_t>(index)];
        if (best >= 0 && boxDistance > distance + 1e-9 * (1.0 + distance)) continue;
        if (node.left < 0) {
            for (int i = node.first; i < node.last; ++i) {
                const CPoint3d& a = points[i];
                const CPoint3d& b = points[i + 1];
                const double d = lineutil::DistPointSeg2d(p.x, p.y, a.x, a.y, b.x, b.y);
                if (best < 0 || d < distance || (d == distance && i < best)) {
                    distance = d;
                    best = i;
                }
            }
            continue;
        }
        const Node& l = m_Nodes[static_cast<size_t>(node.left)];
        const Node& r = m_Nodes[static_cast<size_t>(node.right)];
        const double dl = BoxDistance(p.x, p.y, l.xmin, l.ymin, l.xmax, l.ymax);
        const double dr = BoxDistance(p.x, p.y, r.xmin, r.ymin, r.xmax, r.ymax);
        // The nearer box is opened first (pushed last); on a tie the one of
        // lower index.
        if (dl <= dr) {
            stack.emplace_back(dr, node.right);
            stack.emplace_back(dl, node.left);
        } else {
            stack.emplace_back(dl, node.left);
            stack.emplace_back(dr, node.right);
        }
    }
    return best;
}

// Whether a face's cells close up around a body: a mesh made from an open
// surface has no inside, and no volume to report.
#include "surfaces/face.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// A cell edge not shared whole with another cell.
struct LooseEdge {
    CPoint3d a, b;
    double length = 0.0;
    int ia = 0, ib = 0;  // welded corner numbers
    // How far the cell reaches away from the edge, within its plane: a
    // partner farther off than half of it is across the cell, not beside it.
    double depth = 0.0;
};

struct GridKey {
    std::int64_t x, y, z;
    bool operator==(const GridKey&) const = default;
};

struct GridKeyHash {
    size_t operator()(const GridKey& k) const
    {
        // Unsigned products: a far point's cell index times the factor wraps
        // instead of overflowing.
        return static_cast<size_t>(static_cast<std::uint64_t>(k.x) * 73856093ULL) ^
               static_cast<size_t>(static_cast<std::uint64_t>(k.y) * 19349663ULL) ^
               static_cast<size_t>(static_cast<std::uint64_t>(k.z) * 83492791ULL);
    }
};

GridKey KeyOf(const CPoint3d& p, double step)
{
    // Coordinates from a damaged file can be huge or not numbers: the cell
    // index is clamped so the conversion stays defined.
    auto cell = [step](double v) {
        const double c = std::floor(v / step);
        if (!(c == c)) return std::int64_t{0};
        return static_cast<std::int64_t>(std::clamp(c, -9.0e18, 9.0e18));
    };
    return {cell(p.x), cell(p.y), cell(p.z)};
}

double DistanceToLine(const CPoint3d& p, const CPoint3d& a, const CPoint3d& b)
{
    const CPoint3d d = b - a;
    const double len2 = d.Dot(d);
    if (len2 <= 0.0) return (p - a).Length();
    const double t = (p - a).Dot(d) / len2;
    return (p - (a + d * t)).Length();
}

// True when the edge f runs along e beside its middle: the foot of e's
// midpoint falls inside f, f is nearly parallel to e, and the gap is small
// against both edges and against the cell of e.
bool RunsAlong(const LooseEdge& e, const LooseEdge& f, double weld)
{
    const CPoint3d de = (e.b - e.a) * (1.0 / e.length);
    const CPoint3d df = (f.b - f.a) * (1.0 / f.length);
    if (std::fabs(de.Dot(df)) < 0.8) return false;
    const CPoint3d m = (e.a + e.b) * 0.5;
    const double t = (m - f.a).Dot(df) / f.length;
    const double slack = weld / f.length;
    if (t < -slack || t > 1.0 + slack) return false;
    const double gap = (m - (f.a + df * (t * f.length))).Length();
    const double allowed = std::min(0.25 * std::max(e.length, f.length), 0.5 * e.depth);
    return gap <= allowed + weld;
}

}  // namespace

bool CFace::EnclosesVolume() const
{
    if (m_Cells.empty()) return false;
    CPoint3d lo = m_Cells.front().V0.P, hi = lo;
    for (const CQuadCell& c : m_Cells)
        for (int i = 0; i < 4; ++i) {
            const CPoint3d& p = c.GetVertex(i).P;
            lo = CPoint3d(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = CPoint3d(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
    const double size = (hi - lo).Length();
    if (!(size > 0.0) || !std::isfinite(size)) return false;
    // Corners closer than this are one vertex.
    const double weld = size * 1e-8;

    // Vertices welded by position; edges counted without their direction
    // (a face turned by flipping its normals keeps its corner order).
    std::unordered_map<GridKey, int, GridKeyHash> vertexIds;
    vertexIds.reserve(m_Cells.size() * 2);
    auto idOf = [&](const CPoint3d& p) {
        const GridKey k{std::llround(p.x / weld), std::llround(p.y / weld), std::llround(p.z / weld)};
        return vertexIds.try_emplace(k, static_cast<int>(vertexIds.size())).first->second;
    };
    struct EdgeUse {
        int count = 0;
        LooseEdge edge;
    };
    std::unordered_map<std::uint64_t, EdgeUse> edges;
    edges.reserve(m_Cells.size() * 3);
    for (const CQuadCell& c : m_Cells)
        for (int i = 0; i < 4; ++i) {
            const CPoint3d& a = c.GetVertex(i).P;
            const CPoint3d& b = c.GetVertex((i + 1) % 4).P;
            const double length = (b - a).Length();
            if (length <= weld) continue;  // the repeated corner of a triangle
            const int ia = idOf(a), ib = idOf(b);
            if (ia == ib) continue;
            const auto lo = static_cast<std::uint64_t>(std::min(ia, ib));
            const auto hi = static_cast<std::uint64_t>(std::max(ia, ib));
            EdgeUse& use = edges[(lo << 32) | hi];
            if (use.count++ == 0) {
                double depth = 0.0;
                for (int k = 0; k < 4; ++k) depth = std::max(depth, DistanceToLine(c.GetVertex(k).P, a, b));
                use.edge = {a, b, length, ia, ib, depth};
            }
        }
    std::vector<LooseEdge> loose;
    for (const auto& [key, use] : edges)
        if (use.count % 2) loose.push_back(use.edge);
    if (loose.empty()) return true;

    // Where separately tessellated pieces meet, their edges do not coincide
    // but run along each other. Every loose edge needs such a partner.
    double step = 0.0;
    for (const LooseEdge& e : loose) step = std::max(step, e.length);
    std::unordered_map<GridKey, std::vector<int>, GridKeyHash> grid;
    // Each edge is filed under every grid cell its box, grown by the largest
    // gap any partner may leave, touches; a midpoint then looks in its own.
    // Positions are taken from the body's corner: a body far from the
    // origin would otherwise have coordinates whose rounding spans many
    // cells, and an edge filed under millions of them.
    const double reach = 0.25 * step + weld;
    const CPoint3d r(reach, reach, reach);
    // A box is at most 1.5 steps wide: it touches 3 cells along an axis,
    // one more when rounding puts it on a boundary.
    constexpr std::int64_t kSpan = 3;
    for (size_t i = 0; i < loose.size(); ++i) {
        const LooseEdge& e = loose[i];
        const CPoint3d a(std::min(e.a.x, e.b.x), std::min(e.a.y, e.b.y), std::min(e.a.z, e.b.z));
        const CPoint3d b(std::max(e.a.x, e.b.x), std::max(e.a.y, e.b.y), std::max(e.a.z, e.b.z));
        const GridKey k0 = KeyOf(a - lo - r, step), k1 = KeyOf(b - lo + r, step);
        for (std::int64_t x = k0.x; x <= std::min(k1.x, k0.x + kSpan); ++x)
            for (std::int64_t y = k0.y; y <= std::min(k1.y, k0.y + kSpan); ++y)
                for (std::int64_t z = k0.z; z <= std::min(k1.z, k0.z + kSpan); ++z)
                    grid[{x, y, z}].push_back(static_cast<int>(i));
    }
    std::vector<size_t> unpaired;
    for (size_t i = 0; i < loose.size(); ++i) {
        const LooseEdge& e = loose[i];
        const auto cell = grid.find(KeyOf((e.a + e.b) * 0.5 - lo, step));
        bool found = false;
        if (cell != grid.end())
            for (int j : cell->second)
                if (static_cast<size_t>(j) != i && RunsAlong(e, loose[static_cast<size_t>(j)], weld)) {
                    found = true;
                    break;
                }
        if (!found) unpaired.push_back(i);
    }
    // Edges with no partner form the rims of openings. Two kinds are no
    // opening: a pinhole, such as the one a disc's grid leaves round its
    // centre, whose rim reaches across less than a thousandth of the body;
    // and the rim of sliver cells, whose cells reach a negligible area away
    // from it (its length times the cells' depth).
    std::vector<int> parent(vertexIds.size());
    for (size_t v = 0; v < parent.size(); ++v) parent[v] = static_cast<int>(v);
    auto root = [&](int v) {
        while (parent[static_cast<size_t>(v)] != v) {
            int& up = parent[static_cast<size_t>(v)];
            up = parent[static_cast<size_t>(up)];
            v = up;
        }
        return v;
    };
    for (size_t i : unpaired) parent[static_cast<size_t>(root(loose[i].ia))] = root(loose[i].ib);
    struct Rim {
        CPoint3d lo, hi;
        double reach = 0.0;
    };
    std::unordered_map<int, Rim> rims;
    for (size_t i : unpaired) {
        const LooseEdge& e = loose[i];
        Rim& rim = rims.try_emplace(root(e.ia), Rim{e.a, e.a, 0.0}).first->second;
        for (const CPoint3d& p : {e.a, e.b}) {
            rim.lo = CPoint3d(std::min(rim.lo.x, p.x), std::min(rim.lo.y, p.y), std::min(rim.lo.z, p.z));
            rim.hi = CPoint3d(std::max(rim.hi.x, p.x), std::max(rim.hi.y, p.y), std::max(rim.hi.z, p.z));
        }
        rim.reach += e.length * e.depth;
    }
    for (const auto& [key, rim] : rims)
        if ((rim.hi - rim.lo).Length() > 1e-3 * size && rim.reach > 1e-6 * size * size) return false;
    return true;
}

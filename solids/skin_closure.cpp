// The edge-by-edge closure test of a solid's meshed faces.
//
// First the sides two cells of one face share exactly (the same two corner
// points, run the opposite ways) are taken out: they are inside a face. What
// is left are the faces' borders, and the sides of cells split beside whole
// ones. Each of these is then matched against the others near it that run
// the other way: the stretches of it they lie along are marked, and a
// stretch left unmarked is a gap in the skin.
#include "solids/skin_closure.h"

#include "geometry/quadcell.h"
#include "geometry/segment_box.h"
#include "surfaces/surface.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace {

// A side of a cell, from a to b as the cell runs round its outward normal.
struct SSide {
    CPoint3d a, b;
    bool flat = false;  // of a face in one plane
    CPoint3d normal;    // that plane's, for a flat face
    int face = 0;
};

// A side with its corners in a fixed order, for finding its twin.
struct SSideKey {
    std::array<double, 6> key;
    int side;
    bool reversed;
};

bool Less(const CPoint3d& p, const CPoint3d& q)
{
    if (p.x != q.x) return p.x < q.x;
    if (p.y != q.y) return p.y < q.y;
    return p.z < q.z;
}

const CQuadCell& CellOf(const CQuadCell& c) { return c; }
const CQuadCell& CellOf(const CQuadCell* c) { return *c; }

// Whether the cells' corners lie in the plane of the largest of them, to a
// part in ten million of their extent.
template <class Cells>
bool IsFlat(const Cells& cells, CPoint3d& normal)
{
    const CQuadCell* big = nullptr;
    double most = 0.0;
    for (const auto& each : cells) {
        const CQuadCell& c = CellOf(each);
        if (c.m_Area1 + c.m_Area2 > most) most = c.m_Area1 + c.m_Area2, big = &c;
    }
    if (!big) return false;
    CPoint3d n =
        (big->V1.P - big->V0.P).Cross(big->V2.P - big->V0.P) + (big->V2.P - big->V0.P).Cross(big->V3.P - big->V0.P);
    if (!(n.Length() > 0.0)) return false;
    n = n * (1.0 / n.Length());
    normal = n;
    // The extent by its square, rooted once: the root keeps the order.
    double square = 0.0, off = 0.0;
    const CPoint3d o = big->V0.P;
    for (const auto& each : cells) {
        const CQuadCell& c = CellOf(each);
        for (const CQuadVertex* v : {&c.V0, &c.V1, &c.V2, &c.V3}) {
            const CPoint3d d = v->P - o;
            square = std::max(square, d.x * d.x + d.y * d.y + d.z * d.z);
            off = std::max(off, std::fabs(d.Dot(n)));
        }
    }
    return off <= 1e-7 * std::max(1.0, std::sqrt(square));
}

// The box round a few points, by its diagonal.
struct CBox {
    bool empty = true;
    CPoint3d lo, hi;
    void Add(const CPoint3d& p)
    {
        if (empty) lo = hi = p, empty = false;
        lo = CPoint3d(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = CPoint3d(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    double Size() const { return empty ? 0.0 : lo.DistanceTo(hi); }
};

// The sides of all cells (of the cells that reach into `near`, if given),
// each run round the cell's outward normal, and the box round them.
// A face whose box (faceBoxes, when given) lies away from `near` gives no
// cell that reaches into it.
void CollectSides(const std::vector<CSurface*>& faces, const SSkinRegion* near,
                  const std::vector<SSkinRegion>* faceBoxes, std::vector<SSide>& sides, CBox& box)
{
    std::vector<const CQuadCell*> taken;
    for (CSurface* const& f : faces) {
        const size_t from = sides.size();
        const size_t index = static_cast<size_t>(&f - faces.data());
        if (near && faceBoxes && index < faceBoxes->size()) {
            const SSkinRegion& b = (*faceBoxes)[index];
            const bool known = b.lo.x <= b.hi.x && b.lo.y <= b.hi.y && b.lo.z <= b.hi.z;
            if (known && (b.lo.x > near->hi.x || b.hi.x < near->lo.x || b.lo.y > near->hi.y || b.hi.y < near->lo.y ||
                          b.lo.z > near->hi.z || b.hi.z < near->lo.z))
                continue;
        }
        taken.clear();
        // Read through a const face: the cells stay as they are, and so
        // does their version (see CCellList).
        const CFace& face = f->m_Face;
        for (const CQuadCell& c : face.m_Cells) {
            if (near) {
                // Along X first: most cells away from the region are away
                // along it. The corners are read in place: most cells go
                // no further than this.
                auto apart = [&](double CPoint3d::*axis, double from, double to) {
                    const double a = c.V0.P.*axis, b = c.V1.P.*axis, d = c.V2.P.*axis, e = c.V3.P.*axis;
                    return std::min(std::min(std::min(a, b), d), e) > to ||
                           std::max(std::max(std::max(a, b), d), e) < from;
                };
                if (apart(&CPoint3d::x, near->lo.x, near->hi.x) || apart(&CPoint3d::y, near->lo.y, near->hi.y) ||
                    apart(&CPoint3d::z, near->lo.z, near->hi.z))
                    continue;
            }
            const CPoint3d p[4] = {c.V0.P, c.V1.P, c.V2.P, c.V3.P};
            const CPoint3d n = (p[1] - p[0]).Cross(p[2] - p[0]) + (p[2] - p[0]).Cross(p[3] - p[0]);
            // A cell of no area bounds nothing: the cells beside it meet
            // across it along one line.
            if (!(n.Length() > 0.0)) continue;
            taken.push_back(&c);
            const bool back = n.Dot(c.V0.D) < 0.0;
            for (int k = 0; k < 4; ++k) {
                const CPoint3d& u = p[k];
                const CPoint3d& v = p[(k + 1) % 4];
                if (u.x == v.x && u.y == v.y && u.z == v.z) continue;
                sides.push_back(back ? SSide{v, u, false, CPoint3d(), 0} : SSide{u, v, false, CPoint3d(), 0});
                box.Add(u);
            }
        }
        if (from == sides.size()) continue;
        // A face of a plane is judged by the cells taken, however few (a
        // plate of many holes is not walked whole for each new one). Any
        // other by all of its cells: the few near a region may be one row
        // of a curved face's, which lie in one plane.
        CPoint3d normal;
        const bool flat =
            near && f->m_Type != SURFACE_PLANE ? IsFlat(face.m_Cells, normal) : IsFlat(taken, normal);
        for (size_t k = from; k < sides.size(); ++k)
            sides[k].flat = flat, sides[k].normal = normal, sides[k].face = static_cast<int>(&f - faces.data());
    }
}

// Takes out the sides that cells share exactly: as many run one way as the
// other between the same two points.
void DropSharedSides(std::vector<SSide>& sides)
{
    std::vector<SSideKey> keys;
    keys.reserve(sides.size());
    for (size_t i = 0; i < sides.size(); ++i) {
        const SSide& s = sides[i];
        const bool reversed = Less(s.b, s.a);
        const CPoint3d& p = reversed ? s.b : s.a;
        const CPoint3d& q = reversed ? s.a : s.b;
        keys.push_back({{p.x, p.y, p.z, q.x, q.y, q.z}, static_cast<int>(i), reversed});
    }
    std::sort(keys.begin(), keys.end(), [](const SSideKey& x, const SSideKey& y) { return x.key < y.key; });
    std::vector<char> drop(sides.size(), 0);
    for (size_t from = 0; from < keys.size();) {
        size_t to = from + 1;
        while (to < keys.size() && keys[to].key == keys[from].key) ++to;
        int ways = 0;
        for (size_t k = from; k < to; ++k) ways += keys[k].reversed ? -1 : 1;
        if (to - from > 1 && ways == 0)
            for (size_t k = from; k < to; ++k) drop[static_cast<size_t>(keys[k].side)] = 1;
        from = to;
    }
    size_t kept = 0;
    for (size_t i = 0; i < sides.size(); ++i)
        if (!drop[i]) sides[kept++] = sides[i];
    sides.resize(kept);
}

// The stretch [first, last] of the side that lies in the box; false if none.
bool Clip(const SSide& s, const SSkinRegion& box, double& first, double& last)
{
    ClipSegmentToBox(s.a, s.b, box.lo, box.hi, first, last);
    return last > first;
}

// The distance from p to the segment from a to b, and where along it (0 to 1)
// the nearest point lies.
double ToSegment(const CPoint3d& p, const CPoint3d& a, const CPoint3d& b, double& along)
{
    const CPoint3d ab = b - a;
    const double len = ab.Dot(ab);
    along = len > 0.0 ? std::clamp((p - a).Dot(ab) / len, 0.0, 1.0) : 0.0;
    return (a + ab * along).DistanceTo(p);
}

// The grid of cubes the sides are sorted into, each side into every cube a
// point of it at most half a cube apart from the next falls in.
class CSideGrid {
public:
    CSideGrid(const CPoint3d& origin, double size) : m_Origin(origin), m_Size(size) {}

    void Add(const SSide& s, int index)
    {
        ForPoints(s, [&](const CPoint3d& p) { m_Entries.push_back({KeyOf(Cube(p)), index}); });
    }
    // Sorts the entries by cube: each cube's sides run together.
    void Finish()
    {
        std::sort(m_Entries.begin(), m_Entries.end());
        m_Entries.erase(std::unique(m_Entries.begin(), m_Entries.end()), m_Entries.end());
        for (size_t k = 0; k < m_Entries.size(); ++k)
            if (k == 0 || m_Entries[k].first != m_Entries[k - 1].first) {
                m_Keys.push_back(m_Entries[k].first);
                m_Start.push_back(k);
            }
        m_Start.push_back(m_Entries.size());
    }
    // Every side in the cubes round the points of s (a side may come more
    // than once).
    template <class F>
    void Near(const SSide& s, F&& visit)
    {
        m_Round.clear();
        // The cubes of the points and round them: a box of cubes for a short
        // side, a sorted list for a long one across many.
        std::array<long, 3> low{}, high{};
        bool first = true;
        ForPoints(s, [&](const CPoint3d& p) {
            const std::array<long, 3> c = Cube(p);
            for (int k = 0; k < 3; ++k) {
                low[k] = first ? c[k] : std::min(low[k], c[k]);
                high[k] = first ? c[k] : std::max(high[k], c[k]);
            }
            first = false;
        });
        if ((high[0] - low[0] + 3) * (high[1] - low[1] + 3) * (high[2] - low[2] + 3) <= 64) {
            // Made in the order of their keys, each once: nothing to sort.
            for (long x = low[0] - 1; x <= high[0] + 1; ++x)
                for (long y = low[1] - 1; y <= high[1] + 1; ++y)
                    for (long z = low[2] - 1; z <= high[2] + 1; ++z) m_Round.push_back(KeyOf({x, y, z}));
            if (std::adjacent_find(m_Round.begin(), m_Round.end(), std::greater_equal<>()) != m_Round.end())
                SortRound();
        } else {
            ForPoints(s, [&](const CPoint3d& p) {
                const std::array<long, 3> c = Cube(p);
                for (long dx = -1; dx <= 1; ++dx)
                    for (long dy = -1; dy <= 1; ++dy)
                        for (long dz = -1; dz <= 1; ++dz) m_Round.push_back(KeyOf({c[0] + dx, c[1] + dy, c[2] + dz}));
            });
            SortRound();
        }
        auto at = m_Keys.begin();
        for (const uint64_t key : m_Round) {
            at = std::lower_bound(at, m_Keys.end(), key);
            if (at == m_Keys.end()) break;
            if (*at != key) continue;
            const size_t k = static_cast<size_t>(at - m_Keys.begin());
            for (size_t e = m_Start[k]; e < m_Start[k + 1]; ++e) visit(m_Entries[e].second);
        }
    }

private:
    void SortRound()
    {
        std::sort(m_Round.begin(), m_Round.end());
        m_Round.erase(std::unique(m_Round.begin(), m_Round.end()), m_Round.end());
    }
    template <class F>
    void ForPoints(const SSide& s, F&& at) const
    {
        const int steps = 1 + static_cast<int>(std::min(1e6, s.a.DistanceTo(s.b) / (m_Size / 2)));
        for (int k = 0; k <= steps; ++k) at(s.a + (s.b - s.a) * (static_cast<double>(k) / steps));
    }
    long Floor(double v) const
    {
        const long whole = static_cast<long>(v);
        return whole > v ? whole - 1 : whole;
    }
    std::array<long, 3> Cube(const CPoint3d& p) const
    {
        return {Floor((p.x - m_Origin.x) / m_Size), Floor((p.y - m_Origin.y) / m_Size),
                Floor((p.z - m_Origin.z) / m_Size)};
    }
    static uint64_t KeyOf(const std::array<long, 3>& c)
    {
        constexpr long kSpan = 1L << 20;
        auto part = [](long v) { return static_cast<uint64_t>(std::clamp(v + kSpan, 0L, 2 * kSpan - 1)); };
        return part(c[0]) << 42 | part(c[1]) << 21 | part(c[2]);
    }

    CPoint3d m_Origin;
    double m_Size;
    std::vector<std::pair<uint64_t, int>> m_Entries;
    std::vector<uint64_t> m_Keys;  // the cubes that hold sides, in order
    std::vector<size_t> m_Start;   // where each one's entries start
    std::vector<uint64_t> m_Round;
};

// The sides past which they are sorted into a grid, not paired each with
// each.
constexpr size_t kFewSides = 1500;

// The box tests past which the sides left open are sought through a grid,
// not each against every side.
constexpr double kMostEachTests = 4e6;

// The sides the matches of a side's neighbours suggest for it, at most.
constexpr int kMostHints = 48;

// The open sides past which the skin is torn, not pricked.
constexpr size_t kManyOpen = 2000;

// A side this many cubes of the grid long is kept out of it, as long as
// pairing the long sides with every side takes at most this many tests.
constexpr double kLongSide = 16.0;
constexpr double kMostLongTests = 4e7;

// The box of the side widened by half on every side.
std::array<double, 6> ReachOf(const SSide& t, double half)
{
    return {std::min(t.a.x, t.b.x) - half, std::max(t.a.x, t.b.x) + half, std::min(t.a.y, t.b.y) - half,
            std::max(t.a.y, t.b.y) + half, std::min(t.a.z, t.b.z) - half, std::max(t.a.z, t.b.z) + half};
}

bool ReachesMeet(const std::array<double, 6>& b, const std::array<double, 6>& c)
{
    return static_cast<int>(c[0] <= b[1]) & static_cast<int>(b[0] <= c[1]) & static_cast<int>(c[2] <= b[3]) &
           static_cast<int>(b[2] <= c[3]) & static_cast<int>(c[4] <= b[5]) & static_cast<int>(b[4] <= c[5]);
}

// The sides whose widened boxes meet a given one, found as testing every
// side's box would find them and handed over in the order of their numbers,
// but read from the boxes filed by where they start on each axis (in
// buckets, by a counting sort): a box is sought on the axis where the
// fewest start within reach of it. A box far wider on an axis than most (a
// cylinder's generator along it), or with a bound that is not finite, is
// kept out of that axis's buckets and tested for every query there.
class CReachIndex {
public:
    explicit CReachIndex(const std::vector<std::array<double, 6>>& reaches) : m_Reaches(reaches)
    {
        const size_t n = reaches.size();
        std::vector<double> widths;
        for (size_t k = 0; k < 3; ++k) {
            SAxis& axis = m_Axes[k];
            widths.clear();
            for (const std::array<double, 6>& r : reaches)
                if (std::isfinite(r[2 * k]) && std::isfinite(r[2 * k + 1])) widths.push_back(r[2 * k + 1] - r[2 * k]);
            double wide = 0.0;
            if (!widths.empty()) {
                const auto at = widths.begin() + static_cast<std::ptrdiff_t>(widths.size() * 9 / 10);
                std::nth_element(widths.begin(), at, widths.end());
                wide = 4.0 * *at;
            }
            std::vector<int> filed;
            filed.reserve(n);
            double lo = 0.0, hi = 0.0;
            for (size_t j = 0; j < n; ++j) {
                const double from = reaches[j][2 * k], to = reaches[j][2 * k + 1];
                if (!(std::isfinite(from) && std::isfinite(to) && to - from <= wide)) {
                    axis.wide.push_back(static_cast<int>(j));
                    continue;
                }
                lo = filed.empty() ? from : std::min(lo, from);
                hi = filed.empty() ? from : std::max(hi, from);
                axis.widest = std::max(axis.widest, to - from);
                filed.push_back(static_cast<int>(j));
            }
            axis.lo = lo;
            axis.buckets = std::max<size_t>(1, filed.size() / 4);
            axis.step = hi > lo ? (hi - lo) / static_cast<double>(axis.buckets) : 1.0;
            axis.start.assign(axis.buckets + 1, 0);
            for (const int j : filed) ++axis.start[axis.Bucket(reaches[static_cast<size_t>(j)][2 * k]) + 1];
            for (size_t q = 0; q < axis.buckets; ++q) axis.start[q + 1] += axis.start[q];
            axis.order.resize(filed.size());
            std::vector<size_t> at(axis.start.begin(), axis.start.end() - 1);
            for (const int j : filed) axis.order[at[axis.Bucket(reaches[static_cast<size_t>(j)][2 * k])]++] = j;
        }
    }
    template <class F>
    void Meeting(const std::array<double, 6>& b, F&& visit)
    {
        size_t best = 0, from = 0, to = 0;
        for (size_t k = 0; k < 3; ++k) {
            const SAxis& axis = m_Axes[k];
            const size_t lo = axis.start[axis.Bucket(b[2 * k] - axis.widest)];
            const size_t hi = axis.start[axis.Bucket(b[2 * k + 1]) + 1];
            const size_t count = (hi > lo ? hi - lo : 0) + axis.wide.size();
            if (k == 0 || count < (to - from) + m_Axes[best].wide.size()) best = k, from = lo, to = std::max(lo, hi);
        }
        const SAxis& axis = m_Axes[best];
        m_Found.clear();
        for (size_t at = from; at < to; ++at)
            if (ReachesMeet(b, m_Reaches[static_cast<size_t>(axis.order[at])])) m_Found.push_back(axis.order[at]);
        for (const int j : axis.wide)
            if (ReachesMeet(b, m_Reaches[static_cast<size_t>(j)])) m_Found.push_back(j);
        std::sort(m_Found.begin(), m_Found.end());
        for (const int j : m_Found) visit(j);
    }

private:
    struct SAxis {
        double lo = 0.0, step = 1.0, widest = 0.0;
        size_t buckets = 1;
        std::vector<size_t> start;  // where each bucket's sides start in order
        std::vector<int> order;     // the filed sides, bucket by bucket
        std::vector<int> wide;      // the sides tested for every query
        // The bucket a start falls in, those before the first and after
        // the last taken into them: it never decreases as v grows.
        size_t Bucket(double v) const
        {
            const double at = (v - lo) / step;
            if (!(at > 0.0)) return 0;
            if (at >= static_cast<double>(buckets - 1)) return buckets - 1;
            return static_cast<size_t>(at);
        }
    };
    const std::vector<std::array<double, 6>>& m_Reaches;
    std::array<SAxis, 3> m_Axes;
    std::vector<int> m_Found;
};

// The open sides past which those left open are sought through a
// CReachIndex rather than against every side's box in turn.
constexpr size_t kIndexedOpen = 32;

// Each of the long sides with every other side whose widened box meets
// its own, both ways round (a pair of two long sides once). The other
// sides are short, so each is sought along the axis on which the long
// side's box is narrowest, among the sides sorted by where their boxes
// start on it: only those starting within one short box's width before
// the long side's box can meet it. A cylinder's generators run across
// thousands of short sides round its ends, and the sides along them are
// few.
//
// With `only`, the pairs are those that side i with only[i] set takes part
// in, when no long side is among them: the short sides are sought from
// those alone.
void PairWithAll(const std::vector<SSide>& sides, const std::vector<int>& longSides, const std::vector<char>& isLong,
                 double half, std::vector<std::pair<int, int>>& meets, const std::vector<char>* only = nullptr)
{
    std::vector<std::array<double, 6>> reaches;
    reaches.reserve(sides.size());
    for (const SSide& t : sides) reaches.push_back(ReachOf(t, half));
    // The short sides by the start of their boxes on each axis, and the
    // widest of their boxes there.
    std::array<std::vector<std::pair<double, int>>, 3> starts;
    std::array<double, 3> widest{0.0, 0.0, 0.0};
    for (size_t j = 0; j < sides.size(); ++j) {
        if (isLong[j] || (only && !(*only)[j])) continue;
        const std::array<double, 6>& c = reaches[j];
        for (size_t k = 0; k < 3; ++k) {
            starts[k].emplace_back(c[2 * k], static_cast<int>(j));
            widest[k] = std::max(widest[k], c[2 * k + 1] - c[2 * k]);
        }
    }
    for (auto& list : starts) std::sort(list.begin(), list.end());
    std::vector<int> found;
    for (const int l : longSides) {
        const std::array<double, 6>& b = reaches[static_cast<size_t>(l)];
        // The axis with the fewest sides starting in the band.
        using Iter = std::vector<std::pair<double, int>>::const_iterator;
        Iter from{}, to{};
        for (size_t k = 0; k < 3; ++k) {
            const std::vector<std::pair<double, int>>& list = starts[k];
            const Iter lo = std::lower_bound(list.begin(), list.end(), std::make_pair(b[2 * k] - widest[k], -1));
            const Iter hi = std::upper_bound(lo, list.end(), std::make_pair(b[2 * k + 1], INT_MAX));
            if (k == 0 || hi - lo < to - from) from = lo, to = hi;
        }
        found.clear();
        for (Iter at = from; at != to; ++at)
            if (ReachesMeet(b, reaches[static_cast<size_t>(at->second)])) found.push_back(at->second);
        if (!only)
            for (const int j : longSides)
                if (j > l && ReachesMeet(b, reaches[static_cast<size_t>(j)])) found.push_back(j);
        for (const int j : found) {
            meets.emplace_back(l, j);
            meets.emplace_back(j, l);
        }
    }
}

// The pairs as lists: side i's partners from partners[i] to
// partners[i + 1] in partnerOf.
void ToPartnerLists(const std::vector<std::pair<int, int>>& meets, size_t count, std::vector<size_t>& partners,
                    std::vector<int>& partnerOf)
{
    partners.assign(count + 1, 0);
    for (const auto& m : meets) ++partners[static_cast<size_t>(m.first) + 1];
    for (size_t i = 0; i < count; ++i) partners[i + 1] += partners[i];
    partnerOf.resize(meets.size());
    std::vector<size_t> at(partners.begin(), partners.end() - 1);
    for (const auto& m : meets) partnerOf[at[static_cast<size_t>(m.first)]++] = m.second;
}

// A number for a point, the same for points that round alike to a multiple
// of `snap` (the two zeros alike), for finding the sides that end at a
// point: a corner worked out twice, once for each cell, may differ in its
// last bits.
uint64_t PlaceKey(const CPoint3d& p, double snap)
{
    uint64_t key = 0x9e3779b97f4a7c15ULL;
    for (const double v : {p.x, p.y, p.z}) {
        const auto bits = static_cast<uint64_t>(std::llround(v / snap));
        key = (key ^ bits) * 0xff51afd7ed558ccdULL;
        key ^= key >> 32;
    }
    return key;
}

// The gaps wider than slack that the stretches (sorted here) leave in
// [first, last], each handed to gap(from, to), which answers whether to go
// on; whether there is none.
template <class Gap>
bool SweepGaps(std::vector<std::pair<double, double>>& covered, double first, double last, double slack, Gap&& gap)
{
    std::sort(covered.begin(), covered.end());
    bool whole = true;
    double reach = first;
    for (const auto& [from, to] : covered) {
        if (from >= last) break;
        if (from > reach + slack) {
            whole = false;
            if (!gap(reach, from)) return false;
        }
        reach = std::max(reach, to);
    }
    if (reach < last - slack) {
        whole = false;
        gap(reach, last);
    }
    return whole;
}

// Whether the stretches (sorted here) leave no gap wider than slack in
// [first, last].
bool CoversWhole(std::vector<std::pair<double, double>>& covered, double first, double last, double slack)
{
    return SweepGaps(covered, first, last, slack, [](double, double) { return false; });
}

}  // namespace

bool SkinIsClosed(const std::vector<CSurface*>& faces, double chord, SSkinGap* gap, const SSkinRegion* within,
                  const std::vector<SSkinRegion>* faceBoxes)
{
    std::vector<SSide> sides;
    CBox box;
    // The cells whose sides may meet the sides in the region.
    std::optional<SSkinRegion> near;
    if (within) {
        const double margin = 4.0 * chord + 1.0;
        near =
            SSkinRegion{within->lo - CPoint3d(margin, margin, margin), within->hi + CPoint3d(margin, margin, margin)};
    }
    CollectSides(faces, near ? &*near : nullptr, faceBoxes, sides, box);
    if (sides.empty()) {
        if (within) return true;
        if (gap) *gap = SSkinGap{};
        return false;
    }
    DropSharedSides(sides);
    if (sides.empty()) return true;
    // Points computed on both faces of an edge agree to the faces' own
    // accuracy: a curved face's nodes lie off its true surface by a few
    // parts in a million of its size, and a flat face meshed round a pole
    // (a round cap) takes a straight cut as a chain through its polar
    // grid, a hundredth of a millimetre off the line.
    const double exact = 2e-2 + 1e-6 * box.Size();
    // Few sides (an operation checks the region it changed) are paired by
    // their boxes; many go into a grid of cubes of their
    // middling length, and no smaller than twice the farthest two borders
    // may part: a partner then lies in the cubes next to a side's points,
    // taken half a cube apart.
    const double farthest = 2.0 * chord + exact;
    // What two borders along one edge may part by. Between two flat faces
    // at an angle the edge is straight and both meet it to rounding. Where
    // a face is curved, each border is a chain of chords of the edge, or of
    // chords of the face's own chords where its cells were cut: each keeps
    // within twice `chord` of the edge. The sides of one face (its seam, a
    // cell cut beside a whole one) come from one grid: they part by one
    // chord at most.
    auto allowed = [&](const SSide& s, const SSide& t) {
        const bool straight = s.flat && t.flat && s.normal.Cross(t.normal).Length() > 1e-6;
        if (straight) return exact;
        return s.face == t.face ? exact + chord : exact + 2.0 * chord;
    };
    // Every side's two ends by the number of their place, to find the
    // sides ending at a point.
    // Points this close are taken for one: far below what two borders may
    // part by, far above the rounding of a point worked out twice.
    const double snap = 1e-9 * std::max(1.0, box.Size());
    std::vector<std::pair<uint64_t, int>> ends;
    ends.reserve(2 * sides.size());
    for (size_t j = 0; j < sides.size(); ++j) {
        ends.emplace_back(PlaceKey(sides[j].a, snap), static_cast<int>(j));
        ends.emplace_back(PlaceKey(sides[j].b, snap), static_cast<int>(j));
    }
    std::sort(ends.begin(), ends.end());
    // Where in ends the sides ending at each end of side j lie: from
    // endRange[j][0] to [1] at a, from [2] to [3] at b.
    std::vector<std::array<uint32_t, 4>> endRange(sides.size());
    for (size_t from = 0; from < ends.size();) {
        size_t to = from + 1;
        while (to < ends.size() && ends[to].first == ends[from].first) ++to;
        for (size_t k = from; k < to; ++k) {
            const size_t j = static_cast<size_t>(ends[k].second);
            const int which = PlaceKey(sides[j].a, snap) == ends[from].first ? 0 : 2;
            endRange[j][which] = static_cast<uint32_t>(from);
            endRange[j][which + 1] = static_cast<uint32_t>(to);
        }
        from = to;
    }
    // The sides ending where side j does at its end a (0) or b (1). A
    // number alike is as good as a place alike: what is found is only
    // tried, and a side tried for nothing is passed over.
    auto endsAt = [&](size_t j, int end, auto&& visit) {
        const std::array<uint32_t, 4>& r = endRange[j];
        for (uint32_t k = r[2 * end]; k < r[2 * end + 1]; ++k) visit(ends[k].second);
    };
    // The sides that covered some of each side matched so far (-1 none):
    // the next side along a border is most often covered by those or by
    // the sides ending where they do.
    constexpr size_t kHelpers = 3;
    std::vector<std::array<int, kHelpers>> helpers(sides.size());
    for (auto& h : helpers) h.fill(-1);
    std::vector<int> chain;
    std::vector<int> seen(sides.size(), -1);
    int round = 0;  // marks the sides tried for one side in one attempt
    std::vector<std::pair<double, double>> covered;
    std::vector<int> coveredBy;
    // One attempt at side i: the stretch of it to be matched in [first,
    // last], and the sides tried so far covering it.
    const SSide* s = nullptr;
    CPoint3d along;
    double length = 0.0, first = 0.0, last = 1.0, slack = 0.0;
    size_t current = 0;
    auto begin = [&](size_t i) {
        current = i;
        s = &sides[i];
        along = s->b - s->a;
        length = along.Length();
        first = 0.0, last = 1.0;
        // The stretch of s in the region, where it must be matched.
        if (within && !Clip(*s, *within, first, last)) return false;
        covered.clear();
        coveredBy.clear();
        ++round;
        slack = exact / length;
        return true;
    };
    auto pair = [&](int j) {
        if (seen[static_cast<size_t>(j)] == round || s == &sides[static_cast<size_t>(j)]) return;
        seen[static_cast<size_t>(j)] = round;
        const SSide& t = sides[static_cast<size_t>(j)];
        // The two faces of an edge run along it the opposite ways.
        if (!((t.b - t.a).Dot(along) < 0.0)) return;
        const double uc = (t.a - s->a).Dot(along) / (length * length);
        const double ue = (t.b - s->a).Dot(along) / (length * length);
        const double from = std::max(0.0, std::min(uc, ue)), to = std::min(1.0, std::max(uc, ue));
        if (!(to > from)) return;
        const double limit = allowed(*s, t);
        for (const double u : {from, to}) {
            double v = 0.0;
            const double off = ToSegment(s->a + along * u, t.a, t.b, v);
            if (off > limit) return;
        }
        covered.emplace_back(from, to);
        coveredBy.push_back(j);
    };
    // Whether what was tried covers side i, its helpers then noted.
    auto done = [&](size_t i) {
        if (covered.empty() || !CoversWhole(covered, first, last, slack)) return false;
        for (size_t k = 0; k < kHelpers && k < coveredBy.size(); ++k) helpers[i][k] = coveredBy[k];
        return true;
    };
    // The sides that end where s does are tried first: a side beside a
    // cell split in two, or a border two faces split alike, is most often
    // covered by them alone, and then the search round s, which could only
    // add to what they cover, is not needed. The sides two steps along such
    // a chain are tried too, for a side split in three. Then the sides that
    // covered a side ending where s does, and those ending where they do:
    // two faces' borders along one edge, split at different points, are
    // matched so stretch by stretch along the edge.
    auto nearby = [&] {
        chain.clear();
        for (const int end : {0, 1})
            endsAt(current, end, [&](int j) {
                const size_t had = covered.size();
                pair(j);
                if (covered.size() > had) chain.push_back(j);
            });
        for (size_t c = 0; c < chain.size() && c < 4; ++c)
            for (const int end : {0, 1}) endsAt(static_cast<size_t>(chain[c]), end, pair);
        if (!covered.empty() && CoversWhole(covered, first, last, slack)) return;
        // Where many sides meet at a point (a fan of cells round a pole)
        // this would try the same few over and over: a bounded number are
        // tried, the search round the side doing the rest.
        int budget = kMostHints;
        auto hint = [&](int j) {
            if (budget-- > 0) pair(j);
        };
        for (const int end : {0, 1})
            endsAt(current, end, [&](int n) {
                for (const int h : helpers[static_cast<size_t>(n)]) {
                    if (h < 0 || budget <= 0) break;
                    hint(h);
                    for (const int other : {0, 1}) endsAt(static_cast<size_t>(h), other, hint);
                }
            });
    };
    // First by what lies at hand; a side left open is tried again once its
    // neighbours are matched, and what is still open after that is sought
    // round it.
    std::vector<size_t> pending;
    for (size_t i = 0; i < sides.size(); ++i) {
        if (!begin(i)) continue;
        nearby();
        if (!done(i)) pending.push_back(i);
    }
    for (int again = 0; again < 2 && !pending.empty(); ++again) {
        size_t left = 0;
        for (const size_t i : pending) {
            if (!begin(i)) continue;
            nearby();
            if (!done(i)) pending[left++] = i;
        }
        const bool progress = left < pending.size();
        pending.resize(left);
        if (!progress) break;
    }
    std::vector<SSide> open;
    if (pending.empty()) return true;
    // Few sides (an operation checks the region it changed) are paired by
    // their boxes; many go into a grid of cubes of their
    // middling length, and no smaller than twice the farthest two borders
    // may part: a partner then lies in the cubes next to a side's points,
    // taken half a cube apart.
    std::optional<CSideGrid> grid;
    // Each side's partners from partners[i] to partners[i + 1] in partnerOf.
    std::vector<size_t> partners;
    std::vector<int> partnerOf;
    // With the grid: the sides kept out of it (1), paired through the lists.
    std::vector<char> isLong;
    // Few left open (most often): each is tried against every side by
    // their boxes, which costs less than sorting them all for the search.
    std::vector<std::array<double, 6>> reaches;
    const bool eachWithAll = static_cast<double>(pending.size()) * static_cast<double>(sides.size()) <= kMostEachTests;
    std::optional<CReachIndex> index;
    if (eachWithAll) {
        reaches.reserve(sides.size());
        for (const SSide& t : sides) reaches.push_back(ReachOf(t, farthest / 2));
        if (pending.size() >= kIndexedOpen) index.emplace(reaches);
    } else if (sides.size() > kFewSides) {
        std::vector<double> lengths(sides.size());
        for (size_t i = 0; i < sides.size(); ++i) lengths[i] = sides[i].a.DistanceTo(sides[i].b);
        std::nth_element(lengths.begin(), lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2),
                         lengths.end());
        const double cube = std::max(lengths[lengths.size() / 2], 2.0 * farthest);
        grid.emplace(box.lo, cube);
        // A side many cubes long (a generator of a long cylinder, where the
        // median side runs round it) would fill the grid with the cubes
        // along it and sweep them for every side: the few such sides are
        // paired by their boxes with every side instead, when that costs
        // less than a bounded number of box tests.
        std::vector<int> longSides;
        for (size_t i = 0; i < sides.size(); ++i)
            if (sides[i].a.DistanceTo(sides[i].b) > kLongSide * cube) longSides.push_back(static_cast<int>(i));
        if (!longSides.empty() &&
            static_cast<double>(longSides.size()) * static_cast<double>(sides.size()) <= kMostLongTests) {
            isLong.assign(sides.size(), 0);
            for (int i : longSides) isLong[static_cast<size_t>(i)] = 1;
            // Only the sides still open need partners: unless a long side
            // is among them, the long ones are paired with those alone.
            std::vector<char> stillOpen(sides.size(), 0);
            bool longOpen = false;
            for (const size_t i : pending) stillOpen[i] = 1, longOpen = longOpen || isLong[i];
            std::vector<std::pair<int, int>> meets;
            PairWithAll(sides, longSides, isLong, farthest / 2, meets, longOpen ? nullptr : &stillOpen);
            ToPartnerLists(meets, sides.size(), partners, partnerOf);
        }
        for (size_t i = 0; i < sides.size(); ++i)
            if (isLong.empty() || !isLong[i]) grid->Add(sides[i], static_cast<int>(i));
        grid->Finish();
    } else {
        // The pairs whose boxes meet, swept along X.
        std::vector<std::array<double, 6>> reaches;
        reaches.reserve(sides.size());
        const double half = farthest / 2;
        for (const SSide& t : sides)
            reaches.push_back({std::min(t.a.x, t.b.x) - half, std::max(t.a.x, t.b.x) + half,
                               std::min(t.a.y, t.b.y) - half, std::max(t.a.y, t.b.y) + half,
                               std::min(t.a.z, t.b.z) - half, std::max(t.a.z, t.b.z) + half});
        std::vector<int> order(sides.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
        std::sort(order.begin(), order.end(), [&](int x, int y) {
            return reaches[static_cast<size_t>(x)][0] < reaches[static_cast<size_t>(y)][0];
        });
        // The boxes in that order, side by side: the sweep reads them in
        // turn. The four tests across are taken together, with one branch
        // on their outcome: taken one by one they go either way at random.
        std::vector<std::array<double, 6>> sorted(order.size());
        for (size_t p = 0; p < order.size(); ++p) sorted[p] = reaches[static_cast<size_t>(order[p])];
        std::vector<std::pair<int, int>> meets;
        meets.reserve(16 * sides.size());
        for (size_t p = 0; p < sorted.size(); ++p) {
            const std::array<double, 6>& b = sorted[p];
            for (size_t q = p + 1; q < sorted.size(); ++q) {
                const std::array<double, 6>& c = sorted[q];
                if (c[0] > b[1]) break;
                const bool meet = static_cast<int>(c[2] <= b[3]) & static_cast<int>(b[2] <= c[3]) &
                                  static_cast<int>(c[4] <= b[5]) & static_cast<int>(b[4] <= c[5]);
                if (meet) {
                    meets.emplace_back(order[p], order[q]);
                    meets.emplace_back(order[q], order[p]);
                }
            }
        }
        ToPartnerLists(meets, sides.size(), partners, partnerOf);
    }
    // Then along the borders: each side left is sought round it, and the
    // open sides ending where it does are tried next by what covered it.
    std::vector<char> waiting(sides.size(), 0);
    for (const size_t i : pending) waiting[i] = 1;
    std::vector<size_t> next;
    for (const size_t start : pending) {
        if (waiting[start] != 1) continue;
        waiting[start] = 2;
        next.push_back(start);
        while (!next.empty() && open.size() <= kManyOpen) {
            const size_t i = next.back();
            next.pop_back();
            begin(i);
            const SSide& side = *s;
            nearby();
            if (!done(i)) {
                if (index) {
                    index->Meeting(reaches[i], pair);
                } else if (eachWithAll) {
                    const std::array<double, 6>& b = reaches[i];
                    for (size_t j = 0; j < sides.size(); ++j)
                        if (ReachesMeet(b, reaches[j])) pair(static_cast<int>(j));
                }
                if (grid && (isLong.empty() || !isLong[i])) grid->Near(side, pair);
                if (!partners.empty())
                    for (size_t k = partners[i]; k < partners[i + 1]; ++k) pair(partnerOf[k]);
                if (!done(i))
                    SweepGaps(covered, first, last, slack, [&](double from, double to) {
                        open.push_back({side.a + along * from, side.a + along * to, side.flat, side.normal, side.face});
                        return true;
                    });
            }
            for (const int end : {0, 1})
                endsAt(i, end, [&](int n) {
                    char& w = waiting[static_cast<size_t>(n)];
                    if (w == 1) w = 2, next.push_back(static_cast<size_t>(n));
                });
        }
        // Many open stretches: no pinholes, a skin torn open.
        if (open.size() > kManyOpen) break;
    }
    if (open.empty()) return true;
    // The open stretches that meet, as pinholes: a face meshed up to a
    // pole it stops just short of (the middle of a round cap) leaves a hole
    // far narrower than the chord, which is as closed as the mesh can be. A
    // wider hole, or a long slit, is a gap.
    std::vector<size_t> group(open.size());
    for (size_t k = 0; k < open.size(); ++k) group[k] = k;
    std::function<size_t(size_t)> root = [&](size_t k) { return group[k] == k ? k : group[k] = root(group[k]); };
    if (open.size() <= kManyOpen)
        for (size_t k = 0; k < open.size(); ++k)
            for (size_t m = k + 1; m < open.size(); ++m) {
                const SSide& p = open[k];
                const SSide& q = open[m];
                const double meet = chord / 4;
                if (p.a.DistanceTo(q.b) <= meet || p.b.DistanceTo(q.a) <= meet || p.a.DistanceTo(q.a) <= meet ||
                    p.b.DistanceTo(q.b) <= meet)
                    group[root(k)] = root(m);
            }
    std::vector<CBox> boxes(open.size());
    for (size_t k = 0; k < open.size(); ++k) {
        CBox& box = boxes[root(k)];
        box.Add(open[k].a);
        box.Add(open[k].b);
    }
    size_t worst = open.size();
    for (size_t k = 0; k < open.size(); ++k)
        if (root(k) == k && boxes[k].Size() > chord && (worst == open.size() || boxes[k].Size() > boxes[worst].Size()))
            worst = k;
    if (open.size() <= kManyOpen && worst == open.size()) return true;
    if (gap) {
        const SSide& s = open[worst == open.size() ? 0 : worst];
        gap->at = (s.a + s.b) * 0.5;
        gap->off = -1.0;
        for (size_t j = 0; j < sides.size(); ++j) {
            if ((sides[j].b - sides[j].a).Dot(s.b - s.a) >= 0.0) continue;
            double v = 0.0;
            const double d = ToSegment(gap->at, sides[j].a, sides[j].b, v);
            if (gap->off < 0.0 || d < gap->off) gap->off = d;
        }
    }
    return false;
}

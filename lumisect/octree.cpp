// The octree compiler and the two ray queries the tracer asks.
//
// Cells split while they hold more than 16 triangles, down to level 9 (the
// root is level 1). Children overlap their neighbours by RT_EPSILON so a
// triangle on a cell boundary is never lost.
//
// The queries do not walk the cubes themselves: every cell carries the box
// of its triangles clipped to the cell (widened for rounding), and the walk
// tests up to sixteen such boxes at a time, visits only the cells the ray
// meets, nearest first, and drops a cell that starts beyond the best hit.
// A triangle hit inside a cell is listed in that cell, so clipping loses
// nothing; the nearest hit is the same whatever the order, and on equal
// distances the triangle made first wins, so the answer never depends on
// the walk.
#include "lumisect/internal.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <new>


#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace lumisect;

namespace {

constexpr unsigned kLeafLimit = 16;
constexpr unsigned kMaxLevel = 9;

// Separating-axis overlap of a triangle (vertices relative to the cube
// centre) with a cube of half edge h; touching counts as overlap. The axes:
// the cube's three normals, the triangle's normal, and the nine products of
// a cube normal with a triangle edge. For an edge axis two of the vertices
// project to the same value, so only two projections are needed.
inline bool Outside(float p, float q, float r) { return std::min(p, q) > r || std::max(p, q) < -r; }

bool TriangleOverlapsCube(const Vec3 v[3], float h)
{
    const Vec3& v0 = v[0];
    const Vec3& v1 = v[1];
    const Vec3& v2 = v[2];
    if (std::min(v0.x, std::min(v1.x, v2.x)) > h || std::max(v0.x, std::max(v1.x, v2.x)) < -h) return false;
    if (std::min(v0.y, std::min(v1.y, v2.y)) > h || std::max(v0.y, std::max(v1.y, v2.y)) < -h) return false;
    if (std::min(v0.z, std::min(v1.z, v2.z)) > h || std::max(v0.z, std::max(v1.z, v2.z)) < -h) return false;
    const Vec3 e0 = v1 - v0, e1 = v2 - v1, e2 = v0 - v2;
    const Vec3 m = Cross(e0, e1);
    const float o = -Dot(m, v0);
    const Vec3 cmin{m.x > 0 ? -h : h, m.y > 0 ? -h : h, m.z > 0 ? -h : h};
    if (Dot(m, cmin) + o > 0.0f) return false;
    if (-Dot(m, cmin) + o < 0.0f) return false;
    // Axis x cross e = (0, -e.z, e.y): p = -e.z vy + e.y vz.
    auto px = [](const Vec3& e, const Vec3& p) { return -e.z * p.y + e.y * p.z; };
    auto py = [](const Vec3& e, const Vec3& p) { return e.z * p.x - e.x * p.z; };
    auto pz = [](const Vec3& e, const Vec3& p) { return -e.y * p.x + e.x * p.y; };
    const Vec3 edges[3] = {e0, e1, e2};
    // For edge k (from vertex k to k + 1) vertices k and k + 1 project alike;
    // the third vertex is k + 2.
    const Vec3* first[3] = {&v0, &v1, &v2};
    const Vec3* third[3] = {&v2, &v0, &v1};
    for (int k = 0; k < 3; ++k) {
        const Vec3& e = edges[k];
        const float ax = std::fabs(e.x), ay = std::fabs(e.y), az = std::fabs(e.z);
        if (Outside(px(e, *first[k]), px(e, *third[k]), h * (az + ay))) return false;
        if (Outside(py(e, *first[k]), py(e, *third[k]), h * (az + ax))) return false;
        if (Outside(pz(e, *first[k]), pz(e, *third[k]), h * (ay + ax))) return false;
    }
    return true;
}

inline Vec3 VertexPos(const RtVertex& v) { return {v.x, v.y, v.z}; }

struct RayConsts {
    float org[3], dir[3];
#if defined(__SSE2__)
    __m128 ox, oy, oz, dx, dy, dz;
#endif
    explicit RayConsts(const Ray& r)
        : org{r.origin.x, r.origin.y, r.origin.z}, dir{r.dir.x, r.dir.y, r.dir.z}
    {
#if defined(__SSE2__)
        ox = _mm_set1_ps(org[0]);
        oy = _mm_set1_ps(org[1]);
        oz = _mm_set1_ps(org[2]);
        dx = _mm_set1_ps(dir[0]);
        dy = _mm_set1_ps(dir[1]);
        dz = _mm_set1_ps(dir[2]);
#endif
    }
};

// The library's ray/triangle test on the lanes of a pack, each lane with
// the same operations in the same order as the one-triangle form:
//   den = N.D (miss when |den| < FLT_EPSILON); t = (d - N.O) / den, kept only
//   when kMinT < t < best; P = O + t D; (dx, dy) = P on the projection axes
//   minus the first vertex; u = a dx + b dy, v = c dx + e dy; a hit when
//   u >= 0, v >= 0 and u + v <= 1.
// Returns the mask of lanes that hit, with t, u, v and P per lane.
struct LaneHits {
    alignas(16) float t[4], u[4], v[4], px[4], py[4], pz[4];
};

#if defined(__SSE2__)
template <bool kInclusive>
inline int TestPack(const TriPack& p, const RayConsts& r, float best, LaneHits& out)
{
    const __m128 nx = _mm_load_ps(p.nx), ny = _mm_load_ps(p.ny), nz = _mm_load_ps(p.nz);
    const __m128 den = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, r.dx), _mm_mul_ps(ny, r.dy)), _mm_mul_ps(nz, r.dz));
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    __m128 ok = _mm_cmpnlt_ps(_mm_and_ps(den, absMask), _mm_set1_ps(kFltEpsilon));
    const __m128 no = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, r.ox), _mm_mul_ps(ny, r.oy)), _mm_mul_ps(nz, r.oz));
    const __m128 t = _mm_div_ps(_mm_sub_ps(_mm_load_ps(p.d), no), den);
    ok = _mm_and_ps(ok, _mm_and_ps(_mm_cmpgt_ps(t, _mm_set1_ps(kMinT)), kInclusive ? _mm_cmple_ps(t, _mm_set1_ps(best)) : _mm_cmplt_ps(t, _mm_set1_ps(best))));
    if (_mm_movemask_ps(ok) == 0) return 0;
    const __m128 px = _mm_add_ps(r.ox, _mm_mul_ps(t, r.dx));
    const __m128 py = _mm_add_ps(r.oy, _mm_mul_ps(t, r.dy));
    const __m128 pz = _mm_add_ps(r.oz, _mm_mul_ps(t, r.dz));
    // Axis code 1 projects onto (x, y), 2 onto (y, z), 3 onto (z, x).
    const __m128i code = _mm_srli_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(p.index)), kPackAxisShift);
    const __m128 k1 = _mm_castsi128_ps(_mm_cmpeq_epi32(code, _mm_set1_epi32(1)));
    const __m128 k2 = _mm_castsi128_ps(_mm_cmpeq_epi32(code, _mm_set1_epi32(2)));
    const __m128 k3 = _mm_castsi128_ps(_mm_cmpeq_epi32(code, _mm_set1_epi32(3)));
    const __m128 first = _mm_or_ps(_mm_or_ps(_mm_and_ps(k1, px), _mm_and_ps(k2, py)), _mm_and_ps(k3, pz));
    const __m128 second = _mm_or_ps(_mm_or_ps(_mm_and_ps(k1, py), _mm_and_ps(k2, pz)), _mm_and_ps(k3, px));
    const __m128 ddx = _mm_sub_ps(first, _mm_load_ps(p.p0));
    const __m128 ddy = _mm_sub_ps(second, _mm_load_ps(p.p1));
    const __m128 u = _mm_add_ps(_mm_mul_ps(_mm_load_ps(p.a), ddx), _mm_mul_ps(_mm_load_ps(p.b), ddy));
    const __m128 v = _mm_add_ps(_mm_mul_ps(_mm_load_ps(p.c), ddx), _mm_mul_ps(_mm_load_ps(p.e), ddy));
    const __m128 zero = _mm_setzero_ps();
    ok = _mm_and_ps(ok, _mm_and_ps(_mm_cmpge_ps(u, zero), _mm_cmpge_ps(v, zero)));
    ok = _mm_and_ps(ok, _mm_cmple_ps(_mm_add_ps(u, v), _mm_set1_ps(1.0f)));
    const int mask = _mm_movemask_ps(ok);
    if (mask) {
        _mm_store_ps(out.t, t);
        _mm_store_ps(out.u, u);
        _mm_store_ps(out.v, v);
        _mm_store_ps(out.px, px);
        _mm_store_ps(out.py, py);
        _mm_store_ps(out.pz, pz);
    }
    return mask;
}
#else
template <bool kInclusive>
inline int TestPack(const TriPack& p, const RayConsts& r, float best, LaneHits& out)
{
    int mask = 0;
    for (int l = 0; l < 4; ++l) {
        float den = p.nx[l] * r.dir[0] + p.ny[l] * r.dir[1] + p.nz[l] * r.dir[2];
        if (std::fabs(den) < kFltEpsilon) continue;
        float t = (p.d[l] - (p.nx[l] * r.org[0] + p.ny[l] * r.org[1] + p.nz[l] * r.org[2])) / den;
        if (!(t > kMinT && (kInclusive ? t <= best : t < best))) continue;
        float q[3] = {r.org[0] + t * r.dir[0], r.org[1] + t * r.dir[1], r.org[2] + t * r.dir[2]};
        static const int axes[4][2] = {{0, 1}, {0, 1}, {1, 2}, {2, 0}};
        const uint32_t code = p.index[l] >> kPackAxisShift;
        const int i0 = axes[code][0], i1 = axes[code][1];
        float dx = q[i0] - p.p0[l], dy = q[i1] - p.p1[l];
        float u = p.a[l] * dx + p.b[l] * dy;
        float v = p.c[l] * dx + p.e[l] * dy;
        if (!(u >= 0.0f && v >= 0.0f && u + v <= 1.0f)) continue;
        out.t[l] = t;
        out.u[l] = u;
        out.v[l] = v;
        out.px[l] = q[0];
        out.py[l] = q[1];
        out.pz[l] = q[2];
        mask |= 1 << l;
    }
    return mask;
}
#endif

// Tests a leaf; the nearest hit wins, and of hits at the same distance the
// triangle made first, whatever order the cells are visited in.
inline bool TestLeaf(const TriPack* packs, uint32_t count, const RayConsts& r, Hit& hit, float& best, bool found)
{
    bool any = false;
    LaneHits lanes;
    for (uint32_t i = 0, n = (count + 3) / 4; i < n; ++i) {
        int mask = TestPack<true>(packs[i], r, best, lanes);
        for (int l = 0; mask; ++l, mask >>= 1) {
            if (!(mask & 1)) continue;
            const float t = lanes.t[l];
            const uint32_t index = packs[i].index[l] & kPackIndexMask;
            if (!(t < best || (found && t == best && index < hit.index))) continue;
            best = t;
            hit.t = t;
            hit.index = index;
            hit.point = {lanes.px[l], lanes.py[l], lanes.pz[l]};
            hit.u = lanes.u[l];
            hit.v = lanes.v[l];
            found = any = true;
        }
    }
    return any;
}

inline bool AnyInLeaf(const TriPack* packs, uint32_t count, const RayConsts& r, float tmax)
{
    LaneHits lanes;
    for (uint32_t i = 0, n = (count + 3) / 4; i < n; ++i)
        if (TestPack<false>(packs[i], r, tmax, lanes)) return true;
    return false;
}

}  // namespace

namespace lumisect {

bool SetUpTriangle(RtTriangle* t)
{
    Vec3 v0 = VertexPos(t->v[0]), v1 = VertexPos(t->v[1]), v2 = VertexPos(t->v[2]);
    Vec3 e1 = v1 - v0, e2 = v2 - v0;
    Vec3 n = Normalized(Cross(e1, e2));
    if (!(std::fabs(n.x) >= kFltEpsilon || std::fabs(n.y) >= kFltEpsilon || std::fabs(n.z) >= kFltEpsilon))
        return false;
    float cz = e1.x * e2.y - e2.x * e1.y;
    float cx = e1.y * e2.z - e2.y * e1.z;
    float cy = e1.z * e2.x - e2.z * e1.x;
    unsigned k;
    float a, b, c, e;
    if (std::fabs(cz) > std::fabs(cx) && std::fabs(cz) > std::fabs(cy)) {
        k = 1;
        a = e2.y / cz; b = -e2.x / cz; c = -e1.y / cz; e = e1.x / cz;
    } else if (std::fabs(cx) > std::fabs(cy)) {
        k = 2;
        a = e2.z / cx; b = -e2.y / cx; c = -e1.z / cx; e = e1.y / cx;
    } else if (std::fabs(cy) > 0.0f) {
        k = 3;
        a = e2.x / cy; b = -e2.z / cy; c = -e1.x / cy; e = e1.z / cy;
    } else {
        return false;  // only reachable with non-finite input
    }
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) || !std::isfinite(e)) return false;
    t->normal[0] = n.x; t->normal[1] = n.y; t->normal[2] = n.z;
    t->edge1[0] = e1.x; t->edge1[1] = e1.y; t->edge1[2] = e1.z;
    t->edge2[0] = e2.x; t->edge2[1] = e2.y; t->edge2[2] = e2.z;
    t->dist = Dot(n, v0);
    t->axis = k;
    t->inv[0] = a; t->inv[1] = b; t->inv[2] = c; t->inv[3] = e;
    return true;
}

void PackBuffer::Resize(size_t n)
{
    if (n <= capacity_) {
        size_ = n;
        return;
    }
    Free();
    if (n > SIZE_MAX / sizeof(TriPack)) throw std::bad_alloc();
    // Plain pages: asking for huge ones made the first compile in a process
    // wait for the kernel to gather free memory into 2 MB runs, which cost
    // more than the walk gained from fewer page-table misses.
    const size_t bytes = n * sizeof(TriPack);
    void* p = nullptr;
    if (posix_memalign(&p, alignof(TriPack), bytes) != 0 || !p) throw std::bad_alloc();
    data_ = static_cast<TriPack*>(p);
    capacity_ = n;
    size_ = n;
}

void PackBuffer::Free()
{
    std::free(data_);
    data_ = nullptr;
    size_ = capacity_ = 0;
}

void Octree::Release(bool keepMemory)
{
    nodes.clear();
    wide.clear();
    leafPacks.Clear();
    tris.clear();
    boxes_.clear();
    leafRefs_.clear();
    lists_.clear();
    verts_.clear();
    if (!keepMemory) {
        nodes.shrink_to_fit();
        wide.shrink_to_fit();
        leafPacks.Free();
        tris.shrink_to_fit();
        boxes_.shrink_to_fit();
        leafRefs_.shrink_to_fit();
        lists_.shrink_to_fit();
        verts_.shrink_to_fit();
        masks_.shrink_to_fit();
    }
}

bool Octree::Build()
{
    // A pack keeps a triangle's number in 30 bits.
    if (tris.size() > kPackIndexMask) throw std::bad_alloc();
    Box box{{FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}};
    boxes_.resize(tris.size());
    verts_.resize(tris.size());
    for (size_t i = 0; i < tris.size(); ++i) {
        Box& b = boxes_[i];
        const RtVertex* v = tris[i]->v;
        for (int k = 0; k < 3; ++k) verts_[i].v[k] = VertexPos(v[k]);
        const float p[3][3] = {{v[0].x, v[0].y, v[0].z}, {v[1].x, v[1].y, v[1].z}, {v[2].x, v[2].y, v[2].z}};
        for (int a = 0; a < 3; ++a) {
            b.lo[a] = std::min(p[0][a], std::min(p[1][a], p[2][a]));
            b.hi[a] = std::max(p[0][a], std::max(p[1][a], p[2][a]));
            box.lo[a] = std::min(box.lo[a], b.lo[a]);
            box.hi[a] = std::max(box.hi[a], b.hi[a]);
        }
    }
    Node root{};
    float half = 0.0f;
    float centre[3];
    for (int a = 0; a < 3; ++a) {
        centre[a] = (box.lo[a] + box.hi[a]) / 2.0f;
        half = std::max(half, (box.hi[a] - box.lo[a]) / 2.0f);
    }
    root.cx = centre[0];
    root.cy = centre[1];
    root.cz = centre[2];
    root.h = half;
    nodes.reserve(tris.size() + 64);  // inner nodes come in eights; about one node per triangle
    nodes.push_back(root);
    leafRefs_.reserve(tris.size() * 4);
    // The lists of the cells being split, stacked: a cell's children's
    // lists follow its own and are dropped once the children are done.
    lists_.clear();
    lists_.reserve(tris.size() * 3);
    lists_.resize(tris.size());
    for (uint32_t i = 0; i < tris.size(); ++i) lists_[i] = i;
    bool ok = Subdivide(0, 0, static_cast<uint32_t>(tris.size()), 1);
    if (ok) {
        Pack();
        BoundNodes(box);
        Widen();
    }
    boxes_.clear();
    leafRefs_.clear();
    lists_.clear();
    verts_.clear();
    return ok;
}

// Turns the leaf lists into packs of four; a leaf's last pack is padded with
// triangles that no ray can hit (zero normal).
void Octree::Pack()
{
    size_t packs = 0;
    for (const Node& n : nodes)
        if (!IsInner(n)) packs += (n.count + 3) / 4;
    leafPacks.Resize(packs);
    uint32_t next = 0;
    for (Node& n : nodes) {
        if (IsInner(n)) continue;
        const uint32_t* refs = &leafRefs_[n.first];
        n.first = next;
        for (int a = 0; a < 3; ++a) {
            n.lo[a] = FLT_MAX;
            n.hi[a] = -FLT_MAX;
        }
        for (uint32_t i = 0; i < n.count; ++i) {
            const Box& b = boxes_[refs[i]];
            for (int a = 0; a < 3; ++a) {
                n.lo[a] = std::min(n.lo[a], b.lo[a]);
                n.hi[a] = std::max(n.hi[a], b.hi[a]);
            }
        }
        // Only the part inside the cell: a hit outside it lies in another
        // cell that holds the same triangle, and is found there.
        const float c[3] = {n.cx, n.cy, n.cz};
        for (int a = 0; a < 3; ++a) {
            n.lo[a] = std::max(n.lo[a], c[a] - n.h);
            n.hi[a] = std::min(n.hi[a], c[a] + n.h);
        }
        const uint32_t padded = (n.count + 3) / 4 * 4;
        for (uint32_t i = 0; i < padded; ++i) {
            TriPack& p = leafPacks[next + i / 4];
            const unsigned l = i % 4;
            if (i >= n.count) {
                p.nx[l] = p.ny[l] = p.nz[l] = p.d[l] = 0.0f;
                p.a[l] = p.b[l] = p.c[l] = p.e[l] = p.p0[l] = p.p1[l] = 0.0f;
                p.index[l] = 1u << kPackAxisShift;
                continue;
            }
            const RtTriangle* t = tris[refs[i]];
            p.nx[l] = t->normal[0];
            p.ny[l] = t->normal[1];
            p.nz[l] = t->normal[2];
            p.d[l] = t->dist;
            p.a[l] = t->inv[0];
            p.b[l] = t->inv[1];
            p.c[l] = t->inv[2];
            p.e[l] = t->inv[3];
            const float v0[3] = {t->v[0].x, t->v[0].y, t->v[0].z};
            static const uint8_t axes[4][2] = {{0, 1}, {0, 1}, {1, 2}, {2, 0}};
            p.p0[l] = v0[axes[t->axis][0]];
            p.p1[l] = v0[axes[t->axis][1]];
            p.index[l] = refs[i] | (t->axis << kPackAxisShift);
        }
        next += padded / 4;
    }
}

// Gives every inner node the union of its children's boxes (children come
// after their parent), then widens all of them by one margin. A hit point is
// computed as origin + t direction and accepted by its projection, so it
// lies within a few units in the last place of the scene's coordinates from
// its triangle; the margin is far wider than that.
void Octree::BoundNodes(const Box& scene)
{
    float extent = 0.0f;
    for (int a = 0; a < 3; ++a) extent = std::max(extent, std::max(std::fabs(scene.lo[a]), std::fabs(scene.hi[a])));
    const float margin = extent * 1e-5f + 1e-6f;
    for (size_t i = nodes.size(); i-- > 0;) {
        Node& n = nodes[i];
        if (!IsInner(n)) continue;
        for (int a = 0; a < 3; ++a) {
            n.lo[a] = FLT_MAX;
            n.hi[a] = -FLT_MAX;
        }
        for (unsigned m = n.count & 0xFFu; m; m &= m - 1) {
            const Node& c = nodes[n.first + __builtin_ctz(m)];
            for (int a = 0; a < 3; ++a) {
                n.lo[a] = std::min(n.lo[a], c.lo[a]);
                n.hi[a] = std::max(n.hi[a], c.hi[a]);
            }
        }
    }
    for (Node& n : nodes) {
        if (n.lo[0] > n.hi[0]) continue;  // an empty leaf keeps its empty box
        for (int a = 0; a < 3; ++a) {
            n.lo[a] -= margin;
            n.hi[a] += margin;
        }
    }
}

bool Octree::Subdivide(uint32_t index, size_t off, uint32_t count, unsigned level)
{
    if (count <= kLeafLimit || level + 1 > kMaxLevel) {
        // Leaves first point into the reference list; Pack() repoints them.
        nodes[index].first = static_cast<uint32_t>(leafRefs_.size());
        nodes[index].count = count;
        leafRefs_.insert(leafRefs_.end(), lists_.begin() + static_cast<ptrdiff_t>(off),
                         lists_.begin() + static_cast<ptrdiff_t>(off + count));
        return true;
    }
    if (progress) {
        ++done;
        stats.progress = expected ? done * 100u / expected : 100u;
        if (progress(user) == 0) return false;
    }
    const Node parent = nodes[index];
    const float h = parent.h / 2.0f;
    const float ch = h + kEpsilon;
    const uint32_t base = static_cast<uint32_t>(nodes.size());
    nodes[index].first = base;
    nodes[index].count = kInner;
    // Child centres on each axis: [0] the low side, [1] the high side.
    const float pc[3] = {parent.cx, parent.cy, parent.cz};
    float cc[3][2];
    for (int a = 0; a < 3; ++a) {
        cc[a][0] = pc[a] - h;
        cc[a][1] = pc[a] + h;
    }
    for (int i = 0; i < 8; ++i) {
        Node child{};
        child.cx = cc[0][i & 1];
        child.cy = cc[1][(i >> 1) & 1];
        child.cz = cc[2][(i >> 2) & 1];
        child.h = ch;
        nodes.push_back(child);
    }
    // One byte per triangle: the children it overlaps. The box decides most
    // cases; the exact test runs only for a child that holds part of the box.
    if (masks_.size() < count) masks_.resize(count);
    uint32_t counts[8] = {0};
    const uint32_t* list = &lists_[off];
    // The children on each side of a split plane, as masks of child numbers.
    static const uint8_t kSides[3][4] = {{0x00, 0x55, 0xAA, 0xFF}, {0x00, 0x33, 0xCC, 0xFF}, {0x00, 0x0F, 0xF0, 0xFF}};
    for (uint32_t k = 0; k < count; ++k) {
        const Box& bb = boxes_[list[k]];
        unsigned touch = 0xFF, inside = 0xFF;
        for (int a = 0; a < 3; ++a) {
            unsigned t = 0, in = 0;
            for (int side = 0; side < 2; ++side) {
                const float lo = bb.lo[a] - cc[a][side], hi = bb.hi[a] - cc[a][side];
                if (lo > ch || hi < -ch) continue;
                t |= 1u << side;
                if (!(lo < -ch || hi > ch)) in |= 1u << side;
            }
            touch &= kSides[a][t];
            inside &= kSides[a][in];
        }
        unsigned mask = inside;
        for (unsigned partial = touch & ~inside; partial; partial &= partial - 1) {
            const int i = __builtin_ctz(partial);
            const Vec3 c{cc[0][i & 1], cc[1][(i >> 1) & 1], cc[2][(i >> 2) & 1]};
            const Vec3* tv = verts_[list[k]].v;
            const Vec3 rel[3] = {tv[0] - c, tv[1] - c, tv[2] - c};
            // A corner inside the cube settles it without the full test.
            auto in = [ch](const Vec3& q) { return std::fabs(q.x) <= ch && std::fabs(q.y) <= ch && std::fabs(q.z) <= ch; };
            if (in(rel[0]) || in(rel[1]) || in(rel[2]) || TriangleOverlapsCube(rel, ch)) mask |= 1u << i;
        }
        masks_[k] = static_cast<uint8_t>(mask);
        for (unsigned m = mask; m; m &= m - 1) ++counts[__builtin_ctz(m)];
    }
    // The children's lists, one after another past the end of the stack.
    const size_t top = lists_.size();
    size_t at[8];
    size_t total = 0;
    for (int i = 0; i < 8; ++i) {
        at[i] = top + total;
        total += counts[i];
    }
    lists_.resize(top + total);
    {
        size_t fill[8];
        std::copy(at, at + 8, fill);
        uint32_t* out = lists_.data();
        const uint32_t* in = lists_.data() + off;
        for (uint32_t k = 0; k < count; ++k)
            for (unsigned m = masks_[k]; m; m &= m - 1) out[fill[__builtin_ctz(m)]++] = in[k];
    }
    uint32_t occupied = 0;
    for (int i = 0; i < 8; ++i)
        if (counts[i]) occupied |= 1u << i;
    nodes[index].count = kInner | occupied;
    for (int i = 0; i < 8; ++i) {
        if (!Subdivide(base + i, at[i], counts[i], level + 1)) return false;
        lists_.resize(top + total);
    }
    lists_.resize(top);
    return true;
}

// Makes the walk's entries from the root down, depth first.
void Octree::Widen()
{
    wide.clear();
    wide.reserve(nodes.size() / 8 + 1);
    if (IsInner(nodes[0])) WidenCell(0);
}

// The entry for inner cell `node`; returns its index. Its children that
// hold triangles are listed, and an inner child is replaced by its own
// children while the entry has room, largest first.
uint32_t Octree::WidenCell(uint32_t node)
{
    uint32_t cells[kWide];
    unsigned n = 0;
    auto add = [&](const Node& parent) {
        for (unsigned j = 0; j < 8; ++j) {
            const uint32_t c = parent.first + j;
            if (!(parent.count & (1u << j)) || (!IsInner(nodes[c]) && nodes[c].count == 0)) continue;
            cells[n++] = c;
        }
    };
    add(nodes[node]);
    for (;;) {
        // The inner child with the most children that still fits.
        unsigned pick = kWide;
        unsigned pickKids = 0;
        for (unsigned i = 0; i < n; ++i) {
            const Node& c = nodes[cells[i]];
            if (!IsInner(c)) continue;
            const unsigned kids = static_cast<unsigned>(__builtin_popcount(c.count & 0xFFu));
            if (n - 1 + kids <= kWide && kids > pickKids) {
                pick = i;
                pickKids = kids;
            }
        }
        if (pick == kWide) break;
        const Node& c = nodes[cells[pick]];
        cells[pick] = cells[--n];
        add(c);
    }
    const uint32_t index = static_cast<uint32_t>(wide.size());
    wide.emplace_back();
    {
        WideNode& w = wide[index];
        for (unsigned k = 0; k < kWide; ++k) {
            const bool used = k < n;
            WideNode::Group& g = w.g[k / 4];
            const unsigned l = k % 4;
            for (int a = 0; a < 3; ++a) {
                g.lo[a][l] = used ? nodes[cells[k]].lo[a] : std::numeric_limits<float>::quiet_NaN();
                g.hi[a][l] = used ? nodes[cells[k]].hi[a] : std::numeric_limits<float>::quiet_NaN();
            }
            g.child[l] = used ? nodes[cells[k]].first : 0;
            g.count[l] = used ? (IsInner(nodes[cells[k]]) ? kInner : nodes[cells[k]].count) : 0;
        }
    }
    for (unsigned k = 0; k < n; ++k)
        if (IsInner(nodes[cells[k]])) {
            const uint32_t child = WidenCell(cells[k]);
            wide[index].g[k / 4].child[k % 4] = child;
        }
    return index;
}

namespace {

struct Entry {
    uint32_t child;
    uint32_t count;
    float t0;
};

// The ray as the box tests want it: for each axis the side of a box it
// enters by (low when it heads up the axis) and the inverse direction.
struct BoxRay {
    int nearSide[3];
    float org[3], inv[3];
#if defined(__SSE2__)
    __m128 o[3], i[3];
#endif
    explicit BoxRay(const Ray& r)
    {
        const float d[3] = {r.dir.x, r.dir.y, r.dir.z};
        org[0] = r.origin.x;
        org[1] = r.origin.y;
        org[2] = r.origin.z;
        for (int a = 0; a < 3; ++a) {
            float v = d[a];
            if (std::fabs(v) < 1e-30f) v = std::copysign(1e-30f, v);
            inv[a] = 1.0f / v;
            nearSide[a] = inv[a] >= 0.0f ? 0 : 1;
#if defined(__SSE2__)
            o[a] = _mm_set1_ps(org[a]);
            i[a] = _mm_set1_ps(inv[a]);
#endif
        }
    }
};

constexpr float kSlack = 1e-5f;

// The children of a wide node the ray may meet with kMinT < t <= tmax, in
// out[] (nearest first when asked: an any-hit query mostly walks to the end
// anyway, and the order costs more than it saves); returns how many.
template <bool kNearestFirst>
__attribute__((always_inline)) inline int MetChildren(const WideNode& w, const BoxRay& r, float tmax, Entry out[kWide])
{
    float t0s[kWide];
    uint32_t mask = 0;
#if defined(__SSE2__)
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 slack = _mm_set1_ps(kSlack);
    const __m128 minT = _mm_set1_ps(kMinT), maxT = _mm_set1_ps(tmax);
    for (unsigned o = 0; o < kWide && w.g[o / 4].count[0] != 0; o += 4) {
        const WideNode::Group& g = w.g[o / 4];
        // Starting from [kMinT, tmax], one comparison at the end decides.
        // An unused cell's box is NaN, which carries through max and min
        // and fails the comparison.
        __m128 t0 = minT, t1 = maxT;
        for (int a = 0; a < 3; ++a) {
            const float* nearPlane = r.nearSide[a] ? g.hi[a] : g.lo[a];
            const float* farPlane = r.nearSide[a] ? g.lo[a] : g.hi[a];
            const __m128 tn = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(nearPlane), r.o[a]), r.i[a]);
            const __m128 tf = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(farPlane), r.o[a]), r.i[a]);
            t0 = _mm_max_ps(t0, tn);
            t1 = _mm_min_ps(t1, tf);
        }
        t0 = _mm_sub_ps(t0, _mm_mul_ps(_mm_and_ps(t0, absMask), slack));
        t1 = _mm_add_ps(t1, _mm_mul_ps(_mm_and_ps(t1, absMask), slack));
        mask |= static_cast<uint32_t>(_mm_movemask_ps(_mm_cmple_ps(t0, t1))) << o;
        _mm_storeu_ps(t0s + o, t0);
    }
#else
    for (unsigned k = 0; k < kWide; ++k) {
        const WideNode::Group& g = w.g[k / 4];
        const unsigned l = k % 4;
        if (g.count[l] == 0) continue;
        float t0 = kMinT, t1 = tmax;
        for (int a = 0; a < 3; ++a) {
            const float nearPlane = r.nearSide[a] ? g.hi[a][l] : g.lo[a][l];
            const float farPlane = r.nearSide[a] ? g.lo[a][l] : g.hi[a][l];
            const float tn = (nearPlane - r.org[a]) * r.inv[a];
            const float tf = (farPlane - r.org[a]) * r.inv[a];
            t0 = tn > t0 ? tn : t0;
            t1 = tf < t1 ? tf : t1;
        }
        t0 -= std::fabs(t0) * kSlack;
        t1 += std::fabs(t1) * kSlack;
        if (t0 <= t1) mask |= 1u << k;
        t0s[k] = t0;
    }
#endif
    int n = 0;
    for (; mask; mask &= mask - 1) {
        const int k = __builtin_ctz(mask);
        Entry e{w.g[k / 4].child[k % 4], w.g[k / 4].count[k % 4], t0s[k]};
        int j = n++;
        while (kNearestFirst && j > 0 && out[j - 1].t0 > e.t0) {
            out[j] = out[j - 1];
            --j;
        }
        out[j] = e;
    }
    return n;
}

// The root's own box, for a tree that is a single leaf.
inline bool MeetsRoot(const Node& n, const BoxRay& r, float tmax, float& t0)
{
    float a0 = kMinT, a1 = FLT_MAX;
    for (int a = 0; a < 3; ++a) {
        const float tn = ((r.nearSide[a] ? n.hi[a] : n.lo[a]) - r.org[a]) * r.inv[a];
        const float tf = ((r.nearSide[a] ? n.lo[a] : n.hi[a]) - r.org[a]) * r.inv[a];
        a0 = tn > a0 ? tn : a0;
        a1 = tf < a1 ? tf : a1;
    }
    a0 -= std::fabs(a0) * kSlack;
    a1 += std::fabs(a1) * kSlack;
    t0 = a0;
    return a0 <= a1 && a0 <= tmax && a1 >= kMinT;
}

constexpr int kStack = kWide * kMaxLevel + 8;

// Asks for the memory of every cell the ray meets at once, so their cache
// misses overlap instead of each one stalling the walk when it is reached:
// an entry's first group, or the first lines of a leaf's packs.
inline void Prefetch(const Entry* kids, int n, const WideNode* wide, const TriPack* packs)
{
    for (int i = 0; i < n; ++i) {
        if (kids[i].count == kInner) {
            const char* p = reinterpret_cast<const char*>(&wide[kids[i].child]);
            __builtin_prefetch(p);
            __builtin_prefetch(p + 64);
        } else {
            const char* p = reinterpret_cast<const char*>(&packs[kids[i].child]);
            const size_t bytes = std::min<size_t>((kids[i].count + 3) / 4 * sizeof(TriPack), 384);
            for (size_t o = 0; o < bytes; o += 64) __builtin_prefetch(p + o);
        }
    }
}

}  // namespace

Hit Octree::Nearest(const Ray& ray, float tmax) const
{
    Hit hit{FLT_MAX, nullptr, {0, 0, 0}, 0, 0, 0};
    if (Empty()) return hit;
    const RayConsts rc(ray);
    const BoxRay br(ray);
    float best = tmax;
    bool found = false;
    Entry stack[kStack];
    int top = 0;
    Entry cur{0, kInner, kMinT};
    if (wide.empty() && !MeetsRoot(nodes[0], br, best, cur.t0)) return hit;
    if (wide.empty()) cur = {nodes[0].first, nodes[0].count, cur.t0};
    for (;;) {
        if (cur.count == kInner) {
            // The nearest child met goes on at once, the others wait.
            Entry kids[kWide];
            const int k = MetChildren<true>(wide[cur.child], br, best, kids);
            if (k > 0) {
                Prefetch(kids, k, wide.data(), &leafPacks[0]);
                for (int i = k - 1; i > 0; --i) stack[top++] = kids[i];
                cur = kids[0];
                continue;
            }
        } else {
            if (TestLeaf(&leafPacks[cur.child], cur.count, rc, hit, best, found)) {
                found = true;
                // The answer names the triangle through this table: its line
                // arrives while the walk finishes.
                __builtin_prefetch(&tris[hit.index]);
            }
        }
        // Only a cell whose box starts after the best hit can be dropped: a
        // hit at the same distance may still come from an earlier triangle.
        do {
            if (top == 0) goto done;
            cur = stack[--top];
        } while (cur.t0 > best);
    }
done:
    if (found) hit.tri = tris[hit.index];
    else hit.t = FLT_MAX;
    return hit;
}

bool Octree::Occluded(const Ray& ray, float tmax) const
{
    if (Empty()) return false;
    const RayConsts rc(ray);
    const BoxRay br(ray);
    Entry stack[kStack];
    int top = 0;
    Entry cur{0, kInner, kMinT};
    if (wide.empty() && !MeetsRoot(nodes[0], br, tmax, cur.t0)) return false;
    if (wide.empty()) cur = {nodes[0].first, nodes[0].count, cur.t0};
    for (;;) {
        if (cur.count == kInner) {
            Entry kids[kWide];
            const int k = MetChildren<false>(wide[cur.child], br, tmax, kids);
            if (k > 0) {
                Prefetch(kids, k, wide.data(), &leafPacks[0]);
                for (int i = k - 1; i > 0; --i) stack[top++] = kids[i];
                cur = kids[0];
                continue;
            }
        } else if (AnyInLeaf(&leafPacks[cur.child], cur.count, rc, tmax)) {
            return true;
        }
        if (top == 0) return false;
        cur = stack[--top];
    }
}

}  // namespace lumisect

extern "C" int rtCompile(RtContext* ctx, RtProgressFunc progress, void* user)
{
    if (Busy(ctx)) return 0;
    ctx->state |= RT_COMPILING;
    ctx->state &= ~RT_COMPILED;
    for (unsigned i = 0; i < ctx->lightCount; ++i) {
        RtLight& l = ctx->lights[i];
        if (!(l.flags & RT_ATTENUATION)) continue;
        bool usable = !(l.flags & RT_DIRECTIONAL) && l.range >= kFltEpsilon && l.constant >= 0.0f &&
                      l.linear >= 0.0f && l.quadratic >= 0.0f &&
                      (l.constant >= kFltEpsilon || l.linear >= kFltEpsilon || l.quadratic >= kFltEpsilon);
        if (!usable) l.flags &= ~RT_ATTENUATION;
    }
    Octree& oct = ctx->octree;
    oct.Release(true);
    oct.stats = {0, 0};
    oct.progress = progress;
    oct.user = user;
    bool ok = false;
    try {
        if (ctx->model.triNum == 0) {
            oct.nodes.push_back(Node{0, 0, 0, 0, 0, 0, {0, 0, 0}, {0, 0, 0}});
            ok = true;
        } else {
            oct.tris.reserve(ctx->model.triNum);
            for (const FaceGroup& g : ctx->groups)
                for (unsigned f = 0; f < g.count; ++f) {
                    RtFace& face = g.faces[f];
                    for (unsigned b = 0; b < face.blockNum; ++b)
                        for (unsigned t = 0; t < face.blocks[b].count; ++t) {
                            RtTriangle* tri = &face.blocks[b].tris[t];
                            if (SetUpTriangle(tri)) oct.tris.push_back(tri);
                        }
                }
            oct.stats.triCompiled = static_cast<unsigned>(oct.tris.size());
            if (!oct.tris.empty()) {
                if (progress) {
                    unsigned expected = 1;
                    unsigned b = (oct.stats.triCompiled + 15u) / 16u;
                    for (;;) {
                        expected += b;
                        if (b <= 7) break;
                        b /= 8;
                    }
                    oct.expected = expected;
                    oct.done = 1;
                }
                ok = oct.Build();
            }
        }
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (ok) {
        oct.stats.progress = 100;
        ctx->state |= RT_COMPILED;
    } else {
        unsigned accepted = oct.stats.triCompiled;
        oct.Release();
        oct.stats.triCompiled = accepted;
    }
    oct.progress = nullptr;
    oct.user = nullptr;
    ctx->state &= ~RT_COMPILING;
    return ok ? 1 : 0;
}

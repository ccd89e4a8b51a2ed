// The packet queries' walk over the hierarchy for processors with AVX2 but
// not AVX-512: a packet of sixteen rays goes as two halves of eight, one
// ray to a lane of a 256-bit register. Included by octree.cpp after
// bvh_walk.h in the AVX2 walk's namespace only.
//
// A half walks the hierarchy once for all its rays: a node's children are
// tested against the eight rays (a lane-mask per child), and a child goes
// on the stack with the lanes that met it. A leaf's triangles are tested
// one at a time against the eight rays, each lane with the operations of
// the one-ray leaf test (TestLeafPack) in the same order, so a lane's hit
// has the same bits as the ray's one-ray answer; the nearest hit wins and
// of equal ones the triangle made first, as there. The box tests are the
// one-ray walk's too (the planes met first chosen by the sign of each
// lane's direction, the slack folded into the inverse), so a lane visits
// every box its ray alone would.
//
// No include guard: it is meant to be included once, in one namespace.

struct PacketHalf {
    __m256 o[3], d[3];
    __m256 iNear[3], iFar[3];
    __m256 sign[3];  // the inverse direction: its sign bit picks the near plane
    __m256 tmax;
};

inline PacketHalf LoadHalf(const RayPacket& p, int first)
{
    PacketHalf h;
    const float* org[3] = {p.ox + first, p.oy + first, p.oz + first};
    const float* dir[3] = {p.dx + first, p.dy + first, p.dz + first};
    for (int a = 0; a < 3; ++a) {
        alignas(32) float inv[8], near[8], far[8];
        for (int k = 0; k < 8; ++k) {
            float v = dir[a][k];
            if (std::fabs(v) < 1e-30f) v = std::copysign(1e-30f, v);
            inv[k] = 1.0f / v;
            near[k] = inv[k] * kSlackBelow;
            far[k] = inv[k] * kSlackAbove;
        }
        h.o[a] = _mm256_loadu_ps(org[a]);
        h.d[a] = _mm256_loadu_ps(dir[a]);
        h.sign[a] = _mm256_load_ps(inv);
        h.iNear[a] = _mm256_load_ps(near);
        h.iFar[a] = _mm256_load_ps(far);
    }
    h.tmax = _mm256_loadu_ps(p.tmax + first);
    return h;
}

// The lanes of `live` whose ray meets child c of w with kMinT < t <= limit
// (limit already widened by the slack), and where each enters it.
__attribute__((always_inline)) inline unsigned MetChildLanes(const BvhNode& w, unsigned c, const PacketHalf& h, __m256 limit, unsigned live,
                                                            __m256& enter)
{
    __m256 t0 = _mm256_set1_ps(kMinT * kSlackBelow), t1 = limit;
    for (int a = 0; a < 3; ++a) {
        const __m256 lo = _mm256_set1_ps(w.lo[a][c]), hi = _mm256_set1_ps(w.hi[a][c]);
        const __m256 nearPlane = _mm256_blendv_ps(lo, hi, h.sign[a]);
        const __m256 farPlane = _mm256_blendv_ps(hi, lo, h.sign[a]);
        // The distances second in max and min, as the one-ray test has them.
        t0 = _mm256_max_ps(t0, _mm256_mul_ps(_mm256_sub_ps(nearPlane, h.o[a]), h.iNear[a]));
        t1 = _mm256_min_ps(t1, _mm256_mul_ps(_mm256_sub_ps(farPlane, h.o[a]), h.iFar[a]));
    }
    enter = t0;
    return static_cast<unsigned>(_mm256_movemask_ps(_mm256_cmp_ps(t0, t1, _CMP_LE_OQ))) & live;
}

// Lane `k` of a triangle pack's fields, in every lane.
struct OneTriangle {
    __m256 nx, ny, nz, d, a, b, c, e, p0, p1;
    uint32_t index;  // with the axis code, as in the pack
};

inline OneTriangle TriangleOfPack(const TriPack& p, int k)
{
    return {_mm256_set1_ps(p.nx[k]), _mm256_set1_ps(p.ny[k]), _mm256_set1_ps(p.nz[k]), _mm256_set1_ps(p.d[k]),
            _mm256_set1_ps(p.a[k]),  _mm256_set1_ps(p.b[k]),  _mm256_set1_ps(p.c[k]),  _mm256_set1_ps(p.e[k]),
            _mm256_set1_ps(p.p0[k]), _mm256_set1_ps(p.p1[k]), p.index[k]};
}

struct LaneBest {
    __m256 t, u, v, px, py, pz;
    __m256i index;
    __m256 found;  // all ones in a lane that has a hit
};

// One triangle against the half's rays: the lanes (of `live`) it hits with
// kMinT < t, t <= best (kInclusive) or t < best, with t, u, v and the point.
template <bool kInclusive>
__attribute__((always_inline)) inline __m256 HitLanes(const OneTriangle& tri, const PacketHalf& h, __m256 best, __m256 live, __m256& t,
                                                     __m256& u, __m256& v, __m256 q[3])
{
    const __m256 den = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(tri.nx, h.d[0]), _mm256_mul_ps(tri.ny, h.d[1])), _mm256_mul_ps(tri.nz, h.d[2]));
    const __m256 absMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    __m256 ok = _mm256_and_ps(live, _mm256_cmp_ps(_mm256_and_ps(den, absMask), _mm256_set1_ps(kFltEpsilon), _CMP_NLT_US));
    const __m256 no = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(tri.nx, h.o[0]), _mm256_mul_ps(tri.ny, h.o[1])), _mm256_mul_ps(tri.nz, h.o[2]));
    t = _mm256_div_ps(_mm256_sub_ps(tri.d, no), den);
    ok = _mm256_and_ps(ok, _mm256_and_ps(_mm256_cmp_ps(t, _mm256_set1_ps(kMinT), _CMP_GT_OQ),
                                         _mm256_cmp_ps(t, best, kInclusive ? _CMP_LE_OQ : _CMP_LT_OQ)));
    if (_mm256_movemask_ps(ok) == 0) return ok;
    q[0] = _mm256_add_ps(h.o[0], _mm256_mul_ps(t, h.d[0]));
    q[1] = _mm256_add_ps(h.o[1], _mm256_mul_ps(t, h.d[1]));
    q[2] = _mm256_add_ps(h.o[2], _mm256_mul_ps(t, h.d[2]));
    // Axis code 1 projects onto (x, y), 2 onto (y, z), 3 onto (z, x).
    const uint32_t code = tri.index >> kPackAxisShift;
    const int i0 = code == 2 ? 1 : code == 3 ? 2 : 0;
    const int i1 = code == 2 ? 2 : code == 3 ? 0 : 1;
    const __m256 ddx = _mm256_sub_ps(q[i0], tri.p0);
    const __m256 ddy = _mm256_sub_ps(q[i1], tri.p1);
    u = _mm256_add_ps(_mm256_mul_ps(tri.a, ddx), _mm256_mul_ps(tri.b, ddy));
    v = _mm256_add_ps(_mm256_mul_ps(tri.c, ddx), _mm256_mul_ps(tri.e, ddy));
    const __m256 zero = _mm256_setzero_ps();
    ok = _mm256_and_ps(ok, _mm256_and_ps(_mm256_cmp_ps(u, zero, _CMP_GE_OQ), _mm256_cmp_ps(v, zero, _CMP_GE_OQ)));
    return _mm256_and_ps(ok, _mm256_cmp_ps(_mm256_add_ps(u, v), _mm256_set1_ps(1.0f), _CMP_LE_OQ));
}

// A leaf's triangles (one or two packs; padding never hits) against the
// lanes of `live`: each lane keeps the nearest hit, and of equal ones the
// triangle made first.
inline void NearestInLeaf(const TriPack* packs, uint32_t count, const PacketHalf& h, unsigned live, LaneBest& best)
{
    const __m256 liveLanes = _mm256_castsi256_ps(
        _mm256_cmpgt_epi32(_mm256_and_si256(_mm256_set1_epi32(static_cast<int>(live)), _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128)),
                           _mm256_setzero_si256()));
    const uint32_t n = count > 4 ? 8 : 4;
    for (uint32_t j = 0; j < n; ++j) {
        const TriPack& p = packs[j / 4];
        const OneTriangle tri = TriangleOfPack(p, static_cast<int>(j % 4));
        __m256 t, u, v, q[3];
        const __m256 ok = HitLanes<true>(tri, h, best.t, liveLanes, t, u, v, q);
        if (_mm256_movemask_ps(ok) == 0) continue;
        const __m256i index = _mm256_set1_epi32(static_cast<int>(tri.index & kPackIndexMask));
        // Nearer, or as near and made earlier than the lane's hit so far.
        const __m256 earlier = _mm256_and_ps(
            _mm256_and_ps(best.found, _mm256_cmp_ps(t, best.t, _CMP_EQ_OQ)), _mm256_castsi256_ps(_mm256_cmpgt_epi32(best.index, index)));
        const __m256 take = _mm256_and_ps(ok, _mm256_or_ps(_mm256_cmp_ps(t, best.t, _CMP_LT_OQ), earlier));
        if (_mm256_movemask_ps(take) == 0) continue;
        best.t = _mm256_blendv_ps(best.t, t, take);
        best.u = _mm256_blendv_ps(best.u, u, take);
        best.v = _mm256_blendv_ps(best.v, v, take);
        best.px = _mm256_blendv_ps(best.px, q[0], take);
        best.py = _mm256_blendv_ps(best.py, q[1], take);
        best.pz = _mm256_blendv_ps(best.pz, q[2], take);
        best.index = _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(best.index), _mm256_castsi256_ps(index), take));
        best.found = _mm256_or_ps(best.found, take);
    }
}

// The lanes of `live` some triangle of the leaf blocks (kMinT < t < tmax).
inline unsigned BlockedInLeaf(const TriPack* packs, uint32_t count, const PacketHalf& h, unsigned live)
{
    const __m256 liveLanes = _mm256_castsi256_ps(
        _mm256_cmpgt_epi32(_mm256_and_si256(_mm256_set1_epi32(static_cast<int>(live)), _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128)),
                           _mm256_setzero_si256()));
    unsigned blocked = 0;
    const uint32_t n = count > 4 ? 8 : 4;
    for (uint32_t j = 0; j < n && blocked != live; ++j) {
        const OneTriangle tri = TriangleOfPack(packs[j / 4], static_cast<int>(j % 4));
        __m256 t, u, v, q[3];
        blocked |= static_cast<unsigned>(_mm256_movemask_ps(HitLanes<false>(tri, h, h.tmax, liveLanes, t, u, v, q)));
    }
    return blocked & live;
}

struct PacketBvhEntry {
    uint32_t child;
    uint32_t count;  // 0 for a node
    unsigned lanes;  // the lanes that met its box
    float t0;        // the nearest of their entry distances
};

// The nearest of the entry distances of the lanes in `lanes`.
inline float NearestEntry(__m256 enter, unsigned lanes)
{
    alignas(32) float e[8];
    _mm256_store_ps(e, enter);
    float m = FLT_MAX;
    for (; lanes; lanes &= lanes - 1) m = std::min(m, e[__builtin_ctz(lanes)]);
    return m;
}

// The lanes of `lanes` whose best so far does not end before `t0`.
inline unsigned LanesStillOpen(__m256 best, float t0, unsigned lanes)
{
    return lanes & static_cast<unsigned>(_mm256_movemask_ps(_mm256_cmp_ps(_mm256_set1_ps(t0), best, _CMP_LE_OQ)));
}

inline void NearestHalf(const Octree& o, const RayPacket& p, int first, unsigned live, Hit* out)
{
    const PacketHalf h = LoadHalf(p, first);
    const BvhNode* nodes = o.bvh.data();
    const TriPack* packs = o.bvhPacks.data();
    LaneBest best{h.tmax, _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(),
                  _mm256_setzero_si256(), _mm256_setzero_ps()};
    PacketBvhEntry stack[kBvhStack];
    int top = 0;
    PacketBvhEntry cur{0, 0, live, kMinT};
    for (;;) {
        if (cur.count == 0) {
            const BvhNode& w = nodes[cur.child];
            const __m256 limit = _mm256_mul_ps(best.t, _mm256_set1_ps(kSlackAbove));
            const int base = top;
            for (unsigned c = 0; c < kBvhWide && w.lo[0][c] == w.lo[0][c]; ++c) {
                __m256 enter;
                const unsigned lanes = MetChildLanes(w, c, h, limit, cur.lanes, enter);
                if (!lanes) continue;
                const PacketBvhEntry e{w.child[c], w.count[c], lanes, NearestEntry(enter, lanes)};
                PrefetchBvh(e.child, e.count, nodes, packs);
                PushFarthestFirst(stack, top, base, e);
            }
        } else {
            NearestInLeaf(packs + cur.child, cur.count, h, cur.lanes, best);
        }
        // A child whose box starts after every one of its lanes' best hits
        // is dropped; only lanes whose hit may still be beaten go on.
        do {
            if (top == 0) goto done;
            cur = stack[--top];
            cur.lanes = LanesStillOpen(best.t, cur.t0, cur.lanes);
        } while (!cur.lanes);
    }
done:
    alignas(32) float t[8], u[8], v[8], px[8], py[8], pz[8];
    alignas(32) uint32_t index[8];
    _mm256_store_ps(t, best.t);
    _mm256_store_ps(u, best.u);
    _mm256_store_ps(v, best.v);
    _mm256_store_ps(px, best.px);
    _mm256_store_ps(py, best.py);
    _mm256_store_ps(pz, best.pz);
    _mm256_store_si256(reinterpret_cast<__m256i*>(index), best.index);
    const unsigned found = static_cast<unsigned>(_mm256_movemask_ps(best.found));
    for (unsigned k = 0; k < 8; ++k) {
        if (!((live >> k) & 1u)) continue;
        Hit& hit = out[first + static_cast<int>(k)];
        if ((found >> k) & 1u) hit = {t[k], o.Triangle(index[k]), {px[k], py[k], pz[k]}, u[k], v[k], index[k]};
        else hit = {FLT_MAX, nullptr, {0, 0, 0}, 0, 0, 0};
    }
}

inline unsigned OccludedHalf(const Octree& o, const RayPacket& p, int first, unsigned live)
{
    const PacketHalf h = LoadHalf(p, first);
    const BvhNode* nodes = o.bvh.data();
    const TriPack* packs = o.bvhPacks.data();
    const __m256 limit = _mm256_mul_ps(h.tmax, _mm256_set1_ps(kSlackAbove));
    PacketBvhEntry stack[kBvhStack];
    int top = 0;
    unsigned open = live;  // lanes not yet known to be blocked
    PacketBvhEntry cur{0, 0, live, kMinT};
    for (;;) {
        if (cur.count == 0) {
            const BvhNode& w = nodes[cur.child];
            for (unsigned c = 0; c < kBvhWide && w.lo[0][c] == w.lo[0][c]; ++c) {
                __m256 enter;
                const unsigned lanes = MetChildLanes(w, c, h, limit, cur.lanes, enter);
                if (!lanes) continue;
                stack[top++] = {w.child[c], w.count[c], lanes, kMinT};
                PrefetchBvh(w.child[c], w.count[c], nodes, packs);
            }
        } else {
            open &= ~BlockedInLeaf(packs + cur.child, cur.count, h, cur.lanes);
            if (!open) break;
        }
        do {
            if (top == 0) goto done;
            cur = stack[--top];
            cur.lanes &= open;
        } while (!cur.lanes);
    }
done:
    return live & ~open;
}

inline void NearestPacketBvh(const Octree& o, const RayPacket& p, Hit* out)
{
    for (int first = 0; first < 16; first += 8)
        if (const unsigned live = (p.active >> first) & 0xFFu) NearestHalf(o, p, first, live, out);
}

inline uint32_t OccludedPacketBvh(const Octree& o, const RayPacket& p)
{
    uint32_t blocked = 0;
    for (int first = 0; first < 16; first += 8)
        if (const unsigned live = (p.active >> first) & 0xFFu) blocked |= OccludedHalf(o, p, first, live) << first;
    return blocked;
}

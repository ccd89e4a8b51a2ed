// The one-ray queries' walk over the hierarchy (see BvhNode). Included by
// octree.cpp after octree_walk.h, in the same namespaces: with
// LUMISECT_WALK_BOX8 defined (the AVX-512 and the AVX2 walks, both with
// fused multiply-adds) a node's eight boxes are one 256-bit test; else two
// SSE2 tests of four. A leaf's triangles (at most four to a pack) are tested
// together with SSE2, with the operations of the octree walk's leaf test in
// the same order, so every hit has the same bits; a leaf of more than four
// is two such packs.
//
// No include guard: it is meant to be included more than once.

#if defined(__SSE2__)

struct BvhRay {
    // The ray for the leaf test, in every lane.
    __m128 o4[3], d4[3];
    // For the box tests, as BoxRay has it, with the slack folded into the
    // inverse directions: the near planes' distances come out already
    // shrunk and the far planes' already widened, so a node's test has no
    // multiplication after its minimum and maximum (two fewer steps in the
    // chain from a node's load to its children). Folding moves a distance
    // by an ulp or two, far inside the slack.
    // Where in a node the planes a ray meets first and last lie on each
    // axis (byte offsets of lo[a] or hi[a]), so a node's test picks them
    // without a branch or a select.
    uint32_t nearAt[3], farAt[3];
#if defined(LUMISECT_WALK_BOX8)
    __m256 o8[3], d8[3], i8Near[3], i8Far[3];
    // The origin times the inverse directions, for a box test of one fused
    // multiply-subtract a plane (plane * inverse - origin * inverse). Its
    // rounding of the product moves a plane by at most |origin| / 2^24
    // along its axis, which is left inside the boxes' margin only for an
    // origin near the scene: `fused` says whether this one is.
    __m256 oi8Near[3], oi8Far[3];
    bool fused = false;
#else
    __m128 oBox[3], iNear[3], iFar[3];
#endif
    BvhRay(const Ray& r, float fuseReach)
    {
#if defined(LUMISECT_WALK_BOX8)
        fused = std::fabs(r.origin.x) <= fuseReach && std::fabs(r.origin.y) <= fuseReach && std::fabs(r.origin.z) <= fuseReach;
#else
        (void)fuseReach;
#endif
        const float org[3] = {r.origin.x, r.origin.y, r.origin.z};
        const float d[3] = {r.dir.x, r.dir.y, r.dir.z};
        for (int a = 0; a < 3; ++a) {
            o4[a] = _mm_set1_ps(org[a]);
            d4[a] = _mm_set1_ps(d[a]);
            float v = d[a];
            if (std::fabs(v) < 1e-30f) v = std::copysign(1e-30f, v);
            const float inv = 1.0f / v;
            const uint32_t lo = static_cast<uint32_t>(offsetof(BvhNode, lo) + a * sizeof(float) * kBvhWide);
            const uint32_t hi = static_cast<uint32_t>(offsetof(BvhNode, hi) + a * sizeof(float) * kBvhWide);
            nearAt[a] = inv >= 0.0f ? lo : hi;
            farAt[a] = inv >= 0.0f ? hi : lo;
#if defined(LUMISECT_WALK_BOX8)
            o8[a] = _mm256_set1_ps(org[a]);
            d8[a] = _mm256_set1_ps(d[a]);
            i8Near[a] = _mm256_set1_ps(inv * kSlackBelow);
            i8Far[a] = _mm256_set1_ps(inv * kSlackAbove);
            oi8Near[a] = _mm256_set1_ps(org[a] * (inv * kSlackBelow));
            oi8Far[a] = _mm256_set1_ps(org[a] * (inv * kSlackAbove));
#else
            oBox[a] = _mm_set1_ps(org[a]);
            iNear[a] = _mm_set1_ps(inv * kSlackBelow);
            iFar[a] = _mm_set1_ps(inv * kSlackAbove);
#endif
        }
    }
};

struct BvhEntry {
    uint32_t child;
    uint32_t count;  // 0 for a node
    float t0;        // where the ray enters its box
};

constexpr int kBvhStack = static_cast<int>((kBvhWide - 1) * kBvhMaxDepth + 8);

// The lanes' results of a leaf test.
struct FourHits {
    __m128 t, u, v, px, py, pz;
    __m128i index;
};

// A leaf's pack against the ray, lane by lane the library's ray/triangle
// test (see TestPack): the mask of the lanes that hit with kMinT < t < best
// (t <= best when kInclusive). Padding lanes never hit.
template <bool kInclusive>
inline int TestLeafPack(const TriPack& p, const BvhRay& r, float best, FourHits& out)
{
    const __m128 nx = _mm_load_ps(p.nx), ny = _mm_load_ps(p.ny), nz = _mm_load_ps(p.nz);
    const __m128 den = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, r.d4[0]), _mm_mul_ps(ny, r.d4[1])), _mm_mul_ps(nz, r.d4[2]));
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    __m128 ok = _mm_cmpnlt_ps(_mm_and_ps(den, absMask), _mm_set1_ps(kFltEpsilon));
    const __m128 no = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, r.o4[0]), _mm_mul_ps(ny, r.o4[1])), _mm_mul_ps(nz, r.o4[2]));
    const __m128 t = _mm_div_ps(_mm_sub_ps(_mm_load_ps(p.d), no), den);
    ok = _mm_and_ps(ok, _mm_and_ps(_mm_cmpgt_ps(t, _mm_set1_ps(kMinT)), kInclusive ? _mm_cmple_ps(t, _mm_set1_ps(best)) : _mm_cmplt_ps(t, _mm_set1_ps(best))));
    // The nearest-hit walk leaves here when no lane is in range; the
    // any-hit walk goes straight on to the barycentric test, measured a
    // tenth quicker on shadow rays (the branch is hard to guess there).
    if (kInclusive && _mm_movemask_ps(ok) == 0) return 0;
    const __m128 px = _mm_add_ps(r.o4[0], _mm_mul_ps(t, r.d4[0]));
    const __m128 py = _mm_add_ps(r.o4[1], _mm_mul_ps(t, r.d4[1]));
    const __m128 pz = _mm_add_ps(r.o4[2], _mm_mul_ps(t, r.d4[2]));
    // Axis code 1 projects onto (x, y), 2 onto (y, z), 3 onto (z, x).
    const __m128i ix = _mm_load_si128(reinterpret_cast<const __m128i*>(p.index));
    const __m128i code = _mm_srli_epi32(ix, kPackAxisShift);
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
    out = {t, u, v, px, py, pz, _mm_and_si128(ix, _mm_set1_epi32(static_cast<int>(kPackIndexMask)))};
    return _mm_movemask_ps(ok);
}

// A leaf's pack: the nearest hit wins, and of hits at the same distance the
// triangle made first.
inline bool TestBvhLeaf(const TriPack& pack, const BvhRay& r, Hit& hit, float& best, bool found)
{
    FourHits h;
    int mask = TestLeafPack<true>(pack, r, best, h);
    if (!mask) return false;
    alignas(16) float t[4], u[4], v[4], px[4], py[4], pz[4];
    alignas(16) uint32_t index[4];
    _mm_store_ps(t, h.t);
    _mm_store_si128(reinterpret_cast<__m128i*>(index), h.index);
    int take = -1;
    for (; mask; mask &= mask - 1) {
        const int l = __builtin_ctz(mask);
        if (!(t[l] < best || (found && t[l] == best && index[l] < hit.index))) continue;
        best = t[l];
        hit.index = index[l];
        found = true;
        take = l;
    }
    if (take < 0) return false;
    _mm_store_ps(u, h.u);
    _mm_store_ps(v, h.v);
    _mm_store_ps(px, h.px);
    _mm_store_ps(py, h.py);
    _mm_store_ps(pz, h.pz);
    hit.t = t[take];
    hit.point = {px[take], py[take], pz[take]};
    hit.u = u[take];
    hit.v = v[take];
    return true;
}

inline bool AnyInBvhLeaf(const TriPack& pack, const BvhRay& r, float tmax)
{
    FourHits h;
    return TestLeafPack<false>(pack, r, tmax, h) != 0;
}

#if defined(LUMISECT_WALK_AVX2)
// A leaf's two packs side by side in eight lanes (the first pack low), the
// same operations lane by lane as TestLeafPack.
struct EightHits {
    __m256 t, u, v, px, py, pz;
    __m256i index;
};

inline __m256 BothPacks(const float* first, const float* second)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(first)), _mm_load_ps(second), 1);
}

template <bool kInclusive>
inline int TestLeafPacks8(const TriPack* p, const BvhRay& r, float best, EightHits& out)
{
    const __m256 nx = BothPacks(p[0].nx, p[1].nx), ny = BothPacks(p[0].ny, p[1].ny), nz = BothPacks(p[0].nz, p[1].nz);
    const __m256 den = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(nx, r.d8[0]), _mm256_mul_ps(ny, r.d8[1])), _mm256_mul_ps(nz, r.d8[2]));
    const __m256 absMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    __m256 ok = _mm256_cmp_ps(_mm256_and_ps(den, absMask), _mm256_set1_ps(kFltEpsilon), _CMP_NLT_US);
    const __m256 no = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(nx, r.o8[0]), _mm256_mul_ps(ny, r.o8[1])), _mm256_mul_ps(nz, r.o8[2]));
    const __m256 t = _mm256_div_ps(_mm256_sub_ps(BothPacks(p[0].d, p[1].d), no), den);
    ok = _mm256_and_ps(ok, _mm256_and_ps(_mm256_cmp_ps(t, _mm256_set1_ps(kMinT), _CMP_GT_OQ),
                                         _mm256_cmp_ps(t, _mm256_set1_ps(best), kInclusive ? _CMP_LE_OQ : _CMP_LT_OQ)));
    if (kInclusive && _mm256_movemask_ps(ok) == 0) return 0;
    const __m256 px = _mm256_add_ps(r.o8[0], _mm256_mul_ps(t, r.d8[0]));
    const __m256 py = _mm256_add_ps(r.o8[1], _mm256_mul_ps(t, r.d8[1]));
    const __m256 pz = _mm256_add_ps(r.o8[2], _mm256_mul_ps(t, r.d8[2]));
    // Axis code 1 projects onto (x, y), 2 onto (y, z), 3 onto (z, x).
    const __m256i ix = _mm256_castps_si256(BothPacks(reinterpret_cast<const float*>(p[0].index), reinterpret_cast<const float*>(p[1].index)));
    const __m256i code = _mm256_srli_epi32(ix, kPackAxisShift);
    const __m256 k1 = _mm256_castsi256_ps(_mm256_cmpeq_epi32(code, _mm256_set1_epi32(1)));
    const __m256 k2 = _mm256_castsi256_ps(_mm256_cmpeq_epi32(code, _mm256_set1_epi32(2)));
    const __m256 k3 = _mm256_castsi256_ps(_mm256_cmpeq_epi32(code, _mm256_set1_epi32(3)));
    const __m256 first = _mm256_or_ps(_mm256_or_ps(_mm256_and_ps(k1, px), _mm256_and_ps(k2, py)), _mm256_and_ps(k3, pz));
    const __m256 second = _mm256_or_ps(_mm256_or_ps(_mm256_and_ps(k1, py), _mm256_and_ps(k2, pz)), _mm256_and_ps(k3, px));
    const __m256 ddx = _mm256_sub_ps(first, BothPacks(p[0].p0, p[1].p0));
    const __m256 ddy = _mm256_sub_ps(second, BothPacks(p[0].p1, p[1].p1));
    const __m256 u = _mm256_add_ps(_mm256_mul_ps(BothPacks(p[0].a, p[1].a), ddx), _mm256_mul_ps(BothPacks(p[0].b, p[1].b), ddy));
    const __m256 v = _mm256_add_ps(_mm256_mul_ps(BothPacks(p[0].c, p[1].c), ddx), _mm256_mul_ps(BothPacks(p[0].e, p[1].e), ddy));
    const __m256 zero = _mm256_setzero_ps();
    ok = _mm256_and_ps(ok, _mm256_and_ps(_mm256_cmp_ps(u, zero, _CMP_GE_OQ), _mm256_cmp_ps(v, zero, _CMP_GE_OQ)));
    ok = _mm256_and_ps(ok, _mm256_cmp_ps(_mm256_add_ps(u, v), _mm256_set1_ps(1.0f), _CMP_LE_OQ));
    out = {t, u, v, px, py, pz, _mm256_and_si256(ix, _mm256_set1_epi32(static_cast<int>(kPackIndexMask)))};
    return _mm256_movemask_ps(ok);
}

// Both packs at once: the nearest hit, and of equal ones the triangle made
// first, as testing them one after the other gives.
inline bool TestBvhLeaf8(const TriPack* packs, const BvhRay& r, Hit& hit, float& best, bool found)
{
    EightHits h;
    int mask = TestLeafPacks8<true>(packs, r, best, h);
    if (!mask) return false;
    alignas(32) float t[8], u[8], v[8], px[8], py[8], pz[8];
    alignas(32) uint32_t index[8];
    _mm256_store_ps(t, h.t);
    _mm256_store_si256(reinterpret_cast<__m256i*>(index), h.index);
    int take = -1;
    for (; mask; mask &= mask - 1) {
        const int l = __builtin_ctz(mask);
        if (!(t[l] < best || (found && t[l] == best && index[l] < hit.index))) continue;
        best = t[l];
        hit.index = index[l];
        found = true;
        take = l;
    }
    if (take < 0) return false;
    _mm256_store_ps(u, h.u);
    _mm256_store_ps(v, h.v);
    _mm256_store_ps(px, h.px);
    _mm256_store_ps(py, h.py);
    _mm256_store_ps(pz, h.pz);
    hit.t = t[take];
    hit.point = {px[take], py[take], pz[take]};
    hit.u = u[take];
    hit.v = v[take];
    return true;
}
#endif

// A leaf of `count` triangles: its one or two packs, the second against
// the best hit the first left (the same hit as both at once: the nearest,
// and of equal ones the triangle made first). On the AVX2 walk two packs
// are one test of eight lanes (on the AVX-512 walk that measured no
// quicker than two of four, so it keeps those).
inline bool TestBvhLeaves(const TriPack* packs, uint32_t count, const BvhRay& r, Hit& hit, float& best, bool found)
{
#if defined(LUMISECT_WALK_AVX2)
    if (count > 4) return TestBvhLeaf8(packs, r, hit, best, found);
#endif
    bool nearer = TestBvhLeaf(packs[0], r, hit, best, found);
    if (count > 4) nearer |= TestBvhLeaf(packs[1], r, hit, best, found || nearer);
    return nearer;
}

inline bool AnyInBvhLeaves(const TriPack* packs, uint32_t count, const BvhRay& r, float tmax)
{
#if defined(LUMISECT_WALK_AVX2)
    if (count > 4) {
        EightHits h;
        return TestLeafPacks8<false>(packs, r, tmax, h) != 0;
    }
#endif
    return AnyInBvhLeaf(packs[0], r, tmax) || (count > 4 && AnyInBvhLeaf(packs[1], r, tmax));
}

// Asks for the memory of a child: a node's four lines, or the lines a
// leaf's packs lie on (at most four for one, as it is 16-byte aligned; the
// second of two begins on a line the first's asks for).
inline void PrefetchBvh(uint32_t child, uint32_t count, const BvhNode* nodes, const TriPack* packs)
{
    static_assert(sizeof(BvhNode) == 256 && sizeof(TriPack) <= 256 - 48, "four lines hold a node or a pack");
    const char* p = count ? reinterpret_cast<const char*>(packs + child) : reinterpret_cast<const char*>(nodes + child);
    __builtin_prefetch(p);
    __builtin_prefetch(p + 64);
    __builtin_prefetch(p + 128);
    __builtin_prefetch(p + 192);
    if (count > 4) {
        const char* q = reinterpret_cast<const char*>(packs + child + 1);
        __builtin_prefetch(q + 64);
        __builtin_prefetch(q + 128);
        __builtin_prefetch(q + sizeof(TriPack) - 1);
    }
}

// Pushes a child's entry among those one node pushed (from base up),
// keeping them farthest first so that the nearest is taken off next.
template <typename Entry>
inline void PushFarthestFirst(Entry* stack, int& top, int base, const Entry& e)
{
    int at = top++;
    while (at > base && stack[at - 1].t0 < e.t0) {
        stack[at] = stack[at - 1];
        --at;
    }
    stack[at] = e;
}

// The mask of the children of node w the ray meets with kMinT < t <= tmax
// (boxes widened by the octree walk's slack; the caller passes tmax already
// widened, as tmax * kSlackAbove), with where it enters each in dist[] when
// asked. An unused child's NaN box fails the comparison.
// kFused: with the fused test (only for a ray whose `fused` is set).
template <bool kDistances, bool kFused>
__attribute__((always_inline)) inline unsigned MetBvhChildren(const BvhNode& w, const BvhRay& r, float tmaxAbove, float dist[kBvhWide])
{
    static_assert(kBvhWide == 8, "a node is tested in one go of eight lanes");
#if defined(LUMISECT_WALK_BOX8)
    const char* base = reinterpret_cast<const char*>(&w);
    __m256 tn[3], tf[3];
    for (int a = 0; a < 3; ++a) {
        const __m256 nearPlane = _mm256_load_ps(reinterpret_cast<const float*>(base + r.nearAt[a]));
        const __m256 farPlane = _mm256_load_ps(reinterpret_cast<const float*>(base + r.farAt[a]));
        if (kFused) {
            tn[a] = _mm256_fmsub_ps(nearPlane, r.i8Near[a], r.oi8Near[a]);
            tf[a] = _mm256_fmsub_ps(farPlane, r.i8Far[a], r.oi8Far[a]);
        } else {
            tn[a] = _mm256_mul_ps(_mm256_sub_ps(nearPlane, r.o8[a]), r.i8Near[a]);
            tf[a] = _mm256_mul_ps(_mm256_sub_ps(farPlane, r.o8[a]), r.i8Far[a]);
        }
    }
    // Two levels of maxima and minima instead of a chain of three: the
    // same values (they are exact), a step less from the loads to the
    // mask. An unused child's NaNs still come out as NaN, since the NaN
    // operand is the second of every step.
    const __m256 t0 = _mm256_max_ps(_mm256_max_ps(_mm256_set1_ps(kMinT * kSlackBelow), tn[0]), _mm256_max_ps(tn[1], tn[2]));
    const __m256 t1 = _mm256_min_ps(_mm256_min_ps(_mm256_set1_ps(tmaxAbove), tf[0]), _mm256_min_ps(tf[1], tf[2]));
    if (kDistances) _mm256_store_ps(dist, t0);
#if defined(LUMISECT_WALK_WIDE16)
    // Straight into a mask register: a step shorter from a node's loads to
    // the child taken than a vector compare and its movemask (shadow rays
    // in the room of boards, which mostly go straight down to one leaf,
    // measured 5 to 15 % quicker).
    return static_cast<unsigned>(_mm256_cmp_ps_mask(t0, t1, _CMP_LE_OQ));
#else
    return static_cast<unsigned>(_mm256_movemask_ps(_mm256_cmp_ps(t0, t1, _CMP_LE_OQ)));
#endif
#else
    unsigned mask = 0;
    for (unsigned o = 0; o < kBvhWide; o += 4) {
        __m128 t0 = _mm_set1_ps(kMinT * kSlackBelow), t1 = _mm_set1_ps(tmaxAbove);
        for (int a = 0; a < 3; ++a) {
            const char* base = reinterpret_cast<const char*>(&w);
            const float* nearPlane = reinterpret_cast<const float*>(base + r.nearAt[a]) + o;
            const float* farPlane = reinterpret_cast<const float*>(base + r.farAt[a]) + o;
            const __m128 tn = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(nearPlane), r.oBox[a]), r.iNear[a]);
            const __m128 tf = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(farPlane), r.oBox[a]), r.iFar[a]);
            t0 = _mm_max_ps(t0, tn);
            t1 = _mm_min_ps(t1, tf);
        }
        mask |= static_cast<unsigned>(_mm_movemask_ps(_mm_cmple_ps(t0, t1))) << o;
        if (kDistances) _mm_store_ps(dist + o, t0);
    }
    return mask;
#endif
}

// The walks go straight into a node's only child met (most nodes a ray
// meets), without its distance, which only a child left on the stack needs.
// Of several, the nearest-hit walk stacks them farthest first and goes into
// the nearest; the any-hit walk in the node's order.

template <bool kFused>
inline Hit NearestBvhWalk(const Octree& o, const BvhRay& r, float tmax)
{
    Hit hit{FLT_MAX, nullptr, {0, 0, 0}, 0, 0, 0};
    const BvhNode* nodes = o.bvh.data();
    const TriPack* packs = o.bvhPacks.data();
    float best = tmax;
    float bestAbove = best * kSlackAbove;
    bool found = false;
    BvhEntry stack[kBvhStack];
    int top = 0;
    BvhEntry cur{0, 0, kMinT};
    for (;;) {
        if (cur.count == 0) {
            const BvhNode& w = nodes[cur.child];
            alignas(32) float dist[kBvhWide];
            unsigned met = MetBvhChildren<true, kFused>(w, r, bestAbove, dist);
            if (met) {
                const int first = __builtin_ctz(met);
                met &= met - 1;
                if (!met) {
                    cur = {w.child[first], w.count[first], kMinT};
                    PrefetchBvh(cur.child, cur.count, nodes, packs);
                    continue;
                }
                // The nearest goes on at once; the others are stacked
                // farthest first.
                int nearest = first;
                for (unsigned m = met; m; m &= m - 1) {
                    const int c = __builtin_ctz(m);
                    nearest = dist[c] < dist[nearest] ? c : nearest;
                }
                const int base = top;
                for (met = (met | 1u << first) & ~(1u << nearest); met; met &= met - 1) {
                    const int c = __builtin_ctz(met);
                    const BvhEntry e{w.child[c], w.count[c], dist[c]};
                    PrefetchBvh(e.child, e.count, nodes, packs);
                    PushFarthestFirst(stack, top, base, e);
                }
                cur = {w.child[nearest], w.count[nearest], dist[nearest]};
                PrefetchBvh(cur.child, cur.count, nodes, packs);
                continue;
            }
        } else {
            if (TestBvhLeaves(packs + cur.child, cur.count, r, hit, best, found)) {
                found = true;
                bestAbove = best * kSlackAbove;
            }
        }
        // Only a child whose box starts after the best hit can be dropped: a
        // hit at the same distance may still come from an earlier triangle.
        do {
            if (top == 0) goto done;
            cur = stack[--top];
        } while (cur.t0 > best);
    }
done:
    if (found) hit.tri = o.Triangle(hit.index);
    else hit.t = FLT_MAX;
    return hit;
}

#if defined(LUMISECT_WALK_WIDE16)
// With AVX-512 the children met are packed to the front of a register
// straight from the comparison's mask (the lowest first, as the other
// walk takes them), instead of moving the mask out, finding its lowest bit
// and loading that child: a shadow ray in the room of boards passes about
// five nodes in a chain, each waiting on the one before, and this takes
// some steps out of every link. The children are kept as byte offsets
// (index times a node's 256 bytes), shifted while the boxes are tested.
template <bool kFused>
inline bool OccludedBvhWalk(const Octree& o, const BvhRay& r, float tmax)
{
    static_assert(sizeof(BvhNode) == 256, "a node's offset is its index shifted by 8");
    static_assert((kBvhMostTriangles << 8) <= 0xFFFFFFFFu, "offsets fit in 32 bits (no more nodes or packs than triangles)");
    const char* nodes = reinterpret_cast<const char*>(o.bvh.data());
    const TriPack* packs = o.bvhPacks.data();
    const float tmaxAbove = tmax * kSlackAbove;
    // Room for a whole register stored past the last entry.
    alignas(32) uint32_t atStack[kBvhStack + 8], countStack[kBvhStack + 8];
    int top = 0;
    uint32_t at = 0, count = 0;
    for (;;) {
        if (count == 0) {
            const BvhNode& w = *reinterpret_cast<const BvhNode*>(nodes + at);
            const __m256i offsets = _mm256_slli_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(w.child)), 8);
            const __mmask8 met = static_cast<__mmask8>(MetBvhChildren<false, kFused>(w, r, tmaxAbove, nullptr));
            if (met) {
                const __m256i ch = _mm256_maskz_compress_epi32(met, offsets);
                const __m256i cn = _mm256_maskz_compress_epi32(met, _mm256_load_si256(reinterpret_cast<const __m256i*>(w.count)));
                at = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm256_castsi256_si128(ch)));
                count = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm256_castsi256_si128(cn)));
                PrefetchBvh(at >> 8, count, o.bvh.data(), packs);
                if (met & (met - 1)) {
                    // The others go on the stack in one store each, in the
                    // order of the node.
                    const __m256i zero = _mm256_setzero_si256();
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(atStack + top), _mm256_alignr_epi32(zero, ch, 1));
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(countStack + top), _mm256_alignr_epi32(zero, cn, 1));
                    const int more = __builtin_popcount(met) - 1;
                    for (int k = 0; k < more; ++k) PrefetchBvh(atStack[top + k] >> 8, countStack[top + k], o.bvh.data(), packs);
                    top += more;
                }
                continue;
            }
        } else if (AnyInBvhLeaves(packs + (at >> 8), count, r, tmax)) {
            return true;
        }
        if (top == 0) return false;
        --top;
        at = atStack[top];
        count = countStack[top];
    }
}
#else
template <bool kFused>
inline bool OccludedBvhWalk(const Octree& o, const BvhRay& r, float tmax)
{
    const BvhNode* nodes = o.bvh.data();
    const TriPack* packs = o.bvhPacks.data();
    const float tmaxAbove = tmax * kSlackAbove;
    BvhEntry stack[kBvhStack];
    int top = 0;
    BvhEntry cur{0, 0, kMinT};
    for (;;) {
        if (cur.count == 0) {
            const BvhNode& w = nodes[cur.child];
            unsigned met = MetBvhChildren<false, kFused>(w, r, tmaxAbove, nullptr);
            if (met) {
                const int first = __builtin_ctz(met);
                cur = {w.child[first], w.count[first], kMinT};
                PrefetchBvh(cur.child, cur.count, nodes, packs);
                for (met &= met - 1; met; met &= met - 1) {
                    const int c = __builtin_ctz(met);
                    stack[top++] = {w.child[c], w.count[c], kMinT};
                    PrefetchBvh(w.child[c], w.count[c], nodes, packs);
                }
                continue;
            }
        } else if (AnyInBvhLeaves(packs + cur.child, cur.count, r, tmax)) {
            return true;
        }
        if (top == 0) return false;
        cur = stack[--top];
    }
}
#endif

inline Hit NearestBvh(const Octree& o, const Ray& ray, float tmax)
{
    const BvhRay r(ray, o.bvhFuseReach);
#if defined(LUMISECT_WALK_BOX8)
    if (r.fused) return NearestBvhWalk<true>(o, r, tmax);
#endif
    return NearestBvhWalk<false>(o, r, tmax);
}

inline bool OccludedBvh(const Octree& o, const Ray& ray, float tmax)
{
    const BvhRay r(ray, o.bvhFuseReach);
#if defined(LUMISECT_WALK_BOX8)
    if (r.fused) return OccludedBvhWalk<true>(o, r, tmax);
#endif
    return OccludedBvhWalk<false>(o, r, tmax);
}

#endif  // __SSE2__

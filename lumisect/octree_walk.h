// The two ray queries' walk over the octree. This file is included twice by
// octree.cpp, into two namespaces: once for the SSE2 baseline and once, with
// LUMISECT_WALK_WIDE16 defined, compiled for AVX-512 so an entry's sixteen
// cell boxes are tested in one go and a leaf's triangles sixteen at a time;
// the octree picks one when it is built. Either way a leaf's triangles are
// read from their records through the leaf's slots.
// Both give the same answers to the bit: the leaf test is the same
// operations in the same order, and the box tests only decide which cells
// are visited, never what a visited cell answers.
//
// No include guard: it is meant to be included more than once.

struct RayConsts {
    float org[3], dir[3];
    // The ray in every lane of the width the leaf test uses.
#if defined(LUMISECT_WALK_WIDE16)
    __m512 ox16, oy16, oz16, dx16, dy16, dz16;
#elif defined(__SSE2__)
    __m128 ox, oy, oz, dx, dy, dz;
#endif
    explicit RayConsts(const Ray& r)
        : org{r.origin.x, r.origin.y, r.origin.z}, dir{r.dir.x, r.dir.y, r.dir.z}
    {
#if defined(LUMISECT_WALK_WIDE16)
        ox16 = _mm512_set1_ps(org[0]);
        oy16 = _mm512_set1_ps(org[1]);
        oz16 = _mm512_set1_ps(org[2]);
        dx16 = _mm512_set1_ps(dir[0]);
        dy16 = _mm512_set1_ps(dir[1]);
        dz16 = _mm512_set1_ps(dir[2]);
#elif defined(__SSE2__)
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
    alignas(64) float t[16], u[16], v[16], px[16], py[16], pz[16];
};

#if defined(LUMISECT_WALK_WIDE16)
// (The sixteen-lane walk tests leaves with TestSixteen below.)
#elif defined(__SSE2__)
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


#if defined(LUMISECT_WALK_WIDE16)
// Sixteen triangles side by side, one to a lane, and their test; lanes
// outside `lanes` are left out.
struct LaneFields {
    __m512 nx, ny, nz, d, a, b, c, e, p0, p1, index;
};
// A test's results per lane, kept in registers: reading single lanes back
// from a wide store waits for the store to complete.
struct LaneVecs {
    __m512 t, u, v, px, py, pz;
};

// The smallest of sixteen lanes (the library's reduction helpers leave
// operands undefined, which the compiler warns about).
inline float SmallestLane(__m512 v)
{
    v = _mm512_maskz_min_ps(0xFFFF, v, _mm512_maskz_shuffle_f32x4(0xFFFF, v, v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm512_maskz_min_ps(0xFFFF, v, _mm512_maskz_shuffle_f32x4(0xFFFF, v, v, _MM_SHUFFLE(2, 3, 0, 1)));
    v = _mm512_maskz_min_ps(0xFFFF, v, _mm512_maskz_permute_ps(0xFFFF, v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm512_maskz_min_ps(0xFFFF, v, _mm512_maskz_permute_ps(0xFFFF, v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm512_cvtss_f32(v);
}

inline uint32_t SmallestLane(__m512i v)
{
    v = _mm512_maskz_min_epu32(0xFFFF, v, _mm512_maskz_shuffle_i32x4(0xFFFF, v, v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm512_maskz_min_epu32(0xFFFF, v, _mm512_maskz_shuffle_i32x4(0xFFFF, v, v, _MM_SHUFFLE(2, 3, 0, 1)));
    v = _mm512_maskz_min_epu32(0xFFFF, v, _mm512_maskz_shuffle_epi32(0xFFFF, v, _MM_PERM_BADC));
    v = _mm512_maskz_min_epu32(0xFFFF, v, _mm512_maskz_shuffle_epi32(0xFFFF, v, _MM_PERM_CDAB));
    return static_cast<uint32_t>(_mm512_cvtsi512_si32(v));
}

template <bool kInclusive>
inline int TestSixteen(const LaneFields& f, __mmask16 lanes, const RayConsts& r, float best, LaneVecs& out)
{
    const __m512 nx = f.nx, ny = f.ny, nz = f.nz;
    const __m512 den = _mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(nx, r.dx16), _mm512_mul_ps(ny, r.dy16)), _mm512_mul_ps(nz, r.dz16));
    __mmask16 ok = _mm512_mask_cmp_ps_mask(lanes, _mm512_abs_ps(den), _mm512_set1_ps(kFltEpsilon), _CMP_NLT_US);
    const __m512 no = _mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(nx, r.ox16), _mm512_mul_ps(ny, r.oy16)), _mm512_mul_ps(nz, r.oz16));
    const __m512 t = _mm512_div_ps(_mm512_sub_ps(f.d, no), den);
    ok = _mm512_mask_cmp_ps_mask(ok, t, _mm512_set1_ps(kMinT), _CMP_GT_OS);
    ok = _mm512_mask_cmp_ps_mask(ok, t, _mm512_set1_ps(best), kInclusive ? _CMP_LE_OS : _CMP_LT_OS);
    if (ok == 0) return 0;
    const __m512 px = _mm512_add_ps(r.ox16, _mm512_mul_ps(t, r.dx16));
    const __m512 py = _mm512_add_ps(r.oy16, _mm512_mul_ps(t, r.dy16));
    const __m512 pz = _mm512_add_ps(r.oz16, _mm512_mul_ps(t, r.dz16));
    // Axis code 1 projects onto (x, y), 2 onto (y, z), 3 onto (z, x); every
    // lane holds one of the three.
    const __m512i code = _mm512_maskz_srli_epi32(0xFFFF, _mm512_castps_si512(f.index), kPackAxisShift);
    const __mmask16 k1 = _mm512_cmpeq_epi32_mask(code, _mm512_set1_epi32(1));
    const __mmask16 k2 = _mm512_cmpeq_epi32_mask(code, _mm512_set1_epi32(2));
    const __m512 first = _mm512_mask_blend_ps(k1, _mm512_mask_blend_ps(k2, pz, py), px);
    const __m512 second = _mm512_mask_blend_ps(k1, _mm512_mask_blend_ps(k2, px, pz), py);
    const __m512 ddx = _mm512_sub_ps(first, f.p0);
    const __m512 ddy = _mm512_sub_ps(second, f.p1);
    const __m512 u = _mm512_add_ps(_mm512_mul_ps(f.a, ddx), _mm512_mul_ps(f.b, ddy));
    const __m512 v = _mm512_add_ps(_mm512_mul_ps(f.c, ddx), _mm512_mul_ps(f.e, ddy));
    const __m512 zero = _mm512_setzero_ps();
    ok = _mm512_mask_cmp_ps_mask(ok, u, zero, _CMP_GE_OS);
    ok = _mm512_mask_cmp_ps_mask(ok, v, zero, _CMP_GE_OS);
    ok = _mm512_mask_cmp_ps_mask(ok, _mm512_add_ps(u, v), _mm512_set1_ps(1.0f), _CMP_LE_OS);
    out = {t, u, v, px, py, pz};
    return ok;
}

// Sixteen records' group of four fields at byte offset `field`, turned so
// lane l of the k-th result holds field k of the record of slot l.
// Only the first n slots (a multiple of four) are read; the lanes beyond
// them are zero.
inline void GatherGroup(const TriRec* recs, const uint32_t* s, uint32_t n, size_t field, __m512& f0, __m512& f1, __m512& f2, __m512& f3)
{
    auto row = [&](unsigned k) { return _mm_load_ps(reinterpret_cast<const float*>(reinterpret_cast<const char*>(&recs[s[k]]) + field)); };
    __m512 z[4];
    for (unsigned j = 0; j < 4; ++j) {
        __m512 v = _mm512_zextps128_ps512(row(j));
        if (n > 4) v = _mm512_insertf32x4(v, row(4 + j), 1);
        if (n > 8) v = _mm512_insertf32x4(v, row(8 + j), 2);
        if (n > 12) v = _mm512_insertf32x4(v, row(12 + j), 3);
        z[j] = v;
    }
    // Zero-masked forms with every lane kept, as in the box test.
    const __m512 t0 = _mm512_maskz_unpacklo_ps(0xFFFF, z[0], z[1]), t1 = _mm512_maskz_unpacklo_ps(0xFFFF, z[2], z[3]);
    const __m512 t2 = _mm512_maskz_unpackhi_ps(0xFFFF, z[0], z[1]), t3 = _mm512_maskz_unpackhi_ps(0xFFFF, z[2], z[3]);
    f0 = _mm512_maskz_shuffle_ps(0xFFFF, t0, t1, 0x44);
    f1 = _mm512_maskz_shuffle_ps(0xFFFF, t0, t1, 0xEE);
    f2 = _mm512_maskz_shuffle_ps(0xFFFF, t2, t3, 0x44);
    f3 = _mm512_maskz_shuffle_ps(0xFFFF, t2, t3, 0xEE);
}

// Up to sixteen of a leaf's triangles (n of its slots, a multiple of four)
// in one test.
template <bool kInclusive>
inline int TestSlots16(const TriRec* recs, const uint32_t* s, uint32_t n, const RayConsts& r, float best, LaneVecs& out, __m512i* index = nullptr)
{
    LaneFields f;
    __m512 unused;
    GatherGroup(recs, s, n, offsetof(TriRec, n), f.nx, f.ny, f.nz, f.d);
    GatherGroup(recs, s, n, offsetof(TriRec, inv), f.a, f.b, f.c, f.e);
    GatherGroup(recs, s, n, offsetof(TriRec, p), f.p0, f.p1, f.index, unused);
    const __mmask16 lanes = n >= 16 ? 0xFFFF : static_cast<__mmask16>((1u << n) - 1);
    if (index) *index = _mm512_and_si512(_mm512_castps_si512(f.index), _mm512_set1_epi32(kPackIndexMask));
    return TestSixteen<kInclusive>(f, lanes, r, best, out);
}
#endif

#if !defined(LUMISECT_WALK_WIDE16)
// Tests packs of a leaf; the nearest hit wins, and of hits at the same
// distance the triangle made first, whatever order the cells are visited in.
inline bool TestLeaf(const TriPack* packs, uint32_t count, const RayConsts& r, Hit& hit, float& best, bool found)
{
    bool any = false;
    LaneHits lanes;
    const uint32_t n = (count + 3) / 4;
    for (uint32_t i = 0; i < n; ++i) {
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
    const uint32_t n = (count + 3) / 4;
    for (uint32_t i = 0; i < n; ++i)
        if (TestPack<false>(packs[i], r, tmax, lanes)) return true;
    return false;
}
#endif

// Four records turned into a pack: each group of four fields transposed.
inline void GatherPack(TriPack& p, const TriRec* recs, const uint32_t* s)
{
#if defined(__SSE2__)
    // The group of four fields at byte offset `field` of each record, turned
    // so row k holds field k of the four records.
    auto group = [&](size_t field, float* f0, float* f1, float* f2, float* f3) {
        auto row = [&](unsigned j) { return _mm_load_ps(reinterpret_cast<const float*>(reinterpret_cast<const char*>(&recs[s[j]]) + field)); };
        __m128 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        _mm_store_ps(f0, r0);
        _mm_store_ps(f1, r1);
        _mm_store_ps(f2, r2);
        _mm_store_ps(f3, r3);
    };
    alignas(16) float unused[4];
    group(offsetof(TriRec, n), p.nx, p.ny, p.nz, p.d);
    group(offsetof(TriRec, inv), p.a, p.b, p.c, p.e);
    group(offsetof(TriRec, p), p.p0, p.p1, reinterpret_cast<float*>(p.index), unused);
#else
    for (int l = 0; l < 4; ++l) {
        const TriRec& r = recs[s[l]];
        p.nx[l] = r.n[0];
        p.ny[l] = r.n[1];
        p.nz[l] = r.n[2];
        p.d[l] = r.n[3];
        p.a[l] = r.inv[0];
        p.b[l] = r.inv[1];
        p.c[l] = r.inv[2];
        p.e[l] = r.inv[3];
        p.p0[l] = r.p[0];
        p.p1[l] = r.p[1];
        p.index[l] = r.index;
    }
#endif
}

// Asks for every record of a leaf before the first is needed, so their
// misses overlap: the line of a record's last byte, since the test reads
// the first line at once anyway and a record crosses into a second line at
// most there.
inline void PrefetchRecs(const TriRec* recs, const uint32_t* s, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) {
        const char* p = reinterpret_cast<const char*>(&recs[s[i]]);
        __builtin_prefetch(p + sizeof(TriRec) - 1);
    }
}

// Tests a leaf from its slots: the nearest hit wins, and of hits at the same
// distance the triangle made first, whatever order the cells are visited in.
inline bool TestLeafSlots(const TriRec* recs, const uint32_t* s, uint32_t count, const RayConsts& r, Hit& hit, float& best, bool found)
{
    const uint32_t n = (count + 3) / 4 * 4;
    PrefetchRecs(recs, s, n);
#if defined(LUMISECT_WALK_WIDE16)
    // Every group of sixteen is tested against the best hit from before
    // the leaf, so the groups' tests do not wait for one another; lane by
    // lane the nearer of the groups' hits is kept (of equal ones the
    // triangle made first), then the nearest lane is taken: what taking
    // the triangles one by one would leave. (A group with no hit leaves its
    // lanes as they were, hence the zeros.)
    LaneVecs lv{};
    __m512i index;
    __mmask16 mask = static_cast<__mmask16>(TestSlots16<true>(recs, s, std::min(n, 16u), r, best, lv, &index));
    for (uint32_t i = 16; i < n; i += 16) {
        LaneVecs more;
        __m512i moreIndex;
        const __mmask16 got = static_cast<__mmask16>(TestSlots16<true>(recs, s + i, std::min(n - i, 16u), r, best, more, &moreIndex));
        if (!got) continue;
        const __mmask16 nearer = _mm512_mask_cmp_ps_mask(got & mask, more.t, lv.t, _CMP_LT_OQ);
        const __mmask16 tie = _mm512_mask_cmp_ps_mask(got & mask, more.t, lv.t, _CMP_EQ_OQ) &
                              _mm512_mask_cmplt_epu32_mask(got & mask, moreIndex, index);
        const __mmask16 take = (got & ~mask) | nearer | tie;
        lv.t = _mm512_mask_blend_ps(take, lv.t, more.t);
        lv.u = _mm512_mask_blend_ps(take, lv.u, more.u);
        lv.v = _mm512_mask_blend_ps(take, lv.v, more.v);
        lv.px = _mm512_mask_blend_ps(take, lv.px, more.px);
        lv.py = _mm512_mask_blend_ps(take, lv.py, more.py);
        lv.pz = _mm512_mask_blend_ps(take, lv.pz, more.pz);
        index = _mm512_mask_blend_epi32(take, index, moreIndex);
        mask |= got;
    }
    if (!mask) return false;
    bool any = false;
    {
        int l = __builtin_ctz(mask);
        if (mask & (mask - 1)) {
            const float tmin = SmallestLane(_mm512_mask_blend_ps(mask, _mm512_set1_ps(FLT_MAX), lv.t));
            const __mmask16 at = _mm512_mask_cmp_ps_mask(mask, lv.t, _mm512_set1_ps(tmin), _CMP_EQ_OQ);
            const uint32_t first = SmallestLane(_mm512_mask_blend_epi32(at, _mm512_set1_epi32(-1), index));
            l = __builtin_ctz(_mm512_mask_cmpeq_epi32_mask(at, index, _mm512_set1_epi32(static_cast<int>(first))));
        }
        const __m512i sel = _mm512_set1_epi32(l);
        auto lane = [&](__m512 v) { return _mm512_cvtss_f32(_mm512_maskz_permutexvar_ps(0xFFFF, sel, v)); };
        const float t = lane(lv.t);
        const uint32_t idx = static_cast<uint32_t>(_mm512_cvtsi512_si32(_mm512_maskz_permutexvar_epi32(0xFFFF, sel, index)));
        if (!(t < best || (found && t == best && idx < hit.index))) return false;
        best = t;
        hit.t = t;
        hit.index = idx;
        hit.point = {lane(lv.px), lane(lv.py), lane(lv.pz)};
        hit.u = lane(lv.u);
        hit.v = lane(lv.v);
        any = true;
    }
    return any;
#else
    TriPack pack;
    bool any = false;
    for (uint32_t i = 0; i < n; i += 4) {
        GatherPack(pack, recs, s + i);
        if (TestLeaf(&pack, 4, r, hit, best, found)) any = found = true;
    }
    return any;
#endif
}

inline bool AnyInLeafSlots(const TriRec* recs, const uint32_t* s, uint32_t count, const RayConsts& r, float tmax)
{
    const uint32_t n = (count + 3) / 4 * 4;
    PrefetchRecs(recs, s, n);
#if defined(LUMISECT_WALK_WIDE16)
    LaneVecs lanes;
    for (uint32_t i = 0; i < n; i += 16)
        if (TestSlots16<false>(recs, s + i, std::min(n - i, 16u), r, tmax, lanes)) return true;
    return false;
#else
    TriPack pack;
    for (uint32_t i = 0; i < n; i += 4) {
        GatherPack(pack, recs, s + i);
        if (AnyInLeaf(&pack, 4, r, tmax)) return true;
    }
    return false;
#endif
}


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
#if defined(LUMISECT_WALK_WIDE16)
    __m512 o[3], i[3];
#elif defined(__SSE2__)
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
#if defined(LUMISECT_WALK_WIDE16)
            o[a] = _mm512_set1_ps(org[a]);
            i[a] = _mm512_set1_ps(inv[a]);
#elif defined(__SSE2__)
            o[a] = _mm_set1_ps(org[a]);
            i[a] = _mm_set1_ps(inv[a]);
#endif
        }
    }
};

constexpr float kSlack = 1e-5f;
// The interval widened by the slack with one multiplication each: the entry
// distance is never below kMinT, so it is positive, and an exit distance
// below zero fails the comparison either way.
constexpr float kSlackBelow = 1.0f - kSlack;
constexpr float kSlackAbove = 1.0f + kSlack;

// The children of a wide node the ray may meet with kMinT < t <= tmax, in
// out[] (nearest first when asked: an any-hit query mostly walks to the end
// anyway, and the order costs more than it saves); returns how many.
//
// A box is met when, starting from [kMinT, tmax], the entry and exit
// distances on the three axes leave a non-empty interval, widened by a
// relative slack for rounding. An unused cell's box is NaN, which carries
// through max and min and fails the final comparison.
// Puts e at out[n] (after the n entries already there), or, nearest first,
// before every entry that starts farther; entries at the same distance keep
// the order of their cells.
template <bool kNearestFirst>
inline void Place(Entry* out, int n, const Entry& e)
{
    while (kNearestFirst && n > 0 && out[n - 1].t0 > e.t0) {
        out[n] = out[n - 1];
        --n;
    }
    out[n] = e;
}

template <bool kNearestFirst>
__attribute__((always_inline)) inline int MetChildren(const WideNode& w, const BoxRay& r, float tmax, Entry out[kWide])
{
#if defined(LUMISECT_WALK_WIDE16)
    static_assert(kWide == 16, "an entry is tested in one go");
    __m512 t0 = _mm512_set1_ps(kMinT), t1 = _mm512_set1_ps(tmax);
    for (int a = 0; a < 3; ++a) {
        const float* nearPlane = r.nearSide[a] ? w.hi[a] : w.lo[a];
        const float* farPlane = r.nearSide[a] ? w.lo[a] : w.hi[a];
        const __m512 tn = _mm512_mul_ps(_mm512_sub_ps(_mm512_load_ps(nearPlane), r.o[a]), r.i[a]);
        const __m512 tf = _mm512_mul_ps(_mm512_sub_ps(_mm512_load_ps(farPlane), r.o[a]), r.i[a]);
        // The zero-masked forms with every lane kept: the same result,
        // without the plain forms' undefined pass-through operand.
        t0 = _mm512_maskz_max_ps(0xFFFF, t0, tn);
        t1 = _mm512_maskz_min_ps(0xFFFF, t1, tf);
    }
    t0 = _mm512_mul_ps(t0, _mm512_set1_ps(kSlackBelow));
    t1 = _mm512_mul_ps(t1, _mm512_set1_ps(kSlackAbove));
    const __mmask16 met = _mm512_cmp_ps_mask(t0, t1, _CMP_LE_OQ);
    if (!met) return 0;
    // The cells met, packed to the low lanes with their children and counts,
    // and taken out of the registers lane by lane: reading single lanes back
    // from a wide store would wait for the store to complete.
    const __m512 dist = _mm512_maskz_compress_ps(met, t0);
    const __m512i child = _mm512_maskz_compress_epi32(met, _mm512_load_si512(w.child));
    const __m512i count = _mm512_maskz_compress_epi32(met, _mm512_load_si512(w.count));
    const int k = __builtin_popcount(met);
    out[0] = {static_cast<uint32_t>(_mm512_cvtsi512_si32(child)), static_cast<uint32_t>(_mm512_cvtsi512_si32(count)), _mm512_cvtss_f32(dist)};
    for (int i = 1; i < k; ++i) {
        const __m512i lane = _mm512_set1_epi32(i);
        const Entry e{static_cast<uint32_t>(_mm512_cvtsi512_si32(_mm512_maskz_permutexvar_epi32(0xFFFF, lane, child))),
                      static_cast<uint32_t>(_mm512_cvtsi512_si32(_mm512_maskz_permutexvar_epi32(0xFFFF, lane, count))),
                      _mm512_cvtss_f32(_mm512_maskz_permutexvar_ps(0xFFFF, lane, dist))};
        Place<kNearestFirst>(out, i, e);
    }
    return k;
#else
    alignas(64) float t0s[kWide];
    using Mask = std::conditional_t<(kWide > 32), uint64_t, uint32_t>;
    Mask mask = 0;
#if defined(__SSE2__)
    const __m128 slackBelow = _mm_set1_ps(kSlackBelow), slackAbove = _mm_set1_ps(kSlackAbove);
    const __m128 minT = _mm_set1_ps(kMinT), maxT = _mm_set1_ps(tmax);
    // The cells that hold triangles come first: an unused cell at the head
    // of four ends the entry.
    for (unsigned o = 0; o < kWide && w.count[o] != 0; o += 4) {
        __m128 t0 = minT, t1 = maxT;
        for (int a = 0; a < 3; ++a) {
            const float* nearPlane = (r.nearSide[a] ? w.hi[a] : w.lo[a]) + o;
            const float* farPlane = (r.nearSide[a] ? w.lo[a] : w.hi[a]) + o;
            const __m128 tn = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(nearPlane), r.o[a]), r.i[a]);
            const __m128 tf = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(farPlane), r.o[a]), r.i[a]);
            t0 = _mm_max_ps(t0, tn);
            t1 = _mm_min_ps(t1, tf);
        }
        t0 = _mm_mul_ps(t0, slackBelow);
        t1 = _mm_mul_ps(t1, slackAbove);
        mask |= static_cast<Mask>(_mm_movemask_ps(_mm_cmple_ps(t0, t1))) << o;
        _mm_store_ps(t0s + o, t0);
    }
#else
    for (unsigned k = 0; k < kWide && w.count[k] != 0; ++k) {
        float t0 = kMinT, t1 = tmax;
        for (int a = 0; a < 3; ++a) {
            const float nearPlane = r.nearSide[a] ? w.hi[a][k] : w.lo[a][k];
            const float farPlane = r.nearSide[a] ? w.lo[a][k] : w.hi[a][k];
            const float tn = (nearPlane - r.org[a]) * r.inv[a];
            const float tf = (farPlane - r.org[a]) * r.inv[a];
            t0 = tn > t0 ? tn : t0;
            t1 = tf < t1 ? tf : t1;
        }
        t0 *= kSlackBelow;
        t1 *= kSlackAbove;
        if (t0 <= t1) mask |= Mask(1) << k;
        t0s[k] = t0;
    }
#endif
    int n = 0;
    for (; mask; mask &= mask - 1) {
        const int k = __builtin_ctzll(mask);
        Place<kNearestFirst>(out, n++, Entry{w.child[k], w.count[k], t0s[k]});
    }
    return n;
#endif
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
// an entry's first group, or a leaf's slots.
inline void Prefetch(const Entry* kids, int n, const WideNode* wide, const uint32_t* slots)
{
    for (int i = 0; i < n; ++i) {
        if (kids[i].count == kInner) {
            const char* p = reinterpret_cast<const char*>(&wide[kids[i].child]);
            __builtin_prefetch(p);
            __builtin_prefetch(p + 64);
        } else {
            const char* p = reinterpret_cast<const char*>(&slots[4 * size_t(kids[i].child)]);
            __builtin_prefetch(p);
            if (kids[i].count > 12) __builtin_prefetch(p + 63);
        }
    }
}

// The walk's first cell: the root's entry, or the root itself when the
// tree is a single leaf; false when the ray misses that leaf.
inline bool StartWalk(const Octree& o, const BoxRay& br, float tmax, Entry& cur)
{
    cur = {0, kInner, kMinT};
    if (!o.wide.empty()) return true;
    if (!MeetsRoot(o.nodes[0], br, tmax, cur.t0)) return false;
    cur = {o.nodes[0].first, o.nodes[0].count, cur.t0};
    return true;
}

// One step into the entry `cur` names: of the cells the ray meets within
// tmax, the first (the nearest, when asked) goes on at once as `cur` and
// the others wait on the stack, their memory asked for. False when the
// ray meets none of them.
template <bool kNearestFirst>
__attribute__((always_inline)) inline bool EnterEntry(const Octree& o, const BoxRay& br, float tmax, Entry& cur, Entry* stack, int& top)
{
    Entry kids[kWide];
    const int k = MetChildren<kNearestFirst>(o.wide[cur.child], br, tmax, kids);
    if (k == 0) return false;
    Prefetch(kids, k, o.wide.data(), o.slots.data());
    for (int i = k - 1; i > 0; --i) stack[top++] = kids[i];
    cur = kids[0];
    return true;
}

inline Hit Nearest(const Octree& o, const Ray& ray, float tmax)
{
    Hit hit{FLT_MAX, nullptr, {0, 0, 0}, 0, 0, 0};
    if (o.Empty()) return hit;
    const RayConsts rc(ray);
    const BoxRay br(ray);
    const uint32_t* slots = o.slots.data();
    const TriRec* recs = o.recs.data();
    float best = tmax;
    bool found = false;
    Entry stack[kStack];
    int top = 0;
    Entry cur;
    if (!StartWalk(o, br, best, cur)) return hit;
    for (;;) {
        if (cur.count == kInner) {
            if (EnterEntry<true>(o, br, best, cur, stack, top)) continue;
        } else {
            found |= TestLeafSlots(recs, slots + 4 * size_t(cur.child), cur.count, rc, hit, best, found);
        }
        // Only a cell whose box starts after the best hit can be dropped: a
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

inline bool Occluded(const Octree& o, const Ray& ray, float tmax)
{
    if (o.Empty()) return false;
    const RayConsts rc(ray);
    const BoxRay br(ray);
    const uint32_t* slots = o.slots.data();
    const TriRec* recs = o.recs.data();
    Entry stack[kStack];
    int top = 0;
    Entry cur;
    if (!StartWalk(o, br, tmax, cur)) return false;
    for (;;) {
        if (cur.count == kInner) {
            if (EnterEntry<false>(o, br, tmax, cur, stack, top)) continue;
        } else if (AnyInLeafSlots(recs, slots + 4 * size_t(cur.child), cur.count, rc, tmax)) {
            return true;
        }
        if (top == 0) return false;
        cur = stack[--top];
    }
}


// Sixteen rays at once, for rays that travel together (a tile's primary
// rays, or their shadow rays towards one light): each cell box is tested
// against all of them in one go and the walk enters a cell when any of them
// meets it; a leaf's triangles are tested one at a time against all the
// rays that entered. Every ray's answer is the one Nearest or Occluded
// gives it: a lane computes its box and triangle tests with the same
// operations as the one-ray walk, a ray is tested in every cell it meets
// (and perhaps in more), and of hits at the same distance the triangle made
// first wins.
#if defined(LUMISECT_WALK_WIDE16)
struct PacketLanes {
    __m512 o[3], d[3], inv[3];
    __mmask16 negative[3];  // lanes that enter a box by its high side
    // The packet as a whole, over the lanes it started with: on each axis
    // the range of the origins and of the inverse directions, and whether
    // all of them enter boxes by the same side (else the axis does not
    // narrow the whole-packet test).
    __m512 oLo[3], oHi[3], iLo[3], iHi[3];
    bool oneSide[3], highSide[3];
};

inline PacketLanes LoadPacket(const RayPacket& p)
{
    PacketLanes l;
    const float* org[3] = {p.ox, p.oy, p.oz};
    const float* dir[3] = {p.dx, p.dy, p.dz};
    for (int a = 0; a < 3; ++a) {
        l.o[a] = _mm512_loadu_ps(org[a]);
        l.d[a] = _mm512_loadu_ps(dir[a]);
        // As BoxRay: a direction component too small to invert becomes a
        // tiny one of the same sign.
        alignas(64) float inv[16];
        for (int k = 0; k < 16; ++k) {
            float v = dir[a][k];
            if (std::fabs(v) < 1e-30f) v = std::copysign(1e-30f, v);
            inv[k] = 1.0f / v;
        }
        l.inv[a] = _mm512_load_ps(inv);
        l.negative[a] = _mm512_cmp_ps_mask(l.inv[a], _mm512_setzero_ps(), _CMP_LT_OQ);
        float oLo = FLT_MAX, oHi = -FLT_MAX, iLo = FLT_MAX, iHi = -FLT_MAX;
        for (int k = 0; k < 16; ++k) {
            if (!(p.active & (1u << k))) continue;
            oLo = std::min(oLo, org[a][k]);
            oHi = std::max(oHi, org[a][k]);
            iLo = std::min(iLo, inv[k]);
            iHi = std::max(iHi, inv[k]);
        }
        const __mmask16 neg = l.negative[a] & static_cast<__mmask16>(p.active);
        l.oneSide[a] = neg == 0 || neg == static_cast<__mmask16>(p.active);
        l.highSide[a] = neg != 0;
        l.oLo[a] = _mm512_set1_ps(oLo);
        l.oHi[a] = _mm512_set1_ps(oHi);
        l.iLo[a] = _mm512_set1_ps(iLo);
        l.iHi[a] = _mm512_set1_ps(iHi);
    }
    return l;
}

struct PacketEntry {
    uint32_t child;
    uint32_t count;
    __mmask16 lanes;
    float t0;  // the nearest of the lanes' entry distances
};

// The cells of entry w that the lanes in `active` meet within kMinT < t <=
// their limit, pushed onto the stack; with kNearestFirst the nearest last
// (so popped first), each with the nearest of its lanes' entry distances.
// Returns the new top.
template <bool kNearestFirst>
inline int PushMetCells(const Octree& o, const WideNode& w, const PacketLanes& l, __mmask16 active, __m512 limit, PacketEntry* stack,
                        int top)
{
    // First the whole packet against all sixteen cells: bounds on every
    // lane's entry and exit distances from the ranges of the origins and
    // inverse directions (rounding is monotonic, so a bound computed with
    // the same operations holds for each lane's own figure). A cell outside
    // them is met by no lane; the others are tested lane by lane.
    __mmask16 candidates;
    {
        const float limitMax = -SmallestLane(_mm512_mask_blend_ps(active, _mm512_set1_ps(INFINITY), _mm512_sub_ps(_mm512_setzero_ps(), limit)));
        __m512 t0 = _mm512_set1_ps(kMinT), t1 = _mm512_set1_ps(limitMax);
        for (int a = 0; a < 3; ++a) {
            if (!l.oneSide[a]) continue;
            const __m512 nearPlane = _mm512_load_ps(l.highSide[a] ? w.hi[a] : w.lo[a]);
            const __m512 farPlane = _mm512_load_ps(l.highSide[a] ? w.lo[a] : w.hi[a]);
            const __m512 n1 = _mm512_sub_ps(nearPlane, l.oHi[a]), n2 = _mm512_sub_ps(nearPlane, l.oLo[a]);
            const __m512 f1 = _mm512_sub_ps(farPlane, l.oHi[a]), f2 = _mm512_sub_ps(farPlane, l.oLo[a]);
            const __m512 tn = _mm512_maskz_min_ps(0xFFFF, _mm512_maskz_min_ps(0xFFFF, _mm512_mul_ps(n1, l.iLo[a]), _mm512_mul_ps(n1, l.iHi[a])),
                                                  _mm512_maskz_min_ps(0xFFFF, _mm512_mul_ps(n2, l.iLo[a]), _mm512_mul_ps(n2, l.iHi[a])));
            const __m512 tf = _mm512_maskz_max_ps(0xFFFF, _mm512_maskz_max_ps(0xFFFF, _mm512_mul_ps(f1, l.iLo[a]), _mm512_mul_ps(f1, l.iHi[a])),
                                                  _mm512_maskz_max_ps(0xFFFF, _mm512_mul_ps(f2, l.iLo[a]), _mm512_mul_ps(f2, l.iHi[a])));
            t0 = _mm512_maskz_max_ps(0xFFFF, t0, tn);
            t1 = _mm512_maskz_min_ps(0xFFFF, t1, tf);
        }
        t0 = _mm512_mul_ps(t0, _mm512_set1_ps(kSlackBelow));
        t1 = _mm512_mul_ps(t1, _mm512_set1_ps(kSlackAbove));
        const __mmask16 used = _mm512_cmpneq_epi32_mask(_mm512_load_si512(w.count), _mm512_setzero_si512());
        candidates = _mm512_mask_cmp_ps_mask(used, t0, t1, _CMP_LE_OQ);
    }
    const int first = top;
    // Without an order, leaves are taken before the inner cells: a blocked
    // ray is done sooner.
    PacketEntry leaves[kWide];
    int leafCount = 0;
    for (unsigned left = candidates; left; left &= left - 1) {
        const unsigned k = static_cast<unsigned>(__builtin_ctz(left));
        __m512 t0 = _mm512_set1_ps(kMinT), t1 = limit;
        for (int a = 0; a < 3; ++a) {
            const __m512 lo = _mm512_set1_ps(w.lo[a][k]), hi = _mm512_set1_ps(w.hi[a][k]);
            const __m512 nearPlane = _mm512_mask_blend_ps(l.negative[a], lo, hi);
            const __m512 farPlane = _mm512_mask_blend_ps(l.negative[a], hi, lo);
            const __m512 tn = _mm512_mul_ps(_mm512_sub_ps(nearPlane, l.o[a]), l.inv[a]);
            const __m512 tf = _mm512_mul_ps(_mm512_sub_ps(farPlane, l.o[a]), l.inv[a]);
            t0 = _mm512_maskz_max_ps(0xFFFF, t0, tn);
            t1 = _mm512_maskz_min_ps(0xFFFF, t1, tf);
        }
        t0 = _mm512_mul_ps(t0, _mm512_set1_ps(kSlackBelow));
        t1 = _mm512_mul_ps(t1, _mm512_set1_ps(kSlackAbove));
        const __mmask16 met = _mm512_mask_cmp_ps_mask(active, t0, t1, _CMP_LE_OQ);
        if (!met) continue;
        // Its memory asked for now, so the misses overlap.
        const Entry cell{w.child[k], w.count[k], 0.0f};
        Prefetch(&cell, 1, o.wide.data(), o.slots.data());
        if (!kNearestFirst) {
            if (w.count[k] == kInner) stack[top++] = {w.child[k], w.count[k], met, 0.0f};
            else leaves[leafCount++] = {w.child[k], w.count[k], met, 0.0f};
            continue;
        }
        const float near = SmallestLane(_mm512_mask_blend_ps(met, _mm512_set1_ps(FLT_MAX), t0));
        // Farther cells below nearer ones.
        int at = top++;
        while (at > first && stack[at - 1].t0 < near) {
            stack[at] = stack[at - 1];
            --at;
        }
        stack[at] = {w.child[k], w.count[k], met, near};
    }
    for (int i = 0; i < leafCount; ++i) stack[top++] = leaves[i];
    return top;
}

struct PacketHits {
    __m512 best, u, v, px, py, pz;
    __m512i index;
    __mmask16 found;
};

// One triangle's test against the lanes in `active`, as TestSixteen does it
// lane by lane; `inclusive` keeps hits at exactly the limit.
template <bool kInclusive>
inline __mmask16 TestTriangle16(const TriRec& rec, const PacketLanes& l, __mmask16 active, __m512 limit, __m512& t, __m512& u,
                                __m512& v, __m512& px, __m512& py, __m512& pz)
{
    const __m512 nx = _mm512_set1_ps(rec.n[0]), ny = _mm512_set1_ps(rec.n[1]), nz = _mm512_set1_ps(rec.n[2]);
    const __m512 den = _mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(nx, l.d[0]), _mm512_mul_ps(ny, l.d[1])), _mm512_mul_ps(nz, l.d[2]));
    __mmask16 ok = _mm512_mask_cmp_ps_mask(active, _mm512_abs_ps(den), _mm512_set1_ps(kFltEpsilon), _CMP_NLT_US);
    const __m512 no = _mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(nx, l.o[0]), _mm512_mul_ps(ny, l.o[1])), _mm512_mul_ps(nz, l.o[2]));
    t = _mm512_div_ps(_mm512_sub_ps(_mm512_set1_ps(rec.n[3]), no), den);
    ok = _mm512_mask_cmp_ps_mask(ok, t, _mm512_set1_ps(kMinT), _CMP_GT_OS);
    ok = _mm512_mask_cmp_ps_mask(ok, t, limit, kInclusive ? _CMP_LE_OS : _CMP_LT_OS);
    if (ok == 0) return 0;
    px = _mm512_add_ps(l.o[0], _mm512_mul_ps(t, l.d[0]));
    py = _mm512_add_ps(l.o[1], _mm512_mul_ps(t, l.d[1]));
    pz = _mm512_add_ps(l.o[2], _mm512_mul_ps(t, l.d[2]));
    const uint32_t code = rec.index >> kPackAxisShift;
    const __m512 first = code == 1 ? px : code == 2 ? py : pz;
    const __m512 second = code == 1 ? py : code == 2 ? pz : px;
    const __m512 ddx = _mm512_sub_ps(first, _mm512_set1_ps(rec.p[0]));
    const __m512 ddy = _mm512_sub_ps(second, _mm512_set1_ps(rec.p[1]));
    u = _mm512_add_ps(_mm512_mul_ps(_mm512_set1_ps(rec.inv[0]), ddx), _mm512_mul_ps(_mm512_set1_ps(rec.inv[1]), ddy));
    v = _mm512_add_ps(_mm512_mul_ps(_mm512_set1_ps(rec.inv[2]), ddx), _mm512_mul_ps(_mm512_set1_ps(rec.inv[3]), ddy));
    const __m512 zero = _mm512_setzero_ps();
    ok = _mm512_mask_cmp_ps_mask(ok, u, zero, _CMP_GE_OS);
    ok = _mm512_mask_cmp_ps_mask(ok, v, zero, _CMP_GE_OS);
    ok = _mm512_mask_cmp_ps_mask(ok, _mm512_add_ps(u, v), _mm512_set1_ps(1.0f), _CMP_LE_OS);
    return ok;
}

// A leaf entered by few of the lanes is quicker tested ray by ray, sixteen
// triangles to a test, than triangle by triangle against all lanes: a test
// of sixteen triangles costs about two of one triangle.
inline bool FewLanes(__mmask16 active, uint32_t count)
{
    return static_cast<uint32_t>(__builtin_popcount(active)) * ((count + 15) / 16) * 2 < count;
}

inline void Nearest16(const Octree& o, const RayPacket& p, Hit* out)
{
    for (int k = 0; k < 16; ++k)
        if (p.active & (1u << k)) out[k] = Hit{FLT_MAX, nullptr, {0, 0, 0}, 0, 0, 0};
    if (o.Empty() || !p.active) return;
    if (o.wide.empty()) {
        for (int k = 0; k < 16; ++k)
            if (p.active & (1u << k))
                out[k] = Nearest(o, Ray{{p.ox[k], p.oy[k], p.oz[k]}, {p.dx[k], p.dy[k], p.dz[k]}}, p.tmax[k]);
        return;
    }
    const PacketLanes l = LoadPacket(p);
    const uint32_t* slots = o.slots.data();
    const TriRec* recs = o.recs.data();
    PacketHits h;
    h.best = _mm512_loadu_ps(p.tmax);
    h.u = h.v = h.px = h.py = h.pz = _mm512_setzero_ps();
    h.index = _mm512_setzero_si512();
    h.found = 0;
    PacketEntry stack[kStack * 2];
    int top = 0;
    stack[top++] = {0, kInner, static_cast<__mmask16>(p.active), kMinT};
    while (top > 0) {
        const PacketEntry e = stack[--top];
        // Lanes whose best hit lies before this cell need not enter it.
        // (e.t0 is the nearest of its lanes' entry distances.)
        const __mmask16 active =
            _mm512_mask_cmp_ps_mask(e.lanes, _mm512_set1_ps(e.t0), _mm512_mul_ps(h.best, _mm512_set1_ps(kSlackAbove)), _CMP_LE_OQ);
        if (!active) continue;
        if (e.count == kInner) {
            if (top + static_cast<int>(kWide) > static_cast<int>(sizeof stack / sizeof stack[0])) {
                // Deeper than the stack holds (it cannot be: entries nest
                // at most kMaxLevel deep); answer those lanes one by one.
                for (int k = 0; k < 16; ++k)
                    if (active & (1u << k))
                        out[k] = Nearest(o, Ray{{p.ox[k], p.oy[k], p.oz[k]}, {p.dx[k], p.dy[k], p.dz[k]}}, p.tmax[k]);
                return;
            }
            top = PushMetCells<true>(o, o.wide[e.child], l, active, h.best, stack, top);
            continue;
        }
        const uint32_t* s = slots + 4 * size_t(e.child);
        if (FewLanes(active, e.count)) {
            alignas(64) float bt[16], bu[16], bv[16], bx[16], by[16], bz[16];
            alignas(64) uint32_t bi[16];
            _mm512_store_ps(bt, h.best);
            _mm512_store_ps(bu, h.u);
            _mm512_store_ps(bv, h.v);
            _mm512_store_ps(bx, h.px);
            _mm512_store_ps(by, h.py);
            _mm512_store_ps(bz, h.pz);
            _mm512_store_si512(bi, h.index);
            for (unsigned m = active; m; m &= m - 1) {
                const int k = __builtin_ctz(m);
                const RayConsts rc(Ray{{p.ox[k], p.oy[k], p.oz[k]}, {p.dx[k], p.dy[k], p.dz[k]}});
                Hit hit{bt[k], nullptr, {bx[k], by[k], bz[k]}, bu[k], bv[k], bi[k]};
                float best = bt[k];
                if (!TestLeafSlots(recs, s, e.count, rc, hit, best, (h.found >> k) & 1u)) continue;
                bt[k] = hit.t;
                bu[k] = hit.u;
                bv[k] = hit.v;
                bx[k] = hit.point.x;
                by[k] = hit.point.y;
                bz[k] = hit.point.z;
                bi[k] = hit.index;
                h.found |= static_cast<__mmask16>(1u << k);
            }
            h.best = _mm512_load_ps(bt);
            h.u = _mm512_load_ps(bu);
            h.v = _mm512_load_ps(bv);
            h.px = _mm512_load_ps(bx);
            h.py = _mm512_load_ps(by);
            h.pz = _mm512_load_ps(bz);
            h.index = _mm512_load_si512(bi);
            continue;
        }
        PrefetchRecs(recs, s, e.count);
        for (uint32_t i = 0; i < e.count; ++i) {
            const TriRec& rec = recs[s[i]];
            __m512 t, u, v, px, py, pz;
            const __mmask16 ok = TestTriangle16<true>(rec, l, active, h.best, t, u, v, px, py, pz);
            if (!ok) continue;
            const __m512i idx = _mm512_set1_epi32(static_cast<int>(rec.index & kPackIndexMask));
            const __mmask16 nearer = _mm512_mask_cmp_ps_mask(ok, t, h.best, _CMP_LT_OS);
            const __mmask16 tie = _mm512_mask_cmp_ps_mask(ok & h.found, t, h.best, _CMP_EQ_OQ) &
                                  _mm512_cmp_epu32_mask(idx, h.index, _MM_CMPINT_LT);
            const __mmask16 take = nearer | tie;
            if (!take) continue;
            h.best = _mm512_mask_blend_ps(take, h.best, t);
            h.u = _mm512_mask_blend_ps(take, h.u, u);
            h.v = _mm512_mask_blend_ps(take, h.v, v);
            h.px = _mm512_mask_blend_ps(take, h.px, px);
            h.py = _mm512_mask_blend_ps(take, h.py, py);
            h.pz = _mm512_mask_blend_ps(take, h.pz, pz);
            h.index = _mm512_mask_blend_epi32(take, h.index, idx);
            h.found |= take;
        }
    }
    alignas(64) float bt[16], bu[16], bv[16], bx[16], by[16], bz[16];
    alignas(64) uint32_t bi[16];
    _mm512_store_ps(bt, h.best);
    _mm512_store_ps(bu, h.u);
    _mm512_store_ps(bv, h.v);
    _mm512_store_ps(bx, h.px);
    _mm512_store_ps(by, h.py);
    _mm512_store_ps(bz, h.pz);
    _mm512_store_si512(bi, h.index);
    for (int k = 0; k < 16; ++k) {
        if (!(h.found & (1u << k))) continue;
        out[k] = Hit{bt[k], o.Triangle(bi[k]), {bx[k], by[k], bz[k]}, bu[k], bv[k], bi[k]};
    }
}

inline uint32_t Occluded16(const Octree& o, const RayPacket& p)
{
    if (o.Empty() || !p.active) return 0;
    if (o.wide.empty()) {
        uint32_t hit = 0;
        for (int k = 0; k < 16; ++k)
            if ((p.active & (1u << k)) && Occluded(o, Ray{{p.ox[k], p.oy[k], p.oz[k]}, {p.dx[k], p.dy[k], p.dz[k]}}, p.tmax[k]))
                hit |= 1u << k;
        return hit;
    }
    const PacketLanes l = LoadPacket(p);
    const __m512 limit = _mm512_loadu_ps(p.tmax);
    const uint32_t* slots = o.slots.data();
    const TriRec* recs = o.recs.data();
    __mmask16 open = static_cast<__mmask16>(p.active);  // lanes not yet blocked
    PacketEntry stack[kStack * 2];
    int top = 0;
    stack[top++] = {0, kInner, open, kMinT};
    while (top > 0 && open) {
        const PacketEntry e = stack[--top];
        const __mmask16 active = e.lanes & open;
        if (!active) continue;
        if (e.count == kInner) {
            if (top + static_cast<int>(kWide) > static_cast<int>(sizeof stack / sizeof stack[0])) {
                uint32_t hit = static_cast<uint32_t>(p.active & ~open);
                for (int k = 0; k < 16; ++k)
                    if ((open & (1u << k)) && Occluded(o, Ray{{p.ox[k], p.oy[k], p.oz[k]}, {p.dx[k], p.dy[k], p.dz[k]}}, p.tmax[k]))
                        hit |= 1u << k;
                return hit;
            }
            top = PushMetCells<false>(o, o.wide[e.child], l, active, limit, stack, top);
            continue;
        }
        const uint32_t* s = slots + 4 * size_t(e.child);
        __mmask16 left = active;
        if (FewLanes(active, e.count)) {
            for (unsigned m = active; m; m &= m - 1) {
                const int k = __builtin_ctz(m);
                const RayConsts rc(Ray{{p.ox[k], p.oy[k], p.oz[k]}, {p.dx[k], p.dy[k], p.dz[k]}});
                if (AnyInLeafSlots(recs, s, e.count, rc, p.tmax[k])) left &= static_cast<__mmask16>(~(1u << k));
            }
        } else {
            PrefetchRecs(recs, s, e.count);
            for (uint32_t i = 0; i < e.count && left; ++i) {
                __m512 t, u, v, px, py, pz;
                left &= ~TestTriangle16<false>(recs[s[i]], l, left, limit, t, u, v, px, py, pz);
            }
        }
        open &= ~(active & ~left);
    }
    return static_cast<uint32_t>(p.active & ~open);
}
#endif

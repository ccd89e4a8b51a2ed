// The two ray queries' walk over the octree. This file is included twice by
// octree.cpp, into two namespaces: once for the SSE2 baseline and once, with
// LUMISECT_WALK_WIDE16 defined, compiled for AVX-512 so an entry's sixteen
// cell boxes are tested in one go and a leaf's triangles eight or sixteen at
// a time; the octree picks one when it is built.
// Both give the same answers to the bit: the leaf test is the same
// operations in the same order, and the box tests only decide which cells
// are visited, never what a visited cell answers.
//
// No include guard: it is meant to be included more than once.

struct RayConsts {
    float org[3], dir[3];
#if defined(__SSE2__)
    __m128 ox, oy, oz, dx, dy, dz;
#endif
#if defined(LUMISECT_WALK_WIDE16)
    __m256 ox8, oy8, oz8, dx8, dy8, dz8;
    __m512 ox16, oy16, oz16, dx16, dy16, dz16;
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
#if defined(LUMISECT_WALK_WIDE16)
        ox8 = _mm256_set1_ps(org[0]);
        oy8 = _mm256_set1_ps(org[1]);
        oz8 = _mm256_set1_ps(org[2]);
        dx8 = _mm256_set1_ps(dir[0]);
        dy8 = _mm256_set1_ps(dir[1]);
        dz8 = _mm256_set1_ps(dir[2]);
        ox16 = _mm512_set1_ps(org[0]);
        oy16 = _mm512_set1_ps(org[1]);
        oz16 = _mm512_set1_ps(org[2]);
        dx16 = _mm512_set1_ps(dir[0]);
        dy16 = _mm512_set1_ps(dir[1]);
        dz16 = _mm512_set1_ps(dir[2]);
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

#if defined(LUMISECT_WALK_WIDE16)
// The same test on two packs side by side, eight lanes at once (lanes 4 to 7
// are the second pack's).
inline __m256 LoadPair(const float* a, const float* b)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(a)), _mm_load_ps(b), 1);
}

template <bool kInclusive>
inline int TestPair(const TriPack& p, const TriPack& q, const RayConsts& r, float best, LaneHits& out)
{
    const __m256 nx = LoadPair(p.nx, q.nx), ny = LoadPair(p.ny, q.ny), nz = LoadPair(p.nz, q.nz);
    const __m256 den = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(nx, r.dx8), _mm256_mul_ps(ny, r.dy8)), _mm256_mul_ps(nz, r.dz8));
    const __m256 absMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    __m256 ok = _mm256_cmp_ps(_mm256_and_ps(den, absMask), _mm256_set1_ps(kFltEpsilon), _CMP_NLT_US);
    const __m256 no = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(nx, r.ox8), _mm256_mul_ps(ny, r.oy8)), _mm256_mul_ps(nz, r.oz8));
    const __m256 t = _mm256_div_ps(_mm256_sub_ps(LoadPair(p.d, q.d), no), den);
    ok = _mm256_and_ps(ok, _mm256_and_ps(_mm256_cmp_ps(t, _mm256_set1_ps(kMinT), _CMP_GT_OS),
                                         _mm256_cmp_ps(t, _mm256_set1_ps(best), kInclusive ? _CMP_LE_OS : _CMP_LT_OS)));
    if (_mm256_movemask_ps(ok) == 0) return 0;
    const __m256 px = _mm256_add_ps(r.ox8, _mm256_mul_ps(t, r.dx8));
    const __m256 py = _mm256_add_ps(r.oy8, _mm256_mul_ps(t, r.dy8));
    const __m256 pz = _mm256_add_ps(r.oz8, _mm256_mul_ps(t, r.dz8));
    const __m256i index = _mm256_insertf128_si256(
        _mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(p.index))),
        _mm_load_si128(reinterpret_cast<const __m128i*>(q.index)), 1);
    const __m256i code = _mm256_srli_epi32(index, kPackAxisShift);
    const __m256 k1 = _mm256_castsi256_ps(_mm256_cmpeq_epi32(code, _mm256_set1_epi32(1)));
    const __m256 k2 = _mm256_castsi256_ps(_mm256_cmpeq_epi32(code, _mm256_set1_epi32(2)));
    const __m256 k3 = _mm256_castsi256_ps(_mm256_cmpeq_epi32(code, _mm256_set1_epi32(3)));
    const __m256 first = _mm256_or_ps(_mm256_or_ps(_mm256_and_ps(k1, px), _mm256_and_ps(k2, py)), _mm256_and_ps(k3, pz));
    const __m256 second = _mm256_or_ps(_mm256_or_ps(_mm256_and_ps(k1, py), _mm256_and_ps(k2, pz)), _mm256_and_ps(k3, px));
    const __m256 ddx = _mm256_sub_ps(first, LoadPair(p.p0, q.p0));
    const __m256 ddy = _mm256_sub_ps(second, LoadPair(p.p1, q.p1));
    const __m256 u = _mm256_add_ps(_mm256_mul_ps(LoadPair(p.a, q.a), ddx), _mm256_mul_ps(LoadPair(p.b, q.b), ddy));
    const __m256 v = _mm256_add_ps(_mm256_mul_ps(LoadPair(p.c, q.c), ddx), _mm256_mul_ps(LoadPair(p.e, q.e), ddy));
    const __m256 zero = _mm256_setzero_ps();
    ok = _mm256_and_ps(ok, _mm256_and_ps(_mm256_cmp_ps(u, zero, _CMP_GE_OS), _mm256_cmp_ps(v, zero, _CMP_GE_OS)));
    ok = _mm256_and_ps(ok, _mm256_cmp_ps(_mm256_add_ps(u, v), _mm256_set1_ps(1.0f), _CMP_LE_OS));
    const int mask = _mm256_movemask_ps(ok);
    if (mask) {
        _mm256_store_ps(out.t, t);
        _mm256_store_ps(out.u, u);
        _mm256_store_ps(out.v, v);
        _mm256_store_ps(out.px, px);
        _mm256_store_ps(out.py, py);
        _mm256_store_ps(out.pz, pz);
    }
    return mask;
}
#endif

#if defined(LUMISECT_WALK_WIDE16)
// Three or four packs side by side (m of them), sixteen lanes at once; the
// lanes of a missing fourth pack repeat the third and are masked out.
inline __m512 LoadQuad(const TriPack* p, unsigned m, size_t field)
{
    auto at = [&](unsigned i) { return _mm_load_ps(reinterpret_cast<const float*>(reinterpret_cast<const char*>(&p[i]) + field)); };
    __m512 v = _mm512_castps128_ps512(at(0));
    v = _mm512_insertf32x4(v, at(1), 1);
    v = _mm512_insertf32x4(v, at(2), 2);
    return _mm512_insertf32x4(v, at(m > 3 ? 3 : 2), 3);
}

template <bool kInclusive>
inline int TestQuad(const TriPack* p, unsigned m, const RayConsts& r, float best, LaneHits& out)
{
    const __mmask16 lanes = m > 3 ? 0xFFFF : 0x0FFF;
    const __m512 nx = LoadQuad(p, m, offsetof(TriPack, nx)), ny = LoadQuad(p, m, offsetof(TriPack, ny)), nz = LoadQuad(p, m, offsetof(TriPack, nz));
    const __m512 den = _mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(nx, r.dx16), _mm512_mul_ps(ny, r.dy16)), _mm512_mul_ps(nz, r.dz16));
    __mmask16 ok = _mm512_mask_cmp_ps_mask(lanes, _mm512_abs_ps(den), _mm512_set1_ps(kFltEpsilon), _CMP_NLT_US);
    const __m512 no = _mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(nx, r.ox16), _mm512_mul_ps(ny, r.oy16)), _mm512_mul_ps(nz, r.oz16));
    const __m512 t = _mm512_div_ps(_mm512_sub_ps(LoadQuad(p, m, offsetof(TriPack, d)), no), den);
    ok = _mm512_mask_cmp_ps_mask(ok, t, _mm512_set1_ps(kMinT), _CMP_GT_OS);
    ok = _mm512_mask_cmp_ps_mask(ok, t, _mm512_set1_ps(best), kInclusive ? _CMP_LE_OS : _CMP_LT_OS);
    if (ok == 0) return 0;
    const __m512 px = _mm512_add_ps(r.ox16, _mm512_mul_ps(t, r.dx16));
    const __m512 py = _mm512_add_ps(r.oy16, _mm512_mul_ps(t, r.dy16));
    const __m512 pz = _mm512_add_ps(r.oz16, _mm512_mul_ps(t, r.dz16));
    // Axis code 1 projects onto (x, y), 2 onto (y, z), 3 onto (z, x); every
    // lane holds one of the three.
    const __m512i code = _mm512_maskz_srli_epi32(0xFFFF, _mm512_castps_si512(LoadQuad(p, m, offsetof(TriPack, index))), kPackAxisShift);
    const __mmask16 k1 = _mm512_cmpeq_epi32_mask(code, _mm512_set1_epi32(1));
    const __mmask16 k2 = _mm512_cmpeq_epi32_mask(code, _mm512_set1_epi32(2));
    const __m512 first = _mm512_mask_blend_ps(k1, _mm512_mask_blend_ps(k2, pz, py), px);
    const __m512 second = _mm512_mask_blend_ps(k1, _mm512_mask_blend_ps(k2, px, pz), py);
    const __m512 ddx = _mm512_sub_ps(first, LoadQuad(p, m, offsetof(TriPack, p0)));
    const __m512 ddy = _mm512_sub_ps(second, LoadQuad(p, m, offsetof(TriPack, p1)));
    const __m512 u = _mm512_add_ps(_mm512_mul_ps(LoadQuad(p, m, offsetof(TriPack, a)), ddx), _mm512_mul_ps(LoadQuad(p, m, offsetof(TriPack, b)), ddy));
    const __m512 v = _mm512_add_ps(_mm512_mul_ps(LoadQuad(p, m, offsetof(TriPack, c)), ddx), _mm512_mul_ps(LoadQuad(p, m, offsetof(TriPack, e)), ddy));
    const __m512 zero = _mm512_setzero_ps();
    ok = _mm512_mask_cmp_ps_mask(ok, u, zero, _CMP_GE_OS);
    ok = _mm512_mask_cmp_ps_mask(ok, v, zero, _CMP_GE_OS);
    ok = _mm512_mask_cmp_ps_mask(ok, _mm512_add_ps(u, v), _mm512_set1_ps(1.0f), _CMP_LE_OS);
    if (ok) {
        _mm512_store_ps(out.t, t);
        _mm512_store_ps(out.u, u);
        _mm512_store_ps(out.v, v);
        _mm512_store_ps(out.px, px);
        _mm512_store_ps(out.py, py);
        _mm512_store_ps(out.pz, pz);
    }
    return ok;
}
#endif

// Tests a leaf; the nearest hit wins, and of hits at the same distance the
// triangle made first, whatever order the cells are visited in.
inline bool TestLeaf(const TriPack* packs, uint32_t count, const RayConsts& r, Hit& hit, float& best, bool found)
{
    bool any = false;
    LaneHits lanes;
    const uint32_t n = (count + 3) / 4;
#if defined(LUMISECT_WALK_WIDE16)
    constexpr uint32_t kStep = 4;
#else
    constexpr uint32_t kStep = 1;
#endif
    for (uint32_t i = 0; i < n; i += kStep) {
#if defined(LUMISECT_WALK_WIDE16)
        const uint32_t m = std::min(n - i, kStep);
        int mask = m >= 3 ? TestQuad<true>(packs + i, m, r, best, lanes)
                   : m == 2 ? TestPair<true>(packs[i], packs[i + 1], r, best, lanes)
                            : TestPack<true>(packs[i], r, best, lanes);
#else
        int mask = TestPack<true>(packs[i], r, best, lanes);
#endif
        for (int l = 0; mask; ++l, mask >>= 1) {
            if (!(mask & 1)) continue;
            const float t = lanes.t[l];
            const uint32_t index = packs[i + l / 4].index[l % 4] & kPackIndexMask;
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
    uint32_t i = 0;
    const uint32_t n = (count + 3) / 4;
#if defined(LUMISECT_WALK_WIDE16)
    for (; i + 2 < n; i += 4)
        if (TestQuad<false>(packs + i, std::min(n - i, 4u), r, tmax, lanes)) return true;
    for (; i + 1 < n; i += 2)
        if (TestPair<false>(packs[i], packs[i + 1], r, tmax, lanes)) return true;
#endif
    for (; i < n; ++i)
        if (TestPack<false>(packs[i], r, tmax, lanes)) return true;
    return false;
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
template <bool kNearestFirst>
__attribute__((always_inline)) inline int MetChildren(const WideNode& w, const BoxRay& r, float tmax, Entry out[kWide])
{
    alignas(64) float t0s[kWide];
    using Mask = std::conditional_t<(kWide > 32), uint64_t, uint32_t>;
    Mask mask = 0;
#if defined(LUMISECT_WALK_WIDE16)
    // Sixteen cells at a time; the cells that hold triangles come first.
    for (unsigned o = 0; o < kWide && w.count[o] != 0; o += 16) {
        __m512 t0 = _mm512_set1_ps(kMinT), t1 = _mm512_set1_ps(tmax);
        for (int a = 0; a < 3; ++a) {
            const float* nearPlane = (r.nearSide[a] ? w.hi[a] : w.lo[a]) + o;
            const float* farPlane = (r.nearSide[a] ? w.lo[a] : w.hi[a]) + o;
            const __m512 tn = _mm512_mul_ps(_mm512_sub_ps(_mm512_load_ps(nearPlane), r.o[a]), r.i[a]);
            const __m512 tf = _mm512_mul_ps(_mm512_sub_ps(_mm512_load_ps(farPlane), r.o[a]), r.i[a]);
            // The zero-masked forms with every lane kept: the same result,
            // without the plain forms' undefined pass-through operand.
            t0 = _mm512_maskz_max_ps(0xFFFF, t0, tn);
            t1 = _mm512_maskz_min_ps(0xFFFF, t1, tf);
        }
        t0 = _mm512_mul_ps(t0, _mm512_set1_ps(kSlackBelow));
        t1 = _mm512_mul_ps(t1, _mm512_set1_ps(kSlackAbove));
        mask |= static_cast<Mask>(_mm512_cmp_ps_mask(t0, t1, _CMP_LE_OQ)) << o;
        _mm512_store_ps(t0s + o, t0);
    }
#elif defined(__SSE2__)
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
        Entry e{w.child[k], w.count[k], t0s[k]};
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


inline Hit Nearest(const Octree& o, const Ray& ray, float tmax)
{
    Hit hit{FLT_MAX, nullptr, {0, 0, 0}, 0, 0, 0};
    if (o.Empty()) return hit;
    const RayConsts rc(ray);
    const BoxRay br(ray);
    float best = tmax;
    bool found = false;
    Entry stack[kStack];
    int top = 0;
    Entry cur{0, kInner, kMinT};
    if (o.wide.empty() && !MeetsRoot(o.nodes[0], br, best, cur.t0)) return hit;
    if (o.wide.empty()) cur = {o.nodes[0].first, o.nodes[0].count, cur.t0};
    for (;;) {
        if (cur.count == kInner) {
            // The nearest child met goes on at once, the others wait.
            Entry kids[kWide];
            const int k = MetChildren<true>(o.wide[cur.child], br, best, kids);
            if (k > 0) {
                Prefetch(kids, k, o.wide.data(), &o.leafPacks[0]);
                for (int i = k - 1; i > 0; --i) stack[top++] = kids[i];
                cur = kids[0];
                continue;
            }
        } else {
            found |= TestLeaf(&o.leafPacks[cur.child], cur.count, rc, hit, best, found);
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
    Entry stack[kStack];
    int top = 0;
    Entry cur{0, kInner, kMinT};
    if (o.wide.empty() && !MeetsRoot(o.nodes[0], br, tmax, cur.t0)) return false;
    if (o.wide.empty()) cur = {o.nodes[0].first, o.nodes[0].count, cur.t0};
    for (;;) {
        if (cur.count == kInner) {
            Entry kids[kWide];
            const int k = MetChildren<false>(o.wide[cur.child], br, tmax, kids);
            if (k > 0) {
                Prefetch(kids, k, o.wide.data(), &o.leafPacks[0]);
                for (int i = k - 1; i > 0; --i) stack[top++] = kids[i];
                cur = kids[0];
                continue;
            }
        } else if (AnyInLeaf(&o.leafPacks[cur.child], cur.count, rc, tmax)) {
            return true;
        }
        if (top == 0) return false;
        cur = stack[--top];
    }
}


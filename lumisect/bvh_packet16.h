// The packet queries' walk over the hierarchy for processors with AVX-512:
// all sixteen rays of a packet walk it together, one ray to a lane of a
// 512-bit register, so a node a packet's rays share is loaded and its
// boxes tested once instead of once for each half. Included by octree.cpp
// after bvh_walk.h in the AVX-512 walk's namespace only.
//
// It is bvh_packet.h's walk lane for lane (see there): the box tests pick
// the planes met first by the sign of each lane's inverse direction and
// fold the slack into it, and a leaf's triangles are tested one at a time
// against the lanes that reached it with the one-ray leaf test's
// operations in the same order, so a lane's hit has the bits of its ray's
// one-ray answer; the nearest hit wins and of equal ones the triangle made
// first.
//
// No include guard: it is meant to be included once, in one namespace.

struct Packet16 {
    __m512 o[3], d[3];
    __m512 iNear[3], iFar[3];
    __mmask16 negative[3];  // lanes whose inverse direction is negative: the far plane is met first
    __m512 tmax;
};

inline Packet16 LoadPacket16(const RayPacket& p)
{
    Packet16 h;
    const float* org[3] = {p.ox, p.oy, p.oz};
    const float* dir[3] = {p.dx, p.dy, p.dz};
    for (int a = 0; a < 3; ++a) {
        alignas(64) float inv[16], near[16], far[16];
        for (int k = 0; k < 16; ++k) {
            float v = dir[a][k];
            if (std::fabs(v) < 1e-30f) v = std::copysign(1e-30f, v);
            inv[k] = 1.0f / v;
            near[k] = inv[k] * kSlackBelow;
            far[k] = inv[k] * kSlackAbove;
        }
        h.o[a] = _mm512_loadu_ps(org[a]);
        h.d[a] = _mm512_loadu_ps(dir[a]);
        // The inverse is never zero (the direction is kept from 1e-30), so
        // its sign is whether it is below zero.
        h.negative[a] = _mm512_cmp_ps_mask(_mm512_load_ps(inv), _mm512_setzero_ps(), _CMP_LT_OQ);
        h.iNear[a] = _mm512_load_ps(near);
        h.iFar[a] = _mm512_load_ps(far);
    }
    h.tmax = _mm512_loadu_ps(p.tmax);
    return h;
}

// Maxima and minima of every lane (the second operand where either is
// NaN, as _mm512_max_ps and _mm512_min_ps): written with an all-lanes mask,
// since GCC 12 warns of an uninitialized value inside the plain forms when
// they are inlined in a loop.
inline __m512 Max16(__m512 a, __m512 b) { return _mm512_maskz_max_ps(0xFFFF, a, b); }
inline __m512 Min16(__m512 a, __m512 b) { return _mm512_maskz_min_ps(0xFFFF, a, b); }

// The lanes of `live` whose ray meets child c of w with kMinT < t <= limit
// (limit already widened by the slack), and where each enters it.
__attribute__((always_inline)) inline __mmask16 MetChildLanes16(const BvhNode& w, unsigned c, const Packet16& h, __m512 limit,
                                                                __mmask16 live, __m512& enter)
{
    __m512 t0 = _mm512_set1_ps(kMinT * kSlackBelow), t1 = limit;
    for (int a = 0; a < 3; ++a) {
        const __m512 lo = _mm512_set1_ps(w.lo[a][c]), hi = _mm512_set1_ps(w.hi[a][c]);
        const __m512 nearPlane = _mm512_mask_blend_ps(h.negative[a], lo, hi);
        const __m512 farPlane = _mm512_mask_blend_ps(h.negative[a], hi, lo);
        // The distances second in max and min, as the one-ray test has them.
        t0 = Max16(t0, _mm512_mul_ps(_mm512_sub_ps(nearPlane, h.o[a]), h.iNear[a]));
        t1 = Min16(t1, _mm512_mul_ps(_mm512_sub_ps(farPlane, h.o[a]), h.iFar[a]));
    }
    enter = t0;
    return _mm512_mask_cmp_ps_mask(live, t0, t1, _CMP_LE_OQ);
}

// Lane `k` of a triangle pack's fields, in every lane.
struct OneTriangle16 {
    __m512 nx, ny, nz, d, a, b, c, e, p0, p1;
    uint32_t index;  // with the axis code, as in the pack
};

inline OneTriangle16 TriangleOfPack16(const TriPack& p, int k)
{
    return {_mm512_set1_ps(p.nx[k]), _mm512_set1_ps(p.ny[k]), _mm512_set1_ps(p.nz[k]), _mm512_set1_ps(p.d[k]),
            _mm512_set1_ps(p.a[k]),  _mm512_set1_ps(p.b[k]),  _mm512_set1_ps(p.c[k]),  _mm512_set1_ps(p.e[k]),
            _mm512_set1_ps(p.p0[k]), _mm512_set1_ps(p.p1[k]), p.index[k]};
}

struct LaneBest16 {
    __m512 t, u, v, px, py, pz;
    __m512i index;
    __mmask16 found;  // the lanes that have a hit
};

// One triangle against the packet's rays: the lanes (of `live`) it hits
// with kMinT < t, t <= best (kInclusive) or t < best, with t, u, v and the
// point.
template <bool kInclusive>
__attribute__((always_inline)) inline __mmask16 HitLanes16(const OneTriangle16& tri, const Packet16& h, __m512 best, __mmask16 live,
                                                          __m512& t, __m512& u, __m512& v, __m512 q[3])
{
    const __m512 den = _mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(tri.nx, h.d[0]), _mm512_mul_ps(tri.ny, h.d[1])), _mm512_mul_ps(tri.nz, h.d[2]));
    const __m512 absDen = _mm512_castsi512_ps(_mm512_and_si512(_mm512_castps_si512(den), _mm512_set1_epi32(0x7FFFFFFF)));
    __mmask16 ok = _mm512_mask_cmp_ps_mask(live, absDen, _mm512_set1_ps(kFltEpsilon), _CMP_NLT_US);
    const __m512 no = _mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(tri.nx, h.o[0]), _mm512_mul_ps(tri.ny, h.o[1])), _mm512_mul_ps(tri.nz, h.o[2]));
    t = _mm512_div_ps(_mm512_sub_ps(tri.d, no), den);
    ok = _mm512_mask_cmp_ps_mask(ok, t, _mm512_set1_ps(kMinT), _CMP_GT_OQ);
    ok = _mm512_mask_cmp_ps_mask(ok, t, best, kInclusive ? _CMP_LE_OQ : _CMP_LT_OQ);
    if (ok == 0) return ok;
    q[0] = _mm512_add_ps(h.o[0], _mm512_mul_ps(t, h.d[0]));
    q[1] = _mm512_add_ps(h.o[1], _mm512_mul_ps(t, h.d[1]));
    q[2] = _mm512_add_ps(h.o[2], _mm512_mul_ps(t, h.d[2]));
    // Axis code 1 projects onto (x, y), 2 onto (y, z), 3 onto (z, x).
    const uint32_t code = tri.index >> kPackAxisShift;
    const int i0 = code == 2 ? 1 : code == 3 ? 2 : 0;
    const int i1 = code == 2 ? 2 : code == 3 ? 0 : 1;
    const __m512 ddx = _mm512_sub_ps(q[i0], tri.p0);
    const __m512 ddy = _mm512_sub_ps(q[i1], tri.p1);
    u = _mm512_add_ps(_mm512_mul_ps(tri.a, ddx), _mm512_mul_ps(tri.b, ddy));
    v = _mm512_add_ps(_mm512_mul_ps(tri.c, ddx), _mm512_mul_ps(tri.e, ddy));
    const __m512 zero = _mm512_setzero_ps();
    ok = _mm512_mask_cmp_ps_mask(ok, u, zero, _CMP_GE_OQ);
    ok = _mm512_mask_cmp_ps_mask(ok, v, zero, _CMP_GE_OQ);
    return _mm512_mask_cmp_ps_mask(ok, _mm512_add_ps(u, v), _mm512_set1_ps(1.0f), _CMP_LE_OQ);
}

// A leaf's triangles (one or two packs; padding never hits) against the
// lanes of `live`: each lane keeps the nearest hit, and of equal ones the
// triangle made first.
inline void NearestInLeaf16(const TriPack* packs, uint32_t count, const Packet16& h, __mmask16 live, LaneBest16& best)
{
    const uint32_t n = count > 4 ? 8 : 4;
    for (uint32_t j = 0; j < n; ++j) {
        const OneTriangle16 tri = TriangleOfPack16(packs[j / 4], static_cast<int>(j % 4));
        __m512 t, u, v, q[3];
        const __mmask16 ok = HitLanes16<true>(tri, h, best.t, live, t, u, v, q);
        if (ok == 0) continue;
        const __m512i index = _mm512_set1_epi32(static_cast<int>(tri.index & kPackIndexMask));
        // Nearer, or as near and made earlier than the lane's hit so far.
        const __mmask16 earlier =
            _mm512_mask_cmpgt_epi32_mask(_mm512_mask_cmp_ps_mask(ok & best.found, t, best.t, _CMP_EQ_OQ), best.index, index);
        const __mmask16 take = _mm512_mask_cmp_ps_mask(ok, t, best.t, _CMP_LT_OQ) | earlier;
        if (take == 0) continue;
        best.t = _mm512_mask_blend_ps(take, best.t, t);
        best.u = _mm512_mask_blend_ps(take, best.u, u);
        best.v = _mm512_mask_blend_ps(take, best.v, v);
        best.px = _mm512_mask_blend_ps(take, best.px, q[0]);
        best.py = _mm512_mask_blend_ps(take, best.py, q[1]);
        best.pz = _mm512_mask_blend_ps(take, best.pz, q[2]);
        best.index = _mm512_mask_blend_epi32(take, best.index, index);
        best.found = static_cast<__mmask16>(best.found | take);
    }
}

// The lanes of `live` some triangle of the leaf blocks (kMinT < t < tmax).
inline __mmask16 BlockedInLeaf16(const TriPack* packs, uint32_t count, const Packet16& h, __mmask16 live)
{
    __mmask16 blocked = 0;
    const uint32_t n = count > 4 ? 8 : 4;
    for (uint32_t j = 0; j < n && blocked != live; ++j) {
        const OneTriangle16 tri = TriangleOfPack16(packs[j / 4], static_cast<int>(j % 4));
        __m512 t, u, v, q[3];
        blocked = static_cast<__mmask16>(blocked | HitLanes16<false>(tri, h, h.tmax, static_cast<__mmask16>(live & ~blocked), t, u, v, q));
    }
    return static_cast<__mmask16>(blocked & live);
}

struct PacketBvhEntry16 {
    uint32_t child;
    uint32_t count;   // 0 for a node
    __mmask16 lanes;  // the lanes that met its box
    float t0;         // the nearest of their entry distances
};

// The nearest of the entry distances of the lanes in `lanes`.
inline float NearestEntry16(__m512 enter, __mmask16 lanes)
{
    alignas(64) float e[16];
    _mm512_store_ps(e, enter);
    float m = FLT_MAX;
    for (unsigned rest = lanes; rest; rest &= rest - 1) m = std::min(m, e[__builtin_ctz(rest)]);
    return m;
}

inline void NearestPacketBvh(const Octree& o, const RayPacket& p, Hit* out)
{
    const __mmask16 live = static_cast<__mmask16>(p.active & 0xFFFFu);
    if (!live) return;
    const Packet16 h = LoadPacket16(p);
    const BvhNode* nodes = o.bvh.data();
    const TriPack* packs = o.bvhPacks.data();
    LaneBest16 best{h.tmax, _mm512_setzero_ps(), _mm512_setzero_ps(), _mm512_setzero_ps(), _mm512_setzero_ps(), _mm512_setzero_ps(),
                    _mm512_setzero_si512(), 0};
    PacketBvhEntry16 stack[kBvhStack];
    int top = 0;
    PacketBvhEntry16 cur{0, 0, live, kMinT};
    for (;;) {
        if (cur.count == 0) {
            const BvhNode& w = nodes[cur.child];
            const __m512 limit = _mm512_mul_ps(best.t, _mm512_set1_ps(kSlackAbove));
            const int base = top;
            for (unsigned c = 0; c < kBvhWide && w.lo[0][c] == w.lo[0][c]; ++c) {
                __m512 enter;
                const __mmask16 lanes = MetChildLanes16(w, c, h, limit, cur.lanes, enter);
                if (!lanes) continue;
                const PacketBvhEntry16 e{w.child[c], w.count[c], lanes, NearestEntry16(enter, lanes)};
                PrefetchBvh(e.child, e.count, nodes, packs);
                PushFarthestFirst(stack, top, base, e);
            }
        } else {
            NearestInLeaf16(packs + cur.child, cur.count, h, cur.lanes, best);
        }
        // A child whose box starts after every one of its lanes' best hits
        // is dropped; only lanes whose hit may still be beaten go on.
        do {
            if (top == 0) goto done;
            cur = stack[--top];
            cur.lanes = _mm512_mask_cmp_ps_mask(cur.lanes, _mm512_set1_ps(cur.t0), best.t, _CMP_LE_OQ);
        } while (!cur.lanes);
    }
done:
    alignas(64) float t[16], u[16], v[16], px[16], py[16], pz[16];
    alignas(64) uint32_t index[16];
    _mm512_store_ps(t, best.t);
    _mm512_store_ps(u, best.u);
    _mm512_store_ps(v, best.v);
    _mm512_store_ps(px, best.px);
    _mm512_store_ps(py, best.py);
    _mm512_store_ps(pz, best.pz);
    _mm512_store_si512(index, best.index);
    for (unsigned k = 0; k < 16; ++k) {
        if (!((live >> k) & 1u)) continue;
        Hit& hit = out[k];
        if ((best.found >> k) & 1u) hit = {t[k], o.Triangle(index[k]), {px[k], py[k], pz[k]}, u[k], v[k], index[k]};
        else hit = {FLT_MAX, nullptr, {0, 0, 0}, 0, 0, 0};
    }
}

inline uint32_t OccludedPacketBvh(const Octree& o, const RayPacket& p)
{
    const __mmask16 live = static_cast<__mmask16>(p.active & 0xFFFFu);
    if (!live) return 0;
    const Packet16 h = LoadPacket16(p);
    const BvhNode* nodes = o.bvh.data();
    const TriPack* packs = o.bvhPacks.data();
    const __m512 limit = _mm512_mul_ps(h.tmax, _mm512_set1_ps(kSlackAbove));
    PacketBvhEntry16 stack[kBvhStack];
    int top = 0;
    __mmask16 open = live;  // lanes not yet known to be blocked
    PacketBvhEntry16 cur{0, 0, live, kMinT};
    for (;;) {
        if (cur.count == 0) {
            const BvhNode& w = nodes[cur.child];
            for (unsigned c = 0; c < kBvhWide && w.lo[0][c] == w.lo[0][c]; ++c) {
                __m512 enter;
                const __mmask16 lanes = MetChildLanes16(w, c, h, limit, cur.lanes, enter);
                if (!lanes) continue;
                stack[top++] = {w.child[c], w.count[c], lanes, kMinT};
                PrefetchBvh(w.child[c], w.count[c], nodes, packs);
            }
        } else {
            open = static_cast<__mmask16>(open & ~BlockedInLeaf16(packs + cur.child, cur.count, h, cur.lanes));
            if (!open) break;
        }
        do {
            if (top == 0) goto done;
            cur = stack[--top];
            cur.lanes = static_cast<__mmask16>(cur.lanes & open);
        } while (!cur.lanes);
    }
done:
    return static_cast<uint32_t>(live & ~open);
}

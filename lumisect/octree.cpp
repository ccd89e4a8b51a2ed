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
#include <array>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <new>
#include <string_view>
#include <type_traits>

#if defined(__linux__)
#include <sys/mman.h>
#endif


#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__) && !defined(LUMISECT_NO_WIDE16)
#include <immintrin.h>
#define LUMISECT_HAVE_WIDE16 1
#endif

using namespace lumisect;

int lumisect::WidestLanes()
{
    static const int lanes = [] {
        int widest = 4;
#if defined(LUMISECT_HAVE_WIDE16)
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx")) widest = 8;
        // The AVX-512 walk compares eight lanes into a mask register too,
        // which takes the 256-bit forms of AVX-512VL.
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl")) widest = 16;
#endif
        if (const char* cap = std::getenv("LUMISECT_VECTOR")) {
            const std::string_view c(cap);
            if (c == "avx2" || c == "avx") widest = std::min(widest, 8);
            else if (c == "sse2" || c == "sse") widest = 4;
        }
        return widest;
    }();
    return lanes;
}

const char* rtVectorPath(void)
{
    switch (lumisect::WidestLanes()) {
    case 16: return "AVX-512";
    case 8:
#if defined(LUMISECT_HAVE_WIDE16)
        if (__builtin_cpu_supports("avx2")) return "AVX2";
#endif
        return "AVX";
    default: return "SSE2";
    }
}

namespace {

constexpr unsigned kLeafLimit = 16;
constexpr unsigned kMaxLevel = 9;
// Small inner cells the walk takes as one leaf (see WidenCell).
constexpr uint32_t kMergeLimit = 32;

// Separating-axis overlap of a triangle (vertices relative to the cube
// centre) with a cube of half edge h; touching counts as overlap. The axes:
// the cube's three normals, the triangle's normal, and the nine products of
// a cube normal with a triangle edge. For an edge axis two of the vertices
// project to the same value, so only two projections are needed.
inline bool Outside(float p, float q, float r) { return std::min(p, q) > r || std::max(p, q) < -r; }

}  // namespace

bool lumisect::TriangleOverlapsCube(const Vec3 v[3], float h)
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

namespace {

#if defined(__SSE2__)
// The cubes' test four at a time, with SSE2.
namespace lanes4 {
using V = __m128;
inline V Set1(float f) { return _mm_set1_ps(f); }
inline V Zero() { return _mm_setzero_ps(); }
inline V AllOnes() { return _mm_castsi128_ps(_mm_set1_epi32(-1)); }
inline V Add(V a, V b) { return _mm_add_ps(a, b); }
inline V Sub(V a, V b) { return _mm_sub_ps(a, b); }
inline V Mul(V a, V b) { return _mm_mul_ps(a, b); }
inline V Min(V a, V b) { return _mm_min_ps(a, b); }
inline V Max(V a, V b) { return _mm_max_ps(a, b); }
inline V And(V a, V b) { return _mm_and_ps(a, b); }
inline V Or(V a, V b) { return _mm_or_ps(a, b); }
inline V AndNot(V a, V b) { return _mm_andnot_ps(a, b); }
inline V Abs(V a) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), a); }
inline V CmpLe(V a, V b) { return _mm_cmple_ps(a, b); }
inline V CmpLt(V a, V b) { return _mm_cmplt_ps(a, b); }
inline V CmpGt(V a, V b) { return _mm_cmpgt_ps(a, b); }
inline int MoveMask(V a) { return _mm_movemask_ps(a); }
inline V Coord(const Vec3* v, int k, int a) { return Set1(a == 0 ? v[k].x : a == 1 ? v[k].y : v[k].z); }
#include "lumisect/overlap_lanes.h"
}  // namespace lanes4
#endif

#if defined(LUMISECT_HAVE_WIDE16)
// Eight at a time (all the children of a cell in one go) where the
// processor has AVX; the same operations lane by lane.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx")
#endif
namespace lanes8 {
using V = __m256;
inline V Set1(float f) { return _mm256_set1_ps(f); }
inline V Zero() { return _mm256_setzero_ps(); }
inline V AllOnes() { return _mm256_castsi256_ps(_mm256_set1_epi32(-1)); }
inline V Add(V a, V b) { return _mm256_add_ps(a, b); }
inline V Sub(V a, V b) { return _mm256_sub_ps(a, b); }
inline V Mul(V a, V b) { return _mm256_mul_ps(a, b); }
inline V Min(V a, V b) { return _mm256_min_ps(a, b); }
inline V Max(V a, V b) { return _mm256_max_ps(a, b); }
inline V And(V a, V b) { return _mm256_and_ps(a, b); }
inline V Or(V a, V b) { return _mm256_or_ps(a, b); }
inline V AndNot(V a, V b) { return _mm256_andnot_ps(a, b); }
inline V Abs(V a) { return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), a); }
inline V CmpLe(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_LE_OS); }
inline V CmpLt(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_LT_OS); }
inline V CmpGt(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_GT_OS); }
inline int MoveMask(V a) { return _mm256_movemask_ps(a); }
inline V Coord(const Vec3* v, int k, int a) { return Set1(a == 0 ? v[k].x : a == 1 ? v[k].y : v[k].z); }
#include "lumisect/overlap_lanes.h"

unsigned EightChildren(const Vec3 v[3], const float cc[3][2], float h)
{
    const V x = _mm256_setr_ps(cc[0][0], cc[0][1], cc[0][0], cc[0][1], cc[0][0], cc[0][1], cc[0][0], cc[0][1]);
    const V y = _mm256_setr_ps(cc[1][0], cc[1][0], cc[1][1], cc[1][1], cc[1][0], cc[1][0], cc[1][1], cc[1][1]);
    const V z = _mm256_setr_ps(cc[2][0], cc[2][0], cc[2][0], cc[2][0], cc[2][1], cc[2][1], cc[2][1], cc[2][1]);
    return OverlapLanes(v, x, y, z, h);
}
}  // namespace lanes8
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// Two triangles at once, each against all eight children, where the
// processor has AVX-512 (with its DQ part for the logic on float lanes):
// lanes 0-7 the first triangle, 8-15 the second, the same operations lane
// by lane as above.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512dq,popcnt"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512dq,popcnt")
#endif
namespace lanes16 {
using V = __m512;
inline V Set1(float f) { return _mm512_set1_ps(f); }
inline V Zero() { return _mm512_setzero_ps(); }
inline V AllOnes() { return _mm512_castsi512_ps(_mm512_set1_epi32(-1)); }
inline V Add(V a, V b) { return _mm512_add_ps(a, b); }
inline V Sub(V a, V b) { return _mm512_sub_ps(a, b); }
inline V Mul(V a, V b) { return _mm512_mul_ps(a, b); }
// The zero-masked forms with every lane kept: the plain ones leave an
// operand undefined, which the compiler warns about.
inline V Min(V a, V b) { return _mm512_maskz_min_ps(0xFFFF, a, b); }
inline V Max(V a, V b) { return _mm512_maskz_max_ps(0xFFFF, a, b); }
inline V And(V a, V b) { return _mm512_and_ps(a, b); }
inline V Or(V a, V b) { return _mm512_or_ps(a, b); }
inline V AndNot(V a, V b) { return _mm512_andnot_ps(a, b); }
inline V Abs(V a) { return _mm512_andnot_ps(_mm512_set1_ps(-0.0f), a); }
inline V FromMask(__mmask16 m) { return _mm512_castsi512_ps(_mm512_movm_epi32(m)); }
inline V CmpLe(V a, V b) { return FromMask(_mm512_cmp_ps_mask(a, b, _CMP_LE_OS)); }
inline V CmpLt(V a, V b) { return FromMask(_mm512_cmp_ps_mask(a, b, _CMP_LT_OS)); }
inline V CmpGt(V a, V b) { return FromMask(_mm512_cmp_ps_mask(a, b, _CMP_GT_OS)); }
inline int MoveMask(V a) { return _mm512_movepi32_mask(_mm512_castps_si512(a)); }
struct TwoTriangles {
    const Vec3* first;
    const Vec3* second;
};
inline V Coord(const TwoTriangles& t, int k, int a)
{
    auto c = [a](const Vec3& p) { return a == 0 ? p.x : a == 1 ? p.y : p.z; };
    return _mm512_mask_blend_ps(0xFF00, _mm512_set1_ps(c(t.first[k])), _mm512_set1_ps(c(t.second[k])));
}
#include "lumisect/overlap_lanes.h"

unsigned EightChildrenTwice(const Vec3 a[3], const Vec3 b[3], const float cc[3][2], float h)
{
    const V x = _mm512_setr_ps(cc[0][0], cc[0][1], cc[0][0], cc[0][1], cc[0][0], cc[0][1], cc[0][0], cc[0][1], cc[0][0], cc[0][1], cc[0][0],
                               cc[0][1], cc[0][0], cc[0][1], cc[0][0], cc[0][1]);
    const V y = _mm512_setr_ps(cc[1][0], cc[1][0], cc[1][1], cc[1][1], cc[1][0], cc[1][0], cc[1][1], cc[1][1], cc[1][0], cc[1][0], cc[1][1],
                               cc[1][1], cc[1][0], cc[1][0], cc[1][1], cc[1][1]);
    const V z = _mm512_setr_ps(cc[2][0], cc[2][0], cc[2][0], cc[2][0], cc[2][1], cc[2][1], cc[2][1], cc[2][1], cc[2][0], cc[2][0], cc[2][0],
                               cc[2][0], cc[2][1], cc[2][1], cc[2][1], cc[2][1]);
    return OverlapLanes(TwoTriangles{a, b}, x, y, z, h);
}
// The list of one child of a split cell: in[k] for every k whose mask has
// bit `bit`, in order, sixteen triangles to a step. Returns how many; writes
// up to fifteen elements past them.
size_t ChildList16(uint32_t* out, const uint32_t* in, const uint8_t* masks, uint32_t count, unsigned bit)
{
    const __m512i b = _mm512_set1_epi32(1 << bit);
    size_t f = 0;
    uint32_t k = 0;
    for (; k + 16 <= count; k += 16) {
        // The zero-masked form with every lane kept (see Min above).
        const __m512i m = _mm512_maskz_cvtepu8_epi32(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks + k)));
        const __mmask16 take = _mm512_test_epi32_mask(m, b);
        _mm512_storeu_si512(out + f, _mm512_maskz_compress_epi32(take, _mm512_loadu_si512(in + k)));
        f += static_cast<size_t>(__builtin_popcount(take));
    }
    for (; k < count; ++k) {
        out[f] = in[k];
        f += (masks[k] >> bit) & 1u;
    }
    return f;
}

}  // namespace lanes16
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

bool CpuHasAvx()
{
    return lumisect::WidestLanes() >= 8;
}

bool CpuHasAvx512Dq()
{
    __builtin_cpu_init();
    return lumisect::WidestLanes() >= 16 && __builtin_cpu_supports("avx512dq");
}
#endif

}  // namespace

unsigned lumisect::ChildrenOverlapped(const Vec3 v[3], const float cc[3][2], float h, unsigned which, bool widest)
{
#if defined(LUMISECT_HAVE_WIDE16)
    // A constant of the processor, found out once.
    static const bool eightAtOnce = CpuHasAvx();
    if (widest && eightAtOnce) return lanes8::EightChildren(v, cc, h) & which;
#else
    (void)widest;
#endif
#if defined(__SSE2__)
    // Children 0-3 and 4-7 differ only in z.
    const __m128 x = _mm_setr_ps(cc[0][0], cc[0][1], cc[0][0], cc[0][1]);
    const __m128 y = _mm_setr_ps(cc[1][0], cc[1][0], cc[1][1], cc[1][1]);
    unsigned mask = 0;
    if (which & 0x0Fu) mask |= lanes4::OverlapLanes(v, x, y, _mm_set1_ps(cc[2][0]), h);
    if (which & 0xF0u) mask |= lanes4::OverlapLanes(v, x, y, _mm_set1_ps(cc[2][1]), h) << 4;
    return mask & which;
#else
    unsigned mask = 0;
    for (unsigned left = which & 0xFFu; left; left &= left - 1) {
        const int i = __builtin_ctz(left);
        const Vec3 c{cc[0][i & 1], cc[1][(i >> 1) & 1], cc[2][(i >> 2) & 1]};
        const Vec3 rel[3] = {v[0] - c, v[1] - c, v[2] - c};
        // A corner inside the cube settles it without the full test.
        auto in = [h](const Vec3& q) { return std::fabs(q.x) <= h && std::fabs(q.y) <= h && std::fabs(q.z) <= h; };
        if (in(rel[0]) || in(rel[1]) || in(rel[2]) || TriangleOverlapsCube(rel, h)) mask |= 1u << i;
    }
    return mask;
#endif
}

unsigned lumisect::ChildrenOverlappedPair(const Vec3 a[3], const Vec3 b[3], const float cc[3][2], float h, unsigned whichA, unsigned whichB,
                                          bool widest)
{
#if defined(LUMISECT_HAVE_WIDE16)
    static const bool sixteenAtOnce = CpuHasAvx512Dq();
    if (widest && sixteenAtOnce) return lanes16::EightChildrenTwice(a, b, cc, h) & (whichA | whichB << 8);
#endif
    return ChildrenOverlapped(a, cc, h, whichA, widest) | ChildrenOverlapped(b, cc, h, whichB, widest) << 8;
}

namespace {

// The children on each side of a split plane, as masks of child numbers:
// [axis][sides met, bit 0 the low side and bit 1 the high side].
constexpr uint8_t kSides[3][4] = {{0x00, 0x55, 0xAA, 0xFF}, {0x00, 0x33, 0xCC, 0xFF}, {0x00, 0x0F, 0xF0, 0xFF}};

// How many of the masks have each bit: counts[i] for bit i. Inlined into
// callers built for wider processors, which count bits in one instruction.
__attribute__((always_inline)) inline void CountChildren(uint32_t counts[8], const uint8_t* masks, uint32_t count)
{
    for (int i = 0; i < 8; ++i) counts[i] = 0;
    uint32_t k = 0;
#if defined(__SSE2__)
    // Sixteen masks to a step: shifted so that bit i of each byte is its
    // top bit, which the byte mask collects.
    for (; k + 16 <= count; k += 16) {
        const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks + k));
        counts[0] += static_cast<uint32_t>(__builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_slli_epi64(m, 7)))));
        counts[1] += static_cast<uint32_t>(__builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_slli_epi64(m, 6)))));
        counts[2] += static_cast<uint32_t>(__builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_slli_epi64(m, 5)))));
        counts[3] += static_cast<uint32_t>(__builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_slli_epi64(m, 4)))));
        counts[4] += static_cast<uint32_t>(__builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_slli_epi64(m, 3)))));
        counts[5] += static_cast<uint32_t>(__builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_slli_epi64(m, 2)))));
        counts[6] += static_cast<uint32_t>(__builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_slli_epi64(m, 1)))));
        counts[7] += static_cast<uint32_t>(__builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(m))));
    }
#endif
    for (; k < count; ++k)
        for (int i = 0; i < 8; ++i) counts[i] += (masks[k] >> i) & 1u;
}

// The box of each triangle against the children, one at a time. A child
// that holds part of the box waits for the exact test, which takes two
// triangles at once.
void SplitMasksOneByOne(uint8_t* masks, const uint32_t* list, uint32_t count, const Box* boxes, const Vec3* corners,
                        const float cc[3][2], float ch, bool widest)
{
    uint32_t waiting = UINT32_MAX;  // a triangle whose exact test waits for a second one
    unsigned waitingPartial = 0;
    for (uint32_t k = 0; k < count; ++k) {
        const Box& bb = boxes[list[k]];
        unsigned touch = 0xFF, inside = 0xFF;
        for (int a = 0; a < 3; ++a) {
            unsigned t = 0, in = 0;
            for (int side = 0; side < 2; ++side) {
                const float lo = bb.lo[a] - cc[a][side], hi = bb.hi[a] - cc[a][side];
                // Bitwise, not short-circuit: which side a box falls on is
                // data, and a branch on it is mispredicted half the time.
                const unsigned meets = static_cast<unsigned>(!((lo > ch) | (hi < -ch)));
                const unsigned within = static_cast<unsigned>(!((lo < -ch) | (hi > ch)));
                t |= meets << side;
                in |= (meets & within) << side;
            }
            touch &= kSides[a][t];
            inside &= kSides[a][in];
        }
        masks[k] = static_cast<uint8_t>(inside);
        const unsigned partial = touch & ~inside;
        if (!partial) continue;
        if (waiting == UINT32_MAX) {
            waiting = k;
            waitingPartial = partial;
            continue;
        }
        const unsigned both =
            ChildrenOverlappedPair(corners + 3 * size_t(list[waiting]), corners + 3 * size_t(list[k]), cc, ch, waitingPartial, partial, widest);
        masks[waiting] = static_cast<uint8_t>(masks[waiting] | (both & 0xFFu));
        masks[k] = static_cast<uint8_t>(masks[k] | (both >> 8));
        waiting = UINT32_MAX;
    }
    if (waiting != UINT32_MAX)
        masks[waiting] = static_cast<uint8_t>(masks[waiting] | ChildrenOverlapped(corners + 3 * size_t(list[waiting]), cc, ch, waitingPartial, widest));
}

#if defined(LUMISECT_HAVE_WIDE16)
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512dq,popcnt"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512dq,popcnt")
#endif
// The same sixteen boxes to a step: the same subtractions and comparisons
// lane by lane, so every mask comes out as above. The triangles whose box
// lies partly in a child are passed on to the exact test in pairs, in list
// order. The boxes are gathered by their float offsets (six a box), which
// the caller keeps within 32 bits.
void SplitMasks16(uint8_t* masks, const uint32_t* list, uint32_t count, const Box* boxes, const Vec3* corners, const float cc[3][2],
                  float ch)
{
    static_assert(sizeof(Box) == 6 * sizeof(float), "a box is its six floats");
    const float* base = reinterpret_cast<const float*>(boxes);
    const __m512 pos = _mm512_set1_ps(ch), neg = _mm512_set1_ps(-ch);
    __m512i sides[3];
    for (int a = 0; a < 3; ++a)
        sides[a] = _mm512_setr_epi32(kSides[a][0], kSides[a][1], kSides[a][2], kSides[a][3], 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m512i six = _mm512_set1_epi32(6);
    uint32_t waiting = UINT32_MAX;
    unsigned waitingPartial = 0;
    alignas(64) uint32_t partials[16];
    for (uint32_t k = 0; k < count; k += 16) {
        const __mmask16 live = count - k >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (count - k)) - 1u);
        const __m512i at = _mm512_mullo_epi32(_mm512_maskz_loadu_epi32(live, list + k), six);
        __m512i touch = _mm512_set1_epi32(0xFF), inside = touch;
        for (int a = 0; a < 3; ++a) {
            const __m512 lo = _mm512_mask_i32gather_ps(_mm512_setzero_ps(), live, at, base + a, 4);
            const __m512 hi = _mm512_mask_i32gather_ps(_mm512_setzero_ps(), live, at, base + 3 + a, 4);
            __m512i t = _mm512_setzero_si512(), in = t;
            for (int side = 0; side < 2; ++side) {
                const __m512 c = _mm512_set1_ps(cc[a][side]);
                const __m512 l = _mm512_sub_ps(lo, c), h = _mm512_sub_ps(hi, c);
                const __mmask16 meets =
                    __mmask16(~(_mm512_cmp_ps_mask(l, pos, _CMP_GT_OQ) | _mm512_cmp_ps_mask(h, neg, _CMP_LT_OQ)));
                const __mmask16 within =
                    __mmask16(~(_mm512_cmp_ps_mask(l, neg, _CMP_LT_OQ) | _mm512_cmp_ps_mask(h, pos, _CMP_GT_OQ)));
                const __m512i bit = _mm512_set1_epi32(1 << side);
                t = _mm512_mask_or_epi32(t, meets, t, bit);
                in = _mm512_mask_or_epi32(in, __mmask16(meets & within), in, bit);
            }
            touch = _mm512_maskz_and_epi32(0xFFFF, touch, _mm512_maskz_permutexvar_epi32(0xFFFF, t, sides[a]));
            inside = _mm512_maskz_and_epi32(0xFFFF, inside, _mm512_maskz_permutexvar_epi32(0xFFFF, in, sides[a]));
        }
        _mm512_mask_cvtepi32_storeu_epi8(masks + k, live, inside);
        const __m512i partial = _mm512_maskz_andnot_epi32(0xFFFF, inside, touch);
        unsigned part = _mm512_mask_test_epi32_mask(live, partial, partial);
        if (!part) continue;
        _mm512_store_si512(partials, partial);
        for (; part; part &= part - 1) {
            const uint32_t j = k + static_cast<uint32_t>(__builtin_ctz(part));
            const unsigned p = partials[j - k];
            if (waiting == UINT32_MAX) {
                waiting = j;
                waitingPartial = p;
                continue;
            }
            const unsigned both = lanes16::EightChildrenTwice(corners + 3 * size_t(list[waiting]), corners + 3 * size_t(list[j]), cc, ch) &
                                  (waitingPartial | p << 8);
            masks[waiting] = static_cast<uint8_t>(masks[waiting] | (both & 0xFFu));
            masks[j] = static_cast<uint8_t>(masks[j] | (both >> 8));
            waiting = UINT32_MAX;
        }
    }
    if (waiting != UINT32_MAX)
        masks[waiting] = static_cast<uint8_t>(masks[waiting] | ChildrenOverlapped(corners + 3 * size_t(list[waiting]), cc, ch, waitingPartial));
}
void CountChildren16(uint32_t counts[8], const uint8_t* masks, uint32_t count) { CountChildren(counts, masks, count); }
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

#if defined(LUMISECT_HAVE_WIDE16)
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,popcnt"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,popcnt")
#endif
// Eight boxes to a step, for processors with AVX2 but not AVX-512: the
// same subtractions and comparisons lane by lane as one by one, so every
// mask comes out alike. A triangle whose box lies partly in a child is
// passed on to the exact test, all eight children at once, in list order.
// The boxes are gathered by their float offsets, kept within 32 bits by
// the caller as for sixteen.
void SplitMasks8(uint8_t* masks, const uint32_t* list, uint32_t count, const Box* boxes, const Vec3* corners, const float cc[3][2], float ch)
{
    const float* base = reinterpret_cast<const float*>(boxes);
    const __m256 pos = _mm256_set1_ps(ch), neg = _mm256_set1_ps(-ch);
    __m256i sides[3];
    for (int a = 0; a < 3; ++a) sides[a] = _mm256_setr_epi32(kSides[a][0], kSides[a][1], kSides[a][2], kSides[a][3], 0, 0, 0, 0);
    const __m256i six = _mm256_set1_epi32(6);
    const __m256i laneBits = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    alignas(32) uint32_t inside8[8], partial8[8];
    for (uint32_t k = 0; k < count; k += 8) {
        const uint32_t n = std::min<uint32_t>(8, count - k);
        const __m256i liveLanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(n)), laneBits);
        const __m256i at = _mm256_mullo_epi32(_mm256_maskload_epi32(reinterpret_cast<const int*>(list + k), liveLanes), six);
        __m256i touch = _mm256_set1_epi32(0xFF), inside = touch;
        for (int a = 0; a < 3; ++a) {
            const __m256 lo = _mm256_mask_i32gather_ps(_mm256_setzero_ps(), base + a, at, _mm256_castsi256_ps(liveLanes), 4);
            const __m256 hi = _mm256_mask_i32gather_ps(_mm256_setzero_ps(), base + 3 + a, at, _mm256_castsi256_ps(liveLanes), 4);
            __m256i t = _mm256_setzero_si256(), in = t;
            for (int side = 0; side < 2; ++side) {
                const __m256 c = _mm256_set1_ps(cc[a][side]);
                const __m256 l = _mm256_sub_ps(lo, c), h = _mm256_sub_ps(hi, c);
                const __m256i meets =
                    _mm256_castps_si256(_mm256_andnot_ps(_mm256_or_ps(_mm256_cmp_ps(l, pos, _CMP_GT_OQ), _mm256_cmp_ps(h, neg, _CMP_LT_OQ)),
                                                         _mm256_castsi256_ps(_mm256_set1_epi32(-1))));
                const __m256i within =
                    _mm256_castps_si256(_mm256_andnot_ps(_mm256_or_ps(_mm256_cmp_ps(l, neg, _CMP_LT_OQ), _mm256_cmp_ps(h, pos, _CMP_GT_OQ)),
                                                         _mm256_castsi256_ps(_mm256_set1_epi32(-1))));
                const __m256i bit = _mm256_set1_epi32(1 << side);
                t = _mm256_or_si256(t, _mm256_and_si256(meets, bit));
                in = _mm256_or_si256(in, _mm256_and_si256(_mm256_and_si256(meets, within), bit));
            }
            touch = _mm256_and_si256(touch, _mm256_permutevar8x32_epi32(sides[a], t));
            inside = _mm256_and_si256(inside, _mm256_permutevar8x32_epi32(sides[a], in));
        }
        _mm256_store_si256(reinterpret_cast<__m256i*>(inside8), inside);
        _mm256_store_si256(reinterpret_cast<__m256i*>(partial8), _mm256_andnot_si256(inside, touch));
        for (uint32_t j = 0; j < n; ++j) {
            masks[k + j] = static_cast<uint8_t>(inside8[j]);
            if (partial8[j])
                masks[k + j] = static_cast<uint8_t>(masks[k + j] | ChildrenOverlapped(corners + 3 * size_t(list[k + j]), cc, ch, partial8[j]));
        }
    }
}
void CountChildren8(uint32_t counts[8], const uint8_t* masks, uint32_t count) { CountChildren(counts, masks, count); }

// For each of the 256 sets of eight lanes, the lanes in it in order, three
// bits each: the moves that pack the lanes a child takes to the front.
constexpr std::array<uint32_t, 256> CompressMoves()
{
    std::array<uint32_t, 256> moves{};
    for (unsigned set = 0; set < 256; ++set) {
        unsigned n = 0;
        for (unsigned lane = 0; lane < 8; ++lane)
            if (set & (1u << lane)) moves[set] |= lane << (3 * n++);
    }
    return moves;
}
constexpr std::array<uint32_t, 256> kCompressMoves = CompressMoves();

// ChildList16's work eight triangles to a step, with AVX2.
size_t ChildList8(uint32_t* out, const uint32_t* in, const uint8_t* masks, uint32_t count, unsigned bit)
{
    const __m256i b = _mm256_set1_epi32(1 << bit);
    const __m256i shifts = _mm256_setr_epi32(0, 3, 6, 9, 12, 15, 18, 21);
    const __m256i seven = _mm256_set1_epi32(7);
    size_t f = 0;
    uint32_t k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m256i m = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(masks + k)));
        const unsigned take =
            static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_and_si256(m, b), b))));
        const __m256i moves = _mm256_and_si256(_mm256_srlv_epi32(_mm256_set1_epi32(static_cast<int>(kCompressMoves[take])), shifts), seven);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + f),
                            _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + k)), moves));
        f += static_cast<size_t>(__builtin_popcount(take));
    }
    for (; k < count; ++k) {
        out[f] = in[k];
        f += (masks[k] >> bit) & 1u;
    }
    return f;
}
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

bool CpuHasAvx2()
{
    __builtin_cpu_init();
    return lumisect::WidestLanes() >= 8 && __builtin_cpu_supports("avx2");
}
#endif

}  // namespace

void lumisect::SplitMasks(uint8_t* masks, uint32_t counts[8], const uint32_t* list, uint32_t count, const Box* boxes, size_t boxCount,
                          const Vec3* corners, const float cc[3][2], float ch, bool widest)
{
#if defined(LUMISECT_HAVE_WIDE16)
    static const bool sixteenAtOnce = CpuHasAvx512Dq();
    // Gathers address a box by its first float's number in 32 bits.
    static const bool eightAtOnce = CpuHasAvx2();
    const bool wide = widest && sixteenAtOnce && boxCount <= size_t(INT32_MAX / 6);
    if (wide) SplitMasks16(masks, list, count, boxes, corners, cc, ch);
    else if (widest && eightAtOnce && boxCount <= size_t(INT32_MAX / 6)) SplitMasks8(masks, list, count, boxes, corners, cc, ch);
    else SplitMasksOneByOne(masks, list, count, boxes, corners, cc, ch, widest);
#else
    (void)boxCount;
    SplitMasksOneByOne(masks, list, count, boxes, corners, cc, ch, widest);
#endif
#if defined(LUMISECT_HAVE_WIDE16)
    if (wide) {
        CountChildren16(counts, masks, count);
        return;
    }
    if (widest && eightAtOnce) {
        CountChildren8(counts, masks, count);
        return;
    }
#endif
    CountChildren(counts, masks, count);
}

namespace {

inline Vec3 VertexPos(const RtVertex& v) { return {v.x, v.y, v.z}; }

bool CpuHasAvx2Fma()
{
#if defined(LUMISECT_HAVE_WIDE16)
    __builtin_cpu_init();
    return lumisect::WidestLanes() >= 8 && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    return false;
#endif
}

bool CpuHasWide16()
{
#if defined(LUMISECT_HAVE_WIDE16)
    __builtin_cpu_init();
    return lumisect::WidestLanes() >= 16 && __builtin_cpu_supports("fma") && __builtin_cpu_supports("avx512vl");
#else
    return false;
#endif
}

}  // namespace

namespace lumisect {

namespace {
constexpr size_t kHugePage = size_t(2) << 20;
// Arrays from this size up get a mapping of their own: one huge page
// costs less to fault in than the sixty-four small ones of 256 KB.
constexpr size_t kMapFrom = size_t(256) << 10;
// An octree's blocks below this are cut from its pool (see WalkPool): a
// huge page shared with other arrays costs less than one of its own.
constexpr size_t kPoolBelow = size_t(1) << 20;
// Every block below this comes from the heap, aligned for the widest record.
constexpr size_t kWalkAlign = 64;
#if defined(__linux__)
#if defined(MADV_COLLAPSE)
constexpr int kCollapse = MADV_COLLAPSE;
#else
constexpr int kCollapse = 25;  // Linux 6.1 and later; older kernels refuse it
#endif
#endif
}  // namespace

namespace {

// A block of at least `bytes` (a whole number of huge pages) on a 2 MB
// boundary, with huge pages asked for; NULL when the system has no room.
void* MapHuge(size_t bytes) noexcept
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const size_t size = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    // Mapped one huge page longer than needed, then trimmed to a 2 MB
    // boundary on both sides, so every 2 MB of the block can be one page.
    void* raw = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    char* const start = static_cast<char*>(raw);
    char* const p = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + kHugePage - 1) & ~uintptr_t(kHugePage - 1));
    if (p > start) munmap(start, size_t(p - start));
    if (start + kHugePage > p) munmap(p + size, size_t(start + kHugePage - p));
    // Only advice, given before the first write so the first fault on each
    // 2 MB already brings a huge page.
    madvise(p, size, MADV_HUGEPAGE);
    return p;
#else
    (void)bytes;
    return nullptr;
#endif
}

void UnmapHuge(void* p, size_t bytes) noexcept
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    munmap(p, (bytes + kHugePage - 1) & ~(kHugePage - 1));
#else
    (void)p;
    (void)bytes;
#endif
}

constexpr bool kHaveHugeMaps =
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    true;
#else
    false;
#endif

}  // namespace

WalkPool::~WalkPool()
{
    for (const Chunk& c : chunks_) UnmapHuge(c.base, kHugePage);
}

void* WalkPool::Take(size_t bytes) noexcept
{
    const size_t size = (bytes + kWalkAlign - 1) & ~(kWalkAlign - 1);
    if (size > kHugePage) return nullptr;
    // The first room that fits, between the blocks or after the last.
    for (Chunk& c : chunks_) {
        if (c.live == kBlocks) continue;
        size_t from = 0;
        unsigned i = 0;
        for (; i < c.live; ++i) {
            if (c.at[i] - from >= size) break;
            from = size_t(c.at[i]) + c.size[i];
        }
        if (i == c.live && kHugePage - from < size) continue;
        for (unsigned j = c.live; j > i; --j) {
            c.at[j] = c.at[j - 1];
            c.size[j] = c.size[j - 1];
        }
        c.at[i] = static_cast<uint32_t>(from);
        c.size[i] = static_cast<uint32_t>(size);
        ++c.live;
        return c.base + from;
    }
    char* base = static_cast<char*>(MapHuge(kHugePage));
    if (!base) return nullptr;
    try {
        chunks_.emplace_back();
    } catch (const std::bad_alloc&) {
        UnmapHuge(base, kHugePage);
        return nullptr;
    }
    Chunk& c = chunks_.back();
    c.base = base;
    c.live = 1;
    c.at[0] = 0;
    c.size[0] = static_cast<uint32_t>(size);
    return base;
}

void WalkPool::Give(void* p, size_t bytes) noexcept
{
    (void)bytes;
    char* const at = static_cast<char*>(p);
    for (Chunk& c : chunks_) {
        if (at < c.base || at >= c.base + kHugePage) continue;
        const uint32_t off = static_cast<uint32_t>(at - c.base);
        for (unsigned i = 0; i < c.live; ++i) {
            if (c.at[i] != off) continue;
            for (unsigned j = i + 1; j < c.live; ++j) {
                c.at[j - 1] = c.at[j];
                c.size[j - 1] = c.size[j];
            }
            --c.live;
            return;
        }
        return;
    }
}

void WalkPool::Trim() noexcept
{
    size_t kept = 0;
    for (const Chunk& c : chunks_) {
        if (c.live) chunks_[kept++] = c;
        else UnmapHuge(c.base, kHugePage);
    }
    chunks_.resize(kept);
}

void* AllocateWalkMemory(size_t bytes, WalkPool* pool)
{
    if (kHaveHugeMaps && pool && bytes < kPoolBelow) {
        void* p = pool->Take(bytes);
        if (!p) throw std::bad_alloc();
        return p;
    }
    if (kHaveHugeMaps && bytes >= kMapFrom) {
        void* p = MapHuge(bytes);
        if (!p) throw std::bad_alloc();
        return p;
    }
    return ::operator new(bytes, std::align_val_t(kWalkAlign));
}

void SettleWalkMemory(void* p, size_t bytes) noexcept
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // A block cut from a pool shares its huge pages, which were asked for
    // when the pool mapped them.
    if (!p || bytes < kMapFrom || reinterpret_cast<uintptr_t>(p) % kHugePage != 0) return;
    const size_t size = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    madvise(p, size, kCollapse);
#else
    (void)p;
    (void)bytes;
#endif
}

void FreeWalkMemory(void* p, size_t bytes, WalkPool* pool) noexcept
{
    if (!p) return;
    if (kHaveHugeMaps && pool && bytes < kPoolBelow) {
        pool->Give(p, bytes);
        return;
    }
    if (kHaveHugeMaps && bytes >= kMapFrom) {
        UnmapHuge(p, bytes);
        return;
    }
    ::operator delete(p, std::align_val_t(kWalkAlign));
}

RtTriangle* AllocateTriangles(size_t n) noexcept
{
    if (n >= SIZE_MAX / sizeof(RtTriangle) - 1) return nullptr;
    const size_t bytes = (n + 1) * sizeof(RtTriangle);
    // A fresh mapping reads as zero, like calloc's.
    if (kHaveHugeMaps && bytes >= kMapFrom) return static_cast<RtTriangle*>(MapHuge(bytes));
    return static_cast<RtTriangle*>(std::calloc(n + 1, sizeof(RtTriangle)));
}

void FreeTriangles(RtTriangle* t, size_t n) noexcept
{
    if (!t) return;
    const size_t bytes = (n + 1) * sizeof(RtTriangle);
    if (kHaveHugeMaps && bytes >= kMapFrom) UnmapHuge(t, bytes);
    else std::free(t);
}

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

void Octree::Release(bool keepMemory)
{
    settled_ = false;
    nodes.clear();
    wide.clear();
    bvh.clear();
    bvhPacks.clear();
    recs.clear();
    slots.clear();
    tris.clear();
    runs.clear();
    boxes_.clear();
    lists_.clear();
    verts_.clear();
    if (!keepMemory) {
        nodes.shrink_to_fit();
        wide.shrink_to_fit();
        bvh.shrink_to_fit();
        bvhPacks.shrink_to_fit();
        recs.shrink_to_fit();
        slots.shrink_to_fit();
        tris.shrink_to_fit();
        runs.shrink_to_fit();
        boxes_.shrink_to_fit();
        lists_.shrink_to_fit();
        verts_.shrink_to_fit();
        masks_.shrink_to_fit();
        cellTris_.shrink_to_fit();
        pool_.Trim();
    }
}

namespace {
// Frees an array's memory at once: a compile hands the working memory it
// is done with back before it asks for the next array, which then takes
// pages the process has just used (on a virtual machine a page the host
// has to supply afresh costs many times one that is at hand).
template <class T>
void Free(WalkVector<T>& v)
{
    v.clear();
    v.shrink_to_fit();
}
}  // namespace

namespace {
float BoxMargin(const Box& scene);
}  // namespace

bool Octree::Build()
{
    settled_ = false;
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
    // Long triangles make many more cells and references than the triangle
    // count suggests, and each time an array outgrows its room it is moved
    // to fresh memory, page faults and all. From a few thousand triangles
    // on, the arrays whose size the split decides start with the room of a
    // whole huge page at least (a mapping of its own is one anyway, see
    // AllocateWalkMemory), so they grow without moving while they fit it.
    // The arrays whose size is known (one entry per triangle) take just
    // that: on a virtual machine every page touched for the first time
    // costs, a huge one as much as many small ones when the host is slow to
    // supply it, and a huge page for a few kilobytes is the dearest way.
    auto room = [this](size_t n, size_t bytesEach) {
        return tris.size() >= 4096 ? std::max(n, kHugePage / bytesEach) : n;
    };
    nodes.reserve(room(tris.size() + 64, sizeof(Node)));  // inner nodes come in eights; about one node per triangle
    cellTris_.reserve(nodes.capacity());
    masks_.reserve(tris.size());
    nodes.push_back(root);
    // The leaves' lists, and after them the merged ones (see WidenCell).
    slots.clear();
    slots.reserve(room(tris.size() * 6, sizeof(uint32_t)));
    // The lists of the cells being split, stacked: a cell's children's
    // lists follow its own and are dropped once the children are done.
    // Leaves take their lists away as they go, so the stack rarely grows
    // past this (long thin triangles, which make the most references,
    // stack about four and a half per triangle): without a huge page's
    // room of its own, a small scene's stack is cut from the pool.
    lists_.clear();
    lists_.reserve(tris.size() * 3);
    lists_.resize(tris.size());
    for (uint32_t i = 0; i < tris.size(); ++i) lists_[i] = i;
    bool ok = Subdivide(0, 0, static_cast<uint32_t>(tris.size()), 1);
    Free(masks_);
    if (ok) {
        // The hierarchy costs about 75 bytes a triangle more, and on a
        // scene of millions of triangles a first compile spends more time
        // faulting that memory in than building the octree: there the
        // octree answers every query.
        // A fused box test moves a plane by at most |origin| / 2^24; up to
        // a sixteenth of the margin is given to it.
        bvhFuseReach = BoxMargin(box) * float(1 << 20);
        BoundLeaves();
        BoundNodes(box);
        // Where the cells show that the hierarchy cannot promise less work
        // (long triangles across the scene), it is not built at all.
        bvh.clear();
        if (tris.size() <= kBvhMostTriangles && (bvhAlways || !BvhCannotWin())) BuildBvh(BoxMargin(box));
        // Each working array goes as soon as its last reader is done, and
        // the arrays the walk keeps are made after, in what it gave back.
        Free(verts_);
        ListLeaves();
        Free(boxes_);
        Widen();
        Free(lists_);
        Free(cellTris_);
        PackBvhLeaves();
        wide16 = CpuHasWide16();
        walk8 = CpuHasAvx2Fma();
        FindRuns();
        bvhWalk = !bvh.empty() && BvhCost() <= OctreeCost();
    }
    Free(boxes_);
    Free(lists_);
    Free(verts_);
    Free(cellTris_);
    return ok;
}

void Octree::SettleForLongRuns()
{
    if (settled_) return;
    settled_ = true;
    SettleWalkMemory(wide.data(), wide.size() * sizeof(WideNode));
    SettleWalkMemory(bvh.data(), bvh.size() * sizeof(BvhNode));
    SettleWalkMemory(bvhPacks.data(), bvhPacks.size() * sizeof(TriPack));
    SettleWalkMemory(recs.data(), recs.size() * sizeof(TriRec));
    SettleWalkMemory(slots.data(), slots.size() * sizeof(uint32_t));
}

// Splits the accepted triangles into runs that lie side by side in memory;
// with more runs than a few cache lines hold, the table of pointers is the
// quicker way from a number to a triangle, and runs stays empty.
void Octree::FindRuns()
{
    constexpr size_t kMaxRuns = 64;
    runs.clear();
    for (uint32_t i = 0; i < tris.size(); ++i) {
        if (i > 0 && tris[i] == tris[i - 1] + 1) continue;
        if (runs.size() == kMaxRuns) {
            runs.clear();
            return;
        }
        runs.push_back({i, tris[i]});
    }
}


// Gives every inner node the union of its children's boxes (children come
// after their parent), then widens all of them by one margin. A hit point is
// computed as origin + t direction and accepted by its projection, so it
// lies within a few units in the last place of the scene's coordinates from
// its triangle; the margin is far wider than that.
namespace {
// How far the walk's boxes are widened around their triangles.
float BoxMargin(const Box& scene)
{
    float extent = 0.0f;
    for (int a = 0; a < 3; ++a) extent = std::max(extent, std::max(std::fabs(scene.lo[a]), std::fabs(scene.hi[a])));
    return extent * 1e-5f + 1e-6f;
}
}  // namespace

void Octree::BoundNodes(const Box& scene)
{
    const float margin = BoxMargin(scene);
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
        // A leaf's triangles go where its slots will be, padded to fours;
        // ListLeaves() turns them into slots in place.
        nodes[index].first = static_cast<uint32_t>(slots.size() / 4);
        nodes[index].count = count;
        slots.insert(slots.end(), lists_.begin() + static_cast<ptrdiff_t>(off), lists_.begin() + static_cast<ptrdiff_t>(off + count));
        slots.resize((slots.size() + 3) / 4 * 4, 0);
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
    if (cellTris_.size() <= index) cellTris_.resize(std::max<size_t>(index + 1, cellTris_.size() * 2), 0);
    cellTris_[index] = count;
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
    // One byte per triangle: the children it overlaps.
    if (masks_.size() < count) masks_.resize(count);
    uint32_t counts[8];
    static_assert(sizeof(Corners) == 3 * sizeof(Vec3), "a triangle's corners side by side");
    SplitMasks(masks_.data(), counts, &lists_[off], count, boxes_.data(), boxes_.size(), verts_.data()->v, cc, ch);
    // The children's lists, one after another past the end of the stack.
    const size_t top = lists_.size();
    size_t at[8];
    size_t total = 0;
    for (int i = 0; i < 8; ++i) {
        at[i] = top + total;
        total += counts[i];
    }
    // Sixteen spare elements: each child's pass below writes up to fifteen
    // past its list (into the next child's first, which that child's pass
    // then writes).
    lists_.resize(top + total + 16);
    {
        uint32_t* out = lists_.data();
        const uint32_t* in = lists_.data() + off;
        const uint8_t* masks = masks_.data();
#if defined(LUMISECT_HAVE_WIDE16)
        static const bool sixteenAtOnce = CpuHasAvx512Dq();
        static const bool eightAtOnce = CpuHasAvx2();
#endif
        for (int i = 0; i < 8; ++i) {
            if (!counts[i]) continue;
#if defined(LUMISECT_HAVE_WIDE16)
            if (sixteenAtOnce) {
                lanes16::ChildList16(out + at[i], in, masks, count, static_cast<unsigned>(i));
                continue;
            }
            if (eightAtOnce) {
                ChildList8(out + at[i], in, masks, count, static_cast<unsigned>(i));
                continue;
            }
#endif
            size_t f = at[i];
            for (uint32_t k = 0; k < count; ++k) {
                out[f] = in[k];
                f += (masks[k] >> i) & 1u;
            }
        }
    }
    lists_.resize(top + total);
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
    // An entry is made for the root and for inner cells not listed as one
    // leaf, so the cells split with more than kMergeLimit triangles bound
    // their number (most inner cells hold fewer).
    size_t entries = 1;
    for (size_t i = 0; i < cellTris_.size(); ++i) entries += cellTris_[i] > kMergeLimit;
    wide.clear();
    wide.reserve(entries);
    // The split lists' memory, free again, marks the slots a merged cell
    // already lists (see SubtreeSlots).
    lists_.assign(recs.size(), 0);
    mark_ = 0;
    if (IsInner(nodes[0])) WidenCell(0);
}

namespace {
// The slots of every leaf below `node` not yet marked with `mark` (each
// triangle once, however many of the leaves hold it; long triangles lie in
// dozens), marked and written to found, which has room for kMergeLimit:
// how many there are, or more than kMergeLimit when they do not fit. A
// cell split with at most kMergeLimit triangles has no more below it.
unsigned MergedSlots(const Node* nodes, const uint32_t* slots, uint32_t* marks, uint32_t mark, uint32_t node, uint32_t* found)
{
    unsigned got = 0;
    uint32_t stack[8 * 16];
    unsigned depth = 0;
    stack[depth++] = node;
    while (depth) {
        const Node& n = nodes[stack[--depth]];
        if (IsInner(n)) {
            // Children pushed last first, so they are listed in order.
            for (unsigned j = 8; j-- > 0;) {
                if (!(n.count & (1u << j))) continue;
                if (depth == std::size(stack)) return kMergeLimit + 1;
                stack[depth++] = n.first + j;
            }
            continue;
        }
        const uint32_t* const list = slots + 4 * size_t(n.first);
        for (uint32_t i = 0; i < n.count; ++i) {
            const uint32_t s = list[i];
            if (marks[s] == mark) continue;
            if (got == kMergeLimit) return kMergeLimit + 1;
            marks[s] = mark;
            found[got++] = s;
        }
    }
    return got;
}
}  // namespace

// Appends to slots the slots of every leaf below `node` not yet marked
// with mark_, and marks them: each triangle once, however many of the
// leaves hold it (long triangles lie in dozens).
void Octree::SubtreeSlots(uint32_t node)
{
    const Node& n = nodes[node];
    if (!IsInner(n)) {
        const size_t first = 4 * size_t(n.first);
        for (uint32_t i = 0; i < n.count; ++i) {
            const uint32_t s = slots[first + i];
            if (lists_[s] == mark_) continue;
            lists_[s] = mark_;
            slots.push_back(s);
        }
        return;
    }
    for (unsigned j = 0; j < 8; ++j)
        if (n.count & (1u << j)) SubtreeSlots(n.first + j);
}

// The entry for inner cell `node`; returns its index. Its children that
// hold triangles are listed, and an inner child is replaced by its own
// children while the entry has room, the one a ray is most likely to meet
// (the largest box surface) first.
//
// An inner child that held no more than kMergeLimit triangles when it was
// split is listed as one leaf holding all of them (its slots appended to
// the leaves' own): two sixteen-lane tests instead of one more entry to
// walk, which for a ray in a random direction is one memory wait fewer.
// The cell's box is the union of its children's, so a ray that could hit
// any of their triangles meets it, and since every triangle a ray meets in
// the cells it visits is tested, and ties go to the triangle made first,
// the answers stay the same.
uint32_t Octree::WidenCell(uint32_t node)
{
    uint32_t cells[kWide];
    uint32_t mergedFirst[kWide], mergedCount[kWide];
    unsigned n = 0;
    auto add = [&](const Node& parent) {
        for (unsigned j = 0; j < 8; ++j) {
            const uint32_t c = parent.first + j;
            if (!(parent.count & (1u << j)) || (!IsInner(nodes[c]) && nodes[c].count == 0)) continue;
            mergedCount[n] = 0;
            if (IsInner(nodes[c]) && cellTris_[c] <= kMergeLimit) {
                const size_t start = slots.size();
                ++mark_;
                uint32_t found[kMergeLimit];
                const unsigned got = MergedSlots(nodes.data(), slots.data(), lists_.data(), mark_, c, found);
                if (got <= kMergeLimit) {
                    // At most kMergeLimit slots: sorted by insertion.
                    for (unsigned i = 1; i < got; ++i) {
                        const uint32_t v = found[i];
                        unsigned j = i;
                        for (; j > 0 && found[j - 1] > v; --j) found[j] = found[j - 1];
                        found[j] = v;
                    }
                    slots.insert(slots.end(), found, found + got);
                } else {
                    ++mark_;
                    SubtreeSlots(c);
                    std::sort(slots.begin() + static_cast<ptrdiff_t>(start), slots.end());
                }
                mergedFirst[n] = static_cast<uint32_t>(start / 4);
                mergedCount[n] = static_cast<uint32_t>(slots.size() - start);
                while (slots.size() % 4) slots.push_back(0);
            }
            cells[n++] = c;
        }
    };
    add(nodes[node]);
    for (;;) {
        // The inner child a ray is most likely to meet (the largest box
        // surface) whose children still fit.
        unsigned pick = kWide;
        float pickArea = -1.0f;
        for (unsigned i = 0; i < n; ++i) {
            const Node& c = nodes[cells[i]];
            if (!IsInner(c) || mergedCount[i]) continue;
            const unsigned kids = static_cast<unsigned>(__builtin_popcount(c.count & 0xFFu));
            const float dx = c.hi[0] - c.lo[0], dy = c.hi[1] - c.lo[1], dz = c.hi[2] - c.lo[2];
            const float area = dx * dy + dy * dz + dz * dx;
            if (n - 1 + kids <= kWide && area > pickArea) {
                pick = i;
                pickArea = area;
            }
        }
        if (pick == kWide) break;
        const Node& c = nodes[cells[pick]];
        --n;
        cells[pick] = cells[n];
        mergedFirst[pick] = mergedFirst[n];
        mergedCount[pick] = mergedCount[n];
        add(c);
    }
    const uint32_t index = static_cast<uint32_t>(wide.size());
    wide.emplace_back();
    {
        WideNode& w = wide[index];
        for (unsigned k = 0; k < kWide; ++k) {
            const bool used = k < n;
            for (int a = 0; a < 3; ++a) {
                w.lo[a][k] = used ? nodes[cells[k]].lo[a] : std::numeric_limits<float>::quiet_NaN();
                w.hi[a][k] = used ? nodes[cells[k]].hi[a] : std::numeric_limits<float>::quiet_NaN();
            }
            w.child[k] = used ? nodes[cells[k]].first : 0;
            w.count[k] = used ? (IsInner(nodes[cells[k]]) ? kInner : nodes[cells[k]].count) : 0;
            if (used && mergedCount[k]) {
                w.child[k] = mergedFirst[k];
                w.count[k] = mergedCount[k];
            }
        }
    }
    for (unsigned k = 0; k < n; ++k)
        if (IsInner(nodes[cells[k]]) && !mergedCount[k]) {
            const uint32_t child = WidenCell(cells[k]);
            wide[index].child[k] = child;
        }
    return index;
}

namespace {

// A triangle's record (see TriRec) from its set-up data.
void MakeRecord(TriRec& r, const RtTriangle* t, uint32_t number)
{
    r.n[0] = t->normal[0];
    r.n[1] = t->normal[1];
    r.n[2] = t->normal[2];
    r.n[3] = t->dist;
    for (int k = 0; k < 4; ++k) r.inv[k] = t->inv[k];
    const float v0[3] = {t->v[0].x, t->v[0].y, t->v[0].z};
    static const uint8_t axes[4][2] = {{0, 1}, {0, 1}, {1, 2}, {2, 0}};
    r.p[0] = v0[axes[t->axis][0]];
    r.p[1] = v0[axes[t->axis][1]];
    r.index = number | (t->axis << kPackAxisShift);
    r.pad = 0;
}

TriRec Unhittable()
{
    TriRec z;
    for (int k = 0; k < 4; ++k) z.n[k] = z.inv[k] = 0.0f;
    z.p[0] = z.p[1] = 0.0f;
    z.index = 1u << kPackAxisShift;
    z.pad = 0;
    return z;
}

}  // namespace

// Bounds each leaf by its triangles' boxes (the leaves still list
// triangles by number, see Subdivide).
void Octree::BoundLeaves()
{
    for (Node& n : nodes) {
        if (IsInner(n)) continue;
        const uint32_t* const refs = &slots[4 * size_t(n.first)];
        float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
#if defined(__SSE2__)
        {
            // A box as two loads of four: lo with hi's first after it, and
            // lo's last with hi after it. The operands in std::min's and
            // std::max's order, so each lane keeps what they would.
            __m128 l = _mm_set1_ps(FLT_MAX), h = _mm_set1_ps(-FLT_MAX);
            for (uint32_t i = 0; i < n.count; ++i) {
                static_assert(sizeof(Box) == 6 * sizeof(float), "a box is its six floats");
                const float* b = reinterpret_cast<const float*>(&boxes_[refs[i]]);
                l = _mm_min_ps(_mm_loadu_ps(b), l);
                h = _mm_max_ps(_mm_loadu_ps(b + 2), h);
            }
            alignas(16) float lv[4], hv[4];
            _mm_store_ps(lv, l);
            _mm_store_ps(hv, h);
            for (int a = 0; a < 3; ++a) {
                lo[a] = lv[a];
                hi[a] = hv[a + 1];
            }
        }
#else
        for (uint32_t i = 0; i < n.count; ++i) {
            const Box& b = boxes_[refs[i]];
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], b.lo[a]);
                hi[a] = std::max(hi[a], b.hi[a]);
            }
        }
#endif
        // Only the part inside the cell: a hit outside it lies in another
        // cell that holds the same triangle, and is found there.
        const float c[3] = {n.cx, n.cy, n.cz};
        for (int a = 0; a < 3; ++a) {
            n.lo[a] = std::max(lo[a], c[a] - n.h);
            n.hi[a] = std::min(hi[a], c[a] + n.h);
        }
    }
}

// Gives every triangle its record (in the order of the hierarchy's leaves
// when there is one, else the first time an octree leaf meets it), and
// turns the leaf lists into slots where they lie.
void Octree::ListLeaves()
{
    // Room for the merged lists of small cells as well (see WidenCell).
    slots.reserve(slots.size() + slots.size() / 2);
    // The record no ray can hit comes first, so the padding's slot is known
    // before the others are made.
    recs.clear();
    // One record per triangle and the unhittable ones: its size is known
    // (see Build on the room the arrays take).
    recs.reserve(tris.size() + 4);
    constexpr uint32_t zero = 0;
    recs.push_back(Unhittable());
    const size_t count = tris.size();
    const bool ordered = !bvh.empty();
    // Each triangle's record, once made; the split lists' memory is free
    // now (with the hierarchy, its order comes first there).
    uint32_t* slotOf = lists_.data();
    if (ordered) {
        const uint32_t* order = lists_.data();
        slotOf = lists_.data() + count;
        for (size_t i = 0; i < count; ++i) {
            const uint32_t ref = order[i];
            slotOf[ref] = static_cast<uint32_t>(i + 1);
            MakeRecord(recs.emplace_back(), tris[ref], ref);
        }
        for (int k = 0; k < 3; ++k) recs.push_back(Unhittable());
    } else {
        lists_.assign(count, UINT32_MAX);
        slotOf = lists_.data();
    }
    // With the hierarchy, a triangle no octree leaf holds would be found
    // by the one walk and not by the other: counted, and then the
    // hierarchy is given up. (The top bit marks a triangle met.)
    constexpr uint32_t kMet = 0x80000000u;
    size_t met = 0;
    for (Node& n : nodes) {
        if (IsInner(n)) continue;
        uint32_t* const refs = &slots[4 * size_t(n.first)];
        const uint32_t padded = (n.count + 3) / 4 * 4;
        for (uint32_t i = 0; i < padded; ++i) {
            if (i >= n.count) {
                refs[i] = zero;
                continue;
            }
            const uint32_t ref = refs[i];
            uint32_t& s = slotOf[ref];
            if (ordered) {
                if (!(s & kMet)) {
                    s |= kMet;
                    ++met;
                }
                refs[i] = s & ~kMet;
                continue;
            }
            if (s == UINT32_MAX) {
                s = static_cast<uint32_t>(recs.size());
                MakeRecord(recs.emplace_back(), tris[ref], ref);
            }
            refs[i] = s;
        }
    }
    if (ordered && met != count) bvh.clear();
}

// Gives every leaf of the hierarchy the pack of its records (in the order
// of the nodes, so the leaves of a node lie together) and makes its child
// that pack.
void Octree::PackBvhLeaves()
{
    bvhPacks.clear();
    if (bvh.empty()) return;
    size_t packs = 0;
    for (const BvhNode& n : bvh)
        for (unsigned k = 0; k < kBvhWide; ++k) packs += (n.count[k] + 3) / 4;
    bvhPacks.reserve(packs);
    const TriRec none = Unhittable();
    for (BvhNode& n : bvh)
        for (unsigned k = 0; k < kBvhWide; ++k) {
            if (!n.count[k]) continue;
            const uint32_t first = static_cast<uint32_t>(bvhPacks.size());
            for (unsigned at = 0; at < n.count[k]; at += 4) {
            TriPack& p = bvhPacks.emplace_back();
            for (unsigned l = 0; l < 4; ++l) {
                const TriRec& r = at + l < n.count[k] ? recs[n.child[k] + at + l] : none;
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
            }
            n.child[k] = first;
        }
}

// What a ray in a random direction is expected to pay in each structure,
// in tests of a node's boxes or of four triangles: the chance it meets a
// box grows with the box's surface, so each test is weighed by the surface
// of the box that leads to it. (The scale is the same for both, so neither
// is divided by the scene's.) Long triangles that cross the scene give the
// hierarchy boxes as large as the scene, where the octree clips them to
// its cells; elsewhere the hierarchy's smaller leaves win.
namespace {
inline float HalfArea(float lx, float ly, float lz, float hx, float hy, float hz)
{
    const float dx = hx - lx, dy = hy - ly, dz = hz - lz;
    return dx * dy + dy * dz + dz * dx;
}
}  // namespace

double Octree::BvhCost() const
{
    double cost = 0.0;
    for (const BvhNode& n : bvh)
        for (unsigned k = 0; k < kBvhWide; ++k) {
            if (n.lo[0][k] != n.lo[0][k]) continue;  // unused
            // A leaf of two packs is two tests.
            const double tests = n.count[k] > 4 ? 2.0 : 1.0;
            cost += tests * HalfArea(n.lo[0][k], n.lo[1][k], n.lo[2][k], n.hi[0][k], n.hi[1][k], n.hi[2][k]);
        }
    return cost;
}

double Octree::OctreeCost() const
{
    if (wide.empty()) return 0.0;
    double cost = 0.0;
    for (const WideNode& w : wide)
        for (unsigned k = 0; k < kWide; ++k) {
            if (!w.count[k]) continue;
            // An entry is one test (two on the SSE2 walk); a leaf's test
            // takes sixteen triangles at once, about two tests of four.
            const double tests = w.count[k] == kInner ? 1.0 : 2.0 * ((w.count[k] + 15) / 16);
            cost += tests * HalfArea(w.lo[0][k], w.lo[1][k], w.lo[2][k], w.hi[0][k], w.hi[1][k], w.hi[2][k]);
        }
    return cost;
}

// What the octree's entries can cost at most, below inner cell `node`
// (see WidenCell): each cell is one entry's cell at most; an inner one
// one test, a small one listed as a leaf no more than the tests of all its
// triangles (and nothing below it), a leaf the tests of its own.
double Octree::OctreeCostBound(uint32_t node) const
{
    const Node& p = nodes[node];
    double cost = 0.0;
    for (unsigned j = 0; j < 8; ++j) {
        if (!(p.count & (1u << j))) continue;
        const uint32_t c = p.first + j;
        const Node& n = nodes[c];
        const double area = HalfArea(n.lo[0], n.lo[1], n.lo[2], n.hi[0], n.hi[1], n.hi[2]);
        if (!IsInner(n)) cost += 2.0 * ((n.count + 15) / 16) * area;
        else if (cellTris_[c] <= kMergeLimit) cost += 2.0 * ((cellTris_[c] + 15) / 16) * area;
        else cost += area + OctreeCostBound(c);
    }
    return cost;
}

// True when the hierarchy would cost more than the octree whatever its
// shape: a leaf's box holds the boxes of its (at most eight) triangles and
// costs one test for four, two for eight, so the leaves alone cost at
// least a quarter of the triangles' box surfaces, and the octree's entries
// no more than OctreeCostBound. Needs the cells' boxes and the triangles'.
bool Octree::BvhCannotWin() const
{
    if (!IsInner(nodes[0])) return true;  // no entries: the octree's cost is nothing
    double least = 0.0;
    for (const Box& b : boxes_) least += HalfArea(b.lo[0], b.lo[1], b.lo[2], b.hi[0], b.hi[1], b.hi[2]);
    least /= 4.0;
    // A thousandth spare for the sums' rounding.
    return least > 1.001 * OctreeCostBound(0);
}

// The walk three times: the SSE2 baseline; for processors with AVX2 and
// fused multiply-adds, the hierarchy's eight boxes to one test; and with
// AVX-512, the octree's sixteen boxes to a test as well. The triangle tests
// are the same operations in each, so every walk gives the same bits.
namespace walk_base {
#include "lumisect/octree_walk.h"
#include "lumisect/bvh_walk.h"
}  // namespace walk_base

#if defined(LUMISECT_HAVE_WIDE16)
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,fma")
#endif
#define LUMISECT_WALK_BOX8 1
#define LUMISECT_WALK_AVX2 1
namespace walk_avx2 {
#include "lumisect/octree_walk.h"
#include "lumisect/bvh_walk.h"
#include "lumisect/bvh_packet.h"
}  // namespace walk_avx2
#undef LUMISECT_WALK_AVX2
#undef LUMISECT_WALK_BOX8
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

#if defined(LUMISECT_HAVE_WIDE16)
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512vl,fma"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512vl,fma")
#endif
#define LUMISECT_WALK_WIDE16 1
#define LUMISECT_WALK_BOX8 1
namespace walk_wide16 {
#include "lumisect/octree_walk.h"
#include "lumisect/bvh_walk.h"
#include "lumisect/bvh_packet16.h"
}  // namespace walk_wide16
#undef LUMISECT_WALK_BOX8
#undef LUMISECT_WALK_WIDE16
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

Hit Octree::Nearest(const Ray& ray, float tmax) const
{
#if defined(__SSE2__)
    if (bvhWalk && !bvh.empty()) {
#if defined(LUMISECT_HAVE_WIDE16)
        if (wide16) return walk_wide16::NearestBvh(*this, ray, tmax);
        if (walk8) return walk_avx2::NearestBvh(*this, ray, tmax);
#endif
        return walk_base::NearestBvh(*this, ray, tmax);
    }
#endif
#if defined(LUMISECT_HAVE_WIDE16)
    if (wide16) return walk_wide16::Nearest(*this, ray, tmax);
    if (walk8) return walk_avx2::Nearest(*this, ray, tmax);
#endif
    return walk_base::Nearest(*this, ray, tmax);
}

bool Octree::Occluded(const Ray& ray, float tmax) const
{
#if defined(__SSE2__)
    if (bvhWalk && !bvh.empty()) {
#if defined(LUMISECT_HAVE_WIDE16)
        if (wide16) return walk_wide16::OccludedBvh(*this, ray, tmax);
        if (walk8) return walk_avx2::OccludedBvh(*this, ray, tmax);
#endif
        return walk_base::OccludedBvh(*this, ray, tmax);
    }
#endif
#if defined(LUMISECT_HAVE_WIDE16)
    if (wide16) return walk_wide16::Occluded(*this, ray, tmax);
    if (walk8) return walk_avx2::Occluded(*this, ray, tmax);
#endif
    return walk_base::Occluded(*this, ray, tmax);
}

void Octree::Nearest16(const RayPacket& p, Hit out[16]) const
{
#if defined(LUMISECT_HAVE_WIDE16)
    if (wide16 && !bvh.empty()) return walk_wide16::NearestPacketBvh(*this, p, out);
    if (wide16) return walk_wide16::Nearest16(*this, p, out);
    if (walk8 && !bvh.empty()) return walk_avx2::NearestPacketBvh(*this, p, out);
#endif
    // Else one ray at a time, each by the quickest walk it has.
    for (int k = 0; k < 16; ++k)
        if (p.active & (1u << k)) out[k] = Nearest(Ray{{p.ox[k], p.oy[k], p.oz[k]}, {p.dx[k], p.dy[k], p.dz[k]}}, p.tmax[k]);
}

uint32_t Octree::Occluded16(const RayPacket& p) const
{
#if defined(LUMISECT_HAVE_WIDE16)
    if (wide16 && !bvh.empty()) return walk_wide16::OccludedPacketBvh(*this, p);
    if (wide16) return walk_wide16::Occluded16(*this, p);
    if (walk8 && !bvh.empty()) return walk_avx2::OccludedPacketBvh(*this, p);
#endif
    uint32_t hit = 0;
    for (int k = 0; k < 16; ++k)
        if ((p.active & (1u << k)) && Occluded(Ray{{p.ox[k], p.oy[k], p.oz[k]}, {p.dx[k], p.dy[k], p.dz[k]}}, p.tmax[k]))
            hit |= 1u << k;
    return hit;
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

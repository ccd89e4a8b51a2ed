// The hierarchy the one-ray queries walk (see BvhNode), built at each
// compile from the triangle boxes the octree compiler has already made.
//
// Top down: a node takes its triangles and splits the part with the largest
// box again and again until it has eight parts or every part holds at most
// four triangles; a part of at most eight is then a leaf. A part is split by
// the surface area heuristic over bins of its box centres on all three
// axes, found in one pass. Only a very large part is split along a Morton
// curve through the box centres (the triangles are sorted along it first,
// by radix sort, which also keeps neighbours together in memory): where
// the first bit in which its first and last codes differ changes, found by
// a binary search. The heuristic on every level makes rays on the 205k
// benchmark scene about 5 % faster than the curve above 4 096 triangles,
// for about a tenth more compile time.
// The order of the leaves becomes the order of the triangles' records.
#include "lumisect/internal.h"

#include <algorithm>
#include <emmintrin.h>
#include <limits>
#include <memory>
#include <vector>

namespace lumisect {

// A triangle as the split reads it: its box and its number side by side,
// so the passes over a part read memory in order.
struct BvhItem {
    float lo[3];
    uint32_t id;
    float hi[3];
    int32_t bin;  // while a part is split
};
static_assert(sizeof(BvhItem) == 32, "two items to a cache line");

// The ten low bits of v spread to every third bit.
static inline uint32_t Spread(uint32_t v)
{
    v &= 0x3FFu;
    v = (v | (v << 16)) & 0x030000FFu;
    v = (v | (v << 8)) & 0x0300F00Fu;
    v = (v | (v << 4)) & 0x030C30C3u;
    v = (v | (v << 2)) & 0x09249249u;
    return v;
}

// The curve through the scene's box centres (taken twice): ten bits to an
// axis.
struct BvhCurve {
    float lo[3], scale[3];
    uint32_t Code(const float* boxLo, const float* boxHi) const
    {
        uint32_t q[3];
        for (int a = 0; a < 3; ++a) {
            const float f = (boxLo[a] + boxHi[a] - lo[a]) * scale[a];
            q[a] = f > 0.0f ? std::min(static_cast<uint32_t>(f), 1023u) : 0u;
        }
        return Spread(q[0]) | Spread(q[1]) << 1 | Spread(q[2]) << 2;
    }
};

// A run of items being split.
struct BvhPart {
    uint32_t begin, end;
    Box box;       // around the part's triangles
    Box centres;   // around their box centres, taken twice (lo + hi)
    bool bounded;  // box and centres known
    uint32_t Count() const { return end - begin; }
};

namespace {

constexpr int kBins = 16;
// Parts above this many triangles are split along the curve.
constexpr uint32_t kCurveAbove = 1u << 18;
// While a node has room, parts above one pack's triangles are split; a
// part of up to kBvhLeafMost left when it is full becomes a leaf of two
// packs rather than a node of its own with two or three small leaves.
constexpr uint32_t kPackMost = 4;


using Item = BvhItem;

inline Box ToBox(__m128 l, __m128 h)
{
    alignas(16) float a[4], b[4];
    _mm_store_ps(a, l);
    _mm_store_ps(b, h);
    return {{a[0], a[1], a[2]}, {b[0], b[1], b[2]}};
}

using Part = BvhPart;

// Finds the part's box and the bounds of its centres.
void Bound(const Item* items, Part& p)
{
    __m128 l = _mm_set1_ps(FLT_MAX), h = _mm_set1_ps(-FLT_MAX), cl = l, ch = h;
    const __m128 xyz = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    for (uint32_t i = p.begin; i < p.end; ++i) {
        const __m128 a = _mm_and_ps(_mm_loadu_ps(items[i].lo), xyz), b = _mm_and_ps(_mm_loadu_ps(items[i].hi), xyz);
        const __m128 c = _mm_add_ps(a, b);
        l = _mm_min_ps(l, a);
        h = _mm_max_ps(h, b);
        cl = _mm_min_ps(cl, c);
        ch = _mm_max_ps(ch, c);
    }
    p.box = ToBox(l, h);
    p.centres = ToBox(cl, ch);
    p.bounded = true;
}

inline Box EmptyBox() { return {{FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}}; }

template <class B>
inline void Grow(Box& b, const B& o)
{
    for (int a = 0; a < 3; ++a) {
        b.lo[a] = std::min(b.lo[a], o.lo[a]);
        b.hi[a] = std::max(b.hi[a], o.hi[a]);
    }
}

// Half the surface of a box; the heuristic only compares them.
inline float HalfArea(const Box& b)
{
    const float dx = b.hi[0] - b.lo[0], dy = b.hi[1] - b.lo[1], dz = b.hi[2] - b.lo[2];
    return dx * dy + dy * dz + dz * dx;
}

// The same for a box as lo, hi vectors, without leaving the registers.
inline float HalfArea(__m128 l, __m128 h)
{
    const __m128 d = _mm_sub_ps(h, l);                                     // dx dy dz -
    const __m128 e = _mm_shuffle_ps(d, d, _MM_SHUFFLE(3, 0, 2, 1));        // dy dz dx -
    const __m128 p = _mm_mul_ps(d, e);                                     // dxdy dydz dzdx -
    const __m128 q = _mm_add_ss(p, _mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 3, 3, 1)));
    return _mm_cvtss_f32(_mm_add_ss(q, _mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 3, 3, 2))));
}

// The bins of one pass: for each, the box around its triangles (lo, hi
// vectors, the fourth lane not used) and how many.
struct Bins {
    __m128 lo[kBins], hi[kBins];
    uint32_t count[kBins];
    // Only the first n bins are set up (and used).
    explicit Bins(int n)
    {
        for (int k = 0; k < n; ++k) {
            lo[k] = _mm_set1_ps(FLT_MAX);
            hi[k] = _mm_set1_ps(-FLT_MAX);
            count[k] = 0;
        }
    }
    void Add(int k, __m128 l, __m128 h)
    {
        lo[k] = _mm_min_ps(lo[k], l);
        hi[k] = _mm_max_ps(hi[k], h);
        ++count[k];
    }
};


// Sorts the items of p into bins along all three axes in one pass, noting
// each item's three bins in it (a byte each, x lowest); an axis whose scale
// is 0 puts everything in its first bin. Two sets of bins taken in turn, so
// an item's update need not wait for the one before, merged into `out`.
void BinItems(Item* items, const Part& p, const float lo[3], const float scale[3], int n, Bins out[3])
{
    const __m128 xyz = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    const __m128 lo4 = _mm_setr_ps(lo[0], lo[1], lo[2], 0.0f), scale4 = _mm_setr_ps(scale[0], scale[1], scale[2], 0.0f);
    const __m128 last = _mm_set1_ps(float(n - 1));
    auto put = [&](Item& it, Bins* b) {
        // The fourth lanes (the number and the bin) cleared: as floats they
        // are tiny, and adding such numbers is slow on many processors.
        // Both read before the bin is written over the second one's last
        // lane: a read across a write still on its way waits for it.
        const __m128 l = _mm_and_ps(_mm_loadu_ps(it.lo), xyz), h = _mm_and_ps(_mm_loadu_ps(it.hi), xyz);
        // Clamped before the conversion; a NaN lands in the first bin.
        const __m128 f = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_sub_ps(_mm_add_ps(l, h), lo4), scale4), _mm_setzero_ps()), last);
        const __m128i k = _mm_cvttps_epi32(f);
        const int kx = _mm_cvtsi128_si32(k), ky = _mm_cvtsi128_si32(_mm_shuffle_epi32(k, 1)), kz = _mm_cvtsi128_si32(_mm_shuffle_epi32(k, 2));
        b[0].Add(kx, l, h);
        b[1].Add(ky, l, h);
        b[2].Add(kz, l, h);
        it.bin = kx | ky << 8 | kz << 16;
    };
    uint32_t i = p.begin;
    // Setting up a second set costs more than it saves on a small part.
    if (p.Count() < 32) {
        for (; i < p.end; ++i) put(items[i], out);
        return;
    }
    Bins other[3] = {Bins(n), Bins(n), Bins(n)};
    for (; i + 1 < p.end; i += 2) {
        put(items[i], out);
        put(items[i + 1], other);
    }
    if (i < p.end) put(items[i], out);
    for (int a = 0; a < 3; ++a)
        for (int k = 0; k < n; ++k) {
            out[a].lo[k] = _mm_min_ps(out[a].lo[k], other[a].lo[k]);
            out[a].hi[k] = _mm_max_ps(out[a].hi[k], other[a].hi[k]);
            out[a].count[k] += other[a].count[k];
        }
}

// Halves p by count, its items as they lie.
void SplitInTwo(const Item* items, const Part& p, Part& left, Part& right)
{
    const uint32_t mid = p.begin + p.Count() / 2;
    left = {p.begin, mid, EmptyBox(), EmptyBox(), false};
    right = {mid, p.end, EmptyBox(), EmptyBox(), false};
    Bound(items, left);
    Bound(items, right);
}

// Splits p (more than one triangle) into two non-empty parts, reordering
// its items.
void Split(Item* items, const Part& p, Part& left, Part& right)
{
    float lo[3], scale[3];
    bool spread = false;
    // Fewer bins for a small part: setting them up and weighing them would
    // cost more than binning its few triangles.
    const int nb = static_cast<int>(std::min<uint32_t>(kBins, std::max<uint32_t>(4, p.Count() / 4)));
    for (int a = 0; a < 3; ++a) {
        const float extent = p.centres.hi[a] - p.centres.lo[a];
        lo[a] = p.centres.lo[a];
        // Slightly under nb / extent, so the largest centre lands in the
        // last bin.
        scale[a] = extent > 0.0f ? float(nb) * 0.99999f / extent : 0.0f;
        spread |= extent > 0.0f;
    }
    if (!spread) {
        // Every centre in one point.
        SplitInTwo(items, p, left, right);
        return;
    }
    Bins all[3] = {Bins(nb), Bins(nb), Bins(nb)};
    BinItems(items, p, lo, scale, nb, all);
    // The cost of splitting before bin k, for k = 1 .. nb - 1, where both
    // sides hold triangles, on every axis the centres spread along.
    int best = 0, axis = 0;
    float bestCost = std::numeric_limits<float>::infinity();
    for (int a = 0; a < 3; ++a) {
        if (scale[a] == 0.0f) continue;
        const Bins& bins = all[a];
        float rightArea[kBins];
        uint32_t rightCount[kBins];
        {
            __m128 l = _mm_set1_ps(FLT_MAX), h = _mm_set1_ps(-FLT_MAX);
            uint32_t n = 0;
            for (int k = nb - 1; k > 0; --k) {
                l = _mm_min_ps(l, bins.lo[k]);
                h = _mm_max_ps(h, bins.hi[k]);
                n += bins.count[k];
                rightArea[k] = n ? HalfArea(l, h) : 0.0f;
                rightCount[k] = n;
            }
        }
        __m128 l = _mm_set1_ps(FLT_MAX), h = _mm_set1_ps(-FLT_MAX);
        uint32_t leftCount = 0;
        for (int k = 1; k < nb; ++k) {
            l = _mm_min_ps(l, bins.lo[k - 1]);
            h = _mm_max_ps(h, bins.hi[k - 1]);
            leftCount += bins.count[k - 1];
            if (!leftCount || !rightCount[k]) continue;
            const float cost = HalfArea(l, h) * float(leftCount) + rightArea[k] * float(rightCount[k]);
            if (cost < bestCost) {
                bestCost = cost;
                best = k;
                axis = a;
            }
        }
    }
    if (best == 0) {
        // All in one bin on every axis (the centres' bounds are loose, see
        // below).
        SplitInTwo(items, p, left, right);
        return;
    }
    const Bins& bins = all[axis];
    const int shift = 8 * axis;
    // The two sides' boxes from their bins. A box centre lies in its box,
    // so twice a side's box bounds its centres taken twice: looser than
    // the centres' own bounds, but known without another pass.
    __m128 l[2], h[2];
    for (int s = 0; s < 2; ++s) l[s] = _mm_set1_ps(FLT_MAX), h[s] = _mm_set1_ps(-FLT_MAX);
    for (int k = 0; k < nb; ++k) {
        const int s = k < best ? 0 : 1;
        l[s] = _mm_min_ps(l[s], bins.lo[k]);
        h[s] = _mm_max_ps(h[s], bins.hi[k]);
    }
    // The items of bins below `best` first, without a branch on the data:
    // every item is swapped with the first not yet known to go left.
    uint32_t store = p.begin;
    for (uint32_t i = p.begin; i < p.end; ++i) {
        const bool goesLeft = ((items[i].bin >> shift) & 0xFF) < best;
        const Item moving = items[i];
        items[i] = items[store];
        items[store] = moving;
        store += goesLeft ? 1u : 0u;
    }
    left = {p.begin, store, ToBox(l[0], h[0]), ToBox(_mm_add_ps(l[0], l[0]), _mm_add_ps(h[0], h[0])), true};
    right = {store, p.end, ToBox(l[1], h[1]), ToBox(_mm_add_ps(l[1], l[1]), _mm_add_ps(h[1], h[1])), true};
    // Within the part's own centre bounds.
    for (Part* side : {&left, &right})
        for (int a = 0; a < 3; ++a) {
            side->centres.lo[a] = std::max(side->centres.lo[a], p.centres.lo[a]);
            side->centres.hi[a] = std::min(side->centres.hi[a], p.centres.hi[a]);
        }
}

// Splits p (sorted along the curve) where the highest bit in which its
// first and last codes differ changes, or in the middle when they are one
// code; both parts stay sorted, their boxes not yet known.
void SplitAlongCurve(const Item* items, const BvhCurve& curve, const Part& p, Part& left, Part& right)
{
    auto code = [&](uint32_t i) { return curve.Code(items[i].lo, items[i].hi); };
    const uint32_t first = code(p.begin), last = code(p.end - 1);
    uint32_t at = p.begin + p.Count() / 2;
    if (first != last) {
        const uint32_t bit = 1u << (31 - __builtin_clz(first ^ last));
        // The codes share the bits above `bit`; those without it come first.
        uint32_t lo = p.begin + 1, hi = p.end - 1;
        while (lo < hi) {
            const uint32_t mid = lo + (hi - lo) / 2;
            if (code(mid) & bit) hi = mid;
            else lo = mid + 1;
        }
        at = lo;
    }
    left = {p.begin, at, EmptyBox(), EmptyBox(), false};
    right = {at, p.end, EmptyBox(), EmptyBox(), false};
}

}  // namespace

// A node for the part `whole` (more than kBvhLeafMost triangles, or the
// root): parts split off until it has eight or none can be split; a part of
// at most kBvhLeafMost triangles is a leaf. Parts above kCurveAbove are
// split along the curve first, the largest first; then the one with the
// largest box by the heuristic. `box` gets the box around the part's
// triangles. Returns the node's index.
uint32_t Octree::BvhNodeOf(const Part& whole, unsigned depth, Box& box)
{
    bvhDepth_ = std::max(bvhDepth_, depth);
    Item* const items = bvhItems_;
    Part parts[kBvhWide];
    unsigned n = 1;
    parts[0] = whole;
    while (n < kBvhWide) {
        unsigned pick = kBvhWide;
        uint32_t most = kCurveAbove;
        for (unsigned i = 0; i < n; ++i)
            if (parts[i].Count() > most) {
                pick = i;
                most = parts[i].Count();
            }
        Part l, r;
        if (pick != kBvhWide) {
            SplitAlongCurve(items, *bvhCurve_, parts[pick], l, r);
        } else {
            float pickArea = -1.0f;
            for (unsigned i = 0; i < n; ++i) {
                if (parts[i].Count() <= kPackMost) continue;
                if (!parts[i].bounded) Bound(items, parts[i]);
                const float area = HalfArea(parts[i].box);
                if (area > pickArea) {
                    pick = i;
                    pickArea = area;
                }
            }
            if (pick == kBvhWide) break;
            Split(items, parts[pick], l, r);
        }
        parts[pick] = l;
        parts[n++] = r;
    }
    const uint32_t index = static_cast<uint32_t>(bvh.size());
    bvh.emplace_back();
    uint32_t child[kBvhWide];
    box = EmptyBox();
    for (unsigned k = 0; k < n; ++k) {
        Part& part = parts[k];
        if (part.Count() <= kBvhLeafMost) {
            if (!part.bounded) Bound(items, part);
            // Records follow the unhittable one.
            child[k] = part.begin + 1;
        } else if (depth + 1 < kBvhMaxDepth) {
            child[k] = BvhNodeOf(part, depth + 1, part.box);
        } else {
            // Too deep for the walk's stack: given up (see BuildBvh).
            bvhDepth_ = kBvhMaxDepth;
            child[k] = 0;
        }
        Grow(box, part.box);
    }
    BvhNode& node = bvh[index];
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (unsigned k = 0; k < kBvhWide; ++k) {
        const bool used = k < n;
        for (int a = 0; a < 3; ++a) {
            node.lo[a][k] = used ? parts[k].box.lo[a] - bvhMargin_ : nan;
            node.hi[a][k] = used ? parts[k].box.hi[a] + bvhMargin_ : nan;
        }
        const uint32_t count = used ? parts[k].Count() : 0;
        node.child[k] = used ? child[k] : 0;
        node.count[k] = count <= kBvhLeafMost ? count : 0;
    }
    return index;
}

// Builds the hierarchy over every accepted triangle and leaves the
// triangles in the order of its leaves in lists_ (the first tris.size()
// entries); false, with bvh empty, when it came out deeper than the walk
// allows. Needs the triangle boxes, and lists_ free (the split is done).
bool Octree::BuildBvh(float margin)
{
    bvh.clear();
    bvhDepth_ = 0;
    bvhMargin_ = margin;
    const uint32_t n = static_cast<uint32_t>(tris.size());
    if (n == 0) return false;
    // First the triangles' order along the curve: keys (code above,
    // triangle below) and the radix sort's second buffer in the triangle
    // corners' memory, which the split of the octree no longer needs and
    // which is already faulted in; the order goes to lists_.
    BvhCurve curve;
    Box box = EmptyBox(), centres = EmptyBox();
    for (uint32_t i = 0; i < n; ++i) {
        Grow(box, boxes_[i]);
        for (int a = 0; a < 3; ++a) {
            const float c = boxes_[i].lo[a] + boxes_[i].hi[a];
            centres.lo[a] = std::min(centres.lo[a], c);
            centres.hi[a] = std::max(centres.hi[a], c);
        }
    }
    for (int a = 0; a < 3; ++a) {
        curve.lo[a] = centres.lo[a];
        curve.scale[a] = centres.hi[a] > centres.lo[a] ? 1023.0f / (centres.hi[a] - centres.lo[a]) : 0.0f;
    }
    {
        static_assert(2 * sizeof(uint64_t) <= sizeof(Corners), "two keys fit in a triangle's corners");
        uint64_t* keys = reinterpret_cast<uint64_t*>(static_cast<void*>(verts_.data()));
        uint64_t* other = keys + n;
        // The three ten-bit digits of every code counted in one pass.
        constexpr unsigned kDigit = 1024;
        std::vector<uint32_t> counts(3 * kDigit, 0);
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t code = curve.Code(boxes_[i].lo, boxes_[i].hi);
            keys[i] = uint64_t(code) << 32 | i;
            ++counts[code & 0x3FF];
            ++counts[kDigit + ((code >> 10) & 0x3FF)];
            ++counts[2 * kDigit + ((code >> 20) & 0x3FF)];
        }
        for (unsigned pass = 0; pass < 3; ++pass) {
            uint32_t* c = counts.data() + pass * kDigit;
            uint32_t sum = 0;
            for (unsigned d = 0; d < kDigit; ++d) {
                const uint32_t k = c[d];
                c[d] = sum;
                sum += k;
            }
            const unsigned shift = 32 + 10 * pass;
            for (uint32_t i = 0; i < n; ++i) other[c[(keys[i] >> shift) & 0x3FF]++] = keys[i];
            std::swap(keys, other);
        }
        lists_.resize(2 * size_t(n));
        for (uint32_t i = 0; i < n; ++i) lists_[i] = static_cast<uint32_t>(keys[i]);
    }
    // Then the items, in that order, where the keys were.
    static_assert(sizeof(Item) <= sizeof(Corners), "an item fits in a triangle's corners");
    Item* const items = reinterpret_cast<Item*>(static_cast<void*>(verts_.data()));
    std::uninitialized_default_construct_n(items, n);
    bvhItems_ = items;
    bvhCurve_ = &curve;
    for (uint32_t i = 0; i < n; ++i) {
        const Box& b = boxes_[lists_[i]];
        Item& it = items[i];
        for (int a = 0; a < 3; ++a) {
            it.lo[a] = b.lo[a];
            it.hi[a] = b.hi[a];
        }
        it.id = lists_[i];
        it.bin = 0;
    }
    // About one node for every ten triangles: room for more, so the array
    // never moves while it grows (a move would fault in fresh memory twice
    // its size; room not written costs nothing).
    bvh.reserve(n / 6 + 16);
    Box all;
    BvhNodeOf(Part{0, n, box, centres, true}, 1, all);
    bvhItems_ = nullptr;
    bvhCurve_ = nullptr;
    if (bvhDepth_ >= kBvhMaxDepth) {
        bvh.clear();
        return false;
    }
    // The order of the leaves, and room for each triangle's record (see
    // ListLeaves).
    for (uint32_t i = 0; i < n; ++i) lists_[i] = items[i].id;
    return true;
}

}  // namespace lumisect

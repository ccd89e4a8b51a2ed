// The compiler decides which children of a split cell a triangle goes into
// with a test that takes several children at once (all eight, or four at a
// time, as the processor allows, or two triangles at once; all are checked
// here). It must decide exactly as the separating-axis test of one triangle
// against one cube (with a corner inside the cube as a shortcut), or the
// octree's leaves change.
// Here both answer the same triangles: random ones of every size, long thin
// ones, and ones whose vertices or edges lie exactly on a child's faces,
// where rounding decides.
#include "lumisect/internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using lumisect::Vec3;

namespace {

// Child by child, the way the decision is written down.
unsigned OneByOne(const Vec3 v[3], const float cc[3][2], float h, unsigned which)
{
    unsigned mask = 0;
    for (int i = 0; i < 8; ++i) {
        if (!(which & (1u << i))) continue;
        const Vec3 c{cc[0][i & 1], cc[1][(i >> 1) & 1], cc[2][(i >> 2) & 1]};
        const Vec3 rel[3] = {v[0] - c, v[1] - c, v[2] - c};
        auto in = [h](const Vec3& q) { return std::fabs(q.x) <= h && std::fabs(q.y) <= h && std::fabs(q.z) <= h; };
        if (in(rel[0]) || in(rel[1]) || in(rel[2]) || lumisect::TriangleOverlapsCube(rel, h)) mask |= 1u << i;
    }
    return mask;
}

struct Cell {
    float centre[3];
    float half;  // of the parent
};

struct Split {
    float cc[3][2];
    float ch;
};

Split SplitOf(const Cell& c)
{
    Split s;
    const float h = c.half / 2.0f;
    for (int a = 0; a < 3; ++a) {
        s.cc[a][0] = c.centre[a] - h;
        s.cc[a][1] = c.centre[a] + h;
    }
    s.ch = h + lumisect::kEpsilon;
    return s;
}

TEST(LumisectSplit, ChildrenAreDecidedAsOneByOne)
{
    const Cell cells[] = {{{0, 0, 0}, 1.0f}, {{12.5f, -3.25f, 700.0f}, 0.0625f}, {{-1000, 1000, 250}, 977.0f}};
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1.5f, 1.5f);
    std::uniform_int_distribution<int> pick(0, 7);
    size_t tested = 0, partial = 0;
    for (const Cell& cell : cells) {
        const Split s = SplitOf(cell);
        // Vertices near the cell, on a child's faces or on the split planes.
        auto onGrid = [&](int axis) {
            const float choices[5] = {s.cc[axis][0] - s.ch, s.cc[axis][0] + s.ch, cell.centre[axis], s.cc[axis][1] - s.ch,
                                      s.cc[axis][1] + s.ch};
            return choices[pick(rng) % 5];
        };
        Vec3 prev[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
        for (int n = 0; n < 20000; ++n) {
            Vec3 v[3];
            const int kind = n % 4;
            for (int k = 0; k < 3; ++k) {
                float p[3];
                for (int a = 0; a < 3; ++a) {
                    if (kind == 0) p[a] = cell.centre[a] + u(rng) * cell.half;               // anywhere near
                    else if (kind == 1) p[a] = onGrid(a);                                       // on faces
                    else if (kind == 2) p[a] = k == 2 && a == 0 ? onGrid(a) : cell.centre[a] + u(rng) * cell.half;
                    else p[a] = cell.centre[a] + u(rng) * cell.half * (k == 1 ? 4.0f : 0.01f);  // long and thin
                }
                v[k] = {p[0], p[1], p[2]};
            }
            if (kind == 3) v[2] = v[0] + Vec3{u(rng), u(rng), u(rng)} * (cell.half * 1e-3f);
            for (unsigned which : {0xFFu, 0x0Fu, 0xF0u, 0x5Au}) {
                const unsigned want = OneByOne(v, s.cc, s.ch, which);
                // Two triangles at once: this one beside the one before,
                // asked for other children.
                const unsigned whichPrev = which ^ 0x3Cu;
                const unsigned wantPair = OneByOne(prev, s.cc, s.ch, whichPrev) | want << 8;
                for (const bool widest : {true, false}) {
                    const unsigned got = lumisect::ChildrenOverlapped(v, s.cc, s.ch, which, widest);
                    ASSERT_EQ(got, want) << "cell " << cell.centre[0] << " triangle " << n << " children 0x" << std::hex << which
                                         << (widest ? " (widest)" : " (four at a time)");
                    const unsigned gotPair = lumisect::ChildrenOverlappedPair(prev, v, s.cc, s.ch, whichPrev, which, widest);
                    ASSERT_EQ(gotPair, wantPair) << "cell " << cell.centre[0] << " triangles " << n - 1 << " and " << n << " children 0x"
                                                 << std::hex << which << (widest ? " (widest)" : " (four at a time)");
                }
                ++tested;
                partial += want != 0 && want != which;
            }
            std::copy(v, v + 3, prev);
        }
    }
    // The cases do reach both answers, not only "all" or "none".
    EXPECT_GT(partial, tested / 4);
}

// A whole cell's split: every triangle of its list gets the children the
// one-by-one test gives, and each child's count is the triangles that go
// there, for lists of every length around the sixteen-box step (partial
// steps, an odd number of triangles waiting for the exact test), read out
// of order from larger arrays.
TEST(LumisectSplit, CellMasksAreEachTrianglesChildren)
{
    const Cell cell{{40.0f, -8.0f, 3.0f}, 16.0f};
    const Split s = SplitOf(cell);
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> u(-1.2f, 1.2f);
    // The scene's triangles: small ones (mostly inside one child), long
    // thin ones across the cell, and ones with corners on a split plane.
    const size_t total = 3000;
    std::vector<Vec3> corners(3 * total);
    std::vector<lumisect::Box> boxes(total);
    for (size_t t = 0; t < total; ++t) {
        Vec3* v = &corners[3 * t];
        const Vec3 centre{cell.centre[0], cell.centre[1], cell.centre[2]};
        const Vec3 a = centre + Vec3{u(rng), u(rng), u(rng)} * cell.half;
        switch (t % 3) {
        case 0:
            v[0] = a;
            v[1] = a + Vec3{u(rng), u(rng), u(rng)} * 0.5f;
            v[2] = a + Vec3{u(rng), u(rng), u(rng)} * 0.5f;
            break;
        case 1:
            v[0] = a;
            v[1] = centre - (a - centre) + Vec3{u(rng), u(rng), u(rng)};
            v[2] = a + Vec3{u(rng), u(rng), u(rng)} * 0.01f;
            break;
        default:
            v[0] = {cell.centre[0], a.y, a.z};
            v[1] = {a.x, cell.centre[1], a.z};
            v[2] = {s.cc[0][t % 2] + s.ch, a.y, s.cc[2][0] - s.ch};
            break;
        }
        for (int ax = 0; ax < 3; ++ax) {
            auto c = [ax](const Vec3& p) { return ax == 0 ? p.x : ax == 1 ? p.y : p.z; };
            boxes[t].lo[ax] = std::min(c(v[0]), std::min(c(v[1]), c(v[2])));
            boxes[t].hi[ax] = std::max(c(v[0]), std::max(c(v[1]), c(v[2])));
        }
    }
    std::vector<uint32_t> order(total);
    for (uint32_t i = 0; i < total; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    for (const uint32_t count : {0u, 1u, 2u, 15u, 16u, 17u, 31u, 33u, 1000u, 2999u}) {
        const uint32_t* list = order.data() + (total - count);
        uint32_t want[8] = {0};
        std::vector<uint8_t> wantMasks(count);
        for (uint32_t k = 0; k < count; ++k) {
            wantMasks[k] = static_cast<uint8_t>(OneByOne(&corners[3 * size_t(list[k])], s.cc, s.ch, 0xFF));
            for (int i = 0; i < 8; ++i) want[i] += (wantMasks[k] >> i) & 1u;
        }
        for (const bool widest : {true, false}) {
            std::vector<uint8_t> masks(count + 1, 0xEE);
            uint32_t counts[8];
            lumisect::SplitMasks(masks.data(), counts, list, count, boxes.data(), boxes.size(), corners.data(), s.cc, s.ch, widest);
            for (uint32_t k = 0; k < count; ++k)
                ASSERT_EQ(masks[k], wantMasks[k]) << "list of " << count << ", triangle " << list[k] << (widest ? " (widest)" : "");
            EXPECT_EQ(masks[count], 0xEE) << "written past the list of " << count;
            for (int i = 0; i < 8; ++i) EXPECT_EQ(counts[i], want[i]) << "child " << i << ", list of " << count << (widest ? " (widest)" : "");
        }
    }
}

// Analytic cases for the one-cube test itself: touching counts, a gap of a
// hair does not, and a triangle across the cube with no corner inside it
// is found by the edge and plane axes.
TEST(LumisectSplit, OneCubeTestCases)
{
    struct Case {
        const char* what;
        Vec3 v[3];
        bool overlaps;
    };
    const Case cases[] = {
        {"inside", {{0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}}, true},
        {"touching a face", {{1, -5, -5}, {1, 5, -5}, {1, 0, 5}}, true},
        {"just off a face", {{1.001f, -5, -5}, {1.001f, 5, -5}, {1.001f, 0, 5}}, false},
        {"across, no corner inside", {{-5, -5, 0}, {5, -5, 0}, {0, 5, 0}}, true},
        {"past a corner, box axes overlap", {{1.5f, 0, 0}, {0, 1.5f, 0}, {0, 0, 1.5f}}, true},
        {"beyond a corner's diagonal plane", {{1.6f, 1.6f, -3}, {1.6f, 1.6f, 3}, {3, 0.2f, 0}}, false},
        {"edge grazing an edge of the cube", {{2, 0, 0}, {0, 2, 0}, {2, 0, 5}}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(lumisect::TriangleOverlapsCube(c.v, 1.0f), c.overlaps) << c.what;
}

// Triangle blocks come zeroed, whatever their size, and go back whole.
TEST(LumisectSplit, TriangleBlocksStartZero)
{
    for (size_t n : {size_t(1), size_t(100), size_t(20000), size_t(100000)}) {
        RtTriangle* t = lumisect::AllocateTriangles(n);
        ASSERT_NE(t, nullptr);
        const unsigned char* b = reinterpret_cast<const unsigned char*>(t);
        size_t nonzero = 0;
        for (size_t i = 0; i < (n + 1) * sizeof(RtTriangle); ++i) nonzero += b[i] != 0;
        EXPECT_EQ(nonzero, 0u) << n;
        t[n].v[2].t = 1.0f;  // the spare one is writable too
        lumisect::FreeTriangles(t, n);
    }
}

}  // namespace

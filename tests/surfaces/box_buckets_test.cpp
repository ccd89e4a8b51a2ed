// CBoxBuckets: what Gather gives must hold every filed box that meets the
// query (the callers test only those), in ascending order, each once; and it
// must decline where it cannot place the query.
#include "surfaces/box_buckets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

bool Meets(const double* a, const double* q)
{
    // The callers' own test: a box is left out only when it lies clearly apart.
    return !(a[0] > q[1] || q[0] > a[1] || a[2] > q[3] || q[2] > a[3]);
}

}  // namespace

TEST(BoxBuckets, GatherHoldsEveryBoxThatMeetsTheQueryInOrder)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct SCase {
        const char* what;
        std::vector<std::vector<double>> boxes;
        std::vector<double> query;
    };
    const SCase cases[] = {
        {"boxes inside the span", {{1, 2, 1, 2}, {5, 6, 5, 6}, {1.5, 9, 1.5, 1.6}, {8, 9, 8, 9}}, {1.9, 2.1, 1.9, 5.5}},
        {"boxes beyond the span, met at its border",
         {{-50, -40, 3, 4}, {20, 30, 3, 4}, {3, 4, -9, -8}, {3, 4, 12, 13}},
         {-45, 0.5, 3.5, 3.6}},
        {"a query beyond the span meets a box beyond it too", {{20, 30, 20, 30}, {9, 9.5, 9, 9.5}}, {25, 26, 25, 26}},
        {"touching edges count as meeting", {{2, 3, 2, 3}, {3, 4, 3, 4}}, {3, 3, 3, 3}},
        {"a box given from its larger end first", {{6, 5, 6, 5}}, {5.5, 5.6, 5.5, 5.6}},
        {"a box that cannot be placed is met by every query", {{nan, 1, 1, 2}, {7, 8, 7, 8}}, {0.5, 0.6, 0.5, 0.6}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CBoxBuckets buckets;
        buckets.Reset(0.0, 10.0, 0.0, 10.0, 16);
        for (const auto& b : c.boxes) buckets.Add(b.data());
        std::vector<int> got;
        ASSERT_TRUE(buckets.Gather(c.query.data(), got));
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            const double* b = c.boxes[i].data();
            const bool placed = std::isfinite(b[0]) && std::isfinite(b[1]) && std::isfinite(b[2]) && std::isfinite(b[3]);
            // A box from its larger end first is filed as the box it spans.
            const double spanned[4] = {std::min(b[0], b[1]), std::max(b[0], b[1]), std::min(b[2], b[3]),
                                       std::max(b[2], b[3])};
            const bool meets = !placed || Meets(spanned, c.query.data());
            if (meets) {
                EXPECT_NE(std::find(got.begin(), got.end(), static_cast<int>(i)), got.end()) << "box " << i;
            }
        }
        EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
        EXPECT_EQ(std::adjacent_find(got.begin(), got.end()), got.end());
    }
}

// Many boxes of every shape, long slivers across the span among them, as a
// face cut by many holes holds: against reading every box.
TEST(BoxBuckets, GatherAgreesWithReadingEveryBox)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> at(-2.0, 12.0), size(0.0, 0.4), sliver(0.0, 11.0);
    std::vector<std::vector<double>> boxes;
    CBoxBuckets buckets;
    buckets.Reset(0.0, 10.0, 0.0, 10.0, 64);
    for (int k = 0; k < 4000; ++k) {
        const double x = at(random), y = at(random);
        const bool along = k % 7 == 0;
        boxes.push_back({x, x + (along ? sliver(random) : size(random)), y, y + size(random)});
        buckets.Add(boxes.back().data());
    }
    for (int k = 0; k < 300; ++k) {
        const double x = at(random), y = at(random), w = size(random);
        const double q[4] = {x, x + w, y, y + w};
        std::vector<int> got, all;
        for (size_t i = 0; i < boxes.size(); ++i)
            if (Meets(boxes[i].data(), q)) all.push_back(static_cast<int>(i));
        ASSERT_TRUE(buckets.Gather(q, got));
        std::vector<int> met;
        for (int i : got)
            if (Meets(boxes[static_cast<size_t>(i)].data(), q)) met.push_back(i);
        EXPECT_EQ(met, all) << "query " << k;
    }
}

TEST(BoxBuckets, GatherDeclinesWhereItCannotHelp)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CBoxBuckets buckets;
    const double box[4] = {1, 2, 1, 2};
    std::vector<int> got{42};
    const double small[4] = {1, 1.5, 1, 1.5};
    EXPECT_FALSE(buckets.Gather(small, got)) << "before Reset";
    buckets.Reset(0.0, 10.0, 0.0, 10.0, 16);
    buckets.Add(box);
    const double unplaced[4] = {1, nan, 1, 2}, wide[4] = {0, 10, 0, 10};
    EXPECT_FALSE(buckets.Gather(unplaced, got));
    EXPECT_FALSE(buckets.Gather(wide, got)) << "a query over most buckets";
    EXPECT_EQ(got, std::vector<int>{42}) << "left untouched when declining";
    // A span that is no rectangle leaves the buckets unready.
    buckets.Reset(0.0, 0.0, 0.0, 10.0, 16);
    EXPECT_FALSE(buckets.Ready());
}

// Self-crossings of a polyline become vertices of both segments.
#include "curves/pointlist/line.h"
#include "curves/pointlist/line_knots.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

CPoint3d P(double x, double y, double z = 0) { return CPoint3d(x, y, z); }

TEST(SelfCrossings, EachCrossingBecomesAVertexOfBothSegments)
{
    // Each crossing adds two vertices, one to each of the segments that meet there, so pointsAfter
    // is the original count plus twice the crossings: 7 + 2 * 2 = 11 in the last case. The closed
    // shapes also show that the shared first and last point does not count as a crossing.
    const struct {
        const char* name;
        std::vector<CPoint3d> points;
        int crossings;
        int pointsAfter;
    } cases[] = {
        {"figure of eight", {P(0, 0), P(10, 10), P(10, 0), P(0, 10)}, 1, 6},
        {"no crossing (a U)", {P(0, 0), P(0, 10), P(10, 10), P(10, 0)}, 0, 4},
        {"closed square", {P(0, 0), P(10, 0), P(10, 10), P(0, 10), P(0, 0)}, 0, 5},
        {"closed bow tie", {P(0, 0), P(10, 10), P(10, 0), P(0, 10), P(0, 0)}, 1, 7},
        {"a cross", {P(0, 0), P(10, 0), P(5, 5), P(5, -5)}, 1, 6},
        {"two crossings on one segment", {P(0, 0), P(30, 0), P(30, 5), P(20, 5), P(20, -5), P(10, -5), P(10, 5)}, 2, 11},
    };
    for (const auto& c : cases) {
        CLine line(c.points.data(), static_cast<int>(c.points.size()));
        EXPECT_EQ(InsertSelfCrossings(line), c.crossings) << c.name;
        EXPECT_EQ(line.np(), c.pointsAfter) << c.name;
        // Nothing more to find the second time.
        EXPECT_EQ(InsertSelfCrossings(line), 0) << c.name;
    }
}

TEST(SelfCrossings, TheCrossingTakesTheHeightOfEachSegment)
{
    // In plan the first and last segments cross at (5, 5), halfway along both. The first climbs
    // from 0 to 10 and is at height 5 there, while the last stays at 0.
    const CPoint3d pts[] = {P(0, 0, 0), P(10, 10, 10), P(10, 0, 0), P(0, 10, 0)};
    CLine line(pts, 4);
    ASSERT_EQ(InsertSelfCrossings(line), 1);
    ASSERT_EQ(line.np(), 6);
    // After the insertion the old vertices 1 and 2 sit at indices 2 and 3, between the two new
    // ones at 1 and 4.
    const CPoint3d first = *line.GetPoint(1), second = *line.GetPoint(4);
    EXPECT_NEAR(first.x, 5, 1e-9);
    EXPECT_NEAR(first.y, 5, 1e-9);
    EXPECT_NEAR(first.z, 5, 1e-9);
    EXPECT_NEAR(second.x, 5, 1e-9);
    EXPECT_NEAR(second.y, 5, 1e-9);
    EXPECT_NEAR(second.z, 0, 1e-9);
}

}  // namespace

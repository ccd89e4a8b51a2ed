// The frame with posts: the post layout against hand-computed offsets, and
// the built flat frame's rails, end members and posts where they belong.
#include "fabric_fixture.h"

#include "document/group.h"
#include "furniture/assembled.h"
#include "furniture/frame_posts.h"

#include <string>
#include <vector>

using fabric_fixture::Box;
using fabric_fixture::FabricTest;

TEST(FramePostLayout, OffsetsFromLengthPitchAndPostWidth)
{
    struct Case {
        double length, step;
        bool keep;
        bool accepted;
        std::vector<double> offsets;
    };
    const Case cases[] = {
        // n = 3, the pitch evened to 1000: centres at 1000 and 2000.
        {3000, 800, false, true, {990, 1990}},
        // The pitch kept: centred about the middle, 1100 and 1900.
        {3000, 800, true, true, {1090, 1890}},
        // n = 1 and n = 0: no post (and no division by zero).
        {1000, 800, false, true, {}},
        {500, 800, false, true, {}},
        {500, 800, true, true, {}},
        // n = 4 over 2400 at 600: posts every 600 from the first.
        {2400, 600, false, true, {590, 1190, 1790}},
        // A pitch of 0 or less is refused.
        {3000, 0, false, false, {}},
        {3000, -5, true, false, {}},
    };
    for (const Case& c : cases) {
        std::vector<double> got{-1};
        EXPECT_EQ(PostOffsets(c.length, c.step, c.keep, 20, got), c.accepted) << c.length << " " << c.step;
        ASSERT_EQ(got.size(), c.offsets.size()) << c.length << " " << c.step << " " << c.keep;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.offsets[i], 1e-9) << c.length << " " << i;
    }
}

TEST_F(FabricTest, FlatFramePostsStandAtTheirOffsets)
{
    struct Case {
        int keep;
        const char* step;
        std::vector<double> centres;
        int members;  // rails, end members, posts
    };
    const Case cases[] = {
        {0, "800", {1000, 2000}, 6},
        {1, "800", {1100, 1900}, 6},
        {0, "0", {}, 4},
        {0, "5000", {}, 4},
    };
    for (const Case& c : cases) {
        CFramePosts frame;
        frame.m_ConstantStep = c.keep;
        frame.m_PostStep = c.step;
        auto* group = dynamic_cast<CAssembled*>(frame.Generate(&doc));
        ASSERT_NE(group, nullptr) << c.step;
        ASSERT_EQ(group->GetNumElements(), c.members) << c.step;
        // The rails run the length, 500 apart outside to outside.
        CBoundBox all;
        group->GetBoundBox(all);
        EXPECT_NEAR(all.XMax - all.XMin, 3000, 0.01) << c.step;
        EXPECT_NEAR(all.YMax - all.YMin, 500, 0.01) << c.step;
        // Every member level with the rails' 20 mm.
        EXPECT_NEAR(all.ZMax - all.ZMin, 20, 0.01) << c.step;
        for (size_t i = 0; i < c.centres.size(); ++i) {
            const CBoundBox b = Box(group->GetElement(4 + static_cast<int>(i)));
            EXPECT_NEAR((b.XMin + b.XMax) / 2 - all.XMin, c.centres[i], 0.01) << c.step << " post " << i;
            EXPECT_NEAR(b.XMax - b.XMin, 20, 0.01) << c.step << " post " << i;
            // Between the rails: the inner width 500 - 2 * 40.
            EXPECT_NEAR(b.YMax - b.YMin, 420, 0.01) << c.step << " post " << i;
        }
    }
}

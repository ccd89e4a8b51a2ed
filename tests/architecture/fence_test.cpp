// The fence generator against hand-laid runs: where posts and panels stand
// along a segment, the frame section, the lattice cells, the shaped tops
// and pickets, the refusals, and whole runs placed in the world.
#include "../document/doc_fixture.h"

#include "architecture/fence.h"
#include "architecture/smartline.h"
#include "document/group.h"
#include "document/undo.h"
#include "solids/solid.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Drives the fence code at three depths: LayoutFenceRun and FenceFrameSection as plain arithmetic,
// single panels and gates through the Create methods, and full runs through BuildSegment. Most
// tests walk a table of hand-worked cases in one document, so figures pile up from row to row. A
// panel test sets the choices on a CFence, calls Prepare with the panel length, builds, then reads
// the m_Last fields and bounding boxes. A run test normally calls CheckValues and then
// BuildSegment, and finds the built posts and panels in m_LastPosts and m_LastPanels.
class FenceTest : public doctest::ActiveDocTest {
protected:
    // The group holds part and figure ids, which are looked up here in the group's own order. The
    // gate tests lean on that order: element 0 is the left leaf and element 1 the right.
    std::vector<CFigure*> Members(CGroup* group)
    {
        std::vector<CFigure*> out;
        for (INT_PTR i = 0; i < group->m_Elements.GetSize(); ++i)
            out.push_back(doc.GetFigure(group->m_Elements[i].PartID, group->m_Elements[i].ID));
        return out;
    }
    // Counts over the whole document, not one panel, so sketches from earlier rows of a table
    // count too.
    int SketchesNamed(const std::string& prefix)
    {
        int n = 0;
        for (int i = 0; i < doc.GetNumFigure(1); ++i) {
            CFigure* f = doc.Get_Figure_by_index(i);
            // rfind with position 0 can match only at the very start, which makes it a starts-with
            // test. The cast comes first, so a null or a figure of another class drops out before
            // its name is read. The closing blank in a prefix like "Arc-1 " matters: without it
            // "Arc-10" would match as well.
            if (dynamic_cast<CSmartLine*>(f) && std::string(f->m_Name.GetString()).rfind(prefix, 0) == 0) ++n;
        }
        return n;
    }
    // A fence with the run's working values set as a run would set them.
    void Prepare(CFence& fence, double panel)
    {
        // CheckValues judges the type, top and gate, so a test sets them before it calls Prepare.
        fence.CheckValues();
        fence.m_Wall = doc.AddParamValue(2);
        fence.m_BarSize = doc.AddParamValue(20);
        fence.m_SmallBar = doc.AddParamValue(10);
        fence.m_WireSize = doc.AddParamValue(10);
        // The bar thicknesses depend on the panel length, so the length given here must be the one
        // passed to the builder afterwards. 2580 gives T1 33, which leaves 2580 - 2 * 33 = 2514
        // inside the frame, the figure the step counts below start from.
        FenceFrameSection(panel, fence.m_T1, fence.m_T2);
    }
};

// The box is aligned to the axes, so lengths can be read from it directly only for parts that lie
// along them. f is used without a null test and must be a figure that was built.
CBoundBox Box(CFigure* f)
{
    CBoundBox b;
    f->GetBoundBox(b);
    return b;
}

}  // namespace

// ---- The run's layout ----------------------------------------------------------------

TEST(FenceLayout, PostsAndPanelsAlongTheRun)
{
    struct Case {
        double length, spacing, postWidth;
        bool gate;
        // 1 when the remainder gets a span of its own, 2 when it joins the last span, 3 when one
        // panel fills the whole run.
        int state;
        // Distances from the start to the middle of each post. The post at 0 is left out, and the
        // last entry equals the run's length.
        std::vector<double> posts;
        // The span starts at the middle of a post, not at the panel's edge, which lies half a post
        // and a gap further on: 6000 + 150 + 60 = 6210 for the last panel of the first row.
        std::vector<std::pair<double, double>> panels;  // span start, length
    };
    // A panel is its span less one post width and two gaps of 60: 3000 - 300 - 120 = 2580. A
    // remainder under 0.4 of the spacing is merged, so 1000 makes the last span 4000 and its panel
    // 3580. In the last row 410 passes 400, but 410 - 420 = -10 leaves no panel, so the span
    // becomes 1410 and its panel 990.
    const Case cases[] = {
        // D 3, G 1000 < 1200: the remainder joins the last span.
        {10000, 3000, 300, false, 2, {3000, 6000, 10000}, {{0, 2580}, {3000, 2580}, {6000, 3580}}},
        // D 3, G 2500: a short last span of its own.
        {11500, 3000, 300, false, 1, {3000, 6000, 9000, 11500}, {{0, 2580}, {3000, 2580}, {6000, 2580}, {9000, 2080}}},
        // Below 1.5 s: one panel between two posts.
        {4000, 3000, 300, false, 3, {4000}, {{0, 3580}}},
        // A gate is always one panel.
        {10000, 3000, 300, true, 3, {10000}, {{0, 9580}}},
        // Steel posts are 75 wide.
        {7500, 3000, 75, false, 1, {3000, 6000, 7500}, {{0, 2805}, {3000, 2805}, {6000, 1305}}},
        {7000, 3000, 75, false, 2, {3000, 7000}, {{0, 2805}, {3000, 3805}}},
        // A remainder (410) over 0.4 s but too short for a panel beside a
        // post is merged into the last span rather than left empty.
        {2410, 1000, 300, false, 2, {1000, 2410}, {{0, 580}, {1000, 990}}},
    };
    for (const Case& c : cases) {
        FenceLayout layout;
        ASSERT_EQ(LayoutFenceRun(c.length, c.spacing, c.postWidth, c.gate, layout), 0) << c.length;
        EXPECT_EQ(layout.state, c.state) << c.length;
        // A wrong count has to stop the test here, because the loop below indexes the layout by
        // the expected count and would run past a shorter list.
        ASSERT_EQ(layout.posts.size(), c.posts.size()) << c.length;
        for (size_t i = 0; i < c.posts.size(); ++i) EXPECT_NEAR(layout.posts[i], c.posts[i], 1e-9) << c.length;
        ASSERT_EQ(layout.panels.size(), c.panels.size()) << c.length;
        for (size_t i = 0; i < c.panels.size(); ++i) {
            EXPECT_NEAR(layout.panels[i].at, c.panels[i].first, 1e-9) << c.length << " panel " << i;
            EXPECT_NEAR(layout.panels[i].length, c.panels[i].second, 1e-9) << c.length << " panel " << i;
        }
    }
}

// A panel must be longer than 0. Spacing 420 with posts of 300 leaves 420 - 300 - 120 = 0 and is
// refused with 1; 421 leaves 1 and is accepted with 0. The same limit applies to the run's length
// when the run is a single span.
TEST(FenceLayout, NoRoomForAPanelIsRefused)
{
    struct Case {
        double length, spacing, postWidth;
        int result;
    };
    const Case cases[] = {
        {10000, 420, 300, 1},  // spacing = post width + 120: panels of length 0
        {10000, 300, 300, 1},
        {10000, 421, 300, 0},
        {10000, 195, 75, 1},
        {10000, 196, 75, 0},
        {420, 3000, 300, 1},   // a run no longer than a post and its gaps
        {421, 3000, 300, 0},
    };
    for (const Case& c : cases) {
        FenceLayout layout;
        EXPECT_EQ(LayoutFenceRun(c.length, c.spacing, c.postWidth, false, layout), c.result)
            << c.length << " " << c.spacing;
        if (c.result == 0) {
            // An accepted spacing can still leave an awkward end. At 421 a run of 10000 holds 23
            // full spans, 9683 in all, and a remainder of 317. That is over 0.4 of the spacing but
            // too short for a panel, so it has to join the last span: 421 + 317 - 420 = 318.
            for (const FenceLayout::Span& s : layout.panels) EXPECT_GT(s.length, 0) << c.length << " " << c.spacing;
        }
    }
}

// The expected values fit 1.3 percent of the length, rounded down and held at 20 or more, with the
// second thickness half of the first, again rounded down. 2580 gives 33.54, so 33 and 16; 800
// gives 10.4, so the floor of 20 applies. 1615.39 and 1615.38 lie on either side of the step from
// 20 to 21. The results are whole numbers, so they are compared exactly.
TEST(FenceLayout, FrameSectionFollowsThePanelLength)
{
    struct Case {
        double w, t1, t2;
    };
    const Case cases[] = {
        {2580, 33, 16}, {1615.39, 21, 10}, {1615.38, 20, 10}, {800, 20, 10}, {9580, 124, 62},
    };
    for (const Case& c : cases) {
        double t1 = 0, t2 = 0;
        FenceFrameSection(c.w, t1, t2);
        EXPECT_EQ(t1, c.t1) << c.w;
        EXPECT_EQ(t2, c.t2) << c.w;
    }
}

// ---- The dialog's checks -----------------------------------------------------------------

TEST_F(FenceTest, ChecksRefuseWithTheirMessages)
{
    // The sizes are texts, as typed in the dialog, so "abc" takes the same path as a number and
    // must end in the message for a height that is not positive.
    struct Case {
        const char *spacing, *post, *height;
        int type, postType, top, gate;
        const char* message;  // "" passes
    };
    // The spacing limit moves with the post type: 300 + 120 = 420 for brick, 75 + 120 = 195 for
    // steel. The limit itself is refused, and 196 passes for steel. The last three rows show that
    // the kProfile refusal needs the gate and depends on the type: kMetal3 passes without a gate,
    // and kMetal1 passes with one.
    const Case cases[] = {
        {"0", "1300", "1200", CFence::kMetal2, CFence::kBrick, CFence::kFlatTop, 0, "Шаг между стобами<=0"},
        {"3000", "-5", "1200", CFence::kMetal2, CFence::kBrick, CFence::kFlatTop, 0, "Высота столбов<=0"},
        {"3000", "1300", "abc", CFence::kMetal2, CFence::kBrick, CFence::kFlatTop, 0, "Высота забора<=0"},
        {"420", "1300", "1200", CFence::kMetal2, CFence::kBrick, CFence::kFlatTop, 0,
         "Расстояние между столбами должно быть больше 420\n(ширина столба + 120)"},
        {"195", "1300", "1200", CFence::kMetal1, CFence::kSteel, CFence::kFlatTop, 0,
         "Расстояние между столбами должно быть больше 195\n(ширина столба + 120)"},
        {"196", "1300", "1200", CFence::kMetal1, CFence::kSteel, CFence::kFlatTop, 0, ""},
        {"3000", "1300", "1200", CFence::kWood, CFence::kBrick, CFence::kFlatTop, 0,
         "Для забора \"Деревянный\" построения нет:\nзабор не построен"},
        {"3000", "1300", "1200", CFence::kMetal3, CFence::kBrick, CFence::kProfile, 1,
         "Ворота из штакетника (\"Profile\") не строятся:\nзабор не построен"},
        {"3000", "1300", "1200", CFence::kMetal3, CFence::kBrick, CFence::kProfile, 0, ""},
        {"3000", "1300", "1200", CFence::kMetal1, CFence::kBrick, CFence::kProfile, 1, ""},
    };
    for (const Case& c : cases) {
        CFence fence;
        fence.m_Spacing = c.spacing;
        fence.m_PostHeightText = c.post;
        fence.m_FenceHeightText = c.height;
        fence.m_Type = c.type;
        fence.m_PostType = c.postType;
        fence.m_Top = c.top;
        fence.m_Gate = c.gate;
        // Each row needs an empty sink: a text left by the row before would fail a passing row, or
        // stand in for a message that was never given.
        sink.texts.clear();
        const bool passes = !*c.message;
        EXPECT_EQ(fence.CheckValues(), passes) << c.message;
        if (passes) {
            EXPECT_TRUE(sink.texts.empty());
        } else {
            EXPECT_TRUE(sink.Saw(c.message)) << c.message;
        }
    }
}

TEST_F(FenceTest, ChoicesWithoutABuilderBuildNothing)
{
    struct Case {
        int type, top, gate;
    };
    const Case cases[] = {{CFence::kWood, CFence::kFlatTop, 0}, {CFence::kMetal2, CFence::kProfile, 1}};
    for (const Case& c : cases) {
        CFence fence;
        fence.m_Type = c.type;
        fence.m_Top = c.top;
        fence.m_Gate = c.gate;
        // The working numbers are set by hand and CheckValues is passed over, so BuildSegment has
        // to refuse these choices by itself: result 1, a message, and no new figure in the
        // document.
        fence.m_S = 3000, fence.m_PostHeight = 1300, fence.m_FenceHeight = 1200;
        const int before = doc.GetNumFigure(1);
        sink.texts.clear();
        EXPECT_EQ(fence.BuildSegment(&doc, CPoint3d(0, 0, 0), CPoint3d(5000, 0, 0), true), 1);
        EXPECT_EQ(doc.GetNumFigure(1), before) << c.type;
        EXPECT_FALSE(sink.texts.empty()) << c.type;
    }
    // Coinciding points.
    CFence fence;
    // The default choices pass the checks, so the refusal that follows comes from the zero length
    // alone.
    fence.CheckValues();
    sink.texts.clear();
    EXPECT_EQ(fence.BuildSegment(&doc, CPoint3d(10, 10, 0), CPoint3d(10, 10, 0), true), 1);
    EXPECT_TRUE(sink.Saw("p1->DistTo(p2)=0"));
}

// ---- Panels --------------------------------------------------------------------------------

TEST_F(FenceTest, LatticeCellsByPattern)
{
    // The pattern fixes the number of cells at this length. Each cell takes an equal share of 2540
    // less one T1 of 33: for kType2 that is 362.86 - 33 = 329.86.
    struct Case {
        int pattern;
        int cells;
        double cellWidth;  // (2580 - 40) / n - 33
    };
    const Case cases[] = {
        {CFence::kType1, 3, 2540.0 / 3 - 33},  // 813.67
        {CFence::kType2, 7, 2540.0 / 7 - 33},
        {CFence::kType3, 3, 2540.0 / 3 - 33},
        {CFence::kType4, 6, 2540.0 / 6 - 33},
    };
    for (const Case& c : cases) {
        CFence fence;
        fence.m_Type = CFence::kMetal1;
        fence.m_Pattern = c.pattern;
        Prepare(fence, 2580);
        CGroup* panel = fence.CreateLatticePanel(&doc, 2580, 1200, 60);
        ASSERT_NE(panel, nullptr) << c.pattern;
        EXPECT_EQ(fence.m_LastCells, c.cells) << c.pattern;
        EXPECT_NEAR(fence.m_LastCellWidth, c.cellWidth, 1e-9) << c.pattern;
        // The frame, the cells and four end bars.
        const std::vector<CFigure*> members = Members(panel);
        int groups = 0, solids = 0;
        for (CFigure* f : members) {
            // Only direct members are counted, so bars inside a cell's own group do not add to the
            // five solids.
            if (dynamic_cast<CGroup*>(f)) ++groups;
            else if (dynamic_cast<CSolid*>(f)) ++solids;
        }
        EXPECT_EQ(groups, c.cells) << c.pattern;
        EXPECT_EQ(solids, 5) << c.pattern;
        // The end bars reach the posts across the 60 gaps.
        const CBoundBox box = Box(panel);
        EXPECT_NEAR(box.XMin, -60, 1) << c.pattern;
        EXPECT_NEAR(box.XMax, 2640, 1) << c.pattern;
        EXPECT_NEAR(box.YMin, 0, 1) << c.pattern;
        EXPECT_NEAR(box.YMax, 1200, 1) << c.pattern;
    }
    // Every "Тип-4" cell found its two arc guides by name: one of each.
    EXPECT_EQ(SketchesNamed("Arc-1 "), 1);
    // The six cells must share a single pair of guides. The count covers the document, so the
    // three patterns built before must not have left any either.
    EXPECT_EQ(SketchesNamed("Arc-2 "), 1);
}

// The box of the right leaf starts at 1780 + 20 = 1800. The outer edges reach 60 beyond the
// opening on both sides, to -60 and 3580 + 60 = 3640, where the hinge bars meet the posts.
TEST_F(FenceTest, LatticeGateHasTwoLeavesAndHingeBars)
{
    CFence fence;
    fence.m_Type = CFence::kMetal1;
    fence.m_Gate = 1;
    Prepare(fence, 3580);
    CGroup* gate = fence.CreateFragment(&doc, 3580, 1200, 60);
    ASSERT_NE(gate, nullptr);
    const std::vector<CFigure*> leaves = Members(gate);
    ASSERT_EQ(leaves.size(), 2u);
    // Leaves a / 2 - 10 = 1780 long, 20 apart in the middle.
    const CBoundBox left = Box(leaves[0]), right = Box(leaves[1]);
    EXPECT_NEAR(left.XMin, -60, 1);
    EXPECT_NEAR(left.XMax, 1780, 1);
    EXPECT_NEAR(right.XMin, 1800, 1);
    EXPECT_NEAR(right.XMax, 3640, 1);
}

TEST_F(FenceTest, ShapedTopsAndPickets)
{
    struct Case {
        int type, top;
        int steps;
        double step;
        int bars, pickets;
        double apex;
        // Rows that leave this out get 0, so the panel's box must then reach the apex itself.
        double below = 0;  // how far the panel's top stays under the apex
    };
    // The type sets the line of the top, and the tops on kMetal3 share one apex: 1200 + 2580 /
    // 13.333 = 1393.5, even for kFlatTop. The step is the inner width divided by the count rounded
    // up: 2514 / 200 = 12.57 gives 13 steps with 12 bars between them. For pickets 2514 / 160 =
    // 15.71 gives 16, one picket to a step and no bars.
    const Case cases[] = {
        // band 200, k = ceil(2514 / 200)
        {CFence::kMetal2, CFence::kFlatTop, 13, 2514.0 / 13, 12, 0, 1200},
        {CFence::kMetal3, CFence::kFlatTop, 13, 2514.0 / 13, 12, 0, 1200 + 2580 / 13.333},
        {CFence::kMetal3, CFence::kGothicPlain, 13, 2514.0 / 13, 12, 0, 1200 + 2580 / 13.333},
        {CFence::kMetal3, CFence::kGothicCross, 13, 2514.0 / 13, 12, 0, 1200 + 2580 / 13.333},
        {CFence::kMetal2, CFence::kGothicRing, 13, 2514.0 / 13, 12, 0, 1200},
        // The frame closes along the band's lower line; the bars stop T1
        // under the top line.
        {CFence::kMetal3, CFence::kRodTop, 13, 2514.0 / 13, 12, 0, 1200 + 2580 / 13.333, 33},
        // o = 2580 - 4 step (6 step < a), apex b + o / 9
        {CFence::kMetal4, CFence::kGothic, 13, 2514.0 / 13, 12, 0, 1200 + (2580 - 4 * 2514.0 / 13) / 9},
        // band 160, k = ceil(2514 / 160)
        {CFence::kMetal2, CFence::kProfile, 16, 2514.0 / 16, 0, 16, 1200},
    };
    for (const Case& c : cases) {
        CFence fence;
        fence.m_Type = c.type;
        fence.m_Top = c.top;
        Prepare(fence, 2580);
        CGroup* panel = fence.CreateFragment(&doc, 2580, 1200, 60);
        ASSERT_NE(panel, nullptr) << c.type << " " << c.top;
        EXPECT_EQ(fence.m_LastSteps, c.steps) << c.type << " " << c.top;
        EXPECT_NEAR(fence.m_LastStep, c.step, 1e-9) << c.type << " " << c.top;
        EXPECT_EQ(fence.m_LastBars, c.bars) << c.type << " " << c.top;
        // The picket count is compared only for kProfile; the zeros in the other rows are not
        // tested.
        if (c.top == CFence::kProfile) {
            EXPECT_EQ(fence.m_LastPickets, c.pickets);
        }
        EXPECT_NEAR(fence.TopHeight(), c.apex, 0.05) << c.type << " " << c.top;
        // 1290 is the middle of the 2580 panel, where the arched tops are highest. At 0 the line
        // must come back to the fence height of 1200, whatever the type.
        EXPECT_NEAR(fence.TopY(1290), c.apex, 0.05) << c.type << " " << c.top;
        EXPECT_NEAR(fence.TopY(0), 1200, 1e-6) << c.type << " " << c.top;
        const CBoundBox box = Box(panel);
        EXPECT_NEAR(box.YMax, c.apex - c.below, 2) << c.type << " " << c.top;
    }
}

TEST_F(FenceTest, ShapedGateIsTwoMirroredLeaves)
{
    struct Case {
        int type;
        double middle;  // the top at the opening's middle
    };
    // The arch spans the whole opening, not each leaf: 3580 / 13.333 adds 268.5, for a top of
    // 1468.5. An arch laid over one leaf of 1780 would add only 133.5. Both leaves meet at the
    // middle, so both must reach the full height there.
    const Case cases[] = {{CFence::kMetal2, 1200}, {CFence::kMetal3, 1200 + 3580 / 13.333}};
    for (const Case& c : cases) {
        CFence fence;
        fence.m_Type = c.type;
        fence.m_Top = CFence::kFlatTop;
        fence.m_Gate = 1;
        Prepare(fence, 3580);
        CGroup* gate = fence.CreateFragment(&doc, 3580, 1200, 60);
        ASSERT_NE(gate, nullptr) << c.type;
        const std::vector<CFigure*> leaves = Members(gate);
        ASSERT_EQ(leaves.size(), 2u) << c.type;
        const CBoundBox left = Box(leaves[0]), right = Box(leaves[1]);
        // Each leaf half the opening, 20 apart in the middle, hinged across the gaps.
        EXPECT_NEAR(left.XMax, 1780, 1) << c.type;
        EXPECT_NEAR(right.XMin, 1800, 1) << c.type;
        // These leaves reach 70 past the opening, 10 more than the gap of 60 and 10 more than the
        // lattice leaves do.
        EXPECT_NEAR(left.XMin, -70, 1) << c.type;
        EXPECT_NEAR(right.XMax, 3650, 1) << c.type;
        EXPECT_NEAR(left.YMax, c.middle, 1) << c.type;
        EXPECT_NEAR(right.YMax, c.middle, 1) << c.type;
    }
}

TEST_F(FenceTest, PicketRailsAtAQuarterAndThreeQuarters)
{
    CFence fence;
    fence.m_Type = CFence::kMetal2;
    fence.m_Top = CFence::kProfile;
    Prepare(fence, 2580);
    ASSERT_NE(fence.CreateFragment(&doc, 2580, 1200, 60), nullptr);
    // The rails are listed from the bottom up, measured from the panel's lower edge: 1200 / 4 =
    // 300 and 3 * 1200 / 4 = 900. The size is asserted first because both entries are then read by
    // index.
    ASSERT_EQ(fence.m_LastRails.size(), 2u);
    EXPECT_DOUBLE_EQ(fence.m_LastRails[0], 300);
    EXPECT_DOUBLE_EQ(fence.m_LastRails[1], 900);
}

TEST_F(FenceTest, ShortArchTopFallsBackToOneArc)
{
    // Under 3 steps a "Металл 4" top is the arc of "Металл 3".
    CFence fence;
    fence.m_Type = CFence::kMetal4;
    fence.m_Top = CFence::kFlatTop;
    // T1 20, k = ceil(360 / 200) = 2, step 180: 3 steps = 540 > 400.
    Prepare(fence, 400);
    ASSERT_NE(fence.CreateFragment(&doc, 400, 1200, 60), nullptr);
    EXPECT_NEAR(fence.m_LastStep, 180, 1e-9);
    // The arc of kMetal3 over 400 rises 400 / 13.333 = 30, so the top stands at about 1230.
    EXPECT_NEAR(fence.TopHeight(), 1200 + 400 / 13.333, 1e-6);
}

// ---- Factory results are tested -----------------------------------------------------------

TEST_F(FenceTest, RefusedPartsAddNothing)
{
    CFence fence;
    Prepare(fence, 2580);
    // Counted after Prepare, so that whatever it puts in the document is not held against the
    // refused parts. A refusal has to return null and also leave no half-built figure behind.
    const int before = doc.GetNumFigure(1);
    EXPECT_EQ(fence.CreateBar(&doc, fence.m_BarSize, CPoint3d(5, 5, 0), CPoint3d(5, 5, 0)), nullptr);
    EXPECT_EQ(fence.CreateFragment(&doc, 0, 1200, 60), nullptr);
    EXPECT_EQ(fence.CreateFragment(&doc, -100, 1200, 60), nullptr);
    EXPECT_EQ(doc.GetNumFigure(1), before);
}

// ---- Whole runs --------------------------------------------------------------------------

TEST_F(FenceTest, RunStandsOnItsSegment)
{
    struct Case {
        CPoint3d p1, p2;
        int postType;
        std::vector<double> posts;  // distances from p1, the starting post first
        double postTop;
    };
    // The second run is 6000 by 8000, so 10000 long with direction (0.6, 0.8), and its post at
    // 3000 must stand at (2800, 2900). It shares its distances with the first row, which shows
    // that the layout does not depend on direction. The third starts at height 200 and runs
    // towards negative y; its 4000 is under 1.5 * 3000, so it gets one panel.
    const Case cases[] = {
        // Brick posts: column 1300, slab 116, pyramid 58.
        {{0, 0, 0}, {10000, 0, 0}, CFence::kBrick, {0, 3000, 6000, 10000}, 1474},
        {{1000, 500, 0}, {7000, 8500, 0}, CFence::kBrick, {0, 3000, 6000, 10000}, 1474},
        // Steel posts: tube 1300, plate 5.
        {{0, 0, 200}, {0, -4000, 200}, CFence::kSteel, {0, 4000}, 1305},
    };
    for (const Case& c : cases) {
        CFence fence;
        fence.m_PostType = c.postType;
        ASSERT_TRUE(fence.CheckValues());
        ASSERT_EQ(fence.BuildSegment(&doc, c.p1, c.p2, true), 0);
        ASSERT_EQ(fence.m_LastPosts.size(), c.posts.size());
        const double L = Distance3d(c.p1, c.p2);
        const CPoint3d u = (c.p2 - c.p1) * (1 / L);
        for (size_t i = 0; i < c.posts.size(); ++i) {
            const CBoundBox box = Box(fence.m_LastPosts[i]);
            const CPoint3d at = c.p1 + u * c.posts[i];
            // The middle of the box is compared rather than its edges, because a square post
            // turned with the run has a wider box around the same middle.
            EXPECT_NEAR((box.XMin + box.XMax) / 2, at.x, 1) << i;
            EXPECT_NEAR((box.YMin + box.YMax) / 2, at.y, 1) << i;
            EXPECT_NEAR(box.ZMin, c.p1.z, 1) << i;
            EXPECT_NEAR(box.ZMax, c.p1.z + c.postTop, 1) << i;
        }
        // The panels stand 50 above the ground, within the run.
        for (CFigure* panel : fence.m_LastPanels) {
            const CBoundBox box = Box(panel);
            // Heights are taken from the start point, so in the raised run the panels begin at 250
            // and not at 50.
            EXPECT_NEAR(box.ZMin, c.p1.z + 50, 1);
        }
    }
}

TEST_F(FenceTest, LastPanelOfATenMetreRun)
{
    CFence fence;
    ASSERT_TRUE(fence.CheckValues());
    ASSERT_EQ(fence.BuildSegment(&doc, CPoint3d(0, 0, 0), CPoint3d(10000, 0, 0), true), 0);
    ASSERT_EQ(fence.m_LastPanels.size(), 3u);
    // 3580 long from 6000 + 150 + 60, its end bars 60 beyond either end.
    const CBoundBox box = Box(fence.m_LastPanels[2]);
    // The end bars must touch the faces of both posts: 6000 + 150 = 6150 on the left, and 9850,
    // which is 10000 - 150, on the right.
    EXPECT_NEAR(box.XMin, 6150, 1);
    EXPECT_NEAR(box.XMax, 6210 + 3580 + 60, 1);
}

TEST_F(FenceTest, ShortFirstRunLowersTheSpacingAndUndoRemovesOneRun)
{
    CFence fence;
    fence.m_Type = CFence::kMetal1;
    ASSERT_TRUE(fence.CheckValues());
    const int empty = doc.GetNumFigure(1);
    doc.BeginUndoGroup();
    ASSERT_EQ(fence.BuildSegment(&doc, CPoint3d(0, 0, 0), CPoint3d(2000, 0, 0), true), 0);
    doc.EndUndoGroup();
    // The first run is shorter than the spacing of 3000, so the fence takes the run's own length
    // as spacing and keeps it for the runs that follow.
    EXPECT_DOUBLE_EQ(fence.m_S, 2000);
    const int afterFirst = doc.GetNumFigure(1);
    doc.BeginUndoGroup();
    // The last argument is false because the first run already put a post at the shared point, so
    // no starting post is built. The 4000 length tells the spacings apart: at 3000 it would be a
    // single panel with one new post, at 2000 it gives two.
    ASSERT_EQ(fence.BuildSegment(&doc, CPoint3d(2000, 0, 0), CPoint3d(6000, 0, 0), false), 0);
    doc.EndUndoGroup();
    // 4000 at the lowered spacing 2000: posts at 2000 and 4000 along it.
    ASSERT_EQ(fence.m_LastPosts.size(), 2u);
    EXPECT_NEAR((Box(fence.m_LastPosts[1]).XMin + Box(fence.m_LastPosts[1]).XMax) / 2, 6000, 1);
    EXPECT_GT(doc.GetNumFigure(1), afterFirst);
    // Each run was built inside its own undo group, so one Undo takes away all its posts and
    // panels together and leaves the earlier run whole.
    doc.GetUndo()->Undo();
    EXPECT_EQ(doc.GetNumFigure(1), afterFirst);
    doc.GetUndo()->Undo();
    EXPECT_EQ(doc.GetNumFigure(1), empty);
}

TEST_F(FenceTest, RunsSurviveSavingAndReopening)
{
    struct Case {
        int type, top, pattern;
    };
    const Case cases[] = {
        {CFence::kMetal1, CFence::kFlatTop, CFence::kType4},
        {CFence::kMetal3, CFence::kGothicRing, CFence::kType1},
        {CFence::kMetal4, CFence::kRodTop, CFence::kType1},
        {CFence::kMetal2, CFence::kProfile, CFence::kType1},
    };
    for (const Case& c : cases) {
        CVexoDoc built;
        ASSERT_TRUE(built.OnNewDocument());
        MakeActive(&built);
        CFence fence;
        fence.m_Type = c.type;
        fence.m_Top = c.top;
        fence.m_Pattern = c.pattern;
        ASSERT_TRUE(fence.CheckValues());
        // Two runs, the second undone: what stays must read back whole.
        for (const CPoint3d& to : {CPoint3d(10000, 0, 0), CPoint3d(10000, 5000, 0)}) {
            built.BeginUndoGroup();
            // The first target has y 0 and starts the fence at the origin; the second starts where
            // the first ended, turns the corner and adds no starting post.
            ASSERT_EQ(fence.BuildSegment(&built, to.y > 0 ? CPoint3d(10000, 0, 0) : CPoint3d(0, 0, 0), to, to.y == 0),
                      0);
            built.EndUndoGroup();
        }
        built.GetUndo()->Undo();
        const std::string path = PathOf("fence.wrk");
        ASSERT_TRUE(built.OnSaveDocument(path.c_str())) << c.type << " " << c.top;
        CVexoDoc back;
        // The document being read is made active before it is opened, just as the built one was
        // before it was filled.
        MakeActive(&back);
        EXPECT_TRUE(back.OnOpenDocument(path.c_str())) << c.type << " " << c.top;
        EXPECT_EQ(back.GetNumFigure(1), built.GetNumFigure(1)) << c.type << " " << c.top;
        EXPECT_EQ(back.CountOfClass("CGroup"), built.CountOfClass("CGroup")) << c.type << " " << c.top;
        // The fixture's document is made active again before built and back go out of scope at the
        // end of the pass.
        MakeActive(&doc);
    }
}

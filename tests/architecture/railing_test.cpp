// The railing generator: where its posts stand along a guide, the turned
// baluster and the handrail sections, the refusals, and whole railings.
#include "../document/doc_fixture.h"

#include "architecture/railing.h"
#include "architecture/smartline.h"
#include "document/group.h"
#include "solids/solid.h"

#include <cmath>
#include <vector>

namespace {

// The fixture supplies `doc` and the message `sink`. The station test below does without it,
// because RailingStations works on plain numbers.
class RailingTest : public doctest::ActiveDocTest {};

// GetBoundBox fills the box passed to it; returning a copy lets the tests measure a figure in one
// expression.
CBoundBox Box(CFigure* f)
{
    CBoundBox b;
    f->GetBoundBox(b);
    return b;
}

}  // namespace

// With the step kept, posts stand at whole multiples of it and the rest of the guide stays bare.
// Otherwise the step is stretched until the last post lands on the end: 2100 at 500 gives four
// spans of 525.
TEST(RailingStations, StepKeptOrSpread)
{
    struct Case {
        double length, step;
        bool keep;
        std::vector<double> at;
    };
    // At 2000 the last multiple is also the end, so that post must appear once. A guide of zero
    // length gets no posts at all.
    const Case cases[] = {
        {2100, 500, true, {0, 500, 1000, 1500, 2000}},
        {2100, 500, false, {0, 525, 1050, 1575, 2100}},
        {2000, 500, true, {0, 500, 1000, 1500, 2000}},
        // Shorter than one step: a post at each end, never a division by 0.
        {300, 500, true, {0, 300}},
        {300, 500, false, {0, 300}},
        {0, 500, true, {}},
    };
    for (const Case& c : cases) {
        const std::vector<double> at = RailingStations(c.length, c.step, c.keep);
        // The loop below indexes both lists by the size of one, so a wrong count has to stop the
        // test here.
        ASSERT_EQ(at.size(), c.at.size()) << c.length << " " << c.keep;
        for (size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(at[i], c.at[i], 1e-9) << c.length << " " << i;
    }
}

TEST_F(RailingTest, ChecksAndTypesWithoutABuilder)
{
    struct Case {
        const char *step, *height;
        int type;
        const char* message;
    };
    // The rows refused for their type have a valid step and height, so the type alone causes the
    // refusal.
    const Case cases[] = {
        {"0", "700", CRailing::kWood, "Шаг между стойками<=0"},
        {"500", "-1", CRailing::kWood, "Высота перил<=0"},
        {"500", "700", CRailing::kStainless, "Для перил \"Нержавейка\" построения нет:\nперила не построены"},
        {"500", "700", CRailing::kAntique, "Для перил \"Античный\" построения нет:\nперила не построены"},
        {"500", "700", CRailing::kSteel, ""},
    };
    for (const Case& c : cases) {
        CRailing railing;
        railing.m_StepText = c.step;
        railing.m_HeightText = c.height;
        railing.m_Type = c.type;
        // Cleared for each row, or a message left by an earlier one could satisfy the check.
        sink.texts.clear();
        // An empty message marks the row that must pass, so the expected result is true just when
        // there is no text.
        EXPECT_EQ(railing.CheckValues(), !*c.message) << c.message;
        if (*c.message) {
            EXPECT_TRUE(sink.Saw(c.message)) << c.message;
        }
    }
    // Building such a type adds nothing and says so.
    CRailing railing;
    railing.m_Type = CRailing::kAntique;
    const CPoint3d pts[] = {{0, 0, 0}, {2000, 0, 0}};
    auto* line = new CSmartLine(pts, 2);
    ASSERT_EQ(doc.AddFigure(line, 1), 0);
    // Counted after the guide has joined the document, so any difference comes from the generator.
    const int before = doc.GetNumFigure(1);
    sink.texts.clear();
    EXPECT_EQ(railing.GenerateAlongGuide(&doc, line), nullptr);
    EXPECT_EQ(doc.GetNumFigure(1), before);
    EXPECT_FALSE(sink.texts.empty());
    sink.texts.clear();
    // The railing still has a type that cannot be built, yet the missing guide must be reported.
    EXPECT_EQ(railing.GenerateAlongGuide(&doc, nullptr), nullptr);
    EXPECT_TRUE(sink.Saw("pGuide==NULL"));
}

TEST_F(RailingTest, BalusterAndSectionsScaleWithTheHeight)
{
    struct Case {
        int type;
        double height;
        double postTop;         // the wooden one 85.3035 h / 85
        double postHalfWidth;   // the turned profile's widest radius, or half the tube
        double sectionWidth, sectionHeight;
    };
    // Wooden sizes grow in proportion to the height: at 700 the top is 85.3035 * 700 / 85 = 702.5,
    // and the section is 250 * 700 / 850 = 205.88 wide and half as high. The steel post ends
    // exactly at the given height.
    const Case cases[] = {
        {CRailing::kWood, 700, 702.5, 13.4304 * 700 / 85, 205.88, 102.94},
        {CRailing::kWood, 850, 85.3035 * 10, 13.4304 * 10, 250, 125},
        {CRailing::kSteel, 700, 700, 10, 50, 25},
    };
    for (const Case& c : cases) {
        CRailing railing;
        railing.m_Type = c.type;
        // The number is set directly, without going through the height text and CheckValues.
        railing.m_Height = c.height;
        // The test owns this post and deletes it at the end of each pass.
        std::unique_ptr<CSolid> post(railing.CreatePost(&doc));
        ASSERT_NE(post, nullptr) << c.type;
        const CBoundBox box = Box(post.get());
        EXPECT_NEAR(box.ZMin, 0, 0.5) << c.type;
        EXPECT_NEAR(box.ZMax, c.postTop, 0.5) << c.type << " " << c.height;
        EXPECT_NEAR(box.XMax, c.postHalfWidth, 1.5) << c.type << " " << c.height;
        EXPECT_NEAR(box.XMin, -c.postHalfWidth, 1.5) << c.type << " " << c.height;
        double w = 0;
        // The width comes back through `w` and must agree with the box measured from the section
        // itself.
        CSmartLine* section = railing.CreateRailSection(w);
        ASSERT_NE(section, nullptr);
        EXPECT_NEAR(w, c.sectionWidth, 0.01);
        const CBoundBox s = Box(section);
        EXPECT_NEAR(s.XMax - s.XMin, c.sectionWidth, 0.01);
        EXPECT_NEAR(s.YMax - s.YMin, c.sectionHeight, 0.01);
    }
}

TEST_F(RailingTest, RailingAlongAStraightGuide)
{
    struct Case {
        int type;
        int keep;
        std::vector<double> at;
    };
    // Step and height are left at the railing's defaults; the expected places imply a step of 500.
    // With the step kept, the last post stands at 2000, 100 short of the guide's end.
    const Case cases[] = {
        {CRailing::kWood, 1, {0, 500, 1000, 1500, 2000}},
        {CRailing::kSteel, 0, {0, 525, 1050, 1575, 2100}},
    };
    for (const Case& c : cases) {
        // The guide lies off the X axis, so posts that ignored its Y would be caught.
        const CPoint3d pts[] = {{0, 1000, 0}, {2100, 1000, 0}};
        auto* line = new CSmartLine(pts, 2);
        ASSERT_EQ(doc.AddFigure(line, 1), 0);
        CRailing railing;
        railing.m_Type = c.type;
        railing.m_KeepStep = c.keep;
        ASSERT_TRUE(railing.CheckValues());
        CGroup* group = railing.GenerateAlongGuide(&doc, line);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->m_Name, FormatString("GrRailing %d", static_cast<int>(group->m_ID)));
        ASSERT_EQ(railing.m_LastPosts.size(), c.at.size());
        for (size_t i = 0; i < c.at.size(); ++i) {
            // The middle of the box is compared, which makes the check independent of how thick
            // the post is.
            const CBoundBox box = Box(railing.m_LastPosts[i]);
            EXPECT_NEAR((box.XMin + box.XMax) / 2, c.at[i], 1) << i;
            EXPECT_NEAR((box.YMin + box.YMax) / 2, 1000, 1) << i;
        }
        ASSERT_NE(railing.m_LastHandrail, nullptr);
        const CBoundBox rail = Box(railing.m_LastHandrail);
        // The handrail covers the whole guide even where the last post stops short of its end.
        EXPECT_NEAR(rail.XMin, 0, 1);
        EXPECT_NEAR(rail.XMax, 2100, 1);
        // Either the underside or the top of the rail may lie at the height of 700; the test
        // accepts both.
        EXPECT_NEAR(std::min(std::fabs(rail.ZMin - 700), std::fabs(rail.ZMax - 700)), 0, 1);
    }
}

// Every post is a solid: a step that would make more than ten thousand of
// them asks first (as the tiles do), more than a million are refused; the
// count is the same as the stations' without making them.
TEST_F(RailingTest, VeryManyPostsAreBuiltOnlyWhenTheUserAgrees)
{
    struct Count {
        double length, step, posts;
    };
    // Posts are one more than the spans: 10000 / 1 + 1 = 10001 is just over the limit for asking,
    // while 9999 gives exactly 10000. The short and the empty guide follow the same special cases
    // as the stations.
    const Count counts[] = {{10000, 1, 10001}, {9999, 1, 10000}, {2100, 500, 5}, {300, 500, 2}, {0, 500, 0}};
    for (const Count& c : counts) {
        EXPECT_EQ(RailingPostCount(c.length, c.step), c.posts) << c.length << " " << c.step;
        // Only short lists are really made for the comparison.
        if (c.posts < 100) {
            EXPECT_EQ(RailingStations(c.length, c.step, true).size(), static_cast<size_t>(c.posts));
        }
    }

    struct Case {
        const char* step;
        bool asked;
        const char* said;  // the count with it
    };
    // On the guide of 10000, a step of 1 gives 10001 posts and leads to the question. A step of
    // 0.001 gives 10000001, which is refused without asking.
    const Case cases[] = {
        {"1", true, "10001"},
        {"0.001", false, "Слишком много стоек: 10000001"},
    };
    const CPoint3d pts[] = {{0, 0, 0}, {10000, 0, 0}};
    auto* line = new CSmartLine(pts, 2);
    ASSERT_EQ(doc.AddFigure(line, 1), 0);
    for (const Case& c : cases) {
        CRailing railing;
        railing.m_Type = CRailing::kSteel;
        railing.m_StepText = c.step;
        ASSERT_TRUE(railing.CheckValues());
        const int before = doc.GetNumFigure(1);
        sink.texts.clear();
        // The scripted answer declines the question, so neither case may build anything.
        sink.answers = {IDCANCEL};
        EXPECT_EQ(railing.GenerateAlongGuide(&doc, line), nullptr) << c.step;
        EXPECT_EQ(doc.GetNumFigure(1), before) << c.step;
        // Both cases return null and add no figure; whether the question was shown is what tells a
        // declined build from a refused one.
        EXPECT_EQ(sink.Saw("Продолжить?"), c.asked) << c.step;
        EXPECT_TRUE(sink.Saw(c.said)) << c.step;
    }
}

// The stair generators against hand-computed stairs: the concrete flight's
// profile and volume, the metal stair's parts, the modular stair's fixed
// design and the spiral stair's posts, column and handrails.
#include "../document/doc_fixture.h"

#include "architecture/smartline.h"
#include "architecture/stairs.h"
#include "document/group.h"
#include "history/parametr.h"
#include "solids/solid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The document lasts for one test, so the cases looped over inside a test pile up in it. The
// checks therefore look at the stair's last group or last flight, or compare counts, instead of
// taking the document as empty.
class StairsTest : public doctest::ActiveDocTest {
protected:
    // Looks each member up by its part and id. The result has one entry per reference in the
    // group's order, and an entry is null when the lookup finds no figure, so callers that read
    // all members have to allow for that.
    std::vector<CFigure*> Members(CGroup* group)
    {
        std::vector<CFigure*> out;
        for (INT_PTR i = 0; i < group->m_Elements.GetSize(); ++i)
            out.push_back(doc.GetFigure(group->m_Elements[i].PartID, group->m_Elements[i].ID));
        return out;
    }
    // How many members carry each name.
    std::map<std::string, int> Names(CGroup* group)
    {
        std::map<std::string, int> n;
        for (CFigure* f : Members(group))
            if (f) ++n[f->m_Name.GetString()];
        return n;
    }
    // Counts only sketch lines, so a solid of the same name does not disturb the check that a
    // sketch was reused.
    int SketchesNamed(const char* name)
    {
        int n = 0;
        for (int i = 0; i < doc.GetNumFigure(1); ++i)
            if (dynamic_cast<CSmartLine*>(doc.Get_Figure_by_index(i)) && doc.Get_Figure_by_index(i)->m_Name == name) ++n;
        return n;
    }
};

CBoundBox Box(CFigure* f)
{
    CBoundBox b;
    f->GetBoundBox(b);
    return b;
}

// The shoelace area of a closed point list.
double Shoelace(const std::vector<CPoint3d>& p)
{
    double twice = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const CPoint3d& a = p[i];
        // The index wraps round, which closes the list without repeating its first point. Repeated
        // points and points along a straight edge add nothing, and the absolute value at the end
        // makes the direction of the list irrelevant.
        const CPoint3d& b = p[(i + 1) % p.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2;
}

}  // namespace

// ---- Validation ----------------------------------------------------------------

TEST_F(StairsTest, ValidationRefusesImpossibleSizesWithTheirMessages)
{
    struct Case {
        const char* height;
        const char* going;
        const char* width;
        int type;
        const char* message;  // "" passes
    };
    // Zero and text that is no number are refused with the same messages as negative sizes. The
    // limits of 170 and 220 belong to the modular stair alone and are themselves allowed: 169.9
    // and 220.1 fail, while a metal stair passes at 100.
    const Case cases[] = {
        {"0", "300", "1500", CStairs::kMetal, "Imposible geometry\n HSteps<0"},
        {"180", "-1", "1500", CStairs::kMetal, "Imposible geometry\n Length<0"},
        {"180", "300", "abc", CStairs::kConcrete, "Imposible geometry\n Width<0"},
        {"169.9", "204", "850", CStairs::kModular, "For this Stair\n HSteps>170"},
        {"220.1", "204", "850", CStairs::kModular, "For this Stair\n HSteps<220"},
        {"170", "204", "850", CStairs::kModular, ""},
        {"220", "204", "850", CStairs::kModular, ""},
        {"100", "300", "1500", CStairs::kMetal, ""},
    };
    CStairs stairs;
    for (const Case& c : cases) {
        // All cases share one sink, so a message left from an earlier case could pass for this
        // one's.
        sink.texts.clear();
        stairs.m_StepHeight = c.height;
        stairs.m_StepWidth = c.going;
        stairs.m_Width = c.width;
        stairs.m_Type = c.type;
        const bool passes = !*c.message;
        EXPECT_EQ(stairs.Validate(), passes) << c.height << " " << c.going << " " << c.width;
        if (passes) {
            // An accepted stair must also be silent, not just answer true.
            EXPECT_TRUE(sink.texts.empty());
        } else {
            EXPECT_TRUE(sink.Saw(c.message)) << c.message;
        }
    }
    // A refused stair builds nothing.
    stairs.m_StepHeight = "0";
    // Counted beforehand, as the check is that nothing is added. Generate answers 0 for a refusal
    // and 1 for a stair built.
    const int figures = doc.GetNumFigure(1);
    EXPECT_EQ(stairs.Generate(&doc), 0);
    EXPECT_EQ(doc.GetNumFigure(1), figures);
}

// ---- Concrete flight -------------------------------------------------------------

TEST_F(StairsTest, ConcreteFlightHasTheProfileAreaTimesWidth)
{
    // Area: the treads' columns B H N (N + 1) / 2 less the soffit's triangle
    // (N - 1) B (N - 1) H / 2.
    struct Case {
        int n;
        double going, rise, width;
        double area;
    };
    // With a single step the soffit's triangle vanishes, as N - 1 is 0, and the whole column of
    // 300 x 180 = 54 000 remains.
    const Case cases[] = {
        {9, 300, 180, 1500, 702000},  // 2 430 000 - 1 728 000
        {1, 300, 180, 1000, 54000},   // a plain B x H rectangle
        {3, 250, 200, 800, 200000},   // 300 000 - 100 000
    };
    for (const Case& c : cases) {
        std::vector<CPoint3d> profile;
        CStairs::FlightProfile(c.n, c.going, c.rise, profile);
        // Two points per step and four more: 22 for nine steps. For one step that makes six, more
        // than a rectangle needs, which the area formula bears.
        EXPECT_EQ(profile.size(), static_cast<size_t>(2 * c.n + 4));
        EXPECT_NEAR(Shoelace(profile), c.area, 1e-6) << c.n;

        CStairs stairs;
        stairs.m_Type = CStairs::kConcrete;
        stairs.m_Count = c.n;
        // The stair takes its sizes as text; %g writes 300 as "300", without trailing zeros.
        stairs.m_StepWidth = FormatString("%g", c.going);
        stairs.m_StepHeight = FormatString("%g", c.rise);
        stairs.m_Width = FormatString("%g", c.width);
        sink.answer = IDOK;  // "d2" with another width takes the new one
        ASSERT_EQ(stairs.Generate(&doc), 1) << c.n;
        CSolid* flight = stairs.m_LastFlight;
        ASSERT_NE(flight, nullptr);
        // The volume is measured with a given accuracy, so a thousandth of the expected value is
        // allowed: for the first case 702 000 x 1500 = 1.053e9, give or take 1.053e6.
        EXPECT_NEAR(flight->GetVolume(0.5), c.area * c.width, c.area * c.width * 1e-3) << c.n;
        // Rising along +Z, the width between y = 0 and y = -W.
        const CBoundBox b = Box(flight);
        EXPECT_NEAR(b.XMin, 0, 0.01);
        // The run and the rise both count all N steps: the first case ends at x 2700 and z 1620.
        EXPECT_NEAR(b.XMax, c.n * c.going, 0.01);
        EXPECT_NEAR(b.YMin, -c.width, 0.01);
        EXPECT_NEAR(b.YMax, 0, 0.01);
        EXPECT_NEAR(b.ZMin, 0, 0.01);
        EXPECT_NEAR(b.ZMax, c.n * c.rise, 0.01);
        for (int i = 0; i < flight->GetSurfaceCount(); ++i)
            EXPECT_EQ(flight->GetSurface(i)->m_Face.m_MaterialID, 0u) << "the flight keeps the default colour";
    }
}

TEST_F(StairsTest, ASecondFlightOfTheSameStepsReusesItsSketch)
{
    CStairs stairs;
    stairs.m_Type = CStairs::kConcrete;
    ASSERT_EQ(stairs.Generate(&doc), 1);
    ASSERT_EQ(stairs.Generate(&doc), 1);
    // The sketch is recognised by its name, which spells out count, height and length, so two
    // flights with equal steps make two solids over one sketch. The text has to match to the
    // space.
    EXPECT_EQ(SketchesNamed("Gener Stair NumSteps=9 HSteps= 180.0 LengthSteps= 300.0"), 1);
    EXPECT_EQ(doc.CountSolids(), 2);
    // Another count gives another name and so a sketch of its own, even though height and length
    // are unchanged.
    stairs.m_Count = 4;
    ASSERT_EQ(stairs.Generate(&doc), 1);
    EXPECT_EQ(SketchesNamed("Gener Stair NumSteps=4 HSteps= 180.0 LengthSteps= 300.0"), 1);
}

// ---- Metal stair -------------------------------------------------------------------

TEST_F(StairsTest, StepThicknessGrowsPastEachWidthStep)
{
    // Pairs of width and expected thickness. Each upper limit belongs to the thinner step: 1500
    // still gives 30 and 1500.1 gives 40; from there every further 1000 of width adds 10.
    const double cases[][2] = {{800, 30}, {1500, 30}, {1500.1, 40}, {2500, 40}, {2501, 50}, {3500, 50}, {3600, 60}};
    for (const auto& c : cases) EXPECT_EQ(CStairs::StepThickness(c[0]), c[1]) << c[0];
}

TEST_F(StairsTest, AMetalStairHasItsStepsStringersPostsAndRailsInOneGroup)
{
    struct Case {
        int n;
        double going, rise, width, thickness;
    };
    const Case cases[] = {{9, 300, 180, 1500, 30}, {4, 250, 200, 1800, 40}};
    for (const Case& c : cases) {
        // The type is left at its default, and the parts counted below show that this is the metal
        // stair.
        CStairs stairs;
        stairs.m_Count = c.n;
        stairs.m_StepWidth = FormatString("%g", c.going);
        stairs.m_StepHeight = FormatString("%g", c.rise);
        stairs.m_Width = FormatString("%g", c.width);
        ASSERT_EQ(stairs.Generate(&doc), 1);
        CGroup* group = stairs.m_LastGroup;
        ASSERT_NE(group, nullptr);
        // Looking up a name that is absent gives 0, so a missing kind of part fails its count
        // check and not the lookup.
        auto names = Names(group);
        EXPECT_EQ(names["Ступенька"], c.n);
        EXPECT_EQ(names["Balka"], 2);
        EXPECT_EQ(names["Стойка"], 2 * c.n);
        EXPECT_EQ(names["Railing"], 2);
        // N steps, 2N posts, two stringers and two rails: 31 members for nine steps, 16 for four.
        // The total shows that the group holds nothing besides the four kinds counted above.
        EXPECT_EQ(Members(group).size(), static_cast<size_t>(3 * c.n + 4));
        EXPECT_DOUBLE_EQ(stairs.m_Pitch, std::atan(c.rise / c.going));

        // Step i (1 .. N) lies over x i B .. (i + 1) B at height i H.
        std::vector<CBoundBox> steps;
        for (CFigure* f : Members(group))
            if (f->m_Name == "Ступенька") steps.push_back(Box(f));
        // Sorted along the run, so the check of step i does not depend on the order in which the
        // group lists its members.
        std::sort(steps.begin(), steps.end(), [](const CBoundBox& a, const CBoundBox& b) { return a.XMin < b.XMin; });
        for (int i = 1; i <= c.n; ++i) {
            const CBoundBox& s = steps[static_cast<size_t>(i - 1)];
            // The first step starts one going in, not at 0: with a going of 300 and a rise of 180
            // it begins at x 300 and height 180.
            EXPECT_NEAR(s.XMin, i * c.going, 0.01);
            EXPECT_NEAR(s.ZMin, i * c.rise, 0.01);
            // The thickness follows from the width, by the rule tested above: 1500 gives 30 and
            // 1800 gives 40.
            EXPECT_NEAR(s.ZMax - s.ZMin, c.thickness, 0.01);
            EXPECT_NEAR(s.YMax - s.YMin, c.width, 0.01);
        }
        // Posts 700 high; the near ones at y 0 .. 20, the far ones W - 20 .. W.
        int nearPosts = 0, farPosts = 0;
        // Each post is put on a side by the face that touches the stair's edge: its lower y at 0
        // or its upper y at W. A post standing anywhere else is counted on neither side, and the
        // totals below then fall short.
        for (CFigure* f : Members(group)) {
            if (f->m_Name != "Стойка") continue;
            const CBoundBox b = Box(f);
            EXPECT_NEAR(b.ZMax - b.ZMin, 700, 0.01);
            if (std::fabs(b.YMin) < 0.01) ++nearPosts;
            if (std::fabs(b.YMax - c.width) < 0.01) ++farPosts;
        }
        EXPECT_EQ(nearPosts, c.n);
        EXPECT_EQ(farPosts, c.n);
        // The stringers lie on either side of the steps.
        std::vector<CBoundBox> stringers;
        for (CFigure* f : Members(group))
            if (f->m_Name == "Balka") stringers.push_back(Box(f));
        ASSERT_EQ(stringers.size(), 2u);
        std::sort(stringers.begin(), stringers.end(), [](const CBoundBox& a, const CBoundBox& b) { return a.YMin < b.YMin; });
        // After sorting by y, the first stringer must end where the steps begin and the second
        // start where they end; 0.01 is allowed for rounding.
        EXPECT_LE(stringers[0].YMax, 0.01);
        EXPECT_GE(stringers[1].YMin, c.width - 0.01);
    }
}

// ---- Modular stair -----------------------------------------------------------------

TEST_F(StairsTest, TheModularStairIsItsFixedDesignAtEachAllowedHeight)
{
    // Both ends of the allowed range are built into the same document, which is what makes the
    // sketch counts after the loop meaningful.
    for (double h : {170.0, 220.0}) {
        CStairs stairs;
        // Only the type and the height are set. The going of 204, the width of 850 and the
        // thickness of 40 checked below come from the design itself.
        stairs.m_Type = CStairs::kModular;
        stairs.m_StepHeight = FormatString("%g", h);
        ASSERT_EQ(stairs.Generate(&doc), 1);
        CGroup* group = stairs.m_LastGroup;
        ASSERT_NE(group, nullptr);
        std::vector<double> undersides;
        int modules = 0, posts = 0, rails = 0, columns = 0;
        for (CFigure* f : Members(group)) {
            ASSERT_NE(f, nullptr);
            const std::string name = f->m_Name.GetString();
            // A find at position 0 means that the name starts with this text, so names that carry
            // something after it are counted too.
            if (name.rfind("Ступенька", 0) == 0) undersides.push_back(Box(f).ZMin);
            if (dynamic_cast<CGroup*>(f)) ++modules;
            if (name.rfind("profile", 0) == 0) ++posts;
            if (name == "Railing") ++rails;
            // The top column is the one solid the stair does not name.
            if (name.rfind("Solid", 0) == 0) ++columns;
        }
        std::sort(undersides.begin(), undersides.end());
        ASSERT_EQ(undersides.size(), 13u);
        // Step k's underside at (k - 1) H + 163: 163, 333, ..., 2203 at H 170.
        for (int k = 1; k <= 13; ++k) EXPECT_NEAR(undersides[static_cast<size_t>(k - 1)], (k - 1) * h + 163, 0.01) << k;
        // Twelve modules and the single top column make thirteen supports, one for each step.
        EXPECT_EQ(modules, 12);
        EXPECT_EQ(posts, 10);
        EXPECT_EQ(rails, 2);
        EXPECT_EQ(columns, 1);
        EXPECT_DOUBLE_EQ(stairs.m_B, 204);
        EXPECT_DOUBLE_EQ(stairs.m_W, 850);
        EXPECT_DOUBLE_EQ(stairs.m_Thickness, 40);
    }
    // Two stairs of different heights have been built by now, yet each sketch exists once: the
    // second stair reused them, so they must not depend on the height.
    for (const char* name : {"Step gener1", "Step gener2", "Step gener3", "Gener ModuleStairs1"})
        EXPECT_EQ(SketchesNamed(name), 1) << name;
}

TEST_F(StairsTest, TheModularStairsColumnsCarryTheirSteps)
{
    CStairs stairs;
    stairs.m_Type = CStairs::kModular;
    stairs.m_StepHeight = "170";
    ASSERT_EQ(stairs.Generate(&doc), 1);
    // Every module's column ends under its step: its top at the step's
    // underside (k - 1) H + 163, for the steps 1 .. 12; the top column at step 13.
    std::vector<double> tops;
    for (CFigure* f : Members(stairs.m_LastGroup)) {
        if (auto* module = dynamic_cast<CGroup*>(f)) {
            // The column is taken to be the first member of its module, so the order in which a
            // module is filled matters here.
            CFigure* column = Members(module).front();
            tops.push_back(Box(column).ZMax);
        } else if (dynamic_cast<CSolid*>(f) && f->m_Name.Find("Solid") == 0) {
            // The thirteenth column stands in the stair's group by itself, outside any module, and
            // is recognised by the start of its name, as in the test before.
            tops.push_back(Box(f).ZMax);
        }
    }
    std::sort(tops.begin(), tops.end());
    ASSERT_EQ(tops.size(), 13u);
    // Sorted by height, the top column comes last: its top is expected at 12 x 170 + 163 = 2203.
    for (int k = 1; k <= 13; ++k) EXPECT_NEAR(tops[static_cast<size_t>(k - 1)], (k - 1) * 170.0 + 163, 0.5) << k;
}

// ---- Spiral stair ------------------------------------------------------------------

TEST_F(StairsTest, SpiralChecksRefuseWithTheirMessages)
{
    struct Case {
        const char* r1;
        const char* r2;
        const char* angle;
        int count;
        const char* railing;
        const char* message;  // "" passes
    };
    // The edges of each rule: equal radii pass and only a larger second radius is refused; one
    // step is too few; a zero angle is refused but a negative one passes; a railing of 9 is too
    // low.
    const Case cases[] = {
        {"900", "901", "30", 12, "700", "Imposible geometry\n Radius2>Radius1"},
        {"900", "900", "30", 12, "700", ""},
        {"900", "70", "30", 1, "700", "Imposible geometry\n m_QuantityStep<2"},
        {"900", "70", "0", 12, "700", "Imposible geometry\n m_Angle<DELTA"},
        {"900", "70", "-30", 12, "700", ""},
        {"900", "70", "30", 12, "9", " HeightRailing<10"},
    };
    CSpiralStairs stairs;
    for (const Case& c : cases) {
        // The stair and the sink serve all cases, so the messages are cleared and every field is
        // set anew each time.
        sink.texts.clear();
        stairs.m_Radius1 = c.r1;
        stairs.m_Radius2 = c.r2;
        stairs.m_AngleText = c.angle;
        stairs.m_QuantityStep = c.count;
        stairs.m_RailingHeightText = c.railing;
        const bool passes = !*c.message;
        EXPECT_EQ(stairs.CheckValues(), passes) << c.message;
        if (!passes) {
            EXPECT_TRUE(sink.Saw(c.message)) << c.message;
        }
    }
}

TEST_F(StairsTest, SpiralStairPartsFollowTheInnerRadius)
{
    struct Case {
        const char* r2;
        int bothSides;
        bool column;
        int posts;  // outer: a start and a middle post per step and one floor post; inner: a start post per step
        int rails;
    };
    // The defaults: R1 900, 30 degrees, 12 steps of 180; the outer chord
    // 2 x 900 x sin 15 = 465.9 is over 300, the inner one at 200.1 is 103.6.
    const Case cases[] = {
        {"70", 1, true, 25, 1},
        {"200", 1, true, 25, 1},
        {"200.1", 1, false, 37, 2},
        {"200.1", 0, false, 25, 1},
    };
    for (const Case& c : cases) {
        CSpiralStairs stairs;
        stairs.m_Radius2 = c.r2;
        stairs.m_BothSides = c.bothSides;
        // The texts go through CheckValues before Generate, as with every spiral built in these
        // tests. Generate's answer is not looked at, so the group's contents are what shows that
        // the stair was made.
        ASSERT_TRUE(stairs.CheckValues());
        stairs.Generate(&doc);
        CGroup* group = stairs.m_LastGroup;
        ASSERT_NE(group, nullptr);
        int steps = 0, posts = 0, rails = 0, columns = 0, plates = 0;
        const double r2 = std::atof(c.r2);
        for (CFigure* f : Members(group)) {
            ASSERT_NE(f, nullptr);
            if (!dynamic_cast<CSolid*>(f)) continue;
            const CBoundBox b = Box(f);
            const double dx = b.XMax - b.XMin, dz = b.ZMax - b.ZMin;
            // Only the steps are told by name; the other parts are told by size, and the order of
            // the tests matters. Narrow parts are posts, then come the column, 2 R2 wide with its
            // foot at z 10, and the plate, 4 R2 wide and 10 thick. At a radius of 70 these are 140
            // and 280 wide.
            if (f->m_Name == "Stair") {
                ++steps;
            } else if (dx < 40) {
                ++posts;
            } else if (std::fabs(dx - 2 * r2) < 0.5 && std::fabs(b.ZMin - 10) < 0.01) {
                // The column: diameter 2 R2 from z 10 up by the steps' rise.
                ++columns;
                EXPECT_NEAR(b.ZMax, 12 * 180 + 10, 0.01);
            } else if (std::fabs(dx - 4 * r2) < 0.5 && std::fabs(dz - 10) < 0.01) {
                ++plates;
            } else {
                // Whatever fits no earlier test counts as a rail, so a column or plate of the
                // wrong size shows up as one rail too many.
                ++rails;
            }
        }
        EXPECT_EQ(steps, 12) << c.r2;
        EXPECT_EQ(posts, c.posts) << c.r2;
        EXPECT_EQ(rails, c.rails) << c.r2;
        EXPECT_EQ(columns, c.column ? 1 : 0) << c.r2;
        EXPECT_EQ(plates, c.column ? 1 : 0) << c.r2;
    }
}

TEST_F(StairsTest, SpiralStepsTurnAndRiseOneStepEach)
{
    // Both turning directions are built with otherwise default sizes; the heights must agree and
    // only the side of the turn may differ.
    for (int clockwise : {0, 1}) {
        CSpiralStairs stairs;
        stairs.m_Clockwise = clockwise;
        ASSERT_TRUE(stairs.CheckValues());
        stairs.Generate(&doc);
        std::vector<CFigure*> steps;
        for (CFigure* f : Members(stairs.m_LastGroup))
            if (f->m_Name == "Stair") steps.push_back(f);
        ASSERT_EQ(steps.size(), 12u);
        for (size_t i = 0; i < steps.size(); ++i) {
            const CBoundBox b = Box(steps[i]);
            // The first step lies one rise up, not on the floor: undersides go from 180 to 2160,
            // and each step is 30 thick.
            EXPECT_NEAR(b.ZMin, (i + 1) * 180.0, 0.01) << i;
            EXPECT_NEAR(b.ZMax, (i + 1) * 180.0 + 30, 0.01) << i;
        }
        // The second step's far corner: R1 turned by two steps, to the left
        // (counter-clockwise) or to the right.
        const CBoundBox b = Box(steps[1]);
        // The second step spans 30 to 60 degrees, where the sine still grows, so its outer corner
        // at 60 degrees reaches farthest sideways: 900 x sin 60 = 779.4. Turning clockwise mirrors
        // this to -779.4, which is then the box's lower limit.
        const double y = 900 * std::sin(2 * 30 * kPi / 180);
        if (clockwise) {
            EXPECT_NEAR(b.YMin, -y, 0.5);
        } else {
            EXPECT_NEAR(b.YMax, y, 0.5);
        }
    }
}

// ---- Materials ---------------------------------------------------------------------

TEST_F(StairsTest, AStairBuiltInALaterDocumentIsStillDressed)
{
    // The dialogs are made once, for the document active at that moment;
    // a stair built later in another document still finds its materials.
    MakeActive(nullptr);
    // Both stairs are made while no document is active, and the document becomes active only
    // afterwards, so anything they looked up when constructed cannot have come from it.
    CStairs straight;
    CSpiralStairs spiral;
    MakeActive(&doc);
    // The material must be absent beforehand; only then does finding it later show that building
    // the stair brought it into this document.
    ASSERT_EQ(doc.FindMaterial("Wood", 1), nullptr);
    ASSERT_EQ(straight.Generate(&doc), 1);
    CMaterial* wood = doc.FindMaterial("Wood", 1);
    ASSERT_NE(wood, nullptr);
    int dressed = 0;
    for (CFigure* f : Members(straight.m_LastGroup)) {
        auto* s = dynamic_cast<CSolid*>(f);
        // A step counts as dressed when its first surface carries the id of this document's own
        // material, so an id kept from elsewhere would not do.
        if (s && f->m_Name == "Ступенька" && s->GetSurface(0)->m_Face.m_MaterialID == wood->m_ID) ++dressed;
    }
    // The default stair has nine steps, and each of them has to be dressed.
    EXPECT_EQ(dressed, 9);
    ASSERT_TRUE(spiral.CheckValues());
    spiral.Generate(&doc);
    EXPECT_NE(doc.FindMaterial("Steel", 1), nullptr);
}

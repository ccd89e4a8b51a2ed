// The flat drawings: the window reveal's outline and board lines, and the
// cassette pattern's outline and fold lines, against hand-computed points.
#include "fabric_fixture.h"

#include "curves/figures/linefig.h"
#include "document/group.h"
#include "furniture/cassette.h"
#include "furniture/window_reveal.h"

#include <string>
#include <vector>

using fabric_fixture::FabricTest;

namespace {

struct P {
    double x, y;
};

// Points are compared by index, so start point, direction and repeated points all matter: the same
// shape drawn from another corner fails. A fatal assertion in here ends only this helper, and the
// calling test carries on.
void ExpectPoints(CFigure* f, const std::vector<P>& want, const std::string& what)
{
    auto* line = dynamic_cast<CLineFig*>(f);
    ASSERT_NE(line, nullptr) << what;
    // Must come before the loop, which runs to m_n and indexes want with it.
    ASSERT_EQ(line->m_n, static_cast<int>(want.size())) << what;
    for (int i = 0; i < line->m_n; ++i) {
        EXPECT_NEAR(line->GetPoint(i)->x, want[i].x, 1e-9) << what << " point " << i;
        EXPECT_NEAR(line->GetPoint(i)->y, want[i].y, 1e-9) << what << " point " << i;
        EXPECT_EQ(line->GetPoint(i)->z, 0.0) << what << " point " << i;
    }
}

short Style(CFigure* f) { return dynamic_cast<CLineFig*>(f)->m_LineStyle; }

}  // namespace

TEST_F(FabricTest, WindowRevealOutlineAndBoardLines)
{
    struct Case {
        const char* w1;
        const char* w2;
        // Across the depth the first shelf, the width and the second shelf add up. For 150 and 250
        // the far edge is 20 + 150 + 30 = 200 at x = 0 and 20 + 250 + 30 = 300 at x = 900, while
        // board 2 leaves out the last 30 and runs from 170 to 270.
        std::vector<P> outline, board1, board2;
    };
    // Shelves 20 and 30, length 900: equal widths make the 900 x 250
    // rectangle; widths 150 and 250 a trapezoid 200 deep at x = 0 and 300
    // at x = 900 with a sloping second board line.
    const Case cases[] = {
        {"200", "200", {{0, 0}, {0, 250}, {900, 250}, {900, 0}, {0, 0}}, {{0, 20}, {900, 20}}, {{0, 220}, {900, 220}}},
        {"150", "250", {{0, 0}, {0, 200}, {900, 300}, {900, 0}, {0, 0}}, {{0, 20}, {900, 20}}, {{0, 170}, {900, 270}}},
    };
    for (const Case& c : cases) {
        // Only the widths are set, so the shelves and the length come from the defaults of a fresh
        // object.
        CWindowReveal reveal;
        reveal.m_Width1 = c.w1;
        reveal.m_Width2 = c.w2;
        CGroup* group = reveal.Generate(&doc);
        ASSERT_NE(group, nullptr) << c.w1;
        ASSERT_EQ(group->GetNumElements(), 3) << c.w1;
        ExpectPoints(group->GetElement(0), c.outline, std::string("outline ") + c.w1);
        ExpectPoints(group->GetElement(1), c.board1, std::string("board 1 ") + c.w1);
        ExpectPoints(group->GetElement(2), c.board2, std::string("board 2 ") + c.w1);
        // The outline may have any style but HIDDEN; the board lines must have exactly that one.
        EXPECT_NE(Style(group->GetElement(0)), static_cast<short>(LineTypeByName("HIDDEN")));
        EXPECT_EQ(Style(group->GetElement(1)), static_cast<short>(LineTypeByName("HIDDEN")));
        EXPECT_EQ(Style(group->GetElement(2)), static_cast<short>(LineTypeByName("HIDDEN")));
    }
    EXPECT_EQ(CWindowReveal().Generate(nullptr), nullptr);
}

TEST_F(FabricTest, CassettePatternOutlineAndFolds)
{
    struct Case {
        // Null keeps the defaults; any other text is copied into all eight rim fields.
        const char* rim;  // every fold and flange
        double fold, flap;
    };
    // Defaults: 50-wide flaps and second folds 30 outside the face's
    // edges; all rims 0: everything lies on the 600 x 400 face.
    for (const Case& c : {Case{nullptr, 30, 50}, Case{"0", 0, 0}}) {
        CCassette cassette;
        if (c.rim)
            for (CString* s : {&cassette.m_BottomFold, &cassette.m_BottomFlange, &cassette.m_LeftFold,
                               &cassette.m_LeftFlange, &cassette.m_RightFold, &cassette.m_RightFlange,
                               &cassette.m_TopFold, &cassette.m_TopFlange})
                *s = c.rim;
        CGroup* group = cassette.Generate(&doc);
        ASSERT_NE(group, nullptr);
        // Zero rims must still give all nine figures, with each fold line lying on its edge.
        ASSERT_EQ(group->GetNumElements(), 9);
        const double f = c.fold, s = c.flap;
        // Edge, then its fold: bottom, right, top, left.
        const std::vector<P> lines[8] = {
            {{0, 0}, {600, 0}},   {{0, -f}, {600, -f}},      {{600, 0}, {600, 400}}, {{600 + f, 0}, {600 + f, 400}},
            {{600, 400}, {0, 400}}, {{600, 400 + f}, {0, 400 + f}}, {{0, 400}, {0, 0}},   {{-f, 400}, {-f, 0}},
        };
        // Even i is a face edge and odd i its fold, drawn in the same direction: i = 3 runs from
        // (630, 0) to (630, 400) by default.
        for (int i = 0; i < 8; ++i) {
            ExpectPoints(group->GetElement(i), lines[i], "fold line " + std::to_string(i));
            EXPECT_EQ(Style(group->GetElement(i)), static_cast<short>(LineTypeByName("HIDDEN"))) << i;
        }
        // The path returns to each face corner between flaps, leaving the corner squares out. With
        // s = 0 neighbouring points coincide, yet all 13 are still expected.
        ExpectPoints(group->GetElement(8),
                     {{0, 0}, {0, -s}, {600, -s}, {600, 0}, {600 + s, 0}, {600 + s, 400}, {600, 400},
                      {600, 400 + s}, {0, 400 + s}, {0, 400}, {-s, 400}, {-s, 0}, {0, 0}},
                     "outline");
        EXPECT_NE(Style(group->GetElement(8)), static_cast<short>(LineTypeByName("HIDDEN")));
    }
}

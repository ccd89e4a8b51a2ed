// Offsets, loop removal and chamfers of plan polylines.
#include "curve_test_util.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

double g_Tolerance = 0.1;
double TestTolerance() { return g_Tolerance; }

int g_PollsLeft = -1;  // -1: never stop
int TestPoll() { return g_PollsLeft < 0 ? 0 : (g_PollsLeft-- == 0 ? 1 : 0); }

struct Env {
    Env()
    {
        SetCurveToleranceSource(TestTolerance);
        SetCurveStopHooks(TestPoll, nullptr);
    }
    ~Env()
    {
        SetCurveToleranceSource(nullptr);
        SetCurveStopHooks(nullptr, nullptr);
        g_PollsLeft = -1;
        g_Tolerance = 0.1;
    }
};

}  // namespace

TEST(LineOffset, JoinedOffsetOfACorner)
{
    Env env;
    CLine src = MakeLine({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    std::unique_ptr<CLine> left(src.MakeOffset(1, 1, 0));
    ASSERT_TRUE(left);
    EXPECT_TRUE(SamePoints(*left, {{0, 1, 0}, {9, 1, 0}, {9, 10, 0}}));
    EXPECT_TRUE(SamePoints(src, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}));

    std::unique_ptr<CLine> right(src.MakeOffset(-1, 1, 0));
    ASSERT_TRUE(right);
    EXPECT_TRUE(SamePoints(*right, {{0, -1, 0}, {11, -1, 0}, {11, 10, 0}}));

    // With arcs the outside corner is rounded with radius 1 around (10, 0).
    std::unique_ptr<CLine> round(src.MakeOffset(-1, 1, 1));
    ASSERT_TRUE(round);
    EXPECT_TRUE(Near(*round->GetPoint(0), CPoint3d(0, -1, 0)));
    EXPECT_TRUE(Near(*round->GetPoint(round->np() - 1), CPoint3d(11, 10, 0)));
    EXPECT_GT(round->np(), 4);
    for (int i = 0; i < round->np(); ++i) {
        const CPoint3d& p = *round->GetPoint(i);
        if (p.x > 10 && p.y < 0) {
            EXPECT_NEAR(std::hypot(p.x - 10, p.y), 1.0, 1e-9);
        }
    }
    // A 20 degree outside turn gets a mitre even with arcs on.
    const double s = std::sin(20 * 3.14159265358979323846 / 180), c = std::cos(20 * 3.14159265358979323846 / 180);
    CLine gentle = MakeLine({{0, 0, 0}, {10, 0, 0}, {10 + 10 * c, -10 * s, 0}});
    std::unique_ptr<CLine> mitre(gentle.MakeOffset(1, 1, 1));
    ASSERT_TRUE(mitre);
    EXPECT_EQ(mitre->np(), 3);
}

TEST(LineOffset, JoinedOffsetCutsInsideCornersBack)
{
    Env env;
    // Inwards (to the left of a counter-clockwise square) by 1: the 8 x 8
    // square, starting at the vertex nearest to the old start moved inwards.
    CLine square(CPoint3d(0, 0, 0), 10, 10);
    std::unique_ptr<CLine> in(square.MakeOffset(1, 1, 0));
    ASSERT_TRUE(in);
    EXPECT_TRUE(SamePoints(*in, {{1, 1, 0}, {9, 1, 0}, {9, 9, 0}, {1, 9, 0}, {1, 1, 0}}));
    EXPECT_TRUE(square.IsClosed());

    // A step: the right offset mitres the outside corner and cuts the inside one.
    CLine step = MakeLine({{0, 0, 0}, {10, 0, 0}, {10, 0.5, 0}, {20, 0.5, 0}});
    std::unique_ptr<CLine> right(step.MakeOffset(-1, 1, 0));
    ASSERT_TRUE(right);
    EXPECT_TRUE(SamePoints(*right, {{0, -1, 0}, {11, -1, 0}, {11, -0.5, 0}, {20, -0.5, 0}}));
}

TEST(LineOffset, ConcaveOutlineBothWays)
{
    Env env;
    // A counter-clockwise L of area 3; its inner corner is concave.
    const std::initializer_list<CPoint3d> ell = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0},
                                                 {1, 2, 0}, {0, 2, 0}, {0, 0, 0}};
    CLine a = MakeLine(ell);
    std::unique_ptr<CLine> shrunk(a.MakeOffset(0.1, 1, 0));
    ASSERT_TRUE(shrunk);
    EXPECT_TRUE(shrunk->IsClosed());
    EXPECT_NEAR(shrunk->GetArea(), 1.8 * 0.8 + 0.8 * 1.0, 1e-9);
    CLine b = MakeLine(ell);
    std::unique_ptr<CLine> grown(b.MakeOffset(-0.1, 1, 0));
    ASSERT_TRUE(grown);
    EXPECT_TRUE(grown->IsClosed());
    EXPECT_NEAR(grown->GetArea(), 2.2 * 1.2 + 1.2 * 1.0, 1e-9);
    EXPECT_EQ(grown->np(), 7);
    // The simple offset gives the same outline here.
    CLine c = MakeLine(ell);
    std::unique_ptr<CLine> simple(c.MakeOffset(-0.1, 0, 0));
    ASSERT_TRUE(simple);
    EXPECT_NEAR(simple->GetArea(), 2.2 * 1.2 + 1.2 * 1.0, 1e-9);
}

TEST(LineOffset, ZeroDistanceAndSimpleOffsets)
{
    Env env;
    CLine src = MakeLine({{0, 0, 3}, {10, 0, 3}, {10, 10, 3}});
    std::unique_ptr<CLine> flat(src.MakeOffset(0, 0, 0));
    ASSERT_TRUE(flat);
    EXPECT_TRUE(SamePoints(*flat, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}));
    EXPECT_TRUE(SamePoints(src, {{0, 0, 3}, {10, 0, 3}, {10, 10, 3}}));

    // A closed outline is first made to start at the middle of its longest side.
    CLine rect(CPoint3d(0, 0, 0), 4, 2);
    std::unique_ptr<CLine> same(rect.MakeOffset(0, 0, 0));
    EXPECT_TRUE(Near(*rect.GetPoint(0), CPoint3d(2, 0, 0)));

    std::unique_ptr<CLine> simple(src.MakeOffset(-2, 0, 0));
    ASSERT_TRUE(simple);
    EXPECT_TRUE(SamePoints(*simple, {{0, -2, 0}, {12, -2, 0}, {12, 10, 0}}));

    // Rectangle offset outwards by 1 (clockwise is outwards to the left).
    CLine cw = MakeLine({{0, 0, 0}, {0, 2, 0}, {4, 2, 0}, {4, 0, 0}, {0, 0, 0}});
    std::unique_ptr<CLine> grown(cw.Offset(1, 1, 0));
    ASSERT_TRUE(grown);
    EXPECT_TRUE(grown->IsClosed());
    EXPECT_NEAR(grown->GetArea(), 6.0 * 4.0, 1e-9);

    CLine taper = MakeLine({{0, 0, 0}, {10, 0, 0}});
    std::unique_ptr<CLine> t(taper.MakeTaperedOffset(0, 2));
    ASSERT_TRUE(t);
    EXPECT_TRUE(SamePoints(*t, {{0, 0, 0}, {10, 2, 0}}));
    // Three points: the corner lies at its length's distance from both lines.
    CLine bend = MakeLine({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    std::unique_ptr<CLine> tb(bend.MakeTaperedOffset(0, 2));
    ASSERT_TRUE(tb);
    EXPECT_TRUE(SamePoints(*tb, {{0, 0, 0}, {9, 1, 0}, {8, 10, 0}}));

    MessageRecorder msg;
    EXPECT_EQ(MakeLine({{1, 1, 0}}).MakeOffset(1, 1, 0), nullptr);
    EXPECT_TRUE(msg.Saw("Вырожденная прямая."));
}

TEST(LineOffset, CancelledOffsetGivesNothing)
{
    Env env;
    g_PollsLeft = 0;
    MessageRecorder msg;
    CLine src = MakeLine({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    EXPECT_EQ(src.MakeOffset(1, 1, 0), nullptr);
    EXPECT_FALSE(msg.texts.empty());

    // A closed source is re-started at the middle of its longest segment
    // while the offset is built; a cancelled offset gives it back unchanged.
    CLine closed = MakeLine({{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}, {0, 0, 0}});
    g_PollsLeft = 0;
    EXPECT_EQ(closed.MakeOffset(1, 1, 0), nullptr);
    EXPECT_TRUE(SamePoints(closed, {{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}, {0, 0, 0}}));
    // Finished, the same offset keeps the source's outline.
    g_PollsLeft = -1;
    std::unique_ptr<CLine> done(closed.MakeOffset(1, 1, 0));
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->IsClosed());
    EXPECT_NEAR(std::fabs(closed.GetArea()), 200.0, 1e-9);
}

TEST(LineOffset, SharpTurnsLoopsAndChamfers)
{
    Env env;
    CLine spike = MakeLine({{0, 0, 0}, {5, 0, 0}, {0, 0.1, 0}});
    spike.RemoveSharpTurns(3.07);
    EXPECT_TRUE(SamePoints(spike, {{0, 0, 0}, {0, 0.1, 0}}));
    CLine right = MakeLine({{0, 0, 0}, {5, 0, 0}, {5, 5, 0}});
    right.RemoveSharpTurns(3.07);
    EXPECT_EQ(right.np(), 3);

    CLine loop = MakeLine({{0, 0, 0}, {10, 0, 0}, {5, 5, 0}, {5, -5, 0}});
    EXPECT_EQ(loop.RemoveLoops(), 0);
    EXPECT_TRUE(SamePoints(loop, {{0, 0, 0}, {5, 0, 0}, {5, -5, 0}}));

    // A closed outline with a small loop at a corner keeps the larger part.
    CLine ear = MakeLine({{0, 0, 0}, {10, 0, 0}, {10, 11, 0}, {11, 10, 0}, {0, 10, 0}, {0, 0, 0}});
    EXPECT_EQ(ear.RemoveLoops(), 0);
    EXPECT_TRUE(ear.IsClosed());
    EXPECT_NEAR(ear.GetArea(), 100.0, 1e-9);
    EXPECT_EQ(ear.np(), 5);

    MessageRecorder msg;
    CLine sq = MakeLine({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}});
    EXPECT_EQ(sq.MakeChamfer(1, 0), 0);
    EXPECT_TRUE(SamePoints(sq, {{0, 1, 0}, {1, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 1, 0}}));
    CLine sq2 = MakeLine({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}});
    EXPECT_EQ(sq2.MakeChamfer(2, 2), 0);
    EXPECT_TRUE(SamePoints(sq2, {{0, 0, 0}, {10, 0, 0}, {10, 8, 0}, {8, 10, 0}, {0, 10, 0}, {0, 0, 0}}));
    CLine open = MakeLine({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    EXPECT_EQ(open.MakeChamfer(1, 0), 1);
    EXPECT_EQ(open.np(), 3);
    EXPECT_TRUE(msg.Saw("Линия не замкнута!"));
    EXPECT_EQ(open.MakeChamfer(0, 1), 1);
    EXPECT_TRUE(msg.Saw("chamfer==0"));
}

TEST(LineOffset, SelfCrossingsAndCommonPoints)
{
    Env env;
    // A figure-of-eight: the crossing at (5, 5) splits it into two loops.
    CLine eight = MakeLine({{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 0}});
    int count = 0;
    CLine** pieces = eight.SplitAtSelfCrossings(count, nullptr);
    ASSERT_NE(pieces, nullptr);
    ASSERT_GE(count, 1);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(pieces[i]->m_Mark, 2);
        EXPECT_TRUE(AllFinite(*pieces[i]));
        delete pieces[i];
    }
    std::free(pieces);

    // An open line with one loop: the loop crosses the reference and goes;
    // the two open pieces meet again at the crossing.
    CLine looped = MakeLine({{0, 0, 0}, {10, 0, 0}, {5, 5, 0}, {5, -5, 0}});
    CLine reference = MakeLine({{7, -1, 0}, {7, 3, 0}});
    pieces = looped.SplitAtSelfCrossings(count, &reference);
    ASSERT_NE(pieces, nullptr);
    ASSERT_EQ(count, 1);
    EXPECT_TRUE(SamePoints(*pieces[0], {{0, 0, 0}, {5, 0, 0}, {5, -5, 0}}));
    EXPECT_EQ(pieces[0]->m_Mark, 2);
    delete pieces[0];
    std::free(pieces);

    CLine plain = MakeLine({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}});
    EXPECT_EQ(plain.SplitAtSelfCrossings(count, nullptr), nullptr);
    EXPECT_EQ(count, 1);

    CLine a = MakeLine({{0, 0, 0}, {1, 0, 0}});
    CLine b = MakeLine({{1, 0.0005, 0}, {2, 0, 0}});
    EXPECT_EQ(a.HasNoCommonPoint(&b, 0.001), 0);
    EXPECT_EQ(a.HasNoCommonPoint(&b, 0.0001), 1);
    EXPECT_EQ(a.HasNoCommonPoint(nullptr, 1), 1);
}

// Ends far enough apart that their distance overflows have no normal to
// offset along: the offset is refused rather than returned unshifted or NaN.
// Ends whose squared distance alone would overflow are offset normally.
TEST(LineOffset, ExtremeEndsAreRefusedOrShifted)
{
    Env env;
    struct Case {
        std::vector<CPoint3d> points;
        bool refused;
        std::vector<CPoint3d> expected;
    } cases[] = {
        {{{1e308, 0, 0}, {-1e308, 0, 0}}, true, {}},
        {{{-1e308, -1e308, 0}, {1e308, 1e308, 0}}, true, {}},
        {{{-1e308, 0, 0}, {1e308, 0, 0}, {1e308, 1, 0}}, true, {}},
        {{{1e155, 0, 0}, {-1e155, 0, 0}}, false, {{1e155, -0.5, 0}, {-1e155, -0.5, 0}}},
        {{{0, -1e200, 0}, {0, 1e200, 0}}, false, {{-0.5, -1e200, 0}, {-0.5, 1e200, 0}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.points[0].x << ", " << k.points[0].y);
        CLine line(k.points.data(), static_cast<int>(k.points.size()));
        for (int joined = 0; joined <= 1; ++joined) {
            MessageRecorder msg;
            std::unique_ptr<CLine> off(line.MakeOffset(0.5, joined, 1));
            if (k.refused) {
                EXPECT_EQ(off, nullptr) << "joined " << joined;
                continue;
            }
            ASSERT_TRUE(off) << "joined " << joined;
            const std::vector<CPoint3d> got = PointsOf(*off);
            ASSERT_EQ(got.size(), k.expected.size()) << "joined " << joined;
            for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(Near(got[i], k.expected[i], 0.0)) << i;
        }
    }
}

// Grips (hit test and drag maths with a scripted message loop) and the
// COLORREF and normal-colour rules that need no context.
#include "view3d_test_support.h"
#include "../document/doc_fixture.h"

#include "curves/segments/linkline.h"
#include "document/vexodoc.h"

#include "view3d/core/glcolor.h"
#include "view3d/core/grip.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The callbacks below are plain functions with no object of their own, so they report to the tests
// through these globals. A test scripts the view's messages, runs Drag, then reads the counts and
// the last step here.
int g_MoveCalls = 0;
int g_EndCalls = 0;
BYTE g_MoveAnswer = 1;
CPoint3d g_LastDir;
double g_LastDist = 0;

BYTE OnMove(CSelectPrim&, const CPoint3d& dir, double dist)
{
    ++g_MoveCalls;
    g_LastDir = dir;
    g_LastDist = dist;
    return g_MoveAnswer;
}

// Returning the primitive's ID lets a test see from Drag's result both that this ran and which
// primitive it was given.
int OnEnd(CSelectPrim& prim)
{
    ++g_EndCalls;
    return static_cast<int>(prim.ID);
}

// Only x comes from the primitive; y and z are fixed, so a point (Index, 2, 3) shows that the
// lookup supplied it.
bool LookupPoint(CVexoDoc*, const CSelectPrim& prim, CPoint3d& out)
{
    out = {static_cast<double>(prim.Index), 2.0, 3.0};
    return true;
}

// Call before a drag whose counts are checked. The last direction and distance are left as they
// were, so they mean something only after a move.
void ResetCallbacks(BYTE answer)
{
    g_MoveCalls = g_EndCalls = 0;
    g_MoveAnswer = answer;
}

// A top view with one world unit per pixel: pixel (x, y) is world (x, 100 - y).
TestView MakeView()
{
    TestView v(100, 100);
    v.SetViewBox(0, 100, 0, 100);
    v.UpdatePickTolerance();  // 100 / (100 * 0.3125) * 6 = 19.2
    return v;
}

}  // namespace

TEST(Grip, DefaultsOfBothKinds)
{
    const CGrip free({1, 2, 3});
    EXPECT_EQ(free.m_Color, 0x00FF00u);
    EXPECT_EQ(free.m_OnAxis, 0);
    EXPECT_EQ(free.m_PrimType, -1);
    EXPECT_EQ(free.m_Corners[3], CPoint3d(1, 2, 3));
    const CGrip axis({1, 2, 3}, {0, 0, 1});
    EXPECT_EQ(axis.m_Color, 0x0000FFu);
    EXPECT_EQ(axis.m_OnAxis, 1);
}

TEST(Grip, HitTestUsesThePickTolerance)
{
    TestView v = MakeView();
    const CGrip g({50, 50, 0});
    // Pixel (60, 60) is world (60, 40), off by 10 on both axes and within the 19.2 tolerance; (65,
    // 65) is off by 15 on both, which is outside it.
    EXPECT_TRUE(g.HitTest(&v, 0, 60, 60));   // 14.1 units away
    EXPECT_FALSE(g.HitTest(&v, 0, 65, 65));  // 21.2 units away
    // The grip's depth along the line of sight does not matter.
    const CGrip high({50, 50, 5000});
    EXPECT_TRUE(high.HitTest(&v, 0, 52, 48));
}

TEST(Grip, FreeGripFollowsTheCursorAndEndCallbackGivesTheResult)
{
    TestView v = MakeView();
    CGrip g({10, 10, 0});
    CSelectPrim prim;
    prim.ID = 42;
    g.SetTarget(OnMove, prim, nullptr, 3, OnEnd);
    ResetCallbacks(1);
    // A true flag is the button release. The moves land on world (20, 10) and then (40, 30).
    v.messages = {{false, 20, 90}, {false, 40, 70}, {true, 40, 70}};
    EXPECT_EQ(g.Drag(&v, 0, 10, 90), 42);
    EXPECT_EQ(g.m_Point, CPoint3d(40, 30, 0));
    EXPECT_EQ(g.m_Corners[2], CPoint3d(40, 30, 0));
    EXPECT_EQ(g_MoveCalls, 2);
    EXPECT_EQ(g_EndCalls, 1);
    // The distance is that of the last step alone, (20, 10) to (40, 30); measured from the start
    // it would be the root of 1300.
    EXPECT_NEAR(g_LastDist, std::sqrt(800.0), 1e-12);
    EXPECT_EQ(v.redraws, 2);
}

TEST(Grip, AxisGripStaysOnItsAxis)
{
    TestView v = MakeView();
    CGrip g({10, 10, 0}, {1, 0, 0});
    // The cursor moves by (50, 70) from the start, and only the 50 along x reaches the grip.
    v.messages = {{false, 60, 20}, {true, 0, 0}};  // sideways: world (60, 80)
    EXPECT_EQ(g.Drag(&v, 0, 10, 90), 0);           // no end callback: 0
    EXPECT_EQ(g.m_Point, CPoint3d(60, 10, 0));
}

TEST(Grip, MoveCallbackAnsweringZeroEndsTheDragAfterOneStep)
{
    TestView v = MakeView();
    CGrip g({0, 0, 0});
    g.SetTarget(OnMove, CSelectPrim(), nullptr, 0, OnEnd);
    // An answer of 0 stops the drag, yet the step already made is kept and the end callback still
    // runs.
    ResetCallbacks(0);
    v.messages = {{false, 30, 60}, {false, 50, 50}, {true, 0, 0}};
    g.Drag(&v, 0, 0, 100);
    EXPECT_EQ(g_MoveCalls, 1);
    EXPECT_EQ(g_EndCalls, 1);
    EXPECT_EQ(g.m_Point, CPoint3d(30, 40, 0));
    EXPECT_EQ(v.messages.size(), 2u) << "the drag ended before the button release";
}

// Grips that segments and figures ask for through the segment grip maker:
// the drag reaches the move callback and the release reaches the end
// callback registered for it (none registered: the drag answers 0).
class LinkGrips : public doctest::ActiveDocTest {};

// Same behaviour as OnMove at a different address: end callbacks are registered per move callback,
// so this one can stand for the case with none.
BYTE OnMoveWithoutEnd(CSelectPrim& prim, const CPoint3d& dir, double dist) { return OnMove(prim, dir, dist); }

TEST_F(LinkGrips, TheReleaseReachesTheRegisteredEndCallback)
{
    SetLinkGripEnd(&OnMove, &OnEnd);
    SetLinkGripEnd(&OnMoveWithoutEnd, nullptr);
    struct Case {
        const char* name;
        LinkGripFn onMove;
        int result;
        int endCalls;
    };
    const Case cases[] = {
        {"registered end", &OnMove, 7, 1},
        {"no end registered", &OnMoveWithoutEnd, 0, 0},
    };
    const LinkGripMaker maker = GetLinkGripMaker();
    ASSERT_NE(maker, nullptr) << "the 3D view installs the segment grip maker";
    for (const Case& c : cases) {
        // Leaves the grip made next as the only one, at index 0.
        doc.ClearGrips();
        CSelectPrim prim;
        prim.ID = 7;
        maker(CPoint3d(10, 10, 0), c.onMove, prim, nullptr);
        ASSERT_EQ(doc.GetGripCount(), 1) << c.name;
        auto* grip = dynamic_cast<CGrip*>(doc.GripAt(0));
        ASSERT_NE(grip, nullptr) << c.name;
        TestView v = MakeView();
        ResetCallbacks(1);
        v.messages = {{false, 20, 90}, {true, 20, 90}};
        EXPECT_EQ(grip->Drag(&v, 0, 10, 90), c.result) << c.name;
        EXPECT_EQ(g_MoveCalls, 1) << c.name;
        EXPECT_EQ(g_EndCalls, c.endCalls) << c.name;
    }
    doc.ClearGrips();
    // The registration outlives the test, so it is taken back here.
    SetLinkGripEnd(&OnMove, nullptr);
}

TEST(Grip, UpdateFromPickTakesThePrimitivesPoint)
{
    CGrip g({0, 0, 0});
    SetGripPointLookup(LookupPoint);
    g.UpdateFromPick(nullptr);  // no primitive: stays
    EXPECT_EQ(g.m_Point, CPoint3d(0, 0, 0));
    CSelectPrim prim;
    prim.Index = 7;
    // The y of 2 expected below is LookupPoint's constant, not this Kind.
    prim.Kind = 2;
    g.SetTarget(nullptr, prim, nullptr, 0, nullptr);
    g.UpdateFromPick(nullptr);
    EXPECT_EQ(g.m_Point, CPoint3d(7, 2, 3));
    EXPECT_EQ(g.m_Corners[0], CPoint3d(7, 2, 3));
    SetGripPointLookup(nullptr);
}

TEST(GlColor, ColorRefAndNormalRules)
{
    EXPECT_EQ(RGBToColorRef(255, 0, 0), 255u);
    EXPECT_EQ(RGBToColorRef(0x112, 0x34, 0x156), 0x563412u);  // each cut to its low byte

    // Each channel is 127 * (1 + component), cut to an integer: red from z, green from y, blue
    // from x.
    struct Row {
        double n[3];
        int red, green, blue;
    };
    const Row rows[] = {
        {{0, 0, 1}, 254, 127, 127},
        {{0, 0, -1}, 0, 127, 127},
        {{1, 0, 0}, 127, 127, 254},
        {{0, -1, 0}, 127, 0, 127},
        {{0.6, 0.8, 0}, 127, 228, 203},  // 127 * 1.8 = 228.6, 127 * 1.6 = 203.2
    };
    g_ShowBackFaces = 0;
    for (const Row& r : rows) {
        const DWORD v = NormalColorValue(r.n[0], r.n[1], r.n[2]);
        EXPECT_EQ(static_cast<int>(v & 0xFF), r.red);
        EXPECT_EQ(static_cast<int>((v >> 8) & 0xFF), r.green);
        EXPECT_EQ(static_cast<int>((v >> 16) & 0xFF), r.blue);
    }
    // The flag is global, so it is put back to 0 after these two checks.
    g_ShowBackFaces = 1;
    EXPECT_EQ(NormalColorValue(0, 0, -1), 255u);  // back faces pure red
    EXPECT_EQ(NormalColorValue(0, 0, 1), 254u | 127u << 8 | 127u << 16);
    g_ShowBackFaces = 0;

    // Here z counts with the opposite sign: up gives red 0, where NormalColorValue gives 254.
    const double up[3] = {0, 0, 1};
    const COLORREF c = NormalToColorRef(up);
    EXPECT_EQ(GetRValue(c), 0);
    EXPECT_EQ(GetGValue(c), 127);
    EXPECT_EQ(GetBValue(c), 127);
    const double down[3] = {0, 0, -1};
    EXPECT_EQ(GetRValue(NormalToColorRef(down)), 254);
}

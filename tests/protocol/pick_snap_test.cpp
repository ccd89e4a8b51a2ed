// Picking and snapping on a small scene of segment figures, the world
// coordinate-system figure and lights, seen through a top view in which the
// client pixel (x, y) is the world point (x, 600 - y, 0).
#include "protocol_scene.h"

#include "curves/figures/systemcoordf.h"
#include "document/group.h"
#include "document/layer.h"
#include "document/lightsrc.h"
#include "platform/messages.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

using namespace protocoltest;

namespace {

// Fixture shared by the picking and snapping tests. Each test gets a fresh document with one
// layer, a view attached to the recording hooks, and a capture of messages and status texts. The
// tests place segment figures, set the cursor, call the document and compare the result with
// distances worked out by hand.
class Picking : public ::testing::Test {
protected:
    // The projection, interaction and status settings are global, not part of the document, so
    // they have to be in place before a test makes its first pick.
    void SetUp() override
    {
        InstallProjection();
        hooks.Attach(&view);
        SetInteractionHooks(&hooks);
        SetStatusReady(true);
        layer = doc.AddLayerByName("0");
        // Keeps the world coordinate system out of the picks. Tests that want it set the flag to 1
        // themselves.
        doc.m_ShowLocalCS = 0;
    }
    // Runs before the members are destroyed, so no global hook is left pointing at a dead fixture.
    // The wall flag reader is reset here for every test, although only one installs it.
    void TearDown() override
    {
        SetStatusReady(false);
        SetInteractionHooks(nullptr);
        SetSolidWallFlagReader(nullptr);
        SetViewProjectionHooks(ViewProjectionHooks());
    }
    // Adds a segment at constant height z. The figure is created on the heap and handed to the
    // document; tests keep the pointer only to compare and modify it.
    SegmentFigure* Add(double x1, double y1, double x2, double y2, WORD type = FIG_TYPE_POLYLINE, double z = 0)
    {
        auto* f = new SegmentFigure(CPoint3d(x1, y1, z), CPoint3d(x2, y2, z), type);
        EXPECT_EQ(doc.AddFigure(f), 0);
        return f;
    }
    // The cursor at the world point (x, y).
    void CursorAt(double x, double y)
    {
        // The casts drop fractions, so cursor positions should be whole numbers. Tests that need a
        // half-unit distance put the fraction in the figure instead.
        view.m_DownPos[0] = static_cast<int>(x);
        view.m_DownPos[1] = static_cast<int>(600 - y);
    }
    CView3d* V() { return AsView(&view); }
    static void ExpectPoint(const CPoint3d& p, double x, double y, double z, double tol = 1e-9)
    {
        EXPECT_NEAR(p.x, x, tol);
        EXPECT_NEAR(p.y, y, tol);
        EXPECT_NEAR(p.z, z, tol);
    }

    // Members are destroyed in reverse order: the document goes first, while the hooks, view and
    // capture still exist.
    MessageCapture capture;
    PickView view;
    RecordingInteraction hooks;
    CVexoDoc doc;
    CLayer* layer = nullptr;
};

TEST_F(Picking, EmptyDocumentFindsNothing)
{
    CursorAt(100, 100);
    double d = 0;
    EXPECT_EQ(doc.GetDistMinFigure(V(), &d, MASK_PICK, 1), nullptr);
    EXPECT_EQ(capture.statuses.back(), "Объект не найден");
    CSelectPrim prim;
    // A marker value: both failing picks return 1 and must leave the caller's record as it was.
    prim.ID = 77;
    EXPECT_EQ(doc.GetDistMinLine(V(), &prim, MASK_PICK, &d), 1);
    EXPECT_EQ(doc.GetDistMinPointView(V(), &prim, MASK_PICK, &d), 1);
    EXPECT_EQ(prim.ID, 77u);
    EXPECT_TRUE(capture.messages.empty());

    // A view that is none, and no view at all.
    PickView stranger;
    // This view was never attached to the hooks, so it is not recognised as a 3D view. It gets a
    // different message from a null view.
    EXPECT_EQ(doc.PickFigure(AsView(&stranger), MASK_PICK), nullptr);
    EXPECT_EQ(doc.PickFigure(nullptr, MASK_PICK), nullptr);
    ASSERT_EQ(capture.messages.size(), 2u);
    EXPECT_EQ(capture.messages[0].text, "BAD pview!=CView3d");
    EXPECT_EQ(capture.messages[1].text, "BAD pview==NULL");
}

TEST_F(Picking, NearestFigureIsFlashedOnce)
{
    SegmentFigure* a = Add(0, 100, 800, 100);
    SegmentFigure* b = Add(0, 130, 800, 130);
    // 20 from the first line and 10 from the second.
    CursorAt(400, 120);
    const int before = view.redraws;
    double d = 0;
    EXPECT_EQ(doc.GetDistMinFigure(V(), &d, MASK_PICK, 1), b);
    EXPECT_NEAR(d, 10.0, 1e-9);
    EXPECT_EQ(b->highlightCount, 1);
    // The flash leaves no trace on the figure: the highlight flag is off again when the pick
    // returns, and the view has been redrawn once.
    EXPECT_EQ(b->m_Flags & FIG_HIGHLIGHTED, 0u);
    EXPECT_EQ(view.redraws, before + 1);
    EXPECT_EQ(doc.PickFigureNoFlash(V(), MASK_PICK), b);
    EXPECT_EQ(b->highlightCount, 1);
    // However far away, the nearest still wins; FindFigure2 skips one.
    CursorAt(400, 5000);
    // The skipped figure is the nearer one, 4870 away against 4900, so the answer can only come
    // from skipping it.
    EXPECT_EQ(doc.FindFigure2(b, V(), MASK_PICK), a);
    EXPECT_EQ(a->highlightCount, 1);
    doc.DeleteFigure(a);
    EXPECT_EQ(doc.FindFigure2(b, V(), MASK_PICK), nullptr);
    ASSERT_FALSE(capture.messages.empty());
    EXPECT_EQ(capture.messages.back().text, "Объект не найден");
}

TEST_F(Picking, FilledFiguresUnderTheCursorWinByDepth)
{
    SegmentFigure* line = Add(0, 200, 800, 200);
    SegmentFigure* low = Add(300, 210, 500, 210, FIG_TYPE_SOLID, 5);
    low->shaded = true;
    SegmentFigure* far = Add(300, 400, 500, 400, FIG_TYPE_SOLID, 50);
    far->shaded = true;
    CursorAt(400, 207);  // 7 from the line, 3 from the low solid
    EXPECT_EQ(doc.PickFigureNoFlash(V(), MASK_PICK), low);
    // This solid is 4 from the cursor and the low one only 3, but it lies at z 9 against 5. Among
    // filled figures under the cursor, height decides and not distance.
    SegmentFigure* high = Add(350, 211, 450, 211, FIG_TYPE_SOLID, 9);
    high->shaded = true;
    EXPECT_EQ(doc.PickFigureNoFlash(V(), MASK_PICK), high);
    // Under no filled figure the line wins, not the far solid.
    CursorAt(100, 190);
    EXPECT_EQ(doc.PickFigureNoFlash(V(), MASK_PICK), line);
    // Solids only through the mask; walls only with their wall flag.
    CursorAt(400, 207);
    high->m_Reserved = 1;
    // The reader lets the test switch the wall flag through a plain field of the figure.
    SetSolidWallFlagReader([](CFigure* f) { return f->m_Reserved; });
    EXPECT_EQ(doc.PickSolid(V(), 1), high);
    EXPECT_EQ(doc.m_PickWallFlag, 0);
    high->m_Reserved = 0;
    EXPECT_EQ(doc.PickSolid(V(), 1), nullptr);
    // An ordinary pick by mask ignores the wall flag, so the solid just refused as a wall is still
    // found.
    EXPECT_EQ(doc.PickFigureNoFlash(V(), 0x10000), high);
}

TEST_F(Picking, SkippedFiguresAndTies)
{
    // Two coinciding lines give exact ties, which show the scan order: figure and line picks keep
    // the first figure, the point pick the last.
    SegmentFigure* first = Add(0, 100, 800, 100);
    SegmentFigure* second = Add(0, 100, 800, 100);
    CursorAt(400, 104);
    double d = 0;
    CSelectPrim prim;
    EXPECT_EQ(doc.PickFigureNoFlash(V(), MASK_PICK), first);
    ASSERT_EQ(doc.GetDistMinLine(V(), &prim, MASK_PICK, &d), 0);
    EXPECT_EQ(prim.ID, first->m_ID);
    ASSERT_EQ(doc.GetDistMinPointView(V(), &prim, MASK_PICK, &d), 0);
    EXPECT_EQ(prim.ID, second->m_ID);  // backward scans keep the last

    // Hidden, locked, on a locked layer, or masked out: never picked.
    SegmentFigure* nearest = Add(0, 103, 800, 103);
    // Each pass first restores flags, layer and mask, so exactly one reason excludes the line that
    // is 1 from the cursor. Only that line is checked, because a locked layer or a cleared type
    // bit can exclude the others as well.
    for (int k = 0; k < 4; ++k) {
        nearest->m_Flags = 0;
        layer->m_Selectable = 1;
        DWORD mask = MASK_PICK;
        if (k == 0) nearest->m_Flags = FIG_HIDDEN;
        if (k == 1) nearest->m_Flags = FIG_LOCKED;
        if (k == 2) layer->m_Selectable = 0;
        // A figure type n is governed by bit n - 1 of the mask.
        if (k == 3) mask &= ~(1u << (FIG_TYPE_POLYLINE - 1));
        CFigure* got = doc.PickFigureNoFlash(V(), mask);
        EXPECT_NE(got, nearest) << k;
    }
    layer->m_Selectable = 1;
    nearest->m_Flags = 0;
    // The counter-check: with every obstacle removed the same line is picked, so the refusals
    // above came from the obstacles.
    EXPECT_EQ(doc.PickFigureNoFlash(V(), MASK_PICK), nearest);
}

TEST_F(Picking, WorldSystemIsPickedOnlyWhenShownAndAsked)
{
    CursorAt(500, 3);  // 3 from the X axis
    EXPECT_EQ(doc.PickFigureNoFlash(V(), 0xFFFFFFFF), nullptr);
    doc.m_ShowLocalCS = 1;
    EXPECT_EQ(doc.PickFigureNoFlash(V(), MASK_PICK), nullptr);  // type 20 not asked
    const int before = view.redraws;
    EXPECT_EQ(doc.PickFigure(V(), 0xFFFFFFFF), doc.m_WorldCS.Figure());
    EXPECT_EQ(view.redraws, before);  // not flashed
    // A light offers no knot: the point pick falls to the system's origin,
    // which is asked last.
    auto* light = new CLightSrc(CPoint3d(10, 10, 0));
    ASSERT_EQ(doc.AddFigure(light), 0);
    CSelectPrim prim;
    double d = 0;
    // Only 2 from the light but about 15.6 from the origin, so the origin wins because the light
    // has no point to offer.
    const CPoint3d at(12, 10, 0);
    ASSERT_EQ(doc.GetDistMinPoint(&at, &prim, 0xFFFFFFFF, &d), 0);
    EXPECT_EQ(prim.Kind, CSystemCoordF::kKindOrigin);
    // Starts away from zero so that the zeros checked below must have been written by the call.
    CPoint3d origin(1, 1, 1);
    EXPECT_EQ(doc.GetPointOfPrim(&prim, &origin), 0);
    ExpectPoint(origin, 0, 0, 0);
}

TEST_F(Picking, RadiusAndPrimitiveAccess)
{
    SegmentFigure* s = Add(100, 100, 300, 100);
    CursorAt(205, 100);
    CSelectPrim prim;
    ASSERT_EQ(doc.PickRadius(V(), &prim, MASK_PICK), 0);
    ASSERT_EQ(hooks.flashedCircles.size(), 1u);
    // A segment answers a radius pick with its midpoint and half its length: from x 100 to 300
    // that is centre 200, radius 100.
    ExpectPoint(hooks.flashedCircles[0].first, 200, 100, 0);
    EXPECT_DOUBLE_EQ(hooks.flashedCircles[0].second, 100.0);
    CRadiusData circle;
    EXPECT_EQ(doc.GetRadiusOfPrim(&prim, &circle), 0);
    EXPECT_EQ(doc.GetFigureOfPrim(&prim), s);

    ASSERT_EQ(doc.PickPoint(V(), &prim, MASK_ALL_BUT_21), 0);
    ASSERT_EQ(hooks.flashedPoints.size(), 1u);
    // The cursor at x 205 is 95 from this end and 105 from the other.
    ExpectPoint(hooks.flashedPoints[0], 300, 100, 0);
    ASSERT_EQ(doc.PickLine(V(), &prim, MASK_PICK), 0);
    ASSERT_EQ(hooks.segments.size(), 1u);
    ExpectPoint(hooks.segments[0].second, 300, 100, 0);

    // A record whose figure is gone asks the world system.
    CSelectPrim axis;
    axis.ID = 999;
    axis.Kind = 33;
    CPoint3d a, b;
    EXPECT_EQ(doc.GetLine(&axis, a, b), 0);
    ExpectPoint(b, 2000, 0, 0);
    axis.Kind = 10;
    EXPECT_EQ(doc.GetPointOfPrim(&axis, &a), 1);
    EXPECT_EQ(doc.GetRadiusOfPrim(&axis, &circle), 1);

    ASSERT_EQ(doc.SelectFigure(V(), MASK_PICK), 0);
    ASSERT_EQ(doc.GetNumSelection(), 1);
    EXPECT_EQ(doc.GetSelectedFigure(0), s);
    EXPECT_EQ(doc.m_Selection.m_Mask, MASK_PICK);
    // The selection still refers to the segment, so it is emptied before the segment is deleted.
    doc.FreeSelected();

    doc.DeleteFigure(s);
    EXPECT_EQ(doc.PickRadius(V(), &prim, MASK_PICK), 1);
    EXPECT_EQ(capture.messages.back().text, "Радиус не найден!");
    EXPECT_EQ(capture.messages.back().caption, " The information");
    EXPECT_EQ(doc.PickPoint(V(), &prim, MASK_ALL_BUT_21), 1);
    EXPECT_EQ(capture.messages.back().text, "Точка не найдена!");
    EXPECT_EQ(capture.messages.back().caption, "The Error!");
}

TEST_F(Picking, DynamicGroupsOnlyWithinThePickTolerance)
{
    SegmentFigure* door = Add(300, 100.5, 500, 100.5);
    auto* group = new CGroupDynamic;
    ASSERT_EQ(doc.AddFigure(group, 0), 0);
    // The group is measured by the figure it drives, so moving the door alone changes whether the
    // group is picked.
    group->m_Driven.SetFigure(door);
    CursorAt(400, 110);  // 9.5 from the door
    EXPECT_EQ(doc.PickDynamicGroup(V()), group);
    // Unlike plain figure picks, which have no distance limit, this one fails just past the
    // tolerance of 10.
    door->A.y = door->B.y = 99.5;  // 10.5
    EXPECT_EQ(doc.PickDynamicGroup(V()), nullptr);
    door->A.y = door->B.y = 104.5;  // 5.5: too far with perspective
    EXPECT_EQ(doc.PickDynamicGroup(V()), group);
    view.m_Perspective = 1;
    EXPECT_EQ(doc.PickDynamicGroup(V()), nullptr);
}

TEST_F(Picking, PicksInA2dView)
{
    int token = 0;
    // An opaque handle: only its address matters, and the hooks are told to accept that one. Any
    // other address is refused at the end of the test.
    auto* v2 = reinterpret_cast<CView2d*>(&token);
    hooks.view2d = v2;
    SegmentFigure* a = Add(0, 10, 100, 10);
    Add(0, 30, 100, 30);
    hooks.cursor2d = CPoint3d(50, 12, 0);
    double d = 0;
    EXPECT_EQ(doc.PickFigure2d(v2, &d, MASK_PICK, 0), a);
    EXPECT_DOUBLE_EQ(d, 2.0);
    EXPECT_EQ(hooks.redraws2d, 0);
    EXPECT_EQ(doc.SelectFigure2d(v2, MASK_PICK), 0);
    EXPECT_EQ(hooks.redraws2d, 1);
    ASSERT_EQ(doc.GetNumSelection(), 1);
    EXPECT_EQ(doc.GetSelectedFigure(0), a);
    // Selecting leaves the figure highlighted, unlike the flash of a pick.
    EXPECT_TRUE(a->m_Flags & FIG_HIGHLIGHTED);
    CSelectPrim prim;
    hooks.cursor2d = CPoint3d(98, 31, 0);
    ASSERT_EQ(doc.GetDistMinPoint2d(v2, &prim, MASK_ALL_BUT_21), 0);
    // The nearest point is (100, 30), the second end of the upper line.
    EXPECT_EQ(prim.Index, 1);
    EXPECT_EQ(doc.PickFigure2dFlash(v2, 0), nullptr);
    EXPECT_EQ(capture.messages.back().text, "Объект не найден");
    EXPECT_EQ(doc.PickFigure2d(reinterpret_cast<CView2d*>(&d), &d, MASK_PICK, 0), nullptr);
    EXPECT_EQ(capture.messages.back().text, "BAD pview!=CView2d");
}

// ---------------------------------------------------------------------------
// Snapping

TEST_F(Picking, SnapToPointsAndMidpointsStrictlyWithinTheTolerance)
{
    ASSERT_DOUBLE_EQ(view.GetPickTolerance(), 10.0);
    Add(110, 100, 400, 400);
    CPoint3d p;
    CursorAt(100, 100);  // exactly 10 from the end: no point snap
    // Only the point snap, code 1, is ruled out here; at this distance another kind of snap may
    // still answer.
    EXPECT_NE(doc.SnapPoint(V(), &p), 1);
    CursorAt(101, 100);
    EXPECT_EQ(doc.SnapPoint(V(), &p), 1);
    ExpectPoint(p, 110, 100, 0);
    ExpectPoint(view.m_RubberEnd, 110, 100, 0);
    // SnapPoint2 answers 0 when it has snapped and 1 when it only returns the cursor's point.
    EXPECT_EQ(doc.SnapPoint2(V(), &p), 0);
    ExpectPoint(p, 110, 100, 0);

    // The midpoint (255, 250) of the nearest line, with another line close by.
    Add(262, 0, 262, 600);
    // About 4.2 from the midpoint, while the vertical line is 10 away.
    CursorAt(252, 253);
    EXPECT_EQ(doc.SnapPoint(V(), &p), 3);
    ExpectPoint(p, 255, 250, 0);
}

TEST_F(Picking, SnapWithoutFiguresOrFarFromThem)
{
    CPoint3d p;
    CursorAt(321, 123);
    EXPECT_EQ(doc.SnapPoint(V(), &p), 0);
    ExpectPoint(p, 321, 123, 0);
    EXPECT_EQ(doc.SnapPoint2(V(), &p), 1);
    ExpectPoint(p, 321, 123, 0);
    Add(0, 500, 50, 500);
    // With a figure present but out of reach the code is 7 instead of 0, yet the point is still
    // the cursor's own.
    EXPECT_EQ(doc.SnapPoint(V(), &p), 7);
    ExpectPoint(p, 321, 123, 0);
    // Hovering the world system without a rubber line.
    doc.m_ShowLocalCS = 1;
    CursorAt(500, 3);
    EXPECT_EQ(doc.SnapPoint(V(), &p), 6);
    // The point is not pulled onto the axis: y stays 3.
    ExpectPoint(p, 500, 3, 0);
}

TEST_F(Picking, SnapAlongTheRubberLineAndTracking)
{
    SegmentFigure* wall = Add(300, 0, 300, 600);
    const CPoint3d anchor(100, 100, 0);
    view.StartRubberLine(&anchor);
    doc.m_PickPoint = CPoint3d(300, 250, 0);
    CursorAt(302, 250);
    CPoint3d p;
    CFigure* f = nullptr;
    EXPECT_EQ(doc.SnapPoint(V(), &p, &f), 7);
    EXPECT_EQ(f, wall);
    // The ray from (100, 100) through (302, 250) meets x = 300 here.
    ExpectPoint(p, 300, 100 + 150.0 * 200.0 / 202.0, 0, 1e-9);
    view.EndRubberLine();

    // A tracking line near the cursor: the foot of the perpendicular, z 0.
    doc.DeleteFigure(wall);
    view.m_TrackLines.push_back(LINE_2P(CPoint3d(0, 0, 0), CPoint3d(600, 600, 0)));
    CursorAt(404, 400);
    EXPECT_EQ(doc.SnapPoint(V(), &p), 4);
    // The line is y = x, so both coordinates become the mean of 404 and 400, about 2.8 from the
    // cursor.
    ExpectPoint(p, 402, 402, 0);
    EXPECT_EQ(doc.SnapPoint2(V(), &p), 0);
    ExpectPoint(p, 402, 402, 0);
}

}  // namespace

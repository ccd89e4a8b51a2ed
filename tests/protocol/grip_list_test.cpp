// The document's grip list on a top view in which the client pixel (x, y) is
// the world point (x, 600 - y, 0): presses reach the first grip under the
// cursor, the drag follows scripted cursor moves until the release, and
// releases make the grips re-read their figures' points.
#include "protocol_scene.h"

#include "platform/messages.h"
#include "support/message_capture.h"
#include "view3d/core/grip.h"

#include <gtest/gtest.h>

#include <deque>

using namespace protocoltest;

namespace {

// A view whose nested message loop is a script: each entry moves the cursor
// to a client position and is a mouse move, the empty script a release.
class DragView : public PickView {
public:
    std::deque<std::pair<int, int>> moves;
    int tracked = 0;
    bool TrackInput(UINT, int&, int& x, int& y) override
    {
        ++tracked;
        if (moves.empty()) return true;
        x = m_DownPos[0] = moves.front().first;
        y = m_DownPos[1] = moves.front().second;
        moves.pop_front();
        return false;
    }
};

int g_Moves = 0;
int g_EndCalls = 0;
BYTE g_Answer = 1;
BYTE CountMove(CSelectPrim&, const CPoint3d&, double)
{
    ++g_Moves;
    return g_Answer;
}
int EndDrag(CSelectPrim&)
{
    ++g_EndCalls;
    return 42;
}

class GripList : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallProjection();
        hooks.Attach(&view);
        SetInteractionHooks(&hooks);
        SetStatusReady(true);
        doc.AddLayerByName("0");
        g_Moves = g_EndCalls = 0;
        g_Answer = 1;
    }
    void TearDown() override
    {
        SetStatusReady(false);
        SetInteractionHooks(nullptr);
        SetViewProjectionHooks(ViewProjectionHooks());
    }
    CView3d* V() { return AsView(&view); }
    // Client position of the world point (x, y).
    static int Cx(double x) { return static_cast<int>(x); }
    static int Cy(double y) { return static_cast<int>(600 - y); }

    MessageCapture capture;
    DragView view;
    RecordingInteraction hooks;
    CVexoDoc doc;
};

TEST_F(GripList, PressDragsTheFirstGripUnderTheCursor)
{
    auto* first = new CGrip(CPoint3d(100, 100, 0));
    auto* second = new CGrip(CPoint3d(102, 100, 0));  // also under the cursor, later in the list
    auto* far = new CGrip(CPoint3d(400, 400, 0));
    first->SetTarget(&CountMove, CSelectPrim(), nullptr, 0, &EndDrag);
    doc.AddGrip(first);
    doc.AddGrip(second);
    doc.AddGrip(far);
    ASSERT_EQ(doc.GetGripCount(), 3);

    EXPECT_TRUE(doc.HitGrip(V(), 0, Cx(101), Cy(101)));
    EXPECT_FALSE(doc.HitGrip(V(), 0, Cx(250), Cy(250)));

    // A miss takes nothing and runs no drag.
    EXPECT_FALSE(doc.TryGrips(V(), 0, Cx(250), Cy(250)));
    EXPECT_EQ(view.tracked, 0);

    view.moves = {{Cx(130), Cy(100)}, {Cx(150), Cy(120)}};
    EXPECT_TRUE(doc.TryGrips(V(), 0, Cx(101), Cy(101)));
    EXPECT_EQ(g_Moves, 2);
    EXPECT_EQ(g_EndCalls, 1);
    EXPECT_NEAR(first->m_Point.x, 150, 1e-9);
    EXPECT_NEAR(first->m_Point.y, 120, 1e-9);
    for (const CPoint3d& c : first->m_Corners) EXPECT_NEAR(c.DistanceTo(CPoint3d(150, 120, 0)), 0, 1e-9);
    EXPECT_NEAR(second->m_Point.x, 102, 1e-12);
    EXPECT_EQ(view.redraws, 2);  // one per step
}

TEST_F(GripList, MoveCallbackAnsweringZeroEndsTheDragAfterOneStep)
{
    auto* g = new CGrip(CPoint3d(100, 100, 0));
    g->SetTarget(&CountMove, CSelectPrim(), nullptr, 0, nullptr);
    doc.AddGrip(g);
    g_Answer = 0;
    view.moves = {{Cx(110), Cy(100)}, {Cx(200), Cy(100)}};
    EXPECT_TRUE(doc.TryGrips(V(), 0, Cx(100), Cy(100)));
    EXPECT_EQ(g_Moves, 1);
    EXPECT_NEAR(g->m_Point.x, 110, 1e-9);
    EXPECT_EQ(view.moves.size(), 1u);
}

TEST_F(GripList, ReleaseMakesGripsReadTheirFiguresPoints)
{
    auto* seg = new SegmentFigure(CPoint3d(10, 20, 0), CPoint3d(300, 40, 5));
    ASSERT_EQ(doc.AddFigure(seg), 0);
    CSelectPrim prim;
    prim.SetFigure(seg);
    prim.Kind = SegmentFigure::kKindKnot;
    prim.Index = 1;
    auto* g = new CGrip(CPoint3d(0, 0, 0));
    g->SetTarget(nullptr, prim, nullptr, 1, nullptr);
    auto* loose = new CGrip(CPoint3d(7, 8, 9));  // no primitive: stays put
    doc.AddGrip(g);
    doc.AddGrip(loose);

    // The figure's end moved while the grip was dragged elsewhere.
    seg->B = CPoint3d(310, 50, 5);
    doc.DeliverButtonUp(V(), 0, 0, 0);
    EXPECT_NEAR(g->m_Point.DistanceTo(CPoint3d(310, 50, 5)), 0, 1e-12);
    for (const CPoint3d& c : g->m_Corners) EXPECT_NEAR(c.DistanceTo(CPoint3d(310, 50, 5)), 0, 1e-12);
    EXPECT_NEAR(loose->m_Point.DistanceTo(CPoint3d(7, 8, 9)), 0, 1e-12);
    EXPECT_EQ(hooks.gripsUpdated, 1);
}

TEST_F(GripList, ClearedWithTheDocumentsContents)
{
    doc.AddGrip(new CGrip(CPoint3d(1, 2, 3)));
    doc.AddGrip(nullptr);
    EXPECT_EQ(doc.GetGripCount(), 1);
    doc.DeleteContents();
    EXPECT_EQ(doc.GetGripCount(), 0);
    EXPECT_FALSE(doc.TryGrips(V(), 0, Cx(1), Cy(2)));
}

}  // namespace

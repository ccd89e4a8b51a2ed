// Border edges: order, point counts, IDs, pipes, trimmed surfaces and picks.
#include "surface_test_util.h"
#include "support/message_capture.h"

#include "geometry/selectprim.h"
#include "geometry/viewbridge.h"

TEST(SurfaceEdges, FreshGridBuildsFourBorderEdgesOnDemand)
{
    CSurface s;
    MakeGrid(s, 4, 3, [](int i, int j) { return CPoint3d(i * 10.0, j * 5.0, 0.2 * i * i); });
    ASSERT_NE(s.GetEdge(0), nullptr);
    ASSERT_EQ(s.GetEdgeCount(), 4);
    struct Want {
        int points;
        double s0, t0;  // grid coordinates of the first point
    };
    // The order is first line, last line, first column, last column. Lines have m_np = 4 points
    // and run along s, columns have m_nl = 3 and run along t. The last column starts at s = 4.
    const Want want[] = {{4, 1, 1}, {4, 1, 3}, {3, 1, 1}, {3, 4, 1}};
    for (int e = 0; e < 4; ++e) {
        SCOPED_TRACE(e);
        const CTrimLine* edge = s.GetEdge(e);
        EXPECT_EQ(edge->ID, e);
        ASSERT_EQ(edge->GetCount(), want[e].points);
        EXPECT_EQ(edge->GetNode(0)->s, want[e].s0);
        EXPECT_EQ(edge->GetNode(0)->t, want[e].t0);
        // Points lie on the surface's nodes; tangents are unit vectors and
        // the arc-length parameter starts at 0 and grows.
        for (int k = 0; k < edge->GetCount(); ++k) {
            const CTrimPoint* p = edge->GetNode(k);
            CPoint3d q;
            ASSERT_EQ(s.Evaluate(p->s, p->t, q, 1), 0);
            EXPECT_TRUE(NearPoint(q, CPoint3d(p->x, p->y, p->z)));
            EXPECT_NEAR(CPoint3d(p->tx, p->ty, p->tz).Length(), 1.0, 1e-9);
            if (k) {
                EXPECT_GT(p->p, edge->GetNode(k - 1)->p);
            }
        }
        EXPECT_EQ(edge->GetNode(0)->p, 0.0);
    }
    // The last column runs along t.
    EXPECT_TRUE(NearPoint(CPoint3d(s.GetEdge(3)->GetNode(0)->tx, s.GetEdge(3)->GetNode(0)->ty, 0), CPoint3d(0, 1, 0), 1e-6));
    EXPECT_EQ(s.FindEdgeById(2), s.GetEdge(2));
    EXPECT_EQ(s.FindEdgeById(9), nullptr);

    s.ClearEdges();
    ASSERT_EQ(s.BuildEdges(), 0);
    // IDs go on counting after the edges are cleared, so the new ones get 4 to 7. An ID kept from
    // before the rebuild finds no edge instead of a wrong one, and it must not be used as an
    // index.
    for (int e = 0; e < 4; ++e) EXPECT_EQ(s.GetEdge(e)->ID, 4 + e);
}

TEST(SurfaceEdges, PipesAndTrimmedSurfaces)
{
    CSurface pipe;
    MakeFlatGrid(pipe, 3, 3);
    pipe.m_Type = SURFACE_PIPE;
    pipe.BuildEdges();
    EXPECT_EQ(pipe.GetEdgeCount(), 2);

    CSurface trimmed;
    MakeFlatGrid(trimmed, 3, 3);
    trimmed.m_Cutout.push_back(new CTrimLine(2));
    // A surface with a cutout does not get the four grid borders on demand, so asking for an edge
    // returns null and the count stays 0.
    EXPECT_EQ(trimmed.GetEdge(0), nullptr);
    EXPECT_EQ(trimmed.GetEdgeCount(), 0);
}

TEST(SurfaceEdges, AddAndRemoveReportBadArguments)
{
    MessageCapture msg;
    CSurface s;
    MakeFlatGrid(s, 2, 2);
    EXPECT_EQ(s.AddEdge(nullptr), 1);
    EXPECT_TRUE(msg.Saw("BAD edge to add!\n=NULL"));
    EXPECT_EQ(s.RemoveEdge(0), 1);
    EXPECT_TRUE(msg.Saw("Bad Index!"));
    s.BuildEdges();
    EXPECT_EQ(s.RemoveEdge(1), 0);
    EXPECT_EQ(s.GetEdgeCount(), 3);
    // Removal closes the gap but does not renumber: the edge now at index 1 still has ID 2.
    EXPECT_EQ(s.GetEdge(1)->ID, 2);
}

TEST(SurfaceEdges, StraightEdgePickIgnoresCurvedEdges)
{
    CSurface s;
    // Curved first and last lines (three points), straight columns.
    MakeGrid(s, 3, 2, [](int i, int j) { return CPoint3d(i * 10.0, j * 10.0, i == 1 ? 2.0 : 0.0); });
    s.BuildEdges();
    int id = -1;
    // Nearest to the first line's middle, yet only the columns qualify.
    const double d = s.PickStraightEdge(CPoint3d(9, 0, 2), id);
    EXPECT_EQ(id, 2);
    EXPECT_NEAR(d, std::hypot(9.0, 2.0), 1e-9);

    int edgeId = -1, index = -1;
    EXPECT_NEAR(s.PickEdgePoint(CPoint3d(10, 0.5, 2), edgeId, index), 0.5, 1e-9);
    EXPECT_EQ(edgeId, 0);
    EXPECT_EQ(index, 1);
}

namespace {

// A view that looks down the z axis: window position = (x, y).
class PlanViewHooks {
public:
    PlanViewHooks() : m_Saved(GetViewProjectionHooks())
    {
        ViewProjectionHooks hooks;
        hooks.project = [](const CView3d*, const CPoint3d& p, CPoint3d& out) { out = CPoint3d(p.x, p.y, 0); };
        SetViewProjectionHooks(hooks);
    }
    // The hooks are shared by the whole program, so the saved ones are put back when the test
    // leaves its scope, even after a failed ASSERT.
    ~PlanViewHooks() { SetViewProjectionHooks(m_Saved); }

private:
    ViewProjectionHooks m_Saved;
};

// The pointer is merely non-null and must not be read through. It works because the projection
// installed by PlanViewHooks ignores its view argument, so that object has to be alive first.
const CView3d* FakeView() { return reinterpret_cast<const CView3d*>(&FakeView); }

}  // namespace

TEST(SurfaceEdges, PicksInAView)
{
    PlanViewHooks plan;
    CSurface s;
    MakeGrid(s, 3, 2, [](int i, int j) { return CPoint3d(i * 10.0, j * 10.0, i == 1 ? 2.0 : 0.0); });
    CSelectPrim prim;
    const double at[2] = {19, 9};
    EXPECT_NEAR(s.PickNodeInView(at, FakeView(), prim), std::sqrt(2.0), 1e-9);
    EXPECT_EQ(prim.SubIndex, 5);
    EXPECT_EQ(prim.Kind, 0);
    CPoint3d p;
    ASSERT_EQ(s.GetPrimPoint(prim, p), 0);
    EXPECT_TRUE(NearPoint(p, CPoint3d(20, 10, 0)));

    // End points only: the middle of the first line is not offered.
    EXPECT_NEAR(s.PickEdgePointInView(CPoint3d(10, 0.5, 0), FakeView(), prim), std::hypot(10.0, 0.5), 1e-9);
    EXPECT_EQ(prim.Kind, 2);
    ASSERT_EQ(s.GetPrimPoint(prim, p), 0);
    // Both ends of the first line are equally far from the pick, so either may win. Their shared y
    // is checked and x is left open.
    EXPECT_EQ(p.y, 0.0);

    int id = -1;
    EXPECT_NEAR(s.PickStraightEdgeInView(CPoint3d(18, 5, 0), FakeView(), id), 2.0, 1e-9);
    EXPECT_EQ(id, 3);
    double dist = 0;
    // Curved edges count here, unlike in the straight pick. Seen from above, the last line lies at
    // y = 10, 1 away, while the nearest column is 7 away.
    EXPECT_EQ(s.NearestEdge(CPoint3d(7, 9, 0), FakeView(), dist), 1);
    EXPECT_NEAR(dist, 1.0, 1e-9);

    prim.Kind = 2;
    prim.Index = 77;
    EXPECT_EQ(s.GetPrimPoint(prim, p), 1);
    CSurface empty;
    // An empty surface has no node to offer, and the distance 1e15 stands for nothing found.
    EXPECT_EQ(empty.PickNodeInView(at, FakeView(), prim), 1e15);
}

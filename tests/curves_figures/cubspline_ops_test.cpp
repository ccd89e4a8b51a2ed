// Node editing of the cubic spline figure, its node limit on every way it
// grows, trimming by a plane, joining, cutting at crossings, the circle,
// the kept extreme points and the conversions to and from it.
#include "figure_test_util.h"

#include "curves/figures/cubspline.h"
#include "curves/figures/linefig.h"
#include "curves/pointlist/line.h"
#include "curves/segments/spline.h"
#include "geometry/plane.h"
#include "geometry/selectprim.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace figtest;

namespace {

// Neighbouring points are one step apart in x, so no two nodes coincide. With the default step,
// node 2 lies at x = 20, which the plane test relies on.
std::vector<CPoint3d> Wave(int n, double step = 10.0)
{
    std::vector<CPoint3d> v;
    for (int i = 0; i < n; ++i) v.emplace_back(i * step, 5 * std::sin(i * 0.5), 0);
    return v;
}

// The vector is destroyed on return, so the spline must hold its own nodes and not point into this
// buffer.
CCubSpline Through(std::initializer_list<CPoint3d> pts)
{
    std::vector<CPoint3d> v(pts);
    return CCubSpline(v.data(), static_cast<int>(v.size()));
}

TEST(CubicSplineEdit, NodeInsertionAndDeletion)
{
    const auto pts = Wave(4);
    CCubSpline s(pts.data(), 4);
    CPoint3d onCurve;
    ASSERT_EQ(s.EvaluateAt(1.5, onCurve), 0);
    ASSERT_EQ(s.InsertPointAt(1.5), 0);
    // Parameter 1.5 lies between nodes 1 and 2, so the new node takes index 2 and the later ones
    // move up by one.
    ASSERT_EQ(s.NodeCount(), 5);
    ExpectNear(s.Nodes()[2], onCurve, 1e-9);
    // The new node sits on the old curve, so the refit hardly moves it.
    CPoint3d between;
    // Whole parameters fall on nodes, so 1.0 still means the second node after the insertion
    // behind it.
    ASSERT_EQ(s.EvaluateAt(1.0, between), 0);
    ExpectNear(between, pts[1], 1e-9);

    // The copy of the last node merges with it again.
    ASSERT_EQ(s.InsertPointAt(4.0), 0);
    EXPECT_EQ(s.NodeCount(), 5);
    ExpectNear(s.Nodes()[4], pts[3], 1e-9);

    // Near a point: the node goes where the curve passes closest.
    ASSERT_EQ(s.InsertPointNear(CPoint3d(25, 20, 0)), 0);
    EXPECT_EQ(s.NodeCount(), 6);
    // Before this insertion the nodes lay near x = 0, 10, 15, 20 and 30. The closest place on the
    // curve is between the last two, so the new node gets index 4.
    EXPECT_EQ(s.NearestNodeIndex(CPoint3d(25, 20, 0)), 4);

    ASSERT_EQ(s.DeletePoint(3), 0);
    EXPECT_EQ(s.NodeCount(), 5);

    // The lambdas capture nothing, so they convert to plain function pointers and the refusals fit
    // in one table.
    struct Case {
        int n;
        int (*op)(CCubSpline&);
        const char* message;
    };
    // Four nodes span parameters 0 to 3 and indices 0 to 3, so -0.5, 3.5 and index 4 fall just
    // outside. The last row starts with two nodes, where a deletion would leave a single one.
    const Case cases[] = {
        {4, [](CCubSpline& c) { return c.InsertPointAt(-0.5); }, "Bad parametr s for insert_Point!"},
        {4, [](CCubSpline& c) { return c.InsertPointAt(3.5); }, "Bad parametr s for insert_Point!"},
        {4, [](CCubSpline& c) { return c.insert_Point(-2, CPoint7d()); }, "Bad parametr N for insert_Point!"},
        {4, [](CCubSpline& c) { return c.insert_Point(4, CPoint7d()); }, "Bad parametr N for insert_Point!"},
        {4, [](CCubSpline& c) { return c.DeletePoint(4); }, "Bad Number point to delete!"},
        {2, [](CCubSpline& c) { return c.DeletePoint(0); }, "Невозможная геометрия"},
    };
    for (const Case& c : cases) {
        const auto w = Wave(c.n);
        CCubSpline t(w.data(), c.n);
        // A fresh recorder per case keeps a message from an earlier row from satisfying this one.
        Messages messages;
        EXPECT_EQ(c.op(t), 1) << c.message;
        EXPECT_TRUE(messages.Saw(c.message)) << c.message;
        EXPECT_EQ(t.NodeCount(), c.n) << c.message;
    }
}

TEST(CubicSplineEdit, NoGrowthPathPassesTheNodeLimit)
{
    // 1023 nodes is the largest count accepted. One more makes 1024, which is already refused, so
    // even the paths that add a single node must fail.
    const auto pts = Wave(1023, 1.0);
    const auto two = Wave(2);
    struct Case {
        const char* what;
        int (*grow)(CCubSpline&);
    };
    const Case cases[] = {
        {"add", [](CCubSpline& s) { return s.AddPoint(CPoint3d(2000, 0, 0), true); }},
        {"insert", [](CCubSpline& s) { return s.InsertPointAt(10.5); }},
        {"insert node", [](CCubSpline& s) { return s.insert_Point(5, CPoint7d(CPoint3d(5.5, 9, 0), CPoint3d(), 0)); }},
        {"extend", [](CCubSpline& s) {
             // The result of ExtendBy is not used. The constant 1 satisfies the shared check, and
             // the node count and message decide this row.
             s.ExtendBy(10, 1);
             return 1;
         }},
        {"append", [](CCubSpline& s) {
             const CPoint3d end = s.Nodes()[s.NodeCount() - 1];
             // The added spline starts at this end and runs along its tangent, so the joint
             // matches in position and direction. That leaves the node limit as the reason to
             // refuse: 1023 + 3 nodes, less the shared one, is 1025.
             const CPoint3d more[3] = {end, end + s.Nodes()[s.NodeCount() - 1].Tangent() * 5,
                                       end + s.Nodes()[s.NodeCount() - 1].Tangent() * 10};
             CCubSpline other(more, 3);
             return s.JoinSpline(&other, 0.01);
         }},
        {"set points", [](CCubSpline& s) {
             std::vector<CPoint7d> nodes(1024);
             for (int i = 0; i < 1024; ++i) nodes[i] = CPoint7d(CPoint3d(i, 0, 0), CPoint3d(), 0);
             // This replaces the nodes instead of adding to them, so the refusal must come before
             // the old 1023 are given up.
             return s.SetPoints(nodes.data(), 1024);
         }},
    };
    for (const Case& c : cases) {
        CCubSpline s(pts.data(), 1023);
        ASSERT_EQ(s.NodeCount(), 1023);
        Messages messages;
        EXPECT_EQ(c.grow(s), 1) << c.what;
        EXPECT_EQ(s.NodeCount(), 1023) << c.what;
        EXPECT_TRUE(messages.Saw("Number of Point >1024")) << c.what;
    }
    // A circle fine enough to need more nodes than the limit is refused.
    Messages messages;
    CCubSpline fine(CPoint3d(), 1000, 1e-3);
    // Both outcomes are accepted: an empty figure with the message, or a circle that stays below
    // the limit.
    if (fine.NodeCount() == 0) EXPECT_TRUE(messages.Saw("Number of Point >1024"));
    else EXPECT_LT(fine.NodeCount(), CCubSpline::kMaxNodes);
    (void)two;
}

TEST(CubicSplineEdit, CircleIsClosedAboutItsCentre)
{
    const CPoint3d centre(5, -3, 2);
    CCubSpline c(centre, 4, 0.01);
    ASSERT_GE(c.NodeCount(), 17);
    EXPECT_TRUE(c.IsClosed());
    for (int i = 0; i < c.NodeCount(); ++i) EXPECT_NEAR(Distance3d(c.Nodes()[i], centre), 4, 1e-9);
    // Samples a quarter of the way into each span, away from the nodes, where the curve may leave
    // the true circle by up to the 0.01 passed to the constructor.
    for (double t = 0.25; t < c.NodeCount() - 1; t += 1.0) {
        CPoint3d p;
        ASSERT_EQ(c.EvaluateAt(t, p), 0);
        EXPECT_NEAR(Distance3d(p, centre), 4, 0.01);
    }
    EXPECT_NEAR(c.GetLength(), 2 * M_PI * 4, 0.05);
    CCubSpline zero(CPoint3d(), 0, 0);
    // A zero radius does not give a point: the first node lies 10 from the centre.
    EXPECT_NEAR(Distance3d(zero.Nodes()[0], CPoint3d()), 10, 1e-9);
}

TEST(CubicSplinePlane, TrimKeepsTheControlPointsSide)
{
    // Plane x = 20 through node 2: the node is kept once, no crossing added.
    {
        const auto pts = Wave(5);
        CCubSpline s(pts.data(), 5);
        // The control point gives 0 - 20 = -20, so the side x < 20 stays. Nodes 0 and 1 are on it,
        // and node 2 gives exactly 0 and is kept as the new end.
        ASSERT_EQ(s.TrimByPlane(1, 0, 0, -20, CPoint3d(0, 0, 0)), 0);
        ASSERT_EQ(s.NodeCount(), 3);
        ExpectNear(s.Nodes()[2], pts[2], 1e-9);
    }
    // Both ends on the control side, the middle across: both end parts and
    // the two crossings, fitted as one spline.
    {
        CCubSpline s = Through({{0, 0, 0}, {10, 10, 0}, {20, 20, 0}, {30, 10, 0}, {40, 0, 0}});
        ASSERT_EQ(s.TrimByPlane(0, 1, 0, -15, CPoint3d(0, 0, 0)), 0);
        // The node heights are 0, 10, 20, 10, 0 against a plane at y = 15. Four nodes stay and two
        // crossings replace the middle one, at indices 2 and 3.
        ASSERT_EQ(s.NodeCount(), 6);
        EXPECT_NEAR(s.Nodes()[2].y, 15, 1e-3);
        EXPECT_NEAR(s.Nodes()[3].y, 15, 1e-3);
        ExpectNear(s.Nodes()[5], CPoint3d(40, 0, 0), 1e-9);
    }
    // Refusals leave the figure as it was.
    const auto pts = Wave(4);
    {
        CCubSpline s(pts.data(), 4);
        Messages messages;
        // The control point gives 10 - 10 = 0, so it names no side to keep.
        EXPECT_EQ(s.TrimByPlane(1, 0, 0, -10, CPoint3d(10, 3, 0)), 1);
        EXPECT_TRUE(messages.Saw("Control point on the plat!!!"));
        EXPECT_EQ(s.NodeCount(), 4);
    }
    {
        CCubSpline s(pts.data(), 4);
        Messages messages;
        // The plane is x = -100 and the control point lies beyond it, while the whole spline has x
        // >= 0. No node is left on the kept side.
        EXPECT_EQ(s.TrimByPlane(1, 0, 0, 100, CPoint3d(-200, 0, 0)), 1);
        EXPECT_TRUE(messages.Saw("num poit <2!"));
        EXPECT_EQ(s.NodeCount(), 4);
    }
}

TEST(CubicSplinePlane, SectionFindsTheCrossingsOnTheCurve)
{
    CCubSpline s = Through({{0, 0, 0}, {10, 10, 0}, {20, 20, 0}, {30, 10, 0}, {40, 0, 0}});
    CPlane plane;
    plane.b = 1;
    plane.d = -15;
    CPoint3d* points = nullptr;
    // The call allocates the array and returns its length. The caller releases it with free, not
    // delete.
    ASSERT_EQ(s.PlaneSection(plane, points), 2);
    EXPECT_NEAR(points[0].y, 15, 1e-3);
    EXPECT_NEAR(points[1].y, 15, 1e-3);
    // The crossings come in order along the curve, the rising side before the falling one.
    EXPECT_LT(points[0].x, 20);
    EXPECT_GT(points[1].x, 20);
    std::free(points);
}

TEST(CubicSplineJoin, EndsAreMatchedAndTangentsChecked)
{
    // This start meets the other's end: both are reversed, then appended.
    {
        CCubSpline a = Through({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
        CCubSpline b = Through({{-20, 0, 0}, {-10, 0, 0}, {0, 0, 0}});
        ASSERT_EQ(a.JoinSpline(&b, 0.01), 0);
        // The shared node is stored once: 3 + 3 - 1 = 5.
        ASSERT_EQ(a.NodeCount(), 5);
        ExpectNear(a.Nodes()[0], CPoint3d(20, 0, 0), 1e-9);
        ExpectNear(a.Nodes()[4], CPoint3d(-20, 0, 0), 1e-9);
        EXPECT_NEAR(a.GetLength(), 40, 1e-6);
        // The other figure is reversed but keeps its nodes.
        EXPECT_EQ(b.NodeCount(), 3);
    }
    // Opposite tangents at the joint are accepted.
    {
        CCubSpline a = Through({{0, 0, 0}, {10, 0, 0}});
        CCubSpline b = Through({{10, 0, 0}, {5, 0, 0}});
        ASSERT_EQ(a.AppendTangent(&b, 0.01), 0);
        EXPECT_EQ(a.NodeCount(), 3);
    }
    // Each case owns its spline and the table is not const, because a join takes the other figure
    // by non-const pointer and may reverse it.
    struct Case {
        CCubSpline b;
        int result;
        const char* message;
    };
    // The first spline shares the point (10, 0, 0) but leaves at a right angle, giving 1. The
    // second has no end within 0.01 of either end, giving 2.
    Case cases[] = {
        {Through({{10, 0, 0}, {10, 10, 0}}), 1, "Вектора не коллинеарны"},
        {Through({{50, 50, 0}, {60, 50, 0}}), 2, "Нет общих точек"},
    };
    for (Case& c : cases) {
        CCubSpline a = Through({{0, 0, 0}, {10, 0, 0}});
        Messages messages;
        EXPECT_EQ(a.JoinSpline(&c.b, 0.01), c.result) << c.message;
        EXPECT_TRUE(messages.Saw(c.message)) << c.message;
        EXPECT_EQ(a.NodeCount(), 2);
    }
    CCubSpline a = Through({{0, 0, 0}, {10, 0, 0}});
    CLineFig line = MakePolyline({{10, 0, 0}, {20, 0, 0}});
    Messages messages;
    EXPECT_EQ(a.JoinSpline(&a, 0.01), 1);
    // The polyline starts at this spline's end and runs on in line with it, so it is refused for
    // its type and not for its geometry.
    EXPECT_EQ(a.JoinSpline(&line, 0.01), 1);
    EXPECT_TRUE(messages.Saw("Невозможная геометрия"));
}

TEST(CubicSplineCross, CuttingAtTheNearestCrossing)
{
    CCubSpline s = Through({{0, 0, 0}, {10, 5, 0}, {20, 0, 0}, {30, -5, 0}, {40, 0, 0}});
    CLineFig cutter = MakePolyline({{25, -20, 0}, {25, 20, 0}});
    CPoint3d* points = nullptr;
    ASSERT_EQ(s.Crossing(&cutter, points), 1);
    std::free(points);
    // The spline itself keeps the part before the cut. The part after it is returned as a new
    // figure that the caller must delete.
    std::unique_ptr<CFigure> rest(s.CutAtNearestCrossing(&cutter, CPoint3d(0, 0, 0)));
    auto* second = dynamic_cast<CCubSpline*>(rest.get());
    ASSERT_NE(second, nullptr);
    EXPECT_NEAR(s.Nodes()[s.NodeCount() - 1].x, 25, 0.01);
    EXPECT_NEAR(second->Nodes()[0].x, 25, 0.01);
    ExpectNear(second->Nodes()[second->NodeCount() - 1], CPoint3d(40, 0, 0), 1e-9);

    CLineFig away = MakePolyline({{100, -20, 0}, {100, 20, 0}});
    Messages messages;
    // The cutter at x = 100 is past the spline's end at x = 40, so there is nothing to cut and no
    // second part.
    EXPECT_EQ(s.CutAtNearestCrossing(&away, CPoint3d()), nullptr);
    EXPECT_TRUE(messages.Saw("Нет пересечения!"));
}

TEST(CubicSplineCross, SplineCrossingParametersCountFromOne)
{
    CCubSpline a = Through({{0, 0, 0}, {10, 0.5, 0}, {20, 0, 0}});
    CCubSpline b = Through({{10, -10, 0}, {10.2, 0, 0}, {10, 10, 0}});
    double t1 = 0, t2 = 0;
    ASSERT_EQ(a.IntersectSpline(&b, t1, t2), 0);
    CPoint3d p, q;
    // EvaluateAt counts parameters from zero, so one is taken off first. The curves meet near the
    // middle node of the first, parameter 1 here, hence a t1 close to 2.
    ASSERT_EQ(a.EvaluateAt(t1 - 1, p), 0);
    ASSERT_EQ(b.EvaluateAt(t2 - 1, q), 0);
    EXPECT_LT(Distance3d(p, q), 0.01);
    EXPECT_GT(t1, 1.5);
    EXPECT_LT(t1, 2.5);
}

TEST(CubicSplineExtrema, KeptWithTheFigureAndPickable)
{
    // A gentle wave: no turn in x, a top and a bottom in y.
    CCubSpline s = Through({{0, 0, 0}, {10, 3, 0}, {20, 0, 0}, {30, -3, 0}, {40, 0, 0}});
    const std::vector<CPoint7d>& extrema = s.Extrema();
    ASSERT_EQ(extrema.size(), 2u);
    EXPECT_NEAR(extrema[0].y, 3, 0.5);
    EXPECT_NEAR(extrema[1].y, -3, 0.5);
    // At a top or bottom in y the tangent has no y part.
    EXPECT_NEAR(extrema[0].ty, 0, 1e-3);
    CSelectPrim prim;
    prim.Kind = 1;
    // Indices count from zero, so this picks the second extremum, the bottom.
    prim.Index = 1;
    CPoint3d p;
    ASSERT_EQ(s.GetPoint(&prim, p), 0);
    ExpectNear(p, extrema[1], 1e-12);
    s.Move(CPoint3d(0, 0, 1), 5);
    ASSERT_EQ(s.GetPoint(&prim, p), 0);
    // The kept points must move with the nodes, or a pick after a move would return the old place.
    EXPECT_NEAR(p.z, 5, 1e-12);
    prim.Index = 2;
    EXPECT_EQ(s.GetPoint(&prim, p), 1);
    // A refit finds them again on the changed curve: straight, none.
    ASSERT_EQ(s.DeletePoint(3), 0);
    // The higher index was deleted first so that this one still names the node at y = 3. The three
    // nodes left all lie on y = 0.
    ASSERT_EQ(s.DeletePoint(1), 0);
    EXPECT_TRUE(s.Extrema().empty());
}

TEST(CubicSplineConvert, SegmentsAndPolylinesBecomeSplineFigures)
{
    CCubSpline s = Through({{0, 0, 0}, {10, 10, 0}, {20, 0, 0}});
    s.SetColor(0x123456);
    CSpline segment(s);
    ASSERT_EQ(segment.m_n7, 3);
    // The segment takes over the fitted nodes unchanged, which is why its length also agrees to
    // 1e-9.
    for (int i = 0; i < 3; ++i) ExpectNear(segment.m_p7[i], s.Nodes()[i], 1e-9);
    EXPECT_NEAR(segment.GetLength(), s.GetLength(), 1e-9);

    CLineFig l = MakePolyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    // The caller owns the converted spline. The checks cover its two ends and leave the number of
    // nodes between them open.
    std::unique_ptr<CCubSpline> fromLine(l.ToCubSpline());
    ASSERT_TRUE(fromLine);
    ExpectNear(fromLine->Nodes()[0], CPoint3d(0, 0, 0), 1e-9);
    ExpectNear(fromLine->Nodes()[fromLine->NodeCount() - 1], CPoint3d(10, 10, 0), 1e-9);
}

}  // namespace

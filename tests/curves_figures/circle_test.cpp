// The circle figure and the plane circle record: sampling counts, the line
// and circle crossing tables, tangent points, the tangent constructions, the
// stored record and the DXF CIRCLE entity against fixtures written from
// their layouts.
#include "figure_test_util.h"
#include "../document/doc_fixture.h"

#include "curves/figures/circle3d.h"
#include "document/radiusdata.h"
#include "document/vexodoc.h"
#include "geometry/geomfunc.h"
#include "geometry/line2p.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace figtest;

namespace {

CIRCLE_2D Rec(double x, double y, double r)
{
    CIRCLE_2D c;
    InitCircleRecord(c, CPoint3d(x, y, 0), r);
    return c;
}

TEST(CircleFigure, SampleCountsFollowTheChordTolerance)
{
    struct Case {
        double r, tol;
        int n;
    } cases[] = {
        {1000, 0.01, 703}, {1000, 0.001, 1000}, {1, 0.01, 33}, {1, 5.0, 33}, {1000, 0.0001, 703},  // below 0.0003: 0.02
    };
    std::vector<CPoint3d> buf(CCircle3D::kMaxSamples);
    for (const Case& c : cases) {
        CCircle3D circle(CPoint3d(5, -5, 2), c.r);
        const int n = circle.SamplePoints(c.tol, buf.data());
        if (c.tol == 0.0001) {
            EXPECT_EQ(n, circle.SamplePoints(0.02, buf.data())) << "a tiny tolerance reads as 0.02";
            continue;
        }
        EXPECT_EQ(n, c.n) << c.r << " at " << c.tol;
        ExpectNear(buf[0], buf[n - 1]);
        ExpectNear(buf[0], CPoint3d(5 + c.r, -5, 2), 1e-9);
        for (int i = 0; i < n; ++i) EXPECT_NEAR(Distance3d(buf[i], CPoint3d(5, -5, 2)), c.r, 1e-9 * c.r);
    }
    CCircle3D empty(CPoint3d(), 0.0);
    EXPECT_EQ(empty.SamplePoints(0.01, buf.data()), 0);
    EXPECT_EQ(Rec(0, 0, 1000).SamplePoints(0.01, buf.data()), 703);

    // The approximation: a tolerance not below the radius uses half of it.
    CCircle3D small(CPoint3d(), 2.0);
    std::unique_ptr<CLine> line(small.Approximate(5.0));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->np(), 9);
    ExpectNear(*line->GetPoint(0), *line->GetPoint(8));
}

TEST(CircleFigure, CrossingsWithALine)
{
    const CIRCLE_2D c = Rec(10, 10, 5);
    struct Case {
        CPoint3d p1, p2;
        int n;
        CPoint3d o1, o2;
    } cases[] = {
        {{0, 10, 0}, {20, 10, 0}, 2, {5, 10, 0}, {15, 10, 0}},         // through the centre, in line order
        {{20, 10, 0}, {0, 10, 0}, 2, {15, 10, 0}, {5, 10, 0}},
        {{0, 15.0002, 0}, {20, 15.0002, 0}, 1, {10, 15.0002, 0}, {}},  // touching within 0.0003
        {{0, 15.001, 0}, {20, 15.001, 0}, 0, {}, {}},
        {{10, 0, 0}, {10, 0, 0}, 0, {}, {}},                            // no line
    };
    for (const Case& k : cases) {
        CPoint3d o1, o2;
        ASSERT_EQ(c.CrossLine(k.p1, k.p2, o1, o2), k.n);
        if (k.n >= 1) {
            ExpectNear(o1, k.o1, 1e-9);
        }
        if (k.n == 2) {
            ExpectNear(o2, k.o2, 1e-9);
        }
        CCircle3D fig(CPoint3d(10, 10, 7), 5.0);
        CPoint3d f1, f2;
        EXPECT_EQ(fig.CrossLine(k.p1, k.p2, f1, f2), k.n);
        if (k.n >= 1) {
            EXPECT_EQ(f1.z, 0.0);
        }
    }
    // The segment keeps only the crossings whose foot lies on it.
    CPoint3d o1, o2;
    EXPECT_EQ(LINE_2P(CPoint3d(0, 10, 0), CPoint3d(8, 10, 0)).CrossCircle(c, o1, o2), 1);
    ExpectNear(o1, CPoint3d(5, 10, 0));
    EXPECT_EQ(LINE_2P(CPoint3d(12, 10, 0), CPoint3d(20, 10, 0)).CrossCircle(c, o1, o2), 1);
    ExpectNear(o1, CPoint3d(15, 10, 0));
    EXPECT_EQ(LINE_2P(CPoint3d(6, 10, 0), CPoint3d(14, 10, 0)).CrossCircle(c, o1, o2), 0);
    CCircle3D fig(CPoint3d(10, 10, 0), 5.0);
    EXPECT_EQ(LINE_2P(CPoint3d(0, 10, 0), CPoint3d(20, 10, 0)).CrossCircle3D(fig, o1, o2), 2);

    // A zero radius is refused with its message.
    Messages messages;
    EXPECT_EQ(Rec(0, 0, 0).CrossLine(CPoint3d(-1, 0, 0), CPoint3d(1, 0, 0), o1, o2), 0);
    EXPECT_TRUE(messages.Saw("Радиус Окружности = 0"));
}

TEST(CircleFigure, CrossingsOfTwoCircles)
{
    struct Case {
        CIRCLE_2D a, b;
        int n;
        const char* what;
    } cases[] = {
        {Rec(0, 0, 5), Rec(10, 0, 5), 1, "touching from outside"},
        {Rec(0, 0, 10), Rec(5, 0, 5), 1, "touching from inside"},
        {Rec(0, 0, 5), Rec(0, 0, 5), 0, "equal and concentric"},
        {Rec(0, 0, 5), Rec(0, 0, 3), 0, "concentric"},
        {Rec(0, 0, 10), Rec(1, 0, 2), 0, "inside without touching"},
        {Rec(1, 0, 2), Rec(0, 0, 10), 0, "inside without touching, asked the other way"},
        {Rec(0, 0, 5), Rec(20, 0, 5), 0, "apart"},
        {Rec(0, 0, 5), Rec(8, 0, 5), 2, "two points"},
    };
    for (const Case& c : cases) {
        CPoint3d o1, o2;
        const int n = c.a.CrossCircle(c.b, o1, o2);
        ASSERT_EQ(n, c.n) << c.what;
        for (int i = 0; i < n; ++i) {
            const CPoint3d& o = i == 0 ? o1 : o2;
            EXPECT_NEAR(Distance2d(o.x, o.y, c.a.center.x, c.a.center.y), c.a.radius, 1e-6) << c.what;
            EXPECT_NEAR(Distance2d(o.x, o.y, c.b.center.x, c.b.center.y), c.b.radius, 1e-6) << c.what;
        }
        if (n == 2) {
            EXPECT_GT(std::fabs(o1.y - o2.y), 1.0) << c.what;
        }
    }
    // Through the figures, into a C-heap array the caller frees.
    CCircle3D a(CPoint3d(0, 0, 0), 5.0), b(CPoint3d(8, 0, 0), 5.0);
    CPoint3d* pts = nullptr;
    EXPECT_EQ(a.Crossing(&b, pts), 2);
    std::free(pts);
}

TEST(CircleFigure, TangentPoints)
{
    const CIRCLE_2D c = Rec(0, 0, 5);
    CPoint3d o1, o2;
    // From a point on the circle: that point itself (not the centre).
    ASSERT_EQ(c.TangentPoints(CPoint3d(0, 5, 0), o1, o2), 1);
    ExpectNear(o1, CPoint3d(0, 5, 0));
    EXPECT_EQ(c.TangentPoints(CPoint3d(1, 1, 0), o1, o2), 0);
    // From (10, 0): the touching points make a right angle with the radius;
    // the first is on the left looking towards the centre (negative y).
    ASSERT_EQ(c.TangentPoints(CPoint3d(10, 0, 0), o1, o2), 2);
    for (const CPoint3d& o : {o1, o2}) {
        EXPECT_NEAR(Distance2d(o.x, o.y, 0, 0), 5, 1e-9);
        EXPECT_NEAR((o.x - 10) * o.x + o.y * o.y, 0, 1e-9);
    }
    EXPECT_LT(o1.y, 0);
    EXPECT_GT(o2.y, 0);
    CPoint3d one;
    EXPECT_EQ(c.TangentPoint(CPoint3d(10, 0, 0), 0, one), 2);
    ExpectNear(one, o2);
}

TEST(CircleFigure, TangentConstructions)
{
    Messages messages;
    // Two lines: the caller's lines stay where they were.
    LINE_2P h(CPoint3d(0, 0, 0), CPoint3d(10, 0, 0)), v(CPoint3d(0, 0, 0), CPoint3d(0, 10, 0));
    const LINE_2P hBefore = h, vBefore = v;
    std::unique_ptr<CCircle3D> c(CircleTangentToTwoLines(h, v, 1, 0, 3));
    ASSERT_TRUE(c);
    ExpectNear(c->Center(), CPoint3d(3, 3, 0));
    EXPECT_EQ(h.p1, hBefore.p1);
    EXPECT_EQ(h.c, hBefore.c);
    EXPECT_EQ(v.p2, vBefore.p2);
    c.reset(CircleTangentToTwoLines(h, v, 0, 1, 3));
    ExpectNear(c->Center(), CPoint3d(-3, -3, 0));
    EXPECT_EQ(CircleTangentToTwoLines(h, LINE_2P(CPoint3d(0, 5, 0), CPoint3d(10, 5, 0)), 1, 1, 3), nullptr);
    EXPECT_TRUE(messages.Saw("Нет пересечения"));

    // Two circles: outside or inside by the flags, the side picks the
    // solution.
    const CIRCLE_2D c1 = Rec(0, 0, 5), c2 = Rec(20, 0, 5);
    c.reset(CircleTangentToTwoCircles(c1, c2, false, false, 1, 10));
    ASSERT_TRUE(c);
    EXPECT_NEAR(c->Center().x, 10, 1e-9);
    EXPECT_GT(c->Center().y, 0);
    c.reset(CircleTangentToTwoCircles(c1, c2, false, false, 0, 10));
    EXPECT_LT(c->Center().y, 0);
    c.reset(CircleTangentToTwoCircles(c1, c2, true, true, 1, 15));
    ASSERT_TRUE(c);
    EXPECT_NEAR(Distance3d(c->Center(), c1.center), 10, 1e-9);
    EXPECT_EQ(CircleTangentToTwoCircles(c1, c2, false, false, 1, 0), nullptr);
    EXPECT_TRUE(messages.Saw("Radius of a circle = 0!"));
    EXPECT_EQ(CircleTangentToTwoCircles(c1, c2, false, false, 1, 1), nullptr);
    EXPECT_TRUE(messages.Saw("Невозможная геометрия"));

    // A line and a circle: the solution nearer the cursor.
    c.reset(CircleTangentToLineAndCircle(h, 1, Rec(0, 7, 2), 3, CPoint3d(5, 9, 0)));
    ASSERT_TRUE(c);
    EXPECT_NEAR(c->Center().y, 3, 1e-9);
    EXPECT_NEAR(Distance3d(c->Center(), CPoint3d(0, 7, 0)), 5, 1e-9);
    EXPECT_GT(c->Center().x, 0);
}

// Type 4, id 9, layer 1, no flags, the circle colour, the name, label point
// 0, the empty part path, the identity frame, version 0, reserved 0, no
// steps; dash-dot style, thickness 3, not filled; centre and radius.
Bytes FixtureRecord()
{
    ByteWriter w;
    w.W(4).D(9).D(1).D(0).D(0xB7B763);
    w.S("Circle 9");
    w.P(0, 0, 0);
    w.B(0);
    for (int i = 0; i < 10; ++i) w.W(0);
    w.P(0, 0, 0).P(1, 0, 0).P(0, 1, 0).P(0, 0, 1);
    w.B(0).W(0);
    w.W(0);
    w.W(0xFF18).W(3).B(0);
    w.P(1.5, -2, 0.25).F(7.125);
    return w.out;
}

TEST(CircleFigure, RecordMatchesItsLayout)
{
    CCircle3D c(CPoint3d(1.5, -2, 0.25), 7.125);
    c.m_ID = 9;
    c.m_Layer = 1;
    c.m_Name = "Circle 9";
    c.SetLineStyle(0xFF18);
    c.SetLineWidth(3);
    EXPECT_EQ(StoreRecord(c), FixtureRecord());
    CCircle3D loaded;
    LoadRecord(loaded, FixtureRecord());
    ExpectNear(loaded.Center(), CPoint3d(1.5, -2, 0.25));
    EXPECT_EQ(loaded.Radius(), 7.125);
    EXPECT_EQ(loaded.m_LineStyle, static_cast<short>(0xFF18));
    EXPECT_EQ(loaded.m_Name, "Circle 9");
    // Circles are curves to a run-time kind test.
    EXPECT_TRUE(loaded.IsKindOf(RUNTIME_CLASS(CContour)));
    EXPECT_FALSE(loaded.IsEmpty());
    EXPECT_TRUE(CCircle3D(CPoint3d(0, 0, 0), CPoint3d(5, 5, 0), CPoint3d(10, 10, 0)).IsEmpty());
}

class CircleInDocument : public doctest::DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        ASSERT_TRUE(doc.OnNewDocument());
    }
    CVexoDoc doc;
};

// Written only while the circle shows; the centre and radius as stored.
TEST_F(CircleInDocument, DxfCircleEntity)
{
    auto* c = new CCircle3D(CPoint3d(1.5, -2, 0.25), 7.125);
    ASSERT_EQ(doc.AddFigure(c), 0);
    std::string text;
    c->WriteDXFText(text);
    EXPECT_EQ(text, "0\nCIRCLE\n  8\n" + std::to_string(c->m_Layer) +
                        "\n  6\nCONTINUOUS\n  62\n 7\n 10\n   1.50000\n 20\n  -2.00000\n 30\n   0.25000\n"
                        " 40\n    7.1250\n");
    c->Hide();
    text.clear();
    c->WriteDXFText(text);
    EXPECT_TRUE(text.empty());
}

// Empty circles are dropped when the document is stored.
TEST_F(CircleInDocument, EmptyCircleIsRefused)
{
    auto* empty = new CCircle3D(CPoint3d(0, 0, 0), CPoint3d(5, 5, 0), CPoint3d(10, 10, 0));
    EXPECT_NE(doc.AddFigure(empty, 1), 0);
    delete empty;
}

TEST(CircleFigure, KnotsRadiusAndOffset)
{
    CCircle3D c(CPoint3d(10, 20, 0), 5.0);
    c.m_ID = 4;
    struct Case {
        int index;
        CPoint3d p;
    } knots[] = {{0, {10, 20, 0}}, {1, {10, 25, 0}}, {2, {15, 20, 0}}, {3, {10, 15, 0}}, {4, {5, 20, 0}}};
    for (const Case& k : knots) {
        CSelectPrim prim(&c);
        prim.Index = k.index;
        CPoint3d p;
        ASSERT_EQ(c.GetPoint(&prim, p), 0);
        ExpectNear(p, k.p);
        CSelectPrim picked;
        EXPECT_NEAR(c.PickPoint(k.p + CPoint3d(0.1, 0, 0), &picked), 0.1, 1e-9);
        EXPECT_EQ(picked.Index, k.index);
    }
    CSelectPrim prim(&c);
    CRadiusData data;
    ASSERT_EQ(c.GetRadius(&prim, &data), 0);
    EXPECT_EQ(data.m_Radius, 5.0);
    EXPECT_NEAR(c.DistanceXY(CPoint3d(10, 30, 0)), 5, 0.01);
    CPoint3d near;
    c.NearestPoint(CPoint3d(10, 40, 0), near);
    ExpectNear(near, CPoint3d(10, 25, 0));

    Messages messages;
    std::unique_ptr<CCircle3D> inner(c.MakeOffset(2));
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->Radius(), 3.0);
    EXPECT_EQ(c.MakeOffset(5), nullptr);
    EXPECT_TRUE(messages.Saw("Невозможная геометрия"));
}

// The radius typed into the box: only a positive number is taken.
TEST(CircleFigure, RadiusTextThatIsNoNumberIsRefused)
{
    CCircle3D c(CPoint3d(), 5.0);
    Messages messages;
    for (const char* bad : {"", "abc", "0", "-1", "3 4", "1e999"}) {
        EXPECT_EQ(c.SetRadiusText(bad), 1) << bad;
        EXPECT_EQ(c.Radius(), 5.0) << bad;
    }
    EXPECT_EQ(c.SetRadiusText(" 12.5 "), 0);
    EXPECT_EQ(c.Radius(), 12.5);

}

TEST(CircleFigure, CrossesPolylinesAndTheirFillets)
{
    CCircle3D c(CPoint3d(0, 0, 0), 5.0);
    CLineFig line = MakePolyline({{-10, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    CPoint3d* pts = nullptr;
    ASSERT_EQ(c.Crossing(&line, pts), 2);
    ExpectNear(pts[0], CPoint3d(-5, 0, 0));
    ExpectNear(pts[1], CPoint3d(5, 0, 0));
    std::free(pts);
}

}  // namespace

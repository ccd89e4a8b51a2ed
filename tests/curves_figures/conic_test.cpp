// The conic figure: its point at the chord's middle, its samples, its line
// crossings, its box and its stored record against a fixture written from
// the record layout.
#include "figure_test_util.h"

#include "curves/figures/conic.h"
#include "curves/figures/cubspline.h"
#include "curves/segments/bezier.h"
#include "geometry/geomfunc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace figtest;

namespace {

TEST(ConicFigure, MiddlePointAndEnds)
{
    const CPoint3d A(0, 0, 0), B(40, 80, 10), C(100, 20, 0);
    const CPoint3d M = (A + C) * 0.5;
    for (double f : {0.1, 0.3, 0.5, 0.7, 0.95, 1.0}) {
        CConic k(A, B, C, f);
        CPoint3d p;
        ASSERT_EQ(k.PointAt(0.5, p), 0) << f;
        ExpectNear(p, M + (B - M) * f, 1e-9);
        ASSERT_EQ(k.PointAt(0.0, p), 0);
        ExpectNear(p, A, 1e-9);
        ASSERT_EQ(k.PointAt(1.0, p), 0);
        ExpectNear(p, C, 1e-9);
        ASSERT_EQ(k.PointAt(0.25, p), 0);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << f;
    }
    // f = 0.5 is the quadratic Bezier curve (with PB over the chord's middle
    // the chord parameter is the curve parameter).
    CConic parabola(CPoint3d(0, 0, 0), CPoint3d(50, 100, 0), CPoint3d(100, 0, 0), 0.5);
    for (double t : {0.1, 0.3, 0.8}) {
        CPoint3d p;
        parabola.PointAt(t, p);
        EXPECT_NEAR(p.x, 100 * t, 1e-9);
        EXPECT_NEAR(p.y, 2 * t * (1 - t) * 100, 1e-9);
    }
    // f = 1 is the two legs.
    CConic legs(CPoint3d(0, 0, 0), CPoint3d(50, 100, 0), CPoint3d(100, 0, 0), 1.0);
    CPoint3d q;
    legs.PointAt(0.25, q);
    ExpectNear(q, CPoint3d(25, 50, 0), 1e-9);

    CConic empty(A, B, C, 0.0);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.PointAt(0.5, q), 1);
    EXPECT_EQ(empty.Approximate(0.1), nullptr);
    EXPECT_TRUE(CConic(A, B, C, 1.5).IsEmpty());
    EXPECT_FALSE(legs.IsEmpty());
}

// A parabolic conic becomes one cubic Bezier segment that is the same
// curve: at every parameter the cubic of its control points equals the
// quadratic Bezier curve of PA, PB, PC, and lies on the conic itself.
TEST(ConicFigure, ParabolaToBezierTracesTheSameCurve)
{
    struct Case {
        CPoint3d a, b, c;
    };
    const Case cases[] = {
        {{0, 0, 0}, {50, 100, 0}, {100, 0, 0}},     // symmetric
        {{0, 0, 0}, {10, 80, 0}, {100, 20, 0}},     // pole near one end
        {{-30, 5, 2}, {40, 60, 30}, {90, -10, 8}},  // off the plan
    };
    for (const Case& k : cases) {
        CConic parabola(k.a, k.b, k.c, 0.5);
        std::unique_ptr<CBezierSpline> bezier(parabola.ToBezier());
        ASSERT_NE(bezier, nullptr);
        CPoint3d P[4];
        bezier->Controls(P);
        ExpectNear(P[0], k.a, 1e-12);
        ExpectNear(P[3], k.c, 1e-12);
        // Dense samples of the conic by its own evaluation.
        std::vector<CPoint3d> onConic;
        for (int i = 0; i <= 4000; ++i) {
            CPoint3d q;
            ASSERT_EQ(parabola.PointAt(i / 4000.0, q), 0);
            onConic.push_back(q);
        }
        for (double u : {0.0, 0.1, 0.25, 0.5, 0.7, 0.9, 1.0}) {
            const double v = 1 - u;
            const CPoint3d cubic =
                P[0] * (v * v * v) + P[1] * (3 * u * v * v) + P[2] * (3 * u * u * v) + P[3] * (u * u * u);
            const CPoint3d quadratic = k.a * (v * v) + k.b * (2 * u * v) + k.c * (u * u);
            ExpectNear(cubic, quadratic, 1e-9);
            double nearest = 1e300;
            for (const CPoint3d& q : onConic) nearest = std::min(nearest, q.DistanceTo(cubic));
            EXPECT_LT(nearest, 0.05) << "u " << u;
        }
    }
}

// Elliptic and hyperbolic conics have no exact cubic form: refused with
// the message, and an empty conic gives nothing either.
TEST(ConicFigure, OnlyTheParabolaTurnsIntoBezier)
{
    const CPoint3d A(0, 0, 0), B(50, 100, 0), C(100, 0, 0);
    for (double f : {0.2, 0.4999, 0.5001, 0.8, 1.0}) {
        Messages messages;
        CConic k(A, B, C, f);
        EXPECT_EQ(std::unique_ptr<CBezierSpline>(k.ToBezier()), nullptr) << f;
        EXPECT_TRUE(messages.Saw("Discriminant!=0.5!")) << f;
    }
    Messages messages;
    EXPECT_EQ(std::unique_ptr<CBezierSpline>(CConic(A, B, C, 0.0).ToBezier()), nullptr);
}

TEST(ConicFigure, SplineThroughNineOfItsPoints)
{
    // What "To Spline" makes of a conic: a cubic spline whose nine nodes are
    // the conic's own points at t = 0, 1/8, ..., 1.
    const CPoint3d A(0, 0, 0), B(40, 80, 10), C(100, 20, 0);
    for (double f : {0.2, 0.5, 0.9}) {
        CConic k(A, B, C, f);
        std::unique_ptr<CCubSpline> s(k.ToCubSpline());
        ASSERT_TRUE(s) << f;
        ASSERT_EQ(s->NodeCount(), 9) << f;
        for (int i = 0; i < 9; ++i) {
            CPoint3d p;
            ASSERT_EQ(k.PointAt(i / 8.0, p), 0);
            ExpectNear(s->Nodes()[i].Point(), p, 1e-9);
        }
    }
    // Nothing for a conic without a factor or without a chord.
    EXPECT_EQ(CConic(A, B, C, 0.0).ToCubSpline(), nullptr);
    EXPECT_EQ(CConic(A, B, A, 0.5).ToCubSpline(), nullptr);
}

TEST(ConicFigure, SamplesHalveTheirStepAndEndOnPC)
{
    CConic flat(CPoint3d(0, 0, 0), CPoint3d(50, 0.001, 0), CPoint3d(100, 0, 0), 0.5);
    std::unique_ptr<CLine> line(flat.Approximate(0.1));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->np(), 21);
    ExpectNear(*line->GetPoint(line->np() - 1), CPoint3d(100, 0, 0), 1e-12);
    CConic round(CPoint3d(0, 0, 0), CPoint3d(50, 100, 0), CPoint3d(100, 0, 0), 0.5);
    line.reset(round.Approximate(0.01));
    ASSERT_TRUE(line);
    const int n = line->np() - 1;
    EXPECT_GT(n, 20);
    EXPECT_EQ(n % 20, 0);
    EXPECT_EQ((n / 20) & (n / 20 - 1), 0) << "the step is 0.05 halved";
    ExpectNear(*line->GetPoint(n), CPoint3d(100, 0, 0), 1e-12);
}

TEST(ConicFigure, CrossingsWithALine)
{
    CConic k(CPoint3d(0, 0, 0), CPoint3d(50, 100, 0), CPoint3d(100, 0, 0), 0.5);
    CPoint3d o1, o2;
    // Across the chord: one crossing, on the curve.
    ASSERT_EQ(k.CrossLine(CPoint3d(30, -10, 0), CPoint3d(30, 100, 0), o1, o2), 1);
    EXPECT_NEAR(o1.x, 30, 1e-6);
    EXPECT_NEAR(o1.y, 2 * 0.3 * 0.7 * 100, 1e-6);
    // A horizontal line at y = 20: both ends below it, two crossings.
    ASSERT_EQ(k.CrossLine(CPoint3d(-50, 20, 0), CPoint3d(150, 20, 0), o1, o2), 2);
    for (const CPoint3d& o : {o1, o2}) EXPECT_NEAR(o.y, 20, 1e-6);
    EXPECT_NEAR(o1.x + o2.x, 100, 1e-6);
    // Above the apex: none.
    EXPECT_EQ(k.CrossLine(CPoint3d(-50, 80, 0), CPoint3d(150, 80, 0), o1, o2), 0);
    // Through PA.
    ASSERT_GE(k.CrossLine(CPoint3d(0, -5, 0), CPoint3d(0, 5, 0), o1, o2), 1);
    ExpectNear(o1, CPoint3d(0, 0, 0), 1e-9);
    Messages messages;
    EXPECT_EQ(k.CrossLine(CPoint3d(1, 1, 0), CPoint3d(1, 1, 0), o1, o2), 0);
    EXPECT_TRUE(messages.Saw("Точки совпадают!"));
    // The conic itself is not moved by the crossing.
    EXPECT_EQ(k.m_PB, CPoint3d(50, 100, 0));
}

TEST(ConicFigure, SplitByALineLeavesItEmpty)
{
    CConic k(CPoint3d(0, 0, 0), CPoint3d(50, 100, 0), CPoint3d(100, 0, 0), 0.5);
    CLineFig cut = MakePolyline({{30, -10, 0}, {30, 100, 0}});
    CContour* contours[] = {&cut};
    int n = 0;
    CFigure** pieces = k.SplitByContours(contours, 1, n);
    ASSERT_NE(pieces, nullptr);
    EXPECT_EQ(n, 2);
    double length = 0;
    for (int i = 0; i < n; ++i) {
        length += pieces[i]->GetLength();
        delete pieces[i];
    }
    std::free(pieces);
    EXPECT_TRUE(k.IsEmpty());
    CConic again(CPoint3d(0, 0, 0), CPoint3d(50, 100, 0), CPoint3d(100, 0, 0), 0.5);
    EXPECT_NEAR(length, again.GetLength(), 0.5);
}

// The typed texts are taken all or nothing: a refused f writes nothing,
// not even the points.
TEST(ConicFigure, TypedTextsRefuseAFactorOutsideZeroToOne)
{
    CConic k(CPoint3d(0, 0, 0), CPoint3d(50, 100, 0), CPoint3d(100, 0, 0), 0.5);
    CString pa, pb, pc, f;
    k.FormatTexts(pa, pb, pc, f);
    EXPECT_EQ(std::string(pa.GetString()), "  0.0000   0.0000   0.0000 ");
    EXPECT_EQ(std::string(f.GetString()), "0.5000000");
    Messages messages;
    for (const char* bad : {"1", "0", "-0.5", "x", "", "1.5"}) {
        EXPECT_EQ(k.SetFromTexts("7 7 7", pb.GetString(), pc.GetString(), bad), 1) << bad;
        EXPECT_EQ(k.m_PA, CPoint3d(0, 0, 0)) << bad;
        EXPECT_EQ(k.m_f, 0.5) << bad;
    }
    EXPECT_TRUE(messages.Saw("0>f<1!"));
    EXPECT_EQ(k.SetFromTexts("7 7 7", pb.GetString(), "120 0", "0.25"), 0);
    EXPECT_EQ(k.m_PA, CPoint3d(7, 7, 7));
    EXPECT_EQ(k.m_PC, CPoint3d(120, 0, 0));
    EXPECT_EQ(k.m_f, 0.25);
}

Bytes FixtureRecord()
{
    ByteWriter w;
    w.W(6).D(3).D(0).D(0).D(0xE19D8D);
    w.S("Conic 3");
    w.P(0, 0, 0);
    w.B(0);
    for (int i = 0; i < 10; ++i) w.W(0);
    w.P(0, 0, 0).P(1, 0, 0).P(0, 1, 0).P(0, 0, 1);
    w.B(0).W(0);
    w.W(0);
    w.W(0xFFFF).W(0).B(0);
    w.P(1, 2, 3).P(4, 5, 6).P(7, 8, 9).F(0.375);
    return w.out;
}

TEST(ConicFigure, RecordMatchesItsLayout)
{
    CConic k(CPoint3d(1, 2, 3), CPoint3d(4, 5, 6), CPoint3d(7, 8, 9), 0.375);
    k.m_ID = 3;
    k.m_Name = "Conic 3";
    EXPECT_EQ(StoreRecord(k), FixtureRecord());
    CConic loaded;
    LoadRecord(loaded, FixtureRecord());
    EXPECT_EQ(loaded.m_PB, CPoint3d(4, 5, 6));
    EXPECT_EQ(loaded.m_f, 0.375);
    EXPECT_TRUE(loaded.IsKindOf(RUNTIME_CLASS(CContour)));
}

}  // namespace

// The samples stay bounded whatever the conic: a sharp corner (f next to
// 1) or a conic far larger than the tolerance stops at 20 481 points, while
// a plain conic keeps the count its tolerance asks for. Each sample lies on
// the curve either way.
TEST(ConicFigure, SamplesAreBounded)
{
    struct Case {
        const char* what;
        double scale, f, tol;
        size_t atMost;
    } cases[] = {
        {"plain parabola", 1, 0.5, 0.01, 200},
        {"corner f = 1 - 1e-12", 1, 1 - 1e-12, 0.001, 20481},
        {"f = 1 - 1e-9", 1, 1 - 1e-9, 0.001, 20481},
        {"a conic of 1e9 mm", 1e7, 0.7, 0.001, 20481},
    };
    for (const Case& c : cases) {
        const CPoint3d A(0, 0, 0), B(50 * c.scale, 100 * c.scale, 0), C(100 * c.scale, 0, 0);
        CConic k(A, B, C, c.f);
        std::vector<CPoint3d> s;
        const int n = k.SampleSteps(c.tol, s);
        EXPECT_GE(n, 2) << c.what;
        EXPECT_LE(s.size(), c.atMost) << c.what;
        // Every sample is the conic's point at its chord parameter: its
        // place along the chord (A and C lie on the x axis).
        for (size_t i = 0; i < s.size(); i += 97) {
            CPoint3d on;
            ASSERT_EQ(k.PointAt(s[i].x / (100 * c.scale), on), 0);
            EXPECT_NEAR(s[i].y, on.y, 1e-6 * c.scale) << c.what << " sample " << i;
        }
    }
}

// A stored conic whose points are no numbers reads as an empty conic,
// which nothing draws or picks.
TEST(ConicFigure, PointsThatAreNoNumbersMakeAnEmptyConic)
{
    for (int corner = 0; corner < 3; ++corner) {
        CConic k(CPoint3d(0, 0, 0), CPoint3d(50, 100, 0), CPoint3d(100, 0, 0), 0.5);
        CPoint3d* p = k.GetKnotPoint(corner);
        p->y = std::nan("");
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            k.Serialize(ar);
        }
        file.SeekToBegin();
        CConic back;
        {
            CArchive ar(&file, CArchive::load);
            back.Serialize(ar);
        }
        EXPECT_TRUE(back.IsEmpty()) << corner;
    }
}

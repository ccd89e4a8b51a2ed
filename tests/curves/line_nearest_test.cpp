// The nearest segment in plan of long point lists, found through boxes over
// the segments, against a walk over every segment: the same segment (the
// lowest index of equal distances) and the same distance, on random lists of
// several lengths and shapes, and again after the points change.
#include "curve_test_util.h"

#include "curves/pointlist/lineutil.h"
#include "curves/pointlist/segment_tree.h"
#include "geometry/pointrecords.h"

#include <functional>
#include <random>

namespace {

struct Nearest {
    int index;
    double distance;
};

// Every segment measured in order; a strictly smaller distance wins.
Nearest BruteForce(const CLine& line, const CPoint3d& p)
{
    Nearest best{-1, 1e300};
    for (int i = 0; i + 1 < line.np(); ++i) {
        const CPoint3d& a = *line.GetPoint(i);
        const CPoint3d& b = *line.GetPoint(i + 1);
        const double d = lineutil::DistPointSeg2d(p.x, p.y, a.x, a.y, b.x, b.y);
        if (d < best.distance) best = {i, d};
    }
    return best;
}

enum class Shape { Walk, Scatter, Circle, Grid };

// n points: a random walk, points scattered over a square, a circle run
// round several times (many equal distances from its centre), or a zigzag
// over integer grid points (exact ties everywhere).
CLine MakeLine(Shape shape, int n, std::mt19937& rng)
{
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    CLine line(n);
    CPoint3d at(0, 0, 0);
    for (int i = 0; i < n; ++i) {
        CPoint3d p;
        switch (shape) {
        case Shape::Walk:
            at = at + CPoint3d(u(rng), u(rng), u(rng));
            p = at;
            break;
        case Shape::Scatter:
            p = CPoint3d(500 * u(rng), 500 * u(rng), 0);
            break;
        case Shape::Circle: {
            const double a = i * 0.01;
            p = CPoint3d(100 * std::cos(a), 100 * std::sin(a), u(rng));
            break;
        }
        case Shape::Grid:
            p = CPoint3d(i % 37, (i / 37) % 2 == 0 ? i % 5 : 4 - i % 5, 0);
            break;
        }
        *line.GetPoint(i) = p;
    }
    return line;
}

CPoint3d Probe(const CLine& line, std::mt19937& rng)
{
    CBoundBox box;
    line.GetBoundBox(box);
    std::uniform_real_distribution<double> x(box.XMin - 50, box.XMax + 50), y(box.YMin - 50, box.YMax + 50);
    return CPoint3d(x(rng), y(rng), 0);
}

}  // namespace

TEST(LineNearest, BoxesFindWhatTheWalkFinds)
{
    struct Case {
        Shape shape;
        const char* name;
        int n;
    } cases[] = {
        {Shape::Walk, "walk", 2},       {Shape::Walk, "walk", 9},       {Shape::Walk, "walk", 1025},
        {Shape::Walk, "walk", 1026},    {Shape::Walk, "walk", 20000},   {Shape::Scatter, "scatter", 3000},
        {Shape::Circle, "circle", 5000}, {Shape::Grid, "grid", 1500},   {Shape::Grid, "grid", 7},
    };
    std::mt19937 rng(37);
    for (const Case& c : cases) {
        CLine line = MakeLine(c.shape, c.n, rng);
        std::vector<CPoint3d> probes;
        for (int k = 0; k < 200; ++k) probes.push_back(Probe(line, rng));
        // Points of the list itself and its segments' middles: distance 0,
        // and ties between the segments that meet there.
        for (int k = 0; k + 1 < c.n; k += std::max(1, c.n / 50)) {
            probes.push_back(*line.GetPoint(k));
            probes.push_back((*line.GetPoint(k) + *line.GetPoint(k + 1)) * 0.5);
        }
        if (c.shape == Shape::Circle) probes.push_back(CPoint3d(0, 0, 0));
        for (const CPoint3d& p : probes) {
            const Nearest walk = BruteForce(line, p);
            EXPECT_EQ(line.NearestSegmentXY(p), walk.index) << c.name << " " << c.n << " at " << p.x << ", " << p.y;
            EXPECT_EQ(line.DistanceXY(p), walk.distance) << c.name << " " << c.n;
            CSegmentTreeXY tree;
            tree.Build(line.m_Points, line.np());
            double d = 0;
            EXPECT_EQ(tree.NearestSegment(line.m_Points, p, d), walk.index) << c.name << " " << c.n;
            EXPECT_EQ(d, walk.distance) << c.name << " " << c.n;
        }
    }
}

// The list's own changes are seen by the next question: moved, scaled,
// one point set, points added.
TEST(LineNearest, ChangesOfTheListAreSeen)
{
    std::mt19937 rng(5);
    struct Change {
        const char* what;
        std::function<void(CLine&)> apply;
    } changes[] = {
        {"moved", [](CLine& l) { l.Move(CPoint3d(1, 0, 0), 300); }},
        {"scaled", [](CLine& l) { l.Scale(CPoint3d(0, 0, 0), 2, 0.5, 1); }},
        {"one point set", [](CLine& l) { l.SetPoint(1500, CPoint3d(900, 900, 0), 0); }},
        {"one point written, then told", [](CLine& l) {
             *l.GetPoint(1777) = CPoint3d(-900, 900, 0);
             l.PointsChanged();
         }},
        {"points added", [](CLine& l) {
             for (int i = 0; i < 100; ++i) l.AddPoint(CPoint3d(1000 + i, -1000, 0));
         }},
    };
    for (const Change& c : changes) {
        CLine line = MakeLine(Shape::Walk, 3000, rng);
        const CPoint3d first = Probe(line, rng);
        EXPECT_EQ(line.NearestSegmentXY(first), BruteForce(line, first).index) << c.what;
        c.apply(line);
        for (const CPoint3d& p : {CPoint3d(900, 900, 0), CPoint3d(-900, 900, 0), CPoint3d(1050, -1000, 0), first,
                                  Probe(line, rng)}) {
            const Nearest walk = BruteForce(line, p);
            EXPECT_EQ(line.NearestSegmentXY(p), walk.index) << c.what;
            EXPECT_EQ(line.DistanceXY(p), walk.distance) << c.what;
        }
    }
}

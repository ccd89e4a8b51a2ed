// Where two surfaces meet: the bounding-sphere rejection, the intersection
// lines of flat, cylindrical and free-form surfaces (every point on both
// surfaces), the lines a single trace leaves out and the search that finds
// them, the crossing lines handed to both surfaces (clipped by holes), and
// curves projected onto surfaces along a direction.
#include "surface_test_util.h"

#include "curves/figures/cubspline.h"
#include "curves/pointlist/line.h"
#include "curves/segments/spline.h"
#include "surfaces/intersect_trace.h"
#include "surfaces/paramline.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// A flat 2 x 2 surface (kind 7) through four corners.
void MakeFlat(CSurface& s, const CPoint3d& p00, const CPoint3d& p10, const CPoint3d& p01, const CPoint3d& p11)
{
    const CPoint3d c[2][2] = {{p00, p10}, {p01, p11}};
    MakeGrid(s, 2, 2, [&](int i, int j) { return c[j][i]; });
    s.m_Type = SURFACE_PLANE;
}

// The plane z = h over [x0, x1] x [y0, y1].
void MakeLevel(CSurface& s, double x0, double x1, double y0, double y1, double h)
{
    MakeFlat(s, CPoint3d(x0, y0, h), CPoint3d(x1, y0, h), CPoint3d(x0, y1, h), CPoint3d(x1, y1, h));
}

// A cylinder of radius r about the x axis from x = 0 to x = h; the lines run
// round the circle from the top (+z) towards +y.
void MakeCylinder(CSurface& s, double r, double h, int np = 13, int nl = 3)
{
    MakeGrid(s, np, nl, [=](int i, int j) {
        const double a = 2 * kPi * i / (np - 1);
        return CPoint3d(h * j / (nl - 1), r * std::sin(a), r * std::cos(a));
    });
}

// A smooth hill of height 10 in the middle of a 9 x 9 grid over 80 x 80.
void MakeHill(CSurface& s)
{
    MakeGrid(s, 9, 9, [](int i, int j) {
        const double x = 10.0 * i, y = 10.0 * j;
        const double r2 = (x - 40) * (x - 40) + (y - 40) * (y - 40);
        return CPoint3d(x, y, 10.0 * std::exp(-r2 / 400.0));
    });
}

// A wavy free-form grid of n x n nodes 10 apart.
void MakeWavy(CSurface& s, int n)
{
    MakeGrid(s, n, n, [](int i, int j) {
        return CPoint3d(10.0 * i, 10.0 * j, 6.0 * std::sin(0.35 * i) * std::cos(0.3 * j));
    });
}

CPoint3d At(const CSurface& s, double u, double v)
{
    CPoint3d p;
    EXPECT_EQ(s.Evaluate(u, v, p, 3), 0);
    return p;
}

// Every point of the line lies on both surfaces within tol of each other.
void ExpectOnBoth(const CSurface& a, const CSurface& b, const CLineParams& line, double tol)
{
    for (const P2_ST& p : line.m_p)
        EXPECT_LE(At(a, p.s1, p.t1).DistanceTo(At(b, p.s2, p.t2)), tol) << p.s1 << " " << p.t1;
}

struct Lines {
    CLineParamsList list;
    ~Lines() { DeleteLineParamsList(list); }
};

}  // namespace

TEST(SurfaceIntersection, PerpendicularPlanesMeetInOneTwoPointLine)
{
    CSurface floor, wall;
    MakeLevel(floor, 0, 10, 0, 10, 0);
    // The wall x = 5 reaches beyond the floor on every side.
    MakeFlat(wall, CPoint3d(5, -2, -5), CPoint3d(5, 12, -5), CPoint3d(5, -2, 5), CPoint3d(5, 12, 5));
    CLineParams line;
    int further = -1;
    ASSERT_EQ(floor.Intersect(wall, line, &further), 0);
    ASSERT_EQ(line.GetCount(), 2);
    EXPECT_EQ(further, 0);
    ExpectOnBoth(floor, wall, line, 1e-6);
    const CPoint3d a = At(floor, line.m_p[0].s1, line.m_p[0].t1), b = At(floor, line.m_p[1].s1, line.m_p[1].t1);
    EXPECT_NEAR(a.DistanceTo(b), 10.0, 1e-6);
    EXPECT_NEAR(a.x, 5.0, 1e-6);
    EXPECT_NEAR(b.x, 5.0, 1e-6);

    // The same as a two-node spline, in the floor's plane.
    CSpline spline;
    ASSERT_EQ(floor.IntersectToSpline(&wall, &spline), 0);
    ASSERT_EQ(spline.m_n7, 2);
    EXPECT_NEAR(spline.m_p7[0].Point().DistanceTo(spline.m_p7[1].Point()), 10.0, 1e-6);
    EXPECT_NEAR(spline.m_p7[0].z, 0.0, 1e-9);
}

TEST(SurfaceIntersection, FlatQuadrilateralsTouchingAtACornerGiveNoLine)
{
    CSurface a, b;
    MakeLevel(a, 0, 10, 0, 10, 0);
    // Tilted so that only its corner (10, 10, 0) reaches the first.
    MakeFlat(b, CPoint3d(10, 10, 0), CPoint3d(20, 10, 5), CPoint3d(10, 20, 5), CPoint3d(20, 20, 10));
    CLineParams line;
    ASSERT_EQ(a.Intersect(b, line), 0);
    EXPECT_EQ(line.GetCount(), 0);
    CSpline spline;
    ASSERT_EQ(a.IntersectToSpline(&b, &spline), 0);
    EXPECT_EQ(spline.m_n7, 0);
}

TEST(SurfaceIntersection, BoundingSpheresJustTouchingAreNotApart)
{
    // Geometrically flat but of the general kind: the sphere test decides.
    // A 6 x 8 rectangle: one cell, centre in the middle, radius exactly 5.
    auto rect = [](CSurface& s, double cx) {
        MakeGrid(s, 2, 2, [cx](int i, int j) { return CPoint3d(cx - 3 + 6 * i, -4 + 8 * j, 0); });
    };
    struct {
        double centre;
        int apart;
    } cases[] = {{10.0, 0}, {10.001, 1}, {9.0, 0}, {30.0, 1}};
    for (const auto& c : cases) {
        CSurface a, b;
        rect(a, 0.0);
        rect(b, c.centre);
        EXPECT_EQ(a.IsApart(b), c.apart) << c.centre;
        EXPECT_NEAR(a.m_Face.m_Radius, 5.0, 1e-12);
        EXPECT_NEAR(b.m_Face.m_Center.x, c.centre, 1e-12);
    }
}

TEST(SurfaceIntersection, AFailedTessellationIsRetriedByTheRejectionTest)
{
    CSurface a, b;
    MakeCylinder(a, 10, 20);
    MakeLevel(b, -5, 25, -15, 15, 0);
    // No sampling reaches a zero chord error: the cells are dropped.
    EXPECT_EQ(a.BuildNet(0.0, 0), 1);
    EXPECT_EQ(a.m_Face.GetCellCount(), 0);
    EXPECT_EQ(a.IsApart(b), 0);
    EXPECT_EQ(a.m_Tessellated, 1u);
    EXPECT_GT(a.m_Face.GetCellCount(), 0);
}

TEST(SurfaceIntersection, PlaneThroughACylindersAxisGivesTwoLines)
{
    CSurface cylinder, plane;
    MakeCylinder(cylinder, 10, 20);
    MakeLevel(plane, -5, 25, -15, 15, 0);

    // One trace finds one of the two lines and says that there is more.
    CLineParams one;
    int further = 0;
    ASSERT_EQ(cylinder.Intersect(plane, one, &further), 0);
    ASSERT_GE(one.GetCount(), 2);
    EXPECT_EQ(further, 1);
    // As a spline: one of the lines, and the same word of the other.
    CSpline spline;
    further = 0;
    ASSERT_EQ(cylinder.IntersectToSpline(&plane, &spline, &further), 0);
    ASSERT_GE(spline.m_n7, 2);
    EXPECT_EQ(further, 1);
    for (int k = 0; k < spline.m_n7; ++k) {
        EXPECT_NEAR(spline.m_p7[k].z, 0.0, 0.01);
        EXPECT_NEAR(std::fabs(spline.m_p7[k].y), 10.0, 0.05);
    }

    Lines all;
    int unresolved = -1;
    ASSERT_EQ(cylinder.IntersectAll(plane, all.list, &unresolved), 0);
    EXPECT_EQ(unresolved, 0);
    ASSERT_EQ(all.list.size(), 2u);
    double sides = 0.0;
    for (const CLineParams* line : all.list) {
        ASSERT_GE(line->GetCount(), 2);
        ExpectOnBoth(cylinder, plane, *line, 1e-4);
        const CPoint3d first = At(cylinder, line->m_p.front().s1, line->m_p.front().t1);
        const CPoint3d last = At(cylinder, line->m_p.back().s1, line->m_p.back().t1);
        // From one end of the cylinder to the other, in the plane, at the side.
        EXPECT_NEAR(std::fabs(first.x - last.x), 20.0, 1e-6);
        EXPECT_NEAR(first.z, 0.0, 1e-4);
        EXPECT_NEAR(std::fabs(first.y), 10.0, 0.05);
        sides += first.y;
    }
    EXPECT_NEAR(sides, 0.0, 0.1);  // one on each side
}

TEST(SurfaceIntersection, FlatAgainstCurvedInEitherOrderPutsThisSurfaceFirst)
{
    CSurface cylinder, plane;
    MakeCylinder(cylinder, 10, 20);
    MakeLevel(plane, -5, 25, -15, 15, 0);
    CLineParams a, b;
    ASSERT_EQ(cylinder.Intersect(plane, a), 0);
    ASSERT_EQ(plane.Intersect(cylinder, b), 0);
    ASSERT_GE(a.GetCount(), 2);
    ASSERT_GE(b.GetCount(), 2);
    ExpectOnBoth(cylinder, plane, a, 1e-4);
    ExpectOnBoth(plane, cylinder, b, 1e-4);
    // The plane's parameters run over its 2 x 2 grid, the cylinder's round 13 nodes.
    for (const P2_ST& p : b.m_p) {
        EXPECT_LE(p.s1, 2.0 + 1e-9);
        EXPECT_NEAR(At(plane, p.s1, p.t1).z, 0.0, 1e-9);
    }
}

TEST(SurfaceIntersection, PlaneAcrossAFreeFormSurfaceGivesPointsOnBoth)
{
    CSurface wavy, cutter;
    MakeWavy(wavy, 8);
    // A tilted plane crossing the whole grid from one side to the other.
    MakeFlat(cutter, CPoint3d(-10, 35, -20), CPoint3d(80, 35, -20), CPoint3d(-10, 25, 20), CPoint3d(80, 25, 20));
    Lines all;
    int unresolved = -1;
    ASSERT_EQ(wavy.IntersectAll(cutter, all.list, &unresolved), 0);
    EXPECT_EQ(unresolved, 0);
    ASSERT_FALSE(all.list.empty());
    CPlane plane;
    ASSERT_EQ(cutter.GetMainPlane(plane), 0);
    const double n = CPoint3d(plane.a, plane.b, plane.c).Length();
    int points = 0;
    for (const CLineParams* line : all.list) {
        ExpectOnBoth(wavy, cutter, *line, 1e-3);
        for (const P2_ST& p : line->m_p) {
            EXPECT_LE(std::fabs(plane.ValueAt(At(wavy, p.s1, p.t1))) / n, 1e-3);
            ++points;
        }
    }
    EXPECT_GT(points, 8);
    // Across from x = 0 to x = 70: the lines together span the grid.
    double xmin = 1e9, xmax = -1e9;
    for (const CLineParams* line : all.list)
        for (const P2_ST& p : line->m_p) {
            xmin = std::min(xmin, At(wavy, p.s1, p.t1).x);
            xmax = std::max(xmax, At(wavy, p.s1, p.t1).x);
        }
    EXPECT_NEAR(xmin, 0.0, 1e-3);
    EXPECT_NEAR(xmax, 70.0, 1e-3);
}

TEST(SurfaceIntersection, AClosedCurveInsideBothSurfacesIsFoundAndReported)
{
    CSurface hill, level;
    MakeHill(hill);
    MakeLevel(level, -10, 90, -10, 90, 5);
    // The trace starts only on borders: the ring round the hill's top is
    // not among its results, and the call says so.
    CLineParams line;
    int further = 0;
    ASSERT_EQ(hill.Intersect(level, line, &further), 0);
    EXPECT_LT(line.GetCount(), 2);
    EXPECT_EQ(further, 1);

    Lines all;
    int unresolved = -1;
    ASSERT_EQ(hill.IntersectAll(level, all.list, &unresolved), 0);
    EXPECT_EQ(unresolved, 0);
    ASSERT_EQ(all.list.size(), 1u);
    const CLineParams& ring = *all.list[0];
    ASSERT_GT(ring.GetCount(), 8);
    ExpectOnBoth(hill, level, ring, 1e-4);
    // Closed: the last point repeats the first.
    EXPECT_LE(At(hill, ring.m_p.front().s1, ring.m_p.front().t1)
                  .DistanceTo(At(hill, ring.m_p.back().s1, ring.m_p.back().t1)),
              1e-6);
    // 10 exp(-r^2 / 400) = 5: r = 20 sqrt(ln 2), within the grid's fit.
    const double r = 20.0 * std::sqrt(std::log(2.0));
    for (const P2_ST& p : ring.m_p) {
        const CPoint3d q = At(hill, p.s1, p.t1);
        EXPECT_NEAR(std::hypot(q.x - 40, q.y - 40), r, 0.5);
    }
}

TEST(SurfaceIntersection, CrossingLinesGoToBothSurfaces)
{
    CSurface cylinder, plane;
    MakeCylinder(cylinder, 10, 20);
    MakeLevel(plane, -5, 25, -15, 15, 0);
    short found = 0;
    int unresolved = -1;
    ASSERT_EQ(cylinder.IntersectSurface(1, &plane, 0, &found, 1, 1, &unresolved), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(unresolved, 0);
    EXPECT_EQ(cylinder.m_TrimLine.size(), 2u);
    EXPECT_EQ(plane.m_TrimLine.size(), 2u);

    // Surfaces that do not meet: nothing added, found stays 0.
    CSurface far;
    MakeLevel(far, -5, 25, -15, 15, 50);
    found = 1;
    ASSERT_EQ(cylinder.IntersectSurface(1, &far, 0, &found, 1, 1), 0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(cylinder.m_TrimLine.size(), 2u);
    EXPECT_TRUE(far.m_TrimLine.empty());
    EXPECT_EQ(cylinder.IntersectSurface(1, nullptr, 0, &found, 1, 1), 1);
}

TEST(SurfaceIntersection, PortionsThroughAHoleOfTheOtherSurfaceAreLeftOut)
{
    struct {
        int clip;
        size_t cylinderLines;
    } cases[] = {{0, 2u}, {1, 3u}};
    for (const auto& c : cases) {
        CSurface cylinder, plane;
        MakeCylinder(cylinder, 10, 20);
        MakeLevel(plane, -5, 25, -15, 15, 0);
        // A hole in the plane over the middle of the line at y = +10.
        ASSERT_EQ(plane.CutHole(CPoint3d(10, 10, 0), CPoint3d(0, 0, 1), 3.0), 0);
        short found = 0;
        ASSERT_EQ(cylinder.IntersectSurface(1, &plane, 0, &found, c.clip, 0), 0);
        EXPECT_EQ(found, 1);
        ASSERT_EQ(cylinder.m_TrimLine.size(), c.cylinderLines) << c.clip;
        if (!c.clip) continue;
        // No point of a kept portion lies inside the hole.
        for (const CTrimLine* line : cylinder.m_TrimLine)
            for (int k = 0; k < line->m_n; ++k) {
                const CTrimPoint& p = line->m_p[k];
                EXPECT_GE(std::hypot(p.x - 10, p.y - 10), 3.0 - 0.05);
            }
    }
}

TEST(SurfaceProjection, AlongAFlatSurfacesNormalMovesACopyOntoThePlane)
{
    CSurface plane;
    MakeLevel(plane, 0, 100, 0, 100, 2);
    const CPoint3d pts[3] = {CPoint3d(10, 10, 7), CPoint3d(30, 40, 9), CPoint3d(60, 20, 7)};
    CSpline spline(pts, 3);
    std::unique_ptr<CSpline> onPlane(plane.ProjectSplineAlongDir(spline, CPoint3d(0, 0, -3)));
    ASSERT_TRUE(onPlane);
    ASSERT_EQ(onPlane->m_n7, 3);
    EXPECT_NEAR(onPlane->m_p7[0].z, 2.0, 1e-9);
    EXPECT_NEAR(onPlane->m_p7[1].x, 30.0, 1e-9);
    EXPECT_NEAR(onPlane->m_p7[1].y, 40.0, 1e-9);

    CCubSpline cubic(pts, 3);
    SParamRange window;
    plane.GetParamRange(window, 0);
    std::unique_ptr<CCubSpline> moved(plane.ProjectCubicAlongDir(window, cubic, CPoint3d(0, 0, 1)));
    ASSERT_TRUE(moved);
    ASSERT_EQ(moved->NodeCount(), 3);
    EXPECT_NEAR(moved->Nodes()[2].z, 2.0, 1e-9);
}

TEST(SurfaceProjection, CurvesProjectedOntoACylinderLieOnIt)
{
    CSurface cylinder;
    MakeCylinder(cylinder, 10, 20);
    auto radius = [](const CPoint3d& p) { return std::hypot(p.y, p.z); };

    // A straight spline above the cylinder at y = 3, dropped along -z onto
    // the upper half (s from the top round to +y).
    const CPoint3d ends[2] = {CPoint3d(2, 3, 50), CPoint3d(18, 3, 50)};
    CSpline spline(ends, 2);
    SParamRange upper;
    cylinder.GetParamRange(upper, 0);
    upper.sTo = 4.0;
    std::unique_ptr<CSpline> onTop(cylinder.ProjectSplineAlongDir(spline, CPoint3d(0, 0, -1), &upper));
    ASSERT_TRUE(onTop);
    ASSERT_GE(onTop->m_n7, 2);
    for (int k = 0; k < onTop->m_n7; ++k) {
        const CPoint3d p = onTop->m_p7[k].Point();
        EXPECT_NEAR(p.y, 3.0, 1e-3);
        EXPECT_GT(p.z, 0.0);
        EXPECT_NEAR(radius(p), 10.0, 0.05);
    }
    const CPoint3d a = onTop->m_p7[0].Point(), b = onTop->m_p7[onTop->m_n7 - 1].Point();
    EXPECT_NEAR(std::fabs(a.x - b.x), 16.0, 1e-3);

    // A polyline of two segments, each dropped and joined.
    CLine poly;
    poly.AddPoint(CPoint3d(2, 3, 50));
    poly.AddPoint(CPoint3d(10, 3, 50));
    poly.AddPoint(CPoint3d(18, 5, 50));
    std::unique_ptr<CLine> dropped(cylinder.ProjectPolylineAlongDir(upper, poly, CPoint3d(0, 0, -1)));
    ASSERT_TRUE(dropped);
    ASSERT_GE(dropped->m_n, 3);
    for (int k = 0; k < dropped->m_n; ++k) EXPECT_NEAR(radius(dropped->m_Points[k]), 10.0, 0.1);
    EXPECT_NEAR(std::fabs(dropped->m_Points[0].x - dropped->m_Points[dropped->m_n - 1].x), 16.0, 0.1);

    // A curve beside the cylinder misses it.
    const CPoint3d aside[2] = {CPoint3d(2, 30, 50), CPoint3d(18, 30, 50)};
    CSpline missing(aside, 2);
    std::unique_ptr<CSpline> none(cylinder.ProjectSplineAlongDir(missing, CPoint3d(0, 0, -1)));
    EXPECT_FALSE(none);
}

TEST(SurfaceIntersection, ALineRefinedToAChordKeepsItsEndsAndEveryChordWithinIt)
{
    CSurface hill, cutter;
    MakeHill(hill);
    // A slanted plane across the hill from one border to the other.
    MakeFlat(cutter, CPoint3d(-10, 30, -5), CPoint3d(90, 30, -5), CPoint3d(-10, 50, 15), CPoint3d(90, 50, 15));
    Lines all;
    ASSERT_EQ(hill.IntersectAll(cutter, all.list), 0);
    ASSERT_EQ(all.list.size(), 1u);
    CLineParams& line = *all.list[0];
    const P2_ST first = line.m_p.front(), last = line.m_p.back();
    const int before = line.GetCount();
    const double chord = 1e-3;
    const int inserted = RefineLine(hill, cutter, line, chord);
    EXPECT_GT(inserted, 0);
    EXPECT_EQ(line.GetCount(), before + inserted);
    EXPECT_EQ(line.m_p.front().s1, first.s1);
    EXPECT_EQ(line.m_p.back().t1, last.t1);
    ExpectOnBoth(hill, cutter, line, 1e-6);
    // The middle of every chord against the curve point between its ends.
    CLineParams middles;
    for (int k = 0; k + 1 < line.GetCount(); ++k) {
        const P2_ST& p = line.m_p[k];
        const P2_ST& q = line.m_p[k + 1];
        middles.m_p.push_back(P2_ST{(p.s1 + q.s1) / 2, (p.t1 + q.t1) / 2, (p.s2 + q.s2) / 2, (p.t2 + q.t2) / 2, 0});
    }
    PolishLine(hill, cutter, middles);
    for (int k = 0; k + 1 < line.GetCount(); ++k) {
        const CPoint3d mid = (At(hill, line.m_p[k].s1, line.m_p[k].t1) + At(hill, line.m_p[k + 1].s1, line.m_p[k + 1].t1)) * 0.5;
        EXPECT_LE(At(hill, middles.m_p[k].s1, middles.m_p[k].t1).DistanceTo(mid), chord * 1.01) << k;
    }
}

// A long wavy crossing needs more points than a traced line may hold: the
// refinement still brings every chord within the tolerance.
TEST(SurfaceIntersection, ARefinedLineGrowsPastATracedLinesSizeToKeepItsChords)
{
    constexpr int n = 64;
    CSurface wavy, wall;
    MakeWavy(wavy, n);
    const double middle = 10.0 * (n - 1) / 2.0;
    MakeGrid(wall, n, 4, [&](int i, int j) {
        return CPoint3d(10.0 * i, middle + 8.0 * std::sin(0.5 * i) + 1.5 * j, -15.0 + 10.0 * j);
    });
    Lines all;
    ASSERT_EQ(wavy.IntersectAll(wall, all.list), 0);
    ASSERT_EQ(all.list.size(), 1u);
    CLineParams& line = *all.list[0];
    const double chord = 1e-3;
    RefineLine(wavy, wall, line, chord);
    EXPECT_GT(line.GetCount(), 1024);
    ExpectOnBoth(wavy, wall, line, 1e-6);
    CLineParams middles;
    for (int k = 0; k + 1 < line.GetCount(); ++k) {
        const P2_ST& p = line.m_p[k];
        const P2_ST& q = line.m_p[k + 1];
        middles.m_p.push_back(P2_ST{(p.s1 + q.s1) / 2, (p.t1 + q.t1) / 2, (p.s2 + q.s2) / 2, (p.t2 + q.t2) / 2, 0});
    }
    PolishLine(wavy, wall, middles);
    double worst = 0.0;
    for (int k = 0; k + 1 < line.GetCount(); ++k) {
        const CPoint3d mid = (At(wavy, line.m_p[k].s1, line.m_p[k].t1) + At(wavy, line.m_p[k + 1].s1, line.m_p[k + 1].t1)) * 0.5;
        worst = std::max(worst, At(wavy, middles.m_p[k].s1, middles.m_p[k].t1).DistanceTo(mid));
    }
    EXPECT_LE(worst, chord * 1.01);
}

TEST(SurfaceIntersection, AWallAcrossAFloorHalvesItThroughTheCrossingLine)
{
    // The wall x = 5 faces +x: without inverting, the floor loses the side
    // the wall's normal points to; inverted, the other side.
    struct {
        int invert;
        double keptFrom, keptTo;
    } cases[] = {{0, 0.0, 5.0}, {1, 5.0, 10.0}};
    for (const auto& c : cases) {
        CSurface floor, wall;
        MakeLevel(floor, 0, 10, 0, 10, 0);
        MakeFlat(wall, CPoint3d(5, -2, -5), CPoint3d(5, 12, -5), CPoint3d(5, -2, 5), CPoint3d(5, 12, 5));
        short found = 0;
        ASSERT_EQ(floor.IntersectSurface(c.invert, &wall, 0, &found, 0, 1), 0);
        EXPECT_EQ(found, 1);
        ASSERT_EQ(floor.m_TrimLine.size(), 1u);
        EXPECT_EQ(wall.m_TrimLine.size(), 1u);
        // Border to border on an untrimmed surface: a new grid, no cut-out.
        ASSERT_EQ(floor.ApplyTrims(), 0) << c.invert;
        floor.DeleteTrimLines();
        EXPECT_TRUE(floor.m_Cutout.empty());
        EXPECT_NEAR(floor.GetArea(), 50.0, 1e-3);
        CBoundBox box;
        floor.GetBoundBox(box);
        EXPECT_NEAR(box.XMin, c.keptFrom, 1e-3) << c.invert;
        EXPECT_NEAR(box.XMax, c.keptTo, 1e-3) << c.invert;
    }
}

TEST(SurfaceIntersection, AThinCylinderThroughAThickOneMeetsItInTwoRings)
{
    // The thick one about the x axis (r 10, x from 0 to 40); the thin one
    // about the z axis (r 4, z from -20 to 20) at x = 20 passes through it.
    CSurface thick, thin;
    MakeCylinder(thick, 10, 40, 25, 5);
    MakeGrid(thin, 25, 3, [](int i, int j) {
        const double a = 2 * kPi * i / 24;
        return CPoint3d(20 + 4 * std::cos(a), 4 * std::sin(a), -20.0 + 20.0 * j);
    });
    Lines all;
    int unresolved = -1;
    ASSERT_EQ(thick.IntersectAll(thin, all.list, &unresolved), 0);
    EXPECT_EQ(unresolved, 0);
    // A line ends where it reaches a grid border: both rings run from the
    // thin one's seam round to it again, and the upper ring is cut once more
    // where the thick one's seam runs along its top (y = 0, z = 10).
    ASSERT_EQ(all.list.size(), 3u);
    int upper = 0, lower = 0;
    for (const CLineParams* line : all.list) {
        ASSERT_GT(line->GetCount(), 4);
        ExpectOnBoth(thick, thin, *line, 1e-4);
        for (const P2_ST& q : line->m_p) {
            const CPoint3d p = At(thick, q.s1, q.t1);
            EXPECT_NEAR(std::hypot(p.y, p.z), 10.0, 0.1);
            EXPECT_NEAR(std::hypot(p.x - 20, p.y), 4.0, 0.05);
        }
        (At(thick, line->m_p[0].s1, line->m_p[0].t1).z > 0 ? upper : lower) += 1;
    }
    EXPECT_EQ(upper, 2);
    EXPECT_EQ(lower, 1);
}

namespace {

// Distance from p to the nearest chord of any of the lines (their points
// taken on a).
double DistanceToLines(const CSurface& a, const CLineParamsList& lines, const CPoint3d& p)
{
    double best = 1e300;
    for (const CLineParams* line : lines) {
        CPoint3d prev;
        for (size_t k = 0; k < line->m_p.size(); ++k) {
            const CPoint3d q = At(a, line->m_p[k].s1, line->m_p[k].t1);
            if (k > 0) {
                const CPoint3d d = q - prev;
                const double l2 = d.Dot(d);
                const double f = l2 > 0 ? std::clamp((p - prev).Dot(d) / l2, 0.0, 1.0) : 0.0;
                best = std::min(best, p.DistanceTo(prev + d * f));
            }
            prev = q;
        }
    }
    return best;
}

// Whether the two surfaces cross the same way all along the line: the
// line's direction against the cross product of the normals keeps its sign
// wherever the surfaces are clearly apart in direction. A line that passed
// through a point where they touch would change it there, and its cut-off
// side would be wrong on one part.
bool CrossesOneWay(const CSurface& a, const CSurface& b, const CLineParams& line)
{
    int sign = 0;
    for (size_t k = 0; k + 1 < line.m_p.size(); ++k) {
        const P2_ST& p = line.m_p[k];
        const P2_ST& q = line.m_p[k + 1];
        SSurfacePoint pa, pb;
        if (a.EvaluateFull((p.s1 + q.s1) / 2, (p.t1 + q.t1) / 2, pa, 3) ||
            b.EvaluateFull((p.s2 + q.s2) / 2, (p.t2 + q.t2) / 2, pb, 3))
            return false;
        const CPoint3d n = pa.N.Cross(pb.N);
        const double len = std::sqrt(n.Dot(n));
        if (len < 0.05) continue;
        const CPoint3d d = At(a, q.s1, q.t1) - At(a, p.s1, p.t1);
        const double g = n.Dot(d) / len;
        if (std::fabs(g) < 1e-9) continue;
        const int s = g > 0 ? 1 : -1;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    return true;
}

}  // namespace

TEST(SurfaceIntersection, CrossingCylindersGiveEveryBranchSplitWhereTheyTouch)
{
    // A cylinder of radius 100 standing on z = 0, 1000 high, and one of
    // radius r lying at height 500 along y (its axis at x = d) or along x
    // (its axis at y = d). The exact intersection: points of the standing
    // one, (100 cos a, 100 sin a, z), with (x - d)^2 + (z - 500)^2 = r^2 (or
    // y for x). With equal radii and crossing axes these are two ellipses
    // in two planes through the lying axis at 45 degrees, meeting where the
    // two surfaces touch: (+-100, 0, 500) (or (0, +-100, 500)). One of radius
    // 100 a millimetre off the axis just misses the standing one on the far
    // side, where the curve turns back close to where they would touch.
    struct {
        double r, d;
        bool alongX;
    } cases[] = {{100, 0, false}, {60, 0, false}, {60, 30, false}, {100, 20, false},
                 {100, 0, true},  {60, 30, true}, {100, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "r " << c.r << " d " << c.d << (c.alongX ? " along x" : " along y"));
        CSurface standing, lying;
        ASSERT_EQ(standing.MakeCylinder(CPoint3d(0, 0, 0), CPoint3d(0, 0, 1), 100, 1000, 0.02), 0);
        if (c.alongX)
            ASSERT_EQ(lying.MakeCylinder(CPoint3d(-500, c.d, 500), CPoint3d(1, 0, 0), c.r, 1000, 0.02), 0);
        else
            ASSERT_EQ(lying.MakeCylinder(CPoint3d(c.d, -500, 500), CPoint3d(0, 1, 0), c.r, 1000, 0.02), 0);
        const bool touching = c.r == 100 && c.d == 0;
        const CPoint3d touch[2] = {c.alongX ? CPoint3d(0, 100, 500) : CPoint3d(100, 0, 500),
                                   c.alongX ? CPoint3d(0, -100, 500) : CPoint3d(-100, 0, 500)};
        for (int order = 0; order < 2; ++order) {
            CSurface& a = order ? lying : standing;
            CSurface& b = order ? standing : lying;
            Lines all;
            int unresolved = -1;
            ASSERT_EQ(a.IntersectAll(b, all.list, &unresolved), 0);
            EXPECT_EQ(unresolved, 0);
            ASSERT_FALSE(all.list.empty());
            std::vector<CPoint3d> touchEnds[2];
            for (const CLineParams* line : all.list) {
                ASSERT_GE(line->GetCount(), 2);
                // The first trace's own accuracy.
                ExpectOnBoth(a, b, *line, 1e-3);
                EXPECT_TRUE(CrossesOneWay(a, b, *line));
                for (const P2_ST* end : {&line->m_p.front(), &line->m_p.back()}) {
                    const CPoint3d p = At(a, end->s1, end->t1);
                    for (int k = 0; k < 2; ++k)
                        if (p.DistanceTo(touch[k]) < 0.05) touchEnds[k].push_back(p);
                }
            }
            // The four branches through a touching point all end there, at
            // one point.
            for (const auto& ends : touchEnds) {
                ASSERT_EQ(ends.size(), touching ? 4u : 0u) << "order " << order;
                for (const CPoint3d& p : ends) EXPECT_LT(p.DistanceTo(ends[0]), 1e-6);
            }
            // Every exact point of the curve is near a line, also those
            // next to the seams and the touching points.
            double worst = 0.0;
            CPoint3d worstP;
            for (int k = 0; k < 720; ++k) {
                const double ang = 2 * kPi * k / 720;
                const double x = 100 * std::cos(ang), y = 100 * std::sin(ang);
                const double across = c.alongX ? y : x;
                const double h2 = c.r * c.r - (across - c.d) * (across - c.d);
                if (h2 < 0) continue;
                for (int sgn = -1; sgn <= 1; sgn += 2) {
                    const CPoint3d p(x, y, 500 + sgn * std::sqrt(h2));
                    const double dd = DistanceToLines(a, all.list, p);
                    if (dd > worst) worst = dd, worstP = p;
                }
            }
            // Within the traced chords, also round the sharp turns where a
            // wider cylinder's intersection swings back.
            EXPECT_LT(worst, 0.25) << "order " << order << " at " << worstP.x << " " << worstP.y << " " << worstP.z;
        }
    }
}

TEST(SurfaceIntersection, SurfacesThatOnlyTouchOrGrazeAnEdgeCutNothing)
{
    // A cylinder of radius 50 about the x axis (x from 0 to 200) against the
    // plane z = h over [x0, x1] x [-100, 100]. Lying on the plane it touches
    // along its lowest line; standing just off the plane's end x = 0 it
    // meets the plane's edge at one point of its rim; lower, it crosses the
    // plane along two lines.
    struct {
        const char* name;
        double h, x0, x1;
        size_t lines;
    } cases[] = {{"lying on", -50, -50, 250, 0}, {"touching the edge with its rim", -50, -100, 0, 0},
                 {"crossing", -30, -50, 250, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSurface cylinder, plane;
        ASSERT_EQ(cylinder.MakeCylinder(CPoint3d(0, 0, 0), CPoint3d(1, 0, 0), 50, 200, 0.02), 0);
        MakeLevel(plane, c.x0, c.x1, -100, 100, c.h);
        short found = 0;
        ASSERT_EQ(cylinder.IntersectSurface(1, &plane, 0, &found, 1, 1), 0);
        EXPECT_EQ(cylinder.m_TrimLine.size(), c.lines);
        EXPECT_EQ(plane.m_TrimLine.size(), c.lines);
    }
}

// A flat disc of many cells (ruled round its centre, its grid closing on a
// seam from the centre to (r, 0, 0)) against a flat wall x = d: the line
// the two planes share, over the chord of the disc that lies on the wall,
// whatever the seam, the centre or the wall's border lying in the disc's
// plane does to the grid parameters. The grid's fitting opens the centre
// into a ring of about 0.05 (its nodes would coincide): the line runs on
// across that hole, the disc's side of it standing on the ring there.
TEST(SurfaceIntersection, AFlatDiscMeetsAWallAlongTheWholeChord)
{
    constexpr double r = 100.0;
    struct Case {
        const char* name;
        double d;                   // the wall's plane x = d
        double yFrom, zFrom, zTo;  // the wall's extent (y up to 200)
        double length;              // of the crossing
        double slack;               // of the crossing's length
        double hole;                // how far the disc's points may stand off near the centre
    };
    const double chord50 = std::sqrt(r * r - 50.0 * 50.0);
    const Case cases[] = {
        {"across the seam", 50, -200, -50, 50, 2 * chord50, 0.05, 0.0},
        {"away from the seam", -50, -200, -50, 50, 2 * chord50, 0.05, 0.0},
        {"through the centre", 0, -200, -50, 50, 2 * r, 0.05, 0.06},
        {"wall ending on the disc", 50, 0, -50, 50, chord50, 0.05, 0.0},
        {"wall standing on the disc", 50, -200, 0, 50, 2 * chord50, 0.05, 0.0},
        {"wall hanging from the disc", -70, -200, -50, 0, 2 * std::sqrt(r * r - 70.0 * 70.0), 0.05, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSurface disc, wall;
        const int np = 61;
        MakeGrid(disc, np, 2, [=](int i, int j) {
            const double a = 2 * kPi * i / (np - 1);
            return j == 1 ? CPoint3d() : CPoint3d(r * std::cos(a), r * std::sin(a), 0);
        });
        disc.m_Type = SURFACE_PLANE;
        MakeFlat(wall, CPoint3d(c.d, c.yFrom, c.zFrom), CPoint3d(c.d, 200, c.zFrom), CPoint3d(c.d, c.yFrom, c.zTo),
                 CPoint3d(c.d, 200, c.zTo));
        for (int order = 0; order < 2; ++order) {
            CSurface& a = order ? wall : disc;
            CSurface& b = order ? disc : wall;
            Lines all;
            ASSERT_EQ(a.IntersectAll(b, all.list), 0);
            ASSERT_FALSE(all.list.empty());
            double length = 0.0;
            for (const CLineParams* line : all.list) {
                ASSERT_GE(line->GetCount(), 2);
                for (size_t k = 0; k < line->m_p.size(); ++k) {
                    const CPoint3d p = At(a, line->m_p[k].s1, line->m_p[k].t1);
                    const CPoint3d q = At(b, line->m_p[k].s2, line->m_p[k].t2);
                    const CPoint3d& onWall = order ? p : q;
                    const double tol = std::hypot(onWall.x, onWall.y) < 2 * c.hole ? c.hole : 1e-5;
                    EXPECT_LE(p.DistanceTo(q), tol) << line->m_p[k].s1 << " " << line->m_p[k].t1;
                    EXPECT_NEAR(onWall.x, c.d, 1e-5);
                    EXPECT_NEAR(p.x, c.d, tol);
                    EXPECT_NEAR(p.z, 0.0, 1e-5);
                    EXPECT_LE(std::hypot(p.x, p.y), r + 1e-3);
                    // Measured on the wall, which has no hole.
                    if (k > 0)
                        length += onWall.DistanceTo(order ? At(a, line->m_p[k - 1].s1, line->m_p[k - 1].t1)
                                                          : At(b, line->m_p[k - 1].s2, line->m_p[k - 1].t2));
                }
            }
            // The disc's rim is a spline through its nodes; between them it
            // strays from the circle by far less than this.
            EXPECT_NEAR(length, c.length, c.slack);
        }
    }
}

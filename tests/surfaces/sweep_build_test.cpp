// Surfaces swept along guides, pipes, strips and discs, section faces, the
// frame and turning of flat faces, and conic lofts.
#include "surface_test_util.h"

#include "curves/figures/conic.h"
#include "curves/figures/cubspline.h"
#include "curves/figures/curveview.h"
#include "curves/segments/spline.h"
#include "geometry/line2p.h"
#include "geometry/plane.h"
#include "geometry/systemcoord.h"
#include "surfaces/surfview.h"
#include "support/message_capture.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// Takes parameters counted from 1, with fractions falling between nodes. A failed evaluation marks
// the test failed, but the point is still returned, so the comparison that follows runs as well.
CPoint3d At(const CSurface& s, double u, double v)
{
    CPoint3d p;
    EXPECT_EQ(s.Evaluate(u, v, p, 3), 0);
    return p;
}

// Takes indices counted from 0, unlike At: node (i, j) is the point at parameters (i + 1, j + 1).
CPoint3d NodeAt(const CSurface& s, int i, int j) { return s.GetNodeAt(i, j)->Point(); }

// Gives points alone, so the tangents are left to the spline. Tests that need exact directions use
// SplineWithTangents instead.
std::unique_ptr<CSpline> SplineThrough(const std::vector<CPoint3d>& pts)
{
    return std::make_unique<CSpline>(pts.data(), static_cast<int>(pts.size()));
}

std::unique_ptr<CCubSpline> CubThrough(const std::vector<CPoint3d>& pts)
{
    return std::make_unique<CCubSpline>(pts.data(), static_cast<int>(pts.size()));
}

// A spline through nodes with the given (exact) tangents.
std::unique_ptr<CSpline> SplineWithTangents(const std::vector<CPoint3d>& pts, const std::vector<CPoint3d>& tans)
{
    // Each point is paired with the tangent of the same index, so tans must be at least as long as
    // pts.
    std::vector<CPoint7d> nodes;
    for (size_t i = 0; i < pts.size(); ++i) nodes.emplace_back(pts[i], tans[i], 0.0);
    return std::make_unique<CSpline>(nodes.data(), static_cast<int>(nodes.size()));
}

// A quarter circle of radius r about the origin in the XY plane, from +X to
// +Y, with exact tangents at n nodes.
std::unique_ptr<CSpline> QuarterCircle(double r, int n)
{
    std::vector<CPoint3d> pts, tans;
    for (int i = 0; i < n; ++i) {
        // The quarter is divided into n - 1 equal steps, so n must be at least 2. With n = 7 the
        // nodes are 15 degrees apart. The tangents are the unit derivatives of the circle, which
        // leaves no fitting error in the guide.
        const double a = kPi / 2 * i / (n - 1);
        pts.emplace_back(r * std::cos(a), r * std::sin(a), 0.0);
        tans.emplace_back(-std::sin(a), std::cos(a), 0.0);
    }
    return SplineWithTangents(pts, tans);
}

// Measures from the Z axis through the origin, so it suits only shapes built about that axis.
double RadiusAboutZ(const CPoint3d& p) { return std::hypot(p.x, p.y); }

// A bow in the XY plane from (0, 0) to (20, 0).
std::vector<CPoint3d> Bow() { return {{0, 0, 0}, {5, 3, 0}, {10, 4, 0}, {15, 3, 0}, {20, 0, 0}}; }

}  // namespace

// ---- Sweeps along one guide --------------------------------------------------------------

TEST(Sweep, AlongAStraightRailEqualsTheExtrusionInEveryMode)
{
    auto profile = SplineThrough(Bow());
    const CPoint3d up(0, 0, 1);
    CSurface extruded;
    ASSERT_EQ(extruded.ExtrudeSpline(profile.get(), &up, 0.0, 30.0), 0);
    for (int mode : {0, 1, 5}) {
        auto rail = SplineThrough({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}, {0, 0, 30}});
        // Sweep moves the generator it is given, so each mode needs a fresh one. Reusing it would
        // start the next sweep at z = 30.
        auto g = SplineThrough(Bow());
        CSurface swept;
        ASSERT_EQ(swept.Sweep(g.get(), rail.get(), mode), 0) << mode;
        // Generator nodes become the s direction and rail nodes the t direction: 5 nodes of the
        // bow by 4 of the rail.
        EXPECT_EQ(swept.m_np, 5);
        EXPECT_EQ(swept.m_nl, 4);
        // The two surfaces have different t ranges, 1 to 4 for the sweep and 1 to 2 for the
        // extrusion. The fraction f maps to both: f = 0.5 is 2.5 on one and 1.5 on the other, both
        // at z = 15.
        for (double f : {0.0, 0.3, 0.5, 1.0})
            for (double u : {1.0, 1.5, 2.7, 5.0})
                EXPECT_TRUE(NearPoint(At(swept, u, 1.0 + 3.0 * f), At(extruded, u, 1.0 + f), 1e-6))
                    << "mode " << mode << " s " << u << " f " << f;
        // The same within the cells' chord error.
        EXPECT_NEAR(swept.GetArea(), extruded.GetArea(), 0.01 * extruded.GetArea());
        // The generator was carried along and ends at the rail's end.
        EXPECT_TRUE(NearPoint(g->m_p7[0].Point(), CPoint3d(0, 0, 30), 1e-9));
    }
}

TEST(Sweep, TurnsWithTheGuideAroundAQuarterCircle)
{
    // The rail runs from (50, 0, 0) to (0, 50, 0) about the Z axis, so a copy that turns with it
    // has rotated by 90 degrees at station 6.
    auto rail = QuarterCircle(50.0, 7);
    // A radial and an upright segment standing across the rail at its start.
    auto radial = SplineThrough({{50, 0, 0}, {55, 0, 0}, {60, 0, 0}});
    CSurface a;
    ASSERT_EQ(a.Sweep(radial.get(), rail.get(), 1), 0);
    EXPECT_TRUE(NearPoint(NodeAt(a, 0, 6), CPoint3d(0, 50, 0), 1e-6));
    EXPECT_TRUE(NearPoint(NodeAt(a, 2, 6), CPoint3d(0, 60, 0), 1e-6));
    // Every copy stays radial: its far end is 60 from the circle's axis.
    for (int j = 0; j < 7; ++j) EXPECT_NEAR(RadiusAboutZ(NodeAt(a, 2, j)), 60.0, 1e-6) << j;

    // This segment is parallel to the axis of the turn, so it keeps its direction. Its top goes
    // from (50, 0, 10) to (0, 50, 10).
    auto upright = SplineThrough({{50, 0, 0}, {50, 0, 5}, {50, 0, 10}});
    CSurface b;
    ASSERT_EQ(b.Sweep(upright.get(), rail.get(), 1), 0);
    EXPECT_TRUE(NearPoint(NodeAt(b, 2, 6), CPoint3d(0, 50, 10), 1e-6));
    // 25 high and 2 pi 50 / 4 long.
    EXPECT_NEAR(b.GetArea(), 10.0 * 50.0 * kPi / 2, 0.005 * 10.0 * 50.0 * kPi / 2);
}

TEST(Sweep, LevelModeTiltsWithoutTurningInPlan)
{
    // The guide climbs in the XZ plane; an upright generator tilts back with
    // it, one across the guide stays across.
    std::vector<CPoint3d> pts, tans;
    for (int i = 0; i < 5; ++i) {
        // The tangent angles are chosen separately from the slopes of the points. At i = 4 the
        // tangent is at 1.2 rad, about 69 degrees, while the parabola there rises at about 58. The
        // check below thus shows that the sweep obeys the stored tangents.
        const double a = 0.3 * i;  // the climb steepens node by node
        pts.emplace_back(100.0 * i, 0.0, 20.0 * i * i);
        tans.emplace_back(std::cos(a), 0.0, std::sin(a));
    }
    auto guide = SplineWithTangents(pts, tans);
    auto upright = SplineThrough({{0, 0, 0}, {0, 0, 10}});
    CSurface s;
    ASSERT_EQ(s.Sweep(upright.get(), guide.get(), 0), 0);
    for (int j = 0; j < 5; ++j) {
        // The vector from the first to the second generator node shows how the section stands. A
        // zero y means no turn to the side, and length 10 means it was moved rigidly.
        const CPoint3d d = NodeAt(s, 1, j) - NodeAt(s, 0, j);
        EXPECT_NEAR(d.y, 0.0, 1e-6) << j;
        EXPECT_NEAR(d.Length(), 10.0, 1e-6) << j;
        // Square to the guide at every node.
        EXPECT_NEAR(d.Dot(tans[static_cast<size_t>(j)]), 0.0, 1e-6) << j;
    }
    // The tilt is about the Y direction, and this generator lies along it, so it must come through
    // unchanged at all five stations.
    auto across = SplineThrough({{0, 0, 0}, {0, 10, 0}});
    CSurface t;
    ASSERT_EQ(t.Sweep(across.get(), guide.get(), 0), 0);
    for (int j = 0; j < 5; ++j)
        EXPECT_TRUE(NearPoint(NodeAt(t, 1, j) - NodeAt(t, 0, j), CPoint3d(0, 10, 0), 1e-6)) << j;
}

TEST(Sweep, RefusesMissingCurves)
{
    MessageCapture capture;
    auto g = SplineThrough(Bow());
    CSurface s;
    EXPECT_EQ(s.Sweep(nullptr, g.get(), 1), 1);
    EXPECT_EQ(s.Sweep(g.get(), nullptr, 1), 1);
    EXPECT_TRUE(capture.Saw("CSpline==NULL"));
    // Emptying the list ensures that the messages found next come from SweepProfile and not from
    // the calls above.
    capture.texts.clear();
    // With both curves missing the generator is reported. The guide's own message is tested
    // further down with a valid profile.
    EXPECT_EQ(s.SweepProfile(nullptr, nullptr), 1);
    EXPECT_TRUE(capture.Saw("gener==NULL"));
    auto profile = CubThrough(Bow());
    EXPECT_EQ(s.SweepProfile(profile.get(), nullptr), 1);
    EXPECT_TRUE(capture.Saw("guide==NULL"));
}

TEST(SweepProfile, CircleAlongAStraightGuideIsACylinder)
{
    CCubSpline circle(CPoint3d(), 5.0, 0.01);
    auto guide = CubThrough({{0, 0, 0}, {0, 0, 20}});
    CSurface s;
    ASSERT_EQ(s.SweepProfile(&circle, guide.get()), 0);
    // The guide has two nodes, which give two stations, at z = 0 and z = 20.
    ASSERT_EQ(s.m_nl, 2);
    for (int j = 0; j < s.m_nl; ++j)
        for (int i = 0; i < s.m_np; ++i) {
            EXPECT_NEAR(RadiusAboutZ(NodeAt(s, i, j)), 5.0, 1e-6);
            EXPECT_NEAR(NodeAt(s, i, j).z, 20.0 * j, 1e-6);
        }
    // The exact area is 2 pi * 5 * 20, about 628.3. The bound allows the radius to be off by 0.1,
    // which is about 12.6 in area, to cover the flat cells along the circle.
    EXPECT_NEAR(s.GetArea(), 2 * kPi * 5.0 * 20.0, 2 * kPi * 20.0 * 0.1);
}

// ---- Sweeps between two guides -----------------------------------------------------------

TEST(SweepTwoGuides, MiddleOfTheGeneratorRidesTheSecondGuide)
{
    auto g1 = CubThrough({{0, 0, 0}, {50, 0, 0}, {100, 0, 0}});
    auto g2 = CubThrough({{0, 10, 0}, {50, 10, 0}, {100, 10, 0}});
    // The middle node is at y = 5 and guide 2 at y = 10, so the generator has to be stretched by
    // 10 / 5 = 2. Its end at y = 10 then lands on 20.
    auto gen = CubThrough({{0, 0, 0}, {0, 5, 0}, {0, 10, 0}});
    CSurface a;
    ASSERT_EQ(a.SweepTwoGuides(gen.get(), g1.get(), g2.get()), 0);
    for (int j = 0; j < a.m_nl; ++j) {
        EXPECT_NEAR(NodeAt(a, 0, j).y, 0.0, 1e-6);
        // Its middle reaches guide 2, so its end reaches twice as far.
        EXPECT_NEAR(NodeAt(a, a.m_np - 1, j).y, 20.0, 1e-3) << j;
    }
    // Given the other way round, the guide nearer to the generator's start
    // is still the one it starts on.
    CSurface b;
    // The same generator is passed again, so the equality below also relies on the first call
    // having left it as it was, unlike Sweep, which carries its generator along.
    ASSERT_EQ(b.SweepTwoGuides(gen.get(), g2.get(), g1.get()), 0);
    ASSERT_EQ(b.m_nl, a.m_nl);
    for (int j = 0; j < a.m_nl; ++j)
        for (int i = 0; i < a.m_np; ++i) EXPECT_TRUE(NearPoint(NodeAt(a, i, j), NodeAt(b, i, j), 1e-9));
}

TEST(SweepTwoGuides, RefusesBadInput)
{
    MessageCapture capture;
    // One curve can fill all the roles here, because the missing argument is refused before the
    // geometry matters. The three messages differ and collect in one capture.
    auto g = CubThrough({{0, 0, 0}, {10, 0, 0}});
    CSurface s;
    EXPECT_EQ(s.SweepTwoGuides(nullptr, g.get(), g.get()), 1);
    EXPECT_EQ(s.SweepTwoGuides(g.get(), nullptr, g.get()), 1);
    EXPECT_EQ(s.SweepTwoGuides(g.get(), g.get(), nullptr), 1);
    EXPECT_TRUE(capture.Saw("gener==NULL!!"));
    EXPECT_TRUE(capture.Saw("guide1==NULL!!"));
    EXPECT_TRUE(capture.Saw("guide2==NULL!!"));
}

TEST(SweepTwoGuidesBlend, EqualGeneratorsBetweenParallelGuidesGiveEqualLines)
{
    // The nodes are unevenly spaced at 0, 40 and 100, so the stations need not be evenly spread.
    // The checks below therefore compare shapes rather than x positions.
    auto g1 = CubThrough({{0, 0, 0}, {40, 0, 0}, {100, 0, 0}});
    auto g2 = CubThrough({{0, 10, 0}, {40, 10, 0}, {100, 10, 0}});
    auto a = CubThrough({{0, 0, 0}, {0, 5, 4}, {0, 10, 0}});
    auto b = CubThrough({{0, 0, 0}, {0, 5, 4}, {0, 10, 0}});
    CSurface s;
    ASSERT_EQ(s.SweepTwoGuidesBlend(a.get(), b.get(), g1.get(), g2.get()), 0);
    ASSERT_GE(s.m_nl, 3);
    for (int j = 0; j < s.m_nl; ++j) {
        // The first node's move from station 0 serves as the translation of the whole section. It
        // must have no y or z part, and subtracting it must bring the other nodes back onto
        // station 0.
        const CPoint3d shift = NodeAt(s, 0, j) - NodeAt(s, 0, 0);
        EXPECT_NEAR(shift.y, 0.0, 1e-6);
        EXPECT_NEAR(shift.z, 0.0, 1e-6);
        for (int i = 0; i < s.m_np; ++i)
            EXPECT_TRUE(NearPoint(NodeAt(s, i, j) - shift, NodeAt(s, i, 0), 1e-6)) << i << " " << j;
    }
    EXPECT_NEAR(NodeAt(s, 0, s.m_nl - 1).x, 100.0, 1e-6);
    CSurface swapped;
    // The order of the guides must not matter, so swapping them has to give the same nodes to
    // 1e-9.
    ASSERT_EQ(swapped.SweepTwoGuidesBlend(a.get(), b.get(), g2.get(), g1.get()), 0);
    ASSERT_EQ(swapped.m_nl, s.m_nl);
    for (int j = 0; j < s.m_nl; ++j)
        for (int i = 0; i < s.m_np; ++i) EXPECT_TRUE(NearPoint(NodeAt(s, i, j), NodeAt(swapped, i, j), 1e-9));
}

TEST(SweepTwoGuidesBlend, RefusesMissingCurvesAndClosedGenerators)
{
    MessageCapture capture;
    auto c = CubThrough({{0, 0, 0}, {10, 0, 0}});
    CSurface s;
    EXPECT_EQ(s.SweepTwoGuidesBlend(c.get(), nullptr, c.get(), c.get()), 1);
    EXPECT_TRUE(capture.Saw("CSpline==NULL"));
    // A curve object without nodes is a different case from a null pointer and has its own
    // message.
    CCubSpline empty;
    EXPECT_EQ(s.SweepTwoGuidesBlend(c.get(), &empty, c.get(), c.get()), 1);
    EXPECT_TRUE(capture.Saw("gener2=NULL!"));
    // A generator that ends where it starts cannot be aimed at guide 2.
    auto g1 = CubThrough({{0, 0, 0}, {100, 0, 0}});
    auto g2 = CubThrough({{0, 10, 0}, {100, 10, 0}});
    // With centre (-5, 0, 0) and radius 5 the circle starts at the origin, on guide 1, and returns
    // there. The vector from its start to its end is zero, so it gives no direction towards guide
    // 2.
    CCubSpline ring(CPoint3d(-5, 0, 0), 5.0, 0.1);
    ASSERT_TRUE(NearPoint(ring.Nodes()[0].Point(), CPoint3d(0, 0, 0), 1e-9));
    EXPECT_EQ(s.SweepTwoGuidesBlend(&ring, &ring, g1.get(), g2.get()), 1);
    EXPECT_TRUE(capture.Saw("Imposible geometry!!"));
}

TEST(SweepBlend, WithoutTurningTheSectionsMorphInPlace)
{
    // The sections lie along different axes, Y and Z, so the share each one has in a blend can be
    // read straight from the coordinates.
    auto a = CubThrough({{0, 0, 0}, {0, 5, 0}, {0, 10, 0}});
    auto b = CubThrough({{0, 0, 0}, {0, 0, 5}, {0, 0, 10}});
    // A guide that bends: with mode 2 that changes nothing of the sections.
    auto guide = CubThrough({{0, 0, 0}, {30, 10, 0}, {60, 40, 0}, {80, 80, 0}});
    CSurface s;
    ASSERT_EQ(s.SweepBlend(a.get(), b.get(), guide.get(), 2), 0);
    ASSERT_EQ(s.m_nl, 4);
    // The spline made from the guide supplies the arc length at its nodes, which the blend weight
    // is measured by.
    CSpline g(*guide);
    for (int j = 0; j < s.m_nl; ++j) {
        // f is the part of the guide's length covered at station j, running from 0 to 1. At f =
        // 0.25 the section's end would stand at P + (0, 7.5, 2.5).
        const double f = g.m_p7[j].s / g.GetLength();
        const CPoint3d P = g.m_p7[j].Point();
        EXPECT_TRUE(NearPoint(NodeAt(s, 0, j), P, 1e-6)) << j;
        EXPECT_TRUE(NearPoint(NodeAt(s, s.m_np - 1, j), P + CPoint3d(0, 10 * (1 - f), 10 * f), 1e-6)) << j;
    }
    MessageCapture capture;
    EXPECT_EQ(s.SweepBlend(a.get(), nullptr, guide.get(), 2), 1);
    EXPECT_TRUE(capture.Saw("CContour==NULL"));
}

TEST(SweepBlend, TurningCarriesEachGeneratorFromItsOwnEnd)
{
    // Along a quarter circle the first generator stands radial at the start
    // and the second radial at the end: both ends of the surface are radial.
    auto guide = CubThrough({{50, 0, 0}, {35.3553, 35.3553, 0}, {0, 50, 0}});
    // Both generators are drawn at the origin as they should stand at their own end of the guide:
    // a along X, which is radial at the start, and b along Y, which is radial at the finish.
    auto a = CubThrough({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}});
    auto b = CubThrough({{0, 0, 0}, {0, 5, 0}, {0, 10, 0}});
    CSurface s;
    ASSERT_EQ(s.SweepBlend(a.get(), b.get(), guide.get(), 1), 0);
    const int last = s.m_nl - 1;
    // At the two ends nothing is turned or blended away. a's end gives 50 + 10 = 60 on X, and at
    // the last station b's gives 60 on Y.
    EXPECT_TRUE(NearPoint(NodeAt(s, s.m_np - 1, 0), CPoint3d(60, 0, 0), 1e-6));
    EXPECT_TRUE(NearPoint(NodeAt(s, s.m_np - 1, last), CPoint3d(0, 60, 0), 1e-6));
}

// ---- Pipes --------------------------------------------------------------------------------

TEST(Pipe, StraightPipeEqualsTheCylinder)
{
    auto guide = CubThrough({{0, 0, 0}, {0, 0, 20}});
    CSurface pipe;
    ASSERT_EQ(pipe.MakePipe(guide.get(), 5.0), 0);
    EXPECT_EQ(pipe.m_Type, SURFACE_PIPE);
    // Nine nodes make eight spans of the circle. The ninth repeats the first to close the section,
    // as checked below.
    ASSERT_EQ(pipe.m_np, 9);
    ASSERT_EQ(pipe.m_nl, 2);
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(RadiusAboutZ(NodeAt(pipe, i, 0)), 5.0, 1e-9);
        EXPECT_TRUE(NearPoint(NodeAt(pipe, i, 1) - NodeAt(pipe, i, 0), CPoint3d(0, 0, 20), 1e-9));
    }
    EXPECT_TRUE(NearPoint(NodeAt(pipe, 0, 0), NodeAt(pipe, 8, 0), 1e-9));

    CSurface cylinder;
    ASSERT_EQ(cylinder.MakeCylinder(CPoint3d(), CPoint3d(0, 0, 1), 5.0, 20.0, 0.01), 0);
    // Points between the nodes too lie on the same circle of radius 5.
    for (const CSurface* s : {&pipe, &cylinder})
        for (double u = 1.0; u <= s->m_np; u += 0.25)
            for (double v : {1.0, 1.5, 2.0}) EXPECT_NEAR(RadiusAboutZ(At(*s, u, v)), 5.0, 0.01) << u;
    // Both within the chord error of the area's cells along the circle.
    const double area = 2 * kPi * 5.0 * 20.0, bound = 2 * kPi * 20.0 * CSurface::kAreaTolerance;
    // The exact value is 2 pi * 5 * 20, about 628.3. The bound is that of a ring with the width of
    // the area tolerance, taken along the 20 of length.
    EXPECT_NEAR(pipe.GetArea(), area, bound);
    EXPECT_NEAR(cylinder.GetArea(), area, bound);
    EXPECT_NEAR(pipe.GetArea(), cylinder.GetArea(), bound);

    // The seam is not an edge: only the two end circles are.
    ASSERT_EQ(pipe.BuildEdges(), 0);
    EXPECT_EQ(pipe.GetEdgeCount(), 2);

    // The link-line spline guide gives the same pipe.
    CSpline spline(*guide);
    CSurface same;
    ASSERT_EQ(same.MakePipeSpline(&spline, 5.0), 0);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 9; ++i) EXPECT_TRUE(NearPoint(NodeAt(same, i, j), NodeAt(pipe, i, j), 1e-12));
}

TEST(Pipe, LyingPipeSeenFromAboveShowsItsTwoSides)
{
    auto guide = CubThrough({{0, 0, 0}, {50, 0, 0}, {100, 0, 0}});
    CSurface pipe;
    ASSERT_EQ(pipe.MakePipe(guide.get(), 5.0), 0);
    // No view is passed, so the silhouette is the one seen along Z. For a pipe lying on the X axis
    // it consists of the lines y = 5 and y = -5 at z = 0.
    ASSERT_EQ(pipe.BuildSilhouette(nullptr), 0);
    ASSERT_EQ(pipe.m_Outline.size(), 2u);
    // One y is kept from each line. Their product is negative only when the lines lie on opposite
    // sides, so finding the same side twice would fail even though both distances from the axis
    // fit.
    double side[2];
    for (int k = 0; k < 2; ++k) {
        const CTrimLine* line = pipe.m_Outline[static_cast<size_t>(k)];
        ASSERT_GE(line->GetCount(), 2);
        side[k] = line->GetNode(0)->y;
        for (int i = 0; i < line->GetCount(); ++i) {
            EXPECT_NEAR(std::fabs(line->GetNode(i)->y), 5.0, 0.05);
            EXPECT_NEAR(line->GetNode(i)->z, 0.0, 0.05);
        }
    }
    EXPECT_LT(side[0] * side[1], 0.0);
}

TEST(Pipe, SectionStaysSquareToABendingGuide)
{
    auto guide = QuarterCircle(40.0, 6);
    CSurface pipe;
    ASSERT_EQ(pipe.MakePipeSpline(guide.get(), 3.0), 0);
    for (int j = 0; j < pipe.m_nl; ++j) {
        // Station j of the pipe belongs to node j of the guide, so the guide's own point and
        // tangent can be used to check the section.
        const CPoint3d P = guide->m_p7[j].Point(), T = guide->m_p7[j].Tangent();
        for (int i = 0; i < pipe.m_np; ++i) {
            // From the centre, a node of the section must be one radius away and perpendicular to
            // the tangent. The two checks together place it on a circle square to the guide.
            const CPoint3d d = NodeAt(pipe, i, j) - P;
            EXPECT_NEAR(d.Length(), 3.0, 1e-6) << i << " " << j;
            EXPECT_NEAR(d.Dot(T), 0.0, 1e-6) << i << " " << j;
        }
    }
}

TEST(Pipe, OppositeTangentsOnlyMoveTheSection)
{
    // Turning one tangent into its opposite has no unique axis, since their cross product is zero.
    // The section is expected to be carried along without any rotation.
    auto guide = SplineWithTangents({{0, 0, 0}, {0, 0, 10}}, {{0, 0, 1}, {0, 0, -1}});
    CSurface pipe;
    ASSERT_EQ(pipe.MakePipeSpline(guide.get(), 2.0), 0);
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(NearPoint(NodeAt(pipe, i, 1) - NodeAt(pipe, i, 0), CPoint3d(0, 0, 10), 1e-9));
}

TEST(Pipe, RefusesNoGuideAndOneNode)
{
    MessageCapture capture;
    CSurface pipe;
    EXPECT_EQ(pipe.MakePipe(nullptr, 1.0), 1);
    EXPECT_TRUE(capture.Saw("Guide=NULL!"));
    // A guide with one node is not null but has no length to run a pipe along. Any non-zero result
    // will do here, while the null guide must give 1.
    auto one = SplineWithTangents({{0, 0, 0}}, {{0, 0, 1}});
    EXPECT_NE(pipe.MakePipeSpline(one.get(), 1.0), 0);
}

// ---- Strips and discs -------------------------------------------------------------------------

TEST(Strip, ParallelogramAlongTheDirection)
{
    const LINE_2P seg(CPoint3d(0, 0, 0), CPoint3d(10, 0, 0));
    const CPoint3d dir(0, 1, 0);
    CSurface s;
    // The segment of 10 is carried 20 along +Y, giving an area of 200. The normal follows segment
    // cross direction, X cross Y, which is +Z.
    ASSERT_EQ(s.MakeStrip(&seg, &dir, 20.0), 0);
    EXPECT_EQ(s.m_Type, SURFACE_PLANE);
    EXPECT_TRUE(NearPoint(NodeAt(s, 1, 1), CPoint3d(10, 20, 0)));
    EXPECT_NEAR(s.GetArea(), 200.0, 1e-6);
    SSurfacePoint p;
    ASSERT_EQ(s.EvaluateFull(1.5, 1.5, p, 3), 0);
    EXPECT_TRUE(NearPoint(p.N, CPoint3d(0, 0, 1), 1e-9));

    CSurface flat;
    // With zero width the return value is deliberately left out of the checks. What must hold is
    // that the type is set and the far row falls on the near one.
    flat.MakeStrip(&seg, &dir, 0.0);
    EXPECT_EQ(flat.m_Type, SURFACE_PLANE);
    EXPECT_TRUE(NearPoint(NodeAt(flat, 1, 1), NodeAt(flat, 1, 0)));
}

TEST(Disc, AreaIsPiRSquaredWithinTheChordError)
{
    struct Case {
        const char* name;
        CPoint3d centre, dir;
        double r;
        bool cap;
    };
    const Case cases[] = {
        {"disc at origin", {0, 0, 0}, {0, 0, 1}, 10.0, false},
        {"cap at origin", {0, 0, 0}, {0, 0, 1}, 10.0, true},
        {"disc elsewhere", {1, 2, 3}, {1, 0, 0}, 4.0, false},
        {"cap elsewhere", {1, 2, 3}, {0, -1, 0}, 4.0, true},
    };
    // This applies to the cap alone. MakeDisc takes no tolerance, so the bounds below allow it
    // 0.01.
    const double tol = 0.02;
    for (const Case& c : cases) {
        CSurface s;
        // The call also does the trimming, so one cut-out and one edge, the circle, must exist
        // afterwards without any further step.
        const int r = c.cap ? s.MakeCircleCap(&c.centre, &c.dir, c.r, tol) : s.MakeDisc(&c.centre, &c.dir, c.r);
        ASSERT_EQ(r, 0) << c.name;
        EXPECT_EQ(s.m_Type, SURFACE_PLANE) << c.name;
        EXPECT_EQ(s.m_Cutout.size(), 1u) << c.name;
        EXPECT_EQ(s.GetEdgeCount(), 1) << c.name;
        EXPECT_EQ(s.m_TrimCounter, 1) << c.name;
        // The circle keeps its inside: the disc stays, the corners go.
        const double area = s.GetKeptArea(300);
        // For r = 10 this is about 314.16. The first term of the bound is a ring as wide as the
        // tolerance, about 0.63 for the disc and 1.26 for the cap, and the second adds 0.2
        // percent, another 0.63.
        const double exact = kPi * c.r * c.r;
        EXPECT_NEAR(area, exact, 2 * kPi * c.r * (c.cap ? tol : 0.01) + exact * 0.002) << c.name;
        // The cells are cut to the circle as well.
        EXPECT_NEAR(s.GetArea(), exact, 2 * kPi * c.r * (c.cap ? tol : 0.01) + exact * 0.002) << c.name;
        // In the plane through the centre square to the direction, the grid
        // normal against the direction.
        CPoint3d d = c.dir;
        // A unit direction makes the dot product below a true distance from the plane and lets it
        // be compared directly with the surface normal.
        d.Normalize();
        for (int k = 0; k < 4; ++k) EXPECT_NEAR((s.GetNode(k)->Point() - c.centre).Dot(d), 0.0, 1e-9) << c.name;
        SSurfacePoint p;
        // Parameters (1.5, 1.5) are the middle of a two by two grid, so the point found there must
        // be the circle's centre.
        ASSERT_EQ(s.EvaluateFull(1.5, 1.5, p, 3), 0);
        EXPECT_TRUE(NearPoint(p.N, d * -1.0, 1e-9)) << c.name;
        EXPECT_TRUE(NearPoint(p.P, c.centre, 1e-9)) << c.name;
    }
}

TEST(Disc, BothKindsShareTheSquareAndDifferInTheCircle)
{
    const CPoint3d c(0, 0, 0), d(0, 0, 1);
    CSurface disc, cap;
    ASSERT_EQ(disc.MakeDisc(&c, &d, 5.0), 0);
    ASSERT_EQ(cap.MakeCircleCap(&c, &d, 5.0, 0.02), 0);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(NearPoint(disc.GetNode(k)->Point(), cap.GetNode(k)->Point(), 1e-12));
    // Both cut-outs follow their circles closely.
    EXPECT_GE(disc.m_Cutout[0]->GetCount(), 17);
    EXPECT_GE(cap.m_Cutout[0]->GetCount(), 17);
    // The flags differ, yet both keep the centre, so the circles must run round it in opposite
    // senses. Changing the flag or the running direction alone would keep the corners instead of
    // the inside.
    EXPECT_NE(disc.m_Cutout[0]->m_dir, cap.m_Cutout[0]->m_dir);
    EXPECT_EQ(disc.IsKeptByTrims(1.5, 1.5, disc.m_Cutout), 1);
    EXPECT_EQ(cap.IsKeptByTrims(1.5, 1.5, cap.m_Cutout), 1);
    // This point lies 0.48 of a side from the middle both ways, about 0.68 of a side in a straight
    // line. A circle inside the square reaches no further than 0.5, so the point is cut away.
    EXPECT_EQ(disc.IsKeptByTrims(1.02, 1.02, disc.m_Cutout), 0);
    EXPECT_EQ(cap.IsKeptByTrims(1.02, 1.02, cap.m_Cutout), 0);
}

// ---- Section faces, frames, offset sides and turning ----------------------------------------

TEST(SectionFace, CoversTheSectionWithAMarginFacingAway)
{
    CSurface cylinder;
    ASSERT_EQ(cylinder.MakeCylinder(CPoint3d(), CPoint3d(0, 0, 1), 10.0, 20.0, 0.01), 0);
    // The section is cut from the face's cells, so the net has to be built before m_Face is of any
    // use.
    ASSERT_EQ(cylinder.BuildNet(0.01, 0), 0);
    const CFace& face = cylinder.m_Face;
    const CPlane plane(CPoint3d(0, 0, 5), CPoint3d(0, 0, 1));
    const CPoint3d away(3, 4, 100);
    CSurface s;
    // The cut at z = 5 is a circle of radius 10. Its box is 20 wide, and a margin of 1 on each
    // side makes 22 by 22, an area of 484.
    ASSERT_EQ(s.MakeSectionFaceOfFace(&plane, &face, &away, 1.0), 0);
    EXPECT_EQ(s.m_Type, SURFACE_PLANE);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(s.GetNode(k)->z, 5.0, 1e-9);
    // The circle of radius 10 within the face's chord error, plus 1 a side.
    EXPECT_NEAR(s.GetArea(), 22.0 * 22.0, 2.0);
    SSurfacePoint p;
    ASSERT_EQ(s.EvaluateFull(1.5, 1.5, p, 3), 0);
    // The reference point is above the plane, so the normal points down. With the point below, the
    // second surface has to face up.
    EXPECT_LT(p.N.z, -0.999);
    // The result is a plain rectangle with four border edges, not one trimmed to the section's
    // outline.
    EXPECT_EQ(s.GetEdgeCount(), 4);

    const CPoint3d below(0, 0, -100);
    CSurface up;
    ASSERT_EQ(up.MakeSectionFaceOfFace(&plane, &face, &below, 1.0), 0);
    ASSERT_EQ(up.EvaluateFull(1.5, 1.5, p, 3), 0);
    EXPECT_GT(p.N.z, 0.999);

    MessageCapture capture;
    // The cylinder ends at z = 20, so a plane at z = 50 cuts nothing. Unlike a surface section
    // that misses, this is an error, because there is no section to size the rectangle by.
    const CPlane miss(CPoint3d(0, 0, 50), CPoint3d(0, 0, 1));
    CSurface none;
    EXPECT_EQ(none.MakeSectionFaceOfFace(&miss, &face, &away, 1.0), 1);
    EXPECT_TRUE(capture.Saw("No Crossing Solid & Plane"));
}

TEST(PlaneFrame, FromTheFirstNodesOrTheFourthWhenTheyMeet)
{
    CSurface s;
    MakeFlatGrid(s, 2, 2);
    CSystemCoord cs;
    ASSERT_EQ(s.GetPlaneCS(&cs), 0);
    EXPECT_TRUE(NearPoint(cs.m_AxisX, CPoint3d(1, 0, 0), 1e-12));
    EXPECT_TRUE(NearPoint(cs.m_AxisZ, CPoint3d(0, 0, 1), 1e-12));

    // The first two nodes coincide and give no X direction. The first and fourth do: from (0, 0,
    // 0) to (10, 10, 0), which normalised is (0.7071, 0.7071, 0).
    CSurface t;
    ASSERT_EQ(t.Create(2, 2), 0);
    t.GetNode(0)->SetPoint(CPoint3d(0, 0, 0));
    t.GetNode(1)->SetPoint(CPoint3d(0, 0, 0));
    t.GetNode(2)->SetPoint(CPoint3d(0, 10, 0));
    t.GetNode(3)->SetPoint(CPoint3d(10, 10, 0));
    ASSERT_EQ(t.GetPlaneCS(&cs), 0);
    EXPECT_TRUE(NearPoint(cs.m_AxisX, CPoint3d(std::sqrt(0.5), std::sqrt(0.5), 0), 1e-12));
}

namespace {

// The hooks are plain functions without any context argument, so the cursor they report and the
// arrow they catch travel through these variables.
CPoint3d g_Cursor;
CPoint3d g_ArrowDir;
int g_Arrows = 0;

// Gives a vertical ray through the cursor from z = 100 to z = -100, which passes through the face
// at z = 0 whatever the view.
bool VerticalRay(const CView3d*, const CPoint3d& cursor, CPoint3d& p0, CPoint3d& p1)
{
    p0 = CPoint3d(cursor.x, cursor.y, 100);
    p1 = CPoint3d(cursor.x, cursor.y, -100);
    return true;
}
CPoint3d CursorAt(const CView3d*) { return g_Cursor; }
int CatchArrow(CView3d*, const CPoint3d&, const CPoint3d& dir, COLORREF, bool)
{
    g_ArrowDir = dir;
    ++g_Arrows;
    return 0;
}

}  // namespace

TEST(OffsetSide, SignFollowsTheCursorsSideOfTheLine)
{
    // The hooks are set for the whole process. They must be put back at the end of the cursor
    // cases, or later tests would still get this cursor and ray.
    SurfaceViewHooks surfaceHooks;
    surfaceHooks.pickRay = &VerticalRay;
    SetSurfaceViewHooks(surfaceHooks);
    CurveViewHooks curveHooks;
    curveHooks.cursorViewPoint = &CursorAt;
    curveHooks.cursorPoint = &CursorAt;
    SetCurveViewHooks(curveHooks);
    SetCurveArrowHook(&CatchArrow);

    CSurface s;
    MakeFlatGrid(s, 2, 2, 100, 100);
    int dummy = 0;
    // The call requires a view that is not null, and the hooks installed here ignore it. The
    // address of a local variable is enough, but it must not be used as a real view.
    auto* view = reinterpret_cast<CView3d*>(&dummy);
    const CPoint3d a(10, 50, 0), b(90, 50, 0);
    struct Case {
        CPoint3d cursor;
        double in, out;
        CPoint3d from, to;  // the line
    };
    // Left of a -> b is +y.
    const CPoint3d border0(0, 0, 0), border1(100, 0, 0);
    // The cursor's side decides the sign and the input gives the size. On the line itself, as in
    // the fifth row, the input's sign stays. The border line reversed runs along -X, so its left
    // is -Y and the face lies on the right, giving -5.
    const Case cases[] = {{{50, 70, 0}, 5.0, 5.0, a, b},
                          {{50, 70, 0}, -5.0, 5.0, a, b},
                          {{50, 20, 0}, 5.0, -5.0, a, b},
                          {{50, 20, 0}, -5.0, -5.0, a, b},
                          {{50, 50, 0}, -5.0, -5.0, a, b},
                          // Along the border y = 0 the face lies to +y only:
                          // the cursor a little off the face or on it alike.
                          {{50, -3, 0}, 5.0, 5.0, border0, border1},
                          {{50, 3, 0}, -5.0, 5.0, border0, border1},
                          {{50, -3, 0}, 5.0, -5.0, border1, border0},
                          {{50, 0, 0}, 5.0, -5.0, border1, border0}};
    for (const Case& c : cases) {
        // The cursor must be set and the arrow count cleared before the call, since the hooks read
        // and write both while it runs.
        g_Cursor = c.cursor;
        g_Arrows = 0;
        // The offset is passed by pointer and overwritten with the signed result, so each case
        // works on a copy.
        double d = c.in;
        s.ShowOffsetSide(view, &c.from, &c.to, &d);
        EXPECT_EQ(d, c.out) << c.cursor.y << " " << c.in;
        EXPECT_EQ(g_Arrows, 1);
        // The arrow points to the left of the line for a positive offset.
        EXPECT_GT(g_ArrowDir.y * (c.to.x - c.from.x) * c.out, 0.0);
    }
    SetSurfaceViewHooks(SurfaceViewHooks{});
    SetCurveViewHooks(CurveViewHooks{});
    SetCurveArrowHook(nullptr);

    // This part comes after the hooks are reset, because a missing view has to be refused before
    // any of them is needed.
    MessageCapture capture;
    double d = 1.0;
    s.ShowOffsetSide(nullptr, &a, &b, &d);
    EXPECT_TRUE(capture.Saw("CView3d==NULL"));
}

TEST(Rotate, TurnsRightHandedAboutTheAxis)
{
    CSurface s;
    MakeFlatGrid(s, 2, 2);
    const CPoint3d a(0, 0, 0), b(0, 0, 5);
    s.Rotate(&a, &b, kPi / 2);
    // A quarter turn about +Z takes (10, 0, 0) to (0, 10, 0) and (0, 10, 0) to (-10, 0, 0).
    EXPECT_TRUE(NearPoint(NodeAt(s, 1, 0), CPoint3d(0, 10, 0), 1e-9));
    EXPECT_TRUE(NearPoint(NodeAt(s, 0, 1), CPoint3d(-10, 0, 0), 1e-9));
    // About the axis the other way round it turns back.
    s.Rotate(&b, &a, kPi / 2);
    EXPECT_TRUE(NearPoint(NodeAt(s, 1, 0), CPoint3d(10, 0, 0), 1e-9));
    // No angle or no axis: nothing moves.
    s.Rotate(&a, &a, 1.0);
    // These two calls cover the cases without a rotation: an axis whose ends coincide and an angle
    // of zero. The corner must still be at (10, 10, 0) after all four calls.
    s.Rotate(&a, &b, 0.0);
    EXPECT_TRUE(NearPoint(NodeAt(s, 1, 1), CPoint3d(10, 10, 0), 1e-9));
}

// ---- Conic surfaces --------------------------------------------------------------------------

namespace {

// Guides of a conic: A and C on the floor, B raised between them.
struct ConicGuides {
    std::unique_ptr<CCubSpline> a, b, c;
    // Builds three upright guides from z0 to z1, where A alone can have more than two nodes.
    // nodesA must be at least 2, because the nodes are spaced by dividing by nodesA - 1.
    ConicGuides(double z0, double z1, int nodesA = 2)
    {
        std::vector<CPoint3d> pa;
        for (int i = 0; i < nodesA; ++i) pa.emplace_back(0, 0, z0 + (z1 - z0) * i / (nodesA - 1));
        a = CubThrough(pa);
        b = CubThrough({{5, 10, z0}, {5, 10, z1}});
        c = CubThrough({{10, 0, z0}, {10, 0, z1}});
    }
};

}  // namespace

TEST(Conic, SectionSplineRunsFromAToCTowardsB)
{
    CConic conic(CPoint3d(0, 0, 0), CPoint3d(5, 10, 0), CPoint3d(10, 0, 0), 0.5);
    std::unique_ptr<CSpline> s(conic.ToSpline());
    ASSERT_TRUE(s);
    // Nine nodes put the middle of the conic at index 4. With the factor 0.5 it lies halfway
    // between the chord's middle (5, 0) and B (5, 10), at (5, 5).
    ASSERT_EQ(s->m_n7, 9);
    EXPECT_TRUE(NearPoint(s->m_p7[0].Point(), CPoint3d(0, 0, 0), 1e-12));
    EXPECT_TRUE(NearPoint(s->m_p7[4].Point(), CPoint3d(5, 5, 0), 1e-12));
    EXPECT_TRUE(NearPoint(s->m_p7[8].Point(), CPoint3d(10, 0, 0), 1e-12));
    // The tangent at A must point at B. This is what lets neighbouring surfaces join smoothly
    // along the guide when B is chosen on their tangent.
    CPoint3d toB(5, 10, 0);
    toB.Normalize();
    EXPECT_TRUE(NearPoint(s->m_p7[0].Tangent(), toB, 1e-9));
    // A and C coincide, so there is no chord to span and no spline is made.
    CConic flat(CPoint3d(0, 0, 0), CPoint3d(5, 10, 0), CPoint3d(0, 0, 0), 0.5);
    EXPECT_EQ(flat.ToSpline(), nullptr);
}

TEST(Conic, ParallelGuidesGiveAParabolicCylinder)
{
    ConicGuides g(0, 54);
    CSurface s;
    ASSERT_EQ(s.MakeConic(g.a.get(), g.b.get(), g.c.get(), 0.5, 0.5), 0);
    EXPECT_EQ(s.m_np, 9);
    // Guide A has just two nodes here and the surface still gets 19 stations. They divide the
    // height of 54 into 18 steps of 3.
    EXPECT_EQ(s.m_nl, 19);
    for (int j = 0; j < 19; ++j) {
        EXPECT_TRUE(NearPoint(NodeAt(s, 4, j), CPoint3d(5, 5, 3.0 * j), 1e-6)) << j;
        EXPECT_TRUE(NearPoint(NodeAt(s, 0, j), CPoint3d(0, 0, 3.0 * j), 1e-6)) << j;
    }
}

TEST(Conic, ShapeFactorRunsLinearlyAndStationsFollowGuideA)
{
    ConicGuides g(0, 54);
    CSurface s;
    ASSERT_EQ(s.MakeConic(g.a.get(), g.b.get(), g.c.get(), 0.2, 0.8), 0);
    // The middle point of a section is at f of the way from the chord's
    // middle (5, 0) towards B (5, 10).
    EXPECT_NEAR(NodeAt(s, 4, 0).y, 2.0, 1e-6);
    // Station 9 is halfway along, so the factor is (0.2 + 0.8) / 2 = 0.5 and the height is 10 *
    // 0.5 = 5. At the last station it is 10 * 0.8 = 8.
    EXPECT_NEAR(NodeAt(s, 4, 9).y, 5.0, 1e-6);
    EXPECT_NEAR(NodeAt(s, 4, 18).y, 8.0, 1e-6);

    ConicGuides many(0, 54, 30);
    CSurface t;
    ASSERT_EQ(t.MakeConic(many.a.get(), many.b.get(), many.c.get(), 0.5, 0.5), 0);
    // With 30 nodes on guide A the stations follow those nodes instead of the 19 used for the
    // two-node guide.
    EXPECT_EQ(t.m_nl, 30);

    MessageCapture capture;
    EXPECT_EQ(t.MakeConic(g.a.get(), nullptr, g.c.get(), 0.5, 0.5), 1);
    EXPECT_TRUE(capture.Saw("GuideB=NULL!"));
}

TEST(ConicAlongSpine, ShortSpineTakesItsStationsWithinIt)
{
    // The guides run past both ends of a two-node spine.
    ConicGuides g(-10, 60);
    auto spine = CubThrough({{5, 3, 0}, {5, 3, 50}});
    CSurface s;
    ASSERT_EQ(s.MakeConicAlongSpine(g.a.get(), g.b.get(), g.c.get(), spine.get(), 0.5, 0.5), 0);
    // A two-node spine is divided into eight equal steps, 50 / 8 = 6.25 apart, giving nine
    // stations including both ends.
    ASSERT_EQ(s.m_nl, 9);
    ASSERT_EQ(s.m_np, 9);
    for (int j = 0; j < 9; ++j) {
        // In order, from the spine's start to its end, never beyond it.
        EXPECT_NEAR(NodeAt(s, 0, j).z, 50.0 * j / 8, 1e-4) << j;
        EXPECT_TRUE(NearPoint(NodeAt(s, 4, j), CPoint3d(5, 5, 50.0 * j / 8), 1e-4)) << j;
    }
}

TEST(ConicAlongSpine, LongSpineTakesItsNodes)
{
    ConicGuides g(-10, 60);
    std::vector<CPoint3d> pts;
    // The eleven nodes are 5 apart from z = 0 to 50, within the guides' range of -10 to 60, so a
    // section plane at any of them meets all three guides.
    for (int i = 0; i < 11; ++i) pts.emplace_back(5, 3, 5.0 * i);
    auto spine = CubThrough(pts);
    CSurface s;
    ASSERT_EQ(s.MakeConicAlongSpine(g.a.get(), g.b.get(), g.c.get(), spine.get(), 0.5, 0.5), 0);
    ASSERT_EQ(s.m_nl, 11);
    // Index 8 is the section's end on guide C. Its height shows that the section plane taken at
    // the spine node really cut that guide there.
    for (int j = 0; j < 11; ++j) EXPECT_NEAR(NodeAt(s, 8, j).z, 5.0 * j, 1e-4) << j;
}

TEST(ConicAlongSpine, AMissedGuideIsNamed)
{
    MessageCapture capture;
    ConicGuides g(-10, 60);
    // Guide C now stops at z = 20 while the spine goes on to 50. The sections above 20 still meet
    // A and B but not C.
    g.c = CubThrough({{10, 0, -10}, {10, 0, 20}});
    auto spine = CubThrough({{5, 3, 0}, {5, 3, 50}});
    CSurface s;
    EXPECT_EQ(s.MakeConicAlongSpine(g.a.get(), g.b.get(), g.c.get(), spine.get(), 0.5, 0.5), 1);
    EXPECT_TRUE(capture.Saw("No Crossing Section & Guide C!"));
    // The short guide C is still in place, so getting the spine's message shows that the null
    // check comes before any section is cut.
    EXPECT_EQ(s.MakeConicAlongSpine(g.a.get(), g.b.get(), g.c.get(), nullptr, 0.5, 0.5), 1);
    EXPECT_TRUE(capture.Saw("ConturSp=NULL!"));
}

TEST(FaceNormal, FirstCellsNormalTessellatingFirst)
{
    // What solids ask of a face's normal: the first cell's, the cells made
    // on demand; an empty surface answers straight up.
    CSurface s;
    MakeGrid(s, 2, 2, [](int i, int j) { return CPoint3d(i * 10.0, 0.0, j * 10.0); });
    // The cells must not exist yet, otherwise the later check would not show that asking for the
    // normal made them.
    ASSERT_EQ(s.m_Tessellated, 0u);
    CPoint3d n;
    s.GetFirstNormal(n);
    // The s direction runs along X and the t direction along Z, and X cross Z is -Y.
    EXPECT_TRUE(NearPoint(n, CPoint3d(0, -1, 0), 1e-9));
    EXPECT_EQ(s.m_Tessellated, 1u);
    CSurface empty;
    empty.GetFirstNormal(n);
    EXPECT_TRUE(NearPoint(n, CPoint3d(0, 0, 1)));
}

// ---- Texture state and edges made fine -------------------------------------------------------

TEST(TextureState, TakenOutAndGivenBack)
{
    CSurface s;
    MakeFlatGrid(s, 3, 3);
    // Both halves of the number are filled, so a copy that lost the upper 16 bits would show up in
    // FaceId.
    s.ID = (4u << 16) | 2u;
    // The values differ from one another, so swapped fields would be noticed. They are exactly
    // representable as float, which allows exact comparison after the conversion from double.
    ASSERT_EQ(s.EditTextureMatrix(1.5, -2.0, 3.0, 0.5, 30.0), 0);
    s.SetMapSize(250.0f, 2);
    CPartID part;
    part.PushLevel(3);
    s.m_Face.SetMaterialRef(part, 77);
    TextureParams rec;
    // The function fills the caller's record and returns a reference to that same record, not to a
    // copy.
    EXPECT_EQ(&s.GetTextureParams(rec), &rec);
    EXPECT_EQ(rec.FaceId, s.ID);
    EXPECT_EQ(rec.OffsetX, 1.5f);
    EXPECT_EQ(rec.OffsetY, -2.0f);
    EXPECT_EQ(rec.ScaleX, 3.0f);
    EXPECT_EQ(rec.ScaleY, 0.5f);
    EXPECT_EQ(rec.Angle, 30.0f);
    EXPECT_EQ(rec.MaterialId, 77u);
    EXPECT_EQ(rec.MapMode, 2u);
    EXPECT_EQ(rec.MapSize, 250.0f);

    CSurface t;
    MakeFlatGrid(t, 2, 2);
    // The target has a different grid, since the texture state does not depend on the number of
    // nodes. Reading it back into a second record tests both directions at once.
    ASSERT_EQ(t.ApplyTextureParams(rec), 0);
    TextureParams back;
    t.GetTextureParams(back);
    EXPECT_EQ(back.OffsetX, rec.OffsetX);
    EXPECT_EQ(back.ScaleY, rec.ScaleY);
    EXPECT_EQ(back.Angle, rec.Angle);
    EXPECT_EQ(back.MaterialId, 77u);
    EXPECT_TRUE(back.MaterialPart == part);
    // The map mode and size are compared with the surface's own fields as well, so that two
    // matching errors in reading and writing cannot hide each other.
    EXPECT_EQ(t.m_MapRectangle, 2);
    EXPECT_EQ(t.m_MapSize, 250.0f);
}

TEST(PrepareEdges, NoSpanLongerThanTheStep)
{
    CSurface s;
    MakeFlatGrid(s, 2, 2);
    // The edges are not built beforehand: the call makes them itself before refining them.
    ASSERT_EQ(s.PrepareEdges(1.0), 0);
    ASSERT_EQ(s.GetEdgeCount(), 4);
    for (int e = 0; e < 4; ++e) {
        CTrimLine* edge = s.GetEdge(e);
        EXPECT_EQ(edge->ID, e);
        // A side of 10 at a step of 1 needs 10 spans and therefore 11 points.
        ASSERT_EQ(edge->GetCount(), 11);
        for (int i = 0; i + 1 < edge->GetCount(); ++i) {
            const CTrimPoint& p = *edge->GetNode(i);
            const CTrimPoint& q = *edge->GetNode(i + 1);
            EXPECT_LE(CPoint3d(p.x, p.y, p.z).DistanceTo(CPoint3d(q.x, q.y, q.z)), 1.0 + 1e-9);
            // An added point must carry matching parameters and coordinates. Halving one without
            // re-evaluating the other would drift off a curved surface.
            EXPECT_TRUE(NearPoint(CPoint3d(p.x, p.y, p.z), At(s, p.s, p.t), 1e-9));
        }
    }

    // A disc's circle gets its points on the circle.
    const CPoint3d c(0, 0, 0), d(0, 0, 1);
    CSurface disc;
    ASSERT_EQ(disc.MakeDisc(&c, &d, 10.0), 0);
    ASSERT_EQ(disc.PrepareEdges(0.5), 0);
    CTrimLine* circle = disc.GetEdge(0);
    // The circumference is 2 pi * 10, about 62.8, which at a step of 0.5 needs about 126 spans.
    // The limit of 120 leaves a little room for chords being shorter than arcs.
    EXPECT_GE(circle->GetCount(), 120);
    for (int i = 0; i < circle->GetCount(); ++i) {
        const CTrimPoint& p = *circle->GetNode(i);
        EXPECT_NEAR(std::hypot(p.x, p.y), 10.0, 0.05) << i;
    }

    // Too fine a step for a long edge: the points a line holds.
    CSurface big;
    MakeFlatGrid(big, 2, 2, 1000.0, 10.0);
    ASSERT_EQ(big.PrepareEdges(0.1), 0);
    // A side of 1000 at a step of 0.1 would take 10000 spans. The count stops at the line's
    // capacity, and the call still reports success, so the step is not guaranteed for such edges.
    EXPECT_LE(big.GetEdge(0)->GetCount(), CTrimLine::kMaxPoints);
    EXPECT_GT(big.GetEdge(0)->GetCount(), 500);
    // A zero step would need infinitely many points, so it is refused with 1.
    EXPECT_EQ(big.PrepareEdges(0.0), 1);
}

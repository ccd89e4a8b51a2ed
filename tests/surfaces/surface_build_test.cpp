// Surfaces built from curves: extrusions, ruled surfaces and lofts, strips,
// regrids, revolutions, offsets, cylinders and flat trimmed surfaces.
#include "surface_test_util.h"

#include "curves/figures/cubspline.h"
#include "curves/pointlist/line.h"
#include "curves/segments/spline.h"
#include "surfaces/trimline_curves.h"
#include "support/message_capture.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// Grid coordinates count from 1: u runs to m_np and v to m_nl, so whole numbers land on nodes, and
// (2, 1) is GetNodeAt(1, 0). ASSERT cannot be used in a function that returns a value, so a failed
// evaluation is recorded and the test goes on with whatever p holds.
CPoint3d At(const CSurface& s, double u, double v)
{
    CPoint3d p;
    EXPECT_EQ(s.Evaluate(u, v, p, 3), 0);
    return p;
}

// n points along a gentle arc in the plane z = z0, spanning x 0 .. 40.
std::vector<CPoint3d> Bow(int n, double z0, double bend)
{
    std::vector<CPoint3d> pts;
    for (int i = 0; i < n; ++i) {
        // Starting from 40.0 keeps the division in floating point. n must be at least 2, or the
        // divisor is zero. With n = 5 the x values are 0, 10, 20, 30 and 40, and y peaks at bend
        // when x is 20.
        const double x = 40.0 * i / (n - 1);
        pts.emplace_back(x, bend * std::sin(kPi * x / 40.0), z0);
    }
    return pts;
}

std::unique_ptr<CSpline> SplineThrough(const std::vector<CPoint3d>& pts)
{
    return std::make_unique<CSpline>(pts.data(), static_cast<int>(pts.size()));
}

// The whole grid as a query window.
SParamRange Whole(const CSurface& s)
{
    // Just the upper ends are set; the lower ends stay as SParamRange initialises them.
    SParamRange r;
    r.sTo = s.m_np;
    r.tTo = s.m_nl;
    return r;
}

double RadiusAbout(const CPoint3d& p, const CPoint3d& a, const CPoint3d& unitDir)
{
    // The part of v along the axis is taken away, leaving the perpendicular distance. unitDir must
    // have length 1: with length 3 the removed part would be 9 times too large. Tests that use a
    // longer axis therefore pass a separate unit vector here.
    const CPoint3d v = p - a;
    return (v - unitDir * v.Dot(unitDir)).Length();
}

}  // namespace

// ---- Extrusion ------------------------------------------------------------------------

TEST(SurfaceExtrude, SegmentByTwentyIsTheTenByTwentyRectangle)
{
    const CPoint3d ends[2] = {{0, 0, 0}, {10, 0, 0}};
    CCubSpline profile(ends, 2);
    const CPoint3d up(0, 0, 1);
    CSurface s;
    ASSERT_EQ(s.Extrude(&profile, &up, 0.0, 20.0), 0);
    ASSERT_EQ(s.m_np, 2);
    ASSERT_EQ(s.m_nl, 2);
    EXPECT_EQ(s.m_Type, SURFACE_PLANE);
    EXPECT_TRUE(NearPoint(At(s, 1, 1), {0, 0, 0}, 1e-9));
    EXPECT_TRUE(NearPoint(At(s, 2, 1), {10, 0, 0}, 1e-9));
    EXPECT_TRUE(NearPoint(At(s, 1, 2), {0, 0, 20}, 1e-9));
    EXPECT_TRUE(NearPoint(At(s, 2, 2), {10, 0, 20}, 1e-9));
    // Inside, the patch is the rectangle itself, linear in both directions.
    for (double u : {1.25, 1.5, 1.8})
        for (double v : {1.1, 1.5, 1.9}) {
            // The corners are at u, v = 1 and 2, so the expected point is a plain blend of them.
            // For u = 1.25 and v = 1.5 it is (2.5, 0, 10).
            const CPoint3d p = At(s, u, v);
            EXPECT_TRUE(NearPoint(p, {10 * (u - 1), 0, 20 * (v - 1)}, 1e-6)) << u << " " << v;
        }
}

TEST(SurfaceExtrude, DistancesAreTakenAlongTheUnnormalisedDirection)
{
    const std::vector<CPoint3d> pts = Bow(5, 0.0, 6.0);
    CCubSpline profile(pts.data(), 5);
    const CPoint3d dir(0, 0, 2);
    CSurface s;
    // The two distances multiply dir as it is given, length 2 included: -1 puts the first grid
    // line at z = -2 and 3 puts the second at z = 6. A normalised direction would give -1 and 3
    // instead.
    ASSERT_EQ(s.Extrude(&profile, &dir, -1.0, 3.0), 0);
    ASSERT_EQ(s.m_np, 5);
    EXPECT_EQ(s.m_Type, SURFACE_GENERAL);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(NearPoint(s.GetNodeAt(i, 0)->Point(), pts[i] + CPoint3d(0, 0, -2), 1e-9));
        EXPECT_TRUE(NearPoint(s.GetNodeAt(i, 1)->Point(), pts[i] + CPoint3d(0, 0, 6), 1e-9));
    }
    // The spline segment form gives the same grid.
    CSpline seg(pts.data(), 5);
    CSurface t;
    ASSERT_EQ(t.ExtrudeSpline(&seg, &dir, -1.0, 3.0), 0);
    // Fractional u values compare the spans between nodes as well, so the two forms must agree in
    // their tangents and not just in their node positions.
    for (double u : {1.3, 2.7, 4.5}) EXPECT_TRUE(NearPoint(At(s, u, 1.5), At(t, u, 1.5), 1e-6));
}

TEST(SurfaceExtrude, RefusesMissingProfileAndKeepsKindOfADegenerateSheet)
{
    const CPoint3d up(0, 0, 1);
    CSurface s;
    EXPECT_EQ(s.Extrude(nullptr, &up, 0, 10), 1);
    EXPECT_EQ(s.ExtrudeSpline(nullptr, &up, 0, 10), 1);

    // Moved along its own line the segment sweeps no area: never a plane.
    const CPoint3d ends[2] = {{0, 0, 0}, {10, 0, 0}};
    CCubSpline profile(ends, 2);
    const CPoint3d along(1, 0, 0);
    MessageCapture capture;
    // The corners fall at x = 0, 10, 100 and 110, all on one line. The return code is not checked,
    // since the test fixes just the resulting kind: a 2 by 2 grid alone does not make a plane.
    s.Extrude(&profile, &along, 0.0, 100.0);
    EXPECT_NE(s.m_Type, SURFACE_PLANE);
}

// ---- Ruled surfaces and lofts ----------------------------------------------------------

TEST(SurfaceMakeRuled, UnequalSectionsRefusedOrEqualisedInPlace)
{
    auto a = SplineThrough(Bow(5, 0, 5));
    auto b = SplineThrough(Bow(9, 20, 8));
    auto c = SplineThrough(Bow(7, 40, 3));
    {
        MessageCapture capture;
        CSurface s;
        EXPECT_EQ(s.MakeRuled({a.get(), b.get(), c.get()}, 0), 1);
        EXPECT_TRUE(capture.Saw("Imposible parametrization!"));
        // A refused call must leave its sections as they were, so the first one still has 5 nodes.
        // The successful call further down relies on these same splines.
        EXPECT_EQ(a->m_n7, 5);
    }
    CSurface s;
    // With the flag at 1 the sections are brought to the largest count, here 9 out of 5, 9 and 7.
    // This is done on the caller's own splines, so a and c change too; code that needs the old
    // nodes must keep copies.
    ASSERT_EQ(s.MakeRuled({a.get(), b.get(), c.get()}, 1), 0);
    EXPECT_EQ(s.m_np, 9);
    EXPECT_EQ(s.m_nl, 3);
    EXPECT_EQ(a->m_n7, 9);
    EXPECT_EQ(c->m_n7, 9);
    // Each grid line is its section: the nodes exactly, the spans closely.
    const CSpline* secs[3] = {a.get(), b.get(), c.get()};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 9; ++i)
            EXPECT_TRUE(NearPoint(At(s, i + 1, j + 1), secs[j]->m_p7[i].Point(), 1e-6)) << i << " " << j;
        for (int i = 0; i < 8; ++i) {
            CPoint3d on;
            ASSERT_EQ(secs[j]->EvaluateAt(i + 0.5, on), 0);
            // EvaluateAt counts from 0 and the surface from 1, so i + 0.5 on the spline pairs with
            // i + 1.5 on the grid. Nodes must agree to 1e-6, while 0.05 is allowed between them.
            EXPECT_LT(At(s, i + 1.5, j + 1).DistanceTo(on), 0.05) << i << " " << j;
        }
    }
}

TEST(SurfaceMakeRuled, KindPlaneOnlyForAFlatTwoByTwoGrid)
{
    const CPoint3d p0[2] = {{0, 0, 0}, {10, 0, 0}};
    const CPoint3d p1[2] = {{0, 10, 0}, {10, 10, 0}};
    const CPoint3d p2[2] = {{0, 20, 0}, {10, 20, 0}};
    CSpline a(p0, 2), b(p1, 2), c(p2, 2);
    CSurface two;
    ASSERT_EQ(two.MakeRuled({&a, &b}, 0), 0);
    EXPECT_EQ(two.m_Type, SURFACE_PLANE);
    CSurface three;
    ASSERT_EQ(three.MakeRuled({&a, &b, &c}, 0), 0);
    // The three sections are coplanar, yet the third grid line is enough to keep the surface
    // general. Code that asks whether a surface is flat cannot rely on the kind alone.
    EXPECT_EQ(three.m_Type, SURFACE_GENERAL);
    EXPECT_TRUE(NearPoint(At(three, 1.5, 2.5), {5, 15, 0}, 1e-6));
}

TEST(SurfaceMakeRuled, BadInputResetsTheSurfaceAndSaysWhy)
{
    CSurface s;
    // The surface starts with nodes and a plane kind so that the reset can be seen. On an empty
    // surface the checks for zero counts and a null node pointer would pass even if MakeRuled did
    // nothing.
    MakeFlatGrid(s, 3, 3);
    s.m_Type = SURFACE_PLANE;
    auto a = SplineThrough(Bow(4, 0, 2));
    MessageCapture capture;
    EXPECT_EQ(s.MakeRuled({a.get()}, 1), 1);
    EXPECT_TRUE(capture.Saw("Bad Contour !"));
    EXPECT_EQ(s.m_np, 0);
    EXPECT_EQ(s.m_nl, 0);
    EXPECT_EQ(s.m_Nodes, nullptr);
    EXPECT_EQ(s.m_Type, SURFACE_GENERAL);

    // Two entries get past the complaint about a lone section, so this call reaches the null check
    // and its different message. Turning matching on does not excuse either fault in the input.
    EXPECT_EQ(s.MakeRuled({a.get(), nullptr}, 1), 1);
    EXPECT_TRUE(capture.Saw("Bad line==NULL!"));
    EXPECT_EQ(s.m_np, 0);
}

TEST(SurfaceRuledConstructors, FirstCurveSetsTheCountAndTheSurfacePassesThroughBoth)
{
    auto a = SplineThrough(Bow(5, 0, 5));
    auto b = SplineThrough(Bow(9, 30, -4));
    // Here the first curve sets the count, 5, even though the second has 9 nodes. MakeRuled and
    // the loft with matching on take the largest count instead.
    CSurface s(a.get(), b.get());
    ASSERT_EQ(s.m_np, 5);
    ASSERT_EQ(s.m_nl, 2);
    EXPECT_EQ(b->m_n7, 9);  // the caller's curve stays as it was
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(NearPoint(At(s, i + 1, 1), a->m_p7[i].Point(), 1e-6));
    // The far line is the second curve re-sampled on the first's count:
    // its nodes lie on the curve, its spans follow the re-sampled spline.
    CSpline resampled(*b);
    // Matching a copy of b to a repeats the re-sampling outside the surface and gives a reference
    // for the spans. The copy is needed because MatchParameters alters the spline it is called on.
    ASSERT_EQ(resampled.MatchParameters(a.get()), 0);
    for (int i = 0; i < 5; ++i) {
        const CPoint3d p = At(s, i + 1, 2);
        EXPECT_NEAR(p.z, 30.0, 1e-6);
        // The expected y comes from the x of the node found, so the check does not depend on where
        // along the curve the re-sampling puts its points. The 0.01 covers the gap between the
        // spline through nine points and the true sine.
        EXPECT_NEAR(p.y, -4.0 * std::sin(kPi * p.x / 40.0), 0.01) << i;
    }
    for (double u : {1.5, 2.2, 3.7, 4.5}) {
        CPoint3d on;
        ASSERT_EQ(resampled.EvaluateAt(u - 1.0, on), 0);
        EXPECT_LT(At(s, u, 2).DistanceTo(on), 0.01) << u;
    }

    const std::vector<CPoint3d> pa = Bow(6, 0, 5), pb = Bow(6, 10, 5);
    CCubSpline ca(pa.data(), 6), cb(pb.data(), 6);
    CSurface f(&ca, &cb);
    ASSERT_EQ(f.m_np, 6);
    // Both curves have the same shape and lie 10 apart in z, so halfway between the lines, at v =
    // 1.5, the point is the one at v = 1 raised by 5.
    EXPECT_TRUE(NearPoint(At(f, 3.5, 1.5), At(f, 3.5, 1) + CPoint3d(0, 0, 5), 1e-6));

    CSurface none(static_cast<const CSpline*>(nullptr), b.get());
    // A constructor has no return code, so a missing curve shows itself as an empty grid. Callers
    // have to look at the counts before they use the surface.
    EXPECT_EQ(none.m_np, 0);
    EXPECT_EQ(none.m_nl, 0);
}

TEST(SurfaceLoft, MatchFlagDecidesWhetherUnequalSectionsAreAccepted)
{
    const std::vector<CPoint3d> p0 = Bow(4, 0, 3), p1 = Bow(7, 15, 6), p2 = Bow(5, 30, 2);
    CCubSpline c0(p0.data(), 4), c1(p1.data(), 7), c2(p2.data(), 5);
    CCubSpline* secs[3] = {&c0, &c1, &c2};
    {
        MessageCapture capture;
        CSurface refused(secs, 3, 0);
        EXPECT_TRUE(capture.Saw("Imposible parametrization!"));
        EXPECT_EQ(refused.m_np, 0);
    }
    CSurface loft(secs, 3, 1);
    ASSERT_EQ(loft.m_np, 7);
    ASSERT_EQ(loft.m_nl, 3);
    // Matching raises the grid to 7 nodes but leaves the caller's figure at 4. MakeRuled differs,
    // as it changes the splines it is given.
    EXPECT_EQ(c0.NodeCount(), 4);
    // Every section's ends and middle line pass through the grid lines.
    EXPECT_TRUE(NearPoint(At(loft, 1, 1), p0.front(), 1e-6));
    EXPECT_TRUE(NearPoint(At(loft, 7, 3), p2.back(), 1e-6));
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(NearPoint(At(loft, i + 1, 2), c1.Nodes()[i].Point(), 1e-6));
    // The middle section already has the largest count, 7, so it serves as the reference for
    // re-sampling the first. That repeats the loft's matching on separate splines.
    CSpline first(c0), reference(c1);
    ASSERT_EQ(first.MatchParameters(&reference), 0);
    for (double u : {1.5, 3.2, 6.4}) {
        CPoint3d on;
        ASSERT_EQ(first.EvaluateAt(u - 1.0, on), 0);
        EXPECT_LT(At(loft, u, 1).DistanceTo(on), 0.01) << u;
    }

    MessageCapture capture;
    CCubSpline* withNull[2] = {&c0, nullptr};
    CSurface bad(withNull, 2, 1);
    EXPECT_TRUE(capture.Saw("Bad line==NULL!"));
    EXPECT_EQ(bad.m_np, 0);
}

// ---- Strip and regrids --------------------------------------------------------------------

TEST(SurfaceStrip, FarEdgeStandsAlongTheBaseNormal)
{
    InstallSurfaceCurveHooks();
    CSurface base;
    MakeFlatGrid(base, 4, 4);  // 0 .. 30 in x and y, z 0
    const CPoint3d pts[3] = {{3, 12, 0}, {15, 14, 0}, {27, 12, 0}};
    CCubSpline curve(pts, 3);
    CSurface strip;
    ASSERT_EQ(strip.MakeStripOnSurface(&base, &curve, 7.0), 0);
    // The strip may have more nodes than the curve's three points, so the test sets a lower bound
    // and then compares the two edges with each other at every node.
    ASSERT_GE(strip.m_np, 3);
    ASSERT_EQ(strip.m_nl, 2);
    SSurfacePoint n;
    // The base is flat, so the normal at one grid node holds for the whole strip. Reading it from
    // the surface also avoids assuming which way it points, up or down.
    ASSERT_EQ(base.EvaluateFull(2, 2, n, 3), 0);
    for (int i = 0; i < strip.m_np; ++i) {
        const CPoint3d lo = strip.GetNodeAt(i, 0)->Point(), hi = strip.GetNodeAt(i, 1)->Point();
        EXPECT_NEAR(lo.z, 0.0, 1e-6);
        EXPECT_TRUE(NearPoint(hi, lo + n.N * 7.0, 1e-6)) << i;
    }
    EXPECT_TRUE(NearPoint(strip.GetNodeAt(0, 0)->Point(), pts[0], 0.01));
    EXPECT_EQ(strip.MakeStripOnSurface(nullptr, &curve, 7.0), 1);
}

TEST(SurfaceRegrid, LinesOnTheSurfaceBecomeItsGridLines)
{
    CSurface s;
    MakeGrid(s, 4, 4, [](int i, int j) { return CPoint3d(i * 10.0, j * 10.0, 0.02 * (i * 10.0) * (j * 10.0)); });
    auto line = [&](double y, int n) {
        std::vector<CPoint3d> pts;
        for (int i = 0; i < n; ++i) {
            SSurfacePoint sp;
            // x runs from 2 to 28, which keeps the lines inside the 0 to 30 grid. With n = 5 the
            // step is 6.5.
            const double x = 2.0 + 26.0 * i / (n - 1);
            EXPECT_EQ(s.ProjectPoint(CPoint3d(x, y, 0.02 * x * y), Whole(s), 0.001, sp), 0);
            pts.push_back(sp.P);
        }
        return ProjectSplineOnSurface(&s, pts.data(), n);
    };
    CTrimLineList lines = {line(3, 5), line(15, 8), line(27, 5)};
    for (CTrimLine* l : lines) ASSERT_NE(l, nullptr);
    // The copy must be taken before the regrid. The points on the lines keep s and t of the old
    // grid, and after the call those coordinates would mean other places on s.
    CSurface before(s);
    ASSERT_EQ(s.RegridAlongT(lines), 0);
    EXPECT_EQ(s.m_np, 8);
    EXPECT_EQ(s.m_nl, 3);
    // The regrid brings the shorter lines up to the longest, 8 points, and does so in the caller's
    // list. The lines still belong to the caller, who deletes them at the end.
    EXPECT_EQ(lines[0]->GetCount(), 8);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 8; ++i) {
            const CTrimPoint* p = lines[static_cast<size_t>(j)]->GetNode(i);
            EXPECT_TRUE(NearPoint(At(s, i + 1, j + 1), {p->x, p->y, p->z}, 1e-6));
            // The old surface's normal is kept at the node.
            SSurfacePoint was, now;
            ASSERT_EQ(s.EvaluateFull(i + 1, j + 1, now, 3), 0);
            ASSERT_EQ(before.EvaluateFull(p->s, p->t, was, 3), 0);
            // The absolute value accepts a normal that has turned over, since rebuilding the grid
            // may swap its sense. What must stay is the tangent plane.
            EXPECT_GT(std::fabs(now.N.Dot(was.N)), 0.999) << i << " " << j;
        }
    EXPECT_EQ(s.m_Type, SURFACE_GENERAL);
    DeleteTrimLineList(lines);

    CSurface t;
    MakeFlatGrid(t, 3, 3);
    auto onT = [&](double y) {
        const CPoint3d pts[3] = {{1, y, 0}, {10, y, 0}, {19, y, 0}};
        return ProjectSplineOnSurface(&t, pts, 3);
    };
    CTrimLineList across = {onT(2), onT(9), onT(18), onT(19)};
    // A return of 0 means success, hence ASSERT_FALSE. The four lines become columns, so m_np is 4
    // and the three points on each give m_nl = 3. Node (3, 2) is the middle point of the third
    // line, (10, 18, 0).
    ASSERT_FALSE(t.RegridAlongS(across));
    EXPECT_EQ(t.m_np, 4);
    EXPECT_EQ(t.m_nl, 3);
    EXPECT_TRUE(NearPoint(At(t, 3, 2), {10, 18, 0}, 1e-3));  // within the projection tolerance
    DeleteTrimLineList(across);
}

// ---- Revolution ----------------------------------------------------------------------------

TEST(SurfaceRevolve, SectionCountFollowsTheAngle)
{
    const CPoint3d pts[2] = {{10, 0, 0}, {10, 0, 20}};
    CSpline profile(pts, 2);
    const CPoint3d axisPoint(0, 0, 0), axisDir(0, 0, 1);
    const struct {
        double angle;
        int sections;
    } cases[] = {{kPi / 4, 7}, {kPi / 2, 7}, {kPi / 2 + 0.01, 13}, {kPi, 13}, {kPi + 0.01, 25}, {2 * kPi, 25}};
    for (const auto& c : cases) {
        CSurface s(&profile, &axisPoint, &axisDir, c.angle);
        ASSERT_EQ(s.m_nl, c.sections) << c.angle;
        EXPECT_EQ(s.m_np, 2);
        EXPECT_EQ(s.m_Type, SURFACE_REVOLVED);
        // The last section is the profile turned by the whole angle.
        const CPoint3d last = s.GetNodeAt(0, c.sections - 1)->Point();
        // After a full turn the last section falls on the first, at (10, 0, 0) again. The closing
        // section is stored as nodes of its own and not shared with the first.
        EXPECT_TRUE(NearPoint(last, {10 * std::cos(c.angle), 10 * std::sin(c.angle), 0}, 1e-9)) << c.angle;
    }
}

TEST(SurfaceRevolve, ParallelSegmentGivesTheCylinderWithinTheChordTolerance)
{
    const CPoint3d pts[2] = {{15, 5, 0}, {15, 5, 20}};  // 10 from the axis x = 5 along z
    CSpline profile(pts, 2);
    // The axis has length 3 to show that its length does not matter to the revolution. RadiusAbout
    // does need a unit vector, which is why unitZ exists beside it.
    const CPoint3d axisPoint(5, 5, 0), axisDir(0, 0, 3);
    const CPoint3d unitZ(0, 0, 1);
    for (double angle : {kPi / 2, kPi, 2 * kPi}) {
        CSurface s(&profile, &axisPoint, &axisDir, angle);
        ASSERT_GT(s.m_nl, 0);
        for (double u = 1.0; u <= 2.0; u += 0.25)
            for (double v = 1.0; v <= s.m_nl; v += 0.3) {
                const CPoint3d p = At(s, u, v);
                EXPECT_NEAR(RadiusAbout(p, axisPoint, unitZ), 10.0, 0.01) << angle << " " << u << " " << v;
                EXPECT_NEAR(p.z, 20.0 * (u - 1.0), 1e-6);
            }
    }
}

TEST(SurfaceRevolve, EndsOnTheAxisArePulledOffIt)
{
    const CPoint3d pts[3] = {{0, 0, 0}, {10, 0, 5}, {0, 0, 10}};
    CSpline profile(pts, 3);
    const CPoint3d axisPoint(0, 0, -7), axisDir(0, 0, 1);
    CSurface s(&profile, &axisPoint, &axisDir, kPi);
    ASSERT_EQ(s.m_np, 3);
    const CPoint3d t0 = profile.m_p7[0].Tangent(), t2 = profile.m_p7[2].Tangent();
    // The rebuild may pull such a tight border further in; it stays near.
    EXPECT_LT(s.GetNodeAt(0, 0)->Point().DistanceTo(pts[0] + t0 * 0.01), 0.025);
    EXPECT_LT(s.GetNodeAt(2, 0)->Point().DistanceTo(pts[2] - t2 * 0.01), 0.025);
    for (int j = 0; j < s.m_nl; ++j) {
        // A border node left on the axis would have the same position in every section, and the
        // whole border would shrink to a point. The start is moved forward along its tangent and
        // the end backward, both into the profile.
        EXPECT_GT(RadiusAbout(s.GetNodeAt(0, j)->Point(), axisPoint, axisDir), 0.001);
        EXPECT_GT(RadiusAbout(s.GetNodeAt(2, j)->Point(), axisPoint, axisDir), 0.001);
    }
    // The caller's profile is not moved.
    EXPECT_TRUE(NearPoint(profile.m_p7[0].Point(), pts[0], 0));

    MessageCapture capture;
    CSurface none(static_cast<const CSpline*>(nullptr), &axisPoint, &axisDir, kPi);
    EXPECT_TRUE(capture.Saw("Guide=NULL!"));
    EXPECT_EQ(none.m_np, 0);
}

// ---- Offset ------------------------------------------------------------------------------------

TEST(SurfaceOffset, MovesEveryNodeAlongItsNormal)
{
    const CPoint3d pts[2] = {{10, 0, 0}, {10, 0, 20}};
    CSpline profile(pts, 2);
    const CPoint3d axisPoint(0, 0, 0), axisDir(0, 0, 1);
    CSurface cyl(&profile, &axisPoint, &axisDir, kPi);
    std::unique_ptr<CSurface> target(cyl.Clone());
    // The target must have the same grid size as the source, which Clone provides. With distance 0
    // the nodes stay where they are and the s tangents have length 1.
    ASSERT_EQ(cyl.Offset(0.0, *target), 0);
    for (int j = 0; j < cyl.m_nl; ++j)
        for (int i = 0; i < cyl.m_np; ++i) {
            EXPECT_TRUE(NearPoint(target->GetNodeAt(i, j)->Point(), cyl.GetNodeAt(i, j)->Point(), 1e-9));
            EXPECT_NEAR(target->GetNodeAt(i, j)->TanS().Length(), 1.0, 1e-9);
        }

    ASSERT_EQ(cyl.Offset(3.0, *target), 0);
    SSurfacePoint n;
    ASSERT_EQ(cyl.EvaluateFull(1, 1, n, 3), 0);
    // The sense of the normal is read and not assumed: the new radius is 13 if it points away from
    // the axis and 7 if it points towards it. The next check makes sure that it is radial.
    const double expected = 10.0 + 3.0 * n.N.Dot(CPoint3d(1, 0, 0));
    EXPECT_NEAR(std::fabs(expected - 10.0), 3.0, 1e-4);
    for (double u : {1.0, 1.5, 2.0})
        for (double v = 1.0; v <= target->m_nl; v += 0.7)
            EXPECT_NEAR(RadiusAbout(At(*target, u, v), axisPoint, axisDir), expected, 0.01) << u << " " << v;
    EXPECT_EQ(target->GetEdgeCount(), 4);

    // In place: the target may be the surface itself.
    CSurface flat;
    MakeFlatGrid(flat, 3, 3);
    ASSERT_EQ(flat.Offset(-2.0, flat), 0);
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(std::fabs(flat.m_Nodes[k].z), 2.0, 1e-9);
}

TEST(SurfaceOffset, RefusesHugeDistanceBeforeTouchingTheTarget)
{
    CSurface s;
    MakeFlatGrid(s, 3, 3);
    std::unique_ptr<CSurface> target(s.Clone());
    // This node is a marker. A refused call must return before it writes to the target, or 42
    // would be replaced by an offset position.
    target->GetNodeAt(1, 1)->z = 42.0;
    MessageCapture capture;
    EXPECT_EQ(s.Offset(100001.0, *target), 1);
    EXPECT_TRUE(capture.Saw("Bad offset"));
    EXPECT_EQ(target->GetNodeAt(1, 1)->z, 42.0);
    EXPECT_EQ(s.Offset(-100001.0, *target), 1);
    CSurface small;
    MakeFlatGrid(small, 2, 2);
    EXPECT_EQ(s.Offset(1.0, small), 1);  // a grid of another size is no target
}

// ---- Cylinder ----------------------------------------------------------------------------------

TEST(SurfaceCylinder, StandsOnTheCentreAlongTheAxis)
{
    const CPoint3d centre(1, 2, 3), axis(2, 0, 0), unitX(1, 0, 0);
    CSurface s;
    // The axis has length 2, yet the far circle stands at x = 31, which is 1 + 30. The height is
    // measured along the normalised axis, unlike the distances given to Extrude.
    ASSERT_EQ(s.MakeCylinder(centre, axis, 10.0, 30.0, 0.01), 0);
    EXPECT_EQ(s.m_Type, SURFACE_CYLINDER);
    ASSERT_EQ(s.m_nl, 2);
    for (int i = 0; i < s.m_np; ++i) {
        EXPECT_NEAR(s.GetNodeAt(i, 0)->x, 1.0, 1e-9);
        EXPECT_NEAR(s.GetNodeAt(i, 1)->x, 31.0, 1e-9);
    }
    for (double u = 1.0; u <= s.m_np; u += 0.37)
        for (double v : {1.0, 1.4, 2.0}) EXPECT_NEAR(RadiusAbout(At(s, u, v), centre, unitX), 10.0, 0.02) << u;
}

// ---- Flat surface trimmed to a polyline -----------------------------------------------------------

TEST(SurfacePlanarFromPolyline, TenthLargerThanTheBoxAndTrimmedBack)
{
    // An L-shaped outline in the plane z = 5, closed.
    const CPoint3d pts[7] = {{0, 0, 5}, {100, 0, 5}, {100, 40, 5}, {40, 40, 5}, {40, 80, 5}, {0, 80, 5}, {0, 0, 5}};
    CLine outline(pts, 7);
    CSurface s;
    ASSERT_EQ(s.MakePlanarFromPolyline(&outline), 0);
    EXPECT_EQ(s.m_Type, SURFACE_PLANE);
    ASSERT_EQ(s.m_np, 2);
    ASSERT_EQ(s.m_nl, 2);
    double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
    for (int k = 0; k < 4; ++k) {
        const CPoint3d p = s.m_Nodes[k].Point();
        EXPECT_NEAR(p.z, 5.0, 1e-9);
        xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
    }
    // The outline's box is 100 by 80 and grows by a twentieth on each side, 5 in x and 4 in y.
    // Taking the extremes of the four nodes leaves their order open.
    EXPECT_NEAR(xmin, -5.0, 1e-9);
    EXPECT_NEAR(xmax, 105.0, 1e-9);
    EXPECT_NEAR(ymin, -4.0, 1e-9);
    EXPECT_NEAR(ymax, 84.0, 1e-9);
    ASSERT_EQ(s.m_Cutout.size(), 1u);
    // A surface trimmed to its outline has that outline as its one edge, in place of the four
    // borders of a plain grid.
    EXPECT_EQ(s.GetEdgeCount(), 1);
    EXPECT_EQ(s.m_TrimCounter, 1);
    EXPECT_EQ(s.m_Tessellated, 0u);

    // The outline's inside stays; the notch of the L and the margin go.
    const CTrimLineList group = {s.m_Cutout[0]};
    auto kept = [&](double x, double y) {
        SSurfacePoint sp;
        // IsKeptByTrims works in grid coordinates, so the point is first projected to find its s
        // and t. Even (-3, 40) projects well, because the margin reaches x = -5; it is the trim
        // that rejects it.
        EXPECT_EQ(s.ProjectPoint(CPoint3d(x, y, 5), Whole(s), 0.001, sp), 0);
        return s.IsKeptByTrims(sp.s, sp.t, group) != 0;
    };
    EXPECT_TRUE(kept(20, 20));
    EXPECT_TRUE(kept(80, 20));
    EXPECT_TRUE(kept(20, 70));
    EXPECT_FALSE(kept(70, 70));
    EXPECT_FALSE(kept(-3, 40));
}

TEST(SurfacePlanarFromPolyline, RefusesLinesWithoutAPlaneOrNotClosed)
{
    MessageCapture capture;
    CSurface s;
    EXPECT_EQ(s.MakePlanarFromPolyline(nullptr), 1);
    const CPoint3d straight[3] = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}};
    CLine line(straight, 3);
    EXPECT_EQ(s.MakePlanarFromPolyline(&line), 1);
    EXPECT_TRUE(capture.Saw("Нельзя определить плоскость!"));
    // Three points off a straight line do define a plane, so this input gets past the first check
    // and fails on closure: the last point is not the first one again.
    const CPoint3d open[3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    CLine hook(open, 3);
    EXPECT_EQ(s.MakePlanarFromPolyline(&hook), 1);
    EXPECT_TRUE(capture.Saw("Контур не замкнут!"));
}

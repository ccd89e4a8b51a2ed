// The sample net, the cell face made from it, flatness and arc lengths.
#include "surface_test_util.h"
#include "support/message_capture.h"

#include "geometry/geomfunc.h"
#include "surfaces/face.h"
#include "surfaces/net.h"

#include <algorithm>
#include <cstring>
#include <numbers>

TEST(SurfaceNet, FlatGridNeedsNoRefinement)
{
    CSurface s;
    MakeFlatGrid(s, 3, 4);
    ASSERT_EQ(s.EnsureNet(1.0), 0);
    EXPECT_EQ(s.m_Net.m_np, 3);
    EXPECT_EQ(s.m_Net.m_nl, 4);
    EXPECT_EQ(s.m_Net.m_Tolerance, 1.0);
    EXPECT_TRUE(NearPoint(s.m_Net.P(2, 3)->P, CPoint3d(20, 30, 0)));
    EXPECT_EQ(s.m_Net.P(2, 3)->s, 3.0);
    EXPECT_EQ(s.m_Net.P(2, 3)->t, 4.0);
    // A coarser request keeps the net; a finer one samples again.
    s.m_Net.P(0, 0)->P.z = 99;
    ASSERT_EQ(s.EnsureNet(2.0), 0);
    EXPECT_EQ(s.m_Net.P(0, 0)->P.z, 99);
    ASSERT_EQ(s.EnsureNet(0.5), 0);
    EXPECT_EQ(s.m_Net.P(0, 0)->P.z, 0);
}

// A flat surface whose grid lines are straight needs no nodes beyond those
// its lines' chords ask for, however unevenly its parameters run across
// it: its cells lie in its plane wherever a parameter puts their points.
// Nodes spaced unevenly along straight lines, sheared, and a disc about a
// centre where a whole line of nodes meets (its rim needs more columns,
// its straight spokes no more lines).
TEST(SurfaceNet, FlatSurfacesWithUnevenParametersKeepTheirLines)
{
    struct Case {
        const char* name;
        int np, nl;
        std::function<CPoint3d(int, int)> node;
        bool curvedRim;
    } cases[] = {
        {"uneven spacing", 5, 4, [](int i, int j) { return CPoint3d(3.0 * i * i + i, 2.0 * j * j * j + j, 5.0); }, false},
        {"uneven and sheared", 5, 4,
         [](int i, int j) {
             const double u = 3.0 * i * i + i, v = 2.0 * j * j * j + j;
             return CPoint3d(u + 0.7 * v, v, 0.5 * u - 0.2 * v);
         },
         false},
        {"disc", 13, 3,
         [](int i, int j) {
             const double r = j == 0 ? 0.0 : (j == 1 ? 3.0 : 20.0), a = i * std::numbers::pi / 6;
             return CPoint3d(r * std::cos(a), r * std::sin(a), 1.0);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSurface s;
        MakeGrid(s, c.np, c.nl, c.node);
        CNet::ForgetSampledNets();
        ASSERT_EQ(s.BuildNet(0.001, 0), 0);
        EXPECT_EQ(s.m_Net.m_nl, c.nl);
        if (c.curvedRim) EXPECT_GT(s.m_Net.m_np, c.np);
        else EXPECT_EQ(s.m_Net.m_np, c.np);
    }
}

TEST(SurfaceNet, CurvedSurfaceIsSampledWithinTheTolerance)
{
    CSurface s;
    MakeGrid(s, 4, 4, [](int i, int j) {
        const double x = i * 10.0, y = j * 10.0;
        return CPoint3d(x, y, (x - 15) * (x - 15) / 20.0 + (y - 15) * (y - 15) / 40.0);
    });
    const double tol = 0.1;
    ASSERT_EQ(s.EnsureNet(tol), 0);
    const CNet& net = s.m_Net;
    EXPECT_GT(net.m_np, 4);
    EXPECT_GT(net.m_nl, 4);
    // Every chord of every line and column stays within the tolerance at
    // its middle, and every cell's diagonals pass close to each other.
    for (int i = 0; i < net.m_nl; ++i)
        for (int j = 0; j < net.m_np; ++j) {
            const SSurfacePoint& a = *net.P(j, i);
            CPoint3d on;
            ASSERT_EQ(s.Evaluate(a.s, a.t, on, 3), 0);
            EXPECT_TRUE(NearPoint(on, a.P, 1e-12));
            if (j + 1 < net.m_np) {
                const SSurfacePoint& b = *net.P(j + 1, i);
                ASSERT_EQ(s.Evaluate((a.s + b.s) / 2, a.t, on, 3), 0);
                EXPECT_LE(on.DistToLine(a.P, b.P), tol);
            }
            if (i + 1 < net.m_nl) {
                const SSurfacePoint& b = *net.P(j, i + 1);
                ASSERT_EQ(s.Evaluate(a.s, (a.t + b.t) / 2, on, 3), 0);
                EXPECT_LE(on.DistToLine(a.P, b.P), tol);
            }
            if (j + 1 < net.m_np && i + 1 < net.m_nl) {
                EXPECT_LE(DistLineLine3d(a.P, net.P(j + 1, i + 1)->P, net.P(j, i + 1)->P, net.P(j + 1, i)->P), tol);
            }
        }

    CFace& face = s.GetFace();
    EXPECT_EQ(s.m_Tessellated, 1u);
    EXPECT_EQ(face.GetCellCount(), (s.m_Net.m_np - 1) * (s.m_Net.m_nl - 1));
    // A rebuild makes the face stale.
    s.Rebuild(1);
    EXPECT_EQ(s.m_Tessellated, 0u);
}

TEST(SurfaceNet, FlatnessAndMainPlane)
{
    CSurface flat;
    MakeGrid(flat, 3, 3, [](int i, int j) { return CPoint3d(i * 10.0, j * 10.0 + i, 5.0); });
    EXPECT_EQ(flat.IsFlat(), 1);
    CPlane plane;
    ASSERT_EQ(flat.GetMainPlane(plane), 0);
    EXPECT_NEAR(std::fabs(plane.c), 1.0, 1e-9);
    flat.m_Flip = 1;
    EXPECT_EQ(flat.IsFlat(), 1);

    CSurface bent;
    MakeGrid(bent, 3, 3, [](int i, int j) { return CPoint3d(i * 10.0, j * 10.0, i == 1 ? 0.5 : 0.0); });
    EXPECT_EQ(bent.IsFlat(), 0);
    CSurface empty;
    EXPECT_EQ(empty.IsFlat(), 1);
}

TEST(SurfaceNet, ArcLengthsAlongGridLines)
{
    CSurface s;
    MakeFlatGrid(s, 4, 3, 10.0, 5.0);
    struct Case {
        double s, t, along, whole;
        bool alongS;
    };
    const Case cases[] = {
        {2.5, 1, 15, 30, true}, {4, 2, 30, 30, true},    {5, 1, 30, 30, true},
        {0.5, 3, -5, 30, true}, {2, 1.5, 2.5, 10, false}, {1, 3, 10, 10, false},
    };
    for (const Case& c : cases) {
        double whole = -1;
        const double got = c.alongS ? s.ArcLengthAlongS(c.s, c.t, whole) : s.ArcLengthAlongT(c.s, c.t, whole);
        EXPECT_NEAR(got, c.along, 1e-9) << c.s << " " << c.t;
        EXPECT_NEAR(whole, c.whole, 1e-9);
    }
    CSurface empty;
    double whole = -1;
    EXPECT_EQ(empty.ArcLengthAlongS(1, 1, whole), 0.0);
    EXPECT_EQ(whole, -1);
}

TEST(SurfaceNet, InsertJoinAndBadIndices)
{
    MessageCapture msg;
    CSurface s;
    MakeFlatGrid(s, 3, 3);
    CNet net;
    ASSERT_EQ(net.Sample(s, 1.0), 0);
    ASSERT_EQ(net.InsertPoint(s, 0), 0);
    EXPECT_EQ(net.m_np, 4);
    EXPECT_TRUE(NearPoint(net.P(1, 2)->P, CPoint3d(5, 20, 0)));
    ASSERT_EQ(net.InsertLine(s, 1), 0);
    EXPECT_EQ(net.m_nl, 4);
    EXPECT_TRUE(NearPoint(net.P(3, 2)->P, CPoint3d(20, 15, 0)));
    EXPECT_EQ(net.InsertLine(s, 3), 1);
    EXPECT_TRUE(msg.Saw("Bad number of lines for insert!!!"));
    EXPECT_EQ(net.P(0, 9), net.P(0, 0));
    EXPECT_TRUE(msg.Saw("Bad Index of line!\nCNet::P"));

    CNet other;
    ASSERT_EQ(other.Sample(s, 1.0), 0);
    EXPECT_EQ(net.Join(other), 1);
    EXPECT_TRUE(msg.Saw("Число точек разное!"));
    CNet same;
    ASSERT_EQ(same.Sample(s, 1.0), 0);
    ASSERT_EQ(same.Join(other), 0);
    EXPECT_EQ(same.m_nl, 6);
    EXPECT_TRUE(NearPoint(same.P(1, 4)->N, CPoint3d(0, 0, 1)));

    SSurfacePoint probe;
    probe.P = CPoint3d(11, 19, 3);
    EXPECT_NEAR(same.NearestNode(probe), std::sqrt(1.0 + 1.0 + 9.0), 1e-12);
    EXPECT_TRUE(NearPoint(probe.P, CPoint3d(10, 20, 0)));
}

TEST(SurfaceNet, SamplingGivesUpOnASurfaceNoNetCanFollow)
{
    // Nodes from a damaged record: finite, but so far apart that no chord
    // ever comes within the tolerance. Sampling stops at its size limit.
    CSurface s;
    ASSERT_EQ(s.Create(2, 2), 0);
    s.GetNodeAt(0, 0)->SetPoint({0, 0, 0});
    s.GetNodeAt(1, 0)->SetPoint({1e300, 0, 0});
    s.GetNodeAt(0, 1)->SetPoint({0, 1e300, 0});
    s.GetNodeAt(1, 1)->SetPoint({1e300, 1e300, 1e300});
    s.GetNodeAt(1, 1)->SetTanS({0, 0, 1e300});
    s.GetNodeAt(0, 0)->SetTwist({1e300, -1e300, 1e300});
    for (int k = 0; k < 4; ++k) {
        s.GetNode(k)->s = k % 2;
        s.GetNode(k)->t = k / 2;
    }
    EXPECT_EQ(s.EnsureNet(0.1), 1);
    EXPECT_LE(static_cast<long long>(s.m_Net.m_np) * s.m_Net.m_nl, 1 << 20);
}

TEST(SurfaceNet, SplitSectionAndPlaneRejection)
{
    CSurface s;
    MakeGrid(s, 3, 4, [](int i, int j) { return CPoint3d(i * 10.0, j * 10.0, i * 2.0); });
    CNet net;
    ASSERT_EQ(net.Sample(s, 1.0), 0);
    ASSERT_EQ(net.m_nl, 4);
    std::unique_ptr<CNet> tail(net.Split(1));
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(net.m_nl, 2);
    EXPECT_EQ(tail->m_nl, 3);
    EXPECT_TRUE(NearPoint(tail->P(0, 0)->P, net.P(0, 1)->P));
    EXPECT_EQ(net.Split(1), nullptr);

    // The plane x = 5 cuts the first cell of each of the two rows.
    std::vector<std::pair<CPoint3d, CPoint3d>> segments;
    ASSERT_EQ(tail->SectionSegments(CPlane(CPoint3d(5, 0, 0), CPoint3d(1, 0, 0)), segments), 0);
    EXPECT_EQ(segments.size(), 2u);
    for (const auto& seg : segments) {
        EXPECT_NEAR(seg.first.x, 5, 1e-9);
        EXPECT_NEAR(seg.second.x, 5, 1e-9);
    }
    EXPECT_EQ(tail->SectionSegments(CPlane(CPoint3d(500, 0, 0), CPoint3d(1, 0, 0)), segments), 1);

    CSurface floor, high, crossing;
    MakeFlatGrid(floor, 2, 2);
    MakeGrid(high, 2, 2, [](int i, int j) { return CPoint3d(i * 10.0, j * 10.0, 50.0); });
    MakeGrid(crossing, 2, 2, [](int i, int j) { return CPoint3d(5, i * 10.0, j * 10.0 - 5); });
    floor.GetFace();
    high.GetFace();
    crossing.GetFace();
    EXPECT_EQ(floor.IsApartFromPlane(high), 1);
    EXPECT_EQ(floor.IsApartFromPlane(crossing), 0);
    CSurface bare;
    EXPECT_EQ(bare.IsApartFromPlane(high), 1);
}

TEST(SurfaceNet, EverySpanIsRefinedWhereverItsLineLies)
{
    // One line bends late along s, another early: the early spans must be
    // refined although a later span of an earlier line was found first.
    CSurface s;
    MakeGrid(s, 7, 3, [](int i, int j) {
        const double bump = (j == 0 && i == 5) || (j == 2 && i == 1) ? 5.0 : 0.0;
        return CPoint3d(i * 10.0, j * 10.0, bump);
    });
    const double tol = 0.05;
    CNet net;
    ASSERT_EQ(net.Sample(s, tol), 0);
    EXPECT_EQ(net.m_Tolerance, tol);
    // The grid's own lines (whole t) are the ones the columns are fitted to.
    int checked = 0;
    for (int i = 0; i < net.m_nl; ++i) {
        if (net.P(0, i)->t != std::floor(net.P(0, i)->t)) continue;
        ++checked;
        for (int j = 0; j + 1 < net.m_np; ++j) {
            const SSurfacePoint& a = *net.P(j, i);
            const SSurfacePoint& b = *net.P(j + 1, i);
            for (double f : {0.33, 0.5, 0.76}) {
                CPoint3d on;
                ASSERT_EQ(s.Evaluate(a.s + f * (b.s - a.s), a.t, on, 3), 0);
                EXPECT_LE(on.DistToLine(a.P, b.P), tol) << "line " << i << " span " << j;
            }
        }
    }
    EXPECT_EQ(checked, 3);
}

// Sampling again after the surface changed, or for another surface with the
// same nodes, gives the net of the surface as it is then: its points lie on
// the surface, its normals follow the flip flag, and going back gives the
// first net again, node for node.
TEST(SurfaceNet, SamplingAgainFollowsTheSurfaceAsItIsNow)
{
    CSurface s;
    MakeFlatGrid(s, 3, 3);
    auto sampled = [](const CSurface& surface) {
        CNet net;
        EXPECT_EQ(net.Sample(surface, 0.1), 0);
        return net;
    };
    auto sameNodes = [](const CNet& a, const CNet& b) {
        if (a.m_np != b.m_np || a.m_nl != b.m_nl || a.m_Nodes.size() != b.m_Nodes.size()) return false;
        for (size_t k = 0; k < a.m_Nodes.size(); ++k) {
            const SSurfacePoint &p = a.m_Nodes[k], &q = b.m_Nodes[k];
            if (p.P.x != q.P.x || p.P.y != q.P.y || p.P.z != q.P.z || p.N.x != q.N.x || p.N.y != q.N.y ||
                p.N.z != q.N.z || p.s != q.s || p.t != q.t)
                return false;
        }
        return true;
    };
    auto onSurface = [](const CNet& net, const CSurface& surface) {
        for (const SSurfacePoint& p : net.m_Nodes) {
            CPoint3d at;
            if (surface.Evaluate(p.s, p.t, at, 3) || !(at.DistanceTo(p.P) == 0.0)) return false;
        }
        return true;
    };
    const CNet flat = sampled(s);
    EXPECT_EQ(flat.m_Tolerance, 0.1);
    EXPECT_TRUE(onSurface(flat, s));

    CSurface copy(s);
    EXPECT_TRUE(sameNodes(sampled(copy), flat));

    // The middle node lifted: a curved surface needs more nodes.
    const CPoint3d middle = s.GetNodeAt(1, 1)->Point();
    s.GetNodeAt(1, 1)->SetPoint(middle + CPoint3d(0, 0, 8));
    const CNet lifted = sampled(s);
    EXPECT_GT(lifted.m_Nodes.size(), flat.m_Nodes.size());
    EXPECT_TRUE(onSurface(lifted, s));
    EXPECT_TRUE(sameNodes(sampled(copy), flat));  // the copy kept its flat nodes

    // Flipped, the normals turn round.
    s.m_Flip = 1;
    const CNet flipped = sampled(s);
    ASSERT_EQ(flipped.m_Nodes.size(), lifted.m_Nodes.size());
    for (size_t k = 0; k < flipped.m_Nodes.size(); ++k) {
        EXPECT_EQ(flipped.m_Nodes[k].N.z, -lifted.m_Nodes[k].N.z) << k;
        EXPECT_EQ(flipped.m_Nodes[k].P.z, lifted.m_Nodes[k].P.z) << k;
    }
    // One sense sampled, the other served from the kept net: the same bits
    // as that sense sampled afresh (signed zeros of the normals too).
    for (const BYTE first : {0, 1}) {
        SCOPED_TRACE(int(first));
        CNet::ForgetSampledNets();
        s.m_Flip = first;
        sampled(s);
        s.m_Flip = first ? 0 : 1;
        const CNet served = sampled(s);
        CNet::ForgetSampledNets();
        const CNet fresh = sampled(s);
        ASSERT_EQ(served.m_Nodes.size(), fresh.m_Nodes.size());
        EXPECT_EQ(std::memcmp(served.m_Nodes.data(), fresh.m_Nodes.data(), fresh.m_Nodes.size() * sizeof(SSurfacePoint)), 0);
    }

    s.m_Flip = 0;
    s.GetNodeAt(1, 1)->SetPoint(middle);
    EXPECT_TRUE(sameNodes(sampled(s), flat));
    // A finer tolerance samples to that tolerance.
    CNet finer;
    ASSERT_EQ(finer.Sample(s, 0.05), 0);
    EXPECT_EQ(finer.m_Tolerance, 0.05);
}

namespace {

// The largest distance from the triangles of the cell face to the surface:
// every cell as two triangles, divided along either diagonal (the view may
// take either), each triangle sampled at its edges and inside (barycentric
// steps of a sixth) and every sample pulled onto the surface by
// Gauss-Newton from the grid position its corners give it.
double WorstMeshDeviation(const CSurface& s)
{
    double s0, s1, t0, t1, ds, dt;
    s.GetGridDomain(s0, s1, t0, t1, ds, dt);
    double worst = 0.0;
    auto triangle = [&](const CQuadVertex& a, const CQuadVertex& b, const CQuadVertex& c) {
        constexpr int kSteps = 6;
        for (int i = 0; i <= kSteps; ++i)
            for (int j = 0; i + j <= kSteps; ++j) {
                const double wa = double(i) / kSteps, wb = double(j) / kSteps, wc = 1.0 - wa - wb;
                const CPoint3d q = a.P * wa + b.P * wb + c.P * wc;
                double u = a.s * wa + b.s * wb + c.s * wc, v = a.t * wa + b.t * wb + c.t * wc;
                CPoint3d p, pu, pv;
                for (int it = 0; it < 20; ++it) {
                    if (s.EvaluateD1(u, v, p, pu, pv, 3)) return;
                    const CPoint3d r = p - q;
                    const double a11 = pu.Dot(pu), a12 = pu.Dot(pv), a22 = pv.Dot(pv);
                    const double det = a11 * a22 - a12 * a12;
                    if (!(std::fabs(det) > 1e-300)) break;
                    const double b1 = -pu.Dot(r), b2 = -pv.Dot(r);
                    const double du = (b1 * a22 - b2 * a12) / det, dv = (a11 * b2 - a12 * b1) / det;
                    u = std::clamp(u + du, s0, s1);
                    v = std::clamp(v + dv, t0, t1);
                    if (std::fabs(du) + std::fabs(dv) < 1e-13) break;
                }
                if (s.Evaluate(u, v, p, 3)) return;
                worst = std::max(worst, p.DistanceTo(q));
            }
    };
    for (const CQuadCell& c : s.m_Face.m_Cells) {
        triangle(c.V0, c.V1, c.V2);
        triangle(c.V0, c.V2, c.V3);
        triangle(c.V0, c.V1, c.V3);
        triangle(c.V1, c.V2, c.V3);
    }
    return worst;
}

}  // namespace

// The cell face keeps within the chord tolerance of the surface wherever
// its cells' triangles lie, on surfaces curved along one direction, along
// both, twisted (a saddle, whose cells' diagonals pass apart), waving and
// steep, at coarse and fine tolerances. A cell curved alike along both
// directions (a paraboloid's, a bump's) has edges that follow their chords
// while its middle bulges away from its flat triangles: it is split too.
TEST(SurfaceNet, TheCellFaceKeepsWithinTheToleranceOfTheSurface)
{
    struct Case {
        const char* name;
        int np, nl;
        std::function<CPoint3d(int, int)> node;
        double tolerance;
    } cases[] = {
        {"cylinder-like", 6, 3, [](int i, int j) { return CPoint3d(20 * std::cos(0.5 * i), j * 10.0, 20 * std::sin(0.5 * i)); }, 0.05},
        {"paraboloid", 5, 5, [](int i, int j) { return CPoint3d(i * 10.0, j * 10.0, (i - 2) * (i - 2) * 2.0 + (j - 2) * (j - 2)); }, 0.1},
        {"saddle", 5, 5, [](int i, int j) { return CPoint3d(i * 10.0, j * 10.0, (i - 2) * (j - 2) * 3.0); }, 0.05},
        {"saddle, fine", 5, 5, [](int i, int j) { return CPoint3d(i * 10.0, j * 10.0, (i - 2) * (j - 2) * 3.0); }, 0.005},
        {"waves", 10, 10, [](int i, int j) { return CPoint3d(i * 10.0, j * 10.0, 6 * std::sin(0.35 * i) * std::cos(0.3 * j)); }, 0.05},
        {"waves, coarse", 10, 10, [](int i, int j) { return CPoint3d(i * 10.0, j * 10.0, 6 * std::sin(0.35 * i) * std::cos(0.3 * j)); }, 0.5},
        {"steep bump", 7, 7, [](int i, int j) { return CPoint3d(i * 10.0, j * 10.0, (i == 3 && j == 3) ? 40.0 : 0.0); }, 0.1},
        {"skewed twist", 4, 6, [](int i, int j) { return CPoint3d(i * 10.0 + j * 4.0, j * 7.0, i * j * (i - j) * 0.8); }, 0.02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSurface s;
        MakeGrid(s, c.np, c.nl, c.node);
        CNet::ForgetSampledNets();
        ASSERT_EQ(s.BuildNet(c.tolerance, 0), 0);
        ASSERT_GT(s.m_Face.GetCellCount(), 0);
        EXPECT_LE(WorstMeshDeviation(s), c.tolerance);
    }
}

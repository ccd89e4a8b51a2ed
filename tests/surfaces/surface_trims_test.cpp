// The surface's trim-line lists: side tests, edge breaks, trim lines made
// from polylines, sections and silhouettes, and the shared spline table.
#include "surfaces/paramline.h"

#include "geometry/plane.h"
#include "surface_test_util.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// Turns (s, t) pairs into a trim line whose spatial points come from the surface itself, so both
// descriptions of a point agree. The Evaluate check is an EXPECT, so a bad pair marks the test
// failed but the line is still filled and returned. The caller owns the result.
std::unique_ptr<CTrimLine> PolyST(const CSurface& surface, std::initializer_list<std::pair<double, double>> st,
                                  int dir)
{
    auto line = std::make_unique<CTrimLine>(static_cast<int>(st.size()));
    line->m_type = 1;
    line->m_dir = static_cast<unsigned char>(dir);
    int i = 0;
    for (const auto& [s, t] : st) {
        CTrimPoint& p = line->m_p[i++];
        CPoint3d at;
        EXPECT_EQ(surface.Evaluate(s, t, at, 3), 0);
        p.x = at.x, p.y = at.y, p.z = at.z;
        p.s = s;
        p.t = t;
    }
    return line;
}

// The edge lying along t = t0 (or s = s0) from s = a to s = b.
bool HasEdge(const CSurface& surface, bool alongS, double at, double a, double b)
{
    for (const CTrimLine* e : surface.m_Edge) {
        // A line with fewer than two points has no pair of ends to compare, and with none m_p[m_n
        // - 1] would read before the array.
        if (e->m_n < 2) continue;
        const CTrimPoint& p = e->m_p[0];
        const CTrimPoint& q = e->m_p[e->m_n - 1];
        // pa and qa are the coordinates that run along the edge, pc and qc the ones that must stay
        // at the border value.
        const double pa = alongS ? p.s : p.t, qa = alongS ? q.s : q.t;
        const double pc = alongS ? p.t : p.s, qc = alongS ? q.t : q.s;
        // The match is directed: the first point must be at a and the last at b, so an edge stored
        // from b to a is not found. Points between the ends are not looked at.
        if (std::fabs(pc - at) < 1e-6 && std::fabs(qc - at) < 1e-6 && std::fabs(pa - a) < 1e-6 &&
            std::fabs(qa - b) < 1e-6)
            return true;
    }
    return false;
}

}  // namespace

TEST(SurfaceTrims, SideOfAPointAgainstATrimLine)
{
    CSurface surface;
    MakeFlatGrid(surface, 6, 6);
    // A closed convex line running counter-clockwise: inside is left.
    auto ring = PolyST(surface, {{2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}}, 0);
    // The answers are 1 for left of the line, 0 for right and 2 when no side can be given. (3,
    // 1.5) lies just below the bottom side t = 2, which runs along +s, so it is on the right.
    EXPECT_EQ(surface.TrimLineRelation(3.0, 3.0, *ring), 1);
    EXPECT_EQ(surface.TrimLineRelation(5.0, 3.0, *ring), 0);
    EXPECT_EQ(surface.TrimLineRelation(3.0, 1.5, *ring), 0);

    // With two points the line heads along +s at t = 3, so t = 4 is left, t = 2 is right and t = 3
    // is on it.
    auto two = PolyST(surface, {{1, 3}, {5, 3}}, 0);
    EXPECT_EQ(surface.TrimLineRelation(3.0, 4.0, *two), 1);
    EXPECT_EQ(surface.TrimLineRelation(3.0, 2.0, *two), 0);
    EXPECT_EQ(surface.TrimLineRelation(3.0, 3.0, *two), 2);

    // A single point has no direction, so even a point well away from it gets the undecided answer
    // 2.
    auto one = PolyST(surface, {{3, 3}}, 0);
    EXPECT_EQ(surface.TrimLineRelation(1.0, 1.0, *one), 2);

    double s, t;
    SegmentMidpoint2d(1, 2, 3, 6, s, t);
    EXPECT_EQ(s, 2.0);
    EXPECT_EQ(t, 4.0);
    // These ends are 1e-7 apart in t. The exact comparison below expects 2.0, the first end's t,
    // not the average 2.00000005.
    SegmentMidpoint2d(1, 2, 1, 2.0000001, s, t);
    EXPECT_EQ(t, 2.0);
}

TEST(SurfaceTrims, PendingLinesAreCheckedAndCleaned)
{
    MessageCapture capture;
    CSurface surface;
    MakeFlatGrid(surface, 4, 4);
    EXPECT_EQ(surface.AddTrimLine(nullptr), 1);
    EXPECT_TRUE(capture.Saw("BAD line to add!\n=NULL"));

    // All three points fit within 0.00004, under the 0.0001 limit, so cleaning leaves no usable
    // line. That counts as success: the result is 0 and nothing is added.
    auto shortLine = std::make_unique<CTrimLine>(3);
    shortLine->m_type = 1;
    shortLine->m_p[1].x = 0.00002;
    shortLine->m_p[2].x = 0.00004;
    EXPECT_EQ(surface.AddTrimLine(shortLine.release()), 0);
    EXPECT_TRUE(surface.m_TrimLine.empty());

    // Three points with the first two closer than 0.0001: the first goes.
    auto line = std::make_unique<CTrimLine>(3);
    line->m_type = 1;
    // The x left in m_p[0] tells which point was dropped: 0.00005 means the second of the close
    // pair survived.
    line->m_p[1].x = 0.00005;
    line->m_p[2].x = 5.0;
    EXPECT_EQ(surface.AddTrimLine(line.release()), 0);
    ASSERT_EQ(surface.m_TrimLine.size(), 1u);
    EXPECT_EQ(surface.m_TrimLine[0]->m_n, 2);
    EXPECT_EQ(surface.m_TrimLine[0]->m_p[0].x, 0.00005);

    EXPECT_EQ(surface.AddCutoutLine(nullptr), 1);
    ASSERT_EQ(surface.AddCutoutLine(surface.m_TrimLine[0]), 0);
    surface.GetFace();
    // Taking the trimming off must also clear the tessellated mark, since cells made for the
    // trimmed face no longer fit it. Without outlines the getter answers null.
    surface.UnTrim();
    EXPECT_TRUE(surface.m_Cutout.empty());
    EXPECT_EQ(surface.m_Tessellated, 0u);
    EXPECT_EQ(surface.GetOutlineLine(0), nullptr);
}

TEST(SurfaceTrims, EdgeCrossedTwiceBecomesThreeAndTheCutPartGoes)
{
    MessageCapture capture;
    CSurface surface;
    MakeFlatGrid(surface, 5, 5);
    ASSERT_EQ(surface.BuildEdges(), 0);
    ASSERT_EQ(surface.GetEdgeCount(), 4);
    // Up across the border t = 1 at s = 2, along t = 1.5, down again at
    // s = 4: the border part between lies on its right.
    auto trim = PolyST(surface, {{2, 0.5}, {2, 1.5}, {4, 1.5}, {4, 0.5}}, 0);
    // The border t = 1 is crossed at s = 2 and s = 4. Two breaks add two edges, 4 + 2 = 6, and the
    // other three borders stay whole.
    ASSERT_EQ(surface.InsertEdgeBreaks(*trim), 0);
    EXPECT_EQ(surface.GetEdgeCount(), 6);
    EXPECT_TRUE(HasEdge(surface, true, 1.0, 1.0, 2.0));
    EXPECT_TRUE(HasEdge(surface, true, 1.0, 2.0, 4.0));
    EXPECT_TRUE(HasEdge(surface, true, 1.0, 4.0, 5.0));
    // The work list must be empty again after the call, so that the next one does not start with
    // leftovers.
    EXPECT_TRUE(surface.m_WorkLine.empty());

    // Removal works on whole edges, so the breaks have to be inserted first. The piece from s = 2
    // to 4 then goes as a unit, 6 - 1 = 5.
    ASSERT_EQ(surface.RemoveCutEdges(*trim), 0);
    EXPECT_EQ(surface.GetEdgeCount(), 5);
    EXPECT_FALSE(HasEdge(surface, true, 1.0, 2.0, 4.0));
    EXPECT_TRUE(HasEdge(surface, true, 1.0, 1.0, 2.0));
    EXPECT_TRUE(HasEdge(surface, true, 1.0, 4.0, 5.0));
    EXPECT_TRUE(HasEdge(surface, true, 5.0, 1.0, 5.0));
    EXPECT_TRUE(capture.texts.empty());
}

TEST(SurfaceTrims, StraightTrimEndingOnTwoEdgesBreaksBoth)
{
    CSurface surface;
    MakeFlatGrid(surface, 5, 5);
    ASSERT_EQ(surface.BuildEdges(), 0);
    // The ends lie exactly on the borders s = 1 and s = 5 without passing through them, so
    // touching must be enough for a break.
    auto trim = PolyST(surface, {{1, 2.5}, {5, 2.5}}, 0);
    // The list holds plain pointers. The unique_ptr stays the owner, so trim must outlive the
    // list.
    const CTrimLineList lines{trim.get()};
    ASSERT_EQ(surface.BreakEdgesByTrims(lines), 0);
    EXPECT_EQ(surface.GetEdgeCount(), 6);
    EXPECT_TRUE(HasEdge(surface, false, 1.0, 1.0, 2.5));
    EXPECT_TRUE(HasEdge(surface, false, 1.0, 2.5, 5.0));
    EXPECT_TRUE(HasEdge(surface, false, 5.0, 1.0, 2.5));
    EXPECT_TRUE(HasEdge(surface, false, 5.0, 2.5, 5.0));

    MessageCapture capture;
    int count = 7;
    EXPECT_EQ(surface.InsertBreaksToLine(nullptr, trim.get(), count), 1);
    EXPECT_TRUE(capture.Saw("line==NULL\nCSurface::InsertBreaksToLine"));
    EXPECT_EQ(surface.InsertBreaksToLine(trim.get(), nullptr, count), 1);
    EXPECT_TRUE(capture.Saw("trim==NULL\nCSurface::InsertBreaksToLine"));
}

TEST(SurfaceTrims, TrimLineFromAPolyline)
{
    MessageCapture capture;
    CSurface surface;
    MakeFlatGrid(surface, 5, 5);
    // The points float at z = 3 above a grid at z = 0 and have to be dropped onto it. Nodes are 10
    // apart and parameters start at 1, so (35, 5) becomes s = 35 / 10 + 1 = 4.5 and t = 1.5.
    const std::vector<CPoint3d> points{{5, 5, 3}, {35, 5, 3}, {35, 35, 3}};
    SSurfacePoint inner;
    inner.s = 3.5;
    inner.t = 2.0;  // left of the first stretch, which runs along +s
    std::unique_ptr<CTrimLine> line(surface.MakeTrimLine(points, inner));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->m_type, 1);
    ASSERT_EQ(line->m_n, 3);
    EXPECT_NEAR(line->m_p[1].s, 4.5, 1e-3);
    EXPECT_NEAR(line->m_p[1].t, 1.5, 1e-3);
    EXPECT_NEAR(line->m_p[1].z, 0.0, 1e-6);
    EXPECT_EQ(line->m_dir, 0);

    // The first stretch runs along t = 1.5. A point at t = 1 is to its right, which flips m_dir
    // from 0 to 1.
    inner.s = 4.0;
    inner.t = 1.0;  // right of it
    line.reset(surface.MakeTrimLine(points, inner));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->m_dir, 1);

    // The previous result must still be alive here, since its second stretch supplies the
    // midpoint, about (4.5, 3). A point on the line has no side, so no line is returned.
    inner.s = (line->m_p[1].s + line->m_p[2].s) / 2;  // on the line itself
    inner.t = (line->m_p[1].t + line->m_p[2].t) / 2;
    EXPECT_EQ(surface.MakeTrimLine(points, inner), nullptr);
    EXPECT_TRUE(capture.Saw("Нельзя определить направление обрезки"));
}

TEST(SurfaceTrims, BorderTestsOffsetsAndSections)
{
    CSurface surface;
    MakeFlatGrid(surface, 5, 4);
    CLineParams params;
    // Parameters without points are not off the border, so the answer is 0.
    EXPECT_EQ(surface.IsOffBorder(params), 0);
    struct Case {
        double s[2], t[2];
        int off;
    };
    // Both points must lie on the same border. The first row accepts a deviation of 0.0002, while
    // the fifth starts in the corner (1, 1) but leaves both borders and so counts as off.
    const Case cases[] = {
        {{1.0, 1.0002}, {1, 3}, 0},  // along s = 1
        {{2, 4}, {1, 1}, 0},         // along t = 1
        {{5, 5}, {2, 3}, 0},         // along s = np
        {{2, 3}, {4, 4}, 0},         // along t = nl
        {{1, 2}, {1, 1.5}, 1},
        {{2, 3}, {2, 3}, 1},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(params.Init(2), 0);
        for (int k = 0; k < 2; ++k) params.m_p[k].s1 = c.s[k], params.m_p[k].t1 = c.t[k];
        EXPECT_EQ(surface.IsOffBorder(params), c.off) << c.s[0] << " " << c.t[0];
    }

    auto line = PolyST(surface, {{1.5, 1.5}, {3.5, 2.5}}, 0);
    ASSERT_EQ(surface.OffsetTrimLine(*line, 2.0), 0);
    // The sign depends on which way the surface normal points, so the size alone is checked. The
    // offset is along z on this flat grid, leaving x at (3.5 - 1) * 10 = 25.
    EXPECT_NEAR(std::fabs(line->m_p[0].z), 2.0, 1e-9);
    EXPECT_NEAR(line->m_p[1].x, 25.0, 1e-9);

    // The plane x = 15 cuts the grid along s = 2.5.
    CTrimLineList sections;
    ASSERT_EQ(surface.IntersectPlane(sections, CPlane(1.0, 0.0, 0.0, -15.0)), 0);
    ASSERT_EQ(sections.size(), 1u);
    const CTrimLine* section = sections[0];
    ASSERT_GE(section->m_n, 2);
    double smin, smax, tmin, tmax;
    section->GetRangeST(smin, smax, tmin, tmax);
    EXPECT_NEAR(smin, 2.5, 1e-3);
    EXPECT_NEAR(smax, 2.5, 1e-3);
    EXPECT_NEAR(tmin, 1.0, 1e-3);
    EXPECT_NEAR(tmax, 4.0, 1e-3);
    for (int k = 0; k < section->m_n; ++k) EXPECT_NEAR(section->m_p[k].x, 15.0, 1e-3);
    // The sections are allocated for the caller, who must delete them before the list is used
    // again below.
    DeleteTrimLineList(sections);

    // The grid ends at x = 40, so the plane x = 500 misses it. A miss is success with an empty
    // list, not an error.
    ASSERT_EQ(surface.IntersectPlane(sections, CPlane(1.0, 0.0, 0.0, -500.0)), 0);
    EXPECT_TRUE(sections.empty());
}

TEST(SurfaceTrims, SilhouettePointsWhereTheNormalTurnsAway)
{
    CSurface flat;
    MakeFlatGrid(flat, 4, 3);
    // A line that was searched without finding a turn comes back with no points. Null is kept for
    // a grid that cannot be searched, as with the two-node one below.
    std::unique_ptr<CTrimLine> none(flat.SilhouettePointsOnLine(1));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->m_n, 0);
    CSurface narrow;
    MakeFlatGrid(narrow, 2, 3);
    EXPECT_EQ(narrow.SilhouettePointsOnLine(0), nullptr);

    // Grid lines run round a circle of radius 10 in the xz plane from -45 to
    // 255 degrees: the normal's z changes sign at 0 and at 180 degrees,
    // between nodes.
    CSurface tube;
    // Node i stands at -45 + 30i degrees. Angle 0 falls at i = 1.5, which is s = 2.5, and 180
    // degrees at i = 7.5, which is s = 8.5.
    const int np = 11;
    MakeGrid(tube, np, 3, [](int i, int j) {
        const double a = (-45.0 + 30.0 * i) * std::numbers::pi / 180.0;
        return CPoint3d(10.0 * std::cos(a), j * 10.0, 10.0 * std::sin(a));
    });
    std::unique_ptr<CTrimLine> rim(tube.SilhouettePointsOnLine(1));
    ASSERT_TRUE(rim);
    ASSERT_EQ(rim->m_n, 2);
    // The crossings come in order of falling s, so the one at x = -10 (s near 8.5) is first.
    EXPECT_GT(rim->m_p[0].s, rim->m_p[1].s);
    EXPECT_NEAR(rim->m_p[0].x, -10.0, 0.05);
    EXPECT_NEAR(rim->m_p[1].x, 10.0, 0.05);
    EXPECT_NEAR(rim->m_p[0].z, 0.0, 0.05);
    EXPECT_NEAR(rim->m_p[1].z, 0.0, 0.05);
    EXPECT_NEAR(rim->m_p[1].s, 2.5, 0.02);
}

// The guard occupies the shared table while UpdateSpline asks for it. EXPECT_DEATH runs the block
// in a child process, so the table of the test process is left alone.
TEST(SurfaceTrimsDeathTest, SplineTableUsedTwiceAtOnceAborts)
{
    EXPECT_DEATH(
        {
            CSplineTableGuard active;
            CTrimLine line(2);
            line.m_p[1].x = 1.0;
            line.UpdateSpline();
        },
        "spline table used twice");
}

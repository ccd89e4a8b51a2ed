// Tessellation of a surface into its cell face: areas against the true
// areas, retrying after a failure, bounding boxes, silhouettes, texture
// mapping modes, transforms that keep cells and nodes together, and the
// render-mode questions.
#include "surface_test_util.h"
#include "support/message_capture.h"

#include "curves/pointlist/line.h"
#include "geometry/selectprim.h"
#include "surfaces/surfview.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// A cylinder of radius r around the x axis from x = 0 to x = h: the lines
// run round the circle (np nodes, the last one closing it), the columns
// along x. The first node sits at angle phase from the top.
void MakeCylinder(CSurface& s, double r, double h, int np = 13, int nl = 3, double phase = 0.0)
{
    MakeGrid(s, np, nl, [=](int i, int j) {
        const double a = phase + 2 * kPi * i / (np - 1);
        return CPoint3d(h * j / (nl - 1), r * std::sin(a), r * std::cos(a));
    });
}

// The range of the cells' texture coordinates.
struct TexRange {
    double s0 = 1e9, s1 = -1e9, t0 = 1e9, t1 = -1e9;
};
TexRange RangeOf(const CFace& face)
{
    TexRange r;
    for (const CQuadCell& c : face.m_Cells)
        for (int k = 0; k < 4; ++k) {
            const CQuadVertex& v = c.GetVertex(k);
            r.s0 = std::min(r.s0, v.s);
            r.s1 = std::max(r.s1, v.s);
            r.t0 = std::min(r.t0, v.t);
            r.t1 = std::max(r.t1, v.t);
        }
    return r;
}

}  // namespace

TEST(SurfaceTessellation, PlaneAreaDoesNotDependOnTheGrid)
{
    struct {
        int np, nl;
        double dx, dy;
    } cases[] = {{2, 2, 10, 20}, {3, 5, 5, 5}, {11, 3, 1, 10}};
    for (const auto& c : cases) {
        CSurface s;
        MakeFlatGrid(s, c.np, c.nl, c.dx, c.dy);
        EXPECT_NEAR(s.GetArea(), 200.0, 1e-6) << c.np << " x " << c.nl;
        EXPECT_EQ(s.m_Tessellated, 1u);
        EXPECT_GT(s.m_Face.GetCellCount(), 0);
    }
}

TEST(SurfaceTessellation, CylinderAreaWithinTheChordError)
{
    const double r = 10, h = 20;
    CSurface s;
    MakeCylinder(s, r, h);
    const double area = s.GetArea();
    // Cells cut the arcs by at most the chord tolerance 0.1: the area is off
    // by no more than that over the whole length of the circle.
    const double bound = 2 * kPi * h * CSurface::kAreaTolerance;
    EXPECT_NEAR(area, 2 * kPi * r * h, bound);
    // The twelve node facets alone lose more than that: the net was refined.
    const double facets = 12 * 2 * r * std::sin(kPi / 12) * h;
    EXPECT_GT(2 * kPi * r * h - facets, bound);
    EXPECT_GT(area, facets + 1.0);
}

TEST(SurfaceTessellation, AreaReusesCellsOfAnEarlierTolerance)
{
    CSurface s;
    MakeCylinder(s, 10, 20);
    const double coarse = s.GetFace().GetArea();
    EXPECT_EQ(s.GetArea(), coarse);
    // Once the grid changes, the cells are made again at the finer tolerance.
    ASSERT_EQ(s.Rebuild(1), 0);
    EXPECT_EQ(s.m_Tessellated, 0u);
    EXPECT_GE(s.GetArea(), coarse);
}

TEST(SurfaceTessellation, FailedTessellationLeavesNoCellsAndIsRetried)
{
    CSurface s;
    MakeFlatGrid(s, 2, 2, 10, 20);
    ASSERT_EQ(s.BuildNet(1.0, 1), 0);
    ASSERT_GT(s.m_Face.GetCellCount(), 0);
    // No sampling can reach a zero chord error.
    EXPECT_EQ(s.BuildNet(0.0, 1), 1);
    EXPECT_EQ(s.m_Tessellated, 0u);
    EXPECT_EQ(s.m_Face.GetCellCount(), 0);
    EXPECT_GT(s.GetFace().GetCellCount(), 0);  // tried again
    EXPECT_EQ(s.m_Tessellated, 1u);
    EXPECT_NEAR(s.GetArea(), 200.0, 1e-6);

    // A surface without nodes has nothing to show.
    CSurface empty;
    EXPECT_EQ(empty.GetArea(), 0.0);
    CBoundBox box;
    empty.GetBoundBox(box);
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_EQ(empty.m_Tessellated, 0u);
}

TEST(SurfaceTessellation, BoundBoxesAndPlanFacing)
{
    CSurface s;
    MakeCylinder(s, 10, 20);
    CBoundBox box;
    s.GetBoundBox(box);
    EXPECT_NEAR(box.XMin, 0, 1e-9);
    EXPECT_NEAR(box.XMax, 20, 1e-9);
    EXPECT_NEAR(box.YMax, 10, 1.0);
    EXPECT_NEAR(box.ZMin, -10, 1.0);
    // In a frame moved by (100, 0, 0) and turned a quarter about z.
    CBoundBox local;
    s.GetBoundBoxCS(CPoint3d(100, 0, 0), CPoint3d(0, 1, 0), CPoint3d(-1, 0, 0), CPoint3d(0, 0, 1), local);
    EXPECT_NEAR(local.YMin, 80, 1e-6);
    EXPECT_NEAR(local.YMax, 100, 1e-6);
    EXPECT_NEAR(local.XMax, 10, 1.0);

    // A curved surface always counts in plan; a flat one only facing up.
    EXPECT_EQ(s.FacesUpInPlan(), 1);
    CSurface up, down;
    MakeFlatGrid(up, 2, 2);
    up.m_Type = SURFACE_PLANE;
    MakeGrid(down, 2, 2, [](int i, int j) { return CPoint3d(j * 10.0, i * 10.0, 0.0); });
    down.m_Type = SURFACE_PLANE;
    EXPECT_EQ(up.FacesUpInPlan(), 1);
    EXPECT_EQ(down.FacesUpInPlan(), 0);
}

TEST(SurfaceTessellation, SectionAndOutlineLines)
{
    CSurface s;
    MakeFlatGrid(s, 3, 3, 10, 10);
    std::vector<CLine*> lines;
    ASSERT_EQ(s.SectionByPlane(CPlane(1, 0, 0, -5), lines, 0.1), 0);
    EXPECT_FALSE(lines.empty());
    for (CLine* l : lines) delete l;
    // The four edges of a flat surface are its outline; asked twice, the
    // second call adds no edge the list already has.
    CTrimLineList out;
    ASSERT_EQ(s.CollectOutlineLines(out), 0);
    EXPECT_EQ(out.size(), 4u);
    ASSERT_EQ(s.CollectOutlineLines(out), 0);
    EXPECT_EQ(out.size(), 4u);
}

TEST(SurfaceSilhouette, LyingCylinderSeenFromAboveHasTwoSides)
{
    CSurface s;
    MakeCylinder(s, 10, 20, 13, 3, 0.3);
    ASSERT_EQ(s.BuildSilhouette(nullptr), 0);
    ASSERT_EQ(s.m_Outline.size(), 2u);
    double sides[2];
    for (int k = 0; k < 2; ++k) {
        const CTrimLine* line = s.m_Outline[static_cast<size_t>(k)];
        ASSERT_GE(line->GetCount(), 2);
        sides[k] = line->GetNode(0)->y;
        for (int i = 0; i < line->GetCount(); ++i) {
            const CTrimPoint* p = line->GetNode(i);
            EXPECT_NEAR(std::fabs(p->y), 10.0, 0.2);
            EXPECT_NEAR(p->z, 0.0, 0.2);
            EXPECT_NEAR(p->y, sides[k], 0.2);
        }
    }
    EXPECT_LT(sides[0] * sides[1], 0.0);
    EXPECT_EQ(s.m_OutlineValid, 1u);
}

TEST(SurfaceSilhouette, NoneForFlatKindsAndLargeGrids)
{
    // Seen from above a flat grid never turns away.
    CSurface flat;
    MakeFlatGrid(flat, 3, 3);
    ASSERT_EQ(flat.BuildSilhouette(nullptr), 0);
    EXPECT_TRUE(flat.m_Outline.empty());

    struct {
        int nl;
        short type;
        size_t outlines;
    } cases[] = {{50, SURFACE_GENERAL, 2}, {51, SURFACE_GENERAL, 0}, {3, SURFACE_CYLINDER, 0},
                 {3, SURFACE_REVOLVED, 0}};
    for (const auto& c : cases) {
        CSurface s;
        MakeCylinder(s, 10, 20, 13, c.nl, 0.3);
        s.m_Type = c.type;
        ASSERT_EQ(s.BuildSilhouette(nullptr), 0);
        EXPECT_EQ(s.m_Outline.size(), c.outlines) << c.nl << " lines, kind " << c.type;
    }
}

TEST(SurfaceTexture, MappingModes)
{
    struct {
        double w, h;  // flat surface along x and y
        short mode;
        float size;
        TexRange want;
    } cases[] = {
        {1000, 500, 3, 500, {0, 2, 0, 1}},
        {1000, 500, 4, 500, {0, 1, 0, 2}},
        {200, 100, 1, 500, {0, 1, 0, 0.5}},
        {200, 100, 2, 500, {0, 0.4, 0, 0.2}},
        {200, 100, 0, 500, {0, 1, 0, 1}},
    };
    for (const auto& c : cases) {
        CSurface s;
        MakeFlatGrid(s, 3, 3, c.w / 2, c.h / 2);
        s.m_MapRectangle = c.mode;
        s.m_MapSize = c.size;
        const TexRange r = RangeOf(s.GetFace());
        EXPECT_NEAR(r.s0, c.want.s0, 1e-6) << "mode " << c.mode;
        EXPECT_NEAR(r.s1, c.want.s1, 1e-6) << "mode " << c.mode;
        EXPECT_NEAR(r.t0, c.want.t0, 1e-6) << "mode " << c.mode;
        EXPECT_NEAR(r.t1, c.want.t1, 1e-6) << "mode " << c.mode;
    }
    // Offsets move modes 1 and 2, not the planar ones.
    CSurface s;
    MakeFlatGrid(s, 3, 3, 100, 50);
    s.m_MapRectangle = 2;
    s.m_MapOffsetS = 0.25f;
    s.m_MapOffsetT = 0.5f;
    TexRange r = RangeOf(s.GetFace());
    EXPECT_NEAR(r.s0, 0.25, 1e-6);
    EXPECT_NEAR(r.t1, 0.7, 1e-6);
    s.m_MapRectangle = 3;
    ASSERT_EQ(s.BuildNet(1.0, 1), 0);
    r = RangeOf(s.m_Face);
    EXPECT_NEAR(r.s0, 0.0, 1e-6);

    // Mode 0 on a 2 x 2 grid keeps the coordinates the sampling gave.
    CSurface two;
    MakeFlatGrid(two, 2, 2, 100, 50);
    two.m_MapRectangle = 0;
    ASSERT_EQ(two.BuildNet(1.0, 0), 0);
    const TexRange plain = RangeOf(two.m_Face);
    ASSERT_EQ(two.BuildNet(1.0, 1), 0);
    const TexRange mapped = RangeOf(two.m_Face);
    EXPECT_EQ(plain.s0, mapped.s0);
    EXPECT_EQ(plain.t1, mapped.t1);
}

TEST(SurfaceTexture, MapSizeAndTexturePlacement)
{
    MessageCapture capture;
    CSurface curved, flat;
    MakeCylinder(curved, 10, 20);
    MakeFlatGrid(flat, 2, 2);

    // Size 0 maps by normalised parameters and keeps the size.
    EXPECT_EQ(curved.SetMapSize(0.0f, 3), 0);
    EXPECT_EQ(curved.m_MapRectangle, 0);
    EXPECT_EQ(curved.m_MapSize, 500.0f);
    // Planar mapping of a curved surface falls back to arc lengths.
    EXPECT_EQ(curved.SetMapSize(300.0f, 3), 0);
    EXPECT_EQ(curved.m_MapRectangle, 255);
    EXPECT_EQ(curved.m_MapSize, 300.0f);
    EXPECT_EQ(flat.SetMapSize(300.0f, 3), 1);
    EXPECT_EQ(flat.m_MapRectangle, 3);
    // A negative or undefined size is refused with a message.
    for (float bad : {-1.0f, std::nanf("")}) {
        capture.texts.clear();
        flat.SetMapSize(bad, 2);
        ASSERT_EQ(capture.texts.size(), 1u);
        EXPECT_EQ(capture.texts[0], "MapSize must to be>0");
        EXPECT_EQ(flat.m_MapRectangle, 3);
        EXPECT_EQ(flat.m_MapSize, 300.0f);
    }
    // Zero scales are refused and the placement kept.
    capture.texts.clear();
    flat.EditTextureMatrix(0.5, 0, 0, 1, 0);
    ASSERT_EQ(capture.texts.size(), 1u);
    EXPECT_EQ(capture.texts[0], "kx==0 || ky==0\nCSurface::EditTextureMatrix");
    EXPECT_EQ(flat.m_Face.m_TexOffsetX, 0.0f);
    EXPECT_EQ(flat.EditTextureMatrix(0.5, 0.25, 2, 1, 30), 0);
    EXPECT_EQ(flat.m_Face.m_TexOffsetX, 0.5f);
    EXPECT_EQ(flat.m_Face.m_TexAngle, 30.0f);
    // The placement survives tessellating again.
    ASSERT_EQ(flat.BuildNet(1.0, 1), 0);
    EXPECT_EQ(flat.m_Face.m_TexScaleX, 2.0f);
    flat.ResetTextureMatrix();
    EXPECT_EQ(flat.m_Face.m_TexScaleX, 1.0f);
    flat.ResetMapRectangle();
    EXPECT_EQ(flat.m_MapRectangle, 255);
}

TEST(SurfaceTransform, MoveKeepsCellsScaleDropsThem)
{
    CSurface s;
    MakeCylinder(s, 10, 20);
    ASSERT_EQ(s.BuildEdges(), 0);
    ASSERT_EQ(s.BuildSilhouette(nullptr), 0);
    ASSERT_GT(s.GetEdgeCount(), 0);
    ASSERT_FALSE(s.m_Outline.empty());
    const CPoint3d cell0 = s.GetFace().GetCell(0)->V0.P;
    const CPoint3d edge0 = CPoint3d(s.GetEdge(0)->GetNode(0)->x, s.GetEdge(0)->GetNode(0)->y,
                                    s.GetEdge(0)->GetNode(0)->z);
    const double outlineY = s.m_Outline[0]->GetNode(0)->y;
    const CPoint3d node0 = s.GetNodeAt(1, 1)->Point();
    const int cells = s.m_Face.GetCellCount();

    s.Move(CPoint3d(0, 1, 0), 5);
    EXPECT_EQ(s.m_Tessellated, 1u);
    EXPECT_EQ(s.m_Face.GetCellCount(), cells);
    EXPECT_TRUE(NearPoint(s.m_Face.GetCell(0)->V0.P, cell0 + CPoint3d(0, 5, 0)));
    EXPECT_TRUE(NearPoint(s.GetNodeAt(1, 1)->Point(), node0 + CPoint3d(0, 5, 0)));
    const CTrimPoint* e = s.GetEdge(0)->GetNode(0);
    EXPECT_TRUE(NearPoint(CPoint3d(e->x, e->y, e->z), edge0 + CPoint3d(0, 5, 0)));
    EXPECT_NEAR(s.m_Outline[0]->GetNode(0)->y, outlineY + 5, 1e-9);

    s.Scale(CPoint3d(), 2, 2, 2);
    EXPECT_EQ(s.m_Tessellated, 0u);
    EXPECT_TRUE(NearPoint(s.GetNodeAt(1, 1)->Point(), (node0 + CPoint3d(0, 5, 0)) * 2));
    // The next use tessellates the bigger surface.
    EXPECT_NEAR(s.GetArea(), 4 * 2 * kPi * 10 * 20, 4 * 2 * kPi * 20 * 0.1);
}

TEST(SurfaceTransform, MirrorTwiceAndFramesRoundTrip)
{
    CSurface s;
    MakeCylinder(s, 10, 20);
    s.GetFace();
    std::vector<SSurfaceNode> before(s.m_Nodes, s.m_Nodes + s.m_np * s.m_nl);
    const CPoint3d n0 = s.m_Face.GetCell(0)->V0.D;
    s.MirrorZ();
    EXPECT_EQ(s.m_Flip, 1);
    EXPECT_NEAR(s.GetNodeAt(1, 1)->z, -before[static_cast<size_t>(s.m_np + 1)].z, 1e-12);
    s.MirrorZ();
    EXPECT_EQ(s.m_Flip, 0);
    for (size_t k = 0; k < before.size(); ++k)
        EXPECT_TRUE(NearPoint(s.m_Nodes[k].Point(), before[k].Point(), 1e-12));
    EXPECT_TRUE(NearPoint(s.m_Face.GetCell(0)->V0.D, n0, 1e-12));

    // Into a frame and back: nodes and cells where they were.
    const CPoint3d o(5, 6, 7), X(0, 1, 0), Y(-1, 0, 0), Z(0, 0, 1);
    const CPoint3d c0 = s.m_Face.GetCell(0)->V0.P;
    s.ToLocalAxes(o, X, Y, Z);
    EXPECT_FALSE(NearPoint(s.m_Face.GetCell(0)->V0.P, c0, 1e-6));
    s.ToWorldAxes(o, X, Y, Z);
    EXPECT_TRUE(NearPoint(s.m_Face.GetCell(0)->V0.P, c0, 1e-9));
    for (size_t k = 0; k < before.size(); ++k)
        EXPECT_TRUE(NearPoint(s.m_Nodes[k].Point(), before[k].Point(), 1e-9));

    // FlipNormals turns the cells' normals and toggles the flag.
    s.FlipNormals();
    EXPECT_EQ(s.m_Flip, 1);
    EXPECT_TRUE(NearPoint(s.m_Face.GetCell(0)->V0.D, n0 * -1.0, 1e-12));
    CPoint3d first;
    s.GetFirstNormal(first);
    EXPECT_TRUE(NearPoint(first, s.m_Face.GetFirstNormal()));
}

TEST(SurfaceRenderMode, ShadedInViewFollowsTheModes)
{
    static int viewMode = 0;
    SurfaceViewHooks hooks;
    hooks.viewRenderMode = [](const CView3d*) { return viewMode; };
    SetSurfaceViewHooks(hooks);
    CSurface s;
    struct {
        BYTE mode;
        int view;
        int shaded;
    } cases[] = {{0, 1, 0}, {8, 1, 0}, {1, 0, 1}, {3, 0, 1}, {5, 0, 1}, {7, 0, 0}, {7, 1, 1}, {7, 5, 1}};
    for (const auto& c : cases) {
        viewMode = c.view;
        s.SetRenderMode(c.mode);
        EXPECT_EQ(s.IsShadedInView(reinterpret_cast<CView3d*>(0x1000)), c.shaded) << int(c.mode) << " in view " << c.view;
    }
    SetSurfaceViewHooks(SurfaceViewHooks());
}

TEST(SurfaceEdges, PlanCrossingsOfTheEdges)
{
    CSurface s;
    MakeGrid(s, 2, 2, [](int i, int j) { return CPoint3d(i * 10.0, j * 20.0, 5.0); });
    std::vector<CPoint3d> points{CPoint3d(1, 2, 3)};
    // The plane x = 4 crosses the two edges along x; the points come in
    // plan, after what the list held.
    EXPECT_EQ(s.CrossEdgesXY(CPlane(1, 0, 0, -4), points), 2);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_TRUE(NearPoint(points[0], CPoint3d(1, 2, 3)));
    for (size_t k = 1; k < 3; ++k) {
        EXPECT_NEAR(points[k].x, 4.0, 1e-3);
        EXPECT_EQ(points[k].z, 0.0);
        EXPECT_TRUE(std::fabs(points[k].y) < 1e-3 || std::fabs(points[k].y - 20) < 1e-3) << points[k].y;
    }
    EXPECT_EQ(s.CrossEdgesXY(CPlane(1, 0, 0, -40), points), 0);
}

TEST(SurfacePick, PointUnderTheCursorLiesOnTheSurface)
{
    // Straight down the z axis through the cursor's (x, y).
    SurfaceViewHooks hooks;
    hooks.pickRay = [](const CView3d*, const CPoint3d& c, CPoint3d& p0, CPoint3d& p1) {
        p0 = CPoint3d(c.x, c.y, 100);
        p1 = CPoint3d(c.x, c.y, -100);
        return true;
    };
    SetSurfaceViewHooks(hooks);
    CView3d* view = reinterpret_cast<CView3d*>(0x1000);
    CSurface s;
    MakeCylinder(s, 10, 20);
    SSurfacePoint at;
    ASSERT_EQ(s.PickSurfacePoint(view, CPoint3d(12, 3, 0), at), 0);
    // The cells lie inside the round, the picked point on it.
    EXPECT_NEAR(at.P.x, 12, 0.1);
    EXPECT_NEAR(std::hypot(at.P.y, at.P.z), 10, 0.01);
    EXPECT_GT(std::fabs(at.P.z), 8.0);
    EXPECT_NEAR(std::fabs(at.N.z), std::fabs(at.P.z) / 10, 0.01);
    EXPECT_EQ(s.PickSurfacePoint(view, CPoint3d(12, 30, 0), at), 1);
    SetSurfaceViewHooks(SurfaceViewHooks());
}

TEST(SurfaceTessellation, UndefinedNodeGivesNoCells)
{
    // A node no sampling can settle: the surface stays untessellated and
    // every measure answers its "nothing" value, each time it is asked.
    CSurface s;
    MakeFlatGrid(s, 3, 3);
    s.GetNodeAt(1, 1)->z = std::nan("");
    s.m_Tessellated = 0;
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(s.GetArea(), 0.0);
        EXPECT_EQ(s.m_Tessellated, 0u);
        EXPECT_EQ(s.m_Face.GetCellCount(), 0);
        CBoundBox box;
        s.GetBoundBox(box);
        EXPECT_TRUE(box.IsEmpty());
    }
}

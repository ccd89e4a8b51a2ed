// The cell face beyond its basics: lifecycle, builders, reshaping and
// cutting, sections, picking through a stand-in view, the material lookup
// and the byte layout of its record.
#include "surface_test_util.h"
#include "support/message_capture.h"

#include "curves/pointlist/line.h"
#include "document/figure.h"
#include "document/part.h"
#include "document/vexodoc.h"
#include "geometry/selectprim.h"
#include "geometry/viewbridge.h"
#include "materials/material.h"
#include "platform/exceptions.h"
#include "surfaces/freesurf.h"
#include "surfaces/surfview.h"

#include <cstring>
#include <memory>
#include <numbers>

namespace {

CLine Polyline(std::initializer_list<CPoint3d> pts)
{
    CLine l;
    for (const CPoint3d& p : pts) l.AddPoint(p);
    return l;
}

// A flat n x 1 strip of unit cells along x in z = 0.
void MakeStrip(CFace& face, int n)
{
    CLine l;
    for (int i = 0; i <= n; ++i) l.AddPoint(CPoint3d(i, 0, 0));
    ASSERT_EQ(face.MakeStripFromPolyline(&l, CPoint3d(0, 1, 0), 0, 1), 0);
}

}  // namespace

TEST(FaceCells, LifecycleKeepsWhatEachStepPromises)
{
    CFace face(3);
    EXPECT_EQ(face.GetCellCount(), 3);
    EXPECT_EQ(face.GetCell(2)->V2.P, CPoint3d());
    face.MakeBox(1, 1, 1);
    face.SetTexturePlacement(1, 2, 3, 4, 5);
    face.m_Edges = 1;
    face.m_Step = 2.5;
    face.m_MaterialID = 7;

    // Resize keeps the leading cells; 0 leaves the face alone.
    const CPoint3d kept = face.GetCell(1)->V2.P;
    ASSERT_EQ(face.Resize(2), 0);
    EXPECT_EQ(face.GetCellCount(), 2);
    EXPECT_EQ(face.GetCell(1)->V2.P, kept);
    EXPECT_EQ(face.Resize(0), 0);
    EXPECT_EQ(face.GetCellCount(), 2);

    CFace copy;
    ASSERT_EQ(copy.CopyFrom(face), 0);
    EXPECT_EQ(copy.GetCellCount(), 2);
    EXPECT_EQ(copy.m_MaterialID, 7u);
    EXPECT_EQ(copy.m_TexAngle, 5.0f);
    EXPECT_EQ(copy.m_TexMatrix.m[1], face.m_TexMatrix.m[1]);
    EXPECT_EQ(copy.m_Edges, 0);  // neither the edge flag nor the step travel
    EXPECT_EQ(copy.m_Step, 10.0);
    EXPECT_EQ(copy.CopyFrom(nullptr), 1);

    // Init resets the placement and the step, not the material.
    ASSERT_EQ(face.Init(0), 0);
    EXPECT_EQ(face.GetCellCount(), 0);
    EXPECT_EQ(face.m_Cells.capacity(), 0u);
    EXPECT_EQ(face.m_TexScaleX, 1.0f);
    EXPECT_EQ(face.m_TexMatrixReady, 0);
    EXPECT_EQ(face.m_Step, 10.0);
    EXPECT_EQ(face.m_MaterialID, 7u);
    EXPECT_EQ(face.ResizeAux(4), 0);
    EXPECT_EQ(face.m_CellParams.size(), 4u);

    // An empty face answers as nothing.
    CBoundBox box;
    face.GetBoundBox(box);
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_EQ(face.GetFirstNormal(), CPoint3d(0, 0, 1));
    EXPECT_EQ(face.GetNearestCell(CPoint3d()), -1);
    EXPECT_EQ(face.GetLargestCell(), nullptr);
    std::vector<CPoint3d> hits;
    EXPECT_EQ(face.RayHits(CPoint3d(0, 0, -1), CPoint3d(0, 0, 1), hits), 0);
}

TEST(FaceCells, QueriesByParameterPositionAndPrimitive)
{
    CFace face;
    MakeStrip(face, 3);
    // Cell i spans s from 0 to 1 of its own corners (SetCorners), so the
    // first cell holding the point wins.
    EXPECT_EQ(face.FindCellByST(0.5, 0.5), 0);
    EXPECT_EQ(face.FindCellByST(2.0, 0.5), -1);
    EXPECT_EQ(face.GetNearestCell(CPoint3d(2.9, 0.1, 0)), 2);
    CBoundBox box;
    face.GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(-1, 0, 0), CPoint3d(0, 0, 1), box);
    EXPECT_DOUBLE_EQ(box.XMin, 0.0);
    EXPECT_DOUBLE_EQ(box.XMax, 1.0);
    EXPECT_DOUBLE_EQ(box.YMin, -2.0);
    EXPECT_DOUBLE_EQ(box.YMax, 1.0);
    EXPECT_TRUE(face.IntersectsBox(CPoint3d(2.5, -1, 0), CPoint3d(3.5, 0.5, 0)));
    EXPECT_FALSE(face.IntersectsBox(CPoint3d(4, -1, 0), CPoint3d(5, 0.5, 0)));

    MessageCapture msg;
    CSelectPrim prim;
    prim.Index = 1;
    prim.SubIndex = 3;
    CPoint3d a, b;
    ASSERT_EQ(face.GetEdgeOfPrim(prim, a, b), 0);
    EXPECT_TRUE(NearPoint(a, CPoint3d(1, 1, 0)));
    EXPECT_TRUE(NearPoint(b, CPoint3d(1, 0, 0)));  // the closing edge V3 -> V0
    ASSERT_EQ(face.GetVertexOfPrim(prim, a), 0);
    EXPECT_TRUE(NearPoint(a, CPoint3d(1, 1, 0)));
    prim.SubIndex = 4;
    EXPECT_EQ(face.GetVertexOfPrim(prim, a), 1);
    EXPECT_EQ(face.GetEdgeOfPrim(prim, a, b), 1);
    EXPECT_EQ(face.SetVertex(4, 0, a), 1);
    EXPECT_FALSE(msg.Saw("BAD index of cell!"));
    prim.Index = 3;
    prim.SubIndex = 0;
    EXPECT_EQ(face.GetVertexOfPrim(prim, a), 1);
    EXPECT_TRUE(msg.Saw("BAD index of cell!"));
    ASSERT_EQ(face.SetVertex(2, 2, CPoint3d(3, 1, 5)), 0);
    EXPECT_GT(face.m_Radius, 4.0);  // derived data follow the change

    // The part path of the material grows to depth 9 and no further.
    for (int i = 0; i < 9; ++i) ASSERT_EQ(face.PushPartLevel(static_cast<WORD>(i + 1)), 0);
    const CPartID full = face.m_MaterialPartID;
    EXPECT_EQ(face.PushPartLevel(77), 1);
    EXPECT_TRUE(msg.Saw("Максимально допустимый уровень вложенности =10"));
    EXPECT_TRUE(face.m_MaterialPartID.IsIdentical(full));
}

TEST(FaceBuilders, PolylinesStripsAndFrustum)
{
    MessageCapture msg;
    CFace face;
    const CLine one = Polyline({{0, 0, 0}});
    const CLine three = Polyline({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    const CLine two = Polyline({{0, 5, 0}, {10, 5, 0}});
    const CLine farther = Polyline({{0, 5, 0}, {20, 5, 0}});
    struct {
        const CLine* a;
        const CLine* b;
        const char* message;
    } refused[] = {{nullptr, &three, "BAD gener==NULL"},
                   {&one, &one, "Too litle point!"},
                   {&three, &two, "gener1->np!= gener2->np!"}};
    for (const auto& r : refused) {
        msg.texts.clear();
        EXPECT_EQ(face.MakeBetweenPolylines(r.a, r.b), 1) << r.message;
        EXPECT_TRUE(msg.Saw(r.message)) << r.message;
    }
    // The second line takes a vertex where the first has one.
    ASSERT_EQ(face.MakeBetweenPolylines(&three, &farther), 0);
    ASSERT_EQ(face.GetCellCount(), 2);
    EXPECT_TRUE(NearPoint(face.GetCell(0)->V2.P, CPoint3d(10, 5, 0)));
    EXPECT_NEAR(face.GetArea(), 100.0, 1e-9);
    EXPECT_EQ(farther.np(), 2);  // the caller's lines are untouched

    msg.texts.clear();
    EXPECT_EQ(face.MakeStripFromPolyline(nullptr, CPoint3d(0, 0, 1), 0, 1), 1);
    EXPECT_TRUE(msg.Saw("gener==NULL"));
    ASSERT_EQ(face.MakeStripFromPolyline(&three, CPoint3d(0, 0, 1), 2, 5), 0);
    EXPECT_TRUE(NearPoint(face.GetCell(1)->V0.P, CPoint3d(10, 0, 2)));
    EXPECT_TRUE(NearPoint(face.GetCell(1)->V2.P, CPoint3d(20, 0, 5)));
    EXPECT_TRUE(NearPoint(face.GetCell(1)->V0.D, CPoint3d(0, -1, 0)));

    // Frustum: 10 x 20 base, 8 x 18 top at height 2.
    face.MakeFrustum(10, 20, 2);
    ASSERT_EQ(face.GetCellCount(), 6);
    const CQuadCell& top = *face.GetCell(0);
    EXPECT_TRUE(NearPoint(top.V0.P, CPoint3d(1, 1, 2)));
    EXPECT_TRUE(NearPoint(top.V2.P, CPoint3d(9, 19, 2)));
    EXPECT_NEAR(top.V0.s, 0.2, 1e-12);
    EXPECT_NEAR(top.V0.t, 0.1, 1e-12);
    EXPECT_NEAR(top.V2.s, 0.8, 1e-12);
    EXPECT_NEAR(top.V2.t, 0.9, 1e-12);
    const CQuadCell& bottom = *face.GetCell(1);
    EXPECT_TRUE(NearPoint(bottom.V1.D, CPoint3d(0, 0, -1)));
    EXPECT_EQ(bottom.V2.s, 0.0);
    EXPECT_EQ(bottom.V2.t, 0.0);
    for (int i = 2; i < 6; ++i) {
        EXPECT_TRUE(NearPoint(face.GetCell(i)->V2.D, CPoint3d(0, 0, 1))) << i;
        EXPECT_TRUE(NearPoint(face.GetCell(i)->V3.D, CPoint3d(0, 0, 1))) << i;
        EXPECT_NEAR(face.GetCell(i)->V0.P.z, 0.0, 1e-12);
        EXPECT_NEAR(face.GetCell(i)->V3.P.z, 2.0, 1e-12);
    }
}

TEST(FaceReshape, SmoothNormalsByAngleAndLimit)
{
    // Two cells meeting along x = 1, the second tilted up by an angle.
    auto folded = [](CFace& face, double degrees) {
        const double a = degrees * std::numbers::pi / 180;
        face.Init(2);
        face.GetCell(0)->SetCorners({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0});
        const CPoint3d e(1 + std::cos(a), 0, std::sin(a));
        face.GetCell(1)->SetCorners({1, 0, 0}, e, e + CPoint3d(0, 1, 0), {1, 1, 0});
        face.UpdateCells();
    };
    CFace face;
    folded(face, 20);
    const CPoint3d n0 = face.GetCell(0)->V1.D, n1 = face.GetCell(1)->V0.D;
    face.SmoothNormals(25000);
    const CPoint3d mean = (n0 + n1) * 0.5;
    EXPECT_TRUE(NearPoint(face.GetCell(0)->V1.D, mean));
    EXPECT_TRUE(NearPoint(face.GetCell(1)->V0.D, mean));
    EXPECT_TRUE(NearPoint(face.GetCell(1)->V3.D, mean));
    EXPECT_TRUE(NearPoint(face.GetCell(0)->V0.D, n0));  // not shared: untouched

    folded(face, 40);
    const CPoint3d sharp = face.GetCell(0)->V1.D;
    face.SmoothNormals(25000);
    EXPECT_EQ(face.GetCell(0)->V1.D, sharp);
    folded(face, 20);
    face.SmoothNormals(1);  // more cells than the limit
    EXPECT_EQ(face.GetCell(0)->V1.D, n0);
}

TEST(FaceReshape, UnfoldFlattensAStripAndStopsAtAGap)
{
    // A strip bent up by 90 degrees at x = 1, then going on straight up.
    CFace face;
    face.Init(3);
    face.GetCell(0)->SetCorners({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0});
    face.GetCell(1)->SetCorners({1, 0, 0}, {1, 0, 1}, {1, 1, 1}, {1, 1, 0});
    face.GetCell(2)->SetCorners({1, 0, 1}, {1, 0, 2}, {1, 1, 2}, {1, 1, 1});
    face.UpdateCells();
    ASSERT_EQ(face.Unfold(), 0);
    for (const CQuadCell& c : face.m_Cells)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(c.GetVertex(k).P.z, 0.0, 1e-9);
    EXPECT_NEAR(face.GetArea(), 3.0, 1e-9);
    EXPECT_NEAR(face.GetCell(2)->V2.P.x, 3.0, 1e-9);

    MessageCapture msg;
    face.GetCell(2)->Translate(CPoint3d(0, 0, 1), 5);
    const CQuadCell before = *face.GetCell(2);
    EXPECT_EQ(face.Unfold(), 1);
    EXPECT_TRUE(msg.Saw("Клетки не имеют общих границ!"));
    EXPECT_EQ(face.GetCell(2)->V2.P, before.V2.P);
}

TEST(FaceReshape, CutByPlaneClipsByKeptCorners)
{
    // The unit square cell cut by x + y = c keeping the origin's side.
    struct {
        double c;
        int cells;
        double area;
    } cases[] = {
        {-0.5, 0, 0.0},     // nothing kept
        {0.5, 1, 0.125},    // one corner: a triangle
        {1.0, 1, 0.5},      // through two corners: a triangle
        {1.5, 2, 0.875},    // three corners: a quadrilateral and a triangle
        {2.5, 1, 1.0},      // all kept
    };
    for (const auto& k : cases) {
        CFace face;
        face.AddCell({0, 0, 0}, {1, 0, 0}, CPoint3d(0, 1, 0), 1);
        const CPlane plane(1, 1, 0, -k.c);
        ASSERT_EQ(face.CutByPlane(plane, CPoint3d(-1, -1, 0)), 0);
        EXPECT_EQ(face.GetCellCount(), k.cells) << k.c;
        EXPECT_NEAR(face.GetArea(), k.area, 1e-9) << k.c;
        for (const CQuadCell& c : face.m_Cells)
            for (int v = 0; v < 4; ++v) EXPECT_LE(c.GetVertex(v).P.x + c.GetVertex(v).P.y, k.c + 1e-9);
    }
    // The crossing carries interpolated texture coordinates; with caps the
    // section comes back as a polyline.
    CFace face;
    face.AddCell({0, 0, 0}, {1, 0, 0}, CPoint3d(0, 1, 0), 1);
    std::vector<CLine*> caps;
    ASSERT_EQ(face.CutByPlane(CPlane(1, 0, 0, -0.25), CPoint3d(0, 0, 0), &caps), 0);
    EXPECT_NEAR(face.GetArea(), 0.25, 1e-12);
    EXPECT_NEAR(face.GetCell(0)->V1.s, 0.25, 1e-12);
    ASSERT_EQ(caps.size(), 1u);
    EXPECT_EQ(caps[0]->np(), 2);
    for (CLine* l : caps) delete l;
}

TEST(FaceSections, PlaneSectionsProjectionsBulgeAndBend)
{
    CFace box;
    box.MakeBox(10, 20, 30);
    std::vector<std::pair<CPoint3d, CPoint3d>> pairs;
    ASSERT_EQ(box.SectionByPlane(CPlane(0, 0, 1, -15), pairs), 0);
    EXPECT_EQ(pairs.size(), 4u);
    std::vector<CLine*> lines;
    ASSERT_EQ(box.SectionLines(CPlane(0, 0, 1, -15), lines), 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->np(), 5);  // a closed rectangle
    EXPECT_TRUE(lines[0]->IsClosed());
    for (CLine* l : lines) delete l;

    CFace roof;
    roof.AddCell({0, 0, 5}, {10, 0, 5}, CPoint3d(0, 1, 0), 10);
    const CLine path = Polyline({{1, 1, -10}, {5, 5, -10}, {20, 5, -10}});
    std::unique_ptr<CLine> dropped(roof.ProjectLine(path));
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->np(), 2);  // the third point misses the face
    EXPECT_TRUE(NearPoint(*dropped->GetPoint(1), CPoint3d(5, 5, 5)));
    const CLine outside = Polyline({{1, 1, -10}, {30, 30, -10}});
    EXPECT_EQ(std::unique_ptr<CLine>(roof.ProjectLine(outside)), nullptr);

    CFace floor;
    floor.AddCell({2, 2, 0}, {4, 2, 0}, CPoint3d(0, 1, 0), 2);
    floor.Bulge(roof);
    EXPECT_NEAR(floor.GetCell(0)->V2.P.z, 5.0, 1e-12);

    // Bending about the vertical through the curve's start by the chord's
    // angle at each vertex's x.
    CFace bar;
    bar.AddCell({10, 0, 0}, {10, 1, 0}, CPoint3d(0, 0, 1), 1);
    bar.Bend(Polyline({{0, 0, 0}, {10, 10, 0}}));
    const double r = std::sqrt(50.0);
    EXPECT_TRUE(NearPoint(bar.GetCell(0)->V0.P, CPoint3d(r, -r, 0), 1e-9));
}

TEST(FaceTexture, PlanarAndFittedCoordinates)
{
    CFace face;
    face.AddCell({0, 0, 0}, {4, 0, 0}, CPoint3d(0, 1, 0), 2);
    face.SetPlanarTexCoords(2, 4);
    EXPECT_EQ(face.GetCell(0)->V2.s, 2.0);
    EXPECT_EQ(face.GetCell(0)->V2.t, 0.5);
    // Seen along -Z the 4 x 2 rectangle is 4 wide: s runs 0..1, t 0..0.5,
    // and the positions come back where they were.
    face.Move(CPoint3d(1, 0, 0), 3);
    face.FitTextureToBox(CPoint3d(0, 0, 1));
    const CQuadCell& c = *face.GetCell(0);
    EXPECT_TRUE(NearPoint(c.V0.P, CPoint3d(3, 0, 0)));
    EXPECT_TRUE(NearPoint(c.V2.P, CPoint3d(7, 2, 0)));
    double smin = 1e9, smax = -1e9, tmax = -1e9;
    for (int k = 0; k < 4; ++k) {
        smin = std::min(smin, c.GetVertex(k).s);
        smax = std::max(smax, c.GetVertex(k).s);
        tmax = std::max(tmax, std::fabs(c.GetVertex(k).t));
    }
    EXPECT_NEAR(smin, 0.0, 1e-12);
    EXPECT_NEAR(smax, 1.0, 1e-12);
    EXPECT_NEAR(tmax, 0.5, 1e-12);
}

// ---- Picking through a stand-in view ---------------------------------------------

namespace {

// A parallel view looking down -Z whose view axes are the world axes, or a
// perspective one whose eye sits at z = 100 over the origin.
bool g_Perspective = false;
CView3d* const kView = reinterpret_cast<CView3d*>(0x1000);
const double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

class FacePick : public ::testing::Test {
protected:
    void SetUp() override
    {
        ViewProjectionHooks h;
        h.isView3d = [](const CView3d*) { return true; };
        h.isPerspective = [](const CView3d*) { return g_Perspective; };
        h.project = [](const CView3d*, const CPoint3d& p, CPoint3d& out) {
            // Perspective: the depth grows away from the eye.
            out = g_Perspective ? CPoint3d(p.x, p.y, (100 - p.z) / 200) : p;
        };
        h.viewMatrix = [](const CView3d*) { return kIdentity; };
        SetViewProjectionHooks(h);
        SurfaceViewHooks s;
        s.pickRay = [](const CView3d*, const CPoint3d& c, CPoint3d& p0, CPoint3d& p1) {
            p0 = g_Perspective ? CPoint3d(c.x, c.y, 100) : CPoint3d(c.x, c.y, 0);
            p1 = p0 + CPoint3d(0, 0, -100);
            return true;
        };
        SetSurfaceViewHooks(s);
    }
    void TearDown() override
    {
        SetViewProjectionHooks(ViewProjectionHooks());
        SetSurfaceViewHooks(SurfaceViewHooks());
        g_Perspective = false;
    }
};

}  // namespace

TEST_F(FacePick, DistancesAndPicksFollowTheNearestCrossing)
{
    CFace box;
    box.MakeBox(10, 10, 10);  // bottom cell 4 at z 0, top cell 5 at z 10
    const CPoint3d inside(4, 6, 0), outside(40, 6, 0);
    for (bool perspective : {false, true}) {
        g_Perspective = perspective;
        const double miss = perspective ? 1e15 : -1e15;
        EXPECT_EQ(box.DistanceInView(outside, kView, 1), miss);
        EXPECT_EQ(box.PickCellInView(outside, kView), -1);
        EXPECT_EQ(box.PickCellInView(inside, kView), 5) << perspective;
        CFaceHit hit;
        ASSERT_EQ(box.PickVertexInView(inside, kView, hit), 0);
        EXPECT_TRUE(NearPoint(hit.P, CPoint3d(4, 6, 10)));
        EXPECT_TRUE(NearPoint(hit.D, CPoint3d(5, 5, 10)));  // the cell's centre
        EXPECT_EQ(box.PickVertexInView(outside, kView, hit), 1);
    }
    g_Perspective = false;
    EXPECT_NEAR(box.DistanceInView(inside, kView, 1), 10.0, 1e-12);  // the largest depth
    g_Perspective = true;
    EXPECT_NEAR(box.DistanceInView(inside, kView, 1), 90.0, 1e-12);  // eye to the top

    // Wire modes measure to the nearest projected edge.
    g_Perspective = false;
    EXPECT_NEAR(box.DistanceInView(CPoint3d(4, 12, 0), kView, 0), 2.0, 1e-12);
    EXPECT_NEAR(box.DistanceInView(CPoint3d(4, 12, 0), kView, 8), 2.0, 1e-12);
    CSelectPrim prim;
    EXPECT_NEAR(box.PickVertexNearCursor(CPoint3d(11, 9, 0), kView, prim), std::sqrt(2.0), 1e-12);
    CPoint3d v;
    ASSERT_EQ(box.GetVertexOfPrim(prim, v), 0);
    EXPECT_EQ(v.x, 10.0);
    EXPECT_EQ(v.y, 10.0);
    EXPECT_NEAR(box.PickVertexInDraftView(CPoint3d(20, 20, 0), CPoint3d(), CPoint3d(1, 0, 0), CPoint3d(0, 1, 0),
                                          CPoint3d(0, 0, 1), 2.0, prim),
                0.0, 1e-12);

    CFace empty;
    EXPECT_EQ(empty.PickEdgeInView(inside, kView, prim), 1e15);
    EXPECT_EQ(empty.PickVertexNearCursor(inside, kView, prim), 1e15);
    EXPECT_EQ(empty.DistanceInView(inside, kView, 0), 1e15);
}

// ---- Material lookup -----------------------------------------------------------------

namespace {
CVexoDoc* g_FaceDoc = nullptr;
}

TEST(FaceMaterial, LookupCacheAndReplacement)
{
    CFace face;
    // No document: the program's default material.
    CMaterial* fallback = face.GetMaterial(1);
    ASSERT_NE(fallback, nullptr);

    CVexoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    g_FaceDoc = &doc;
    SetActiveDocumentProvider([] { return g_FaceDoc; });
    auto* wood = new CMaterial;
    auto* stone = new CMaterial;
    doc.AddMaterial(wood);
    doc.AddMaterial(stone);
    face.SetMaterial(wood);
    face.SetMaterial(nullptr);  // ignored
    EXPECT_EQ(face.GetMaterial(0), wood);
    EXPECT_EQ(face.m_Material, wood);
    face.ReplaceMaterial(stone, stone);  // not the current one
    EXPECT_EQ(face.GetMaterial(0), wood);
    face.ReplaceMaterial(stone, wood);
    EXPECT_EQ(face.GetMaterial(1), stone);
    EXPECT_EQ(face.m_MaterialID, stone->m_ID);

    // A material the document no longer has: null when asked afresh, the
    // default otherwise, and never the freed object.
    ASSERT_EQ(doc.RemoveMaterial(stone), 0);
    delete stone;
    EXPECT_EQ(face.GetMaterial(1), nullptr);
    EXPECT_EQ(face.GetMaterial(0), fallback);
    EXPECT_EQ(face.GetMaterialTexture(), nullptr);  // the default has no texture

    // The placement is computed only where a document is active.
    face.EditTextureMatrix(0, 0, 2, 1, 0, 1);
    EXPECT_EQ(face.m_TexMatrix.At(0, 0), 2.0);
    SetActiveDocumentProvider(nullptr);
    g_FaceDoc = nullptr;
    face.EditTextureMatrix(0, 0, 3, 1, 0, 1);
    EXPECT_EQ(face.m_TexScaleX, 3.0f);
    EXPECT_EQ(face.m_TexMatrixReady, 0);
    EXPECT_EQ(face.m_TexMatrix.At(0, 0), 2.0);

    // The information text names the cell count and the material.
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    face.WriteInfo("Face\n", f);
    std::rewind(f);
    char text[256] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    EXPECT_NE(std::string(text, n).find("Face\nNum cell=0\nm_MaterialID="), std::string::npos);
}

// ---- The record, byte by byte ------------------------------------------------------------

namespace {

struct Bytes {
    std::vector<BYTE> b;
    template <class T>
    Bytes& Put(T v)
    {
        BYTE raw[sizeof(T)];
        std::memcpy(raw, &v, sizeof(T));
        b.insert(b.end(), raw, raw + sizeof(T));
        return *this;
    }
};

// One cell and a material reference at part path (depth 1: 4), id 12, with
// a placement: written field by field as the record lays them out.
std::vector<BYTE> OneCellRecord(DWORD version)
{
    Bytes r;
    r.Put<DWORD>(version).Put<DWORD>(1);
    const double v[4][8] = {{0, 0, 0, 0, 0, 1, 1, 1},
                            {2, 0, 0, 0, 0, 1, 2, 1},
                            {2, 3, 0, 0, 0, 1, 2, 2},
                            {0, 3, 0, 0, 0, 1, 1, 2}};
    for (const auto& vertex : v)
        for (double d : vertex) r.Put(d);
    r.Put<WORD>(1);
    r.Put<BYTE>(1).Put<WORD>(0).Put<WORD>(4);
    for (int i = 2; i < 10; ++i) r.Put<WORD>(0);
    r.Put<DWORD>(12);
    if (version == 0)
        for (int k = 0; k < 16; ++k) r.Put<double>(k == 0 || k == 5 || k == 10 || k == 15 ? 2.0 : 0.0);
    else
        r.Put(0.5f).Put(0.25f).Put(2.0f).Put(4.0f).Put(90.0f);
    return r.b;
}

}  // namespace

TEST(FaceRecord, HandMadeRecordLoadsAndStoresByteForByte)
{
    const std::vector<BYTE> fixture = OneCellRecord(1);
    ASSERT_EQ(fixture.size(), 4u + 4 + 256 + 2 + 21 + 4 + 20);
    CFace face;
    {
        CMemFile in(fixture.data(), static_cast<UINT>(fixture.size()));
        CArchive ar(&in, CArchive::load);
        ASSERT_EQ(face.LoadArchive(ar), 0);
    }
    ASSERT_EQ(face.GetCellCount(), 1);
    EXPECT_EQ(face.GetCell(0)->V2.P, CPoint3d(2, 3, 0));
    EXPECT_EQ(face.GetCell(0)->V2.t, 2.0);
    EXPECT_NEAR(face.GetArea(), 6.0, 1e-12);
    EXPECT_EQ(face.m_Edges, 1);
    EXPECT_EQ(face.m_MaterialPartID.m_Depth, 1);
    EXPECT_EQ(face.m_MaterialPartID.m_Level[1], 4);
    EXPECT_EQ(face.m_MaterialID, 12u);
    // Rz(90) * T(0.5, 0.25) * S(2, 4): s goes to -4 t - 0.25, t to 2 s + 0.5.
    EXPECT_NEAR(face.m_TexMatrix.At(0, 1), -4.0, 1e-12);
    EXPECT_NEAR(face.m_TexMatrix.At(1, 0), 2.0, 1e-12);
    EXPECT_NEAR(face.m_TexMatrix.At(0, 3), -0.25, 1e-12);
    EXPECT_NEAR(face.m_TexMatrix.At(1, 3), 0.5, 1e-12);

    CMemFile out;
    {
        CArchive ar(&out, CArchive::store);
        face.StoreArchive(ar);
        ar.Close();
    }
    EXPECT_EQ(out.Data(), fixture);

    // The older record carries the matrix itself, and a draw must not
    // replace it with one made from the (absent) placement.
    const std::vector<BYTE> older = OneCellRecord(0);
    CFace old;
    {
        CMemFile in(older.data(), static_cast<UINT>(older.size()));
        CArchive ar(&in, CArchive::load);
        ASSERT_EQ(old.LoadArchive(ar), 0);
    }
    EXPECT_EQ(old.m_TexMatrix.At(1, 1), 2.0);
    EXPECT_EQ(old.m_TexMatrixReady, 1);
    EXPECT_EQ(old.m_TexScaleX, 1.0f);
}

TEST(FaceRecord, CountsBeyondTheRecordAreRefusedBeforeAllocating)
{
    for (DWORD count : {2u, 0x10000u, 0xFFFFFFFFu}) {
        std::vector<BYTE> bad = OneCellRecord(1);
        std::memcpy(bad.data() + 4, &count, 4);
        CMemFile in(bad.data(), static_cast<UINT>(bad.size()));
        CArchive ar(&in, CArchive::load);
        CFace face;
        EXPECT_THROW(face.LoadArchive(ar), CArchiveException) << count;
        EXPECT_EQ(face.GetCellCount(), 0);
    }
    // A record cut short inside the cells.
    std::vector<BYTE> cut = OneCellRecord(1);
    cut.resize(100);
    CMemFile in(cut.data(), static_cast<UINT>(cut.size()));
    CArchive ar(&in, CArchive::load);
    CFace face;
    EXPECT_THROW(face.LoadArchive(ar), CArchiveException);
}

// Replacing one material by another reaches every face that uses it: the
// document's own figures, hidden ones, and figures inside a part; other
// faces keep theirs. Either material missing, or both the same, changes
// nothing.
TEST(FaceMaterial, ReplacingAMaterialEverywhereReachesEveryFaceThatUsesIt)
{
    MessageCapture sink;
    CVexoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    g_FaceDoc = &doc;
    SetActiveDocumentProvider([] { return g_FaceDoc; });
    auto* kept = new CMaterial;
    auto* gone = new CMaterial;
    auto* other = new CMaterial;
    for (CMaterial* m : {kept, gone, other}) doc.AddMaterial(m);
    const auto flat = [](double x) {
        auto* s = new CFreeSurface;
        s->Create(2, 2);
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) s->GetNodeAt(i, j)->SetPoint(CPoint3d(x + i, j, 0));
        s->Rebuild(1);
        return s;
    };
    CFreeSurface* own = flat(0);
    CFreeSurface* hidden = flat(2);
    CFreeSurface* unrelated = flat(4);
    CFreeSurface* inPart = flat(6);
    ASSERT_EQ(doc.AddFigure(own, 1), 0);
    ASSERT_EQ(doc.AddFigure(hidden, 1), 0);
    ASSERT_EQ(doc.AddFigure(unrelated, 1), 0);
    ASSERT_GT(doc.GetNumPart(1), 0);
    ASSERT_EQ(doc.GetPartByIndex(0)->AddFigure(inPart, 1), 0);
    hidden->Hide();
    for (CFreeSurface* s : {own, hidden, inPart}) s->SetMaterial(gone);
    unrelated->SetMaterial(other);

    EXPECT_EQ(ReplaceMaterialEverywhere(&doc, gone, kept), 0);
    for (CFreeSurface* s : {own, hidden, inPart}) EXPECT_EQ(s->GetFace().GetMaterial(1), kept);
    EXPECT_EQ(unrelated->GetFace().GetMaterial(1), other);

    EXPECT_EQ(ReplaceMaterialEverywhere(&doc, nullptr, kept), 1);
    EXPECT_TRUE(sink.Saw("Selected figure No Material"));
    EXPECT_EQ(ReplaceMaterialEverywhere(&doc, other, other), 0);
    EXPECT_TRUE(sink.Saw("Selected figure Has Same Material"));
    EXPECT_EQ(unrelated->GetFace().GetMaterial(1), other);
    SetActiveDocumentProvider(nullptr);
    g_FaceDoc = nullptr;
}

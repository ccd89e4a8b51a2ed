// Light sources and the construction grid in offscreen frames: the GL light
// each kind of light sets, the shading of a lit plane that follows the
// light, the light's marker, the spot's cone circles, and the grid's lines,
// nodes, record and drawing.
#include "curves/figures/curveview.h"
#include "curves/pointlist/line2d.h"
#include "document/lightsrc.h"
#include "document/vexodoc.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "support/message_capture.h"
#include "view3d/core/grid3d.h"
#include "view3d/core/light_gl.h"
#include "view3d/core/offscreen_gl.h"
#include "view3d/core/picker.h"
#include "view3d/core/render.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

constexpr int W = 200, H = 150;

CView3dPicker* g_Camera = nullptr;
CVexoDoc* g_Doc = nullptr;
CString g_StepText = "100";

Bytes Store(CObject& object)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    object.Serialize(ar);
    ar.Close();
    return file.Data();
}

// A white plane z = 0 over the whole view, lit (drawn with the frame's
// lights, before the document's figures).
void DrawLitPlane(CView3d*)
{
    glEnable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    const GLfloat white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    const GLfloat noAmbient[4] = {0, 0, 0, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, noAmbient);
    // Lit at the vertices: small cells, so that the shade follows the light
    // across the plane.
    glNormal3f(0, 0, 1);
    constexpr int kCell = 5;
    glBegin(GL_QUADS);
    for (int x = 0; x < W; x += kCell)
        for (int y = 0; y < H; y += kCell) {
            glVertex2i(x, y);
            glVertex2i(x + kCell, y);
            glVertex2i(x + kCell, y + kCell);
            glVertex2i(x, y + kCell);
        }
    glEnd();
}

class LightGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (!COffscreenGL::IsAvailable(&why)) GTEST_SKIP() << "no offscreen OpenGL context: " << why;
        ASSERT_TRUE(gl.Create(W, H)) << gl.GetError();
        ASSERT_TRUE(doc.OnNewDocument());
        g_Doc = &doc;
        SetActiveDocumentProvider([] { return g_Doc; });
        // Plan view: the world point (x, y) is the pixel (x, y) from the bottom.
        camera.SetClientSize(W, H);
        camera.ResetView();
        camera.SetViewAxes(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0));
        camera.SetViewBox(0, W, 0, H);
        g_Camera = &camera;
        InstallRenderHooks([](const CView3d* v) { return v ? g_Camera : nullptr; }, nullptr);
        glViewport(0, 0, W, H);
        g_StepText = "100";
        CGridHooks hooks;
        hooks.stepText = [] { return g_StepText; };
        hooks.setStepText = [](const CString& t) { g_StepText = t; };
        SetGridHooks(hooks);
        g_bLightDisplayOff = false;
    }
    void TearDown() override
    {
        SetGridHooks(CGridHooks());
        SetCurveViewHooks(CurveViewHooks());
        SetActiveDocumentProvider(nullptr);
        g_Doc = nullptr;
    }
    CView3d* Handle() { return reinterpret_cast<CView3d*>(&camera); }
    // The document's own lights go: each test brings the ones it needs.
    void RemoveLights()
    {
        CArray<CFigure*> lights;
        doc.GetLightSources(lights);
        for (INT_PTR i = 0; i < lights.GetSize(); ++i) doc.DeleteFigure(lights[i]);
    }
    CLightSrc* AddLight(const CPoint3d& at)
    {
        auto* l = new CLightSrc(at);
        EXPECT_EQ(doc.AddFigure(l, 0), 0);
        return l;
    }
    void Render(bool litPlane)
    {
        CRenderOptions options;
        if (litPlane) options.drawTemporaries = &DrawLitPlane;
        RenderDocumentFrame(camera, Handle(), &doc, options);
        glFinish();
    }
    std::array<int, 3> Pixel(int x, int y)
    {
        BYTE px[4] = {0, 0, 0, 0};
        EXPECT_TRUE(gl.ReadPixel(x, y, px));
        return {px[0], px[1], px[2]};
    }
    int Brightness(int x, int y)
    {
        const auto p = Pixel(x, y);
        return p[0] + p[1] + p[2];
    }
    COffscreenGL gl;
    CVexoDoc doc;
    CView3dPicker camera;
};

// The GL state each kind leaves on its light number, set one after the
// other on the same number, as the lights of successive frames are.
TEST_F(LightGrid, EachKindSetsItsOwnGlLight)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    CLightSrc light(CPoint3d(10, 20, 30));
    light.m_Direction = CPoint3d(0, 1, 0);
    light.m_LinearAttenuation = 0.5f;
    light.m_QuadraticAttenuation = 0.25f;
    light.m_ConstantAttenuation = 2.0f;
    light.m_FalloffAngle = 50;
    light.m_ConeAngle = 20;
    struct Case {
        DWORD kind;
        GLfloat w;             // positional 1, at infinity 0
        GLfloat cutoff;        // GL spot cut-off
        GLfloat attenuation[3];
    };
    const Case cases[] = {
        {CLightSrc::kOmni, 1, 180, {2.0f, 0.5f, 0.25f}},
        {CLightSrc::kSpot, 1, 50, {1, 0, 0}},
        {CLightSrc::kOmni, 1, 180, {2.0f, 0.5f, 0.25f}},
        {CLightSrc::kDirectional, 0, 180, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        light.m_Kind = c.kind;
        light.SetupGL(0);
        SCOPED_TRACE(c.kind);
        EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
        GLfloat pos[4], value = 0;
        glGetLightfv(GL_LIGHT0, GL_POSITION, pos);
        EXPECT_EQ(pos[3], c.w);
        if (c.w == 1) {
            EXPECT_EQ(pos[0], 10);
            EXPECT_EQ(pos[2], 30);
        } else {
            // Towards where the light comes from.
            EXPECT_EQ(pos[1], -1);
        }
        glGetLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, &value);
        EXPECT_EQ(value, c.cutoff);
        const GLenum factors[] = {GL_CONSTANT_ATTENUATION, GL_LINEAR_ATTENUATION, GL_QUADRATIC_ATTENUATION};
        for (int i = 0; i < 3; ++i) {
            glGetLightfv(GL_LIGHT0, factors[i], &value);
            EXPECT_EQ(value, c.attenuation[i]) << i;
        }
    }
    // A falloff wider than any GL cone gives the widest cone there is.
    light.m_Kind = CLightSrc::kSpot;
    light.m_FalloffAngle = 150;
    light.SetupGL(0);
    GLfloat cutoff = 0;
    glGetLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, &cutoff);
    EXPECT_EQ(cutoff, 90);
}

// A light low over a lit plane brightens the plane under it; moved, the
// bright spot moves with it. Hidden, it lights nothing.
TEST_F(LightGrid, ShadingFollowsTheLight)
{
    RemoveLights();
    CLightSrc* light = AddLight(CPoint3d(40, 75, 20));
    // Sampled a little beside the light, away from its marker.
    const int left = 40, right = 160, y = 60;
    Render(true);
    const int leftLit = Brightness(left, y), rightLit = Brightness(right, y);
    EXPECT_GT(leftLit, 300);
    EXPECT_GT(leftLit, 3 * rightLit);

    light->Move(CPoint3d(1, 0, 0), 120);
    EXPECT_EQ(light->m_Position, CPoint3d(160, 75, 20));
    Render(true);
    EXPECT_GT(Brightness(right, y), 300);
    EXPECT_GT(Brightness(right, y), 3 * Brightness(left, y));

    // A spot pointing away from the plane leaves it dark.
    light->m_Kind = CLightSrc::kSpot;
    light->m_Direction = CPoint3d(0, 0, 1);
    Render(true);
    EXPECT_LT(Brightness(right, y), 10);

    // With the light display off every light is hidden: the document's light
    // makes no bright spot, and the view's own light from the eye lights the
    // plane evenly instead of leaving it black.
    light->m_Kind = CLightSrc::kOmni;
    g_bLightDisplayOff = true;
    Render(true);
    EXPECT_GT(Brightness(right, y), 100);
    EXPECT_NEAR(Brightness(right, y), Brightness(left, y), 10);
    g_bLightDisplayOff = false;
}

// A shown light draws its marker in its colour (a star about its place);
// a spot adds its cones, the falloff cone in grey; the hot cone goes with a
// cone angle of 0.
TEST_F(LightGrid, MarkerShowsWhereTheLightIs)
{
    RemoveLights();
    EXPECT_TRUE(g_bLightMarkersDrawn);
    CLightSrc* light = AddLight(CPoint3d(100, 75, 0));
    Render(false);
    const auto colour = Pixel(100, 75);
    EXPECT_EQ(colour, (std::array<int, 3>{GetRValue(CLightSrc::kDefaultColor), GetGValue(CLightSrc::kDefaultColor),
                                         GetBValue(CLightSrc::kDefaultColor)}));
    EXPECT_EQ(Brightness(100, 100), 0);

    // A spot looking along +x: the cones open to the right of the light,
    // L = 200 / 13 long; the falloff circle (50 degrees) reaches
    // tan(25) L = 7.2 across.
    light->m_Kind = CLightSrc::kSpot;
    light->m_Direction = CPoint3d(1, 0, 0);
    light->m_AxisX = CPoint3d(0, 1, 0);
    light->m_AxisY = CPoint3d(0, 0, 1);
    light->m_AxisZ = CPoint3d(1, 0, 0);
    Render(false);
    // The outermost edge of the falloff cone, in grey.
    bool grey = false;
    for (int dy = 5; dy <= 8 && !grey; ++dy)
        for (int x = 105; x <= 113 && !grey; ++x)
            grey = Pixel(x, 75 + dy) == (std::array<int, 3>{0xB4, 0xB4, 0xB4});
    EXPECT_TRUE(grey);
    // Nothing to the left, beyond the star's arm.
    EXPECT_EQ(Brightness(92, 78), 0);
}

TEST(LightCone, CircleHasItsRadiusAndClosesOnItself)
{
    CLightSrc light(CPoint3d(5, 6, 7));
    std::vector<CPoint3d> pts(CLightSrc::kMaxConePoints);
    EXPECT_EQ(light.MakeConeCircle(0, 10, 0.1, pts.data()), 0);
    struct Case {
        double r, t;
        int n;
    };
    // n = ceil(2 pi / (2 acos(1 - t / r))), kept within 33..1000.
    const Case cases[] = {{10, 5, 33}, {10, 0.01, 71}, {100, 0.0001, 158}, {1e6, 0.001, 1000}};
    for (const Case& c : cases) {
        const int n = light.MakeConeCircle(c.r, 10, c.t, pts.data());
        EXPECT_EQ(n, c.n) << c.r << " " << c.t;
        // About position + 10 x direction (0, 0, -1), in the plane z = -3.
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(std::hypot(pts[i].x - 5, pts[i].y - 6), c.r, c.r * 1e-9);
            EXPECT_NEAR(pts[i].z, -3, 1e-9);
        }
        EXPECT_LT(pts[n - 1].DistanceTo(pts[0]), c.r * 1e-9);
    }
}

// The lines of a grid fitted to a view rectangle: on the multiples of the
// step, twice the rectangle's reach from the origin on every side, the
// origin's lines always among them and none twice.
TEST_F(LightGrid, GridLinesCoverTwiceTheViewOnTheStep)
{
    MessageCapture capture;
    CGrid3D grid;
    grid.SetVisible(1);
    g_StepText = "1000";
    ASSERT_EQ(grid.FitToViewBox(-6000, 6000, 6000, -6000), 0);
    EXPECT_TRUE(capture.messages.empty());
    ASSERT_EQ(grid.VerticalCount(), 24);
    ASSERT_EQ(grid.HorizontalCount(), 24);
    std::set<double> xs, ys;
    for (INT_PTR i = 0; i < 24; ++i) {
        xs.insert(grid.VerticalX(i));
        ys.insert(grid.HorizontalY(i));
    }
    EXPECT_EQ(xs.size(), 24u);
    EXPECT_EQ(*xs.begin(), -12000);
    EXPECT_EQ(*xs.rbegin(), 11000);
    EXPECT_EQ(ys.count(0), 1u);
    EXPECT_EQ(grid.GetStep(), 1000.0f);

    // A rectangle off the origin: lines still from the origin's multiples.
    ASSERT_EQ(grid.FitToViewBox(250, 950, 420, 130), 0);
    for (INT_PTR i = 0; i < grid.VerticalCount(); ++i) EXPECT_EQ(std::fmod(grid.VerticalX(i), 1000), 0);
    // ceil(2 (250 + 950) / 1000) vertical lines: 0, 1000 and then -1000.
    EXPECT_EQ(grid.VerticalCount(), 3);

    // Step 100 would make 240 lines. In the middle of a frame nothing is
    // asked and nothing built.
    g_StepText = "100";
    EXPECT_EQ(grid.FitToViewBox(-6000, 6000, 6000, -6000, false), 1);
    EXPECT_TRUE(capture.messages.empty());
    // Otherwise the question comes first; Cancel keeps the step.
    capture.answers = {IDCANCEL};
    ASSERT_EQ(grid.FitToViewBox(-6000, 6000, 6000, -6000), 0);
    ASSERT_EQ(capture.messages.size(), 1u);
    EXPECT_NE(capture.messages[0].flags & MB_OKCANCEL, 0u);
    EXPECT_EQ(grid.VerticalCount(), 240);

    // Kept at a step that would make thousands of lines, nothing is built.
    g_StepText = "10";
    capture.answers = {IDCANCEL};
    EXPECT_EQ(grid.FitToViewBox(-6000, 6000, 6000, -6000), 1);
    EXPECT_EQ(capture.messages.size(), 2u);

    // A step that reads as 0 builds nothing; a hidden grid builds nothing.
    g_StepText = "abc";
    EXPECT_EQ(grid.FitToViewBox(0, 800, 600, 0), 1);
    g_StepText = "100";
    grid.SetVisible(0);
    EXPECT_EQ(grid.VerticalCount(), 0);
    EXPECT_EQ(grid.FitToViewBox(0, 800, 600, 0), 0);
    EXPECT_EQ(grid.VerticalCount(), 0);
    EXPECT_FALSE(grid.IsBuilt());

    // A negative step is refused with its message.
    grid.SetStep(-5);
    EXPECT_TRUE(capture.Saw("Bad Step of Grid"));
}

// Nodes snap: the nearest node of a point and the picked node's point.
TEST_F(LightGrid, NearestNodeAndPickedNodeAgree)
{
    CGrid3D grid;
    CPoint3d node;
    EXPECT_EQ(grid.NearestNode(CPoint3d(1, 1, 0), node), 1e15);
    grid.SetVisible(1);
    ASSERT_EQ(grid.FitToViewBox(0, 800, 600, 0), 0);
    struct Case {
        CPoint3d p, node;
    };
    const Case cases[] = {{{104, 297, 0}, {100, 300, 0}}, {{-40, -60, 0}, {0, 0, 0}}, {{1590, 1190, 0}, {1500, 1100, 0}}};
    for (const Case& c : cases) {
        EXPECT_NEAR(grid.NearestNode(c.p, node), c.node.DistanceTo(c.p), 1e-9);
        EXPECT_EQ(node, c.node);
        CSelectPrim prim;
        EXPECT_NEAR(grid.PickPointInView(c.p, nullptr, &prim), c.node.DistanceTo(c.p), 1e-9);
        CPoint3d picked;
        ASSERT_EQ(grid.GetPoint(&prim, picked), 0);
        EXPECT_EQ(picked, c.node);
    }
    // A line pick names the set and the line; its ends lie on the line.
    CSelectPrim prim;
    EXPECT_NEAR(grid.PickLineInView(CPoint3d(130, 205, 0), nullptr, &prim), 5, 1e-9);
    CPoint3d a, b;
    ASSERT_EQ(grid.GetLine(&prim, a, b), 0);
    EXPECT_EQ(a.y, 200);
    EXPECT_EQ(b.y, 200);
    grid.NearestPoint(CPoint3d(130, 205, 0), node);
    EXPECT_EQ(node, CPoint3d(130, 200, 0));
}

// The record: the figure part, the step, the shown flag and a reserved
// byte; loaded, the grid has no lines until it is drawn, and stores the
// same bytes again.
TEST_F(LightGrid, GridRecordRoundTripsWithoutItsLines)
{
    CGrid3D grid;
    grid.SetVisible(1);
    grid.SetStep(250);
    ASSERT_EQ(grid.FitToViewBox(0, 800, 600, 0), 0);
    const Bytes bytes = Store(grid);
    size_t figurePart = 0;
    {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        grid.CFigure::Serialize(ar);
        ar.Close();
        figurePart = file.Data().size();
    }
    ASSERT_EQ(bytes.size(), figurePart + 4 + 2 + 1);
    float step = 0;
    std::memcpy(&step, bytes.data() + figurePart, 4);
    EXPECT_EQ(step, 100.0f);  // a build takes the options' step
    EXPECT_EQ(bytes[figurePart + 4], 1);
    EXPECT_EQ(bytes[figurePart + 6], 0);

    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    CGrid3D back;
    back.Serialize(ar);
    EXPECT_EQ(ar.BytesRemaining(), 0u);
    EXPECT_TRUE(back.IsVisible());
    EXPECT_FALSE(back.IsBuilt());
    EXPECT_EQ(back.VerticalCount(), 0);
    EXPECT_EQ(Store(back), bytes);
    std::unique_ptr<CFigure> copy(back.Clone(TRUE));
    EXPECT_EQ(Store(*copy), bytes);
}

// The document's grid comes first in its list and draws in the opaque pass:
// grey lines on the step and nodes in their own colour.
TEST_F(LightGrid, DocumentGridDrawsItsLinesAndNodes)
{
    RemoveLights();
    g_StepText = "50";
    CGrid3D* grid = ToggleDocumentGrid(&doc);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(doc.FigureAt(0), grid);
    EXPECT_TRUE(grid->IsVisible());
    EXPECT_EQ(ToggleDocumentGrid(&doc), grid);
    EXPECT_FALSE(grid->IsVisible());
    ToggleDocumentGrid(&doc);
    Render(false);
    EXPECT_TRUE(grid->IsBuilt());
    const std::array<int, 3> grey{0x80, 0x80, 0x80}, nodeColour{0xCA, 0xCC, 0x68};
    // Lines and nodes on the pixel edges fall on either side.
    const auto near = [this](int x, int y, const std::array<int, 3>& colour) {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (Pixel(x + dx, y + dy) == colour) return true;
        return false;
    };
    EXPECT_TRUE(near(50, 20, grey));
    EXPECT_TRUE(near(120, 100, grey));
    EXPECT_TRUE(near(100, 100, nodeColour));
    EXPECT_FALSE(near(100, 20, nodeColour));
    EXPECT_EQ(Brightness(25, 20), 0);

    CPoint3d node;
    EXPECT_NEAR(NearestGridNode(&doc, CPoint3d(47, 103, 0), node), std::hypot(3, 3), 1e-9);
    EXPECT_EQ(node, CPoint3d(50, 100, 0));
    HideDocumentGrid(&doc);
    EXPECT_FALSE(grid->IsVisible());
    EXPECT_EQ(NearestGridNode(&doc, CPoint3d(47, 103, 0), node), 1e15);
}

}  // namespace

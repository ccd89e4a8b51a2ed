// A document's frame drawn offscreen through the view's renderer: the
// picture read back shows a polyline exactly where the camera puts it, the
// document's lights take GL light numbers in order, and the thumbnail
// picture has the document's size and layout.
#include "curves/figures/curveview.h"
#include "curves/figures/linefig.h"
#include "document/lightsrc.h"
#include "document/vexodoc.h"
#include "view3d/core/grip.h"
#include "view3d/core/offscreen_gl.h"
#include "view3d/core/picker.h"
#include "view3d/core/render.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>

namespace {

constexpr int W = 200, H = 150;

// The figures' view handle is the camera itself.
CView3dPicker* g_Camera = nullptr;

class DocumentRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (!COffscreenGL::IsAvailable(&why)) GTEST_SKIP() << "no offscreen OpenGL context: " << why;
        ASSERT_TRUE(gl.Create(W, H)) << gl.GetError();
        ASSERT_TRUE(doc.OnNewDocument());
        SetActiveDocumentProvider([] { return g_Doc; });
        g_Doc = &doc;
        // Plan view: the world point (x, y) is the pixel (x, y) from the bottom.
        camera.SetClientSize(W, H);
        camera.ResetView();
        camera.SetViewAxes(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0));
        camera.SetViewBox(0, W, 0, H);
        g_Camera = &camera;
        InstallRenderHooks([](const CView3d* v) { return v ? g_Camera : nullptr; }, nullptr);
        glViewport(0, 0, W, H);
    }
    void TearDown() override
    {
        SetCurveViewHooks(CurveViewHooks());
        SetActiveDocumentProvider(nullptr);
        g_Doc = nullptr;
    }
    CView3d* Handle() { return reinterpret_cast<CView3d*>(&camera); }
    bool Lit(int x, int y)
    {
        BYTE px[4];
        EXPECT_TRUE(gl.ReadPixel(x, y, px));
        return px[0] + px[1] + px[2] > 60;
    }
    static CVexoDoc* g_Doc;
    COffscreenGL gl;
    CVexoDoc doc;
    CView3dPicker camera;
};
CVexoDoc* DocumentRender::g_Doc = nullptr;

}  // namespace

TEST_F(DocumentRender, PolylineAppearsWhereTheCameraPutsIt)
{
    CSelectPrim building;
    AddPolylinePoint(&doc, building, CPoint3d(20, 30, 0));
    AddPolylinePoint(&doc, building, CPoint3d(180, 30, 0));
    AddPolylinePoint(&doc, building, CPoint3d(180, 120, 0));
    RenderDocumentFrame(camera, Handle(), &doc);
    glFinish();
    // Along both legs, one pixel of tolerance across.
    for (int x : {40, 100, 160}) EXPECT_TRUE(Lit(x, 30) || Lit(x, 29) || Lit(x, 31)) << x;
    for (int y : {50, 80, 110}) EXPECT_TRUE(Lit(180, y) || Lit(179, y) || Lit(181, y)) << y;
    // Nowhere else: the open side of the corner and the far corner.
    for (auto [x, y] : {std::pair{40, 100}, {100, 80}, {10, 140}, {195, 5}}) EXPECT_FALSE(Lit(x, y)) << x << "," << y;
    EXPECT_EQ(g_TransparentPass, 0);

    // The hidden-line modes draw curves as edges.
    for (short mode : {10, 11}) {
        camera.m_RenderMode = mode;
        RenderDocumentFrame(camera, Handle(), &doc);
        glFinish();
        EXPECT_TRUE(Lit(100, 30) || Lit(100, 29) || Lit(100, 31)) << mode;
        EXPECT_FALSE(Lit(100, 80)) << mode;
    }
    camera.m_RenderMode = 0;

    // Turned upside down (the view's Y axis is world -Y) the same line shows
    // mirrored: the camera, not the drawing code, places it.
    camera.SetViewAxes(CPoint3d(1, 0, 0), CPoint3d(0, -1, 0));
    camera.SetViewBox(0, W, -H, 0);
    RenderDocumentFrame(camera, Handle(), &doc);
    glFinish();
    EXPECT_TRUE(Lit(100, H - 30) || Lit(100, H - 31) || Lit(100, H - 29));
    EXPECT_FALSE(Lit(100, 30));
}

TEST_F(DocumentRender, LightsThatAreOnTakeNumbersInOrderUpToTheMaximum)
{
    GLint maxLights = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &maxLights);
    ASSERT_GT(maxLights, 0);
    // A new document brings its own lights; they come first.
    CArray<CFigure*> own;
    doc.GetLightSources(own);
    const int before = static_cast<int>(own.GetSize());
    ASSERT_LT(before + 1, maxLights);
    std::vector<CLightSrc*> lights;
    for (int i = 0; i < maxLights + 2; ++i) {
        auto* l = new CLightSrc(CPoint3d(i, 0, 100));
        l->m_Kind = CLightSrc::kOmni;
        l->m_Position = CPoint3d(i, 0, 100);
        ASSERT_EQ(doc.AddFigure(l, 0), 0);
        lights.push_back(l);
    }
    // The first light is off: it takes no number.
    lights[0]->m_Flags |= FIG_HIDDEN;
    EXPECT_EQ(SetupDocumentLights(&doc), maxLights);
    GLfloat pos[4];
    glGetLightfv(GL_LIGHT0 + before, GL_POSITION, pos);
    EXPECT_FLOAT_EQ(pos[0], 1.0f);  // the second light added, in eye space of an identity model-view
    glGetLightfv(GL_LIGHT0 + before + 1, GL_POSITION, pos);
    EXPECT_FLOAT_EQ(pos[0], 2.0f);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0 + maxLights - 1));
}

TEST_F(DocumentRender, ThumbnailIsAPaddedBottomUpPictureOfTheDocument)
{
    CSelectPrim building;
    AddPolylinePoint(&doc, building, CPoint3d(0, 75, 0));
    AddPolylinePoint(&doc, building, CPoint3d(200, 75, 0));
    std::vector<BYTE> dib;
    ASSERT_TRUE(RenderDocumentToDib(camera, &doc, CVexoDoc::kThumbWidth, CVexoDoc::kThumbHeight, dib));
    const size_t row = (CVexoDoc::kThumbWidth * 3 + 3) / 4 * 4;
    ASSERT_EQ(dib.size(), row * CVexoDoc::kThumbHeight);
    // The horizontal line through the middle lies on the middle rows.
    int litRows = 0;
    for (int y = 0; y < CVexoDoc::kThumbHeight; ++y) {
        const BYTE* p = &dib[row * y + 90 * 3];
        if (p[0] + p[1] + p[2] > 60) {
            ++litRows;
            EXPECT_NEAR(y, CVexoDoc::kThumbHeight / 2, 2);
        }
    }
    EXPECT_GE(litRows, 1);
}

TEST_F(DocumentRender, NewDocumentShowsItsCoordinateAxes)
{
    // The origin moves to the pixel (50, 50); the axes are 100 units long.
    camera.SetViewBox(-50, W - 50, -50, H - 50);
    doc.SetAxisLength(100);
    RenderDocumentFrame(camera, Handle(), &doc);
    glFinish();
    auto colour = [&](int x, int y) {
        BYTE px[4];
        EXPECT_TRUE(gl.ReadPixel(x, y, px));
        return std::array<int, 3>{px[0], px[1], px[2]};
    };
    const std::array<int, 3> red{255, 0, 0}, green{0, 255, 0};
    // A line on a pixel boundary lands on either neighbouring row or column.
    auto near = [&](int x, int y, bool alongX, const std::array<int, 3>& c) {
        for (int d : {-1, 0, 1})
            if (colour(alongX ? x : x + d, alongX ? y + d : y) == c) return true;
        return false;
    };
    EXPECT_TRUE(near(100, 50, true, red));     // along X
    EXPECT_TRUE(near(50, 110, false, green));  // along Y
    EXPECT_FALSE(near(100, 100, true, red));   // nothing in between
    EXPECT_FALSE(near(160, 50, true, red));    // X ends at 100 units

    // Hidden by the document's switch.
    doc.m_ShowLocalCS = 0;
    RenderDocumentFrame(camera, Handle(), &doc);
    glFinish();
    EXPECT_FALSE(near(100, 50, true, red));
}

TEST_F(DocumentRender, GripsAreDrawnOverTheSceneInTheirColours)
{
    CSelectPrim building;
    AddPolylinePoint(&doc, building, CPoint3d(20, 75, 0));
    AddPolylinePoint(&doc, building, CPoint3d(180, 75, 0));
    doc.AddGrip(new CGrip(CPoint3d(100, 75, 0)));
    doc.AddGrip(new CGrip(CPoint3d(150, 120, 0), CPoint3d(0, 0, 1)));
    RenderDocumentFrame(camera, Handle(), &doc);
    glFinish();
    auto colour = [&](int x, int y) {
        BYTE px[4] = {};
        EXPECT_TRUE(gl.ReadPixel(x, y, px));
        return std::array<int, 3>{px[0], px[1], px[2]};
    };
    // Free grip green over the polyline, axis grip red; both squares span a
    // few pixels around their points, and nothing is drawn beside them.
    EXPECT_EQ(colour(100, 75), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(colour(102, 77), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(colour(150, 120), (std::array<int, 3>{255, 0, 0}));
    EXPECT_FALSE(Lit(150, 100));
    EXPECT_FALSE(Lit(100, 120));
}

// In perspective the camera looks from its eye at its target: a polyline
// around the target is seen in the middle of the picture.
TEST_F(DocumentRender, PerspectiveCameraSeesTheSceneAtItsTarget)
{
    CSelectPrim building;
    AddPolylinePoint(&doc, building, CPoint3d(-500, 0, 0));
    AddPolylinePoint(&doc, building, CPoint3d(500, 0, 0));
    camera.m_Perspective = 1;
    camera.m_Eye = CPoint3d(0, -3000, 0);
    camera.m_Target = CPoint3d(0, 0, 0);
    camera.m_Up = CPoint3d(0, 0, 1);
    camera.m_CameraAngle = 40;
    RenderDocumentFrame(camera, Handle(), &doc);
    glFinish();
    int lit = 0;
    for (int x = 0; x < W; ++x)
        for (int y = H / 2 - 2; y <= H / 2 + 2; ++y) lit += Lit(x, y);
    EXPECT_GT(lit, W / 3);
    EXPECT_FALSE(Lit(W / 2, 10));
}

TEST_F(DocumentRender, WhileASketchIsEditedOnlyItIsDrawnUntilItIsLetGoOrDeleted)
{
    std::vector<CPoint3d> low = {CPoint3d(20, 30, 0), CPoint3d(180, 30, 0)};
    std::vector<CPoint3d> high = {CPoint3d(20, 120, 0), CPoint3d(180, 120, 0)};
    auto* scene = new CLineFig(low.data(), 2);
    auto* edited = new CLineFig(high.data(), 2);
    ASSERT_EQ(doc.AddFigure(scene, 0), 0);
    ASSERT_EQ(doc.AddFigure(edited, 0), 0);
    const auto shows = [&](int y) {
        RenderDocumentFrame(camera, Handle(), &doc);
        glFinish();
        return Lit(100, y) || Lit(100, y - 1) || Lit(100, y + 1);
    };
    ASSERT_TRUE(shows(30));
    ASSERT_TRUE(shows(120));

    doc.SetActiveSketch(edited);
    EXPECT_EQ(doc.GetActiveSketch(), edited);
    EXPECT_FALSE(shows(30));
    EXPECT_TRUE(shows(120));
    // The hidden-line modes too.
    camera.m_RenderMode = 10;
    EXPECT_FALSE(shows(30));
    EXPECT_TRUE(shows(120));
    camera.m_RenderMode = 0;

    doc.ClearActiveSketch();
    EXPECT_TRUE(shows(30));
    EXPECT_TRUE(shows(120));

    // A sketch deleted while edited leaves the whole scene drawn, not an
    // empty view or a dangling figure.
    doc.SetActiveSketch(edited);
    for (int i = 0; i < doc.GetNumFigure(1); ++i)
        if (doc.Get_Figure_by_index(i) == edited) {
            ASSERT_EQ(doc.RemoveFigureAt(i), 0);
            break;
        }
    delete edited;
    EXPECT_EQ(doc.GetActiveSketch(), nullptr);
    EXPECT_TRUE(shows(30));
}

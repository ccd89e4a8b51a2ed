// The mesh figure drawn offscreen and read back: its wire in the mesh
// colour, its normal colours, its lit material from the display list, and
// nothing in the modes a mesh does not draw.
#include "document/figure.h"
#include "document/vexodoc.h"
#include "materials/material.h"
#include "surfaces/mesh.h"
#include "surfaces/surfview.h"
#include "view3d/core/offscreen_gl.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

namespace {

constexpr int W = 64, H = 64;
int g_ViewMode = 0;
bool g_SecondPass = false;
CVexoDoc* g_Doc = nullptr;
CView3d* const kView = reinterpret_cast<CView3d*>(0x1000);

class MeshGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (!COffscreenGL::IsAvailable(&why)) GTEST_SKIP() << "no offscreen OpenGL context: " << why;
        ASSERT_TRUE(gl.Create(W, H)) << gl.GetError();
        ASSERT_TRUE(doc.OnNewDocument());
        g_Doc = &doc;
        SetActiveDocumentProvider([] { return g_Doc; });
        SurfaceViewHooks hooks;
        hooks.isLinePass = [] { return g_SecondPass; };
        hooks.viewRenderMode = [](const CView3d*) { return g_ViewMode; };
        SetSurfaceViewHooks(hooks);
        // World (x, y) is the pixel (x, y) from the bottom; no lights and no
        // ambient, so a lit mesh shows its material's emission.
        glViewport(0, 0, W, H);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, W, 0, H, -100, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const float none[4] = {0, 0, 0, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
        for (int i = 0; i < 8; ++i) glDisable(GL_LIGHT0 + i);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        auto* m = new CMaterial;
        m->m_Emission[0] = 0.0f;
        m->m_Emission[1] = 1.0f;
        m->m_Emission[2] = 0.0f;
        doc.AddMaterial(m);
        mesh = new CMesh3D;
        ASSERT_TRUE(mesh->BuildExtrudedSegment(CPoint3d(8.5, 8.5, 0), CPoint3d(55.5, 8.5, 0), CPoint3d(0, 1, 0), 47));
        mesh->SetMaterial(m);
        ASSERT_EQ(doc.AddFigure(mesh), 0);
    }
    void TearDown() override
    {
        SetSurfaceViewHooks(SurfaceViewHooks());
        SetActiveDocumentProvider(nullptr);
        g_Doc = nullptr;
        g_ViewMode = 0;
        g_SecondPass = false;
    }
    std::array<int, 3> Pixel(int x, int y)
    {
        BYTE px[4] = {0, 0, 0, 0};
        EXPECT_TRUE(gl.ReadPixel(x, y, px));
        return {px[0], px[1], px[2]};
    }
    static bool Near(const std::array<int, 3>& got, const std::array<int, 3>& want)
    {
        for (int i = 0; i < 3; ++i)
            if (std::abs(got[i] - want[i]) > 2) return false;
        return true;
    }
    COffscreenGL gl;
    CVexoDoc doc;
    CMesh3D* mesh = nullptr;
};

}  // namespace

TEST_F(MeshGL, RenderModes)
{
    using Rgb = std::array<int, 3>;
    const Rgb meshColour = {0xB0, 0x8F, 0xAF};
    // The quad's normal is along -z or +z by its corner order; mode 3
    // colours it (n + 1) 127.
    const int nz = mesh->m_Vertices[0].nz > 0 ? 254 : 0;
    struct {
        int mode;
        Rgb inside;
        Rgb edge;
    } cases[] = {
        {0, {0, 0, 0}, meshColour},     // wire
        {8, {0, 0, 0}, meshColour},     // drawn as wire too
        {3, {127, 127, nz}, {127, 127, nz}},
        {5, {0, 255, 0}, {0, 255, 0}},  // lit, from the display list
        {1, {0, 0, 0}, {0, 0, 0}},      // shaded: a mesh draws nothing
        {2, {0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        g_ViewMode = c.mode;
        mesh->Draw3D(kView);
        EXPECT_TRUE(Near(Pixel(32, 32), c.inside)) << "mode " << c.mode;
        EXPECT_TRUE(Near(Pixel(32, 8), c.edge)) << "mode " << c.mode;
    }
    EXPECT_EQ(mesh->m_ListBuilt, 1);
    EXPECT_EQ(mesh->m_ListStale, 0);
    // An opaque mesh draws in the first pass only.
    glClear(GL_COLOR_BUFFER_BIT);
    g_ViewMode = 0;
    g_SecondPass = true;
    mesh->Draw3D(kView);
    EXPECT_TRUE(Near(Pixel(32, 8), {0, 0, 0}));
    // A moved mesh rebuilds its list at the next textured drawing.
    mesh->Move(CPoint3d(1, 0, 0), 0.0);
    EXPECT_EQ(mesh->m_ListStale, 1);
}

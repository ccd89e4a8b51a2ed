// The mesh figure drawn offscreen and read back: its wire in the mesh
// colour, its normal colours, its lit material from the display list, and
// nothing in the modes a mesh does not draw.
#include "document/figure.h"
#include "document/vexodoc.h"
#include "materials/material.h"
#include "surfaces/mesh.h"
#include "surfaces/surfview.h"
#include "support/pixel_gl_fixture.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

namespace {

class MeshGL : public vexo_testing::PixelGLTest {
protected:
    void SetUp() override
    {
        PixelGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        glDisable(GL_CULL_FACE);
        mesh = new CMesh3D;
        ASSERT_TRUE(mesh->BuildExtrudedSegment(CPoint3d(8.5, 8.5, 0), CPoint3d(55.5, 8.5, 0), CPoint3d(0, 1, 0), 47));
        mesh->SetMaterial(material);
        ASSERT_EQ(doc.AddFigure(mesh), 0);
    }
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
        s_ViewMode = c.mode;
        mesh->Draw3D(kView);
        EXPECT_TRUE(Near(Pixel(32, 32), c.inside)) << "mode " << c.mode;
        EXPECT_TRUE(Near(Pixel(32, 8), c.edge)) << "mode " << c.mode;
    }
    EXPECT_EQ(mesh->m_ListBuilt, 1);
    EXPECT_EQ(mesh->m_ListStale, 0);
    // An opaque mesh draws in the first pass only.
    glClear(GL_COLOR_BUFFER_BIT);
    s_ViewMode = 0;
    s_LinePass = true;
    mesh->Draw3D(kView);
    EXPECT_TRUE(Near(Pixel(32, 8), {0, 0, 0}));
    // A moved mesh rebuilds its list at the next textured drawing.
    mesh->Move(CPoint3d(1, 0, 0), 0.0);
    EXPECT_EQ(mesh->m_ListStale, 1);
}

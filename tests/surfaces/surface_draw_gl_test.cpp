// A surface drawn offscreen and read back: its cells lit in the material,
// textured through its mapping, in the highlight colour when selected,
// its edges in wire, and nothing at all when it cannot be tessellated.
#include "document/figure.h"
#include "document/vexodoc.h"
#include "materials/material.h"
#include "surfaces/surface.h"
#include "surfaces/surfview.h"
#include "view3d/core/material_gl.h"
#include "support/pixel_gl_fixture.h"
#include "support/two_texel_texture.h"

#include "surface_test_util.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using Rgb = vexo_testing::PixelGLTest::Rgb;

class SurfaceGL : public vexo_testing::PixelGLTest {
protected:
    void SetUp() override
    {
        PixelGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        s_ViewMode = 1;
        glEnable(GL_LIGHTING);
        // A 47 x 47 square from (8.5, 8.5), slightly bent so that it is
        // sampled more finely than its nodes.
        MakeGrid(surface, 3, 3, [](int i, int j) {
            return CPoint3d(8.5 + 23.5 * i, 8.5 + 23.5 * j, i == 1 && j == 1 ? 1.0 : 0.0);
        });
        surface.SetMaterial(material);
        surface.m_Color = RGB(255, 255, 0);
        Clear();
    }
    void TearDown() override
    {
        surface.m_Face.FreeList();
        SetMaterialTextureBinder(nullptr);
        PixelGLTest::TearDown();
    }
    CSurface surface;
};

}  // namespace

TEST_F(SurfaceGL, ShadedAndTexturedModes)
{
    // Shaded: tessellated on first draw, lit in the material.
    surface.SetRenderMode(1);
    surface.Draw3D(kView, 0);
    EXPECT_EQ(surface.m_Tessellated, 1u);
    EXPECT_TRUE(Near(Pixel(32, 32), Rgb{0, 255, 0}));
    EXPECT_TRUE(Near(Pixel(4, 4), Rgb{0, 0, 0}));

    // Textured: the default mapping spans the texture once over the
    // square, red on the left and blue on the right.
    material->m_Texture.SetFileName("two.png", 1);
    SetMaterialTextureBinder(&vexo_testing::BindTwoTexelTexture);
    surface.SetRenderMode(5);
    Clear();
    surface.Draw3D(kView, 0);
    EXPECT_TRUE(Near(Pixel(16, 32), Rgb{255, 0, 0}));
    EXPECT_TRUE(Near(Pixel(48, 32), Rgb{0, 0, 255}));

    // The texture placement moves it by half a repeat.
    ASSERT_EQ(surface.EditTextureMatrix(0.5, 0, 1, 1, 0), 0);
    Clear();
    surface.Draw3D(kView, 0);
    EXPECT_TRUE(Near(Pixel(16, 32), Rgb{0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(48, 32), Rgb{255, 0, 0}));

    // Mapped every 23.5 units the texture repeats twice: red, blue, red, blue.
    surface.ResetTextureMatrix();
    ASSERT_EQ(surface.SetMapSize(23.5f, 2), 2);
    ASSERT_EQ(surface.BuildNet(1.0, 1), 0);
    Clear();
    surface.Draw3D(kView, 0);
    EXPECT_TRUE(Near(Pixel(12, 32), Rgb{255, 0, 0}));
    EXPECT_TRUE(Near(Pixel(26, 32), Rgb{0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(36, 32), Rgb{255, 0, 0}));
    EXPECT_TRUE(Near(Pixel(50, 32), Rgb{0, 0, 255}));
}

TEST_F(SurfaceGL, ViewModeSelectionAndWire)
{
    // "As the view" in a shaded view: cells; selected: the highlight ramp
    // whatever the surface's own mode.
    surface.SetRenderMode(7);
    surface.Draw3D(kView, 0);
    EXPECT_TRUE(Near(Pixel(32, 32), Rgb{0, 255, 0}));
    surface.m_Selected = 1;
    Clear();
    surface.Draw3D(kView, 0);
    EXPECT_TRUE(Near(Pixel(32, 32), Rgb{127, 127, 0}));
    surface.m_Selected = 0;

    // In a wire view only the edges show, and only in the line pass.
    s_ViewMode = 0;
    Clear();
    surface.Draw3D(kView, 0);
    EXPECT_TRUE(Near(Pixel(32, 8), Rgb{0, 0, 0}));
    s_LinePass = true;
    surface.Draw3D(kView, 0);
    EXPECT_TRUE(Near(Pixel(32, 8), Rgb{255, 255, 0}));
    EXPECT_TRUE(Near(Pixel(32, 32), Rgb{0, 0, 0}));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));

    // The depth pass: bare polygons in the current colour.
    Clear();
    glDisable(GL_LIGHTING);
    glColor3ub(200, 100, 50);
    EXPECT_EQ(surface.DrawDepth(kView), 0);
    glEnable(GL_LIGHTING);
    EXPECT_TRUE(Near(Pixel(32, 32), Rgb{200, 100, 50}));
}

TEST_F(SurfaceGL, UntessellatableSurfaceDrawsNothing)
{
    CSurface broken;
    broken.SetRenderMode(1);
    broken.Draw3D(kView, 0);
    EXPECT_EQ(broken.m_Tessellated, 0u);
    EXPECT_EQ(broken.DrawDepth(kView), 1);
    EXPECT_TRUE(Near(Pixel(32, 32), Rgb{0, 0, 0}));
    EXPECT_EQ(broken.DistanceInView(CPoint3d(32, 32, 0), kView), 1e15);
}

TEST_F(SurfaceGL, HoleShowsTheBackgroundInEveryFilledMode)
{
    // Drawn once whole, then holed: the next draw rebuilds the cells
    // without the disc, in the lit and in the textured mode alike.
    surface.SetRenderMode(1);
    surface.Draw3D(kView, 0);
    EXPECT_TRUE(Near(Pixel(32, 32), Rgb{0, 255, 0}));
    ASSERT_EQ(surface.CutHole(CPoint3d(32, 32, 0), CPoint3d(0, 0, 1), 10.0), 0);
    for (int mode : {1, 5}) {
        SCOPED_TRACE(mode);
        if (mode == 5) {
            material->m_Texture.SetFileName("two.png", 1);
            SetMaterialTextureBinder(&vexo_testing::BindTwoTexelTexture);
        }
        surface.SetRenderMode(static_cast<BYTE>(mode));
        Clear();
        surface.Draw3D(kView, 0);
        EXPECT_EQ(surface.m_Tessellated, 1u);
        EXPECT_TRUE(Near(Pixel(32, 32), Rgb{0, 0, 0}));
        EXPECT_TRUE(Near(Pixel(36, 28), Rgb{0, 0, 0}));
        EXPECT_FALSE(Near(Pixel(12, 32), Rgb{0, 0, 0}));
        EXPECT_FALSE(Near(Pixel(50, 50), Rgb{0, 0, 0}));
    }
}

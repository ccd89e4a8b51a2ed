// The cell face drawn offscreen in every render mode and read back: wire
// outlines in the colour, lit cells in the material, the two normal ramps,
// the texture through the face's placement matrix and its display list,
// and the split of opaque and transparent faces between the two passes.
#include "document/figure.h"
#include "document/vexodoc.h"
#include "materials/material.h"
#include "surfaces/face.h"
#include "surfaces/surfview.h"
#include "view3d/core/material_gl.h"
#include "support/pixel_gl_fixture.h"
#include "support/two_texel_texture.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

class FaceGL : public vexo_testing::PixelGLTest {
protected:
    void SetUp() override
    {
        PixelGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        glEnable(GL_LIGHTING);
        face.AddCell(CPoint3d(8.5, 8.5, 0), CPoint3d(55.5, 8.5, 0), CPoint3d(0, 1, 0), 47);
        face.SetMaterial(material);
        Clear();
    }
    void TearDown() override
    {
        face.FreeList();
        SetMaterialTextureBinder(nullptr);
        PixelGLTest::TearDown();
    }
    CFace face;
};

}  // namespace

TEST_F(FaceGL, EveryRenderModeShowsItsColours)
{
    using Rgb = std::array<int, 3>;
    const COLORREF yellow = RGB(255, 255, 0);
    struct {
        int mode;
        Rgb inside;  // the cell's middle
        Rgb edge;    // on its bottom edge
    } cases[] = {
        {0, {0, 0, 0}, {255, 255, 0}},       // wire frame in the colour
        {8, {0, 0, 0}, {255, 255, 0}},       // cells: drawn as wire
        {1, {0, 255, 0}, {0, 255, 0}},       // lit: the material's emission
        {3, {127, 127, 254}, {127, 127, 254}},  // (n + 1) 127 of the normal (0, 0, 1)
        {4, {127, 127, 0}, {127, 127, 0}},      // (1 - n) 127
        {2, {0, 0, 0}, {0, 0, 0}},           // not a face mode: nothing
    };
    for (const auto& c : cases) {
        Clear();
        face.Draw(kView, yellow, c.mode);
        EXPECT_TRUE(Near(Pixel(32, 32), c.inside)) << "mode " << c.mode;
        EXPECT_TRUE(Near(Pixel(32, 8), c.edge)) << "mode " << c.mode;
        // Drawing leaves texturing and blending off and lighting on.
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << "mode " << c.mode;
    }
    // "As the view" takes the view's mode.
    s_ViewMode = 3;
    Clear();
    face.Draw(kView, yellow, 7);
    EXPECT_TRUE(Near(Pixel(32, 32), Rgb{127, 127, 254}));

    // The same through the other helpers: edges unlit in the colour, bare
    // polygons in the current colour.
    Clear();
    face.DrawEdges(RGB(0, 0, 255));
    EXPECT_TRUE(Near(Pixel(32, 8), Rgb{0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(32, 32), Rgb{0, 0, 0}));
    Clear();
    glDisable(GL_LIGHTING);
    glColor3ub(200, 100, 50);
    face.DrawPolygons();
    glEnable(GL_LIGHTING);
    EXPECT_TRUE(Near(Pixel(32, 32), Rgb{200, 100, 50}));

    CFace none;
    Clear();
    none.Draw(kView, yellow, 1);
    EXPECT_TRUE(Near(Pixel(32, 32), Rgb{0, 0, 0}));
}

TEST_F(FaceGL, TexturedModeUsesThePlacementAndItsDisplayList)
{
    using Rgb = std::array<int, 3>;
    material->m_Texture.SetFileName("two.png", 1);
    SetMaterialTextureBinder(&vexo_testing::BindTwoTexelTexture);
    const Rgb red{255, 0, 0}, blue{0, 0, 255};

    face.Draw(kView, 0, 5);
    EXPECT_TRUE(Near(Pixel(16, 32), red));
    EXPECT_TRUE(Near(Pixel(48, 32), blue));
    EXPECT_EQ(face.m_HasList, 1);
    EXPECT_EQ(face.m_ListDirty, 0);
    // Half a texture to the side swaps the halves.
    face.EditTextureMatrix(0.5f, 0.0f, 1.0f, 1.0f, 0.0f, 1);
    Clear();
    face.Draw(kView, 0, 5);
    EXPECT_TRUE(Near(Pixel(16, 32), blue));
    EXPECT_TRUE(Near(Pixel(48, 32), red));
    // The texture matrix is back to identity afterwards.
    GLdouble tex[16];
    glGetDoublev(GL_TEXTURE_MATRIX, tex);
    EXPECT_EQ(tex[12], 0.0);

    // The list is compiled once: a cell changed behind the face's back
    // still shows as it was, until the list is marked dirty.
    face.ResetTextureMatrix();
    face.m_TexMatrixReady = 1;
    CQuadCell* cell = face.GetCell(0);
    for (int k = 0; k < 4; ++k) cell->GetVertex(k).P.x -= 30;
    Clear();
    face.Draw(kView, 0, 5);
    EXPECT_TRUE(Near(Pixel(48, 32), blue));
    face.InvalidateList();
    Clear();
    face.Draw(kView, 0, 5);
    EXPECT_TRUE(Near(Pixel(48, 32), Rgb{0, 0, 0}));
    EXPECT_TRUE(Near(Pixel(16, 32), blue));
    // Every geometric change marks it dirty.
    face.Move(CPoint3d(1, 0, 0), 30);
    EXPECT_EQ(face.m_ListDirty, 1);
    Clear();
    face.Draw(kView, 0, 5);
    EXPECT_TRUE(Near(Pixel(48, 32), blue));

    // The material browser's drawing takes the preview texture.
    Clear();
    glDisable(GL_TEXTURE_2D);
    face.DrawWithMaterial(material);
    EXPECT_TRUE(Near(Pixel(16, 32), red));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(FaceGL, OpaqueAndTransparentFacesDrawInTheirOwnPass)
{
    using Rgb = std::array<int, 3>;
    // Opaque: the first pass only.
    s_LinePass = true;
    face.Draw(kView, 0, 1);
    EXPECT_TRUE(Near(Pixel(32, 32), Rgb{0, 0, 0}));
    s_LinePass = false;
    face.Draw(kView, 0, 1);
    EXPECT_TRUE(Near(Pixel(32, 32), Rgb{0, 255, 0}));

    // Half transparent: only the second pass, blended over what is there.
    material->m_Specular[3] = 0.5f;
    material->m_Diffuse[3] = 0.5f;
    material->m_Emission[3] = 0.5f;
    glDisable(GL_LIGHTING);
    glColor3ub(255, 0, 0);
    face.DrawPolygons();
    glEnable(GL_LIGHTING);
    face.Draw(kView, 0, 1);
    EXPECT_TRUE(Near(Pixel(32, 32), Rgb{255, 0, 0}));
    s_LinePass = true;
    face.Draw(kView, 0, 1);
    const Rgb mixed = Pixel(32, 32);
    EXPECT_GT(mixed[0], 60);
    EXPECT_LT(mixed[0], 200);
    EXPECT_GT(mixed[1], 60);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

// The material editor's preview with a textured material, in a process of
// its own (the offscreen driver keeps no state from the other frames).
#include "stand_in_codec.h"

#include "document/vexodoc.h"
#include "materials/material.h"
#include "materials/texture.h"
#include "view3d/core/material_preview.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

TEST_F(TextureGL, MaterialPreviewShowsATexturedMaterialsPicture)
{
    CVexoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    while (doc.GetNumMaterial(0) > 0) {
        CMaterial* m = doc.GetMaterialByIndex(0, 0);
        ASSERT_EQ(doc.RemoveMaterialAt(0), 0);
        delete m;
    }
    auto* plain = new CMaterial;
    auto* textured = new CMaterial;
    for (CMaterial* m : {plain, textured})
        for (int i = 0; i < 3; ++i) {
            m->m_Ambient[i] = 1.0f;
            m->m_Diffuse[i] = 1.0f;
        }
    doc.AddMaterial(plain);
    doc.AddMaterial(textured);
    // The stand-in picture is black and (1, 0, 0) above red and green: the
    // textured dome is darker than the plain white one.
    textured->m_Texture.SetFileName("/t/quad.png", 0);
    const int size = kH;
    CMaterialPreview preview;
    preview.Render(&doc, size, size);
    EXPECT_NE(textured->m_Texture.m_GLPreviewName, 0u);
    EXPECT_EQ(textured->m_Texture.m_PreviewWidth, 2);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    auto brightness = [&](int cell) {
        int x = 0, y = 0;
        CMaterialPreview::CellCentre(cell, size, size, x, y);
        BYTE px[4];
        EXPECT_TRUE(gl.ReadPixel(x, size - 1 - y, px));
        return px[0] + px[1] + px[2];
    };
    EXPECT_LT(brightness(1), brightness(0));
    textured->m_Texture.FreeGL();
}

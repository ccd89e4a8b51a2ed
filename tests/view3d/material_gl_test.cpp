// A material's OpenGL state through the offscreen context: the front-face
// material it sets, a lit face drawn in its colours and read back, and its
// texture handed to the installed binder (or texturing left off).
#include "materials/material.h"
#include "materials/texture.h"
#include "view3d/core/material_gl.h"
#include "view3d/core/offscreen_gl.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// Checks what a material leaves in the OpenGL state and what a face drawn with it looks like. Each
// test gets a fresh fixture, and so its own 64 x 64 context; where no context can be had, SetUp
// skips the test body. The texture binder is installed outside the fixture, so TearDown clears it
// even after a failed test, and the next one starts with none.
class MaterialGL : public ::testing::Test {
protected:
    COffscreenGL gl;
    void SetUp() override
    {
        std::string why;
        if (!COffscreenGL::IsAvailable(&why)) GTEST_SKIP() << "no offscreen OpenGL context: " << why;
        ASSERT_TRUE(gl.Create(64, 64)) << gl.GetError();
    }
    void TearDown() override { SetMaterialTextureBinder(nullptr); }
};

int g_BindCalls = 0;
bool g_LastPreview = false;
// Turns texturing on itself, so a test can tell from the GL state that the binder's result was
// left standing.
bool CountingBinder(CTexture&, bool preview)
{
    ++g_BindCalls;
    g_LastPreview = preview;
    glEnable(GL_TEXTURE_2D);
    return true;
}

}  // namespace

TEST_F(MaterialGL, SetsTheFrontFaceMaterialOnly)
{
    const float back[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // Set before ApplyColors so that a call meant for both faces would overwrite it; the values
    // also differ from OpenGL's default diffuse of 0.8.
    glMaterialfv(GL_BACK, GL_DIFFUSE, back);
    CMaterial m;
    m.m_Ambient[0] = 0.3f;
    m.m_Diffuse[1] = 0.9f;
    m.m_Specular[2] = 0.1f;
    m.m_Emission[0] = 0.2f;
    m.m_Shininess = 64.0f;
    m.ApplyColors();

    struct {
        GLenum what;
        const float* expected;
    } colours[] = {{GL_AMBIENT, m.m_Ambient}, {GL_DIFFUSE, m.m_Diffuse}, {GL_SPECULAR, m.m_Specular},
                   {GL_EMISSION, m.m_Emission}};
    for (const auto& c : colours) {
        float got[4];
        glGetMaterialfv(GL_FRONT, c.what, got);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(got[i], c.expected[i]) << c.what << " " << i;
    }
    float shininess = 0;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_FLOAT_EQ(shininess, 64.0f);
    float gotBack[4];
    glGetMaterialfv(GL_BACK, GL_DIFFUSE, gotBack);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(gotBack[i], back[i]);
}

TEST_F(MaterialGL, LitFaceShowsTheMaterial)
{
    // No lights and no global ambient: a lit face shows its emission alone.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_LIGHTING);
    const float none[4] = {0, 0, 0, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
    // The light enums are consecutive, and OpenGL guarantees at least eight of them.
    for (int i = 0; i < 8; ++i) glDisable(GL_LIGHT0 + i);
    CMaterial m;
    m.m_Emission[0] = 0.0f;
    m.m_Emission[1] = 1.0f;
    m.m_Emission[2] = 0.0f;
    m.Apply();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    // Corners at -1 and 1 fill the view under identity matrices, so pixel (32, 32) lies well
    // inside. Emission (0, 1, 0) with nothing added reads back as 0, 255, 0.
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
    BYTE px[4] = {0, 0, 0, 0};
    ASSERT_TRUE(gl.ReadPixel(32, 32, px));
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[1], 255);
    EXPECT_EQ(px[2], 0);
}

TEST_F(MaterialGL, TextureGoesToTheBinderOrTexturingStaysOff)
{
    CMaterial m;
    // Switched on first, so that finding it off proves Apply disabled it.
    glEnable(GL_TEXTURE_2D);
    m.Apply();  // no texture: off
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

    m.m_Texture.SetFileName("oak.jpg", 1);
    glEnable(GL_TEXTURE_2D);
    m.Apply();  // a texture but no binder yet: drawn in its colours
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

    SetMaterialTextureBinder(&CountingBinder);
    g_BindCalls = 0;
    m.Apply();
    EXPECT_EQ(g_BindCalls, 1);
    EXPECT_FALSE(g_LastPreview);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    m.ApplyPreview();
    EXPECT_EQ(g_BindCalls, 2);
    EXPECT_TRUE(g_LastPreview);
    CMaterial plain;
    // The preview call left texturing on, so this Apply must turn it off without calling the
    // binder: the count stays at 2.
    plain.Apply();
    EXPECT_EQ(g_BindCalls, 2) << "a material without a texture binds nothing";
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

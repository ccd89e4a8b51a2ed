// Textures and raster images made in an offscreen context. A stand-in codec
// gives pictures of known sizes and colours by file name, so the sizes, the
// transparency and the failure rules are checked without image files.
#include "stand_in_codec.h"
#include "support/message_capture.h"

#include "materials/texture.h"
#include "platform/image.h"
#include "view3d/core/dib.h"
#include "view3d/core/offscreen_gl.h"
#include "view3d/core/render.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>

TEST_F(TextureGL, SidesArePowersOfTwoWithinTheLimits)
{
    struct Size {
        const char* file;
        int w, h, pw, ph;
    };
    for (const Size& s : {Size{"/t/100x60.png", 128, 64, 128, 64}, Size{"/t/1000x600.png", 512, 512, 128, 128},
                          Size{"/t/300x200.png", 512, 256, 128, 128}}) {
        CTexture t;
        t.SetFileName(s.file, 0);
        t.Bind();
        EXPECT_NE(t.m_GLName, 0u) << s.file;
        EXPECT_EQ(t.m_Width, s.w) << s.file;
        EXPECT_EQ(t.m_Height, s.h) << s.file;
        EXPECT_EQ(t.m_Rgba.size(), static_cast<size_t>(s.w) * s.h * 4) << s.file;
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        t.BindPreview();
        EXPECT_NE(t.m_GLPreviewName, 0u);
        EXPECT_EQ(t.m_PreviewWidth, s.pw) << s.file;
        EXPECT_EQ(t.m_PreviewHeight, s.ph) << s.file;
        t.FreeGL();
    }
    // No name: texturing off.
    CTexture none;
    none.Bind();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(TextureGL, BlackIsTransparentOnlyWhenExactlyBlack)
{
    CTexture t;
    t.SetFileName("/t/quad.png", 0);
    t.m_BlackTransparent = 1;
    t.Bind();
    ASSERT_EQ(t.m_Rgba.size(), 16u);
    // Rows bottom first: red, green, then black and (1, 0, 0).
    EXPECT_EQ(t.m_Rgba[0], 255);
    EXPECT_EQ(t.m_Rgba[3], 255);
    EXPECT_EQ(t.m_Rgba[11], 0);
    EXPECT_EQ(t.m_Rgba[12], 1);
    EXPECT_EQ(t.m_Rgba[15], 255);
    // Switched off: the texture is made again at once, all opaque.
    t.SetBlackTransparent(0);
    ASSERT_EQ(t.m_Rgba.size(), 16u);
    EXPECT_EQ(t.m_Rgba[11], 255);
    EXPECT_NE(t.m_GLName, 0u);
    t.FreeGL();
    CTexture none;
    none.m_Rgba.assign(8, 1);
    none.SetBlackTransparent(1);
    EXPECT_TRUE(none.m_Rgba.empty());
}

TEST_F(TextureGL, AnUnreadableImageKeepsItsNameAndIsTriedOncePerName)
{
    MessageCapture sink;
    SetStatusReady(true);
    CTexture t;
    t.SetFileName("wood\\missing.jpg", 1);
    t.Bind();
    t.Bind();
    EXPECT_EQ(t.m_GLName, 0u);
    EXPECT_EQ(t.GetFileName(), "wood\\missing.jpg");
    EXPECT_EQ(codec.fileDecodes, 1);
    ASSERT_EQ(sink.statuses.size(), 1u);
    EXPECT_EQ(sink.statuses[0].rfind("BAD Format File Texture=", 0), 0u);
    // A new name is read at the next bind.
    t.SetFileName("/t/100x60.png", 0);
    t.Bind();
    EXPECT_NE(t.m_GLName, 0u);
    EXPECT_EQ(t.m_Width, 128);
    // The copy of a record takes the name and the pixels, never the GL name.
    CTexture copy = t;
    EXPECT_EQ(copy.m_GLName, 0u);
    EXPECT_EQ(copy.GetFileName(), "/t/100x60.png");
    t.FreeGL();
    SetStatusReady(false);
}

TEST_F(TextureGL, RasterImageDrawsItsPictureInsideItsFrame)
{
    CDib dib;
    // A one-pixel image stands for any picture: the stand-in decodes it as
    // red beside blue.
    dib.m_Header.assign(40, 0);
    dib.m_Header[0] = 40;
    dib.m_Header[4] = 1;
    dib.m_Header[8] = 1;
    dib.m_Header[12] = 1;
    dib.m_Header[14] = 24;
    dib.m_Bits = {0, 0, 0, 0};
    dib.m_BitsSize = 4;
    dib.m_Position = CPoint3d(0, 1, 0);
    dib.m_Width = 2;
    dib.m_Height = 1;
    glViewport(0, 0, kW, kH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 2, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Not in the face pass.
    g_TransparentPass = 0;
    dib.Draw3D(nullptr);
    EXPECT_EQ(dib.m_Texture, 0u);
    g_TransparentPass = 1;
    dib.Draw3D(nullptr);
    g_TransparentPass = 0;
    ASSERT_NE(dib.m_Texture, 0u);
    EXPECT_EQ(dib.m_TextureWidth, 2);
    EXPECT_EQ(dib.m_TextureHeight, 1);
    BYTE left[4], right[4];
    ASSERT_TRUE(gl.ReadPixel(kW / 4, kH / 2, left));
    ASSERT_TRUE(gl.ReadPixel(3 * kW / 4, kH / 2, right));
    EXPECT_GT(left[0], 200);
    EXPECT_LT(left[2], 50);
    EXPECT_GT(right[2], 200);
    EXPECT_LT(right[0], 50);
}

TEST_F(TextureGL, ABoundTextureShowsOnAFace)
{
    CTexture t;
    t.SetFileName("/t/quad.png", 0);
    glViewport(0, 0, kW, kH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glColor3f(1, 1, 1);
    t.Bind();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBegin(GL_QUADS);
    glTexCoord2d(0, 0);
    glVertex2d(0, 0);
    glTexCoord2d(1, 0);
    glVertex2d(1, 0);
    glTexCoord2d(1, 1);
    glVertex2d(1, 1);
    glTexCoord2d(0, 1);
    glVertex2d(0, 1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    // The picture's bottom row (red, green) lies along the face's s axis at
    // t = 0; its top row (black, nearly black) above.
    BYTE px[4];
    ASSERT_TRUE(gl.ReadPixel(kW / 4, kH / 4, px));
    EXPECT_GT(px[0], 200);
    EXPECT_LT(px[1], 50);
    ASSERT_TRUE(gl.ReadPixel(3 * kW / 4, kH / 4, px));
    EXPECT_LT(px[0], 50);
    EXPECT_GT(px[1], 200);
    ASSERT_TRUE(gl.ReadPixel(kW / 4, 3 * kH / 4, px));
    EXPECT_LT(px[0] + px[1] + px[2], 30);
    t.FreeGL();
}


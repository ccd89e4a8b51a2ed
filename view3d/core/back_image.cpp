/*
 * Keeps a picture in ordinary memory and paints it over the whole frame as one textured quad.
 * SetImage makes no GL call of its own: it stores the flipped pixels in the material's texture,
 * and the next Draw that finds no GL texture scales them if needed and uploads them through
 * MakeTexture. Later frames reuse the name in m_Texture until the stored image is marked dirty or
 * the name is dropped by ReleaseGL or ForgetGL.
 */
#include "view3d/core/back_image.h"

#include "materials/material.h"
#include "materials/texture.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>

namespace {
// The largest side of a full-size texture.
constexpr int kMaxTextureSide = 512;
}  // namespace

// The GL name is not deleted here, so ReleaseGL has to run before, while the texture's context is
// current.
CBackImage::~CBackImage() { delete m_Material; }

bool CBackImage::SetImage(const char* path, const std::vector<BYTE>& rgba, int width, int height)
{
    // The product is taken in size_t because int would overflow: 30000 x 30000 x 4 is 3.6e9, above
    // 2147483647. The test comes before any change, so a refused picture leaves the old one in
    // place.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return false;
    if (!m_Material) m_Material = new CMaterial;
    CTexture& t = m_Material->m_Texture;
    t.FreeImage();
    t.SetFileName(path, 0);
    // Kept bottom row first, the order GL takes texture rows in.
    const size_t row = static_cast<size_t>(width) * 4;
    t.m_Rgba.resize(row * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(&t.m_Rgba[row * static_cast<size_t>(height - 1 - y)], &rgba[row * static_cast<size_t>(y)], row);
    t.m_Width = width;
    t.m_Height = height;
    m_Path = path;
    m_On = 1;
    return true;
}

bool CBackImage::MakeTexture()
{
    if (!m_Material) return false;
    CTexture& t = m_Material->m_Texture;
    if (t.m_Width <= 0 || t.m_Height <= 0 ||
        t.m_Rgba.size() < static_cast<size_t>(t.m_Width) * static_cast<size_t>(t.m_Height) * 4)
        return false;
    const int w = CTexture::PowerOfTwoSide(t.m_Width, kMaxTextureSide);
    const int h = CTexture::PowerOfTwoSide(t.m_Height, kMaxTextureSide);
    std::vector<BYTE> scaled;
    const BYTE* pixels = t.m_Rgba.data();
    // gluScaleImage reads with the unpack modes and writes with the pack modes, so both are set to
    // tightly packed rows. Each way out below must pop them again.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    if (w != t.m_Width || h != t.m_Height) {
        scaled.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        if (gluScaleImage(GL_RGBA, t.m_Width, t.m_Height, GL_UNSIGNED_BYTE, t.m_Rgba.data(), w, h, GL_UNSIGNED_BYTE,
                          scaled.data()) != 0) {
            glPopClientAttrib();
            return false;
        }
        pixels = scaled.data();
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.m_MagFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t.m_MinFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, t.m_WrapS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, t.m_WrapT);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glPopClientAttrib();
    m_Texture = name;
    // Left set, the flag would make Draw release and rebuild the texture every frame.
    t.m_Dirty = 0;
    return true;
}

void CBackImage::Draw()
{
    if (!m_On || !m_Material) return;
    CTexture& t = m_Material->m_Texture;
    if (m_Texture && t.m_Dirty) ReleaseGL();
    if (!m_Texture && !MakeTexture()) return;
    // The attribute stack covers the matrix mode but not the matrices, hence the separate pushes
    // below.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT | GL_LIGHTING_BIT | GL_TRANSFORM_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // With the test off GL writes no depth either, so the quad cannot hide the scene drawn after
    // it.
    glDisable(GL_DEPTH_TEST);
    const CMaterial& m = *m_Material;
    glMaterialfv(GL_FRONT, GL_AMBIENT, m.m_Ambient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, m.m_Diffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, m.m_Specular);
    glMaterialf(GL_FRONT, GL_SHININESS, m.m_Shininess);
    glMaterialfv(GL_FRONT, GL_EMISSION, m.m_Emission);
    // The picture keeps its own colours: the scene's lights (or their
    // absence) must not darken the background.
    glDisable(GL_LIGHTING);
    glColor3f(1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_Texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBegin(GL_QUADS);
    glTexCoord2d(0, 0);
    glVertex3d(0, 0, -0.1);
    glTexCoord2d(1, 0);
    glVertex3d(1, 0, -0.1);
    glTexCoord2d(1, 1);
    glVertex3d(1, 1, -0.1);
    glTexCoord2d(0, 1);
    glVertex3d(0, 1, -0.1);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
}

void CBackImage::ReleaseGL()
{
    if (m_Texture) {
        const GLuint name = m_Texture;
        glDeleteTextures(1, &name);
    }
    m_Texture = 0;
}

// No GL call here: in another context the same number could name a different texture.
void CBackImage::ForgetGL() { m_Texture = 0; }

// The OpenGL half of the texture record (materials/texture.h): textures are
// made in the view's current context the first time they are bound.
#include "materials/texture.h"
#include "platform/messages.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>

namespace {
// Sides of the full and the preview texture.
constexpr int kFullSide = 512;
// An upper bound, not a fixed side: ScaleToPow2 lowers it further when GL_MAX_TEXTURE_SIZE is
// smaller.
constexpr int kPreviewSide = 128;
// The first bind of the run applies that record's parameters; later binds
// leave the texture state as it is.
bool g_ParamsApplied = false;

// Takes the name by reference and leaves it at 0, which the bind methods read as "not built yet".
// The context that owns the texture must be current.
void DeleteName(unsigned& name)
{
    if (name) {
        const GLuint n = name;
        glDeleteTextures(1, &n);
    }
    name = 0;
}
}  // namespace

// Returns 0 with tightly packed RGB in m_Scaled, or 1 with m_Scaled empty. Width and height may
// already be set when a later step fails, so callers store them only after success.
int CTexture::ScaleToPow2(int limit, int& width, int& height)
{
    m_Scaled.clear();
    // gluScaleImage reads width * height * 3 bytes from the image, so a shorter buffer is refused
    // here. The sides are widened to size_t before multiplying so that large ones cannot overflow
    // int.
    if (m_Image.width <= 0 || m_Image.height <= 0 ||
        m_Image.rgb.size() < static_cast<size_t>(m_Image.width) * static_cast<size_t>(m_Image.height) * 3)
        return 1;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // maxSize stays 0 if the query yields nothing; the caller's limit then stands alone.
    if (maxSize > 0) limit = std::min(limit, static_cast<int>(maxSize));
    width = PowerOfTwoSide(m_Image.width, limit);
    height = PowerOfTwoSide(m_Image.height, limit);
    try {
        m_Scaled.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    } catch (const std::bad_alloc&) {
        ErrorBoxId(323);
        return 1;
    }
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // Rows carry no padding. At GL's default alignment of 4, a 101-pixel row of 303 bytes would be
    // taken as 304, and every following row would be read shifted.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    const GLint err = gluScaleImage(GL_RGB, m_Image.width, m_Image.height, GL_UNSIGNED_BYTE, m_Image.rgb.data(), width,
                                    height, GL_UNSIGNED_BYTE, m_Scaled.data());
    glPopClientAttrib();
    if (err != 0) {
        m_Scaled.clear();
        return 1;
    }
    return 0;
}

void CTexture::FreeGL()
{
    DeleteName(m_GLName);
    DeleteName(m_GLPreviewName);
}

// Returns 0 on success. The old name is deleted first, so a failure leaves m_GLName at 0 and the
// next Bind tries again.
int CTexture::MakeTexture()
{
    DeleteName(m_GLName);
    if (m_LoadFailed || LoadImage() != 0) return 1;
    int w = 0, h = 0;
    if (ScaleToPow2(kFullSide, w, h) != 0) return 1;
    m_Width = w;
    m_Height = h;
    // The alpha choice is baked into the pixels here, and only the exact value 1 turns it on.
    m_Rgba = MakeRGBA(m_Scaled.data(), w, h, m_BlackTransparent == 1);
    m_Scaled.clear();
    if (m_Rgba.empty()) return 1;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 4, w, h, GL_RGBA, GL_UNSIGNED_BYTE, m_Rgba.data());
    glPopClientAttrib();
    m_GLName = name;
    // The image itself is not needed any more: m_Rgba holds the pixels.
    m_Image = Image();
    return 0;
}

int CTexture::MakePreview()
{
    DeleteName(m_GLPreviewName);
    if (m_LoadFailed || LoadImage() != 0) return 1;
    int w = 0, h = 0;
    if (ScaleToPow2(kPreviewSide, w, h) != 0) return 1;
    m_PreviewWidth = w;
    m_PreviewHeight = h;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Only level 0 is uploaded below. GL's default minifying filter needs mipmaps and would leave
    // this texture incomplete, so one that does without them is set.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Three components mean no alpha, so black transparency has no effect on the preview.
    glTexImage2D(GL_TEXTURE_2D, 0, 3, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, m_Scaled.data());
    glPopClientAttrib();
    m_Scaled.clear();
    m_GLPreviewName = name;
    return 0;
}

// Because alpha is part of the uploaded pixels, a change means rebuilding the full texture. That
// happens at once, so a context must be current whenever a file name is set.
void CTexture::SetBlackTransparent(int value)
{
    m_BlackTransparent = value;
    if (!m_FileName.IsEmpty()) {
        MakeTexture();
    } else {
        m_Rgba.clear();
        m_Rgba.shrink_to_fit();
    }
}

void CTexture::ApplyParams()
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, m_WrapS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, m_WrapT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, m_MagFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m_MinFilter);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, m_EnvMode);
    struct Axis {
        int on;
        int mode;
        const double* plane;
        GLenum coord;
        GLenum cap;
    };
    for (const Axis& a : {Axis{m_GenS, m_GenModeS, m_PlaneS, GL_S, GL_TEXTURE_GEN_S},
                          Axis{m_GenT, m_GenModeT, m_PlaneT, GL_T, GL_TEXTURE_GEN_T}}) {
        if (!a.on) {
            glDisable(a.cap);
            continue;
        }
        glEnable(a.cap);
        glTexGeni(a.coord, GL_TEXTURE_GEN_MODE, a.mode);
        // The plane matters only to the two linear modes. GL transforms an eye plane by the
        // inverse of the model-view matrix current at this call, so that matrix must be in place
        // beforehand.
        if (a.mode == GL_OBJECT_LINEAR) glTexGendv(a.coord, GL_OBJECT_PLANE, a.plane);
        else if (a.mode == GL_EYE_LINEAR) glTexGendv(a.coord, GL_EYE_PLANE, a.plane);
    }
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, m_PerspectiveHint);
}

void CTexture::Bind()
{
    if (m_FileName.IsEmpty()) {
        glDisable(GL_TEXTURE_2D);
        return;
    }
    if (!g_ParamsApplied) {
        g_ParamsApplied = true;
        ApplyParams();
    }
    if (m_Dirty && m_GLName) {
        DeleteName(m_GLName);
        m_Rgba.clear();
    }
    // Cleared even if no texture existed, since the build below uses the present settings anyway.
    m_Dirty = 0;
    if (!m_GLName) MakeTexture();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_GLName);
}

void CTexture::BindPreview()
{
    if (m_FileName.IsEmpty()) {
        glDisable(GL_TEXTURE_2D);
        return;
    }
    if (m_PreviewDirty && m_GLPreviewName) DeleteName(m_GLPreviewName);
    m_PreviewDirty = 0;
    if (!m_GLPreviewName) MakePreview();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_GLPreviewName);
}

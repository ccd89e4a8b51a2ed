// OpenGL drawing of point lists, rendered offscreen through an EGL
// surfaceless context (Mesa's software rasteriser) into a framebuffer object
// and read back. Skipped when no such context can be made.
#include "curve_test_util.h"

#include "curves/pointlist/line2d.h"

#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <vector>

namespace {

// Used for the renderbuffer, the viewport and the projection alike, so one model unit stays
// exactly one pixel. A drawing test that changes it must keep its coordinates and probes inside
// the square.
constexpr int kSize = 64;

// Owns one EGL context and the framebuffer drawn into. The constructor returns at the first step
// that fails and leaves m_Ready false, so Ready() must be checked before anything else is called.
// A drawing is then Begin(), the GL calls, Read(), and At() on the copy that Read() returned.
class OffscreenGL {
public:
    OffscreenGL()
    {
        // The platform display call belongs to an EGL extension, so it has to be looked up at run
        // time; a null pointer leaves the object not ready.
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) return;
        m_Display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (m_Display == EGL_NO_DISPLAY || !eglInitialize(m_Display, nullptr, nullptr)) return;
        if (!eglBindAPI(EGL_OPENGL_API)) return;
        const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        // With no matching config the code still goes on with a null one. EGL accepts that only
        // where it supports contexts without a config; elsewhere the context creation fails and
        // the test is skipped.
        if (!eglChooseConfig(m_Display, configAttribs, &config, 1, &count) || count < 1) config = nullptr;
        m_Context = eglCreateContext(m_Display, config, EGL_NO_CONTEXT, nullptr);
        if (m_Context == EGL_NO_CONTEXT) return;
        // Made current without any surface, the context has no default framebuffer to draw into,
        // which is why a framebuffer object is built next.
        if (!eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_Context)) return;
        auto genFramebuffers =
            reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(eglGetProcAddress("glGenFramebuffers"));
        auto bindFramebuffer =
            reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(eglGetProcAddress("glBindFramebuffer"));
        auto genRenderbuffers =
            reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(eglGetProcAddress("glGenRenderbuffers"));
        auto bindRenderbuffer =
            reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(eglGetProcAddress("glBindRenderbuffer"));
        auto storage =
            reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(eglGetProcAddress("glRenderbufferStorage"));
        auto attach = reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(
            eglGetProcAddress("glFramebufferRenderbuffer"));
        auto status = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(
            eglGetProcAddress("glCheckFramebufferStatus"));
        if (!genFramebuffers || !bindFramebuffer || !genRenderbuffers || !bindRenderbuffer || !storage ||
            !attach || !status)
            return;
        GLuint fbo = 0, rb = 0;
        genFramebuffers(1, &fbo);
        // It stays bound from here on, so Begin(), the drawing code and Read() all work on it
        // without binding anything themselves.
        bindFramebuffer(GL_FRAMEBUFFER, fbo);
        genRenderbuffers(1, &rb);
        bindRenderbuffer(GL_RENDERBUFFER, rb);
        // Eight bits per channel let the test compare exact byte values. Colour is the sole
        // attachment, so there is no depth buffer to hide later drawing.
        storage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
        attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
        m_Ready = status(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    ~OffscreenGL()
    {
        // Guards the early returns of the constructor. The context is released before it is
        // destroyed, because EGL puts off destroying a context that is still current.
        if (m_Context != EGL_NO_CONTEXT) {
            eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(m_Display, m_Context);
        }
        // The display stays initialised: terminating it unloads the driver,
        // whose few start-up allocations the leak checker then cannot name.
    }
    bool Ready() const { return m_Ready; }

    // Pixel units: model (x, y) maps to pixel (x, y), black background.
    void Begin()
    {
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The near and far values make z from -1 to 1 visible; geometry outside that range is
        // clipped. Pixel centres lie at half units, such as (5.5, 10.5) for pixel (5, 10).
        glOrtho(0, kSize, 0, kSize, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    std::vector<unsigned char> Read()
    {
        glFinish();
        // A row takes 64 * 4 = 256 bytes, a multiple of GL's default pack alignment of 4, so the
        // rows follow each other without padding.
        std::vector<unsigned char> px(kSize * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }
    // Row 0 is the bottom row, as glReadPixels delivers it. Pixel (20, 10) starts at byte 4 * (10
    // * 64 + 20) = 2640. Nothing checks the range, and the pointer is valid only as long as px is.
    static const unsigned char* At(const std::vector<unsigned char>& px, int x, int y)
    {
        return px.data() + 4 * (y * kSize + x);
    }

private:
    EGLDisplay m_Display = EGL_NO_DISPLAY;
    EGLContext m_Context = EGL_NO_CONTEXT;
    bool m_Ready = false;
};

}  // namespace

TEST(LineGL, StripAndFilledOutline)
{
    OffscreenGL gl;
    if (!gl.Ready()) GTEST_SKIP() << "no EGL surfaceless OpenGL context";

    gl.Begin();
    // A horizontal strip along pixel row 10 in the default colour 0xFF4392
    // (red 0x92, green 0x43, blue 0xFF).
    CLine strip = MakeLine({{5.5, 10.5, 0}, {40.5, 10.5, 0}});
    strip.Draw3D(nullptr);
    auto px = gl.Read();
    const unsigned char* on = OffscreenGL::At(px, 20, 10);
    EXPECT_EQ(on[0], 0x92);
    EXPECT_EQ(on[1], 0x43);
    EXPECT_EQ(on[2], 0xFF);
    // Blue is the strip's full channel, so a stray pixel would show there. The first probe is ten
    // rows above the strip, the second beyond its end at x = 40.5.
    EXPECT_EQ(OffscreenGL::At(px, 20, 20)[2], 0);
    EXPECT_EQ(OffscreenGL::At(px, 50, 10)[2], 0);

    gl.Begin();
    // A filled square from (16, 16) to (48, 48) in pure green.
    CLine square(CPoint3d(16, 16, 0), 32, 32);
    square.DrawFilled(RGB(0, 255, 0));
    px = gl.Read();
    EXPECT_EQ(OffscreenGL::At(px, 32, 32)[1], 255);
    // This probe and the next lie on opposite sides of the diagonal from (16, 16) to (48, 48), so
    // filling just one of those two triangles would fail.
    EXPECT_EQ(OffscreenGL::At(px, 20, 44)[1], 255);
    EXPECT_EQ(OffscreenGL::At(px, 44, 20)[1], 255);
    EXPECT_EQ(OffscreenGL::At(px, 8, 8)[1], 0);
    EXPECT_EQ(OffscreenGL::At(px, 56, 32)[1], 0);

    gl.Begin();
    // The float polyline draws at z = -0.1, inside the depth range.
    CLine2D flat = [] {
        const double a[2] = {2.5, 30.5}, b[2] = {60.5, 30.5};
        return CLine2D(a, b);
    }();
    flat.m_Color = RGB(255, 0, 0);
    flat.Draw3D();
    px = gl.Read();
    EXPECT_EQ(OffscreenGL::At(px, 30, 30)[0], 255);
    // GL keeps an error until it is read, so one check at the end can also catch errors raised by
    // the earlier drawings.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

/*
 * Creates an OpenGL context without a window and gives it a framebuffer object to draw into, whose
 * pixels can be read back. Create goes from display to context to entry points to framebuffer,
 * each step needing the one before, and Destroy undoes whatever part was reached. The EGL display
 * and the table of framebuffer functions are shared by the whole process, while the context,
 * surface and renderbuffers belong to one object. Drawing and reading act on the context current
 * on the calling thread, so call MakeCurrent first when switching between objects.
 */
#include "view3d/core/offscreen_gl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

namespace {

// Framebuffer-object entry points, looked up once a context is current.
struct FboApi {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;

    // Create calls this after making its context current and refills the shared table each time. A
    // single null pointer fails the whole load, so code that runs after it need not check the
    // pointers one by one.
    bool Load()
    {
        auto get = [](const char* name) { return eglGetProcAddress(name); };
        genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(get("glGenFramebuffers"));
        deleteFramebuffers = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(get("glDeleteFramebuffers"));
        bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(get("glBindFramebuffer"));
        genRenderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(get("glGenRenderbuffers"));
        deleteRenderbuffers = reinterpret_cast<PFNGLDELETERENDERBUFFERSPROC>(get("glDeleteRenderbuffers"));
        bindRenderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(get("glBindRenderbuffer"));
        renderbufferStorage = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(get("glRenderbufferStorage"));
        framebufferRenderbuffer =
            reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(get("glFramebufferRenderbuffer"));
        checkFramebufferStatus = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(get("glCheckFramebufferStatus"));
        return genFramebuffers && deleteFramebuffers && bindFramebuffer && genRenderbuffers &&
               deleteRenderbuffers && bindRenderbuffer && renderbufferStorage && framebufferRenderbuffer &&
               checkFramebufferStatus;
    }
};
FboApi g_Fbo;

// Matches whole names in a space-separated list: a hit must start the list or follow a space, and
// end at a space or at the terminator. A plain substring search would also accept a longer name
// that merely begins with the one wanted. A null list counts as empty.
bool HasExtension(const char* list, const char* name)
{
    if (!list) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

// The EGL display is initialised once and shared by every offscreen context
// of the process. It is never terminated: terminating unloads Mesa's driver,
// which buys nothing for a process that may draw again and leaves the
// driver's own allocations without a module to name in leak reports.
EGLDisplay g_Display = EGL_NO_DISPLAY;

// The display is stored only after eglInitialize succeeds, so a failed attempt is tried afresh on
// the next call. The surfaceless platform comes first because it needs no window system; the
// default display is the fallback.
EGLDisplay AcquireDisplay(std::string& error)
{
    if (g_Display != EGL_NO_DISPLAY) return g_Display;
    EGLDisplay dpy = EGL_NO_DISPLAY;
    // Asking without a display returns the client extensions, which must be known before a display
    // is chosen. The result may be null, which HasExtension accepts.
    const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (HasExtension(clientExt, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    if (dpy == EGL_NO_DISPLAY) dpy = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (dpy == EGL_NO_DISPLAY) {
        error = "no EGL display (no surfaceless platform and no default display)";
        return EGL_NO_DISPLAY;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(dpy, &major, &minor)) {
        error = "eglInitialize failed (no OpenGL driver?)";
        return EGL_NO_DISPLAY;
    }
    g_Display = dpy;
    return dpy;
}

}  // namespace

COffscreenGL::~COffscreenGL() { Destroy(); }

// Any earlier context is dropped first, so the object can be reused. Failures after the display is
// obtained go through Destroy, which leaves m_Error alone, so the reason survives the cleanup.
bool COffscreenGL::Create(int width, int height)
{
    Destroy();
    m_Error.clear();
    if (width <= 0 || height <= 0) {
        m_Error = "offscreen size must be positive";
        return false;
    }
    EGLDisplay dpy = AcquireDisplay(m_Error);
    if (dpy == EGL_NO_DISPLAY) return false;
    m_Display = dpy;

    // The bound API decides what kind of context eglCreateContext makes. EGL starts out with
    // OpenGL ES, so this has to come before it.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        m_Error = "EGL cannot bind desktop OpenGL";
        Destroy();
        return false;
    }
    const char* ext = eglQueryString(dpy, EGL_EXTENSIONS);
    const bool surfaceless = HasExtension(ext, "EGL_KHR_surfaceless_context");
    const bool configless = HasExtension(ext, "EGL_KHR_no_config_context") || HasExtension(ext, "EGL_MESA_configless_context");

    EGLConfig config = nullptr;
    // A surface type of 0 asks for no particular surface support. Leaving the attribute out would
    // make EGL demand window support, which an offscreen driver may not offer.
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE,
                                    surfaceless ? 0 : EGL_PBUFFER_BIT, EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(dpy, configAttribs, &config, 1, &count) || count == 0) {
        config = nullptr;
        // Going on without a configuration needs both extensions: one to create the context
        // without it, the other because a pbuffer could not be created either.
        if (!configless || !surfaceless) {
            m_Error = "no EGL configuration for desktop OpenGL";
            Destroy();
            return false;
        }
    }

    // A compatibility profile keeps the fixed-function pipeline and GLU.
    const EGLint ctxAttribs[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                 EGL_NONE};
    EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, ctxAttribs);
    // The second attempt passes no attributes, for drivers that reject the profile request.
    if (ctx == EGL_NO_CONTEXT) ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, nullptr);
    if (ctx == EGL_NO_CONTEXT) {
        m_Error = "eglCreateContext failed for desktop OpenGL";
        Destroy();
        return false;
    }
    m_Context = ctx;
    if (!surfaceless) {
        // One pixel is enough: the surface only gives the context something to be current on, and
        // the drawing goes to the framebuffer object.
        const EGLint pb[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        EGLSurface s = eglCreatePbufferSurface(dpy, config, pb);
        if (s == EGL_NO_SURFACE) {
            m_Error = "no surfaceless contexts and no pbuffer surface";
            Destroy();
            return false;
        }
        m_Surface = s;
    }
    if (!MakeCurrent()) {
        m_Error = "eglMakeCurrent failed";
        Destroy();
        return false;
    }
    if (!g_Fbo.Load()) {
        m_Error = "the context has no framebuffer objects";
        Destroy();
        return false;
    }
    // MakeFramebuffer takes its size from these members, so they are set before the call.
    m_Width = width;
    m_Height = height;
    if (!MakeFramebuffer()) {
        Destroy();
        return false;
    }
    glViewport(0, 0, width, height);
    return true;
}

// Needs the context current and the function table loaded. On failure the names made so far stay
// in the members, where FreeFramebuffer finds them later.
bool COffscreenGL::MakeFramebuffer()
{
    g_Fbo.genFramebuffers(1, &m_Fbo);
    g_Fbo.bindFramebuffer(GL_FRAMEBUFFER, m_Fbo);
    g_Fbo.genRenderbuffers(1, &m_ColorRb);
    g_Fbo.bindRenderbuffer(GL_RENDERBUFFER, m_ColorRb);
    g_Fbo.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, m_Width, m_Height);
    g_Fbo.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_ColorRb);
    g_Fbo.genRenderbuffers(1, &m_DepthRb);
    g_Fbo.bindRenderbuffer(GL_RENDERBUFFER, m_DepthRb);
    // Depth and stencil share one packed renderbuffer, which is therefore attached at both points
    // below.
    g_Fbo.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, m_Width, m_Height);
    g_Fbo.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_DepthRb);
    g_Fbo.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_DepthRb);
    if (g_Fbo.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        m_Error = "the offscreen framebuffer is incomplete";
        return false;
    }
    // Draw and read buffers are part of the framebuffer object's own state, so they are set for
    // each new one.
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    return true;
}

// The context that owns these names must be current. Zeroing them afterwards makes a repeated call
// do nothing.
void COffscreenGL::FreeFramebuffer()
{
    if (m_Fbo) {
        g_Fbo.bindFramebuffer(GL_FRAMEBUFFER, 0);
        g_Fbo.deleteFramebuffers(1, &m_Fbo);
    }
    if (m_ColorRb) g_Fbo.deleteRenderbuffers(1, &m_ColorRb);
    if (m_DepthRb) g_Fbo.deleteRenderbuffers(1, &m_DepthRb);
    m_Fbo = m_ColorRb = m_DepthRb = 0;
}

bool COffscreenGL::Resize(int width, int height)
{
    // All checks come before anything is freed, so a refused size leaves the old framebuffer in
    // place.
    if (!IsValid() || width <= 0 || height <= 0 || !MakeCurrent()) return false;
    FreeFramebuffer();
    m_Width = width;
    m_Height = height;
    if (!MakeFramebuffer()) return false;
    glViewport(0, 0, width, height);
    return true;
}

// Copes with a partly built object, since each handle is tested before use. GL objects go while
// the context is still current; the context is then released before it is destroyed, because EGL
// puts off destroying a current one. The surface follows, and the shared display is only forgotten
// here, not terminated.
void COffscreenGL::Destroy()
{
    if (m_Context) {
        if (MakeCurrent()) FreeFramebuffer();
        eglMakeCurrent(static_cast<EGLDisplay>(m_Display), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(static_cast<EGLDisplay>(m_Display), static_cast<EGLContext>(m_Context));
        m_Context = nullptr;
    }
    if (m_Surface) {
        eglDestroySurface(static_cast<EGLDisplay>(m_Display), static_cast<EGLSurface>(m_Surface));
        m_Surface = nullptr;
    }
    m_Display = nullptr;
    m_Fbo = m_ColorRb = m_DepthRb = 0;
    m_Width = m_Height = 0;
}

bool COffscreenGL::MakeCurrent()
{
    if (!m_Context) return false;
    EGLSurface s = m_Surface ? static_cast<EGLSurface>(m_Surface) : EGL_NO_SURFACE;
    if (!eglMakeCurrent(static_cast<EGLDisplay>(m_Display), s, s, static_cast<EGLContext>(m_Context))) return false;
    // During Create m_Fbo is still 0, which keeps this call from using the function table before
    // it is loaded.
    if (m_Fbo) g_Fbo.bindFramebuffer(GL_FRAMEBUFFER, m_Fbo);
    return true;
}

void COffscreenGL::ReleaseCurrent()
{
    if (m_Display) eglMakeCurrent(static_cast<EGLDisplay>(m_Display), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

std::string COffscreenGL::Describe() const
{
    // glGetString gives null when no context is current; the question mark stands in, since
    // building a string from null is not allowed.
    auto str = [](GLenum e) {
        const GLubyte* s = glGetString(e);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return str(GL_VENDOR) + " | " + str(GL_RENDERER) + " | " + str(GL_VERSION);
}

// Rows count from the bottom, as in GL: in a buffer 100 pixels high the top row is y = 99.
bool COffscreenGL::ReadPixel(int x, int y, BYTE rgba[4])
{
    if (!IsValid() || x < 0 || y < 0 || x >= m_Width || y >= m_Height) return false;
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return glGetError() == GL_NO_ERROR;
}

std::vector<BYTE> COffscreenGL::ReadPixels()
{
    std::vector<BYTE> out;
    if (!IsValid()) return out;
    // Four bytes per pixel, bottom row first: 100 x 50 gives 20000 bytes, with pixel (x, y) at 4 *
    // (y * width + x). The cast comes first so that the product is computed in size_t rather than
    // int.
    out.resize(static_cast<size_t>(m_Width) * m_Height * 4);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_Width, m_Height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

// The first call builds a real 4 x 4 context and the answer is kept for the life of the process,
// together with the error text. The probe is destroyed at the end of its block, which leaves the
// calling thread with no current context if one had been created.
bool COffscreenGL::IsAvailable(std::string* why)
{
    static int state = -1;  // -1 not probed, 0 no, 1 yes
    static std::string reason;
    if (state < 0) {
        COffscreenGL probe;
        state = probe.Create(4, 4) ? 1 : 0;
        reason = probe.GetError();
    }
    if (why) *why = reason;
    return state == 1;
}

// COffscreenGL: an OpenGL context with no window, for tests and document
// thumbnails. It asks EGL for Mesa's surfaceless platform (no X server and
// no display needed) and a desktop OpenGL compatibility context, so the
// fixed-function GL 1.x pipeline and GLU work; the picture goes into a
// framebuffer object of the requested size (RGBA 8 bits, depth 24 and
// stencil 8) and is read back with glReadPixels.
//
// Use on one thread; Create makes the context current.
#pragma once

#include "platform/types.h"

#include <string>
#include <vector>

class COffscreenGL {
public:
    COffscreenGL() = default;
    ~COffscreenGL();
    COffscreenGL(const COffscreenGL&) = delete;
    COffscreenGL& operator=(const COffscreenGL&) = delete;

    // Makes the context and its framebuffer and leaves them current; false
    // with GetError() telling why (no EGL display, no driver, ...).
    bool Create(int width, int height);
    void Destroy();
    bool IsValid() const { return m_Context != nullptr; }
    bool MakeCurrent();
    void ReleaseCurrent();
    // A new framebuffer size; the context stays.
    bool Resize(int width, int height);
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    const std::string& GetError() const { return m_Error; }
    // "vendor | renderer | version" of the current context.
    std::string Describe() const;

    // RGBA of one pixel, x and y counted from the bottom-left corner.
    bool ReadPixel(int x, int y, BYTE rgba[4]);
    // The whole frame as RGBA rows, bottom row first.
    std::vector<BYTE> ReadPixels();

    // True when a context can be made on this machine; the reason is stored
    // when not. Probed once per process.
    static bool IsAvailable(std::string* why = nullptr);

private:
    bool MakeFramebuffer();
    void FreeFramebuffer();

    void* m_Display = nullptr;
    void* m_Context = nullptr;
    void* m_Surface = nullptr;
    unsigned m_Fbo = 0;
    unsigned m_ColorRb = 0;
    unsigned m_DepthRb = 0;
    int m_Width = 0;
    int m_Height = 0;
    std::string m_Error;
};

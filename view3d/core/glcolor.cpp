/*
 * Sets the current OpenGL colour from a COLORREF or a unit normal, or packs colours into integers
 * with red in the low byte. SetNormalColor and SetNormalColor3 both go through NormalColorValue,
 * so the back-face rule lives in one place.
 */
#include "view3d/core/glcolor.h"

#include <GL/gl.h>

int g_ShowBackFaces = 0;

void SetGLColor(COLORREF c)
{
    glColor3ub(static_cast<GLubyte>(c & 0xFF), static_cast<GLubyte>((c >> 8) & 0xFF),
               static_cast<GLubyte>((c >> 16) & 0xFF));
}

// x lands in the high byte and z in the low one: (0, 0, 1) gives 127, 127, 254, or 0x7F7FFE.
DWORD NormalColorValue(double x, double y, double z)
{
    if (g_ShowBackFaces == 1 && z < 0.0) return 255;
    // Components of a unit normal stay within 0..254; anything outside
    // [-1, 1] is clamped so that one channel cannot spill into the next.
    auto channel = [](double v) -> DWORD {
        const int c = static_cast<int>(127.0 * (v + 1.0));
        return static_cast<DWORD>(c < 0 ? 0 : (c > 255 ? 255 : c));
    };
    return (channel(x) << 16) | (channel(y) << 8) | channel(z);
}

void SetNormalColor(const double* n)
{
    const DWORD v = NormalColorValue(n[0], n[1], n[2]);
    glColor3ub(static_cast<GLubyte>(v & 0xFF), static_cast<GLubyte>((v >> 8) & 0xFF),
               static_cast<GLubyte>((v >> 16) & 0xFF));
}

void SetNormalColor3(float x, float y, float z)
{
    const double n[3] = {x, y, z};
    SetNormalColor(n);
}

COLORREF RGBToColorRef(int red, int green, int blue)
{
    return static_cast<COLORREF>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

// Runs opposite to NormalColorValue, so (0, 0, 1) gives 0x7F7F00; g_ShowBackFaces has no effect
// here.
COLORREF NormalToColorRef(const double* n)
{
    auto channel = [](double v) -> COLORREF {
        const int c = static_cast<int>(127.0 * (1.0 - v));
        return static_cast<COLORREF>(c < 0 ? 0 : (c > 255 ? 255 : c));
    };
    return (channel(n[0]) << 16) | (channel(n[1]) << 8) | channel(n[2]);
}

// OpenGL colour from a COLORREF (red in the low byte) and from a unit
// normal, and the matching COLORREF builders. Nearly every drawing routine
// uses them; the GL ones need a current context.
#pragma once

#include "platform/types.h"

// Program-wide back-face display option: when 1, normals facing away
// (z < 0) are coloured pure red by SetNormalColor and SetNormalColor3.
extern int g_ShowBackFaces;

// glColor3ub with red = c & 0xFF, green = (c >> 8) & 0xFF, blue = (c >> 16) & 0xFF.
void SetGLColor(COLORREF c);
// Colour of render mode 3 (coloured by normals): z + 1 drives red, y + 1
// green and x + 1 blue, 127 per unit, truncated toward zero.
void SetNormalColor(const double* n);
void SetNormalColor3(float x, float y, float z);
// red | green << 8 | blue << 16, each argument cut to its low byte.
COLORREF RGBToColorRef(int red, int green, int blue);
// (127 (1 - x)) << 16 | (127 (1 - y)) << 8 | 127 (1 - z), used as a COLORREF.
COLORREF NormalToColorRef(const double* n);

// The 24-bit value SetNormalColor hands to glColor3ub (low byte red),
// back-face rule included; exposed for callers that need the colour
// without a context.
DWORD NormalColorValue(double x, double y, double z);

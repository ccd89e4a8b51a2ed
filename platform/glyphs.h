// Bitmaps of the program's 8-bit characters in the desktop's stock font, for
// drawing text into OpenGL frames as bitmap display lists. The window half
// of the platform draws them; the caller turns them into GL lists, so this
// header needs neither the toolkit nor OpenGL.
#pragma once

#include "platform/types.h"

#include <vector>

// One character in the layout glBitmap takes: rows bottom first, each row
// padded to whole bytes, the leftmost pixel in the highest bit.
struct CGlyphBitmap {
    int width = 0;
    int height = 0;
    // Where the pen stands inside the bitmap, from its lower-left corner
    // (the baseline is yorig rows above the lowest row).
    float xorig = 0.0f;
    float yorig = 0.0f;
    // How far the pen moves right after the character.
    float advance = 0.0f;
    std::vector<BYTE> bits;

    int RowBytes() const { return (width + 7) / 8; }
    bool Pixel(int x, int row) const
    {
        return x >= 0 && x < width && row >= 0 && row < height &&
               (bits[static_cast<size_t>(row) * RowBytes() + x / 8] & (0x80 >> (x % 8))) != 0;
    }
};

// The 256 characters of the Windows-1251 byte range (byte i is glyphs[i]);
// control characters are empty and do not move the pen. False (and nothing
// in glyphs) when no window toolkit is running, so there is no font.
bool RasteriseCodePageGlyphs(std::vector<CGlyphBitmap>& glyphs);

// Pictures from files (PNG, JPEG, BMP, GIF and whatever else the toolkit
// reads), decoded by the window half's image classes. The model asks through
// these functions; until the window half installs its codec (a program
// without a window, a model test) every picture fails to decode.
#pragma once

#include "platform/types.h"

#include <cstddef>
#include <vector>

// Decoded pixels: four bytes a pixel (red, green, blue, alpha), rows from
// the top row down.
struct CImagePixels {
    int width = 0;
    int height = 0;
    std::vector<BYTE> rgba;
    bool IsEmpty() const { return width <= 0 || height <= 0; }
};

class CImageCodec {
public:
    virtual ~CImageCodec() = default;
    // A picture file; false (and out empty) when it cannot be read or
    // decoded.
    virtual bool DecodeFile(const char* path, CImagePixels& out) = 0;
    // A picture held in memory; format is a hint such as "BMP" (or null).
    virtual bool DecodeData(const BYTE* data, size_t size, const char* format, CImagePixels& out) = 0;
};

// The codec the window half installs (null: none).
void SetImageCodec(CImageCodec* codec);
CImageCodec* GetImageCodec();

bool DecodeImageFile(const char* path, CImagePixels& out);
bool DecodeImageData(const BYTE* data, size_t size, const char* format, CImagePixels& out);

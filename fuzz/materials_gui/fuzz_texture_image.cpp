// Feeds hostile pictures to the program's own image code the way textures
// and their previews reach it: a material's texture file read by
// CTexture::LoadImage through the installed picture codec, and the texture
// box's preview decoded from memory without a format hint. A picture that
// loads has a sensible size and exactly the pixels it claims; turning it into
// the ray tracer's copies touches every pixel and nothing past them.
#include "fuzz/temp_files.h"
#include "materials/texture.h"
#include "platform/image.h"
#include "platform/winapp.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

const char* const kNames[] = {"texture.bmp", "texture.png", "texture.jpg", "texture.gif",
                              "texture.dib", "texture.ppm", "texture",     "texture.xpm"};

// Pictures past this many pixels are only checked for their size.
constexpr long long kWalkPixels = 1 << 16;

void Exercise(CTexture& texture)
{
    const auto& image = texture.m_Image;
    Check(image.width > 0 && image.height > 0);
    const size_t pixels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    Check(image.rgb.size() == pixels * 3);
    const int side = CTexture::PowerOfTwoSide(image.width, 512);
    Check(side >= 1 && side <= 512 && (side & (side - 1)) == 0);
    if (static_cast<long long>(pixels) > kWalkPixels) return;
    for (bool black : {false, true}) {
        texture.m_Rgba = CTexture::MakeRGBA(image.rgb.data(), image.width, image.height, black);
        Check(texture.m_Rgba.size() == pixels * 4);
        texture.m_Width = image.width;
        texture.m_Height = image.height;
        std::vector<BYTE> out(pixels * 4 + 4, 0xA5);
        Check(texture.CopyBGRA(out.data()) == static_cast<int>(pixels * 4));
        Check(out[pixels * 4] == 0xA5);
        for (size_t i = 0; i < pixels; ++i)
            Check(out[4 * i] == image.rgb[3 * i + 2] && out[4 * i + 1] == image.rgb[3 * i + 1] &&
                  out[4 * i + 2] == image.rgb[3 * i]);
        texture.MakeMask(out.data());
        texture.ModulateInto(0.5, 1.0, 2.0, out.data());
        Check(out[pixels * 4] == 0xA5);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool installed = [] {
        AfxInstallImageCodec();
        return true;
    }();
    (void)installed;
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    if (mode & 1) {
        // The preview: bytes of a file, decoded from memory.
        CImagePixels pixels;
        if (DecodeImageData(data, size, nullptr, pixels)) {
            Check(!pixels.IsEmpty());
            Check(pixels.rgba.size() == static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height) * 4);
        } else {
            Check(pixels.IsEmpty());
        }
        return 0;
    }
    const char* name = kNames[(mode >> 1) % (sizeof kNames / sizeof kNames[0])];
    CTexture texture;
    texture.SetFileName(fuzz_files::Write(name, data, size).c_str(), 0);
    if (texture.LoadImage() == 0) {
        Check(!texture.LoadFailed());
        Exercise(texture);
    } else {
        Check(texture.LoadFailed() && texture.m_Image.rgb.empty());
    }
    return 0;
}

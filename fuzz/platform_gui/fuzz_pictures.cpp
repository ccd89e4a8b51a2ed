// Feeds hostile bytes to the toolkit picture loading the program uses: the
// Open dialog's preview and the in-memory BMP (LoadBmpData) and the 3D
// view's background picture (LoadFile under the name the user chose, then
// LoadBmpData for a ".dib"). The first byte picks the way in and the file
// name's extension. A picture that loads has a sensible size and answers
// for every pixel; one that does not load leaves the bitmap empty.
#include "fuzz/temp_files.h"
#include "platform/wnd.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

const char* const kNames[] = {"picture.bmp", "picture.dib", "picture.png", "picture.jpg",
                              "picture.gif", "picture.ico", "picture.xpm", "picture"};

void Exercise(const CBitmap& bitmap)
{
    const CSize size = bitmap.GetSize();
    Check(size.cx > 0 && size.cy > 0);
    // What the background picture does with it: every pixel read once,
    // when that stays quick.
    if (static_cast<long long>(size.cx) * size.cy <= 1 << 16)
        for (int y = 0; y < size.cy; ++y)
            for (int x = 0; x < size.cx; ++x) bitmap.GetPixel(x, y);
    bitmap.GetPixel(size.cx - 1, size.cy - 1);
    Check(bitmap.GetPixel(-1, 0) == 0 && bitmap.GetPixel(size.cx, 0) == 0 && bitmap.GetPixel(0, size.cy) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    CBitmap bitmap;
    bool loaded;
    if (mode & 1) {
        loaded = bitmap.LoadBmpData(data, size);
    } else {
        const char* name = kNames[(mode >> 1) % (sizeof kNames / sizeof kNames[0])];
        loaded = bitmap.LoadFile(fuzz_files::Write(name, data, size).c_str());
    }
    Check(loaded == !bitmap.IsNull());
    if (loaded) Exercise(bitmap);
    return 0;
}

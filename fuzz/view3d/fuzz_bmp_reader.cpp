// Reads hostile bytes as a BMP file into a raster image and, when they are
// accepted, runs what reads the image: every pixel's colour, the pixel
// addresses, the file written back (which must read again to the same
// bytes) and the record inside an archive. Nothing may crash, leak or read
// outside the blocks the reader allocated.
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "view3d/core/dib.h"

#include <cstdint>
#include <cstdlib>

namespace {

class QuietSink : public CMessageSink {
public:
    int ShowMessage(const char*, const char*, UINT) override { return IDOK; }
    void ShowStatus(const char*) override {}
};

void Check(bool ok)
{
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietSink sink;
    static bool ready = [] {
        SetMessageSink(&sink);
        return true;
    }();
    (void)ready;
    CMemFile file(data, static_cast<UINT>(size));
    CDib dib;
    if (!dib.ReadBmp(file)) {
        Check(dib.IsEmpty());
        return 0;
    }
    // Keep each input quick.
    const long long pixels = static_cast<long long>(dib.Width()) * dib.Height();
    if (pixels <= 4096) {
        COLORREF c = 0;
        for (int y = 0; y < dib.Height(); ++y)
            for (int x = 0; x < dib.Width(); ++x) {
                Check(dib.GetPixelColor(x, y, c));
                Check(dib.GetPixelAddress(x, y) != nullptr);
            }
    }
    const std::vector<BYTE> written = dib.BmpBytes();
    CMemFile again(written.data(), static_cast<UINT>(written.size()));
    CDib back;
    Check(back.ReadBmp(again) == 1);
    Check(back.BmpBytes() == written);

    CMemFile stored;
    {
        CArchive ar(&stored, CArchive::store);
        dib.Serialize(ar);
        ar.Close();
    }
    const std::vector<BYTE> record = stored.Data();
    CMemFile loaded(record.data(), static_cast<UINT>(record.size()));
    CDib fromRecord;
    try {
        CArchive ar(&loaded, CArchive::load);
        fromRecord.Serialize(ar);
        ar.Close();
    } catch (CException&) {
        std::abort();
    }
    Check(fromRecord.BmpBytes() == written);
    return 0;
}

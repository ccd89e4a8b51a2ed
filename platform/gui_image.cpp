// The window half's picture codec: the toolkit's image readers.
#include "platform/image.h"
#include "platform/winapp.h"
#include "platform/qt_internal.h"

#include "platform/atomic_file.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Pictures come from anyone: the toolkit refuses those whose pixels would
// take more than this (in MB) before it allocates them.
constexpr int kAllocationLimitMB = 512;
// The decoded picture is copied a few times on its way (to four bytes a
// pixel, into the caller's pixels, into a texture), so a picture of a few
// bytes that claims a huge size would take gigabytes although each single
// allocation stays under the toolkit's limit. No picture the program shows
// needs more pixels than this (8192 x 8192).
constexpr long long kMaxPixels = 64LL << 20;

// A picture's head may claim any size, and the toolkit makes the whole
// picture before it finds the data short, so a file of a hundred bytes would
// cost as much as a photograph. No format packs more pixels into a byte than
// a one-bit picture of one colour deflated (eight pixels a bit, about a
// thousand to one), so a picture may claim at most this many pixels a byte
// of its file, and this many in any case.
constexpr long long kPixelsPerByte = 16384;
constexpr long long kPixelsOfAnyFile = 1LL << 20;

// What the formats that pack less can describe, a byte of the file: an
// uncompressed or run-length bitmap at most 8 and about 128 (a run of 255
// in two bytes), a portable bitmap 8, a listed pixmap less than one (a
// character a pixel), a JPEG about 256 (an 8 x 8 block in two bits), a GIF
// about 1400 (its codes grow by one pixel each). Each is given room to
// spare; others (PNG, icons holding one) keep the deflate bound above. A
// run-length bitmap that skips most of its pixels (its "delta" and "end"
// codes leave them unset) is taken for a damaged one.
long long PixelsPerByte(const QByteArray& named)
{
    // A reader told its format gives it back as it was told ("BMP").
    const QByteArray format = named.toLower();
    if (format == "bmp" || format == "dib") return 256;
    if (format == "pbm" || format == "pgm" || format == "ppm" || format == "xbm") return 16;
    if (format == "xpm") return 4;
    if (format == "jpeg" || format == "jpg") return 1024;
    if (format == "gif") return 4096;
    return kPixelsPerByte;
}

bool TooLarge(const QSize& size, long long fileBytes, long long perByte = kPixelsPerByte)
{
    // A bitmap stored top down gives its height as a negative number, and
    // the toolkit passes that on: the size is then "not valid" but the
    // picture is read all the same.
    const long long width = std::llabs(static_cast<long long>(size.width()));
    const long long height = std::llabs(static_cast<long long>(size.height()));
    const long long pixels = width * height;
    const long long described = std::max(kPixelsOfAnyFile, std::min(fileBytes, kMaxPixels) * kPixelsPerByte);
    return pixels > kMaxPixels || pixels > described || pixels > std::min(fileBytes, kMaxPixels) * perByte;
}

bool TooLarge(const QSize& size) { return TooLarge(size, kMaxPixels); }

// The toolkit's allocation limit for a file of this many bytes: readers that
// give no size before decoding stop at it.
int AllocationLimitMB(long long fileBytes)
{
    const long long described = std::max(kPixelsOfAnyFile, std::min(fileBytes, kMaxPixels) * kPixelsPerByte);
    return static_cast<int>(std::clamp<long long>((std::min(described, kMaxPixels) * 4 >> 20) + 1, 8, kAllocationLimitMB));
}

bool Convert(const QImage& image, CImagePixels& out)
{
    out = CImagePixels();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0 || TooLarge(image.size())) return false;
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull()) return false;
    out.width = rgba.width();
    out.height = rgba.height();
    const size_t row = static_cast<size_t>(out.width) * 4;
    out.rgba.resize(row * static_cast<size_t>(out.height));
    for (int y = 0; y < out.height; ++y)
        std::memcpy(out.rgba.data() + row * static_cast<size_t>(y), rgba.constScanLine(y), row);
    return true;
}

class ToolkitCodec : public CImageCodec {
public:
    bool DecodeFile(const char* path, CImagePixels& out) override
    {
        const long long bytes = QFileInfo(QString::fromUtf8(path)).size();
        QImageReader reader(QString::fromUtf8(path));
        // The content decides, not the name: a ".dib" is a BMP, and a
        // picture under the wrong extension still reads.
        reader.setDecideFormatFromContent(true);
        QImage image;
        return vexo_qt::ReadBoundedImage(reader, bytes, image) && Convert(image, out);
    }
    bool DecodeData(const BYTE* data, size_t size, const char* format, CImagePixels& out) override
    {
        if (size > static_cast<size_t>(std::numeric_limits<int>::max())) return false;
        QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, format);
        QImage image;
        return vexo_qt::ReadBoundedImage(reader, static_cast<long long>(size), image) && Convert(image, out);
    }
};

}  // namespace

bool vexo_qt::ReadBoundedImage(QImageReader& reader, long long fileBytes, QImage& out)
{
    out = QImage();
    QImageReader::setAllocationLimit(AllocationLimitMB(fileBytes));
    if (TooLarge(reader.size(), fileBytes, PixelsPerByte(reader.format()))) return false;
    return reader.read(&out);
}

void AfxInstallImageCodec()
{
    static ToolkitCodec codec;
    SetImageCodec(&codec);
}

bool vexo_qt::SaveImageAtomically(const QImage& image, const char* path, std::string* error)
{
    QByteArray format = QFileInfo(vexo_qt::Q(path)).suffix().toLower().toLatin1();
    if (format == "jpg") format = "jpeg";
    if (!QImageWriter::supportedImageFormats().contains(format)) format = "png";
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, format.constData())) {
        if (error) *error = std::string("cannot encode the picture as ") + format.constData();
        return false;
    }
    return WriteFileAtomically(path ? path : "", bytes.constData(), static_cast<size_t>(bytes.size()), error);
}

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

bool TooLarge(const QSize& size)
{
    // A bitmap stored top down gives its height as a negative number, and
    // the toolkit passes that on: the size is then "not valid" but the
    // picture is read all the same.
    const long long width = std::llabs(static_cast<long long>(size.width()));
    const long long height = std::llabs(static_cast<long long>(size.height()));
    return width * height > kMaxPixels;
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
        QImageReader::setAllocationLimit(kAllocationLimitMB);
        QImageReader reader(QString::fromUtf8(path));
        // The content decides, not the name: a ".dib" is a BMP, and a
        // picture under the wrong extension still reads.
        reader.setDecideFormatFromContent(true);
        if (TooLarge(reader.size())) return false;
        QImage image;
        if (!reader.read(&image)) return false;
        return Convert(image, out);
    }
    bool DecodeData(const BYTE* data, size_t size, const char* format, CImagePixels& out) override
    {
        if (size > static_cast<size_t>(std::numeric_limits<int>::max())) return false;
        QImageReader::setAllocationLimit(kAllocationLimitMB);
        QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, format);
        if (TooLarge(reader.size())) return false;
        QImage image;
        if (!reader.read(&image)) return false;
        return Convert(image, out);
    }
};

}  // namespace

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

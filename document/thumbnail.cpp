/*
 * Builds, writes and reads a small picture kept as a packed DIB in one byte vector, with its size
 * and depth held beside it. Filling makes the pixel rows and hands them to the step that puts a
 * 40-byte header in front. Writing adds the 14-byte file header; reading takes the whole record by
 * its stated length first and then checks the inner headers, so damage there drops the picture
 * without losing the stream position.
 */
#include "document/thumbnail.h"

#include "platform/archive.h"

#include <cstring>

IMPLEMENT_DYNCREATE(CTNBitmap, CObject)

namespace {
constexpr WORD kBmType = 0x4D42;  // "BM"
constexpr DWORD kFileHeader = 14;
constexpr DWORD kInfoHeader = 40;
constexpr DWORD kCoreHeader = 12;

// The fields are put together byte by byte, low byte first, so neither the host's byte order nor
// the alignment of p matters.
DWORD Get32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }
WORD Get16(const BYTE* p) { return WORD(p[0] | p[1] << 8); }
void Put32(BYTE* p, DWORD v)
{
    for (int i = 0; i < 4; ++i) p[i] = BYTE(v >> (8 * i));
}
void Put16(BYTE* p, WORD v)
{
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
}

[[noreturn]] void Bad(const char* why) { throw CArchiveException(CArchiveException::genericException, why); }
}  // namespace

DWORD CTNBitmap::RowBytes(int width, int bitsPerPixel)
{
    // Rows are rounded up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32
    // = 4 words, 16 bytes. The 64-bit arithmetic keeps the bit count from overflowing.
    return static_cast<DWORD>(((static_cast<ULONGLONG>(bitsPerPixel) * static_cast<ULONGLONG>(width) + 31) / 32) * 4);
}

DWORD CTNBitmap::GetColorCount(DWORD usedColors, int bitsPerPixel)
{
    if (usedColors != 0) return usedColors;
    switch (bitsPerPixel) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

void CTNBitmap::SetPicture(int width, int height, std::vector<BYTE> pixels)
{
    m_Width = width;
    m_Height = height;
    m_BitsPerPixel = 24;
    const DWORD image = RowBytes(width, 24) * static_cast<DWORD>(height);
    // Forces the buffer to the size the header will state: missing bytes become 0 and surplus ones
    // are cut off.
    pixels.resize(image, 0);
    m_Dib.assign(kInfoHeader, 0);
    BYTE* h = m_Dib.data();
    Put32(h, kInfoHeader);
    Put32(h + 4, static_cast<DWORD>(width));
    // A positive height marks the rows as bottom-up.
    Put32(h + 8, static_cast<DWORD>(height));
    Put16(h + 12, 1);
    Put16(h + 14, 24);
    Put32(h + 16, 0);
    Put32(h + 20, image);
    m_Dib.insert(m_Dib.end(), pixels.begin(), pixels.end());
}

void CTNBitmap::Fill(int width, int height, COLORREF color)
{
    const DWORD row = RowBytes(width, 24);
    std::vector<BYTE> pixels(static_cast<size_t>(row) * static_cast<size_t>(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            BYTE* p = pixels.data() + static_cast<size_t>(y) * row + static_cast<size_t>(x) * 3;
            p[0] = GetBValue(color);
            p[1] = GetGValue(color);
            p[2] = GetRValue(color);
        }
    SetPicture(width, height, std::move(pixels));
}

void CTNBitmap::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // An empty or dropped picture is stored as a white one. This also ensures that the
        // used-colour field at offset 32, read next, exists.
        if (m_Dib.size() < kInfoHeader) Fill(180, 150, RGB(255, 255, 255));
        const DWORD colors = GetColorCount(Get32(m_Dib.data() + 32), m_BitsPerPixel) * 4;
        BYTE header[kFileHeader] = {};
        Put16(header, kBmType);
        // For the default 180 x 150 picture a row is 540 bytes and the image 81000, so the DIB has
        // 81040 bytes and the size field holds 81054.
        Put32(header + 2, kFileHeader + static_cast<DWORD>(m_Dib.size()));
        Put32(header + 10, kFileHeader + kInfoHeader + colors);
        ar.Write(header, kFileHeader);
        ar.Write(m_Dib.data(), static_cast<UINT>(m_Dib.size()));
        return;
    }
    m_DropReason = nullptr;
    BYTE header[kFileHeader];
    ar.EnsureRead(header, kFileHeader);
    if (Get16(header) != kBmType) Bad("thumbnail is not a BMP record");
    const DWORD fileSize = Get32(header + 2);
    const DWORD pixelOffset = Get32(header + 10);
    // Keeps the subtraction below from wrapping and leaves at least 12 bytes, enough for the
    // fields of the short header.
    if (fileSize < kFileHeader + kCoreHeader) Bad("thumbnail size too small");
    const DWORD length = fileSize - kFileHeader;
    // The length comes from the record itself, so it is checked before a buffer of that size is
    // allocated.
    ar.CheckAvailable(length);
    std::vector<BYTE> dib(length);
    ar.EnsureRead(dib.data(), length);

    // The record has been read whole by its own length, so the stream goes
    // on right after it whatever its headers say: from here on damage costs
    // only the picture. Every size the headers give must lie within the record.
    const DWORD headerSize = Get32(dib.data());
    if (headerSize != kCoreHeader && headerSize < kInfoHeader) return DropPicture("thumbnail header size");
    // After this test the long header's fields, up to offset 35, are known to lie inside the
    // buffer.
    if (headerSize > length) return DropPicture("thumbnail header beyond the record");
    long long width = 0, height = 0;
    int bits = 0;
    DWORD compression = 0, imageSize = 0, used = 0, entry = 4;
    // The 12-byte header has 16-bit sizes and 3-byte colour entries; the longer ones have 32-bit
    // sizes and 4-byte entries.
    if (headerSize == kCoreHeader) {
        width = Get16(dib.data() + 4);
        height = static_cast<short>(Get16(dib.data() + 6));
        bits = Get16(dib.data() + 10);
        entry = 3;
    } else {
        width = static_cast<LONG>(Get32(dib.data() + 4));
        height = static_cast<LONG>(Get32(dib.data() + 8));
        bits = Get16(dib.data() + 14);
        compression = Get32(dib.data() + 16);
        imageSize = Get32(dib.data() + 20);
        used = Get32(dib.data() + 32);
    }
    if (width <= 0 || height == 0) return DropPicture("thumbnail dimensions");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return DropPicture("thumbnail depth");
    // A negative height means rows stored top-down. It is held in 64 bits, so negating the
    // smallest 32-bit value does not overflow.
    const ULONGLONG absHeight = static_cast<ULONGLONG>(height < 0 ? -height : height);
    const ULONGLONG colors = GetColorCount(used, bits);
    const ULONGLONG table = colors * entry;
    const ULONGLONG pixelsStart = static_cast<ULONGLONG>(headerSize) + table;
    if (pixelsStart > length) return DropPicture("thumbnail colour table beyond the record");
    ULONGLONG image = 0;
    // The size of run-length data does not follow from the dimensions, so the header's own image
    // size is used.
    if (compression == 1 || compression == 2) {
        image = imageSize;
    } else if (compression == 0 || compression == 3) {
        // The clamp keeps the row size within a DWORD: 0x7FFFFFF pixels at 32 bits give 536870908
        // bytes. The product with the height is 64-bit.
        image = static_cast<ULONGLONG>(RowBytes(static_cast<int>(width > 0x7FFFFFF ? 0x7FFFFFF : width), bits)) * absHeight;
    } else {
        return DropPicture("thumbnail compression");
    }
    if (pixelsStart + image > length) return DropPicture("thumbnail pixels beyond the record");
    // The offset counts from the start of the file header, hence the added 14 bytes; 0 is accepted
    // as not stated.
    if (pixelOffset != 0 && (pixelOffset < kFileHeader + headerSize || pixelOffset > fileSize))
        return DropPicture("thumbnail pixel offset");
    m_Dib = std::move(dib);
    m_Width = static_cast<int>(width);
    m_Height = static_cast<int>(height);
    m_BitsPerPixel = bits;
}

void CTNBitmap::DropPicture(const char* why)
{
    m_DropReason = why;
    m_Dib.clear();
    m_Width = m_Height = m_BitsPerPixel = 0;
}

// CTNBitmap: the small picture that opens every "*.wrk" file, stored in the
// archive as a complete BMP file (file header, information header, colour
// table, pixel rows) so that the Open dialog can show it without loading the
// document. Reading treats the record as hostile: every size and count in
// its headers is checked against the record's own length. The file header's
// type and size are what the stream needs to go on after the record; only
// damage there fails the read, damage further in drops the picture.
#pragma once

#include "platform/object.h"
#include "platform/types.h"

#include <vector>

class CTNBitmap : public CObject {
    DECLARE_DYNCREATE(CTNBitmap)
public:
    CTNBitmap() = default;

    // A 24-bit picture of the given size; pixels are bottom-up rows of
    // blue, green, red, each row padded to a multiple of 4 bytes. Without
    // pixels the picture is filled with one colour.
    void SetPicture(int width, int height, std::vector<BYTE> pixels);
    void Fill(int width, int height, COLORREF color);

    void Serialize(CArchive& ar) override;

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetBitsPerPixel() const { return m_BitsPerPixel; }
    // The packed DIB (information header, colour table, pixels) as read or
    // as it will be written.
    const std::vector<BYTE>& GetDib() const { return m_Dib; }
    // The last load found the record's headers damaged and kept no picture
    // (the record was still read whole, by the length its file header gives);
    // DropReason names the check that failed, null when the picture was kept.
    bool WasDropped() const { return m_DropReason != nullptr; }
    const char* DropReason() const { return m_DropReason; }

    // Row size in bytes of a DIB row.
    static DWORD RowBytes(int width, int bitsPerPixel);
    // Colours in the table: the used-colour count when not 0, else 2, 16 or
    // 256 for 1, 4 or 8 bits per pixel and 0 for any other depth.
    static DWORD GetColorCount(DWORD usedColors, int bitsPerPixel);

private:
    // Forgets the picture of a record whose headers are damaged.
    void DropPicture(const char* why);

    std::vector<BYTE> m_Dib;
    int m_Width = 0;
    int m_Height = 0;
    int m_BitsPerPixel = 0;
    const char* m_DropReason = nullptr;
};

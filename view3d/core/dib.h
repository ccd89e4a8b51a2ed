// CDib: the raster image figure (type 28): a device-independent bitmap read
// from a BMP file and placed in the model as an axis-parallel rectangle, for
// example a scanned plan to trace over. The document keeps the whole BMP
// inside the figure's record; the 3D view draws it as a textured quad with a
// frame, decoded from those held bytes by the toolkit.
#pragma once

#include "document/figure.h"

#include <vector>

class CFile;

class CDib : public CFigure {
    DECLARE_SERIAL(CDib)
public:
    static constexpr COLORREF kDefaultColor = 0x4393;
    // Largest texture side of an image.
    static constexpr int kTextureLimit = 1024;
    // One entry of the palette built from the colour table.
    struct PaletteEntry {
        BYTE red = 0, green = 0, blue = 0, flags = 0;
    };

    CDib();
    ~CDib() override;

    void Serialize(CArchive& ar) override;
    CFigure* Clone(BOOL keepId) override;
    void Draw3D(CView3d* view) override;
    int CopyFrom(const CFigure* src) override;
    void GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    void GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z) override;
    double DistanceXY(const CPoint3d& p) override;
    double DistanceInView(const CPoint3d& p, CView3d* view) override;
    void GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box) override;
    BOOL IntersectsBox(const CPoint3d& a, const CPoint3d& b) override;
    BOOL IsInsideRect(const CPoint3d& a, const CPoint3d& b, CView3d* view) override;
    void Move(const CPoint3d& dir, double t) override;
    void MoveTo(const CPoint3d& from, const CPoint3d& to) override;
    void Scale(const CPoint3d& c, double kx, double ky, double kz) override;
    double PickPoint(const CPoint3d& p, CSelectPrim* prim) override;
    double PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim) override;
    int GetPoint(const CSelectPrim* prim, CPoint3d& out) override;
    BOOL IsEmpty() override { return m_Bits.empty(); }
    int MoveKnot(const CSelectPrim* prim, const CPoint3d& p, CView3d* view) override;

    // Reads a BMP file image from the file's current position: 1 read, 0
    // refused (a message was shown and the image is empty). Every offset,
    // size and count of the headers is checked against the file before
    // anything is allocated.
    int ReadBmp(CFile& file);
    // Writes the image as a complete BMP file: 1 written, 0 failed ("write
    // error").
    int WriteBmp(CFile& file);
    // The image as the bytes of a BMP file (empty without an image).
    std::vector<BYTE> BmpBytes() const;
    int CreatePalette();
    // Corners 0 bottom-left, 1 bottom-right, 2 top-right, 3 top-left.
    void GetCorners(CPoint3d corners[4]) const;
    // The first byte of pixel (x, y) (row 0 is the bottom row); null outside
    // the image or without bits.
    BYTE* GetPixelAddress(int x, int y);
    // The true colour of pixel (x, y) at any of the depths read (through the
    // colour table below 16 bits); false outside the image.
    bool GetPixelColor(int x, int y, COLORREF& colour) const;
    // Every pixel becomes a point of its colour at (x, y, 0) in the document
    // (row 0 is the bottom row); the number of points made.
    int ConvertToPoints(CVexoDoc* doc);
    // Releases the image (header, bits, palette, texture pixels).
    void Free();

    // The texture: the held BMP decoded by the toolkit and scaled to
    // power-of-two sides; 0 made, 1 not (the image shows its frame only).
    int CreateTexture();
    int ScaleImageForTexture(int limit);
    // Forgets the GL texture (its context is gone); made again when drawn.
    void ForgetTexture() { m_Texture = 0; }

    int Width() const;       // biWidth (0 without an image)
    int Height() const;      // biHeight
    int BitCount() const;    // biBitCount

    std::vector<BYTE> m_Header;  // BITMAPINFOHEADER (40 bytes) and the colour table
    std::vector<BYTE> m_Bits;    // pixel rows, bottom row first, rows padded to 4 bytes
    DWORD m_BitsSize = 0;
    DWORD m_ColorCount = 0;
    std::vector<PaletteEntry> m_Palette;
    CPoint3d m_Position{0.0, 0.0, -0.001};  // top-left corner
    double m_Width = 100.0;
    double m_Height = 100.0;
    unsigned m_Texture = 0;
    CString m_FileName;
    // Texture work data: the decoded image (RGB, bottom row first), its
    // scaled copy and the texture's sides.
    std::vector<BYTE> m_TextureImage;
    int m_ImageWidth = 0;
    int m_ImageHeight = 0;
    std::vector<BYTE> m_Scaled;
    int m_TextureWidth = 0;
    int m_TextureHeight = 0;
    BYTE m_TextureFailed = 0;

    // Where a BMP is read from (a file at its position, an archive).
    class Source;

private:
    int ReadBmpFrom(Source& in);
    void SetColorCount(int bitCount);
    void SetSizes();
    DWORD HeaderDword(int offset) const;
    void CopyImage(const CDib& other);
};

// The raster image command's road after its file dialog: the BMP file is
// read into a new image, which is added to the document with the file's
// path as its file name, moved by 1 along -Z and shown. Null (and nothing
// added) when the file cannot be opened or read; the reason was shown.
CDib* AddRasterImage(CVexoDoc* doc, const char* path);

// The raster image figure added last to the document's own list; null when
// it holds none.
CDib* GetLastDib(CVexoDoc* doc);

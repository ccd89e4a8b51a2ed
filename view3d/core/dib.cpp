/*
 * Keeps a BMP picture as a flat rectangular figure in a drawing: it reads, writes, copies, edits,
 * picks and draws it. One parser, ReadBmpFrom, serves both files and archives through a small
 * byte-source interface, and BmpBytes rebuilds a complete BMP from the held header and pixels for
 * saving and for texture decoding. Pixel dimensions come from the header, while m_Width and
 * m_Height are the drawn size, which scaling and knot moves change without touching pixels.
 * Picking, boxes and drawing all take their geometry from GetCorners, whose corner order is also
 * the knot numbering. The texture is made at the first draw that needs it, since that requires a
 * current OpenGL context, and Free forgets it whenever the image is replaced.
 */
#include "view3d/core/dib.h"

#include "curves/figures/apoint3d.h"
#include "curves/pointlist/lineenv.h"
#include "document/vexodoc.h"
#include "materials/texture.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/image.h"
#include "platform/messages.h"
#include "view3d/core/glcolor.h"
#include "view3d/core/render.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

IMPLEMENT_SERIAL(CDib, CFigure, VERSIONABLE_SCHEMA | 1)

namespace {

constexpr WORD kBmpSignature = 0x4D42;  // "BM"
constexpr DWORD kFileHeaderSize = 14;
constexpr DWORD kInfoHeaderSize = 40;

// BMP numbers are stored low byte first. The top byte is widened to DWORD before its shift,
// because a value of 128 or more would otherwise reach the sign bit of an int.
DWORD Dword(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }
WORD Word(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
void PutDword(BYTE* p, DWORD v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

// Bytes of one pixel row, padded to 4 bytes.
ULONGLONG RowBytes(int bitCount, int width)
{
    // Computed in 64 bits so that a large width cannot wrap. For 24 bits and width 3: (72 + 31) /
    // 32 = 3 words, so 12 bytes for 9 bytes of colour.
    return 4 * ((static_cast<ULONGLONG>(bitCount) * static_cast<ULONGLONG>(width) + 31) / 32);
}

void ShowRefusal(const char* text) { AfxMessageBox(text, MB_OK); }

}  // namespace

// Where a BMP is read from: a file at its position or an archive's stream.
class CDib::Source {
public:
    virtual ~Source() = default;
    virtual UINT Read(void* buffer, UINT count) = 0;
    // Bytes still to be read; ReadBmpFrom compares the lengths stated in a header with this before
    // it allocates buffers for them.
    virtual ULONGLONG Remaining() const = 0;
};

namespace {

class FileSource : public CDib::Source {
public:
    // Only a reference is held, so the file must outlive the source, and reading advances the
    // caller's own file position.
    explicit FileSource(CFile& f) : m_File(f) {}
    UINT Read(void* buffer, UINT count) override { return m_File.Read(buffer, count); }
    ULONGLONG Remaining() const override
    {
        const ULONGLONG length = m_File.GetLength(), pos = m_File.GetPosition();
        // A position beyond the end gives 0; the unsigned subtraction would otherwise wrap to a
        // huge count.
        return length > pos ? length - pos : 0;
    }

private:
    CFile& m_File;
};

class ArchiveSource : public CDib::Source {
public:
    explicit ArchiveSource(CArchive& ar) : m_Ar(ar) {}
    UINT Read(void* buffer, UINT count) override { return m_Ar.Read(buffer, count); }
    ULONGLONG Remaining() const override { return m_Ar.BytesRemaining(); }

private:
    CArchive& m_Ar;
};

}  // namespace

CDib::CDib() : CFigure(FIG_TYPE_DIB, kDefaultColor) { m_Name = "Rastr"; }

CDib::~CDib() { Free(); }

// Drops the pixels, palette and texture state but leaves position, drawn size and file name as
// they are. Clearing m_TextureFailed lets a new image try for a texture again.
void CDib::Free()
{
    m_Header.clear();
    m_Bits.clear();
    m_BitsSize = 0;
    m_ColorCount = 0;
    m_Palette.clear();
    m_TextureImage.clear();
    m_Scaled.clear();
    m_ImageWidth = m_ImageHeight = 0;
    m_TextureWidth = m_TextureHeight = 0;
    m_TextureFailed = 0;
    // The GL texture is left to its context: an image is drawn in one view
    // at a time and a new image makes a new texture.
    m_Texture = 0;
}

// A missing or short header reads as 0, so Width, Height and the sizes derived from them are 0 for
// an empty image.
DWORD CDib::HeaderDword(int offset) const
{
    if (m_Header.size() < static_cast<size_t>(offset) + 4) return 0;
    return Dword(&m_Header[static_cast<size_t>(offset)]);
}

int CDib::Width() const { return static_cast<int>(HeaderDword(4)); }
int CDib::Height() const { return static_cast<int>(HeaderDword(8)); }
int CDib::BitCount() const { return m_Header.size() >= 16 ? Word(&m_Header[14]) : 0; }

// The count stated in the header wins; only a stated 0 means the full table for the depth, such as
// 256 entries for 8 bits. Depths above 8 then have no table. It reads m_Header, which must already
// be filled.
void CDib::SetColorCount(int bitCount)
{
    const DWORD used = HeaderDword(32);
    if (used != 0) m_ColorCount = used;
    else if (bitCount == 1) m_ColorCount = 2;
    else if (bitCount == 4) m_ColorCount = 16;
    else if (bitCount == 8) m_ColorCount = 256;
    else m_ColorCount = 0;
}

// Uses the stated image size, or the padded rows times the height when that field is 0. The result
// is cut to 32 bits, so ReadBmpFrom checks the range before calling this.
void CDib::SetSizes()
{
    const DWORD image = HeaderDword(20);
    m_BitsSize = image != 0 ? image : static_cast<DWORD>(RowBytes(BitCount(), Width()) * static_cast<DWORD>(Height()));
}

int CDib::ReadBmp(CFile& file)
{
    FileSource in(file);
    return ReadBmpFrom(in);
}

// Returns 1 on success. The held image is dropped before anything is read, so a refused file
// leaves the figure without a picture; each refusal shows a message and returns 0. On success the
// source stands just after the pixels, which lets Serialize go on reading its own fields.
int CDib::ReadBmpFrom(Source& in)
{
    Free();
    try {
        BYTE head[kFileHeaderSize];
        if (in.Read(head, kFileHeaderSize) < kFileHeaderSize) {
            ShowRefusal("Ошибка чтения заголовка Файла bmp");
            return 0;
        }
        if (Word(head) != kBmpSignature) {
            ShowRefusal("Invalid bitmap file");
            return 0;
        }
        const char* damaged = "Файл bmp повреждён: заголовок, палитра или точки не помещаются в файле.";
        // The info header with its colour table lies between the file
        // header and the bits.
        const DWORD offBits = Dword(head + 10);
        // The lower bound keeps the subtraction from wrapping and guarantees at least 40 header
        // bytes, so the fixed offsets read below exist. An 8-bit file with a full table has
        // offBits 14 + 40 + 1024 = 1078.
        if (offBits < kFileHeaderSize + kInfoHeaderSize || offBits - kFileHeaderSize > in.Remaining()) {
            ShowRefusal(damaged);
            return 0;
        }
        const DWORD block = offBits - kFileHeaderSize;
        std::vector<BYTE> header(block);
        if (in.Read(header.data(), block) < block) {
            ShowRefusal(damaged);
            return 0;
        }
        const DWORD infoSize = Dword(&header[0]);
        const LONG width = static_cast<LONG>(Dword(&header[4]));
        const LONG height = static_cast<LONG>(Dword(&header[8]));
        const WORD bitCount = Word(&header[14]);
        const DWORD compression = Dword(&header[16]);
        // The upper bound also keeps block - infoSize, used below for the room left to the colour
        // table, from going negative.
        if (infoSize < kInfoHeaderSize || infoSize > block) {
            ShowRefusal(damaged);
            return 0;
        }
        const bool depthKnown =
            bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
        // Packed rows from the bottom up are what the figure keeps and
        // writes; compressed, top-down or unknown layouts are refused.
        if (!depthKnown || compression != 0 || width <= 0 || height <= 0) {
            CString text;
            text.Format("Этот файл bmp не читается: %d бит на точку, сжатие %u, размер %d x %d.", static_cast<int>(bitCount),
                        static_cast<unsigned>(compression), static_cast<int>(width), static_cast<int>(height));
            ShowRefusal(text);
            return 0;
        }
        // Newer, longer info headers are kept as the plain 40-byte header
        // (the fields after it describe colour spaces the figure ignores).
        m_Header.assign(header.begin(), header.begin() + kInfoHeaderSize);
        // The size field must say 40 to match the shortened header, because BmpBytes writes these
        // bytes back and places the colour table directly after them.
        PutDword(&m_Header[0], kInfoHeaderSize);
        SetColorCount(bitCount);
        const ULONGLONG tableBytes = 4ULL * m_ColorCount;
        if (bitCount <= 8 && m_ColorCount > (1u << bitCount)) {
            // More entries than a pixel can index: a lying count.
            Free();
            ShowRefusal(damaged);
            return 0;
        }
        // A file may state more colours than the space between its info header and its pixels can
        // hold; this keeps the insertion below within the block read.
        if (tableBytes > block - infoSize) {
            Free();
            ShowRefusal(damaged);
            return 0;
        }
        // The table is taken from behind the original info header, whatever its length, and now
        // starts at offset 40, where CreatePalette looks for it.
        m_Header.insert(m_Header.end(), header.begin() + infoSize, header.begin() + infoSize + tableBytes);
        // The bits: the stated size, which must hold every row, or the rows'
        // own size; either must be in the file.
        const ULONGLONG rows = RowBytes(bitCount, width) * static_cast<ULONGLONG>(height);
        const DWORD stated = Dword(&header[20]);
        const ULONGLONG bitsSize = stated != 0 ? stated : rows;
        if (bitsSize < rows || bitsSize > 0xFFFFFFFFULL || bitsSize > in.Remaining()) {
            Free();
            ShowRefusal(damaged);
            return 0;
        }
        // Repeats the choice between stated and computed size from the stored header, now known to
        // fit 32 bits, and must precede the resize that uses m_BitsSize.
        SetSizes();
        m_Bits.resize(m_BitsSize);
        if (in.Read(m_Bits.data(), m_BitsSize) < m_BitsSize) {
            Free();
            ShowRefusal(damaged);
            return 0;
        }
    } catch (CException&) {
        Free();
        ShowRefusal("Read error 1");
        return 0;
    } catch (const std::bad_alloc&) {
        Free();
        ErrorBoxId(323);
        return 0;
    }
    CreatePalette();
    // The drawn size starts at one drawing unit per pixel; when loading an archive, Serialize
    // replaces it with the stored size.
    m_Width = Width();
    m_Height = Height();
    return 1;
}

std::vector<BYTE> CDib::BmpBytes() const
{
    std::vector<BYTE> out;
    if (m_Header.empty()) return out;
    // The header length follows from the colour count: 40 bytes plus 4 per entry. A 24-bit image
    // without a table therefore has its pixels at offset 54.
    const DWORD headerBytes = kInfoHeaderSize + 4 * m_ColorCount;
    const DWORD offBits = kFileHeaderSize + headerBytes;
    // One buffer of the final size, zero-filled, then the pieces copied in:
    // the file header, the header as held (its 40 bytes and the colour
    // table) and the pixels; whatever the held parts lack stays zero.
    out.assign(static_cast<size_t>(offBits) + m_BitsSize, 0);
    out[0] = 'B';
    out[1] = 'M';
    PutDword(&out[2], offBits + m_BitsSize);
    PutDword(&out[10], offBits);
    std::copy_n(m_Header.begin(), std::min<size_t>(m_Header.size(), headerBytes), out.begin() + kFileHeaderSize);
    std::copy_n(m_Bits.begin(), std::min<size_t>(m_Bits.size(), m_BitsSize), out.begin() + offBits);
    return out;
}

int CDib::WriteBmp(CFile& file)
{
    try {
        const std::vector<BYTE> bytes = BmpBytes();
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    } catch (CException&) {
        AfxMessageBox("write error", MB_OK);
        return 0;
    }
    return 1;
}

// Rebuilds m_Palette from the table behind the 40-byte header, turning blue, green, red into red,
// green, blue. Returns 0 when there is no table; the entry count is also limited by the header
// bytes actually held.
int CDib::CreatePalette()
{
    if (m_ColorCount == 0) return 0;
    m_Palette.clear();
    const size_t n = std::min<size_t>(m_ColorCount, (m_Header.size() - kInfoHeaderSize) / 4);
    for (size_t i = 0; i < n; ++i) {
        const BYTE* q = &m_Header[kInfoHeaderSize + 4 * i];  // blue, green, red, reserved
        m_Palette.push_back({q[2], q[1], q[0], 0});
    }
    return 1;
}

// The order is lower left, lower right, upper right, upper left, and m_Position is the upper left
// corner. Position (0, 10, 0) with size 20 x 10 gives (0, 0), (20, 0), (20, 10), (0, 10).
// PickPoint, GetPoint, MoveKnot and the texture coordinates in Draw3D depend on this order.
void CDib::GetCorners(CPoint3d c[4]) const
{
    const CPoint3d& p = m_Position;
    c[0] = CPoint3d(p.x, p.y - m_Height, p.z);
    c[1] = CPoint3d(p.x + m_Width, p.y - m_Height, p.z);
    c[2] = CPoint3d(p.x + m_Width, p.y, p.z);
    c[3] = CPoint3d(p.x, p.y, p.z);
}

// Row 0 is the bottom row of the picture. Below 8 bits per pixel the address is that of the byte
// shared by several pixels. It points into m_Bits, so it does not outlive a reload or Free.
BYTE* CDib::GetPixelAddress(int x, int y)
{
    if (m_Bits.empty() || x < 0 || y < 0 || x >= Width() || y >= Height()) return nullptr;
    const ULONGLONG at =
        RowBytes(BitCount(), Width()) * static_cast<ULONGLONG>(y) + static_cast<ULONGLONG>(x) * BitCount() / 8;
    return at < m_Bits.size() ? &m_Bits[at] : nullptr;
}

// Returns false for a position outside the picture or a pixel whose bytes are not held; colour is
// then left unset.
bool CDib::GetPixelColor(int x, int y, COLORREF& colour) const
{
    const int bits = BitCount();
    if (m_Bits.empty() || x < 0 || y < 0 || x >= Width() || y >= Height()) return false;
    const ULONGLONG row = RowBytes(bits, Width()) * static_cast<ULONGLONG>(y);
    const ULONGLONG bitPos = static_cast<ULONGLONG>(x) * bits;
    const ULONGLONG at = row + bitPos / 8;
    const size_t need = bits >= 8 ? static_cast<size_t>(bits / 8) : 1;
    // Only the bytes of this pixel are read, never past the bits.
    if (at + need > m_Bits.size()) return false;
    const BYTE* p = &m_Bits[at];
    // Colour bytes lie as blue, green, red; the fourth byte of a 32-bit pixel is ignored.
    if (bits >= 24) {
        colour = RGBToColorRef(p[2], p[1], p[0]);
        return true;
    }
    if (bits == 16) {
        // Five bits each of red, green and blue.
        const WORD v = Word(p);
        // Each 5-bit level is stretched to 0..255 with integer division: 31 gives 255 and 16 gives
        // 131. The top bit of the word is unused.
        colour = RGBToColorRef(((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31, (v & 31) * 255 / 31);
        return true;
    }
    unsigned index = p[0];
    if (bits < 8) {
        // The leftmost pixel sits in the highest bits of its byte. With 4 bits and x = 1, bitPos
        // is 4 and the shift 8 - 4 - 4 = 0, the low half; x = 0 gives shift 4, the high half.
        const unsigned shift = 8 - bits - static_cast<unsigned>(bitPos % 8);
        index = (p[0] >> shift) & ((1u << bits) - 1);
    }
    // An index beyond a short palette counts as black and still succeeds, so ConvertToPoints does
    // not stop at such a pixel.
    if (index >= m_Palette.size()) {
        colour = 0;
        return true;
    }
    colour = RGBToColorRef(m_Palette[index].red, m_Palette[index].green, m_Palette[index].blue);
    return true;
}

// Searches from the highest index down, so the image last in the document's list is found first;
// null when there is none.
CDib* GetLastDib(CVexoDoc* doc)
{
    if (!doc) return nullptr;
    for (int i = doc->GetNumFigure(0) - 1; i >= 0; --i)
        if (auto* dib = dynamic_cast<CDib*>(doc->Get_Figure_by_index(i))) return dib;
    return nullptr;
}

// Makes one point per pixel at (x, y, 0), with the bottom row at y = 0, ignoring the figure's
// position and drawn size. Returns the number added; points added before a failure remain in the
// document.
int CDib::ConvertToPoints(CVexoDoc* doc)
{
    if (!doc) return 0;
    int made = 0;
    const int w = Width(), h = Height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            COLORREF c = 0;
            if (!GetPixelColor(x, y, c)) {
                ErrorBox("Bad format Pixel");
                return made;
            }
            auto* point = new CAPoint3d(CPoint3d(x, y, 0));
            point->SetColor(c);
            if (doc->AddFigure(point, 1) != 0) {
                // A nonzero result means the document did not take the point, so it is still owned
                // here.
                delete point;
                return made;
            }
            ++made;
        }
    return made;
}

// The source must be another object, because Free runs before the copying. Texture state is not
// copied: the receiver builds its own texture when first drawn.
void CDib::CopyImage(const CDib& o)
{
    Free();
    m_Header = o.m_Header;
    m_Bits = o.m_Bits;
    m_BitsSize = o.m_BitsSize;
    m_ColorCount = o.m_ColorCount;
    m_Palette = o.m_Palette;
    m_Position = o.m_Position;
    m_Width = o.m_Width;
    m_Height = o.m_Height;
    m_FileName = o.m_FileName;
}

// The type is tested before the base part is copied, so a source that is not an image returns 1
// and changes nothing.
int CDib::CopyFrom(const CFigure* src)
{
    const auto* o = dynamic_cast<const CDib*>(src);
    if (!o) return 1;
    CFigure::CopyFrom(src);
    CopyImage(*o);
    return 0;
}

CFigure* CDib::Clone(BOOL keepId)
{
    // Images are copied whole (the undo steps and the copy commands keep
    // them like any other figure).
    auto* copy = new CDib;
    copy->CFigure::CopyFrom(this);
    copy->CopyImage(*this);
    copy->TakeCloneIdentity(*this, keepId);
    return copy;
}

void CDib::Serialize(CArchive& ar)
{
    CFigure::Serialize(ar);
    if (ar.IsStoring()) {
        // The image as a complete BMP file inside the record.
        const std::vector<BYTE> bytes = BmpBytes();
        // No length is written in front: on loading, the BMP's own header tells how many bytes
        // belong to it. The fields after it must be read back in exactly this order.
        ar.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        ar << m_Position << m_Width << m_Height << static_cast<WORD>(0) << m_FileName;
        return;
    }
    ArchiveSource in(ar);
    // The image must be read before the fields below, since ReadBmpFrom sets the drawn size to the
    // pixel size and the stored size has to replace it. Carrying on after a refusal would read
    // those fields from the wrong place in the stream, hence the exception.
    if (!ReadBmpFrom(in)) throw CArchiveException(CArchiveException::genericException, "raster image");
    WORD reserved = 0;
    ar >> m_Position >> m_Width >> m_Height >> reserved >> m_FileName;
}

void CDib::GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CFigure::GeometryToCS(o, X, Y, Z);
    // Only the corner point is converted; width and height keep running along the x and y axes of
    // whichever system the figure is in.
    m_Position.ToLocalAxes(o, X, Y, Z);
}

void CDib::GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CFigure::GeometryFromCS(o, X, Y, Z);
    m_Position.ToWorldAxes(o, X, Y, Z);
}

namespace {

// Distance to the nearest point of the segment, not of its endless line. For (5, 3) and the
// segment (0, 0) to (4, 0), t is 1.25, clamped to 1, and the distance is hypot(1, 3), about 3.16.
// A segment of zero length is treated as its point a.
double SegmentDistance2d(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// Inside the convex quadrilateral of four plan points (either winding).
bool InsideQuad2d(double px, double py, const double (&q)[4][2])
{
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const double* a = q[i];
        const double* b = q[(i + 1) % 4];
        // The sign tells on which side of edge a-b the point lies; inside a convex outline it is
        // the same for all four edges.
        const double cross = (b[0] - a[0]) * (py - a[1]) - (b[1] - a[1]) * (px - a[0]);
        const int s = cross > 0 ? 1 : (cross < 0 ? -1 : 0);
        // A point exactly on an edge's line takes no side there, so points on the outline count as
        // inside.
        if (s == 0) continue;
        if (sign == 0) sign = s;
        else if (s != sign) return false;
    }
    return true;
}

double QuadDistance2d(double px, double py, const double (&q)[4][2])
{
    // The whole surface gives distance 0, so an image can be picked anywhere in its area and not
    // just at its frame.
    if (InsideQuad2d(px, py, q)) return 0.0;
    double best = NO_HIT;
    for (int i = 0; i < 4; ++i)
        best = std::min(best, SegmentDistance2d(px, py, q[i][0], q[i][1], q[(i + 1) % 4][0], q[(i + 1) % 4][1]));
    return best;
}

}  // namespace

// Measured in plan: z of both the point and the image is ignored.
double CDib::DistanceXY(const CPoint3d& p)
{
    CPoint3d c[4];
    GetCorners(c);
    const double q[4][2] = {{c[0].x, c[0].y}, {c[1].x, c[1].y}, {c[2].x, c[2].y}, {c[3].x, c[3].y}};
    return QuadDistance2d(p.x, p.y, q);
}

// The point is in the view's projected coordinates, and the image is measured as the quadrilateral
// its four corners project to.
double CDib::DistanceInView(const CPoint3d& p, CView3d* view)
{
    const CViewProjection proj = CViewProjection::OfView(view);
    CPoint3d c[4];
    GetCorners(c);
    double q[4][2];
    for (int i = 0; i < 4; ++i) {
        CPoint3d w;
        // The outline needs all four corners, so one that cannot be projected makes the image a
        // miss; PickPointInView and IsInsideRect merely skip such a corner.
        if (!proj.Project(c[i], w)) return NO_HIT;
        q[i][0] = w.x;
        q[i][1] = w.y;
    }
    return QuadDistance2d(p.x, p.y, q);
}

void CDib::GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box)
{
    // The box is the corners' extent alone, in the turned axes.
    box = CBoundBox();
    CPoint3d c[4];
    GetCorners(c);
    // X, Y and Z are the directions onto which the world axes are mapped. With X = (0, 1, 0) and Y
    // = (-1, 0, 0), a corner at (20, 10, 0) enters the box as (-10, 20, 0).
    for (const CPoint3d& p : c) box.AddPoint(X * p.x + Y * p.y + Z * p.z);
}

// Answers 1 as soon as one corner lies in the plan rectangle, edges included. a and b may be any
// two opposite corners, and z is not looked at.
BOOL CDib::IntersectsBox(const CPoint3d& a, const CPoint3d& b)
{
    CPoint3d c[4];
    GetCorners(c);
    for (const CPoint3d& p : c)
        if (p.x >= std::fmin(a.x, b.x) && p.x <= std::fmax(a.x, b.x) && p.y >= std::fmin(a.y, b.y) &&
            p.y <= std::fmax(a.y, b.y))
            return 1;
    return 0;
}

// The same corner test as IntersectsBox, made in projected coordinates: one corner within the
// rectangle is enough.
BOOL CDib::IsInsideRect(const CPoint3d& a, const CPoint3d& b, CView3d* view)
{
    const CViewProjection proj = CViewProjection::OfView(view);
    CPoint3d c[4];
    GetCorners(c);
    for (const CPoint3d& p : c) {
        CPoint3d w;
        if (!proj.Project(p, w)) continue;
        if (w.x >= std::fmin(a.x, b.x) && w.x <= std::fmax(a.x, b.x) && w.y >= std::fmin(a.y, b.y) &&
            w.y <= std::fmax(a.y, b.y))
            return 1;
    }
    return 0;
}

void CDib::Move(const CPoint3d& dir, double t)
{
    CFigure::Move(dir, t);
    m_Position += dir * t;
}

void CDib::MoveTo(const CPoint3d& from, const CPoint3d& to)
{
    CPoint3d d = to - from;
    const double len = d.Length();
    // Too short a step has no usable direction, and dividing by its length would spoil the
    // position. From the origin to (3, 4, 0), the length is 5 and Move gets (0.6, 0.8, 0) with 5.
    if (len < 1e-12) return;
    Move(d * (1.0 / len), len);
}

void CDib::Scale(const CPoint3d& c, double kx, double ky, double kz)
{
    CFigure::Scale(c, kx, ky, kz);
    m_Position.ScaleAbout(c, kx, ky, kz);
    // Changes only the drawn size; the pixels stay as read. The image is flat, so kz affects
    // nothing but the height of its position.
    m_Width *= kx;
    m_Height *= ky;
}

double CDib::PickPoint(const CPoint3d& p, CSelectPrim* prim)
{
    CPoint3d c[4];
    GetCorners(c);
    int best = 0;
    double d = NO_HIT;
    for (int i = 0; i < 4; ++i) {
        const double di = Distance3d(p, c[i]);
        // The strict comparison keeps the lower index when two corners are equally near.
        if (di < d) {
            d = di;
            best = i;
        }
    }
    if (prim) {
        prim->SetFigure(this);
        prim->Index = best;
    }
    return d;
}

double CDib::PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim)
{
    const CViewProjection proj = CViewProjection::OfView(view);
    CPoint3d c[4];
    GetCorners(c);
    int best = 0;
    double d = NO_HIT;
    for (int i = 0; i < 4; ++i) {
        CPoint3d w;
        if (!proj.Project(c[i], w)) continue;
        const double di = std::hypot(w.x - p.x, w.y - p.y);
        if (di < d) {
            d = di;
            best = i;
        }
    }
    // When no corner could be projected the index is still set, to 0, so a caller must check the
    // returned distance against NO_HIT before using prim.
    if (prim) {
        prim->SetFigure(this);
        prim->Index = best;
    }
    return d;
}

// Turns a corner index from the pick methods back into coordinates. Returns 1, after a message,
// when prim carries another figure's id or an index outside 0..3; out is then untouched.
int CDib::GetPoint(const CSelectPrim* prim, CPoint3d& out)
{
    if (!prim || prim->ID != m_ID) {
        ErrorBox("prim->ID!=m_ID!");
        return 1;
    }
    if (prim->Index < 0 || prim->Index >= 4) {
        ErrorBox("BAD index of point!");
        return 1;
    }
    CPoint3d c[4];
    GetCorners(c);
    out = c[prim->Index];
    return 0;
}

// Drags one corner while the opposite one stays in place in plan. With position (0, 10, 0) and
// size 20 x 10, moving corner 2 to (30, 15, 0) sets c[3].y = 15 and c[1].x = 30, giving width 30,
// height 15 and position (0, 15, 0).
int CDib::MoveKnot(const CSelectPrim* prim, const CPoint3d& p, CView3d*)
{
    if (!prim || prim->Index < 0 || prim->Index >= 4) return 1;
    CPoint3d c[4];
    GetCorners(c);
    c[prim->Index] = p;
    switch (prim->Index) {
    case 0:
        c[3].x = p.x;
        c[1].y = p.y;
        break;
    case 2:
        c[3].y = p.y;
        c[1].x = p.x;
        break;
    case 3:
        c[2].y = p.y;
        c[0].x = p.x;
        break;
    // Corner 1 needs no neighbour adjusted: width and height below are read from c[1] itself, and
    // c[3], the new position, does not move.
    default:
        break;
    }
    const double w = c[1].x - c[0].x;
    const double h = c[2].y - c[1].y;
    // A corner dragged onto or past its opposite is refused, as is a result that is not a number.
    // Members are assigned only after this test, so a refusal leaves the image unchanged.
    if (!(w > 0) || !(h > 0)) return 1;
    m_Position = c[3];
    m_Width = w;
    m_Height = h;
    return 0;
}

// Resamples m_TextureImage into m_Scaled with sides chosen by PowerOfTwoSide. Returns 1 on
// failure. It asks OpenGL for its limits, so a context must be current.
int CDib::ScaleImageForTexture(int limit)
{
    m_Scaled.clear();
    if (m_ImageWidth <= 0 || m_ImageHeight <= 0) return 1;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // If the query yields nothing, maxSize is still 0 and the caller's limit applies alone.
    const int m = maxSize > 0 ? std::min(limit, static_cast<int>(maxSize)) : limit;
    m_TextureWidth = CTexture::PowerOfTwoSide(m_ImageWidth, m);
    m_TextureHeight = CTexture::PowerOfTwoSide(m_ImageHeight, m);
    try {
        m_Scaled.assign(static_cast<size_t>(m_TextureWidth) * static_cast<size_t>(m_TextureHeight) * 4, 0);
    } catch (const std::bad_alloc&) {
        ErrorBoxId(323);
        return 1;
    }
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // Rows are packed without padding. Under the default alignment of 4, a row of 5 pixels (15
    // bytes) would be taken as 16 and the picture would slant. The push and pop keep these
    // settings from leaking into other drawing.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    const GLint err = gluScaleImage(GL_RGB, m_ImageWidth, m_ImageHeight, GL_UNSIGNED_BYTE, m_TextureImage.data(),
                                    m_TextureWidth, m_TextureHeight, GL_UNSIGNED_BYTE, m_Scaled.data());
    glPopClientAttrib();
    if (err != 0) {
        m_Scaled.clear();
        return 1;
    }
    return 0;
}

// Returns 0 when a texture exists or has been made. m_Texture is set only at the very end, so a
// nonzero value means the upload steps have been run.
int CDib::CreateTexture()
{
    if (m_Texture) return 0;
    // A failure is remembered until Free, so a picture that cannot be decoded or scaled is not
    // tried again at every redraw.
    if (m_TextureFailed || m_Bits.empty()) return 1;
    // The picture comes from the bytes the figure holds, so an image shows
    // whether or not the file it was read from is still there.
    const std::vector<BYTE> bmp = BmpBytes();
    CImagePixels pixels;
    if (!DecodeImageData(bmp.data(), bmp.size(), "BMP", pixels)) {
        m_TextureFailed = 1;
        return 1;
    }
    m_ImageWidth = pixels.width;
    m_ImageHeight = pixels.height;
    const size_t w = static_cast<size_t>(pixels.width);
    m_TextureImage.resize(w * 3 * static_cast<size_t>(pixels.height));
    for (int y = 0; y < pixels.height; ++y) {
        const BYTE* src = &pixels.rgba[w * 4 * static_cast<size_t>(y)];
        // Rows are turned over: of 4 rows, decoded row 0 goes to row 3. Texture coordinate 0
        // belongs to the lower corners in Draw3D. The copy below also drops the fourth byte of
        // each pixel.
        BYTE* dst = &m_TextureImage[w * 3 * static_cast<size_t>(pixels.height - 1 - y)];
        for (size_t x = 0; x < w; ++x) std::memcpy(dst + 3 * x, src + 4 * x, 3);
    }
    if (ScaleImageForTexture(kTextureLimit) != 0) {
        m_TextureFailed = 1;
        return 1;
    }
    m_TextureImage.clear();
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Nearest sampling shows the texture's own pixels without blending, and when minifying it uses
    // only the base level, not the smaller mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, m_TextureWidth, m_TextureHeight, GL_RGB, GL_UNSIGNED_BYTE, m_Scaled.data());
    glPopClientAttrib();
    m_Scaled.clear();
    m_Texture = name;
    return 0;
}

void CDib::Draw3D(CView3d*)
{
    // Both the frame and the picture are drawn in this one pass, so the image appears once per
    // frame.
    if (g_TransparentPass != 1) return;
    CPoint3d c[4];
    GetCorners(c);
    glDisable(GL_LIGHTING);
    SetGLColor((m_Flags & FIG_HIGHLIGHTED) ? g_HighlightColor : m_Color);
    glBegin(GL_LINE_STRIP);
    // Corner 0 is repeated to close the outline. The frame is drawn before the texture is checked,
    // so an image whose texture cannot be made still shows its place and highlight.
    for (int i : {0, 1, 2, 3, 0}) glVertex3d(c[i].x, c[i].y, c[i].z);
    glEnd();
    glEnable(GL_LIGHTING);
    if (!m_Texture) CreateTexture();
    if (!m_Texture) return;
    // Saves the enable flags, the texture binding and environment, and the current colour and
    // normal, which the steps below change.
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT);
    // The picture keeps its own colours whatever the lights.
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_Texture);
    // Replacing ignores the current colour, so the frame's highlight colour does not tint the
    // picture.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // Listed in GetCorners order: (0, 0) is the lower left corner and (0, 1) the upper left.
    static const double st[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    glBegin(GL_POLYGON);
    for (int i = 0; i < 4; ++i) {
        glNormal3d(0, 0, 1);
        glTexCoord2d(st[i][0], st[i][1]);
        glVertex3d(c[i].x, c[i].y, c[i].z);
    }
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glPopAttrib();
}

// Returns the new image, which then belongs to the document, or null on failure with nothing
// added.
CDib* AddRasterImage(CVexoDoc* doc, const char* path)
{
    if (!doc || !path || !*path) return nullptr;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary | CFile::shareDenyWrite)) {
        CString text;
        text.Format("Не удалось открыть файл:\n%s", path);
        ErrorBox(text);
        return nullptr;
    }
    CDib* image = nullptr;
    try {
        image = new CDib;
    } catch (const std::bad_alloc&) {
        ErrorBoxId(323);
        return nullptr;
    }
    // ReadBmp has already shown the reason for a refusal, so only the figure is deleted here.
    if (!image->ReadBmp(file)) {
        delete image;
        return nullptr;
    }
    file.Close();
    if (doc->AddFigure(image) != 0) {
        delete image;
        return nullptr;
    }
    image->m_FileName = path;
    // Lowers the image by one unit in z, so that in plan it lies beneath figures at its former
    // level.
    image->Move(CPoint3d(0, 0, -1), 1.0);
    doc->WriteUndo(image, 2);
    doc->RedrawActiveView();
    return image;
}

// The raster image figure: BMP files read and written byte for byte, every
// depth's true pixel colours, hostile headers refused without reading past
// what the file holds, the record inside a document, copies and corners.
#include "document/doc_fixture.h"
#include "record_fixtures/bytes.h"

#include "curves/figures/apoint3d.h"
#include "document/undo.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "view3d/core/dib.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>

using doctest::DocTest;
using Bytes = std::vector<BYTE>;

namespace {

void Put32(Bytes& b, size_t at, DWORD v)
{
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<BYTE>(v >> (8 * i));
}
void Put16(Bytes& b, size_t at, WORD v)
{
    b[at] = static_cast<BYTE>(v);
    b[at + 1] = static_cast<BYTE>(v >> 8);
}

// A BMP file written from the format's description: 14-byte file header,
// an info header of infoSize bytes (40 for the plain one), the colour table
// (blue, green, red, 0 each) and the rows as given (already padded).
Bytes MakeBmp(int width, int height, int bits, const std::vector<std::array<BYTE, 3>>& table, const Bytes& rows,
              DWORD infoSize = 40, DWORD clrUsed = 0, DWORD sizeImage = 0)
{
    const DWORD offBits = 14 + infoSize + 4 * static_cast<DWORD>(table.size());
    Bytes b(offBits, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, offBits + static_cast<DWORD>(rows.size()));
    Put32(b, 10, offBits);
    Put32(b, 14, infoSize);
    Put32(b, 18, static_cast<DWORD>(width));
    Put32(b, 22, static_cast<DWORD>(height));
    Put16(b, 26, 1);
    Put16(b, 28, static_cast<WORD>(bits));
    Put32(b, 34, sizeImage);
    Put32(b, 46, clrUsed);
    for (size_t i = 0; i < table.size(); ++i) {
        b[14 + infoSize + 4 * i] = table[i][2];
        b[14 + infoSize + 4 * i + 1] = table[i][1];
        b[14 + infoSize + 4 * i + 2] = table[i][0];
    }
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

// 3 x 2 pixels, 24 bits: bottom row red, green, blue; top row white, black,
// grey; rows of 9 bytes padded to 12.
Bytes Rgb3x2()
{
    const Bytes rows = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0,  // bottom: B G R per pixel
                        255, 255, 255, 0, 0, 0, 128, 128, 128, 0, 0, 0};
    return MakeBmp(3, 2, 24, {}, rows);
}

int Read(CDib& dib, const Bytes& bytes)
{
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    return dib.ReadBmp(file);
}

}  // namespace

TEST(RasterImage, ReadsA24BitFileAndWritesTheSameBytes)
{
    MessageCapture sink;
    CDib dib;
    EXPECT_EQ(dib.m_Type, FIG_TYPE_DIB);
    EXPECT_EQ(dib.m_Name, "Rastr");
    EXPECT_TRUE(dib.IsEmpty());
    const Bytes file = Rgb3x2();
    ASSERT_EQ(Read(dib, file), 1);
    EXPECT_TRUE(sink.texts.empty());
    EXPECT_EQ(dib.m_BitsSize, 24u);
    EXPECT_EQ(dib.m_ColorCount, 0u);
    EXPECT_EQ(dib.CreatePalette(), 0);
    // One model unit a pixel; the top-left corner is the position.
    EXPECT_EQ(dib.m_Width, 3.0);
    EXPECT_EQ(dib.m_Height, 2.0);
    CPoint3d c[4];
    dib.GetCorners(c);
    EXPECT_EQ(c[0].y, -2.0);
    EXPECT_EQ(c[2].x, 3.0);
    EXPECT_EQ(c[3].z, -0.001);
    EXPECT_EQ(dib.BmpBytes(), file);

    COLORREF colour = 0;
    ASSERT_TRUE(dib.GetPixelColor(0, 0, colour));
    EXPECT_EQ(colour, RGB(255, 0, 0));
    ASSERT_TRUE(dib.GetPixelColor(2, 1, colour));
    EXPECT_EQ(colour, RGB(128, 128, 128));
    EXPECT_FALSE(dib.GetPixelColor(3, 0, colour));
    EXPECT_EQ(dib.GetPixelAddress(1, 1), &dib.m_Bits[15]);
    EXPECT_EQ(dib.GetPixelAddress(0, 2), nullptr);

    // The written file is what an image tool reads back: same header, same
    // rows, sizes that add up.
    CMemFile out;
    ASSERT_EQ(dib.WriteBmp(out), 1);
    EXPECT_EQ(out.Data(), file);
}

TEST(RasterImage, LongerInfoHeadersAreKeptAsThePlainOne)
{
    MessageCapture sink;
    const Bytes rows = {10, 20, 30, 0};
    Bytes v5 = MakeBmp(1, 1, 24, {}, rows, 124);
    CDib dib;
    ASSERT_EQ(Read(dib, v5), 1);
    const Bytes written = dib.BmpBytes();
    EXPECT_EQ(written, MakeBmp(1, 1, 24, {}, rows));
    COLORREF colour = 0;
    ASSERT_TRUE(dib.GetPixelColor(0, 0, colour));
    EXPECT_EQ(colour, RGB(30, 20, 10));
}

TEST(RasterImage, PixelsBelowTwentyFourBitsTakeTheirTrueColour)
{
    MessageCapture sink;
    const std::vector<std::array<BYTE, 3>> bw = {{{0, 0, 0}}, {{255, 255, 255}}};
    // 1 bit, 3 x 1: white, black, white in the top bits of one byte.
    CDib one;
    ASSERT_EQ(Read(one, MakeBmp(3, 1, 1, bw, {0xA0, 0, 0, 0})), 1);
    EXPECT_EQ(one.m_ColorCount, 2u);
    ASSERT_EQ(one.m_Palette.size(), 2u);
    COLORREF c = 0;
    std::array<COLORREF, 3> want = {RGB(255, 255, 255), 0, RGB(255, 255, 255)};
    for (int x = 0; x < 3; ++x) {
        ASSERT_TRUE(one.GetPixelColor(x, 0, c));
        EXPECT_EQ(c, want[static_cast<size_t>(x)]) << x;
    }
    // 4 bits, 2 x 1, with only the colours it uses (biClrUsed 3).
    const std::vector<std::array<BYTE, 3>> three = {{{1, 2, 3}}, {{4, 5, 6}}, {{7, 8, 9}}};
    CDib four;
    ASSERT_EQ(Read(four, MakeBmp(2, 1, 4, three, {0x21, 0, 0, 0}, 40, 3)), 1);
    EXPECT_EQ(four.m_ColorCount, 3u);
    ASSERT_TRUE(four.GetPixelColor(0, 0, c));
    EXPECT_EQ(c, RGB(7, 8, 9));
    ASSERT_TRUE(four.GetPixelColor(1, 0, c));
    EXPECT_EQ(c, RGB(4, 5, 6));
    // 8 bits: an index past the table reads black instead of beyond it.
    CDib eight;
    ASSERT_EQ(Read(eight, MakeBmp(2, 1, 8, three, {2, 200, 0, 0}, 40, 3)), 1);
    ASSERT_TRUE(eight.GetPixelColor(0, 0, c));
    EXPECT_EQ(c, RGB(7, 8, 9));
    ASSERT_TRUE(eight.GetPixelColor(1, 0, c));
    EXPECT_EQ(c, 0u);
    // 16 bits, five each: pure red.
    CDib sixteen;
    ASSERT_EQ(Read(sixteen, MakeBmp(1, 1, 16, {}, {0x00, 0x7C, 0, 0})), 1);
    ASSERT_TRUE(sixteen.GetPixelColor(0, 0, c));
    EXPECT_EQ(c, RGB(255, 0, 0));
    EXPECT_TRUE(sink.texts.empty());
}

using RasterImageDoc = DocTest;

TEST_F(RasterImageDoc, PointsFromPixelsStopAtTheLastPixel)
{
    CVexoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    const std::vector<std::array<BYTE, 3>> bw = {{{0, 0, 0}}, {{255, 255, 255}}};
    // 3 x 2 at one bit: the last pixel lies in the first byte of its row,
    // and the bits end with that row's padding.
    CDib dib;
    ASSERT_EQ(Read(dib, MakeBmp(3, 2, 1, bw, {0x40, 0, 0, 0, 0xE0, 0, 0, 0})), 1);
    const int before = doc.GetNumFigure(0);
    EXPECT_EQ(dib.ConvertToPoints(&doc), 6);
    ASSERT_EQ(doc.GetNumFigure(0), before + 6);
    std::vector<COLORREF> colours;
    for (int i = before; i < doc.GetNumFigure(0); ++i) colours.push_back(doc.Get_Figure_by_index(i)->m_Color);
    const std::vector<COLORREF> want = {0, RGB(255, 255, 255), 0, RGB(255, 255, 255), RGB(255, 255, 255),
                                        RGB(255, 255, 255)};
    EXPECT_EQ(colours, want);
    auto* last = dynamic_cast<CAPoint3d*>(doc.Get_Figure_by_index(doc.GetNumFigure(0) - 1));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->m_Point.x, 2.0);
    EXPECT_EQ(last->m_Point.y, 1.0);
}

// Hostile files: each is refused with a message, leaves the image empty and
// reads nothing outside what the file holds (the sanitizers watch).
TEST(RasterImage, HostileHeadersAreRefused)
{
    const Bytes good = Rgb3x2();
    const std::vector<std::array<BYTE, 3>> bw = {{{0, 0, 0}}, {{255, 255, 255}}};
    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
    };
    auto patched32 = [&](size_t at, DWORD v) {
        Bytes b = good;
        Put32(b, at, v);
        return b;
    };
    auto patched16 = [&](size_t at, WORD v) {
        Bytes b = good;
        Put16(b, at, v);
        return b;
    };
    Bytes shortBits = good;
    shortBits.resize(good.size() - 1);
    Bytes shortHeader = good;
    shortHeader.resize(40);
    Bytes eightBitNoTable = MakeBmp(2, 1, 8, {}, {0, 0, 0, 0});
    const char* damaged = "повреждён";
    const char* unread = "не читается";
    const std::vector<Case> cases = {
        {"shorter than a file header", Bytes(good.begin(), good.begin() + 10), "Ошибка чтения заголовка Файла bmp"},
        {"no signature", patched16(0, 0x5842), "Invalid bitmap file"},
        {"bits offset inside the file header", patched32(10, 20), damaged},
        {"bits offset past the end", patched32(10, 0x7FFFFFF0), damaged},
        {"header cut short", shortHeader, damaged},
        {"info header longer than its block", patched32(14, 300), damaged},
        {"info header shorter than 40", patched32(14, 12), damaged},
        {"colour count beyond the header block", MakeBmp(2, 1, 8, bw, {0, 1, 0, 0}, 40, 200), damaged},
        {"colour count beyond the depth", MakeBmp(2, 1, 1, bw, {0, 0, 0, 0}, 40, 5), damaged},
        {"eight bits without the colour table", eightBitNoTable, damaged},
        {"stated bits size smaller than the rows", patched32(34, 8), damaged},
        {"stated bits size past the end", patched32(34, 5000), damaged},
        {"bits cut short", shortBits, damaged},
        {"width beyond the file", patched32(18, 0x7FFFFFFF), damaged},
        {"height beyond the file", patched32(22, 100000), damaged},
        {"unknown depth", patched16(28, 7), unread},
        {"zero depth", patched16(28, 0), unread},
        {"compressed", patched32(30, 1), unread},
        {"top-down rows", patched32(22, static_cast<DWORD>(-2)), unread},
        {"zero width", patched32(18, 0), unread},
    };
    for (const Case& c : cases) {
        MessageCapture sink;
        CDib dib;
        EXPECT_EQ(Read(dib, c.bytes), 0) << c.name;
        EXPECT_TRUE(dib.IsEmpty()) << c.name;
        EXPECT_TRUE(dib.m_Header.empty()) << c.name;
        EXPECT_TRUE(sink.Saw(c.message)) << c.name;
        EXPECT_EQ(sink.texts.size(), 1u) << c.name;
    }
}

TEST(RasterImage, RecordHoldsTheWholeFileAndRoundTrips)
{
    MessageCapture sink;
    CDib dib;
    ASSERT_EQ(Read(dib, Rgb3x2()), 1);
    dib.m_Position = CPoint3d(10, 20, -1.001);
    dib.m_Width = 30;
    dib.m_Height = 40;
    dib.m_FileName = "/plans/site.bmp";
    const Bytes figurePart = fixtures::Store([&](CArchive& ar) { dib.CFigure::Serialize(ar); });
    fixtures::Writer expected;
    expected.append(figurePart).append(Rgb3x2());
    expected.d(10).d(20).d(-1.001).d(30).d(40).w(0).str("/plans/site.bmp");
    const Bytes bytes = fixtures::Store([&](CArchive& ar) { dib.Serialize(ar); });
    EXPECT_EQ(bytes, expected.bytes());

    CDib back;
    fixtures::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.m_FileName, "/plans/site.bmp");
    EXPECT_EQ(back.m_Width, 30.0);
    EXPECT_EQ(back.m_Position.y, 20.0);
    EXPECT_EQ(fixtures::Store([&](CArchive& ar) { back.Serialize(ar); }), bytes);

    // A record whose picture lies about its size stops the load with a
    // message instead of reading someone else's bytes.
    Bytes damaged = bytes;
    Put32(damaged, figurePart.size() + 34, 4000);
    CDib bad;
    EXPECT_THROW(fixtures::Load(damaged, [&](CArchive& ar) { bad.Serialize(ar); }), CArchiveException);
    EXPECT_TRUE(sink.Saw("повреждён"));
}

TEST_F(RasterImageDoc, ImagesSurviveSaveLoadCopyAndUndo)
{
    CVexoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    const std::string path = PathOf("plan.bmp");
    doctest::WriteFile(path, Rgb3x2());
    CDib* dib = AddRasterImage(&doc, path.c_str());
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->m_FileName, path.c_str());
    EXPECT_DOUBLE_EQ(dib->m_Position.z, -1.001);

    // The copy is whole: the undo manager and the copy commands keep it.
    std::unique_ptr<CFigure> copy(dib->Clone(TRUE));
    auto* image = dynamic_cast<CDib*>(copy.get());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->m_ID, dib->m_ID);
    EXPECT_EQ(image->BmpBytes(), Rgb3x2());
    EXPECT_DOUBLE_EQ(image->m_Position.z, -1.001);
    std::unique_ptr<CFigure> other(dib->Clone(FALSE));
    EXPECT_FALSE(dynamic_cast<CDib*>(other.get())->IsEmpty());

    // A move undone: the image comes back as its copy, picture and all.
    doc.WriteUndo(dib, UNDO_CHANGED);
    dib->Move(CPoint3d(1, 0, 0), 50);
    EXPECT_DOUBLE_EQ(dib->m_Position.x, 50.0);
    const DWORD id = dib->m_ID;
    doc.GetUndo()->Undo();
    dib = dynamic_cast<CDib*>(doc.GetFigure(CPartID(), id));
    ASSERT_NE(dib, nullptr);
    EXPECT_DOUBLE_EQ(dib->m_Position.x, 0.0);
    EXPECT_EQ(dib->BmpBytes(), Rgb3x2());

    // Saved and loaded after the file is gone: the picture is in the
    // document, and the name stays.
    const Bytes saved = doctest::StoreBytes(doc);
    std::filesystem::remove(path);
    CVexoDoc back;
    doctest::LoadBytes(back, saved);
    CDib* loaded = nullptr;
    for (int i = 0; i < back.GetNumFigure(0); ++i)
        if (auto* d = dynamic_cast<CDib*>(back.Get_Figure_by_index(i))) loaded = d;
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->BmpBytes(), Rgb3x2());
    EXPECT_EQ(loaded->m_FileName, path.c_str());
    EXPECT_EQ(doctest::StoreBytes(back), saved);

    // A file that is not a BMP adds nothing.
    const std::string text = PathOf("notes.bmp");
    doctest::WriteFile(text, Bytes{'h', 'e', 'l', 'l', 'o'});
    const int count = doc.GetNumFigure(0);
    EXPECT_EQ(AddRasterImage(&doc, text.c_str()), nullptr);
    EXPECT_EQ(AddRasterImage(&doc, PathOf("missing.bmp").c_str()), nullptr);
    EXPECT_EQ(doc.GetNumFigure(0), count);
    EXPECT_TRUE(sink.Saw("Ошибка чтения заголовка Файла bmp"));
}

TEST(RasterImage, CornersMoveButNeverPastTheOppositeSide)
{
    CDib dib;  // 100 x 100 with its top-left corner at the origin
    CSelectPrim prim;
    prim.SetFigure(&dib);
    struct Move {
        int corner;
        CPoint3d to;
        int result;
        double x, y, w, h;  // position and size after the move
    };
    const Move moves[] = {
        {2, CPoint3d(150, 20, 0), 0, 0, 20, 150, 120},
        {0, CPoint3d(10, -90, 0), 0, 10, 20, 140, 110},
        {3, CPoint3d(-5, 30, 0), 0, -5, 30, 155, 120},
        {1, CPoint3d(-10, 0, 0), 1, -5, 30, 155, 120},   // past the left side
        {2, CPoint3d(100, -95, 0), 1, -5, 30, 155, 120}, // below the bottom
        {4, CPoint3d(0, 0, 0), 1, -5, 30, 155, 120},     // no such corner
    };
    for (const Move& m : moves) {
        prim.Index = m.corner;
        EXPECT_EQ(dib.MoveKnot(&prim, m.to, nullptr), m.result) << m.corner;
        EXPECT_DOUBLE_EQ(dib.m_Position.x, m.x);
        EXPECT_DOUBLE_EQ(dib.m_Position.y, m.y);
        EXPECT_DOUBLE_EQ(dib.m_Width, m.w);
        EXPECT_DOUBLE_EQ(dib.m_Height, m.h);
    }
    // Picking takes the nearest corner; asking for a corner checks the id.
    EXPECT_DOUBLE_EQ(dib.PickPoint(CPoint3d(150, 29, 0), &prim), 1.0);
    EXPECT_EQ(prim.Index, 2);
    CPoint3d p;
    EXPECT_EQ(dib.GetPoint(&prim, p), 0);
    EXPECT_DOUBLE_EQ(p.x, 150.0);
    EXPECT_DOUBLE_EQ(dib.DistanceXY(CPoint3d(0, 0, 0)), 0.0);
    EXPECT_DOUBLE_EQ(dib.DistanceXY(CPoint3d(160, 0, 0)), 10.0);
    // The extent is the rectangle's, whatever the box held before.
    CBoundBox box;
    box.AddPoint(CPoint3d(1000, 1000, 1000));
    dib.GetBoundBox(box);
    EXPECT_DOUBLE_EQ(box.XMin, -5.0);
    EXPECT_DOUBLE_EQ(box.XMax, 150.0);
    EXPECT_DOUBLE_EQ(box.YMin, -90.0);
    EXPECT_DOUBLE_EQ(box.YMax, 30.0);
    // Turned by the axes as every figure turns its points (x X + y Y + z Z):
    // a quarter turn.
    dib.GetBoundBoxCS(CPoint3d(0, 1, 0), CPoint3d(-1, 0, 0), CPoint3d(0, 0, 1), box);
    EXPECT_DOUBLE_EQ(box.XMin, -30.0);
    EXPECT_DOUBLE_EQ(box.XMax, 90.0);
    EXPECT_DOUBLE_EQ(box.YMax, 150.0);
}

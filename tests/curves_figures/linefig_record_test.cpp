// The polyline's stored record and its DXF entity, against fixtures written
// from the record layouts; damaged records.
#include "figure_test_util.h"

#include "platform/exceptions.h"

#include <cmath>

using namespace figtest;

namespace {

// The figure part of a polyline as stored: type 3, id 7, layer 2, flags 0x04,
// colour 0xFF4392, name "Line 7", label point (1, 2, 3), the empty part path,
// the identity frame, version 0, reserved 0, no construction steps.
void WriteFigurePart(ByteWriter& w)
{
    // The writer's methods fix each value's width: W is a 2-byte word, D a 4-byte double word, B
    // one byte and P three 8-byte coordinates. Order and widths must both match the stored layout,
    // because the tests compare whole byte strings.
    w.W(3).D(7).D(2).D(0x04).D(0xFF4392);
    w.S("Line 7");
    w.P(1, 2, 3);
    w.B(0);
    for (int i = 0; i < 10; ++i) w.W(0);
    w.P(0, 0, 0).P(1, 0, 0).P(0, 1, 0).P(0, 0, 1);
    w.B(0).W(0);
    w.W(0);  // step count
}

// The closed 10 x 10 square with a fillet of radius 2 at vertex 1, hidden
// line style, thickness 2, filled.
CLineFig MakeFixtureFigure()
{
    // The first vertex is repeated at the end to close the square, so the figure holds five
    // points, not four, and its valid vertex indices run from 0 to 4.
    CLineFig f = MakePolyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}});
    f.m_ID = 7;
    f.m_Name = "Line 7";
    f.m_Layer = 2;
    f.m_Flags = 0x04;
    f.m_LabelPoint = CPoint3d(1, 2, 3);
    f.SetLineStyle(0xFFC0);
    f.SetLineWidth(2);
    f.SetFilled();
    // The arguments are centre, start and end. Both ends lie 2 from the centre (8, 2, 0) and sit
    // on the two edges meeting at (10, 0, 0), which is vertex 1, so the fillet agrees with the
    // radius text given below.
    CFillet fillet(CPoint3d(8, 2, 0), CPoint3d(8, 0, 0), CPoint3d(10, 2, 0));
    fillet.m_Point = 1;
    fillet.m_RadiusText = "2";
    EXPECT_EQ(f.AddFillet(fillet), 0);
    return f;
}

Bytes FixtureRecord()
{
    ByteWriter w;
    WriteFigurePart(w);
    w.W(0xFFC0).W(2).B(1);                       // line style, thickness, filled
    w.D(5);                                      // vertices
    w.P(0, 0, 0).P(10, 0, 0).P(10, 10, 0).P(0, 10, 0).P(0, 0, 0);
    w.D(1);                                      // fillets
    // One fillet takes 2 + 4 + 72 + 2 = 80 bytes: a word, the vertex index, three points, then the
    // text as a length byte and one character. The offsets in DamagedRecordsFailCleanly are
    // counted back over these sizes, so a change here must be carried over there.
    w.W(0).D(1).P(8, 2, 0).P(8, 0, 0).P(10, 2, 0).S("2");
    return w.out;
}

}  // namespace

TEST(PolylineRecord, StoresTheFigurePartThenItsOwnFields)
{
    CLineFig f = MakeFixtureFigure();
    EXPECT_EQ(StoreRecord(f), FixtureRecord());
}

TEST(PolylineRecord, ContourRecordIsTheFigurePartAndThreeFields)
{
    // Giving the contour the polyline's type and colour lets it share WriteFigurePart, so only the
    // three fields after it differ from the polyline's record.
    CContour c(FIG_TYPE_POLYLINE, 0xFF4392);
    c.m_ID = 7;
    c.m_Name = "Line 7";
    c.m_Layer = 2;
    c.m_Flags = 0x04;
    c.m_LabelPoint = CPoint3d(1, 2, 3);
    c.SetLineWidth(11);
    ByteWriter w;
    WriteFigurePart(w);
    w.W(0xFFFF).W(11).B(0);
    EXPECT_EQ(StoreRecord(c), w.out);

    // Read back, a bare contour has no geometry: every approximation-based
    // query gives nothing.
    CContour back;
    LoadRecord(back, w.out);
    EXPECT_EQ(back.m_LineStyle, -1);
    EXPECT_EQ(back.m_LineWidth, 11);
    CPoint3d p, d;
    EXPECT_EQ(back.GetStart(p, d), 1);
    CPoint3d* pts = nullptr;
    EXPECT_EQ(back.PlaneSection(CPlane(0, 0, 1, 0), pts), 0);
    EXPECT_EQ(back.IsClosed(), 0);
    EXPECT_EQ(back.AppendApproximation(nullptr, 0.1), 1);
}

TEST(PolylineRecord, LoadsTheFixtureAndStoresTheSameBytes)
{
    CLineFig f;
    LoadRecord(f, FixtureRecord());
    EXPECT_EQ(f.m_Type, FIG_TYPE_POLYLINE);
    EXPECT_EQ(f.m_ID, 7u);
    EXPECT_EQ(f.m_Layer, 2u);
    // The cast is needed because the member is a signed short: 0xFFC0 reads back as -64, while the
    // bare constant is the int 65472 and would not compare equal.
    EXPECT_EQ(f.m_LineStyle, static_cast<short>(0xFFC0));
    EXPECT_EQ(f.m_LineWidth, 2);
    EXPECT_EQ(f.m_Filled, 1);
    ASSERT_EQ(f.np(), 5);
    EXPECT_EQ(*f.CLinePoints::GetPoint(2), CPoint3d(10, 10, 0));
    ASSERT_EQ(f.GetFilletCount(), 1);
    EXPECT_EQ(f.m_Fillets[0].m_Point, 1);
    EXPECT_EQ(f.m_Fillets[0].m_Center, CPoint3d(8, 2, 0));
    EXPECT_EQ(f.m_Fillets[0].m_RadiusText, CString("2"));
    EXPECT_EQ(f.m_Fillets[0].m_NormalColor, 1);
    // Storing again also covers what is not checked one by one above, such as the name, the label
    // point and the frame.
    EXPECT_EQ(StoreRecord(f), FixtureRecord());
}

TEST(PolylineRecord, TravelsAsAnObjectOfItsOwnClass)
{
    CLineFig f = MakeFixtureFigure();
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << static_cast<const CObject*>(&f);
        // Closing the archive flushes its buffer into the file; without it the bytes read below
        // could be incomplete.
        ar.Close();
    }
    ByteWriter head;
    // An archive puts a class header before the first object of a class: the new-class tag 0xFFFF,
    // the schema number 1, the name's length 8 and the name without a terminator. The plain record
    // follows directly.
    head.W(0xFFFF).W(1).W(8);
    for (char c : std::string("CLineFig")) head.B(static_cast<BYTE>(c));
    Bytes expected = head.out;
    const Bytes record = FixtureRecord();
    expected.insert(expected.end(), record.begin(), record.end());
    EXPECT_EQ(file.Data(), expected);

    // Loading starts from the hand-written bytes, so reading is tested separately from writing.
    // The file works on the vector's own memory, so the vector must outlive it.
    CMemFile in(expected.data(), static_cast<UINT>(expected.size()));
    CArchive ar(&in, CArchive::load);
    // A null class argument accepts whatever class the header names. The object is created on the
    // heap and belongs to the caller, hence the delete at the end.
    CObject* obj = ar.ReadObject(nullptr);
    auto* back = dynamic_cast<CLineFig*>(obj);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsKindOf(RUNTIME_CLASS(CContour)));
    EXPECT_EQ(back->np(), 5);
    delete obj;
}

TEST(PolylineRecord, DamagedRecordsFailCleanly)
{
    Messages messages;
    const Bytes good = FixtureRecord();
    // Every truncation is refused by the archive, never read past.
    for (size_t n = 0; n < good.size(); ++n) {
        CLineFig f;
        Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_THROW(LoadRecord(f, cut), CArchiveException) << n;
    }
    // Offsets are counted back from the end of the record: 80 bytes of fillet, 4 of fillet count,
    // 5 * 24 = 120 of vertices and 4 for the vertex count itself put it 208 bytes before the end.
    // The fillet count lies 84 before the end.
    const size_t vertexCount = good.size() - 4 - (2 + 4 + 72 + 2) - 5 * 24 - 4;
    const size_t filletCount = good.size() - (2 + 4 + 72 + 2) - 4;
    // Each case overwrites one 4-byte value. After the vertex count 204 bytes remain, so 8
    // vertices (192 bytes) would still fit and 9 (216 bytes) is the smallest count that runs out
    // of data. For the fillets, index 5 is one past the last vertex and 0xFFFFFFFF is -1 when
    // signed.
    struct Case {
        const char* what;
        size_t offset;
        DWORD value;
        bool loads;
    } cases[] = {
        {"vertex count beyond the data", vertexCount, 0xFFFFFFFF, false},
        {"vertex count a little too large", vertexCount, 9, false},
        {"fillet count beyond the data", filletCount, 0x10000000, false},
        {"fillet bound to a missing vertex", filletCount + 4 + 2, 5, true},
        {"fillet bound to a negative vertex", filletCount + 4 + 2, 0xFFFFFFFF, true},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        std::memcpy(bad.data() + c.offset, &c.value, 4);
        CLineFig f;
        if (!c.loads) {
            EXPECT_THROW(LoadRecord(f, bad), CArchiveException) << c.what;
            continue;
        }
        ASSERT_NO_THROW(LoadRecord(f, bad)) << c.what;
        // The stray fillet is dropped; the polyline measures and draws its
        // vertices only.
        EXPECT_EQ(f.GetFilletCount(), 0) << c.what;
        // The plain perimeter is 4 * 10 = 40. A fillet of radius 2 would cut 4 off the corner and
        // add an arc of pi, about 39.14, so this also shows that the fillet has no effect.
        EXPECT_NEAR(f.GetLength(), 40.0, 1e-12) << c.what;
    }
}

// ---------------------------------------------------------------------------
// DXF

namespace {
// Coordinates are passed as finished text, ten characters wide with five decimals, so that padding
// is compared too. The layer is fixed at 2, which is why the tests using this set m_Layer to 2.
std::string Vertex(const char* x, const char* y, const char* z)
{
    return std::string("0\nVERTEX\n  8\n2\n10\n") + x + "\n20\n" + y + "\n30\n" + z + "\n";
}
}  // namespace

TEST(PolylineDxf, ThreeVerticesMakeOnePolylineEntity)
{
    CLineFig f = MakePolyline({{10, 20, 0}, {30, 40, 0}, {50, 0, 0}});
    f.m_Layer = 2;
    f.SetLineStyle(0xFFC0);
    std::string out;
    ASSERT_EQ(f.WriteDXFText(out), 0);
    // Group 66 with value 1 announces that vertices follow, up to SEQEND. No width groups 40 and
    // 41 are expected here, because the thickness was never set.
    const std::string expected = std::string("0\nPOLYLINE\n  8\n2\n  6\nHIDDEN\n  62\n 7\n  66\n     1\n") +
                                 "  10\n0.0\n  20\n0.0\n  30\n0.0\n" + Vertex("  10.00000", "  20.00000", "   0.00000") +
                                 Vertex("  30.00000", "  40.00000", "   0.00000") +
                                 Vertex("  50.00000", "   0.00000", "   0.00000") + "0\nSEQEND\n";
    EXPECT_EQ(out, expected);
}

TEST(PolylineDxf, WidthLineAndUnknownStyle)
{
    // Thickness 1 gives the widths (1 + 1) / 2; a style the line-type table
    // does not have is written as CONTINUOUS; two vertices are one LINE.
    CLineFig three = MakePolyline({{0, 0, 0}, {1, 0, 0}, {1, 1, -2.5}});
    three.m_Layer = 2;
    three.SetLineWidth(1);
    three.SetLineStyle(0x1234);
    std::string out;
    ASSERT_EQ(three.WriteDXFText(out), 0);
    // Cutting at the first vertex compares the header alone, where groups 40 and 41 carry the
    // start and end width.
    EXPECT_EQ(out.substr(0, out.find("0\nVERTEX")),
              "0\nPOLYLINE\n  8\n2\n  6\nCONTINUOUS\n  62\n 7\n  66\n     1\n  10\n0.0\n  20\n0.0\n  30\n0.0\n"
              "  40\n1.00\n  41\n1.00\n");
    EXPECT_NE(out.find("30\n  -2.50000\n"), std::string::npos);

    CLineFig two = MakePolyline({{1.5, 2, 3}, {4, 5, 6.25}});
    two.m_Layer = 2;
    two.SetLineStyle(0xFFEA);  // shared by PHANTOM and DIVIDE2: the first row's name
    out.clear();
    ASSERT_EQ(two.WriteDXFText(out), 0);
    EXPECT_EQ(out, "0\nLINE\n  8\n2\n  6\nPHANTOM\n  62\n 7\n 10\n   1.50000\n 20\n   2.00000\n 30\n   3.00000\n"
                   " 11\n   4.00000\n 21\n   5.00000\n 31\n   6.25000\n");

    // A single vertex makes no entity, yet the call still reports success with 0.
    CLineFig one = MakePolyline({{1, 1, 1}});
    out.clear();
    EXPECT_EQ(one.WriteDXFText(out), 0);
    EXPECT_TRUE(out.empty());
}

TEST(PolylineDxf, FilletArcsAreWrittenAsVertices)
{
    CLineFig f = MakePolyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    f.m_Layer = 2;
    CSelectPrim corner;
    corner.Index = 1;
    ASSERT_EQ(f.MakeFillet("2", &corner), 0);
    std::string out;
    ASSERT_EQ(f.WriteDXFText(out), 0);
    // The quarter arc of radius 2 at the default modelling tolerance 0.1:
    // ceil((pi / 2) / (2 acos(0.95))) = 3 steps, 4 points, and the two ends.
    size_t vertices = 0;
    for (size_t at = out.find("VERTEX"); at != std::string::npos; at = out.find("VERTEX", at + 1)) ++vertices;
    EXPECT_EQ(vertices, 6u);
    // Dropping 13 characters removes the entity name and the layer's group code, leaving the layer
    // value and the coordinates. The point sought is the arc's start, 2 before the corner (10, 0,
    // 0).
    EXPECT_NE(out.find(Vertex("   8.00000", "   0.00000", "   0.00000").substr(13)), std::string::npos);
}

TEST(PolylineDxf, WriteGoesThroughTheInstalledWriter)
{
    // The string is static because the writer is a lambda without captures, which could not reach
    // an ordinary local variable.
    static std::string written;
    SetCurveDxfWriter([](CDxfFile*, const char* text) {
        written += text;
        return 0;
    });
    CLineFig f = MakePolyline({{0, 0, 0}, {1, 0, 0}});
    auto* file = reinterpret_cast<CDxfFile*>(&written);  // any non-null handle
    EXPECT_EQ(f.WriteDXF(file), 0);
    EXPECT_EQ(written.rfind("0\nLINE\n", 0), 0u);
    // The writer is shared state, so it is removed again to keep later tests from appending to
    // this string.
    SetCurveDxfWriter(nullptr);
}

// Archive forms written byte for byte against fixtures from the record
// layouts, and read back.
#include "archive_helpers.h"

#include "geometry/partid.h"
#include "geometry/plane.h"
#include "geometry/point3d.h"
#include "geometry/pointrecords.h"
#include "geometry/quadcell.h"
#include "geometry/selectprim.h"

#include <gtest/gtest.h>

// Checks the stored form of geometry records byte by byte: a value goes through a storing archive
// into memory, is compared with bytes built by hand, and in most tests is then loaded into a fresh
// object. The hand-built bytes matter because an error made alike in storing and loading would
// survive a round trip. Two tests feed the load a bad depth or too few bytes.
TEST(Archive, PointIsThreeDoubles)
{
    auto bytes = StoreBytes([](CArchive& ar) { ar << CPoint3d(1, 2, -1); });
    std::vector<BYTE> expect;
    for (double d : {1.0, 2.0, -1.0}) AppendDouble(expect, d);
    EXPECT_EQ(bytes, expect);
    EXPECT_EQ(bytes.size(), 24u);

    // All 24 bytes must be zero, so each coordinate is positive zero; a negative zero would set a
    // sign bit and fail.
    auto zero = StoreBytes([](CArchive& ar) { ar << CPoint3d(); });
    EXPECT_EQ(zero, std::vector<BYTE>(24, 0));

    CPoint3d back;
    LoadBytes(bytes, [&](CArchive& ar) { ar >> back; });
    EXPECT_EQ(back, CPoint3d(1, 2, -1));
}

TEST(Archive, PlaneIsFourDoubles)
{
    auto bytes = StoreBytes([](CArchive& ar) { ar << CPlane(0, 0, 1, -1); });
    std::vector<BYTE> expect;
    for (double d : {0.0, 0.0, 1.0, -1.0}) AppendDouble(expect, d);
    EXPECT_EQ(bytes, expect);
    CPlane back;
    LoadBytes(bytes, [&](CArchive& ar) { ar >> back; });
    EXPECT_EQ(back.c, 1.0);
    EXPECT_EQ(back.d, -1.0);
}

TEST(Archive, Point2fIsTwoFloats)
{
    auto bytes = StoreBytes([](CArchive& ar) { ar << CPoint2f(1.0f, 2.0f); });
    EXPECT_EQ(bytes, (std::vector<BYTE>{0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40}));
    CPoint2f back;
    LoadBytes(bytes, [&](CArchive& ar) { ar >> back; });
    EXPECT_EQ(back.x, 1.0f);
    EXPECT_EQ(back.y, 2.0f);
}

TEST(Archive, PartIdIsDepthThenTenWords)
{
    CPartID id;
    id.m_Level[0] = 7;
    // The push raises the depth from 0 to 1 and fills level 1, so 0x0102 appears low byte first
    // after the 07 00 of level 0. One depth byte plus ten two-byte words make 21, unused levels
    // included.
    id.PushLevel(0x0102);
    auto bytes = StoreBytes([&](CArchive& ar) { ar << id; });
    std::vector<BYTE> expect = {0x01, 0x07, 0x00, 0x02, 0x01};
    expect.resize(21, 0);
    EXPECT_EQ(bytes, expect);

    CPartID back;
    LoadBytes(bytes, [&](CArchive& ar) { ar >> back; });
    EXPECT_TRUE(back.IsIdentical(id));
}

TEST(Archive, PartIdDepthBeyondNineIsClampedOnLoad)
{
    std::vector<BYTE> bytes(21, 0);
    // Ten levels give 9 as the last valid index. A depth of 200 kept as read would send later
    // level accesses far outside the array.
    bytes[0] = 200;
    CPartID back;
    LoadBytes(bytes, [&](CArchive& ar) { ar >> back; });
    EXPECT_EQ(back.m_Depth, 9);
    EXPECT_EQ(back.PushLevel(1), 1);  // full, and nothing written out of range
}

TEST(Archive, SelectPrimIs48Bytes)
{
    CSelectPrim p;
    p.PartID.m_Level[0] = 3;
    p.ID = 0x11223344;
    p.DraftID = 2;
    p.ViaView = 1;
    p.Index = -1;
    p.SubIndex = 5;
    p.SubKind = 4;
    p.Kind = 33;
    p.IsSubFigure = 1;
    auto bytes = StoreBytes([&](CArchive& ar) { ar << p; });
    // The 21 bytes of the part id come first, then six four-byte integers from ID to SubKind, then
    // the three bytes 33, 0, 1: 21 + 24 + 3 = 48. Index -1 shows as four FF bytes.
    std::vector<BYTE> expect = {0x00, 0x03, 0x00};  // depth, level 0
    expect.resize(21, 0);
    for (BYTE b : {0x44, 0x33, 0x22, 0x11, 2, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0, 4, 0, 0, 0,
                   33, 0, 1})
        expect.push_back(b);
    ASSERT_EQ(bytes.size(), 48u);
    EXPECT_EQ(bytes, expect);

    CSelectPrim back;
    LoadBytes(bytes, [&](CArchive& ar) { ar >> back; });
    EXPECT_TRUE(back == p);
}

TEST(Archive, CellIsItsFourVerticesOnly)
{
    CQuadCell cell;
    cell.SetCorners({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0});
    cell.Update(1);
    // A nonzero tag makes its absence from the stream visible: the size stays at 256 and the
    // reloaded cell keeps tag 0.
    cell.m_Tag = 77;
    auto bytes = StoreBytes([&](CArchive& ar) { cell.WriteVertices(ar); });
    ASSERT_EQ(bytes.size(), 256u);
    // Vertex 2: position (1, 1, 0), normal (0, 0, 1), s 1, t 1.
    std::vector<BYTE> v2;
    for (double d : {1.0, 1.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) AppendDouble(v2, d);
    // Eight doubles make a vertex 64 bytes long, so V2 fills bytes 128 to 191.
    EXPECT_EQ(std::vector<BYTE>(bytes.begin() + 128, bytes.begin() + 192), v2);

    auto vertex = StoreBytes([&](CArchive& ar) { ar << cell.V2; });
    EXPECT_EQ(vertex, v2);

    CQuadCell back;
    LoadBytes(bytes, [&](CArchive& ar) { back.ReadVertices(ar); });
    EXPECT_EQ(back.V2.P, CPoint3d(1, 1, 0));
    EXPECT_EQ(back.V3.t, 1.0);
    EXPECT_EQ(back.m_Tag, 0);
}

TEST(Archive, WrongDirectionAndShortInputThrow)
{
    auto bytes = StoreBytes([](CArchive& ar) { ar << CPoint3d(1, 2, 3); });
    // Twenty bytes hold x and y but only half of z, so the load must throw on the third double.
    bytes.resize(20);
    CPoint3d p;
    EXPECT_THROW(LoadBytes(bytes, [&](CArchive& ar) { ar >> p; }), CArchiveException);
    EXPECT_THROW(LoadBytes(bytes, [&](CArchive& ar) { ar << p; }), CArchiveException);
}

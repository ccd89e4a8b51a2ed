// The surface record: round trip, byte layout, older versions, damaged
// records; the "surf1" text block and the debug listing.
#include "surface_test_util.h"
#include "support/message_capture.h"

#include "platform/exceptions.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Bytes of a little-endian value.
template <class T>
void Put(std::vector<BYTE>& out, T v)
{
    // Copies the value as it lies in memory, so the bytes come out little-endian only on a
    // little-endian host. Callers name T explicitly because it sets the field width: a plain 0
    // would deduce int and write four bytes where a WORD needs two.
    const auto* b = reinterpret_cast<const BYTE*>(&v);
    out.insert(out.end(), b, b + sizeof(T));
}

// A 2 x 2 record of the given version written by hand, no trim lines.
std::vector<BYTE> HandRecord(WORD version)
{
    // The order of the Put calls is the layout itself. With no trim lines every field sits at a
    // fixed offset: the line count at 6, the points per line at 10, the nodes from 14 on. The
    // tests below patch bytes by these offsets.
    std::vector<BYTE> r;
    Put<WORD>(r, version);
    Put<DWORD>(r, 0x00070002);  // ID
    Put<DWORD>(r, 2);           // lines
    Put<DWORD>(r, 2);           // points per line
    // Each node is 14 doubles, and every value tells its node and member: node k, member m holds k
    // * 100 + m, so a shifted read shows up at once.
    for (int k = 0; k < 4; ++k)
        for (int m = 0; m < 14; ++m) Put<double>(r, k * 100 + m);
    Put<DWORD>(r, 0x00FF00);  // colour
    Put<BYTE>(r, 3);          // render mode
    Put<BYTE>(r, 2);          // material part: depth, ten levels
    for (int l = 0; l < 10; ++l) Put<WORD>(r, static_cast<WORD>(l < 2 ? l + 4 : 0));
    Put<DWORD>(r, 17);  // material id
    Put<BYTE>(r, 1);    // flip
    Put<WORD>(r, 0);    // no cut-outs
    Put<WORD>(r, 0);    // no edges
    Put<WORD>(r, 6);    // trim counter
    Put<WORD>(r, 7);    // kind
    Put<DWORD>(r, 2);   // wall face
    // Sixteen doubles of an identity matrix, except that element 0 is 2.0. That lets a test tell a
    // matrix read from the record from a default one.
    if (version < 2)
        for (int m = 0; m < 16; ++m) Put<double>(r, m == 0 ? 2.0 : (m % 5 == 0 ? 1.0 : 0.0));
    Put<float>(r, 300.0f);
    Put<WORD>(r, 0);  // not cuttable
    Put<float>(r, 0.25f);
    Put<float>(r, 0.5f);
    if (version >= 1) Put<WORD>(r, 3);
    // Two offsets, two scales and the angle; from version 2 on they stand in for the matrix.
    if (version >= 2)
        for (float f : {1.0f, 2.0f, 3.0f, 4.0f, 45.0f}) Put<float>(r, f);
    return r;
}

}  // namespace

TEST(SurfaceStore, RoundTripKeepsWhatTheRecordHolds)
{
    CSurface s;
    MakeGrid(s, 3, 2, [](int i, int j) { return CPoint3d(i * 10.0, j * 7.0, i * j * 1.5); });
    s.ID = 0x00030001;
    s.m_Color = 0x010203;
    s.m_RenderMode = 5;
    s.m_Flip = 1;
    s.m_Type = SURFACE_REVOLVED;
    s.m_TrimCounter = 4;
    s.m_WallFace = 1;
    s.m_MapSize = 125.5f;
    s.m_Cuttable = 0;
    s.m_MapOffsetS = 0.5f;
    s.m_MapOffsetT = -1.5f;
    s.m_MapRectangle = 255;
    s.m_Face.m_MaterialID = 42;
    s.m_Face.m_MaterialPartID.PushLevel(3);
    s.m_Face.SetTexturePlacement(1, 2, 3, 4, 30);
    auto* cut = new CTrimLine(3);
    cut->GetNode(1)->iz = 2;
    cut->m_dir = 1;
    cut->m_trimNo = 3;
    s.m_Cutout.push_back(cut);
    s.BuildEdges();  // trimmed: keeps no border edges, so add two by hand
    // These two take the IDs 0 and 1. ClearEdges drops the lines but not the count, so the two
    // edges added next get 2 and 3, and the record has to carry IDs that differ from list
    // positions.
    s.AddEdge(new CTrimLine(2));
    s.AddEdge(new CTrimLine(4));
    s.ClearEdges();
    s.AddEdge(s.EdgeAtT(1));
    s.AddEdge(s.EdgeAtS(3));
    // The outline and m_HalfT are set only to show that they are not stored: the loaded surface
    // must have an empty outline and 0.
    s.m_Outline.push_back(new CTrimLine(2));
    s.m_HalfT = 2;

    const std::vector<BYTE> bytes = StoreSurface(s);
    CSurface r;
    LoadSurface(r, bytes);
    ASSERT_EQ(r.m_np, 3);
    ASSERT_EQ(r.m_nl, 2);
    EXPECT_EQ(0, std::memcmp(r.m_Nodes, s.m_Nodes, sizeof(SSurfaceNode) * 6));
    EXPECT_EQ(r.ID, s.ID);
    EXPECT_EQ(r.m_Color, s.m_Color);
    EXPECT_EQ(r.m_RenderMode, 5);
    EXPECT_EQ(r.m_Flip, 1);
    EXPECT_EQ(r.m_Type, SURFACE_REVOLVED);
    EXPECT_EQ(r.m_TrimCounter, 4);
    EXPECT_EQ(r.m_WallFace, 1u);
    EXPECT_EQ(r.m_MapSize, 125.5f);
    EXPECT_EQ(r.m_Cuttable, 0);
    EXPECT_EQ(r.m_MapOffsetS, 0.5f);
    EXPECT_EQ(r.m_MapOffsetT, -1.5f);
    EXPECT_EQ(r.m_MapRectangle, 255);
    EXPECT_EQ(r.m_Face.m_MaterialID, 42u);
    EXPECT_TRUE(r.m_Face.m_MaterialPartID.IsIdentical(s.m_Face.m_MaterialPartID));
    EXPECT_EQ(r.m_Face.m_TexScaleY, 4.0f);
    EXPECT_EQ(r.m_Face.m_TexAngle, 30.0f);
    ASSERT_EQ(r.m_Cutout.size(), 1u);
    EXPECT_EQ(r.m_Cutout[0]->GetCount(), 3);
    EXPECT_EQ(r.m_Cutout[0]->GetNode(1)->iz, 2);
    EXPECT_EQ(r.m_Cutout[0]->m_trimNo, 3);
    ASSERT_EQ(r.GetEdgeCount(), 2);
    EXPECT_EQ(r.m_Edge[0]->ID, 2);
    EXPECT_EQ(r.m_Edge[1]->ID, 3);
    EXPECT_EQ(r.m_Edge[1]->GetCount(), 2);
    EXPECT_TRUE(r.m_Outline.empty());
    EXPECT_EQ(r.m_HalfT, 0);
    // Storing again gives the same bytes.
    const std::vector<BYTE> again = StoreSurface(r);
    ASSERT_EQ(again.size(), bytes.size());
    // Comparing byte by byte, and not vector against vector, names the offset of the first
    // difference.
    for (size_t k = 0; k < bytes.size(); ++k) ASSERT_EQ(again[k], bytes[k]) << "byte " << k;

    // An edge added after loading does not reuse a stored ID.
    r.AddEdge(new CTrimLine(2));
    EXPECT_EQ(r.m_Edge[2]->ID, 4);
}

TEST(SurfaceStore, VersionTwoLayoutByteForByte)
{
    CSurface s;
    LoadSurface(s, HandRecord(2));
    EXPECT_EQ(StoreSurface(s), HandRecord(2));
    EXPECT_EQ(s.m_Face.m_TexAngle, 45.0f);
    EXPECT_EQ(s.m_MapRectangle, 3);
    // Node (1, 1) is number 1 * 2 + 1 = 3 and t is its last member, 13, which gives 3 * 100 + 13 =
    // 313.
    EXPECT_EQ(s.GetNodeAt(1, 1)->t, 313.0);
    EXPECT_EQ(s.m_Face.m_MaterialPartID.m_Level[1], 5);
}

TEST(SurfaceStore, OlderVersionsLoad)
{
    CSurface one;
    LoadSurface(one, HandRecord(1));
    EXPECT_EQ(one.m_MapRectangle, 3);
    EXPECT_EQ(one.m_Face.m_TexMatrix.m[0], 2.0);
    // This field comes after the matrix, so it is right only if all 128 matrix bytes were
    // consumed.
    EXPECT_EQ(one.m_MapOffsetT, 0.5f);
    EXPECT_EQ(one.m_Face.m_TexAngle, 0.0f);

    CSurface zero;
    LoadSurface(zero, HandRecord(0));
    // Version 0 has no mapping mode in the record; the loaded surface ends up with 1.
    EXPECT_EQ(zero.m_MapRectangle, 1);
    EXPECT_EQ(zero.m_Cuttable, 0);
    EXPECT_EQ(zero.m_Type, SURFACE_PLANE);
    // Written again as version 2.
    const std::vector<BYTE> again = StoreSurface(zero);
    EXPECT_EQ(again[0], 2);
    // Dropping the matrix (128 bytes) and adding the mode and placement (2 + 20) turns 647 bytes
    // into 541.
    EXPECT_EQ(again.size(), HandRecord(2).size());
}

TEST(SurfaceStore, DamagedRecordsAreRefusedBeforeAllocating)
{
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
    };
    std::vector<Case> cases;
    {
        std::vector<BYTE> r = HandRecord(2);
        r[0] = 3;
        cases.push_back({"unknown version", r});
    }
    {
        std::vector<BYTE> r = HandRecord(2);
        // 2^28 lines of 2^28 points make 2^56 nodes. A 32-bit product would wrap to 0 and look
        // like an empty grid.
        const DWORD big = 0x10000000;
        std::memcpy(&r[6], &big, 4);
        std::memcpy(&r[10], &big, 4);
        cases.push_back({"grid larger than the file", r});
    }
    {
        std::vector<BYTE> r = HandRecord(2);
        // Here a 32-bit product wraps to 1, and the byte size, at 112 bytes a node, no longer fits
        // in 64 bits either.
        const DWORD big = 0xFFFFFFFF;
        std::memcpy(&r[6], &big, 4);
        std::memcpy(&r[10], &big, 4);
        cases.push_back({"grid count overflowing", r});
    }
    {
        std::vector<BYTE> r = HandRecord(2);
        // Leaves one byte of the last float, so the load fails only at the very end of the record.
        for (int k = 0; k < 3; ++k) r.pop_back();
        cases.push_back({"truncated", r});
    }
    {
        std::vector<BYTE> r = HandRecord(2);
        // Offset 493 of the cut-out count: version, ID and grid size, four nodes, colour, render
        // mode, material part, material id, flip. The two bytes written there make the count
        // 0xFFFE, or 65534.
        const size_t cutouts = 2 + 12 + 4 * 112 + 4 + 1 + 21 + 4 + 1;
        r[cutouts] = 0xFE;
        r[cutouts + 1] = 0xFF;
        cases.push_back({"trim line count beyond the record", r});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSurface s;
        // The exception type matters: a std::bad_alloc from trying to allocate the claimed size
        // would fail this check.
        EXPECT_THROW(LoadSurface(s, c.bytes), CArchiveException);
    }
}

TEST(SurfaceStore, OneTrimLineCannotBelongTwice)
{
    // A record whose edge list names one line twice (the second time as a
    // reference back to the first): loading it would give the line two
    // owners.
    CSurface s;
    MakeFlatGrid(s, 2, 2);
    auto* line = new CTrimLine(2);
    s.m_Edge.push_back(line);
    s.m_Edge.push_back(line);
    const std::vector<BYTE> bytes = StoreSurface(s);
    // Takes the second pointer out again, so that s owns the line once when it is destroyed.
    s.m_Edge.pop_back();

    CSurface loaded;
    EXPECT_THROW(LoadSurface(loaded, bytes), CArchiveException);
    // The refused load must not leave the line in the list either.
    EXPECT_EQ(loaded.GetEdgeCount(), 0);
}

TEST(SurfaceStore, Surf1BlockOfATwoByTwoGrid)
{
    CSurface s;
    ASSERT_EQ(s.Create(2, 2), 0);
    s.GetNodeAt(0, 0)->x = 100.0;
    s.GetNodeAt(0, 0)->y = -1.0;
    s.GetNodeAt(1, 1)->t = 1.5e-120;
    s.GetNodeAt(1, 0)->z = 0.000123456789;
    // tmpfile opens in binary mode, so the "\r\n" line ends are compared exactly as written.
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(s.WriteSurf1(f), 0);
    std::rewind(f);
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) text.append(buf, n);
    std::fclose(f);

    const std::string zero = "  0.000000E+000";
    // Every number fills 14 characters with a three-digit exponent. The first is a blank or the
    // minus sign, so a negative value follows its neighbour without a gap.
    const std::string z14 = zero.substr(1);
    std::string want = "surf1  14    2    2   42    0\r\n";
    want += " 1.000000E+002-1.000000E+000";
    for (int k = 0; k < 12; ++k) want += z14;
    want += "\r\n";
    // Second node line, for node (1, 0): i runs fastest, and z is the third member.
    want += z14 + z14 + " 1.234568E-004";
    for (int k = 0; k < 11; ++k) want += z14;
    want += "\r\n";
    for (int k = 0; k < 14; ++k) want += z14;
    want += "\r\n";
    for (int k = 0; k < 13; ++k) want += z14;
    want += " 1.500000E-120\r\n";
    EXPECT_EQ(text, want);
}

TEST(SurfaceStore, DumpListsTheEdges)
{
    CSurface s;
    MakeFlatGrid(s, 2, 2);
    // The upper word is 3 and the lower 0x1f: the listing shows the whole ID in hex as 3001f and
    // the upper word alone as IdPf.
    s.ID = (3u << 16) | 0x1f;
    s.BuildEdges();
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    s.Dump(f);
    std::rewind(f);
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) text.append(buf, n);
    std::fclose(f);
    // rfind with position 0 can match only at the start, so this checks the beginning of the
    // listing and leaves the rest open.
    EXPECT_EQ(text.rfind(" ID=3001f  IdPf=3\n m_MapRectangle=1\n m_MapSize=500.0\n Num Edge=4\n m_Edge 0\n CTrimLine ID=0  np=2", 0), 0u)
        << text;
}

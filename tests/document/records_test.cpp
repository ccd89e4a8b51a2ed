// Records of the document's own classes: lights, storeys, thumbnails, and
// the document's named parameters.
#include "doc_fixture.h"

#include "document/floor.h"
#include "document/layer.h"
#include "document/lightsrc.h"
#include "document/part.h"
#include "document/thumbnail.h"
#include "history/parametr.h"

#include <cstring>

using namespace doctest;

namespace {

template <typename T>
Bytes StoreRecord(T& object)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    object.Serialize(ar);
    ar.Close();
    return file.Data();
}

template <typename T>
void LoadRecord(T& object, const Bytes& bytes)
{
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    object.Serialize(ar);
    EXPECT_EQ(ar.BytesRemaining(), 0u);
}

// Size of the figure record of a nameless figure without steps.
constexpr size_t kFigureRecord = 2 + 4 + 4 + 4 + 4 + 1 + 24 + 21 + 4 * 24 + 1 + 2 + 2;

}  // namespace

using Records = DocTest;

TEST_F(Records, LightRecordInterleavesItsColours)
{
    CLightSrc light(CPoint3d(1, 2, 3));
    light.m_Name.Empty();
    light.m_Kind = CLightSrc::kSpot;
    light.m_Ambient[0] = 0.1f;
    light.m_Diffuse[0] = 0.2f;
    light.m_Specular[0] = 0.3f;
    light.m_Ambient[1] = 0.4f;
    light.m_SpotExponent = 9;
    light.m_ShadowDensity = 0.25f;
    const Bytes bytes = StoreRecord(light);
    ASSERT_EQ(bytes.size(), kFigureRecord + 136);
    const BYTE* own = bytes.data() + kFigureRecord;
    DWORD kind;
    float colours[12];
    double position[3];
    std::memcpy(&kind, own, 4);
    std::memcpy(colours, own + 4, 48);
    std::memcpy(position, own + 52, 24);
    EXPECT_EQ(kind, 0x200u);
    EXPECT_EQ(colours[0], 0.1f);  // ambient R, diffuse R, specular R, ambient G ...
    EXPECT_EQ(colours[1], 0.2f);
    EXPECT_EQ(colours[2], 0.3f);
    EXPECT_EQ(colours[3], 0.4f);
    EXPECT_EQ(position[2], 3.0);
    CLightSrc back;
    LoadRecord(back, bytes);
    EXPECT_EQ(back.m_Kind, light.m_Kind);
    EXPECT_EQ(back.m_Ambient[1], 0.4f);
    EXPECT_EQ(back.m_SpotExponent, 9);
    EXPECT_EQ(back.m_ShadowDensity, 0.25f);
    EXPECT_EQ(back.m_Direction, CPoint3d(0, 0, -1));
    // Stored again, the light gives the same bytes.
    EXPECT_EQ(StoreRecord(back), bytes);
    // A copy has every field, and moving it moves only the position.
    std::unique_ptr<CFigure> copy(light.Clone(FALSE));
    auto* c = static_cast<CLightSrc*>(copy.get());
    EXPECT_EQ(c->m_SpotExponent, 9);
    c->Move(CPoint3d(1, 0, 0), 10);
    EXPECT_EQ(c->m_Position, CPoint3d(11, 2, 3));
    EXPECT_EQ(c->m_Direction, CPoint3d(0, 0, -1));
}

TEST_F(Records, StoreyRecordAndItsOlderForm)
{
    CFloor floor("F", 2);
    floor.m_Level = 300;
    floor.m_Height = 2500;
    CSelectPrim slab;
    slab.ID = 57;
    floor.m_Slabs.Add(slab);
    const Bytes bytes = StoreRecord(floor);
    CFloor back;
    LoadRecord(back, bytes);
    EXPECT_EQ(back.m_Level, 300.0);
    EXPECT_EQ(back.m_Height, 2500.0);
    ASSERT_EQ(back.m_Slabs.GetSize(), 1);
    EXPECT_EQ(back.m_Slabs[0].ID, 57u);
    EXPECT_EQ(back.GetNumLayer(1), 4);
    EXPECT_EQ(back.LayerAt(1)->m_Name, "Wall");

    // Version 0: the Z level only.
    const size_t own = bytes.size() - (4 + 8 + 8 + 8 + 8 + 48 + 4 + 48);
    Bytes v0(bytes.begin(), bytes.begin() + static_cast<long>(own + 12));
    std::memset(v0.data() + own, 0, 4);
    CFloor old;
    LoadRecord(old, v0);
    EXPECT_EQ(old.m_Level, 300.0);
    EXPECT_EQ(old.m_Height, 2700.0);
}

TEST_F(Records, ThumbnailRecordsOfOtherDepthsAreRead)
{
    // An 8-bit picture with 256 table entries: the pixels follow the table.
    const int w = 3, h = 2;
    const DWORD row = CTNBitmap::RowBytes(w, 8);
    const DWORD size = 14 + 40 + 1024 + row * h;
    Bytes rec(size, 0);
    rec[0] = 'B';
    rec[1] = 'M';
    std::memcpy(rec.data() + 2, &size, 4);
    const DWORD offset = 14 + 40 + 1024;
    std::memcpy(rec.data() + 10, &offset, 4);
    const DWORD header = 40;
    std::memcpy(rec.data() + 14, &header, 4);
    std::memcpy(rec.data() + 18, &w, 4);
    std::memcpy(rec.data() + 22, &h, 4);
    const WORD planes = 1, bits = 8;
    std::memcpy(rec.data() + 26, &planes, 2);
    std::memcpy(rec.data() + 28, &bits, 2);
    CTNBitmap bmp;
    LoadRecord(bmp, rec);
    EXPECT_EQ(bmp.GetWidth(), 3);
    EXPECT_EQ(bmp.GetBitsPerPixel(), 8);
    EXPECT_FALSE(bmp.WasDropped());
    // One byte short of its pixels: the record is still read whole, by its
    // own length, but it holds no picture.
    Bytes shortRec = rec;
    const DWORD less = size - 1;
    std::memcpy(shortRec.data() + 2, &less, 4);
    shortRec.pop_back();
    CTNBitmap bad;
    LoadRecord(bad, shortRec);
    EXPECT_TRUE(bad.WasDropped());
    EXPECT_EQ(bad.GetWidth(), 0);
    EXPECT_TRUE(bad.GetDib().empty());
    // Its length beyond the bytes that follow: the stream cannot go on.
    Bytes cut = rec;
    cut.pop_back();
    CTNBitmap lost;
    CMemFile file(cut.data(), static_cast<UINT>(cut.size()));
    CArchive ar(&file, CArchive::load);
    EXPECT_THROW(lost.Serialize(ar), CArchiveException);

    // What the document writes: 24 bits, 180 x 150, 81054 bytes.
    CTNBitmap picture;
    picture.Fill(180, 150, RGB(10, 20, 30));
    const Bytes stored = StoreRecord(picture);
    EXPECT_EQ(stored.size(), 81054u);
    EXPECT_EQ(stored[54], 30);  // blue, green, red
    EXPECT_EQ(stored[56], 10);
}

TEST_F(Records, DocumentParameters)
{
    CVexoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    for (int i = 1; i <= 3; ++i) doc.AddParam(FormatString("p%d", i), "1", nullptr, 0);
    doc.AddParam("p5", "2", nullptr, 0);
    CParametr* generated = doc.AddParamAutoName("3", nullptr);
    ASSERT_NE(generated, nullptr);
    EXPECT_EQ(generated->GetName(), "p6");  // p5 is taken: the next free number
    CParametr* value = doc.AddParamValue(2.5);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetExpression(), "   2.5");
    // An existing name with ask 0 takes the new expression.
    CParametr* again = doc.AddParam("p1", "p5*10", nullptr, 0);
    EXPECT_EQ(again, doc.GetParamByName(CPartID(), "p1"));
    EXPECT_EQ(doc.EvalExpression("p1"), 20.0);
    // The same value with ask 1 returns it without asking.
    EXPECT_EQ(doc.AddParam("p1", "20", nullptr, 1), again);
    EXPECT_TRUE(sink.texts.empty());
    // A path that names no part.
    CPartID nowhere;
    nowhere.m_Level[0] = 99;
    EXPECT_EQ(doc.GetValueParam(nowhere, "p1"), 0.0);
    EXPECT_TRUE(sink.Saw("BAD partID\nGetValueParam"));
    EXPECT_EQ(doc.GetValueParam(CPartID(), "p1+1"), 21.0);
    // A storey's own table answers for figures of that storey.
    CPart* floor = doc.GetPartByIndex(0);
    floor->m_ParamTable->AddParam(new CParametr(0, "h", 3000, "3000"));
    EXPECT_EQ(doc.GetValueParam(floor->m_PartID, "h/2"), 1500.0);
    EXPECT_EQ(doc.GetParamOwner(doc.GetParamByName(floor->m_PartID, "h")), floor->m_ParamTable);
}

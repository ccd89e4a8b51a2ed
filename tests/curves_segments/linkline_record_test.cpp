// The segment's stored record, byte for byte, in both point formats; hostile
// records; construction, copying and point editing.
#include "segment_fixture.h"

#include "platform/archive.h"
#include "platform/file.h"

#include <cstring>

using namespace segtest;

namespace {

using Bytes = std::vector<BYTE>;

// Copies the bytes as they lie in memory, so expected records use the host's byte order. The typed
// helpers below pass fixed sizes of 2, 4 and 8 bytes, and nothing is padded in between.
void Put(Bytes& b, const void* p, size_t n)
{
    const BYTE* q = static_cast<const BYTE*>(p);
    b.insert(b.end(), q, q + n);
}
void PutWord(Bytes& b, WORD v) { Put(b, &v, 2); }
void PutDword(Bytes& b, DWORD v) { Put(b, &v, 4); }
void PutDouble(Bytes& b, double v) { Put(b, &v, 8); }
// Follows the layout of an MFC archive for a class met for the first time: two words, the length
// of the name, then its characters without a terminating zero. For CLinkLine that is 6 + 9 = 15
// bytes.
void PutClassTag(Bytes& b, const char* name)
{
    PutWord(b, 0xFFFF);
    PutWord(b, 1);
    PutWord(b, static_cast<WORD>(std::strlen(name)));
    Put(b, name, std::strlen(name));
}

// The archive lives in an inner scope and is closed there, so that everything it has buffered is
// in the file before the bytes are taken.
Bytes Store(const CObject* obj)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.WriteObject(obj);
        ar.Close();
    }
    return file.Data();
}

// Asks for a CLinkLine, yet a record of a derived class comes back as that class, which the test
// of all straight kinds relies on. An exception from a bad record passes through to the caller.
std::unique_ptr<CLinkLine> Load(const Bytes& bytes)
{
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    std::unique_ptr<CLinkLine> link(static_cast<CLinkLine*>(ar.ReadObject(RUNTIME_CLASS(CLinkLine))));
    ar.Close();
    return link;
}

// The record format is a setting shared by the whole program. Each test starts with format 2 and
// leaves 0 behind, so a test that switches it halfway cannot affect the next one.
class RecordFormat : public ::testing::Test {
protected:
    void SetUp() override { SetLinkRecordFormat(2); }
    void TearDown() override { SetLinkRecordFormat(0); }
    MessageCapture sink;
};

}  // namespace

TEST_F(RecordFormat, StraightSegmentStoresItsRecordByteForByteAndReadsItBack)
{
    CLinkLine link(P(1, 2, 3), P(4, 5, 6));
    link.m_id = 7;
    link.GetPoint(1)->s = 40.5;  // 2D copies are stored as they are
    link.GetPoint(1)->t = -2.25;
    link.m_color = 0x123456;
    link.m_fillet1 = 1;

    Bytes expected;
    PutClassTag(expected, "CLinkLine");
    // After the class tag come the id, then the number of points.
    PutDword(expected, 7);
    PutDword(expected, 2);
    // Five doubles a point: x, y, z, then the plan copies s and t. The first point still has the
    // copies made by the constructor (1, 2); the second has the edited 40.5 and -2.25.
    for (double v : {1.0, 2.0, 3.0, 1.0, 2.0, 4.0, 5.0, 6.0, 40.5, -2.25}) PutDouble(expected, v);
    // The tail is the colour, the start's fillet mark and the end's fillet mark.
    PutDword(expected, 0x123456);
    PutDword(expected, 1);
    PutDword(expected, 0);
    const Bytes stored = Store(&link);
    EXPECT_EQ(stored, expected);

    auto back = Load(stored);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetType(), LINK_STRAIGHT);
    EXPECT_EQ(back->m_id, 7);
    EXPECT_EQ(back->m_color, 0x123456u);
    EXPECT_EQ(back->m_fillet1, 1);
    EXPECT_EQ(back->m_fillet2, 0);
    EXPECT_EQ(back->GetPoint(1)->s, 40.5);
    // Storing the loaded segment again also covers the fields not compared one by one above.
    EXPECT_EQ(Store(back.get()), stored);
}

TEST_F(RecordFormat, EveryStraightKindLoadsAsItsOwnClassAndStoresTheSameBytes)
{
    std::unique_ptr<CLinkLine> kinds[] = {std::make_unique<CLinkLine>(P(0, 0), P(3, 0)),
                                          std::make_unique<CLinkLineHor>(P(0, 1), P(3, 1)),
                                          std::make_unique<CLinkLineVert>(P(2, 0), P(2, 5))};
    for (auto& k : kinds) {
        const Bytes stored = Store(k.get());
        auto back = Load(stored);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetType(), k->GetType());
        EXPECT_EQ(Store(back.get()), stored);
    }
}

TEST_F(RecordFormat, OldRecordsOfThreeDoublesLoadWithTheirPlanCopies)
{
    SetLinkRecordFormat(0);
    Bytes old;
    PutClassTag(old, "CLinkLine");
    PutDword(old, 3);
    PutDword(old, 2);
    // Three doubles a point, with no plan copies. The loader has to fill them from x and y, so 1.5
    // and 2.5 become s and t of the first point.
    for (double v : {1.5, 2.5, 9.0, 7.0, 8.0, 9.0}) PutDouble(old, v);
    PutDword(old, 0xFF8000);
    PutDword(old, 0);
    PutDword(old, 1);
    auto back = Load(old);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->m_num, 2);
    EXPECT_EQ(back->GetPoint(0)->s, 1.5);
    EXPECT_EQ(back->GetPoint(0)->t, 2.5);
    EXPECT_EQ(back->GetPoint(1)->s, 7.0);
    EXPECT_EQ(back->m_fillet2, 1);
    // Stored again, it is a full record.
    SetLinkRecordFormat(2);
    // Two points gain two doubles of 8 bytes each, so the 83 bytes of the old record become 115.
    EXPECT_EQ(Store(back.get()).size(), old.size() + 2 * 16);
}

TEST_F(RecordFormat, HostileRecordsAreRefusedBeforeAnythingIsAllocated)
{
    Bytes lying;
    PutClassTag(lying, "CLinkLine");
    PutDword(lying, 1);
    // Only 8 bytes follow this count, so it cannot be true, and the load has to end in an
    // exception.
    PutDword(lying, 0x7FFFFFFF);  // far more points than the input holds
    PutDouble(lying, 1.0);
    EXPECT_THROW(Load(lying), CException);

    Bytes truncated;
    PutClassTag(truncated, "CLinkLine");
    PutDword(truncated, 1);
    PutDword(truncated, 2);
    // Ten doubles are exactly two full points in format 2, so reading gets past the points and
    // fails in the tail.
    for (int i = 0; i < 10; ++i) PutDouble(truncated, 1.0);
    PutDword(truncated, 0);  // colour, then the fillet marks are missing
    EXPECT_THROW(Load(truncated), CException);
}

// ---- Construction and point access -------------------------------------------------

TEST(LinkLineBasics, ConstructionCopyAndAccess)
{
    MessageCapture sink;
    CLinkLine plain;
    EXPECT_EQ(plain.m_num, 0);
    EXPECT_EQ(plain.m_color, kLinkDefaultColor);
    EXPECT_EQ(plain.m_axis[0], 1.0);

    CLinkLine link(1, 2, 3, 4);
    // The constructor from four numbers takes x and y of both ends and fills the plan copies too.
    EXPECT_EQ(link.GetPoint(1)->s, 3.0);
    EXPECT_EQ(link.GetPoint(1)->t, 4.0);
    // Any index outside the records gives record 0.
    EXPECT_EQ(link.GetPoint(2), link.GetPoint(0));
    EXPECT_EQ(link.GetPoint(-1), link.GetPoint(0));
    CPoint3d out;
    // Unlike GetPoint, CopyPoint reports an index outside the records by returning 1.
    EXPECT_EQ(link.CopyPoint(2, out), 1);
    EXPECT_EQ(LinkGetPoint(nullptr, 0), nullptr);
    EXPECT_TRUE(sink.Saw("CLinkLine=NULL "));

    auto sketch = Chain({P(0, 0), P(5, 0), P(5, 5)});
    CLinkLine* owned = sketch->GetLink(1);
    owned->m_color = 0x00FF00;
    owned->m_fillet2 = 1;
    std::unique_ptr<CLinkLine> copy(owned->Clone());
    EXPECT_EQ(copy->m_owner, nullptr);  // a copy is free until added
    EXPECT_EQ(copy->m_id, owned->m_id);
    EXPECT_EQ(copy->m_color, 0x00FF00u);
    EXPECT_EQ(copy->m_fillet2, 1);

    // The temporary is gone after this statement; the clone is an object of its own and keeps the
    // horizontal class although it is held through the base.
    std::unique_ptr<CLinkLine> hor(CLinkLineHor(P(0, 0), P(4, 0)).Clone());
    EXPECT_EQ(hor->GetType(), LINK_HOR);
}

TEST(LinkLineBasics, ReverseMovesWholeRecords)
{
    CLinkLine link(P(0, 0), P(3, 4));
    // A value different from x = 0 shows that the plan copy travels with its point instead of
    // being worked out again.
    link.GetPoint(0)->s = 11;
    link.Reverse();
    ExpectNear(link.PointXYZ(0), P(3, 4));
    EXPECT_EQ(link.GetPoint(1)->s, 11.0);
}

TEST(LinkLineEditing, MovesShorterThanTheToleranceAreRefused)
{
    MessageCapture sink;
    CLinkLine link(P(0, 0), P(10, 0));
    // The end would land 0.0002 from the start, so the call returns 1 and the old end stays.
    EXPECT_EQ(link.SetPoint(1, P(0.0002, 0)), 1);
    ExpectNear(link.PointXYZ(1), P(10, 0));
    EXPECT_EQ(link.SetPoint(0, P(0, 0)), 0);  // the same start is no move at all
    EXPECT_EQ(link.SetPoint(2, P(1, 1)), 1);
    EXPECT_TRUE(sink.Saw("np>=m_num!"));
    EXPECT_EQ(link.SetPoint(-1, P(1, 1)), 1);
    EXPECT_TRUE(sink.Saw("np<0!"));
    EXPECT_EQ(link.SetEndPoint(P(0.0001, 0)), 1);
    EXPECT_EQ(link.SetStartPoint(P(10, 0.0001)), 1);
    EXPECT_EQ(link.SetPoint(1, P(7, 1, 2)), 0);
    EXPECT_EQ(link.GetPoint(1)->s, 7.0);
    EXPECT_EQ(link.GetPoint(1)->t, 1.0);
}

TEST(LinkLineEditing, MovingTheStartOfTheFirstSegmentFollowsAcrossTheClosingVertexOnlyWhenClosed)
{
    for (bool closed : {false, true}) {
        auto s = Chain({P(0, 0), P(10, 0), P(10, 10), P(0, 0)}, closed);
        // The last argument asks the neighbour to follow. In the open chain the last end stays
        // behind although it lay on the same spot: equal coordinates alone do not connect two
        // segments.
        EXPECT_EQ(s->GetLink(0)->SetPoint(0, P(-1, -1), 1), 0);
        const CPoint3d lastEnd = s->GetLink(2)->PointXYZ(1);
        if (closed)
            ExpectNear(lastEnd, P(-1, -1));
        else
            ExpectNear(lastEnd, P(0, 0));
        // Moving an end drags the next segment's start.
        EXPECT_EQ(s->GetLink(0)->SetPoint(1, P(11, 1), 1), 0);
        ExpectNear(s->GetLink(1)->PointXYZ(0), P(11, 1));
    }
}

TEST(LinkLineEditing, TransformsKeepThePlanCopiesUnlessScaling)
{
    CLinkLine link(P(1, 0, 2), P(3, 0, 2));
    // Direction times distance: y rises by 5 while t stays 0.
    link.Move(P(0, 1, 0), 5);
    ExpectNear(link.PointXYZ(0), P(1, 5, 2));
    EXPECT_EQ(link.GetPoint(0)->t, 0.0);
    link.MoveTo(P(0, 0, 0), P(0, 0, 1e-7));  // too short to mean a move
    ExpectNear(link.PointXYZ(0), P(1, 5, 2));
    // Scaling doubles (3, 5, 2) to (6, 10, 4) and the stored s from 3 to 6. The t left at 0 by the
    // move stays 0, as From2D shows at the end.
    link.Scale(P(0, 0, 0), 2, 2, 2);
    ExpectNear(link.PointXYZ(1), P(6, 10, 4));
    EXPECT_EQ(link.GetPoint(1)->s, 6.0);
    link.MirrorLocalZ();
    EXPECT_EQ(link.PointXYZ(1).z, -4.0);
    CSystemCoord cs(P(1, 1, 1), P(0, 1, 0), P(-1, 0, 0), P(0, 0, 1));
    link.ToCS(cs);
    link.FromCS(cs);
    ExpectNear(link.PointXYZ(1), P(6, 10, -4), 1e-12);
    // Takes x and y from s = 6 and t = 0 and sets z to 0, which discards y = 10 and z = -4.
    link.From2D();
    ExpectNear(link.PointXYZ(1), P(6, 0, 0));
}

TEST(LinkLineEditing, PlanCopiesFollowTheOwnersFrame)
{
    auto s = Chain({P(0, 0), P(10, 0)});
    s->m_Frame = CSystemCoord(P(5, 0, 0), P(0, 1, 0), P(-1, 0, 0), P(0, 0, 1));
    CLinkLine* l = s->GetLink(0);
    l->To2D();
    EXPECT_NEAR(l->GetPoint(1)->s, 0.0, 1e-12);   // (10, 0) is 5 along the frame's -y
    EXPECT_NEAR(l->GetPoint(1)->t, -5.0, 1e-12);
    l->GetPoint(1)->s = 2;
    // Back through the frame: origin (5, 0) plus 2 along (0, 1) minus 5 along (-1, 0) gives (10,
    // 2).
    EXPECT_EQ(l->ToOwnerCS(), 0);
    ExpectNear(l->PointXYZ(1), P(10, 2, 0), 1e-12);
    CLinkLine free(P(0, 0), P(1, 1));
    // A free segment has no owner whose frame could be used, so the call returns 1.
    EXPECT_EQ(free.ToOwnerCS(), 1);
}

// The trim line's limits, copy, spline update and record.
#include "surface_test_util.h"
#include "support/message_capture.h"

#include "platform/exceptions.h"

TEST(TrimLine, PointLimitAndCopy)
{
    MessageCapture msg;
    CTrimLine most(1023);
    EXPECT_EQ(most.GetCount(), 1023);
    CTrimLine tooMany(1024);
    EXPECT_EQ(tooMany.GetCount(), 0);
    EXPECT_TRUE(msg.Saw("Too Many Point\nN>=1024"));

    CTrimLine five(5);
    five.m_trimNo = 7;
    five.GetNode(4)->x = 3.0;
    // The target starts with more points than the source, so the copy must also bring the count
    // down from 20 to 5.
    CTrimLine twenty(20);
    EXPECT_EQ(twenty.Copy(&five), 0);
    EXPECT_EQ(twenty.GetCount(), 5);
    EXPECT_EQ(twenty.m_trimNo, 7);
    EXPECT_EQ(twenty.GetNode(4)->x, 3.0);
    // Index 5 is one past the copied line's last node, 4; such an index yields the first node.
    EXPECT_EQ(twenty.GetNode(5), twenty.GetNode(0));
}

TEST(TrimLine, SplineUpdateAndLength)
{
    MessageCapture msg;
    CTrimLine line(3);
    // Uneven steps of 3 and 4 along one axis make the expected length 7 and the middle tangent
    // exactly +x.
    const double xs[] = {0, 3, 7};
    for (int i = 0; i < 3; ++i) line.GetNode(i)->x = xs[i];
    EXPECT_EQ(line.UpdateSpline(), 0);
    EXPECT_EQ(line.GetNode(0)->p, 0.0);
    EXPECT_NEAR(line.GetLength(), 7.0, 1e-9);
    EXPECT_NEAR(line.GetNode(1)->tx, 1.0, 1e-9);

    CTrimLine poly(3);
    // With type 1 the update leaves tangents at zero, where a fitted one would give ty = 1; the
    // length is still 3 + 4.
    poly.m_type = 1;
    for (int i = 0; i < 3; ++i) poly.GetNode(i)->y = xs[i];
    EXPECT_EQ(poly.UpdateSpline(), 0);
    EXPECT_EQ(poly.GetNode(1)->ty, 0.0);
    EXPECT_DOUBLE_EQ(poly.GetLength(), 7.0);

    CTrimLine none;
    EXPECT_EQ(none.UpdateSpline(), 1);
    EXPECT_TRUE(msg.Saw("Вырожденная прямая."));
}

TEST(TrimLine, RecordRoundTripAndDamagedCounts)
{
    CTrimLine line(2);
    line.GetNode(1)->iz = 2;
    line.GetNode(1)->s = 1.5;
    line.m_type = 1;
    line.ID = 9;
    line.izl = 1;
    line.m_dir = 2;
    line.m_trimNo = 4;
    CMemFile f;
    {
        CArchive ar(&f, CArchive::store);
        line.Serialize(ar);
        // Closing flushes the archive's buffer, so f holds the whole record before its size is
        // checked.
        ar.Close();
    }
    // The count, two points of 80 bytes and 15 bytes of line fields: 179 in all.
    ASSERT_EQ(f.Data().size(), 4u + 2 * 80 + 2 + 4 + 2 + 1 + 2 + 2 + 2);
    std::vector<BYTE> bytes = f.Data();
    {
        CMemFile in(bytes.data(), static_cast<UINT>(bytes.size()));
        CArchive ar(&in, CArchive::load);
        CTrimLine r;
        r.Serialize(ar);
        EXPECT_EQ(r.GetCount(), 2);
        EXPECT_EQ(r.GetNode(1)->iz, 2);
        EXPECT_EQ(r.GetNode(1)->s, 1.5);
        EXPECT_EQ(r.m_type, 1);
        EXPECT_EQ(r.ID, 9);
        EXPECT_EQ(r.izl, 1);
        EXPECT_EQ(r.m_dir, 2);
        EXPECT_EQ(r.m_trimNo, 4);
    }
    // 1024 exceeds the point limit; 1000 is within it but would need 80000 bytes of points, far
    // more than the record holds.
    for (DWORD count : {DWORD{1024}, DWORD{1000}}) {
        std::vector<BYTE> bad = bytes;
        std::memcpy(bad.data(), &count, 4);
        CMemFile in(bad.data(), static_cast<UINT>(bad.size()));
        CArchive ar(&in, CArchive::load);
        CTrimLine r;
        EXPECT_THROW(r.Serialize(ar), CArchiveException) << count;
    }
}

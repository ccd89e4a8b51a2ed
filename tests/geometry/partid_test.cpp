// Part ids, pick records, boxes and the bit test.
#include "geometry/bits.h"
#include "geometry/partid.h"
#include "geometry/report.h"
#include "geometry/selectprim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
std::vector<std::string> g_Messages;
void Capture(const char* text) { g_Messages.emplace_back(text ? text : ""); }

struct FakeFigure {
    DWORD m_ID = 42;
    CPartID m_PartID;
};
}  // namespace

TEST(PartID, PushUpToNineLevels)
{
    g_Messages.clear();
    GeoMessageHandler old = SetGeoMessageHandler(Capture);
    CPartID id;
    for (WORD i = 1; i <= 9; ++i) EXPECT_EQ(id.PushLevel(i), 0);
    EXPECT_EQ(id.m_Depth, 9);
    CPartID before = id;
    EXPECT_EQ(id.PushLevel(10), 1);
    EXPECT_TRUE(id.IsIdentical(before));
    SetGeoMessageHandler(old);
    ASSERT_EQ(g_Messages.size(), 1u);
    EXPECT_EQ(g_Messages[0], "Максимально допустимый уровень вложенности =10");
}

TEST(PartID, EqualityIgnoresDepth)
{
    CPartID a, b;
    a.m_Level[0] = 3;
    b.m_Level[0] = 3;
    b.m_Depth = 4;
    EXPECT_EQ(CPartID::IsEqual(a, b), 1);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a.IsIdentical(b));
    b.m_Level[9] = 1;
    EXPECT_EQ(a.IsEqual(b), 0);
}

TEST(PartID, TextRoundTripAndBoundedInput)
{
    CPartID id;
    id.m_Depth = 2;
    EXPECT_EQ(id.SetFromText("1 2 3 4 5 6 7 8 9 10"), 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(id.m_Level[i], i + 1);
    EXPECT_EQ(id.m_Depth, 2);
    EXPECT_EQ(std::string(id.ToText()), " 1 2 3 4 5 6 7 8 9 10");

    CPartID copy;
    EXPECT_EQ(copy.SetFromText(id.ToText()), 0);
    EXPECT_TRUE(copy == id);

    const CPartID kept = id;
    for (const char* bad : {"1 2 3 4 5 6 7 8 9", "1 2 3 4 5 6 7 8 9 x", "1 2 3 4 5 6 7 8 9 65536",
                            "-1 2 3 4 5 6 7 8 9 10", "1.5 2 3 4 5 6 7 8 9 10"}) {
        EXPECT_EQ(id.SetFromText(bad), 1) << bad;
        EXPECT_TRUE(id.IsIdentical(kept)) << bad;
    }
    // Texts from macro files are bounded: 120 characters or more are refused.
    std::string longText = " 1 2 3 4 5 6 7 8 9 10" + std::string(120, ' ');
    EXPECT_EQ(id.SetFromText(longText.c_str()), 1);
    std::string huge(100000, '7');
    EXPECT_EQ(id.SetFromText(huge.c_str()), 1);
    EXPECT_EQ(id.SetFromText(nullptr), 1);
    EXPECT_EQ(id.SetFromText("65535 0 0 0 0 0 0 0 0 0 99"), 0);
    EXPECT_EQ(id.m_Level[0], 65535);
}

TEST(SelectPrim, FigureRecordsAndEquality)
{
    FakeFigure fig;
    fig.m_PartID.m_Level[0] = 5;
    CSelectPrim p(&fig);
    EXPECT_EQ(p.ID, 42u);
    EXPECT_TRUE(p.PartID == fig.m_PartID);
    EXPECT_EQ(p.Index, 0);

    CSelectPrim q = p;
    EXPECT_TRUE(q == p);
    q.IsSubFigure = 1;
    EXPECT_FALSE(q == p);
    q = p;
    q.PartID.m_Depth = 1;  // the depth counts here
    EXPECT_FALSE(q == p);

    q.Index = 7;
    q.SetFigure(static_cast<const FakeFigure*>(nullptr));
    EXPECT_EQ(q.ID, 0u);
    EXPECT_EQ(q.Index, 0);
    EXPECT_EQ(q.PartID.m_Level[0], 5);  // the part is left as it was
}

TEST(BoundBox, CornersFacesAndMoves)
{
    CBoundBox empty;
    EXPECT_TRUE(empty.IsEmpty());
    empty.UpdateCorners();
    EXPECT_EQ(empty.Corners[0].x, 1e15);
    EXPECT_EQ(empty.Corners[7].x, -1e15);

    CBoundBox box;
    box.AddPoint({0, 0, 0});
    box.AddPoint({2, 4, 4});
    box.UpdateCorners();
    EXPECT_EQ(box.Corners[3], CPoint3d(2, 0, 4));
    EXPECT_EQ(box.Corners[4], CPoint3d(0, 4, 0));
    EXPECT_EQ(box.Center, CPoint3d(1, 2, 2));
    EXPECT_DOUBLE_EQ(box.Radius, 3.0);
    EXPECT_EQ(box.Faces[1].a, -1);
    EXPECT_EQ(box.Faces[1].d, 2);

    CBoundBox same = box;
    box.MoveAlong({1, 0, 0}, -5);
    box.MoveAlong({1, 0, 0}, 1e-7);
    EXPECT_EQ(box.XMin, same.XMin);
    box.MoveBetween({0, 0, 0}, {0, 0, 3});
    EXPECT_DOUBLE_EQ(box.ZMin, 3);
    EXPECT_DOUBLE_EQ(box.ZMax, 7);
    EXPECT_EQ(box.Center, CPoint3d(1, 2, 5));

    CPoint3d c;
    EXPECT_TRUE(same.FindCornerInside(box, c));
    EXPECT_EQ(c, CPoint3d(0, 0, 4));
}

TEST(BoundBox, CrossSegment)
{
    CBoundBox box;
    box.AddPoint({0, 0, 0});
    box.AddPoint({2, 2, 2});
    box.UpdateCorners();
    CPoint3d q;
    CPlane face;
    EXPECT_TRUE(box.CrossSegment({1, 1, 1}, {3, 1, 1}, q, face));
    EXPECT_EQ(q, CPoint3d(2, 1, 1));
    EXPECT_EQ(face.d, 2);
    // Lying in the face x = 0: it qualifies, the parallel line is refused and
    // the search goes on to the face y = 0 that the segment reaches.
    EXPECT_TRUE(box.CrossSegment({0, 1, 1}, {0, -1, 1}, q, face));
    EXPECT_EQ(face.b, -1);
    EXPECT_FALSE(box.CrossSegment({5, 5, 5}, {6, 6, 6}, q, face));
}

TEST(Bits, IsBitSet)
{
    EXPECT_TRUE(IsBitSet(0, 1));
    EXPECT_TRUE(IsBitSet(31, 0x80000000u));
    EXPECT_FALSE(IsBitSet(20, 0x1FE7FFFF));
    EXPECT_FALSE(IsBitSet(19, 0x1FE7FFFF));
    EXPECT_TRUE(IsBitSet(18, 0x1FE7FFFF));
    // Type 0 asks for bit -1: never set, even in a full mask.
    EXPECT_FALSE(IsBitSet(-1, 0xFFFFFFFFu));
    EXPECT_FALSE(IsBitSet(32, 0xFFFFFFFFu));
    EXPECT_FALSE(IsBitSet(1000, 0xFFFFFFFFu));
}

// The point figure: its stored record against a fixture written from the
// record layout, its bounds, its text description, its transforms and the
// pick record it answers.
#include "figure_test_util.h"

#include "curves/figures/apoint3d.h"
#include "geometry/selectprim.h"

#include <cstdio>
#include <memory>
#include <string>

using namespace figtest;

namespace {

// Type 1, id 4, layer 0, no flags, the point colour, the name "Point 4",
// label point 0, the empty part path, the identity frame, version 0,
// reserved 0, no steps; then the point.
Bytes FixtureRecord()
{
    ByteWriter w;
    w.W(1).D(4).D(0).D(0).D(0x68CCCA);
    w.S("Point 4");
    w.P(0, 0, 0);
    w.B(0);
    for (int i = 0; i < 10; ++i) w.W(0);
    w.P(0, 0, 0).P(1, 0, 0).P(0, 1, 0).P(0, 0, 1);
    w.B(0).W(0);
    w.W(0);
    w.P(1.5, -2, 3);
    return w.out;
}

std::string Describe(CAPoint3d& p, bool header)
{
    std::FILE* f = std::tmpfile();
    if (header) p.WriteHeader(f);
    else p.WriteInfo("", f);
    std::rewind(f);
    std::string out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, f)) out += buf;
    std::fclose(f);
    return out;
}

}  // namespace

TEST(PointFigure, RecordIsTheFigurePartThenThreeDoubles)
{
    CAPoint3d p(CPoint3d(1.5, -2, 3));
    p.m_ID = 4;
    p.m_Name = "Point 4";
    EXPECT_EQ(p.m_Type, FIG_TYPE_POINT);
    EXPECT_EQ(StoreRecord(p), FixtureRecord());
    CAPoint3d back;
    LoadRecord(back, FixtureRecord());
    ExpectNear(back.m_Point, CPoint3d(1.5, -2, 3));
    EXPECT_EQ(back.m_ID, 4u);
    EXPECT_EQ(StoreRecord(back), FixtureRecord());
    // A copy keeps the point and the colour; without keepId it leaves its
    // group.
    back.m_Color = 0x123456;
    back.m_Flags |= FIG_GROUPED;
    std::unique_ptr<CFigure> copy(back.Clone(FALSE));
    auto* same = DynamicDowncast<CAPoint3d>(copy.get());
    ASSERT_NE(same, nullptr);
    ExpectNear(same->m_Point, back.m_Point);
    EXPECT_EQ(same->m_Color, 0x123456u);
    EXPECT_FALSE(same->m_Flags & FIG_GROUPED);
    // A point is never empty, so a stored document keeps it.
    EXPECT_FALSE(back.IsEmpty());
}

TEST(PointFigure, BoundsAreTheCubeOfTwentyAroundThePoint)
{
    CAPoint3d p(CPoint3d(1, 2, 3));
    CBoundBox box;
    p.GetBoundBox(box);
    EXPECT_DOUBLE_EQ(box.XMin, -9);
    EXPECT_DOUBLE_EQ(box.YMin, -8);
    EXPECT_DOUBLE_EQ(box.ZMin, -7);
    EXPECT_DOUBLE_EQ(box.XMax, 11);
    EXPECT_DOUBLE_EQ(box.YMax, 12);
    EXPECT_DOUBLE_EQ(box.ZMax, 13);
}

TEST(PointFigure, DescriptionsEndWithTheCoordinatesInFieldsOfSix)
{
    CAPoint3d p(CPoint3d(1, 2, 3));
    p.m_ID = 9;
    const std::string info = Describe(p, false);
    EXPECT_EQ(info.rfind("Точка\nID=9\n", 0), 0u) << info;
    EXPECT_NE(info.find(" x=1.00   ,y=2.00  , z=3.00  \n"), std::string::npos) << info;
    const std::string header = Describe(p, true);
    EXPECT_EQ(header.rfind("Точка\n", 0), 0u) << header;
    EXPECT_NE(header.find(" x=1.00   ,y=2.00  , z=3.00  \n"), std::string::npos) << header;
}

TEST(PointFigure, TransformsMoveThePoint)
{
    CAPoint3d p(CPoint3d(10, 0, 5));
    p.Move(CPoint3d(0, 1, 0), 4);
    ExpectNear(p.m_Point, CPoint3d(10, 4, 5));
    p.MoveTo(CPoint3d(0, 0, 0), CPoint3d(1, 1, 0));
    ExpectNear(p.m_Point, CPoint3d(11, 5, 5));
    p.Scale(CPoint3d(1, 1, 1), 2, 3, 1);
    ExpectNear(p.m_Point, CPoint3d(21, 13, 5));
    p.MirrorLocalZ();
    ExpectNear(p.m_Point, CPoint3d(21, 13, -5));
    p.Rotate(CPoint3d(0, 0, 0), CPoint3d(0, 0, 1), 3.14159265358979323846 / 2);
    ExpectNear(p.m_Point, CPoint3d(-13, 21, -5), 1e-9);
}

TEST(PointFigure, PickRecordAndItsPoint)
{
    Messages messages;
    CAPoint3d p(CPoint3d(3, 4, 0));
    p.m_ID = 12;
    CSelectPrim prim;
    EXPECT_DOUBLE_EQ(p.PickPoint(CPoint3d(0, 0, 0), &prim), 5.0);
    EXPECT_EQ(prim.ID, 12u);
    EXPECT_EQ(prim.Index, 0);
    CPoint3d out(-1, -1, -1);
    EXPECT_EQ(p.GetPoint(&prim, out), 0);
    ExpectNear(out, CPoint3d(3, 4, 0));
    // Another figure's record or a larger index is refused; out is kept.
    const struct {
        DWORD id;
        int index;
        const char* message;
    } bad[] = {{13, 0, "prim->ID!=m_ID!"}, {12, 1, "BAD index of point!"}};
    for (const auto& b : bad) {
        CSelectPrim other = prim;
        other.ID = b.id;
        other.Index = b.index;
        CPoint3d kept(-1, -1, -1);
        EXPECT_EQ(p.GetPoint(&other, kept), 1) << b.message;
        ExpectNear(kept, CPoint3d(-1, -1, -1));
        ASSERT_FALSE(messages.texts.empty()) << b.message;
        EXPECT_EQ(messages.texts.back(), b.message);
    }
}

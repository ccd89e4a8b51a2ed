// Storage, point editing and the archive record of CLine.
#include "curve_test_util.h"

#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"

#include <cstring>

// These tests drive CLine through its public calls and compare the resulting point list, count or
// return value with figures worked out by hand. In the editing calls 0 means done and 1 means
// refused, while calls that build a new line answer with null instead. Where the message matters
// too, a MessageRecorder is created before the call and searched afterwards. The last two tests
// run Serialize over a memory file, once for the exact bytes and once for a record whose count is
// false.
TEST(LineStorage, ConstructorsAndAccess)
{
    CLine empty;
    EXPECT_EQ(empty.np(), 0);
    // Without points there is no first point to fall back on, so the result is null, unlike the
    // past-the-end read further down.
    EXPECT_EQ(empty.GetPoint(0), nullptr);

    CLine zeros(3);
    EXPECT_TRUE(SamePoints(zeros, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}));

    CLine rect(CPoint3d(1, 2, 3), 4, 5);
    // The sizes run along x and y from the corner: 1 + 4 = 5 and 2 + 5 = 7, with z kept at 3. The
    // fifth point repeats the corner, which is what makes the outline closed.
    EXPECT_TRUE(SamePoints(rect, {{1, 2, 3}, {5, 2, 3}, {5, 7, 3}, {1, 7, 3}, {1, 2, 3}}));
    EXPECT_TRUE(rect.IsClosed());

    CLine two(CPoint3d(0, 0, 0), CPoint3d(1, 0, 0));
    EXPECT_EQ(two.GetPoint(2), two.GetPoint(0));  // past the end: the first point
    EXPECT_EQ(two.GetPoint(1)->x, 1.0);

    // Copies take the points only.
    two.m_Color = 0xFFFF;
    two.m_Width = 3;
    two.m_Mark = 2;
    CLine copy(two);
    EXPECT_EQ(copy.m_Color, 0xFF4392u);
    EXPECT_EQ(copy.m_Width, 1);
    EXPECT_EQ(copy.m_Mark, 0);
    EXPECT_TRUE(SamePoints(copy, {{0, 0, 0}, {1, 0, 0}}));
}

TEST(LineStorage, Closedness)
{
    EXPECT_FALSE(MakeLine({{0, 0, 0}, {0, 0, 0}}).IsClosed());  // two points never
    EXPECT_TRUE(MakeLine({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}).IsClosed());
    // The ends need not be equal: a gap of 0.00005 still counts as closed and 0.0002 no longer
    // does, so the tolerance lies between them.
    EXPECT_TRUE(MakeLine({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.00005, 0, 0}}).IsClosed());
    EXPECT_FALSE(MakeLine({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.0002, 0, 0}}).IsClosed());
}

TEST(LineStorage, SetPointKeepsClosedOutlineClosed)
{
    MessageRecorder msg;
    CLine sq = UnitSquare();
    // Point 4 repeats point 0 in the closed square, so it has to move along; left at (0, 0) it
    // would open the outline.
    EXPECT_EQ(sq.SetPoint(0, CPoint3d(-1, -1, 0), 1), 0);
    EXPECT_TRUE(Near(*sq.GetPoint(4), CPoint3d(-1, -1, 0)));
    EXPECT_EQ(sq.SetPoint(5, CPoint3d(), 0), 1);
    EXPECT_TRUE(msg.Saw("ip>=m_n!"));
}

TEST(LineStorage, InsertPoint)
{
    MessageRecorder msg;
    CLine l = MakeLine({{0, 0, 0}, {10, 0, 0}});
    // Equal to point i within 1e-6: nothing inserted, success.
    EXPECT_EQ(l.InsertPoint(0, CPoint3d(0, 0, 5e-7), 0), 0);
    EXPECT_EQ(l.np(), 2);
    // With the on-segment flag a point whose foot lies off the segment is skipped.
    EXPECT_EQ(l.InsertPoint(0, CPoint3d(12, 1, 0), 1), 0);
    EXPECT_EQ(l.np(), 2);
    // The foot (4, 0) lies on the segment, so the point goes in, and at its own place (4, 1)
    // rather than at the foot.
    EXPECT_EQ(l.InsertPoint(0, CPoint3d(4, 1, 0), 1), 0);
    EXPECT_TRUE(SamePoints(l, {{0, 0, 0}, {4, 1, 0}, {10, 0, 0}}));
    // A point within 0.0003 of point i+1 goes in, then the clean-up removes one.
    EXPECT_EQ(l.InsertPoint(1, CPoint3d(9.9999, 0, 0), 0), 0);
    EXPECT_EQ(l.np(), 3);
    EXPECT_TRUE(Near(*l.GetPoint(2), CPoint3d(10, 0, 0)));
    EXPECT_EQ(l.InsertPoint(3, CPoint3d(1, 1, 1), 0), 1);
    EXPECT_TRUE(msg.Saw("BAD Number of Point to insert!!"));
    EXPECT_EQ(l.InsertPointAfter(-1, CPoint3d()), 1);
}

TEST(LineStorage, DeletingPoints)
{
    MessageRecorder msg;
    CLine two = MakeLine({{0, 0, 0}, {1, 0, 0}});
    EXPECT_EQ(two.DeletePoint(0, 1), 1);  // keep-two refuses
    EXPECT_TRUE(msg.Saw("Невозможная геометрия"));
    EXPECT_EQ(two.np(), 2);

    CLine three = MakeLine({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    // Two points remain after this, so the keep-two flag allows it. The calls after it pass 0 and
    // may empty the line.
    EXPECT_EQ(three.DeletePoint(1, 1), 0);
    EXPECT_EQ(three.DeletePoint(0, 0), 0);
    EXPECT_EQ(three.DeletePoint(0, 0), 0);
    EXPECT_EQ(three.np(), 0);
    EXPECT_EQ(three.DeletePoint(0, 0), 1);

    CLine five = MakeLine({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
    // Both indices are included: 3 and 1 are read as 1 to 3, which leaves only the ends.
    EXPECT_EQ(five.DeletePoints(3, 1), 0);  // swapped indices
    EXPECT_TRUE(SamePoints(five, {{0, 0, 0}, {4, 0, 0}}));
    EXPECT_EQ(five.DeletePoints(-1, 0), 1);
    EXPECT_EQ(five.DeletePoints(0, 2), 1);
    EXPECT_TRUE(msg.Saw("n2>=m_n"));
}

TEST(LineStorage, KeepRangeAndSplitAt)
{
    MessageRecorder msg;
    CLine closed = MakeLine({{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 0}, {1, 3, 0}, {0, 0, 0}});
    // On a closed outline the range may run past the end: from point 3 through 4 to point 5, which
    // is the repeat of point 0.
    EXPECT_EQ(closed.KeepRange(3, 0), 0);
    EXPECT_TRUE(SamePoints(closed, {{3, 2, 0}, {1, 3, 0}, {0, 0, 0}}));
    EXPECT_EQ(closed.KeepRange(1, 1), 1);
    EXPECT_TRUE(msg.Saw("Number 1 ==Number 2 !!"));

    CLine l = MakeLine({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    // Cutting at either end would leave a piece of a single point, so both are refused and the
    // line keeps its four points.
    EXPECT_EQ(l.SplitAt(0), nullptr);
    EXPECT_EQ(l.SplitAt(3), nullptr);
    EXPECT_TRUE(msg.Saw("Нельзя разъединить по крайней точке!"));
    EXPECT_EQ(l.np(), 4);
    // The cut point belongs to both pieces, so four points become three and two. The tail is a new
    // line that the caller deletes.
    CLine* tail = l.SplitAt(2);
    ASSERT_NE(tail, nullptr);
    EXPECT_TRUE(SamePoints(l, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
    EXPECT_TRUE(SamePoints(*tail, {{2, 0, 0}, {3, 0, 0}}));
    delete tail;

    CLine src = MakeLine({{0, 0, 5}, {1, 0, 6}, {2, 0, 7}});
    // Both indices are included and z is written as 0 in the copy, here instead of 6 and 7. The
    // caller owns the result.
    CLine* flat = src.CopyRangeFlat(1, 2);
    ASSERT_NE(flat, nullptr);
    EXPECT_TRUE(SamePoints(*flat, {{1, 0, 0}, {2, 0, 0}}));
    delete flat;
    EXPECT_EQ(src.CopyRangeFlat(1, 1), nullptr);
    EXPECT_EQ(src.CopyRangeFlat(1, 3), nullptr);
}

TEST(LineStorage, StartPointOfClosedOutline)
{
    MessageRecorder msg;
    CLine sq = UnitSquare();
    // The four distinct corners are rotated and the new start is repeated at the end, so the count
    // stays five and the old start appears once.
    EXPECT_EQ(sq.StartAtVertex(2), 0);
    EXPECT_TRUE(SamePoints(sq, {{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));

    // A point beside the middle of the bottom edge becomes the start.
    CLine sq2 = UnitSquare();
    // The start is the foot on the edge, (0.5, 0), not the given point. It is a new vertex, so
    // five points become six.
    EXPECT_EQ(sq2.SetStartPoint(CPoint3d(0.5, -0.2, 0)), 0);
    EXPECT_TRUE(
        SamePoints(sq2, {{0.5, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {0.5, 0, 0}}));
    EXPECT_TRUE(sq2.IsClosed());

    CLine open = MakeLine({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    // The point lies on the second segment, so it is the open line that causes the refusal.
    EXPECT_EQ(open.SetStartPoint(CPoint3d(1, 0.5, 0)), 1);
    EXPECT_FALSE(msg.texts.empty());
}

TEST(LineStorage, KeepPartBetweenOnClosedOutline)
{
    // Square 10 x 10 starting at (0,0): A on the bottom edge, B on the right.
    CLine inner = MakeLine({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 5, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}});
    // Measured from the start, A lies at 5 and B at 15. The 9 falls between them and selects that
    // stretch; it is not the length kept, which is 10.
    EXPECT_EQ(inner.KeepPartBetween(9, CPoint3d(5, 0, 0), CPoint3d(10, 5, 0)), 0);
    EXPECT_TRUE(SamePoints(inner, {{5, 0, 0}, {10, 0, 0}, {10, 5, 0}}));

    // A length outside [LA, LB] keeps the way round through the old start.
    CLine outer = MakeLine({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 5, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}});
    EXPECT_EQ(outer.KeepPartBetween(30, CPoint3d(5, 0, 0), CPoint3d(10, 5, 0)), 0);
    EXPECT_TRUE(SamePoints(outer, {{10, 5, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}, {5, 0, 0}}));
}

TEST(LineStorage, CleaningAndEnds)
{
    MessageRecorder msg;
    CLine shortTwo = MakeLine({{0, 0, 0}, {0.0001, 0, 0}});
    EXPECT_EQ(shortTwo.RemoveShortSegments(0.0003), 1);
    EXPECT_EQ(shortTwo.np(), 2);

    CLine l = MakeLine({{0, 0, 5}, {0.0001, 0, 0}, {1, 0, 0}, {1, 0, 0.0002}});
    // Only x and y are measured: the first two points are 5 apart in z but 0.0001 in plan. In each
    // short pair the later point survives, even over the line's first point.
    EXPECT_EQ(l.RemoveShortSegmentsXY(0.001), 0);
    EXPECT_TRUE(SamePoints(l, {{0.0001, 0, 0}, {1, 0, 0.0002}}));

    // Short segments all the way: the last two points stay, and it is said.
    CLine allShort = MakeLine({{0, 0, 0}, {0.0001, 0, 0}, {0.0002, 0, 0}, {0.0003, 0, 0}});
    EXPECT_EQ(allShort.RemoveShortSegments(0.001), 1);
    EXPECT_TRUE(SamePoints(allShort, {{0.0002, 0, 0}, {0.0003, 0, 0}}));

    // A curve sampled far finer than the tolerance (a Bezier segment's
    // samples come so): removing point after point moved the rest of the
    // list each time, minutes for these 200 000 points.
    std::vector<CPoint3d> fine;
    for (int i = 0; i < 200000; ++i) fine.emplace_back(i * 1e-5, 0, 0);
    fine.emplace_back(10, 0, 0);
    CLine dense(fine.data(), static_cast<int>(fine.size()));
    EXPECT_EQ(dense.RemoveShortSegments(0.01), 0);
    // The fine run is 2 long, 200 times the tolerance, yet only its last point is left. Measuring
    // from the last kept point instead would leave a point about every 0.01.
    EXPECT_TRUE(SamePoints(dense, {{1.99999, 0, 0}, {10, 0, 0}}));

    CLine c = MakeLine({{0, 0, 0}, {1, 0, 0}, {2, 0.0005, 0}, {3, 0, 0}, {3, 3, 0}, {2, 0, 0}});
    c.RemoveCollinearPoints();
    // (2, 0.0005) and then (1, 0) lie within 0.001 of their neighbours' line.
    EXPECT_TRUE(SamePoints(c, {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {2, 0, 0}}));

    CLine e = MakeLine({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}});
    e.ExtendEnds(1);
    EXPECT_TRUE(SamePoints(e, {{-1, 0, 0}, {1, 0, 0}, {1, 3, 0}}));
    // A negative length trims: the ends go back by 0.5 from -1 to -0.5 and from 3 to 2.5.
    e.ExtendEnds(-0.5);
    EXPECT_TRUE(SamePoints(e, {{-0.5, 0, 0}, {1, 0, 0}, {1, 2.5, 0}}));
    CLine sq = UnitSquare();
    sq.ExtendEnds(1);
    EXPECT_TRUE(SamePoints(sq, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}));

    CLine open = MakeLine({{0, 0, 0}, {1, 0, 0}});
    EXPECT_EQ(open.Close(), 0);
    EXPECT_EQ(open.np(), 3);
    CLine sq3 = UnitSquare();
    sq3.Close();
    EXPECT_EQ(sq3.np(), 5);
}

TEST(LineStorage, InsertPointsLikeMatchesVertexFractions)
{
    CLine target = MakeLine({{0, 0, 0}, {10, 0, 0}});
    CLine model = MakeLine({{0, 0, 0}, {1, 0, 0}, {1, 3, 0}, {1, 4, 0}});  // length 5: vertices at 1/5, 4/5
    // The fractions are taken along the target's length of 10, giving x = 2 and x = 8. The model's
    // shape plays no part.
    EXPECT_EQ(target.InsertPointsLike(&model), 0);
    EXPECT_TRUE(SamePoints(target, {{0, 0, 0}, {2, 0, 0}, {8, 0, 0}, {10, 0, 0}}));
}

TEST(LineArchive, RecordIsCountThenRawPoints)
{
    CLine l = MakeLine({{1, 2, 3}, {4, 5, 6}, {7, 8, 9.5}});
    CMemFile f;
    {
        CArchive ar(&f, CArchive::store);
        l.Serialize(ar);
        ar.Close();
    }
    const auto& bytes = f.Data();
    // The count takes 4 bytes and each point three doubles of 8, so 3 * 24 = 72.
    ASSERT_EQ(bytes.size(), 4u + 72u);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0);
    // x of the first point: 1.0 = 0x3FF0000000000000, little-endian.
    const unsigned char one[8] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    EXPECT_EQ(std::memcmp(bytes.data() + 4, one, 8), 0);
    double last;
    // The z of the third point is the ninth double, so it starts 8 * 8 = 64 bytes after the count.
    std::memcpy(&last, bytes.data() + 4 + 64, 8);
    EXPECT_EQ(last, 9.5);

    CMemFile in(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&in, CArchive::load);
    CLine back(5);  // old points are replaced
    back.Serialize(ar);
    EXPECT_TRUE(SamePoints(back, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9.5}}));
}

TEST(LineArchive, LyingCountIsRefusedWithoutAllocating)
{
    // Count 1000000 but only one point follows.
    std::vector<BYTE> bytes = {0x40, 0x42, 0x0F, 0x00};
    // The record ends after 28 bytes, while the count would need 24 000 000 bytes of points.
    bytes.resize(4 + 24, 0);
    CMemFile in(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&in, CArchive::load);
    CLine back;
    EXPECT_THROW(back.Serialize(ar), CArchiveException);
    EXPECT_EQ(back.np(), 0);
}

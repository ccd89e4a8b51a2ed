// The compact float polyline of drawing views and the bare drawing polyline.
#include "curve_test_util.h"

#include "curves/pointlist/line2d.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"

#include <cstring>
#include <memory>

namespace {

std::vector<BYTE> Store(CObject& obj)
{
    CMemFile f;
    CArchive ar(&f, CArchive::store);
    obj.Serialize(ar);
    // The archive is closed before the bytes are read, so that nothing is still held in its
    // buffer.
    ar.Close();
    return f.Data();
}

CLine2D MakeLine2D(std::initializer_list<std::pair<float, float>> pts)
{
    std::vector<CPoint2f> v;
    for (auto [x, y] : pts) v.emplace_back(x, y);
    return CLine2D(v.data(), static_cast<int>(v.size()));
}

}  // namespace

TEST(Line2D, DefaultsAndRecord)
{
    CLine2D empty;
    EXPECT_EQ(empty.m_Style, 0xFFFF);
    EXPECT_EQ(empty.m_Width, 0);
    EXPECT_EQ(empty.m_Color, 0x808080u);
    EXPECT_EQ(empty.np(), 0);
    // With no points the record is kind 4, count 4, style 2, width 2 and colour 4 bytes, which
    // makes 16.
    EXPECT_EQ(Store(empty).size(), 16u);

    const double a[2] = {1.0, 2.0}, b[2] = {-0.5, 4.0};
    CLine2D l(a, b);
    l.m_Kind = 7;
    l.m_Width = 3;
    l.m_Color = 0x0000FF;
    const std::vector<BYTE> bytes = Store(l);
    // Low byte first: 1.0f is 0x3F800000 and so ends in 0x80, 0x3F. Two points of 12 bytes plus
    // the 16 fixed bytes give 40.
    const BYTE expected[] = {
        7,    0,    0,    0,                          // kind
        2,    0,    0,    0,                          // count
        0,    0,    0,    0,    0, 0, 0x80, 0x3F, 0, 0, 0,    0x40,  // 0, 1.0f, 2.0f
        0,    0,    0,    0,    0, 0, 0,    0xBF, 0, 0, 0x80, 0x40,  // 0, -0.5f, 4.0f
        0xFF, 0xFF,                                   // style -1
        3,    0,                                      // width
        0xFF, 0,    0,    0};                         // colour
    // The sizes must match before memcmp, which would otherwise read past the shorter buffer.
    ASSERT_EQ(bytes.size(), sizeof expected);
    EXPECT_EQ(std::memcmp(bytes.data(), expected, sizeof expected), 0);

    CMemFile in(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&in, CArchive::load);
    CLine2D back;
    back.Serialize(ar);
    EXPECT_EQ(back.m_Kind, 7u);
    ASSERT_EQ(back.np(), 2);
    EXPECT_EQ(back.GetPoint(1)->x, -0.5f);
    EXPECT_EQ(back.GetPoint(5)->x, 1.0f);  // past the end: the first record
    EXPECT_EQ(back.m_Color, 0x0000FFu);
    EXPECT_EQ(back.m_Width, 3);

    // A count larger than the record: refused before allocating.
    std::vector<BYTE> lying(bytes.begin(), bytes.begin() + 8);
    // Bytes 4 to 7 hold the count, so it now reads 65535 while the data ends right after it.
    lying[4] = 0xFF;
    lying[5] = 0xFF;
    CMemFile bad(lying.data(), static_cast<UINT>(lying.size()));
    CArchive ar2(&bad, CArchive::load);
    CLine2D victim;
    EXPECT_THROW(victim.Serialize(ar2), CArchiveException);
    EXPECT_EQ(victim.np(), 0);
}

TEST(Line2D, EditingAndCrossing)
{
    CLine2D straight = MakeLine2D({{0, 0}, {1, 0}, {2, 0}});
    straight.RemoveCollinearPoints();
    EXPECT_EQ(straight.np(), 2);
    // All on one line, but the last point turns back from 3 to 1; dropping the middle one would
    // lose the stretch out to 3, so all three stay.
    CLine2D beyond = MakeLine2D({{0, 0}, {3, 0}, {1, 0}});
    beyond.RemoveCollinearPoints();
    EXPECT_EQ(beyond.np(), 3);

    CLine2D seg = MakeLine2D({{0, 0}, {2, 0}});
    CPoint3d x;
    EXPECT_EQ(seg.CrossLine2D(LINE_2P(CPoint3d(1, -1, 0), CPoint3d(1, 1, 0)), x), 1);
    EXPECT_TRUE(Near(x, CPoint3d(1, 0, 0)));
    EXPECT_EQ(seg.CrossLine2D(LINE_2P(CPoint3d(3, -1, 0), CPoint3d(3, 1, 0)), x), 0);
    // The given line spans y 5 to 6 and never touches the polyline; it counts because its
    // extension meets y = 0 at x = 1.5, inside the segment.
    EXPECT_EQ(seg.CrossLineOnSegment(LINE_2P(CPoint3d(1.5, 5, 0), CPoint3d(1.5, 6, 0)), x), 1);

    int index = -1;
    EXPECT_FLOAT_EQ(static_cast<float>(seg.PickSegment(1, 3, index)), 3.0f);
    EXPECT_EQ(index, 0);
    CBoundBox box;
    seg.GetBoundBox(box);
    EXPECT_EQ(box.XMax, 2.0);
    // Plan points carry no depth, so the z minimum is still the huge 1e15 after the call.
    EXPECT_EQ(box.ZMin, 1e15);

    // The vector is multiplied by the second argument: y goes from 0 to 0 + 1 * 2 = 2.
    seg.Move(CPoint3d(0, 1, 0), 2);
    EXPECT_EQ(seg.GetPoint(1)->y, 2.0f);
    seg.Reverse();
    EXPECT_EQ(seg.GetPoint(0)->x, 2.0f);
    MessageRecorder msg;
    // Two points have indices 0 and 1, so 2 is the first invalid one: the call returns 1 and shows
    // a message.
    EXPECT_EQ(seg.DeletePoint(2), 1);
    EXPECT_TRUE(msg.Saw("Bad Number point to delete!"));
}

TEST(Line2D, JoinLikeThePointList)
{
    // The same four cases as CLine::Join on the same plan points.
    const std::pair<float, float> cases[][4] = {
        {{0, 0}, {1, 0}, {1, 0}, {2, 0}},
        {{0, 0}, {1, 0}, {2, 0}, {1, 0}},
        {{0, 0}, {1, 0}, {0, 0}, {0, 2}},
        {{0, 0}, {1, 0}, {0, 3}, {0, 0}},
        {{0, 0}, {1, 0}, {5, 5}, {6, 6}},
    };
    // The first four pairs share an end point in each combination of start and end; the last pair
    // shares none. CLine serves as the reference for both the return value and the resulting
    // points.
    for (const auto& c : cases) {
        CLine2D a = MakeLine2D({c[0], c[1]});
        CLine2D b = MakeLine2D({c[2], c[3]});
        CLine la = MakeLine({{c[0].first, c[0].second, 0}, {c[1].first, c[1].second, 0}});
        CLine lb = MakeLine({{c[2].first, c[2].second, 0}, {c[3].first, c[3].second, 0}});
        EXPECT_EQ(a.Join(&b, 0.001, 0), la.Join(&lb, 0.001, 0));
        ASSERT_EQ(a.np(), la.np());
        for (int i = 0; i < a.np(); ++i) {
            // Exact comparison works because these small whole numbers have exact float and double
            // forms.
            EXPECT_EQ(a.GetPoint(i)->x, la.GetPoint(i)->x);
            EXPECT_EQ(a.GetPoint(i)->y, la.GetPoint(i)->y);
        }
    }
}

TEST(Line2D, DrawsWithItsPen)
{
    CLine2D l = MakeLine2D({{0.5f, 1.5f}, {2.7f, -3.2f}});
    l.m_Width = 2;
    RecordingDC dc;
    // The shift is added before scaling: x gives (0.5 + 1) * 2 = 3 and (2.7 + 1) * 2 = 7.4, drawn
    // at 7. For y, -3.2 * 2 = -6.4 lands on -6, so rounding down to -7 would fail.
    l.Draw2D(&dc, 1, 0, 2, 0, 0);
    // The default style 0xFFFF reaches the pen as a signed 16-bit value, hence -1.
    EXPECT_EQ(dc.penStyle, -1);
    EXPECT_EQ(dc.penWidth, 2);
    EXPECT_EQ(dc.penColour, 0x808080u);
    EXPECT_EQ(dc.restored, 7);
    ASSERT_EQ(dc.ops.size(), 2u);
    EXPECT_EQ(dc.ops[0].x, 3);
    EXPECT_EQ(dc.ops[0].y, 3);
    EXPECT_EQ(dc.ops[1].x, 7);
    EXPECT_EQ(dc.ops[1].y, -6);
}

TEST(OutLine, SharesThePointOperations)
{
    COutLine o;
    EXPECT_EQ(o.np(), 0);
    ASSERT_EQ(o.Init(3), 0);
    *o.GetPoint(1) = CPoint3d(1, 0, 0);
    *o.GetPoint(2) = CPoint3d(1, 1, 2);
    // Followed through for the last point: (1,1,2) moves to (1,1,3), scales to (2,2,3) and mirrors
    // to (2,2,-3). Point 0 is never assigned, so the expected result also relies on Init leaving
    // it at zero.
    o.Move(CPoint3d(0, 0, 1), 1);
    o.Scale(CPoint3d(0, 0, 0), 2, 2, 1);
    o.MirrorZ();
    EXPECT_TRUE(SamePoints(o, {{0, 0, -1}, {2, 0, -1}, {2, 2, -3}}));
    EXPECT_EQ(o.InsertPointAfter(0, CPoint3d(1, 0, -1)), 0);
    EXPECT_EQ(o.np(), 4);
    // The nearest spot is (2,1) on the side x = 2, one unit away; z plays no part.
    EXPECT_DOUBLE_EQ(o.DistanceXY(CPoint3d(3, 1, 0)), 1.0);
    std::string dxf;
    o.WriteDXF(dxf, 1, nullptr, 0);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(dxf.rfind("0\nPOLYLINE\n", 0), 0u);
    CBoundBox box;
    // The axes passed are the ordinary x, y and z, so the lowest z is that of the points
    // themselves.
    o.GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), box);
    EXPECT_EQ(box.ZMin, -3.0);
}

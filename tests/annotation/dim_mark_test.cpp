// The leader note: its record (the dimension's, read back by the plain
// dimension too), the shelf's side and length against the measured text,
// what moving it moves, and what an empty text leaves.
#include "annotation/dim_3d.h"
#include "annotation/dim_mark.h"
#include "document/draw_options.h"
#include "record_fixtures/bytes.h"
#include "support/message_capture.h"
#include "support/recording_canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <tuple>

using fixtures::Writer;

namespace {

void FigurePart(Writer& w, const std::string& name)
{
    w.w(27).dw(9).dw(0).dw(0).dw(RGB(64, 158, 158)).str(name);
    w.d(0).d(0).d(0);
    w.b(0);
    for (int i = 0; i < 10; ++i) w.w(0);
    for (double v : {0., 0., 0., 1., 0., 0., 0., 1., 0., 0., 0., 1.}) w.d(v);
    w.b(0).w(0).w(0);
}

void EmptyPrim(Writer& w)
{
    w.b(0);
    for (int i = 0; i < 10; ++i) w.w(0);
    w.dw(0).dw(0).dw(0).dw(0).dw(0).dw(0).w(0).b(0);
}

// Draft options with a fixed text height and no automatic height.
struct OwnHeight {
    OwnHeight(int autoHeight = 0)
    {
        CDraftOptions o;
        o.heightTextDimensAuto = autoHeight;
        o.sizeDimensText = 5;
        SetDraftOptions(o);
    }
    ~OwnHeight() { SetDraftOptions(CDraftOptions()); }
};

}  // namespace

TEST(LeaderNote, RecordIsThePlainDimensionRecord)
{
    CDimensionMark m(CPoint3d(1, 2, 0), CPoint3d(30, 40, 0), "A-1");
    m.m_ID = 9;
    m.m_TextHeight = 5;

    Writer w;
    FigurePart(w, "Marker");
    w.str("A-1").str("").str("").str("").b(0);
    EmptyPrim(w);
    EmptyPrim(w);
    // P0 and P1 at the knee, P2 the arrow, P3 the knee, P4 and P5 unused,
    // P6 the knee.
    for (CPoint3d p : {CPoint3d(30, 40, 0), CPoint3d(30, 40, 0), CPoint3d(1, 2, 0), CPoint3d(30, 40, 0),
                       CPoint3d(), CPoint3d(), CPoint3d(30, 40, 0)})
        w.d(p.x).d(p.y).d(p.z);
    w.f(10.0f).b(0).b(1).b(1).dw(5).d(0).d(0.1).d(0.1).b(0).b(0).b(0).d(1);
    const auto bytes = fixtures::Store([&](CArchive& ar) { m.Serialize(ar); });
    EXPECT_EQ(bytes, w.bytes());

    // Read by the dimension base: the text, the points and the name stay.
    CDimension plain;
    fixtures::Load(bytes, [&](CArchive& ar) { plain.Serialize(ar); });
    EXPECT_EQ(plain.m_Name, "Marker");
    EXPECT_EQ(plain.m_UserText, "A-1");
    EXPECT_EQ(plain.m_P[2].x, 1.0);
    EXPECT_EQ(plain.m_P[3].y, 40.0);
    EXPECT_EQ(fixtures::Store([&](CArchive& ar) { plain.Serialize(ar); }), bytes);

    CDimensionMark back;
    EXPECT_EQ(back.m_Name, "Marker");
    fixtures::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.m_UserText, "A-1");
    EXPECT_EQ(fixtures::Store([&](CArchive& ar) { back.Serialize(ar); }), bytes);
}

TEST(LeaderNote, ShelfRunsAwayFromTheArrowAndCarriesTheText)
{
    OwnHeight options;
    RecordingCanvas canvas;
    RecordingCanvas::Use use(canvas);
    // Text height 5 at factor 1: font 10, "ABCD" 4 x 5 = 20 logical units
    // wide; at scale k 10 that is 2 model units.
    struct Case {
        const char* name;
        CPoint3d arrow, knee;
        CPoint3d p0, p1;
    };
    const Case cases[] = {
        {"knee right of the arrow", {0, 0, 0}, {10, 10, 0}, {10, 10, 0}, {12, 10, 0}},
        {"knee left of the arrow", {20, 0, 0}, {10, 10, 0}, {8, 10, 0}, {10, 10, 0}},
        {"knee straight above (not right)", {10, 0, 0}, {10, 10, 0}, {8, 10, 0}, {10, 10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas.texts.clear();
        canvas.lines.clear();
        CDimensionMark m(c.arrow, c.knee, "ABCD");
        m.m_TextHeight = 5;
        m.Draw2D(nullptr, nullptr, 0, 0, 10, 1);
        EXPECT_DOUBLE_EQ(m.m_P[0].x, c.p0.x);
        EXPECT_DOUBLE_EQ(m.m_P[1].x, c.p1.x);
        EXPECT_EQ(m.m_P[0].y, c.knee.y);
        EXPECT_EQ(m.m_TextWidth, 20.0f);
        EXPECT_EQ(m.m_P[6].x, c.knee.x);
        // The text starts at the shelf's left end, from the first drawing.
        ASSERT_EQ(canvas.texts.size(), 1u);
        EXPECT_EQ(canvas.texts[0].x, static_cast<int>(c.p0.x * 10));
        EXPECT_EQ(canvas.texts[0].y, static_cast<int>(c.p0.y * 10));
        EXPECT_EQ(canvas.texts[0].height, 10);
        EXPECT_EQ(canvas.texts[0].face, "isocpeur");
        // The leader, the head and the shelf.
        bool shelf = false, leader = false;
        for (const RecordedPolyline& l : canvas.lines) {
            if (l.points.size() != 2) continue;
            if (l.points[0] == CPoint(int(c.p0.x * 10), int(c.p0.y * 10)) &&
                l.points[1] == CPoint(int(c.p1.x * 10), int(c.p1.y * 10)))
                shelf = true;
            if (l.points[0] == CPoint(int(c.arrow.x * 10), int(c.arrow.y * 10)) &&
                l.points[1] == CPoint(int(c.knee.x * 10), int(c.knee.y * 10)))
                leader = true;
        }
        EXPECT_TRUE(shelf);
        EXPECT_TRUE(leader);
        EXPECT_GE(canvas.lines.size(), 3u);
    }
}

TEST(LeaderNote, FontHeightAndEmptyText)
{
    RecordingCanvas canvas;
    RecordingCanvas::Use use(canvas);
    struct Case {
        int autoHeight;
        DWORD ownHeight;
        double k2;
        int font;  // 0: no text
    };
    const Case cases[] = {
        {1, 3, 7, 50},     // the options' size 5 x 10 whatever the scale
        {0, 3, 7, 42},     // int(2 x 7 x 3)
        {0, 500, 1, 0},    // 1000: outside 2 to 800
        {0, 1, 0.5, 0},    // 1: too small
    };
    for (const Case& c : cases) {
        OwnHeight options(c.autoHeight);
        canvas.texts.clear();
        CDimensionMark m(CPoint3d(0, 0, 0), CPoint3d(10, 10, 0), "X");
        m.m_TextHeight = c.ownHeight;
        m.Draw2D(nullptr, nullptr, 0, 0, 10, c.k2);
        if (c.font == 0) {
            EXPECT_TRUE(canvas.texts.empty());
            // The shelf keeps the last measured width (10 at construction).
            EXPECT_DOUBLE_EQ(m.m_P[1].x, 11.0);
            continue;
        }
        ASSERT_EQ(canvas.texts.size(), 1u);
        EXPECT_EQ(canvas.texts[0].height, c.font);
    }

    // An empty text: arrow and leader, no shelf and no text; still a note.
    OwnHeight options;
    canvas.texts.clear();
    canvas.lines.clear();
    CDimensionMark empty(CPoint3d(0, 0, 0), CPoint3d(10, 10, 0), "");
    EXPECT_FALSE(empty.IsEmpty());
    empty.Draw2D(nullptr, nullptr, 0, 0, 10, 1);
    EXPECT_TRUE(canvas.texts.empty());
    EXPECT_EQ(empty.m_P[0].x, empty.m_P[1].x);
    // The leader and the filled head (kind 1) only.
    EXPECT_EQ(canvas.lines.size(), 2u);
}

TEST(LeaderNote, MovingAndPicking)
{
    CDimensionMark m(CPoint3d(0, 0, 0), CPoint3d(10, 10, 0), "T");
    m.Drag(CPoint3d(1, 1, 0), CPoint3d(4, -1, 0), 0);
    EXPECT_EQ(m.m_P[3].x, 13.0);
    EXPECT_EQ(m.m_P[3].y, 8.0);
    EXPECT_EQ(m.m_P[2].x, 0.0);
    EXPECT_EQ(m.m_TextMode, 0);
    m.MoveText(CPoint3d(0, 0, 0), CPoint3d(-3, 2, 0));
    EXPECT_EQ(m.m_TextMode, 1);
    EXPECT_EQ(m.m_P[3].x, 10.0);
    EXPECT_EQ(m.m_P[6].y, 10.0);
    EXPECT_EQ(m.m_P[2].y, 0.0);

    // Text modes: 1 stays 1, anything else is 2.
    for (auto [in, out] : {std::pair{0, 2}, {1, 1}, {2, 2}, {5, 2}}) {
        m.SetTextMode(in);
        EXPECT_EQ(m.m_TextMode, out) << in;
    }

    // The shelf (10,10)-(12,10) and the leader (0,0)-(10,10).
    m.m_P[0] = CPoint3d(10, 10, 0);
    m.m_P[1] = CPoint3d(12, 10, 0);
    EXPECT_NEAR(m.DistanceXY(CPoint3d(11, 13, 0)), 3.0, 1e-12);
    EXPECT_NEAR(m.DistanceXY(CPoint3d(5, 3, 0)), std::sqrt(2.0), 1e-12);

    MessageCapture messages;
    CDimension other;
    EXPECT_EQ(m.CopyFrom(&other), 1);
    EXPECT_TRUE(messages.Saw("Bad src to Copy!"));
    CDimensionMark same;
    EXPECT_EQ(m.CopyFrom(&same), 0);
    std::unique_ptr<CFigure> copy(m.Clone(TRUE));
    auto* c = DynamicDowncast<CDimensionMark>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->m_UserText, "T");
    EXPECT_EQ(c->m_P[3].x, 10.0);
}

// ---- The dimension in space -----------------------------------------------

TEST(Dimension3D, LayoutKeepsTheHeights)
{
    const double r = 0.70710678118655;
    struct Case {
        const char* name;
        CPoint3d p2, p3;
        double offset;
        CPoint3d p0, p1, p4;  // P4 with overshoot 2
        double value;
    };
    const Case cases[] = {
        // The plan normal of (0,0)-(30,40) is (-0.8, 0.6).
        {"rising across the plan", {0, 0, 0}, {30, 40, 120}, 10, {-8, 6, 0}, {22, 46, 120}, {-9.6, 7.2, 0}, 130},
        // Drawn the other way the offset turns, so the line stays on its side.
        {"right to left", {30, 40, 120}, {0, 0, 0}, 10, {22, 46, 120}, {-8, 6, 0}, {20.4, 47.2, 120}, 130},
        {"one above the other", {5, 5, 0}, {5, 5, 70}, 10, {5 + 10 * r, 5 + 10 * r, 0},
         {5 + 10 * r, 5 + 10 * r, 70}, {5 + 12 * r, 5 + 12 * r, 0}, 70},
        // Offset 0: the extension lines run along +y.
        {"offset 0", {0, 0, 0}, {30, 40, 120}, 0, {0, 0, 0}, {30, 40, 120}, {0, 2, 0}, 130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDimension3D d;
        d.m_Offset = c.offset;
        ASSERT_EQ(d.LayOut(c.p2, c.p3, 2.0), 0);
        const auto near = [](const CPoint3d& got, const CPoint3d& want, const char* which) {
            EXPECT_NEAR(got.x, want.x, 1e-9) << which;
            EXPECT_NEAR(got.y, want.y, 1e-9) << which;
            EXPECT_NEAR(got.z, want.z, 1e-9) << which;
        };
        near(d.m_P[0], c.p0, "P0");
        near(d.m_P[1], c.p1, "P1");
        near(d.m_P[4], c.p4, "P4");
        EXPECT_NEAR(d.GetValue(), c.value, 1e-9);
    }
    // A drag changes the offset by the motion across the plan line, not
    // across the sloping line in space; along the plan line it does nothing.
    for (auto [dx, dy, grow] : {std::tuple{-8.0, 6.0, 10.0}, {3.0, 4.0, 0.0}, {8.0, -6.0, -10.0}}) {
        CDimension3D d;
        ASSERT_EQ(d.LayOut(CPoint3d(0, 0, 0), CPoint3d(30, 40, 120), 2.0), 0);
        d.Drag(CPoint3d(30, 40, 0), CPoint3d(30 + dx, 40 + dy, 0), 0);
        EXPECT_NEAR(d.m_Offset, grow, 1e-9) << dx << "," << dy;
    }
    CDimension3D same;
    EXPECT_EQ(same.LayOut(CPoint3d(1, 1, 1), CPoint3d(1, 1, 1.0001), 2.0), 1);
}

TEST(Dimension3D, RecordIsTheDimensionRecord)
{
    CDimension3D d;
    d.m_ID = 9;
    d.m_Name = "Dimension 9";
    d.m_TextHeight = 5;
    d.m_Offset = 3;
    d.m_Ref1.ID = 4;
    d.m_Ref2.ID = 5;
    Writer w;
    FigurePart(w, "Dimension 9");
    w.str("").str("").str("").str("").b(0);
    for (DWORD id : {4u, 5u}) {
        w.b(0);
        for (int i = 0; i < 10; ++i) w.w(0);
        w.dw(id).dw(0).dw(0).dw(0).dw(0).dw(0).w(0).b(0);
    }
    for (int i = 0; i < 7; ++i) w.d(0).d(0).d(0);
    w.f(10.0f).b(0).b(1).b(1).dw(5).d(3).d(0.1).d(0.1).b(0).b(0).b(0).d(1);
    const auto bytes = fixtures::Store([&](CArchive& ar) { d.Serialize(ar); });
    EXPECT_EQ(bytes, w.bytes());
    CDimension3D back;
    fixtures::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.m_Offset, 3.0);
    EXPECT_EQ(back.m_Ref2.ID, 5u);
    std::unique_ptr<CFigure> copy(back.Clone(FALSE));
    ASSERT_NE(DynamicDowncast<CDimension3D>(copy.get()), nullptr);
}

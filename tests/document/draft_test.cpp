#include "document/draft.h"
#include "document/view2d_state.h"
#include "record_fixtures/bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using fixtures::Writer;

TEST(View2dState, RecordIs38Bytes)
{
    CView2dState s;
    s.m_BackColor = RGB(1, 2, 3);
    s.m_ScaleX = s.m_ScaleY = 2.0;
    Writer expected;
    expected.w(0).dw(0x030201).d(0).d(40).d(2).d(2);
    auto bytes = fixtures::Store([&](CArchive& ar) { s.Serialize(ar); });
    EXPECT_EQ(bytes, expected.bytes());
    EXPECT_EQ(bytes.size(), 38u);

    // The version WORD is ignored on load; the store writes 0 again.
    Writer v7;
    v7.w(7).dw(0x030201).d(0).d(40).d(2).d(2);
    CView2dState back;
    fixtures::Load(v7, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(fixtures::Store([&](CArchive& ar) { back.Serialize(ar); }), bytes);

    // A scale of zero or a NaN would make every conversion infinite.
    Writer broken;
    broken.w(0).dw(0).d(std::numeric_limits<double>::quiet_NaN()).d(1).d(0).d(-3);
    CView2dState b;
    fixtures::Load(broken, [&](CArchive& ar) { b.Serialize(ar); });
    EXPECT_EQ(b.m_OriginX, 0.0);
    EXPECT_EQ(b.m_ScaleX, 1.0);
    EXPECT_EQ(b.m_ScaleY, 1.0);
}

TEST(DrawingSheet, FormatsAndFrame)
{
    CDraft a3("Plan", 1, 1, 0.01);
    EXPECT_EQ(a3.m_Width, 420);
    EXPECT_EQ(a3.m_Height, 297);
    ASSERT_NE(a3.m_Frame, nullptr);
    ASSERT_EQ(a3.m_Frame->m_Lines.size(), 28u);
    // The title block of a landscape A3 spans x 230..415 and y 5..60.
    const auto& block = a3.m_Frame->m_Lines[2].m_Points;
    EXPECT_EQ(block[0], std::make_pair(230.0, 5.0));
    EXPECT_EQ(block[2], std::make_pair(415.0, 60.0));
    EXPECT_EQ(a3.m_Frame->m_Lines[5].m_Color, RGB(0, 0, 255));
    EXPECT_EQ(a3.m_Frame->m_Lines[6].m_LineType, "CONTINUOUS");
    EXPECT_EQ(a3.m_Frame->m_Lines[23].m_Color, RGB(255, 255, 0));

    int which = -1;
    EXPECT_NEAR(a3.HitFrame(-3, 100, which), 3.0, 1e-12);
    EXPECT_EQ(which, 0);
    EXPECT_NEAR(a3.HitFrame(260, 51, which), 1.0, 1e-12);
    EXPECT_EQ(which, 1);

    // A code outside 0-4 keeps the size and still builds a frame.
    a3.m_Format = 9;
    a3.SetFormat();
    EXPECT_EQ(a3.m_Width, 420);
    EXPECT_EQ(a3.m_Frame->m_Width, 420);

    CDraft empty;
    EXPECT_EQ(empty.HitFrame(0, 0, which), 1e15);
    empty.ToggleOutlines();
    EXPECT_EQ(empty.m_ShowOutlines, 0);
}

TEST(DrawingSheet, RecordMatchesTheHandWrittenBytes)
{
    CDraft sheet("Лист", 0, 0, 0.5);
    sheet.m_ID = 2;
    sheet.m_NextID = 4;
    sheet.m_ShowStamp = 0;
    Writer expected;
    expected.dw(2).w(0).w(0).d(0.5).i32(210).i32(297);
    expected.str1251({0xCB, 0xE8, 0xF1, 0xF2});
    expected.w(0).dw(4).w(0).w(0).w(0);
    auto bytes = fixtures::Store([&](CArchive& ar) { sheet.Serialize(ar); });
    EXPECT_EQ(bytes, expected.bytes());
    EXPECT_EQ(bytes.size(), 41u);

    CDraft back;
    fixtures::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.m_Name, "Лист");
    EXPECT_EQ(back.m_Scale, 0.5);
    EXPECT_EQ(back.m_ShowStamp, 1);
    ASSERT_NE(back.m_Frame, nullptr);
    EXPECT_EQ(back.m_Frame->m_Height, 297);
    EXPECT_EQ(fixtures::Store([&](CArchive& ar) { back.Serialize(ar); }), bytes);
}

TEST(DrawingSheet, ListsAreOwnedAndHostileInputFails)
{
    // Figure references stand in for figures here.
    CDraft::SetListClasses(RUNTIME_CLASS(CDraftFigure), nullptr);
    CDraft sheet("S", 0, 0, 1.0);
    sheet.m_Figures.Add(new CDraftFigure(5, CPartID()));
    sheet.m_Views.Add(nullptr);
    auto bytes = fixtures::Store([&](CArchive& ar) { sheet.Serialize(ar); });
    EXPECT_EQ(sheet.m_Views.GetSize(), 0);  // null views are purged before storing
    // Once the figure base is linked, sheet figures must be figures and the
    // stand-in record is refused like any other foreign class.
    if (!CRuntimeClass::FromName("CFigure")) {
        CDraft back;
        fixtures::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
        ASSERT_EQ(back.m_Figures.GetSize(), 1);
        EXPECT_EQ(static_cast<CDraftFigure*>(back.m_Figures.GetAt(0))->m_FigureID, 5u);
    }

    for (size_t cut = 0; cut < bytes.size(); cut += 5) {
        fixtures::Bytes part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        CDraft t;
        EXPECT_THROW(fixtures::Load(part, [&](CArchive& ar) { t.Serialize(ar); }), CException);
    }

    // Sheets nested in sheets are refused before the stack runs out, even
    // when the list classes admit sheets.
    CDraft::SetListClasses(RUNTIME_CLASS(CDraft), RUNTIME_CLASS(CDraft));
    Writer nested;
    for (int i = 0; i < 50; ++i) {
        nested.dw(1).w(0).w(0).d(1).i32(210).i32(297).str("").w(0).dw(1).w(0).w(1);
        if (i == 0) nested.newClass("CDraft");
        else nested.w(0x8001);
    }
    CDraft deep;
    EXPECT_THROW(fixtures::Load(nested, [&](CArchive& ar) { deep.Serialize(ar); }), CArchiveException);
    CDraft::SetListClasses(nullptr, nullptr);
    // By default only figure references load into a sheet.
    CDraft other;
    EXPECT_THROW(fixtures::Load(nested, [&](CArchive& ar) { other.Serialize(ar); }), CArchiveException);

    // A zero scale from a file would divide every placement by zero.
    Writer zero;
    zero.dw(1).w(0).w(0).d(0).i32(210).i32(297).str("").w(0).dw(1).w(0).w(0).w(0);
    CDraft z;
    fixtures::Load(zero, [&](CArchive& ar) { z.Serialize(ar); });
    EXPECT_EQ(z.m_Scale, 1.0);

    // The figure reference record: DWORD id, then the part path.
    CPartID part;
    part.m_Depth = 2;
    part.m_Level[0] = 1;
    part.m_Level[1] = 3;
    CDraftFigure ref(8, part);
    Writer re;
    re.dw(8).b(2).w(1).w(3);
    for (int i = 0; i < 8; ++i) re.w(0);
    EXPECT_EQ(fixtures::Store([&](CArchive& ar) { ref.Serialize(ar); }), re.bytes());
}

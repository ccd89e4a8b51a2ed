// The dimension base: its record against bytes written from the record
// layout, the value text with its symbols, user text, prefix and suffix, the
// text modes, and the scale divisor.
#include "annotation/dimension.h"
#include "geometry/quadcell.h"
#include "record_fixtures/bytes.h"

#include <gtest/gtest.h>

using fixtures::Writer;

namespace {

void FigurePart(Writer& w)
{
    w.w(27).dw(9).dw(0).dw(0).dw(RGB(64, 158, 158)).str("Dimension 9");
    w.d(0).d(0).d(0);
    w.b(0);
    for (int i = 0; i < 10; ++i) w.w(0);
    for (double v : {0., 0., 0., 1., 0., 0., 0., 1., 0., 0., 0., 1.}) w.d(v);
    w.b(0).w(0).w(0);
}

// The pick record: part path (BYTE depth, 10 WORDs), id, sheet, view,
// index, sub-index, sub-kind, kind, sub-figure flag.
void Prim(Writer& w, DWORD id, DWORD index)
{
    w.b(0);
    for (int i = 0; i < 10; ++i) w.w(0);
    w.dw(id).dw(0).dw(0).dw(index).dw(0).dw(0).w(0).b(0);
}

}  // namespace

TEST(DimensionFigure, RecordMatchesTheHandWrittenBytes)
{
    CDimension d;
    d.m_ID = 9;
    d.m_Name = "Dimension 9";
    d.m_UserText = "u";
    d.m_Prefix = "p";
    d.m_Suffix = "s";
    d.m_TextUnder = "t";
    d.m_TextMode = 2;
    d.m_Ref1.ID = 4;
    d.m_Ref1.Index = 1;
    d.m_Ref2.ID = 5;
    for (int i = 0; i < 9; ++i) d.m_P[i] = CPoint3d(i, 10 + i, 20 + i);
    d.m_TextWidth = 12.5f;
    d.m_Arrow2 = 3;
    d.m_TextHeight = 7;
    d.m_Offset = -4;
    d.m_ValueKind = 2;
    d.m_ScaleDivisor = 2;
    d.m_Value = 123;

    Writer w;
    FigurePart(w);
    w.str("u").str("p").str("s").str("t").b(2);
    Prim(w, 4, 1);
    Prim(w, 5, 0);
    for (int i = 0; i < 7; ++i) w.d(i).d(10 + i).d(20 + i);
    w.f(12.5f).b(0).b(1).b(3).dw(7).d(-4).d(0.1).d(0.1).b(2).b(0).b(0).d(2);
    const auto bytes = fixtures::Store([&](CArchive& ar) { d.Serialize(ar); });
    EXPECT_EQ(bytes, w.bytes());

    CDimension back;
    fixtures::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    // The value is not stored: 0 until the first layout.
    EXPECT_EQ(back.GetValue(), 0.0);
    EXPECT_EQ(back.m_P[6].y, 16.0);
    EXPECT_EQ(back.m_P[7].x, 0.0);
    EXPECT_EQ(back.m_Ref1.Index, 1);
    EXPECT_EQ(fixtures::Store([&](CArchive& ar) { back.Serialize(ar); }), bytes);
}

TEST(DimensionFigure, ValueTexts)
{
    struct Case {
        double value, divisor;
        int kind;
        const char *user, *prefix, *suffix;
        const char* text;
    };
    const Case cases[] = {
        {25.0, 1, 2, "", "", "", "R25"},
        {25.37, 1, 2, "", "", "", "R25.37"},
        {25.04, 1, 2, "", "", "", "R25"},  // within the modelling tolerance
        {50, 2, 0, "", "", "", "25"},      // the scale divisor
        {12.5, 1, 3, "", "", "", "M12.50"},
        {7, 1, 1, "", "", "", "\xD0\x96" "7"},  // the Symbol face's diameter sign
        {7, 1, 4, "", "", "", ".7"},
        {7, 1, 9, "", "", "", "7"},         // an unknown kind as none
        {25, 1, 2, "max", "2 x", "мм", "2 x Rmax мм"},
    };
    const double tolerance = g_ModellTolerance;
    g_ModellTolerance = 0.1;
    for (const Case& c : cases) {
        CDimension d;
        d.m_Value = c.value;
        d.m_ScaleDivisor = c.divisor;
        d.m_ValueKind = static_cast<BYTE>(c.kind);
        d.m_UserText = c.user;
        d.m_Prefix = c.prefix;
        d.m_Suffix = c.suffix;
        EXPECT_EQ(d.GetFullText(false), c.text) << c.value;
    }
    g_ModellTolerance = tolerance;

    // The text under the line replaces a shorter main line when asked.
    CDimension d;
    d.m_Value = 5;
    d.m_TextUnder = "longer line";
    EXPECT_EQ(d.GetFullText(false), "5");
    EXPECT_EQ(d.GetFullText(true), "longer line");
}

TEST(DimensionFigure, TextModes)
{
    CDimension d;
    d.m_P[0] = CPoint3d(0, 0, 0);
    d.m_P[1] = CPoint3d(10, 0, 0);
    d.m_P[6] = CPoint3d(3, 4, 0);
    d.m_TextMode = 2;
    d.SetTextMode(2);  // a slid text stays where it is
    EXPECT_EQ(d.m_P[6].x, 3.0);
    d.SetTextMode(1);  // only the mode
    EXPECT_EQ(d.m_TextMode, 1);
    EXPECT_EQ(d.m_P[6].x, 3.0);
    d.SetTextMode(0);  // always centred
    EXPECT_EQ(d.m_P[6].x, 5.0);
    EXPECT_EQ(d.m_P[6].y, 0.0);
    EXPECT_EQ(d.m_TextMode, 0);
}

#include "production/operation_mcn.h"
#include "record_fixtures/bytes.h"

#include <gtest/gtest.h>

using fixtures::Writer;

namespace {

// Items 4 onwards of a new record, item 18's first WORD as given.
Writer& DefaultTail(Writer& w, WORD item18)
{
    w.w(0).dw(1).emptyPartId();
    for (double v : {0., 0., 0., 1., 0., 0., 0., 1., 0., 0., 0., 1.}) w.d(v);
    w.dw(0);
    for (int i = 0; i < 20; ++i) w.d(0);
    w.f(20.0f).f(4.0f).f(0.0f);
    w.w(1).w(3).dw(0).f(0).dw(0);
    w.str("").str("").str("");
    w.dw(1).w(item18).w(0).f(0).f(0).b(0).dw(0);
    return w;
}

}  // namespace

TEST(MachiningOperation, NewRecordMatchesTheHandWrittenBytes)
{
    COperationMCN op;
    Writer expected;
    expected.w(0).w(0).w(0);
    DefaultTail(expected, 2);
    auto bytes = fixtures::Store([&](CArchive& ar) { op.Serialize(ar); });
    EXPECT_EQ(bytes, expected.bytes());
    EXPECT_EQ(bytes.size(), 6u + 21 + 2 + 4 + 96 + 4 + 160 + 12 + 4 + 12 + 3 + 4 + 4 + 8 + 1 + 4);
    // Storing cleared the first WORD of item 18.
    EXPECT_EQ(op.m_Words18[0], 0);
}

TEST(MachiningOperation, SelectionElementsAreCarried)
{
    COperationMCN::SelectElement e;
    e.m_FigureID = 7;
    e.m_Levels[0] = 2;
    e.m_Depth = 1;
    e.m_DraftID = 3;
    e.m_Type = 17;
    e.m_Index = 9;
    e.m_Kind = 10;
    e.m_SubFigure = 1;

    Writer stored;
    stored.w(1);
    // 56 bytes; bytes 4-7 and the padding hold junk, as a writer may leave.
    stored.dw(7).dw(0xDEADBEEF).w(2);
    for (int i = 0; i < 9; ++i) stored.w(0);
    stored.b(1).b(0xAA).b(0xBB).b(0xCC).dw(3).dw(0).dw(17).dw(0).dw(9).w(10).b(1).b(0xEE);
    stored.w(0).w(0);
    DefaultTail(stored, 2);

    COperationMCN op;
    fixtures::Load(stored, [&](CArchive& ar) { op.Serialize(ar); });
    ASSERT_EQ(op.m_Lists[0].size(), 1u);
    EXPECT_EQ(op.m_Lists[0][0], e);
    EXPECT_EQ(op.m_Words18[0], 0);

    // Written back: the junk bytes become 0 and item 18's WORD is 0; a
    // second cycle is byte-exact.
    auto again = fixtures::Store([&](CArchive& ar) { op.Serialize(ar); });
    Writer expected;
    expected.w(1).dw(7).dw(0).w(2);
    for (int i = 0; i < 9; ++i) expected.w(0);
    expected.b(1).b(0).b(0).b(0).dw(3).dw(0).dw(17).dw(0).dw(9).w(10).b(1).b(0);
    expected.w(0).w(0);
    DefaultTail(expected, 0);
    EXPECT_EQ(again, expected.bytes());
    COperationMCN back;
    fixtures::Load(again, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(fixtures::Store([&](CArchive& ar) { back.Serialize(ar); }), again);
}

TEST(MachiningOperation, HostileInputAndSchema)
{
    COperationMCN op;
    EXPECT_THROW(fixtures::Load(Writer().w(0xFFFF).dw(100000), [&](CArchive& ar) { op.Serialize(ar); }),
                 CException);
    // As an object: the class is not versionable, another schema is refused.
    auto good = fixtures::Store([&](CArchive& ar) { ar << static_cast<CObject*>(&op); });
    fixtures::Bytes bad = good;
    bad[2] = 2;  // schema WORD after the new-class tag
    CObject* obj = nullptr;
    EXPECT_THROW(fixtures::Load(bad, [&](CArchive& ar) { ar >> obj; }), CArchiveException);
    fixtures::Load(good, [&](CArchive& ar) { ar >> obj; });
    EXPECT_NE(dynamic_cast<COperationMCN*>(obj), nullptr);
    delete obj;
}

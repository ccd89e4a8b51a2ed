/*
 * Exercises the parameter table directly in memory: ids, names, recalculation and its stored form.
 * Entries are created by Make and handed to AddParam, which gives them their id; their values stay
 * as given until Recalculate evaluates the expressions. Recalculation follows the references
 * between entries and not their order in the list, and a circle is reported through the message
 * handler. The last tests compare the stream with bytes put together by hand and then load damaged
 * ones.
 */
#include "history/parametr.h"
#include "record_fixtures/bytes.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cmath>

using fixtures::Writer;

namespace {

// Value comes last here, unlike in the constructor, so that it can be left out. The expression is
// stored but not evaluated.
CParametr* Make(const char* name, const char* expr, double value = 0.0)
{
    return new CParametr(0, name, value, expr);
}

}  // namespace

TEST(ParameterTable, IdsGrowAndRestartOnlyOnRemoveAll)
{
    CTableParams t;
    ASSERT_EQ(t.AddParam(Make("a", "1")), 0);
    ASSERT_EQ(t.AddParam(Make("b", "2")), 0);
    EXPECT_EQ(t.GetParam(0)->m_Id, 1u);
    EXPECT_EQ(t.GetParam(1)->m_Id, 2u);
    t.DeleteAll();
    EXPECT_EQ(t.GetCount(), 0);
    t.AddParam(Make("c", "3"));
    // DeleteAll leaves the id counter alone, so the next entry gets 3 and not 1. An id is thus not
    // given twice while old references may still exist.
    EXPECT_EQ(t.GetParam(0)->m_Id, 3u);

    // RemoveAll drops the entries without deleting them.
    CParametr* kept = t.GetParam(0);
    t.RemoveAll();
    EXPECT_EQ(t.GetNextId(), 1u);
    t.AddParam(kept);
    // Adding the entry again replaces its old id of 3.
    EXPECT_EQ(kept->m_Id, 1u);
}

TEST(ParameterTable, NamesAreExactAndDuplicatesAreRefused)
{
    MessageCapture cap;
    CTableParams t;
    t.AddParam(Make("width", "1"));
    EXPECT_EQ(t.AddParam(Make("Width", "2")), 0);
    EXPECT_EQ(t.GetCount(), 2);
    // May live on the stack because the table refuses it: a refused entry is neither kept nor
    // deleted.
    CParametr dup(0, "Width", 0, "9");
    // A refused duplicate also returns 0. Whether the entry went in can be told only from Contains
    // or the count.
    EXPECT_EQ(t.AddParam(&dup), 0);
    EXPECT_EQ(t.GetCount(), 2);
    EXPECT_FALSE(t.Contains(&dup));
    EXPECT_EQ(t.FindByName("Width")->m_Expression, "2");
    EXPECT_EQ(t.FindById(1)->m_Name, "width");
    EXPECT_EQ(t.FindById(7), nullptr);

    double v = 42.0;
    // An unknown name returns 1 and leaves the output as it was, without a message.
    EXPECT_EQ(t.GetValue("missing", v), 1);
    EXPECT_EQ(v, 42.0);

    EXPECT_EQ(t.AddParam(nullptr), 1);
    // An index past the end gives null and a message, while a negative one throws, as checked
    // below.
    EXPECT_EQ(t.GetParam(2), nullptr);
    ASSERT_EQ(cap.texts.size(), 2u);
    EXPECT_EQ(cap.texts[0], "BAD param to Add !\nptr==NULL");
    EXPECT_EQ(cap.texts[1], "BAD  Index of Table param!");
    EXPECT_THROW(t.GetParam(-1), std::invalid_argument);
}

TEST(ParameterTable, RecalculationTakesForwardReferencesAtTheirNewValues)
{
    CTableParams t;
    // Listed before the entry it uses. A single pass in list order would still see B as 0 and give
    // 1 instead of 3.
    t.AddParam(Make("A", "B+1"));
    t.AddParam(Make("B", "2"));
    EXPECT_EQ(t.Recalculate(), 0);
    EXPECT_EQ(t.FindParam("A")->m_Value, 3.0);
    EXPECT_EQ(t.FindParam("B")->m_Value, 2.0);
    EXPECT_EQ(t.FindParam("A")->m_Changed, 1);
    EXPECT_EQ(t.FindParam("B")->m_Changed, 1);
    t.ClearChanged();
    // Already at the fixed point: nothing changes.
    EXPECT_EQ(t.Recalculate(), 0);
    EXPECT_EQ(t.FindParam("A")->m_Value, 3.0);
    // The mark follows a real change of value, not the mere fact of being evaluated.
    EXPECT_EQ(t.FindParam("A")->m_Changed, 0);

    // A chain listed backwards settles in one call.
    CTableParams chain;
    chain.AddParam(Make("d", "c*2"));
    chain.AddParam(Make("c", "b+1"));
    chain.AddParam(Make("b", "a+1"));
    chain.AddParam(Make("a", "1"));
    EXPECT_EQ(chain.Recalculate(), 0);
    // Worked from the end of the list: a = 1, b = 2, c = 3, d = 6.
    EXPECT_EQ(chain.FindParam("d")->m_Value, 6.0);
}

TEST(ParameterTable, ACircleIsReportedInsteadOfLooping)
{
    MessageCapture cap;
    CTableParams t;
    t.AddParam(Make("free", "7"));
    t.AddParam(Make("x", "y+1"));
    t.AddParam(Make("y", "x+1"));
    t.AddParam(Make("z", "y*2"));  // uses the circle
    t.AddParam(Make("self", "self+1"));
    EXPECT_EQ(t.Recalculate(), 1);
    ASSERT_EQ(cap.texts.size(), 1u);
    // z is named too, although it is not part of a circle: it needs y and so cannot be settled
    // either.
    EXPECT_NE(cap.texts[0].find("x, y, z, self"), std::string::npos) << cap.texts[0];
    EXPECT_EQ(cap.texts[0].find("free"), std::string::npos);
    EXPECT_EQ(t.FindParam("free")->m_Value, 7.0);
    // The circle's members are evaluated once, in list order.
    EXPECT_EQ(t.FindParam("x")->m_Value, 1.0);
    EXPECT_EQ(t.FindParam("y")->m_Value, 2.0);
    EXPECT_EQ(t.FindParam("z")->m_Value, 4.0);
}

TEST(ParameterTable, GeneratedNamesSkipTakenOnes)
{
    CTableParams t;
    t.AddParam(Make("p2", "1"));
    t.AddParam(Make("p3", "1"));
    EXPECT_EQ(t.FreeGeneratedName(1), "p1");
    // The search starts at the number given and goes up: p2 and p3 are taken, so p4 is next.
    // Nothing is added to the table by asking.
    EXPECT_EQ(t.FreeGeneratedName(2), "p4");
    EXPECT_EQ(t.FreeGeneratedName(3), "p4");
}

TEST(ParameterTable, SetExpressionEvaluatesInTheOwnerTable)
{
    CTableParams t;
    t.AddParam(Make("a", "4", 4));
    // Not an entry of the table, which serves only to look up the names in the expression.
    CParametr p(0, "x", 1.0, "1");
    p.SetExpression("a*2", &t);
    EXPECT_EQ(p.m_Value, 8.0);
    p.SetExpression("a*3", nullptr);
    EXPECT_EQ(p.GetExpression(), "a*3");
    // Without a table the new text is kept but not evaluated, so the value stays at 4*2 = 8.
    EXPECT_EQ(p.m_Value, 8.0);
    EXPECT_EQ(p.m_Changed, 0);
}

TEST(ParameterTable, RecordMatchesTheHandWrittenBytes)
{
    CTableParams t;
    t.AddParam(Make("A", "B+1", 3.0));
    t.AddParam(Make("B", "2", 2.0));
    // The mark is not part of the record: the expected bytes have no place for it, and it is 0
    // after loading.
    t.GetParam(0)->m_Changed = 1;

    Writer expected;
    // The count comes first, then the entries, then the next free id, 3. The class name is written
    // only with the first object; 0x8001 points back to it, the high bit marking a class and 1
    // being its index.
    expected.w(2)
        .newClass("CParametr").dw(1).str("A").str("B+1").d(3.0)
        .w(0x8001).dw(2).str("B").str("2").d(2.0)
        .dw(3);
    auto bytes = fixtures::Store([&](CArchive& ar) { t.Serialize(ar); });
    EXPECT_EQ(bytes, expected.bytes());

    CTableParams back;
    fixtures::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_EQ(back.GetParam(0)->m_Name, "A");
    EXPECT_EQ(back.GetParam(0)->m_Expression, "B+1");
    EXPECT_EQ(back.GetParam(0)->m_Value, 3.0);
    EXPECT_EQ(back.GetParam(0)->m_Changed, 0);
    EXPECT_EQ(back.GetNextId(), 3u);
    EXPECT_EQ(fixtures::Store([&](CArchive& ar) { back.Serialize(ar); }), bytes);
}

TEST(ParameterTable, HostileRecordsFailCleanly)
{
    // In the first row 0xFFFF announces that the real count follows in 32 bits. In the last row
    // the class has index 1 and the first object index 2, so the final 2 names that same object
    // again.
    const fixtures::Bytes bad[] = {
        Writer().w(0xFFFF).dw(1000000),                                   // count beyond the input
        Writer().w(1).newClass("CParametr").dw(1).str("A"),               // truncated parameter
        Writer().w(1).newClass("CTableParams").dw(0),                     // wrong element class
        Writer().w(2).newClass("CParametr").dw(1).str("A").str("1").d(1).w(2),  // the same object twice
    };
    for (const auto& bytes : bad) {
        CTableParams t;
        // Any exception will do, as the kind differs with the damage. The table is then destroyed,
        // whatever it had read by that point.
        EXPECT_ANY_THROW(fixtures::Load(bytes, [&](CArchive& ar) { t.Serialize(ar); }));
    }

    // A damaged counter is moved past the largest id; null entries vanish.
    auto bytes = Writer().w(2).newClass("CParametr").dw(9).str("A").str("1").d(1).w(0).dw(2).bytes();
    CTableParams t;
    fixtures::Load(bytes, [&](CArchive& ar) { t.Serialize(ar); });
    EXPECT_EQ(t.GetCount(), 1);
    // The stored counter of 2 lies below the id 9 already in use, so it becomes 10; otherwise a
    // later entry could get an id that is taken.
    EXPECT_EQ(t.GetNextId(), 10u);
}

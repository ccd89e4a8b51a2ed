// The production order: its table from the lists (hand-computed totals),
// its record against hand-written bytes and read back, and removals by
// index.
#include "production/production_order.h"
#include "record_fixtures/bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Drops the leading spaces of a padded number, so the expected texts hold digits alone. For a text
// of nothing but spaces find_first_not_of gives npos, and erase(0, npos) then empties it.
std::string Trimmed(const CString& s)
{
    std::string t = s.str();
    t.erase(0, t.find_first_not_of(' '));
    return t;
}

}  // namespace

TEST(ProductionOrder, TableFromTheLists)
{
    // The row count is 5 fixed rows (header, two blank, two totals) plus one for each material and
    // work: two of each give 9. The material total sums quantity times price, 2 x 1.5 + 0.5 x 3 =
    // 4.5; the work total sums the given totals, 10 + 2.5 = 12.5.
    struct Case {
        const char* what;
        std::vector<std::pair<float, float>> materials;  // quantity, price
        std::vector<float> works;                        // totals
        int rows;
        const char* materialTotal;
        const char* workTotal;
    };
    const Case cases[] = {
        {"nothing", {}, {}, 5, "0.0", "0.0"},
        {"one of each", {{2.5f, 10.0f}}, {40.0f}, 7, "25.0", "40.0"},
        {"two materials, two works", {{2.0f, 1.5f}, {0.5f, 3.0f}}, {10.0f, 2.5f}, 9, "4.5", "12.5"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CProduction order;
        // The pairs hold quantity first, but AddMaterialItem takes the price first.
        for (auto [qty, price] : k.materials) order.AddMaterialItem("Лист", price, qty);
        // Quantity 4 at a quarter of the total, with no service cost, keeps each work consistent
        // with the total passed in.
        for (float total : k.works) order.AddCommonWork("Резка", 4.0f, 0.0f, total / 4.0f, total);
        order.FillTable();
        ASSERT_EQ(order.m_Rows, k.rows);
        ASSERT_EQ(order.m_Columns, 4);
        // Items fill rows 1 to n, so the blank rows are n + 1 and n + 2 and the totals n + 3 and n
        // + 4; with n = 4 the totals sit in rows 7 and 8.
        const int n = k.rows - 5;
        EXPECT_EQ(order.GetCell(0, 0)->m_Text, "Изделие новое");
        EXPECT_EQ(order.GetCell(n + 3, 0)->m_Text, "Итого Материал ");
        EXPECT_EQ(order.GetCell(n + 4, 0)->m_Text, "Итого Работа ");
        EXPECT_EQ(order.GetCell(n + 3, 0)->GetHorzAlign(), 2);
        EXPECT_EQ(Trimmed(order.GetCell(n + 3, 3)->m_Text), k.materialTotal);
        EXPECT_EQ(Trimmed(order.GetCell(n + 4, 3)->m_Text), k.workTotal);
        for (int c = 0; c < 4; ++c) {
            EXPECT_TRUE(order.GetCell(n + 1, c)->m_Text.IsEmpty());
            EXPECT_TRUE(order.GetCell(n + 2, c)->m_Text.IsEmpty());
        }
        // Column 0 is 50 wider than the others; the origin stays.
        EXPECT_EQ(order.m_Origin3.x, 0.0);
        EXPECT_NEAR(order.GetCell(1, 0)->m_Right - order.GetCell(1, 0)->m_Left, 85.0, 1e-4);
        EXPECT_NEAR(order.GetCell(1, 1)->m_Right - order.GetCell(1, 1)->m_Left, 35.0, 1e-4);
        // 85 + 3 x 35 = 190.
        EXPECT_NEAR(order.m_Width, 190.0, 1e-4);
    }
    CProduction order;
    order.AddMaterialItem("Лист", 10.0f, 2.5f);
    order.AddCommonWork("Резка", 4.0f, 0.0f, 10.0f, 40.0f);
    order.FillTable();
    EXPECT_EQ(order.GetCell(1, 0)->m_Text, "Лист");
    EXPECT_EQ(Trimmed(order.GetCell(1, 1)->m_Text), "2.5");
    // Item rows show sums with two decimals, the total rows with one.
    EXPECT_EQ(Trimmed(order.GetCell(1, 3)->m_Text), "25.00");
    EXPECT_EQ(order.GetCell(2, 0)->m_Text, "Резка");
    EXPECT_EQ(Trimmed(order.GetCell(2, 3)->m_Text), "40.00");
    // Removals by index; an index outside the list changes nothing.
    EXPECT_EQ(order.RemoveMaterial(1), 1);
    EXPECT_EQ(order.RemoveWork(-1), 1);
    // 0 means removed, 1 refused. The lists are separate: the work is still there once the only
    // material is gone.
    EXPECT_EQ(order.RemoveMaterial(0), 0);
    EXPECT_EQ(order.GetMaterial(0), nullptr);
    EXPECT_NE(order.GetWork(0), nullptr);
    EXPECT_EQ(order.AddMaterial(nullptr), 1);
}

TEST(ProductionOrder, RecordReadsBack)
{
    CMaterialItem item("Лист", 10.0f, 2.5f);
    item.m_Unit = 3;
    fixtures::Writer w;
    // The price is stored before the quantity, and the unit comes last.
    w.str("\xCB\xE8\xF1\xF2").f(10.0f).f(2.5f).i32(0).i32(3);  // "Лист" in Windows-1251
    EXPECT_EQ(fixtures::Store([&](CArchive& ar) { item.Serialize(ar); }), w.bytes());

    CProduction order;
    order.m_Batch = 12;
    order.AddMaterialItem("Лист", 10.0f, 2.5f);
    order.AddCommonWork("Резка", 4.0f, 1.0f, 10.0f, 41.0f);
    // The laid-out table is part of the record: the 7 rows checked below come from reading, as
    // FillTable is not called on the order read back.
    order.FillTable();
    const auto bytes = fixtures::Store([&](CArchive& ar) { order.Serialize(ar); });
    CProduction back;
    fixtures::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.m_Batch, 12);
    ASSERT_EQ(back.m_Materials.size(), 1u);
    EXPECT_EQ(back.m_Materials[0]->m_Qty, 2.5f);
    ASSERT_EQ(back.m_Works.size(), 1u);
    EXPECT_EQ(back.m_Works[0]->m_Total, 41.0f);
    EXPECT_EQ(back.m_Rows, 7);
    EXPECT_EQ(fixtures::Store([&](CArchive& ar) { back.Serialize(ar); }), bytes);
    // A truncated record fails and keeps nothing half read.
    fixtures::Bytes cut(bytes.begin(), bytes.end() - 3);
    CProduction broken;
    EXPECT_ANY_THROW(fixtures::Load(cut, [&](CArchive& ar) { broken.Serialize(ar); }, false));
}

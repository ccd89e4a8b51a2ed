// The plan chart: the working days of a period, the schedule of the seeded
// stages from a Monday (hand-counted days, cycles and counts), the painted
// rows, a second layout, all stages done, the failures, and the record read
// back.
#include "production/plan_chart.h"
#include "record_fixtures/bytes.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

namespace {

// Monday 5 January 2026, 9 o'clock.
const CTime kMonday(2026, 1, 5, 9, 0, 0);
constexpr std::time_t kDay = 86400;

CTime After(std::time_t days) { return CTime(kMonday.GetTime() + days * kDay); }

bool Coloured(const CPlanGraphic& g, int row, int column)
{
    return g.GetCell(row, column)->m_FillColour == kPlanStageColour;
}

}  // namespace

TEST(PlanChart, WorkingDaysOfAPeriod)
{
    struct Case {
        std::time_t startOffset, days;
        int working;
        std::vector<WORD> months;
    };
    const Case cases[] = {
        {0, 45, 33, {1, 2}},  // six weeks and three days from a Monday
        {0, 7, 5, {1}},
        {5, 2, 0, {1}},       // Saturday and Sunday: no column; the month of Sunday counts
        {0, -3, 1, {1}},      // a due date before the start: the start day alone
        {-4, 2, 2, {1}},      // Thursday and Friday 1 and 2 January; the due Saturday is not counted
    };
    for (const Case& k : cases) {
        CPlanGraphic g;
        g.m_Start = After(k.startOffset);
        g.m_End = After(k.startOffset + k.days);
        EXPECT_EQ(g.ComputeWorkingDays(), k.working) << k.startOffset << " " << k.days;
        EXPECT_EQ(static_cast<int>(g.m_Days.size()), k.working);
        if (k.working > 0 || k.startOffset == 5) {
            EXPECT_EQ(g.m_Months, k.months) << k.startOffset << " " << k.days;
        }
        for (const auto& d : g.m_Days) {
            const std::tm t = [&] {
                std::tm tm{};
                tm.tm_year = 2026 - 1900;
                tm.tm_mon = d.m_Month - 1;
                tm.tm_mday = d.m_Day;
                tm.tm_hour = 12;
                std::mktime(&tm);
                return tm;
            }();
            EXPECT_NE(t.tm_wday, 0);
            EXPECT_NE(t.tm_wday, 6);
        }
    }
}

TEST(PlanChart, SeededChartFromAMonday)
{
    CPlanGraphic g;
    g.SeedStages();
    ASSERT_EQ(g.m_Stages.size(), 6u);
    ASSERT_EQ(g.FillTable(100, kMonday, CTime(kMonday.GetTime() + 3888000)), 0);
    EXPECT_EQ(g.m_Days.size(), 33u);
    // Design 0-6, drawings 6-12, supply 12-15, production 13-18 (shift 2),
    // packing 18-20, shipping 20-21.
    const int starts[] = {0, 6, 12, 13, 18, 20};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(g.StageStart(g.m_Stages[static_cast<size_t>(i)]), starts[i]) << i;
    EXPECT_EQ(g.TotalDuration(), 21);
    EXPECT_EQ(g.LongestStage(), g.m_Stages[0]);
    EXPECT_EQ(g.m_Cycles, 3);
    EXPECT_EQ(g.m_PerCycle, 33);
    // 8 rows (header, days, six stages), 34 columns of 330 / 34 each;
    // column 0 30 wider, the day columns unchanged.
    ASSERT_EQ(g.m_Rows, 8);
    ASSERT_EQ(g.m_Columns, 34);
    const double column = static_cast<float>(330.0 / 34.0f);
    EXPECT_NEAR(g.GetCell(2, 0)->m_Right - g.GetCell(2, 0)->m_Left, column + 30.0, 1e-4);
    EXPECT_NEAR(g.GetCell(2, 5)->m_Right - g.GetCell(2, 5)->m_Left, column, 1e-4);
    EXPECT_NEAR(g.m_Width, 34 * column + 30.0, 1e-3);
    EXPECT_EQ(g.GetCell(0, 0)->m_Text, "Этапы Работ");
    EXPECT_EQ(g.GetCell(1, 0)->m_Covered, 1);
    EXPECT_EQ(g.GetCell(1, 1)->m_Text, "5");
    EXPECT_EQ(g.GetCell(1, 33)->m_Text, "18");  // Wednesday 18 February
    EXPECT_EQ(g.GetCell(0, 1)->m_Text, "Январь");
    // January has 20 working days from the 5th: February starts in column 21.
    EXPECT_EQ(g.GetCell(0, 21)->m_Text, "Февраль");
    EXPECT_EQ(g.GetCell(0, 20)->m_Covered, 1);
    EXPECT_EQ(g.GetCell(0, 21)->m_Covered, 0);
    EXPECT_EQ(g.GetCell(7, 0)->m_Text, "Отгрузка");

    // Shipping (row 7): columns 21, 27 and 33 with 33, 66 and 100.
    for (int c = 1; c < 34; ++c) EXPECT_EQ(Coloured(g, 7, c), c == 21 || c == 27 || c == 33) << c;
    EXPECT_EQ(g.GetCell(7, 21)->m_Text, "33");
    EXPECT_EQ(g.GetCell(7, 27)->m_Text, "66");
    EXPECT_EQ(g.GetCell(7, 33)->m_Text, "100");
    // Design (row 2), once: columns 1 to 6, no count.
    for (int c = 1; c < 34; ++c) EXPECT_EQ(Coloured(g, 2, c), c <= 6) << c;
    for (int c = 1; c < 34; ++c) EXPECT_TRUE(g.GetCell(2, c)->m_Text.IsEmpty()) << c;
    // Production (row 5): days 14-18, then 20-24 and 26-30.
    for (int c = 1; c < 34; ++c)
        EXPECT_EQ(Coloured(g, 5, c), (c >= 14 && c <= 18) || (c >= 20 && c <= 24) || (c >= 26 && c <= 30)) << c;
    EXPECT_EQ(g.GetCell(5, 18)->m_Text, "33");
    EXPECT_EQ(g.GetCell(5, 30)->m_Text, "100");

    // A second layout keeps the origin.
    const double y = g.m_Origin3.y;
    EXPECT_EQ(y, 70.0);
    ASSERT_EQ(g.FillTable(100, kMonday, CTime(kMonday.GetTime() + 3888000)), 0);
    EXPECT_EQ(g.m_Origin3.y, y);

    // The record reads back.
    const auto bytes = fixtures::Store([&](CArchive& ar) { g.Serialize(ar); });
    CPlanGraphic back;
    fixtures::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.m_Stages.size(), 6u);
    EXPECT_EQ(back.m_Stages[3]->m_Shift, 2);
    EXPECT_EQ(back.m_Days.size(), 33u);
    EXPECT_EQ(back.m_Cycles, 3);
    EXPECT_EQ(back.GetCell(7, 33)->m_Text, "100");
    EXPECT_EQ(fixtures::Store([&](CArchive& ar) { back.Serialize(ar); }), bytes);
}

TEST(PlanChart, StageRecordAndFailures)
{
    CWorkStage s("Сборка", 4.0f, 1, true);
    s.m_Labour = 2.5f;
    fixtures::Writer w;
    const std::string name = "\xD1\xE1\xEE\xF0\xEA\xE0";  // "Сборка" in Windows-1251
    w.w(0).str(name).f(2.5f).f(4.0f).i32(1).i32(0).b(1).b(0);
    EXPECT_EQ(fixtures::Store([&](CArchive& ar) { s.Serialize(ar); }), w.bytes());

    MessageCapture messages;
    struct Case {
        const char* what;
        int products;
        std::time_t days;
        bool allDone;
        const char* message;
    };
    const Case cases[] = {
        {"no working day", 100, 0, false, "NumDay<=0!"},
        {"no products", 0, 45, false, "Число Изделий <1!"},
        {"too short", 100, 14, false, "Число рабочих дней меньше длительности цикла!"},
    };
    for (const Case& k : cases) {
        CPlanGraphic g;
        g.SeedStages();
        messages.texts.clear();
        EXPECT_EQ(g.FillTable(k.products, After(5), After(5 + k.days)), 1) << k.what;
        if (k.days == 0) {
            // A Saturday start with no day before the due date.
            EXPECT_EQ(g.m_Rows, 0) << k.what;
        }
        ASSERT_FALSE(messages.texts.empty()) << k.what;
        EXPECT_EQ(messages.texts.back(), k.message) << k.what;
    }
    // All stages done: nothing coloured, no count; a bottleneck of no length
    // divides by nothing.
    for (float duration : {5.0f, 0.0f}) {
        CPlanGraphic g;
        g.SeedStages();
        for (CWorkStage* st : g.m_Stages) {
            st->m_Done = duration > 0.0f ? 1 : 0;
            st->m_Duration = duration;
        }
        ASSERT_EQ(g.FillTable(100, kMonday, After(10)), 0) << duration;
        EXPECT_GE(g.m_Cycles, 1);
        for (int r = 2; r < g.m_Rows; ++r)
            for (int c = 1; c < g.m_Columns; ++c) {
                EXPECT_FALSE(Coloured(g, r, c)) << r << "," << c;
                if (duration > 0.0f) {
                    EXPECT_TRUE(g.GetCell(r, c)->m_Text.IsEmpty());
                }
            }
    }
    EXPECT_EQ(GetMonthName(0), "");
    EXPECT_EQ(GetMonthName(12), "Декабрь");
}

// The line-type table's look-ups: names, codes, stipple factors and pen
// styles, the shared code of two rows and codes the table does not have.
#include "curves/figures/linefig.h"

#include <gtest/gtest.h>

#include <string>

TEST(LineTypeTable, LookUpsByCodeFindTheFirstRowAndFallBackToSolid)
{
    const struct {
        WORD code;
        const char* name;
        int factor;
        int pen;
    } rows[] = {
        {0xFFFF, "CONTINUOUS", 1, 0}, {0xFFC0, "HIDDEN", 1, 1}, {0xFFFA, "CENTER", 3, 3},
        {0xFFEA, "PHANTOM", 2, 4},    {0xFFE4, "DASHDOT", 2, 3}, {0x1111, "DOT", 1, 2},
        {0xAAAA, "THINK", 1, -1},     {0x1234, "CONTINUOUS", 1, 0},  // not in the table
        {0, "CONTINUOUS", 1, 0},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(std::string(LineTypeName(r.code)), r.name) << std::hex << r.code;
        EXPECT_EQ(LineTypeStippleFactor(r.code), r.factor) << std::hex << r.code;
        EXPECT_EQ(LineTypePenStyle(r.code), r.pen) << std::hex << r.code;
    }
}

TEST(LineTypeTable, NamesAreExactAndTwoRowsShareACode)
{
    EXPECT_EQ(LineTypeByName("DIVIDE2"), 0xFFEA);
    EXPECT_EQ(std::string(LineTypeName(LineTypeByName("DIVIDE2"))), "PHANTOM");
    EXPECT_EQ(LineTypeByName("hidden"), 0xFFFF);
    EXPECT_EQ(LineTypeByName(nullptr), 0xFFFF);
    EXPECT_EQ(LineTypeByName("HIDDEN"), 0xFFC0);
    // Rows by their place in the table, the box's list order.
    const WORD codes[] = {0xFFFF, 0xFFC0, 0xFFFA, 0xFFEA, 0xFFE4, 0x1111, 0xFFEA, 0xAAAA};
    for (int row = 0; row < kLineTypeCount; ++row) EXPECT_EQ(LineTypeCode(row), codes[row]) << row;
    EXPECT_EQ(LineTypeCode(-1), 0xFFFF);
    EXPECT_EQ(LineTypeCode(kLineTypeCount), 0xFFFF);
}

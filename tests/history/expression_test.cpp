/*
 * Evaluates expression texts against a small table of named parameters and compares the values and
 * the messages. The fixture fills the table anew for every test and captures messages in cap,
 * which collects them until it is cleared, so loops that count messages clear it before each text.
 * A fault does not stop the evaluation: the value reached so far is returned, and the fault goes
 * to the message handler or, in the quiet form, to a string of the caller. Further tests cover the
 * limit of 180 characters, deep nesting and the reading of a number at the start of a text.
 */
#include "history/expression.h"
#include "history/parametr.h"
#include "record_fixtures/bytes.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* text;
    double value;
};

class Expressions : public ::testing::Test {
protected:
    // The names include one with a blank and one that looks like a keyword, as both are allowed as
    // parameters.
    void SetUp() override
    {
        Add("a", 5);
        Add("b", 2);
        Add("Width", 12.5);
        Add("two words", 7);
        Add("if", 3);
    }
    void Add(const char* name, double v)
    {
        // The id of 0 is only a placeholder; the table assigns its own when it takes the entry.
        table.AddParam(new CParametr(0, name, v, ""));
    }
    CTableParams table;
    MessageCapture cap;
};

}  // namespace

TEST_F(Expressions, KnownValues)
{
    // Powers group from the right, 2^(3^2) = 512, while minus and division group from the left,
    // 5-2-1 = 2. A leading minus binds tighter than the power, so -2^2 is (-2)^2 = 4. The
    // remainder takes the sign of the left side: -7%3 is -1.
    const Case cases[] = {
        {"", 0}, {"   ", 0}, {"7", 7}, {"2+3*4", 14}, {"(2+3)*4", 20}, {"2^3^2", 512},
        {"-2^2", 4}, {"7%3", 1}, {"-7%3", -1}, {"2^-1", 0.5}, {"1,5*2", 3},
        {"a", 5}, {"a*b", 10}, {"a-b-1", 2}, {"a/b/5", 0.5},
        {"Width*2", 25}, {"two words+1", 8},
        {"1e3", 1000}, {"((a))", 5}, {"+a", 5},
        {"-(a+b)", -7}, {"\"a\"*2", 10}, {"if", 3},
        {"\t2\r\n+\n3", 5},
        // Names run to the next operator, blanks included; the name without
        // its trailing blanks is found too.
        {"a + 1", 6}, {"Width * 2", 25}, {"2 + 3", 5},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(table.Evaluate(c.text), c.value) << c.text;
    }
    EXPECT_TRUE(cap.texts.empty());
}

// Texts that are no well-formed expression keep the value they always gave,
// but no longer silently: each shows one message naming its fault.
TEST_F(Expressions, MalformedTextsAreReported)
{
    // Some values need tracing. Exponents with a sign are not read as one number: 1.25e+2*4 is
    // 1.25 plus 2*4 = 9.25, and 1e-999 is 1 minus 999 = -998. An unknown name counts as 0, so
    // nosuch + 1 gives 1. Where a text has two faults, as 3e+ does, only the first is reported.
    struct Malformed {
        const char* text;
        double value;
        const char* fault;
    };
    const Malformed cases[] = {
        {"2 3", 2, "Лишние символы в числе"},
        {"2+3;7", 5, "Лишний текст после выражения: ;7"},
        {"a=5", 5, "Лишний текст после выражения: =5"},
        {"2)+5", 2, "Лишний текст после выражения: )+5"},
        {"a(3)", 5, "Лишний текст после выражения: (3)"},
        {"nosuch(3)", 0, "Нет параметра с именем \"nosuch\""},
        {"nosuch + 1", 1, "Нет параметра с именем \"nosuch\""},
        {"inf", 0, "Нет параметра с именем \"inf\""},
        {"nan+1", 1, "Нет параметра с именем \"nan\""},
        {"\"zz\"", 0, "Нет параметра с именем \"zz\""},
        {"12abc", 12, "Лишние символы в числе: 12abc"},
        {"0x10", 0, "Лишние символы в числе"},
        {"1e", 1, "Лишние символы в числе"},
        {"3e+", 3, "Лишние символы в числе"},
        {"1.25e+2*4", 9.25, "Лишние символы в числе"},
        {"1e-999", -998, "Лишние символы в числе"},
        {"--2", 0, "Пропущено число или имя параметра"},
        {"2+", 2, "Пропущено число или имя параметра"},
        {"Жa", 0, "Непонятный символ в выражении"},
        {"2+Ж", 2, "Непонятный символ в выражении"},
        {".5", 0, "Непонятный символ в выражении"},
        {"10/0", std::numeric_limits<double>::infinity(), "Деление на ноль"},
        {"-10/0", -std::numeric_limits<double>::infinity(), "Деление на ноль"},
    };
    for (const Malformed& c : cases) {
        cap.texts.clear();
        EXPECT_DOUBLE_EQ(table.Evaluate(c.text), c.value) << c.text;
        ASSERT_EQ(cap.texts.size(), 1u) << c.text;
        EXPECT_NE(cap.texts[0].find(c.fault), std::string::npos) << c.text << ": " << cap.texts[0];
        // The quiet form gives the same value and the fault's text.
        std::string error;
        cap.texts.clear();
        EXPECT_DOUBLE_EQ(table.Evaluate(c.text, &error), c.value) << c.text;
        EXPECT_TRUE(cap.texts.empty());
        EXPECT_NE(error.find(c.fault), std::string::npos) << c.text;
    }
    // Preset so that the check shows a good expression clears an old fault text.
    std::string error = "x";
    EXPECT_DOUBLE_EQ(table.Evaluate("a*2", &error), 10);
    EXPECT_TRUE(error.empty());
}

TEST_F(Expressions, ErrorsReportAndKeepTheValueSoFar)
{
    // An open parenthesis is treated as closed at the end of the text. A quoted name ends at a
    // line break, so the parameter a is still found and gives 5.
    struct ErrorCase {
        const char* text;
        double value;
        const char* message;
    };
    const ErrorCase cases[] = {
        {"(2+3", 5, "Непарная скобка"},
        {"((((1", 1, "Непарная скобка"},
        {"\"abc", 0, "Error"},
        {"\"a\nb\"", 5, "Error"},
    };
    for (const ErrorCase& c : cases) {
        cap.texts.clear();
        EXPECT_DOUBLE_EQ(table.Evaluate(c.text), c.value) << c.text;
        // One message per evaluation, however many parentheses are open.
        ASSERT_EQ(cap.texts.size(), 1u) << c.text;
        EXPECT_EQ(cap.texts[0], c.message);
    }
}

TEST_F(Expressions, DivisionByZeroIsReportedWithInfinityOrNan)
{
    for (const char* text : {"0/0", "5%0", "a/(b-2)"}) {
        cap.texts.clear();
        // Evaluate runs a second time when the first result is not NaN, so the number of messages
        // differs between the rows. That is why only the first message is compared below.
        EXPECT_TRUE(std::isnan(table.Evaluate(text)) || std::isinf(table.Evaluate(text))) << text;
        EXPECT_FALSE(cap.texts.empty()) << text;
        EXPECT_EQ(cap.texts[0], "Деление на ноль") << text;
    }
    cap.texts.clear();
    // A number too large for a double becomes infinity without a message; it is the division that
    // gets reported, not the infinite value.
    EXPECT_EQ(table.Evaluate("1e999"), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(cap.texts.empty());
    EXPECT_DOUBLE_EQ(table.Evaluate(nullptr), 0.0);
}

TEST_F(Expressions, NamesUsedAreTheParametersFound)
{
    const std::vector<std::string> used = table.NamesUsedBy("a*Width + two words - nosuch + a");
    // Names come in order of appearance and repeat when used again, so a is listed twice. The
    // unknown name is left out without a message.
    EXPECT_EQ(used, (std::vector<std::string>{"a", "Width", "two words", "a"}));
    EXPECT_TRUE(cap.texts.empty());
}

TEST_F(Expressions, OnlyTheFirst180CharactersCount)
{
    // 89 times "1+" is 178 characters; then "1" is the 179th, "9" the 180th.
    std::string text;
    for (int i = 0; i < 89; ++i) text += "1+";
    // Eight more characters make 186, but only the leading 19 fits within 180, so the last term is
    // 19 and the sum is 89+19 = 108.
    text += "19999999";
    ASSERT_EQ(text.size(), 186u);
    EXPECT_DOUBLE_EQ(table.Evaluate(text.c_str()), 89 + 19);

    // Characters, not bytes: a Cyrillic name counts one per letter.
    std::string cyr = "b";
    // One b and 179 two-byte letters make 180 characters but 359 bytes. A limit in bytes would cut
    // the name in the middle and it would not be found.
    for (int i = 0; i < 179; ++i) cyr += "Ж";
    table.AddParam(new CParametr(0, cyr.c_str(), 4, ""));
    EXPECT_DOUBLE_EQ(table.Evaluate((cyr + "ЖЖ").c_str()), 4);
    // The +1 lies past the limit, so the result is the parameter's own 4 and not 5.
    EXPECT_DOUBLE_EQ(table.Evaluate((cyr + "+1").c_str()), 4);
}

TEST_F(Expressions, LongAndDeeplyNestedTextsDoNotCrash)
{
    const std::string pieces[] = {"(", ")", "-", "^", "2^", "-(", "\"", "a", "+", "ЖЖ"};
    for (const std::string& p : pieces) {
        std::string text;
        while (text.size() < 100000) text += p;
        // The value is ignored; the point is that the call returns. Recursion on such texts stays
        // shallow because only the first 180 characters are read.
        table.Evaluate(text.c_str());
    }
    // 90 + 1 + 90 makes 181 characters, so the last closing parenthesis falls outside the limit.
    // The value reached, 1, is returned all the same.
    std::string nested(90, '(');
    nested += "1";
    nested += std::string(90, ')');
    EXPECT_DOUBLE_EQ(table.Evaluate(nested.c_str()), 1);
}

TEST(ExpressionNumbers, PrefixParsing)
{
    // Reads as much as forms a number, after skipping leading blanks, and gives 0 if nothing does.
    // Unlike strtod it takes neither hexadecimal nor the word infinity: 0x1F stops at the x and
    // gives 0.
    const Case cases[] = {
        {"  12.5xyz", 12.5}, {"-3", -3}, {"+4", 4}, {"abc", 0}, {"1.", 1}, {"1.e2", 100},
        {"0x1F", 0}, {"infinity", 0}, {"", 0}, {".", 0}, {"5e-1", 0.5},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(CExpressionParser::ParseNumberPrefix(c.text), c.value) << c.text;
    }
}

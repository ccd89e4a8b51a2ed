/*
 * Checks conversion between UTF-8 and Windows-1251 in both directions, then the string class built
 * on UTF-8 text. Strict conversion has to report what the code page cannot hold, while the nearest
 * form substitutes and records each substitution until the record is taken.
 */
#include "platform/codepage.h"
#include "platform/cstring.h"
#include "platform/exceptions.h"

#include <gtest/gtest.h>

#include <iconv.h>

namespace {
// The C library's own converter is an independent reference for the table.
std::string IconvToUtf8(unsigned char byte)
{
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    if (cd == reinterpret_cast<iconv_t>(-1)) return "?";
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* ip = in;
    char* op = out;
    size_t il = 1, ol = sizeof out;
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) return "?";
    // iconv moves op past what it wrote, so the distance from out is the length of the UTF-8
    // sequence.
    return std::string(out, static_cast<size_t>(op - out));
}
}  // namespace

TEST(Codepage, EveryByteMatchesTheSystemConverterAndRoundTrips)
{
    for (int b = 1; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        std::string utf8 = Cp1251ToUtf8(one);
        std::string reference = IconvToUtf8(static_cast<unsigned char>(b));
        // "?" stands for a byte iconv refuses, but is also the true result for 0x3F; either way
        // only the round trip below is checked.
        if (reference != "?") {
            EXPECT_EQ(utf8, reference) << "byte " << b;
        }
        EXPECT_EQ(Utf8ToCp1251(utf8), one) << "byte " << b;
    }
}

TEST(Codepage, UnrepresentableAndMalformedTextIsReported)
{
    std::string out, problem;
    EXPECT_FALSE(TryUtf8ToCp1251("Дом 数", out, &problem));
    EXPECT_NE(problem.find("U+6570"), std::string::npos) << problem;
    // 0xD0 opens a two-byte sequence whose second byte is absent.
    EXPECT_FALSE(TryUtf8ToCp1251("\xD0", out, &problem));
    EXPECT_FALSE(TryUtf8ToCp1251("\xC0\x80", out, &problem));  // overlong NUL
    EXPECT_THROW(Utf8ToCp1251("\xF0\x9F\x99\x82"), CEncodingException);
}

TEST(Codepage, NearestFormReplacesWhatTheCodePageLacksAndSaysWhat)
{
    // Taking the record empties it, so replacements noted earlier in the process cannot show up in
    // the list expected below.
    TakeCp1251Replacements();
    EXPECT_EQ(Cp1251ToUtf8(Utf8ToCp1251Nearest("Café Ø40 Дом ⌀8 数 \xD0")), "Cafe O40 Дом O8 ? ?");
    EXPECT_EQ(TakeCp1251Replacements(), "é -> e, Ø -> O, ⌀ -> O, 数 -> ?, (not UTF-8) -> ?");
    EXPECT_EQ(TakeCp1251Replacements(), "");
    EXPECT_EQ(Utf8ToCp1251Nearest("Дом №5"), Utf8ToCp1251("Дом №5"));
    EXPECT_EQ(TakeCp1251Replacements(), "");
}

TEST(Codepage, CaseMappingCoversCyrillic)
{
    EXPECT_EQ(Utf8ToUpper("дом Ёлка abc ґ"), "ДОМ ЁЛКА ABC Ґ");
    EXPECT_EQ(Utf8ToLower("ДОМ Ёлка ABC"), "дом ёлка abc");
    EXPECT_EQ(CString("Слой").CompareNoCase("СЛОЙ"), 0);
    // Compared as raw bytes, "a" (0x61) would sort after "B" (0x42); ignoring case puts it first.
    EXPECT_LT(CString("a").CompareNoCase("B"), 0);
}

TEST(CStringTest, EditingFunctions)
{
    CString s("  Первый этаж  ");
    s.Trim();
    EXPECT_EQ(s, "Первый этаж");
    // Positions count bytes: six Cyrillic letters of two bytes each plus a space put the word at
    // 13.
    EXPECT_EQ(s.Find("этаж"), 13);
    EXPECT_EQ(s.Left(12), "Первый");
    EXPECT_EQ(CString("abc").Mid(5), "");
    EXPECT_EQ(CString("abc").Mid(1, 100), "bc");
    EXPECT_EQ(CString("abc").Right(5), "abc");
    CString r("a,b,,c");
    EXPECT_EQ(r.Replace(",", ";;"), 3);
    EXPECT_EQ(r, "a;;b;;;;c");
    CString f;
    f.Format("%6.2f|%d", 3.14159, 42);
    EXPECT_EQ(f, "  3.14|42");
    CString part;
    EXPECT_TRUE(CString::ExtractSubString(part, "x/y/z", 2, '/'));
    EXPECT_EQ(part, "z");
    // Fields count from zero, so index 3 is past the last of three.
    EXPECT_FALSE(CString::ExtractSubString(part, "x/y/z", 3, '/'));
}

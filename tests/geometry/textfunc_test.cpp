// Tokens, numbers, angles in degrees/minutes/seconds, rounding, repeated
// points and the debug dump file.
#include "geometry/point3d.h"
#include "geometry/textfunc.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
double Deg(double d) { return d * M_PI / 180.0; }
}  // namespace

TEST(Tokens, SplitLikeStrtok)
{
    char* tok[4];
    // Neighbouring separators count as one, so the empty field between the commas yields no token.
    EXPECT_EQ(SplitTokens("a,,b", tok, ",", 4), 2);
    EXPECT_STREQ(tok[0], "a");
    EXPECT_STREQ(tok[1], "b");
    // Slots that got no token are set to null up to the capacity.
    EXPECT_EQ(tok[2], nullptr);

    // The last slot holds a marker that is only compared, not followed. The capacity passed is 3,
    // so a write of a fourth token or of a closing null would show here.
    char* three[4] = {nullptr, nullptr, nullptr, reinterpret_cast<char*>(1)};
    EXPECT_EQ(SplitTokens("1 2 3 4 5", three, " ", 3), 3);
    EXPECT_STREQ(three[2], "3");
    EXPECT_EQ(three[3], reinterpret_cast<char*>(1));  // nothing past the capacity

    EXPECT_EQ(SplitTokens("", tok, " ", 4), 0);
    EXPECT_EQ(SplitTokens(" , ,", tok, " ,", 4), 0);

    std::string longText(2000, 'x');
    EXPECT_EQ(SplitTokens(longText.c_str(), tok, " ", 4), 1);
    // The tokens point into a copy of the text, which is cut after 1023 characters.
    EXPECT_EQ(std::string(tok[0]).size(), 1023u);
}

TEST(Tokens, ReadLineTokensStopsAtEnd)
{
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fputs("10/20/30\n", f);
    std::rewind(f);
    char* tok[8];
    // The newline is listed as a separator, otherwise the last token would keep the line end.
    EXPECT_EQ(ReadLineTokens(f, tok, "/\n", 8), 3);
    EXPECT_STREQ(tok[2], "30");
    // The end of the file gives 0 tokens, the same answer as a line without any, so the count
    // alone does not tell the two apart.
    EXPECT_EQ(ReadLineTokens(f, tok, "/\n", 8), 0);
    std::fclose(f);
}

TEST(Numbers, ParseNumberAcceptsPointAndComma)
{
    // The whole text must be one finite number: trailing letters, a second comma, a leading blank,
    // an overflow such as 1e400 and the words nan and inf are all refused.
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"1.5", true, 1.5},   {"1,5", true, 1.5},   {"-0,25", true, -0.25}, {"+3", true, 3},
        {"2e3", true, 2000},  {"1.", true, 1},      {",5", true, 0.5},      {"", false, 0},
        {"abc", false, 0},    {"1.5x", false, 0},   {"1,5,5", false, 0},    {"nan", false, 0},
        {"inf", false, 0},    {"1e400", false, 0},  {"--1", false, 0},      {" 1", false, 0},
    };
    for (const auto& c : cases) {
        // The preset -99 shows that a refused text leaves the output as it was.
        double v = -99;
        EXPECT_EQ(ParseNumber(c.text, v), c.ok) << c.text;
        if (c.ok) EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        else EXPECT_EQ(v, -99) << c.text;
    }
    double x, y, z;
    // A missing third number is no error, and z becomes 0.
    EXPECT_EQ(ParseThreeNumbers("1,5 2", x, y, z), 0);
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(z, 0);
    x = 7;
    // The first token is valid, yet x keeps its 7: the outputs are written only once every token
    // has been read.
    EXPECT_EQ(ParseThreeNumbers("1 two 3", x, y, z), 1);
    EXPECT_EQ(x, 7);
}

TEST(Angles, DmsText)
{
    // Starting at -1 shows that success writes 0 and does not merely leave the variable alone.
    int err = -1;
    EXPECT_NEAR(DmsTextToRadians("10 30", &err), Deg(10.5), 1e-12);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(DmsTextToRadians("-10 30"), Deg(-10.5), 1e-12);
    // The sign has to be taken from the text. Read as a number, -0 equals 0 and the minus would be
    // lost for the 30 minutes.
    EXPECT_NEAR(DmsTextToRadians("-0 30"), Deg(-0.5), 1e-12);
    EXPECT_NEAR(DmsTextToRadians("12,5"), Deg(12.5), 1e-12);
    EXPECT_EQ(DmsTextToRadians("-"), 0.0);
    EXPECT_EQ(DmsTextToRadians(nullptr), 0.0);
    // Blank text counts as an angle of zero, not as an error.
    EXPECT_EQ(DmsTextToRadians("   ", &err), 0.0);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(DmsTextToRadians("ten degrees", &err), 0.0);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(DmsTextToRadians("10 x", &err), 0.0);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(DmsTextToRadians("1e308", &err), 0.0);  // overflows in radians
    EXPECT_EQ(err, 1);
}

TEST(Angles, RadiansToDmsKeeps59Seconds)
{
    // Rounding to whole seconds carries upwards: 359.99999999 degrees is short of 360 by 0.000036
    // seconds, so the result is 360 0 0 and is not wrapped to 0. The sign goes to the degrees,
    // while minutes and seconds come out positive, as in -20 15 59.
    struct Case {
        double degrees;
        short d, m, s;
    } cases[] = {
        {10.5, 10, 30, 0},
        {-0.5, 0, 30, 0},
        {10 + 59.0 / 3600, 10, 0, 59},          // 59 seconds stay 59 seconds
        {10 + 59.0 / 60 + 59.0 / 3600, 10, 59, 59},
        {10 + 30.0 / 60 - 1e-9, 10, 30, 0},     // rounding noise is not a lost second
        {-(20 + 15.0 / 60 + 59.0 / 3600), -20, 15, 59},
        {359.99999999, 360, 0, 0},
    };
    for (const auto& c : cases) {
        // Preset to -1, a value no row expects, so an output that was not written would be
        // noticed.
        short d = -1, m = -1, s = -1;
        RadiansToDms(Deg(c.degrees), d, m, s);
        EXPECT_EQ(d, c.d) << c.degrees;
        EXPECT_EQ(m, c.m) << c.degrees;
        EXPECT_EQ(s, c.s) << c.degrees;
    }
    short d, m, s;
    // NaN cannot be converted to an integer in a defined way, so it is answered with 0 degrees.
    RadiansToDms(NAN, d, m, s);
    EXPECT_EQ(d, 0);
    // Typed and shown again, an angle comes back as typed.
    RadiansToDms(DmsTextToRadians("10 0 59"), d, m, s);
    EXPECT_EQ(d, 10);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(s, 59);
}

TEST(Numbers, RoundToInt)
{
    EXPECT_EQ(RoundToInt(2.4), 2);
    EXPECT_EQ(RoundToInt(2.6), 3);
    // Exact halves go down, towards minus infinity: 2.5 becomes 2 and -2.5 becomes -3. std::round
    // would give 3 for the first, so it is no replacement.
    EXPECT_EQ(RoundToInt(2.5), 2);
    EXPECT_EQ(RoundToInt(-2.5), -3);
    EXPECT_EQ(RoundToInt(-2.4), -2);
}

TEST(Points, RemoveDuplicates)
{
    CPoint3d a[3] = {{0, 0, 0}, {0.0005, 0, 0}, {1, 0, 0}};
    // A gap of 0.0005 counts as the same point. The survivors are moved together at the front of
    // the array and the new count is returned.
    EXPECT_EQ(RemoveDuplicatePoints(a, 3), 2);
    EXPECT_EQ(a[1], CPoint3d(1, 0, 0));
    CPoint3d b[3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}};
    // Only neighbours are compared, so a closed contour keeps its last point although it equals
    // the first.
    EXPECT_EQ(RemoveDuplicatePoints(b, 3), 3);
    CPoint3d c[4] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {2, 0, 0}};
    // A run of equal points shrinks to one: three at the origin and one at 2 leave two.
    EXPECT_EQ(RemoveDuplicatePoints(c, 4), 2);
    EXPECT_EQ(RemoveDuplicatePoints(c, 1), 1);
    EXPECT_EQ(RemoveDuplicatePoints(c, 0), 0);
}

TEST(DebugDump, DefaultsToTheCacheFolderAndAppends)
{
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("vexo_geom_dump_" + std::to_string(::getpid()));
    // Text is appended to the dump, so a file left from an earlier run would spoil the exact
    // comparison below.
    fs::remove_all(dir);
    AfxSetProfilePath((dir / "Vexo.ini").string());
    ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);

    EXPECT_EQ(GetDebugDumpFile(), (dir / "cache" / "vexo" / "stdout.txt").string());
    // The folders below dir were removed above, so they have to be created on the way before this
    // text can be stored.
    DebugLog("first");
    CPoint3d(1, 2, 3).DebugPrint("P");
    std::ifstream in(GetDebugDumpFile());
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Both texts are already on disk while the program runs, in the order of the calls. The
    // coordinates are 11 characters wide with four decimals.
    EXPECT_EQ(all, "first\nP     1.0000     2.0000     3.0000\n");

    std::string other = (dir / "other.txt").string();
    SetDebugDumpFile(other);
    EXPECT_EQ(GetDebugDumpFile(), other);
    DebugLog("second");
    EXPECT_TRUE(fs::exists(other));
    SetDebugDumpFile("");
    EXPECT_NE(GetDebugDumpFile(), other);

    // A path that cannot be opened is skipped quietly.
    SetDebugDumpFile("/proc/no/such/place/x.txt");
    DebugLog("lost");
    fs::remove_all(dir);
}

// Writing the debug dump fails in many ways; none of them stops the program
// or throws, and a good path afterwards is written as usual.
TEST(DebugDump, FailingWritesAreSkipped)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("vexo_geom_dump_fail_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "folder");
    // Has to exist as a plain file, so that a path that treats it as a folder fails.
    std::ofstream(dir / "plain.txt") << "x";
    AfxSetProfilePath((dir / "Vexo.ini").string());
    const std::string places[] = {
        (dir / "folder").string(),               // a folder, not a file
        (dir / "plain.txt" / "x.txt").string(),  // below a plain file
        "/dev/full",                             // every write fails
        "/proc/self/no-such-entry",              // a place no file can be made
        std::string(5000, 'a'),                  // a name past the system's limit
    };
    for (const std::string& place : places) {
        // Shortened because one of the paths is 5000 characters long.
        SCOPED_TRACE(place.substr(0, 60));
        SetDebugDumpFile(place);
        EXPECT_NO_THROW(DebugLog("lost"));
        EXPECT_NO_THROW(CPoint3d(1, 2, 3).DebugPrint("P"));
    }
    // The failed write must not have replaced the folder by a file.
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    const std::string good = (dir / "good.txt").string();
    SetDebugDumpFile(good);
    DebugLog("kept");
    std::ifstream in(good);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only the last text is there: what failed before is dropped, not saved up for the next path
    // that works.
    EXPECT_EQ(all, "kept\n");
    // The dump path outlives the test, so it must not go on pointing into the folder that is
    // removed next.
    SetDebugDumpFile("");
    fs::remove_all(dir);
}

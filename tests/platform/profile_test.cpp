/*
 * Checks the settings store kept in an INI file: values written through one profile object are
 * read back through another opened on the same path, so they must have passed through the file.
 * The fixture gives each test a folder of its own and undoes the simulated write failure
 * afterwards. Failed and refused writes are checked both by their result and by what is on disk.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::path(::testing::TempDir()) / ("profile_" + std::to_string(::getpid()) + "_" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run may have left. The folder is not created again, so the first
        // write has to make both it and the subfolder in the path.
        fs::remove_all(dir);
        path = (dir / "Zintar" / "Vexo.ini").string();
    }
    void TearDown() override
    {
        // The failure setting is global and an ASSERT can leave a test before its own reset, so it
        // is switched off here as well.
        vexo_testing::FailAtomicWritesAfter(-1);
        fs::remove_all(dir);
    }
    fs::path dir;
    std::string path;
};
}  // namespace

TEST_F(ProfileTest, EverySectionAndEntryRoundTrips)
{
    const std::vector<BYTE> placement = {0x2C, 0x00, 0x00, 0x00, 0xFF, 0x10};
    {
        CProfile p(path);
        EXPECT_TRUE(p.WriteProfileString("Modell Page", "Dopusk Modelling", "0.02"));
        EXPECT_TRUE(p.WriteProfileInt("Main Frame", "Current Modul", 2));
        EXPECT_TRUE(p.WriteProfileString("Common Section", "Path File", "/home/u/Дом \"1\"/plan.wrk"));
        // A raw line break would split the entry in a file read line by line, and the backslash
        // must not be confused with an escape; both have to come back unchanged.
        EXPECT_TRUE(p.WriteProfileString("Drawing Page", "Name", "line1\nline2\\end"));
        EXPECT_TRUE(p.WriteProfileInt("Drawing Page", "Wheel Speed", -3));
        EXPECT_TRUE(p.WriteProfileBinary("Settings", "WindowPos", placement.data(), static_cast<UINT>(placement.size())));
    }
    CProfile q(path);
    EXPECT_EQ(q.GetProfileString("Modell Page", "Dopusk Modelling", "x"), "0.02");
    EXPECT_EQ(q.GetProfileInt("Main Frame", "Current Modul", 0), 2u);
    EXPECT_EQ(q.GetProfileString("Common Section", "Path File"), "/home/u/Дом \"1\"/plan.wrk");
    EXPECT_EQ(q.GetProfileString("Drawing Page", "Name"), "line1\nline2\\end");
    // GetProfileInt returns an unsigned value, so -3 comes back as 4294967293 until it is cast to
    // int.
    EXPECT_EQ(static_cast<int>(q.GetProfileInt("Drawing Page", "Wheel Speed", 0)), -3);
    std::vector<BYTE> back;
    EXPECT_TRUE(q.GetProfileBinary("Settings", "WindowPos", back));
    EXPECT_EQ(back, placement);
    // Defaults for what is missing, and a non-number gives the default.
    EXPECT_EQ(q.GetProfileString("Nope", "Nothing", "dflt"), "dflt");
    EXPECT_EQ(q.GetProfileInt("Modell Page", "Missing", 17), 17u);
    EXPECT_TRUE(q.WriteProfileString("Modell Page", "Angle Alignment", "abc"));
    EXPECT_EQ(q.GetProfileInt("Modell Page", "Angle Alignment", 5), 5u);
    // Removing an entry and a section.
    EXPECT_TRUE(q.WriteProfileString("Drawing Page", "Name", nullptr));
    // A null value removes one entry, a null entry name the whole section.
    EXPECT_TRUE(q.WriteProfileString("Settings", nullptr, nullptr));
    // Opened while q still exists, so the removals must already be in the file and not wait for q
    // to be destroyed.
    CProfile r(path);
    EXPECT_EQ(r.GetProfileString("Drawing Page", "Name", "gone"), "gone");
    EXPECT_FALSE(r.GetProfileBinary("Settings", "WindowPos", back));
    // Removing "Name" must leave its neighbour in the same section alone.
    EXPECT_EQ(r.GetProfileInt("Drawing Page", "Wheel Speed", 0), static_cast<UINT>(-3));
}

TEST_F(ProfileTest, FailedWriteLeavesTheOldFileIntact)
{
    CProfile p(path);
    ASSERT_TRUE(p.WriteProfileString("Modell Page", "Dopusk Modelling", "0.5"));
    const std::string before = ReadAll(path);
    // The write breaks off after three bytes, well short of the whole file, so writing straight
    // over the old file would have damaged it.
    vexo_testing::FailAtomicWritesAfter(3);
    EXPECT_FALSE(p.WriteProfileString("Modell Page", "Dopusk Modelling", "0.25"));
    vexo_testing::FailAtomicWritesAfter(-1);
    EXPECT_EQ(ReadAll(path), before);
    // The failed value is not kept in memory either, and no temporary file is left behind.
    EXPECT_EQ(p.GetProfileString("Modell Page", "Dopusk Modelling"), "0.5");
    // Counts what lies beside the settings file; the single entry expected is the file itself.
    int files = 0;
    for (const auto& e : fs::directory_iterator(fs::path(path).parent_path())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(ProfileTest, BadNamesAreRefused)
{
    CProfile p(path);
    // A bracket would end the section header early and an equals sign would split the entry name
    // in the wrong place, so such names could not be read back. They are refused before anything
    // is created on disk.
    EXPECT_FALSE(p.WriteProfileString("a]b", "x", "1"));
    EXPECT_FALSE(p.WriteProfileString("Sec", "x=y", "1"));
    EXPECT_FALSE(p.WriteProfileString("", "x", "1"));
    EXPECT_FALSE(fs::exists(path));
}

// The user manual as it ships: its pages name only pictures, pages and
// anchors that exist, every picture of its folder is used, and the build puts
// the same files beside the program and into the install rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The source folder is compiled in, so the tests need the source tree to be present when they run.
const fs::path kSource = fs::path(VEXO_SOURCE_DIR) / "data" / "manual";

// Reads the bytes unchanged, so two files can be compared exactly. A file that cannot be opened
// gives an empty string, not an error.
std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The paths are relative to root, so the same path can be looked up under both the source folder
// and its copy.
std::vector<fs::path> Files(const fs::path& root)
{
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out.push_back(fs::relative(e.path(), root));
    return out;
}

// The targets of href and src attributes, in order.
std::vector<std::string> Targets(const std::string& html)
{
    // Group 1 is the text between the double quotes; values in single quotes are not matched.
    static const std::regex attr(R"re(\b(?:href|src)\s*=\s*"([^"]*)")re", std::regex::icase);
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), attr); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1].str());
    return out;
}

std::set<std::string> Anchors(const std::string& html)
{
    static const std::regex attr(R"re(\b(?:id|name)\s*=\s*"([^"]*)")re", std::regex::icase);
    std::set<std::string> out;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), attr); it != std::sregex_iterator(); ++it)
        out.insert((*it)[1].str());
    return out;
}

}  // namespace

TEST(Manual, EveryPictureAndLinkExists)
{
    ASSERT_TRUE(fs::is_regular_file(kSource / "index.html"));
    // Filled for all pages before any link is followed, since a page may link to an anchor in one
    // that is read later.
    std::map<fs::path, std::set<std::string>> anchors;
    std::vector<fs::path> pages;
    for (const fs::path& f : Files(kSource))
        if (f.extension() == ".html") {
            pages.push_back(f);
            anchors[f.lexically_normal()] = Anchors(ReadAll(kSource / f));
        }
    std::set<fs::path> used;
    size_t links = 0;
    for (const fs::path& page : pages) {
        for (const std::string& t : Targets(ReadAll(kSource / page))) {
            if (t.rfind("http://", 0) == 0 || t.rfind("https://", 0) == 0 || t.rfind("mailto:", 0) == 0) continue;
            ++links;
            // "a.html#b" splits into the file "a.html" and the anchor "b", while "#b" leaves the
            // file empty and means the page itself. Files are resolved from the page's own folder
            // and normalized, so that they match the keys in anchors and used.
            std::string file = t.substr(0, t.find('#'));
            std::string anchor = t.find('#') == std::string::npos ? "" : t.substr(t.find('#') + 1);
            fs::path target = file.empty() ? page : (page.parent_path() / file).lexically_normal();
            EXPECT_TRUE(fs::is_regular_file(kSource / target)) << page << " names " << t;
            used.insert(target);
            if (!anchor.empty()) {
                EXPECT_TRUE(anchors[target].count(anchor)) << page << " names " << t;
            }
        }
    }
    // Guards against a pattern that matches nothing, which would let every link check pass unseen.
    EXPECT_GT(links, 0u);
    for (const fs::path& f : Files(kSource)) {
        if (f.extension() == ".png") {
            EXPECT_TRUE(used.count(f.lexically_normal())) << f << " is not used";
        }
    }
}

TEST(Manual, LiesBesideTheProgramAndIsInstalled)
{
    // Unlike the source folder, the build folder comes from the environment when the test runs,
    // and the test fails if it is not set.
    const char* build = std::getenv("VEXO_BUILD_ROOT");
    ASSERT_NE(build, nullptr);
    const fs::path copy = fs::path(build) / "manual";
    const std::string install = ReadAll(fs::path(build) / "data" / "cmake_install.cmake");
    // An install script that could not be read would also come back empty, so this stops before
    // the searches below.
    ASSERT_FALSE(install.empty());
    for (const fs::path& f : Files(kSource)) {
        ASSERT_TRUE(fs::is_regular_file(copy / f)) << f;
        EXPECT_EQ(ReadAll(copy / f), ReadAll(kSource / f)) << f;
        // The script is searched for each file's full source path, so the install rules have to
        // name the files one by one.
        EXPECT_NE(install.find((kSource / f).string()), std::string::npos) << f << " is not installed";
    }
}

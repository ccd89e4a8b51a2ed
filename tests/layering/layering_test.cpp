// Keeps the layers apart: only platform/ may include Qt, and the geometry
// and ray-tracer code must not depend on OpenGL.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Violation {
    std::string file;
    std::string line;
};

std::vector<Violation> Scan(const fs::path& root, const std::vector<std::string>& folders,
                            const std::regex& forbidden, const std::vector<std::string>& exempt)
{
    std::vector<Violation> found;
    for (const auto& folder : folders) {
        fs::path dir = root / folder;
        if (!fs::exists(dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            if (!entry.is_regular_file()) continue;
            std::string ext = entry.path().extension().string();
            if (ext != ".h" && ext != ".hpp" && ext != ".cpp" && ext != ".c" && ext != ".inl") continue;
            std::string rel = fs::relative(entry.path(), root).generic_string();
            bool skip = false;
            for (const auto& e : exempt)
                if (rel.rfind(e, 0) == 0) skip = true;
            if (skip) continue;
            std::ifstream in(entry.path());
            std::string line;
            while (std::getline(in, line))
                if (std::regex_search(line, forbidden)) found.push_back({rel, line});
        }
    }
    return found;
}

std::string Describe(const std::vector<Violation>& v)
{
    std::string s;
    for (const auto& x : v) s += x.file + ": " + x.line + "\n";
    return s;
}

const std::vector<std::string> kAllFolders = {
    "geometry", "document", "app", "view3d", "materials", "curves", "sketch", "surfaces",
    "solids", "history", "architecture", "furniture", "annotation", "drafting", "production",
    "lumisect", "exchange", "resources", "platform", "tests", "bench", "fuzz"};

}  // namespace

TEST(Layering, OnlyPlatformIncludesQt)
{
    const std::regex qt(R"(^\s*#\s*include\s*[<"](Q[A-Za-z]+|Qt[A-Za-z]*/))");
    // The platform's own tests drive the Qt half directly.
    auto found = Scan(VEXO_SOURCE_DIR, kAllFolders, qt, {"platform/", "tests/platform/"});
    EXPECT_TRUE(found.empty()) << Describe(found);
}

TEST(Layering, GeometryAndRayTracerStayFreeOfGl)
{
    const std::regex gl(R"(^\s*#\s*include\s*[<"](GL/|EGL/|GLES))");
    auto found = Scan(VEXO_SOURCE_DIR, {"geometry", "lumisect"}, gl, {});
    EXPECT_TRUE(found.empty()) << Describe(found);
}

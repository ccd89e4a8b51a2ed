// Keeps the layers apart: only platform/ may include Qt, and the geometry
// and ray-tracer code must not depend on OpenGL.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Violation {
    std::string file;
    std::string line;
};

// The header named by an #include line, or empty when the line is none.
std::string IncludedHeader(const std::string& line)
{
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return {};
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return {};
    i = line.find_first_of("<\"", i + 7);
    if (i == std::string::npos) return {};
    size_t end = line.find_first_of(">\"", i + 1);
    if (end == std::string::npos) return {};
    return line.substr(i + 1, end - i - 1);
}

bool IsQtHeader(const std::string& h)
{
    if (h.size() > 2 && h[0] == 'Q' && h[1] == 't' && h.find('/') != std::string::npos) return true;
    return h.size() > 1 && h[0] == 'Q' && std::isupper(static_cast<unsigned char>(h[1])) &&
           h.find('/') == std::string::npos && h.find('.') == std::string::npos;
}

bool IsGlHeader(const std::string& h)
{
    return h.rfind("GL/", 0) == 0 || h.rfind("EGL/", 0) == 0 || h.rfind("GLES", 0) == 0;
}

std::vector<Violation> Scan(const fs::path& root, const std::vector<std::string>& folders,
                            const std::function<bool(const std::string&)>& forbidden,
                            const std::vector<std::string>& exempt)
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
            while (std::getline(in, line)) {
                std::string header = IncludedHeader(line);
                if (!header.empty() && forbidden(header)) found.push_back({rel, line});
            }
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
    // The platform's own tests drive the Qt half directly.
    auto found = Scan(VEXO_SOURCE_DIR, kAllFolders, IsQtHeader, {"platform/", "tests/platform"});
    EXPECT_TRUE(found.empty()) << Describe(found);
}

TEST(Layering, PlatformHeadersThatModelCodeSeesAreQtFree)
{
    // Model code includes the platform's headers, so only the Qt half's
    // private header and the .cpp files behind it may name Qt.
    std::vector<Violation> found;
    for (const auto& entry : fs::directory_iterator(fs::path(VEXO_SOURCE_DIR) / "platform")) {
        const auto& path = entry.path();
        if (path.extension() != ".h" || path.filename() == "qt_internal.h") continue;
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            std::string header = IncludedHeader(line);
            if (!header.empty() && IsQtHeader(header)) found.push_back({path.filename().string(), line});
        }
    }
    EXPECT_TRUE(found.empty()) << Describe(found);
    auto leaks = Scan(VEXO_SOURCE_DIR, kAllFolders,
                      [](const std::string& h) { return h.find("qt_internal.h") != std::string::npos; },
                      {"platform/", "tests/platform"});
    EXPECT_TRUE(leaks.empty()) << Describe(leaks);
}

TEST(Layering, GeometryAndRayTracerStayFreeOfGl)
{
    auto found = Scan(VEXO_SOURCE_DIR, {"geometry", "lumisect"}, IsGlHeader, {});
    EXPECT_TRUE(found.empty()) << Describe(found);
}

TEST(Layering, IncludeLinesAreRecognised)
{
    EXPECT_TRUE(IsQtHeader(IncludedHeader("#include <QWidget>")));
    EXPECT_TRUE(IsQtHeader(IncludedHeader("  #  include <QtWidgets/QMainWindow>")));
    EXPECT_FALSE(IsQtHeader(IncludedHeader("#include \"platform/QuadCell.h\"")));
    EXPECT_FALSE(IsQtHeader(IncludedHeader("#include \"quadcell.h\"")));
    EXPECT_TRUE(IsGlHeader(IncludedHeader("#include <GL/glu.h>")));
    EXPECT_TRUE(IsGlHeader(IncludedHeader("#include <EGL/egl.h>")));
    EXPECT_EQ(IncludedHeader("// #include <QWidget> is not here"), "");
}

// Keeps the layers apart: includes point down the order of the folders,
// only platform/ may include Qt, and the geometry and ray-tracer code must
// not depend on OpenGL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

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

// ---- The order of the folders ----------------------------------------------
//
// A file may include headers of its own folder and of folders ranked lower;
// a higher rank is an include that points upward. Where the model must reach
// a window it calls a hook that the shell installs instead.
struct Layer {
    const char* folder;
    int rank;
};

const Layer kLayers[] = {
    {"platform", 0},
    {"geometry", 1},
    {"history", 2}, {"materials", 2},
    {"document", 3},
    // The modelling folders.
    {"curves", 4}, {"sketch", 4}, {"surfaces", 4}, {"solids", 4}, {"architecture", 4},
    {"furniture", 4}, {"annotation", 4}, {"drafting", 4}, {"production", 4}, {"exchange", 4},
    {"view3d", 5},
    {"app", 6},
};

// Folders of the same rank do not include each other either: what two of
// them share belongs in a lower folder (a record the document keeps, a hook
// the document offers). A pair that really needs the other's classes (solids
// built from surfaces, say) is listed here, from the includer to the
// included, with the reason beside it.
const std::set<std::pair<std::string, std::string>> kSidewaysAllowed = {
    // Sketch constraints act on the segments of composite curves they bind.
    {"sketch", "curves"},
    // The smart line is a sketch figure: it owns the sketch chain and its constraints.
    {"architecture", "sketch"},
    // Its segments and fillets are the composite-curve ones.
    {"architecture", "curves"},
    // Trim lines keep the curves' drawing polyline, write it as DXF and turn
    // into spline curves; surfaces hand curves their projection onto a surface.
    // Cell faces are built between polylines and cut into them.
    {"surfaces", "curves"},
    // Hatching cuts its lines at boundary point lists.
    {"annotation", "curves"},
    // Solids are made of surface faces and cell faces.
    {"solids", "surfaces"},
    // Their construction contours are curve figures, and their faces are cut
    // from polylines.
    {"solids", "curves"},
    // Their sizes show as the sketch's 3D dimensions bound to parameters.
    {"solids", "sketch"},
    // They are extruded and revolved from smart lines, the section lines.
    {"solids", "architecture"},
    // Walls (and the storey's slabs) are solids built along smart lines: a
    // wall keeps its solid as its first member, builds its body and cuts its
    // openings, and reads its thickness from the solid's history.
    {"architecture", "solids"},
    // The parts factory builds its parts as solids, from curve outlines and
    // smart-line sketches, and dresses their faces.
    {"furniture", "solids"},
    {"furniture", "surfaces"},
    {"furniture", "curves"},
    {"furniture", "architecture"},
    // An assembly group keeps driving 3D dimensions of its own, as solids do.
    {"furniture", "sketch"},
    // Lattice fronts are cut from cross hatching.
    {"furniture", "annotation"},
    // Stairs are built from the factory's parts and named materials.
    {"architecture", "furniture"},
    // The box blank calculator draws its outline and folds as polylines.
    {"production", "curves"},
    // The technology report sums the records of solids and assemblies.
    {"production", "solids"},
    {"production", "furniture"},
    // The product, the order and the plan chart are tables.
    {"production", "annotation"},
    // Roofs place the texture on their slabs' faces and read a facet's plane
    // from its face; ridge tiles are free surfaces.
    {"architecture", "surfaces"},
    // The exchange readers make curve figures, the arcs of smart lines and
    // cell solids; the 3D Studio files and the rendering job carry the
    // cell faces of every figure.
    {"exchange", "curves"},
    {"exchange", "architecture"},
    {"exchange", "solids"},
    {"exchange", "surfaces"},
    // Drawing views tessellate the solids and free surfaces they project,
    // keep their visible edges as the curves' plan polylines and cut them by
    // the hidden-line test of the curves; a detail view is cut from curve
    // figures, and a callout is a composite figure of curves.
    {"drafting", "curves"},
    {"drafting", "solids"},
    {"drafting", "surfaces"},
};

// The ray tracer is a library on its own: its own headers and the platform's.
const char* const kStandalone = "lumisect";
const std::set<std::string> kStandaloneMayInclude = {"lumisect", "platform"};
// Who may use it through its C interface: the rendering job.
const std::set<std::string> kRayTracerUsers = {"exchange"};

// tests/, bench/, fuzz/ and resources/ are outside the order: they may
// include anything, and the scan does not look at them.

int RankOf(const std::string& folder)
{
    for (const auto& l : kLayers)
        if (folder == l.folder) return l.rank;
    return -1;
}

// The top folder of a path relative to the source root ("" when none).
std::string TopFolder(const std::string& rel)
{
    const size_t slash = rel.find('/');
    return slash == std::string::npos ? std::string() : rel.substr(0, slash);
}

// The folder an included header lives in: the first component of a path
// from the source root, or the folder reached by a relative path from the
// including file. Empty for system headers and headers beside the file.
std::string IncludedFolder(const std::string& includerRel, const std::string& header)
{
    if (header.find("..") != std::string::npos) {
        const fs::path resolved = (fs::path(includerRel).parent_path() / header).lexically_normal();
        const std::string s = resolved.generic_string();
        if (s.rfind("..", 0) == 0) return {};
        return TopFolder(s);
    }
    const std::string top = TopFolder(header);
    if (RankOf(top) >= 0 || top == kStandalone) return top;
    return {};
}

// Why an include breaks the order; empty when it keeps it.
std::string OrderViolation(const std::string& includerRel, const std::string& header)
{
    const std::string from = TopFolder(includerRel);
    const std::string to = IncludedFolder(includerRel, header);
    if (to.empty() || to == from) return {};
    if (from == kStandalone)
        return kStandaloneMayInclude.count(to) ? std::string() : "the ray tracer includes " + to + "/";
    if (to == kStandalone) return kRayTracerUsers.count(from) ? std::string() : from + "/ includes the ray tracer";
    const int fromRank = RankOf(from), toRank = RankOf(to);
    if (fromRank < 0) return {};  // outside the order
    if (toRank < 0) return from + "/ includes " + to + "/, which is outside the order";
    if (toRank > fromRank) return "upward: " + from + "/ includes " + to + "/";
    if (toRank == fromRank && !kSidewaysAllowed.count({from, to})) return "sideways: " + from + "/ includes " + to + "/";
    return {};
}

// ---- The areas of app/ -----------------------------------------------------
//
// app/ holds one folder per area of the program. The shell (application,
// frames, options, start-up) and the input boxes are shared: any area may
// include them, and they include each other. An area never includes another
// area's files: what two areas share is a command id (app/shell/CommandIds.h),
// a hook, or a record of the model below. Only the shell names an area, and
// only through the area's "...Area.h" header, the description the area hands
// it. No source file stands in app/ itself.
const std::set<std::string> kSharedAppFolders = {"shell", "boxes"};

// The folder of app/ a root-relative path lies in ("" for none).
std::string AppFolder(const std::string& rel)
{
    if (rel.rfind("app/", 0) != 0) return {};
    const size_t slash = rel.find('/', 4);
    return slash == std::string::npos ? std::string() : rel.substr(4, slash - 4);
}

// The root-relative path of an included header: a path from the source
// root, or one relative to the including file (a file beside it included).
std::string IncludedPath(const std::string& includerRel, const std::string& header)
{
    if (header.find('/') == std::string::npos || header.find("..") != std::string::npos)
        return (fs::path(includerRel).parent_path() / header).lexically_normal().generic_string();
    return header;
}

// Why an include breaks the areas' rule; empty when it keeps it.
std::string AreaViolation(const std::string& includerRel, const std::string& header)
{
    const std::string from = AppFolder(includerRel);
    if (from.empty()) return {};
    const std::string target = IncludedPath(includerRel, header);
    if (target.rfind("app/", 0) != 0) return {};
    const std::string to = AppFolder(target);
    if (to.empty()) return target + " stands in no area of app/";
    if (to == from || kSharedAppFolders.count(to)) return {};
    const std::string name = fs::path(target).filename().string();
    const bool areaHeader = name.size() > 6 && name.compare(name.size() - 6, 6, "Area.h") == 0;
    if (from == "shell" && areaHeader) return {};
    return "app/" + from + "/ includes another area's file, app/" + to + "/" + name;
}

// Why an include breaks the order of the folders or the areas' rule.
std::string IncludeViolation(const std::string& includerRel, const std::string& header)
{
    const std::string why = OrderViolation(includerRel, header);
    return why.empty() ? AreaViolation(includerRel, header) : why;
}

bool IsSourceFile(const fs::path& p)
{
    const std::string ext = p.extension().string();
    return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".c" || ext == ".inl";
}

// Every include line under root that breaks the order or the areas' rule,
// with the reason.
std::vector<Violation> ScanOrder(const fs::path& root)
{
    std::vector<std::string> folders;
    for (const auto& l : kLayers) folders.push_back(l.folder);
    folders.push_back(kStandalone);
    std::vector<Violation> found;
    for (const auto& folder : folders) {
        const fs::path dir = root / folder;
        if (!fs::exists(dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            if (!entry.is_regular_file() || !IsSourceFile(entry.path())) continue;
            const std::string rel = fs::relative(entry.path(), root).generic_string();
            std::ifstream in(entry.path());
            std::string line;
            while (std::getline(in, line)) {
                const std::string header = IncludedHeader(line);
                if (header.empty()) continue;
                const std::string why = IncludeViolation(rel, header);
                if (!why.empty()) found.push_back({rel, line + "    (" + why + ")"});
            }
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Violation& a, const Violation& b) { return a.file + a.line < b.file + b.line; });
    return found;
}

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

TEST(Layering, IncludesPointDownTheOrder)
{
    auto found = ScanOrder(VEXO_SOURCE_DIR);
    EXPECT_TRUE(found.empty()) << Describe(found);
}

// The rule itself, include by include.
TEST(Layering, OrderRuleJudgesEachInclude)
{
    struct Case {
        const char* file;
        const char* header;
        bool allowed;
    } cases[] = {
        {"document/vexodoc.cpp", "geometry/point3d.h", true},
        {"document/vexodoc.cpp", "document/undo.h", true},
        {"document/vexodoc.cpp", "platform/archive.h", true},
        {"document/vexodoc.cpp", "vector", true},
        {"document/vexodoc.cpp", "GL/gl.h", true},
        {"document/vexodoc.cpp", "app/undo.h", false},
        {"document/picking.cpp", "view3d/core/picker.h", false},
        {"document/picking.cpp", "curves/figures/contour.h", false},
        {"materials/texture.cpp", "document/file_version.h", false},
        {"materials/texture.cpp", "history/parametr.h", false},  // sideways at rank 2
        {"history/parametr.cpp", "materials/material.h", false},
        {"curves/figures/linefig.cpp", "document/figure.h", true},
        {"curves/figures/linefig.cpp", "drafting/draft.h", false},  // sideways
        {"production/costing.cpp", "architecture/smartwall.h", false},  // sideways, not listed
        {"drafting/viewdraft.cpp", "curves/figures/linefig.h", true},  // listed sideways pair
        {"view3d/core/render.cpp", "curves/figures/curveview.h", true},
        {"view3d/window/View3d.cpp", "app/shell/MainFrm.h", false},
        {"view3d/window/View3d.cpp", "../../app/shell/MainFrm.h", false},
        {"view3d/window/View3d.cpp", "../core/picker.h", true},
        {"app/shell/MainFrm.cpp", "view3d/window/View3d.h", true},
        {"geometry/point3d.cpp", "platform/types.h", true},
        {"geometry/point3d.cpp", "document/figure.h", false},
        {"platform/archive.cpp", "geometry/point3d.h", false},
        {"lumisect/render.cpp", "lumisect/lumisect.h", true},
        {"lumisect/render.cpp", "platform/types.h", true},
        {"lumisect/render.cpp", "geometry/point3d.h", false},
        {"document/figure.cpp", "lumisect/lumisect.h", false},
        {"tests/document/docfile_test.cpp", "app/shell/MainFrm.h", true},
        {"fuzz/materials/fuzz_records.cpp", "view3d/core/picker.h", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrderViolation(c.file, c.header).empty(), c.allowed) << c.file << " -> " << c.header;
}

// The areas' rule, include by include.
TEST(Layering, AreaRuleJudgesEachInclude)
{
    struct Case {
        const char* file;
        const char* header;
        bool allowed;
    } cases[] = {
        {"app/solids/SolidPage.cpp", "app/solids/SolidBoxes.h", true},
        {"app/solids/SolidPage.cpp", "SolidBoxes.h", true},
        {"app/solids/SolidPage.cpp", "app/boxes/ValueBoxes.h", true},
        {"app/solids/SolidPage.cpp", "app/shell/MainFrm.h", true},
        {"app/solids/SolidPage.cpp", "document/vexodoc.h", true},
        {"app/solids/SolidPage.cpp", "vector", true},
        {"app/solids/SolidPage.cpp", "app/surfaces/SurfaceCommands.h", false},
        {"app/solids/SolidPage.cpp", "../surfaces/SurfaceCommands.h", false},
        // Only the shell names an area.
        {"app/solids/SolidPage.cpp", "app/surfaces/SurfacesArea.h", false},
        {"app/shell/AppAreas.cpp", "app/solids/SolidsArea.h", true},
        {"app/shell/MainFrm.h", "app/sketch/Modell2DBox.h", false},
        {"app/shell/ShellHooks.cpp", "app/boxes/PointBox.h", true},
        {"app/boxes/PlaneBox.cpp", "app/shell/MainFrm.h", true},
        {"app/boxes/BoxInput.cpp", "app/sketch/CornerBoxes.h", false},
        {"app/boxes/BoxesArea.cpp", "app/solids/SolidsArea.h", false},
        {"app/shell/AppAreas.cpp", "app/annotation/AnnotationArea.h", true},
        {"app/annotation/AnnotationCommands.cpp", "app/drafting/TextBox.h", false},
        // Nothing stands in app/ itself.
        {"app/solids/SolidPage.cpp", "app/MainFrm.h", false},
        // Below app/ nothing includes it at all.
        {"view3d/window/View3d.cpp", "app/shell/MainFrm.h", false},
        {"tests/app/solids/solid_page_test.cpp", "app/surfaces/SurfaceCommands.h", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IncludeViolation(c.file, c.header).empty(), c.allowed) << c.file << " -> " << c.header;
}

TEST(Layering, NoSourceStandsInAppItself)
{
    std::vector<std::string> loose;
    for (const auto& entry : fs::directory_iterator(fs::path(VEXO_SOURCE_DIR) / "app"))
        if (entry.is_regular_file() && IsSourceFile(entry.path())) loose.push_back(entry.path().filename().string());
    EXPECT_TRUE(loose.empty()) << "move into the folder of their area: " << ::testing::PrintToString(loose);
}

// The scan over a small tree: every include line that breaks the order is
// reported, with its reason, and nothing else (a commented-out include is
// no include; tests/ is outside the order).
TEST(Layering, ScanReportsEveryUpwardInclude)
{
    const fs::path root = fs::temp_directory_path() / ("vexo_layering_" + std::to_string(::getpid()));
    fs::remove_all(root);
    auto write = [&](const char* rel, const char* text) {
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel) << text;
    };
    write("document/undo.cpp",
          "#include \"document/undo.h\"\n#include \"geometry/point3d.h\"\n#include <vector>\n");
    write("document/picking.cpp",
          "#include \"document/figure.h\"\n#  include \"view3d/core/picker.h\"\n// #include \"app/undo.h\"\n");
    write("curves/figures/linefig.cpp", "#include \"app/undo.h\"\n#include \"drafting/draft.h\"\n");
    write("view3d/window/View3d.cpp", "#include \"../../app/MainFrm.h\"\n#include \"document/vexodoc.h\"\n");
    write("lumisect/render.cpp", "#include \"geometry/point3d.h\"\n#include \"lumisect/lumisect.h\"\n");
    write("tests/anything.cpp", "#include \"app/MainFrm.h\"\n");
    write("app/shell/MainFrm.cpp", "#include \"view3d/window/View3d.h\"\n#include \"app/boxes/PointBox.h\"\n");
    write("app/solids/SolidPage.cpp", "#include \"app/shell/MainFrm.h\"\n#include \"app/surfaces/SurfaceCommands.h\"\n");
    const auto found = ScanOrder(root);
    fs::remove_all(root);

    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& v : found) got.emplace_back(v.file, v.line.substr(0, v.line.find("    (")));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"app/solids/SolidPage.cpp", "#include \"app/surfaces/SurfaceCommands.h\""},
        {"curves/figures/linefig.cpp", "#include \"app/undo.h\""},
        {"curves/figures/linefig.cpp", "#include \"drafting/draft.h\""},
        {"document/picking.cpp", "#  include \"view3d/core/picker.h\""},
        {"lumisect/render.cpp", "#include \"geometry/point3d.h\""},
        {"view3d/window/View3d.cpp", "#include \"../../app/MainFrm.h\""},
    };
    EXPECT_EQ(got, expected) << Describe(found);
    ASSERT_EQ(found.size(), expected.size());
    EXPECT_NE(found[0].line.find("another area's file, app/surfaces/SurfaceCommands.h"), std::string::npos)
        << found[0].line;
    EXPECT_NE(found[1].line.find("upward: curves/ includes app/"), std::string::npos) << found[1].line;
    EXPECT_NE(found[2].line.find("sideways: curves/ includes drafting/"), std::string::npos) << found[2].line;
}

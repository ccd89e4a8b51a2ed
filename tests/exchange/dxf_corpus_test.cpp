// Every DXF drawing of a Debian package of real drawings (a CAD program's
// part and pattern library, test-only) is imported: nothing crashes, a
// file is either read or refused with a message, and every drawing entity
// ezdxf finds in a file's model space is either read or counted in the
// report, never dropped without a word.
#include "annotation/text.h"
#include "annotation/text_multi.h"
#include "document/vexodoc.h"
#include "exchange/dxf.h"
#include "support/message_capture.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kLibrary = "/usr/share/librecad";

// The drawings; under the sanitizers a fixed sample of about a hundred.
std::vector<std::string> Drawings()
{
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(kLibrary, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (it->is_regular_file() && ext == ".dxf") files.push_back(it->path().string());
    }
    std::sort(files.begin(), files.end());
#if defined(__SANITIZE_ADDRESS__)
    std::vector<std::string> sample;
    const size_t step = std::max<size_t>(1, files.size() / 100);
    for (size_t i = 0; i < files.size(); i += step) sample.push_back(files[i]);
    files = sample;
#endif
    return files;
}

const char* const kCounter = R"(
import sys, collections, ezdxf
for path in open(sys.argv[1]).read().split('\n'):
    if not path:
        continue
    try:
        doc = ezdxf.readfile(path)
    except Exception:
        print(path + '\t!')
        continue
    c = collections.Counter(e.dxftype() for e in doc.modelspace())
    print(path + '\t' + ' '.join('%s %d' % kv for kv in sorted(c.items())))
)";

// ezdxf's model-space entity counts of each file it can read.
std::map<std::string, std::map<std::string, int>> EzdxfCounts(const std::vector<std::string>& files)
{
    TestFolder folder("vexo_dxf_corpus");
    const std::string list = folder.File("files.txt"), script = folder.File("count.py");
    {
        std::ofstream out(list);
        for (const std::string& f : files) out << f << '\n';
        std::ofstream(script) << kCounter;
    }
    std::map<std::string, std::map<std::string, int>> counts;
    FILE* p = popen(("/usr/bin/python3 " + script + " " + list + " 2>/dev/null").c_str(), "r");
    if (!p) return counts;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) text.append(buffer, n);
    pclose(p);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos || line.substr(tab + 1) == "!") continue;
        std::istringstream in(line.substr(tab + 1));
        auto& c = counts[line.substr(0, tab)];
        std::string kind;
        for (int n; in >> kind >> n;) c[kind] = n;
    }
    return counts;
}

}  // namespace

TEST(DxfCorpus, RealDrawingsComeInOrAreCounted)
{
    const std::vector<std::string> files = Drawings();
    if (files.empty()) GTEST_SKIP() << "no drawings under " << kLibrary << " (librecad-data is not installed)";
    const auto ezdxf = EzdxfCounts(files);
    if (ezdxf.empty()) GTEST_SKIP() << "python3-ezdxf is not installed";
    SetDxfTextMaker(&MakeTextFigure);
    SetDxfMultiTextMaker(&MakeMultiTextFigure);
    size_t compared = 0;
    for (const std::string& file : files) {
        MessageCapture sink;
        sink.answer = IDOK;
        CVexoDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        CDxf dxf;
        const int result = dxf.Import(file.c_str(), &doc);
        // Refused only with a message saying why; read with at most the
        // one report.
        if (result != 0) {
            EXPECT_FALSE(sink.texts.empty()) << file;
            continue;
        }
        EXPECT_LE(sink.texts.size(), 1u) << file;
        const auto it = ezdxf.find(file);
        if (it == ezdxf.end()) continue;
        ++compared;
        for (const auto& [kind, n] : it->second) {
            int ours = 0;
            if (const auto r = dxf.ReadCounts().find(kind); r != dxf.ReadCounts().end()) ours += r->second;
            // A passed-over kind may carry its reason: "INSERT (нет блока)".
            for (const auto& [skipped, count] : dxf.SkippedCounts())
                if (skipped == kind || skipped.rfind(kind + " (", 0) == 0) ours += count;
            EXPECT_GE(ours, n) << file << ": " << kind << " read or counted " << ours << " of " << n;
        }
    }
    SetDxfTextMaker(nullptr);
    SetDxfMultiTextMaker(nullptr);
    EXPECT_GT(compared, files.size() / 2);
}

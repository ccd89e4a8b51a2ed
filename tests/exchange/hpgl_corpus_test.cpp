// Every plotter file a Debian package ships as its own test set (an HPGL
// converter's, test-only) is read: nothing crashes, no box interrupts the
// read, and a file that the converter draws comes in drawn, or with the
// commands left out named. A file read without leaving anything out has the
// proportions the converter draws it with.
#include "curves/figures/linefig.h"
#include "document/vexodoc.h"
#include "exchange/hpgl.h"
#include "support/message_capture.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kSamples = "/usr/share/doc/hp2xx/hp-tests";
constexpr const char* kConverter = "/usr/bin/hp2xx";

std::string Shell(const std::string& command)
{
    std::string text;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) text.append(buffer, n);
    pclose(p);
    return text;
}

struct Extent {
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    int segments = 0;
    void Add(double x, double y)
    {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    double Aspect() const { return (x1 - x0) / (y1 - y0); }
    bool Flat() const { return !(x1 - x0 > 1e-9) || !(y1 - y0 > 1e-9); }
};

// What the converter draws of a file, from its plotting-program text
// output: a "#PU" or "#PD" line, then the point the pen moves to.
Extent ConverterExtent(const std::string& plot, TestFolder& folder)
{
    const std::string out = folder.File("plot.gpt");
    std::remove(out.c_str());
    Shell(std::string(kConverter) + " -q -m gpt -f " + out + " " + plot + " >/dev/null 2>&1");
    Extent e;
    std::ifstream in(out);
    bool down = false;
    double px = 0, py = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("#PD", 0) == 0) down = true;
        else if (line.rfind("#", 0) == 0) down = false;
        else {
            std::istringstream xy(line);
            double x = 0, y = 0;
            if (!(xy >> x >> y)) continue;
            if (down) {
                e.Add(px, py);
                e.Add(x, y);
                ++e.segments;
            }
            px = x, py = y;
        }
    }
    return e;
}

}  // namespace

TEST(HpglCorpus, ShippedPlotsComeInOrAreNamed)
{
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(kSamples, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it->is_regular_file() && name.find(".eps") == std::string::npos && name != "readme") files.push_back(it->path());
    }
    if (files.empty() || !std::filesystem::exists(kConverter)) GTEST_SKIP() << "hp2xx is not installed";
    std::sort(files.begin(), files.end());
    TestFolder folder("vexo_hpgl_corpus");
    int compared = 0;
    for (const auto& file : files) {
        // Packed samples are unpacked for both readers.
        std::string plot = file.string();
        if (file.extension() == ".gz") {
            plot = folder.File(file.stem().string().c_str());
            Shell("gzip -dc '" + file.string() + "' > '" + plot + "'");
        }
        const Extent theirs = ConverterExtent(plot, folder);
        MessageCapture sink;
        CVexoDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        const int before = doc.GetNumFigure(0);
        CHPGL hpgl;
        EXPECT_EQ(hpgl.Read(plot.c_str(), &doc), 0) << plot;
        EXPECT_TRUE(sink.texts.empty()) << plot << ": " << (sink.texts.empty() ? "" : sink.texts.front());
        Extent ours;
        for (int i = before; i < doc.GetNumFigure(0); ++i)
            if (auto* f = dynamic_cast<CLineFig*>(doc.Get_Figure_by_index(i)))
                for (int k = 0; k < f->np() && f->np() > 1; ++k) {
                    ours.Add(f->GetPoint(k)->x, f->GetPoint(k)->y);
                    ours.segments += k > 0;
                }
        const bool named = !hpgl.SkippedCommands().empty();
        // A plot that sets a pen width is drawn by the converter with wide
        // strokes of its own, whose text output is not the plot's lines.
        std::ifstream in(plot, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const bool widePen = bytes.find("PW") != std::string::npos;
        if (theirs.segments > 0) {
            EXPECT_TRUE(ours.segments > 0 || named) << plot << ": drawn by the converter, read as nothing unsaid";
        }
        if (!named && !widePen && theirs.segments > 0 && !theirs.Flat() && !ours.Flat()) {
            ++compared;
            EXPECT_NEAR(ours.Aspect(), theirs.Aspect(), 0.01 * theirs.Aspect()) << plot;
        }
    }
    std::printf("%zu plots, %d read whole and compared in proportion\n", files.size(), compared);
}

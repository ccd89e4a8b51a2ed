// HPGL plot files as polylines: 1016 plotter units to the inch, which the
// reader takes as 0.0254015 mm a unit.
#include "curves/figures/linefig.h"
#include "document/vexodoc.h"
#include "exchange/hpgl.h"
#include "support/message_capture.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::vector<CPoint3d>> Read(const std::string& text, int* result = nullptr)
{
    CVexoDoc doc;
    doc.OnNewDocument();
    CHPGL hpgl;
    const int r = hpgl.ReadBytes(text.data(), text.size(), &doc);
    if (result) *result = r;
    std::vector<std::vector<CPoint3d>> out;
    for (int i = 0; i < doc.GetNumFigure(0); ++i)
        if (auto* f = dynamic_cast<CLineFig*>(doc.Get_Figure_by_index(i))) {
            std::vector<CPoint3d> points;
            for (int k = 0; k < f->np(); ++k) points.push_back(*f->GetPoint(k));
            out.push_back(points);
        }
    return out;
}

TEST(Hpgl, PenMovesBecomePolylines)
{
    MessageCapture sink;
    const double u = 25.4015 / 1000;
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::vector<CPoint3d>> expected;
    } cases[] = {
        {"one polyline", "IN;\nPU 0 0\nPD 1000 0\nPD 1000 1000\n",
         {{{0, 0, 0}, {1000 * u, 0, 0}, {1000 * u, 1000 * u, 0}}}},
        {"a second pen-up starts a new polyline", "PU 0 0\r\nPD 100 0\r\nPU 0 100\r\nPD 0 200\r\n",
         {{{0, 0, 0}, {100 * u, 0, 0}}, {{0, 100 * u, 0}, {0, 200 * u, 0}}}},
        // The short segment goes with its first point.
        {"a move shorter than 0.02 mm is dropped", "PU 0 0\nPD 100 0\nPD 100.5 0\n", {{{0, 0, 0}, {100.5 * u, 0, 0}}}},
        {"lower case is ignored", "pu 0 0\npd 100 0\n", {}},
        {"pen-down before any pen-up is dropped", "PD 100 100\nPU 5 5\n", {{{5 * u, 5 * u, 0}}}},
        {"empty file", "", {}},
        {"no final line end, unreadable point", "PU 1 1\nPD x y", {{{1 * u, 1 * u, 0}, {0, 0, 0}}}},
        {"binary", std::string("PU\0\xff 1\nPD", 10), {{{0, 0, 0}, {0, 0, 0}}}},
    };
    for (const Case& c : cases) {
        int result = -1;
        const auto lines = Read(c.text, &result);
        EXPECT_EQ(result, 0) << c.what;
        ASSERT_EQ(lines.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < lines.size(); ++i) {
            ASSERT_EQ(lines[i].size(), c.expected[i].size()) << c.what;
            for (size_t k = 0; k < lines[i].size(); ++k) {
                EXPECT_NEAR(lines[i][k].x, c.expected[i][k].x, 1e-9) << c.what;
                EXPECT_NEAR(lines[i][k].y, c.expected[i][k].y, 1e-9) << c.what;
            }
        }
    }
    const auto first = Read("PU 0 0\nPD 1000 0\nPD 1000 1000\n");
    EXPECT_NEAR(first[0][2].x, 25.4015, 1e-12);
    EXPECT_NEAR(first[0][2].y, 25.4015, 1e-12);
}

// hp2xx draws the same fixtures at true size: its picture has the same
// proportions, and its size differs only by the unit: hp2xx takes 40
// plotter units to the millimetre, this reader 0.0254015 mm a unit.
TEST(Hpgl, SameExtentsAsHp2xx)
{
    if (std::system("command -v hp2xx > /dev/null 2>&1") != 0) GTEST_SKIP() << "hp2xx is not installed";
    MessageCapture sink;
    TestFolder folder("vexo_hp2xx");
    const char* fixtures[] = {
        "IN;\nPU 0 0\nPD 10000 0\nPD 10000 5000\n",
        "IN;\nPU 2000 1000\nPD 12000 1000\nPD 12000 9000\nPD 2000 9000\nPD 2000 1000\nPU 4000 3000\nPD 8000 7000\n",
    };
    for (const char* text : fixtures) {
        const auto lines = Read(text);
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (const auto& l : lines)
            for (const CPoint3d& p : l) {
                x0 = std::min(x0, p.x);
                x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y);
                y1 = std::max(y1, p.y);
            }
        const std::string plt = folder.File("fixture.plt"), eps = folder.File("fixture.eps");
        std::ofstream(plt) << text;
        ASSERT_EQ(std::system(("hp2xx -q -m eps -t -f '" + eps + "' '" + plt + "' > /dev/null 2>&1").c_str()), 0);
        std::ifstream in(eps);
        std::string line;
        double bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
        bool found = false;
        while (std::getline(in, line))
            if (line.rfind("%%BoundingBox:", 0) == 0) {
                std::istringstream(line.substr(14)) >> bx0 >> by0 >> bx1 >> by1;
                found = true;
                break;
            }
        ASSERT_TRUE(found) << text;
        // Points to millimetres; the box is rounded out to whole points.
        const double w = (bx1 - bx0) * 25.4 / 72, h = (by1 - by0) * 25.4 / 72;
        const double unit = 0.0254015 / 0.025;
        EXPECT_NEAR((x1 - x0) / unit, w, 0.7) << text;
        EXPECT_NEAR((y1 - y0) / unit, h, 0.7) << text;
    }
}

}  // namespace

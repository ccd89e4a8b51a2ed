// HPGL plot files as polylines: 1016 plotter units to the inch, which the
// reader takes as 0.0254015 mm a unit.
#include "curves/figures/linefig.h"
#include "document/vexodoc.h"
#include "exchange/hpgl.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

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

}  // namespace

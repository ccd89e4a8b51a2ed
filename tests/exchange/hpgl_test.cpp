// HPGL plot files as polylines at the plotter's own unit, 0.025 mm, read
// in the plotter's syntax: commas or blanks between numbers, commands ended
// by a semicolon or by the next command.
#include "curves/figures/linefig.h"
#include "document/vexodoc.h"
#include "exchange/hpgl.h"
#include "support/message_capture.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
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
    const double u = 0.025;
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
        {"a move shorter than 0.02 mm is joined to the next", "PU 0 0\nPD 100 0\nPD 100.5 0\n",
         {{{0, 0, 0}, {100.5 * u, 0, 0}}}},
        {"a run of short moves keeps its shape", "PU0,0;PD0.5,0,1,0,1.5,0,2,0,2,0.5,2,1,2,1.5,2,2;",
         {{{0, 0, 0}, {1 * u, 0, 0}, {2 * u, 0, 0}, {2 * u, 1 * u, 0}, {2 * u, 2 * u, 0}}}},
        {"lower case is ignored", "pu 0 0\npd 100 0\n", {}},
        {"pen-down before any pen-up is dropped", "PD 100 100\nPU 5 5\n", {{{5 * u, 5 * u, 0}}}},
        {"empty file", "", {}},
        {"commas, several pairs to a command", "IN;SP1;PU0,0;PD10,10,20,20;PU;",
         {{{0, 0, 0}, {10 * u, 10 * u, 0}, {20 * u, 20 * u, 0}}}},
        {"run-together commands", "INPUPA0,0;PD400,0PU800,0PD800,400",
         {{{0, 0, 0}, {400 * u, 0, 0}}, {{800 * u, 0, 0}, {800 * u, 400 * u, 0}}}},
        {"absolute and relative moves with the pen down", "PA100,100;PD;PR50,0,0,50;PA100,100;PU",
         {{{100 * u, 100 * u, 0}, {150 * u, 100 * u, 0}, {150 * u, 150 * u, 0}, {100 * u, 100 * u, 0}}}},
        {"signs, decimals and blanks", "PU -10.5 , +20;PD-10.5,60",
         {{{-10.5 * u, 20 * u, 0}, {-10.5 * u, 60 * u, 0}}}},
        // A label's text is no command, whatever letters it holds.
        {"label text is skipped", "PU0,0;LBPD999,999\x03PD0,40;DT*;LBPU5,5*PD40,40;",
         {{{0, 0, 0}, {0, 40 * u, 0}, {40 * u, 40 * u, 0}}}},
        {"a lone number is no move", "PU0,0;PD40,0,7;", {{{0, 0, 0}, {40 * u, 0, 0}}}},
        {"unreadable numbers are no move", "PU 1 1\nPD x y", {{{1 * u, 1 * u, 0}}}},
        {"binary", std::string("PU\0\xff 1\nPD", 10), {}},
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
    // 1000 plotter units are 25 mm.
    const auto first = Read("PU 0 0\nPD 1000 0\nPD 1000 1000\n");
    EXPECT_NEAR(first[0][2].x, 25.0, 1e-12);
    EXPECT_NEAR(first[0][2].y, 25.0, 1e-12);
}

// A plotter fill draws hundreds of moves shorter than 0.02 mm: no box for
// any of them, one status line for all.
TEST(Hpgl, ShortMovesAskNothing)
{
    MessageCapture sink;
    std::string fill = "IN;PU0,0;PD";
    // The pen trembles about the origin: every move is 0.0125 mm long.
    for (int i = 1; i <= 300; ++i) fill += i % 2 ? "0.5,0," : "0,0,";
    fill += "0,400;PU;";
    const auto lines = Read(fill);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0].back().y, 400 * 0.025, 1e-9);
    EXPECT_TRUE(sink.texts.empty()) << sink.texts.front();
    // Without a main window the status line is only kept, not shown.
    EXPECT_NE(LastStatusText().find("300 pen moves"), std::string::npos) << LastStatusText();
}

// hp2xx draws the same fixtures at the same true size (40 plotter units to
// the millimetre), in either syntax.
TEST(Hpgl, SameExtentsAsHp2xx)
{
    if (std::system("command -v hp2xx > /dev/null 2>&1") != 0) GTEST_SKIP() << "hp2xx is not installed";
    MessageCapture sink;
    TestFolder folder("vexo_hp2xx");
    const char* fixtures[] = {
        "IN;\nPU 0 0\nPD 10000 0\nPD 10000 5000\n",
        "IN;\nPU 2000 1000\nPD 12000 1000\nPD 12000 9000\nPD 2000 9000\nPD 2000 1000\nPU 4000 3000\nPD 8000 7000\n",
        "IN;SP1;PU2000,1000;PD12000,1000,12000,9000,2000,9000,2000,1000;PU4000,3000PD8000,7000;PU;",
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
        EXPECT_NEAR(x1 - x0, w, 0.7) << text;
        EXPECT_NEAR(y1 - y0, h, 0.7) << text;
    }
}

}  // namespace

// Drawing commands the reader does not draw (text, circles, arcs, the user
// scale) are named with their counts on the status line, never in a box,
// and the pen moves around them still come in.
TEST(Hpgl, CommandsNotDrawnAreNamed)
{
    struct Case {
        const char* what;
        std::string text;
        std::map<std::string, int> skipped;
    } cases[] = {
        {"moves alone", "IN;SP1;PU0,0;PD400,0,400,400;", {}},
        {"a circle, a label and arcs", "IN;PU0,0;PD400,0;CI50;LBHello\x03;AA0,0,90;AA0,0,45;PU;", {{"AA", 2}, {"CI", 1}, {"LB", 1}}},
        {"a user scale", "IN;SC0,100,0,100;PU0,0;PD10,10;", {{"SC", 1}}},
    };
    for (const Case& c : cases) {
        MessageCapture sink;
        SetStatusText("");
        CVexoDoc doc;
        doc.OnNewDocument();
        const int before = doc.GetNumFigure(0);
        CHPGL hpgl;
        EXPECT_EQ(hpgl.ReadBytes(c.text.data(), c.text.size(), &doc), 0) << c.what;
        EXPECT_GT(doc.GetNumFigure(0), before) << c.what;
        EXPECT_EQ(hpgl.SkippedCommands(), c.skipped) << c.what;
        EXPECT_TRUE(sink.texts.empty()) << c.what;
        const bool named = LastStatusText().find("не прочитаны команды") != std::string::npos;
        EXPECT_EQ(named, !c.skipped.empty()) << c.what << ": " << LastStatusText();
    }
}

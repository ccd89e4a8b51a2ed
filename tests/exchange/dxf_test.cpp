// DXF read and write. Expected values come from the file format: group
// codes, a positive bulge as a counter-clockwise arc of 4 atan(bulge),
// angles in degrees; the written files are read back by ezdxf.
#include "annotation/dim_linear.h"
#include "annotation/text.h"
#include "annotation/text_multi.h"
#include "curves/figures/apoint3d.h"
#include "architecture/smartline.h"
#include "curves/figures/circle3d.h"
#include "curves/figures/cubspline.h"
#include "curves/figures/linefig.h"
#include "curves/pointlist/lineenv.h"
#include "document/floor.h"
#include "document/group.h"
#include "document/layer.h"
#include "document/vexodoc.h"
#include "exchange/dxf.h"
#include "exchange/exchange_files.h"
#include "history/parametr.h"
#include "platform/status_progress.h"
#include "solids/solid.h"
#include "support/message_capture.h"
#include "support/test_folder.h"
#include "surfaces/freesurf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<int, std::string>>;

std::string Text(const Pairs& pairs)
{
    std::string s;
    for (const auto& [code, value] : pairs) s += std::to_string(code) + "\n" + value + "\n";
    return s;
}

// Visible polylines of the document, as point lists.
std::vector<std::vector<CPoint3d>> Polylines(CVexoDoc& doc)
{
    std::vector<std::vector<CPoint3d>> out;
    for (int i = 0; i < doc.GetNumFigure(0); ++i) {
        auto* f = dynamic_cast<CLineFig*>(doc.Get_Figure_by_index(i));
        if (!f || f->IsHidden()) continue;
        std::vector<CPoint3d> points;
        for (int k = 0; k < f->np(); ++k) points.push_back(*f->GetPoint(k));
        out.push_back(points);
    }
    return out;
}

void ExpectPoint(const CPoint3d& p, double x, double y, double z, const char* what)
{
    EXPECT_NEAR(p.x, x, 1e-9) << what;
    EXPECT_NEAR(p.y, y, 1e-9) << what;
    EXPECT_NEAR(p.z, z, 1e-9) << what;
}

struct TextSeen {
    std::string text;
    CPoint3d point;
    int height = 0;
    int angle = 0;
};
std::vector<TextSeen> g_Texts;

// A stand-in for the text figure: a one-point polyline that records what
// the reader handed over.
CFigure* RecordText(const char* text, const CPoint3d& point, int height, int angleTenths)
{
    g_Texts.push_back({text, point, height, angleTenths});
    return new CLineFig(&point, 1);
}

class DxfRead : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(doc.OnNewDocument());
        // A new document starts with figures of its own.
        base = doc.GetNumFigure(0);
        g_Texts.clear();
        SetDxfTextMaker(&RecordText);
    }
    void TearDown() override { SetDxfTextMaker(nullptr); }
    int Read(const std::string& text)
    {
        CDxf dxf;
        return dxf.ImportBytes(text.data(), text.size(), &doc);
    }
    MessageCapture sink;
    CVexoDoc doc;
    int base = 0;
};

Pairs Polyline(int flags, const std::vector<Pairs>& vertices)
{
    Pairs p = {{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, std::to_string(flags)}};
    for (const Pairs& v : vertices) {
        p.push_back({0, "VERTEX"});
        p.insert(p.end(), v.begin(), v.end());
    }
    p.push_back({0, "SEQEND"});
    p.push_back({0, "EOF"});
    return p;
}

// A file of "0" and "EOF" alone is a complete empty drawing: nothing is
// added and the view is fitted as after any read.
TEST_F(DxfRead, OnlyEndOfFileAddsNothing)
{
    EXPECT_EQ(Read("0\nEOF\n"), 0);
    EXPECT_EQ(doc.GetNumFigure(0), base);
    // No text at all is no drawing: refused (its message is checked below).
    EXPECT_EQ(Read(""), 1);
    EXPECT_EQ(doc.GetNumFigure(0), base);
    TestFolder folder("vexo_dxf_eof");
    const std::string path = folder.File("eof.dxf");
    std::ofstream(path) << "0\nEOF\n";
    int failedLine = -1;
    bool fit = false;
    EXPECT_EQ(ImportExchangeFile(&doc, path.c_str(), &failedLine, &fit), ExchangeResult::Done);
    EXPECT_TRUE(fit);
    EXPECT_EQ(doc.GetNumFigure(0), base);
}

// Flag 70 closes only when it is exactly 1; a coordinate missing from the
// second vertex is 0, one missing from a later vertex keeps the one before.
TEST_F(DxfRead, PolylineFlagsAndMissingCoordinates)
{
    struct Case {
        int flags;
        size_t points;
        bool closed;
    } cases[] = {{1, 5, true}, {9, 4, false}, {0, 4, false}};
    for (const Case& c : cases) {
        CVexoDoc d;
        ASSERT_TRUE(d.OnNewDocument());
        const std::string text = Text(Polyline(c.flags, {{{10, "0"}, {20, "0"}, {30, "5"}},
                                                         {{10, "10"}, {20, "0"}},
                                                         {{10, "10"}, {20, "10"}, {30, "7"}},
                                                         {{10, "0"}, {20, "10"}}}));
        CDxf dxf;
        EXPECT_EQ(dxf.ImportBytes(text.data(), text.size(), &d), 0);
        const auto lines = Polylines(d);
        ASSERT_EQ(lines.size(), 1u) << c.flags;
        ASSERT_EQ(lines[0].size(), c.points) << c.flags;
        ExpectPoint(lines[0][0], 0, 0, 5, "first vertex");
        ExpectPoint(lines[0][1], 10, 0, 0, "second vertex without 30");
        ExpectPoint(lines[0][2], 10, 10, 7, "third vertex");
        ExpectPoint(lines[0][3], 0, 10, 7, "fourth vertex without 30 keeps the third's z");
        if (c.closed) ExpectPoint(lines[0][4], 0, 0, 5, "closing point");
    }
}

// A bulge of 1 is a half circle, counter-clockwise from its vertex to the
// next; on the last vertex of a closed polyline it bends the closing segment.
TEST_F(DxfRead, BulgeMakesHalfCircles)
{
    ASSERT_EQ(Read(Text(Polyline(0, {{{10, "0"}, {20, "0"}, {42, "1.0"}}, {{10, "2"}, {20, "0"}}}))), 0);
    auto lines = Polylines(doc);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_GT(lines[0].size(), 4u);
    double lowest = 0;
    for (const CPoint3d& p : lines[0]) {
        EXPECT_NEAR(std::hypot(p.x - 1, p.y), 1.0, 1e-6);
        lowest = std::min(lowest, p.y);
    }
    EXPECT_NEAR(lowest, -1.0, 0.01) << "counter-clockwise from (0, 0) to (2, 0) passes (1, -1)";
    ExpectPoint(lines[0].back(), 2, 0, 0, "end");

    CVexoDoc closed;
    ASSERT_TRUE(closed.OnNewDocument());
    const std::string text =
        Text(Polyline(1, {{{10, "0"}, {20, "0"}}, {{10, "2"}, {20, "0"}}, {{10, "2"}, {20, "2"}, {42, "1"}}}));
    CDxf dxf;
    ASSERT_EQ(dxf.ImportBytes(text.data(), text.size(), &closed), 0);
    lines = Polylines(closed);
    ASSERT_EQ(lines.size(), 1u);
    ExpectPoint(lines[0].back(), 0, 0, 0, "closed at the first vertex");
    // The closing arc from (2, 2) to (0, 0) around (1, 1) passes (0, 2).
    double farthest = 0;
    for (size_t i = 2; i < lines[0].size(); ++i) {
        EXPECT_NEAR(std::hypot(lines[0][i].x - 1, lines[0][i].y - 1), std::sqrt(2.0), 1e-6);
        farthest = std::max(farthest, lines[0][i].y - lines[0][i].x);
    }
    EXPECT_NEAR(farthest, 2.0, 0.01);
}

TEST_F(DxfRead, TextAngleAndHeightAreWholeNumbers)
{
    const Pairs text = {{0, "TEXT"}, {8, "0"}, {10, "3"}, {20, "4"}, {40, "2.5"}, {50, "45.7"}, {1, "Надпись"},
                        {0, "TEXT"}, {8, "0"}, {40, "2.5"},
                        {0, "EOF"}};
    // Windows-1251 on disk.
    std::string bytes = Text(text);
    const std::string word = "Надпись";
    bytes.replace(bytes.find(word), word.size(), "\xCD\xE0\xE4\xEF\xE8\xF1\xFC");
    EXPECT_EQ(Read(bytes), 0);
    ASSERT_EQ(g_Texts.size(), 1u) << "a TEXT without code 1 makes nothing";
    EXPECT_EQ(g_Texts[0].text, "Надпись");
    EXPECT_EQ(g_Texts[0].angle, 450);
    EXPECT_EQ(g_Texts[0].height, 2);
    ExpectPoint(g_Texts[0].point, 3, 4, 0, "insertion point");
}

// A drawing's texts carry their signs as %% codes, the diameter sign among
// them as this program writes it, and other letters as \U+ escapes; the
// reader turns them back into the characters.
TEST_F(DxfRead, TextDrawingCodesBecomeTheirSigns)
{
    const struct {
        const char* raw;
        const char* text;
    } cases[] = {
        {"%%c40", "Ø40"},
        {"%%C8 H7", "Ø8 H7"},
        {"90%%d %%p0.1", "90° ±0.1"},
        {"50%%% off", "50% off"},
        {"%%uunder%%u %%oover", "under over"},
        {"%%177 %%065", "± A"},
        {"100% %%x 5%%", "100% %%x 5%%"},
        // What the code page lacks, as other programs write it.
        {"Caf\\U+00E9 \\U+2300", "Café ⌀"},
        {"C:\\U+00zz \\U+0000 \\U+12", "C:\\U+00zz \\U+0000 \\U+12"},
    };
    for (const auto& c : cases) {
        g_Texts.clear();
        ASSERT_EQ(Read(Text({{0, "TEXT"}, {8, "0"}, {40, "5"}, {1, c.raw}, {0, "EOF"}})), 0) << c.raw;
        ASSERT_EQ(g_Texts.size(), 1u) << c.raw;
        EXPECT_EQ(g_Texts[0].text, c.text) << c.raw;
    }
    SetDxfMultiTextMaker(&MakeMultiTextFigure);
    const int result = Read(Text({{0, "MTEXT"}, {40, "3"}, {1, "%%c12\\P%%p1"}, {0, "EOF"}}));
    SetDxfMultiTextMaker(nullptr);
    ASSERT_EQ(result, 0);
    auto* multi = dynamic_cast<CText*>(doc.Get_Figure_by_index(doc.GetNumFigure(0) - 1));
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(std::string(multi->m_Text.GetString()), "Ø12\n±1");
}

// A text with the diameter sign written to a file and read back keeps it.
TEST_F(DxfRead, DiameterSignSurvivesTheFile)
{
    CVexoDoc source;
    ASSERT_TRUE(source.OnNewDocument());
    ASSERT_EQ(source.AddFigure(MakeTextFigure("Ø40 Дом", CPoint3d(3, 4, 0), 5, 0)), 0);
    TestFolder folder("vexo_dxf_diameter");
    const std::string path = folder.File("sign.dxf");
    ASSERT_EQ(CDxf().Export(path.c_str(), &source), 0);
    ASSERT_EQ(CDxf().Import(path.c_str(), &doc), 0);
    ASSERT_EQ(g_Texts.size(), 1u);
    EXPECT_EQ(g_Texts[0].text, "Ø40 Дом");
}

// A TEXT read into the text figure and written by it reads back the same:
// text, insertion point, whole height and angle in tenths of a degree.
TEST_F(DxfRead, TextRoundTripsThroughTheTextFigure)
{
    struct Case {
        const char* text;
        const char* x;
        const char* y;
        const char* height;
        const char* angle;
        double px, py;
        int h, a;
    } cases[] = {
        {"AB", "3", "4", "10", "45", 3, 4, 10, 450},
        {"X 1", "-7.5", "12.25", "2.5", "0", -7.5, 12.25, 2, 0},
    };
    for (const Case& c : cases) {
        SetDxfTextMaker(&MakeTextFigure);
        CVexoDoc first;
        ASSERT_TRUE(first.OnNewDocument());
        const std::string in = Text({{0, "TEXT"}, {8, "0"}, {10, c.x}, {20, c.y}, {40, c.height}, {50, c.angle},
                                     {1, c.text}, {0, "EOF"}});
        ASSERT_EQ(CDxf().ImportBytes(in.data(), in.size(), &first), 0) << c.text;
        CText* made = nullptr;
        for (int i = 0; i < first.GetNumFigure(0); ++i)
            if (auto* t = dynamic_cast<CText*>(first.Get_Figure_by_index(i))) made = t;
        ASSERT_NE(made, nullptr) << c.text;
        EXPECT_EQ(std::string(made->m_Text.GetString()), c.text);
        std::string out;
        ASSERT_EQ(CDxf().ExportText(&first, out), 0) << c.text;

        SetDxfTextMaker(&RecordText);
        g_Texts.clear();
        CVexoDoc second;
        ASSERT_TRUE(second.OnNewDocument());
        ASSERT_EQ(CDxf().ImportBytes(out.data(), out.size(), &second), 0) << c.text;
        ASSERT_EQ(g_Texts.size(), 1u) << c.text;
        EXPECT_EQ(g_Texts[0].text, c.text);
        EXPECT_EQ(g_Texts[0].height, c.h) << c.text;
        EXPECT_EQ(g_Texts[0].angle, c.a) << c.text;
        ExpectPoint(g_Texts[0].point, c.px, c.py, 0, c.text);
    }
}

TEST_F(DxfRead, ArcDefaultsToQuarterOfRadiusTen)
{
    ASSERT_EQ(Read(Text({{0, "ARC"}, {8, "0"}, {10, "5"}, {20, "5"}, {30, "1"}, {0, "EOF"}})), 0);
    ASSERT_EQ(doc.GetNumFigure(0), base + 1);
    auto* arc = dynamic_cast<CSmartLine*>(doc.Get_Figure_by_index(base));
    ASSERT_NE(arc, nullptr);
    std::unique_ptr<CLine> points(arc->Approximate(0.01));
    ASSERT_NE(points, nullptr);
    ASSERT_GT(points->np(), 2);
    for (int i = 0; i < points->np(); ++i) {
        const CPoint3d& p = *points->GetPoint(i);
        EXPECT_NEAR(std::hypot(p.x - 5, p.y - 5), 10.0, 1e-6);
        EXPECT_GE(p.x, 5 - 1e-9);
        EXPECT_GE(p.y, 5 - 1e-9);
        EXPECT_NEAR(p.z, 1, 1e-9);
    }
    // The length of the drawn chords, a little under the arc's.
    EXPECT_NEAR(arc->GetLength(), 10 * std::acos(-1.0) / 2, 0.01);
}

// An arc and a circle drawn from below (extrusion 0, 0, -1, as a mirror
// leaves them): x turns over, and the arc runs the other way round.
TEST_F(DxfRead, MirroredArcAndCircleLandWhereTheirExtrusionSays)
{
    ASSERT_EQ(Read(Text({{0, "ARC"}, {10, "5"}, {20, "5"}, {30, "2"}, {40, "3"}, {50, "10"}, {51, "100"}, {230, "-1"},
                         {0, "CIRCLE"}, {10, "4"}, {20, "1"}, {30, "2"}, {40, "1"}, {230, "-1"}, {0, "EOF"}})),
              0);
    ASSERT_EQ(doc.GetNumFigure(0), base + 2);
    auto* arc = dynamic_cast<CSmartLine*>(doc.Get_Figure_by_index(base));
    ASSERT_NE(arc, nullptr);
    std::unique_ptr<CLine> points(arc->Approximate(0.01));
    ASSERT_NE(points, nullptr);
    ASSERT_GT(points->np(), 2);
    // About (-5, 5) at z -2, from 80 to 170 degrees.
    for (int i = 0; i < points->np(); ++i) {
        const CPoint3d& p = *points->GetPoint(i);
        EXPECT_NEAR(std::hypot(p.x + 5, p.y - 5), 3.0, 1e-6);
        const double a = std::atan2(p.y - 5, p.x + 5) * 180 / std::acos(-1.0);
        EXPECT_GE(a, 80 - 1e-6);
        EXPECT_LE(a, 170 + 1e-6);
        EXPECT_NEAR(p.z, -2, 1e-9);
    }
    auto* circle = dynamic_cast<CCircle3D*>(doc.Get_Figure_by_index(base + 1));
    ASSERT_NE(circle, nullptr);
    EXPECT_NEAR(circle->Radius(), 1, 1e-12);
    CPoint3d quadrants[4];
    circle->GetQuadrantPoints(quadrants);
    ExpectPoint(quadrants[1], -3, 1, -2, "circle's +x quadrant point");
}

// A block is a hidden group; INSERT copies it, scales it about the origin,
// moves it to the insertion point and turns it about the vertical there.
TEST_F(DxfRead, InsertPlacesACopyOfTheBlock)
{
    const Pairs pairs = {{0, "BLOCK"}, {2, "B"}, {8, "0"}, {10, "0"}, {20, "0"},
                         {0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"},
                         {0, "ENDBLK"},
                         {0, "INSERT"}, {2, "NONE"}, {10, "5"}, {20, "5"},
                         {0, "INSERT"}, {2, "B"}, {8, "0"}, {10, "10"}, {20, "10"}, {41, "2"}, {42, "2"}, {43, "2"}, {50, "90"},
                         {0, "EOF"}};
    ASSERT_EQ(Read(Text(pairs)), 0);
    const auto lines = Polylines(doc);
    ASSERT_EQ(lines.size(), 1u) << "the block stays hidden; an unknown name inserts nothing";
    ASSERT_EQ(lines[0].size(), 2u);
    ExpectPoint(lines[0][0], 10, 10, 0, "start");
    ExpectPoint(lines[0][1], 10, 12, 0, "end");
    CGroup* block = doc.FindGroupByName("B");
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(block->IsHiddenFlag());
}

// A block may name one defined further on, and the drawing may insert a
// block before the blocks section: each INSERT still places its copy,
// whole, and nothing is reported missing.
TEST_F(DxfRead, BlocksDefinedLaterAreInserted)
{
    struct Case {
        const char* what;
        Pairs pairs;
        std::vector<CPoint3d> line;  // the one visible line's ends
    } cases[] = {
        {"a nested block defined after the block that inserts it",
         {{0, "SECTION"}, {2, "BLOCKS"},
          {0, "BLOCK"}, {2, "OUTER"}, {0, "INSERT"}, {2, "INNER"}, {10, "10"}, {20, "0"}, {0, "ENDBLK"},
          {0, "BLOCK"}, {2, "INNER"}, {0, "LINE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {0, "ENDBLK"},
          {0, "ENDSEC"},
          {0, "SECTION"}, {2, "ENTITIES"}, {0, "INSERT"}, {2, "OUTER"}, {10, "0"}, {20, "5"}, {0, "ENDSEC"},
          {0, "EOF"}},
         {{10, 5, 0}, {11, 5, 0}}},
        {"three levels defined in reverse order",
         {{0, "SECTION"}, {2, "BLOCKS"},
          {0, "BLOCK"}, {2, "A"}, {0, "INSERT"}, {2, "B"}, {10, "1"}, {0, "ENDBLK"},
          {0, "BLOCK"}, {2, "B"}, {0, "INSERT"}, {2, "C"}, {20, "2"}, {0, "ENDBLK"},
          {0, "BLOCK"}, {2, "C"}, {0, "LINE"}, {11, "1"}, {0, "ENDBLK"},
          {0, "ENDSEC"},
          {0, "SECTION"}, {2, "ENTITIES"}, {0, "INSERT"}, {2, "A"}, {30, "3"}, {0, "ENDSEC"},
          {0, "EOF"}},
         {{1, 2, 3}, {2, 2, 3}}},
        {"the drawing before its blocks",
         {{0, "SECTION"}, {2, "ENTITIES"}, {0, "INSERT"}, {2, "LATE"}, {10, "1"}, {20, "1"}, {0, "ENDSEC"},
          {0, "SECTION"}, {2, "BLOCKS"},
          {0, "BLOCK"}, {2, "LATE"}, {0, "LINE"}, {11, "1"}, {0, "ENDBLK"},
          {0, "ENDSEC"},
          {0, "EOF"}},
         {{1, 1, 0}, {2, 1, 0}}},
    };
    for (const Case& c : cases) {
        CVexoDoc d;
        ASSERT_TRUE(d.OnNewDocument());
        MessageCapture seen;
        CDxf dxf;
        const std::string text = Text(c.pairs);
        EXPECT_EQ(dxf.ImportBytes(text.data(), text.size(), &d), 0) << c.what;
        const auto lines = Polylines(d);
        ASSERT_EQ(lines.size(), 1u) << c.what << ": the blocks stay hidden, the copy shows";
        ASSERT_EQ(lines[0].size(), 2u) << c.what;
        ExpectPoint(lines[0][0], c.line[0].x, c.line[0].y, c.line[0].z, c.what);
        ExpectPoint(lines[0][1], c.line[1].x, c.line[1].y, c.line[1].z, c.what);
        EXPECT_FALSE(seen.Saw("не прочитаны")) << c.what;
    }
}

// The arcs of a bulged polyline lie at its height: the vertices' z, or the
// polyline's elevation when they give none.
TEST_F(DxfRead, BulgeArcsKeepTheirHeight)
{
    struct Case {
        const char* what;
        std::string text;
        double z;
    } cases[] = {
        {"vertices at z 5",
         Text(Polyline(0, {{{10, "0"}, {20, "0"}, {30, "5"}, {42, "1"}}, {{10, "2"}, {20, "0"}, {30, "5"}}})), 5},
        {"the polyline's elevation 7",
         Text({{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {10, "0"}, {20, "0"}, {30, "7"}, {70, "1"},
               {0, "VERTEX"}, {10, "0"}, {20, "0"}, {42, "0.5"},
               {0, "VERTEX"}, {10, "4"}, {20, "0"}, {42, "-1"},
               {0, "VERTEX"}, {10, "4"}, {20, "4"},
               {0, "SEQEND"}, {0, "EOF"}}),
         7},
    };
    for (const Case& c : cases) {
        CVexoDoc d;
        ASSERT_TRUE(d.OnNewDocument());
        CDxf dxf;
        ASSERT_EQ(dxf.ImportBytes(c.text.data(), c.text.size(), &d), 0) << c.what;
        const auto lines = Polylines(d);
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_GT(lines[0].size(), 4u) << c.what << ": the arcs are there";
        for (const CPoint3d& p : lines[0]) EXPECT_NEAR(p.z, c.z, 1e-9) << c.what;
    }
}

TEST_F(DxfRead, InchesAreConverted)
{
    doc.m_ImportInches = 1;
    ASSERT_EQ(Read(Text({{0, "LINE"}, {10, "1"}, {11, "2"}, {0, "EOF"}})), 0);
    const auto lines = Polylines(doc);
    ASSERT_EQ(lines.size(), 1u);
    ExpectPoint(lines[0][0], 25.4, 0, 0, "start");
    ExpectPoint(lines[0][1], 50.8, 0, 0, "end");
    // An inserted block lands at its converted insertion point.
    CVexoDoc d;
    ASSERT_TRUE(d.OnNewDocument());
    d.m_ImportInches = 1;
    CDxf dxf;
    const std::string insert = Text({{0, "BLOCK"}, {2, "B"}, {0, "LINE"}, {11, "1"}, {0, "ENDBLK"},
                                     {0, "INSERT"}, {2, "B"}, {10, "2"}, {20, "1"}, {0, "EOF"}});
    ASSERT_EQ(dxf.ImportBytes(insert.data(), insert.size(), &d), 0);
    const auto inserted = Polylines(d);
    ASSERT_EQ(inserted.size(), 1u);
    ExpectPoint(inserted[0][0], 50.8, 25.4, 0, "inserted start");
    ExpectPoint(inserted[0][1], 76.2, 25.4, 0, "inserted end");
}

TEST_F(DxfRead, LayerTableEntries)
{
    const Pairs pairs = {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"},
                         {0, "LAYER"}, {2, "Off"}, {70, "0"}, {62, "-7"},
                         {0, "LAYER"}, {2, "Plain"}, {70, "0"},
                         {0, "LAYER"}, {70, "0"}, {62, "-3"},
                         {0, "ENDTAB"}, {0, "ENDSEC"},
                         {0, "LINE"}, {8, "Plain"}, {10, "1"}, {11, "2"},
                         {0, "EOF"}};
    const int layers = doc.GetNumLayer(0);
    ASSERT_EQ(Read(Text(pairs)), 0);
    EXPECT_EQ(doc.GetNumLayer(0), layers + 2) << "an entry without a name makes no layer";
    DWORD off = 0, plain = 0;
    ASSERT_EQ(doc.FindLayer("Off", off), 0);
    ASSERT_EQ(doc.FindLayer("Plain", plain), 0);
    EXPECT_EQ(doc.Get_Layer_by_ID(off)->m_Visible, 0u);
    EXPECT_EQ(doc.Get_Layer_by_ID(plain)->m_Visible, 1u);
    EXPECT_EQ(doc.Get_Layer_by_ID(plain)->m_Spare, 11842740u);
    ASSERT_EQ(doc.GetNumFigure(0), base + 1);
    EXPECT_EQ(doc.Get_Figure_by_index(base)->m_Layer, plain);
}

// Hostile inputs: each reads without harm, with the result and the number
// of figures given.
TEST_F(DxfRead, TruncatedAndLyingInputs)
{
    std::string deepBlocks;
    for (int i = 0; i < 200; ++i) deepBlocks += "0\nBLOCK\n";
    // Each block inserts the one before it twice: 2^40 lines if unchecked.
    std::string doubling = Text({{0, "BLOCK"}, {2, "B0"}, {0, "LINE"}, {11, "1"}, {0, "ENDBLK"}});
    for (int i = 1; i <= 40; ++i) {
        const std::string prev = "B" + std::to_string(i - 1);
        doubling += Text({{0, "BLOCK"}, {2, "B" + std::to_string(i)}, {0, "INSERT"}, {2, prev}, {0, "INSERT"}, {2, prev},
                          {0, "ENDBLK"}});
    }
    doubling += Text({{0, "INSERT"}, {2, "B40"}, {0, "EOF"}});
    // The same, each block named before it is defined: the waiting
    // inserts are placed later under the same budget.
    std::string doublingLate;
    for (int i = 40; i >= 1; --i) {
        const std::string prev = "L" + std::to_string(i - 1);
        doublingLate += Text({{0, "BLOCK"}, {2, "L" + std::to_string(i)}, {0, "INSERT"}, {2, prev}, {0, "INSERT"},
                              {2, prev}, {0, "ENDBLK"}});
    }
    doublingLate += Text({{0, "BLOCK"}, {2, "L0"}, {0, "LINE"}, {11, "1"}, {0, "ENDBLK"}, {0, "INSERT"}, {2, "L40"},
                          {0, "EOF"}});
    // One small block inserted many times: each copy costs its own size,
    // not a walk of the document (that made such files quadratic).
    std::string manyInserts = Text({{0, "BLOCK"}, {2, "B"}, {0, "LINE"}, {11, "1"}, {0, "ENDBLK"}});
    for (int i = 0; i < 20000; ++i) manyInserts += "0\nINSERT\n2\nB\n";
    // A block read inside another is a member there; its copies, placed
    // in a third block, are in no group: listing each must not search the
    // document for the copy's group (that made such files quadratic).
    std::string nestedCopies = Text({{0, "BLOCK"}, {2, "OUTER"}, {0, "BLOCK"}, {2, "INNER"}, {0, "LINE"}, {11, "1"},
                                     {0, "ENDBLK"}, {0, "ENDBLK"}, {0, "BLOCK"}, {2, "MANY"}});
    for (int i = 0; i < 5000; ++i) nestedCopies += "0\nINSERT\n2\nINNER\n";
    nestedCopies += Text({{0, "ENDBLK"}, {0, "INSERT"}, {2, "MANY"}, {0, "EOF"}});
    struct Case {
        const char* what;
        std::string text;
        int result;
        int maxFigures;
    } cases[] = {
        {"value line missing", "0\nLINE\n10\n", 0, 1},
        {"code line only", "0", 1, 0},
        {"code not a number reads as 0", "x\nLINE\n10\n1\n0\nEOF\n", 0, 1},
        {"numbers not numbers", Text({{0, "LINE"}, {10, "nan"}, {20, "1e999"}, {11, "--3"}, {0, "EOF"}}), 0, 1},
        {"polyline without SEQEND", Text({{0, "POLYLINE"}, {70, "1"}, {0, "VERTEX"}, {10, "1"}, {0, "VERTEX"}, {10, "5"}}), 0, 1},
        {"polyline without vertices", Text({{0, "POLYLINE"}, {0, "LINE"}, {11, "3"}, {0, "EOF"}}), 0, 1},
        {"huge bulges", Text(Polyline(1, {{{42, "1e300"}}, {{10, "1"}, {42, "-1e300"}}, {{10, "1"}, {20, "1"}, {42, "inf"}}})), 0, 1},
        {"zero-length bulged segment", Text(Polyline(0, {{{42, "1"}}, {{42, "1"}}})), 0, 1},
        {"block never ended", Text({{0, "BLOCK"}, {2, "B"}, {0, "LINE"}, {11, "1"}}), 0, 2},
        {"blocks nested past any depth", deepBlocks, 0, 200},
        // Unasked, copies stop at a hundred times what the file describes
        // (41 blocks, a line, 81 inserts).
        {"blocks doubling", doubling, 0, 100 * 123},
        {"blocks doubling, each defined after its use", doublingLate, 0, 100 * 123},
        {"a block inserting itself and a missing one",
         Text({{0, "BLOCK"}, {2, "S"}, {0, "INSERT"}, {2, "S"}, {0, "INSERT"}, {2, "GONE"}, {0, "ENDBLK"},
               {0, "INSERT"}, {2, "S"}, {0, "EOF"}}),
         0, 4},
        {"one block inserted 20000 times", manyInserts, 0, 2 + 2 * 20000},
        // Three blocks and their line, then the 5000 copies of two figures
        // in the third block, twice: once in it, once in its copy.
        {"a nested block's copies inside another block", nestedCopies, 0, 3 + 2 * (1 + 2 * 5000)},
        {"circle of no radius", Text({{0, "CIRCLE"}, {40, "0"}, {0, "CIRCLE"}, {40, "-5"}, {0, "EOF"}}), 0, 0},
        {"a line longer than the reader's lines", "0\nLINE\n8\n" + std::string(5000, '7') + "\n0\nEOF\n", 0, 1},
        {"binary", std::string("\0\xff\x01\n\n\n\r\r", 8), 1, 0},
    };
    for (const Case& c : cases) {
        CVexoDoc d;
        ASSERT_TRUE(d.OnNewDocument());
        const int before = d.GetNumFigure(0);
        CDxf dxf;
        EXPECT_EQ(dxf.ImportBytes(c.text.data(), c.text.size(), &d), c.result) << c.what;
        EXPECT_LE(d.GetNumFigure(0) - before, c.maxFigures) << c.what;
    }
}

// A bulge between vertices a world apart asks for an arc of that radius:
// its chords are as many as a kilometre's arc needs, not as many as the
// radius would ask for (a 690-byte file made two million points).
TEST_F(DxfRead, BulgesBetweenFarVerticesMakeBoundedArcs)
{
    ASSERT_EQ(Read(Text(Polyline(0, {{{10, "0"}, {20, "0"}, {42, "1"}},
                                     {{10, "1e30"}, {20, "0"}, {42, "-1"}},
                                     {{10, "1e30"}, {20, "1e30"}}}))),
              0);
    const auto lines = Polylines(doc);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_GT(lines[0].size(), 100u);
    EXPECT_LE(lines[0].size(), 2u * 8193u + 1u);
}

// Blocks of blocks that would make the document more than a hundred times
// what the file describes: the user is asked once; yes copies on up to the
// file's budget, no keeps the document within a hundred times. Inserts that
// multiply less are not asked about.
TEST_F(DxfRead, MultiplyingInsertsAskFirst)
{
    auto doubling = [](int levels, int inserts) {
        std::string s = Text({{0, "BLOCK"}, {2, "B0"}, {0, "LINE"}, {11, "1"}, {0, "ENDBLK"}});
        for (int i = 1; i <= levels; ++i) {
            const std::string prev = "B" + std::to_string(i - 1);
            s += Text({{0, "BLOCK"}, {2, "B" + std::to_string(i)}, {0, "INSERT"}, {2, prev}, {0, "INSERT"}, {2, prev},
                       {0, "ENDBLK"}});
        }
        for (int k = 0; k < inserts; ++k) s += Text({{0, "INSERT"}, {2, "B" + std::to_string(levels)}});
        return s + Text({{0, "EOF"}});
    };
    struct Case {
        const char* what;
        std::string text;
        int answer;
        int questions;
        long minFigures, maxFigures;
        const char* reported;  // the reason the closing report gives, if any
    } cases[] = {
        // 2^41 figures wanted; yes: the budget of 100000 + bytes / 4 holds.
        {"40 levels, yes", doubling(40, 1), IDYES, 1, 12301, 102000, "больше, чем допустимо"},
        {"40 levels, no", doubling(40, 1), IDNO, 1, 1000, 12300, "по ответу"},
        // 5 levels, 20 inserts: 6 blocks, a line, 176 copies inside the
        // blocks and 20 x 95 copies of the last, under 100 x 37 described.
        {"small growth", doubling(5, 20), IDNO, 0, 2083, 2083, nullptr},
    };
    for (const Case& c : cases) {
        MessageCapture sink;
        sink.answer = c.answer;
        CVexoDoc d;
        ASSERT_TRUE(d.OnNewDocument());
        const long before = d.GetNumFigure(0);
        CDxf dxf;
        EXPECT_EQ(dxf.ImportBytes(c.text.data(), c.text.size(), &d), 0) << c.what;
        const long made = d.GetNumFigure(0) - before;
        EXPECT_GE(made, c.minFigures) << c.what;
        EXPECT_LE(made, c.maxFigures) << c.what;
        // The question, then the report of the inserts left out.
        EXPECT_EQ(static_cast<int>(sink.messages.size()), c.questions + (c.reported ? 1 : 0)) << c.what;
        if (c.questions) {
            EXPECT_EQ(sink.messages[0].flags & MB_TYPEMASK, static_cast<UINT>(MB_YESNO)) << c.what;
            EXPECT_TRUE(sink.Saw("более чем в 100 раз")) << c.what;
        }
        if (c.reported) {
            EXPECT_TRUE(sink.Saw(c.reported)) << c.what;
        }
        EXPECT_EQ(dxf.DroppedInserts() > 0, c.answer == IDNO && c.questions > 0) << c.what;
    }
}

// "EOF" right after an entity ends a complete file.
TEST_F(DxfRead, EndOfFileRightAfterAnEntity)
{
    EXPECT_EQ(Read(Text({{0, "LINE"}, {10, "1"}, {11, "2"}, {0, "EOF"}, {0, "LINE"}, {11, "9"}})), 0);
    EXPECT_EQ(Polylines(doc).size(), 1u);
}

// ---------------------------------------------------------------------------
// Writing, and reading back with ezdxf

std::string RunPython(const std::string& script, const std::string& argument)
{
    TestFolder scratch("vexo_ezdxf");
    const std::string file = scratch.File("check.py");
    std::ofstream(file) << script;
    const std::string command = "/usr/bin/python3 " + file + " '" + argument + "' 2>&1";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        pclose(p);
    }
    return out;
}

bool HaveEzdxf() { return RunPython("import ezdxf\nprint('yes')\n", "") == "yes\n"; }

class DxfWrite : public DxfRead {};

TEST_F(DxfWrite, EmptyDocumentHasHeaderTablesAndEmptyEntities)
{
    CDxf dxf;
    std::string text;
    ASSERT_EQ(dxf.ExportText(&doc, text), 0);
    EXPECT_EQ(text.rfind("0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1006\n 9\n$EXTMIN\n 10\n    0.0000\n 20\n    0.0000\n", 0), 0u);
    EXPECT_NE(text.find("$EXTMAX\n 10\n  100.0000\n 20\n  100.0000\n"), std::string::npos);
    EXPECT_NE(text.find("  0\nLTYPE\n  2\nCENTER\n 70\n    64\n  3\n"), std::string::npos);
    EXPECT_NE(text.find(" 73\n 4\n 40\n20.0\n 49\n15.0\n 49\n-2.0\n 49\n1.0\n 49\n-2.0\n"), std::string::npos);
    const std::string tail = "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST_F(DxfWrite, HiddenFiguresAndHiddenLayersAreLeftOut)
{
    auto* shown = new CLineFig(CPoint3d(0, 0, 0), CPoint3d(1, 0, 0));
    auto* hidden = new CLineFig(CPoint3d(0, 0, 0), CPoint3d(2, 0, 0));
    auto* onHiddenLayer = new CLineFig(CPoint3d(0, 0, 0), CPoint3d(3, 0, 0));
    ASSERT_EQ(doc.AddFigure(shown), 0);
    ASSERT_EQ(doc.AddFigure(hidden), 0);
    ASSERT_EQ(doc.AddFigure(onHiddenLayer), 0);
    hidden->Hide();
    CLayer* off = doc.AddLayerByName("off");
    ASSERT_NE(off, nullptr);
    off->m_Visible = 0;
    onHiddenLayer->SetLayer(off->m_Number);
    CDxf dxf;
    std::string text;
    ASSERT_EQ(dxf.ExportText(&doc, text), 0);
    EXPECT_NE(text.find("1.00000"), std::string::npos);
    EXPECT_EQ(text.find("2.00000"), std::string::npos);
    EXPECT_EQ(text.find("3.00000"), std::string::npos);
    EXPECT_NE(text.find("  62\n  -7\n"), std::string::npos) << "the hidden layer is written switched off";
}

// A cylinder goes out as its two rims, each once: its caps' collapsed
// centres and the seams of its caps and mantle bound nothing and are left
// out, and a rim the mantle and a cap share is not written twice.
TEST_F(DxfWrite, CylinderExportsItsRims)
{
    auto* cylinder = new CSolid();
    CPoint3d at(5, 5, 0);
    CParametr d(0, "d", 20, "20"), h(0, "h", 30, "30");
    ASSERT_EQ(cylinder->CreateCylinder(&at, &d, &h, 0), 0);
    ASSERT_EQ(doc.AddFigure(cylinder), 0);
    CDxf dxf;
    std::string text;
    ASSERT_EQ(dxf.ExportText(&doc, text), 0);
    CVexoDoc back;
    ASSERT_TRUE(back.OnNewDocument());
    CDxf reader;
    ASSERT_EQ(reader.ImportBytes(text.data(), text.size(), &back), 0);
    const auto lines = Polylines(back);
    ASSERT_EQ(lines.size(), 2u);
    std::vector<double> heights;
    for (const auto& line : lines) {
        ASSERT_GT(line.size(), 16u);
        for (const CPoint3d& p : line) {
            EXPECT_NEAR(std::hypot(p.x - 5, p.y - 5), 10, 0.05);
            EXPECT_NEAR(p.z, line[0].z, 1e-6);
        }
        EXPECT_LT(line.front().DistanceTo(line.back()), 1e-6) << "a closed rim";
        heights.push_back(line[0].z);
    }
    std::sort(heights.begin(), heights.end());
    EXPECT_NEAR(heights[0], 0, 1e-6);
    EXPECT_NEAR(heights[1], 30, 1e-6);
}

// A text with the diameter sign and letters the file's code page lacks is
// written, not refused: the sign as the drawing code %%c, the rest as near
// as it goes, told once.
TEST_F(DxfWrite, TextsTheCodePageLacksAreWritten)
{
    ASSERT_EQ(doc.AddFigure(MakeTextFigure("Ø40 Café ⌀8 Дом", CPoint3d(3, 4, 0), 5, 0)), 0);
    TestFolder folder("vexo_dxf_text");
    const std::string path = folder.File("text.dxf");
    MessageCapture messages;
    CDxf dxf;
    ASSERT_EQ(dxf.Export(path.c_str(), &doc), 0);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("%%c40 Cafe %%c8 \xC4\xEE\xEC"), std::string::npos);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_NE(messages.texts[0].find("é -> e"), std::string::npos) << messages.texts[0];
}

const char* const kEzdxfListing = R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
print('errors', len(auditor.errors))
def p(v):
    return '%.4f %.4f %.4f' % (v[0], v[1], v[2])
for e in doc.modelspace():
    t = e.dxftype()
    if t == 'LINE':
        print(t, p(e.dxf.start), p(e.dxf.end))
    elif t == 'CIRCLE':
        print(t, p(e.dxf.center), '%.4f' % e.dxf.radius)
    elif t == 'POLYLINE':
        print(t, ' '.join(p(v.dxf.location) for v in e.vertices))
    elif t == 'TEXT':
        print(t, p(e.dxf.insert), '%.4f %.4f' % (e.dxf.height, e.dxf.rotation), e.dxf.text)
    else:
        print(t)
)";

// One entity as ezdxf listed it: its kind, its points and what follows.
struct Listed {
    std::string kind;
    std::vector<CPoint3d> points;
    std::string rest;
};

std::vector<Listed> ParseListing(const std::string& listing, const char* kind)
{
    std::vector<Listed> out;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        Listed l;
        words >> l.kind;
        if (l.kind != kind) continue;
        const int triples = l.kind == "TEXT" || l.kind == "CIRCLE" ? 1 : 1 << 20;
        CPoint3d q;
        for (int i = 0; i < triples && words >> q.x >> q.y >> q.z; ++i) l.points.push_back(q);
        std::getline(words, l.rest);
        out.push_back(l);
    }
    return out;
}

// The points of a curve figure as the export approximates it.
std::vector<CPoint3d> Approximation(CFigure* f)
{
    std::unique_ptr<CLine> line(f->Approximate(CurveModelTolerance()));
    std::vector<CPoint3d> out;
    if (line)
        for (int i = 0; i < line->np(); ++i) out.push_back(*line->GetPoint(i));
    return out;
}

// ezdxf reads an export of every figure kind with no audit error and finds
// the same entities and coordinates: lines, polylines, circles, texts,
// curves (a spline, an arc) as polylines, a mesh solid as one closed
// polyline a cell, a surface as polylines along its border.
TEST_F(DxfWrite, EzdxfReadsTheExport)
{
    if (!HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    const CPoint3d square[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 2}, {0, 10, 0}, {0, 0, 0}};
    ASSERT_EQ(doc.AddFigure(new CLineFig(CPoint3d(1, 2, 3), CPoint3d(4, 5, 6))), 0);
    ASSERT_EQ(doc.AddFigure(new CLineFig(square, 5)), 0);
    ASSERT_EQ(doc.AddFigure(new CCircle3D(CPoint3d(7, 8, 0), 2.5)), 0);
    CLayer* second = doc.AddLayerByName("second");
    ASSERT_NE(second, nullptr);
    doc.Get_Figure_by_index(base + 2)->SetLayer(second->m_Number);
    ASSERT_EQ(doc.AddFigure(MakeTextFigure("Hi", CPoint3d(3, 4, 0), 5, 450)), 0);
    const CPoint3d nodes[] = {{0, 0, 0}, {10, 5, 0}, {20, 0, 3}};
    auto* spline = new CCubSpline(nodes, 3);
    ASSERT_EQ(doc.AddFigure(spline), 0);
    ASSERT_EQ(Read(Text({{0, "ARC"}, {8, "0"}, {10, "5"}, {20, "5"}, {40, "4"}, {50, "0"}, {51, "90"}, {0, "EOF"}})), 0);
    CFigure* arc = doc.GetLastFigure();
    ASSERT_NE(dynamic_cast<CSmartLine*>(arc), nullptr);
    // A box of 6 cells, corners at 0 and 10.
    auto* box = new CSolid();
    ASSERT_EQ(box->m_CellFace.Init(6), 0);
    const CPoint3d c[8] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 10}, {10, 0, 10}, {10, 10, 10}, {0, 10, 10}};
    const int quads[6][4] = {{4, 5, 6, 7}, {0, 3, 2, 1}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (int i = 0; i < 6; ++i)
        box->m_CellFace.GetCell(i)->SetCorners(c[quads[i][0]], c[quads[i][1]], c[quads[i][2]], c[quads[i][3]]);
    box->m_CellFace.UpdateCells();
    ASSERT_EQ(doc.AddFigure(box), 0);
    // A flat surface over 30 x 16 at z = 7.
    auto* surface = new CFreeSurface();
    ASSERT_EQ(surface->Create(3, 2), 0);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) surface->GetNodeAt(i, j)->SetPoint(CPoint3d(15.0 * i, 16.0 * j, 7));
    ASSERT_EQ(surface->Rebuild(1), 0);
    ASSERT_EQ(doc.AddFigure(surface, 1), 0);

    TestFolder folder("vexo_dxf");
    const std::string path = folder.File("all.dxf");
    CDxf dxf;
    ASSERT_EQ(dxf.Export(path.c_str(), &doc), 0);
    const std::string listing = RunPython(kEzdxfListing, path);
    EXPECT_EQ(listing.rfind("errors 0\n"
                            "LINE 1.0000 2.0000 3.0000 4.0000 5.0000 6.0000\n"
                            "POLYLINE 0.0000 0.0000 0.0000 10.0000 0.0000 0.0000 10.0000 10.0000 2.0000 0.0000 10.0000 "
                            "0.0000 0.0000 0.0000 0.0000\n"
                            "CIRCLE 7.0000 8.0000 0.0000 2.5000\n"
                            "TEXT 3.0000 4.0000 0.0000 5.0000 45.0000 Hi\n",
                            0),
              0u)
        << listing;
    const auto near = [](const CPoint3d& a, const CPoint3d& b) { return a.DistanceTo(b) < 1e-4; };
    const auto polylines = ParseListing(listing, "POLYLINE");
    // The square, the spline, the arc and six cells; the surface's border
    // follows, straight edges as lines.
    ASSERT_GE(polylines.size(), 1u + 2 + 6) << listing;
    for (size_t k = 0; k < 2; ++k) {
        const auto expected = Approximation(k == 0 ? static_cast<CFigure*>(spline) : arc);
        const auto& got = polylines[1 + k].points;
        ASSERT_EQ(got.size(), expected.size()) << k;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(near(got[i], expected[i])) << k << " point " << i;
    }
    for (int i = 0; i < 6; ++i) {
        const auto& got = polylines[3 + i].points;
        ASSERT_EQ(got.size(), 5u) << "cell " << i;
        for (int k = 0; k < 5; ++k) EXPECT_TRUE(near(got[k], c[quads[i][k % 4]])) << "cell " << i << " corner " << k;
    }
    // Every border point lies on the rectangle's outline; all four corners
    // are reached.
    std::vector<Listed> border(polylines.begin() + 9, polylines.end());
    const auto lines = ParseListing(listing, "LINE");
    border.insert(border.end(), lines.begin() + 1, lines.end());
    ASSERT_GE(border.size(), 1u) << listing;
    int corners = 0;
    for (const Listed& edge : border)
        for (const CPoint3d& q : edge.points) {
            const bool onX = std::fabs(q.x) < 1e-4 || std::fabs(q.x - 30) < 1e-4;
            const bool onY = std::fabs(q.y) < 1e-4 || std::fabs(q.y - 16) < 1e-4;
            EXPECT_TRUE((onX && q.y > -1e-4 && q.y < 16 + 1e-4) || (onY && q.x > -1e-4 && q.x < 30 + 1e-4))
                << q.x << " " << q.y;
            EXPECT_NEAR(q.z, 7, 1e-4);
            corners += onX && onY;
        }
    EXPECT_GE(corners, 4);
}

// A dimension exports as the lines it draws, its arrow heads and its value
// as a text along the line: ezdxf reads them with no audit error.
TEST_F(DxfWrite, DimensionsExportAsTheirLinesHeadsAndText)
{
    if (!HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    CPoint3d ends[2] = {{0, 0, 0}, {30, 0, 0}};
    auto* measured = new CLineFig(ends, 2);
    ASSERT_EQ(doc.AddFigure(measured, 1), 0);
    CSelectPrim a(measured), b(measured);
    a.Index = 0;
    b.Index = 1;
    // A dimension finds the figures it measures in the active document.
    static CVexoDoc* active = nullptr;
    active = &doc;
    SetActiveDocumentProvider([] { return active; });
    struct Reset {
        ~Reset() { SetActiveDocumentProvider(nullptr); }
    } reset;
    auto* dim = new CDimensionHor(a, b);
    dim->m_Offset = 5;
    ASSERT_EQ(dim->Rebuild(2.0), 0);
    ASSERT_EQ(doc.AddFigure(dim, 1), 0);
    TestFolder folder("vexo_dxf_dimension");
    const std::string path = folder.File("dimension.dxf");
    CDxf dxf;
    ASSERT_EQ(dxf.Export(path.c_str(), &doc), 0);
    const std::string listing = RunPython(kEzdxfListing, path);
    EXPECT_NE(listing.find("errors 0"), std::string::npos) << listing;
    // The measured line, the dimension line at y 5 and the two extension lines.
    const auto lines = ParseListing(listing, "LINE");
    ASSERT_EQ(lines.size(), 4u) << listing;
    bool dimensionLine = false;
    for (const Listed& l : lines)
        dimensionLine = dimensionLine || (std::fabs(l.points[0].y - 5) < 1e-4 && std::fabs(l.points[1].y - 5) < 1e-4 &&
                                          std::fabs(std::fabs(l.points[1].x - l.points[0].x) - 30) < 1e-4);
    EXPECT_TRUE(dimensionLine) << listing;
    EXPECT_EQ(ParseListing(listing, "SOLID").size(), 2u) << listing;
    const auto texts = ParseListing(listing, "TEXT");
    ASSERT_EQ(texts.size(), 1u) << listing;
    EXPECT_NE(texts[0].rest.find("30"), std::string::npos) << texts[0].rest;
    EXPECT_NEAR(texts[0].points[0].y, dim->m_P[6].y, 1e-4);
}

// A TEXT entity holds one line: a multi-line text exports one a line, from
// the top of its rectangle down, and the file stays readable (a line end
// inside the value broke every reader).
TEST_F(DxfWrite, MultiLineTextExportsOneTextALine)
{
    if (!HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    ASSERT_EQ(doc.AddFigure(MakeMultiTextFigure("One\nTwo", CPoint3d(0, 0, 0), CPoint3d(40, 20, 0), 4)), 0);
    TestFolder folder("vexo_dxf_mtext");
    const std::string path = folder.File("mtext.dxf");
    CDxf dxf;
    ASSERT_EQ(dxf.Export(path.c_str(), &doc), 0);
    const std::string listing = RunPython(kEzdxfListing, path);
    EXPECT_NE(listing.find("errors 0"), std::string::npos) << listing;
    const auto texts = ParseListing(listing, "TEXT");
    ASSERT_EQ(texts.size(), 2u) << listing;
    EXPECT_NE(texts[0].rest.find("One"), std::string::npos);
    EXPECT_NE(texts[1].rest.find("Two"), std::string::npos);
    ExpectPoint(texts[0].points[0], 0, 16, 0, "first line");
    ExpectPoint(texts[1].points[0], 0, 10, 0, "second line");
}

const char* const kEzdxfWriter = R"(
import sys, ezdxf
for version in ('R12', 'R2000'):
    doc = ezdxf.new(version)
    doc.layers.add('Walls')
    block = doc.blocks.new(name='SEG')
    block.add_line((0, 0), (1, 0))
    msp = doc.modelspace()
    msp.add_line((1, 2, 3), (4, 5, 6), dxfattribs={'layer': 'Walls'})
    msp.add_circle((7, 8), 2.5)
    msp.add_arc((0, 0), 5, 0, 90)
    msp.add_polyline3d([(0, 0, 0), (10, 0, 1), (10, 10, 2)], close=True)
    msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)])
    msp.add_text('Hello', dxfattribs={'height': 2.5, 'rotation': 45.7, 'insert': (3, 4)})
    msp.add_blockref('SEG', (10, 10), dxfattribs={'xscale': 2, 'yscale': 2, 'zscale': 2, 'rotation': 90})
    doc.saveas(sys.argv[1] + '/' + version + '.dxf')
print('ok')
)";

// ezdxf's own R12 and R2000 files of the kinds read here give the same
// figures.
TEST_F(DxfRead, EzdxfFilesOfBothVersionsImportAlike)
{
    if (!HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    TestFolder folder("vexo_dxf_versions");
    ASSERT_EQ(RunPython(kEzdxfWriter, folder.Path().string()), "ok\n");
    std::vector<std::vector<std::vector<CPoint3d>>> found;
    for (const char* version : {"R12", "R2000"}) {
        CVexoDoc d;
        ASSERT_TRUE(d.OnNewDocument());
        g_Texts.clear();
        CDxf dxf;
        EXPECT_EQ(dxf.Import(folder.File((std::string(version) + ".dxf").c_str()).c_str(), &d), 0) << version;
        int circles = 0, arcs = 0;
        for (int i = 0; i < d.GetNumFigure(0); ++i) {
            CFigure* f = d.Get_Figure_by_index(i);
            if (auto* c = dynamic_cast<CCircle3D*>(f)) {
                ++circles;
                EXPECT_NEAR(c->Radius(), 2.5, 1e-9);
            }
            if (dynamic_cast<CSmartLine*>(f)) ++arcs;
        }
        EXPECT_EQ(circles, 1) << version;
        EXPECT_EQ(arcs, 1) << version;
        ASSERT_EQ(g_Texts.size(), 1u) << version;
        EXPECT_EQ(g_Texts[0].angle, 450);
        EXPECT_EQ(g_Texts[0].height, 2);
        DWORD walls = 0;
        EXPECT_EQ(d.FindLayer("Walls", walls), 0) << version;
        auto lines = Polylines(d);
        // The text's stand-in is a one-point polyline: not compared.
        std::erase_if(lines, [](const std::vector<CPoint3d>& l) { return l.size() < 2; });
        found.push_back(lines);
    }
    ASSERT_EQ(found.size(), 2u);
    // LINE, closed 3D polyline, 3DFACE outline and the inserted segment.
    ASSERT_EQ(found[0].size(), 4u);
    ASSERT_EQ(found[0].size(), found[1].size());
    for (size_t i = 0; i < found[0].size(); ++i) {
        ASSERT_EQ(found[0][i].size(), found[1][i].size());
        for (size_t k = 0; k < found[0][i].size(); ++k)
            ExpectPoint(found[1][i][k], found[0][i][k].x, found[0][i][k].y, found[0][i][k].z, "R2000 against R12");
    }
    ExpectPoint(found[0][0][0], 1, 2, 3, "line start");
    ExpectPoint(found[0][3][0], 10, 10, 0, "inserted segment start");
    ExpectPoint(found[0][3][1], 10, 12, 0, "inserted segment end");
}

// What is not DXF text is refused with a message, never read as an empty
// drawing; a file cut off before its EOF keeps what it held and says so.
TEST_F(DxfRead, UnreadableFilesAreRefusedAndCutFilesSaid)
{
    struct Case {
        const char* what;
        std::string text;
        int result;
        const char* message;
    } cases[] = {
        {"empty", "", 1, "Файл DXF пуст"},
        {"blanks", " \r\n\n  ", 1, "Файл DXF пуст"},
        {"binary DXF", std::string("AutoCAD Binary DXF\r\n\x1a\0\0\0", 24), 1, "не является текстовым DXF"},
        {"a DWG", std::string("AC1015\0\0\0\0\0\x06\x01", 13), 1, "не является текстовым DXF"},
        {"text that is no DXF", "hello\nworld\n", 1, "нет данных DXF"},
        {"cut after an entity", Text({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {11, "1"}}), 0,
         "обрывается (нет строки EOF)"},
    };
    for (const Case& c : cases) {
        sink.texts.clear();
        EXPECT_EQ(Read(c.text), c.result) << c.what;
        EXPECT_TRUE(sink.Saw(c.message)) << c.what;
    }
}

// MTEXT's formatting goes, its paragraphs become lines, and a backslash
// that starts no switch stays text.
TEST_F(DxfRead, MTextLosesItsFormattingNotItsText)
{
    SetDxfMultiTextMaker(&MakeMultiTextFigure);
    const int result = Read(Text({{0, "MTEXT"}, {10, "1"}, {20, "2"}, {40, "3"}, {3, "{\\H2.5;Big} \\C1;red\\P"},
                                  {1, "C:\\dir\\b \\S1^2; \\U+0416"}, {0, "EOF"}}));
    SetDxfMultiTextMaker(nullptr);
    ASSERT_EQ(result, 0);
    ASSERT_EQ(doc.GetNumFigure(0), base + 1);
    auto* text = dynamic_cast<CText*>(doc.Get_Figure_by_index(base));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text->m_Text.GetString()), "Big red\nC:\\dir\\b 1/2 \u0416");
}

namespace {

// Every node of a spline and points between them, dense enough that a
// point of the true curve lies within 1e-6 of one.
std::vector<CPoint3d> Dense(const CCubSpline* s)
{
    std::vector<CPoint3d> out;
    for (int i = 0; i + 1 < s->NodeCount(); ++i)
        for (int k = 0; k < 400; ++k) {
            CPoint3d p;
            if (s->EvaluateAt(i + k / 400.0, p) == 0) out.push_back(p);
        }
    out.push_back(s->Nodes()[s->NodeCount() - 1].Point());
    return out;
}

// The distance from q to the polyline through the points.
double Nearest(const std::vector<CPoint3d>& points, const CPoint3d& q)
{
    double d = 1e300;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const CPoint3d a = points[i], ab = points[i + 1] - a, aq = q - a;
        const double len2 = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
        const double t = len2 > 0 ? std::clamp((aq.x * ab.x + aq.y * ab.y + aq.z * ab.z) / len2, 0.0, 1.0) : 0.0;
        d = std::min(d, (a + ab * t).DistanceTo(q));
    }
    return d;
}

const char* const kEzdxfEntities = R"(
import sys, math, ezdxf
doc = ezdxf.new('R2000')
msp = doc.modelspace()
msp.add_point((3, 4, 5))
msp.add_lwpolyline([(0, 0, 0, 0, 1), (10, 0), (10, 10)], format='xyseb', close=True, dxfattribs={'elevation': 2})
msp.add_ellipse((20, 0, 0), major_axis=(8, 0, 0), ratio=0.5, start_param=0, end_param=math.pi)
r = math.sqrt(0.5)
msp.add_rational_spline([(40, 0), (40, 10), (30, 10)], [1, r, 1], degree=2, knots=[0, 0, 0, 1, 1, 1])
msp.add_open_spline([(50, 0), (55, 8), (62, -3), (70, 5), (78, 0), (85, 6)], degree=3)
msp.add_mtext('One\\PTwo {\\fArial|b1;bold}', dxfattribs={'insert': (0, 30), 'char_height': 2.5})
msp.add_hatch().paths.add_polyline_path([(0, 0), (1, 0), (1, 1)])
dim = msp.add_linear_dim(base=(0, 5), p1=(0, 0), p2=(10, 0))
dim.render()
doc.saveas(sys.argv[1] + '/entities.dxf')
for e in msp:
    if e.dxftype() == 'SPLINE':
        print('spline ' + ' '.join('%.12g %.12g %.12g' % (p.x, p.y, p.z) for p in e.construction_tool().approximate(40)))
    if e.dxftype() == 'MTEXT':
        print('mtext ' + e.plain_text().replace('\n', '|'))
)";

}  // namespace

// ezdxf's POINT, LWPOLYLINE (a bulge, closed, at an elevation), ELLIPSE,
// rational and open SPLINEs and MTEXT come in as points, polylines,
// splines and a multi-line text on ezdxf's own geometry; its HATCH and
// DIMENSION are not read and are counted in the one report.
TEST_F(DxfRead, EzdxfEntitiesComeInOrAreCounted)
{
    if (!HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    TestFolder folder("vexo_dxf_entities");
    const std::string out = RunPython(kEzdxfEntities, folder.Path().string());
    std::vector<std::vector<CPoint3d>> splines;
    std::string mtext;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "spline") {
            splines.emplace_back();
            for (CPoint3d p; in >> p.x >> p.y >> p.z;) splines.back().push_back(p);
        } else if (kind == "mtext") {
            std::getline(in >> std::ws, mtext);
        }
    }
    ASSERT_EQ(splines.size(), 2u) << out;
    SetDxfMultiTextMaker(&MakeMultiTextFigure);
    CDxf dxf;
    ASSERT_EQ(dxf.Import(folder.File("entities.dxf").c_str(), &doc), 0);
    SetDxfMultiTextMaker(nullptr);

    std::vector<CAPoint3d*> points;
    std::vector<CLineFig*> polylines;
    std::vector<CCubSpline*> ours;
    std::vector<CText*> texts;
    for (int i = base; i < doc.GetNumFigure(0); ++i) {
        CFigure* f = doc.Get_Figure_by_index(i);
        if (auto* p = dynamic_cast<CAPoint3d*>(f); p && !p->IsHidden()) points.push_back(p);
        if (auto* l = dynamic_cast<CLineFig*>(f); l && !l->IsHidden() && l->np() > 1) polylines.push_back(l);
        if (auto* s = dynamic_cast<CCubSpline*>(f); s && !s->IsHidden()) ours.push_back(s);
        if (auto* t = dynamic_cast<CText*>(f); t && !t->IsHidden()) texts.push_back(t);
    }
    ASSERT_EQ(points.size(), 1u);
    ExpectPoint(points[0]->m_Point, 3, 4, 5, "point");

    // The polyline: a half circle of radius 5 about (5, 0) below the x
    // axis, then straight to (10, 10) and back to the start, at z 2.
    ASSERT_EQ(polylines.size(), 1u);
    CLineFig* poly = polylines[0];
    ExpectPoint(*poly->GetPoint(0), 0, 0, 2, "polyline start");
    ExpectPoint(*poly->GetPoint(poly->np() - 1), 0, 0, 2, "polyline closed");
    bool below = false;
    for (int k = 0; k < poly->np(); ++k) {
        const CPoint3d p = *poly->GetPoint(k);
        EXPECT_NEAR(p.z, 2, 1e-9);
        const bool onArc = std::fabs(std::hypot(p.x - 5, p.y) - 5) < 1e-6 && p.y <= 1e-9;
        const bool onSides = std::fabs(p.x - 10) < 1e-9 || std::fabs(p.x - p.y) < 1e-9;
        EXPECT_TRUE(onArc || onSides) << p.x << " " << p.y;
        below = below || p.y < -4.9;
    }
    EXPECT_TRUE(below) << "the bulge bends the first segment below the axis";

    // Half the ellipse about (20, 0), and ezdxf's points of both splines,
    // each within 1e-6 of our splines.
    std::vector<std::vector<CPoint3d>> dense;
    for (const CCubSpline* s : ours) dense.push_back(Dense(s));
    auto nearest = [&dense](const CPoint3d& q) {
        double d = 1e300;
        for (const auto& polyline : dense) d = std::min(d, Nearest(polyline, q));
        return d;
    };
    int onEllipse = 0;
    for (const CCubSpline* s : ours)
        for (int i = 0; i < s->NodeCount(); ++i) {
            const CPoint3d p = s->Nodes()[i].Point();
            if (p.x > 11 && p.x < 29) {
                EXPECT_NEAR(std::pow((p.x - 20) / 8, 2) + std::pow(p.y / 4, 2), 1, 1e-9);
                EXPECT_GE(p.y, -1e-9);
                ++onEllipse;
            }
        }
    EXPECT_GT(onEllipse, 2);
    EXPECT_LT(nearest(CPoint3d(12, 0, 0)), 1e-9);
    EXPECT_LT(nearest(CPoint3d(20, 4, 0)), 1e-6);
    for (const auto& spline : splines)
        for (const CPoint3d& p : spline) EXPECT_LT(nearest(p), 1e-6) << p.x << " " << p.y;

    ASSERT_EQ(texts.size(), 1u);
    std::string text = texts[0]->m_Text.GetString();
    std::replace(text.begin(), text.end(), '\n', '|');
    EXPECT_EQ(text, mtext);

    EXPECT_TRUE(sink.Saw("Из файла DXF не прочитаны объекты:"));
    EXPECT_TRUE(sink.Saw("HATCH: 1"));
    EXPECT_TRUE(sink.Saw("DIMENSION: 1"));
    // The arrow block its dimension block inserts comes later in the file,
    // and is inserted all the same.
    EXPECT_FALSE(sink.Saw("INSERT (нет блока)"));
    EXPECT_FALSE(sink.Saw("MTEXT"));
}

// A long read shows its progress in the status bar by bytes read, rising
// from 0 and removed at the end, and the user may stop it: the figures read
// so far stay and the message says the read was broken off.
int g_PollsLeft = -1;  // polls until the stop request; below 0: never
int StopAfterPolls() { return g_PollsLeft >= 0 && g_PollsLeft-- == 0 ? 1 : 0; }
std::vector<int> g_Progress;  // the bar's values, -1 when it was removed
void WatchProgress(int percent) { g_Progress.push_back(percent); }

TEST(DxfProgress, ShowsProgressAndStopsOnRequest)
{
    // 6000 lines of about 70 bytes: about 420 KB, several polls.
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < 6000; ++i)
        text += "0\nLINE\n8\n0\n10\n" + std::to_string(i) + ".0\n20\n0.0\n30\n0.0\n11\n" + std::to_string(i) +
                ".5\n21\n1.0\n31\n0.0\n";
    text += "0\nENDSEC\n0\nEOF\n";
    struct Case {
        const char* name;
        int stopAt;         // the poll that asks to stop; -1 none
        int result;
        int minFigures, maxFigures;
        bool stopMessage;
    };
    const Case cases[] = {
        {"read through", -1, 0, 6000, 6000, false},
        {"stopped at once", 0, 1, 0, 0, true},
        {"stopped on the way", 3, 1, 1, 5999, true},
    };
    const StatusProgressFn previous = SetStatusProgressHook(&WatchProgress);
    SetCurveStopHooks(&StopAfterPolls, nullptr);
    for (const Case& c : cases) {
        MessageCapture sink;
        CVexoDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        const int before = doc.GetNumFigure(0);
        g_PollsLeft = c.stopAt;
        g_Progress.clear();
        CDxf dxf;
        dxf.m_PollInterval = std::chrono::milliseconds(0);  // a poll at every 64 KB
        EXPECT_EQ(dxf.ImportBytes(text.data(), text.size(), &doc), c.result) << c.name;
        const int figures = doc.GetNumFigure(0) - before;
        EXPECT_GE(figures, c.minFigures) << c.name;
        EXPECT_LE(figures, c.maxFigures) << c.name;
        EXPECT_EQ(sink.Saw("Процесс чтения файла прерван."), c.stopMessage) << c.name;
        ASSERT_GE(g_Progress.size(), 2u) << c.name;
        EXPECT_EQ(g_Progress.front(), 0) << c.name;
        EXPECT_EQ(g_Progress.back(), -1) << c.name << ": the bar is removed";
        for (size_t i = 1; i + 1 < g_Progress.size(); ++i) {
            EXPECT_GT(g_Progress[i], g_Progress[i - 1]) << c.name;
            EXPECT_LE(g_Progress[i], 100) << c.name;
        }
        if (c.stopAt < 0) {
            EXPECT_GE(g_Progress.size(), 6u) << c.name << ": several steps on 420 KB";
        }
    }
    SetCurveStopHooks(nullptr, nullptr);
    SetStatusProgressHook(previous);
}

}  // namespace

namespace {

// A plan as a user draws it elsewhere: an 8000 x 5000 outline from
// (1000, 1000) with a partition at x 5000 and a door swing of radius 900
// about (5000, 3000), on a layer "PLAN" that the file does not list.
std::string PlanDrawing()
{
    Pairs p = {{0, "SECTION"}, {2, "ENTITIES"}};
    const double c[5][2] = {{1000, 1000}, {9000, 1000}, {9000, 6000}, {1000, 6000}, {1000, 1000}};
    auto line = [&p](double x0, double y0, double x1, double y1) {
        const Pairs l = {{0, "LINE"},  {8, "PLAN"}, {10, std::to_string(x0)}, {20, std::to_string(y0)},
                         {30, "0"},    {11, std::to_string(x1)}, {21, std::to_string(y1)}, {31, "0"}};
        p.insert(p.end(), l.begin(), l.end());
    };
    for (int i = 0; i < 4; ++i) line(c[i][0], c[i][1], c[i + 1][0], c[i + 1][1]);
    line(5000, 1000, 5000, 6000);
    const Pairs arc = {{0, "ARC"}, {8, "PLAN"}, {10, "5000"}, {20, "3000"}, {30, "0"},
                       {40, "900"}, {50, "0"},   {51, "90"}};
    p.insert(p.end(), arc.begin(), arc.end());
    p.push_back({0, "ENDSEC"});
    p.push_back({0, "EOF"});
    return Text(p);
}

// The imported figures that are shown, and the scene's extent in plan.
struct Seen {
    int shown = 0;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};
Seen SeenAfterImport(CVexoDoc& doc, const std::string& text)
{
    Seen s;
    const int before = doc.GetNumFigure(0);
    EXPECT_EQ(CDxf().ImportBytes(text.data(), text.size(), &doc), 0);
    for (int i = before; i < doc.GetNumFigure(0); ++i)
        if (CFigure* f = doc.Get_Figure_by_index(i); f && !f->IsHidden()) ++s.shown;
    // As "Показать все" asks: every kind but the coordinate systems.
    EXPECT_EQ(doc.GetSizeScene(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), 0x1FE7FFFF, &s.x0, &s.x1,
                               &s.y0, &s.y1),
              0);
    return s;
}

}  // namespace

// Imported figures are shown and fitted whatever layers the document has:
// one with its layer 0, one whose layer 0 the user took away, and what a
// drawing opened as a document leaves (no document at all, so the load
// fails before any layer). Before, the last two put the figures on the
// missing layer 0, where they were hidden and "Показать все" fitted the
// axes alone. A document left by a failed load also gets the storeys a
// new one has, so the house commands can build on the imported plan.
TEST(DxfIntoDocument, ImportedFiguresAreShownAndFittedWhateverLayersTheDocumentHas)
{
    MessageCapture sink;
    TestFolder folder("vexo_dxf_layers");
    const std::string plan = PlanDrawing();
    const std::string path = folder.File("plan.dxf");
    {
        std::ofstream out(path, std::ios::binary);
        out << plan;
    }
    struct Case {
        const char* name;
        std::function<bool(CVexoDoc&)> make;
    };
    const Case cases[] = {
        {"a new document", [](CVexoDoc& d) { return d.OnNewDocument(); }},
        {"a document without its layer 0",
         [](CVexoDoc& d) {
             if (!d.OnNewDocument()) return false;
             for (int i = 0; i < d.GetNumLayer(1); ++i)
                 if (CLayer* l = d.GetLayerByIndex(i); l && l->m_Number == 0) {
                     if (d.RemoveLayerAt(i) != 0) return false;
                     delete l;
                     break;
                 }
             d.m_CurrentLayer = d.GetLayerByIndex(0)->m_Number;
             return d.Get_Layer_by_ID(0) == nullptr;
         }},
        {"the document a drawing opened as one leaves", [&path](CVexoDoc& d) { return d.OnOpenDocument(path.c_str()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVexoDoc doc;
        ASSERT_TRUE(c.make(doc));
        const Seen s = SeenAfterImport(doc, plan);
        EXPECT_EQ(s.shown, 6);
        // The outline bounds the scene.
        EXPECT_NEAR(s.x0, 1000, 1e-6);
        EXPECT_NEAR(s.x1, 9000, 1e-6);
        EXPECT_NEAR(s.y0, 1000, 1e-6);
        EXPECT_NEAR(s.y1, 6000, 1e-6);
        CArray<CFloor*> floors;
        doc.GetFloors(floors);
        EXPECT_EQ(floors.GetSize(), 3);
    }
}

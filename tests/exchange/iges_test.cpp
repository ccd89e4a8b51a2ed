// IGES files: fixed-column records written from the format's description,
// read back by our reader; hand-made files with hostile content.
#include "curves/figures/cubspline.h"
#include "curves/figures/linefig.h"
#include "document/vexodoc.h"
#include "exchange/exchange_files.h"
#include "exchange/iges.h"
#include "platform/cstring.h"
#include "support/message_capture.h"
#include "solids/solid.h"
#include "support/test_folder.h"
#include "surfaces/freesurf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One entity of a hand-made file: its type and its parameter text (split
// into 64-column lines at commas by the helper).
struct Entity {
    // Goes into both Directory records but is not added to params, which has to begin with its own
    // type number; a case can therefore make the two disagree, as the 110 with 126 data does.
    int type;
    std::string params;
    int transform = 0;  // Directory pointer of its transformation
};

// Gives exactly n columns either way: a shorter text is filled with blanks and a longer one loses
// its tail silently, so text has to be split to width before it comes here.
std::string Pad(std::string s, size_t n)
{
    s.resize(n, ' ');
    return s;
}

// A file of Start, Global, Directory, Parameter and Terminate records.
std::string MakeFile(const std::vector<Entity>& entities)
{
    // A record is 72 columns of data, a section letter and a seven-column number, then a newline:
    // 81 bytes, which the offsets in HostileFiles count on. The Global text sets the comma and the
    // semicolon as delimiters, each as a one-character Hollerith string.
    std::string out = Pad("hand-made", 72) + "S      1\n" + Pad("1H,,1H;;", 72) + "G      1\n";
    std::string dir, par;
    // Records written so far in the Directory and Parameter sections. An entity takes two
    // Directory records, so the pointers to the first, second, third and fourth entity are 1, 3, 5
    // and 7; the pointers inside the tests' parameter texts follow this numbering.
    int d = 0, p = 0;
    for (const Entity& e : entities) {
        std::vector<std::string> lines;
        std::string text = e.params, line;
        // Cuts the text after each comma, so a piece carries its own comma and the last one ends
        // in the semicolon.
        while (!text.empty()) {
            const size_t comma = text.find(',');
            const std::string piece = comma == std::string::npos ? text : text.substr(0, comma + 1);
            text = comma == std::string::npos ? "" : text.substr(comma + 1);
            // The line is closed before the piece that would pass column 64, so a number is not
            // split over two lines. A single piece must itself fit in 64 columns, or Pad would cut
            // it.
            if (line.size() + piece.size() > 64) {
                lines.push_back(line);
                line.clear();
            }
            line += piece;
        }
        if (!line.empty()) lines.push_back(line);
        // Taken before the loop below advances p: the 1-based number of this entity's first
        // Parameter line, which its Directory entry points at.
        const int first = p + 1;
        // d still counts the earlier entities' records here, so d + 1 is this entity's own
        // Directory pointer, repeated in columns 66-72 of its Parameter lines. Building the
        // Directory text first would shift it.
        for (const std::string& l : lines)
            par += Pad(l, 64) + FormatString(" %7dP%7d\n", d + 1, ++p).GetString();
        // Nine fields of eight columns. The second is the Parameter pointer and the seventh the
        // transformation's Directory pointer, 0 for none.
        dir += FormatString("%8d%8d%8d%8d%8d%8d%8d%8d%8s", e.type, first, 0, 1, 0, 0, e.transform, 0, "00000000").GetString();
        dir += FormatString("D%7d\n", ++d).GetString();
        // The fourth field, at offset 24 of this second record, is the number of Parameter lines;
        // HostileFiles overwrites it there.
        dir += Pad(FormatString("%8d%8d%8d%8d%8d", e.type, 0, 0, static_cast<int>(lines.size()), 0).GetString(), 72) +
               FormatString("D%7d\n", ++d).GetString();
    }
    // By now d and p hold the section totals that the Terminate record repeats. The Directory has
    // to precede the Parameter data, which is why the two were gathered in separate strings.
    return out + dir + par + Pad(FormatString("S%7dG%7dD%7dP%7d", 1, 1, d, p).GetString(), 72) + "T      1\n";
}

// The figures stay with the document they were read into: nothing here frees them, and they are to
// be used while that document lives.
struct ReadResult {
    int result = -1;
    std::vector<CFigure*> figures;
};

// Reads from memory, without a file on disk. The figures the document held beforehand are counted
// first and skipped, so the result lists what this read appended.
ReadResult Read(CVexoDoc& doc, const std::string& bytes)
{
    ReadResult r;
    CIges iges;
    const int before = doc.GetNumFigure(0);
    r.result = iges.ReadBytes(bytes.data(), bytes.size(), &doc);
    for (int i = before; i < doc.GetNumFigure(0); ++i) r.figures.push_back(doc.Get_Figure_by_index(i));
    return r;
}

// getline drops the newline, so a full record comes out as 80 characters.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// The numbers of an entity's Parameter lines (columns 1-64), split at
// commas, with the closing ";".
std::vector<std::string> ParamTokens(const std::vector<std::string>& lines, int firstLine, int count)
{
    std::vector<std::string> tokens;
    int seen = 0;
    for (const std::string& l : lines) {
        // Index 72 is column 73, the section letter; the length test keeps the access in range.
        if (l.size() < 80 || l[72] != 'P') continue;
        // Counts Parameter lines alone, from 1, as Directory pointers do: firstLine 1 with count 3
        // takes the first three of the section whatever comes before it.
        ++seen;
        if (seen < firstLine || seen >= firstLine + count) continue;
        // Columns 65-72 hold the pointer back to the Directory and must not be taken for a number.
        std::string data = l.substr(0, 64);
        std::stringstream in(data);
        // The blanks after a line's last comma make one more piece. For it find_first_not_of gives
        // npos and the first erase empties it; npos + 1 wraps to 0, so the second erase does
        // nothing, and the empty piece is dropped.
        for (std::string t; std::getline(in, t, ',');) {
            t.erase(0, t.find_first_not_of(' '));
            t.erase(t.find_last_not_of(' ') + 1);
            if (!t.empty()) tokens.push_back(t);
        }
    }
    return tokens;
}

CCubSpline* AddSpline(CVexoDoc& doc, const std::vector<CPoint3d>& points)
{
    auto* s = new CCubSpline(points.data(), static_cast<int>(points.size()));
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and would not compile
    // in a function that returns one.
    EXPECT_EQ(doc.AddFigure(s, 1), 0);
    return s;
}

// A free surface through an nu x nv grid of z = f(x, y).
CFreeSurface* AddSurface(CVexoDoc& doc, int nu, int nv)
{
    auto* s = new CFreeSurface();
    EXPECT_EQ(s->Create(nu, nv), 0);
    // The points go in between Create, which sets the grid size, and Rebuild. For 3 x 2 nodes the
    // far corner is i = 2, j = 1: (20, 8, 1).
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) s->GetNodeAt(i, j)->SetPoint(CPoint3d(10.0 * i, 8.0 * j, 0.5 * i * j));
    EXPECT_EQ(s->Rebuild(1), 0);
    EXPECT_EQ(doc.AddFigure(s, 1), 0);
    return s;
}

}  // namespace

// D or d serves as the exponent letter beside e, and a closing semicolon is let through. Other
// trailing characters, an empty text, nan and a value beyond the range of double are refused.
TEST(Iges, NumbersOfTheFile)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"1.0D1", true, 10.0},       {"0D0", true, 0.0},       {"-3.5d-1", true, -0.35},
        {"2.5;", true, 2.5},         {"1.000000e+02", true, 100}, {"7", true, 7},
        {"abc", false, 0},           {"1.0x", false, 0},       {"1D999", false, 0},
        {"nan", false, 0},           {"", false, 0},
    };
    for (const Case& c : cases) {
        // No case expects -1, so a parse that reported success without storing a value would fail
        // the comparison below.
        double v = -1;
        EXPECT_EQ(CIges::ParseReal(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

TEST(Iges, ReadsLinesAndPassesOverOtherEntities)
{
    MessageCapture sink;
    // The reader puts the entry count to the user before it goes on. Without this answer the reads
    // below would stop there, as the last block shows with IDCANCEL.
    sink.answer = IDOK;
    {
        CVexoDoc doc;
        doc.OnNewDocument();
        const ReadResult r = Read(doc, MakeFile({}));
        EXPECT_EQ(r.result, 0);
        EXPECT_TRUE(r.figures.empty());
        EXPECT_TRUE(sink.Saw("In the file 0 primitives are read"));
    }
    {
        CVexoDoc doc;
        doc.OnNewDocument();
        // The sink is shared by the blocks; the message left by the empty file would otherwise
        // spoil the exact count of two below.
        sink.texts.clear();
        // The entities sit at Directory pointers 1, 3, 5 and 7. The composite's single member is
        // pointer 5, the transformation, which is no curve; hence the report about a member of
        // type 124. The line mixes D and E exponents on purpose: 1.0D1 is 10 and 4.E+01 is 40.
        const ReadResult r = Read(doc, MakeFile({{116, "116,0.,0.,0.;"},
                                                {102, "102,1,5;"},
                                                {124, "124,1.,0.,0.,0.,0.,1.,0.,0.,0.,0.,1.,0.;"},
                                                {110, "110,1.0D1,0D0,-2.5,20.,3.,4.E+01;"}}));
        EXPECT_EQ(r.result, 0);
        ASSERT_EQ(r.figures.size(), 1u);
        auto* line = dynamic_cast<CLineFig*>(r.figures[0]);
        ASSERT_NE(line, nullptr);
        ASSERT_EQ(line->np(), 2);
        EXPECT_EQ(*line->GetPoint(0), CPoint3d(10, 0, -2.5));
        EXPECT_EQ(*line->GetPoint(1), CPoint3d(20, 3, 40));
        // The entry count, then one report of what was passed over (the
        // transformation itself is no loss).
        ASSERT_EQ(sink.texts.size(), 2u);
        EXPECT_NE(sink.texts[1].find("тип 116: 1"), std::string::npos) << sink.texts[1];
        EXPECT_NE(sink.texts[1].find("элемент составной кривой типа 124: 1"), std::string::npos) << sink.texts[1];
        EXPECT_EQ(sink.texts[1].find("тип 124:"), std::string::npos) << sink.texts[1];
    }
    {
        // Declining the count reads nothing.
        CVexoDoc doc;
        doc.OnNewDocument();
        sink.answer = IDCANCEL;
        const ReadResult r = Read(doc, MakeFile({{110, "110,0.,0.,0.,1.,1.,1.;"}}));
        // Declining gives the same result, 1, as a file that fails to read.
        EXPECT_EQ(r.result, 1);
        EXPECT_TRUE(r.figures.empty());
        sink.answer = IDOK;
    }
}

// Truncated files, lying counts and bad numbers: each stops with its
// message, nothing half-made is added, nothing crashes.
TEST(Iges, HostileFiles)
{
    MessageCapture sink;
    sink.answer = IDOK;
    const std::string good = MakeFile({{110, "110,0.,0.,0.,1.,1.,1.;"}});
    // Cuts in the middle of the second Directory record, at its section letter; the next line goes
    // back to the last newline, so the file ends cleanly after the first record.
    std::string noSecondRecord = good.substr(0, good.find("D      2"));
    noSecondRecord = noSecondRecord.substr(0, noSecondRecord.rfind('\n') + 1);
    // The section letter stands 72 columns into its record, so this is the record's start: 162
    // here, after the Start and Global records of 81 bytes each.
    const size_t firstRecord = good.find("D      1\n") - 72;
    const size_t secondRecord = firstRecord + 81;
    std::string shortRecord = good;
    // Leaves 40 columns of the record but keeps its newline, so the records after it still start
    // on lines of their own.
    shortRecord.replace(secondRecord, 80, good.substr(secondRecord, 40));
    // The counts are checked against the tokens present. A 126 with K = 1000 and degree 3 needs
    // 1005 knots, 1001 weights and 3003 coordinates but holds a handful. In the 128 each count of
    // 2000000000 fits a 32-bit int, while the number of control points, about 4e18, does not.
    struct Case {
        const char* what;
        std::string file;
        const char* message;
    } cases[] = {
        {"a 110 with six numbers", MakeFile({{110, "110,1.,2.,3.,4.,5.;"}}), "Мало лексемм"},
        {"a Directory entry cut after its first record", noSecondRecord, "Bad Format of File!"},
        {"a short Directory record", shortRecord, "strlen(str2)<80!"},
        {"a bad number", MakeFile({{110, "110,0.,0.,0.,1.,1.x,1.;"}}), "Bad number"},
        {"an infinite number", MakeFile({{110, "110,0.,0.,0.,1.,1D999,1.;"}}), "Bad number"},
        {"a 126 claiming more control points than it holds",
         MakeFile({{126, "126,1000,3,0,0,1,0,0.,0.,0.,0.,1.,1.,1.,1.;"}}), "Мало лексемм"},
        {"a 126 of degree 0", MakeFile({{126, "126,1,0,0,0,1,0,0.,0.,1.,1.,1.,1.,0.,0.,0.,1.,1.,1.,0.,1.;"}}),
         "Мало лексемм"},
        {"a 126 with a fractional count", MakeFile({{126, "126,1.5,1,0,0,1,0,0.,0.,1.,1.,1.,1.,0.,0.,0.,1.,1.,1.,0.,1.;"}}),
         "Мало лексемм"},
        {"a 126 with only its counts", MakeFile({{126, "126,3;"}}), "Bad Number of lecsems m, N"},
        {"a 128 whose counts overflow", MakeFile({{128, "128,2000000000,2000000000,3,3,0,0,1,0,0,0.,0.;"}}),
         "Мало лексемм"},
        {"a 128 with five tokens short", MakeFile({{128, "128,1,1,1;"}}), "Мало лексемм"},
    };
    for (const Case& c : cases) {
        CVexoDoc doc;
        doc.OnNewDocument();
        sink.texts.clear();
        const ReadResult r = Read(doc, c.file);
        // These faults end the whole read with 1. Entities that are merely unusable are counted
        // and passed over with result 0, as in ArcsTransformsCompositesAndMismatchedTypes.
        EXPECT_EQ(r.result, 1) << c.what;
        EXPECT_TRUE(r.figures.empty()) << c.what;
        EXPECT_TRUE(sink.Saw(c.message)) << c.what;
    }
    // Parameter pointers and line counts that point outside the section.
    std::string pointer = good;
    // The second field of the first record, the Parameter pointer: 99 where the section has one
    // line. The replacement is eight characters long, so the other columns stay in place.
    pointer.replace(firstRecord + 8, 8, "      99");
    std::string count = good;
    // The fourth field of the second record, the number of Parameter lines.
    count.replace(secondRecord + 24, 8, "99999999");
    for (const std::string& file : {pointer, count}) {
        CVexoDoc doc;
        doc.OnNewDocument();
        sink.texts.clear();
        const ReadResult r = Read(doc, file);
        EXPECT_EQ(r.result, 1);
        EXPECT_TRUE(sink.Saw("Bad index of string!"));
    }
}

TEST(Iges, ThreeNodeSplineExportsAsOneCurveEntity)
{
    MessageCapture sink;
    CVexoDoc doc;
    doc.OnNewDocument();
    AddSpline(doc, {{0, 0, 0}, {10, 5, 0}, {20, 0, 3}});
    // A hidden spline is not written.
    AddSpline(doc, {{0, 0, 9}, {1, 1, 9}})->Hide();
    CIges iges;
    std::string text;
    ASSERT_EQ(iges.WriteText(&doc, text), 0);
    const auto lines = Lines(text);
    // The section letters in file order, one for each line.
    std::string sections;
    for (const std::string& l : lines) {
        ASSERT_EQ(l.size(), 80u) << l;
        sections += l[72];
    }
    EXPECT_EQ(sections.substr(0, 7), "SGGGGDD");
    EXPECT_EQ(sections.back(), 'T');
    EXPECT_EQ(lines[0].substr(0, 39), " VORN IGES file: My first file iges.igs");
    // 22 is the length of the name that follows the H; a wrong count would make a reader take the
    // wrong stretch of text as the name.
    EXPECT_NE(lines[1].find("22HMy first file iges.igs,"), std::string::npos);
    // The Directory entry: 126, pointing at Parameter line 1.
    EXPECT_EQ(lines[5].substr(0, 16), "     126       1");
    EXPECT_EQ(lines[5].substr(64, 16), "00000001D      1");
    const int paramLines = std::stoi(lines[6].substr(24, 8));
    EXPECT_EQ(lines[6].substr(56, 24), "    LINE       1D      2");
    // Eight lines are not Parameter lines: one S, four G, two D and the T. If the hidden spline
    // were written too, its records would break this equality.
    EXPECT_EQ(paramLines, static_cast<int>(lines.size()) - 8);
    // Four counts of eight columns make 32, and 40 blanks bring the T to column 73.
    EXPECT_EQ(lines.back(), FormatString("S      1G      4D      2P%7d", paramLines).GetString() +
                                std::string(40, ' ') + "T      1");
    // Three nodes give two control points each, so K = 5; degree 3 then needs K + M + 2 = 10
    // knots. The tokens are 0-6 the type, counts and flags, 7-16 the knots, 17-22 the weights,
    // 23-40 the coordinates and 41-42 the range, 43 in all.
    const auto tokens = ParamTokens(lines, 1, paramLines);
    // 126, K, M, four flags, 10 knots, 6 weights, 6 points, the range.
    ASSERT_EQ(tokens.size(), 7u + 10 + 6 + 18 + 2);
    EXPECT_EQ(tokens[0], "126");
    EXPECT_EQ(tokens[1], "5");
    EXPECT_EQ(tokens[2], "3");
    for (int i = 0; i < 6; ++i) EXPECT_EQ(std::stod(tokens[17 + i]), 1.0);
    // The knots: four at 0, the middle node's twice, four at the end.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(std::stod(tokens[7 + i]), 0.0);
    EXPECT_EQ(tokens[11], tokens[12]);
    // The last token still carries the closing semicolon, which is cut off before the end knots
    // are compared, as text, with the end of the range.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(tokens[13 + i], tokens.back().substr(0, tokens.back().size() - 1));
    // The first and last control points are the end nodes.
    EXPECT_EQ(std::stod(tokens[23]), 0.0);
    // The sixth control point starts at 23 + 3 * 5 = 38, so its z is token 40.
    EXPECT_EQ(std::stod(tokens[38]), 20.0);
    EXPECT_EQ(std::stod(tokens[40]), 3.0);
    EXPECT_EQ(tokens[41], "0D0");
    // Columns 65-72 of the Parameter lines point back to Directory record 1.
    for (int i = 0; i < paramLines; ++i) EXPECT_EQ(lines[7 + i].substr(64, 8), "       1");
}

TEST(Iges, ExportedCurvesAndSurfacesReadBack)
{
    MessageCapture sink;
    sink.answer = IDOK;
    TestFolder folder("vexo_iges");
    CVexoDoc doc;
    doc.OnNewDocument();
    const std::vector<CPoint3d> nodes = {{0, 0, 0}, {10, 5, 0}, {20, 0, 3}, {35, -4, 6}};
    AddSpline(doc, nodes);
    CFreeSurface* surface = AddSurface(doc, 3, 2);
    // A stale staging file of an older program in the target folder is not
    // touched, and no staging file is left behind.
    const std::string stale = folder.File("iges_dat.tmp");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // export starts.
    std::ofstream(stale) << "keep";
    const std::string path = folder.File("out.IGES");
    // The path is all that tells the format here, so the extension has to be recognised in
    // capitals too.
    ASSERT_EQ(ExportExchangeFile(&doc, path.c_str()), ExchangeResult::Done);
    std::ifstream keep(stale);
    std::string kept;
    keep >> kept;
    EXPECT_EQ(kept, "keep");
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder.Path())) files += e.is_regular_file();
    // The stale file and the exported one; a leftover staging file would make three.
    EXPECT_EQ(files, 2u);
    // The surface: 128 with K1 = 5 and K2 = 3.
    std::ifstream in(path);
    // The extra parentheses keep this from being parsed as a function declaration. K1 and K2 below
    // are twice the node count less one: 3 nodes give 5, and 2 give 3.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("128,5,3,3,3,0,0,1,0,0,"), std::string::npos);

    CVexoDoc back;
    back.OnNewDocument();
    const int before = back.GetNumFigure(0);
    int failedLine = 0;
    bool fit = false;
    ASSERT_EQ(ImportExchangeFile(&back, path.c_str(), &failedLine, &fit), ExchangeResult::Done);
    EXPECT_TRUE(fit);
    ASSERT_EQ(back.GetNumFigure(0), before + 2);
    // The figures are expected in the order they were added before the export: the spline, then
    // the surface.
    auto* spline = dynamic_cast<CCubSpline*>(back.Get_Figure_by_index(before));
    auto* surf = dynamic_cast<CFreeSurface*>(back.Get_Figure_by_index(before + 1));
    ASSERT_NE(spline, nullptr);
    ASSERT_NE(surf, nullptr);
    // Every node of the original lies on the curve read back (within the
    // six decimals of the file's numbers).
    for (const CPoint3d& p : nodes) {
        // Measured to the nearest node of the curve read back, so that curve may have more nodes
        // than the original but needs one close to each of the original's.
        double best = 1e300;
        for (int i = 0; i < spline->NodeCount(); ++i) best = std::min(best, spline->Nodes()[i].DistanceTo(p));
        EXPECT_LT(best, 1e-4) << p.x;
    }
    // The surface's corners.
    const CPoint3d corners[] = {surface->GetNodeAt(0, 0)->Point(), surface->GetNodeAt(2, 0)->Point(),
                                surface->GetNodeAt(0, 1)->Point(), surface->GetNodeAt(2, 1)->Point()};
    // The far corners use the grid's own last indices, since the surface read back need not have
    // the original's 3 x 2 nodes.
    const CPoint3d got[] = {surf->GetNodeAt(0, 0)->Point(), surf->GetNodeAt(surf->m_np - 1, 0)->Point(),
                            surf->GetNodeAt(0, surf->m_nl - 1)->Point(),
                            surf->GetNodeAt(surf->m_np - 1, surf->m_nl - 1)->Point()};
    for (int i = 0; i < 4; ++i) EXPECT_LT(got[i].DistanceTo(corners[i]), 1e-4) << i;
}

TEST(Iges, SolidFacesExportAsSurfaceEntities)
{
    MessageCapture sink;
    CVexoDoc doc;
    doc.OnNewDocument();
    auto* solid = new CSolid();
    // Three faces of 2 x 2, 3 x 2 and 2 x 4 nodes.
    const int grids[][2] = {{2, 2}, {3, 2}, {2, 4}};
    for (const auto& g : grids) {
        auto* face = new CSurface();
        ASSERT_EQ(face->Create(g[0], g[1]), 0);
        for (int j = 0; j < g[1]; ++j)
            for (int i = 0; i < g[0]; ++i) face->GetNodeAt(i, j)->SetPoint(CPoint3d(5.0 * i, 5.0 * j, 1.0 * i));
        ASSERT_EQ(face->Rebuild(1), 0);
        ASSERT_EQ(solid->AddSurface(face, 0), 0);
    }
    ASSERT_EQ(doc.AddFigure(solid, 0), 0);
    CIges iges;
    std::string text;
    ASSERT_EQ(iges.WriteText(&doc, text), 0);
    // Counts one record per entity: the first Directory record has the status 00000001 in columns
    // 65-72, where the second has the label's number.
    std::vector<std::string> headers;
    for (const std::string& l : Lines(text))
        if (l.size() == 80 && l[72] == 'D' && l.substr(0, 8) == "     128" && l.substr(64, 8) == "00000001")
            headers.push_back(l);
    EXPECT_EQ(headers.size(), 3u);
    // K1 = 2 n_s - 1 and K2 = 2 n_t - 1 of each face, in the face list's order.
    const char* starts[] = {"128,3,3,3,3,0,0,1,0,0,", "128,5,3,3,3,0,0,1,0,0,", "128,3,7,3,3,0,0,1,0,0,"};
    size_t at = 0;
    for (const char* start : starts) {
        // Each search starts where the last one matched, so the entities must come in the order of
        // the faces. After a failure the position is npos, and the remaining searches fail as
        // well.
        at = text.find(start, at);
        EXPECT_NE(at, std::string::npos) << start;
    }
}

TEST(Iges, EntityThatCannotBeWrittenWholeFailsTheExport)
{
    MessageCapture sink;
    TestFolder folder("vexo_iges");
    CVexoDoc doc;
    doc.OnNewDocument();
    // A spline that can be written comes first, so the export fails even with one good entity
    // already at hand.
    AddSpline(doc, {{0, 0, 0}, {10, 5, 0}, {20, 0, 3}});
    // A spline of one node has no B-spline form.
    auto* single = new CCubSpline();
    ASSERT_EQ(single->InitPoints(1), 0);
    ASSERT_EQ(doc.AddFigure(single, 0), 0);
    const std::string path = folder.File("out.igs");
    // The failed export must leave this earlier content of the target as it was.
    std::ofstream(path) << "previous";
    EXPECT_EQ(ExportExchangeFile(&doc, path.c_str()), ExchangeResult::Failed);
    EXPECT_TRUE(sink.Saw("could not be written whole"));
    std::ifstream in(path);
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "previous");
}

// Entities read faithfully: circular arcs, transformations, composites,
// degree-1 curves, and entities that cannot be read counted in one report
// rather than read as something else or dropped without a word.
TEST(Iges, ArcsTransformsCompositesAndMismatchedTypes)
{
    MessageCapture sink;
    sink.answer = IDOK;
    struct Case {
        // The arc's parameters are z = 1, centre (2, 0), start (3, 0) and end (2, 1), so its
        // radius is 1; its transform 3 is the Directory pointer of the 124 after it. The composite
        // lists pointer 1, itself, three times: it must end without a figure and without a report.
        const char* what;
        std::vector<Entity> entities;
        size_t figures;
        const char* report;  // null: no report
    } cases[] = {
        // A quarter of the unit circle about (2, 0) at z = 1, then moved
        // by (0, 0, 4) and turned a quarter about z.
        {"an arc under a transformation",
         {{100, "100,1.,2.,0.,3.,0.,2.,1.;", 3}, {124, "124,0.,-1.,0.,0.,1.,0.,0.,0.,0.,0.,1.,4.;"}},
         1,
         nullptr},
        {"a degree-1 B-spline", {{126, "126,2,1,0,0,1,0,0.,0.,1.,2.,2.,1.,1.,1.,0.,0.,0.,3.,0.,0.,3.,4.,0.,0.,2.;"}}, 1, nullptr},
        {"a 110 in the directory with 126 data",
         {{110, "126,1,1,0,0,1,0,0.,0.,1.,1.,1.,1.,0.,0.,0.,1.,1.,1.,0.,1.;"}},
         0,
         "тип 110 в каталоге не совпадает с данными (126): 1"},
        {"a 126 whose knots decrease",
         {{126, "126,1,1,0,0,1,0,0.,1.,0.,1.,1.,1.,0.,0.,0.,1.,1.,1.,0.,1.;"}},
         0,
         "кривая с неверными данными: 1"},
        {"a composite naming itself", {{102, "102,3,1,1,1;"}}, 0, nullptr},
    };
    for (const Case& c : cases) {
        CVexoDoc doc;
        doc.OnNewDocument();
        sink.texts.clear();
        std::vector<Entity> entities = c.entities;
        const ReadResult r = Read(doc, MakeFile(entities));
        // A mismatched type or decreasing knots cost that entity alone, so the read as a whole
        // still succeeds.
        EXPECT_EQ(r.result, 0) << c.what;
        EXPECT_EQ(r.figures.size(), c.figures) << c.what;
        const bool reported = sink.Saw("Из файла IGES не всё прочитано");
        EXPECT_EQ(reported, c.report != nullptr) << c.what;
        if (c.report) {
            EXPECT_TRUE(sink.Saw(c.report)) << c.what << ": " << sink.texts.back();
        }
        // The geometry is checked where one figure was expected and one came; this also keeps
        // figures[0] from being read when the list is empty.
        if (c.figures != 1 || r.figures.size() != 1) continue;
        if (auto* arc = dynamic_cast<CCubSpline*>(r.figures[0])) {
            // (x, y, z) -> (-y, x, z + 4): about (0, 2, 5) from (0, 3, 5)
            // to (-1, 2, 5), on the circle between the nodes too.
            EXPECT_LT(arc->Nodes()[0].Point().DistanceTo(CPoint3d(0, 3, 5)), 1e-12) << c.what;
            EXPECT_LT(arc->Nodes()[arc->NodeCount() - 1].Point().DistanceTo(CPoint3d(-1, 2, 5)), 1e-12) << c.what;
            for (int i = 0; i + 1 < arc->NodeCount(); ++i) {
                CPoint3d p;
                ASSERT_EQ(arc->EvaluateAt(i + 0.5, p), 0);
                // Halfway between two nodes the curve may leave the unit radius by 1e-7, while the
                // two end nodes are held to 1e-12.
                EXPECT_NEAR(p.DistanceTo(CPoint3d(0, 2, 5)), 1.0, 1e-7) << c.what;
                EXPECT_NEAR(p.z, 5.0, 1e-12) << c.what;
            }
        } else if (auto* line = dynamic_cast<CLineFig*>(r.figures[0])) {
            // Degree 1: a polyline through the control points, exactly.
            ASSERT_EQ(line->np(), 3) << c.what;
            EXPECT_EQ(*line->GetPoint(0), CPoint3d(0, 0, 0));
            EXPECT_EQ(*line->GetPoint(1), CPoint3d(3, 0, 0));
            EXPECT_EQ(*line->GetPoint(2), CPoint3d(3, 4, 0));
        } else {
            ADD_FAILURE() << c.what;
        }
    }
}

// Trimmed surfaces made by hand: a flat 10 x 10 patch (parameters 0..1)
// with a square hole, and a plane cut to a square; then boundaries that
// are no curves, never end, enclose nothing or are missing, and a count of
// holes the entity does not hold. A boundary that cannot be laid on its
// surface leaves it whole, and says so.
TEST(Iges, TrimmedSurfacesAndHostileBoundaries)
{
    // Degree 1 both ways with four control points at the corners of the square, so parameter (u,
    // v) lies at (10u, 10v, 0).
    const std::string patch =
        "128,1,1,1,1,0,0,1,0,0,0.,0.,1.,1.,0.,0.,1.,1.,1.,1.,1.,1.,0.,0.,0.,10.,0.,0.,0.,10.,0.,10.,10.,0.,0.,1.,0.,1.;";
    // A closed degree-1 loop in the patch's parameters, from 0.4 to 0.6 both ways. That is 2 x 2
    // on the surface, so the area left is 100 - 4 = 96.
    const std::string hole =
        "126,4,1,0,0,1,0,0,0,1,2,3,4,4,1,1,1,1,1,0.4,0.4,0,0.6,0.4,0,0.6,0.6,0,0.4,0.6,0,0.4,0.4,0,0,4,0,0,1;";
    // A closed loop in model space, x from 2 to 12 and y from 3 to 13 at z = 5, the height of the
    // plane below: area 100.
    const std::string square =
        "126,4,1,0,0,1,0,0,0,1,2,3,4,4,1,1,1,1,1,2.,3.,5.,12.,3.,5.,12.,13.,5.,2.,13.,5.,2.,3.,5.,0,4,0,0,1;";
    // Five equal points: a loop that closes but encloses no area.
    const std::string dot =
        "126,4,1,0,0,1,0,0,0,1,2,3,4,4,1,1,1,1,1,0.5,0.5,0,0.5,0.5,0,0.5,0.5,0,0.5,0.5,0,0.5,0.5,0,0,4,0,0,1;";
    const std::string plane = "108,0.,0.,1.,5.,0,0.,0.,0.,0.;";
    const char* const wholeSaid = "обрезка поверхности (поверхность прочитана без обрезки): 1";
    // A 142 gives the surface, then the boundary in parameter space, then in model space, with 0
    // for one not given. A 144 gives the surface, whether it has an outer boundary of its own, the
    // number of holes, then the pointers to the outer boundary and the holes. So 144,1,0,1,0,5 is
    // surface 1 with its natural outline and one hole, the 142 at pointer 5.
    struct Case {
        const char* what;
        std::vector<Entity> entities;
        int result;
        size_t surfaces;
        double area;
        const char* said;  // null: nothing said
    } cases[] = {
        {"a patch with a square hole", {{128, patch}, {126, hole}, {142, "142,1,1,3,0,1;"}, {144, "144,1,0,1,0,5;"}}, 0, 1,
         96, nullptr},
        {"a plane cut to a square in model space",
         {{108, plane}, {126, square}, {142, "142,1,1,0,3,2;"}, {144, "144,1,1,0,5;"}}, 0, 1, 100, nullptr},
        {"a boundary that is no curve", {{128, patch}, {126, hole}, {142, "142,1,1,1,3,1;"}, {144, "144,1,0,1,0,5;"}}, 0,
         1, 100, wholeSaid},
        {"a boundary made of itself", {{128, patch}, {102, "102,1,3;"}, {142, "142,1,1,3,0,1;"}, {144, "144,1,0,1,0,5;"}},
         0, 1, 100, wholeSaid},
        {"a boundary around nothing", {{128, patch}, {126, dot}, {142, "142,1,1,3,0,1;"}, {144, "144,1,0,1,0,5;"}}, 0, 1,
         100, wholeSaid},
        {"a plane without its outer boundary",
         {{108, plane}, {126, square}, {142, "142,1,1,0,3,2;"}, {144, "144,1,0,1,0,5;"}}, 0, 0, 0,
         "плоскость без внешней границы: 1"},
        {"a billion holes claimed", {{128, patch}, {126, hole}, {142, "142,1,1,3,0,1;"}, {144, "144,1,0,1000000000,0,5;"}},
         1, 0, 0, "Мало лексемм"},
    };
    for (const Case& c : cases) {
        MessageCapture sink;
        sink.answer = IDOK;
        CVexoDoc doc;
        doc.OnNewDocument();
        const ReadResult r = Read(doc, MakeFile(c.entities));
        EXPECT_EQ(r.result, c.result) << c.what;
        std::vector<CFreeSurface*> surfaces;
        for (CFigure* f : r.figures)
            if (auto* s = dynamic_cast<CFreeSurface*>(f)) surfaces.push_back(s);
        // The boundary curves belong to the trims and must not appear in the document as figures
        // of their own.
        EXPECT_EQ(surfaces.size(), r.figures.size()) << c.what << ": only surfaces";
        ASSERT_EQ(surfaces.size(), c.surfaces) << c.what;
        if (!surfaces.empty()) {
            // One percent is tight enough to tell the results apart: 96 allows 0.96 either way, so
            // a patch left whole at 100 fails, and so does a cut one where the whole is expected.
            EXPECT_NEAR(surfaces[0]->GetArea(), c.area, 0.01 * c.area) << c.what;
        }
        if (c.said) {
            EXPECT_TRUE(sink.Saw(c.said)) << c.what << ": " << (sink.texts.empty() ? "" : sink.texts.back());
        } else {
            // The one message is the entry count that the reader asks about.
            EXPECT_EQ(sink.texts.size(), 1u) << c.what << ": " << (sink.texts.empty() ? "" : sink.texts.back());
        }
    }
}

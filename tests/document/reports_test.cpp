// The measurement results and the document's reports as the commands show
// them: exact texts, line by line.
#include "doc_fixture.h"

#include "curves/figures/linefig.h"
#include "document/reports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Turns a CString into a std::string, so that results compare by content, print readably when a
// test fails and join with kHeader by +.
std::string S(const CString& s) { return s.GetString(); }

// Opening line of the volume, selection, figure and scene reports below. The "\r\n" endings are
// part of the exact text that is compared.
const std::string kHeader = "======== Отчет =======\r\n";

}  // namespace

TEST(MeasureTexts, DistancePointToLine)
{
    // The distance is to the endless line, not to a segment: (-70, 0, 3.5) lies 70 behind the
    // line's point and still gives 3.500. A zero direction leaves nothing to project on, so (3, 4,
    // 0) gives the root of 9 + 16.
    const struct {
        CPoint3d point, linePoint, dir;
        const char* want;
    } cases[] = {
        {{0, 10, 0}, {0, 0, 0}, {1, 0, 0}, "Дистанция=   10.000."},
        {{50, 0, 0}, {0, 0, 0}, {1, 0, 0}, "Дистанция=    0.000."},     // on the line
        {{-70, 0, 3.5}, {0, 0, 0}, {1, 0, 0}, "Дистанция=    3.500."},  // behind the line's point
        {{3, 4, 0}, {0, 0, 0}, {0, 0, 0}, "Дистанция=    5.000."},      // no direction: to the point
        {{1, 1, 1}, {0, 0, 0}, {0, 0, 1}, "Дистанция=    1.414."},
    };
    // The cases share one source line, so the streamed text is what tells which row failed.
    for (const auto& c : cases) EXPECT_EQ(S(DistancePointLineText(c.point, c.linePoint, c.dir)), c.want) << c.want;
}

TEST(MeasureTexts, DistancePointToPlaneUsesTheCoefficientsAsGiven)
{
    // The expected value is |a*x + b*y + c*z + d|, not divided by the length of the normal. (9, 9,
    // 3) against 2z = 0 gives 6.000 although the plane is 3 away, so a true distance needs a unit
    // normal.
    const struct {
        CPoint3d point;
        CPlane plane;
        const char* want;
    } cases[] = {
        {{0, 0, 7}, {0, 0, 1, -5}, "Distance=   2.000"},
        {{0, 0, 0}, {0, 0, 1, 5}, "Distance=   5.000"},      // below the plane: still positive
        {{9, 9, 3}, {0, 0, 2, 0}, "Distance=   6.000"},      // not normalised
        {{1, 2, 3}, {1, 0, 0, -1}, "Distance=   0.000"},
    };
    for (const auto& c : cases) EXPECT_EQ(S(DistancePointPlaneText(c.point, c.plane)), c.want) << c.want;
}

TEST(MeasureTexts, AngleBetweenLineAndPlane)
{
    // 12.5 degrees must print as 12 degrees, 30 minutes, 0 seconds. The direction comes from cos
    // and sin, so a value a hair under the angle must not turn into 12 29 59.
    const double r = 12.5 * M_PI / 180;
    // The angle lies between 0 and 90: reversing the direction changes nothing, the plane's last
    // coefficient plays no part, and lengths cancel, so (1, 0, 1) against the normal (0, 0, 3) is
    // 45. A normal as short as 0.0002 counts as no plane.
    const struct {
        CPoint3d dir;
        CPlane plane;
        int result;
        const char* want;
    } cases[] = {
        {{1, 0, 0}, {0, 0, 1, 0}, 0, "    0     0     0"},   // parallel
        {{0, 0, 5}, {0, 0, 1, 9}, 0, "   90     0     0"},   // along the normal
        {{0, 0, -1}, {0, 0, 1, 0}, 0, "   90     0     0"},  // the other way round
        {{1, 0, 1}, {0, 0, 3, 0}, 0, "   45     0     0"},
        {{std::cos(r), 0, std::sin(r)}, {0, 0, 1, 0}, 0, "   12    30     0"},
        {{0, 0, 0}, {0, 0, 1, 0}, 1, "Bad line !!"},
        {{1, 0, 0}, {0, 0, 0.0002, 1}, 1, "Bad  plat !!"},
        {{0, 0, 0}, {0, 0, 0, 1}, 1, "Bad  plat !!"},  // the plane is tested first
    };
    for (const auto& c : cases) {
        CString text;
        // The text is an output argument that carries either the angle or the error message, so it
        // is checked for both return codes.
        EXPECT_EQ(AngleLinePlaneText(c.dir, c.plane, text), c.result) << c.want;
        EXPECT_EQ(S(text), c.want);
    }
}

TEST(MeasureTexts, AngleBetweenPlanesIsSigned)
{
    // Here the normals are compared with their sense, so opposite normals give 180, where the line
    // and plane angle above would fold back. Normals (1, 0, 0) and (1, 1, 0) have the cosine
    // 1/1.414, which is 45 degrees whatever their lengths.
    const struct {
        CPlane a, b;
        int result;
        const char* want;
    } cases[] = {
        {{0, 0, 1, 0}, {0, 0, 1, 7}, 0, "    0     0     0"},
        {{0, 0, 1, 0}, {0, 0, -1, 0}, 0, "  180     0     0"},
        {{0, 0, 2, 0}, {0, 3, 0, 0}, 0, "   90     0     0"},
        {{1, 0, 0, 0}, {1, 1, 0, 0}, 0, "   45     0     0"},
        {{0, 0, 0, 1}, {0, 0, 1, 0}, 1, "Bad 1-st plat !!"},
        {{0, 0, 1, 0}, {0, 0.0001, 0, 0}, 1, "Bad 2-d plat !!"},
    };
    for (const auto& c : cases) {
        CString text;
        EXPECT_EQ(AnglePlanesText(c.a, c.b, text), c.result) << c.want;
        EXPECT_EQ(S(text), c.want);
    }
}

TEST(VolumeReport, CubeOfAMetreAndNoSolids)
{
    // Volume and area are in cubic and square millimetres: 1e9 is 1000 dm3 and 6e6 is 6 m2. No
    // density is given, so the weight of 7800 kg relies on a default of 7.8 kg per dm3.
    const SolidMeasures cube{1e9, 6e6};
    EXPECT_EQ(S(VolumeReportText(&cube, 1)), kHeader +
                                                 "Площадь поверхности суммарная=    6.00 m2   600.00 dm2\r\n"
                                                 "Вес суммарный= 7800.00 kg \r\n"
                                                 "Объем суммарный= 1000.00 dm3     1.00 m3\r\n");
    // Two solids add up, each with its own density.
    const SolidMeasures two[] = {{1e9, 6e6, 7.8}, {2e6, 1e4, 1.0}};
    // Area 6e6 + 1e4 is 6.01 m2. Weight is summed per solid, 1000 * 7.8 + 2 * 1.0 = 7802 kg. The
    // volume of 1002 dm3 is 1.002 m3, which two decimals show as 1.00.
    EXPECT_EQ(S(VolumeReportText(two, 2)), kHeader +
                                               "Площадь поверхности суммарная=    6.01 m2   601.00 dm2\r\n"
                                               "Вес суммарный= 7802.00 kg \r\n"
                                               "Объем суммарный= 1002.00 dm3     1.00 m3\r\n");
    const std::string zeros = kHeader +
                              "Площадь поверхности суммарная=    0.00 m2     0.00 dm2\r\n"
                              "Вес суммарный=    0.00 kg \r\n"
                              "Объем суммарный=    0.00 dm3     0.00 m3\r\n";
    // A null array is accepted when the count is 0.
    EXPECT_EQ(S(VolumeReportText(nullptr, 0)), zeros);
    CVexoDoc doc;
    // A line has no volume or surface, so a document holding one reports the same zeros as an
    // empty array.
    doc.AddFigure(new CLineFig(CPoint3d(0, 0, 0), CPoint3d(1000, 0, 0)), 1);
    EXPECT_EQ(S(DocumentVolumeReport(&doc)), zeros);
}

class Reports : public doctest::DocTest {
protected:
    void SetUp() override
    {
        doctest::DocTest::SetUp();
        // A new document already holds three default lights, which the scene count and the text
        // export have to reckon with.
        ASSERT_TRUE(doc.OnNewDocument());
    }
    CLineFig* AddLine(const CPoint3d& a, const CPoint3d& b)
    {
        auto* line = new CLineFig(a, b);
        // The check is EXPECT because gtest's ASSERT macros return without a value and so cannot
        // stand in a function that returns a pointer.
        EXPECT_EQ(doc.AddFigure(line, 1), 0);
        return line;
    }
    CVexoDoc doc;
};

TEST_F(Reports, SelectionTotalsLengthInMetres)
{
    // The lengths are 1000, 2010 - 10 = 2000 and 505 - 5 = 500, together 3500 mm or 3.5 m.
    // Counting the unselected line as well would give 10.5.
    CLineFig* lines[] = {AddLine({0, 0, 0}, {1000, 0, 0}), AddLine({0, 10, 0}, {0, 2010, 0}),
                         AddLine({0, 0, 5}, {0, 0, 505})};
    AddLine({0, 0, 0}, {7000, 0, 0});  // not selected
    for (CLineFig* l : lines) doc.m_Selection.AddFigure(l);
    EXPECT_EQ(S(SelectionInfoText(&doc)), kHeader +
                                               " Число выбранных объектов= 3\r\n"
                                               "Суммарная длина  =   3.5м\r\n"
                                               " Суммарная площадь м.кв.=   0.0м\r\n");
}

TEST_F(Reports, FigureInfoStartsWithTheHeaderThenTheFiguresOwnLines)
{
    CLineFig* line = AddLine({0, 0, 0}, {10, 0, 0});
    line->m_Name = "Line 1";
    const std::string text = S(FigureInfoText(line));
    const std::string start = kHeader + "  Информация на указанный объект\r\n";
    EXPECT_EQ(text.substr(0, start.size()), start);
    // The leading line break makes sure the name stands on a line of its own. The text after the
    // header is searched rather than compared whole, so further lines may be added to it.
    EXPECT_NE(text.find("\r\nИмя=Line 1\r\n"), std::string::npos);
    EXPECT_NE(text.find("ID=" + std::to_string(line->m_ID) + "\r\n"), std::string::npos);
}

TEST_F(Reports, SceneReportCountsKindsAndMeasuresTheVisibleScene)
{
    doc.m_ShowLocalCS = 0;
    // The date is set by hand so that the report does not depend on the day the test runs.
    doc.m_CreateDay = 14;
    doc.m_CreateMonth = 12;
    doc.m_CreateYear = 2026;
    AddLine({0, 0, 0}, {1000, 0, 0});
    AddLine({0, 0, 0}, {0, 300, 0});
    // The hidden line still counts among the 6 objects and the 3 polylines, but adds nothing to
    // the length, 1000 + 300 = 1.3 m, and nothing to the extents, which list no Z.
    CLineFig* hidden = AddLine({0, 0, 0}, {0, 0, 9000});
    hidden->Hide();
    EXPECT_EQ(S(SceneReportText(&doc)), kHeader +
                                             "\tВсего Объектов 6 \r\n\r\n"  // with the three default lights
                                             "Date of create 14.12.2026\r\n"
                                             "В том числе :\r\n"
                                             "3- Ломаных.\r\n"
                                             "Габариты сцены вдоль X= 1000.00\r\n"
                                             "Габариты сцены вдоль Y= 300.00\r\n"
                                             "Длина видимых линии=   1.3 m\r\n"
                                             "Общее число видимых полигонов=0\r\n");
}

namespace {

std::string FileText(const std::string& path)
{
    // Reads the raw bytes without converting them, so that the encoding and line ends on disk can
    // be compared.
    const doctest::Bytes bytes = doctest::ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// Each visible figure describes itself; names go to disk in Windows-1251.
TEST_F(Reports, FigureTextExportOfTheVisibleFigures)
{
    for (int i = doc.GetNumFigure(0) - 1; i >= 0; --i) doc.Get_Figure_by_index(i)->Hide();  // the default lights
    CLineFig* shown = AddLine({0, 0, 0}, {10, 0, 0});
    shown->m_Name = "Ось";
    AddLine({0, 0, 0}, {0, 10, 0})->Hide();
    const std::string path = PathOf("figures.txt");
    ASSERT_EQ(ExportFigureText(&doc, path.c_str()), 0);
    const std::string text = FileText(path);
    const std::string start = "Figure\nID=" + std::to_string(shown->m_ID) + "\nname=\xCE\xF1\xFC\n";
    EXPECT_EQ(text.substr(0, start.size()), start);
    // The search starts at 1 to step over the "Figure" at position 0; another hit would mean a
    // second record.
    EXPECT_EQ(text.find("Figure", 1), std::string::npos);  // the hidden line is left out
    EXPECT_TRUE(sink.texts.empty());
}

TEST_F(Reports, SurfaceExportWithoutSurfacesIsEmptyAndUnwritableFilesAreReported)
{
    AddLine({0, 0, 0}, {10, 0, 0});
    const std::string path = PathOf("surfaces.dat");
    // Having nothing to export is a success: the file is still created, with no content.
    ASSERT_EQ(ExportTesmarDat(&doc, path.c_str()), 0);
    EXPECT_EQ(FileText(path), "");
    EXPECT_TRUE(sink.texts.empty());

    // The parent folder does not exist, so opening fails. Both exporters return 1 and add a
    // message of their own, and comparing the whole list also fixes the order and shows there were
    // no others.
    const std::string nowhere = PathOf("no/such/folder/x.txt");
    EXPECT_EQ(ExportFigureText(&doc, nowhere.c_str()), 1);
    EXPECT_EQ(ExportTesmarDat(&doc, nowhere.c_str()), 1);
    EXPECT_EQ(sink.texts, (std::vector<std::string>{"Problem to open file !", "Problem in open file !"}));
}

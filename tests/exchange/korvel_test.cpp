// The Korvel CAD system's model text: polylines, and solids and B-spline
// surfaces carried as cells.
#include "curves/figures/linefig.h"
#include "document/layer.h"
#include "document/vexodoc.h"
#include "exchange/korvel.h"
#include "solids/solid.h"
#include "support/message_capture.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// One cell of a FACE block: the normal, then per vertex position and s, t.
std::string FaceCell(double x)
{
    // The corners run counter-clockwise seen from +z, matching the one normal 0 0 1 that serves
    // all four. FaceCell(1) covers x 1..2, y 0..1, so cells for successive x values share an edge.
    return "0 0 1\n" + std::to_string(x) + " 0 0\n0 0\n" + std::to_string(x + 1) + " 0 0\n1 0\n" +
           std::to_string(x + 1) + " 1 0\n1 1\n" + std::to_string(x) + " 1 0\n0 1\n";
}

// One cell of a FACES block: per vertex position, normal and s, t.
std::string FacesCell(double x)
{
    std::string s;
    const double corners[4][2] = {{x, 0}, {x + 1, 0}, {x + 1, 1}, {x, 1}};
    // s is the corner's x less the cell's own x, so the texture runs 0..1 over each cell wherever
    // it stands: for x = 3 the second corner is at 4 and its s is 1.
    for (const auto& c : corners)
        s += std::to_string(c[0]) + " " + std::to_string(c[1]) + " 0\n0 0 1\n" + std::to_string(c[0] - x) + " " +
             std::to_string(c[1]) + "\n";
    return s;
}

// Members are built in the order declared and destroyed in reverse, so the message capture exists
// before the document and outlives it.
class Korvel : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(doc.OnNewDocument()); }
    int Read(const std::string& text, int* line)
    {
        const std::string path = folder.File("model.txt");
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the import opens the file.
        std::ofstream(path, std::ios::binary) << text;
        return ImportKorvelText(path.c_str(), &doc, line);
    }
    MessageCapture sink;
    TestFolder folder{"vexo_korvel"};
    CVexoDoc doc;
};

TEST_F(Korvel, RecordsAndFailures)
{
    struct Case {
        const char* what;
        std::string text;
        // A result of 0 does not mean silence: the solid with the lying count is reported, yet the
        // polyline after its End is still read. A surface that breaks off gives 1.
        int result;
        // Compared only when the result is not 0. The expected numbers fit a count of lines read
        // between records, not inside them: "last" is the sixth line of its text but is expected
        // as 3, after "garbage" and POLYLINE.
        int line;
        // Null leaves the messages unchecked.
        const char* message;
        // Figures read before a failure stay in the document, hence 1 polyline beside a result of
        // 1.
        int polylines;
        int solids;
    } cases[] = {
        {"three-point polyline", "POLYLINE\n3\n0 0 0\n10 0 0\n10 10 0\n", 0, 1, nullptr, 1, 0},
        {"end of file inside the points", "POLYLINE\n2\n0 0 0\n", 1, 1, "Неожидаемый конец файла", 0, 0},
        {"no line end on the last line", "garbage\nPOLYLINE\n2\n5 5 5\n6 6 6\nlast", 1, 3, "Не правильный формат данных", 1, 0},
        {"keywords in lower case", "polyline\n2\n0 0 0\n1 1 1\n", 0, 4, nullptr, 0, 0},
        {"a polyline without a count", "POLYLINE\n\n", 1, 1, "Мало лексемм", 0, 0},
        {"solid with cells", "SOLID\nbox 3\nMaterial\nFACE 2\n" + FaceCell(0) + FaceCell(1) + "End\n", 0, 1, nullptr, 0, 1},
        {"a solid's lying count is skipped", "SOLID\nbox 3\nMaterial\nFACES 2000000000\n0 0 0\nEnd\nPOLYLINE\n2\n0 0 0\n1 0 0\n",
         0, 3, "Неожидаемый конец файла", 1, 0},
        {"surface without FACES", "BSPLINE_SURFACE\ns 7\nMaterial\nCELLS 1\n", 1, 1, "У поверхности нет граней!", 0, 0},
        {"surface cut short", "BSPLINE_SURFACE\ns 7\nMaterial\nFACES 1\n0 0 0\n", 1, 1, "Неожидаемый конец файла", 0, 0},
    };
    for (const Case& c : cases) {
        // A fresh document for each case lets the counts below start from nothing.
        CVexoDoc d;
        ASSERT_TRUE(d.OnNewDocument());
        // Several cases expect the same text, so a message left from an earlier one would satisfy
        // the check.
        sink.texts.clear();
        const std::string path = folder.File("case.txt");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
        // No line has this number, so a failed import that leaves it unset is caught.
        int line = -1;
        EXPECT_EQ(ImportKorvelText(path.c_str(), &d, &line), c.result) << c.what;
        if (c.result) {
            EXPECT_EQ(line, c.line) << c.what;
        }
        if (c.message) {
            EXPECT_TRUE(sink.Saw(c.message)) << c.what;
        }
        EXPECT_EQ(d.CountPolylines(), c.polylines) << c.what;
        EXPECT_EQ(d.CountSolids(), c.solids) << c.what;
    }
}

TEST_F(Korvel, SolidOnNamedLayerWithDefaultMaterial)
{
    int line = 0;
    ASSERT_EQ(Read("SOLID\nbox 3\nMaterial\nFACE 2\n" + FaceCell(0) + FaceCell(1) + "End\n", &line), 0);
    ASSERT_EQ(doc.CountSolids(), 1);
    auto* solid = dynamic_cast<CSolid*>(doc.GetLastFigure());
    ASSERT_NE(solid, nullptr);
    DWORD number = 0;
    // The 3 after the solid's name is looked up as a layer name; the number found need not be 3.
    ASSERT_EQ(doc.FindLayer("3", number), 0);
    EXPECT_EQ(solid->m_Layer, number);
    ASSERT_EQ(solid->m_CellFace.GetCellCount(), 2);
    const CQuadCell* cell = solid->m_CellFace.GetCell(1);
    // V2 is the third corner of FaceCell(1), at x + 1 = 2, y = 1, with s, t of 1 1.
    EXPECT_DOUBLE_EQ(cell->V2.P.x, 2.0);
    EXPECT_DOUBLE_EQ(cell->V2.P.y, 1.0);
    EXPECT_DOUBLE_EQ(cell->V2.D.z, 1.0);
    EXPECT_DOUBLE_EQ(cell->V2.s, 1.0);
    EXPECT_EQ(solid->m_CellFace.m_MaterialID, 0u) << "the default material";
}

TEST_F(Korvel, SurfaceMakesItsNumberedLayer)
{
    int line = 0;
    std::string cells;
    for (int i = 0; i < 4; ++i) cells += FacesCell(i);
    // The text stops after the last cell: unlike the solid's, this record is read without an End
    // line.
    ASSERT_EQ(Read("BSPLINE_SURFACE\ns 7\nMaterial\nFACES 4\n" + cells, &line), 0);
    ASSERT_EQ(doc.CountSolids(), 1);
    auto* solid = dynamic_cast<CSolid*>(doc.GetLastFigure());
    ASSERT_NE(solid, nullptr);
    // Here the 7 is the layer's number itself, not a name to look up.
    EXPECT_EQ(solid->m_Layer, 7u);
    CLayer* layer = doc.Get_Layer_by_ID(7);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->m_Name, "7 Слой");
    EXPECT_EQ(solid->m_CellFace.GetCellCount(), 4);
    EXPECT_GE(doc.m_NextLayerNumber, 8u);
    // A layer made afterwards does not take the number 7 again.
    CLayer* next = doc.AddLayerByName("next");
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next->m_Number, 7u);
}

}  // namespace

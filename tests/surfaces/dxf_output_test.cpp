// DXF text of surface edges and trim lines, byte for byte against files
// typed by hand from the entity layout (group codes with their exact leading
// blanks, "%10.5f" coordinates, "%d" layers, "%4.2f" widths).
#include "dxf_samples.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

namespace {

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Fixture(const char* name)
{
    const std::string text = ReadWhole(std::string(VEXO_SOURCE_DIR) + "/tests/surfaces/fixtures/" + name);
    EXPECT_FALSE(text.empty()) << name;
    return text;
}

}  // namespace

// Two bent edges as three-vertex polylines, then the two straight ones as
// single lines, in the order the edges are built, all on the given layer.
TEST(DxfOutput, SurfaceEdgesMatchTheHandWrittenFile)
{
    CSurface sheet;
    ASSERT_EQ(MakeBentSheet(sheet), 0);
    TestFolder folder("dxfout");
    const std::string path = folder.File("edges.dxf");
    {
        CStdioFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        ASSERT_EQ(sheet.WriteEdgesDXF(&file, 2), 0);
        file.Close();
    }
    EXPECT_EQ(ReadWhole(path), Fixture("bent_sheet_edges.dxf"));
}

// A polyline trim line loses its collinear point and keeps its lifted corner;
// the line type and the width (as (w + 1) / 2) go into the header. The text
// and the file writer give the same bytes.
TEST(DxfOutput, TrimLineMatchesTheHandWrittenFile)
{
    CTrimLine bracket;
    ASSERT_EQ(MakeBracketTrim(bracket), 0);
    const std::string expected = Fixture("bracket_trim.dxf");

    std::string text;
    ASSERT_EQ(bracket.WriteDXF(text, 5, "DASHED", 2.0), 0);
    EXPECT_EQ(text, expected);

    TestFolder folder("dxfout");
    const std::string path = folder.File("trim.dxf");
    {
        CStdioFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        ASSERT_EQ(bracket.WriteDXF(&file, 5, "DASHED", 2.0), 0);
        file.Close();
    }
    EXPECT_EQ(ReadWhole(path), expected);
}

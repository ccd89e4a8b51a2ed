// The material preview: which cell a point of the view falls in, which
// material a cell shows (and so which one a click there chooses), the
// wheel's rows, and the picture itself read back from an offscreen context.
#include "document/part.h"
#include "document/vexodoc.h"
#include "materials/material.h"
#include "view3d/core/material_preview.h"
#include "view3d/core/offscreen_gl.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

namespace {

CMaterial* Coloured(float r, float g, float b, const char* name)
{
    auto* m = new CMaterial;
    m->m_Name = name;
    const float diffuse[3] = {r, g, b};
    for (int c = 0; c < 3; ++c) {
        m->m_Diffuse[c] = diffuse[c];
        m->m_Ambient[c] = diffuse[c] * 0.2f;
        m->m_Specular[c] = 0.0f;  // no highlight: the dome shows its colour
    }
    return m;
}

// A document with its own materials red, green, blue and grey, and two more
// in a part (those are never shown in the preview).
class PreviewDoc : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(doc.OnNewDocument());
        while (doc.GetNumMaterial(0) > 0) {
            CMaterial* m = doc.GetMaterialByIndex(0, 0);
            ASSERT_EQ(doc.RemoveMaterialAt(0), 0);
            delete m;
        }
        doc.AddMaterial(Coloured(1, 0, 0, "red"));
        doc.AddMaterial(Coloured(0, 1, 0, "green"));
        doc.AddMaterial(Coloured(0, 0, 1, "blue"));
        doc.AddMaterial(Coloured(0.5f, 0.5f, 0.5f, "grey"));
        ASSERT_EQ(doc.AddPart("part"), 0);
        CPart* part = doc.GetPartByIndex(0);
        ASSERT_NE(part, nullptr);
        part->m_Materials.Add(Coloured(1, 1, 0, "part yellow"));
        part->m_Materials.Add(Coloured(0, 1, 1, "part cyan"));
        ASSERT_EQ(doc.GetNumMaterial(1), 4);
        ASSERT_EQ(doc.GetNumMaterial(0), 6);
    }
    std::string NameOf(int cell)
    {
        CMaterial* m = preview.MaterialOfCell(&doc, cell);
        return m ? m->m_Name.GetString() : "";
    }
    CVexoDoc doc;
    CMaterialPreview preview;
};

TEST(MaterialPreviewCells, EveryPointOfTheViewFallsInTheCellDrawnThere)
{
    struct Case {
        int x, y, w, h, cell;
    } cases[] = {
        {0, 0, 260, 260, 0},     {130, 130, 260, 260, 4},  {86, 0, 260, 260, 0},  {87, 0, 260, 260, 1},
        // The last pixels stay in the last column and row: a whole-pixel
        // third (86) would put x 258..259 into a fourth column, that is into
        // the first cell of the next row.
        {259, 0, 260, 260, 2},   {0, 259, 260, 260, 6},    {259, 259, 260, 260, 8},
        // Wide views divide each axis on its own.
        {599, 10, 600, 90, 2},   {300, 89, 600, 90, 7},
        // Outside the client area the nearest cell answers.
        {-5, -5, 260, 260, 0},   {400, 400, 260, 260, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMaterialPreview::CellAt(c.x, c.y, c.w, c.h), c.cell) << c.x << "," << c.y << " in " << c.w << "x" << c.h;
    // The centre of each cell's dome is in that cell.
    for (int cell = 0; cell < CMaterialPreview::kCells; ++cell) {
        int x = 0, y = 0;
        CMaterialPreview::CellCentre(cell, 261, 259, x, y);
        EXPECT_EQ(CMaterialPreview::CellAt(x, y, 261, 259), cell);
    }
}

TEST_F(PreviewDoc, CellsShowOnlyTheDocumentsOwnMaterials)
{
    EXPECT_EQ(NameOf(0), "red");
    EXPECT_EQ(NameOf(3), "grey");
    // Global index 4 is a part's material: the cell is empty, and a click
    // there must not choose a material nobody sees.
    EXPECT_EQ(NameOf(4), "");
    EXPECT_EQ(NameOf(5), "");
    EXPECT_EQ(preview.MaterialOfCell(nullptr, 0), nullptr);
    EXPECT_EQ(preview.MaterialOfCell(&doc, 9), nullptr);
    preview.m_FirstRow = 1;
    EXPECT_EQ(NameOf(0), "grey");  // the top-left cell shows index 3
    EXPECT_EQ(NameOf(1), "");
}

TEST_F(PreviewDoc, WheelScrollsByRowsWithinTheMaterials)
{
    preview.Scroll(&doc, -120);
    EXPECT_EQ(preview.m_FirstRow, 1);
    // Four materials fill rows 0 and 1: no further.
    preview.Scroll(&doc, -120);
    EXPECT_EQ(preview.m_FirstRow, 1);
    preview.Scroll(&doc, 120);
    preview.Scroll(&doc, 120);
    EXPECT_EQ(preview.m_FirstRow, 0);
    preview.Scroll(nullptr, -120);
    EXPECT_EQ(preview.m_FirstRow, 0);
}

class PreviewPicture : public PreviewDoc {
protected:
    static constexpr int kSize = 240;
    void SetUp() override
    {
        std::string why;
        if (!COffscreenGL::IsAvailable(&why)) GTEST_SKIP() << "no offscreen OpenGL context: " << why;
        ASSERT_TRUE(gl.Create(kSize, kSize)) << gl.GetError();
        PreviewDoc::SetUp();
    }
    // The pixel at a view point (y down).
    std::array<int, 3> At(int x, int y)
    {
        BYTE px[4] = {0, 0, 0, 0};
        EXPECT_TRUE(gl.ReadPixel(x, kSize - 1 - y, px));
        return {px[0], px[1], px[2]};
    }
    std::array<int, 3> CentreOf(int cell)
    {
        int x = 0, y = 0;
        CMaterialPreview::CellCentre(cell, kSize, kSize, x, y);
        return At(x, y);
    }
    static bool IsGround(const std::array<int, 3>& p) { return p[0] < 30 && p[1] < 30 && p[2] < 30; }
    // Pixels of the grey dome of cell 3 right of its centre (the cell to
    // its right is empty; the cyan grid line does not count).
    int GreyHalfWidth()
    {
        int x = 0, y = 0;
        CMaterialPreview::CellCentre(3, kSize, kSize, x, y);
        int n = 0;
        for (;; ++n) {
            const auto p = At(x + n, y);
            if (p[0] < 30 || std::abs(p[0] - p[1]) > 12 || std::abs(p[1] - p[2]) > 12) break;
        }
        return n;
    }
    COffscreenGL gl;
};

TEST_F(PreviewPicture, EachCellShowsItsMaterialsColour)
{
    preview.Render(&doc, kSize, kSize);
    glFinish();
    const auto red = CentreOf(0), green = CentreOf(1), blue = CentreOf(2), grey = CentreOf(3);
    EXPECT_GT(red[0], 120);
    EXPECT_LT(red[1], 40);
    EXPECT_LT(red[2], 40);
    EXPECT_GT(green[1], 120);
    EXPECT_LT(green[0], 40);
    EXPECT_GT(blue[2], 120);
    EXPECT_LT(blue[1], 40);
    EXPECT_GT(grey[0], 50);
    EXPECT_NEAR(grey[0], grey[1], 3);
    EXPECT_NEAR(grey[1], grey[2], 3);
    // The cells past the document's own materials stay dark ground, the
    // part's materials included.
    for (int cell = 4; cell < CMaterialPreview::kCells; ++cell) EXPECT_TRUE(IsGround(CentreOf(cell))) << "cell " << cell;
}

TEST_F(PreviewPicture, ChosenDomeIsLargerAndCyanGridSeparatesTheCells)
{
    preview.m_Cell = 0;
    preview.Render(&doc, kSize, kSize);
    glFinish();
    const int other = GreyHalfWidth();
    preview.m_Cell = 3;
    preview.Render(&doc, kSize, kSize);
    glFinish();
    const int chosen = GreyHalfWidth();
    // Radius 0.95 against 1.14: 36.6 against 44.1 pixels seen from the eye.
    ASSERT_GT(other, 30);
    EXPECT_NEAR(static_cast<double>(chosen) / other, CMaterialPreview::kSelectedScale, 0.06);
    // Between the domes of cells 4 and 5 (empty) the grid line x = 1 runs
    // cyan at the view's two thirds.
    bool cyan = false;
    for (int x = 2 * kSize / 3 - 2; x <= 2 * kSize / 3 + 1; ++x) {
        const auto p = At(x, kSize / 2);
        cyan = cyan || (p[0] < 40 && p[1] > 200 && p[2] > 200);
    }
    EXPECT_TRUE(cyan);
}

TEST_F(PreviewPicture, ASeeThroughMaterialLetsTheGroundThrough)
{
    preview.Render(&doc, kSize, kSize);
    glFinish();
    const int opaque = CentreOf(0)[0];
    CMaterial* red = doc.GetMaterialByIndex(0, 0);
    red->m_Ambient[3] = red->m_Diffuse[3] = red->m_Emission[3] = red->m_Specular[3] = 0.3f;
    preview.Render(&doc, kSize, kSize);
    glFinish();
    const int seeThrough = CentreOf(0)[0];
    EXPECT_LT(seeThrough, opaque * 0.6);
    EXPECT_GT(seeThrough, 20);
}

TEST_F(PreviewPicture, WithoutADocumentOnlyTheGridIsDrawn)
{
    preview.Render(nullptr, kSize, kSize);
    glFinish();
    for (int cell = 0; cell < CMaterialPreview::kCells; ++cell) EXPECT_TRUE(IsGround(CentreOf(cell))) << "cell " << cell;
}

}  // namespace

// Cutting the cells of a surface's cell face along grid lines, trim points
// and straight trim stretches.
#include "surfaces/paramline.h"

#include "surface_test_util.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A flat grid with spacing 10 whose cell face holds one cell per grid
// cell, corners at the nodes, updated from the surface.
void GridWithCells(CSurface& surface, int np, int nl)
{
    MakeFlatGrid(surface, np, nl);
    surface.m_Face.Init(0);
    for (int j = 1; j < nl; ++j)
        for (int i = 1; i < np; ++i) {
            auto v = [&](double s, double t) {
                SSurfacePoint p;
                EXPECT_EQ(surface.EvaluateFull(s, t, p, 3), 0);
                return CQuadVertex(p.P, p.N, s, t);
            };
            CQuadCell cell;
            cell.SetVertices(v(i, j), v(i + 1, j), v(i + 1, j + 1), v(i, j + 1));
            cell.m_Tag = 7;
            cell.UpdateFromSurface(surface);
            ASSERT_EQ(surface.m_Face.AddCellCopy(&cell), 0);
        }
}

std::vector<std::pair<double, double>> Corners(const CQuadCell& cell)
{
    // Rounded: crossings come from line intersections.
    auto r = [](double v) { return std::round(v * 1e9) / 1e9; };
    std::vector<std::pair<double, double>> out;
    for (int k = 0; k < 4; ++k) out.emplace_back(r(cell.GetVertex(k).s), r(cell.GetVertex(k).t));
    return out;
}

using ST = std::vector<std::pair<double, double>>;

bool IsTriangle(const CQuadCell& cell) { return !(cell.m_Area2 > 0.0); }

double TotalArea(const CFace& face)
{
    double sum = 0.0;
    for (const CQuadCell& c : face.m_Cells) sum += c.Area();
    return sum;
}

}  // namespace

TEST(CellSplit, GridLineThroughAQuadGivesTwoQuads)
{
    CSurface surface;
    GridWithCells(surface, 2, 2);
    ASSERT_EQ(surface.insert_FACES_paramS(0, 1.5), 0);
    ASSERT_EQ(surface.m_Face.GetCellCount(), 2);
    EXPECT_EQ(Corners(surface.m_Face.m_Cells[0]), (ST{{1, 1}, {1.5, 1}, {1.5, 2}, {1, 2}}));
    EXPECT_EQ(Corners(surface.m_Face.m_Cells[1]), (ST{{1.5, 1}, {2, 1}, {2, 2}, {1.5, 2}}));
    EXPECT_NEAR(surface.m_Face.m_Cells[1].V0.P.x, 5.0, 1e-9);
    EXPECT_NEAR(surface.m_Face.m_Cells[1].V3.P.y, 10.0, 1e-9);
    for (const CQuadCell& c : surface.m_Face.m_Cells) {
        EXPECT_EQ(c.m_Cut, 1);
        EXPECT_EQ(c.m_Tag, 7);
        EXPECT_NEAR(c.Area(), 50.0, 1e-9);
    }

    ASSERT_EQ(surface.insert_FACES_paramT(1, 1.25), 0);
    ASSERT_EQ(surface.m_Face.GetCellCount(), 3);
    EXPECT_EQ(Corners(surface.m_Face.m_Cells[1]), (ST{{1.5, 1}, {2, 1}, {2, 1.25}, {1.5, 1.25}}));
    EXPECT_EQ(Corners(surface.m_Face.m_Cells[2]), (ST{{1.5, 1.25}, {2, 1.25}, {2, 2}, {1.5, 2}}));
    EXPECT_NEAR(TotalArea(surface.m_Face), 100.0, 1e-9);

    // Outside the grid: nothing to do.
    EXPECT_EQ(surface.insert_FACES_paramS(0, 2.5), 0);
    EXPECT_EQ(surface.insert_FACES_paramT(0, 0.5), 0);
    EXPECT_EQ(surface.m_Face.GetCellCount(), 3);
}

TEST(CellSplit, GridLineThroughVerticesOrTrianglesFollowsTheTables)
{
    CSurface surface;
    GridWithCells(surface, 3, 2);
    // s = 2 runs through B and C of the first cell: no edge is crossed
    // strictly, so nothing is split.
    EXPECT_EQ(surface.insert_FACES_paramS(0, 2.0), 1);
    EXPECT_EQ(surface.m_Face.GetCellCount(), 2);

    // A triangle A, B, C (repeated A): s = 1.5 crosses AB and the closing
    // side C A, which the table takes as CD: the cell keeps A, a, c (a
    // triangle) and gains a, B, C, c.
    CQuadCell& first = surface.m_Face.m_Cells[0];
    first.SetVertices(first.V0, first.V1, first.V2, first.V0);
    first.UpdateFromSurface(surface);
    const CQuadCell triangle = first;
    ASSERT_EQ(surface.insert_FACES_paramS(0, 1.5), 0);
    ASSERT_EQ(surface.m_Face.GetCellCount(), 3);
    EXPECT_EQ(Corners(surface.m_Face.m_Cells[0]), (ST{{1, 1}, {1.5, 1}, {1.5, 1.5}, {1, 1}}));
    EXPECT_EQ(Corners(surface.m_Face.m_Cells[2]), (ST{{1.5, 1}, {2, 1}, {2, 2}, {1.5, 1.5}}));
    EXPECT_NEAR(surface.m_Face.m_Cells[0].Area() + surface.m_Face.m_Cells[2].Area(), 50.0, 1e-9);

    // The same triangle cut by t = 1.5 across BC and the closing side: the
    // cell keeps A, B, b and gains the triangles c, b, C and D, b, c.
    surface.m_Face.m_Cells.resize(2);
    surface.m_Face.m_Cells[0] = triangle;
    ASSERT_EQ(surface.insert_FACES_paramT(0, 1.5), 0);
    ASSERT_EQ(surface.m_Face.GetCellCount(), 4);
    EXPECT_EQ(Corners(surface.m_Face.m_Cells[0]), (ST{{1, 1}, {2, 1}, {2, 1.5}, {1, 1}}));
    EXPECT_EQ(Corners(surface.m_Face.m_Cells[2]), (ST{{1.5, 1.5}, {2, 1.5}, {2, 2}, {1.5, 1.5}}));
    EXPECT_EQ(Corners(surface.m_Face.m_Cells[3]), (ST{{1, 1}, {2, 1.5}, {1.5, 1.5}, {1, 1}}));
    double area = 0.0;
    for (int i : {0, 2, 3}) area += surface.m_Face.m_Cells[static_cast<size_t>(i)].Area();
    EXPECT_NEAR(area, 50.0, 1e-9);
}

TEST(CellSplit, TrimStretchCrossingsWithACell)
{
    CSurface surface;
    GridWithCells(surface, 3, 3);
    const CQuadCell cell = surface.m_Face.m_Cells[0];  // s, t in 1 .. 2
    auto stretch = [&](double s1, double t1, double s2, double t2) {
        CTrimPoint p, q;
        p.s = s1, p.t = t1, q.s = s2, q.t = t2;
        CLineSurface seg;
        EXPECT_EQ(seg.Set(surface, p, q), 0);
        return seg;
    };
    CQuadVertex p1, p2;
    short e1 = -1, e2 = -1;

    // Across from AB to CD.
    ASSERT_EQ(surface.CrossCellBySegment(cell, stretch(1.4, 0.5, 1.6, 2.5), p1, p2, e1, e2), 2);
    EXPECT_EQ(e1, 0);
    EXPECT_EQ(e2, 2);
    EXPECT_NEAR(p1.s, 1.45, 1e-9);
    EXPECT_NEAR(p1.t, 1.0, 1e-9);
    EXPECT_NEAR(p2.s, 1.55, 1e-9);
    EXPECT_NEAR(p2.P.x, 5.5, 1e-9);

    // Touching only the corner C: fewer than two crossings.
    EXPECT_LT(surface.CrossCellBySegment(cell, stretch(1.5, 2.5, 2.5, 1.5), p1, p2, e1, e2), 2);

    // The cell splits along such a stretch through the cell's own routine.
    CQuadCell work = cell;
    CQuadCell parts[2];
    const CLineSurface seg = stretch(1.5, 0.5, 1.5, 2.5);
    ASSERT_EQ(work.SplitByTrimLine(surface, &seg, parts), 1);
    EXPECT_NEAR(work.Area() + parts[0].Area(), 100.0, 1e-9);
    EXPECT_NEAR(work.Area(), 50.0, 1e-9);
    const CQuadCell untouched = cell;
    CQuadCell copy = untouched;
    const CLineSurface away = stretch(2.5, 0.5, 2.5, 2.5);
    EXPECT_EQ(copy.SplitByTrimLine(surface, &away, parts), 0);
}

TEST(CellSplit, TrimPointsInsideCells)
{
    MessageCapture capture;
    CSurface surface;
    GridWithCells(surface, 3, 3);
    CTrimPoint pt;

    // On a cell edge or on the grid border nothing is split.
    pt.s = 1.5, pt.t = 2.0;
    EXPECT_EQ(surface.get_POINTNS_SURFACE(0, pt), 0);
    pt.s = 1.0, pt.t = 1.5;
    EXPECT_EQ(surface.get_POINTNS_SURFACE(0, pt), 0);
    EXPECT_EQ(surface.m_Face.GetCellCount(), 4);

    // Inside a quadrilateral: four triangles round the point.
    pt.s = 1.5, pt.t = 1.25;
    ASSERT_EQ(surface.get_POINTNS_SURFACE(0, pt), 0);
    ASSERT_EQ(surface.m_Face.GetCellCount(), 7);
    EXPECT_EQ(Corners(surface.m_Face.m_Cells[0]), (ST{{1, 1}, {2, 1}, {1.5, 1.25}, {1, 1}}));
    EXPECT_EQ(Corners(surface.m_Face.m_Cells[6]), (ST{{1, 1}, {1.5, 1.25}, {1, 2}, {1, 1}}));
    double area = surface.m_Face.m_Cells[0].Area();
    for (int i = 4; i < 7; ++i) {
        EXPECT_TRUE(IsTriangle(surface.m_Face.m_Cells[static_cast<size_t>(i)]));
        area += surface.m_Face.m_Cells[static_cast<size_t>(i)].Area();
    }
    EXPECT_NEAR(area, 100.0, 1e-9);

    // Inside a triangle: three triangles.
    pt.s = 1.5, pt.t = 1.1;
    ASSERT_EQ(surface.get_POINTNS_SURFACE(0, pt), 0);
    ASSERT_EQ(surface.m_Face.GetCellCount(), 9);
    area = surface.m_Face.m_Cells[0].Area() + surface.m_Face.m_Cells[7].Area() + surface.m_Face.m_Cells[8].Area();
    EXPECT_NEAR(area, 12.5, 1e-9);
    EXPECT_EQ(Corners(surface.m_Face.m_Cells[0]), (ST{{1, 1}, {2, 1}, {1.5, 1.1}, {1, 1}}));
    EXPECT_TRUE(capture.texts.empty());
}

TEST(CellSplit, CellsAlongTheTrimLinePoints)
{
    CSurface surface;
    GridWithCells(surface, 3, 3);
    CTrimLine trim(3);
    const double st[3][2] = {{1.5, 1.5}, {2.5, 1.25}, {2.0, 2.0}};  // the last on a corner
    for (int i = 0; i < 3; ++i) trim.m_p[i].s = st[i][0], trim.m_p[i].t = st[i][1];
    ASSERT_EQ(surface.SplitCellsAlongTrimT(trim), 0);
    // Cells 0 and 1 are split along t = 1.5 and t = 1.25; the corner point
    // splits nothing.
    EXPECT_EQ(surface.m_Face.GetCellCount(), 6);
    EXPECT_NEAR(TotalArea(surface.m_Face), 400.0, 1e-9);
    EXPECT_EQ(Corners(surface.m_Face.m_Cells[4]), (ST{{1, 1.5}, {2, 1.5}, {2, 2}, {1, 2}}));

    CSurface other;
    GridWithCells(other, 3, 3);
    ASSERT_EQ(other.SplitCellsAlongTrimS(trim), 0);
    EXPECT_EQ(other.m_Face.GetCellCount(), 6);
    EXPECT_EQ(Corners(other.m_Face.m_Cells[4]), (ST{{1.5, 1}, {2, 1}, {2, 2}, {1.5, 2}}));
}

TEST(CellSplit, CoarseNetRefinedOnlyWithCutouts)
{
    CSurface surface;
    MakeFlatGrid(surface, 2, 2);
    CNet net;
    ASSERT_EQ(net.Init(2, 2), 0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) ASSERT_EQ(surface.EvaluateFull(j + 1.0, i + 1.0, *net.P(j, i), 3), 0);
    ASSERT_EQ(surface.RefineNetForCutouts(net), 0);
    EXPECT_EQ(net.m_np, 2);
    EXPECT_EQ(net.m_nl, 2);

    CTrimLine cut(2);
    ASSERT_EQ(surface.AddCutoutLine(&cut), 0);
    ASSERT_EQ(surface.RefineNetForCutouts(net), 0);
    ASSERT_EQ(net.m_np, 5);
    ASSERT_EQ(net.m_nl, 5);
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(net.P(k, 0)->s, 1.0 + k * 0.25, 1e-12);
        EXPECT_NEAR(net.P(0, k)->t, 1.0 + k * 0.25, 1e-12);
        EXPECT_NEAR(net.P(k, k)->P.x, k * 2.5, 1e-9);
    }
    // A finer net is left as it is.
    ASSERT_EQ(surface.RefineNetForCutouts(net), 0);
    EXPECT_EQ(net.m_np, 5);
}

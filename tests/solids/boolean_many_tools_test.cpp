// Many tools subtracted one after another from one block. Each new hole is
// cut into faces that already hold many others, where the cells, edges and
// cut-out groups far from it are settled without asking each one: the
// result must still be the block less every hole, in whatever order the
// holes come, with every hole going through.
#include "history/parametr.h"
#include "solids/solid.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDiameter = 8.0, kHeight = 20.0;

CParametr Param(const char* name, double value) { return CParametr(0, name, value, FormatString("%g", value)); }

struct SLayout {
    const char* name;
    int columns, rows;
    double pitch;  // the holes' centres stand on a grid this far apart
};

// Ø8 holes: 20 apart their boxes stay clear of each other; 9 apart the
// walls are 1 apart and every hole's box reaches its neighbours.
const SLayout kLayouts[] = {
    {"apart", 5, 3, 20.0},
    {"close", 5, 3, 9.0},
    {"one row", 10, 1, 10.0},
};

enum class Order { Forward, Backward, Alternate };

std::vector<CPoint3d> Centres(const SLayout& l, Order order)
{
    std::vector<CPoint3d> out;
    for (int j = 0; j < l.rows; ++j)
        for (int i = 0; i < l.columns; ++i) out.emplace_back(l.pitch * (i + 0.5), l.pitch * (j + 0.5), kHeight / 2);
    if (order == Order::Backward) std::reverse(out.begin(), out.end());
    if (order == Order::Alternate)
        std::stable_partition(out.begin(), out.end(), [&](const CPoint3d& c) {
            return static_cast<int>(c.x / l.pitch) % 2 == 0;
        });
    return out;
}

std::unique_ptr<CSolid> Plate(const SLayout& l)
{
    auto solid = std::make_unique<CSolid>();
    CPoint3d corner;
    CParametr dx = Param("dx", l.columns * l.pitch), dy = Param("dy", l.rows * l.pitch), dz = Param("dz", kHeight);
    if (solid->CreateBlock(&corner, &dx, &dy, &dz, 0)) return nullptr;
    return solid;
}

CSolid* Tool(const CPoint3d& centre)
{
    auto solid = std::make_unique<CSolid>();
    CPoint3d base(centre.x, centre.y, -kHeight / 2);
    CParametr pd = Param("d", kDiameter), ph = Param("h", 2 * kHeight);
    if (solid->CreateCylinder(&base, &pd, &ph, 0)) return nullptr;
    return solid.release();
}

TEST(SolidBooleanManyTools, EveryHoleGoesThroughInAnyOrder)
{
    MessageCapture sink;
    for (const SLayout& l : kLayouts)
        for (Order order : {Order::Forward, Order::Backward, Order::Alternate}) {
            const std::string what = std::string(l.name) + " order " + std::to_string(static_cast<int>(order));
            auto plate = Plate(l);
            ASSERT_TRUE(plate) << what;
            const std::vector<CPoint3d> centres = Centres(l, order);
            for (const CPoint3d& c : centres) {
                CSolid* tool = Tool(c);
                ASSERT_TRUE(tool) << what;
                ASSERT_EQ(plate->Subtract(tool, 0), 0) << what;
            }
            const int n = static_cast<int>(centres.size());
            // The block's six faces and one wall per hole; the tools' caps
            // lie outside and go.
            EXPECT_EQ(plate->GetSurfaceCount(), 6 + n) << what;
            // The holes' edges are polygons inscribed in their circles, no
            // coarser than the operation's chord (0.5 at most from the
            // circle): the volume lies between the block less round holes
            // and that less the polygons.
            const double r = kDiameter / 2, block = l.columns * l.pitch * l.rows * l.pitch * kHeight;
            const double round = block - n * kPi * r * r * kHeight;
            const int sides = static_cast<int>(std::ceil(kPi / std::acos(1.0 - 0.5 / r)));
            const double polygon = sides * r * r * std::sin(2 * kPi / sides) / 2;
            const double coarsest = block - n * polygon * kHeight;
            const double volume = plate->GetVolume(0.01);
            EXPECT_GE(volume, round - 1e-6 * block) << what;
            EXPECT_LE(volume, coarsest) << what;
            for (const CPoint3d& c : centres) {
                // Off the centre, so that the inside test's ray misses the
                // block's edges.
                const CPoint3d in(c.x + 1.1, c.y + 0.7, c.z + 0.3);
                EXPECT_EQ(plate->IsPointInside(in), 0) << what << " hole at " << c.x << ", " << c.y;
                // Between this hole and the next one along x: material.
                if (c.x + l.pitch < l.columns * l.pitch) {
                    EXPECT_EQ(plate->IsPointInside(CPoint3d(c.x + l.pitch / 2, c.y + 0.3, c.z + 0.2)), 1)
                        << what << " beside " << c.x << ", " << c.y;
                }
            }
        }
}

}  // namespace

namespace {

// Bit for bit: the corners and what the cells work out from them.
bool SameCells(const std::vector<CQuadCell>& a, const std::vector<CQuadCell>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        for (int k = 0; k < 4; ++k) {
            const CQuadVertex& p = a[i].GetVertex(k);
            const CQuadVertex& q = b[i].GetVertex(k);
            if (p.P.x != q.P.x || p.P.y != q.P.y || p.P.z != q.P.z || p.s != q.s || p.t != q.t) return false;
        }
        if (a[i].m_Area1 != b[i].m_Area1 || a[i].m_Area2 != b[i].m_Area2 || a[i].m_Radius != b[i].m_Radius ||
            a[i].m_Plane.d != b[i].m_Plane.d || a[i].m_Edge[3].c != b[i].m_Edge[3].c)
            return false;
    }
    return true;
}

}  // namespace

// A refused subtraction from a plate with many holes puts back the faces it
// had started to cut, with the very cells they had (the copies kept for a
// failure leave the cells out and cut them again), and the next hole is
// cut into them as before.
TEST(SolidBooleanManyTools, ARefusedCutPutsBackTheCellsAndTheNextHoleStillGoes)
{
    const SLayout& l = kLayouts[0];
    const double width = l.columns * l.pitch, depth = l.rows * l.pitch;
    struct SCase {
        const char* what;
        CPoint3d corner;
        double dx, dy, dz;
    } cases[] = {
        {"the block itself", {0, 0, 0}, width, depth, kHeight},
        {"a wider block flush with both faces", {-5, -5, 0}, width + 10, depth + 10, kHeight},
        {"a block flush with the top, below the plate", {-5, -5, -10}, width + 10, depth + 10, kHeight + 10},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        MessageCapture sink;
        auto plate = Plate(l);
        ASSERT_TRUE(plate);
        std::vector<CPoint3d> centres = Centres(l, Order::Forward);
        const CPoint3d last = centres.back();
        centres.pop_back();
        for (const CPoint3d& at : centres) ASSERT_EQ(plate->Subtract(Tool(at), 0), 0);
        // The volume first: it measures on cells of its own tolerance.
        const double volume = plate->GetVolume(0.01);
        std::vector<std::vector<CQuadCell>> cells;
        for (CSurface* f : plate->m_Surface) cells.push_back(f->m_Face.m_Cells);

        auto cover = std::make_unique<CSolid>();
        CParametr dx = Param("dx", c.dx), dy = Param("dy", c.dy), dz = Param("dz", c.dz);
        CPoint3d corner = c.corner;
        ASSERT_EQ(cover->CreateBlock(&corner, &dx, &dy, &dz, 0), 0);
        ASSERT_NE(plate->Subtract(cover.get(), 0), 0) << "nothing is left: the cut must be refused";
        EXPECT_FALSE(sink.texts.empty()) << "refused without a message";
        ASSERT_EQ(plate->m_Surface.size(), cells.size());
        for (size_t i = 0; i < cells.size(); ++i) {
            CSurface* f = plate->m_Surface[i];
            EXPECT_TRUE(f->m_TrimLine.empty()) << "face " << i;
            EXPECT_TRUE(SameCells(f->m_Face.m_Cells, cells[i])) << "face " << i;
        }
        EXPECT_EQ(plate->GetVolume(0.01), volume);
        EXPECT_EQ(plate->m_Tools.size(), centres.size());

        ASSERT_EQ(plate->Subtract(Tool(last), 0), 0);
        const double r = kDiameter / 2;
        const double block = width * depth * kHeight, round = block - l.columns * l.rows * kPi * r * r * kHeight;
        EXPECT_GE(plate->GetVolume(0.01), round - 1e-6 * block);
        EXPECT_LT(plate->GetVolume(0.01), volume - 0.9 * kPi * r * r * kHeight);
        EXPECT_EQ(plate->IsPointInside(CPoint3d(last.x + 1.1, last.y + 0.7, last.z + 0.3)), 0);
    }
}

namespace {

// Every number of every cell, bit for bit.
bool SameCellBytes(const std::vector<CQuadCell>& a, const std::vector<CQuadCell>& b)
{
    if (a.size() != b.size()) return false;
    auto same = [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    for (size_t i = 0; i < a.size(); ++i) {
        const CQuadCell &p = a[i], &q = b[i];
        for (int k = 0; k < 4; ++k) {
            const CQuadVertex &u = p.GetVertex(k), &v = q.GetVertex(k);
            for (auto [x, y] : {std::pair(u.P.x, v.P.x), {u.P.y, v.P.y}, {u.P.z, v.P.z}, {u.D.x, v.D.x},
                                {u.D.y, v.D.y}, {u.D.z, v.D.z}, {u.s, v.s}, {u.t, v.t}})
                if (!same(x, y)) return false;
            if (!same(p.m_Corner2d[k][0], q.m_Corner2d[k][0]) || !same(p.m_Corner2d[k][1], q.m_Corner2d[k][1]) ||
                !same(p.m_Edge[k].a, q.m_Edge[k].a) || !same(p.m_Edge[k].b, q.m_Edge[k].b) ||
                !same(p.m_Edge[k].c, q.m_Edge[k].c))
                return false;
        }
        for (auto [x, y] : {std::pair(p.m_Area1, q.m_Area1), {p.m_Area2, q.m_Area2}, {p.m_Plane.a, q.m_Plane.a},
                            {p.m_Plane.b, q.m_Plane.b}, {p.m_Plane.c, q.m_Plane.c}, {p.m_Plane.d, q.m_Plane.d},
                            {p.m_Center.x, q.m_Center.x}, {p.m_Center.y, q.m_Center.y},
                            {p.m_Center.z, q.m_Center.z}, {p.m_Radius, q.m_Radius}})
            if (!same(x, y)) return false;
        if (p.m_Cut != q.m_Cut || p.m_Tag != q.m_Tag || p.m_Index != q.m_Index) return false;
    }
    return true;
}

}  // namespace

// Meshing a solid whose faces are already cut at the chord asked for keeps
// the cells of the faces that are up to date: whatever the steps before,
// with the texture or without (grid coordinates then), at another chord,
// turned over, each face's cells are those a fresh tessellation of it gives.
TEST(SolidBooleanManyTools, MeshingAgainGivesTheCellsOfAFreshTessellation)
{
    struct SStep {
        enum Kind { Mesh, Flip } kind;
        double chord;
        int texture;
    };
    struct SCase {
        const char* what;
        short mapping;  // the faces' texture mapping
        std::vector<SStep> steps;
    } cases[] = {
        {"with the texture at the operation's chord", 1, {{SStep::Mesh, 0.5, 1}}},
        {"without the texture after it", 1, {{SStep::Mesh, 0.5, 0}}},
        {"the texture again after none", 1, {{SStep::Mesh, 0.5, 0}, {SStep::Mesh, 0.5, 1}}},
        {"without the texture mapped by the parameters", 0, {{SStep::Mesh, 0.5, 1}, {SStep::Mesh, 0.5, 0}}},
        {"without the texture mapped along a plane", 3, {{SStep::Mesh, 0.5, 1}, {SStep::Mesh, 0.5, 0}}},
        {"the texture mapped along a plane after none", 3, {{SStep::Mesh, 0.5, 0}, {SStep::Mesh, 0.5, 1}}},
        {"the texture mapped by the parameters after none", 0, {{SStep::Mesh, 0.5, 0}, {SStep::Mesh, 0.5, 1}}},
        {"a finer chord", 1, {{SStep::Mesh, 0.3, 0}}},
        {"back to the chord after a finer one", 1, {{SStep::Mesh, 0.3, 1}, {SStep::Mesh, 0.5, 0}}},
        {"turned over", 1, {{SStep::Flip, 0, 0}, {SStep::Mesh, 0.5, 0}}},
        {"turned over twice with the texture", 1, {{SStep::Flip, 0, 0}, {SStep::Flip, 0, 0}, {SStep::Mesh, 0.5, 1}}},
    };
    const SLayout& l = kLayouts[1];
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        MessageCapture sink;
        auto plate = Plate(l);
        ASSERT_TRUE(plate);
        for (const CPoint3d& at : Centres(l, Order::Forward)) ASSERT_EQ(plate->Subtract(Tool(at), 0), 0);
        for (CSurface* f : plate->m_Surface) {
            // The mapping is read when the cells are made: the faces are cut
            // again with it before the steps.
            if (f->m_MapRectangle != c.mapping) {
                f->m_MapRectangle = c.mapping;
                ASSERT_EQ(f->BuildNet(0.5, 1), 0);
            }
        }
        for (const SStep& step : c.steps) {
            if (step.kind == SStep::Flip)
                for (CSurface* f : plate->m_Surface) f->FlipNormals();
            else
                ASSERT_EQ(plate->Tessellate(step.chord, step.texture), 0);
        }
        const SStep& last = c.steps.back();
        for (size_t i = 0; i < plate->m_Surface.size(); ++i) {
            const CSurface& f = *plate->m_Surface[i];
            std::unique_ptr<CSurface> fresh(f.CloneWithoutCells());
            ASSERT_TRUE(fresh);
            fresh->m_KeptCells.clear();
            ASSERT_EQ(fresh->BuildNet(last.chord, last.texture), 0);
            EXPECT_TRUE(SameCellBytes(f.m_Face.m_Cells, fresh->m_Face.m_Cells))
                << "face " << i << " of " << plate->m_Surface.size() << ", " << f.m_Cutout.size() << " cut-out lines";
        }
    }
}

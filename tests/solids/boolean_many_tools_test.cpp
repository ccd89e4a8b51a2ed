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
#include <memory>
#include <numbers>
#include <string>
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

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

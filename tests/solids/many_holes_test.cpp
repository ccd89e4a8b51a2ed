// A hundred through holes in one plate, drilled one by one by the hole
// command and cut one by one by subtracting cylinders. Each hole is made
// beside faces that already hold many others, where the work is limited to
// what lies near the new hole: the plate must still lose exactly the
// hundred round holes, every hole must go through, and the material
// between them must stay.
#include "history/parametr.h"
#include "solids/solid.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kLength = 200.0, kWidth = 100.0, kHeight = 20.0;
constexpr double kRadius = 4.0, kPitch = 10.0;
constexpr int kColumns = 20, kRows = 5;  // 100 holes, 2 mm of material between neighbours
constexpr DWORD kTop = (1u << 16) | 1u;  // the block's top face

CParametr Param(const char* name, double value) { return CParametr(0, name, value, FormatString("%g", value)); }

std::unique_ptr<CSolid> Plate()
{
    auto solid = std::make_unique<CSolid>();
    CPoint3d corner;
    CParametr dx = Param("dx", kLength), dy = Param("dy", kWidth), dz = Param("dz", kHeight);
    if (solid->CreateBlock(&corner, &dx, &dy, &dz, 0)) return nullptr;
    return solid;
}

std::vector<CPoint3d> Centres()
{
    std::vector<CPoint3d> out;
    for (int j = 0; j < kRows; ++j)
        for (int i = 0; i < kColumns; ++i) out.emplace_back(kPitch * (i + 0.5), kPitch * (j + 0.5), kHeight);
    return out;
}

// A through hole from the top face at the world point.
int DrillThrough(CSolid& plate, CPoint3d at)
{
    CSurface* top = plate.GetSurfaceById(kTop);
    CSystemCoord cs;
    if (!top || top->GetPlaneCS(&cs)) return 1;
    at.ToLocal(cs);
    return plate.DrillHole(top, &at, kRadius, 0.0, 1, 0);
}

// The cylinder standing through the plate at the point.
int SubtractCylinder(CSolid& plate, const CPoint3d& at)
{
    auto tool = std::make_unique<CSolid>();
    CPoint3d base(at.x, at.y, -kHeight / 2);
    CParametr pd = Param("d", 2 * kRadius), ph = Param("h", 2 * kHeight);
    if (tool->CreateCylinder(&base, &pd, &ph, 0)) return 1;
    if (plate.Subtract(tool.get(), 0)) return 1;
    tool.release();  // the plate keeps its tools
    return 0;
}

TEST(SolidManyHoles, AHundredHolesByEitherRouteTakeTheirAnalyticVolume)
{
    struct SRoute {
        const char* name;
        int (*make)(CSolid&, const CPoint3d&);
    };
    const SRoute routes[] = {
        {"hole command", [](CSolid& p, const CPoint3d& c) { return DrillThrough(p, c); }},
        {"Boolean route", SubtractCylinder},
    };
    const std::vector<CPoint3d> centres = Centres();
    const int n = static_cast<int>(centres.size());
    const double block = kLength * kWidth * kHeight;
    const double round = block - n * kPi * kRadius * kRadius * kHeight;
    // Measured on cells at this chord, a hole's wall lies between its circle
    // and the polygon inscribed in it whose sides stray this far from it.
    constexpr double kChord = 0.01;
    const int sides = static_cast<int>(std::ceil(kPi / std::acos(1.0 - kChord / kRadius)));
    const double polygon = sides * kRadius * kRadius * std::sin(2 * kPi / sides) / 2;
    const double coarsest = block - n * polygon * kHeight;
    for (const SRoute& route : routes) {
        SCOPED_TRACE(route.name);
        MessageCapture sink;
        auto plate = Plate();
        ASSERT_TRUE(plate);
        for (const CPoint3d& c : centres) ASSERT_EQ(route.make(*plate, c), 0) << "hole at " << c.x << ", " << c.y;
        EXPECT_TRUE(sink.texts.empty());
        // The block's six faces and one wall per hole.
        EXPECT_EQ(plate->GetSurfaceCount(), 6 + n);
        const double volume = plate->GetVolume(kChord);
        EXPECT_GE(volume, round - 1e-6 * block);
        EXPECT_LE(volume, coarsest);
        // Measured on the faces themselves, the volume is the round holes'
        // to what the wall's circles (splines through points on the circle)
        // stray from them. Where a face and a wall part along their common
        // edge the skin does not close, and the measure falls back on the
        // cells: the polygons of the chord, a thousandth of the holes out.
        EXPECT_NEAR(volume, round, 1e-4 * (block - round));
        for (const CPoint3d& c : centres) {
            // Inside each hole, off its axis so that the test's ray misses
            // the block's edges; and in the material beside it.
            EXPECT_EQ(plate->IsPointInside(CPoint3d(c.x + 1.1, c.y + 0.7, kHeight / 2 + 0.3)), 0)
                << "hole at " << c.x << ", " << c.y;
            if (c.x + kPitch < kLength) {
                EXPECT_EQ(plate->IsPointInside(CPoint3d(c.x + kPitch / 2, c.y + 0.3, kHeight / 2 + 0.2)), 1)
                    << "beside " << c.x << ", " << c.y;
            }
        }
    }
}

}  // namespace

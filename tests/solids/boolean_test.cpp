// Boolean subtraction and union, trims and cuts of solids: volumes against
// their analytic values, untouched solids after misses and failures, the
// recorded steps replayed with the same face ids, and their records.
#include "../document/doc_fixture.h"

#include "curves/figures/linefig.h"
#include "document/paramfunc.h"
#include "history/parametr.h"
#include "solids/solid.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

CParametr Param(const char* name, double value) { return CParametr(0, name, value, FormatString("%g", value)); }

std::unique_ptr<CSolid> Block(double x, double y, double z, CPoint3d corner = CPoint3d())
{
    auto solid = std::make_unique<CSolid>();
    CParametr dx = Param("dx", x), dy = Param("dy", y), dz = Param("dz", z);
    if (solid->CreateBlock(&corner, &dx, &dy, &dz, 0)) return nullptr;
    return solid;
}

std::unique_ptr<CSolid> Cylinder(double d, double h, CPoint3d base)
{
    auto solid = std::make_unique<CSolid>();
    CParametr pd = Param("d", d), ph = Param("h", h);
    if (solid->CreateCylinder(&base, &pd, &ph, 0)) return nullptr;
    return solid;
}

std::string Said(const MessageCapture& sink)
{
    std::string all;
    for (const std::string& t : sink.texts) all += t + "\n";
    return all;
}

std::vector<DWORD> Ids(const CSolid& s)
{
    std::vector<DWORD> ids;
    for (const CSurface* f : s.m_Surface) ids.push_back(f->ID);
    return ids;
}

}  // namespace

TEST(SolidBoolean, AnInnerCubeLeavesAClosedVoid)
{
    MessageCapture sink;
    auto cube = Block(100, 100, 100);
    auto inner = Block(50, 50, 50, CPoint3d(25, 25, 25));
    ASSERT_TRUE(cube && inner);
    CSolid* tool = inner.release();
    ASSERT_EQ(cube->Subtract(tool, 0), 0) << Said(sink);
    EXPECT_EQ(cube->GetSurfaceCount(), 12);
    EXPECT_NEAR(cube->GetVolume(0.1), 875000.0, 1e-3);
    ASSERT_EQ(cube->m_Tools.size(), 1u);
    EXPECT_EQ(cube->m_Tools[0], tool);
    // The void's walls face into it: a point in the void is outside.
    EXPECT_EQ(cube->IsPointInside(CPoint3d(50, 50, 50)), 0);
    EXPECT_EQ(cube->IsPointInside(CPoint3d(10, 10, 10)), 1);
}

TEST(SolidBoolean, ACylinderThroughABlockRemovesItsVolume)
{
    MessageCapture sink;
    auto block = Block(100, 100, 50);
    auto cyl = Cylinder(40, 100, CPoint3d(50, 50, -25));
    ASSERT_TRUE(block && cyl);
    ASSERT_EQ(block->Subtract(cyl.release(), 0), 0) << Said(sink);
    const double expected = 100.0 * 100 * 50 - kPi * 20 * 20 * 50;
    // Measured on fine cells: the hole's wall then follows the circle.
    ASSERT_EQ(block->Tessellate(0.01, 1), 0);
    EXPECT_NEAR(block->GetVolume(0.01), expected, expected * 0.001);
    EXPECT_EQ(block->IsPointInside(CPoint3d(50, 50, 25)), 0);
    EXPECT_EQ(block->IsPointInside(CPoint3d(10, 10, 25)), 1);
}

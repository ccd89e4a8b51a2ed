// Cut-outs through two faces: a window outline carried through a wall
// block, its reveals, the volume it takes away and the opening's system.
#include "../document/doc_fixture.h"

#include "curves/figures/cubspline.h"
#include "curves/figures/linefig.h"
#include "history/parametr.h"
#include "solids/solid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

namespace {

class CutOuts : public doctest::DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        ASSERT_TRUE(doc.OnNewDocument());
        wall = Wall();
    }
    // A wall 100 long (x), 20 thick (y), 80 high (z).
    CSolid* Wall()
    {
        auto* solid = new CSolid;
        CPoint3d corner;
        EXPECT_EQ(solid->CreateBlock(&corner, doc.AddParam("wx", "100", nullptr, 0),
                                     doc.AddParam("wy", "20", nullptr, 0), doc.AddParam("wz", "80", nullptr, 0), 0),
                  0);
        EXPECT_EQ(doc.AddFigure(solid), 0);
        return solid;
    }
    // The face y = 0.
    static constexpr int kFront = (1 << 16) | 4;
    CVexoDoc doc;
    CSolid* wall = nullptr;
};

}  // namespace

TEST_F(CutOuts, WindowThroughTheWallWithFourRevealsAndItsSystem)
{
    const double before = wall->GetVolume(0.1);
    // The outline drawn in front of the wall, in a plane parallel to it, in
    // either running direction.
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "clockwise" : "counter-clockwise");
        if (reversed) wall = Wall();
        CPoint3d pts[5] = {{20, -50, 20}, {60, -50, 20}, {60, -50, 60}, {20, -50, 60}, {20, -50, 20}};
        if (reversed) std::swap(pts[1], pts[3]);
        CLineFig outline(pts, 5);
        CSystemCoord cs;
        ASSERT_EQ(wall->CutOutContour(kFront, &outline, &cs, 0), 0) << (sink.texts.empty() ? "" : sink.texts.back());
        EXPECT_EQ(wall->GetSurfaceCount(), 6 + 4);
        EXPECT_NEAR(before - wall->GetVolume(0.1), 40.0 * 40.0 * 20.0, 1e-3);
        EXPECT_EQ(wall->IsPointInside(CPoint3d(40, 10, 40)), 0);
        EXPECT_EQ(wall->IsPointInside(CPoint3d(10, 10, 40)), 1);
        // The system: at the first corner half way through, X along the
        // first side, Z across the wall.
        EXPECT_LT(cs.m_Origin.DistanceTo(CPoint3d(20, 10, 20)), 1e-6);
        const CPoint3d firstSide = reversed ? CPoint3d(0, 0, 1) : CPoint3d(1, 0, 0);
        EXPECT_LT(cs.m_AxisX.DistanceTo(firstSide), 1e-9);
        EXPECT_NEAR(std::fabs(cs.m_AxisZ.y), 1.0, 1e-9);
        // No step of its own.
        EXPECT_EQ(wall->GetNumFunctions(), 1);
    }
}

TEST_F(CutOuts, RefusalsSayWhy)
{
    CPoint3d pts[5] = {{20, -50, 20}, {60, -50, 20}, {60, -50, 60}, {20, -50, 60}, {20, -50, 20}};
    CLineFig outline(pts, 5);
    EXPECT_EQ(wall->CutOutContour(12345, &outline, nullptr, 0), 1);
    EXPECT_TRUE(sink.Saw("No found Base Surface!"));
    // An outline standing across the wall cannot be carried onto it.
    CPoint3d across[4] = {{20, -50, 20}, {20, 50, 20}, {20, 50, 60}, {20, -50, 20}};
    CLineFig standing(across, 4);
    EXPECT_EQ(wall->CutOutContour(kFront, &standing, nullptr, 0), 1);
    EXPECT_TRUE(sink.Saw("Невозможная геометрия"));
    // An outline beside the wall is refused by the face it misses.
    CPoint3d beside[5] = {{120, -50, 20}, {160, -50, 20}, {160, -50, 60}, {120, -50, 60}, {120, -50, 20}};
    CLineFig away(beside, 5);
    EXPECT_EQ(wall->CutOutContour(kFront, &away, nullptr, 0), 1);
    EXPECT_TRUE(sink.Saw("Нельзя определить направление обрезки"));
    EXPECT_EQ(wall->GetSurfaceCount(), 6);
}

TEST_F(CutOuts, DoorThroughTheWallOpensTheFloorBetweenItsJambs)
{
    const double before = wall->GetVolume(0.1);
    // Up the first jamb, across the head, down the second; no sill.
    CPoint3d pts[4] = {{20, 10, 0}, {20, 10, 60}, {60, 10, 60}, {60, 10, 0}};
    CLineFig outline(pts, 4);
    CSystemCoord cs;
    ASSERT_EQ(wall->CutOutGenerator(kFront, &outline, &cs, 0), 0) << (sink.texts.empty() ? "" : sink.texts.back());
    EXPECT_EQ(wall->GetSurfaceCount(), 6 + 3);
    EXPECT_NEAR(before - wall->GetVolume(0.1), 40.0 * 60.0 * 20.0, 1e-3);
    EXPECT_EQ(wall->IsPointInside(CPoint3d(40, 10, 30)), 0);
    EXPECT_EQ(wall->IsPointInside(CPoint3d(40, 10, 70)), 1);
    EXPECT_EQ(wall->IsPointInside(CPoint3d(10, 10, 30)), 1);
    // The floor face lost the strip between the jambs.
    EXPECT_NEAR(wall->GetSurfaceById((1u << 16) | 0u)->GetKeptArea(200), 100.0 * 20.0 - 40.0 * 20.0, 1.0);
    // At the outline's end half way through, X back towards its start.
    EXPECT_LT(cs.m_Origin.DistanceTo(CPoint3d(60, 10, 0)), 1e-6);
    EXPECT_LT(cs.m_AxisX.DistanceTo(CPoint3d(-1, 0, 0)), 1e-9);
}

TEST_F(CutOuts, DoorRefusals)
{
    EXPECT_EQ(wall->CutOutGenerator(kFront, nullptr, nullptr, 0), 1);
    EXPECT_TRUE(sink.Saw("gener==NULL!"));
    CPoint3d pts[4] = {{20, 10, 0}, {20, 10, 60}, {60, 10, 60}, {60, 10, 0}};
    CLineFig outline(pts, 4);
    EXPECT_EQ(wall->CutOutGenerator(777, &outline, nullptr, 0), 1);
    EXPECT_TRUE(sink.Saw("No found Base Surface!"));
    EXPECT_EQ(wall->GetSurfaceCount(), 6);
}

TEST_F(CutOuts, ArchedDoorTakesTheProjectingVariant)
{
    const double before = wall->GetVolume(0.1);
    CSurface* front = wall->GetSurfaceById(kFront);
    const double frontBefore = front->GetKeptArea(200);
    // A round-headed door: a curve up from the floor, over and down again.
    CPoint3d pts[5] = {{20, 10, 0}, {20, 10, 40}, {40, 10, 60}, {60, 10, 40}, {60, 10, 0}};
    CCubSpline outline(pts, 5);
    CSystemCoord cs;
    ASSERT_EQ(wall->CutOutGenerator(kFront, &outline, &cs, 0), 0) << (sink.texts.empty() ? "" : sink.texts.back());
    // One curve: one reveal.
    EXPECT_EQ(wall->GetSurfaceCount(), 6 + 1);
    const double opening = frontBefore - front->GetKeptArea(200);
    EXPECT_GT(opening, 40.0 * 40.0);
    EXPECT_LT(opening, 40.0 * 60.0);
    // The wall loses the opening through its whole thickness.
    EXPECT_NEAR(before - wall->GetVolume(0.1), opening * 20.0, opening * 20.0 * 0.02);
    EXPECT_EQ(wall->IsPointInside(CPoint3d(40, 10, 30)), 0);
    EXPECT_EQ(wall->IsPointInside(CPoint3d(40, 10, 70)), 1);
    EXPECT_NEAR(wall->GetSurfaceById((1u << 16) | 0u)->GetKeptArea(200), 100.0 * 20.0 - 40.0 * 20.0, 1.0);
    EXPECT_LT(cs.m_Origin.DistanceTo(CPoint3d(60, 10, 0)), 1e-3);
}

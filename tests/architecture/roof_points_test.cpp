// The roof laid by points: the zero width and length of the first plane
// reported once, the planes gathered in one group with a ridge tile on each
// shared hip, the top raised at the slope, one undo step per plane.
#include "../document/doc_fixture.h"

#include "architecture/roof_points.h"
#include "document/group.h"
#include "document/undo.h"
#include "solids/solid.h"
#include "surfaces/freesurf.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

class RoofPointsTest : public doctest::ActiveDocTest {};

TEST_F(RoofPointsTest, TheFirstCornerIsCheckedOnce)
{
    struct Case {
        const char* name;
        std::vector<CPoint3d> points;
        std::vector<CRoofByPoints::Result> results;
        const char* message;
    };
    const CPoint3d A(3000, 2000, 0), B(0, 0, 0);
    const std::vector<CRoofByPoints::Result> zeroThenLaid = {CRoofByPoints::kTaken, CRoofByPoints::kTaken,
                                                             CRoofByPoints::kRefused, CRoofByPoints::kPlaneLaid};
    const Case cases[] = {
        {"C equal to B: the width", {A, B, B, CPoint3d(6000, 0, 0)}, zeroThenLaid,
         "Расстояние между точками равно 0|\n Ширина крыши=0"},
        {"C nearer to B than 0.001", {A, B, CPoint3d(0.0005, 0, 0), CPoint3d(6000, 0, 0)}, zeroThenLaid,
         "Расстояние между точками равно 0|\n Ширина крыши=0"},
        {"top on the eave line: the length", {CPoint3d(3000, 0, 0), B, CPoint3d(6000, 0, 0), CPoint3d(6000, 10, 0)},
         zeroThenLaid, "Расстояние между точками равно 0|\n Длина крыши=0"},
        {"a good corner", {A, B, CPoint3d(6000, 0, 0)},
         {CRoofByPoints::kTaken, CRoofByPoints::kTaken, CRoofByPoints::kPlaneLaid}, nullptr},
    };
    for (const Case& c : cases) {
        CRoofByPoints r;
        r.Start(30, 2700);
        sink.texts.clear();
        for (size_t i = 0; i < c.points.size(); ++i)
            EXPECT_EQ(r.TakePoint(&doc, c.points[i]), c.results[i]) << c.name << " point " << i;
        if (c.message) {
            ASSERT_EQ(sink.texts.size(), 1u) << c.name;
            EXPECT_EQ(sink.texts[0], c.message) << c.name;
        } else {
            EXPECT_TRUE(sink.texts.empty()) << c.name;
        }
        EXPECT_EQ(r.m_Planes, 1) << c.name;
        EXPECT_EQ(doc.m_UndoCollecting, 0) << c.name;
    }
}

TEST_F(RoofPointsTest, TwoPlanesMakeOneGroupOfTwoAndARidgeTile)
{
    // A hipped end over the 6000 wide eave from (0,0) to (6000,0) to
    // (6000,4000): the top at (3000,2000) is 2000 from the first eave, so
    // at 30 degrees it rises 2000 tan 30.
    CRoofByPoints r;
    r.Start(30, 2700);
    const int steps = doc.GetUndo()->GetNumSteps();
    for (const CPoint3d& p : {CPoint3d(3000, 2000, 0), CPoint3d(0, 0, 0), CPoint3d(6000, 0, 0), CPoint3d(6000, 4000, 0)})
        r.TakePoint(&doc, p);
    EXPECT_EQ(r.m_Planes, 2);
    EXPECT_NEAR(r.m_Rise, 2000 * std::tan(kPi / 6), 1e-9);
    ASSERT_NE(r.m_Group, nullptr);
    EXPECT_EQ(r.m_Group->GetNumElements(), 3);  // both planes and the tile
    EXPECT_EQ(r.m_Group->GetElement(0), r.m_FirstPlane);
    EXPECT_EQ(r.m_Group->GetElement(1), r.m_LastPlane);
    auto* tile = dynamic_cast<CFreeSurface*>(r.m_Group->GetElement(2));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(r.m_Tiles, 1);
    EXPECT_EQ(doc.CountOfClass("CGroup"), 1);
    // The tile covers the hip from the top to (6000,0): it lies between
    // them in plan and above the eaves' height.
    CBoundBox b;
    tile->GetBoundBox(b);
    EXPECT_GT(b.XMin, 3000 - 100);
    EXPECT_LT(b.XMax, 6000 + 100);
    EXPECT_GT(b.ZMin, 2700);
    EXPECT_LT(b.ZMax, 2700 + r.m_Rise + 100);
    // Each plane stands on the eaves: its lowest point at the height.
    CBoundBox p;
    r.m_FirstPlane->GetBoundBox(p);
    EXPECT_NEAR(p.ZMax, 2700 + r.m_Rise, 60);
    EXPECT_NEAR(p.YMin, 0, 60);
    // One undo step per plane: the second undo leaves nothing.
    EXPECT_EQ(doc.GetUndo()->GetNumSteps(), steps + 2);
    doc.GetUndo()->Undo();
    EXPECT_EQ(doc.CountOfClass("CGroup"), 0);
    EXPECT_EQ(doc.CountOfClass("CFreeSurface"), 0);
    doc.GetUndo()->Undo();
    EXPECT_EQ(doc.CountOfClass("CSolid"), 0);
}

}  // namespace

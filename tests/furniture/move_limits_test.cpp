// The move stops of furniture: boxes pulled back along the move by the
// overlap with an obstacle, moves too short to correct, crossing slabs that
// are left alone, several obstacles in order, and the union and collection
// of figure boxes.
#include "fabric_fixture.h"

#include "furniture/move_limits.h"

#include <string>
#include <vector>

using fabric_fixture::FabricTest;

namespace {

// Checks the move-stopping code from both ends: a table of drags, each with its expected corrected
// box and end point, and two real panels whose boxes are collected and united. Both tests write
// expected extents as plain corner values, turn them into boxes where a call needs one, and
// compare all six bounds within 1e-9. The drag table needs no document, while the panel test
// builds its solids through the fixture's document.
struct Bounds {
    double x0, y0, z0, x1, y1, z1;
};

// The bounds are assigned directly, so the corners are refreshed last, once all six hold their
// final values.
CBoundBox MakeBox(const Bounds& b)
{
    CBoundBox box;
    box.XMin = b.x0;
    box.YMin = b.y0;
    box.ZMin = b.z0;
    box.XMax = b.x1;
    box.YMax = b.y1;
    box.ZMax = b.z1;
    box.UpdateCorners();
    return box;
}

// Failures name the bound by index: 0 to 2 are the minima in x, y, z and 3 to 5 the maxima.
void ExpectBounds(const CBoundBox& box, const Bounds& b, const std::string& what)
{
    const double got[6] = {box.XMin, box.YMin, box.ZMin, box.XMax, box.YMax, box.ZMax};
    const double want[6] = {b.x0, b.y0, b.z0, b.x1, b.y1, b.z1};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << what << " bound " << i;
}

}  // namespace

TEST(MoveLimits, TheMovingBoxIsPulledBackToTouchTheFirstObstacleItMeets)
{
    struct Case {
        const char* what;
        std::vector<Bounds> obstacles;
        Bounds moving;  // already at the end of the move
        // The box before the move is the moving box less (end - start): 50..150 with a move of 50
        // began at 0..100.
        CPoint3d start, end;
        // In every row the box and the end point shift by the same vector, so a correction of one
        // without the other fails.
        Bounds movingAfter;
        CPoint3d endAfter;
    };
    // The moving cube 100 was dragged from x = 0 to x = 50 (its box spans
    // 50..150 now), unless said otherwise.
    const Bounds cube{50, 0, 0, 150, 100, 100};
    // The slanting row shows how the stop is found: the box begins at 0..100 in x and y and
    // already overlaps the obstacle's y range 30..250, so x decides. Its right face meets x = 120
    // after 20, which gives the end point (20, 20). In the row with the deeper wall first, 150 -
    // 135 = 15 is taken back, and the face at 135 then clears the wall at 140.
    const Case cases[] = {
        {"a corner 10 inside a wall: back by 10",
         {{140, -50, -50, 240, 150, 150}}, cube, {0, 0, 0}, {50, 0, 0}, {40, 0, 0, 140, 100, 100}, {40, 0, 0}},
        {"a small post inside the box: back until the box's face meets it",
         {{130, 40, 40, 140, 60, 60}}, cube, {0, 0, 0}, {50, 0, 0}, {30, 0, 0, 130, 100, 100}, {30, 0, 0}},
        {"a move back along -Y into a wall behind",
         {{-50, -80, -50, 250, -10, 150}}, {50, -20, 0, 150, 80, 100}, {0, 0, 0}, {0, -20, 0},
         {50, -10, 0, 150, 90, 100}, {0, -10, 0}},
        {"crossing slabs: no corner inside either, no correction",
         {{90, 0, 40, 110, 100, 60}}, {50, 40, 0, 150, 60, 100}, {0, 0, 0}, {50, 0, 0},
         {50, 40, 0, 150, 60, 100}, {50, 0, 0}},
        {"a move shorter than 0.0003 is left alone",
         {{140, -50, -50, 240, 150, 150}}, cube, {0, 0, 0}, {0.0002, 0, 0}, cube, {0.0002, 0, 0}},
        {"the nearer of two walls in the array's order stops it; the far one is cleared",
         {{140, -50, -50, 240, 150, 150}, {145, -50, -50, 245, 150, 150}}, cube, {0, 0, 0}, {50, 0, 0},
         {40, 0, 0, 140, 100, 100}, {40, 0, 0}},
        {"the deeper wall first: it pulls back by 15, then the other is cleared",
         {{135, -50, -50, 240, 150, 150}, {140, -50, -50, 245, 150, 150}}, cube, {0, 0, 0}, {50, 0, 0},
         {35, 0, 0, 135, 100, 100}, {35, 0, 0}},
        {"an obstacle beside the path is not touched",
         {{0, 200, 0, 100, 300, 100}}, cube, {0, 0, 0}, {50, 0, 0}, cube, {50, 0, 0}},
        {"a box standing against a wall does not move into it",
         {{100, -50, -50, 200, 150, 150}}, cube, {0, 0, 0}, {50, 0, 0}, {0, 0, 0, 100, 100, 100}, {0, 0, 0}},
        {"nor is it held when it moves away",
         {{-100, -50, -50, 0, 150, 150}}, cube, {0, 0, 0}, {50, 0, 0}, cube, {50, 0, 0}},
        {"a box already reaching into its neighbour moves off it, not across it",
         {{60, -50, -50, 200, 150, 150}}, {-30, 0, 0, 70, 100, 100}, {0, 0, 0}, {-30, 0, 0},
         {-30, 0, 0, 70, 100, 100}, {-30, 0, 0}},
        {"a slanting move stops where the box first touches",
         {{120, 30, -50, 220, 250, 150}}, {50, 50, 0, 150, 150, 100}, {0, 0, 0}, {50, 50, 0},
         {20, 20, 0, 120, 120, 100}, {20, 20, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CBoundBox> owned;
        for (const Bounds& b : c.obstacles) owned.push_back(MakeBox(b));
        CArray<CBoundBox*> obstacles;
        // Addresses are taken only after the vector is full, since a later push_back could
        // reallocate it and leave the pointers dangling.
        for (CBoundBox& b : owned) obstacles.Add(&b);
        CBoundBox moving = MakeBox(c.moving);
        // The call changes the box and the end point in place, so each row hands over copies.
        CPoint3d end = c.end;
        LimitMoveByBoxes(obstacles, moving, c.start, end);
        ExpectBounds(moving, c.movingAfter, "moving");
        EXPECT_NEAR(end.x, c.endAfter.x, 1e-9);
        EXPECT_NEAR(end.y, c.endAfter.y, 1e-9);
        EXPECT_NEAR(end.z, c.endAfter.z, 1e-9);
    }
}

// The second panel lies partly at negative x and higher up, so each panel supplies some of the
// union's bounds: x runs from -100 to 600, with its centre at 250, and z from 0 to 350.
TEST_F(FabricTest, FigureBoxesAreCollectedAndUnitedFromAnEmptyBox)
{
    CSolid* a = CFurnitureFabric::CreatePanel(CPoint3d(0, 0, 0), doc.AddParamValue(600), doc.AddParamValue(500),
                                              doc.AddParamValue(18), "Боковина", nullptr, 0);
    CSolid* b = CFurnitureFabric::CreatePanel(CPoint3d(-100, 200, 300), doc.AddParamValue(50),
                                              doc.AddParamValue(50), doc.AddParamValue(50), "Боковина", nullptr, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    CArray<CFigure*> figures;
    figures.Add(a);
    figures.Add(b);
    // The out box held a far larger extent before: it takes no part.
    CBoundBox united = MakeBox({-5000, -5000, -5000, 5000, 5000, 5000});
    GetFiguresBoundBox(figures, united);
    ExpectBounds(united, {-100, 0, 0, 600, 500, 350}, "union");
    EXPECT_NEAR(united.Center.x, 250, 1e-9);
    EXPECT_NEAR(united.Corners[7].z, 350, 1e-9);

    CArray<CBoundBox*> boxes;
    // A box already in the list must not survive: the size afterwards is 2, not 3, and the first
    // entry is the first panel's box.
    boxes.Add(new CBoundBox(MakeBox({0, 0, 0, 1, 1, 1})));
    EXPECT_EQ(CollectBoundBoxes(figures, boxes), 2);
    ASSERT_EQ(boxes.GetSize(), 2);
    ExpectBounds(*boxes[0], {0, 0, 0, 600, 500, 18}, "first");
    ExpectBounds(*boxes[1], {-100, 200, 300, -50, 250, 350}, "second");
    // No figures: the boxes held go and the answer is 0.
    EXPECT_EQ(CollectBoundBoxes(CArray<CFigure*>(), boxes), 0);
    EXPECT_EQ(boxes.GetSize(), 0);
    // An empty figure list leaves the empty box.
    GetFiguresBoundBox(CArray<CFigure*>(), united);
    // The box still held the union of both panels before this call, so being empty shows that it
    // was reset.
    EXPECT_TRUE(united.IsEmpty());
}

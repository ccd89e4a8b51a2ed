// The wall as a document figure: copies that relink their openings, picks,
// points and lines by reference, crossings and moves.
#include "wall_fixture.h"

#include "architecture/paramdata.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace wall_fixture;

namespace {

// Stand-ins for door and window figures: groups named for their kind.
bool IsDoorStandIn(CFigure* f) { return f && f->m_Name.Find("door") == 0; }
// Find gives the position of the match, so only a name that begins with the word counts: "window
// 1" does, "my window" does not. A null figure is turned down before its name is read.
bool IsWindowStandIn(CFigure* f) { return f && f->m_Name.Find("window") == 0; }

class WallFigure : public WallDocTest {
protected:
    void SetUp() override
    {
        WallDocTest::SetUp();
        saved = GetWallOpeningHooks();
        // Starting from the saved set keeps every hook other than the two replaced below as it
        // was.
        WallOpeningHooks hooks = saved;
        hooks.isDoor = &IsDoorStandIn;
        hooks.isWindow = &IsWindowStandIn;
        SetWallOpeningHooks(hooks);
    }
    void TearDown() override
    {
        SetWallOpeningHooks(saved);
        WallDocTest::TearDown();
    }
    // Makes an opening that belongs to both the storey and the wall. Its name decides whether the
    // hooks see a door or a window, so it must begin with one of those words.
    CFigure* Opening(CSmartWall* wall, const char* name)
    {
        auto* g = new CGroup;
        g->m_Name = name;
        EXPECT_EQ(floor->AddFigure(g, 1), 0);
        wall->AddFigure(g);
        return g;
    }
    WallOpeningHooks saved;
};

// Two doors and one window are used so that a relink by kind alone would show: swapping "door 1"
// and "door 2" in the copy fails the name check.
TEST_F(WallFigure, ACopyRelinksEveryOpeningStepToItsOwnOpenings)
{
    CSmartWall* wall = Draw({P(0, 0), P(5000, 0)});
    Regenerate();
    CSolid* solid = wall->GetSolid();
    ASSERT_NE(solid, nullptr);
    struct Step {
        DWORD code;
        const char* member;
    };
    // A door in the wall, a bare door opening ("Hole") and a window.
    const Step steps[] = {{kStepDoorInWall, "door 1"}, {kStepDoorOpening, "door 2"}, {kStepWindowInWall, "window 1"}};
    for (const Step& s : steps) {
        CFigure* opening = Opening(wall, s.member);
        CParamData* rec = nullptr;
        // The record's class must suit the step: the window step takes a window record, both door
        // steps take a door record.
        if (s.code == kStepWindowInWall) rec = new CParamDataWindow;
        else rec = new CParamDataDoor;
        rec->SetReferencedFigure(opening);
        ASSERT_EQ(AddStepWithRecord(*solid, s.code, rec), 0);
    }
    auto* copy = dynamic_cast<CSmartWall*>(doc.CopyGroup(wall));
    ASSERT_NE(copy, nullptr);
    CSolid* copied = copy->GetSolid();
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(copied, solid);
    EXPECT_EQ(copied->m_SmartWall, copy);
    // The opening steps are read back at 1, 2 and 3, in the order they were added.
    for (size_t i = 0; i < std::size(steps); ++i) {
        auto* step = static_cast<CParamFunction*>(copied->GetFunction(static_cast<int>(i) + 1));
        CSelectPrim named, wallRef;
        // The cast doubles as the test of kind: it gives null for a door record, which the other
        // branch then reads.
        if (auto* w = dynamic_cast<CParamDataWindow*>(step->GetParamData())) {
            named = w->m_WindowFigure;
            wallRef = w->m_Wall;
        } else {
            auto* d = static_cast<CParamDataDoor*>(step->GetParamData());
            named = d->m_DoorFigure;
            wallRef = d->m_Wall;
        }
        CFigure* opening = doc.GetFigureOfPrim(&named);
        ASSERT_NE(opening, nullptr) << steps[i].member;
        EXPECT_EQ(opening->m_Name.Find(steps[i].member), 0) << steps[i].member;
        // The next three checks belong together: the opening is a member of the copy, not of the
        // source wall, and the record's wall reference carries the copy's ID.
        EXPECT_TRUE(copy->HasFigure(opening)) << steps[i].member;
        EXPECT_FALSE(wall->HasFigure(opening)) << steps[i].member;
        EXPECT_EQ(wallRef.ID, copy->m_ID) << steps[i].member;
    }
}

// The record is given no figure and the wall has no member openings, so the one door step finds
// nothing to pair with and Relink reports 1.
TEST_F(WallFigure, MoreOpeningStepsThanMembersFailTheRelink)
{
    CSmartWall* wall = Draw({P(0, 0), P(5000, 0)});
    Regenerate();
    auto* rec = new CParamDataDoor;
    ASSERT_EQ(AddStepWithRecord(*wall->GetSolid(), kStepDoorOpening, rec), 0);
    EXPECT_EQ(wall->Relink(), 1);
}

TEST_F(WallFigure, PicksNameTheNearestLineOfTheWall)
{
    CSmartWall* w = Draw({P(0, 0), P(5000, 0)});
    Regenerate();
    struct Case {
        const char* name;
        CPoint3d probe;
        int selector;
        double distance;
    };
    // The wall is 300 thick about its axis, so the faces lie at y = 150 and y = -150 and the last
    // two probes are 10 away. The first is measured to the axis start, about 11.18, not to the
    // line, which is only 5 away.
    const Case cases[] = {
        {"near the axis start", CPoint3d(10, 5, 0), kWallAxis, std::hypot(10.0, 5.0)},
        {"near the left face's start", CPoint3d(0, 140, 0), kWallLeftFace, 10.0},
        {"near the right face's end", CPoint3d(5000, -160, 0), kWallRightFace, 10.0},
    };
    for (const Case& c : cases) {
        CSelectPrim prim;
        const double d = w->PickPoint(c.probe, &prim);
        EXPECT_NEAR(d, c.distance, 1e-6) << c.name;
        EXPECT_EQ(prim.SubKind, c.selector) << c.name;
        EXPECT_EQ(prim.IsSubFigure, 1) << c.name;
        EXPECT_EQ(prim.ID, w->m_ID) << c.name;
        CPoint3d back;
        // The pick must lead back to the point it was measured to, so the distance from the probe
        // comes out the same.
        ASSERT_EQ(w->GetPoint(&prim, back), 0) << c.name;
        EXPECT_NEAR(back.DistanceTo(c.probe), c.distance, 1e-6) << c.name;
    }
    // A loaded wall (neither axis nor plan shown) cannot be picked.
    w->m_ShowAxis = 0;
    w->m_PlanMode = 0;
    CSelectPrim prim;
    // A huge distance stands for no hit.
    EXPECT_GE(w->PickPoint(CPoint3d(10, 5, 0), &prim), 1e20);
}

TEST_F(WallFigure, SubFiguresAndCrossingsByLine)
{
    CSmartWall* w = Draw({P(0, 0), P(5000, 0)});
    Regenerate();
    CSelectPrim prim;
    prim.SetFigure(static_cast<const CFigure*>(w));
    prim.IsSubFigure = 1;
    struct Case {
        int selector;
        int index;
        CFigure* expected;
    };
    // With no wall butting in, each face has a single span, so span index 1 gives null, as does
    // the unknown selector 7.
    const Case cases[] = {
        {kWallAxis, 0, w->m_Gener},
        {kWallRightFace, 0, w->m_OffsetRight},
        {kWallLeftFace, 0, w->m_OffsetLeft},
        {kWallLeftSpan, 0, w->m_LeftSpans[0]},
        {kWallLeftSpan, 1, nullptr},
        {kWallRightSpan, 0, w->m_RightSpans[0]},
        {7, 0, nullptr},
    };
    for (const Case& c : cases) {
        prim.SubKind = c.selector;
        prim.SubIndex = c.index;
        EXPECT_EQ(w->GetSubFigure(&prim), c.expected) << c.selector << " " << c.index;
    }
    // A line across the wall crosses both faces, the left one first.
    CPoint3d* pts = nullptr;
    // The line runs upwards and meets the right face first, yet the left crossing comes first: the
    // order goes by face, not along the line. The caller frees the array.
    const int n = w->CrossPointsLine(LINE_2P(CPoint3d(1000, -1000, 0), CPoint3d(1000, 1000, 0)), &pts);
    ASSERT_EQ(n, 2);
    EXPECT_NEAR(pts[0].y, 150.0, 1e-6);
    EXPECT_NEAR(pts[1].y, -150.0, 1e-6);
    std::free(pts);
}

TEST_F(WallFigure, AMoveCarriesAxisSpansOutlinesAndSolid)
{
    CSmartWall* w = Draw({P(0, 0), P(5000, 0)});
    Regenerate();
    w->Move(CPoint3d(0, 1, 0), 1000.0);
    EXPECT_NEAR(Start(w->m_Gener).y, 1000.0, 1e-9);
    EXPECT_NEAR(Start(w->m_LeftSpans[0]).y, 1150.0, 1e-9);
    EXPECT_NEAR(w->m_PlanOutlines[0]->GetPoint(0)->y, 850.0, 1e-6);
    // This point is inside only if the solid moved too: before the move the body reached no
    // further than y = 150.
    EXPECT_EQ(w->GetSolid()->IsPointInside(CPoint3d(2500, 1000, 1000)), 1);
}

}  // namespace

namespace {

class WallSaveLoad : public WallDocTest {};

TEST_F(WallSaveLoad, AReopenedHouseHasItsJoinsSpansAndOutlinesAgain)
{
    const std::vector<CPoint3d> c{P(0, 0), P(6000, 0), P(6000, 4000), P(0, 4000)};
    for (size_t i = 0; i < 4; ++i) Draw({c[i], c[(i + 1) % 4]}, 300);
    // The partition starts at y = 150, on the inner face of the bottom wall, so it butts there
    // instead of joining a corner.
    Draw({P(3000, 150), P(3000, 2000)}, 200);
    Regenerate();
    const doctest::Bytes bytes = doctest::StoreBytes(doc);

    CVexoDoc other;
    MakeActive(&other);
    doctest::LoadBytes(other, bytes);
    CArray<CFloor*> floors;
    other.GetFloors(floors);
    // A new document brings storeys of its own; the walls' is the last.
    ASSERT_GE(floors.GetSize(), 1);
    CFloor* storey = floors[floors.GetSize() - 1];
    // The checks below rely on drawing order: 0 to 3 are the outer walls, 4 is the partition.
    std::vector<CSmartWall*> walls = CSmartWall::WallsOf(storey);
    ASSERT_EQ(walls.size(), 5u);
    for (CSmartWall* w : walls) EXPECT_EQ(w->m_ShowAxis, 0);
    // Every wall is relinked before any join is checked, since each check also looks at the
    // neighbour.
    for (CSmartWall* w : walls) w->RelinkAfterLoad();
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(walls[i]->m_JoinKindEnd, 1) << i;
        EXPECT_EQ(walls[i]->m_JoinedWallEnd, walls[(i + 1) % 4]) << i;
        EXPECT_EQ(walls[(i + 1) % 4]->m_JoinedWallBeg, walls[i]) << i;
        EXPECT_DOUBLE_EQ(walls[i]->m_Thickness, 300.0) << i;
        EXPECT_EQ(walls[i]->GetSolid()->m_SmartWall, walls[i]) << i;
        EXPECT_EQ(walls[i]->m_PlanOutlines.size(), 1u) << i;
    }
    EXPECT_DOUBLE_EQ(walls[4]->m_Thickness, 200.0);
    CSmartWall::RegenerateWalls(storey);
    // The partition butts into the bottom wall's left (inner) face.
    EXPECT_EQ(walls[0]->m_LeftSpans.size(), 2u);
    EXPECT_EQ(walls[0]->m_RightSpans.size(), 1u);
    for (CSmartWall* w : walls) EXPECT_EQ(w->m_PlanOutlines.size(), 1u);
    for (CSmartWall* w : walls) w->m_NeedsRebuild = 1;
    EXPECT_EQ(CSmartWall::RebuildMarkedWalls(storey), 0);
    double total = 0.0;
    for (size_t i = 0; i < 4; ++i) total += Volume(*walls[i]->GetSolid());
    // The ring is (6300 x 4300 - 5700 x 3700) x 2700, within one part in a million; the partition
    // is left out of the sum.
    EXPECT_NEAR(total, 1.62e10, 1.62e4);
    // The local document is about to be destroyed, so the fixture's own becomes active again
    // first.
    MakeActive(&doc);
}

}  // namespace

// Wall joins, face lines and corner mitres, touches, and the regenerated
// solids of joined walls against analytic volumes.
#include "wall_fixture.h"

#include "architecture/storey.h"
#include "architecture/storey_walls.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace wall_fixture;

namespace {

class WallJoins : public WallDocTest {};

TEST_F(WallJoins, EndsJoinWithinTheirTolerances)
{
    // Thickness 400 both: the start tolerance is 1.2 * sqrt(200^2 + 200^2)
    // (about 339.4), the end tolerance 400 / 5 = 80.
    struct Case {
        const char* name;
        std::vector<CPoint3d> first, second;
        int secondBeg, secondEnd, firstBeg, firstEnd;
    };
    const Case cases[] = {
        {"start 300 from the other's end: joined", {P(0, 0), P(3000, 0)}, {P(3000, 300), P(3000, 3000)}, 4, 0, 0, 1},
        {"start 480 from the other's end: not joined", {P(0, 0), P(3000, 0)}, {P(3000, 480), P(3000, 3000)}, 0, 0, 0,
         0},
        {"start 300 from the other's start: joined start to start", {P(0, 0), P(3000, 0)},
         {P(0, -300), P(0, -3000)}, 3, 0, 3, 0},
        {"end 70 from the other's start: joined", {P(3000, 0), P(3000, 3000)}, {P(0, -3000), P(0, 0), P(2930, 0)}, 0,
         1, 4, 0},
        {"end 90 from the other's start: not joined", {P(3000, 0), P(3000, 3000)},
         {P(0, -3000), P(0, 0), P(2910, 0)}, 0, 0, 0, 0},
        {"end 70 from the other's end: joined end to end", {P(3000, 3000), P(3000, 0)},
         {P(0, -3000), P(0, 0), P(2930, 0)}, 0, 2, 0, 2},
    };
    for (const Case& c : cases) {
        floor = doc.AddFloor(c.name);
        CSmartWall* first = Draw(c.first, 400);
        CSmartWall* second = Draw(c.second, 400);
        EXPECT_EQ(second->m_JoinKindBeg, c.secondBeg) << c.name;
        EXPECT_EQ(second->m_JoinKindEnd, c.secondEnd) << c.name;
        EXPECT_EQ(first->m_JoinKindBeg, c.firstBeg) << c.name;
        EXPECT_EQ(first->m_JoinKindEnd, c.firstEnd) << c.name;
        if (c.secondBeg) {
            EXPECT_EQ(second->m_JoinedWallBeg, first) << c.name;
        }
        if (c.secondEnd) {
            EXPECT_EQ(second->m_JoinedWallEnd, first) << c.name;
        }
    }
}

TEST_F(WallJoins, AClosedRectangleIsMitredAtEveryCorner)
{
    const std::vector<CPoint3d> corners{P(0, 0), P(6000, 0), P(6000, 4000), P(0, 4000)};
    std::vector<CSmartWall*> walls;
    for (size_t i = 0; i < 4; ++i) walls.push_back(Draw({corners[i], corners[(i + 1) % 4]}, 300));
    Regenerate();
    double total = 0.0;
    for (size_t i = 0; i < 4; ++i) {
        CSmartWall* w = walls[i];
        CSmartWall* next = walls[(i + 1) % 4];
        EXPECT_EQ(w->m_JoinKindEnd, 1) << i;
        EXPECT_EQ(next->m_JoinKindBeg, 4) << i;
        EXPECT_EQ(w->m_JoinedWallEnd, next) << i;
        // The drawing runs anticlockwise: the left faces are inside. The
        // face lines meet at the mitred corners 150 in and out of the axis
        // corner.
        const CPoint3d c = corners[(i + 1) % 4];
        EXPECT_LT(End(w->m_OffsetLeft).DistanceTo(Start(next->m_OffsetLeft)), 1e-6) << i;
        EXPECT_LT(End(w->m_OffsetRight).DistanceTo(Start(next->m_OffsetRight)), 1e-6) << i;
        const double sx = c.x > 0 ? 1 : -1, sy = c.y > 0 ? 1 : -1;
        EXPECT_LT(End(w->m_OffsetRight).DistanceTo(CPoint3d(c.x + 150 * sx, c.y + 150 * sy, 0)), 1e-6) << i;
        EXPECT_LT(End(w->m_OffsetLeft).DistanceTo(CPoint3d(c.x - 150 * sx, c.y - 150 * sy, 0)), 1e-6) << i;
        CSolid* s = w->GetSolid();
        ASSERT_NE(s, nullptr) << i;
        EXPECT_TRUE(Closed(*s)) << i;
        total += Volume(*s);
    }
    // (6300 x 4300 - 5700 x 3700) x 2700: mitres neither overlap nor gap.
    EXPECT_NEAR(total, 1.62e10, 1.62e4);
}

// A room whose third wall is curved (its axis bent into an arc, or made a
// Bezier curve with a control point pulled out): the curved faces meet the
// straight neighbours' faces exactly at the corners, so the storey's inner
// and outer outlines still close and the slab and ceiling are made.
TEST_F(WallJoins, CurvedWallsMeetTheirNeighboursExactly)
{
    struct Case {
        const char* name;
        bool arc;  // else a Bezier
    };
    InstallStoreyWalls();
    for (const Case& c : {Case{"arc", true}, Case{"Bezier", false}}) {
        SCOPED_TRACE(c.name);
        for (CSmartWall* w : CSmartWall::WallsOf(floor)) w->GetGener()->DeleteLinksAndFillets();
        CSmartWall::RemoveDeletedWalls(floor);
        const std::vector<CPoint3d> corners{P(0, 0), P(0, 4000), P(6000, 4000), P(6000, 0)};
        std::vector<CSmartWall*> walls;
        for (size_t i = 0; i < 4; ++i) walls.push_back(Draw({corners[i], corners[(i + 1) % 4]}, 300));
        Regenerate();
        CSmartLine* axis = walls[2]->GetGener();
        if (c.arc) {
            ASSERT_EQ(axis->LinkToArc(0, P(6800, 2000)), 0);
        } else {
            ASSERT_EQ(axis->LinkToBezier(0), 0);
            CSelectPrim knot;
            knot.Kind = 10;
            knot.SubIndex = axis->GetLink(0, 0)->m_id;
            knot.Index = 1;
            ASSERT_EQ(axis->MoveKnot(&knot, P(7000, 4000 - 4000.0 / 3), nullptr), 0);
        }
        walls[2]->m_NeedsRebuild = 1;
        Regenerate();
        for (size_t i = 0; i < 4; ++i) {
            CSmartWall* w = walls[i];
            CSmartWall* next = walls[(i + 1) % 4];
            EXPECT_LT(End(w->m_OffsetLeft).DistanceTo(Start(next->m_OffsetLeft)), 0.0003) << i;
            EXPECT_LT(End(w->m_OffsetRight).DistanceTo(Start(next->m_OffsetRight)), 0.0003) << i;
        }
        ASSERT_EQ(UpdateSlabs(*floor, &doc), 0);
        EXPECT_EQ(GetSlabs(*floor, &doc).size(), 1u);
        EXPECT_NE(GetCeiling(*floor, &doc), nullptr);
    }
}

TEST_F(WallJoins, OneWallAroundAClosedAxisHasTheSameVolume)
{
    // Drawn both ways round: the faces swap sides, the body is the same.
    const std::vector<std::vector<CPoint3d>> axes = {
        {P(0, 0), P(6000, 0), P(6000, 4000), P(0, 4000), P(0, 0)},
        {P(0, 0), P(0, 4000), P(6000, 4000), P(6000, 0), P(0, 0)},
    };
    for (const auto& axis : axes) {
        floor = doc.AddFloor("F");
        CSmartWall* w = Draw(axis, 300);
        ASSERT_TRUE(w->m_Gener->IsClosed());
        Regenerate();
        ASSERT_NE(w->GetSolid(), nullptr);
        EXPECT_TRUE(Closed(*w->GetSolid()));
        EXPECT_NEAR(Volume(*w->GetSolid()), 1.62e10, 1.62e4);
        EXPECT_EQ(w->m_PlanOutlines.size(), 4u);
    }
}

TEST_F(WallJoins, AWallContinuesThePreviousOneAtTheirLinesCrossing)
{
    struct Case {
        const char* name;
        std::vector<CPoint3d> next;
        bool joined;
        CPoint3d corner;
    };
    const Case cases[] = {
        {"off the end: both ends meet where the lines cross", {P(5100, 100), P(5100, 3000)}, true, P(5100, 0)},
        {"already at the end", {P(5000, 0), P(5000, 3000)}, true, P(5000, 0)},
        {"parallel: nothing moves", {P(5100, 100), P(8000, 100)}, false, P(5000, 0)},
    };
    for (const Case& c : cases) {
        floor = doc.AddFloor(c.name);
        CSmartWall* prev = Draw({P(0, 0), P(5000, 0)}, 300);
        auto* next = new CSmartWall(2700, 300, 0, 2);
        ASSERT_EQ(floor->AddFigure(next, 1), 0);
        CPoint3d a = c.next[0], b = c.next[1];
        next->m_Gener->AddLink(CSmartLine::MakeStraight(a, b));
        next->CreateOffsets();
        EXPECT_EQ(next->ContinueFrom(prev), c.joined) << c.name;
        EXPECT_LT(End(prev->m_Gener).DistanceTo(c.corner), 1e-6) << c.name;
        if (c.joined) {
            EXPECT_LT(Start(next->m_Gener).DistanceTo(c.corner), 1e-6) << c.name;
            EXPECT_EQ(next->m_JoinKindBeg, 4) << c.name;
            EXPECT_EQ(prev->m_JoinKindEnd, 1) << c.name;
        }
    }
}

TEST_F(WallJoins, ATStartTouchesTheLeftFace)
{
    CSmartWall* a = Draw({P(0, 0), P(6000, 0)}, 300);
    Regenerate();
    CSmartWall* b = Draw({P(3000, 0), P(3000, 3000)}, 300);
    EXPECT_EQ(b->m_JoinKindBeg, 0);
    EXPECT_TRUE(b->TestTouchBeg(a) || (b->CreateOffsets() == 0 && b->TestTouchBeg(a)));
    // The touch holds the start on A's left face (y = 150).
    EXPECT_NEAR(Start(b->m_Gener).y, 150.0, 1e-6);
    EXPECT_NEAR(Start(b->m_Gener).x, 3000.0, 1e-6);
    Regenerate();
    EXPECT_EQ(b->m_IsTouchBeg, 1);
    EXPECT_NEAR(Start(b->m_OffsetLeft).y, 150.0, 1e-6);
    EXPECT_NEAR(Start(b->m_OffsetRight).y, 150.0, 1e-6);
}

TEST_F(WallJoins, AThreeSegmentAxisWithNearEndsCloses)
{
    struct Case {
        const char* name;
        CPoint3d last;
        bool closed;
    };
    // Thickness 400: ends nearer than 200 close.
    const Case cases[] = {
        {"ends 150 apart", P(0, 150), true},
        {"ends 250 apart", P(0, 250), false},
    };
    for (const Case& c : cases) {
        floor = doc.AddFloor(c.name);
        CSmartWall* w = Draw({P(0, 0), P(4000, 0), P(4000, 3000), c.last}, 400);
        EXPECT_EQ(w->m_Gener->IsClosed() != 0, c.closed) << c.name;
        if (c.closed) {
            EXPECT_LT(End(w->m_Gener).DistanceTo(P(0, 0)), 1e-6) << c.name;
        }
    }
}

}  // namespace

namespace {

// ---- Butt joints and face spans ---------------------------------------------------------------------------

class WallSpans : public WallDocTest {};

TEST_F(WallSpans, AButtingWallCutsTheFaceItEndsOn)
{
    struct Case {
        const char* name;
        std::vector<CPoint3d> butting;
        size_t rightSpans, rightRecords;
        double gapFrom, gapTo;  // x of the gap on B's right face
    };
    // B along x, 300 thick, its right face at y = -150; A 200 thick.
    const Case cases[] = {
        {"A ends on B's right face", {P(3000, -3000), P(3000, -150)}, 2, 1, 2900, 3100},
        {"A ends inside B", {P(4000, -3000), P(4000, -100)}, 2, 1, 3900, 4100},
        {"A joined at B's start: a corner, no butt", {P(0, -3000), P(0, 0)}, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        floor = doc.AddFloor(c.name);
        CSmartWall* b = Draw({P(0, 0), P(6000, 0)}, 300);
        Regenerate();
        CSmartWall* a = Draw(c.butting, 200);
        Regenerate();
        EXPECT_EQ(b->m_ButtsRight.size(), c.rightRecords) << c.name;
        EXPECT_TRUE(b->m_ButtsLeft.empty()) << c.name;
        ASSERT_EQ(b->m_RightSpans.size(), c.rightSpans) << c.name;
        EXPECT_EQ(b->m_LeftSpans.size(), 1u) << c.name;
        if (c.rightSpans == 2) {
            // Ordered along the face: the first keeps the face's start.
            CSmartLine* first = b->m_RightSpans[0];
            CSmartLine* second = b->m_RightSpans[1];
            EXPECT_NEAR(End(first).x, c.gapFrom, 1e-6) << c.name;
            EXPECT_NEAR(Start(second).x, c.gapTo, 1e-6) << c.name;
            EXPECT_NEAR(Start(second).x - End(first).x, 200.0, 1e-6) << c.name;
            EXPECT_EQ(first->m_Dimens.size(), 1u) << c.name;
            EXPECT_EQ(second->m_Dimens.size(), 1u) << c.name;
            EXPECT_EQ(a->m_IsTouchEnd, 1) << c.name;
        } else {
            EXPECT_EQ(a->m_JoinKindEnd, 3 - 2) << c.name;
            EXPECT_TRUE(b->m_RightSpans[0]->m_Dimens.empty()) << c.name;
        }
        // The solids stay closed: the plan spans do not open the faces.
        ASSERT_NE(b->GetSolid(), nullptr) << c.name;
        EXPECT_TRUE(Closed(*b->GetSolid())) << c.name;
    }
}

TEST_F(WallSpans, RecordsSortByKeyDescending)
{
    CSmartWall* b = Draw({P(0, 0), P(6000, 0)}, 300);
    Regenerate();
    Draw({P(1000, -3000), P(1000, -150)}, 200);
    Draw({P(4000, -3000), P(4000, -150)}, 200);
    Regenerate();
    ASSERT_EQ(b->m_ButtsRight.size(), 2u);
    EXPECT_GT(b->m_ButtsRight[0].key, b->m_ButtsRight[1].key);
    ASSERT_EQ(b->m_RightSpans.size(), 3u);
    double spans = 0.0;
    for (CSmartLine* s : b->m_RightSpans) spans += s->GetLength();
    EXPECT_NEAR(spans, 6000.0 - 400.0, 1e-6);
}

}  // namespace

namespace {

// ---- Grips and axis editing -----------------------------------------------------------------------------

class WallGrips : public WallDocTest {};

TEST_F(WallGrips, AReleasedEndSnapsOntoANearFaceCorner)
{
    // A's face corner (5000, 150); B runs towards it, its right face at
    // y = 150. Thickness 300: the snap reaches 300 / 1.8 (about 166.7).
    struct Case {
        const char* name;
        double endX;
        double afterX;
    };
    const Case cases[] = {
        {"150 away: snaps", 5150, 5000},
        {"170 away: stays", 5170, 5170},
    };
    for (const Case& c : cases) {
        floor = doc.AddFloor(c.name);
        Draw({P(0, 0), P(5000, 0)}, 300);
        CSmartWall* b = Draw({P(10000, 0), P(c.endX, 0)}, 300);
        Regenerate();
        ASSERT_EQ(b->m_JoinKindEnd, 0) << c.name;
        CLinkLine* last = b->m_Gener->GetLink(0, 0);
        CSelectPrim knot;
        knot.SetFigure(static_cast<const CFigure*>(b));
        knot.Kind = 10;
        knot.IsSubFigure = 1;
        knot.SubIndex = last->m_id;
        knot.Index = last->m_num - 1;
        b->SnapEndAfterDrag(&knot);
        EXPECT_NEAR(End(b->m_Gener).x, c.afterX, 1e-6) << c.name;
        EXPECT_NEAR(End(b->m_Gener).y, 0.0, 1e-6) << c.name;
    }
}

TEST_F(WallGrips, AClosingSegmentNearTheVerticalIsStraightened)
{
    struct Case {
        const char* name;
        double degrees;
        int type;
    };
    const Case cases[] = {
        {"4 degrees off: vertical", 4.0, LINK_VERT},
        {"6 degrees off: stays slanted", 6.0, LINK_STRAIGHT},
    };
    for (const Case& c : cases) {
        floor = doc.AddFloor(c.name);
        const double x = 3000.0 * std::tan(c.degrees * std::numbers::pi / 180.0);
        CSmartWall* w = Draw({P(0, 0), P(4000, 0), P(4000, 3000), P(x, 3000), P(0, 0)}, 300);
        ASSERT_EQ(w->m_Gener->GetLinkCount(), 4) << c.name;
        EXPECT_TRUE(w->m_Gener->IsClosed()) << c.name;
        CLinkLine* closing = w->m_Gener->GetLink(3, 0);
        EXPECT_EQ(closing->GetType(), c.type) << c.name;
        if (c.type == LINK_VERT) {
            EXPECT_NEAR(closing->PointXYZ(0).x, closing->PointXYZ(1).x, 1e-6) << c.name;
        }
    }
}

TEST_F(WallGrips, DraggingAnEndCarriesTheJoinedWall)
{
    CSmartWall* a = Draw({P(0, 0), P(5000, 0)}, 300);
    CSmartWall* b = Draw({P(5000, 0), P(5000, 3000)}, 300);
    Regenerate();
    ASSERT_EQ(a->m_JoinKindEnd, 1);
    CLinkLine* last = a->m_Gener->GetLink(0, 0);
    CSelectPrim knot;
    knot.SetFigure(static_cast<const CFigure*>(a));
    knot.Kind = 10;
    knot.IsSubFigure = 1;
    knot.SubIndex = last->m_id;
    knot.Index = last->m_num - 1;
    ASSERT_TRUE(a->MoveAxisKnot(&knot, CPoint3d(1, 0, 0), 500.0));
    EXPECT_NEAR(End(a->m_Gener).x, 5500.0, 1e-6);
    EXPECT_NEAR(Start(b->m_Gener).x, 5500.0, 1e-6);
    EXPECT_NEAR(Start(b->m_Gener).y, 0.0, 1e-6);
    // The faces follow at once (the short regeneration).
    EXPECT_NEAR(End(a->m_OffsetLeft).x, 5350.0, 1e-6);
    EXPECT_NEAR(Start(b->m_OffsetLeft).x, 5350.0, 1e-6);
}

// A room whose right wall is bent into an arc (the arc gets a new segment
// id and three points, so what its neighbours recorded at the join no longer
// names its ends): dragging a corner at the arc, by either wall's grip, moves
// both walls' axis ends there. The arc keeps its other end and refits
// through the point 5 % of its old length from that end; the faces still
// meet at both of its corners.
TEST_F(WallGrips, AnArcWallFollowsADraggedCorner)
{
    struct Case {
        const char* name;
        int dragged;     // the wall whose grip is dragged
        bool atEnd;      // its end grip, else its start grip
        CPoint3d move;   // of the corner
        bool arcStart;   // the corner is the arc's start, else its end
    };
    const Case cases[] = {
        {"the straight wall's end grip", 1, true, CPoint3d(500, 300, 0), true},
        {"the arc's own start grip", 2, false, CPoint3d(500, 300, 0), true},
        {"the next wall's start grip", 3, false, CPoint3d(300, 0, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        floor = doc.AddFloor(c.name);
        const std::vector<CPoint3d> corners{P(0, 0), P(0, 4000), P(6000, 4000), P(6000, 0)};
        std::vector<CSmartWall*> walls;
        for (size_t i = 0; i < 4; ++i) walls.push_back(Draw({corners[i], corners[(i + 1) % 4]}, 300));
        Regenerate();
        CSmartLine* axis = walls[2]->GetGener();
        ASSERT_EQ(axis->LinkToArc(0, P(6800, 2000)), 0);
        walls[2]->m_NeedsRebuild = 1;
        Regenerate();
        CLinkLine* arc = axis->GetLink(0, 0);
        ASSERT_EQ(arc->GetType(), LINK_ARC);
        const CPoint3d corner = (c.arcStart ? corners[2] : corners[3]) + c.move;
        const CPoint3d kept = c.arcStart ? corners[3] : corners[2];
        CPoint3d guide;
        ASSERT_EQ(arc->PointAtLength((c.arcStart ? 0.95 : 0.05) * arc->GetLength(), guide), 0);
        ASSERT_EQ(arc->ProjectPoint(guide, guide), 0);  // onto the circle itself

        CSmartWall* w = walls[static_cast<size_t>(c.dragged)];
        CLinkLine* link = w->m_Gener->GetLink(c.atEnd ? w->m_Gener->GetLinkCount() - 1 : 0, 0);
        CSelectPrim knot;
        knot.SetFigure(static_cast<const CFigure*>(w));
        knot.Kind = 10;
        knot.IsSubFigure = 1;
        knot.SubIndex = link->m_id;
        knot.Index = c.atEnd ? link->m_num - 1 : 0;
        const double distance = c.move.Length();
        ASSERT_TRUE(w->MoveAxisKnot(&knot, c.move * (1.0 / distance), distance));

        arc = axis->GetLink(0, 0);
        ASSERT_EQ(arc->GetType(), LINK_ARC);
        const CPoint3d arcCorner = c.arcStart ? Start(axis) : End(axis);
        const CPoint3d arcKept = c.arcStart ? End(axis) : Start(axis);
        EXPECT_LT(arcCorner.DistanceTo(corner), 1e-6);
        EXPECT_LT(arcKept.DistanceTo(kept), 1e-6);
        // Its circle (start, centre, end records) passes through the guide.
        const CPoint3d centre = arc->PointXYZ(1);
        const double radius = centre.DistanceTo(arc->PointXYZ(0));
        EXPECT_NEAR(centre.DistanceTo(arc->PointXYZ(2)), radius, 1e-6);
        EXPECT_NEAR(centre.DistanceTo(guide), radius, 1e-6);
        CSmartWall* straight = c.arcStart ? walls[1] : walls[3];
        EXPECT_LT((c.arcStart ? End(straight->m_Gener) : Start(straight->m_Gener)).DistanceTo(corner), 1e-6);
        for (size_t i : {size_t(1), size_t(2)}) {
            EXPECT_LT(End(walls[i]->m_OffsetLeft).DistanceTo(Start(walls[i + 1]->m_OffsetLeft)), 0.0003) << i;
            EXPECT_LT(End(walls[i]->m_OffsetRight).DistanceTo(Start(walls[i + 1]->m_OffsetRight)), 0.0003) << i;
        }
    }
}

}  // namespace

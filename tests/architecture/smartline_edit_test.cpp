// The smart line met by other curves, cut, joined, reversed, extended and
// with its segments turned into other kinds; and its picks, texts and dumps.
#include "smartline_fixture.h"

#include "architecture/smartline.h"
#include "curves/figures/circle3d.h"
#include "curves/figures/fillet.h"
#include "curves/figures/linefig.h"
#include "curves/pointlist/line.h"
#include "curves/segments/arc.h"
#include "curves/segments/linkline.h"
#include "curves/segments/linkline_hv.h"
#include "document/radiusdata.h"
#include "geometry/plane.h"
#include "geometry/textfunc.h"
#include "platform/file.h"
#include "sketch/constraint_kinds.h"
#include "sketch/dimens.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Every point in these tests lies in the plane z = 0, so expected values need only x and y.
CPoint3d P(double x, double y) { return CPoint3d(x, y, 0.0); }

using SmartLineEditTest = smartline_fixture::SmartLineDocTest;

// Start and End hand the result of GetLink(0) or GetLastLink() straight on, so they need a line
// with at least one segment.
CPoint3d Start(CSmartLine* line) { return line->GetLinkStartPoint(line->GetLink(0)); }
CPoint3d End(CSmartLine* line) { return line->GetLinkEndPoint(line->GetLastLink()); }

// Lists the segment ids in the order the segments stand in the line. Each id is followed by a
// space, so expected strings end with one too, as in "0 1 ".
std::string Ids(const CSmartLine* line)
{
    std::string out;
    for (int i = 0; i < line->GetNumLines(); ++i) out += std::to_string(line->GetLink(i)->m_id) + " ";
    return out;
}

// Crossing hands back a malloc-style array through its second argument and the count as its
// result. The points are copied into a vector and the array is released with free, not delete[].
// With no crossings the pointer may stay null: an empty range is copied and free does nothing.
std::vector<CPoint3d> Crossings(CSmartLine& line, CContour* other)
{
    CPoint3d* pts = nullptr;
    const int n = line.Crossing(other, pts);
    std::vector<CPoint3d> out(pts, pts + n);
    std::free(pts);
    return out;
}

}  // namespace

// ---- Crossings ---------------------------------------------------------------------------------

TEST_F(SmartLineEditTest, CrossingsWithEveryKindOfCurveArePlanPointsKeptOnce)
{
    CSmartLine* line = AddLine({P(0, 0), P(100, 0), P(100, 100)});
    // A polyline crossing both segments.
    CLineFig poly;
    // The first edge meets y = 0 at (50, 0) and the last meets x = 100 at (100, 50). The middle
    // edge, from (50, 10) to (80, 50), stays clear of both segments. The checks below also pin the
    // order, which follows the line from its start.
    for (const CPoint3d& p : {P(50, -10), P(50, 10), P(80, 50), P(110, 50)}) poly.AddPoint(p);
    std::vector<CPoint3d> x = Crossings(*line, &poly);
    ASSERT_EQ(x.size(), 2u);
    EXPECT_NEAR(x[0].DistanceTo(P(50, 0)), 0.0, 1e-9);
    EXPECT_NEAR(x[1].DistanceTo(P(100, 50)), 0.0, 1e-9);
    // An edge through the corner meets both segments there: one point.

    CLineFig throughCorner;
    for (const CPoint3d& p : {P(90, -10), P(110, 10)}) throughCorner.AddPoint(p);
    EXPECT_EQ(Crossings(*line, &throughCorner).size(), 1u);

    // The circle is centred on the corner, so it cuts each segment once, at (90, 0) and (100, 10).
    // Only the distance from the centre is checked, which leaves the order open.
    CCircle3D circle(P(100, 0), 10.0);
    x = Crossings(*line, &circle);
    ASSERT_EQ(x.size(), 2u);
    for (const CPoint3d& p : x) EXPECT_NEAR(p.DistanceTo(P(100, 0)), 10.0, 1e-6);

    // Overlapping collinear lines give what the segments give, merged.
    CSmartLine* along = AddLine({P(50, 0), P(150, 0)});
    // The lines share the stretch from x = 50 to x = 100. How many points that yields is left
    // open; what must hold is that they lie in the plane and that no two are closer than 0.001.
    x = Crossings(*line, along);
    for (size_t i = 0; i < x.size(); ++i) {
        EXPECT_EQ(x[i].z, 0.0);
        for (size_t j = i + 1; j < x.size(); ++j) EXPECT_GE(x[i].DistanceTo(x[j]), 0.001);
    }

    // The plane x = 30 cuts the first segment once and is parallel to the second, hence one point.
    // The array belongs to the caller and is released with free, as with Crossing.
    CPlane plane(P(30, 0), CPoint3d(1, 0, 0));
    CPoint3d* cut = nullptr;
    ASSERT_EQ(line->PlaneSection(plane, cut), 1);
    EXPECT_NEAR(cut[0].DistanceTo(P(30, 0)), 0.0, 1e-6);
    std::free(cut);
}

TEST_F(SmartLineEditTest, CrossingWithAFigureThatIsNoCurveIsAnError)
{
    CSmartLine* line = AddLine({P(0, 0), P(100, 0)});
    // A contour of text type is none of the curves the crossing code knows. The caller gets an
    // empty result, and the reason goes only to the message sink.
    CContour text(FIG_TYPE_TEXT, 0);
    EXPECT_TRUE(Crossings(*line, &text).empty());
    EXPECT_TRUE(sink.Saw("CSmartLine::Crossing\nBad Type of CContour."));
}

// ---- Cutting -----------------------------------------------------------------------------------

TEST_F(SmartLineEditTest, SplitAtAVertexDropsTheEmptyCopyAndMidSegmentSharesTheSegment)
{
    // `kept` and `parted` are segment counts. A cut at the vertex (10, 10) shares out the four
    // segments as 2 and 2. A cut inside a segment leaves a piece of it on both sides, so the
    // counts add up to five: 2 and 3 at (10, 5), 1 and 4 at (3, 0).
    struct Case {
        CPoint3d at;
        int kept, parted;
        double keptLength;
    };
    // Segments 0..3 of 10 each along a staircase.
    const Case cases[] = {{P(10, 10), 2, 2, 20.0}, {P(10, 5), 2, 3, 15.0}, {P(3, 0), 1, 4, 3.0}};
    for (const Case& c : cases) {
        CSmartLine* line = AddLine({P(0, 0), P(10, 0), P(10, 10), P(20, 10), P(20, 20)});
        // The line gets a colour of its own because the last check of the loop expects the parted
        // piece to carry kColor and not the colour of the line it came from.
        line->SetColor(0x123456);
        std::unique_ptr<CSmartLine> part(line->SplitAt(c.at));
        ASSERT_TRUE(part) << c.keptLength;
        EXPECT_EQ(line->GetNumLines(), c.kept) << c.keptLength;
        EXPECT_EQ(part->GetNumLines(), c.parted) << c.keptLength;
        EXPECT_NEAR(line->GetLength(), c.keptLength, 1e-9);
        // The whole staircase is 40 long, so the two lengths together show that nothing was lost
        // or doubled at the cut.
        EXPECT_NEAR(part->GetLength(), 40.0 - c.keptLength, 1e-9);
        EXPECT_NEAR(End(line).DistanceTo(c.at), 0.0, 1e-9);
        EXPECT_NEAR(Start(part.get()).DistanceTo(c.at), 0.0, 1e-9);
        EXPECT_EQ(part->CFigure::m_Color, CSmartLine::kColor);
    }
}

TEST_F(SmartLineEditTest, CutAfterLinkKeepsIdsAndRefusesTheLastSegment)
{
    CSmartLine* line = AddLine({P(0, 0), P(10, 0), P(10, 10), P(20, 10), P(20, 20)});
    auto* dim = CDimens::MakeLinear(CONSTR_LENGTH_CONST, CSelectPrim(), "10");
    dim->m_Prim.SetFigure(static_cast<const CFigure*>(line));
    // The dimension is tied to segment 3, which ends up in the parted piece, so the cut has to
    // deal with a binding whose segment is no longer in this line.
    dim->m_Prim.SubIndex = 3;
    dim->m_Prim.Index = 1;
    line->AddDimension(dim);
    // Nothing follows segment 3, so there would be no second piece. The call returns null with a
    // message and leaves the line whole for the cut below.
    EXPECT_EQ(line->CutAfterLink(3), nullptr);
    EXPECT_TRUE(sink.Saw("Нельзя разъединить по крайней точке!"));
    std::unique_ptr<CSmartLine> part(line->CutAfterLink(1));
    ASSERT_TRUE(part);
    EXPECT_EQ(Ids(line), "0 1 ");
    EXPECT_EQ(Ids(part.get()), "2 3 ");
    // The dimension of a segment that left the line went with it.
    EXPECT_TRUE(line->m_Dimens.empty());
    // The piece keeps ids 2 and 3, so its next free id is 4. Counting from its number of segments
    // would give 2, which is already taken.
    EXPECT_EQ(part->TakeNextId(), 4);
}

TEST_F(SmartLineEditTest, CutPieceRemovesThePickedSideBetweenTheSelectedCutters)
{
    struct Case {
        std::vector<double> cutters;  // x of vertical cutting polylines
        double pick;
        double keptFrom, keptTo;      // what stays in the line
        double tailFrom;              // start of the returned part (-1: none)
    };
    // The piece removed is the one around the pick, bounded by the nearest cutter on each side or
    // by the line's end. With cutters at 30 and 60, a pick at 10 removes 0 to 30 and one at 80
    // removes 60 to 100. A pick at 45 removes 30 to 60, and only then is there a second part to
    // return.
    const Case cases[] = {
        {{30}, 10, 30, 100, -1},
        {{30}, 50, 0, 30, -1},
        {{30, 60}, 10, 30, 100, -1},
        {{30, 60}, 80, 0, 60, -1},
        {{30, 60}, 45, 0, 30, 60},
    };
    for (const Case& c : cases) {
        // The cutters are taken from the document's selection, so those of the previous case must
        // leave it first or they would bound this case's piece as well.
        doc.FreeSelected();
        // The knot at x = 40 lies between the cutters at 30 and 60, so the middle piece covers
        // parts of two segments and not just a stretch of one.
        CSmartLine* line = AddLine({P(0, 0), P(40, 0), P(100, 0)});
        for (double x : c.cutters) {
            auto* cutter = new CLineFig(P(x, -10), P(x, 10));
            ASSERT_EQ(doc.AddFigure(cutter), 0);
            doc.m_Selection.AddFigure(cutter);
        }
        std::unique_ptr<CFigure> tail(line->CutPieceAt(nullptr, P(c.pick, 0)));
        EXPECT_NEAR(Start(line).x, c.keptFrom, 1e-9) << c.pick;
        EXPECT_NEAR(End(line).x, c.keptTo, 1e-9) << c.pick;
        // When an end piece is removed, the line itself keeps what is left and the result is null,
        // not an empty line.
        if (c.tailFrom < 0) {
            EXPECT_FALSE(tail) << c.pick;
            continue;
        }
        auto* part = dynamic_cast<CSmartLine*>(tail.get());
        ASSERT_TRUE(part) << c.pick;
        EXPECT_NEAR(Start(part).x, c.tailFrom, 1e-9);
        EXPECT_NEAR(End(part).x, 100.0, 1e-9);
    }
}

TEST_F(SmartLineEditTest, CutPieceWithoutCrossingsLeavesTheRoundedLineAlone)
{
    CSmartLine* line = AddRectangle(100, 50);
    ASSERT_EQ(line->AddFilletByRadius(5.0, 0, 1), 0);
    // No cutter is selected here, so there is nothing to bound a piece. The call must return null
    // and also leave the fillet and the four segments as they were.
    EXPECT_EQ(line->CutPieceAt(nullptr, P(0, 20)), nullptr);
    EXPECT_EQ(line->GetFilletCount(), 1);
    EXPECT_EQ(line->GetNumLines(), 4);
}

TEST_F(SmartLineEditTest, SplitByContoursGivesThePartsAfterEachCrossingLastFirst)
{
    CSmartLine* line = AddLine({P(0, 0), P(100, 0)});
    // Two cutters cross inside the line, the third touches only its end at x = 100, and the fourth
    // entry is the line itself. The last two must add no part, hence n = 2.
    CLineFig a(P(25, -5), P(25, 5)), b(P(75, -5), P(75, 5)), end(P(100, -5), P(100, 5));
    CContour* cutters[] = {&a, &b, &end, line};
    int n = 0;
    CFigure** parts = line->SplitByContours(cutters, 4, n);
    ASSERT_EQ(n, 2);
    // The parts come last first: 75 to 100, then 25 to 75. The line itself keeps the stretch
    // before the first crossing, 0 to 25.
    auto* last = static_cast<CSmartLine*>(parts[0]);
    auto* middle = static_cast<CSmartLine*>(parts[1]);
    EXPECT_NEAR(Start(last).x, 75.0, 1e-9);
    EXPECT_NEAR(Start(middle).x, 25.0, 1e-9);
    EXPECT_NEAR(End(middle).x, 75.0, 1e-9);
    EXPECT_NEAR(End(line).x, 25.0, 1e-9);
    // The caller owns both the parts and the array: the parts are deleted one by one, the array is
    // released with free.
    delete parts[0];
    delete parts[1];
    std::free(parts);
    CLineFig away(P(200, -5), P(200, 5));
    CContour* none[] = {&away};
    // n still holds 2 from the call above, so the zero checked next shows that the count is
    // written even when nothing crosses.
    EXPECT_EQ(line->SplitByContours(none, 1, n), nullptr);
    EXPECT_EQ(n, 0);
}

TEST_F(SmartLineEditTest, CutBetweenDropsTheMiddleAndGivesTheTail)
{
    struct Case {
        double a, b;
        double keptFrom, keptTo, tailFrom, tailTo;  // tail -1: none
    };
    // The two points may come in either order, as the first two cases show. When one of them is an
    // end of the line, a single piece is left; it stays in the line and no tail is returned, even
    // if it is the far piece, as with 0 and 70.
    const Case cases[] = {
        {30, 60, 0, 30, 60, 100},
        {60, 30, 0, 30, 60, 100},
        {0, 70, 70, 100, -1, -1},  // from the start: everything before 70 goes
        {40, 100, 0, 40, -1, -1},
    };
    for (const Case& c : cases) {
        CSmartLine* line = AddLine({P(0, 0), P(50, 0), P(100, 0)});
        std::unique_ptr<CSmartLine> tail(line->CutBetween(P(c.a, 0), P(c.b, 0)));
        EXPECT_NEAR(Start(line).x, c.keptFrom, 1e-9) << c.a << " " << c.b;
        EXPECT_NEAR(End(line).x, c.keptTo, 1e-9) << c.a << " " << c.b;
        // The ends alone would not reveal a segment that runs back over itself or a leftover from
        // the dropped middle; the length does.
        EXPECT_NEAR(line->GetLength(), c.keptTo - c.keptFrom, 1e-9) << c.a << " " << c.b;
        if (c.tailFrom < 0) {
            EXPECT_FALSE(tail);
            continue;
        }
        ASSERT_TRUE(tail);
        EXPECT_NEAR(Start(tail.get()).x, c.tailFrom, 1e-9);
        EXPECT_NEAR(End(tail.get()).x, c.tailTo, 1e-9);
    }
}

TEST_F(SmartLineEditTest, CutAtNearestCrossingSplitsWhereTheClickIsNearest)
{
    CSmartLine* line = AddLine({P(0, 0), P(100, 0)});
    // This cutter crosses the line twice, at x = 20 and x = 80. The click at (70, 3) is about 10.4
    // from the second crossing and about 50 from the first, so the line is split at 80 only.
    CSmartLine* cutter = AddLine({P(20, -10), P(20, 10), P(80, 10), P(80, -10)});
    std::unique_ptr<CFigure> tail(line->CutAtNearestCrossing(cutter, P(70, 3)));
    ASSERT_TRUE(tail);
    EXPECT_NEAR(End(line).x, 80.0, 1e-9);
    CSmartLine* away = AddLine({P(0, 50), P(10, 50)});
    EXPECT_EQ(line->CutAtNearestCrossing(away, P(0, 0)), nullptr);
    EXPECT_TRUE(sink.Saw("Нет пересечения"));
}

TEST_F(SmartLineEditTest, SplittingOneSegmentGivesTheNewPartTheNextIdAndKeepsFillets)
{
    CSmartLine* line = AddRectangle(100, 50);
    ASSERT_EQ(line->AddFilletByRadius(5.0, 1, 1), 0);
    // Segment 1 runs along the top from (0, 50) to (100, 50). Its first half keeps id 1 and the
    // second gets id 4, the next after 0 to 3. The new id therefore stands in the middle of the
    // order: ids do not give positions.
    ASSERT_EQ(line->SplitLinkAt(1, P(40, 50)), 0);
    EXPECT_EQ(Ids(line), "0 1 4 2 3 ");
    ASSERT_EQ(line->GetFilletCount(), 1);
    // The rounded corner is still the one at (100, 50).
    EXPECT_NEAR(line->GetFillet(0)->m_Center.DistanceTo(P(95, 45)), 0.0, 1e-6);
    // The fillet sat at the end of segment 1, and that end now belongs to the new half. m_Segment
    // holds the id 4, not the position, which is 2.
    EXPECT_EQ(line->GetFillet(0)->m_Segment, 4);
}

// ---- Joining and direction ---------------------------------------------------------------------

TEST_F(SmartLineEditTest, JoinReversesWhatItMustAndAppendsTheOtherUnchanged)
{
    // `joint` is where this line's last segment ends and where the first
    // appended one starts: a gap within the tolerance stays as it was.
    struct Case {
        std::vector<CPoint3d> mine, other;
        CPoint3d from, to;
        CPoint3d jointEnd, jointStart;
    };
    // The joined line always runs from the free end of this line to the free end of the other.
    // Where this line's start is the meeting point, this line is turned round, so the result
    // begins at (10, 0); where the other's end is, the other's segments are appended in reverse.
    // The fourth case needs both.
    const Case cases[] = {
        {{P(0, 0), P(10, 0)}, {P(10, 0), P(10, 10)}, P(0, 0), P(10, 10), P(10, 0), P(10, 0)},           // end to start
        {{P(0, 0), P(10, 0)}, {P(10, 10), P(10, 0)}, P(0, 0), P(10, 10), P(10, 0), P(10, 0)},           // ends meet
        {{P(0, 0), P(10, 0)}, {P(0, 0), P(0, 10)}, P(10, 0), P(0, 10), P(0, 0), P(0, 0)},               // starts meet
        {{P(0, 0), P(10, 0)}, {P(0, 10), P(0, 0.05)}, P(10, 0), P(0, 10), P(0, 0), P(0, 0.05)},         // its end at my start
        {{P(0, 0), P(10, 0)}, {P(10.05, 0), P(10, 10)}, P(0, 0), P(10, 10), P(10, 0), P(10.05, 0)},     // a gap, end to start
    };
    for (const Case& c : cases) {
        CSmartLine* mine = AddLine(c.mine);
        CSmartLine* other = AddLine(c.other);
        ASSERT_EQ(mine->JoinLine(other, 0.1), 0);
        EXPECT_EQ(mine->GetNumLines(), 2);
        EXPECT_NEAR(Start(mine).DistanceTo(c.from), 0.0, 1e-9);
        EXPECT_NEAR(End(mine).DistanceTo(c.to), 0.0, 1e-9);
        // The two sides of the joint are read from the segments themselves, so a gap of 0.05,
        // within the tolerance of 0.1, shows up as two different points instead of being closed.
        EXPECT_NEAR(mine->GetLink(0)->PointXYZ(1).DistanceTo(c.jointEnd), 0.0, 1e-9);
        EXPECT_NEAR(mine->GetLink(1)->PointXYZ(0).DistanceTo(c.jointStart), 0.0, 1e-9);
    }
    // The other line is left as it was.
    CSmartLine* mine = AddLine({P(0, 0), P(10, 0)});
    CSmartLine* other = AddLine({P(10.05, 0), P(10, 10)});
    ASSERT_EQ(mine->JoinLine(other, 0.1), 0);
    EXPECT_EQ(other->GetNumLines(), 1);
    EXPECT_NEAR(Start(other).DistanceTo(P(10.05, 0)), 0.0, 1e-12);
    EXPECT_NEAR(End(other).DistanceTo(P(10, 10)), 0.0, 1e-12);

    CSmartLine* line = AddLine({P(0, 0), P(10, 0)});
    EXPECT_EQ(line->JoinLine(line, 0.1), 1);
    EXPECT_TRUE(sink.Saw("1-я и 2-я Линии совпадают!"));
    CSmartLine* far = AddLine({P(50, 50), P(60, 50)});
    // The nearest ends are about 64 apart, far beyond the tolerance of 0.1. The join is refused
    // before anything is appended, so the line still has one segment.
    EXPECT_EQ(line->JoinLine(far, 0.1), 1);
    EXPECT_EQ(line->GetNumLines(), 1);
}

TEST_F(SmartLineEditTest, JoinTakesPolylinesAndRefusesOtherFigures)
{
    CSmartLine* line = AddLine({P(0, 0), P(10, 0)});
    CLineFig poly;
    // Three points make two segments, which are added to the one already in the line. The polyline
    // keeps its three points, as checked below.
    for (const CPoint3d& p : {P(10, 0), P(10, 10), P(0, 10)}) poly.AddPoint(p);
    ASSERT_EQ(line->JoinWith(&poly, 0.1), 0);
    EXPECT_EQ(line->GetNumLines(), 3);
    EXPECT_NEAR(End(line).DistanceTo(P(0, 10)), 0.0, 1e-9);
    EXPECT_EQ(poly.np(), 3);
    CCircle3D circle(P(0, 0), 5.0);
    EXPECT_EQ(line->JoinWith(&circle, 0.1), 1);
    EXPECT_TRUE(sink.Saw("Imposibly to Join!"));
    // JoinWith and JoinFigure both refuse a circle with 1, but each reports it with its own
    // message.
    EXPECT_EQ(line->JoinFigure(&circle, 0.1), 1);
    EXPECT_TRUE(sink.Saw("Нельзя объединить с этим типом."));
}

TEST_F(SmartLineEditTest, ReverseTwiceGivesTheSameSegmentsFilletsAndBoundNodes)
{
    CSmartLine* line = AddRectangle(100, 50);
    ASSERT_EQ(line->AddFilletByRadius(5.0, 1, 1), 0);
    auto* x = CDimens::MakeLinear(CONSTR_X_CONST, CSelectPrim(), "0");
    x->m_Prim.SetFigure(static_cast<const CFigure*>(line));
    // The dimension is bound to the start of segment 2. Turning the line round makes that point
    // the segment's end, so the binding has to be rewritten to go on naming the same node.
    x->m_Prim.SubIndex = 2;
    x->m_Prim.Index = 0;
    line->AddDimension(x);
    CPoint3d bound;
    ASSERT_EQ(line->GetPointOfRef(x->m_Prim, bound), 0);
    // A copy, not a pointer, because the calls below rewrite the line's fillets.
    const CFillet before = *line->GetFillet(0);

    // Recalc turns the line round: the segments stand in reverse order, each with its ends
    // swapped, and keep their ids. The fillet is compared by its centre only here; its segment and
    // end points are compared after the second call, when the direction is the first one again.
    line->Recalc();
    EXPECT_EQ(Ids(line), "3 2 1 0 ");
    EXPECT_NEAR(Start(line).DistanceTo(P(0, 0)), 0.0, 1e-9);
    EXPECT_NEAR(line->GetLink(0)->PointXYZ(1).DistanceTo(P(100, 0)), 0.0, 1e-9);
    ASSERT_EQ(line->GetFilletCount(), 1);
    EXPECT_NEAR(line->GetFillet(0)->m_Center.DistanceTo(before.m_Center), 0.0, 1e-6);
    // The dimension still binds the same node.
    CPoint3d now;
    ASSERT_EQ(line->GetPointOfRef(x->m_Prim, now), 0);
    EXPECT_NEAR(now.DistanceTo(bound), 0.0, 1e-9);

    line->Recalc();
    EXPECT_EQ(Ids(line), "0 1 2 3 ");
    ASSERT_EQ(line->GetFilletCount(), 1);
    EXPECT_EQ(line->GetFillet(0)->m_Segment, before.m_Segment);
    EXPECT_NEAR(line->GetFillet(0)->m_Start.DistanceTo(before.m_Start), 0.0, 1e-6);
    EXPECT_NEAR(line->GetFillet(0)->m_End.DistanceTo(before.m_End), 0.0, 1e-6);
    ASSERT_EQ(line->GetPointOfRef(x->m_Prim, now), 0);
    EXPECT_NEAR(now.DistanceTo(bound), 0.0, 1e-9);
}

TEST_F(SmartLineEditTest, ExtendingMovesTheChosenEndAlongItsSegment)
{
    struct Case {
        int end;
        CPoint3d start, last;
    };
    // End 1 is the line's last point, which moves up from (10, 10) to (10, 15). End 0 is its
    // start, which moves against the direction of the first segment, from (0, 0) to (-5, 0).
    const Case cases[] = {{1, P(0, 0), P(10, 15)}, {0, P(-5, 0), P(10, 10)}};
    for (const Case& c : cases) {
        CSmartLine* line = AddLine({P(0, 0), P(10, 0), P(10, 10)});
        line->ExtendBy(5.0, c.end);
        EXPECT_NEAR(Start(line).DistanceTo(c.start), 0.0, 1e-9) << c.end;
        EXPECT_NEAR(End(line).DistanceTo(c.last), 0.0, 1e-9) << c.end;
    }
    CSmartLine* line = AddLine({P(0, 0), P(10, 0)});
    CLineFig wall(P(30, -10), P(30, 10));
    // The point tells which end to extend. The end at x = 10 travels along its segment until it
    // meets the wall at x = 30.
    ASSERT_EQ(line->ExtendEndToBoundary(&wall, P(10, 0)), 0);
    EXPECT_NEAR(End(line).DistanceTo(P(30, 0)), 0.0, 1e-9);
    EXPECT_NEAR(line->GetLength(), 30.0, 1e-9);
}

// ---- Segment kinds -----------------------------------------------------------------------------

TEST_F(SmartLineEditTest, SegmentsNearAnAxisStraightenWithinTheSnapAngle)
{
    struct Case {
        double degrees, snap;
        int kind;
    };
    // The angle that counts is the one to the nearer axis, in either direction. 40 degrees is 40
    // from the horizontal, so a snap of 45 takes it and a snap of 10 does not. 175 is only 5 from
    // the horizontal and -85 only 5 from the vertical, so a snap of 10 takes both.
    const Case cases[] = {{40, 45, LINK_HOR}, {50, 45, LINK_VERT}, {40, 10, LINK_STRAIGHT},
                          {50, 10, LINK_STRAIGHT}, {175, 10, LINK_HOR}, {-85, 10, LINK_VERT}};
    for (const Case& c : cases) {
        const double a = c.degrees * 3.14159265358979323846 / 180.0;
        CSmartLine* line = AddLine({P(0, 0), P(100 * std::cos(a), 100 * std::sin(a)), P(200, 200)});
        line->StraightenNearAxis(c.snap);
        const CLinkLine* l = line->GetLink(0);
        // Turning the first segment moves its end, so the next segment's start must move too. The
        // kind of the second segment is not checked, since a snap of 45 may straighten it as well.
        EXPECT_NEAR(line->GetLink(1)->PointXYZ(0).DistanceTo(l->PointXYZ(1)), 0.0, 1e-9);
        EXPECT_EQ(l->GetType(), c.kind) << c.degrees << " " << c.snap;
        EXPECT_NEAR(l->PointXYZ(0).DistanceTo(P(0, 0)), 0.0, 1e-9);
        if (c.kind == LINK_HOR) {
            EXPECT_NEAR(l->PointXYZ(1).y, 0.0, 1e-9);
        } else if (c.kind == LINK_VERT) {
            EXPECT_NEAR(l->PointXYZ(1).x, 0.0, 1e-9);
        }
    }
}

TEST_F(SmartLineEditTest, SegmentKindChangesKeepTheIdAndRefuseImpossibleGeometry)
{
    // Segment 0 is vertical, segment 1 rises by 3 over 40, and segment 2 is horizontal. Turning 0
    // horizontal or 2 vertical would leave a segment without length, so both are refused and the
    // kind stays as it was.
    CSmartLine* line = AddLine({P(0, 0), P(0, 50), P(40, 53), P(80, 53)});
    EXPECT_EQ(line->MakeLinkHorizontal(0), 1);
    EXPECT_TRUE(sink.Saw("Невозможная геометрия"));
    EXPECT_EQ(line->GetLink(0)->GetType(), LINK_STRAIGHT);
    EXPECT_EQ(line->MakeLinkVertical(2), 1);
    EXPECT_EQ(line->GetLink(2)->GetType(), LINK_STRAIGHT);
    EXPECT_EQ(line->MakeLinkHorizontal(1), 0);
    EXPECT_EQ(line->GetLink(1)->GetType(), LINK_HOR);
    EXPECT_EQ(line->GetLink(1)->m_id, 1);
    // It turned about its start, and the next segment kept the knot.
    EXPECT_NEAR(line->GetLink(1)->PointXYZ(1).y, 50.0, 1e-6);
    EXPECT_NEAR(line->GetLink(2)->PointXYZ(0).DistanceTo(line->GetLink(1)->PointXYZ(1)), 0.0, 1e-6);
    EXPECT_EQ(line->MakeLinkVertical(0), 0);
    EXPECT_EQ(line->GetLink(0)->GetType(), LINK_VERT);
    EXPECT_EQ(line->MakeLinkStraight(0), 0);
    EXPECT_EQ(line->GetLink(0)->GetType(), LINK_STRAIGHT);
    // There are only three segments, so index 7 gives the error result 1.
    EXPECT_EQ(line->MakeLinkStraight(7), 1);
}

TEST_F(SmartLineEditTest, ASegmentBecomesAnArcThroughThePointAndFlips)
{
    CSmartLine* line = AddLine({P(0, 0), P(100, 0), P(100, 50)});
    // The arc keeps the segment's ends and passes through the given point. With half a chord of 50
    // and a height of 20 the radius is (2500 + 400) / 40 = 72.5, which puts the centre at y = -20
    // + 72.5 = 52.5 and the top of the circle at y = 125.
    ASSERT_EQ(line->LinkToArc(0, P(50, -20)), 0);
    auto* arc = dynamic_cast<CArc*>(line->GetLink(0));
    ASSERT_TRUE(arc);
    EXPECT_NEAR(arc->PointXYZ(0).DistanceTo(P(0, 0)), 0.0, 1e-6);
    EXPECT_NEAR(arc->PointXYZ(arc->m_num - 1).DistanceTo(P(100, 0)), 0.0, 1e-6);
    // The circle's centre is (50, 52.5): the point lies below it, the
    // other side of the circle above.
    EXPECT_TRUE(arc->IsAngleInSpan(P(50, -20)));
    EXPECT_FALSE(arc->IsAngleInSpan(P(50, 125)));
    // Unlike a change between straight, horizontal and vertical, becoming an arc gives the segment
    // a new id.
    EXPECT_NE(arc->m_id, 0);
    // Flipping switches to the other side of the circle, so the top point (50, 125), outside the
    // span before, now lies in it.
    ASSERT_EQ(line->FlipArc(arc), 0);
    EXPECT_TRUE(arc->IsAngleInSpan(P(50, 125)));
    EXPECT_EQ(line->FlipArc(nullptr), 1);
    EXPECT_EQ(line->LinkToBezier(1), 0);
    EXPECT_EQ(line->GetLink(1)->GetType(), LINK_BEZIER);
    // Asking again for a segment that is already a Bezier counts as success, not as an error.
    EXPECT_EQ(line->LinkToBezier(1), 0);
}

TEST_F(SmartLineEditTest, ShortSegmentsGoAndEndsFollowTheNextSegment)
{
    CSmartLine* line = AddLine({P(0, 0), P(10, 0), P(10, 10)});
    // Moving only the start of segment 1 opens a gap of 0.5 after segment 0. SetEndsFromNext
    // closes it by moving the end of segment 0 to (10.5, 0), not by moving the next segment back.
    line->GetLink(1)->AssignPoint(0, P(10.5, 0));
    ASSERT_EQ(line->SetEndsFromNext(0), 0);
    EXPECT_NEAR(line->GetLink(0)->PointXYZ(1).DistanceTo(P(10.5, 0)), 0.0, 1e-9);
    // Segment 1 is now 0.0005 long and counts as short, while segment 0, 10.5 long, stays.
    line->GetLink(1)->AssignPoint(1, P(10.5, 0.0005));
    line->RemoveShortLinks();
    EXPECT_EQ(line->GetNumLines(), 1);
}

// ---- Picks, texts and dumps --------------------------------------------------------------------

TEST_F(SmartLineEditTest, PicksPreferTheFirstOfEqualsAndKnotsNeedAClearLead)
{
    CSmartLine* line = AddLine({P(0, 0), P(10, 0), P(10, 10)});
    CSelectPrim prim;
    // (10, -1)... equally near both segments' common knot region: (11, -1)
    // is 1.414 from segment 0's end and from segment 1's start.
    EXPECT_NEAR(line->PickLine(P(11, -1), &prim), std::sqrt(2.0), 1e-9);
    EXPECT_EQ(prim.SubIndex, 0);
    // The end of segment 0 and the start of segment 1 are the same point, so their distances are
    // equal. The first one found is kept, which gives segment 0 with Index 1, its end.
    EXPECT_NEAR(line->PickPoint(P(10, 0.0000005), &prim), 0.0000005, 1e-12);
    EXPECT_EQ(prim.SubIndex, 0);
    EXPECT_EQ(prim.Index, 1);
    EXPECT_EQ(prim.Kind, 10);
    CSelectPrim first, second;
    EXPECT_EQ(line->GetSegmentKnots(&prim, &first, &second), 0);
    // The two knots of the segment come back with Index 1 and 2, not with the 0 and 1 that
    // PointXYZ uses for start and end.
    EXPECT_EQ(first.Index, 1);
    EXPECT_EQ(second.Index, 2);
    EXPECT_EQ(second.Kind, 10);
}

TEST_F(SmartLineEditTest, RadiusPicksNameFilletsAndArcs)
{
    CSmartLine* line = AddRectangle(100, 50);
    ASSERT_EQ(line->AddFilletByRadius(5.0, 1, 1), 0);
    CSelectPrim prim;
    // The point is about 2.8 from the fillet's centre at (95, 45), so some 2.2 inside its arc of
    // radius 5. Kind 1 marks a fillet and Index is its number in the line.
    line->PickRadius(P(97, 47), &prim);
    EXPECT_EQ(prim.Kind, 1);
    EXPECT_EQ(prim.Index, 0);
    CRadiusData data;
    ASSERT_EQ(line->GetRadius(&prim, &data), 0);
    EXPECT_NEAR(data.m_Radius, 5.0, 1e-6);
    EXPECT_NEAR(data.m_Center.DistanceTo(P(95, 45)), 0.0, 1e-6);
    // (99, 49) lies from the centre towards the rounded corner, (90, 40) on the opposite side of
    // the centre.
    EXPECT_TRUE(line->OwnsPrim(P(99, 49), &prim));
    EXPECT_FALSE(line->OwnsPrim(P(90, 40), &prim));

    CSmartLine* bent = AddLine({P(0, 0), P(100, 0)});
    // The point is as high above the chord's middle as half the chord is long, so the arc is a
    // half circle of radius 50 about (50, 0). The pick at (50, 49) is 1 away from it. Kind 2 marks
    // an arc segment.
    ASSERT_EQ(bent->LinkToArc(0, P(50, 50)), 0);
    bent->PickRadius(P(50, 49), &prim);
    EXPECT_EQ(prim.Kind, 2);
    ASSERT_EQ(bent->GetRadius(&prim, &data), 0);
    EXPECT_NEAR(data.m_Radius, 50.0, 1e-6);
    // SubIndex 99 names no segment of this line, so GetRadius returns 1.
    prim.SubIndex = 99;
    EXPECT_EQ(bent->GetRadius(&prim, &data), 1);
}

TEST_F(SmartLineEditTest, MirrorCopyKnotsArePickedWhenNearerAndMirroringInZDropsDimensions)
{
    CSmartLine* line = AddLine({P(10, 0), P(30, 0), P(30, 20)});
    auto* axis = new CLineFig(P(0, -50), P(0, 50));
    ASSERT_EQ(doc.AddFigure(axis), 0);
    auto* mirror = new CConstraintMirror();
    mirror->m_Prim.SetFigure(static_cast<const CFigure*>(line));
    // The constraint's first reference is the line to mirror, the second the axis, here the
    // polyline x = 0. MakeMirrorCopy needs the constraint in place, and puts the copy in m_Mirror
    // with x negated.
    mirror->m_Prim2.SetFigure(axis);
    mirror->m_Prim2.SubIndex = 0;
    mirror->m_Prim2.Index = 0;
    ASSERT_EQ(line->AddConstraint(mirror), 0);
    ASSERT_EQ(line->MakeMirrorCopy(), 0);
    ASSERT_TRUE(line->m_Mirror);
    EXPECT_NEAR(line->m_Mirror->GetLinkEndPoint(line->m_Mirror->GetLastLink()).DistanceTo(P(-30, 20)), 0.0, 1e-6);

    CSelectPrim prim;
    // The copy's end knot (-30, 20) is 1 away, the line's own is 59 away. Kind 11 marks a knot of
    // the copy and 10 one of the line itself; SubIndex and Index count the same way in both.
    EXPECT_NEAR(line->PickPoint(P(-29, 20), &prim), 1.0, 1e-6);
    EXPECT_EQ(prim.Kind, 11);
    EXPECT_EQ(prim.SubIndex, 1);
    EXPECT_EQ(prim.Index, 1);
    CPoint3d at;
    // GetPoint has to go by Kind: the same SubIndex and Index in the line itself would give (30,
    // 20).
    ASSERT_EQ(line->GetPoint(&prim, at), 0);
    EXPECT_NEAR(at.DistanceTo(P(-30, 20)), 0.0, 1e-6);
    line->PickPoint(P(29, 20), &prim);
    EXPECT_EQ(prim.Kind, 10);

    // The pick just above refers to the line's own knot again, so the dimension is bound to the
    // line and not to its copy.
    line->AddDimension(CDimens::MakeLinear(CONSTR_LENGTH_CONST, prim, "20"));
    line->MirrorLocalZ();
    EXPECT_TRUE(line->m_Dimens.empty());
}

TEST_F(SmartLineEditTest, InformationTextsFollowTheLinesShape)
{
    CSmartLine* open = AddLine({P(0, 0), P(100, 0), P(100, 50)});
    CMemFile file;
    open->AppendInfo(&file);
    // The file's buffer carries no terminating zero, so the string is built from pointer and size.
    std::string text(reinterpret_cast<const char*>(file.Data().data()), file.Data().size());
    EXPECT_NE(text.find("Параметрическая линия\r\n"), std::string::npos);
    EXPECT_NE(text.find("Длина линии= 150.00\r\n"), std::string::npos);
    EXPECT_NE(text.find("Число Звеньев=2\r\n"), std::string::npos);
    EXPECT_NE(text.find("Габариты вдоль X= 100.00\r\n"), std::string::npos);
    EXPECT_EQ(text.find("Площадь"), std::string::npos);
    EXPECT_EQ(text.find("Is Closed"), std::string::npos);
    // Turning left: not clockwise.
    EXPECT_NE(text.find("count_clock=0\r\n"), std::string::npos);

    CSmartLine* closed = AddRectangle(100, 50);
    ASSERT_EQ(closed->AddFilletByRadius(5.0, 1, 1), 0);
    CMemFile more;
    closed->AppendInfo(&more);
    text.assign(reinterpret_cast<const char*>(more.Data().data()), more.Data().size());
    EXPECT_NE(text.find("Is Closed\r\n"), std::string::npos);
    // The rectangle is walked clockwise.
    EXPECT_NE(text.find("count_clock=1\r\n"), std::string::npos);
    EXPECT_NE(text.find("Площадь = "), std::string::npos);
    EXPECT_NE(text.find("Число скруглений=1\r\n"), std::string::npos);
    // nl and np repeat the arguments given to AddFilletByRadius: segment 1 and its point 1, the
    // end.
    EXPECT_NE(text.find("Fillet R=  5.00 nl=1 np=1 \r\n"), std::string::npos);
    // The extents are those of the unrounded segments.
    EXPECT_NE(text.find("Габариты вдоль Y= 50.00\r\n"), std::string::npos);
}

TEST_F(SmartLineEditTest, DebugDumpAndDxfText)
{
    CSmartLine* line = AddLine({P(0, 0), P(100, 0), P(100, 50)});
    const std::string path = PathOf("dump.txt");
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_TRUE(f);
    line->WriteInfo("Sketch", f);
    // The file must be closed before it is read back, or part of the dump could still be in the
    // stream's buffer.
    std::fclose(f);
    std::ifstream in(path);
    std::stringstream dump;
    dump << in.rdbuf();
    // rfind with position 0 can match only at the very beginning, so this checks how the dump
    // starts.
    EXPECT_EQ(dump.str().rfind("Sketch\nID=", 0), 0u);
    EXPECT_NE(dump.str().find("Link 2"), std::string::npos);

    // Without a file the dump is appended to the debug dump file of the
    // settings; one that cannot be opened is skipped.
    const std::string setting = PathOf("setting.txt");
    SetDebugDumpFile(setting);
    line->WriteInfo("first", nullptr);
    line->WriteInfo("second", nullptr);
    std::ifstream appended(setting);
    std::stringstream both;
    both << appended.rdbuf();
    EXPECT_EQ(both.str().rfind("first\n", 0), 0u);
    // "first" still opens the file and "second" comes later in it, so the second dump was added
    // and did not overwrite the first.
    EXPECT_NE(both.str().find("\nsecond\n"), std::string::npos);
    SetDebugDumpFile("/proc/no/such/place/x.txt");
    line->WriteInfo("lost", nullptr);
    SetDebugDumpFile("");

    std::string dxf;
    ASSERT_EQ(line->WriteDXFText(dxf), 0);
    EXPECT_NE(dxf.find("100"), std::string::npos);
    // A hidden line writes no DXF text and still reports success. That is also why the null file
    // can be passed below: it is given only after Hide().
    line->Hide();
    std::string hidden;
    EXPECT_EQ(line->WriteDXFText(hidden), 0);
    EXPECT_TRUE(hidden.empty());
    EXPECT_EQ(line->WriteDXF(nullptr), 0);
}

TEST_F(SmartLineEditTest, TheDocumentsMirrorTurnsTheSegmentsOver)
{
    CSmartLine* line = AddLine({P(10, 0), P(30, 0), P(30, 20)});
    // The plane passes through the origin with its normal along X, so each x changes sign. The
    // order and direction of the segments stay: the start goes from (10, 0) to (-10, 0) and the
    // end from (30, 20) to (-30, 20).
    line->Mirror(CPlane(P(0, 0), CPoint3d(1, 0, 0)));
    ASSERT_EQ(line->GetNumLines(), 2);
    EXPECT_NEAR(Start(line).DistanceTo(P(-10, 0)), 0.0, 1e-9);
    EXPECT_NEAR(line->GetLink(0)->PointXYZ(1).DistanceTo(P(-30, 0)), 0.0, 1e-9);
    EXPECT_NEAR(End(line).DistanceTo(P(-30, 20)), 0.0, 1e-9);
    EXPECT_NEAR(line->GetLength(), 40.0, 1e-9);
    // The plane coordinates follow: a knot drag still lands where asked.
    CSelectPrim knot;
    line->PickPoint(P(-30, 20), &knot);
    // If only the segments' space points were mirrored, the drag would be worked out in the old
    // plane coordinates and the end would miss (-30, 40).
    ASSERT_EQ(line->MoveKnot(&knot, P(-30, 40), nullptr), 0);
    EXPECT_NEAR(End(line).DistanceTo(P(-30, 40)), 0.0, 1e-9);
}

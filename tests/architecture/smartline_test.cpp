// The smart line as a document figure: how it is built, measured, offset,
// solved against its constraints, dragged, stored and crossed.
#include "smartline_fixture.h"

#include "architecture/smartline.h"
#include "curves/figures/fillet.h"
#include "curves/pointlist/line.h"
#include "curves/segments/linkline.h"
#include "curves/segments/linkline_hv.h"
#include "document/undo.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "sketch/dimens.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Plan point with z = 0.
CPoint3d P(double x, double y) { return CPoint3d(x, y, 0.0); }

using namespace smartline_fixture;

// Adds short ways to name a node of a line and to attach a dimension to it, on top of the document
// fixture.
class SmartLineTest : public SmartLineDocTest {
protected:
    // Names a node by the segment's id and not by its position in the chain. The index counts
    // points within the segment: on a straight one 0 is the start and 1 the end.
    static CSelectPrim Knot(const CSmartLine* line, const CLinkLine* link, int index)
    {
        CSelectPrim prim;
        prim.SetFigure(static_cast<const CFigure*>(line));
        prim.SubIndex = link->m_id;
        prim.Index = index;
        prim.Kind = 10;
        return prim;
    }
    // A driving dimension bound to a number, on a node of the line.
    static CDimens* Dimension(CSmartLine* line, short kind, const CLinkLine* link, int index, const char* value)
    {
        // The value is passed as text, as a user would type it.
        auto* d = CDimens::MakeLinear(kind, Knot(line, link, index), value);
        // The line holds the dimension from here on; the returned pointer is for adjusting it and
        // must not be deleted by the test.
        line->AddDimension(d);
        return d;
    }
};

// One letter per segment type, so that a whole chain can be compared as a string; a type not
// listed here shows up as a question mark.
const char* KindName(const CLinkLine* l)
{
    switch (l->GetType()) {
    case LINK_VERT: return "V";
    case LINK_HOR: return "H";
    case LINK_STRAIGHT: return "L";
    default: return "?";
    }
}

}  // namespace

// ---- Building ---------------------------------------------------------------------------

TEST_F(SmartLineTest, RectangleIsFourAxisSegmentsWithIdsInOrderAndMeasures)
{
    // The corners are visited in the order (0, 0), (0, 50), (100, 50), (100, 0), which fixes the
    // ids the other tests rely on: 0 left, 1 top, 2 right, 3 bottom.
    CSmartLine* line = AddRectangle(100, 50);
    ASSERT_EQ(line->GetNumLines(), 4);
    std::string kinds;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(line->GetLink(i)->m_id, i);
        kinds += KindName(line->GetLink(i));
    }
    EXPECT_EQ(kinds, "VHVH");
    EXPECT_TRUE(line->m_Closed);
    EXPECT_EQ(line->m_Type, CSmartLine::kFigureType);
    EXPECT_NEAR(line->GetLength(), 300.0, 1e-9);
    // The sign of the area depends on the direction of the walk, so only its size is compared.
    EXPECT_NEAR(std::fabs(line->GetArea2D()), 5000.0, 1e-6);

    // A side of 0.0005 counts as no length: the constructor reports it and leaves a line without
    // segments.
    CSmartLine thin(0.0005, 100);
    EXPECT_EQ(thin.GetNumLines(), 0);
    EXPECT_TRUE(sink.Saw("Rect Zerro Length!"));
}

// An edge that leans by very little is taken as upright or level; one that leans a little more
// remains a general straight segment.
TEST_F(SmartLineTest, PolylineEdgesWithinTheToleranceBecomeAxisSegments)
{
    struct Case {
        CPoint3d a, b;
        const char* kind;
    };
    // A deviation of 0.0002 is still absorbed, while 0.0004 over the same height of 50 is not.
    const Case cases[] = {
        {P(0, 0), P(0.0002, 50), "V"},
        {P(0, 0), P(50, 0.0002), "H"},
        {P(0, 0), P(30, 40), "L"},
        {P(0, 0), P(0.0004, 50), "L"},
    };
    for (const Case& c : cases) {
        CLine poly(c.a, c.b);
        CSmartLine line(&poly);
        ASSERT_EQ(line.GetNumLines(), 1) << c.kind;
        EXPECT_STREQ(KindName(line.GetLink(0)), c.kind);
    }
}

// Covers two limits: the length below which a segment is not accepted, and the gap between the
// ends at which a line no longer counts as closed.
TEST_F(SmartLineTest, ShortSegmentsAreRefusedAndClosednessHasAStrictTolerance)
{
    const CPoint3d pts[] = {P(0, 0), P(10, 0), P(10, 10)};
    CSmartLine line(pts, 3);
    // Kept to show that a refused segment does not use up an id.
    const int next = line.m_NextLinkId;
    auto* tiny = new CLinkLine(P(10, 10), P(10, 10.0002));
    EXPECT_EQ(line.AddLink(tiny), 1);
    // The line does not take over a segment it refuses, so the caller still has to free it.
    delete tiny;
    EXPECT_EQ(line.GetNumLines(), 2);
    EXPECT_EQ(line.m_NextLinkId, next);

    // A gap of 0.00029 closes the line and one of exactly 0.0003 does not: the gap has to be
    // smaller than the limit, not equal to it.
    const CPoint3d a[] = {P(0, 0), P(10, 0), P(10, 10), P(0.00029, 0)};
    CSmartLine closed(a, 4);
    EXPECT_TRUE(closed.m_Closed);
    const CPoint3d b[] = {P(0, 0), P(10, 0), P(10, 10), P(0.0003, 0)};
    CSmartLine open(b, 4);
    EXPECT_FALSE(open.m_Closed);
}

// Each case comes in a pair, once with the ends exactly in line and once 0.0002 off, a deviation
// that a polyline edge would be forgiven.
TEST_F(SmartLineTest, CloseMakesAnAxisSegmentOnlyForExactlyEqualEnds)
{
    // The line runs from (0, 0) round to `end`; the closing segment goes
    // from `end` back to (0, 0). Upright only when the x agree exactly,
    // level only when the y do: a near miss is drawn as it lies.
    struct Case {
        std::vector<CPoint3d> pts;
        const char* kind;
    };
    const Case cases[] = {
        {{P(0, 0), P(50, 0), P(50, 30), P(0.0002, 30)}, "L"},
        {{P(0, 0), P(50, 0), P(50, 30), P(0, 30)}, "V"},
        {{P(0, 0), P(0, 30), P(50, 30), P(50, 0.0002)}, "L"},
        {{P(0, 0), P(0, 30), P(50, 30), P(50, 0)}, "H"},
    };
    for (const Case& c : cases) {
        const CPoint3d& end = c.pts.back();
        SCOPED_TRACE(testing::Message() << "end " << end.x << ", " << end.y);
        CSmartLine line(c.pts.data(), static_cast<int>(c.pts.size()));
        // The argument 1 asks for a new segment, which becomes the fourth after the three drawn
        // ones.
        ASSERT_EQ(line.Close(1), 0);
        ASSERT_EQ(line.GetNumLines(), 4);
        EXPECT_STREQ(KindName(line.GetLink(3)), c.kind);
        EXPECT_EQ(line.GetLink(3)->m_id, 3);
        // The corner the user placed stays where it was.
        EXPECT_EQ(line.GetLink(3)->PointXYZ(0).x, end.x);
        EXPECT_EQ(line.GetLink(3)->PointXYZ(0).y, end.y);
        // Compared with exact zero: the closing segment has to end on the start itself, not merely
        // near it.
        EXPECT_EQ(line.GetLink(3)->PointXYZ(1).DistanceTo(P(0, 0)), 0.0);
        EXPECT_TRUE(line.m_Closed);
        // Closing a closed line succeeds and adds nothing.
        EXPECT_EQ(line.Close(1), 0);
        EXPECT_EQ(line.GetNumLines(), 4);
    }

    // Without a segment the last end moves onto the start.
    const CPoint3d l[] = {P(0, 0), P(40, 0), P(40, 20)};
    CSmartLine ell(l, 3);
    // With 0 no segment is added. The end of segment 1 moves from (40, 20) to (0, 0), so that
    // segment now runs back along the first one.
    ASSERT_EQ(ell.Close(0), 0);
    EXPECT_EQ(ell.GetNumLines(), 2);
    EXPECT_TRUE(ell.m_Closed);
    EXPECT_NEAR(ell.GetLink(1)->PointXYZ(1).DistanceTo(P(0, 0)), 0.0, 1e-9);
}

// 1 stands for clockwise and 0 for counter-clockwise; the answer must not depend on where the line
// lies or on whether it is closed.
TEST_F(SmartLineTest, WindingIsSetForClockwiseLines)
{
    // Seen from the plane's +Z; an open line counts with the chord from its
    // end back to its start.
    struct Case {
        const char* name;
        std::vector<CPoint3d> pts;
        int clockwise;
    };
    // For the open lines the closing chord decides: (0, 0), (100, 0), (100, 50) encloses +2500 and
    // is counter-clockwise, while the mirror image with -50 encloses -2500 and is clockwise.
    const Case cases[] = {
        {"counter-clockwise square", {P(0, 0), P(100, 0), P(100, 100), P(0, 100), P(0, 0)}, 0},
        {"clockwise square", {P(0, 0), P(0, 100), P(100, 100), P(100, 0), P(0, 0)}, 1},
        {"clockwise triangle far from the origin", {P(1000, 1000), P(1050, 1100), P(1100, 1000), P(1000, 1000)}, 1},
        {"open, turning left", {P(0, 0), P(100, 0), P(100, 50)}, 0},
        {"open, turning right", {P(0, 0), P(100, 0), P(100, -50)}, 1},
    };
    for (const Case& c : cases) {
        CSmartLine* line = AddLine(c.pts);
        EXPECT_EQ(line->GetWinding(), c.clockwise) << c.name;
    }
    // The rectangle is walked clockwise: up, right, down, left.
    EXPECT_EQ(AddRectangle(100, 50)->GetWinding(), 1);
    // A line without segments has no direction and answers 0.
    EXPECT_EQ(CSmartLine().GetWinding(), 0);

    // Drawn in a current system that looks at the ground from below, the
    // line lies in that system's plane and is seen from its +Z: turning left
    // there, it is not clockwise (its points are in that system, not in
    // world coordinates).
    doc.SetSystemCoord(P(0, 0), CPoint3d(1, 0, 0), CPoint3d(0, -1, 0), CPoint3d(0, 0, -1));
    // The same points as in the first case. In world coordinates y is flipped and the square would
    // look clockwise from above, so a 0 here shows that the line's own plane is used.
    EXPECT_EQ(AddLine({P(0, 0), P(100, 0), P(100, 100), P(0, 100), P(0, 0)})->GetWinding(), 0);
    EXPECT_EQ(AddLine({P(0, 0), P(0, 100), P(100, 100), P(100, 0), P(0, 0)})->GetWinding(), 1);
}

// The second argument of GetLink decides whether a bad index is reported; the result is null
// either way.
TEST_F(SmartLineTest, LinkAccessWarnsOnlyWhenAsked)
{
    const CPoint3d pts[] = {P(0, 0), P(10, 0), P(10, 10), P(0, 10)};
    CSmartLine line(pts, 4);
    EXPECT_EQ(line.GetLink(5, 0), nullptr);
    // Checked between the two calls, so the message seen afterwards can come only from the second
    // one.
    EXPECT_TRUE(sink.texts.empty());
    EXPECT_EQ(line.GetLink(5, 1), nullptr);
    EXPECT_TRUE(sink.Saw("Large Index of CLinkLine!\n Num Link=3 index=5"));
    // The line is open, so the search for a neighbour does not wrap round from the last segment to
    // the first.
    EXPECT_EQ(line.GetNextLink(line.GetLink(2)), nullptr);
    EXPECT_EQ(line.GetPrevLink(line.GetLink(0)), nullptr);
}

// ---- Fillets and offsets ------------------------------------------------------------------

TEST_F(SmartLineTest, OffsetOfARoundedRectangleWritesTheOffsetRadiusText)
{
    // The radius is given through a parameter, so the offset has to extend the expression and not
    // just a number.
    ASSERT_NE(doc.AddParam("R1", "30", nullptr, 0), nullptr);
    CSmartLine* line = AddRectangle(200, 100);
    // The end of segment 1 is the corner (200, 100).
    CSelectPrim corner = Knot(line, line->GetLink(1), 1);
    ASSERT_EQ(line->MakeFillet("R1", &corner), 0);
    ASSERT_EQ(line->GetFilletCount(), 1);
    const double sourceLength = line->GetLength();
    // Sharp, the rectangle measures 600; rounding by 30 takes off 60 and adds 47.12, which leaves
    // 587.12.
    EXPECT_LT(sourceLength, 600.0);

    for (double d : {20.0, -20.0}) {
        // MakeOffset returns a new line that is not in the document, so the test owns it.
        std::unique_ptr<CSmartLine> offset(line->MakeOffset(d, 0));
        ASSERT_NE(offset, nullptr);
        EXPECT_TRUE(offset->m_Closed);
        EXPECT_EQ(offset->CFigure::m_Color, CSmartLine::kColor);
        EXPECT_EQ(std::string(offset->m_Name.GetString()), std::string(FormatString("Экв %-5.2f", d).GetString()));
        ASSERT_EQ(offset->GetFilletCount(), 1);
        const std::string text = offset->GetFillet(0)->m_RadiusText.GetString();
        // The offset arc stays 20 away from the source arc: its radius grows
        // on the outside and shrinks on the inside.
        CPoint3d a, b;
        ASSERT_EQ(line->GetFillet(0)->GetMidPoint(a), 0);
        ASSERT_EQ(offset->GetFillet(0)->GetMidPoint(b), 0);
        // Both arcs share one centre, so their middles are as far apart as their radii differ: 30
        // against 50 outside or 10 inside.
        EXPECT_NEAR(a.DistanceTo(b), 20.0, 0.05) << text;
        // The test does not assume which sign leads outwards; the longer line is the outer one.
        const bool outside = offset->GetLength() > sourceLength;
        // The parameter's name stays in the text, with the distance added or taken away.
        EXPECT_EQ(text, outside ? "R1+20" : "R1-20");
    }
    // A distance that is not whole is written with two decimals.
    std::unique_ptr<CSmartLine> half(line->MakeOffset(2.5, 0));
    ASSERT_NE(half, nullptr);
    const std::string text = half->GetFillet(0)->m_RadiusText.GetString();
    // The two trailing blanks belong to the stored text and are part of the comparison.
    EXPECT_TRUE(text == "R1+2.50  " || text == "R1-2.50  ") << text;
}

// A vertex can be named from either of its segments, and it carries at most one fillet.
TEST_F(SmartLineTest, RoundingAVertexTwiceIsRefused)
{
    CSmartLine* line = AddRectangle(100, 50);
    EXPECT_EQ(line->AddFilletByRadius(5, 1, 1), 0);
    // A radius given as a number is stored as text padded to six characters.
    EXPECT_EQ(std::string(line->GetFillet(0)->m_RadiusText.GetString()), "  5.00");
    EXPECT_EQ(line->AddFilletByRadius(5, 1, 1), 1);
    EXPECT_TRUE(sink.Saw("Уже есть скругление!!"));
    EXPECT_EQ(line->GetFilletCount(), 1);
    // Point 0 is the closing vertex: the record names the last segment's end.
    EXPECT_EQ(line->AddFilletByRadius(5, 0, 0), 0);
    EXPECT_EQ(line->GetFillet(1)->m_Segment, 3);
    EXPECT_EQ(line->GetFillet(1)->m_Point, 1);
}

// ---- Solving ----------------------------------------------------------------------------------

TEST_F(SmartLineTest, LengthDimensionOnALaterSegmentSolvesWithoutAnUndeterminedSketch)
{
    // Starts at 1 because each pass also needs the segment before the measured one.
    for (int segment = 1; segment < 4; ++segment) {
        CSmartLine* line = AddRectangle(100, 50);
        CLinkLine* link = line->GetLink(segment);
        // Shortens the segment by a fifth: 100 becomes 80 on segments 1 and 3, and 50 becomes 40
        // on segment 2.
        const double target = link->GetLength() * 0.8;
        // Measured from the segment's start: the node the previous segment
        // ends on, which is re-joined in the same pass.
        CDimens* d = Dimension(line, CONSTR_LENGTH_CONST, link, 1, FormatString("%g", target).GetString());
        d->m_BasePrim = Knot(line, link, 0);
        // Holds the x of the node in front of the measured segment at its present value, so the
        // sketch carries a second condition on the very node the length is measured from.
        Dimension(line, CONSTR_X_CONST, line->GetLink(segment - 1), 1,
                  FormatString("%g", line->GetLink(segment - 1)->PointXYZ(1).x).GetString());
        // Emptied after the setup so that the check below sees only what the solve reports.
        sink.texts.clear();
        EXPECT_EQ(line->UpdateByParams(), 0) << segment;
        EXPECT_FALSE(sink.Saw("Эскиз не определен!")) << segment;
        EXPECT_NEAR(link->GetLength(), target, 1e-3) << segment;
        EXPECT_TRUE(line->m_Closed) << segment;
    }
}

// A drag gives way to the dimensions on the node: a coordinate that has one returns to its value,
// the other follows the cursor.
TEST_F(SmartLineTest, DraggedKnotKeepsItsXAndYDimensions)
{
    CSmartLine* line = AddRectangle(100, 50);
    CLinkLine* top = line->GetLink(1);  // (0, 50) to (100, 50)
    Dimension(line, CONSTR_X_CONST, top, 1, "100");
    CSelectPrim knot = Knot(line, top, 1);
    // The target (130, 70) comes out as (100, 70).
    ASSERT_EQ(line->MoveKnot(&knot, P(130, 70), nullptr), 0);
    // x is held by its dimension; y follows the drag.
    EXPECT_NEAR(top->PointXYZ(1).x, 100.0, 1e-6);
    EXPECT_NEAR(top->PointXYZ(1).y, 70.0, 1e-6);
    EXPECT_TRUE(line->m_Closed);

    // Now both coordinates are fixed. The node stands at y = 70 from the first drag, so the next
    // one has to bring it back to 50 as well as ignore the target.
    Dimension(line, CONSTR_Y_CONST, top, 1, "50");
    // A drag that cannot go where it was asked still counts as done and returns 0.
    ASSERT_EQ(line->MoveKnot(&knot, P(140, 90), nullptr), 0);
    EXPECT_NEAR(top->PointXYZ(1).DistanceTo(P(100, 50)), 0.0, 1e-6);
    // The segments still meet.
    for (int i = 0; i < 4; ++i) {
        // Goes round the ring: the end of each segment against the start of the next, with segment
        // 3 followed by segment 0.
        const CLinkLine* a = line->GetLink(i);
        const CLinkLine* b = line->GetLink((i + 1) % 4);
        EXPECT_LT(a->PointXYZ(a->m_num - 1).DistanceTo(b->PointXYZ(0)), 1e-6) << i;
    }
}

// Drives the drag through the grip callbacks, several moves and one end, as opposed to a single
// direct MoveKnot.
TEST_F(SmartLineTest, AGripDragKeepsTheConstraintsAndUndoesInOneStep)
{
    CSmartLine* line = AddRectangle(100, 50);
    CLinkLine* top = line->GetLink(1);
    Dimension(line, CONSTR_X_CONST, top, 1, "100");
    const CPoint3d before = top->PointXYZ(1);
    CSelectPrim knot = Knot(line, top, 1);
    // Each step passes a unit direction and a distance of 10, so y gains 7.07 per step. One step
    // from 50 would reach 57.07; the limit of 60 below therefore needs the steps to add up.
    for (int step = 0; step < 3; ++step) LinkGripMoved(knot, P(1, 1) * (1.0 / std::sqrt(2.0)), 10.0);
    LinkGripEnded(knot);
    // Looked up by id again, so the check does not depend on the segment object from before the
    // drag still being the one in use.
    CLinkLine* moved = line->GetLinkById(1);
    EXPECT_NEAR(moved->PointXYZ(1).x, 100.0, 1e-6);
    EXPECT_GT(moved->PointXYZ(1).y, 60.0);

    // Refers to the figure by its identity, because after an undo another object may stand in its
    // place and the old pointer must not be used.
    CSelectPrim ref;
    ref.SetFigure(static_cast<const CFigure*>(line));
    // One call has to take back all three moves together.
    doc.GetUndo()->Undo();
    auto* restored = dynamic_cast<CSmartLine*>(doc.GetFigureOfPrim(&ref));
    ASSERT_NE(restored, nullptr);
    EXPECT_NEAR(restored->GetLinkById(1)->PointXYZ(1).DistanceTo(before), 0.0, 1e-9);
}

// A dimension has to wait while the node it is measured from still depends on another dimension
// that has not been applied.
TEST_F(SmartLineTest, MayBeMarkedUpdatedOnlyWhenSettled)
{
    CSmartLine* line = AddRectangle(100, 50);
    CLinkLine* top = line->GetLink(1);
    CDimens* x = Dimension(line, CONSTR_X_CONST, top, 1, "100");
    // The start of segment 2 is the same corner, (100, 50), as the end of segment 1 that x is
    // bound to.
    CDimens* y = Dimension(line, CONSTR_Y_CONST, line->GetLink(2), 0, "50");
    // y's base is the node x still has to move.
    y->m_BasePrim = x->m_Prim;
    EXPECT_FALSE(line->CanAddConstraint(y));
    // Marks x as applied by hand, without a solve; this flag alone changes the answer for y.
    x->Updated = 1;
    EXPECT_TRUE(line->CanAddConstraint(y));
}

// ---- Records and copies ---------------------------------------------------------------------------

TEST_F(SmartLineTest, RecordKeepsSegmentsIdsFilletsAndDimensions)
{
    // The line gets a fillet, a dimension and a changed extra value, so that each part of the
    // record has something to lose.
    CSmartLine* line = AddRectangle(100, 50);
    ASSERT_EQ(line->AddFilletByRadius(5, 2, 1), 0);
    Dimension(line, CONSTR_X_CONST, line->GetLink(1), 1, "100");
    line->m_Extra = 7;
    const auto bytes = Stored(line);
    std::unique_ptr<CSmartLine> back = Loaded(bytes);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetNumLines(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(back->GetLink(i)->m_id, i);
        EXPECT_EQ(back->GetLink(i)->GetType(), line->GetLink(i)->GetType());
        // The owner has to be the loaded line; the pointer held by the source's segments would be
        // of no use here.
        EXPECT_EQ(back->GetLink(i)->m_owner, static_cast<CLinkOwner*>(back.get()));
    }
    EXPECT_EQ(back->GetFilletCount(), 1);
    EXPECT_EQ(back->m_Dimens.size(), 1u);
    // The counter has to survive as well, or a segment added after loading could receive an id
    // that is already taken.
    EXPECT_EQ(back->m_NextLinkId, 4);
    EXPECT_EQ(back->m_Extra, 7);
    EXPECT_TRUE(back->m_Closed);
    EXPECT_NEAR(back->GetLength(), line->GetLength(), 1e-9);
    // Storing the loaded line again has to give the same bytes, which also covers fields that are
    // not compared one by one above.
    EXPECT_EQ(Stored(back.get()), bytes);

    // A record cut short is an archive error, never a half line in use.
    for (size_t cut : {bytes.size() / 2, bytes.size() - 1}) {
        // Cuts the record once in the middle and once by a single byte, where nearly everything
        // has already been read.
        std::vector<BYTE> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        EXPECT_ANY_THROW(Loaded(part)) << cut;
    }
}

// Dimensions refer to their line by id, so a copy with a new id has to carry references to itself,
// or its dimensions would still point at the source.
TEST_F(SmartLineTest, CopyRepointsItsDimensionsUnlessItKeepsTheId)
{
    CSmartLine* line = AddRectangle(100, 50);
    Dimension(line, CONSTR_X_CONST, line->GetLink(1), 1, "100");
    std::unique_ptr<CSmartLine> copy(static_cast<CSmartLine*>(line->Clone(FALSE)));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->m_ID, line->m_ID);
    ASSERT_EQ(copy->m_Dimens.size(), 1u);
    EXPECT_EQ(copy->m_Dimens[0]->m_Prim.ID, copy->m_ID);
    // Repointing the copy must not touch the dimension of the source.
    EXPECT_EQ(line->m_Dimens[0]->m_Prim.ID, line->m_ID);
    // With the id kept, the references are already right and stay as they are.
    std::unique_ptr<CSmartLine> same(static_cast<CSmartLine*>(line->Clone(TRUE)));
    EXPECT_EQ(same->m_ID, line->m_ID);
    EXPECT_EQ(same->m_Dimens[0]->m_Prim.ID, line->m_ID);
}

// ---- Crossings -------------------------------------------------------------------------------------

namespace {
// Another figure with the smart line's type code.
class OtherSketch : public CContour {
public:
    // Passes the smart line's type code to the base class without being a CSmartLine, so a check
    // of the code alone could not tell the two apart.
    OtherSketch() : CContour(CSmartLine::kFigureType, 0) {}
};
}  // namespace

TEST_F(SmartLineTest, CrossingsWithSmartLinesOnlyOtherSketchFiguresAreRefused)
{
    const CPoint3d a[] = {P(0, 0), P(10, 10)};
    const CPoint3d b[] = {P(0, 10), P(10, 0)};
    CSmartLine one(a, 2), two(b, 2);
    // Starts as null; Crossing allocates the array and hands it to the caller.
    CPoint3d* pts = nullptr;
    // The two diagonals of a 10 x 10 square meet once, at (5, 5).
    ASSERT_EQ(one.Crossing(&two, pts), 1);
    EXPECT_NEAR(pts[0].DistanceTo(P(5, 5)), 0.0, 1e-9);
    EXPECT_EQ(pts[0].z, 0.0);
    OtherSketch other;
    // A refused figure is reported as having no crossings.
    EXPECT_EQ(one.Crossing(&other, pts), 0);
    // The array has to be released with free, not delete[].
    std::free(pts);
}

// Drags each of the four corners in turn on a fresh rectangle; the neighbouring segments have to
// stretch or shift so that none of them starts to lean.
TEST_F(SmartLineTest, DraggedCornersKeepHorizontalAndVerticalSegments)
{
    struct Case {
        int link, index;
        CPoint3d to;
    };
    // The corners in order are (0, 50), (100, 50), (100, 0) and (0, 0). The last is named by the
    // start of segment 0, so the segment that closes the line has to follow as well.
    const Case cases[] = {{0, 1, P(10, 70)}, {1, 1, P(130, 80)}, {2, 1, P(120, -10)}, {0, 0, P(-20, -15)}};
    for (const Case& c : cases) {
        CSmartLine* line = AddRectangle(100, 50);
        CSelectPrim knot = Knot(line, line->GetLink(c.link), c.index);
        ASSERT_EQ(line->MoveKnot(&knot, c.to, nullptr), 0) << c.link;
        for (int i = 0; i < 4; ++i) {
            const CLinkLine* l = line->GetLink(i);
            // 0 means that the segment still has the direction its type asks for.
            EXPECT_EQ(l->CheckDirection(), 0) << c.link << " segment " << i;
            const CLinkLine* n = line->GetLink((i + 1) % 4);
            EXPECT_LT(l->PointXYZ(1).DistanceTo(n->PointXYZ(0)), 1e-6) << c.link << " segment " << i;
        }
        // The knot follows the drag along what its segments leave free.
        const CPoint3d at = line->GetLink(c.link)->PointXYZ(c.index);
        // One matching coordinate is enough, since the segments at the corner may hold the other.
        EXPECT_TRUE(std::fabs(at.x - c.to.x) < 1e-6 || std::fabs(at.y - c.to.y) < 1e-6) << c.link;
        // Moving a corner must not open the line, including the one where its start and end meet.
        EXPECT_TRUE(line->m_Closed) << c.link;
    }
}

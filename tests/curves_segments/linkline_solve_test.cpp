// Re-placing segments against their constraints, and the sketch's solving
// loop and edits that must keep the constraints.
#include "segment_fixture.h"

#include "sketch/constraint_kinds.h"

using namespace segtest;

namespace {

// Four straight segments: (0,0) (10,0) (10,10) (0,10) (0,20).
std::unique_ptr<CLinkSketch> Path() { return Chain({P(0, 0), P(10, 0), P(10, 10), P(0, 10), P(0, 20)}); }

}  // namespace

// An empty constraint list is a success, not a case left undone: the segment is marked solved at
// once, and neither its end nor the next start moves.
TEST(LinkSolving, NoConstraintsMeansNoMove)
{
    auto s = Path();
    CLinkLine* l = s->GetLink(1);
    EXPECT_EQ(l->LinkToNext(nullptr), 0);
    EXPECT_EQ(l->m_solved, 1);
    ExpectNear(l->PointXYZ(1), P(10, 10));
    ExpectNear(s->GetLink(2)->PointXYZ(0), P(10, 10));
}

TEST(LinkSolving, XAndYConstraintsFixTheEndAndTheNextSegmentFollows)
{
    auto s = Path();
    CLinkLine* l = s->GetLink(1);
    // Each constraint confines the end to a line, x = 15 and y = 12. Together they leave the
    // single point (15, 12), which is also passed on to the next segment's start so that the chain
    // stays joined.
    auto* x = LocusConstraint::X(l, 1, 15);
    auto* y = LocusConstraint::Y(l, 1, 12);
    s->AddConstraint(x);
    s->AddConstraint(y);
    EXPECT_EQ(l->LinkToNext(nullptr), 0);
    ExpectNear(l->PointXYZ(1), P(15, 12));
    ExpectNear(s->GetLink(2)->PointXYZ(0), P(15, 12));
    EXPECT_EQ(l->m_solved, 1);
    EXPECT_EQ(x->IsUpdated(), 1);
    EXPECT_EQ(y->IsUpdated(), 1);
    EXPECT_EQ(x->enforced, 0);  // placed through the loci, not one by one
}

TEST(LinkSolving, OneConstraintWithoutNextIsEnforcedAndSettlesOnlyWhenItMay)
{
    // Runs once with a constraint that reports itself settled and once with one that does not. The
    // end moves to (3, 20) both times, but the segment counts as solved only in the first case.
    for (int settled : {1, 0}) {
        auto s = Path();
        CLinkLine* last = s->GetLastLink();
        auto* x = LocusConstraint::X(last, 1, 3);
        x->settled = settled;
        s->AddConstraint(x);
        EXPECT_EQ(last->LinkToNext(nullptr), 0);
        EXPECT_EQ(x->enforced, 1);
        // Only x is constrained, so the old y = 20 is kept.
        ExpectNear(last->PointXYZ(1), P(3, 20));
        EXPECT_EQ(last->m_solved, settled);
    }
}

TEST(LinkSolving, TouchConstraintsAreEnforcedFirstAndLeaveTheList)
{
    auto s = Path();
    CLinkLine* l = s->GetLink(1);
    // The locus is the horizontal line y = 11, and the end at (10, 10) goes to its foot on that
    // line, (10, 11).
    auto* touch = new LocusConstraint(CONSTR_TOUCH, l, 1, P(-100, 11), P(100, 11));
    touch->propagate = 0;  // a snap moves the end alone
    s->AddConstraint(touch);
    EXPECT_EQ(l->LinkToNext(nullptr), 0);
    EXPECT_EQ(touch->enforced, 1);
    EXPECT_EQ(l->m_solved, 1);
    ExpectNear(l->PointXYZ(1), P(10, 11));
    // The list was empty after the touch: the next segment was not touched.
    ExpectNear(s->GetLink(2)->PointXYZ(0), P(10, 10));
}

TEST(LinkSolving, LengthAlongAHorizontalNextSettlesTheLengthConstraint)
{
    auto s = std::make_unique<CLinkSketch>();
    // Puts a segment in front, so that the one under test is not the first of the chain.
    s->AddLink(new CLinkLine(P(-10, 0), P(0, 0)));
    s->AddLink(new CLinkLine(P(0, 0), P(3, 4)));
    s->AddLink(new CLinkLineHor(P(3, 4), P(20, 4)));
    CLinkLine* l = s->GetLink(1);
    // The segment is 5 long before the solve. The length alone allows a whole circle of ends; the
    // horizontal next segment supplies the second locus, y = 4, although no constraint mentions
    // it. Then x is the root of 100 - 16 = 84.
    auto* length = new LengthConstraint(l, 10);
    s->AddConstraint(length);
    EXPECT_EQ(l->LinkToNext(nullptr), 0);
    // The circle of radius 10 meets y = 4 at x = +-sqrt(84); the old end's side.
    ExpectNear(l->PointXYZ(1), P(std::sqrt(84.0), 4), 1e-9);
    ExpectNear(s->GetLink(2)->PointXYZ(0), P(std::sqrt(84.0), 4), 1e-9);
    // A met length counts as settled; otherwise the sketch would wait on it.
    EXPECT_EQ(length->IsUpdated(), 1);
    EXPECT_EQ(l->m_solved, 1);
    EXPECT_EQ(s->IsLinkReady(1), 1);
}

TEST(LinkSolving, TheEndBeforeAnArcGoesWhereItsLocusMeetsTheArc)
{
    auto s = std::make_unique<CLinkSketch>();
    s->AddLink(new CLinkLine(P(-10, 0), P(0, 0)));
    s->AddLink(new CLinkLine(P(0, 0), P(9, 3)));
    // The points are start, centre and end, so this is a circle of radius 5 about (15, 0).
    s->AddLink(new TestArc(P(10, 0), P(15, 0), P(20, 0)));
    CLinkLine* l = s->GetLink(1);
    // One constraint is enough here, because the circle of the following arc serves as the second
    // locus for the shared point.
    s->AddConstraint(LocusConstraint::Y(l, 1, 3));
    EXPECT_EQ(l->LinkToNext(nullptr), 0);
    // y = 3 meets the circle at x = 15 -+ 4; the crossing nearer the end.
    ExpectNear(l->PointXYZ(1), P(11, 3));
    // The arc's start has to move along, or the chain would come apart at this node.
    ExpectNear(s->GetLink(2)->PointXYZ(0), P(11, 3));

    MessageCapture sink;
    auto t = std::make_unique<CLinkSketch>();
    t->AddLink(new CLinkLine(P(-10, 0), P(0, 0)));
    t->AddLink(new CLinkLine(P(0, 0), P(9, 3)));
    t->AddLink(new TestArc(P(10, 0), P(15, 0), P(20, 0)));
    l = t->GetLink(1);
    // The circle reaches no higher than y = 5, so no point satisfies both and the solve has to
    // report failure.
    auto* missing = LocusConstraint::Y(l, 1, 30);
    missing->propagate = 0;
    t->AddConstraint(missing);
    EXPECT_EQ(l->LinkToNext(nullptr), 1);  // y = 30 misses the arc
    EXPECT_TRUE(sink.Saw("Невозможная геометрия"));
}

TEST(LinkSolving, AngleAndTangencyKeepTheDirectionAndTouchTheArc)
{
    auto s = std::make_unique<CLinkSketch>();
    s->AddLink(new TestArc(P(-5, 0), P(0, 0), P(3, 4)));
    s->AddLink(new CLinkLine(P(3, 4), P(20, 8)));
    CLinkLine* l = s->GetLink(1);
    // Only the direction of these two points matters, not their height: they ask for a horizontal
    // segment, not for one at y = 100.
    s->AddConstraint(new LocusConstraint(CONSTR_ANGLE_CONST, l, 1, P(0, 100), P(10, 100)));
    s->AddConstraint(new LocusConstraint(CONSTR_TANTO_CR, l, 0, P(0, 0), P(1, 0)));
    EXPECT_EQ(l->LinkToNext(nullptr), 0);
    // Horizontal tangents touch the circle of radius 5 at (0, 5) and (0, -5). The start was at (3,
    // 4), on the upper side, so it goes to (0, 5); the end keeps x = 20 and takes y = 5.
    ExpectNear(l->PointXYZ(0), P(0, 5));
    ExpectNear(l->PointXYZ(1), P(20, 5));
    // The previous arc's end follows the start to the point of contact.
    ExpectNear(s->GetLink(0)->PointXYZ(2), P(0, 5));
    EXPECT_EQ(l->m_solved, 1);
}

TEST(LinkSolving, TooManyConstraintsBeforeAnArcAreRefused)
{
    MessageCapture sink;
    auto s = std::make_unique<CLinkSketch>();
    s->AddLink(new CLinkLine(P(-10, 0), P(0, 0)));
    s->AddLink(new CLinkLine(P(0, 0), P(10, 0)));
    s->AddLink(new TestArc(P(10, 0), P(15, 0), P(20, 0)));
    CLinkLine* l = s->GetLink(1);
    s->AddConstraint(LocusConstraint::X(l, 1, 10));
    s->AddConstraint(LocusConstraint::Y(l, 1, 0));
    // X and Y already fix the end, and the arc adds a third condition. The refusal goes by the
    // number of conditions: the point (10, 0) does lie on the circle, and the result is still 1.
    EXPECT_EQ(l->LinkToNext(nullptr), 1);
    EXPECT_TRUE(sink.Saw("Слишком много ограничений"));
}

TEST(LinkSolving, AnAngleOnAnAxisSegmentIsTooMuch)
{
    MessageCapture sink;
    auto s = Chain({P(-5, 0), P(0, 0)});
    s->AddLink(new CLinkLineHor(P(0, 0), P(5, 0)));
    CLinkLine* hor = s->GetLink(1);
    // A horizontal segment already has its direction, so an angle constraint would fix it a second
    // time, and the solve refuses it instead of choosing between the two.
    s->AddConstraint(new LocusConstraint(CONSTR_ANGLE_CONST, hor, 1, P(0, 0), P(1, 1)));
    EXPECT_EQ(hor->LinkToNext(nullptr), 1);
    EXPECT_TRUE(sink.Saw("Слишком много ограничений"));
}

TEST(LinkSolving, AxisSegmentsLevelFromTheRightEnd)
{
    {
        auto s = Chain({P(-5, 0), P(0, 0)});
        s->AddLink(new CLinkLineHor(P(0, 0), P(5, 2)));
        CLinkLine* hor = s->GetLink(1);
        EXPECT_EQ(hor->LinkToNext(nullptr), 0);
        EXPECT_EQ(hor->PointXYZ(1).y, 0.0);  // without constraints: the start's y
    }
    {
        auto s = Chain({P(-5, 0), P(0, 0)});
        s->AddLink(new CLinkLineHor(P(0, 0), P(5, 0)));
        CLinkLine* hor = s->GetLink(1);
        // Levelling from the start would return the end to y = 0 and undo the constraint just met,
        // so here the start rises to 4 instead.
        s->AddConstraint(LocusConstraint::Y(hor, 1, 4));
        EXPECT_EQ(hor->LinkToNext(nullptr), 0);
        EXPECT_EQ(hor->PointXYZ(0).y, 4.0);  // with constraints: the end's y
        EXPECT_EQ(hor->CheckDirection(), 0);
    }
}

TEST(LinkSolving, AFirstAxisSegmentTakesItsConstantCoordinateAndMeetsTheOtherLocus)
{
    auto s = std::make_unique<CLinkSketch>();
    s->AddLink(new CLinkLineHor(P(0, 0), P(5, 0)));
    s->AddLink(new CLinkLine(P(5, 0), P(5, 10)));
    CLinkLine* hor = s->GetLink(0);
    // For a first horizontal segment the Y constraint is its constant coordinate: both ends take y
    // = 3. The X constraint then places only the end, and the start keeps x = 0.
    auto* y = LocusConstraint::Y(hor, 1, 3);
    auto* x = LocusConstraint::X(hor, 1, 8);
    s->AddConstraint(y);
    s->AddConstraint(x);
    EXPECT_EQ(hor->LinkToNext(nullptr), 0);
    ExpectNear(hor->PointXYZ(0), P(0, 3));
    ExpectNear(hor->PointXYZ(1), P(8, 3));
    ExpectNear(s->GetLink(1)->PointXYZ(0), P(8, 3));
    EXPECT_EQ(hor->m_solved, 1);
    EXPECT_EQ(x->IsUpdated(), 1);
    EXPECT_EQ(y->IsUpdated(), 1);
}

// ---- The sketch's loop ------------------------------------------------------------------------------

TEST(SketchSolving, AConstraintThatCannotBeMetGoesAndTheRestIsSolved)
{
    MessageCapture sink;
    SetStatusReady(true);
    // Turns the status line off again on every way out of the test, including an early return from
    // a failed ASSERT, because the setting outlives the test.
    struct StatusOff {
        ~StatusOff() { SetStatusReady(false); }
    } statusOff;
    auto s = Path();
    auto* bad = LocusConstraint::X(s->GetLink(2), 1, 3);
    // Makes the constraint report failure when it is enforced, although the geometry itself would
    // allow x = 3.
    bad->failEnforce = 1;
    s->AddConstraint(LocusConstraint::Y(s->GetLink(1), 1, 12));
    s->AddConstraint(bad);
    // Returns 0 because the failing constraint is taken out and the others are solved without it;
    // a dropped constraint does not make the whole solve fail.
    EXPECT_EQ(s->Solve(nullptr), 0);
    ASSERT_EQ(s->m_Constraints.size(), 1u);
    // Only the pointer's value is compared. The constraint has left the sketch by now and must not
    // be dereferenced.
    EXPECT_NE(s->m_Constraints[0], bad);
    EXPECT_NEAR(s->GetLink(1)->PointXYZ(1).y, 12.0, 1e-9);
    // The third segment of the chain, its second node.
    const std::string said = "Условие \"горизонтальный размер\" (звено 3, узел 2) выполнить нельзя, оно удалено.";
    // The same sentence is kept in the sketch and sent once to the status line. It counts from 1:
    // segment index 2 appears as 3 and point index 1 as 2.
    EXPECT_EQ(std::string(s->m_DroppedText.GetString()), said);
    EXPECT_EQ(sink.statuses, std::vector<std::string>{said});
}

TEST(SketchSolving, ASolvableSketchSolvesAndChecks)
{
    MessageCapture sink;
    auto s = Path();
    s->AddConstraint(LocusConstraint::Y(s->GetLink(1), 1, 12));
    // This acts on the segment after the constrained one, whose start has to follow to y = 12
    // first; both constraints must still hold when the loop ends.
    s->AddConstraint(LocusConstraint::X(s->GetLink(2), 1, -2));
    EXPECT_EQ(s->Solve(nullptr), 0) << (sink.texts.empty() ? "" : sink.texts[0]);
    EXPECT_EQ(s->m_Unmet, nullptr);
    EXPECT_NEAR(s->GetLink(1)->PointXYZ(1).y, 12.0, 1e-9);
    EXPECT_NEAR(s->GetLink(2)->PointXYZ(1).x, -2.0, 1e-9);
    EXPECT_EQ(s->CheckAll(nullptr), 0);
}

TEST(SketchSolving, ConstrainedLinksAndWaitingNodesNameSegmentsById)
{
    auto s = Path();
    // Put a segment in front: ids no longer equal positions.
    s->InsertLink(0, new CLinkLine(P(-5, 0), P(0, 0)));
    CLinkLine* second = s->GetLink(2);  // id 1, position 2
    ASSERT_NE(second->m_id, 2);
    auto* c = LocusConstraint::X(s->GetLink(1), 1, 10);
    s->AddConstraint(c);
    CSelectPrim node;
    // A node is named by the segment's id, not its position, and by the point's index, where 1 is
    // the end.
    node.SubIndex = s->GetLink(1)->m_id;
    node.Index = 1;
    // A node waits as long as a constraint on it is not updated; setting the flag by hand below is
    // enough to release it.
    EXPECT_TRUE(s->IsNodeWaiting(node, nullptr));
    c->Updated = 1;
    EXPECT_FALSE(s->IsNodeWaiting(node, nullptr));
    // Being updated does not remove a constraint from the count.
    EXPECT_EQ(s->CountPointConstraints(s->GetLink(1), 1), 1);
    // The id of this segment equals the position of the constrained one, so code that mixes up ids
    // and positions would report 1 here.
    EXPECT_EQ(s->CountPointConstraints(second, 1), 0);
}

// A closed staircase of axis-parallel segments whose steps after the first
// keep their lengths, its start node held where it was dragged to: the first
// segment's end keeps its x, every other node follows by the drag's y, and
// the closing pair comes back to the start.
TEST(SketchSolving, ADraggedClosedStaircaseFollowsItsStartNode)
{
    for (int steps : {2, 4, 30}) {
        MessageCapture sink;
        auto s = std::make_unique<CLinkSketch>();
        std::vector<CPoint3d> nodes;
        for (int k = 0; k < steps; ++k) {
            nodes.push_back(P(k, k));
            nodes.push_back(P(k + 1, k));
        }
        // These two nodes close the figure over the top left corner. With 2 steps the nodes are
        // (0,0) (1,0) (1,1) (2,1) (2,2) (0,2), and with 30 steps there are 62 of them.
        nodes.push_back(P(steps, steps));
        nodes.push_back(P(0, steps));
        const int n = static_cast<int>(nodes.size());
        for (int i = 0; i < n; ++i) {
            const CPoint3d& a = nodes[static_cast<size_t>(i)];
            const CPoint3d& b = nodes[static_cast<size_t>((i + 1) % n)];
            // Even segments are horizontal and odd ones vertical, all the way round, because the
            // number of nodes is even.
            if (i % 2 == 0)
                s->AddLink(new CLinkLineHor(a, b));
            else
                s->AddLink(new CLinkLineVert(a, b));
        }
        s->m_Closed = true;
        // Listed from the last step to the first: the order of the list must
        // not matter to which segment waits for which.
        for (int i = n - 3; i >= 1; --i) s->AddConstraint(new LengthConstraint(s->GetLink(i), 1.0));
        // Drags the start from (0, 0) to (0.3, -0.2). The first segment and the last two have no
        // length constraint, so they can absorb the change: the first shrinks from 1 to 0.7.
        s->AddConstraint(LocusConstraint::X(s->GetLink(0), 0, 0.3));
        s->AddConstraint(LocusConstraint::Y(s->GetLink(0), 0, -0.2));
        ASSERT_EQ(s->Solve(nullptr), 0) << steps << (sink.texts.empty() ? "" : sink.texts[0]);
        for (int i = 0; i < n; ++i) {
            CPoint3d want = nodes[static_cast<size_t>(i)] + P(0, -0.2);
            // The last node stands above the start on the vertical closing segment, so it must
            // share the start's new x.
            if (i == 0 || i == n - 1) want.x = 0.3;
            ExpectNear(s->GetLink(i)->PointXYZ(0), want, 1e-9);
            // Each node is checked from both sides, as the start of one segment and the end of the
            // one before, so a gap in the ring cannot go unnoticed.
            ExpectNear(s->GetLink((i + n - 1) % n)->PointXYZ(1), want, 1e-9);
        }
    }
}

namespace {

// A segment that, asked to link, only writes down the constraints it is
// given and settles them.
class ListingLine : public CLinkLine {
public:
    ListingLine(const CPoint3d& a, const CPoint3d& b) : CLinkLine(a, b) {}
    // Stands in for the real placement. The order matters: the constraints and the waiting nodes
    // are noted first, since settling marks the constraints as updated and would change the
    // answers. The segment must belong to a sketch, as its owner is used without a check.
    int LinkToNext(const CSystemCoord*) override
    {
        seen.push_back(GetConstraints());
        // Whether each node of the sketch waits, as the sketch answers and
        // as a look at every constraint and dimension answers.
        auto* sketch = static_cast<CLinkSketch*>(m_owner);
        for (const CLinkLine* l : sketch->m_Links)
            for (int node : {0, 1}) {
                CSelectPrim prim;
                prim.SubIndex = l->m_id;
                prim.Index = node;
                // The slow but plain answer: some constraint or dimension that is not updated
                // refers to this node. It is what the sketch's own answer is measured against.
                bool any = false;
                for (auto* list : {&sketch->m_Constraints, &sketch->m_Dimens})
                    for (CConstraint* c : *list) any = any || (!c->IsUpdated() && c->RefersTo(prim));
                waiting.push_back({sketch->IsNodeWaiting(prim, nullptr), any});
            }
        // Marks the listed constraints as met, so that segments waiting for them can have their
        // turn.
        Settle(seen.back());
        return 0;
    }
    // One entry for each call, so that every list given during the loop can be compared, not just
    // the last.
    std::vector<std::vector<CLinkConstraint*>> seen;
    std::vector<std::pair<bool, bool>> waiting;  // (the sketch's answer, every constraint's)
};

}  // namespace

TEST(SketchSolving, WhileSolvingASegmentIsGivenTheSameConstraintsAsAtRest)
{
    auto s = std::make_unique<CLinkSketch>();
    for (int i = 0; i < 3; ++i) s->AddLink(new ListingLine(P(i, 0), P(i + 1, 0)));
    auto* second = static_cast<ListingLine*>(s->GetLink(1));
    auto* third = static_cast<ListingLine*>(s->GetLink(2));
    s->AddConstraint(LocusConstraint::Y(third, 1, 0));
    auto* plain = new CConstraint;  // kind 0: listed, but nothing waits for it
    plain->m_Prim.SubIndex = second->m_id;
    plain->m_Prim.Index = 1;
    s->AddConstraint(plain);
    s->AddConstraint(LocusConstraint::X(second, 1, 2));
    auto* inactive = new CConstraint;  // a dimension without name: left out
    inactive->m_Prim.SubIndex = second->m_id;
    s->AddDimension(inactive);
    s->AddDimension(LocusConstraint::Y(second, 0, 0));
    std::vector<CLinkConstraint*> atRest;
    s->GetLinkConstraints(second, atRest);
    // Constraints come first, in the order they were added, then dimensions. The nameless
    // dimension and the constraint on the third segment do not belong to this list.
    ASSERT_EQ(atRest.size(), 3u);
    EXPECT_EQ(atRest[0], plain);
    EXPECT_EQ(atRest[2], s->m_Dimens[1]);

    // Runs the solving loop, which calls the overridden LinkToNext and thereby fills the records
    // checked below.
    EXPECT_EQ(s->Rebuild(nullptr), 0);
    ASSERT_FALSE(second->seen.empty());
    for (const auto& list : second->seen) EXPECT_EQ(list, atRest);
    ASSERT_FALSE(second->waiting.empty());
    bool someWaited = false;
    for (const auto& [answered, expected] : second->waiting) {
        EXPECT_EQ(answered, expected);
        someWaited = someWaited || expected;
    }
    // Without a single waiting node the comparisons above would hold trivially and show nothing.
    EXPECT_TRUE(someWaited);
    ASSERT_FALSE(third->seen.empty());
    EXPECT_EQ(third->seen.front(), third->GetConstraints());
    EXPECT_EQ(third->seen.front().size(), 1u);
    // After the solve the sketch answers from its lists again.
    s->AddConstraint(LocusConstraint::X(second, 0, 1));
    // The three from before plus the new one; a list remembered from the solve would still give 3.
    EXPECT_EQ(second->GetConstraints().size(), 4u);
}

TEST(SketchSolving, SegmentLookupsFollowEveryEditOfTheChain)
{
    auto s = Path();
    // Remembers the original order, since the chain itself is rearranged below.
    std::vector<CLinkLine*> links(s->m_Links);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s->GetLinkIndex(links[static_cast<size_t>(i)]), i);
        EXPECT_EQ(s->GetLinkById(links[static_cast<size_t>(i)]->m_id), links[static_cast<size_t>(i)]);
    }
    // A segment put in front moves every other one on.
    auto* front = new CLinkLine(P(-5, 0), P(0, 0));
    s->InsertLink(0, front);
    EXPECT_EQ(s->GetLinkIndex(front), 0);
    EXPECT_EQ(s->GetLinkById(front->m_id), front);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s->GetLinkIndex(links[static_cast<size_t>(i)]), i + 1);
    EXPECT_EQ(s->GetNextLink(front), links[0]);
    EXPECT_EQ(s->GetPrevLink(links[0]), front);
    // A converted segment keeps its place and id.
    const int id = links[2]->m_id;
    auto* vert = new CLinkLineVert(P(10, 10), P(10, 20));
    // The segment in front has moved links[2] to position 3. Its id was read beforehand, and the
    // old pointer is not used after this call.
    s->ReplaceLink(3, vert, nullptr);
    EXPECT_EQ(s->GetLinkIndex(vert), 3);
    EXPECT_EQ(s->GetLinkById(id), vert);
    // The chain edited directly: two segments swapped, the last one taken out.
    std::swap(s->m_Links[0], s->m_Links[1]);
    // The swap went past the sketch's methods, so a position remembered from an earlier lookup
    // must not be trusted without a look at the chain.
    EXPECT_EQ(s->GetLinkIndex(links[0]), 0);
    EXPECT_EQ(s->GetLinkIndex(front), 1);
    EXPECT_EQ(s->GetNextLink(links[0]), front);
    EXPECT_EQ(s->GetLinkById(links[0]->m_id), links[0]);
    // Ownership is taken before the entry is removed, so the segment stays alive for the lookups
    // that must no longer find it.
    std::unique_ptr<CLinkLine> last(s->m_Links.back());
    s->m_Links.pop_back();
    EXPECT_EQ(s->GetLinkIndex(last.get()), -1);
    EXPECT_EQ(s->GetLinkById(last->m_id), nullptr);
    EXPECT_EQ(s->GetNextLink(vert), nullptr);
    EXPECT_EQ(s->GetLinkIndex(nullptr), -1);
    EXPECT_EQ(s->GetLinkById(-7), nullptr);
}

// ---- Edits that keep constraints ---------------------------------------------------------------------

TEST(SketchEdits, ARefusedSplitKeepsFilletsAndSmoothNodes)
{
    auto s = std::make_unique<CLinkSketch>();
    // This fixture segment refuses to be split, which brings about the failure after the fillet
    // and the smooth node are in place.
    s->AddLink(new RefusingLine(P(0, 0), P(10, 0)));
    s->AddLink(new CLinkLine(P(10, 0), P(10, 10)));
    ASSERT_EQ(s->MakeFillet(0, 2), 0);
    CSelectPrim node;
    node.SubIndex = s->GetLink(1)->m_id;
    auto* smooth = new CConstraintNodeSmooth(node);
    s->AddConstraint(smooth);
    const CFillet before = s->m_Fillets[0];
    // A refused split must leave everything as it was: the fillet record, the marks on both sides
    // of the corner, and the segment named by the smooth constraint.
    EXPECT_EQ(s->SplitLinkAt(0, P(5, 0)), 1);
    ASSERT_EQ(s->m_Fillets.size(), 1u);
    ExpectNear(s->m_Fillets[0].m_Center, before.m_Center);
    EXPECT_EQ(s->GetLink(0)->m_fillet2, 1);
    EXPECT_EQ(s->GetLink(1)->m_fillet1, 1);
    ASSERT_EQ(s->m_Constraints.size(), 1u);
    // The very same object, not an equal one made anew.
    EXPECT_EQ(s->m_Constraints[0], smooth);
    EXPECT_EQ(smooth->m_Prim.SubIndex, s->GetLink(1)->m_id);
}

TEST(SketchEdits, ASplitRemakesTheFilletAndMovesEndConstraintsToTheNewPart)
{
    auto s = Chain({P(0, 0), P(10, 0), P(10, 10)});
    ASSERT_EQ(s->MakeFillet(0, 2), 0);
    auto* endX = LocusConstraint::X(s->GetLink(0), 1, 10);
    s->AddConstraint(endX);
    // The point is off the segment and is projected to (4, 0). The old segment keeps the part up
    // to there, and the new one runs on to the corner.
    EXPECT_EQ(s->SplitLinkAt(0, P(4, 3)), 0);
    ASSERT_EQ(s->GetLinkCount(), 3);
    ExpectNear(s->GetLink(0)->PointXYZ(1), P(4, 0));
    ExpectNear(s->GetLink(1)->PointXYZ(0), P(4, 0));
    // The corner at (10, 0) is rounded again, now after the new part.
    ASSERT_EQ(s->m_Fillets.size(), 1u);
    EXPECT_EQ(s->m_Fillets[0].m_Segment, s->GetLink(1)->m_id);
    // The legs leave (10, 0) to the left and upwards, so a radius of 2 puts the centre at (8, 2),
    // as before the split.
    ExpectNear(s->m_Fillets[0].m_Center, P(8, 2), 1e-9);
    EXPECT_EQ(s->GetLink(0)->m_fillet2, 0);
    EXPECT_EQ(s->GetLink(1)->m_fillet2, 1);
    // The constraint on the old end now names the part that ends there.
    EXPECT_EQ(endX->m_Prim.SubIndex, s->GetLink(1)->m_id);
}

TEST(SketchEdits, AConvertedSegmentMeetsItsConstraintsAgain)
{
    MessageCapture sink;
    auto s = Path();
    auto* y = LocusConstraint::Y(s->GetLink(1), 1, 12);
    s->AddConstraint(y);
    const int id = s->GetLink(1)->m_id;
    auto* vert = new CLinkLineVert(P(10, 0), P(10, 10));
    // The fixture's constraint moves the segment it points to, so it has to be turned to the
    // replacement before ReplaceLink enforces it.
    y->m_Target = vert;
    EXPECT_EQ(s->ReplaceLink(1, vert, nullptr), 0);
    EXPECT_EQ(s->GetLink(1), vert);
    // The replacement takes over the id, which keeps constraints that name the segment by id
    // valid.
    EXPECT_EQ(vert->m_id, id);
    EXPECT_EQ(y->enforced, 1);
    ExpectNear(vert->PointXYZ(1), P(10, 12));
    EXPECT_EQ(vert->m_owner, s.get());

    auto* bad = LocusConstraint::X(s->GetLink(2), 1, 0);
    bad->failEnforce = 1;
    s->AddConstraint(bad);
    auto* other = new CLinkLine(P(10, 12), P(0, 10));
    bad->m_Target = other;
    // In contrast to Solve, a constraint that cannot be met is not dropped here: the call returns
    // 1, m_Unmet names the constraint, and both remain in the list.
    EXPECT_EQ(s->ReplaceLink(2, other, nullptr), 1);
    EXPECT_EQ(s->m_Unmet, bad);
    EXPECT_EQ(s->m_Constraints.size(), 2u);
}

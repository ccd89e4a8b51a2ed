// Conditions on the nodes of a smart line: smooth nodes and sharp ones, ends
// touching another figure that follow it when it changes, and the fillets
// of a sketch deleted or given a new radius one by one.
#include "smartline_fixture.h"

#include "architecture/smartline.h"
#include "curves/figures/linefig.h"
#include "curves/segments/arc.h"
#include "curves/segments/bezier.h"
#include "curves/segments/linkline.h"
#include "document/undo.h"
#include "sketch/constraint_kinds.h"
#include "sketch/dimens.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

CPoint3d P(double x, double y) { return CPoint3d(x, y, 0.0); }

class SmartLineNodes : public smartline_fixture::SmartLineDocTest {
protected:
    // The straight segment (0, 0)-(10, 0) followed by the arc from (10, 0)
    // about (20, 0) to (20, 10): a sharp corner at (10, 0).
    CSmartLine* AddLineAndArc()
    {
        auto* line = new CSmartLine;
        EXPECT_EQ(line->AddLink(new CLinkLine(P(0, 0), P(10, 0))), 0);
        EXPECT_EQ(line->AddLink(new CArc(P(20, 0), P(10, 0), P(20, 10))), 0);
        EXPECT_EQ(doc.AddFigure(line), 0);
        line->AfterTransform();
        return line;
    }
    CSelectPrim Node(CSmartLine* line, int segment, int point)
    {
        CSelectPrim prim;
        prim.SetFigure(static_cast<const CFigure*>(line));
        prim.Kind = 10;
        prim.SubIndex = line->GetLink(segment, 0)->m_id;
        prim.Index = point;
        return prim;
    }
    CSelectPrim Whole(CFigure* f)
    {
        CSelectPrim prim;
        prim.SetFigure(static_cast<const CFigure*>(f));
        return prim;
    }
    int Count(CSmartLine* line, short kind)
    {
        int n = 0;
        for (CConstraint* c : line->m_Constraints) n += c->GetKind() == kind;
        return n;
    }
};

// The straight segment touches the arc's circle where they meet.
void ExpectTangent(CSmartLine* line)
{
    CLinkLine* straight = line->GetLink(0, 0);
    CLinkLine* arc = line->GetLink(1, 0);
    const CPoint3d a = straight->PointXYZ(0), b = straight->PointXYZ(1);
    EXPECT_NEAR(arc->PointXYZ(1).DistToLine(a, b), arc->GetRadius(), 1e-6);
    EXPECT_NEAR(b.DistanceTo(arc->PointXYZ(0)), 0.0, 1e-6);
}

TEST_F(SmartLineNodes, SmoothAtALineArcNodeMakesThemTangentAndTheSolveKeepsIt)
{
    CSmartLine* line = AddLineAndArc();
    // Picked as the arc's start: the straight segment takes the condition.
    CSelectPrim node = Node(line, 1, 0);
    CSelectPrim resolved = node;
    EXPECT_EQ(line->ResolveNodeRef(resolved), line->GetLink(0, 0));
    EXPECT_EQ(resolved.SubIndex, line->GetLink(0, 0)->m_id);
    EXPECT_EQ(resolved.Index, 1);

    ASSERT_EQ(line->AddTangencyAtNode(node), 0);
    EXPECT_EQ(line->m_Constraints.size(), 1u);
    ExpectTangent(line);
    ASSERT_EQ(line->UpdateByParams(), 0);
    ExpectTangent(line);
    EXPECT_TRUE(sink.texts.empty());
    // Found from either side of the node.
    EXPECT_NE(line->FindTangencyAtNode(line->GetLink(1, 0), 0), nullptr);
    EXPECT_NE(line->FindTangencyAtNode(line->GetLink(0, 0), 1), nullptr);

    // A second smooth at the same node is refused; the first stays.
    EXPECT_EQ(line->AddTangencyAtNode(Node(line, 0, 1)), 1);
    EXPECT_EQ(line->m_Constraints.size(), 1u);

    // Sharp again: the condition goes, and a second time there is none.
    EXPECT_EQ(line->RemoveSmoothAt(node), 0);
    EXPECT_TRUE(line->m_Constraints.empty());
    EXPECT_EQ(line->RemoveSmoothAt(node), 1);
}

TEST_F(SmartLineNodes, NodesThatAreNoSegmentJointAreRefusedWithTheirMessage)
{
    CSmartLine* line = AddLineAndArc();
    const struct {
        CSelectPrim node;
        const char* message;
    } cases[] = {
        // Point 1 of the three-point arc is its centre.
        {Node(line, 1, 1), "Только точки стыка звеньев!"},
        {[&] {
             CSelectPrim p = Node(line, 0, 1);
             p.Kind = 11;
             return p;
         }(),
         "Зеркальную копию не меняют!"},
    };
    for (const auto& c : cases) {
        sink.texts.clear();
        EXPECT_EQ(line->AddTangencyAtNode(c.node), 1) << c.message;
        EXPECT_TRUE(sink.Saw(c.message)) << c.message;
        EXPECT_TRUE(line->m_Constraints.empty());
    }
    // The open ends have no neighbour to be smooth with.
    sink.texts.clear();
    EXPECT_EQ(line->AddTangencyAtNode(Node(line, 0, 0)), 1);
    EXPECT_EQ(line->AddTangencyAtNode(Node(line, 1, 2)), 1);
    EXPECT_TRUE(line->m_Constraints.empty());
}

TEST_F(SmartLineNodes, ABezierKeepsItsOwnNodesAndAStraightSegmentHandsItsNodeToIt)
{
    auto* line = new CSmartLine;
    ASSERT_EQ(line->AddLink(new CLinkLine(P(0, 0), P(10, 0))), 0);
    ASSERT_EQ(line->AddLink(new CLinkLine(P(10, 0), P(20, 5))), 0);
    ASSERT_EQ(doc.AddFigure(line), 0);
    // Segment 1 becomes a Bezier segment.
    ASSERT_EQ(line->LinkToBezier(1), 0);
    ASSERT_EQ(line->GetLink(1, 0)->GetType(), LINK_BEZIER);
    CSelectPrim atStraight = Node(line, 0, 1);
    EXPECT_EQ(line->ResolveNodeRef(atStraight), line->GetLink(1, 0));
    EXPECT_EQ(atStraight.Index, 0);
    CSelectPrim atBezier = Node(line, 1, 0);
    EXPECT_EQ(line->ResolveNodeRef(atBezier), line->GetLink(1, 0));
    EXPECT_EQ(atBezier.Index, 0);
    // The straight segment's own start has no Bezier before it.
    CSelectPrim start = Node(line, 0, 0);
    EXPECT_EQ(line->ResolveNodeRef(start), line->GetLink(0, 0));
    EXPECT_EQ(start.Index, 0);
}

TEST_F(SmartLineNodes, ATouchBindsOnlyAnEndWithinTheTolerance)
{
    // The second segment starts a little off the line's start: its first
    // point stands for a node that is nearly, or not quite, an end.
    CLineFig* wall = new CLineFig(P(-10, -5), P(10, -5));
    ASSERT_EQ(doc.AddFigure(wall), 0);
    const struct {
        double offset;
        int expected;
    } cases[] = {{0.0002, 0}, {0.0004, 1}};
    for (const auto& c : cases) {
        auto* line = new CSmartLine;
        ASSERT_EQ(line->AddLink(new CLinkLine(P(0, 0), P(10, 0))), 0);
        ASSERT_EQ(line->AddLink(new CLinkLine(P(c.offset, 0), P(c.offset, 10))), 0);
        ASSERT_EQ(doc.AddFigure(line), 0);
        line->AfterTransform();
        EXPECT_EQ(line->AddTouchConstraint(Whole(wall), Node(line, 1, 0)), c.expected) << c.offset;
        EXPECT_EQ(Count(line, CONSTR_TOUCH), c.expected == 0 ? 1 : 0) << c.offset;
    }
}

TEST_F(SmartLineNodes, ATouchedLineThatMovesDragsTheEndAlong)
{
    CSmartLine* sketch = AddLine({P(0, 0), P(10, 0), P(20, 5)});
    CLineFig* wall = new CLineFig(P(30, -10), P(30, 30));
    ASSERT_EQ(doc.AddFigure(wall), 0);
    CSelectPrim end = Node(sketch, 1, 1);
    EXPECT_TRUE(sketch->IsLineEndNode(end));
    EXPECT_FALSE(sketch->IsLineEndNode(Node(sketch, 0, 1)));
    // A point inside the line is no end; the line cannot touch itself.
    EXPECT_EQ(sketch->AddTouchConstraint(Whole(wall), Node(sketch, 0, 1)), 1);
    EXPECT_EQ(sketch->AddTouchConstraint(Whole(sketch), end), 1);

    ASSERT_EQ(sketch->AddTouchConstraint(Whole(wall), end), 0);
    // The end went along its segment onto the line x = 30.
    CPoint3d e = *sketch->GetEndPoint();
    EXPECT_NEAR(e.x, 30.0, 1e-6);
    EXPECT_NEAR(e.y, 10.0, 1e-6);
    EXPECT_TRUE(sketch->TouchesAtEnd(wall));
    EXPECT_FALSE(sketch->TouchesAtStart(wall));
    // Bound once only.
    EXPECT_EQ(sketch->AddTouchConstraint(Whole(wall), end), 1);

    // The touched line moves 10 to the right: the document tells the sketch.
    doc.WriteUndo(wall, 0);
    wall->Move(CPoint3d(1, 0, 0), 10.0);
    doc.RedrawActiveView();
    e = *sketch->GetEndPoint();
    EXPECT_NEAR(e.x, 40.0, 1e-6);
    EXPECT_NEAR(e.y, 15.0, 1e-6);
    // The rest of the sketch stays.
    EXPECT_NEAR(sketch->GetPoints()->x, 0.0, 1e-9);
    // Undoing the move brings the end back with the line (a copy of it
    // takes its place).
    const DWORD wallId = wall->m_ID;
    const CPartID wallPart = wall->m_PartID;
    doc.GetUndo()->Undo();
    e = *sketch->GetEndPoint();
    EXPECT_NEAR(e.x, 30.0, 1e-6);
    EXPECT_NEAR(e.y, 10.0, 1e-6);
    EXPECT_FALSE(sink.Saw("Эскиз не определен!"));

    // With the touched line deleted the end stays where it is, the touch
    // that can no longer hold goes, and the sketch still re-solves.
    ASSERT_NE(doc.GetFigure(wallPart, wallId), nullptr);
    doc.DeleteFigure(doc.GetFigure(wallPart, wallId));
    EXPECT_EQ(sketch->UpdateByParams(), 0);
    EXPECT_NEAR(sketch->GetEndPoint()->x, 30.0, 1e-6);
    EXPECT_EQ(Count(sketch, CONSTR_TOUCH), 0);
}

TEST_F(SmartLineNodes, ATouchIsMetOnlyOnItsFigureWithinTheTolerance)
{
    // The end (10, 0) of the sketch lies on the touched line x = 10 until the
    // line moves `off` to the right or is deleted.
    struct Case {
        const char* name;
        double off;
        bool deleted;
        int check;
    };
    const Case cases[] = {
        {"on the figure", 0.0, false, 0},
        {"just within the tolerance", 0.00029, false, 0},
        {"just outside the tolerance", 0.00031, false, 1},
        {"far off", 5.0, false, 1},
        {"figure deleted", 0.0, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSmartLine* sketch = AddLine({P(0, 0), P(10, 0)});
        CLineFig* wall = new CLineFig(P(10, -10), P(10, 10));
        ASSERT_EQ(doc.AddFigure(wall), 0);
        auto* touch = new CConstraintTouch(Node(sketch, 0, 1), Whole(wall));
        sketch->AddConstraint(touch);
        EXPECT_EQ(touch->Check(nullptr), 0);
        if (c.off != 0.0) wall->Move(CPoint3d(1, 0, 0), c.off);
        if (c.deleted) doc.DeleteFigure(wall);
        EXPECT_EQ(touch->Check(nullptr), c.check);
    }
}

TEST_F(SmartLineNodes, AConditionThatCanNoLongerHoldGoesWithAMessageAndTheSketchSolves)
{
    SetStatusReady(true);
    struct StatusOff {
        ~StatusOff() { SetStatusReady(false); }
    } statusOff;
    // A straight segment made tangent to the arc after it, then a straight
    // tail.
    auto* line = new CSmartLine;
    ASSERT_EQ(line->AddLink(new CLinkLine(P(0, 0), P(10, 0))), 0);
    ASSERT_EQ(line->AddLink(new CArc(P(20, 0), P(10, 0), P(20, 10))), 0);
    ASSERT_EQ(line->AddLink(new CLinkLine(P(20, 10), P(20, 40))), 0);
    ASSERT_EQ(doc.AddFigure(line), 0);
    line->AfterTransform();
    ASSERT_EQ(line->AddTangencyAtNode(Node(line, 1, 0)), 0);
    ASSERT_EQ(line->m_Constraints.size(), 1u);
    const short kind = line->m_Constraints[0]->GetKind();

    // The arc becomes a straight segment: nothing is left to be tangent to.
    // The re-solve drops the tangency and says so.
    sink.statuses.clear();
    EXPECT_EQ(line->MakeLinkStraight(line->GetLink(1, 0)->m_id), 0);
    EXPECT_TRUE(line->m_Constraints.empty());
    ASSERT_EQ(sink.statuses.size(), 1u);
    EXPECT_EQ(sink.statuses[0],
              std::string("Условие \"") + CConstraint::KindTitle(kind) + "\" (звено 1, узел 2) выполнить нельзя, оно удалено.");

    // A length given afterwards is applied.
    CLinkLine* tail = line->GetLink(2, 0);
    auto* length = CDimens::MakeLinear(CONSTR_LENGTH_CONST, Node(line, 2, 1), "100");
    length->m_BasePrim = Node(line, 2, 0);
    line->AddDimension(length);
    sink.statuses.clear();
    EXPECT_EQ(line->UpdateByParams(), 0);
    EXPECT_NEAR(tail->GetLength(), 100.0, 1e-3);
    EXPECT_TRUE(sink.statuses.empty());
}

TEST_F(SmartLineNodes, SketchesThatTouchEachOtherComeToRest)
{
    CSmartLine* a = AddLine({P(0, 0), P(10, 0)});
    CSmartLine* b = AddLine({P(20, -10), P(20, 10)});
    ASSERT_EQ(a->AddTouchConstraint(Whole(b), Node(a, 0, 1)), 0);
    EXPECT_NEAR(a->GetEndPoint()->x, 20.0, 1e-6);
    // b's start bound back to a: each re-solve tells the other sketch, and
    // the chain ends where it began.
    b->AddConstraint(new CConstraintTouch(Node(b, 0, 0), Whole(a)));
    a->UpdateByParams();
    b->UpdateByParams();
    EXPECT_NEAR(a->GetEndPoint()->x, 20.0, 1e-6);
    EXPECT_NEAR(a->GetEndPoint()->y, 0.0, 1e-6);
}

TEST_F(SmartLineNodes, TouchAndSmoothConditionsSurviveSavingAndLoading)
{
    CSmartLine* sketch = AddLineAndArc();
    ASSERT_EQ(sketch->AddTangencyAtNode(Node(sketch, 1, 0)), 0);
    CLineFig* wall = new CLineFig(P(-5, -10), P(-5, 10));
    ASSERT_EQ(doc.AddFigure(wall), 0);
    ASSERT_EQ(sketch->AddTouchConstraint(Whole(wall), Node(sketch, 0, 0)), 0);
    std::unique_ptr<CSmartLine> copy = smartline_fixture::Reloaded(sketch);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->m_Constraints.size(), 2u);
    int touches = 0, tangents = 0;
    for (CConstraint* c : copy->m_Constraints) {
        if (auto* t = dynamic_cast<CConstraintTouch*>(c)) {
            ++touches;
            EXPECT_EQ(t->m_Prim2.ID, wall->m_ID);
        }
        tangents += c->GetKind() == CONSTR_TANTO_CR || c->GetKind() == CONSTR_SMOOTH;
    }
    EXPECT_EQ(touches, 1);
    EXPECT_EQ(tangents, 1);
}

TEST_F(SmartLineNodes, OneFilletIsDeletedOrGivenANewRadius)
{
    CSmartLine* line = AddLine({P(0, 0), P(10, 0), P(10, 10), P(20, 10)});
    ASSERT_EQ(line->AddFilletByRadius(2.0, line->GetLink(0, 0)->m_id, 1), 0);
    ASSERT_EQ(line->AddFilletByRadius(3.0, line->GetLink(1, 0)->m_id, 1), 0);
    ASSERT_EQ(line->GetFilletCount(), 2);

    // A radius that means nothing is refused and changes nothing.
    const CPoint3d start = line->GetFillet(0)->m_Start;
    EXPECT_EQ(line->EditFillet(0, "0"), 1);
    EXPECT_TRUE(sink.Saw("Rad==0."));
    EXPECT_EQ(line->GetFillet(0)->m_RadiusText, "  2.00");
    EXPECT_NEAR(line->GetFillet(0)->m_Start.DistanceTo(start), 0.0, 1e-9);
    EXPECT_EQ(line->EditFillet(0, "4"), 0);
    EXPECT_EQ(line->GetFillet(0)->m_RadiusText, "4");
    EXPECT_NEAR(line->GetFillet(0)->m_Start.x, 6.0, 1e-6);
    EXPECT_EQ(line->EditFillet(7, "1"), 1);

    // Deleting leaves the other fillet and a sharp corner.
    EXPECT_EQ(line->DeleteFillet(0), 0);
    ASSERT_EQ(line->GetFilletCount(), 1);
    EXPECT_EQ(line->GetFillet(0)->m_Segment, line->GetLink(1, 0)->m_id);
    EXPECT_EQ(line->GetLink(0, 0)->m_fillet2, 0);
    EXPECT_EQ(line->GetLink(1, 0)->m_fillet1, 0);
    EXPECT_EQ(line->GetLink(1, 0)->m_fillet2, 1);
    EXPECT_EQ(line->DeleteFillet(1), 1);
    EXPECT_EQ(line->GetFilletCount(), 1);

    // A figure without fillets reports that it has none to change.
    CLineFig* plain = new CLineFig(P(0, 0), P(5, 5));
    ASSERT_EQ(doc.AddFigure(plain), 0);
    EXPECT_EQ(static_cast<CFigure*>(plain)->CFigure::DeleteFillet(0), 1);
    EXPECT_EQ(static_cast<CFigure*>(plain)->CFigure::EditFillet(0, "1"), 1);
}

TEST_F(SmartLineNodes, ABendFollowsTheDragOnlyOnCurvedSegments)
{
    CSmartLine* line = AddLineAndArc();
    CLinkLine* arc = line->GetLink(1, 0);
    CPoint3d before;
    ASSERT_EQ(arc->PointAtFraction(0.5, before), 0);
    const double radius = arc->GetRadius();
    EXPECT_EQ(arc->LinkHook106(P(0, 0), P(-2, 2)), 0);
    CPoint3d after;
    ASSERT_EQ(arc->PointAtFraction(0.5, after), 0);
    EXPECT_NE(arc->GetRadius(), radius);
    // The ends stay where they were.
    EXPECT_NEAR(arc->PointXYZ(0).DistanceTo(P(10, 0)), 0.0, 1e-9);
    EXPECT_NEAR(arc->PointXYZ(2).DistanceTo(P(20, 10)), 0.0, 1e-9);
    // The arc runs through the dragged middle.
    EXPECT_NEAR(arc->PointXYZ(1).DistanceTo(before + P(-2, 2)), arc->GetRadius(), 1e-6);
    EXPECT_GT(after.DistanceTo(before), 1.0);
    // The sketch keeps the bend through its re-solve.
    const double bent = arc->GetRadius();
    line->AfterTransform();
    EXPECT_EQ(line->UpdateByParams(), 0);
    EXPECT_NEAR(line->GetLink(1, 0)->GetRadius(), bent, 1e-6);
    // A straight segment does not bend.
    CLinkLine* straight = line->GetLink(0, 0);
    EXPECT_EQ(straight->LinkHook106(P(0, 0), P(0, 3)), 1);
    EXPECT_NEAR(straight->PointXYZ(1).DistanceTo(P(10, 0)), 0.0, 1e-9);
}

}  // namespace

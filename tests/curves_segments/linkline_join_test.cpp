// Joins, fillets, tangency to arcs and the axis-parallel segments.
#include "segment_fixture.h"

#include "curves/figures/fillet.h"

using namespace segtest;

TEST(LinkLineJoins, JoinToMeetsAtTheCornerOrLeavesNearEndsAlone)
{
    {
        CLinkLine a(P(0, 0), P(10, 0.005));
        CLinkLine b(P(10, 0), P(10, 10));
        EXPECT_EQ(a.JoinTo(&b), 0);
        ExpectNear(a.PointXYZ(1), P(10, 0.005));  // within 0.01: already joined
    }
    {
        CLinkLine a(P(0, 0, 3), P(8, 0, 3));
        CLinkLine b(P(10, 2, 3), P(10, 10, 3));
        EXPECT_EQ(a.JoinTo(&b), 0);
        ExpectNear(a.PointXYZ(1), P(10, 0, 0));
        ExpectNear(b.PointXYZ(0), P(10, 0, 0));
    }
    {
        // Parallel: the end simply takes the next start.
        CLinkLine a(P(0, 0), P(5, 0));
        CLinkLine b(P(6, 1), P(9, 1));
        EXPECT_EQ(a.JoinTo(&b), 0);
        ExpectNear(a.PointXYZ(1), P(6, 1));
    }
}

TEST(LinkLineJoins, JoinToLastThatFailsLeavesBothSegmentsWhereTheyWere)
{
    // Parallel first and last segments: there is no corner to close at.
    auto s = Chain({P(0, 0), P(10, 0), P(10, 5), P(0, 5), P(-2, 5)});
    CLinkLine* first = s->GetLink(0);
    CLinkLine* last = s->GetLastLink();
    EXPECT_EQ(first->JoinToLast(), 1);
    ExpectNear(first->PointXYZ(0), P(0, 0));
    ExpectNear(last->PointXYZ(1), P(-2, 5));

    // A corner that would leave the last segment shorter than the tolerance
    // is refused after the first segment's start had already moved there.
    auto t = Chain({P(0, 0), P(10, 0), P(10, 10), P(0.0001, 0.0002), P(0, 5)});
    EXPECT_EQ(t->GetLink(0)->JoinToLast(), 1);
    ExpectNear(t->GetLink(0)->PointXYZ(0), P(0, 0));
    ExpectNear(t->GetLastLink()->PointXYZ(1), P(0, 5));

    // A proper corner joins.
    auto u = Chain({P(1, 0), P(10, 0), P(10, 10), P(0, 10), P(0, 1)});
    EXPECT_EQ(u->GetLink(0)->JoinToLast(), 0);
    ExpectNear(u->GetLink(0)->PointXYZ(0), P(0, 0));
    ExpectNear(u->GetLastLink()->PointXYZ(1), P(0, 0));
}

TEST(LinkLineJoins, JoinToAnArcMovesBothEndsOntoTheCircle)
{
    MessageCapture sink;
    TestArc arc(P(12, 1), P(15, 0), P(18, 0));  // radius sqrt(10)
    CLinkLine line(P(0, 0), P(11, 0));
    EXPECT_EQ(line.JoinToArc(&arc), 0);
    const double x = 15 - std::sqrt(10.0);
    ExpectNear(line.PointXYZ(1), P(x, 0));
    ExpectNear(arc.PointXYZ(0), P(x, 0));
    // Touching the circle once: only x and y move, on both sides.
    TestArc round(P(5, 0, 3), P(0, 0, 3), P(0, 5, 3));
    CLinkLine tangent(P(-10, 5, 2), P(-1, 5, 2));
    EXPECT_EQ(tangent.JoinToArc(&round), 0);
    ExpectNear(tangent.PointXYZ(1), P(0, 5, 2));
    EXPECT_EQ(tangent.GetPoint(1)->s, -1.0);  // the plan copy is left alone
    ExpectNear(round.PointXYZ(0), P(0, 5, 3));
    CLinkLine far(P(0, 20), P(5, 20));
    EXPECT_EQ(far.JoinToArc(&arc), 1);
    EXPECT_TRUE(sink.Saw("Невозможная геометрия"));
}

TEST(LinkLineFillets, RightAngleCornerHasItsCentreInside)
{
    const struct {
        CPoint3d s, v, e;
        double r;
        CPoint3d centre, start, end;
    } cases[] = {
        {P(0, 100), P(0, 0), P(100, 0), 10, P(10, 10), P(0, 10), P(10, 0)},
        {P(100, 0), P(0, 0), P(0, 100), 10, P(10, 10), P(10, 0), P(0, 10)},
        {P(0, 0), P(10, 0), P(10, -10), 2, P(8, -2), P(8, 0), P(10, -2)},
    };
    for (const auto& c : cases) {
        CLinkLine a(c.s, c.v), b(c.v, c.e);
        CFillet f;
        ASSERT_EQ(a.MakeFillet(&b, f, c.r), 0);
        ExpectNear(f.m_Center, c.centre, 1e-9);
        ExpectNear(f.m_Start, c.start, 1e-9);
        ExpectNear(f.m_End, c.end, 1e-9);
        EXPECT_EQ(a.m_fillet2, 1);
        EXPECT_EQ(b.m_fillet1, 1);
    }
}

TEST(LinkLineFillets, AFilletWithAFollowingArcTouchesBothFromOutside)
{
    // East along y = 0 to (10, 0), then clockwise about (20, 0) to the north:
    // the corner turns left, the fillet lies outside the arc's circle.
    CLinkLine line(P(0, 0), P(10, 0));
    TestArc arc(P(10, 0), P(20, 0), P(20, 10));
    arc.startDirection = P(0, 1);
    CFillet f;
    ASSERT_EQ(line.MakeFilletWithArc(&arc, f, 2), 0);
    ExpectNear(f.m_Center, P(20 - std::sqrt(140.0), 2), 1e-9);
    ExpectNear(f.m_Start, P(20 - std::sqrt(140.0), 0), 1e-9);
    EXPECT_NEAR(f.m_End.DistanceTo(P(20, 0)), 10.0, 1e-9);
    EXPECT_NEAR(f.m_End.DistanceTo(f.m_Center), 2.0, 1e-9);
    EXPECT_EQ(f.m_NormalColor, 1);
    EXPECT_EQ(line.m_fillet2, 1);
    EXPECT_EQ(arc.m_fillet1, 1);
    // Too big a radius for the segment: no centre, the record says so.
    MessageCapture sink;
    CLinkLine shortLine(P(9, 0), P(10, 0));
    TestArc small(P(10, 0), P(10.5, 0), P(10.5, 0.5));
    small.startDirection = P(0, 1);
    CFillet g;
    EXPECT_EQ(shortLine.MakeFilletWithArc(&small, g, 50), 1);
    EXPECT_EQ(g.m_NormalColor, 0);
    EXPECT_TRUE(sink.Saw("Невозможно построить Радиус!"));
}

TEST(LinkLineFillets, CollinearAndNearlyCollinearCornersNeverGiveNaN)
{
    MessageCapture sink;
    CLinkLine a(P(0, 0), P(10, 0)), b(P(10, 0), P(20, 0));
    CFillet f;
    EXPECT_EQ(a.MakeFillet(&b, f, 1), 1);
    EXPECT_TRUE(sink.texts.empty());
    EXPECT_EQ(a.m_fillet2, 0);
    // Almost straight on: either refused or a finite fillet.
    CLinkLine c(P(0, 0), P(10, 0)), d(P(10, 0), P(20, 1e-9));
    CFillet g;
    if (c.MakeFillet(&d, g, 1) == 0) {
        EXPECT_TRUE(std::isfinite(g.m_Center.x) && std::isfinite(g.m_Center.y));
    }
}

TEST(LinkLineFillets, RemoveEndFilletClearsTheNextMarkWrappingToTheFirst)
{
    auto s = Chain({P(0, 0), P(10, 0), P(10, 10)});
    CLinkLine* last = s->GetLastLink();
    last->m_fillet2 = 1;
    s->GetLink(0)->m_fillet1 = 1;
    EXPECT_EQ(last->RemoveEndFillet(s.get()), 0);
    EXPECT_EQ(last->m_fillet2, 0);
    EXPECT_EQ(s->GetLink(0)->m_fillet1, 0);
}

// ---- Tangency ---------------------------------------------------------------------------------

namespace {

// previous arc about (0, 0) with radius 5, then the straight segment.
std::unique_ptr<CLinkSketch> ArcThenLine(const CPoint3d& start, const CPoint3d& end)
{
    auto s = std::make_unique<CLinkSketch>();
    s->AddLink(new TestArc(P(-5, 0), P(0, 0), P(5, 0)));
    s->AddLink(new CLinkLine(start, end));
    return s;
}

}  // namespace

TEST(LinkLineTangency, MakeTangentToPrevArcChoosesTheNearerPointAndRemembersIt)
{
    for (double y : {3.0, -3.0}) {
        auto s = ArcThenLine(P(5, y), P(20, 0));
        CLinkLine* line = s->GetLink(1);
        CSelectPrim prim;
        prim.SubIndex = line->m_id;
        prim.Index = 0;
        std::unique_ptr<CLinkConstraint> c(line->MakeTangentToPrevArc(prim));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->GetKind(), CONSTR_TANTO_CR);
        const CPoint3d t = line->PointXYZ(0);
        EXPECT_NEAR(t.DistanceTo(P(0, 0)), 5.0, 1e-9);
        EXPECT_GT(t.y * y, 0.0);  // on the side the start was on
        EXPECT_EQ(line->CheckTangency(0), 0);
        ExpectNear(s->GetLink(0)->PointXYZ(2), t);
        // The recorded side brings the same point back.
        line->SetPoint(0, P(4, 8), 0);
        EXPECT_EQ(line->MakeTangentToPrev(0, c->GetSide()), 0);
        ExpectNear(line->PointXYZ(0), t, 1e-9);
    }
}

TEST(LinkLineTangency, ChecksAnswerForMissingStraightAndArcNeighbours)
{
    CLinkLine free(P(0, 0), P(1, 0));
    EXPECT_EQ(free.CheckTangency(0), 1);
    EXPECT_EQ(free.CheckTangency(3), 1);
    auto s = Chain({P(0, 0), P(10, 0), P(10, 10)});
    EXPECT_EQ(s->GetLink(1)->CheckTangency(0), 0);
    auto t = ArcThenLine(P(5, 0), P(5, 10));  // tangent at (5, 0)
    EXPECT_EQ(t->GetLink(1)->CheckTangency(0), 0);
    t->GetLink(1)->SetPoint(1, P(6, 10), 0);
    EXPECT_EQ(t->GetLink(1)->CheckTangency(0), 2);
}

TEST(LinkLineTangency, DoubleTangencyTestsAnInnerTangentAsInner)
{
    // Arcs about (0, 0) and (20, 0), radius 5; the segment between them.
    auto s = std::make_unique<CLinkSketch>();
    s->AddLink(new TestArc(P(-5, 0), P(0, 0), P(0, 5)));
    s->AddLink(new CLinkLine(P(1, 6), P(19, -6)));  // start above, end below
    s->AddLink(new TestArc(P(20, -5), P(20, 0), P(25, 0)));
    CLinkLine* line = s->GetLink(1);
    std::unique_ptr<CLinkConstraint> c(line->AddTangentConstraint());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetKind(), CONSTR_TANTO2);
    EXPECT_EQ(c->GetSide(), 1);  // start left of the centre line
    // The inner tangent: both arcs touched, the centres on opposite sides.
    EXPECT_EQ(line->CheckDoubleTangency(), 0);
    EXPECT_EQ(line->CheckDoubleTangencyAs(1, 0), 0);
    EXPECT_EQ(line->CheckDoubleTangencyAs(1, 1), 2);
    EXPECT_NEAR(line->PointXYZ(0).DistanceTo(P(0, 0)), 5.0, 1e-9);
    EXPECT_NEAR(line->PointXYZ(1).DistanceTo(P(20, 0)), 5.0, 1e-9);
    EXPECT_LT(line->PointXYZ(1).y, 0.0);
    // Enforcing again keeps the inner tangent; the outer one is found too.
    line->ApplyDoubleTangency(1, 0, 0);
    EXPECT_EQ(line->CheckDoubleTangencyAs(1, 0), 0);
    line->ApplyDoubleTangency(1, 1, 0);
    EXPECT_EQ(line->CheckDoubleTangencyAs(1, 1), 0);
    ExpectNear(line->PointXYZ(0), P(0, 5), 1e-9);
    ExpectNear(line->PointXYZ(1), P(20, 5), 1e-9);
}

TEST(LinkGeometry, NearlyTouchingInputGivesLimitsNotNaN)
{
    EXPECT_EQ(SafeAcos(1.0 + 1e-15), 0.0);
    EXPECT_NEAR(SafeAcos(-1.0 - 1e-15), M_PI, 1e-15);
    CPoint3d a, b;
    // Circles whose radii sum to their distance up to rounding.
    const double d = 0.1 + 0.2;
    ASSERT_EQ(CircleTangentLine(P(0, 0), 0.1, P(d, 0), 0.2, 1, 0, a, b), 0);
    EXPECT_TRUE(std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y));
    // A point a hair outside a circle still has finite tangent points.
    CPoint3d t1, t2;
    const int n = CircleTangentPoints(P(0, 0), 1.0, P(1.0 + 2e-6, 0), t1, t2);
    ASSERT_EQ(n, 2);
    EXPECT_TRUE(std::isfinite(t1.y) && std::isfinite(t2.y));
    EXPECT_EQ(CircleTangentPoints(P(0, 0), 1.0, P(0.5, 0), t1, t2), 0);
}

// ---- Horizontal and vertical segments -----------------------------------------------------------

TEST(AxisSegments, SetPointKeepsTheDirectionAndDragsTheNext)
{
    auto s = std::make_unique<CLinkSketch>();
    s->AddLink(new CLinkLineHor(P(0, 0), P(4, 0)));
    s->AddLink(new CLinkLine(P(4, 0), P(4, 10)));
    CLinkLine* hor = s->GetLink(0);
    EXPECT_EQ(hor->SetPoint(1, P(5, 3), 1), 0);
    ExpectNear(hor->PointXYZ(0), P(0, 3));
    ExpectNear(hor->PointXYZ(1), P(5, 3));
    EXPECT_EQ(hor->GetPoint(0)->t, 3.0);
    ExpectNear(s->GetLink(1)->PointXYZ(0), P(5, 3));
    // SetStartPoint never moves a neighbour.
    CLinkLineVert vert(P(0, 0), P(0, 5));
    EXPECT_EQ(vert.SetStartPoint(P(2, 1)), 0);
    ExpectNear(vert.PointXYZ(1), P(2, 5));
    EXPECT_EQ(vert.SetPoint(-1, P(1, 1), 1), 1);
}

TEST(AxisSegments, CheckDirectionNoticesALostDirection)
{
    CLinkLineHor hor(P(0, 0), P(4, 0));
    EXPECT_EQ(hor.CheckDirection(), 0);
    hor.GetPoint(1)->y = 0.00001;
    EXPECT_EQ(hor.CheckDirection(), 2);
    CLinkLineVert vert(P(1, 0), P(1, 4));
    vert.GetPoint(0)->x = 1.00001;
    EXPECT_EQ(vert.CheckDirection(), 2);
    EXPECT_EQ(vert.HasAngleConstraint(), 1);
}

TEST(AxisSegments, TangencyPicksTheArcsTopOrLeftPoint)
{
    auto s = std::make_unique<CLinkSketch>();
    s->AddLink(new TestArc(P(-5, 0), P(0, 0), P(0, 5)));
    s->AddLink(new CLinkLineHor(P(1, 6), P(10, 6)));
    CLinkLine* hor = s->GetLink(1);
    CSelectPrim prim;
    prim.SubIndex = hor->m_id;
    std::unique_ptr<CLinkConstraint> c(hor->MakeTangentToPrevArc(prim));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetSide(), 1);
    ExpectNear(hor->PointXYZ(0), P(0, 5));
    ExpectNear(hor->PointXYZ(1), P(10, 5));
    hor->SetPoint(0, P(0, 7), 1);
    EXPECT_EQ(hor->MakeTangentToPrev(0, c->GetSide()), 0);
    ExpectNear(hor->PointXYZ(0), P(0, 5));

    auto t = std::make_unique<CLinkSketch>();
    t->AddLink(new CLinkLineVert(P(-7, 10), P(-7, 1)));
    t->AddLink(new TestArc(P(-5, 0), P(0, 0), P(0, -5)));
    CLinkLine* vert = t->GetLink(0);
    CSelectPrim end;
    end.SubIndex = vert->m_id;
    end.Index = 1;
    std::unique_ptr<CLinkConstraint> d(vert->MakeTangentToPrevArc(end));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetSide(), 0);
    ExpectNear(vert->PointXYZ(1), P(-5, 0));
}

// Sketch edits made by clicks (arc through three points, reversal, arc
// flips) and circles split into one-arc sketches.
#include "smartline_fixture.h"

#include "architecture/sketch_edits.h"
#include "architecture/smartline.h"
#include "curves/figures/circle3d.h"
#include "curves/figures/fillet.h"
#include "curves/figures/linefig.h"
#include "curves/segments/arc.h"
#include "curves/segments/bezier.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The tests build sketches from arcs, polylines and one Bezier segment, edit them through the free
// Sketch functions or by splitting a circle, and compare radii, end points and lengths with values
// worked out by hand. Lengths matter because two arcs may share both ends and the radius and still
// run opposite ways round. Edits that must not move a rounded corner are checked through the
// fillet's centre. Refused edits are recognised by a null result or a nonzero code, and some also
// by an unchanged object.
CPoint3d P(double x, double y) { return CPoint3d(x, y, 0.0); }

// EXPECT rather than ASSERT, so a wrong point reports all its bad coordinates and the calling test
// goes on.
void ExpectNear(const CPoint3d& a, const CPoint3d& b, double tol = 1e-6)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

using SketchEdits = doctest::DocTest;

TEST_F(SketchEdits, ArcThroughThreePointsRunsThroughTheThirdOne)
{
    const double kPi = std::acos(-1.0);
    // The start, the end and the point it must pass; the length that gives.
    const struct {
        // Order matters: p1 and p2 are the ends, and p3 only picks which way round the arc runs.
        // From (10,0) to (0,10), passing (-10,0) gives 270 degrees, 15 pi; passing the point at 45
        // degrees gives 90 degrees, 5 pi.
        CPoint3d p1, p2, p3;
        double length;
    } cases[] = {
        {P(10, 0), P(-10, 0), P(0, 10), 10 * kPi},        // upper half
        {P(10, 0), P(-10, 0), P(0, -10), 10 * kPi},       // lower half
        {P(10, 0), P(0, 10), P(-10, 0), 15 * kPi},        // three quarters round
        {P(10, 0), P(0, 10), P(7.0710678, 7.0710678), 5 * kPi},  // the short way
    };
    for (const auto& c : cases) {
        CSmartLine sketch;
        CArc* arc = SketchAddArcBy3Points(&sketch, c.p1, c.p2, c.p3);
        ASSERT_NE(arc, nullptr);
        EXPECT_NEAR(arc->m_Radius, 10.0, 1e-6);
        EXPECT_NEAR(sketch.GetLength(), c.length, 0.05) << c.p3.x << " " << c.p3.y;
        // Radius and ends fit both ways round, so the length and this check are what show that the
        // arc took the side of p3.
        EXPECT_TRUE(arc->IsAngleInSpan(c.p3));
        ExpectNear(sketch.GetLinkStartPoint(arc), c.p1);
        ExpectNear(sketch.GetLinkEndPoint(arc), c.p2);
    }
}

TEST_F(SketchEdits, CollinearOrCoincidentPointsMakeNoArc)
{
    // In turn: the third point between the ends, start equal to end, and a line climbing in z with
    // the third point beyond the end. None of them fixes a single circle.
    const CPoint3d bad[][3] = {
        {P(0, 0), P(10, 0), P(5, 0)},
        {P(0, 0), P(0, 0), P(5, 5)},
        {CPoint3d(0, 0, 1), CPoint3d(10, 0, 2), CPoint3d(20, 0, 3)},
    };
    for (const auto& p : bad) {
        // Emptied for each triple, otherwise the message of an earlier one would satisfy the check
        // below.
        sink.texts.clear();
        CSmartLine sketch;
        EXPECT_EQ(SketchAddArcBy3Points(&sketch, p[0], p[1], p[2]), nullptr);
        // A refusal must leave no half-made link in the sketch.
        EXPECT_EQ(sketch.GetLinkCount(), 0);
        EXPECT_TRUE(sink.Saw("Точки совпадают или лежат на прямой."));
    }
}

TEST_F(SketchEdits, ArcOffTheGroundLiesInThePlaneOfItsPoints)
{
    CSmartLine sketch;
    const CPoint3d p1(10, 0, 5), p2(-10, 0, 5), p3(0, 10, 5);
    CArc* arc = SketchAddArcBy3Points(&sketch, p1, p2, p3);
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->m_Radius, 10.0, 1e-6);
    std::unique_ptr<CLine> points(sketch.Approximate(0.01));
    ASSERT_NE(points, nullptr);
    // All three points have z 5, so an arc built in the ground plane, or tilted, would fail here.
    for (int i = 0; i < points->np(); ++i) EXPECT_NEAR(points->GetPoint(i)->z, 5.0, 1e-6);
}

TEST_F(SketchEdits, ReversalKeepsTheFilletOnItsCornerAndTwiceRestores)
{
    const CPoint3d pts[] = {P(0, 0), P(100, 0), P(100, 50), P(0, 50)};
    CSmartLine sketch(pts, 4);
    // The corner is named by the id of a link, not its index. The centre below shows which corner
    // is rounded: (100,0), with the centre 5 in from both edges at (95,5).
    ASSERT_EQ(sketch.AddFilletByRadius(5, sketch.GetLink(0, 0)->m_id, 1), 0);
    const CPoint3d centre = sketch.GetFillet(0)->m_Center;
    ExpectNear(centre, P(95, 5), 1e-6);
    const double length = sketch.GetLength();

    SketchReverse(&sketch);
    // The three links now run from the old end (0,50) to the old start (0,0), so the rounded
    // corner lies between the last two links instead of the first two.
    ExpectNear(sketch.GetLinkStartPoint(sketch.GetLink(0, 0)), P(0, 50));
    ExpectNear(sketch.GetLinkEndPoint(sketch.GetLink(2, 0)), P(0, 0));
    ASSERT_EQ(sketch.GetFilletCount(), 1);
    ExpectNear(sketch.GetFillet(0)->m_Center, centre, 1e-6);
    EXPECT_NEAR(sketch.GetLength(), length, 1e-6);

    SketchReverse(&sketch);
    ExpectNear(sketch.GetLinkStartPoint(sketch.GetLink(0, 0)), P(0, 0));
    ExpectNear(sketch.GetFillet(0)->m_Center, centre, 1e-6);
}

TEST_F(SketchEdits, ToggledArcTakesTheOtherWayRound)
{
    const double kPi = std::acos(-1.0);
    CSmartLine sketch;
    ASSERT_NE(SketchAddArcBy3Points(&sketch, P(10, 0), P(0, 10), P(7.0710678, 7.0710678)), nullptr);
    EXPECT_NEAR(sketch.GetLength(), 5 * kPi, 0.05);
    EXPECT_EQ(SketchToggleArc(&sketch, 0), 0);
    // The ends stay and the arc becomes the rest of the circle: 20 pi - 5 pi = 15 pi.
    EXPECT_NEAR(sketch.GetLength(), 15 * kPi, 0.05);
    // The sketch has one link, so index 1 is out of range and must be refused.
    EXPECT_NE(SketchToggleArc(&sketch, 1), 0);
}

TEST_F(SketchEdits, CircleCrossedByOneLineBecomesTwoArcsOfTheWholeCircle)
{
    const double kPi = std::acos(-1.0);
    CCircle3D circle(P(0, 0), 10.0);
    const CPoint3d cut[] = {P(-20, 5), P(20, 5)};
    CLineFig line(cut, 2);
    CContour* cutters[] = {&line};
    int count = 0;
    CFigure** pieces = circle.SplitByContours(cutters, 1, count);
    ASSERT_NE(pieces, nullptr);
    ASSERT_EQ(count, 2);
    double total = 0;
    // The line y = 5 meets the circle of radius 10 at x = +-sqrt(75), about 8.66.
    const double x = std::sqrt(100.0 - 25.0);
    for (int i = 0; i < count; ++i) {
        auto* sketch = dynamic_cast<CSmartLine*>(pieces[i]);
        ASSERT_NE(sketch, nullptr);
        ASSERT_EQ(sketch->GetLinkCount(), 1);
        auto* arc = dynamic_cast<CArc*>(sketch->GetLink(0, 0));
        ASSERT_NE(arc, nullptr);
        EXPECT_NEAR(arc->m_Radius, 10.0, 1e-6);
        // Each arc runs between the two crossings.
        for (const CPoint3d& end : {sketch->GetLinkStartPoint(arc), sketch->GetLinkEndPoint(arc)})
            EXPECT_NEAR(std::fabs(end.x), x, 1e-6);
        total += sketch->GetLength();
    }
    // The arcs span 120 and 240 degrees; only together do they make 20 pi, so two copies of the
    // same arc would fail.
    EXPECT_NEAR(total, 20 * kPi, 0.05);
    // A successful split empties the source circle; its geometry lives on in the pieces.
    EXPECT_TRUE(circle.IsEmpty());
    // The caller owns both the pieces and the array: each figure is deleted, then the array goes
    // to free, not delete[].
    for (int i = 0; i < count; ++i) delete pieces[i];
    std::free(pieces);
}

TEST_F(SketchEdits, CircleWithoutTwoCrossingsIsNotSplit)
{
    // One circle serves both lines, so the first refusal must leave it whole for the second.
    CCircle3D circle(P(0, 0), 10.0);
    for (double y : {20.0, 10.0}) {  // clear of it, touching it
        const CPoint3d cut[] = {P(-20, y), P(20, y)};
        CLineFig line(cut, 2);
        CContour* cutters[] = {&line};
        int count = 0;
        EXPECT_EQ(circle.SplitByContours(cutters, 1, count), nullptr) << y;
        EXPECT_EQ(count, 0);
        EXPECT_NEAR(circle.Radius(), 10.0, 0);
    }
}

TEST_F(SketchEdits, ArcAndBezierSketchesComeBackFromTheirRecords)
{
    // Both senses of an arc, one off the ground, and a Bezier segment.
    std::vector<std::unique_ptr<CSmartLine>> sources;
    // These two half circles share ends, radius and length, so only the m_Sense comparison below
    // can tell if a record lost the direction.
    for (const CPoint3d& through : {P(0, 10), P(0, -10)}) {
        sources.push_back(std::make_unique<CSmartLine>());
        ASSERT_NE(SketchAddArcBy3Points(sources.back().get(), P(10, 0), P(-10, 0), through), nullptr);
    }
    sources.push_back(std::make_unique<CSmartLine>());
    ASSERT_NE(SketchAddArcBy3Points(sources.back().get(), CPoint3d(0, 0, 3), CPoint3d(4, 0, 3), CPoint3d(2, 2, 3)),
              nullptr);
    CSmartLine* bezier = NewSketchOfLink(new CBezierSpline(P(0, 0), P(10, 20), P(30, 20), P(40, 0)));
    ASSERT_NE(bezier, nullptr);
    // The vector takes ownership of the raw pointer here.
    sources.emplace_back(bezier);

    for (const auto& source : sources) {
        std::unique_ptr<CSmartLine> loaded = smartline_fixture::Reloaded(source.get());
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->GetLinkCount(), 1);
        CLinkLine* a = source->GetLink(0, 0);
        CLinkLine* b = loaded->GetLink(0, 0);
        ASSERT_EQ(a->GetType(), b->GetType());
        if (auto* arc = dynamic_cast<CArc*>(a)) {
            auto* back = dynamic_cast<CArc*>(b);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->m_Sense, arc->m_Sense);
            EXPECT_NEAR(back->m_Radius, arc->m_Radius, 1e-12);
        }
        EXPECT_NEAR(loaded->GetLength(), source->GetLength(), 1e-9);
        ExpectNear(loaded->GetLinkStartPoint(b), source->GetLinkStartPoint(a), 1e-9);
        ExpectNear(loaded->GetLinkEndPoint(b), source->GetLinkEndPoint(a), 1e-9);
    }
}

TEST_F(SketchEdits, SplittingASegmentKeepsTheRoundedCorner)
{
    const CPoint3d pts[] = {P(0, 0), P(100, 0), P(100, 50)};
    CSmartLine sketch(pts, 3);
    ASSERT_EQ(sketch.AddFilletByRadius(5, sketch.GetLink(0, 0)->m_id, 1), 0);
    const double length = sketch.GetLength();
    // A point beside the first segment splits it at its foot.
    ASSERT_EQ(SketchSplitLinkAt(&sketch, 0, P(40, 3)), 0);
    ASSERT_EQ(sketch.GetLinkCount(), 3);
    ExpectNear(sketch.GetLinkEndPoint(sketch.GetLink(0, 0)), P(40, 0));
    ExpectNear(sketch.GetLinkStartPoint(sketch.GetLink(1, 0)), P(40, 0));
    ASSERT_EQ(sketch.GetFilletCount(), 1);
    ExpectNear(sketch.GetFillet(0)->m_Center, P(95, 5), 1e-6);
    EXPECT_NEAR(sketch.GetLength(), length, 1e-6);
    // Index 7 is beyond the three links.
    EXPECT_NE(SketchSplitLinkAt(&sketch, 7, P(40, 3)), 0);
}

}  // namespace

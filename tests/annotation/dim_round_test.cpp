// Angular, radial and diameter dimensions measured on lines and circles of
// a document: values, the points they lay out, their texts and records.
#include "annotation/dim_angle.h"
#include "annotation/dim_radial.h"
#include "curves/figures/circle3d.h"
#include "curves/figures/linefig.h"
#include "../document/doc_fixture.h"
#include "record_fixtures/bytes.h"
#include "support/recording_canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// Each helper adds a new figure to the fixture's document and hands back a pick of it, which is
// what the dimensions under test are built from. Line also sets the pick's index to 0, while
// Circle leaves it as the constructor set it.
class RoundDimension : public doctest::ActiveDocTest {
protected:
    CSelectPrim Line(const CPoint3d& a, const CPoint3d& b)
    {
        auto* f = new CLineFig(a, b);
        EXPECT_EQ(doc.AddFigure(f, 1), 0);
        CSelectPrim p(f);
        p.Index = 0;
        return p;
    }
    CSelectPrim Circle(const CPoint3d& c, double r)
    {
        auto* f = new CCircle3D(c, r);
        EXPECT_EQ(doc.AddFigure(f, 1), 0);
        return CSelectPrim(f);
    }
};

// Compares x and y only; the figures here lie in the plane z = 0.
void ExpectNear(const CPoint3d& a, const CPoint3d& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

// The angle is in degrees from the +x axis. A negative radius gives the point opposite: Polar(-10,
// 90) is (0, -10).
CPoint3d Polar(double r, double deg)
{
    return CPoint3d(r * std::cos(deg * kPi / 180), r * std::sin(deg * kPi / 180), 0);
}

}  // namespace

TEST_F(RoundDimension, AngleOfTwoLinesTakesTheClickedSector)
{
    struct Case {
        const char* name;
        double degrees;  // the second line's direction
        CPoint3d first;
        double value;
        const char* text;
    };
    // The first click picks the arm. At 60 degrees a click at (-15, 2) lies by the negative arm,
    // so the sector runs from 60 to 180 and measures 120. In the last row the 0.25 degree left
    // over 30 is written as 0.25 x 60 = 15 minutes.
    const Case cases[] = {
        {"right angle on the positive arms", 90, {15, 3, 0}, kPi / 2, "90°"},
        {"sixty degrees", 60, {15, 2, 0}, kPi / 3, "60°"},
        {"the other arm of the first line: the supplement", 60, {-15, 2, 0}, 2 * kPi / 3, "120°"},
        {"an angle with minutes", 30.25, {15, 1, 0}, 30.25 * kPi / 180, "30° 15'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CSelectPrim l1 = Line({-10, 0, 0}, {30, 0, 0});
        // Running from radius -10 to 30, this line passes through the origin at any angle, as l1
        // does, so the apex P4 is expected at (0, 0) in each case.
        const CSelectPrim l2 = Line(Polar(-10, c.degrees), Polar(30, c.degrees));
        CDimensionAngle d(l1, l2, c.first, Polar(20, c.degrees));
        EXPECT_NEAR(d.GetValue(), c.value, 1e-9);
        // The radius comes from the second click, 20 from the apex, and not from the first, which
        // is about 15 away.
        EXPECT_DOUBLE_EQ(d.m_Radius, 20.0);
        ExpectNear(d.m_P[4], CPoint3d(0, 0, 0));
        ExpectNear(d.m_P[3], Polar(20, c.degrees));
        EXPECT_NEAR(d.m_P[2].DistanceTo(CPoint3d(0, 0, 0)), 20.0, 1e-9);
        EXPECT_EQ(std::string(d.FormatValue(d.GetValue(), true).GetString()), c.text);
        EXPECT_FALSE(d.IsEmpty());
    }
    // The right angle's arrows meet at the corner of the square over the arms.
    const CSelectPrim l1 = Line({-10, 0, 0}, {30, 0, 0});
    const CSelectPrim l2 = Line({0, -10, 0}, {0, 30, 0});
    CDimensionAngle d(l1, l2, CPoint3d(15, 3, 0), CPoint3d(0, 20, 0));
    // The tangents at the arc's ends (20, 0) and (0, 20) are x = 20 and y = 20, which cross at
    // (20, 20).
    ExpectNear(d.m_TangentApex, CPoint3d(20, 20, 0));
    // The arc: at least 4 segments for a coarse tolerance (halved to r/2
    // past the radius), at most 999 for a fine one.
    struct Arc {
        double tolerance;
        int points;
    };
    // The counts are points, one more than the segments: 4 segments give 5 and 999 give 1000. With
    // radius 20 a tolerance of 100 is cut to 10, so the first two rows ask for the same arc.
    for (const Arc& a : {Arc{100, 5}, Arc{10, 5}, Arc{1e-9, 1000}}) {
        std::vector<CPoint3d> arc;
        EXPECT_EQ(d.ArcPoints(a.tolerance, arc), a.points) << a.tolerance;
        ASSERT_EQ(static_cast<int>(arc.size()), a.points);
        ExpectNear(arc.front(), CPoint3d(20, 0, 0));
        ExpectNear(arc.back(), CPoint3d(0, 20, 0));
    }
    // Parallel lines make nothing.
    sink.texts.clear();
    // The lines are y = 0 and y = 5. The sink has just been emptied, so the message checked next
    // must come from this constructor, which still leaves an object that reports itself empty.
    CDimensionAngle parallel(l1, Line({0, 5, 0}, {10, 5, 0}), CPoint3d(1, 0, 0), CPoint3d(1, 5, 0));
    EXPECT_TRUE(sink.Saw("Прямые параллельные!"));
    EXPECT_TRUE(parallel.IsEmpty());

    RecordingCanvas canvas;
    canvas.printing = true;
    {
        RecordingCanvas::Use use(canvas);
        d.Draw2D(nullptr, nullptr, 0, 0, 10, 10);
    }
    ASSERT_FALSE(canvas.texts.empty());
    EXPECT_EQ(canvas.texts[0].text, "90°");
}

TEST_F(RoundDimension, RadiusAndDiameterOfACircle)
{
    struct Case {
        double radius;
        CPoint3d place;
        const char* radial;
        const char* diameter;
        int diameterMode;
    };
    // The place (24, 32) is 40 from the centre, outside the circle, and gives the diameter text
    // mode 1; (6, 8) is 10 away, inside, and gives mode 2. The sign's bytes stand in a literal of
    // their own because a hex escape takes in every hex digit after it, so the 5 of "50" would
    // otherwise join \x96.
    const Case cases[] = {
        {25, {24, 32, 0}, "R25", "\xD0\x96" "50", 1},
        {25.37, {24, 32, 0}, "R25.37", "\xD0\x96" "50.74", 1},
        {25.04, {24, 32, 0}, "R25", "\xD0\x96" "50", 1},
        {25, {6, 8, 0}, "R25", "\xD0\x96" "50", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radial);
        const CSelectPrim circle = Circle({0, 0, 0}, c.radius);
        CDimensionRad rad(circle, c.place);
        CDimensionDiam diam(circle, c.place);
        // The value stays exact even where the text is rounded: 25.04 is shown as R25 but is still
        // returned as 25.04.
        EXPECT_NEAR(rad.GetValue(), c.radius, 1e-12);
        EXPECT_NEAR(diam.GetValue(), 2 * c.radius, 1e-12);
        EXPECT_EQ(rad.m_TextMode, 1);
        EXPECT_EQ(diam.m_TextMode, c.diameterMode);
        EXPECT_EQ(std::string(rad.GetFullText(false).GetString()), c.radial);
        EXPECT_EQ(std::string(diam.GetFullText(false).GetString()), c.diameter);
        // The arrow point on the circle towards the text; the diameter's ends
        // on the line through the centre and the text.
        EXPECT_NEAR(rad.m_P[0].DistanceTo(CPoint3d(0, 0, 0)), c.radius, 1e-9);
        EXPECT_NEAR(diam.m_P[0].DistanceTo(diam.m_P[1]), 2 * c.radius, 1e-9);
        // With the centre at the origin, opposite ends cancel out. Together with the distance
        // check above, this puts both ends on the circle.
        EXPECT_NEAR((diam.m_P[0] + diam.m_P[1]).Length(), 0.0, 1e-9);
        EXPECT_FALSE(rad.IsEmpty());
    }
    const CSelectPrim circle = Circle({0, 0, 0}, 25);
    CDimensionRad rad(circle, CPoint3d(24, 32, 0));
    rad.SetTextMode(2);
    ASSERT_EQ(rad.Rebuild(0), 0);
    // The text at (24, 32) lies in direction (0.6, 0.8), and 25 times that is (15, 20). Changing
    // the text mode and rebuilding must not turn the arrow away from it.
    ExpectNear(rad.m_P[0], CPoint3d(15, 20, 0));
    // A pick of something not round.
    sink.texts.clear();
    CDimensionRad none(Line({0, 0, 0}, {1, 0, 0}), CPoint3d(5, 5, 0));
    EXPECT_TRUE(sink.Saw("Base radius not found!"));
    EXPECT_TRUE(none.IsEmpty());

    // Drawn: the radius with its letter, the diameter with its sign.
    RecordingCanvas canvas;
    canvas.printing = true;
    CDimensionDiam diam(circle, CPoint3d(24, 32, 0));
    {
        RecordingCanvas::Use use(canvas);
        rad.Draw2D(nullptr, nullptr, 0, 0, 10, 10);
        diam.Draw2D(nullptr, nullptr, 0, 0, 10, 10);
    }
    // Joining the texts with a bar checks their order and how they are split: the letter or sign
    // is drawn apart from its number. The drawn sign is Ø, not the character GetFullText returns.
    std::string all;
    for (const RecordedText& t : canvas.texts) all += t.text + "|";
    EXPECT_EQ(all, "R|25|\xC3\x98|50|");
}

// A radius whose text stands just outside the circle: the short line still
// carries one head whose tip is on the outline and whose body stays
// outside, never turned round into the circle.
TEST_F(RoundDimension, ShortRadiusLineKeepsItsHeadOnTheOutline)
{
    const CSelectPrim circle = Circle({0, 0, 0}, 25);
    // The text is 32 from the centre, 7 beyond the outline.
    CDimensionRad rad(circle, CPoint3d(0.6, 0.8, 0) * 32.0);
    RecordingCanvas canvas;
    canvas.printing = true;
    for (int round = 0; round < 2; ++round) {
        // The second drawing lays out with the text width the first measured.
        canvas.lines.clear();
        RecordingCanvas::Use use(canvas);
        rad.Draw2D(nullptr, nullptr, 0, 0, 10, 10);
    }
    // Guards the premise: with a longer line the checks below would no longer cover the short
    // case.
    ASSERT_LT(rad.m_P[0].DistanceTo(rad.m_P[1]), 8.0);
    int heads = 0;
    for (const RecordedPolyline& l : canvas.lines) {
        // Only the heads are recorded with three points, so other polylines are skipped.
        if (l.points.size() != 3) continue;
        ++heads;
        double nearest = 1e9;
        for (const CPoint& p : l.points) {
            // Dividing by 10 undoes the drawing scale. Whole canvas units are 0.1 in the model, so
            // a point can be off by about 0.14 across both axes, which the 0.2 margin covers.
            const double r = std::hypot(p.x / 10.0, p.y / 10.0);
            EXPECT_GE(r, 25.0 - 0.2);
            nearest = std::min(nearest, r);
        }
        EXPECT_NEAR(nearest, 25.0, 0.2);
    }
    EXPECT_EQ(heads, 1);
}

TEST(RoundDimensionRecord, OwnFieldsFollowTheDimensionRecord)
{
    CDimensionRad rad;
    rad.m_Direction = CPoint3d(0.6, 0.8, 0);
    // The three bytes get different values, 0, 1 and 2, so fields written in the wrong order
    // change the record.
    rad.m_TextSide = 0;
    rad.m_CentreLine = 1;
    rad.m_Tail = 2;
    CDimensionDiam diam;
    diam.m_Direction = CPoint3d(0, -1, 0);
    CDimensionAngle angle;
    angle.m_Bisector = CPoint3d(0.6, 0.8, 0);
    angle.m_BuildBisector = CPoint3d(1, 0, 0);
    angle.m_Radius = 20;
    angle.m_TangentApex = CPoint3d(20, 20, 0);
    struct Case {
        const char* name;
        CDimension* dim;
        std::function<void(fixtures::Writer&)> own;
    };
    const std::vector<Case> cases = {
        {"CDimensionRad", &rad, [](fixtures::Writer& w) { w.d(0.6).d(0.8).d(0).b(0).b(1).b(2); }},
        {"CDimensionDiam", &diam, [](fixtures::Writer& w) { w.d(0).d(-1).d(0); }},
        {"CDimensionAngle", &angle,
         [](fixtures::Writer& w) { w.d(0.6).d(0.8).d(0).d(1).d(0).d(0).d(20).d(20).d(20).d(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The qualified call bypasses the override and stores only the base part, so the expected
        // record is the class header, this part and then the class's own fields.
        const auto base = fixtures::Store([&](CArchive& ar) { c.dim->CDimension::Serialize(ar); });
        fixtures::Writer w;
        w.newClass(c.name).append(base);
        c.own(w);
        const auto whole = fixtures::Store([&](CArchive& ar) { ar.WriteObject(c.dim); });
        EXPECT_EQ(whole, w.bytes());
        CObject* back = nullptr;
        fixtures::Load(whole, [&](CArchive& ar) { back = ar.ReadObject(nullptr); });
        // Ownership is taken before the assertion, which would leave the function early and leak
        // the object.
        std::unique_ptr<CObject> owned(back);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(fixtures::Store([&](CArchive& ar) { ar.WriteObject(back); }), whole);
        // A short record is refused.
        auto cut = whole;
        // The class's own fields come last, so the missing byte belongs to them and not to the
        // base part.
        cut.pop_back();
        EXPECT_ANY_THROW(fixtures::Load(cut, [&](CArchive& ar) { delete ar.ReadObject(nullptr); }));
    }
}

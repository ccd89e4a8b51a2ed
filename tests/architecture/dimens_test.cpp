// Driving dimensions on smart lines: what each kind requires and moves, how
// it checks against the modelling tolerance, how its value reads, how the
// parameter dialog's texts are applied (and taken back when the sketch
// cannot be solved), and how every kind is stored.
#include "smartline_fixture.h"
#include "../record_fixtures/bytes.h"

#include "architecture/smartline.h"
#include "curves/segments/arc.h"
#include "curves/segments/linkline.h"
#include "document/undo.h"
#include "geometry/quadcell.h"
#include "history/parametr.h"
#include "sketch/dimens.h"

#include <cmath>
#include <memory>
#include <string>

namespace {

// Keeps the sketches flat: z is 0 throughout, so the expected positions below are compared in x
// and y alone.
CPoint3d P(double x, double y) { return CPoint3d(x, y, 0.0); }

class DimensTest : public smartline_fixture::SmartLineDocTest {
protected:
    void TearDown() override
    {
        // The dialog hook is set through a free function, not a member of the fixture, so a lambda
        // installed by one test would still answer in the next unless it is cleared here.
        SetDimensEditDialog(nullptr);
        SmartLineDocTest::TearDown();
    }
    // Builds the reference by which a dimension names a node. SubIndex carries the segment's own
    // m_id, not its position in the line, while index selects the point on that segment: 0 for its
    // start, 1 for its end.
    static CSelectPrim Knot(const CSmartLine* line, int segment, int index)
    {
        CSelectPrim prim;
        prim.SetFigure(static_cast<const CFigure*>(line));
        prim.SubIndex = line->GetLink(segment)->m_id;
        prim.Index = index;
        prim.Kind = 10;
        return prim;
    }
    // Reads the point from the line's present segment at each call, so a call after a solve sees
    // the moved node.
    static CPoint3d At(const CSmartLine* line, int segment, int index)
    {
        return line->GetLink(segment)->PointXYZ(index);
    }
};

// ---- Linear kinds ----------------------------------------------------------------------------

TEST_F(DimensTest, HorizontalAndVerticalTargetsFollowTheSideFlag)
{
    // The measured node is (70, 0) and the base (10, 20). With 25 across, side 0 gives 10 + 25 =
    // 35 and side 1 gives 10 - 25 = -15; upright it is 20 + 25 = 45 and 20 - 25 = -5. The last row
    // works out an expression, 2*5+15 = 25, before the side is applied.
    struct Case {
        bool vertical;
        BYTE side;
        const char* value;
        double want;
    } cases[] = {
        {false, 0, "25", 35.0}, {false, 1, "25", -15.0}, {true, 0, "25", 45.0}, {true, 1, "25", -5.0},
        {false, 0, "2*5+15", 35.0},
    };
    for (const Case& c : cases) {
        // The base node is (10, 20).
        CSmartLine* line = AddLine({P(10, 20), P(40, 60), P(70, 0)});
        CDimensLinear* d = nullptr;
        if (c.vertical)
            d = new CDimensVert(Knot(line, 0, 0), Knot(line, 1, 1));
        else
            d = new CDimensHor(Knot(line, 0, 0), Knot(line, 1, 1));
        line->AddDimension(d);
        // Overrides the side the constructor took from the geometry. The target must then follow
        // the flag even where the node at present lies on the other side of the base.
        d->m_Side = c.side;
        d->m_Name = c.value;
        double t = 0.0;
        // The return value is only a status, 0 for success; the coordinate comes back through t.
        ASSERT_EQ(c.vertical ? d->GetTargetY(t, nullptr) : d->GetTargetX(t, nullptr), 0);
        EXPECT_NEAR(t, c.want, 1e-9) << c.value << " side " << int(c.side);
    }
}

TEST_F(DimensTest, ANewLinearDimensionMeasuresAndTakesItsSideFromTheNode)
{
    CSmartLine* line = AddLine({P(10, 20), P(40, 60), P(-30, 0)});
    // The first node is the base and the second is measured from it: 40 - 10 = 30 to the right,
    // hence side 0.
    CDimensHor right(Knot(line, 0, 0), Knot(line, 0, 1));
    EXPECT_EQ(right.m_Side, 0);
    EXPECT_NEAR(right.m_Value, 30.0, 1e-9);
    EXPECT_DOUBLE_EQ(right.m_Offset, 2.0);
    // The end of the second segment is at x = -30, so the distance is |-30 - 10| = 40. The value
    // stays positive and side 1 carries the direction.
    CDimensHor left(Knot(line, 0, 0), Knot(line, 1, 1));
    EXPECT_EQ(left.m_Side, 1);
    EXPECT_NEAR(left.m_Value, 40.0, 1e-9);
    // Here the base is the middle node: from y = 60 down to y = 0 gives 60, and downwards is side
    // 1 for a vertical dimension.
    CDimensVert below(Knot(line, 0, 1), Knot(line, 1, 1));
    EXPECT_EQ(below.m_Side, 1);
    EXPECT_NEAR(below.m_Value, 60.0, 1e-9);
    // Measured along the segment, not along an axis: (30, 40) has the length 50.
    CDimensPar along(Knot(line, 0, 0), Knot(line, 0, 1));
    EXPECT_NEAR(along.m_Value, 50.0, 1e-9);
    // The same x twice: no line to draw, nothing measured.
    CSmartLine* upright = AddLine({P(10, 20), P(10, 60)});
    CDimensHor none(Knot(upright, 0, 0), Knot(upright, 0, 1));
    EXPECT_TRUE(sink.Saw("Размер =0?!"));
    // The failed construction is told apart by its offset as well: 0 here, against the 2 a
    // measurable dimension starts with.
    EXPECT_DOUBLE_EQ(none.m_Offset, 0.0);
    EXPECT_DOUBLE_EQ(none.GetValue(), 0.0);
}

TEST_F(DimensTest, SolvedSketchMovesTheNodeToTheRequiredPlace)
{
    // Each linear kind moves the node in its own way. A horizontal 25 sets x to 10 + 25 = 35 and
    // leaves y at 60; a vertical 15 sets y to 20 + 15 = 35 and leaves x at 40; a length of 100
    // doubles (30, 40) to (60, 80), which from the base ends at (70, 100).
    struct Case {
        short kind;
        const char* value;
        CPoint3d want;
    } cases[] = {
        {CONSTR_X_CONST, "25", P(35, 60)},
        {CONSTR_Y_CONST, "15", P(40, 35)},
        {CONSTR_LENGTH_CONST, "100", P(70, 100)},  // (30, 40) from the base, scaled
        {CONSTR_LENGTH_CONST, "50", P(40, 60)},    // already 50 long: stays
    };
    for (const Case& c : cases) {
        CSmartLine* line = AddLine({P(10, 20), P(40, 60)});
        CDimens* d = nullptr;
        if (c.kind == CONSTR_X_CONST) d = new CDimensHor(Knot(line, 0, 0), Knot(line, 0, 1));
        if (c.kind == CONSTR_Y_CONST) d = new CDimensVert(Knot(line, 0, 0), Knot(line, 0, 1));
        if (c.kind == CONSTR_LENGTH_CONST) d = new CDimensPar(Knot(line, 0, 0), Knot(line, 0, 1));
        line->AddDimension(d);
        // Binding is done by the text alone. The line holds this very object, not a copy, so a
        // name set after AddDimension still takes part in the solve below.
        d->m_Name = c.value;
        ASSERT_EQ(line->UpdateByParams(), 0) << c.value;
        EXPECT_NEAR(At(line, 0, 1).DistanceTo(c.want), 0.0, 1e-6) << c.kind << " " << c.value;
        // The base node is the fixed end: the solve may move the measured node only.
        EXPECT_NEAR(At(line, 0, 0).DistanceTo(P(10, 20)), 0.0, 1e-9);
        EXPECT_EQ(d->Check(nullptr), 0);
    }
}

TEST_F(DimensTest, AWidthOnARectangleKeepsItsSidesUpright)
{
    // Segment 0 is the left side, so segment 1 is the top, 2 the right side running down and 3 the
    // bottom running back to the origin.
    auto* line = new CSmartLine(100, 50);
    ASSERT_EQ(doc.AddFigure(line), 0);
    // The top side runs from (0, 50) to (100, 50); its end is the corner.
    auto* d = new CDimensHor(Knot(line, 1, 0), Knot(line, 1, 1));
    line->AddDimension(d);
    d->m_Name = "80";
    ASSERT_EQ(line->UpdateByParams(), 0);
    // Only the top is dimensioned, yet the lower right corner must follow from x = 100 to x = 80,
    // or the right side would lean.
    EXPECT_NEAR(At(line, 2, 0).DistanceTo(P(80, 50)), 0.0, 1e-6);
    EXPECT_NEAR(At(line, 2, 1).DistanceTo(P(80, 0)), 0.0, 1e-6);
    // The same corner read from the neighbouring segment: both segments that meet there must have
    // been moved, otherwise the outline would open.
    EXPECT_NEAR(At(line, 3, 0).DistanceTo(P(80, 0)), 0.0, 1e-6);
    EXPECT_TRUE(line->m_Closed);
}

TEST_F(DimensTest, TheLinearCheckHoldsWithinTheModellingTolerance)
{
    CSmartLine* line = AddLine({P(0, 0), P(100, 0)});
    CDimensPar d(Knot(line, 0, 0), Knot(line, 0, 1));
    // The line gets a heap copy, as it keeps the pointer it is given; the local d serves only as
    // the source. The checks therefore go through held, the dimension that belongs to the line.
    line->AddDimension(new CDimensPar(d));
    auto* held = static_cast<CDimens*>(line->m_Dimens[0]);
    // Check answers 0 when the dimension holds and 2 when the geometry is off. On a segment 100
    // long a difference of 0.05 passes and 0.2 does not, in either direction. The sign of the text
    // is ignored, and an empty text binds nothing, so it holds.
    struct Case {
        const char* name;
        int want;
    } cases[] = {{"", 0}, {"100", 0}, {"100.05", 0}, {"-100.05", 0}, {"100.2", 2}, {"99.8", 2}};
    for (const Case& c : cases) {
        held->m_Name = c.name;
        EXPECT_EQ(held->Check(nullptr), c.want) << c.name;
    }
    EXPECT_EQ(held->GetKind(), CONSTR_LENGTH_CONST);
    // The kind reported depends on the binding: without a text the dimension constrains nothing
    // and reports 0, although its class is the same.
    held->m_Name.Empty();
    EXPECT_EQ(held->GetKind(), 0);
}

TEST_F(DimensTest, DimensionLinesStayOnTheirSideAndDragByTheOffset)
{
    CSmartLine* line = AddLine({P(10, 20), P(40, 60), P(-30, 0)});
    CDimensHor right(Knot(line, 0, 0), Knot(line, 0, 1));
    CDimensHor left(Knot(line, 0, 0), Knot(line, 1, 1));
    // The offset is counted from the base node's y: 20 + 5 = 25 for both dimensions, though one
    // node lies above the base and the other below it.
    for (CDimensHor* d : {&right, &left}) {
        d->m_Offset = 5;
        CPoint3d e1, e2;
        ASSERT_EQ(d->GetDimensionLine(e1, e2, 2), 0);
        // Above the base whichever side the node lies on.
        EXPECT_NEAR(e1.y, 25.0, 1e-9);
        EXPECT_NEAR(e2.y, 25.0, 1e-9);
        EXPECT_NEAR(e1.x, 10.0, 1e-9);
    }
    // Only the cursor's movement across the dimension line counts: 5 up takes the offset from 5 to
    // 10, and the 3 sideways is dropped.
    right.DragTo(P(0, 0), P(3, 5));
    EXPECT_DOUBLE_EQ(right.m_Offset, 10.0);
    CDimensVert up(Knot(line, 0, 0), Knot(line, 0, 1));
    // This dimension still has the offset from its constructor, so the drag is compared with that
    // and not with a fixed number.
    const double before = up.m_Offset;
    up.DragTo(P(0, 0), P(5, 3));
    // For a vertical dimension the offset runs against x: 5 to the right lowers it by 5, and the
    // movement in y has no effect.
    EXPECT_DOUBLE_EQ(up.m_Offset, before - 5.0);
}

// ---- Radius and angle ------------------------------------------------------------------------

TEST_F(DimensTest, ABoundRadiusResizesItsArc)
{
    auto* line = new CSmartLine;
    ASSERT_EQ(line->AddLink(new CArc(P(0, 0), P(10, 0), P(0, 10))), 0);
    ASSERT_EQ(doc.AddFigure(line), 0);
    auto* arc = static_cast<CArc*>(line->GetLink(0));
    CSelectPrim ref = Knot(line, 0, 1);
    // The second argument is where the leader is placed. The offset is its distance from the arc's
    // centre, 20, and is independent of the radius of 10.
    auto* d = new CDimensRad(ref, P(20, 0));
    line->AddDimension(d);
    EXPECT_NEAR(d->m_Value, 10.0, 1e-9);
    EXPECT_NEAR(d->m_Offset, 20.0, 1e-9);
    EXPECT_EQ(d->Check(nullptr), 0);  // unbound: nothing to hold
    d->m_Name = "15";
    // Setting the text alone does not touch the arc: it is still 10 against a required 15 until
    // the line is solved.
    EXPECT_EQ(d->Check(nullptr), 2);
    ASSERT_EQ(line->UpdateByParams(), 0);
    // The arc is resized in place, so the pointer taken before the solve still refers to the
    // line's own segment.
    EXPECT_NEAR(arc->GetRadius(), 15.0, 1e-6);
    EXPECT_EQ(d->Check(nullptr), 0);
    // The leader follows the cursor to the other side; the radius stays.
    d->DragTo(P(0, 0), P(-30, 0));
    EXPECT_NEAR(d->m_LeaderDir.x, -1.0, 1e-9);
    EXPECT_NEAR(d->m_Offset, 30.0, 1e-9);
    CPoint3d e1, e2;
    ASSERT_EQ(d->GetDimensionLine(e1, e2, 1), 0);
    // The leader's first end lies on the arc's circle, not at the cursor: 15 along the direction
    // (-1, 0).
    EXPECT_NEAR(e1.DistanceTo(P(-15, 0)), 0.0, 1e-6);
    EXPECT_NEAR(d->m_Value, 15.0, 1e-6);
    EXPECT_EQ(d->FormatValue(15.0, 1), " R15");
}

TEST_F(DimensTest, AnAngleReadsDegreesMinutesAndSeconds)
{
    // A corner of 90 degrees at (0, 0).
    CSmartLine* line = AddLine({P(100, 0), P(0, 0), P(0, 100)});
    // The two extra points say which side of each line is meant, (50, 0) on the first and (0, 30)
    // on the second, which picks the 90 degrees between them.
    CDimensAngle d(Knot(line, 0, 0), Knot(line, 1, 0), P(50, 0), P(0, 30));
    EXPECT_NEAR(d.m_Value, M_PI / 2, 1e-9);
    // Parts after a blank are minutes and seconds: 30 + 15/60 = 30.25, and 36/3600 adds 0.01. A
    // leading minus applies to the whole angle, so -30 15 is -30.25 and not -29.75.
    struct Case {
        const char* name;
        double degrees;
    } cases[] = {{"30", 30.0}, {"30 15", 30.25}, {"-30 15", -30.25}, {"30 15 36", 30.26}, {"10+20", 30.0}};
    for (const Case& c : cases) {
        d.m_Name = c.name;
        // GetValue answers in radians although the text is in degrees, hence the conversion.
        EXPECT_NEAR(d.GetValue() * 180.0 / M_PI, c.degrees, 1e-9) << c.name;
    }
}

TEST_F(DimensTest, ABoundAngleTurnsItsMovedLine)
{
    CSmartLine* line = AddLine({P(100, 0), P(0, 0), P(0, 100)});
    auto* d = new CDimensAngle(Knot(line, 0, 0), Knot(line, 1, 0), P(50, 0), P(0, 30));
    line->AddDimension(d);
    // The corner already has 90 degrees, so this solve must leave the line where it is.
    d->m_Name = "90";
    ASSERT_EQ(line->UpdateByParams(), 0);
    EXPECT_NEAR(At(line, 1, 1).DistanceTo(P(0, 100)), 0.0, 1e-6);
    d->m_Name = "60";
    ASSERT_EQ(line->UpdateByParams(), 0);
    // The second line turns about the corner and keeps its length of 100, so its end goes from (0,
    // 100) to about (50, 86.6).
    CPoint3d e = At(line, 1, 1), s = At(line, 1, 0);
    EXPECT_NEAR(s.DistanceTo(P(0, 0)), 0.0, 1e-6);
    EXPECT_NEAR(std::atan2(e.y - s.y, e.x - s.x) * 180 / M_PI, 60.0, 1e-6);
    EXPECT_NEAR(e.DistanceTo(s), 100.0, 1e-6);
    EXPECT_EQ(d->Check(nullptr), 0);
}

TEST_F(DimensTest, AngleArcStepsFollowTheChordTolerance)
{
    CSmartLine* line = AddLine({P(100, 0), P(0, 0), P(0, 100)});
    // The last point sets the arc's radius, here 10 and then 100. With the same chord tolerance a
    // larger arc needs more points, but not in proportion: ten times the radius takes three times
    // as many.
    for (double r : {10.0, 100.0}) {
        CDimensAngle d(Knot(line, 0, 0), Knot(line, 1, 0), P(50, 0), P(0, r));
        CPoint3d t1, t2;
        std::vector<CPoint3d> arc;
        EXPECT_EQ(d.BuildArc(0.1, 2, t1, t2, arc), r == 10.0 ? 12 : 36) << r;
        EXPECT_EQ(arc.size(), r == 10.0 ? 12u : 36u);
        // A chord tolerance past the radius: half the radius instead.
        EXPECT_GE(d.BuildArc(1000, 2, t1, t2, arc), 5);
    }
}

// ---- Texts -----------------------------------------------------------------------------------

TEST_F(DimensTest, ValuesAreWrittenAsIntegersWithinTheTolerance)
{
    CDimens plain;
    CDimensAngle angle;
    // A value within the tolerance of a whole number loses its decimals; others get two and
    // trailing blanks. An angle drops zero parts at its end, so 45 degrees shows no minutes, but
    // keeps 0' when seconds follow. The blank after \xB0 also ends the hex escape, which would
    // otherwise swallow the digits behind it.
    struct Case {
        const CDimens* d;
        double value;
        const char* want;
    } cases[] = {
        {&plain, 99.99995, "100"},
        {&plain, 12.5, "12.50   "},
        {&plain, -3.0, "-3"},
        {&angle, 30.5 * M_PI / 180, "30\xC2\xB0 30'"},
        {&angle, 45.0 * M_PI / 180, "45\xC2\xB0"},
        {&angle, (10 + 1.0 / 3600) * M_PI / 180, "10\xC2\xB0 0' 1\""},
    };
    for (const Case& c : cases) EXPECT_EQ(std::string(c.d->FormatValue(c.value, 0).GetString()), c.want) << c.value;
}

// ---- The parameter dialog's texts --------------------------------------------------------------

class DimensEditTest : public DimensTest {
protected:
    CSmartLine* line = nullptr;  // gone once an undo puts the line back
    // The figure's id outlives an undo, which replaces the object, so it is the way to find the
    // line again.
    DWORD id = 0;
    CDimensPar* d = nullptr;
    void SetUp() override
    {
        DimensTest::SetUp();
        line = AddLine({P(0, 0), P(30, 40)});
        id = line->m_ID;
        d = new CDimensPar(Knot(line, 0, 0), Knot(line, 0, 1));
        line->AddDimension(d);
    }
    // Looks the dimension up afresh through the document. Use it after any edit that may have been
    // taken back, since line and d may then point to objects that are gone.
    CDimensPar* Dimension()
    {
        CSelectPrim ref;
        ref.ID = id;
        auto* now = dynamic_cast<CSmartLine*>(doc.GetFigureOfPrim(&ref));
        return now ? dynamic_cast<CDimensPar*>(now->m_Dimens[0]) : nullptr;
    }
};

TEST_F(DimensEditTest, TheDialogShowsTheParameterItsExpressionOrTheValue)
{
    CString name, value;
    d->GetDialogTexts(name, value);
    EXPECT_EQ(name, "");
    // Nothing is bound yet, so the dialog offers the measured length of (30, 40).
    EXPECT_EQ(value, "50");
    ASSERT_EQ(d->ApplyEdit("", "250"), 0);
    d->GetDialogTexts(name, value);
    EXPECT_EQ(name, "");
    EXPECT_EQ(value, "250");
    // With a name given, the text becomes the expression of the parameter w and the dimension is
    // bound to w. The dialog then shows 60+40, not the 100 it comes to.
    ASSERT_EQ(d->ApplyEdit("w", "60+40"), 0);
    d->GetDialogTexts(name, value);
    EXPECT_EQ(name, "w");
    EXPECT_EQ(value, "60+40");
    // A length of 100 along the unchanged direction (30, 40) ends at (60, 80).
    EXPECT_NEAR(At(line, 0, 1).DistanceTo(P(60, 80)), 0.0, 1e-6);
}

TEST_F(DimensEditTest, OkOnAnExpressionOfItsOwnKeepsTheExpression)
{
    ASSERT_NE(doc.AddParam("a", "20", nullptr, 0), nullptr);
    // Without a name the expression is stored in the dimension itself; a*5 is 20 * 5 = 100.
    ASSERT_EQ(d->ApplyEdit("", "a*5"), 0);
    EXPECT_EQ(d->m_Name, "a*5");
    EXPECT_NEAR(At(line, 0, 1).DistanceTo(P(60, 80)), 0.0, 1e-6);
    // OK without a change: still the expression, not its value.
    SetDimensEditDialog([](CDimens*, CString&, CString&) { return true; });
    // Edit calls the installed function in place of the dialog; its true stands for OK with both
    // texts left as they were offered.
    d->Edit();
    d = Dimension();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->m_Name, "a*5");
}

TEST_F(DimensEditTest, AnUnboundValueMustBePositiveAndNew)
{
    // A refused edit must leave no trace, so the number of undo steps is compared as well as the
    // dimension.
    const int steps = doc.GetUndo()->GetNumSteps();
    EXPECT_EQ(d->ApplyEdit("", "-5"), 1);
    EXPECT_TRUE(sink.Saw("val<=0"));
    // 50 is what the segment already measures, so there is nothing to change: the edit is refused
    // and the dimension stays unbound.
    EXPECT_EQ(d->ApplyEdit("", "50"), 1);
    EXPECT_TRUE(d->m_Name.IsEmpty());
    EXPECT_EQ(doc.GetUndo()->GetNumSteps(), steps);
}

TEST_F(DimensEditTest, AFailedSolvePutsBackTheSketchAndTheParameters)
{
    ASSERT_NE(doc.AddParam("w", "50", nullptr, 0), nullptr);
    ASSERT_EQ(d->ApplyEdit("w", "50"), 0);
    // A length of 0 puts the node onto its base: the sketch cannot be made.
    EXPECT_EQ(d->ApplyEdit("w", "0"), 1);
    EXPECT_TRUE(sink.Saw("Невозможно перестроить Эскиз"));
    // The parameter had already been given the new text when the solve failed, so both its
    // expression and its computed value have to come back.
    CParametr* w = doc.GetParamByName(CPartID(), "w");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetExpression(), "50");
    EXPECT_DOUBLE_EQ(w->m_Value, 50.0);
    // Shows that h does not exist beforehand, so the next edit has to create it and then take it
    // away again.
    EXPECT_EQ(doc.GetParamByName(CPartID(), "h"), nullptr);
    // Goes through Dimension() because the failed edit above put the line back as another object.
    EXPECT_EQ(Dimension()->ApplyEdit("h", "0"), 1);
    EXPECT_EQ(doc.GetParamByName(CPartID(), "h"), nullptr);
    CDimensPar* back = Dimension();
    ASSERT_NE(back, nullptr);
    // The restored dimension is still bound to w; the attempt with h must not have replaced the
    // name.
    EXPECT_EQ(back->m_Name, "w");
    CSelectPrim ref;
    ref.ID = id;
    auto* restored = dynamic_cast<CSmartLine*>(doc.GetFigureOfPrim(&ref));
    ASSERT_NE(restored, nullptr);
    EXPECT_NEAR(restored->GetLink(0)->PointXYZ(1).DistanceTo(P(30, 40)), 0.0, 1e-6);
}

// ---- 3D dimensions -----------------------------------------------------------------------------

TEST_F(DimensTest, A3DDimensionStartsBelowItsPointsAndDragsBothWays)
{
    // The two points lie on y = 0, so an offset of -20 puts the dimension line at y = -20,
    // parallel to them.
    CDimens3D d(P(0, 0), P(100, 0), nullptr, 0);
    EXPECT_DOUBLE_EQ(d.m_Offset, -20.0);
    CPoint3d e1, e2;
    ASSERT_EQ(d.GetDimensionLine(e1, e2, 2), 0);
    EXPECT_NEAR(e1.DistanceTo(P(0, -20)), 0.0, 1e-9);
    EXPECT_NEAR(e2.DistanceTo(P(100, -20)), 0.0, 1e-9);
    EXPECT_DOUBLE_EQ(d.m_Value, 100.0);
    // Dragging adds the movement to the offset with its sign: -20 + 7 = -13, and the way back
    // gives -20 again.
    d.DragTo(P(50, 0), P(50, 7));
    EXPECT_DOUBLE_EQ(d.m_Offset, -13.0);
    d.DragTo(P(50, 7), P(50, 0));
    EXPECT_DOUBLE_EQ(d.m_Offset, -20.0);
}

// ---- Records ---------------------------------------------------------------------------------------

fixtures::Writer& Prim(fixtures::Writer& w, DWORD id, int sub, int index, WORD kind)
{
    // The index is written before the segment id, the reverse of this helper's parameter order.
    w.emptyPartId().dw(id).dw(0).dw(0).i32(index).i32(sub).i32(0).w(kind).b(0);
    return w;
}

// The record every kind starts with: the constraint part, then the
// dimension's own fields.
fixtures::Writer Head(const std::string& cls, WORD kind)
{
    fixtures::Writer w;
    // These values are the ones Fill sets, in stored order: kind, side, the measured node, value
    // and name, the base node, then offset, diameter, number, operation and spare word. A change
    // here needs the same change in Fill.
    w.newClass(cls).w(kind).b(1);
    Prim(w, 7, 2, 1, 10);
    w.d(12.5).str("w");
    Prim(w, 7, 1, 0, 10);
    w.d(-3.0).dw(1).dw(4).w(9).w(5);
    return w;
}

// Gives the common fields values that are mostly distinct, so that two swapped fields show up in
// the bytes. The base node's index is left at its default, which Head expects to be 0.
void Fill(CDimens& d)
{
    d.m_Side = 1;
    d.m_Prim.ID = 7;
    d.m_Prim.SubIndex = 2;
    d.m_Prim.Index = 1;
    d.m_Prim.Kind = 10;
    d.m_Value = 12.5;
    d.m_Name = "w";
    d.m_BasePrim.ID = 7;
    d.m_BasePrim.SubIndex = 1;
    d.m_BasePrim.Kind = 10;
    d.m_Offset = -3.0;
    d.m_Diameter = 1;
    d.m_Number = 4;
    d.m_Operation = 9;
    d.m_Spare = 5;
    d.m_Shown = 1;  // never stored
}

TEST(DimensRecords, EveryKindIsStoredAsItsClassWithItsFieldsInOrder)
{
    CDimensHor hor;
    CDimensVert vert;
    CDimensPar par;
    CDimensRad rad;
    CDimensAngle angle;
    CDimens3D solid;
    CDimens base;
    // The casts give all entries one type, without which the braced list could not be deduced.
    for (CDimens* d : {static_cast<CDimens*>(&hor), static_cast<CDimens*>(&vert), static_cast<CDimens*>(&par),
                       static_cast<CDimens*>(&rad), static_cast<CDimens*>(&angle), static_cast<CDimens*>(&solid),
                       &base})
        Fill(*d);
    hor.m_Kind = CONSTR_X_CONST;
    rad.m_LeaderDir = CPoint3d(0, -1, 0);
    angle.m_TangentApex = CPoint3d(1, 2, 3);
    angle.m_MidDir = CPoint3d(0, 1, 0);
    angle.m_TextDir = CPoint3d(0.6, 0.8, 0);
    angle.m_Radius = 40;
    angle.m_DirFlags = 3;
    solid.m_P1 = CPoint3d(1, 2, 3);
    solid.m_P2 = CPoint3d(4, 5, 6);
    solid.m_ParamId = 11;
    solid.m_EditMode = 1;
    // The plain class has no kind of its own to show, so a value is set to prove that the field is
    // stored.
    base.m_Kind = 3;

    struct Case {
        CDimens* d;
        fixtures::Bytes want;
    } cases[] = {
        {&hor, Head("CDimensHor", 1)},
        {&vert, Head("CDimensVert", 2)},
        {&par, Head("CDimensPar", 3)},
        {&rad, Head("CDimensRad", 5).d(0).d(-1).d(0)},
        {&angle, Head("CDimensAngle", 4).d(1).d(2).d(3).d(0).d(1).d(0).d(0.6).d(0.8).d(0).d(40).b(3)},
        {&solid, Head("CDimens3D", 0).d(1).d(2).d(3).d(4).d(5).d(6).dw(11).w(1)},
        {&base, Head("CDimens", 3)},
    };
    for (const Case& c : cases) {
        const char* name = c.d->GetRuntimeClass()->m_lpszClassName;
        // Each object goes into an archive of its own, so its record begins with the full class
        // name instead of a reference to one written earlier.
        const fixtures::Bytes bytes = fixtures::Store([&](CArchive& ar) { ar.WriteObject(c.d); });
        EXPECT_EQ(bytes, c.want) << name;
        std::unique_ptr<CObject> back;
        // Reading asks only for the base class; the class name in the record decides which type is
        // created.
        fixtures::Load(c.want, [&](CArchive& ar) { back.reset(ar.ReadObject(RUNTIME_CLASS(CConstraint))); });
        ASSERT_NE(back, nullptr) << name;
        EXPECT_EQ(back->GetRuntimeClass(), c.d->GetRuntimeClass());
        EXPECT_EQ(static_cast<CDimens*>(back.get())->m_Shown, 0);
        // Storing the loaded object again compares its stored fields at once, including those that
        // only one kind has.
        EXPECT_EQ(fixtures::Store([&](CArchive& ar) { ar.WriteObject(back.get()); }), c.want) << name;
        // A clone is the same dimension but for the spare word.
        std::unique_ptr<CConstraint> clone(c.d->Clone());
        ASSERT_NE(clone, nullptr);
        auto* cd = static_cast<CDimens*>(clone.get());
        EXPECT_EQ(cd->m_Spare, 0);
        // The clone starts with a spare word of 0, so it is set to the stored 5 before the bytes
        // can be compared.
        cd->m_Spare = 5;
        EXPECT_EQ(fixtures::Store([&](CArchive& ar) { ar.WriteObject(cd); }), c.want) << name;
    }
    // Cut short anywhere: an archive error, never a half dimension.
    const fixtures::Bytes whole = cases[4].want;
    // The angle has the longest tail of its own fields. Cutting one byte removes only its
    // direction flags, the last thing read, and even that must fail.
    for (size_t cut : {whole.size() - 1, whole.size() / 2, size_t(30)}) {
        fixtures::Bytes part(whole.begin(), whole.begin() + static_cast<long>(cut));
        // The delete is reached only if the read wrongly succeeds, and then keeps the failing test
        // from leaking the object.
        EXPECT_ANY_THROW(fixtures::Load(part, [](CArchive& ar) { delete ar.ReadObject(RUNTIME_CLASS(CConstraint)); }))
            << cut;
    }
}

}  // namespace

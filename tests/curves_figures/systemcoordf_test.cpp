// The coordinate-system figure as a curve: its stored record against a
// fixture written from the record layout, its polyline and its crossings
// with another curve.
#include "figure_test_util.h"

#include "curves/figures/systemcoordf.h"
#include "curves/pointlist/line.h"

#include <cstdlib>
#include <memory>

using namespace figtest;

namespace {

// The figure part as stored: type 20, id 7, layer 2, no flags, colour 255,
// no name, label point (0, 0, 0), the empty part path, the identity frame,
// version 0, reserved 0, no construction steps.
void WriteFigurePart(ByteWriter& w)
{
    w.W(20).D(7).D(2).D(0).D(255);
    w.S("");
    w.P(0, 0, 0);
    w.B(0);
    for (int i = 0; i < 10; ++i) w.W(0);
    w.P(0, 0, 0).P(1, 0, 0).P(0, 1, 0).P(0, 0, 1);
    w.B(0).W(0);
    w.W(0);
}

// A system at (1, 2, 3) turned a quarter about Z, axes 10, 20 and 30 long.
void MakeFixtureFigure(CSystemCoordF& f)
{
    f.m_ID = 7;
    f.m_Layer = 2;
    f.SetSystem(CSystemCoord(CPoint3d(1, 2, 3), CPoint3d(0, 1, 0), CPoint3d(-1, 0, 0), CPoint3d(0, 0, 1)));
    f.m_LengthX = 10;
    f.m_LengthY = 20;
    f.m_LengthZ = 30;
}

// The curve record of a new curve (solid line style 0xFFFF, thickness 0,
// not filled), then the origin, the axes and the lengths.
Bytes FixtureRecord(WORD lineStyle)
{
    ByteWriter w;
    WriteFigurePart(w);
    w.W(lineStyle).W(0).B(0);
    w.P(1, 2, 3).P(0, 1, 0).P(-1, 0, 0).P(0, 0, 1);
    w.F(10).F(20).F(30);
    return w.out;
}

}  // namespace

TEST(SystemFigureRecord, CurveRecordWithSolidStyleThenOriginAxesAndLengths)
{
    CSystemCoordF f;
    EXPECT_TRUE(f.IsKindOf(RUNTIME_CLASS(CContour)));
    EXPECT_EQ(f.m_LineStyle, -1);
    MakeFixtureFigure(f);
    EXPECT_EQ(StoreRecord(f), FixtureRecord(0xFFFF));

    // Read back, the record gives the same figure; a stored style is kept
    // as it is, the 0 of older files too.
    for (WORD style : {WORD(0xFFFF), WORD(0)}) {
        CSystemCoordF back;
        back.m_LengthX = back.m_LengthY = back.m_LengthZ = 1;
        LoadRecord(back, FixtureRecord(style));
        EXPECT_EQ(back.m_LineStyle, static_cast<short>(style));
        EXPECT_EQ(back.m_ID, 7u);
        ExpectNear(back.CSystemCoord::m_Origin, CPoint3d(1, 2, 3));
        ExpectNear(back.CSystemCoord::m_AxisX, CPoint3d(0, 1, 0));
        ExpectNear(back.CSystemCoord::m_AxisY, CPoint3d(-1, 0, 0));
        EXPECT_EQ(back.m_LengthX, 10);
        EXPECT_EQ(back.m_LengthY, 20);
        EXPECT_EQ(back.m_LengthZ, 30);
        EXPECT_EQ(StoreRecord(back), FixtureRecord(style));
    }

    // A copy keeps the system, the lengths and the curve attributes.
    f.SetLineStyle(0xFFC0);
    std::unique_ptr<CFigure> copy(f.Clone(TRUE));
    auto* same = DynamicDowncast<CSystemCoordF>(copy.get());
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(StoreRecord(*same), StoreRecord(f));
}

// The polyline is the X end, the origin and the Y end in the system's own
// coordinates, whatever the tolerance.
TEST(SystemFigureCurve, ApproximationRunsFromTheXEndThroughTheOriginToTheYEnd)
{
    CSystemCoordF f;
    MakeFixtureFigure(f);
    for (double tolerance : {0.0, 0.01, 100.0}) {
        std::unique_ptr<CLine> line(f.Approximate(tolerance));
        ASSERT_NE(line, nullptr);
        ASSERT_EQ(line->np(), 3);
        ExpectNear(*line->GetPoint(0), CPoint3d(10, 0, 0));
        ExpectNear(*line->GetPoint(1), CPoint3d(0, 0, 0));
        ExpectNear(*line->GetPoint(2), CPoint3d(0, 20, 0));
    }
}

// Crossings with another curve: that curve crosses the system's polyline.
TEST(SystemFigureCurve, CrossingWithAPolyline)
{
    CSystemCoordF f;  // axes 100 long
    struct Case {
        CPoint3d a, b;
        int count;
        CPoint3d at;
    };
    const Case cases[] = {
        {{50, -10, 0}, {50, 10, 0}, 1, {50, 0, 0}},    // across the X axis
        {{-10, 30, 0}, {10, 30, 0}, 1, {0, 30, 0}},    // across the Y axis
        {{150, -10, 0}, {150, 10, 0}, 0, {}},          // beyond the X end
        {{-10, -10, 0}, {-20, -20, 0}, 0, {}},         // nowhere near
    };
    for (const Case& c : cases) {
        CLineFig other = MakePolyline({c.a, c.b});
        CPoint3d* points = nullptr;
        const int n = f.Crossing(&other, points);
        EXPECT_EQ(n, c.count) << c.a.x << " " << c.a.y;
        if (n == 1 && points) ExpectNear(points[0], c.at, 1e-6);
        std::free(points);
    }
    CPoint3d* none = nullptr;
    EXPECT_EQ(f.Crossing(nullptr, none), 0);
}

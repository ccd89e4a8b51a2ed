// Wires, tubes, rolled profiles, sheets and claddings, frames, solids between
// two sections, boxes along a polyline and helical steps: their volumes
// against the formulas, their refusals, their steps replayed after a
// parameter change with the same face ids, and their records stored and
// loaded with the document.
#include "../document/doc_fixture.h"

#include "architecture/smartline.h"
#include "curves/figures/cubspline.h"
#include "curves/figures/linefig.h"
#include "curves/pointlist/line.h"
#include "document/paramfunc.h"
#include "history/parametr.h"
#include "solids/paramdata.h"
#include "sketch/dimens.h"
#include "solids/solid.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

CParametr Param(const char* name, double value) { return CParametr(0, name, value, FormatString("%g", value)); }

std::vector<DWORD> FaceIds(const CSolid& s)
{
    std::vector<DWORD> ids;
    for (int i = 0; i < s.GetSurfaceCount(); ++i) ids.push_back(s.GetSurface(i)->ID);
    return ids;
}

CLineFig* Polyline(std::vector<CPoint3d> points) { return new CLineFig(points.data(), static_cast<int>(points.size())); }

std::vector<CPoint3d> Square(double side, double z)
{
    return {{0, 0, z}, {side, 0, z}, {side, side, z}, {0, side, z}, {0, 0, z}};
}

// Every face of a closed body faces out of it: a point just outside the
// first cell of each face is outside.
void ExpectOutward(CSolid& s)
{
    for (int i = 0; i < s.GetSurfaceCount(); ++i) EXPECT_EQ(s.IsFaceInside(s.GetSurface(i), 1), 0) << "face " << i;
}

// A document the cladding's thickness is evaluated in, active for the test.
class WireDoc : public doctest::ActiveDocTest {};

}  // namespace

TEST(Wire, StraightWireIsACylinderOfTheDiameter)
{
    MessageCapture sink;
    CLineFig guide(CPoint3d(0, 0, 0), CPoint3d(200, 0, 0));
    CParametr d = Param("d", 10);
    CSolid s;
    ASSERT_EQ(s.CreateWire(&guide, &d, 0), 0);
    // Two end discs and one tube along the single straight piece.
    ASSERT_EQ(s.GetSurfaceCount(), 3);
    const double exact = kPi * 10 * 10 / 4 * 200;
    EXPECT_NEAR(s.GetVolume(0.02), exact, exact * 0.02);
    ExpectOutward(s);
    EXPECT_EQ(s.IsPointInside(CPoint3d(100, 0, 0)), 1);
    EXPECT_EQ(s.IsPointInside(CPoint3d(100, 6, 0)), 0);
    // One diameter dimension across the start disc; the guide kept as contour.
    ASSERT_EQ(s.GetDimCount(), 1);
    EXPECT_NEAR(s.GetDim(0)->m_P1.DistanceTo(s.GetDim(0)->m_P2), 10, 1e-9);
    EXPECT_EQ(s.GetContourCount(), 1);
    ASSERT_EQ(s.GetNumFunctions(), 1);
    EXPECT_EQ(DynamicDowncast<CParamFunction>(s.GetFunction(0))->m_Code, static_cast<DWORD>(kStepWire));
    EXPECT_TRUE(sink.texts.empty());
}

TEST(Wire, AlongACubicSplineTheTubeFollowsTheCurve)
{
    MessageCapture sink;
    const CPoint3d pts[4] = {{0, 0, 0}, {100, 80, 0}, {200, 0, 0}, {300, 80, 0}};
    CCubSpline guide(pts, 4);
    CParametr d = Param("d", 6);
    CSolid s;
    ASSERT_EQ(s.CreateWire(&guide, &d, 0), 0);
    // The curve as one spline: one tube and the two end discs.
    ASSERT_EQ(s.GetSurfaceCount(), 3);
    // The curve as drawn: its fine polyline.
    std::unique_ptr<CLine> drawn(guide.Approximate(0.01));
    ASSERT_NE(drawn, nullptr);
    const double exact = kPi * 3 * 3 * drawn->GetLength();
    // The volume is measured on the tessellated bent tube, which runs a
    // few per cent under the formula.
    EXPECT_NEAR(s.GetVolume(0.02), exact, exact * 0.06);
    // The ends lie at the curve's ends.
    CBoundBox box;
    s.GetBoundBox(box);
    EXPECT_NEAR(box.ZMin, -3, 0.1);
    EXPECT_NEAR(box.ZMax, 3, 0.1);
    EXPECT_LT(box.XMin, 0.5);
    EXPECT_GT(box.XMax, 299.5);
    EXPECT_TRUE(sink.texts.empty());
}

TEST(Wire, BentGuideGetsATubePerPieceAndRefusalsSayWhy)
{
    MessageCapture sink;
    std::unique_ptr<CLineFig> guide(Polyline({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}}));
    CParametr d = Param("d", 4);
    CSolid s;
    ASSERT_EQ(s.CreateWire(guide.get(), &d, 0), 0);
    EXPECT_EQ(s.GetSurfaceCount(), 4);
    // Each tube runs along its own piece, the two meeting at the corner.
    CBoundBox box;
    s.GetBoundBox(box);
    EXPECT_NEAR(box.XMin, 0, 0.05);
    EXPECT_NEAR(box.XMax, 102, 0.05);
    EXPECT_NEAR(box.YMin, -2, 0.05);
    EXPECT_NEAR(box.YMax, 100, 1e-6);
    EXPECT_NEAR(box.ZMax, 2, 0.05);

    CSolid none;
    CParametr zero = Param("z", 0);
    EXPECT_EQ(none.CreateWire(guide.get(), nullptr, 0), 1);
    EXPECT_EQ(none.CreateWire(nullptr, &d, 0), 1);
    EXPECT_EQ(none.CreateWire(guide.get(), &zero, 0), 1);
    EXPECT_TRUE(sink.Saw("Parameter Diameter==NULL"));
    EXPECT_TRUE(sink.Saw("guide==NULL"));
    EXPECT_TRUE(sink.Saw("rad<=0"));
    EXPECT_EQ(none.GetSurfaceCount(), 0);
    EXPECT_EQ(none.GetNumFunctions(), 0);
}

TEST(Tube, VolumeIsTheRingTimesTheLengthWithTheDiameterShownOnce)
{
    MessageCapture sink;
    CParametr d = Param("d", 40), t = Param("t", 5), len = Param("len", 120);
    CPoint3d base(10, 20, 30), dir(0, 1, 0);
    CSolid s;
    ASSERT_EQ(s.CreateTube(&base, &dir, &d, &t, &len, 0), 0);
    ASSERT_EQ(s.GetSurfaceCount(), 4);
    const double exact = kPi * (20.0 * 20.0 - 15.0 * 15.0) * 120;
    EXPECT_NEAR(s.GetVolume(0.02), exact, exact * 0.01);
    ExpectOutward(s);
    EXPECT_EQ(s.IsPointInside(CPoint3d(10 + 17.5, 80, 30)), 1);
    EXPECT_EQ(s.IsPointInside(CPoint3d(10, 80, 30)), 0);
    // Length, diameter, wall: the diameter once.
    ASSERT_EQ(s.GetDimCount(), 3);
    int diameters = 0;
    for (int i = 0; i < s.GetDimCount(); ++i)
        if (std::fabs(s.GetDim(i)->m_P1.DistanceTo(s.GetDim(i)->m_P2) - 40) < 1e-9) ++diameters;
    EXPECT_EQ(diameters, 1);
    EXPECT_EQ(s.GetNumFunctions(), 0);

    // A wall as thick as the radius leaves no tube.
    CParametr thick = Param("t", 20);
    CSolid none;
    EXPECT_EQ(none.CreateTube(&base, &dir, &d, &thick, &len, 0), 1);
    EXPECT_EQ(none.GetSurfaceCount(), 0);
    EXPECT_EQ(none.CreateTube(&base, &dir, nullptr, &t, &len, 0), 1);
    EXPECT_TRUE(sink.Saw("Parameter Diam==NULL"));
}

TEST(Profile, EachKindHasItsSectionAreaAlongTheLength)
{
    MessageCapture sink;
    struct Case {
        int kind;
        double area;
        int dims;
    };
    const Case cases[] = {
        {0, 20 * 2 + 18 * 2, 4},                        // angle
        {1, 20 * 20 - 16 * 16, 4},                      // square tube
        {2, 20 * 2 + 2 * 18 * 2, 4},                    // channel
        {3, kPi * (10.0 * 10.0 - 8.0 * 8.0), 3},        // round tube: length, diameter, wall
    };
    for (const Case& c : cases) {
        CParametr a = Param("a", 20), b = Param("b", 20), t = Param("t", 2), len = Param("len", 100);
        CSolid s;
        ASSERT_EQ(s.CreateProfile(c.kind, &a, &b, &t, &len, 0), 0) << c.kind;
        EXPECT_NEAR(s.GetVolume(0.02), c.area * 100, c.area * 100 * 0.01) << c.kind;
        ExpectOutward(s);
        EXPECT_EQ(s.GetDimCount(), c.dims) << c.kind;
        ASSERT_EQ(s.GetNumFunctions(), 1);
        auto* step = DynamicDowncast<CParamFunction>(s.GetFunction(0));
        auto* record = dynamic_cast<CParamDataProfile*>(step->GetParamData());
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->m_ProfileKind, static_cast<DWORD>(c.kind));
    }
    // A kind past the list is refused without a message.
    CParametr a = Param("a", 20), t = Param("t", 2), len = Param("len", 100);
    CSolid s;
    EXPECT_EQ(s.CreateProfile(4, &a, &a, &t, &len, 0), 1);
    EXPECT_TRUE(sink.texts.empty());
    EXPECT_EQ(s.CreateProfile(0, &a, &a, nullptr, &len, 0), 1);
    EXPECT_TRUE(sink.Saw("Parameter t==NULL"));
}

TEST_F(WireDoc, SheetSidesAndItsThicknessAndDepth)
{
    CLineFig gener(CPoint3d(0, 0, 0), CPoint3d(100, 0, 0));
    struct Case {
        int side;
        double yMin, yMax;
    };
    // The straight generator along +X extruded up +Z has its natural
    // normal along -Y: side 0 grows there, side 1 the other way, side 2
    // lies centred on the line.
    const Case cases[] = {{0, -3, 0}, {1, 0, 3}, {2, -1.5, 1.5}};
    for (const Case& c : cases) {
        CParametr thick = Param("th", 3), depth = Param("dp", 50);
        CSolid s;
        ASSERT_EQ(s.CreateSheet(&gener, &thick, &depth, c.side, 0), 0) << c.side;
        ASSERT_EQ(s.GetSurfaceCount(), 6);
        EXPECT_NEAR(s.GetVolume(0.02), 100 * 50 * 3, 1.0) << c.side;
        ExpectOutward(s);
        CBoundBox box;
        s.GetBoundBox(box);
        EXPECT_NEAR(box.YMin, c.yMin, 1e-6) << c.side;
        EXPECT_NEAR(box.YMax, c.yMax, 1e-6) << c.side;
        EXPECT_NEAR(box.ZMax, 50, 1e-6);
        // Thickness and depth dimensions.
        ASSERT_EQ(s.GetDimCount(), 2);
        EXPECT_NEAR(s.GetDim(0)->m_P1.DistanceTo(s.GetDim(0)->m_P2), 3, 1e-6);
        EXPECT_NEAR(s.GetDim(1)->m_P1.DistanceTo(s.GetDim(1)->m_P2), 50, 1e-6);
        EXPECT_EQ(s.GetNumFunctions(), 1);
    }
    CParametr thick = Param("th", 0), depth = Param("dp", 50);
    CSolid s;
    EXPECT_EQ(s.CreateSheet(&gener, &thick, &depth, 0, 0), 1);
    EXPECT_TRUE(sink.Saw("thick<=0"));
    EXPECT_EQ(s.GetNumFunctions(), 0);
}

TEST_F(WireDoc, CladdingOfAFlippedFaceLiesOnItsOtherSide)
{
    for (int flipped = 0; flipped < 2; ++flipped) {
        CSurface face;
        const CPoint3d a(0, 0, 0), b(100, 0, 0), up(0, 1, 0);
        ASSERT_EQ(face.Create(2, 2), 0);
        face.GetNodeAt(0, 0)->SetPoint(a);
        face.GetNodeAt(1, 0)->SetPoint(b);
        face.GetNodeAt(0, 1)->SetPoint(a + up * 40);
        face.GetNodeAt(1, 1)->SetPoint(b + up * 40);
        ASSERT_EQ(face.Rebuild(1), 0);
        if (flipped) face.FlipNormals();
        CSolid s;
        ASSERT_EQ(s.CreateCladding(&face, "2*3", 0), 0);
        EXPECT_EQ(s.GetSurfaceCount(), 6);
        EXPECT_NEAR(s.GetVolume(0.02), 100 * 40 * 6, 1.0) << flipped;
        ExpectOutward(s);
        CBoundBox box;
        s.GetBoundBox(box);
        // The strip's natural normal is (b - a) x up = +Z.
        EXPECT_NEAR(flipped ? box.ZMin : box.ZMax, flipped ? -6 : 6, 1e-6);
        EXPECT_EQ(s.GetNumFunctions(), 0);
    }
}

TEST(Frame, FiftyByTwentyProfileAtFourHundredByFiveHundred)
{
    MessageCapture sink;
    CSmartLine profile(50, 20);
    CParametr W = Param("W", 400), H = Param("H", 500);
    CSolid s;
    ASSERT_EQ(s.CreateFrame(&profile, &W, &H, 0), 0);
    // Four members of four faces each.
    EXPECT_EQ(s.GetSurfaceCount(), 16);
    // Outer rectangle less the opening, times the depth.
    const double exact = (400.0 * 500.0 - 300.0 * 400.0) * 20.0;
    EXPECT_NEAR(s.GetVolume(0.02), exact, exact * 1e-6);
    ExpectOutward(s);
    CBoundBox box;
    s.GetBoundBox(box);
    EXPECT_NEAR(box.XMin, 0, 1e-6);
    EXPECT_NEAR(box.XMax, 400, 1e-6);
    EXPECT_NEAR(box.YMax, 500, 1e-6);
    EXPECT_NEAR(box.ZMin, 0, 1e-6);
    EXPECT_NEAR(box.ZMax, 20, 1e-6);
    EXPECT_EQ(s.IsPointInside(CPoint3d(25, 250, 10)), 1);
    EXPECT_EQ(s.IsPointInside(CPoint3d(200, 250, 10)), 0);
    ASSERT_EQ(s.GetDimCount(), 2);
    ASSERT_EQ(s.GetNumFunctions(), 1);
    EXPECT_EQ(DynamicDowncast<CParamFunction>(s.GetFunction(0))->m_Code, static_cast<DWORD>(kStepFrame));

    // The height is looked at before the width.
    CParametr zero = Param("z", 0);
    CSolid none;
    EXPECT_EQ(none.CreateFrame(&profile, &zero, &zero, 0), 1);
    EXPECT_TRUE(sink.Saw("height<=0)"));
    EXPECT_FALSE(sink.Saw("width<=0"));
    EXPECT_EQ(none.CreateFrame(nullptr, &W, &H, 0), 1);
    EXPECT_TRUE(sink.Saw("gener==NULL\nCSolid::CreateFrame"));
}

TEST(Frame, DoorFrameStandsOnItsFeetWithoutAStep)
{
    MessageCapture sink;
    CSmartLine profile(50, 20);
    CParametr W = Param("W", 400), H = Param("H", 500);
    CSolid s;
    ASSERT_EQ(s.CreateDoorFrame(&profile, &W, &H, 0), 0);
    // Two legs and the head (4 faces each) and the two feet.
    EXPECT_EQ(s.GetSurfaceCount(), 14);
    const double exact = (400.0 * 500.0 - 300.0 * 450.0) * 20.0;
    EXPECT_NEAR(s.GetVolume(0.02), exact, exact * 1e-3);
    ExpectOutward(s);
    EXPECT_EQ(s.GetNumFunctions(), 0);
    EXPECT_EQ(s.GetDimCount(), 0);

    // An open profile (an angle of two strokes) gets no feet: two faces per
    // leg and two for the head.
    const CPoint3d angle[3] = {{0, 20, 0}, {0, 0, 0}, {50, 0, 0}};
    CSmartLine open(angle, 3);
    CSolid door;
    ASSERT_EQ(door.CreateDoorFrame(&open, &W, &H, 0), 0);
    EXPECT_EQ(door.GetSurfaceCount(), 6);
}

TEST(TwoSections, EqualSquaresMakeAPrismAndUnequalCountsAreRefused)
{
    MessageCapture sink;
    std::unique_ptr<CLineFig> low(Polyline(Square(100, 0))), high(Polyline(Square(100, 50)));
    CSolid s;
    ASSERT_EQ(s.CreateByTwoSections(low.get(), high.get(), 0), 0);
    EXPECT_EQ(s.GetSurfaceCount(), 6);
    EXPECT_NEAR(s.GetVolume(0.02), 100.0 * 100.0 * 50.0, 1.0);
    ExpectOutward(s);
    ASSERT_EQ(s.GetNumFunctions(), 1);
    auto* step = DynamicDowncast<CParamFunction>(s.GetFunction(0));
    EXPECT_EQ(step->m_Code, static_cast<DWORD>(kStepTwoSections));
    EXPECT_EQ(step->GetParamData()->GetNumSources(), 2);

    // Square onto a smaller one: a frustum.
    std::unique_ptr<CLineFig> small(Polyline({{25, 25, 50}, {75, 25, 50}, {75, 75, 50}, {25, 75, 50}, {25, 25, 50}}));
    CSolid frustum;
    ASSERT_EQ(frustum.CreateByTwoSections(low.get(), small.get(), 0), 0);
    const double exactFrustum = 50.0 / 3.0 * (100.0 * 100.0 + 50.0 * 50.0 + 100.0 * 50.0);
    EXPECT_NEAR(frustum.GetVolume(0.02), exactFrustum, 1.0);

    std::unique_ptr<CLineFig> five(Polyline({{0, 0, 50}, {50, 0, 50}, {100, 0, 50}, {100, 100, 50}, {0, 100, 50}, {0, 0, 50}}));
    CSolid none;
    EXPECT_EQ(none.CreateByTwoSections(low.get(), five.get(), 0), 1);
    EXPECT_TRUE(sink.Saw("У Образующих эскизов разная топология"));
    EXPECT_EQ(none.CreateByTwoSections(nullptr, five.get(), 0), 1);
    EXPECT_TRUE(sink.Saw("gener==NULL"));

    // Open sections of equal counts give a loft without caps.
    std::unique_ptr<CLineFig> a(Polyline({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}})),
        b(Polyline({{0, 0, 50}, {100, 0, 50}, {100, 100, 50}}));
    CSolid open;
    ASSERT_EQ(open.CreateByTwoSections(a.get(), b.get(), 0), 0);
    EXPECT_EQ(open.GetSurfaceCount(), 2);
}

TEST(Boxes, BoxAlongAPolylineAndItsRefusals)
{
    MessageCapture sink;
    CLine line;
    line.AddPoint(CPoint3d(10, 0, 0));
    line.AddPoint(CPoint3d(10, 30, 0));
    line.AddPoint(CPoint3d(10, 30, 40));
    CSolid s;
    ASSERT_EQ(s.CreateBoxAlongLine(&line, 10, 20), 0);
    ASSERT_EQ(s.GetSurfaceCount(), 6);
    // As long as the polyline (30 + 40).
    EXPECT_NEAR(s.GetVolume(0.02), 10.0 * 20.0 * 70.0, 1e-3);
    ExpectOutward(s);
    // No step: the faces carry the next operation's number, which stays free.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s.GetSurface(i)->ID >> 16, 1u);
    EXPECT_EQ(s.GetNumFunctions(), 0);
    // The line from the first point to the last is an edge of the box: its
    // middle, moved into the box, is inside; moved the other way along the
    // line, beyond the first point, it is not.
    CBoundBox box;
    s.GetBoundBox(box);
    const CPoint3d centre((box.XMin + box.XMax) / 2, (box.YMin + box.YMax) / 2, (box.ZMin + box.ZMax) / 2);
    EXPECT_EQ(s.IsPointInside(centre), 1);
    EXPECT_EQ(s.IsPointInside(centre - CPoint3d(0, 0.6, 0.8) * 70.0), 0);
    CSolid none;
    EXPECT_EQ(none.CreateBoxAlongLine(nullptr, 10, 20), 1);
    EXPECT_EQ(none.CreateBoxAlongLine(&line, 0, 20), 1);
    EXPECT_EQ(none.CreateBoxAlongLine(&line, 10, -1), 1);
    EXPECT_TRUE(sink.Saw("line2p==NULL"));
    EXPECT_TRUE(sink.Saw("dx<=0"));
    EXPECT_TRUE(sink.Saw("dy<=0"));
}

TEST(Boxes, BoxRunsFromTheFirstPointTowardsTheLast)
{
    MessageCapture sink;
    // The box is as long as the polyline and lies along the straight line
    // from its first point to its last, starting at the first point.
    const struct {
        const char* what;
        std::vector<CPoint3d> points;
        double length;
    } cases[] = {
        {"along +X", {{0, 0, 0}, {100, 0, 0}}, 100},
        {"along -X", {{50, 5, 5}, {-50, 5, 5}}, 100},
        {"along +Z", {{0, 0, 0}, {0, 0, 80}}, 80},
        {"along -Z", {{1, 2, 3}, {1, 2, -77}}, 80},
        {"oblique", {{10, 20, 30}, {40, 60, 30}}, 50},
        {"bent, first to last", {{10, 0, 0}, {10, 30, 0}, {10, 30, 40}}, 70},
    };
    const double width = 10, height = 20;
    for (const auto& c : cases) {
        CLine line;
        for (const CPoint3d& p : c.points) line.AddPoint(p);
        CSolid s;
        ASSERT_EQ(s.CreateBoxAlongLine(&line, width, height), 0) << c.what;
        const CPoint3d first = c.points.front();
        CPoint3d dir;
        dir.SetUnitDirectionLen(first, c.points.back());
        double lo = 1e300, hi = -1e300, across = 0;
        for (int i = 0; i < s.GetSurfaceCount(); ++i) {
            const CSurface* f = s.GetSurface(i);
            for (int a = 0; a < f->m_np; ++a)
                for (int b = 0; b < f->m_nl; ++b) {
                    const CPoint3d p = f->GetNodeAt(a, b)->Point();
                    const double along = (p - first).Dot(dir);
                    lo = std::min(lo, along);
                    hi = std::max(hi, along);
                    across = std::max(across, (p - first - dir * along).Length());
                }
        }
        EXPECT_NEAR(lo, 0.0, 1e-9) << c.what;
        EXPECT_NEAR(hi, c.length, 1e-9) << c.what;
        EXPECT_NEAR(across, std::hypot(width, height), 1e-9) << c.what;
        EXPECT_NEAR(s.GetVolume(0.02), width * height * c.length, 1e-6 * width * height * c.length) << c.what;
        ExpectOutward(s);
    }
}

TEST_F(WireDoc, CladdingBoxIsFiftyThick)
{
    CSolid s;
    ASSERT_EQ(s.CreateCladdingBox(CPoint3d(0, 0, 0), CPoint3d(1050, 0, 0), CPoint3d(0, 0, 550)), 0);
    EXPECT_EQ(s.GetSurfaceCount(), 6);
    // The face runs between the two sides, each started 50 from the corner:
    // the triangle to the far ends less the one cut off at the corner.
    const double area = 1050.0 * 550.0 / 2.0 - 50.0 * 50.0 / 2.0;
    EXPECT_NEAR(s.GetVolume(0.02), area * 50.0, 10.0);
    ExpectOutward(s);
}

TEST(Steps, HelicalSweepOfASectionAndNoTurnsFails)
{
    MessageCapture sink;
    // A 100 x 20 step at radius 100..200 turned by 10 degrees nine times:
    // without a rise a quarter of a ring, whose volume is the section times
    // the path of its centre.
    std::unique_ptr<CLineFig> section(
        Polyline({{100, 0, 0}, {200, 0, 0}, {200, 0, 20}, {100, 0, 20}, {100, 0, 0}}));
    const double step = kPi / 18.0;
    CSolid flat;
    ASSERT_EQ(flat.CreateSteps(section.get(), 9, step, 0.0, 0), 0);
    // Four side faces and two caps.
    EXPECT_EQ(flat.GetSurfaceCount(), 6);
    const double exact = 100.0 * 20.0 * 150.0 * 9 * step;
    EXPECT_NEAR(flat.GetVolume(0.02), exact, exact * 0.01);
    ExpectOutward(flat);
    EXPECT_EQ(flat.GetNumFunctions(), 0);
    // With a rise every turn climbs: the last cap stands n rises up.
    CSolid climbing;
    ASSERT_EQ(climbing.CreateSteps(section.get(), 9, step, 15.0, 0), 0);
    CBoundBox box;
    climbing.GetBoundBox(box);
    EXPECT_NEAR(box.ZMax, 9 * 15.0 + 20.0, 1e-6);
    EXPECT_NEAR(box.ZMin, 0.0, 1e-6);
    EXPECT_GT(climbing.GetVolume(0.02), 0.0);

    CSolid none;
    EXPECT_EQ(none.CreateSteps(section.get(), 0, step, 20.0, 0), 1);
    EXPECT_EQ(none.CreateSteps(nullptr, 3, step, 20.0, 0), 1);
    EXPECT_TRUE(sink.Saw("Gener==NULL"));
}

// Each operation recorded in a document, a parameter changed, the history
// replayed: the faces come back under the same ids and the volume follows.
TEST_F(WireDoc, StepsReplayAfterAParameterChangeWithTheSameFaceIds)
{
    struct Row {
        const char* name;
        std::function<CSolid*(CVexoDoc&)> build;
        const char* param;  // the parameter to change
        const char* value;
        double volumeAfter;
    };
    auto addCurve = [](CVexoDoc& d, CFigure* f) {
        EXPECT_EQ(d.AddFigure(f), 0);
        return f;
    };
    const Row rows[] = {
        {"wire",
         [&](CVexoDoc& d) {
             auto* guide = static_cast<CContour*>(addCurve(d, new CLineFig(CPoint3d(0, 0, 0), CPoint3d(200, 0, 0))));
             auto* s = new CSolid;
             EXPECT_EQ(s->CreateWire(guide, d.AddParam("wd", "10", nullptr, 0), 0), 0);
             return s;
         },
         "wd", "20", kPi * 100 * 200},
        {"sheet",
         [&](CVexoDoc& d) {
             auto* gener = static_cast<CContour*>(addCurve(d, new CLineFig(CPoint3d(0, 0, 0), CPoint3d(100, 0, 0))));
             auto* s = new CSolid;
             EXPECT_EQ(s->CreateSheet(gener, d.AddParam("st", "3", nullptr, 0), d.AddParam("sd", "50", nullptr, 0), 0, 0),
                       0);
             return s;
         },
         "sd", "80", 100 * 80 * 3},
        {"profile",
         [&](CVexoDoc& d) {
             auto* s = new CSolid;
             EXPECT_EQ(s->CreateProfile(1, d.AddParam("pa", "20", nullptr, 0), d.AddParam("pb", "20", nullptr, 0),
                                        d.AddParam("pt", "2", nullptr, 0), d.AddParam("pl", "100", nullptr, 0), 0),
                       0);
             return s;
         },
         "pl", "300", 144 * 300},
        {"frame",
         [&](CVexoDoc& d) {
             auto* profile = static_cast<CContour*>(addCurve(d, new CSmartLine(50, 20)));
             auto* s = new CSolid;
             EXPECT_EQ(s->CreateFrame(profile, d.AddParam("W", "400", nullptr, 0), d.AddParam("H", "500", nullptr, 0),
                                      0),
                       0);
             return s;
         },
         "W", "600", (600.0 * 500.0 - 500.0 * 400.0) * 20.0},
        {"two sections",
         [&](CVexoDoc& d) {
             auto* low = static_cast<CContour*>(addCurve(d, Polyline(Square(100, 0))));
             auto* high = static_cast<CContour*>(addCurve(d, Polyline(Square(100, 50))));
             auto* s = new CSolid;
             EXPECT_EQ(s->CreateByTwoSections(low, high, 0), 0);
             // No parameter: the replay alone must give the same faces.
             d.AddParam("none", "1", nullptr, 0);
             return s;
         },
         "none", "2", 100.0 * 100.0 * 50.0},
    };
    std::vector<DWORD> ids;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CSolid* s = row.build(doc);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(doc.AddFigure(s), 0);
        ids.push_back(s->m_ID);
        ASSERT_EQ(s->GetNumFunctions(), 1);
        const std::vector<DWORD> before = FaceIds(*s);
        CParametr* p = doc.GetParamTable(CPartID())->FindParam(row.param);
        ASSERT_NE(p, nullptr);
        p->SetExpression(row.value, doc.GetParamOwner(p));
        p->m_Changed = 1;
        EXPECT_EQ(s->Rebuild(1), 0);
        EXPECT_EQ(FaceIds(*s), before);
        EXPECT_NEAR(s->GetVolume(0.02), row.volumeAfter, row.volumeAfter * 0.02);
        ExpectOutward(*s);
    }

    // Saved and loaded, the records come back and replay the same way.
    const std::string path = PathOf("wires.wrk"), again = PathOf("wires_again.wrk");
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    CVexoDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(path.c_str()));
    MakeActive(&loaded);
    ASSERT_TRUE(loaded.OnSaveDocument(again.c_str()));
    EXPECT_TRUE(doctest::ReadFile(path) == doctest::ReadFile(again));
    int solids = 0;
    for (DWORD id : ids) {
        auto* s = dynamic_cast<CSolid*>(loaded.GetFigure(CPartID(), id));
        ASSERT_NE(s, nullptr);
        ++solids;
        ASSERT_EQ(s->GetNumFunctions(), 1);
        const std::vector<DWORD> before = FaceIds(*s);
        const double volume = s->GetVolume(0.02);
        EXPECT_EQ(s->Rebuild(1), 0);
        EXPECT_EQ(FaceIds(*s), before);
        EXPECT_NEAR(s->GetVolume(0.02), volume, volume * 1e-6);
    }
    EXPECT_EQ(solids, 5);
}

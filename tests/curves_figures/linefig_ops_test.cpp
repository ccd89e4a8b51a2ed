// Polyline operations: plan crossings with segments, extension to a
// boundary, splitting and cutting at crossings, joining, chamfers,
// straightening at a fillet, the offset's corner shapes and the spline
// conversions while the spline segments are not there.
#include "figure_test_util.h"

#include "curves/figures/linerect.h"
#include "curves/pointlist/lineenv.h"
#include "geometry/line2p.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace figtest;

namespace {

void ExpectPoints(const CLine& l, std::initializer_list<CPoint3d> expected, double tol = 1e-9)
{
    ASSERT_EQ(l.np(), static_cast<int>(expected.size())) << "point count";
    int i = 0;
    for (const CPoint3d& p : expected) ExpectNear(*l.GetPoint(i++), p, tol);
}

CLineFig Vertical(double x, double y0 = -5, double y1 = 5) { return MakePolyline({{x, y0, 0}, {x, y1, 0}}); }

int CrossXY(CLineFig& f, const CPoint3d& a, const CPoint3d& b, std::vector<CPoint3d>& out)
{
    CPoint3d* pts = nullptr;
    const int k = f.CrossPointsXY(LINE_2P(a, b), &pts);
    out.assign(pts, pts + k);
    std::free(pts);
    return k;
}

}  // namespace

TEST(PolylineOps, PlanSegmentCrossingsCountEachPointOnce)
{
    Messages messages;
    CLineFig f = MakePolyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    std::vector<CPoint3d> hits;
    struct Case {
        CPoint3d a, b;
        std::vector<CPoint3d> expected;
    } cases[] = {
        // Through the inner vertex: once, not once per segment.
        {{5, -5, 0}, {15, 5, 0}, {{10, 0, 0}}},
        // Crossing both segments.
        {{5, -1, 0}, {15, 9, 0}, {{6, 0, 0}, {10, 4, 0}}},
        // Lying along the first segment: only its end.
        {{-5, 0, 0}, {20, 0, 0}, {{10, 0, 0}}},
        // Short of the polyline.
        {{5, -5, 0}, {5, -1, 0}, {}},
        // The segment's end touching the polyline counts (with play).
        {{5, -5, 0}, {5, 0, 0}, {{5, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "segment " << c.a.x << "," << c.a.y << " - " << c.b.x << "," << c.b.y);
        ASSERT_EQ(CrossXY(f, c.a, c.b, hits), static_cast<int>(c.expected.size()));
        for (size_t i = 0; i < hits.size(); ++i) ExpectNear(hits[i], c.expected[i], 1e-9);
    }
    // A degenerate segment crosses nothing; a polyline of one vertex says so.
    EXPECT_EQ(CrossXY(f, {1, 1, 0}, {1, 1, 0}, hits), 0);
    CLineFig one = MakePolyline({{0, 0, 0}});
    EXPECT_EQ(CrossXY(one, {1, 1, 0}, {2, 2, 0}, hits), 0);
    EXPECT_TRUE(messages.Saw("Вырожденная прямая."));
}

TEST(PolylineOps, EndsExtendOrTrimToTheChosenBoundaryCrossing)
{
    Messages messages;
    CLineFig line = MakePolyline({{0, 0, 0}, {10, 0, 0}});
    CLineFig far = Vertical(15);
    CLineFig near = Vertical(5);
    EXPECT_EQ(line.ExtendEndToBoundary(&far, CPoint3d(14, 0, 0)), 0);
    ExpectPoints(line, {{0, 0, 0}, {15, 0, 0}});
    // Inwards: the end is cut back to the boundary.
    EXPECT_EQ(line.ExtendEndToBoundary(&near, CPoint3d(6, 0, 0)), 0);
    ExpectPoints(line, {{0, 0, 0}, {5, 0, 0}});
    CLineFig left = Vertical(-3);
    EXPECT_EQ(line.ExtendToBoundary(CPoint3d(0, 0, 0), CPoint3d(-3, 0, 0), &left), 0);
    ExpectPoints(line, {{-3, 0, 0}, {5, 0, 0}});
    // A boundary the extension never meets: message, nothing changes.
    CLineFig aside = MakePolyline({{0, 5, 0}, {10, 5, 0}});
    EXPECT_EQ(line.ExtendEndToBoundary(&aside, CPoint3d()), 1);
    EXPECT_TRUE(messages.Saw("Нет пересечения с граничной линией!"));
    ExpectPoints(line, {{-3, 0, 0}, {5, 0, 0}});
}

TEST(PolylineOps, SplitAtCrossingsKeepsTheFirstPieceAndReturnsTheRestLastFirst)
{
    Messages messages;
    CLineFig line = MakePolyline({{0, 0, 0}, {100, 0, 0}});
    CLineFig at30 = Vertical(30), at70 = Vertical(70), atEnd = Vertical(100), atStart = Vertical(0);
    CContour* cutters[] = {&at30, &atEnd, &at70, &atStart, &line};
    int count = 0;
    CFigure** pieces = line.SplitByContours(cutters, 5, count);
    ASSERT_NE(pieces, nullptr);
    ASSERT_EQ(count, 2);
    ExpectPoints(line, {{0, 0, 0}, {30, 0, 0}});
    ExpectPoints(*static_cast<CLineFig*>(pieces[0]), {{70, 0, 0}, {100, 0, 0}});
    ExpectPoints(*static_cast<CLineFig*>(pieces[1]), {{30, 0, 0}, {70, 0, 0}});
    for (int i = 0; i < count; ++i) delete pieces[i];
    std::free(pieces);

    // Crossings only at the ends cut nothing.
    CLineFig whole = MakePolyline({{0, 0, 0}, {100, 0, 0}});
    CContour* ends[] = {&atEnd, &atStart};
    EXPECT_EQ(whole.SplitByContours(ends, 2, count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(whole.np(), 2);
}

TEST(PolylineOps, SplitAtVertexMovesTheFilletsBeyondIt)
{
    Messages messages;
    CLineFig f = MakePolyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {20, 10, 0}, {20, 20, 0}});
    CSelectPrim v;
    v.Kind = 10;
    v.Index = 1;
    ASSERT_EQ(f.MakeFillet("2", &v), 0);
    v.Index = 3;
    ASSERT_EQ(f.MakeFillet("2", &v), 0);
    std::unique_ptr<CLineFig> tail(f.SplitAtPoint(2));
    ASSERT_TRUE(tail);
    ExpectPoints(f, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    ExpectPoints(*tail, {{10, 10, 0}, {20, 10, 0}, {20, 20, 0}});
    ASSERT_EQ(f.GetFilletCount(), 1);
    EXPECT_EQ(f.m_Fillets[0].m_Point, 1);
    ASSERT_EQ(tail->GetFilletCount(), 1);
    EXPECT_EQ(tail->m_Fillets[0].m_Point, 1);
    EXPECT_EQ(tail->m_Name, f.m_Name);
    // The end vertices cannot split.
    EXPECT_EQ(f.SplitAtPoint(0), nullptr);
    EXPECT_TRUE(messages.Saw("Нельзя разъединить по крайней точке!"));
}

TEST(PolylineOps, CutAtTheCrossingNearestThePoint)
{
    Messages messages;
    CLineFig line = MakePolyline({{0, 0, 0}, {100, 0, 0}});
    CLineFig comb = MakePolyline({{20, -5, 0}, {20, 5, 0}, {60, 5, 0}, {60, -5, 0}});
    std::unique_ptr<CFigure> rest(line.CutAtNearestCrossing(&comb, CPoint3d(55, 0, 0)));
    ASSERT_TRUE(rest);
    ExpectPoints(line, {{0, 0, 0}, {60, 0, 0}});
    ExpectPoints(*static_cast<CLineFig*>(rest.get()), {{60, 0, 0}, {100, 0, 0}});
    CLineFig aside = MakePolyline({{0, 9, 0}, {9, 9, 0}});
    EXPECT_EQ(line.CutAtNearestCrossing(&aside, CPoint3d()), nullptr);
    EXPECT_TRUE(messages.Saw("Нет пересечения"));
}

TEST(PolylineOps, JoiningMatchesEndsAndCarriesFillets)
{
    Messages messages;
    struct Case {
        std::vector<CPoint3d> a, b, joined;
    } cases[] = {
        // B's end meets A's end: B is reversed.
        {{{0, 0, 0}, {10, 0, 0}}, {{20, 0, 0}, {10, 0, 0}}, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}},
        // B's start meets A's end: appended as it is.
        {{{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {20, 0, 0}}, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}},
        // Starts meet: A is reversed.
        {{{0, 0, 0}, {10, 0, 0}}, {{0, 0, 0}, {0, 5, 0}}, {{10, 0, 0}, {0, 0, 0}, {0, 5, 0}}},
        // A's start meets B's end: both reversed.
        {{{0, 0, 0}, {10, 0, 0}}, {{0, 5, 0}, {0, 0, 0}}, {{10, 0, 0}, {0, 0, 0}, {0, 5, 0}}},
    };
    for (const Case& c : cases) {
        CLineFig a(c.a.data(), static_cast<int>(c.a.size()));
        CLineFig b(c.b.data(), static_cast<int>(c.b.size()));
        ASSERT_EQ(a.JoinWith(&b, 0.001), 0);
        ASSERT_EQ(a.np(), static_cast<int>(c.joined.size()));
        for (size_t i = 0; i < c.joined.size(); ++i) ExpectNear(*a.CLinePoints::GetPoint(static_cast<int>(i)), c.joined[i]);
    }
    CLineFig a = MakePolyline({{0, 0, 0}, {10, 0, 0}});
    CLineFig apart = MakePolyline({{30, 0, 0}, {40, 0, 0}});
    EXPECT_EQ(a.Join(&apart, 0.001), 2);
    ExpectPoints(a, {{0, 0, 0}, {10, 0, 0}});
    ExpectPoints(apart, {{30, 0, 0}, {40, 0, 0}});
    EXPECT_EQ(a.Join(&a, 0.001), 1);
    EXPECT_TRUE(messages.Saw("Невозможная геометрия"));

    // B's fillet at its vertex 1 lands at (A's count - 1) + 1.
    CLineFig three = MakePolyline({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    CLineFig bent = MakePolyline({{20, 0, 0}, {30, 0, 0}, {30, 10, 0}});
    CSelectPrim v;
    v.Kind = 10;
    v.Index = 1;
    ASSERT_EQ(bent.MakeFillet("2", &v), 0);
    ASSERT_EQ(three.Join(&bent, 0.001), 0);
    ASSERT_EQ(three.GetFilletCount(), 1);
    EXPECT_EQ(three.m_Fillets[0].m_Point, 3);
    ExpectNear(*three.CLinePoints::GetPoint(3), CPoint3d(30, 0, 0));
}

TEST(PolylineOps, ChamfersCutCornersByTheTypedLength)
{
    Messages messages;
    CLineFig corner = MakePolyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    EXPECT_EQ(corner.MakeChamfer("2", 1), 0);
    ExpectPoints(corner, {{0, 0, 0}, {8, 0, 0}, {10, 2, 0}, {10, 10, 0}});

    // The closing corner of a closed polyline; the polyline stays closed.
    CLineFig square = MakePolyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}});
    EXPECT_EQ(square.MakeChamfer("1", 4), 0);
    ExpectPoints(square, {{0, 1, 0}, {1, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 1, 0}});
    EXPECT_EQ(square.IsClosed(), 1);

    // Refusals change nothing.
    CLineFig open = MakePolyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    EXPECT_EQ(open.MakeChamfer("2", 0), 1);
    EXPECT_TRUE(messages.Saw("Линия не замкнута!"));
    EXPECT_EQ(open.MakeChamfer("0", 1), 1);
    EXPECT_TRUE(messages.Saw("faska==0"));
    EXPECT_EQ(open.MakeChamfer("2", 7), 1);
    EXPECT_TRUE(messages.Saw("Bad number point!!!"));
    ExpectPoints(open, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
}

TEST(PolylineOps, StraighteningKeepsTheDevelopedLength)
{
    Messages messages;
    CLineFig l = MakePolyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    CSelectPrim v;
    v.Kind = 10;
    v.Index = 1;
    ASSERT_EQ(l.MakeFillet("2", &v), 0);
    // Two legs of 8 beside the arc, and a quarter arc of radius 2.
    const double developed = 16 + 3.14159265358979323846;
    EXPECT_NEAR(l.GetLength(), developed, 0.01);
    std::unique_ptr<CLineFig> flat(l.Straighten(0));
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->GetFilletCount(), 0);
    ASSERT_EQ(flat->np(), 3);
    // Every vertex on the X axis, in order, the whole as long as the arc path.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(flat->CLinePoints::GetPoint(i)->y, 0.0, 1e-9);
    EXPECT_NEAR(flat->CLinePoints::GetPoint(2)->x, developed, 1e-6);
    EXPECT_NEAR(flat->CLine::GetLength(), developed, 1e-6);
    // The source keeps its fillet.
    EXPECT_EQ(l.GetFilletCount(), 1);
    EXPECT_EQ(l.Straighten(1), nullptr);
    EXPECT_TRUE(messages.Saw("Bad index of Fillet\nCLineFig::Straighten"));
}

TEST(PolylineOps, OffsetCornerShapes)
{
    Messages messages;
    const LINE_2P in(CPoint3d(0, 1, 0), CPoint3d(10, 1, 0));
    const LINE_2P outTurn(CPoint3d(11, 0, 0), CPoint3d(11, 10, 0));
    const LINE_2P straight(CPoint3d(10, 1, 0), CPoint3d(20, 1, 0));
    CLineFig corner;
    CPoint3d mitre;
    // Straight on: just the outgoing leg.
    ASSERT_EQ(corner.MakeCornerFillet(CPoint3d(10, 0, 0), in, straight, mitre, 1), 0);
    ExpectPoints(corner, {{10, 1, 0}, {20, 1, 0}});
    // A right angle without arcs: the mitre.
    ASSERT_EQ(corner.MakeCornerFillet(CPoint3d(10, 0, 0), in, outTurn, mitre, 0), 0);
    ExpectPoints(corner, {{10, 1, 0}, {11, 1, 0}, {11, 10, 0}});
    ExpectNear(mitre, CPoint3d(11, 1, 0));
    // With arcs: the outgoing leg with a fillet from the incoming end.
    ASSERT_EQ(corner.MakeCornerFillet(CPoint3d(10, 0, 0), in, outTurn, mitre, 1), 0);
    ExpectPoints(corner, {{11, 0, 0}, {11, 10, 0}});
    ASSERT_EQ(corner.GetFilletCount(), 1);
    ExpectNear(corner.m_Fillets[0].m_Start, CPoint3d(10, 1, 0));
    // Moving the start of a mitre corner onto its first segment.
    ASSERT_EQ(corner.MakeCornerFillet(CPoint3d(10, 0, 0), in, outTurn, mitre, 0), 0);
    EXPECT_EQ(corner.SetCornerStart(CPoint3d(10.5, 1, 0)), nullptr);
    ExpectPoints(corner, {{10.5, 1, 0}, {11, 1, 0}, {11, 10, 0}});
    // Off the first segment a three-point corner loses its first vertex.
    EXPECT_EQ(corner.SetCornerStart(CPoint3d(11, 3, 0)), nullptr);
    ExpectPoints(corner, {{11, 3, 0}, {11, 10, 0}});
}

TEST(PolylineOps, CoincidentRecordsCollapse)
{
    double r[][5] = {{0, 0, 0, 1, 0}, {0.0001, 0, 0, 2, 0}, {5, 0, 0, 3, 0}, {5, 0.0002, 0, 4, 0}, {9, 0, 0, 5, 0}};
    ASSERT_EQ(RemoveCoincidentRecords(r, 5), 3);
    EXPECT_EQ(r[0][3], 2);
    EXPECT_EQ(r[1][3], 4);
    EXPECT_EQ(r[2][3], 5);
    EXPECT_EQ(RemoveCoincidentRecords(r, 1), 1);
}

TEST(PolylineOps, FilletsGuardStartPointAndPlaneSection)
{
    Messages messages;
    CLineFig l = MakePolyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    CSelectPrim v;
    v.Kind = 10;
    v.Index = 1;
    ASSERT_EQ(l.MakeFillet("2", &v), 0);
    EXPECT_EQ(l.SetStartPoint(CPoint3d(5, 0, 0)), 1);
    EXPECT_TRUE(messages.Saw("Низзя!\nЕсть скругления."));
    EXPECT_EQ(l.np(), 3);
}

TEST(PolylineOps, SplineConversionsSayTheyAreNotAvailable)
{
    Messages messages;
    SetCurveConversionHooks(CurveConversionHooks());
    CLineFig l = MakePolyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    CPtrArray segments;
    EXPECT_EQ(l.AppendLinkLines(&segments), 1);
    EXPECT_EQ(l.ToSpline(), nullptr);
    EXPECT_EQ(l.ToCubSpline(), nullptr);
    EXPECT_EQ(segments.GetSize(), 0);
    EXPECT_TRUE(messages.Saw("Преобразование в сплайн недоступно."));
    EXPECT_TRUE(messages.Saw("Преобразование в кубический сплайн недоступно."));
    EXPECT_EQ(l.np(), 3);
}

TEST(Rectangle, CornersLayOutFiveFlatVerticesAndTheSize)
{
    CLineRect r(CPoint3d(10, 5, 7), CPoint3d(2, 8, 3));
    ExpectPoints(r, {{2, 5, 0}, {10, 5, 0}, {10, 8, 0}, {2, 8, 0}, {2, 5, 0}});
    EXPECT_EQ(r.m_Width, 8);
    EXPECT_EQ(r.m_Height, 3);
    EXPECT_EQ(r.m_Type, FIG_TYPE_POLYLINE);
    EXPECT_TRUE(r.IsKindOf(RUNTIME_CLASS(CLineFig)));

    // The record keeps the size after the polyline's; a copy stays a rectangle.
    CLineRect loaded;
    LoadRecord(loaded, StoreRecord(r));
    ExpectPoints(loaded, {{2, 5, 0}, {10, 5, 0}, {10, 8, 0}, {2, 8, 0}, {2, 5, 0}});
    EXPECT_EQ(loaded.m_Width, 8);
    EXPECT_EQ(loaded.m_Height, 3);
    // Stored as an object it comes back as a rectangle by its class name.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << static_cast<const CObject*>(&r);
        ar.Close();
    }
    const Bytes bytes = file.Data();
    CMemFile in(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive arIn(&in, CArchive::load);
    std::unique_ptr<CObject> object(arIn.ReadObject(nullptr));
    auto* read = dynamic_cast<CLineRect*>(object.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_Width, 8);
    std::unique_ptr<CFigure> copy(r.Clone(TRUE));
    auto* asRect = dynamic_cast<CLineRect*>(copy.get());
    ASSERT_NE(asRect, nullptr);
    EXPECT_EQ(asRect->m_Height, 3);
}

TEST(FilletSpline, SpanCountFollowsTheChordHeightAndNeverCastsANaN)
{
    const double kHalfPi = 1.5707963267948966;
    struct Case {
        double radius, angle;
        int spans;
    } cases[] = {
        {100, kHalfPi, 7},   // acos(0.98) = 0.2003: 7.84 spans
        {10, kHalfPi, 2},    // acos(0.8) = 0.6435: 2.44
        {0.5, kHalfPi, 2},   // below 1: no chord of height 2 fits
        {0.0, kHalfPi, 2},
        {1e9, kHalfPi, 1023},
        {100, std::nan(""), 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFillet::CubSplineSpanCount(c.radius, c.angle), c.spans) << c.radius << " " << c.angle;
}

TEST(PolylineOps, CombiningTwoOverlappingSquaresGivesTheirOutline)
{
    Messages messages;
    CLineFig a = MakePolyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}});
    CLineFig b = MakePolyline({{5, 5, 0}, {15, 5, 0}, {15, 15, 0}, {5, 15, 0}, {5, 5, 0}});
    ASSERT_EQ(a.CombineWith(&b), 0);
    EXPECT_EQ(a.IsClosed(), 1);
    EXPECT_NEAR(std::fabs(a.CLine::GetArea()), 175.0, 1e-6);
    // Apart, each stays outside the other: this one keeps its own outline.
    CLineFig c = MakePolyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}});
    CLineFig far = MakePolyline({{5, 5, 0}, {6, 5, 0}, {6, 6, 0}, {5, 6, 0}, {5, 5, 0}});
    ASSERT_EQ(c.CombineWith(&far), 0);
    EXPECT_NEAR(std::fabs(c.CLine::GetArea()), 1.0, 1e-9);
}

TEST(PolylineOps, CuttingByAContourKeepsItsPiecesInside)
{
    Messages messages;
    // The square loses the corner the second square covers: the outline runs
    // along the second square's sides inside the first.
    CLineFig a = MakePolyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}});
    CLineFig b = MakePolyline({{5, 5, 0}, {15, 5, 0}, {15, 15, 0}, {5, 15, 0}, {5, 5, 0}});
    CLineArray rest;
    ASSERT_EQ(a.CutByContour(&b, rest), 0);
    EXPECT_EQ(a.IsClosed(), 1);
    EXPECT_NEAR(std::fabs(a.CLine::GetArea()), 75.0, 1e-6);
    for (INT_PTR i = 0; i < rest.GetSize(); ++i) delete rest[i];
}

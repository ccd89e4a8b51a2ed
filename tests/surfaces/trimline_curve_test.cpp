// The trim line as a curve: spline parameters against arc length, point
// editing, the trim side, outline sampling, extrema, drawing queries and
// picking.
#include "surface_test_util.h"
#include "support/message_capture.h"

#include "curves/pointlist/line.h"
#include "curves/pointlist/lineenv.h"
#include "geometry/selectprim.h"

#include <cmath>
#include <numbers>
#include <string>

namespace {

constexpr double kPi = std::numbers::pi;

// A spline trim line through the points, fitted.
void MakeLine(CTrimLine& line, const std::vector<CPoint3d>& pts, short type = 0)
{
    ASSERT_EQ(line.Init(static_cast<int>(pts.size())), 0);
    line.m_type = type;
    for (size_t i = 0; i < pts.size(); ++i) {
        CTrimPoint* p = line.GetNode(static_cast<int>(i));
        p->x = pts[i].x, p->y = pts[i].y, p->z = pts[i].z;
        p->s = 1.0 + pts[i].x / 10.0;
        p->t = 1.0 + pts[i].y / 10.0;
    }
    line.UpdateSpline();
}

// n points on the arc of radius r about the origin from angle a0 to a1.
std::vector<CPoint3d> Arc(double r, double a0, double a1, int n)
{
    std::vector<CPoint3d> pts;
    for (int i = 0; i < n; ++i) {
        const double a = a0 + (a1 - a0) * i / (n - 1);
        pts.emplace_back(r * std::cos(a), r * std::sin(a), 0.0);
    }
    return pts;
}

}  // namespace

TEST(TrimLineCurve, QuarterCircleParametersFollowArcLength)
{
    const double r = 10.0;
    CTrimLine line;
    MakeLine(line, Arc(r, 0.0, kPi / 2, 7));
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(line.GetNode(i)->p, r * (kPi / 2) * i / 6, 2e-3) << i;
        const CTrimPoint* p = line.GetNode(i);
        EXPECT_NEAR(std::hypot(p->tx, p->ty), 1.0, 1e-9);
    }
    EXPECT_NEAR(line.GetLength(), r * kPi / 2, 2e-3);

    // Halfway along the arc is the point at 45 degrees, with its tangent.
    CPoint7d mid;
    ASSERT_EQ(line.GetPointAtLength(line.GetLength() / 2, mid, 3), 0);
    EXPECT_NEAR(mid.x, r * std::cos(kPi / 4), 2e-3);
    EXPECT_NEAR(mid.y, r * std::sin(kPi / 4), 2e-3);
    EXPECT_NEAR(mid.tx, -std::sin(kPi / 4), 1e-3);
    EXPECT_NEAR(mid.ty, std::cos(kPi / 4), 1e-3);

    // Node parameters land on the points; the parameter is echoed.
    CPoint7d at;
    ASSERT_EQ(line.GetPoint(3.0, at, 3), 0);
    EXPECT_TRUE(NearPoint(at.Point(), CPoint3d(line.GetNode(3)->x, line.GetNode(3)->y, 0), 1e-9));
    EXPECT_EQ(at.s, 3.0);

    // Beyond the last p the lookup extrapolates past the last point.
    ASSERT_EQ(line.GetPointAtLength(line.GetLength() + 1.0, at, 3), 0);
    EXPECT_GT(at.Point().DistanceTo(CPoint3d(0, r, 0)), 0.5);
    EXPECT_NEAR(line.ParamToLength(-0.5), -0.5 * line.GetNode(1)->p, 1e-12);
    EXPECT_EQ(line.ParamToLength(7.0), line.GetLength());
}

TEST(TrimLineCurve, PolylineSpansAreStraightAndEvaluationRefusesTooFewPoints)
{
    MessageCapture msg;
    CTrimLine poly;
    MakeLine(poly, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, 1);
    CPoint7d q;
    ASSERT_EQ(poly.GetPoint(1.3, q, 3), 0);
    EXPECT_NEAR(q.x, 10.0, 1e-12);
    EXPECT_GT(q.y, 0.0);
    EXPECT_LT(q.y, 10.0);
    EXPECT_DOUBLE_EQ(poly.GetLength(), 20.0);

    CTrimLine one(1);
    EXPECT_EQ(one.GetPoint(0.0, q, 3), 1);
    EXPECT_TRUE(msg.Saw("INKM Unknow Error\nCTrimLine::GetPoint"));

    CTrimLine bad;
    MakeLine(bad, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    bad.GetNode(0)->p = 0.5;
    EXPECT_EQ(bad.GetPointAtLength(1.0, q, 3), 1);
    EXPECT_TRUE(msg.Saw("BAD spline!\n p[0].p>0"));
}

TEST(TrimLineCurve, EditingKeepsTheLimitsAndTheLaterOfClosePoints)
{
    MessageCapture msg;
    CTrimLine three;
    MakeLine(three, {{0, 0, 0}, {0.005, 0, 0}, {5, 0, 0}});
    EXPECT_EQ(three.RemoveClosePoints(0.01), 0);
    ASSERT_EQ(three.GetCount(), 2);
    EXPECT_EQ(three.GetNode(0)->x, 0.005);

    CTrimLine two;
    MakeLine(two, {{0, 0, 0}, {0.005, 0, 0}});
    EXPECT_EQ(two.RemoveClosePoints(0.01), 1);
    EXPECT_TRUE(msg.Saw("Невозможная геометрия"));
    EXPECT_EQ(two.GetCount(), 2);
    EXPECT_EQ(two.DeletePoint(2, 0), 1);
    EXPECT_TRUE(msg.Saw("Bad Number point to delete!"));

    // Appending stops at the work table's size.
    CTrimLine full(CTrimLine::kMaxPoints);
    SSurfacePoint sp;
    sp.P = CPoint3d(1, 2, 3);
    EXPECT_EQ(full.AppendPoint(sp, 0), 1);
    EXPECT_EQ(full.GetCount(), CTrimLine::kMaxPoints);
    EXPECT_TRUE(msg.Saw("Too Many Point\nN>=1024"));

    CTrimLine grown;
    sp.N = CPoint3d(0, 0, 1);
    sp.s = 1.5;
    ASSERT_EQ(grown.AppendPoint(sp, 1), 0);
    EXPECT_EQ(grown.GetNode(0)->tz, 1.0);  // the normal waits in the tangent slot
    sp.P = CPoint3d(4, 2, 3);
    ASSERT_EQ(grown.AppendPoint(sp, 1), 0);
    EXPECT_NEAR(grown.GetNode(0)->tx, 1.0, 1e-9);  // reset: fitted tangents
    EXPECT_NEAR(grown.GetLength(), 3.0, 1e-9);

    // Reversing turns the tangents; the ends still match the original's.
    CTrimLine arc, back;
    MakeLine(arc, Arc(5.0, 0.0, 1.0, 5));
    back.Copy(&arc);
    back.Reverse();
    EXPECT_EQ(back.GetNode(0)->x, arc.GetNode(4)->x);
    EXPECT_EQ(back.GetNode(0)->tx, -arc.GetNode(4)->tx);
    EXPECT_EQ(back.HasSameEnds(&arc), 1);
    EXPECT_EQ(arc.HasSameEnds(nullptr), 0);
}

TEST(TrimLineCurve, TrimSideFollowsTheDirectionIntoTheRemovedPart)
{
    MessageCapture msg;
    CSurface flat;
    MakeFlatGrid(flat, 3, 3);  // node (i, j) at (10 i, 10 j): t grows with y
    CTrimLine line(2);
    line.GetNode(0)->s = 1, line.GetNode(0)->t = 1;
    line.GetNode(1)->s = 2, line.GetNode(1)->t = 1;
    // Going along s, the right-hand side is where t (and y) decreases.
    EXPECT_EQ(line.UpdateDirTrim(flat, CPoint3d(0, -1, 0)), 0);
    EXPECT_EQ(line.UpdateDirTrim(flat, CPoint3d(0, 1, 0)), 1);
    line.ToggleDir();
    EXPECT_EQ(line.m_dir, 0);
    line.GetNode(1)->s = 1;
    EXPECT_EQ(line.UpdateDirTrim(flat, CPoint3d(0, -1, 0)), 1);

    CTrimLine one(1);
    EXPECT_EQ(one.UpdateDirTrim(flat, CPoint3d(0, -1, 0)), 0);
    EXPECT_TRUE(msg.Saw("CTrimLine::m_n<2\nUpdateDirTrim"));
}

TEST(TrimLineOutline, SamplesFollowTheCurveAndTheToleranceRules)
{
    // A straight spline line needs no samples.
    CTrimLine straight;
    MakeLine(straight, {{0, 0, 0}, {3, 1, 0}, {6, 2, 0}, {9, 3, 0}});
    ASSERT_EQ(straight.BuildOutline(0.01), 0);
    ASSERT_EQ(straight.GetOutline()->np(), 4);
    EXPECT_TRUE(straight.GetExtrema().empty());

    // A polyline's outline is its points, and it has no extrema.
    CTrimLine poly;
    MakeLine(poly, Arc(5.0, 0.3, 5.0, 9), 1);
    ASSERT_EQ(poly.BuildOutline(0.01), 0);
    EXPECT_EQ(poly.GetOutline()->np(), 9);
    EXPECT_TRUE(poly.GetExtrema().empty());

    // Two 45-degree spans of a unit circle bow about 0.076 off their chords:
    // above the outline's threshold at 0.2 (0.05), below the polyline's (0.1).
    CTrimLine bow;
    MakeLine(bow, Arc(1.0, 0.0, kPi / 2, 3));
    ASSERT_EQ(bow.BuildOutline(0.2), 0);
    EXPECT_GT(bow.GetOutline()->np(), 3);
    std::unique_ptr<CLine> plain(bow.ToPolyline(0.2));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->np(), 3);

    // Every outline point lies on the circle within the tolerance.
    CTrimLine fine;
    MakeLine(fine, Arc(10.0, 0.0, kPi, 5));
    ASSERT_EQ(fine.BuildOutline(0.01), 0);
    const COutLine* out = fine.GetOutline();
    EXPECT_GT(out->np(), 20);
    for (int i = 0; i < out->np(); ++i) EXPECT_NEAR(out->GetPoint(i)->Length(), 10.0, 0.02) << i;
    // Sampled in curve order: the angle never goes back.
    for (int i = 1; i < out->np(); ++i)
        EXPECT_GE(std::atan2(out->GetPoint(i)->y, out->GetPoint(i)->x) + 1e-9,
                  std::atan2(out->GetPoint(i - 1)->y, out->GetPoint(i - 1)->x));
}

TEST(TrimLineOutline, ClosedCircleHasTwoExtremaInXAndYAndNoneInZ)
{
    CTrimLine circle;
    MakeLine(circle, Arc(10.0, kPi / 4, kPi / 4 + 2 * kPi, 13));
    ASSERT_EQ(circle.BuildOutline(0.1), 0);
    int xs = 0, ys = 0;
    for (const CPoint7d& e : circle.GetExtrema()) {
        if (std::fabs(e.tx) < 1e-3) {
            ++xs;
            EXPECT_NEAR(std::fabs(e.x), 10.0, 0.01);
        }
        if (std::fabs(e.ty) < 1e-3) {
            ++ys;
            EXPECT_NEAR(std::fabs(e.y), 10.0, 0.01);
        }
    }
    EXPECT_EQ(circle.GetExtrema().size(), 4u);
    EXPECT_EQ(xs, 2);
    EXPECT_EQ(ys, 2);
}

TEST(TrimLineOutline, TransformsCarryTheOutlineAndStoredLinesRebuildIt)
{
    CTrimLine arc;
    MakeLine(arc, Arc(10.0, 0.3, 2.0, 5));
    ASSERT_EQ(arc.BuildOutline(0.05), 0);
    const CPoint3d before = *arc.GetOutline()->GetPoint(3);
    arc.Move(CPoint3d(0, 0, 1), 5.0);
    EXPECT_EQ(arc.m_outlineValid, 1);
    EXPECT_TRUE(NearPoint(*arc.GetOutline()->GetPoint(3), before + CPoint3d(0, 0, 5)));
    arc.MirrorZ();
    EXPECT_NEAR(arc.GetOutline()->GetPoint(3)->z, -5.0, 1e-12);

    CMemFile f;
    {
        CArchive ar(&f, CArchive::store);
        arc.Serialize(ar);
        ar.Close();
    }
    std::vector<BYTE> bytes = f.Data();
    CMemFile in(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&in, CArchive::load);
    CTrimLine back;
    back.Serialize(ar);
    EXPECT_EQ(back.m_outlineValid, 0);
    EXPECT_TRUE(back.GetExtrema().empty());
    EXPECT_EQ(back.GetCount(), 5);
    // The first query rebuilds it.
    EXPECT_LT(back.DistanceXY(CPoint3d(before.x, before.y, 0)), 0.05);
    EXPECT_EQ(back.m_outlineValid, 1);
}

TEST(TrimLineOutline, DxfOutputIsOnePolylineOfTheSampledCurve)
{
    CTrimLine arc;
    MakeLine(arc, Arc(10.0, 0.0, kPi / 2, 4));
    std::string dxf;
    ASSERT_EQ(arc.WriteDXF(dxf, 3, "CONTINUOUS", 0.0), 0);
    EXPECT_NE(dxf.find("POLYLINE"), std::string::npos);
    EXPECT_NE(dxf.find("SEQEND"), std::string::npos);
    size_t vertices = 0;
    for (size_t at = dxf.find("VERTEX"); at != std::string::npos; at = dxf.find("VERTEX", at + 1)) ++vertices;
    EXPECT_GT(vertices, 4u);

    CTrimLine empty;
    EXPECT_EQ(empty.WriteDXF(dxf, 3, "CONTINUOUS", 0.0), 1);
}

TEST(TrimLinePick, EndsExtremaAndPrimitivePoints)
{
    CTrimLine circle;
    MakeLine(circle, Arc(10.0, kPi / 4, kPi / 4 + 1.5 * kPi, 10));
    ASSERT_EQ(circle.BuildOutline(0.1), 0);
    ASSERT_FALSE(circle.GetExtrema().empty());
    const CPoint3d extremum = circle.GetExtrema()[0].Point();

    CViewProjection identity;
    CSelectPrim prim;
    // Near an extremum: the ends win unless the knots are shown.
    const CPoint3d near(extremum.x + 0.1, extremum.y, 0);
    const double hidden = circle.PickEndInView(near, identity, false, prim);
    EXPECT_EQ(prim.Kind, 2);
    EXPECT_GT(hidden, 1.0);
    EXPECT_NEAR(circle.PickEndInView(near, identity, true, prim), 0.1, 1e-9);
    EXPECT_EQ(prim.Kind, 3);
    CPoint3d out;
    ASSERT_EQ(circle.GetPrimPoint(prim, out), 0);
    EXPECT_TRUE(NearPoint(out, extremum));

    const CTrimPoint* last = circle.GetNode(9);
    circle.PickEndInView(CPoint3d(last->x, last->y, 0), identity, true, prim);
    EXPECT_EQ(prim.Kind, 2);
    EXPECT_EQ(prim.SubIndex, 9);
    prim.SubIndex = 10;
    EXPECT_EQ(circle.GetPrimPoint(prim, out), 1);
    prim.Kind = 3;
    prim.SubIndex = static_cast<int>(circle.GetExtrema().size());
    EXPECT_EQ(circle.GetPrimPoint(prim, out), 1);

    EXPECT_EQ(circle.HasPointInBox(CPoint3d(-20, -20, 0), CPoint3d(20, 20, 0)), 1);
    EXPECT_EQ(circle.HasPointInBox(CPoint3d(20, 20, 0), CPoint3d(30, 30, 0)), 0);
    EXPECT_EQ(circle.HasPointInRect(CPoint3d(-20, -20, 0), CPoint3d(0, 0, 0), identity), 1);

    // In a drawing view placed with a shift, the nearer end and its index.
    CSystemCoord world;
    int index = -1;
    const double d = circle.PickEndInDraftView(CPoint3d(last->x + 100, last->y, 0), world, world,
                                               CPoint3d(100, 0, 0), 1.0, index);
    EXPECT_NEAR(d, 0.0, 1e-9);
    EXPECT_EQ(index, 9);
}

namespace {
// Records the pen and the device points of a plan drawing.
class PenDC : public CDrawDC {
public:
    void MoveTo(int x, int y) override { points.push_back({x, y}); }
    void LineTo(int x, int y) override { points.push_back({x, y}); }
    int SelectPen(int style, int width, COLORREF colour) override
    {
        penStyle = style, penWidth = width, penColour = colour;
        return 5;
    }
    void RestorePen(int token) override { restored = token; }
    std::vector<std::pair<int, int>> points;
    int penStyle = 0, penWidth = -1, restored = 0;
    COLORREF penColour = 0;
};
}  // namespace

TEST(TrimLineOutline, PlanDrawingUsesASolidPenAndThePlacedOutline)
{
    CTrimLine arc;
    MakeLine(arc, Arc(10.0, 0.0, kPi / 2, 3));
    PenDC dc;
    arc.Draw2D(0x123456, &dc, 5.0, -2.0, 2.0, -1.0);
    EXPECT_EQ(dc.penStyle, -1);
    EXPECT_EQ(dc.penWidth, 0);
    EXPECT_EQ(dc.penColour, 0x123456u);
    EXPECT_EQ(dc.restored, 5);
    ASSERT_GT(dc.points.size(), 3u);  // sampled, not just the three points
    // Device x = kx (x + ox), device y = ky (y + oy).
    EXPECT_EQ(dc.points.front().first, 30);
    EXPECT_EQ(dc.points.front().second, 2);
    EXPECT_EQ(dc.points.back().first, 10);
    EXPECT_EQ(dc.points.back().second, -8);
}

// Plan drawing, triangulation, picking, DXF entity text and the arc builders.
#include "curve_test_util.h"

#include "curves/pointlist/lineenv.h"
#include "geometry/quadcell.h"
#include "geometry/viewbridge.h"
#include "platform/file.h"
#include "support/test_folder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A parallel projection showing the square [0, 100] x [0, 100] of the XY
// plane in a 200 x 200 window (y counted from the top).
CViewProjection TopView()
{
    CViewProjection v;
    // Column-major, as OpenGL lays it out: x becomes 0.02x - 1, and the 200 wide viewport turns
    // that into 2x. With the flip y becomes 200 - 2y, so one model unit is two pixels in the tests
    // below.
    double ortho[16] = {0.02, 0, 0, 0, 0, 0.02, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
    for (int i = 0; i < 16; ++i) v.proj[i] = ortho[i];
    v.viewport[0] = 0;
    v.viewport[1] = 0;
    v.viewport[2] = 200;
    v.viewport[3] = 200;
    v.flipY = true;
    return v;
}

// Binary mode keeps line ends as stored, which the byte-exact comparisons need. A fixture that
// cannot be opened yields an empty string, so the comparison fails instead of passing.
std::string Fixture(const char* name)
{
    std::ifstream in(std::string(VEXO_SOURCE_DIR) + "/tests/curves/fixtures/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(LineDraw, TriangulationZigzag)
{
    CLine sq = UnitSquare();
    ASSERT_EQ(sq.Triangulate(), 0);
    // The strip works inwards from both ends of the vertex list: 0, 1, 4, then 4, 3, 1, then 1, 2,
    // 3. The array has 3 * (5 - 1) = 12 entries, so the last triangle repeats vertex 2 and covers
    // nothing.
    const int expected[12] = {0, 1, 4, 4, 3, 1, 1, 2, 3, 3, 2, 2};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(sq.m_Triangles[i], expected[i]) << i;
    EXPECT_EQ(sq.m_TriangleValid, 1);

    // A convex hexagon: the n-2 drawn triangles cover its area exactly.
    CLine hex(7);
    for (int k = 0; k < 6; ++k) *hex.GetPoint(k) = CPoint3d(std::cos(k * kPi / 3), std::sin(k * kPi / 3), 0);
    *hex.GetPoint(6) = *hex.GetPoint(0);
    ASSERT_EQ(hex.Triangulate(), 0);
    double area = 0;
    // np() is 7 with the closing point, so five triangles are summed.
    for (int t = 0; t < hex.np() - 2; ++t) {
        const CPoint3d& a = *hex.GetPoint(hex.m_Triangles[3 * t]);
        const CPoint3d& b = *hex.GetPoint(hex.m_Triangles[3 * t + 1]);
        const CPoint3d& c = *hex.GetPoint(hex.m_Triangles[3 * t + 2]);
        // The strip's triangles alternate in orientation, as 4, 3, 1 and 1, 2, 3 do above, so
        // signed areas would cancel; hence the absolute value.
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    EXPECT_NEAR(area, 3 * std::sqrt(3.0) / 2, 1e-12);

    MessageRecorder msg;
    CLine two = MakeLine({{0, 0, 0}, {1, 0, 0}});
    // Drawing, which runs every frame, skips the fill without a word.
    two.DrawFilled(0xFFFFFF);
    EXPECT_TRUE(msg.messages.empty());
    // Called directly, the same two points do raise the message, return 1 and leave the triangles
    // marked as not valid.
    EXPECT_EQ(two.Triangulate(), 1);
    EXPECT_EQ(two.m_TriangleValid, 0);
    EXPECT_TRUE(msg.Saw("Too little points for poligon"));
}

TEST(LineDraw, PlanDrawingTruncatesTowardsZero)
{
    CLine l = MakeLine({{0, 0, 0}, {1.9, -1.9, 0}, {3, 3, 0}});
    RecordingDC dc;
    l.Draw2D(&dc, 0, 0, 1, 0, 0);
    // Each segment is drawn by its own move and line, so two segments give four operations and the
    // inner vertex appears twice.
    ASSERT_EQ(dc.ops.size(), 4u);
    EXPECT_EQ(dc.ops[1].kind, 'L');
    EXPECT_EQ(dc.ops[1].x, 1);
    // Rounding down would give -2 for -1.9; cutting off the fraction gives -1.
    EXPECT_EQ(dc.ops[1].y, -1);
    EXPECT_EQ(dc.ops[2].kind, 'M');

    RecordingDC dc2;
    // The shift is added before scaling, with a factor for each axis: (0 + 1) * 10 = 10 and (0 +
    // 2) * -1 = -2 for the first point, (3 + 1) * 10 = 40 and (3 + 2) * -1 = -5 for the last.
    l.DrawOnDC(&dc2, 1, 2, 10, -1);
    EXPECT_EQ(dc2.ops[0].x, 10);
    EXPECT_EQ(dc2.ops[0].y, -2);
    EXPECT_EQ(dc2.ops[3].x, 40);
    EXPECT_EQ(dc2.ops[3].y, -5);

    // Huge coordinates saturate instead of overflowing.
    CLine far = MakeLine({{1e300, -1e300, 0}, {0, 0, 0}});
    RecordingDC dc3;
    far.Draw2D(&dc3, 0, 0, 1, 0, 0);
    EXPECT_EQ(dc3.ops[0].x, 2147483647);
    RecordingDC dc4;
    MakeLine({{1, 1, 0}}).Draw2D(&dc4, 0, 0, 1, 0, 0);
    EXPECT_TRUE(dc4.ops.empty());
}

TEST(LineDxf, LineEntityIsByteExact)
{
    CLine l = MakeLine({{1, 2, 3}, {-4.5, 0.000004, 1234.5}});
    std::string out;
    // Two points give a LINE entity, while three or more give a POLYLINE in the next test.
    EXPECT_EQ(l.WriteDXF(out, 3, nullptr, 0), 0);
    EXPECT_EQ(out, Fixture("line_entity.dxf"));
    std::string dashed;
    l.WriteDXF(dashed, 12, "HIDDEN", 5);
    // In DXF, group code 6 carries the line type and 8 the layer, which here is the number 12
    // written as text.
    EXPECT_NE(dashed.find("  6\nHIDDEN\n"), std::string::npos);
    EXPECT_NE(dashed.find("  8\n12\n"), std::string::npos);
}

TEST(LineDxf, PolylineEntityIsByteExact)
{
    CLine l = MakeLine({{1, 2, 3}, {10, 20, 30}, {-1.25, 0, 0}});
    std::string plain;
    l.WriteDXF(plain, 0, nullptr, 0);
    EXPECT_EQ(plain, Fixture("polyline_entity.dxf"));
    int lines = 0;
    // Adds 1 for each newline, since the comparison converts to 0 or 1. DXF puts a code and its
    // value on separate lines, so the total is even.
    for (char c : plain) lines += c == '\n';
    EXPECT_EQ(lines, 48);

    std::string wide;
    l.WriteDXF(wide, 0, "CENTER", 1);
    EXPECT_EQ(wide, Fixture("polyline_wide_entity.dxf"));

    std::string none;
    // A single point has no segment to write, so the string stays empty and not even an entity
    // header appears.
    MakeLine({{1, 1, 1}}).WriteDXF(none, 0, nullptr, 0);
    EXPECT_TRUE(none.empty());
}

TEST(LineDxf, WritesThroughATextFile)
{
    const TestFolder folder;
    const std::string path = folder.File("vexo_curves_dxf_test.dxf");
    {
        CStdioFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        // The file overload must give the same bytes as the string one, so it is checked against
        // the same fixture.
        MakeLine({{1, 2, 3}, {-4.5, 0.000004, 1234.5}}).WriteDXF(&f, 3, nullptr, 0);
        // Closed before the file is opened again below, so that buffered text has reached the
        // disk.
        f.Close();
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), Fixture("line_entity.dxf"));
    std::filesystem::remove(path);
}

TEST(LinePick, SegmentsAndVerticesInAView)
{
    const CViewProjection view = TopView();
    CPoint3d w;
    // Traced through the projection: x = 2 * 25 = 50 and y = 200 - 2 * 75 = 50.
    ASSERT_TRUE(view.Project(CPoint3d(25, 75, 0), w));
    EXPECT_NEAR(w.x, 50, 1e-9);
    EXPECT_NEAR(w.y, 50, 1e-9);  // counted from the top

    CLine l = MakeLine({{10, 10, 0}, {90, 10, 0}, {90, 90, 0}});
    // Model (10,10)-(90,10) lies at window y = 180; (90,*) at window x = 180.
    CSelectPrim prim;
    // Distances are in window pixels, not model units: the cursor at y = 175 is 5 from the segment
    // drawn at y = 180.
    EXPECT_NEAR(l.PickSegment(CPoint3d(100, 175, 0), view, prim), 5.0, 1e-9);
    EXPECT_EQ(prim.Index, 0);
    EXPECT_NEAR(l.PickSegment(CPoint3d(183, 100, 0), view, prim), 3.0, 1e-9);
    EXPECT_EQ(prim.Index, 1);
    int index = -1;
    // Vertex 2, (90, 90), is drawn at (180, 20), four pixels from the cursor.
    EXPECT_NEAR(l.NearestVertexInView(CPoint3d(180, 24, 0), view, index), 4.0, 1e-9);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(l.NearestVertexIndexInView(view, CPoint3d(0, 200, 0)), 0);
    // PickDistance also accepts a single point: (50, 50) is drawn at (100, 100), 3 from the
    // cursor.
    EXPECT_NEAR(MakeLine({{50, 50, 0}}).PickDistance(CPoint3d(100, 97, 0), view), 3.0, 1e-9);

    CSelectPrim untouched;
    untouched.Index = 7;
    // Without a segment the result is the large value 1e15 and prim is left alone, so a caller
    // comparing distances must check the distance before using the index.
    EXPECT_EQ(MakeLine({{50, 50, 0}}).PickSegment(CPoint3d(0, 0, 0), view, untouched), 1e15);
    EXPECT_EQ(untouched.Index, 7);

    // The corners are window positions, and vertex 2 at (180, 20) falls between them.
    EXPECT_EQ(l.AnyPointInViewRect(view, CPoint3d(170, 10, 0), CPoint3d(190, 30, 0)), 1);
    EXPECT_EQ(l.AnyPointInViewRect(view, CPoint3d(0, 0, 0), CPoint3d(10, 10, 0)), 0);
    // This rectangle is in model units, and its border counts as inside: the vertex (90, 90) is
    // exactly its corner.
    EXPECT_EQ(l.AnyPointInRect(CPoint3d(90, 90, 0), CPoint3d(100, 100, 0)), 1);
    EXPECT_EQ(l.AnyPointInRect(CPoint3d(0, 0, 0), CPoint3d(5, 100, 0)), 0);

    // Inserting under the cursor puts the foot on the nearest segment.
    EXPECT_EQ(l.InsertPointAtCursor(CPoint3d(50, 12, 0), view), 0);
    EXPECT_TRUE(SamePoints(l, {{10, 10, 0}, {50, 10, 0}, {90, 10, 0}, {90, 90, 0}}));

    // The end nearer the cursor moves.
    CLine e = MakeLine({{10, 10, 0}, {20, 10, 0}});
    // The length 5 is in model units: the end at x = 20 is nearer to x = 30 and moves outwards to
    // 25.
    e.ExtendEndNearCursor(5, CPoint3d(30, 10, 0), view);
    EXPECT_TRUE(SamePoints(e, {{10, 10, 0}, {25, 10, 0}}));

    double d = 2;
    CLine side = MakeLine({{10, 10, 0}, {90, 10, 0}});
    // Model y > 10 is above the segment on the screen: its left side.
    EXPECT_EQ(side.ChooseOffsetSide(CPoint3d(100, 170, 0), view, d), 0);
    EXPECT_EQ(d, 2);
    EXPECT_EQ(side.ChooseOffsetSide(CPoint3d(100, 190, 0), view, d), 0);
    EXPECT_EQ(d, -2);
}

TEST(LinePick, DrawingViewMapping)
{
    // Model system: the world; sheet system moved by (100, 0); offset (0, 10),
    // scale 2.
    CSystemCoord model;
    CSystemCoord sheet(CPoint3d(100, 0, 0), CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1));
    CLine l = MakeLine({{0, 0, 0}, {10, 0, 0}});
    // Mapped: (200, 20) - (220, 20).
    CSelectPrim prim;
    // The scale acts after both shifts: the first point goes to x = 2 * (0 + 100) = 200 and y = 2
    // * (0 + 10) = 20. The cursor at y = 25 is then 5 from the mapped segment.
    EXPECT_NEAR(l.PickSegmentInDraftView(CPoint3d(210, 25, 0), model, sheet, CPoint3d(0, 10, 0), 2, prim), 5.0,
                1e-9);
    EXPECT_EQ(prim.Index, 0);
    // The second vertex maps to (220, 20), so the offsets of 3 and 4 give a distance of 5.
    EXPECT_NEAR(l.NearestVertexInDraftView(CPoint3d(223, 24, 0), model, sheet, CPoint3d(0, 10, 0), 2, prim), 5.0,
                1e-9);
    EXPECT_EQ(prim.Index, 1);
    // The cursor is beyond the left end at (200, 20), so the distance is taken to that end and not
    // to the extended line.
    EXPECT_NEAR(l.DistanceInDraftView(CPoint3d(190, 20, 0), model, sheet, CPoint3d(0, 10, 0), 2), 10.0, 1e-9);
}

TEST(LineBuild, ArcPoints)
{
    CLine arc;
    CPoint3d V(0, 1, 0);
    ASSERT_EQ(arc.MakeArcPoints(CPoint3d(0, 0, 0), CPoint3d(1, 0, 0), V, 10, 0, kPi / 2, 0.1), 0);
    EXPECT_EQ(arc.np(), 8);
    EXPECT_TRUE(Near(*arc.GetPoint(0), CPoint3d(10, 0, 0), 1e-12));
    EXPECT_TRUE(Near(*arc.GetPoint(7), CPoint3d(0, 10, 0), 1e-12));

    // Equal start and end angles: a full circle closing on its first point.
    CLine circle;
    CPoint3d W(0, 0, 1);
    ASSERT_EQ(circle.MakeArcPoints(CPoint3d(1, 1, 1), CPoint3d(1, 0, 0), W, 2, 1, 1, 0.01), 0);
    EXPECT_TRUE(Near(*circle.GetPoint(0), *circle.GetPoint(circle.np() - 1), 1e-9));
    // Half the angle of a chord that strays from the circle by 0.01 at radius 2: acos(0.995) is
    // about 0.10004, so 6.28319 / 0.20008 = 31.4 rounds up to 32 points, the closing one included.
    const double h = std::acos(1 - 0.01 / 2);
    EXPECT_EQ(circle.np(), static_cast<int>(std::ceil(2 * kPi / (2 * h))));
    // The circle is spanned by the x and z axes, so y stays at the centre's 1.
    for (int i = 0; i < circle.np(); ++i) EXPECT_NEAR(circle.GetPoint(i)->y, 1.0, 1e-12);

    MessageRecorder msg;
    CLine bad;
    CPoint3d V2(0, 1, 0);
    EXPECT_EQ(bad.MakeArcPoints(CPoint3d(), CPoint3d(1, 0, 0), V2, 0, 0, 1, 0.1), 1);
    EXPECT_TRUE(msg.Saw("rad<=0!"));
    // A tolerance of zero still gives finite points.
    CLine coarse;
    // Zero tolerance gives a chord angle of acos(1) = 0, and a count found by dividing by it would
    // have no finite value.
    ASSERT_EQ(coarse.MakeArcPoints(CPoint3d(), CPoint3d(1, 0, 0), V2, 1, 0, 1, 0), 0);
    EXPECT_TRUE(AllFinite(coarse));

    CLine cone;
    ASSERT_EQ(cone.MakeArrowCone(CPoint3d(0, 0, 0), CPoint3d(0, 0, 8)), 0);
    EXPECT_EQ(cone.np() % 3, 0);
    const int m = cone.np() / 3;
    // The base radius is a quarter of the cone's length: 8 / 4 = 2.
    EXPECT_NEAR(std::hypot(cone.GetPoint(0)->x, cone.GetPoint(0)->y), 2.0, 1e-12);
    EXPECT_TRUE(Near(*cone.GetPoint(m + 1), CPoint3d(0, 0, 8)));
    EXPECT_TRUE(Near(*cone.GetPoint(m + 2), *cone.GetPoint(1)));
}

TEST(LineBuild, BulgeReplacesTheLastSegmentByAnArc)
{
    CLine down = MakeLine({{0, 0, 0}, {2, 0, 0}});
    // The bulge is the tangent of a quarter of the arc's angle, as in DXF, so 1 means a half
    // circle: centre (1, 0), radius 1. A positive value runs counter-clockwise from start to end,
    // which here passes below the chord.
    ASSERT_EQ(down.BulgeLastSegment(1), 0);
    EXPECT_GT(down.np(), 3);
    EXPECT_TRUE(Near(*down.GetPoint(0), CPoint3d(0, 0, 0)));
    EXPECT_TRUE(Near(*down.GetPoint(down.np() - 1), CPoint3d(2, 0, 0)));
    // The end points are skipped; they were compared with the original ones above.
    for (int i = 1; i + 1 < down.np(); ++i) {
        const CPoint3d& p = *down.GetPoint(i);
        EXPECT_NEAR(std::hypot(p.x - 1, p.y), 1.0, 1e-9);
        EXPECT_LE(p.y, 1e-9);
    }
    CLine up = MakeLine({{0, 0, 0}, {2, 0, 0}});
    ASSERT_EQ(up.BulgeLastSegment(-1), 0);
    for (int i = 1; i + 1 < up.np(); ++i) EXPECT_GE(up.GetPoint(i)->y, -1e-9);

    CLine none = MakeLine({{0, 0, 0}, {2, 0, 0}});
    // Zero bulge means a straight segment, so success is returned and no points are added.
    EXPECT_EQ(none.BulgeLastSegment(0), 0);
    EXPECT_EQ(none.np(), 2);

    MessageRecorder msg;
    CLine dup = MakeLine({{1, 1, 0}, {1, 1, 0}});
    EXPECT_EQ(dup.BulgeLastSegment(1), 0);  // no circle: the last point is gone
    EXPECT_EQ(dup.np(), 1);
    EXPECT_TRUE(msg.Saw("Радиус Окружности = 0"));
    CLine one = MakeLine({{1, 1, 0}});
    // A single point has no last segment, which is an error, unlike the coincident pair above.
    EXPECT_EQ(one.BulgeLastSegment(1), 1);
}

// An arc's chords keep within the modelling tolerance up to the radius
// where a whole turn takes 16384 of them (about a kilometre at the usual
// tolerance); past it their count stops growing with the radius.
TEST(LineBuild, BulgeChordsFollowTheToleranceUpToTheirLimit)
{
    const double tolerance = CurveModelTolerance();
    // A chord strays from its circle by r * (1 - cos(half its angle)), and with 16384 chords the
    // half angle is pi / 16384. Solved for r this gives about 5.4e7 times the tolerance.
    const double limit = tolerance / (1 - std::cos(3.14159265358979323846 / 16384));
    const struct {
        double radius;
        bool withinTolerance;
    } cases[] = {{10, true}, {limit / 100, true}, {limit * 0.9, true}, {1e30, false}};
    for (const auto& c : cases) {
        // Bulge 1 over a chord of length 2r gives a half circle centred on the origin, so
        // distances can be measured from there.
        CLine half = MakeLine({{-c.radius, 0, 0}, {c.radius, 0, 0}});
        ASSERT_EQ(half.BulgeLastSegment(1), 0) << c.radius;
        // Half of 16384 chords is 8192, which takes 8193 points; one more is allowed.
        EXPECT_LE(half.np(), 8193 + 1) << c.radius;
        double sag = 0;
        for (int i = 0; i + 1 < half.np(); ++i) {
            const CPoint3d m = (*half.GetPoint(i) + *half.GetPoint(i + 1)) * 0.5;
            // A chord is farthest from the circle at its midpoint, so the radius minus that
            // point's distance from the centre is its error.
            sag = std::max(sag, c.radius - std::hypot(m.x, m.y));
        }
        // At 1e30 the chord limit rules and the error grows with the radius, so only the point
        // count is checked there.
        if (c.withinTolerance) {
            EXPECT_LE(sag, tolerance * (1 + 1e-6)) << c.radius;
        }
    }
}

TEST(LineDebug, DumpListing)
{
    CLine l = MakeLine({{0, 0, 0}, {3, 4, 0}});
    // A temporary file is removed by the system when closed, so the test leaves nothing behind.
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    l.Dump(f);
    // The C library requires repositioning between writing and reading the same stream, and the
    // text has to be read from its start.
    std::rewind(f);
    char buf[512] = {};
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    const std::string text(buf, n);
    // Length and extents have two decimals, coordinates four. The 3 by 4 segment makes the values
    // 5, 3 and 4 easy to tell apart.
    EXPECT_EQ(text,
              "Число точек=2\nДлина линии=  5.00\nГабариты вдоль X=  3.00\nГабариты вдоль Y=  4.00\n"
              "0     0.0000     0.0000     0.0000\n1     3.0000     4.0000     0.0000\n");
}

namespace {

// A live view as the 3D view supplies it through the geometry's view hooks:
// window position = (10 x, 10 y).
void FakeProject(const CView3d*, const CPoint3d& p, CPoint3d& out) { out = CPoint3d(10 * p.x, 10 * p.y, 0); }
const double* FakeMatrix(const CView3d*)
{
    // Static, because the caller gets a pointer that must outlive the call. A quarter turn has 1
    // at index 1 where the identity has 0, so the check on view.model[1] proves that the hook was
    // used.
    static const double m[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return m;
}

}  // namespace

TEST(LinePick, LiveViewThroughTheViewHooks)
{
    // The hooks are shared state, so the old ones are kept and put back at the end of the test for
    // those that follow.
    ViewProjectionHooks old = GetViewProjectionHooks();
    ViewProjectionHooks hooks;
    hooks.project = FakeProject;
    hooks.viewMatrix = FakeMatrix;
    SetViewProjectionHooks(hooks);
    // The fake hooks do not read their view argument, so any non-null address will do.
    const CView3d* someView = reinterpret_cast<const CView3d*>(&hooks);
    const CViewProjection view = CViewProjection::OfView(someView);
    EXPECT_EQ(view.model[1], 1.0);

    CLine l = MakeLine({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    CSelectPrim prim;
    EXPECT_NEAR(l.PickSegment(CPoint3d(50, 7, 0), view, prim), 7.0, 1e-12);
    EXPECT_EQ(prim.Index, 0);

    CPoint3d b1, d1, b2, d2;
    // The window position (104, 50) is 4 pixels from the second segment at x = 100. The first mark
    // is the line's start with the direction of its first segment; the second is the given model
    // point, not moved onto the line, with the direction of the picked segment.
    ASSERT_EQ(l.GetDirectionMarks(CPoint3d(104, 50, 0), CPoint3d(10.4, 5, 0), view, b1, d1, b2, d2), 0);
    EXPECT_TRUE(Near(b1, CPoint3d(0, 0, 0)));
    EXPECT_TRUE(Near(d1, CPoint3d(1, 0, 0)));
    EXPECT_TRUE(Near(b2, CPoint3d(10.4, 5, 0)));
    EXPECT_TRUE(Near(d2, CPoint3d(0, 1, 0)));
    CLine stub = MakeLine({{0, 0, 0}, {0.0005, 0, 0}});
    EXPECT_EQ(stub.GetDirectionMarks(CPoint3d(), CPoint3d(), view, b1, d1, b2, d2), 1);
    SetViewProjectionHooks(old);
}

TEST(LineDxf, CellsWriteThroughThePointList)
{
    CQuadCell cell(CPoint3d(0, 0, 0), CPoint3d(1, 0, 0), CPoint3d(1, 1, 0), CPoint3d(0, 1, 0));
    std::string out;
    cell.WriteDXF<CLine>(out, 2);
    // Searching backwards from position 0 can match only at the start, so this checks how the text
    // begins.
    EXPECT_EQ(out.rfind("0\nPOLYLINE\n  8\n2\n  6\nCONTINUOUS\n", 0), 0u);
    // The third corner, (1, 1, 0), with each number padded to ten characters and five decimals.
    EXPECT_NE(out.find("0\nVERTEX\n  8\n2\n10\n   1.00000\n20\n   1.00000\n30\n   0.00000\n"), std::string::npos);
    // Group code 40 holds a polyline's width, and none was asked for.
    EXPECT_EQ(out.find("  40\n"), std::string::npos);
}

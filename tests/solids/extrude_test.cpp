// Extrusions, sweeps, revolutions, conic solids and quilts: their volumes
// against the analytic ones, their refusals, their steps replayed after a
// parameter change with the same face ids, and their records stored and
// loaded with the document.
#include "../document/doc_fixture.h"

#include "architecture/smartline.h"
#include "curves/figures/linefig.h"
#include "curves/segments/spline.h"
#include "document/paramfunc.h"
#include "history/parametr.h"
#include "solids/paramdata.h"
#include "solids/solid.h"
#include "surfaces/freesurf.h"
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

// The text handed over is the value printed with %g, so number and expression agree for the short
// round values used here. %g keeps six significant digits, so a longer value would be rounded in
// the text only.
CParametr Param(const char* name, double value) { return CParametr(0, name, value, FormatString("%g", value)); }

// A closed polygon through the points in the given order.
std::unique_ptr<CSmartLine> Polygon(std::vector<CPoint3d> points)
{
    // Repeating the first corner makes the closing segment explicit: four corners become five
    // points and four segments. The closed flag is refreshed once the line holds them, and the
    // tests rely on IsClosed afterwards.
    points.push_back(points.front());
    auto line = std::make_unique<CSmartLine>(points.data(), static_cast<int>(points.size()));
    line->RefreshClosed();
    return line;
}

// Both directions start at the corner (x0, y0): swapping the second and fourth corners reverses
// the run without moving the start. For 0, 0, 100, 50 the clockwise order is (0,0), (0,50),
// (100,50), (100,0).
std::unique_ptr<CSmartLine> Rectangle(double x0, double y0, double w, double h, bool counterClockwise)
{
    std::vector<CPoint3d> p = {{x0, y0, 0}, {x0 + w, y0, 0}, {x0 + w, y0 + h, 0}, {x0, y0 + h, 0}};
    if (!counterClockwise) std::swap(p[1], p[3]);
    return Polygon(p);
}

// The ids come in the order of m_Surface, so comparing two of these lists checks the order of the
// faces as well as their numbers.
std::vector<DWORD> FaceIds(const CSolid& s)
{
    std::vector<DWORD> ids;
    for (CSurface* f : s.m_Surface) ids.push_back(f->ID);
    return ids;
}

// The volume between an open face and the plane z = 0, from its cells.
double VolumeOverPlan(CSurface& face)
{
    // A net that cannot be built yields 0, which makes the caller's comparison with the analytic
    // volume fail instead of measuring stale or empty cells.
    if (face.BuildNet(0.05, 1)) return 0.0;
    double v = 0.0;
    for (const CQuadCell& c : face.m_Face.m_Cells) {
        auto tri = [&](const CPoint3d& a, const CPoint3d& b, const CPoint3d& d) {
            // The signed area of the triangle's projection on the XY plane. Times the mean of the
            // three heights it gives exactly the volume under a flat triangle. Keeping the sign
            // lets either orientation of the face work, since the absolute value is taken only of
            // the whole sum.
            const double area = 0.5 * ((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y));
            v += area * (a.z + b.z + d.z) / 3.0;
        };
        // The four corners of a cell need not lie in one plane, so the cell is split along the
        // diagonal V0-V2 into two triangles that run the same way round and therefore add with the
        // same sign.
        tri(c.V0.P, c.V1.P, c.V2.P);
        tri(c.V0.P, c.V2.P, c.V3.P);
    }
    return std::fabs(v);
}

}  // namespace

// ---- Straight extrusions ---------------------------------------------------------------------------

TEST(SolidExtrude, RectangleGivesItsPrismWhicheverWayItRuns)
{
    // The outline's running direction and the side it is extruded to are varied independently. The
    // four combinations must give the same positive volume, 100 x 50 x 30 = 150000, and the same
    // face numbering.
    for (bool ccw : {true, false})
        for (int reverse : {0, 1}) {
            auto line = Rectangle(0, 0, 100, 50, ccw);
            ASSERT_TRUE(line->IsClosed());
            CParametr d1 = Param("d1", 0), d2 = Param("d2", 30);
            CSolid s;
            ASSERT_EQ(s.ExtrudeContour(line.get(), reverse, &d1, &d2, 0), 0) << ccw << reverse;
            // Two caps and four sides, numbered for the first operation.
            ASSERT_EQ(s.GetSurfaceCount(), 6);
            for (int i = 0; i < 6; ++i) EXPECT_EQ(s.GetSurface(i)->ID, (1u << 16) | static_cast<DWORD>(i));
            EXPECT_NEAR(s.GetVolume(0.1), 150000.0, 1e-6) << "ccw " << ccw << " reverse " << reverse;
            CBoundBox box;
            s.GetBoundBox(box);
            // The reverse flag sends the body below the drawing plane: distances 0 and 30 then
            // span z = -30 to 0, so the far end is read from ZMin instead of ZMax. The inside
            // point below changes sign for the same reason.
            EXPECT_NEAR(reverse ? box.ZMin : box.ZMax, reverse ? -30.0 : 30.0, 1e-9);
            EXPECT_EQ(s.IsPointInside(CPoint3d(50, 25, reverse ? -15 : 15)), 1);
            ASSERT_EQ(s.GetDimCount(), 2);
            ASSERT_EQ(s.GetNumFunctions(), 1);
            auto* step = DynamicDowncast<CParamFunction>(s.GetFunction(0));
            ASSERT_NE(step, nullptr);
            EXPECT_EQ(step->m_Code, static_cast<DWORD>(kStepExtrudeContour));
            auto* record = dynamic_cast<CParamDataExtrude*>(step->GetParamData());
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->m_Reverse, reverse);
            // The slope angle is held as a parameter id, and 0 stands for no angle: ExtrudeContour
            // was given none.
            EXPECT_EQ(record->m_IdSlopeAngle, 0u);
        }
}

TEST(SolidExtrude, RoundedCornersGetFacesOfTheirOwn)
{
    // Every corner rounded with radius 10: the plan loses (4 - pi) r^2.
    for (bool ccw : {true, false}) {
        auto line = Rectangle(0, 0, 100, 50, ccw);
        for (int id = 0; id < 4; ++id) ASSERT_EQ(line->AddFilletByRadius(10, id, 1), 0) << id;
        ASSERT_EQ(line->GetFilletCount(), 4);
        CParametr d1 = Param("d1", 0), d2 = Param("d2", 30);
        CSolid s;
        ASSERT_EQ(s.ExtrudeContour(line.get(), 0, &d1, &d2, 0), 0);
        EXPECT_EQ(s.GetSurfaceCount(), 2 + 4 + 4);
        // Each corner loses a 10 x 10 square less a quarter disc; the four together lose 400 -
        // 314.16 = 85.84, leaving 4914.16. Over the height of 30 that is about 2575 of volume, far
        // more than the 0.2 % tolerance (about 295), so a corner left sharp would be noticed.
        const double area = 5000 - (4 - kPi) * 100;
        EXPECT_NEAR(s.GetVolume(0.02), 30 * area, 30 * area * 0.002) << ccw;
    }
}

TEST(SolidExtrude, RefusalsOpenLinesAndMissingDistances)
{
    MessageCapture sink;
    auto line = Rectangle(0, 0, 10, 10, true);
    CParametr a = Param("a", 20), b = Param("b", 20), c = Param("c", 5);
    CSolid s;
    // Equal distances (20 and 20) would give a body without height, and the next call puts the
    // second distance (5) below the first (20). Both return 1; the message is looked for once
    // after the two calls, so it may come from either.
    EXPECT_EQ(s.ExtrudeContour(line.get(), 0, &a, &b, 0), 1);
    EXPECT_EQ(s.ExtrudeContour(line.get(), 0, &a, &c, 0), 1);
    EXPECT_TRUE(sink.Saw("Невозможная геометрия"));
    EXPECT_EQ(s.ExtrudeContour(nullptr, 0, &a, &b, 0), 1);
    EXPECT_TRUE(sink.Saw("gener==NULL"));
    // After three refusals the solid must still have neither faces nor steps. The valid extrusion
    // below reuses the same object and counts on starting from nothing.
    EXPECT_EQ(s.GetSurfaceCount(), 0);
    EXPECT_EQ(s.GetNumFunctions(), 0);

    // A missing first distance is 0 and gets no dimension.
    ASSERT_EQ(s.ExtrudeContour(line.get(), 0, nullptr, &c, 0), 0);
    EXPECT_NEAR(s.GetVolume(0.1), 500.0, 1e-6);
    EXPECT_EQ(s.GetDimCount(), 1);

    // An open line: side faces only, one per segment, none for a segment
    // too short to carry one.
    const CPoint3d pts[4] = {{0, 0, 0}, {10, 0, 0}, {10, 0.01, 0}, {10, 10, 0}};
    CSmartLine open(pts, 4);
    ASSERT_FALSE(open.IsClosed());
    CSolid walls;
    ASSERT_EQ(walls.ExtrudeContour(&open, 0, nullptr, &c, 0), 0);
    // The line has three segments, 10, 0.01 and 9.99 long. The middle one gets no face, and being
    // open the line gets no caps either, which leaves two.
    EXPECT_EQ(walls.GetSurfaceCount(), 2);
}

TEST(SolidExtrude, OutlineWithAHoleEitherWayRound)
{
    // A hole is recognised as such whichever way it runs relative to the outline. In both cases
    // the plan area is 5000 - 400, and the hole adds four side faces to the outline's four and the
    // two caps.
    for (bool holeCcw : {true, false}) {
        auto outer = Rectangle(0, 0, 100, 50, true);
        auto hole = Rectangle(40, 15, 20, 20, holeCcw);
        CObArray lines;
        lines.Add(outer.get());
        lines.Add(hole.get());
        CParametr d1 = Param("d1", 0), d2 = Param("d2", 30);
        CSolid s;
        ASSERT_EQ(s.ExtrudeLines(&lines, 0, &d1, &d2, 0), 0);
        EXPECT_EQ(s.GetSurfaceCount(), 2 + 4 + 4);
        EXPECT_NEAR(s.GetVolume(0.1), 30.0 * (5000.0 - 400.0), 1.0) << holeCcw;
        // The hole covers x 40 to 60 and y 15 to 35, so (50, 25) is its middle and must count as
        // outside, while (10, 25) lies in the material between outline and hole.
        EXPECT_EQ(s.IsPointInside(CPoint3d(50, 25, 10)), 0);
        EXPECT_EQ(s.IsPointInside(CPoint3d(10, 25, 10)), 1);
        auto* step = DynamicDowncast<CParamFunction>(s.GetFunction(0));
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->m_Code, static_cast<DWORD>(kStepExtrudeLines));
        EXPECT_EQ(step->GetParamData()->GetNumSources(), 2);
    }
    MessageCapture sink;
    CObArray none;
    CParametr d1 = Param("d1", 0), d2 = Param("d2", 30);
    CSolid s;
    EXPECT_EQ(s.ExtrudeLines(&none, 0, &d1, &d2, 0), 1);
    EXPECT_TRUE(sink.Saw("No Gener Lines"));
}

TEST(SolidExtrude, SquareSweptAlongAStraightGuide)
{
    auto square = Rectangle(-5, -5, 10, 10, true);
    const CPoint3d g[3] = {{0, 0, 0}, {0, 0, 25}, {0, 0, 50}};
    CSpline guide(g, 3);
    CObArray lines;
    lines.Add(square.get());
    CSolid s;
    ASSERT_EQ(s.CreateFromGeneratorsAlongGuide(&lines, &guide, 1, 0), 0);
    EXPECT_EQ(s.GetSurfaceCount(), 6);
    // The 10 x 10 square carried over the guide's length of 50 gives 5000; the tolerance is 0.1 %
    // of it. The guide is a spline through three points in line, so the sweep should come out as a
    // plain prism.
    EXPECT_NEAR(s.GetVolume(0.1), 5000.0, 5.0);
    // Unlike the extrusions above, this builder adds faces without recording a step, so there is
    // nothing for a rebuild to replay.
    EXPECT_EQ(s.GetNumFunctions(), 0);
}

TEST(SolidExtrude, FaceBuildersOfWallsAndCuts)
{
    const CPoint3d a[3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    const CPoint3d b[3] = {{0, 0, 5}, {10, 0, 5}, {10, 10, 5}};
    CSmartLine la(a, 3), lb(b, 3);
    CPoint3d up(0, 0, 1);
    CSolid s;
    EXPECT_EQ(s.ExtrudeLineFaces(&la, &up, 0, 3, 0, 4), 0);
    EXPECT_EQ(s.GetSurfaceCount(), 2);
    // The last argument of the builder, 4, ends up in the upper 16 bits of the face id, and the
    // face's place within the operation in the lower ones. The three-point line has two segments,
    // so the second face has index 1.
    EXPECT_EQ(s.GetSurface(1)->ID, (4u << 16) | 1);
    // The lines lie at z = 0 and z = 5, and the 2 shifts both along the up direction. That is why
    // the box of the last face runs from 2 to 7 and not from 0 to 5. The new faces join the two
    // already there.
    EXPECT_EQ(s.RuledBetweenLines(&la, &lb, &up, 2, 1, 5), 0);
    ASSERT_EQ(s.GetSurfaceCount(), 4);
    CBoundBox box;
    s.GetSurface(3)->GetBoundBox(box);
    EXPECT_NEAR(box.ZMin, 2, 1e-6);
    EXPECT_NEAR(box.ZMax, 7, 1e-6);
}

// ---- Revolutions ------------------------------------------------------------------------------------------

namespace {

// A width by height rectangle standing in the XZ plane at x0.
std::unique_ptr<CSmartLine> StandingRectangle(double x0, double w, double h, bool ccw)
{
    auto line = Rectangle(x0, 0, w, h, ccw);
    // A quarter turn about the x axis takes (x, y, 0) to (x, 0, y), so the rectangle's height
    // becomes its z extent. The caller checks ZMax = 20, since a turn the other way would leave it
    // hanging from 0 to -20.
    line->Rotate(CPoint3d(0, 0, 0), CPoint3d(100, 0, 0), kPi / 2);
    return line;
}

}  // namespace

TEST(SolidRevolve, RingOfARectangleAndItsParts)
{
    for (bool ccw : {true, false}) {
        auto line = StandingRectangle(30, 10, 20, ccw);
        CBoundBox box;
        line->GetBoundBox(box);
        ASSERT_NEAR(box.ZMax, 20, 1e-9);
        CPoint3d o(0, 0, 0), z(0, 0, 1);
        CSolid ring;
        ASSERT_EQ(ring.Revolve(line.get(), &o, &z, 0), 0);
        // A closed contour: four side faces, no discs.
        EXPECT_EQ(ring.GetSurfaceCount(), 4);
        // Pappus's rule: the section's area times the path of its centroid. The 10 x 20 rectangle
        // starts at x = 30, so the centroid runs at radius 35: 2 pi x 35 x 200, about 43982.
        const double whole = 2 * kPi * 35 * 200;
        EXPECT_NEAR(ring.GetVolume(0.02), whole, whole * 0.003) << ccw;
        // The contour was drawn in the XZ plane; this point lies a quarter turn away from it, in
        // the middle of the section, and so shows that the body really goes round. The next one is
        // on the axis, inside the ring's opening.
        EXPECT_EQ(ring.IsPointInside(CPoint3d(0, 35, 10)), 1);
        EXPECT_EQ(ring.IsPointInside(CPoint3d(0, 0, 10)), 0);

        // A quarter and three quarters get flat ends.
        for (double part : {0.25, 0.75}) {
            CSolid piece;
            ASSERT_EQ(piece.RevolveBy(line.get(), &o, &z, 2 * kPi * part, 0), 0);
            // The four side faces plus a flat end at the start and at the finish of the turn.
            // Taking both 0.25 and 0.75 covers a part below and a part above half a turn.
            EXPECT_EQ(piece.GetSurfaceCount(), 6);
            EXPECT_NEAR(piece.GetVolume(0.02), whole * part, whole * part * 0.005) << ccw << " " << part;
        }
    }
}

TEST(SolidRevolve, OpenLinesGetDiscsWhereTheirEndsLeaveTheAxis)
{
    CPoint3d o(0, 0, 0), z(0, 0, 1);
    // Ends on the axis: no discs; the solid is the cylinder r 30, h 20.
    const CPoint3d onAxis[4] = {{0, 0, 0}, {30, 0, 0}, {30, 0, 20}, {0, 0, 20}};
    CSmartLine cup(onAxis, 4);
    CSolid a;
    ASSERT_EQ(a.Revolve(&cup, &o, &z, 0), 0);
    // One face per segment: the two level segments sweep the bottom and top discs, the upright one
    // the mantle. The line itself is open, but with both ends on the axis the body is closed.
    EXPECT_EQ(a.GetSurfaceCount(), 3);
    const double cylinder = kPi * 900 * 20;
    EXPECT_NEAR(a.GetVolume(0.02), cylinder, cylinder * 0.003);

    // One upright segment off the axis: two discs close it, either way up.
    for (bool up : {true, false}) {
        const CPoint3d side[2] = {{30, 0, up ? 0.0 : 20.0}, {30, 0, up ? 20.0 : 0.0}};
        CSmartLine mantle(side, 2);
        CSolid b;
        ASSERT_EQ(b.Revolve(&mantle, &o, &z, 0), 0);
        EXPECT_EQ(b.GetSurfaceCount(), 3);
        EXPECT_NEAR(b.GetVolume(0.02), cylinder, cylinder * 0.003) << up;
        // The revolution leaves its axis in the solid as a contour. It starts at the foot of the
        // line's first point on the axis, so z is 0 for the rising segment and 20 for the falling
        // one.
        ASSERT_EQ(b.GetContourCount(), 1);
        auto* axis = dynamic_cast<CLineFig*>(b.GetContour(0));
        ASSERT_NE(axis, nullptr);
        EXPECT_NEAR(axis->GetPoint(0)->DistanceTo(CPoint3d(0, 0, up ? 0 : 20)), 0, 1e-9);
    }
    MessageCapture sink;
    CSolid none;
    EXPECT_EQ(none.Revolve(nullptr, &o, &z, 0), 1);
    EXPECT_TRUE(sink.Saw("gener==NULL"));
    // A part turn of an open line would stay open: refused.
    EXPECT_EQ(none.RevolveBy(&cup, &o, &z, kPi, 0), 1);
    // The full turn of this same line succeeded above, so the half turn is refused because of the
    // angle and not because of the line. Neither refusal may leave a face behind.
    EXPECT_EQ(none.GetSurfaceCount(), 0);
}

// ---- Conic solid and quilt ------------------------------------------------------------------------------

TEST(SolidConic, ParabolicSectionsGiveTheirAnalyticVolume)
{
    // Arcs from y = -10 to y = 10 whose end tangents meet 20 above the
    // chord: with shape 0.5 each is a parabola 10 high, its segment
    // (2/3) 20 x 10, along 100.
    CLineFig a(CPoint3d(0, -10, 0), CPoint3d(100, -10, 0));
    CLineFig b(CPoint3d(0, 0, 20), CPoint3d(100, 0, 20));
    CLineFig c(CPoint3d(0, 10, 0), CPoint3d(100, 10, 0));
    CSolid s;
    ASSERT_EQ(s.CreateConic(&a, &b, &c, nullptr, 0.5, 0.5, 0), 0);
    ASSERT_EQ(s.GetSurfaceCount(), 1);
    // A parabolic segment of chord 20 and height 10 has the area 133.33, and over the length of
    // 100 that makes 13333.3; 40 is about 0.3 % of it. The solid is one open face, so the volume
    // is taken down to the plane z = 0 and not from GetVolume.
    EXPECT_NEAR(VolumeOverPlan(*s.GetSurface(0)), 100.0 * 2.0 / 3.0 * 20.0 * 10.0, 40.0);
    auto* step = DynamicDowncast<CParamFunction>(s.GetFunction(0));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->m_Code, static_cast<DWORD>(kStepConic2));
    auto* record = dynamic_cast<CParamDataConic*>(step->GetParamData());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_Shape1, 0.5);
    // The three lines count as sources; the null passed in fourth place does not.
    EXPECT_EQ(record->GetNumSources(), 3);

    // A failing builder adds nothing.
    MessageCapture sink;
    CSolid none;
    EXPECT_EQ(none.CreateConic(&a, nullptr, &c, nullptr, 0.5, 0.5, 0), 1);
    EXPECT_EQ(none.GetSurfaceCount(), 0);
    EXPECT_EQ(none.GetNumFunctions(), 0);
}

TEST(SolidQuilts, SixFacesOfABoxCloseIntoTheBox)
{
    CSolid block;
    CParametr dx = Param("dx", 10), dy = Param("dy", 20), dz = Param("dz", 30);
    ASSERT_EQ(block.CreateBlock(nullptr, &dx, &dy, &dz, 0), 0);
    // The unique pointers own the copies, while the CObArray holds only raw pointers to them. They
    // have to outlive both the building of the quilt and the comparison of addresses further down.
    std::vector<std::unique_ptr<CFreeSurface>> free;
    CObArray surfaces;
    for (CSurface* f : block.m_Surface) {
        free.push_back(std::make_unique<CFreeSurface>(*f));
        surfaces.Add(free.back().get());
    }
    CSolid quilt;
    ASSERT_EQ(quilt.CreateFromSurfaces(&surfaces, 0), 0);
    ASSERT_EQ(quilt.GetSurfaceCount(), 6);
    // The faces are numbered afresh as those of the quilt's own first operation, in the order in
    // which the surfaces were handed over.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(quilt.GetSurface(i)->ID, (1u << 16) | static_cast<DWORD>(i));
    EXPECT_NEAR(quilt.GetVolume(0.1), 6000.0, 1e-6);
    // The free surfaces stay as they were; the faces are copies.
    for (size_t i = 0; i < free.size(); ++i) EXPECT_NE(static_cast<CSurface*>(free[i].get()), quilt.GetSurface(static_cast<int>(i)));
    auto* step = DynamicDowncast<CParamFunction>(quilt.GetFunction(0));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->m_Code, static_cast<DWORD>(kStepQuilts));
    EXPECT_EQ(step->GetParamData()->GetNumSources(), 6);
}

// ---- Replays and records ---------------------------------------------------------------------------------

class ExtrudeDoc : public doctest::DocTest {};

namespace {

// One operation built in the document: it makes its solid, then a change
// the replay must follow (a parameter or a source moved), and the volume
// expected before and after.
struct ReplayCase {
    const char* name;
    // Returns the solid after adding it and its sources to the document. The pointer is used only
    // while that document lives.
    std::function<CSolid*(CVexoDoc&)> build;
    std::function<void(CVexoDoc&)> change;
    // A negative value marks a case whose result is an open face: the tests then skip the volume
    // comparisons and check only steps and face ids.
    double before;
    double after;
    double tolerance;
};

// The document takes the line over, hence the release; the raw pointer returned lets the case name
// the line as a source.
CSmartLine* AddLine(CVexoDoc& doc, std::unique_ptr<CSmartLine> line)
{
    CSmartLine* l = line.release();
    EXPECT_EQ(doc.AddFigure(l), 0);
    return l;
}

CSolid* AddSolid(CVexoDoc& doc)
{
    // Added before it is built, so that it finds its sources and parameters.
    auto* s = new CSolid;
    EXPECT_EQ(doc.AddFigure(s, 0), 0);
    return s;
}

// The ASSERT ends only this helper, not the calling test: an unknown name is reported as a failure
// and the test goes on to its rebuild.
void SetParam(CVexoDoc& doc, const char* name, const char* expression)
{
    CParametr* p = doc.GetParamTable(CPartID())->FindParam(name);
    ASSERT_NE(p, nullptr) << name;
    // The new expression is set with the parameter's owner, and the parameter is then marked as
    // changed. Nothing is rebuilt here; the solid follows when the test calls Rebuild.
    p->SetExpression(expression, doc.GetParamOwner(p));
    p->m_Changed = 1;
}

// The order and the parameter names matter. The store test builds every case into one document, so
// no two cases share a name, and it finds the revolution by its position, the fourth.
std::vector<ReplayCase> ReplayCases()
{
    const double ring = 2 * kPi * 35 * 200;
    return {
        {"contour",
         [](CVexoDoc& doc) {
             CSmartLine* line = AddLine(doc, Rectangle(0, 0, 100, 50, false));
             CSolid* s = AddSolid(doc);
             // The change raises e2 from 30 to 60, so the height and with it the volume double:
             // 5000 x 30 = 150000 becomes 300000. The outline runs clockwise here, so the replay
             // also covers that direction.
             s->ExtrudeContour(line, 0, doc.AddParam("e1", "0", nullptr, 0), doc.AddParam("e2", "30", nullptr, 0), 0);
             return s;
         },
         [](CVexoDoc& doc) { SetParam(doc, "e2", "60"); }, 150000, 300000, 1e-6},
        {"lines",
         [](CVexoDoc& doc) {
             CObArray lines;
             lines.Add(AddLine(doc, Rectangle(0, 0, 100, 50, true)));
             lines.Add(AddLine(doc, Rectangle(40, 15, 20, 20, false)));
             CSolid* s = AddSolid(doc);
             // The plan area is 5000 - 400 = 4600. Moving the first distance from 0 to -10 makes
             // the body 20 thick instead of 10, so 46000 becomes 92000; extruding to the reverse
             // side does not affect this.
             s->ExtrudeLines(&lines, 1, doc.AddParam("l1", "0", nullptr, 0), doc.AddParam("l2", "10", nullptr, 0), 0);
             return s;
         },
         [](CVexoDoc& doc) { SetParam(doc, "l1", "-10"); }, 46000, 92000, 1.0},
        {"sketch",
         [](CVexoDoc& doc) {
             CSmartLine* line = AddLine(doc, Rectangle(0, 0, 10, 10, true));
             CSolid* s = AddSolid(doc);
             // The record names its parameters by id and not by pointer, and the id 0 in the
             // angle's place means no slope. With a 10 x 10 square the volume goes from 500 to 700
             // as s2 goes from 5 to 7.
             CParamDataExtrude record(CSelectPrim(line), doc.AddParam("s1", "0", nullptr, 0)->m_Id,
                                      doc.AddParam("s2", "5", nullptr, 0)->m_Id, 0, 0);
             s->Extrude(&record, 0);
             return s;
         },
         [](CVexoDoc& doc) { SetParam(doc, "s2", "7"); }, 500, 700, 1e-6},
        {"revolve",
         [](CVexoDoc& doc) {
             CSmartLine* line = AddLine(doc, StandingRectangle(30, 10, 20, true));
             CSolid* s = AddSolid(doc);
             CPoint3d o(0, 0, 0), z(0, 0, 1);
             // The change shifts the contour and not the axis, so the centroid's radius grows from
             // 35 to 45. The replay must take the line's new position from the document to reach 2
             // pi x 45 x 200.
             s->Revolve(line, &o, &z, 0);
             return s;
         },
         [](CVexoDoc& doc) {
             // The contour itself moves out by 10: the ring grows.
             for (int i = 0; i < doc.GetNumFigure(0); ++i)
                 if (auto* l = dynamic_cast<CSmartLine*>(doc.Get_Figure_by_index(i))) l->Move(CPoint3d(1, 0, 0), 10);
         },
         ring, 2 * kPi * 45 * 200, ring * 0.004},
        {"quilts",
         [](CVexoDoc& doc) {
             CSolid block;
             CParametr dx = Param("dx", 10), dy = Param("dy", 20), dz = Param("dz", 30);
             block.CreateBlock(nullptr, &dx, &dy, &dz, 0);
             CObArray surfaces;
             for (CSurface* f : block.m_Surface) {
                 // The block is a local helper that is gone once the case is built. The copies are
                 // separate figures of the document, so the quilt's sources remain available for
                 // the replay.
                 auto* free = new CFreeSurface(*f);
                 doc.AddFigure(free);
                 surfaces.Add(free);
             }
             CSolid* s = AddSolid(doc);
             s->CreateFromSurfaces(&surfaces, 0);
             return s;
         },
         [](CVexoDoc&) {}, 6000, 6000, 1e-6},
        {"conic",
         [](CVexoDoc& doc) {
             CFigure* lines[3] = {new CLineFig(CPoint3d(0, -10, 0), CPoint3d(100, -10, 0)),
                                  new CLineFig(CPoint3d(0, 0, 20), CPoint3d(100, 0, 20)),
                                  new CLineFig(CPoint3d(0, 10, 0), CPoint3d(100, 10, 0))};
             for (CFigure* f : lines) doc.AddFigure(f);
             CSolid* s = AddSolid(doc);
             s->CreateConic(lines[0], lines[1], lines[2], nullptr, 0.5, 0.5, 0);
             return s;
         },
         [](CVexoDoc&) {}, -1, -1, 0},
    };
}

}  // namespace

TEST_F(ExtrudeDoc, EveryStepReplaysWithTheSameFaceIds)
{
    for (const ReplayCase& c : ReplayCases()) {
        CVexoDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        CSolid* s = c.build(doc);
        ASSERT_EQ(s->GetNumFunctions(), 1) << c.name;
        if (c.before >= 0) {
            EXPECT_NEAR(s->GetVolume(0.02), c.before, c.tolerance) << c.name;
        }
        // Taken before the change, since the point is that a rebuild gives back the same numbers
        // in the same order: anything that refers to a face by its id must still find it
        // afterwards.
        const std::vector<DWORD> ids = FaceIds(*s);
        ASSERT_FALSE(ids.empty()) << c.name;
        c.change(doc);
        ASSERT_EQ(s->Rebuild(1), 0) << c.name;
        EXPECT_EQ(FaceIds(*s), ids) << c.name;
        if (c.after >= 0) {
            EXPECT_NEAR(s->GetVolume(0.02), c.after, c.tolerance) << c.name;
        }
        // One operation was carried out, so the next is number 2, even after the replay. If a
        // rebuild took a new number, the upper half of the face ids would change with it.
        EXPECT_EQ(s->m_NextOperation, 2) << c.name;
    }
}

TEST_F(ExtrudeDoc, RecordsStoreLoadAndReplayAfterLoading)
{
    const std::string path = PathOf("extrude.wrk");
    std::vector<DWORD> solids;
    std::vector<double> volumes;
    {
        CVexoDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        for (const ReplayCase& c : ReplayCases()) {
            CSolid* s = c.build(doc);
            ASSERT_EQ(s->GetNumFunctions(), 1) << c.name;
            // Pointers do not survive the save and load, so the solids are remembered by figure
            // id. The volume is noted for all cases, also for the open face, where it is later
            // ignored.
            solids.push_back(s->m_ID);
            volumes.push_back(s->GetVolume(0.02));
        }
        ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    }
    CVexoDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(path.c_str()));
    // The builders are not run again here; the list only supplies the names for messages and the
    // sign of the expected volume, and its order matches that of the stored ids.
    const std::vector<ReplayCase> cases = ReplayCases();
    for (size_t i = 0; i < solids.size(); ++i) {
        auto* s = dynamic_cast<CSolid*>(loaded.GetFigure(CPartID(), solids[i]));
        ASSERT_NE(s, nullptr) << cases[i].name;
        ASSERT_EQ(s->GetNumFunctions(), 1);
        const std::vector<DWORD> ids = FaceIds(*s);
        // Tessellated afresh after loading: the same body within the chord
        // (an open face has no volume to compare).
        const bool closed = cases[i].before >= 0;
        if (closed) {
            EXPECT_NEAR(s->GetVolume(0.02), volumes[i], std::fabs(volumes[i]) * 0.005 + 1e-6) << cases[i].name;
        }
        // Nothing was changed after loading, so this rebuild must reproduce the body from the
        // loaded records and sources alone, with the same ids and the same volume.
        ASSERT_EQ(s->Rebuild(1), 0) << cases[i].name;
        EXPECT_EQ(FaceIds(*s), ids) << cases[i].name;
        if (closed) {
            EXPECT_NEAR(s->GetVolume(0.02), volumes[i], std::fabs(volumes[i]) * 0.005 + 1e-6) << cases[i].name;
        }
    }
    // The revolution's axis was kept in world coordinates.
    auto* ring = dynamic_cast<CSolid*>(loaded.GetFigure(CPartID(), solids[3]));
    // Index 3 is the revolution only because it is the fourth entry of ReplayCases; a case
    // inserted before it shifts this.
    auto* step = DynamicDowncast<CParamFunction>(ring->GetFunction(0));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->m_Code, static_cast<DWORD>(kStepRevolve));
    EXPECT_EQ(step->GetParamData()->m_Direction, CPoint3d(0, 0, 1));
    // Revolve was called without an angle, and the full turn is recorded as distance 0.
    EXPECT_EQ(step->GetParamData()->m_Distance, 0.0);
}

namespace {

// The far cap of a sloped extrusion is built in the active document's
// system: the test's document is the active one while it runs.
CVexoDoc* g_Active = nullptr;
// Sets the provider for the lifetime of a scope, so it is taken back even when an ASSERT leaves
// the test early. Declared after the document, it is destroyed before it, and the provider never
// returns a dead document. Scopes must not be nested: the destructor resets to null, not to the
// previous document.
struct ActiveDocument {
    explicit ActiveDocument(CVexoDoc& doc)
    {
        // The provider lambda captures nothing and reads the document through this global, which
        // is therefore set first.
        g_Active = &doc;
        SetActiveDocumentProvider([] { return g_Active; });
    }
    ~ActiveDocument()
    {
        SetActiveDocumentProvider(nullptr);
        g_Active = nullptr;
    }
};

}  // namespace

TEST_F(ExtrudeDoc, SlopedExtrusionOfASquareIsAFrustum)
{
    for (bool ccw : {true, false}) {
        CVexoDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        ActiveDocument active(doc);
        CSmartLine* line = AddLine(doc, Rectangle(0, 0, 20, 20, ccw));
        CSolid* s = AddSolid(doc);
        CParametr* d1 = doc.AddParam("t1", "0", nullptr, 0);
        CParametr* d2 = doc.AddParam("t2", "10", nullptr, 0);
        CParametr* angle = doc.AddParam("ta", "5", nullptr, 0);
        CParamDataExtrude record(CSelectPrim(line), d1->m_Id, d2->m_Id, angle->m_Id, 0);
        ASSERT_EQ(s->Extrude(&record, 0), 0) << ::testing::PrintToString(sink.texts);
        auto* step = DynamicDowncast<CParamFunction>(s->GetFunction(0));
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->m_Code, static_cast<DWORD>(kStepExtrude));
        // Bottom cap, four sides mitred at the corners, top cap: the sides
        // lean in by 5 degrees, whichever way the square runs.
        EXPECT_EQ(s->GetSurfaceCount(), 6);
        // Each side moves in by 10 tan 5 degrees = 0.875 over the height, so the top edge is 18.25
        // long. The frustum formula h / 3 (A1 + A2 + sqrt(A1 A2)) then gives about 3660, against
        // 4000 for the straight prism.
        const double top = 20 - 2 * std::tan(5 * kPi / 180) * 10, bottom = 20;
        const double frustum = 10.0 / 3 * (bottom * bottom + top * top + bottom * top);
        EXPECT_NEAR(s->GetVolume(0.02), frustum, frustum * 0.002) << ccw;
        CBoundBox box;
        s->GetBoundBox(box);
        EXPECT_NEAR(box.ZMax, 10, 1e-4);

        // An angle of 0 is the plain extrusion, under its own step.
        angle->SetExpression("0", doc.GetParamOwner(angle));
        CSolid* plain = AddSolid(doc);
        // The record is the one used for the sloped body and still names the angle parameter.
        // Since it holds the id, the new value 0 is read through it, and the choice of the plain
        // step rests on the value, not on a missing id.
        ASSERT_EQ(plain->Extrude(&record, 0), 0);
        EXPECT_EQ(DynamicDowncast<CParamFunction>(plain->GetFunction(0))->m_Code,
                  static_cast<DWORD>(kStepExtrudeContour));
        EXPECT_NEAR(plain->GetVolume(0.1), 4000, 1e-6);
    }
}

namespace {

// The convex polygon (counter-clockwise) with every side moved inward by d
// (outward for a negative d), its corners where the moved sides meet.
std::vector<CPoint3d> InsetPolygon(const std::vector<CPoint3d>& p, double d)
{
    const size_t n = p.size();
    std::vector<CPoint3d> out;
    for (size_t i = 0; i < n; ++i) {
        // Side i - 1 (into corner i) and side i (out of it), each moved along
        // its inward normal.
        const CPoint3d& a0 = p[(i + n - 1) % n];
        // The modulo on both neighbours closes the polygon, so corner 0 meets the last side and
        // the last corner leads back to corner 0. The points are given without a repeated first
        // one, which would make a side of length zero.
        const CPoint3d& a1 = p[i];
        const CPoint3d& b1 = p[(i + 1) % n];
        // The unit normal to the left of the direction u to v. The left is the inside only for a
        // counter-clockwise polygon; a clockwise one would grow where it should shrink.
        auto inward = [](const CPoint3d& u, const CPoint3d& v) {
            const double len = std::hypot(v.x - u.x, v.y - u.y);
            return CPoint3d(-(v.y - u.y) / len, (v.x - u.x) / len, 0);
        };
        const CPoint3d na = inward(a0, a1), nb = inward(a1, b1);
        const CPoint3d pa = a1 + na * d, pb = a1 + nb * d;
        const CPoint3d da = a1 - a0, db = b1 - a1;
        // pa + s da = pb + r db
        const double det = da.x * (-db.y) - da.y * (-db.x);
        // Cramer's rule for the meeting point of the two moved sides. For corner (0,0) of a 100
        // square and d = 1: pa = (1,0), pb = (0,1), det = -10000, s = -0.01, and the result is
        // (1,1). Neighbouring sides must not be parallel, as det would be 0.
        const double s = ((pb.x - pa.x) * (-db.y) - (pb.y - pa.y) * (-db.x)) / det;
        out.push_back(pa + da * s);
    }
    return out;
}

double PolygonArea(const std::vector<CPoint3d>& p)
{
    double a = 0.0;
    for (size_t i = 0; i < p.size(); ++i) {
        const CPoint3d& u = p[i];
        const CPoint3d& v = p[(i + 1) % p.size()];
        // The shoelace sum, with the modulo supplying the closing side. Its sign depends on the
        // running direction, and the absolute value at the end removes it.
        a += u.x * v.y - v.x * u.y;
    }
    return 0.5 * std::fabs(a);
}

}  // namespace

// Tapered extrusions of convex outlines: every level section is the outline
// with its sides moved in by z tan(angle), so the area is quadratic in z and
// the volume is Simpson's rule over three sections. The top cap is the moved
// outline: its area and box are exact, and nothing of the solid reaches
// beyond the wider of the two caps.
TEST_F(ExtrudeDoc, TaperedExtrusionIsExactInVolumeCapsAndBox)
{
    struct {
        const char* name;
        std::vector<CPoint3d> outline;  // counter-clockwise
        bool reversed;                  // the outline given clockwise
        double d1, d2;
        // The angle is given twice: as the text the parameter parses and as the number the
        // expected values are worked out from. The two must agree; "7 30" is read as degrees and
        // minutes, hence 7.5.
        const char* angle;
        double degrees;
    } cases[] = {
        {"square narrowing", {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}}, false, 0, 50, "5", 5},
        {"rectangle lifted", {{0, 0, 0}, {100, 0, 0}, {100, 60, 0}, {0, 60, 0}}, false, 10, 40, "10", 10},
        {"rectangle clockwise", {{0, 0, 0}, {100, 0, 0}, {100, 60, 0}, {0, 60, 0}}, true, 0, 30, "7 30", 7.5},
        {"triangle", {{0, 0, 0}, {100, 0, 0}, {50, 80, 0}}, false, 0, 20, "5", 5},
        {"square widening", {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}}, false, 0, 50, "-5", -5},
    };
    for (const auto& c : cases) {
        CVexoDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        ActiveDocument active(doc);
        std::vector<CPoint3d> given = c.outline;
        // Only the drawn line is reversed. c.outline stays counter-clockwise, because InsetPolygon
        // needs that for the expected sections.
        if (c.reversed) std::reverse(given.begin(), given.end());
        CSmartLine* line = AddLine(doc, Polygon(given));
        CSolid* s = AddSolid(doc);
        CParametr* d1 = doc.AddParam("t1", FormatString("%g", c.d1), nullptr, 0);
        CParametr* d2 = doc.AddParam("t2", FormatString("%g", c.d2), nullptr, 0);
        CParametr* angle = doc.AddParam("ta", c.angle, nullptr, 0);
        CParamDataExtrude record(CSelectPrim(line), d1->m_Id, d2->m_Id, angle->m_Id, 0);
        ASSERT_EQ(s->Extrude(&record, 0), 0) << c.name << ::testing::PrintToString(sink.texts);

        // The taper acts over the height between the two distances, so the lifted rectangle (10 to
        // 40) has h = 30 and its full outline at z = 10. For the widening case k is negative and
        // the inset becomes an outset.
        const double h = c.d2 - c.d1, k = std::tan(c.degrees * kPi / 180);
        const std::vector<CPoint3d> mid = InsetPolygon(c.outline, k * h / 2), top = InsetPolygon(c.outline, k * h);
        // For the narrowing square the sections are 10000, about 9144 and about 8327, which makes
        // 50 / 6 x 54904, about 457531.
        const double volume = h / 6 * (PolygonArea(c.outline) + 4 * PolygonArea(mid) + PolygonArea(top));
        ASSERT_EQ(s->Tessellate(0.05, 1), 0) << c.name;
        // With straight outlines every face is flat, so the tessellation loses nothing to chords
        // and the tolerance can be as tight as 1e-7 of the volume.
        EXPECT_NEAR(s->GetVolume(0.05), volume, volume * 1e-7) << c.name;

        // The caps: the faces lying in the planes z = d1 and z = d2.
        CSurface *bottom = nullptr, *cap = nullptr;
        // The caps are found by where they lie and not by index. A side face spans both planes, so
        // its box never fits either test.
        for (CSurface* f : s->m_Surface) {
            CBoundBox b;
            f->GetBoundBox(b);
            if (std::fabs(b.ZMin - c.d1) < 1e-6 && std::fabs(b.ZMax - c.d1) < 1e-6) bottom = f;
            if (std::fabs(b.ZMin - c.d2) < 1e-6 && std::fabs(b.ZMax - c.d2) < 1e-6) cap = f;
        }
        ASSERT_NE(bottom, nullptr) << c.name;
        ASSERT_NE(cap, nullptr) << c.name;
        EXPECT_NEAR(bottom->GetFace().GetArea(), PolygonArea(c.outline), PolygonArea(c.outline) * 1e-7) << c.name;
        EXPECT_NEAR(cap->GetFace().GetArea(), PolygonArea(top), PolygonArea(top) * 1e-7) << c.name;
        CBoundBox capBox, box;
        cap->GetBoundBox(capBox);
        s->GetBoundBox(box);
        CBoundBox expected;
        for (const CPoint3d& p : top) expected.AddPoint(p);
        EXPECT_NEAR(capBox.XMin, expected.XMin, 1e-6) << c.name;
        EXPECT_NEAR(capBox.XMax, expected.XMax, 1e-6) << c.name;
        EXPECT_NEAR(capBox.YMin, expected.YMin, 1e-6) << c.name;
        EXPECT_NEAR(capBox.YMax, expected.YMax, 1e-6) << c.name;
        // The order matters: the cap's box was compared while this box held the top polygon alone.
        // Adding the outline turns it into the box of the whole body, whichever of the two is
        // wider.
        for (const CPoint3d& p : c.outline) expected.AddPoint(p);
        EXPECT_NEAR(box.XMin, expected.XMin, 1e-6) << c.name;
        EXPECT_NEAR(box.XMax, expected.XMax, 1e-6) << c.name;
        EXPECT_NEAR(box.YMin, expected.YMin, 1e-6) << c.name;
        EXPECT_NEAR(box.YMax, expected.YMax, 1e-6) << c.name;
        // The z limits come from the distances, because the points in the expected box all have z
        // = 0, even for the lifted rectangle.
        EXPECT_NEAR(box.ZMin, c.d1, 1e-6) << c.name;
        EXPECT_NEAR(box.ZMax, c.d2, 1e-6) << c.name;
    }
}

// Skirting boards and tiles against hand-computed values: the two profile
// sections (their extents, and their areas from the section's own curves
// evaluated here), the sweep along a contour, the shared profile sketch;
// the tiles' chessboard, its ends, the set-in top, the quarter turns of the
// textures, the refused sizes and the question before very many tiles.
#include "../document/doc_fixture.h"

#include "architecture/skirting.h"
#include "architecture/smartline.h"
#include "architecture/tile.h"
#include "curves/figures/cubspline.h"
#include "curves/figures/linefig.h"
#include "document/layer.h"
#include "materials/material.h"
#include "solids/profile_construction.h"
#include "solids/solid.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The helpers walk the fixture's document afresh at each call, so a count taken before a step can
// be compared with one taken after it. The messages the code under test puts up are read back
// through the sink.
class TrimsTest : public doctest::ActiveDocTest {
protected:
    // Only smart lines count, so a figure of another class that happens to carry the same name
    // does not disturb the check that a profile sketch exists exactly once.
    int SketchesNamed(const char* name)
    {
        int n = 0;
        for (int i = 0; i < doc.GetNumFigure(1); ++i)
            if (dynamic_cast<CSmartLine*>(doc.Get_Figure_by_index(i)) && doc.Get_Figure_by_index(i)->m_Name == name) ++n;
        return n;
    }
    int Count(const char* className) { return doc.CountOfClass(className); }
    // Compares addresses and never reads through f; a figure counts as present only if this very
    // object is in the list, not an equal copy.
    bool InDocument(const CFigure* f)
    {
        for (int i = 0; i < doc.GetNumFigure(1); ++i)
            if (doc.Get_Figure_by_index(i) == f) return true;
        return false;
    }
};

CBoundBox Box(CFigure* f)
{
    CBoundBox b;
    f->GetBoundBox(b);
    return b;
}

struct Pt {
    double x, y;
};

// The shoelace area of a closed point list.
double Shoelace(const std::vector<Pt>& p)
{
    // Each edge adds the cross product of its two ends, which is twice the signed triangle with
    // the origin. The modulo joins the last point to the first, so callers must not repeat the
    // first point. Taking the absolute value at the end lets an outline run either way round: a
    // unit square sums to 2 or -2 and gives 1 in both cases.
    double twice = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Pt& a = p[i];
        const Pt& b = p[(i + 1) % p.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2;
}

// Points of a cubic Bezier by its Bernstein form, the end left out.
void BezierPoints(Pt a, Pt b, Pt c, Pt d, std::vector<Pt>& out)
{
    // With 400 chords per curve the polygon follows it closely enough for the area tolerances used
    // below. The end is left to the piece that follows, which starts there, so pieces can be
    // chained into one list.
    const int n = 400;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / n, s = 1 - t;
        out.push_back({s * s * s * a.x + 3 * s * s * t * b.x + 3 * s * t * t * c.x + t * t * t * d.x,
                       s * s * s * a.y + 3 * s * s * t * b.y + 3 * s * t * t * c.y + t * t * t * d.y});
    }
}

// Points of a circular arc from the start about the centre to the angle of
// the end point, the short way or the long way round; the end left out.
void ArcPoints(Pt start, Pt centre, Pt end, bool longWay, std::vector<Pt>& out)
{
    // The radius comes from the start alone; the end point only supplies an angle. With rounded
    // coordinates the two distances can differ slightly: the first arc of "Type2" has 6.62 at its
    // start and 6.57 at its end, which is why the callers add the exact end point themselves.
    const double r = std::hypot(start.x - centre.x, start.y - centre.y);
    const double a0 = std::atan2(start.y - centre.y, start.x - centre.x);
    // The difference of two atan2 values can lie anywhere between -2 pi and 2 pi, so it is brought
    // into -pi to pi to get the short way. For the first arc of "Type2" the angles are about 104.9
    // and -13.2 degrees, a sweep of -118.1, that is clockwise over the top.
    double sweep = std::atan2(end.y - centre.y, end.x - centre.x) - a0;
    while (sweep > kPi) sweep -= 2 * kPi;
    while (sweep < -kPi) sweep += 2 * kPi;
    // The long way ends at the same angle but turns in the opposite direction: a short sweep of 90
    // degrees becomes -270.
    if (longWay) sweep += sweep > 0 ? -2 * kPi : 2 * kPi;
    const int n = 400;
    for (int i = 0; i < n; ++i) {
        const double a = a0 + sweep * i / n;
        out.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
}

// Section "Type1": two straight sides, the two Bezier curves of the face
// and the short foot.
double Type1Area()
{
    // The outline runs clockwise: along the foot to the origin, up the straight back to (0, 48),
    // where the first Bezier begins, and down the face. The second Bezier starts where the first
    // ends, at (11.2, 27), and the closing edge of the shoelace sum finishes the foot.
    std::vector<Pt> p = {{19, 0}, {0, 0}};
    BezierPoints({0, 48}, {9.5, 48}, {11.3, 37.7}, {11.2, 27}, p);
    BezierPoints({11.2, 27}, {11.1, 16}, {10.6, 3.5}, {19, 1.4}, p);
    return Shoelace(p);
}

// Section "Type2" without its four small roundings: three quarter-like
// arcs (the middle one hollow) on a back cut at 45 degrees.
double Type2AreaSharp()
{
    // The order of the points is the outline itself, clockwise from the top of the back. Each arc
    // is followed by its own end point, and the straight step to the start of the next arc, such
    // as (13.6, 35.6) to (18.3, 35.6), comes from the points being neighbours in the list.
    std::vector<Pt> p = {{0, 48}, {5.5, 48}};
    ArcPoints({5.5, 43.5}, {7.2, 37.1}, {13.6, 35.6}, false, p);
    p.push_back({13.6, 35.6});
    // The centre (38.4, 38.3) lies outside the section, so this arc turns counter-clockwise while
    // its two neighbours turn clockwise, which makes the face hollow here.
    ArcPoints({18.3, 35.6}, {38.4, 38.3}, {35.5, 18.3}, false, p);
    p.push_back({35.5, 18.3});
    ArcPoints({35.5, 13.7}, {36.7, 6.9}, {43.5, 5.5}, false, p);
    // The last two points make the slanted back: the edge from (38, 0) to (0, 38) takes a triangle
    // of 38 x 38 / 2 = 722 off the corner at the origin.
    for (Pt q : std::vector<Pt>{{43.5, 5.5}, {47.8, 5.5}, {47.8, 0}, {38, 0}, {0, 38}}) p.push_back(q);
    return Shoelace(p);
}

// Sums over all elements, since a construction holds one per guide segment. Elements that are not
// solids are passed over, so a construction without solids gives 0 instead of failing.
double Volume(CProfileConstruction* c)
{
    double v = 0;
    for (int i = 0; i < c->GetNumElements(); ++i)
        if (auto* m = dynamic_cast<CSolid*>(c->GetElement(i))) v += m->GetVolume(0.01);
    return v;
}

}  // namespace

// ---- Skirting boards ---------------------------------------------------------------

TEST_F(TrimsTest, TheTwoSectionsHaveTheirExtentsAndAreas)
{
    struct Case {
        int section;
        const char* name;
        int segments;
        double depth, height;  // the profile's extent in x and y
        double area;           // from the section's curves, evaluated here
        double areaTolerance;  // the roundings "Type2" leaves out above
    };
    // A rounding of radius 1.5 at a right angle takes 1.5^2 (1 - pi/4) = 0.48;
    // four of them, at various angles, stay below 2.5 together.
    const Case cases[] = {
        {CSkirtingBoard::kType1, "Skirting Board Profile 0", 5, 19, 48, Type1Area(), 0.5},
        {CSkirtingBoard::kType2, "Skirting Board Profile 1", 12, 47.8, 48, Type2AreaSharp(), 2.5},
    };
    for (const Case& c : cases) {
        // The new sketch belongs to the caller until the document has taken it, so the smart
        // pointer frees it when one of the checks before that ends the test.
        std::unique_ptr<CSmartLine> profile(CSkirtingBoard::MakeProfile(c.section));
        ASSERT_NE(profile, nullptr) << c.name;
        EXPECT_EQ(std::string(profile->m_Name.GetString()), c.name);
        EXPECT_EQ(profile->GetNumLines(), c.segments) << c.name;
        EXPECT_TRUE(profile->IsClosedGeometry()) << c.name;
        CBoundBox b = Box(profile.get());
        EXPECT_NEAR(b.XMin, 0, 0.05) << c.name;
        EXPECT_NEAR(b.XMax, c.depth, 0.05) << c.name;
        EXPECT_NEAR(b.YMin, 0, 0.05) << c.name;
        EXPECT_NEAR(b.YMax, c.height, 0.05) << c.name;
        // Along a straight guide of 1000 the board holds area x 1000.
        ASSERT_EQ(doc.AddFigure(profile.get(), 1), 0);
        // Released only after AddFigure has returned 0; from here on the document holds the
        // sketch, and keeping it in the smart pointer as well would delete it a second time.
        CSmartLine* added = profile.release();
        const CPoint3d ends[] = {{0, 0, 0}, {1000, 0, 0}};
        auto* guide = new CSmartLine(ends, 2);
        ASSERT_EQ(doc.AddFigure(guide, 1), 0);
        CSkirtingBoard board;
        board.m_Section = c.section;
        CProfileConstruction* built = board.Build(&doc, guide);
        ASSERT_NE(built, nullptr) << c.name;
        // The sketch in the document was the one used: no second one.
        EXPECT_EQ(SketchesNamed(c.name), 1) << c.name;
        EXPECT_EQ(built->GetNumElements(), 1) << c.name;
        // The guide is straight and 1000 long, so dividing the volume by 1000 gives back the area
        // of the section that was swept, with no mitred corner to disturb it.
        EXPECT_NEAR(Volume(built) / 1000, c.area, c.areaTolerance) << c.name;
        (void)added;
    }
    // A section number outside the known two yields null, not a default profile, and callers have
    // to test for it.
    EXPECT_EQ(CSkirtingBoard::MakeProfile(2), nullptr);
    EXPECT_EQ(CSkirtingBoard::ProfileName(-1), nullptr);
}

TEST_F(TrimsTest, TheProfileSketchIsSharedByNameAndMadeAgainWhenRenamed)
{
    // Five points with the last one repeating the first make four sides, hence the four elements
    // expected below.
    const CPoint3d room[] = {{0, 0, 0}, {4000, 0, 0}, {4000, 3000, 0}, {0, 3000, 0}, {0, 0, 0}};
    auto* guide = new CSmartLine(room, 5);
    ASSERT_EQ(doc.AddFigure(guide, 1), 0);
    CSkirtingBoard board;
    CProfileConstruction* first = board.Build(&doc, guide);
    CProfileConstruction* second = board.Build(&doc, guide);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(SketchesNamed("Skirting Board Profile 0"), 1);
    // One member per wall of the room.
    EXPECT_EQ(first->GetNumElements(), 4);
    auto* profile = dynamic_cast<CSmartLine*>(doc.FindFigureByName("Skirting Board Profile 0", 64));
    ASSERT_NE(profile, nullptr);
    // While a sketch with the section's name is in the document, CreateProfile returns that same
    // object, so a sketch edited by the user serves the next board too.
    EXPECT_EQ(profile, board.CreateProfile(&doc));
    // The name is the only link between the board and its sketch. Once renamed, the old sketch is
    // no longer found, a new one is made under the standard name, and the renamed one stays out of
    // the count.
    profile->m_Name = "my profile";
    CSmartLine* fresh = board.CreateProfile(&doc);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, profile);
    EXPECT_EQ(SketchesNamed("Skirting Board Profile 0"), 1);
    // The other section has a sketch of its own.
    board.m_Section = CSkirtingBoard::kType2;
    CSmartLine* other = board.CreateProfile(&doc);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, fresh);
    EXPECT_EQ(SketchesNamed("Skirting Board Profile 1"), 1);

    // An unknown section has to be reported by a message and give null, and Build must pass that
    // failure on even though its guide is good.
    board.m_Section = 5;
    EXPECT_EQ(board.CreateProfile(&doc), nullptr);
    EXPECT_TRUE(sink.Saw("Unknown Type Skirting Board Profile"));
    EXPECT_EQ(board.Build(&doc, guide), nullptr);
}

TEST_F(TrimsTest, TheBoardStandsOnTheRightOfTheContoursDirection)
{
    struct Case {
        const char* what;
        std::vector<CPoint3d> guide;
        // The back lies on the contour and the depth of 19 goes to the right of the walking
        // direction. The counter-clockwise room starts along +X, whose right is -Y, so its box
        // grows to -19 and 1000 + 19 = 1019. The clockwise room starts along +Y, whose right is
        // +X, so the board stays within 0 to 1000.
        double xMin, yMin, xMax, yMax;  // of the board, its back on the contour
    };
    // Section "Type1" is 19 deep: a room walked clockwise gets its board
    // inside, walked the other way outside; a wall along +X on its -Y side.
    const Case cases[] = {
        {"clockwise room", {{0, 0, 0}, {0, 1000, 0}, {1000, 1000, 0}, {1000, 0, 0}, {0, 0, 0}}, 0, 0, 1000, 1000},
        {"counter-clockwise room",
         {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}, {0, 0, 0}},
         -19,
         -19,
         1019,
         1019},
        {"along +X", {{0, 0, 0}, {1000, 0, 0}}, 0, -19, 1000, 0},
    };
    for (const Case& c : cases) {
        auto* guide = new CSmartLine(c.guide.data(), static_cast<int>(c.guide.size()));
        guide->RefreshClosed();
        ASSERT_EQ(doc.AddFigure(guide, 1), 0);
        CSkirtingBoard board;
        CProfileConstruction* built = board.Build(&doc, guide);
        ASSERT_NE(built, nullptr) << c.what;
        const CBoundBox b = Box(built);
        EXPECT_NEAR(b.XMin, c.xMin, 0.05) << c.what;
        EXPECT_NEAR(b.YMin, c.yMin, 0.05) << c.what;
        EXPECT_NEAR(b.XMax, c.xMax, 0.05) << c.what;
        EXPECT_NEAR(b.YMax, c.yMax, 0.05) << c.what;
        // The y extent of the section, 0 to 48, becomes the height above the plane of the guide.
        EXPECT_NEAR(b.ZMin, 0, 0.05) << c.what;
        EXPECT_NEAR(b.ZMax, 48, 0.05) << c.what;
    }
}

TEST_F(TrimsTest, APolylineOrASplineGuideBecomesASketchInItsPlace)
{
    const CPoint3d pts[] = {{0, 0, 0}, {1000, 0, 0}, {1000, 800, 0}};
    struct Case {
        const char* what;
        CFigure* figure;
        int segments;  // of the sketch made
    };
    auto* polyline = new CLineFig(pts, 3);
    auto* spline = new CCubSpline(pts, 3);
    auto* sketch = new CSmartLine(pts, 3);
    // Three points give two straight segments, but the spline through them becomes a single curved
    // segment.
    const Case cases[] = {{"polyline", polyline, 2}, {"spline", spline, 1}, {"sketch", sketch, 2}};
    CLayer* walls = doc.AddLayerByName("walls");
    ASSERT_NE(walls, nullptr);
    for (const Case& c : cases) {
        ASSERT_EQ(doc.AddFigure(c.figure, 1), 0) << c.what;
        // The layer is set before the conversion so that the check on m_Layer below shows that a
        // replacement sketch takes it over from the figure.
        c.figure->SetLayer(walls->m_Number);
        // The sketch runs where the figure ran (a spline swings past its
        // points).
        const CBoundBox was = Box(c.figure);
        CSmartLine* guide = CSkirtingBoard::GuideSketch(&doc, c.figure);
        ASSERT_NE(guide, nullptr) << c.what;
        EXPECT_EQ(guide->GetNumLines(), c.segments) << c.what;
        // A sketch stays itself; anything else is replaced by the new one.
        const bool same = static_cast<CFigure*>(guide) == c.figure;
        EXPECT_EQ(same, c.figure == sketch) << c.what;
        EXPECT_TRUE(InDocument(guide)) << c.what;
        EXPECT_EQ(guide->m_Layer, walls->m_Number) << c.what;
        CBoundBox b = Box(guide);
        EXPECT_NEAR(b.XMin, was.XMin, 0.5) << c.what;
        EXPECT_NEAR(b.XMax, was.XMax, 0.5) << c.what;
        EXPECT_NEAR(b.YMin, was.YMin, 0.5) << c.what;
        EXPECT_NEAR(b.YMax, was.YMax, 0.5) << c.what;
        CSkirtingBoard board;
        EXPECT_NE(board.Build(&doc, guide), nullptr) << c.what;
    }
    // Neither original may be left in the document beside the sketch that replaced it.
    EXPECT_EQ(Count("CLineFig"), 0);
    EXPECT_EQ(Count("CCubSpline"), 0);
    // A solid has no course to follow, so the answer is null. The block was never added to the
    // document.
    CSolid block;
    EXPECT_EQ(CSkirtingBoard::GuideSketch(&doc, &block), nullptr);
}

// ---- Tiles -------------------------------------------------------------------------

namespace {

// What the tile tests compare: the box of the tile without its lower z, the turn of its texture in
// degrees and the name of its material, empty if it has none.
struct TileLook {
    double x0, y0, x1, y1, z1;
    double angle;
    std::string material;
};

TileLook Look(CSolid* tile)
{
    CBoundBox b = Box(tile);
    CMaterial* m = tile->m_CellFace.GetMaterial(1);
    // fmod keeps the sign and leaves a value between -360 and 360; the two corrections bring it to
    // above -180 and up to 180. So 270 is reported as -90, and -180 as 180, and equal turns
    // compare equal however they were stored.
    double a = std::fmod(tile->m_CellFace.m_TexAngle, 360.0);
    if (a > 180) a -= 360;
    if (a <= -180) a += 360;
    return {b.XMin, b.YMin, b.XMax, b.YMax, b.ZMax, a, m ? m->m_Name.GetString() : ""};
}

}  // namespace

TEST_F(TrimsTest, FillingASurfaceLaysAChessboardPastItsEdges)
{
    struct Case {
        const char* what;
        const char* surfaceLength;
        const char* surfaceWidth;
        const char* gap;
        // Columns follow the surface length along x, rows the width along y. The defaults give
        // 3000 / 402 = 7.46, so 7 + 1 = 8, and 2000 / 402 = 4.98, so 4 + 1 = 5. The length 3216 is
        // exactly 8 steps and still gets a ninth column. A length of -5 rounds down to -1, and the
        // extra one makes 0. A gap of -400 leaves a step of 0, for which nothing may be laid.
        int columns, rows;
    };
    // Step 400 + gap; the whole part of surface / step, plus the last one.
    const Case cases[] = {
        {"defaults", "3000", "2000", "2", 8, 5},
        {"an exact multiple gets one more", "3216", "2010", "2", 9, 6},
        {"narrower than one tile", "300", "100", "2", 1, 1},
        {"no gap", "1200", "399.9", "0", 4, 1},
        {"negative surface", "-5", "2000", "2", 0, 5},
        {"a step of nothing", "3000", "2000", "-400", 0, 0},
    };
    for (const Case& c : cases) {
        CTiles tiles;
        tiles.m_SurfaceLength = c.surfaceLength;
        tiles.m_SurfaceWidth = c.surfaceWidth;
        tiles.m_Gap = c.gap;
        const int solids = Count("CSolid");
        const int made = tiles.Generate(&doc);
        EXPECT_EQ(made, c.columns * c.rows) << c.what;
        EXPECT_EQ(Count("CSolid") - solids, made) << c.what;
        // Without tiles the formula for the far edge does not apply: with 0 columns it would give
        // -402 + 400 = -2. The index arithmetic below also divides by the number of columns.
        if (made == 0) continue;
        const double step = 400 + std::atof(c.gap);
        double xEnd = 0, yEnd = 0;
        for (size_t k = 0; k < tiles.m_LastTiles.size(); ++k) {
            // The tiles are listed row by row. With 8 columns, tile 9 is in row 1, column 1: it
            // starts at (402, 402), has the first colour and is turned by two quarters.
            const int i = static_cast<int>(k) / c.columns, j = static_cast<int>(k) % c.columns;
            const TileLook t = Look(tiles.m_LastTiles[k]);
            EXPECT_NEAR(t.x0, j * step, 1e-6) << c.what << " " << k;
            EXPECT_NEAR(t.y0, i * step, 1e-6) << c.what << " " << k;
            EXPECT_NEAR(t.z1, 6, 1e-9) << c.what;
            // Two colours: the first on the even squares of the board.
            EXPECT_EQ(t.material, (i + j) % 2 == 0 ? "Tile1" : "Tile2") << c.what << " " << k;
            // A quarter turn more with every step along a row or a column.
            const int quarter = (i + j) % 4;
            // Three quarters are 270 degrees, which Look reports as -90.
            EXPECT_NEAR(t.angle, quarter == 3 ? -90 : quarter * 90, 1e-4) << c.what << " " << k;
            xEnd = std::max(xEnd, t.x1);
            yEnd = std::max(yEnd, t.y1);
        }
        EXPECT_NEAR(xEnd, (c.columns - 1) * step + 400, 1e-6) << c.what;
        EXPECT_NEAR(yEnd, (c.rows - 1) * step + 400, 1e-6) << c.what;
        // Each tile is taken out of the document before it is deleted, so the document never holds
        // a dead pointer, and the next case starts without these solids.
        for (CSolid* t : tiles.m_LastTiles) {
            doc.RemoveFigure(t);
            delete t;
        }
    }
    // The defaults end at 3214 and 2008.
    CTiles tiles;
    ASSERT_EQ(tiles.Generate(&doc), 40);
    // The last tile is in the far corner: 7 x 402 + 400 = 3214 and 4 x 402 + 400 = 2008.
    EXPECT_NEAR(Box(tiles.m_LastTiles.back()).XMax, 3214, 1e-6);
    EXPECT_NEAR(Box(tiles.m_LastTiles.back()).YMax, 2008, 1e-6);
}

TEST_F(TrimsTest, ATilesTopIsSetInByHalfItsThickness)
{
    struct Case {
        const char* length;
        const char* width;
        const char* thickness;
    };
    const Case cases[] = {{"400", "400", "6"}, {"300", "150", "10"}, {"50.5", "20", "8"}};
    for (const Case& c : cases) {
        CTiles tiles;
        tiles.m_TileLength = c.length;
        tiles.m_TileWidth = c.width;
        tiles.m_TileThickness = c.thickness;
        tiles.m_TileCount = CTiles::kOne;
        ASSERT_EQ(tiles.Generate(&doc), 1) << c.length;
        CSolid* tile = tiles.m_LastTiles.front();
        const double a = std::atof(c.length), b = std::atof(c.width), t = std::atof(c.thickness);
        // Cell 0 is the top face; all four of its corners must lie at the full thickness.
        const CQuadCell* top = tile->m_CellFace.GetCell(0);
        ASSERT_NE(top, nullptr);
        double xMin = 1e9, xMax = -1e9, yMin = 1e9, yMax = -1e9;
        for (int k = 0; k < 4; ++k) {
            const CPoint3d& p = top->GetVertex(k).P;
            EXPECT_NEAR(p.z, t, 1e-9);
            xMin = std::min(xMin, p.x), xMax = std::max(xMax, p.x);
            yMin = std::min(yMin, p.y), yMax = std::max(yMax, p.y);
        }
        // The top is drawn in by half the thickness on each side, so it loses the whole thickness
        // in each direction while the base keeps the full size. A tile of 50.5 x 20 x 8 has a top
        // of 42.5 x 12 that starts at (4, 4).
        EXPECT_NEAR(xMax - xMin, a - t, 1e-9) << c.length;  // 394 x 394 for the defaults
        EXPECT_NEAR(yMax - yMin, b - t, 1e-9) << c.length;
        EXPECT_NEAR(xMin, t / 2, 1e-9) << c.length;
        EXPECT_NEAR(yMin, t / 2, 1e-9) << c.length;
        const TileLook look = Look(tile);
        EXPECT_NEAR(look.x1, a, 1e-9);
        EXPECT_NEAR(look.y1, b, 1e-9);
        EXPECT_EQ(look.material, "Tile1");
    }
}

TEST_F(TrimsTest, FourTilesTurnTheirTexturesByQuarters)
{
    struct Case {
        int twoColours;
        const char* materials[4];
    };
    const Case cases[] = {{0, {"Tile1", "Tile1", "Tile1", "Tile1"}}, {1, {"Tile1", "Tile2", "Tile2", "Tile1"}}};
    for (const Case& c : cases) {
        CTiles tiles;
        tiles.m_TileCount = CTiles::kFour;
        tiles.m_TwoColours = c.twoColours;
        tiles.m_TileLength = "300";
        tiles.m_Gap = "5";
        ASSERT_EQ(tiles.Generate(&doc), 4);
        // The order is along x first. The steps differ because only the length was changed: 300 +
        // 5 = 305 along x, but 400 + 5 = 405 along y. The turns are a pattern of their own: the
        // second tile has -90 here, where filling a surface gives it 90.
        const double x[] = {0, 305, 0, 305}, y[] = {0, 0, 405, 405}, angle[] = {0, -90, 90, 180};
        for (int k = 0; k < 4; ++k) {
            const TileLook t = Look(tiles.m_LastTiles[static_cast<size_t>(k)]);
            EXPECT_NEAR(t.x0, x[k], 1e-9) << k;
            EXPECT_NEAR(t.y0, y[k], 1e-9) << k;
            EXPECT_NEAR(t.angle, angle[k], 1e-4) << k;
            EXPECT_EQ(t.material, c.materials[k]) << c.twoColours << " " << k;
        }
    }
}

TEST_F(TrimsTest, ImpossibleTileSizesBuildNothing)
{
    struct Case {
        const char* length;
        const char* width;
        const char* thickness;
    };
    const Case cases[] = {{"0", "400", "6"}, {"400", "-1", "6"}, {"400", "400", "0"}, {"abc", "400", "6"}};
    for (const Case& c : cases) {
        // The sizes have to be refused whichever way the tiles are counted, a single tile
        // included.
        for (int count : {CTiles::kOne, CTiles::kFour, CTiles::kFill}) {
            // Cleared for each pass, or the message of the previous one would satisfy the check.
            sink.texts.clear();
            CTiles tiles;
            tiles.m_TileLength = c.length;
            tiles.m_TileWidth = c.width;
            tiles.m_TileThickness = c.thickness;
            tiles.m_TileCount = count;
            const int solids = Count("CSolid");
            EXPECT_EQ(tiles.Generate(&doc), 0);
            EXPECT_TRUE(sink.Saw("Недопустимые размеры плитки!")) << c.length << c.width << c.thickness;
            EXPECT_EQ(Count("CSolid"), solids);
        }
    }
}

TEST_F(TrimsTest, MoreThanTenThousandTilesAreLaidOnlyWhenTheUserAgrees)
{
    struct Case {
        const char* surfaceLength;
        const char* surfaceWidth;
        // The reply waiting in the sink if a question comes up. The first case holds IDCANCEL and
        // must still go ahead, which shows that nothing was asked.
        int answer;
        bool asked, go;
        // The products are 100 x 100 = 10000, which is not yet too many to ask about, 101 x 100 =
        // 10100, 10001 x 99 = 990099 and 10001 x 101 = 1010101, which is refused outright even
        // with IDOK waiting. The last, 1000001 squared, is 1000002000001 and does not fit in 32
        // bits, so the count needs a wider type.
        const char* said;  // what the message gives, the count with it
    };
    // Tiles 10 x 10 without a gap: 990 takes 100 columns, 1000 takes 101,
    // 980 takes 99, 10^5 takes 10^4 + 1 and 10^7 10^6 + 1.
    const Case cases[] = {
        {"990", "990", IDCANCEL, false, true, ""},
        {"1000", "990", IDCANCEL, true, false, " 10100 "},
        {"1000", "990", IDOK, true, true, " 10100 "},
        {"1e5", "980", IDOK, true, true, " 990099 "},
        {"1e5", "1000", IDOK, false, false, "Слишком много плиток: 1010101"},
        {"1e7", "1e7", IDOK, false, false, "Слишком много плиток: 1000002000001"},
    };
    for (const Case& c : cases) {
        sink.texts.clear();
        sink.answers = {c.answer};
        CTiles tiles;
        tiles.m_TileLength = tiles.m_TileWidth = "10";
        tiles.m_TileThickness = "1";
        tiles.m_Gap = "0";
        tiles.m_SurfaceLength = c.surfaceLength;
        tiles.m_SurfaceWidth = c.surfaceWidth;
        // Only Validate runs here, not Generate, so agreeing to 990099 tiles does not lay them.
        EXPECT_EQ(tiles.Validate(), c.go) << c.surfaceLength;
        EXPECT_EQ(sink.Saw("Продолжить?"), c.asked) << c.surfaceLength;
        if (*c.said) {
            EXPECT_TRUE(sink.Saw(c.said)) << sink.texts.back();
        }
    }
    // Four tiles or one never ask.
    CTiles four;
    four.m_TileCount = CTiles::kFour;
    four.m_TileLength = "0.001";
    sink.texts.clear();
    EXPECT_TRUE(four.Validate());
    EXPECT_TRUE(sink.texts.empty());
}

TEST_F(TrimsTest, TheTileMaterialsAreMadeOnceWithTheirGlazes)
{
    struct Case {
        const char* name;
        float diffuse[3];
        float shininess;
        const char* texture;
    };
    const Case cases[] = {{"Tile1", {0.4545f, 0.1076f, 0}, 23.1818f, "\\tiles\\Tile1.jpg"},
                          {"Tile2", {0.7959f, 0.5059f, 0.0933f}, 9.949f, "\\tiles\\Tile2.jpg"}};
    EXPECT_EQ(CTiles::GetTileMaterial1(nullptr), nullptr);
    CTiles tiles;
    ASSERT_EQ(tiles.Generate(&doc), 40);
    // Asked for after the build, these calls must return the materials already in the document;
    // comparing addresses with FindMaterial below shows that no second pair was made.
    CMaterial* made[2] = {CTiles::GetTileMaterial1(&doc), CTiles::GetTileMaterial2(&doc)};
    for (int k = 0; k < 2; ++k) {
        const Case& c = cases[k];
        CMaterial* m = doc.FindMaterial(c.name, 1);
        ASSERT_NE(m, nullptr) << c.name;
        EXPECT_EQ(m, made[k]);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(m->m_Diffuse[i], c.diffuse[i], 1e-6) << c.name;
        EXPECT_NEAR(m->m_Shininess, c.shininess, 1e-4) << c.name;
        EXPECT_EQ(std::string(m->m_Texture.GetFileName().GetString()), c.texture);
    }
    // A colour the user changed stays through the next build.
    made[0]->m_Diffuse[0] = 0.9f;
    // The glaze values are written only when a material is created. A build that set them again
    // would put 0.4545 back in place of 0.9.
    ASSERT_EQ(tiles.Generate(&doc), 40);
    EXPECT_EQ(doc.FindMaterial("Tile1", 1), made[0]);
    EXPECT_NEAR(made[0]->m_Diffuse[0], 0.9f, 1e-6);
}

TEST_F(TrimsTest, TilesKeepTheirTurnsAndGlazesThroughSaving)
{
    CTiles tiles;
    tiles.m_TileCount = CTiles::kFour;
    ASSERT_EQ(tiles.Generate(&doc), 4);
    std::vector<TileLook> before;
    // The looks are copied as plain values, so the comparison does not depend on the first
    // document's solids.
    for (CSolid* t : tiles.m_LastTiles) before.push_back(Look(t));
    const doctest::Bytes bytes = doctest::StoreBytes(doc);
    CVexoDoc loaded;
    MakeActive(&loaded);
    doctest::LoadBytes(loaded, bytes);
    std::vector<TileLook> after;
    for (int i = 0; i < loaded.GetNumFigure(1); ++i)
        if (auto* s = dynamic_cast<CSolid*>(loaded.Get_Figure_by_index(i))) after.push_back(Look(s));
    // Sizes are compared first because the loop indexes both lists. Tiles are matched by position,
    // so saving and loading must also keep their order.
    ASSERT_EQ(after.size(), before.size());
    for (size_t k = 0; k < before.size(); ++k) {
        EXPECT_NEAR(after[k].x0, before[k].x0, 1e-9) << k;
        EXPECT_NEAR(after[k].y1, before[k].y1, 1e-9) << k;
        EXPECT_NEAR(after[k].angle, before[k].angle, 1e-4) << k;
        EXPECT_EQ(after[k].material, before[k].material) << k;
    }
}

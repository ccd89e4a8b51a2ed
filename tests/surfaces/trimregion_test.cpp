// The kept region of cut-out groups and the filters built on it.
#include "surfaces/paramline.h"
#include "surfaces/trimregion.h"

#include "surface_test_util.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// A polyline trim line through (s, t) points, positioned on the surface.
std::unique_ptr<CTrimLine> Line(const CSurface& surface, std::initializer_list<std::pair<double, double>> st,
                                int dir, int trimNo = 0)
{
    auto line = std::make_unique<CTrimLine>(static_cast<int>(st.size()));
    line->m_type = 1;
    line->m_dir = static_cast<unsigned char>(dir);
    line->m_trimNo = static_cast<short>(trimNo);
    int i = 0;
    for (const auto& [s, t] : st) {
        CTrimPoint& p = line->m_p[i++];
        CPoint3d at;
        EXPECT_EQ(surface.Evaluate(s, t, at, 3), 0);
        p.x = at.x, p.y = at.y, p.z = at.z;
        p.s = s;
        p.t = t;
    }
    return line;
}

// The square s, t in [lo, hi], counter-clockwise (or clockwise).
std::unique_ptr<CTrimLine> Square(const CSurface& surface, double lo, double hi, bool ccw, int dir, int trimNo = 0)
{
    if (ccw) return Line(surface, {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}, {lo, lo}}, dir, trimNo);
    return Line(surface, {{lo, lo}, {lo, hi}, {hi, hi}, {hi, lo}, {lo, lo}}, dir, trimNo);
}

struct RegionCase {
    double s, t;
    int kept;
};

// Inside by the even-odd count of the sides a ray to +s crosses, and the
// distance to the nearest side.
bool InsidePolygon(const std::vector<std::pair<double, double>>& ring, double s, double t, double& nearest)
{
    bool in = false;
    nearest = 1e9;
    for (size_t k = 0; k + 1 < ring.size(); ++k) {
        const auto [s1, t1] = ring[k];
        const auto [s2, t2] = ring[k + 1];
        if ((t1 > t) != (t2 > t) && s < s1 + (t - t1) * (s2 - s1) / (t2 - t1)) in = !in;
        const double ds = s2 - s1, dt = t2 - t1;
        const double u = std::clamp(((s - s1) * ds + (t - t1) * dt) / (ds * ds + dt * dt), 0.0, 1.0);
        nearest = std::min(nearest, std::hypot(s - s1 - u * ds, t - t1 - u * dt));
    }
    return in;
}

}  // namespace

TEST(TrimRegion, SquareGroupKeepsItsInside)
{
    CSurface surface;
    MakeFlatGrid(surface, 6, 6);
    auto square = Square(surface, 2.0, 4.0, true, 0);
    const CTrimLineList group{square.get()};
    const RegionCase cases[] = {
        {3.0, 3.0, 1},  {2.5, 3.7, 1},  {3.9, 2.1, 1},   // inside
        {1.5, 3.0, 0},  {5.0, 5.0, 0},  {3.0, 1.2, 0},   // outside
        {4.5, 1.5, 0},  {1.0, 1.0, 0},
        {2.0, 3.0, 1},  {3.0, 4.0, 1},                   // on a side
    };
    for (const RegionCase& c : cases)
        EXPECT_EQ(surface.IsKeptByTrims(c.s, c.t, group), c.kept) << c.s << ", " << c.t;

    // The same square clockwise with the other side removed keeps the same.
    auto cw = Square(surface, 2.0, 4.0, false, 1);
    const CTrimLineList cwGroup{cw.get()};
    for (const RegionCase& c : cases)
        EXPECT_EQ(surface.IsKeptByTrims(c.s, c.t, cwGroup), c.kept) << c.s << ", " << c.t;
}

// A face with many groups answers for a point beyond a group's box from
// the answer it keeps for that group. For squares the answer is known: the
// inside is kept when a counter-clockwise square removes its right side
// (dir 0) or a clockwise one its left (dir 1), the outside otherwise. Asked
// over the whole face and a little beyond it, once and again (the second
// time from the kept answers), and in line with a square's side far from
// it, where the path of the region test runs along that side.
TEST(TrimRegion, SquaresAnswerAlikeNearAndFarAndInLineWithTheirSides)
{
    CSurface surface;
    MakeFlatGrid(surface, 12, 12);
    struct SGroup {
        double lo, hi;
        bool ccw;
        int dir;
    } groups[] = {
        {2.0, 3.0, true, 0}, {2.0, 3.0, false, 1}, {5.0, 8.5, true, 1}, {5.0, 8.5, false, 0}, {9.0, 9.5, true, 0},
    };
    std::vector<std::unique_ptr<CTrimLine>> lines;
    for (size_t g = 0; g < std::size(groups); ++g) {
        const SGroup& c = groups[g];
        lines.push_back(Square(surface, c.lo, c.hi, c.ccw, c.dir, static_cast<int>(g)));
        const CTrimLineList group{lines.back().get()};
        const int insideKept = c.ccw == (c.dir == 0) ? 1 : 0;
        auto expected = [&](double s, double t) {
            const bool inside = s > c.lo && s < c.hi && t > c.lo && t < c.hi;
            return inside ? insideKept : 1 - insideKept;
        };
        for (int pass = 0; pass < 2; ++pass) {
            // Never on a side: the sides lie on whole and half values.
            for (double s = 0.55; s <= 12.5; s += 0.25)
                for (double t = 0.6; t <= 12.5; t += 0.25)
                    ASSERT_EQ(surface.IsKeptByTrims(s, t, group), expected(s, t))
                        << "group " << g << " at " << s << ", " << t << " pass " << pass;
            const double far = c.hi + 2.0, before = c.lo - 1.45;
            const double inLine[][2] = {{c.lo, before}, {c.hi, far}, {before, c.lo}, {far, c.hi}};
            for (const auto& p : inLine)
                EXPECT_EQ(surface.IsKeptByTrims(p[0], p[1], group), 1 - insideKept)
                    << "group " << g << " in line at " << p[0] << ", " << p[1] << " pass " << pass;
        }
    }
}

// A round line of many points, whose crossings with the path of the
// region test lie in one or two places along it: the answer is its inside,
// as an even-odd count of its sides says, wherever the point lies (points
// near a side left out).
TEST(TrimRegion, RoundLineOfManyPointsKeepsItsInside)
{
    CSurface surface;
    MakeFlatGrid(surface, 12, 12);
    constexpr int kPoints = 75;
    std::vector<std::pair<double, double>> ring;
    for (int k = 0; k <= kPoints; ++k) {
        const double angle = 2.0 * M_PI * (k % kPoints) / kPoints, r = 4.6;
        ring.emplace_back(6.3 + r * std::cos(angle), 6.1 + 0.8 * r * std::sin(angle));
    }
    auto line = std::make_unique<CTrimLine>(static_cast<int>(ring.size()));
    line->m_type = 1;
    line->m_dir = 0;  // counter-clockwise, the right side removed: the inside stays
    for (size_t k = 0; k < ring.size(); ++k) {
        CTrimPoint& p = line->m_p[k];
        CPoint3d at;
        ASSERT_EQ(surface.Evaluate(ring[k].first, ring[k].second, at, 3), 0);
        p.x = at.x, p.y = at.y, p.z = at.z, p.s = ring[k].first, p.t = ring[k].second;
    }
    const CTrimLineList group{line.get()};
    for (double s = 1.05; s < 12.0; s += 0.17)
        for (double t = 1.03; t < 12.0; t += 0.19) {
            double nearest = 0.0;
            const bool in = InsidePolygon(ring, s, t, nearest);
            if (nearest < 0.01) continue;
            ASSERT_EQ(surface.IsKeptByTrims(s, t, group), in ? 1 : 0) << s << ", " << t;
        }
}

TEST(TrimRegion, HoleInTheSameGroupIsRemoved)
{
    CSurface surface;
    MakeFlatGrid(surface, 8, 8);
    auto outer = Square(surface, 2.0, 7.0, true, 0);
    auto hole = Square(surface, 4.0, 5.0, false, 0);
    const CTrimLineList group{outer.get(), hole.get()};
    const RegionCase cases[] = {
        {4.5, 4.5, 0},  // in the hole: the hole's side is nearest
        {4.2, 4.9, 0},
        {3.0, 3.0, 1},  // between the hole and the border
        {6.5, 4.5, 1},
        {4.5, 6.0, 1},
        {1.5, 4.5, 0},  // outside everything
        {7.5, 7.5, 0},
    };
    for (const RegionCase& c : cases)
        EXPECT_EQ(surface.IsKeptByTrims(c.s, c.t, group), c.kept) << c.s << ", " << c.t;
}

TEST(TrimRegion, OpenLineDecidedByItsLongestSegment)
{
    CSurface surface;
    MakeFlatGrid(surface, 6, 6);
    // A long stretch along +s and a short hook; the side removed is the
    // right one (smaller t).
    auto line = Line(surface, {{1.5, 3.0}, {4.5, 3.0}, {4.5, 3.5}}, 0);
    const CTrimLineList group{line.get()};
    EXPECT_EQ(surface.IsKeptByTrims(3.0, 2.0, group), 0);
    EXPECT_EQ(surface.IsKeptByTrims(2.0, 4.0, group), 1);
    EXPECT_EQ(surface.IsKeptByTrims(3.0, 3.0, group), 1);
}

TEST(TrimRegion, ClippedLineKeepsOnlyWhatLiesInsideEveryGroup)
{
    CSurface surface;
    MakeFlatGrid(surface, 7, 7);
    ASSERT_EQ(surface.AddCutoutLine(Square(surface, 2.0, 4.0, true, 0, 1).get()), 0);
    ASSERT_EQ(surface.AddCutoutLine(Line(surface, {{3, 2}, {5, 2}, {5, 4}, {3, 4}, {3, 2}}, 0, 2).get()), 0);
    ASSERT_EQ(surface.GetCutoutGroups().size(), 2u);

    auto line = Line(surface, {{1.5, 3.0}, {5.5, 3.0}}, 0);
    CTrimLineList out;
    ASSERT_EQ(surface.ClipLineByTrims(line.get(), out), 0);
    EXPECT_TRUE(surface.m_WorkLine.empty());
    ASSERT_EQ(out.size(), 1u);
    const CTrimLine* kept = out[0];
    ASSERT_GE(kept->m_n, 2);
    double smin, smax, tmin, tmax;
    kept->GetRangeST(smin, smax, tmin, tmax);
    EXPECT_NEAR(smin, 3.0, 1e-6);
    EXPECT_NEAR(smax, 4.0, 1e-6);
    EXPECT_NEAR(kept->GetLength(), 10.0, 1e-6);
    // The caller's line keeps its part before the first crossing.
    EXPECT_NEAR(line->m_p[line->m_n - 1].s, 2.0, 1e-6);
    DeleteTrimLineList(out);

    // Without cut-outs nothing is clipped and nothing is handed out.
    CSurface plain;
    MakeFlatGrid(plain, 3, 3);
    auto whole = Line(plain, {{1.5, 1.5}, {2.5, 1.5}}, 0);
    ASSERT_EQ(plain.ClipLineByTrims(whole.get(), out), 0);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(whole->m_n, 2);
}

TEST(TrimRegion, CrossingCurveFilters)
{
    CSurface surface;
    MakeFlatGrid(surface, 6, 6);
    auto square = Square(surface, 2.0, 4.0, true, 0);
    const CTrimLineList group{square.get()};
    auto make = [](double s, double t) {
        auto* line = new CLineParams;
        EXPECT_EQ(line->Init(2), 0);
        line->m_p[0].s2 = s, line->m_p[0].t2 = t;
        line->m_p[1].s2 = s + 0.2, line->m_p[1].t2 = t;
        return line;
    };
    CLineParamsList lines{make(3.0, 3.0), make(5.0, 5.0), make(2.5, 2.5)};
    CLineParams* inside1 = lines[0];
    CLineParams* inside2 = lines[2];
    ASSERT_EQ(surface.DropLinesOutsideTrims(lines, group), 0);
    EXPECT_EQ(lines, (CLineParamsList{inside1, inside2}));

    // Against the square's bottom side alone (along +s, right side removed).
    auto bottom = Line(surface, {{1.0, 2.0}, {5.0, 2.0}}, 0);
    lines.push_back(make(3.0, 1.0));
    ASSERT_EQ(surface.DropLinesOnCutSide(lines, *bottom), 0);
    EXPECT_EQ(lines, (CLineParamsList{inside1, inside2}));
    DeleteLineParamsList(lines);

    CTrimLineList parts;
    parts.push_back(Line(surface, {{1.0, 3.0}, {1.5, 3.0}}, 0).release());
    parts.push_back(Line(surface, {{2.5, 3.0}, {3.5, 3.0}}, 0).release());
    const CTrimLine* inner = parts[1];
    surface.DropPartsOutsideTrims(parts, group);
    EXPECT_EQ(parts, (CTrimLineList{const_cast<CTrimLine*>(inner)}));
    DeleteTrimLineList(parts);
}

TEST(TrimRegion, IntersectionLinesBecomePendingTrimLines)
{
    MessageCapture capture;
    // A floor z = 0 over x, y in 0 .. 40 and a wall x = 15 over y 0 .. 40,
    // z -10 .. 10.
    CSurface floor, wall;
    MakeFlatGrid(floor, 5, 5);
    MakeGrid(wall, 5, 3, [](int i, int j) { return CPoint3d(15.0, i * 10.0, j * 10.0 - 10.0); });
    auto crossing = [] {
        auto* line = new CLineParams;
        EXPECT_EQ(line->Init(5), 0);
        for (int k = 0; k < 5; ++k) line->m_p[k] = P2_ST{2.5, k + 1.0, k + 1.0, 2.0, 0};
        return line;
    };
    auto alongBorder = [] {
        auto* line = new CLineParams;
        EXPECT_EQ(line->Init(3), 0);
        for (int k = 0; k < 3; ++k) line->m_p[k] = P2_ST{1.0, k + 1.0, 1.0, k + 1.0, 0};
        return line;
    };
    auto single = [] {
        auto* line = new CLineParams;
        EXPECT_EQ(line->Init(2), 0);
        line->m_p[0] = line->m_p[1] = P2_ST{2.0, 2.0, 2.0, 2.0, 0};
        return line;
    };

    CLineParamsList lines{crossing(), alongBorder(), single()};
    ASSERT_EQ(floor.AddIntersectionLines(wall, lines, 0), 0);
    EXPECT_EQ(lines.size(), 2u);  // the one reduced to a point is gone
    ASSERT_EQ(floor.m_TrimLine.size(), 1u);
    const CTrimLine* trim = floor.m_TrimLine[0];
    EXPECT_EQ(trim->m_n, 5);
    EXPECT_NEAR(trim->m_p[2].x, 15.0, 1e-6);
    EXPECT_NEAR(trim->m_p[2].s, 2.5, 1e-9);
    const int dir = trim->m_dir;
    EXPECT_LE(dir, 1);

    // Inverted, the other side is removed; the flip flag reverses the
    // normals and is undone again, so the side in the parameter plane
    // stays.
    CLineParamsList again{crossing()};
    ASSERT_EQ(floor.AddIntersectionLines(wall, again, 1), 0);
    ASSERT_EQ(floor.m_TrimLine.size(), 2u);
    EXPECT_EQ(floor.m_TrimLine[1]->m_dir, 1 - dir);
    floor.m_Flip = 1;
    ASSERT_EQ(floor.AddIntersectionLines(wall, again, 1), 0);
    ASSERT_EQ(floor.m_TrimLine.size(), 3u);
    EXPECT_EQ(floor.m_TrimLine[2]->m_dir, 1 - dir);
    floor.DeleteTrimLines();
    EXPECT_TRUE(floor.m_TrimLine.empty());
    DeleteLineParamsList(lines);
    DeleteLineParamsList(again);
    EXPECT_TRUE(capture.texts.empty());
}

TEST(TrimRegion, TrimLineCrossingsTellCrossingFromTouching)
{
    CSurface surface;
    MakeFlatGrid(surface, 5, 5);
    SCrossST out[4];
    // Through an inner point where the line crosses over: one record, for
    // the span that ends there.
    auto over = Line(surface, {{1, 1}, {2, 2}, {3, 3}}, 0);
    ASSERT_EQ(over->CrossSegmentST(surface, 1, 2, 3, 2, out, 4), 1);
    EXPECT_EQ(out[0].index, 0);
    EXPECT_NEAR(out[0].s, 2.0, 1e-9);
    EXPECT_NEAR(out[0].t, 2.0, 1e-9);
    // Touching and turning back: none.
    auto touch = Line(surface, {{1, 1}, {2, 2}, {3, 1}}, 0);
    EXPECT_EQ(touch->CrossSegmentST(surface, 1, 2, 3, 2, out, 4), 0);
    // A line starting on the segment gives that start first.
    auto start = Line(surface, {{2, 2}, {2, 3}, {3, 1.5}}, 0);
    ASSERT_EQ(start->CrossSegmentST(surface, 1, 2, 3, 2, out, 4), 2);
    EXPECT_EQ(out[0].index, 0);
    EXPECT_NEAR(out[0].s, 2.0, 1e-9);
    EXPECT_EQ(out[1].index, 1);
    EXPECT_NEAR(out[1].s, 2.0 + 2.0 / 3.0, 1e-9);
}

TEST(TrimRegion, TrimLineSplitsAtItsBreaks)
{
    CSurface surface;
    MakeFlatGrid(surface, 12, 3);
    auto line = Line(surface, {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 2}, {10, 2}}, 1);
    line->m_p[3].iz = 2;
    line->m_p[6].iz = 2;
    std::vector<CTrimLine*> parts;
    ASSERT_EQ(line->SplitAtBreaks(parts), 0);
    ASSERT_EQ(line->m_n, 4);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]->m_n, 4);
    EXPECT_EQ(parts[0]->m_p[0].s, 7.0);
    EXPECT_EQ(parts[1]->m_p[0].s, 4.0);
    EXPECT_EQ(parts[1]->m_p[3].s, 7.0);
    EXPECT_EQ(parts[1]->m_p[0].iz, 0);
    EXPECT_EQ(parts[1]->m_dir, 1);
    EXPECT_EQ(line->m_p[3].iz, 2);
    DeleteTrimLineList(parts);
}

// After a new hole a face's edges are judged again only near it: those
// found bordering the kept region before are taken as they were when the
// hole's box lies clear of them. Edges the new hole swallows or cuts into
// must go as a pass judging every edge sends them, and a group that keeps
// its inside (which changes the answer far from it) has every edge judged.
TEST(TrimRegion, EdgesSettledBeforeGoWhereANewGroupTakesTheirRegion)
{
    struct SCase {
        const char* what;
        double lo, hi;  // the new square
        bool hole;      // removing its inside, or keeping only that
        int edges;      // left of the four below
    } cases[] = {
        {"a hole swallowing one edge and cutting into another", 4.0, 5.0, true, 3},
        {"a hole clear of every edge", 5.2, 5.6, true, 4},
        {"a square keeping only its inside", 3.0, 5.5, false, 2},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CSurface surface;
        MakeFlatGrid(surface, 6, 6);
        auto first = Square(surface, 1.5, 2.5, true, 1, 0);
        ASSERT_EQ(surface.AddCutoutLine(first.get()), 0);
        // Inside the new hole; far from it; half in it; beside the first hole.
        for (auto* edge : {Line(surface, {{4.2, 4.5}, {4.8, 4.5}}, 0).release(),
                           Line(surface, {{1.2, 5.5}, {2.0, 5.5}}, 0).release(),
                           Line(surface, {{3.5, 4.5}, {4.5, 4.5}}, 0).release(),
                           Line(surface, {{2.8, 1.5}, {2.8, 2.5}}, 0).release()})
            ASSERT_EQ(surface.AddEdge(edge), 0);
        DropEdgesAwayFromRegion(surface);
        ASSERT_EQ(surface.GetEdgeCount(), 4);
        ASSERT_TRUE(surface.m_SettledEdges);

        auto second = Square(surface, c.lo, c.hi, true, c.hole ? 1 : 0, 1);
        ASSERT_EQ(surface.AddCutoutLine(second.get()), 0);
        CSurface afresh(surface);
        afresh.m_SettledEdges.reset();
        DropEdgesAwayFromRegion(surface);
        DropEdgesAwayFromRegion(afresh);
        EXPECT_EQ(surface.GetEdgeCount(), c.edges);
        ASSERT_EQ(surface.GetEdgeCount(), afresh.GetEdgeCount());
        for (int i = 0; i < surface.GetEdgeCount(); ++i) {
            const CTrimLine& a = *surface.GetEdge(i);
            const CTrimLine& b = *afresh.GetEdge(i);
            ASSERT_EQ(a.m_n, b.m_n) << "edge " << i;
            for (int k = 0; k < a.m_n; ++k) {
                EXPECT_EQ(a.m_p[k].s, b.m_p[k].s) << "edge " << i << " point " << k;
                EXPECT_EQ(a.m_p[k].t, b.m_p[k].t) << "edge " << i << " point " << k;
            }
        }
    }
}

namespace {

// A closed polygon in grid parameters (first point repeated last) cut into
// a group of trim lines, each a run of its sides, all removing one side.
struct SPolygonTrim {
    std::vector<std::pair<double, double>> ring;
    int pieces = 1;  // trim lines the ring is cut into
    int dir = 0;     // the side every line removes
};

double SignedArea(const std::vector<std::pair<double, double>>& ring)
{
    double twice = 0.0;
    for (size_t k = 0; k + 1 < ring.size(); ++k)
        twice += ring[k].first * ring[k + 1].second - ring[k + 1].first * ring[k].second;
    return twice / 2;
}

// The group's lines, owned by the caller.
std::vector<std::unique_ptr<CTrimLine>> PolygonLines(const CSurface& surface, const SPolygonTrim& trim)
{
    std::vector<std::unique_ptr<CTrimLine>> lines;
    const int sides = static_cast<int>(trim.ring.size()) - 1;
    const int pieces = std::clamp(trim.pieces, 1, sides);
    for (int p = 0; p < pieces; ++p) {
        const int from = sides * p / pieces, to = sides * (p + 1) / pieces;
        auto line = std::make_unique<CTrimLine>(to - from + 1);
        line->m_type = 1;
        line->m_dir = static_cast<unsigned char>(trim.dir);
        for (int k = from; k <= to; ++k) {
            CTrimPoint& q = line->m_p[k - from];
            const auto [s, t] = trim.ring[static_cast<size_t>(k)];
            CPoint3d at;
            EXPECT_EQ(surface.Evaluate(s, t, at, 3), 0);
            q.x = at.x, q.y = at.y, q.z = at.z, q.s = s, q.t = t;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// A star of the tips about (cs, ct): tips at radius outer, the corners
// between them at inner, the first tip at the angle given.
std::vector<std::pair<double, double>> Star(int tips, double outer, double inner, double cs, double ct, double angle,
                                            double squash = 1.0)
{
    std::vector<std::pair<double, double>> ring;
    for (int k = 0; k <= 2 * tips; ++k) {
        const double a = angle + M_PI * (k % (2 * tips)) / tips, r = k % 2 ? inner : outer;
        ring.emplace_back(cs + r * std::cos(a), ct + squash * r * std::sin(a));
    }
    return ring;
}

// Checks every point against the even-odd count (points within 0.01 of a
// side left out); the first few differences are reported.
void ExpectKeptAsCounted(const CSurface& surface, const SPolygonTrim& trim,
                         const std::vector<std::pair<double, double>>& points)
{
    const auto lines = PolygonLines(surface, trim);
    CTrimLineList group;
    for (const auto& line : lines) group.push_back(line.get());
    // The inside stays when a counter-clockwise ring removes its right side
    // (dir 0) or a clockwise one its left.
    const bool insideKept = (SignedArea(trim.ring) > 0.0) == (trim.dir == 0);
    int wrong = 0;
    for (const auto& [s, t] : points) {
        double nearest = 0.0;
        const bool in = InsidePolygon(trim.ring, s, t, nearest);
        if (nearest < 0.01) continue;
        const int expected = in == insideKept ? 1 : 0;
        const int kept = surface.IsKeptByTrims(s, t, group);
        if (kept != expected && ++wrong <= 5)
            ADD_FAILURE() << "at " << s << ", " << t << " kept " << kept << ", " << (in ? "inside" : "outside");
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace

// A star of 37 tips whose tip at (10.9, 6.1) the path of the region test
// from (11.59, 5.4) passes two ten-thousandths from: the line's start
// there was taken for the crossing, and the side of its first segment
// kept the point outside the tip.
TEST(TrimRegion, PathPastAStarsTipAnswersByTheTip)
{
    CSurface surface;
    MakeFlatGrid(surface, 12, 12);
    const SPolygonTrim star{Star(37, 4.6, 2.2, 6.3, 6.1, 0.0), 1, 0};
    const auto lines = PolygonLines(surface, star);
    const CTrimLineList group{lines[0].get()};
    EXPECT_EQ(surface.IsKeptByTrims(11.59, 5.4, group), 0);
    std::vector<std::pair<double, double>> points;
    for (double s = 1.05; s < 12.0; s += 0.11)
        for (double t = 1.03; t < 12.0; t += 0.13) points.emplace_back(s, t);
    ExpectKeptAsCounted(surface, star, points);
}

// Random stars and star-shaped polygons, either way round, removing either
// side, cut into one to four lines, asked at random points and at points
// in line with a corner and the midpoint of a side (the paths of the
// region test run to such midpoints, so these paths pass through the
// corner, or a hair's breadth from it), each against the even-odd count.
TEST(TrimRegion, RandomStarsAndPolygonsKeepWhatTheCountSays)
{
    CSurface surface;
    MakeFlatGrid(surface, 12, 12);
    std::mt19937 random(73);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    auto whole = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int c = 0; c < 40; ++c) {
        SPolygonTrim trim;
        const double cs = uniform(5.0, 8.0), ct = uniform(5.0, 8.0);
        if (c % 2 == 0) {
            const double outer = uniform(1.5, 3.9);
            trim.ring = Star(whole(3, 40), outer, outer * uniform(0.2, 0.9), cs, ct, uniform(0.0, 2 * M_PI),
                             uniform(0.6, 1.0));
        } else {
            const int n = whole(3, 30);
            std::vector<double> angles;
            for (int k = 0; k < n; ++k) angles.push_back(uniform(0.0, 2 * M_PI));
            std::sort(angles.begin(), angles.end());
            for (int k = 0; k < n; ++k) {
                const double a = angles[static_cast<size_t>(k)], r = uniform(0.5, 3.9);
                trim.ring.emplace_back(cs + r * std::cos(a), ct + r * std::sin(a));
            }
            trim.ring.push_back(trim.ring.front());
        }
        if (whole(0, 1)) std::reverse(trim.ring.begin(), trim.ring.end());
        trim.pieces = whole(1, 4);
        trim.dir = whole(0, 1);
        SCOPED_TRACE("case " + std::to_string(c) + ": " + std::to_string(trim.ring.size() - 1) + " corners, " +
                     std::to_string(trim.pieces) + " lines, dir " + std::to_string(trim.dir));
        std::vector<std::pair<double, double>> points;
        for (int k = 0; k < 300; ++k) points.emplace_back(uniform(1.05, 11.95), uniform(1.05, 11.95));
        const size_t sides = trim.ring.size() - 1;
        for (size_t v = 0; v < sides; ++v)
            for (size_t m = 0; m < sides; m += 3) {
                const double ms = (trim.ring[m].first + trim.ring[m + 1].first) / 2;
                const double mt = (trim.ring[m].second + trim.ring[m + 1].second) / 2;
                for (double beyond : {1.15, 0.6}) {
                    const double s = ms + beyond * (trim.ring[v].first - ms), t = mt + beyond * (trim.ring[v].second - mt);
                    if (s > 1.05 && s < 11.95 && t > 1.05 && t < 11.95) points.emplace_back(s, t);
                }
            }
        ExpectKeptAsCounted(surface, trim, points);
    }
}

// Many groups asked together, as a face with many holes is measured: the
// groups filed by their boxes must give, point by point, what asking every
// group in turn gives. Square holes of many sizes (some overlapping, one
// reaching over a quarter of the face), either way round, an outer square
// that removes what lies beyond it, and an open line; asked on a fine grid,
// on the squares' sides and corners and at the edges of their boxes.
TEST(TrimRegion, GroupsFiledByBoxAnswerAsEveryGroupAskedInTurn)
{
    CSurface surface;
    MakeFlatGrid(surface, 30, 30);
    std::mt19937 random(17);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    int number = 0;
    std::vector<std::pair<double, double>> points;
    auto add = [&](std::unique_ptr<CTrimLine> line) {
        line->m_trimNo = static_cast<short>(number++);
        for (int k = 0; k < line->m_n; ++k) {
            points.emplace_back(line->m_p[k].s, line->m_p[k].t);
            if (k + 1 < line->m_n)
                points.emplace_back((line->m_p[k].s + line->m_p[k + 1].s) / 2, (line->m_p[k].t + line->m_p[k + 1].t) / 2);
        }
        ASSERT_EQ(surface.AddCutoutLine(line.get()), 0);
    };
    // The outer square keeps its inside (counter-clockwise, removing its right).
    add(Square(surface, 1.5, 29.5, true, 0));
    add(Square(surface, 4.0, 17.0, false, 0));  // a big hole
    for (int k = 0; k < 60; ++k) {
        const double lo = uniform(1.2, 27.0), size = uniform(0.1, 2.5);
        const bool ccw = k % 2 == 0;
        // The inside goes: clockwise removing the right, counter-clockwise the left.
        add(Square(surface, lo, lo + size, ccw, ccw ? 1 : 0));
    }
    add(Line(surface, {{20.0, 1.0}, {22.0, 12.0}, {25.0, 30.0}}, 0));
    const auto groups = surface.CutoutGroups();
    ASSERT_EQ(groups->size(), static_cast<size_t>(number));
    for (double s = 1.0; s <= 30.0; s += 0.37)
        for (double t = 1.0; t <= 30.0; t += 0.41) points.emplace_back(s, t);
    for (const CTrimLineList& group : *groups) {
        const STrimFarSide far = surface.KeptBeyondBox(group);
        if (!far.known) continue;
        for (double s : {far.smin, far.smax})
            for (double t : {far.tmin, far.tmax, (far.tmin + far.tmax) / 2}) points.emplace_back(s, t);
    }
    CKeptByGroups filed(surface, groups);
    size_t kept = 0;
    for (const auto& [s, t] : points) {
        bool each = true;
        for (const CTrimLineList& group : *groups) each = each && surface.IsKeptByTrims(s, t, group) != 0;
        ASSERT_EQ(filed.IsKept(s, t), each) << "at " << s << ", " << t;
        kept += each;
    }
    // Both answers are met many times over.
    EXPECT_GT(kept, points.size() / 10);
    EXPECT_LT(kept, points.size() * 9 / 10);
}

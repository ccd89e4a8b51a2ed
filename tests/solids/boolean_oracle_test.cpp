// Boolean subtraction and union on random scenes of blocks and cylinders,
// against an independent modeller's exact Booleans and, for blocks alone,
// against box arithmetic. Positions and sizes sit on a coarse grid so that
// faces in one plane, touching solids and tangent cylinders come up often.
//
// Every scene comes from its seed alone. A failing scene is printed in full;
// VEXO_ORACLE_SEED=<n> runs that seed only (and prints it whatever the
// outcome; VEXO_ORACLE_VERBOSE=1 prints every scene). VEXO_ORACLE_STRICT=0
// turns mismatches into printed warnings.
#include "occt_oracle.h"
#include "solid_edges_check.h"

#include "solids/solid.h"
#include "solids/solid_measure.h"
#include "surfaces/face_measure.h"
#include "surfaces/surface.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdarg>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
// The chord our faces are meshed at when their volume is measured.
constexpr double kMeshChord = 0.01;

// The scenes of one run: seeds kFirstSeed .. kFirstSeed + kSceneCount - 1.
constexpr unsigned kFirstSeed = 1;
constexpr unsigned kSceneCount = 200;
// Scenes beyond that run that went wrong once, run with it: a cylinder's
// side touching a block's edge from outside and running past it; a
// cylinder's end whose rim grazes a crossing cylinder's side.
constexpr unsigned kExtraSeeds[] = {977, 1148, 1241, 586};
// The grid every position and size sits on, inside a cube of kCube.
constexpr int kGrid = 100;
constexpr int kCube = 600;
const CPoint3d kMiddle(kCube / 2.0, kCube / 2.0, kCube / 2.0);

CParametr Param(const char* name, double value) { return CParametr(0, name, value, FormatString("%g", value)); }

std::string Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Fmt(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char buffer[2048];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

const char* AxisName(int axis) { return axis == 0 ? "X" : axis == 1 ? "Y" : "Z"; }

std::string Describe(const OracleShape& s)
{
    if (s.kind == OracleShape::kBlock)
        return Fmt("block corner (%g, %g, %g) sizes %g x %g x %g", s.x, s.y, s.z, s.dx, s.dy, s.dz);
    return Fmt("cylinder base (%g, %g, %g) axis %s diameter %g height %g", s.x, s.y, s.z, AxisName(s.axis), s.d,
                        s.h);
}

// The box a shape fills.
struct Box3 {
    double lo[3], hi[3];
};

Box3 BoundsOf(const OracleShape& s)
{
    Box3 b;
    if (s.kind == OracleShape::kBlock) {
        const double p[3] = {s.x, s.y, s.z}, d[3] = {s.dx, s.dy, s.dz};
        for (int a = 0; a < 3; ++a) b.lo[a] = p[a], b.hi[a] = p[a] + d[a];
        return b;
    }
    const double p[3] = {s.x, s.y, s.z};
    for (int a = 0; a < 3; ++a) {
        if (a == s.axis) b.lo[a] = p[a], b.hi[a] = p[a] + s.h;
        else b.lo[a] = p[a] - s.d / 2, b.hi[a] = p[a] + s.d / 2;
    }
    return b;
}

// ---- Scenes ------------------------------------------------------------------------------

// A small generator of our own, so a seed gives the same scene with every
// standard library.
class SceneRandom {
public:
    explicit SceneRandom(unsigned seed) : m_State(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
    unsigned Below(unsigned n)
    {
        m_State ^= m_State >> 12;
        m_State ^= m_State << 25;
        m_State ^= m_State >> 27;
        return static_cast<unsigned>((m_State * 0x2545F4914F6CDD1Dull) >> 33) % n;
    }

private:
    std::uint64_t m_State;
};

struct Scene {
    unsigned seed = 0;
    // Empty for the short random scenes; else what the scene's name starts
    // with ("long 12", "house: ...").
    std::string family;
    std::vector<OracleShape> shapes;
    // The chains to run; empty: the short scenes' own choice (Chains).
    std::vector<std::vector<bool>> chains;
};

OracleShape RandomBlock(SceneRandom& rnd)
{
    OracleShape s;
    s.kind = OracleShape::kBlock;
    double lo[3], size[3];
    for (int a = 0; a < 3; ++a) {
        const unsigned cells = kCube / kGrid;
        const unsigned start = rnd.Below(cells);
        lo[a] = start * kGrid;
        size[a] = (1 + rnd.Below(cells - start)) * kGrid;
    }
    s.x = lo[0], s.y = lo[1], s.z = lo[2];
    s.dx = size[0], s.dy = size[1], s.dz = size[2];
    return s;
}

OracleShape RandomCylinder(SceneRandom& rnd)
{
    static constexpr double kRadii[] = {50, 100, 150};
    OracleShape s;
    s.kind = OracleShape::kCylinder;
    s.axis = static_cast<int>(rnd.Below(3));
    s.d = 2 * kRadii[rnd.Below(3)];
    const unsigned cells = kCube / kGrid;
    const unsigned start = rnd.Below(cells);
    double p[3];
    // Across the axis the centre sits on half the grid, so that its side
    // touches the grid's planes for every radius of the list.
    for (int a = 0; a < 3; ++a) p[a] = (a == s.axis) ? start * kGrid : rnd.Below(2 * cells + 1) * kGrid / 2;
    s.h = (1 + rnd.Below(cells - start)) * kGrid;
    s.x = p[0], s.y = p[1], s.z = p[2];
    return s;
}

// Whether two boxes share at least a point.
bool Reaches(const Box3& p, const Box3& q)
{
    for (int k = 0; k < 3; ++k)
        if (std::min(p.hi[k], q.hi[k]) < std::max(p.lo[k], q.lo[k])) return false;
    return true;
}

Scene MakeScene(unsigned seed)
{
    SceneRandom rnd(seed);
    Scene scene;
    scene.seed = seed;
    const int count = rnd.Below(4) == 0 ? 3 : 2;
    // About a third of the scenes are blocks only, which box arithmetic
    // checks exactly.
    const bool blocksOnly = rnd.Below(3) == 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0 && rnd.Below(10) == 0) {
            scene.shapes.push_back(scene.shapes[0]);  // an identical solid
            continue;
        }
        // Most tools are drawn again until they reach the first solid, at
        // least touching it: apart, a scene tests little.
        const bool anywhere = i == 0 || rnd.Below(8) == 0;
        OracleShape shape;
        for (int attempt = 0; attempt < 50; ++attempt) {
            const bool block = blocksOnly || rnd.Below(2) == 0;
            shape = block ? RandomBlock(rnd) : RandomCylinder(rnd);
            if (anywhere || Reaches(BoundsOf(shape), BoundsOf(scene.shapes[0]))) break;
        }
        scene.shapes.push_back(shape);
    }
    return scene;
}

// The operation chains tried on a scene: one flag per shape after the
// first, set for a subtraction. Two solids are subtracted and united; three
// take one chain, the seed choosing which.
std::vector<std::vector<bool>> Chains(const Scene& scene)
{
    if (!scene.chains.empty()) return scene.chains;
    if (scene.shapes.size() == 2) return {{true}, {false}};
    if (scene.seed % 2 == 0) return {{true, true}};
    return {{false, true}};
}

std::string ChainName(const std::vector<bool>& subtract)
{
    std::string name = "A";
    char next = 'B';
    for (bool s : subtract) {
        name += s ? " - " : " + ";
        name += next++;
    }
    return name;
}

// ---- What kind of configuration a scene is -----------------------------------------------------

// Words naming what happens between two shapes: how their extents meet,
// faces in one plane, a cylinder's side on a block's plane, crossing
// cylinders. Coarse on purpose: they sort failures, they decide nothing.
std::set<std::string> PairTags(const OracleShape& a, const OracleShape& b)
{
    std::set<std::string> tags;
    const Box3 p = BoundsOf(a), q = BoundsOf(b);
    int touching = 0;
    bool apart = false;
    for (int k = 0; k < 3; ++k) {
        const double overlap = std::min(p.hi[k], q.hi[k]) - std::max(p.lo[k], q.lo[k]);
        if (overlap < -1e-9) apart = true;
        else if (overlap < 1e-9) ++touching;
    }
    const bool blocks = a.kind == OracleShape::kBlock && b.kind == OracleShape::kBlock;
    const bool cylinders = a.kind == OracleShape::kCylinder && b.kind == OracleShape::kCylinder;
    // A cylinder's side on a plane of the other shape across its axis.
    auto tangent = [&](const OracleShape& c, const Box3& other, const OracleShape& o) {
        if (c.kind != OracleShape::kCylinder) return false;
        const double centre[3] = {c.x, c.y, c.z};
        for (int k = 0; k < 3; ++k) {
            if (k == c.axis) continue;
            if (o.kind == OracleShape::kCylinder && o.axis != k) continue;
            for (double plane : {other.lo[k], other.hi[k]})
                for (double side : {centre[k] - c.d / 2, centre[k] + c.d / 2})
                    if (std::fabs(plane - side) < 1e-9) return true;
        }
        return false;
    };
    if (apart) {
        tags.insert("disjoint");
        return tags;
    }
    if (tangent(a, q, b) || tangent(b, p, a)) tags.insert("cylinder side on a plane");
    if (touching > 0) {
        static const char* kHow[] = {"", "touching at a face", "touching along an edge", "touching at a vertex"};
        tags.insert(blocks ? kHow[touching] : "touching extents");
        return tags;
    }
    if (a.kind == b.kind && Describe(a) == Describe(b)) {
        tags.insert("identical");
        return tags;
    }
    bool inside = true, around = true;
    for (int k = 0; k < 3; ++k) {
        inside = inside && p.lo[k] >= q.lo[k] && p.hi[k] <= q.hi[k];
        around = around && q.lo[k] >= p.lo[k] && q.hi[k] <= p.hi[k];
    }
    if (blocks && (inside || around)) tags.insert("nested");
    // Planes of flat faces: all six of a block, a cylinder's two caps.
    auto flatPlanes = [](const OracleShape& s, const Box3& box, int axis, std::vector<double>& out) {
        if (s.kind == OracleShape::kBlock || s.axis == axis) out = {box.lo[axis], box.hi[axis]};
    };
    bool flush = false;
    for (int k = 0; k < 3; ++k) {
        std::vector<double> pa, pb;
        flatPlanes(a, p, k, pa);
        flatPlanes(b, q, k, pb);
        for (double u : pa)
            for (double v : pb) flush = flush || std::fabs(u - v) < 1e-9;
    }
    if (flush) tags.insert("flush faces");
    if (cylinders) tags.insert(a.axis == b.axis ? "parallel cylinders" : "cylinders crossing");
    else if (!blocks) tags.insert("cylinder and block");
    if (blocks && !flush && !inside && !around) tags.insert("blocks crossing");
    return tags;
}

std::set<std::string> SceneTags(const Scene& scene, size_t used)
{
    std::set<std::string> tags;
    for (size_t i = 0; i < used; ++i)
        for (size_t j = i + 1; j < used; ++j)
            for (const std::string& t : PairTags(scene.shapes[i], scene.shapes[j])) tags.insert(t);
    if (used > 2) tags.insert("three solids");
    return tags;
}

// ---- Box arithmetic ---------------------------------------------------------------------------

// The exact volume of the chain when every shape is a block: the space is
// cut at every block's planes into cells, each of which lies wholly inside
// or outside every block. -1 when a shape is not a block.
double BoxChainVolume(const std::vector<OracleShape>& shapes, const std::vector<bool>& subtract)
{
    std::vector<Box3> boxes;
    for (const OracleShape& s : shapes) {
        if (s.kind != OracleShape::kBlock) return -1.0;
        boxes.push_back(BoundsOf(s));
    }
    std::vector<double> cuts[3];
    for (int k = 0; k < 3; ++k) {
        for (const Box3& b : boxes) cuts[k].push_back(b.lo[k]), cuts[k].push_back(b.hi[k]);
        std::sort(cuts[k].begin(), cuts[k].end());
        cuts[k].erase(std::unique(cuts[k].begin(), cuts[k].end()), cuts[k].end());
    }
    double volume = 0.0;
    for (size_t i = 0; i + 1 < cuts[0].size(); ++i)
        for (size_t j = 0; j + 1 < cuts[1].size(); ++j)
            for (size_t l = 0; l + 1 < cuts[2].size(); ++l) {
                const double c[3] = {(cuts[0][i] + cuts[0][i + 1]) / 2, (cuts[1][j] + cuts[1][j + 1]) / 2,
                                     (cuts[2][l] + cuts[2][l + 1]) / 2};
                auto in = [&](const Box3& b) {
                    for (int k = 0; k < 3; ++k)
                        if (c[k] < b.lo[k] || c[k] > b.hi[k]) return false;
                    return true;
                };
                bool filled = in(boxes[0]);
                for (size_t t = 1; t < boxes.size(); ++t)
                    filled = subtract[t - 1] ? filled && !in(boxes[t]) : filled || in(boxes[t]);
                if (filled)
                    volume += (cuts[0][i + 1] - cuts[0][i]) * (cuts[1][j + 1] - cuts[1][j]) *
                              (cuts[2][l + 1] - cuts[2][l]);
            }
    return volume;
}

// The exact area of the chain's skin when every shape is a block: the
// sides between a filled cell and an empty one (or none). -1 when a shape
// is not a block.
double BoxChainArea(const std::vector<OracleShape>& shapes, const std::vector<bool>& subtract)
{
    std::vector<Box3> boxes;
    for (const OracleShape& s : shapes) {
        if (s.kind != OracleShape::kBlock) return -1.0;
        boxes.push_back(BoundsOf(s));
    }
    std::vector<double> cuts[3];
    for (int k = 0; k < 3; ++k) {
        for (const Box3& b : boxes) cuts[k].push_back(b.lo[k]), cuts[k].push_back(b.hi[k]);
        std::sort(cuts[k].begin(), cuts[k].end());
        cuts[k].erase(std::unique(cuts[k].begin(), cuts[k].end()), cuts[k].end());
    }
    const int n[3] = {static_cast<int>(cuts[0].size()) - 1, static_cast<int>(cuts[1].size()) - 1,
                      static_cast<int>(cuts[2].size()) - 1};
    auto filled = [&](const int (&c)[3]) {
        for (int k = 0; k < 3; ++k)
            if (c[k] < 0 || c[k] >= n[k]) return false;
        double m[3];
        for (int k = 0; k < 3; ++k) m[k] = (cuts[k][static_cast<size_t>(c[k])] + cuts[k][static_cast<size_t>(c[k]) + 1]) / 2;
        auto in = [&](const Box3& b) {
            for (int k = 0; k < 3; ++k)
                if (m[k] < b.lo[k] || m[k] > b.hi[k]) return false;
            return true;
        };
        bool f = in(boxes[0]);
        for (size_t t = 1; t < boxes.size(); ++t) f = subtract[t - 1] ? f && !in(boxes[t]) : f || in(boxes[t]);
        return f;
    };
    double area = 0.0;
    int c[3];
    for (c[0] = 0; c[0] < n[0]; ++c[0])
        for (c[1] = 0; c[1] < n[1]; ++c[1])
            for (c[2] = 0; c[2] < n[2]; ++c[2]) {
                if (!filled(c)) continue;
                for (int k = 0; k < 3; ++k) {
                    const int a = (k + 1) % 3, b = (k + 2) % 3;
                    const double side = (cuts[a][static_cast<size_t>(c[a]) + 1] - cuts[a][static_cast<size_t>(c[a])]) *
                                        (cuts[b][static_cast<size_t>(c[b]) + 1] - cuts[b][static_cast<size_t>(c[b])]);
                    for (int step : {-1, 1}) {
                        int next[3] = {c[0], c[1], c[2]};
                        next[k] += step;
                        if (!filled(next)) area += side;
                    }
                }
            }
    return area;
}

// ---- A numeric integral --------------------------------------------------------------------------

// Where the oracle and we disagree on a chain with cylinders, a third
// opinion: every shape here has its axes along the coordinate axes, so at
// each (x, y) the chain holds an exact set of z intervals (a block's, or a
// cylinder's chord along or across its axis), combined interval by
// interval. The lengths are summed over a grid of (x, y) cell centres
// whose lines run through the scene grid's planes, so that flat sides
// fall on cell borders and only round sides cost accuracy.
// At most this many z intervals come out of a chain of six shapes.
struct Intervals {
    double lo[16], hi[16];
    int n = 0;
    void Add(double a, double b)
    {
        if (n < 16 && b > a) lo[n] = a, hi[n] = b, ++n;
    }
};

Intervals ZIntervals(const OracleShape& s, double x, double y)
{
    Intervals out;
    if (s.kind == OracleShape::kBlock) {
        if (x >= s.x && x <= s.x + s.dx && y >= s.y && y <= s.y + s.dy) out.Add(s.z, s.z + s.dz);
        return out;
    }
    const double r = s.d / 2;
    if (s.axis == 2) {
        const double dx = x - s.x, dy = y - s.y;
        if (dx * dx + dy * dy <= r * r) out.Add(s.z, s.z + s.h);
        return out;
    }
    // Along x (or y) the cylinder spans its length, and z by its chord at
    // the other coordinate.
    const double along = s.axis == 0 ? x - s.x : y - s.y;
    const double off = s.axis == 0 ? y - s.y : x - s.x;
    if (along < 0 || along > s.h || off * off >= r * r) return out;
    const double c = std::sqrt(r * r - off * off);
    out.Add(s.z - c, s.z + c);
    return out;
}

// The union or difference of two sorted sets of disjoint intervals, by
// walking their ends in order.
Intervals Combine(const Intervals& a, const Intervals& b, bool subtract)
{
    std::pair<double, int> ends[64];
    int n = 0;
    for (int k = 0; k < a.n; ++k) ends[n++] = {a.lo[k], 1}, ends[n++] = {a.hi[k], -1};
    for (int k = 0; k < b.n; ++k) ends[n++] = {b.lo[k], 2}, ends[n++] = {b.hi[k], -2};
    std::sort(ends, ends + n);
    Intervals out;
    int inA = 0, inB = 0;
    bool was = false;
    double from = 0;
    for (int k = 0; k < n; ++k) {
        const auto [at, what] = ends[k];
        (std::abs(what) == 1 ? inA : inB) += what > 0 ? 1 : -1;
        const bool now = subtract ? inA > 0 && inB == 0 : inA > 0 || inB > 0;
        if (now && !was) from = at;
        if (!now && was) out.Add(from, at);
        was = now;
    }
    return out;
}

double IntegralChainVolume(const std::vector<OracleShape>& shapes, const std::vector<bool>& subtract)
{
    Box3 all = BoundsOf(shapes[0]);
    for (const OracleShape& s : shapes) {
        const Box3 b = BoundsOf(s);
        for (int k = 0; k < 2; ++k)
            all.lo[k] = std::min(all.lo[k], b.lo[k]), all.hi[k] = std::max(all.hi[k], b.hi[k]);
    }
    constexpr double kCell = 0.5;
    const double x0 = std::floor(all.lo[0] / kGrid) * kGrid, y0 = std::floor(all.lo[1] / kGrid) * kGrid;
    const int nx = static_cast<int>(std::ceil((all.hi[0] - x0) / kCell));
    const int ny = static_cast<int>(std::ceil((all.hi[1] - y0) / kCell));
    double volume = 0.0;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            const double x = x0 + (i + 0.5) * kCell, y = y0 + (j + 0.5) * kCell;
            Intervals z = ZIntervals(shapes[0], x, y);
            for (size_t k = 1; k < shapes.size(); ++k) z = Combine(z, ZIntervals(shapes[k], x, y), subtract[k - 1]);
            for (int k = 0; k < z.n; ++k) volume += (z.hi[k] - z.lo[k]) * kCell * kCell;
        }
    return volume;
}

// ---- Our solids ---------------------------------------------------------------------------------

std::unique_ptr<CSolid> BuildOurs(const OracleShape& s)
{
    auto solid = std::make_unique<CSolid>();
    CPoint3d at(s.x, s.y, s.z);
    if (s.kind == OracleShape::kBlock) {
        CParametr dx = Param("dx", s.dx), dy = Param("dy", s.dy), dz = Param("dz", s.dz);
        if (solid->CreateBlock(&at, &dx, &dy, &dz, 0)) return nullptr;
        return solid;
    }
    // Cylinders are built up +Z and turned onto their axis about their base.
    CParametr d = Param("d", s.d), h = Param("h", s.h);
    if (solid->CreateCylinder(&at, &d, &h, 0)) return nullptr;
    if (s.axis == 0) solid->Rotate(at, at + CPoint3d(0, 100, 0), kPi / 2);
    else if (s.axis == 1) solid->Rotate(at, at + CPoint3d(100, 0, 0), -kPi / 2);
    return solid;
}

// Whether the solid's faces close on their own edges (the exact measure
// takes them); a solid of flat faces and straight edges is its cells.
bool FacesClose(CSolid& s)
{
    double volume = 0.0, area = 0.0;
    return HasOnlyFlatFacesAndStraightEdges(s) || MeasureSolidExactly(s, volume, area, nullptr);
}

// Where a skin that does not close on its faces' own edges is open: the
// faces the exact measure cannot follow, what is left of the vector areas,
// and the edge ends with no other face's edge point near them (the worst
// three, by face and kind), for telling the causes apart.
std::string OpenSkinText(CSolid& s)
{
    struct SEnd {
        CPoint3d at;
        size_t face;
        const CTrimLine* line;
    };
    std::vector<CTrimLineList> made(s.m_Surface.size());
    std::vector<std::vector<const CTrimLine*>> edges(s.m_Surface.size());
    CPoint3d origin;
    std::string text;
    for (size_t i = 0; i < s.m_Surface.size(); ++i) {
        CSurface& f = *s.m_Surface[i];
        if (!f.m_Edge.empty()) {
            for (const CTrimLine* e : f.m_Edge) edges[i].push_back(e);
        } else if (f.m_Cutout.empty()) {
            for (CTrimLine* b : {f.EdgeAtT(1.0), f.EdgeAtT(f.m_nl), f.EdgeAtS(1.0), f.EdgeAtS(f.m_np)})
                if (b) made[i].push_back(b), edges[i].push_back(b);
        }
    }
    CPoint3d vectorArea;
    double area = 0.0;
    for (size_t i = 0; i < s.m_Surface.size(); ++i) {
        SFaceMeasure m;
        if (MeasureFaceExactly(*s.m_Surface[i], origin, m, false)) {
            text += Fmt("face %zu (kind %d, %zu edges) not measured; ", i, s.m_Surface[i]->m_Type, edges[i].size());
            continue;
        }
        vectorArea += m.vectorArea;
        area += m.area;
    }
    text += Fmt("vector area left %.2e of %.3f", vectorArea.Length() / std::max(area, 1e-300), area);
    std::vector<SEnd> ends;
    for (size_t i = 0; i < edges.size(); ++i)
        for (const CTrimLine* e : edges[i])
            for (int k : {0, e->GetCount() - 1}) {
                if (k < 0) continue;
                const CTrimPoint& p = *e->GetNode(k);
                ends.push_back({CPoint3d(p.x, p.y, p.z), i, e});
            }
    std::vector<std::pair<double, std::string>> open;
    for (const SEnd& end : ends) {
        double nearest = 1e300;
        size_t by = 0;
        for (size_t j = 0; j < edges.size(); ++j)
            for (const CTrimLine* e : edges[j]) {
                if (e == end.line) continue;
                for (int k = 0; k < e->GetCount(); ++k) {
                    const CTrimPoint& p = *e->GetNode(k);
                    const double d = end.at.DistanceTo(CPoint3d(p.x, p.y, p.z));
                    if (d < nearest) nearest = d, by = j;
                }
            }
        if (nearest > 1e-7)
            open.push_back({nearest, Fmt("end (%.4f %.4f %.4f) of face %zu (kind %d) %.2e from face %zu (kind %d)",
                                         end.at.x, end.at.y, end.at.z, end.face, s.m_Surface[end.face]->m_Type,
                                         nearest, by, s.m_Surface[by]->m_Type)});
    }
    std::sort(open.begin(), open.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    text += Fmt("; %zu edge ends apart", open.size());
    for (size_t k = 0; k < open.size() && k < 3; ++k) text += "; " + open[k].second;
    for (CTrimLineList& l : made) DeleteTrimLineList(l);
    return text;
}

// The solid's volume from its mesh at the fine chord; NaN when it cannot be
// meshed.
double MeshVolume(CSolid& s)
{
    if (s.Tessellate(kMeshChord, 1) != 0) return std::nan("");
    return s.GetVolume(kMeshChord);
}

// Whether the solid's skin closes. Faces are meshed apart (a cylinder's side
// and its discs sample their common circle at different points), so the
// cells of neighbouring faces share no corners and counting edge uses says
// nothing. The divergence theorem does not need them: over a closed skin
// the flux of (x, 0, 0), of (0, y, 0) and of (0, 0, z) each equal the
// volume, and the skin's area vectors sum to zero. A missing face, a hole
// in one, or a face that should have gone breaks one of these by about its
// area times its distance from the middle; chord-wide cracks along the
// faces' borders stay far below the volume's own tolerance.
struct Closure {
    double flux[3] = {0, 0, 0};     // of (x,0,0), (0,y,0), (0,0,z) about the middle
    CPoint3d area;                  // the area vectors' sum
    double spread = 0.0;            // largest difference between the fluxes
    double size = 0.0;              // the cells' area
};

Closure CheckClosure(const CSolid& solid, const CPoint3d& middle)
{
    Closure c;
    for (const CSurface* face : solid.m_Surface)
        for (const CQuadCell& cell : face->m_Face.m_Cells) {
            const CPoint3d corner[4] = {cell.V0.P - middle, cell.V1.P - middle, cell.V2.P - middle,
                                        cell.V3.P - middle};
            const CPoint3d outward = cell.V0.D;
            // A fan of triangles from the first corner (a triangle's
            // repeated corner adds a zero one).
            for (int i = 1; i + 1 < 4; ++i) {
                const CPoint3d u = corner[i] - corner[0], v = corner[i + 1] - corner[0];
                CPoint3d a(0.5 * (u.y * v.z - u.z * v.y), 0.5 * (u.z * v.x - u.x * v.z), 0.5 * (u.x * v.y - u.y * v.x));
                if (a.x * outward.x + a.y * outward.y + a.z * outward.z < 0) a = a * -1.0;
                const CPoint3d g = (corner[0] + corner[i] + corner[i + 1]) * (1.0 / 3.0);
                c.flux[0] += g.x * a.x;
                c.flux[1] += g.y * a.y;
                c.flux[2] += g.z * a.z;
                c.area += a;
                c.size += std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
            }
        }
    c.spread = std::max({std::fabs(c.flux[0] - c.flux[1]), std::fabs(c.flux[1] - c.flux[2]),
                         std::fabs(c.flux[0] - c.flux[2])});
    return c;
}

// Whether the closure holds within the volume's tolerance; the area sum
// counts at the scene's half size, by which moving the middle would shift
// the fluxes.
bool IsClosed(const Closure& c, double allowed, double halfSize = kCube / 2.0)
{
    const double area = std::sqrt(c.area.x * c.area.x + c.area.y * c.area.y + c.area.z * c.area.z);
    return c.spread <= allowed && area * halfSize <= allowed;
}

std::string ClosureText(const Closure& c)
{
    return Fmt("fluxes %.3f %.3f %.3f, area sum (%.4f, %.4f, %.4f), area %.3f", c.flux[0], c.flux[1], c.flux[2],
               c.area.x, c.area.y, c.area.z, c.size);
}

// ---- Tolerances ---------------------------------------------------------------------------------

double ExactVolume(const OracleShape& s)
{
    return s.kind == OracleShape::kBlock ? s.dx * s.dy * s.dz : kPi * s.d * s.d / 4 * s.h;
}

// How far our mesh volume may stray from the exact one. Our cylinders are
// meshed as inscribed polygons at the fine chord: a lone cylinder of the
// scenes' sizes comes out short by about 1e-4 of its volume (see
// LoneShapesMatch), and a Boolean adds the chords of its crossing curves;
// results judged right by eye stay within 3e-4 of their cylinders' whole
// volume, while the faults seen so far miss by 3e-2 or more. Half a percent
// of each cylinder's volume leaves room for a finer or coarser crossing
// curve without hiding a lost piece. Blocks are exact up to rounding.
double AllowedError(const std::vector<OracleShape>& shapes)
{
    double allowed = 1.0;  // mm^3: rounding on volumes up to 2e8
    for (const OracleShape& s : shapes) {
        allowed += 1e-7 * ExactVolume(s);
        if (s.kind == OracleShape::kCylinder) allowed += 5e-3 * ExactVolume(s);
    }
    return allowed;
}

double ExactArea(const OracleShape& s)
{
    if (s.kind == OracleShape::kBlock) return 2 * (s.dx * s.dy + s.dy * s.dz + s.dz * s.dx);
    return kPi * s.d * s.h + kPi * s.d * s.d / 2;
}

// How far our mesh area may stray from the exact one: as for the volume,
// half a percent of each cylinder's area for its polygons and crossing
// curves. A face left over where two solids meet, or one missing, is
// worth a whole side of a solid.
double AllowedAreaError(const std::vector<OracleShape>& shapes)
{
    double allowed = 1.0;
    for (const OracleShape& s : shapes) {
        allowed += 1e-7 * ExactArea(s);
        if (s.kind == OracleShape::kCylinder) allowed += 5e-3 * ExactArea(s);
    }
    return allowed;
}

// The middle of the box that holds every shape, and half its largest side.
void SceneMiddle(const std::vector<OracleShape>& shapes, CPoint3d& middle, double& half)
{
    Box3 all = BoundsOf(shapes[0]);
    for (const OracleShape& s : shapes) {
        const Box3 b = BoundsOf(s);
        for (int k = 0; k < 3; ++k) all.lo[k] = std::min(all.lo[k], b.lo[k]), all.hi[k] = std::max(all.hi[k], b.hi[k]);
    }
    middle = CPoint3d((all.lo[0] + all.hi[0]) / 2, (all.lo[1] + all.hi[1]) / 2, (all.lo[2] + all.hi[2]) / 2);
    half = std::max({all.hi[0] - all.lo[0], all.hi[1] - all.lo[1], all.hi[2] - all.lo[2]}) / 2;
}

// ---- Running the scenes -------------------------------------------------------------------------

bool Strict()
{
    const char* v = std::getenv("VEXO_ORACLE_STRICT");
    return !(v && std::string(v) == "0");
}

// Chains the kernel still gets wrong or refuses, by seed and chain ("25 A - B").
// They are printed as known and do not fail the run; any other chain that
// goes wrong or is refused does, so a change that breaks a scene that works
// is caught, and one that mends a listed scene says so (take it off the list).
const std::set<std::string> kKnownFaulty = {
    // Given as success with faces that do not close on their own edges
    // (closed only at the cells' chord), so the reports read their volume
    // off the cells: 1e-5 to 5e-4 off the oracle. Still to be mended. By
    // where they part:
    // - a line crossing a cylinder's end disc through its middle, where the
    //   disc's polar grid closes to a point: the line's end there stops
    //   0.13-0.16 from the middle and its two pieces miss by 2.5e-3
    //   (17 55 105 159 184, long 4 7 12 47 60, the part), the most;
    // - a flat face's corner 1e-6 off a general face's, the vector areas
    //   1-3e-5, just over their bound (10, 86);
    // - a cut face left with cut-outs but no edges (long 10, long 20);
    // - the rest one by one (7, 62, 586, long 6 11 31 34 48 50 52); long 50
    //   has every face measured and no edge end apart by more than 1e-6,
    //   yet 2.7e-2 of its vector area is left: a face measured wrong.
    "10 A + B",
    "10 A - B",
    "105 A + B",
    "159 A + B - C",
    "17 A + B - C",
    "184 A - B - C",
    // Equal cylinders at right angles, one's end in the other's axis
    // plane: the oracle is off here and the numeric integral sides with
    // us, which hid that the faces do not close (as it hid long 52's skin,
    // open even at the cells).
    "55 A + B",
    "55 A - B",
    "586 A + B",
    "586 A - B",
    "62 A - B - C",
    "7 A + B - C",
    "86 A - B - C",
    "long 10 A - B - C + D",
    "long 11 A - B - C + D + E + F",
    "long 12 A - B + C - D + E",
    "long 17 A - B - C - D",
    "long 20 A - B + C - D - E - F",
    "long 31 A - B - C - D + E - F",
    "long 34 A + B + C - D",
    "long 4 A - B - C + D - E",
    "long 47 A + B + C + D",
    "long 48 A + B - C + D",
    "long 50 A - B - C - D - E + F",
    "long 52 A - B - C - D - E + F",
    "long 6 A + B + C + D - E - F",
    "long 60 A + B - C - D",
    "long 7 A + B - C + D + E + F",
    "part: a cylinder lying on a plate, a slot to its width, cut at its axis A + B + C - D",
};

// Chains the kernel refuses, with the message it must refuse them with: a
// listed chain refused for another reason fails the run, as does one that
// comes out wrong; one that goes right is told, so the list shrinks.
const std::map<std::string, std::string> kKnownRefused = {
};

struct Outcome {
    std::string verdict;  // "ok", "refused", or what went wrong
    std::string detail;
    std::string message;  // what a refusal said
    bool fault = false;
    bool refused = false;
};

const char* const kNothingLeftText = "После операции от тела ничего не остается!";

std::string ChainLabel(const Scene& scene, const std::vector<bool>& subtract)
{
    if (scene.family.empty()) return Fmt("%u %s", scene.seed, ChainName(subtract).c_str());
    return scene.family + " " + ChainName(subtract);
}

std::string SceneText(const Scene& scene, const std::vector<bool>& subtract)
{
    std::string text = scene.family.empty() ? Fmt("seed %u, %s:\n", scene.seed, ChainName(subtract).c_str())
                                            : ChainLabel(scene, subtract) + ":\n";
    for (size_t i = 0; i < subtract.size() + 1; ++i)
        text += Fmt("  %c: %s\n", static_cast<char>('A' + i), Describe(scene.shapes[i]).c_str());
    return text;
}

std::string Joined(const std::vector<std::string>& texts)
{
    std::string all;
    for (const std::string& t : texts) all += (all.empty() ? "" : " | ") + t;
    return all;
}

Outcome RunChain(const Scene& scene, const std::vector<bool>& subtract)
{
    Outcome out;
    MessageCapture sink;
    const std::vector<OracleShape> shapes(scene.shapes.begin(), scene.shapes.begin() + subtract.size() + 1);
    const OracleResult oracle = OracleBooleanChain(shapes, subtract);
    const double boxes = BoxChainVolume(shapes, subtract);
    const double boxArea = BoxChainArea(shapes, subtract);
    CPoint3d middle;
    double half = 0.0;
    SceneMiddle(shapes, middle, half);
    auto target = BuildOurs(shapes[0]);
    if (!target) {
        out.verdict = "our solid A not built";
        out.fault = true;
        return out;
    }
    for (size_t i = 1; i < shapes.size(); ++i) {
        auto tool = BuildOurs(shapes[i]);
        if (!tool) {
            out.verdict = Fmt("our solid %c not built", static_cast<char>('A' + i));
            out.fault = true;
            return out;
        }
        // Measured only if the step is refused.
        CSolid before(*target);
        sink.texts.clear();
        const int result = subtract[i - 1] ? target->Subtract(tool.get(), 0) : target->Unite(tool.get(), 0);
        if (result == 0) {
            tool.release();  // the solid keeps its tool
            continue;
        }
        // A refusal is fine when it says so and leaves the target as it was,
        // the tool still the caller's.
        const bool keptTool = std::find(target->m_Tools.begin(), target->m_Tools.end(), tool.get()) !=
                              target->m_Tools.end();
        if (keptTool) tool.release();
        const double was = MeshVolume(before), now = MeshVolume(*target);
        const int faces = before.GetSurfaceCount();
        out.refused = true;
        out.message = Joined(sink.texts);
        out.detail = Fmt("refused at step %zu (\"%s\"): faces %d -> %d, volume %.3f -> %.3f", i,
                         Joined(sink.texts).c_str(), faces, target->GetSurfaceCount(), was, now);
        // Nothing left is refused, a solid cannot be empty: that is the
        // right answer when nothing is left indeed.
        const std::vector<OracleShape> upTo(shapes.begin(), shapes.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        const std::vector<bool> stepsUpTo(subtract.begin(), subtract.begin() + static_cast<std::ptrdiff_t>(i));
        // What the chain leaves is measured only for a refusal that says
        // nothing is left (the numeric integral is slow).
        auto left = [&] {
            const double boxes = BoxChainVolume(upTo, stepsUpTo);
            return boxes >= 0 ? boxes : IntegralChainVolume(upTo, stepsUpTo);
        };
        const bool nothingLeft = sink.texts.size() == 1 && sink.texts[0] == kNothingLeftText;
        if (nothingLeft && !keptTool && faces == target->GetSurfaceCount() &&
            std::fabs(now - was) <= 1e-6 * std::fabs(was) + 1e-6 && left() <= AllowedError(upTo)) {
            out.refused = false;
            out.verdict = "nothing left, refused rightly";
            return out;
        }
        if (sink.texts.empty()) out.verdict = "refused without a message";
        else if (keptTool) out.verdict = "refused but kept the tool";
        else if (faces != target->GetSurfaceCount() || std::isnan(now) ||
                 std::fabs(now - was) > 1e-6 * std::fabs(was) + 1e-6)
            out.verdict = "refused but changed its target";
        else out.verdict = "refused";
        out.fault = out.verdict != "refused";
        return out;
    }
    const double ours = MeshVolume(*target);
    const double allowed = AllowedError(shapes);
    const Closure closure = CheckClosure(*target, middle);
    const double allowedArea = AllowedAreaError(shapes);
    out.detail = Fmt("our volume %.3f, oracle %s%.3f", ours,
                     oracle.ok ? "" : ("(failed: " + oracle.error + ") ").c_str(), oracle.volume);
    if (boxes >= 0) out.detail += Fmt(", box arithmetic %.3f", boxes);
    out.detail += Fmt(", allowed error %.3f; oracle area %.3f", allowed, oracle.area);
    if (boxArea >= 0) out.detail += Fmt(", box area %.3f", boxArea);
    out.detail += Fmt(", allowed area error %.3f; %d faces; ", allowedArea, target->GetSurfaceCount()) +
                  ClosureText(closure);
    if (!sink.texts.empty()) out.detail += Fmt("; said \"%s\"", Joined(sink.texts).c_str());
    const double reference = boxes >= 0 ? boxes : oracle.volume;
    // The mesh may fall short of a sharp corner by a fraction of a
    // millimetre; an edge left over a part cut away lies far off.
    constexpr double kEdgeOffFace = 0.5;
    std::string edgeText;
    const double referenceArea = boxArea >= 0 ? boxArea : oracle.area;
    if (std::isnan(ours)) out.verdict = "our result cannot be meshed";
    else if ((boxes >= 0 || oracle.ok) && std::fabs(ours - reference) > allowed) out.verdict = "wrong volume";
    else if (!IsClosed(closure, allowed, half)) out.verdict = "open result";
    // Closed at the cells' chord is not enough: the faces must close on
    // their own edges, or the reports fall back on the cells and read a
    // volume a few thousandths off as if it were right.
    else if (!FacesClose(*target)) {
        out.verdict = "success with an open skin: its faces do not close";
        out.detail += "; " + OpenSkinText(*target);
    }
    else if ((boxArea >= 0 || oracle.ok) && std::fabs(closure.size - referenceArea) > allowedArea)
        out.verdict = "wrong area";
    else if (EdgePointsOffTheirFaces(*target, kEdgeOffFace, &edgeText) > 0) out.verdict = "an edge off its face";
    else out.verdict = "ok";
    if (!edgeText.empty()) out.detail += "; " + edgeText;
    // A disputed volume with cylinders goes to the numeric integral: when
    // it sides with us and not with the oracle, the oracle is wrong here.
    if (out.verdict == "wrong volume" && boxes < 0) {
        const double integral = IntegralChainVolume(shapes, subtract);
        out.detail += Fmt(", numeric integral %.3f", integral);
        if (std::fabs(ours - integral) <= allowed && std::fabs(oracle.volume - integral) > allowed) {
            out.verdict = "oracle wrong, the numeric integral agrees with ours";
            // Agreeing with the integral at the volume's tolerance says
            // nothing of the skin: it must still close, on the faces' own
            // edges too.
            if (!IsClosed(closure, allowed, half)) {
                out.verdict = "open result";
            } else if (!FacesClose(*target)) {
                out.verdict = "success with an open skin: its faces do not close";
                out.detail += "; " + OpenSkinText(*target);
            }
        }
    }
    // Where the references cannot judge, the chain is no fault of ours but
    // is shown.
    if (out.verdict == "ok" && boxes >= 0 && oracle.ok &&
        (std::fabs(oracle.volume - boxes) > allowed || std::fabs(oracle.area - boxArea) > allowedArea))
        out.verdict = "oracle disagrees with box arithmetic";
    else if (out.verdict == "ok" && boxes < 0 && !oracle.ok)
        out.verdict = "oracle failed";
    out.fault = out.verdict != "ok" && !out.refused && out.verdict.rfind("oracle", 0) != 0;
    return out;
}

// A run of seeds "<first>-<last>" from the variable, for longer runs
// by hand than the fixed list.
void SeedRange(const char* variable, unsigned& first, unsigned& count)
{
    const char* text = std::getenv(variable);
    if (!text) return;
    char* end = nullptr;
    const unsigned long from = std::strtoul(text, &end, 10);
    if (!end || *end != '-') return;
    const unsigned long to = std::strtoul(end + 1, nullptr, 10);
    if (to < from) return;
    first = static_cast<unsigned>(from);
    count = static_cast<unsigned>(to - from + 1);
}

std::vector<unsigned> SeedsToRun(bool& replay)
{
    replay = false;
    if (const char* one = std::getenv("VEXO_ORACLE_SEED")) {
        replay = true;
        return {static_cast<unsigned>(std::strtoul(one, nullptr, 10))};
    }
    std::vector<unsigned> seeds;
    unsigned first = kFirstSeed, count = kSceneCount;
    const bool fixed = !std::getenv("VEXO_ORACLE_SEEDS");
    SeedRange("VEXO_ORACLE_SEEDS", first, count);
    for (unsigned s = 0; s < count; ++s) seeds.push_back(first + s);
    if (fixed)
        for (unsigned s : kExtraSeeds) seeds.push_back(s);
    return seeds;
}

// Runs the chains of the scenes, fails on any chain that goes wrong or is
// refused unless the known lists name it, and prints a summary.
void RunScenes(const std::vector<Scene>& scenes, bool replay)
{
    const char* verbose = std::getenv("VEXO_ORACLE_VERBOSE");
    if (verbose && std::string(verbose) == "1") replay = true;
    const bool strict = Strict();
    std::map<std::string, int> verdicts;
    std::map<std::string, std::vector<std::string>> faultsByTag;
    std::map<std::string, int> chainsByTag;
    int refusals = 0, faults = 0, runs = 0, unlisted = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const Scene& scene : scenes) {
        for (const std::vector<bool>& chain : Chains(scene)) {
            ++runs;
            const Outcome out = RunChain(scene, chain);
            for (const std::string& tag : SceneTags(scene, chain.size() + 1)) ++chainsByTag[tag];
            ++verdicts[out.verdict];
            if (out.refused) ++refusals;
            const std::string text = SceneText(scene, chain) + "  " + out.verdict + ": " + out.detail + "\n";
            const std::string name = ChainLabel(scene, chain);
            if (kKnownFaulty.count(name) && !out.fault) {
                std::printf("mended (take it off the known faults): %s", text.c_str());
            } else if (kKnownRefused.count(name) && !out.refused && !out.fault) {
                std::printf("mended (take it off the known refusals): %s", text.c_str());
            }
            if (out.refused && !out.fault && !kKnownRefused.count(name)) {
                ++unlisted;
                if (strict) ADD_FAILURE() << "refused, not among the known refusals: " << text;
            } else if (out.refused && !out.fault && out.message.rfind(kKnownRefused.at(name), 0) != 0) {
                // Refused for another reason than the listed one.
                ++unlisted;
                if (strict) ADD_FAILURE() << "refused, but not with \"" << kKnownRefused.at(name) << "\": " << text;
            }
            if (!out.fault) {
                if (out.refused) std::printf("refusal, %s", text.c_str());
                else if (out.verdict != "ok") std::printf("note, %s", text.c_str());
                else if (replay) std::printf("%s", text.c_str());
                continue;
            }
            ++faults;
            for (const std::string& tag : SceneTags(scene, chain.size() + 1)) faultsByTag[tag].push_back(name);
            if (kKnownFaulty.count(name)) {
                std::printf("known fault: %s", text.c_str());
                continue;
            }
            ++unlisted;
            if (strict) ADD_FAILURE() << text;
            else std::printf("warning: %s", text.c_str());
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d Boolean chains on %zu scenes in %.1f s: %d refused, %d faulty; %d of these not among the known ones\n",
                runs, scenes.size(), seconds, refusals, faults, unlisted);
    for (const auto& [verdict, count] : verdicts) std::printf("  %-40s %d\n", verdict.c_str(), count);
    std::printf("faulty chains by what their scene holds (faulty of all such chains):\n");
    for (const auto& [tag, all] : chainsByTag) {
        std::string list;
        for (const std::string& n : faultsByTag[tag]) list += (list.empty() ? "" : ", ") + n;
        std::printf("  %s (%zu of %d): %s\n", tag.c_str(), faultsByTag[tag].size(), all, list.c_str());
    }
}

// ---- Longer chains --------------------------------------------------------------------------------

OracleShape Block(double x, double y, double z, double dx, double dy, double dz)
{
    OracleShape s;
    s.kind = OracleShape::kBlock;
    s.x = x, s.y = y, s.z = z, s.dx = dx, s.dy = dy, s.dz = dz;
    return s;
}

OracleShape Cylinder(double x, double y, double z, int axis, double d, double h)
{
    OracleShape s;
    s.kind = OracleShape::kCylinder;
    s.x = x, s.y = y, s.z = z, s.axis = axis, s.d = d, s.h = h;
    return s;
}

// Three to five operations, each on what the ones before left, as a user
// builds a part: besides shapes drawn anywhere near the part, a shape drawn
// again, a cylinder on the axis of an earlier one (a hole drilled again or
// deeper, a wider or narrower step, caps in one plane) and a block whose
// face runs along an earlier cylinder's side (a cut exactly to a hole's
// wall).
Scene MakeLongScene(unsigned seed)
{
    SceneRandom rnd(seed + 0x5A5A0000u);
    Scene scene;
    scene.seed = seed;
    scene.family = Fmt("long %u", seed);
    const int count = 4 + static_cast<int>(rnd.Below(3));
    scene.shapes.push_back(rnd.Below(3) == 0 ? RandomCylinder(rnd) : RandomBlock(rnd));
    Box3 reach = BoundsOf(scene.shapes[0]);
    std::vector<bool> chain;
    for (int i = 1; i < count; ++i) {
        std::vector<size_t> cylinders;
        for (size_t k = 0; k < scene.shapes.size(); ++k)
            if (scene.shapes[k].kind == OracleShape::kCylinder) cylinders.push_back(k);
        const unsigned how = rnd.Below(10);
        OracleShape shape;
        if (how == 0 && scene.shapes.size() > 1) {
            // Not the first: taken away, it would leave nothing at once.
            shape = scene.shapes[1 + rnd.Below(static_cast<unsigned>(scene.shapes.size() - 1))];
        } else if (how <= 2 && !cylinders.empty()) {
            // On the axis of an earlier cylinder, its own radius or another.
            const OracleShape& c = scene.shapes[cylinders[rnd.Below(static_cast<unsigned>(cylinders.size()))]];
            static constexpr double kRadii[] = {50, 100, 150};
            shape = c;
            if (rnd.Below(2)) shape.d = 2 * kRadii[rnd.Below(3)];
            const unsigned cells = kCube / kGrid;
            const unsigned begin = rnd.Below(cells);
            const double along = begin * kGrid;
            shape.h = (1 + rnd.Below(cells - begin)) * kGrid;
            (c.axis == 0 ? shape.x : c.axis == 1 ? shape.y : shape.z) = along;
        } else if (how <= 4 && !cylinders.empty()) {
            // A block with a face on an earlier cylinder's side.
            const OracleShape& c = scene.shapes[cylinders[rnd.Below(static_cast<unsigned>(cylinders.size()))]];
            shape = RandomBlock(rnd);
            const int across = (c.axis + 1 + static_cast<int>(rnd.Below(2))) % 3;
            const double centre = across == 0 ? c.x : across == 1 ? c.y : c.z;
            const double plane = centre + (rnd.Below(2) ? c.d / 2 : -c.d / 2);
            double* lo = across == 0 ? &shape.x : across == 1 ? &shape.y : &shape.z;
            double* size = across == 0 ? &shape.dx : across == 1 ? &shape.dy : &shape.dz;
            // Towards the axis (into the cylinder) or away from it.
            if (rnd.Below(2)) *lo = plane;
            else *lo = plane - *size;
        } else {
            for (int attempt = 0; attempt < 50; ++attempt) {
                shape = rnd.Below(2) ? RandomBlock(rnd) : RandomCylinder(rnd);
                if (Reaches(BoundsOf(shape), reach)) break;
            }
        }
        const Box3 b = BoundsOf(shape);
        for (int k = 0; k < 3; ++k) reach.lo[k] = std::min(reach.lo[k], b.lo[k]), reach.hi[k] = std::max(reach.hi[k], b.hi[k]);
        scene.shapes.push_back(shape);
        chain.push_back(rnd.Below(3) != 0);
    }
    scene.chains = {chain};
    return scene;
}

// ---- What houses and parts are made of ---------------------------------------------------------

Scene Drawn(const char* name, std::vector<OracleShape> shapes, const char* ops)
{
    Scene scene;
    scene.family = name;
    scene.shapes = std::move(shapes);
    std::vector<bool> chain;
    for (const char* c = ops; *c; ++c) chain.push_back(*c == '-');
    scene.chains = {chain};
    return scene;
}

// Walls on a slab, openings flush with the walls' faces, a niche, a sill,
// a frame in an opening, round windows and columns; holes drilled again,
// deeper and narrower, cut to their walls and filled back; cylinders
// stacked cap on cap; blocks touching along edges. Axis 0 is X, 1 Y, 2 Z.
std::vector<Scene> DrawnScenes()
{
    return {
        Drawn("house: walls on a slab, a window and a door through a wall",
              {Block(0, 0, 0, 4000, 3000, 200), Block(0, 0, 200, 4000, 200, 2600), Block(0, 0, 200, 200, 3000, 2600),
               Block(1000, 0, 900, 1200, 200, 1400), Block(2600, 0, 200, 900, 200, 2100)},
              "++--"),
        Drawn("house: a slab under walls added after them, a door in the side wall",
              {Block(0, 0, 200, 4000, 200, 2600), Block(0, 0, 0, 4000, 3000, 200), Block(3800, 0, 200, 200, 3000, 2600),
               Block(3800, 1000, 200, 200, 900, 2100)},
              "++-"),
        Drawn("house: a niche flush with a wall's face, a sill, a window in the niche",
              {Block(0, 0, 0, 3000, 300, 2700), Block(1000, 0, 800, 1000, 150, 1200), Block(900, -50, 750, 1200, 350, 50),
               Block(1200, 150, 1000, 600, 150, 800)},
              "-+-"),
        Drawn("house: an opening, a frame flush with the wall's face, the glazing opening",
              {Block(0, 0, 0, 3000, 200, 2700), Block(1000, 0, 900, 1200, 200, 1200), Block(1000, 0, 900, 1200, 60, 1200),
               Block(1100, 0, 1000, 1000, 60, 1000)},
              "-+-"),
        Drawn("house: a round window the wall's thickness, a column against the wall, the window again",
              {Block(0, 0, 0, 3000, 250, 2700), Cylinder(1500, 0, 1500, 1, 600, 250), Cylinder(500, -150, 0, 2, 300, 2700),
               Cylinder(1500, 0, 1500, 1, 600, 250)},
              "-+-"),
        Drawn("house: a window box through a wall and out of both faces, a lintel on the opening",
              {Block(0, 0, 0, 3000, 200, 2700), Block(1000, -100, 900, 1200, 400, 1200), Block(900, 0, 2100, 1400, 200, 200),
               Block(1000, 0, 900, 1200, 200, 1200)},
              "-+-"),
        Drawn("part: a hole, drilled again half way, cut to its wall, filled back",
              {Block(0, 0, 0, 600, 400, 200), Cylinder(300, 200, 0, 2, 200, 200), Cylinder(300, 200, 100, 2, 200, 100),
               Block(400, 100, 0, 100, 200, 200), Cylinder(300, 200, -100, 2, 100, 400), Cylinder(300, 200, 0, 2, 200, 200)},
              "----+"),
        Drawn("part: blind and stepped holes, one filled back half way",
              {Block(0, 0, 0, 600, 600, 300), Cylinder(150, 150, 200, 2, 200, 100), Cylinder(150, 150, 100, 2, 100, 100),
               Cylinder(450, 450, 0, 2, 200, 300), Cylinder(450, 450, 0, 2, 200, 150)},
              "---+"),
        Drawn("part: a tool exactly through a hole's wall",
              {Block(0, 0, 0, 600, 400, 200), Cylinder(300, 200, 0, 2, 200, 200), Block(200, 100, 0, 200, 200, 200),
               Cylinder(300, 0, 100, 1, 200, 400)},
              "---"),
        Drawn("part: cylinders stacked cap on cap, a wider cap, a bore through all",
              {Cylinder(300, 300, 0, 2, 200, 300), Cylinder(300, 300, 300, 2, 200, 300), Cylinder(300, 300, 600, 2, 400, 100),
               Cylinder(300, 300, 0, 2, 100, 700)},
              "++-"),
        Drawn("part: blocks touching along edges and at a corner, cut through the common edge",
              {Block(0, 0, 0, 300, 300, 300), Block(300, 300, 0, 300, 300, 300), Block(300, 0, 300, 300, 300, 300),
               Block(200, 200, 0, 200, 200, 600)},
              "++-"),
        Drawn("part: a column standing on a slab, drilled through both",
              {Block(0, 0, 0, 1000, 1000, 100), Cylinder(500, 500, 100, 2, 300, 500), Cylinder(500, 500, 0, 2, 300, 600),
               Cylinder(500, 500, 0, 2, 100, 600)},
              "+-+"),
        Drawn("part: a cylinder lying on a plate, a slot to its width, cut at its axis",
              {Block(0, 0, 0, 600, 600, 100), Cylinder(0, 300, 200, 0, 200, 600), Block(0, 200, 100, 600, 200, 100),
               Block(0, 0, 200, 600, 600, 200)},
              "++-"),
    };
}

}  // namespace

// The shapes themselves, before any Boolean: our block and cylinders on
// each axis against the oracle's exact ones, in volume and extent; the
// cylinders' shortfall is what the scenes' tolerance allows for.
TEST(SolidBooleanOracle, LoneShapesMatch)
{
    MessageCapture sink;
    std::vector<OracleShape> shapes;
    OracleShape block;
    block.kind = OracleShape::kBlock;
    block.x = 100, block.y = 200, block.z = 0, block.dx = 300, block.dy = 100, block.dz = 500;
    shapes.push_back(block);
    for (int axis = 0; axis < 3; ++axis)
        for (double d : {100.0, 300.0}) {
            OracleShape c;
            c.kind = OracleShape::kCylinder;
            c.axis = axis, c.d = d, c.h = 400, c.x = 150, c.y = 250, c.z = 100;
            shapes.push_back(c);
        }
    for (const OracleShape& s : shapes) {
        SCOPED_TRACE(Describe(s));
        const OracleResult oracle = OracleVolume(s);
        ASSERT_TRUE(oracle.ok) << oracle.error;
        EXPECT_NEAR(oracle.volume, ExactVolume(s), 1e-6 * ExactVolume(s));
        auto ours = BuildOurs(s);
        ASSERT_TRUE(ours);
        const double volume = MeshVolume(*ours);
        // An inscribed polygon: a little less, never more.
        EXPECT_LE(volume, ExactVolume(s) + 1e-6 * ExactVolume(s));
        EXPECT_NEAR(volume, ExactVolume(s), s.kind == OracleShape::kBlock ? 1e-3 : 1e-3 * ExactVolume(s));
        CBoundBox box;
        ours->GetBoundBox(box);
        const Box3 want = BoundsOf(s);
        const double got[2][3] = {{box.XMin, box.YMin, box.ZMin}, {box.XMax, box.YMax, box.ZMax}};
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(got[0][k], want.lo[k], 1e-3) << "axis " << k;
            EXPECT_NEAR(got[1][k], want.hi[k], 1e-3) << "axis " << k;
        }
        const Closure closure = CheckClosure(*ours, kMiddle);
        EXPECT_TRUE(IsClosed(closure, AllowedError({s}))) << ClosureText(closure);
        // Each face samples a shared circle with its own chords; the
        // cracks between them are worth a few parts in a hundred thousand,
        // whatever point the flux is taken about. The volume comes from the
        // faces themselves: the cells fall short of it by their chord.
        for (double flux : closure.flux) {
            EXPECT_NEAR(flux, closure.flux[0], 1e-4 * volume);
            EXPECT_NEAR(flux, volume, 1e-3 * volume);
        }
    }
}

// The oracle's own Booleans, and the numeric integral, where the volume has
// a closed form: a hole through a plate, two equal cylinders crossing at
// right angles (their common part is 16 r^3 / 3), a cylinder whose side only
// touches a block.
TEST(SolidBooleanOracle, OracleMatchesClosedForms)
{
    auto block = [](double x, double y, double z, double dx, double dy, double dz) {
        OracleShape s;
        s.kind = OracleShape::kBlock;
        s.x = x, s.y = y, s.z = z, s.dx = dx, s.dy = dy, s.dz = dz;
        return s;
    };
    auto cylinder = [](double x, double y, double z, int axis, double d, double h) {
        OracleShape s;
        s.kind = OracleShape::kCylinder;
        s.x = x, s.y = y, s.z = z, s.axis = axis, s.d = d, s.h = h;
        return s;
    };
    const double r = 100, common = 16 * r * r * r / 3, tube = kPi * r * r * 600;
    struct {
        OracleShape a, b;
        bool subtract;
        double volume;
    } cases[] = {
        {block(0, 0, 0, 600, 600, 100), cylinder(300, 300, -100, 2, 2 * r, 300), true,
         600 * 600 * 100 - kPi * r * r * 100},
        {cylinder(300, 300, 0, 2, 2 * r, 600), cylinder(0, 300, 300, 0, 2 * r, 600), true, tube - common},
        {cylinder(300, 300, 0, 2, 2 * r, 600), cylinder(0, 300, 300, 0, 2 * r, 600), false, 2 * tube - common},
        {block(0, 0, 0, 600, 200, 100), cylinder(300, 300, 0, 2, 2 * r, 100), true, 600 * 200 * 100},
        {block(0, 0, 0, 600, 200, 100), cylinder(300, 300, 0, 2, 2 * r, 100), false,
         600 * 200 * 100 + kPi * r * r * 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Describe(c.a) + (c.subtract ? " minus " : " plus ") + Describe(c.b));
        const OracleResult result = OracleBooleanChain({c.a, c.b}, {c.subtract});
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_NEAR(result.volume, c.volume, 1e-6 * c.volume);
        // The numeric integral that settles disputes with the oracle, well
        // within the scenes' tolerance.
        EXPECT_NEAR(IntegralChainVolume({c.a, c.b}, {c.subtract}), c.volume, 2e-4 * c.volume);
    }
}


// The fixed runs go in blocks of scenes, one test each, so that ctest can
// spread them over shards of the program and none runs long. A run asked
// for by a variable (one seed, a range of seeds) is block 0's alone.
constexpr int kRandomBlocks = 12;
constexpr int kLongScenes = 60;
constexpr int kLongBlocks = 6;

// The part of `all` that block `block` of `blocks` runs: every scene once
// over the blocks, in order.
template <class T>
std::vector<T> BlockOf(const std::vector<T>& all, int block, int blocks)
{
    const size_t from = all.size() * static_cast<size_t>(block) / static_cast<size_t>(blocks);
    const size_t to = all.size() * static_cast<size_t>(block + 1) / static_cast<size_t>(blocks);
    return std::vector<T>(all.begin() + static_cast<std::ptrdiff_t>(from), all.begin() + static_cast<std::ptrdiff_t>(to));
}

// Random scenes: each subtraction and union has the oracle's volume (box
// arithmetic's, for blocks alone) and area within the mesh's tolerance and
// a closed mesh, or is refused with a message and its target left as it
// was.
class RandomScenesAgree : public ::testing::TestWithParam<int> {};

TEST_P(RandomScenesAgree, Block)
{
    bool replay = false;
    const std::vector<unsigned> seeds = SeedsToRun(replay);
    const bool asked = replay || std::getenv("VEXO_ORACLE_SEEDS");
    if (asked && GetParam() != 0) GTEST_SKIP() << "the seeds asked for run in block 0";
    std::vector<Scene> scenes;
    for (unsigned seed : asked ? seeds : BlockOf(seeds, GetParam(), kRandomBlocks)) scenes.push_back(MakeScene(seed));
    RunScenes(scenes, replay);
}

INSTANTIATE_TEST_SUITE_P(SolidBooleanOracle, RandomScenesAgree, ::testing::Range(0, kRandomBlocks));

// Chains of three to five operations on random scenes, each on the result
// of the one before. VEXO_ORACLE_LONG=<n> runs that seed only.
class LongChainsAgree : public ::testing::TestWithParam<int> {};

TEST_P(LongChainsAgree, Block)
{
    std::vector<Scene> scenes;
    bool replay = false;
    const bool asked = std::getenv("VEXO_ORACLE_LONG") || std::getenv("VEXO_ORACLE_LONG_SEEDS");
    if (asked && GetParam() != 0) GTEST_SKIP() << "the seeds asked for run in block 0";
    if (const char* one = std::getenv("VEXO_ORACLE_LONG")) {
        replay = true;
        scenes.push_back(MakeLongScene(static_cast<unsigned>(std::strtoul(one, nullptr, 10))));
    } else {
        unsigned first = 1, count = kLongScenes;
        SeedRange("VEXO_ORACLE_LONG_SEEDS", first, count);
        std::vector<unsigned> seeds;
        for (unsigned seed = first; seed < first + count; ++seed) seeds.push_back(seed);
        for (unsigned seed : asked ? seeds : BlockOf(seeds, GetParam(), kLongBlocks))
            scenes.push_back(MakeLongScene(seed));
    }
    RunScenes(scenes, replay);
}

INSTANTIATE_TEST_SUITE_P(SolidBooleanOracle, LongChainsAgree, ::testing::Range(0, kLongBlocks));

// The walls, slabs and openings of a house and the holes of a part, drawn
// as a user draws them.
// VEXO_ORACLE_DRAWN=<words> runs the scenes whose name holds the words (in
// block 0).
constexpr int kDrawnBlocks = 4;

class DrawnScenesAgree : public ::testing::TestWithParam<int> {};

TEST_P(DrawnScenesAgree, Block)
{
    std::vector<Scene> scenes = DrawnScenes();
    // VEXO_ORACLE_TURN=1 or 2 turns every scene a third or two thirds of a
    // turn about the cube's diagonal: X goes to Y, Y to Z and Z to X, so the
    // upright columns lie along X and the round windows stand along Z.
    if (const char* turn = std::getenv("VEXO_ORACLE_TURN"))
        for (int k = std::atoi(turn) % 3; k > 0; --k)
            for (Scene& scene : scenes) {
                scene.family += " (turned)";
                for (OracleShape& s : scene.shapes) {
                    s = OracleShape{s.kind, s.z, s.x, s.y, s.dz, s.dx, s.dy, s.d, s.h, (s.axis + 1) % 3};
                }
            }
    const char* words = std::getenv("VEXO_ORACLE_DRAWN");
    if (!words) {
        RunScenes(BlockOf(scenes, GetParam(), kDrawnBlocks), false);
        return;
    }
    if (GetParam() != 0) GTEST_SKIP() << "the scenes asked for run in block 0";
    std::vector<Scene> chosen;
    for (Scene& scene : scenes)
        if (scene.family.find(words) != std::string::npos) chosen.push_back(std::move(scene));
    RunScenes(chosen, true);
}

INSTANTIATE_TEST_SUITE_P(SolidBooleanOracle, DrawnScenesAgree, ::testing::Range(0, kDrawnBlocks));

// A scene given in full by VEXO_ORACLE_SCENE: shapes parted by ';', each
// "b x y z dx dy dz" or "c x y z axis d h", and VEXO_ORACLE_OPS the chain
// ("+-+"). Skipped when the variables are not set.
TEST(SolidBooleanOracle, SceneFromText)
{
    const char* text = std::getenv("VEXO_ORACLE_SCENE");
    const char* ops = std::getenv("VEXO_ORACLE_OPS");
    if (!text || !ops) GTEST_SKIP();
    std::vector<OracleShape> shapes;
    std::string all(text);
    size_t from = 0;
    while (from < all.size()) {
        size_t to = all.find(';', from);
        if (to == std::string::npos) to = all.size();
        const std::string one = all.substr(from, to - from);
        from = to + 1;
        char kind = 0;
        double v[6] = {};
        if (std::sscanf(one.c_str(), " %c %lf %lf %lf %lf %lf %lf", &kind, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 7)
            continue;
        shapes.push_back(kind == 'b' ? Block(v[0], v[1], v[2], v[3], v[4], v[5])
                                     : Cylinder(v[0], v[1], v[2], static_cast<int>(v[3]), v[4], v[5]));
    }
    RunScenes({Drawn("given", shapes, ops)}, true);
}

// The queries have several walks: over the octree or over the hierarchy
// built beside it (which rays traced one at a time walk), each with SSE2,
// which every x86-64 processor runs, and with AVX-512 where the processor
// has it. Which one runs is decided at each compile, so on a given machine
// the others would go untested; here all answer the same rays and must
// agree to the bit (triangle, distance, point, barycentrics, occlusion),
// from inside and outside the scenes, including rays that leave a surface
// the way shadow rays do.
#include "bench/lumisect/scenes.h"
#include "lumisect/internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using namespace benchscenes;

namespace {

struct Ctx {
    RtContext* c = rtCreateContext();
    ~Ctx() { rtDeleteContext(c); }
};

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

Mesh SceneNamed(const std::string& name)
{
    if (name == "box") return BoxScene();
    if (name == "sphere") return SphereScene();
    if (name == "terrain") return BigScene(1);
    if (name == "room") return RoomScene();
    return ThinScene();
}

class LumisectWalks : public testing::TestWithParam<const char*> {};

// One of the ways the one-ray queries can walk: the octree or the
// hierarchy, with SSE2, AVX2 or AVX-512.
struct Walk {
    const char* name;
    bool bvh;
    bool wide;
    bool eight;
};

// Every walk the processor can run answers every ray as the octree's SSE2
// walk does, to the bit: nearest hits of the rays, and occlusion of a ray
// from each hit towards the light, as a shadow ray leaves a surface.
// Returns how many rays hit and how many shadow rays were blocked.
std::pair<size_t, size_t> ExpectWalksAgree(lumisect::Octree& oct, const std::vector<QueryRay>& rays, Vec3 light)
{
    const bool haveWide = oct.wide16;
    const bool haveEight = oct.walk8;
    const bool haveBvh = oct.bvhWalk;
    std::vector<Walk> walks = {{"hierarchy, SSE2", true, false, false}};
    // The AVX2 walks where they are the widest (on an AVX-512 machine the
    // test's capped run takes them), so each run compares three walks.
    if (haveEight && !haveWide) {
        walks.push_back({"octree, AVX2", false, false, true});
        walks.push_back({"hierarchy, AVX2", true, false, true});
    }
    if (haveWide) {
        walks.push_back({"octree, AVX-512", false, true, false});
        walks.push_back({"hierarchy, AVX-512", true, true, false});
    }
    auto use = [&](bool bvh, bool wide, bool eight) {
        oct.bvhWalk = bvh;
        oct.wide16 = wide;
        oct.walk8 = eight;
    };
    size_t hits = 0, shadowed = 0, differences = 0;
    for (const QueryRay& q : rays) {
        use(false, false, false);
        const lumisect::Hit want = oct.Nearest(q.ray, q.tmax);
        lumisect::Ray s{};
        float dist = 0.0f;
        bool wantOcc = false;
        if (want.tri) {
            const Vec3 d = light - want.point;
            dist = std::sqrt(lumisect::Dot(d, d));
            s = {want.point, d * (1.0f / dist)};
            wantOcc = oct.Occluded(s, dist);
            ++hits;
            shadowed += wantOcc;
        }
        for (const Walk& w : walks) {
            use(w.bvh, w.wide, w.eight);
            const lumisect::Hit got = oct.Nearest(q.ray, q.tmax);
            const bool same = got.tri == want.tri && got.index == want.index && SameBits(got.t, want.t) && SameBits(got.u, want.u) &&
                              SameBits(got.v, want.v) && SameBits(got.point.x, want.point.x) &&
                              SameBits(got.point.y, want.point.y) && SameBits(got.point.z, want.point.z);
            if (!same && ++differences <= 5)
                ADD_FAILURE() << w.name << ": nearest hit differs: t " << got.t << " against " << want.t;
            if (want.tri && oct.Occluded(s, dist) != wantOcc && ++differences <= 5) ADD_FAILURE() << w.name << ": occlusion differs";
        }
    }
    use(haveBvh, haveWide, haveEight);
    EXPECT_EQ(differences, 0u);
    return {hits, shadowed};
}

TEST_P(LumisectWalks, EveryWalkGivesTheSameAnswers)
{
    const Mesh m = SceneNamed(GetParam());
    const Bounds b = BoundsOf(m);
    Ctx ctx;
    ctx.c->octree.bvhAlways = true;  // built even where the octree is cheaper
    FillContext(ctx.c, m);
    ASSERT_EQ(rtCompile(ctx.c, nullptr, nullptr), 1);
    lumisect::Octree& oct = ctx.c->octree;
    // The hierarchy was built, so its walk is the one compared.
    ASSERT_FALSE(oct.bvh.empty());

    std::vector<QueryRay> rays = PrimaryRays(b, 96, 72);
    const std::vector<QueryRay> inside = PrimaryRays(b, 64, 48, true);
    const std::vector<QueryRay> random = RandomRays(b, 20000);
    rays.insert(rays.end(), inside.begin(), inside.end());
    rays.insert(rays.end(), random.begin(), random.end());
    const auto [hits, shadowed] = ExpectWalksAgree(oct, rays, LightFor(b));
    // The rays do reach triangles, and some shadow rays are blocked, so the
    // walks' leaf tests and both queries were exercised.
    EXPECT_GT(hits, rays.size() / 10);
    if (std::string(GetParam()) != "box") {
        EXPECT_GT(shadowed, 0u);
    }
}

// Scenes that push the hierarchy's build to its corners, each answered by
// every walk as by the octree: triangles stacked on one another (equal
// distances, where the triangle made first must win, and centres in one
// point, which no plane separates), a grid of quads whose halves meet on
// their diagonals (rays along the edges), far-apart clusters with empty
// space between them, and a few triangles long enough to cross the whole
// scene among many small ones.
TEST(LumisectWalks, TheHierarchyAnswersAsTheOctreeOnAwkwardScenes)
{
    auto stacked = [] {
        Mesh m;
        m.name = "stacked";
        for (int i = 0; i < 300; ++i) AddTri(m, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
        for (int i = 0; i < 300; ++i) AddTri(m, {0, 0, 0.5f}, {1, 0, 0.5f}, {0, 1, 0.5f});
        return m;
    };
    auto grid = [] {
        Mesh m;
        m.name = "grid";
        for (int i = 0; i < 60; ++i)
            for (int j = 0; j < 60; ++j) {
                const float x = float(i), z = float(j);
                AddTri(m, {x, 0, z}, {x + 1, 0, z}, {x + 1, 0, z + 1});
                AddTri(m, {x, 0, z}, {x + 1, 0, z + 1}, {x, 0, z + 1});
            }
        return m;
    };
    auto clusters = [] {
        Mesh m;
        m.name = "clusters";
        const Vec3 centres[] = {{0, 0, 0}, {1000, 0, 0}, {0, 1000, 0}, {0, 0, -1000}, {700, 700, 700}};
        for (const Vec3& c : centres) AddSphere(m, c, 100.0f, 24, 48);
        return m;
    };
    auto crossing = [] {
        Mesh m = SphereScene();
        m.name = "crossing";
        for (int i = 0; i < 12; ++i) {
            const float a = float(i) * 0.5f;
            AddTri(m, {-40 * std::cos(a), -40, -40 * std::sin(a)}, {40 * std::cos(a), 40, 40 * std::sin(a)}, {40 * std::sin(a), -40, 40 * std::cos(a)});
        }
        return m;
    };
    for (const Mesh& m : {stacked(), grid(), clusters(), crossing()}) {
        SCOPED_TRACE(m.name);
        const Bounds b = BoundsOf(m);
        Ctx ctx;
        ctx.c->octree.bvhAlways = true;  // built even where the octree is cheaper
        FillContext(ctx.c, m);
        ASSERT_EQ(rtCompile(ctx.c, nullptr, nullptr), 1);
        lumisect::Octree& oct = ctx.c->octree;
        ASSERT_FALSE(oct.bvh.empty());
        std::vector<QueryRay> rays = PrimaryRays(b, 80, 60);
        const std::vector<QueryRay> inside = PrimaryRays(b, 40, 30, true);
        const std::vector<QueryRay> random = RandomRays(b, 5000);
        rays.insert(rays.end(), inside.begin(), inside.end());
        rays.insert(rays.end(), random.begin(), random.end());
        const auto [hits, shadowed] = ExpectWalksAgree(oct, rays, LightFor(b));
        EXPECT_GT(hits, 0u);
        (void)shadowed;
    }
}

// The AVX-512 hierarchy walk tests boxes with fused multiply-adds only for
// rays whose origin lies near the scene (bvhFuseReach), and with the exact
// test beyond. Rays aimed at the triangles' corners and centres, which a
// box's rounding would be the first to lose, from origins on both sides of
// that reach and well inside it, get the octree's answers.
TEST(LumisectWalks, RaysFromNearAndFarGetTheOctreesAnswers)
{
    for (const Mesh& m : {SphereScene(), BigScene(1)}) {
        SCOPED_TRACE(m.name);
        const Bounds b = BoundsOf(m);
        Ctx ctx;
        FillContext(ctx.c, m);
        ASSERT_EQ(rtCompile(ctx.c, nullptr, nullptr), 1);
        lumisect::Octree& oct = ctx.c->octree;
        ASSERT_FALSE(oct.bvh.empty());
        const float reach = oct.bvhFuseReach;
        ASSERT_GT(reach, 0.0f);
        std::vector<QueryRay> rays;
        const Vec3 sides[] = {{1, 0.3f, 0.2f}, {-0.4f, 1, 0.1f}, {0.2f, -0.3f, -1}, {-1, -1, 1}};
        const float distances[] = {0.1f, 0.9f, 0.999f, 1.001f, 1.5f, 8.0f};
        const size_t tris = m.Triangles();
        for (const Vec3& side : sides)
            for (float f : distances) {
                // An origin whose largest coordinate is f times the reach.
                const float big = std::max(std::fabs(side.x), std::max(std::fabs(side.y), std::fabs(side.z)));
                const Vec3 origin = side * (f * reach / big);
                for (size_t i = 0; i < tris; i += std::max<size_t>(1, tris / 150)) {
                    const Vec3 c[3] = {m.v[3 * i], m.v[3 * i + 1], m.v[3 * i + 2]};
                    const Vec3 centre = (c[0] + c[1] + c[2]) * (1.0f / 3.0f);
                    for (const Vec3& target : {centre, c[0], c[1] + (c[2] - c[1]) * 0.5f}) {
                        const Vec3 d = lumisect::Normalized(target - origin);
                        rays.push_back({{origin, d}, FLT_MAX});
                    }
                }
            }
        const auto [hits, shadowed] = ExpectWalksAgree(oct, rays, LightFor(b));
        EXPECT_GT(hits, rays.size() / 4);
        (void)shadowed;
    }
}

// The compile skips the hierarchy only where it could not have been
// chosen: for each scene, the hierarchy built anyway must then lose to the
// octree by the compile's own measure. The long thin triangles across the
// box are such a scene; the others keep theirs.
TEST(LumisectWalks, HierarchyIsSkippedOnlyWhereItWouldLose)
{
    struct Case {
        const char* scene;
        bool skipped;
    };
    for (const Case& c : {Case{"thin", true}, Case{"box", true}, Case{"sphere", false}, Case{"terrain", false}}) {
        SCOPED_TRACE(c.scene);
        const Mesh m = SceneNamed(c.scene);
        Ctx built, plain;
        FillContext(built.c, m);
        FillContext(plain.c, m);
        built.c->octree.bvhAlways = true;
        ASSERT_EQ(rtCompile(built.c, nullptr, nullptr), 1);
        ASSERT_EQ(rtCompile(plain.c, nullptr, nullptr), 1);
        ASSERT_FALSE(built.c->octree.bvh.empty());
        EXPECT_EQ(plain.c->octree.bvh.empty(), c.skipped);
        if (plain.c->octree.bvh.empty()) {
            EXPECT_FALSE(built.c->octree.bvhWalk) << "skipped a hierarchy the octree would have lost to";
        }
        EXPECT_EQ(plain.c->octree.bvhWalk, built.c->octree.bvhWalk);
        // Both octrees are the same cells.
        EXPECT_EQ(plain.c->octree.nodes.size(), built.c->octree.nodes.size());
        EXPECT_EQ(plain.c->octree.slots.size(), built.c->octree.slots.size());
    }
}

// Rays traced sixteen at a time get, each of them, the answer the one-ray
// query gives: a tile's primary rays (4 x 4 pixels), their shadow rays to
// the light, random rays grouped as they come, and packets with lanes left
// out. Every walk the processor has.
TEST_P(LumisectWalks, PacketsAnswerAsOneRayAtATime)
{
    const Mesh m = SceneNamed(GetParam());
    const Bounds b = BoundsOf(m);
    Ctx ctx;
    FillContext(ctx.c, m);
    ASSERT_EQ(rtCompile(ctx.c, nullptr, nullptr), 1);
    lumisect::Octree& oct = ctx.c->octree;
    const bool haveWide = oct.wide16;
    const bool haveEight = oct.walk8;
    const int w = 64, h = 48;
    struct Source {
        std::vector<QueryRay> rays;
        bool tiles;  // in rows of w, grouped as 4 x 4 tiles
    };
    const Source sources[] = {{PrimaryRays(b, w, h), true}, {PrimaryRays(b, w, h, true), true}, {RandomRays(b, 4096), false}};
    const Vec3 light = LightFor(b);
    size_t differences = 0, hits = 0, shadowed = 0, packets = 0;
    // SSE2 (one ray at a time), the AVX2 packet walk in halves of eight,
    // and the AVX-512 one.
    for (const int lanes : {4, 8, 16}) {
        if ((lanes == 8 && !haveEight) || (lanes == 16 && !haveWide)) continue;
        oct.wide16 = lanes == 16;
        oct.walk8 = lanes == 8;
        for (const Source& src : sources) {
            const size_t groups = src.rays.size() / 16;
            for (size_t g = 0; g < groups; ++g) {
                lumisect::RayPacket p{};
                const QueryRay* lane[16];
                for (int k = 0; k < 16; ++k) {
                    const size_t i = src.tiles ? size_t((g / (w / 4)) * 4 + k / 4) * w + (g % (w / 4)) * 4 + k % 4 : g * 16 + k;
                    lane[k] = &src.rays[i];
                    p.ox[k] = lane[k]->ray.origin.x;
                    p.oy[k] = lane[k]->ray.origin.y;
                    p.oz[k] = lane[k]->ray.origin.z;
                    p.dx[k] = lane[k]->ray.dir.x;
                    p.dy[k] = lane[k]->ray.dir.y;
                    p.dz[k] = lane[k]->ray.dir.z;
                    p.tmax[k] = lane[k]->tmax;
                }
                // Every seventh packet with some lanes left out.
                p.active = g % 7 == 3 ? 0x5A3Cu : 0xFFFFu;
                lumisect::Hit got[16];
                oct.Nearest16(p, got);
                ++packets;
                lumisect::RayPacket shadow{};
                for (int k = 0; k < 16; ++k) {
                    if (!(p.active & (1u << k))) continue;
                    const lumisect::Hit one = oct.Nearest(lane[k]->ray, lane[k]->tmax);
                    const bool same = got[k].tri == one.tri && SameBits(got[k].t, one.t) && SameBits(got[k].u, one.u) &&
                                      SameBits(got[k].v, one.v) && SameBits(got[k].point.x, one.point.x) &&
                                      SameBits(got[k].point.y, one.point.y) && SameBits(got[k].point.z, one.point.z);
                    if (!same && ++differences <= 5) ADD_FAILURE() << "packet hit differs: t " << got[k].t << " against " << one.t;
                    if (!one.tri) continue;
                    ++hits;
                    const Vec3 d = light - one.point;
                    const float dist = std::sqrt(lumisect::Dot(d, d));
                    const Vec3 dir = d * (1.0f / dist);
                    shadow.ox[k] = one.point.x;
                    shadow.oy[k] = one.point.y;
                    shadow.oz[k] = one.point.z;
                    shadow.dx[k] = dir.x;
                    shadow.dy[k] = dir.y;
                    shadow.dz[k] = dir.z;
                    shadow.tmax[k] = dist;
                    shadow.active |= 1u << k;
                }
                const uint32_t blocked = oct.Occluded16(shadow);
                for (int k = 0; k < 16; ++k) {
                    if (!(shadow.active & (1u << k))) {
                        if (blocked & (1u << k)) ++differences;
                        continue;
                    }
                    const bool one = oct.Occluded({{shadow.ox[k], shadow.oy[k], shadow.oz[k]}, {shadow.dx[k], shadow.dy[k], shadow.dz[k]}},
                                                  shadow.tmax[k]);
                    shadowed += one;
                    if (one != ((blocked >> k) & 1u) && ++differences <= 5) ADD_FAILURE() << "packet occlusion differs";
                }
            }
        }
    }
    oct.wide16 = haveWide;
    oct.walk8 = haveEight;
    EXPECT_EQ(differences, 0u);
    EXPECT_GT(hits, packets * 16 / 10);
    if (std::string(GetParam()) != "box") {
        EXPECT_GT(shadowed, 0u);
    }
}

// rtRender finds its primary rays' hits sixteen at a time, ahead of the
// pixels, and then the first shadow query towards each light from those
// hits; the picture must be the one tracing each sample on its own gives,
// at every anti-aliasing level (1 to 16 samples a side, so packets hold
// several pixels, one pixel, or part of one) and with a pixel count that
// leaves a packet part-filled at the end of each row.
TEST(LumisectRender, PacketsGiveThePictureOfOneRayAtATime)
{
    // Spheres on a terrain: shadow rays that are blocked and ones that are not.
    const Mesh m = BigScene(1);
    const Bounds b = BoundsOf(m);
    for (const unsigned aa : {1u, 2u, 3u, 5u}) {
        SCOPED_TRACE("anti-aliasing " + std::to_string(aa));
        Ctx ctx;
        FillContext(ctx.c, m);
        rtuCalcNormals(ctx.c->groups[0].faces[0].blocks[0].tris, unsigned(m.Triangles()));
        RtLight* l = rtLight(ctx.c);
        rtLightType(l, RT_POINT);
        const Vec3 lp = LightFor(b);
        rtLightPos(l, lp.x, lp.y, lp.z);
        rtLightColor(l, 0.8f, 0.8f, 0.8f, RT_DIFFUSE);
        // A second light from a direction, which casts its shadows the
        // other way round (from the surface along its direction).
        RtLight* d = rtLight(ctx.c);
        rtLightType(d, RT_DIRECTIONAL);
        rtLightDir(d, 0.3f, -0.8f, 0.5f);
        rtLightColor(d, 0.3f, 0.3f, 0.4f, RT_DIFFUSE);
        const Camera cam = CameraFor(b);
        const Vec3 f = cam.fwd, sd = cam.right, u = cam.up, e = cam.eye;
        const float mv[16] = {sd.x, u.x, -f.x, 0, sd.y, u.y, -f.y, 0, sd.z, u.z, -f.z, 0,
                              -lumisect::Dot(sd, e), -lumisect::Dot(u, e), lumisect::Dot(f, e), 1};
        rtLoadModelView(ctx.c, mv);
        float pr[16];
        rtIdentity(pr);
        const int w = 37, h = 23;
        rtuPerspective(pr, 50.0f * float(M_PI) / 180.0f, float(w) / float(h), 1.0f, 2000.0f);
        rtLoadProjection(ctx.c, pr);
        rtViewport(ctx.c, 0, 0, w, h);
        rtNumPasses(ctx.c, 1);
        rtAntiAliasLevel(ctx.c, aa);
        ASSERT_EQ(rtCompile(ctx.c, nullptr, nullptr), 1);
        ASSERT_EQ(rtRender(ctx.c, nullptr, nullptr), 1);
        const RtPixelBuffer* pb = rtPixelBuffer(ctx.c);
        std::vector<unsigned> picture(pb->pixels, pb->pixels + size_t(w) * h);

        // The same samples, each traced alone.
        RtContext* c = ctx.c;
        ASSERT_TRUE(lumisect::BuildSampleSets(c));
        const unsigned n = c->model.antiAliasLevel;
        ASSERT_EQ(n, aa);
        size_t differ = 0, lit = 0;
        const unsigned back = lumisect::PackPixel(lumisect::Load3(c->back));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double step = 1.0 / n;
                Vec3 sum{0, 0, 0};
                for (unsigned i = 0; i < n; ++i)
                    for (unsigned j = 0; j < n; ++j) {
                        const double sx = x - (0.5 - step / 2.0) + j * step, sy = y - (0.5 - step / 2.0) + i * step;
                        Vec3 nearP, farP;
                        if (!lumisect::Unproject(c->renderer.inverse, c->viewport, sx, sy, 0.0, nearP) ||
                            !lumisect::Unproject(c->renderer.inverse, c->viewport, sx, sy, 1.0, farP))
                            continue;
                        sum = sum + lumisect::Trace(c, lumisect::Ray{nearP, lumisect::Normalized(farP - nearP)}, 1);
                    }
                const unsigned want = lumisect::PackPixel(sum * (1.0f / static_cast<float>(n * n)));
                differ += picture[size_t(y) * w + x] != want;
                lit += want != back;
            }
        lumisect::ReleaseSampleSets(c);
        EXPECT_EQ(differ, 0u);
        EXPECT_GT(lit, size_t(w) * h / 5);
    }
}

// A hit names its triangle through runs of triangles that lie side by side
// in memory, or through the table of all accepted triangles when there are
// too many runs. Blocks of their own and degenerate triangles left out both
// break runs; either way every number must lead to the right triangle, and
// the walk's hits must name the triangle they were found on.
TEST(LumisectWalks, HitsNameTheirTriangleWhateverTheRuns)
{
    const Mesh m = SphereScene();
    const unsigned n = unsigned(m.Triangles());
    // {triangles per block, every how many-th triangle is collapsed (0: none)}
    const struct {
        unsigned block;
        unsigned degenerateEvery;
        bool fewRuns;
    } cases[] = {{n, 0, true}, {n / 5 + 1, 0, true}, {n, 997, true}, {n, 50, false}, {7, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("block " + std::to_string(c.block) + ", degenerate every " + std::to_string(c.degenerateEvery));
        Ctx ctx;
        RtFace* f = rtFaces(ctx.c, 1);
        for (unsigned first = 0; first < n; first += c.block) {
            const unsigned count = std::min(c.block, n - first);
            RtTriangle* t = rtTriangles(f, count);
            for (unsigned i = 0; i < count; ++i) {
                const unsigned src = first + i;
                const bool collapse = c.degenerateEvery && src % c.degenerateEvery == 0;
                for (unsigned k = 0; k < 3; ++k) {
                    const Vec3 p = m.v[3 * src + (collapse ? 0 : k)];
                    rtPoint(rtVertex(rtTriangle(t, i), k), p.x, p.y, p.z);
                }
            }
        }
        ASSERT_EQ(rtCompile(ctx.c, nullptr, nullptr), 1);
        const lumisect::Octree& oct = ctx.c->octree;
        EXPECT_EQ(!oct.runs.empty(), c.fewRuns);
        for (uint32_t i = 0; i < oct.tris.size(); ++i)
            if (oct.Triangle(i) != oct.tris[i]) {
                ADD_FAILURE() << "triangle " << i << " found wrongly";
                break;
            }
        size_t hits = 0;
        for (const QueryRay& q : RandomRays(BoundsOf(m), 2000)) {
            const lumisect::Hit h = oct.Nearest(q.ray, q.tmax);
            if (!h.tri) continue;
            ++hits;
            ASSERT_EQ(h.tri, oct.tris[h.index]);
        }
        EXPECT_GT(hits, 0u);
    }
}

// The walk's arrays live in blocks of their own from 2 MB up (aligned so
// they can be moved onto huge pages): every byte of a block must be usable,
// and stay put when the block is moved onto huge pages and when the array
// grows, at the sizes around the 2 MB boundary too.
TEST(LumisectWalkMemory, BlocksHoldWhatIsWrittenAtEverySize)
{
    constexpr size_t kTwoMb = size_t(2) << 20;
    for (const size_t bytes : {size_t(1), size_t(4096), kTwoMb - 4, kTwoMb, kTwoMb + 4, 5 * kTwoMb + 12}) {
        lumisect::WalkVector<uint32_t> v(bytes / 4 + 1);
        const auto at = reinterpret_cast<uintptr_t>(v.data());
        EXPECT_EQ(at % 64, 0u) << bytes;
#if defined(__linux__)
        if (v.size() * 4 >= kTwoMb) {
            EXPECT_EQ(at % kTwoMb, 0u) << bytes;
        }
#endif
        for (size_t i = 0; i < v.size(); ++i) v[i] = uint32_t(i * 2654435761u);
        lumisect::SettleWalkMemory(v.data(), v.size() * sizeof(uint32_t));
        v.resize(v.size() * 2 + 3, 7);
        for (size_t i = 0; i < v.size() / 2 - 1; ++i)
            if (v[i] != uint32_t(i * 2654435761u)) {
                ADD_FAILURE() << bytes << ": element " << i << " lost when the block grew";
                break;
            }
        EXPECT_EQ(v.back(), 7u);
    }
}

// Blocks cut from an octree's pool: many live at once must not overlap,
// each must keep what is written while others grow and go, and the pool's
// room must be usable again once they are all back.
TEST(LumisectWalkMemory, PooledBlocksKeepApartAndComeBack)
{
    lumisect::WalkPool pool;
    using Vec = lumisect::WalkVector<uint32_t>;
    const size_t sizes[] = {1, 3, 16, 1000, 4096, 70000, (size_t(1) << 18) - 1, (size_t(1) << 18) + 5, 600000};
    for (int round = 0; round < 2; ++round) {
        std::vector<Vec> live;
        live.reserve(std::size(sizes));
        for (size_t k = 0; k < std::size(sizes); ++k) {
            live.emplace_back(sizes[k], uint32_t(0), lumisect::WalkAllocator<uint32_t>(&pool));
            EXPECT_EQ(reinterpret_cast<uintptr_t>(live.back().data()) % 64, 0u) << sizes[k];
            for (size_t i = 0; i < sizes[k]; ++i) live.back()[i] = uint32_t(k * 1000003u + i);
        }
        // Every other one grows (moving to a new block) or goes.
        for (size_t k = 0; k < live.size(); k += 2) {
            if (k % 4 == 0) live[k].resize(live[k].size() * 2 + 1, 9u);
            else Vec(lumisect::WalkAllocator<uint32_t>(&pool)).swap(live[k]);
        }
        for (size_t k = 0; k < live.size(); ++k) {
            const size_t keep = std::min(sizes[k], live[k].size());
            for (size_t i = 0; i < keep; ++i)
                if (live[k][i] != uint32_t(k * 1000003u + i)) {
                    ADD_FAILURE() << "round " << round << ", block " << k << ": element " << i << " overwritten";
                    break;
                }
        }
        live.clear();
        pool.Trim();
    }
    // The block cut last gives its room straight back to the next one,
    // and no more than its room.
    const lumisect::WalkAllocator<uint32_t> alloc(&pool);
    Vec a(5000, 1u, alloc), b(3000, 2u, alloc);
    const uint32_t* const bAt = b.data();
    Vec(alloc).swap(b);
    Vec c(3000, 3u, alloc);
    EXPECT_EQ(c.data(), bAt);
    EXPECT_EQ(std::count(a.begin(), a.end(), 1u), 5000);
}

#if defined(__linux__)
// Room given back between live blocks is cut again by the next block that
// fits it (a compile's later arrays then take pages it has touched
// already); a block too large for it goes after the others, and more
// blocks than one page keeps track of still never overlap.
TEST(LumisectWalkMemory, PooledRoomBetweenBlocksIsCutAgain)
{
    constexpr size_t kKb = 1024;
    lumisect::WalkPool pool;
    char* const a = static_cast<char*>(pool.Take(100 * kKb));
    char* const b = static_cast<char*>(pool.Take(300 * kKb));
    char* const c = static_cast<char*>(pool.Take(100 * kKb));
    ASSERT_TRUE(a && b && c);
    pool.Give(b, 300 * kKb);
    char* const large = static_cast<char*>(pool.Take(400 * kKb));
    EXPECT_EQ(large, c + 100 * kKb) << "a block larger than the gap goes after the last";
    char* const d = static_cast<char*>(pool.Take(200 * kKb));
    EXPECT_EQ(d, b);
    char* const e = static_cast<char*>(pool.Take(100 * kKb - 10));
    EXPECT_EQ(e, b + 200 * kKb) << "the rest of the gap, rounded to 64 bytes";
    EXPECT_EQ(pool.Pages(), 1u);
    // Many small blocks, each written with its own byte.
    std::vector<char*> small;
    for (int i = 0; i < 100; ++i) {
        small.push_back(static_cast<char*>(pool.Take(64)));
        ASSERT_TRUE(small.back());
        std::memset(small.back(), i, 64);
    }
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(std::count(small[size_t(i)], small[size_t(i)] + 64, char(i)), 64) << "small block " << i << " overwritten";
    for (char* p : small) pool.Give(p, 64);
    for (char* p : {a, c, large, d, e}) pool.Give(p, 0);
    pool.Trim();
    EXPECT_EQ(pool.Pages(), 0u);
}
#endif

INSTANTIATE_TEST_SUITE_P(BenchmarkScenes, LumisectWalks, testing::Values("box", "sphere", "terrain", "thin", "room"),
                         [](const testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace

// Ray-query speed of the lumisect octree against Embree 3, single thread,
// on the same scenes and the same stored rays.
//
// For each scene: build both structures (timed), check that both agree on
// hit or miss and on the distance for every ray, then time each query kind:
// primary rays of a 1024 x 768 pinhole camera, shadow rays from the primary
// hits to a point light (Embree's occlusion query against lumisect's
// any-hit query), and incoherent random rays. Everything is seeded, so every
// run traces the same rays. Without Embree only lumisect is measured.
#include "lumisect/internal.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#ifdef LUMISECT_BENCH_EMBREE
#include <embree3/rtcore.h>
#endif

using lumisect::Hit;
using lumisect::Ray;
using lumisect::Vec3;
using Clock = std::chrono::steady_clock;

// A hit this close to a triangle's edge (in barycentric terms) is decided
// by rounding: the two libraries' tests may legitimately differ there.
inline bool NearEdge(float u, float v) { return std::min(u, std::min(v, 1.0f - u - v)) < 1e-4f; }

namespace {

struct Mesh {
    std::string name;
    std::vector<Vec3> v;         // three per triangle
};

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void AddTri(Mesh& m, Vec3 a, Vec3 b, Vec3 c)
{
    m.v.push_back(a);
    m.v.push_back(b);
    m.v.push_back(c);
}

void AddBox(Mesh& m, Vec3 lo, Vec3 hi)
{
    Vec3 c[8];
    for (int i = 0; i < 8; ++i) c[i] = {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    const int q[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (auto& k : q) {
        AddTri(m, c[k[0]], c[k[1]], c[k[2]]);
        AddTri(m, c[k[0]], c[k[2]], c[k[3]]);
    }
}

// Closed UV sphere: 2 * rings * (segments) triangles minus the pole slivers.
void AddSphere(Mesh& m, Vec3 centre, float r, int rings, int segments)
{
    auto p = [&](int i, int j) {
        double th = M_PI * i / rings, ph = 2 * M_PI * j / segments;
        return Vec3{centre.x + float(r * std::sin(th) * std::cos(ph)), centre.y + float(r * std::cos(th)),
                    centre.z + float(r * std::sin(th) * std::sin(ph))};
    };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            Vec3 a = p(i, j), b = p(i + 1, j), c = p(i + 1, j + 1), d = p(i, j + 1);
            if (i != 0) AddTri(m, a, b, d);
            if (i != rings - 1) AddTri(m, b, c, d);
        }
}

Mesh BoxScene()
{
    Mesh m{"box (12 tris)", {}};
    AddBox(m, {-100, -100, -100}, {100, 100, 100});
    return m;
}

Mesh SphereScene()
{
    Mesh m{"sphere", {}};
    AddSphere(m, {0, 0, 0}, 100, 100, 101);
    return m;
}

// A rolling terrain with spheres standing on it.
Mesh BigScene()
{
    Mesh m{"terrain + spheres", {}};
    const int n = 250;
    const float size = 2000;
    auto h = [](float x, float z) { return 40 * std::sin(x * 0.01f) * std::cos(z * 0.013f) + 15 * std::sin(x * 0.05f + z * 0.03f); };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            float x0 = -size / 2 + size * i / n, x1 = -size / 2 + size * (i + 1) / n;
            float z0 = -size / 2 + size * j / n, z1 = -size / 2 + size * (j + 1) / n;
            Vec3 a{x0, h(x0, z0), z0}, b{x1, h(x1, z0), z0}, c{x1, h(x1, z1), z1}, d{x0, h(x0, z1), z1};
            AddTri(m, a, b, c);
            AddTri(m, a, c, d);
        }
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-700, 700);
    for (int s = 0; s < 4; ++s) {
        float x = u(rng), z = u(rng), r = 80 + 30 * s;
        AddSphere(m, {x, h(x, z) + r, z}, r, 100, 101);
    }
    return m;
}

// Long thin triangles across the whole scene in random directions, the worst
// case for cells: each one touches many of them.
Mesh ThinScene()
{
    Mesh m{"long thin tris", {}};
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1, 1);
    for (int i = 0; i < 5000; ++i) {
        Vec3 a{u(rng) * 1000, u(rng) * 1000, u(rng) * 1000};
        Vec3 b{u(rng) * 1000, u(rng) * 1000, u(rng) * 1000};
        Vec3 w{u(rng) * 2, u(rng) * 2, u(rng) * 2};
        AddTri(m, a, b, a + w);
    }
    AddBox(m, {-1000, -1000, -1000}, {1000, 1000, 1000});
    return m;
}

struct Bounds {
    Vec3 lo{FLT_MAX, FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};
};

Bounds BoundsOf(const Mesh& m)
{
    Bounds b;
    for (const Vec3& p : m.v) {
        b.lo = {std::min(b.lo.x, p.x), std::min(b.lo.y, p.y), std::min(b.lo.z, p.z)};
        b.hi = {std::max(b.hi.x, p.x), std::max(b.hi.y, p.y), std::max(b.hi.z, p.z)};
    }
    return b;
}

struct QueryRay {
    Ray ray;
    float tmax;
    const RtTriangle* from = nullptr;  // the surface a shadow ray leaves
};

std::vector<QueryRay> PrimaryRays(const Bounds& b, int w, int h)
{
    Vec3 centre = (b.lo + b.hi) * 0.5f;
    Vec3 ext = b.hi - b.lo;
    float radius = std::sqrt(lumisect::Dot(ext, ext)) / 2;
    Vec3 eye = centre + Vec3{0.55f, 0.45f, -0.7f} * (radius * 1.6f);
    Vec3 fwd = lumisect::Normalized(centre - eye);
    Vec3 right = lumisect::Normalized(lumisect::Cross(fwd, Vec3{0, 1, 0}));
    Vec3 up = lumisect::Cross(right, fwd);
    float tanHalf = std::tan(0.5f * 50.0f * float(M_PI) / 180.0f);
    std::vector<QueryRay> rays;
    rays.reserve(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float sx = (2 * (x + 0.5f) / w - 1) * tanHalf * w / h, sy = (2 * (y + 0.5f) / h - 1) * tanHalf;
            rays.push_back({{eye, lumisect::Normalized(fwd + right * sx + up * sy)}, FLT_MAX});
        }
    return rays;
}

std::vector<QueryRay> RandomRays(const Bounds& b, size_t n)
{
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> u(0, 1);
    std::normal_distribution<float> g(0, 1);
    std::vector<QueryRay> rays;
    rays.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        Vec3 o{b.lo.x + (b.hi.x - b.lo.x) * u(rng), b.lo.y + (b.hi.y - b.lo.y) * u(rng), b.lo.z + (b.hi.z - b.lo.z) * u(rng)};
        Vec3 d = lumisect::Normalized({g(rng), g(rng), g(rng)});
        rays.push_back({{o, d}, FLT_MAX});
    }
    return rays;
}

// lumisect --------------------------------------------------------------------

struct LumiScene {
    RtContext* ctx = nullptr;
    double buildSeconds = 0;
    double firstSeconds = 0;
};

LumiScene BuildLumisect(const Mesh& m)
{
    LumiScene s;
    s.ctx = rtCreateContext();
    RtFace* f = rtFaces(s.ctx, 1);
    rtFaceColor(f, 1, 1, 1, RT_FILTER | RT_DIFFUSE);
    const unsigned n = unsigned(m.v.size() / 3);
    RtTriangle* t = rtTriangles(f, n);
    for (unsigned i = 0; i < n; ++i)
        for (unsigned k = 0; k < 3; ++k) rtPoint(rtVertex(rtTriangle(t, i), k), m.v[3 * i + k].x, m.v[3 * i + k].y, m.v[3 * i + k].z);
    // Best of five compiles (each one rebuilds the octree from scratch).
    s.buildSeconds = 1e30;
    for (int r = 0; r < 5; ++r) {
        auto a = Clock::now();
        if (!rtCompile(s.ctx, nullptr, nullptr)) std::fprintf(stderr, "lumisect: compile failed for %s\n", m.name.c_str());
        double t = Seconds(a, Clock::now());
        if (r == 0) s.firstSeconds = t;
        s.buildSeconds = std::min(s.buildSeconds, t);
    }
    return s;
}

#ifdef LUMISECT_BENCH_EMBREE

struct EmbreeScene {
    RTCScene scene = nullptr;
    double buildSeconds = 0;
    double firstSeconds = 0;
};

EmbreeScene BuildEmbreeOnce(RTCDevice dev, const Mesh& m)
{
    EmbreeScene s;
    const unsigned n = unsigned(m.v.size() / 3);
    auto a = Clock::now();
    s.scene = rtcNewScene(dev);
    RTCGeometry g = rtcNewGeometry(dev, RTC_GEOMETRY_TYPE_TRIANGLE);
    float* vb = static_cast<float*>(rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), m.v.size()));
    unsigned* ib = static_cast<unsigned*>(rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), n));
    std::memcpy(vb, m.v.data(), m.v.size() * sizeof(Vec3));
    for (unsigned i = 0; i < 3 * n; ++i) ib[i] = i;
    rtcCommitGeometry(g);
    rtcAttachGeometry(s.scene, g);
    rtcReleaseGeometry(g);
    rtcCommitScene(s.scene);
    s.buildSeconds = Seconds(a, Clock::now());
    return s;
}

// Best of five builds, like the lumisect figure.
EmbreeScene BuildEmbree(RTCDevice dev, const Mesh& m)
{
    EmbreeScene best = BuildEmbreeOnce(dev, m);
    best.firstSeconds = best.buildSeconds;
    for (int r = 0; r < 4; ++r) {
        EmbreeScene s = BuildEmbreeOnce(dev, m);
        s.buildSeconds = std::min(s.buildSeconds, best.buildSeconds);
        s.firstSeconds = best.firstSeconds;
        rtcReleaseScene(best.scene);
        best = s;
    }
    return best;
}

struct EmbreeHit {
    float t, u, v;
};

EmbreeHit EmbreeNearestHit(RTCScene scene, const QueryRay& q)
{
    RTCIntersectContext ic;
    rtcInitIntersectContext(&ic);
    RTCRayHit rh;
    rh.ray.org_x = q.ray.origin.x;
    rh.ray.org_y = q.ray.origin.y;
    rh.ray.org_z = q.ray.origin.z;
    rh.ray.dir_x = q.ray.dir.x;
    rh.ray.dir_y = q.ray.dir.y;
    rh.ray.dir_z = q.ray.dir.z;
    rh.ray.tnear = lumisect::kMinT;
    rh.ray.tfar = q.tmax;
    rh.ray.mask = 0xFFFFFFFFu;
    rh.ray.flags = 0;
    rh.ray.time = 0;
    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rh.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(scene, &ic, &rh);
    if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID) return {FLT_MAX, 0, 0};
    return {rh.ray.tfar, rh.hit.u, rh.hit.v};
}

float EmbreeNearest(RTCScene scene, const QueryRay& q) { return EmbreeNearestHit(scene, q).t; }

bool EmbreeOccluded(RTCScene scene, const QueryRay& q)
{
    RTCIntersectContext ic;
    rtcInitIntersectContext(&ic);
    RTCRay r;
    r.org_x = q.ray.origin.x;
    r.org_y = q.ray.origin.y;
    r.org_z = q.ray.origin.z;
    r.dir_x = q.ray.dir.x;
    r.dir_y = q.ray.dir.y;
    r.dir_z = q.ray.dir.z;
    r.tnear = lumisect::kMinT;
    r.tfar = q.tmax;
    r.mask = 0xFFFFFFFFu;
    r.flags = 0;
    r.time = 0;
    rtcOccluded1(scene, &ic, &r);
    return r.tfar < 0;
}

#endif

template <class F>
double Mrays(const std::vector<QueryRay>& rays, F&& f, int repeats = 1)
{
    // Best of a few runs, so a busy machine disturbs the figure less.
    double best = 1e30;
    volatile double sink = 0;
    for (int r = 0; r < repeats; ++r) {
        auto a = Clock::now();
        double acc = 0;
        for (const QueryRay& q : rays) acc += f(q);
        double s = Seconds(a, Clock::now());
        sink = sink + acc;
        best = std::min(best, s);
    }
    return rays.size() / best / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    // An optional argument picks the scenes whose name holds it (options of
    // other benchmark programs, starting with "--", are ignored).
    std::string only;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--", 2) != 0) only = argv[i];
    std::printf("lumisect octree against Embree 3, one thread\n");
#ifdef LUMISECT_BENCH_EMBREE
    RTCDevice dev = rtcNewDevice("threads=1");
    if (!dev) {
        std::fprintf(stderr, "Embree device could not be created\n");
        return 1;
    }
#else
    std::printf("(built without Embree: lumisect figures only)\n");
#endif
    std::vector<Mesh> scenes;
    scenes.push_back(BoxScene());
    scenes.push_back(SphereScene());
    scenes.push_back(BigScene());
    scenes.push_back(ThinScene());
    bool allAgree = true;
    [[maybe_unused]] double bigPrimaryRatio = 0;
    [[maybe_unused]] double bigBuildRatio = 0;
    for (const Mesh& m : scenes) {
        if (!only.empty() && m.name.find(only) == std::string::npos) continue;
        const size_t tris = m.v.size() / 3;
        Bounds b = BoundsOf(m);
        std::vector<QueryRay> primary = PrimaryRays(b, 1024, 768);
        std::vector<QueryRay> random = RandomRays(b, 500000);
        LumiScene ls = BuildLumisect(m);
        const lumisect::Octree& oct = ls.ctx->octree;

        // Shadow rays from the primary hits to a light above the scene.
        Vec3 centre = (b.lo + b.hi) * 0.5f;
        Vec3 light = centre + Vec3{-0.3f, 1.2f, -0.4f} * ((b.hi.y - b.lo.y) + 500);
        std::vector<QueryRay> shadow;
        for (const QueryRay& q : primary) {
            Hit h = oct.Nearest(q.ray);
            if (!h.tri) continue;
            Vec3 d = light - h.point;
            float dist = std::sqrt(lumisect::Dot(d, d));
            shadow.push_back({{h.point, d * (1.0f / dist)}, dist, h.tri});
        }

        std::printf("\n== %s: %zu triangles\n", m.name.c_str(), tris);
        {
            size_t leaves = 0, inner = 0, refs = 0, maxLeaf = 0;
            for (const lumisect::Node& n : oct.nodes) {
                if (lumisect::IsInner(n)) ++inner;
                else if (n.count) { ++leaves; refs += n.count; maxLeaf = std::max<size_t>(maxLeaf, n.count); }
            }
            std::printf("  octree     %zu inner nodes, %zu non-empty leaves, %.2f triangles per leaf (max %zu), %.2f references per triangle\n",
                        inner, leaves, leaves ? double(refs) / leaves : 0.0, maxLeaf, tris ? double(refs) / tris : 0.0);
        }
        std::printf("  build      lumisect %8.2f ms", ls.buildSeconds * 1e3);  // best of five
#ifdef LUMISECT_BENCH_EMBREE
        EmbreeScene es = BuildEmbree(dev, m);
        std::printf("   embree %8.2f ms   ratio %.2f   (first build: %.2f ms against %.2f ms)\n", es.buildSeconds * 1e3,
                    ls.buildSeconds / es.buildSeconds, ls.firstSeconds * 1e3, es.firstSeconds * 1e3);

        // Agreement first: hit or miss and the distance of every ray.
        auto compare = [&](const char* what, const std::vector<QueryRay>& rays) {
            size_t missMismatch = 0, distMismatch = 0, edges = 0, hits = 0;
            for (const QueryRay& q : rays) {
                EmbreeHit e = EmbreeNearestHit(es.scene, q);
                Hit h = oct.Nearest(q.ray, q.tmax);
                bool he = e.t != FLT_MAX, hl = h.tri != nullptr;
                hits += hl;
                bool differ = he != hl || (he && std::fabs(e.t - h.t) > 1e-3f * std::max(1.0f, e.t));
                if (!differ) continue;
                if ((hl && NearEdge(h.u, h.v)) || (he && NearEdge(e.u, e.v))) ++edges;
                else if (he != hl) ++missMismatch;
                else ++distMismatch;
            }
            bool ok = missMismatch + distMismatch <= rays.size() / 20000;
            allAgree &= ok;
            std::printf("  agree %-8s %zu rays, %zu hits: %zu hit/miss and %zu distance disagreements %s, %zu on edges\n",
                        what, rays.size(), hits, missMismatch, distMismatch, ok ? "(ok)" : "(TOO MANY)", edges);
        };
        compare("primary", primary);
        compare("random", random);
        // A shadow ray that leaves a surface at a grazing angle can meet that
        // same surface again past the fixed minimum distance: the plane
        // distance of a long triangle far from the origin carries rounding
        // that a small cosine magnifies. Those are counted apart.
        size_t occMismatch = 0, selfHits = 0, occEdges = 0;
        for (const QueryRay& q : shadow) {
            bool e = EmbreeOccluded(es.scene, q), l = oct.Occluded(q.ray, q.tmax);
            if (e == l) continue;
            if (l) {
                Hit h = oct.Nearest(q.ray, q.tmax);
                if (h.tri == q.from) ++selfHits;
                else if (NearEdge(h.u, h.v)) ++occEdges;
                else ++occMismatch;
            } else {
                EmbreeHit h = EmbreeNearestHit(es.scene, q);
                if (NearEdge(h.u, h.v)) ++occEdges;
                else ++occMismatch;
            }
        }
        bool occOk = occMismatch <= shadow.size() / 20000;
        allAgree &= occOk;
        std::printf("  agree shadow   %zu rays: %zu occlusion disagreements %s, %zu on edges, %zu grazing self-hits\n",
                    shadow.size(), occMismatch, occOk ? "(ok)" : "(TOO MANY)", occEdges, selfHits);
#else
        std::printf("\n");
#endif
        auto row = [&](const char* what, const std::vector<QueryRay>& rays, bool occlusion) {
            double l = occlusion ? Mrays(rays, [&](const QueryRay& q) { return double(oct.Occluded(q.ray, q.tmax)); }, 3)
                                 : Mrays(rays, [&](const QueryRay& q) { return double(oct.Nearest(q.ray, q.tmax).t); }, 3);
            std::printf("  %-8s   lumisect %8.2f Mrays/s", what, l);
#ifdef LUMISECT_BENCH_EMBREE
            double e = occlusion ? Mrays(rays, [&](const QueryRay& q) { return double(EmbreeOccluded(es.scene, q)); }, 3)
                                 : Mrays(rays, [&](const QueryRay& q) { return double(EmbreeNearest(es.scene, q)); }, 3);
            std::printf("   embree %8.2f Mrays/s   ratio %.2f\n", e, l / e);
            return l / e;
#else
            std::printf("\n");
            return 0.0;
#endif
        };
        double primaryRatio = row("primary", primary, false);
        row("shadow", shadow, true);
        row("random", random, false);
        if (tris > 150000) {
            bigPrimaryRatio = primaryRatio;
#ifdef LUMISECT_BENCH_EMBREE
            bigBuildRatio = ls.buildSeconds / es.buildSeconds;
#endif
        }
#ifdef LUMISECT_BENCH_EMBREE
        rtcReleaseScene(es.scene);
#endif
        rtDeleteContext(ls.ctx);
    }
#ifdef LUMISECT_BENCH_EMBREE
    rtcReleaseDevice(dev);
    std::printf("\nlargest scene: primary rays at %.2f of Embree's speed (target >= 0.25), build %.2f x Embree's (target <= 3): %s\n",
                bigPrimaryRatio, bigBuildRatio, bigPrimaryRatio >= 0.25 && bigBuildRatio <= 3 ? "met" : "MISSED");
    std::printf("agreement: %s\n", allAgree ? "ok" : "FAILED");
#endif
    return allAgree ? 0 : 1;
}

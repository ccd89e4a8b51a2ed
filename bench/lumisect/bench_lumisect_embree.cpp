// Ray-query speed of the lumisect octree against Embree 3, single thread,
// on the same scenes and the same stored rays.
//
// For each scene: build both structures, check that both agree on hit or
// miss and on the distance for every ray, then time each query kind:
// primary rays of a 1024 x 768 pinhole camera, shadow rays from the primary
// hits to a point light (Embree's occlusion query against lumisect's
// any-hit query), and incoherent random rays, each one ray to a call; then
// the primary rays in 4 x 4 tiles and their shadow rays sixteen to a call
// (lumisect's packet queries against Embree's rtcIntersect16 and
// rtcOccluded16 with the coherent flag, Embree's own recommendation for
// coherent rays). Everything is seeded, so every run traces the same rays.
// Without Embree only lumisect is measured. The machine's load average is
// printed beside the figures, and the GOAL lines at the end say for each
// target whether this run met it (first builds by the median of five fresh
// processes, not the best).
//
// The build figure that counts is the first build in a fresh process: the
// program starts itself again for each one, and both timers cover the same
// work, from the triangles in memory to a structure ready for queries
// (lumisect: context, faces, triangles and compile; Embree: scene, buffers,
// copying the vertices, commit). They are the process's CPU time (user and
// system, every thread), so page faults count and a busy machine distorts
// less than wall time would.
#include "bench/lumisect/scenes.h"
#include "lumisect/internal.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#ifdef LUMISECT_BENCH_EMBREE
#include <embree3/rtcore.h>
#endif

using namespace benchscenes;
using lumisect::Hit;

// A hit this close to a triangle's edge (in barycentric terms) is decided
// by rounding: the two libraries' tests may legitimately differ there.
inline bool NearEdge(float u, float v) { return std::min(u, std::min(v, 1.0f - u - v)) < 1e-4f; }

namespace {

double ProcessCpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

Mesh SceneByName(const std::string& name, int detail)
{
    if (name == "box") return BoxScene();
    if (name == "sphere") return SphereScene();
    if (name == "thin") return ThinScene();
    if (name == "room") return RoomScene();
    return BigScene(detail);
}

// lumisect --------------------------------------------------------------------

// Context, faces, triangles and compile: everything from the triangles in
// memory to a scene ready for queries.
RtContext* BuildLumisect(const Mesh& m)
{
    RtContext* ctx = rtCreateContext();
    FillContext(ctx, m);
    if (!rtCompile(ctx, nullptr, nullptr)) std::fprintf(stderr, "lumisect: compile failed for %s\n", m.name.c_str());
    return ctx;
}

// Best of five compiles of the filled context (each one rebuilds the octree
// from scratch, reusing the memory of the last).
double LumisectRebuildSeconds(RtContext* ctx)
{
    double best = 1e30;
    for (int r = 0; r < 5; ++r) {
        double a = ProcessCpuSeconds();
        rtCompile(ctx, nullptr, nullptr);
        best = std::min(best, ProcessCpuSeconds() - a);
    }
    return best;
}

#ifdef LUMISECT_BENCH_EMBREE

// Embree's device, one build thread. When LUMISECT_VECTOR caps lumisect to
// a narrower path, Embree is capped to the same instruction set: the pair
// then measures what a processor without the wider vectors would see,
// rather than lumisect's narrow path against Embree's widest.
RTCDevice NewEmbreeDevice()
{
    std::string config = "threads=1";
    if (const char* cap = std::getenv("LUMISECT_VECTOR")) {
        const std::string c(cap);
        if (c == "avx2" || c == "avx" || c == "sse2" || c == "sse") config += ",max_isa=" + (c == "sse" ? std::string("sse2") : c);
    }
    return rtcNewDevice(config.c_str());
}

// Scene, buffers, the vertices copied in, commit.
RTCScene BuildEmbree(RTCDevice dev, const Mesh& m)
{
    const unsigned n = unsigned(m.Triangles());
    RTCScene scene = rtcNewScene(dev);
    RTCGeometry g = rtcNewGeometry(dev, RTC_GEOMETRY_TYPE_TRIANGLE);
    float* vb = static_cast<float*>(rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), m.v.size()));
    unsigned* ib = static_cast<unsigned*>(rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), n));
    std::memcpy(vb, m.v.data(), m.v.size() * sizeof(Vec3));
    for (unsigned i = 0; i < 3 * n; ++i) ib[i] = i;
    rtcCommitGeometry(g);
    rtcAttachGeometry(scene, g);
    rtcReleaseGeometry(g);
    rtcCommitScene(scene);
    return scene;
}

// Best of five builds in this process, like the lumisect figure.
double EmbreeRebuildSeconds(RTCDevice dev, const Mesh& m)
{
    double best = 1e30;
    for (int r = 0; r < 5; ++r) {
        double a = ProcessCpuSeconds();
        RTCScene s = BuildEmbree(dev, m);
        best = std::min(best, ProcessCpuSeconds() - a);
        rtcReleaseScene(s);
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

// Sixteen rays to the call, as Embree's documentation recommends for rays
// that travel together: the packet form, with the context marked coherent.
struct alignas(64) EmbreePacket {
    int valid[16];
    RTCRayHit16 rh;
};

void FillEmbreePacket(EmbreePacket& e, const lumisect::RayPacket& p)
{
    for (int k = 0; k < 16; ++k) {
        e.valid[k] = (p.active >> k) & 1u ? -1 : 0;
        e.rh.ray.org_x[k] = p.ox[k];
        e.rh.ray.org_y[k] = p.oy[k];
        e.rh.ray.org_z[k] = p.oz[k];
        e.rh.ray.dir_x[k] = p.dx[k];
        e.rh.ray.dir_y[k] = p.dy[k];
        e.rh.ray.dir_z[k] = p.dz[k];
        e.rh.ray.tnear[k] = lumisect::kMinT;
        e.rh.ray.tfar[k] = p.tmax[k];
        e.rh.ray.mask[k] = 0xFFFFFFFFu;
        e.rh.ray.flags[k] = 0;
        e.rh.ray.time[k] = 0;
        e.rh.hit.geomID[k] = RTC_INVALID_GEOMETRY_ID;
        e.rh.hit.instID[0][k] = RTC_INVALID_GEOMETRY_ID;
    }
}

// The nearest distances of a packet, summed (a miss counts as 0).
double EmbreeNearest16(RTCScene scene, const lumisect::RayPacket& p)
{
    EmbreePacket e;
    FillEmbreePacket(e, p);
    RTCIntersectContext ic;
    rtcInitIntersectContext(&ic);
    ic.flags = RTC_INTERSECT_CONTEXT_FLAG_COHERENT;
    rtcIntersect16(e.valid, scene, &ic, &e.rh);
    double sum = 0;
    for (int k = 0; k < 16; ++k)
        if (e.valid[k] && e.rh.hit.geomID[k] != RTC_INVALID_GEOMETRY_ID) sum += e.rh.ray.tfar[k];
    return sum;
}

double EmbreeOccluded16(RTCScene scene, const lumisect::RayPacket& p)
{
    EmbreePacket e;
    FillEmbreePacket(e, p);
    RTCIntersectContext ic;
    rtcInitIntersectContext(&ic);
    ic.flags = RTC_INTERSECT_CONTEXT_FLAG_COHERENT;
    RTCRay16 r = e.rh.ray;
    rtcOccluded16(e.valid, scene, &ic, &r);
    int blocked = 0;
    for (int k = 0; k < 16; ++k) blocked += e.valid[k] && r.tfar[k] < 0;
    return blocked;
}

#endif

// The primary rays of a w x h picture (rows of w) as packets of 4 x 4
// pixels, and the shadow rays of their hits as packets of the same tiles.
struct Packets {
    std::vector<lumisect::RayPacket> primary, shadow;
    size_t primaryRays = 0, shadowRays = 0;
};

Packets MakePackets(const lumisect::Octree& oct, const std::vector<QueryRay>& primary, int w, int h, Vec3 light)
{
    Packets out;
    for (int ty = 0; ty + 4 <= h; ty += 4)
        for (int tx = 0; tx + 4 <= w; tx += 4) {
            lumisect::RayPacket p{}, s{};
            for (int k = 0; k < 16; ++k) {
                const QueryRay& q = primary[size_t(ty + k / 4) * w + tx + k % 4];
                p.ox[k] = q.ray.origin.x;
                p.oy[k] = q.ray.origin.y;
                p.oz[k] = q.ray.origin.z;
                p.dx[k] = q.ray.dir.x;
                p.dy[k] = q.ray.dir.y;
                p.dz[k] = q.ray.dir.z;
                p.tmax[k] = q.tmax;
                const Hit hit = oct.Nearest(q.ray, q.tmax);
                if (!hit.tri) continue;
                Vec3 d = light - hit.point;
                float dist = std::sqrt(lumisect::Dot(d, d));
                d = d * (1.0f / dist);
                s.ox[k] = hit.point.x;
                s.oy[k] = hit.point.y;
                s.oz[k] = hit.point.z;
                s.dx[k] = d.x;
                s.dy[k] = d.y;
                s.dz[k] = d.z;
                s.tmax[k] = dist;
                s.active |= 1u << k;
            }
            p.active = 0xFFFFu;
            out.primary.push_back(p);
            out.primaryRays += 16;
            if (s.active) {
                out.shadow.push_back(s);
                out.shadowRays += size_t(__builtin_popcount(s.active));
            }
        }
    return out;
}

double LumisectNearest16(const lumisect::Octree& oct, const lumisect::RayPacket& p)
{
    Hit hits[16];
    oct.Nearest16(p, hits);
    double sum = 0;
    for (int k = 0; k < 16; ++k)
        if ((p.active >> k) & 1u && hits[k].tri) sum += hits[k].t;
    return sum;
}

// The load of the machine while the figures were taken.
void PrintLoad(const char* when)
{
    double l[3];
    if (getloadavg(l, 3) == 3) std::printf("load average %s: %.2f %.2f %.2f\n", when, l[0], l[1], l[2]);
}

// Seconds per ray, best of a few runs, so a busy machine disturbs the
// figure less (CPU time of the process: nothing else runs in it meanwhile).
template <class F>
double SecondsPerRay(const std::vector<QueryRay>& rays, F&& f, int repeats = 3)
{
    double best = 1e30;
    volatile double sink = 0;
    for (int r = 0; r < repeats; ++r) {
        double a = ProcessCpuSeconds();
        double acc = 0;
        for (const QueryRay& q : rays) acc += f(q);
        double s = ProcessCpuSeconds() - a;
        sink = sink + acc;
        best = std::min(best, s);
    }
    return best / double(rays.size());
}

// The same for two libraries, their passes taken in turn (one of each, then
// again), so a change in the machine's load while the row runs reaches both
// figures alike instead of only the library that happened to run then.
template <class L, class E>
std::pair<double, double> SecondsPerRayBoth(const std::vector<QueryRay>& rays, L&& lumi, E&& other, int repeats = 5)
{
    double best[2] = {1e30, 1e30};
    volatile double sink = 0;
    for (int r = 0; r < repeats; ++r)
        for (int which = 0; which < 2; ++which) {
            double a = ProcessCpuSeconds();
            double acc = 0;
            if (which == 0)
                for (const QueryRay& q : rays) acc += lumi(q);
            else
                for (const QueryRay& q : rays) acc += other(q);
            double s = ProcessCpuSeconds() - a;
            sink = sink + acc;
            best[which] = std::min(best[which], s);
        }
    return {best[0] / double(rays.size()), best[1] / double(rays.size())};
}

// The same over packets: seconds per ray (rays the packets hold).
template <class L, class E>
std::pair<double, double> SecondsPerRayPackets(const std::vector<lumisect::RayPacket>& packets, size_t rays, L&& lumi, E&& other,
                                               int repeats = 5)
{
    double best[2] = {1e30, 1e30};
    volatile double sink = 0;
    for (int r = 0; r < repeats; ++r)
        for (int which = 0; which < 2; ++which) {
            double a = ProcessCpuSeconds();
            double acc = 0;
            if (which == 0)
                for (const lumisect::RayPacket& p : packets) acc += lumi(p);
            else
                for (const lumisect::RayPacket& p : packets) acc += other(p);
            double s = ProcessCpuSeconds() - a;
            sink = sink + acc;
            best[which] = std::min(best[which], s);
        }
    return {best[0] / double(rays), best[1] / double(rays)};
}

// The first build in a fresh process: this program started again with
// --first-build, which builds once and prints the CPU seconds. Best of
// `runs` processes.
double FirstBuildSeconds(const char* lib, const std::string& scene, int detail, int runs)
{
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return -1;
    self[n] = 0;
    double best = 1e30;
    for (int r = 0; r < runs; ++r) {
        std::string cmd = std::string("'") + self + "' --first-build " + lib + " " + scene + " " + std::to_string(detail);
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return -1;
        double s = -1;
        if (std::fscanf(p, "%lf", &s) != 1) s = -1;
        pclose(p);
        if (s < 0) return -1;
        best = std::min(best, s);
    }
    return best;
}

// Both libraries' first builds, their processes started in turn; best of
// `runs` each. The medians go to `medians` when asked for: a fresh process
// pays for memory the system hands it for the first time, and on some
// machines that now and then costs more than the build, which the best
// hides and the median shows.
struct BuildTimes {
    double lumisect = -1, embree = -1;
};
[[maybe_unused]] BuildTimes FirstBuildSecondsBoth(const std::string& scene, int detail, int runs, BuildTimes* medians = nullptr)
{
    std::vector<double> l, e;
    for (int r = 0; r < runs; ++r) {
        l.push_back(FirstBuildSeconds("lumisect", scene, detail, 1));
        e.push_back(FirstBuildSeconds("embree", scene, detail, 1));
        if (l.back() < 0 || e.back() < 0) return {};
    }
    std::sort(l.begin(), l.end());
    std::sort(e.begin(), e.end());
    if (medians) *medians = {l[l.size() / 2], e[e.size() / 2]};
    return {l.front(), e.front()};
}

// The child's side of FirstBuildSeconds.
int FirstBuildChild(const char* lib, const std::string& scene, int detail)
{
    const Mesh m = SceneByName(scene, detail);
    if (std::strcmp(lib, "lumisect") == 0) {
        double a = ProcessCpuSeconds();
        RtContext* ctx = BuildLumisect(m);
        double s = ProcessCpuSeconds() - a;
        std::printf("%.6f\n", s);
        rtDeleteContext(ctx);
        return 0;
    }
#ifdef LUMISECT_BENCH_EMBREE
    RTCDevice dev = NewEmbreeDevice();
    if (!dev) return 1;
    double a = ProcessCpuSeconds();
    RTCScene sc = BuildEmbree(dev, m);
    double s = ProcessCpuSeconds() - a;
    std::printf("%.6f\n", s);
    rtcReleaseScene(sc);
    rtcReleaseDevice(dev);
    return 0;
#else
    return 1;
#endif
}

struct Goal {
    std::string what;
    double value;
    bool atLeast;  // the value must be >= target (else <=)
    double target;
};

[[maybe_unused]] void PrintGoal(const Goal& g)
{
    const bool met = g.atLeast ? g.value >= g.target : g.value <= g.target;
    std::printf("GOAL %s: %.2f (goal %s %.2f): %s\n", g.what.c_str(), g.value, g.atLeast ? ">=" : "<=", g.target,
                met ? "MET" : "MISSED");
}

// The processor's model and the vector extensions that choose lumisect's
// path, as /proc/cpuinfo gives them: the figures depend on both.
std::string ProcessorLine()
{
    std::ifstream in("/proc/cpuinfo");
    std::string line, model = "unknown processor", flags;
    while (std::getline(in, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string key = line.substr(0, line.find_first_of(" \t"));
        const std::string value = colon + 2 <= line.size() ? line.substr(colon + 2) : std::string();
        if (key == "model" && line.compare(0, 10, "model name") == 0 && model == "unknown processor") model = value;
        if (key == "flags" && flags.empty()) flags = " " + value + " ";
        if (!flags.empty() && model != "unknown processor") break;
    }
    std::string ext;
    for (const char* f : {"sse4_2", "avx", "avx2", "fma", "avx512f", "avx512dq", "avx512vl"})
        if (flags.find(std::string(" ") + f + " ") != std::string::npos) ext += std::string(ext.empty() ? "" : " ") + f;
    return model + " (" + (ext.empty() ? std::string("no vector extensions read") : ext) + ")";
}

struct SceneChoice {
    std::string key;  // as --first-build knows it
    int detail;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 5 && std::strcmp(argv[1], "--first-build") == 0) return FirstBuildChild(argv[2], argv[3], std::atoi(argv[4]));
    // An optional argument picks the scenes whose name holds it (options of
    // other benchmark programs, starting with "--", are ignored); "scaling"
    // runs the scaling rows alone.
    std::string only;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--", 2) != 0) only = argv[i];
    std::printf("lumisect octree against Embree 3, one thread; times are CPU time of the process\n");
    PrintLoad("at the start");
    std::printf("processor: %s; lumisect's path: %s%s\n", ProcessorLine().c_str(), rtVectorPath(),
                std::getenv("LUMISECT_VECTOR") ? " (capped by LUMISECT_VECTOR)" : "");
#ifdef LUMISECT_BENCH_EMBREE
    RTCDevice dev = NewEmbreeDevice();
    if (!dev) {
        std::fprintf(stderr, "Embree device could not be created\n");
        return 1;
    }
    if (const char* cap = std::getenv("LUMISECT_VECTOR")) std::printf("Embree capped to the same instruction set (max_isa=%s)\n", cap);
#else
    std::printf("(built without Embree: lumisect figures only)\n");
#endif
    const SceneChoice scenes[] = {{"box", 0}, {"sphere", 0}, {"terrain", 2}, {"thin", 0}, {"room", 0}};
    bool allAgree = true;
    std::vector<Goal> goals;
    for (const SceneChoice& scene : scenes) {
        if (only == "scaling") break;
        const Mesh m = SceneByName(scene.key, scene.detail);
        if (!only.empty() && m.name.find(only) == std::string::npos) continue;
        const size_t tris = m.Triangles();
        // The goals are judged on the terrain, which the walk was tuned on,
        // and again on the room, which it never was.
        [[maybe_unused]] const bool big = scene.key == "terrain" || scene.key == "room";
        // The long thin triangles sit inside a box: a camera outside would
        // see only the box, so that scene is looked at from within.
        const bool inside = scene.key == "thin";
        Bounds b = BoundsOf(m);
        std::vector<QueryRay> primary = PrimaryRays(b, 1024, 768, inside);
        std::vector<QueryRay> random = RandomRays(b, 500000);
        RtContext* ctx = BuildLumisect(m);
        const lumisect::Octree& oct = ctx->octree;

        // Shadow rays from the primary hits to a light above the scene.
        Vec3 light = LightFor(b);
        std::vector<QueryRay> shadow;
        for (const QueryRay& q : primary) {
            Hit h = oct.Nearest(q.ray);
            if (!h.tri) continue;
            Vec3 d = light - h.point;
            float dist = std::sqrt(lumisect::Dot(d, d));
            shadow.push_back({{h.point, d * (1.0f / dist)}, dist, h.tri});
        }

        std::printf("\n== %s: %zu triangles%s\n", m.name.c_str(), tris,
                    inside ? " (camera inside the enclosing box, so primary and shadow rays meet the thin triangles)" : "");
        PrintLoad("now");
        {
            size_t leaves = 0, inner = 0, refs = 0, maxLeaf = 0;
            for (const lumisect::Node& n : oct.nodes) {
                if (lumisect::IsInner(n)) ++inner;
                else if (n.count) { ++leaves; refs += n.count; maxLeaf = std::max<size_t>(maxLeaf, n.count); }
            }
            std::printf("  octree     %zu inner nodes, %zu non-empty leaves, %.2f triangles per leaf (max %zu), %.2f references per triangle\n",
                        inner, leaves, leaves ? double(refs) / leaves : 0.0, maxLeaf, tris ? double(refs) / tris : 0.0);
        }
        const int firstRuns = 5;
#ifdef LUMISECT_BENCH_EMBREE
        BuildTimes medianFirst;
        const auto [lumiFirst, embFirst] = FirstBuildSecondsBoth(scene.key, scene.detail, firstRuns, &medianFirst);
#else
        const double lumiFirst = FirstBuildSeconds("lumisect", scene.key, scene.detail, firstRuns);
#endif
        const double lumiRebuild = LumisectRebuildSeconds(ctx);
        std::printf("  first build in a fresh process (best of %d)   lumisect %8.2f ms", firstRuns, lumiFirst * 1e3);
#ifdef LUMISECT_BENCH_EMBREE
        std::printf("   embree %8.2f ms   ratio %.2f\n", embFirst * 1e3, lumiFirst / embFirst);
        std::printf("  first build, median of the %d                  lumisect %8.2f ms   embree %8.2f ms   ratio %.2f\n", firstRuns,
                    medianFirst.lumisect * 1e3, medianFirst.embree * 1e3, medianFirst.lumisect / medianFirst.embree);
        const double embRebuild = EmbreeRebuildSeconds(dev, m);
        std::printf("  rebuild in the same process (best of 5)      lumisect %8.2f ms   embree %8.2f ms   ratio %.2f\n",
                    lumiRebuild * 1e3, embRebuild * 1e3, lumiRebuild / embRebuild);
        RTCScene es = BuildEmbree(dev, m);
        // The goals take the median of the five fresh processes, not the best.
        if (big)
            goals.push_back({"first build (fresh process, median of five), lumisect / Embree, " + m.name,
                             medianFirst.lumisect / medianFirst.embree, false, 1.5});
        if (inside)
            goals.push_back({"first build (fresh process, median of five), lumisect / Embree, " + m.name,
                             medianFirst.lumisect / medianFirst.embree, false, 3.0});

        // Agreement first: hit or miss and the distance of every ray.
        auto compare = [&](const char* what, const std::vector<QueryRay>& rays) {
            size_t missMismatch = 0, distMismatch = 0, edges = 0, hits = 0;
            for (const QueryRay& q : rays) {
                EmbreeHit e = EmbreeNearestHit(es, q);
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
            bool e = EmbreeOccluded(es, q), l = oct.Occluded(q.ray, q.tmax);
            if (e == l) continue;
            if (l) {
                Hit h = oct.Nearest(q.ray, q.tmax);
                if (h.tri == q.from) ++selfHits;
                else if (NearEdge(h.u, h.v)) ++occEdges;
                else ++occMismatch;
            } else {
                EmbreeHit h = EmbreeNearestHit(es, q);
                if (NearEdge(h.u, h.v)) ++occEdges;
                else ++occMismatch;
            }
        }
        bool occOk = occMismatch <= shadow.size() / 20000;
        allAgree &= occOk;
        std::printf("  agree shadow   %zu rays: %zu occlusion disagreements %s, %zu on edges, %zu grazing self-hits\n",
                    shadow.size(), occMismatch, occOk ? "(ok)" : "(TOO MANY)", occEdges, selfHits);
#else
        std::printf("\n  rebuild in the same process (best of 5)      lumisect %8.2f ms\n", lumiRebuild * 1e3);
#endif
        // The rows measure the walk as a long run of queries uses it: the
        // walk's arrays moved onto huge pages first (rtRender does it from
        // eight million samples), which the first build leaves out.
        {
            const double a = ProcessCpuSeconds();
            ctx->octree.SettleForLongRuns();
            std::printf("  walk's arrays moved onto huge pages, as before a long render: %.1f ms\n", (ProcessCpuSeconds() - a) * 1e3);
        }
        auto row = [&](const char* what, const std::vector<QueryRay>& rays, bool occlusion) {
            auto lumiOcc = [&](const QueryRay& q) { return double(oct.Occluded(q.ray, q.tmax)); };
            auto lumiNear = [&](const QueryRay& q) { return double(oct.Nearest(q.ray, q.tmax).t); };
#ifdef LUMISECT_BENCH_EMBREE
            auto embOcc = [&](const QueryRay& q) { return double(EmbreeOccluded(es, q)); };
            auto embNear = [&](const QueryRay& q) { return double(EmbreeNearest(es, q)); };
            const auto [l, e] = occlusion ? SecondsPerRayBoth(rays, lumiOcc, embOcc) : SecondsPerRayBoth(rays, lumiNear, embNear);
            std::printf("  %-8s   lumisect %8.2f Mrays/s", what, 1e-6 / l);
            std::printf("   embree %8.2f Mrays/s   ratio %.2f\n", 1e-6 / e, e / l);
            if (big)
                goals.push_back({std::string(what) + " rays, lumisect / Embree single-ray speed, " + m.name, e / l, true,
                                 std::strcmp(what, "random") == 0 ? 0.75 : 1.0});
#else
            const double l = occlusion ? SecondsPerRay(rays, lumiOcc) : SecondsPerRay(rays, lumiNear);
            std::printf("  %-8s   lumisect %8.2f Mrays/s\n", what, 1e-6 / l);
#endif
        };
        row("primary", primary, false);
        row("shadow", shadow, true);
        row("random", random, false);
        // Coherent rays sixteen at a time: the picture's 4 x 4 tiles, and
        // the shadow rays of each tile's hits. Embree in its packet call
        // with the coherent flag (its recommended mode for such rays).
        {
            const Packets packets = MakePackets(oct, primary, 1024, 768, light);
            auto lumiNear16 = [&](const lumisect::RayPacket& p) { return LumisectNearest16(oct, p); };
            auto lumiOcc16 = [&](const lumisect::RayPacket& p) { return double(__builtin_popcount(oct.Occluded16(p))); };
#ifdef LUMISECT_BENCH_EMBREE
            auto packetRow = [&](const char* what, const std::vector<lumisect::RayPacket>& ps, size_t n, bool occlusion) {
                const auto [l, e] = occlusion
                    ? SecondsPerRayPackets(ps, n, lumiOcc16, [&](const lumisect::RayPacket& p) { return EmbreeOccluded16(es, p); })
                    : SecondsPerRayPackets(ps, n, lumiNear16, [&](const lumisect::RayPacket& p) { return EmbreeNearest16(es, p); });
                std::printf("  %-8s   lumisect %8.2f Mrays/s   embree %8.2f Mrays/s   ratio %.2f   (16-ray packets; Embree %s)\n", what,
                            1e-6 / l, 1e-6 / e, e / l, occlusion ? "rtcOccluded16" : "rtcIntersect16");
                if (big)
                    goals.push_back({std::string(what) + " rays in 16-ray packets, lumisect / Embree " +
                                         (occlusion ? "rtcOccluded16, " : "rtcIntersect16, ") + m.name,
                                     e / l, true, 0.5});
            };
            packetRow("primary", packets.primary, packets.primaryRays, false);
            packetRow("shadow", packets.shadow, packets.shadowRays, true);
#else
            const auto [l, unused] = SecondsPerRayPackets(packets.primary, packets.primaryRays, lumiNear16, lumiNear16, 3);
            std::printf("  %-8s   lumisect %8.2f Mrays/s   (16-ray packets)\n", "primary", 1e-6 / l);
            (void)unused;
            (void)lumiOcc16;
#endif
        }
#ifdef LUMISECT_BENCH_EMBREE
        rtcReleaseScene(es);
#endif
        rtDeleteContext(ctx);
    }

    // Scaling: the terrain scene at four sizes; per-ray time of the primary
    // rays (a quarter of the picture) and the first build in a fresh process.
    if (only.empty() || only == "scaling") {
        std::printf("\n== scaling: terrain + spheres at four sizes (primary rays 512 x 384; first build median of 5 fresh processes)\n");
        PrintLoad("now");
        std::printf("  %10s | %14s %14s %7s | %14s %14s %7s\n", "triangles", "lumisect ns/ray", "embree ns/ray", "ratio",
                    "lumisect build", "embree build", "ratio");
        for (int detail : {1, 2, 4, 8}) {
            const Mesh m = BigScene(detail);
            Bounds b = BoundsOf(m);
            std::vector<QueryRay> rays = PrimaryRays(b, 512, 384);
            RtContext* ctx = BuildLumisect(m);
            ctx->octree.SettleForLongRuns();
            const lumisect::Octree& oct = ctx->octree;
            auto lumiNear = [&](const QueryRay& q) { return double(oct.Nearest(q.ray, q.tmax).t); };
#ifdef LUMISECT_BENCH_EMBREE
            RTCScene es = BuildEmbree(dev, m);
            const auto [l, e] = SecondsPerRayBoth(rays, lumiNear, [&](const QueryRay& q) { return double(EmbreeNearest(es, q)); }, 3);
            rtcReleaseScene(es);
            rtDeleteContext(ctx);
            BuildTimes median;
            FirstBuildSecondsBoth("terrain", detail, 5, &median);
            const double lb = median.lumisect, eb = median.embree;
            if (detail == 8)
                goals.push_back({"first build (fresh process, median of five), lumisect / Embree, " + std::to_string(m.Triangles()) +
                                     " triangles",
                                 lb / eb, false, 2.0});
            std::printf("  %10zu | %14.1f", m.Triangles(), l * 1e9);
            std::printf(" %14.1f %7.2f | %11.1f ms %11.1f ms %7.2f\n", e * 1e9, e / l, lb * 1e3, eb * 1e3, lb / eb);
#else
            const double l = SecondsPerRay(rays, lumiNear);
            rtDeleteContext(ctx);
            const double lb = FirstBuildSeconds("lumisect", "terrain", detail, 5);
            std::printf("  %10zu | %14.1f | %11.1f ms\n", m.Triangles(), l * 1e9, lb * 1e3);
#endif
        }
    }
#ifdef LUMISECT_BENCH_EMBREE
    rtcReleaseDevice(dev);
    std::printf("\n");
    PrintLoad("at the end");
    for (const Goal& g : goals) PrintGoal(g);
    std::printf("agreement: %s\n", allAgree ? "ok" : "FAILED");
#endif
    return allAgree ? 0 : 1;
}

// The octree's speed work must not change a single pixel or hit: the
// benchmark scenes are rendered and their rays traced, and the checksums are
// compared with the ones the straightforward octree walk gave. The octree
// itself (cells, and the triangles of each leaf in order) is summed too: its
// depth and split rules stay as they were. A changed checksum means the
// tracer now answers differently somewhere.
#include "bench/lumisect/scenes.h"
#include "lumisect/internal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace benchscenes;

namespace {

struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void Add(const void* p, size_t n)
    {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    void Add(float f) { Add(&f, sizeof f); }
    void Add(uint32_t u) { Add(&u, sizeof u); }
};

struct Ctx {
    RtContext* c = rtCreateContext();
    ~Ctx() { rtDeleteContext(c); }
    operator RtContext*() const { return c; }
};

// Column-order view matrix of the benchmark camera.
void LookAt(float m[16], const Camera& cam)
{
    const Vec3 f = cam.fwd, s = cam.right, u = cam.up, e = cam.eye;
    const float r[16] = {s.x, u.x, -f.x, 0, s.y, u.y, -f.y, 0, s.z, u.z, -f.z, 0,
                         -lumisect::Dot(s, e), -lumisect::Dot(u, e), lumisect::Dot(f, e), 1};
    std::memcpy(m, r, sizeof r);
}

// The scene as the benchmark builds it, with materials that make the render
// use every kind of ray: a mirror-like floor part, a half-clear face that
// lets light and sight through, a point light casting shadows and a second,
// directional one.
void Dress(RtContext* ctx, const Mesh& m, const Bounds& b, int w, int h)
{
    const unsigned n = unsigned(m.Triangles());
    const unsigned parts = n >= 3 ? 3 : 1;
    RtFace* faces = rtFaces(ctx, parts);
    for (unsigned p = 0; p < parts; ++p) {
        RtFace* f = rtFace(faces, p);
        const unsigned first = n * p / parts, last = n * (p + 1) / parts;
        RtTriangle* t = rtTriangles(f, last - first);
        for (unsigned i = first; i < last; ++i)
            for (unsigned k = 0; k < 3; ++k)
                rtPoint(rtVertex(rtTriangle(t, i - first), k), m.v[3 * i + k].x, m.v[3 * i + k].y, m.v[3 * i + k].z);
        rtuCalcNormals(t, last - first);
        rtFaceColor(f, 0.2f, 0.2f, 0.25f, RT_AMBIENT);
        rtFaceColor(f, 0.7f, 0.6f - 0.2f * p, 0.3f + 0.2f * p, RT_DIFFUSE);
        rtFaceColor(f, 0.5f, 0.5f, 0.5f, RT_SPECULAR);
        rtFaceColor(f, 20, 20, 20, RT_SHININESS);
        if (p == 1) rtFaceColor(f, 0.4f, 0.4f, 0.4f, RT_REFLECTIVITY);
        // Filter 1 is opaque; the third part lets about half through.
        if (p == 2) rtFaceColor(f, 0.5f, 0.6f, 0.5f, RT_FILTER);
        else rtFaceColor(f, 1, 1, 1, RT_FILTER);
    }
    const Vec3 lp = LightFor(b);
    RtLight* l = rtLight(ctx);
    rtLightType(l, RT_POINT);
    rtLightPos(l, lp.x, lp.y, lp.z);
    rtLightColor(l, 0.8f, 0.8f, 0.8f, RT_DIFFUSE);
    rtLightColor(l, 0.6f, 0.6f, 0.6f, RT_SPECULAR);
    rtLightColor(l, 0.2f, 0.2f, 0.2f, RT_AMBIENT);
    RtLight* d = rtLight(ctx);
    rtLightType(d, RT_DIRECTIONAL);
    rtLightDir(d, 0.3f, 0.8f, 0.5f);
    rtLightColor(d, 0.3f, 0.3f, 0.4f, RT_DIFFUSE);
    rtBackColor(ctx, 0.1f, 0.2f, 0.3f);
    rtDepth(ctx, 3);
    rtNumPasses(ctx, 1);
    rtAntiAliasLevel(ctx, 1);
    const Camera cam = CameraFor(b);
    float mv[16], pr[16];
    LookAt(mv, cam);
    rtLoadModelView(ctx, mv);
    rtIdentity(pr);
    Vec3 ext = b.hi - b.lo;
    float radius = std::sqrt(lumisect::Dot(ext, ext)) / 2;
    rtuPerspective(pr, 50.0f * float(M_PI) / 180.0f, float(w) / float(h), radius * 0.05f, radius * 4.0f);
    rtLoadProjection(ctx, pr);
    rtViewport(ctx, 0, 0, w, h);
}

struct Expect {
    const char* scene;
    uint64_t pixels;
    uint64_t hits;
    size_t cells;
    uint64_t tree;
};

Mesh SceneNamed(const std::string& name)
{
    if (name == "box") return BoxScene();
    if (name == "sphere") return SphereScene();
    if (name == "terrain") return BigScene(2);
    return ThinScene();
}

uint64_t RenderChecksum(const Mesh& m, unsigned& lit)
{
    const Bounds b = BoundsOf(m);
    const int w = 128, h = 96;
    Ctx ctx;
    Dress(ctx, m, b, w, h);
    EXPECT_EQ(rtCompile(ctx, nullptr, nullptr), 1);
    EXPECT_EQ(rtRender(ctx, nullptr, nullptr), 1);
    const RtPixelBuffer* pb = rtPixelBuffer(ctx);
    Fnv f;
    lit = 0;
    const unsigned back = lumisect::PackPixel({0.1f, 0.2f, 0.3f});
    for (unsigned i = 0; i < pb->width * pb->height; ++i) {
        f.Add(uint32_t(pb->pixels[i]));
        lit += pb->pixels[i] != back;
    }
    return f.h;
}

// Nearest hits (triangle, distance, point, barycentrics) of primary and
// random rays, and the shadow rays' occlusion answers.
uint64_t HitChecksum(const Mesh& m)
{
    const Bounds b = BoundsOf(m);
    Ctx ctx;
    FillContext(ctx, m);
    EXPECT_EQ(rtCompile(ctx, nullptr, nullptr), 1);
    const lumisect::Octree& oct = ctx.c->octree;
    Fnv f;
    std::vector<QueryRay> rays = PrimaryRays(b, 128, 96);
    const std::vector<QueryRay> random = RandomRays(b, 20000);
    rays.insert(rays.end(), random.begin(), random.end());
    const Vec3 light = LightFor(b);
    for (const QueryRay& q : rays) {
        lumisect::Hit hit = oct.Nearest(q.ray, q.tmax);
        f.Add(uint32_t(hit.tri ? hit.tri - rtTriangle(ctx.c->groups[0].faces[0].blocks[0].tris, 0) : -1));
        f.Add(hit.t);
        f.Add(hit.point.x);
        f.Add(hit.point.y);
        f.Add(hit.point.z);
        f.Add(hit.u);
        f.Add(hit.v);
        if (!hit.tri) continue;
        Vec3 d = light - hit.point;
        float dist = std::sqrt(lumisect::Dot(d, d));
        lumisect::Ray s{hit.point, d * (1.0f / dist)};
        f.Add(uint32_t(oct.Occluded(s, dist)));
        lumisect::Hit sh = oct.Nearest(s, dist);
        f.Add(uint32_t(sh.tri != nullptr));
        f.Add(sh.t);
    }
    return f.h;
}

// Every cell of the octree in order: inner or leaf, centre x and half edge
// bits, the children mask of an inner cell, and a leaf's triangles.
uint64_t TreeChecksum(const Mesh& m, size_t& cells)
{
    Ctx ctx;
    FillContext(ctx, m);
    EXPECT_EQ(rtCompile(ctx, nullptr, nullptr), 1);
    const lumisect::Octree& o = ctx.c->octree;
    Fnv f;
    cells = o.nodes.size();
    auto bits = [](float x) {
        uint32_t u;
        std::memcpy(&u, &x, sizeof u);
        return u;
    };
    for (const lumisect::Node& n : o.nodes) {
        const bool inner = lumisect::IsInner(n);
        f.Add(uint32_t(inner ? 1 : 0));
        f.Add(bits(n.cx));
        f.Add(bits(n.h));
        f.Add(uint32_t(n.count));
        if (inner) continue;
        for (uint32_t i = 0; i < n.count; ++i) f.Add(uint32_t(o.leafPacks[n.first + i / 4].index[i % 4] & lumisect::kPackIndexMask));
    }
    return f.h;
}

class LumisectIdentity : public testing::TestWithParam<Expect> {};

TEST_P(LumisectIdentity, PicturesAndHitsAreUnchanged)
{
    const Expect& e = GetParam();
    const Mesh m = SceneNamed(e.scene);
    unsigned lit = 0;
    const uint64_t pixels = RenderChecksum(m, lit);
    const uint64_t hits = HitChecksum(m);
    size_t cells = 0;
    const uint64_t tree = TreeChecksum(m, cells);
    // The scenes fill a good part of the picture, so the sums do say
    // something about the tracer.
    EXPECT_GT(lit, 128u * 96u / 5);
    EXPECT_EQ(pixels, e.pixels) << std::hex << "pixels 0x" << pixels;
    EXPECT_EQ(hits, e.hits) << std::hex << "hits 0x" << hits;
    EXPECT_EQ(cells, e.cells);
    EXPECT_EQ(tree, e.tree) << std::hex << "tree 0x" << tree;
}

INSTANTIATE_TEST_SUITE_P(BenchmarkScenes, LumisectIdentity,
                         testing::Values(Expect{"box", 0x0292ca9491406a6cull, 0x4aace3f0d80a5fe3ull, 1, 0xd4cad9bcfc083ccdull},
                                         Expect{"sphere", 0xc2c09194e323def4ull, 0x5782b4ab3632ee8eull, 16457,
                                                0xc8e44bc527d742bcull},
                                         Expect{"terrain", 0xca7f8bd00a678d90ull, 0xe2df9351ea9eee71ull, 155953,
                                                0x6db690c78cc6a282ull},
                                         Expect{"thin", 0xfd775f123e9559e2ull, 0x45491af3832bcbaeull, 27161,
                                                0x72a4a7a6e1b43192ull}),
                         [](const testing::TestParamInfo<Expect>& i) { return std::string(i.param.scene); });

}  // namespace

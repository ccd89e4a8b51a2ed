// The scenes and rays the ray-tracer benchmark measures, shared with the
// test that keeps rendered pictures and ray hits unchanged. Everything is
// seeded, so every run makes the same triangles and the same rays.
#pragma once

#include "lumisect/internal.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace benchscenes {

using lumisect::Ray;
using lumisect::Vec3;

struct Mesh {
    std::string name;
    std::vector<Vec3> v;  // three per triangle
    size_t Triangles() const { return v.size() / 3; }
};

inline void AddTri(Mesh& m, Vec3 a, Vec3 b, Vec3 c)
{
    m.v.push_back(a);
    m.v.push_back(b);
    m.v.push_back(c);
}

inline void AddBox(Mesh& m, Vec3 lo, Vec3 hi)
{
    Vec3 c[8];
    for (int i = 0; i < 8; ++i) c[i] = {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    const int q[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (auto& k : q) {
        AddTri(m, c[k[0]], c[k[1]], c[k[2]]);
        AddTri(m, c[k[0]], c[k[2]], c[k[3]]);
    }
}

// Closed UV sphere: 2 * rings * segments triangles minus the pole slivers.
inline void AddSphere(Mesh& m, Vec3 centre, float r, int rings, int segments)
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

inline Mesh BoxScene()
{
    Mesh m{"box (12 tris)", {}};
    AddBox(m, {-100, -100, -100}, {100, 100, 100});
    return m;
}

inline Mesh SphereScene()
{
    Mesh m{"sphere", {}};
    AddSphere(m, {0, 0, 0}, 100, 100, 101);
    return m;
}

inline float TerrainHeight(float x, float z)
{
    return 40 * std::sin(x * 0.01f) * std::cos(z * 0.013f) + 15 * std::sin(x * 0.05f + z * 0.03f);
}

// A rolling terrain with four spheres standing on it. Detail 2 is the
// 205k-triangle scene; each doubling of the detail gives four times the
// triangles (51k, 205k, 820k, 3.3M for 1, 2, 4, 8) over the same ground.
inline Mesh BigScene(int detail = 2)
{
    Mesh m{detail == 2 ? "terrain + spheres" : "terrain + spheres x" + std::to_string(detail), {}};
    const int n = 125 * detail;
    const float size = 2000;
    m.v.reserve(size_t(n) * n * 6 + size_t(4) * 6 * (50 * detail) * (50 * detail + 1));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            float x0 = -size / 2 + size * i / n, x1 = -size / 2 + size * (i + 1) / n;
            float z0 = -size / 2 + size * j / n, z1 = -size / 2 + size * (j + 1) / n;
            Vec3 a{x0, TerrainHeight(x0, z0), z0}, b{x1, TerrainHeight(x1, z0), z0};
            Vec3 c{x1, TerrainHeight(x1, z1), z1}, d{x0, TerrainHeight(x0, z1), z1};
            AddTri(m, a, b, c);
            AddTri(m, a, c, d);
        }
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-700, 700);
    for (int s = 0; s < 4; ++s) {
        float x = u(rng), z = u(rng), r = 80 + 30 * s;
        AddSphere(m, {x, TerrainHeight(x, z) + r, z}, r, 50 * detail, 50 * detail + 1);
    }
    return m;
}

// Long thin triangles across the whole scene in random directions, the worst
// case for cells: each one touches many of them. A box encloses them all.
inline Mesh ThinScene()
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

// A board: a box of half extents `half` turned by `yaw` about the vertical
// through `centre`.
inline void AddBoard(Mesh& m, Vec3 centre, Vec3 half, float yaw)
{
    const float c = std::cos(yaw), s = std::sin(yaw);
    Vec3 k[8];
    for (int i = 0; i < 8; ++i) {
        const Vec3 l{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z};
        k[i] = {centre.x + c * l.x - s * l.z, centre.y + l.y, centre.z + s * l.x + c * l.z};
    }
    const int q[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (auto& f : q) {
        AddTri(m, k[f[0]], k[f[1]], k[f[2]]);
        AddTri(m, k[f[0]], k[f[2]], k[f[3]]);
    }
}

// A recipe the benchmark was never tuned on: a showroom of furniture made of
// boards (millimetres), as a furniture document exports it. Cabinets with
// shelves and tables on legs stand on a jittered grid, each turned its own
// way, inside walls without a ceiling. Many thin boxes of every size, most
// of them axis-aligned and many not, close together.
inline Mesh RoomScene()
{
    Mesh m{"room of furniture boards", {}};
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> u(0, 1);
    const float w = 40000, d = 25000, wallH = 2700, wall = 200;
    AddBoard(m, {0, -50, 0}, {w / 2, 50, d / 2}, 0);
    AddBoard(m, {0, wallH / 2, -d / 2 - wall / 2}, {w / 2 + wall, wallH / 2, wall / 2}, 0);
    AddBoard(m, {0, wallH / 2, d / 2 + wall / 2}, {w / 2 + wall, wallH / 2, wall / 2}, 0);
    AddBoard(m, {-w / 2 - wall / 2, wallH / 2, 0}, {wall / 2, wallH / 2, d / 2}, 0);
    AddBoard(m, {w / 2 + wall / 2, wallH / 2, 0}, {wall / 2, wallH / 2, d / 2}, 0);
    const float t = 9;  // half a board's thickness
    for (float x = -w / 2 + 1200; x < w / 2 - 1000; x += 1700)
        for (float z = -d / 2 + 1200; z < d / 2 - 1000; z += 1700) {
            const float cx = x + (u(rng) - 0.5f) * 400, cz = z + (u(rng) - 0.5f) * 400;
            // A quarter turned at random, the rest square to the walls.
            const float yaw = u(rng) < 0.25f ? u(rng) * float(M_PI) : 0.0f;
            const float c = std::cos(yaw), s = std::sin(yaw);
            auto at = [&](float lx, float y, float lz) { return Vec3{cx + c * lx - s * lz, y, cz + s * lx + c * lz}; };
            if (u(rng) < 0.7f) {
                // A cabinet: two sides, top, bottom, back and shelves.
                const float hw = 200 + u(rng) * 400, hd = 150 + u(rng) * 150, h = 700 + u(rng) * 1500;
                AddBoard(m, at(-hw + t, h / 2, 0), {t, h / 2, hd}, yaw);
                AddBoard(m, at(hw - t, h / 2, 0), {t, h / 2, hd}, yaw);
                AddBoard(m, at(0, h - t, 0), {hw - 2 * t, t, hd}, yaw);
                AddBoard(m, at(0, 80 + t, 0), {hw - 2 * t, t, hd}, yaw);
                AddBoard(m, at(0, h / 2, hd - 2), {hw - 2 * t, h / 2, 2}, yaw);
                const int shelves = int(h / 350) - 1;
                for (int k = 1; k <= shelves; ++k) AddBoard(m, at(0, 80 + (h - 80) * k / (shelves + 1), -10), {hw - 2 * t, t, hd - 12}, yaw);
            } else {
                // A table: a top on four legs.
                const float hw = 400 + u(rng) * 500, hd = 300 + u(rng) * 300, h = 740;
                AddBoard(m, at(0, h - 14, 0), {hw, 14, hd}, yaw);
                for (int k = 0; k < 4; ++k)
                    AddBoard(m, at((k & 1 ? 1 : -1) * (hw - 60), (h - 28) / 2, (k & 2 ? 1 : -1) * (hd - 60)), {25, (h - 28) / 2, 25}, yaw);
            }
        }
    return m;
}

struct Bounds {
    Vec3 lo{FLT_MAX, FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};
};

inline Bounds BoundsOf(const Mesh& m)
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

// The benchmark's pinhole camera: where it stands and where it looks.
struct Camera {
    Vec3 eye, fwd, right, up;
    float tanHalf;  // of the vertical field of view (50 degrees)
};

// The camera outside the scene's bounding sphere, looking at its centre.
// With inside set it stands in the middle of the scene instead, looking the
// same way, so every ray starts among the triangles (for a scene closed by a
// box, rays from outside would all end on the box).
inline Camera CameraFor(const Bounds& b, bool inside = false)
{
    Vec3 centre = (b.lo + b.hi) * 0.5f;
    Vec3 ext = b.hi - b.lo;
    float radius = std::sqrt(lumisect::Dot(ext, ext)) / 2;
    Vec3 eye = centre + Vec3{0.55f, 0.45f, -0.7f} * (radius * 1.6f);
    Vec3 fwd = lumisect::Normalized(centre - eye);
    if (inside) eye = centre - fwd * (radius * 0.05f);
    Vec3 right = lumisect::Normalized(lumisect::Cross(fwd, Vec3{0, 1, 0}));
    Vec3 up = lumisect::Cross(right, fwd);
    return {eye, fwd, right, up, std::tan(0.5f * 50.0f * float(M_PI) / 180.0f)};
}

inline std::vector<QueryRay> PrimaryRays(const Bounds& b, int w, int h, bool inside = false)
{
    const Camera cam = CameraFor(b, inside);
    std::vector<QueryRay> rays;
    rays.reserve(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float sx = (2 * (x + 0.5f) / w - 1) * cam.tanHalf * w / h, sy = (2 * (y + 0.5f) / h - 1) * cam.tanHalf;
            rays.push_back({{cam.eye, lumisect::Normalized(cam.fwd + cam.right * sx + cam.up * sy)}, FLT_MAX});
        }
    return rays;
}

inline std::vector<QueryRay> RandomRays(const Bounds& b, size_t n)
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

// The point light the shadow rays aim at: above the scene, off to one side.
inline Vec3 LightFor(const Bounds& b)
{
    Vec3 centre = (b.lo + b.hi) * 0.5f;
    return centre + Vec3{-0.3f, 1.2f, -0.4f} * ((b.hi.y - b.lo.y) + 500);
}

// Fills a context with the mesh as one face of the given block size.
inline RtFace* FillContext(RtContext* ctx, const Mesh& m)
{
    RtFace* f = rtFaces(ctx, 1);
    rtFaceColor(f, 1, 1, 1, RT_FILTER | RT_DIFFUSE);
    const unsigned n = unsigned(m.Triangles());
    RtTriangle* t = rtTriangles(f, n);
    for (unsigned i = 0; i < n; ++i)
        for (unsigned k = 0; k < 3; ++k) rtPoint(rtVertex(rtTriangle(t, i), k), m.v[3 * i + k].x, m.v[3 * i + k].y, m.v[3 * i + k].z);
    return f;
}

}  // namespace benchscenes

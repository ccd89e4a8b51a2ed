// The octree compiler and the two ray queries the tracer asks.
//
// Cells split while they hold more than 16 triangles, down to level 9 (the
// root is level 1). Children overlap their neighbours by RT_EPSILON so a
// triangle on a cell boundary is never lost. Queries walk the cells front to
// back and stop once the nearest hit lies before every remaining cell.
#include "lumisect/internal.h"

#include <algorithm>
#include <new>

using namespace lumisect;

namespace {

constexpr unsigned kLeafLimit = 16;
constexpr unsigned kMaxLevel = 9;

// Separating-axis overlap of a triangle (vertices relative to the cube
// centre) with a cube of half edge h; touching counts as overlap.
bool TriangleOverlapsCube(const Vec3 v[3], float h)
{
    const float vx[3] = {v[0].x, v[1].x, v[2].x};
    const float vy[3] = {v[0].y, v[1].y, v[2].y};
    const float vz[3] = {v[0].z, v[1].z, v[2].z};
    const float* comp[3] = {vx, vy, vz};
    for (int a = 0; a < 3; ++a) {
        const float* c = comp[a];
        float mn = std::min({c[0], c[1], c[2]}), mx = std::max({c[0], c[1], c[2]});
        if (mn > h || mx < -h) return false;
    }
    Vec3 e0 = v[1] - v[0], e1 = v[2] - v[1], e2 = v[0] - v[2];
    Vec3 m = Cross(e0, e1);
    float o = -Dot(m, v[0]);
    Vec3 cmin{m.x > 0 ? -h : h, m.y > 0 ? -h : h, m.z > 0 ? -h : h};
    Vec3 cmax{-cmin.x, -cmin.y, -cmin.z};
    if (Dot(m, cmin) + o > 0.0f) return false;
    if (Dot(m, cmax) + o < 0.0f) return false;
    const Vec3 edges[3] = {e0, e1, e2};
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const Vec3& ax : axes)
        for (const Vec3& e : edges) {
            Vec3 a = Cross(ax, e);
            float p0 = Dot(a, v[0]), p1 = Dot(a, v[1]), p2 = Dot(a, v[2]);
            float r = h * (std::fabs(a.x) + std::fabs(a.y) + std::fabs(a.z));
            float mn = std::min({p0, p1, p2}), mx = std::max({p0, p1, p2});
            if (mn > r || mx < -r) return false;
        }
    return true;
}

inline Vec3 VertexPos(const RtVertex& v) { return {v.x, v.y, v.z}; }

// Ray against an axis-aligned cube; entry and exit distances on success.
// The cube is widened by a hair so rays grazing a face are not lost to
// rounding (the triangles in it are still tested exactly).
inline bool SlabTest(const Node& n, const float org[3], const float inv[3], float tmax, float& tn, float& tf)
{
    float h = n.h * 1.0000153f;
    const float c[3] = {n.cx, n.cy, n.cz};
    float t0 = -FLT_MAX, t1 = FLT_MAX;
    for (int a = 0; a < 3; ++a) {
        float ta = (c[a] - h - org[a]) * inv[a];
        float tb = (c[a] + h - org[a]) * inv[a];
        if (ta > tb) std::swap(ta, tb);
        t0 = ta > t0 ? ta : t0;
        t1 = tb < t1 ? tb : t1;
    }
    tn = t0;
    tf = t1;
    return t0 <= t1 && t1 > kMinT && t0 < tmax;
}

inline void InverseDir(const Vec3& d, float inv[3])
{
    const float dd[3] = {d.x, d.y, d.z};
    for (int a = 0; a < 3; ++a) {
        float v = dd[a];
        if (std::fabs(v) < 1e-30f) v = std::copysign(1e-30f, v);
        inv[a] = 1.0f / v;
    }
}

// The exact ray/triangle test of the library; updates hit when closer.
inline bool TestTriangle(const AccTri& tr, const float org[3], const float dir[3], Hit& hit, float& best)
{
    float den = tr.nx * dir[0] + tr.ny * dir[1] + tr.nz * dir[2];
    if (std::fabs(den) < kFltEpsilon) return false;
    float t = (tr.d - (tr.nx * org[0] + tr.ny * org[1] + tr.nz * org[2])) / den;
    if (!(t > kMinT && t < best)) return false;
    float p[3] = {org[0] + t * dir[0], org[1] + t * dir[1], org[2] + t * dir[2]};
    float dx = p[tr.i0] - tr.p0, dy = p[tr.i1] - tr.p1;
    float u = tr.a * dx + tr.b * dy;
    float v = tr.c * dx + tr.e * dy;
    if (!(u >= 0.0f && v >= 0.0f && u + v <= 1.0f)) return false;
    best = t;
    hit.t = t;
    hit.index = tr.index;
    hit.point = {p[0], p[1], p[2]};
    hit.u = u;
    hit.v = v;
    return true;
}

}  // namespace

namespace lumisect {

bool SetUpTriangle(RtTriangle* t)
{
    Vec3 v0 = VertexPos(t->v[0]), v1 = VertexPos(t->v[1]), v2 = VertexPos(t->v[2]);
    Vec3 e1 = v1 - v0, e2 = v2 - v0;
    Vec3 n = Normalized(Cross(e1, e2));
    if (!(std::fabs(n.x) >= kFltEpsilon || std::fabs(n.y) >= kFltEpsilon || std::fabs(n.z) >= kFltEpsilon))
        return false;
    float cz = e1.x * e2.y - e2.x * e1.y;
    float cx = e1.y * e2.z - e2.y * e1.z;
    float cy = e1.z * e2.x - e2.z * e1.x;
    unsigned k;
    float a, b, c, e;
    if (std::fabs(cz) > std::fabs(cx) && std::fabs(cz) > std::fabs(cy)) {
        k = 1;
        a = e2.y / cz; b = -e2.x / cz; c = -e1.y / cz; e = e1.x / cz;
    } else if (std::fabs(cx) > std::fabs(cy)) {
        k = 2;
        a = e2.z / cx; b = -e2.y / cx; c = -e1.z / cx; e = e1.y / cx;
    } else if (std::fabs(cy) > 0.0f) {
        k = 3;
        a = e2.x / cy; b = -e2.z / cy; c = -e1.x / cy; e = e1.z / cy;
    } else {
        return false;  // only reachable with non-finite input
    }
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) || !std::isfinite(e)) return false;
    t->normal[0] = n.x; t->normal[1] = n.y; t->normal[2] = n.z;
    t->edge1[0] = e1.x; t->edge1[1] = e1.y; t->edge1[2] = e1.z;
    t->edge2[0] = e2.x; t->edge2[1] = e2.y; t->edge2[2] = e2.z;
    t->dist = Dot(n, v0);
    t->axis = k;
    t->inv[0] = a; t->inv[1] = b; t->inv[2] = c; t->inv[3] = e;
    return true;
}

void FillAcc(AccTri& a, const RtTriangle* t, uint32_t index)
{
    a.nx = t->normal[0];
    a.ny = t->normal[1];
    a.nz = t->normal[2];
    a.d = t->dist;
    a.a = t->inv[0];
    a.b = t->inv[1];
    a.c = t->inv[2];
    a.e = t->inv[3];
    const float v0[3] = {t->v[0].x, t->v[0].y, t->v[0].z};
    static const uint8_t axes[4][2] = {{0, 1}, {0, 1}, {1, 2}, {2, 0}};
    a.i0 = axes[t->axis][0];
    a.i1 = axes[t->axis][1];
    a.p0 = v0[a.i0];
    a.p1 = v0[a.i1];
    a.index = index;
}

void Octree::Release()
{
    nodes.clear();
    nodes.shrink_to_fit();
    leafTris.clear();
    leafTris.shrink_to_fit();
    tris.clear();
    tris.shrink_to_fit();
}

bool Octree::Build()
{
    Box box{{FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}};
    for (RtTriangle* t : tris)
        for (const RtVertex& v : t->v) {
            const float p[3] = {v.x, v.y, v.z};
            for (int a = 0; a < 3; ++a) {
                box.lo[a] = std::min(box.lo[a], p[a]);
                box.hi[a] = std::max(box.hi[a], p[a]);
            }
        }
    Node root{};
    float half = 0.0f;
    float centre[3];
    for (int a = 0; a < 3; ++a) {
        centre[a] = (box.lo[a] + box.hi[a]) / 2.0f;
        half = std::max(half, (box.hi[a] - box.lo[a]) / 2.0f);
    }
    root.cx = centre[0];
    root.cy = centre[1];
    root.cz = centre[2];
    root.h = half;
    nodes.push_back(root);
    bounds.resize(tris.size());
    for (size_t i = 0; i < tris.size(); ++i) {
        Box& b = bounds[i];
        const RtTriangle* t = tris[i];
        for (int a = 0; a < 3; ++a) {
            const float p0 = (&t->v[0].x)[a], p1 = (&t->v[1].x)[a], p2 = (&t->v[2].x)[a];
            b.lo[a] = std::min({p0, p1, p2});
            b.hi[a] = std::max({p0, p1, p2});
        }
    }
    std::vector<uint32_t> all(tris.size());
    for (uint32_t i = 0; i < all.size(); ++i) all[i] = i;
    bool ok = Subdivide(0, all, 1);
    bounds.clear();
    bounds.shrink_to_fit();
    return ok;
}

bool Octree::Subdivide(uint32_t index, std::vector<uint32_t>& list, unsigned level)
{
    if (list.size() <= kLeafLimit || level + 1 > kMaxLevel) {
        nodes[index].first = static_cast<uint32_t>(leafTris.size());
        nodes[index].count = static_cast<uint32_t>(list.size());
        for (uint32_t i : list) {
            AccTri a;
            FillAcc(a, tris[i], i);
            leafTris.push_back(a);
        }
        return true;
    }
    if (progress) {
        ++done;
        stats.progress = expected ? done * 100u / expected : 100u;
        if (progress(user) == 0) return false;
    }
    const Node parent = nodes[index];
    const float h = parent.h / 2.0f;
    const float ch = h + kEpsilon;
    const uint32_t base = static_cast<uint32_t>(nodes.size());
    nodes[index].first = base;
    nodes[index].count = kInner;
    std::vector<uint32_t> lists[8];
    for (int i = 0; i < 8; ++i) {
        Node child{};
        child.cx = parent.cx + ((i & 1) ? h : -h);
        child.cy = parent.cy + ((i & 2) ? h : -h);
        child.cz = parent.cz + ((i & 4) ? h : -h);
        child.h = ch;
        nodes.push_back(child);
        lists[i].reserve(4);
    }
    for (uint32_t ti : list) {
        const Box& b = bounds[ti];
        const RtTriangle* t = tris[ti];
        // Which halves the triangle's box reaches on each axis decides the
        // candidate children; the exact test runs only where the box is not
        // wholly inside the child.
        for (int i = 0; i < 8; ++i) {
            const Node& c = nodes[base + i];
            const float cc[3] = {c.cx, c.cy, c.cz};
            bool outside = false, inside = true;
            for (int a = 0; a < 3; ++a) {
                float lo = b.lo[a] - cc[a], hi = b.hi[a] - cc[a];
                if (lo > ch || hi < -ch) {
                    outside = true;
                    break;
                }
                if (lo < -ch || hi > ch) inside = false;
            }
            if (outside) continue;
            if (!inside) {
                const Vec3 rel[3] = {VertexPos(t->v[0]) - Vec3{cc[0], cc[1], cc[2]},
                                     VertexPos(t->v[1]) - Vec3{cc[0], cc[1], cc[2]},
                                     VertexPos(t->v[2]) - Vec3{cc[0], cc[1], cc[2]}};
                if (!TriangleOverlapsCube(rel, ch)) continue;
            }
            lists[i].push_back(ti);
        }
    }
    std::vector<uint32_t>().swap(list);
    for (int i = 0; i < 8; ++i) {
        if (!Subdivide(base + i, lists[i], level + 1)) return false;
        std::vector<uint32_t>().swap(lists[i]);
    }
    return true;
}

Hit Octree::Nearest(const Ray& ray, float tmax) const
{
    Hit hit{FLT_MAX, nullptr, {0, 0, 0}, 0, 0, 0};
    if (Empty()) return hit;
    const float org[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const float dir[3] = {ray.dir.x, ray.dir.y, ray.dir.z};
    float inv[3];
    InverseDir(ray.dir, inv);
    float best = tmax;
    bool found = false;
    float tn, tf;
    if (!SlabTest(nodes[0], org, inv, best, tn, tf)) return hit;
    struct Entry {
        uint32_t node;
        float tn;
    };
    Entry stack[8 * kMaxLevel + 8];
    int top = 0;
    stack[top++] = {0, tn};
    while (top > 0) {
        Entry e = stack[--top];
        if (e.tn > best) continue;
        const Node& n = nodes[e.node];
        if (n.count != kInner) {
            const AccTri* t = &leafTris[n.first];
            for (uint32_t i = 0; i < n.count; ++i) found |= TestTriangle(t[i], org, dir, hit, best);
            continue;
        }
        Entry kids[8];
        int k = 0;
        for (uint32_t i = 0; i < 8; ++i) {
            const Node& c = nodes[n.first + i];
            if (c.count == 0) continue;
            if (!SlabTest(c, org, inv, best, tn, tf)) continue;
            // Insertion by entry distance, farthest first, so the nearest is popped first.
            int j = k++;
            while (j > 0 && kids[j - 1].tn < tn) {
                kids[j] = kids[j - 1];
                --j;
            }
            kids[j] = {n.first + i, tn};
        }
        for (int i = 0; i < k; ++i) stack[top++] = kids[i];
    }
    if (found) hit.tri = tris[hit.index];
    else hit.t = FLT_MAX;
    return hit;
}

bool Octree::Occluded(const Ray& ray, float tmax) const
{
    if (Empty()) return false;
    const float org[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const float dir[3] = {ray.dir.x, ray.dir.y, ray.dir.z};
    float inv[3];
    InverseDir(ray.dir, inv);
    float tn, tf;
    if (!SlabTest(nodes[0], org, inv, tmax, tn, tf)) return false;
    uint32_t stack[8 * kMaxLevel + 8];
    int top = 0;
    stack[top++] = 0;
    Hit hit{};
    while (top > 0) {
        const Node& n = nodes[stack[--top]];
        if (n.count != kInner) {
            const AccTri* t = &leafTris[n.first];
            for (uint32_t i = 0; i < n.count; ++i) {
                float best = tmax;
                if (TestTriangle(t[i], org, dir, hit, best)) return true;
            }
            continue;
        }
        for (uint32_t i = 0; i < 8; ++i) {
            const Node& c = nodes[n.first + i];
            if (c.count == 0) continue;
            if (SlabTest(c, org, inv, tmax, tn, tf)) stack[top++] = n.first + i;
        }
    }
    return false;
}

}  // namespace lumisect

extern "C" int rtCompile(RtContext* ctx, RtProgressFunc progress, void* user)
{
    if (Busy(ctx)) return 0;
    ctx->state |= RT_COMPILING;
    ctx->state &= ~RT_COMPILED;
    for (unsigned i = 0; i < ctx->lightCount; ++i) {
        RtLight& l = ctx->lights[i];
        if (!(l.flags & RT_ATTENUATION)) continue;
        bool usable = !(l.flags & RT_DIRECTIONAL) && l.range >= kFltEpsilon && l.constant >= 0.0f &&
                      l.linear >= 0.0f && l.quadratic >= 0.0f &&
                      (l.constant >= kFltEpsilon || l.linear >= kFltEpsilon || l.quadratic >= kFltEpsilon);
        if (!usable) l.flags &= ~RT_ATTENUATION;
    }
    Octree& oct = ctx->octree;
    oct.Release();
    oct.stats = {0, 0};
    oct.progress = progress;
    oct.user = user;
    bool ok = false;
    try {
        if (ctx->model.triNum == 0) {
            oct.nodes.push_back(Node{0, 0, 0, 0, 0, 0});
            ok = true;
        } else {
            for (const FaceGroup& g : ctx->groups)
                for (unsigned f = 0; f < g.count; ++f) {
                    RtFace& face = g.faces[f];
                    for (unsigned b = 0; b < face.blockNum; ++b)
                        for (unsigned t = 0; t < face.blocks[b].count; ++t) {
                            RtTriangle* tri = &face.blocks[b].tris[t];
                            if (SetUpTriangle(tri)) oct.tris.push_back(tri);
                        }
                }
            oct.stats.triCompiled = static_cast<unsigned>(oct.tris.size());
            if (!oct.tris.empty()) {
                if (progress) {
                    unsigned expected = 1;
                    unsigned b = (oct.stats.triCompiled + 15u) / 16u;
                    for (;;) {
                        expected += b;
                        if (b <= 7) break;
                        b /= 8;
                    }
                    oct.expected = expected;
                    oct.done = 1;
                }
                ok = oct.Build();
            }
        }
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (ok) {
        oct.stats.progress = 100;
        ctx->state |= RT_COMPILED;
    } else {
        unsigned accepted = oct.stats.triCompiled;
        oct.Release();
        oct.stats.triCompiled = accepted;
    }
    oct.progress = nullptr;
    oct.user = nullptr;
    ctx->state &= ~RT_COMPILING;
    return ok ? 1 : 0;
}

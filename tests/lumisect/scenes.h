// Small scenes built through the public interface only.
#pragma once

#include "lumisect/lumisect.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace scenes {

struct P3 {
    float x, y, z;
};

inline void SetTri(RtTriangle* t, P3 a, P3 b, P3 c, P3 n)
{
    const P3 v[3] = {a, b, c};
    for (unsigned i = 0; i < 3; ++i) {
        RtVertex* vx = rtVertex(t, i);
        rtPoint(vx, v[i].x, v[i].y, v[i].z);
        rtNormal(vx, n.x, n.y, n.z);
    }
}

// An opaque face with the given diffuse and ambient grey levels.
inline RtFace* OpaqueFace(RtContext* ctx, float diffuse, float ambient)
{
    RtFace* f = rtFaces(ctx, 1);
    rtFaceColor(f, diffuse, diffuse, diffuse, RT_DIFFUSE);
    rtFaceColor(f, ambient, ambient, ambient, RT_AMBIENT);
    rtFaceColor(f, 1, 1, 1, RT_FILTER);
    return f;
}

// Axis-aligned rectangle in the plane z = const, two triangles, given normal.
inline RtTriangle* Rect(RtFace* f, float x0, float y0, float x1, float y1, float z, P3 n)
{
    RtTriangle* t = rtTriangles(f, 2);
    SetTri(rtTriangle(t, 0), {x0, y0, z}, {x1, y0, z}, {x1, y1, z}, n);
    SetTri(rtTriangle(t, 1), {x0, y0, z}, {x1, y1, z}, {x0, y1, z}, n);
    return t;
}

// Closed box of 12 triangles with flat normals.
inline void Box(RtFace* f, P3 lo, P3 hi)
{
    RtTriangle* t = rtTriangles(f, 12);
    P3 c[8];
    for (int i = 0; i < 8; ++i) c[i] = {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (int q = 0; q < 6; ++q) {
        const int* k = quads[q];
        SetTri(rtTriangle(t, 2 * q), c[k[0]], c[k[1]], c[k[2]], {0, 0, 0});
        SetTri(rtTriangle(t, 2 * q + 1), c[k[0]], c[k[2]], c[k[3]], {0, 0, 0});
    }
    rtuCalcNormals(t, 12);
}

// Orthographic camera looking along +z: window (0..w, 0..h) covers world
// x, y in [-scale, scale]; rays start at z = -scale.
inline void OrthoCamera(RtContext* ctx, int w, int h, float scale)
{
    float m[16];
    rtIdentity(m);
    rtScale(m, 1.0f / scale, 1.0f / scale, 1.0f / scale);
    rtLoadModelView(ctx, m);
    rtLoadProjection(ctx, rtIdentity(m));
    rtViewport(ctx, 0, 0, w, h);
}

inline unsigned Red(unsigned p) { return (p >> 16) & 0xFF; }
inline unsigned Green(unsigned p) { return (p >> 8) & 0xFF; }
inline unsigned Blue(unsigned p) { return p & 0xFF; }

inline unsigned Pixel(RtContext* ctx, unsigned x, unsigned y)
{
    RtPixelBuffer* pb = rtPixelBuffer(ctx);
    return pb->pixels[x + y * pb->width];
}

// In-memory byte sink and source for rtSave and rtLoad.
struct Bytes {
    std::vector<unsigned char> data;
    size_t pos = 0;
};

inline int WriteBytes(void* user, const void* p, unsigned n)
{
    Bytes* b = static_cast<Bytes*>(user);
    const unsigned char* c = static_cast<const unsigned char*>(p);
    b->data.insert(b->data.end(), c, c + n);
    return static_cast<int>(n);
}

inline int ReadBytes(void* user, void* p, unsigned n)
{
    Bytes* b = static_cast<Bytes*>(user);
    size_t left = b->data.size() - b->pos;
    size_t k = n < left ? n : left;
    if (k) std::memcpy(p, b->data.data() + b->pos, k);
    b->pos += k;
    return static_cast<int>(k);
}

inline std::vector<unsigned char> Save(RtContext* ctx, unsigned flags)
{
    Bytes b;
    int n = rtSave(ctx, WriteBytes, &b, flags);
    if (n < 0 || static_cast<size_t>(n) != b.data.size()) b.data.clear();
    return b.data;
}

inline int Load(RtContext* ctx, const std::vector<unsigned char>& data, unsigned flags)
{
    Bytes b;
    b.data = data;
    return rtLoad(ctx, ReadBytes, &b, flags);
}

}  // namespace scenes

// The context, its settings and the scene records the caller fills.
#include "lumisect/internal.h"

#include <cstdlib>
#include <cstring>
#include <new>

using namespace lumisect;

namespace lumisect {

// Creates and frees the context, and fills it with textures, faces, triangles, lights and render
// settings. Records go out as raw pointers for the caller to fill through the setters, but the
// context owns them and ReleaseModel frees them together. Adding a record clears RT_COMPILED,
// since the scene has grown, and raises the matching counter in the model statistics. Calls that
// add or clear records give up while Busy holds, and the quality settings stay fixed while
// RT_RENDERING is set. Clamp raises 0 to 1 and caps the rest, so a depth of 40 becomes 16.
unsigned Clamp(unsigned n, unsigned maximum)
{
    if (n == 0) return 1;
    return n > maximum ? maximum : n;
}

// Copes with a null texture and with null bits, so rtTexture can use it to undo a half-finished
// allocation.
void ReleaseTexture(RtTexture* t)
{
    if (!t) return;
    std::free(t->bits);
    delete t;
}

// Frees the triangle blocks but not the face record, which sits inside a group array or, during a
// load, on the stack. Textures are only borrowed by a face and are left alone. Resetting the list
// makes a second call find nothing to free.
void ReleaseFace(RtFace* f)
{
    for (unsigned i = 0; i < f->blockNum; ++i) FreeTriangles(f->blocks[i].tris, f->blocks[i].count);
    std::free(f->blocks);
    f->blocks = nullptr;
    f->blockNum = 0;
}

// Faces point at textures and triangles point back at faces, so the scene goes as a whole. Render
// settings, matrices, viewport and background colour survive. texNum must return to 0 together
// with the emptied texture list, because rtTexture takes the next id from it.
void ReleaseModel(RtContext* c)
{
    c->octree.Release();
    for (auto& g : c->groups) {
        for (unsigned i = 0; i < g.count; ++i) ReleaseFace(&g.faces[i]);
        std::free(g.faces);
    }
    c->groups.clear();
    c->groups.shrink_to_fit();
    for (auto& e : c->textures) {
        for (unsigned i = 0; i < e.count; ++i) ReleaseTexture(e.list[i]);
        std::free(e.list);
    }
    c->textures.clear();
    c->textures.shrink_to_fit();
    std::free(c->lights);
    c->lights = nullptr;
    c->lightCount = 0;
    c->state &= ~RT_COMPILED;
    c->model.faceNum = c->model.triNum = c->model.lightNum = c->model.texNum = 0;
}

// The pixbuf struct stays inside the context, so a pointer from rtPixelBuffer remains usable, but
// a pixel address read from it earlier is dead after this.
void ReleasePixbuf(RtContext* c)
{
    c->state &= ~(RT_CANCELLED | RT_COMPLETE);
    rtIdentity(c->renderer.inverse);
    std::free(c->renderer.pixbuf.pixels);
    c->renderer.pixbuf = {0, 0, nullptr};
    c->renderer.stats = {0, 0, 0};
    ReleaseSampleSets(c);
}

}  // namespace lumisect

extern "C" {

RtContext* rtCreateContext(void)
{
    RtContext* c = new (std::nothrow) RtContext;
    if (!c) return nullptr;
    // LoadModel compares all 12 bytes with those in the stream, so changing a version constant
    // makes models saved under the old value fail to load.
    const unsigned char header[12] = {'r', 't', 'm', 0, kVersionMajor, 0, kVersionMinor, 0, 4, 4, 4, 4};
    std::memcpy(c->header, header, sizeof header);
    rtIdentity(c->modelView);
    rtIdentity(c->projection);
    rtIdentity(c->renderer.inverse);
    return c;
}

void rtDeleteContext(RtContext* ctx)
{
    if (!ctx) return;
    ReleaseModel(ctx);
    ReleasePixbuf(ctx);
    delete ctx;
}

void rtClear(RtContext* ctx, unsigned flags)
{
    if (Busy(ctx)) return;
    if (flags & RT_MODEL) ReleaseModel(ctx);
    if (flags & RT_PIXBUF) ReleasePixbuf(ctx);
}

unsigned rtState(RtContext* ctx) { return ctx->state; }

void rtBackColor(RtContext* ctx, float r, float g, float b)
{
    ctx->back[0] = r;
    ctx->back[1] = g;
    ctx->back[2] = b;
}

// A call during rendering is dropped without a report. The same holds for the three anti-aliasing
// and pass settings below, which differ in their upper limit: 16, 4 or 2.
void rtDepth(RtContext* ctx, unsigned n)
{
    if (!(ctx->state & RT_RENDERING)) ctx->model.depth = Clamp(n, 16);
}

void rtNumPasses(RtContext* ctx, unsigned n)
{
    if (!(ctx->state & RT_RENDERING)) ctx->model.numPasses = Clamp(n, 16);
}

void rtAntiAliasLevel(RtContext* ctx, unsigned n)
{
    if (!(ctx->state & RT_RENDERING)) ctx->model.antiAliasLevel = Clamp(n, 16);
}

void rtShadowAntiAliasLevel(RtContext* ctx, unsigned n)
{
    if (!(ctx->state & RT_RENDERING)) ctx->model.shadowAntiAliasLevel = Clamp(n, 4);
}

void rtTexAntiAliasLevel(RtContext* ctx, unsigned n)
{
    if (!(ctx->state & RT_RENDERING)) ctx->model.texAntiAliasLevel = Clamp(n, 2);
}

void rtViewport(RtContext* ctx, int x, int y, int width, int height)
{
    if (ctx->state & RT_RENDERING) return;
    // Absolute values computed in unsigned arithmetic so INT_MIN cannot overflow;
    // the stored int keeps the bit pattern.
    auto absolute = [](int v) -> int {
        // Subtracting from 0u gives the magnitude without signed overflow: -5 becomes 5. INT_MIN
        // gives 2147483648, which does not fit in an int, so the next line caps it at 2147483647.
        unsigned u = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
        return u > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(u);
    };
    ctx->viewport[0] = x;
    ctx->viewport[1] = y;
    ctx->viewport[2] = absolute(width);
    ctx->viewport[3] = absolute(height);
}

RtPixelBuffer* rtPixelBuffer(RtContext* ctx) { return &ctx->renderer.pixbuf; }
RtRenderStats* rtRenderStats(RtContext* ctx) { return &ctx->renderer.stats; }
RtModelStats* rtModelStats(RtContext* ctx) { return &ctx->model; }
RtCompilerStats* rtCompilerStats(RtContext* ctx) { return &ctx->octree.stats; }

// Lights ---------------------------------------------------------------

RtLight* rtLight(RtContext* ctx)
{
    if (Busy(ctx)) return nullptr;
    // The array may move when it grows, so a light pointer from an earlier call must not be used
    // after this one. If growing fails, the old array is still in place and the context is
    // unchanged.
    void* grown = std::realloc(ctx->lights, sizeof(RtLight) * (ctx->lightCount + 1));
    if (!grown) return nullptr;
    ctx->lights = static_cast<RtLight*>(grown);
    RtLight* l = &ctx->lights[ctx->lightCount++];
    std::memset(l, 0, sizeof *l);
    l->density = 1.0f;
    ctx->model.lightNum++;
    ctx->state &= ~RT_COMPILED;
    return l;
}

void rtLightType(RtLight* light, unsigned flags) { light->flags = flags; }

void rtLightPos(RtLight* light, float x, float y, float z)
{
    light->pos[0] = x;
    light->pos[1] = y;
    light->pos[2] = z;
}

void rtLightDir(RtLight* light, float x, float y, float z)
{
    // The direction is stored reversed, so a light shining along (0, -1, 0) is kept with y = 1.
    // Code reading dir gets the vector pointing back towards the light.
    light->dir[0] = -x;
    light->dir[1] = -y;
    light->dir[2] = -z;
}

void rtLightColor(RtLight* light, float r, float g, float b, unsigned mask)
{
    // Bit i of the mask selects slot i: a mask of 5 sets ambient and specular and leaves diffuse
    // as it was.
    float* slots[3] = {light->ambient, light->diffuse, light->specular};
    for (int i = 0; i < 3; ++i) {
        if (!(mask & (1u << i))) continue;
        slots[i][0] = r;
        slots[i][1] = g;
        slots[i][2] = b;
    }
}

void rtLightAtten(RtLight* light, float range, float constant, float linear, float quadratic)
{
    light->range = range;
    light->constant = constant;
    light->linear = linear;
    light->quadratic = quadratic;
}

void rtLightCone(RtLight* light, float inner, float outer)
{
    // The arguments are full cone angles in radians, and the cosine of half of each is kept. An
    // outer angle of pi/2 is stored as cos(pi/4), about 0.707.
    light->cosInner = std::cos(inner / 2.0f);
    light->cosOuter = std::cos(outer / 2.0f);
}

void rtLightSize(RtLight* light, float size) { light->size = size; }
void rtLightDensity(RtLight* light, float density) { light->density = density; }

// Faces and triangles ----------------------------------------------------

RtFace* rtFaces(RtContext* ctx, unsigned n)
{
    if (Busy(ctx)) return nullptr;
    // One spare record keeps the array valid (non-NULL) for n = 0.
    RtFace* faces = static_cast<RtFace*>(std::calloc(static_cast<size_t>(n) + 1, sizeof(RtFace)));
    if (!faces) return nullptr;
    // rtTriangles finds the context through this back pointer. The spare record past the end does
    // not get one, so it must not be used as a face.
    for (unsigned i = 0; i < n; ++i) faces[i].context = ctx;
    try {
        ctx->groups.push_back({faces, n});
    } catch (const std::bad_alloc&) {
        std::free(faces);
        return nullptr;
    }
    ctx->model.faceNum += n;
    ctx->state &= ~RT_COMPILED;
    return faces;
}

RtFace* rtFace(RtFace* faces, unsigned i) { return &faces[i]; }

void rtFaceColor(RtFace* face, float r, float g, float b, unsigned mask)
{
    float* slots[5] = {face->ambient, face->diffuse, face->specular, face->filter, face->reflectivity};
    for (int i = 0; i < 5; ++i) {
        if (!(mask & (1u << i))) continue;
        slots[i][0] = r;
        slots[i][1] = g;
        slots[i][2] = b;
    }
    // Only the red argument counts here, mapped linearly: 0 gives 10, 0.5 gives 5005 and 1 gives
    // 10000.
    if (mask & RT_SHININESS) face->shininess = 9990.0f * r + 10.0f;
}

// Bits 0 to 5 pick the slots, and a null texture empties them. The texture must come from the same
// context, because SaveModel stores just its id.
void rtFaceTexture(RtFace* face, RtTexture* tex, unsigned mask)
{
    for (int i = 0; i < 6; ++i)
        if (mask & (1u << i)) face->tex[i] = tex;
}

RtTriangle* rtTriangles(RtFace* face, unsigned n)
{
    RtContext* ctx = face->context;
    if (Busy(ctx)) return nullptr;
    RtTriangle* tris = AllocateTriangles(n);
    if (!tris) return nullptr;
    // Growing moves the list of blocks but not the triangle arrays it points at, so triangles
    // handed out earlier stay where they are. Counters change only after both allocations have
    // succeeded.
    void* grown = std::realloc(face->blocks, sizeof(RtTriBlock) * (face->blockNum + 1));
    if (!grown) {
        FreeTriangles(tris, n);
        return nullptr;
    }
    face->blocks = static_cast<RtTriBlock*>(grown);
    for (unsigned i = 0; i < n; ++i) tris[i].face = face;
    face->blocks[face->blockNum++] = {tris, n};
    ctx->model.triNum += n;
    ctx->state &= ~RT_COMPILED;
    return tris;
}

RtTriangle* rtTriangle(RtTriangle* tris, unsigned i) { return &tris[i]; }
RtVertex* rtVertex(RtTriangle* tri, unsigned i) { return &tri->v[i]; }

void rtPoint(RtVertex* v, float x, float y, float z)
{
    v->x = x;
    v->y = y;
    v->z = z;
}

void rtNormal(RtVertex* v, float x, float y, float z)
{
    v->nx = x;
    v->ny = y;
    v->nz = z;
}

void rtTexCoord(RtVertex* v, float s, float t)
{
    v->s = s;
    v->t = t;
}

void rtuCalcNormals(RtTriangle* tris, unsigned n)
{
    for (unsigned i = 0; i < n; ++i) {
        RtTriangle& t = tris[i];
        Vec3 v0{t.v[0].x, t.v[0].y, t.v[0].z};
        Vec3 v1{t.v[1].x, t.v[1].y, t.v[1].z};
        Vec3 v2{t.v[2].x, t.v[2].y, t.v[2].z};
        // Takes the two edges that leave v1, so the vertex order decides which side the normal
        // faces: (1,0,0), (0,0,0), (0,1,0) gives (0,0,1). The three vertices share the result,
        // which replaces normals set through rtNormal.
        Vec3 nrm = Normalized(Cross(v0 - v1, v2 - v1));
        for (auto& v : t.v) {
            v.nx = nrm.x;
            v.ny = nrm.y;
            v.nz = nrm.z;
        }
    }
}

void rtuNormalize(float* x, float* y, float* z)
{
    Vec3 v = Normalized({*x, *y, *z});
    *x = v.x;
    *y = v.y;
    *z = v.z;
}

// Textures -----------------------------------------------------------------

RtTexture* rtTexture(RtContext* ctx, unsigned width, unsigned height)
{
    if (Busy(ctx) || width == 0 || height == 0) return nullptr;
    size_t count = static_cast<size_t>(width) * height;
    if (count > SIZE_MAX / sizeof(unsigned)) return nullptr;
    // The id is the texture's position in the context's list, since texNum and the list grow in
    // step. Saved faces rely on this to name their textures.
    RtTexture* t = new (std::nothrow) RtTexture{width, height, nullptr, ctx->model.texNum};
    if (!t) return nullptr;
    t->bits = static_cast<unsigned*>(std::malloc(count * sizeof(unsigned)));
    RtTexture** list = static_cast<RtTexture**>(std::malloc(sizeof(RtTexture*)));
    if (!t->bits || !list) {
        std::free(list);
        ReleaseTexture(t);
        return nullptr;
    }
    // Each call makes its own entry holding one texture. Until push_back succeeds nothing else
    // knows about the two allocations, so the failure path has to free both.
    list[0] = t;
    try {
        ctx->textures.push_back({list, 1});
    } catch (const std::bad_alloc&) {
        std::free(list);
        ReleaseTexture(t);
        return nullptr;
    }
    ctx->model.texNum++;
    ctx->state &= ~RT_COMPILED;
    return t;
}

unsigned* rtTexBits(RtTexture* tex) { return tex->bits; }

}  // extern "C"

/* lumisect: a small ray tracer with a plain C interface.
 *
 * A caller creates a context, fills it with lights, faces made of triangle
 * blocks and textures, sets the camera, compiles the scene into an octree and
 * renders it into a pixel buffer (or draws it as a wireframe). Models and
 * pixel buffers travel as byte streams through caller callbacks; the library
 * itself opens no files, starts no threads and keeps no global state.
 *
 * Records handed out by the library are owned by the context: the caller
 * writes through the pointers but never frees them. Matrices are 16 floats
 * in column order; pixels are 0x00RRGGBB.
 */
#ifndef LUMISECT_LUMISECT_H
#define LUMISECT_LUMISECT_H

#if defined(_WIN32)
#  if defined(LUMISECT_BUILDING)
#    define LUMISECT_API __declspec(dllexport)
#  else
#    define LUMISECT_API __declspec(dllimport)
#  endif
#elif defined(__GNUC__)
#  define LUMISECT_API __attribute__((visibility("default")))
#else
#  define LUMISECT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* State bits returned by rtState. */
#define RT_COMPILING 1u
#define RT_COMPILED  2u
#define RT_RENDERING 4u
#define RT_CANCELLED 8u
#define RT_COMPLETE  16u

/* Section flags of rtClear, rtSave and rtLoad. */
#define RT_MODEL  0x10000000u
#define RT_PIXBUF 0x20000000u

/* Light flags. */
#define RT_POINT       0x100u
#define RT_SPOT        0x200u
#define RT_DIRECTIONAL 0x400u
#define RT_NO_SHADOW   0x800u
#define RT_ATTENUATION 0x1000u

/* Slot masks of rtFaceColor and rtFaceTexture. */
#define RT_AMBIENT      0x01u
#define RT_DIFFUSE      0x02u
#define RT_SPECULAR     0x04u
#define RT_FILTER       0x08u
#define RT_REFLECTIVITY 0x10u
#define RT_BUMP         0x20u /* texture only */
#define RT_SHININESS    0x40u /* colour only */

/* Distance tolerance of the library. */
#define RT_EPSILON 0.000345266977f

typedef struct RtContext RtContext;
typedef struct RtFace RtFace;
typedef struct RtTexture RtTexture;

typedef struct RtVertex {
    float x, y, z;
    float nx, ny, nz;
    float s, t;
} RtVertex;

typedef struct RtTriangle {
    RtVertex v[3];
    /* Filled in by rtCompile. */
    float normal[3];
    float edge1[3];
    float edge2[3];
    float dist;
    unsigned axis;
    float inv[4];
    RtFace* face;
} RtTriangle;

typedef struct RtTriBlock {
    RtTriangle* tris;
    unsigned count;
} RtTriBlock;

struct RtFace {
    RtTriBlock* blocks;
    unsigned blockNum;
    float ambient[3];
    float diffuse[3];
    float specular[3];
    float filter[3];
    float reflectivity[3];
    float shininess;
    /* ambient, diffuse, specular, filter, reflectivity, bump */
    RtTexture* tex[6];
    RtContext* context;
};

typedef struct RtLight {
    unsigned flags;
    float pos[3];
    float dir[3]; /* towards the light */
    float cosInner;
    float cosOuter;
    float ambient[3];
    float diffuse[3];
    float specular[3];
    float range;
    float constant;
    float linear;
    float quadratic;
    float size;
    float density;
} RtLight;

struct RtTexture {
    unsigned width;
    unsigned height;
    unsigned* bits;
    unsigned id;
};

typedef struct RtPixelBuffer {
    unsigned width;
    unsigned height;
    unsigned* pixels;
} RtPixelBuffer;

typedef struct RtModelStats {
    unsigned faceNum;
    unsigned triNum;
    unsigned lightNum;
    unsigned texNum;
    unsigned depth;
    unsigned numPasses;
    unsigned antiAliasLevel;
    unsigned shadowAntiAliasLevel;
    unsigned texAntiAliasLevel;
} RtModelStats;

typedef struct RtRenderStats {
    unsigned pixNum;
    unsigned pixTraced;
    unsigned lumisectd;
} RtRenderStats;

typedef struct RtCompilerStats {
    unsigned triCompiled;
    unsigned progress;
} RtCompilerStats;

typedef int (*RtProgressFunc)(void* user);
typedef void (*RtLineFunc)(void* user, int x1, int y1, int x2, int y2, unsigned color);
typedef int (*RtWriteFunc)(void* user, const void* data, unsigned size);
typedef int (*RtReadFunc)(void* user, void* data, unsigned size);

/* The vector path chosen for this processor at run time: "AVX-512", "AVX2",
   "AVX" or "SSE2" (LUMISECT_VECTOR in the environment can cap it). */
LUMISECT_API const char* rtVectorPath(void);

/* Context */
LUMISECT_API RtContext* rtCreateContext(void);
LUMISECT_API void rtDeleteContext(RtContext* ctx);
LUMISECT_API void rtClear(RtContext* ctx, unsigned flags);
LUMISECT_API unsigned rtState(RtContext* ctx);

/* Settings */
LUMISECT_API void rtBackColor(RtContext* ctx, float r, float g, float b);
LUMISECT_API void rtDepth(RtContext* ctx, unsigned n);
LUMISECT_API void rtNumPasses(RtContext* ctx, unsigned n);
LUMISECT_API void rtAntiAliasLevel(RtContext* ctx, unsigned n);
LUMISECT_API void rtShadowAntiAliasLevel(RtContext* ctx, unsigned n);
LUMISECT_API void rtTexAntiAliasLevel(RtContext* ctx, unsigned n);
LUMISECT_API void rtViewport(RtContext* ctx, int x, int y, int width, int height);

/* Statistics */
LUMISECT_API RtPixelBuffer* rtPixelBuffer(RtContext* ctx);
LUMISECT_API RtRenderStats* rtRenderStats(RtContext* ctx);
LUMISECT_API RtModelStats* rtModelStats(RtContext* ctx);
LUMISECT_API RtCompilerStats* rtCompilerStats(RtContext* ctx);

/* Lights */
LUMISECT_API RtLight* rtLight(RtContext* ctx);
LUMISECT_API void rtLightType(RtLight* light, unsigned flags);
LUMISECT_API void rtLightPos(RtLight* light, float x, float y, float z);
LUMISECT_API void rtLightDir(RtLight* light, float x, float y, float z);
LUMISECT_API void rtLightColor(RtLight* light, float r, float g, float b, unsigned mask);
LUMISECT_API void rtLightAtten(RtLight* light, float range, float constant, float linear, float quadratic);
LUMISECT_API void rtLightCone(RtLight* light, float inner, float outer);
LUMISECT_API void rtLightSize(RtLight* light, float size);
LUMISECT_API void rtLightDensity(RtLight* light, float density);

/* Faces and triangles */
LUMISECT_API RtFace* rtFaces(RtContext* ctx, unsigned n);
LUMISECT_API RtFace* rtFace(RtFace* faces, unsigned i);
LUMISECT_API void rtFaceColor(RtFace* face, float r, float g, float b, unsigned mask);
LUMISECT_API void rtFaceTexture(RtFace* face, RtTexture* tex, unsigned mask);
LUMISECT_API RtTriangle* rtTriangles(RtFace* face, unsigned n);
LUMISECT_API RtTriangle* rtTriangle(RtTriangle* tris, unsigned i);
LUMISECT_API RtVertex* rtVertex(RtTriangle* tri, unsigned i);
LUMISECT_API void rtPoint(RtVertex* v, float x, float y, float z);
LUMISECT_API void rtNormal(RtVertex* v, float x, float y, float z);
LUMISECT_API void rtTexCoord(RtVertex* v, float s, float t);
LUMISECT_API void rtuCalcNormals(RtTriangle* tris, unsigned n);
LUMISECT_API void rtuNormalize(float* x, float* y, float* z);

/* Textures */
LUMISECT_API RtTexture* rtTexture(RtContext* ctx, unsigned width, unsigned height);
LUMISECT_API unsigned* rtTexBits(RtTexture* tex);

/* Matrices */
LUMISECT_API void rtLoadModelView(RtContext* ctx, const float m[16]);
LUMISECT_API void rtLoadProjection(RtContext* ctx, const float m[16]);
LUMISECT_API float* rtModelView(RtContext* ctx);
LUMISECT_API float* rtProjection(RtContext* ctx);
LUMISECT_API float* rtIdentity(float m[16]);
LUMISECT_API float* rtScale(float m[16], float x, float y, float z);
LUMISECT_API float* rtTranslate(float m[16], float x, float y, float z);
LUMISECT_API void rtRotate(float m[16], float angle, float x, float y, float z);
LUMISECT_API void rtFrustum(float m[16], float left, float right, float bottom, float top, float znear, float zfar);
LUMISECT_API void rtuPerspective(float m[16], float fovy, float aspect, float znear, float zfar);

/* Work */
LUMISECT_API int rtCompile(RtContext* ctx, RtProgressFunc progress, void* user);
LUMISECT_API int rtRender(RtContext* ctx, RtProgressFunc progress, void* user);
LUMISECT_API void rtRenderWire(RtContext* ctx, RtLineFunc line, void* user);

/* Files */
LUMISECT_API int rtSave(RtContext* ctx, RtWriteFunc write, void* user, unsigned flags);
LUMISECT_API int rtLoad(RtContext* ctx, RtReadFunc read, void* user, unsigned flags);

#ifdef __cplusplus
}
#endif

#endif /* LUMISECT_LUMISECT_H */

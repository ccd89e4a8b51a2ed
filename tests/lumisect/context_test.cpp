// Context, settings, scene records and matrices, seen through the C interface.
#include "lumisect/scenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace scenes;

// Defined in a file compiled as C, so the declaration needs C linkage; with C++ linkage the linker
// would look for a mangled name.
extern "C" unsigned LumisectRenderFromC(void);

namespace {

// Owns one context for the length of a test and frees it even when an ASSERT returns early. The
// conversion lets it stand wherever the C functions take an RtContext*. A copy would delete the
// same context twice.
struct Ctx {
    RtContext* c = rtCreateContext();
    ~Ctx() { rtDeleteContext(c); }
    operator RtContext*() const { return c; }
};

TEST(LumisectContext, NewContextDefaults)
{
    Ctx c;
    ASSERT_NE(c.c, nullptr);
    EXPECT_EQ(rtState(c), 0u);
    const RtModelStats* m = rtModelStats(c);
    const unsigned expected[9] = {0, 0, 0, 0, 4, 1, 1, 2, 1};
    // Comparing raw memory ties down the order of the nine leading unsigned fields as well as
    // their values.
    EXPECT_EQ(0, std::memcmp(m, expected, sizeof expected));
    EXPECT_EQ(rtPixelBuffer(c)->width, 0u);
    EXPECT_EQ(rtPixelBuffer(c)->pixels, nullptr);
    const float* mv = rtModelView(c);
    // Indices 0, 5, 10 and 15 are the diagonal, so this checks for the identity.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(mv[i], (i % 5 == 0) ? 1.0f : 0.0f);
    // Deleting null must simply return; the check is that the test survives the call.
    rtDeleteContext(nullptr);
}

TEST(LumisectContext, UsableFromC)
{
    // Ambient (1, 0.5, 0.25) under a white ambient light.
    EXPECT_EQ(LumisectRenderFromC(), 0xFF7F3Fu);
}

TEST(LumisectContext, SettingsAreClampedToTheirRanges)
{
    // Each row pairs a setter with the statistics field it must change. The -1 row arrives as the
    // largest unsigned value, so it must end at the upper limit, not the lower.
    struct Case {
        void (*set)(RtContext*, unsigned);
        unsigned RtModelStats::*field;
        unsigned in, out;
    } cases[] = {
        {rtDepth, &RtModelStats::depth, 0, 1},
        {rtDepth, &RtModelStats::depth, 17, 16},
        {rtDepth, &RtModelStats::depth, static_cast<unsigned>(-1), 16},
        {rtDepth, &RtModelStats::depth, 7, 7},
        {rtNumPasses, &RtModelStats::numPasses, 40, 16},
        {rtAntiAliasLevel, &RtModelStats::antiAliasLevel, 0, 1},
        {rtShadowAntiAliasLevel, &RtModelStats::shadowAntiAliasLevel, 5, 4},
        {rtTexAntiAliasLevel, &RtModelStats::texAntiAliasLevel, 3, 2},
    };
    Ctx c;
    for (const Case& k : cases) {
        k.set(c, k.in);
        EXPECT_EQ(rtModelStats(c)->*k.field, k.out) << "input " << k.in;
    }
}

TEST(LumisectContext, ViewportStoresAbsoluteSizes)
{
    Ctx c;
    rtViewport(c, 10, 20, -640, -480);
    // The viewport is only observable in the saved model: 4 ints after the matrices.
    std::vector<unsigned char> model = Save(c, RT_MODEL);
    ASSERT_GT(model.size(), 60u);
    // Counted from the end: 36 + 4 bytes follow the 16 of the viewport, so it starts 56 bytes
    // before the end. The size check above keeps this unsigned subtraction from wrapping.
    const size_t vp = model.size() - 4 * 9 - 4 - 16;
    int v[4];
    std::memcpy(v, &model[vp], 16);
    EXPECT_EQ(v[0], 10);
    EXPECT_EQ(v[1], 20);
    EXPECT_EQ(v[2], 640);
    EXPECT_EQ(v[3], 480);
}

TEST(LumisectContext, ClearModelKeepsSettingsAndRestartsIds)
{
    Ctx c;
    rtDepth(c, 9);
    rtNumPasses(c, 3);
    rtBackColor(c, 0.5f, 0.25f, 0.125f);
    rtViewport(c, 1, 2, 3, 4);
    EXPECT_EQ(rtTexture(c, 2, 2)->id, 0u);
    EXPECT_EQ(rtTexture(c, 2, 2)->id, 1u);
    RtFace* f = rtFaces(c, 3);
    rtTriangles(f, 5);
    rtLight(c);
    std::vector<unsigned char> before = Save(c, RT_MODEL);
    rtClear(c, RT_MODEL);
    const RtModelStats* m = rtModelStats(c);
    EXPECT_EQ(m->faceNum + m->triNum + m->lightNum + m->texNum, 0u);
    EXPECT_EQ(m->depth, 9u);
    EXPECT_EQ(m->numPasses, 3u);
    EXPECT_EQ(rtTexture(c, 1, 1)->id, 0u);
    // Background, matrices and viewport survive: the tail of the saved model
    // (background .. viewport) is unchanged.
    std::vector<unsigned char> after = Save(c, RT_MODEL);
    const size_t tail = 12 + 64 + 64 + 16;
    const size_t skip = 4 + 36;
    ASSERT_GT(before.size(), tail + skip);
    // Both ranges are measured from the end, so the two saves need not have the same length. The
    // last 40 bytes are left out of the comparison.
    EXPECT_TRUE(std::equal(before.end() - skip - tail, before.end() - skip, after.end() - skip - tail));
}

TEST(LumisectScene, RecordSettersWriteTheRecords)
{
    Ctx c;
    RtLight* l = rtLight(c);
    EXPECT_EQ(l->density, 1.0f);
    EXPECT_EQ(l->flags, 0u);
    rtLightDir(l, 0, 0, -1);
    // The direction is stored negated: -1 goes in and 1 is read back.
    EXPECT_EQ(l->dir[2], 1.0f);
    rtLightCone(l, 1.0f, 2.0f);
    // The cone takes full angles and keeps the cosines of their halves, so 1.0 becomes cos(0.5).
    EXPECT_FLOAT_EQ(l->cosInner, std::cos(0.5f));
    EXPECT_FLOAT_EQ(l->cosOuter, std::cos(1.0f));
    // The last argument is a mask: one call fills the ambient and specular colours and leaves
    // diffuse at zero.
    rtLightColor(l, 0.1f, 0.2f, 0.3f, RT_AMBIENT | 4);
    EXPECT_EQ(l->ambient[1], 0.2f);
    EXPECT_EQ(l->specular[2], 0.3f);
    EXPECT_EQ(l->diffuse[0], 0.0f);

    RtFace* f = rtFaces(c, 2);
    // Every face points back to its context, which is how rtTriangles can work from a face alone.
    EXPECT_EQ(rtFace(f, 1)->context, c.c);
    rtFaceColor(f, 0.5f, 0, 0, RT_SHININESS);
    EXPECT_EQ(f->shininess, 5005.0f);
    rtFaceColor(f, 0.25f, 0.5f, 0.75f, RT_AMBIENT | RT_DIFFUSE);
    EXPECT_EQ(f->ambient[2], 0.75f);
    EXPECT_EQ(f->diffuse[1], 0.5f);
    EXPECT_EQ(f->filter[0], 0.0f);
    RtTexture* t = rtTexture(c, 4, 4);
    rtFaceTexture(f, t, RT_BUMP | RT_FILTER);
    EXPECT_EQ(f->tex[5], t);
    EXPECT_EQ(f->tex[3], t);
    // Null detaches the texture from the slot named by the mask.
    rtFaceTexture(f, nullptr, RT_FILTER);
    EXPECT_EQ(f->tex[3], nullptr);

    RtTriangle* tris = rtTriangles(f, 1);
    EXPECT_EQ(tris->face, f);
    SetTri(tris, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {9, 9, 9});
    rtuCalcNormals(tris, 1);
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(rtVertex(tris, i)->nx, 0.0f);
        // The edges (1, 0, 0) and (0, 1, 0) have the cross product (0, 0, 1), so the computed
        // normal points against the right-hand rule for this winding.
        EXPECT_EQ(rtVertex(tris, i)->nz, -1.0f);
    }
    float x = 3, y = 0, z = 4;
    rtuNormalize(&x, &y, &z);
    EXPECT_FLOAT_EQ(x, 0.6f);
    EXPECT_FLOAT_EQ(z, 0.8f);
    x = y = z = 0;
    rtuNormalize(&x, &y, &z);
    // A zero vector must stay zero; a division by its length would give NaN and fail here.
    EXPECT_EQ(x + y + z, 0.0f);

    const RtModelStats* m = rtModelStats(c);
    EXPECT_EQ(m->faceNum, 2u);
    EXPECT_EQ(m->triNum, 1u);
    EXPECT_EQ(m->lightNum, 1u);
    EXPECT_EQ(m->texNum, 1u);
}

TEST(LumisectScene, EmptyAndZeroSizedRecords)
{
    Ctx c;
    EXPECT_EQ(rtTexture(c, 0, 16), nullptr);
    EXPECT_EQ(rtTexture(c, 16, 0), nullptr);
    EXPECT_EQ(rtModelStats(c)->texNum, 0u);
    RtFace* none = rtFaces(c, 0);
    // Unlike an empty texture, a request for no faces gives a non-null pointer, so the pointer
    // alone does not prove that a face exists.
    EXPECT_NE(none, nullptr);
    EXPECT_EQ(rtModelStats(c)->faceNum, 0u);
    EXPECT_NE(rtTexBits(rtTexture(c, 1, 1)), nullptr);
}

TEST(LumisectScene, SceneEditsDropTheCompiledState)
{
    Ctx c;
    RtFace* f = OpaqueFace(c, 1, 0);
    Rect(f, 0, 0, 1, 1, 0, {0, 0, -1});
    // Each compile has to succeed before the next edit, or a state of 0 afterwards would prove
    // nothing.
    ASSERT_EQ(rtCompile(c, nullptr, nullptr), 1);
    EXPECT_EQ(rtState(c), RT_COMPILED);
    rtFaceColor(f, 1, 0, 0, RT_DIFFUSE);  // record setters keep it
    EXPECT_EQ(rtState(c), RT_COMPILED);
    rtTriangles(f, 1);
    EXPECT_EQ(rtState(c), 0u);
    ASSERT_EQ(rtCompile(c, nullptr, nullptr), 1);
    rtLight(c);
    EXPECT_EQ(rtState(c), 0u);
    ASSERT_EQ(rtCompile(c, nullptr, nullptr), 1);
    rtClear(c, RT_MODEL);
    EXPECT_EQ(rtState(c), 0u);
}

// Matrices ------------------------------------------------------------------

void ExpectMatrixNear(const float* a, const float* b, float tol = 1e-6f)
{
    // A tolerance of 0 demands exact equality, which the tests for untouched matrices use.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], tol) << "element " << i;
}

TEST(LumisectMatrix, RotationConventions)
{
    float a[16], b[16];
    rtIdentity(a);
    rtIdentity(b);
    // The axis is normalised, and reversing it equals negating the angle.
    rtRotate(a, 0.7f, -2, 0, 0);
    rtRotate(b, -0.7f, 1, 0, 0);
    ExpectMatrixNear(a, b);
    // About z by 90 degrees maps x to y: column 0 becomes (0, 1, 0).
    rtIdentity(a);
    rtRotate(a, static_cast<float>(M_PI / 2), 0, 0, 1);
    EXPECT_NEAR(a[0], 0, 1e-6);
    EXPECT_NEAR(a[1], 1, 1e-6);
    EXPECT_NEAR(a[4], -1, 1e-6);
    // A general axis agrees with the axis-aligned case.
    rtIdentity(b);
    rtRotate(b, static_cast<float>(M_PI / 2), 0, 0, 1);
    rtIdentity(a);
    rtRotate(a, static_cast<float>(M_PI / 3), 1, 1, 1);
    float c[16];
    rtIdentity(c);
    // This axis is only nearly of unit length, about 0.9994, hence the wider tolerance below.
    rtRotate(c, static_cast<float>(M_PI / 3), 0.577f, 0.577f, 0.577f);
    ExpectMatrixNear(a, c, 1e-3f);
    // Degenerate axes leave the matrix alone.
    rtIdentity(a);
    // Starting from a translation shows that the matrix is kept, not reset to the identity.
    rtTranslate(a, 1, 2, 3);
    std::memcpy(b, a, sizeof a);
    rtRotate(a, 1.0f, 0, 0, 0);
    ExpectMatrixNear(a, b, 0);
    // An axis about 0.00005 long counts as zero too.
    rtRotate(a, 1.0f, 0.00003f, 0.00003f, 0.00003f);
    ExpectMatrixNear(a, b, 0);
}

TEST(LumisectMatrix, TranslateScaleFrustumPerspective)
{
    float m[16];
    rtIdentity(m);
    EXPECT_EQ(rtTranslate(m, 1, 2, 3), m);
    EXPECT_EQ(m[12], 1.0f);
    EXPECT_EQ(m[13], 2.0f);
    EXPECT_EQ(m[14], 3.0f);
    rtScale(m, 2, 2, 2);
    // Scaling leaves the translation at 1, so the scale is multiplied on the right and acts on
    // points first.
    EXPECT_EQ(m[12], 1.0f);
    EXPECT_EQ(m[0], 2.0f);
    EXPECT_EQ(m[15], 1.0f);

    float p[16], before[16];
    rtIdentity(p);
    std::memcpy(before, p, sizeof p);
    // Equal near and far planes, and then a zero aspect, would divide by zero. Both calls must
    // leave the matrix alone, and the comparison further down relies on it still being the
    // identity.
    rtuPerspective(p, 1.0f, 1.5f, 10, 10);
    ExpectMatrixNear(p, before, 0);
    rtuPerspective(p, 1.0f, 0.0f, 1, 10);
    ExpectMatrixNear(p, before, 0);

    // A symmetric frustum equals the perspective of the same angle.
    float f[16];
    rtIdentity(f);
    const float n = 1, far = 100, fovy = 0.8f, aspect = 1.25f;
    // The angle is in radians and spans the full height, so half of it gives the top edge:
    // tan(0.4) is about 0.423, and right is about 0.528.
    const float top = n * std::tan(fovy / 2), right = top * aspect;
    rtFrustum(f, -right, right, -top, top, n, far);
    rtuPerspective(p, fovy, aspect, n, far);
    ExpectMatrixNear(f, p, 1e-5f);
    EXPECT_EQ(f[11], -1.0f);
    EXPECT_EQ(f[15], 0.0f);
}

}  // namespace

// Compiling, tracing and rendering, checked against answers worked out by
// hand from the scene geometry.
#include "lumisect/scenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <vector>

using namespace scenes;

namespace {

struct Ctx {
    RtContext* c = rtCreateContext();
    ~Ctx() { rtDeleteContext(c); }
    operator RtContext*() const { return c; }
};

RtLight* PointLight(RtContext* c, P3 p, float diffuse, float ambient = 0)
{
    RtLight* l = rtLight(c);
    rtLightType(l, RT_POINT);
    rtLightPos(l, p.x, p.y, p.z);
    rtLightColor(l, diffuse, diffuse, diffuse, RT_DIFFUSE);
    rtLightColor(l, ambient, ambient, ambient, RT_AMBIENT);
    return l;
}

// Calls a std::function from a C callback.
struct Callback {
    std::function<int()> fn;
    static int Call(void* user) { return static_cast<Callback*>(user)->fn(); }
};

// A lit plane at z = 0 seen from straight in front; a point light at height h
// over its centre gives the Lambert term h / |L - P| at every pixel.
TEST(LumisectRender, LitPlaneShowsTheLambertGradient)
{
    Ctx c;
    const int W = 40;
    const float scale = 100, h = 60;
    Rect(OpaqueFace(c, 1, 0), -150, -150, 150, 150, 0, {0, 0, -1});
    PointLight(c, {0, 0, -h}, 1);
    OrthoCamera(c, W, W, scale);
    ASSERT_EQ(rtCompile(c, nullptr, nullptr), 1);
    ASSERT_EQ(rtRender(c, nullptr, nullptr), 1);
    EXPECT_EQ(rtState(c), RT_COMPILED | RT_COMPLETE);
    for (int py = 0; py < W; ++py)
        for (int px = 0; px < W; ++px) {
            double x = (2.0 * px / W - 1) * scale, y = (2.0 * py / W - 1) * scale;
            double lambert = h / std::sqrt(x * x + y * y + h * h);
            double expected = std::floor(lambert * 255);
            unsigned p = Pixel(c, px, py);
            ASSERT_NEAR(Red(p), expected, 1.0) << px << "," << py;
            ASSERT_EQ(Red(p), Blue(p));
        }
    EXPECT_EQ(rtRenderStats(c)->pixTraced, unsigned(W * W));
    EXPECT_EQ(rtRenderStats(c)->pixNum, unsigned(W * W));
}

// A 40 x 40 x 40 box on the plane, lit by a directional light falling at 45
// degrees along +x: its shadow covers 20 < x < 60, |y| < 20 on the plane.
// Lit surfaces show cos 45 degrees; the shadow keeps 1 - density of it.
TEST(LumisectRender, BoxCastsItsShadowWhereTheGeometrySays)
{
    for (float density : {1.0f, 0.5f, 0.0f}) {
        Ctx c;
        const int W = 50;
        const float scale = 100;
        Rect(OpaqueFace(c, 1, 0), -150, -150, 150, 150, 0, {0, 0, -1});
        Box(OpaqueFace(c, 1, 0), {-20, -20, -40}, {20, 20, 0});
        RtLight* l = rtLight(c);
        rtLightType(l, RT_DIRECTIONAL);
        rtLightDir(l, 0.70710678f, 0, 0.70710678f);
        rtLightColor(l, 1, 1, 1, RT_DIFFUSE);
        rtLightDensity(l, density);
        OrthoCamera(c, W, W, scale);
        ASSERT_EQ(rtCompile(c, nullptr, nullptr), 1);
        ASSERT_EQ(rtRender(c, nullptr, nullptr), 1);
        const double lit = std::floor(0.70710678 * 255);
        const double shadow = std::floor(0.70710678 * (1 - density) * 255);
        int shadowed = 0;
        for (int py = 0; py < W; ++py)
            for (int px = 0; px < W; ++px) {
                double x = (2.0 * px / W - 1) * scale, y = (2.0 * py / W - 1) * scale;
                auto near = [](double v, double b) { return std::fabs(v - b) < 3; };
                if (near(x, -20) || near(x, 20) || near(x, 60) || near(y, -20) || near(y, 20)) continue;
                bool inShadow = x > 20 && x < 60 && std::fabs(y) < 20;
                shadowed += inShadow;
                ASSERT_NEAR(Red(Pixel(c, px, py)), inShadow ? shadow : lit, 1.0)
                    << "density " << density << " at " << x << "," << y;
            }
        EXPECT_GT(shadowed, 20);
    }
}

// The box-and-shadow scene far from the origin, seen through a camera moved
// with it, gives the picture it gives at the origin: no cracks where cells
// meet, no light leaking at their boundaries.
TEST(LumisectRender, SceneFarFromTheOriginRendersAlike)
{
    auto render = [](float off) {
        Ctx c;
        RtFace* floor = OpaqueFace(c, 1, 0);
        Rect(floor, off - 150, off - 150, off + 150, off + 150, 0, {0, 0, -1});
        RtFace* box = OpaqueFace(c, 1, 0);
        Box(box, {off - 20, off - 20, -40}, {off + 20, off + 20, 0});
        Box(box, {off + 40, off - 70, -30}, {off + 70, off - 30, 0});
        PointLight(c, {off - 60, off + 10, -80}, 1);
        OrthoCamera(c, 40, 40, 100);
        rtTranslate(rtModelView(c), -off, -off, 0);
        EXPECT_EQ(rtCompile(c, nullptr, nullptr), 1);
        EXPECT_EQ(rtRender(c, nullptr, nullptr), 1);
        RtPixelBuffer* pb = rtPixelBuffer(c);
        return std::vector<unsigned>(pb->pixels, pb->pixels + pb->width * pb->height);
    };
    std::vector<unsigned> here = render(0), far = render(20000);
    ASSERT_EQ(here.size(), far.size());
    int different = 0;
    for (size_t i = 0; i < here.size(); ++i) different += std::abs(int(Red(here[i])) - int(Red(far[i]))) > 3;
    EXPECT_LE(different, 4) << "of " << here.size();
}

// A white half-plane whose edge lies at window x = 4.1: pixel 4 is the
// fraction of its n x n samples that fall right of the edge.
TEST(LumisectRender, AntiAliasingAveragesNxNSamples)
{
    for (unsigned n = 1; n <= 5; ++n) {
        Ctx c;
        RtFace* f = rtFaces(c, 1);
        rtFaceColor(f, 1, 1, 1, RT_AMBIENT | RT_FILTER);
        const float edge = 4.1f / 4 - 1;  // window x 4.1 in a viewport 8 wide
        Rect(f, edge, -2, 2, 2, 0, {0, 0, -1});
        PointLight(c, {0, 0, -0.5f}, 0, 1);
        rtViewport(c, 0, 0, 8, 1);
        rtAntiAliasLevel(c, n);
        ASSERT_EQ(rtCompile(c, nullptr, nullptr), 1);
        ASSERT_EQ(rtRender(c, nullptr, nullptr), 1);
        int inside = 0;
        for (unsigned j = 0; j < n; ++j) inside += (4 - (0.5 - 0.5 / n) + double(j) / n) > 4.1;
        double expected = std::floor(255.0 * inside / n);
        EXPECT_NEAR(Red(Pixel(c, 4, 0)), expected, 1.0) << "level " << n;
        EXPECT_EQ(Red(Pixel(c, 3, 0)), 0u);
        EXPECT_EQ(Red(Pixel(c, 5, 0)), 255u);
        EXPECT_EQ(rtRenderStats(c)->lumisectd, 8 * n * n);
    }
}

// A plane textured so that the pixel at (x, y) of an 8 x 8 image shows texel
// (x, y), whose red channel encodes 3 (x + 8 y): the image tells which
// pixel's ray each block was computed from.
struct IdScene {
    Ctx c;
    explicit IdScene(int w, int h)
    {
        RtTexture* t = rtTexture(c, 8, 8);
        for (unsigned y = 0; y < 8; ++y)
            for (unsigned x = 0; x < 8; ++x) rtTexBits(t)[x + 8 * y] = ((x + 8 * y) * 3) << 16 | 0x4000;
        RtFace* f = rtFaces(c, 1);
        rtFaceColor(f, 1, 1, 1, RT_FILTER);
        rtFaceTexture(f, t, RT_AMBIENT);
        RtTriangle* tris = Rect(f, -1, -1, 1, 1, 0, {0, 0, -1});
        for (unsigned i = 0; i < 2; ++i)
            for (unsigned k = 0; k < 3; ++k) {
                RtVertex* v = rtVertex(rtTriangle(tris, i), k);
                rtTexCoord(v, (v->x + 1) / 2 + 1.0f / 16, (v->y + 1) / 2 + 1.0f / 16);
            }
        PointLight(c, {0, 0, -0.5f}, 0, 1);
        rtViewport(c, 0, 0, w, h);
    }
    // Texel id seen at a pixel, or -1 for the background.
    int Id(unsigned x, unsigned y)
    {
        unsigned p = Pixel(c, x, y);
        if (Green(p) < 32) return -1;
        return static_cast<int>((Red(p) + 1) / 3);
    }
};

// A 2 x 1 texture, black then white, read at s = 0.5: the nearest texel is
// the white one; bilinear filtering weighs both halves equally.
TEST(LumisectShade, TextureLookupNearestAndBilinear)
{
    for (unsigned level : {1u, 2u}) {
        Ctx c;
        RtTexture* t = rtTexture(c, 2, 1);
        rtTexBits(t)[0] = 0x000000;
        rtTexBits(t)[1] = 0xFFFFFF;
        RtFace* f = rtFaces(c, 1);
        rtFaceColor(f, 1, 1, 1, RT_FILTER);
        rtFaceTexture(f, t, RT_AMBIENT);
        RtTriangle* tris = Rect(f, -2, -2, 2, 2, 0, {0, 0, -1});
        for (unsigned i = 0; i < 2; ++i)
            for (unsigned k = 0; k < 3; ++k) {
                RtVertex* v = rtVertex(rtTriangle(tris, i), k);
                rtTexCoord(v, (v->x + 2) / 2, (v->y + 2) / 2);
            }
        PointLight(c, {0, 0, -0.5f}, 0, 1);
        rtViewport(c, 0, 0, 1, 1);  // the one ray passes (-1, -1): s = t = 0.5
        rtTexAntiAliasLevel(c, level);
        ASSERT_EQ(rtCompile(c, nullptr, nullptr), 1);
        ASSERT_EQ(rtRender(c, nullptr, nullptr), 1);
        EXPECT_NEAR(Red(Pixel(c, 0, 0)), level == 1 ? 255.0 : 127.0, 1.0) << "level " << level;
    }
}

TEST(LumisectRender, ProgressivePassesComputeEveryPixelOnce)
{
    // Stopping at call k leaves k - 1 pixels computed: 4 after the first pass,
    // 4 + 12 after the second, 64 after the third.
    struct Case {
        int stopAt;
        unsigned traced;
        unsigned block;
    } cases[] = {{1, 0, 0}, {5, 4, 4}, {17, 16, 2}, {0, 64, 1}};
    for (const Case& k : cases) {
        IdScene s(8, 8);
        rtNumPasses(s.c, 3);
        ASSERT_EQ(rtCompile(s.c, nullptr, nullptr), 1);
        int calls = 0;
        Callback cb{[&] { return ++calls == k.stopAt ? 0 : 1; }};
        int result = rtRender(s.c, Callback::Call, &cb);
        EXPECT_EQ(rtRenderStats(s.c)->pixTraced, k.traced);
        if (k.stopAt) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(rtState(s.c), RT_COMPILED | RT_CANCELLED);
        } else {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(calls, 64);
        }
        for (unsigned y = 0; y < 8; ++y)
            for (unsigned x = 0; x < 8; ++x) {
                if (k.block == 0) {
                    ASSERT_EQ(s.Id(x, y), -1);
                    continue;
                }
                unsigned bx = x / k.block * k.block, by = y / k.block * k.block;
                ASSERT_EQ(s.Id(x, y), int(bx + 8 * by)) << "stop " << k.stopAt << " at " << x << "," << y;
            }
    }
}

TEST(LumisectRender, ClippedBlocksAtOddSizes)
{
    IdScene s(5, 3);
    rtNumPasses(s.c, 2);
    ASSERT_EQ(rtCompile(s.c, nullptr, nullptr), 1);
    int calls = 0;
    Callback cb{[&] { return ++calls == 7 ? 0 : 1; }};  // the first pass has 3 x 2 pixels
    EXPECT_EQ(rtRender(s.c, Callback::Call, &cb), 0);
    EXPECT_EQ(rtRenderStats(s.c)->pixTraced, 6u);
    for (unsigned y = 0; y < 3; ++y)
        for (unsigned x = 0; x < 5; ++x) EXPECT_EQ(s.Id(x, y), s.Id(x & ~1u, y & ~1u));
    ASSERT_EQ(rtRender(s.c, nullptr, nullptr), 1);
    EXPECT_EQ(rtRenderStats(s.c)->pixTraced, 15u);
    std::vector<int> ids;
    for (unsigned y = 0; y < 3; ++y)
        for (unsigned x = 0; x < 5; ++x) ids.push_back(s.Id(x, y));
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << "every pixel shows its own texel";
}

TEST(LumisectRender, RefusalsAndFailuresLeaveTheBufferAlone)
{
    IdScene s(4, 4);
    EXPECT_EQ(rtRender(s.c, nullptr, nullptr), 0);  // never compiled
    EXPECT_EQ(rtPixelBuffer(s.c)->pixels, nullptr);
    ASSERT_EQ(rtCompile(s.c, nullptr, nullptr), 1);
    ASSERT_EQ(rtRender(s.c, nullptr, nullptr), 1);
    std::vector<unsigned> before(rtPixelBuffer(s.c)->pixels, rtPixelBuffer(s.c)->pixels + 16);

    // A camera that cannot be inverted fails the render instead of quietly
    // reusing the previous one.
    float zero[16] = {0};
    rtLoadProjection(s.c, zero);
    EXPECT_EQ(rtRender(s.c, nullptr, nullptr), 0);
    EXPECT_EQ(rtState(s.c), RT_COMPILED);
    ASSERT_EQ(rtPixelBuffer(s.c)->width, 4u);
    EXPECT_EQ(std::vector<unsigned>(rtPixelBuffer(s.c)->pixels, rtPixelBuffer(s.c)->pixels + 16), before);

    float id[16];
    rtLoadProjection(s.c, rtIdentity(id));
    rtViewport(s.c, 0, 0, 0, 10);
    EXPECT_EQ(rtRender(s.c, nullptr, nullptr), 1);
    EXPECT_EQ(rtPixelBuffer(s.c)->width, 0u);
    EXPECT_EQ(rtRenderStats(s.c)->pixTraced, 0u);

    rtClear(s.c, RT_PIXBUF);
    EXPECT_EQ(rtState(s.c), RT_COMPILED);
    EXPECT_EQ(rtPixelBuffer(s.c)->pixels, nullptr);
}

TEST(LumisectCompile, EmptyDegenerateAndCancelledScenes)
{
    {
        Ctx c;
        rtBackColor(c, 0.5f, 0.25f, 1.5f);
        rtViewport(c, 0, 0, 2, 2);
        ASSERT_EQ(rtCompile(c, nullptr, nullptr), 1);
        ASSERT_EQ(rtRender(c, nullptr, nullptr), 1);
        EXPECT_EQ(Pixel(c, 1, 1), (127u << 16) | (63u << 8) | 255u);
        EXPECT_EQ(rtRenderStats(c)->lumisectd, 4u);
    }
    {
        Ctx c;
        RtTriangle* t = rtTriangles(OpaqueFace(c, 1, 0), 1);
        SetTri(t, {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 1});
        EXPECT_EQ(rtCompile(c, nullptr, nullptr), 0);
        EXPECT_EQ(rtState(c), 0u);
        EXPECT_EQ(rtCompilerStats(c)->triCompiled, 0u);
    }
    {
        Ctx c;
        RtFace* f = OpaqueFace(c, 1, 0);
        for (int i = 0; i < 40; ++i) Rect(f, float(i), 0, float(i) + 1, 1, float(i % 3), {0, 0, 1});
        Callback stop{[] { return 0; }};
        EXPECT_EQ(rtCompile(c, Callback::Call, &stop), 0);
        EXPECT_EQ(rtState(c), 0u);
        EXPECT_EQ(rtRender(c, nullptr, nullptr), 0);
    }
}

// The progress estimate for 1000 triangles is 71 steps: 1 + 63 + 7.
TEST(LumisectCompile, ProgressFollowsTheEstimate)
{
    Ctx c;
    RtFace* f = OpaqueFace(c, 1, 0);
    RtTriangle* t = rtTriangles(f, 1000);
    for (unsigned i = 0; i < 1000; ++i) {
        float x = float(i % 10) * 10, y = float(i / 10 % 10) * 10, z = float(i / 100) * 10;
        SetTri(rtTriangle(t, i), {x, y, z}, {x + 3, y, z}, {x, y + 3, z + 1}, {0, 0, 1});
    }
    std::vector<unsigned> seen;
    Callback cb{[&] {
        seen.push_back(rtCompilerStats(c)->progress);
        EXPECT_EQ(rtState(c), RT_COMPILING);
        return 1;
    }};
    ASSERT_EQ(rtCompile(c, Callback::Call, &cb), 1);
    ASSERT_GT(seen.size(), 3u);
    for (size_t k = 0; k < seen.size(); ++k) EXPECT_EQ(seen[k], unsigned((k + 2) * 100 / 71)) << k;
    EXPECT_EQ(rtCompilerStats(c)->progress, 100u);
    EXPECT_EQ(rtCompilerStats(c)->triCompiled, 1000u);
}

// Rays start at the near plane z = -1 with the identity camera: a plane 0.3
// in front of it lies closer than the minimum hit distance.
TEST(LumisectCompile, HitsCloserThanTheMinimumAreIgnored)
{
    for (float z : {-0.7f, -0.6f}) {
        Ctx c;
        RtFace* f = rtFaces(c, 1);
        rtFaceColor(f, 1, 1, 1, RT_AMBIENT | RT_FILTER);
        Rect(f, -2, -2, 2, 2, z, {0, 0, -1});
        PointLight(c, {0, 0, -5}, 0, 1);
        rtViewport(c, 0, 0, 1, 1);
        ASSERT_EQ(rtCompile(c, nullptr, nullptr), 1);
        ASSERT_EQ(rtRender(c, nullptr, nullptr), 1);
        EXPECT_EQ(Red(Pixel(c, 0, 0)), z < -0.65f ? 0u : 255u) << z;
    }
}

// One pixel looking through a front face at z = -50 onto an opaque white
// back plane; the ray count shows which secondary rays were traced.
TEST(LumisectShade, ReflectionAndTransmissionFollowDepthAndColours)
{
    struct Case {
        float filterBlue, reflect;
        unsigned depth, rays;
    } cases[] = {
        {1.0f, 0, 4, 1}, {0.5f, 0, 4, 2}, {0.5f, 0, 1, 1}, {1.0f, 0.5f, 4, 2}, {1.0f, 0.5f, 1, 1},
    };
    for (const Case& k : cases) {
        Ctx c;
        RtFace* front = rtFaces(c, 1);
        rtFaceColor(front, 1, 1, k.filterBlue, RT_FILTER);
        rtFaceColor(front, k.reflect, k.reflect, k.reflect, RT_REFLECTIVITY);
        Rect(front, -150, -150, 150, 150, -50, {0, 0, -1});
        Rect(OpaqueFace(c, 1, 0), -150, -150, 150, 150, 0, {0, 0, -1});
        OrthoCamera(c, 1, 1, 100);
        rtDepth(c, k.depth);
        ASSERT_EQ(rtCompile(c, nullptr, nullptr), 1);
        ASSERT_EQ(rtRender(c, nullptr, nullptr), 1);
        EXPECT_EQ(rtRenderStats(c)->lumisectd, k.rays) << k.filterBlue << " " << k.reflect << " " << k.depth;
    }
}

// A clear face shows what lies behind it and casts no shadow.
TEST(LumisectShade, ClearFaceShowsTheBackgroundAndCastsNoShadow)
{
    Ctx c;
    RtFace* glass = rtFaces(c, 1);
    rtFaceColor(glass, 1, 0, 0, RT_DIFFUSE);  // filter left at 0: fully clear
    Rect(glass, -30, -30, 30, 30, -20, {0, 0, -1});
    Rect(OpaqueFace(c, 1, 0), -100, -100, 100, 100, 0, {0, 0, -1});
    PointLight(c, {0, 0, -60}, 1);
    OrthoCamera(c, 2, 2, 100);
    ASSERT_EQ(rtCompile(c, nullptr, nullptr), 1);
    ASSERT_EQ(rtRender(c, nullptr, nullptr), 1);
    unsigned p = Pixel(c, 1, 1);  // the centre: behind the glass, under the light
    EXPECT_EQ(Red(p), 255u);
    EXPECT_EQ(Green(p), 255u);
    EXPECT_EQ(Blue(p), 255u);
}

TEST(LumisectShade, SpotConeFallsOffBetweenItsHalfAngles)
{
    Ctx c;
    const int W = 100;
    const float scale = 100, h = 50;
    Rect(OpaqueFace(c, 1, 0), -150, -150, 150, 150, 0, {0, 0, -1});
    RtLight* l = PointLight(c, {0, 0, -h}, 1);
    rtLightType(l, RT_SPOT);
    rtLightDir(l, 0, 0, 1);
    rtLightCone(l, 0.5f, 1.0f);
    OrthoCamera(c, W, 2, scale);
    ASSERT_EQ(rtCompile(c, nullptr, nullptr), 1);
    ASSERT_EQ(rtRender(c, nullptr, nullptr), 1);
    const double ci = std::cos(0.25), co = std::cos(0.5);
    int partial = 0;
    for (int px = 0; px < W; ++px) {
        double x = (2.0 * px / W - 1) * scale;
        double theta = std::atan(std::fabs(x) / h);
        double cone = theta <= 0.25 ? 1 : theta >= 0.5 ? 0 : (std::cos(theta) - co) / (ci - co);
        partial += cone > 0 && cone < 1;
        EXPECT_NEAR(Red(Pixel(c, px, 1)), std::floor(std::cos(theta) * cone * 255), 1.0) << x;
    }
    EXPECT_GT(partial, 5);
}

TEST(LumisectShade, AttenuationRangeAndCompileChecks)
{
    struct Case {
        float range, constant;
        unsigned expected;
    } cases[] = {{10, 1, 51}, {1000, 1, 178}, {1000, 0, 178} /* unusable: flag dropped */};
    for (const Case& k : cases) {
        Ctx c;
        Rect(OpaqueFace(c, 1, 1), -150, -150, 150, 150, 0, {0, 0, -1});
        RtLight* l = PointLight(c, {0, 0, -11}, 0.5f, 0.2f);
        rtLightType(l, RT_POINT | RT_ATTENUATION);
        rtLightAtten(l, k.range, k.constant, 0, 0);
        OrthoCamera(c, 2, 2, 100);
        ASSERT_EQ(rtCompile(c, nullptr, nullptr), 1);
        EXPECT_EQ((l->flags & RT_ATTENUATION) != 0, k.constant > 0);
        ASSERT_EQ(rtRender(c, nullptr, nullptr), 1);
        EXPECT_NEAR(Red(Pixel(c, 1, 1)), k.expected, 1.0) << k.range << " " << k.constant;
    }
    Ctx c;
    RtLight* d = rtLight(c);
    rtLightType(d, RT_DIRECTIONAL | RT_ATTENUATION);
    rtLightAtten(d, 100, 1, 1, 1);
    ASSERT_EQ(rtCompile(c, nullptr, nullptr), 1);
    EXPECT_EQ(d->flags, RT_DIRECTIONAL);
}

// Area lights sample an 8 x 8 grid at levels 3 and 4 alike; the jitter is
// seeded from the clock in seconds, so a level-4 render matches one of two
// level-3 renders made around it.
TEST(LumisectShade, ShadowLevelsThreeAndFourSampleAlike)
{
    auto render = [](unsigned level) {
        Ctx c;
        Rect(OpaqueFace(c, 1, 0), -150, -150, 150, 150, 0, {0, 0, -1});
        Box(OpaqueFace(c, 1, 0), {-20, -20, -40}, {20, 20, 0});
        RtLight* l = PointLight(c, {-60, 10, -80}, 1);
        rtLightSize(l, 30);
        OrthoCamera(c, 16, 16, 100);
        rtShadowAntiAliasLevel(c, level);
        EXPECT_EQ(rtCompile(c, nullptr, nullptr), 1);
        EXPECT_EQ(rtRender(c, nullptr, nullptr), 1);
        RtPixelBuffer* pb = rtPixelBuffer(c);
        return std::vector<unsigned>(pb->pixels, pb->pixels + pb->width * pb->height);
    };
    auto a = render(3);
    auto b = render(4);
    auto d = render(3);
    EXPECT_TRUE(b == a || b == d);
    // A soft shadow has intermediate values that a point light would not give.
    auto hard = render(1);
    EXPECT_NE(hard, b);
}

TEST(LumisectCallbacks, WhatTheCallbacksMayChange)
{
    Ctx c;
    RtFace* f = rtFaces(c, 1);
    rtFaceColor(f, 1, 1, 1, RT_AMBIENT | RT_FILTER);
    for (int i = 0; i < 4; ++i) Rect(f, -1 + i * 0.1f, -1, -0.9f + i * 0.1f, 1, 0, {0, 0, -1});
    PointLight(c, {0, 0, -0.5f}, 0, 1);
    rtViewport(c, 0, 0, 4, 4);
    std::vector<unsigned char> buf;
    Callback compiling{[&] {
        rtDepth(c, 7);  // accepted while compiling
        EXPECT_EQ(rtLight(c), nullptr);
        EXPECT_EQ(rtFaces(c, 1), nullptr);
        EXPECT_EQ(rtTriangles(f, 1), nullptr);
        EXPECT_EQ(rtTexture(c, 1, 1), nullptr);
        EXPECT_EQ(rtCompile(c, nullptr, nullptr), 0);
        EXPECT_TRUE(Save(c, RT_MODEL).empty());
        EXPECT_FALSE(Save(c, RT_PIXBUF).empty());
        rtClear(c, RT_MODEL);
        EXPECT_EQ(rtModelStats(c)->triNum, 28u);
        return 1;
    }};
    // Enough triangles for the root to split, so the callback runs.
    for (int i = 0; i < 10; ++i) Rect(f, -1, -1 + i * 0.1f, -0.6f, -0.9f + i * 0.1f, 0.01f * i, {0, 0, -1});
    ASSERT_EQ(rtCompile(c, Callback::Call, &compiling), 1);
    EXPECT_EQ(rtModelStats(c)->depth, 7u);

    int calls = 0;
    Callback rendering{[&] {
        EXPECT_EQ(rtState(c), RT_COMPILED | RT_RENDERING);
        rtDepth(c, 2);  // ignored while rendering
        rtViewport(c, 0, 0, 100, 100);
        EXPECT_EQ(rtLight(c), nullptr);
        EXPECT_EQ(rtRender(c, nullptr, nullptr), 0);
        EXPECT_EQ(Load(c, Save(c, RT_MODEL), RT_MODEL), -1);
        EXPECT_FALSE(Save(c, RT_MODEL).empty());
        EXPECT_FALSE(Save(c, RT_PIXBUF).empty());
        // The background colour changes for the rays traced after it.
        if (++calls == 8) rtBackColor(c, 0, 0, 1);
        return 1;
    }};
    rtBackColor(c, 1, 0, 0);
    ASSERT_EQ(rtRender(c, Callback::Call, &rendering), 1);
    EXPECT_EQ(rtModelStats(c)->depth, 7u);
    EXPECT_EQ(rtPixelBuffer(c)->width, 4u);
    // Pixels are computed row by row from the bottom: the eighth call comes
    // just before pixel (3, 1).
    EXPECT_EQ(Pixel(c, 3, 0), 0xFF0000u);
    EXPECT_EQ(Pixel(c, 2, 1), 0xFF0000u);
    EXPECT_EQ(Pixel(c, 3, 1), 0x0000FFu);
    EXPECT_EQ(Pixel(c, 3, 3), 0x0000FFu);
}

struct Line {
    int x1, y1, x2, y2;
    unsigned colour;
};

void Collect(void* user, int x1, int y1, int x2, int y2, unsigned colour)
{
    static_cast<std::vector<Line>*>(user)->push_back({x1, y1, x2, y2, colour});
}

TEST(LumisectWire, EdgesLightMarkersAndFirstLevelCells)
{
    Ctx c;
    RtFace* f = rtFaces(c, 1);
    rtFaceColor(f, 1, 0.5f, 0, RT_AMBIENT);
    SetTri(rtTriangles(f, 1), {0, 0, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, 1});
    PointLight(c, {0, -0.5f, 0}, 1);
    rtViewport(c, 0, 0, 200, 100);
    std::vector<Line> lines;
    rtRenderWire(c, Collect, &lines);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].x1, 100);
    EXPECT_EQ(lines[0].y1, 50);
    EXPECT_EQ(lines[0].x2, 200);
    EXPECT_EQ(lines[0].y2, 100);
    EXPECT_EQ(lines[0].colour, 0x007FFFu);  // 0x00BBGGRR
    EXPECT_EQ(lines[3].x1, 97);             // the light at window (100, 25)
    EXPECT_EQ(lines[3].y1, 28);
    EXPECT_EQ(lines[3].x2, 97);
    EXPECT_EQ(lines[3].y2, 22);
    EXPECT_EQ(lines[6].colour, 0xFFFFFFu);

    // Compiled with more than 16 triangles the root splits and its 8 cells
    // add 12 edges each.
    RtTriangle* more = rtTriangles(f, 16);
    for (int i = 0; i < 16; ++i)
        SetTri(rtTriangle(more, i), {i * 0.1f, 0, 0}, {i * 0.1f + 0.05f, 0, 0}, {i * 0.1f, 0.05f, 0.1f}, {0, 0, 1});
    ASSERT_EQ(rtCompile(c, nullptr, nullptr), 1);
    lines.clear();
    rtRenderWire(c, Collect, &lines);
    ASSERT_EQ(lines.size(), 17u * 3 + 4 + 96);
    EXPECT_EQ(lines.back().colour, 0xFFFFu);
}

}  // namespace

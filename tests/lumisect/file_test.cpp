// The model and pixel-buffer stream: byte fixtures written from the format
// description, round trips and hostile input.
#include "lumisect/scenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

using namespace scenes;

namespace {

// Owns one library context for a test. The conversion operator lets it be passed straight to the
// rt functions, and the destructor releases it even when a failed ASSERT leaves the test early.
struct Ctx {
    RtContext* c = rtCreateContext();
    ~Ctx() { rtDeleteContext(c); }
    operator RtContext*() const { return c; }
};

// Little-endian byte writer for fixtures.
struct Fx {
    std::vector<unsigned char> b;
    Fx& U32(uint32_t v)
    {
        // Low byte first whatever the host's byte order: 0x00FF0000 goes out as 00 00 FF 00.
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
        return *this;
    }
    Fx& F32(float f)
    {
        uint32_t v;
        // Copies the bit pattern, so the float reaches the stream unconverted and without an
        // aliasing cast.
        std::memcpy(&v, &f, 4);
        return U32(v);
    }
    Fx& Bytes(std::initializer_list<unsigned char> l)
    {
        b.insert(b.end(), l);
        return *this;
    }
    Fx& Text(const std::string& s)
    {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Fx& Identity()
    {
        // Indices 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix, so row or column order makes
        // no difference.
        for (int i = 0; i < 16; ++i) F32(i % 5 == 0 ? 1.0f : 0.0f);
        return *this;
    }
    // Twelve bytes. The third tells a model section (0x6D) from a pixel section (0x70), and the
    // seventh is the minor version that the hostile test changes.
    Fx& ModelHeader() { return Bytes({0x72, 0x74, 0x6D, 0x00, 0x00, 0x00, 0x06, 0x00, 0x04, 0x04, 0x04, 0x04}); }
};

// Drops the free text up to and including the first NUL, because that text differs between a
// handmade fixture and a saved file. Without a NUL the result is empty.
std::vector<unsigned char> AfterPreamble(const std::vector<unsigned char>& v)
{
    auto nul = std::find(v.begin(), v.end(), 0);
    return nul == v.end() ? std::vector<unsigned char>() : std::vector<unsigned char>(nul + 1, v.end());
}

// The defaults describe a valid stream. A test changes one field to make a single count, size or
// id disagree with the bytes that follow.
struct FixtureOptions {
    uint32_t textureEntries = 1;
    uint32_t texWidth = 2;
    uint32_t triCount = 1;
    uint32_t mask = 0x20 | 0x02;
    // Used in the order of the set mask bits: with mask 0x22, bit 1 takes ids[0] and bit 5 takes
    // ids[1].
    uint32_t ids[2] = {0, 0};
    uint32_t lightCount = 1;
    uint32_t depth = 4;
    uint32_t state = RT_COMPLETE;
};

// A model with one 2 x 1 texture, one face of one triangle using it as
// diffuse and bump texture, and one light.
std::vector<unsigned char> ModelFixture(const FixtureOptions& o = {})
{
    Fx f;
    f.Text("handmade\r\n").Bytes({0});
    f.ModelHeader();
    f.U32(o.textureEntries);
    // Two texels are written whatever texWidth says, so another width yields a header that lies
    // about its data.
    if (o.textureEntries == 1) f.U32(1).U32(o.texWidth).U32(1).U32(0x00FF0000).U32(0x000000FF);
    f.U32(1).U32(1);  // one group of one face
    f.U32(1).U32(o.triCount);
    // At most one triangle is written while the count above keeps the requested value. A count of
    // 0xFFFFFFFF therefore promises data the stream lacks, without building a huge fixture. The
    // light loop below does the same.
    for (uint32_t t = 0; t < std::min<uint32_t>(o.triCount, 1); ++t)
        for (int v = 0; v < 3; ++v) {
            f.F32(v == 1 ? 10.0f : 0).F32(v == 2 ? 10.0f : 0).F32(0);  // position
            f.F32(0).F32(0).F32(-1);                                  // normal
            f.F32(v == 1 ? 1.0f : 0).F32(v == 2 ? 1.0f : 0);          // s, t
        }
    for (int slot = 0; slot < 5; ++slot) f.F32(0.1f * slot).F32(0.2f).F32(0.3f);
    f.F32(5005.0f).U32(o.mask);
    int idIndex = 0;
    // Mask 0x40 is bit 6, outside this loop, so that case writes no id at all.
    for (int bit = 0; bit < 6; ++bit)
        if (o.mask & (1u << bit)) f.U32(idIndex < 2 ? o.ids[idIndex++] : 0);
    f.U32(o.lightCount);
    for (uint32_t l = 0; l < std::min<uint32_t>(o.lightCount, 1); ++l) {
        f.U32(RT_POINT);
        for (int i = 0; i < 22; ++i) f.F32(float(i));
        f.F32(1.0f);  // density
    }
    f.F32(0.25f).F32(0.5f).F32(0.75f).Identity().Identity();
    // The viewport: origin 0, 0 and size 4 x 3. The width of 4 shows up again in the rendered
    // pixel buffer.
    f.U32(0).U32(0).U32(4).U32(3);
    f.U32(o.state);
    // Nine statistics words close the section, beginning with faces, triangles, lights, textures,
    // depth, passes and antialias level. They repeat the counts above, so they must change along
    // with them for a byte-exact round trip.
    f.U32(1).U32(o.triCount).U32(o.lightCount).U32(o.textureEntries).U32(o.depth).U32(2).U32(1).U32(2).U32(2);
    return f.b;
}

TEST(LumisectFile, SavingNothingCallsNothing)
{
    Ctx c;
    int calls = 0;
    auto count = [](void* user, const void*, unsigned) {
        ++*static_cast<int*>(user);
        return -1;
    };
    // Neither flag value names a section. The callback would return -1, so a result of 0 also
    // shows that no write was attempted.
    EXPECT_EQ(rtSave(c, count, &calls, 0), 0);
    EXPECT_EQ(rtSave(c, count, &calls, 0x40000000), 0);
    EXPECT_EQ(calls, 0);
}

TEST(LumisectFile, EmptyModelMatchesTheFormatDescription)
{
    Ctx c;
    std::vector<unsigned char> saved = Save(c, RT_MODEL);
    std::string text(saved.begin(), std::find(saved.begin(), saved.end(), 0));
    EXPECT_EQ(text.rfind("lumisect 0.6 by ", 0), 0u) << text;
    EXPECT_NE(text.find("\r\nfile format 0.6\r\n"), std::string::npos);
    EXPECT_NE(text.find("model: faceNum 0, triNum 0, lightNum 0, texNum 0, depth 4, numPasses 1, antiAliasLevel 1\r\n"),
              std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");
    Fx f;
    // No textures, no groups and no lights, then a black background and the two matrices. The next
    // line holds an empty viewport and a zero state word.
    f.ModelHeader().U32(0).U32(0).U32(0).F32(0).F32(0).F32(0).Identity().Identity();
    f.U32(0).U32(0).U32(0).U32(0).U32(0);
    f.U32(0).U32(0).U32(0).U32(0).U32(4).U32(1).U32(1).U32(2).U32(1);
    EXPECT_EQ(AfterPreamble(saved), f.b);
}

TEST(LumisectFile, HandWrittenModelLoadsAndSavesBackByteForByte)
{
    std::vector<unsigned char> fixture = ModelFixture();
    Ctx c;
    // Load returns the number of bytes consumed, so equality means nothing was left unread.
    ASSERT_EQ(Load(c, fixture, RT_MODEL), int(fixture.size()));
    EXPECT_EQ(rtState(c), RT_COMPLETE);  // the stored word without the compiled bit
    EXPECT_EQ(rtModelStats(c)->texNum, 1u);
    EXPECT_EQ(rtModelStats(c)->numPasses, 2u);
    EXPECT_EQ(rtRender(c, nullptr, nullptr), 0);
    // This save must come before rtCompile, which sets the compiled bit in the state word and
    // would break the comparison.
    EXPECT_EQ(AfterPreamble(Save(c, RT_MODEL)), AfterPreamble(fixture));
    ASSERT_EQ(rtCompile(c, nullptr, nullptr), 1);
    ASSERT_EQ(rtRender(c, nullptr, nullptr), 1);
    EXPECT_EQ(rtPixelBuffer(c)->width, 4u);
    EXPECT_EQ(rtTexture(c, 1, 1)->id, 1u);  // ids continue after the loaded ones

    // A model saved compiled must be compiled again after loading.
    FixtureOptions compiled;
    compiled.state = RT_COMPILED | RT_COMPLETE;
    Ctx d;
    ASSERT_GT(Load(d, ModelFixture(compiled), RT_MODEL), 0);
    EXPECT_EQ(rtState(d), RT_COMPLETE);
    EXPECT_EQ(rtRender(d, nullptr, nullptr), 0);
}

TEST(LumisectFile, SaveLoadSaveGivesIdenticalBytes)
{
    Ctx a;
    RtTexture* t0 = rtTexture(a, 3, 2);
    RtTexture* t1 = rtTexture(a, 1, 1);
    for (unsigned i = 0; i < 6; ++i) rtTexBits(t0)[i] = 0x010203u * i;
    rtTexBits(t1)[0] = 0xABCDEF;
    RtFace* faces = rtFaces(a, 3);
    rtFaceColor(rtFace(faces, 0), 0.5f, 0.6f, 0.7f, RT_AMBIENT | RT_FILTER);
    rtFaceColor(rtFace(faces, 0), 0.3f, 0, 0, RT_SHININESS);
    rtFaceTexture(rtFace(faces, 0), t1, RT_BUMP);
    rtFaceTexture(rtFace(faces, 2), t0, RT_DIFFUSE | RT_REFLECTIVITY);
    Rect(rtFace(faces, 0), -10, -10, 10, 10, 0, {0, 0, -1});
    Box(rtFace(faces, 2), {-1, -1, -5}, {1, 1, -2});
    // Zero-sized requests here and on the next line must not disturb the scene: the loaded copy
    // still reports three faces.
    rtTriangles(rtFace(faces, 2), 0);
    rtFaces(a, 0);
    RtLight* l = rtLight(a);
    rtLightType(l, RT_SPOT | RT_ATTENUATION);
    rtLightPos(l, 1, 2, -30);
    rtLightDir(l, 0, 0, 1);
    rtLightCone(l, 0.5f, 1.5f);
    rtLightColor(l, 1, 0.9f, 0.8f, RT_DIFFUSE | RT_SPECULAR);
    rtLightAtten(l, 100, 1, 0.01f, 0);
    rtLightSize(l, 0.0002f);  // stored, but still a point light: no jitter
    rtLightDensity(l, 0.75f);
    rtBackColor(a, 0.1f, 0.2f, 0.3f);
    OrthoCamera(a, 6, 4, 20);
    rtDepth(a, 3);
    rtNumPasses(a, 2);
    ASSERT_EQ(rtCompile(a, nullptr, nullptr), 1);
    ASSERT_EQ(rtRender(a, nullptr, nullptr), 1);
    std::vector<unsigned char> first = Save(a, RT_MODEL | RT_PIXBUF);
    ASSERT_FALSE(first.empty());

    Ctx b;
    ASSERT_EQ(Load(b, first, RT_MODEL | RT_PIXBUF), int(first.size()));
    EXPECT_EQ(rtState(b), RT_COMPLETE);
    EXPECT_EQ(rtPixelBuffer(b)->width, 6u);
    EXPECT_EQ(rtModelStats(b)->faceNum, 3u);
    std::vector<unsigned char> second = Save(b, RT_MODEL | RT_PIXBUF);
    Ctx b2;
    ASSERT_EQ(Load(b2, second, RT_MODEL | RT_PIXBUF), int(second.size()));
    // Since b was itself loaded, its state word has no compiled bit, and another load and save
    // must reproduce the bytes exactly.
    EXPECT_EQ(Save(b2, RT_MODEL | RT_PIXBUF), second);
    // The first save came from a compiled context; a load drops the compiled
    // bit, and that state word is the only difference.
    const size_t pixelSection = 12 + 64 + 8 + 6 * 4 * 4 + 12;
    // Counts back from the end: the pixel section is 12 + 64 + 8 + 96 + 12 = 192 bytes, before it
    // come nine statistics words (36 bytes), and before those the 4-byte state word. Its low byte
    // comes first and holds the flags.
    const size_t stateAt = first.size() - pixelSection - 36 - 4;
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(first[stateAt], RT_COMPILED | RT_COMPLETE);
    EXPECT_EQ(second[stateAt], RT_COMPLETE);
    second[stateAt] = first[stateAt];
    EXPECT_EQ(first, second);

    // The model alone, from a stream that holds both sections.
    Ctx m;
    const size_t preamble = std::find(first.begin(), first.end(), 0) - first.begin() + 1;
    // Loading stops where the pixel section starts, so the return value is short of the stream by
    // those 192 bytes.
    EXPECT_EQ(Load(m, first, RT_MODEL), int(first.size() - pixelSection));
    EXPECT_EQ(rtPixelBuffer(m)->pixels, nullptr);
    // Without pixels the section still carries its header, matrix, sizes and statistics: 192 - 96
    // = 96 bytes.
    EXPECT_EQ(AfterPreamble(Save(m, RT_PIXBUF)).size(), pixelSection - 6 * 4 * 4);
    EXPECT_EQ(AfterPreamble(Save(m, RT_MODEL)).size(), first.size() - pixelSection - preamble);
    ASSERT_EQ(rtCompile(m, nullptr, nullptr), 1);
    ASSERT_EQ(rtRender(m, nullptr, nullptr), 1);
    EXPECT_EQ(0, std::memcmp(rtPixelBuffer(m)->pixels, rtPixelBuffer(a)->pixels, 6 * 4 * sizeof(unsigned)));
}

TEST(LumisectFile, PreambleOnlyAndShortWrites)
{
    Ctx c;
    std::vector<unsigned char> saved = Save(c, RT_MODEL);
    size_t preamble = std::find(saved.begin(), saved.end(), 0) - saved.begin() + 1;
    Ctx d;
    EXPECT_EQ(Load(d, saved, 0), int(preamble));

    struct Budget {
        int left;
    };
    // Takes one byte less than offered, or the whole of a one-byte write. The budget of 1 << 20 is
    // ample, so a saver that retried the remainder would finish: 100 bytes would go as 99 and then
    // 1. The expected -1 thus pins down that a short count is a failure.
    auto shortWriter = [](void* user, const void*, unsigned n) {
        Budget* b = static_cast<Budget*>(user);
        if (b->left <= 0) return 0;
        int k = std::min<int>(b->left, int(n) - 1 > 0 ? int(n) - 1 : int(n));
        b->left -= k;
        return k;
    };
    Budget b{1 << 20};
    EXPECT_EQ(rtSave(c, shortWriter, &b, RT_MODEL), -1);
    auto failing = [](void*, const void*, unsigned) { return -1; };
    EXPECT_EQ(rtSave(c, failing, nullptr, RT_PIXBUF), -1);
}

TEST(LumisectFile, HostileStreamsFailCleanly)
{
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    auto with = [](auto edit) {
        FixtureOptions o;
        edit(o);
        return ModelFixture(o);
    };
    std::vector<unsigned char> good = ModelFixture();
    std::vector<unsigned char> v05 = good;
    // Seven past the NUL is the seventh header byte. In the fixture the NUL is at index 10, so
    // index 17 changes from 6 to 5.
    v05[std::find(v05.begin(), v05.end(), 0) - v05.begin() + 7] = 5;
    std::vector<Case> cases = {
        {"no NUL at all", {'a', 'b', 'c'}},
        {"empty", {}},
        {"minor version 5", v05},
        {"texture id beyond the file's textures", with([](FixtureOptions& o) { o.ids[1] = 1; })},
        {"texture id with no textures", with([](FixtureOptions& o) { o.textureEntries = 0; })},
        {"huge texture id", with([](FixtureOptions& o) { o.ids[0] = 0xFFFFFFFF; })},
        {"unknown slot bits", with([](FixtureOptions& o) { o.mask = 0x40; })},
        {"empty texture", with([](FixtureOptions& o) { o.texWidth = 0; })},
        {"texture larger than the file", with([](FixtureOptions& o) { o.texWidth = 0x40000000; })},
        {"triangle count larger than the file", with([](FixtureOptions& o) { o.triCount = 0xFFFFFFFF; })},
        {"light count larger than the file", with([](FixtureOptions& o) { o.lightCount = 0x7FFFFFFF; })},
    };
    // Every truncation of a valid stream.
    for (size_t n = 0; n < good.size(); n += 7)
        cases.push_back({"truncated", std::vector<unsigned char>(good.begin(), good.begin() + n)});
    // The cuts are 7 bytes apart, and 7 shares no factor with 4, so they land at varying offsets
    // inside the 4-byte words.
    for (const Case& k : cases) {
        Ctx c;
        EXPECT_EQ(Load(c, k.bytes, RT_MODEL), -1) << k.name << " (" << k.bytes.size() << " bytes)";
        EXPECT_EQ(rtState(c) & RT_COMPILED, 0u);
        // Whatever was kept is a consistent scene that saves and compiles.
        EXPECT_FALSE(Save(c, RT_MODEL).empty()) << k.name;
        // The result is not checked, since what was kept depends on where loading stopped. The
        // call only has to return.
        rtCompile(c, nullptr, nullptr);
    }

    // Pixel sections with lying sizes.
    Fx pix;
    pix.Bytes({0}).Bytes({0x72, 0x74, 0x70, 0x00, 0x00, 0x00, 0x06, 0x00, 0x04, 0x04, 0x04, 0x04});
    // 0xFFFF x 0xFFFF is 4294836225 pixels, which just fits in 32 bits, while the size in bytes is
    // four times that and does not. Just two words follow.
    pix.Identity().U32(0xFFFF).U32(0xFFFF).U32(1).U32(2);
    Ctx c;
    EXPECT_EQ(Load(c, pix.b, RT_PIXBUF), -1);
    EXPECT_EQ(rtPixelBuffer(c)->width, 0u);
    EXPECT_EQ(rtPixelBuffer(c)->pixels, nullptr);
    Fx wrongMagic = pix;
    // Index 0 is the NUL that ends an empty preamble, so index 3 is the third header byte, the one
    // naming the section.
    wrongMagic.b[3] = 'x';
    EXPECT_EQ(Load(c, wrongMagic.b, RT_PIXBUF), -1);
}

TEST(LumisectFile, PixelBufferRoundTrip)
{
    Fx pix;
    pix.Text("p").Bytes({0}).Bytes({0x72, 0x74, 0x70, 0x00, 0x00, 0x00, 0x06, 0x00, 0x04, 0x04, 0x04, 0x04});
    // A 2 x 1 picture, its two pixels, then three statistics words. The last, 9, is read back
    // below through rtRenderStats.
    pix.Identity().U32(2).U32(1).U32(0x123456).U32(0xABCDEF).U32(2).U32(2).U32(9);
    Ctx c;
    ASSERT_EQ(Load(c, pix.b, RT_PIXBUF), int(pix.b.size()));
    EXPECT_EQ(rtPixelBuffer(c)->width, 2u);
    EXPECT_EQ(Pixel(c, 1, 0), 0xABCDEFu);
    EXPECT_EQ(rtRenderStats(c)->lumisectd, 9u);
    EXPECT_EQ(AfterPreamble(Save(c, RT_PIXBUF)), AfterPreamble(pix.b));
}

}  // namespace

// The rendering job: its names and sizes, the model and job description it
// writes, and the render monitor turning them into a picture of a lit box.
#include "document/lightsrc.h"
#include "document/vexodoc.h"
#include "exchange/render_job.h"
#include "lumisect/lumisect.h"
#include "materials/material.h"
#include "solids/solid.h"
#include "support/message_capture.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(RenderJobNames, BaseNameFromTheFileNameAlone)
{
    struct Case {
        const char* path;
        const char* title;
        const char* base;
    } cases[] = {
        {"/work/house.wrk", "house.wrk", "house"},
        {"/work/v1.2/house", "house", "house"},
        {"/work/house.old.wrk", "house.old.wrk", "house.old"},
        {"", "Безымянный", "Безымянный"},
        {"", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(RenderBaseName(c.path, c.title), c.base) << c.path;
}

TEST(RenderJobNames, FreeNameTakesTheFirstUnusedSuffix)
{
    TestFolder folder("vexo_jobs");
    const std::string dir = folder.Path().string() + "/";
    EXPECT_EQ(FreeRenderBaseName(dir, "house"), "house");
    std::ofstream(dir + "house.rtjob") << "x";
    EXPECT_EQ(FreeRenderBaseName(dir, "house"), "house_1");
    std::ofstream(dir + "house_1.rtjob") << "x";
    std::ofstream(dir + "house.rtm") << "x";
    EXPECT_EQ(FreeRenderBaseName(dir, "house"), "house_2");
}

TEST(RenderJobNames, ZoomSizes)
{
    struct Case {
        int index, width, height;
    } cases[] = {{0, 3000, 1800}, {1, 2000, 1200}, {2, 1500, 900}, {3, 1000, 600}, {4, 500, 300}, {5, 330, 198}};
    for (const Case& c : cases) {
        int w = -1, h = -1;
        RenderZoomSize(c.index, 1000, 600, w, h);
        EXPECT_EQ(w, c.width) << c.index;
        EXPECT_EQ(h, c.height) << c.index;
    }
    EXPECT_EQ(RenderNumber("12px"), 12);
    EXPECT_EQ(RenderNumber("wide"), 0);
    EXPECT_EQ(RenderNumber("99999999999999"), INT_MAX);
}

// The dialog's numbers: whole numbers from 1 to the ray tracer's limits;
// the first that is not is named with its range.
TEST(RenderJobNames, NumbersOutOfRangeAreNamed)
{
    struct Case {
        const char *width, *height, *depth, *passes, *antiAlias;
        RenderField bad;
        int maximum;
    } cases[] = {
        {"500", "300", "4", "3", "1", RenderField::None, 0},
        {" 16384 ", "1", "16", "16", "16", RenderField::None, 0},
        {"+640", "480", "1", "1", "1", RenderField::None, 0},
        {"16385", "300", "4", "3", "1", RenderField::Width, kRenderMaxSide},
        {"99999999999999999999", "300", "4", "3", "1", RenderField::Width, kRenderMaxSide},
        {"0", "300", "4", "3", "1", RenderField::Width, kRenderMaxSide},
        {"-500", "300", "4", "3", "1", RenderField::Width, kRenderMaxSide},
        {"", "300", "4", "3", "1", RenderField::Width, kRenderMaxSide},
        {"12px", "300", "4", "3", "1", RenderField::Width, kRenderMaxSide},
        {"500", "1e9", "4", "3", "1", RenderField::Height, kRenderMaxSide},
        {"500", "300", "17", "3", "1", RenderField::Depth, kRenderMaxLevel},
        {"500", "300", "deep", "3", "1", RenderField::Depth, kRenderMaxLevel},
        {"500", "300", "4", "4294967297", "1", RenderField::Passes, kRenderMaxLevel},
        {"500", "300", "4", "3", "0", RenderField::AntiAlias, kRenderMaxLevel},
        // Several wrong: the first in the dialog's order.
        {"500", "0", "0", "0", "0", RenderField::Height, kRenderMaxSide},
    };
    for (const Case& c : cases) {
        RenderSettings s;
        s.width = c.width;
        s.height = c.height;
        s.depth = c.depth;
        s.passes = c.passes;
        s.antiAlias = c.antiAlias;
        int lo = -1, hi = -1;
        EXPECT_EQ(FirstBadRenderNumber(s, &lo, &hi), c.bad) << c.width << " " << c.height << " " << c.depth;
        if (c.bad == RenderField::None) continue;
        EXPECT_EQ(lo, 1);
        EXPECT_EQ(hi, c.maximum);
    }
}

// A box of 100 on the origin, its top at z 100, lit from above; the camera
// looks down the z axis onto 400 x 300 units, one pixel each.
class RenderJob : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(doc.OnNewDocument());
        auto* box = new CSolid();
        CFace& face = box->m_CellFace;
        ASSERT_EQ(face.Init(6), 0);
        const double a = 50, h = 100;
        const CPoint3d p[8] = {{-a, -a, 0}, {a, -a, 0}, {a, a, 0}, {-a, a, 0},
                               {-a, -a, h}, {a, -a, h}, {a, a, h}, {-a, a, h}};
        const int quads[6][4] = {{4, 5, 6, 7}, {0, 3, 2, 1}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
        for (int i = 0; i < 6; ++i)
            face.GetCell(i)->SetCorners(p[quads[i][0]], p[quads[i][1]], p[quads[i][2]], p[quads[i][3]]);
        face.UpdateCells();
        ASSERT_EQ(doc.AddFigure(box), 0);
        ASSERT_EQ(doc.AddFigure(new CLightSrc(CPoint3d(0, 0, 1000)), 0), 0);
        // A new document comes with lights of its own; one more is hidden.
        auto* off = new CLightSrc(CPoint3d(0, 0, -1000));
        ASSERT_EQ(doc.AddFigure(off, 0), 0);
        off->Hide();
        CArray<CFigure*> lights;
        doc.GetLightSources(lights);
        for (INT_PTR i = 0; i < lights.GetSize(); ++i)
            if (auto* l = DynamicDowncast<CLightSrc>(lights[i]); l && l->IsOn()) ++lightsOn;
        camera.viewport[2] = 400;
        camera.viewport[3] = 300;
        // Identity model-view; orthographic projection of x -200..200,
        // y -150..150, z -1000..1000.
        for (int i = 0; i < 16; ++i) camera.modelView[i] = camera.projection[i] = (i % 5 == 0) ? 1.0 : 0.0;
        camera.projection[0] = 1.0 / 200;
        camera.projection[5] = 1.0 / 150;
        camera.projection[10] = -1.0 / 1000;
        settings.title = "Дом";
        settings.width = "400";
        settings.height = "300";
        settings.comment = "lit box";
        dir = folder.Path().string() + "/";
    }
    MessageCapture sink;
    CVexoDoc doc;
    RenderCamera camera;
    RenderSettings settings;
    TestFolder folder{"vexo_render"};
    std::string dir;
    int lightsOn = 0;
};

TEST_F(RenderJob, WritesModelAndJobThatReload)
{
    std::string job;
    ASSERT_EQ(WriteRenderJob(&doc, camera, settings, dir, "house", &job), RenderJobResult::Written);
    EXPECT_EQ(job, dir + "house.rtjob");
    EXPECT_EQ(ReadAll(job),
              "[model]\nfile=./house.rtm\ntitle=Дом\nwidth=400\nheight=300\ncomment=lit box\n"
              "[pixbuf]\nfile=./house.rtp\n[image]\nfile=./house.bmp\n");
    // The model reloads with the library's own reader.
    const std::string model = ReadAll(dir + "house.rtm");
    ASSERT_FALSE(model.empty());
    struct Source {
        const std::string* bytes;
        size_t at = 0;
    } source{&model};
    RtContext* ctx = rtCreateContext();
    ASSERT_NE(ctx, nullptr);
    const int loaded = rtLoad(
        ctx,
        [](void* user, void* data, unsigned size) -> int {
            auto* s = static_cast<Source*>(user);
            const size_t n = std::min<size_t>(size, s->bytes->size() - s->at);
            std::memcpy(data, s->bytes->data() + s->at, n);
            s->at += n;
            return static_cast<int>(n);
        },
        &source, RT_MODEL);
    EXPECT_NE(loaded, -1);
    const RtModelStats* stats = rtModelStats(ctx);
    EXPECT_EQ(stats->triNum, 12u);
    EXPECT_EQ(stats->lightNum, static_cast<unsigned>(lightsOn));
    EXPECT_EQ(stats->depth, 4u);
    EXPECT_EQ(stats->numPasses, 3u);
    rtDeleteContext(ctx);

    // The same name again: asked, No keeps the job, Yes writes it anew.
    sink.answers = {IDNO, IDYES};
    EXPECT_EQ(WriteRenderJob(&doc, camera, settings, dir, "house", &job), RenderJobResult::Declined);
    EXPECT_EQ(WriteRenderJob(&doc, camera, settings, dir, "house", &job), RenderJobResult::Written);
    EXPECT_EQ(sink.messages.size(), 2u);
}

// A model that cannot be written whole leaves neither model nor job.
TEST_F(RenderJob, FailedModelWriteLeavesNoJob)
{
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit old = {};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &small);
    std::string job;
    const RenderJobResult result = WriteRenderJob(&doc, camera, settings, dir, "house", &job);
    setrlimit(RLIMIT_FSIZE, &old);
    sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_EQ(result, RenderJobResult::ModelFailed);
    EXPECT_FALSE(std::filesystem::exists(dir + "house.rtm"));
    EXPECT_FALSE(std::filesystem::exists(dir + "house.rtjob"));
    EXPECT_TRUE(sink.Saw("Failed"));
}

// The monitor renders the job: the box's top is lit where the camera
// shows it, the background around it stays black. A document whose lights
// are all off is lit from the viewer, as the 3D view shows it.
TEST_F(RenderJob, MonitorRendersALitBox)
{
    for (const char* base : {"lamp", "headlight"}) {
        if (std::string(base) == "headlight") {
            CArray<CFigure*> lights;
            doc.GetLightSources(lights);
            for (INT_PTR i = 0; i < lights.GetSize(); ++i) lights[i]->Hide();
        }
        std::string job;
        ASSERT_EQ(WriteRenderJob(&doc, camera, settings, dir, base, &job), RenderJobResult::Written);
        const std::string command = std::string(LUMIVIEW_PATH) + " --terminal '" + job + "' > /dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << base;
        const std::string bmp = ReadAll(dir + base + ".bmp");
        ASSERT_GT(bmp.size(), 54u);
        ASSERT_EQ(bmp.substr(0, 2), "BM");
        auto u32 = [&bmp](size_t at) {
            return static_cast<uint32_t>(static_cast<uint8_t>(bmp[at])) |
                   static_cast<uint32_t>(static_cast<uint8_t>(bmp[at + 1])) << 8 |
                   static_cast<uint32_t>(static_cast<uint8_t>(bmp[at + 2])) << 16 |
                   static_cast<uint32_t>(static_cast<uint8_t>(bmp[at + 3])) << 24;
        };
        const uint32_t offset = u32(10), width = u32(18), height = u32(22);
        ASSERT_EQ(width, 400u);
        ASSERT_EQ(height, 300u);
        const size_t row = (width * 3 + 3) / 4 * 4;
        ASSERT_GE(bmp.size(), offset + row * height);
        // Brightness of the pixel x, y counted from the bottom left.
        auto bright = [&](unsigned x, unsigned y) {
            const size_t at = offset + y * row + x * 3;
            return static_cast<uint8_t>(bmp[at]) + static_cast<uint8_t>(bmp[at + 1]) + static_cast<uint8_t>(bmp[at + 2]);
        };
        // The top face spans x 150..250 and y 100..200 of the picture.
        for (unsigned x : {160u, 200u, 240u})
            for (unsigned y : {110u, 150u, 190u}) EXPECT_GT(bright(x, y), 60) << base << " " << x << ", " << y;
        for (unsigned x : {20u, 140u, 260u, 380u})
            for (unsigned y : {20u, 90u, 210u, 280u}) EXPECT_EQ(bright(x, y), 0) << base << " " << x << ", " << y;
    }
}

// Scenes rendered through the job's own scene: the document's faces,
// materials, textures and lights as the job sends them, rendered by the
// library in memory. The camera looks down the z axis onto 400 x 300
// units, one pixel each; pixel (x, y) counts from the bottom left and sees
// the world point (x - 200, y - 150).
class RenderScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(doc.OnNewDocument());
        camera.viewport[2] = 400;
        camera.viewport[3] = 300;
        for (int i = 0; i < 16; ++i) camera.modelView[i] = camera.projection[i] = (i % 5 == 0) ? 1.0 : 0.0;
        camera.projection[0] = 1.0 / 200;
        camera.projection[5] = 1.0 / 150;
        camera.projection[10] = -1.0 / 1000;
        settings.width = "400";
        settings.height = "300";
        settings.passes = "1";
    }
    void TearDown() override
    {
        if (ctx) rtDeleteContext(ctx);
    }
    CMaterial* NewMaterial(float ambient, float diffuse)
    {
        auto* m = new CMaterial;
        for (int c = 0; c < 3; ++c) {
            m->m_Ambient[c] = ambient;
            m->m_Diffuse[c] = diffuse;
            m->m_Specular[c] = 0.0f;
        }
        m->m_Specular[3] = 1.0f;
        doc.AddMaterial(m);
        return m;
    }
    // A solid of the given cells (corners in order around each), all in one
    // material.
    CSolid* AddCells(const std::vector<std::array<CQuadVertex, 4>>& cells, CMaterial* material)
    {
        auto* solid = new CSolid();
        CFace& face = solid->m_CellFace;
        EXPECT_EQ(face.Init(static_cast<int>(cells.size())), 0);
        for (size_t i = 0; i < cells.size(); ++i)
            face.GetCell(static_cast<int>(i))->SetVertices(cells[i][0], cells[i][1], cells[i][2], cells[i][3]);
        face.UpdateCells();
        if (material) face.SetMaterial(material);
        EXPECT_EQ(doc.AddFigure(solid), 0);
        return solid;
    }
    // A square facing +z at height z, its texture running 0..1 over it.
    CSolid* AddSquare(double x0, double y0, double side, double z, CMaterial* material)
    {
        const CPoint3d up(0, 0, 1);
        return AddCells({{CQuadVertex(CPoint3d(x0, y0, z), up, 0, 0), CQuadVertex(CPoint3d(x0 + side, y0, z), up, 1, 0),
                          CQuadVertex(CPoint3d(x0 + side, y0 + side, z), up, 1, 1),
                          CQuadVertex(CPoint3d(x0, y0 + side, z), up, 0, 1)}},
                        material);
    }
    void Render()
    {
        ctx = rtCreateContext();
        ASSERT_NE(ctx, nullptr);
        BuildRenderScene(ctx, &doc, camera, settings);
        ASSERT_EQ(rtCompile(ctx, nullptr, nullptr), 1);
        ASSERT_EQ(rtRender(ctx, nullptr, nullptr), 1);
    }
    unsigned Pixel(unsigned x, unsigned y) const
    {
        const RtPixelBuffer* pb = rtPixelBuffer(ctx);
        return pb->pixels[x + y * pb->width];
    }
    static int Channel(unsigned pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }
    CVexoDoc doc;
    RenderCamera camera;
    RenderSettings settings;
    RtContext* ctx = nullptr;
};

// Two squares in one light from straight above: the textured one shows its
// image texel for texel (its material's white diffuse times the image), the
// plain one in the same colours shows one flat colour.
TEST_F(RenderScene, TexturedFaceShowsItsImage)
{
    CArray<CFigure*> lights;
    doc.GetLightSources(lights);
    for (INT_PTR i = 0; i < lights.GetSize(); ++i) lights[i]->Hide();
    auto* sun = new CLightSrc(CPoint3d(0, 0, 1000));
    sun->m_Kind = CLightSrc::kDirectional;
    sun->m_Direction = CPoint3d(0, 0, -1);
    for (int c = 0; c < 4; ++c) {
        sun->m_Ambient[c] = 0.0f;
        sun->m_Diffuse[c] = 1.0f;
        sun->m_Specular[c] = 0.0f;
    }
    ASSERT_EQ(doc.AddFigure(sun, 0), 0);

    // An 8 x 8 image, each texel its own colour; rows from the bottom up.
    constexpr int kSide = 8;
    const auto texel = [](int x, int y) { return std::array<int, 3>{30 * x + 10, 30 * y + 10, 200 - 20 * x}; };
    CMaterial* textured = NewMaterial(0.0f, 1.0f);
    textured->m_Texture.SetFileName("checker.png", 1);
    CTexture::Image image;
    image.width = image.height = kSide;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            for (int c : texel(x, y)) image.rgb.push_back(static_cast<BYTE>(c));
    textured->m_Texture.m_Image = image;
    CMaterial* plain = NewMaterial(0.0f, 1.0f);
    // 80 units a side: a texel is 10 x 10 pixels.
    AddSquare(-150, -40, 80, 0, textured);
    AddSquare(50, -40, 80, 0, plain);
    Render();
    const RtModelStats* stats = rtModelStats(ctx);
    EXPECT_EQ(stats->texNum, 2u);  // ambient and diffuse

    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // The middle of texel (x, y).
            const unsigned px = static_cast<unsigned>(200 - 150 + 10 * x + 5);
            const unsigned py = static_cast<unsigned>(150 - 40 + 10 * y + 5);
            const unsigned p = Pixel(px, py);
            const auto want = texel(x, y);
            EXPECT_NEAR(Channel(p, 16), want[0], 3) << x << ", " << y;
            EXPECT_NEAR(Channel(p, 8), want[1], 3) << x << ", " << y;
            EXPECT_NEAR(Channel(p, 0), want[2], 3) << x << ", " << y;
            // The plain square at the same place: white, whatever the texel.
            EXPECT_EQ(Pixel(px + 200, py), 0xFFFFFFu) << x << ", " << y;
        }
}

// The job lights the scene as the view does: while the view does not show
// its lights, by the view's eye light alone; when it does, by the lights
// that are shown.
TEST_F(RenderScene, LightsAsTheViewShowsThem)
{
    const struct {
        bool shown;
        unsigned lights;
    } cases[] = {{false, 1}, {true, 3}};
    for (const auto& c : cases) {
        camera.lightsShown = c.shown;
        RtContext* scene = rtCreateContext();
        ASSERT_NE(scene, nullptr);
        BuildRenderScene(scene, &doc, camera, settings);
        EXPECT_EQ(rtModelStats(scene)->lightNum, c.lights) << c.shown;
        rtDeleteContext(scene);
    }
}

// A new document's three lights and one light added as the program adds it
// (its defaults) over a ball on a floor: the ball is shaded, not washed out,
// and the floor is darker where the ball hides the added light.
TEST_F(RenderScene, AddedLightKeepsShadingAndShadows)
{
    // The added light: low over the floor towards +x, so that the ball's
    // shadow falls beside it, towards -x.
    ASSERT_EQ(doc.AddFigure(new CLightSrc(CPoint3d(3000, 0, 1500)), 0), 0);
    CArray<CFigure*> lights;
    doc.GetLightSources(lights);
    ASSERT_EQ(lights.GetSize(), 4);

    CMaterial* grey = NewMaterial(0.1405f, 0.6108f);
    // The floor: 300 x 300 at z 0 in 10 x 10 cells.
    std::vector<std::array<CQuadVertex, 4>> floor;
    const CPoint3d up(0, 0, 1);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            const double x = -150 + 30 * i, y = -150 + 30 * j;
            floor.push_back({CQuadVertex(CPoint3d(x, y, 0), up, 0, 0), CQuadVertex(CPoint3d(x + 30, y, 0), up, 1, 0),
                             CQuadVertex(CPoint3d(x + 30, y + 30, 0), up, 1, 1),
                             CQuadVertex(CPoint3d(x, y + 30, 0), up, 0, 1)});
        }
    AddCells(floor, grey);
    // The ball: radius 40 resting on the floor at (20, 0).
    const double r = 40;
    const CPoint3d centre(20, 0, r);
    std::vector<std::array<CQuadVertex, 4>> ball;
    const auto at = [&](int i, int j) {
        const double u = 2 * std::numbers::pi * i / 32, v = std::numbers::pi * j / 16 - std::numbers::pi / 2;
        const CPoint3d n(std::cos(v) * std::cos(u), std::cos(v) * std::sin(u), std::sin(v));
        return CQuadVertex(centre + n * r, n, 0, 0);
    };
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 16; ++j) ball.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
    AddCells(ball, grey);
    Render();

    // Grey levels over the ball's disc as the camera sees it.
    std::set<int> levels;
    for (int y = -36; y <= 36; y += 2)
        for (int x = -36; x <= 36; x += 2)
            if (x * x + y * y < 36 * 36) levels.insert(Channel(Pixel(static_cast<unsigned>(220 + x), static_cast<unsigned>(150 + y)), 8));
    EXPECT_GT(levels.size(), 16u);
    EXPECT_LT(*levels.rbegin() - *levels.begin(), 255);

    // The ball hides the added light from the floor beyond it on the far
    // side (its shadow runs along -x from the ball); the floor 100 further
    // along y is out of every shadow, and (-80, 0) is out of the other
    // lights' shadows too.
    const int shadowed = Channel(Pixel(200 - 80, 150), 8);
    const int lit = Channel(Pixel(200 - 80, 150 + 100), 8);
    // Four lights of diffuse 0.8 share 1: the added light gives the grey
    // floor 0.6108 x 0.25 x cos, cos = 1500 / |(3080, 0, 1500)| = 0.4379,
    // and its shadow takes half of that away (shadow density 0.5): 8.5 of
    // 255.
    EXPECT_NEAR(lit - shadowed, 255 * 0.6108 * 0.25 * 0.4379 * 0.5, 1.5) << shadowed << " " << lit;
    EXPECT_LT(lit, 255);
}

}  // namespace

// The render monitor, run as the program runs it: on a job file beside a
// saved model.
#include "lumisect/scenes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

using namespace scenes;
namespace fs = std::filesystem;

namespace {

std::vector<unsigned char> ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& p, const std::vector<unsigned char>& data)
{
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

uint32_t U32(const std::vector<unsigned char>& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

class Lumiview : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("lumiview_test_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "jobs");
    }
    void TearDown() override { fs::remove_all(dir); }

    // prefix goes before the program (an environment setting), args after it.
    int Run(const fs::path& job, std::string* output = nullptr, const std::string& args = "--terminal",
            const std::string& prefix = "")
    {
        fs::path log = dir / "log.txt";
        std::string cmd = prefix + " '" + LUMIVIEW_PATH + "' " + args + " '" + job.string() + "' >'" + log.string() +
                          "' 2>&1 </dev/null";
        int status = std::system(cmd.c_str());
        if (output) {
            auto bytes = ReadAll(log);
            output->assign(bytes.begin(), bytes.end());
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void WriteJob(const fs::path& job, const std::string& base)
    {
        std::ofstream out(job, std::ios::binary);
        out << "[model]\r\nfile=.\\" << base << ".rtm\r\ntitle=" << base << "\r\nwidth=24\r\nheight=16\r\n"
            << "comment=\r\n[pixbuf]\r\nfile=.\\" << base << ".rtp\r\n[image]\r\nfile=.\\" << base << ".bmp\r\n";
    }
};

// A red box on a grey floor under a point light, 24 x 16 pixels.
std::vector<unsigned char> SavedScene(int width = 24, int height = 16)
{
    RtContext* c = rtCreateContext();
    Rect(OpaqueFace(c, 0.8f, 0.2f), -150, -150, 150, 150, 0, {0, 0, -1});
    RtFace* box = OpaqueFace(c, 1, 0.2f);
    rtFaceColor(box, 1, 0, 0, RT_DIFFUSE);
    Box(box, {-20, -20, -40}, {20, 20, 0});
    RtLight* l = rtLight(c);
    rtLightType(l, RT_POINT);
    rtLightPos(l, -60, 30, -90);
    rtLightColor(l, 1, 1, 1, RT_DIFFUSE | RT_SPECULAR);
    rtLightColor(l, 0.3f, 0.3f, 0.3f, RT_AMBIENT);
    OrthoCamera(c, width, height, 100);
    rtNumPasses(c, 3);
    std::vector<unsigned char> bytes = Save(c, RT_MODEL);
    rtDeleteContext(c);
    return bytes;
}

TEST_F(Lumiview, RendersAJobToPixelBufferAndBitmap)
{
    WriteAll(dir / "jobs" / "house.rtm", SavedScene());
    WriteJob(dir / "jobs" / "house.rtjob", "house");
    std::string out;
    ASSERT_EQ(Run(dir / "jobs" / "house.rtjob", &out), 0) << out;
    EXPECT_NE(out.find("100%"), std::string::npos) << out;

    // The pixel buffer loads back through the library.
    RtContext* c = rtCreateContext();
    ASSERT_GT(Load(c, ReadAll(dir / "jobs" / "house.rtp"), RT_PIXBUF), 0);
    RtPixelBuffer* pb = rtPixelBuffer(c);
    ASSERT_EQ(pb->width, 24u);
    ASSERT_EQ(pb->height, 16u);
    EXPECT_EQ(rtRenderStats(c)->pixTraced, 24u * 16u);

    // The bitmap: a 24-bit bottom-up BMP holding the same pixels.
    auto bmp = ReadAll(dir / "jobs" / "house.bmp");
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(U32(bmp, 2), bmp.size());
    EXPECT_EQ(U32(bmp, 10), 54u);
    EXPECT_EQ(U32(bmp, 14), 40u);
    EXPECT_EQ(U32(bmp, 18), 24u);
    EXPECT_EQ(U32(bmp, 22), 16u);
    EXPECT_EQ(bmp[28], 24);
    ASSERT_EQ(bmp.size(), 54u + 24 * 3 * 16);
    for (unsigned y = 0; y < 16; ++y)
        for (unsigned x = 0; x < 24; ++x) {
            size_t at = 54 + (y * 24 + x) * 3;
            unsigned p = pb->pixels[x + y * 24];
            ASSERT_EQ(bmp[at], Blue(p));
            ASSERT_EQ(bmp[at + 1], Green(p));
            ASSERT_EQ(bmp[at + 2], Red(p));
        }
    // The box is red and the floor grey in the middle row.
    unsigned centre = pb->pixels[12 + 8 * 24];
    EXPECT_GT(Red(centre), 2 * Green(centre));
    rtDeleteContext(c);

    // An independent reader agrees, when one is installed.
    if (std::system("command -v identify >/dev/null 2>&1") == 0) {
        fs::path log = dir / "identify.txt";
        std::string cmd = "identify -format '%m %w %h' '" + (dir / "jobs" / "house.bmp").string() + "' >'" +
                          log.string() + "' 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        auto bytes = ReadAll(log);
        std::string text(bytes.begin(), bytes.end());
        // "BMP" or "BMP3" (the version with the 40-byte header), then the size.
        EXPECT_EQ(text.rfind("BMP", 0), 0u) << text;
        EXPECT_NE(text.find(" 24 16"), std::string::npos) << text;
    }
}

TEST_F(Lumiview, BadJobsFailWithAMessage)
{
    struct Case {
        const char* name;
        std::string job;
        std::vector<unsigned char> model;
        const char* message;
    };
    std::vector<unsigned char> good = SavedScene();
    std::vector<unsigned char> damaged(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<unsigned char> noise(300, 0x5A);
    const std::string full = "[model]\nfile=m.rtm\n[pixbuf]\nfile=m.rtp\n[image]\nfile=m.bmp\n";
    std::vector<Case> cases = {
        {"missing job", "", {}, "cannot open"},
        {"not an ini file", "just text", good, "not a rendering job"},
        {"no image section", "[model]\nfile=m.rtm\n[pixbuf]\nfile=m.rtp\n", good, "not a rendering job"},
        {"missing model", full, {}, "cannot open"},
        {"damaged model", full, damaged, "damaged"},
        {"noise", full, std::vector<unsigned char>(noise), "damaged"},
        {"empty viewport", full, SavedScene(0, 16), "empty"},
        {"huge viewport", full, SavedScene(100000, 100000), "too large"},
        // A pair of quotes names no file (not the job's folder).
        {"quoted empty name", "[model]\nfile=m.rtm\n[pixbuf]\nfile=\"\"\n[image]\nfile=m.bmp\n", good,
         "names no file"},
        // A job is a few lines: a large file is refused before it is read.
        {"oversized job", full + std::string(70000, ';'), good, "far larger than a job"},
    };
    for (const Case& k : cases) {
        fs::path job = dir / "jobs" / "m.rtjob";
        fs::remove(job);
        fs::remove(dir / "jobs" / "m.rtm");
        if (!k.job.empty()) {
            std::ofstream(job) << k.job;
        }
        if (!k.model.empty()) WriteAll(dir / "jobs" / "m.rtm", k.model);
        std::string out;
        EXPECT_EQ(Run(job, &out), 1) << k.name << ": " << out;
        EXPECT_NE(out.find(k.message), std::string::npos) << k.name << ": " << out;
        EXPECT_FALSE(fs::exists(dir / "jobs" / "m.bmp")) << k.name;
    }
}

// How the monitor is started: a display that does not answer leaves it on the
// terminal (it must not hang or fail there); a wrong argument list is a usage
// error that touches no file.
TEST_F(Lumiview, ChoosesItsScreenAndChecksItsArguments)
{
    struct Case {
        const char* name;
        std::string prefix, args;
        int status;
        const char* output;
        bool image;
    };
    const Case cases[] = {
        {"no display", "env -u DISPLAY", "", 0, "100%", true},
        {"display that does not answer", "env DISPLAY=:4093", "", 0, "100%", true},
        {"terminal asked for", "env DISPLAY=:4093", "--terminal", 0, "100%", true},
        {"two jobs", "env -u DISPLAY", "'" + (dir / "jobs" / "other.rtjob").string() + "'", 2, "usage", false},
    };
    for (const Case& k : cases) {
        fs::remove(dir / "jobs" / "house.bmp");
        WriteAll(dir / "jobs" / "house.rtm", SavedScene());
        WriteJob(dir / "jobs" / "house.rtjob", "house");
        std::string out;
        EXPECT_EQ(Run(dir / "jobs" / "house.rtjob", &out, k.args, k.prefix), k.status) << k.name << ": " << out;
        EXPECT_NE(out.find(k.output), std::string::npos) << k.name << ": " << out;
        EXPECT_EQ(fs::exists(dir / "jobs" / "house.bmp"), k.image) << k.name;
    }
}

}  // namespace

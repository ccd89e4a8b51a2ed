// lumiview: the render monitor's job runner. Renders one rendering job:
//
//   lumiview JOB.rtjob
//
// The job is an INI file whose [model], [pixbuf] and [image] sections name
// (key "file") the model to render, and the pixel buffer (".rtp") and image
// (".bmp") to write. Relative names are taken from the job's own folder;
// backslashes are accepted as folder separators. Progress is shown on the
// terminal or in the monitor's window. Exit status 0 on success, 1 when the job fails, 2 on bad usage.
#include "lumisect/lumisect.h"
#include "lumisect/lumiview_job.h"
#include "platform/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool ReadFile(const fs::path& path, std::vector<unsigned char>& out, std::string& error)
{
    // A job may name a folder or a device; reading one of those makes the
    // stream buffer throw instead of failing, so only plain files are read.
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        error = "cannot open " + path.string() + ": not a file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    try {
        out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        error = "cannot read " + path.string();
        return false;
    }
    if (in.bad()) {
        error = "cannot read " + path.string();
        return false;
    }
    return true;
}

struct Reader {
    const std::vector<unsigned char>* data;
    size_t pos;
};

int ReadBytes(void* user, void* buffer, unsigned size)
{
    Reader* r = static_cast<Reader*>(user);
    size_t left = r->data->size() - r->pos;
    size_t n = size < left ? size : left;
    if (n) std::memcpy(buffer, r->data->data() + r->pos, n);
    r->pos += n;
    return static_cast<int>(n);
}

int WriteBytes(void* user, const void* data, unsigned size)
{
    auto* out = static_cast<std::vector<unsigned char>*>(user);
    const unsigned char* p = static_cast<const unsigned char*>(data);
    out->insert(out->end(), p, p + size);
    return static_cast<int>(size);
}

void PutU16(std::vector<unsigned char>& v, unsigned x)
{
    v.push_back(static_cast<unsigned char>(x));
    v.push_back(static_cast<unsigned char>(x >> 8));
}

void PutU32(std::vector<unsigned char>& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<unsigned char>(x >> (8 * i)));
}

// A 24-bit bottom-up BMP; pixel row 0 is the bottom row in both.
std::vector<unsigned char> MakeBmp(const RtPixelBuffer& pb)
{
    const uint32_t rowBytes = (pb.width * 3 + 3) & ~3u;
    const uint32_t imageBytes = rowBytes * pb.height;
    std::vector<unsigned char> v;
    v.reserve(54 + imageBytes);
    v.push_back('B');
    v.push_back('M');
    PutU32(v, 54 + imageBytes);
    PutU32(v, 0);
    PutU32(v, 54);
    PutU32(v, 40);
    PutU32(v, pb.width);
    PutU32(v, pb.height);
    PutU16(v, 1);
    PutU16(v, 24);
    PutU32(v, 0);
    PutU32(v, imageBytes);
    PutU32(v, 2835);
    PutU32(v, 2835);
    PutU32(v, 0);
    PutU32(v, 0);
    for (unsigned y = 0; y < pb.height; ++y) {
        const unsigned* row = pb.pixels + static_cast<size_t>(y) * pb.width;
        for (unsigned x = 0; x < pb.width; ++x) {
            v.push_back(static_cast<unsigned char>(row[x]));
            v.push_back(static_cast<unsigned char>(row[x] >> 8));
            v.push_back(static_cast<unsigned char>(row[x] >> 16));
        }
        for (uint32_t pad = pb.width * 3; pad < rowBytes; ++pad) v.push_back(0);
    }
    return v;
}

class Terminal : public lumiview::Screen {
public:
    void Title(const std::string& title) override { std::printf("%s\n", title.c_str()); }
    bool Progress(const char* stage, int percent, const RtPixelBuffer*) override
    {
        if (stage != stage_) {
            if (stage_) std::printf("\n");
            stage_ = stage;
            shown_ = -1;
        }
        if (percent == shown_) return true;
        shown_ = percent;
        char bar[41];
        int filled = percent * 40 / 100;
        for (int i = 0; i < 40; ++i) bar[i] = i < filled ? '#' : '.';
        bar[40] = 0;
        std::printf("\r%-10s [%s] %3d%%", stage, bar, percent);
        std::fflush(stdout);
        return true;
    }
    void Finish(const RtPixelBuffer*, const std::string& message, bool failed) override
    {
        if (stage_) std::printf("\n");
        stage_ = nullptr;
        if (failed) std::fprintf(stderr, "lumiview: %s\n", message.c_str());
        else std::printf("%s\n", message.c_str());
    }

private:
    const char* stage_ = nullptr;
    int shown_ = -1;
};

struct Progress {
    RtContext* ctx;
    lumiview::Screen* screen;
    const char* stage;
    bool compiling;
    bool stopped;
};

int OnProgress(void* user)
{
    Progress& p = *static_cast<Progress*>(user);
    int percent;
    const RtPixelBuffer* picture = nullptr;
    if (p.compiling) {
        percent = static_cast<int>(rtCompilerStats(p.ctx)->progress);
    } else {
        const RtRenderStats* s = rtRenderStats(p.ctx);
        percent = s->pixNum ? static_cast<int>(static_cast<unsigned long long>(s->pixTraced) * 100 / s->pixNum) : 100;
        picture = rtPixelBuffer(p.ctx);
    }
    if (percent > 100) percent = 100;
    if (p.screen->Progress(p.stage, percent, picture)) return 1;
    p.stopped = true;
    return 0;
}

}  // namespace

std::unique_ptr<lumiview::Screen> lumiview::TerminalScreen() { return std::make_unique<Terminal>(); }

int lumiview::RunJob(const fs::path& jobFile, RtContext* ctx, unsigned long long maxPixels, Screen* screen)
{
    std::unique_ptr<Screen> terminal;
    if (!screen) {
        terminal = TerminalScreen();
        screen = terminal.get();
    }
    auto Fail = [screen](const std::string& message) {
        screen->Finish(nullptr, message, true);
        return 1;
    };
    std::string error;
    std::error_code sizeError;
    // The job is a few lines: a huge file named by mistake is refused
    // before it is read.
    const auto jobSize = fs::file_size(jobFile, sizeError);
    if (!sizeError && jobSize > lumiview::kMaxJobBytes)
        return Fail(jobFile.string() + " is not a rendering job: it is far larger than a job");
    std::vector<unsigned char> bytes;
    if (!ReadFile(jobFile, bytes, error)) return Fail(error);
    const fs::path dir = jobFile.has_parent_path() ? jobFile.parent_path() : fs::path(".");
    lumiview::Job job;
    if (!lumiview::ParseJob(bytes.data(), bytes.size(), dir, job, &error)) return Fail(jobFile.string() + " " + error);
    const fs::path& modelPath = job.model;
    const fs::path& pixPath = job.pixbuf;
    const fs::path& imagePath = job.image;

    std::vector<unsigned char> model;
    if (!ReadFile(modelPath, model, error)) return Fail(error);
    Reader reader{&model, 0};
    if (rtLoad(ctx, ReadBytes, &reader, RT_MODEL) < 0)
        return Fail(modelPath.string() + " is not a lumisect model or is damaged");

    if (!job.title.empty()) screen->Title(job.title);

    // The viewport stored in the model decides the image size; a damaged or
    // hand-made model must not make the monitor try to fill gigabytes. The
    // viewport sits before the state word and the nine statistics at the end
    // of the model section.
    std::vector<unsigned char> saved;
    if (rtSave(ctx, WriteBytes, &saved, RT_MODEL) < 0 || saved.size() < 56)
        return Fail("cannot read the model's camera");
    const size_t at = saved.size() - 36 - 4 - 16;
    auto word = [&](size_t i) {
        return static_cast<uint32_t>(saved[i] | saved[i + 1] << 8 | saved[i + 2] << 16) |
               static_cast<uint32_t>(saved[i + 3]) << 24;
    };
    const unsigned long long width = word(at + 8), height = word(at + 12);
    if (width == 0 || height == 0) return Fail("the model's viewport is empty; there is no image to write");
    if (width * height > maxPixels)
        return Fail("the model's viewport (" + std::to_string(width) + " x " + std::to_string(height) +
                    ") is too large for an image");

    Progress progress{ctx, screen, "Compiling", true, false};
    if (!rtCompile(ctx, OnProgress, &progress)) {
        if (progress.stopped) return Fail("stopped while compiling; nothing was written");
        return Fail("the model holds no usable triangles or memory ran out while compiling it");
    }
    screen->Progress("Compiling", 100, nullptr);

    progress = Progress{ctx, screen, "Rendering", false, false};
    if (!rtRender(ctx, OnProgress, &progress)) {
        if (progress.stopped) return Fail("stopped while rendering; nothing was written");
        return Fail("the model's camera cannot be used (its matrices cannot be inverted) or memory ran out");
    }
    screen->Progress("Rendering", 100, rtPixelBuffer(ctx));

    const RtPixelBuffer* pb = rtPixelBuffer(ctx);
    if (pb->width == 0 || pb->height == 0) return Fail("the model's viewport is empty; there is no image to write");

    std::vector<unsigned char> pix;
    if (rtSave(ctx, WriteBytes, &pix, RT_PIXBUF) < 0) return Fail("cannot store the pixel buffer");
    // All or nothing, so a failed write never destroys an earlier result.
    if (!WriteFileAtomically(pixPath.string(), pix.data(), pix.size(), &error)) return Fail(error);
    const std::vector<unsigned char> bmp = MakeBmp(*pb);
    if (!WriteFileAtomically(imagePath.string(), bmp.data(), bmp.size(), &error)) return Fail(error);
    const RtRenderStats* s = rtRenderStats(ctx);
    screen->Finish(pb, std::to_string(pb->width) + " x " + std::to_string(pb->height) + " pixels, " +
                           std::to_string(s->lumisectd) + " rays: " + imagePath.string(),
                   false);
    return 0;
}

// Runs the render monitor's job runner as a whole on hostile input: the
// first two bytes give the length of the job text, the rest is the model
// file it may name ("model.rtm"). The runner reads the job and the model,
// compiles, renders (images and rays held few here) and writes the pixel
// buffer and the picture. Jobs that would read or write outside the scratch folder are
// not run. The runner answers 0 or 1; when it answers 0 both files are
// there and the picture is a whole BMP.
#include "fuzz/temp_files.h"
#include "lumisect/lumisect.h"
#include "lumisect/lumiview_job.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

constexpr unsigned long long kMaxPixels = 48 * 48;

bool Inside(const fs::path& path, const fs::path& folder)
{
    const fs::path p = path.lexically_normal();
    const std::string s = p.string(), f = folder.string() + "/";
    return s.compare(0, f.size(), f) == 0 && s.find("/..") == std::string::npos && s.size() > f.size();
}

// A job's rays grow with its pixels, its samples per pixel, its lights'
// shadow samples and its reflection depth, to a million and more for the
// small pictures allowed here; the runner's answers are the same after a
// few thousand. The job is stopped past this many, as a user stops one in
// the monitor, which tries that path too.
constexpr unsigned kMaxRays = 8192;

// The terminal's progress, stopping the render once the rays run out.
class RayBudget : public lumiview::Screen {
public:
    explicit RayBudget(RtContext* ctx) : ctx_(ctx), terminal_(lumiview::TerminalScreen()) {}
    void Title(const std::string& title) override { terminal_->Title(title); }
    bool Progress(const char* stage, int percent, const RtPixelBuffer* picture) override
    {
        if (rtRenderStats(ctx_)->lumisectd > kMaxRays) return false;
        return terminal_->Progress(stage, percent, picture);
    }
    void Finish(const RtPixelBuffer* picture, const std::string& message, bool failed) override
    {
        terminal_->Finish(picture, message, failed);
    }

private:
    RtContext* ctx_;
    std::unique_ptr<lumiview::Screen> terminal_;
};

uint32_t Word(const std::string& b, size_t at)
{
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const size_t jobSize = std::min<size_t>(data[0] | data[1] << 8, size - 2);
    const uint8_t* job = data + 2;
    const uint8_t* model = job + jobSize;
    const size_t modelSize = size - 2 - jobSize;

    const fs::path folder = fuzz_files::Folder();
    lumiview::Job parsed;
    std::string error;
    if (!lumiview::ParseJob(job, jobSize, folder, parsed, &error)) return 0;
    if (!Inside(parsed.model, folder) || !Inside(parsed.pixbuf, folder) || !Inside(parsed.image, folder)) return 0;
    // Each input starts from an empty folder: an earlier job may have left
    // files or folders under any name.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) fs::remove_all(entry.path(), ec);
    fuzz_files::Write("model.rtm", model, modelSize);
    const std::string jobPath = fuzz_files::Write("job.rtjob", job, jobSize);

    RtContext* ctx = rtCreateContext();
    Check(ctx != nullptr);
    // The runner's progress and complaints are no part of the check.
    std::fflush(stdout);
    int rc;
    {
        RayBudget screen(ctx);
        rc = lumiview::RunJob(jobPath, ctx, kMaxPixels, &screen);
    }
    rtDeleteContext(ctx);
    Check(rc == 0 || rc == 1);
    if (rc == 0) {
        Check(fs::is_regular_file(parsed.pixbuf) && fs::is_regular_file(parsed.image));
        const std::string bmp = fuzz_files::Read(parsed.image.string());
        Check(bmp.size() >= 54 && bmp[0] == 'B' && bmp[1] == 'M' && Word(bmp, 2) == bmp.size());
        const uint32_t w = Word(bmp, 18), h = Word(bmp, 22);
        Check(w > 0 && h > 0 && static_cast<unsigned long long>(w) * h <= kMaxPixels);
        Check(bmp.size() == 54 + static_cast<size_t>((w * 3 + 3) & ~3u) * h);
    }
    // Nothing half-written is left beside the results: no file but the
    // job's own (which may carry any name, the writer's marker too) is a
    // writer's temporary.
    const fs::path named[] = {fs::path(jobPath).lexically_normal(), parsed.model.lexically_normal(),
                              parsed.pixbuf.lexically_normal(), parsed.image.lexically_normal()};
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const fs::path p = entry.path().lexically_normal();
        if (std::find(std::begin(named), std::end(named), p) != std::end(named)) continue;
        Check(p.filename().string().find(".vexo-") == std::string::npos);
    }
    return 0;
}

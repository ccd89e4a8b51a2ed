// lumiview: the render monitor.
//
//   lumiview JOB.rtjob
//
// Exit status 0 on success, 1 when the job fails, 2 on bad usage.
#include "lumisect/lumisect.h"
#include "lumisect/lumiview_job.h"

#include <cstdio>
#include <exception>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: lumiview JOB.rtjob\n");
        return 2;
    }
    RtContext* ctx = rtCreateContext();
    if (!ctx) {
        std::fprintf(stderr, "lumiview: out of memory\n");
        return 1;
    }
    int rc;
    try {
        rc = lumiview::RunJob(std::filesystem::path(argv[1]), ctx, lumiview::kMaxImagePixels);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lumiview: %s\n", e.what());
        rc = 1;
    }
    rtDeleteContext(ctx);
    return rc;
}

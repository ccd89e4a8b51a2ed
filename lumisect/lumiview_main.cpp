// lumiview: the render monitor.
//
//   lumiview [--terminal] JOB.rtjob
//
// With an X display it shows the progress and the picture in a small window
// that stays until it is closed; without one, or with --terminal, progress
// goes to the terminal. Exit status 0 on success, 1 when the job fails, 2 on
// bad usage.
#include "lumisect/lumisect.h"
#include "lumisect/lumiview_job.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>

int main(int argc, char** argv)
{
    bool terminal = false;
    const char* job = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--terminal") == 0) terminal = true;
        else if (!job) job = argv[i];
        else job = nullptr, argc = -1;
    }
    if (!job || argc < 0) {
        std::fprintf(stderr, "usage: lumiview [--terminal] JOB.rtjob\n");
        return 2;
    }
    RtContext* ctx = rtCreateContext();
    if (!ctx) {
        std::fprintf(stderr, "lumiview: out of memory\n");
        return 1;
    }
    std::unique_ptr<lumiview::Screen> screen;
    if (!terminal) screen = lumiview::WindowScreen();
    if (!screen) screen = lumiview::TerminalScreen();
    int rc;
    try {
        rc = lumiview::RunJob(std::filesystem::path(job), ctx, lumiview::kMaxImagePixels, screen.get());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lumiview: %s\n", e.what());
        rc = 1;
    }
    rtDeleteContext(ctx);
    return rc;
}

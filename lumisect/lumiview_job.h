// The render monitor's job file: an INI text whose [model], [pixbuf] and
// [image] sections name (key "file") the model to render and the pixel
// buffer and image to write. Kept apart from the monitor's main so the
// reader can be tried on its own: job files come from elsewhere and are
// read as hostile text.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

struct RtContext;
struct RtPixelBuffer;

namespace lumiview {

// Sections and keys in lower case, values trimmed; lines before the first
// section, without '=' or starting with ';' or '#' are ignored.
using Ini = std::map<std::string, std::map<std::string, std::string>>;
Ini ParseIni(const unsigned char* bytes, size_t size);

// A job file is a handful of short lines; anything larger is not one.
constexpr size_t kMaxJobBytes = 64 * 1024;

struct Job {
    std::filesystem::path model, pixbuf, image;
    std::string title;  // [model] title, shown before rendering; may be empty
};

// The job's three files, relative names taken from jobDir and backslashes
// read as folder separators. False with *error set when the text is too
// large or a section lacks its "file".
bool ParseJob(const unsigned char* bytes, size_t size, const std::filesystem::path& jobDir, Job& job,
              std::string* error);

// The largest image the monitor makes, in pixels (three bytes each).
constexpr unsigned long long kMaxImagePixels = 0x7FFF0000ull / 3;

// Where the monitor shows its work: a progress line on the terminal, or a
// window with a progress bar and the picture as it sharpens.
class Screen {
public:
    virtual ~Screen() = default;
    virtual void Title(const std::string& title) = 0;
    // A stage ("Compiling", "Rendering") at 0-100 percent, with the picture
    // so far while rendering (else null). False when the user asked to stop.
    virtual bool Progress(const char* stage, int percent, const RtPixelBuffer* picture) = 0;
    // The end of the job: the finished picture (null when there is none) and
    // the line that says how it went. A window stays until the user closes it.
    virtual void Finish(const RtPixelBuffer* picture, const std::string& message, bool failed) = 0;
};

std::unique_ptr<Screen> TerminalScreen();
// A window on the X display named by DISPLAY; null when there is none or it
// cannot be opened (the monitor then keeps to the terminal).
std::unique_ptr<Screen> WindowScreen();

// Runs the job in the file with the context: reads the model it names,
// renders it (refused past maxPixels) and writes the pixel buffer and the
// image. Progress goes to the screen (the terminal when none is given),
// failures also to stderr. Returns the exit status: 0 done, 1 failed.
int RunJob(const std::filesystem::path& jobFile, RtContext* ctx, unsigned long long maxPixels,
           Screen* screen = nullptr);

}  // namespace lumiview

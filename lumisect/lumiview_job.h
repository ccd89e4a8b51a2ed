// The render monitor's job file: an INI text whose [model], [pixbuf] and
// [image] sections name (key "file") the model to render and the pixel
// buffer and image to write. Kept apart from the monitor's main so the
// reader can be tried on its own: job files come from elsewhere and are
// read as hostile text.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>

struct RtContext;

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

// Runs the job in the file with the context: reads the model it names,
// renders it (refused past maxPixels) and writes the pixel buffer and the
// image. Progress goes to the terminal, failures to stderr. Returns the
// exit status: 0 done, 1 failed.
int RunJob(const std::filesystem::path& jobFile, RtContext* ctx, unsigned long long maxPixels);

}  // namespace lumiview

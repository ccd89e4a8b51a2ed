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

}  // namespace lumiview

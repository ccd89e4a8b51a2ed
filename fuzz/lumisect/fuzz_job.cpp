// Feeds hostile bytes to the render monitor's job reader. The parsed
// sections and keys must be lower case and trimmed, writing them out as a
// job and reading that again must give the same, and an accepted job names
// three files.
#include "lumisect/lumiview_job.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

bool Clean(const std::string& s)
{
    for (char c : s)
        if ((c >= 'A' && c <= 'Z') || c == '\n') return false;
    const std::string blank = " \t\r\n";
    return s.empty() || (blank.find(s.front()) == std::string::npos && blank.find(s.back()) == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > lumiview::kMaxJobBytes) return 0;
    const lumiview::Ini ini = lumiview::ParseIni(data, size);
    std::string text;
    for (const auto& [section, keys] : ini) {
        Check(!section.empty() && Clean(section) && section.find(']') == std::string::npos);
        text += "[" + section + "]\n";
        for (const auto& [key, value] : keys) {
            Check(Clean(key) && key.find('=') == std::string::npos);
            Check(value.find('\n') == std::string::npos);
            text += key + "=" + value + "\n";
        }
    }
    Check(lumiview::ParseIni(reinterpret_cast<const unsigned char*>(text.data()), text.size()) == ini);

    lumiview::Job job;
    std::string error;
    if (lumiview::ParseJob(data, size, "/jobs/today", job, &error)) {
        Check(!job.model.empty() && !job.pixbuf.empty() && !job.image.empty());
        Check(error.empty());
    } else {
        Check(!error.empty());
    }
    return 0;
}

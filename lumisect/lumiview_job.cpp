/*
 * Turns the raw bytes of a job file into three resolved paths and a title. ParseJob checks the
 * size, has ParseIni build the section map, looks up the required names and passes each through
 * JobPath. Nothing here touches the disk or keeps state between calls. A refusal returns false
 * with a reason worded to follow the job file's name.
 */
#include "lumisect/lumiview_job.h"

namespace lumiview {

namespace fs = std::filesystem;

namespace {

std::string Trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

fs::path JobPath(const fs::path& jobDir, std::string name)
{
    for (char& c : name)
        if (c == '\\') c = '/';
    if (name.size() >= 2 && name[0] == '"' && name.back() == '"') name = Trim(name.substr(1, name.size() - 2));
    // An empty name (a bare pair of quotes) names no file: not the job's folder.
    if (name.empty()) return {};
    fs::path p(name);
    return p.is_absolute() ? p : (jobDir / p).lexically_normal();
}

}  // namespace

// Windows profile files: [section], key=value, ';' comments, any case.
Ini ParseIni(const unsigned char* bytes, size_t size)
{
    Ini ini;
    std::string text(reinterpret_cast<const char*>(bytes), size);
    // A UTF-8 byte order mark left in place would hide a '[' that opens the first line.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    std::string section;
    size_t pos = 0;
    // When the last line has no newline, end is the text size, so pos becomes size + 1 and the
    // loop stops.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            size_t close = line.find(']');
            // For "[model]" close is 6, so 5 characters are taken; without a ']' the rest of the
            // line is the name.
            section = Lower(Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos || section.empty()) continue;
        // Only the first '=' splits, so a value may contain more; a repeated key keeps its last
        // value.
        ini[section][Lower(Trim(line.substr(0, eq)))] = Trim(line.substr(eq + 1));
    }
    return ini;
}

bool ParseJob(const unsigned char* bytes, size_t size, const fs::path& jobDir, Job& job, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (size > kMaxJobBytes)
        return fail("is not a rendering job: " + std::to_string(size) + " bytes is far more than a job holds");
    const Ini ini = ParseIni(bytes, size);
    // A missing section or key reads as empty, just like a blank value.
    auto value = [&](const char* section, const char* key) -> std::string {
        auto s = ini.find(section);
        if (s == ini.end()) return {};
        auto k = s->second.find(key);
        return k == s->second.end() ? std::string() : k->second;
    };
    const std::string modelName = value("model", "file"), pixName = value("pixbuf", "file"),
                      imageName = value("image", "file");
    if (modelName.empty() || pixName.empty() || imageName.empty())
        return fail("is not a rendering job: it needs the key \"file\" in each of the sections "
                    "[model], [pixbuf] and [image]");
    job.model = JobPath(jobDir, modelName);
    job.pixbuf = JobPath(jobDir, pixName);
    job.image = JobPath(jobDir, imageName);
    job.title = value("model", "title");
    // A value of two quotes passes the earlier check, but JobPath reduces it to an empty path.
    if (job.model.empty() || job.pixbuf.empty() || job.image.empty())
        return fail("is not a rendering job: a \"file\" key names no file");
    return true;
}

}  // namespace lumiview

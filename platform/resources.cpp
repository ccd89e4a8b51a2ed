/*
 * Parses the embedded string table once, on the first lookup, into a map from id to text. Both
 * lookups share that map, which is not changed afterwards.
 */
#include "platform/resources.h"

#include <cstdlib>
#include <string_view>
#include <unordered_map>

namespace {

std::unordered_map<UINT, std::string> ParseTable(std::string_view text)
{
    std::unordered_map<UINT, std::string> table;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // Steps over the newline; after a last line without one, pos passes the end and the loop
        // stops.
        pos = end + 1;
        if (line.empty() || line[0] == '#') continue;
        size_t tab = line.find('\t');
        if (tab == std::string_view::npos) continue;
        UINT id = static_cast<UINT>(std::strtoul(std::string(line.substr(0, tab)).c_str(), nullptr, 10));
        std::string value;
        std::string_view raw = line.substr(tab + 1);
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\\' && i + 1 < raw.size()) {
                char n = raw[i + 1];
                if (n == 'n') { value += '\n'; ++i; continue; }
                if (n == 't') { value += '\t'; ++i; continue; }
                if (n == '\\') { value += '\\'; ++i; continue; }
            }
            // An unknown escape keeps its backslash, as does a backslash at the end of the line.
            value += raw[i];
        }
        // A repeated id takes the later line's text.
        table[id] = std::move(value);
    }
    return table;
}

const std::unordered_map<UINT, std::string>& Table()
{
    static const auto table = ParseTable(vexo_resources::StringTableText());
    return table;
}

}  // namespace

CString LoadResString(UINT id)
{
    auto it = Table().find(id);
    return it == Table().end() ? CString() : CString(it->second);
}

bool HasResString(UINT id) { return Table().count(id) != 0; }

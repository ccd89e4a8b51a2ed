// The text of a macro listing: lines, commands and numbers. Kept apart from
// the listing dialog so the reader can be tried on its own: a "*.lst" file
// may come from anywhere.
#include "app/shell/MacroListing.h"

#include <cstdlib>
#include <string>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

namespace macro {

bool SplitListing(const char* text, std::vector<CString>& lines, int* longLine)
{
    lines.clear();
    if (longLine) *longLine = 0;
    if (!text) return true;
    std::vector<CString> out;
    const char* p = text;
    while (*p) {
        const char* end = p;
        while (*end && *end != '\r' && *end != '\n') ++end;
        const auto length = end - p;
        if (length > kMaxLineLength) {
            if (longLine) *longLine = static_cast<int>(out.size()) + 1;
            return false;
        }
        out.emplace_back(std::string(p, static_cast<size_t>(length)).c_str());
        if (*end == '\r') ++end;
        if (*end == '\n') ++end;
        p = end;
    }
    lines = std::move(out);
    return true;
}

void SplitCommand(const CString& line, CString& name, CString& argument)
{
    const std::string s = line.GetString();
    size_t start = 0;
    while (start < s.size() && s[start] == '=') ++start;
    const size_t eq = s.find('=', start);
    const std::string head = s.substr(start, eq == std::string::npos ? std::string::npos : eq - start);
    argument = eq == std::string::npos ? CString() : CString(s.substr(eq + 1).c_str());
    // Digits around the name number the lines of a listing; they are no
    // part of the command. A name of digits only stays as it is.
    size_t from = 0;
    while (from < head.size() && IsDigit(head[from])) ++from;
    if (from == head.size()) {
        name = head.c_str();
        return;
    }
    size_t to = from;
    while (to < head.size() && !IsDigit(head[to])) ++to;
    name = head.substr(from, to - from).c_str();
}

int ReadNumbers(const char* text, double* out, int max)
{
    int count = 0;
    const char* p = text ? text : "";
    while (count < max) {
        while (*p == ' ' || *p == '\t') ++p;
        if (!*p) break;
        char* end = nullptr;
        const double value = std::strtod(p, &end);
        if (end == p) break;
        out[count++] = value;
        p = end;
    }
    return count;
}

}  // namespace macro

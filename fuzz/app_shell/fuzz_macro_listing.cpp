// Feeds hostile bytes to the macro listing reader the way a "*.lst" file
// reaches it: Windows-1251 text made UTF-8, split into lines, each line into
// a command and its argument, the argument into numbers. Every accepted
// line is short and whole, splitting what was split changes nothing, and a
// refused listing names a line that really is too long.
#include "app/shell/MacroListing.h"
#include "platform/codepage.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

// The lines as a reader with no limit sees them.
std::vector<std::string> PlainLines(const std::string& text)
{
    std::vector<std::string> out;
    size_t p = 0;
    while (p < text.size()) {
        size_t end = p;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
        out.push_back(text.substr(p, end - p));
        if (end < text.size() && text[end] == '\r') ++end;
        if (end < text.size() && text[end] == '\n') ++end;
        p = end;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = Cp1251ToUtf8(bytes);
    // The listing is kept as a C string: it ends at the first NUL.
    const std::string kept = text.c_str();
    const std::vector<std::string> plain = PlainLines(kept);

    std::vector<CString> lines;
    int longLine = -1;
    const bool ok = macro::SplitListing(kept.c_str(), lines, &longLine);
    if (!ok) {
        Check(lines.empty() && longLine >= 1 && static_cast<size_t>(longLine) <= plain.size());
        Check(plain[static_cast<size_t>(longLine) - 1].size() > static_cast<size_t>(macro::kMaxLineLength));
        for (int i = 0; i + 1 < longLine; ++i)
            Check(plain[static_cast<size_t>(i)].size() <= static_cast<size_t>(macro::kMaxLineLength));
        return 0;
    }
    Check(longLine == 0 && lines.size() == plain.size());
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string line = lines[i].GetString();
        Check(line == plain[i] && line.size() <= static_cast<size_t>(macro::kMaxLineLength));
        joined += line + "\r\n";

        CString name, argument;
        macro::SplitCommand(lines[i], name, argument);
        const std::string n = name.GetString(), a = argument.GetString();
        Check(n.find('=') == std::string::npos);
        Check(n.size() + a.size() <= line.size());
        // The argument is the end of the line, after an "=".
        if (!a.empty()) Check(line.size() > a.size() && line.compare(line.size() - a.size(), a.size(), a) == 0 &&
                              line[line.size() - a.size() - 1] == '=');
        double v[9];
        const int count = macro::ReadNumbers(a.c_str(), v, 9);
        Check(count >= 0 && count <= 9);
    }
    // A listing written out line by line reads back the same.
    std::vector<CString> again;
    Check(macro::SplitListing(joined.c_str(), again, nullptr) && again.size() == lines.size());
    for (size_t i = 0; i < lines.size(); ++i) Check(again[i] == lines[i]);
    return 0;
}

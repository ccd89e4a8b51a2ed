/*
 * Turns texts from the settings file into a window placement, a tolerance or a number, and answers
 * with a default, a clamped value or false when a text is unusable. ParsePlacement,
 * ToleranceFromText and LeadingInt do so silently. CheckedInt and CheckedNumberText trim the text,
 * parse its beginning and hand a refused value to ReportUnused, which writes to the function held
 * in g_Log or to standard error.
 */
#include "app/shell/SettingsText.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace settings {

bool ParsePlacement(const char* text, CRect& normal, bool& maximised)
{
    if (!text) return false;
    long long v[10];
    const char* p = text;
    for (int i = 0; i < 10; ++i) {
        if (i > 0) {
            if (*p != ',') return false;
            ++p;
        }
        char* end = nullptr;
        errno = 0;
        // strtoll skips blanks before a number, so "1, 2" is read, but a blank before a comma
        // fails the comma test.
        v[i] = std::strtoll(p, &end, 10);
        if (end == p || errno == ERANGE) return false;
        // The window's own numbers are ints; the first two are stored unsigned.
        const long long low = i < 2 ? -static_cast<long long>(UINT_MAX) : INT_MIN;
        const long long high = i < 2 ? static_cast<long long>(UINT_MAX) : INT_MAX;
        if (v[i] < low || v[i] > high) return false;
        p = end;
    }
    // Taken in long long, since int ends such as -2147483648 and 2147483647 would overflow an int
    // difference.
    const long long width = v[8] - v[6], height = v[9] - v[7];
    if (width < 100 || height < 100 || width > 20000 || height > 20000) return false;
    // The outputs are written after the last check, so a false result leaves the caller's values
    // as they were.
    normal = CRect(static_cast<int>(v[6]), static_cast<int>(v[7]), static_cast<int>(v[8]), static_cast<int>(v[9]));
    // The conversion wraps, so -1 and 4294967295 give the same UINT.
    const UINT flags = static_cast<UINT>(v[0]), show = static_cast<UINT>(v[1]);
    maximised = (flags & 2) || show == static_cast<UINT>(SW_SHOWMAXIMIZED);
    return true;
}

float ToleranceFromText(const char* text)
{
    const char* p = text ? text : "";
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '+') ++p;
    double value = 0.0;
    const char* end = p + std::char_traits<char>::length(p);
    auto r = std::from_chars(p, end, value, std::chars_format::general);
    // A failed parse becomes 0.0, which lies below kMinTolerance and so ends in the default; a NaN
    // fails the negated test below as well.
    if (r.ec != std::errc()) value = 0.0;
    // A tolerance past the largest one the modelling works with is no
    // tolerance either.
    if (!(value >= kMinTolerance && value <= kMaxTolerance)) return 0.02f;
    return static_cast<float>(value);
}

int LeadingInt(const char* text)
{
    if (!text) return 0;
    errno = 0;
    // Out-of-range digits come back as the end of long long, which the clamps then bring to the
    // end of int.
    const long long n = std::strtoll(text, nullptr, 10);
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

namespace {

LogFunction g_Log = nullptr;

bool Blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The text less the blanks around it.
std::string Trimmed(const char* text)
{
    std::string s = text ? text : "";
    size_t a = 0, b = s.size();
    while (a < b && Blank(s[a])) ++a;
    while (b > a && Blank(s[b - 1])) --b;
    // For a null or blank text a equals b and the result is empty.
    return s.substr(a, b - a);
}

}  // namespace

void SetLog(LogFunction log) { g_Log = log; }

void ReportUnused(const char* section, const char* entry, const char* text, const char* why, const char* used)
{
    const std::string line = std::string("Vexo: setting [") + section + "] " + entry + " = \"" + (text ? text : "") +
                             "\" is " + why + "; " + used + " is used";
    // The line lives until this function returns, so a log function that keeps it must copy it.
    if (g_Log)
        g_Log(line.c_str());
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

int CheckedInt(const char* section, const char* entry, const char* text, int low, int high, int fallback)
{
    const std::string s = Trimmed(text);
    if (s.empty()) return fallback;
    const char* begin = s.c_str();
    if (*begin == '+') ++begin;
    long long value = 0;
    const auto r = std::from_chars(begin, s.c_str() + s.size(), value);
    // Digits past the range of any integer are a number outside the range.
    const bool number = r.ec == std::errc() || r.ec == std::errc::result_out_of_range;
    // Digits too long for long long leave value at 0, so the error code is tested too; otherwise
    // that 0 could pass as in range.
    if (r.ec == std::errc() && value >= low && value <= high) return static_cast<int>(value);
    const std::string range = (number ? "outside " : "no integer in ") + std::to_string(low) + ".." + std::to_string(high);
    ReportUnused(section, entry, s.c_str(), range.c_str(), ("the default " + std::to_string(fallback)).c_str());
    return fallback;
}

const char* CheckedNumberText(const char* section, const char* entry, const char* text, double low, double high,
                              const char* fallback)
{
    const std::string s = Trimmed(text);
    if (s.empty()) return fallback;
    const char* begin = s.c_str();
    if (*begin == '+') ++begin;
    double value = 0.0;
    const auto r = std::from_chars(begin, s.c_str() + s.size(), value, std::chars_format::general);
    const bool number = r.ec == std::errc();
    // The caller's own pointer goes back untrimmed, so the result lives no longer than text does.
    if (number && value >= low && value <= high) return text;
    char range[96];
    std::snprintf(range, sizeof range, "%s %g..%g", number ? "outside" : "no number in", low, high);
    ReportUnused(section, entry, s.c_str(), range, (std::string("the default \"") + fallback + "\"").c_str());
    return fallback;
}

bool PlacementOnDesktop(const CRect& normal, const CRect& desktop)
{
    // With a desktop 1920 wide, a window from 1850 to 2650 overlaps it by 1920 - 1850 = 70 and is
    // refused; without overlap the difference is negative.
    const long long left = std::max<long long>(normal.left, desktop.left);
    const long long right = std::min<long long>(normal.right, desktop.right);
    const long long top = std::max<long long>(normal.top, desktop.top);
    const long long bottom = std::min<long long>(normal.bottom, desktop.bottom);
    return right - left >= 100 && bottom - top >= 50 && normal.top >= desktop.top;
}

}  // namespace settings

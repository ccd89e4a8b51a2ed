#include "app/shell/SettingsText.h"

#include <cerrno>
#include <charconv>
#include <climits>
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
        v[i] = std::strtoll(p, &end, 10);
        if (end == p || errno == ERANGE) return false;
        // The window's own numbers are ints; the first two are stored unsigned.
        const long long low = i < 2 ? -static_cast<long long>(UINT_MAX) : INT_MIN;
        const long long high = i < 2 ? static_cast<long long>(UINT_MAX) : INT_MAX;
        if (v[i] < low || v[i] > high) return false;
        p = end;
    }
    const long long width = v[8] - v[6], height = v[9] - v[7];
    if (width < 100 || height < 100 || width > 20000 || height > 20000) return false;
    normal = CRect(static_cast<int>(v[6]), static_cast<int>(v[7]), static_cast<int>(v[8]), static_cast<int>(v[9]));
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
    if (r.ec != std::errc()) value = 0.0;
    // Past the float range the value is no tolerance either.
    if (!(value >= 0.0003 && value <= 1e30)) return 0.02f;
    return static_cast<float>(value);
}

int LeadingInt(const char* text)
{
    if (!text) return 0;
    errno = 0;
    const long long n = std::strtoll(text, nullptr, 10);
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

}  // namespace settings

/*
 * Formats and parses numbers through one shared "C" locale object, so that the decimal point does
 * not depend on the program's locale. CLocale makes that object on first use; formatting switches
 * the calling thread to it and back, while parsing hands it to strtod_l.
 */
#include "materials/c_locale.h"

#include <clocale>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <vector>

namespace vexo_materials {

namespace {

locale_t CLocale()
{
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

}  // namespace

CString FormatC(const char* fmt, ...)
{
    locale_t loc = CLocale();
    // uselocale affects the calling thread only. If no locale object could be made, the current
    // locale stays in force.
    locale_t old = loc ? uselocale(loc) : static_cast<locale_t>(nullptr);
    va_list args;
    va_start(args, fmt);
    va_list copy;
    // The measuring pass uses up its argument list, so it gets a copy and args stays intact for
    // the writing pass.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::vector<char> buf(n > 0 ? static_cast<size_t>(n) + 1 : 1, '\0');
    if (n > 0) std::vsnprintf(buf.data(), buf.size(), fmt, args);
    va_end(args);
    if (old) uselocale(old);
    return CString(buf.data());
}

double ParseDoubleC(const char* text)
{
    if (!text) return 0.0;
    locale_t loc = CLocale();
    double v = loc ? strtod_l(text, nullptr, loc) : std::atof(text);
    return std::isfinite(v) ? v : 0.0;
}

float FloatOrZero(double value)
{
    return std::isfinite(value) && std::fabs(value) <= static_cast<double>(FLT_MAX) ? static_cast<float>(value) : 0.0f;
}

float ParseFloatC(const char* text) { return FloatOrZero(ParseDoubleC(text)); }

bool ParseWholeFloatC(const char* text, float& out)
{
    if (!text || !*text) return false;
    locale_t loc = CLocale();
    if (!loc) return false;
    char* end = nullptr;
    // Parsing stops at the first character that fits no number: "1.5x" leaves end at "x" and is
    // refused below, with out untouched.
    const double v = strtod_l(text, &end, loc);
    if (end == text) return false;
    // Trailing line ends and blanks are no damage; anything else is.
    while (*end == '\r' || *end == '\n' || *end == ' ' || *end == '\t') ++end;
    if (*end) return false;
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(FLT_MAX)) return false;
    out = static_cast<float>(v);
    return true;
}

}  // namespace vexo_materials

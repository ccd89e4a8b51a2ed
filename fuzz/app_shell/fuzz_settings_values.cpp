// Feeds hostile settings files to the readers of the values the program
// takes from them: the main window's placement, the modelling tolerance and
// the integer options. Whatever the file says, an accepted placement is a
// window of sensible size, a tolerance is a usable positive number, and an
// integer is the one the text begins with, held to the int range.
#include "app/shell/SettingsText.h"
#include "fuzz/temp_files.h"
#include "platform/profile.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

// The leading integer worked out digit by digit, saturating.
long long LeadingOracle(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    long long n = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) n = std::min<long long>(n * 10 + (s[i] - '0'), 1LL << 40);
    n = negative ? -n : n;
    return std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, n));
}

void CheckValues(const std::string& text)
{
    CRect r;
    bool maximised = false;
    if (settings::ParsePlacement(text.c_str(), r, maximised)) {
        const long long w = static_cast<long long>(r.right) - r.left, h = static_cast<long long>(r.bottom) - r.top;
        Check(w >= 100 && w <= 20000 && h >= 100 && h <= 20000);
    }
    const float tolerance = settings::ToleranceFromText(text.c_str());
    Check(std::isfinite(tolerance) && tolerance >= 0.0003f);
    Check(settings::LeadingInt(text.c_str()) == LeadingOracle(text));
    // A checked value is in its range or the default, the default exactly
    // when the leading integer is out of range.
    const int n = settings::CheckedInt("Fuzz", "Int", text.c_str(), 1, 100, 6);
    Check(n >= 1 && n <= 100);
    const long long lead = LeadingOracle(text);
    if (lead >= 1 && lead <= 100 && n != lead) std::abort();
    const char* kept = settings::CheckedNumberText("Fuzz", "Number", text.c_str(), 0.001, 1e6, "100");
    Check(kept == text.c_str() || std::string(kept) == "100");
}

const char* const kStrings[][2] = {
    {"Settings", "WindowPos"},          {"Modell Page", "Dopusk Modelling"}, {"Modell Page", "Angle Alignment"},
    {"Modell Page", "Catch Dist"},      {"Draft Page", "Step Grid"},         {"Draft Page", "Arrow Length"},
    {"Print Page", "Thickness"},        {"Drawing Page", "Size Text"},
};
const char* const kInts[][2] = {
    {"Main Frame", "Current Modul"}, {"Drawing Page", "Wheel Speed"}, {"Drawing Page", "Rotate View Speed"},
    {"Draft Page", "SizeTextDefaut"}, {"Print Page", "ColorVar"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (settings::SetLog([](const char*) {}), true);
    (void)quiet;
    // The bytes as one value, then as a whole settings file.
    CheckValues(std::string(reinterpret_cast<const char*>(data), size).c_str());
    CProfile profile(fuzz_files::Write("Vexo.ini", data, size));
    for (const auto& e : kStrings) CheckValues(profile.GetProfileString(e[0], e[1], "").GetString());
    for (const auto& e : kInts) {
        const std::string text = profile.GetProfileString(e[0], e[1], "7").GetString();
        const UINT n = profile.GetProfileInt(e[0], e[1], 7);
        // Unreadable text gives the default; a number its low 32 bits.
        const std::string trimmed = text.c_str();
        if (LeadingOracle(trimmed) == 0 && trimmed.find_first_of("0123456789") == std::string::npos) Check(n == 7);
    }
    return 0;
}

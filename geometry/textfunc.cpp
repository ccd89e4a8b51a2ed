/*
 * Reads numbers, tokens and angles from text and keeps a plain-text log. ParseThreeNumbers and
 * DmsTextToRadians each split a stack copy of their text and pass the pieces to ParseNumber, so
 * they leave earlier token pointers intact. SplitTokens instead works in one buffer shared by its
 * calls, and ReadLineTokens reaches it through a second one. The evaluator pointer is only stored
 * and handed out here.
 */
#include "geometry/textfunc.h"

#include "geometry/geomfunc.h"
#include "geometry/report.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/profile.h"

namespace {

ParamEvaluator g_Evaluator = nullptr;

char g_TokenBuffer[1024];
char g_LineBuffer[1024];

// Where the dump file's path is kept in the program's profile.
constexpr const char* kDumpSection = "Settings";
constexpr const char* kDumpEntry = "DebugDumpFile";

}  // namespace

// ---- Numbers -------------------------------------------------------------------

bool ParseNumber(const char* token, double& out)
{
    if (!token) return false;
    // Copy with the decimal comma made a point; one separator at most.
    char buf[128];
    size_t n = std::strlen(token);
    // An overlong token is refused, not cut, since a shortened number would read as a different
    // value.
    if (n == 0 || n >= sizeof buf) return false;
    int separators = 0;
    for (size_t i = 0; i < n; ++i) {
        char ch = token[i];
        if (ch == ',') ch = '.';
        if (ch == '.') ++separators;
        buf[i] = ch;
    }
    buf[n] = '\0';
    if (separators > 1) return false;
    const char* begin = buf;
    if (*begin == '+') ++begin;  // from_chars takes no plus sign
    double v = 0.0;
    auto res = std::from_chars(begin, buf + n, v, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != buf + n) return false;
    // from_chars also accepts "inf" and "nan", which must not reach callers.
    if (!std::isfinite(v)) return false;
    out = v;
    return true;
}

bool ParseInteger(const char* token, long long& out)
{
    if (!token || !*token) return false;
    const char* begin = token;
    if (*begin == '+') ++begin;
    const char* end = token + std::strlen(token);
    long long v = 0;
    auto res = std::from_chars(begin, end, v, 10);
    if (res.ec != std::errc() || res.ptr != end) return false;
    // Reading into long long first lets 3000000000 parse and then fail here; beyond long long,
    // from_chars itself reports the error.
    if (v < -2147483648LL || v > 2147483647LL) return false;
    out = v;
    return true;
}

void SetParamEvaluator(ParamEvaluator evaluator) { g_Evaluator = evaluator; }

ParamEvaluator GetParamEvaluator() { return g_Evaluator; }

// ---- Tokens --------------------------------------------------------------------

int SplitTokens(const char* text, char** tokens, const char* delimiters, int count)
{
    if (!text || !*text || !tokens || count <= 0) return 0;
    std::strncpy(g_TokenBuffer, text, sizeof g_TokenBuffer - 1);
    g_TokenBuffer[sizeof g_TokenBuffer - 1] = '\0';
    const char* delims = delimiters ? delimiters : "";
    int n = 0;
    char* save = nullptr;
    for (char* t = strtok_r(g_TokenBuffer, delims, &save); t && n < count; t = strtok_r(nullptr, delims, &save))
        tokens[n++] = t;
    // With count 4, "a b" split at blanks stores two pointers and a null in slot 2; with count 2
    // there is no room for the null, so callers must go by the returned number.
    if (n < count) tokens[n] = nullptr;
    return n;
}

int ReadLineTokens(std::FILE* file, char** tokens, const char* delimiters, int count)
{
    if (!file || !std::fgets(g_LineBuffer, sizeof g_LineBuffer, file)) {
        GeoError("Неожидаемый конец файла!");
        return 0;
    }
    // fgets keeps the line end, so it sticks to the last token unless the delimiters include it. A
    // line without tokens also returns 0, but without the report.
    return SplitTokens(g_LineBuffer, tokens, delimiters, count);
}

int ParseThreeNumbers(const char* text, double& x, double& y, double& z)
{
    double v[3] = {0.0, 0.0, 0.0};
    if (text) {
        char buf[1024];
        std::strncpy(buf, text, sizeof buf - 1);
        buf[sizeof buf - 1] = '\0';
        char* save = nullptr;
        int n = 0;
        for (char* t = strtok_r(buf, " \t", &save); t && n < 3; t = strtok_r(nullptr, " \t", &save)) {
            // Values collect in v so that a bad second or third token cannot leave a half-written
            // point; a fourth token is never parsed.
            if (!ParseNumber(t, v[n])) return 1;
            ++n;
        }
    }
    x = v[0];
    y = v[1];
    z = v[2];
    return 0;
}

// ---- Angles --------------------------------------------------------------------

double DmsTextToRadians(const char* text, int* error)
{
    if (error) *error = 0;
    if (!text) return 0.0;
    char buf[180];
    std::strncpy(buf, text, sizeof buf - 1);
    buf[sizeof buf - 1] = '\0';
    char* tok[4] = {nullptr, nullptr, nullptr, nullptr};
    char* save = nullptr;
    int n = 0;
    for (char* t = strtok_r(buf, " ", &save); t && n < 3; t = strtok_r(nullptr, " ", &save)) tok[n++] = t;
    if (n == 0) return 0.0;
    double deg = 0.0, min = 0.0, sec = 0.0;
    // A lone minus sign reads as zero degrees.
    bool loneMinus = std::strcmp(tok[0], "-") == 0;
    if (!loneMinus && !ParseNumber(tok[0], deg)) {
        if (error) *error = 1;
        return 0.0;
    }
    // The 1e6 limit keeps the casts to int below in range. Those casts drop fractions, so "10
    // 30.5" counts 30 minutes.
    if ((n > 1 && !ParseNumber(tok[1], min)) || (n > 2 && !ParseNumber(tok[2], sec)) ||
        std::fabs(min) > 1e6 || std::fabs(sec) > 1e6) {
        if (error) *error = 1;
        return 0.0;
    }
    double r = DmsToRadians(deg, static_cast<int>(min), static_cast<int>(sec));
    // "-0 30": the sign of an angle between -1 and 0 degrees is on the zero.
    if (tok[0][0] == '-' && std::strlen(tok[0]) > 1 && deg == 0.0) r = -r;
    if (!std::isfinite(r)) {
        if (error) *error = 1;
        return 0.0;
    }
    return r;
}

void RadiansToDms(double angle, short& degrees, short& minutes, short& seconds)
{
    if (!std::isfinite(angle)) {
        degrees = minutes = seconds = 0;
        return;
    }
    double a = std::fabs(angle) * 180.0 / M_PI;
    // Work in whole seconds, rounded, so that an angle typed as d m s comes
    // back as d m s (59 seconds stays 59, 60 carries into the next minute).
    double total = std::floor(a * 3600.0 + 0.5);
    // Keeps the degrees within a short.
    if (total > 32767.0 * 3600.0) total = 32767.0 * 3600.0;
    // For 10 degrees 20 minutes 59 seconds s is 37259: 37259 / 3600 = 10, 620 % 60 = 20 and 37259
    // % 60 = 59.
    long long s = static_cast<long long>(total);
    long long d = s / 3600;
    long long m = (s / 60) % 60;
    long long sec = s % 60;
    degrees = static_cast<short>(angle < 0 ? -d : d);
    minutes = static_cast<short>(m);
    seconds = static_cast<short>(sec);
}

// ---- Integers and point arrays ---------------------------------------------------

int RoundToInt(double x)
{
    if (!std::isfinite(x)) return 0;
    double f = std::floor(x), c = std::ceil(x);
    // 2.5 gives 2 and -2.5 gives -3, unlike std::round, which moves halves away from zero.
    double r = (x - f) <= (c - x) ? f : c;
    if (r > 2147483647.0) return 2147483647;
    if (r < -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(r);
}

int RemoveDuplicatePoints(CPoint3d* points, int n)
{
    if (!points || n <= 1) return n < 0 ? 0 : n;
    // Going from the end, each point meets its original predecessor, which has not moved yet. With
    // x at 0, 0.0008 and 0.0016 both later points go, though the last is more than 0.001 from the
    // first.
    for (int i = n - 1; i >= 1; --i) {
        if (Distance3d(points[i], points[i - 1]) < 0.001) {
            for (int j = i; j < n - 1; ++j) points[j] = points[j + 1];
            --n;
        }
    }
    return n;
}

// ---- Debug dump file ----------------------------------------------------------------

std::string GetDebugDumpFile()
{
    CString path = AfxGetProfile().GetProfileString(kDumpSection, kDumpEntry, "");
    if (!path.IsEmpty()) return path.str();
    return GetUserCacheFolder().str() + "/stdout.txt";
}

void SetDebugDumpFile(const std::string& path)
{
    AfxGetProfile().WriteProfileString(kDumpSection, kDumpEntry, path.empty() ? nullptr : path.c_str());
}

void DebugLog(const char* text)
{
    std::string path = GetDebugDumpFile();
    // Opening and closing for each text hands it to the system at once, so earlier lines survive a
    // crash.
    std::FILE* f = std::fopen(path.c_str(), "a+");
    if (!f) {
        // The cache folder may not exist yet.
        size_t slash = path.rfind('/');
        if (slash != std::string::npos && slash > 0) {
            std::error_code ec;
            // The error_code form does not throw for a file system error; a failed creation shows
            // up in the second fopen.
            std::filesystem::create_directories(path.substr(0, slash), ec);
        }
        f = std::fopen(path.c_str(), "a+");
        if (!f) return;
    }
    std::fprintf(f, "%s\n", text ? text : "");
    std::fclose(f);
}

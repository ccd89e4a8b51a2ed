/*
 * Converts strings between Windows-1251, UTF-8 and UTF-16LE and changes letter case, with a code
 * point as the step in between. DecodeUtf8 reads one code point and advances the index; AppendUtf8
 * writes one. ByteToCodePoint serves the 8-bit side and also builds the reverse table. The strict
 * conversion stops at the first character it cannot store, while the nearest one substitutes and
 * notes what it did in a mutex-guarded list, which stays filled until TakeCp1251Replacements
 * empties it.
 */
#include "platform/codepage.h"

#include "platform/exceptions.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

// Unicode code points of the Windows-1251 bytes 0x80..0xBF; 0xC0..0xFF are
// U+0410..U+044F. Byte 0x98 has no character and maps to U+0098 so that
// every byte still survives a round trip.
constexpr std::array<char32_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// The upper 64 bytes run in step with Unicode, so an offset is enough: 0xC6 gives 0x0410 + 6 =
// U+0416. Only 0x80..0xBF needs the table.
char32_t ByteToCodePoint(unsigned char b)
{
    if (b < 0x80) return b;
    if (b >= 0xC0) return 0x0410 + (b - 0xC0);
    return kHigh[b - 0x80];
}

const std::unordered_map<char32_t, unsigned char>& ReverseTable()
{
    // Built on first use by inverting ByteToCodePoint, so both directions stay in agreement when
    // kHigh changes. ASCII is left out, and callers handle it before looking up. Initialization of
    // a local static is thread-safe.
    static const std::unordered_map<char32_t, unsigned char> table = [] {
        std::unordered_map<char32_t, unsigned char> t;
        for (int b = 0x80; b <= 0xFF; ++b) t[ByteToCodePoint(static_cast<unsigned char>(b))] = static_cast<unsigned char>(b);
        return t;
    }();
    return table;
}

// The leading byte carries the length and the top bits, each later byte six bits more. U+0416
// takes the second branch: 0xC0 | 0x10 and 0x80 | 0x16, giving D0 96. The caller must pass a valid
// code point, as nothing is checked here.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at s[i]; returns false on malformed input.
bool DecodeUtf8(std::string_view s, size_t& i, char32_t& cp)
{
    // i must be inside the string. It moves only on success, so after a failure the caller still
    // has the offset of the bad sequence and must step past it or stop.
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra;
    if (c < 0x80) { cp = c; extra = 0; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
    else return false;
    // A sequence cut off by the end of the string fails before its missing bytes are read.
    if (i + static_cast<size_t>(extra) >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((cc & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Smallest value for each length. This rejects overlong forms, such as C0 80 for zero; the
    // test below also refuses surrogates and values past U+10FFFF.
    static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += static_cast<size_t>(extra) + 1;
    return true;
}

// Applies map to each decoded code point and encodes the result again. A byte that does not decode
// is copied as it is and skipped alone, so malformed bytes pass through unchanged.
template <typename Map>
std::string MapCase(std::string_view utf8, Map map)
{
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp;
        size_t start = i;
        if (!DecodeUtf8(utf8, i, cp)) {
            out += utf8[start];
            i = start + 1;
            continue;
        }
        AppendUtf8(out, map(cp));
    }
    return out;
}

}  // namespace

std::string Cp1251ToUtf8(std::string_view cp1251)
{
    std::string out;
    out.reserve(cp1251.size() * 2);
    for (char ch : cp1251) AppendUtf8(out, ByteToCodePoint(static_cast<unsigned char>(ch)));
    return out;
}

bool TryUtf8ToCp1251(std::string_view utf8, std::string& out, std::string* problem)
{
    // On failure out keeps the part converted so far, so it is a full result only when the
    // function returns true.
    out.clear();
    out.reserve(utf8.size());
    const auto& rev = ReverseTable();
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp;
        size_t start = i;
        if (!DecodeUtf8(utf8, i, cp)) {
            if (problem) {
                char buf[96];
                std::snprintf(buf, sizeof buf, "invalid UTF-8 byte 0x%02X at offset %zu",
                              static_cast<unsigned char>(utf8[start]), start);
                *problem = buf;
            }
            return false;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
            continue;
        }
        auto it = rev.find(cp);
        if (it == rev.end()) {
            if (problem) {
                char buf[64];
                // Gives text such as U+00E9 'é', taking the character from the input bytes just
                // decoded, start up to i.
                std::snprintf(buf, sizeof buf, "U+%04X '", static_cast<unsigned>(cp));
                *problem = std::string(buf) + std::string(utf8.substr(start, i - start)) + "'";
            }
            return false;
        }
        out += static_cast<char>(it->second);
    }
    return true;
}

std::string Utf8ToCp1251(std::string_view utf8)
{
    std::string out, problem;
    if (!TryUtf8ToCp1251(utf8, out, &problem))
        throw CEncodingException("The text cannot be stored in Windows-1251: " + problem);
    return out;
}

namespace {

// The plain Latin form of the accented letters a Windows-1251 file cannot
// hold; 0 for none.
const char* PlainLatin(char32_t cp)
{
    // Ranges are inclusive. Letters without an entry, such as U+00DE, give null, which the caller
    // turns into '?'.
    static const struct {
        char32_t from, to;
        const char* plain;
    } ranges[] = {
        {0xC0, 0xC5, "A"}, {0xC6, 0xC6, "AE"}, {0xC7, 0xC7, "C"}, {0xC8, 0xCB, "E"}, {0xCC, 0xCF, "I"},
        {0xD0, 0xD0, "D"}, {0xD1, 0xD1, "N"},  {0xD2, 0xD6, "O"}, {0xD7, 0xD7, "x"}, {0xD8, 0xD8, "O"},
        {0xD9, 0xDC, "U"}, {0xDD, 0xDD, "Y"},  {0xDF, 0xDF, "ss"}, {0xE0, 0xE5, "a"}, {0xE6, 0xE6, "ae"},
        {0xE7, 0xE7, "c"}, {0xE8, 0xEB, "e"},  {0xEC, 0xEF, "i"}, {0xF1, 0xF1, "n"}, {0xF2, 0xF6, "o"},
        {0xF7, 0xF7, "/"}, {0xF8, 0xF8, "o"},  {0xF9, 0xFC, "u"}, {0xFD, 0xFD, "y"}, {0xFF, 0xFF, "y"},
        {0x2300, 0x2300, "O"},  // the diameter sign
    };
    for (const auto& r : ranges)
        if (cp >= r.from && cp <= r.to) return r.plain;
    return nullptr;
}

// Guards g_Replaced, which all callers in the process share, so a taken list can include
// replacements made on other threads.
std::mutex g_ReplacedLock;
std::vector<std::string> g_Replaced;

void NoteReplacement(const std::string& what)
{
    std::lock_guard<std::mutex> lock(g_ReplacedLock);
    if (std::find(g_Replaced.begin(), g_Replaced.end(), what) == g_Replaced.end()) g_Replaced.push_back(what);
}

}  // namespace

std::string Utf8ToCp1251Nearest(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    const auto& rev = ReverseTable();
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp;
        const size_t start = i;
        if (!DecodeUtf8(utf8, i, cp)) {
            i = start + 1;
            out += '?';
            NoteReplacement("(not UTF-8) -> ?");
            continue;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
            continue;
        }
        if (auto it = rev.find(cp); it != rev.end()) {
            out += static_cast<char>(it->second);
            continue;
        }
        const char* plain = PlainLatin(cp);
        out += plain ? plain : "?";
        NoteReplacement(std::string(utf8.substr(start, i - start)) + " -> " + (plain ? plain : "?"));
    }
    return out;
}

std::string TakeCp1251Replacements()
{
    std::lock_guard<std::mutex> lock(g_ReplacedLock);
    std::string all;
    for (const std::string& r : g_Replaced) all += (all.empty() ? "" : ", ") + r;
    // Cleared under the same lock as the read, so no note added in between is lost.
    g_Replaced.clear();
    return all;
}

std::string Utf8ToUpper(std::string_view utf8)
{
    return MapCase(utf8, [](char32_t c) -> char32_t {
        if (c >= 'a' && c <= 'z') return c - 32;
        if (c >= 0x0430 && c <= 0x044F) return c - 0x20;
        // U+0450..U+045F lie 0x50 above their capitals, not 0x20 like the letters before them:
        // U+0451 becomes U+0401. U+0491 sits right beside its capital and needs its own line.
        if (c >= 0x0450 && c <= 0x045F) return c - 0x50;
        if (c == 0x0491) return 0x0490;
        return c;
    });
}

std::string Utf8ToLower(std::string_view utf8)
{
    return MapCase(utf8, [](char32_t c) -> char32_t {
        if (c >= 'A' && c <= 'Z') return c + 32;
        if (c >= 0x0410 && c <= 0x042F) return c + 0x20;
        if (c >= 0x0400 && c <= 0x040F) return c + 0x50;
        if (c == 0x0490) return 0x0491;
        return c;
    });
}

std::string Utf16LeToUtf8(std::string_view bytes)
{
    std::string out;
    // An odd last byte is ignored.
    size_t n = bytes.size() / 2;
    auto unit = [&](size_t k) {
        return static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * k]) |
                                     (static_cast<unsigned char>(bytes[2 * k + 1]) << 8));
    };
    for (size_t k = 0; k < n; ++k) {
        char32_t u = unit(k);
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < n) {
            char32_t lo = unit(k + 1);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // U+1F600. The extra ++k consumes the low half.
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                ++k;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
        AppendUtf8(out, u);
    }
    return out;
}

bool TryUtf8ToUtf16Le(std::string_view utf8, std::string& out)
{
    out.clear();
    out.reserve(utf8.size() * 2);
    auto unit = [&](char32_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>((u >> 8) & 0xFF);
    };
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp;
        if (!DecodeUtf8(utf8, i, cp)) return false;
        // Splits what lies above 0x10000 into two ten-bit halves, the reverse of Utf16LeToUtf8:
        // U+1F600 leaves 0xF600, giving D83D and DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            unit(0xD800 + (cp >> 10));
            unit(0xDC00 + (cp & 0x3FF));
        } else {
            unit(cp);
        }
    }
    return true;
}

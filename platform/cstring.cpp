/*
 * Implements a string class over std::string in which lengths and positions are byte offsets into
 * m_Str. Positions and counts are checked or clamped first, because substr, insert and erase throw
 * when the start lies past the end. Searches return -1 for no match. Case changes and caseless
 * comparison go through the UTF-8 mapping in codepage, and the printf-style functions all end in
 * FormatV.
 */
#include "platform/cstring.h"

#include "platform/codepage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

int CString::Compare(const char* s) const
{
    int r = std::strcmp(m_Str.c_str(), s ? s : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const char* s) const
{
    // Lowering both sides makes Cyrillic letters match as well as ASCII; the order is then that of
    // the UTF-8 bytes.
    std::string a = Utf8ToLower(m_Str);
    std::string b = Utf8ToLower(s ? s : "");
    int r = a.compare(b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

CString CString::Left(int count) const
{
    if (count <= 0) return CString();
    return CString(m_Str.substr(0, static_cast<size_t>(count)));
}

CString CString::Right(int count) const
{
    if (count <= 0) return CString();
    // Without the clamp, the subtraction below would wrap for a count above the length.
    size_t n = std::min(static_cast<size_t>(count), m_Str.size());
    return CString(m_Str.substr(m_Str.size() - n));
}

CString CString::Mid(int first) const
{
    if (first < 0) first = 0;
    if (static_cast<size_t>(first) >= m_Str.size()) return CString();
    return CString(m_Str.substr(static_cast<size_t>(first)));
}

CString CString::Mid(int first, int count) const
{
    // A negative start moves to 0 without shortening count: Mid(-2, 3) gives the first three
    // bytes.
    if (first < 0) first = 0;
    if (count <= 0 || static_cast<size_t>(first) >= m_Str.size()) return CString();
    return CString(m_Str.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

int CString::Find(char c, int start) const
{
    if (start < 0) start = 0;
    if (static_cast<size_t>(start) > m_Str.size()) return -1;
    size_t p = m_Str.find(c, static_cast<size_t>(start));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::Find(const char* sub, int start) const
{
    if (start < 0) start = 0;
    if (!sub || static_cast<size_t>(start) > m_Str.size()) return -1;
    size_t p = m_Str.find(sub, static_cast<size_t>(start));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::ReverseFind(char c) const
{
    size_t p = m_Str.rfind(c);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::FindOneOf(const char* chars) const
{
    if (!chars) return -1;
    size_t p = m_Str.find_first_of(chars);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

CString& CString::MakeUpper()
{
    m_Str = Utf8ToUpper(m_Str);
    return *this;
}

CString& CString::MakeLower()
{
    m_Str = Utf8ToLower(m_Str);
    return *this;
}

// Tests a fixed ASCII set, independent of the locale. UTF-8 bytes of other characters are 0x80 or
// above, so trimming blanks never splits one.
static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

CString& CString::TrimLeft()
{
    size_t i = 0;
    while (i < m_Str.size() && IsBlank(m_Str[i])) ++i;
    m_Str.erase(0, i);
    return *this;
}

CString& CString::TrimRight()
{
    size_t n = m_Str.size();
    while (n > 0 && IsBlank(m_Str[n - 1])) --n;
    m_Str.resize(n);
    return *this;
}

CString& CString::TrimLeft(const char* chars)
{
    size_t p = m_Str.find_first_not_of(chars ? chars : "");
    // No byte outside the set means the whole string goes. A null or empty set removes nothing.
    m_Str.erase(0, p == std::string::npos ? m_Str.size() : p);
    return *this;
}

CString& CString::TrimRight(const char* chars)
{
    size_t p = m_Str.find_last_not_of(chars ? chars : "");
    m_Str.resize(p == std::string::npos ? 0 : p + 1);
    return *this;
}

int CString::Replace(const char* from, const char* to)
{
    // An empty pattern would match at every position, and the loop would not end.
    if (!from || !*from) return 0;
    // Copies, since either argument may point into m_Str, which the loop rewrites.
    std::string f(from), t(to ? to : "");
    int count = 0;
    size_t pos = 0;
    while ((pos = m_Str.find(f, pos)) != std::string::npos) {
        m_Str.replace(pos, f.size(), t);
        // Skips the inserted text, so replacing "a" with "aa" in "aba" gives "aabaa" and a count
        // of 2 instead of looping forever.
        pos += t.size();
        ++count;
    }
    return count;
}

int CString::Replace(char from, char to)
{
    int count = 0;
    for (char& c : m_Str)
        if (c == from) { c = to; ++count; }
    return count;
}

int CString::Remove(char c)
{
    size_t before = m_Str.size();
    m_Str.erase(std::remove(m_Str.begin(), m_Str.end(), c), m_Str.end());
    return static_cast<int>(before - m_Str.size());
}

int CString::Insert(int index, const char* s)
{
    if (index < 0) index = 0;
    if (static_cast<size_t>(index) > m_Str.size()) index = GetLength();
    m_Str.insert(static_cast<size_t>(index), s ? s : "");
    return GetLength();
}

int CString::Delete(int index, int count)
{
    if (index < 0) index = 0;
    if (count > 0 && static_cast<size_t>(index) < m_Str.size())
        m_Str.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

void CString::FormatV(const char* fmt, va_list args)
{
    va_list copy;
    // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
    // real pass.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n < 0) {
        m_Str.clear();
        return;
    }
    // One extra byte for the terminating zero vsnprintf writes, cut off again below. m_Str changes
    // only after formatting, so an argument may point into this same string.
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), fmt, args);
    out.resize(static_cast<size_t>(n));
    m_Str = std::move(out);
}

void CString::Format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    FormatV(fmt, args);
    va_end(args);
}

void CString::AppendFormat(const char* fmt, ...)
{
    // A separate string, because FormatV replaces the whole content.
    CString tail;
    va_list args;
    va_start(args, fmt);
    tail.FormatV(fmt, args);
    va_end(args);
    m_Str += tail.m_Str;
}

bool CString::ExtractSubString(CString& out, const char* full, int n, char sep)
{
    if (!full || n < 0) return false;
    std::string_view s(full);
    size_t start = 0;
    // Skips n separators, counting fields from 0: for "a;b;c" with ';' and n = 1, start becomes 2,
    // end 3 and the result "b". With too few separators out is emptied; with the bad arguments
    // refused above it is left alone. An empty field still returns true.
    for (int i = 0; i < n; ++i) {
        size_t p = s.find(sep, start);
        if (p == std::string_view::npos) {
            out.Empty();
            return false;
        }
        start = p + 1;
    }
    size_t end = s.find(sep, start);
    out = CString(s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    return true;
}

CString FormatString(const char* fmt, ...)
{
    CString s;
    va_list args;
    va_start(args, fmt);
    s.FormatV(fmt, args);
    va_end(args);
    return s;
}

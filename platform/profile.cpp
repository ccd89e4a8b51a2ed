/*
 * Keeps program settings as a map of sections to entries, filled from the file by Reload and
 * answered from memory by the getters. A write changes the map, then Save rewrites the whole file
 * from it, and the change is undone in memory when that fails. The integer and binary forms are
 * stored as text through WriteProfileString, so that they share its checks and rollback. One mutex
 * guards the map of a profile; the program's shared profile is created on first use.
 */
#include "platform/profile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Keeps a value on one line of the file; doubling the backslash lets Unescape tell a real line
// break from a backslash followed by n.
std::string Escape(const std::string& v)
{
    std::string out;
    for (char c : v) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

std::string Unescape(const std::string& v)
{
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size()) {
            char n = v[++i];
            // An unknown escape yields the character itself, which also turns a doubled backslash
            // back into one.
            out += n == 'n' ? '\n' : (n == 'r' ? '\r' : n);
        } else {
            out += v[i];
        }
    }
    return out;
}

// Rejects null and empty names, and names with characters that Reload splits on, such as ] or =.
bool ValidName(const char* s)
{
    if (!s || !*s) return false;
    for (const char* p = s; *p; ++p)
        if (*p == '\n' || *p == '\r' || *p == '=' || *p == '[' || *p == ']') return false;
    return true;
}

std::string EnvOr(const char* name, const std::string& fallback)
{
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : fallback;
}

std::string HomeFolder() { return EnvOr("HOME", "/tmp"); }

std::unique_ptr<CProfile>& ProgramProfile()
{
    static std::unique_ptr<CProfile> profile;
    return profile;
}

std::string DefaultProfilePath()
{
    std::string dir = EnvOr("VEXO_CONFIG_DIR", "");
    if (dir.empty()) dir = EnvOr("XDG_CONFIG_HOME", HomeFolder() + "/.config") + "/Zintar";
    return dir + "/Vexo.ini";
}

}  // namespace


CProfile::CProfile(std::string path) : m_Path(std::move(path)) { Reload(); }

void CProfile::Reload()
{
    std::lock_guard lock(m_Mutex);
    m_Sections.clear();
    std::ifstream in(m_Path);
    if (!in) return;
    std::string line, section;
    while (std::getline(in, line)) {
        // Accepts CRLF files; a value's own carriage return is stored escaped, so it is not lost
        // here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            size_t close = line.rfind(']');
            section = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
            m_Sections[section];
            continue;
        }
        // The first equals sign splits the line, so a value may contain more: a=b=c gives entry a
        // with the value b=c.
        size_t eq = line.find('=');
        if (eq == std::string::npos || section.empty()) continue;
        m_Sections[section][line.substr(0, eq)] = Unescape(line.substr(eq + 1));
    }
}

// The caller must hold m_Mutex, which is not recursive, so Save takes no lock. Comment lines are
// not kept in the map and vanish with the first write.
bool CProfile::Save()
{
    std::ostringstream out;
    for (const auto& [section, entries] : m_Sections) {
        out << '[' << section << "]\n";
        for (const auto& [entry, value] : entries) out << entry << '=' << Escape(value) << '\n';
        out << '\n';
    }
    std::string text = out.str();
    // The settings folder is the program's own: made on the first write.
    const fs::path folder = fs::path(m_Path).parent_path();
    std::error_code ec;
    if (!folder.empty()) fs::create_directories(folder, ec);
    return WriteFileAtomically(m_Path, text.data(), text.size());
}

CString CProfile::GetProfileString(const char* section, const char* entry, const char* defaultValue) const
{
    std::lock_guard lock(m_Mutex);
    auto s = m_Sections.find(section ? section : "");
    if (s != m_Sections.end()) {
        auto e = s->second.find(entry ? entry : "");
        if (e != s->second.end()) return CString(e->second);
    }
    return CString(defaultValue ? defaultValue : "");
}

UINT CProfile::GetProfileInt(const char* section, const char* entry, int defaultValue) const
{
    std::string s;
    {
        std::lock_guard lock(m_Mutex);
        auto sec = m_Sections.find(section ? section : "");
        if (sec == m_Sections.end()) return static_cast<UINT>(defaultValue);
        auto e = sec->second.find(entry ? entry : "");
        if (e == sec->second.end()) return static_cast<UINT>(defaultValue);
        s = e->second;
    }
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it, so an older error would otherwise
    // reject a good number.
    errno = 0;
    long long n = std::strtoll(s.c_str(), &end, 10);
    if (end == s.c_str() || errno) return static_cast<UINT>(defaultValue);
    // A negative number wraps: -1 comes back as 4294967295, and a cast to int restores it.
    return static_cast<UINT>(n);
}

bool CProfile::GetProfileBinary(const char* section, const char* entry, std::vector<BYTE>& data) const
{
    data.clear();
    std::lock_guard lock(m_Mutex);
    auto s = m_Sections.find(section ? section : "");
    if (s == m_Sections.end()) return false;
    auto e = s->second.find(entry ? entry : "");
    if (e == s->second.end()) return false;
    const std::string& hex = e->second;
    // Two digits make one byte, 1F giving 1 * 16 + 15 = 31. An empty value is valid and yields no
    // bytes.
    if (hex.size() % 2) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) {
            data.clear();
            return false;
        }
        data.push_back(static_cast<BYTE>(hi * 16 + lo));
    }
    return true;
}

bool CProfile::WriteProfileString(const char* section, const char* entry, const char* value)
{
    if (!ValidName(section) || (entry && !ValidName(entry))) return false;
    std::lock_guard lock(m_Mutex);
    // The copy lets a failed save restore the map, so that later reads do not return a value that
    // was not stored.
    auto previous = m_Sections;
    if (!entry) {
        m_Sections.erase(section);
    } else if (!value) {
        auto s = m_Sections.find(section);
        if (s != m_Sections.end()) s->second.erase(entry);
    } else {
        m_Sections[section][entry] = value;
    }
    if (Save()) return true;
    m_Sections.swap(previous);
    return false;
}

bool CProfile::WriteProfileInt(const char* section, const char* entry, int value)
{
    return WriteProfileString(section, entry, std::to_string(value).c_str());
}

bool CProfile::WriteProfileBinary(const char* section, const char* entry, const BYTE* data, UINT size)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (UINT i = 0; i < size; ++i) {
        hex += digits[data[i] >> 4];
        hex += digits[data[i] & 15];
    }
    // With size 0 this stores an empty value, which is not null and so does not remove the entry.
    return WriteProfileString(section, entry, hex.c_str());
}

CProfile& AfxGetProfile()
{
    auto& p = ProgramProfile();
    if (!p) p = std::make_unique<CProfile>(DefaultProfilePath());
    return *p;
}

// Destroys the old profile, so a reference from an earlier AfxGetProfile must not be used
// afterwards.
void AfxSetProfilePath(const std::string& path) { ProgramProfile() = std::make_unique<CProfile>(path); }

CString GetInstallFolder()
{
    std::string dir = EnvOr("VEXO_HOME", "");
    if (!dir.empty()) return CString(dir);
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Without a readable link, as where /proc is not mounted, the current folder stands in.
    if (ec) return CString(fs::current_path(ec).string());
    return CString(exe.parent_path().string());
}

CString GetUserCacheFolder()
{
    return CString(EnvOr("XDG_CACHE_HOME", HomeFolder() + "/.cache") + "/vexo");
}

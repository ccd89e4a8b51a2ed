/*
 * Reads material grades from backslash-separated text lists and stores them in documents. LoadLine
 * fetches one line and ReadGradeList a whole file; both convert the text from code page 1251 to
 * UTF-8 before ParseLine splits it. ParseLine reports a bad line in message boxes, so
 * ReadGradeList counts the fields first and collects the bad line numbers, which
 * DescribeBadGradeLines turns into one message.
 */
#include "materials/material_sort.h"

#include "geometry/file_version.h"
#include "materials/c_locale.h"
#include "platform/archive.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "platform/profile.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

IMPLEMENT_SERIAL(CMaterialSort, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CMaterialConstructive, CObject, VERSIONABLE_SCHEMA | 1)

CMaterialSort::CMaterialSort(const CMaterialSort& other) : CObject()
{
    *this = other;
}

// Assignment leaves the target's m_Group as it was, while a copy-constructed grade starts with an
// empty one.
CMaterialSort& CMaterialSort::operator=(const CMaterialSort& other)
{
    if (this == &other) return *this;
    m_Value1 = other.m_Value1;
    m_Value2 = other.m_Value2;
    m_Name = other.m_Name;
    m_Size = other.m_Size;
    m_Text = other.m_Text;
    m_FilePath = other.m_FilePath;
    m_Code = other.m_Code;
    m_Number1 = other.m_Number1;
    m_Price = other.m_Price;
    m_BlankSize = other.m_BlankSize;
    m_Number2 = other.m_Number2;
    return *this;
}

int CMaterialSort::ParseLine(const char* line)
{
    std::string text = line ? line : "";
    std::vector<std::string> fields;
    size_t start = 0;
    // Adjacent backslashes give an empty field, so positions hold. After 256 fields the rest of
    // the line is dropped.
    while (fields.size() < 256) {
        size_t cut = text.find('\\', start);
        fields.push_back(text.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
        if (cut == std::string::npos) break;
        start = cut + 1;
    }
    if (fields.size() < 5) {
        ErrorBox("BAD Format of File!");
        InfoBox(text.c_str());
        return 1;
    }
    m_Name = fields[0].c_str();
    m_Size = fields[1].c_str();
    // Text that is no number gives 0, and a value beyond the range of short wraps: 70000 becomes
    // 4464.
    m_Code = static_cast<short>(std::strtol(fields[2].c_str(), nullptr, 10));
    m_BlankSize = fields[3].c_str();
    m_Price = vexo_materials::ParseFloatC(fields[4].c_str());
    return 0;
}

int CMaterialSort::LoadLine(const char* path, int lineNumber)
{
    FILE* f = path ? std::fopen(path, "r") : nullptr;
    if (!f) {
        ErrorBox("Problem to open file !");
        return 1;
    }
    // Lines of up to 1023 characters, as the list files are read everywhere.
    char buf[1024];
    std::string line;
    for (int i = 0; i <= lineNumber || lineNumber < 0; ++i) {
        if (!std::fgets(buf, sizeof buf, f)) break;
        line = buf;
        if (lineNumber < 0) break;
    }
    std::fclose(f);
    return ParseLine(Cp1251ToUtf8(line).c_str());
}

namespace {

// The fields of one line, as ParseLine splits it.
size_t FieldCount(const std::string& text)
{
    // Must agree with ParseLine, cap included: a line that passes here with 5 fields or more must
    // not raise its message boxes.
    size_t n = 1;
    for (char c : text)
        if (c == '\\' && n < 256) ++n;
    return n;
}

}  // namespace

CString GetConstructionMaterialFolder()
{
    std::string folder = GetInstallFolder().str();
    if (folder.size() > 250) folder.resize(250);
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return CString(folder + "MaterialConstructive/");
}

CGradeList ReadGradeList(const char* path)
{
    CGradeList list;
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) {
        list.error = "Problem to open file !";
        return list;
    }
    std::string text;
    char buf[4096];
    size_t n;
    bool tooLarge = false;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        text.append(buf, n);
        // Tested after each block, so at most one 4096-byte block beyond the limit is held in
        // memory.
        if (text.size() > kMaxGradeListBytes) {
            tooLarge = true;
            break;
        }
    }
    std::fclose(f);
    if (tooLarge) {
        list.error = FormatString("Файл слишком велик для списка материалов:\n%s", path);
        return list;
    }
    if (text.find('\0') != std::string::npos) {
        list.error = FormatString("Файл не является списком материалов (это не текст):\n%s", path);
        return list;
    }
    size_t pos = 0;
    int lineNumber = 0;
    while (pos < text.size()) {
        // A part of at most 1023 characters up to and with its line end.
        size_t end = text.find('\n', pos);
        end = (end == std::string::npos) ? text.size() : end + 1;
        // The same cut as fgets makes with LoadLine's 1024-byte buffer. A line of 2000 characters,
        // its end included, becomes parts of 1023 and 977, and each part takes its own line
        // number.
        if (end - pos > 1023) end = pos + 1023;
        const std::string raw = text.substr(pos, end - pos);
        pos = end;
        ++lineNumber;
        // A blank line (the end of a list often has one) is no grade.
        if (raw.find_first_not_of(" \t\r\n") == std::string::npos) continue;
        CMaterialSort grade;
        grade.m_FilePath = path;
        const std::string line = Cp1251ToUtf8(raw);
        // A bad line still adds a grade, holding just the file path.
        if (FieldCount(line) < 5) list.badLines.push_back(lineNumber);
        else grade.ParseLine(line.c_str());
        list.grades.push_back(grade);
    }
    return list;
}

CString DescribeBadGradeLines(const char* path, const std::vector<int>& badLines)
{
    if (badLines.empty()) return CString();
    CString lines;
    // Ten numbers at most are listed; twelve bad lines show the first ten and then ", ...".
    for (size_t i = 0; i < badLines.size() && i < 10; ++i)
        lines += FormatString(i ? ", %d" : "%d", badLines[i]);
    if (badLines.size() > 10) lines += ", ...";
    return FormatString("BAD Format of File!\n%s\nСтроки не в формате \"имя\\размер\\код\\размер заготовки\\цена\": %s",
                        path ? path : "", lines.GetString());
}

void CMaterialSort::Serialize(CArchive& ar)
{
    SerializeVersion(ar, ar.IsStoring() ? 5 : GetArchiveFileVersion(ar));
}

void CMaterialSort::SerializeVersion(CArchive& ar, int fileVersion)
{
    if (ar.IsStoring()) {
        ar << m_Value1 << m_Value2 << m_Name << m_Size << static_cast<WORD>(m_Code) << m_BlankSize << m_Price
           << m_Group;
        return;
    }
    ar >> m_Value1 >> m_Value2;
    // Older records end after the two values; reading on would consume the data that follows. The
    // other fields keep what they held.
    if (fileVersion < 5) return;
    WORD code;
    ar >> m_Name >> m_Size >> code >> m_BlankSize >> m_Price >> m_Group;
    // The code travels as a WORD with its bits unchanged, so -1 is stored as 65535 and comes back
    // as -1.
    m_Code = static_cast<short>(code);
}

void CMaterialConstructive::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_ID << m_Name;
        // No count is stored with the floats, so a change to the size of m_Values changes the
        // record's layout.
        for (float v : m_Values) ar << v;
    } else {
        ar >> m_ID >> m_Name;
        for (float& v : m_Values) ar >> v;
    }
}

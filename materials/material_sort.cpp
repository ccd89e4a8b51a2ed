#include "materials/material_sort.h"

#include "geometry/file_version.h"
#include "materials/c_locale.h"
#include "platform/archive.h"
#include "platform/codepage.h"
#include "platform/messages.h"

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
    if (fileVersion < 5) return;
    WORD code;
    ar >> m_Name >> m_Size >> code >> m_BlankSize >> m_Price >> m_Group;
    m_Code = static_cast<short>(code);
}

void CMaterialConstructive::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_ID << m_Name;
        for (float v : m_Values) ar << v;
    } else {
        ar >> m_ID >> m_Name;
        for (float& v : m_Values) ar >> v;
    }
}

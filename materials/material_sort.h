// Construction materials: purchasable material grades (boards, tubes,
// profiles) read from the text lists of the "MaterialConstructive" folder,
// one grade a line, fields separated by backslashes:
//   name\size\code\blank size\price
// Production records embed one grade and store it in the document.
#pragma once

#include "platform/cstring.h"
#include "platform/object.h"
#include "platform/types.h"

#include <string>
#include <vector>

class CArchive;

class CMaterialSort : public CObject {
    DECLARE_SERIAL(CMaterialSort)
public:
    CMaterialSort() = default;
    // Copies every field but the group.
    CMaterialSort(const CMaterialSort& other);
    CMaterialSort& operator=(const CMaterialSort& other);

    // Fills name, size, code, blank size and price from one line; 0. Fewer
    // than 5 fields: a message, the line shown, 1 and nothing changed.
    int ParseLine(const char* line);
    // Parses the given line (from 0) of a list file; a number past the end
    // takes the last line. 1 when the file cannot be opened.
    virtual int LoadLine(const char* path, int lineNumber);

    // DWORD value 1, DWORD value 2; then, for documents of file version 5
    // or later (always when storing): name, size, WORD code, blank size,
    // float price, group.
    void Serialize(CArchive& ar) override;
    // The same with the file version given.
    void SerializeVersion(CArchive& ar, int fileVersion);

    DWORD m_Value1 = 0;
    DWORD m_Value2 = 0;
    CString m_Name;
    CString m_Size;
    CString m_Text;      // copied, not stored
    CString m_FilePath;  // the list the grade was read from; copied, not stored
    short m_Code = 0;
    int m_Number1 = 0;  // copied, not stored
    float m_Price = 0.0f;
    CString m_BlankSize;
    int m_Number2 = 0;  // copied, not stored
    CString m_Group;    // sub-folder of the list; stored, not copied
};

// The folder of the construction-material lists: the install folder (cut
// to 250 characters) followed by "MaterialConstructive/".
CString GetConstructionMaterialFolder();

// One list file read whole, for the browser: a grade per line (a line of
// more than 1023 characters is read in parts, as everywhere), each with its
// file path. A line that is not a grade gives an empty grade and is listed
// in `badLines` (numbers from 1); the file is reported once, not line by
// line. `error` is set, and nothing read, when the file cannot be opened,
// is too large to be a list or is not text.
struct CGradeList {
    std::vector<CMaterialSort> grades;
    std::vector<int> badLines;
    CString error;
};
constexpr size_t kMaxGradeListBytes = 4u << 20;
CGradeList ReadGradeList(const char* path);
// The message for a list with bad lines (empty when there are none).
CString DescribeBadGradeLines(const char* path, const std::vector<int>& badLines);

// A small record of a construction material kept for documents that hold
// one: an id, a name and five floats (density 7.8 and 1.0 first).
class CMaterialConstructive : public CObject {
    DECLARE_SERIAL(CMaterialConstructive)
public:
    // DWORD id, name, five floats.
    void Serialize(CArchive& ar) override;

    DWORD m_ID = 0;
    CString m_Name;
    float m_Values[5] = {7.8f, 1.0f, 0.0f, 0.0f, 0.0f};
};

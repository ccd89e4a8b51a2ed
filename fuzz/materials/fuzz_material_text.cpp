// Feeds hostile text to the material readers: Inventor material text (from
// memory and from a file), the one-line exchange form and the grade lists
// of construction materials. The first byte picks the reader. Every number
// read must be finite; Inventor text read from a file and from memory must
// agree unless the file reader refused the file as damaged (which leaves the
// material untouched), and the text a material writes must read back to the same look.
#include "fuzz/temp_files.h"
#include "materials/material.h"
#include "materials/material_sort.h"
#include "platform/messages.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class QuietSink : public CMessageSink {
public:
    int ShowMessage(const char*, const char*, UINT flags) override { return DefaultAnswer(flags); }
    void ShowStatus(const char*) override {}
};

void Check(bool ok)
{
    if (!ok) std::abort();
}

// The eighteen numbers of a material's look.
void Looks(const CMaterial& m, float* out)
{
    std::memcpy(out, m.m_Ambient, 4 * sizeof(float));
    std::memcpy(out + 4, m.m_Diffuse, 4 * sizeof(float));
    std::memcpy(out + 8, m.m_Emission, 4 * sizeof(float));
    std::memcpy(out + 12, m.m_Specular, 4 * sizeof(float));
    out[16] = m.m_Shininess;
    out[17] = m.m_Reflectivity;
}

void CheckFinite(const CMaterial& m)
{
    float v[18];
    Looks(m, v);
    for (float f : v) Check(std::isfinite(f));
}

void Inventor(const std::string& text, const uint8_t* data, size_t size)
{
    CMaterial fromText;
    fromText.ReadInventorText(text.c_str());
    CheckFinite(fromText);

    // A file the reader refuses is damaged by its own check and leaves the
    // material untouched; one it takes reads as the text does.
    CMaterial fromFile;
    float a[18], b[18];
    if (fromFile.ReadInventor(fuzz_files::Write("material.iv", data, size).c_str()) != 0) {
        Check(text.find('\0') != std::string::npos || CMaterial::FindDamagedInventorLine(text.c_str()) != 0);
        CMaterial untouched;
        Looks(untouched, a);
        Looks(fromFile, b);
        Check(std::memcmp(a, b, sizeof a) == 0);
        return;
    }
    Looks(fromText, a);
    Looks(fromFile, b);
    Check(std::memcmp(a, b, sizeof a) == 0);

    // What the material writes reads back to the same look, to the eight
    // decimals the text keeps.
    CMaterial again;
    again.ReadInventorText(fromText.InventorText().GetString());
    Looks(again, b);
    for (int i = 0; i < 16; ++i) Check(std::fabs(a[i] - b[i]) <= 1e-7f * std::max(1.0f, std::fabs(a[i])));
    Check(std::fabs(a[16] - b[16]) <= 2e-6f * std::max(1.0f, std::fabs(a[16])));
}

void Grades(const std::string& text, const uint8_t* data, size_t size)
{
    CMaterialSort line;
    if (line.ParseLine(text.c_str()) == 0) Check(std::isfinite(line.m_Price));
    const std::string path = fuzz_files::Write("grades.txt", data, size);
    // The browser's whole-file reader: a refused file gives nothing, a read
    // one a grade per non-blank line with its bad lines named in order.
    const CGradeList list = ReadGradeList(path.c_str());
    if (!list.error.IsEmpty()) Check(list.grades.empty() && list.badLines.empty());
    Check(list.badLines.size() <= list.grades.size());
    for (size_t i = 1; i < list.badLines.size(); ++i) Check(list.badLines[i - 1] < list.badLines[i]);
    for (const CMaterialSort& g : list.grades) Check(std::isfinite(g.m_Price));
    for (int n : {-1, 0, 1, 7, 1 << 30}) {
        CMaterialSort grade;
        if (grade.LoadLine(path.c_str(), n) == 0) Check(std::isfinite(grade.m_Price));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietSink sink;
    SetMessageSink(&sink);
    if (size == 0) return 0;
    const uint8_t mode = data[0] % 3;
    ++data;
    --size;
    const std::string text(reinterpret_cast<const char*>(data), size);
    switch (mode) {
    case 0: Inventor(text, data, size); break;
    case 1: {
        CMaterial m;
        m.FromText(text.c_str());
        CheckFinite(m);
        break;
    }
    default: Grades(text, data, size); break;
    }
    return 0;
}

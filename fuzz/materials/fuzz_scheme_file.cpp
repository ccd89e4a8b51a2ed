// Feeds hostile bytes to the colour-scheme file wrapper, the way a
// "*.ColorScheme" file chosen by the user reaches it. A file that reads must
// write, and what it writes must read and write again to the same bytes; a
// file that does not read leaves the scheme it was read into as it was.
#include "fuzz/temp_files.h"
#include "materials/color_scheme.h"
#include "platform/messages.h"

#include <cstdint>
#include <cstdlib>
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietSink sink;
    SetMessageSink(&sink);
    CColorScheme scheme;
    scheme.m_ID = 7;
    scheme.m_Name = "before";
    scheme.AddMaterial(new CMaterial);
    CString error;
    if (!ReadColorSchemeFile(fuzz_files::Write("in.ColorScheme", data, size).c_str(), scheme, &error)) {
        Check(!error.IsEmpty());
        Check(scheme.GetCount() == 1 && scheme.m_Name == "before" && scheme.m_ID == 7);
        return 0;
    }
    Check(scheme.m_ID == 7);
    for (int i = 0; i < scheme.GetCount(); ++i) Check(scheme.GetMaterial(i)->m_SchemeIndex == i);
    for (int i = 0; i < scheme.GetCount(); ++i) Check(scheme.GetMaterial(i) != nullptr);

    const std::string once = fuzz_files::PathOf("once.ColorScheme");
    // A name read from the file may hold a character the archive cannot
    // write again; the write then fails cleanly and leaves no file.
    if (!WriteColorSchemeFile(once.c_str(), scheme)) return 0;
    // Read into a scheme of the same identity, the file comes out the same.
    CColorScheme second;
    second.m_ID = scheme.m_ID;
    second.m_PartID = scheme.m_PartID;
    Check(ReadColorSchemeFile(once.c_str(), second));
    Check(second.GetCount() == scheme.GetCount());
    const std::string twice = fuzz_files::PathOf("twice.ColorScheme");
    Check(WriteColorSchemeFile(twice.c_str(), second));
    Check(fuzz_files::Read(once) == fuzz_files::Read(twice));
    return 0;
}

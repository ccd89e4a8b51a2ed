// Feeds hostile bytes to the settings file reader. Whatever loads must
// answer every query, take a write, and write a file that reads back to the
// same file: reading what was written and writing it again changes nothing.
#include "fuzz/temp_files.h"
#include "platform/profile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

// Sections and entries the program asks for, and a few a file may spell oddly.
const char* const kSections[] = {"Settings", "Recent File List", "Main Frame", "Common Section", "", "[x]"};
const char* const kEntries[] = {"WindowPos", "File1", "Current Modul", "Path File", "", "a=b"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz_files::Write("Vexo.ini", data, size);
    CProfile profile(path);
    for (const char* section : kSections)
        for (const char* entry : kEntries) {
            profile.GetProfileString(section, entry, "default");
            profile.GetProfileInt(section, entry, 7);
            std::vector<BYTE> bytes;
            if (profile.GetProfileBinary(section, entry, bytes)) {
                // Hex text: two digits a byte, nothing left over.
                Check(profile.GetProfileString(section, entry).GetLength() == static_cast<int>(bytes.size() * 2));
            } else {
                Check(bytes.empty());
            }
        }

    // A write keeps everything read and adds the entry.
    const std::string value = "line one\nline two \\ end\r";
    Check(profile.WriteProfileString("Fuzz", "Value", value.c_str()));
    Check(std::string(profile.GetProfileString("Fuzz", "Value").GetString()) == value);
    const std::string once = fuzz_files::Read(path);

    CProfile again(path);
    Check(std::string(again.GetProfileString("Fuzz", "Value").GetString()) == value);
    Check(again.WriteProfileString("Fuzz", "Value", value.c_str()));
    Check(fuzz_files::Read(path) == once);
    return 0;
}

// Hostile bytes as a Korvel model text. Nothing may crash, hang or leak.
#include "exchange/korvel.h"
#include "fuzz/exchange/quiet_sink.h"
#include "fuzz/temp_files.h"
#include "document/vexodoc.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietSink sink;
    const std::string path = fuzz_files::Write("korvel.txt", data, size);
    CVexoDoc doc;
    doc.OnNewDocument();
    int line = 0;
    ImportKorvelText(path.c_str(), &doc, &line);
    return 0;
}

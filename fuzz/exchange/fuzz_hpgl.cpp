// Hostile bytes as an HPGL plot file. Nothing may crash, hang or leak.
#include "exchange/hpgl.h"
#include "fuzz/exchange/quiet_sink.h"
#include "document/vexodoc.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietSink sink;
    CVexoDoc doc;
    doc.OnNewDocument();
    CHPGL hpgl;
    hpgl.ReadBytes(reinterpret_cast<const char*>(data), size, &doc);
    return 0;
}

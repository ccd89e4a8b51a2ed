// Hostile bytes as a 3D Studio file. Nothing may crash, hang or leak.
#include "document/vexodoc.h"
#include "exchange/studio3ds.h"
#include "fuzz/exchange/quiet_sink.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietSink sink;
    CVexoDoc doc;
    doc.OnNewDocument();
    Import3dsBytes(reinterpret_cast<const char*>(data), size, &doc);
    return 0;
}

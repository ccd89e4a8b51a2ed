// Hostile bytes as a DXF file, read into a new document with and without
// the inch switch (the first byte picks), then written out again. Nothing
// may crash, hang or leak.
#include "exchange/dxf.h"
#include "fuzz/exchange/quiet_sink.h"
#include "document/vexodoc.h"

#include <cstdint>
#include <string>

namespace {

CFigure* NoText(const char*, const CPoint3d&, int, int) { return nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietSink sink;
    SetDxfTextMaker(&NoText);
    CVexoDoc doc;
    doc.OnNewDocument();
    if (size > 0) doc.m_ImportInches = data[0] & 1;
    CDxf dxf;
    dxf.ImportBytes(reinterpret_cast<const char*>(data), size, &doc);
    std::string out;
    dxf.ExportText(&doc, out);
    return 0;
}

// Hostile bytes as an IGES file. Nothing may crash, hang or leak. The
// question about the entry count is answered with OK, so that the entities
// are read.
#include "document/vexodoc.h"
#include "exchange/iges.h"
#include "platform/messages.h"

#include <cstdint>

namespace {

class ReadingSink : public CMessageSink {
public:
    ReadingSink() { SetMessageSink(this); }
    int ShowMessage(const char*, const char*, UINT) override { return IDOK; }
    void ShowStatus(const char*) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ReadingSink sink;
    CVexoDoc doc;
    doc.OnNewDocument();
    CIges iges;
    iges.ReadBytes(reinterpret_cast<const char*>(data), size, &doc);
    return 0;
}

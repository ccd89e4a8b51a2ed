// Evaluates arbitrary bytes as a parameter expression over a small table.
#include "history/parametr.h"
#include "platform/messages.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

class QuietSink : public CMessageSink {
public:
    int ShowMessage(const char*, const char*, UINT flags) override { return DefaultAnswer(flags); }
    void ShowStatus(const char*) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietSink sink;
    static CTableParams* table = [] {
        SetMessageSink(&sink);
        auto* t = new CTableParams;
        t->AddParam(new CParametr(0, "a", 5, "2+3"));
        t->AddParam(new CParametr(0, "Width", 12.5, "a*2.5"));
        t->AddParam(new CParametr(0, "two words", 7, "a+2"));
        return t;
    }();
    std::string text(reinterpret_cast<const char*>(data), size);
    table->Evaluate(text.c_str());
    // The same text as a parameter of the table, recalculated with it.
    auto* p = new CParametr(0, "fuzz", 0, text.c_str());
    table->AddParam(p);
    table->Recalculate();
    table->m_Params.RemoveAt(table->GetCount() - 1);
    delete p;
    return 0;
}

// Reads arbitrary bytes as a figure's list of construction steps: no input
// may crash, hang or leak; whatever loads is cloned, stored and read back to
// the same bytes.
#include "architecture/paramdata.h"
#include "document/paramfunc.h"
#include "platform/archive.h"
#include "platform/collections.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "solids/paramdata.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

class QuietSink : public CMessageSink {
public:
    int ShowMessage(const char*, const char*, UINT flags) override { return DefaultAnswer(flags); }
    void ShowStatus(const char*) override {}
};

void Free(CObArray& list)
{
    for (CObject* o : list) delete o;
    list.RemoveAll();
}

std::vector<BYTE> Store(CObArray& list)
{
    CMemFile out;
    {
        CArchive ar(&out, CArchive::store);
        list.SerializeAs(ar, RUNTIME_CLASS(CParamFunction));
        ar.Close();
    }
    return out.Data();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietSink sink;
    static bool ready = (SetMessageSink(&sink), true);
    (void)ready;
    if (size > (1u << 20)) return 0;

    CObArray steps;
    try {
        CMemFile file(data, static_cast<UINT>(size));
        CArchive ar(&file, CArchive::load);
        const CRejectSharedObjects owning(ar);
        steps.SerializeAs(ar, RUNTIME_CLASS(CParamFunction));
        ar.Close();
    } catch (...) {
        Free(steps);
        return 0;
    }
    // Steps own their records: everything read is a distinct object.
    CObArray copies;
    for (CObject* o : steps) {
        auto* step = static_cast<CParamFunction*>(o);
        if (!step) continue;
        step->GetName();
        step->ReplaceParamId(1, 2);
        step->PushPartLevel(3);
        copies.Add(CloneParamFunction(step));
    }
    const std::vector<BYTE> first = Store(copies);
    CObArray again;
    try {
        CMemFile file(first.data(), static_cast<UINT>(first.size()));
        CArchive ar(&file, CArchive::load);
        const CRejectSharedObjects owning(ar);
        again.SerializeAs(ar, RUNTIME_CLASS(CParamFunction));
        ar.Close();
    } catch (...) {
        std::abort();  // what was stored must read back
    }
    if (Store(again) != first) std::abort();
    Free(again);
    Free(copies);
    Free(steps);
    return 0;
}

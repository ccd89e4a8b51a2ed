// Loads arbitrary bytes as one of the document's records: the first byte
// chooses the record, the rest is the archive. Whatever loads is stored
// again, loaded again and must store to the same bytes.
#include "document/draft.h"
#include "document/view2d_state.h"
#include "history/parametr.h"
#include "materials/color_scheme.h"
#include "materials/material.h"
#include "materials/material_family.h"
#include "materials/material_sort.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "production/operation_mcn.h"
#include "document/view3d_state.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

class QuietSink : public CMessageSink {
public:
    int ShowMessage(const char*, const char*, UINT flags) override { return DefaultAnswer(flags); }
    void ShowStatus(const char*) override {}
};

// A record that can be loaded, stored and compared by its bytes.
struct Record {
    std::function<void(CArchive&)> serialize;
};

template <typename T>
std::unique_ptr<T> Fresh()
{
    return std::make_unique<T>();
}

using Bytes = std::vector<BYTE>;

Bytes StoreWith(const std::function<void(CArchive&)>& body)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    body(ar);
    ar.Close();
    return file.Data();
}

bool LoadWith(const BYTE* data, size_t size, const std::function<void(CArchive&)>& body)
{
    try {
        CMemFile file(data, static_cast<UINT>(size));
        CArchive ar(&file, CArchive::load);
        body(ar);
        return true;
    } catch (const CException&) {
        return false;
    }
}

template <typename T, typename F>
void RoundTrip(const BYTE* data, size_t size, F serialize)
{
    auto first = Fresh<T>();
    if (!LoadWith(data, size, [&](CArchive& ar) { serialize(*first, ar); })) return;
    Bytes once;
    try {
        once = StoreWith([&](CArchive& ar) { serialize(*first, ar); });
    } catch (const CEncodingException&) {
        // A wide string read from the file may hold a character that the
        // 8-bit archive cannot write; the store refuses it, which is fine.
        return;
    }
    auto second = Fresh<T>();
    if (!LoadWith(once.data(), once.size(), [&](CArchive& ar) { serialize(*second, ar); })) std::abort();
    Bytes twice = StoreWith([&](CArchive& ar) { serialize(*second, ar); });
    if (once != twice) std::abort();
}

template <typename T>
void Object(const BYTE* data, size_t size)
{
    RoundTrip<T>(data, size, [](T& t, CArchive& ar) { t.Serialize(ar); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietSink sink;
    SetMessageSink(&sink);
    if (size == 0) return 0;
    const BYTE* body = data + 1;
    size_t n = size - 1;
    switch (data[0] % 11) {
    case 0: Object<CTableParams>(body, n); break;
    case 1: Object<CMaterial>(body, n); break;
    case 2:
        RoundTrip<CMaterial>(body, n, [](CMaterial& m, CArchive& ar) {
            if (ar.IsStoring()) m.WriteBody(ar);
            else m.ReadBody(ar);
        });
        break;
    case 3: Object<CMaterialManager>(body, n); break;
    case 4: Object<CMaterialSort>(body, n); break;
    case 5: Object<CColorScheme>(body, n); break;
    case 6: Object<CColorSchemeFamily>(body, n); break;
    case 7: Object<CView3dState>(body, n); break;
    case 8: Object<CView2dState>(body, n); break;
    case 9: Object<CDraft>(body, n); break;
    case 10: Object<COperationMCN>(body, n); break;
    }
    return 0;
}

// Loads arbitrary bytes as a "*.wrk" document, then stores what was read and
// merges the same bytes into a new document: no input may crash, hang or
// leak, and whatever loads must store again.
#include "document/vexodoc.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "platform/messages.h"

#include <cstddef>
#include <cstdint>

namespace {

class QuietSink : public CMessageSink {
public:
    int ShowMessage(const char*, const char*, UINT flags) override { return DefaultAnswer(flags); }
    void ShowStatus(const char*) override {}
};

// Answers every password with the one the seed files use.
class FuzzHooks : public CDocumentHooks {
public:
    bool AskPassword(CVexoDoc*, CString& out) override
    {
        out = "pw";
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietSink sink;
    static FuzzHooks hooks;
    static bool ready = [] {
        SetMessageSink(&sink);
        SetDocumentHooks(&hooks);
        return true;
    }();
    (void)ready;
    if (size > (1u << 22)) return 0;

    {
        CVexoDoc doc;
        CMemFile file(data, static_cast<UINT>(size));
        CArchive ar(&file, CArchive::load);
        ar.m_pDocument = &doc;
        doc.Serialize(ar);
        ar.Abort();
        CMemFile out;
        CArchive store(&out, CArchive::store);
        store.m_pDocument = &doc;
        doc.Serialize(store);
        store.Abort();
    }
    {
        CVexoDoc doc;
        CMemFile file(data, static_cast<UINT>(size));
        CArchive ar(&file, CArchive::load);
        ar.m_pDocument = &doc;
        ar.SetRejectSharedObjects(true);
        try {
            doc.MergeFile(ar);
        } catch (const std::exception&) {
        }
        ar.Abort();
        doc.PurgeEmptyFigures();
    }
    return 0;
}

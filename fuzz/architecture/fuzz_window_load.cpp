// Loads hostile bytes as a window record (class tag and record) and runs
// what a loaded window meets: a copy, the relink of its bars reference, a
// move, the build frame, storing it again. Nothing may crash, leak, read
// outside a list or loop without end.
#include "architecture/window.h"
#include "geometry/systemcoord.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/messages.h"

#include <cstdint>
#include <memory>

namespace {

class QuietSink : public CMessageSink {
public:
    int ShowMessage(const char*, const char*, UINT) override { return IDOK; }
    void ShowStatus(const char*) override {}
};

void StoreAgain(const CObject* obj)
{
    try {
        CMemFile out;
        CArchive ar(&out, CArchive::store);
        ar.WriteObject(obj);
        ar.Close();
    } catch (CException&) {
    }
}

void Exercise(CWindow1& window)
{
    StoreAgain(&window);
    window.Relink();
    CWindow1 copy;
    copy.CopyFrom(&window);
    window.Move(CPoint3d(1, 0, 0), 5.0);
    CSystemCoord cs;
    window.GetBuildSystem(&cs);
    CPoint3d p;
    window.GetPoint(nullptr, p);
    // Without a document nothing can be placed or built.
    window.GetOpeningOutline();
    window.Create(nullptr, 0);
    StoreAgain(&window);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietSink sink;
    static bool ready = [] {
        SetMessageSink(&sink);
        return true;
    }();
    (void)ready;
    CMemFile file(data, static_cast<UINT>(size));
    CObject* obj = nullptr;
    try {
        CArchive ar(&file, CArchive::load);
        ar.SetRejectSharedObjects(true);
        obj = ar.ReadObject(nullptr);
        ar.Close();
    } catch (CException&) {
        delete obj;
        return 0;
    }
    std::unique_ptr<CObject> owned(obj);
    if (auto* window = dynamic_cast<CWindow1*>(obj)) Exercise(*window);
    return 0;
}

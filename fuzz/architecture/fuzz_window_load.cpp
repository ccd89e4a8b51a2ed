// Loads hostile bytes as a window record (class tag and record) and runs
// what a loaded window meets: a copy, the relink of its bars reference, a
// move, the build frame, storing it again. Nothing may crash, leak, read
// outside a list or loop without end.
#include "architecture/window.h"
#include "geometry/systemcoord.h"
#include "fuzz/record_harness.h"

#include <cstdint>
#include <memory>

namespace {

void Exercise(CWindow1& window)
{
    fuzzing::StoreAgain(&window);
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
    fuzzing::StoreAgain(&window);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::QuietMessages();
    const std::unique_ptr<CObject> owned = fuzzing::ReadStoredObject(data, size);
    CObject* obj = owned.get();
    if (auto* window = dynamic_cast<CWindow1*>(obj)) Exercise(*window);
    return 0;
}

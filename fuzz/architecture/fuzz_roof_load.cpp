// Loads hostile bytes as a smart roof record and runs what the document
// does with a loaded roof outside a document: its facets looked up, moved,
// copied and stored again. Nothing may crash, leak or loop without end.
#include "architecture/smartroof.h"
#include "fuzz/record_harness.h"

#include <cstdint>
#include <memory>

namespace {

void Exercise(CSmartRoof& roof)
{
    fuzzing::StoreAgain(&roof);
    for (int k = -1; k <= roof.GetFacetCount(); ++k) {
        CSelectPrim prim;
        prim.SubIndex = k;
        if (RoofFacet* f = roof.GetFacet(prim)) roof.FindFacetPrim(nullptr, static_cast<DWORD>(f->m_FaceRef.Index));
    }
    roof.Move(CPoint3d(0, 0, 1), 2700.0);
    roof.MoveTo(CPoint3d(0, 0, 0), CPoint3d(0, 0, 0));
    CSmartRoof copy;
    copy.CopyFrom(&roof);
    // Without a document nothing is built.
    roof.CheckAndBuild(nullptr, 0.7);
    roof.GetRidgeProfile();
    fuzzing::StoreAgain(&copy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::QuietMessages();
    const std::unique_ptr<CObject> owned = fuzzing::ReadStoredObject(data, size);
    if (auto* roof = dynamic_cast<CSmartRoof*>(owned.get())) Exercise(*roof);
    return 0;
}

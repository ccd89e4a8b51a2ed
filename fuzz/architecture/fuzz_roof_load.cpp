// Loads hostile bytes as a dormer or a roof group record (class tag and
// record) and runs what the document does with them: the dormer's points
// without its roof, its outline, a move and its drawing box, the roof's
// facet look-ups and move, storing each again. Nothing may crash, leak,
// read outside a list or loop without end.
#include "architecture/dormer.h"
#include "architecture/smartroof.h"
#include "fuzz/record_harness.h"

#include <cstdint>
#include <memory>

namespace {

void Exercise(CSmartDormer& dormer)
{
    fuzzing::StoreAgain(&dormer);
    dormer.BuildMainPoints();
    dormer.DragAnchor(CPoint3d(0, 0, 0), CPoint3d(10, 5, 0));
    dormer.ProjectAnchor();
    CBoundBox box;
    dormer.GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), box);
    dormer.Move(CPoint3d(0, 1, 0), 5.0);
    fuzzing::StoreAgain(&dormer);
}

void Exercise(CSmartRoof& roof)
{
    fuzzing::StoreAgain(&roof);
    for (int n : {-1, 0, 1, 7}) {
        CSelectPrim prim;
        CSmartRoof::SetFacetNumber(prim, n);
        roof.GetFacet(prim);
    }
    roof.FindFacetPrim(nullptr, 0x10000);
    roof.Move(CPoint3d(0, 0, 1), 10.0);
    fuzzing::StoreAgain(&roof);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::QuietMessages();
    const std::unique_ptr<CObject> owned = fuzzing::ReadStoredObject(data, size);
    CObject* obj = owned.get();
    if (auto* dormer = dynamic_cast<CSmartDormer*>(obj)) Exercise(*dormer);
    if (auto* roof = dynamic_cast<CSmartRoof*>(obj)) Exercise(*roof);
    return 0;
}

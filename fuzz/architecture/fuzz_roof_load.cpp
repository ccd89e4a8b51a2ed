// Loads hostile bytes as a smart roof or a dormer record (class tag and
// record) and runs what the document does with them: the roof's facets
// looked up, moved, copied and stored again; the dormer's points without its
// roof, its outline, a move and its drawing box. Nothing may crash, leak,
// read outside a list or loop without end.
#include "architecture/dormer.h"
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
        CSmartRoof::SetFacetNumber(prim, k);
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::QuietMessages();
    const std::unique_ptr<CObject> owned = fuzzing::ReadStoredObject(data, size);
    CObject* obj = owned.get();
    if (auto* roof = dynamic_cast<CSmartRoof*>(obj)) Exercise(*roof);
    if (auto* dormer = dynamic_cast<CSmartDormer*>(obj)) Exercise(*dormer);
    return 0;
}

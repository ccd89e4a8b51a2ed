// Loads hostile bytes as a drawing view (class tag and record) and runs the
// view's own operations on whatever loads: extents, placement, picking by
// distance, moves, scaling without a sheet, storing again. Nothing may crash
// or leak.
#include "../record_harness.h"

#include "drafting/viewdraft.h"
#include "geometry/selectprim.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::QuietMessages();
    std::unique_ptr<CObject> obj = fuzzing::ReadStoredObject(data, size, RUNTIME_CLASS(CViewDraft));
    auto* v = dynamic_cast<CViewDraft*>(obj.get());
    if (!v) return 0;
    CBoundBox box;
    v->GetExtents(box);
    CPoint3d corners[4];
    v->GetScaledRect(corners);
    v->DistanceXY(CPoint3d(1, 2, 0));
    v->IntersectsBox(CPoint3d(-10, -10, 0), CPoint3d(10, 10, 0));
    v->Move(CPoint3d(1, 0, 0), 5);
    v->MoveTo(CPoint3d(0, 0, 0), CPoint3d(3, 4, 0));
    v->SetScale(0, true);
    v->SetScale(2, true);
    v->IsEmpty();
    fuzzing::StoreAgain(v);
    return 0;
}

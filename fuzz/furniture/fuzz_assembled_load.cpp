// Loads hostile bytes as an assembly group or a wire basket (class tag and
// record) and runs what the document does with a loaded group outside a
// document: a copy, the matings (no document: every part is missing), its
// dimensions, moves, a basket's counts and storing it again. Nothing may crash, leak or loop without end.
#include "furniture/assembled.h"
#include "furniture/basket.h"
#include "fuzz/record_harness.h"

#include <cstdint>
#include <memory>

namespace {

void Exercise(CAssembled& group)
{
    fuzzing::StoreAgain(&group);
    CAssembled copy;
    copy.CopyFrom(&group);
    for (int i = 0; i < group.GetItemCount(); ++i) {
        group.GetItem(i).Check();
        group.GetItem(i).Apply(nullptr);
    }
    group.UpdateByParams();
    group.Move(CPoint3d(1, 0, 0), 10.0);
    group.Rotate(CPoint3d(0, 0, 0), CPoint3d(0, 0, 1), 0.5);
    group.EditParams();
    int index = 0;
    group.FindDimensionInView(CPoint3d(0, 0, 0), nullptr, index);
    group.GetMemberDimension(0);
    group.Unmark();
    // A basket finds its rods among its members and counts its welds.
    if (auto* basket = dynamic_cast<CBasket1*>(&group)) {
        basket->CountWelds();
        basket->MakeReport();
    }
    fuzzing::StoreAgain(&copy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::QuietMessages();
    const std::unique_ptr<CObject> owned = fuzzing::ReadStoredObject(data, size);
    if (auto* group = dynamic_cast<CAssembled*>(owned.get())) Exercise(*group);
    return 0;
}

// Loads hostile bytes as an assembly group, a wire basket or a facade (class
// tag and record) and runs what the document does with a loaded group outside
// a document: a copy, the matings (no document: every part is missing), its
// dimensions, a basket's counts, a facade's area, kind and rebuild, moves and
// storing it again. Nothing may crash, leak or loop without end.
#include "furniture/assembled.h"
#include "furniture/basket.h"
#include "furniture/facade.h"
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

void Exercise(CFacadeFurniture& facade)
{
    fuzzing::StoreAgain(&facade);
    CFacadeFurniture copy;
    copy.CopyFrom(&facade);
    facade.GetArea2D();
    facade.Rebuild();
    facade.SetKind(static_cast<int>(facade.m_Kind));
    facade.Move(CPoint3d(0, 1, 0), 5.0);
    fuzzing::StoreAgain(&copy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::QuietMessages();
    const std::unique_ptr<CObject> owned = fuzzing::ReadStoredObject(data, size);
    if (auto* group = dynamic_cast<CAssembled*>(owned.get())) Exercise(*group);
    if (auto* facade = dynamic_cast<CFacadeFurniture*>(owned.get())) Exercise(*facade);
    return 0;
}

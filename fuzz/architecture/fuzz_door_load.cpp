// Loads hostile bytes as a door record (class tag and record) and runs what
// the document does with a loaded door outside a document: its point, a
// copy, a placement without a wall, storing it again. Nothing may crash,
// leak or loop without end.
#include "architecture/door.h"
#include "architecture/paramdata.h"
#include "fuzz/record_harness.h"

#include <cstdint>
#include <memory>

namespace {

void Exercise(CDoor& door)
{
    fuzzing::StoreAgain(&door);
    CPoint3d p;
    door.GetPoint(nullptr, p);
    CDoor copy;
    copy.CopyFrom(&door);
    // Without a document there is no wall, record or parameter to find.
    door.PlaceInWall();
    door.GetOpeningOutline();
    door.UpdateDistanceDimension();
    door.MoveAlongWall(CPoint3d(1, 0, 0), 10.0);
    CParamDataDoor rec;
    door.CreateKorob(&rec);
    door.Orientation(&rec, nullptr);
    fuzzing::StoreAgain(&copy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::QuietMessages();
    const std::unique_ptr<CObject> owned = fuzzing::ReadStoredObject(data, size);
    CObject* obj = owned.get();
    if (auto* door = dynamic_cast<CDoor*>(obj)) Exercise(*door);
    if (auto* rec = dynamic_cast<CParamDataDoor*>(obj)) fuzzing::StoreAgain(rec);
    return 0;
}

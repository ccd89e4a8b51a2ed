// Loads hostile bytes as a door record (class tag and record) and runs what
// the document does with a loaded door outside a document: its point, a
// copy, a placement without a wall, storing it again. Nothing may crash,
// leak or loop without end.
#include "architecture/door.h"
#include "architecture/paramdata.h"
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

void Exercise(CDoor& door)
{
    StoreAgain(&door);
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
    StoreAgain(&copy);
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
    if (auto* door = dynamic_cast<CDoor*>(obj)) Exercise(*door);
    if (auto* rec = dynamic_cast<CParamDataDoor*>(obj)) StoreAgain(rec);
    return 0;
}

// Loads hostile bytes as a smart wall, a storey or a room record (class tag
// and record) and runs what the document does with a loaded wall: its face
// lines from the axis, their plan outline, picks and references of every
// line selector, a copy, a move, storing it again. Nothing may crash, leak,
// read outside a list or loop without end.
#include "architecture/room.h"
#include "architecture/smartline.h"
#include "architecture/smartwall.h"
#include "curves/pointlist/line.h"
#include "curves/segments/linkline.h"
#include "document/floor.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/messages.h"

#include <cstdint>
#include <cstdlib>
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

bool Small(CSmartLine* line)
{
    if (!line) return true;
    if (line->GetNumLines() > 64) return false;
    for (int i = 0; i < line->GetNumLines(); ++i)
        if (line->GetLink(i)->m_num > 64) return false;
    return true;
}

void Exercise(CSmartWall& wall)
{
    if (!Small(wall.m_Gener) || !Small(wall.m_OffsetRight) || !Small(wall.m_OffsetLeft)) return;
    if (wall.m_RightSpans.size() + wall.m_LeftSpans.size() > 64) return;
    StoreAgain(&wall);
    wall.m_ShowAxis = 1;
    for (int selector = 0; selector <= 5; ++selector) {
        CSelectPrim prim;
        prim.SubKind = selector;
        prim.IsSubFigure = 1;
        for (int index : {0, 1, 5}) {
            prim.SubIndex = index;
            prim.Index = index;
            CPoint3d p;
            wall.GetPoint(&prim, p);
            wall.GetSubFigure(&prim);
        }
    }
    CSelectPrim picked;
    wall.PickPoint(CPoint3d(1, 2, 0), &picked);
    CPoint3d near;
    wall.NearestPoint(CPoint3d(3, 1, 0), near);
    wall.m_Thickness = 10.0;
    wall.m_AxisSide = 2;
    if (wall.CreateOffsets() == 0) {
        wall.UpdateOffsets();
        wall.BuildFaceSpans();
    }
    CPoint3d* pts = nullptr;
    wall.CrossPointsXY(LINE_2P(CPoint3d(-100, -100, 0), CPoint3d(100, 100, 0)), &pts);
    std::free(pts);
    pts = nullptr;
    wall.CrossPointsLine(LINE_2P(CPoint3d(-100, 100, 0), CPoint3d(100, -100, 0)), &pts);
    std::free(pts);
    CSmartWall copy;
    copy.CopyFrom(&wall);
    wall.Move(CPoint3d(1, 0, 0), 5.0);
    StoreAgain(&wall);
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
    if (auto* wall = dynamic_cast<CSmartWall*>(obj)) Exercise(*wall);
    if (auto* room = dynamic_cast<CRoom*>(obj)) StoreAgain(room);
    if (auto* floor = dynamic_cast<CFloor*>(obj)) {
        StoreAgain(floor);
        floor->IsHidden();
        floor->IsFigureHidden(nullptr);
    }
    return 0;
}

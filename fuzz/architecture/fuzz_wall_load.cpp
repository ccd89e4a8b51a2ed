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
#include "fuzz/record_harness.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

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
    fuzzing::StoreAgain(&wall);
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
    fuzzing::StoreAgain(&wall);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::QuietMessages();
    const std::unique_ptr<CObject> owned = fuzzing::ReadStoredObject(data, size);
    CObject* obj = owned.get();
    if (auto* wall = dynamic_cast<CSmartWall*>(obj)) Exercise(*wall);
    if (auto* room = dynamic_cast<CRoom*>(obj)) fuzzing::StoreAgain(room);
    if (auto* floor = dynamic_cast<CFloor*>(obj)) {
        fuzzing::StoreAgain(floor);
        floor->IsHidden();
        floor->IsFigureHidden(nullptr);
    }
    return 0;
}

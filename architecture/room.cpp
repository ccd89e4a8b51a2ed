#include "architecture/room.h"

#include "architecture/smartline.h"
#include "architecture/smartwall.h"
#include "architecture/storey.h"
#include "document/floor.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "platform/messages.h"

IMPLEMENT_SERIAL(CRoom, CFigure, VERSIONABLE_SCHEMA | 1)

CRoom::CRoom()
{
    m_Name.Format("Room %d", static_cast<int>(m_ID));
    m_Version = 1;
}

void CRoom::Serialize(CArchive& ar)
{
    CFigure::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(0) << m_RefB << m_RefA;
        return;
    }
    DWORD version = 0;
    ar >> version >> m_RefB >> m_RefA;
    m_RoomFlag = 0;
}

namespace {

// Everything the storey holds now (the walls with their solids as member
// copies, slabs, ceiling and their lines) is remembered for the open undo
// group, so that undoing the room puts the storey back as it was.
void RememberStorey(CVexoDoc* doc, CFloor& floor)
{
    for (int i = 0; i < floor.GetNumFigure(1); ++i) {
        CFigure* f = floor.Get_Figure_by_index(i);
        if (!f || (f->m_Flags & FIG_GROUPED)) continue;
        if (CFigure* copy = f->Clone(TRUE)) doc->UndoCollectChanged(copy);
    }
}

}  // namespace

int BuildRoom(CVexoDoc* doc, double length, double width, double height, RoomWalls* made)
{
    if (!doc) return 1;
    CArray<CFloor*> floors;
    doc->GetFloors(floors);
    if (floors.IsEmpty()) {
        ErrorBox("No Active floor!");
        return 1;
    }
    CFloor& floor = *floors[0];
    CCommandParams params(doc);
    doc->BeginUndoGroup();
    RememberStorey(doc, floor);
    const CPoint3d corners[5] = {CPoint3d(0, 0, 0), CPoint3d(0, width, 0), CPoint3d(length, width, 0),
                                 CPoint3d(length, 0, 0), CPoint3d(0, 0, 0)};
    int result = 0;
    for (int i = 0; i < 4; ++i) {
        auto* wall = new CSmartWall(height, 300.0, floor.m_Level, 2);
        wall->SetDocument(doc);
        if (floor.AddFigure(wall, 1) != 0) {
            delete wall;
            result = 1;
            break;
        }
        wall->m_NeedsRebuild = 1;
        // Each wall finds its joins with the walls already there.
        wall->AddAxisSegment(&corners[i], &corners[i + 1], false);
        if (made) made->walls[i] = wall;
    }
    // The room is built outside the floor panel: the storey leaves its wall
    // editing, its walls regenerate and get their solids, the slabs follow.
    floor.EndWallMode();
    for (CSmartWall* w : CSmartWall::WallsOf(&floor)) {
        w->m_PlanMode = 0;
        w->HideAxisAndMarks();
    }
    CSmartWall::RegenerateWalls(&floor);
    if (UpdateSlabs(floor, doc) != 0) result = 1;
    floor.Show();
    params.ToUndoGroup();
    doc->EndUndoGroup();
    return result;
}

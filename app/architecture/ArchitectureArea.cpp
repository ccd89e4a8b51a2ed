#include "app/architecture/ArchitectureArea.h"

#include "app/architecture/DoorBoxes.h"
#include "app/architecture/FenceBoxes.h"
#include "app/architecture/FloorBox.h"
#include "app/architecture/RoofBoxes.h"
#include "app/architecture/StairBoxes.h"
#include "app/architecture/TrimBoxes.h"
#include "app/architecture/WallBoxes.h"
#include "app/architecture/RoomBoxes.h"
#include "app/architecture/SmartRoofBox.h"
#include "app/architecture/WindowBoxes.h"
#include "architecture/storey_walls.h"
#include "document/open_boxes.h"

namespace {

// The floor panel belongs to its document and goes with it.
void DocumentClosing(CVexoDoc* doc) { DropFloorBox(doc); }

// The storeys build their slabs from, and the floor panel draws, the walls;
// doors and windows have their dialogs and their steps.
void Install()
{
    InstallStoreyWalls();
    InstallDoorBoxes();
    InstallWindowEditors();
    InstallWallEditor();
    InstallDormerEditor();
    SetOpenBoxCommitter(&CommitFloorBox);
    SetOpenBoxCommandEnd(&FloorBoxCommandEnded);
}

// The stair, skirting, tile, roof, fence and railing dialogs live for the
// program's run.
void Exit()
{
    DropStairBoxes();
    DropTrimBoxes();
    DropSmartRoofBox();
    DropFenceBoxes();
    DropRoofBoxes();
}

}  // namespace

const AppArea kArchitectureArea = {
    "architecture", &Install, nullptr, &RegisterRoomCommands, nullptr, &DocumentClosing, nullptr, &Exit,
};

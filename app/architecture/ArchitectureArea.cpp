#include "app/architecture/ArchitectureArea.h"

#include "app/architecture/DoorBoxes.h"
#include "app/architecture/FloorBox.h"
#include "architecture/storey_walls.h"

namespace {

// The floor panel belongs to its document and goes with it.
void DocumentClosing(CVexoDoc* doc) { DropFloorBox(doc); }

// The storeys build their slabs from, and the floor panel draws, the walls;
// doors have their dialog and their steps.
void Install()
{
    InstallStoreyWalls();
    InstallDoorBoxes();
}

}  // namespace

const AppArea kArchitectureArea = {
    "architecture", &Install, nullptr, nullptr, nullptr, &DocumentClosing, nullptr, nullptr,
};

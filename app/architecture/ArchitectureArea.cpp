#include "app/architecture/ArchitectureArea.h"

#include "app/architecture/FloorBox.h"
#include "app/architecture/WindowBoxes.h"
#include "architecture/storey_walls.h"

namespace {

// The floor panel belongs to its document and goes with it.
void DocumentClosing(CVexoDoc* doc) { DropFloorBox(doc); }

// The storeys build their slabs from, and the floor panel draws, the walls.
void Install()
{
    InstallStoreyWalls();
    InstallWindowEditors();
}

}  // namespace

const AppArea kArchitectureArea = {
    "architecture", &Install, nullptr, nullptr, nullptr, &DocumentClosing, nullptr, nullptr,
};

#include "app/architecture/ArchitectureArea.h"

#include "app/architecture/FloorBox.h"

namespace {

// The floor panel belongs to its document and goes with it.
void DocumentClosing(CVexoDoc* doc) { DropFloorBox(doc); }

}  // namespace

const AppArea kArchitectureArea = {
    "architecture", nullptr, nullptr, nullptr, nullptr, &DocumentClosing, nullptr, nullptr,
};

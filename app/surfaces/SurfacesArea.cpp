/*
 * Gathers the surface commands' registration and the knot boxes' cleanup into one table of
 * callbacks, through which the program reaches this area.
 */
#include "app/surfaces/SurfacesArea.h"

#include "app/surfaces/CushionBox.h"
#include "app/surfaces/Lines3DSurfaceCommands.h"
#include "app/surfaces/SurfaceCommands.h"
#include "app/surfaces/SurfaceEditCommands.h"
#include "app/surfaces/SurfaceSweepCommands.h"

namespace {

void RegisterSurfaceAreaCommands(CVexoDoc* doc)
{
    RegisterSurfaceCommands(doc);
    RegisterSurfaceSweepCommands(doc);
    RegisterLines3DSurfaceCommands(doc);
    RegisterSurfaceEditCommands(doc);
    RegisterPillowCommand(doc);
}

}  // namespace

// The entries are positional, so the null slots must stay to keep the later callbacks in place.
const AppArea kSurfacesArea = {
    "surfaces", nullptr, nullptr, &RegisterSurfaceAreaCommands, &CloseSurfaceKnotBoxes,
    &SurfaceKnotBoxesDocumentClosing, nullptr, nullptr,
};

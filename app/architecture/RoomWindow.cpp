// The window step of the room builder, kept apart from the room dialog: it
// needs the window-in-wall dialog.
#include "app/architecture/RoomBoxes.h"

// The window is offered once windows can be set into walls.
void CRoomBox::AddWindowToWall(CVexoDoc*, CSmartWall*) {}

// Furniture as an area of the program: the board dialog, started from the
// architecture palette through the command the area registers.
#pragma once

#include "app/shell/AppArea.h"

extern const AppArea kFurnitureArea;

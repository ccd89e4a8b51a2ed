// Drawings as an area of the program: drawing sheets with their frame and
// title block, and the commands of the 2D view that work on them.
#pragma once

#include "app/shell/AppArea.h"

extern const AppArea kDraftingArea;

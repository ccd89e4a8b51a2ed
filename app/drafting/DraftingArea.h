// The drawing area of the program: for now the drawing-view commands alone
// (the sheets, their 2D view and printing join it).
#pragma once

#include "app/shell/AppArea.h"

extern const AppArea kDraftingArea;

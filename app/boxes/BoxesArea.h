// The input boxes as an area of the program: the commands of the boxes that
// have their own (the selection, the line style, the polyline box, the knot
// box, the turn of the local system) and the release of every box when its
// document closes or the view closes its boxes.
#pragma once

#include "app/shell/AppArea.h"

extern const AppArea kBoxesArea;

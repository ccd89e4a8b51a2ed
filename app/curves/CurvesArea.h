// Curves as an area of the program: points, circles, conics, arcs, 3D
// polylines and the 3D-lines page.
#pragma once

#include "app/shell/AppArea.h"

extern const AppArea kCurvesArea;

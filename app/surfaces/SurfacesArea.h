// Surfaces as an area of the program: the surfaces page with its building,
// sweeping and editing commands, and the 3D-lines page's curves on surfaces.
#pragma once

#include "app/shell/AppArea.h"

extern const AppArea kSurfacesArea;

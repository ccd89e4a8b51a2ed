// Appearance as an area of the program: materials, colour schemes, textures
// and images, light sources and the grid.
#pragma once

#include "app/shell/AppArea.h"

extern const AppArea kAppearanceArea;

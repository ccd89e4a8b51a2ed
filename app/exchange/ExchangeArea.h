// Files out and pictures: the Export command and the photorealistic
// rendering job, as an area of the program.
#pragma once

#include "app/shell/AppArea.h"

extern const AppArea kExchangeArea;

// Architecture as an area of the program: the architecture palette, the
// floor panel with its storey and wall dialogs, and their commands.
#pragma once

#include "app/shell/AppArea.h"

extern const AppArea kArchitectureArea;

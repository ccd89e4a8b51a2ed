// Solids as an area of the program: the solid page, its dialogs and commands,
// and the history editor.
#pragma once

#include "app/shell/AppArea.h"

extern const AppArea kSolidsArea;

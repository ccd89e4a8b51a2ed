// Annotations as an area of the program: leader notes, multi-line texts and
// the dimension dialogs, with the commands that place them on sheets, in
// the plan and over the 3D view.
#pragma once

#include "app/shell/AppArea.h"

extern const AppArea kAnnotationArea;

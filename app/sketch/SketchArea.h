// Sketches as an area of the program: the 2D modelling panel, the sketch
// toolbox, knots, fillets and chamfers, construction lines, line operations
// and hatching.
#pragma once

#include "app/shell/AppArea.h"

extern const AppArea kSketchArea;

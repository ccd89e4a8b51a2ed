// What the dimensions share while drawing on 2D views and sheets: the
// quadrant and font turn of a text written along a dimension line, and the
// faces of dimension texts.
#pragma once

#include "platform/types.h"
#include "platform/wnd.h"

inline constexpr const char* kDimensionFace = "isocpeur";

struct DimensionTextAngle {
    // 1 to 4: the direction's quadrant (a line pointing straight down is in
    // the third, like one pointing down-left).
    int quadrant = 1;
    // The font's turn in tenths of a degree, counted clockwise (the sense of
    // a y-down device); lines of quadrants 2 and 3 are read from the other
    // end, so the text never stands on its head.
    int escapement = 0;
};

// The angle of a text along the unit direction (dx, dy); printFlip reverses
// it (a real print with the print option that turns texts).
DimensionTextAngle GetDimensionTextAngle(double dx, double dy, bool printFlip);

// The font height in logical units of a dimension text: from the drawing
// options when their automatic height is on, otherwise twice the
// dimension's own height at the second factor; 0 when outside 2 to 800
// (then nothing is written).
int DimensionFontHeight(unsigned ownHeight, double k2);

class CPlanCanvas;
class CPoint3d;

// The device point of a model point: ((x0 + x)k, (y0 + y)k), rounded.
CPoint DimensionDevicePoint(const CPoint3d& p, double x0, double y0, double k);
// A model segment drawn with the selected pen.
void DrawDimensionLine(CPlanCanvas& c, const CPoint3d& a, const CPoint3d& b, double x0, double y0, double k);

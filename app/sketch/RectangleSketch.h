// The rectangle sketch: two opposite corners through the 2D point box make
// a closed sketch line around the rectangle they span, one undo step each;
// the command then asks for the next rectangle's first corner.
#pragma once

#include "platform/types.h"

class CVexoDoc;

namespace cmd {
inline constexpr UINT kRectangleSketch = 33201;
}  // namespace cmd

int CmdRectangleSketch(CVexoDoc* doc);
void RectangleSketchWork(int flag, CVexoDoc* doc, void* argument);
void RegisterRectangleSketch(CVexoDoc* doc);

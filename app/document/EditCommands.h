// Figure editing and construction commands of the document: the colour of
// figures, the rectangle and the regular polygon at a point, and the plan
// frames around one figure's extent or around the whole scene (or the
// selection).
#pragma once

#include "document/command_protocol.h"
#include "platform/types.h"

class CVexoDoc;

namespace cmd {
inline constexpr UINT kColor = 32891;
inline constexpr UINT kRectangle = 32950;
inline constexpr UINT kPolygon = 32978;
inline constexpr UINT kExtentFrame = 32977;
inline constexpr UINT kBoundaryFrame = 32931;
}  // namespace cmd

// Colour: the selected figures, else one picked figure, take the colour
// chosen in the colour dialog; one undo step of their attributes.
int CmdColor(CVexoDoc* doc);
void ColorPickWork(int flag, CVexoDoc* doc, void* view);

// Rectangle: the anchor point from the 2D point box, then the size box;
// the rectangle (and its centre lines) as one undo step.
int CmdRectangle(CVexoDoc* doc);
void RectangleWork(int flag, CVexoDoc* doc, void* view);

// Regular polygon: the centre from the 2D point box, then the polygon box;
// the outline (and its axes) as one undo step.
int CmdPolygon(CVexoDoc* doc);
void PolygonWork(int flag, CVexoDoc* doc, void* view);

// Extent frame: a closed plan polyline at z = 0 around the picked figure's
// extent (both in the document's current system).
int CmdExtentFrame(CVexoDoc* doc);
void ExtentFrameWork(int flag, CVexoDoc* doc, void* view);

// Boundary frame: the same around the selected figures, or around every
// visible figure when nothing is selected; named "Boundary frame". Null
// when there is no extent to frame.
CFigure* MakeBoundaryFrame(CVexoDoc* doc);
int CmdBoundaryFrame(CVexoDoc* doc);

void RegisterEditCommands(CVexoDoc* doc);

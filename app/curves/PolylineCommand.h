// The 3D polyline command (32772 "3D Ломаная"): point after point from the
// point box, one polyline, one undo step.
#pragma once

#include "document/command_protocol.h"

class CVexoDoc;

namespace cmd {
inline constexpr UINT kPolyline3d = 32772;
}  // namespace cmd

// The work function: flag 1 starts, flag 0 takes the point the box wrote.
void DrawPolylineByPoints(int flag, CVexoDoc* doc, void* view);
// The document's command handler (stored for Repeat).
int CmdPolylineByPoints(CVexoDoc* doc);
// The command in the document's command map.
void RegisterPolylineCommand(CVexoDoc* doc);

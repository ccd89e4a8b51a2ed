// The 3D polyline command (32772 "3D Ломаная"): point after point from the
// point box, one polyline, one undo step.
#pragma once

#include "document/command_protocol.h"

class CVexoDoc;

namespace cmd {
inline constexpr UINT kPolyline3d = 32772;
inline constexpr UINT kRepeat = 32778;
inline constexpr UINT kStop = 32820;
inline constexpr UINT kStopMultiStep = 32936;
}  // namespace cmd

// The work function: flag 1 starts, flag 0 takes the point the box wrote.
void DrawPolylineByPoints(int flag, CVexoDoc* doc, void* view);
// The document's command handler (stored for Repeat).
int CmdPolylineByPoints(CVexoDoc* doc);
// The stop commands (32820, and 32936 which also drops the 3D view's
// temporaries): the modeless boxes close, the input ends and long
// operations are asked to stop.
void StopDocumentCommand(CVexoDoc* doc, bool dropTemporaries);
// The modelling commands of a document's command map (once per document).
void RegisterDocumentCommands(CVexoDoc* doc);

// Curves turned into polylines and the free-hand line.
//
// The conversion asks for a chord tolerance (kept for the next run) and
// replaces curves by their polyline approximations: with a selection all
// selected curves at once, else each picked curve (Ctrl keeps the source).
// The free-hand line is a drag: the press starts a new polyline at the
// cursor, every move while the button is held adds the cursor point, and
// the release makes it ready for the next stroke. Each result is one undo
// step.
#pragma once

#include "platform/types.h"

class CVexoDoc;

namespace cmd {
// The 2D panel's buttons.
inline constexpr UINT kPanelToPolyline = 1033;
inline constexpr UINT kPanelFreehand = 1700;
// The same work as document commands.
inline constexpr UINT kToPolyline = 32958;
inline constexpr UINT kFreehandLine = 33016;
}  // namespace cmd

// The tolerance text the conversion offers.
const char* ToPolylineToleranceText();
void SetToPolylineToleranceText(const char* text);

int CmdToPolyline(CVexoDoc* doc);
int CmdFreehandLine(CVexoDoc* doc);

// Registers the commands above with a document's command map (ids already
// taken are left alone).
void RegisterCurveDrawCommands(CVexoDoc* doc);

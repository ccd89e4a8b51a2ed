// The 2D modelling line operations of the trimming flyout: trimming the
// piece of a polyline between two crossings with the selected lines,
// extending a line to a boundary, splitting a line at a point or at the
// lines it crosses, and joining two lines that share an end. Each is one
// undo step and runs again with Repeat.
#pragma once

#include "document/command_protocol.h"
#include "platform/types.h"

class CVexoDoc;

namespace cmd {
inline constexpr UINT kTrimPiece = 33041;
inline constexpr UINT kExtendLine = 33202;
inline constexpr UINT kSplitLine = 33203;
inline constexpr UINT kJoinLines = 33204;
}  // namespace cmd

// Trim: each click on a polyline removes the piece between the two
// crossings with the selected lines that enclose the click.
int CmdTrimPiece(CVexoDoc* doc);
// Extend: the line (its end nearest the click), then the boundary.
int CmdExtendLine(CVexoDoc* doc);
// Split: with a selection, the picked cutter splits the selected lines at
// their crossings with it; without, the picked line splits at the click.
int CmdSplitLine(CVexoDoc* doc);
// Join: two picked polylines that share an end become the first.
int CmdJoinLines(CVexoDoc* doc);

void RegisterPolylineOpCommands(CVexoDoc* doc);

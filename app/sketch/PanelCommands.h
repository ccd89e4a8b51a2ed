// The plane-curve commands of the 2D modelling panel that make new curves
// from existing ones: offsets at a typed distance (single, double and
// tapered), joining lines end to end, union and subtraction of outlines,
// cutting by other curves or by a line, extending, splitting and hatching
// closed areas. Each is a document command under the id of its panel
// button, runs again with Repeat, and makes one undo step per result.
//
// Commands act on figures through their curve operations, so every curve
// kind answers with its own behaviour (a kind that has none refuses).
#pragma once

#include "app/shell/CommandIds.h"
#include "document/command_protocol.h"
#include "platform/types.h"

class CLine;
class CVexoDoc;
class CHatchingBox;

namespace cmd {
inline constexpr UINT kPanelOffset = 1102;
inline constexpr UINT kPanelQuasiOffset = 1043;
inline constexpr UINT kPanelDoubleOffset = 1103;
inline constexpr UINT kPanelHatching = 1274;
inline constexpr UINT kPanelExtendTo = 1135;
inline constexpr UINT kPanelExtend = 1130;
inline constexpr UINT kPanelUnite = 1050;
inline constexpr UINT kPanelSubtract = 1051;
inline constexpr UINT kPanelCutByLine = 1106;
inline constexpr UINT kPanelCutout = 1161;
// The document's outline Booleans, the same commands.
inline constexpr UINT kUniteOutlines = 32995;
inline constexpr UINT kSubtractOutlines = 32996;
}  // namespace cmd

// Figure-type masks of the commands (bit type - 1).
inline constexpr DWORD kMaskLines = 84;       // polylines, cubic splines, sketches
inline constexpr DWORD kMaskCurves = 124;     // and circles and conics
inline constexpr DWORD kMaskBoundary = 254;
inline constexpr DWORD kMaskCurvesAndSystem = 0x8007C;
inline constexpr DWORD kMaskCuttable = 28;    // polylines, circles, cubic splines

// The offset of a point list at d, cut at its self-crossings, keeping the
// pieces at the full distance. Null when nothing is left; otherwise a C-heap
// array (free()) of count new point lists.
CLine** OffsetPieces(CLine* line, double d, int& count);
// The longest piece of the two ways to offset the list to one side (its
// points forward at +d, and backward at -d); a tie keeps the backward one.
// Null when nothing is left. The list is the same afterwards.
CLine* OffsetLongest(CLine* line, double d);

// The command handlers (each becomes the document's Repeat action).
int CmdPanelOffset(CVexoDoc* doc);
int CmdPanelQuasiOffset(CVexoDoc* doc);
int CmdPanelDoubleOffset(CVexoDoc* doc);
int CmdPanelHatching(CVexoDoc* doc);
int CmdPanelJoin(CVexoDoc* doc);
int CmdPanelExtendTo(CVexoDoc* doc);
int CmdPanelExtend(CVexoDoc* doc);
int CmdPanelUnite(CVexoDoc* doc);
int CmdPanelSubtract(CVexoDoc* doc);
int CmdPanelSplit(CVexoDoc* doc);
int CmdPanelCutByLine(CVexoDoc* doc);
int CmdPanelCutout(CVexoDoc* doc);

// The selected polylines and sketches joined where their ends meet.
void JoinSelected(CVexoDoc* doc);

// The panel's hatching dialog, made on first use and kept.
CHatchingBox* GetPanelHatchingBox();

// Registers the commands above, and the panel's entries for the document's
// own drawing commands, with a document's command map.
void RegisterPanelCommands(CVexoDoc* doc);

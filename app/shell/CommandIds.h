// Command ids that more than one area names. A page or panel of one area
// starts a command that another area registers in the document's command
// map by its id, so the id is the one thing they share; the rest of an
// area's ids stay in its own headers.
#pragma once

#include "platform/types.h"

namespace cmd {

// The shell's: the last command again, and the two stops (32936 also drops
// the 3D view's temporaries).
inline constexpr UINT kRepeat = 32778;
inline constexpr UINT kStop = 32820;
inline constexpr UINT kStopMultiStep = 32936;

// The 2D modelling panel's line and knot commands, which the 3D-lines page
// offers as well.
inline constexpr UINT kPanelJoin = 1105;
inline constexpr UINT kPanelSplit = 1129;
inline constexpr UINT kPanelMoveNode = 1108;
inline constexpr UINT kPanelInsertNode = 1030;
inline constexpr UINT kPanelDeleteNode = 1101;
inline constexpr UINT kPanelEditFillet = 1031;
inline constexpr UINT kPanelDeleteFillet = 1134;
// The chamfer and fillet buttons of the modelling panels.
inline constexpr UINT kChamferTool = 1117;
inline constexpr UINT kFilletTool = 1132;

// The command of a surfaces page button: the button's id moved into a range
// of its own, so that control ids of other panels never reach it. The
// solids area registers the page's solid buttons.
inline constexpr UINT kSurfacePageBase = 44000;
constexpr UINT SurfacePageCommand(UINT button) { return kSurfacePageBase + button; }
// The equal-parameter line command ("Params" of the curve commands), on
// the surfaces page and the 3D-lines page.
inline constexpr UINT kEqualParamLines = kSurfacePageBase + 1033;

// The command of a 3D-lines page button (or menu entry) that makes points
// and curves from surfaces and solids: registered by the surfaces and the
// solids areas, in a range of its own as above.
inline constexpr UINT kLinesSurfaceCommandBase = 45000;
constexpr UINT LinesSurfaceCommand(UINT id) { return kLinesSurfaceCommandBase + id; }

// The command of an architecture palette button whose dialog belongs to
// another area (the board of the furniture area), in a range of its own.
inline constexpr UINT kArchitectPageBase = 46000;
constexpr UINT ArchitectPageCommand(UINT button) { return kArchitectPageBase + button; }

}  // namespace cmd

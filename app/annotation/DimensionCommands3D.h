// The dimension commands of the 3D view: horizontal, vertical, aligned,
// perpendicular, angular, radial and diameter dimensions placed on picked
// points, lines and circles of the figures, the command that drags a placed
// dimension, its text or a text, and the single-line text placed at a
// typed or clicked point. The 3D view answers their menu and toolbar
// entries itself; a 2D view has commands of its own under the same ids.
#pragma once

#include "platform/types.h"

class CView3d;
class CVexoDoc;

namespace dim3d {
inline constexpr UINT kCmdHorizontal = 32939;
inline constexpr UINT kCmdVertical = 32940;
inline constexpr UINT kCmdAligned = 32944;
inline constexpr UINT kCmdAngular = 32948;
inline constexpr UINT kCmdMove = 32961;
inline constexpr UINT kCmdRadial = 32984;
inline constexpr UINT kCmdPerpendicular = 33003;
inline constexpr UINT kCmdDiameter = 33087;
inline constexpr UINT kCmdText3D = 33211;
}  // namespace dim3d

// The commands' handlers; each is also what Repeat runs again. 1 without a
// document.
int CmdHorizontalDimension3D(CVexoDoc* doc);
int CmdVerticalDimension3D(CVexoDoc* doc);
int CmdParallelDimension3D(CVexoDoc* doc);
int CmdPerpendicularDimension3D(CVexoDoc* doc);
int CmdAngularDimension3D(CVexoDoc* doc);
int CmdRadialDimension3D(CVexoDoc* doc);
int CmdDiameterDimension3D(CVexoDoc* doc);
int CmdMoveDimension3D(CVexoDoc* doc);
// The point box asks for the anchor, then the text box for the text (last
// values offered again); OK places the text there.
int CmdText3D(CVexoDoc* doc);

// The commands in the view's own command map.
void RegisterDimensionCommands3D(CView3d* view);

// Commands that derive a curve from another or turn one line onto another:
//   33098 a picked parabolic conic becomes a sketch of one Bezier segment
//         that traces it exactly (other conics are refused);
//   33162 a picked line's figure is turned about the line's start until the
//         line runs parallel to a second picked line (one undo step);
//   32969 polylines dropped vertically onto the faces of a picked solid or
//         net, each projection a new polyline, all one undo step.
// The projection starts again after each run, until it is cancelled or
// another command starts; the other two end after one result (Repeat runs
// them again).
#pragma once

#include "platform/types.h"

class CVexoDoc;

namespace cmd {
inline constexpr UINT kConicToBezier = 33098;
inline constexpr UINT kLineParallel = 33162;
inline constexpr UINT kProjectLinesOnBody = 32969;
}  // namespace cmd

int CmdConicToBezier(CVexoDoc* doc);
int CmdLineParallel(CVexoDoc* doc);
int CmdProjectLinesOnBody(CVexoDoc* doc);
void WorkConicToBezier(int flag, CVexoDoc* doc, void* view);
void WorkLineParallel(int flag, CVexoDoc* doc, void* view);
void WorkProjectLinesOnBody(int flag, CVexoDoc* doc, void* view);

void RegisterCurveConvertCommands(CVexoDoc* doc);

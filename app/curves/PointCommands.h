// The commands that put point figures (CAPoint3d) into the document:
//   33173 a point under each click;
//   33195 the crossing of two picked curves nearest to the click;
//   33199 the extremum of a picked curve nearest to the click;
//   33196 a point at a typed distance from a start point along a picked line;
//   33197 a point at a typed length along a picked curve;
//   33198 the point of a picked curve nearest to a start point;
//   33178, 33298 a point typed as coordinates;
// and the work function that copies a picked point of any figure.
// Every point made is one undo step.
#pragma once

#include "document/command_protocol.h"
#include "geometry/point3d.h"

class CAPoint3d;
class CVexoDoc;

namespace cmd {
inline constexpr UINT kPointFree = 33173;
inline constexpr UINT kPointCrossing = 33195;
inline constexpr UINT kPointExtremum = 33199;
inline constexpr UINT kPointAlongLine = 33196;
inline constexpr UINT kPointAlongContour = 33197;
inline constexpr UINT kPointNearest = 33198;
inline constexpr UINT kPointTyped = 33178;
inline constexpr UINT kPointTyped2 = 33298;
}  // namespace cmd

// A new point figure at p, added to the document and recorded as one undo
// step, the active view redrawn; null (nothing recorded) when the document
// refused it.
CAPoint3d* AddPointFigure(CVexoDoc* doc, const CPoint3d& p);

void WorkPointFree(int flag, CVexoDoc* doc, void* view);
void WorkPointCrossing(int flag, CVexoDoc* doc, void* view);
void WorkPointExtremum(int flag, CVexoDoc* doc, void* view);
void WorkPointAlongLine(int flag, CVexoDoc* doc, void* view);
void WorkPointAlongContour(int flag, CVexoDoc* doc, void* view);
void WorkPointNearest(int flag, CVexoDoc* doc, void* view);
void WorkPointCopy(int flag, CVexoDoc* doc, void* view);

int CmdPointFree(CVexoDoc* doc);
int CmdPointCrossing(CVexoDoc* doc);
int CmdPointExtremum(CVexoDoc* doc);
int CmdPointAlongLine(CVexoDoc* doc);
int CmdPointAlongContour(CVexoDoc* doc);
int CmdPointNearest(CVexoDoc* doc);
int CmdPointTyped(CVexoDoc* doc);
// Starts the copy of picked points (the 3D-lines page's button).
int CmdPointCopy(CVexoDoc* doc);

// The texts the boxes offer next time: the distance of the line command
// and the typed coordinates.
const char* PointAlongLineText();
const char* PointTypedText();

void RegisterPointCommands(CVexoDoc* doc);

// The point, line and curve-editing commands of the 3D-lines page: points
// where a line crosses a plane and where two splines cross; straight lines
// by two points, where two planes meet, perpendicular to a plane, tangent to
// a spline and by two polar angles; a polyline unbent at a fillet, curves cut
// by a plane, lengthened, reversed and flattened to z = 0, a node moved to a
// typed point; and two hidden test commands that fill the view with rays
// and points.
//
// Each is a work function of the interactive-command protocol. A command
// keeps its step and the inputs it used last (offered again next time) for
// the program's run. Figures a command adds are one undo step (collected
// when it adds several); a figure it changes is recorded before the change.
#pragma once

#include "document/command_protocol.h"
#include "geometry/plane.h"
#include "geometry/point3d.h"
#include "platform/cstring.h"

class CVexoDoc;

namespace cmd {
inline constexpr UINT kLinesPointXYZ = 1007;
inline constexpr UINT kLinesLinePlanePoints = 1193;
inline constexpr UINT kLinesCrossSplines = 1627;
inline constexpr UINT kLinesTwoPointLines = 1360;
inline constexpr UINT kLinesTwoPlanes = 1359;
inline constexpr UINT kLinesStraighten = 1477;
inline constexpr UINT kLinesSplineTangent = 1542;
inline constexpr UINT kLinesPerpendicular = 1219;
inline constexpr UINT kLinesPolarLine = 1646;
inline constexpr UINT kLinesCutByPlane = 1032;
inline constexpr UINT kLinesExtend = 1130;
inline constexpr UINT kLinesEditNode = 1118;
inline constexpr UINT kLinesFlattenZ = 1034;
inline constexpr UINT kLinesReverse = 1107;
inline constexpr UINT kLinesRays = 1035;
inline constexpr UINT kLinesPoints = 1036;
inline constexpr UINT kLinesMatchVertices = 1225;
// "Грань": a mesh of one quadrilateral swept from a picked line.
inline constexpr UINT kMeshFace = 32784;
}  // namespace cmd

// The inputs the commands remember between runs.
struct Lines3DMemory {
    CString typedPoint = "50 50 0";    // point by coordinates
    CPlane linePlane{1, 0, 0, 0};      // points on a line and a plane
    CPlane cutPlane{1, 0, 0, 0};       // cut by a plane
    CPoint3d twoPoints[2];             // two-point lines
    CPlane twoPlanes[2] = {CPlane(1, 0, 0, 0), CPlane(1, 0, 0, 0)};
    CPoint3d polarPoint;
    CString polarText = "30 45";
    CPoint3d tangentPoint;
    CPoint3d perpendicularPoint;
    CPlane perpendicularPlane{1, 0, 0, 0};
    CString extendSelectedText = "10";
    CString extendPickedText = "10";
};
Lines3DMemory& GetLines3DMemory();

void WorkLinePlanePoints(int flag, CVexoDoc* doc, void* view);
void WorkCrossSplines(int flag, CVexoDoc* doc, void* view);
void WorkTwoPointLines(int flag, CVexoDoc* doc, void* view);
void WorkTwoPlanes(int flag, CVexoDoc* doc, void* view);
void WorkStraighten(int flag, CVexoDoc* doc, void* view);
void WorkSplineTangent(int flag, CVexoDoc* doc, void* view);
void WorkPerpendicular(int flag, CVexoDoc* doc, void* view);
void WorkPolarLine(int flag, CVexoDoc* doc, void* view);
void WorkCutByPlane(int flag, CVexoDoc* doc, void* view);
void WorkExtendPicked(int flag, CVexoDoc* doc, void* view);
void WorkEditNode3D(int flag, CVexoDoc* doc, void* view);
void WorkFlattenPolylineZ(int flag, CVexoDoc* doc, void* view);
void WorkReverse3D(int flag, CVexoDoc* doc, void* view);
void WorkMatchVertices(int flag, CVexoDoc* doc, void* view);

// The command of a page id started on the document (its work function
// armed or its box shown); 1 when the id has none here.
int StartLines3DCommand(UINT id, CVexoDoc* doc);
bool IsLines3DCommand(UINT id);

// The hidden test commands: a fan of 20 x 20 rays from the camera and a
// 21 x 21 grid of points over the view; each run is one undo step.
int MakeTestRays(CVexoDoc* doc);
// A point figure at the coordinates typed into the number box (each may be
// an expression over the document's parameters); one undo step.
int AddTypedPoint(CVexoDoc* doc);
int MakeTestPoints(CVexoDoc* doc);

// "Грань": picks a polyline, circle, conic or sketch line, then asks for a
// start and an end point; the first segment of the line (approximated with
// the modelling tolerance) swept from start to end becomes a mesh figure of
// one quadrilateral, one undo step.
void WorkMeshFace(int flag, CVexoDoc* doc, void* view);
int CmdMeshFace(CVexoDoc* doc);

// Registers the commands of this file that are document commands, and the
// mesh's drawing hooks.
void RegisterLines3DCommands(CVexoDoc* doc);

// The commands of the 3D-lines page that make points and curves from free
// surfaces, nets and solids: the foot of the normal from a point, the points
// where a spline crosses a surface, the section of a surface by a plane, the
// crossing curve of two surfaces, lines projected onto a surface or a net
// along a direction, an edge of a surface or a solid face as a spline, a
// line lying on a surface unwrapped into the plane of the surface's node
// parameter values, and (ids without a button of their own) the crossing of
// a straight line with a surface and a surface point at typed parameters.
//
// Each is a work function of the interactive-command protocol and keeps its
// step, its picks and the inputs it used last for the program's run. A
// figure is recorded for undo only once the document has accepted it; the
// figures one run adds are one undo step. Input that gives nothing adds
// nothing and, where the user cannot see why, says so.
#pragma once

#include "app/shell/CommandIds.h"
#include "document/command_protocol.h"
#include "geometry/plane.h"
#include "geometry/point3d.h"
#include "platform/cstring.h"
#include "surfaces/surfrecords.h"

#include <vector>

class CFigure;
class CFreeSurface;
class CLine;
class CSurface;
class CVexoDoc;

namespace cmd {
inline constexpr UINT kLinesSurfaceNormal = 1224;
inline constexpr UINT kLinesCurveSurface = 1513;
inline constexpr UINT kLinesSurfaceSection = 1216;
inline constexpr UINT kLinesSurfaceCrossing = 1217;
inline constexpr UINT kLinesProjection = 1218;
inline constexpr UINT kLinesSurfaceEdge = 1197;
inline constexpr UINT kLinesUnwrap = 1196;
inline constexpr UINT kLinesStraightSurface = 1231;
inline constexpr UINT kLinesSurfacePoint = 1429;
}  // namespace cmd

// The inputs the commands remember between runs.
struct Lines3DSurfaceMemory {
    CPoint3d normalPoint;                      // normal from a point
    CPlane sectionPlane{1, 0, 0, 0};           // section by a plane
    SParamRange firstWindow;                   // crossing: the first surface's window
    CPoint3d projectionPoint;                  // projection line
    CPoint3d projectionDir{0, 0, 1};
    CPoint3d linePoint;                        // straight line and surface
    CPoint3d lineDir{1, 0, 0};
    CString paramS = "1";                      // surface point at parameters
    CString paramT = "1";
};
Lines3DSurfaceMemory& GetLines3DSurfaceMemory();

void WorkSurfaceNormal(int flag, CVexoDoc* doc, void* view);
void WorkCurveSurface(int flag, CVexoDoc* doc, void* view);
void WorkSurfaceSection(int flag, CVexoDoc* doc, void* view);
void WorkSurfaceCrossing(int flag, CVexoDoc* doc, void* view);
void WorkProjectLines(int flag, CVexoDoc* doc, void* view);
void WorkSurfaceEdge(int flag, CVexoDoc* doc, void* view);
void WorkUnwrapLine(int flag, CVexoDoc* doc, void* view);
void WorkStraightSurface(int flag, CVexoDoc* doc, void* view);
void WorkSurfacePoint(int flag, CVexoDoc* doc, void* view);

// The points where the curve, approximated within tolerance, crosses the
// surface over its whole domain, in the curve's order; coincident ones
// (0.01 apart) once.
std::vector<CPoint3d> CurveSurfaceCrossings(CFreeSurface& surface, CFigure& curve, double tolerance);

// The polyline lying on the surface developed into the plane of node
// parameter values (z = 0): each point projected onto the surface inside
// the window, starting from where the previous one landed; points that do
// not project are left out. Null with fewer than two points left; the
// caller owns it.
CLine* UnwrapLineOnSurface(const CSurface& surface, const CLine& line, const SParamRange& range, double tol);

// The start of a page id's command on the document (armed with its
// prompt); 1 when the id has none here.
int StartLines3DSurfaceCommand(UINT id, CVexoDoc* doc);

// The ids these commands answer that have no button on the page become
// document commands.
void RegisterLines3DSurfaceCommands(CVexoDoc* doc);

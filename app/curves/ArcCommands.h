// The commands that draw arcs, Bezier segments and rows of circles, and the
// 2D modelling panel's entries for the curve-drawing commands:
//   32896 (panel 1044) an arc from its centre and two end points;
//   32983 (panel 1309) an arc through three points;
//   33059 (panel 1037) a Bezier segment from four control points;
//   panel 1032 circles placed along a curve with an equal step;
//   panel 1133, 1164 and 1232 the conic, the circle or ellipse and the
//   polylines-to-splines commands of the document.
// Arcs and Bezier segments become sketches of one segment. Each figure (or
// row of circles) is one undo step; the drawing commands start again after
// each figure until they are cancelled or another command starts.
#pragma once

#include "document/command_protocol.h"

class CFigure;
class CVexoDoc;
class CCircle3D;
class CContour;

namespace cmd {
inline constexpr UINT kArcByCentre = 32896;
inline constexpr UINT kArcBy3Points = 32983;
inline constexpr UINT kBezierBy4Points = 33059;
inline constexpr UINT kPanelArcByCentre = 1044;
inline constexpr UINT kPanelArcBy3Points = 1309;
inline constexpr UINT kPanelBezier = 1037;
inline constexpr UINT kPanelConic = 1133;
inline constexpr UINT kPanelCircleOrEllipse = 1164;
inline constexpr UINT kPanelToSpline = 1232;
inline constexpr UINT kPanelCirclesAlongLine = 1032;
}  // namespace cmd

void DrawArcByCentre(int flag, CVexoDoc* doc, void* view);
void DrawArcBy3Points(int flag, CVexoDoc* doc, void* view);
void DrawBezierBy4Points(int flag, CVexoDoc* doc, void* view);
void WorkCirclesAlongLine(int flag, CVexoDoc* doc, void* view);

// Places n + 1 circles of radius r with an equal step along the figure's
// approximation between its points nearest to A and B (on a closed curve
// the part that holds the click point P0), all one undo step. 0 done, 1
// failed (n < 1 with message 387).
int PlaceCirclesAlongLine(CVexoDoc* doc, CFigure* figure, const CPoint3d& P0, const CPoint3d& A, const CPoint3d& B,
                          double r, int n);


void RegisterArcCommands(CVexoDoc* doc);

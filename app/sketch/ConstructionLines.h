// The construction lines of the plan: straight lines across the visible
// part of the plan view that the user draws to construct on. Each command
// of the line flyout of the "Modell 2D" toolbar makes two-point polylines:
//   33174 horizontal and 33175 vertical lines through a point;
//   33181 the perpendicular and 33180 the parallel to a picked line through
//         a point;
//   33188 a line through a point at a typed angle to the X axis;
//   33176 the parallel to a picked line at a typed distance;
//   33186 the tangent from a point to a picked circle;
//   33182 the common tangent of two picked circles;
//   33187 the tangent to a picked circle at a typed angle.
// Every line is one undo step; all but the last command start again after
// each line, until another command starts or the input box is cancelled.
#pragma once

#include "document/command_protocol.h"
#include "geometry/circle2d.h"
#include "geometry/point3d.h"

class CVexoDoc;

namespace cmd {
inline constexpr UINT kHorizontalLine = 33174;
inline constexpr UINT kVerticalLine = 33175;
inline constexpr UINT kParallelAtDistance = 33176;
inline constexpr UINT kParallelThroughPoint = 33180;
inline constexpr UINT kPerpendicularLine = 33181;
inline constexpr UINT kTangentToCircles = 33182;
inline constexpr UINT kTangentFromPoint = 33186;
inline constexpr UINT kTangentAtAngle = 33187;
inline constexpr UINT kLineAtAngle = 33188;
}  // namespace cmd

// Construction lines that stand out get this colour.
inline constexpr COLORREF kConstructionColour = 0xFF3E40;

void DrawHorizontalLine(int flag, CVexoDoc* doc, void* argument);
void DrawVerticalLine(int flag, CVexoDoc* doc, void* argument);
void DrawPerpendicularLine(int flag, CVexoDoc* doc, void* argument);
void DrawParallelThroughPoint(int flag, CVexoDoc* doc, void* argument);
void DrawLineAtAngle(int flag, CVexoDoc* doc, void* argument);
void DrawParallelAtDistance(int flag, CVexoDoc* doc, void* argument);
void DrawTangentFromPoint(int flag, CVexoDoc* doc, void* argument);
void DrawTangentToCircles(int flag, CVexoDoc* doc, void* argument);
void DrawTangentAtAngle(int flag, CVexoDoc* doc, void* argument);

// The common tangent of two plane circles. A side tells where the touching
// point lies against the line from the first centre to the second (1 left,
// 0 right, 2 on it, taken as right): equal sides give the outer tangent on
// that side, different sides the crossing one. first gets the point on c1,
// second the point on c2, both with z 0. 0 on success; 1, with message 363,
// when one circle lies in the other (touching included) or a crossing
// tangent is asked of circles that meet.
int CircleTangentLine(const CIRCLE_2D& c1, int side1, const CIRCLE_2D& c2, int side2, CPoint3d& first,
                      CPoint3d& second);

// The tangent from p to the circle touching it on the given side of the line
// from p to the centre (1 left, else right): 0 and the touching point; 1,
// with message 363, when p is not outside the circle.
int TangentFromPointToCircle(const CPoint3d& p, const CIRCLE_2D& circle, int side, CPoint3d& touch);

// The last texts the angle and distance commands offer again.
const char* LineAngleText();
const char* ParallelDistanceText();
const char* TangentAngleText();

void RegisterConstructionLineCommands(CVexoDoc* doc);

// The commands that move, rotate and mirror-copy the figures the user
// selects or picks:
//   32837 / 32989 move by a direction and a distance (direction boxes);
//   32926 rotate about the vertical through a point by a typed angle;
//   32870 rotate about a line of the line box by a typed angle (about the
//         vertical through a point in the work plane);
//   33233 / 33234 rotate by 90 degrees about the selection's vertical axis;
//   32859 / 32925 move by dragging (Ctrl copies, Shift locks an axis);
//   33049 move horizontally by dragging;
//   32927 / 32894 rotate by dragging;
//   32987 scales by dragging about a point;
//   32885 scales about a point by three typed factors;
//   32895 mirrored copies in a plane;
//   32867 copies dragged with the mouse;
//   32892 hides each picked figure;
//   33039 scales in the plan about a point, to typed sizes or by factors;
//   32928 mirrored copies in the vertical plane through a plan line.
// Each change is one undo step. Every command works on the document's
// selection; without one a click picks and selects a figure.
#pragma once

#include "document/command_protocol.h"
#include "geometry/systemcoord.h"

class CFigure;
class CVexoDoc;

namespace cmd {
inline constexpr UINT kMoveVector = 32837;
inline constexpr UINT kMoveVectorPlane = 32989;
inline constexpr UINT kRotatePointAngle = 32926;
inline constexpr UINT kRotateAxisAngle = 32870;
inline constexpr UINT kRotate90Left = 33233;
inline constexpr UINT kRotate90Right = 33234;
inline constexpr UINT kMoveDrag = 32859;
inline constexpr UINT kMoveDrag2 = 32925;
inline constexpr UINT kMoveHorizontal = 33049;
inline constexpr UINT kRotateDrag = 32927;
inline constexpr UINT kRotateScreen = 32894;
inline constexpr UINT kMirrorCopyPlane = 32895;
inline constexpr UINT kCopyDrag = 32867;
inline constexpr UINT kHideFigure = 32892;
inline constexpr UINT kScaleDrag = 32987;
inline constexpr UINT kScaleFactors = 32885;
inline constexpr UINT kScale2D = 33039;
inline constexpr UINT kMirrorCopyLine = 32928;
inline constexpr UINT kTileOnWall = 33268;
inline constexpr UINT kOrientTwoVectors = 33210;
}  // namespace cmd

// The work functions (flag 1 starts, flag 0 takes a click, a drag step or
// the confirmation of an input box).
void WorkMoveVector(int flag, CVexoDoc* doc, void* argument);
void WorkMoveVector2D(int flag, CVexoDoc* doc, void* argument);
void WorkRotatePointAngle(int flag, CVexoDoc* doc, void* argument);
void WorkRotate90(int flag, CVexoDoc* doc, void* argument);
void WorkMoveDrag(int flag, CVexoDoc* doc, void* argument);
void WorkMoveHorizontal(int flag, CVexoDoc* doc, void* argument);
void WorkRotateVertical(int flag, CVexoDoc* doc, void* argument);
void WorkRotateScreen(int flag, CVexoDoc* doc, void* argument);
void WorkScaleDrag(int flag, CVexoDoc* doc, void* argument);
void WorkScaleFactors(int flag, CVexoDoc* doc, void* argument);
void WorkRotateAxisAngle(int flag, CVexoDoc* doc, void* argument);
void WorkMirrorCopyPlane(int flag, CVexoDoc* doc, void* argument);
void WorkCopyDrag(int flag, CVexoDoc* doc, void* argument);
void WorkHideFigure(int flag, CVexoDoc* doc, void* argument);
void WorkScale2D(int flag, CVexoDoc* doc, void* argument);
void WorkMirrorCopyLine(int flag, CVexoDoc* doc, void* argument);

// "Плитку на стену": the frame a tile takes on a wall face, from the face's
// points A (grid point 1, 1) and B (2, 1) and its normal at A: X along the
// face from A to B, Y straight up, Z on the side the normal points to (the
// origin moves to B and X turns round when A, B and up face the other way).
// 1 when the points give no frame.
int TileFrameOnFace(const CPoint3d& a, const CPoint3d& b, const CPoint3d& normal, CSystemCoord& frame);
// The selected figures take the frame (one undo step); the selection is
// emptied and the view redrawn. Without a selection only the emptying.
void ApplyFrameToSelection(CVexoDoc* doc, const CSystemCoord& frame);
// The click on a wall of the tile placement.
void WorkTileOnWall(int flag, CVexoDoc* doc, void* view);
int CmdTileOnWall(CVexoDoc* doc);

// "Ориентация 2-мя ветор": turns the figure about the first line's point so
// that the first direction lies along the second, then moves that point onto
// the second line's point. Zero directions leave it as it was.
void OrientByTwoVectors(CFigure* figure, const CPoint3d& p1, const CPoint3d& d1, const CPoint3d& p2,
                        const CPoint3d& d2);
// A solid is picked, then the line box gives the vector on it and the vector
// it is to lie along.
void WorkOrientTwoVectors(int flag, CVexoDoc* doc, void* view);
int CmdOrientTwoVectors(CVexoDoc* doc);

// The document's command handlers (each stored for Repeat).
int CmdMoveVector(CVexoDoc* doc);
int CmdMoveVectorPlane(CVexoDoc* doc);
int CmdRotatePointAngle(CVexoDoc* doc);
int CmdRotateAxisAngle(CVexoDoc* doc);
int CmdScaleFactors(CVexoDoc* doc);
int CmdRotate90Left(CVexoDoc* doc);
int CmdRotate90Right(CVexoDoc* doc);
int CmdMoveDrag(CVexoDoc* doc);
int CmdMoveHorizontal(CVexoDoc* doc);
int CmdRotateDrag(CVexoDoc* doc);
int CmdRotateScreen(CVexoDoc* doc);
int CmdScaleDrag(CVexoDoc* doc);
int CmdMirrorCopyPlane(CVexoDoc* doc);
int CmdCopyDrag(CVexoDoc* doc);
int CmdHideFigure(CVexoDoc* doc);
int CmdScale2D(CVexoDoc* doc);
int CmdMirrorCopyLine(CVexoDoc* doc);

// The signed angle that turns p into q about the axis a -> b (q seen in
// the plane through p square to the axis); 0 when p or q lies on the axis.
double AngleAboutAxis(const CPoint3d& a, const CPoint3d& b, const CPoint3d& p, const CPoint3d& q);

// Adds the commands to the document's command map (once per document).
void RegisterTransformCommands(CVexoDoc* doc);

// The commands of the 2D modelling panel that edit the points of curves:
// dragging, typing, inserting, deleting and sliding knots, moving the start
// of a closed polyline, reversing curves, inserting self-crossings, editing
// and deleting corner fillets and flipping the arcs of sketches.
//
// Each is a work function of the interactive-command protocol, registered
// as a document command under the panel button that starts it. A change to
// a figure is one undo step (recorded before the change); an edit the
// figure refuses leaves no step behind.
#pragma once

#include "app/shell/CommandIds.h"
#include "document/command_protocol.h"

class CVexoDoc;
class CFigure;

namespace cmd {
inline constexpr UINT kPanelEditNode = 1118;
inline constexpr UINT kPanelSlideNode = 1131;
inline constexpr UINT kPanelChangeStart = 1116;
inline constexpr UINT kPanelReverse = 1107;
inline constexpr UINT kPanelSelfCrossings = 1128;
inline constexpr UINT kPanelToggleArc = 1034;
inline constexpr UINT kSketchLinkInfo = 33164;
}  // namespace cmd

void WorkMoveNode(int flag, CVexoDoc* doc, void* view);
void RestartMoveNode(int flag, CVexoDoc* doc, void* view);
void WorkEditNode(int flag, CVexoDoc* doc, void* view);
void WorkInsertNode(int flag, CVexoDoc* doc, void* view);
void WorkDeleteNode(int flag, CVexoDoc* doc, void* view);
void WorkSlideNode(int flag, CVexoDoc* doc, void* view);
void WorkSlideNodeOnSegment(int flag, CVexoDoc* doc, void* view);
void RestartSlideNode(int flag, CVexoDoc* doc, void* view);
void WorkChangeStart(int flag, CVexoDoc* doc, void* view);
void WorkReverse(int flag, CVexoDoc* doc, void* view);
void WorkInsertSelfCrossings(int flag, CVexoDoc* doc, void* view);
void WorkEditFilletRadius(int flag, CVexoDoc* doc, void* view);
void WorkDeleteFillet(int flag, CVexoDoc* doc, void* view);
void WorkToggleArc(int flag, CVexoDoc* doc, void* view);
// The information of the sketch segment under the click, in the report box;
// the segment shows marked while the box is open, and the next click asks
// for another until the box is cancelled.
void WorkSketchLinkInfo(int flag, CVexoDoc* doc, void* view);

// Reverses every selected curve, all one undo step; the number reversed.
int ReverseSelected(CVexoDoc* doc);
// Reverses one curve figure (polyline, cubic spline, conic or sketch);
// false for any other figure.

void RegisterKnotCommands(CVexoDoc* doc);

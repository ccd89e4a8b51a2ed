// The move-and-rotate frame of the 3D views: "Двигать" started with a
// selection puts a box around the selected figures and keeps it while the
// user drags. A drag moves the figures (stopped at their neighbours when
// "Контроль пересечений" is on; Shift locks the first axis dragged along),
// with Ctrl it turns them about the line of sight through the frame's
// centre, with Shift and Ctrl it moves that centre. Each drag that changes
// the figures is one undo step. Ending the command hides the frame.
#pragma once

class CContainer;
class CVexoDoc;
class CView3d;

// Takes the document's selection into the frame (the selection empties)
// and starts the frame's drag command; 1 when nothing is selected.
int StartMoveRotate(CVexoDoc* doc);
// The button went up: true when the frame was dragging; the command then
// waits for the next drag.
bool EndContainerDrag(CVexoDoc* doc);
// Hides the document's frame (the command ended).
void HideMoveFrame(CVexoDoc* doc);
void DrawMoveFrame3d(CVexoDoc* doc, CView3d* view);
// The document's frame while it is shown, else null.
const CContainer* GetMoveFrame3d(const CVexoDoc* doc);
// The frame's work function.
void WorkMoveRotate(int flag, CVexoDoc* doc, void* argument);

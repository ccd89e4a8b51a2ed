// The annotation commands: the leader note and the multi-line text placed
// by two clicks in a 2D view (on the sheet shown, else in the plan), and
// the document's multi-line text command, which works in the 3D view too.
#pragma once

#include "platform/types.h"

class CView2d;
class CVexoDoc;

constexpr UINT kCmdLeader = 33142;         // "ССылка"
constexpr UINT kCmdSheetTextMulti = 33082;  // "Текст" of the drawing tab
constexpr UINT kCmdTextMulti = 32946;       // "Текст многострочный"
constexpr UINT kCmdDimension3D = 33163;     // "Размер 3D"

// Two clicks (the arrow point, then the knee), then the note's text; the
// command starts again. Nothing without a view.
void CmdLeader(CView2d* view);
// Two clicks (the rectangle's corners), then the text dialog; the command
// starts again.
void CmdSheetTextMulti(CView2d* view);
// The document's command: in a 2D view as above, in the 3D view two
// clicks at the cursor's model points, then the dialog.
int CmdTextMulti(CVexoDoc* doc, CView2d* view);

// The dimension in space in the 3D view: two points picked on figures,
// then a click that places the dimension line (the motion across the plan
// line from the second point sets the offset); then the next one.
int CmdDimension3D(CVexoDoc* doc);

// The kept boxes go (the program ends).
void DropAnnotationBoxes();

// How curve figures open their edit boxes: the boxes belong to the shell,
// which installs the editor at start-up; without one a figure's properties
// are not edited.
#pragma once

class CFigure;

using CurveEditFn = void (*)(CFigure* figure);
void SetCurveEditor(CurveEditFn editor);
// Runs the installed editor on the figure; false when there is none.
bool CurveEditFigure(CFigure* figure);

// A typed number: true (and the value) only when the whole text, blanks
// aside, reads as one finite number.
bool ReadPlainNumber(const char* text, double& value);

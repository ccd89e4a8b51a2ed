// How a solid opens its history editor: the editor is a window of the shell,
// which installs it at start-up; without one a solid's properties are not
// edited.
#pragma once

class CFigure;

using SolidEditFn = void (*)(CFigure* figure);
void SetSolidEditor(SolidEditFn editor);
// Runs the installed editor on the figure; false when there is none.
bool SolidEditFigure(CFigure* figure);

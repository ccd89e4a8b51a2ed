// The shell's own document commands: Undo, Stop, the multi-step Stop and
// Repeat, with the file commands (passwords, import) and the macro commands
// that live beside them in the shell.
#pragma once

#include "app/shell/AppArea.h"
#include "app/shell/CommandIds.h"

class CVexoDoc;

// The stop commands (32820, and 32936 which also drops the 3D view's
// temporaries): the modeless boxes close, the input ends and long
// operations are asked to stop.
void StopDocumentCommand(CVexoDoc* doc, bool dropTemporaries);

// The shell as the first entry of the program's areas.
extern const AppArea kShellArea;

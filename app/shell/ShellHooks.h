// What the document asks of the windows, answered by the shell.
#pragma once

// Installs the shell's answers (main window, layer combo box, redraws,
// thumbnails, the active document for new figures).
void InstallShellHooks();

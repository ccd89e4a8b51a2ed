// Editing boxes of the windows that hold a document's edit open (the floor
// panel hides all but the walls while it edits): a save lets them finish
// first, as their OK would, so the file gets the finished figures.
#pragma once

class CVexoDoc;

// What finishes the document's open boxes; set by the program's windows.
void SetOpenBoxCommitter(void (*commit)(CVexoDoc* doc));
// Runs it (nothing without one).
void CommitOpenBox(CVexoDoc* doc);

// What those boxes do when a command of the document ends (the floor panel
// finishes a wall chain the ended command left and, while it is closed,
// clears the grips its walls had); set by the program's windows.
void SetOpenBoxCommandEnd(void (*ended)(CVexoDoc* doc));
bool HasOpenBoxCommandEnd();
// Runs it (nothing without one); CVexoDoc::end_scan calls it last.
void OpenBoxCommandEnded(CVexoDoc* doc);

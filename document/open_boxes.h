// Editing boxes of the windows that hold a document's edit open (the floor
// panel hides all but the walls while it edits): a save lets them finish
// first, as their OK would, so the file gets the finished figures.
#pragma once

class CVexoDoc;

// What finishes the document's open boxes; set by the program's windows.
void SetOpenBoxCommitter(void (*commit)(CVexoDoc* doc));
// Runs it (nothing without one).
void CommitOpenBox(CVexoDoc* doc);

// What the windows do once a document file has been read: a drawing tab
// for each drawing sheet, and the work plane when the 2D modelling module
// is on.
#pragma once

class CVexoDoc;

// Runs in the middle of a load, before the document's window is active:
// the tabs go to the document's own window, never to the active one.
void AfterDocumentLoad(CVexoDoc* doc);

// What a record reader may ask of the document an archive belongs to.
//
// Records of many classes change their layout with the document's file
// version, and a few report problems into the document's load log. They ask
// through these two functions so that they need not know the document class.
#pragma once

class CArchive;

// The file version of the document the archive is reading (the WORD stored
// near the start of a "*.wrk" file); 5 while storing and when the archive
// belongs to no document.
int GetArchiveFileVersion(CArchive& ar);

// Appends a line of text to the load log of the document the archive is
// reading; the log is shown to the user once loading ends. Dropped when the
// archive belongs to no document being loaded.
void AddArchiveLoadMessage(CArchive& ar, const char* text);

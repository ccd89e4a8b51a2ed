// What a record reader may ask of the document an archive belongs to.
//
// Records of many classes change their layout with the document's file
// version, and a few report problems into the document's load log. They ask
// through these functions so that they need not know the document class.
#pragma once

class CArchive;
class CObArray;

// The file version of the document the archive is reading (the WORD stored
// near the start of a "*.wrk" file); 5 while storing and when the archive
// belongs to no document.
int GetArchiveFileVersion(CArchive& ar);

// Appends a line of text to the load log of the document the archive is
// reading; the log is shown to the user once loading ends. Dropped when the
// archive belongs to no document being loaded.
void AddArchiveLoadMessage(CArchive& ar, const char* text);

// Damage found in a file that still reads through: the text goes to the load
// log as above, and the document opens marked as changed, as it does after a
// read error, so that closing it asks before the smaller model is written.
void ReportArchiveDamage(CArchive& ar, const char* text);

// Takes the null entries out of an object list just read. A stored list of
// objects never holds a null one, so a list that had any is reported once as
// damage, naming the list (what). Returns how many were dropped.
int DropNullEntries(CArchive& ar, CObArray& list, const char* what);

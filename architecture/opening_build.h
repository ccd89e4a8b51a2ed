// What the door and window builders share: putting a generated figure where
// its owner lives, and dressing a figure with a preset material held once
// per document under the preset's name.
#pragma once

#include "platform/types.h"

#include <cstddef>
#include <set>
#include <vector>

class CArchive;
class CFigure;
class CParametr;
class CMaterial;
class CVexoDoc;

// The new figure goes into the part (storey) the owner lies in, with an id
// of that part, or into the document's own list when the owner lies in no
// part. A null figure says "fig==NULL" and answers 1; otherwise the adding
// operation's answer (0 when added).
int AddFigureToOwnerPart(CFigure* owner, CFigure* figure);

// Gives the figure the document material named as the preset: the one the
// document's own list already holds under that name, or a copy of the
// preset added under it. The material set, or null without a figure, preset
// or document.
CMaterial* ApplyNamedMaterial(CFigure* figure, const CMaterial* preset);

// Every figure of the document's own list and of its parts: a build compares
// the set before and after to find what it added.
std::set<CFigure*> AllFigures(CVexoDoc* doc);

// A parameter the owner generates at every build (a pane's width, a sash's
// height), kept across rebuilds so that a rebuild adds nothing to the table:
// the next entry of ids (counted by next) has its expression updated, or,
// when there is none or it is gone, a parameter with a generated name is
// made and remembered there. Null without a document or when adding fails.
// The ids of such parameters in a stored record: a count, then the ids
// (DWORDs). Loading replaces the list.
void SerializeDerivedParams(CArchive& ar, std::vector<DWORD>& ids);

CParametr* ReuseDerivedParam(CVexoDoc* doc, CFigure* owner, std::vector<DWORD>& ids, size_t& next,
                             const char* expression);

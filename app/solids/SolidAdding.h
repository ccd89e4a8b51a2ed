// What the solid commands share: a built solid added with its undo step,
// and the names of the parameters a command makes.
#pragma once

#include "platform/cstring.h"

#include <memory>
#include <vector>

class CSolid;
class CVexoDoc;

// Adds a solid a command built, with its undo step, and shows it; 1 (the
// solid freed) when the document refuses it.
int AddSolidWithUndo(CVexoDoc* doc, std::unique_ptr<CSolid> solid);
// Generated parameter names "p%d" from the table's count plus 1, 2, ...;
// a name already in the table is skipped for the next free number, so a
// generated name never overwrites a parameter.
std::vector<CString> NextParamNames(CVexoDoc* doc, int count);

// The question CVexoDoc::AddParam asks when the name of a new parameter is
// taken and the user wants to rename it: the parameter box, which belongs to
// the shell. Without an asker installed the rename is cancelled.
#pragma once

#include "platform/cstring.h"

// Shows the name and the expression for editing; true with the edited texts
// on OK, false on Cancel (the texts are then unspecified).
using ParamRenameAsker = bool (*)(CString& name, CString& expression);

void SetParamRenameAsker(ParamRenameAsker asker);
ParamRenameAsker GetParamRenameAsker();

// The program's string table, kept as data in resources/strings.txt and
// compiled into the program.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

// The text of a string-table id; empty when the table has no such id.
CString LoadResString(UINT id);
bool HasResString(UINT id);

namespace vexo_resources {
// The raw table text; defined by the generated resource source.
const char* StringTableText();
}  // namespace vexo_resources

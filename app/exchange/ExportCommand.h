// The Export command (32782 "Экспорт"): the document written in the format
// of the chosen file's extension.
#pragma once

#include "platform/types.h"

class CVexoDoc;

namespace cmd {
inline constexpr UINT kExport = 32782;
}  // namespace cmd

// The lock of a protected document, then the save dialog, then ExportFile.
int CmdExport(CVexoDoc* doc);
// Writes by extension, compared without regard to case; a kind without a
// writer is refused with a message and nothing is written.
void ExportFile(CVexoDoc* doc, const char* path);

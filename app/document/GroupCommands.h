// The commands that take figures out of the document and make or undo
// groups:
//   32841 "Удалить"          the selection, or object after object picked;
//   32783 "Разгруппировать"  the picked object's top group lets its members go;
//   32866 "Создать Группу"   a group of the selection (two or more objects),
//                            or of objects picked one after another.
// Each deletion is one undo step that puts the figures back; forming a
// group is one undo step; ungrouping cannot be undone (its step only says
// so).
#pragma once

#include "app/boxes/GroupDynamicBox.h"
#include "document/command_protocol.h"

class CGroup;
class CVexoDoc;

namespace cmd {
inline constexpr UINT kUngroup = 32783;
inline constexpr UINT kDelete = 32841;
inline constexpr UINT kMakeGroup = 32866;
}  // namespace cmd

// The line style of the group's own curve members (polylines, circles,
// splines, conics, sketches); nested groups keep theirs. -1 is solid.
void SetGroupMembersLineStyle(CGroup* group, short style);

void WorkDelete(int flag, CVexoDoc* doc, void* view);
void WorkUngroup(int flag, CVexoDoc* doc, void* view);
// Group by picking: the first click makes the group, the second puts it in
// the document, every further one adds a member; a miss ends the command.
void WorkGroupByPicking(int flag, CVexoDoc* doc, void* view);

int CmdDelete(CVexoDoc* doc);
int CmdUngroup(CVexoDoc* doc);
int CmdMakeGroup(CVexoDoc* doc);

// Adds the commands to the document's command map (once per document).
void RegisterGroupCommands(CVexoDoc* doc);

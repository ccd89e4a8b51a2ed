// A group copy re-points references between its pieces in two rounds. Each
// copied group's own Relink runs as soon as that group is copied, which is
// before the groups holding it exist; a group that names a figure outside
// itself (a facade names the door group that swings it) is re-pointed by a
// relinker once the whole copy is in the document, finding the copies
// through the sources' m_LastCopy.
#pragma once

class CGroup;

// Runs for every group of a finished copy, the top group first.
using GroupCopyRelinker = void (*)(CGroup* copied);
void AddGroupCopyRelinker(GroupCopyRelinker relinker);

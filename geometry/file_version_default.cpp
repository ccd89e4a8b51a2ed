// Fallbacks for archives that belong to no document. The document defines
// the real functions; these weak ones only stand in until it is linked.
// DropNullEntries is the same everywhere and only reports through them.
#include "geometry/file_version.h"

#include "platform/collections.h"
#include "platform/cstring.h"

__attribute__((weak)) int GetArchiveFileVersion(CArchive&)
{
    return 5;
}

__attribute__((weak)) void AddArchiveLoadMessage(CArchive&, const char*)
{
}

__attribute__((weak)) void ReportArchiveDamage(CArchive&, const char*)
{
}

int DropNullEntries(CArchive& ar, CObArray& list, const char* what)
{
    int dropped = 0;
    for (INT_PTR i = list.GetSize() - 1; i >= 0; --i)
        if (!list.GetAt(i)) {
            list.RemoveAt(i);
            ++dropped;
        }
    if (dropped)
        ReportArchiveDamage(ar, FormatString("Empty entries dropped from the list of %s: %d", what ? what : "objects",
                                             dropped));
    return dropped;
}

// Fallbacks for archives that belong to no document. The document defines
// the real functions; these weak ones only stand in until it is linked.
#include "geometry/file_version.h"

__attribute__((weak)) int GetArchiveFileVersion(CArchive&)
{
    return 5;
}

__attribute__((weak)) void AddArchiveLoadMessage(CArchive&, const char*)
{
}

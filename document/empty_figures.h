// The check before a document is stored that takes the null and the empty
// figures out of its lists, and what lets storing its parts skip the same
// check again.
#pragma once

#include "platform/collections.h"

class CDocument;
class CPart;

// Takes the null and the empty figures out of a list of figures, from its
// end to its start; an empty figure is deleted after it left the list.
// Returns how many entries were taken out.
int PurgeEmptyFiguresOfList(CObArray& figures);
// The same for a part and everything below it: the last sub-part first, the
// part's own list last.
int PurgeEmptyFiguresOfPart(CPart& part);

// Set while a document is stored after the check found nothing to drop:
// storing one of its parts then need not check its figures again, as long
// as no figure list changed since.
class CNoEmptyFiguresScope {
public:
    explicit CNoEmptyFiguresScope(const CDocument* doc);
    ~CNoEmptyFiguresScope();
    CNoEmptyFiguresScope(const CNoEmptyFiguresScope&) = delete;
    CNoEmptyFiguresScope& operator=(const CNoEmptyFiguresScope&) = delete;

private:
    const CDocument* m_Was;
    unsigned m_WasEpoch;
};
bool NoEmptyFiguresKnown(const CDocument* doc);

// The window reveal drawing: the lining of one side of a window opening
// laid flat in the XY plane as a group of three polylines: the outline
// (the reveal's length along X, its two widths plus both shelves across
// at either end) and two dashed lines marking its board.
#pragma once

#include "platform/cstring.h"

class CGroup;
class CVexoDoc;

class CWindowReveal {
public:
    // Draws the group in the document; null without one. The values are
    // not checked: zero or negative entries still draw a (degenerate)
    // group.
    CGroup* Generate(CVexoDoc* doc) const;

    CString m_Shelf1 = "20";
    CString m_Shelf2 = "30";
    CString m_RevealLength = "900";
    CString m_Width1 = "200";
    CString m_Width2 = "200";
};

// The flat pattern of a sheet-metal cassette (a tray with a folded rim on
// each side), drawn in the XY plane as one group of polylines: the face's
// four edges and, outside each, the second fold, both dashed, and the
// cross-shaped outline of the blank with its corners cut out square.
#pragma once

#include "platform/cstring.h"

class CGroup;
class CVexoDoc;

class CCassette {
public:
    // Draws the pattern in the document; null without one. A text that is
    // no number counts as 0.
    CGroup* Generate(CVexoDoc* doc) const;

    CString m_Length = "600";  // the face along X
    CString m_Width = "400";   // the face along Y
    // Each rim: the distance from the face's edge to the second fold, then
    // the rest of the flap.
    CString m_BottomFold = "30", m_BottomFlange = "20";
    CString m_LeftFold = "30", m_LeftFlange = "20";
    CString m_RightFold = "30", m_RightFlange = "20";
    CString m_TopFold = "30", m_TopFlange = "20";
};

// The board generator: one parametric chipboard panel ("Desc") whose
// length, width and thickness are new document parameters, so that editing
// them later resizes it.
#pragma once

#include "furniture/fabric.h"
#include "platform/cstring.h"

class CSolid;
class CVexoDoc;

class CBoard : public CFurnitureFabric {
public:
    // Makes the furniture materials, the three parameters (width, length,
    // thickness, in that order) and the board at the origin, recorded as
    // one added figure for undo. Null when the board is refused.
    CSolid* Build(CVexoDoc* doc);

    CString m_Length = "600";
    CString m_Width = "500";
    CString m_BoardThickness = "18";
};

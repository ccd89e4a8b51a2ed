// CLayer: a named layer of the document or of one part. Figures refer to
// their layer by (part path, layer number); the layer decides whether they
// are shown and whether they can be picked.
#pragma once

#include "geometry/partid.h"
#include "platform/cstring.h"
#include "platform/object.h"
#include "platform/types.h"

class CVexoDoc;

class CLayer : public CObject {
    DECLARE_SERIAL(CLayer)
public:
    CLayer() = default;
    explicit CLayer(const char* name) : m_Name(name) {}
    CLayer(const char* name, DWORD number) : m_Name(name), m_Number(number) {}

    void Serialize(CArchive& ar) override;

    CPartID GetPartID() const { return m_PartID; }
    // 1 when no figure lies on the layer (in its part, or in the document's
    // own list when no part has its path); 1 for a null document.
    int IsEmpty(CVexoDoc* doc) const;

    CString m_Name;
    DWORD m_Visible = 1;
    DWORD m_Selectable = 1;
    DWORD m_Extra = 0;
    DWORD m_Number = 0;
    CPartID m_PartID;
    DWORD m_Spare = 0;  // not stored
};

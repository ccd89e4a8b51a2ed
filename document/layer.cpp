/*
 * Stores a layer's record and tells whether a figure lies on it, comparing layer numbers over the
 * figures of its part or, if the part is not found, over the document's own list.
 */
#include "document/layer.h"

#include "document/figure.h"
#include "document/part.h"
#include "document/vexodoc.h"
#include "platform/archive.h"

IMPLEMENT_SERIAL(CLayer, CObject, VERSIONABLE_SCHEMA | 1)

void CLayer::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_Name << m_Visible << m_Selectable << m_Extra << m_Number << m_PartID;
    else
        ar >> m_Name >> m_Visible >> m_Selectable >> m_Extra >> m_Number >> m_PartID;
}

int CLayer::IsEmpty(CVexoDoc* doc) const
{
    // Without a document there is nothing to search, so the layer counts as empty.
    if (!doc) return 1;
    if (CPart* part = doc->GetPartById(m_PartID)) {
        const int n = part->GetNumFigure(1);
        for (int i = 0; i < n; ++i) {
            CFigure* f = part->Get_Figure_by_index(i);
            if (f && f->m_Layer == m_Number) return 0;
        }
        return 1;
    }
    for (CObject* o : doc->m_Figures) {
        auto* f = static_cast<CFigure*>(o);
        if (f && f->m_Layer == m_Number) return 0;
    }
    return 1;
}

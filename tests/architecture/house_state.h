// What a user sees of a house document, for comparing it before a step and
// after that step's undo: every figure in list order, the volume of the
// shown solids, the parameters of the document's table (stairs, fences,
// railings, roofs, dormers and columns are sized by it) and those of each
// storey's table (the walls and their openings).
#pragma once

#include "document/floor.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "solids/solid.h"

#include <string>
#include <vector>

namespace house_state {

struct HouseState {
    // Each figure's id, kind and whether it is hidden, in list order.
    std::vector<std::string> figures;
    double volume = 0;
    // "table: id name = expression = value", the document's table first,
    // then each storey's.
    std::vector<std::string> params;
    // Each storey's references as a file stores them: "storey: slab id"
    // for each slab in order, then "storey: ceiling id".
    std::vector<std::string> slabRefs;
};

inline void AddParams(const std::string& owner, CTableParams* table, std::vector<std::string>& out)
{
    for (int i = 0; table && i < table->GetCount(); ++i)
        if (const CParametr* p = table->GetParam(i))
            out.push_back(owner + ": " + std::to_string(p->m_Id) + " " + p->m_Name.GetString() + " = " +
                          p->m_Expression.GetString() + " = " + std::to_string(p->m_Value));
}

inline HouseState StateOf(CVexoDoc& doc)
{
    HouseState s;
    for (int i = 0; i < doc.GetNumFigure(0); ++i) {
        CFigure* f = doc.Get_Figure_by_index(i);
        if (!f) continue;
        s.figures.push_back(std::to_string(f->m_ID) + " " + f->GetRuntimeClass()->m_lpszClassName +
                            (f->IsHidden() ? " hidden" : ""));
        if (auto* solid = dynamic_cast<CSolid*>(f); solid && !f->IsHidden()) s.volume += solid->GetVolume(0.5);
    }
    AddParams("document", doc.GetParamTable(CPartID()), s.params);
    CArray<CFloor*> floors;
    doc.GetFloors(floors);
    for (INT_PTR i = 0; i < floors.GetSize(); ++i)
        if (floors[i]) AddParams(floors[i]->GetName().GetString(), doc.GetParamTable(floors[i]->GetPartID()), s.params);
    for (INT_PTR i = 0; i < floors.GetSize(); ++i) {
        if (!floors[i]) continue;
        const std::string name = floors[i]->GetName().GetString();
        for (const CSelectPrim& r : floors[i]->m_Slabs) s.slabRefs.push_back(name + ": slab " + std::to_string(r.ID));
        s.slabRefs.push_back(name + ": ceiling " + std::to_string(floors[i]->m_Ceiling.ID));
    }
    return s;
}

}  // namespace house_state

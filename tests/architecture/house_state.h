// What a user sees of a house document, for comparing it before a step and
// after that step's undo: every figure in list order, and the volume of the
// shown solids.
#pragma once

#include "document/vexodoc.h"
#include "solids/solid.h"

#include <string>
#include <vector>

namespace house_state {

struct HouseState {
    // Each figure's id, kind and whether it is hidden, in list order.
    std::vector<std::string> figures;
    double volume = 0;
};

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
    return s;
}

}  // namespace house_state

/*
 * Turns five size texts into a flat outline and two dashed lines. The empty group enters the
 * document first, and AddTo then puts each polyline in both.
 */
#include "furniture/window_reveal.h"

#include "curves/figures/linefig.h"
#include "document/group.h"
#include "document/vexodoc.h"

#include <cstdlib>
#include <memory>
#include <utility>

namespace {

double Number(const CString& text) { return std::atof(text.GetString()); }

// The polyline is added to the document and to the group.
void AddTo(CVexoDoc* doc, CGroup* group, std::unique_ptr<CLineFig> line)
{
    // The line stays owned here until the document accepts it; a refused one is deleted and the
    // group goes on without it.
    if (doc->AddFigure(line.get(), 1) != 0) return;
    group->AddFigure(line.release());
}

}  // namespace

CGroup* CWindowReveal::Generate(CVexoDoc* doc) const
{
    if (!doc) return nullptr;
    const double L = Number(m_RevealLength), W1 = Number(m_Width1), W2 = Number(m_Width2);
    const double S1 = Number(m_Shelf1), S2 = Number(m_Shelf2);
    auto made = std::make_unique<CGroup>();
    if (doc->AddFigure(made.get(), 0) != 0) return nullptr;
    CGroup* group = made.release();

    // The defaults give 20 + 30 + 200 = 250, an outline of 900 by 250, with the dashed lines at 20
    // and 220.
    const CPoint3d outline[5] = {CPoint3d(0, 0, 0), CPoint3d(0, S1 + S2 + W1, 0), CPoint3d(L, S1 + S2 + W2, 0),
                                 CPoint3d(L, 0, 0), CPoint3d(0, 0, 0)};
    AddTo(doc, group, std::make_unique<CLineFig>(outline, 5));
    const WORD hidden = LineTypeByName("HIDDEN");
    for (const auto& [a, b] : {std::pair{CPoint3d(0, S1, 0), CPoint3d(L, S1, 0)},
                               std::pair{CPoint3d(0, S1 + W1, 0), CPoint3d(L, S1 + W2, 0)}}) {
        auto line = std::make_unique<CLineFig>(a, b);
        line->SetLineStyle(hidden);
        AddTo(doc, group, std::move(line));
    }
    return group;
}

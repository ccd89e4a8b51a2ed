/*
 * Turns the size texts into numbers at the time of the call and hands each line to both the
 * document and one group. The empty group enters the document first, then each dashed edge with
 * its fold line, then the blank's outline. A refused line is dropped and the rest is still drawn,
 * so a returned group may hold fewer lines.
 */
#include "furniture/cassette.h"

#include "curves/figures/linefig.h"
#include "document/group.h"
#include "document/vexodoc.h"

#include <cstdlib>
#include <memory>

namespace {

double Number(const CString& text) { return std::atof(text.GetString()); }

// The document must accept the line before the group gets it; a refused one is destroyed here and
// null comes back.
CLineFig* AddTo(CVexoDoc* doc, CGroup* group, std::unique_ptr<CLineFig> line)
{
    if (doc->AddFigure(line.get(), 1) != 0) return nullptr;
    group->AddFigure(line.get());
    return line.release();
}

}  // namespace

CGroup* CCassette::Generate(CVexoDoc* doc) const
{
    if (!doc) return nullptr;
    const double L = Number(m_Length), W = Number(m_Width);
    auto made = std::make_unique<CGroup>();
    if (doc->AddFigure(made.get(), 0) != 0) return nullptr;
    CGroup* group = made.release();

    // The face's edges (bottom, right, top, left) dashed, each with its
    // second fold moved outwards by that side's fold distance.
    const WORD hidden = LineTypeByName("HIDDEN");
    struct Edge {
        CPoint3d a, b, out;
        double fold;
    };
    const Edge edges[4] = {
        {CPoint3d(0, 0, 0), CPoint3d(L, 0, 0), CPoint3d(0, -1, 0), Number(m_BottomFold)},
        {CPoint3d(L, 0, 0), CPoint3d(L, W, 0), CPoint3d(1, 0, 0), Number(m_RightFold)},
        {CPoint3d(L, W, 0), CPoint3d(0, W, 0), CPoint3d(0, 1, 0), Number(m_TopFold)},
        {CPoint3d(0, W, 0), CPoint3d(0, 0, 0), CPoint3d(-1, 0, 0), Number(m_LeftFold)},
    };
    for (const Edge& e : edges) {
        auto line = std::make_unique<CLineFig>(e.a, e.b);
        line->SetLineStyle(hidden);
        CLineFig* edge = AddTo(doc, group, std::move(line));
        if (!edge) continue;
        // Copied after the style is set, so the second fold is dashed like its edge.
        std::unique_ptr<CLineFig> fold(dynamic_cast<CLineFig*>(edge->Clone(FALSE)));
        if (!fold) continue;
        fold->Move(e.out, e.fold);
        AddTo(doc, group, std::move(fold));
    }

    // Each flap reaches out by fold plus flange. With the default texts that is 30 + 20 = 50 on
    // every side, so the 600 by 400 face gets an outline from -50 to 650 in X and from -50 to 450
    // in Y.
    const double Bs = Number(m_BottomFold) + Number(m_BottomFlange);
    const double Rs = Number(m_RightFold) + Number(m_RightFlange);
    const double Ts = Number(m_TopFold) + Number(m_TopFlange);
    const double Ls = Number(m_LeftFold) + Number(m_LeftFlange);
    const CPoint3d outline[13] = {
        CPoint3d(0, 0, 0),      CPoint3d(0, -Bs, 0), CPoint3d(L, -Bs, 0),     CPoint3d(L, 0, 0),
        CPoint3d(L + Rs, 0, 0), CPoint3d(L + Rs, W, 0), CPoint3d(L, W, 0),    CPoint3d(L, W + Ts, 0),
        CPoint3d(0, W + Ts, 0), CPoint3d(0, W, 0),   CPoint3d(-Ls, W, 0),     CPoint3d(-Ls, 0, 0),
        CPoint3d(0, 0, 0),
    };
    AddTo(doc, group, std::make_unique<CLineFig>(outline, 13));
    return group;
}

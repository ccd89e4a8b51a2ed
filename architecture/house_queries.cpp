/*
 * Finds the wall or roof a figure belongs to by scanning the document's figure list, and starts
 * the rebuilds that follow an edit. The single-result lookups share one search that stops at the
 * first match in list order. Rebuilding the walls of a line needs all matches, so it makes its own
 * pass over the list.
 */
#include "architecture/house_queries.h"

#include "architecture/dormer.h"
#include "architecture/smartline.h"
#include "architecture/smartroof.h"
#include "architecture/smartwall.h"
#include "architecture/storey.h"
#include "document/floor.h"
#include "document/vexodoc.h"
#include "solids/solid.h"

#include <vector>

namespace {

template <class T, class Test>
T* FirstFigure(CVexoDoc* doc, Test test)
{
    // The lookups pass their document on unchecked; a null one ends here as no match.
    if (!doc) return nullptr;
    for (int i = 0; i < doc->GetNumFigure(0); ++i)
        if (auto* f = dynamic_cast<T*>(doc->Get_Figure_by_index(i)); f && test(*f)) return f;
    return nullptr;
}

}  // namespace

CSmartWall* GetWallOfSolid(CVexoDoc* doc, CFigure* figure)
{
    auto* solid = dynamic_cast<CSolid*>(figure);
    if (!solid) return nullptr;
    if (CSmartWall* wall = solid->GetSmartWall()) return wall;
    // The scan runs only when the solid has no link to its wall; the link stored below spares the
    // next call the search.
    CSmartWall* wall = FirstFigure<CSmartWall>(doc, [&](CSmartWall& w) { return w.GetSolid() == solid; });
    if (wall) solid->SetSmartWall(wall);
    return wall;
}

CSmartWall* GetWallOfSketch(CVexoDoc* doc, CFigure* figure)
{
    if (!figure) return nullptr;
    return FirstFigure<CSmartWall>(doc, [&](CSmartWall& w) {
        return static_cast<CFigure*>(&w) != figure && static_cast<CFigure*>(w.GetGener()) == figure;
    });
}

CSmartRoof* GetRoofOfFigure(CVexoDoc* doc, CFigure* figure)
{
    if (!figure) return nullptr;
    return FirstFigure<CSmartRoof>(doc, [&](CSmartRoof& r) { return r.HasFigure(figure); });
}

int RebuildWallsOfSketch(CVexoDoc* doc, CFigure* figure)
{
    if (!doc || !figure) return 0;
    // The walls are gathered before the first rebuild, so a rebuild that alters the figure list
    // cannot disturb the index loop.
    std::vector<CSmartWall*> walls;
    for (int i = 0; i < doc->GetNumFigure(0); ++i)
        if (auto* w = dynamic_cast<CSmartWall*>(doc->Get_Figure_by_index(i)))
            if (static_cast<CFigure*>(w) != figure && static_cast<CFigure*>(w->GetGener()) == figure) walls.push_back(w);
    for (CSmartWall* w : walls) w->RebuildWithFloor();
    return static_cast<int>(walls.size());
}

int SelectedDormersToRoof(CVexoDoc* doc)
{
    if (!doc) return 0;
    std::vector<CFigure*> selected;
    doc->GetSelectedFigures(selected);
    int seated = 0;
    for (CFigure* f : selected)
        if (auto* dormer = dynamic_cast<CSmartDormer*>(f)) {
            dormer->Replace();
            ++seated;
        }
    return seated;
}

void ClearGripsAndUpdateFloor(CVexoDoc* doc, CFloor* floor)
{
    if (doc) doc->ClearGrips();
    if (!floor) return;
    // Without a registered model or its updateWalls callback, only the grips are cleared.
    const StoreyWallModel* model = GetStoreyWallModel();
    if (model && model->updateWalls) model->updateWalls(*floor, doc);
}

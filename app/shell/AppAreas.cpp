#include "app/shell/AppArea.h"

#include "app/annotation/AnnotationArea.h"
#include "app/appearance/AppearanceArea.h"
#include "app/architecture/ArchitectureArea.h"
#include "app/boxes/BoxesArea.h"
#include "app/curves/CurvesArea.h"
#include "app/document/DocumentArea.h"
#include "app/drafting/DraftingArea.h"
#include "app/exchange/ExchangeArea.h"
#include "app/furniture/FurnitureArea.h"
#include "app/production/ProductionArea.h"
#include "app/shell/ShellCommands.h"
#include "app/sketch/SketchArea.h"
#include "app/solids/SolidsArea.h"
#include "app/surfaces/SurfacesArea.h"
#include "document/vexodoc.h"
#include "view3d/window/View3d.h"

namespace {

// The shell's own commands, the input boxes every area uses, then the areas.
const AppArea* const kAreas[] = {
    &kShellArea, &kBoxesArea, &kDocumentArea, &kAppearanceArea, &kSketchArea, &kCurvesArea, &kSurfacesArea, &kSolidsArea,
    &kArchitectureArea, &kFurnitureArea, &kDraftingArea, &kExchangeArea, &kProductionArea, &kAnnotationArea,
};

template <typename Event, typename... Args>
void Each(Event AppArea::*event, Args... args)
{
    for (const AppArea* area : kAreas)
        if (area->*event) (area->*event)(args...);
}

bool HasPlainView(CVexoDoc* doc)
{
    CView3d* view = doc->GetView3d();
    return view && !view->IsPerspective();
}

// Enables the figure commands the document handles by what it holds (one
// figure, more than one, a view without perspective, a dimension, a
// polyline, a text with a selection). Only commands with a handler at the
// time of the call are given an enabling rule, so it runs after every
// area's registration.
void RegisterCommandEnabling(CVexoDoc* doc)
{
    if (!doc) return;
    static const UINT kOneFigure[] = {
        32782, 32818, 32825, 32837, 32860, 32863, 32870, 32885, 32886, 32887, 32888, 32891, 32892, 32895, 32919, 32922,
        32925, 32926, 32927, 32928, 32931, 32939, 32940, 32944, 32948, 32952, 32953, 32954, 32958, 32976, 32977, 32984,
        32987, 32989, 33003, 33023, 33029, 33035, 33039, 33049, 33087, 33167, 33203, 33242, 33259, 33270};
    static const UINT kTwoFigures[] = {32866, 32995, 32996, 33032, 33041, 33202, 33204};
    static const UINT kPlainView[] = {32859, 32867, 32894, 32962, 33014};
    for (UINT id : kOneFigure)
        if (doc->HasCommand(id))
            doc->OnUpdateCommand(id, [doc](CCmdUI* ui) { ui->Enable(doc->GetNumFigure(0) > 0); });
    for (UINT id : kTwoFigures)
        if (doc->HasCommand(id))
            doc->OnUpdateCommand(id, [doc](CCmdUI* ui) { ui->Enable(doc->GetNumFigure(0) > 1); });
    for (UINT id : kPlainView)
        if (doc->HasCommand(id))
            doc->OnUpdateCommand(id, [doc](CCmdUI* ui) { ui->Enable(doc->GetNumFigure(0) > 0 && HasPlainView(doc)); });
    if (doc->HasCommand(32961))
        doc->OnUpdateCommand(32961, [doc](CCmdUI* ui) { ui->Enable(doc->CountDimensions() > 0); });
    // Polyline to sketch takes cubic splines as well: a document holding
    // only splines must be able to start it.
    if (doc->HasCommand(32963))
        doc->OnUpdateCommand(32963,
                             [doc](CCmdUI* ui) { ui->Enable(doc->CountPolylines() + doc->CountSplines() > 0); });
    if (doc->HasCommand(33033))
        doc->OnUpdateCommand(33033,
                             [doc](CCmdUI* ui) { ui->Enable(doc->CountTexts() > 0 && doc->GetNumSelection() > 0); });
}

}  // namespace

void InstallAreas()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    Each(&AppArea::install);
}

void AreasFrameReady(CMainFrame* frame) { Each(&AppArea::frameReady, frame); }

void RegisterDocumentCommands(CVexoDoc* doc)
{
    if (!doc || doc->HasCommand(cmd::kStop)) return;
    Each(&AppArea::registerCommands, doc);
    RegisterCommandEnabling(doc);
}

void AreasCloseInputBoxes(CVexoDoc* doc) { Each(&AppArea::closeInputBoxes, doc); }
void AreasDocumentClosing(CVexoDoc* doc) { Each(&AppArea::documentClosing, doc); }
void AreasProjectChanged(CVexoDoc* doc) { Each(&AppArea::projectChanged, doc); }
void AreasExit() { Each(&AppArea::exit); }

/*
 * Draws a polyline from points given in a box, stops the running command and registers the
 * document's commands. The drawing is a loop through the point box: DrawPolylineByPoints shows the
 * box and passes itself as the callback, so a later call takes the point from the shared buffer,
 * adds it and shows the box again. Its state is global, so there is one polyline under
 * construction at a time, not one for each document.
 */
#include "app/PolylineCommand.h"
#include "app/SurfaceCommands.h"
#include "app/SurfaceEditCommands.h"
#include "app/SurfaceSweepCommands.h"

#include "app/ArrayCommands.h"
#include "app/GroupCommands.h"
#include "app/EditCommands.h"
#include "app/ImportCommand.h"
#include "app/ParamBoxes.h"
#include "app/PasswordBox.h"
#include "app/AttributeCommands.h"
#include "app/LightCommands.h"
#include "app/CircleCommands.h"
#include "app/ConstructionLines.h"
#include "app/MoveKnotsBox.h"
#include "app/KnotCommands.h"
#include "app/Lines3DCommands.h"
#include "app/Lines3DSurfaceCommands.h"
#include "app/ArcCommands.h"
#include "app/LocalSystemCommands.h"
#include "app/MacroListing.h"
#include "app/MaterialEditor.h"
#include "app/MeasureCommands.h"
#include "app/MaterialBoxes.h"
#include "app/PointBox.h"
#include "app/PointCommands.h"
#include "app/LineStyleBox.h"
#include "app/PolylineBox.h"
#include "app/SketchBox.h"
#include "app/PolylineOps.h"
#include "app/PanelCommands.h"
#include "app/CornerBoxes.h"
#include "app/CushionBox.h"
#include "app/ProjectManager.h"
#include "app/RotateBox.h"
#include "app/ToolBoxes.h"
#include "app/TransformCommands.h"
#include "app/SelectBox.h"
#include "app/TextureBox.h"
#include "app/SolidPage.h"
#include "app/SolidSectionCommands.h"
#include "app/VexoApp.h"
#include "curves/figures/linefig.h"
#include "document/vexodoc.h"
#include "view3d/window/View3d.h"

namespace {

// The command's state across calls: 1 waiting for the first point, 2
// adding points; the polyline by identity (never a pointer: an undo between
// two points may delete it) and the point buffer the box shows and fills.
int g_State = 1;
CSelectPrim g_Building;
CPoint3d g_Point;

}  // namespace

// A nonzero low word of flag starts afresh: the state returns to 1 and the box opens without a
// point being added. With a zero low word g_Point is taken as the next point; the first such call
// moves the state to 2, and later ones extend the polyline that g_Building identifies.
void DrawPolylineByPoints(int flag, CVexoDoc* doc, void*)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        g_State = 1;
        g_Building = CSelectPrim();
    } else if (g_State == 1) {
        g_State = 2;
        g_Building = CSelectPrim();
        // Without a first point there is nothing to extend, so the command ends here and the box
        // is not shown again.
        if (!AddPolylinePoint(doc, g_Building, g_Point)) {
            doc->end_scan();
            return;
        }
    } else {
        AddPolylinePoint(doc, g_Building, g_Point);
        if (CView3d* view = doc->GetView3d())
            if (CPickView* picker = GetInteractionHooks().GetPicker(view)) picker->Redraw();
    }
    ShowPoint3dBox(&g_Point, doc, &DrawPolylineByPoints);
}

int CmdPolylineByPoints(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdPolylineByPoints);
    // Flag 1 has a nonzero low word, so this opens the box for a new polyline instead of adding
    // the point left in g_Point from the last run.
    DrawPolylineByPoints(1, doc, nullptr);
    return 0;
}

// dropTemporaries separates the two stop commands: kStop passes false and leaves the view's
// temporaries, kStopMultiStep passes true and clears them ahead of the final redraw.
void StopDocumentCommand(CVexoDoc* doc, bool dropTemporaries)
{
    if (!doc) return;
    doc->CloseModelessBoxes();
    doc->end_scan();
    if (dropTemporaries) doc->ClearViewTemporaries();
    if (CVexoApp* app = GetVexoApp()) app->RequestStop();
    doc->RedrawActiveView();
}

void RegisterDocumentCommands(CVexoDoc* doc)
{
    RegisterRotateSystemCommand(doc);
    RegisterParamCommands(doc);
    RegisterPasswordCommands(doc);
    RegisterImportCommand(doc);
    RegisterSelectionCommands(doc);
    RegisterLocalSystemCommands(doc);
    RegisterTransformCommands(doc);
    RegisterArrayCommands(doc);
    RegisterGroupCommands(doc);
    RegisterMeasureCommands(doc);
    RegisterEditCommands(doc);
    RegisterPointCommands(doc);
    RegisterLineStyleCommand(doc);
    RegisterPolylineBoxCommands(doc);
    RegisterLightCommands(doc);
    RegisterCircleCommands(doc);
    RegisterConstructionLineCommands(doc);
    RegisterMoveKnotsCommand(doc);
    RegisterKnotCommands(doc);
    RegisterArcCommands(doc);
    // kPolyline3d serves as the mark that the rest is registered, so a second call for the same
    // document returns here. The registrations above run on each call and are handed a null
    // document too; one added there must cope with both.
    if (!doc || doc->HasCommand(cmd::kPolyline3d)) return;
    // The handlers keep a bare pointer to the document they are registered with, so they must not
    // run after it is gone.
    doc->OnCommand(cmd::kPolyline3d, [doc] { CmdPolylineByPoints(doc); });
    doc->OnCommand(cmd::kStop, [doc] { StopDocumentCommand(doc, false); });
    doc->OnCommand(cmd::kStopMultiStep, [doc] { StopDocumentCommand(doc, true); });
    RegisterToolBoxCommands(doc);
    // When kRepeat already has a handler, that handler and its enabling are left as they are.
    if (!doc->HasCommand(cmd::kRepeat)) {
        doc->OnCommand(cmd::kRepeat, [doc] { doc->RunRepeat(); });
        doc->OnUpdateCommand(cmd::kRepeat, [doc](CCmdUI* ui) { ui->Enable(doc->CanRepeat()); });
    }
    RegisterAttributeCommands(doc);
    RegisterProjectCommands(doc);
    RegisterTextureCommands(doc);
    RegisterMaterialCommands(doc);
    RegisterMaterialBoxCommands(doc);
    RegisterPolylineOpCommands(doc);
    RegisterCornerBoxCommands(doc);
    RegisterSketchBox(doc);
    RegisterPanelCommands(doc);
    RegisterSurfaceCommands(doc);
    RegisterSurfaceSweepCommands(doc);
    RegisterLines3DCommands(doc);
    RegisterLines3DSurfaceCommands(doc);
    RegisterSolidCommands(doc);
    RegisterSolidSectionCommands(doc);
    RegisterSurfaceEditCommands(doc);
    RegisterMacroCommands(doc);
    RegisterPillowCommand(doc);
    // Keep last: it gives enabling rules to the commands registered above.
    RegisterCommandEnabling(doc);
}

#include "app/curves/PolylineCommand.h"
#include "app/surfaces/SurfaceCommands.h"
#include "app/surfaces/SurfaceEditCommands.h"
#include "app/surfaces/SurfaceSweepCommands.h"

#include "app/document/ArrayCommands.h"
#include "app/document/GroupCommands.h"
#include "app/document/EditCommands.h"
#include "app/shell/ImportCommand.h"
#include "app/document/ParamBoxes.h"
#include "app/shell/PasswordBox.h"
#include "app/document/AttributeCommands.h"
#include "app/appearance/LightCommands.h"
#include "app/curves/CircleCommands.h"
#include "app/sketch/ConstructionLines.h"
#include "app/boxes/MoveKnotsBox.h"
#include "app/sketch/KnotCommands.h"
#include "app/curves/Lines3DCommands.h"
#include "app/surfaces/Lines3DSurfaceCommands.h"
#include "app/curves/ArcCommands.h"
#include "app/document/LocalSystemCommands.h"
#include "app/shell/MacroListing.h"
#include "app/appearance/MaterialEditor.h"
#include "app/document/MeasureCommands.h"
#include "app/appearance/MaterialBoxes.h"
#include "app/boxes/PointBox.h"
#include "app/curves/PointCommands.h"
#include "app/boxes/LineStyleBox.h"
#include "app/boxes/PolylineBox.h"
#include "app/sketch/SketchBox.h"
#include "app/sketch/PolylineOps.h"
#include "app/sketch/PanelCommands.h"
#include "app/sketch/CornerBoxes.h"
#include "app/surfaces/CushionBox.h"
#include "app/document/ProjectManager.h"
#include "app/boxes/RotateBox.h"
#include "app/document/ToolBoxes.h"
#include "app/document/TransformCommands.h"
#include "app/boxes/SelectBox.h"
#include "app/appearance/TextureBox.h"
#include "app/solids/SolidPage.h"
#include "app/solids/SolidSectionCommands.h"
#include "app/shell/VexoApp.h"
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

void DrawPolylineByPoints(int flag, CVexoDoc* doc, void*)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        g_State = 1;
        g_Building = CSelectPrim();
    } else if (g_State == 1) {
        g_State = 2;
        g_Building = CSelectPrim();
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
    DrawPolylineByPoints(1, doc, nullptr);
    return 0;
}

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
    if (!doc || doc->HasCommand(cmd::kPolyline3d)) return;
    doc->OnCommand(cmd::kPolyline3d, [doc] { CmdPolylineByPoints(doc); });
    doc->OnCommand(cmd::kStop, [doc] { StopDocumentCommand(doc, false); });
    doc->OnCommand(cmd::kStopMultiStep, [doc] { StopDocumentCommand(doc, true); });
    RegisterToolBoxCommands(doc);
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

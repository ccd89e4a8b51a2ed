#include "app/curves/PolylineCommand.h"

#include "app/boxes/PointBox.h"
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

void RegisterPolylineCommand(CVexoDoc* doc)
{
    if (!doc || doc->HasCommand(cmd::kPolyline3d)) return;
    doc->OnCommand(cmd::kPolyline3d, [doc] { CmdPolylineByPoints(doc); });
}

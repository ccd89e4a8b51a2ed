/*
 * Drives the rectangle command as a small state machine in RectangleSketchWork: a nonzero low word
 * in flag starts over at the first corner, and a call with zero takes the next step, with g_Corner
 * telling which box was shown last.
 */
#include "app/sketch/RectangleSketch.h"

#include "app/boxes/Point2DBox.h"
#include "architecture/smartline.h"
#include "curves/figures/linerect.h"
#include "document/vexodoc.h"

namespace {

// The two corners, offered again by the next rectangle.
CPoint3d g_Corners[2];
int g_Corner = 0;

}  // namespace

void RectangleSketchWork(int flag, CVexoDoc* doc, void*)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        g_Corner = 0;
        ShowPoint2DBox(&g_Corners[0], doc, &RectangleSketchWork, 1);
        return;
    }
    if (g_Corner == 0) {
        g_Corner = 1;
        ShowPoint2DBox(&g_Corners[1], doc, &RectangleSketchWork, 1);
        return;
    }
    CLineRect outline(g_Corners[0], g_Corners[1]);
    auto* sketch = new CSmartLine(static_cast<CLine*>(&outline));
    if (doc->AddFigure(sketch, 1) == 0) doc->WriteUndo(sketch, 2);
    doc->RedrawActiveView();
    // Calling the work function with flag 1 resets g_Corner, so the next rectangle begins without
    // a new command.
    RectangleSketchWork(1, doc, nullptr);
}

int CmdRectangleSketch(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdRectangleSketch);
    return doc->mouse_input(&RectangleSketchWork, " ", nullptr);
}

void RegisterRectangleSketch(CVexoDoc* doc)
{
    if (!doc || doc->HasCommand(cmd::kRectangleSketch)) return;
    doc->OnCommand(cmd::kRectangleSketch, [doc] { CmdRectangleSketch(doc); });
}
